#include "cliente/relatorios/uListagem.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "cliente/base/unFormSkin.h"

namespace cliente {

namespace {

// The paper and the bands, in millimetres.
constexpr double kLarguraPapel = 210.0;
constexpr double kAlturaPapel = 297.0;
constexpr double kMargem = 6.35;
constexpr double kCabecalho = 15.875;
constexpr double kTitulosColunas = 6.0;
constexpr double kLinha = 4.5;
constexpr double kRodape = 15.0;
constexpr double kAlturaLogo = 10.0;
constexpr double kMmPorPixelTela = 25.4 / 96.0;

double LarguraLogoMm(const QImage& logo) {
  if (logo.isNull() || logo.height() == 0) return 0;
  return kAlturaLogo * logo.width() / logo.height();
}

}  // namespace

TListagem::TListagem(TDadosListagem dados) : dados_(std::move(dados)) {}

QPageLayout TListagem::Layout() const {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(kMargem, kMargem, kMargem, kMargem),
                     QPageLayout::Millimeter);
}

QString TListagem::TextoPagina(int pagina) { return QString("%1").arg(pagina, 2, 10, QChar('0')); }

int TListagem::EsquerdaLogo() const {
  return static_cast<int>(std::trunc(kLarguraPapel / 2 - LarguraLogoMm(dados_.Logo) / 2));
}

void TListagem::Paginar() {
  // The grid's widths on paper; a list wider than the paper is narrowed to fit.
  larguras_.clear();
  double total = 0;
  for (size_t i = 0; i < static_cast<size_t>(dados_.Colunas.size()); ++i) {
    const int px = i < dados_.Larguras.size() && dados_.Larguras[i] > 0 ? dados_.Larguras[i] : 80;
    larguras_.push_back(px * kMmPorPixelTela);
    total += larguras_.back();
  }
  const double util = kLarguraPapel - 2 * kMargem;
  if (total > util)
    for (auto& l : larguras_) l *= util / total;
  const double inicio = kMargem + kCabecalho + kTitulosColunas;
  const double fim = kAlturaPapel - kMargem - kRodape;
  linhasPorPagina_ = std::max(1, static_cast<int>(std::floor((fim - inicio) / kLinha)));
  const int linhas = static_cast<int>(dados_.Linhas.size());
  paginas_ = std::max(1, (linhas + linhasPorPagina_ - 1) / linhasPorPagina_);
}

int TListagem::Paginas() {
  Paginar();
  return paginas_;
}

QStringList TListagem::TextosPagina(int pagina) {
  if (paginas_ == 0) Paginar();
  QStringList textos;
  Desenhar(nullptr, pagina, &textos);
  return textos;
}

void TListagem::DesenharPagina(QPainter& p, int pagina) {
  if (paginas_ == 0) Paginar();
  Desenhar(&p, pagina, nullptr);
}

