#include "servidores/dbclient/servicos/uProcessadoresGis.h"

namespace dbclient {

void AdicionarProcessadoresGis(std::map<std::string, tabelas::Processador, std::less<>>& p) {
  p["Gis.MacroSetores.Edita"] = {.Nome = "bp_GisMacroSetores", .ComandoExclusao = "bp.Gis.MacroSetores.Delete"};
  p["Gis.MacroSetores.Coordenadas"] = {.Nome = "bp_GisMacroSetoresCoordenadas",
                                       .ComandoExclusao = "bp.Gis.MacroSetores.Coordenadas.Delete"};
  // Only the deleted mark of the macro-sector's sectors is written here.
  p["Gis.MacroSetores.Setores"] = {
      .Nome = "bp_GisMacroSetoresSetores", .Insere = false, .ComandoExclusao = "bp.Gis.Setores.Delete"};
  p["Gis.Setores.Edita"] = {.Nome = "bp_GisSetores", .ComandoExclusao = "bp.Gis.Setores.Delete"};
  p["Gis.Setores.Areas"] = {.Nome = "bp_GisSetoresAreas", .ComandoExclusao = "bp.Gis.Setores.Areas.Delete"};
  p["Gis.Setores.Areas.Coordenadas"] = {.Nome = "bp_GisSetoresAreasCoordenadas",
                                        .ComandoExclusao = "bp.Gis.Setores.Areas.Coordenadas.Delete"};
}

}  // namespace dbclient
