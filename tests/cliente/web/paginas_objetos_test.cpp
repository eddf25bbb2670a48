// The web-map model's own JSON on the page: a sector of two areas, five pacman points coloured by
// burnt state, a 1,000-point track about 10 m a step (thinned by the model) and 100 vehicle
// markers, counted by the page; a vehicle moved by its position update lands where it was sent.
#include "tests/cliente/web/paginas_suporte.h"

#include <cmath>

#include "cliente/web/modelo/uAreasCorrecao.h"
#include "cliente/web/modelo/unGoogle.h"
#include "cliente/web/uCorrecaoPagina.h"
#include "contrato/ServidorDataBase_Intf.h"

namespace teste_paginas {
namespace {

using namespace cliente::web;

QString Lista2(const char* camada, Json objeto) {
  Json a = Json::array();
  a.push_back(camada);
  a.push_back(std::move(objeto));
  return QString::fromStdString(a.dump());
}

TEST(PaginaMapa, ObjetosFeitosPeloModeloContadosNaPagina) {
  TPaginaCarregada p;
  ASSERT_TRUE(p.Pronta());

  GSetor setor;
  setor.Codigo = 12;
  for (int a = 0; a < 2; ++a) {
    GArrayLatLng pontos;
    for (int k = 0; k < 5; ++k)
      pontos.AddPonto(-25.43 + a * 0.02 + 0.01 * std::cos(k * 1.2566), -49.27 + 0.01 * std::sin(k * 1.2566), 0, 0, 0,
                      "", "");
    setor.Areas.Itens.push_back(
        std::make_unique<GPolygon>(std::move(pontos), "{strokeColor:\"#0000FF\",fillOpacity:0.3}"));
  }
  GArrayPacman pacman;
  pacman.ColorirQueimados = true;
  for (int i = 0; i < 5; ++i) {
    auto pm = std::make_unique<GPacman>();
    pm->Codigo = i + 1;
    pm->Sequencia = i + 1;
    pm->Tipo = "DS";
    pm->Rua = "Rua \"<b>\" & cia";
    SetarGLatLng(pm->Posicao, -25.43 + i * 0.001, -49.27);
    pm->Raio = 25;
    pm->Queimado = i < 2;
    pacman.Itens.push_back(std::move(pm));
  }
  GArrayLatLng trilha;
  for (int i = 0; i < 1000; ++i)  // about 10 m a step north, weaving east and west
    trilha.AddPonto(-25.43 + i * 0.00009, -49.27 + 0.0005 * std::sin(i / 15.0), 0, 0, 0, "", "");
  GHistorico historico(std::move(trilha), "{strokeColor:\"#FF0000\",strokeWeight:3}");
  TListaVeiculosGoogle veiculos;
  for (int i = 1; i <= 100; ++i) {
    auto v = std::make_unique<TVeiculoGoogle>(i, 0);
    v->Latitude = -25.4 + i * 0.001;
    v->Longitude = -49.2;
    v->SetarTexto("V" + std::to_string(i));
    ASSERT_GE(veiculos.Add(std::move(v)), 0);
  }

  EXPECT_EQ(p.Chamar("adicionarSetor", Lista2("setores", setor.ToJSON(0))).Texto, "2");
  EXPECT_EQ(p.Chamar("adicionarPacman", Lista2("pacman", pacman.ToJSON())).Texto, "5");
  Json trilhas = Json::array();
  trilhas.push_back(historico.ToJSON(5));
  EXPECT_EQ(p.Chamar("adicionarPolylines", Lista2("historico", trilhas)).Texto, "1");
  EXPECT_EQ(p.Chamar("adicionarMarcadores", Lista2("veiculos", veiculos.ToJSON())).Texto, "100");

  const QJsonObject c = p.Chamar("contagem", "[]").Json().toObject();
  EXPECT_EQ(c["setores"].toObject()["poligonos"].toInt(), 2);
  EXPECT_EQ(c["pacman"].toObject()["cores"].toObject()["yellow"].toInt(), 2);
  EXPECT_EQ(c["pacman"].toObject()["cores"].toObject()["red"].toInt(), 3);
  ASSERT_TRUE(historico.PontosExibidos);
  EXPECT_LT(historico.PontosExibidos->Count(), 1000);
  EXPECT_GT(historico.PontosExibidos->Count(), 2);
  EXPECT_EQ(c["historico"].toObject()["pontosPolylines"].toInt(), historico.PontosExibidos->Count());
  EXPECT_EQ(c["veiculos"].toObject()["marcadores"].toInt(), 100);
  // A pacman balloon's street shows as written: the model escaped it, the page shows the text.
  EXPECT_EQ(p.Chamar("abrirPopup", R"(["pacman", "circulo", 0])").Json().toString().contains("Rua \"<b>\" & cia"),
            true);

  // Vehicle 7 moved to a new position: the marker stands there to six decimals.
  TVeiculoGoogle* v7 = veiculos.Buscar(7);
  ASSERT_NE(v7, nullptr);
  v7->Latitude = -23.5505201;
  v7->Longitude = -46.6333094;
  Json lote = Json::array();
  lote.push_back(Json::array({v7->Codigo, v7->GetPosicao().Latitude, v7->GetPosicao().Longitude}));
  EXPECT_EQ(p.Chamar("moverMarcadores", Lista2("veiculos", lote)).Texto, "1");
  const QJsonObject m = p.Chamar("marcador", R"(["veiculos", 7])").Json().toObject();
  EXPECT_DOUBLE_EQ(m["lat"].toDouble(), -23.55052);
  EXPECT_DOUBLE_EQ(m["lng"].toDouble(), -46.633309);
}

// The bridge over the session's correction areas: with no area, positions and routes pass as
// they are, and a reference position carries the same place for both layers.
TEST(PonteExternal, CorrecaoDaSessaoSemAreasNaoMudaNada) {
  ServidorDataBase_Intf::ListaGoogle lista;
  lista.Add();
  TAreasCorrecaoGoogle areas(lista, {});
  TCorrecaoPagina correcao(areas);
  double x = -46.6, y = -23.5;
  correcao.CorrigirSateliteParaMapa(x, y);
  EXPECT_DOUBLE_EQ(x, -46.6);
  EXPECT_DOUBLE_EQ(y, -23.5);
  const Json p = Json::parse(correcao.PontoCorrigido(-46.6, -23.5));
  EXPECT_DOUBLE_EQ(p["latS"].get<double>(), -23.5);
  EXPECT_DOUBLE_EQ(p["lngV"].get<double>(), -46.6);
  EXPECT_EQ(correcao.CorrigirRota("null"), areas.CorrigirRota("null"));
}

}  // namespace
}  // namespace teste_paginas