void TListagem::Desenhar(QPainter* p, int pagina, QStringList* textos) {
  const double k = p ? p->device()->logicalDpiX() / 25.4 : 1.0;  // device units per millimetre
  auto r = [k](double x, double y, double l, double a) { return QRectF(x * k, y * k, l * k, a * k); };
  auto fonte = [p](double pontos, bool negrito) {
    QFont f(QApplication::font().family());
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    p->setFont(QFont(f, p->device()));
  };
  auto texto = [&](const QRectF& area, int alinhamento, const QString& t) {
    if (textos) *textos << t;
    if (!p) return;
    const QString cabe = QFontMetricsF(p->font(), p->device()).elidedText(t, Qt::ElideRight, area.width());
    p->drawText(area, alinhamento | Qt::AlignVCenter, cabe);
  };
  const double util = kLarguraPapel - 2 * kMargem;

  // Header band: the title.
  if (p) fonte(14, true);
  texto(r(kMargem, kMargem, util, kCabecalho), Qt::AlignHCenter, dados_.Titulo);

  // Column titles and the rows of this page.
  double y = kMargem + kCabecalho;
  if (p) fonte(8, true);
  double x = kMargem;
  for (int c = 0; c < dados_.Colunas.size(); ++c) {
    const bool numero = static_cast<size_t>(c) < dados_.Numericas.size() && dados_.Numericas[c];
    texto(r(x + 0.5, y, larguras_[c] - 1, kTitulosColunas), numero ? Qt::AlignRight : Qt::AlignLeft, dados_.Colunas[c]);
    x += larguras_[c];
  }
  if (p)
    p->drawLine(QPointF(kMargem * k, (y + kTitulosColunas) * k),
                QPointF((kMargem + util) * k, (y + kTitulosColunas) * k));
  y += kTitulosColunas;
  if (p) fonte(8, false);
  const size_t primeira = static_cast<size_t>(pagina - 1) * static_cast<size_t>(linhasPorPagina_);
  const size_t ultima = std::min(dados_.Linhas.size(), primeira + static_cast<size_t>(linhasPorPagina_));
  for (size_t l = primeira; l < ultima; ++l, y += kLinha) {
    x = kMargem;
    for (int c = 0; c < dados_.Colunas.size(); ++c) {
      const bool numero = static_cast<size_t>(c) < dados_.Numericas.size() && dados_.Numericas[c];
      texto(r(x + 0.5, y, larguras_[c] - 1, kLinha), numero ? Qt::AlignRight : Qt::AlignLeft,
            dados_.Linhas[l].value(c));
      x += larguras_[c];
    }
  }

  // Footer band: a rule, the print date and time, the page number, the logo centred on the paper.
  const double rodape = kAlturaPapel - kMargem - kRodape;
  if (p) {
    p->drawLine(QPointF(kMargem * k, (rodape + 1) * k), QPointF((kMargem + util) * k, (rodape + 1) * k));
    fonte(8, false);
  }
  texto(r(kMargem, rodape + 2, 60, 5), Qt::AlignLeft, dados_.DataImpressao.toString("dd/MM/yyyy hh:mm:ss"));
  texto(r(kMargem + util - 40, rodape + 2, 40, 5), Qt::AlignRight, "Pág. : " + TextoPagina(pagina));
  if (p && !dados_.Logo.isNull())
    p->drawImage(r(EsquerdaLogo(), rodape + 3, LarguraLogoMm(dados_.Logo), kAlturaLogo), dados_.Logo);
}

// ---- exports --------------------------------------------------------------------------------

void ExportarCSV(const TDadosListagem& dados, const std::filesystem::path& arquivo) {
  auto campo = [](const QString& t) {
    if (!t.contains(';') && !t.contains('"') && !t.contains('\n') && !t.contains('\r')) return t;
    return "\"" + QString(t).replace("\"", "\"\"") + "\"";
  };
  QByteArray saida("\xEF\xBB\xBF");
  auto linha = [&](const QStringList& celulas) {
    QStringList partes;
    for (const auto& c : celulas) partes << campo(c);
    saida += partes.join(';').toUtf8() + "\r\n";
  };
  linha(dados.Colunas);
  for (const auto& l : dados.Linhas) linha(l);
  QFile f(QString::fromStdString(arquivo.string()));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(saida) != saida.size())
    throw std::runtime_error("Não foi possível gravar " + arquivo.string());
}

void ExportarXLSX(const TDadosListagem& dados, const std::filesystem::path& arquivo) {
  lxw_workbook* livro = workbook_new(arquivo.string().c_str());
  if (!livro) throw std::runtime_error("Não foi possível criar " + arquivo.string());
  // A sheet name: at most 31 characters, none of []:*?/\ .
  QString nome = dados.Titulo;
  for (QChar proibido : QString("[]:*?/\\")) nome.replace(proibido, ' ');
  nome = nome.trimmed().left(31);
  const std::string nomeFolha = nome.toStdString();
  lxw_worksheet* folha = workbook_add_worksheet(livro, nomeFolha.empty() ? nullptr : nomeFolha.c_str());
  lxw_format* negrito = workbook_add_format(livro);
  format_set_bold(negrito);
  for (int c = 0; c < dados.Colunas.size(); ++c) {
    worksheet_write_string(folha, 0, static_cast<lxw_col_t>(c), dados.Colunas[c].toStdString().c_str(), negrito);
    const int px = static_cast<size_t>(c) < dados.Larguras.size() ? dados.Larguras[c] : 80;
    worksheet_set_column(folha, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), std::max(4.0, px / 7.0), nullptr);
  }
  for (size_t l = 0; l < dados.Linhas.size(); ++l) {
    const auto linha = static_cast<lxw_row_t>(l + 1);
    for (int c = 0; c < dados.Colunas.size(); ++c) {
      const QString t = dados.Linhas[l].value(c);
      bool numero = false;
      double v = 0;
      if (static_cast<size_t>(c) < dados.Numericas.size() && dados.Numericas[c] && !t.isEmpty())
        v = QString(t).remove(',').toDouble(&numero);  // "1,234.50" as the grid shows it
      if (numero)
        worksheet_write_number(folha, linha, static_cast<lxw_col_t>(c), v, nullptr);
      else if (!t.isEmpty())
        worksheet_write_string(folha, linha, static_cast<lxw_col_t>(c), t.toStdString().c_str(), nullptr);
    }
  }
  const lxw_error erro = workbook_close(livro);
  if (erro != LXW_NO_ERROR)
    throw std::runtime_error("Não foi possível gravar " + arquivo.string() + ": " + lxw_strerror(erro));
}

