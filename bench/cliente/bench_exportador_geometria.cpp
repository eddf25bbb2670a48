// The entity exporter's geometry write: 2,000 sectors, each one polygon running through two areas
// of 100 vertices, with its six character fields of 30, through the client's shapefile writer
// (Windows-1252 texts, .cpg, LDID byte, WGS 84 .prj), beside GDAL/OGR writing the same features
// directly (same fields, encoding and reference system), in the same run. The figure is the
// writer's speed as a share of the direct write's.
//
//   bench_exportador_geometria [runs=5]
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/mapa/uEscritorShape.h"

namespace {

namespace fs = std::filesystem;
using namespace cliente::gis;

// Makes 2000 * 2 * 100 = 400,000 vertices per file.
constexpr int kSetores = 2000, kAreas = 2, kVertices = 100;
// Shapefile attributes live in a DBF table, whose field names hold at most 10 characters;
// FREQUENCIA and MACROSETOR use them all. The loops that fill the texts count on six entries.
const char* const kCampos[] = {"SETOR", "APELIDO", "IDENT", "FREQUENCIA", "MACROSETOR", "COR"};

// The k-th vertex of area a of sector s: a ring of 100 points.
std::pair<double, double> Vertice(int s, int a, int k) {
  // Sectors lie on a grid 50 wide: sector 51 is in column 1, row 1, with its first area centred at
  // -46.98, -23.98. The two areas of a sector are 0.005 apart with a radius of 0.004, so they
  // overlap, while neighbouring sectors, 0.02 apart, don't touch.
  const double cx = -47.0 + (s % 50) * 0.02 + a * 0.005, cy = -24.0 + (s / 50) * 0.02;
  const double t = 2 * M_PI * k / kVertices;
  return {cx + 0.004 * std::cos(t), cy + 0.004 * std::sin(t)};
}

double Escritor(const fs::path& shp) {
  // The previous round's files are removed before the clock starts, here and in Direto, so
  // deletion isn't measured.
  TEscritorShape::RemoverConjunto(shp);
  const int64_t inicio = bench::AgoraNs();
  std::vector<TCampoShape> campos;
  for (const char* c : kCampos) campos.push_back({c, 'C', 30, 0});
  TEscritorShape e(shp, TTipoShape::Poligono, campos, true);
  for (int s = 0; s < kSetores; ++s) {
    // Called once per sector, outside the loop over the areas, so the points of both areas go into
    // a single shape.
    e.NovaForma();
    for (int c = 0; c < 6; ++c) e.DefinirTexto(c, fmt::format("SETOR {} CAMPO {}", s, c));
    for (int a = 0; a < kAreas; ++a)
      for (int k = 0; k < kVertices; ++k) {
        const auto [x, y] = Vertice(s, a, k);
        e.AdicionarPonto(x, y);
      }
  }
  e.Salvar();
  return (bench::AgoraNs() - inicio) / 1e6;
}

double Direto(const fs::path& shp) {
  TEscritorShape::RemoverConjunto(shp);
  const int64_t inicio = bench::AgoraNs();
  GDALDatasetH ds = GDALCreate(GDALGetDriverByName("ESRI Shapefile"), shp.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  OSRSetWellKnownGeogCS(srs, "WGS84");
  // GDAL expects a list of strings ended by a null pointer.
  const char* opcoes[] = {"ENCODING=CP1252", nullptr};
  OGRLayerH l = GDALDatasetCreateLayer(ds, shp.stem().c_str(), srs, wkbPolygon, const_cast<char**>(opcoes));
  // The layer keeps its own hold on the reference system, so this one can be released already.
  OSRRelease(srs);
  for (const char* c : kCampos) {
    OGRFieldDefnH d = OGR_Fld_Create(c, OFTString);
    OGR_Fld_SetWidth(d, 30);
    OGR_L_CreateField(l, d, FALSE);
    // OGR_L_CreateField copies the definition, so the caller still has to destroy its own.
    OGR_Fld_Destroy(d);
  }
  for (int s = 0; s < kSetores; ++s) {
    OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(l));
    for (int c = 0; c < 6; ++c) OGR_F_SetFieldString(f, c, fmt::format("SETOR {} CAMPO {}", s, c).c_str());
    OGRGeometryH anel = OGR_G_CreateGeometry(wkbLinearRing);
    for (int a = 0; a < kAreas; ++a)
      for (int k = 0; k < kVertices; ++k) {
        const auto [x, y] = Vertice(s, a, k);
        OGR_G_AddPoint_2D(anel, x, y);
      }
    // Vertice stops one step short of the full turn, so the first vertex is repeated to close the
    // ring, which then has 201 points.
    const auto [x0, y0] = Vertice(s, 0, 0);
    OGR_G_AddPoint_2D(anel, x0, y0);
    OGRGeometryH pol = OGR_G_CreateGeometry(wkbPolygon);
    // The "Directly" calls hand over ownership: the ring to the polygon, the polygon to the
    // feature. Destroying the feature frees all three, and neither geometry may be freed
    // separately.
    OGR_G_AddGeometryDirectly(pol, anel);
    OGR_F_SetGeometryDirectly(f, pol);
    OGR_L_CreateFeature(l, f);
    OGR_F_Destroy(f);
  }
  // Closing the dataset writes out what is still buffered, so it must come before the clock is
  // read.
  GDALClose(ds);
  return (bench::AgoraNs() - inicio) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // Registers the drivers; without it, GDALGetDriverByName in Direto would find none.
  GDALAllRegister();
  const fs::path pasta = fs::temp_directory_path() / fmt::format("bench_exportador_geometria_{}", ::getpid());
  fs::create_directories(pasta);
  // An uncounted first pass of each side, under separate file names, takes the one-time setup
  // costs.
  Escritor(pasta / "aquecimento.shp");
  Direto(pasta / "aquecimento_direto.shp");
  std::vector<double> msEscritor, msDireto, partes;
  for (int r = 0; r < rodadas; ++r) {
    double a, b;
    if (r % 2) {
      b = Direto(pasta / "direto.shp");
      a = Escritor(pasta / "escritor.shp");
    } else {
      a = Escritor(pasta / "escritor.shp");
      b = Direto(pasta / "direto.shp");
    }
    msEscritor.push_back(a);
    msDireto.push_back(b);
    // The direct time over the writer's is the writer's relative speed: 60 ms against 80 ms gives
    // 75%, above the goal of 60%.
    partes.push_back(b / a);
  }
  fs::remove_all(pasta);
  fmt::print(
      "Geometry export, {} sectors x {} areas x {} vertices: writer median {:.1f} ms, GDAL directly {:.1f} ms; "
      "writer speed median {:.0f}% of the direct write's (goal >= 60%)\n",
      kSetores, kAreas, kVertices, bench::Mediana(msEscritor), bench::Mediana(msDireto), 100 * bench::Mediana(partes));
  return 0;
}
