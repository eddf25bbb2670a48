/*
 * Lists the macro trees of one operation under two tabs, in edition and in force, and runs the
 * actions on the selected one. lista_ holds the operation's rows; tab and search text are only a
 * filter on it, and the grid is a copy refilled by Preencher(). Filling leaves the table's cursor
 * at the end, so an action takes the code from the grid and locates its row in lista_ before
 * reading or editing it. Actions that change data close and reopen lista_, then filter again. The
 * simulator action instead packs the selected tree into a binary frame and sends it over a local
 * TCP connection.
 */
#include "cliente/macros/arvore/unOperacoesMacros2.h"

#include "cliente/comum/uOperacaoDona.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTcpSocket>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/macros/arvore/unMacros2Edita.h"
#include "cliente/macros/arvore/uFontesClonagemMacros2.h"
#include "cliente/macros/arvore/unMacros2NosEdita.h"
#include "cliente/macros/arvore/unOperacoesStatusSetoresBrowse.h"
#include "cliente/base/unInformarDescricao.h"
#include "cliente/base/uSeguranca.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/base/unConfirmarSenhaTecnologia.h"
#include "plataforma/config/ini.h"
#include "plataforma/tabelas/filtro.h"
#include "contrato/macros/uMontarMacros.h"

namespace cliente {

namespace {

using tabelas::Tabela;
using tabelas::Valor;

QString Q(const Valor& v) { return QString::fromStdString(v.Nulo() ? std::string() : v.ComoTexto()); }
std::string T(const Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}
// Null reads as 0, so a caller for whom the two differ has to test Nulo() first, as the simulator
// does for STATUS.
int32_t I(const Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : static_cast<int32_t>(v.ComoInteiro());
}

// The unit whose tree the simulator shows, and the device and technology types it plays.
constexpr const char* kUnidadeSimulador = "K0000402";
constexpr const char* kTipoDispositivoSimulador = "11";
constexpr const char* kTecnologiaSimulador = "10";
// Used when the configuration gives no port for the simulator.
constexpr int kPortaSimulador = 729;
// How long a simulator just started may take to listen.
constexpr int kEsperaSimuladorMs = 3000;

}  // namespace

TfrmOperacoesMacros2::TfrmOperacoesMacros2(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmOperacoesMacros2"), dm_(dm) {
  // Drops the dialog's window flag so that the form can sit inside its parent instead of opening
  // as a window of its own.
  setWindowFlags(Qt::Widget);
  // The modal forms below are run through this replaceable function, so their outcome can be
  // supplied without exec(). Mensagem and PerguntarSimNao are called directly.
  MostrarDialogo = [](QDialog& d) { return d.exec() == QDialog::Accepted; };
  lista_ = std::make_unique<Tabela>("Macros2.Browse", dm_.RemoteAdapterDB());
  alarmes_ = std::make_unique<Tabela>("Operacoes.Macros2", dm_.RemoteAdapterDB());
  auto* v = new QVBoxLayout(this);
  auto* barra = new QHBoxLayout;
  auto botao = [&](const char* nome, const QString& texto, void (TfrmOperacoesMacros2::*acao)()) {
    auto* b = new QPushButton(texto, this);
    b->setObjectName(nome);
    // `acao` is captured by value because the connection outlives this constructor.
    connect(b, &QPushButton::clicked, this, [this, acao] { (this->*acao)(); });
    barra->addWidget(b);
  };
  botao("btnNovoMacro2", "Novo", &TfrmOperacoesMacros2::actNovoMacro2Execute);
  botao("btnEditaMacro2", "Editar", &TfrmOperacoesMacros2::actEditaMacro2Execute);
  botao("btnMostraMacro2", "Detalhes", &TfrmOperacoesMacros2::actMostraMacro2Execute);
  botao("btnApagaMacro2", "Apagar", &TfrmOperacoesMacros2::actApagaMacro2Execute);
  botao("btnClonarMacros2", "Clonar", &TfrmOperacoesMacros2::btnClonarMacros2Click);
  botao("btnEnviarMacro", "Enviar", &TfrmOperacoesMacros2::btnEnviarMacroClick);
  botao("bsSkinSpeedButton11", "Cadastrar Status", &TfrmOperacoesMacros2::bsSkinSpeedButton11Click);
  botao("btnSimuladorMacros", "Simulador de Macros", &TfrmOperacoesMacros2::btnSimuladorMacrosClick);
  edtProcurarMacro2 = new QLineEdit(this);
  edtProcurarMacro2->setObjectName("edtProcurarMacro2");
  edtProcurarMacro2->setMaxLength(250);
  connect(edtProcurarMacro2, &QLineEdit::returnPressed, this, [this] { Buscar(edtProcurarMacro2->text()); });
  barra->addWidget(edtProcurarMacro2, 1);
  v->addLayout(barra);
  pgcMacros2 = new QTabBar(this);
  pgcMacros2->setObjectName("pgcMacros2");
  pgcMacros2->addTab("Em Edição");
  pgcMacros2->addTab("Em Vigência");
  // Connected only after the tabs are added: the first addTab() already emits currentChanged, when
  // the grid does not exist and lista_ is not open.
  connect(pgcMacros2, &QTabBar::currentChanged, this, [this] { pgcMacros2Change(); });
  v->addWidget(pgcMacros2);
  grdOperacoesMacros2 = new QTableWidget(this);
  grdOperacoesMacros2->setObjectName("grdOperacoesMacros2");
  grdOperacoesMacros2->setColumnCount(4);
  // Same order as the field list in Preencher(); column 3, the activation date, is hidden there by
  // its index.
  grdOperacoesMacros2->setHorizontalHeaderLabels({"Descrição", "Versão", "CRC", "Data Ativação"});
  grdOperacoesMacros2->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdOperacoesMacros2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdOperacoesMacros2->horizontalHeader()->setStretchLastSection(true);
  auto* ativar = new QAction("Ativar Macro", this);
  ativar->setObjectName("acAtivaMacro");
  ativar->setShortcut(QKeySequence("Ctrl+Alt+A"));
  // The shortcut answers only while the focus is in this form or one of its children. No button is
  // made for activation here.
  ativar->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(ativar);
  connect(ativar, &QAction::triggered, this, [this] { acAtivaMacroExecute(); });
  connect(grdOperacoesMacros2, &QTableWidget::cellDoubleClicked, this, [this] { actEditaMacro2Execute(); });
  v->addWidget(grdOperacoesMacros2, 1);
  // Made inside the operation editor's tab, it lists that operation's trees straight away.
  if (auto* dona = OperacaoDona(this); dona && dona->CodigoOperacao() > 0) AbrirOperacao(dona->CodigoOperacao());
}

// Switches the list to another operation. The tab handler is called explicitly because
// setCurrentIndex(0) emits nothing when that tab is already current; coming from the other tab,
// the list is just filled twice.
void TfrmOperacoesMacros2::AbrirOperacao(int codigoOperacao) {
  codigoOperacao_ = codigoOperacao;
  lista_->Fechar();
  lista_->DefinirParametro("CODIGO_OPERACAO", Valor(codigoOperacao));
  lista_->Abrir();
  pgcMacros2->setCurrentIndex(0);
  pgcMacros2Change();
}

void TfrmOperacoesMacros2::pgcMacros2Change() {
  // The search does not carry over from one tab to the other.
  busca_.clear();
  Buscar({});
}

// Keeps the text in busca_ so that a later reload can repeat the same search. On the first tab,
// "rota" gives STATUS = 'E' AND DESCRICAO LIKE followed by the quoted ROTA; text made of blanks
// leaves the status condition alone.
void TfrmOperacoesMacros2::Buscar(const QString& texto) {
  busca_ = texto;
  std::string filtro = pgcMacros2->currentIndex() == 1 ? "STATUS = 'V'" : "STATUS = 'E'";
  // The typed text joins the filter only quoted.
  if (!texto.trimmed().isEmpty())
    filtro += " AND DESCRICAO LIKE " + tabelas::CitarContem(texto.toUpper().toStdString());
  lista_->DefinirFiltro(filtro);
  lista_->DefinirFiltrado(true);
  Preencher();
}

void TfrmOperacoesMacros2::Preencher() {
  // Read before the rows are cleared, since the code is kept in the grid itself. If that macro is
  // no longer listed, the first row is selected; an empty grid has no selection.
  const int atual = CodigoAtual();
  grdOperacoesMacros2->setColumnHidden(3, pgcMacros2->currentIndex() != 1);
  grdOperacoesMacros2->setRowCount(0);
  for (lista_->Primeiro(); !lista_->Eof(); lista_->Proximo()) {
    const int r = grdOperacoesMacros2->rowCount();
    grdOperacoesMacros2->insertRow(r);
    int c = 0;
    for (const char* campo : {"DESCRICAO", "VERSAO", "CRC", "DATAHORA_ATIVACAO"}) {
      auto* item = new QTableWidgetItem(Q(lista_->ValorCampo(campo)));
      // The code travels with the cell, which lets CodigoAtual() and SelecionarMacro() work
      // without the table's cursor.
      item->setData(Qt::UserRole, static_cast<qlonglong>(lista_->ValorCampo("CODIGO").ComoInteiro()));
      grdOperacoesMacros2->setItem(r, c++, item);
    }
  }
  if (!SelecionarMacro(atual) && grdOperacoesMacros2->rowCount() > 0) grdOperacoesMacros2->selectRow(0);
}

// Returns 0 when no row is selected, which the actions take as nothing to do.
int TfrmOperacoesMacros2::CodigoAtual() const {
  const int r = grdOperacoesMacros2->currentRow();
  if (r < 0 || !grdOperacoesMacros2->item(r, 0)) return 0;
  return grdOperacoesMacros2->item(r, 0)->data(Qt::UserRole).toInt();
}

// Code 0 matches no row, so refilling a grid that had no selection ends on its first row.
bool TfrmOperacoesMacros2::SelecionarMacro(int codigo) {
  for (int r = 0; r < grdOperacoesMacros2->rowCount(); ++r)
    if (codigo != 0 && grdOperacoesMacros2->item(r, 0)->data(Qt::UserRole).toInt() == codigo) {
      grdOperacoesMacros2->selectRow(r);
      return true;
    }
  return false;
}

// `modo` is 0 for a new tree, 1 for editing and 2 for details, as the callers below pass it. The
// list is reloaded even after a cancel, and the last search is applied again.
bool TfrmOperacoesMacros2::AbrirEditor(int codigo, int modo, const QString& descricao) {
  TfrmMacros2Edita editor(this, dm_, codigoOperacao_, codigo, modo, descricao);
  const bool ok = MostrarDialogo(editor);
  lista_->Fechar();
  lista_->Abrir();
  Buscar(busca_);
  return ok;
}

void TfrmOperacoesMacros2::actNovoMacro2Execute() {
  std::vector<std::string> nomes;
  // The filter is lifted so that names from both tabs, and those hidden by a search, reach the
  // name dialog. Its text is kept, and turning it on again restores the view.
  lista_->DefinirFiltrado(false);
  for (lista_->Primeiro(); !lista_->Eof(); lista_->Proximo())
    nomes.push_back(Q(lista_->ValorCampo("DESCRICAO")).toStdString());
  lista_->DefinirFiltrado(true);
  TfrmMacros2MacroEdita nome(this, std::move(nomes), {});
  if (!MostrarDialogo(nome)) return;
  // A new tree belongs to the first tab, so that one is shown before the editor opens with code 0.
  pgcMacros2->setCurrentIndex(0);
  AbrirEditor(0, 0, nome.edtDescricao->text());
}

void TfrmOperacoesMacros2::actEditaMacro2Execute() {
  const int codigo = CodigoAtual();
  if (codigo == 0 || !lista_->Localizar("CODIGO", {Valor(codigo)})) return;
  if (pgcMacros2->currentIndex() == 1) {
    // A tree in force whose version has a revision in edition: the edits reach only this one.
    const std::string versao = lista_->ValorCampo("VERSAO").ComoTexto();
    // Borrows the filter just to see whether an edition of the same version exists: for version 3
    // it reads STATUS = 'E' AND VERSAO = 3. Buscar() then puts back the tab's own filter, and the
    // macro is selected again before the message appears.
    lista_->DefinirFiltro("STATUS = 'E' AND VERSAO = " + versao);
    const bool emEdicao = !lista_->Vazia();
    Buscar(busca_);
    SelecionarMacro(codigo);
    if (emEdicao) Mensagem("As alterações efetuadas não serão replicadas na macro em Edição.", this);
  }
  AbrirEditor(codigo, 1, {});
}

void TfrmOperacoesMacros2::actMostraMacro2Execute() {
  if (const int codigo = CodigoAtual()) AbrirEditor(codigo, 2, {});
}

void TfrmOperacoesMacros2::actApagaMacro2Execute() {
  const int codigo = CodigoAtual();
  if (codigo == 0) return;
  // A macro with an alarm linked to it is refused before the user is asked anything. The table is
  // closed first so that it opens again with this macro's code.
  alarmes_->Fechar();
  alarmes_->DefinirParametro("CODIGO_MACRO", Valor(codigo));
  alarmes_->Abrir();
  if (!alarmes_->Vazia()) {
    Mensagem("Macro com alarme associado, não é possível excluir.", this);
    return;
  }
  if (!PerguntarSimNao("Deseja excluir o registro?", this) || !lista_->Localizar("CODIGO", {Valor(codigo)})) return;
  lista_->Editar();
  // The row is marked as deleted, not removed, and goes out as an ordinary update.
  lista_->DefinirValor("APAGADO", Valor("T"));
  lista_->Gravar();
  lista_->AplicarAtualizacoes();
  lista_->Fechar();
  lista_->Abrir();
  Buscar(busca_);
}

// Puts a tree in edition into force, or changes the activation date of one already in force.
// Password, date and time are all checked before the first row is edited, so a refusal up to that
// point leaves lista_ unchanged.
void TfrmOperacoesMacros2::acAtivaMacroExecute() {
  const int codigo = CodigoAtual();
  if (codigo == 0 || !lista_->Localizar("CODIGO", {Valor(codigo)})) return;
  TfrmConfirmarSenhaTecnologia d(this);
  d.setWindowTitle("Ativar Macro");
  d.CriarCamposAtivacao();
  d.EdtDataAtivacao->setText(QDate::currentDate().toString("dd/MM/yyyy"));
  d.EdtHoraAtivacao->setText(QTime::currentTime().toString("HH:mm"));
  if (!MostrarDialogo(d)) return;
  // A lock kept in clear, or none, opens nothing.
  const std::string armazenada = dm_.AbrirArquivoConfiguracao()->LerTexto("Seguranca", "SenhaAtivarMacro", "");
  if (!SenhaSegurancaConfere(d.EdtSenha->text().toStdString(), armazenada)) {
    Mensagem("Acesso Negado!", this);
    return;
  }
  // Parsing also checks the calendar: 31/02 has the right shape but is not a valid date.
  const QDate data = QDate::fromString(d.EdtDataAtivacao->text().trimmed(), "dd/MM/yyyy");
  if (!data.isValid()) {
    Mensagem("Verificar data de Ativação", this);
    return;
  }
  QTime hora = QTime::fromString(d.EdtHoraAtivacao->text().trimmed(), "HH:mm:ss");
  // The form is prefilled without seconds, so "08:30" fails the first pattern and is taken by this
  // one as 08:30:00.
  if (!hora.isValid()) hora = QTime::fromString(d.EdtHoraAtivacao->text().trimmed(), "HH:mm");
  if (!hora.isValid()) {
    Mensagem("Verificar hora de Ativação", this);
    return;
  }
  const Valor quando(data.toString("dd/MM/yyyy").toStdString() + " " + hora.toString("HH:mm:ss").toStdString());
  try {
    if (pgcMacros2->currentIndex() == 0) {
      // The tree in force of the same version is replaced.
      const std::string versao = lista_->ValorCampo("VERSAO").ComoTexto();
      lista_->DefinirFiltro("STATUS = 'V' AND VERSAO = " + versao);
      // Has no step to the next row: each pass takes its row out of the filter, so going back to
      // the first reaches the next one still in force. The loop ends when none remains.
      for (lista_->Primeiro(); !lista_->Eof();) {
        lista_->Editar();
        lista_->DefinirValor("STATUS", Valor("F"));
        lista_->DefinirValor("ALTERADO", Valor("T"));
        lista_->Gravar();  // the row leaves the filter
        lista_->Primeiro();
      }
      // The chosen row is still in edition and was hidden by the previous filter, so it has to be
      // located again under this one.
      lista_->DefinirFiltro("STATUS = 'E'");
      if (!lista_->Localizar("CODIGO", {Valor(codigo)})) return;
      lista_->Editar();
      lista_->DefinirValor("STATUS", Valor("V"));
    } else {
      lista_->Editar();
    }
    lista_->DefinirValor("DATAHORA_ATIVACAO", quando);
    lista_->Gravar();
    // Applied once for all the edits, so the replaced trees and the new one go out in the same
    // call.
    lista_->AplicarAtualizacoes();
  } catch (const std::exception& e) {
    // Discards the edits still pending, the replaced trees' included; Buscar() then restores the
    // filter changed above.
    lista_->CancelarAlteracoes();
    Buscar(busca_);
    Mensagem(QString::fromStdString(e.what()), this);
    return;
  }
  lista_->Fechar();
  lista_->Abrir();
  pgcMacros2->setCurrentIndex(1);
  // Called explicitly because the tab may already be the current one, in which case no signal
  // refills the grid.
  Buscar({});
  SelecionarMacro(codigo);
  // The activation has already been applied, so a failed send is reported without undoing it.
  Enviar(codigo, "");
}

// Blocks until the server call returns. Override cursors stack, so each path restores it exactly
// once, and the failing path does so before its message. The exception ends here: callers are not
// told about a failure.
void TfrmOperacoesMacros2::Enviar(int codigo, const std::string& unidades) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    dm_.ServidorDB().EnviarMacroVeiculosOperacao(codigoOperacao_, codigo, unidades);
    QApplication::restoreOverrideCursor();
  } catch (const std::exception& e) {
    QApplication::restoreOverrideCursor();
    // A send that failed says so (it was only logged before, and looked like success).
    dm_.Log().AdicionarErroCritico(&e, "EnviarMacro", false);
    Mensagem(QString::fromStdString(std::string("Erro ao enviar Macro: ") + e.what()), this);
  }
}

