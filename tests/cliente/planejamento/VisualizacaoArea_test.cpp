// The area view offscreen on its page, against the process's one PonteCliente (demo seed plus a
// small fixture: macro-sector 7 with a many-vertex outline, a macro-sector and a fence of another
// company): one addSetor per area with its four compression levels, the macro-sector answered
// under its code negated with its escaped balloon, the company's fence areas in order, another
// company's areas left out, an empty list drawing nothing, the caption, and a page that never
// loads closing the screen with its message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/planejamento/clientes/unVisualizacaoArea.h"
#include "cliente/web/uPaginaMapa.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cliente::TfrmVisualizacaoArea;

// Macro-sector 7's outline: a square whose south side wavers by a few metres over nine points, so
// each larger tolerance keeps fewer of them.
std::vector<std::string> ComandosMacroSetorSete() {
  std::vector<std::string> r = {
      "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, COR, GARAGEM, APAGADO) VALUES "
      "(7, 1, 'MACRO <SETE> & \"CIA\"', 'M7', 255, 'F', 'F') MATCHING (CODIGO)"};
  const int oeste = -46700000, sul = -23600000;
  int codigo = 9670001;
  const auto vertice = [&](int lat, int lng) {
    r.push_back(
        "UPDATE OR INSERT INTO MACROSETORES_COORDENADAS (CODIGO, CODIGOMACROSETOR, LATITUDE, LONGITUDE) VALUES (" +
        std::to_string(codigo++) + ", 7, " + std::to_string(lat) + ", " + std::to_string(lng) + ") MATCHING (CODIGO)");
  };
  for (int i = 0; i <= 8; ++i) vertice(sul + (i % 2 == 0 ? 0 : (i % 4 == 1 ? 60 : 400)), oeste + i * 5000);
  vertice(sul + 40000, oeste + 40000);
  vertice(sul + 40000, oeste);
  return r;
}

class VisualizacaoArea : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_visualizacao_area"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    fs::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", fs::copy_options::recursive);
    for (const auto& sql : ComandosMacroSetorSete()) Executar(sql);
    for (
        const char* sql : {
            "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, RAZAOSOCIAL, ATIVA, APAGADO) VALUES (9672, 'OUTRA "
            "AREA', 'Outra', 'T', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, COR, GARAGEM, APAGADO) "
            "VALUES (96721, 9672, 'MACRO ALHEIO', 'MA', 255, 'F', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO MACROSETORES_COORDENADAS (CODIGO, CODIGOMACROSETOR, LATITUDE, LONGITUDE) VALUES "
            "(9672101, 96721, -23000000, -46000000) MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO CERCASELETRONICAS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (96720, 9672, "
            "'CERCA ALHEIA', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO CERCASELETRONICAS_AREAS (CODIGO, CODIGOCERCA, CODIGOSETOR, CODIGOMACROSETOR) VALUES "
            "(96720, 96720, 0, 96721) MATCHING (CODIGO)",
            "UPDATE EMPRESAS SET COMPRESSAO_NIVEL1 = 0, COMPRESSAO_NIVEL2 = 20, COMPRESSAO_NIVEL3 = 100, "
            "COMPRESSAO_NIVEL4 = 1000 WHERE CODIGO = 1",
        })
      Executar(sql);
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
    dat.GravarTexto("Mapa", "TilesSatelite", "");
    dat.Salvar();
  }
  void TearDown() override {
    tela.reset();
    Executar(
        "UPDATE EMPRESAS SET COMPRESSAO_NIVEL1 = NULL, COMPRESSAO_NIVEL2 = NULL, COMPRESSAO_NIVEL3 = NULL, "
        "COMPRESSAO_NIVEL4 = NULL WHERE CODIGO = 1");
    Nucleo::TearDown();
  }
  // The screen as a caller gets it: through the factory.
  void Criar() {
    cliente::RegistrarTelaVisualizacaoArea(*dm);
    cliente::TfrmFormSkin* f = cliente::TfrmFormSkinMDI::Criar("TfrmVisualizacaoArea", nullptr);
    ASSERT_NE(f, nullptr);
    tela.reset(qobject_cast<TfrmVisualizacaoArea*>(f));
    ASSERT_NE(tela, nullptr);
    tela->setAttribute(Qt::WA_DeleteOnClose, false);
    tela->resize(900, 700);
  }
  // What the page holds of each area, from the page itself.
  QJsonArray AreasDaPagina() {
    std::optional<QString> resposta;
    tela->Pagina()->Chamar("areasVisualizacao", "[]").then(tela.get(), [&](const QString& r) { resposta = r; });
    if (!teste_cliente::Aguardar([&] { return resposta.has_value(); }, 30s)) return {};
    return QJsonDocument::fromJson(resposta->toUtf8()).array();
  }

  std::unique_ptr<TfrmVisualizacaoArea> tela;
};
TESTE_CLI_COMPARTILHADA(VisualizacaoArea);

