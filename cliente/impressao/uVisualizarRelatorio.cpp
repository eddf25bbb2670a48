// The preview every report opens in: the pages one under the other at the chosen zoom (100 % is
// the paper at the screen's 96 pixels per inch), drawn as they come into view, with page
// navigation, text search over the pages' display lists, printing and the exports.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <fstream>
#include <iterator>
#include <type_traits>

#include "cliente/base/unFormSkin.h"
#include "cliente/impressao/uEmailRelatorio.h"
#include "cliente/impressao/uRelatorio.h"

namespace cliente {

// The function sits in a static made on the first call and is handed out by reference, so
// assigning to EscolhaArquivoExportacao() changes where later exports ask. An empty answer ends
// the export before a file is touched.
std::function<QString(QWidget*, const QString&, const QString&, const QString&)>& EscolhaArquivoExportacao() {
  static std::function<QString(QWidget*, const QString&, const QString&, const QString&)> f =
      [](QWidget* pai, const QString& titulo, const QString& sugestao, const QString& filtro) {
        return QFileDialog::getSaveFileName(pai, titulo, sugestao, filtro);
      };
  return f;
}

// This hook starts empty. The preview tests it while building its buttons, so it has to be set
// before the preview opens for "E-mail" to appear. It receives the address, the document's name
// and the PDF's bytes.
std::function<void(const std::string&, const std::string&, const std::string&)>& EnvioEmailRelatorio() {
  static std::function<void(const std::string&, const std::string&, const std::string&)> f;
  return f;
}

std::function<QString(QWidget*)>& EscolhaDestinatarioEmail() {
  static std::function<QString(QWidget*)> f = [](QWidget* pai) {
    return QInputDialog::getText(pai, "E-mail", "Enviar o relatório para o e-mail:").trimmed();
  };
  return f;
}

std::function<QString(QWidget*, const QString&, const QString&)>& EscolhaArquivoAbertura() {
  static std::function<QString(QWidget*, const QString&, const QString&)> f = [](QWidget* pai, const QString& titulo,
                                                                                 const QString& filtro) {
    return QFileDialog::getOpenFileName(pai, titulo, QString(), filtro);
  };
  return f;
}

namespace {

// One match of the search: the page, counted from 1, and the whole text box that holds the words.
// Kept in millimetres, it stays good when the zoom changes.
struct TOcorrencia {
  int pagina;
  QRectF retangulo;  // millimetres
};

// Holds the dialog and the state of one preview. Page numbers run from 1 while rotulos_ and
// desenhadas_ are indexed from 0, hence the i - 1 in the methods. The report is kept by reference
// and has to outlive the object.
class TVisualizacao {
public:
  TVisualizacao(IRelatorio& relatorio, QWidget* pai) : relatorio_(relatorio), dlg_(pai) {
    dlg_.setObjectName("frmVisualizarRelatorio");
    dlg_.setWindowTitle(relatorio.NomeDocumento());
    paginas_ = relatorio.Paginas();
    // Points are 1/72 inch, so 595 x 842 points become about 209.9 x 297.0 mm.
    papel_ = relatorio.Layout().fullRectPoints().size() * (25.4 / 72.0);

    auto* raiz = new QVBoxLayout(&dlg_);
    // Two rows of buttons: the pages, zoom, search and printing above, the exports below. In one
    // row they made the window wider than the screen, and the page's right edge fell off it.
    auto* barra = new QHBoxLayout;
    raiz->addLayout(barra);
    auto* exportacoes = new QHBoxLayout;
    raiz->addLayout(exportacoes);
    // barra is captured by reference: a button goes to the row barra points at when botao is
    // called, which is how the reassignment further down sends the later buttons to the second
    // row.
    auto botao = [&](const QString& nome, const QString& legenda) {
      auto* b = new QPushButton(legenda, &dlg_);
      b->setObjectName(nome);
      b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
      barra->addWidget(b);
      return b;
    };
    QObject::connect(botao("btnPrimeira", "<<"), &QPushButton::clicked, [this] { IrPara(1); });
    QObject::connect(botao("btnAnterior", "<"), &QPushButton::clicked, [this] { IrPara(atual_ - 1); });
    lblPagina_ = new QLabel(&dlg_);
    lblPagina_->setObjectName("lblPagina");
    barra->addWidget(lblPagina_);
    QObject::connect(botao("btnProxima", ">"), &QPushButton::clicked, [this] { IrPara(atual_ + 1); });
    QObject::connect(botao("btnUltima", ">>"), &QPushButton::clicked, [this] { IrPara(paginas_); });
    cmbZoom_ = new QComboBox(&dlg_);
    cmbZoom_->setObjectName("cmbZoom");
    for (int z : {50, 75, 100, 150, 200}) cmbZoom_->addItem(QString("%1 %").arg(z), z);
    // The zoom at which the page's whole width fills the window (worked out at each choice).
    cmbZoom_->addItem("Largura da página", kLarguraPagina);
    // Index 2 is 100 %, the starting value of zoom_. The choice is made before the signal is
    // connected, because MudarZoom needs the scroll area and the labels, which do not exist yet.
    cmbZoom_->setCurrentIndex(2);
    barra->addWidget(cmbZoom_);
    QObject::connect(cmbZoom_, &QComboBox::currentIndexChanged, [this](int) { MudarZoom(ZoomEscolhido()); });
    edtProcurar_ = new QLineEdit(&dlg_);
    edtProcurar_->setObjectName("edtProcurar");
    edtProcurar_->setPlaceholderText("Procurar");
    edtProcurar_->setMinimumWidth(160);
    barra->addWidget(edtProcurar_);
    QObject::connect(botao("btnProcurar", "Procurar"), &QPushButton::clicked, [this] { Procurar(); });
    QObject::connect(edtProcurar_, &QLineEdit::returnPressed, [this] { Procurar(); });
    lblBusca_ = new QLabel(&dlg_);
    lblBusca_->setObjectName("lblBusca");
    lblBusca_->setMinimumWidth(120);
    barra->addWidget(lblBusca_);
    QObject::connect(botao("btnImprimir", "Imprimir"), &QPushButton::clicked,
                     [this] { ImprimirRelatorio(relatorio_, &dlg_); });
    barra->addStretch();
    barra = exportacoes;
    Exportacao(botao("btnPDF", "PDF"), "PDF", "pdf", true, [this](const auto& a) { GerarPDF(relatorio_, a); });
    Exportacao(botao("btnXLSX", "XLSX"), "XLSX", "xlsx", true,
               [this](const auto& a) { ExportarXLSX(relatorio_.GradeExportacao(), a); });
    Exportacao(botao("btnCSV", "CSV"), "CSV", "csv", true,
               [this](const auto& a) { ExportarCSV(relatorio_.GradeExportacao(), a); });
    Exportacao(botao("btnHTML", "HTML"), "HTML", "html", true, [this](const auto& a) { ExportarHTML(relatorio_, a); });
    Exportacao(botao("btnRTF", "RTF"), "RTF", "rtf", true, [this](const auto& a) { ExportarRTF(relatorio_, a); });
    // The picture exports return the files they wrote, and Exportacao opens the first of them; the
    // exports above return nothing, so the chosen file itself is opened.
    Exportacao(botao("btnPNG", "PNG"), "PNG", "png", true,
               [this](const auto& a) { return ExportarImagens(relatorio_, a, "PNG"); });
    Exportacao(botao("btnJPEG", "JPEG"), "JPEG", "jpg", true,
               [this](const auto& a) { return ExportarImagens(relatorio_, a, "JPEG"); });
    Exportacao(botao("btnBMP", "BMP"), "BMP", "bmp", true,
               [this](const auto& a) { return ExportarImagens(relatorio_, a, "BMP"); });
    Exportacao(botao("btnGIF", "GIF"), "GIF", "gif", true,
               [this](const auto& a) { return ExportarGIF(relatorio_, a); });
    Exportacao(botao("btnEMF", "EMF"), "EMF", "emf", true,
               [this](const auto& a) { return ExportarEMF(relatorio_, a); });
    Exportacao(botao("btnWMF", "WMF"), "WMF", "wmf", true,
               [this](const auto& a) { return ExportarWMF(relatorio_, a); });
    Exportacao(botao("btnArquivar", "Arquivar"), "Arquivar", kExtensaoArquivoRelatorio, false,
               [this](const auto& a) { GravarArquivoRelatorio(relatorio_, a); });
    QObject::connect(botao("btnAbrirArquivo", "Abrir"), &QPushButton::clicked, &dlg_, [this] { AbrirArquivado(); });
    if (EnvioEmailRelatorio())
      QObject::connect(botao("btnEmail", "E-mail"), &QPushButton::clicked, &dlg_, [this] { EnviarEmail(); });
    barra->addStretch();

    rolagem_ = new QScrollArea(&dlg_);
    rolagem_->setAlignment(Qt::AlignHCenter);
    auto* folhas = new QWidget;
    pilha_ = new QVBoxLayout(folhas);
    // Each page gets its label now, still without a picture, so the scroll bar spans the whole
    // report and a page's place is known before it is drawn.
    for (int i = 1; i <= paginas_; ++i) {
      auto* rotulo = new QLabel;
      rotulo->setObjectName(QString("pagina%1").arg(i));
      pilha_->addWidget(rotulo);
      rotulos_.push_back(rotulo);
    }
    rolagem_->setWidget(folhas);
    rolagem_->setWidgetResizable(false);
    raiz->addWidget(rolagem_, 1);
    // While IrPara moves the bar, the page it chose stands. Without navegando_, a jump to a short
    // last page, whose top cannot reach the window's top, could be renumbered to the page above
    // it.
    QObject::connect(rolagem_->verticalScrollBar(), &QScrollBar::valueChanged, [this](int) {
      if (!navegando_) AtualizarPaginaAtual();
      DesenharVisiveis();
    });
    MudarZoom(100);
    // Queued for the event loop, so the pages in view are worked out again from the height of the
    // shown window.
    QTimer::singleShot(0, &dlg_, [this] { DesenharVisiveis(); });
  }

