/*
 * Lays out a table of texts on A4 pages, with the geometry in millimetres, and turns the same data
 * into a cell grid for spreadsheet and CSV. Paginar() derives column widths, rows per page and
 * page count from dados_; Desenhar() relies on those results, so Textos() and DesenharPagina() run
 * it first when there is no count yet. One drawing routine serves both the painter and the list of
 * text records, which keeps print and text exports in the same positions. The grid export ignores
 * pages and reads the data directly.
 */
#include "cliente/impressao/uListagem.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>

#include <algorithm>
#include <cmath>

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
// Grid pixels are taken at 96 per inch, so a column of 80 px is about 21.17 mm on paper.
constexpr double kMmPorPixelTela = 25.4 / 96.0;

double LarguraLogoMm(const QImage& logo) {
  // The height is fixed and the width follows the picture's proportions: 200 x 100 pixels gives 10
  // * 200 / 100 = 20 mm. The guard keeps a null image from dividing by zero.
  if (logo.isNull() || logo.height() == 0) return 0;
  return kAlturaLogo * logo.width() / logo.height();
}

}  // namespace

TListagem::TListagem(TDadosListagem dados) : dados_(std::move(dados)) {}

double TListagem::LarguraPapel() const { return dados_.Paisagem ? kAlturaPapel : kLarguraPapel; }
double TListagem::AlturaPapel() const { return dados_.Paisagem ? kLarguraPapel : kAlturaPapel; }

QPageLayout TListagem::Layout() const {
  return QPageLayout(QPageSize(QPageSize::A4), dados_.Paisagem ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(kMargem, kMargem, kMargem, kMargem), QPageLayout::Millimeter);
}

// Pads to at least two digits and never cuts: 3 gives "03", 120 gives "120".
QString TListagem::TextoPagina(int pagina) { return QString("%1").arg(pagina, 2, 10, QChar('0')); }

int TListagem::EsquerdaLogo() const {
  // Truncated to whole millimetres: a 15 mm logo on portrait paper gives 105 - 7.5 = 97.5, so 97.
  return static_cast<int>(std::trunc(LarguraPapel() / 2 - LarguraLogoMm(dados_.Logo) / 2));
}

void TListagem::Paginar() {
  // The grid's widths on paper; a list wider than the paper is narrowed to fit.
  larguras_.clear();
  double total = 0;
  for (size_t i = 0; i < static_cast<size_t>(dados_.Colunas.size()); ++i) {
    // A column with no width, or with zero or less, counts as 80 px, so larguras_ ends up with one
    // positive entry per title.
    const int px = i < dados_.Larguras.size() && dados_.Larguras[i] > 0 ? dados_.Larguras[i] : 80;
    larguras_.push_back(px * kMmPorPixelTela);
    total += larguras_.back();
  }
  const double util = LarguraPapel() - 2 * kMargem;
  // Widths only shrink, all by one factor. Ten columns of 80 px take 211.67 mm; portrait offers
  // 197.3 mm, so each becomes 19.73 mm.
  if (total > util)
    for (auto& l : larguras_) l *= util / total;
  const double inicio = kMargem + kCabecalho + kTitulosColunas;
  const double fim = AlturaPapel() - kMargem - kRodape;
  // Only whole rows fit. Portrait leaves 275.65 - 28.225 = 247.425 mm, which is 54 rows of 4.5 mm;
  // landscape leaves 160.425 mm, which is 35.
  linhasPorPagina_ = std::max(1, static_cast<int>(std::floor((fim - inicio) / kLinha)));
  const int linhas = static_cast<int>(dados_.Linhas.size());
  // Division rounded up: 55 rows at 54 per page give (55 + 53) / 54 = 2. With no rows the result
  // is 0 and max() still yields one page.
  paginas_ = std::max(1, (linhas + linhasPorPagina_ - 1) / linhasPorPagina_);
}

int TListagem::Paginas() {
  Paginar();
  return paginas_;
}

std::vector<TTextoRelatorio> TListagem::Textos(int pagina) {
  // Zero marks a list not yet paginated, since Paginar() leaves at least 1. Without this step
  // larguras_ would be empty when Desenhar() indexes it.
  if (paginas_ == 0) Paginar();
  std::vector<TTextoRelatorio> textos;
  Desenhar(nullptr, pagina, &textos);
  return textos;
}

QStringList TListagem::TextosPagina(int pagina) {
  QStringList textos;
  for (const auto& t : Textos(pagina)) textos << t.Texto;
  return textos;
}

void TListagem::DesenharPagina(QPainter& p, int pagina) {
  if (paginas_ == 0) Paginar();
  Desenhar(&p, pagina, nullptr);
}

