#include "cliente/administracao/uLotesUnidadesBrowse.h"

#include <QAction>

#include "cliente/administracao/uListasConsulta.h"
#include "cliente/administracao/uLotesUnidadesEdit.h"

namespace cliente {

TfrmLotesUnidadesBrowse::TfrmLotesUnidadesBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmLotesUnidadesBrowse", "Lotes.Unidades.Browse") {
  setWindowTitle("Relação Empresas - Unidades");
  SetFormEdicao([](QWidget* d) { return new TfrmLotesUnidadeEdit(d); });
  disconnect(actApagar, &QAction::triggered, this, nullptr);
  connect(actApagar, &QAction::triggered, this, [this] { actApagarExecute(); });
}

void TfrmLotesUnidadesBrowse::actApagarExecute() {
  if (!tblLista().Ativa() || tblLista().Vazia()) return;
  try {
    tabelas::Tabela remover("Lotes.Unidades.Remover", FonteListas());
    remover.DefinirParametro("CODIGO", tblLista().ValorCampo("CODIGO"));
    int64_t total = 0;
    try {
      remover.Abrir();
      total = remover.Vazia() ? 0 : remover.ValorCampo("TOTAL").ComoInteiro();
    } catch (...) {
      remover.Fechar();
      throw;
    }
    remover.Fechar();
    if (total != 0) {
      Alerta(Formatar("Existem %d dispositivos referentes a Empresas/Unidades %s",
                      {QString::number(total), QString::fromStdString(tblLista().ValorCampo("DESCRICAO").ComoTexto())}),
             this);
      return;
    }
  } catch (const std::exception& e) {
    // Without the count nothing is deleted.
    if (ServicosListas().Log) ServicosListas().Log("TfrmLotesUnidadesBrowse.actApagarExecute", &e);
    TratarErroConexao(e);
    return;
  }
  TfrmFormSkinBrowse::actApagarExecute();
}

}  // namespace cliente
