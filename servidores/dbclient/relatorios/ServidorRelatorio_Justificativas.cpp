// TServidorRelatorio: justifications of vehicle events and alarms.
#include <fmt/format.h>

#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/relatorios/ServidorRelatorio_Impl.h"

namespace dbclient {

namespace {
int64_t Total(TDatasetRelatorio& q) {
  q.Abrir();
  int64_t n = 0;
  bool primeira = true;
  while (q.Proximo())
    if (primeira) {
      n = q.Campo("TOTAL").AsInt64();
      primeira = false;
    }
  return n;
}
}  // namespace

uint64_t TServidorRelatorio::Comando(std::string_view nome, const std::vector<std::pair<std::string, tabelas::Valor>>& ps) {
  auto c = Dataset(nome);
  ExigirDireito(c, nome);
  for (const auto& [n, v] : ps) c.Param(n, v);
  return c.Executar();
}

void TServidorRelatorio::InserirJustificativa(int32_t CodigoVeiculoEvento, const std::string& Tipo,
                                              const std::string& Descricao, const std::string& Observacao) {
  InicioOperacao = std::chrono::steady_clock::now();
  ExigirSessao();
  const long long codigo = CodigoVeiculoEvento;
  try {
    // Only an event or alarm of the caller's company is justified.
    auto dono = Dataset(Tipo == "E" ? "Justificativa.EventoDaEmpresa" : "Justificativa.AlarmeDaEmpresa");
    dono.Param("CODIGO", codigo);
    if (Total(dono) == 0) {
      fDM.Log().Adicionar(fmt::format("TServidorRelatorio.InserirJustificativa CodigoVeiculoEvento({}) Tipo({}) fora da empresa {}",
                                      CodigoVeiculoEvento, Tipo, Empresa()),
                          false, {}, stError);
      fConexao.Commit();
      return;
    }
    auto justificarAlarme = [&](long long alarme) {
      auto v = Dataset("VerificarCodigoJustificativaAlarme");
      v.Param("CODIGO", alarme);
      Comando(Total(v) > 0 ? "EditarJustificativaAlarme" : "InserirJustificativaAlarme",
              {{"CODIGO", alarme}, {"DESCRICAO", Descricao}});
    };
    if (Descricao.empty()) {
      Comando(Tipo == "E" ? "ApagarJustificativa" : "ApagarJustificativaAlarme", {{"CODIGO", codigo}});
    } else if (Tipo == "E") {
      auto v = Dataset("VerificarCodigoJustificativa");
      v.Param("CODIGO", codigo);
      Comando(Total(v) > 0 ? "EditarJustificativa" : "InserirJustificativa",
              {{"CODIGO", codigo}, {"DESCRICAO", Descricao}, {"OBSERVACAO", Observacao}});
      // The alarm the event raised carries the same justification.
      auto ligados = Dataset("Veiculos_Eventos");
      ligados.Param("CODIGOEVENTO", codigo);
      ligados.Abrir();
      long long alarme = -1;
      while (ligados.Proximo())
        if (alarme < 0) alarme = ligados.Campo("CODIGO_VEICULOS_ALARMES").AsInt64();
      if (alarme >= 0) {
        if (!Observacao.empty()) Comando("Editar_Obs_Alarme", {{"CODIGO", alarme}, {"OBSERVACAO", Observacao}});
        justificarAlarme(alarme);
      }
    } else if (Tipo == "A") {
      justificarAlarme(codigo);
      if (!Observacao.empty()) Comando("Editar_Obs_Alarme", {{"CODIGO", codigo}, {"OBSERVACAO", Observacao}});
    }
    fConexao.Commit();
    LogTempo(fmt::format("TServidorRelatorio.InserirJustificativa CodigoVeiculoEvento({}) Tipo({}) Descricao({}), Observacao({})",
                         CodigoVeiculoEvento, Tipo, Descricao, Observacao));
  } catch (const std::exception& e) {
    // Nothing of a failed call stays written, and the operator is told: a justification must
    // never be lost unseen.
    fDM.Log().AdicionarErroCritico(&e, "InserirJustificativa", false);
    fConexao.Falhou(e);
    throw;
  }
}

}  // namespace dbclient
