#include "cliente/roteirizacao/unPathFinder.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include <fmt/format.h>

namespace cliente::roteirizacao::unPathFinder {

namespace sdb = ServidorDataBase_Intf;

namespace {

// The cut and the padding of a cost's decimal text.
std::string CortarCusto(std::string_view s) {
  char saida[64];
  size_t n = 0;
  const size_t ponto = s.find('.');
  const size_t inteira = ponto == std::string_view::npos ? s.size() : ponto;
  const size_t tamanho = inteira + 4;
  const size_t zeros = tamanho < 15 ? 15 - tamanho : 0;
  if (zeros + tamanho > sizeof saida) return {};
  for (size_t k = 0; k < zeros; ++k) saida[n++] = '0';
  for (size_t k = 0; k < inteira; ++k) saida[n++] = s[k];
  saida[n++] = '.';
  for (size_t k = 1; k <= 3; ++k)
    saida[n++] = ponto != std::string_view::npos && ponto + k < s.size() ? s[ponto + k] : '0';
  return std::string(saida, n);
}

}  // namespace

std::string FormatarCusto(double x) {
  // A cost that is a whole number of thousandths (road distances to the metre) is written from
  // that number: below 1e11 no other multiple of a thousandth reads back as the same value, so
  // the shortest text is that one, and its three decimals are all there is to cut.
  if (x >= 0 && x < 1e11) {
    const double milesimos = std::nearbyint(x * 1000);
    if (milesimos / 1000 == x) {
      auto v = static_cast<int64_t>(milesimos);
      char saida[15];
      for (int k = 14; k >= 0; --k) {
        if (k == 11) {
          saida[k] = '.';
          continue;
        }
        saida[k] = static_cast<char>('0' + v % 10);
        v /= 10;
      }
      return std::string(saida, sizeof saida);
    }
  }
  // Below 1e15 the shortest text has no exponent, and the shortest digits written in fixed form
  // are those same digits: no formatting library and no allocation past the small result, since
  // every neighbour of every point gets a key.
  if (std::isfinite(x) && std::fabs(x) < 1e15) {
    char buf[64];
    const auto [fim, erro] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
    if (erro == std::errc()) {
      std::string s = CortarCusto(std::string_view(buf, static_cast<size_t>(fim - buf)));
      if (!s.empty()) return s;
    }
  }
  std::string s = fmt::format("{}", x);
  // The shortest text of a very large or very small value has an exponent; the fixed form
  // carries the same digits where they matter (the three decimals are cut, never rounded).
  if (s.find_first_of("eE") != std::string::npos) s = fmt::format("{:.20f}", x);
  const size_t ponto = s.find('.');
  if (ponto == std::string::npos)
    s += ".000";
  else if (s.size() - ponto - 1 < 3)
    s.append(3 - (s.size() - ponto - 1), '0');
  else
    s.resize(ponto + 4);
  if (s.size() < 15) s.insert(0, 15 - s.size(), '0');
  return s;
}

namespace {

int Minutos(TDateTime x) {
  const plataforma::PartesDataHora p = plataforma::Decodificar(x);
  return p.hora * 60 + p.minuto + 1;
}

}  // namespace

std::string MinutosEspera(TDateTime x) { return std::to_string(Minutos(x)); }

// ---- TProgresso ----

void TProgresso::Ligar(TAoTexto aoTexto, TAoPasso aoPasso) {
  std::lock_guard trava(fTrava);
  fAoTexto = std::move(aoTexto);
  fAoPasso = std::move(aoPasso);
}

void TProgresso::Desligar() {
  std::lock_guard trava(fTrava);
  fAoTexto = nullptr;
  fAoPasso = nullptr;
}

void TProgresso::Texto(const std::string& texto) {
  std::lock_guard trava(fTrava);
  if (fAoTexto) fAoTexto(texto);
}

void TProgresso::Passo() {
  std::lock_guard trava(fTrava);
  if (fAoPasso) fAoPasso();
}

// ---- Points ----

TPonto::TPonto(int Chave, int32_t Latitude, int32_t Longitude, TDateTime JanelaInicio, TDateTime JanelaTermino,
               double Permanencia)
    : Chave(Chave),
      Latitude(Latitude),
      Longitude(Longitude),
      JanelaInicio(JanelaInicio),
      JanelaTermino(JanelaTermino),
      Permanencia(Permanencia) {}

const TMapaDistancia* TPonto::MapaPara(const TPonto* p) const {
  return Buscador ? Buscador->MapaEntre(this, p) : nullptr;
}

double TPonto::DistanciaAte(const TPonto* p) const {
  const TMapaDistancia* m = MapaPara(p);
  return m ? m->Distancia : 0;
}

double TPonto::TempoAte(const TPonto* p) const {
  const TMapaDistancia* m = MapaPara(p);
  return m ? m->Tempo : 0;
}

void TPonto::AdicionarChavesFinais(const std::vector<int>& chaves) {
  ChavesFinais.insert(ChavesFinais.end(), chaves.begin(), chaves.end());
}

TPontoCentral::TPontoCentral(int Chave, int32_t Latitude, int32_t Longitude, TDateTime JanelaInicio,
                             TDateTime JanelaTermino, double Tolerancia, double EsperaMaxima,
                             std::shared_ptr<TProgresso> Progresso, double DistanciaMaxima, int MaxRotas, int MaxFilhos)
    : TPonto(Chave, Latitude, Longitude, JanelaInicio, JanelaTermino, 0),
      Progresso(std::move(Progresso)),
      DistanciaMaxima(DistanciaMaxima * 1000),
      // No room for a route would make every admission test read a route that is not there.
      MaxRotas(std::max(1, MaxRotas)),
      MaxFilhos(MaxFilhos),
      Tolerancia(Tolerancia),
      EsperaMaxima(EsperaMaxima) {}

bool TPontoCentral::RotaAdmissivel(double custo) const {
  if (static_cast<int>(Rotas.size()) < MaxRotas) return DistanciaMaxima == 0 || custo < DistanciaMaxima;
  // Costs are compared to the metre, as the keys hold them: a cost is read the same way as the
  // worst kept route's key, so a route that costs the same (up to the noise of a sum taken in
  // another order) is admitted and replaces it.
  const TRotaGuardada& pior = Rotas[static_cast<size_t>(MaxRotas - 1)];
  if (custo <= pior.Valor) return true;
  if (custo >= pior.Valor + 0.001) return false;
  return FormatarCusto(custo) <= pior.Chave;
}

void TPontoCentral::AdicionarRota(TRota rota, double custo) {
  if (!RotaAdmissivel(custo)) return;
  if (static_cast<int>(Rotas.size()) >= MaxRotas) Rotas.erase(Rotas.begin() + (MaxRotas - 1));
  std::string chave = FormatarCusto(custo);
  auto pos = std::lower_bound(Rotas.begin(), Rotas.end(), chave,
                              [](const TRotaGuardada& r, const std::string& c) { return r.Chave < c; });
  std::string texto;
  for (const TItemRota& item : rota) {
    if (!texto.empty()) texto += ';';
    texto += std::to_string(item.Chave);
    texto += '*';
    texto += item.Espera;
  }
  TextoRota = std::move(texto);
  if (pos == Rotas.end() || pos->Chave != chave) {
    const double valor = std::strtod(chave.c_str(), nullptr);
    Rotas.insert(pos, TRotaGuardada{std::move(chave), valor, std::move(rota)});
  }
}

void TPontoCentral::OrdenarPorPrazo(const std::vector<std::unique_ptr<TPonto>>& pontos) {
  // The deadline to the second, "yyyymmddhhnnss": with a four-digit year the text's order is the
  // order of the same fields read as one number, which needs no text per point.
  std::vector<std::pair<int64_t, TPonto*>> numeros;
  numeros.reserve(pontos.size());
  bool quatroDigitos = true;
  for (const auto& p : pontos) {
    const plataforma::PartesDataHora d = plataforma::Decodificar(p->JanelaTermino);
    quatroDigitos = quatroDigitos && d.ano >= 0 && d.ano <= 9999;
    const int64_t dia = (int64_t{d.ano} * 100 + d.mes) * 100 + d.dia;
    numeros.emplace_back(((dia * 100 + d.hora) * 100 + d.minuto) * 100 + d.segundo, p.get());
  }
  PontosPorPrazo.clear();
  PontosPorPrazo.reserve(pontos.size());
  // Equal deadlines keep the order the points were added in, so a search is reproducible.
  if (quatroDigitos) {
    std::stable_sort(numeros.begin(), numeros.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [chave, p] : numeros) PontosPorPrazo.push_back(p);
    return;
  }
  std::vector<std::pair<std::string, TPonto*>> chaves;
  chaves.reserve(pontos.size());
  for (const auto& p : pontos)
    chaves.emplace_back(plataforma::FormatarDataHora("yyyymmddhhnnss", p->JanelaTermino), p.get());
  std::stable_sort(chaves.begin(), chaves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [chave, p] : chaves) PontosPorPrazo.push_back(p);
}

TPontoCliente::TPontoCliente(int Chave, int32_t Latitude, int32_t Longitude, TDateTime JanelaInicio,
                             TDateTime JanelaTermino, double Permanencia, TPontoCentral* Central,
                             TPontoCentral* Destino, std::vector<int> ChavesFinais, int MaxFilhos)
    : TPonto(Chave, Latitude, Longitude, JanelaInicio, JanelaTermino, Permanencia),
      Central(Central),
      Destino(Destino),
      MaxFilhos(MaxFilhos) {
  this->ChavesFinais = std::move(ChavesFinais);
  fCliente = this;
}

// ---- The finder ----

TPathFinder::TPathFinder(std::unique_ptr<TPontoCentral> inicio, std::unique_ptr<TPontoCentral> fim)
    : Inicio(inicio.get()), Fim(fim.get()) {
  inicio->Buscador = this;
  fim->Buscador = this;
  inicio->fIndice = 0;
  fim->fIndice = 1;
  Pontos.push_back(std::move(inicio));
  Pontos.push_back(std::move(fim));
}

TPathFinder::~TPathFinder() {
  {
    std::lock_guard trava(fTravaAviso);
    fAoTerminar = nullptr;
    fParadaPedida = true;
  }
  if (Inicio->Progresso) Inicio->Progresso->Desligar();
  if (Fim->Progresso) Fim->Progresso->Desligar();
  if (fBusca.joinable()) {
    fBusca.request_stop();
    fBusca.join();
  }
}

void TPathFinder::AdicionarPonto(std::unique_ptr<TPontoCliente> ponto) {
  ponto->Buscador = this;
  ponto->fIndice = static_cast<int>(Pontos.size());
  Pontos.push_back(std::move(ponto));
}

void TPathFinder::AoTerminar(TAoTerminar aoTerminar) {
  std::lock_guard trava(fTravaAviso);
  fAoTerminar = std::move(aoTerminar);
}

void TPathFinder::Iniciar() {
  std::lock_guard trava(fTravaAviso);
  if (fIniciado || fParadaPedida) return;
  fIniciado = true;
  fBusca = std::jthread([this](std::stop_token parada) { Corpo(std::move(parada)); });
}

void TPathFinder::Terminar() {
  std::lock_guard trava(fTravaAviso);
  fParadaPedida = true;
  if (fBusca.joinable()) fBusca.request_stop();
}

bool TPathFinder::ParadaPedida() const {
  std::lock_guard trava(fTravaAviso);
  return fParadaPedida;
}

void TPathFinder::Executar(std::stop_token parada) {
  {
    std::lock_guard trava(fTravaAviso);
    if (fIniciado) return;
    fIniciado = true;
  }
  Corpo(std::move(parada));
}

std::string TPathFinder::TextoRota() const {
  std::lock_guard trava(fTrava);
  return fTextoRota;
}

TPonto* TPathFinder::LocalizarPonto(int chave) const {
  for (const auto& p : Pontos)
    if (p->Chave == chave) return p.get();
  return nullptr;
}

const TMapaDistancia* TPathFinder::MapaEntre(const TPonto* de, const TPonto* para) const {
  if (!de || !para || de->fIndice < 0 || para->fIndice < 0) return nullptr;
  const auto i = static_cast<size_t>(de->fIndice), j = static_cast<size_t>(para->fIndice);
  if (i >= fLado || j >= fLado) return nullptr;
  return fMapas[i * fLado + j];
}

double TPathFinder::DistanciaEntre(int chaveA, int chaveB) const {
  const TPonto* a = LocalizarPonto(chaveA);
  const TPonto* b = LocalizarPonto(chaveB);
  if (!a || !b) return 0;
  return a->DistanciaAte(b);
}

void TPathFinder::Texto(const std::string& texto) {
  if (!Parar() && Inicio->Progresso) Inicio->Progresso->Texto(texto);
}

void TPathFinder::Passo() {
  if (!Parar() && Inicio->Progresso) Inicio->Progresso->Passo();
}

void TPathFinder::IndexarMatriz() {
  fLinhas.clear();
  for (int32_t i = 0; i < Matriz.GetCount(); ++i)
    if (const sdb::TmplPontoRoterizado* linha = Matriz.GetItems(i)) fLinhas.emplace_back(linha->Chave, linha);
  // The first row of a key holds, as a walk from the top would find it.
  std::stable_sort(fLinhas.begin(), fLinhas.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  IndexarPares();
}

void TPathFinder::IndexarPares() {
  const size_t n = Pontos.size();
  // The distances linked so far keep their pairs when points were added since.
  if (fLado != n) {
    std::vector<const TMapaDistancia*> mapas(n * n, nullptr);
    for (size_t i = 0; i < fLado; ++i)
      for (size_t j = 0; j < fLado; ++j) mapas[i * n + j] = fMapas[i * fLado + j];
    fMapas = std::move(mapas);
    fLado = n;
  }
  fEntradas.assign(n * n, nullptr);
  std::vector<std::pair<int, size_t>> porChave;
  porChave.reserve(n);
  for (size_t k = 0; k < n; ++k) porChave.emplace_back(Pontos[k]->Chave, k);
  std::sort(porChave.begin(), porChave.end());
  auto pontosDe = [&porChave](int chave) {
    return std::equal_range(porChave.begin(), porChave.end(), std::pair<int, size_t>{chave, 0},
                            [](const auto& a, const auto& b) { return a.first < b.first; });
  };
  for (size_t l = 0; l < fLinhas.size(); ++l) {
    if (l > 0 && fLinhas[l - 1].first == fLinhas[l].first) continue;  // only the first row of a key
    const sdb::TmplPontoRoterizado* linha = fLinhas[l].second;
    if (!linha->ListaVizinhos) continue;
    const auto [de, ate] = pontosDe(linha->Chave);
    if (de == ate) continue;
    const sdb::ListaPontosDistancia& vizinhos = *linha->ListaVizinhos;
    for (int32_t j = 0; j < vizinhos.GetCount(); ++j) {
      const sdb::TmplPontosDistancia* v = vizinhos.GetItems(j);
      if (!v) continue;
      const auto [para, fim] = pontosDe(v->Chave);
      for (auto o = de; o != ate; ++o)
        for (auto q = para; q != fim; ++q) {
          const sdb::TmplPontosDistancia*& lugar = fEntradas[o->second * n + q->second];
          if (!lugar) lugar = v;  // the first neighbour of a key in the row holds
        }
    }
  }
}

const sdb::TmplPontosDistancia* TPathFinder::Entrada(const TPonto* de, const TPonto* para) {
  if (fLado != Pontos.size() || (fLinhas.empty() && Matriz.GetCount() > 0)) IndexarMatriz();
  if (de->fIndice < 0 || para->fIndice < 0) return nullptr;
  return fEntradas[static_cast<size_t>(de->fIndice) * fLado + static_cast<size_t>(para->fIndice)];
}

const TMapaDistancia*& TPathFinder::Lugar(const TPonto* de, const TPonto* para) {
  return fMapas[static_cast<size_t>(de->fIndice) * fLado + static_cast<size_t>(para->fIndice)];
}

void TPathFinder::Ligar(TPonto* self, TPonto* outro) {
  if (self->Chave == outro->Chave) return;
  const sdb::TmplPontosDistancia* entrada = Entrada(self, outro);
  TVizinho viz;
  if (entrada) {
    TMapaDistancia& mapa = fDistancias.emplace_back();
    mapa.Ponto = outro;
    mapa.Distancia = entrada->Distancia;
    double segundos = std::nearbyint(static_cast<double>(entrada->Tempo) * (2 - FatorCorrecao));
    if (segundos < 30) segundos = 30;
    mapa.Tempo = segundos / 86400.0;
    if (!self->Base() && outro->Base() && outro->Chave == Fim->Chave)
      static_cast<TPontoCliente*>(self)->DistanciaDestino = entrada->Distancia;
    viz.Chave = FormatarCusto(entrada->Distancia);
    viz.Mapa = &mapa;
    const TMapaDistancia*& lugar = Lugar(self, outro);
    if (!lugar) lugar = &mapa;
  } else {
    viz.Chave = FormatarCusto(0);
  }
  self->Vizinhos.push_back(std::move(viz));
}

namespace {

// A key "DDDDDDDDDDD.ddd" read as the number of its digits, which orders as the text does; -1 for
// any other text (negative or very large costs).
int64_t NumeroDaChave(const std::string& chave) {
  if (chave.size() != 15 || chave[11] != '.') return -1;
  int64_t v = 0;
  for (size_t k = 0; k < 15; ++k) {
    if (k == 11) continue;
    const char c = chave[k];
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

void TPathFinder::LigarTodos(TPonto* self) {
  self->Vizinhos.reserve(self->Vizinhos.size() + Pontos.size());
  for (const auto& p : Pontos)
    if (p->Base() || p->Chave != Fim->Chave) Ligar(self, p.get());
  // Nearest first; equal keys keep the order of Pontos, so a search is reproducible.
  std::vector<TVizinho>& vizinhos = self->Vizinhos;
  std::vector<std::pair<int64_t, uint32_t>>& ordem = fOrdem;
  ordem.clear();
  for (size_t k = 0; k < vizinhos.size(); ++k) {
    const int64_t v = NumeroDaChave(vizinhos[k].Chave);
    if (v < 0) {
      std::stable_sort(vizinhos.begin(), vizinhos.end(),
                       [](const TVizinho& a, const TVizinho& b) { return a.Chave < b.Chave; });
      return;
    }
    ordem.emplace_back(v, static_cast<uint32_t>(k));
  }
  // The place breaks ties, which keeps the order of equal keys as a stable sort would.
  std::sort(ordem.begin(), ordem.end());
  // Through a spare list that every point reuses: the one left behind by the swap.
  std::vector<TVizinho>& ordenados = fOrdenados;
  ordenados.clear();
  ordenados.reserve(vizinhos.size());
  for (const auto& [v, k] : ordem) ordenados.push_back(std::move(vizinhos[k]));
  vizinhos.swap(ordenados);
  ordenados.clear();
}

void TPathFinder::Corpo(std::stop_token parada) {
  fParada = std::move(parada);
  IndexarMatriz();
  for (size_t k = 0; k < Pontos.size(); ++k) {
    TPonto* p = Pontos[k].get();
    if (PosicoesIniciais.empty()) {
      LigarTodos(p);
    } else if (k == 0) {
      if (TPonto* primeiro = LocalizarPonto(PosicoesIniciais[0]))
        Ligar(p, primeiro);
      else
        LigarTodos(p);
    } else {
      auto it = std::find(PosicoesIniciais.begin(), PosicoesIniciais.end() - 1, p->Chave);
      TPonto* seguinte = it != PosicoesIniciais.end() - 1 ? LocalizarPonto(*(it + 1)) : nullptr;
      if (seguinte)
        Ligar(p, seguinte);
      else
        LigarTodos(p);
    }
  }
  if (!PosicoesIniciais.empty())
    if (auto* ultimo = dynamic_cast<TPontoCliente*>(LocalizarPonto(PosicoesIniciais.back())))
      ultimo->AplicarLimiteRaiz();
  for (const auto& p : Pontos)
    p->fFinal =
        std::find(Inicio->ChavesFinais.begin(), Inicio->ChavesFinais.end(), p->Chave) != Inicio->ChavesFinais.end();
  for (const auto& p : Pontos) p->fFora = p.get() == Fim || p->fFinal;
  size_t total = 0;
  for (const auto& p : Pontos) total += p->Vizinhos.size();
  fProximos.clear();
  fProximos.reserve(total);
  fProximosIndice.clear();
  fProximosIndice.reserve(total);
  for (const auto& p : Pontos) {
    p->fProximosDe = fProximos.size();
    for (const TVizinho& v : p->Vizinhos) {
      if (!v.Mapa) continue;
      TPonto* x = v.Mapa->Ponto;
      if (x->fFora || (x->Latitude == p->Latitude && x->Longitude == p->Longitude)) continue;
      fProximos.push_back({x, v.Mapa->Distancia, v.Mapa->Tempo});
      fProximosIndice.push_back(static_cast<uint32_t>(x->fIndice));
    }
    p->fProximosAte = fProximos.size();
  }
  Inicio->OrdenarPorPrazo(Pontos);
  ProcurarRota();
  {
    std::lock_guard trava(fTrava);
    fTextoRota = Inicio->TextoRota;
  }
  Texto("Verificando Inconformidades");
  Passo();
  fConcluida = true;
  std::lock_guard trava(fTravaAviso);
  // A search asked to stop delivers nothing: its owner has moved on.
  if (!fParadaPedida && !fParada.stop_requested() && fAoTerminar) fAoTerminar(TextoRota());
}

void TPathFinder::ProcurarRota() {
  TPontoCentral* b = Inicio;
  fRota.clear();
  fNaRota.assign(Pontos.size(), 0);
  fRota.reserve(Pontos.size() + Inicio->ChavesFinais.size() + 2);
  fRota.push_back({b, 0});
  fNaRota[static_cast<size_t>(b->fIndice)] = 1;
  fLivre = 0;
  AvancarLivre();
  int contador = 1;
  const int total = std::min(b->MaxFilhos, static_cast<int>(b->Vizinhos.size()));
  for (size_t i = 0; i < b->Vizinhos.size() && static_cast<int>(i) <= b->MaxFilhos; ++i) {
    Texto("Procurando rota sem inconformidade");
    const TMapaDistancia* m = b->Vizinhos[i].Mapa;
    if (m && m->Ponto != Fim && !m->Ponto->fFinal &&
        !(m->Ponto->Latitude == b->Latitude && m->Ponto->Longitude == b->Longitude)) {
      TPonto* x = m->Ponto;
      const TDateTime chegada = b->JanelaInicio + m->Tempo;
      if (IgnorarJanelas ||
          !(x->JanelaTermino + b->Tolerancia < chegada || x->JanelaInicio - b->EsperaMaxima > chegada)) {
        if (b->Progresso) Texto(fmt::format("Processando {} de {}", contador, total));
        Passo();
        ++contador;
        Explorar(x, m->Distancia, chegada);
      }
    }
    if (Parar()) break;
  }
  fRota.clear();
}

void TPathFinder::Fechar(double custo) {
  if (!Inicio->RotaAdmissivel(custo)) return;
  TRota rota;
  rota.reserve(fRota.size());
  for (const TPasso& p : fRota) rota.push_back({p.Ponto->Chave, p.Ponto, p.Espera ? std::to_string(p.Espera) : "0"});
  Inicio->AdicionarRota(std::move(rota), custo);
}

bool TPathFinder::JanelaInviavel(const TPonto* c, const TPonto* x, TDateTime t) const {
  (void)c;  // the route so far is marked on the points
  const TPontoCentral* b = Inicio;
  if (x->JanelaInicio - b->EsperaMaxima > t || x->JanelaTermino + b->Tolerancia < t) return true;
  TDateTime a = t;
  if (x->JanelaInicio - b->Tolerancia > a) a = x->JanelaInicio;
  // The walk from the earliest deadline passes over the points already in the route: it starts
  // where the first one left out stands.
  if (fLivre >= b->PontosPorPrazo.size()) return false;
  const TPonto* p = b->PontosPorPrazo[fLivre];
  if (p == x) return false;
  // x->TempoAte(p), read straight from the pairs' table.
  const TMapaDistancia* m = fMapas[static_cast<size_t>(x->fIndice) * fLado + static_cast<size_t>(p->fIndice)];
  return p->JanelaTermino + x->Permanencia + b->Tolerancia < a + x->Permanencia + (m ? m->Tempo : 0);
}

void TPathFinder::AvancarLivre() {
  const auto& prazo = Inicio->PontosPorPrazo;
  while (fLivre < prazo.size() && fNaRota[static_cast<size_t>(prazo[fLivre]->fIndice)]) ++fLivre;
}

void TPathFinder::Explorar(TPonto* c, double d, TDateTime chegada) {
  if (Parar()) return;
  ++fNos;
  const TPontoCentral* b = Inicio;
  const size_t noRota = fRota.size();
  const size_t n = c->Vizinhos.size();
  const size_t finais = c->ChavesFinais.size();
  const int espera = c->JanelaInicio - b->Tolerancia > chegada ? Minutos(c->JanelaInicio - chegada) : 0;

  if (n != 1 && noRota + finais + 1 >= n) {
    // Every stop is placed: close with the stops fixed before the destination and the end base.
    fRota.push_back({c, espera});
    double custo = d;
    TPonto* anterior = c;
    for (int chave : c->ChavesFinais) {
      TPonto* f = LocalizarPonto(chave);
      if (!f) continue;
      fRota.push_back({f, espera});
      custo += anterior->DistanciaAte(f);
      anterior = f;
    }
    fRota.push_back({Fim, 0});
    if (const TPontoCliente* ultimo = anterior->fCliente)
      custo += ultimo->DistanciaDestino;
    else
      custo += anterior->DistanciaAte(Fim);
    Fechar(custo);
    fRota.resize(noRota);
    return;
  }

  if (c->JanelaInicio - b->Tolerancia > chegada) chegada = c->JanelaInicio;
  fRota.push_back({c, espera});
  fNaRota[static_cast<size_t>(c->fIndice)] = 1;
  const size_t livre = fLivre;
  AvancarLivre();
  size_t filhos = 0;
  const size_t limite = static_cast<size_t>(std::max(0, c->LimiteFilhos()));
  const uint8_t* naRota = fNaRota.data();
  const uint32_t* indice = fProximosIndice.data();
  const size_t ate = c->fProximosAte;
  for (size_t k = c->fProximosDe; k < ate; ++k) {
    // Deep in a long route most neighbours are in it already, in no order a branch could guess:
    // they are passed over sixteen at a time, by a mask of those still free.
    uint32_t livres = 0;
    const size_t bloco = std::min<size_t>(16, ate - k);
    for (size_t j = 0; j < bloco; ++j) livres |= static_cast<uint32_t>(naRota[indice[k + j]] == 0) << j;
    if (!livres) {
      k += bloco - 1;
      continue;
    }
    k += static_cast<size_t>(std::countr_zero(livres));
    if (Parar()) break;
    const TProximo* m = &fProximos[k];
    TPonto* x = m->Ponto;
    const TDateTime proxima = chegada + c->Permanencia + m->Tempo;
    if (!IgnorarJanelas && JanelaInviavel(c, x, proxima)) continue;
    ++filhos;
    if (Inicio->RotaAdmissivel(d + m->Distancia)) Explorar(x, d + m->Distancia, proxima);
    if (filhos == limite || filhos == n - noRota) break;
  }
  fNaRota[static_cast<size_t>(c->fIndice)] = 0;
  fLivre = livre;
  fRota.resize(noRota);
}

}  // namespace cliente::roteirizacao::unPathFinder
