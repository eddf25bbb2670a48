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
  // A sector's routes: the route is only marked deleted; its stretches, their points and its
  // pacman points go outright with it (the editor regenerates the pacman points on every save).
  p["Gis.Setores.Rotas"] = {.Nome = "bp_GisSetoresRotas", .ComandoExclusao = "bp.Gis.Rotas.Delete"};
  p["Gis.Setores.Rotas.Trechos"] = {.Nome = "bp_GisSetoresRotasTrechos",
                                    .ComandoExclusao = "bp.Importador.Rotas.Trechos.Delete"};
  p["Gis.Setores.Rotas.Trechos.Pontos"] = {.Nome = "bp_GisSetoresRotasTrechosPontos",
                                           .ComandoExclusao = "bp.Importador.Rotas.Trechos.Pontos.Delete"};
  p["Gis.Setores.Rotas.Pacman"] = {.Nome = "bp_GisSetoresRotasPacman",
                                   .ComandoExclusao = "bp.Importador.Rotas.Pacman.Delete"};
  p["Gis.Setores.Pacman"] = {
      .Nome = "bp_GisSetoresPacman", .Insere = false, .ComandoExclusao = "bp.Importador.Rotas.Pacman.Delete"};
  // The shapefile importer: sectors, areas and routes are rebuilt by the import; the rows it
  // replaces (outlines, vertices, stretches and their points, pacman points) are deleted outright.
  p["Gis.TipoSetores"] = {.Nome = "bp_GisTipoSetores", .Altera = false};
  p["Importador.Macrosetores.Edit"] = {.Nome = "bp_ImportadorMacrosetores",
                                       .ComandoExclusao = "bp.Gis.MacroSetores.Delete"};
  p["Importador.Macrosetores.Edit.Coordenadas"] = {.Nome = "bp_ImportadorMacrosetoresCoordenadas",
                                                   .ComandoExclusao = "bp.Gis.MacroSetores.Coordenadas.Delete"};
  p["Importador.Setores.Edit"] = {.Nome = "bp_ImportadorSetores", .ComandoExclusao = "bp.Gis.Setores.Delete"};
  p["Importador.Setores.Areas"] = {.Nome = "bp_ImportadorSetoresAreas",
                                   .ComandoExclusao = "bp.Gis.Setores.Areas.Delete"};
  p["Importador.Setores.Areas.Coordenadas"] = {.Nome = "bp_ImportadorSetoresAreasCoordenadas",
                                               .ComandoExclusao = "bp.Gis.Setores.Areas.Coordenadas.Delete"};
  p["Importador.Setores.Operacao"] = {.Nome = "bp_ImportadorSetoresOperacao"};
  p["Importador.Formas.Edita"] = {.Nome = "bp_ImportadorFormas"};
  p["Importador.Formas.Coordenadas"] = {.Nome = "bp_ImportadorFormasCoordenadas",
                                        .ComandoExclusao = "bp.Importador.Formas.Coordenadas.Delete"};
  p["Importador.Setores.Rotas.Edit"] = {.Nome = "bp_ImportadorRotas", .ComandoExclusao = "bp.Gis.Rotas.Delete"};
  p["Importador.Setores.Rotas.Edit.Trechos"] = {.Nome = "bp_ImportadorRotasTrechos",
                                                .ComandoExclusao = "bp.Importador.Rotas.Trechos.Delete"};
  p["Importador.Setores.Rotas.Edit.Trechos.Pontos"] = {.Nome = "bp_ImportadorRotasTrechosPontos",
                                                       .ComandoExclusao = "bp.Importador.Rotas.Trechos.Pontos.Delete"};
  p["Importador.Setores.Rotas.Edit.Pacman"] = {.Nome = "bp_ImportadorRotasPacman",
                                               .ComandoExclusao = "bp.Importador.Rotas.Pacman.Delete"};
  p["Importador.Referencias"] = {.Nome = "bp_ImportadorReferencias"};
  p["Importador.Clientes"] = {.Nome = "bp_ImportadorClientes"};
  // Fences: the list marks a fence deleted and keeps its areas; the editor's area rows go outright.
  p["CercasEletronicas.Browse"] = {.Nome = "bp_CercasEletronicas", .ComandoExclusao = "bp.CercasEletronicas.Delete"};
  p["CercasEletronicas.Edita"] = {.Nome = "bp_CercasEletronicas", .ComandoExclusao = "bp.CercasEletronicas.Delete"};
  p["CercasEletronicas.Areas.Edit"] = {.Nome = "bp_CercasEletronicasAreas",
                                       .ComandoExclusao = "bp.CercasEletronicas.Areas.Edit.Delete"};
  p["GruposSetores.Browse"] = {.Nome = "bp_GruposSetores", .ComandoExclusao = "bp.GruposSetores.Delete"};
  p["GruposSetores.Edita"] = {.Nome = "bp_GruposSetores", .ComandoExclusao = "bp.GruposSetores.Delete"};
  // The sector-group list of the older screens: no table of the catalogue bears its name, so it
  // stays inert until one does (an update of an unknown table is refused before it is reached).
  p["Grupos_Setores.Browse"] = {.Nome = "bp_Grupos_Setores", .ComandoExclusao = "bp.Grupos_Setores.Delete"};
  p["GruposSetores.SetoresSelecionados"] = {.Nome = "bp_GruposSetoresSetores",
                                            .ComandoExclusao = "bp.GruposSetores.Setores.Delete"};
  p["TipoSetor.Browse"] = {.Nome = "bp_TipoSetor", .Insere = false, .ComandoExclusao = "bp.TipoSetor.Delete"};
  p["TipoSetor.Edita"] = {.Nome = "bp_TipoSetor", .ComandoExclusao = "bp.TipoSetor.Delete"};
  // Export layouts: the layout is marked deleted, its items go outright.
  p["ExportaClientes.Browse"] = {
      .Nome = "bp_ExportaClientes", .Insere = false, .ComandoExclusao = "bp.ExportaClientes.Delete"};
  p["ExportaClientes.Edita"] = {.Nome = "bp_ExportaClientes", .ComandoExclusao = "bp.ExportaClientes.Delete"};
  p["ExportaClientes.Itens"] = {.Nome = "bp_ExportaClientesItens",
                                .ComandoExclusao = "bp.ExportaClientes.Itens.Delete"};
}

}  // namespace dbclient
