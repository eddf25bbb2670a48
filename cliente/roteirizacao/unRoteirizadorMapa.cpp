/*
 * Keeps a route as an ordered list of stops, where a stop's segment holds the steps to the next
 * stop on the route, and mirrors each change to the map page as JSON. An edit replaces the
 * affected legs with straight lines and clears the routed flags. Roteirizar then asks the page for
 * one pending leg at a time, and ReceberRoteirizacao stores the answer and asks for the next until
 * ConcluirRoteirizacao works out positions, totals, times and rest stops. Constructors and
 * Sincronizar read the tables, Salvar and GravarNaTabelaParadas write them. Times are fractions of
 * a day, distances are kilometres, and the tables hold micro-degrees.
 */
#include "cliente/roteirizacao/unRoteirizadorMapa.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "cliente/roteirizacao/uResumoItinerario.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::roteirizacao {

namespace sdb = ServidorDataBase_Intf;
using json = nlohmann::ordered_json;
using tabelas::Tabela;
using tabelas::Valor;

// Changes a to z and nothing else, so the bytes of accented UTF-8 letters stay as they are:
// "Início" becomes "INíCIO". A text compared with a result of this function must have gone through
// the same conversion.
std::string MaiusculasAZ(std::string texto) {
  for (char& c : texto)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return texto;
}

namespace {

// The shortest general form of up to 15 significant digits, as the page's numbers are written.
double Fmt(double v) {
  // JSON has no way to write NaN or infinity, so such a value goes to the page as 0.
  if (!std::isfinite(v)) return 0;
  return std::stod(fmt::format("{:.15g}", v));
}
// Rounds to six decimals, the precision of the micro-degree columns: -23.55051996 becomes
// -23.55052.
double SeisCasas(double v) {
  if (!std::isfinite(v)) return 0;
  return std::stod(fmt::format("{:.6f}", v));
}

std::string SemEComercial(std::string texto) {
  std::replace(texto.begin(), texto.end(), '&', 'E');
  return texto;
}

// The toll's name escaped inside the page's markup.
std::string MarcacaoPedagio(const TPontoRota& p) {
  return "<b>" + cliente::web::EscaparHTML(p.PedagioDescricao) + "</b><br/>" + fmt::format("R$ {:.2f}", p.PedagioCusto);
}

std::string Km(double km) { return fmt::format("{:.2f} Km", km); }
std::string HoraMinuto(TDateTime t) { return plataforma::FormatarDataHora("hh:nn", t); }
std::string FormatarHora(double t) { return cliente::web::TAreasCorrecaoGoogle::FormatarHora(t); }
std::string FormatarDuracao(double t) { return cliente::web::TAreasCorrecaoGoogle::FormatarDuracao(t); }

std::string Janela(const TPontoParadaRota& p) {
  return HoraMinuto(p.JanelaInicio) + " às " + HoraMinuto(p.JanelaTermino);
}

// Integer micro-degrees of the tables and degrees of the route.
double Graus(const Valor& v) { return static_cast<double>(v.ComoInteiro()) / 1000000.0; }
// Rounds instead of cutting, because a product such as 23.55052 * 1000000 may land just under the
// whole number. Sincronizar compares these integers for equality, and a lost unit would make an
// unmoved stop look moved.
int64_t MicroGraus(double graus) { return static_cast<int64_t>(std::llround(graus * 1000000.0)); }
// A null or empty column, like every text other than "T", reads as false.
bool Flag(const Valor& v) { return v.ComoTexto() == "T"; }
const char* Flag(bool b) { return b ? "T" : "F"; }

// Whole numbers and degrees of a leg text, read strictly: anything but a finite number refuses
// the whole leg.
double Numero(std::string_view campo, const char* nome) {
  double v = 0;
  const auto* fim = campo.data() + campo.size();
  // from_chars ignores the locale, so the decimal mark is a point. It also accepts no leading
  // blanks, and the test p != fim refuses trailing text such as "12abc".
  auto [p, ec] = std::from_chars(campo.data(), fim, v);
  if (campo.empty() || ec != std::errc() || p != fim || !std::isfinite(v))
    throw EConvertError(fmt::format("'{}' is not a valid number ({})", std::string(campo), nome));
  return v;
}

// Returns at least one piece: "a;b;" gives "a", "b" and an empty piece, and an empty text gives
// one empty piece. The pieces are views into the caller's text, which must outlive them, and the
// separator must not be empty or the search would not advance.
std::vector<std::string_view> Partir(std::string_view texto, std::string_view separador) {
  std::vector<std::string_view> r;
  size_t i = 0;
  for (;;) {
    const size_t j = texto.find(separador, i);
    if (j == std::string_view::npos) {
      r.push_back(texto.substr(i));
      return r;
    }
    r.push_back(texto.substr(i, j - i));
    i = j + separador.size();
  }
}

std::unique_ptr<TPontoRota> Copia(const TPontoRota& p) { return std::make_unique<TPontoRota>(p); }

}  // namespace

// ---------------------------------------------------------------- TSegmentoRota

TPontoRota& TSegmentoRota::Adicionar(const TPontoRota& p) {
  // The points are held by pointer, so the returned reference stays valid while the list grows. It
  // ends when that point is removed.
  pontos_.push_back(Copia(p));
  return *pontos_.back();
}

// The index must be that of an existing point; the points after it move down by one, which callers
// that remove in a loop count on.
void TSegmentoRota::Remover(int i) { pontos_.erase(pontos_.begin() + i); }

void TSegmentoRota::Inserir(int i, std::unique_ptr<TPontoRota> p) { pontos_.insert(pontos_.begin() + i, std::move(p)); }

// The sum in days over the steps, 0 for an empty segment. It is computed at each call, so a cut or
// a joined step shows at once.
double TSegmentoRota::Tempo() const {
  double s = 0;
  for (const auto& p : pontos_) s += p->Tempo;
  return s;
}
double TSegmentoRota::TempoCalibrador() const {
  double s = 0;
  for (const auto& p : pontos_) s += p->TempoCalibrador;
  return s;
}
double TSegmentoRota::Distancia() const {
  double s = 0;
  for (const auto& p : pontos_) s += p->Distancia;
  return s;
}
int TSegmentoRota::NumeroPedagios() const {
  int n = 0;
  for (const auto& p : pontos_) n += p->Pedagio ? 1 : 0;
  return n;
}
// A cost left on a point that is not flagged as a toll does not count.
double TSegmentoRota::CustoPedagio() const {
  double s = 0;
  for (const auto& p : pontos_)
    if (p->Pedagio) s += p->PedagioCusto;
  return s;
}

// Builds a new object owned by the caller. Commas leave the description, and the degrees are cut
// toward zero here, unlike MicroGraus: -23.5505199 gives -23550519, not -23550520.
std::unique_ptr<sdb::TCidades> TPontoParadaRota::ComoCidade() const {
  auto c = std::make_unique<sdb::TCidades>();
  c->Descricao = Descricao;
  c->Descricao.erase(std::remove(c->Descricao.begin(), c->Descricao.end(), ','), c->Descricao.end());
  c->Lat = static_cast<int32_t>(std::trunc(Latitude * 1000000.0));
  c->Lon = static_cast<int32_t>(std::trunc(Longitude * 1000000.0));
  return c;
}

// ---------------------------------------------------------------- TRota: access

TRota::TRota(ITelaRota& tela) : tela_(tela) {}

// Gives -1 when no stop has the code; Sincronizar uses that to tell new rows from known ones.
int TRota::IndiceParada(int32_t codigo) const {
  for (size_t i = 0; i < paradas_.size(); ++i)
    if (paradas_[i]->Codigo == codigo) return static_cast<int>(i);
  return -1;
}

// Tells whether a client ('C') or a reference (other types) has no stop whose window overlaps the
// given one. The stop being edited is left out so that it does not clash with itself; an editada
// of 0 leaves none out.
bool TRota::JanelaLivre(char tipo, int32_t chave, TDateTime inicio, TDateTime termino, int32_t editada) const {
  // The window on one time line from its start's midnight: an end before the start is the next
  // day's (22:00-02:00 holds 23:00), as the calculation window reads it.
  auto janela = [](TDateTime a, TDateTime b) {
    // Only the time of day counts. 22:00 to 02:00 becomes 0.9167 to 1.0833.
    const double i = a - std::floor(a);
    double t = b - std::floor(b);
    if (t < i) t += 1;
    return std::pair{i, t};
  };
  const auto [ini, fim] = janela(inicio, termino);
  for (const auto& p : paradas_) {
    if (editada != 0 && p->Codigo == editada) continue;
    if ((tipo == 'C' ? p->CodigoCliente : p->CodigoReferencia) != chave) continue;
    const auto [outroIni, outroFim] = janela(p->JanelaInicio, p->JanelaTermino);
    // Strict comparisons let windows touch: 08:00-10:00 and 10:00-12:00 do not clash.
    if (outroFim > ini && outroIni < fim) return false;
  }
  return true;
}

// Looks strictly before the index, so the stop at the index itself is not considered. An index
// past the end is brought back to the end, and -1 means there is none.
int TRota::AnteriorNaRota(int indice) const {
  for (int j = std::min(indice, Quantidade()) - 1; j >= 0; --j)
    if (paradas_[static_cast<size_t>(j)]->NaRota()) return j;
  return -1;
}

// Stops that are off the route are stepped over, so a leg may join two stops that are not
// neighbours in the list.
int TRota::ProximaNaRota(int indice) const {
  for (int j = indice + 1; j < Quantidade(); ++j)
    if (paradas_[static_cast<size_t>(j)]->NaRota()) return j;
  return -1;
}

void TRota::RemoverDiaDescanso(TDateTime dia) {
  // The comparison is exact, so the day must come as a whole number, as the callers' floor gives
  // it. A day not in the list changes nothing.
  auto it = std::find(diasDescanso_.begin(), diasDescanso_.end(), dia);
  if (it != diasDescanso_.end()) diasDescanso_.erase(it);
}

// ---------------------------------------------------------------- structure

