// The vector map on layers of real shapefiles written here with GDAL/OGR.
#include <gtest/gtest.h>

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <QCoreApplication>
#include <QImage>
#include <QWheelEvent>

#include <fstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "cliente/mapa/uMapaVetorial.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/config/ini.h"
#include "tests/suporte/ambiente.h"

using namespace cliente::gis;

namespace {

using ValorCampo = std::variant<int, std::string>;
struct FormaTeste {
  OGRwkbGeometryType tipo;
  std::vector<std::pair<double, double>> pontos;  // x (longitude), y (latitude)
  std::vector<std::pair<std::string, ValorCampo>> campos;
};

// One shapefile set with its settings file (kind < 0: no settings file).
void EscreverCamada(const std::filesystem::path& shp, int tipo, const std::vector<FormaTeste>& formas) {
  GDALAllRegister();
  GDALDriverH drv = GDALGetDriverByName("ESRI Shapefile");
  ASSERT_NE(drv, nullptr);
  GDALDatasetH ds = GDALCreate(drv, shp.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
  ASSERT_NE(ds, nullptr);
  const auto geo = formas.empty() ? wkbLineString : formas.front().tipo;
  OGRLayerH l = GDALDatasetCreateLayer(ds, shp.stem().c_str(), nullptr, geo, nullptr);
  ASSERT_NE(l, nullptr);
  if (!formas.empty())
    for (const auto& [nome, v] : formas.front().campos) {
      OGRFieldDefnH f = OGR_Fld_Create(nome.c_str(), std::holds_alternative<int>(v) ? OFTInteger : OFTString);
      OGR_L_CreateField(l, f, TRUE);
      OGR_Fld_Destroy(f);
    }
  for (const auto& forma : formas) {
    OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(l));
    for (const auto& [nome, v] : forma.campos) {
      if (std::holds_alternative<int>(v))
        OGR_F_SetFieldInteger(f, OGR_F_GetFieldIndex(f, nome.c_str()), std::get<int>(v));
      else
        OGR_F_SetFieldString(f, OGR_F_GetFieldIndex(f, nome.c_str()), std::get<std::string>(v).c_str());
    }
    OGRGeometryH g;
    if (forma.tipo == wkbPolygon) {
      g = OGR_G_CreateGeometry(wkbPolygon);
      OGRGeometryH anel = OGR_G_CreateGeometry(wkbLinearRing);
      for (auto [x, y] : forma.pontos) OGR_G_AddPoint_2D(anel, x, y);
      OGR_G_AddPoint_2D(anel, forma.pontos.front().first, forma.pontos.front().second);
      OGR_G_AddGeometryDirectly(g, anel);
    } else {
      g = OGR_G_CreateGeometry(forma.tipo);
      for (auto [x, y] : forma.pontos) OGR_G_AddPoint_2D(g, x, y);
    }
    OGR_F_SetGeometryDirectly(f, g);
    ASSERT_EQ(OGR_L_CreateFeature(l, f), OGRERR_NONE);
    OGR_F_Destroy(f);
  }
  GDALClose(ds);
  if (tipo >= 0) {
    auto ini = shp;
    ini.replace_extension(".ini");
    std::ofstream(ini) << "[Geral]\nVisibilidade=" << tipo << "\nDescricao=Camada " << tipo << "\n";
  }
}

// Around (-46.6, -23.5): a country square, a city square, two highways and three streets.
constexpr double kX = -46.6, kY = -23.5;
FormaTeste Quadrado(double meio, std::vector<std::pair<std::string, ValorCampo>> campos) {
  return {wkbPolygon,
          {{kX - meio, kY - meio}, {kX + meio, kY - meio}, {kX + meio, kY + meio}, {kX - meio, kY + meio}},
          std::move(campos)};
}
FormaTeste Linha(double dy, std::vector<std::pair<std::string, ValorCampo>> campos) {
  return {wkbLineString, {{kX - 0.01, kY + dy}, {kX + 0.01, kY + dy}}, std::move(campos)};
}

void PastaQuatroTipos(const std::filesystem::path& pasta) {
  std::filesystem::create_directories(pasta);
  // Name order (ruas, rodovias, cidades, paises) is not the kind order.
  EscreverCamada(pasta / "a_ruas.shp", 200,
                 {Linha(0.001, {{"logradouro", "RUA A"}, {"TIPO", "RUA"}}),
                  Linha(0.002, {{"logradouro", "AV B"}, {"TIPO", "AVENIDA"}}),
                  Linha(0.003, {{"logradouro", "ROD C"}, {"TIPO", "RODOVIA"}})});
  EscreverCamada(pasta / "b_rodovias.shp", 150,
                 {Linha(-0.002, {{"rodovia1", "SP-1"}, {"IMPORTANCI", 1}}),
                  Linha(-0.004, {{"rodovia1", "SP-2"}, {"IMPORTANCI", 2}})});
  EscreverCamada(pasta / "c_cidades.shp", 600, {Quadrado(0.05, {{"nome", "CIDADE"}})});
  EscreverCamada(pasta / "d_paises.shp", 800, {Quadrado(1.0, {{"pais", "PAIS"}})});
}

// A view of w x h pixels centred on the test area whose half diagonal is about `metros`.
void VistaComLargura(TGIS_ViewerWnd& v, double metros) {
  v.DefinirVista({kX, kY}, 0.001);
  const double w1 = LarguraMapaMetros(v);
  v.DefinirVista({kX, kY}, 0.001 * metros / w1);
}

TGIS_Layer& CamadaDoTipo(TGIS_ViewerWnd& v, int tipo) {
  for (auto& c : v.Items())
    if (TipoCamada(*c) == tipo) return *c;
  throw std::runtime_error("no layer of that kind");
}

std::vector<int> Tipos(TGIS_ViewerWnd& v) {
  std::vector<int> t;
  for (const auto& c : v.Items()) t.push_back(TipoCamada(*c));
  return t;
}

int ContarCor(const QImage& img, QColor cor) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixelColor(x, y).rgb() == cor.rgb()) ++n;
  return n;
}

