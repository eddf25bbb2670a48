/*
 * Loads a whole shapefile through GDAL into plain vectors, so the result holds no GDAL object.
 * AbrirShapeImportacao settles the attribute encoding first, because that may mean opening the
 * file again, then the coordinate system, and only then copies fields and shapes. A refusal at any
 * of these steps throws, and nothing partly read reaches the caller. ValorAtributo later depends
 * on the values of a shape standing in the same order as the attribute list.
 */
#include "cliente/gis/uShapeImportacao.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <fmt/format.h>

#include <cmath>
#include <memory>
#include <mutex>

#include "plataforma/base/texto.h"

namespace cliente::gis {

namespace {

namespace fs = std::filesystem;

// call_once keeps the driver registration to a single run per process, even when several threads
// open files at once.
void RegistrarGdal() {
  static std::once_flag f;
  std::call_once(f, [] { GDALAllRegister(); });
}

// The sidecar of the .shp with the given extension, in either letter case.
std::optional<fs::path> Lateral(const fs::path& shp, const char* minusculas, const char* maiusculas) {
  // Only the all-lower and all-upper extensions are tried. The error_code overload makes a path
  // that cannot be examined count as absent instead of throwing.
  for (const char* ext : {minusculas, maiusculas}) {
    fs::path p = shp;
    p.replace_extension(ext);
    std::error_code ec;
    if (fs::exists(p, ec)) return p;
  }
  return std::nullopt;
}

// Lets unique_ptr close the dataset on every exit, including the throws, and when another dataset
// is assigned over it.
struct FecharDataset {
  void operator()(GDALDataset* d) const { GDALClose(d); }
};
using Dataset = std::unique_ptr<GDALDataset, FecharDataset>;

Dataset Abrir(const fs::path& shp, const std::string& codePage) {
  CPLStringList opcoes;
  // Without a code page the option is left out and GDAL picks the encoding from the file's own
  // declaration; with one, this value overrides it. A failed open comes back as an empty pointer,
  // with GDAL's messages silenced.
  if (!codePage.empty()) opcoes.SetNameValue("ENCODING", codePage.c_str());
  CPLErrorHandlerPusher quieto(CPLQuietErrorHandler);
  auto* ds = static_cast<GDALDataset*>(GDALOpenEx(shp.string().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr,
                                                  codePage.empty() ? nullptr : opcoes.List(), nullptr));
  return Dataset(ds);
}

// A code page iconv can read: a word of a declared but unknown one ("CP9999") fails.
bool CodePageConhecida(const std::string& cp) {
  if (cp.empty()) return false;
  CPLErrorHandlerPusher quieto(CPLQuietErrorHandler);
  // The last error outlives the call that raised it, so an old one would make a good code page
  // look unknown. A warning during the trial conversion is enough to fail it.
  CPLErrorReset();
  char* r = CPLRecode("A", cp.c_str(), CPL_ENC_UTF8);
  const bool ok = r && CPLGetLastErrorType() == CE_None;
  CPLFree(r);
  return ok;
}

TDimensaoShape Dimensao(OGRwkbGeometryType t) {
  const bool z = OGR_GT_HasZ(t), m = OGR_GT_HasM(t);
  return z && m ? TDimensaoShape::XYZM : z ? TDimensaoShape::XYZ : m ? TDimensaoShape::XYM : TDimensaoShape::XY;
}

TTipoShapeImportacao Tipo(OGRwkbGeometryType t) {
  // Flattening removes the Z and M variants, so a polygon with heights still counts as Poligono.
  switch (wkbFlatten(t)) {
    case wkbPoint: return TTipoShapeImportacao::Ponto;
    case wkbLineString:
    case wkbMultiLineString: return TTipoShapeImportacao::Linha;
    case wkbPolygon:
    case wkbMultiPolygon: return TTipoShapeImportacao::Poligono;
    case wkbMultiPoint: return TTipoShapeImportacao::Multiponto;
    default: return TTipoShapeImportacao::Outro;
  }
}

TTipoAtributo TipoAtributo(OGRFieldType t) {
  switch (t) {
    case OFTString: return TTipoAtributo::Texto;
    case OFTInteger:
    case OFTInteger64: return TTipoAtributo::Inteiro;
    case OFTReal: return TTipoAtributo::Decimal;
    case OFTDate:
    case OFTDateTime: return TTipoAtributo::Data;
    default: return TTipoAtributo::Outro;
  }
}

// Appends to partes and recurses through multi-geometries and collections, so the nesting is
// flattened. Each ring becomes a part of its own, inner ones included: two polygons, one with a
// hole, give three parts. A multipoint gives one single-point part per point. Z and M values are
// not copied.
void Partes(const OGRGeometry* g, std::vector<std::vector<TPontoShape>>& partes) {
  if (!g) return;
  const auto linha = [&](const OGRSimpleCurve* c) {
    std::vector<TPontoShape> p;
    p.reserve(static_cast<size_t>(c->getNumPoints()));
    for (int i = 0; i < c->getNumPoints(); ++i) p.push_back({c->getX(i), c->getY(i)});
    partes.push_back(std::move(p));
  };
  switch (wkbFlatten(g->getGeometryType())) {
    case wkbPoint: {
      const auto* p = g->toPoint();
      if (!p->IsEmpty()) partes.push_back({{p->getX(), p->getY()}});
      return;
    }
    case wkbLineString: linha(g->toLineString()); return;
    case wkbPolygon:
      for (const auto* anel : *g->toPolygon()) linha(anel);
      return;
    case wkbMultiPoint:
    case wkbMultiLineString:
    case wkbMultiPolygon:
    case wkbGeometryCollection:
      for (const auto* parte : *g->toGeometryCollection()) Partes(parte, partes);
      return;
    default: return;
  }
}

}  // namespace

std::string ValorAtributo(const TShapeImportacao& shape, const TFormaShape& forma, const std::string& nome) {
  if (nome.empty()) return {};
  // The first attribute whose name matches wins, and a null reads the same as an empty text.
  for (size_t i = 0; i < shape.Atributos.size() && i < forma.Valores.size(); ++i)
    if (plataforma::IgualAsciiSemCaixa(shape.Atributos[i].Nome, nome)) return forma.Valores[i].value_or("");
  return {};
}

// Rounds to the nearest unit, where a plain cast would cut toward zero: -46.6333087 gives
// -46633309, not -46633308.
int64_t MicroGraus(double graus) { return static_cast<int64_t>(std::llround(graus * 1000000.0)); }

TShapeImportacao AbrirShapeImportacao(const fs::path& shp, const std::string& codePagePadrao) {
  RegistrarGdal();
  // Checked here because GDAL can open a .shp that has no attribute table.
  if (!Lateral(shp, ".dbf", ".DBF"))
    throw EShapeImportacao(fmt::format("{}: a tabela de atributos (.dbf) não existe", shp.string()));
  // This first opening forces no encoding; it serves to find out what the file declares.
  Dataset ds = Abrir(shp, {});
  if (!ds || ds->GetLayerCount() < 1)
    throw EShapeImportacao(fmt::format("{}: o GDAL não abre o arquivo", shp.string()));
  OGRLayer* l = ds->GetLayer(0);

  // The declared code page (the .cpg, else the LDID byte) or the configured one.
  TShapeImportacao r;
  const char* cpg = l->GetMetadataItem("CPG_VALUE", "SHAPEFILE");
  const char* ldid = l->GetMetadataItem("LDID_VALUE", "SHAPEFILE");
  const char* fonte = l->GetMetadataItem("SOURCE_ENCODING", "SHAPEFILE");
  // An LDID of "0" counts as no declaration.
  const bool declarada = (cpg && *cpg) || (ldid && *ldid && std::string(ldid) != "0");
  if (declarada) {
    // A declaration that yields no encoding name leaves this empty, and CodePageConhecida refuses
    // an empty name.
    r.CodePage = fonte ? fonte : "";
    if (!CodePageConhecida(r.CodePage))
      throw EShapeImportacao(
          fmt::format("{}: código de página desconhecido [{}]", shp.string(), cpg && *cpg ? cpg : r.CodePage));
  } else {
    r.CodePage = codePagePadrao;
    if (!CodePageConhecida(r.CodePage))
      throw EShapeImportacao(
          fmt::format("{}: código de página configurado desconhecido [{}]", shp.string(), r.CodePage));
    // The assignment closes the first dataset, which owned the layer and the metadata strings. The
    // layer must therefore be fetched again, and cpg, ldid and fonte must not be read from here
    // on.
    ds = Abrir(shp, r.CodePage);
    if (!ds || ds->GetLayerCount() < 1)
      throw EShapeImportacao(fmt::format("{}: o GDAL não abre o arquivo", shp.string()));
    l = ds->GetLayer(0);
  }

  // Coordinates in WGS 84 degrees, longitude first.
  std::unique_ptr<OGRCoordinateTransformation> transformacao;
  const OGRSpatialReference* srs = nullptr;
  {
    CPLErrorHandlerPusher quieto(CPLQuietErrorHandler);
    srs = l->GetSpatialRef();
  }
  if (!srs) {
    // A .prj that exists but gave no system is refused rather than taken as degrees.
    if (Lateral(shp, ".prj", ".PRJ"))
      throw EShapeImportacao(fmt::format("{}: o sistema de coordenadas (.prj) não pôde ser lido", shp.string()));
    OGREnvelope e;
    // An extent that cannot be obtained does not refuse the file; one that can must fit, so a
    // projected easting of 333000 is rejected.
    if (l->GetExtent(&e, TRUE) == OGRERR_NONE && (e.MinX < -180 || e.MaxX > 180 || e.MinY < -90 || e.MaxY > 90))
      throw EShapeImportacao(fmt::format("{}: sem .prj e com coordenadas fora de graus ({} {} {} {})", shp.string(),
                                         e.MinX, e.MinY, e.MaxX, e.MaxY));
  } else {
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    // Both systems need this order: an authority's own definition may put latitude first, which
    // would swap X and Y. The source is set on a copy, leaving the layer's object as it was.
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRSpatialReference origem(*srs);
    origem.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // When the systems already match, no transformation is created and the coordinates are copied
    // unchanged.
    if (!origem.IsSame(&wgs84)) {
      CPLErrorHandlerPusher quieto(CPLQuietErrorHandler);
      transformacao.reset(OGRCreateCoordinateTransformation(&origem, &wgs84));
      if (!transformacao)
        throw EShapeImportacao(fmt::format("{}: o sistema de coordenadas não pode ser levado a WGS 84", shp.string()));
      r.Reprojetado = true;
    }
  }

  // The type and dimension are the ones declared for the layer, not worked out from each shape.
  const OGRwkbGeometryType tipo = l->GetGeomType();
  r.Tipo = Tipo(tipo);
  r.Dimensao = Dimensao(tipo);
  const OGRFeatureDefn* defn = l->GetLayerDefn();
  for (int i = 0; i < defn->GetFieldCount(); ++i) {
    const OGRFieldDefn* f = defn->GetFieldDefn(i);
    r.Atributos.push_back({f->GetNameRef(), TipoAtributo(f->GetType()), f->GetWidth()});
  }
  l->ResetReading();
  for (auto& f : *l) {
    TFormaShape s;
    // GDAL numbers shapefile records from 0.
    s.Numero = f->GetFID() + 1;
    // A record without geometry stays in the list with no parts, keeping its number and values.
    // The geometry belongs to the feature and is transformed in place, so this must happen before
    // Partes copies the points. One failed shape refuses the whole file.
    if (OGRGeometry* g = f->GetGeometryRef()) {
      if (transformacao && g->transform(transformacao.get()) != OGRERR_NONE)
        throw EShapeImportacao(fmt::format("{}: a forma {} não pôde ser levada a WGS 84", shp.string(), s.Numero));
      Partes(g, s.Partes);
    }
    // Pushes an entry for every field, nulls included, so that position i matches Atributos[i].
    for (int i = 0; i < defn->GetFieldCount(); ++i)
      s.Valores.push_back(f->IsFieldSetAndNotNull(i) ? std::optional<std::string>(f->GetFieldAsString(i))
                                                     : std::nullopt);
    r.Formas.push_back(std::move(s));
  }
  return r;
}

}  // namespace cliente::gis
