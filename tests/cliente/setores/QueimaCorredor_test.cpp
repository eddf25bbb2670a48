// The corridor burn over a local pacman table: the points a step covers burn once, the ones off
// the corridor or already burnt stay, a one-point track burns nothing, the gauge and the yield
// follow the steps, and on random tracks the burn equals the corridor's own filter text applied
// to the table step by step (the box the in-memory candidates must reproduce).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cliente/rastreio/uQueimaCorredor.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using cliente::setores::QueimarCorredor;
using cliente::web::GArrayLatLng;
using cliente::web::GLatLng;
using tabelas::DefCampo;
using tabelas::Tabela;
using tabelas::TipoCampo;

DefCampo C(const char* nome, TipoCampo tipo) {
  DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  return c;
}

struct TPonto {
  int Codigo;
  double Lat, Lng;
  int Raio = 25;
  const char* Queimado = "F";
};

void CriarPacman(Tabela& t, const std::vector<TPonto>& pontos) {
  t.CriarLocal({C("CODIGO", TipoCampo::Inteiro), C("LATITUDE", TipoCampo::Inteiro), C("LONGITUDE", TipoCampo::Inteiro),
                C("RAIO", TipoCampo::Inteiro), C("TIPO", TipoCampo::Texto), C("QUEIMADO", TipoCampo::Texto)});
  for (const auto& p : pontos) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", p.Codigo);
    t.DefinirValor("LATITUDE", static_cast<int64_t>(std::llround(p.Lat * 1e6)));
    t.DefinirValor("LONGITUDE", static_cast<int64_t>(std::llround(p.Lng * 1e6)));
    t.DefinirValor("RAIO", p.Raio);
    t.DefinirValor("TIPO", std::string("DS"));
    t.DefinirValor("QUEIMADO", std::string(p.Queimado));
    t.Gravar();
  }
}

void CriarVisitados(Tabela& t) { t.CriarLocal({C("Codigo", TipoCampo::Inteiro)}); }

GArrayLatLng Trilha(const std::vector<std::pair<double, double>>& pontos) {
  GArrayLatLng a;
  for (auto [lat, lng] : pontos) {
    GLatLng p;
    p.Latitude = lat;
    p.Longitude = lng;
    a.Add(p);
  }
  return a;
}

std::vector<int> Marcados(Tabela& t, const char* valor) {
  std::vector<int> r;
  for (t.Primeiro(); !t.Eof(); t.Proximo())
    if (t.ValorCampo("QUEIMADO").ComoTexto() == valor)
      r.push_back(static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro()));
  return r;
}

std::vector<int> Codigos(Tabela& t) {
  std::vector<int> r;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) r.push_back(static_cast<int>(t.ValorCampo("Codigo").ComoInteiro()));
  return r;
}

// A track eastwards along -23.5 for about 200 m: on the line, 11 m beside it, 110 m off, beyond
// its end, and one burnt before.
const std::vector<TPonto> kPontos = {{1, -23.5, -46.5995},
                                     {2, -23.5001, -46.599},
                                     {3, -23.501, -46.599},
                                     {4, -23.5, -46.590},
                                     {5, -23.5, -46.5985, 25, "T"}};

