#include "servidores/dbclient/servicos/uProcessadoresRoteirizador.h"

namespace dbclient {

void AdicionarProcessadoresRoteirizador(std::map<std::string, tabelas::Processador, std::less<>>& p) {
  p["Roteirizador.Edita"] = {.Nome = "bp_Roteirizador", .ComandoExclusao = "bp.Roteirizador.Edita.Delete"};
  // The itinerary list only deletes, and a deleted itinerary is kept, marked: its stops and the
  // history that names it stay readable.
  p["VeiculosItinerarios.Browse"] = {.Nome = "bp_VeiculosItinerarios",
                                     .Insere = false,
                                     .Altera = false,
                                     .ComandoExclusao = "bp.VeiculosItinerarios.Delete"};
  p["Roteirizador.Clientes"] = {.Nome = "bp_RoteirizadorClientes",
                                .ComandoExclusao = "bp.Roteirizador.Clientes.Delete"};
  p["Roteirizador.Clientes.Instrucoes"] = {.Nome = "bp_RoteirizadorInstrucoes",
                                           .ComandoExclusao = "bp.Roteirizador.Clientes.Instrucoes.Delete"};
  p["Roteirizador.Configuracao"] = {.Nome = "bp_RoteirizadorConfiguracao",
                                    .ComandoExclusao = "bp.Roteirizador.Configuracao.Delete"};
  p["Roteirizador.TabelaVelocidades"] = {.Nome = "bp_RoteirizadorTabelaVelocidades",
                                         .ComandoExclusao = "bp.Roteirizador.TabelaVelocidades.Delete"};
  // The road-distance cache: the calculation window stores the pairs it learns and deletes a
  // pair whose time the cache lacks; a pair is never changed in place.
  p["RoteirizadorCalculo.DistanciaRoteirizacao"] = {
      .Nome = "bp_RoteirizadorCalculoDistancia",
      .Altera = false,
      .ComandoExclusao = "bp.RoteirizadorCalculo.DistanciaRoteirizacao.Delete"};
  // The itinerary screen places a service order it found on the map: the order's position and
  // address change, no order is added or removed there.
  // Road-show import batches: the list only deletes (the batch's itineraries are marked deleted);
  // the import screen writes the batch, its itineraries, their stops and calibration rows and the
  // batch's divergences. Divergences are only added.
  p["VeiculosItinerariosImport.Browse"] = {.Nome = "bp_VeiculosItinerariosImport",
                                           .Insere = false,
                                           .Altera = false,
                                           .ComandoExclusao = "bp.VeiculosItinerariosImport.Delete"};
  p["VeiculosItinerariosImport.Edita"] = {.Nome = "bp_VeiculosItinerariosImportEdita"};
  p["VeiculosItinerariosImport.VeiculosItinerarios"] = {.Nome = "bp_VeiculosItinerariosImportItinerarios",
                                                        .ComandoExclusao = "bp.VeiculosItinerarios.Delete"};
  p["VeiculosItinerariosImport.ItinerariosImport"] = {.Nome = "bp_VeiculosItinerariosImportParadas",
                                                      .ComandoExclusao = "bp.Roteirizador.Clientes.Delete"};
  p["VeiculosItinerariosImport.Divergencias"] = {.Nome = "bp_VeiculosItinerariosImportDivergencias", .Altera = false};
  p["VeiculosItinerariosImport.Configuracao"] = {.Nome = "bp_VeiculosItinerariosImportConfiguracao",
                                                 .ComandoExclusao = "bp.Roteirizador.Configuracao.Delete"};
  p["VeiculosItinerariosImport.TabelaVelocidades"] = {.Nome = "bp_VeiculosItinerariosImportVelocidades",
                                                      .ComandoExclusao = "bp.Roteirizador.TabelaVelocidades.Delete"};
  p["RastreamentoItinerarios.LocalizarOS"] = {.Nome = "bp_LocalizarOS", .Insere = false};
  // The service distribution: a batch is marked processed by the user of the session that
  // distributed it; the importer alone adds batches and orders, and nothing deletes them here.
  p["RoteirizadorLote.Lote"] = {
      .Nome = "bp_RoteirizadorLote", .Insere = false, .Antes = [](tabelas::MotorServidor& m, tabelas::Alteracao& a) {
        if (a.TemCampo("CODIGOUSUARIO") && !a.Novo("CODIGOUSUARIO").Nulo())
          a.DefinirNovo("CODIGOUSUARIO", tabelas::Valor(static_cast<long long>(m.Contexto().CodigoUsuario)));
      }};
  p["RoteirizadorLote.Lote.OS"] = {.Nome = "bp_RoteirizadorLoteOS", .Insere = false};
  // The collaborators' day summaries: new rows, older ones marked replaced; never deleted.
  p["RoteirizadorLote.Resumo"] = {.Nome = "bp_RoteirizadorLoteResumo"};
}

}  // namespace dbclient
