// Route positions, collection equipment production and hour-meter counters, and logistics
// statistics (moving and stopped time by place) of the report service.
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/relatorios/ServidorRelatorio_Impl.h"

namespace dbclient {

namespace sdb = ServidorDataBase_Intf;

// ---- Route positions ----

std::unique_ptr<sdb::ListaEstatisticoTrajeto> TServidorRelatorio::MontarRelatorioEstatisticoTrajeto(
    int32_t CodigoVeiculo, TDateTime DataInicio, TDateTime DataFim) {
  InicioOperacao = std::chrono::steady_clock::now();
  auto r = std::make_unique<sdb::ListaEstatisticoTrajeto>();
  try {
    auto q = Dataset("EstatisticoTrajeto.Historico");
    q.Param("CODIGOVEICULO", CodigoVeiculo).Param("DATAHORAINICIO", DataInicio).Param("DATAHORAFINAL", DataFim);
    q.Abrir();
    while (q.Proximo()) {
      auto& p = r->Add();
      p.Codigo = q.Campo("CODIGO").AsInt64();
      p.CodigoVeiculo = q.Campo("CODIGOVEICULO").AsInteger();
      p.DataHora = q.Campo("DATAHORA").AsDateTime();
      p.Longitude = q.Campo("LONGITUDE").AsInteger();
      p.Latitude = q.Campo("LATITUDE").AsInteger();
      p.Velocidade = q.Campo("VELOCIDADE").AsDouble();
      p.SinalCelular = q.Campo("SINALCELULAR").AsInteger();
      p.SinalGPS = q.Campo("SINALGPS").AsInteger();
      p.Parado = q.Campo("PARADO").AsString();
      p.TempoMovimento = q.Campo("TEMPOMOVIMENTO").AsDouble();
    }
    fConexao.Commit();
    LogTempo(
        fmt::format("TServidorRelatorio.MontarRelatorioEstatisticoTrajeto CodigoVeiculo({}) DataInicio({}) DataFim({})",
                    CodigoVeiculo, TextoDataHoraLog(DataInicio), TextoDataHoraLog(DataFim)));
  } catch (const std::exception& e) {
    fConexao.Falhou(e);
    throw;
  }
  return r;
}

// ---- Hour-meter counters ----

int32_t TServidorRelatorio::GetTotalPacotes(const sdb::TListaContador* horimetro) {
  int64_t t = 0;
  for (int32_t i = 0; horimetro && i < horimetro->GetCount(); ++i)
    if (const auto* c = horimetro->GetItems(i)) t += c->quantidade;
  return static_cast<int32_t>(t);
}

int32_t TServidorRelatorio::GetTotalTempo(const sdb::TListaContador* horimetro) {
  int64_t t = 0;
  for (int32_t i = 0; horimetro && i < horimetro->GetCount(); ++i)
    if (const auto* c = horimetro->GetItems(i)) t += c->tempo;
  return static_cast<int32_t>(t);
}

double TServidorRelatorio::GetPercentualHorimetro(const sdb::TListaContador* horimetro,
                                                  const sdb::TListaContador* horimetroignicao) {
  const double ignicao = GetTotalTempo(horimetroignicao);
  // No ignition time: no share to give.
  if (ignicao == 0) return 0;
  return static_cast<double>(GetTotalTempo(horimetro)) / ignicao * 100;
}

std::unique_ptr<sdb::TRelatorioEstatisticoProducaoEncharutador>
TServidorRelatorio::MontarRelatorioEstatisticoProducaoEncharutador(int32_t codigoveiculo, int32_t codigooperacao,
                                                                   int32_t codigodispositivo, TDateTime dataini,
                                                                   TDateTime datafim,
                                                                   const std::string& identificadorveiculo) {
  auto r = std::make_unique<sdb::TRelatorioEstatisticoProducaoEncharutador>();
  r->codigoveiculo = codigoveiculo;
  r->codigodispositivo = codigodispositivo;
  r->codigooperacao = codigooperacao;
  r->dataini = dataini;
  r->datafim = datafim;
  r->identificador = identificadorveiculo;
  auto& movimento = r->Getperiodomovimentacao();
  auto& alta = r->Gethorimetroaltarotacao();
  auto& motor = r->Gethorimetromotor();
  auto& encharutador = r->Gethorimetroencharutador();
  auto& ignicao = r->Gethorimetroignicao();
  try {
    auto m = Dataset("Estatisticos_ZORO.Movimento");
    m.Param("CODIGOVEICULO", codigoveiculo)
        .Param("CODIGODISPOSITIVO", codigodispositivo)
        .Param("DATAINI", dataini)
        .Param("DATAFIM", datafim);
    m.Abrir();
    while (m.Proximo()) {
      auto& c = movimento.Add();
      c.hora = m.Campo("DATAHORA").AsDateTime();
      c.tempo = m.Campo("TEMPOMOVIMENTO").AsInteger();
      r->totalperiodomovimentacao += c.tempo;
    }
    // One reading of the event rows, each to the list of its identifier.
    auto q = Dataset("Estatisticos_ZORO.ProducaoEncharutador");
    q.Param("CODIGOVEICULO", codigoveiculo)
        .Param("CODIGODISPOSITIVO", codigodispositivo)
        .Param("DATAINI", dataini)
        .Param("DATAFIM", datafim);
    q.Abrir();
    while (q.Proximo()) {
      const std::string id = q.Campo("IDENTIFICADOREVENTO").AsString();
      sdb::TListaContador* lista = id == "30"   ? &alta
                                   : id == "16" ? &motor
                                   : id == "28" ? &encharutador
                                   : id == "1"  ? &ignicao
                                                : nullptr;
      if (!lista) continue;
      auto& c = lista->Add();
      c.hora = q.Campo("DATAHORA").AsDateTime();
      c.quantidade = q.Campo("QUANTIDADE").AsInteger();
      c.tempo = q.Campo("TEMPO").AsInteger();
    }
    fConexao.Commit();
  } catch (const std::exception& e) {
    fConexao.Falhou(e);
    throw;
  }
  r->totalpacotes = GetTotalPacotes(&encharutador);
  r->totaltempoencharutador = GetTotalTempo(&encharutador);
  r->totaltempoaltarotacao = GetTotalTempo(&alta);
  r->percentualaltarotacao = alta.GetCount() > 0 ? GetPercentualHorimetro(&alta, &ignicao) : 0;
  r->totaltempoignicao = GetTotalTempo(&ignicao);
  r->percentualignicao = ignicao.GetCount() > 0 ? 100 : 0;
  r->totaltempomotor = GetTotalTempo(&motor);
  r->percentualmotor = motor.GetCount() > 0 ? GetPercentualHorimetro(&motor, &ignicao) : 0;
  return r;
}

// ---- Logistics ----

namespace {

double Round2(double x) { return std::floor(x * 100 + 0.5) / 100; }

// Whole minutes of a span; the seconds are dropped, never rounded up.
double TruncarMinutos(double d) {
  const double dias = std::trunc(d);
  const double frac = d - dias;
  const double horas = std::trunc(frac * 24 + 1e-9);
  const double minutos = std::trunc((frac - horas / 24) * 24 * 60 + 1e-7);
  return dias + horas / 24 + minutos / 1440;
}

}  // namespace

std::unique_ptr<sdb::TRelatorioEstatisticoLogistica> TServidorRelatorio::MontarRelatorioEstatisticoLogistica(
    int32_t CodigoOperacao, int32_t CodigoVeiculo, TDateTime DataInicio, TDateTime DataFim) {
  InicioOperacao = std::chrono::steady_clock::now();
  auto r = std::make_unique<sdb::TRelatorioEstatisticoLogistica>();
  r->TempoPeriodo = DataFim - DataInicio;
  if (!(r->TempoPeriodo > 0)) {
    r->TempoPeriodo = 0;
    return r;
  }
  ExigirSessao();
  try {
    // Another company's vehicle reads nothing: not even "stopped the whole period".
    if (!VeiculoDaEmpresa(CodigoVeiculo)) {
      fConexao.Commit();
      fDM.Log().Adicionar(
          fmt::format("TServidorRelatorio.MontarRelatorioEstatisticoLogistica CodigoVeiculo({}) fora da empresa {}",
                      CodigoVeiculo, Empresa()),
          false, {}, stError);
      return r;
    }
    fDM.Log().Adicionar(
        fmt::format("   Relatório Estatístico Logística: Inicio ({})", TextoDataHoraLog(plataforma::Agora())), true, {},
        stDebug);
    struct TEvento {
      std::string Evento;
      TDateTime DataHora;
      int32_t Latitude, Longitude;
    };
    std::vector<TEvento> eventos;
    {
      auto q = Dataset("EstatisticoLogistica.VeiculosEventos");
      q.Param("CODIGOVEICULO", CodigoVeiculo)
          .Param("CODIGOOPERACAO", CodigoOperacao)
          .Param("DATAHORA_INI", DataInicio)
          .Param("DATAHORA_FIM", DataFim);
      q.Abrir();
      while (q.Proximo())
        eventos.push_back({q.Campo("EVENTO").AsString(), q.Campo("DATAHORA").AsDateTime(),
                           q.Campo("LATITUDE").AsInteger(), q.Campo("LONGITUDE").AsInteger()});
    }
    auto parada = Dataset("EstatisticoLogistica.VerificarParada");
    // The kind of place of a stop from its own position: "C" a client, another kind a reference
    // point, none an unknown place.
    auto tipoLocal = [&](int32_t lat, int32_t lng) -> std::optional<std::string> {
      parada.Param("CODIGOOPERACAO", CodigoOperacao).Param("LATITUDE", lat).Param("LONGITUDE", lng);
      parada.Abrir();
      std::optional<std::string> tipo;
      if (parada.Proximo()) tipo = parada.Campo("TIPO").AsString();
      while (parada.Proximo()) {
      }
      return tipo;
    };
    auto categoria = [&](const std::optional<std::string>& tipo) -> std::pair<double*, double*> {
      if (!tipo) return {&r->TempoParadoDesconhecido, &r->TempoParadoDesconhecidoPerc};
      if (*tipo == "C") return {&r->TempoParadoCliente, &r->TempoParadoClientePerc};
      return {&r->TempoParadoReferencia, &r->TempoParadoReferenciaPerc};
    };

    if (eventos.empty()) {
      auto u = Dataset("EstatisticoLogistica.UltimoEvento");
      u.Param("DATAHORA", DataInicio).Param("CODIGOVEICULO", CodigoVeiculo);
      u.Abrir();
      std::string evento;
      int32_t lat = 0, lng = 0;
      if (u.Proximo()) {
        evento = u.Campo("EVENTO").AsString();
        lat = u.Campo("LATITUDE").AsInteger();
        lng = u.Campo("LONGITUDE").AsInteger();
      }
      while (u.Proximo()) {
      }
      if (evento == "NPF") {
        r->TempoMovimento = r->TempoPeriodo;
        r->TempoMovimentoPerc = 100;
      } else {
        // Stopped the whole period: all of it at the place of the last event, 100% there.
        r->TempoParadoTotal = r->TempoPeriodo;
        r->TempoParadoTotalPerc = 100;
        auto [tempo, perc] = categoria(tipoLocal(lat, lng));
        *tempo = r->TempoPeriodo;
        *perc = 100;
      }
      fConexao.Commit();
      return r;
    }

    TDateTime inicioParada = 0;
    int32_t latParada = 0, lngParada = 0;
    auto fecharParada = [&](TDateTime fim) {
      if (inicioParada > 0 && latParada != 0 && lngParada != 0) {
        const double duracao = fim - inicioParada;
        *categoria(tipoLocal(latParada, lngParada)).first += duracao;
      }
      inicioParada = 0;
      latParada = lngParada = 0;
    };
    for (size_t i = 0; i < eventos.size(); ++i) {
      const auto& e = eventos[i];
      if (i == 0 && e.Evento == "NPF") {
        inicioParada = DataInicio;
        latParada = e.Latitude;
        lngParada = e.Longitude;
      }
      if (e.Evento == "NPF") {
        fecharParada(e.DataHora);
      } else if (e.Evento == "NPI") {
        inicioParada = e.DataHora;
        latParada = e.Latitude;
        lngParada = e.Longitude;
      }
    }
    fecharParada(DataFim);

    r->TempoParadoTotal = r->TempoParadoCliente + r->TempoParadoDesconhecido + r->TempoParadoReferencia;
    r->TempoParadoTotalPerc = Round2(r->TempoParadoTotal * 100 / r->TempoPeriodo);
    if (r->TempoParadoTotal > 0) {
      r->TempoParadoClientePerc = Round2(r->TempoParadoCliente * 100 / r->TempoParadoTotal);
      r->TempoParadoDesconhecidoPerc = Round2(r->TempoParadoDesconhecido * 100 / r->TempoParadoTotal);
      r->TempoParadoReferenciaPerc = Round2(r->TempoParadoReferencia * 100 / r->TempoParadoTotal);
    }
    r->TempoMovimento = r->TempoPeriodo - r->TempoParadoTotal;
    r->TempoMovimentoPerc = Round2(r->TempoMovimento * 100 / r->TempoPeriodo);
    r->TempoMovimento = TruncarMinutos(r->TempoMovimento);
    r->TempoParadoCliente = TruncarMinutos(r->TempoParadoCliente);
    r->TempoParadoDesconhecido = TruncarMinutos(r->TempoParadoDesconhecido);
    r->TempoParadoReferencia = TruncarMinutos(r->TempoParadoReferencia);
    r->TempoPeriodo = TruncarMinutos(r->TempoPeriodo);
    fConexao.Commit();
    fDM.Log().Adicionar(
        fmt::format("   Relatório Estatístico Logística: Fim ({})", TextoDataHoraLog(plataforma::Agora())), true, {},
        stDebug);
    LogTempo(
        fmt::format("TServidorRelatorio.MontarRelatorioEstatisticoLogistica CodigoOperacao({}) CodigoVeiculo({}) "
                    "DataInicio({}) DataFim({})",
                    CodigoOperacao, CodigoVeiculo, TextoDataHoraLog(DataInicio), TextoDataHoraLog(DataFim)));
  } catch (const std::exception& e) {
    fConexao.Falhou(e);
    throw;
  }
  return r;
}

}  // namespace dbclient