class MapaVetorial : public ::testing::Test {
protected:
  void SetUp() override {
    pasta_ = teste::PastaTemporaria("h35b_gis") / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(pasta_);
    visor_.resize(392, 293);
  }
  std::filesystem::path pasta_;
  TGIS_ViewerWnd visor_;
};

TEST(MapaVetorialRegras, MetrosParaTwipsEEscalasDosTipos) {
  EXPECT_NEAR(MetrosParaTwips(1), 56692.913, 0.0005);
  struct Caso {
    int tipo;
    double min, max;
  };
  for (const auto& c : std::vector<Caso>{{50, 2e-06, 1},
                                         {90, 6e-07, 1},
                                         {95, 6e-07, 1},
                                         {100, 6e-07, 1},
                                         {150, 4e-07, 1},
                                         {200, 2.6e-05, 1},
                                         {300, 1e-05, 1},
                                         {400, 1.5e-07, 2.6e-05},
                                         {600, 2e-06, 1},
                                         {700, 3e-08, 1},
                                         {800, 1e-20, 1},
                                         {900, 1e-20, 1}}) {
    double mn = -1, mx = -1;
    EscalaCamada(c.tipo, mn, mx);
    EXPECT_DOUBLE_EQ(mn, c.min) << c.tipo;
    EXPECT_DOUBLE_EQ(mx, c.max) << c.tipo;
  }
}

