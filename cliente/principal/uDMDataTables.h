#pragma once
// TdmDataTables: the second data module, made once after a successful login: remote tables the
// travel-plan, script, partner and alarm screens share, each reachable by its logical name, and
// the two peripheral-list requests. The tables' catalogue entries come with the screens that
// open them.
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

class TdmPrincipal;

class TdmDataTables {
public:
  // propria: the module's own adapter; adapterDB: the main data module's RemoteAdapterDB.
  TdmDataTables(std::shared_ptr<tabelas::FonteDados> propria, std::shared_ptr<tabelas::FonteDados> adapterDB);
  // On the main data module: its adapters, its travel-plan service and the user's company.
  explicit TdmDataTables(TdmPrincipal& dm);

  tabelas::Tabela tbl_Embarcadoras, tbl_GerenciadorasDeRisco, tbl_Motoristas, tbl_Seguradoras, tbl_Transportadoras,
      tbl_Veiculos, tbl_Tipos_Veiculos, tbl_Rastreamento, qryVeiculosDispositivos, tbl_Dispositivos,
      tbl_Dispositivos_Comandos, tbl_Dispositivos_Comandos_Param, tbl_Dispositivos_Eventos,
      tbl_Dispositivos_Eventos_Param, qryTecnologiaVeiculo, tbl_Planos_CheckpointsXX, tbl_Planos_EventosXX,
      tbl_Planos_PontosVirtuaisXX, tbl_ScriptsXX, tbl_Scripts_ComandosXX, tbl_Scripts_Comandos_ParametrosXX;

  // The table of a logical name ("Veiculos", "DMDataTables.Veiculos", ...); null when none.
  tabelas::Tabela* Tabela(const std::string& nomeLogico);
  // Opens it; the lists of names sort by DESCRICAO.
  void Abrir(tabelas::Tabela& tabela);

  // The vehicle rows of another master cannot change here: false after the error box.
  bool PodeAlterarVeiculo();
  // The message box of that refusal (default: the error box).
  std::function<void(const QString&)> MostrarErro;

  // The peripherals of a vehicle or a technology, kept (replacing the previous list).
  void ListaPerifericoVeiculo(int CodigoTecnologia, int CodigoVeiculo, int CodigoOperacao,
                              const std::string& NumeroSerieAVL);
  void ListaPerifericoTecnologia(int CodigoOperacao, int CodigoTecnologia);
  const ServidorDataBase_Intf::ListaPerifericos* ListaPerifericos() const { return perifericos_.get(); }

private:
  void Montar();

  TdmPrincipal* dm_ = nullptr;
  std::map<std::string, tabelas::Tabela*> porNome_;
  std::unique_ptr<ServidorDataBase_Intf::ListaPerifericos> perifericos_;
};

}  // namespace cliente
