// The preview's document exports beside the PDF: rich text (a table per line of a page's texts),
// GIF pictures (giflib) and Windows metafiles (EMF and WMF, written here from the drawing the
// report does on a recording device, so that lines, boxes, pictures and texts stay what they are).
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "cliente/impressao/uRelatorio.h"
#include "plataforma/base/excecoes.h"

namespace cliente {

namespace {

// Goes through a narrow string to reach Qt's text type, so the conversion follows the platform's
// narrow path encoding.
QString Caminho(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// A point is 1/72 inch and an inch 25.4 mm. The size in points is a QSize of whole numbers, and
// its product is rounded to whole numbers as well: A4's 595 x 842 points give 210 x 297 mm, not
// 209.9 x 297.04.
QSizeF PapelMm(IRelatorio& r) { return r.Layout().fullRectPoints().size() * (25.4 / 72.0); }

void GravarBytes(const std::filesystem::path& destino, const std::string& bytes) {
  // The bytes go to the temporary path handed to the lambda, while the error names destino, the
  // path the user knows.
  GravarSubstituindo(destino, [&](const std::filesystem::path& temporario) {
    std::ofstream f(temporario, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushed before the check, because a full disk may only show when the buffered bytes really
    // leave the stream; testing f right after write could miss it.
    f.flush();
    if (!f) throw Exception("Não foi possível gravar " + destino.string());
  });
}

// One file per page, named as the picture exports name theirs ("x.gif": "x_1.gif", ...).
std::filesystem::path ArquivoDaPagina(const std::filesystem::path& arquivo, int pagina) {
  return arquivo.parent_path() /
         (arquivo.stem().string() + "_" + std::to_string(pagina) + arquivo.extension().string());
}

// ---------------------------------------------------------------------------------------------
// Rich text

std::string EscaparRtf(const QString& t) {
  // Turns text into RTF that is plain ASCII whatever the characters are. Control characters other
  // than line feed and tab are dropped, since they have no branch here.
  std::string s;
  for (const QChar c : t) {
    const char16_t u = c.unicode();
    // Backslash and braces are RTF's own syntax; unescaped, a brace in a text would open or close
    // a group and break the rest of the document.
    if (u == '\\' || u == '{' || u == '}') {
      s += '\\';
      s += static_cast<char>(u);
    } else if (u == '\n') {
      s += "\\line ";
    } else if (u == '\t') {
      s += "\\tab ";
    } else if (u >= 0x20 && u < 0x80) {
      s += static_cast<char>(u);
    } else if (u >= 0x20) {
      s += "\\u" + std::to_string(static_cast<int16_t>(u)) + "?";
    }
  }
  return s;
}

// A twip is 1/1440 inch: 10 mm gives 566.9, rounded to 567, the same value the page margins are
// written with.
int Twips(double mm) { return static_cast<int>(std::lround(mm / 25.4 * 1440.0)); }

}  // namespace

// Works in two passes, because the font table stands before the text that uses it. The first pass
// gathers each page's texts into lines and notes their font families; the second writes the
// paragraphs and tables with the font numbers then known. The whole document is built in memory
// and written once at the end.
void ExportarRTF(IRelatorio& relatorio, const std::filesystem::path& arquivo) {
  const int paginas = relatorio.Paginas();
  const QSizeF papel = PapelMm(relatorio);
  // Family name to its number in the font table. The numbers stay 0 while the texts are gathered
  // and are given out when the table is written.
  std::map<QString, int> fontes;
  // The texts of each page in lines: the texts whose tops lie within a millimetre of each other,
  // left to right; a line of one text is a paragraph, of several a table row with a cell per text.
  struct Linha {
    double topo;
    std::vector<TTextoRelatorio> textos;
  };
  std::vector<std::vector<Linha>> conteudo;
  for (int i = 1; i <= paginas; ++i) {
    auto textos = relatorio.Textos(i);
    // Blank texts go first, so that they neither turn a one-text line into a table nor add an
    // empty cell to a row.
    textos.erase(std::remove_if(textos.begin(), textos.end(),
                                [](const TTextoRelatorio& t) { return t.Texto.trimmed().isEmpty(); }),
                 textos.end());
    // Grouping compares each text only with the last line opened, so the texts must come in order
    // of their tops. The stable sort keeps the report's own order between equal tops.
    std::stable_sort(textos.begin(), textos.end(), [](const TTextoRelatorio& a, const TTextoRelatorio& b) {
      return a.Retangulo.top() < b.Retangulo.top();
    });
    std::vector<Linha> linhas;
    for (const auto& t : textos) {
      fontes.emplace(t.Fonte.family(), 0);
      // The distance is measured from the line's first text, not from the previous one, so a line
      // cannot creep downwards: tops of 10.0, 10.6 and 11.2 mm put the first two together and open
      // a new line for the third (1.2 mm away).
      if (linhas.empty() || t.Retangulo.top() - linhas.back().topo > 1.0) linhas.push_back({t.Retangulo.top(), {}});
      linhas.back().textos.push_back(t);
    }
    // Inside a line the tops no longer matter; the cells must run from left to right because each
    // cell's right edge is taken from its neighbour's left.
    for (auto& l : linhas)
      std::stable_sort(l.textos.begin(), l.textos.end(), [](const TTextoRelatorio& a, const TTextoRelatorio& b) {
        return a.Retangulo.left() < b.Retangulo.left();
      });
    conteudo.push_back(std::move(linhas));
  }
  // A report without any text still needs font 0, which \deff0 names as the default.
  if (fontes.empty()) fontes.emplace("Arial", 0);
  std::string r = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
  int n = 0;
  // The map is ordered by name, so the numbers follow the families alphabetically, and formato
  // reads the same numbers back later.
  for (auto& [familia, indice] : fontes) {
    indice = n++;
    r += "{\\f" + std::to_string(indice) + "\\fswiss " + EscaparRtf(familia) + ";}";
  }
  r += "}\n{\\info{\\title " + EscaparRtf(relatorio.NomeDocumento()) + "}}\n";
  const bool deitado = papel.width() > papel.height();
  r += "\\paperw" + std::to_string(Twips(papel.width())) + "\\paperh" + std::to_string(Twips(papel.height())) +
       (deitado ? "\\landscape" : "") + "\\margl567\\margr567\\margt567\\margb567\n";
  // Builds the font, size, style and alignment codes placed before each text. They follow \plain
  // and \pard, which clear what the previous text had set, so nothing needs switching off here.
  const auto formato = [&](const TTextoRelatorio& t) {
    // A font sized in pixels reports a point size of -1; 8 points stand in for it. RTF counts
    // sizes in half points, so 8.5 points are written as \fs17.
    const double pontos = t.Fonte.pointSizeF() > 0 ? t.Fonte.pointSizeF() : 8.0;
    std::string f = "\\f" + std::to_string(fontes[t.Fonte.family()]) + "\\fs" +
                    std::to_string(static_cast<int>(std::lround(pontos * 2)));
    if (t.Fonte.bold()) f += "\\b";
    if (t.Fonte.italic()) f += "\\i";
    if (t.Alinhamento & Qt::AlignRight)
      f += "\\qr";
    else if (t.Alinhamento & Qt::AlignHCenter)
      f += "\\qc";
    // The space ends the last control word. Without it a text such as "12" after \fs16 would be
    // read as part of the number.
    return f + " ";
  };
  const int margem = Twips(10.0);  // the page's left margin as the cells' origin
  for (size_t p = 0; p < conteudo.size(); ++p) {
    // Break between pages only; one before the first would open the document with an empty page.
    if (p > 0) r += "\\page\n";
    for (const auto& l : conteudo[p]) {
      // A text alone on its line becomes an indented paragraph. The indent counts from the margin:
      // a left of 25 mm is 1417 twips, less 567, so \li850. A text that starts inside the margin
      // is held at 0.
      if (l.textos.size() == 1) {
        const auto& t = l.textos.front();
        r += "\\pard\\plain\\li" + std::to_string(std::max(0, Twips(t.Retangulo.left()) - margem)) + formato(t) +
             EscaparRtf(t.Texto) + "\\par\n";
        continue;
      }
      r += "\\trowd\\trgaph30\\trleft0";
      int borda = 0;
      for (size_t k = 0; k < l.textos.size(); ++k) {
        // Each cell ends where the next text starts (the last at its own right edge).
        const double fim = k + 1 < l.textos.size() ? l.textos[k + 1].Retangulo.left() : l.textos[k].Retangulo.right();
        // Right edges must grow from cell to cell, so each lies at least 60 twips past the last,
        // even where texts overlap. With edges wanted at 20 mm and 20.5 mm, the first gives 1134 -
        // 567 = 567; the second would be 595 and is moved to 627.
        borda = std::max(borda + 60, Twips(fim) - margem);
        r += "\\cellx" + std::to_string(borda);
      }
      r += "\n";
      // The cells are written in the same order as the \cellx edges above, one \cell for each
      // edge; the two counts have to match for the row to be read correctly.
      for (const auto& t : l.textos) r += "\\pard\\intbl\\plain" + formato(t) + EscaparRtf(t.Texto) + "\\cell\n";
      r += "\\row\n";
    }
  }
  // A last paragraph outside any table comes before the brace that closes the group opened by
  // {\rtf1.
  r += "\\pard\\par}\n";
  GravarBytes(arquivo, r);
}

// ---------------------------------------------------------------------------------------------
// GIF

namespace {

// Draws one page on a white bitmap of the paper's size. At 96 dpi A4 gives 794 x 1123 pixels.
QImage Pagina(IRelatorio& relatorio, int pagina, double dpi) {
  const QSizeF mm = PapelMm(relatorio);
  QImage folha(QSize(static_cast<int>(std::lround(mm.width() / 25.4 * dpi)),
                     static_cast<int>(std::lround(mm.height() / 25.4 * dpi))),
               QImage::Format_RGB32);
  // QImage counts resolution in dots per metre (96 dpi is 3780). It has to be set before the
  // painter is opened, as fonts sized in points are scaled by the resolution of the device they
  // are drawn on.
  folha.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  folha.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
  folha.fill(Qt::white);
  QPainter p(&folha);
  relatorio.DesenharPagina(p, pagina);
  // The painter must let go of the bitmap before it is handed on.
  p.end();
  return folha;
}

// The page's own colours when it has at most 256 (black, the greys of smoothed text, a few more),
// each pixel its colour's index; a null image when it has more.
QImage CoresExatas(const QImage& imagem) {
  // Reads the pixels as 32-bit values, so the image must be in a 32-bit format such as the RGB32
  // that Pagina makes.
  QImage indexada(imagem.size(), QImage::Format_Indexed8);
  QList<QRgb> tabela;
  std::unordered_map<QRgb, uchar> indices;
  for (int y = 0; y < imagem.height(); ++y) {
    const auto* origem = reinterpret_cast<const QRgb*>(imagem.constScanLine(y));
    uchar* destino = indexada.scanLine(y);
    // The last colour and its index are remembered along the row: a page is mostly long runs of
    // one colour, and each run then costs a single search in the map.
    QRgb anterior = 0;
    uchar indice = 0;
    bool temAnterior = false;
    for (int x = 0; x < imagem.width(); ++x) {
      // The top byte of an RGB32 pixel carries no colour; forcing it to opaque keeps equal colours
      // equal.
      const QRgb c = origem[x] | 0xFF000000u;
      if (!temAnterior || c != anterior) {
        auto it = indices.find(c);
        if (it == indices.end()) {
          // Tested before the new colour is added, so the indices stay within 0 to 255 and fit a
          // byte; the 257th colour gives up with a null image.
          if (tabela.size() == 256) return {};
          it = indices.emplace(c, static_cast<uchar>(tabela.size())).first;
          tabela.push_back(c);
        }
        anterior = c;
        indice = it->second;
        temAnterior = true;
      }
      destino[x] = indice;
    }
  }
  indexada.setColorTable(tabela);
  return indexada;
}

void GravarGif(const QImage& imagem, const std::filesystem::path& arquivo) {
  // A page is black, greys and a few colours: its own palette of at most 256, dithered beyond.
  QImage indexada = CoresExatas(imagem);
  if (indexada.isNull()) indexada = imagem.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
  // giflib accepts a colour map only with a power of two as its size, so 256 entries are handed
  // over however few the page uses; the unused ones are white.
  std::vector<GifColorType> cores(256, GifColorType{255, 255, 255});
  const auto tabela = indexada.colorTable();
  for (int i = 0; i < tabela.size() && i < 256; ++i)
    cores[static_cast<size_t>(i)] =
        GifColorType{static_cast<GifByteType>(qRed(tabela[i])), static_cast<GifByteType>(qGreen(tabela[i])),
                     static_cast<GifByteType>(qBlue(tabela[i]))};
  int erro = 0;
  // The false lets giflib overwrite a file that is already at this path.
  GifFileType* gif = EGifOpenFileName(arquivo.c_str(), false, &erro);
  if (!gif) throw Exception("Não foi possível gravar " + arquivo.string() + ": " + GifErrorString(erro));
  ColorMapObject* mapa = GifMakeMapObject(256, cores.data());
  // Each step runs only if the ones before it worked, and ok then also guards the loop over the
  // rows, so the first failure stops the writing but not the cleaning up below.
  bool ok = mapa && EGifPutScreenDesc(gif, indexada.width(), indexada.height(), 8, 0, mapa) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, indexada.width(), indexada.height(), false, nullptr) == GIF_OK;
  // The rows must be given from top to bottom, one call each. The cast is there because giflib's
  // parameter is not const.
  for (int y = 0; ok && y < indexada.height(); ++y)
    ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexada.constScanLine(y)), indexada.width()) == GIF_OK;
  // Read now, because EGifCloseFile frees the structure that holds it.
  const int erroGif = gif->Error;
  if (mapa) GifFreeMapObject(mapa);
  // Closed even after a failure, since this is what releases the file. Closing also writes the end
  // of the GIF, so its own result counts as well.
  const bool fechou = EGifCloseFile(gif, &erro) == GIF_OK;
  // When the writing worked, the error can only come from closing (erro); otherwise the one saved
  // before closing tells the cause.
  if (!ok || !fechou)
    throw Exception("Não foi possível gravar " + arquivo.string() + ": " + GifErrorString(ok ? erro : erroGif));
}

}  // namespace