void TfrmOperacoesMacros2::btnEnviarMacroClick() {
  const int codigo = CodigoAtual();
  if (codigo == 0) return;
  TfrmInformarDescricao d(this);
  d.setWindowTitle("Informe");
  d.ckTodosDispositivos->setVisible(true);
  if (!MostrarDialogo(d)) return;
  // The box takes precedence: when it is ticked, whatever was typed is ignored.
  Enviar(codigo, d.ckTodosDispositivos->isChecked() ? std::string() : d.edtDescricao->text().toStdString());
}

void TfrmOperacoesMacros2::btnClonarMacros2Click() {
  // Must outlive the dialog: `fontes` is a reference into it, and Clonar() is called on it
  // afterwards.
  TFontesClonagemMacros2 clone(dm_.RemoteAdapterDB());
  Tabela& fontes = clone.Macros;
  std::vector<std::string> nomes;
  // As for a new macro, the names of both tabs are collected for the dialog.
  lista_->DefinirFiltrado(false);
  for (lista_->Primeiro(); !lista_->Eof(); lista_->Proximo())
    nomes.push_back(Q(lista_->ValorCampo("DESCRICAO")).toStdString());
  lista_->DefinirFiltrado(true);
  TfrmClonagemMacros2 d(this, std::move(nomes));
  for (fontes.Primeiro(); !fontes.Eof(); fontes.Proximo())
    d.cmbOriginal->addItem(Q(fontes.ValorCampo("DESCRICAO")) + " - OPERAÇÃO: " + Q(fontes.ValorCampo("OPERACAO")),
                           static_cast<qlonglong>(fontes.ValorCampo("CODIGO").ComoInteiro()));
  d.cmbOriginal->setCurrentIndex(0);
  const bool ok = MostrarDialogo(d);
  // With no source in the list there is no current data, and an accepted dialog clones nothing.
  if (ok && d.cmbOriginal->currentData().isValid()) {
    const auto r =
        clone.Clonar(dm_, d.cmbOriginal->currentData().toLongLong(), d.edtNovo->text().toStdString(), codigoOperacao_);
    lista_->Fechar();
    lista_->Abrir();
    if (r.Sucesso)
      Mensagem("Clonagem da macro concluída com sucesso.", this);
    else
      Mensagem(QString::fromStdString("Não foi possível clonar a macro: " + r.Erro), this);
  }
  // Runs after a cancel too: the screen goes back to the first tab with the search cleared.
  pgcMacros2->setCurrentIndex(0);
  Buscar({});
}

