// The entity exporter end to end: the program block with the real main window against the
// process's one PonteCliente (demo seed plus this suite's sectors, areas and a route, loopback, Qt
// offscreen): the menu item "Exportador de Entidades" opens it through the factory; checked rows
// are written and read back through OGR: a sector of two areas as one polygon, the fields of
// width 30 with a long description cut to 28, a route of three stretches as three polylines, and
// nothing checked as a file of fields and no shapes; a replaced file takes its own set only.
#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QTableView>

#include <gdal.h>
#include <cpl_conv.h>
#include <ogr_api.h>

#include <fstream>

#include "cliente/base/ModeloTabela.h"
#include "cliente/gis/unExportadorEntidades.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/cadastros/cliques_grade.h"
#include "tests/cliente/cadastros/suporte_cadastros.h"
#include "tests/cliente/gis/suporte_telas_gis.h"

namespace {

namespace fs = std::filesystem;
using cliente::TfrmExportadorEntidades;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// The shapes of a shapefile as text: per feature its geometry's WKT and the fields asked for.
std::vector<std::string> Ler(const fs::path& shp, const std::vector<const char*>& campos, int* largura = nullptr) {
  GDALAllRegister();
  std::vector<std::string> r;
  GDALDatasetH ds = GDALOpenEx(shp.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
  if (!ds) return {"(unreadable)"};
  OGRLayerH l = GDALDatasetGetLayer(ds, 0);
  if (largura) *largura = OGR_Fld_GetWidth(OGR_FD_GetFieldDefn(OGR_L_GetLayerDefn(l), 0));
  OGR_L_ResetReading(l);
  while (OGRFeatureH f = OGR_L_GetNextFeature(l)) {
    std::string linha;
    if (OGRGeometryH g = OGR_F_GetGeometryRef(f)) {
      char* wkt = nullptr;
      OGR_G_ExportToWkt(g, &wkt);
      linha = wkt;
      CPLFree(wkt);
    }
    for (const char* c : campos) linha += std::string("|") + OGR_F_GetFieldAsString(f, OGR_F_GetFieldIndex(f, c));
    r.push_back(linha);
    OGR_F_Destroy(f);
  }
  GDALClose(ds);
  return r;
}

class ExportadorEntidades : public teste_cadastros::TelaCadastros {
protected:
  const char* Nome() const override { return "cli_exportador_entidades"; }
  void PrepararBanco() override {
    std::vector<std::string> c{
        "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 1, P.CODIGO FROM PERFIL P WHERE "
        "P.CODIGO IN (25, 33) AND NOT EXISTS (SELECT 1 FROM PERMISSOES X WHERE X.CODIGOTIPOUSUARIO = 1 AND "
        "X.CODIGOPERFIL = P.CODIGO)",
        "UPDATE OR INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
        "VALUES (97951, 1, 'TIPO EXPORTADOR', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
        "VALUES (97951, 1, 'MACRO EXPORTADOR', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, COR, APAGADO) "
        "VALUES (97951, 97951, 97951, 'CENTRO EXPORTADOR', 'CEX', 65280, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) VALUES (97952, "
        "97951, 97951, 'SETOR DE NOME MUITO COMPRIDO 31', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APAGADO) VALUES (97951, 97951, "
        "'ROTA EXPORTADOR', 'F') MATCHING (CODIGO)",
    };
    // CENTRO: two square areas; the long one: one area.
    int codigo = 97951;
    for (auto [area, setor, x0] : {std::tuple{97951, 97951, -46.0}, {97952, 97951, -45.0}, {97953, 97952, -44.0}}) {
      c.push_back(
          fmt::format("UPDATE OR INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR) VALUES ({}, {}) "
                      "MATCHING (CODIGO)",
                      area, setor));
      for (auto [dx, dy] : {std::pair{0.0, 0.0}, {0.0, 0.5}, {0.5, 0.5}, {0.0, 0.0}})
        c.push_back(
            fmt::format("UPDATE OR INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, "
                        "LONGITUDE) VALUES ({}, {}, {}, {}) MATCHING (CODIGO)",
                        codigo++, area, static_cast<int>((-23.0 + dy) * 1e6), static_cast<int>((x0 + dx) * 1e6)));
    }
    // The route: points 1 to 6, stretches 1-2, 3-4, 5-6.
    for (int p = 1; p <= 6; ++p)
      c.push_back(
          fmt::format("UPDATE OR INSERT INTO SETORES_ROTAS_TRECHOS_PONTOS (CODIGO, CODIGOROTA, SEQUENCIA, "
                      "LATITUDE, LONGITUDE) VALUES ({}, 97951, {}, -23000000, {}) MATCHING (CODIGO)",
                      97950 + p, p, -46000000 + p * 100000));
    for (int s = 1; s <= 3; ++s)
      c.push_back(
          fmt::format("UPDATE OR INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, RUA, TIPO, "
                      "PT_INICIO, PT_FIM) VALUES ({}, 97951, {}, 'RUA {}', 'DS', {}, {}) MATCHING (CODIGO)",
                      97950 + s, s, s, 2 * s - 1, 2 * s));
    teste_cli::ExecutarLote(texto, c);
  }
  void SetUp() override {
    TelaCadastros::SetUp();
    cliente::RegistrarTelaExportadorEntidades();
  }
  TfrmExportadorEntidades* Abrir() {
    return teste_gis::AbrirPeloMenu<TfrmExportadorEntidades>(programa, "exportadorEntidades", "frmExportadorEntidades",
                                                             [](TfrmExportadorEntidades&) { return true; });
  }
  // Checks the row of that description with a click in its check cell, which then shows the mark.
  static void Marcar(TfrmExportadorEntidades* t, const char* descricao) {
    ASSERT_TRUE(t->TabelaAtual().Localizar("DESCRICAO", {tabelas::Valor(descricao)})) << descricao;
    auto* m = static_cast<cliente::ModeloTabela*>(t->grdExportador->model());
    const int linha = m->LinhaAtual(), coluna = m->Coluna("SELECIONADO");
    ASSERT_EQ(m->index(linha, coluna).data(Qt::CheckStateRole).toInt(), Qt::Unchecked) << descricao;
    teste_cadastros::ClicarCelula(*t->grdExportador, linha, coluna);
    EXPECT_EQ(m->index(linha, coluna).data(Qt::CheckStateRole).toInt(), Qt::Checked) << descricao;
  }
};
TESTE_CLI_COMPARTILHADA(ExportadorEntidades);

TEST_F(ExportadorEntidades, SetoresRotasENadaMarcado) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* tela = Abrir();
  ASSERT_TRUE(tela);
  EXPECT_EQ(tela->windowTitle(), "Exportador");
  tela->tmrMaximize->stop();
  const fs::path setores = pasta / "setores.shp";
  // The grid shows a sector's colour as the colour (65280: green in the BGR number the row holds),
  // not its number; a sector without one shows nothing. The shapefile keeps the number (below).
  {
    auto* m = static_cast<cliente::ModeloTabela*>(tela->grdExportador->model());
    ASSERT_TRUE(tela->TabelaAtual().Localizar("DESCRICAO", {tabelas::Valor("CENTRO EXPORTADOR")}));
    const QModelIndex cor = m->index(m->LinhaAtual(), m->Coluna("COR"));
    EXPECT_EQ(m->headerData(cor.column(), Qt::Horizontal, Qt::DisplayRole).toString(), "Cor");
    EXPECT_EQ(m->data(cor, Qt::DisplayRole).toString(), "");
    EXPECT_EQ(m->data(cor, Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 0));
    EXPECT_EQ(m->data(cor, Qt::ToolTipRole).toString(), "#00FF00");
    ASSERT_TRUE(tela->TabelaAtual().Localizar("DESCRICAO", {tabelas::Valor("SETOR DE NOME MUITO COMPRIDO 31")}));
    const QModelIndex sem = m->index(m->LinhaAtual(), m->Coluna("COR"));
    EXPECT_EQ(m->data(sem, Qt::DisplayRole).toString(), "");
    EXPECT_FALSE(m->data(sem, Qt::BackgroundRole).isValid());
    // The check column: a box, ticked by a click, never the row's "F" or "T".
    const QModelIndex marca = m->index(m->LinhaAtual(), m->Coluna("SELECIONADO"));
    EXPECT_EQ(m->data(marca, Qt::DisplayRole).toString(), "");
    EXPECT_EQ(m->data(marca, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    teste_cadastros::ClicarCelula(*tela->grdExportador, marca.row(), marca.column());
    EXPECT_EQ(m->data(marca, Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(m->data(marca, Qt::DisplayRole).toString(), "");
    // Unticked again by a second click: the export below ticks its own.
    teste_cadastros::ClicarCelula(*tela->grdExportador, marca.row(), marca.column());
    EXPECT_EQ(m->data(marca, Qt::CheckStateRole).toInt(), Qt::Unchecked);
  }

  // Nothing checked: the fields and no shapes.
  {
    TRespondedor caixas;
    tela->Exportar(setores);
    EXPECT_EQ(caixas.Textos(), QStringList{"Exportação realizada com sucesso!"});
  }
  int largura = 0;
  EXPECT_TRUE(Ler(setores, {"SETOR"}, &largura).empty());
  EXPECT_EQ(largura, 30);

  Marcar(tela, "CENTRO EXPORTADOR");
  Marcar(tela, "SETOR DE NOME MUITO COMPRIDO 31");
  std::ofstream(pasta / "setores.txt") << "outro";
  {
    TRespondedor caixas({"&Sim"});
    tela->Exportar(setores);
    EXPECT_EQ(caixas.Textos(), (QStringList{"Já existe um arquivo com esse nome. Deseja substituir o arquivo?",
                                            "Exportação realizada com sucesso!"}));
  }
  EXPECT_TRUE(fs::exists(pasta / "setores.txt"));
  EXPECT_TRUE(fs::exists(pasta / "setores.prj"));
  EXPECT_EQ(Ler(setores, {"SETOR", "APELIDO", "MACROSETOR", "COR"}),
            (std::vector<std::string>{
                "POLYGON ((-46 -23,-46 -22.5,-45.5 -22.5,-46 -23,-45 -23,-45 -22.5,-44.5 -22.5,-45 -23,-46 -23))"
                "|CENTRO EXPORTADOR|CEX|MACRO EXPORTADOR|65280",
                "POLYGON ((-44 -23,-44 -22.5,-43.5 -22.5,-44 -23))|SETOR DE NOME MUITO COMPRIDO||MACRO EXPORTADOR|"}));

  // One part through both areas, closed on the first vertex when written.
  // Routes: one polyline per stretch; the kind's change clears the sectors' marks.
  tela->cbTipo->setCurrentIndex(2);
  EXPECT_EQ(tela->TipoEntidade(), TfrmExportadorEntidades::TTipoEntidade::Rotas);
  Marcar(tela, "ROTA EXPORTADOR");
  const fs::path rotas = pasta / "rotas.shp";
  {
    TRespondedor caixas;
    tela->Exportar(rotas);
    EXPECT_EQ(caixas.Textos(), QStringList{"Exportação realizada com sucesso!"});
  }
  EXPECT_EQ(Ler(rotas, {"ROTA", "RUA", "SEQUENCIA", "TRECHOS", "PTINICIO", "PTFIM"}),
            (std::vector<std::string>{"LINESTRING (-45.9 -23,-45.8 -23)|ROTA EXPORTADOR|RUA 1|1|T|1|2",
                                      "LINESTRING (-45.7 -23,-45.6 -23)|ROTA EXPORTADOR|RUA 2|2|T|3|4",
                                      "LINESTRING (-45.5 -23,-45.4 -23)|ROTA EXPORTADOR|RUA 3|3|T|5|6"}));
}

TEST(ExportadorEntidadesTexto, CortarTextoAcimaDe30Guarda28) {
  EXPECT_EQ(TfrmExportadorEntidades::CortarTexto(std::string(30, 'A')), std::string(30, 'A'));
  EXPECT_EQ(TfrmExportadorEntidades::CortarTexto(std::string(31, 'A')), std::string(28, 'A'));
  EXPECT_EQ(TfrmExportadorEntidades::CortarTexto("São " + std::string(27, 'x')), "São " + std::string(24, 'x'));
}

}  // namespace
