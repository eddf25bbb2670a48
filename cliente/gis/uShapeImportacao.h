#pragma once
// The shapefile the importer reads, strictly: the .shp with its .dbf beside it, the attribute
// table's text in its declared code page (the .cpg, else the .dbf's LDID byte, else the
// configured one, "CP850" by default), and every coordinate in WGS 84 degrees (X longitude,
// Y latitude) before anything reads it: a file in another datum or projection is reprojected
// through GDAL/PROJ, a file without .prj is taken as degrees only while its extent lies within
// +-180/+-90, and a .prj that PROJ cannot use refuses the file. Shapes are numbered from 1 in file
// order, their parts and points in file order.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cliente::gis {

// What the screen shows for any refusal: "Não foi possível abrir o arquivo selecionado.";
// what() says why (for the log).
class EShapeImportacao : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
inline constexpr const char* kErroAbrirShape = "Não foi possível abrir o arquivo selecionado.";

enum class TTipoShapeImportacao { Ponto, Linha, Poligono, Multiponto, Outro };
enum class TDimensaoShape { XY, XYZ, XYM, XYZM };
enum class TTipoAtributo { Texto, Inteiro, Decimal, Data, Outro };

struct TAtributoShape {
  std::string Nome;
  TTipoAtributo Tipo = TTipoAtributo::Texto;
  int Tamanho = 0;
};

struct TPontoShape {
  double X = 0, Y = 0;  // WGS 84 degrees: longitude, latitude
};

struct TFormaShape {
  int64_t Numero = 0;  // from 1, in file order
  std::vector<std::vector<TPontoShape>> Partes;
  std::vector<std::optional<std::string>> Valores;  // UTF-8, one per attribute; none for a null
};

struct TShapeImportacao {
  TTipoShapeImportacao Tipo = TTipoShapeImportacao::Outro;
  TDimensaoShape Dimensao = TDimensaoShape::XY;
  std::vector<TAtributoShape> Atributos;
  std::vector<TFormaShape> Formas;
  std::string CodePage;      // the code page the attributes were read in
  bool Reprojetado = false;  // the file was not in WGS 84 degrees
};

// A shape's attribute by name (any letter case) as text; "" for a null or an unmapped name.
std::string ValorAtributo(const TShapeImportacao& shape, const TFormaShape& forma, const std::string& nome);
// Degrees as the database keeps them: millionths, rounded.
int64_t MicroGraus(double graus);

// Reads the whole file; EShapeImportacao on any refusal. codePagePadrao: the code page of a
// file that declares none ([GIS] CodePageDBF).
TShapeImportacao AbrirShapeImportacao(const std::filesystem::path& shp, const std::string& codePagePadrao = "CP850");

}  // namespace cliente::gis
