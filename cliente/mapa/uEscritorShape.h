#pragma once
// The client's one ESRI shapefile writer (GDAL/OGR's "ESRI Shapefile" driver): a shape type, the
// attribute fields with their dBase type and width, then shapes made of parts of points, each
// with its values. Texts are written to the .dbf in Windows-1252, with a ".cpg" naming it, as the
// desktop GIS programs the customers open these files with expect. The history export, the route
// export and the entity exporter write through it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cliente/mapa/uVisorMapa.h"

namespace cliente::gis {

enum class TTipoShape { Ponto, MultiPonto, Polilinha, Poligono };

struct TCampoShape {
  std::string Nome;  // at most 10 characters (the dBase limit)
  char Tipo = 'C';   // 'C' character, 'N' numeric
  int Largura = 20;
  int Decimais = 0;
};

class TEscritorShape {
public:
  // A new shapefile set at `caminho` (".shp"; its ".shx", ".dbf" and ".cpg" beside it, and with
  // prjWgs84 a ".prj" declaring WGS 84 degrees). An existing set is the caller's to remove first
  // (RemoverConjunto): EGIS when it cannot be made.
  TEscritorShape(const std::filesystem::path& caminho, TTipoShape tipo, const std::vector<TCampoShape>& campos,
                 bool prjWgs84 = false);
  // Removes the set a writer makes at `caminho`: the chosen file and its ".shx", ".dbf", ".prj"
  // and ".cpg" beside it, nothing else.
  static void RemoverConjunto(const std::filesystem::path& caminho);
  ~TEscritorShape();
  TEscritorShape(const TEscritorShape&) = delete;
  TEscritorShape& operator=(const TEscritorShape&) = delete;

  // Starts a shape (the one before is written); its values start empty.
  void NovaForma();
  // Starts a new part of a polyline or polygon shape (the first part needs none). A polygon's
  // parts are its rings, each closed when written; several make a multi-polygon of one ring each.
  void NovaParte();
  // A vertex of the current part: X = longitude, Y = latitude in degrees.
  void AdicionarPonto(double x, double y);
  void DefinirTexto(int campo, const std::string& valor);
  void DefinirInteiro(int campo, int64_t valor);
  // Writes the last shape and closes the files; EGIS when a write fails.
  void Salvar();
  // Shapes written so far.
  int64_t Formas() const { return fFormas; }

private:
  void GravarForma();
  struct TForma {
    std::vector<std::vector<std::pair<double, double>>> Partes;
    std::vector<std::pair<bool, std::string>> Textos;
    std::vector<std::pair<bool, int64_t>> Inteiros;
  };
  std::filesystem::path fCaminho;
  TTipoShape fTipo;
  std::vector<TCampoShape> fCampos;
  void* fDataset = nullptr;
  void* fCamada = nullptr;
  std::unique_ptr<TForma> fForma;
  int64_t fFormas = 0;
};

// The pacman point of a route stretch: the place halfway along its vertices (X longitude, Y
// latitude) by geodesic distance. A shape of fewer than two vertices, or any failure, raises
// EGIS "Erro ao gravar pacman durante importação de arquivo shape."; the parts of a multi-part
// shape are taken in order as one line. Sequencia and CodigoTrecho play no part in the result.
void CalcularPacmanShape(const TGIS_Shape& Shape, double& Latitude, double& Longitude, int Sequencia, int CodigoTrecho);

}  // namespace cliente::gis