TEST_F(MapaVetorial, PastaCarregadaEOrdenadaPorTipoComEstilos) {
  PastaQuatroTipos(pasta_);
  CarregarMapa(visor_, pasta_);
  // Largest kind first: countries at the bottom of the drawing, highways above streets.
  EXPECT_EQ(Tipos(visor_), (std::vector<int>{800, 600, 200, 150}));
  EXPECT_EQ(visor_.Units, 20);
  auto& rodovias = CamadaDoTipo(visor_, 150);
  EXPECT_EQ(rodovias.Name, "b_rodovias.shp");
  EXPECT_EQ(static_cast<TGIS_LayerPalvox&>(rodovias).Descricao, "Camada 150");
  EXPECT_DOUBLE_EQ(rodovias.MinScale, 4e-07);
  EXPECT_EQ(rodovias.Params.LinhaCor, QColor(0, 127, 0));
  EXPECT_EQ(rodovias.Params.Transparencia, 30);
  EXPECT_EQ(rodovias.Formas().size(), 2u);
  EXPECT_EQ(rodovias.Formas()[1].GetField("importanci").toInt(), 2);
  EXPECT_EQ(CamadaDoTipo(visor_, 200).Params.RotuloCampo, "logradouro");
}

TEST_F(MapaVetorial, ModuloPrincipalCarregaAPastaDeMapasDaConfiguracao) {
  PastaQuatroTipos(pasta_ / "Mapas");
  {
    plataforma::config::ArquivoIni dat(pasta_ / "CentralFrota.dat");
    dat.GravarTexto("Mapa", "Caminho", (pasta_ / "Mapas").string());
    dat.GravarTexto("ServidorNomes", "Utiliza", "N");
    dat.GravarTexto("ServidorDB", "Host", "127.0.0.1");
    dat.Salvar();
  }
  cliente::TOpcoesDM o;
  o.ArquivoConfiguracao = pasta_ / "CentralFrota.dat";
  o.PastaPrograma = pasta_;
  cliente::TdmPrincipal dm(o);
  dm.Iniciar();
  dm.CarregarMapa(visor_);
  EXPECT_EQ(Tipos(visor_), (std::vector<int>{800, 600, 200, 150}));
}

TEST_F(MapaVetorial, EmLargura200000RodoviaDeImportancia2NaoEDesenhadaEAde1Com3) {
  PastaQuatroTipos(pasta_);
  CarregarMapa(visor_, pasta_);
  VistaComLargura(visor_, 200000);
  ASSERT_NEAR(LarguraMapaMetros(visor_), 200000, 2000);
  visor_.Renderizar();  // a drawing under way: the rules measure the view once for it
  auto& rodovias = CamadaDoTipo(visor_, 150);
  TGIS_ShapePintura imp1(visor_, rodovias, rodovias.Formas()[0], nullptr);
  PintarRodovia(visor_, imp1);
  EXPECT_TRUE(imp1.Desenhada());
  EXPECT_EQ(imp1.Params.LinhaLargura, -3);
  EXPECT_EQ(imp1.Params.LinhaCor, QColor(255, 127, 64));
  TGIS_ShapePintura imp2(visor_, rodovias, rodovias.Formas()[1], nullptr);
  PintarRodovia(visor_, imp2);
  EXPECT_FALSE(imp2.Desenhada());
  EXPECT_FALSE(FiltrarImportancia(visor_, imp2));
  EXPECT_TRUE(FiltrarImportancia(visor_, imp1));

  // Mid range (5500 < w <= 135000): importance 2 green at -3, importance 1 at -5.
  VistaComLargura(visor_, 50000);
  visor_.Renderizar();
  TGIS_ShapePintura m1(visor_, rodovias, rodovias.Formas()[0], nullptr),
      m2(visor_, rodovias, rodovias.Formas()[1], nullptr);
  PintarRodovia(visor_, m1);
  PintarRodovia(visor_, m2);
  EXPECT_EQ(m1.Params.LinhaLargura, -5);
  EXPECT_EQ(m2.Params.LinhaLargura, -3);
  EXPECT_EQ(m2.Params.LinhaCor, QColor(0, 127, 0));
  EXPECT_TRUE(FiltrarImportancia(visor_, m2));
}

