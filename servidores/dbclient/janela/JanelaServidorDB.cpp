/*
 * Builds the server's Qt main window over the data module, with pages for the log, users,
 * settings, connections, commands and debugging. The constructor makes the pages first, then
 * starts two timers that redraw the user and command grids, and finally loads the settings into
 * the fields. Data flows back through the button handlers, which write the INI file and call the
 * data module, logging the exceptions they catch. A Shift flag kept by an application-wide event
 * filter changes what the command cancel button does. CriarJanela hands the window over wrapped in
 * an IJanela.
 */
#include "servidores/dbclient/janela/JanelaServidorDB.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <fmt/format.h>

#include <map>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/ini.h"
#include "plataforma/janela/janela.h"
#include "plataforma/remoto/sessao.h"
#include "servidores/dbclient/comandos/uRotaComandos.h"
#include "servidores/dbclient/host/unDMPrincipal.h"

namespace dbclient::janela {

namespace pj = plataforma::janela;

namespace {

// QString's std::string conversions use UTF-8 both ways, so accented text passes between the core
// and the widgets unchanged.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// "dd/mm às hh:nn".
std::string DiaHora(double t) {
  return plataforma::FormatarDataHora("dd/mm", t) + " às " + plataforma::FormatarDataHora("hh:nn", t);
}

// Reads a session value as text, empty when it has none. A whole number is written without a
// decimal part, so 12.0 gives "12", while 12.5 keeps the value's own text form.
std::string TextoSessao(const remoto::Sessao& s, const char* nome) {
  const auto v = s.Valor(nome);
  if (v.SemValor()) return {};
  double n = 0;
  if (v.ComoNumero(n) && n == static_cast<double>(static_cast<long long>(n)))
    return std::to_string(static_cast<long long>(n));
  return v.Texto();
}

// One row of the users grid, already formatted as text. The memberwise comparison lets
// RedesenharUsuarios tell whether anything visible has changed.
struct TLinhaUsuario {
  std::string Codigo, Empresa, Usuario, Desde, Eventos;
  bool operator==(const TLinhaUsuario&) const = default;
};

// Child widgets belong to their Qt parents, so the raw pointers below are never deleted here. The
// event filter is the exception: it has no parent and the destructor deletes it.
class TfrmPrincipalServidorDB : public QMainWindow {
public:
  TfrmPrincipalServidorDB(plataforma::servico::Contexto& ctx, TdmPrincipal& dm) : ctx_(ctx), dm_(dm) {
    setObjectName("frmPrincipalServidorDB");
    std::string build = GetBuildInfo();
    // The loop ends because the replacement text does not itself contain "ActiveMQ"; 8 is the
    // length of the text taken out.
    for (size_t p; (p = build.find("ActiveMQ")) != std::string::npos;) build.replace(p, 8, "COLETA-AMQ");
    setWindowTitle(Q(ctx_.Programa() + " - Versão " + build));
    abas_ = new QTabWidget(this);
    abas_->setObjectName("pgcPrincipal");
    setCentralWidget(abas_);
    auto* pgLog = Nomear(new QWidget, "pgLog");
    auto* vl = new QVBoxLayout(pgLog);
    vl->addWidget(Nomear(new pj::TPaginaLog(&dm_.Log(), pgLog), "mmLog"));
    abas_->addTab(pgLog, "Log");
    MontarUsuarios();
    MontarConfiguracoes();
    MontarConexoes();
    MontarComandos();
    MontarDebug();
    MontarStatus();
    // Installed on the application rather than on the window, so Shift is seen whichever widget
    // has the focus.
    qApp->installEventFilter(filtroShift_ = new FiltroShift(shift_));
    QObject::connect(&tmrUsuarios_, &QTimer::timeout, this, [this] { RedesenharUsuarios(); });
    // The timers start only after the Montar* calls, since their handlers use grids and status
    // labels that those calls create.
    tmrUsuarios_.start(500);
    QObject::connect(&tmrComandos_, &QTimer::timeout, this, [this] { RedesenharComandos(); });
    tmrComandos_.start(1500);
    // Showing (FormShow).
    MostrarConfiguracoes();
    // Must follow MostrarConfiguracoes, which loads mapHost_ and mapPorta_; Restaura copies these
    // into the MapLink fields, which would otherwise start empty.
    Restaura();
    pj::PosicionarJanela(*this, ctx_.ArquivoDat());
    resize(900, 600);
    show();
    pj::JanelaCriada(this);
  }
  // The filter holds a reference to shift_, so it is detached from the application and deleted
  // while that member still exists. The position is saved here because the window can still be
  // queried.
  ~TfrmPrincipalServidorDB() override {
    qApp->removeEventFilter(filtroShift_);
    delete filtroShift_;
    pj::GravarPosicao(*this, ctx_.ArquivoDat());
  }

protected:
  // Closing the window ends the program (window mode).
  void closeEvent(QCloseEvent* e) override {
    // Ignoring the event keeps Qt from closing the window at once. It stays open until its owner
    // destroys it after the requested stop.
    e->ignore();
    ctx_.SolicitarParada();
  }

private:
  // The window tracks Shift on every key press and release.
  class FiltroShift : public QObject {
  public:
    explicit FiltroShift(bool& shift) : shift_(shift) {}
    // Records the Shift state for CancelarComandos: true on press, false on release, with other
    // keys leaving it alone.
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Shift) shift_ = e->type() == QEvent::KeyPress;
      }
      // Returning false lets the event go on to its target; true would swallow key input
      // throughout the application.
      return false;
    }

