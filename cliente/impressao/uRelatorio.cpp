/*
 * Turns a report, seen through IRelatorio, into a print job or a file. PDF, printer and picture
 * outputs have the report draw itself page by page; HTML and GradePosicional() read its text
 * records instead, and CSV and XLSX write a ready cell grid. Paginas() is asked before pages are
 * drawn or read. The file writers go through GravarSubstituindo(), which fills a temporary file
 * and renames it over the target once the writing has succeeded, and failures surface as
 * Exception.
 */
#include "cliente/impressao/uRelatorio.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QFile>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QUrl>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <stdexcept>
#include <cstring>

#include "cliente/base/unFormSkin.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/config/ini.h"

namespace cliente {

namespace {

// The reports draw their own margins: the device's page starts at the paper's corner.
QPageLayout PaginaInteira(const IRelatorio& r) {
  // The minimum margins are cleared first, because a standard-mode QPageLayout refuses margins
  // smaller than its minimum.
  QPageLayout l = r.Layout();
  l.setMinimumMargins(QMarginsF());
  l.setMargins(QMarginsF());
  return l;
}

template <class Dispositivo>
void DesenharTudo(IRelatorio& relatorio, Dispositivo& d) {
  // Asked before the painter opens, since a report may do its pagination here, as TListagem does.
  const int paginas = relatorio.Paginas();
  QPainter p;
  if (!p.begin(&d))
    throw Exception("Não foi possível iniciar a impressão de " + relatorio.NomeDocumento().toStdString());
  for (int i = 1; i <= paginas; ++i) {
    // The device already has its first page open, so a new one is requested only between pages;
    // asking after the last would add a blank sheet.
    if (i > 1 && !d.newPage()) throw Exception("Não foi possível gravar a página " + std::to_string(i));
    // Saving and restoring the state keeps one page's font, pen or transform from leaking into the
    // next.
    p.save();
    relatorio.DesenharPagina(p, i);
    p.restore();
  }
  // Ended explicitly because the destructor would have no way to report a failure in finishing the
  // document.
  if (!p.end()) throw Exception("Não foi possível concluir a impressão de " + relatorio.NomeDocumento().toStdString());
}

QString Caminho(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// A page drawn on a picture at `dpi`.
QImage ImagemPagina(IRelatorio& relatorio, int pagina, double dpi) {
  // Multiplying a QSize rounds to whole numbers, so A4's 595 x 842 points become 210 x 297 mm. At
  // 150 dpi that makes 1240 x 1754 pixels.
  const QSizeF mm = relatorio.Layout().fullRectPoints().size() * (25.4 / 72.0);
  QImage folha(QSize(static_cast<int>(std::lround(mm.width() / 25.4 * dpi)),
                     static_cast<int>(std::lround(mm.height() / 25.4 * dpi))),
               QImage::Format_RGB32);
  // Reports scale by the device's logical dpi, which QImage derives from these values, so they
  // must be set before the painter starts. 150 dpi is stored as 5906 dots per metre.
  folha.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  folha.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
  // A new QImage has undefined pixels; without the fill, areas the report leaves undrawn would
  // show garbage.
  folha.fill(Qt::white);
  QPainter p(&folha);
  relatorio.DesenharPagina(p, pagina);
  p.end();
  return folha;
}

}  // namespace

// Calls `gravar` with a temporary path and moves the result to `destino`. If writing fails, an
// existing target keeps its old content, the temporary is removed and an Exception naming the
// target is thrown. The callback must have closed its file when it returns.
void GravarSubstituindo(const std::filesystem::path& destino,
                        const std::function<void(const std::filesystem::path& temporario)>& gravar) {
  // The temporary sits in the target's own folder because rename() cannot cross file systems. A
  // bare file name has no parent, so "." stands in.
  const auto pasta = destino.parent_path().empty() ? std::filesystem::path(".") : destino.parent_path();
  std::string modelo = (pasta / ("." + destino.filename().string() + ".XXXXXX")).string();
  // mkstemp() creates the file and writes the chosen name back into `modelo`, which is why the
  // path is built from that string afterwards.
  const int fd = ::mkstemp(modelo.data());
  if (fd < 0) throw Exception("Não foi possível gravar " + destino.string() + ": " + std::strerror(errno));
  // The finished file keeps the permissions of the one it replaces (a new one: rw-r--r--).
  struct stat anterior {};
  ::fchmod(fd, ::stat(destino.c_str(), &anterior) == 0 ? (anterior.st_mode & 07777) : 0644);
  ::close(fd);
  const std::filesystem::path temporario(modelo);
  try {
    gravar(temporario);
    // The rename replaces an existing target in one step, so a reader sees either the old file or
    // the finished one.
    std::filesystem::rename(temporario, destino);
  } catch (const std::exception& e) {
    // The error_code overload does not throw, so trouble in removing the temporary cannot hide the
    // original failure.
    std::error_code ignorado;
    std::filesystem::remove(temporario, ignorado);
    const std::string motivo = e.what();
    // A message that already names the target goes out as it is; wrapping it again would repeat
    // the path.
    if (motivo.find(destino.string()) != std::string::npos) throw Exception(motivo);
    throw Exception("Não foi possível gravar " + destino.string() + ": " + motivo);
  }
}

void GerarPDF(IRelatorio& relatorio, const std::filesystem::path& arquivo) {
  GravarSubstituindo(arquivo, [&](const std::filesystem::path& temporario) {
    // The writer lives inside the callback, so it is destroyed, and its file closed, before the
    // rename.
    QPdfWriter pdf(Caminho(temporario));
    pdf.setTitle(relatorio.NomeDocumento());
    pdf.setCreator("CentralFrota");
    pdf.setResolution(300);
    // Resolution and layout must be in place before the painter begins, as the first page is
    // opened with them.
    pdf.setPageLayout(PaginaInteira(relatorio));
    DesenharTudo(relatorio, pdf);
  });
}

// One path shared by the whole process, changed through the returned reference. While it is empty,
// printing neither reads nor stores preferences.
std::filesystem::path& ArquivoPreferenciasImpressao() {
  static std::filesystem::path arquivo;
  return arquivo;
}

void ImprimirRelatorio(IRelatorio& relatorio, QWidget* pai) {
  QPrinter impressora(QPrinter::HighResolution);
  impressora.setDocName(relatorio.NomeDocumento());
  // Puts the origin at the paper's corner instead of the printable area, matching the zero margins
  // of PaginaInteira().
  impressora.setFullPage(true);
  impressora.setPageLayout(PaginaInteira(relatorio));
  const auto preferencias = ArquivoPreferenciasImpressao();
  if (!preferencias.empty()) {
    try {
      plataforma::config::ArquivoIni ini(preferencias);
      const QString nome = QString::fromStdString(ini.LerTexto("Impressao", "Impressora"));
      if (!nome.isEmpty()) impressora.setPrinterName(nome);
      const QString papel = QString::fromStdString(ini.LerTexto("Impressao", "Papel"));
      // The stored value is a QPageSize key such as "A4", so it is compared with the key of one id
      // after another. Without a match the report's own paper size stays.
      for (int id = 0; id < QPageSize::LastPageSize && !papel.isEmpty(); ++id)
        if (QPageSize::key(static_cast<QPageSize::PageSizeId>(id)) == papel)
          impressora.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(id)));
    } catch (const std::exception&) {
      // An unreadable settings file leaves the system's default printer.
    }
  }
  QPrintDialog dialogo(&impressora, pai);
  // Cancelling leaves before the preferences are stored and before anything is drawn.
  if (dialogo.exec() != QDialog::Accepted) return;
  if (!preferencias.empty()) {
    try {
      plataforma::config::ArquivoIni ini(preferencias);
      ini.GravarTexto("Impressao", "Impressora", impressora.printerName().toStdString());
      // The key is stored, not the display name, because it does not change with the language and
      // is what the search above compares.
      ini.GravarTexto("Impressao", "Papel", QPageSize::key(impressora.pageLayout().pageSize().id()).toStdString());
      ini.SalvarSeModificado();
    } catch (const std::exception&) {
      // Not kept: the next print asks from the default again.
    }
  }
  // Outside the try blocks: a settings failure is tolerated, a printing failure reaches the
  // caller.
  DesenharTudo(relatorio, impressora);
}