std::unique_ptr<TSegmentoRota> TRota::CriarSegmentoReto(int indice) const {
  // Builds the two-point segment for a leg that has no routing yet. It attaches nothing and tells
  // the page nothing; the caller does both where needed.
  auto s = std::make_unique<TSegmentoRota>();
  const auto& p = Parada(indice);
  TPontoRota a;
  a.TipoPonto = "N";
  a.Instrucao = "Segmento não roteirizado";
  a.Latitude = p.Latitude;
  a.Longitude = p.Longitude;
  TPontoRota b;
  b.TipoPonto = "N";
  // The last stop has no next one: its straight segment ends where it starts.
  const int k = ProximaNaRota(indice);
  const auto& destino = k >= 0 ? Parada(k) : p;
  b.Latitude = destino.Latitude;
  b.Longitude = destino.Longitude;
  s->Adicionar(a);
  s->Adicionar(b);
  return s;
}

// Resets one leg to a straight line in the model and on the page. Out-of-range indices are
// ignored, so callers may pass the -1 of AnteriorNaRota. The deletion also clears the stop's
// routed flag, which makes the next Roteirizar ask for this leg again.
void TRota::Endireitar(int indice) {
  if (indice < 0 || indice >= Quantidade()) return;
  auto& p = Parada(indice);
  ApagarSegmento(p);
  p.Segmento = CriarSegmentoReto(indice);
  InserirSegmento(p);
}

// With manterRoteirizacao the route's flags survive, as a rest stop needs when it splits a leg
// that is already routed. A stop off the route goes into the list without touching its neighbours'
// legs.
void TRota::InserirParada(std::unique_ptr<TPontoParadaRota> parada, int indice, bool manterRoteirizacao) {
  if (!manterRoteirizacao) Roteirizado = Calculado = false;
  indice = std::clamp(indice, 0, Quantidade());
  // Read before the move below, after which the pointer is empty.
  const bool naRota = parada->NaRota();
  paradas_.insert(paradas_.begin() + indice, std::move(parada));
  if (!naRota) return;
  // The previous leg ended at the old next stop and now has to end at the new one.
  if (indice > 0) Endireitar(AnteriorNaRota(indice));
  Endireitar(indice);
}

// Asks the page to merge two encoded lines. The answer must be a JSON string of the form
// "points;levels". On no answer or a malformed one it returns false and leaves both points as they
// were.
bool TRota::UnirPolylines(TPontoRota& ultimo, const TPontoRota& primeiro) {
  json args = json::array({json{{"points", ultimo.Polyline}, {"levels", ultimo.Levels}},
                           json{{"points", primeiro.Polyline}, {"levels", primeiro.Levels}}});
  // An earlier answer must not be taken for the one to this call.
  RespostaRecebida = false;
  RespostaJavaScript.clear();
  if (auto r = tela_.Chamar("unirPolylines", args.dump())) {
    RespostaJavaScript = *r;
    RespostaRecebida = true;
  }
  if (!RespostaRecebida) return false;
  std::string texto = LerRespostaJavaScript();
  try {
    const auto j = json::parse(texto);
    if (!j.is_string()) return false;
    texto = j.get<std::string>();
  } catch (const std::exception&) {
    return false;
  }
  const size_t sep = texto.find(';');
  if (sep == std::string::npos) return false;
  ultimo.Polyline = texto.substr(0, sep);
  ultimo.Levels = texto.substr(sep + 1);
  return true;
}

// Removes the stop in either case; the result is false only when the page could not join the two
// halves of a step around a removed rest stop. An ordinary stop, or a rest stop with nothing on
// the route before it, costs the routing. Another rest stop gives its steps back to the previous
// segment, and the routing stays.
bool TRota::ExcluirParada(int indice) {
  auto& alvo = Parada(indice);
  Enviar("excluir", json{{"codigo", alvo.Codigo}});
  const int p = AnteriorNaRota(indice);
  bool unidas = true;
  if (!alvo.Descanso() || p < 0) {
    if (alvo.TipoPonto == "DD") RemoverDiaDescanso(std::floor(alvo.DataHoraChegada));
    Roteirizado = Calculado = false;
    // Taken before the erase, which destroys the stop that alvo refers to. The index p lies before
    // the erased one and stays right.
    const bool naRota = alvo.NaRota();
    if (naRota) ApagarSegmento(alvo);
    paradas_.erase(paradas_.begin() + indice);
    if (naRota && indice > 0) Endireitar(p);
    return true;
  }
  // A rest stop goes without losing the routing: its steps join the previous stop's segment.
  RemoverDiaDescanso(std::floor(alvo.DataHoraChegada));
  auto& anterior = Parada(p);
  // The page's old line goes now; InserirSegmento draws the longer one once the steps are merged.
  Enviar("deletesegmento", json{{"codigo", anterior.Codigo}});
  if (!anterior.Segmento) anterior.Segmento = std::make_unique<TSegmentoRota>();
  auto& sp = *anterior.Segmento;
  TSegmentoRota vazio;
  const TSegmentoRota& r = alvo.Segmento ? *alvo.Segmento : vazio;
  if (r.Quantidade() > 0) {
    // The pointer survives the later additions, since the segment holds its points by pointer.
    TPontoRota* l = sp.UltimoPonto();
    const TPontoRota& primeiro = r.Ponto(0);
    bool juntou = false;
    // A rest stop may have been placed by cutting a step in two. When both sides have enough
    // points, the last step before it and the first after it become one again.
    if (r.Quantidade() > 1 && sp.Quantidade() >= 2 && l) {
      // The join needs the page: without its answer the two steps stay apart (the first one
      // keeps its own length and time).
      TPontoRota junto = *l;
      if (UnirPolylines(junto, primeiro)) {
        l->Polyline = junto.Polyline;
        l->Levels = junto.Levels;
        // Lengths and times simply add: a step cut into 3 km and 2 km is 5 km again.
        l->Distancia += primeiro.Distancia;
        l->Tempo += primeiro.Tempo;
        l->TempoCalibrador += primeiro.TempoCalibrador;
        juntou = true;
      } else {
        unidas = false;
      }
    }
    if (!juntou) {
      auto c = Copia(primeiro);
      // The step now starts when the one before it ends, with the night's rest gone between them.
      if (l) c->DataHora = l->DataHora + l->Tempo;
      sp.Adicionar(std::move(c));
    }
    // Point 0 was joined or copied above, so the rest begins at 1.
    for (int i = 1; i < r.Quantidade(); ++i) sp.Adicionar(Copia(r.Ponto(i)));
  }
  InserirSegmento(anterior);
  paradas_.erase(paradas_.begin() + indice);
  // Removing the rest moves every later arrival forward, so the times are worked out before the
  // stops are redrawn.
  RecalcularHorarios();
  DesenharParadas();
  return unidas;
}

// The stop stays in the list and on the map but no longer takes part in the route. Its position
// must become -2 before the previous leg is straightened; otherwise that leg would still end at
// this stop.
void TRota::RetirarDaRota(int indice) {
  Roteirizado = Calculado = false;
  auto& p = Parada(indice);
  ApagarSegmento(p);
  p.PosicaoRota = -2;
  Endireitar(AnteriorNaRota(indice));
}

// destino is a gap in the list as it stood before the move. With origem 1 and destino 4, the stop
// is taken out and put back at index 3, after the stop that was there. A destino of origem or
// origem + 1 moves nothing, yet the legs are still reset.
void TRota::ReordenarParada(int origem, int destino) {
  Roteirizado = Calculado = false;
  TPontoParadaRota* movida = &Parada(origem);
  // -1 marks a position to be assigned again: Sincronizar drops the segment of such a stop, and
  // RenumerarPosicoes gives it a number.
  movida->PosicaoRota = -1;
  const int antes = AnteriorNaRota(origem);
  // Remembered by address, because the indices shift during the move while the stop objects stay
  // where they are.
  TPontoParadaRota* anteriorVelho = antes >= 0 ? &Parada(antes) : nullptr;
  if (destino != origem && destino != origem + 1) {
    auto dono = std::move(paradas_[static_cast<size_t>(origem)]);
    paradas_.erase(paradas_.begin() + origem);
    // It follows the stop that stood at destino - 1 before the move.
    int novo = destino > origem ? destino - 1 : destino;
    novo = std::clamp(novo, 0, Quantidade());
    paradas_.insert(paradas_.begin() + novo, std::move(dono));
  }
  auto indiceDe = [&](const TPontoParadaRota* p) {
    for (int i = 0; i < Quantidade(); ++i)
      if (&Parada(i) == p) return i;
    return -1;
  };
  const int agora = indiceDe(movida);
  const int anteriorNovo = AnteriorNaRota(agora);
  // Up to three legs change: the one that led to the old place, the one that now leads to the new
  // place, and the moved stop's own.
  if (anteriorVelho) Endireitar(indiceDe(anteriorVelho));
  // Skipped when the previous stop is the same as before, which would reset that leg twice.
  if (anteriorNovo >= 0 && &Parada(anteriorNovo) != anteriorVelho) Endireitar(anteriorNovo);
  Endireitar(agora);
}

// Moves both the displayed point and the point used for routing. ReposicionarRoteirizacao alone
// moves just the latter, so the marker can stand away from the road.
void TRota::ReposicionarParada(int indice, double latitude, double longitude) {
  auto& p = Parada(indice);
  p.Latitude = p.LatitudeRoteirizacao = latitude;
  p.Longitude = p.LongitudeRoteirizacao = longitude;
  AlterarMarker(p, false, indice);
  ReposicionarRoteirizacao(indice, latitude, longitude);
}

void TRota::ReposicionarRoteirizacao(int indice, double latitude, double longitude) {
  auto& p = Parada(indice);
  p.LatitudeRoteirizacao = latitude;
  p.LongitudeRoteirizacao = longitude;
  // Without a leg there is nothing to reset, so the route's flags stay.
  if (!p.NaRota()) return;
  Roteirizado = Calculado = false;
  p.PosicaoRota = -1;
  // The last stop has no leg of its own, while the one leading to it is reset below.
  if (indice < Quantidade() - 1) Endireitar(indice);
  if (indice > 0) Endireitar(AnteriorNaRota(indice));
  // A calculated rest stop that is moved by hand becomes a fixed one: CalcularPontosDescanso
  // removes "DN" stops and leaves "DD" ones. Its new place needs a new routing, requested at once.
  if (p.TipoPonto == "DN") {
    p.TipoPonto = "DD";
    DesenharParadas();
    tela_.RoteirizarNovamente();
  }
}

// ---------------------------------------------------------------- derived values