// ---- preview --------------------------------------------------------------------------------

std::function<QString(QWidget*, const QString&, const QString&, const QString&)>& EscolhaArquivoExportacao() {
  static std::function<QString(QWidget*, const QString&, const QString&, const QString&)> f =
      [](QWidget* pai, const QString& titulo, const QString& sugestao, const QString& filtro) {
        return QFileDialog::getSaveFileName(pai, titulo, sugestao, filtro);
      };
  return f;
}

void VisualizarListagem(TListagem& listagem, QWidget* pai) {
  QDialog dlg(pai);
  dlg.setObjectName("frmVisualizarRelatorio");
  dlg.setWindowTitle(listagem.NomeDocumento());
  auto* raiz = new QVBoxLayout(&dlg);
  auto* barra = new QHBoxLayout;
  raiz->addLayout(barra);
  auto* rolagem = new QScrollArea(&dlg);
  rolagem->setAlignment(Qt::AlignHCenter);
  auto* folhas = new QWidget;
  auto* pilha = new QVBoxLayout(folhas);
  // 100 %: the paper at the screen's 96 pixels per inch.
  const int paginas = listagem.Paginas();
  const QSize tamanho(static_cast<int>(std::lround(kLarguraPapel / kMmPorPixelTela)),
                      static_cast<int>(std::lround(kAlturaPapel / kMmPorPixelTela)));
  for (int i = 1; i <= paginas; ++i) {
    QImage folha(tamanho, QImage::Format_RGB32);
    folha.setDotsPerMeterX(static_cast<int>(std::lround(96 / 0.0254)));
    folha.setDotsPerMeterY(static_cast<int>(std::lround(96 / 0.0254)));
    folha.fill(Qt::white);
    QPainter p(&folha);
    listagem.DesenharPagina(p, i);
    p.end();
    auto* rotulo = new QLabel;
    rotulo->setObjectName(QString("pagina%1").arg(i));
    rotulo->setPixmap(QPixmap::fromImage(folha));
    pilha->addWidget(rotulo);
  }
  rolagem->setWidget(folhas);
  raiz->addWidget(rolagem, 1);

  auto exportar = [&](const QString& legenda, const QString& extensao, auto gravar) {
    auto* b = new QPushButton(legenda, &dlg);
    b->setObjectName("btn" + legenda);
    barra->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, &dlg, [&, extensao, gravar] {
      const QString destino =
          EscolhaArquivoExportacao()(&dlg, legenda, listagem.NomeDocumento() + "." + extensao, "*." + extensao);
      if (destino.isEmpty()) return;
      try {
        const std::filesystem::path arquivo(destino.toStdString());
        gravar(arquivo);
        if (auto& abrir = AbridorArquivos()) abrir(arquivo);
      } catch (const std::exception& e) {
        Alerta(QString::fromUtf8(e.what()), &dlg);
      }
    });
  };
  auto* imprimir = new QPushButton("Imprimir", &dlg);
  imprimir->setObjectName("btnImprimir");
  barra->addWidget(imprimir);
  QObject::connect(imprimir, &QPushButton::clicked, &dlg, [&] { ImprimirRelatorio(listagem, &dlg); });
  exportar("PDF", "pdf", [&](const std::filesystem::path& a) { GerarPDF(listagem, a); });
  exportar("XLSX", "xlsx", [&](const std::filesystem::path& a) { ExportarXLSX(listagem.Dados(), a); });
  exportar("CSV", "csv", [&](const std::filesystem::path& a) { ExportarCSV(listagem.Dados(), a); });
  barra->addStretch();
  dlg.showMaximized();
  dlg.exec();
}

}  // namespace cliente