// ---- the grid exports -----------------------------------------------------------------------

void ExportarCSV(const TGradeExportacao& grade, const std::filesystem::path& arquivo) {
  // Only a text holding a separator, quote or line break is quoted: a;b becomes "a;b" and 5"
  // becomes "5""".
  auto campo = [](const QString& t) {
    if (!t.contains(';') && !t.contains('"') && !t.contains('\n') && !t.contains('\r')) return t;
    return "\"" + QString(t).replace("\"", "\"\"") + "\"";
  };
  // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding of accented
  // letters.
  QByteArray saida("\xEF\xBB\xBF");
  for (const auto& linha : grade.Linhas) {
    QStringList partes;
    for (const auto& c : linha) partes << campo(c.Texto);
    saida += partes.join(';').toUtf8() + "\r\n";
  }
  GravarSubstituindo(arquivo, [&](const std::filesystem::path& temporario) {
    QFile f(Caminho(temporario));
    // A short write counts as a failure, and flush() forces out buffered data so that a full disk
    // shows up here, before the rename.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(saida) != saida.size() || !f.flush())
      throw Exception("Não foi possível gravar " + arquivo.string());
    f.close();
    if (f.error() != QFileDevice::NoError) throw Exception("Não foi possível gravar " + arquivo.string());
  });
}