// Null until the button has made the window.
TfrmOperacoesStatusSetoresBrowse* TfrmOperacoesMacros2::StatusSetores() const { return statusSetores_.data(); }

void TfrmOperacoesMacros2::bsSkinSpeedButton11Click() {
  // The window is made on the first click and reused after that, so later clicks only bring it to
  // the front.
  if (!statusSetores_) {
    statusSetores_ = new TfrmOperacoesStatusSetoresBrowse(this, dm_);
    // Keeps it a separate window although this form is its parent.
    statusSetores_->setWindowFlags(Qt::Window);
    statusSetores_->AbrirOperacao(codigoOperacao_);
    // The technology current in the operation editor when the list is made (its flag catalogue).
    if (auto* dona = OperacaoDona(this)) {
      // Values already set on this screen win; the operation editor only fills in what is missing.
      if (CodigoTecnologia == 0) CodigoTecnologia = dona->CodigoTecnologia();
      if (DescricaoOperacao.isEmpty()) DescricaoOperacao = dona->DescricaoOperacao();
    }
    statusSetores_->CodigoTecnologia = CodigoTecnologia;
    statusSetores_->DescricaoOperacao = DescricaoOperacao;
  }
  statusSetores_->show();
  statusSetores_->raise();
}

// Plays the selected tree on the simulator: starts the program, builds the frame from the
// database, then connects and sends. Starting it first lets it load while the queries run.
void TfrmOperacoesMacros2::btnSimuladorMacrosClick() {
  const int codigo = CodigoAtual();
  if (codigo == 0 || !lista_->Localizar("CODIGO", {Valor(codigo)})) return;
  // The outside program, started as it is (no shell) and not waited for.
  const QString programa = QString::fromStdString((dm_.Opcoes().PastaPrograma / "Simulador" / "Simulador").string());
  const QFileInfo info(programa);
  // A program that is absent or fails to start does not end the action, as a simulator may already
  // be running. The result only decides how long connecting is retried.
  const bool iniciado = info.isFile() && info.isExecutable() && QProcess::startDetached(programa, {});
  auto db = dm_.RemoteAdapterDB();
  Tabela unidade("Macros2.Enviar_IdentificaVeiculo", db), arvore("Macros2.Enviar_Arvore", db),
      vis("Macros2.Enviar_Visibilidade", db), regras("Macros2.Enviar_VisibilidadeRegras", db),
      comando("Macros2.Enviar_Comando", db), status("Macros2.Enviar_Arvore_Status", db);
  std::string quadro;
  try {
    unidade.DefinirParametro("NUMERO_SERIE", Valor(kUnidadeSimulador));
    unidade.Abrir();
    if (unidade.Vazia()) {
      Mensagem("Veículo não identificado na base de dados", this);
      return;
    }
    unidade.Primeiro();
    const Valor versao = lista_->ValorCampo("VERSAO"), crc = lista_->ValorCampo("CRC");
    // The three queries share the version and CRC of the selected row, so items, rules and targets
    // describe the same tree.
    for (Tabela* t : {&arvore, &vis, &regras}) {
      t->DefinirParametro("VERSAO", versao);
      t->DefinirParametro("CRC", crc);
      t->Abrir();
    }
    comando.DefinirParametro("CODIGOTIPODISPOSITIVO", Valor(kTipoDispositivoSimulador));
    comando.Abrir();
    dbclient::TDadosMacro dados;
    // A null STATUS stays empty instead of passing through I(), which would turn it into a real
    // status 0.
    for (arvore.Primeiro(); !arvore.Eof(); arvore.Proximo())
      dados.Itens.push_back(
          {T(arvore, "POSICAO"), T(arvore, "TIPO"), T(arvore, "DESCRICAO"), T(arvore, "DESCRICAO_ATIVIDADE"),
           T(arvore, "TIPO_DADO"), T(arvore, "MASCARA"), T(arvore, "VALOR_DEFAULT"), I(arvore, "TAMANHO_MINIMO"),
           T(arvore, "VALOR"),
           arvore.ValorCampo("STATUS").Nulo() ? std::nullopt : std::optional<int32_t>(I(arvore, "STATUS"))});
    // The names cross here: the rows of `vis` become Regras, and those of `regras` become Alvos.
    for (vis.Primeiro(); !vis.Eof(); vis.Proximo())
      dados.Regras.push_back({T(vis, "POSICAO"), T(vis, "NOVA_VISIBILIDADE"), T(vis, "SALVAR_VISIBILIDADE_ATUAL"),
                              T(vis, "RESTAURAR_VISIBILIDADE_ANTERIOR")});
    for (regras.Primeiro(); !regras.Eof(); regras.Proximo())
      dados.Alvos.push_back({T(regras, "POSICAO"), T(regras, "POSICAO_MACRO_ARVOREVISIVEL"), T(regras, "INVISIVEL")});
    // The command of the first template, with that template's parameters in their order.
    comando.Primeiro();
    dbclient::TModeloComandoMacro modelo;
    modelo.Descricao = T(comando, "DESCRICAO");
    modelo.Identificador = T(comando, "IDENTIFICADOR");
    modelo.TimeOut = T(comando, "TIMEOUT_RECONEXAO");
    const int32_t primeiro = I(comando, "CODIGOCOMANDO");
    // Starts on the row just read, which also carries the first parameter, and stops at the first
    // different code. Codes 5, 5, 5, 8 give three parameters, so the rows must come grouped by
    // command.
    for (; !comando.Eof() && I(comando, "CODIGOCOMANDO") == primeiro; comando.Proximo())
      modelo.Parametros.push_back({T(comando, "ESCALA"), T(comando, "ARREDONDAMENTO"), T(comando, "TAMANHOBYTES"),
                                   T(comando, "TIPO_CAMPO"), T(comando, "VALORFIXO")});
    dados.Transferencia = std::move(modelo);
    // Holds `status` by reference, so it can be called only while that table is in scope. The
    // query is reopened for each status asked for.
    dados.FlagsStatus = [&status](int32_t codigoStatus) {
      std::vector<int32_t> r;
      status.Fechar();
      status.DefinirParametro("CODIGO_STATUS", Valor(codigoStatus));
      status.Abrir();
      for (status.Primeiro(); !status.Eof(); status.Proximo()) r.push_back(I(status, "POSICAO_VETOR"));
      return r;
    };
    dbclient::TProcessarMacros::TEntrada e;
    e.Versao = I(*lista_, "VERSAO");
    e.CRC = I(*lista_, "CRC");
    e.CodigoOperacao = I(*lista_, "CODIGO_OPERACAO");
    e.CodigoDispositivo = I(unidade, "CODIGO_DISPOSITIVO");
    e.CodigoVeiculo = I(unidade, "CODIGOVEICULO");
    e.IdentificadorDispositivo = kTipoDispositivoSimulador;
    e.IdentificadorTecnologia = kTecnologiaSimulador;
    e.NumeroSerie = T(unidade, "NUMERO_SERIE_MOBILE");
    dbclient::TProcessarMacros construtor(e, dados);
    auto transferencia = construtor.MontarComandos();
    transferencia->TunelOrigem = T(unidade, "IDENTIFICADOR_DISPOSITIVO");
    const std::string registroArvore = construtor.MontarMacro();
    const std::string registroVisibilidade = construtor.MontarVisibilidade();
    std::string& adicional = transferencia->InformacaoAdicional;
    // The count is taken after both records are built but written ahead of them, after whatever
    // MontarComandos() left in the field.
    const auto registros = static_cast<uint16_t>(construtor.Registros());
    // High byte first: 300 records give the bytes 1 and 44.
    adicional.push_back(static_cast<char>(registros >> 8));
    adicional.push_back(static_cast<char>(registros & 0xFF));
    adicional += registroArvore + registroVisibilidade;
    // The frame's length field has two bytes, so 65535 is the most it can express. The exception
    // goes to the handler below, which logs and shows it.
    if (adicional.size() > 0xFFFF) throw dbclient::EMacroInvalida("Macro maior que o quadro do simulador");
    // 'p', 7, the two-byte length (high byte first), the additional information.
    quadro = "p";
    quadro.push_back(7);
    quadro.push_back(static_cast<char>((adicional.size() >> 8) & 0xFF));
    quadro.push_back(static_cast<char>(adicional.size() & 0xFF));
    quadro += adicional;
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "SimuladorMacros", false);
    Mensagem(QString::fromStdString(e.what()), this);
    return;
  }
  const int porta = static_cast<int>(dm_.AbrirArquivoConfiguracao()->LerInteiro("Simulador", "Porta", kPortaSimulador));
  QTcpSocket socket;
  // A simulator just started may not listen yet: it is tried again until it does or the wait ends.
  QDeadlineTimer prazo(iniciado ? kEsperaSimuladorMs : 0);
  for (;;) {
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(porta));
    // Each attempt may last at least a second, even near the deadline: one begun at 2900 ms can
    // run until 3900 ms.
    if (socket.waitForConnected(static_cast<int>(std::max<qint64>(prazo.remainingTime(), 1000))) || prazo.hasExpired())
      break;
    // Returns the socket to its unconnected state, which the next connectToHost() needs.
    socket.abort();
  }
  if (socket.state() != QAbstractSocket::ConnectedState) {
    // Tells a timeout from any other connection error, which decides the message; it is read
    // before abort() resets the socket.
    const bool recusado = socket.error() != QAbstractSocket::SocketTimeoutError;
    socket.abort();
    Mensagem(recusado ? "Não foi possível estabelecer uma conexão com o servidor! Tente novamente!"
                      : "Simulador não conectado",
             this);
    return;
  }
  // write() may only queue the bytes, so success also requires waitForBytesWritten(), given up to
  // three seconds. The length is passed explicitly because the frame can contain zero bytes.
  const bool enviado =
      socket.write(quadro.data(), static_cast<qint64>(quadro.size())) == static_cast<qint64>(quadro.size()) &&
      socket.waitForBytesWritten(3000);
  socket.disconnectFromHost();
  // The disconnection may already be complete, and Qt does not allow waiting for it in the
  // unconnected state.
  if (socket.state() != QAbstractSocket::UnconnectedState) socket.waitForDisconnected(1000);
  if (!enviado) Mensagem("Não foi possível estabelecer uma conexão com o servidor! Tente novamente!", this);
}

// Registers both screens under their class names so that they can be created by name. The
// factories keep a reference to `dm`, which must live as long as they can be called; each new form
// is handed `dono` as its owner.
void RegistrarTelaOperacoesMacros2(TdmPrincipal& dm) {
  TfrmFormSkinMDI::RegistrarClasse(
      "TfrmOperacoesMacros2", [&dm](QWidget* dono) -> TfrmFormSkin* { return new TfrmOperacoesMacros2(dono, dm); });
  // The sector-status list, for the screens that open it by name (the operation comes after).
  TfrmFormSkinMDI::RegistrarClasse("TfrmOperacoesStatusSetoresBrowse", [&dm](QWidget* dono) -> TfrmFormSkin* {
    return new TfrmOperacoesStatusSetoresBrowse(dono, dm);
  });
}

}  // namespace cliente