TEST_F(MapaVetorial, RuasPorTipoEEstadosPelaPaleta) {
  PastaQuatroTipos(pasta_);
  CarregarMapa(visor_, pasta_);
  VistaComLargura(visor_, 2000);
  visor_.Renderizar();
  auto& ruas = CamadaDoTipo(visor_, 200);
  std::vector<int> larguras;
  for (const auto& s : ruas.Formas()) {
    TGIS_ShapePintura sp(visor_, ruas, s, nullptr);
    PintarLogradouro(visor_, sp);
    EXPECT_TRUE(sp.Desenhada());
    larguras.push_back(sp.Params.LinhaLargura);
  }
  ASSERT_EQ(larguras.size(), 3u);  // RUA, AVENIDA, RODOVIA
  EXPECT_GT(larguras[0], 0);
  EXPECT_LT(larguras[0], larguras[1]);
  EXPECT_LT(larguras[1], larguras[2]);
  TGIS_ShapePintura rua(visor_, ruas, ruas.Formas()[0], nullptr), rod(visor_, ruas, ruas.Formas()[2], nullptr);
  EXPECT_TRUE(FiltrarRodovia(visor_, rua));
  EXPECT_FALSE(FiltrarRodovia(visor_, rod));

  // A state numbered 15: the palette's second colour beyond 10 km, the plain colour within.
  TGIS_Layer estados;
  TGIS_Shape s;
  s.Uid = 15;
  s.Tipo = TTipoForma::Area;
  struct Caso {
    double largura;
    QColor cor;
  };
  for (const auto& c : std::vector<Caso>{{20000, QColor(255, 255, 224)}, {5000, QColor(254, 250, 224)}}) {
    VistaComLargura(visor_, c.largura);
    visor_.Renderizar();
    TGIS_ShapePintura sp(visor_, estados, s, nullptr);
    PintarArea(visor_, sp);
    EXPECT_EQ(sp.Params.AreaCor, c.cor) << c.largura;
  }
}

TEST_F(MapaVetorial, VisorVazioTemLarguraZeroERegrasDePerto) {
  EXPECT_EQ(LarguraMapaMetros(visor_), 0.0);
  TGIS_Layer l;
  TGIS_Shape s;
  s.Tipo = TTipoForma::Linha;
  s.Campos = {{"IMPORTANCI", 2}};
  TGIS_ShapePintura sp(visor_, l, s, nullptr);
  PintarRodovia(visor_, sp);
  EXPECT_TRUE(sp.Desenhada());
  EXPECT_EQ(sp.Params.LinhaCor, QColor(0, 127, 0));
}

TEST_F(MapaVetorial, Render392x293MostraAsCamadas) {
  PastaQuatroTipos(pasta_);
  CarregarMapa(visor_, pasta_);
  // About 5.5 m a pixel: inside the streets' scale range.
  visor_.DefinirVista({kX, kY}, 0.00005);
  ASSERT_GE(visor_.Zoom(), 2.6e-05);
  const QImage img = visor_.Renderizar();
  EXPECT_EQ(img.size(), QSize(392, 293));
  // Country fill, the streets' colour and the orange of the importance-1 highway all on the image.
  EXPECT_GT(ContarCor(img, QColor(254, 250, 224)), 1000);
  EXPECT_GT(ContarCor(img, QColor(220, 224, 194)), 100);
  EXPECT_GT(visor_.FormasDesenhadas(), 6);
  EXPECT_GT(visor_.RotulosDesenhados(), 0);
  // Zoomed out past the streets' range they are no longer drawn.
  visor_.DefinirVista({kX, kY}, 0.01);
  const QImage longe = visor_.Renderizar();
  EXPECT_EQ(ContarCor(longe, QColor(220, 224, 194)), 0);
}

