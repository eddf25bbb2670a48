#include "cliente/roteirizacao/uCircuitosServicos.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace cliente::roteirizacao::distribuicao {

namespace {

const double kOitoMinutos = 8.0 / 1440;

// An order that came without a deadline carries its day's 23:59:59 (the loading's default): it
// has no deadline to keep apart from another's, so the spread does not apply to it. Were it
// applied, every such order would keep every other out of the circuits but the last
// collaborator's, and a batch without deadlines would be left almost wholly undistributed.
bool SemPrazo(double t) { return std::llround((t - std::floor(t)) * 86400) == 86399; }

bool IguaisSemCaixa(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

int Micro(double graus) { return static_cast<int>(std::lround(graus * 1e6)); }

// The box of half-size h (millionths of a degree) around (y, x), and the collaborator's types
// still to place (none: any type).
struct Caixa {
  long long y, x, h;
  bool Contem(const TServicoCircuito& s) const {
    return s.LatInt <= y + h && s.LatInt >= y - h && s.LngInt >= x - h && s.LngInt <= x + h;
  }
};

std::vector<std::string> FiltroTipos(const TColaboradorCircuito& c) {
  std::vector<std::string> tipos;
  for (const auto& t : c.Tipos)
    if (t.Qtde > 0) tipos.push_back(t.Servico);
  return tipos;
}

bool DoTipo(const std::vector<std::string>& tipos, const TServicoCircuito& s) {
  return tipos.empty() || std::find(tipos.begin(), tipos.end(), s.Servico) != tipos.end();
}

std::vector<int> Selecionar(const std::vector<TServicoCircuito>& s, const Caixa& caixa,
                            const std::vector<std::string>& tipos) {
  std::vector<int> r;
  for (size_t i = 0; i < s.size(); ++i)
    if (caixa.Contem(s[i]) && DoTipo(tipos, s[i])) r.push_back(s[i].Id);
  return r;
}

TTipoQtde* TipoDe(TColaboradorCircuito& c, const std::string& servico) {
  for (auto& t : c.Tipos)
    if (IguaisSemCaixa(t.Servico, servico)) return &t;
  return nullptr;
}

}  // namespace

double DistanciaMetros(double lat1, double lng1, double lat2, double lng2) {
  const double rad = M_PI / 180;
  const double dlat = (lat2 - lat1) * rad, dlng = (lng2 - lng1) * rad;
  const double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
                   std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dlng / 2) * std::sin(dlng / 2);
  return 2 * 6371000.0 * std::asin(std::min(1.0, std::sqrt(a)));
}

