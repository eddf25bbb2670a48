#pragma once
// The generic list of the registry screens: A4 portrait (or landscape when asked), margins 6.35 mm; a header band
// (15.875 mm) with the centred title; the grid's visible columns with their titles and the rows;
// a footer band with a rule, the print date and time, "Pág. :" with the page number as "#00" and
// the company logo centred on the paper. Printed blank without data. Exported to PDF, to a
// spreadsheet (XLSX, libxlsxwriter) and to CSV, and shown in a preview at 100 %.
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <vector>

#include "cliente/impressao/uRelatorio.h"

namespace cliente {

struct TDadosListagem {
  QString Titulo;
  QStringList Colunas;              // titles, in print order
  std::vector<int> Larguras;        // grid widths in pixels, same order
  std::vector<bool> Numericas;      // right-aligned columns (numbers in the spreadsheet)
  std::vector<QStringList> Linhas;  // cell texts as the grid shows them
  QImage Logo;                      // null: none
  QDateTime DataImpressao = QDateTime::currentDateTime();
  bool Paisagem = false;  // A4 landscape (same margins and bands)
};

TGradeExportacao GradeListagem(const TDadosListagem& dados);

class TListagem : public IRelatorio {
public:
  explicit TListagem(TDadosListagem dados);

  QString NomeDocumento() const override { return nome_; }
  void DefinirNomeDocumento(const QString& nome) override { nome_ = nome; }
  QPageLayout Layout() const override;
  int Paginas() override;
  void DesenharPagina(QPainter& p, int pagina) override;
  std::vector<TTextoRelatorio> Textos(int pagina) override;
  std::vector<TImagemRelatorio> Imagens(int pagina) override;
  // The list's own grid: the titles in bold, the number columns as numbers.
  TGradeExportacao GradeExportacao() override { return GradeListagem(dados_); }

  const TDadosListagem& Dados() const { return dados_; }
  // The texts a page carries, in drawing order (title, column titles, cells, date, page number).
  QStringList TextosPagina(int pagina);
  // Where the logo goes: its left edge in millimetres (Trunc(paper width / 2 - logo width / 2)).
  int EsquerdaLogo() const;
  // The page number as the footer shows it.
  static QString TextoPagina(int pagina);

private:
  double LarguraPapel() const;
  double AlturaPapel() const;
  void Paginar();
  void Desenhar(QPainter* p, int pagina, std::vector<TTextoRelatorio>* textos);

  TDadosListagem dados_;
  QString nome_;
  std::vector<double> larguras_;  // millimetres
  int linhasPorPagina_ = 1;
  int paginas_ = 0;
};

// The list as a spreadsheet (one sheet named after the title, titles in bold) and as CSV (";"
// between fields, UTF-8 with its mark, quotes doubled); std::runtime_error when writing fails.
void ExportarXLSX(const TDadosListagem& dados, const std::filesystem::path& arquivo);
void ExportarCSV(const TDadosListagem& dados, const std::filesystem::path& arquivo);

// The preview of every report (VisualizarRelatorio).
void VisualizarListagem(TListagem& listagem, QWidget* pai);

}  // namespace cliente