void TListagem::Desenhar(QPainter* p, int pagina, std::vector<TTextoRelatorio>* textos) {
  // Without a painter the factor is 1 and nothing is scaled; at 300 dpi it is about 11.81.
  const double k = p ? p->device()->logicalDpiX() / 25.4 : 1.0;  // device units per millimetre
  auto r = [k](double x, double y, double l, double a) { return QRectF(x * k, y * k, l * k, a * k); };
  QFont atual;
  auto fonte = [&](double pontos, bool negrito) {
    atual = QFont(QApplication::font().family());
    atual.setPointSizeF(pontos);
    atual.setBold(negrito);
    // The font is bound to the painter's device so that its point size follows that device's
    // resolution, not the screen's.
    if (p) p->setFont(QFont(atual, p->device()));
  };
  auto texto = [&](const QRectF& mm, int alinhamento, const QString& t) {
    // The record keeps the whole text and its rectangle in millimetres. Shortening with an
    // ellipsis happens further down and affects the painter alone.
    if (textos) textos->push_back({mm, t, atual, alinhamento | Qt::AlignVCenter});
    if (!p) return;
    const QRectF area = r(mm.x(), mm.y(), mm.width(), mm.height());
    const QString cabe = QFontMetricsF(p->font(), p->device()).elidedText(t, Qt::ElideRight, area.width());
    p->drawText(area, alinhamento | Qt::AlignVCenter, cabe);
  };
  auto mm = [](double x, double y, double l, double a) { return QRectF(x, y, l, a); };
  const double util = LarguraPapel() - 2 * kMargem;

  // Header band: the title.
  fonte(14, true);
  texto(mm(kMargem, kMargem, util, kCabecalho), Qt::AlignHCenter, dados_.Titulo);

  // Column titles and the rows of this page.
  double y = kMargem + kCabecalho;
  fonte(8, true);
  double x = kMargem;
  for (int c = 0; c < dados_.Colunas.size(); ++c) {
    const bool numero = static_cast<size_t>(c) < dados_.Numericas.size() && dados_.Numericas[c];
    texto(mm(x + 0.5, y, larguras_[c] - 1, kTitulosColunas), numero ? Qt::AlignRight : Qt::AlignLeft,
          dados_.Colunas[c]);
    x += larguras_[c];
  }
  if (p)
    p->drawLine(QPointF(kMargem * k, (y + kTitulosColunas) * k),
                QPointF((kMargem + util) * k, (y + kTitulosColunas) * k));
  y += kTitulosColunas;
  fonte(8, false);
  // Pages count from 1, rows from 0: at 54 rows per page, page 2 covers rows 54 to 107. A page
  // past the end draws its bands without rows.
  const size_t primeira = static_cast<size_t>(pagina - 1) * static_cast<size_t>(linhasPorPagina_);
  const size_t ultima = std::min(dados_.Linhas.size(), primeira + static_cast<size_t>(linhasPorPagina_));
  for (size_t l = primeira; l < ultima; ++l, y += kLinha) {
    x = kMargem;
    for (int c = 0; c < dados_.Colunas.size(); ++c) {
      const bool numero = static_cast<size_t>(c) < dados_.Numericas.size() && dados_.Numericas[c];
      // value() yields an empty string when a row has fewer cells than there are titles. The half
      // millimetre on either side keeps neighbouring texts apart.
      texto(mm(x + 0.5, y, larguras_[c] - 1, kLinha), numero ? Qt::AlignRight : Qt::AlignLeft,
            dados_.Linhas[l].value(c));
      x += larguras_[c];
    }
  }

  // Footer band: a rule, the print date and time, the page number, the logo centred on the paper.
  const double rodape = AlturaPapel() - kMargem - kRodape;
  if (p) p->drawLine(QPointF(kMargem * k, (rodape + 1) * k), QPointF((kMargem + util) * k, (rodape + 1) * k));
  fonte(8, false);
  texto(mm(kMargem, rodape + 2, 60, 5), Qt::AlignLeft, dados_.DataImpressao.toString("dd/MM/yyyy hh:mm:ss"));
  texto(mm(kMargem + util - 40, rodape + 2, 40, 5), Qt::AlignRight, "Pág. : " + TextoPagina(pagina));
  if (p && !dados_.Logo.isNull())
    p->drawImage(r(EsquerdaLogo(), rodape + 3, LarguraLogoMm(dados_.Logo), kAlturaLogo), dados_.Logo);
}

std::vector<TImagemRelatorio> TListagem::Imagens(int pagina) {
  if (dados_.Logo.isNull()) return {};
  const double rodape = AlturaPapel() - kMargem - kRodape;
  // Must match the rectangle Desenhar() uses for the logo, because the picture is not among the
  // text records.
  return {{QRectF(EsquerdaLogo(), rodape + 3, LarguraLogoMm(dados_.Logo), kAlturaLogo), dados_.Logo}};
}

// ---- exports --------------------------------------------------------------------------------

TGradeExportacao GradeListagem(const TDadosListagem& dados) {
  TGradeExportacao g;
  g.Folha = dados.Titulo;
  for (int c = 0; c < dados.Colunas.size(); ++c) {
    const int px = static_cast<size_t>(c) < dados.Larguras.size() ? dados.Larguras[c] : 80;
    // Pixels become spreadsheet character widths at 7 px each, with a floor of 4: 80 px gives
    // about 11.43, 14 px gives 4 instead of 2.
    g.Larguras.push_back(std::max(4.0, px / 7.0));
  }
  auto& titulos = g.Linhas.emplace_back();
  for (const auto& t : dados.Colunas) titulos.push_back({t, false, 0, true});
  for (const auto& linha : dados.Linhas) {
    auto& celulas = g.Linhas.emplace_back();
    for (int c = 0; c < dados.Colunas.size(); ++c) {
      TCelulaExportacao celula{linha.value(c)};
      if (static_cast<size_t>(c) < dados.Numericas.size() && dados.Numericas[c] && !celula.Texto.isEmpty())
        celula.Valor = QString(celula.Texto).remove(',').toDouble(&celula.Numero);  // "1,234.50" as the grid shows it
      celulas.push_back(std::move(celula));
    }
  }
  return g;
}

void ExportarCSV(const TDadosListagem& dados, const std::filesystem::path& arquivo) {
  ExportarCSV(GradeListagem(dados), arquivo);
}

void ExportarXLSX(const TDadosListagem& dados, const std::filesystem::path& arquivo) {
  ExportarXLSX(GradeListagem(dados), arquivo);
}

void VisualizarListagem(TListagem& listagem, QWidget* pai) { VisualizarRelatorio(listagem, pai); }

}  // namespace cliente
