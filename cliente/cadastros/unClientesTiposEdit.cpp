#include "cliente/cadastros/unClientesTiposEdit.h"

namespace cliente {

namespace {
const TDefinicaoTipoIcone kClientesTipos{.Tabela = "ClientesTipos.Tipos",
                                         .TabelaBanco = "CLIENTES_TIPOS",
                                         .Liberadas = "ClientesTipos.EmpresasSelecionadasTiposClientes",
                                         .Disponiveis = "ClientesTipos.EmpresasDisponiveisTipoCliente",
                                         .LigacoesOperacao = "OperacoesTiposClientes.Lista",
                                         .CampoTipoLiberada = "CODIGOTIPOSCLIENTES",
                                         .ParametroTipoLigacao = "TIPOCLIENTE",
                                         .TamanhoDescricao = 64};
}  // namespace

TfrmClientesTiposEdit::TfrmClientesTiposEdit(QWidget* dono)
    : TfrmTipoIconeEdit(dono, "TfrmClientesTiposEdit", kClientesTipos) {
  setWindowTitle("Listagem de Tipos de Clientes");
}

}  // namespace cliente
