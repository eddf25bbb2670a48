#include "cliente/cadastros/unTipoVeiculosBrowse.h"

#include <QAction>

#include "cliente/cadastros/unTipoVeiculosEdit.h"

namespace cliente {

namespace {
// The lists' source, as the browse base takes it.
std::shared_ptr<tabelas::FonteDados> Fonte() {
  auto& s = ServicosListas();
  return s.ObterFonte ? s.ObterFonte() : s.Fonte;
}
}  // namespace

TfrmTipoVeiculosBrowse::TfrmTipoVeiculosBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmTipoVeiculosBrowse", "TipoVeiculos.Browse") {
  setWindowTitle("Cadastro de Tipos de Veiculos");
  SetFormEdicao([](QWidget* d) { return new TfrmTipoVeiculosEdit(d); });
  // The grid's title is written without the accent; the printed list carries it.
  TitulosColunasRelatorio.insert("DESCRICAO", "Tipos de Veículos");
  // The delete asks first whether vehicles use the type.
  disconnect(actApagar, &QAction::triggered, this, nullptr);
  connect(actApagar, &QAction::triggered, this, [this] { actApagarExecute(); });
}

void TfrmTipoVeiculosBrowse::actApagarExecute() {
  try {
    if (tblLista().Ativa() && !tblLista().Vazia() && !tblLista().ValorCampo("CODIGO").Nulo()) {
      tabelas::Tabela apagar("TipoVeiculos.Apagar", Fonte());
      apagar.DefinirParametro("CODIGO", tblLista().ValorCampo("CODIGO"));
      apagar.Abrir();
      const bool emUso = !apagar.Vazia();
      apagar.Fechar();
      if (emUso) {
        Mensagem("Não é possível efetuar a exclusão!\r Existem veículos associados a este \"Tipo de Veículo\"!", this);
        return;
      }
    }
  } catch (const std::exception& e) {
    // Without the check nothing is deleted.
    if (ServicosListas().Log) ServicosListas().Log("TfrmTipoVeiculosBrowse.actApagarExecute", &e);
    TratarErroConexao(e);
    return;
  }
  TfrmFormSkinBrowse::actApagarExecute();
}

void RegistrarCadastros() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmTipoVeiculosBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmTipoVeiculosBrowse(dono); });
}

void RemoverCadastros() { TfrmFormSkinMDI::RemoverClasse("TfrmTipoVeiculosBrowse"); }

}  // namespace cliente