void TRota::NomearParadas() {
  // Counts just the middle stops on the route. With five stops and the third off the route, the
  // middle names are "Parada 1", the undefined one and "Parada 2".
  int n = 1;
  for (int i = 0; i < Quantidade(); ++i) {
    auto& p = Parada(i);
    if (!p.NaRota())
      p.TipoParada = MaiusculasAZ("Parada não Definida");
    else if (i == 0)
      p.TipoParada = MaiusculasAZ("Início da Rota");
    else if (i == Quantidade() - 1)
      p.TipoParada = "Fim da Rota";
    else
      p.TipoParada = fmt::format("{} {}", "Parada", n++);
  }
}

// Gives consecutive numbers from 0 and leaves stops off the route as they are. Sincronizar relies
// on neighbours differing by exactly 1 to know that a leg is still good.
void TRota::RenumerarPosicoes() {
  int n = 0;
  for (auto& p : paradas_)
    if (p->NaRota()) p->PosicaoRota = n++;
}

// Carries times and distances from stop to stop, starting at the first one's departure, which must
// already be set. A stop reached at 10:00 with 2 h accumulated and a 30 min stay, followed by a 1
// h leg, gives the next an arrival at 11:30 and 3.5 h accumulated.
void TRota::RecalcularHorarios() {
  for (int i = 0; i < Quantidade(); ++i) {
    auto& pi = Parada(i);
    if (!pi.NaRota()) continue;
    const int k = ProximaNaRota(i);
    if (k < 0) break;
    auto& pk = Parada(k);
    const double dist = pi.Segmento ? pi.Segmento->Distancia() : 0;
    const double tempo = pi.Segmento ? pi.Segmento->Tempo() : 0;
    pk.DistanciaAcumulada = pi.DistanciaAcumulada + dist;
    // The accumulated time at a stop includes the earlier stays but not its own.
    pk.TempoAcumulado = pi.TempoAcumulado + tempo + pi.Permanencia;
    pk.DataHoraChegada = pi.DataHoraSaida + tempo;
    // The last stop keeps its departure as it is, since nothing leaves from it.
    if (k != Quantidade() - 1) pk.DataHoraSaida = pk.DataHoraChegada + pk.Permanencia;
    if (!pi.Segmento) continue;
    auto& s = *pi.Segmento;
    for (int j = 0; j < s.Quantidade(); ++j) {
      auto& pt = s.Ponto(j);
      if (j == 0) {
        // A step's time is the moment it starts, so the first one starts at the stop's departure,
        // after the stay.
        pt.DataHora = pi.DataHoraSaida;
        pt.DistanciaAcumulada = pi.DistanciaAcumulada;
        pt.TempoAcumulado = pi.TempoAcumulado + pi.Permanencia;
      } else {
        const auto& ant = s.Ponto(j - 1);
        pt.DataHora = ant.DataHora + ant.Tempo;
        pt.DistanciaAcumulada = ant.DistanciaAcumulada + ant.Distancia;
        pt.TempoAcumulado = ant.TempoAcumulado + ant.Tempo;
      }
    }
  }
}

void TRota::CalcularTotais() {
  // Without a routing, the totals keep the values they had, for example those loaded from the
  // itinerary row.
  if (!Roteirizado) return;
  DistanciaTotal = TempoTotal = TempoTotalCalibrador = 0;
  for (const auto& p : paradas_) {
    if (!p->NaRota() || !p->Segmento) continue;
    DistanciaTotal += p->Segmento->Distancia();
    // Stays count as route time in both totals, so they differ just in the driving part.
    TempoTotal += p->Segmento->Tempo() + p->Permanencia;
    TempoTotalCalibrador += p->Segmento->TempoCalibrador() + p->Permanencia;
  }
  // A vehicle without a consumption burns nothing rather than dividing by zero.
  ConsumoCombustivel = veiculo_.ConsumoMedio > 0 ? DistanciaTotal / veiculo_.ConsumoMedio : 0;
  // With 300 km, a consumption of 3 km per unit and a price of 6, the fuel is 100 units and costs
  // 600. The toll cost added below is the field's current value; it is not summed from the steps
  // here.
  CustoCombustivel = ConsumoCombustivel * veiculo_.PrecoCombustivel;
  CustoTotal = CustoPedagio + CustoCombustivel;
}

// Puts a stop on the route in one group at most, tested in this order: rest, client, reference,
// locality. A mandatory passage adds its stay to the delivery time but counts in no group.
void TRota::ContarParadas(TResumoItinerario& f) const {
  f.TempoParadoEntregaColeta = f.TempoParadoDescanso = 0;
  f.ParadasClientes = f.ParadasReferencias = f.ParadasLocalidades = f.ParadasDescanso = 0;
  // The comparison below is byte for byte, so the text is built with MaiusculasAZ, which leaves
  // the accented letter in lower case.
  const std::string passagem = MaiusculasAZ("Passagem Obrigatória");
  for (const auto& p : paradas_) {
    if (!p->NaRota()) continue;
    if (p->Descanso() || p->TipoPonto == "DD") {
      ++f.ParadasDescanso;
      f.TempoParadoDescanso += p->Permanencia;
      continue;
    }
    f.TempoParadoEntregaColeta += p->Permanencia;
    if (p->CodigoCliente != 0)
      ++f.ParadasClientes;
    else if (p->CodigoReferencia != 0)
      ++f.ParadasReferencias;
    else if (p->Descricao != passagem)
      ++f.ParadasLocalidades;
  }
  f.TempoParado = f.TempoParadoEntregaColeta + f.TempoParadoDescanso;
}

// ---------------------------------------------------------------- page literals

std::string TRota::TextoDataHora(TDateTime dt) const {
  // A day label from the screen takes the place of the date: "label - 08:30" instead of "15/03
  // 08:30".
  const std::string rotulo = tela_.RotuloDia();
  if (!rotulo.empty()) return rotulo + " - " + HoraMinuto(dt);
  return plataforma::FormatarDataHora("dd/mm hh:nn", dt);
}

json TRota::LiteralMarker(const TPontoParadaRota& p, bool roteirizado, int posicao) const {
  json j;
  j["codigo"] = p.Codigo;
  j["posicao"] = posicao;
  // Goes as -1 for routed and 0 for not, the same as in AlterarInfo.
  j["roteirizado"] = roteirizado ? -1 : 0;
  j["tipoParada"] = p.TipoParada;
  j["tipoPonto"] = p.TipoPonto;
  j["descricao"] = SemEComercial(p.Descricao);
  j["janela"] = Janela(p);
  j["icone"] = p.Cor;
  j["raio"] = p.Raio;
  j["latS"] = Fmt(p.Latitude);
  j["lngS"] = Fmt(p.Longitude);
  j["latV"] = Fmt(p.Latitude);
  j["lngV"] = Fmt(p.Longitude);
  if (roteirizado) {
    // A zero date means not set. Formatted, it would show the base day of the date type.
    j["chegada"] = p.DataHoraChegada == 0 ? std::string() : TextoDataHora(p.DataHoraChegada);
    j["saida"] = p.DataHoraSaida == 0 ? std::string() : TextoDataHora(p.DataHoraSaida);
    j["permanencia"] = FormatarHora(p.Permanencia);
    j["tempo"] = FormatarDuracao(p.TempoAcumulado);
    j["distancia"] = Km(p.DistanciaAcumulada);
  }
  return j;
}

// The times go along only when completo is set; before a routing they would have no meaning.
json TRota::LiteralInfo(const TPontoParadaRota& p, bool completo) const {
  json j;
  j["instrucao"] = SemEComercial(p.Descricao);
  if (completo) {
    j["chegada"] = TextoDataHora(p.DataHoraChegada);
    j["saida"] = TextoDataHora(p.DataHoraSaida);
    j["janela"] = Janela(p);
    j["permanencia"] = FormatarHora(p.Permanencia);
    j["tipoPonto"] = p.TipoPonto;
    j["tempo"] = FormatarDuracao(p.TempoAcumulado);
    j["distancia"] = Km(p.DistanciaAcumulada);
  }
  return j;
}

json TRota::LiteralInfo(const TPontoRota& p, bool completo) const {
  json j;
  j["instrucao"] = SemEComercial(p.Instrucao);
  if (p.Pedagio) j["pedagio"] = MarcacaoPedagio(p);
  if (completo) {
    // Short steps read in metres: 0.35 becomes "350 metros", while 1.2 becomes "1.20 Km".
    j["distanciaTrecho"] = p.Distancia < 1 ? fmt::format("{:.0f} metros", p.Distancia * 1000) : Km(p.Distancia);
    j["distancia"] = Km(p.DistanciaAcumulada);
    j["datahora"] = TextoDataHora(p.DataHora);
    j["tempo"] = FormatarDuracao(p.TempoAcumulado);
  }
  return j;
}

// The stop itself as the first point of its segment. It carries no line of its own; lines belong
// to the steps.
json TRota::LiteralSegmento(const TPontoParadaRota& p) const {
  json j;
  j["instrucao"] = p.TipoParada + ":" + SemEComercial(p.Descricao);
  j["latS"] = Fmt(p.Latitude);
  j["lngS"] = Fmt(p.Longitude);
  j["latV"] = Fmt(p.Latitude);
  j["lngV"] = Fmt(p.Longitude);
  return j;
}

json TRota::LiteralSegmento(const TPontoRota& p) const {
  json j;
  j["instrucao"] = p.Instrucao;
  if (p.Pedagio) j["pedagio"] = MarcacaoPedagio(p);
  j["latS"] = Fmt(p.Latitude);
  j["lngS"] = Fmt(p.Longitude);
  j["latV"] = Fmt(p.Latitude);
  j["lngV"] = Fmt(p.Longitude);
  j["polyline"] = p.Polyline;
  j["levels"] = p.Levels;
  return j;
}

// ---------------------------------------------------------------- page traffic

void TRota::Enviar(const std::string& funcao, const json& argumento) {
  // The page function gets one argument, wrapped in an array. Invalid UTF-8 in a text is replaced
  // instead of making the dump throw, so one bad description does not stop the drawing.
  tela_.Enviar(funcao, json::array({argumento}).dump(-1, ' ', false, json::error_handler_t::replace));
}

void TRota::AlterarMarker(const TPontoParadaRota& p, bool roteirizado, int posicao) {
  Enviar("alterarmarker", json{{"marker", LiteralMarker(p, roteirizado, posicao)}});
}

