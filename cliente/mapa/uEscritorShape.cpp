/*
 * Gathers one shape at a time in memory and hands it to GDAL's shapefile driver as a feature when
 * the next shape starts or the set is saved. The constructor creates the dataset, the layer and
 * the fields; a field's position in fCampos is the index shared by the value setters and the
 * written feature. GravarForma turns the gathered parts into a geometry that suits fTipo. Salvar
 * comes last, because it writes the pending shape, closes the dataset and then patches the .dbf.
 * The halfway point of a route is computed separately, without the writer.
 */
#include "cliente/mapa/uEscritorShape.h"

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <fstream>
#include <mutex>

#include "componentes/Geo/DistanciaGPS.h"

namespace cliente::gis {

namespace {

void RegistrarGdal() {
  // The flag makes the registration run once per process, even when several threads create writers
  // together.
  static std::once_flag f;
  std::call_once(f, [] { GDALAllRegister(); });
}

std::string ErroGdal(const std::string& o_que) {
  const char* e = CPLGetLastErrorMsg();
  return o_que + (e && *e ? std::string(": ") + e : std::string());
}

}  // namespace

void TEscritorShape::RemoverConjunto(const std::filesystem::path& caminho) {
  // The error_code overload does not throw, so a missing or locked file is passed over and the
  // loop still tries the others.
  std::error_code e;
  std::filesystem::remove(caminho, e);
  for (const char* ext : {".shx", ".dbf", ".prj", ".cpg"}) {
    // replace_extension changes the path in place, so each round starts from a fresh copy.
    auto p = caminho;
    std::filesystem::remove(p.replace_extension(ext), e);
  }
}

TEscritorShape::TEscritorShape(const std::filesystem::path& caminho, TTipoShape tipo,
                               const std::vector<TCampoShape>& campos, bool prjWgs84)
    : fCaminho(caminho), fTipo(tipo), fCampos(campos) {
  RegistrarGdal();
  GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
  if (!driver) throw EGIS("GDAL sem o formato ESRI Shapefile");
  CPLErrorReset();
  // No raster size and no bands: this is how GDAL creates a purely vector dataset.
  fDataset = GDALCreate(driver, caminho.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
  if (!fDataset) throw EGIS(ErroGdal("Não foi possível criar " + caminho.string()));
  const OGRwkbGeometryType g = tipo == TTipoShape::Ponto        ? wkbPoint
                               : tipo == TTipoShape::MultiPonto ? wkbMultiPoint
                               : tipo == TTipoShape::Poligono   ? wkbPolygon
                                                                : wkbLineString;
  // The driver recodes the texts from UTF-8 and writes the ".cpg" that names the code page.
  const char* opcoes[] = {"ENCODING=CP1252", nullptr};
  OGRSpatialReferenceH srs = nullptr;
  if (prjWgs84) {
    srs = OSRNewSpatialReference(nullptr);
    OSRSetWellKnownGeogCS(srs, "WGS84");
  }
  fCamada = GDALDatasetCreateLayer(fDataset, caminho.stem().c_str(), srs, g, const_cast<char**>(opcoes));
  // The layer keeps its own hold on the reference system, so this one is dropped here, before the
  // failure check, and neither outcome leaks it.
  if (srs) OSRRelease(srs);
  if (!fCamada) {
    // A destructor does not run for an object whose constructor throws, so each failure from here
    // on closes the dataset itself.
    GDALClose(fDataset);
    fDataset = nullptr;
    throw EGIS(ErroGdal("Não foi possível criar a camada " + caminho.string()));
  }
  for (const auto& c : fCampos) {
    // 'N' with Decimais 2 becomes a real, 'N' with 0 an integer, and another letter a text. Fields
    // are created in fCampos order, which keeps their layer indexes equal to their positions
    // there.
    OGRFieldDefnH d =
        OGR_Fld_Create(c.Nome.c_str(), c.Tipo == 'N' ? (c.Decimais > 0 ? OFTReal : OFTInteger) : OFTString);
    OGR_Fld_SetWidth(d, c.Largura);
    if (c.Tipo == 'N' && c.Decimais > 0) OGR_Fld_SetPrecision(d, c.Decimais);
    // FALSE refuses an approximate field: the driver must report an error instead of adjusting the
    // definition.
    const OGRErr e = OGR_L_CreateField(fCamada, d, FALSE);
    OGR_Fld_Destroy(d);
    if (e != OGRERR_NONE) {
      GDALClose(fDataset);
      fDataset = nullptr;
      throw EGIS(ErroGdal("Não foi possível criar o campo " + c.Nome));
    }
  }
}

TEscritorShape::~TEscritorShape() {
  // Closes a set that Salvar did not close. A shape still held in fForma is not written here.
  if (fDataset) GDALClose(fDataset);
}

void TEscritorShape::NovaForma() {
  GravarForma();
  fForma = std::make_unique<TForma>();
  // One slot per field, each with a false flag; a field whose flag stays false is left unset in
  // the feature.
  fForma->Textos.assign(fCampos.size(), {false, {}});
  fForma->Inteiros.assign(fCampos.size(), {false, 0});
}

void TEscritorShape::NovaParte() {
  if (!fForma) NovaForma();
  fForma->Partes.emplace_back();
}

void TEscritorShape::AdicionarPonto(double x, double y) {
  if (!fForma) NovaForma();
  // The first vertex opens the first part by itself, so simple shapes can skip NovaParte.
  if (fForma->Partes.empty()) fForma->Partes.emplace_back();
  fForma->Partes.back().emplace_back(x, y);
}

void TEscritorShape::DefinirTexto(int campo, const std::string& valor) {
  if (!fForma) NovaForma();
  // at() throws std::out_of_range for an index past the fields; a negative one becomes a huge
  // size_t and throws too.
  fForma->Textos.at(static_cast<size_t>(campo)) = {true, valor};
}

void TEscritorShape::DefinirInteiro(int campo, int64_t valor) {
  if (!fForma) NovaForma();
  fForma->Inteiros.at(static_cast<size_t>(campo)) = {true, valor};
}

void TEscritorShape::GravarForma() {
  if (!fForma) return;
  // Taking the shape out of fForma first means that a failed write is not tried again by the next
  // NovaForma or Salvar.
  auto forma = std::move(fForma);
  OGRFeatureH f = OGR_F_Create(OGR_L_GetLayerDefn(fCamada));
  // Frees the feature, with the geometry it has been given, on return and on throw.
  std::unique_ptr<void, decltype(&OGR_F_Destroy)> guarda(f, &OGR_F_Destroy);
  for (size_t i = 0; i < fCampos.size(); ++i) {
    if (forma->Textos[i].first) OGR_F_SetFieldString(f, static_cast<int>(i), forma->Textos[i].second.c_str());
    // Runs after the text, so a field given both values ends with the integer.
    if (forma->Inteiros[i].first) OGR_F_SetFieldInteger64(f, static_cast<int>(i), forma->Inteiros[i].second);
  }
  OGRGeometryH g = nullptr;
  size_t vertices = 0;
  for (const auto& p : forma->Partes) vertices += p.size();
  if (fTipo == TTipoShape::Ponto) {
    if (vertices > 0) {
      g = OGR_G_CreateGeometry(wkbPoint);
      // A point shape keeps one vertex: the first of the first part, or of the last part when the
      // first is empty.
      const auto& p = forma->Partes.front().empty() ? forma->Partes.back().front() : forma->Partes.front().front();
      OGR_G_SetPoint_2D(g, 0, p.first, p.second);
    }
  } else if (fTipo == TTipoShape::MultiPonto) {
    g = OGR_G_CreateGeometry(wkbMultiPoint);
    for (const auto& parte : forma->Partes)
      for (const auto& p : parte) {
        OGRGeometryH pt = OGR_G_CreateGeometry(wkbPoint);
        OGR_G_SetPoint_2D(pt, 0, p.first, p.second);
        OGR_G_AddGeometryDirectly(g, pt);
      }
  } else if (fTipo == TTipoShape::Poligono) {
    std::vector<OGRGeometryH> poligonos;
    for (const auto& parte : forma->Partes) {
      if (parte.empty()) continue;
      OGRGeometryH anel = OGR_G_CreateGeometry(wkbLinearRing);
      for (const auto& p : parte) OGR_G_AddPoint_2D(anel, p.first, p.second);
      // Repeats the first vertex when the ring is open: (0,0) (1,0) (1,1) gains a closing (0,0).
      if (parte.front() != parte.back()) OGR_G_AddPoint_2D(anel, parte.front().first, parte.front().second);
      OGRGeometryH pol = OGR_G_CreateGeometry(wkbPolygon);
      // The "Directly" calls hand ownership over, so the ring must not be destroyed separately.
      OGR_G_AddGeometryDirectly(pol, anel);
      poligonos.push_back(pol);
    }
    // One ring stays a plain polygon; two or more are wrapped in a multi-polygon. Empty parts were
    // skipped and do not count.
    if (poligonos.size() == 1) {
      g = poligonos.front();
    } else if (poligonos.size() > 1) {
      g = OGR_G_CreateGeometry(wkbMultiPolygon);
      for (auto* p : poligonos) OGR_G_AddGeometryDirectly(g, p);
    }
  } else {
    std::vector<OGRGeometryH> linhas;
    for (const auto& parte : forma->Partes) {
      if (parte.empty()) continue;
      OGRGeometryH l = OGR_G_CreateGeometry(wkbLineString);
      // Sizes the line once, so the loop can set points by index instead of growing it.
      OGR_G_SetPointCount(l, static_cast<int>(parte.size()));
      for (size_t i = 0; i < parte.size(); ++i)
        OGR_G_SetPoint_2D(l, static_cast<int>(i), parte[i].first, parte[i].second);
      linhas.push_back(l);
    }
    if (linhas.size() == 1) {
      g = linhas.front();
    } else if (linhas.size() > 1) {
      g = OGR_G_CreateGeometry(wkbMultiLineString);
      for (auto* l : linhas) OGR_G_AddGeometryDirectly(g, l);
    }
  }
  // A shape without vertices is written without geometry (a null shape with its values).
  if (g) OGR_F_SetGeometryDirectly(f, g);
  CPLErrorReset();
  if (OGR_L_CreateFeature(fCamada, f) != OGRERR_NONE)
    throw EGIS(ErroGdal("Não foi possível gravar em " + fCaminho.string()));
  // Reached after a successful write, so Formas() leaves failed shapes out.
  ++fFormas;
}

void TEscritorShape::Salvar() {
  GravarForma();
  if (!fDataset) return;
  CPLErrorReset();
  // Syncing before the close gives a status to test, and the throw waits until the dataset is
  // closed and the pointers are cleared, so the destructor does not close it twice.
  const bool falhou = OGR_L_SyncToDisk(fCamada) != OGRERR_NONE;
  GDALClose(fDataset);
  fDataset = nullptr;
  fCamada = nullptr;
  if (falhou) throw EGIS(ErroGdal("Não foi possível gravar " + fCaminho.string()));
  // The driver names the code page in the ".cpg" only; the .dbf's language driver byte (offset
  // 29) declares it too, for the readers that look there: 0x57, ANSI (Windows-1252).
  auto dbf = fCaminho;
  // Opened after GDALClose, so the driver cannot overwrite the patched byte. The in and out modes
  // together change the file without truncating it.
  std::fstream f(dbf.replace_extension(".dbf"), std::ios::in | std::ios::out | std::ios::binary);
  if (f) {
    f.seekp(29);
    f.put(static_cast<char>(0x57));
  }
  if (!f) throw EGIS("Não foi possível gravar " + dbf.string());
}

// ---------------------------------------------------------------- pacman point

void CalcularPacmanShape(const TGIS_Shape& Shape, double& Latitude, double& Longitude, int, int) {
  static const char* kErro = "Erro ao gravar pacman durante importação de arquivo shape.";
  std::vector<QPointF> v;
  for (const auto& parte : Shape.Partes)
    for (const auto& p : parte) v.push_back(p);
  if (v.size() < 2) throw EGIS(kErro);
  // c[j] is the distance from the first vertex to vertex j, so c.back() is the whole length.
  std::vector<double> c(v.size(), 0.0);
  for (size_t j = 1; j < v.size(); ++j)
    c[j] = c[j - 1] + DistanciaPontosGPS(v[j - 1].x(), v[j - 1].y(), v[j].x(), v[j].y());
  // Half the length in whole metres. With legs of 100.4 and 200.2 the total is 300.6 and h is 150;
  // the second leg is chosen because 100 <= 150 <= 300.
  const double h = std::trunc(c.back() / 2);
  for (size_t j = 0; j + 1 < v.size(); ++j) {
    if (!(std::trunc(c[j]) <= h && std::trunc(c[j + 1]) >= h)) continue;
    const double segmento = c[j + 1] - c[j];
    if (segmento > 0) {
      // Whole metres, halves to even (the default rounding mode).
      const double divisor = std::nearbyint(segmento);
      // A leg of half a metre or less rounds to 0 and would divide by zero. The outputs are still
      // untouched at this point.
      if (divisor == 0) throw EGIS(kErro);
      // In the same example, 150 - 100.4 = 49.6 rounds to 50, and 50 / 200 places the point a
      // quarter of the way along the leg, linearly in degrees.
      const double razao = std::nearbyint(h - c[j]) / divisor;
      Latitude = v[j].y() + (v[j + 1].y() - v[j].y()) * razao;
      Longitude = v[j].x() + (v[j + 1].x() - v[j].x()) * razao;
    } else {
      // A chosen leg without length, as when all vertices coincide, gives its starting vertex.
      Latitude = v[j].y();
      Longitude = v[j].x();
    }
    return;
  }
  // Reached when no leg brackets h, for instance when a distance is not a number and each
  // comparison fails.
  throw EGIS(kErro);
}

}  // namespace cliente::gis