// Drawing stays on the calling thread, one page at a time; only finished bitmaps pass to the
// worker tasks. The paths come back in page order, and only when every page was written.
std::vector<std::filesystem::path> ExportarGIF(IRelatorio& relatorio, const std::filesystem::path& arquivo) {
  std::vector<std::filesystem::path> escritos;
  const int paginas = relatorio.Paginas();
  // The report draws its pages one after the other; the pages already drawn are encoded and
  // written meanwhile, a few at a time (each a file of its own, so nothing is shared).
  const size_t emVoo = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  std::deque<std::future<void>> gravando;
  for (int i = 1; i <= paginas; ++i) {
    const auto destino = ArquivoDaPagina(arquivo, i);
    QImage folha = Pagina(relatorio, i, 96);
    if (gravando.size() >= emVoo) {
      // Waits for the oldest page to make room. If that page failed, get throws here and leaves
      // the loop; the futures of std::async wait in their destructors, so the other tasks still
      // end before the function does.
      gravando.front().get();
      gravando.pop_front();
    }
    // The task owns its copy of the path and the moved bitmap, so nothing it uses depends on this
    // turn of the loop.
    gravando.push_back(std::async(std::launch::async, [destino, folha = std::move(folha)] {
      GravarSubstituindo(destino, [&](const std::filesystem::path& temporario) { GravarGif(folha, temporario); });
    }));
    escritos.push_back(destino);
  }
  // Every page finished before the first failure is reported.
  std::exception_ptr falha;
  // Each remaining future is asked in turn even after one has failed, and only the first exception
  // is kept.
  for (auto& g : gravando) try {
      g.get();
    } catch (...) {
      if (!falha) falha = std::current_exception();
    }
  if (falha) std::rethrow_exception(falha);
  return escritos;
}

