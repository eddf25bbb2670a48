// TServidorDB: statistics records and alarms marked as not counting for telemetry, the customers
// and reference points of itineraries or of the company for the web maps, and the
// positions that passed near a point (passage control). Records and alarms only of vehicles the
// session holds; passages only of the vehicles in the user's control groups of his company.
#include <fmt/format.h>

#include <functional>
#include <string>

#include "plataforma/base/texto.h"
#include "plataforma/bd/banco.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/ServidorDB_Impl.h"
#include "servidores/dbclient/servicos/uComandosAdministracao.h"
#include "servidores/dbclient/servicos/uComandosPlanoViagem.h"

namespace dbclient {

using plataforma::bd::TComando;
namespace sdb = ServidorDataBase_Intf;
namespace sqp = sql::passagem;

void TServidorDB::AtualizaNaoTelemetriaEstatistico_ZORO(int32_t Codigo,
                                                        const sdb::ListaEventosIgnoradosTelemetria* EventosIgnorados,
                                                        int32_t Codigo_Per_NaoTelemetria,
                                                        const std::string& NaoTelemetria) {
  ExigirSessao();
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    int32_t veiculo = -1;
    {
      TComando q(t, sqp::VeiculoEstatistico);
      q.SetInt64("CODIGO", Codigo);
      q.Executar();
      if (q.Proximo() && !q.Campo(0u).IsNull()) veiculo = q.Campo(0u).AsInteger();
      q.Fechar();
    }
    if (!VeiculoDaSessao("AtualizaNaoTelemetriaEstatistico_ZORO", veiculo)) {
      c.Desfazer();
      return;
    }
    {
      TComando cmd(t, sqp::LimparEventos);
      cmd.SetInt64("CODIGO", Codigo);
      cmd.Executar();
    }
    {
      TComando cmd(t, sqp::AtualizarEstatistico);
      cmd.SetString("NAOTELEMETRIA", "F");
      cmd.SetNull("CODIGO_PER");
      cmd.SetInt64("CODIGO", Codigo);
      cmd.Executar();
    }
    if (NaoTelemetria == "T" && EventosIgnorados) {
      for (int32_t i = 0; i < EventosIgnorados->GetCount(); ++i) {
        const std::string id = EventosIgnorados->GetItems(i);
        {
          TComando cmd(t, sqp::MarcarEvento);
          cmd.SetInt64("CODIGO", Codigo);
          cmd.SetString("IDENTIFICADOR", id);
          cmd.Executar();
        }
        if (id == "HD") {
          TComando cmd(t, sqp::AtualizarEstatistico);
          cmd.SetString("NAOTELEMETRIA", "T");
          cmd.SetInteger("CODIGO_PER", Codigo_Per_NaoTelemetria);
          cmd.SetInt64("CODIGO", Codigo);
          cmd.Executar();
        }
      }
    }
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "AtualizaNaoTelemetriaEstatistico_ZORO", false);
    c.Falhou(e);
  }
}

void TServidorDB::AtualizaNaoTelemetriaAlarmes(const std::string& NaoTelemetria,
                                               const sdb::ListaEventosIgnoradosTelemetria* EventosIgnorados,
                                               TDateTime DataIni, TDateTime DataFim, int32_t CodigoVeiculo) {
  ExigirSessao();
  if (!VeiculoDaSessao("AtualizaNaoTelemetriaAlarmes", CodigoVeiculo)) return;
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    const auto marcar = [&](const char* sql, const std::string* id) {
      TComando cmd(t, sql);
      cmd.SetString("NAOTELEMETRIA", NaoTelemetria);
      cmd.SetInteger("CODIGOVEICULO", CodigoVeiculo);
      cmd.SetDateTime("DATAINI", DataIni);
      cmd.SetDateTime("DATAFIM", DataFim);
      if (id) cmd.SetString("IDENTIFICADOR", *id);
      cmd.Executar();
    };
    if (EventosIgnorados && EventosIgnorados->GetCount() > 0) {
      for (int32_t i = 0; i < EventosIgnorados->GetCount(); ++i) {
        const std::string id = EventosIgnorados->GetItems(i);
        marcar(sqp::MarcarAlarmes, &id);
      }
    } else {
      marcar(sqp::MarcarAlarmesTodos, nullptr);
    }
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "AtualizaNaoTelemetriaAlarmes", false);
    c.Falhou(e);
  }
}

std::unique_ptr<sdb::TListaHistoricoVeiculo> TServidorDB::GetHistoricoVeiculo(TDateTime DATAINICIO, TDateTime DATAFIM,
                                                                              int32_t latitudeCentro,
                                                                              int32_t logitudeCentro, int32_t Raio) {
  ExigirSessao();
  auto lista = std::make_unique<sdb::TListaHistoricoVeiculo>();
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    TComando q(t, sqp::Verificar);
    // A square box: 9 millionths of a degree per unit of the radius.
    const int64_t d = static_cast<int64_t>(Raio) * 9;
    q.SetDateTime("DATAHORA_INI", DATAINICIO);
    q.SetDateTime("DATAHORA_FIM", DATAFIM);
    q.SetInt64("LATITUDE_MIN", static_cast<int64_t>(latitudeCentro) - d);
    q.SetInt64("LATITUDE_MAX", static_cast<int64_t>(latitudeCentro) + d);
    q.SetInt64("LONGITUDE_MIN", static_cast<int64_t>(logitudeCentro) - d);
    q.SetInt64("LONGITUDE_MAX", static_cast<int64_t>(logitudeCentro) + d);
    q.SetInteger("CODIGOUSUARIO", LerSessaoInteiro("CODIGOUSUARIO", 0));
    q.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", 0));
    q.Executar();
    while (q.Proximo()) {
      auto& h = lista->Add();
      h.CODIGO = q.Campo(0u).AsInt64();
      h.CODIGOVEICULO = q.Campo(1u).AsInteger();
      h.DATAHORA = q.Campo(2u).AsDateTime();
      h.LATITUDE = q.Campo(3u).AsInteger();
      h.LONGITUDE = q.Campo(4u).AsInteger();
    }
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "TServidorDB.IniciaConsultaHistoricoVeiculos", false);
    c.Falhou(e);
    // A list cut short by an error is no answer: the caller would check passages against part of
    // the history.
    throw;
  }
  return lista;
}

}  // namespace dbclient

