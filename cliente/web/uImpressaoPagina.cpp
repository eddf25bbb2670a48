/*
 * Grabs the page widget once as a picture, then paints that same picture whenever the modal
 * preview asks for a paint.
 */
#include "cliente/web/uImpressaoPagina.h"

#include <QPainter>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>

namespace cliente::web {

void PreVisualizarImpressao(QWidget* dono, QWidget* pagina) {
  QPrintPreviewDialog previa(dono);
  previa.setObjectName("ImprimirTela");
  const QPixmap imagem = pagina->grab();
  QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa, [imagem](QPrinter* impressora) {
    QPainter p(impressora);
    const QRect area = p.viewport();
    // A 1000x500 picture on an 800x1200 page becomes 800x400, placed at the top left.
    const QSize tamanho = imagem.size().scaled(area.size(), Qt::KeepAspectRatio);
    p.drawPixmap(QRect(area.topLeft(), tamanho), imagem);
  });
  previa.exec();
}

}  // namespace cliente::web
