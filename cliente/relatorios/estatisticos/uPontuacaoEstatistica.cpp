/*
 * Turns the events of one report detail into a score and supplies the time arithmetic around it.
 * `ClassificarEventos` splits the events into single values, sensors and excess rows; `Pontuar`
 * then has `CalcularExcesso` fill in each excess row and takes the discounts from the starting
 * score. The analysis time passed to `Pontuar` is the caller's choice. A `TVariantePontuacao` goes
 * along with these calls and selects the differences between reports, so the same one should be
 * used for classifying and scoring. Times are fractions of a day: 0.25 is six hours.
 */
#include "cliente/relatorios/estatisticos/uPontuacaoEstatistica.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "contrato/ServidorDataBase_Intf.h"

namespace cliente::estatistica {

namespace sdb = ServidorDataBase_Intf;

// Each variant names only the flags it changes and leaves the others at the struct's defaults. The
// object is static, so the reference stays valid after the call.
const TVariantePontuacao& VarianteFrota() {
  static const TVariantePontuacao v{.ArredondarDuasCasas = true, .ParadoSoDiasSemHorimetro = true};
  return v;
}

const TVariantePontuacao& VarianteTelemetria() {
  static const TVariantePontuacao v{.ExcedidoPorDiferencaHorario = true, .RegistradoEmSegundos52e54 = true};
  return v;
}

const TVariantePontuacao& VarianteMotorista() {
  static const TVariantePontuacao v{};
  return v;
}

const TVariantePontuacao& VarianteRanking() {
  static const TVariantePontuacao v{.SomenteFaixaVerde = true};
  return v;
}

// The order of the tests matters: 46 and 48 are taken out before the variant is looked at, and the
// `SomenteFaixaVerde` branch returns before the hour meter and sensor tests. An identifier not
// listed counts as an excess. The comparison is on text, so "046" is not "46".
TClasseEvento ClassificarEvento(std::string_view id, const TVariantePontuacao& v) {
  if (id == "46") return TClasseEvento::AnaliseFaixaVerde;
  if (id == "48") return TClasseEvento::DentroFaixaVerde;
  if (v.SomenteFaixaVerde) {
    if (id == "14" || id == "28" || id == "30" || id == "20") return TClasseEvento::Ignorado;
    return TClasseEvento::Excesso;
  }
  if (id == "16") return TClasseEvento::Horimetro;
  if (id == "36") return TClasseEvento::FreioEstacionamento;
  if (PosicaoSensor(id) != 0) return TClasseEvento::Sensor;
  if (id == "20") return TClasseEvento::Ignorado;
  return TClasseEvento::Excesso;
}

// The position runs from 1 to 3; 0 means "not a sensor", which `ClassificarEvento` relies on.
int PosicaoSensor(std::string_view id) {
  if (id == "28") return 1;
  if (id == "30") return 2;
  if (id == "14") return 3;
  return 0;
}

// For 52 and 54 the variant reads `total` as seconds: 43200 becomes 0.5 of a day.
TDateTime TempoRegistrado(std::string_view id, TDateTime tempoTotal, int total, const TVariantePontuacao& v) {
  if (v.RegistradoEmSegundos52e54 && (id == "52" || id == "54")) return total / 86400.0;
  return tempoTotal;
}

// With the engine on for 0.5, movement 0.3 and nothing stopped before, the stopped time is 0.2 and
// the shares are 60 and 40. A non-zero `paradoAtual` adds to the stopped share, so the two then no
// longer add up to 100.
TDivisaoHorimetro DividirHorimetro(TDateTime motorLigado, TDateTime movimento, TDateTime paradoAtual,
                                   const TVariantePontuacao& v) {
  TDivisaoHorimetro d;
  d.ParadoPeriodo = paradoAtual + motorLigado - movimento;
  if (motorLigado > 0) {
    d.PercentualMovimento = movimento / motorLigado * 100;
    d.PercentualParado = d.ParadoPeriodo / motorLigado * 100;
  } else if (v.ParadoSoDiasSemHorimetro) {
    // With no engine time the shares keep their defaults, and this variant keeps whole days only:
    // 2.75 becomes 2.
    d.ParadoPeriodo = std::trunc(d.ParadoPeriodo);
  }
  return d;
}

double EficienciaMotorista(TDateTime dentro, TDateTime analise) {
  return (dentro != 0 && analise > 0) ? dentro / analise * 100 : 0;
}

// `km` is only a condition and does not enter the ratio: without distance the result is 0.
double EficienciaOperacao(TDateTime analise, double km, TDateTime motor) {
  return (analise > 0 && km > 0 && motor > 0) ? analise / motor * 100 : 0;
}

// Needs `Registrado`, `Percentual` and `Peso` filled in. With an analysis time of 0.5, 10 percent
// allowed, 0.08 recorded and weight 2, the allowance is 0.05, the excess 0.03 and the discount
// 0.03 / 0.5 * 200 = 12. An allowance under a second counts as none.
void CalcularExcesso(TExcesso& e, TDateTime analise, const TVariantePontuacao& v) {
  e.Permitido = analise * e.Percentual / 100;
  if (e.Permitido < kUmSegundo) e.Permitido = 0;
  if (e.Permitido > e.Registrado)
    e.Excedido = 0;
  else if (v.ExcedidoPorDiferencaHorario)
    e.Excedido = LerHorario(DiferencaHorario(e.Registrado, e.Permitido));
  else
    e.Excedido = e.Registrado - e.Permitido;
  // With no analysis time there is nothing to divide by, so the row keeps its excess but discounts
  // nothing.
  if (analise > 0) {
    e.Desconto = e.Excedido / analise * (e.Peso * 100);
    if (v.ArredondarDuasCasas) e.Desconto = Arredondar2(e.Desconto);
  } else {
    e.Desconto = 0;
  }
}

// Also fills in the caller's rows, so the loop goes on even once the score is below zero. From
// 100, discounts of 30 and 80 give -10, returned as 0.
double Pontuar(std::vector<TExcesso>& excessos, TDateTime analise, double pfv, const TVariantePontuacao& v) {
  // The reports' own rule read 0 as "not yet discounted", so a score that discounts brought to
  // exactly 0 started again from PFV; here only a detail with no discount at all scores PFV.
  double pontos = pfv;
  bool descontado = false;
  for (TExcesso& e : excessos) {
    CalcularExcesso(e, analise, v);
    if (e.Desconto > 0) {
      pontos -= e.Desconto;
      descontado = true;
    }
  }
  if (!descontado) return pfv;
  if (v.ArredondarDuasCasas) pontos = Arredondar2(pontos);
  return std::max(pontos, 0.0);
}

// A null list is treated as an empty one, and null items are skipped. If a single-value event such
// as 46 comes twice, the last one stays.
TEventosClassificados ClassificarEventos(const sdb::ListaEstatisticoEventos* eventos, const TVariantePontuacao& v) {
  TEventosClassificados c;
  const int32_t n = eventos ? eventos->GetCount() : 0;
  for (int32_t i = 0; i < n; ++i) {
    const sdb::TEstatisticoEventos* ev = eventos->GetItems(i);
    if (!ev) continue;
    switch (ClassificarEvento(ev->Identificador, v)) {
      case TClasseEvento::AnaliseFaixaVerde: c.AnaliseFaixaVerde = ev->TempoTotal; break;
      case TClasseEvento::DentroFaixaVerde: c.DentroFaixaVerde = ev->TempoTotal; break;
      case TClasseEvento::Horimetro:
        // Tells an hour meter event with zero time from no such event.
        c.TemHorimetro = true;
        c.MotorLigado = ev->TempoTotal;
        break;
      case TClasseEvento::FreioEstacionamento:
        c.TemFreioEstacionamento = true;
        c.FreioEstacionamento = ev->Total;
        break;
      case TClasseEvento::Sensor:
        c.Sensores.push_back({ev->Identificador, ev->Descricao, ev->Abreviatura, PosicaoSensor(ev->Identificador),
                              ev->Total, ev->TempoTotal});
        // `Ordem` keeps the order of arrival across the two lists as (is sensor, index in its own
        // list). Events 14, 52, 28 give (true, 0), (false, 0), (true, 1) when the variant keeps
        // sensors.
        c.Ordem.emplace_back(true, c.Sensores.size() - 1);
        break;
      case TClasseEvento::Ignorado: break;
      case TClasseEvento::Excesso: {
        TExcesso e;
        e.Identificador = ev->Identificador;
        e.Descricao = ev->Descricao;
        e.Abreviatura = ev->Abreviatura;
        e.Posicao = ev->Posicao;
        e.Total = ev->Total;
        e.Percentual = ev->Percentual;
        e.Peso = ev->Peso;
        e.TempoTotal = ev->TempoTotal;
        e.Registrado = TempoRegistrado(ev->Identificador, ev->TempoTotal, ev->Total, v);
        c.Excessos.push_back(std::move(e));
        c.Ordem.emplace_back(false, c.Excessos.size() - 1);
        break;
      }
    }
  }
  // An empty list still yields one blank excess row; it has no entry in `Ordem`.
  if (n == 0) c.Excessos.emplace_back();
  return c;
}

// Falls back to the number without leading zeros, so "052" matches a chosen "52". The text must be
// numeric to its end, and the empty case is tested because `strtol` would read it as 0.
bool EventoEscolhido(const std::set<std::string>& escolhidos, const std::string& id) {
  if (escolhidos.count(id)) return true;
  char* fim = nullptr;
  const long n = std::strtol(id.c_str(), &fim, 10);
  if (id.empty() || *fim != '\0') return false;
  return escolhidos.count(std::to_string(n)) > 0;
}

// A half goes up for positive values: 0.125 gives 0.13.
double Arredondar2(double x) { return std::trunc(x / 0.01 + 0.5) * 0.01; }

// Under the default rounding mode a half goes to the even neighbour: 0.125 gives 0.12.
double Arredondar2Par(double x) { return std::nearbyint(x / 0.01) * 0.01; }

namespace {

// Whole seconds of the time of day, the value rounded to the nearest millisecond first so that a
// time held as a fraction of a day is not read a second short.
int64_t SegundosDoDia(TDateTime t) {
  // The double remainder brings negative times into the day as well: -0.25 reads as 18:00, or
  // 64800 seconds.
  const int64_t ms = std::llround(t * 86400000.0);
  const int64_t dia = 86400000;
  return ((ms % dia) + dia) % dia / 1000;
}

}  // namespace

// Works on the time of day only, so the result stays below 24 hours. When the later time is past
// midnight a day is added: from 23:59:50 to 00:00:10 of the next day gives "00:00:20".
std::string DiferencaHorario(TDateTime posterior, TDateTime anterior) {
  if (!(posterior > anterior)) return "00:00:00";
  int64_t s = SegundosDoDia(posterior) - SegundosDoDia(anterior);
  if (s < 0) s += 86400;
  char b[16];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                static_cast<int>(s % 60));
  return b;
}

