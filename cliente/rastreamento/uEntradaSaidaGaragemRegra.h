#pragma once
// What the garage entry and exit screen decides apart from its widgets: the garage list the
// refresh builds (circles and areas), whether a day's sector started and finished inside a
// garage and the nonconformity text that follows, and how its settings are read back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::rastreamento {

// A garage: its circle (centre in millionths of a degree, radius in metres) or, when it has at
// least one polygon (its sector area or its macro-sector's outline), its area.
class TGaragem {
public:
  int32_t Codigo = 0;
  std::string Nome;
  double Latitude = 0, Longitude = 0;
  int32_t Raio = 0;
  web::GArrayPolygon Poligonos;

  bool Area() const { return Poligonos.Count() > 0; }
  // A position in degrees: inside one of the polygons of an area garage; for a circle garage,
  // closer to a centre whose latitude and longitude are both set than the radius (exactly at the
  // radius is outside).
  bool Contem(double latitude, double longitude) const;
};

class TListaGaragem : public web::TListaDona<TGaragem> {
public:
  void Clear() { Itens.clear(); }
};

// The refresh's garage list from the open garage table (every row, the all-row included: the
// rule skips it by name): each garage's circle, and the polygon of its sector's area, else of its
// macro-sector's outline, read through `fonte` ("EntradaSaidaGaragem.AreaGaragem", ".AreaSetor",
// ".CoordenadasSetor", ".CoordenadasMacroSetor"); an area takes over the garage's code and name.
void MontarGaragens(TListaGaragem& lista, tabelas::Tabela& garagens, const std::shared_ptr<tabelas::FonteDados>& fonte,
                    int32_t codigoEmpresa);

inline constexpr std::string_view kInicioForaGaragem = "Inicio fora da garagem";
inline constexpr std::string_view kFimDentroGaragem = "Fim dentro da garagem";

struct TSituacaoGaragem {
  bool EmGaragem = false;  // the start was inside a garage
  bool InicioDentro = false;
  bool FimDentro = false;
  std::string NomeGaragem;  // the last garage that held the start or the finish
  int32_t CodigoGaragem = 0;
  std::string Incoformidade;  // "", the start text, the finish text or both joined by " / "
};

// The day's sector of one vehicle against the garages (positions in millionths of a degree; a
// latitude 0 is a missing position, inside nothing). No sector, or no start and finish at all:
// nothing (the row stays as the server gave it). The garage named "Todas" (the lookup's all-row)
// is skipped.
std::optional<TSituacaoGaragem> SituacaoGaragem(const TListaGaragem& garagens, int32_t latitudeInicio,
                                                int32_t longitudeInicio, int32_t latitudeFim, int32_t longitudeFim,
                                                std::string_view descricaoSetor);

// A stored lookup key or choice: leading blanks ignored, then a whole integer; anything else
// (empty, "abc", "12x", out of range) gives the default.
int32_t LerInteiroConfiguracao(std::string_view texto, int32_t padrao);

// The stored column list: names separated by blanks, in upper case.
std::vector<std::string> LerNomesColunas(std::string_view texto);

// The columns to show from the stored names: each name that is one of the choosable fields
// (display width above 1), once, in the stored order; unknown names are skipped.
std::vector<std::string> ColunasEscolhidas(const std::vector<std::string>& nomes,
                                           const std::vector<std::string>& escolhiveis);

}  // namespace cliente::rastreamento