namespace dbclient {

namespace {

namespace sqm = sql::mapa_web;

// One map point per row; `modo` "A": key and description, "C": the key, else the description.
void LerPontos(TComando& q, const std::string& modo, std::function<sdb::ListaCliRef&()> lista) {
  while (q.Proximo()) {
    auto& x = lista().Add();
    const std::string chave = q.Campo("CHAVE_ESTRANGEIRA").AsString(), descricao = q.Campo("DESCRICAO").AsString();
    x.Codigo = q.Campo("CODIGO").AsInteger();
    x.Descricao = modo == "A" ? chave + " " + descricao : modo == "C" ? chave : descricao;
    x.Latitude = q.Campo("LATITUDE").AsInt64() / 1000000.0;
    x.Longitude = q.Campo("LONGITUDE").AsInt64() / 1000000.0;
    x.Raio = q.Campo("RAIO").AsInteger();
    x.CodigoTipo = q.Campo("CODIGOTIPO").AsInteger();
    x.Identificador = chave;
  }
}

}  // namespace

std::unique_ptr<sdb::TCliRefLista> TServidorDB::GetCliRefPorItinerarios(
    const sdb::ListaCodigoItinerarios* CodigosItinerarios) {
  ExigirSessao();
  auto r = std::make_unique<sdb::TCliRefLista>();
  if (!CodigosItinerarios) return r;
  struct Parte {
    const char *nome, *sql;
    bool clientes;
  };
  for (const Parte p : {Parte{"GetClientesPorItinerarios", sqm::ClientesPorItinerario, true},
                        Parte{"GetReferenciasPorItinerarios", sqm::ReferenciasPorItinerario, false}}) {
    for (int32_t i = 0; i < CodigosItinerarios->GetCount(); ++i) {
      const int32_t codigo = CodigosItinerarios->GetItems(i);
      fDM.Log().InicioProcedimento(fmt::format("{}({})", p.nome, codigo), false);
      TConexaoServico c(fDM);
      try {
        auto& t = c.Transacao();
        if (!DaEmpresa(t, sqm::ItinerarioDaEmpresa, codigo)) {
          fDM.Log().Adicionar(fmt::format("{}: itinerário [{}] de outra empresa (usuário [{}])", p.nome, codigo,
                                          LerSessaoInteiro("CODIGOUSUARIO", 0)),
                              false, {}, stError);
        } else {
          std::string modo;
          {
            TComando m(t, sqm::ModoVisualizacaoOperacaoItinerario);
            m.SetInteger("CODIGOITINERARIO", codigo);
            m.Executar();
            if (m.Proximo()) modo = plataforma::Aparar(m.Campo(0u).AsString());
            m.Fechar();
          }
          TComando q(t, p.sql);
          q.SetInteger("CODIGOITINERARIO", codigo);
          q.Executar();
          LerPontos(q, modo,
                    [&]() -> sdb::ListaCliRef& { return p.clientes ? r->GetClientes() : r->GetReferencias(); });
        }
        c.Commit();
      } catch (const std::exception& e) {
        fDM.Log().AdicionarErroCritico(&e, fmt::format("TServidorDB.{}.", p.nome), false);
        c.Falhou(e);
      }
      fDM.Log().TerminoProcedimento(false);
    }
  }
  return r;
}

std::unique_ptr<sdb::TCliRefLista> TServidorDB::GetCliRefPorEmpresa(int32_t /*CodigoEmpresa*/) {
  ExigirSessao();
  // The company is the caller's own, whatever the call names.
  const int32_t empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
  auto r = std::make_unique<sdb::TCliRefLista>();
  struct Parte {
    const char *nome, *sql;
    bool clientes;
  };
  for (const Parte p : {Parte{"GetClientesPorEmpresa", sqm::ClientesPorEmpresa, true},
                        Parte{"GetReferenciasPorEmpresa", sqm::ReferenciasPorEmpresa, false}}) {
    fDM.Log().InicioProcedimento(fmt::format("{}({})", p.nome, empresa), false);
    TConexaoServico c(fDM);
    try {
      TComando q(c.Transacao(), p.sql);
      q.SetInteger("CODIGOEMPRESA", empresa);
      q.Executar();
      // No row: the list stays absent.
      LerPontos(q, "", [&]() -> sdb::ListaCliRef& { return p.clientes ? r->GetClientes() : r->GetReferencias(); });
      c.Commit();
    } catch (const std::exception& e) {
      fDM.Log().AdicionarErroCritico(&e, fmt::format("TServidorDB.{}.", p.nome), false);
      c.Falhou(e);
    }
    fDM.Log().TerminoProcedimento(false);
  }
  return r;
}

}  // namespace dbclient