// Accepts only the eight-character form that `DiferencaHorario` writes. Other text gives 0, the
// same value as "00:00:00".
TDateTime LerHorario(std::string_view t) {
  int h = 0, m = 0, s = 0;
  if (t.size() != 8 || t[2] != ':' || t[5] != ':') return 0;
  for (size_t i : {0, 1, 3, 4, 6, 7})
    if (t[i] < '0' || t[i] > '9') return 0;
  h = (t[0] - '0') * 10 + (t[1] - '0');
  m = (t[3] - '0') * 10 + (t[4] - '0');
  s = (t[6] - '0') * 10 + (t[7] - '0');
  return (h * 3600 + m * 60 + s) / 86400.0;
}

// 1 puts a band that begins before the start hour after the others. The small tolerance keeps a
// band beginning at that very hour in the first group despite rounding.
int PosicaoFaixaHorario(TDateTime minimo, TDateTime inicio) {
  const double horaInicio = inicio - std::floor(inicio);
  return minimo + kSexagesimoSegundo < horaInicio ? 1 : 0;
}

// Returns indexes and leaves `minimos` untouched. For a start at 22:00, bands beginning at 0:00,
// 6:00 and 22:00 come out as 2, 0, 1; equal beginnings keep their given order.
std::vector<size_t> OrdemFaixasHorario(const std::vector<TDateTime>& minimos, TDateTime inicio) {
  std::vector<size_t> ordem(minimos.size());
  std::iota(ordem.begin(), ordem.end(), size_t{0});
  std::stable_sort(ordem.begin(), ordem.end(), [&](size_t a, size_t b) {
    const int pa = PosicaoFaixaHorario(minimos[a], inicio), pb = PosicaoFaixaHorario(minimos[b], inicio);
    return pa != pb ? pa < pb : minimos[a] < minimos[b];
  });
  return ordem;
}

}  // namespace cliente::estatistica
