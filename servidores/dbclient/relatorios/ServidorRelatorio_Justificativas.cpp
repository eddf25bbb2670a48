// TServidorRelatorio: justifications of vehicle events and alarms.
#include <fmt/format.h>

#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/relatorios/ServidorRelatorio_Impl.h"
#include "contrato/IntegradorVarrel_Intf_Remoto.h"

namespace dbclient {

namespace {
// Writes, changes or removes the justification of a vehicle event or alarm, and corrects the
// sector of a report row with help from the customer's integration service. InserirJustificativa
// first checks that the code belongs to the caller's company, then runs its writes through
// Comando, which checks the user's rights, and commits them together. AlteraSetoresInconformidades
// lets TIntegradorRelatorio replace the requested sector key, looks the key up as a sector and
// updates the row. The channel to that service is shared by all calls, so Conectado must answer
// true before GetSetor or GetMotorista is used.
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

// Rights are checked before a parameter is bound or the command runs. Nothing is committed here:
// the caller commits, so several commands can stand or fall together.
uint64_t TServidorRelatorio::Comando(std::string_view nome,
                                     const std::vector<std::pair<std::string, tabelas::Valor>>& ps) {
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
    // A count of 0 means the code was not found in the caller's company; the call ends here,
    // before any write.
    if (Total(dono) == 0) {
      fDM.Log().Adicionar(
          fmt::format("TServidorRelatorio.InserirJustificativa CodigoVeiculoEvento({}) Tipo({}) fora da empresa {}",
                      CodigoVeiculoEvento, Tipo, Empresa()),
          false, {}, stError);
      fConexao.Commit();
      return;
    }
    // An existing justification is edited and a missing one inserted: a total of 1 runs
    // EditarJustificativaAlarme, a total of 0 InserirJustificativaAlarme. Both branches below use
    // it, for a linked alarm and for an alarm named directly.
    auto justificarAlarme = [&](long long alarme) {
      auto v = Dataset("VerificarCodigoJustificativaAlarme");
      v.Param("CODIGO", alarme);
      Comando(Total(v) > 0 ? "EditarJustificativaAlarme" : "InserirJustificativaAlarme",
              {{"CODIGO", alarme}, {"DESCRICAO", Descricao}});
    };
    // An empty description is the request to remove the justification, so this test comes before
    // the insert-or-edit branches.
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
      // -1 stands for no linked alarm. The first row's alarm is the one used; later rows are read
      // but ignored.
      long long alarme = -1;
      while (ligados.Proximo())
        if (alarme < 0) alarme = ligados.Campo("CODIGO_VEICULOS_ALARMES").AsInt64();
      if (alarme >= 0) {
        // An empty observation runs no command, so it does not blank what the alarm already holds.
        if (!Observacao.empty()) Comando("Editar_Obs_Alarme", {{"CODIGO", alarme}, {"OBSERVACAO", Observacao}});
        justificarAlarme(alarme);
      }
    } else if (Tipo == "A") {
      justificarAlarme(codigo);
      if (!Observacao.empty()) Comando("Editar_Obs_Alarme", {{"CODIGO", codigo}, {"OBSERVACAO", Observacao}});
    }
    fConexao.Commit();
    LogTempo(fmt::format(
        "TServidorRelatorio.InserirJustificativa CodigoVeiculoEvento({}) Tipo({}) Descricao({}), Observacao({})",
        CodigoVeiculoEvento, Tipo, Descricao, Observacao));
  } catch (const std::exception& e) {
    // Nothing of a failed call stays written, and the operator is told: a justification must
    // never be lost unseen.
    fDM.Log().AdicionarErroCritico(&e, "InserirJustificativa", false);
    fConexao.Falhou(e);
    throw;
  }
}

// ---- The integration service ----

TIntegradorRelatorio::TIntegradorRelatorio(uint16_t porta) {
  // With port 0 no channel is created, and Conectado answers false from then on.
  if (porta == 0) return;
  remoto::ConfigCanal cc;
  cc.Host = "127.0.0.1";
  cc.Porta = porta;
  cc.TempoLimite = std::chrono::seconds(30);
  // Conectado holds its lock while it connects, so this limit also bounds how long other calls
  // queue behind a dead service.
  cc.TempoConexao = std::chrono::milliseconds(2000);
  // Reconnecting is left to Conectado, which spaces out the attempts.
  cc.ReconexaoAutomatica = false;
  fCanal = std::make_unique<remoto::Canal>(cc);
}

