/*
 * Fills the main window's hooks with lambdas over the data module and carries the module's signals
 * back to the window. The lambdas hold both objects by reference, so the module has to be alive
 * whenever a hook runs. Two things set here are shared by the whole program, the session hooks and
 * the screen-class registry, and both are emptied when the module is destroyed.
 */
#include "cliente/principal/uConexaoPrincipal.h"

#include <QLineEdit>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/nucleo/unConfiguracao.h"
#include "cliente/principal/unPrincipalCentralFrota.h"
#include "cliente/principal/unTrocarSenha.h"

namespace cliente {

namespace {

// The callback writes the new ERP login into the logged user in place, so the window's
// UsuarioDatasul hook returns it at once, without a new login. UsuarioLogado() gives a const
// pointer, hence the cast; with nobody logged in nothing is written.
TContextoTrocarSenha Contexto(TdmPrincipal& dm) {
  return {dm.RemoteAdapterDB(), [&dm](const std::string& usuario, const std::string& senha) {
            if (auto* u = const_cast<sdb::TUsuarioLogado*>(dm.UsuarioLogado())) {
              u->UsuarioDatasul = usuario;
              u->SenhaDatasul = senha;
            }
          }};
}

}  // namespace

// Call it once for a pair: a second call would connect each signal again, and the window would
// react twice.
void ConectarPrincipal(TfrmPricipalCentralFrota& principal, TdmPrincipal& dm) {
  principal.VerificarPermissao = [&dm](int tag) { return dm.VerificarPermissao(tag); };
  principal.LerInformativos = [&dm] { return dm.Informativos(); };
  principal.Ping = [&dm] { dm.ServiceLogin().Ping(); };
  principal.CanalAtivo = [&dm] { return dm.CanalTCP_DB().Conectado(); };
  principal.Logout = [&dm] { dm.ServiceLogin().Logout(); };
  principal.DesativarCanal = [&dm] { dm.EncerrarConexao(); };
  principal.LerConfiguracao = [&dm](const std::string& secao, const std::string& chave) {
    return dm.AbrirArquivoConfiguracao()->LerTexto(secao, chave);
  };
  // No logged user reads as an empty name, which the window's LoginDatasul check takes as "not
  // informed".
  principal.UsuarioDatasul = [&dm] { return dm.UsuarioLogado() ? dm.UsuarioLogado()->UsuarioDatasul : std::string(); };
  // The checks the tracking commands run first. The control-group check also hands the session
  // its vehicles on the server, which the calls on a vehicle need.
  principal.VerificarUsuarioGrupoControle = [&dm] { return dm.VerificarUsuarioGrupoControle(); };
  // An empty text means the check passed; the window shows any other text and stops the command.
  principal.VerificaStatusSetoresUsuariosSetores = [&dm] {
    std::string mensagem;
    dm.VerificaStatusSetoresUsuariosSetores(mensagem);
    return QString::fromStdString(mensagem);
  };
  principal.LogErro = [&dm](const std::string& onde, const std::exception& e) {
    dm.Log().AdicionarErroCritico(&e, onde, false);
  };
  // The signal connected below reports only later changes, so the current text is set here.
  principal.DefinirServidor(dm.TextoServidor());
  // The screens' lost-server reaction and their logged errors go through the module.
  auto& ganchos = GanchosSessao();
  ganchos.LogCritico = [&dm](const std::string& texto) { dm.Log().AdicionarErroCritico(nullptr, texto, false); };
  ganchos.ReconexaoEmAndamento = [&dm] { return dm.ReconexaoAgendada(); };
  ganchos.IniciarReconexao = [&dm] { dm.IniciarReconexao(); };

  // The window is the context object of these connections: Qt drops them when it is destroyed, and
  // no lambda runs on a dead window.
  QObject::connect(&dm, &TdmPrincipal::ServidorAlterado, &principal,
                   [&principal](const QString& texto) { principal.DefinirServidor(texto); });
  QObject::connect(&dm, &TdmPrincipal::SessaoEncerrada, &principal,
                   [&principal](const QString& mensagem) { principal.EncerrarSessao(mensagem); });
  QObject::connect(&dm, &TdmPrincipal::InformativosAlterados, &principal,
                   [&principal] { principal.CarregarInformativos(); });
  QObject::connect(&dm, &TdmPrincipal::FecharTelasAbertas, &principal, [&principal] { principal.FecharTelas(); });
  QObject::connect(&dm, &TdmPrincipal::AcessoDatasulAlterado, &principal,
                   [&principal](bool visivel) { principal.DefinirAcessoDatasul(visivel); });

  TfrmFormSkinMDI::RegistrarClasse(
      "TfrmTrocarSenha", [&dm](QWidget* dono) -> TfrmFormSkin* { return new TfrmTrocarSenha(dono, 0, Contexto(dm)); });
  // The client's own settings: the file the module itself reads.
  TfrmFormSkinMDI::RegistrarClasse("TfrmConfiguracao", [&dm](QWidget* dono) -> TfrmFormSkin* {
    return new TfrmConfiguracao(dm.Opcoes().ArquivoConfiguracao, dono);
  });
  // The dialog is modal and lives on the stack, so the caller waits here until the user closes it.
  dm.TrocarSenhaObrigatoria = [&dm, &principal](const std::string& senhaAtual) {
    TfrmTrocarSenha dlg(&principal, 1, Contexto(dm));
    dlg.edtSenhaAtual->setText(QString::fromStdString(senhaAtual));
    dlg.exec();
  };
  // The window's constructor ran this before the two classes above were registered; only this
  // second pass can enable their items.
  principal.AtualizarItensDisponiveis();

  // Nothing may reach the module once it is gone.
  QObject::connect(&dm, &QObject::destroyed, [] {
    // destroyed comes from the QObject base destructor, when the module's own part is already
    // gone, so this lambda touches only the shared state.
    GanchosSessao() = {};
    TfrmFormSkinMDI::RemoverClasse("TfrmTrocarSenha");
    TfrmFormSkinMDI::RemoverClasse("TfrmConfiguracao");
  });
}

}  // namespace cliente
