#pragma once
// What the client's printed reports offer the screens, whoever draws them: the generic list of
// the registry screens (uListagem.h) draws with QPainter; the banded report engine of the report
// screens implements the same interface. A report is a set of pages of one paper layout, each
// drawn from the paper's top-left corner at the resolution of the device it is drawn on.
//
//   TListagem lista(dados);
//   lista.DefinirNomeDocumento("Listagem - Grupos");
//   GerarPDF(lista, "/tmp/x.pdf");        // or Visualizar(lista, tela): preview at 100 %
#include <QPageLayout>
#include <QString>

#include <filesystem>
#include <functional>

class QPainter;
class QWidget;

namespace cliente {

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
};

// The report in a PDF file, every page.
void GerarPDF(IRelatorio& relatorio, const std::filesystem::path& arquivo);
// The report on a printer the user picks.
void ImprimirRelatorio(IRelatorio& relatorio, QWidget* pai);
// Opens a written file with the desktop's program for it; tests replace it.
std::function<void(const std::filesystem::path&)>& AbridorArquivos();

}  // namespace cliente
