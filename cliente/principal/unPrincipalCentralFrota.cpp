/*
 * Runs the main window: it builds the menu and the keyed actions from the item tables, shows what
 * the user's permissions allow, and turns a choice into a check and an opened screen. Menu choices
 * and keys both end in Executar, whose exceptions are caught and logged where the action is
 * connected. Server work goes through hook members set from outside, each tested before use.
 * ConstruirMenu fills itens_ and menus_ by item name, and the later steps find their actions
 * there. The menu stays hidden until AplicarPermissoes. A lost session ends through a timer that
 * closes the window, and closeEvent does the logout.
 */
#include "cliente/principal/unPrincipalCentralFrota.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QUrl>

#include <cstring>

#include "cliente/base/uSeguranca.h"
#include "cliente/base/unConfirmarSenhaTecnologia.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/config/pasta_programa.h"

namespace cliente {

namespace {

bool ComandoE(const TItemMenu& item, const char* comando) { return std::strcmp(item.Comando, comando) == 0; }

// An item is a submenu when another item names it as Pai; the table carries no flag for it.
bool TemFilhos(const TItemMenu& item) {
  for (const auto& i : ItensMenuPrincipal())
    if (std::strcmp(i.Pai, item.Nome) == 0) return true;
  return false;
}

const TItemMenu* ItemPorNome(const char* nome) {
  for (const auto& i : ItensMenuPrincipal())
    if (std::strcmp(i.Nome, nome) == 0) return &i;
  return nullptr;
}

}  // namespace

TfrmPricipalCentralFrota::TfrmPricipalCentralFrota(QWidget* pai) : TfrmFormSkinMDI(pai) {
  setObjectName("frmPricipalCentralFrota");
  statusBar()->show();
  pnlEmpresa = new QLabel(this);
  pnlEmpresa->setObjectName("pnlEmpresa");
  pnlUsuario = new QLabel(this);
  pnlUsuario->setObjectName("pnlUsuario");
  stpPrincipal = new QLabel(this);
  stpPrincipal->setObjectName("stpPrincipal");
  // The minimum width and the Ignored policy keep the long running text from widening the window;
  // the panel takes whatever room the other panels leave.
  stpPrincipal->setMinimumWidth(1);
  stpPrincipal->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  pnpServidor = new QLabel(this);
  pnpServidor->setObjectName("pnpServidor");
  statusBar()->addWidget(pnlEmpresa);
  statusBar()->addWidget(pnlUsuario);
  statusBar()->addWidget(stpPrincipal, 1);
  statusBar()->addPermanentWidget(pnpServidor);

  tmrPing.setInterval(60000);
  connect(&tmrPing, &QTimer::timeout, this, [this] { tmrPingTimer(); });
  tmrPing.start();
  // Only the ping starts here, once a minute. This timer waits for CarregarInformativos to find
  // some text, and the next one for EncerrarSessao.
  tmrMensagem.setInterval(50);
  connect(&tmrMensagem, &QTimer::timeout, this, [this] { tmrMensagemTimer(); });
  TimerFinalizarClient.setInterval(1000);
  connect(&TimerFinalizarClient, &QTimer::timeout, this, [this] { TimerFinalizarClientTimer(); });

  ConstruirMenu();
  // No menu until the user's permissions are applied.
  menuBar()->setVisible(false);
  // The filter is set only if the area already has its tab bar at this point.
  if (auto* abas = AreaMDI()->findChild<QTabBar*>()) abas->installEventFilter(this);
}

// Only looks at the press and then hands the event to the base class, so the tab bar still handles
// the click itself.
bool TfrmPricipalCentralFrota::eventFilter(QObject* objeto, QEvent* e) {
  if (e->type() == QEvent::MouseButtonPress)
    if (auto* abas = qobject_cast<QTabBar*>(objeto); abas && abas->parent() == AreaMDI()) {
      const QPoint ponto = static_cast<QMouseEvent*>(e)->position().toPoint();
      bsSkinMDITabsBar1TabMouseDown(abas->tabAt(ponto));
    }
  return TfrmFormSkinMDI::eventFilter(objeto, e);
}

// With vehicle screens in tabs 0, 2 and 3 and another kind in tab 1, a press on tab 2 activates 0,
// 3 and then 2, and tab 1 is left alone. A press beside the tabs gives -1 and does nothing, as
// does a press on a tab of another kind.
void TfrmPricipalCentralFrota::bsSkinMDITabsBar1TabMouseDown(int aba) {
  // The tabs follow the windows' creation order (a moved tab moves its window in that list too).
  const QList<QMdiSubWindow*> janelas = AreaMDI()->subWindowList(QMdiArea::CreationOrder);
  if (aba < 0 || aba >= janelas.size()) return;
  const auto veiculo = [](QMdiSubWindow* s) {
    return s->widget() && s->widget()->inherits("cliente::TfrmRastreamentoVeiculoWeb");
  };
  QMdiSubWindow* clicada = janelas[aba];
  if (!veiculo(clicada)) return;
  // Every vehicle screen comes forward in the frame's order, the clicked one last: closing it
  // then goes to another vehicle's screen, not to whatever screen was used before.
  for (QMdiSubWindow* s : janelas)
    if (s != clicada && veiculo(s)) AreaMDI()->setActiveSubWindow(s);
  AreaMDI()->setActiveSubWindow(clicada);
}

TfrmPricipalCentralFrota::~TfrmPricipalCentralFrota() = default;

// A parent must come before its children in the table: a name not yet in menus_ gives a null
// parent, and the item would land on the menu bar.
void TfrmPricipalCentralFrota::ConstruirMenu() {
  menuBar()->clear();
  for (const auto& item : ItensMenuPrincipal()) {
    QMenu* pai = *item.Pai ? menus_.value(item.Pai) : nullptr;
    QAction* acao;
    if (TemFilhos(item)) {
      auto* menu = new QMenu(item.Legenda, this);
      if (pai)
        pai->addMenu(menu);
      else
        menuBar()->addMenu(menu);
      menus_.insert(item.Nome, menu);
      // A submenu is represented by its menuAction, so visibility and enabling work the same for
      // submenus and plain items.
      acao = menu->menuAction();
    } else {
      acao = new QAction(item.Legenda, this);
      if (pai)
        pai->addAction(acao);
      else
        menuBar()->addAction(acao);
      // The lambda keeps a pointer into the table, not a copy, so the table's entries must outlive
      // the window's actions.
      const TItemMenu* p = &item;
      connect(acao, &QAction::triggered, this, [this, p] {
        // A screen that fails while it is made ends the command; the error is logged, never shown.
        try {
          Executar(*p);
        } catch (const std::exception& e) {
          if (LogErro) LogErro(std::string("Menu ") + p->Nome, e);
        }
      });
    }
    acao->setObjectName(item.Nome);
    acao->setProperty("Tag", item.Codigo);
    acao->setVisible(!item.Oculto);
    itens_.insert(item.Nome, acao);
  }
  for (const auto& item : AcoesSemMenu()) {
    auto* acao = new QAction(item.Legenda, this);
    acao->setObjectName(item.Nome);
    acao->setShortcut(QKeySequence(QString::fromLatin1(item.Atalho), QKeySequence::PortableText));
    // The key works wherever the focus is inside the frame, a screen's tab included.
    acao->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the window is what makes its key work, since no menu holds it.
    addAction(acao);
    const TItemMenu* p = &item;
    connect(acao, &QAction::triggered, this, [this, p] {
      try {
        Executar(*p);
      } catch (const std::exception& e) {
        if (LogErro) LogErro(std::string("Menu ") + p->Nome, e);
      }
    });
    // These share itens_ with the menu items, so a name must be unique across both tables; a
    // repeated one would replace the earlier action.
    itens_.insert(item.Nome, acao);
  }
  AtualizarItensDisponiveis();
}

// Sets only the enabled state; visibility belongs to AplicarPermissoes. Run it again after
// registering screen classes, or their items stay disabled. An item with no class counts as
// available, since it opens no screen that could be lacking.
void TfrmPricipalCentralFrota::AtualizarItensDisponiveis() {
  for (const auto& tabela : {ItensMenuPrincipal(), AcoesSemMenu()})
    for (const auto& item : tabela) {
      QAction* acao = itens_.value(item.Nome);
      if (!acao) continue;
      // An item whose screen nothing makes yet stays disabled; its permission rule still applies.
      const bool disponivel = !*item.Classe || ClasseRegistrada(item.Classe);
      acao->setEnabled(!item.Desabilitado && disponivel);
    }
}

QAction* TfrmPricipalCentralFrota::Item(const QString& nome) const { return itens_.value(nome); }
QMenu* TfrmPricipalCentralFrota::Menu(const QString& nome) const { return menus_.value(nome); }

void TfrmPricipalCentralFrota::DefinirUsuario(const QString& empresa, const QString& usuario) {
  pnlEmpresa->setText(QString("%1: %2").arg("Empresa", empresa));
  pnlUsuario->setText(QString("%1: %2").arg("Usuário", usuario));
}

void TfrmPricipalCentralFrota::DefinirServidor(const QString& texto) { pnpServidor->setText(texto); }

// For the operating company the visibility from the menu's design stays. For the others the
// permission alone decides and replaces the design's Oculto: code 0 is shown, any other code needs
// a yes from VerificarPermissao, and without that hook it is hidden.
void TfrmPricipalCentralFrota::AplicarPermissoes(bool empresaOperadora) {
  empresaOperadora_ = empresaOperadora;
  if (!empresaOperadora_) {
    for (const auto& item : ItensMenuPrincipal()) {
      QAction* acao = itens_.value(item.Nome);
      const bool permitido = item.Codigo == 0 || (VerificarPermissao && VerificarPermissao(item.Codigo));
      acao->setVisible(permitido);
    }
  }
  // Must follow the loop, which has just set this item by its code. The table has to contain the
  // name, as the result is used without a test.
  itens_.value("miSistema")->setVisible(empresaOperadora_);
  AtualizarItensDisponiveis();
  menuBar()->setVisible(true);
}

// The last call wins: AplicarPermissoes run later for a company other than the operating one sets
// this item again by its code.
void TfrmPricipalCentralFrota::DefinirAcessoDatasul(bool visivel) {
  if (auto* a = itens_.value("SistemadeManutenoDatasul1")) a->setVisible(visivel);
}

std::string TfrmPricipalCentralFrota::Configuracao(const std::string& secao, const std::string& chave) const {
  return LerConfiguracao ? LerConfiguracao(secao, chave) : std::string();
}

// Can be called again whenever the notices change: the text is rebuilt from the start. If the
// reading fails, the timer stops and the panel keeps the last text it showed, standing still.
void TfrmPricipalCentralFrota::CarregarInformativos() {
  TextoInformativos.clear();
  try {
    const std::vector<std::string> linhas = LerInformativos ? LerInformativos() : std::vector<std::string>{};
    // Each notice enters the panel after a panel-wide gap.
    const int branco = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    // A panel 600 pixels wide with a 4-pixel space gives 150 spaces, so a notice starts out of
    // sight at the right. The minimum of 1 above prevents a division by zero.
    const QString lacuna(stpPrincipal->width() / branco, QLatin1Char(' '));
    for (const auto& m : linhas) TextoInformativos += lacuna + QString::fromStdString(m);
    if (!TextoInformativos.isEmpty()) {
      Ticker = TextoInformativos;
      tmrMensagem.start();
    } else {
      stpPrincipal->clear();
      tmrMensagem.stop();
      Ticker.clear();
    }
  } catch (const std::exception& e) {
    tmrMensagem.stop();
    if (LogErro) LogErro("CarregarInformativos", e);
  }
  stpPrincipal->repaint();
}

// Moves the text one character per tick by taking the first to the end: "ABC" is followed by
// "BCA", "CAB" and "ABC" again. At 50 ms a tick that is 20 characters a second. The test is needed
// because front() must not be called on an empty string.
void TfrmPricipalCentralFrota::tmrMensagemTimer() {
  stpPrincipal->setText(Ticker);
  if (!Ticker.isEmpty()) Ticker = Ticker.mid(1) + Ticker.front();
}

void TfrmPricipalCentralFrota::tmrPingTimer() {
  try {
    if (Ping) Ping();
  } catch (const std::exception& e) {
    // The channel's own loss handling starts the reconnection; the ping only logs.
    if (LogErro) LogErro("tmrPingTimer", e);
  }
}

// Only notes the message and starts the timer, so the code that reported the end returns before
// any screen is destroyed. A second call before the tick replaces the message and restarts the
// one-second wait.
void TfrmPricipalCentralFrota::EncerrarSessao(const QString& mensagem) {
  MensagemFinalizacao = mensagem;
  Finalizar = true;
  TimerFinalizarClient.start();
}

void TfrmPricipalCentralFrota::TimerFinalizarClientTimer() {
  if (!Finalizar) return;
  // Stopped before the message: the dialog runs its own event loop, and further ticks would open
  // the message again on top of it.
  TimerFinalizarClient.stop();
  Mensagem(MensagemFinalizacao, this);
  // The screens go without their close questions: the session they worked on is gone.
  for (QMdiSubWindow* sub : AreaMDI()->subWindowList()) delete sub;
  LimparFormularios();
  close();
}

// Unlike the end of a session, this uses close(), so each screen gets its close event and can
// still ask its question.
void TfrmPricipalCentralFrota::FecharTelas() {
  for (QMdiSubWindow* sub : AreaMDI()->subWindowList()) sub->close();
  LimparFormularios();
}

// Gives a single try. Cancel returns false silently and a wrong password returns false after the
// message; an empty legenda keeps the dialog's own title.
bool TfrmPricipalCentralFrota::Senha(const QString& legenda, const std::string& chave) {
  TfrmConfirmarSenhaTecnologia dlg(this);
  if (!legenda.isEmpty()) dlg.setWindowTitle(legenda);
  if (dlg.exec() != QDialog::Accepted) return false;
  if (SenhaSegurancaConfere(dlg.EdtSenha->text().toStdString(), Configuracao("Seguranca", chave))) return true;
  Mensagem("Acesso Negado!", this);
  return false;
}

bool TfrmPricipalCentralFrota::ConfirmarSenhaEnvioComandos() {
  return Senha("Acesso ao Envio de Comandos", "SenhaEnvioComandos");
}

// Without the hook the types count as registered. When they are missing, the screen that registers
// them opens and the command ends, so the user has to choose the item again afterwards.
bool TfrmPricipalCentralFrota::VerificarTiposParceiros(const QString& tipoPessoa) {
  if (!TemTiposParceiros || TemTiposParceiros(tipoPessoa)) return true;
  MensagemFmt(
      "%s - %s",
      {"É necessário cadastrar \"Tipos de Parceiros\"", tipoPessoa == "F" ? "Pessoa Física" : "Pessoa Jurídica"}, this);
  AbrirFormulario(Tag, "TfrmTiposParceirosBrowse", Instancia("TfrmTiposParceirosBrowse"), nullptr, false, true);
  return false;
}

// Works in three stages: commands that need no screen act and return, then the item's guard may
// end the command, then the screen opens as Maneira says. A failure is thrown to the caller.
void TfrmPricipalCentralFrota::Executar(const TItemMenu& item) {
  if (!*item.Comando) {
    // An item the user's type holds but no screen of the system stands behind: said, not silent.
    Mensagem(QString::fromUtf8("\"%1\" não abre nenhuma tela: esta função não faz parte desta instalação do sistema.")
                 .arg(QString::fromUtf8(item.Legenda).remove('&')),
             this);
    return;
  }
  if (ComandoE(item, "actSair")) {
    close();
    return;
  }
  if (ComandoE(item, "actAjuda")) {
    // No help file comes with the system: the user is told so rather than left with a dead key.
    Mensagem(
        "A ajuda do sistema é um arquivo à parte, que esta instalação não tem.\r\r"
        "(O arquivo de ajuda seria CentralFrota.hlp, na pasta do programa.)",
        this);
    return;
  }
  if (ComandoE(item, "D1Click") || ComandoE(item, "DashBoard1Click")) {
    // Only a web address, and never through a shell.
    const QString ajuste = QString::fromStdString(Configuracao("Webservice", "DashBoard")).trimmed();
    // Strict mode makes a malformed address invalid instead of letting Qt repair it into something
    // else.
    const QUrl url(ajuste, QUrl::StrictMode);
    const QString painel = QString::fromUtf8("o painel de indicadores (DashBoard)");
    if (ajuste.isEmpty()) {
      Mensagem(TextoAplicacaoExterna(painel, "[Webservice] DashBoard"), this);
      return;
    }
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https") || url.host().isEmpty()) {
      Mensagem(TextoAplicacaoExterna(
                   painel, "[Webservice] DashBoard",
                   QString::fromUtf8("O endereço informado não é um endereço web (http ou https): ") + ajuste),
               this);
      return;
    }
    if (AbrirEndereco)
      AbrirEndereco(url.toString());
    else
      QDesktopServices::openUrl(url);
    return;
  }
  // An unset hook lets the command pass. These are lambdas so that a check runs only when its
  // guard asks for it.
  auto grupo = [this] { return !VerificarUsuarioGrupoControle || VerificarUsuarioGrupoControle(); };
  auto setores = [this] {
    const QString erro = VerificaStatusSetoresUsuariosSetores ? VerificaStatusSetoresUsuariosSetores() : QString();
    if (erro.isEmpty()) return true;
    Mensagem(erro, this);
    return false;
  };
  switch (item.Guarda) {
    case TGuarda::Nenhuma: break;
    case TGuarda::GrupoControle:
      if (!grupo()) return;
      break;
    case TGuarda::StatusSetoresEGrupo:
      // The order counts: if the sectors fail, their message is shown and the control-group check
      // is not made. The next guard does the reverse.
      if (!setores() || !grupo()) return;
      break;
    case TGuarda::GrupoEStatusSetores:
      if (!grupo() || !setores()) return;
      break;
    case TGuarda::ParceirosJuridicos:
      if (!VerificarTiposParceiros("J")) return;
      break;
    case TGuarda::ParceirosFisicos:
      if (!VerificarTiposParceiros("F")) return;
      break;
    case TGuarda::SenhaTecnologias:
      if (!Senha({}, "SenhaTecnologias")) return;
      break;
    case TGuarda::SenhaConsultaSQL:
      // A wrong password asks again, until the right one or Cancel.
      for (;;) {
        // A new dialog on each turn, so the rejected text is not carried over.
        TfrmConfirmarSenhaTecnologia dlg(this);
        if (dlg.exec() != QDialog::Accepted) return;
        if (SenhaSegurancaConfere(dlg.EdtSenha->text().toStdString(), Configuracao("Seguranca", "SenhaConsultaSQL")))
          break;
        Mensagem("Acesso Negado!", this);
      }
      // The break inside the loop leaves only the loop; this one leaves the switch.
      break;
    case TGuarda::SenhaEnvioComandos:
      if (!ConfirmarSenhaEnvioComandos()) return;
      break;
    case TGuarda::LoginDatasul:
      if (!UsuarioDatasul || UsuarioDatasul().empty()) {
        if (PerguntarSimNao("O Usuário e Senha a ser usado para se logar no Sistema Datasul não foram informados. "
                            "Deseja informá-los agora?",
                            this))
          if (const TItemMenu* trocar = ItemPorNome("rocarSenha1")) Executar(*trocar);
        // The command ends whatever the answer, even after the user fills in the login, and has to
        // be chosen again.
        return;
      }
      break;
  }
  // An item can have a guard and no screen; its work ends with the check.
  if (!*item.Classe) return;
  const int codigo = CodigoEntregue(item, empresaOperadora_);
  auto& instancia = Instancia(item.Classe);
  switch (item.Maneira) {
    case TManeira::Modal:
      AbrirFormulario(codigo, item.Classe, instancia, nullptr, true, false);
      // Deleted right after the modal run, so the next choice builds a new screen; deleting null
      // does nothing.
      delete instancia.data();
      break;
    case TManeira::Alternar:
    case TManeira::Focar: {
      // The last argument asks for the toggle. That can close the screen instead of showing it,
      // which is why instancia is tested before its sub-window is used. Only a new screen is set
      // to the normal state, so one already open keeps the state the user gave it.
      const bool nova =
          AbrirFormulario(codigo, item.Classe, instancia, nullptr, false, item.Maneira == TManeira::Alternar);
      // The fleet screen opens in its normal state among free sub-windows; as a tab it fills the
      // area like every other screen (a normal tab kept the screen's designed size inside it).
      if (nova && ComandoE(item, "actIniciarRastreamento") && instancia && instancia->SubJanela() &&
          AreaMDI()->viewMode() != QMdiArea::TabbedView)
        instancia->SubJanela()->showNormal();
      // Not limited to a new screen: one already open is also given the person type of the item
      // just chosen.
      if (item.Guarda == TGuarda::ParceirosJuridicos && AbrirPorTipoPessoa) AbrirPorTipoPessoa(instancia, "J");
      if (item.Guarda == TGuarda::ParceirosFisicos && AbrirPorTipoPessoa) AbrirPorTipoPessoa(instancia, "F");
      break;
    }
    case TManeira::Nenhuma: {
      // Every choice another window, never registered.
      Tag = codigo;
      // When nothing is made for the class, the command ends without opening a window.
      if (TfrmFormSkin* outra = Criar(item.Classe, this)) {
        outra->setWindowTitle(item.Legenda);
        MostrarNaArea(outra);
      }
      break;
    }
  }
}