void ExportarXLSX(const TGradeExportacao& grade, const std::filesystem::path& arquivo) {
  GravarSubstituindo(arquivo, [&](const std::filesystem::path& temporario) {
    lxw_workbook* livro = workbook_new(temporario.string().c_str());
    if (!livro) throw Exception("Não foi possível criar " + arquivo.string());
    // A sheet name: at most 31 characters, none of []:*?/\ .
    QString nome = grade.Folha;
    // Forbidden characters turn into spaces before trimming and cutting, so those at the ends
    // disappear: "Frota/" gives "Frota".
    for (QChar proibido : QString("[]:*?/\\")) nome.replace(proibido, ' ');
    nome = nome.trimmed().left(31);
    const std::string nomeFolha = nome.toStdString();
    // With a null name the library picks its own default, which covers a title left empty by the
    // cleaning.
    lxw_worksheet* folha = workbook_add_worksheet(livro, nomeFolha.empty() ? nullptr : nomeFolha.c_str());
    lxw_format* negrito = workbook_add_format(livro);
    format_set_bold(negrito);
    // One format per number format and weight, made on first use.
    std::map<std::pair<QString, bool>, lxw_format*> formatos;
    auto formatoNumero = [&](const TCelulaExportacao& c) -> lxw_format* {
      if (c.Formato.isEmpty()) return c.Negrito ? negrito : nullptr;
      // The map creates a null entry on first lookup, and the reference lets the new format be
      // stored straight into it.
      lxw_format*& f = formatos[{c.Formato, c.Negrito}];
      if (!f) {
        f = workbook_add_format(livro);
        format_set_num_format(f, c.Formato.toStdString().c_str());
        if (c.Negrito) format_set_bold(f);
      }
      return f;
    };
    // A null sheet means the name was refused. Starting with an error skips both loops yet still
    // reaches workbook_close().
    lxw_error erro = folha ? LXW_NO_ERROR : LXW_ERROR_SHEETNAME_ALREADY_USED;
    for (size_t c = 0; c < grade.Larguras.size() && erro == LXW_NO_ERROR; ++c)
      erro =
          worksheet_set_column(folha, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), grade.Larguras[c], nullptr);
    for (size_t l = 0; l < grade.Linhas.size() && erro == LXW_NO_ERROR; ++l) {
      const auto& linha = grade.Linhas[l];
      for (size_t c = 0; c < linha.size() && erro == LXW_NO_ERROR; ++c) {
        const auto& celula = linha[c];
        lxw_format* formato = celula.Negrito ? negrito : nullptr;
        // A numeric cell is written as its value with its number format, others as text. An empty
        // text writes no cell at all.
        if (celula.Numero)
          erro = worksheet_write_number(folha, static_cast<lxw_row_t>(l), static_cast<lxw_col_t>(c), celula.Valor,
                                        formatoNumero(celula));
        else if (!celula.Texto.isEmpty())
          erro = worksheet_write_string(folha, static_cast<lxw_row_t>(l), static_cast<lxw_col_t>(c),
                                        celula.Texto.toStdString().c_str(), formato);
      }
    }
    // A cell the library refused is a failure, not a sheet with a hole in it.
    const lxw_error fechamento = workbook_close(livro);
    // Closing also frees the workbook, so it runs even after a failure; the earlier error, being
    // the cause, takes precedence over the closing one.
    if (erro == LXW_NO_ERROR) erro = fechamento;
    if (erro != LXW_NO_ERROR)
      throw Exception("Não foi possível gravar " + arquivo.string() + ": " + lxw_strerror(erro));
  });
}

