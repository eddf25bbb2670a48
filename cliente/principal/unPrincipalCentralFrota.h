#pragma once
// The client's main window: the MDI frame every screen opens in, with the whole main menu
// (uMenuPrincipal.h) shown by the user type's permissions, the status panels (company, user,
// the notices ticker, the server), the session ping, the orderly end of a session the server
// ended, and the logout when it closes.
//
// What it needs of the session comes through the hooks below; ConectarPrincipal
// (uConexaoPrincipal.h) fills them from the main data module. Unset hooks do nothing (a
// permission hook unset denies every coded item).
#include <QHash>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/principal/uMenuPrincipal.h"

class QLabel;
class QMenu;

namespace cliente {

class TfrmPricipalCentralFrota : public TfrmFormSkinMDI {
  Q_OBJECT

public:
  explicit TfrmPricipalCentralFrota(QWidget* pai = nullptr);
  ~TfrmPricipalCentralFrota() override;

  // ---- what the session gives
  std::function<bool(int tag)> VerificarPermissao;
  std::function<std::vector<std::string>()> LerInformativos;
  std::function<void()> Ping;
  std::function<bool()> CanalAtivo;
  std::function<void()> Logout;
  std::function<void()> DesativarCanal;
  // A setting of the client's settings file ([Seguranca] locks, [Webservice] DashBoard).
  std::function<std::string(const std::string& secao, const std::string& chave)> LerConfiguracao;
  // The logged user's ERP login ("" none).
  std::function<std::string()> UsuarioDatasul;
  // The checks of the tracking screens (Part of the sector statuses; unset: they pass).
  std::function<bool()> VerificarUsuarioGrupoControle;
  std::function<QString()> VerificaStatusSetoresUsuariosSetores;
  // Whether the company has a partner type of the person kind ("F", "J"); unset: it has.
  std::function<bool(const QString& tipoPessoa)> TemTiposParceiros;
  // After the partner list opened: its AbrirPorTipoPessoa.
  std::function<void(TfrmFormSkin* lista, const QString& tipoPessoa)> AbrirPorTipoPessoa;
  // The dashboard's address opened outside the client (default: the desktop's browser).
  std::function<void(const QString& url)> AbrirEndereco;
  // The error log of the module (ping and logout failures).
  std::function<void(const std::string& onde, const std::exception& e)> LogErro;

  // ---- status panels
  QLabel* pnlEmpresa;
  QLabel* pnlUsuario;
  QLabel* stpPrincipal;
  QLabel* pnpServidor;
  void DefinirUsuario(const QString& empresa, const QString& usuario);
  void DefinirServidor(const QString& texto);

  // ---- timers and session end
  QTimer tmrPing, tmrMensagem, TimerFinalizarClient;
  bool Finalizar = false;
  QString MensagemFinalizacao;
  QString TextoInformativos;
  QString Ticker;
  // The server ended the session: the text shows once, then every screen goes and the program ends.
  void EncerrarSessao(const QString& mensagem);
  // After a reconnection: every screen closes (its close questions included) and the registry empties.
  void FecharTelas();

  // ---- menu
  // Items of other companies follow the permissions; the operating company (as the session says,
  // whatever its name) keeps the design and alone sees "&Sistema". The menu bar shows once this ran.
  void AplicarPermissoes(bool empresaOperadora);
  void CarregarInformativos();
  bool VerificarTiposParceiros(const QString& tipoPessoa);
  bool ConfirmarSenhaEnvioComandos();
  // The menu's entry by item name (submenus and top menus by their menu action).
  QAction* Item(const QString& nome) const;
  QMenu* Menu(const QString& nome) const;
  // What choosing the item does.
  void Executar(const TItemMenu& item);
  // Shows or hides "Sistema de Manutenção Datasul".
  void DefinirAcessoDatasul(bool visivel);
  // The screen instance a menu command keeps, by class.
  QPointer<TfrmFormSkin>& Instancia(const QString& classe) { return instancias_[classe]; }
  // Makes the items enabled by whether their screens can be made now.
  void AtualizarItensDisponiveis();

  void tmrPingTimer();
  void tmrMensagemTimer();
  // A press on the tab of a single-vehicle screen keeps every vehicle screen together on top of
  // the others, the pressed one active.
  void bsSkinMDITabsBar1TabMouseDown(int aba);
  void TimerFinalizarClientTimer();

  // "<title> - Versão [edition] 4.2.7" (".build" only when not 0).
  static QString TextoVersao(const QString& versaoArquivo);
  // The running program's file version, four numbers ("1.0.0.0"): the project's version, which
  // the build gives every program.
  static QString VersaoArquivo();

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* objeto, QEvent* e) override;

private:
  void ConstruirMenu();
  bool Senha(const QString& legenda, const std::string& chave);
  std::string Configuracao(const std::string& secao, const std::string& chave) const;

  QHash<QString, QAction*> itens_;
  QHash<QString, QMenu*> menus_;
  QHash<QString, QPointer<TfrmFormSkin>> instancias_;
  bool empresaOperadora_ = false;
  bool legendaVersao_ = false;
};

}  // namespace cliente
