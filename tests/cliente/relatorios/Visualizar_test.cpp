// The preview every report opens in: "N de M" follows the navigation, a search marks every match
// and moves to the next one, the zoom redraws the pages, and the exports go where the save dialog
// says (files that open afterwards are seen by the recorder). A grab of the window is saved for
// the developer to look at.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <QScrollArea>

#include <filesystem>
#include <fstream>
#include <cmath>
#include <functional>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "cliente/impressao/uListagem.h"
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
  QStringList sugestoes;
  cliente::EscolhaArquivoExportacao() = [&](QWidget*, const QString&, const QString& sugestao, const QString&) {
    sugestoes << sugestao;
    return QString::fromStdString((pasta / QFileInfo(sugestao).fileName().toStdString()).string());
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
        // The page's width: the whole page across the window, beside the scroll bar.
        {
          auto* rolagem = dlg.findChild<QScrollArea*>();
          ASSERT_TRUE(rolagem);
          zoom->setCurrentText("Largura da página");
          const int livre = rolagem->viewport()->width();
          const int largura = Filho<QLabel>(dlg, "pagina2")->width();
          EXPECT_LE(largura, livre);
          EXPECT_GE(largura, livre - 60) << livre;
          EXPECT_NEAR(Filho<QLabel>(dlg, "pagina2")->height(), largura * 297.0 / 210.0, 2);
          EXPECT_EQ(pagina->text(), "2 de 3");
        }
        zoom->setCurrentText("100 %");
        // The buttons do not make the window wider than a 1280-pixel screen (one row of them did,
        // and the page's right edge fell off the screen).
        EXPECT_LE(dlg.minimumSizeHint().width(), 1280);

        for (const char* b : {"btnPNG", "btnHTML", "btnCSV"}) Filho<QPushButton>(dlg, b)->click();
      });
  for (int i = 1; i <= 3; ++i)
    EXPECT_TRUE(fs::exists(pasta / ("Listagem - Grupos_" + std::to_string(i) + ".png"))) << i;
  EXPECT_FALSE(fs::exists(pasta / "Listagem - Grupos_4.png"));
  // Each export opens its file afterwards (a picture export its first page).
  EXPECT_EQ(abertos, (std::vector<fs::path>{pasta / "Listagem - Grupos_1.png", pasta / "Listagem - Grupos.html",
                                            pasta / "Listagem - Grupos.csv"}));
  EXPECT_TRUE(fs::exists(pasta / "visualizacao.png"));
  // The default name is the document's in the user's documents folder.
  ASSERT_FALSE(sugestoes.isEmpty());
  EXPECT_EQ(sugestoes.front(),
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Listagem - Grupos.png");
}

// A file converted by LibreOffice, as a reader that is not this program, to PDF and then to text.
std::string LidoPeloLibreOffice(const fs::path& arquivo, const fs::path& pasta) {
  const fs::path saida = pasta / ("lo_" + arquivo.filename().string());
  fs::create_directories(saida);
  QProcess lo;
  lo.start("soffice",
           {"--headless", "-env:UserInstallation=file://" + QString::fromStdString((pasta / "perfil_lo").string()),
            "--convert-to", "pdf", "--outdir", QString::fromStdString(saida.string()),
            QString::fromStdString(arquivo.string())});
  if (!lo.waitForFinished(180000) || lo.exitCode() != 0) return "soffice: " + lo.readAllStandardError().toStdString();
  const fs::path pdf = saida / (arquivo.stem().string() + ".pdf");
  QProcess texto;
  texto.start("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"});
  if (!texto.waitForFinished(60000)) return "pdftotext";
  return texto.readAllStandardOutput().toStdString();
}

