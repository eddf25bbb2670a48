// The importer's strict read of 2,000 sector shapes x 3 parts x 40 vertices (with their four
// attributes) from a file in SIRGAS 2000 / UTM 23S, every coordinate reprojected to WGS 84 degrees
// through PROJ, beside the same set read from a file in degrees, in the same run. The figure is the
// UTM read's speed as a share of the degrees read's.
//
//   bench_importador_utm [runs=5]
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <unistd.h>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/gis/uShapeImportacao.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFormas = 2000, kPartes = 3, kVertices = 40;

// The set in the reference system of EPSG `epsg`, the coordinates taken there from WGS 84.
void Escrever(const fs::path& shp, int epsg) {
  auto* drv = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
  std::unique_ptr<GDALDataset> ds(drv->Create(shp.string().c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  OGRSpatialReference wgs84, destino;
  wgs84.importFromEPSG(4326);
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  destino.importFromEPSG(epsg);
  destino.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  std::unique_ptr<OGRCoordinateTransformation> t;
  if (epsg != 4326) t.reset(OGRCreateCoordinateTransformation(&wgs84, &destino));
  OGRLayer* l = ds->CreateLayer("setores", &destino, wkbPolygon, nullptr);
  for (const char* n : {"NOME", "MACRO", "COR"}) {
    OGRFieldDefn f(n, OFTString);
    f.SetWidth(32);
    l->CreateField(&f);
  }
  OGRFieldDefn freq("FREQ", OFTInteger);
  l->CreateField(&freq);
  for (int i = 0; i < kFormas; ++i) {
    OGRFeature f(l->GetLayerDefn());
    f.SetField("NOME", fmt::format("SETOR {}", i).c_str());
    f.SetField("MACRO", "NORTE");
    f.SetField("COR", "#00FF00");
    f.SetField("FREQ", i % 3);
    OGRMultiPolygon mp;
    for (int p = 0; p < kPartes; ++p) {
      const double cx = -46.9 + (i % 50) * 0.01 + p * 0.003, cy = -23.9 + (i / 50) * 0.01;
      OGRLinearRing anel;
      for (int k = 0; k < kVertices; ++k) {
        const double a = 2 * M_PI * k / kVertices;
        anel.addPoint(cx + 0.001 * std::cos(a), cy + 0.001 * std::sin(a));
      }
      anel.closeRings();
      OGRPolygon pol;
      pol.addRing(&anel);
      mp.addGeometry(&pol);
    }
    if (t) mp.transform(t.get());
    f.SetGeometry(&mp);
    l->CreateFeature(&f);
  }
}

double Ler(const fs::path& shp) {
  const int64_t inicio = bench::AgoraNs();
  const auto s = cliente::gis::AbrirShapeImportacao(shp);
  const double ms = (bench::AgoraNs() - inicio) / 1e6;
  if (s.Formas.size() != static_cast<size_t>(kFormas)) {
    fmt::print(stderr, "read {} shapes, expected {}\n", s.Formas.size(), kFormas);
    std::exit(1);
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  GDALAllRegister();
  const fs::path pasta = fs::temp_directory_path() / fmt::format("bench_importador_utm_{}", ::getpid());
  fs::create_directories(pasta);
  Escrever(pasta / "graus.shp", 4326);
  Escrever(pasta / "utm.shp", 31983);
  Ler(pasta / "graus.shp");
  Ler(pasta / "utm.shp");
  std::vector<double> msUtm, msGraus, partes;
  for (int r = 0; r < rodadas; ++r) {
    double a, b;
    if (r % 2) {
      b = Ler(pasta / "graus.shp");
      a = Ler(pasta / "utm.shp");
    } else {
      a = Ler(pasta / "utm.shp");
      b = Ler(pasta / "graus.shp");
    }
    msUtm.push_back(a);
    msGraus.push_back(b);
    partes.push_back(b / a);
  }
  fs::remove_all(pasta);
  fmt::print(
      "Importer read, {} shapes x {} parts x {} vertices: UTM 23S median {:.1f} ms ({:.0f} shapes/s), degrees {:.1f} "
      "ms; UTM speed median {:.0f}% of the degrees read's (goal >= 90%)\n",
      kFormas, kPartes, kVertices, bench::Mediana(msUtm), kFormas / (bench::Mediana(msUtm) / 1000),
      bench::Mediana(msGraus), 100 * bench::Mediana(partes));
  return 0;
}