// ---------------------------------------------------------------------------------------------
// Metafiles: the page drawn on a recording device, then written as EMF or WMF records.

namespace {

// The unit shared by the whole metafile path: the resolution the recording device reports, the
// page size in units, and the scale written into both file headers. At 300 dpi A4 is 2480 x 3508
// units, which fits WMF's signed 16-bit coordinates.
constexpr int kDpiMetafile = 300;

// A null pen keeps colour and width at 0, so that two null pens compare equal and TObjetos does
// not create a second object for the same thing.
struct TCaneta {
  bool nula = true;
  uint32_t cor = 0;  // COLORREF 0x00BBGGRR
  int largura = 0;
  bool operator==(const TCaneta&) const = default;
};

struct TPincel {
  bool nulo = true;
  uint32_t cor = 0;
  bool operator==(const TPincel&) const = default;
};

struct TFonteMeta {
  QString familia;
  int altura = 0;  // device units, the character height (negative LOGFONT height)
  bool negrito = false, italico = false, sublinhado = false;
  int angulo = 0;  // tenths of a degree, counter-clockwise
  bool operator==(const TFonteMeta&) const = default;
};

// One drawing step in device units of the recording (kDpiMetafile).
struct TPasso {
  // The kind decides which of the fields below are filled: lines use the pen; rectangles and
  // polygons the pen and brush; images area and imagem; texts the font, colour, characters,
  // advances and a single point, the start of the baseline.
  enum Tipo { Linha, Retangulo, Poligono, Texto, Imagem } tipo;
  TCaneta caneta;
  TPincel pincel;
  std::vector<QPoint> pontos;  // line: two; rectangle: corners; polygon: its points
  QRect area;                  // image: target
  QImage imagem;
  TFonteMeta fonte;
  uint32_t corTexto = 0;
  QString texto;
  std::vector<int> avancos;  // each character's advance
};

// Red goes in the lowest byte, the reverse of Qt's order: red 255, green 128, blue 0 gives
// 0x000080FF. The alpha is not kept, so the top byte is 0.
uint32_t CorRef(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}

// Receives what QPainter draws and stores it as TPasso entries in painting order. Coordinates
// arrive untransformed, so each method applies the current transform itself before it rounds to
// device units.
class TMotorGravacao : public QPaintEngine {
public:
  // Announcing all features makes QPainter pass the primitives on as they are, rather than emulate
  // what an engine says it cannot do, for instance by turning it into pictures.
  TMotorGravacao() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return QPaintEngine::User; }

  // Only the parts marked as changed are taken over; the others keep their last value, which the
  // drawing methods read for each later step.
  void updateState(const QPaintEngineState& s) override {
    if (s.state() & DirtyPen) caneta_ = s.pen();
    if (s.state() & DirtyBrush) pincel_ = s.brush();
    if (s.state() & DirtyFont) fonte_ = s.font();
    if (s.state() & DirtyTransform) transformacao_ = s.transform();
  }

