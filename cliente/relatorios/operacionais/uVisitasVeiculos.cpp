#include "cliente/relatorios/operacionais/uVisitasVeiculos.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "componentes/Geo/DistanciaGPS.h"
#include "cliente/relatorios/operacionais/uTextosVisitas.h"

namespace cliente::visitas {

namespace {

double Distancia(double lat1, double lon1, double lat2, double lon2) {
  return DistanciaPontosGPS(lon1, lat1, lon2, lat2);
}

double DistanciaLugar(const TPontoHistorico& p, const TLugarVisita& l) {
  return Distancia(p.Latitude, p.Longitude, l.Latitude, l.Longitude);
}

bool NaArea(const TPontoHistorico& p, const GPolygon& area) {
  GLatLng q;
  q.Latitude = p.Latitude;
  q.Longitude = p.Longitude;
  return area.Contem(q);
}

// At the place for the arrival and departure walks: inside the area, or not farther than the radius.
bool NoLugar(const TPontoHistorico& p, const TLugarVisita& l) {
  return l.Area ? NaArea(p, *l.Area) : DistanciaLugar(p, l) <= l.Raio;
}

// A walk from a row's time, forward (departure) or back (arrival), over the points at the place;
// the time where the stay ends, as both walks decide it.
struct TPasseio {
  enum Tipo { Hora, TodosNoLugar, PrimeiroFora, Vazio } Resultado = Vazio;
  TDateTime DataHora = 0;
};

// `ponto(i)` gives the walk's i-th point of `n`. Beyond the radius, a point within 200 m more (less
// than on the way back to the arrival, at most on the way on to the departure) is still the stay's
// edge.
template <class F>
TPasseio Caminhar(size_t n, F ponto, const TLugarVisita& l, bool limiteIncluso) {
  if (n == 0) return {TPasseio::Vazio, 0};
  const TPontoHistorico* anterior = nullptr;
  for (size_t i = 0; i < n; ++i) {
    const TPontoHistorico& p = ponto(i);
    if (NoLugar(p, l)) {
      anterior = &p;
      continue;
    }
    const bool primeiro = anterior == nullptr;
    if (!l.Area) {
      const double d = DistanciaLugar(p, l), limite = l.Raio + 200.0;
      if (limiteIncluso ? d <= limite : d < limite) return {TPasseio::Hora, primeiro ? p.DataHora : anterior->DataHora};
    }
    return primeiro ? TPasseio{TPasseio::PrimeiroFora, 0} : TPasseio{TPasseio::Hora, anterior->DataHora};
  }
  return {TPasseio::TodosNoLugar, 0};
}

TLinhaVisitaVeiculo LinhaDoEvento(const TEventoParada& e) {
  TLinhaVisitaVeiculo r;
  r.Codigo = e.Codigo;
  r.Referencia = e.Descricao;
  r.ChaveEstrangeira = e.ChaveEstrangeira;
  r.Latitude = e.Latitude;
  r.Longitude = e.Longitude;
  r.Lugar = e.Lugar;
  r.Endereco = e.Endereco;
  r.Chegada = e.DataHora;
  return r;
}

TLinhaVisitaVeiculo LinhaDesconhecida(const TEventoParada& e) {
  TLinhaVisitaVeiculo r = LinhaDoEvento(e);
  r.Tipo = 'E';
  r.Visita = "D";
  r.Raio = 10;
  r.NaListaPosicoes = true;
  return r;
}

TLinhaVisitaVeiculo LinhaConhecida(const TEventoParada& e) {
  TLinhaVisitaVeiculo r = LinhaDoEvento(e);
  r.Raio = e.Lugar.Raio;
  r.Visita = "C";
  r.Tipo = e.TipoRef == TTipoParada::Cliente ? 'C' : 'R';
  return r;
}

// The first remaining event gives the row's departure and leaves; none left: no departure.
void SaidaDoProximo(std::vector<TEventoParada>& ev, TLinhaVisitaVeiculo& r) {
  if (ev.empty()) return;
  r.Saida = ev.front().DataHora;
  ev.erase(ev.begin());
}

void ApagarAnterioresA(std::vector<TEventoParada>& ev, TDateTime t) {
  auto it = ev.begin();
  while (it != ev.end() && it->DataHora < t) ++it;
  ev.erase(ev.begin(), it);
}

bool HaPontoApos(const std::vector<TPontoHistorico>& h, TDateTime t) {
  return std::any_of(h.begin(), h.end(), [t](const TPontoHistorico& p) { return p.DataHora > t; });
}

void OrdenarPorChegada(std::vector<TLinhaVisitaVeiculo>& linhas) {
  std::stable_sort(linhas.begin(), linhas.end(),
                   [](const TLinhaVisitaVeiculo& a, const TLinhaVisitaVeiculo& b) { return a.Chegada < b.Chegada; });
}

}  // namespace

void LimparTiposRepetidos(std::vector<TEventoParada>& ev) {
  size_t i = 0;
  while (i < ev.size()) {
    if (ev[i].Sincronizado || i + 1 >= ev.size() || ev[i + 1].TipoEvento != ev[i].TipoEvento) {
      ++i;
      continue;
    }
    if (ev[i].TipoEvento == "NPI")
      ev.erase(ev.begin() + static_cast<std::ptrdiff_t>(i));  // the walk goes on from the later start
    else
      ev.erase(ev.begin() + static_cast<std::ptrdiff_t>(i + 1));  // compared again with its new next
  }
}

std::vector<std::string> TextosCodigos(const std::vector<int32_t>& codigos, size_t porTexto) {
  std::vector<int32_t> v = codigos;
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  std::vector<std::string> r;
  for (size_t i = 0; i < v.size(); i += std::max<size_t>(porTexto, 1)) {
    std::string t = ",";
    for (size_t j = i; j < v.size() && j < i + std::max<size_t>(porTexto, 1); ++j) t += std::to_string(v[j]) + ",";
    r.push_back(std::move(t));
  }
  return r;
}

void AcrescentarAreas(tabelas::Tabela& linhas, TAreasLugares& areas) {
  std::map<std::pair<int32_t, char>, GArrayLatLng> pontos;
  const int tipo = linhas.IndiceCampo("TIPO"), lugar = linhas.IndiceCampo("CODIGOLUGAR"),
            lat = linhas.IndiceCampo("LATITUDE"), lng = linhas.IndiceCampo("LONGITUDE");
  for (linhas.Primeiro(); !linhas.Eof(); linhas.Proximo()) {
    const std::string t = linhas.ValorCampo(tipo).Nulo() ? std::string() : linhas.ValorCampo(tipo).ComoTexto();
    const auto chave =
        std::make_pair(static_cast<int32_t>(linhas.ValorCampo(lugar).ComoInteiro()), t.empty() ? 'R' : t[0]);
    auto& p = pontos[chave];
    if (linhas.ValorCampo(lat).Nulo() || linhas.ValorCampo(lng).Nulo()) continue;
    GLatLng l;
    l.Latitude = linhas.ValorCampo(lat).ComoDecimal() / 1e6;
    l.Longitude = linhas.ValorCampo(lng).ComoDecimal() / 1e6;
    p.Items.push_back(l);
  }
  for (auto& [chave, p] : pontos) areas[chave] = std::make_shared<GPolygon>(std::move(p), "{}");
}

void CasarParadas(std::vector<TEventoParada>& eventos, std::vector<TCandidatoVisita>& candidatos,
                  const TBuscaArea& buscarArea) {
  for (auto& e : eventos) {
    TCandidatoVisita* achado = nullptr;
    for (auto& c : candidatos) {
      if (std::fabs(c.Lugar.Latitude - e.Latitude) > 0.01 || std::fabs(c.Lugar.Longitude - e.Longitude) > 0.01)
        continue;
      auto area = buscarArea ? buscarArea(c.Lugar.Codigo, c.Lugar.Tipo) : nullptr;
      const TPontoHistorico p{e.DataHora, e.Latitude, e.Longitude};
      const bool casa = area ? NaArea(p, *area) : c.Lugar.Raio > DistanciaLugar(p, c.Lugar);
      if (casa) {
        c.Lugar.Area = area;
        achado = &c;
        break;
      }
    }
    if (achado) {
      e.Descricao = achado->Descricao;
      e.ChaveEstrangeira = achado->ChaveEstrangeira;
      e.Endereco = achado->Endereco;
      e.Lugar = achado->Lugar;
      e.TipoRef = achado->Lugar.Tipo == 'C' ? TTipoParada::Cliente : TTipoParada::Referencia;
      achado->Visitado = true;
    } else {
      e.Descricao = "Parada Desconhecida";
      e.TipoRef = TTipoParada::Desconhecida;
    }
  }
}

TDateTime BuscarSaidaParada(const std::vector<TPontoHistorico>& h, TDateTime parada, const TLugarVisita& l) {
  for (const auto& p : h) {
    if (p.DataHora <= parada) continue;
    const bool fora = l.Area ? !NaArea(p, *l.Area) : DistanciaLugar(p, l) > l.Raio;
    if (fora) return p.DataHora;
  }
  return 0;
}

std::optional<TDateTime> BuscarHistoricoInicio(const std::vector<TPontoHistorico>& h, TDateTime chegada,
                                               TDateTime desde, const TLugarVisita& l) {
  std::vector<const TPontoHistorico*> pontos;
  for (const auto& p : h)
    if (p.DataHora >= desde && p.DataHora < chegada) pontos.push_back(&p);
  std::stable_sort(pontos.begin(), pontos.end(),
                   [](const TPontoHistorico* a, const TPontoHistorico* b) { return a->DataHora > b->DataHora; });
  const TPasseio r = Caminhar(
      pontos.size(), [&](size_t i) -> const TPontoHistorico& { return *pontos[i]; }, l, false);
  if (r.Resultado == TPasseio::Hora) return r.DataHora;
  return std::nullopt;
}

TFimHistorico BuscarHistoricoFim(const std::vector<TPontoHistorico>& h, TDateTime saida, const TLugarVisita& l) {
  // The history comes by time: the points after the departure are its tail.
  auto ini =
      std::upper_bound(h.begin(), h.end(), saida, [](TDateTime t, const TPontoHistorico& p) { return t < p.DataHora; });
  const size_t primeiro = static_cast<size_t>(ini - h.begin());
  const TPasseio r = Caminhar(
      h.size() - primeiro, [&](size_t i) -> const TPontoHistorico& { return h[primeiro + i]; }, l, true);
  switch (r.Resultado) {
    case TPasseio::Hora: return {TFimHistorico::Hora, r.DataHora};
    case TPasseio::TodosNoLugar: return {TFimHistorico::NuncaSaiu, 0};
    case TPasseio::PrimeiroFora: return {TFimHistorico::SaiuLogo, 0};
    case TPasseio::Vazio: break;
  }
  return {TFimHistorico::SemHistorico, 0};
}

std::vector<TLinhaVisitaVeiculo> MontarSintetico(std::vector<TEventoParada> ev, const std::vector<TPontoHistorico>& h) {
  std::vector<TLinhaVisitaVeiculo> linhas;
  while (!ev.empty()) {
    const TEventoParada e = ev.front();
    if (e.TipoRef == TTipoParada::Desconhecida) {
      TLinhaVisitaVeiculo r = LinhaDesconhecida(e);
      ev.erase(ev.begin());
      if (e.Sincronizado) {
        r.Saida = e.DataHoraFim;
        r.Sincronizado = true;
      } else {
        SaidaDoProximo(ev, r);
      }
      linhas.push_back(std::move(r));
      continue;
    }
    const TDateTime d = BuscarSaidaParada(h, e.DataHora, e.Lugar);
    if (d == 0 && !e.Sincronizado) {
      TLinhaVisitaVeiculo r = LinhaConhecida(e);
      if (HaPontoApos(h, e.DataHora)) {
        // The history keeps the vehicle at the place to its end: no departure, and the walk ends.
        linhas.push_back(std::move(r));
        break;
      }
      // No history after the stop tells nothing: the next event is the departure.
      ev.erase(ev.begin());
      SaidaDoProximo(ev, r);
      linhas.push_back(std::move(r));
      continue;
    }
    TLinhaVisitaVeiculo r = LinhaConhecida(e);
    ev.erase(ev.begin());
    if (e.Sincronizado) {
      r.Saida = e.DataHoraFim;
      r.Sincronizado = true;
      while (!ev.empty() && ev.front().Descricao == r.Referencia && ev.front().DataHoraFim > r.Saida) {
        r.Saida = ev.front().DataHoraFim;
        ev.erase(ev.begin());
      }
    } else if (!ev.empty()) {
      size_t ate = 0;  // the events at or before the history's departure lead the list
      while (ate < ev.size() && ev[ate].DataHora <= d) ++ate;
      if (ate > 0) {
        const TEventoParada ultimo = ev[ate - 1];
        r.Saida = ultimo.DataHora;
        ev.erase(ev.begin() + static_cast<std::ptrdiff_t>(ate - 1));
        ApagarAnterioresA(ev, r.Saida);
        if (ultimo.TipoEvento == "NPI") {
          r.Saida = 0;
          SaidaDoProximo(ev, r);
        }
      } else {
        const TEventoParada n = ev.front();
        ev.erase(ev.begin());
        if (n.TipoEvento == "NPI") {
          if (ev.size() >= 3) SaidaDoProximo(ev, r);
        } else {
          r.Saida = n.DataHora;
        }
        ApagarAnterioresA(ev, r.Saida);
      }
    }
    linhas.push_back(std::move(r));
  }
  return linhas;
}

void RefinarSintetico(std::vector<TLinhaVisitaVeiculo>& linhas, const std::vector<TPontoHistorico>& h) {
  OrdenarPorChegada(linhas);
  TDateTime anterior = 0;
  for (size_t i = 0; i < linhas.size(); ++i) {
    TLinhaVisitaVeiculo& r = linhas[i];
    if (r.Tipo != 'E') {
      const auto a = BuscarHistoricoInicio(h, r.Chegada, anterior, r.Lugar);
      if (a && *a > 0) r.Chegada = *a;
      if (r.Saida > 0) {
        const TFimHistorico f = BuscarHistoricoFim(h, r.Saida, r.Lugar);
        if (f.Resultado == TFimHistorico::Hora) {
          r.Saida = f.DataHora;
        } else if (f.Resultado == TFimHistorico::NuncaSaiu && !r.Sincronizado) {
          r.Saida = 0;
          linhas.resize(i + 1);
          break;
        }
      }
    }
    anterior = r.Saida;
  }
  OrdenarPorChegada(linhas);
}

void FundirSintetico(std::vector<TLinhaVisitaVeiculo>& linhas) {
  OrdenarPorChegada(linhas);
  for (size_t i = 0; i < linhas.size(); ++i) {
    TLinhaVisitaVeiculo& a = linhas[i];
    while (i + 1 < linhas.size()) {
      const TLinhaVisitaVeiculo& b = linhas[i + 1];
      if (b.Referencia != a.Referencia || !(b.Chegada < a.Saida) || b.Chegada == a.Chegada) break;
      if (b.Saida > a.Saida) a.Saida = b.Saida;
      linhas.erase(linhas.begin() + static_cast<std::ptrdiff_t>(i + 1));
    }
  }
}

std::vector<TLinhaVisitaVeiculo> MontarAnalitico(const std::vector<TEventoParada>& ev) {
  std::vector<TLinhaVisitaVeiculo> linhas;
  for (size_t i = 0; i < ev.size(); ++i) {
    const TEventoParada& e = ev[i];
    TLinhaVisitaVeiculo r;
    if (e.TipoRef == TTipoParada::Desconhecida) {
      r = LinhaDesconhecida(e);
    } else {
      r = LinhaDoEvento(e);
      r.Tipo = e.TipoRef == TTipoParada::Cliente ? 'C' : 'R';
    }
    if (e.Sincronizado) {
      r.Saida = e.DataHoraFim;
      r.Sincronizado = true;
    } else if (i + 1 < ev.size()) {
      r.Saida = ev[++i].DataHora;
    }
    linhas.push_back(std::move(r));
  }
  return linhas;
}

std::vector<TLinhaVisitaVeiculo> MontarAlarmes(const std::vector<TAlarmeVisita>& alarmes, const TBuscaPai& buscarPai) {
  struct TLinhaAlarme {
    TAlarmeVisita Alarme;
    std::string Descricao, Chave;
  };
  std::vector<TLinhaAlarme> linhas;
  std::vector<std::string> pendentes;  // sorted: each lookup is a binary search
  auto novaLinha = [&](const TAlarmeVisita& g) -> TLinhaAlarme& {
    TLinhaAlarme l{g,
                   !g.Justificativa.empty()      ? g.Justificativa
                   : !g.DescricaoUsuario.empty() ? g.DescricaoUsuario
                                                 : g.Alarme,
                   g.TipoDispositivo + "_" + g.EventoConcatenado};
    linhas.push_back(std::move(l));
    return linhas.back();
  };
  for (const auto& g : alarmes) {
    if (g.TipoEvento == "NPI" || g.TipoEvento == "NPF") continue;
    if (g.Sincronizado) {
      novaLinha(g);
      continue;
    }
    const std::string chave = g.TipoDispositivo + "_" + g.Identificador;
    auto pos = std::lower_bound(pendentes.begin(), pendentes.end(), chave);
    if (pos != pendentes.end() && *pos == chave) {
      for (auto& l : linhas)
        if (l.Chave == chave) {
          l.Alarme.DataHoraFim = g.DataHora;
          l.Chave.clear();
          break;
        }
      pendentes.erase(pos);
    }
    TLinhaAlarme& l = novaLinha(g);
    l.Alarme.DataHoraFim = 0;
    if (g.EventoConcatenado.empty()) {
      if (buscarPai) {
        const std::string pai = buscarPai(g.Identificador);
        if (!pai.empty()) l.Descricao = pai;
      }
    } else {
      const std::string abre = g.TipoDispositivo + "_" + g.EventoConcatenado;
      auto p = std::lower_bound(pendentes.begin(), pendentes.end(), abre);
      if (p == pendentes.end() || *p != abre) pendentes.insert(p, abre);
    }
  }
  std::vector<TLinhaVisitaVeiculo> r;
  for (const auto& la : linhas) {
    const TAlarmeVisita& g = la.Alarme;
    TLinhaVisitaVeiculo v;
    v.Codigo = g.Codigo;
    v.Referencia = NomeAlarmeVisita(la.Descricao, g.Velocidade);
    v.Observacao = g.Observacao;
    v.Latitude = g.Latitude;
    v.Longitude = g.Longitude;
    v.Chegada = g.DataHora > 0 ? g.DataHora : 0;
    v.Saida = g.DataHoraFim > 0 ? g.DataHoraFim : 0;
    v.Tipo = 'A';
    v.NaListaPosicoes = true;
    r.push_back(std::move(v));
  }
  return r;
}

void CalcularIntervalos(std::vector<TLinhaVisitaVeiculo>& linhas, const std::vector<TPontoHistorico>& h) {
  OrdenarPorChegada(linhas);
  for (size_t i = 0; i < linhas.size(); ++i) {
    TLinhaVisitaVeiculo& r = linhas[i];
    r.PermanenciaFiltro = r.Saida - r.Chegada;
    if (i + 1 >= linhas.size()) continue;
    TLinhaVisitaVeiculo& n = linhas[i + 1];
    n.Intervalo = n.Chegada - r.Saida;
    if (h.empty()) continue;
    double total = 0, lat = r.Latitude, lon = r.Longitude;
    for (const auto& p : h) {
      if (p.DataHora <= r.Saida || p.DataHora >= n.Chegada) continue;
      total += Distancia(lat, lon, p.Latitude, p.Longitude);
      lat = p.Latitude;
      lon = p.Longitude;
    }
    n.Distancia = total;
  }
}

std::string BuscarReferenciaProxima(const std::vector<TPontoPosicionamento>& pontos, double latitude,
                                    double longitude) {
  if (pontos.empty()) return {};
  std::vector<const TPontoPosicionamento*> noQuadrado;
  for (double meio = 0.001; noQuadrado.empty(); meio *= 2)
    for (const auto& p : pontos)
      if (std::fabs(p.Latitude - latitude) <= meio && std::fabs(p.Longitude - longitude) <= meio)
        noQuadrado.push_back(&p);
  const TPontoPosicionamento* melhor = nullptr;
  double menor = 0;
  for (const auto* p : noQuadrado) {
    const double d = Distancia(latitude, longitude, p->Latitude, p->Longitude) - p->Raio;
    if (!melhor || d < menor) {
      melhor = p;
      menor = d;
    }
  }
  if (menor <= 0) return melhor->Descricao;
  char numero[64];
  const bool km = std::trunc(menor) >= 1000;
  std::snprintf(numero, sizeof numero, "%.2f", km ? menor / 1000 : menor);
  std::string n = numero;
  std::replace(n.begin(), n.end(), '.', ',');
  return "A " + n + (km ? " km de " : " m de ") + melhor->Descricao;
}

void AnotarReferenciasProximas(std::vector<TLinhaVisitaVeiculo>& linhas,
                               const std::vector<TPontoPosicionamento>& pontos) {
  for (auto& r : linhas) {
    if (!r.NaListaPosicoes || r.Anotada) continue;
    r.Anotada = true;
    const std::string t = BuscarReferenciaProxima(pontos, r.Latitude, r.Longitude);
    if (!t.empty()) r.Endereco += " [" + t + "]";
  }
}

std::vector<TLinhaVisitaVeiculo> LugaresNaoVisitados(const std::vector<TCandidatoVisita>& candidatos) {
  std::vector<TLinhaVisitaVeiculo> r;
  for (const auto& c : candidatos) {
    if (c.Visitado) continue;
    TLinhaVisitaVeiculo l;
    l.Codigo = c.Lugar.Codigo;
    l.Referencia = c.Descricao;
    l.ChaveEstrangeira = c.ChaveEstrangeira;
    l.Latitude = c.Lugar.Latitude;
    l.Longitude = c.Lugar.Longitude;
    l.Cumprida = false;
    l.Visita = "C";
    l.Tipo = 0;
    l.Raio = c.Lugar.Raio;
    l.Endereco = c.Endereco;
    r.push_back(std::move(l));
  }
  return r;
}

bool PassaPermanencia(const TLinhaVisitaVeiculo& linha, TDateTime minimo) {
  return linha.Tipo == 'A' || linha.Saida == 0 || linha.PermanenciaFiltro >= minimo;
}

TVisitasVeiculo MontarVisitasVeiculo(TEntradaVisitas e, const TBuscaArea& buscarArea, const TBuscaPai& buscarPai) {
  TVisitasVeiculo r;
  LimparTiposRepetidos(e.Eventos);
  CasarParadas(e.Eventos, e.Candidatos, buscarArea);
  if (e.Sintetico) {
    r.Linhas = MontarSintetico(std::move(e.Eventos), e.Historico);
    RefinarSintetico(r.Linhas, e.Historico);
    FundirSintetico(r.Linhas);
  } else {
    r.Linhas = MontarAnalitico(e.Eventos);
  }
  r.Paradas = static_cast<int>(r.Linhas.size());
  AnotarReferenciasProximas(r.Linhas, e.Posicionamento);
  if (!e.Alarmes.empty()) {
    auto alarmes = MontarAlarmes(e.Alarmes, buscarPai);
    AnotarReferenciasProximas(alarmes, e.Posicionamento);
    r.Linhas.insert(r.Linhas.end(), std::make_move_iterator(alarmes.begin()), std::make_move_iterator(alarmes.end()));
  }
  CalcularIntervalos(r.Linhas, e.Historico);
  r.Candidatos = std::move(e.Candidatos);
  return r;
}

}  // namespace cliente::visitas