// Writes one picture per page and returns the paths in page order: "lista.png" with two pages
// gives lista_1.png and lista_2.png. Each page is replaced on its own, so those finished before a
// failure remain.
std::vector<std::filesystem::path> ExportarImagens(IRelatorio& relatorio, const std::filesystem::path& arquivo,
                                                   const char* formato) {
  std::vector<std::filesystem::path> escritos;
  const int paginas = relatorio.Paginas();
  const std::string extensao = arquivo.extension().string();
  const std::string base = arquivo.stem().string();
  for (int i = 1; i <= paginas; ++i) {
    const auto destino = arquivo.parent_path() / (base + "_" + std::to_string(i) + extensao);
    GravarSubstituindo(destino, [&](const std::filesystem::path& temporario) {
      const QImage folha = ImagemPagina(relatorio, i, 150);
      // The format is passed explicitly because the temporary name ends in random characters, from
      // which Qt could not infer it.
      if (!folha.save(Caminho(temporario), formato)) throw Exception("Não foi possível gravar " + destino.string());
    });
    escritos.push_back(destino);
  }
  return escritos;
}

namespace {

// The apostrophe is replaced last; done earlier, the & of its entity would itself be escaped.
QString Escapar(const QString& t) { return t.toHtmlEscaped().replace('\'', "&#39;"); }

// QString::number() uses a decimal point whatever the locale, as CSS requires: 6.35 gives
// "6.35mm".
QString Mm(double v) { return QString::number(v, 'f', 2) + "mm"; }

}  // namespace

