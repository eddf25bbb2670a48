#pragma once
// The sectors' shapefile the GIS tests write with GDAL: twelve sectors around São Paulo (NOME,
// MACRO, FREQ, COR), CENTRO of three parts, in any reference system.
#include <gtest/gtest.h>

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace teste_shape {

struct Setor {
  const char *nome, *macro;
  int freq;
  const char* cor;
  int partes;
};

// Twelve sectors around São Paulo; CENTRO of three parts.
inline std::vector<Setor> Setores() {
  std::vector<Setor> v = {{"CENTRO", "NORTE", 3, "#00FF00", 3}, {"ABC", "SUL", 2, "verde", 1}};
  for (int i = 2; i < 12; ++i) v.push_back({"SETOR", "SUL", 1, "#FF0000", 1});
  return v;
}

// A square part of side 0.01 degree, the k-th of sector i.
inline std::vector<std::pair<double, double>> Quadrado(int i, int k) {
  const double x = -46.70 + 0.02 * i, y = -23.60 + 0.02 * k;
  return {{x, y}, {x, y + 0.01}, {x + 0.01, y + 0.01}, {x + 0.01, y}, {x, y}};
}

// Writes the sectors in the reference system of EPSG code `epsg` (0: no .prj), the coordinates
// taken there from WGS 84; `encoding` is the layer's ENCODING option.
inline void Escrever(const std::filesystem::path& shp, int epsg, const char* encoding = nullptr,
                     const std::vector<Setor>& setores = Setores()) {
  GDALAllRegister();
  auto* drv = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
  ASSERT_TRUE(drv);
  std::unique_ptr<GDALDataset> ds(drv->Create(shp.string().c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  ASSERT_TRUE(ds);
  OGRSpatialReference wgs84, destino;
  wgs84.importFromEPSG(4326);
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  std::unique_ptr<OGRCoordinateTransformation> t;
  if (epsg) {
    destino.importFromEPSG(epsg);
    destino.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (epsg != 4326) t.reset(OGRCreateCoordinateTransformation(&wgs84, &destino));
  }
  CPLStringList opcoes;
  if (encoding) opcoes.SetNameValue("ENCODING", encoding);
  OGRLayer* l = ds->CreateLayer("setores", epsg ? &destino : nullptr, wkbPolygon, opcoes.List());
  ASSERT_TRUE(l);
  OGRFieldDefn nome("NOME", OFTString), macro("MACRO", OFTString), freq("FREQ", OFTInteger), cor("COR", OFTString);
  nome.SetWidth(64);
  macro.SetWidth(64);
  cor.SetWidth(16);
  for (auto* f : {&nome, &macro, &freq, &cor}) ASSERT_EQ(l->CreateField(f), OGRERR_NONE);
  for (size_t i = 0; i < setores.size(); ++i) {
    OGRFeature f(l->GetLayerDefn());
    f.SetField("NOME", setores[i].nome);
    f.SetField("MACRO", setores[i].macro);
    f.SetField("FREQ", setores[i].freq);
    f.SetField("COR", setores[i].cor);
    OGRMultiPolygon mp;
    for (int k = 0; k < setores[i].partes; ++k) {
      OGRLinearRing anel;
      for (auto [x, y] : Quadrado(static_cast<int>(i), k)) anel.addPoint(x, y);
      OGRPolygon p;
      p.addRing(&anel);
      mp.addGeometry(&p);
    }
    if (t) ASSERT_EQ(mp.transform(t.get()), OGRERR_NONE);
    f.SetGeometry(&mp);
    ASSERT_EQ(l->CreateFeature(&f), OGRERR_NONE);
  }
}

}  // namespace teste_shape
