#include "cliente/relatorios/estatisticos/EstatisticaHistorico.h"

#include <cmath>
#include <cstdint>

#include "componentes/Geo/DistanciaGPS.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;

namespace {

// Whole seconds of a duration in days, rounded to the millisecond first so that a time held as a
// fraction of a day is not read a second short. A day or more is kept whole: a stop of 25 hours
// counts 25 hours, not the 1 hour its time of day shows.
int64_t SegundosInteiros(TDateTime dias) { return std::llround(dias * 86400000.0) / 1000; }

}  // namespace

TDateTime CalcularTempoParado(const sdb::ListaEstatisticoTrajeto& p, int i) {
  const int n = p.GetCount();
  if (i < 0 || i >= n - 1) return 0;
  TDateTime t = 0;
  for (int k = i + 1; k < n; ++k) {
    t += p.GetItems(k)->DataHora - p.GetItems(k - 1)->DataHora;
    if (p.GetItems(k)->TempoMovimento != 0) return t - p.GetItems(k)->TempoMovimento;
  }
  return t - p.GetItems(i)->TempoMovimento;
}

std::vector<TRastreamentoHistorico> MontarHistorico(const sdb::ListaEstatisticoTrajeto& p) {
  std::vector<TRastreamentoHistorico> h;
  h.reserve(p.GetCount());
  for (int k = 0; k < p.GetCount(); ++k) {
    const sdb::TRelatorioEstatisticoTrajeto& pos = *p.GetItems(k);
    TRastreamentoHistorico r;
    r.DataHora = pos.DataHora;
    r.Velocidade = pos.Velocidade;
    r.TempoMovimento = pos.TempoMovimento;
    r.Parado = pos.Parado;
    if (k > 0) {
      const sdb::TRelatorioEstatisticoTrajeto& ant = *p.GetItems(k - 1);
      r.Distancia = DistanciaPontosGPS(ant.Longitude / 1000000.0, ant.Latitude / 1000000.0, pos.Longitude / 1000000.0,
                                       pos.Latitude / 1000000.0);
    }
    // A unit reports a long stop as a run of stopped positions; measuring the stop from each of
    // them would count its time over and over, past the route's own duration.
    r.ContinuaParada = r.Parado == "T" && k > 0 && p.GetItems(k - 1)->Parado == "T" && pos.TempoMovimento == 0;
    if (r.Parado == "T" && !r.ContinuaParada) r.TempoParado = CalcularTempoParado(p, k);
    h.push_back(std::move(r));
  }
  return h;
}

std::optional<TRastreamentoEstatistica> CalcularEstatistica(const std::vector<TRastreamentoHistorico>& h, int operador,
                                                            TDateTime ligacao, TDateTime parada) {
  if (h.empty()) return std::nullopt;
  TRastreamentoEstatistica e;
  TDateTime anterior = h.front().DataHora;
  for (const TRastreamentoHistorico& r : h) {
    if (!(r.DataHora - anterior > ligacao)) e.Distancia += r.Distancia;
    const double s = static_cast<double>(SegundosInteiros(r.TempoParado));
    if (r.Parado == "T" && !r.ContinuaParada) {
      const bool conta = operador == 0 ? r.TempoParado >= parada : r.TempoParado <= parada;
      if (conta) {
        ++e.Paradas;
        e.TempoParado += s;
      } else {
        e.TempoNaoConsiderado += s;
      }
    }
    e.TempoMovimento += static_cast<double>(SegundosInteiros(r.TempoMovimento));
    if (r.Velocidade > e.VelocidadeMaxima) e.VelocidadeMaxima = r.Velocidade;
    anterior = r.DataHora;
  }
  if (e.TempoMovimento != 0) e.VelocidadeMedia = 3.6 * e.Distancia / e.TempoMovimento;
  e.TempoTrajeto = FormatarDuracaoEntre(h.front().DataHora, h.back().DataHora);
  return e;
}

std::string CompletarZeros(long long numero, int largura) {
  std::string s = std::to_string(numero);
  if (static_cast<int>(s.size()) > largura) return std::string(largura, '*');
  return std::string(largura - s.size(), '0') + s;
}

std::string FormatarDuracaoEntre(TDateTime inicio, TDateTime fim) {
  const int64_t t = SegundosInteiros(fim - inicio);
  const int64_t m = t / 60, s = t % 60, r = m % 60;
  int64_t h = m / 60, d = 0;
  if (h > 24) {
    d = h / 24;
    h %= 24;
  }
  std::string texto;
  if (d) texto += CompletarZeros(d, 2) + "d";
  if (h) texto += CompletarZeros(h, 2) + "h";
  if (r) texto += CompletarZeros(r, 2) + "m";
  if (s) texto += CompletarZeros(s, 2) + "s";
  return texto;
}

std::string FormatarSegundos(double x) {
  // In milliseconds, so that 420 s is 7 minutes and not 6 minutes and 60 seconds; the seconds
  // are then rounded by the format, so 59.6 s prints as 60s.
  int64_t ms = std::llround(x * 1000);
  const int64_t dias = ms / 86400000;
  ms -= dias * 86400000;
  const int64_t horas = ms / 3600000;
  ms -= horas * 3600000;
  const int64_t minutos = ms / 60000;
  ms -= minutos * 60000;
  const double segundos = ms / 1000.0;
  auto parte = [](double v, const char* sufixo) { return plataforma::FormatFloat(std::string("#00") + sufixo, v); };
  std::string t;
  if (dias) t += parte(static_cast<double>(dias), "d");
  if (dias || horas) t += parte(static_cast<double>(horas), "h");
  if (dias || horas || minutos) t += parte(static_cast<double>(minutos), "m");
  return t + parte(segundos, "s");
}

}  // namespace cliente
