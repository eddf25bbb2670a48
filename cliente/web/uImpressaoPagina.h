#pragma once
// "Imprimir Tela" of the map screens: the print preview of a picture of the page as it shows now,
// scaled to the printer's page.
class QWidget;

namespace cliente::web {

// Modal; the dialog is named "ImprimirTela".
void PreVisualizarImpressao(QWidget* dono, QWidget* pagina);

}  // namespace cliente::web
