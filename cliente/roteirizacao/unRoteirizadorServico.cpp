/*
 * Builds the order in which a set of stops is visited, looking for the shortest total distance
 * within a daily travel shift and the stops' service windows. Roteirizar drives it: it writes the
 * shared settings into the stops, lays down the start and the fixed positions, then hands each
 * allowed neighbour of the last one to MenorCaminho, which goes down depth first through Descer.
 * The best distance found so far is shared by the branches and cuts off those that cannot beat it.
 * Neighbours are tried in the order of each stop's distance list, so that order decides what a
 * limited search sees. The result is a copy whose distance records point at its own stops. The log
 * sink, the collected message and the node counter are shared by the whole process without a lock,
 * so searches have to run one at a time.
 */
#include "cliente/roteirizacao/unRoteirizadorServico.h"
#include "plataforma/base/excecoes_logicas.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include <fmt/format.h>

namespace cliente::roteirizacao::unRoteirizadorServico {

namespace {

// Held inside a function so that it is built on first use, whichever part of the program logs
// first.
TLogSink& Sink() {
  static TLogSink s;
  return s;
}

// Time of day of a date-time (also for values before the epoch).
double HoraDoDia(TDateTime dt) { return dt - std::floor(dt); }
// Rounds down rather than towards zero, to agree with HoraDoDia: -0.25 is day -1 at 0.75 of the
// day, and the two parts add up to the value again.
double Data(TDateTime dt) { return std::floor(dt); }

// Upper limit for a window whose tolerance runs past midnight; wrapping it to the next day would
// put the end before the beginning.
const double kUltimoSegundo = plataforma::CodificarHora(23, 59, 59);

std::string DataHoraTexto(TDateTime dt) { return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn", dt); }
std::string HoraTexto(TDateTime dt) { return plataforma::FormatarDataHora("hh:nn", HoraDoDia(dt)); }
std::string Km(double d) { return fmt::format("{:.2f} km", d); }

// Tracing formats text for every node of the search; skip the work when nobody reads it.
bool Rastreando() { return static_cast<bool>(Sink()); }

// Moves an arrival into the travel shift, carrying over the time that did not fit. With a shift of
// 08:00 to 18:00 and a departure at 17:00, an arrival at 19:00 becomes 09:00 of the next day: the
// hour past 18:00 is spent after 08:00. Both times carry their date, and chegada is changed in
// place.
void AjustarEntre(double ini, double fim, TDateTime& chegada, TDateTime saida) {
  const double ts = HoraDoDia(saida);
  // Departure inside the shift: the arrival changes only if its own hour falls outside.
  if (ts >= ini && ts <= fim) {
    const double tc = HoraDoDia(chegada);
    if (tc > fim)
      chegada = Data(chegada) + 1 + ini + (tc - fim);
    else if (tc < ini)
      chegada = Data(chegada) + ini + (tc + (1 - fim));
    return;
  }
  // Departure outside the shift: the whole trip starts at the next opening, the same day if it is
  // still early, the next day if the shift is over. Leaving at 20:00 for a trip of 1 h 30 gives
  // 09:30 of the next day.
  const double base = Data(saida) + (ts > fim ? 1 : 0);
  chegada = base + ini + (chegada - saida);
}

// Joins the items with commas, passing over empty ones. An item that is just ";" works as a
// separator of groups: "A", ";", "B" first gives "A,;,B" and then "A;B".
void Juntar(const std::vector<std::string>& lista, std::string& texto) {
  texto.clear();
  for (const auto& item : lista) {
    if (item.empty()) continue;
    if (!texto.empty()) texto += ',';
    texto += item;
  }
  for (auto p = texto.find(",;,"); p != std::string::npos; p = texto.find(",;,", p)) texto.replace(p, 3, ";");
}

// The names in route order, with those of unnamed stops left empty for Juntar to pass over.
std::vector<std::string> Nomes(const TArrayDestinos& rota, const TDestino* mais = nullptr) {
  std::vector<std::string> nomes;
  for (int i = 0; i < rota.Count(); ++i) nomes.push_back(rota.Items(i)->Nome);
  if (mais) nomes.push_back(mais->Nome);
  return nomes;
}

// The trace and the collected message of a window test.
void RastrearJanela(const TDestino& destino, double t, bool proibida) {
  // The log line needs a listener, but the message below is collected in any case, since it can be
  // read after the search through MensagemRoteirizacao.
  if (Rastreando()) GravarLog("visita às " + HoraTexto(t) + " é proibida? " + (proibida ? "sim" : "não"));
  auto& msg = MensagemRoteirizacao();
  msg += ' ';
  if (proibida)
    msg += (destino.Tipo == "C" ? "Visita proibida ao cliente " : "Visita proibida a Referência ") + destino.Nome +
           " às " + HoraTexto(t);
}

void RastrearTemJanela(const TDestino& d) {
  if (!Rastreando()) return;
  GravarLog((d.Tipo == "C" ? "cliente " : "referência ") + d.Nome + " tem janela de atendimento de " +
            HoraTexto(d.JanelaInicio) + " até " + HoraTexto(d.JanelaFim) + " com janela de exclusão de " +
            HoraTexto(d.ExclusaoInicio) + " até " + HoraTexto(d.ExclusaoFim));
}

// The caller keeps the route after the finder, and the stops it was given, are freed: its stops'
// distance records point at the route's own stops instead (a complete route holds every stop).
std::unique_ptr<TArrayDestinos> ParaOChamador(const TArrayDestinos& rota) {
  auto copia = rota.Clonar();
  // The copy's stops by code, the first of a code as Localizar finds it: every stop's every
  // distance is pointed again, which a walk over the copy per distance made cubic in the stops.
  std::vector<std::pair<int, TDestino*>> porCodigo;
  porCodigo.reserve(static_cast<size_t>(copia->Count()));
  for (int i = 0; i < copia->Count(); ++i) porCodigo.emplace_back(copia->Items(i)->Codigo, copia->Items(i));
  // The sort has to be stable: stops of the same code keep their route order, so the binary search
  // below lands on the first of them, as Localizar would.
  std::stable_sort(porCodigo.begin(), porCodigo.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  auto localizar = [&porCodigo](int codigo) -> TDestino* {
    auto it =
        std::lower_bound(porCodigo.begin(), porCodigo.end(), codigo, [](const auto& a, int c) { return a.first < c; });
    return it != porCodigo.end() && it->first == codigo ? it->second : nullptr;
  };
  for (int i = 0; i < copia->Count(); ++i) {
    TDestino* d = copia->Items(i);
    // The list is rebuilt instead of changed in place because the copy still shares it with the
    // original stop; each record is taken by value, so the original keeps its pointers.
    TArrayDistanciasDestino proprias;
    proprias.Reservar(d->Distancias.Count());
    for (auto r : d->Distancias.Todos()) {
      r.Destino = r.Destino ? localizar(r.Destino->Codigo) : nullptr;
      // A record whose stop is not in the route is dropped, as its pointer would outlive the stop.
      if (r.Destino) proprias.Add(r);
    }
    d->Distancias = std::move(proprias);
  }
  return copia;
}

// Zero means "not set". With either end at 0 the stop has no window and is accepted at any hour.
bool TemJanela(const TDestino& d) { return d.JanelaInicio != 0 && d.JanelaFim != 0; }
// The same convention: an exclusion counts when both of its ends are set.
bool TemExclusao(const TDestino& d) { return d.ExclusaoInicio != 0 && d.ExclusaoFim != 0; }

}  // namespace

// Replaces the previous sink; an empty one turns the trace off, and with it the building of the
// texts guarded by Rastreando.
void DefinirLog(TLogSink sink) { Sink() = std::move(sink); }

void GravarLog(const std::string& texto) {
  if (auto& s = Sink()) s(texto);
}

void GravarExcecao(const std::string& onde, const std::exception& e) {
  GravarLog("Exception em " + onde + " -> " + e.what());
}

// One string for the process, cleared when Roteirizar starts, so its text has to be read before
// the next search.
std::string& MensagemRoteirizacao() {
  static std::string m;
  return m;
}

// ---- TArrayDistanciasDestino

const std::vector<TDistanciaDestino>& TArrayDistanciasDestino::Todos() const {
  // Stands in for a list that was never written, so reading an empty one allocates nothing.
  static const std::vector<TDistanciaDestino> vazio;
  return itens_ ? *itens_ : vazio;
}

std::vector<TDistanciaDestino>& TArrayDistanciasDestino::Proprios() {
  if (!itens_)
    itens_ = std::make_shared<std::vector<TDistanciaDestino>>();
  else if (itens_.use_count() > 1)
    itens_ = std::make_shared<std::vector<TDistanciaDestino>>(*itens_);
  return *itens_;
}

int TArrayDistanciasDestino::Add(const TDistanciaDestino& d) {
  Proprios().push_back(d);
  return Count() - 1;
}

void TArrayDistanciasDestino::Reservar(int n) {
  // Reserving counts as a write and separates a shared list; with 0 or less nothing is allocated.
  if (n > 0) Proprios().reserve(static_cast<size_t>(n));
}

void TArrayDistanciasDestino::Insert(const TDistanciaDestino& d, int indice) {
  // The index may equal Count, which appends; anything outside 0 to Count throws before the list
  // is touched.
  if (indice < 0 || indice > Count()) throw EListError("TArrayDistanciasDestino.Insert");
  auto& v = Proprios();
  v.insert(v.begin() + indice, d);
}

// ---- TDestino

TDestino::TDestino(int Codigo, TDateTime ChegadaPrevista, double Permanencia, TDateTime JanelaInicio,
                   TDateTime JanelaFim, TDateTime ExclusaoInicio, TDateTime ExclusaoFim, double Latitude,
                   double Longitude, std::string Tipo, std::string Descricao, std::string Nome)
    : Codigo(Codigo),
      Latitude(Latitude),
      Longitude(Longitude),
      Tipo(std::move(Tipo)),
      Descricao(std::move(Descricao)),
      ChegadaPrevista(ChegadaPrevista),
      Nome(std::move(Nome)),
      Permanencia(Permanencia),
      JanelaInicio(JanelaInicio),
      JanelaFim(JanelaFim),
      ExclusaoInicio(ExclusaoInicio),
      ExclusaoFim(ExclusaoFim) {}

// The constructor takes the stop's own data; the search settings are set one by one afterwards.
// The distance list is shared until one side writes to it, and its records go on pointing at the
// original neighbours, not at clones of them.
std::unique_ptr<TDestino> TDestino::Clonar() const {
  auto c = std::make_unique<TDestino>(Codigo, ChegadaPrevista, Permanencia, JanelaInicio, JanelaFim, ExclusaoInicio,
                                      ExclusaoFim, Latitude, Longitude, Tipo, Descricao, Nome);
  c->NrVisitas = NrVisitas;
  c->NosPercorrer = NosPercorrer;
  c->CodigoInicio = CodigoInicio;
  c->CodigoFim = CodigoFim;
  c->ToleranciaDepois = ToleranciaDepois;
  c->ToleranciaAntes = ToleranciaAntes;
  c->Distancias = Distancias;
  return c;
}

// Keeps the list ascending by distance, which is what makes the search try the nearest neighbours
// first. A tie goes after the records already there: adding 5 to 3, 5, 8 puts it at index 2,
// before the 8.
void TDestino::AdicionarDistancia(const TDistanciaDestino& d) {
  const auto& todos = Distancias.Todos();
  const int n = static_cast<int>(todos.size());
  int i = 0;
  while (i < n && !(todos[i].Distancia > d.Distancia)) ++i;
  Distancias.Insert(d, i);
}

// Inserts one by one, so the result is in order even if lista is not. It must not be this stop's
// own list, as the inserts would move the records being walked.
void TDestino::CopiarDistancias(const TArrayDistanciasDestino& lista) {
  for (const auto& d : lista.Todos()) AdicionarDistancia(d);
}

// Takes the first record for the code. Without one the answer is 0, which a caller cannot tell
// from a real distance of zero, and the leg adds nothing to a total.
double TDestino::DistanciaAte(int codigo) const {
  for (const auto& d : Distancias.Todos())
    if (d.Destino && d.Destino->Codigo == codigo) return d.Distancia;
  return 0;
}

// Like DistanciaAte, 0 when there is no record; the arrival worked out from it then equals the
// departure.
double TDestino::TempoAte(int codigo) const {
  for (const auto& d : Distancias.Todos())
    if (d.Destino && d.Destino->Codigo == codigo) return d.Tempo;
  return 0;
}

void TDestino::AjustarHorario(TDateTime& Chegada, TDateTime Saida) const {
  AjustarEntre(HoraInicioDeslocamento, HoraFimDeslocamento, Chegada, Saida);
}

namespace {
// Declared ahead so that VisitaProibida and the search share one rule. The search passes naRota as
// false because it has already checked the codes by itself.
bool ProibidaParada(const TDestino& quem, bool naRota, const TDestino& Destino, TDateTime Chegada);
}

bool TDestino::VisitaProibida(const TArrayDestinos& Rota, const TDestino& Destino, TDateTime Chegada) const {
  return ProibidaParada(*this, Rota.Localizar(Destino.Codigo) != nullptr, Destino, Chegada);
}

namespace {

bool ProibidaParada(const TDestino& quem, bool naRota, const TDestino& Destino, TDateTime Chegada) {
  const double ToleranciaAntes = quem.ToleranciaAntes, ToleranciaDepois = quem.ToleranciaDepois;
  // The bases are refused as visits: the start is laid down first and the end is added after the
  // search, so neither may appear in the middle.
  if (Destino.Codigo == quem.CodigoInicio || Destino.Codigo == quem.CodigoFim || naRota) return true;
  if (!TemJanela(Destino)) return false;
  RastrearTemJanela(Destino);
  // Windows are daily, so the date of the arrival is set aside and its hour alone is compared.
  const double t = HoraDoDia(Chegada);
  const double a = Destino.JanelaInicio - ToleranciaAntes;
  const double b = Destino.JanelaFim + ToleranciaDepois;
  bool proibida;
  if (!TemExclusao(Destino)) {
    // Tolerances widen the window at both ends: 08:00 to 12:00 with 15 minutes accepts 07:45 to
    // 12:15. An opening that would fall before midnight becomes 0, and a closing at 23:50 becomes
    // 23:59:59, since 00:05 as an upper limit would refuse nearly the whole day.
    const double lo = HoraDoDia(Destino.JanelaInicio) - ToleranciaAntes < 0 ? 0 : HoraDoDia(a);
    const double hi = HoraDoDia(Destino.JanelaFim) + ToleranciaDepois > 1 ? kUltimoSegundo : HoraDoDia(b);
    proibida = lo > t || t > hi;
  } else if (a > 0 && t < HoraDoDia(a)) {
    proibida = true;
  } else if (b < 1 && t > HoraDoDia(b)) {
    proibida = true;
  } else {
    proibida =
        t > HoraDoDia(Destino.ExclusaoInicio) - ToleranciaAntes && t < HoraDoDia(Destino.ExclusaoFim) + ToleranciaAntes;
  }
  RastrearJanela(Destino, t, proibida);
  return proibida;
}

}  // namespace

namespace {

// The search below one stop: the partial route as the stops it passes (the caller's route, then
// the visits) with their arrivals and the distance run up to each, summed leg by leg from the
// start as a walk over the whole route would; the best route is kept as its stops and arrivals
// and copied once, when the search ends.
struct Busca {
  // Refers to the caller's best distance, so that what one branch finds limits the next ones, also
  // between separate calls of MenorCaminho.
  double& MelhorDistancia;
  std::unique_ptr<TArrayDestinos>& MelhorRota;
  std::vector<const TDestino*> Caminho;
  std::vector<TDateTime> Chegadas;
  std::vector<double> Parciais;
  std::vector<int> Codigos;  // the codes of Caminho side by side, for the membership test
  // Plain pointers: the stops belong to the caller's route and to the finder's list, and both have
  // to live until Rota has cloned them.
  std::vector<const TDestino*> MelhorCaminho;
  std::vector<TDateTime> MelhoresChegadas;
  bool Melhorou = false;

  void Entrar(const TDestino* d, TDateTime chegada) {
    // Has to come before the stop is pushed, while Caminho.back() is still the previous one. Legs
    // of 12 and 5 give partial sums of 0, 12 and 17.
    Parciais.push_back(Caminho.empty() ? 0 : Parciais.back() + Caminho.back()->DistanciaAte(d->Codigo));
    Caminho.push_back(d);
    Codigos.push_back(d->Codigo);
    Chegadas.push_back(chegada);
  }
  // Undoes one Entrar; the four lists have to stay the same length.
  void Sair() {
    Caminho.pop_back();
    Codigos.pop_back();
    Chegadas.pop_back();
    Parciais.pop_back();
  }

  bool NaRota(int codigo) const { return std::find(Codigos.begin(), Codigos.end(), codigo) != Codigos.end(); }
  double DistanciaTotal() const { return Parciais.empty() ? 0 : Parciais.back(); }
  // Clones the best stops so the result owns them, then sets the arrivals of this route, since the
  // stops themselves still hold the values they came with.
  std::unique_ptr<TArrayDestinos> Rota() const {
    auto r = std::make_unique<TArrayDestinos>();
    for (size_t i = 0; i < MelhorCaminho.size(); ++i) {
      r->Add(MelhorCaminho[i]->Clonar());
      r->Ultimo()->ChegadaPrevista = MelhoresChegadas[i];
    }
    return r;
  }
};

// Runs on from one search to the next; the work of one search is the difference between two
// readings.
long long nosVisitados = 0;

// One step of the depth-first search: enters S with its arrival, then either closes a complete
// route or goes on to the allowed neighbours. The settings in S must have been written by
// PrepararDestinos.
void Descer(TDestino& S, Busca& b, TDateTime DataHora) {
  ++nosVisitados;
  b.Entrar(&S, DataHora);
  // Takes S off the path on each way out, the early returns and exceptions included; otherwise the
  // caller would go on with a path one stop too long.
  struct Saida {
    Busca& b;
    ~Saida() { b.Sair(); }
  } saida{b};
  try {
    // NrVisitas counts the start and the visits but not the end, so the path is complete here and
    // just the leg to the end is missing from the total.
    if (static_cast<int>(b.Caminho.size()) == S.NrVisitas) {
      const double total = b.DistanciaTotal() + S.DistanciaAte(S.CodigoFim);
      // A best distance of 0 means no route yet. The comparison is strict, so of two equal routes
      // the first one found stays.
      if (b.MelhorDistancia == 0 || total < b.MelhorDistancia) {
        if (Rastreando()) {
          std::vector<std::string> nomes;
          for (const TDestino* d : b.Caminho) nomes.push_back(d->Nome);
          std::string fim;
          for (const auto& d : S.Distancias.Todos())
            if (d.Destino && d.Destino->Codigo == S.CodigoFim) fim = d.Destino->Nome;
          nomes.push_back(fim);
          std::string texto;
          TDestino::ToString(nomes, texto);
          GravarLog("* " + texto + " -> " + Km(total));
        }
        b.MelhorDistancia = total;
        b.MelhorCaminho = b.Caminho;
        b.MelhoresChegadas = b.Chegadas;
        b.Melhorou = true;
      }
      return;
    }
    int tentados = 0;
    const double parcial = b.DistanciaTotal();
    for (const auto& d : S.Distancias.Todos()) {
      // Limits the width of the search. Neighbours skipped below do not count: with a limit of 2
      // and the neighbours X (already passed), A, B and C, the search tries A and B. A negative
      // limit is never reached, so the whole list is tried.
      if (tentados == S.NosPercorrer) return;
      if (!d.Destino) continue;
      // The bases and the stops already passed are refused whatever the arrival: before working
      // the arrival out, as most neighbours deep in the route are such.
      const int codigo = d.Destino->Codigo;
      if (codigo == S.CodigoInicio || codigo == S.CodigoFim || b.NaRota(codigo)) continue;
      // DataHora is the arrival at S, so its stay is added before the travel time. AjustarHorario
      // gets that same arrival as the departure, which makes stay and travel carry over together:
      // arriving at 17:00, 30 minutes of stay and 1 h of travel in a shift ending at 18:00 leave
      // 30 minutes for the next day.
      TDateTime chegada = d.Tempo + (DataHora + S.Permanencia);
      S.AjustarHorario(chegada, DataHora);
      if (ProibidaParada(S, false, *d.Destino, chegada)) continue;
      // Cuts a branch that is already as long as the best route, which relies on distances not
      // being negative: with 40 km as the best and 30 km run, a leg of 12 km is not followed. The
      // neighbour still counts as tried.
      if (!(b.MelhorDistancia > 0 && parcial + d.Distancia >= b.MelhorDistancia)) Descer(*d.Destino, b, chegada);
      ++tentados;
    }
  } catch (const std::exception& e) {
    // An error ends this branch alone; the caller goes on with its next neighbour.
    GravarExcecao("TDestino.MenorCaminho", e);
  }
}

}  // namespace

long long NosVisitados() { return nosVisitados; }

// Looks for the best completion of Rota through this stop. Rota holds the start and any stops
// already placed, with their arrivals, and DataHora is the arrival here. MelhorDistancia and
// MelhorRota come in with the best so far and change only when a shorter route is found, so calls
// can be chained.
void TDestino::MenorCaminho(double& MelhorDistancia, const TArrayDestinos& Rota,
                            std::unique_ptr<TArrayDestinos>& MelhorRota, TDateTime DataHora) {
  Busca b{MelhorDistancia, MelhorRota, {}, {}, {}, {}, {}, {}};
  b.Caminho.reserve(NrVisitas + 1);
  b.Chegadas.reserve(NrVisitas + 1);
  b.Parciais.reserve(NrVisitas + 1);
  b.Codigos.reserve(NrVisitas + 1);
  for (int i = 0; i < Rota.Count(); ++i) b.Entrar(Rota.Items(i), Rota.Items(i)->ChegadaPrevista);
  Descer(*this, b, DataHora);
  if (b.Melhorou) MelhorRota = b.Rota();
}

void TDestino::ToString(const std::vector<std::string>& lista, std::string& texto) {
  try {
    Juntar(lista, texto);
  } catch (const std::exception& e) {
    GravarExcecao("TDestino.ToString", e);
  }
}

// ---- TArrayDestinos

int TArrayDestinos::Add(std::unique_ptr<TDestino> d) {
  itens_.push_back(std::move(d));
  return Count() - 1;
}

// The list owns the stop. The pointer returned stays valid as the list grows, because the stops
// are held by pointer; distance records depend on that too.
TDestino* TArrayDestinos::AddNovo(int Codigo, TDateTime ChegadaPrevista, double Permanencia, TDateTime JanelaInicio,
                                  TDateTime JanelaFim, TDateTime ExclusaoInicio, TDateTime ExclusaoFim, double Latitude,
                                  double Longitude, const std::string& Tipo, const std::string& Descricao,
                                  const std::string& Nome) {
  itens_.push_back(std::make_unique<TDestino>(Codigo, ChegadaPrevista, Permanencia, JanelaInicio, JanelaFim,
                                              ExclusaoInicio, ExclusaoFim, Latitude, Longitude, Tipo, Descricao, Nome));
  return itens_.back().get();
}

// Leaves room for one more stop, enough to append an end. The records of the copies still point at
// the stops of this list until ParaOChamador points them again.
std::unique_ptr<TArrayDestinos> TArrayDestinos::Clonar() const {
  auto c = std::make_unique<TArrayDestinos>();
  c->itens_.reserve(itens_.size() + 1);
  for (const auto& d : itens_) c->itens_.push_back(d->Clonar());
  return c;
}

// Returns the first stop with the code, or null; codes are expected to be unique.
TDestino* TArrayDestinos::Localizar(int codigo) const {
  for (const auto& d : itens_)
    if (d->Codigo == codigo) return d.get();
  return nullptr;
}

// Sums the legs between consecutive stops; an empty list or a single stop gives 0.
double TArrayDestinos::DistanciaTotal() const {
  double total = 0;
  for (size_t i = 1; i < itens_.size(); ++i) total += itens_[i - 1]->DistanciaAte(itens_[i]->Codigo);
  return total;
}

// ---- TArrayDistanciasVelocidade

int TArrayDistanciasVelocidade::Add(double velocidade, double limite) {
  itens_.push_back({velocidade, limite});
  return Count() - 1;
}

// Returns the speed of the first band whose limit lies above the distance, so bands have to be
// added with rising limits. With 40 up to 10 and 80 up to 100, a distance of 9 gives 40, one of 10
// gives 80, and one of 500 also gives 80, the last band. With no bands the result is 0, which must
// not be divided by.
double TArrayDistanciasVelocidade::BuscarVelocidade(double distancia) const {
  for (const auto& p : itens_)
    if (p.DistanciaLimite > distancia) return p.Velocidade;
  return itens_.empty() ? 0 : itens_.back().Velocidade;
}

// ---- TIntegerList

int TIntegerList::Add(int valor) { return Add(std::to_string(valor)); }

int TIntegerList::Add(const std::string& texto) {
  itens_.push_back(texto);
  return Count() - 1;
}

// Conversion happens on reading, so a bad text is accepted by Add and fails here.
int TIntegerList::GetInteger(int i) const {
  const std::string& s = itens_.at(i);
  size_t usado = 0;
  const int v = std::stoi(s, &usado);
  // stoi stops at the first character that is not a digit, so "12x" would pass as 12 without this
  // check. Empty or too large texts already throw in stoi itself.
  if (usado != s.size()) throw EArgumentException("'" + s + "' is not a valid integer value");
  return v;
}

// ---- TPathFinder

std::unique_ptr<TPathFinder> TPathFinder::Create(std::unique_ptr<TArrayDestinos> Destinos, TDateTime DataHoraInicio,
                                                 double ToleranciaAntes, double ToleranciaDepois,
                                                 double HoraInicioDeslocamento, double HoraFimDeslocamento,
                                                 int FilhosPercorrer, int NosPercorrer) {
  return std::make_unique<TPathFinder>(std::move(Destinos), DataHoraInicio, ToleranciaAntes, ToleranciaDepois,
                                       HoraInicioDeslocamento, HoraFimDeslocamento, FilhosPercorrer, NosPercorrer);
}

TPathFinder::TPathFinder(std::unique_ptr<TArrayDestinos> destinos, TDateTime dataHoraInicio, double toleranciaAntes,
                         double toleranciaDepois, double horaInicioDeslocamento, double horaFimDeslocamento,
                         int filhosPercorrer, int nosPercorrer)
    : Destinos(std::move(destinos)),
      ToleranciaAntes(toleranciaAntes),
      ToleranciaDepois(toleranciaDepois),
      DataHoraInicio(dataHoraInicio),
      HoraInicioDeslocamento(horaInicioDeslocamento),
      HoraFimDeslocamento(horaFimDeslocamento),
      FilhosPercorrer(filhosPercorrer),
      NosPercorrer(nosPercorrer) {
  // The first stop of the list is the start and the last is the end; the lines below rely on both
  // being there.
  if (!Destinos || Destinos->Count() < 2) throw EArgumentException("TPathFinder: a start and an end are needed");
  Inicio = Destinos->Primeiro()->Clonar();
  Inicio->ChegadaPrevista = DataHoraInicio;
  Fim = Destinos->Ultimo()->Clonar();
}

// Copies the finder's settings into each stop, as the search reads them from the stops and not
// from the finder. For a start, three visits and an end, NrVisitas is 4. Two visits with the same
// code could not both enter a searched route, so no route would reach that count.
void TPathFinder::PrepararDestinos() {
  NrVisitas = Destinos->Count() - 1;
  for (int i = 0; i < Destinos->Count(); ++i) {
    auto* d = Destinos->Items(i);
    d->CodigoInicio = Inicio->Codigo;
    d->CodigoFim = Fim->Codigo;
    d->NrVisitas = NrVisitas;
    d->NosPercorrer = NosPercorrer;
    d->HoraInicioDeslocamento = HoraInicioDeslocamento;
    d->HoraFimDeslocamento = HoraFimDeslocamento;
    d->ToleranciaDepois = ToleranciaDepois;
    d->ToleranciaAntes = ToleranciaAntes;
  }
}

TDestino* TPathFinder::BuscarDestino(int codigo) const { return Destinos->Localizar(codigo); }

void TPathFinder::AjustarHorario(TDateTime& Chegada, TDateTime Saida) const {
  AjustarEntre(HoraInicioDeslocamento, HoraFimDeslocamento, Chegada, Saida);
}

// The first-level counterpart of ProibidaParada, using the finder's own bases and tolerances and
// looking the code up in the route.
bool TPathFinder::VisitaProibida(const TArrayDestinos& Rota, const TDestino& Destino, TDateTime Chegada) const {
  if (Destino.Codigo == Inicio->Codigo || Destino.Codigo == Fim->Codigo || Rota.Localizar(Destino.Codigo)) return true;
  if (!TemJanela(Destino)) return false;
  RastrearTemJanela(Destino);
  const double t = HoraDoDia(Chegada);
  const double a = Destino.JanelaInicio - ToleranciaAntes;
  const double b = Destino.JanelaFim + ToleranciaDepois;
  bool proibida;
  if (!TemExclusao(Destino)) {
    const double lo = a < 0 ? 0 : HoraDoDia(a);
    const double hi = HoraDoDia(Destino.JanelaFim) + ToleranciaDepois > 1 ? kUltimoSegundo : HoraDoDia(b);
    proibida = lo > t || t > hi;
  } else if (a > 0 && t < a) {
    proibida = true;
  } else if (b < 1 && t > b) {
    proibida = true;
  } else {
    proibida = t > Destino.ExclusaoInicio - ToleranciaAntes && t < Destino.ExclusaoFim + ToleranciaAntes;
  }
  RastrearJanela(Destino, t, proibida);
  return proibida;
}

void TPathFinder::ToString(const std::vector<std::string>& lista, std::string& texto) {
  try {
    Juntar(lista, texto);
  } catch (const std::exception& e) {
    GravarExcecao("TPathFinder.ToString", e);
  }
}

// Returns the finished route, owned by the caller, or null both when no route satisfies the rules
// and when an error was caught and logged. A finder is meant for one call: the best distance and
// route are not cleared at the start.
std::unique_ptr<TArrayDestinos> TPathFinder::Roteirizar() {
  // Names the step in progress, so the log line of the final catch tells where it failed.
  std::string passo;
  MensagemRoteirizacao().clear();
  try {
    passo = "Iniciar Variaveis";
    PrepararDestinos();
    // The trace lines are written only for a listener: their texts cost more than a short search.
    const bool rastreando = Rastreando();
    if (rastreando) GravarLog("data hora de início " + DataHoraTexto(DataHoraInicio));
    const double hi = HoraDoDia(DataHoraInicio);
    // A start outside the shift moves to the next opening: with 08:00 to 18:00, 20:00 becomes
    // 08:00 of the next day and 06:00 becomes 08:00 of the same day.
    if (hi > HoraFimDeslocamento || hi < HoraInicioDeslocamento) {
      DataHoraInicio = Data(DataHoraInicio) + (hi > HoraFimDeslocamento ? 1 : 0) + HoraInicioDeslocamento;
      if (rastreando)
        GravarLog("data hora de início está fora do horário de deslocamento, setando início para " +
                  DataHoraTexto(DataHoraInicio));
      MensagemRoteirizacao() += " (Data hora de início está fora do horário de deslocamento, setando início para " +
                                DataHoraTexto(DataHoraInicio) + ")";
    }

    passo = "Iniciar Rotas";
    if (rastreando) {
      GravarLog("NrVisitas=" + std::to_string(NrVisitas));
      GravarLog("FilhosPercorrer=" + std::to_string(FilhosPercorrer));
      GravarLog("NosPercorrer=" + std::to_string(NosPercorrer));
    }

    passo = "Criar RotaInicial";
    TArrayDestinos rotaInicial;
    rotaInicial.Add(Inicio->Clonar());
    TDateTime dataHora = DataHoraInicio;

    passo = "Adicionar Posicao Fixa";
    // Set before the loop so that a failure inside it, such as a code that is not a number, is
    // logged together with this hint.
    MensagemRoteirizacao() =
        fmt::format("{} ({})", MensagemRoteirizacao(),
                    "Erro ao verificar ordem fixa - Verifique se cliente/referência se encontra na lista de visitas");
    // Fixed stops go in exactly in the order given, without a window test. dataHora follows the
    // arrival at the last one placed, from which the search will go on.
    for (int i = 0; i < PosicoesFixas.Count(); ++i) {
      const int codigo = PosicoesFixas.GetInteger(i);
      passo = "Adicionando posição fixa -> " + std::to_string(codigo);
      TDestino* tmp = BuscarDestino(codigo);
      // An unknown code is logged and passed over; the next fixed stop is then reached from the
      // last one placed.
      if (!tmp) {
        GravarLog("TmpDestino = nil");
        continue;
      }
      passo = "Chegada prevista";
      const TDestino* ultimo = rotaInicial.Ultimo();
      TDateTime chegada = ultimo->Permanencia + dataHora + ultimo->TempoAte(codigo);
      if (rastreando) GravarLog("TmpDestino=" + tmp->Nome + " ChegadaPrevista=" + DataHoraTexto(chegada));
      passo = "Calcular Descanso";
      AjustarHorario(chegada, dataHora);
      passo = "Adicionar RotaInicial";
      rotaInicial.Add(tmp->Clonar());
      passo = "RotaInicial Ultima datahora";
      rotaInicial.Ultimo()->ChegadaPrevista = chegada;
      passo = "DataHora := ChegadaPrevista";
      dataHora = chegada;
    }

    passo = "Calcular Distancia";
    const TArrayDistanciasDestino lista = rotaInicial.Ultimo()->Distancias;
    GravarLog("InicioRoteirizacao");

    // Positions are still open, so the search completes the route; if the fixed stops fill all of
    // them, their order is the answer as it is.
    if (rotaInicial.Count() < NrVisitas) {
      int filhos = 0;
      for (const auto& d : lista.Todos()) {
        if (!d.Destino) continue;
        TDateTime chegada = d.Tempo + dataHora;
        AjustarHorario(chegada, dataHora);
        // The search has to run on the finder's own stop, the one PrepararDestinos configured; a
        // record pointing at a stop outside the list is passed over.
        TDestino* alvo = BuscarDestino(d.Destino->Codigo);
        if (!alvo || VisitaProibida(rotaInicial, *alvo, chegada)) continue;
        // Counts just the neighbours that were allowed and searched, so refused ones do not use up
        // the limit.
        if (filhos == FilhosPercorrer) break;
        alvo->MenorCaminho(MelhorDistancia, rotaInicial, MelhorRota, chegada);
        if (rastreando && (!MelhorRota || MelhorRota->Count() < NrVisitas))
          GravarLog(std::to_string(filhos) + " FilhosPercorridos: Caminho ignorado.");
        ++filhos;
        if (rastreando) GravarLog(std::to_string(filhos) + " FilhosPercorridos");
      }
    } else {
      passo = "Copiar Rota";
      MelhorRota = rotaInicial.Clonar();
    }

    passo = "FimRoteirizacao";
    if (MelhorRota) {
      const TDestino* ultimo = MelhorRota->Ultimo();
      // The route so far stops short of the end. The arrival there is worked out before the end is
      // added, because Ultimo changes with it.
      TDateTime chegada = ultimo->ChegadaPrevista + ultimo->TempoAte(Fim->Codigo);
      AjustarHorario(chegada, ultimo->ChegadaPrevista);
      MelhorRota->Add(Fim->Clonar());
      MelhorRota->Ultimo()->ChegadaPrevista = chegada;
      if (rastreando) {
        std::string texto;
        ToString(Nomes(*MelhorRota), texto);
        GravarLog("Melhor rota: " + texto + " -> " + Km(MelhorRota->DistanciaTotal()));
      }
      // The finder's best route shares records that point into the finder's stops, so the caller
      // receives the independent copy.
      return ParaOChamador(*MelhorRota);
    }
    GravarLog("Melhor rota não encontrada");
    return nullptr;
  } catch (const std::exception& e) {
    GravarLog("Exception em TPathFinder.Roteirizar (" + passo + ") (" + MensagemRoteirizacao() + ") -> " + e.what());
    return nullptr;
  }
}

}  // namespace cliente::roteirizacao::unRoteirizadorServico
