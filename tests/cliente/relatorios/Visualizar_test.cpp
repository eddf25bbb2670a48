// The preview every report opens in: "N de M" follows the navigation, a search marks every match
// and moves to the next one, the zoom redraws the pages, and the exports go where the save dialog
// says (files that open afterwards are seen by the recorder). A grab of the window is saved for
// the developer to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "cliente/relatorios/uListagem.h"
#include "tests/cliente/relatorios/suporte_relatorios.h"
#include "tests/suporte/ambiente.h"

namespace fs = std::filesystem;

namespace {

using teste_relatorios::Dados;

template <class T>
T* Filho(QWidget& w, const char* nome) {
  auto* f = w.findChild<T*>(nome);
  EXPECT_TRUE(f) << nome;
  return f;
}

TEST(VisualizarRelatorio, NavegacaoBuscaZoomEExportacoes) {
  const auto pasta = teste::PastaTemporaria("visualizar");
  teste_relatorios::TRestaurarSaidas restaurar;
  std::vector<fs::path> abertos;
  cliente::AbridorArquivos() = [&](const fs::path& a) { abertos.push_back(a); };
  cliente::EscolhaArquivoExportacao() = [&](QWidget*, const QString&, const QString& sugestao, const QString&) {
    return QString::fromStdString((pasta / sugestao.toStdString()).string());
  };
  cliente::TListagem l(Dados(120));  // three pages: rows 1-54, 55-108, 109-120
  l.DefinirNomeDocumento("Listagem - Grupos");
  teste_relatorios::NaVisualizacao(
      [&] { cliente::VisualizarRelatorio(l, nullptr); },
      [&](QWidget& dlg) {
        EXPECT_TRUE(dlg.isMaximized());
        auto* pagina = Filho<QLabel>(dlg, "lblPagina");
        ASSERT_TRUE(pagina);
        EXPECT_EQ(pagina->text(), "1 de 3");
        const struct {
          const char* botao;
          const char* esperado;
        } passos[] = {{"btnProxima", "2 de 3"},  {"btnProxima", "3 de 3"},  {"btnProxima", "3 de 3"},
                      {"btnAnterior", "2 de 3"}, {"btnPrimeira", "1 de 3"}, {"btnUltima", "3 de 3"}};
        for (const auto& p : passos) {
          Filho<QPushButton>(dlg, p.botao)->click();
          EXPECT_EQ(pagina->text(), p.esperado) << p.botao;
        }

        // "GRUPO 6" is in GRUPO 6, 60..69 (page 2 from 60 on): the first match on page 1, marked.
        auto* procurar = Filho<QLineEdit>(dlg, "edtProcurar");
        procurar->setText("grupo 6");
        Filho<QPushButton>(dlg, "btnProcurar")->click();
        EXPECT_EQ(pagina->text(), "1 de 3");
        EXPECT_EQ(Filho<QLabel>(dlg, "lblBusca")->text(), "1 de 11");
        // The match's box is marked on the page image (white becomes the mark's colour).
        auto marcada = [&](int pag, const QString& texto) {
          for (const auto& t : l.Textos(pag))
            if (t.Texto == texto) {
              const QImage img = Filho<QLabel>(dlg, qPrintable(QString("pagina%1").arg(pag)))->pixmap().toImage();
              const double k = 96 / 25.4;
              const QColor c = img.pixelColor(static_cast<int>(t.Retangulo.right() * k) - 3,
                                              static_cast<int>(t.Retangulo.center().y() * k));
              return c.blue() < 60 && c.red() > 200;
            }
          return false;
        };
        EXPECT_TRUE(marcada(1, "GRUPO 6"));
        EXPECT_FALSE(marcada(1, "GRUPO 5"));
        EXPECT_TRUE(marcada(2, "GRUPO 60")) << "every match is marked, not only the current one";
        Filho<QPushButton>(dlg, "btnProcurar")->click();  // the next match: GRUPO 60, page 2
        EXPECT_EQ(pagina->text(), "2 de 3");
        EXPECT_EQ(Filho<QLabel>(dlg, "lblBusca")->text(), "2 de 11");
        // NORVALE_CAPTURAS names a folder that keeps the grab after the test's own folder is gone.
        const QPixmap grab = dlg.grab();
        EXPECT_TRUE(grab.save(QString::fromStdString((pasta / "visualizacao.png").string())));
        if (const QString capturas = qEnvironmentVariable("NORVALE_CAPTURAS"); !capturas.isEmpty())
          grab.save(capturas + "/visualizacao.png");
        procurar->setText("nada disso");
        Filho<QPushButton>(dlg, "btnProcurar")->click();
        EXPECT_EQ(Filho<QLabel>(dlg, "lblBusca")->text(), "Texto não encontrado");
        EXPECT_FALSE(marcada(2, "GRUPO 60"));

        auto* zoom = Filho<QComboBox>(dlg, "cmbZoom");
        EXPECT_EQ(zoom->currentText(), "100 %");
        EXPECT_EQ(Filho<QLabel>(dlg, "pagina2")->pixmap().size(), QSize(794, 1123));
        zoom->setCurrentText("50 %");
        EXPECT_EQ(Filho<QLabel>(dlg, "pagina2")->size(), QSize(397, 561));
        EXPECT_EQ(pagina->text(), "2 de 3");  // the zoom keeps the page
        zoom->setCurrentText("100 %");

        for (const char* b : {"btnPNG", "btnHTML", "btnCSV"}) Filho<QPushButton>(dlg, b)->click();
      });
  for (int i = 1; i <= 3; ++i)
    EXPECT_TRUE(fs::exists(pasta / ("Listagem - Grupos_" + std::to_string(i) + ".png"))) << i;
  EXPECT_FALSE(fs::exists(pasta / "Listagem - Grupos_4.png"));
  // The HTML and CSV open after writing; the page images do not.
  EXPECT_EQ(abertos, (std::vector<fs::path>{pasta / "Listagem - Grupos.html", pasta / "Listagem - Grupos.csv"}));
  EXPECT_TRUE(fs::exists(pasta / "visualizacao.png"));
}

}  // namespace
