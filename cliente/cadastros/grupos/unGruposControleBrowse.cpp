#include "cliente/cadastros/grupos/unGruposControleBrowse.h"

#include <QAction>

#include "cliente/cadastros/grupos/unGruposControleEdita.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

TfrmGruposControleBrowse::TfrmGruposControleBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmGruposControleBrowse", "GruposControle.Browse") {
  setWindowTitle("Listagem de Grupos de Controle");
  TituloRelatorio = "Listagem de Grupos de Controle";
  TitulosColunasRelatorio.insert("DESCRICAO", "Grupo");
  SetFormEdicao([](QWidget* d) { return new TfrmGruposControleEdita(d); });
  DefinirVerificacaoExclusao("GruposControle.Apagar", "Existem veículos associados a este \"Grupo de Controle\"!",
                             "CODIGOGRUPOCONTROLE");
  // The list is read again after a new or an edited group (its vehicles changed the server's).
  for (QAction* a : {actNovo, actEdita})
    connect(a, &QAction::triggered, this, [this] {
      try {
        if (tblLista().Ativa()) tblLista().Atualizar();
        Recarregar();
      } catch (const std::exception& e) {
        Logar("TfrmGruposControleBrowse.Recarregar", &e);
      }
    });
  disconnect(actApagar, &QAction::triggered, this, nullptr);
  connect(actApagar, &QAction::triggered, this, [this] { actApagarGrupo(); });
}

void TfrmGruposControleBrowse::actApagarGrupo() {
  try {
    if (!tblLista().Ativa() || tblLista().Vazia()) {
      Mensagem("Nenhum registro para Apagar.", this);
      return;
    }
    if (ExclusaoImpedida()) return;
    if (Confirmar("Deseja apagar o registro selecionado?", this) != 1) return;
    try {
      // The server's delete of a group marks it APAGADO 'T'.
      tblLista().Excluir();
      tblLista().AplicarAtualizacoes();
    } catch (...) {
      tblLista().CancelarAlteracoes();
      Recarregar();
      throw;
    }
    LimparPesquisa();
    Recarregar();
    if (auto* dm = ServicosListas().Modulo) dm->NotificarAlterouVeiculosOperacao();
  } catch (const std::exception& e) {
    Logar("TfrmGruposControleBrowse.actApagarGrupo", &e);
    TratarErroConexao(e);
  }
  MostrarTotalRegistros();
  acListaUpdate();
}

void RegistrarGruposControle() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmGruposControleBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmGruposControleBrowse(dono); });
}

void RemoverGruposControle() { TfrmFormSkinMDI::RemoverClasse("TfrmGruposControleBrowse"); }

}  // namespace cliente