TEST(QueimaCorredor, QueimaOQueOCorredorCobreUmaVez) {
  Tabela pacman, visitados;
  CriarPacman(pacman, kPontos);
  CriarVisitados(visitados);
  // The track runs over the same stretch twice: the points burn once.
  const GArrayLatLng ida = Trilha({{-23.5, -46.600}, {-23.5, -46.599}, {-23.5, -46.598}});
  const GArrayLatLng volta = Trilha({{-23.5, -46.598}, {-23.5, -46.600}});
  const auto r = QueimarCorredor(pacman, &visitados, {&ida, &volta});
  EXPECT_EQ(r.Passos, 3);
  EXPECT_EQ(r.Queimados, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(Marcados(pacman, "T"), (std::vector<int>{1, 2, 5}));
  EXPECT_EQ(Marcados(pacman, "F"), (std::vector<int>{3, 4}));
  EXPECT_EQ(Codigos(visitados), (std::vector<int>{1, 2}));
  EXPECT_FALSE(pacman.Filtrado());
}

TEST(QueimaCorredor, CasosSemQueima) {
  struct TCaso {
    const char* nome;
    std::vector<std::pair<double, double>> trilha;
  };
  const std::vector<TCaso> casos = {
      {"one point on a pacman point", {{-23.5, -46.5995}}},
      {"no point", {}},
      {"a step 110 m north of every point", {{-23.499, -46.600}, {-23.499, -46.598}}},
  };
  for (const auto& c : casos) {
    Tabela pacman;
    CriarPacman(pacman, kPontos);
    const GArrayLatLng t = Trilha(c.trilha);
    const auto r = QueimarCorredor(pacman, nullptr, {&t, nullptr});
    EXPECT_TRUE(r.Queimados.empty()) << c.nome;
    EXPECT_EQ(Marcados(pacman, "T"), (std::vector<int>{5})) << c.nome;
  }
}

TEST(QueimaCorredor, MedidorECederAcompanhamOsPassos) {
  Tabela pacman;
  CriarPacman(pacman, kPontos);
  GArrayLatLng t;
  for (int i = 0; i <= 10; ++i) {
    GLatLng p;
    p.Latitude = -23.5;
    p.Longitude = -46.600 + i * 0.0002;
    t.Add(p);
  }
  std::vector<int64_t> passos;
  int cedidos = 0;
  cliente::setores::TOpcoesQueima o;
  o.AoPasso = [&](int64_t n) { passos.push_back(n); };
  o.Ceder = [&] { ++cedidos; };
  o.CederACada = 4;
  const auto r = QueimarCorredor(pacman, nullptr, {&t}, o);
  EXPECT_EQ(r.Passos, 10);
  EXPECT_EQ(cliente::setores::PassosTrilhas({&t, &t}), 20);
  ASSERT_EQ(passos.size(), 10u);
  EXPECT_EQ(passos.front(), 1);
  EXPECT_EQ(passos.back(), 10);
  EXPECT_EQ(cedidos, 2);
}

// The landed corridor used as its filter text says, one step at a time over the table.
std::vector<int32_t> PelaTabela(Tabela& pacman, Tabela& visitados, const std::vector<const GArrayLatLng*>& trilhas) {
  for (const GArrayLatLng* v : trilhas)
    for (int i = 1; i < v->Count(); ++i) {
      cliente::web::TAreaPontos area(v->Items[static_cast<size_t>(i - 1)], v->Items[static_cast<size_t>(i)],
                                     cliente::setores::kLarguraCorredor);
      pacman.DefinirFiltro(area.toFilter());
      pacman.DefinirFiltrado(true);
      for (pacman.Primeiro(); !pacman.Eof(); pacman.Proximo())
        area.Add(cliente::web::TAreaPontos::TCandidato{static_cast<int32_t>(pacman.ValorCampo("CODIGO").ComoInteiro()),
                                                       pacman.ValorCampo("LATITUDE").ComoInteiro() / 1000000.0,
                                                       pacman.ValorCampo("LONGITUDE").ComoInteiro() / 1000000.0,
                                                       static_cast<int32_t>(pacman.ValorCampo("RAIO").ComoInteiro())});
      pacman.DefinirFiltrado(false);
      pacman.DefinirFiltro("");
      if (area.Count() > 0) area.Queimar(pacman, visitados);
      pacman.DefinirFiltrado(false);
      pacman.DefinirFiltro("");
    }
  std::vector<int32_t> r;
  for (visitados.Primeiro(); !visitados.Eof(); visitados.Proximo())
    r.push_back(static_cast<int32_t>(visitados.ValorCampo("Codigo").ComoInteiro()));
  return r;
}

// Random points and tracks, each track starting on a point: the same burns as the filter,
// whether the points lie dense (looked up by cells, short steps), sparse with long steps (a box
// covering more cells than there are points) or too spread out for cells.
TEST(QueimaCorredor, IgualAoFiltroDoCorredorEmTrilhasAleatorias) {
  struct Caso {
    double espalhamento, passo;
  };
  std::mt19937 gerador(80);
  for (const auto& c : std::vector<Caso>{{0.01, 0.0004}, {0.025, 0.03}, {0.1, 0.0004}}) {
    std::uniform_real_distribution<double> lat(-23.5 - c.espalhamento, -23.5 + c.espalhamento),
        lng(-46.6 - c.espalhamento, -46.6 + c.espalhamento), passo(-c.passo, c.passo);
    std::uniform_int_distribution<int> raio(5, 50), inicio(0, 399);
    for (int rodada = 0; rodada < 5; ++rodada) {
      std::vector<TPonto> pontos;
      for (int i = 0; i < 400; ++i) pontos.push_back({i + 1, lat(gerador), lng(gerador), raio(gerador)});
      std::vector<GArrayLatLng> trilhas(3);
      for (auto& t : trilhas) {
        const TPonto& primeiro = pontos[static_cast<size_t>(inicio(gerador))];
        GLatLng p;
        p.Latitude = primeiro.Lat;
        p.Longitude = primeiro.Lng;
        for (int i = 0; i < 300; ++i) {
          t.Add(p);
          p.Latitude += passo(gerador);
          p.Longitude += passo(gerador);
        }
      }
      std::vector<const GArrayLatLng*> ptrs;
      for (const auto& t : trilhas) ptrs.push_back(&t);
      Tabela a, b, va, vb;
      CriarPacman(a, pontos);
      CriarPacman(b, pontos);
      CriarVisitados(va);
      CriarVisitados(vb);
      const auto r = QueimarCorredor(a, &va, ptrs);
      const auto esperado = PelaTabela(b, vb, ptrs);
      ASSERT_FALSE(esperado.empty()) << c.espalhamento << " " << rodada;
      EXPECT_EQ(r.Queimados, esperado) << c.espalhamento << " " << rodada;
      EXPECT_EQ(Marcados(a, "T"), Marcados(b, "T")) << c.espalhamento << " " << rodada;
    }
  }
}

}  // namespace