  void drawLines(const QLineF* linhas, int n) override {
    for (int i = 0; i < n; ++i) {
      TPasso p{TPasso::Linha};
      p.caneta = Caneta();
      // A line without a pen leaves no mark, so no step is stored.
      if (p.caneta.nula) continue;
      p.pontos = {Ponto(linhas[i].p1()), Ponto(linhas[i].p2())};
      passos.push_back(std::move(p));
    }
  }
  void drawLines(const QLine* linhas, int n) override {
    for (int i = 0; i < n; ++i) {
      const QLineF l(linhas[i]);
      drawLines(&l, 1);
    }
  }
  void drawRects(const QRectF* retangulos, int n) override {
    for (int i = 0; i < n; ++i) {
      // A rectangle that is only moved or scaled stays a rectangle. Turned or sheared, its sides
      // are no longer upright and two corners cannot describe it, so it goes on as a polygon.
      if (!transformacao_.isRotating()) {
        TPasso p{TPasso::Retangulo};
        p.caneta = Caneta();
        p.pincel = Pincel();
        if (p.caneta.nula && p.pincel.nulo) continue;
        const QRectF r = transformacao_.mapRect(retangulos[i]);
        p.pontos = {QPoint(static_cast<int>(std::lround(r.left())), static_cast<int>(std::lround(r.top()))),
                    QPoint(static_cast<int>(std::lround(r.right())), static_cast<int>(std::lround(r.bottom())))};
        passos.push_back(std::move(p));
      } else {
        const QPolygonF poligono(retangulos[i]);
        drawPolygon(poligono.constData(), static_cast<int>(poligono.size()), OddEvenMode);
      }
    }
  }
  void drawRects(const QRect* retangulos, int n) override {
    for (int i = 0; i < n; ++i) {
      const QRectF r(retangulos[i]);
      drawRects(&r, 1);
    }
  }
  void drawPolygon(const QPointF* pontos, int n, PolygonDrawMode modo) override {
    if (n < 2) return;
    // An open line has no inside to fill: n points become n - 1 separate lines, and the brush is
    // left out.
    if (modo == PolylineMode) {
      for (int i = 0; i + 1 < n; ++i) {
        const QLineF l(pontos[i], pontos[i + 1]);
        drawLines(&l, 1);
      }
      return;
    }
    TPasso p{TPasso::Poligono};
    p.caneta = Caneta();
    p.pincel = Pincel();
    if (p.caneta.nula && p.pincel.nulo) return;
    // The points are transformed here and nowhere earlier; the callers in this class pass them on
    // as they received them, otherwise the transform would be applied twice.
    for (int i = 0; i < n; ++i) p.pontos.push_back(Ponto(pontos[i]));
    passos.push_back(std::move(p));
  }
  void drawPolygon(const QPoint* pontos, int n, PolygonDrawMode modo) override {
    std::vector<QPointF> f(pontos, pontos + n);
    drawPolygon(f.data(), n, modo);
  }
  void drawPath(const QPainterPath& caminho) override {
    // Curves become the polygons that fill them, outlined by the pen.
    for (const QPolygonF& poligono : caminho.toFillPolygons())
      drawPolygon(poligono.constData(), static_cast<int>(poligono.size()), OddEvenMode);
  }
  void drawEllipse(const QRectF& r) override {
    QPainterPath c;
    c.addEllipse(r);
    drawPath(c);
  }
  void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
    drawImage(r, pm.toImage(), sr, Qt::AutoColor);
  }
  void drawImage(const QRectF& r, const QImage& imagem, const QRectF& sr, Qt::ImageConversionFlags) override {
    TPasso p{TPasso::Imagem};
    p.area = transformacao_.mapRect(r).toAlignedRect();
    // Only the visible part of the source is kept, and RGB32 fixes four bytes per pixel, the
    // layout Dib writes out row by row.
    p.imagem = imagem.copy(sr.toAlignedRect()).convertToFormat(QImage::Format_RGB32);
    if (p.imagem.isNull() || p.area.isEmpty()) return;
    passos.push_back(std::move(p));
  }
  void drawTiledPixmap(const QRectF& r, const QPixmap& pm, const QPointF&) override {
    drawPixmap(r, pm, QRectF(QPointF(0, 0), pm.size()));
  }
  void drawTextItem(const QPointF& ponto, const QTextItem& item) override {
    if (item.text().isEmpty()) return;
    TPasso p{TPasso::Texto};
    const QFont f = item.font();
    // The font's size on the recording device: its pixel height under the current scale.
    const double escala = std::sqrt(std::abs(transformacao_.determinant()));
    // Measured against the recording device, so that point sizes come out at its resolution and
    // not at the screen's.
    const QFontMetricsF m(f, paintDevice());
    p.fonte.familia = f.family();
    p.fonte.altura = std::max(1, static_cast<int>(std::lround((m.ascent() + m.descent()) * escala)));
    p.fonte.negrito = f.bold();
    p.fonte.italico = f.italic();
    p.fonte.sublinhado = f.underline();
    const QLineF eixo = transformacao_.map(QLineF(0, 0, 1, 0));
    // Maps a unit vector along the text and takes its angle, which Qt counts counter-clockwise. A
    // painter turned 90 degrees clockwise gives 270 degrees, so 2700. The remainder brings a value
    // rounded up to 3600 back to 0.
    p.fonte.angulo = static_cast<int>(std::lround(eixo.angle() * 10)) % 3600;
    // Text is painted in the pen's colour; the brush plays no part.
    p.corTexto = CorRef(caneta_.color());
    p.texto = item.text();
    p.pontos = {Ponto(ponto)};
    // One advance for each UTF-16 unit of the text. Both writers rely on this count being equal to
    // the number of characters they write.
    for (const QChar c : p.texto) p.avancos.push_back(static_cast<int>(std::lround(m.horizontalAdvance(c) * escala)));
    passos.push_back(std::move(p));
  }

  // Filled while the page is drawn, then moved out through the device by GravarPagina.
  std::vector<TPasso> passos;

private:
  QPoint Ponto(const QPointF& p) const {
    const QPointF m = transformacao_.map(p);
    return QPoint(static_cast<int>(std::lround(m.x())), static_cast<int>(std::lround(m.y())));
  }
  TCaneta Caneta() const {
    TCaneta c;
    if (caneta_.style() == Qt::NoPen || caneta_.brush().style() == Qt::NoBrush) return c;
    c.nula = false;
    c.cor = CorRef(caneta_.color());
    const double escala = std::sqrt(std::abs(transformacao_.determinant()));
    // A cosmetic pen keeps one unit at any scale; the others scale with the drawing but never
    // below one unit: a width of 0.5 at scale 4 gives 2.
    c.largura = caneta_.isCosmetic() ? 1 : std::max(1, static_cast<int>(std::lround(caneta_.widthF() * escala)));
    return c;
  }
  TPincel Pincel() const {
    TPincel b;
    // Every other style is recorded as a solid fill in the brush's colour.
    if (pincel_.style() == Qt::NoBrush) return b;
    b.nulo = false;
    b.cor = CorRef(pincel_.color());
    return b;
  }

  QPen caneta_;
  QBrush pincel_;
  QFont fonte_;
  QTransform transformacao_;
};

