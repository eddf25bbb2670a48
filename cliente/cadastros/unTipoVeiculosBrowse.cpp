#include "cliente/cadastros/unTipoVeiculosBrowse.h"

#include <QAction>

#include "cliente/cadastros/clientes/unImportaClientesEdit.h"
#include "cliente/cadastros/tecnologias/unTecnologiaBrowse.h"
#include "cliente/cadastros/grupos/unGruposControleBrowse.h"
#include "cliente/cadastros/veiculos/unVeiculoBrowse.h"
#include "cliente/comum/uCadastrosComum.h"
#include "cliente/cadastros/unTipoVeiculosEdit.h"

namespace cliente {

TfrmTipoVeiculosBrowse::TfrmTipoVeiculosBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmTipoVeiculosBrowse", "TipoVeiculos.Browse") {
  setWindowTitle("Cadastro de Tipos de Veiculos");
  SetFormEdicao([](QWidget* d) { return new TfrmTipoVeiculosEdit(d); });
  // The grid's title is written without the accent; the printed list carries it.
  TitulosColunasRelatorio.insert("DESCRICAO", "Tipos de Veículos");
  // The delete asks first whether vehicles use the type.
  DefinirVerificacaoExclusao("TipoVeiculos.Apagar", " Existem veículos associados a este \"Tipo de Veículo\"!");
}

void RegistrarCadastros() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmTipoVeiculosBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmTipoVeiculosBrowse(dono); });
  RegistrarCadastrosTipos();
  RegistrarClientes();
  RegistrarTecnologias();
  RegistrarVeiculos();
  RegistrarGruposControle();
}

void RemoverCadastros() {
  TfrmFormSkinMDI::RemoverClasse("TfrmTipoVeiculosBrowse");
  RemoverCadastrosTipos();
  RemoverClientes();
  RemoverTecnologias();
  RemoverVeiculos();
  RemoverGruposControle();
}

}  // namespace cliente