TEST(VisualizarRelatorio, RtfGifMetafilesEArquivoLidosDeVolta) {
  const auto pasta = teste::PastaTemporaria("visualizar_documentos");
  teste_relatorios::TRestaurarSaidas restaurar;
  std::vector<fs::path> abertos;
  cliente::AbridorArquivos() = [&](const fs::path& a) { abertos.push_back(a); };
  cliente::EscolhaArquivoExportacao() = [&](QWidget*, const QString&, const QString& sugestao, const QString&) {
    return QString::fromStdString((pasta / QFileInfo(sugestao).fileName().toStdString()).string());
  };
  cliente::TListagem l(Dados(120));
  l.DefinirNomeDocumento("Listagem - Grupos");
  teste_relatorios::NaVisualizacao([&] { cliente::VisualizarRelatorio(l, nullptr); },
                                   [&](QWidget& dlg) {
                                     for (const char* b : {"btnRTF", "btnGIF", "btnEMF", "btnWMF", "btnArquivar"})
                                       Filho<QPushButton>(dlg, b)->click();
                                   });
  const fs::path base = pasta / "Listagem - Grupos";
  EXPECT_EQ(abertos, (std::vector<fs::path>{base.string() + ".rtf", base.string() + "_1.gif", base.string() + "_1.emf",
                                            base.string() + "_1.wmf"}));
  for (const char* extensao : {".gif", ".emf", ".wmf"}) {
    EXPECT_TRUE(fs::exists(base.string() + "_3" + extensao)) << extensao;
    EXPECT_FALSE(fs::exists(base.string() + "_4" + extensao)) << extensao;
  }
  // The GIF is a picture of the page's size (A4 at 96 dpi).
  const QImage gif(QString::fromStdString(base.string() + "_1.gif"));
  EXPECT_EQ(gif.size(), QSize(794, 1123));
  // The rich text and the metafiles read by another program show the title and the rows.
  const std::string rtf = LidoPeloLibreOffice(base.string() + ".rtf", pasta);
  EXPECT_NE(rtf.find("Grupos de Controle"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("GRUPO 120"), std::string::npos) << rtf;
  for (const char* extensao : {"_1.emf", "_3.wmf"}) {
    const std::string t = LidoPeloLibreOffice(base.string() + extensao, pasta);
    EXPECT_NE(t.find("Grupos de Controle"), std::string::npos) << extensao << ": " << t;
    EXPECT_NE(t.find(std::string(extensao) == "_1.emf" ? "GRUPO 1" : "GRUPO 120"), std::string::npos)
        << extensao << ": " << t;
  }

  // The archive opens as the same report, page for page.
  auto arquivado = cliente::AbrirArquivoRelatorio(base.string() + ".nvr");
  ASSERT_EQ(arquivado->Paginas(), 3);
  EXPECT_EQ(arquivado->NomeDocumento(), "Listagem - Grupos");
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    const auto textos = l.Textos(i), relidos = arquivado->Textos(i);
    ASSERT_EQ(textos.size(), relidos.size());
    for (size_t k = 0; k < textos.size(); ++k) EXPECT_EQ(textos[k].Texto, relidos[k].Texto);
    QImage original(794, 1123, QImage::Format_RGB32), relido(794, 1123, QImage::Format_RGB32);
    for (auto* img : {&original, &relido}) {
      img->setDotsPerMeterX(3780);
      img->setDotsPerMeterY(3780);
      img->fill(Qt::white);
    }
    {
      QPainter p(&original);
      l.DesenharPagina(p, i);
    }
    {
      QPainter p(&relido);
      arquivado->DesenharPagina(p, i);
    }
    // The ink of each 16-pixel block: the same places inked, whatever the anti-aliasing does.
    const auto tinta = [](const QImage& img) {
      std::vector<double> blocos(static_cast<size_t>((img.width() / 16 + 1) * (img.height() / 16 + 1)));
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
          blocos[static_cast<size_t>((y / 16) * (img.width() / 16 + 1) + x / 16)] += 255 - qGray(img.pixel(x, y));
      return blocos;
    };
    const auto a = tinta(original), b = tinta(relido);
    double total = 0, diferenca = 0;
    for (size_t k = 0; k < a.size(); ++k) {
      total += a[k];
      diferenca += std::abs(a[k] - b[k]);
    }
    EXPECT_GT(total, 0);
    EXPECT_LT(diferenca, total * 0.1) << "the archived page draws as the original";
  }
  EXPECT_EQ(arquivado->GradeExportacao().Linhas.size(), l.GradeExportacao().Linhas.size());
  // A file that is not an archive is refused.
  EXPECT_THROW(cliente::AbrirArquivoRelatorio(base.string() + ".rtf"), std::runtime_error);
}

// A screen asked to close while its report's preview runs (a key that reaches it, a close of its
// tab) stays until the preview ends: closing it then freed the preview under its own loop.
// A station without a program for the written file (here: none on the path to launch one): the
// user is told where the file went instead of nothing happening.
TEST(VisualizarRelatorio, SemProgramaParaOArquivoDizOndeFicou) {
  const auto pasta = teste::PastaTemporaria("visualizar_sem_programa");
  const fs::path arquivo = pasta / "Listagem - Veículos.pdf";
  std::ofstream(arquivo) << "%PDF-1.4\n";
  const QByteArray caminhos = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString((pasta / "vazia").string()));
  cliente::AbrirArquivoGravado(arquivo);
  qputenv("PATH", caminhos);
  // The box does not wait for an answer: the screen that exported goes on.
  QStringList textos;
  for (auto* w : QApplication::topLevelWidgets())
    if (auto* caixa = qobject_cast<QMessageBox*>(w); caixa && caixa->isVisible()) {
      textos << caixa->text();
      EXPECT_FALSE(caixa->isModal());
      caixa->buttons().value(0)->click();
    }
  ASSERT_EQ(textos.size(), 1);
  EXPECT_EQ(textos.front(), cliente::TextoArquivoNaoAberto(QString::fromStdString(arquivo.string())));
  EXPECT_TRUE(textos.front().contains(QString::fromStdString(arquivo.string())));
}

TEST(VisualizarRelatorio, TelaNaoFechaComAVisualizacaoAberta) {
  QPointer<cliente::TfrmFormSkin> tela = new cliente::TfrmFormSkin(nullptr, "TfrmRelatorioTeste");
  tela->setAttribute(Qt::WA_DeleteOnClose);
  tela->show();
  cliente::TListagem l(Dados(10));
  l.DefinirNomeDocumento("Listagem - Grupos");
  teste_relatorios::NaVisualizacao([&] { cliente::VisualizarRelatorio(l, tela); },
                                   [&](QWidget&) {
                                     EXPECT_FALSE(tela->close());
                                     QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                                     ASSERT_TRUE(tela);
                                   });
  ASSERT_TRUE(tela);
  EXPECT_TRUE(tela->isVisible());
  // Once the preview is gone the screen closes as always.
  EXPECT_TRUE(tela->close());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(tela);
}

}  // namespace
