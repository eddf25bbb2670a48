#pragma once
// The map folder's layers in a viewer: loading with a style per layer kind, ordering, the view's
// width in metres and the paint rules that change a layer's style with the width of the view.
// The main data module's CarregarMapa hands its map folder to CarregarMapa here.
#include <filesystem>
#include <string>

#include "cliente/mapa/uVisorMapa.h"

namespace cliente::gis {

// Loads every "*.shp" of the folder (in name order) into the viewer, styled by its kind; a file
// that cannot be opened stops the loading there and its EGIS reaches the caller, the layers
// already added ordered and shown. ChavePadrao: the map maker's default key of the scrambled
// layers ([Mapa] ChaveCamadas, hexadecimal; "" none).
void CarregarMapa(TGIS_ViewerWnd& Viewer, const std::filesystem::path& PastaMapas, const std::string& ChavePadrao = {});
// The scale range of a layer kind (a kind not in the table: 1e-20 .. 1).
void EscalaCamada(int Tipo, double& MinScale, double& MaxScale);
// Largest kind first; layers of equal kind keep their order.
void OrdenarCamadas(TGIS_ViewerWnd& Viewer);
// Half the view's diagonal in metres (0 when the viewer holds no layer).
double LarguraMapaMetros(TGIS_ViewerWnd& Viewer);
double MetrosParaTwips(double Metros);
// The kind of a layer of the map folder (0 for any other layer).
int TipoCamada(const TGIS_Layer& camada);

// Shape paint rules.
void PintarLogradouro(TGIS_ViewerWnd& Viewer, TGIS_ShapePintura& Shape);
void PintarPonto(TGIS_ViewerWnd& Viewer, TGIS_ShapePintura& Shape);
void PintarArea(TGIS_ViewerWnd& Viewer, TGIS_ShapePintura& Shape);
void PintarAreaEstado(TGIS_ViewerWnd& Viewer, TGIS_ShapePintura& Shape);
void PintarRodovia(TGIS_ViewerWnd& Viewer, TGIS_ShapePintura& Shape);
// Label paint rules: true draws the label.
bool FiltrarRodovia(TGIS_ViewerWnd& Viewer, TGIS_ShapePintura& Shape);
bool FiltrarImportancia(TGIS_ViewerWnd& Viewer, TGIS_ShapePintura& Shape);

}  // namespace cliente::gis