class TDispositivoGravacao : public QPaintDevice {
public:
  explicit TDispositivoGravacao(QSize tamanho) : tamanho_(tamanho) {}
  QPaintEngine* paintEngine() const override { return &motor_; }
  std::vector<TPasso>& Passos() { return motor_.passos; }

protected:
  // QPainter and the font metrics ask these values for the device's size and resolution. They must
  // agree with each other: 2480 units at 300 dpi are reported as 210 mm.
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return tamanho_.width();
      case PdmHeight: return tamanho_.height();
      case PdmWidthMM: return static_cast<int>(std::lround(tamanho_.width() * 25.4 / kDpiMetafile));
      case PdmHeightMM: return static_cast<int>(std::lround(tamanho_.height() * 25.4 / kDpiMetafile));
      case PdmNumColors: return 1 << 24;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return kDpiMetafile;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
      default: return 0;
    }
  }

private:
  QSize tamanho_;
  // Mutable because paintEngine is const in Qt but has to return a pointer to an engine that can
  // be changed.
  mutable TMotorGravacao motor_;
};

QSize TamanhoMetafile(IRelatorio& r) {
  const QSizeF mm = PapelMm(r);
  return QSize(static_cast<int>(std::lround(mm.width() / 25.4 * kDpiMetafile)),
               static_cast<int>(std::lround(mm.height() / 25.4 * kDpiMetafile)));
}

std::vector<TPasso> GravarPagina(IRelatorio& relatorio, int pagina, QSize tamanho) {
  // Declared before the painter and so destroyed after it, which matters when DesenharPagina
  // throws while the painter is still open on the device.
  TDispositivoGravacao d(tamanho);
  QPainter p;
  if (!p.begin(&d)) throw Exception("Não foi possível desenhar a página " + std::to_string(pagina));
  relatorio.DesenharPagina(p, pagina);
  p.end();
  // The steps are moved out before the device, which owns them, goes away.
  return std::move(d.Passos());
}