  void Executar() {
    dlg_.showMaximized();
    ExecutarDialogo(dlg_);
  }

private:
  template <class F>
  void Exportacao(QPushButton* b, const QString& legenda, const QString& extensao, bool abrir, F gravar) {
    QObject::connect(b, &QPushButton::clicked, &dlg_, [this, legenda, extensao, abrir, gravar] {
      // The default name: the document's, in the user's documents folder.
      const QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
      const QString sugestao =
          (pasta.isEmpty() ? QString() : pasta + "/") + relatorio_.NomeDocumento() + "." + extensao;
      const QString destino = EscolhaArquivoExportacao()(&dlg_, legenda, sugestao, "*." + extensao);
      if (destino.isEmpty()) return;
      try {
        const std::filesystem::path arquivo(destino.toStdString());
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // What is opened afterwards: the file, or a per-page export's first file.
        std::filesystem::path aberto = arquivo;
        try {
          // Settled at compile time, since a writer returning void could not initialise escritos.
          // An empty list leaves aberto at the chosen name.
          if constexpr (std::is_void_v<decltype(gravar(arquivo))>) {
            gravar(arquivo);
          } else {
            const auto escritos = gravar(arquivo);
            if (!escritos.empty()) aberto = escritos.front();
          }
        } catch (...) {
          // Override cursors stack, so the one set above is taken off on failure too, before the
          // outer handler shows its message.
          QApplication::restoreOverrideCursor();
          throw;
        }
        QApplication::restoreOverrideCursor();
        if (auto& abridor = AbridorArquivos(); abrir && abridor) abridor(aberto);
      } catch (const std::exception& e) {
        Alerta(QString::fromUtf8(e.what()), &dlg_);
      }
    });
  }