QString TfrmPricipalCentralFrota::TextoVersao(const QString& versaoArquivo) {
  QStringList partes = versaoArquivo.split('.');
  while (partes.size() < 4) partes << "0";
  QString numero = partes.mid(0, 3).join('.');
  if (partes[3] != "0") numero += "." + partes[3];
  return QString("%1 %2").arg("Versão", "[Padrão] " + numero);
}

QString TfrmPricipalCentralFrota::VersaoArquivo() {
  return QString::fromStdString(TNorvaleLogger::LerInformacaoVersao(plataforma::config::ArquivoExecutavel()));
}

// The window can be shown many times, for instance after being minimized; the flag keeps the
// version from being added to the title again.
void TfrmPricipalCentralFrota::showEvent(QShowEvent* e) {
  if (!legendaVersao_) {
    legendaVersao_ = true;
    setWindowTitle(windowTitle() + " - " + TextoVersao(VersaoArquivo()));
  }
  TfrmFormSkinMDI::showEvent(e);
}

// The timers stop first, so no ping goes out during the logout. Logout is a server call and is
// made only while the channel is up.
void TfrmPricipalCentralFrota::closeEvent(QCloseEvent* e) {
  LimparFormularios();
  tmrPing.stop();
  tmrMensagem.stop();
  if (CanalAtivo && CanalAtivo()) {
    try {
      if (Logout) Logout();
    } catch (const std::exception& erro) {
      if (LogErro) LogErro("Efetuar Logoff", erro);
    }
  }
  // Has its own try so that a failed logout does not keep the channel from being shut down. The
  // close is accepted whatever failed.
  try {
    if (DesativarCanal) DesativarCanal();
  } catch (const std::exception& erro) {
    if (LogErro) LogErro("Efetuar Logoff", erro);
  }
  e->accept();
}

}  // namespace cliente