void TRota::AlterarInfo(const TPontoParadaRota& p, bool roteirizado) {
  // Index 0 is the stop, so step j travels as element j + 1. InserirSegmento uses the same layout,
  // and the two must stay in step.
  json pts = json::array({LiteralInfo(p, roteirizado)});
  if (p.Segmento)
    for (int i = 0; i < p.Segmento->Quantidade(); ++i) pts.push_back(LiteralInfo(p.Segmento->Ponto(i), roteirizado));
  json j;
  j["codigo"] = p.Codigo;
  j["roteirizado"] = roteirizado ? -1 : 0;
  j["pts"] = std::move(pts);
  Enviar("alterarinfo", j);
}

void TRota::InserirSegmento(const TPontoParadaRota& p) {
  json pts = json::array({LiteralSegmento(p)});
  if (p.Segmento)
    for (int i = 0; i < p.Segmento->Quantidade(); ++i) pts.push_back(LiteralSegmento(p.Segmento->Ponto(i)));
  json j;
  j["codigo"] = p.Codigo;
  j["pts"] = std::move(pts);
  Enviar("inserirsegmento", j);
}

// Drops the segment here and on the page and marks the leg as pending. A caller that receives a
// routed leg must therefore set the flag after this call, as ReceberRoteirizacao does.
void TRota::ApagarSegmento(TPontoParadaRota& p) {
  p.Segmento.reset();
  p.Roteirizado = false;
  Enviar("deletesegmento", json{{"codigo", p.Codigo}});
}

void TRota::DesenharParadas() {
  for (int i = 0; i < Quantidade(); ++i) {
    const auto& p = Parada(i);
    AlterarMarker(p, Roteirizado, i);
    if (p.NaRota()) AlterarInfo(p, Roteirizado);
  }
}

// Sends markers and lines, then returns the arguments with the stops' coordinates for the caller
// to pass on. Without stops it sends nothing and returns an empty text.
std::string TRota::IniciarMapa() {
  if (paradas_.empty()) return {};
  json pts = json::array();
  for (int i = 0; i < Quantidade(); ++i) {
    const auto& p = Parada(i);
    pts.push_back(json{{"lat", SeisCasas(p.Latitude)}, {"lng", SeisCasas(p.Longitude)}});
    AlterarMarker(p, Roteirizado, i);
    if (p.NaRota()) InserirSegmento(p);
    if (Roteirizado && p.NaRota()) AlterarInfo(p, true);
  }
  return json::array({json{{"pts", std::move(pts)}}}).dump();
}

void TRota::MapearPixel() { Enviar("mapearpixel", json::object()); }

// Turns the marked steps into runs, which may go on across stops. A mark on point j covers the way
// from j to j + 1, so a run ends at the first unmarked point: with points 1 and 2 of five marked,
// it goes from 1 to 3.
TListaTrechos TRota::ListaTrechosMarcados() const {
  TListaTrechos r;
  int iArr = -1, iSeg = -1;
  int ultimaParada = -1, ultimoPonto = -1;
  auto fechar = [&](int fArr, int fSeg) {
    auto t = std::make_unique<TTrechoRota>();
    t->iArr = std::to_string(iArr);
    t->iSeg = std::to_string(iSeg);
    t->fArr = std::to_string(fArr);
    t->fSeg = std::to_string(fSeg);
    r.push_back(std::move(t));
    iArr = iSeg = -1;
  };
  for (int i = 0; i < Quantidade(); ++i) {
    const auto& p = Parada(i);
    if (!p.NaRota() || !p.Segmento) continue;
    const auto& s = *p.Segmento;
    // The last point of a segment starts no step, so its mark is not looked at.
    for (int j = 0; j + 1 < s.Quantidade(); ++j) {
      if (s.Ponto(j).Selecionado) {
        if (iArr < 0) iArr = i, iSeg = j;
      } else if (iArr >= 0) {
        fechar(i, j);
      }
    }
    // Remembers the furthest point reached, where a run that is never interrupted has to end.
    if (s.Quantidade() > 0) ultimaParada = i, ultimoPonto = s.Quantidade() - 1;
  }
  // A run still open at the end is marked up to the last segment's end.
  if (iArr >= 0) fechar(ultimaParada, ultimoPonto);
  return r;
}

// The objects come joined by commas without the enclosing brackets, and no marks give an empty
// text.
std::string TRota::TrechosMarcados() const {
  std::string texto;
  for (const auto& t : ListaTrechosMarcados()) {
    if (!texto.empty()) texto += ",";
    texto += fmt::format(R"({{"iArr":{},"iSeg":{},"fArr":{},"fSeg":{}}})", t->iArr, t->iSeg, t->fArr, t->fSeg);
  }
  return texto;
}

std::string TRota::LerRespostaJavaScript() {
  std::string r = std::move(RespostaJavaScript);
  // A moved-from string has no defined content, so it is emptied explicitly. The answer can be
  // read once.
  RespostaJavaScript.clear();
  RespostaRecebida = false;
  return r;
}

// ---------------------------------------------------------------- legs from the page

double TRota::TempoCalibrado(double distancia) const {
  // Travel time in days by the planner's speed table. With rows of 10 km at 30 km/h and 50 km at
  // 60 km/h, a 30 km step takes the second row: half an hour, about 0.0208. No distance, no usable
  // table or no speed gives 0.
  if (distancia <= 0) return 0;
  Tabela* t = tela_.TabelaVelocidades();
  if (!t || !t->Ativa() || t->Vazia()) return 0;
  // A clone: the planner's cursor on its speed rows stays where it is.
  auto c = t->Clonar();
  double velocidade = 0;
  // Takes the first row that reaches the distance, so the rows must come in ascending order of
  // distance.
  for (c->Primeiro(); !c->Eof(); c->Proximo()) {
    velocidade = c->ValorCampo("VELOCIDADE_MEDIA").ComoDecimal();
    if (c->ValorCampo("DISTANCIA_PERCORRIDA").ComoDecimal() >= distancia) break;
  }
  // Longer than the last row: the last row's speed.
  return velocidade > 0 ? distancia / velocidade / 24.0 : 0;
}

// Reads the points of one leg, each closed by one mark and split into eight fields by another. One
// unreadable number throws for the whole leg, so no half-read segment gets out. A text without an
// end mark gives an empty segment.
std::unique_ptr<TSegmentoRota> TRota::LerTrechoPagina(std::string_view texto) const {
  auto s = std::make_unique<TSegmentoRota>();
  auto partes = Partir(texto, "@#$@");
  partes.pop_back();  // what follows the last end mark is not a point
  const double fator = tela_.FatorCorrecao();
  for (auto parte : partes) {
    const auto campos = Partir(parte, "#@$#");
    // A missing field reads as empty: texts stay empty, while numbers are refused by Numero.
    auto campo = [&](size_t i) { return i < campos.size() ? campos[i] : std::string_view(); };
    auto p = std::make_unique<TPontoRota>();
    p->Instrucao = std::string(campo(0));
    p->TipoPonto = std::string(campo(1));
    p->Distancia = Numero(campo(2), "metres") / 1000.0;
    // Seconds become days, then the correction applies: a factor of 1 leaves the time as it is,
    // and 0.9 multiplies it by 1.1, turning 60 minutes into 66. The calibrated time comes from the
    // speed table and is not corrected.
    p->Tempo = Numero(campo(3), "seconds") / 86400.0 * (2 - fator);
    p->TempoCalibrador = TempoCalibrado(p->Distancia);
    p->Latitude = Numero(campo(4), "latitude");
    p->Longitude = Numero(campo(5), "longitude");
    p->Polyline = std::string(campo(6));
    p->Levels = std::string(campo(7));
    s->Adicionar(std::move(p));
  }
  return s;
}

std::unique_ptr<sdb::ListaCidades> TRota::ListarCidades() const {
  auto l = std::make_unique<sdb::ListaCidades>();
  for (const auto& p : paradas_) {
    if (!p->NaRota()) continue;
    l->Add(p->ComoCidade());
  }
  return l;
}

// ---------------------------------------------------------------- rest stops

bool TRota::DiaSemDescanso(TDateTime dia) const {
  // Exact comparison with the whole days in the list, so the caller passes a floored date.
  return std::find(diasDescanso_.begin(), diasDescanso_.end(), dia) == diasDescanso_.end();
}