TEST_F(VisualizacaoArea, SetoresEMacroSetorDesenhadosUmaVezComQuatroNiveis) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  ASSERT_NO_FATAL_FAILURE(Criar());
  tela->AdicionarArea(20001, 20001);
  tela->AdicionarArea(20001, 20002);
  tela->AdicionarArea(7, 0);
  tela->AdicionarArea(96721, 0);  // another company's: left out
  tela->AcrescentarTitulo("Operação 1");
  EXPECT_EQ(tela->windowTitle(), QStringLiteral("Visualizar Área - Operação 1"));
  tela->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Desenhado(); }, 60s));

  // The balloons come from the screen after each area is drawn.
  QJsonArray areas;
  EXPECT_TRUE(teste_cliente::Aguardar(
      [&] {
        areas = AreasDaPagina();
        return areas.size() == 3 && std::all_of(areas.begin(), areas.end(), [](const auto& a) {
                 return !a.toObject()["balao"].toString().isEmpty();
               });
      },
      30s));
  ASSERT_EQ(areas.size(), 3);
  struct Caso {
    int codigo;
    const char* balao;
  };
  const Caso casos[] = {
      {20001, "Setor: <b>COLETA 01 - ZONA NORTE</b><br/>"},
      {20002, "Setor: <b>COLETA 02 - ZONA NORTE</b><br/>"},
      {-7, "Macro Setor: <b>MACRO &lt;SETE&gt; &amp; &quot;CIA&quot;</b><br/>"},
  };
  for (int i = 0; i < 3; ++i) {
    const Caso& c = casos[i];
    SCOPED_TRACE(c.codigo);
    const QJsonObject a = areas[i].toObject();
    EXPECT_EQ(a["codigo"].toInt(), c.codigo);
    EXPECT_TRUE(a["visivel"].toBool());
    ASSERT_EQ(a["niveis"].toArray().size(), 4);
    // The balloon the page asked of the screen, and the screen's own answer.
    EXPECT_EQ(a["balao"].toString(), QString::fromUtf8(c.balao));
    EXPECT_EQ(tela->GetInfoSetor(c.codigo).result(), QString::fromUtf8(c.balao));
  }
  // Macro-sector 7's outline at its four tolerances: each level keeps fewer of its eleven vertices.
  const QJsonArray niveis = areas[2].toObject()["niveis"].toArray();
  std::vector<int> vertices;
  for (const auto& n : niveis) vertices.push_back(n.toArray().at(0).toInt());
  EXPECT_EQ(vertices.front(), 11);
  for (size_t i = 1; i < vertices.size(); ++i) EXPECT_LE(vertices[i], vertices[i - 1]) << "level " << i + 1;
  EXPECT_LT(vertices.back(), vertices.front());
  EXPECT_EQ(tela->GetInfoSetor(7).result(), QString());
  EXPECT_EQ(tela->GetInfoSetor(-96721).result(), QString());

  // A second announcement (the page reloaded) draws nothing more.
  tela->AtivarBrowser("google");
  EXPECT_EQ(AreasDaPagina().size(), 3);
  // A picture of the screen for a person to look at, when asked for: the browser paints on its
  // own time, so it is taken once it had a moment to.
  if (const QString destino = qEnvironmentVariable("NORVALE_CAPTURAS"); !destino.isEmpty()) {
    teste_cliente::Aguardar([] { return false; }, 1500ms);
    tela->grab().save(destino + "/visualizacao_area.png");
  }
}

TEST_F(VisualizacaoArea, AreasDaCercaDaEmpresaEListaVazia) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  struct Caso {
    const char* nome;
    int cerca;
    std::vector<int> codigos;
  };
  const Caso casos[] = {
      {"the company's fence, its macro-sectors in order", 20001, {-20001, -20002, -20003, -20004}},
      {"another company's fence", 96720, {}},
      {"nothing added", 0, {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    ASSERT_NO_FATAL_FAILURE(Criar());
    if (c.cerca != 0) tela->AdicionarAreasCerca(c.cerca);
    EXPECT_EQ(tela->cdsAreas.QuantidadeRegistros(), static_cast<int>(c.codigos.size()));
    tela->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Desenhado(); }, 60s));
    std::vector<int> desenhados;
    for (const auto& a : AreasDaPagina()) desenhados.push_back(a.toObject()["codigo"].toInt());
    EXPECT_EQ(desenhados, c.codigos);
    tela.reset();
  }
}

TEST_F(VisualizacaoArea, PaginaQueNaoCarregaFechaComMensagem) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  fs::remove(pasta / "paginas" / "frmVisualizacaoArea.html");
  teste_cliente::TRespondedor caixas;
  ASSERT_NO_FATAL_FAILURE(Criar());
  tela->TempoLimitePagina = 2s;
  tela->AdicionarArea(7, 0);
  tela->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !caixas.Textos().isEmpty(); }, 30s));
  EXPECT_EQ(caixas.Textos().front(),
            QStringLiteral("Não foi possível abrir os mapas neste momento. Por favor tente novamente."));
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return !tela->isVisible(); }, 30s));
  EXPECT_FALSE(tela->Desenhado());
}

}  // namespace
