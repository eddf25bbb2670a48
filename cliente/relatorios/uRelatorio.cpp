#include "cliente/relatorios/uRelatorio.h"

#include <QDesktopServices>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>

#include <stdexcept>

namespace cliente {

namespace {

// The reports draw their own margins: the device's page starts at the paper's corner.
QPageLayout PaginaInteira(const IRelatorio& r) {
  QPageLayout l = r.Layout();
  l.setMinimumMargins(QMarginsF());
  l.setMargins(QMarginsF());
  return l;
}

template <class Dispositivo>
void DesenharTudo(IRelatorio& relatorio, Dispositivo& d) {
  const int paginas = relatorio.Paginas();
  QPainter p;
  if (!p.begin(&d)) throw std::runtime_error("Não foi possível iniciar a impressão de " + relatorio.NomeDocumento().toStdString());
  for (int i = 1; i <= paginas; ++i) {
    if (i > 1) d.newPage();
    p.save();
    relatorio.DesenharPagina(p, i);
    p.restore();
  }
  p.end();
}

}  // namespace

void GerarPDF(IRelatorio& relatorio, const std::filesystem::path& arquivo) {
  QPdfWriter pdf(QString::fromStdString(arquivo.string()));
  pdf.setTitle(relatorio.NomeDocumento());
  pdf.setCreator("CentralFrota");
  pdf.setResolution(300);
  pdf.setPageLayout(PaginaInteira(relatorio));
  DesenharTudo(relatorio, pdf);
}

void ImprimirRelatorio(IRelatorio& relatorio, QWidget* pai) {
  QPrinter impressora(QPrinter::HighResolution);
  impressora.setDocName(relatorio.NomeDocumento());
  impressora.setFullPage(true);
  impressora.setPageLayout(PaginaInteira(relatorio));
  QPrintDialog dialogo(&impressora, pai);
  if (dialogo.exec() != QDialog::Accepted) return;
  DesenharTudo(relatorio, impressora);
}

std::function<void(const std::filesystem::path&)>& AbridorArquivos() {
  static std::function<void(const std::filesystem::path&)> f = [](const std::filesystem::path& arquivo) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(arquivo.string())));
  };
  return f;
}

}  // namespace cliente