TEST_F(MapaVetorial, ArquivoDeCamadaIlegivelParaACargaEMantemAsAnteriores) {
  EscreverCamada(pasta_ / "a_paises.shp", 800, {Quadrado(1.0, {{"pais", "PAIS"}})});
  EscreverCamada(pasta_ / "b_cidades.shp", 600, {Quadrado(0.05, {{"nome", "CIDADE"}})});
  std::ofstream(pasta_ / "c_ruim.shp") << "not a shapefile";
  EscreverCamada(pasta_ / "d_ruas.shp", 200, {Linha(0.001, {{"logradouro", "RUA A"}, {"TIPO", "RUA"}})});
  EXPECT_THROW(CarregarMapa(visor_, pasta_), EGIS);
  EXPECT_EQ(Tipos(visor_), (std::vector<int>{800, 600}));
  visor_.DefinirVista({kX, kY}, 0.00005);
  EXPECT_GT(ContarCor(visor_.Renderizar(), QColor(254, 250, 224)), 1000);
}

TEST_F(MapaVetorial, CamadaSemArquivoDeConfiguracaoFicaComTipoZero) {
  EscreverCamada(pasta_ / "x.shp", -1, {Linha(0.001, {{"TIPO", "RUA"}})});
  TGIS_LayerPalvox l;
  l.Path = pasta_ / "x.shp";
  l.Open();
  EXPECT_EQ(l.Visibilidade, 0);
  EXPECT_TRUE(l.Descricao.isEmpty());
  EXPECT_EQ(l.Formas().size(), 1u);
  EXPECT_EQ(l.Formas()[0].Uid, 1);
}

}  // namespace

// The importer's view operations: a hidden shape is not drawn, a lock (nested) holds the painting
// until its last unlock, the view is empty without a layer or extent, a screen point maps back to
// the map point drawn there, and the wheel zooms around the pointer.
TEST(VisorMapaOperacoes, OcultarTravarVazioEZoomPeloPonteiro) {
  TGIS_ViewerWnd v;
  v.resize(200, 100);
  EXPECT_TRUE(v.IsEmpty());
  auto camada = std::make_unique<TGIS_Layer>();
  for (int i = 0; i < 3; ++i) {
    TGIS_Shape s;
    s.Uid = i + 1;
    s.Tipo = TTipoForma::Area;
    const QPolygonF p({QPointF(i, 0), QPointF(i, 1), QPointF(i + 0.5, 1), QPointF(i + 0.5, 0)});
    s.Partes = {p};
    s.Extensao = p.boundingRect();
    camada->Formas().push_back(std::move(s));
  }
  v.Add(std::move(camada));
  EXPECT_FALSE(v.IsEmpty());
  v.FullExtent();
  v.Renderizar();
  EXPECT_EQ(v.FormasDesenhadas(), 3);
  v.Items().front()->Formas()[1].Oculta = true;
  v.Renderizar();
  EXPECT_EQ(v.FormasDesenhadas(), 2);

  v.Lock();
  v.Lock();
  EXPECT_TRUE(v.Travado());
  v.Unlock();
  EXPECT_TRUE(v.Travado());
  v.Unlock();
  EXPECT_FALSE(v.Travado());
  v.Unlock();  // one unlock too many leaves it unlocked
  EXPECT_FALSE(v.Travado());

  const QPointF mapa(1.25, 0.5);
  const QPointF tela = v.MapToScreen(mapa);
  EXPECT_NEAR(v.ScreenToMap(tela).x(), mapa.x(), 1e-9);
  EXPECT_NEAR(v.ScreenToMap(tela).y(), mapa.y(), 1e-9);
  const double antes = v.UnidadesPorPixel();
  QWheelEvent roda(tela, v.mapToGlobal(tela), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                   false);
  QCoreApplication::sendEvent(&v, &roda);
  EXPECT_LT(v.UnidadesPorPixel(), antes);
  EXPECT_NEAR(v.ScreenToMap(tela).x(), mapa.x(), 1e-9);
  EXPECT_NEAR(v.ScreenToMap(tela).y(), mapa.y(), 1e-9);
}
