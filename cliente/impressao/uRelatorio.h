#pragma once
// What the client's printed reports offer the screens, whoever draws them: the generic list of
// the registry screens (uListagem.h) draws with QPainter; the banded report engine of the report
// screens (motor/) implements the same interface. A report is a set of pages of one paper layout,
// each drawn from the paper's top-left corner at the resolution of the device it is drawn on,
// with the display list of its texts (for the preview's search and the HTML export) and the grid
// of cells a spreadsheet or CSV export writes. One preview and one set of outputs serve them all.
//
//   TListagem lista(dados);
//   lista.DefinirNomeDocumento("Listagem - Grupos");
//   GerarPDF(lista, "/tmp/x.pdf");        // or VisualizarRelatorio(lista, tela): preview at 100 %
//
// Every output is written to a temporary file in the target folder and renamed over the target
// when complete: a failure leaves no half file and keeps an earlier file of that name.
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QWidget;

namespace cliente {

// A text box of a page: its rectangle in millimetres from the paper's corner, font and alignment.
struct TTextoRelatorio {
  QRectF Retangulo;
  QString Texto;
  QFont Fonte;
  int Alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
  int Rotacao = 0;  // degrees, counter-clockwise: 0 or 90
};

// A picture of a page, in millimetres (the HTML export puts it inline).
struct TImagemRelatorio {
  QRectF Retangulo;
  QImage Imagem;
};

// One cell of a spreadsheet or CSV export.
struct TCelulaExportacao {
  QString Texto;
  bool Numero = false;  // written as the number Valor
  double Valor = 0;
  bool Negrito = false;
  QString Formato;  // a number's format in the spreadsheet ("0.00", "#,##0", "0.00%"); "": general
};

struct TGradeExportacao {
  QString Folha;                 // the sheet's name ("" : the default)
  std::vector<double> Larguras;  // column widths in characters (empty: the default)
  std::vector<std::vector<TCelulaExportacao>> Linhas;
};

class IRelatorio {
public:
  virtual ~IRelatorio() = default;
  // The printed document's name (the print job's title, the exported files' default name).
  virtual QString NomeDocumento() const = 0;
  virtual void DefinirNomeDocumento(const QString& nome) = 0;
  // The paper and its margins.
  virtual QPageLayout Layout() const = 0;
  // Lays the pages out (again) and answers how many there are (a report without data: one blank page).
  virtual int Paginas() = 0;
  // Page 1.. of Paginas(), drawn on the painter's device (a PDF, a printer, a preview image).
  virtual void DesenharPagina(QPainter& p, int pagina) = 0;
  // The texts page 1.. carries, in drawing order.
  virtual std::vector<TTextoRelatorio> Textos(int pagina) = 0;
  // The pictures of a page (none by default).
  virtual std::vector<TImagemRelatorio> Imagens(int pagina) { return {}; }
  // The cells a spreadsheet or CSV export writes.
  virtual TGradeExportacao GradeExportacao() = 0;
};

// Writes `destino` through `gravar`, which fills the temporary path it is given; renamed over
// `destino` only when `gravar` returns. std::runtime_error naming `destino` on any failure, with
// the temporary file removed and an existing `destino` untouched.
void GravarSubstituindo(const std::filesystem::path& destino,
                        const std::function<void(const std::filesystem::path& temporario)>& gravar);

// The report in a PDF file, every page.
void GerarPDF(IRelatorio& relatorio, const std::filesystem::path& arquivo);
// The report on a printer the user picks; the printer and paper chosen are kept in
// ArquivoPreferenciasImpressao() when it is set.
void ImprimirRelatorio(IRelatorio& relatorio, QWidget* pai);
// The settings file that keeps the chosen printer and paper ([Impressao]); empty: not kept.
std::filesystem::path& ArquivoPreferenciasImpressao();

// The grid as a spreadsheet (one sheet) and as CSV (";" between fields, UTF-8 with its mark,
// quotes doubled); std::runtime_error naming the file when writing fails.
void ExportarXLSX(const TGradeExportacao& grade, const std::filesystem::path& arquivo);
void ExportarCSV(const TGradeExportacao& grade, const std::filesystem::path& arquivo);
// One picture file per page, named after `arquivo` with the page number ("x.png": "x_1.png",
// "x_2.png", ...); formato "PNG", "JPEG" or "BMP". Answers the files written.
std::vector<std::filesystem::path> ExportarImagens(IRelatorio& relatorio, const std::filesystem::path& arquivo,
                                                   const char* formato);
// An HTML page per report page, one after the other: the texts at their positions (escaped) and
// the pictures inline; no script, nothing loaded from outside.
void ExportarHTML(IRelatorio& relatorio, const std::filesystem::path& arquivo);
// Rich text a word processor opens: each page's texts line by line (a line of several texts a
// table row, a cell per text), pages separated by page breaks.
void ExportarRTF(IRelatorio& relatorio, const std::filesystem::path& arquivo);
// One GIF picture per page (the page's own palette), and one Windows metafile per page (EMF or
// WMF, the page's lines, boxes, pictures and texts as drawing records), named as ExportarImagens
// names its files. Answer the files written.
std::vector<std::filesystem::path> ExportarGIF(IRelatorio& relatorio, const std::filesystem::path& arquivo);
std::vector<std::filesystem::path> ExportarEMF(IRelatorio& relatorio, const std::filesystem::path& arquivo);
std::vector<std::filesystem::path> ExportarWMF(IRelatorio& relatorio, const std::filesystem::path& arquivo);
// The finished report in the client's own archive file, and read back as a report the preview
// shows page for page (std::runtime_error for a file that is not one).
void GravarArquivoRelatorio(IRelatorio& relatorio, const std::filesystem::path& arquivo);
std::unique_ptr<IRelatorio> AbrirArquivoRelatorio(const std::filesystem::path& arquivo);
// The archive's extension.
inline constexpr const char* kExtensaoArquivoRelatorio = "nvr";
// The spreadsheet written to a name the program gives, with no dialog and no preview, then opened.
void ExportarPlanilhaDireta(IRelatorio& relatorio, const std::filesystem::path& arquivo);

// The texts of every page on one grid at their positions, as the banded reports export: a column
// per distinct left edge, a row per distinct top. A cell that reads as a number as the reports
// print one ("1.234,50", "48", "33,33 %") is a number with the format it was printed in (a
// percentage as its fraction); anything else stays text (codes with leading zeros, dates, times).
TGradeExportacao GradePosicional(IRelatorio& relatorio);
// A printed number: "1.234,5" -> 1234.5 "#,##0.0"; "100,00 %" -> 1 "0.00%"; "-7" -> -7 "0".
// False for any other text ("001", "12:30", "1,2,3", "R$ 5").
bool LerNumeroImpresso(const QString& texto, double& valor, QString& formato);

// The preview: the pages at 100 %, maximised, with page navigation ("N de M"), zoom, a text search
// highlighting every match, printing, the PDF and the XLSX, CSV, HTML, RTF, PNG, JPEG, BMP, GIF,
// EMF and WMF exports (each file, or a picture export's first page, opened after it is written),
// the archive ("Arquivar") and an archived report opened in a preview of its own ("Abrir").
void VisualizarRelatorio(IRelatorio& relatorio, QWidget* pai);
// Where an archived report is read from ("Abrir"): the open dialog by default ("" : cancelled);
// tests replace it.
std::function<QString(QWidget* pai, const QString& titulo, const QString& filtro)>& EscolhaArquivoAbertura();
// Where an export goes: the save dialog by default ("" : cancelled); tests replace it.
std::function<QString(QWidget* pai, const QString& titulo, const QString& sugestao, const QString& filtro)>&
EscolhaArquivoExportacao();
// Opens a written file with the desktop's program for it (AbrirArquivoGravado); tests replace it.
std::function<void(const std::filesystem::path&)>& AbridorArquivos();
// The desktop's program for the file; without one, a message says where the file was written
// (TextoArquivoNaoAberto).
void AbrirArquivoGravado(const std::filesystem::path& arquivo);
QString TextoArquivoNaoAberto(const QString& caminho);

}  // namespace cliente
