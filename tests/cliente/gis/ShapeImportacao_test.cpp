// The importer's strict read of a shapefile, on files the test writes with GDAL: shapes, parts
// and fields as written; the same sectors in UTM (SIRGAS 2000 / UTM 23S) and in SAD69 read back
// at the geographic original's positions within a metre; the code page declared or configured;
// and each refusal (no .dbf, no .prj with metres, a .prj PROJ cannot use, an unknown code page).
#include <gtest/gtest.h>

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <fstream>
#include <functional>

#include <fmt/format.h>

#include "cliente/gis/uShapeImportacao.h"
#include "tests/cliente/gis/suporte_shape.h"
#include "tests/suporte/ambiente.h"

namespace {

namespace fs = std::filesystem;
using namespace cliente::gis;
using namespace teste_shape;

double Metros(const TPontoShape& a, const TPontoShape& b) {
  const double dy = (a.Y - b.Y) * 111320.0, dx = (a.X - b.X) * 111320.0 * std::cos(a.Y * M_PI / 180);
  return std::hypot(dx, dy);
}

class ShapeImportacao : public ::testing::Test {
protected:
  fs::path pasta = teste::PastaTemporaria("shape_importacao");
};

TEST_F(ShapeImportacao, FormasPartesECamposNaOrdemDoArquivo) {
  const auto shp = pasta / "setores.shp";
  Escrever(shp, 4326);
  const auto s = AbrirShapeImportacao(shp);
  EXPECT_EQ(s.Tipo, TTipoShapeImportacao::Poligono);
  EXPECT_EQ(s.Dimensao, TDimensaoShape::XY);
  EXPECT_FALSE(s.Reprojetado);
  ASSERT_EQ(s.Formas.size(), 12u);
  ASSERT_EQ(s.Atributos.size(), 4u);
  const std::pair<const char*, TTipoAtributo> atributos[] = {{"NOME", TTipoAtributo::Texto},
                                                             {"MACRO", TTipoAtributo::Texto},
                                                             {"FREQ", TTipoAtributo::Inteiro},
                                                             {"COR", TTipoAtributo::Texto}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(s.Atributos[i].Nome, atributos[i].first);
    EXPECT_EQ(s.Atributos[i].Tipo, atributos[i].second);
  }
  EXPECT_EQ(s.Formas[0].Numero, 1);
  EXPECT_EQ(s.Formas[11].Numero, 12);
  ASSERT_EQ(s.Formas[0].Partes.size(), 3u);
  EXPECT_EQ(s.Formas[0].Valores[0], "CENTRO");
  EXPECT_EQ(s.Formas[0].Valores[2], "3");
  // The parts' points in file order.
  for (int k = 0; k < 3; ++k) {
    const auto esperado = Quadrado(0, k);
    ASSERT_EQ(s.Formas[0].Partes[static_cast<size_t>(k)].size(), esperado.size());
    EXPECT_NEAR(s.Formas[0].Partes[static_cast<size_t>(k)][1].Y, esperado[1].second, 1e-9);
  }
}

TEST_F(ShapeImportacao, UtmESad69ReprojetadosAteUmMetroDoOriginal) {
  Escrever(pasta / "geo.shp", 4326);
  const auto original = AbrirShapeImportacao(pasta / "geo.shp");
  for (const auto& [nome, epsg] : {std::pair{"utm23s", 31983}, std::pair{"sad69", 4618}}) {
    SCOPED_TRACE(nome);
    const auto shp = pasta / (std::string(nome) + ".shp");
    Escrever(shp, epsg);
    const auto s = AbrirShapeImportacao(shp);
    EXPECT_TRUE(s.Reprojetado);
    ASSERT_EQ(s.Formas.size(), original.Formas.size());
    double pior = 0;
    for (size_t i = 0; i < s.Formas.size(); ++i) {
      ASSERT_EQ(s.Formas[i].Partes.size(), original.Formas[i].Partes.size());
      for (size_t k = 0; k < s.Formas[i].Partes.size(); ++k)
        for (size_t p = 0; p < s.Formas[i].Partes[k].size(); ++p)
          pior = std::max(pior, Metros(s.Formas[i].Partes[k][p], original.Formas[i].Partes[k][p]));
    }
    EXPECT_LT(pior, 1.0);
  }
}

TEST_F(ShapeImportacao, CodePageDeclaradaOuConfigurada) {
  const std::vector<Setor> acentuado = {{"S\xC6o", "NORTE", 1, "#00FF00", 1}};  // "São" in CP850
  // No .cpg and no LDID: the configured code page, CP850 by default.
  const auto semDeclarar = pasta / "cp850.shp";
  Escrever(semDeclarar, 4326, "", acentuado);
  fs::remove(pasta / "cp850.cpg");
  EXPECT_EQ(AbrirShapeImportacao(semDeclarar).Formas[0].Valores[0], "São");
  EXPECT_EQ(AbrirShapeImportacao(semDeclarar, "CP1252").Formas[0].Valores[0], "S\xC3\x86o");  // Æ in 1252
  // A .cpg names Windows-1252: the configured one is not used.
  const std::vector<Setor> ansi = {{"S\xE3o", "NORTE", 1, "#00FF00", 1}};
  const auto comCpg = pasta / "cp1252.shp";
  Escrever(comCpg, 4326, "", ansi);
  std::ofstream(pasta / "cp1252.cpg") << "1252";
  EXPECT_EQ(AbrirShapeImportacao(comCpg).Formas[0].Valores[0], "São");
}

TEST_F(ShapeImportacao, ArquivosRecusados) {
  struct Caso {
    const char* nome;
    std::function<void(const fs::path&)> preparar;
  };
  const Caso casos[] = {
      {"without its .dbf", [](const fs::path& shp) { fs::remove(fs::path(shp).replace_extension(".dbf")); }},
      {"metres without .prj", [](const fs::path& shp) { fs::remove(fs::path(shp).replace_extension(".prj")); }},
      {"a .prj PROJ cannot use",
       [](const fs::path& shp) { std::ofstream(fs::path(shp).replace_extension(".prj")) << "PROJCS[\"nada\",x]"; }},
      {"an unknown code page",
       [](const fs::path& shp) { std::ofstream(fs::path(shp).replace_extension(".cpg")) << "CP9999"; }},
  };
  int n = 0;
  for (const auto& k : casos) {
    SCOPED_TRACE(k.nome);
    const auto shp = pasta / fmt::format("recusado{}.shp", ++n);
    Escrever(shp, 31983);
    k.preparar(shp);
    EXPECT_THROW(AbrirShapeImportacao(shp), EShapeImportacao);
  }
}

}  // namespace
