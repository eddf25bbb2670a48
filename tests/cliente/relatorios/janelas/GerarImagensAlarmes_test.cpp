// The alarm map images on a map folder of real shapefiles written here with GDAL/OGR: a city,
// a district and an area drawn on the map; three alarms of vehicle 7, one at latitude 0. Two
// images of 392 x 293 named by alarm code, the names found in capitals, the close zoom on the
// area and the wide one outside it, red for a null colour, nothing redrawn on a second run, and a
// layer that cannot be opened logged while the others are drawn.
#include <gtest/gtest.h>

#include <gdal.h>
#include <ogr_api.h>

#include <QImage>

#include <fstream>

#include "cliente/mapa/uVisorMapa.h"
#include "cliente/relatorios/operacionais/uRelatorioAlarmesRegras.h"
#include "cliente/relatorios/operacionais/unGerarImagensAlarmes.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "tests/suporte/ambiente.h"

namespace {

namespace ra = cliente::relalarmes;
namespace fs = std::filesystem;

// A shapefile of one square around (x, y) of half side `meio`, with one text field.
void Quadrado(const fs::path& shp, int tipo, double x, double y, double meio, const char* campo, const char* valor) {
  GDALAllRegister();
  GDALDriverH drv = GDALGetDriverByName("ESRI Shapefile");
  ASSERT_NE(drv, nullptr);
  GDALDatasetH ds = GDALCreate(drv, shp.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
  ASSERT_NE(ds, nullptr);
  OGRLayerH l = GDALDatasetCreateLayer(ds, shp.stem().c_str(), nullptr, wkbPolygon, nullptr);
  OGRFieldDefnH fd = OGR_Fld_Create(campo, OFTString);
  OGR_L_CreateField(l, fd, TRUE);
  OGR_Fld_Destroy(fd);
  OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(l));
  OGR_F_SetFieldString(f, 0, valor);
  OGRGeometryH g = OGR_G_CreateGeometry(wkbPolygon);
  OGRGeometryH anel = OGR_G_CreateGeometry(wkbLinearRing);
  for (auto [dx, dy] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}})
    OGR_G_AddPoint_2D(anel, x + dx * meio, y + dy * meio);
  OGR_G_AddGeometryDirectly(g, anel);
  OGR_F_SetGeometryDirectly(f, g);
  ASSERT_EQ(OGR_L_CreateFeature(l, f), OGRERR_NONE);
  OGR_F_Destroy(f);
  GDALClose(ds);
  auto ini = shp;
  ini.replace_extension(".ini");
  std::ofstream(ini) << "[Geral]\nVisibilidade=" << tipo << "\n";
}

TEST(GerarImagensAlarmes, DuasImagensPorCodigoComNomesEZoomPorArea) {
  const auto pasta = teste::PastaTemporaria("imagens_alarmes");
  const auto mapas = pasta / "Mapas";
  fs::create_directories(mapas);
  Quadrado(mapas / "a_cidade.shp", 600, -46.6, -23.5, 0.5, "nome", "São Paulo");
  Quadrado(mapas / "b_bairro.shp", 300, -46.6, -23.5, 0.2, "bairro", "Sé");
  Quadrado(mapas / "c_areas.shp", 400, -46.6, -23.5, 0.001, "nome", "AREA");
  std::ofstream(mapas / "z_quebrada.shp") << "not a shapefile";
  std::vector<std::string> log;
  const auto logAntes = cliente::gis::LogMapa();
  cliente::gis::LogMapa() = [&](const std::string& s) { log.push_back(s); };

  int consultas = 0;
  ra::TFonteImagens fonte;
  fonte.PastaMapas = mapas;
  fonte.PastaImagens = pasta / "Temp";
  fonte.NivelAlto = Qt::black;
  fonte.Alarmes = [&](int32_t veiculo, int64_t ini, int64_t fim) {
    ++consultas;
    EXPECT_EQ(veiculo, 7);
    EXPECT_EQ(ini, 11);
    EXPECT_EQ(fim, 13);
    return std::vector<ra::TAlarmeImagem>{
        {11, -23500000, -46600000, std::string("clBlue"), 30, "ALARME", ""},  // on the area
        {12, -23550000, -46650000, std::nullopt, 10, "ALARME", "PANICO"},     // outside it, no colour
        {13, 0, -46600000, std::nullopt, 10, "ALARME", ""}};                  // no position
  };
  ServidorDataBase_Intf::TRelatorioReferencia rel;
  rel.CodigoVeiculo = 7;
  QPoint marcador;
  {
    ra::TfrmGerarImagensAlarmes f(nullptr, rel, {11, 12, 13}, fonte);
    // Where the last image drawn (alarm 12) has its marker.
    marcador = f.GIS->MapToScreen(QPointF(-46.65, -23.55)).toPoint();
    ASSERT_EQ(f.Desenhados().size(), 2u);
    EXPECT_DOUBLE_EQ(f.Desenhados()[0].Zoom, ra::kZoomDentroArea);
    EXPECT_DOUBLE_EQ(f.Desenhados()[1].Zoom, ra::kZoomFora);
    EXPECT_EQ(f.Desenhados()[0].Cor, QColor(Qt::blue));
    EXPECT_EQ(f.Desenhados()[1].Cor, QColor(Qt::red));
    EXPECT_EQ(f.Desenhados()[1].Cidade.toUpper(), "SÃO PAULO");
    EXPECT_EQ(f.Desenhados()[1].Bairro.toUpper(), "SÉ");
    // The wait dialog: the maps, the alarms, then one line per alarm by its user's description.
    EXPECT_EQ(f.MensagensAguarde(),
              (std::vector<QString>{"Carregando Mapas Aguarde...", "Carregando Alarmes Aguarde...",
                                    "Criando mapa para o alarme : ALARME", "Criando mapa para o alarme : PANICO",
                                    "Criando mapa para o alarme : ALARME"}));
  }
  for (const char* n : {"11.bmp", "12.bmp"}) {
    const QImage img(QString::fromStdString((pasta / "Temp" / n).string()));
    EXPECT_EQ(img.width(), ra::TfrmGerarImagensAlarmes::kLargura) << n;
    EXPECT_EQ(img.height(), ra::TfrmGerarImagensAlarmes::kAltura) << n;
  }
  EXPECT_FALSE(fs::exists(pasta / "Temp" / "13.bmp"));
  // The unreadable layer was logged; the others were drawn.
  EXPECT_FALSE(log.empty());
  // A null colour draws red: the second image's marker.
  const QImage segunda(QString::fromStdString((pasta / "Temp" / "12.bmp").string()));
  EXPECT_EQ(segunda.pixelColor(marcador), QColor(Qt::red)) << marcador.x() << "," << marcador.y();
  if (const char* guardar = std::getenv("NORVALE_GUARDAR_PNG"))
    segunda.save(QString::fromStdString((fs::path(guardar) / "imagem_alarme_12.png").string()));

  // A second run redraws nothing.
  const auto antes = fs::last_write_time(pasta / "Temp" / "11.bmp");
  {
    ra::TfrmGerarImagensAlarmes f(nullptr, rel, {11, 12, 13}, fonte);
    EXPECT_TRUE(f.Desenhados().empty());
  }
  EXPECT_EQ(fs::last_write_time(pasta / "Temp" / "11.bmp"), antes);
  EXPECT_EQ(consultas, 2);
  cliente::gis::LogMapa() = logAntes;
}

}  // namespace
