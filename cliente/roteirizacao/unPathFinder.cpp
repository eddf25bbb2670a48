#include "cliente/roteirizacao/unPathFinder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include <fmt/format.h>

namespace cliente::roteirizacao::unPathFinder {

namespace sdb = ServidorDataBase_Intf;

std::string FormatarCusto(double x) {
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
  if (!p || p->fIndice < 0 || static_cast<size_t>(p->fIndice) >= fMapas.size()) return nullptr;
  return fMapas[static_cast<size_t>(p->fIndice)];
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

void TPontoCentral::AdicionarRota(const TRota& rota, double custo) {
  if (!RotaAdmissivel(custo)) return;
  if (static_cast<int>(Rotas.size()) >= MaxRotas) Rotas.erase(Rotas.begin() + (MaxRotas - 1));
  std::string chave = FormatarCusto(custo);
  auto pos = std::lower_bound(Rotas.begin(), Rotas.end(), chave,
                              [](const TRotaGuardada& r, const std::string& c) { return r.Chave < c; });
  if (pos == Rotas.end() || pos->Chave != chave)
    Rotas.insert(pos, TRotaGuardada{chave, std::strtod(chave.c_str(), nullptr), rota});
  std::string texto;
  for (const TItemRota& item : rota) {
    if (!texto.empty()) texto += ';';
    texto += std::to_string(item.Chave);
    texto += '*';
    texto += item.Espera;
  }
  TextoRota = std::move(texto);
}

void TPontoCentral::OrdenarPorPrazo(const std::vector<std::unique_ptr<TPonto>>& pontos) {
  std::vector<std::pair<std::string, TPonto*>> chaves;
  chaves.reserve(pontos.size());
  for (const auto& p : pontos)
    chaves.emplace_back(plataforma::FormatarDataHora("yyyymmddhhnnss", p->JanelaTermino), p.get());
  // Equal deadlines keep the order the points were added in, so a search is reproducible.
  std::stable_sort(chaves.begin(), chaves.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  PontosPorPrazo.clear();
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
}

void TPathFinder::Ligar(TPonto* self, TPonto* outro) {
  if (self->Chave == outro->Chave) return;
  if (fLinhas.empty() && Matriz.GetCount() > 0) IndexarMatriz();
  const sdb::TmplPontosDistancia* entrada = nullptr;
  auto linha = std::lower_bound(fLinhas.begin(), fLinhas.end(), self->Chave,
                                [](const auto& l, int chave) { return l.first < chave; });
  if (linha != fLinhas.end() && linha->first == self->Chave && linha->second->ListaVizinhos) {
    const sdb::ListaPontosDistancia& vizinhos = *linha->second->ListaVizinhos;
    for (int32_t j = 0; j < vizinhos.GetCount(); ++j) {
      const sdb::TmplPontosDistancia* v = vizinhos.GetItems(j);
      if (v && v->Chave == outro->Chave) {
        entrada = v;
        break;
      }
    }
  }
  TVizinho viz;
  if (entrada) {
    auto mapa = std::make_unique<TMapaDistancia>();
    mapa->Ponto = outro;
    mapa->Distancia = entrada->Distancia;
    double segundos = std::nearbyint(static_cast<double>(entrada->Tempo) * (2 - FatorCorrecao));
    if (segundos < 30) segundos = 30;
    mapa->Tempo = segundos / 86400.0;
    if (!self->Base() && outro->Base() && outro->Chave == Fim->Chave)
      static_cast<TPontoCliente*>(self)->DistanciaDestino = entrada->Distancia;
    viz.Chave = FormatarCusto(entrada->Distancia);
    viz.Mapa = std::move(mapa);
  } else {
    viz.Chave = FormatarCusto(0);
  }
  if (viz.Mapa && outro->fIndice >= 0) {
    if (self->fMapas.size() < Pontos.size()) self->fMapas.resize(Pontos.size(), nullptr);
    auto& lugar = self->fMapas[static_cast<size_t>(outro->fIndice)];
    if (!lugar) lugar = viz.Mapa.get();
  }
  self->Vizinhos.push_back(std::move(viz));
}

void TPathFinder::LigarTodos(TPonto* self) {
  for (const auto& p : Pontos)
    if (p->Base() || p->Chave != Fim->Chave) Ligar(self, p.get());
  // Nearest first; equal keys keep the order of Pontos, so a search is reproducible.
  std::stable_sort(self->Vizinhos.begin(), self->Vizinhos.end(),
                   [](const TVizinho& a, const TVizinho& b) { return a.Chave < b.Chave; });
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
  for (const auto& p : Pontos) {
    p->fFora = p.get() == Fim || p->fFinal;
    p->fProximos.clear();
    for (const TVizinho& v : p->Vizinhos)
      if (v.Mapa) p->fProximos.push_back(*v.Mapa);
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
  for (const auto& p : Pontos) p->fNaRota = false;
  fRota.push_back({b, 0});
  b->fNaRota = true;
  fLivre = 0;
  AvancarLivre();
  int contador = 1;
  const int total = std::min(b->MaxFilhos, static_cast<int>(b->Vizinhos.size()));
  for (size_t i = 0; i < b->Vizinhos.size() && static_cast<int>(i) <= b->MaxFilhos; ++i) {
    Texto("Procurando rota sem inconformidade");
    const TMapaDistancia* m = b->Vizinhos[i].Mapa.get();
    if (m && m->Ponto != Fim && !m->Ponto->fFinal &&
        !(m->Ponto->Latitude == b->Latitude && m->Ponto->Longitude == b->Longitude)) {
      TPonto* x = m->Ponto;
      const TDateTime chegada = b->JanelaInicio + m->Tempo;
      if (IgnorarJanelas ||
          !(x->JanelaTermino + b->Tolerancia < chegada || x->JanelaInicio - b->EsperaMaxima > chegada)) {
        Texto(fmt::format("Processando {} de {}", contador, total));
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
  Inicio->AdicionarRota(rota, custo);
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
  return p->JanelaTermino + x->Permanencia + b->Tolerancia < a + x->Permanencia + x->TempoAte(p);
}

void TPathFinder::AvancarLivre() {
  const auto& prazo = Inicio->PontosPorPrazo;
  while (fLivre < prazo.size() && prazo[fLivre]->fNaRota) ++fLivre;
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
    if (auto* ultimo = dynamic_cast<TPontoCliente*>(anterior))
      custo += ultimo->DistanciaDestino;
    else
      custo += anterior->DistanciaAte(Fim);
    Fechar(custo);
    fRota.resize(noRota);
    return;
  }

  if (c->JanelaInicio - b->Tolerancia > chegada) chegada = c->JanelaInicio;
  fRota.push_back({c, espera});
  c->fNaRota = true;
  const size_t livre = fLivre;
  AvancarLivre();
  size_t filhos = 0;
  const size_t limite = static_cast<size_t>(std::max(0, c->LimiteFilhos()));
  for (const TMapaDistancia& mapa : c->fProximos) {
    if (Parar()) break;
    const TMapaDistancia* m = &mapa;
    TPonto* x = m->Ponto;
    if (x->fNaRota || x->fFora || (x->Latitude == c->Latitude && x->Longitude == c->Longitude)) continue;
    const TDateTime proxima = chegada + c->Permanencia + m->Tempo;
    if (!IgnorarJanelas && JanelaInviavel(c, x, proxima)) continue;
    ++filhos;
    if (Inicio->RotaAdmissivel(d + m->Distancia)) Explorar(x, d + m->Distancia, proxima);
    if (filhos == limite || filhos == n - noRota) break;
  }
  c->fNaRota = false;
  fLivre = livre;
  fRota.resize(noRota);
}

}  // namespace cliente::roteirizacao::unPathFinder
