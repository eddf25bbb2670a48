/*
 * Shows the company list and puts a password in front of its actions. The constructor replaces the
 * handlers of New, Edit and Delete with ones that run ConfirmarSenha first, and sends the double
 * click through the Edit action so it meets the same check. The editor comes from a factory slot
 * that RegistrarEmpresas fills before it registers the list's class.
 */
#include "cliente/cadastros/empresas/unEmpresaBrowse.h"

#include "cliente/cadastros/empresas/unEmpresaEdita.h"

#include <QAction>
#include <QLineEdit>
#include <QTableView>

#include "cliente/base/uSeguranca.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/base/unConfirmarSenhaTecnologia.h"
#include "plataforma/config/ini.h"

namespace cliente {

// The slot starts empty and is read at the moment of use, so the editor may be registered after a
// list exists.
TFabricaEdicao& FabricaEmpresaEdita() {
  static TFabricaEdicao f;
  return f;
}

TfrmEmpresaBrowse::TfrmEmpresaBrowse(QWidget* dono) : TfrmFormSkinBrowse(dono, "TfrmEmpresaBrowse", "Empresas.Browse") {
  setWindowTitle("Listagem de Empresas");
  if (auto* m = ServicosListas().Modulo) tblLista().DefinirParametro("CODIGOEMPRESA", m->CodigoEmpresa());
  SetFormEdicao([](QWidget* d) -> TfrmFormSkinEdit* {
    const auto& f = FabricaEmpresaEdita();
    return f ? f(d) : nullptr;
  });
  // No value means the dialog was cancelled; an empty text is still an answer and goes on to be
  // compared.
  PedirSenha = [this]() -> std::optional<QString> {
    TfrmConfirmarSenhaTecnologia dlg(this);
    dlg.setWindowTitle("Acesso ao Cadastro de Empresas");
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return dlg.EdtSenha->text();
  };
  auto guardar = [this](QAction* acao, bool avisarCancelado, void (TfrmFormSkinBrowse::*executar)()) {
    // The earlier handler must go first, or the action would also run without the password.
    disconnect(acao, &QAction::triggered, this, nullptr);
    connect(acao, &QAction::triggered, this, [this, avisarCancelado, executar] {
      if (!ConfirmarSenha(avisarCancelado)) return;
      // Without the editor's class there is nothing to open.
      if (executar != &TfrmEmpresaBrowse::actApagarExecute && !FabricaEmpresaEdita()) return;
      (this->*executar)();
    });
  };
  guardar(actNovo, true, &TfrmEmpresaBrowse::actNovoExecute);
  guardar(actEdita, true, &TfrmEmpresaBrowse::actEditaExecute);
  guardar(actApagar, false, &TfrmEmpresaBrowse::actApagarExecute);
  // The double click (and Enter in the grid) is an edit behind the lock.
  disconnect(grdLista, &QTableView::doubleClicked, this, nullptr);
  connect(grdLista, &QTableView::doubleClicked, actEdita, &QAction::trigger);
}

bool TfrmEmpresaBrowse::ConfirmarSenha(bool avisarCancelado) {
  const auto senha = PedirSenha ? PedirSenha() : std::nullopt;
  if (!senha) {
    if (avisarCancelado) Mensagem("Acesso Negado!", this);
    return false;
  }
  // Without the main module the stored text stays empty, and an empty setting opens nothing.
  std::string guardada;
  if (auto* m = ServicosListas().Modulo)
    guardada = m->AbrirArquivoConfiguracao()->LerTexto("Seguranca", "SenhaCadastroEmpresas");
  if (SenhaSegurancaConfere(senha->toStdString(), guardada)) return true;
  Mensagem("Acesso Negado!", this);
  return false;
}

void RegistrarEmpresas() {
  RegistrarEmpresaEdita();
  TfrmFormSkinMDI::RegistrarClasse("TfrmEmpresaBrowse",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmEmpresaBrowse(dono); });
}

void RemoverEmpresas() { TfrmFormSkinMDI::RemoverClasse("TfrmEmpresaBrowse"); }

}  // namespace cliente