// Asks the page where to cut a step. The fields are the cut's latitude and longitude, the lengths
// before and after it, then line and levels of the first half and of the second. No answer, a
// wrong type or too few fields give nothing.
std::optional<std::vector<std::string>> TRota::PedirCorte(const std::string& funcao, const std::string& argumentos) {
  RespostaRecebida = false;
  RespostaJavaScript.clear();
  if (auto r = tela_.Chamar(funcao, argumentos)) {
    RespostaJavaScript = *r;
    RespostaRecebida = true;
  }
  if (!RespostaRecebida) return std::nullopt;
  std::string texto = LerRespostaJavaScript();
  try {
    const auto j = json::parse(texto);
    if (!j.is_string()) return std::nullopt;
    texto = j.get<std::string>();
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::vector<std::string> campos;
  for (auto c : Partir(texto, ";")) campos.emplace_back(c);
  if (campos.size() < 8) return std::nullopt;
  try {
    // Checked here so that cortar does not throw on a bad number after it has begun to change the
    // step.
    for (int i : {0, 1, 2, 3}) Numero(campos[static_cast<size_t>(i)], "cut");
  } catch (const EConvertError&) {
    return std::nullopt;
  }
  return campos;
}

namespace {

// 18:00 on whatever day gives 0.75.
double HoraDoDia(TDateTime t) { return t - std::floor(t); }

}  // namespace

// Splits the segment of stop i around step j and inserts a rest stop that takes the later part.
// Stop i must have a segment and j must be one of its points. When the page does not answer a cut,
// it returns false before the segment is touched.
bool TRota::AdicionarPontoDescanso(Tabela& paradas, int i, int j, TDateTime& limite) {
  auto& parada = Parada(i);
  auto& s = *parada.Segmento;
  // The day goes on the list first, because the stop's name uses the size of that list as its
  // number.
  const TDateTime diaP = std::floor(s.Ponto(j).DataHora);
  AdicionarDiaDescanso(diaP);
  limite = diaP + 1;
  auto r = std::make_unique<TPontoParadaRota>();
  r->Descricao = fmt::format("{} {}", MaiusculasAZ("Descanso"), diasDescanso_.size());
  r->Raio = 100;
  r->TipoPonto = "DN";
  r->Cor = "sleep";
  // Off the route for now, so that InserirParada does not replace the neighbouring legs with
  // straight lines. The real position follows after the insertion.
  r->PosicaoRota = -2;
  r->Segmento = std::make_unique<TSegmentoRota>();
  auto& rs = *r->Segmento;

  // A step's speed before it is cut; a step without time goes at the vehicle's average speed.
  auto velocidade = [&](const TPontoRota& x) {
    // Time is in days, hence the 24: 90 km in 0.0625 day is 60 km/h.
    return x.Tempo > 0 ? x.Distancia / (x.Tempo * 24) : static_cast<double>(veiculo_.VelocidadeMedia);
  };
  auto tempoA = [](double km, double v) { return v > 0 ? km / v / 24 : 0.0; };
  auto colocarEm = [&](const TPontoRota& x) {
    r->Latitude = x.Latitude;
    r->Longitude = x.Longitude;
    r->DataHoraChegada = x.DataHora;
  };
  // Moves the points from `de` on into the rest stop's segment (after what it holds).
  auto mover = [&](int de) {
    // Removes at the same index each time, since the following points move down; their order is
    // kept.
    while (s.Quantidade() > de) {
      rs.Adicionar(Copia(s.Ponto(de)));
      s.Remover(de);
    }
  };
  // Cuts step x by the page's answer: x keeps the part before, Q (the rest stop's first point) the
  // part after.
  auto cortar = [&](TPontoRota& x, const std::vector<std::string>& c) {
    // Taken before the step is shortened, so both halves keep the original speed. A 90 km step at
    // 60 km/h cut at 60 km gives 1 h and half an hour.
    const double v = velocidade(x);
    const double antes = Numero(c[2], "cut"), depois = Numero(c[3], "cut");
    x.Distancia = antes;
    x.Tempo = tempoA(antes, v);
    x.TempoCalibrador = TempoCalibrado(antes);
    x.Polyline = c[4];
    x.Levels = c[5];
    auto q = std::make_unique<TPontoRota>();
    q->TipoPonto = "P";
    q->Latitude = Numero(c[0], "cut");
    q->Longitude = Numero(c[1], "cut");
    q->Distancia = depois;
    q->Tempo = tempoA(depois, v);
    q->TempoCalibrador = TempoCalibrado(depois);
    q->Polyline = c[6];
    q->Levels = c[7];
    r->Latitude = q->Latitude;
    r->Longitude = q->Longitude;
    // The step's time is already that of its first half here, so this is the moment the cut is
    // reached.
    r->DataHoraChegada = x.DataHora + x.Tempo;
    rs.Adicionar(std::move(q));
  };

  const bool ultimo = j == s.Quantidade() - 1;
  if (j == 0 && s.Quantidade() > 1) {
    // A levels text shorter than three characters is not cut: the stop stands at the start of the
    // next step instead.
    if (s.Ponto(0).Levels.size() < 3) {
      colocarEm(s.Ponto(1));
      mover(1);
    } else {
      auto c = PedirCorte("encontrarPrimeiroPonto", json::array({i}).dump());
      if (!c) return false;
      cortar(s.Ponto(0), *c);
      // The second half of the cut step is already first in the rest stop's segment, and the
      // remaining steps follow it.
      mover(1);
    }
  } else if (ultimo) {
    if (s.Ponto(j).Levels.size() < 3) {
      colocarEm(s.Ponto(j));
      mover(j);
    } else {
      auto c = PedirCorte("encontrarUltimoPonto", json::array({i}).dump());
      if (!c) return false;
      // Nothing is left to move, since the cut step was the last one.
      cortar(s.Ponto(j), *c);
    }
  } else if (HoraDoDia(s.Ponto(j).DataHora) <= FimDeslocamento + 2.0 / 1440) {
    colocarEm(s.Ponto(j));
    s.Ponto(j).TipoPonto = "P";
    mover(j);
  } else {
    // Step j starts too late, so the rest falls within the step before it.
    auto& f = s.Ponto(j - 1);
    if (f.Levels.size() < 3) {
      colocarEm(f);
      f.TipoPonto = "P";
      mover(j - 1);
    } else {
      // How far that step gets before driving ends: starting at 17:30 at 80 km/h with an end at
      // 18:00, the cut is asked for at 40000 metres.
      const auto metros =
          static_cast<int64_t>(std::llround((FimDeslocamento - HoraDoDia(f.DataHora)) * 24 * velocidade(f) * 1000));
      auto c = PedirCorte("encontrarPontoDescanso", json::array({metros, i, j}).dump());
      if (!c) return false;
      if (Numero((*c)[2], "cut") == 0 || Numero((*c)[3], "cut") == 0)
        tela_.Mensagem(fmt::format("{},{},{} count: {}", metros, i, j, s.Quantidade()));
      cortar(f, *c);
      mover(j);
    }
  }
  // The later part starts at this point, so routing uses it too; the flag below keeps Roteirizar
  // from asking for the leg again.
  r->LatitudeRoteirizacao = r->Latitude;
  r->LongitudeRoteirizacao = r->Longitude;
  r->Roteirizado = true;

  const std::string endereco =
      tela_.BuscarEndereco(r->Latitude, r->Longitude, "TRota.CalcularPontosDescanso.AdicionarPontoDescanso");
  // An answer that contains "E:" is taken as an error, and the stop stays without address and
  // city.
  if (endereco.find("E:") == std::string::npos) {
    // Braces and quotes go, then the pairs are split at commas and the text after the first colon
    // is kept. The values count by position, not by key: 0 and 1 make the address, 3 and 4 the
    // city and state. A missing one is empty.
    std::string limpo;
    for (char ch : endereco)
      if (ch != '{' && ch != '}' && ch != '"') limpo += ch;
    limpo = MaiusculasAZ(limpo);
    std::vector<std::string> valores;
    for (auto campo : Partir(limpo, ",")) {
      const size_t dois = campo.find(':');
      valores.emplace_back(dois == std::string_view::npos ? std::string() : std::string(campo.substr(dois + 1)));
    }
    auto valor = [&](size_t k) { return k < valores.size() ? valores[k] : std::string(); };
    r->Endereco = valor(0) + ", Nº: " + valor(1);
    r->CidadeEstado = valor(3) + " - " + valor(4);
    const auto cidade =
        tela_.CidadeDaParada(r->CidadeEstado == " - " ? std::string() : r->CidadeEstado, r->Latitude, r->Longitude);
    r->CidadeEstado = cidade.CidadeEstado;
    r->CodigoCidade = cidade.CodigoCidade;
    r->CodigoEstado = cidade.CodigoEstado;
  }
  // It rests until the next day's driving starts.
  r->DataHoraSaida = std::floor(r->DataHoraChegada) + 1 + InicioDeslocamento;
  // The stay equals departure minus arrival: arriving at 19:00 and leaving at 06:00 gives 1 -
  // (0.7917 - 0.25) = 0.4583, or 11 hours.
  r->Permanencia = 1 - (HoraDoDia(r->DataHoraChegada) - HoraDoDia(r->DataHoraSaida));

  TPontoParadaRota* nova = r.get();
  InserirParada(std::move(r), i + 1, true);
  // The following stops still have their old numbers, so this one may repeat the next.
  // ConcluirRoteirizacao numbers them again.
  nova->PosicaoRota = Parada(i).PosicaoRota + 1;
  // Times from the rest stop on.
  for (int m = i + 1; m < Quantidade() - 1; ++m) {
    auto& pm = Parada(m);
    if (!pm.NaRota()) continue;
    const int k = ProximaNaRota(m);
    if (k < 0) break;
    if (pm.Segmento) {
      for (int q = 0; q < pm.Segmento->Quantidade(); ++q) {
        auto& pt = pm.Segmento->Ponto(q);
        pt.DataHora = q == 0 ? pm.DataHoraSaida : pm.Segmento->Ponto(q - 1).DataHora + pm.Segmento->Ponto(q - 1).Tempo;
      }
    }
    auto& pk = Parada(k);
    pk.DataHoraChegada = pm.DataHoraSaida + (pm.Segmento ? pm.Segmento->Tempo() : 0);
    if (k != Quantidade() - 1) pk.DataHoraSaida = pk.DataHoraChegada + pk.Permanencia;
  }
  Enviar("deletesegmento", json{{"codigo", Parada(i).Codigo}});
  // The row comes before the drawing because the page knows a stop by its code. Only the code is
  // posted here; the other columns are filled when the route is written to the table.
  paradas.Acrescentar();
  if (paradas.ValorCampo("CODIGO").Nulo()) paradas.DefinirValor("CODIGO", paradas.ProximaChaveTemporaria());
  paradas.Gravar();
  nova->Codigo = static_cast<int32_t>(paradas.ValorCampo("CODIGO").ComoInteiro());
  AlterarMarker(*nova, Roteirizado, i + 1);
  InserirSegmento(Parada(i));
  InserirSegmento(*nova);
  return true;
}

// Removes the calculated rest stops from primeiro on and places new ones by the current times, so
// RecalcularHorarios must have run before. It returns false and shows a message when the page does
// not answer a cut.
bool TRota::CalcularPontosDescanso(Tabela& paradas, int primeiro, bool) {
  // Kept because removing a stop may clear the flag; it is restored at the end.
  const bool calculado = Calculado;
  RespostaRecebida = false;
  tela_.Aguarde("Verificando pontos de descanso existentes");
  if (!diasDescanso_.empty()) {
    tela_.Aguarde("Removendo pontos de descanso existentes");
    bool removeu = false;
    for (int i = primeiro; i < Quantidade() - 1;) {
      // The index does not advance after a removal, since the next stop takes its place.
      if (Parada(i).TipoPonto == "DN") {
        ExcluirParada(i);
        removeu = true;
      } else {
        ++i;
      }
    }
    if (removeu) RecalcularHorarios();
  }
  tela_.Aguarde("Calculando novos pontos de descanso");
  bool ok = true;
  if (primeiro >= 0 && primeiro < Quantidade()) {
    TDateTime limite = std::floor(Parada(primeiro).DataHoraSaida);
    // The count is read again in each round because stops are inserted on the way. A new rest stop
    // comes up in the next round, so a leg of several days gets several rests.
    for (int i = primeiro; ok && i < Quantidade() - 1; ++i) {
      auto& p = Parada(i);
      if (!p.NaRota() || !p.Segmento) continue;
      // The emptiness test is needed because the search finds an empty text at position 0, which
      // would make a stop without a type count as a rest.
      const bool tipoDescanso =
          !p.TipoPonto.empty() && std::string_view("DEDDN").find(p.TipoPonto) != std::string_view::npos;
      for (int j = 0; j < p.Segmento->Quantidade(); ++j) {
        if (tipoDescanso) limite += 1;
        const TDateTime quando = p.Segmento->Ponto(j).DataHora;
        const TDateTime dia = std::floor(quando);
        // A rest is due on a day that has none yet, when a step starts after the end of driving or
        // on a day past the limit.
        if (DiaSemDescanso(dia) && (HoraDoDia(quando) > FimDeslocamento || dia > limite)) {
          ok = AdicionarPontoDescanso(paradas, i, j, limite);
          break;  // on with the new rest stop
        }
      }
    }
  }
  if (!ok) tela_.Mensagem(kMensagemTempoEsgotado);
  Roteirizado = true;
  Calculado = calculado;
  return ok;
}

// ---------------------------------------------------------------- routing run

void TRota::PedirTrecho(int i) {
  // There must be a next stop on the route, as its coordinates go into the request. The run's
  // number goes along so that the answer can be matched to this run.
  const int k = ProximaNaRota(i);
  const auto& a = Parada(i);
  const auto& b = Parada(k);
  tela_.Aguarde(fmt::format("Roteirizando trecho {}/{}", TrechoAtual + 1, TrechosPendentes + 1));
  // The two stops, the leg's ordinal, both routing positions and the run's number.
  const json args =
      json::array({i, k, TrechoAtual, json::array({Fmt(a.LatitudeRoteirizacao), Fmt(a.LongitudeRoteirizacao)}),
                   json::array({Fmt(b.LatitudeRoteirizacao), Fmt(b.LongitudeRoteirizacao)}), numeroRoteirizacao_});
  tela_.Enviar("roteirizar", args.dump());
}

// Starts a run for the stops whose leg is pending; legs already routed are kept. The table pointer
// is held until the run ends, so the table must live that long; with none, no rest stops are
// calculated.
TRota::TAndamento TRota::Roteirizar(Tabela* paradas) {
  paradasRoteirizacao_ = paradas;
  // A new number makes late answers and timeouts of an earlier run count for nothing.
  ++numeroRoteirizacao_;
  encerrada_ = false;
  TrechosPendentes = 0;
  int primeira = -1;
  for (int i = 0; i < Quantidade(); ++i)
    if (Parada(i).NaRota() && !Parada(i).Roteirizado) {
      ++TrechosPendentes;
      if (primeira < 0) primeira = i;
    }
  if (primeira < 0) {
    DesenharParadas();
    encerrada_ = true;
    return TAndamento::Concluido;
  }
  // The one pending stop is the last on the route and has no leg to ask for, so the run ends
  // without the page.
  if (ProximaNaRota(primeira) < 0) {
    Parada(primeira).Roteirizado = true;
    Parada(primeira).Segmento = std::make_unique<TSegmentoRota>();
    ConcluirRoteirizacao();
    return TAndamento::Concluido;
  }
  TrechoAtual = 0;
  tela_.Aguarde("Iniciando roteirização, aguarde");
  PedirTrecho(primeira);
  return TAndamento::Pedido;
}

// Takes the answer for one leg and asks for the next pending one. Answers of another run, after
// the end, or for an index outside the list change nothing.
TRota::TAndamento TRota::ReceberRoteirizacao(int indice, int numero, int posicao, const std::string& instrucoes) {
  if (encerrada_ || numero != numeroRoteirizacao_ || indice < 0 || indice >= Quantidade()) return TAndamento::Ignorado;
  ++TrechoAtual;
  tela_.Aguarde(fmt::format("Roteirizando trecho {}/{}", TrechoAtual + 1, TrechosPendentes + 1));
  // An empty answer leaves the leg as it is, still pending, and the run goes on.
  if (!instrucoes.empty()) {
    std::unique_ptr<TSegmentoRota> segmento;
    // This answer stands for a leg without steps.
    if (instrucoes == "true") {
      segmento = std::make_unique<TSegmentoRota>();
    } else {
      // The text is read in full before the old segment goes, so a malformed answer ends the run
      // with that segment still in place.
      try {
        segmento = LerTrechoPagina(instrucoes);
      } catch (const EConvertError&) {
        tela_.LogErro("Erro Roteirização -> " + instrucoes);
        encerrada_ = true;
        return TAndamento::Falhou;
      }
    }
    auto& p = Parada(indice);
    ApagarSegmento(p);
    p.Segmento = std::move(segmento);
    p.PosicaoRota = posicao;
    InserirSegmento(p);
    p.Roteirizado = true;
  }
  // Searches onward from the answered stop, so a leg left pending by an empty answer is not asked
  // for again in this run.
  for (int b = indice + 1; b < Quantidade() - 1; ++b)
    if (Parada(b).NaRota() && !Parada(b).Roteirizado) {
      PedirTrecho(b);
      return TAndamento::Pedido;
    }
  // The last stop has no leg; the mark keeps a later run from counting it as pending.
  UltimaParada().Roteirizado = true;
  UltimaParada().Segmento = std::make_unique<TSegmentoRota>();
  ConcluirRoteirizacao();
  return TAndamento::Concluido;
}

void TRota::ConcluirRoteirizacao() {
  RenumerarPosicoes();
  // Routed first, so that the totals are those of this routing.
  Roteirizado = true;
  // The stays of rest stops added below are not in these totals yet; Salvar works them out again.
  CalcularTotais();
  NomearParadas();
  // Must come before the rest stops, which are placed by the start times of the steps.
  RecalcularHorarios();
  if (tela_.Rodoviario() && paradasRoteirizacao_) {
    CalcularPontosDescanso(*paradasRoteirizacao_, 0);
    // The inserted rest stops shift the times, positions and names of those after them, so all
    // three are done again.
    RecalcularHorarios();
    RenumerarPosicoes();
    NomearParadas();
  }
  DesenharParadas();
  MapearPixel();
  encerrada_ = true;
}

// Ends the given run if it is still the current one, after which its late answers are ignored.
// False means there was nothing to end.
bool TRota::TempoEsgotado(int numero) {
  if (encerrada_ || numero != numeroRoteirizacao_) return false;
  encerrada_ = true;
  tela_.Mensagem(kMensagemTempoEsgotado);
  return true;
}

// ---------------------------------------------------------------- tables

std::unique_ptr<TPontoParadaRota> TRota::ParadaDaLinha(Tabela& t) const {
  // Reads the columns common to the three ways of loading. The callers take position, arrival and
  // departure themselves, as these differ between a new and a saved route.
  auto p = std::make_unique<TPontoParadaRota>();
  p->Codigo = static_cast<int32_t>(t.ValorCampo("CODIGO").ComoInteiro());
  p->Descricao = t.ValorCampo("DESCRICAO").ComoTexto();
  p->Endereco = t.ValorCampo("ENDERECO").ComoTexto();
  p->CidadeEstado = t.ValorCampo("CIDADE_ESTADO").ComoTexto();
  // A stop belongs to a client or to a reference, not both, and a client code other than 0 comes
  // first.
  if (!t.ValorCampo("CODIGOCLIENTE").Nulo() && t.ValorCampo("CODIGOCLIENTE").ComoInteiro() != 0)
    p->CodigoCliente = static_cast<int32_t>(t.ValorCampo("CODIGOCLIENTE").ComoInteiro());
  else if (!t.ValorCampo("CODIGOREFERENCIA").Nulo())
    p->CodigoReferencia = static_cast<int32_t>(t.ValorCampo("CODIGOREFERENCIA").ComoInteiro());
  p->Permanencia = t.ValorCampo("PERMANENCIA").ComoDecimal();
  p->JanelaInicio = t.ValorCampo("JANELA_INICIO").ComoDecimal();
  p->JanelaTermino = t.ValorCampo("JANELA_TERMINO").ComoDecimal();
  p->Raio = static_cast<int32_t>(t.ValorCampo("RAIO").ComoInteiro());
  p->Cor = t.ValorCampo("COR").ComoTexto();
  p->TipoPonto = t.ValorCampo("TIPO_PONTO").ComoTexto();
  p->Latitude = Graus(t.ValorCampo("LATITUDE"));
  p->Longitude = Graus(t.ValorCampo("LONGITUDE"));
  p->LatitudeRoteirizacao = Graus(t.ValorCampo("LATITUDE_ROTEIRIZACAO"));
  p->LongitudeRoteirizacao = Graus(t.ValorCampo("LONGITUDE_ROTEIRIZACAO"));
  return p;
}

// Rebuilds a saved route. The instruction table must follow the current stop row, since it is read
// from the start for each stop.
TRota::TRota(ITelaRota& tela, Tabela& paradas, Tabela& instrucoes, Tabela& itinerario) : tela_(tela) {
  HoraPartida = itinerario.ValorCampo("DATAHORA_INICIO").ComoDecimal();
  Roteirizado = Flag(itinerario.ValorCampo("ROTEIRIZADO"));
  Calculado = Flag(itinerario.ValorCampo("CALCULADO"));
  const std::string descanso = MaiusculasAZ("Descanso");
  for (paradas.Primeiro(); !paradas.Eof(); paradas.Proximo()) {
    auto p = ParadaDaLinha(paradas);
    p->PosicaoRota = static_cast<int32_t>(paradas.ValorCampo("POSICAO_ROTA").ComoInteiro());
    p->DataHoraChegada = paradas.ValorCampo("DATAHORA_CHEGADA").ComoDecimal();
    p->DataHoraSaida = paradas.ValorCampo("DATAHORA_SAIDA").ComoDecimal();
    p->Roteirizado = Flag(paradas.ValorCampo("ROTEIRIZADO"));
    p->Selecionado = Flag(paradas.ValorCampo("SELECIONADO"));
    // Rest days are recognised by the description, which AdicionarPontoDescanso writes in the same
    // form.
    if (p->Descricao.find(descanso) != std::string::npos) AdicionarDiaDescanso(std::floor(p->DataHoraChegada));
    if (!instrucoes.Vazia()) {
      p->Segmento = std::make_unique<TSegmentoRota>();
      for (instrucoes.Primeiro(); !instrucoes.Eof(); instrucoes.Proximo()) {
        const std::string tipo = instrucoes.ValorCampo("TIPO_PONTO").ComoTexto();
        // The header rows of the route's own stop kinds are the stop, not a step.
        if (!tipo.empty() && std::string_view("ODSH").find(tipo) != std::string_view::npos) continue;
        auto pt = std::make_unique<TPontoRota>();
        pt->Instrucao = instrucoes.ValorCampo("INSTRUCAO").ComoTexto();
        pt->CidadeEstado = instrucoes.ValorCampo("CIDADE_ESTADO").ComoTexto();
        pt->TipoPonto = tipo;
        pt->Distancia = instrucoes.ValorCampo("DISTANCIA_TRECHO").ComoDecimal();
        pt->Tempo = instrucoes.ValorCampo("TEMPO_TRECHO").ComoDecimal();
        pt->TempoCalibrador = TempoCalibrado(pt->Distancia);
        pt->Latitude = Graus(instrucoes.ValorCampo("LATITUDE"));
        pt->Longitude = Graus(instrucoes.ValorCampo("LONGITUDE"));
        pt->Selecionado = Flag(instrucoes.ValorCampo("SELECIONADO"));
        const std::string pedagio = instrucoes.ValorCampo("PEDAGIO_DESCRICAO").ComoTexto();
        // A toll is recognised by its description, which Salvar writes just for toll points.
        if (!pedagio.empty()) {
          pt->Pedagio = true;
          pt->PedagioDescricao = pedagio;
          pt->PedagioCusto = instrucoes.ValorCampo("PEDAGIO_CUSTO").ComoDecimal();
        }
        pt->Polyline = instrucoes.ValorCampo("POLYLINE").ComoTexto();
        pt->Levels = instrucoes.ValorCampo("LEVELS").ComoTexto();
        p->Segmento->Adicionar(std::move(pt));
      }
    }
    AdicionarParada(std::move(p));
  }
  // Done after the loading because a straight segment needs the next stop's coordinates.
  for (int i = 0; i + 1 < Quantidade(); ++i)
    if (Parada(i).NaRota() && !Parada(i).Segmento) Parada(i).Segmento = CriarSegmentoReto(i);
  TempoTotal = itinerario.ValorCampo("TEMPO_TOTAL").ComoDecimal();
  TempoTotalSimulado = itinerario.ValorCampo("TEMPO_TOTAL_SIMULADO").ComoDecimal();
  TempoTotalCalibrador = itinerario.ValorCampo("TEMPO_TOTAL_CALIBRADOR").ComoDecimal();
  CustoTotal = itinerario.ValorCampo("CUSTO_TOTAL").ComoDecimal();
  DistanciaTotal = itinerario.ValorCampo("DISTANCIA_TOTAL").ComoDecimal();
  CustoCombustivel = itinerario.ValorCampo("CUSTO_COMBUSTIVEL").ComoDecimal();
  ConsumoCombustivel = itinerario.ValorCampo("CONSUMO_COMBUSTIVEL").ComoDecimal();
  CustoPedagio = itinerario.ValorCampo("CUSTO_PEDAGIO").ComoDecimal();
  NumeroPedagios = static_cast<int32_t>(itinerario.ValorCampo("NUMERO_PEDAGIOS").ComoInteiro());
  // The accumulated values and the start times of the steps are not read from the rows, so a
  // routed route works them out here.
  if (Roteirizado) RecalcularHorarios();
  NomearParadas();
}

// Starts a route from rows that have no routing: positions follow the row order and the legs are
// straight.
TRota::TRota(ITelaRota& tela, Tabela& paradas, TDateTime inicioDeslocamento, TDateTime fimDeslocamento,
             TDateTime horaPartida)
    : tela_(tela) {
  InicioDeslocamento = inicioDeslocamento;
  FimDeslocamento = fimDeslocamento;
  HoraPartida = horaPartida;
  int posicao = 0;
  for (paradas.Primeiro(); !paradas.Eof(); paradas.Proximo()) {
    auto p = ParadaDaLinha(paradas);
    p->PosicaoRota = posicao++;
    AdicionarParada(std::move(p));
  }
  for (int i = 0; i + 1 < Quantidade(); ++i) Parada(i).Segmento = CriarSegmentoReto(i);
  // The base from which RecalcularHorarios derives every later time.
  if (!paradas_.empty()) PrimeiraParada().DataHoraSaida = HoraPartida;
  NomearParadas();
}

// Brings the route in line with the edited rows while keeping the legs that are still good. The
// order matters: stops leave first, then rows are taken in, then the list is sorted, and only then
// can broken legs be told by their positions.
void TRota::Sincronizar(Tabela& paradas, TDateTime inicioDeslocamento, TDateTime fimDeslocamento,
                        TDateTime horaPartida) {
  InicioDeslocamento = inicioDeslocamento;
  FimDeslocamento = fimDeslocamento;
  HoraPartida = horaPartida;
  // Read through a clone in the table's order: the planner's current row stays.
  auto c = paradas.Clonar();
  if (!paradas.Ordenacao().empty()) c->OrdenarPor(paradas.Ordenacao());
  struct Linha {
    int32_t codigo;
    int64_t latR, lngR;
    int posicao;
  };
  std::vector<Linha> linhas;
  for (c->Primeiro(); !c->Eof(); c->Proximo())
    linhas.push_back({static_cast<int32_t>(c->ValorCampo("CODIGO").ComoInteiro()),
                      c->ValorCampo("LATITUDE_ROTEIRIZACAO").ComoInteiro(),
                      c->ValorCampo("LONGITUDE_ROTEIRIZACAO").ComoInteiro(),
                      static_cast<int>(c->ValorCampo("POSICAO").ComoInteiro())});
  // Stops whose row went, or whose routing position changed, leave.
  for (int i = 0; i < Quantidade();) {
    const auto& p = Parada(i);
    // Compared as whole micro-degrees, so float noise does not count as a move. A stop whose
    // routing position changed leaves here and comes back below as a new one.
    const bool fica = std::any_of(linhas.begin(), linhas.end(), [&](const Linha& l) {
      return l.codigo == p.Codigo && l.latR == MicroGraus(p.LatitudeRoteirizacao) &&
             l.lngR == MicroGraus(p.LongitudeRoteirizacao);
    });
    if (fica)
      ++i;
    else
      ExcluirParada(i);
  }
  // New rows come in, known ones take the row's texts, window, stay and positions.
  size_t n = 0;
  // n runs along with the clone, so linhas[n] is the row under the cursor.
  for (c->Primeiro(); !c->Eof(); c->Proximo(), ++n) {
    const int i = IndiceParada(linhas[n].codigo);
    if (i < 0) {
      Roteirizado = Calculado = false;
      auto p = ParadaDaLinha(*c);
      p->PosicaoRota = static_cast<int32_t>(c->ValorCampo("POSICAO_ROTA").ComoInteiro());
      p->CodigoCidade = static_cast<int32_t>(c->ValorCampo("CODIGOCIDADE").ComoInteiro());
      p->CodigoEstado = static_cast<int32_t>(c->ValorCampo("CODIGOESTADO").ComoInteiro());
      p->DataHoraChegada = c->ValorCampo("DATAHORA_CHEGADA").ComoDecimal();
      p->DataHoraSaida = c->ValorCampo("DATAHORA_SAIDA").ComoDecimal();
      // Goes to the end for now; the ordering below puts it in place.
      AdicionarParada(std::move(p));
    } else {
      auto& p = Parada(i);
      auto novo = ParadaDaLinha(*c);
      // Radius, colour, point type and times of a known stop are left as they are in the route.
      p.Descricao = novo->Descricao;
      p.Endereco = novo->Endereco;
      p.JanelaInicio = novo->JanelaInicio;
      p.JanelaTermino = novo->JanelaTermino;
      p.CodigoCidade = static_cast<int32_t>(c->ValorCampo("CODIGOCIDADE").ComoInteiro());
      p.CodigoEstado = static_cast<int32_t>(c->ValorCampo("CODIGOESTADO").ComoInteiro());
      p.Permanencia = novo->Permanencia;
      p.Latitude = novo->Latitude;
      p.Longitude = novo->Longitude;
      p.LatitudeRoteirizacao = novo->LatitudeRoteirizacao;
      p.LongitudeRoteirizacao = novo->LongitudeRoteirizacao;
    }
  }
  // The order of the rows' positions.
  for (const auto& l : linhas) {
    const int atual = IndiceParada(l.codigo);
    if (atual < 0 || atual == l.posicao) continue;
    auto dono = std::move(paradas_[static_cast<size_t>(atual)]);
    paradas_.erase(paradas_.begin() + atual);
    // Found after its place it takes it; found before, it lands just before the stop there.
    int destino = atual > l.posicao ? l.posicao : l.posicao - 1;
    destino = std::clamp(destino, 0, Quantidade());
    paradas_.insert(paradas_.begin() + destino, std::move(dono));
  }
  NomearParadas();
  for (int j = 0; j + 1 < Quantidade(); ++j) {
    auto& p = Parada(j);
    const int k = ProximaNaRota(j);
    const int s = k >= 0 ? Parada(k).PosicaoRota : -3;
    // A leg is good while the next stop's position is one higher. If 0, 1, 2, 3 is reordered to 0,
    // 2, 1, 3, the first three legs all fail the test. The -3 for no next stop fails it as well.
    if (p.PosicaoRota == -1 || (p.NaRota() && s != p.PosicaoRota + 1)) ApagarSegmento(p);
    if (p.NaRota() && !p.Segmento) {
      AlterarMarker(p, false, j);
      p.Segmento = CriarSegmentoReto(j);
      InserirSegmento(p);
    }
  }
  if (!paradas_.empty()) PrimeiraParada().DataHoraSaida = HoraPartida;
  DesenharParadas();
  MapearPixel();
}

// Writes to the row under the cursor, so the caller must have located it. Codes that are 0 are not
// written, and the row keeps what it had.
void TRota::EscreverLinha(Tabela& paradas, const TPontoParadaRota& p, int posicao) {
  paradas.Editar();
  paradas.DefinirValor("POSICAO", posicao);
  paradas.DefinirValor("POSICAO_ROTA", p.PosicaoRota);
  paradas.DefinirValor("DESCRICAO", p.Descricao);
  paradas.DefinirValor("ENDERECO", p.Endereco);
  paradas.DefinirValor("CIDADE_ESTADO", p.CidadeEstado);
  if (p.CodigoCidade != 0 && p.CodigoEstado != 0) {
    paradas.DefinirValor("CODIGOCIDADE", p.CodigoCidade);
    paradas.DefinirValor("CODIGOESTADO", p.CodigoEstado);
  }
  if (p.CodigoCliente != 0)
    paradas.DefinirValor("CODIGOCLIENTE", p.CodigoCliente);
  else if (p.CodigoReferencia != 0)
    paradas.DefinirValor("CODIGOREFERENCIA", p.CodigoReferencia);
  paradas.DefinirValor("RAIO", p.Raio);
  paradas.DefinirValor("COR", p.Cor);
  paradas.DefinirValor("TIPO_PONTO", p.TipoPonto);
  paradas.DefinirValor("ROTEIRIZADO", Flag(p.Roteirizado));
  paradas.DefinirValor("SELECIONADO", Flag(p.Selecionado));
  paradas.DefinirValor("DATAHORA_CHEGADA", p.DataHoraChegada);
  paradas.DefinirValor("DATAHORA_SAIDA", p.DataHoraSaida);
  paradas.DefinirValor("DISTANCIA_ACUMULADA", p.DistanciaAcumulada);
  paradas.DefinirValor("TEMPO_ACUMULADO", p.TempoAcumulado);
  paradas.DefinirValor("JANELA_INICIO", p.JanelaInicio);
  paradas.DefinirValor("JANELA_TERMINO", p.JanelaTermino);
  paradas.DefinirValor("PERMANENCIA", p.Permanencia);
  paradas.DefinirValor("LATITUDE", MicroGraus(p.Latitude));
  paradas.DefinirValor("LONGITUDE", MicroGraus(p.Longitude));
  paradas.DefinirValor("LATITUDE_ROTEIRIZACAO", MicroGraus(p.LatitudeRoteirizacao));
  paradas.DefinirValor("LONGITUDE_ROTEIRIZACAO", MicroGraus(p.LongitudeRoteirizacao));
  paradas.Gravar();
}

// Writes the stops to their rows, then deletes the rows the route does not have. Fixed rest stops
// ("DD") are spared even when they are not in the route.
void TRota::GravarNaTabelaParadas(Tabela& paradas) {
  std::set<int32_t> daRota;
  for (int i = 0; i < Quantidade(); ++i) {
    const auto& p = Parada(i);
    daRota.insert(p.Codigo);
    if (paradas.Localizar("CODIGO", {Valor(p.Codigo)})) EscreverLinha(paradas, p, i);
  }
  // After a deletion the next row is the current one, so the cursor advances just when a row
  // stays.
  for (paradas.Primeiro(); !paradas.Eof();) {
    const auto codigo = static_cast<int32_t>(paradas.ValorCampo("CODIGO").ComoInteiro());
    if (daRota.count(codigo) || paradas.ValorCampo("TIPO_PONTO").ComoTexto() == "DD")
      paradas.Proximo();
    else
      paradas.Excluir();
  }
}

// Marks or unmarks from step si of stop pi to step sf of stop pf, both included. With stops 1 to
// 3, stop 1 is marked from si on, stop 2 in full and stop 3 up to sf. An invalid range of stops
// changes nothing.
void TRota::MarcarTrechos(int pi, int si, int pf, int sf, bool marcar) {
  if (pi < 0 || pf >= Quantidade() || pf < pi) return;
  auto marcarPassos = [&](TPontoParadaRota& p, int de, int ate) {
    for (int j = std::max(de, 0); j <= ate && j < p.Segmento->Quantidade(); ++j)
      p.Segmento->Ponto(j).Selecionado = marcar;
  };
  for (int i = pi; i <= pf; ++i) {
    auto& p = Parada(i);
    if (!p.Segmento) continue;
    if (pi == pf) {
      marcarPassos(p, si, sf);
    } else if (i == pi) {
      marcarPassos(p, si, p.Segmento->Quantidade() - 1);
    } else {
      // The starting stop's own flag is not changed, since the range begins at one of its steps.
      p.Selecionado = marcar;
      marcarPassos(p, 0, i == pf ? sf : p.Segmento->Quantidade() - 1);
    }
  }
}

// Writes the itinerary row, the stops and their instructions. Totals and positions are brought up
// to date first, so that the rows get the values of the current list.
void TRota::Salvar(Tabela& itinerario, Tabela& instrucoes, Tabela& paradas) {
  CalcularTotais();
  RenumerarPosicoes();
  // A row already being edited or inserted is continued, and its pending values stay.
  if (itinerario.Estado() != tabelas::EstadoTabela::Edicao && itinerario.Estado() != tabelas::EstadoTabela::Insercao)
    itinerario.Editar();
  itinerario.DefinirValor("ROTEIRIZADO", Flag(Roteirizado));
  itinerario.DefinirValor("CALCULADO", Flag(Calculado));
  itinerario.DefinirValor("TEMPO_TOTAL", TempoTotal);
  itinerario.DefinirValor("CUSTO_TOTAL", CustoTotal);
  if (!paradas_.empty()) itinerario.DefinirValor("DATAHORA_TERMINO", UltimaParada().DataHoraChegada);
  itinerario.DefinirValor("DISTANCIA_TOTAL", DistanciaTotal);
  itinerario.DefinirValor("CUSTO_COMBUSTIVEL", CustoCombustivel);
  itinerario.DefinirValor("CONSUMO_COMBUSTIVEL", ConsumoCombustivel);
  itinerario.DefinirValor("CUSTO_PEDAGIO", CustoPedagio);
  itinerario.DefinirValor("NUMERO_PEDAGIOS", NumeroPedagios);
  itinerario.DefinirValor("PRECO_COMBUSTIVEL", veiculo_.PrecoCombustivel);
  itinerario.DefinirValor("VELOCIDADE_MEDIA", veiculo_.VelocidadeMedia);
  itinerario.DefinirValor("CONSUMO_MEDIO", veiculo_.ConsumoMedio);
  itinerario.DefinirValor("TEMPO_TOTAL_SIMULADO", TempoTotalSimulado);
  itinerario.DefinirValor("TEMPO_TOTAL_CALIBRADOR", TempoTotalCalibrador);

  std::set<int32_t> daRota;
  for (const auto& p : paradas_) daRota.insert(p->Codigo);
  auto codigoAtual = [&] { return static_cast<int32_t>(paradas.ValorCampo("CODIGO").ComoInteiro()); };

  for (paradas.Primeiro(); !paradas.Eof(); paradas.Proximo()) {
    if (!daRota.count(codigoAtual())) continue;
    // The table shows the instructions of the current stop, so deleting the first one until none
    // is left clears that stop alone. Old steps would otherwise mix with the new ones.
    while (!instrucoes.Vazia()) {
      instrucoes.Primeiro();
      instrucoes.Excluir();
    }
  }
  for (int i = 0; i < Quantidade(); ++i) {
    const auto& p = Parada(i);
    if (!paradas.Localizar("CODIGO", {Valor(p.Codigo)})) continue;  // a stop without a row keeps none
    EscreverLinha(paradas, p, i);
    if (!p.NaRota()) continue;
    // Posting may have moved the row in an ordered view: the instructions go under this one.
    paradas.Localizar("CODIGO", {Valor(p.Codigo)});
    // Position 0 is the stop itself with no length or time; the steps follow from 1.
    instrucoes.Acrescentar();
    instrucoes.DefinirValor("POSICAO", 0);
    instrucoes.DefinirValor("INSTRUCAO", p.TipoParada + " : " + p.Descricao);
    instrucoes.DefinirValor("CIDADE_ESTADO", p.CidadeEstado);
    instrucoes.DefinirValor("TIPO_PONTO", p.TipoPonto);
    instrucoes.DefinirValor("DISTANCIA_TRECHO", 0);
    instrucoes.DefinirValor("TEMPO_TRECHO", 0.0);
    instrucoes.DefinirValor("LATITUDE", MicroGraus(p.Latitude));
    instrucoes.DefinirValor("LONGITUDE", MicroGraus(p.Longitude));
    instrucoes.DefinirValor("SELECIONADO", Flag(p.Selecionado));
    instrucoes.Gravar();
    if (!p.Segmento) continue;
    for (int j = 0; j < p.Segmento->Quantidade(); ++j) {
      const auto& pt = p.Segmento->Ponto(j);
      instrucoes.Acrescentar();
      instrucoes.DefinirValor("POSICAO", j + 1);
      instrucoes.DefinirValor("INSTRUCAO", pt.Instrucao);
      instrucoes.DefinirValor("CIDADE_ESTADO", pt.CidadeEstado);
      instrucoes.DefinirValor("TIPO_PONTO", pt.TipoPonto);
      instrucoes.DefinirValor("DISTANCIA_TRECHO", pt.Distancia);
      instrucoes.DefinirValor("TEMPO_TRECHO", pt.Tempo);
      instrucoes.DefinirValor("LATITUDE", MicroGraus(pt.Latitude));
      instrucoes.DefinirValor("LONGITUDE", MicroGraus(pt.Longitude));
      instrucoes.DefinirValor("SELECIONADO", Flag(pt.Selecionado));
      // The toll columns stay unset for other points, because a description there would make the
      // loading constructor treat the point as a toll.
      if (pt.Pedagio) {
        instrucoes.DefinirValor("PEDAGIO_DESCRICAO", pt.PedagioDescricao);
        instrucoes.DefinirValor("PEDAGIO_CUSTO", pt.PedagioCusto);
      }
      instrucoes.DefinirValor("POLYLINE", pt.Polyline);
      instrucoes.DefinirValor("LEVELS", pt.Levels);
      instrucoes.Gravar();
    }
  }
  // Rows whose stop is not in the route go last. Unlike GravarNaTabelaParadas, this does not spare
  // fixed rest stops.
  for (paradas.Primeiro(); !paradas.Eof();) {
    if (daRota.count(codigoAtual()))
      paradas.Proximo();
    else
      paradas.Excluir();
  }
}

}  // namespace cliente::roteirizacao