// Little-endian record bytes.
class TBytes {
public:
  // Everything wider is built from single bytes, so the file's byte order does not depend on the
  // machine.
  void U8(uint8_t v) { b_.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v & 0xFF));
    U8(static_cast<uint8_t>(v >> 8));
  }
  // Values outside the 16-bit range stop at its ends; a plain cast would turn 40000 into a
  // negative coordinate, where this gives 32767.
  void I16(int v) { U16(static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768, 32767)))); }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v & 0xFFFF));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v) {
    uint32_t u;
    // Copies the bits of the float as they are; a cast would convert the number instead.
    std::memcpy(&u, &v, 4);
    U32(u);
  }
  void Bytes(const void* p, size_t n) { b_.append(static_cast<const char*>(p), n); }
  // Counts from the start of the buffer, not of the record. The two agree as long as each record
  // begins on such a boundary, which the Fim methods ensure by padding before they close.
  void Alinhar(size_t a) {
    while (b_.size() % a) U8(0);
  }
  size_t Tamanho() const { return b_.size(); }
  // Overwrites four bytes that were already written, for sizes and counts known only afterwards;
  // pos must lie inside the buffer with its three following bytes.
  void U32Em(size_t pos, uint32_t v) {
    for (int i = 0; i < 4; ++i) b_[pos + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  void U16Em(size_t pos, uint16_t v) {
    b_[pos] = static_cast<char>(v & 0xFF);
    b_[pos + 1] = static_cast<char>(v >> 8);
  }
  const std::string& Texto() const { return b_; }
  std::string& Texto() { return b_; }

private:
  std::string b_;
};

// A bottom-up 32-bit DIB of an image: its BITMAPINFOHEADER and its rows.
void Dib(TBytes& b, const QImage& imagem) {
  b.U32(40);
  b.I32(imagem.width());
  b.I32(imagem.height());
  b.U16(1);
  b.U16(32);
  b.U32(0);  // BI_RGB
  // Four bytes per pixel means each row already ends on the 4-byte boundary a DIB requires, so no
  // padding enters the size or the rows.
  b.U32(static_cast<uint32_t>(imagem.width() * imagem.height() * 4));
  b.I32(0);
  b.I32(0);
  b.U32(0);
  b.U32(0);
  // A positive height in the header means the last row comes first, hence the loop from the bottom
  // up.
  for (int y = imagem.height() - 1; y >= 0; --y)
    b.Bytes(imagem.constScanLine(y), static_cast<size_t>(imagem.width()) * 4);
}

// The objects a metafile keeps: the current pen, brush and font, each replaced by a new object
// when a step needs another (the old one deleted once the new one is selected).
template <class Escritor>
class TObjetos {
public:
  explicit TObjetos(Escritor& e) : e_(e) {}
  void Caneta(const TCaneta& c) {
    // The optional starts empty, so the first request always creates an object, even for a null
    // pen: the defaults of whoever plays the file are not relied on.
    if (caneta_ && *caneta_ == c) return;
    Trocar(slotCaneta_, [&] { return e_.CriarCaneta(c); });
    caneta_ = c;
  }
  void Pincel(const TPincel& p) {
    if (pincel_ && *pincel_ == p) return;
    Trocar(slotPincel_, [&] { return e_.CriarPincel(p); });
    pincel_ = p;
  }
  void Fonte(const TFonteMeta& f) {
    if (fonte_ && *fonte_ == f) return;
    Trocar(slotFonte_, [&] { return e_.CriarFonte(f); });
    fonte_ = f;
  }
  int Maximo() const { return maximo_; }

private:
  // The order matters. The slot is announced before the creation, because an EMF creation record
  // contains its own handle. The old object goes last, since GDI objects should not be deleted
  // while they are selected. A slot of -1 means there is no earlier object to delete.
  template <class Criar>
  void Trocar(int& slot, Criar criar) {
    const int novo = Livre();
    e_.Proximo(novo);
    criar();
    usados_[static_cast<size_t>(novo)] = true;
    e_.Selecionar(novo);
    if (slot >= 0) {
      e_.Apagar(slot);
      usados_[static_cast<size_t>(slot)] = false;
    }
    slot = novo;
  }
  int Livre() {
    for (size_t i = 0; i < usados_.size(); ++i)
      if (!usados_[i]) return e_.IndiceObjeto(static_cast<int>(i));
    usados_.push_back(false);
    maximo_ = std::max(maximo_, static_cast<int>(usados_.size()));
    return e_.IndiceObjeto(static_cast<int>(usados_.size() - 1));
  }

  Escritor& e_;
  std::vector<bool> usados_;
  int maximo_ = 0;
  int slotCaneta_ = -1, slotPincel_ = -1, slotFonte_ = -1;
  std::optional<TCaneta> caneta_;
  std::optional<TPincel> pincel_;
  std::optional<TFonteMeta> fonte_;
};

// EMF: records of 32-bit fields; object handles from 1.
class TEscritorEmf {
public:
  int IndiceObjeto(int i) const { return i + 1; }
  void CriarCaneta(const TCaneta& c) {
    Inicio(38);
    b_.U32(static_cast<uint32_t>(proximo_));
    b_.U32(c.nula ? 5u : 0u);  // PS_NULL / PS_SOLID
    // The width is the x of a point in this structure; the y that follows is not used and stays 0.
    b_.I32(c.largura);
    b_.I32(0);
    b_.U32(c.cor);
    Fim();
  }
  void CriarPincel(const TPincel& p) {
    Inicio(39);
    b_.U32(static_cast<uint32_t>(proximo_));
    b_.U32(p.nulo ? 1u : 0u);  // BS_NULL / BS_SOLID
    b_.U32(p.cor);
    b_.U32(0);
    Fim();
  }
  void CriarFonte(const TFonteMeta& f) {
    Inicio(82);
    b_.U32(static_cast<uint32_t>(proximo_));
    b_.I32(-f.altura);
    b_.I32(0);
    // The angle is written twice, for the line of text and for the characters. GDI's compatible
    // mode expects both to be the same.
    b_.I32(f.angulo);
    b_.I32(f.angulo);
    b_.I32(f.negrito ? 700 : 400);
    b_.U8(f.italico ? 1 : 0);
    b_.U8(f.sublinhado ? 1 : 0);
    b_.U8(0);
    b_.U8(1);  // DEFAULT_CHARSET
    b_.U8(0);
    b_.U8(0);
    b_.U8(4);  // ANTIALIASED_QUALITY
    b_.U8(0);
    // The name field has a fixed 32 units: at most 31 of the name, then zeros, so that it always
    // ends in one.
    const std::u16string nome = f.familia.left(31).toStdU16String();
    for (size_t i = 0; i < 32; ++i) b_.U16(i < nome.size() ? static_cast<uint16_t>(nome[i]) : 0);
    Fim();
  }
  void Selecionar(int i) {
    Inicio(37);
    b_.U32(static_cast<uint32_t>(i));
    Fim();
  }
  void Apagar(int i) {
    Inicio(40);
    b_.U32(static_cast<uint32_t>(i));
    Fim();
  }
  // The writer places each new object at the slot TObjetos chose just before.
  void Proximo(int i) { proximo_ = i; }

  std::string Gravar(const std::vector<TPasso>& passos, QSize tamanho) {
    // The header, completed at the end.
    Inicio(1);
    // Both rectangles include their last unit, hence the - 1. The first is in device units, the
    // second in hundredths of a millimetre: 2480 units give 20997, written as 20996.
    b_.I32(0);
    b_.I32(0);
    b_.I32(tamanho.width() - 1);
    b_.I32(tamanho.height() - 1);
    const auto centesimos = [](int px) { return static_cast<int32_t>(std::lround(px * 2540.0 / kDpiMetafile)); };
    b_.I32(0);
    b_.I32(0);
    b_.I32(centesimos(tamanho.width()) - 1);
    b_.I32(centesimos(tamanho.height()) - 1);
    b_.U32(0x464D4520);  // " EMF"
    b_.U32(0x10000);
    // The positions are remembered because size, record count and handle count are known only once
    // the last record is written.
    const size_t posBytes = b_.Tamanho();
    b_.U32(0);  // nBytes
    b_.U32(0);  // nRecords
    const size_t posHandles = b_.Tamanho();
    b_.U16(0);  // nHandles
    b_.U16(0);
    b_.U32(0);  // nDescription
    b_.U32(0);  // offDescription
    b_.U32(0);  // nPalEntries
    b_.I32(tamanho.width());
    b_.I32(tamanho.height());
    b_.I32(static_cast<int32_t>(std::lround(tamanho.width() * 25.4 / kDpiMetafile)));
    b_.I32(static_cast<int32_t>(std::lround(tamanho.height() * 25.4 / kDpiMetafile)));
    Fim();
    Inicio(18);  // SETBKMODE: transparent
    b_.U32(1);
    Fim();
    Inicio(22);  // SETTEXTALIGN: left, baseline
    b_.U32(24);
    Fim();
    TObjetos<TEscritorEmf> objetos(*this);
    // Colours from CorRef have a zero top byte, so this value equals none of them and the first
    // text always writes its colour.
    uint32_t corTexto = 0xFFFFFFFF;
    for (const auto& p : passos) {
      switch (p.tipo) {
        case TPasso::Linha:
          Objetos(objetos, p.caneta, TPincel{});
          // A line takes two records, its start point and then its end point.
          Inicio(27);
          b_.I32(p.pontos[0].x());
          b_.I32(p.pontos[0].y());
          Fim();
          Inicio(54);
          b_.I32(p.pontos[1].x());
          b_.I32(p.pontos[1].y());
          Fim();
          break;
        case TPasso::Retangulo:
          Objetos(objetos, p.caneta, p.pincel);
          Inicio(43);
          b_.I32(p.pontos[0].x());
          b_.I32(p.pontos[0].y());
          // GDI leaves the right and bottom edges out of a rectangle, so the far corner moves one
          // unit outwards: corners 10 and 20 are written as 10 and 21.
          b_.I32(p.pontos[1].x() + 1);
          b_.I32(p.pontos[1].y() + 1);
          Fim();
          break;
        case TPasso::Poligono: {
          Objetos(objetos, p.caneta, p.pincel);
          QRect limites = QPolygon(QList<QPoint>(p.pontos.begin(), p.pontos.end())).boundingRect();
          Inicio(3);
          Limites(limites);
          b_.U32(static_cast<uint32_t>(p.pontos.size()));
          for (const auto& q : p.pontos) {
            b_.I32(q.x());
            b_.I32(q.y());
          }
          Fim();
          break;
        }
        case TPasso::Imagem:
          Inicio(81);  // STRETCHDIBITS
          Limites(p.area);
          b_.I32(p.area.left());
          b_.I32(p.area.top());
          b_.I32(0);
          b_.I32(0);
          b_.I32(p.imagem.width());
          b_.I32(p.imagem.height());
          // Offsets from the start of the record: the fields before the bitmap take 80 bytes (8 of
          // type and size, 16 of bounds, 56 of others), its header 40, so the pixels begin at 120.
          // Adding or removing a field above Dib changes these numbers.
          b_.U32(80);
          b_.U32(40);
          b_.U32(120);
          b_.U32(static_cast<uint32_t>(p.imagem.width() * p.imagem.height() * 4));
          b_.U32(0);           // DIB_RGB_COLORS
          b_.U32(0x00CC0020);  // SRCCOPY
          b_.I32(p.area.width());
          b_.I32(p.area.height());
          Dib(b_, p.imagem);
          Fim();
          break;
        case TPasso::Texto: {
          objetos.Fonte(p.fonte);
          if (p.corTexto != corTexto) {
            Inicio(24);
            b_.U32(p.corTexto);
            Fim();
            corTexto = p.corTexto;
          }
          const std::u16string s = p.texto.toStdU16String();
          int largura = 0;
          for (int a : p.avancos) largura += a;
          // The point lies on the baseline, so the box reaches one font height above it and one
          // below, as wide as the sum of the advances.
          const QRect limites(p.pontos[0].x(), p.pontos[0].y() - p.fonte.altura, largura, p.fonte.altura * 2);
          Inicio(84);
          Limites(limites);
          b_.U32(1);  // GM_COMPATIBLE
          b_.F32(1.0f);
          b_.F32(1.0f);
          b_.I32(p.pontos[0].x());
          b_.I32(p.pontos[0].y());
          b_.U32(static_cast<uint32_t>(s.size()));
          // The fixed part of this record takes 76 bytes, and the characters follow it directly.
          // Their length is rounded up to a multiple of 4: five characters are 10 bytes, padded to
          // 12, so the advances start at 88. Alinhar below must add exactly this padding.
          const uint32_t offTexto = 76;
          const uint32_t tamTexto = static_cast<uint32_t>((s.size() * 2 + 3) / 4 * 4);
          b_.U32(offTexto);
          b_.U32(0);  // options
          Limites(limites);
          b_.U32(offTexto + tamTexto);
          for (char16_t c : s) b_.U16(static_cast<uint16_t>(c));
          b_.Alinhar(4);
          for (int a : p.avancos) b_.I32(a);
          Fim();
          break;
        }
      }
    }
    Inicio(14);  // EOF
    // The closing record repeats its own length in its last field: 8 bytes of type and size plus
    // three fields of 4 make 20.
    b_.U32(0);
    b_.U32(16);
    b_.U32(20);
    Fim();
    // Done after the last Fim, so that the closing record is included in both the size and the
    // record count.
    b_.U32Em(posBytes, static_cast<uint32_t>(b_.Tamanho()));
    b_.U32Em(posBytes + 4, registros_);
    b_.U16Em(posHandles, static_cast<uint16_t>(objetos.Maximo() + 1));
    return b_.Texto();
  }

private:
  void Objetos(TObjetos<TEscritorEmf>& o, const TCaneta& c, const TPincel& p) {
    o.Caneta(c);
    o.Pincel(p);
  }
  void Limites(const QRect& r) {
    b_.I32(r.left());
    b_.I32(r.top());
    b_.I32(r.right());
    b_.I32(r.bottom());
  }
  // Opens a record with its size left at 0 for Fim to fill in. There is a single inicio_, so one
  // record must be closed before the next is opened.
  void Inicio(uint32_t tipo) {
    inicio_ = b_.Tamanho();
    b_.U32(tipo);
    b_.U32(0);
  }
  void Fim() {
    b_.Alinhar(4);
    b_.U32Em(inicio_ + 4, static_cast<uint32_t>(b_.Tamanho() - inicio_));
    ++registros_;
  }

  // Nothing here is ever reset, so one writer serves for one file.
  TBytes b_;
  size_t inicio_ = 0;
  uint32_t registros_ = 0;
  int proximo_ = 1;
};

// WMF: records of 16-bit words after the placeable header; object slots from 0.
class TEscritorWmf {
public:
  int IndiceObjeto(int i) const { return i; }
  // A new object takes the lowest free slot, which is the one TObjetos chose.
  void Proximo(int) {}
  void CriarCaneta(const TCaneta& c) {
    Inicio(0x02FA);
    b_.U16(c.nula ? 5 : 0);
    b_.I16(c.largura);
    b_.I16(0);
    b_.U32(c.cor);
    Fim();
  }
  void CriarPincel(const TPincel& p) {
    Inicio(0x02FC);
    b_.U16(p.nulo ? 1 : 0);
    b_.U32(p.cor);
    b_.U16(0);
    Fim();
  }
  void CriarFonte(const TFonteMeta& f) {
    Inicio(0x02FB);
    b_.I16(-f.altura);
    b_.I16(0);
    b_.I16(f.angulo);
    b_.I16(f.angulo);
    b_.I16(f.negrito ? 700 : 400);
    b_.U8(f.italico ? 1 : 0);
    b_.U8(f.sublinhado ? 1 : 0);
    b_.U8(0);
    b_.U8(0);  // ANSI_CHARSET: the texts are written in Windows-1252
    b_.U8(0);
    b_.U8(0);
    b_.U8(4);
    b_.U8(0);
    // One byte per character, closed by a zero; unlike the EMF name, the field is only as long as
    // the name needs, padded to a whole word.
    const QByteArray nome = f.familia.left(31).toLatin1();
    b_.Bytes(nome.constData(), static_cast<size_t>(nome.size()));
    b_.U8(0);
    b_.Alinhar(2);
    Fim();
  }
  void Selecionar(int i) {
    Inicio(0x012D);
    b_.U16(static_cast<uint16_t>(i));
    Fim();
  }
  void Apagar(int i) {
    Inicio(0x01F0);
    b_.U16(static_cast<uint16_t>(i));
    Fim();
  }

  std::string Gravar(const std::vector<TPasso>& passos, QSize tamanho) {
    // The placeable header: the page in units of 1/kDpiMetafile inch.
    TBytes cab;
    cab.U32(0x9AC6CDD7);
    cab.U16(0);
    cab.I16(0);
    cab.I16(0);
    cab.I16(tamanho.width());
    cab.I16(tamanho.height());
    cab.U16(kDpiMetafile);
    cab.U32(0);
    // The checksum is the exclusive or of the header's first ten 16-bit words, that is, the 20
    // bytes written so far, so it must be computed after all of them.
    uint16_t soma = 0;
    for (size_t i = 0; i < 20; i += 2)
      soma ^=
          static_cast<uint16_t>(static_cast<uint8_t>(cab.Texto()[i]) | (static_cast<uint8_t>(cab.Texto()[i + 1]) << 8));
    cab.U16(soma);
    // The metafile header, completed at the end.
    b_.U16(1);
    // The header's own length in words: its fields take 18 bytes.
    b_.U16(9);
    b_.U16(0x0300);
    b_.U32(0);  // size in words
    b_.U16(0);  // objects
    b_.U32(0);  // largest record
    b_.U16(0);
    Inicio(0x0103);  // SETMAPMODE: anisotropic
    b_.U16(8);
    Fim();
    Inicio(0x020B);  // SETWINDOWORG
    b_.I16(0);
    b_.I16(0);
    Fim();
    Inicio(0x020C);  // SETWINDOWEXT
    // WMF records mostly hold their parameters in reverse order, so height comes before width
    // here, and y before x in the records below. The points of a polygon are the exception and
    // keep x first.
    b_.I16(tamanho.height());
    b_.I16(tamanho.width());
    Fim();
    Inicio(0x0102);  // SETBKMODE: transparent
    b_.U16(1);
    Fim();
    Inicio(0x012E);  // SETTEXTALIGN: left, baseline
    b_.U16(24);
    Fim();
    TObjetos<TEscritorWmf> objetos(*this);
    // As in the EMF writer, a value no text colour can have, which makes the first text write its
    // colour.
    uint32_t corTexto = 0xFFFFFFFF;
    for (const auto& p : passos) {
      switch (p.tipo) {
        case TPasso::Linha:
          objetos.Caneta(p.caneta);
          Inicio(0x0214);
          b_.I16(p.pontos[0].y());
          b_.I16(p.pontos[0].x());
          Fim();
          Inicio(0x0213);
          b_.I16(p.pontos[1].y());
          b_.I16(p.pontos[1].x());
          Fim();
          break;
        case TPasso::Retangulo:
          objetos.Caneta(p.caneta);
          objetos.Pincel(p.pincel);
          Inicio(0x041B);
          b_.I16(p.pontos[1].y() + 1);
          b_.I16(p.pontos[1].x() + 1);
          b_.I16(p.pontos[0].y());
          b_.I16(p.pontos[0].x());
          Fim();
          break;
        case TPasso::Poligono:
          objetos.Caneta(p.caneta);
          objetos.Pincel(p.pincel);
          Inicio(0x0324);
          // The count and the loop stop at the same limit, so the record never announces more
          // points than it holds; points after the first 16000 are left out.
          b_.U16(static_cast<uint16_t>(std::min<size_t>(p.pontos.size(), 16000)));
          for (size_t i = 0; i < p.pontos.size() && i < 16000; ++i) {
            b_.I16(p.pontos[i].x());
            b_.I16(p.pontos[i].y());
          }
          Fim();
          break;
        case TPasso::Imagem:
          Inicio(0x0F43);  // STRETCHDIB
          b_.U32(0x00CC0020);
          b_.U16(0);
          b_.I16(p.imagem.height());
          b_.I16(p.imagem.width());
          b_.I16(0);
          b_.I16(0);
          b_.I16(p.area.height());
          b_.I16(p.area.width());
          b_.I16(p.area.top());
          b_.I16(p.area.left());
          Dib(b_, p.imagem);
          Fim();
          break;
        case TPasso::Texto: {
          objetos.Fonte(p.fonte);
          if (p.corTexto != corTexto) {
            Inicio(0x0209);
            b_.U32(p.corTexto);
            Fim();
            corTexto = p.corTexto;
          }
          QByteArray s;
          // One byte for each UTF-16 unit, with a question mark for codes from 256 up, so that the
          // length still matches the advances written after it.
          for (const QChar c : p.texto) s.append(c.unicode() < 256 ? static_cast<char>(c.unicode()) : '?');
          Inicio(0x0A32);  // EXTTEXTOUT
          b_.I16(p.pontos[0].y());
          b_.I16(p.pontos[0].x());
          b_.I16(static_cast<int>(s.size()));
          b_.U16(0);
          b_.Bytes(s.constData(), static_cast<size_t>(s.size()));
          // The advances must start on a whole word: a text of three characters gets one zero
          // byte, which its length field does not count.
          b_.Alinhar(2);
          for (int a : p.avancos) b_.I16(a);
          Fim();
          break;
        }
      }
    }
    Inicio(0x0000);
    Fim();
    // The size counts words from the metafile header on; the placeable header is kept in cab and
    // joined only at the end, so it is not included, and the offsets patched here are relative to
    // b_.
    b_.U32Em(6, static_cast<uint32_t>(b_.Tamanho() / 2));
    b_.U16Em(10, static_cast<uint16_t>(objetos.Maximo()));
    b_.U32Em(12, maiorRegistro_);
    return cab.Texto() + b_.Texto();
  }

private:
  // Here the size comes first and the function after it, the reverse of EMF.
  void Inicio(uint16_t funcao) {
    inicio_ = b_.Tamanho();
    b_.U32(0);
    b_.U16(funcao);
  }
  void Fim() {
    b_.Alinhar(2);
    // The size is in 16-bit words and includes its own field: a record with a single U16 parameter
    // has 4 + 2 + 2 bytes, so 4 words.
    const auto palavras = static_cast<uint32_t>((b_.Tamanho() - inicio_) / 2);
    b_.U32Em(inicio_, palavras);
    // The header tells the largest record's size, which lets a player reserve one buffer for all
    // of them.
    maiorRegistro_ = std::max(maiorRegistro_, palavras);
  }

  TBytes b_;
  size_t inicio_ = 0;
  uint32_t maiorRegistro_ = 0;
};

// Shared by both formats. Each page is recorded, turned into bytes by its own writer and saved
// before the next is drawn, so only one page's steps are in memory at a time. An exception on one
// page ends the export there.
template <class Escritor>
std::vector<std::filesystem::path> ExportarMetafile(IRelatorio& relatorio, const std::filesystem::path& arquivo) {
  std::vector<std::filesystem::path> escritos;
  const int paginas = relatorio.Paginas();
  const QSize tamanho = TamanhoMetafile(relatorio);
  for (int i = 1; i <= paginas; ++i) {
    const auto destino = ArquivoDaPagina(arquivo, i);
    Escritor e;
    GravarBytes(destino, e.Gravar(GravarPagina(relatorio, i, tamanho), tamanho));
    escritos.push_back(destino);
  }
  return escritos;
}

}  // namespace

std::vector<std::filesystem::path> ExportarEMF(IRelatorio& relatorio, const std::filesystem::path& arquivo) {
  return ExportarMetafile<TEscritorEmf>(relatorio, arquivo);
}

std::vector<std::filesystem::path> ExportarWMF(IRelatorio& relatorio, const std::filesystem::path& arquivo) {
  return ExportarMetafile<TEscritorWmf>(relatorio, arquivo);
}

}  // namespace cliente
