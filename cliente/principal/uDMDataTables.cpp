#include "cliente/principal/uDMDataTables.h"

#include <QString>

#include "cliente/base/uTextosCoordenadas.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

using tabelas::DefCampo;
using tabelas::TipoCampo;

TdmDataTables::TdmDataTables(std::shared_ptr<tabelas::FonteDados> p, std::shared_ptr<tabelas::FonteDados> db)
    : tbl_Embarcadoras("Embarcadoras", p),
      tbl_GerenciadorasDeRisco("GerenciadorasDeRisco", p),
      tbl_Motoristas("Motoristas", p),
      tbl_Seguradoras("Seguradoras", p),
      tbl_Transportadoras("Transportadoras", p),
      tbl_Veiculos("Veiculos", p),
      tbl_Tipos_Veiculos("Tipos_Veiculos", p),
      tbl_Rastreamento("Rastreamento_Historico", p),
      qryVeiculosDispositivos("DMDataTables.Veiculos", db),
      tbl_Dispositivos("DMDataTables.VeiculosDispositivos", db),
      tbl_Dispositivos_Comandos("GUI_EmpresasComandosUsuarios", p),
      tbl_Dispositivos_Comandos_Param("Dispositivos_Comandos_Param", p),
      tbl_Dispositivos_Eventos("GUI_EmpresasEventosUsuarios", p),
      tbl_Dispositivos_Eventos_Param("TiposDispositivosEventos_Param", p),
      qryTecnologiaVeiculo("TecnologiaVeiculo", p),
      tbl_Planos_CheckpointsXX("Planos_Checkpoints", p),
      tbl_Planos_EventosXX("Planos_Eventos", p),
      tbl_Planos_PontosVirtuaisXX("Planos_PontosVirtuais", p),
      tbl_ScriptsXX("Scripts", p),
      tbl_Scripts_ComandosXX("Scripts_Comandos", p),
      tbl_Scripts_Comandos_ParametrosXX("Scripts_Comandos_Parametros", p) {
  Montar();
}

TdmDataTables::TdmDataTables(TdmPrincipal& dm) : TdmDataTables(dm.RemoteAdapterPlanoViagem(), dm.RemoteAdapterDB()) {
  dm_ = &dm;
}

void TdmDataTables::Montar() {
  for (tabelas::Tabela* t : {&tbl_Embarcadoras,
                             &tbl_GerenciadorasDeRisco,
                             &tbl_Motoristas,
                             &tbl_Seguradoras,
                             &tbl_Transportadoras,
                             &tbl_Veiculos,
                             &tbl_Tipos_Veiculos,
                             &tbl_Rastreamento,
                             &qryVeiculosDispositivos,
                             &tbl_Dispositivos,
                             &tbl_Dispositivos_Comandos,
                             &tbl_Dispositivos_Comandos_Param,
                             &tbl_Dispositivos_Eventos,
                             &tbl_Dispositivos_Eventos_Param,
                             &qryTecnologiaVeiculo,
                             &tbl_Planos_CheckpointsXX,
                             &tbl_Planos_EventosXX,
                             &tbl_Planos_PontosVirtuaisXX,
                             &tbl_ScriptsXX,
                             &tbl_Scripts_ComandosXX,
                             &tbl_Scripts_Comandos_ParametrosXX})
    porNome_[t->Nome()] = t;
  // Details that follow their master's current row (each opened and saved on its own).
  tbl_Dispositivos_Eventos_Param.DefinirMestre(tbl_Dispositivos_Eventos, "CODIGO", "CODIGODISPOSITIVOEVENTOS", false);
  qryTecnologiaVeiculo.DefinirMestre(tbl_Veiculos, "CODIGO", "CODIGOVEICULO", false);

  // The tracking grid's positions and speed as the screens show them.
  for (const char* nome : {"LongitudeFormat", "LatitudeFormat", "VelocidadeFormat"}) {
    DefCampo c;
    c.Nome = nome;
    c.Tipo = TipoCampo::Texto;
    c.Calculado = true;
    tbl_Rastreamento.AdicionarCampoCalculado(c);
  }
  tbl_Rastreamento.DefinirCalculo([](tabelas::LinhaCalculo& l) {
    l.Definir("LongitudeFormat", FormatarLongitude(l["Longitude"].ComoDecimal() / 1000000));
    l.Definir("LatitudeFormat", FormatarLatitude(l["Latitude"].ComoDecimal() / 1000000));
    l.Definir("VelocidadeFormat", FormatarVelocidade(l["Velocidade"].ComoDecimal()));
  });
}

tabelas::Tabela* TdmDataTables::Tabela(const std::string& nomeLogico) {
  auto i = porNome_.find(nomeLogico);
  return i == porNome_.end() ? nullptr : i->second;
}

void TdmDataTables::Abrir(tabelas::Tabela& tabela) {
  tabela.Abrir();
  for (const tabelas::Tabela* t : {&tbl_Embarcadoras, &tbl_GerenciadorasDeRisco, &tbl_Motoristas, &tbl_Seguradoras,
                                   &tbl_Transportadoras, &tbl_Veiculos})
    if (t == &tabela && tabela.IndiceCampo("DESCRICAO") >= 0) {
      tabela.OrdenarPor("DESCRICAO");
      tabela.Primeiro();
    }
}

bool TdmDataTables::PodeAlterarVeiculo() {
  if (!tbl_Veiculos.Ativa() || tbl_Veiculos.Vazia() || tbl_Veiculos.IndiceCampo("MASTER") < 0) return true;
  if (tbl_Veiculos.ValorCampo("MASTER").ComoTexto() != "F") return true;
  const QString texto = "Você não tem permissão para alterar os dados deste veículo!";
  if (MostrarErro)
    MostrarErro(texto);
  else
    Alerta(texto);
  return false;
}

void TdmDataTables::ListaPerifericoVeiculo(int CodigoTecnologia, int CodigoVeiculo, int CodigoOperacao,
                                           const std::string& NumeroSerieAVL) {
  if (!dm_) return;
  perifericos_ = dm_->ServidorPlanoViagem().ListaPerifericoVeiculo(
      CodigoTecnologia, CodigoVeiculo, dm_->CodigoEmpresa(), CodigoOperacao, NumeroSerieAVL);
}

void TdmDataTables::ListaPerifericoTecnologia(int CodigoOperacao, int CodigoTecnologia) {
  if (!dm_) return;
  perifericos_ =
      dm_->ServidorPlanoViagem().ListaPerifericoTecnologia(CodigoOperacao, CodigoTecnologia, dm_->CodigoEmpresa());
}

}  // namespace cliente