void ExportarHTML(IRelatorio& relatorio, const std::filesystem::path& arquivo) {
  const int paginas = relatorio.Paginas();
  const QSizeF papel = relatorio.Layout().fullRectPoints().size() * (25.4 / 72.0);
  QString h;
  h += "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + Escapar(relatorio.NomeDocumento()) +
       "</title>\n<style>body{background:#ccc}.pg{position:relative;overflow:hidden;background:#fff;margin:0 auto "
       "6mm;width:" +
       Mm(papel.width()) + ";height:" + Mm(papel.height()) +
       "}.pg div,.pg img{position:absolute;white-space:pre;overflow:hidden;margin:0}</style></head><body>\n";
  for (int i = 1; i <= paginas; ++i) {
    h += "<div class=\"pg\">\n";
    // Pictures come before texts because later positioned elements are painted on top. They are
    // embedded as base64, so the page needs no companion files.
    for (const auto& img : relatorio.Imagens(i)) {
      QByteArray png;
      QBuffer b(&png);
      b.open(QIODevice::WriteOnly);
      img.Imagem.save(&b, "PNG");
      h += "<img alt=\"\" src=\"data:image/png;base64," + QString::fromLatin1(png.toBase64()) +
           "\" style=\"left:" + Mm(img.Retangulo.left()) + ";top:" + Mm(img.Retangulo.top()) +
           ";width:" + Mm(img.Retangulo.width()) + ";height:" + Mm(img.Retangulo.height()) + "\">\n";
    }
    for (const auto& t : relatorio.Textos(i)) {
      QString familia = t.Fonte.family();
      // The family goes inside a quoted CSS string within an attribute, so quotes and other
      // punctuation are dropped: "O'Neil Sans" becomes "ONeil Sans".
      familia.remove(QRegularExpression("[^A-Za-z0-9 _-]"));
      // Alignment is a set of bits that usually also carries the vertical flag, so single bits are
      // tested rather than the whole value.
      const QString alinhamento = (t.Alinhamento & Qt::AlignRight)     ? "right"
                                  : (t.Alinhamento & Qt::AlignHCenter) ? "center"
                                                                       : "left";
      // A font sized in pixels reports -1 as its point size; 8 pt is used then.
      QString estilo = "left:" + Mm(t.Retangulo.left()) + ";top:" + Mm(t.Retangulo.top()) +
                       ";width:" + Mm(t.Retangulo.width()) + ";height:" + Mm(t.Retangulo.height()) + ";font-family:'" +
                       familia + "';font-size:" + QString::number(t.Fonte.pointSizeF() > 0 ? t.Fonte.pointSizeF() : 8) +
                       "pt;text-align:" + alinhamento;
      if (t.Fonte.bold()) estilo += ";font-weight:bold";
      if (t.Fonte.italic()) estilo += ";font-style:italic";
      // vertical-rl reads from top to bottom; the half turn makes the text read from bottom to
      // top.
      if (t.Rotacao == 90) estilo += ";writing-mode:vertical-rl;transform:rotate(180deg)";
      h += "<div style=\"" + estilo + "\">" + Escapar(t.Texto) + "</div>\n";
    }
    h += "</div>\n";
  }
  h += "</body></html>\n";
  const QByteArray bytes = h.toUtf8();
  GravarSubstituindo(arquivo, [&](const std::filesystem::path& temporario) {
    QFile f(Caminho(temporario));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
      throw Exception("Não foi possível gravar " + arquivo.string());
  });
}

void ExportarPlanilhaDireta(IRelatorio& relatorio, const std::filesystem::path& arquivo) {
  ExportarXLSX(relatorio.GradeExportacao(), arquivo);
  // Reached only when the export did not throw. An empty function turns the opening off.
  if (auto& abrir = AbridorArquivos()) abrir(arquivo);
}

// Rebuilds a table from text positions: distinct left edges become columns and distinct tops
// become rows. Positions are collected first and numbered afterwards, since an index is known only
// once all edges are.
TGradeExportacao GradePosicional(IRelatorio& relatorio) {
  const int paginas = relatorio.Paginas();
  const double altura = relatorio.Layout().fullRectPoints().height() * (25.4 / 72.0);
  struct Item {
    int linha, coluna;
    QString texto;
  };
  std::vector<Item> itens;
  std::map<int, int> colunas, linhas;  // millimetre -> index
  for (int i = 1; i <= paginas; ++i)
    for (const auto& t : relatorio.Textos(i)) {
      if (t.Texto.isEmpty()) continue;
      // Rounding to whole millimetres joins nearly aligned texts: edges at 6.85 and 7.2 both fall
      // in column 7.
      const int x = static_cast<int>(std::lround(t.Retangulo.left()));
      // Pages are stacked below one another: on portrait A4, a top of 10 mm on page 2 becomes 307,
      // after every row of page 1.
      const int y = static_cast<int>(std::lround(t.Retangulo.top() + (i - 1) * altura));
      colunas[x] = 0;
      linhas[y] = 0;
      itens.push_back({y, x, t.Texto});
    }
  int n = 0;
  // std::map iterates in key order, so the indices run from left to right and, below, from top to
  // bottom.
  for (auto& [mm, indice] : colunas) indice = n++;
  n = 0;
  for (auto& [mm, indice] : linhas) indice = n++;
  TGradeExportacao g;
  g.Folha = relatorio.NomeDocumento();
  g.Linhas.resize(linhas.size());
  for (auto& linha : g.Linhas) linha.resize(colunas.size());
  for (const auto& it : itens) {
    auto& celula = g.Linhas[static_cast<size_t>(linhas[it.linha])][static_cast<size_t>(colunas[it.coluna])];
    // Texts that land in the same cell are joined with a space in drawing order, so none is lost.
    celula.Texto = celula.Texto.isEmpty() ? it.texto : celula.Texto + " " + it.texto;
  }
  // Figures go to the spreadsheet as figures, so its user can add and sort them; the CSV keeps
  // the printed text.
  for (auto& linha : g.Linhas)
    for (auto& celula : linha) celula.Numero = LerNumeroImpresso(celula.Texto, celula.Valor, celula.Formato);
  return g;
}