TIntegradorRelatorio::~TIntegradorRelatorio() = default;

bool TIntegradorRelatorio::Conectado() {
  if (!fCanal) return false;
  std::lock_guard g(fMutex);
  if (fCanal->Conectado()) return true;
  const auto agora = std::chrono::steady_clock::now();
  // A zero time means no attempt was made yet, so the first call always tries. After that, an
  // attempt at second 100 makes a call at second 103 answer false at once, and one at second 105
  // tries again.
  if (fUltimaTentativa.time_since_epoch().count() != 0 && agora - fUltimaTentativa < std::chrono::seconds(5))
    return false;
  // Set before connecting, so that a failed attempt also starts the five-second wait.
  fUltimaTentativa = agora;
  try {
    fCanal->Conectar();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Dereferences fCanal, so it may only be called once Conectado has answered true. A null answer
// becomes an empty text, which the caller reads as "not found".
std::string TIntegradorRelatorio::GetSetor(const std::string& controle, const std::string& identificador) {
  IntegradorVarrel_Intf::TServicoIntegrador_Proxy p(*fCanal);
  auto s = p.GetSetor(controle, identificador);
  return s ? s->Descricao : std::string();
}

std::string TIntegradorRelatorio::GetMotorista(const std::string& controle, const std::string& identificador) {
  IntegradorVarrel_Intf::TServicoIntegrador_Proxy p(*fCanal);
  return p.GetMotorista(controle, identificador);
}

// ---- Sector corrections ----

bool TServidorRelatorio::AlteraSetoresInconformidades(int64_t CodigoSetorRealizado,
                                                      const std::string& IdentificadorVeiculo,
                                                      const std::string& Controle, const std::string& NovoSetor) {
  // The session first: a refused call writes no line and asks nothing of the integration service.
  ExigirSessao();
  auto& log = fDM.Log();
  // The requested key stands unless the service returns a non-empty one. A service that is down,
  // fails or knows no key only leaves a debug line, and the correction goes on with NovoSetor.
  std::string chave = NovoSetor;
  log.Adicionar("Alterando Setores com Inconformidades Veículo: " + IdentificadorVeiculo + " Controle: " + Controle,
                true, {}, stDebug);
  auto* integrador = fOpcoes->Integrador.get();
  if (integrador && integrador->Conectado()) {
    try {
      const std::string k = fDM.ChamarIntegrador([&] { return integrador->GetSetor(Controle, IdentificadorVeiculo); });
      if (!k.empty())
        chave = k;
      else
        log.Adicionar("Esta RD não foi localizada na tabela de integração", true, {}, stDebug);
    } catch (const std::exception& e) {
      log.Adicionar(std::string("Falha na comunicação com o IntegradorVarrel -> ") + e.what(), true, {}, stDebug);
    }
  } else {
    log.Adicionar("IntegradorVarrel sem comunicação", true, {}, stDebug);
  }
  // 0 marks "no sector found"; the first row with a non-zero code wins.
  int32_t setor = 0;
  try {
    // Only a sector of the caller's company, whatever key the answer named.
    auto q = Dataset("Inconformidades.GetSetores");
    q.Param("CHAVE_ESTRANGEIRA", chave);
    q.Abrir();
    while (q.Proximo())
      if (setor == 0) setor = q.Campo("CODIGO").AsInteger();
  } catch (const std::exception& e) {
    // A failed lookup reaches the client as an error, unlike a failed update below, which is
    // answered with false.
    fConexao.Falhou(e);
    throw;
  }
  if (setor == 0) {
    log.Adicionar("Esta RD não foi localizada na tabela de setores", true, {}, stDebug);
    fConexao.Desfazer();
    return false;
  }
  try {
    // Zero affected rows is taken as a row outside the company: it is logged and answered with
    // false, although the command itself succeeded.
    const uint64_t n = Comando(
        "Editar.InconformidadeRD",
        {{"CODIGO", static_cast<long long>(CodigoSetorRealizado)}, {"CODIGOSETOR", setor}, {"CONTROLE", Controle}});
    fConexao.Commit();
    if (n == 0) {
      fDM.Log().Adicionar(
          fmt::format("TServidorRelatorio.AlteraSetoresInconformidades CodigoSetorRealizado({}) fora da empresa {}",
                      CodigoSetorRealizado, Empresa()),
          false, {}, stError);
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    fConexao.Falhou(e);
    log.Adicionar(std::string("Falha no update da RD -> ") + e.what(), true, {}, stDebug);
    return false;
  }
}

}  // namespace dbclient