TResultadoCircuitos MontarCircuitos(std::vector<TServicoCircuito> s, int codigoArea, const std::string& area,
                                    std::vector<TColaboradorCircuito>& c,
                                    const std::function<void(const std::string&)>& rastro) {
  TResultadoCircuitos res;
  auto log = [&](const std::string& l) {
    if (rastro) rastro(l);
  };
  if (s.empty()) {
    res.Mensagem = "Não há clientes na área \"" + area + "\"";
    return res;
  }
  if (c.empty()) {
    res.Mensagem = "Não há colaboradores na área: " + area;
    return res;
  }
  const int n = static_cast<int>(s.size()), k = static_cast<int>(c.size());
  log("MontarCircuitos " + std::to_string(n) + " clientes, " + std::to_string(k) + " colaboradores, cota " +
      std::to_string(n / k));

  double minLat = 1e9, maxLat = -1e9, minLng = 1e9, maxLng = -1e9;
  auto estender = [&](double lat, double lng) {
    minLat = std::min(minLat, lat), maxLat = std::max(maxLat, lat);
    minLng = std::min(minLng, lng), maxLng = std::max(maxLng, lng);
  };
  for (const auto& x : s) estender(x.Lat, x.Lng);
  for (const auto& x : c) estender(x.Lat, x.Lng);
  const double d = std::round(DistanciaMetros(minLat, minLng, maxLat, maxLng) / 2) + 1;
  const double limiteBusca = 2 * d;
  double limiteCrescimento = 2 * d;

  auto tirar = [&](int id) {
    auto it = std::find_if(s.begin(), s.end(), [&](const auto& x) { return x.Id == id; });
    TServicoCircuito v = *it;
    s.erase(it);
    return v;
  };
  auto localizar = [&](int id) { return std::find_if(s.begin(), s.end(), [&](const auto& x) { return x.Id == id; }); };

  // First start: the nearest box around the first collaborator that selects a service.
  int j = 0;
  std::vector<std::string> tipos = FiltroTipos(c[0]);
  std::vector<int> selecao;
  // The box last selected: the next collaborator first looks for its start in it, with its types.
  Caixa atual{Micro(c[0].Lat), Micro(c[0].Lng), 450};
  selecao = Selecionar(s, atual, tipos);
  for (int r = 50; selecao.empty() && r <= limiteBusca + 50; r += 50) {
    atual.h = 9LL * r + 450;
    selecao = Selecionar(s, atual, tipos);
  }
  if (selecao.empty()) {
    log("Nenhum serviço ao alcance do primeiro colaborador " + c[0].Matricula + ": " + std::to_string(s.size()) +
        " serviços ficaram fora dos circuitos");
    res.ForaDosCircuitos = s;
    return res;
  }
  const int primeiroDeTodos = selecao.front();
  int inicioAtual = primeiroDeTodos;
  std::set<int> escolhidos;
  std::vector<TCircuito> trabalho;  // closed circuits so far
  int r = 0;
  // Circuits closed when the search last gave up: a restart that gets no further stops the cut.
  int fechadosAoDesistir = -1;
  bool primeiraTentativa = true;  // the first collaborator tries other starts once its first fails

  auto devolver = [&](TCircuito& circ) {
    for (auto& x : circ.Servicos) {
      s.push_back(x.Servico);
      auto& dono = *std::find_if(c.begin(), c.end(), [&](const auto& y) { return y.Matricula == circ.Matricula; });
      if (auto* t = TipoDe(dono, x.Servico.Servico)) t->Qtde += 1;
    }
  };

  while (static_cast<int>(trabalho.size()) < k && !s.empty()) {
    j = static_cast<int>(trabalho.size());
    auto& col = c[j];
    int inicio = 0;
    if (j == 0 && primeiraTentativa) {
      inicio = primeiroDeTodos;
      primeiraTentativa = false;
    } else {
      if (escolhidos.empty()) escolhidos.insert(inicioAtual);
      bool achou = false;
      while (!achou) {
        for (int id : selecao)
          if (!escolhidos.count(id) && localizar(id) != s.end()) {
            inicio = id;
            achou = true;
            break;
          }
        if (achou) break;
        r += 500;
        if (r > limiteBusca) {
          if (trabalho.empty() || static_cast<int>(trabalho.size()) <= fechadosAoDesistir) {
            log(std::to_string(s.size()) + " serviços da área " + area +
                " ficaram fora dos circuitos: o recomeço não fechou mais nenhum circuito");
            res.ForaDosCircuitos = s;
            res.Circuitos = trabalho;
            for (auto& circ : res.Circuitos) circ.Distancia /= 1000;
            return res;
          }
          fechadosAoDesistir = static_cast<int>(trabalho.size());
          log("Recomeçando os circuitos da área " + area + " pelo segundo colaborador");
          for (size_t q = 1; q < trabalho.size(); ++q) devolver(trabalho[q]);
          trabalho.resize(1);
          limiteCrescimento += trabalho[0].Raio;
          escolhidos = {primeiroDeTodos};
          r = 0;
          break;
        }
        atual = Caixa{Micro(col.Lat), Micro(col.Lng), 9LL * r};
        selecao = Selecionar(s, atual, tipos);
      }
      if (!achou) {
        if (k < 2) break;
        tipos = FiltroTipos(c[1]);
        atual = Caixa{Micro(c[1].Lat), Micro(c[1].Lng), 0};
        selecao = Selecionar(s, atual, tipos);
        continue;
      }
    }
    escolhidos.insert(inicio);
    inicioAtual = inicio;
    TCircuito circ;
    circ.Id = static_cast<int>(trabalho.size());
    circ.Matricula = col.Matricula;
    circ.Cliente = inicio;
    circ.CodigoArea = codigoArea;
    circ.Area = area;
    const TServicoCircuito partida = tirar(inicio);
    circ.Lat = partida.Lat;
    circ.Lng = partida.Lng;
    circ.Servicos.push_back({partida, 0, partida.Lat, partida.Lng});
    int i = 1;
    const bool ultimo = j == k - 1;
    int g = 0;
    double soma = 0;
    for (; !s.empty() && i < col.QtdeServicos && g < limiteCrescimento; g += 500) {
      atual = Caixa{partida.LatInt, partida.LngInt, 9LL * g + 4500};
      const auto ids = Selecionar(s, atual, tipos);
      for (int id : ids) {
        if (i >= col.QtdeServicos) break;
        const auto it = localizar(id);
        const double t = it->DataHoraIndicador;
        auto perto = [&](const TCircuito& x) {
          return std::any_of(x.Servicos.begin(), x.Servicos.end(), [&](const auto& y) {
            const double u = y.Servico.DataHoraIndicador;
            return !SemPrazo(u) && u > t - kOitoMinutos && u < t + kOitoMinutos;
          });
        };
        if (!ultimo && !SemPrazo(t) && (perto(circ) || std::any_of(trabalho.begin(), trabalho.end(), perto))) continue;
        const double dist = DistanciaMetros(partida.Lat, partida.Lng, it->Lat, it->Lng);
        if (auto* tp = TipoDe(col, it->Servico)) tp->Qtde -= 1;
        circ.Servicos.push_back({tirar(id), dist, partida.Lat, partida.Lng});
        soma += dist;
        ++i;
      }
    }
    if (i >= col.QtdeServicos || s.empty()) {
      circ.NrClientes = i;
      circ.Distancia = soma;
      circ.Raio = g;
      if (trabalho.empty() && g > 0) limiteCrescimento = 2.0 * g;
      trabalho.push_back(std::move(circ));
      escolhidos.clear();
      r = 0;
      if (static_cast<int>(trabalho.size()) < k) {
        const auto& prox = c[trabalho.size()];
        tipos = FiltroTipos(prox);
        selecao = Selecionar(s, atual, tipos);
      }
    } else {
      devolver(circ);
    }
  }
  res.Circuitos = trabalho;
  for (auto& circ : res.Circuitos) circ.Distancia /= 1000;
  res.ForaDosCircuitos = s;
  if (!s.empty()) log(std::to_string(s.size()) + " serviços da área " + area + " ficaram fora dos circuitos");
  return res;
}

}  // namespace cliente::roteirizacao::distribuicao