  // The report as PDF to the address the user types, sent by the application server.
  void EnviarEmail() {
    const QString para = EscolhaDestinatarioEmail()(&dlg_);
    if (para.isEmpty()) return;
    try {
      const QString pasta = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
      const std::filesystem::path pdf =
          std::filesystem::path((pasta.isEmpty() ? QString("/tmp") : pasta).toStdString()) /
          ("norvale-email-" + std::to_string(QApplication::applicationPid()) + ".pdf");
      // Declared before the PDF is made, so the temporary file goes on success and on an exception
      // alike; the error_code form of remove keeps the destructor from throwing.
      struct Apagar {
        std::filesystem::path p;
        ~Apagar() {
          std::error_code e;
          std::filesystem::remove(p, e);
        }
      } apagar{pdf};
      std::string bytes;
      {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restaurar {
          ~Restaurar() { QApplication::restoreOverrideCursor(); }
        } restaurar;
        GerarPDF(relatorio_, pdf);
        std::ifstream f(pdf, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        EnvioEmailRelatorio()(para.toStdString(), relatorio_.NomeDocumento().toStdString(), bytes);
      }
      Mensagem("E-mail enviado para " + para + ".", &dlg_);
    } catch (const std::exception& e) {
      Alerta(QString::fromUtf8(e.what()), &dlg_);
    }
  }

  // The archived report is owned here and the nested preview holds a reference to it, so arquivado
  // has to live until that preview returns. A file that cannot be read as an archive ends in the
  // message.
  void AbrirArquivado() {
    const QString origem = EscolhaArquivoAbertura()(&dlg_, "Abrir", QString("*.") + kExtensaoArquivoRelatorio);
    if (origem.isEmpty()) return;
    try {
      auto arquivado = AbrirArquivoRelatorio(origem.toStdString());
      VisualizarRelatorio(*arquivado, &dlg_);
    } catch (const std::exception& e) {
      Alerta(QString::fromUtf8(e.what()), &dlg_);
    }
  }

  double Dpi() const { return 96.0 * zoom_ / 100.0; }

  static constexpr int kLarguraPagina = -1;
  // The zoom of the combo's choice; for "Largura da página", the one at which the page's width
  // fits the scroll area beside its vertical bar (never below 10 %).
  int ZoomEscolhido() const {
    const int z = cmbZoom_->currentData().toInt();
    if (z != kLarguraPagina) return z;
    const int livre = rolagem_->viewport()->width() - rolagem_->verticalScrollBar()->sizeHint().width() -
                      2 * pilha_->contentsMargins().left() - 4;
    const double largura100 = papel_.width() / 25.4 * 96.0;
    // A paper 595 points wide takes 793.3 pixels at 100 %; with 1200 free the result is 151.26,
    // rounded down to 151 so the page does not outgrow the space.
    return std::max(10, static_cast<int>(std::floor(livre / largura100 * 100.0)));
  }

  QSize TamanhoPagina() const {
    return QSize(static_cast<int>(std::lround(papel_.width() / 25.4 * Dpi())),
                 static_cast<int>(std::lround(papel_.height() / 25.4 * Dpi())));
  }

  void MudarZoom(int zoom) {
    // Taken before the labels change size, since a scroll bar that moves with them runs
    // AtualizarPaginaAtual and changes atual_.
    const int pagina = atual_;
    zoom_ = zoom;
    for (auto* r : rotulos_) {
      r->setPixmap(QPixmap());
      r->setFixedSize(TamanhoPagina());
    }
    // The pictures of the old zoom are gone, so the flags are cleared too; otherwise Desenhar
    // would take the pages for drawn and return.
    desenhadas_.assign(rotulos_.size(), false);
    rolagem_->widget()->adjustSize();
    Desenhar(pagina);
    IrPara(pagina);
  }

  // Page i as an image, with the search's matches marked (the current one stronger).
  void Desenhar(int i) {
    if (i < 1 || i > paginas_ || desenhadas_[static_cast<size_t>(i - 1)]) return;
    QImage folha(TamanhoPagina(), QImage::Format_RGB32);
    // The report draws at its device's resolution, so the image has to carry it: 96 pixels per
    // inch is 3780 dots per metre.
    folha.setDotsPerMeterX(static_cast<int>(std::lround(Dpi() / 0.0254)));
    folha.setDotsPerMeterY(static_cast<int>(std::lround(Dpi() / 0.0254)));
    folha.fill(Qt::white);
    QPainter p(&folha);
    // A transform or clipping the report leaves on the painter is undone before the marks, which
    // are placed from the paper's corner.
    p.save();
    relatorio_.DesenharPagina(p, i);
    p.restore();
    const double k = Dpi() / 25.4;
    // Multiplying colours the white paper and leaves black print black, so the text under a mark
    // stays readable.
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    for (size_t n = 0; n < ocorrencias_.size(); ++n) {
      const auto& o = ocorrencias_[n];
      if (o.pagina != i) continue;
      const QRectF r(o.retangulo.x() * k, o.retangulo.y() * k, o.retangulo.width() * k, o.retangulo.height() * k);
      p.fillRect(r, static_cast<int>(n) == ocorrencia_ ? QColor(255, 150, 0) : QColor(255, 255, 0));
    }
    p.end();
    rotulos_[static_cast<size_t>(i - 1)]->setPixmap(QPixmap::fromImage(folha));
    desenhadas_[static_cast<size_t>(i - 1)] = true;
  }

  void Redesenhar(int i) {
    if (i < 1 || i > paginas_) return;
    desenhadas_[static_cast<size_t>(i - 1)] = false;
    Desenhar(i);
  }

  // The pages in view and their neighbours are drawn; those far from it give their memory back.
  void DesenharVisiveis() {
    const int topo = rolagem_->verticalScrollBar()->value();
    const int fundo = topo + rolagem_->viewport()->height();
    for (int i = 1; i <= paginas_; ++i) {
      const QRect g = rotulos_[static_cast<size_t>(i - 1)]->geometry();
      const int margem = g.height();
      // A page is drawn when it lies within one page height of the window. One further off loses
      // its picture if it is also more than three pages from atual_, so short scrolls back and
      // forth do not redraw it.
      if (g.bottom() + margem >= topo && g.top() - margem <= fundo)
        Desenhar(i);
      else if (desenhadas_[static_cast<size_t>(i - 1)] && std::abs(i - atual_) > 3) {
        rotulos_[static_cast<size_t>(i - 1)]->setPixmap(QPixmap());
        desenhadas_[static_cast<size_t>(i - 1)] = false;
      }
    }
  }

  void AtualizarPaginaAtual() {
    // The current page is the first whose bottom reaches a line a third down the window: scrolled
    // to 1000 with a window 900 high, the line is at 1300, so a page ending at 1130 is passed
    // over.
    const int meio = rolagem_->verticalScrollBar()->value() + rolagem_->viewport()->height() / 3;
    for (int i = 1; i <= paginas_; ++i)
      if (rotulos_[static_cast<size_t>(i - 1)]->geometry().bottom() >= meio) {
        atual_ = i;
        break;
      }
    MostrarPagina();
  }

  void MostrarPagina() { lblPagina_->setText(QString("%1 de %2").arg(atual_).arg(paginas_)); }

  void IrPara(int pagina) {
    // Clamping lets "<" on page 1 and ">" on the last page stay put; it needs paginas_ to be at
    // least 1.
    atual_ = std::clamp(pagina, 1, paginas_);
    navegando_ = true;
    Desenhar(atual_);
    rolagem_->verticalScrollBar()->setValue(rotulos_[static_cast<size_t>(atual_ - 1)]->y() - pilha_->spacing());
    navegando_ = false;
    MostrarPagina();
    DesenharVisiveis();
  }

  // A new text finds every match on every page and goes to the first; the same text again goes
  // to the next match (after the last, the first).
  void Procurar() {
    const QString texto = edtProcurar_->text();
    if (texto != procurado_) {
      procurado_ = texto;
      // The pages of the old matches are noted before the list is cleared, as they have to be
      // redrawn to lose their marks.
      std::vector<int> antes;
      for (const auto& o : ocorrencias_) antes.push_back(o.pagina);
      ocorrencias_.clear();
      ocorrencia_ = -1;
      // A box counts once however often the text occurs in it, and case is ignored. Words split
      // over two boxes are not found.
      if (!texto.isEmpty())
        for (int i = 1; i <= paginas_; ++i)
          for (const auto& t : relatorio_.Textos(i))
            if (t.Texto.contains(texto, Qt::CaseInsensitive)) ocorrencias_.push_back({i, t.Retangulo});
      for (int i : antes) Redesenhar(i);
      for (const auto& o : ocorrencias_) Redesenhar(o.pagina);
    }
    if (ocorrencias_.empty()) {
      lblBusca_->setText(procurado_.isEmpty() ? QString() : "Texto não encontrado");
      return;
    }
    const int anterior = ocorrencia_;
    // The remainder wraps the search: with 3 matches, index 2 goes to 0 and the label reads "1 de
    // 3".
    ocorrencia_ = (ocorrencia_ + 1) % static_cast<int>(ocorrencias_.size());
    // Redrawn after ocorrencia_ has changed, since Desenhar compares with it: the old match turns
    // yellow and the new one orange.
    if (anterior >= 0) Redesenhar(ocorrencias_[static_cast<size_t>(anterior)].pagina);
    Redesenhar(ocorrencias_[static_cast<size_t>(ocorrencia_)].pagina);
    lblBusca_->setText(QString("%1 de %2").arg(ocorrencia_ + 1).arg(ocorrencias_.size()));
    IrPara(ocorrencias_[static_cast<size_t>(ocorrencia_)].pagina);
  }

  IRelatorio& relatorio_;
  QDialog dlg_;
  int paginas_ = 1;
  int atual_ = 1;
  int zoom_ = 100;
  bool navegando_ = false;
  QSizeF papel_;
  QLabel* lblPagina_ = nullptr;
  QLabel* lblBusca_ = nullptr;
  QComboBox* cmbZoom_ = nullptr;
  QLineEdit* edtProcurar_ = nullptr;
  QScrollArea* rolagem_ = nullptr;
  QVBoxLayout* pilha_ = nullptr;
  std::vector<QLabel*> rotulos_;
  // True at i - 1 while page i's label holds a picture of the current zoom.
  std::vector<bool> desenhadas_;
  QString procurado_;
  std::vector<TOcorrencia> ocorrencias_;
  int ocorrencia_ = -1;
};

}  // namespace

void VisualizarRelatorio(IRelatorio& relatorio, QWidget* pai) {
  TVisualizacao v(relatorio, pai);
  v.Executar();
}

}  // namespace cliente
