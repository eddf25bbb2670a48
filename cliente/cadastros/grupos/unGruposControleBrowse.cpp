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
  Modelo().DefinirTitulo("DESCRICAO", "Grupo");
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
  // After a delete the search is cleared and the server told of the vehicles' operations.
  DepoisDeApagar = [this] {
    LimparPesquisa();
    if (auto* dm = ServicosListas().Modulo) dm->NotificarAlterouVeiculosOperacao();
  };
}

void RegistrarGruposControle() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmGruposControleBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmGruposControleBrowse(dono); });
}

void RemoverGruposControle() { TfrmFormSkinMDI::RemoverClasse("TfrmGruposControleBrowse"); }

}  // namespace cliente