  private:
    bool& shift_;
  };

  // Sets the object name and returns the same pointer with its concrete type, so that creation,
  // naming and assignment fit in one expression.
  template <class W>
  W* Nomear(W* w, const char* nome) {
    w->setObjectName(nome);
    return w;
  }
  // Makes a flat grid whose rows carry a check box in column 0. Marcados relies on that layout: it
  // reads both the mark and the row's code from column 0.
  QTreeWidget* Grade(QWidget* pai, const char* nome, const QStringList& colunas) {
    auto* g = Nomear(new QTreeWidget(pai), nome);
    g->setColumnCount(colunas.size());
    g->setHeaderLabels(colunas);
    g->setRootIsDecorated(false);
    // Clicking the first column's header inverts every row's mark.
    QObject::connect(g->header(), &QHeaderView::sectionClicked, g, [g](int coluna) {
      if (coluna != 0) return;
      for (int i = 0; i < g->topLevelItemCount(); ++i) {
        auto* it = g->topLevelItem(i);
        it->setCheckState(0, it->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
      }
    });
    return g;
  }

  void MontarUsuarios() {
    auto* pg = Nomear(new QWidget, "pgUsuarios");
    auto* v = new QVBoxLayout(pg);
    grdUsuarios_ = Grade(pg, "grdUsuarios", {"Código", "Empresa", "Usuário", "Conectado Desde", "Eventos"});
    v->addWidget(grdUsuarios_);
    auto* b = Nomear(new QPushButton("  Desconectar Usuário", pg), "btnDesconectar");
    v->addWidget(b, 0, Qt::AlignRight);
    abas_->addTab(pg, "Usuários");
    QObject::connect(b, &QPushButton::clicked, this, [this] { DesconectarUsuarios(); });
  }

  void MontarConfiguracoes() {
    auto* pg = Nomear(new QWidget, "pgConfiguracoes");
    auto* v = new QVBoxLayout(pg);
    auto* gLog = new QGroupBox("Log", pg);
    auto* hl = new QHBoxLayout(gLog);
    // The positions are fixed: 0 is error, 1 is debug, 2 is warning. MostrarConfiguracoes and
    // Aplicar both index the array by this order.
    rgLog_[0] = Nomear(new QRadioButton("  Error", gLog), "rgLogError");
    rgLog_[1] = Nomear(new QRadioButton("  Debug", gLog), "rgLogDebug");
    rgLog_[2] = Nomear(new QRadioButton("  Warning", gLog), "rgLogWarning");
    for (auto* r : rgLog_) hl->addWidget(r);
    v->addWidget(gLog);
    auto* gSessao = new QGroupBox("Duração da Sessão dos Clientes", pg);
    auto* hs = new QHBoxLayout(gSessao);
    spSessao_ = Nomear(new QSpinBox(gSessao), "spSessaoCliente");
    // A spin box clamps what setValue gives it, so a stored duration of 0 shows as 1 and 150 shows
    // as 99. The next Aplicar then writes the clamped number.
    spSessao_->setRange(1, 99);
    hs->addWidget(spSessao_);
    hs->addWidget(new QLabel("minuto(s)", gSessao));
    hs->addStretch();
    v->addWidget(gSessao);
    auto* gCmd = new QGroupBox("Comandos", pg);
    auto* f = new QFormLayout(gCmd);
    seComandos_ = Nomear(new QSpinBox(gCmd), "SEComandoExecute");
    seComandos_->setRange(10, 200);
    edtTimeOutComando_ = Nomear(new QLineEdit(gCmd), "edtTimeOutComando");
    // The mask admits only digits around the colon, but a "0" position may also stay blank, so the
    // text is not guaranteed to be a complete time.
    edtTimeOutComando_->setInputMask("00:00");
    spTimeOutLista_ = Nomear(new QSpinBox(gCmd), "edtTimeOutListaComandos");
    spTimeOutLista_->setRange(1, 999);
    lblTimeOutLista_ = Nomear(new QLabel(gCmd), "lblTimeOutListaComandos");
    f->addRow("Número de Comandos em Execução :", seComandos_);
    f->addRow("Delta Time-Out de Comando : ", edtTimeOutComando_);
    f->addRow("Time-Out Lista de Comandos : ", spTimeOutLista_);
    f->addRow("", lblTimeOutLista_);
    v->addWidget(gCmd);
    cbxIntegrador_ = Nomear(new QCheckBox("Usar Integrador", pg), "cbxUsarIntegrador");
    cbxLogarConexoes_ = Nomear(new QCheckBox("Usar Log Conexões", pg), "cbxLogarConexoes");
    v->addWidget(cbxIntegrador_);
    v->addWidget(cbxLogarConexoes_);
    btnAplicar_ = Nomear(new QPushButton(" Aplicar", pg), "btnAplicar");
    v->addWidget(btnAplicar_, 0, Qt::AlignRight);
    v->addStretch();
    abas_->addTab(pg, "Configurações");
    // Any change reported on this page arms the apply button. MostrarConfiguracoes and a
    // successful Aplicar disarm it.
    pj::LigarAlteracoes(pg, [this] { btnAplicar_->setEnabled(true); });
    QObject::connect(btnAplicar_, &QPushButton::clicked, this, [this] { Aplicar(); });
    // This box acts as soon as it is clicked and does not wait for Aplicar, which neither reads
    // nor stores it. The clicked signal comes from the user's action, not from setChecked.
    QObject::connect(cbxLogarConexoes_, &QCheckBox::clicked, this,
                     [this](bool marcado) { dm_.logConexoes().SetLogLevel(marcado ? stError : stDebug); });
  }

  void MontarConexoes() {
    auto* pg = Nomear(new QWidget, "pgConexoes");
    auto* v = new QVBoxLayout(pg);
    auto* g = new QGroupBox("Conexão Servidor ActiveMQ", pg);
    auto* f = new QFormLayout(g);
    edtIP_ = Nomear(new QLineEdit(g), "edtIPActiveMQ");
    edtPorta_ = Nomear(new QLineEdit(g), "edtPortaActiveMQ");
    edtIdentificador_ = Nomear(new QLineEdit(g), "edtIdentificador");
    // The ActiveMQ address, port and identifier are for display only. On this page the user can
    // edit the log level and the two MapLink fields.
    for (auto* e : {edtIP_, edtPorta_, edtIdentificador_}) e->setReadOnly(true);
    lblAplicacao_ = Nomear(new QLabel("Desconhecido", g), "lblAplicacao");
    cbxNivelLog_ = Nomear(new QComboBox(g), "cbxNivelLog");
    // These texts serve as data too: SalvarActiveMQ stores the selected one in the INI file and
    // Restaura selects by exact text. Renaming an item means changing both ends.
    cbxNivelLog_->addItems({"stError", "stWarning", "stDebug"});
    f->addRow("Host :", edtIP_);
    f->addRow("Port :", edtPorta_);
    f->addRow("Identificador :", edtIdentificador_);
    f->addRow("Aplicação :", lblAplicacao_);
    f->addRow("Log :", cbxNivelLog_);
    v->addWidget(g);
    auto* gm = new QGroupBox("MapLink", pg);
    auto* fm = new QFormLayout(gm);
    edtIPMapLink_ = Nomear(new QLineEdit(gm), "edtIPServidorMaplink");
    edtPortaMapLink_ = Nomear(new QLineEdit(gm), "edtPortaMaplink");
    fm->addRow("Host :", edtIPMapLink_);
    fm->addRow("Port :", edtPortaMapLink_);
    v->addWidget(gm);
    auto* h = new QHBoxLayout;
    btnRestaura_ = Nomear(new QPushButton("Restaura", pg), "btnRestauraConfigActiveMQ");
    btnSalvar_ = Nomear(new QPushButton("Salvar", pg), "btnSalvarConfigActiveMQ");
    h->addStretch();
    h->addWidget(btnRestaura_);
    h->addWidget(btnSalvar_);
    v->addLayout(h);
    v->addStretch();
    abas_->addTab(pg, "Conexões");
    // Both buttons are armed together by a change, and both are disarmed once Salvar or Restaura
    // has succeeded.
    pj::LigarAlteracoes(pg, [this] {
      btnRestaura_->setEnabled(true);
      btnSalvar_->setEnabled(true);
    });
    QObject::connect(btnRestaura_, &QPushButton::clicked, this, [this] { Restaura(); });
    QObject::connect(btnSalvar_, &QPushButton::clicked, this, [this] { Salvar(); });
  }

  void MontarComandos() {
    auto* pg = Nomear(new QWidget, "pgComandos");
    auto* v = new QVBoxLayout(pg);
    grdComandos_ = Grade(pg, "grdComandos", {"Código", "Descrição", "Numero Série", "Data Hora TimeOut", "Status"});
    v->addWidget(grdComandos_);
    auto* b = Nomear(new QPushButton("  Cancela&r Comando", pg), "btCancelarComando");
    v->addWidget(b, 0, Qt::AlignRight);
    abas_->addTab(pg, "Comandos");
    QObject::connect(b, &QPushButton::clicked, this, [this] { CancelarComandos(); });
  }

  void MontarDebug() {
    pgDebug_ = Nomear(new QWidget, "pgDebug");
    auto* v = new QVBoxLayout(pgDebug_);
    auto* testar = Nomear(new QPushButton("Testar", pgDebug_), "btnTestar");
    auto* recriar = Nomear(new QPushButton("Recriar Client", pgDebug_), "btnRecriarClient");
    v->addWidget(testar);
    v->addWidget(recriar);
    QObject::connect(testar, &QPushButton::clicked, this, [this] {
      try {
        dm_.TestarConexaoDBC();
      } catch (const std::exception& e) {
        dm_.Log().AdicionarErroCritico(&e, "TestarConexDBC");
      }
    });
    QObject::connect(recriar, &QPushButton::clicked, this, [this] {
      // The thread is recreated in the callback and only on an explicit Yes; any other answer
      // leaves the current one running.
      pj::Perguntar(
          this, "Atenção",
          "Está ação irá descartar a thread de Comandos e criar uma nova\rDeseja realmente criar nova thread de "
          "envio para o DBD?",
          QMessageBox::Yes | QMessageBox::No,
          [this](QMessageBox::StandardButton b) {
            if (b != QMessageBox::Yes) return;
            try {
              dm_.RecriarThreadComandos();
            } catch (const std::exception&) {
              dm_.Log().Adicionar("ERRO AO RECRIAR SERVIÇO", true, {}, stError);
            }
          },
          QMessageBox::Warning);
    });
    // The other test buttons of the original act on fixed test records; only the development
    // setting would show them, and they take no part here.
    v->addStretch();
    abas_->addTab(pgDebug_, "Debug");
    // The tab is added in every case and its initial visibility follows the development setting.
    // MostrarAba needs the page to be in the tab widget already.
    pj::MostrarAba(abas_, pgDebug_, AmbienteDesenvolvimentoAtivo());
    pj::InstalarPaginaDebug(this, abas_, pgDebug_);
  }

  // Fills the status bar from left to right in call order. The second label keeps no pointer
  // because its text, the time the window was built, is never updated.
  void MontarStatus() {
    auto mk = [this](const char* nome, const QString& t) {
      auto* l = Nomear(new QLabel(t, this), nome);
      statusBar()->addWidget(l);
      return l;
    };
    pnl1_ = mk("pnl1", "0 Usuário Conectado");
    mk("pnl2", "Conectado desde : " + QDateTime::currentDateTime().toString("dd.MM.yy hh:mm:ss"));
    // This text stays until RedesenharComandos first finds a command route to report on.
    pnl3_ = mk("pnl3", "Inicializando processos");
  }

  // ---- lists
  // The logged users: one row per user code of the live sessions.
  void RedesenharUsuarios() {
    // The map merges sessions that share a user code and also sets the row order. Codes compare as
    // text, so "10" comes before "9".
    std::map<std::string, TLinhaUsuario> porCodigo;
    for (auto& s : dm_.ListaSessoes()) {
      if (!s) continue;
      const std::string codigo = TextoSessao(*s, "CODIGOUSUARIO");
      // Sessions without a user code or without a LOGIN value are left out of both the grid and
      // the count.
      if (codigo.empty() || !s->TemValor("LOGIN")) continue;
      TLinhaUsuario l{codigo, TextoSessao(*s, "NomeEmpresa"), TextoSessao(*s, "NomeUsuario"), {}, {}};
      double desde = 0;
      const auto v = s->Valor("DATAHORA_LOGIN");
      if (!v.SemValor()) v.ComoNumero(desde);
      // A login time that is missing or zero becomes an empty cell instead of a formatted zero
      // date.
      l.Desde = desde ? DiaHora(desde) : std::string();
      const auto ev = s->Valor("EventoRastreamento");
      const bool recebe = !ev.SemValor() && ev.Booleano();
      l.Eventos = recebe ? "Sim" : "Não";
      auto it = porCodigo.find(codigo);
      if (it == porCodigo.end() || it->second.Desde < l.Desde) porCodigo[codigo] = l;
    }
    std::vector<TLinhaUsuario> linhas;
    for (auto& [c, l] : porCodigo) linhas.push_back(l);
    // Leaving early when nothing changed keeps the user's check marks, selection and scroll
    // position across the half-second ticks. Any difference rebuilds the grid with the marks
    // cleared.
    if (linhas == usuarios_) return;
    usuarios_ = linhas;
    grdUsuarios_->clear();
    for (auto& l : linhas) {
      auto* it = new QTreeWidgetItem(grdUsuarios_, {Q(l.Codigo), Q(l.Empresa), Q(l.Usuario), Q(l.Desde), Q(l.Eventos)});
      it->setCheckState(0, Qt::Unchecked);
    }
    const size_t n = linhas.size();
    // The plural needs more than one user: 0 gives "0 Usuário Conectado" and 2 gives "2 Usuários
    // Conectados".
    pnl1_->setText(Q(fmt::format("{} Usuário{} Conectado{}", n, n > 1 ? "s" : "", n > 1 ? "s" : "")));
  }

  void RedesenharComandos() {
    auto rota = dm_.RotaComandos();
    // With no command route the grid and the status text stay as they were until a later tick.
    if (!rota) return;
    // Held in a local value, so the rows drawn and the count in the status bar come from the same
    // reading of the list.
    const auto entradas = rota->ListaComandos().Entradas();
    // Unlike the users grid, this one is rebuilt on every tick that finds a route, because there
    // is no comparison with the previous rows. Check marks therefore last no longer than the
    // current tick.
    grdComandos_->clear();
    for (auto& e : entradas) {
      auto* it = new QTreeWidgetItem(
          grdComandos_, {Q(e.Codigo), Q(e.Descricao), Q(e.NumeroSerie), Q(DiaHora(e.TimeOut)), Q(e.Status)});
      it->setCheckState(0, Qt::Unchecked);
    }
    // While the dispatch worker reads the open commands the list is not yet whole.
    pnl3_->setText(Q(rota->ListaComandos().LendoBanco() ? std::string("Lendo Dados BD")
                                                        : fmt::format("{} Comandos na Lista", entradas.size())));
  }

  std::vector<std::string> Marcados(QTreeWidget* g, bool todos) {
    std::vector<std::string> r;
    for (int i = 0; i < g->topLevelItemCount(); ++i)
      if (todos || g->topLevelItem(i)->checkState(0) == Qt::Checked) r.push_back(S(g->topLevelItem(i)->text(0)));
    return r;
  }

  void DesconectarUsuarios() {
    pj::PedirTexto(this, "Mensagem Logoff", "Mensagem Logoff", "Conexão Encerrada! Servidores em manutenção.", false,
                   [this](bool ok, const QString& mensagem) {
                     if (!ok) return;
                     dm_.Log().Adicionar("* * * * * * * * Forçar desconexão dos usuários via interface", true, {},
                                         stError);
                     // The marks are read when the message is confirmed, not when the button is
                     // pressed, so the grid's state at that moment decides who is disconnected.
                     for (auto& c : Marcados(grdUsuarios_, false)) {
                       try {
                         // stoi throws on text without a leading number or out of int range.
                         // Catching inside the loop lets the remaining users still be
                         // disconnected.
                         dm_.DesconectarUsuario(S(mensagem), std::stoi(c));
                       } catch (const std::exception& e) {
                         dm_.Log().AdicionarErroCritico(&e, "btnDesconectar");
                       }
                     }
                   });
  }

  // Converts the grid's codes and sends them as one request, whether they came from the marks or
  // from the whole list.
  void CancelarCodigos(const std::vector<std::string>& codigos) {
    ServidorDataBase_Intf::ListaComandosaCancelar lista;
    for (auto& c : codigos) {
      try {
        lista.Add(std::stoll(c));
      } catch (const std::exception& e) {
        // A row without a readable code cannot be cancelled; the others still are.
        dm_.LogComandos().AdicionarErroCritico(&e, "CancelarComandos [" + c + "]", false);
      }
    }
    // Nothing marked, or no readable code, means no request is made.
    if (lista.GetCount() > 0) dm_.CancelarComandos(lista);
  }

  void CancelarComandos() {
    // Without Shift the marked commands are cancelled at once, with no question. Holding Shift
    // brings up the choice between all, marked and none.
    if (!shift_) {
      CancelarCodigos(Marcados(grdComandos_, false));
      return;
    }
    // The rows as they are when the question is asked: a redraw meanwhile drops the marks.
    const auto todos = Marcados(grdComandos_, true), marcados = Marcados(grdComandos_, false);
    pj::Perguntar(this, "Cancelar Comandos",
                  "Deseja cancelar todos os comandos?\r\rPressione \"NÃO\" para cancelar apenas os comandos "
                  "selecionados\rPressiona \"CANCELAR\" para abortar o procedimento",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                  [this, todos, marcados](QMessageBox::StandardButton b) {
                    if (b == QMessageBox::Cancel) {
                      pj::Informar(this, "Cancelar Comandos", "O procedimento de cancelamento de comandos foi abortado",
                                   QMessageBox::Information);
                      return;
                    }
                    // Cancel has already returned, so any answer other than Yes means the marked
                    // rows only.
                    CancelarCodigos(b == QMessageBox::Yes ? todos : marcados);
                  });
  }

  // ---- settings
  void MostrarConfiguracoes() {
    plataforma::config::ArquivoIni ini(ctx_.ArquivoDat());
    const auto& c = dm_.Configuracoes();
    spSessao_->setValue(static_cast<int>(ini.LerInteiro("Sessao", "Duracao", c.DuracaoSessao)));
    mapHost_ = Q(ini.LerTexto("MapLink", "Host", "127.0.0.1"));
    mapPorta_ = Q(ini.LerTexto("MapLink", "Port", "11115"));
    // toInt gives 0 for text that is not a number, so "abc", "0" and "-5" all fall back to the
    // default port.
    if (mapPorta_.toInt() <= 0) mapPorta_ = "11115";
    spTimeOutLista_->setValue(static_cast<int>(ini.LerInteiro("TimeOutListaComando", "TimeOut", 55)));
    // Read back from the spin box so that the label matches the clamped value: 5000 in the file
    // shows as 999, and the label is worked out from 999.
    lblTimeOutLista_->setText(Q(TextoTimeOutListaComando(spTimeOutLista_->value())));
    // Taken from the data module rather than from the file, so the field shows the number in
    // force.
    seComandos_->setValue(dm_.NumeroComandos());
    edtTimeOutComando_->setText(Q(ini.LerTexto("DeltaTimeOutComando", "TimeOut", c.DeltaTimeOutComando)));
    cbxIntegrador_->setChecked(c.Integrador);
    switch (dm_.Log().LogLevel()) {
      case stError: rgLog_[0]->setChecked(true); break;
      case stDebug: rgLog_[1]->setChecked(true); break;
      default: rgLog_[2]->setChecked(true); break;
    }
    // Comes last so that the button ends up disabled even if filling the fields above triggered
    // the change callback.
    btnAplicar_->setEnabled(false);
  }

  // Writes the settings page to the INI file and puts the log levels and the number of commands
  // into effect. An exception partway skips the save and leaves the button enabled, but levels
  // already set on the loggers stay set.
  void Aplicar() {
    try {
      plataforma::config::ArquivoIni ini(ctx_.ArquivoDat());
      const TLogLevel nivel = rgLog_[0]->isChecked() ? stError : rgLog_[1]->isChecked() ? stDebug : stWarning;
      ini.GravarTexto("Log", "Level", NomeLogLevel(nivel));
      // One level goes to the whole list of loggers. The connections logger is absent because its
      // own check box controls it.
      for (TNorvaleLogger* l :
           {&dm_.Log(), &dm_.LogLogin(), &dm_.LogComandos(), &dm_.LogSetores(), &dm_.LogAlarmes(), &dm_.LogStatus(),
            &dm_.LogPeriodico(), &dm_.logRoterizacao(), &dm_.logEnvioMacro(), &dm_.logMapLink()})
        l->SetLogLevel(nivel);
      ini.GravarInteiro("Sessao", "Duracao", spSessao_->value());
      ini.GravarTexto("DeltaTimeOutComando", "TimeOut", S(edtTimeOutComando_->text()));
      ini.GravarInteiro("TimeOutListaComando", "TimeOut", spTimeOutLista_->value());
      // The list time-out as the data module keeps it: a time text from the seconds.
      lblTimeOutLista_->setText(Q(TextoTimeOutListaComando(spTimeOutLista_->value())));
      // Shares this function's INI object, so a single save at the end covers the ActiveMQ keys
      // too.
      SalvarActiveMQ(ini);
      dm_.DefinirNumeroComandos(seComandos_->value());
      // Stores what the data module reports after the change, not the spin box value, so the file
      // agrees with the number in use.
      ini.GravarInteiro("Comandos", "NumeroComandos", dm_.NumeroComandos());
      ini.GravarTexto("AcessoRemoto", "Integrador", cbxIntegrador_->isChecked() ? "1" : "0");
      ini.SalvarSeModificado();
      dm_.Log().Adicionar("Configurações Aplicadas com Sucesso!", true, {}, stError);
      btnAplicar_->setEnabled(false);
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, "btnAplicar");
    }
  }

  void SalvarActiveMQ(plataforma::config::ArquivoIni& ini) {
    ini.GravarTexto("ActiveMQ", "IP", S(edtIP_->text().trimmed()));
    ini.GravarTexto("ActiveMQ", "Porta", S(edtPorta_->text().trimmed()));
    ini.GravarTexto("ActiveMQ", "Identificador", S(edtIdentificador_->text().trimmed()));
    ini.GravarTexto("ActiveMQ", "LogLevel", S(cbxNivelLog_->currentText()));
  }

  void Salvar() {
    try {
      plataforma::config::ArquivoIni ini(ctx_.ArquivoDat());
      SalvarActiveMQ(ini);
      ini.GravarTexto("MapLink", "Host", S(edtIPMapLink_->text().trimmed()));
      ini.GravarTexto("MapLink", "Port", S(edtPortaMapLink_->text().trimmed()));
      ini.SalvarSeModificado();
      // The remembered values change only after the save has succeeded, so Restaura goes back to
      // the last saved address. If the save throws, they keep the earlier one.
      mapHost_ = edtIPMapLink_->text().trimmed();
      mapPorta_ = edtPortaMapLink_->text().trimmed();
      btnRestaura_->setEnabled(false);
      btnSalvar_->setEnabled(false);
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, "btnSalvarConfig");
    }
  }

  // Discards edits on the connections page. The ActiveMQ fields come from the data module's
  // configuration, the MapLink ones from mapHost_ and mapPorta_.
  void Restaura() {
    // Names the stage in progress, so that the log entry for an exception tells which group of
    // fields was being filled.
    std::string passo = "Atualizar Interface";
    try {
      const auto& c = dm_.Configuracoes();
      edtIP_->setText(Q(c.IpAMQ));
      edtPorta_->setText(QString::number(c.PortaAMQ));
      edtIdentificador_->setText(Q(c.IdentificadorAMQ));
      lblAplicacao_->setText(kAplicacao);
      const TLogLevel n = c.NivelLogAMQ;
      // Any level other than warning or debug is shown as stError.
      cbxNivelLog_->setCurrentText(n == stWarning ? "stWarning" : n == stDebug ? "stDebug" : "stError");
      passo = "Atualizar MapLink";
      edtIPMapLink_->setText(mapHost_);
      edtPortaMapLink_->setText(mapPorta_);
      passo = "Atualizar botoes";
      btnRestaura_->setEnabled(false);
      btnSalvar_->setEnabled(false);
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, "btnRestauraConfig." + passo);
    }
  }

  // Held by reference, as is the data module: both must outlive the window, whose timers, handlers
  // and destructor use them.
  plataforma::servico::Contexto& ctx_;
  TdmPrincipal& dm_;
  QTabWidget* abas_;
  QWidget* pgDebug_;
  QTreeWidget *grdUsuarios_, *grdComandos_;
  QRadioButton* rgLog_[3];
  QSpinBox *spSessao_, *seComandos_, *spTimeOutLista_;
  QLineEdit *edtTimeOutComando_, *edtIP_, *edtPorta_, *edtIdentificador_, *edtIPMapLink_, *edtPortaMapLink_;
  QLabel *lblTimeOutLista_, *lblAplicacao_, *pnl1_, *pnl3_;
  QCheckBox *cbxIntegrador_, *cbxLogarConexoes_;
  QComboBox* cbxNivelLog_;
  QPushButton *btnAplicar_, *btnRestaura_, *btnSalvar_;
  QTimer tmrUsuarios_, tmrComandos_;
  // MapLink host and port as last loaded or saved, not what is being typed.
  QString mapHost_, mapPorta_;
  // The rows now in the users grid, kept to compare with the next reading.
  std::vector<TLinhaUsuario> usuarios_;
  bool shift_ = false;
  FiltroShift* filtroShift_ = nullptr;
};

// Adapts the window to the service's interface. The window is a direct member, so it is built and
// destroyed together with this object.
class TJanela : public plataforma::servico::IJanela {
public:
  TJanela(plataforma::servico::Contexto& ctx, TdmPrincipal& dm) : w_(ctx, dm) {}

private:
  TfrmPrincipalServidorDB w_;
};

}  // namespace

// The window is already visible on return, since its constructor shows it. A QApplication must
// exist before the call, as Qt requires for any widget.
std::unique_ptr<plataforma::servico::IJanela> CriarJanela(plataforma::servico::Contexto& ctx, TdmPrincipal& dm) {
  return std::make_unique<TJanela>(ctx, dm);
}

}  // namespace dbclient::janela
