/*
 * Turns typed periods, places, alarm rows and map objects into the values and texts an alarm
 * report shows. Date texts are first read into day-based TDateTime values, which the period rules
 * compare and cut. The text from the nearest-place search is meant to be passed as `proximo` to
 * the address rules, while CalcularDistancias completes the rows whose distances and times the
 * totals and printed texts then use. The duration texts share one split into whole units, and the
 * kilometre texts share one decimal format. State lives only in TLocaisOperacao, which sorts
 * itself on demand, and in the containers the caller hands in to be changed.
 */
#include "cliente/relatorios/operacionais/uRelatorioAlarmesRegras.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "cliente/rastreio/unHistoricosMapa.h"
#include "cliente/web/modelo/unGoogle.h"
#include "componentes/Geo/DistanciaGPS.h"

namespace cliente::relalarmes {

namespace {

// Alarm rows and track points carry integer millionths of a degree while places carry degrees, so
// row coordinates are divided by this before any distance is measured.
constexpr double kMicro = 1000000.0;

// Two decimals with the decimal comma the reports print.
std::string Decimal2(double v) {
  std::string s = fmt::format("{:.2f}", v);
  // The fixed format writes no thousands separator, so the only dot is the decimal one: 1.234
  // gives "1,23".
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

// The size of a duration in whole units (rounded to the second so 0.99999 s never prints as 0).
struct TPartesDuracao {
  int64_t dias = 0, horas = 0, minutos = 0, segundos = 0;
};
// The sign is dropped, so callers that care about negative durations must test before calling.
// Rounding happens once, on the total, so a carry reaches every unit: 59 min 59.6 s becomes 3600
// s, that is 1 hour and 0 minutes, never 59 minutes and 60 seconds.
TPartesDuracao Partes(TDateTime d) {
  int64_t s = std::llround(std::fabs(d) * 86400.0);
  TPartesDuracao p;
  p.dias = s / 86400;
  s %= 86400;
  p.horas = s / 3600;
  p.minutos = (s % 3600) / 60;
  p.segundos = s % 60;
  return p;
}

// The whole part of a TDateTime is the day and the fraction is the time of day.
bool MesmoDia(TDateTime a, TDateTime b) { return std::floor(a) == std::floor(b); }
double HoraDoDia(TDateTime t) { return t - std::floor(t); }

}  // namespace

// Steps from lead byte to lead byte, taking each character's width from its first byte. With "São"
// and n = 2 it moves 1 byte for S and 2 for ã, and so returns the 3 bytes of "Sã".
std::string PrimeirosCaracteres(const std::string& s, size_t n) {
  size_t i = 0;
  for (size_t k = 0; i < s.size() && k < n; ++k) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  }
  // A text ending in the middle of a character can push i past its end, hence the bound.
  return s.substr(0, std::min(i, s.size()));
}

// ---- request ---------------------------------------------------------------------------------

std::vector<std::pair<size_t, size_t>> LotesChamadas(size_t entradas) {
  // Seven entries with three per call give (0,3), (3,3), (6,1); no entries give no batches.
  std::vector<std::pair<size_t, size_t>> r;
  for (size_t i = 0; i < entradas; i += kEntradasPorChamada)
    r.emplace_back(i, std::min(kEntradasPorChamada, entradas - i));
  return r;
}

// ---- period ----------------------------------------------------------------------------------

std::optional<TDateTime> LerDataHora(std::string_view texto) {
  // Goes from the most detailed format to the plain date, and the first one that reads the text
  // wins.
  if (auto t = plataforma::LerDataHora("dd/mm/yyyy hh:nn:ss", texto)) return t;
  if (auto t = plataforma::LerDataHora("dd/mm/yyyy hh:nn", texto)) return t;
  return plataforma::LerDataHora("dd/mm/yyyy", texto);
}

std::optional<double> LerHora(std::string_view texto) {
  // The length is fixed, so "8:30" is refused and "08:30" accepted. This test also keeps the
  // indexes below within the text.
  if (texto.size() != 5 || texto[2] != ':') return std::nullopt;
  for (size_t i : {0, 1, 3, 4})
    if (!std::isdigit(static_cast<unsigned char>(texto[i]))) return std::nullopt;
  // The digits were checked above, so each subtraction gives 0 to 9 and only the upper limits
  // remain to be tested: "24:00" and "12:60" are refused.
  const int h = (texto[0] - '0') * 10 + (texto[1] - '0');
  const int m = (texto[3] - '0') * 10 + (texto[4] - '0');
  if (h > 23 || m > 59) return std::nullopt;
  return plataforma::CodificarHora(h, m, 0);
}

std::optional<TFalhaPeriodo> ValidarDataPeriodo(std::string_view dataInicial, std::string_view horaInicial,
                                                std::string_view dataFinal, std::string_view horaFinal) {
  // The fields are read in screen order and the first failure returns, so the message and the
  // focus belong to the earliest bad field. The comparisons come last because they need all four
  // values.
  const auto di = plataforma::LerDataHora("dd/mm/yyyy", dataInicial);
  if (!di) return TFalhaPeriodo{CampoPeriodo::DataInicial, "Data inicial inválida!"};
  const auto hi = LerHora(horaInicial);
  if (!hi) return TFalhaPeriodo{CampoPeriodo::HoraInicial, "Horário de Início é inválido"};
  const auto df = plataforma::LerDataHora("dd/mm/yyyy", dataFinal);
  if (!df) return TFalhaPeriodo{CampoPeriodo::DataFinal, "Data final inválida!"};
  const auto hf = LerHora(horaFinal);
  if (!hf) return TFalhaPeriodo{CampoPeriodo::HoraFinal, "Horário Fim é inválido"};
  if (*di > *df)
    return TFalhaPeriodo{CampoPeriodo::DataInicial, "Data inicial não pode ser maior do que a data final!"};
  // Times are compared only within one day: 22:00 to 06:00 of the following date is valid, and
  // equal start and end times pass too.
  if (*di == *df && *hi > *hf)
    return TFalhaPeriodo{CampoPeriodo::HoraInicial,
                         "O horário de início não pode ser maior que o horário de fim da pesquisa"};
  return std::nullopt;
}

TDateTime AjustarFimPeriodo(TDateTime inicio, TDateTime fim) {
  // Only an end on the same date is moved, so a period that already ends on a later day is not
  // extended twice.
  if (MesmoDia(inicio, fim) && HoraDoDia(inicio) > HoraDoDia(fim)) return fim + 1;
  return fim;
}

TPeriodo PeriodoVinculacao(TDateTime inicio, TDateTime fim, TDateTime fimProvisorio, TDateTime vinculacao,
                           TDateTime desvinculacao) {
  const TDateTime s = inicio, e = fim, v = vinculacao, d = desvinculacao;
  // Four ways to overlap: the link starts inside the period, ends inside it, starts by its
  // beginning and ends at or after that, or is still open and started by its end. With a period of
  // days 10 to 20, a link of 5 to 8 and one of 25 to 30 both fail all four.
  const bool sobrepoe =
      (v >= s && v <= e) || (d > 0 && d >= s && d <= e) || (d > 0 && v <= s && d >= s) || (d == 0 && v <= e);
  if (!sobrepoe) return {};
  TPeriodo p;
  p.Inicio = v > s ? v : s;
  // For a period of days 10 to 20, a link of 12 to 15 gives 12 to 15. A link of 12 to 25 ends
  // after the period and takes `fimProvisorio`, while an open link from day 12 ends at 20.
  if (d > 0)
    p.Fim = d <= e ? d : fimProvisorio;
  else
    p.Fim = e;
  return p;
}

// ---- nearest customer or reference -----------------------------------------------------------

std::string TextoLocalProximo(double distancia, const std::string& descricao) {
  if (distancia <= 0) return descricao;
  // More than 3 digits of whole metres reads in kilometres.
  if (std::trunc(distancia) >= 1000) return "A " + Decimal2(distancia / 1000.0) + " km de " + descricao;
  return "A " + Decimal2(distancia) + " m de " + descricao;
}

void TLocaisOperacao::Limpar() {
  fLocais.clear();
  // An empty list counts as sorted, so places added in latitude order afterwards never need a
  // sort.
  fOrdenado = true;
}

void TLocaisOperacao::Adicionar(TLocal l) {
  // Comparing with the last place alone is enough: while the flag is true the list is in order,
  // and once it is false only Ordenar or Limpar sets it again.
  if (!fLocais.empty() && fLocais.back().Latitude > l.Latitude) fOrdenado = false;
  fLocais.push_back(std::move(l));
}

void TLocaisOperacao::Ordenar() const {
  // Reached from const methods through mutable members, so the first read after an out-of-order
  // addition writes to the object. Threads sharing one object must be serialised by the caller.
  if (fOrdenado) return;
  // The stable sort keeps places of equal latitude in the order they were added, which decides
  // ties in MaisProximo.
  std::stable_sort(fLocais.begin(), fLocais.end(),
                   [](const TLocal& a, const TLocal& b) { return a.Latitude < b.Latitude; });
  fOrdenado = true;
}

const std::vector<TLocal>& TLocaisOperacao::Locais() const {
  Ordenar();
  return fLocais;
}

namespace {

// The box's bounds are written with four decimals, as the places' filter reads them.
double Quatro(double v) { return std::round(v * 10000.0) / 10000.0; }

// The nearest of `candidatos` by distance beyond the radius; the first of equals wins.
template <class It, class Dentro>
std::string MaisProximo(It ini, It fim, double latitude, double longitude, Dentro dentro) {
  const TLocal* melhor = nullptr;
  double menor = std::numeric_limits<double>::infinity();
  for (It it = ini; it != fim; ++it) {
    if (!dentro(*it)) continue;
    // Measures to the edge of the place, not its centre: a place 900 m away with a radius of 600
    // counts as 300 and beats one 500 m away without a radius. Inside the radius the value is
    // negative and the text becomes the bare description. DistanciaPontosGPS takes longitude
    // before latitude.
    const double d = DistanciaPontosGPS(it->Longitude, it->Latitude, longitude, latitude) - it->Raio;
    // The strict comparison keeps the first of equals and also passes over a distance that is not
    // a number.
    if (d < menor) {
      menor = d;
      melhor = &*it;
    }
  }
  // No candidate gives an empty text, which ComporEndereco takes as having no nearest place to
  // add.
  return melhor ? TextoLocalProximo(menor, melhor->Descricao) : std::string();
}

// Past this half-width the box holds the whole globe: a place it still misses has no readable
// coordinates, and no wider box would find it.
constexpr double kMeiaLarguraGlobo = 360.0;

}  // namespace

std::string TLocaisOperacao::DescreverLocalProximo(double latitude, double longitude) const {
  if (fLocais.empty() || !std::isfinite(latitude) || !std::isfinite(longitude)) return {};
  // The binary searches below are only valid on a list ordered by latitude.
  Ordenar();
  // The half-width runs 0.001, 0.002, 0.004 and so on, up to 262.144 and 524.288, so at most 20
  // boxes are tried.
  for (double d = 0.001; d <= 2 * kMeiaLarguraGlobo; d *= 2) {
    const double latMin = Quatro(latitude - d), latMax = Quatro(latitude + d);
    const double lonMin = Quatro(longitude - d), lonMax = Quatro(longitude + d);
    // The two searches cut the list to the latitude band [ini, fim); longitude is then tested
    // place by place within that band.
    auto ini = std::lower_bound(fLocais.begin(), fLocais.end(), latMin,
                                [](const TLocal& l, double v) { return l.Latitude < v; });
    auto fim = std::upper_bound(ini, fLocais.end(), latMax, [](double v, const TLocal& l) { return v < l.Latitude; });
    const auto dentro = [&](const TLocal& l) { return l.Longitude >= lonMin && l.Longitude <= lonMax; };
    // Membership of the box depends on a place's centre, without its radius. Distances are
    // measured only for the first box that holds a place.
    if (std::any_of(ini, fim, dentro)) return MaisProximo(ini, fim, latitude, longitude, dentro);
    // The box just tried already exceeded the globe, so doubling again could not add a place.
    if (d > kMeiaLarguraGlobo) break;
  }
  return {};
}

std::string DescreverLocalProximoTodos(const std::vector<TLocal>& locais, double latitude, double longitude) {
  return MaisProximo(locais.begin(), locais.end(), latitude, longitude, [](const TLocal&) { return true; });
}

// ---- address ---------------------------------------------------------------------------------

std::string ComporEndereco(const TInfoEndereco& e, const std::string& proximo) {
  // An arrow only between two parts: a city without district or street ends the text, never
  // leaves an arrow pointing at nothing.
  std::string r;
  for (const std::string* parte : {&e.UF, &e.Cidade, &e.Bairro, &e.Endereco}) {
    if (parte->empty()) continue;
    if (!r.empty()) r += "->";
    r += *parte;
  }
  // With no address parts the text is only "[proximo]", without the leading " - ".
  if (!proximo.empty()) r += (r.empty() ? "[" : " - [") + proximo + "]";
  return r;
}

std::string EnderecoArmazenado(const std::string& geocodificado) {
  const auto p = geocodificado.find(" - [");
  if (p == std::string::npos) return {};
  // The extra character keeps the blank of the separator: "Rua A, 10 - [X]" gives "Rua A, 10 ".
  return geocodificado.substr(0, p + 1);
}

namespace {

// A text shorter than the prefix compares as different, so no length check is needed.
bool Comeca(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

}  // namespace

TEnderecoAlarme EnderecoAlarme(const TInfoEndereco& e, const std::string& proximo, bool georreferenciar,
                               const std::function<std::string(const std::string&)>& geocodificar) {
  TEnderecoAlarme r;
  // Built before the choice below because all outcomes but a successful geocoding use it,
  // including the one that prefixes it with the not-found text.
  const std::string composto = ComporEndereco(e, proximo);
  r.Endereco = composto;
  if (georreferenciar) {
    // A missing callback is handled like the geocoder's "Erro", so both take the not-found branch.
    const std::string g = geocodificar ? geocodificar("[" + proximo + "]") : std::string("Erro");
    if (g != "Erro" && !Comeca(g, kEnderecoNaoLocalizado)) {
      r.Endereco = g;
      r.Georreferenciado = true;
      // Taken from the whole geocoded text, so the cut to 125 characters at the end does not touch
      // what is stored.
      r.Armazenar = EnderecoArmazenado(g);
    } else {
      r.Endereco = composto.empty() ? std::string(kEnderecoNaoLocalizado)
                                    : std::string(kEnderecoNaoLocalizado) + " - " + composto;
    }
  } else if (!e.Endereco.empty() && e.Endereco != kEnderecoNaoLocalizado) {
    // A street already known counts as georeferenced without asking the geocoder, and the composed
    // text stays as the address.
    r.Georreferenciado = true;
  } else {
    // The row offers the street lookup (the preview's address cell); what is known of the place
    // shows meanwhile, the invitation only when nothing is.
    if (composto.empty()) r.Endereco = std::string(kCliqueLogradouro);
  }
  // ENDERECO holds 125 characters.
  r.Endereco = PrimeirosCaracteres(r.Endereco, 125);
  return r;
}

std::optional<int32_t> CoordenadaFim(int32_t valor) {
  if (valor == 0) return std::nullopt;
  return valor;
}

// ---- distances and intervals -----------------------------------------------------------------

bool CalcularDistancias(std::vector<TLinhaAlarme>& linhas,
                        const std::map<int32_t, std::vector<TPosicaoTrajeto>>& trajetos) {
  // Vehicles without a track point here, so the loop needs no null test; being static, the empty
  // track stays valid as long as the pointer is used.
  static const std::vector<TPosicaoTrajeto> kSemTrajeto;
  bool incompleta = false;
  TDateTime ultimaSaida = 0;
  const std::vector<TPosicaoTrajeto>* trajeto = &kSemTrajeto;
  size_t cursor = 0;
  bool temAnterior = false;
  int32_t latAnterior = 0, lonAnterior = 0;
  for (size_t i = 0; i < linhas.size(); ++i) {
    TLinhaAlarme& l = linhas[i];
    // The change of vehicle is seen only against the previous row, so rows of one vehicle must be
    // contiguous. Otherwise the cursor would restart and track segments would be summed again.
    if (i == 0 || l.CodigoVeiculo != linhas[i - 1].CodigoVeiculo) {
      ultimaSaida = 0;
      auto it = trajetos.find(l.CodigoVeiculo);
      trajeto = it == trajetos.end() ? &kSemTrajeto : &it->second;
      cursor = 0;
      temAnterior = false;
    }
    const size_t n = trajeto->size();
    // At a vehicle's first row, or after a row without an exit, the time of the track point under
    // the cursor stands in for the last exit, provided another point follows it.
    if (ultimaSaida == 0 && cursor + 1 < n) ultimaSaida = (*trajeto)[cursor].DataHora;
    // Without an arrival there is nothing to measure from, so even a distance sent by the server
    // is cleared.
    if (!l.Chegada) {
      l.Intervalo = 0;
      l.Distancia = 0;
    } else {
      l.Intervalo = ultimaSaida - *l.Chegada;
      if (l.Distancia == 0) {
        // The track travelled since the previous row's end, up to this row's end.
        const TDateTime fimLinha = l.Saida ? *l.Saida : *l.Chegada;
        double soma = 0;
        // A segment counts only when its end point is not later than the row's end. With points at
        // 10:00, 10:05 and 10:10 and a row ending at 10:07, only the first segment is summed. The
        // cursor stays on 10:05, so a later row continues from there and no segment is counted
        // twice.
        while (cursor + 1 < n && (*trajeto)[cursor + 1].DataHora <= fimLinha) {
          const auto& a = (*trajeto)[cursor];
          const auto& b = (*trajeto)[cursor + 1];
          soma +=
              DistanciaPontosGPS(b.Longitude / kMicro, b.Latitude / kMicro, a.Longitude / kMicro, a.Latitude / kMicro);
          ++cursor;
        }
        l.Distancia = soma;
      }
      // With no track distance a straight line stands in: from the previous row's position for an
      // ordinary event, or from its own start to its own end for a synchronised one. A zero in the
      // previous position or in the end coordinates counts as absent and leaves the distance at 0.
      if (l.Distancia == 0) {
        if (!l.Sincronizado) {
          if (temAnterior && latAnterior != 0 && lonAnterior != 0)
            l.Distancia = DistanciaPontosGPS(l.Longitude / kMicro, l.Latitude / kMicro, lonAnterior / kMicro,
                                             latAnterior / kMicro);
        } else if (l.LatitudeFim.value_or(0) != 0 && l.LongitudeFim.value_or(0) != 0) {
          l.Distancia = DistanciaPontosGPS(*l.LongitudeFim / kMicro, *l.LatitudeFim / kMicro, l.Longitude / kMicro,
                                           l.Latitude / kMicro);
        }
      }
    }
    if (!incompleta && l.Distancia == 0 && l.Intervalo > 0) incompleta = true;
    // A missing exit is stored as 0, which makes the next row of the vehicle look for a time in
    // the track.
    ultimaSaida = l.Saida.value_or(0);
    temAnterior = true;
    latAnterior = l.Latitude;
    lonAnterior = l.Longitude;
  }
  return incompleta;
}

// ---- printed texts and totals ----------------------------------------------------------------

std::string TextoDuracao(TDateTime d) {
  const auto p = Partes(d);
  // Days are tested too, because exactly 24 hours has zero in the hours part and must print as
  // "24h00m".
  if (p.horas == 0 && p.dias == 0) return fmt::format("{:02}m{:02}s", p.minutos, p.segundos);
  return fmt::format("{}h{:02}m", p.dias * 24 + p.horas, p.minutos);
}

std::string TextoPermanencia(TDateTime chegada, TDateTime saida) {
  // An exit without an arrival yields a zero duration, printed as "00m00s"; only a missing exit or
  // a negative difference gives an empty text.
  const TDateTime d = chegada != 0 && saida != 0 ? saida - chegada : 0;
  if (saida > 0 && d >= 0) return TextoDuracao(d);
  return {};
}

std::string TextoInconformidade(double distancia, TDateTime intervalo) {
  if (intervalo == 0) return {};
  std::string dist;
  // A distance that rounds to zero metres prints the "(*)" mark. The next test rounds before
  // comparing, so 999.6 m prints as "1,00 km" and not as "1000 m".
  if (std::nearbyint(distancia) == 0)
    dist = "(*) ";
  else if (std::llround(distancia) < 1000)
    dist = fmt::format("{} m ", std::llround(distancia));
  else
    dist = Decimal2(distancia / 1000.0) + " km ";
  const auto p = Partes(intervalo);
  const std::string tempo = p.horas != 0 ? fmt::format("{:02}h{:02}m", p.horas, p.minutos)
                                         : fmt::format("{:02}m{:02}s", p.minutos, p.segundos);
  return dist + "em " + tempo;
}

namespace {
// "15/12<sep>14h35m".
std::string DiaMesHora(TDateTime t, std::string_view sep) {
  const auto p = plataforma::Decodificar(t);
  return fmt::format("{:02}/{:02}{}{:02}h{:02}m", p.dia, p.mes, sep, p.hora, p.minuto);
}
}  // namespace

std::string TextoMomento(TDateTime t) {
  if (t <= 0) return {};
  return DiaMesHora(t, " -> ");
}

std::string TextoAlarme(const std::string& descricao, TDateTime dataHora, int32_t velocidade) {
  std::string r = "- " + descricao + " : " + DiaMesHora(dataHora, " - ");
  if (velocidade > 0) r = fmt::format("{} (Vel={} km/h)", r, velocidade);
  return r;
}

std::string TextoEnderecoImpresso(const std::string& endereco) {
  const std::string inicio = PrimeirosCaracteres(endereco, 85);
  // Both sizes are in bytes of the same text, so they are equal exactly when nothing was cut,
  // accents included.
  if (inicio.size() == endereco.size()) return endereco;
  return inicio + " ... ";
}

std::string TextoTotalPercorrido(double metros, bool incompleta) {
  std::string r = metros < 1000 ? fmt::format("{} m", std::llround(metros)) : Decimal2(metros / 1000.0) + " km";
  if (incompleta) r += "(*)";
  return r;
}

std::string NomeDocumento(TDateTime inicio, std::optional<TDateTime> fim) {
  const std::string a = plataforma::FormatarDataHora("dd-mm-yyyy", inicio);
  if (!fim) return "Relatório de " + a;
  return "Relatório de " + a + " até " + plataforma::FormatarDataHora("dd-mm-yyyy", *fim);
}

bool LinhaImpressa(const TLinhaImpressao& l, const TFiltroImpressao& f) {
  // The two conditions add up: a marked row still drops out when only treated rows are wanted.
  // `AlgumMarcado` must be worked out by the caller beforehand, since one row cannot tell whether
  // others are marked.
  if (f.SomenteTratados && l.Status != "F") return false;
  if (f.AlgumMarcado && !l.Imprimir) return false;
  return true;
}

TTotaisEntidade TotaisEntidade(const std::vector<TLinhaImpressao>& linhas, int32_t codigoVeiculo,
                               const TFiltroImpressao& f) {
  TTotaisEntidade t;
  for (const auto& l : linhas) {
    // Uses the same test as the printout, so a change to LinhaImpressa changes the totals with it.
    if (l.CodigoVeiculo != codigoVeiculo || !LinhaImpressa(l, f)) continue;
    ++t.Alarmes;
    t.Percorrido += l.Distancia;
    // A row lacking its arrival or exit still counts as an alarm and adds its distance, but adds
    // no time.
    if (l.Chegada != 0 && l.Saida != 0) t.Duracao += l.Saida - l.Chegada;
  }
  // Exits earlier than their arrivals subtract from the sum; a negative total leaves the text
  // empty, because TextoDuracao would print it without its sign.
  t.DuracaoTexto = t.Duracao >= 0 ? TextoDuracao(t.Duracao) : std::string();
  return t;
}

std::string FiltroEntidade(int32_t codigoVeiculo, int32_t codigoOperacao, bool somenteTratados) {
  std::string r = fmt::format("CODIGOVEICULO={} AND CODIGOOPERACAO={}", codigoVeiculo, codigoOperacao);
  if (somenteTratados) r += " AND STATUS = 'F'";
  return r;
}

// ---- map preview -----------------------------------------------------------------------------

std::string CorTrajeto(size_t indice) {
  static const char* const kCores[] = {"red",     "blue",    "green", "#FF69B4", "#00FFFF",
                                       "#7CFC00", "#FFA500", "black", "yellow",  "#666666"};
  return indice < std::size(kCores) ? kCores[indice] : "#666666";
}

std::unique_ptr<web::GListaPontosParada> ParadasPreview(const web::GArrayLatLng& pontos, std::optional<TDateTime> tempo,
                                                        bool noMaximo) {
  // Whole seconds: a stop stored as 00:05:00 is one of at least (and at most) 00:05:00.
  const long long limite = tempo ? std::llround(*tempo * 86400) : 0;
  // The predicate refers to this function's locals, so it must not be kept beyond this call.
  return CriarPontosParada(
      pontos, [&](long long parado) { return tempo.has_value() && (noMaximo ? parado <= limite : parado >= limite); });
}

bool PercorrerAreaVisivel(const std::vector<TItemMapa>& itens, const TAreaVisivel& area,
                          std::vector<int32_t>& desenhados, const std::string& funcaoGet,
                          const std::function<web::Json(size_t)>& adicionar, web::Json& lote,
                          const std::function<bool()>& continuar, size_t passo) {
  // The drawn codes sorted: one search per object, whatever the count.
  std::sort(desenhados.begin(), desenhados.end());
  // Codes added since the last merge wait here unsorted and are searched one by one. Merging after
  // every `passo` objects keeps this list short and avoids an insertion into the sorted list for
  // each new object.
  std::vector<int32_t> novos;
  const auto fundir = [&] {
    if (novos.empty()) return;
    const size_t meio = desenhados.size();
    desenhados.insert(desenhados.end(), novos.begin(), novos.end());
    // Only the new tail is sorted, then merged with the part already in order: {2,9} with new
    // {7,4} becomes {2,9,4,7} and then {2,4,7,9}.
    std::sort(desenhados.begin() + static_cast<std::ptrdiff_t>(meio), desenhados.end());
    std::inplace_merge(desenhados.begin(), desenhados.begin() + static_cast<std::ptrdiff_t>(meio), desenhados.end());
    novos.clear();
  };
  for (size_t i = 0; i < itens.size(); ++i) {
    const TItemMapa& o = itens[i];
    const bool dentro = area.Contem(o.Latitude, o.Longitude);
    // Both lists are searched, so a code repeated within `itens` is added once and its later
    // occurrences only set its visibility.
    const bool desenhado = std::binary_search(desenhados.begin(), desenhados.end(), o.Codigo) ||
                           std::find(novos.begin(), novos.end(), o.Codigo) != novos.end();
    if (desenhado)
      lote.push_back(web::Json::array({funcaoGet, web::Json::array({o.Codigo, dentro && o.Mostrar})}));
    else if (dentro) {
      novos.push_back(o.Codigo);
      // The call that adds the object must come before the one that hides it, as the page runs
      // them on an object it already knows.
      lote.push_back(adicionar(i));
      // Another vehicle's event is known to the page but stays out of sight.
      if (!o.Mostrar) lote.push_back(web::Json::array({funcaoGet, web::Json::array({o.Codigo, false})}));
    }
    // `passo` must not be zero, as it is a divisor. Merging before `continuar` leaves `desenhados`
    // complete even when the pass is ended there. A false answer after the very last object also
    // makes the pass answer false.
    if ((i + 1) % passo == 0) {
      fundir();
      if (!continuar()) return false;
    }
  }
  // Merges the codes added after the last full step, which would otherwise be added again on the
  // next pass.
  fundir();
  return true;
}

std::string InfoAlarme(const TEventoPreview& e) {
  // The data texts go through this before joining the markup; labels and formatted dates are added
  // as they are.
  const auto esc = [](const std::string& s) { return web::EscaparHTML(s); };
  std::string r = e.Tipo == "A" ? "<b>Alarme</b><br />Ocorrência: <b>" + esc(e.Referencia) + "</b><br />"
                                : "<b>Parada</b><br />Visita: <b>" + esc(e.Referencia) + "</b><br />";
  r += fmt::format("{}: <b>{}</b><br />", "Chegada", plataforma::FormatarDataHora("dd/mm hh:nn:ss", e.Chegada));
  if (e.Saida > 0)
    r += fmt::format("{}: <b>{}</b><br />", "Saída", plataforma::FormatarDataHora("dd/mm hh:nn:ss", e.Saida));
  if (!e.Permanencia.empty()) r += "Permanência: <b>" + esc(e.Permanencia) + "</b><br />";
  return r;
}

// ---- alarm map images ------------------------------------------------------------------------

std::string NomeImagemAlarme(int64_t codigo) { return fmt::format("{}.bmp", codigo); }

bool EhImagemAlarme(std::string_view nome) {
  constexpr std::string_view ext = ".bmp";
  // A bare ".bmp" is refused here because all_of answers true for an empty base. The extension
  // must be in lower case.
  if (nome.size() <= ext.size() || nome.substr(nome.size() - ext.size()) != ext) return false;
  const auto base = nome.substr(0, nome.size() - ext.size());
  return std::all_of(base.begin(), base.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int ApagarImagensAlarmes(const std::filesystem::path& pasta) {
  std::error_code ec;
  int n = 0;
  std::filesystem::directory_iterator it(pasta, ec), fim;
  // Errors arrive through `ec` instead of exceptions: a folder that cannot be opened gives 0, and
  // a failure midway ends the loop with the count so far.
  for (; !ec && it != fim; it.increment(ec)) {
    std::error_code e2;
    // is_regular_file follows links, so a link to a file would pass without the second test.
    if (!it->is_regular_file(e2) || it->is_symlink(e2)) continue;
    if (!EhImagemAlarme(it->path().filename().string())) continue;
    // A file that cannot be deleted is left out of the count and the loop goes on.
    if (std::filesystem::remove(it->path(), e2)) ++n;
  }
  return n;
}

uint32_t CorAlarme(const std::optional<std::string>& cor) {
  constexpr uint32_t kVermelho = 0xFF0000;
  if (!cor || cor->empty()) return kVermelho;
  const std::string& s = *cor;
  if (s[0] == '$') {
    uint32_t bgr = 0;
    // Between one and eight digits are accepted, which is what fits in 32 bits without overflow.
    if (s.size() < 2 || s.size() > 9) return kVermelho;
    for (size_t i = 1; i < s.size(); ++i) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
      int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (v < 0) return kVermelho;
      bgr = bgr * 16 + static_cast<uint32_t>(v);
    }
    // Swaps the outer bytes and keeps green in the middle: "$FF8000" becomes 0x0080FF. With eight
    // digits the highest byte is dropped.
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
  }
  static const std::map<std::string, uint32_t> kNomes = {
      {"clblack", 0x000000},  {"clmaroon", 0x800000},  {"clgreen", 0x008000}, {"clolive", 0x808000},
      {"clnavy", 0x000080},   {"clpurple", 0x800080},  {"clteal", 0x008080},  {"clgray", 0x808080},
      {"clsilver", 0xC0C0C0}, {"clred", 0xFF0000},     {"cllime", 0x00FF00},  {"clyellow", 0xFFFF00},
      {"clblue", 0x0000FF},   {"clfuchsia", 0xFF00FF}, {"claqua", 0x00FFFF},  {"clwhite", 0xFFFFFF},
      {"clltgray", 0xC0C0C0}, {"cldkgray", 0x808080}};
  std::string k;
  // The table's keys are in lower case, so names match whatever their case; a new key must be
  // written in lower case too.
  for (char c : s) k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = kNomes.find(k);
  return it == kNomes.end() ? kVermelho : it->second;
}

}  // namespace cliente::relalarmes