// Reads a figure printed with "." for thousands and "," for decimals, and builds the matching
// spreadsheet format. "1.234,50" gives 1234.5 with "#,##0.00". On false, `valor` and `formato` are
// left untouched.
bool LerNumeroImpresso(const QString& texto, double& valor, QString& formato) {
  // The pattern is strict so that codes stay text: "007" fails on its leading zeros, and "1.5"
  // fails because a dot must be followed by three digits.
  static const QRegularExpression numero(
      QStringLiteral("^(-?)(0|[1-9][0-9]{0,2}(?:\\.[0-9]{3})+|[1-9][0-9]*)(?:,([0-9]+))?( ?%)?$"));
  const auto m = numero.match(texto.trimmed());
  if (!m.hasMatch()) return false;
  const QString inteiro = m.captured(2), decimais = m.captured(3);
  const bool agrupado = inteiro.contains('.');
  bool ok = false;
  double v = (QString(inteiro).remove('.') + (decimais.isEmpty() ? QString() : "." + decimais)).toDouble(&ok);
  if (!ok) return false;
  if (!m.captured(1).isEmpty()) v = -v;
  const bool porcento = !m.captured(4).isEmpty();
  // A percent format multiplies by 100 on display, so "12,5 %" is stored as 0.125 with the format
  // "0.0%".
  valor = porcento ? v / 100 : v;
  formato = (agrupado ? QStringLiteral("#,##0") : QStringLiteral("0")) +
            (decimais.isEmpty() ? QString() : "." + QString(decimais.size(), '0')) + (porcento ? "%" : "");
  return true;
}

QString TextoArquivoNaoAberto(const QString& caminho) {
  return QString(
             "O arquivo foi gravado em:\r%1\r\rEsta estação não tem um programa que o abra; abra-o a partir "
             "dessa pasta.")
      .arg(caminho);
}

void AbrirArquivoGravado(const std::filesystem::path& arquivo) {
  const QString caminho = QString::fromStdString(arquivo.string());
  // True means the desktop accepted the request, and no message is needed.
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(caminho))) return;
  // A station with no program for the file opened nothing and said nothing: the user at least
  // learns where the file went. The box does not hold the screen that exported (nor a run
  // without a desktop).
  auto* caixa = new QMessageBox(QMessageBox::Information, "Informação", TextoArquivoNaoAberto(caminho),
                                QMessageBox::NoButton, QApplication::activeWindow());
  caixa->setObjectName("bsMessage");
  caixa->addButton("OK", QMessageBox::AcceptRole);
  // show() returns at once and nobody keeps the pointer, so the box has to delete itself when
  // closed.
  caixa->setAttribute(Qt::WA_DeleteOnClose);
  caixa->setModal(false);
  caixa->show();
}

// Returns the shared hook by reference, so a caller can replace or empty it; it starts as
// AbrirArquivoGravado().
std::function<void(const std::filesystem::path&)>& AbridorArquivos() {
  static std::function<void(const std::filesystem::path&)> f = AbrirArquivoGravado;
  return f;
}

}  // namespace cliente
