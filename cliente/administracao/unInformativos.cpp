/*
 * Lists notices, edits one of them together with the companies that see it, and tells the
 * application server after a save or a deletion. The list opens the editor through a factory and
 * reloads its grid afterwards. The editor works on a master table and a detail table of companies
 * joined by the notice's code, so a new notice needs a key before companies can be added. Its
 * dates and its all-companies box are carried by hand between controls and table, on load and on
 * save. The server is called last, once the change is stored.
 */
#include "cliente/administracao/unInformativos.h"

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/administracao/unJustificativas.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/base/datahora.h"

namespace cliente {

using tabelas::Valor;

namespace {

// A provider function, when set, wins over the fixed source. It is asked again at each call, so
// each table gets whatever it returns at that moment.
std::shared_ptr<tabelas::FonteDados> Fonte() {
  auto& s = ServicosListas();
  return s.ObterFonte ? s.ObterFonte() : s.Fonte;
}

// Answers 0 when there is no main module, so callers need no null test.
int EmpresaLogada() {
  auto* dm = ServicosListas().Modulo;
  return dm ? dm->CodigoEmpresa() : 0;
}

// A row being inserted counts as being edited, so the save does not call Editar on top of an
// insertion.
bool EmEdicao(const tabelas::Tabela& t) {
  return t.Estado() == tabelas::EstadoTabela::Edicao || t.Estado() == tabelas::EstadoTabela::Insercao;
}

// A date typed as day/month/four-digit year; nullopt when the text is not one.
std::optional<TDateTime> LerData(const QString& texto) {
  // The input mask leaves its slashes in an untouched field, so an empty date arrives as "//" and
  // fails here just as an impossible one like 31/02/2024 does; the caller refuses both in the same
  // way.
  const QDate d = QDate::fromString(texto.trimmed(), "dd/MM/yyyy");
  if (!d.isValid()) return std::nullopt;
  return plataforma::CodificarData(d.year(), d.month(), d.day());
}

// Null becomes an empty field instead of a formatted zero date. The pattern must give the same
// day/month/year order that LerData parses, since the save reads the text back; here the month is
// "mm", while Qt's pattern needs "MM".
QString TextoData(const Valor& v) {
  if (v.Nulo()) return {};
  return QString::fromStdString(plataforma::FormatarDataHora("dd/mm/yyyy", v.ComoDecimal()));
}

// A read-only grid that selects one whole row at a time, since the add and remove buttons act on a
// single record. The caller still has to give it a model.
QTableView* NovaGrade(QWidget* pai, const char* nome) {
  auto* g = new QTableView(pai);
  g->setObjectName(nome);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->setVisible(false);
  g->horizontalHeader()->setStretchLastSection(true);
  return g;
}

// The grid's current row follows the table's cursor, and a click moves the cursor.
void SeguirCursor(QTableView* grade, tabelas::Tabela& tabela) {
  // Model rows count from 0 and table records from 1, so a click on the first row goes to record
  // 1. The table is captured by reference and must live as long as the grid can be clicked.
  QObject::connect(grade, &QTableView::clicked, grade, [&tabela](const QModelIndex& i) {
    if (i.isValid() && tabela.Ativa()) tabela.IrParaRegistro(i.row() + 1);
  });
}

}  // namespace

// Does nothing when there is no main module, so a save or deletion still completes without the
// server being told.
void ProcessarInformativos(const sdb::TInformativos& informativo) {
  if (auto* dm = ServicosListas().Modulo) dm->ServidorDB().ProcessarInformativos(&informativo);
}

// ---- list -------------------------------------------------------------------------------------

TfrmInformativosBrowse::TfrmInformativosBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmInformativosBrowse", "Informativos.Browse") {
  setWindowTitle("Informativos");
  SetFormEdicao([](QWidget* d, int codigo, const QVariantList& valores, int modo) -> TfrmFormSkinEdit* {
    return new TfrmInformativosEdit(d, codigo, valores, modo);
  });
  // Drops every connection these actions already have to this form before binding its own
  // handlers; otherwise one click could run the base's handler as well as the one below.
  for (QAction* a : {actNovo, actEdita, actMostra, actApagar}) disconnect(a, &QAction::triggered, this, nullptr);
  connect(actNovo, &QAction::triggered, this, [this] { actNovoExecute(); });
  connect(actEdita, &QAction::triggered, this, [this] { actEditaExecute(); });
  connect(actMostra, &QAction::triggered, this, [this] { actMostraExecute(); });
  connect(actApagar, &QAction::triggered, this, [this] { actApagarExecute(); });
}

void TfrmInformativosBrowse::showEvent(QShowEvent* e) {
  // The list keeps no stored layout and hides no buttons: its own show replaces the base's.
  TfrmFormSkin::showEvent(e);
  // A form gets a show event each time it reappears; the flag limits loading to the first, so
  // hiding and showing it keeps the rows and the cursor.
  if (mostrado_) return;
  mostrado_ = true;
  FormShow();
}

// Closes and reopens the table so that the rows are read afresh. A failure is logged and passed to
// TratarErroConexao, and the lines after the handler still run, leaving title, total and buttons
// in step with whatever the table holds.
void TfrmInformativosBrowse::FormShow() {
  try {
    tblLista().Fechar();
    tblLista().Abrir();
    tblLista().Primeiro();
    Modelo().Recarregar();
    // Its own show replaces the base's, which lays the columns out: the hidden fields stay hidden.
    Modelo().ConfigurarColunas(*grdLista);
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("TfrmInformativosBrowse.FormShow", &e);
    TratarErroConexao(e);
  }
  // Enabled even for an empty list: Abrir answers with a message when there is no record to edit.
  btnEdita->setEnabled(true);
  TituloRelatorio = "Informativos para Clientes";
  MostrarTotalRegistros();
  acListaUpdate();
}

// Printing needs an open table with at least one row. The button copies the action's state, so
// this has to run after whatever may change the row count: loading, editing and deleting.
void TfrmInformativosBrowse::acListaUpdate() {
  actImprimir->setEnabled(tblLista().Ativa() && !tblLista().Vazia());
  btnImprimir->setEnabled(actImprimir->isEnabled());
}

// Shared path of the three opening actions. Mode 0 (new) needs no current record and passes code
// 0; modes 1 (edit) and 2 (show) need a row with a code, or the given message is shown and nothing
// opens.
void TfrmInformativosBrowse::Abrir(int modo, const char* semRegistro) {
  int codigo = 0;
  if (modo != 0) {
    const bool nulo = !tblLista().Ativa() || tblLista().Vazia() || tblLista().ValorCampo("CODIGO").Nulo();
    if (nulo) {
      Mensagem(semRegistro, this);
      return;
    }
    codigo = static_cast<int>(tblLista().ValorCampo("CODIGO").ComoInteiro());
  }
  // The list is not repainted until this method ends. The guard's destructor turns painting back
  // on at every way out, an exception included; without it a failed edit would leave the list
  // frozen.
  setUpdatesEnabled(false);
  struct Final {
    QWidget* w;
    ~Final() { w->setUpdatesEnabled(true); }
  } final{this};
  AbrirEdicao({}, modo, codigo);
  // The editor may have changed the rows, so the model is refreshed before the guard lets the list
  // paint again.
  Modelo().Recarregar();
  acListaUpdate();
}

void TfrmInformativosBrowse::actNovoExecute() { Abrir(0, ""); }
void TfrmInformativosBrowse::actEditaExecute() { Abrir(1, "Nenhum registro para Editar."); }
void TfrmInformativosBrowse::actMostraExecute() { Abrir(2, "Nenhum registro para Mostrar."); }

// Asks first, then deletes the current row, applies the deletion and tells the server. An empty
// list or a refusal returns early; after an error the grid and total are still refreshed below.
void TfrmInformativosBrowse::actApagarExecute() {
  try {
    if (!tblLista().Ativa() || tblLista().Vazia() || tblLista().ValorCampo("CODIGO").Nulo()) {
      Mensagem("Nenhum registro para Apagar.", this);
      return;
    }
    const QString codigo = QString::fromStdString(tblLista().ValorCampo("CODIGO").ComoTexto());
    if (Confirmar(Formatar("Deseja apagar o registro: %s ?", {codigo}), this) != 1) return;
    try {
      tblLista().Excluir();
      tblLista().AplicarAtualizacoes();
    } catch (...) {
      // Drops the pending deletion, so that the row does not stay gone from the list while the
      // database still has it; the rethrow then leads to the logging below.
      tblLista().CancelarAlteracoes();
      throw;
    }
    // The clients reload their notices: an empty notice reaches every session.
    sdb::TInformativos vazio;
    // Outside the inner try on purpose of order: by now the deletion is applied, so a failure of
    // this call is logged but does not bring the notice back.
    ProcessarInformativos(vazio);
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("TfrmInformativosBrowse.actApagarExecute", &e);
    TratarErroConexao(e);
  }
  Modelo().Recarregar();
  MostrarTotalRegistros();
  acListaUpdate();
}

// ---- editor -----------------------------------------------------------------------------------

TfrmInformativosEdit::TfrmInformativosEdit(QWidget* dono, int codigo, QVariantList valores, int modo)
    : TfrmFormSkinEdit(dono, "TfrmInformativosEdit", codigo, std::move(valores), modo) {
  setWindowTitle("Informativos");
  qryInformativos_ = std::make_unique<tabelas::Tabela>("Informativos.Edita", Fonte());
  qryEmpresas_ = std::make_unique<tabelas::Tabela>("Informativos.ListaEmpresas", Fonte());
  qryInformativosEmpresas_ = std::make_unique<tabelas::Tabela>("Informativos.Informativos_Empresas", Fonte());
  // Same query as the list: the save looks through these rows for another notice with the same
  // description.
  qryVerifica_ = std::make_unique<tabelas::Tabela>("Informativos.Browse", Fonte());
  // Ties the company rows to the notice: CODIGO here matches CODIGOINFORMATIVO there, so the
  // detail shows the companies of the current notice.
  qryInformativosEmpresas_->DefinirMestre(*qryInformativos_, "CODIGO", "CODIGOINFORMATIVO");
  DefinirTabela(qryInformativos_.get());

  auto* corpo = new QWidget(this);
  auto* grade = new QGridLayout(corpo);
  grade->addWidget(new QLabel("Descrição", corpo), 0, 0);
  edtDescricao = new QLineEdit(corpo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(64);
  grade->addWidget(edtDescricao, 0, 1, 1, 3);
  grade->addWidget(new QLabel("Mensagem", corpo), 1, 0);
  edtMensagem = new QPlainTextEdit(corpo);
  edtMensagem->setObjectName("edtMensagem");
  grade->addWidget(edtMensagem, 1, 1, 1, 3);
  grade->addWidget(new QLabel("Início da Exibição", corpo), 2, 0);
  edtInicioExibicao = new QLineEdit(corpo);
  edtInicioExibicao->setObjectName("edtInicioExibicao");
  edtInicioExibicao->setInputMask("99/99/9999;_");
  grade->addWidget(edtInicioExibicao, 2, 1);
  grade->addWidget(new QLabel("Fim da Exibição", corpo), 2, 2);
  edtFimExibicao = new QLineEdit(corpo);
  edtFimExibicao->setObjectName("edtFimExibicao");
  edtFimExibicao->setInputMask("99/99/9999;_");
  grade->addWidget(edtFimExibicao, 2, 3);
  chkBroadcast = new QCheckBox("Exibir para todas as empresas", corpo);
  chkBroadcast->setObjectName("chkBroadcast");
  chkBroadcast->setChecked(true);
  grade->addWidget(chkBroadcast, 3, 0, 1, 4);

  auto* empresas = new QHBoxLayout;
  gbDestino = new QGroupBox("Empresas para Exibir", corpo);
  grdDestino = NovaGrade(gbDestino, "grdDestino");
  (new QVBoxLayout(gbDestino))->addWidget(grdDestino);
  auto* botoes = new QVBoxLayout;
  // The chosen companies stand on the left and the available ones on the right, so "<<" adds and
  // ">>" removes.
  btnAdicionarEmpresa = new QPushButton("<<", corpo);
  btnAdicionarEmpresa->setObjectName("btnAdicionarEmpresa");
  btnRemoverEmpresa = new QPushButton(">>", corpo);
  btnRemoverEmpresa->setObjectName("btnRemoverEmpresa");
  botoes->addStretch();
  botoes->addWidget(btnAdicionarEmpresa);
  botoes->addWidget(btnRemoverEmpresa);
  botoes->addStretch();
  gbOrigem = new QGroupBox("Empresas Disponíveis", corpo);
  grdOrigem = NovaGrade(gbOrigem, "grdOrigem");
  (new QVBoxLayout(gbOrigem))->addWidget(grdOrigem);
  empresas->addWidget(gbDestino);
  empresas->addLayout(botoes);
  empresas->addWidget(gbOrigem);
  grade->addLayout(empresas, 4, 0, 1, 4);
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo);

  mdlOrigem_ = std::make_unique<ModeloTabela>(*qryEmpresas_);
  mdlDestino_ = std::make_unique<ModeloTabela>(*qryInformativosEmpresas_);
  grdOrigem->setModel(mdlOrigem_.get());
  grdDestino->setModel(mdlDestino_.get());
  SeguirCursor(grdOrigem, *qryEmpresas_);
  SeguirCursor(grdDestino, *qryInformativosEmpresas_);

  // Just these two fields are bound to columns. FormShow fills the dates and the box, and
  // actGravarExecute writes them back; a new control needs one way or the other.
  Ligar(edtDescricao, "DESCRICAO");
  Ligar(edtMensagem, "MENSAGEM");
  connect(btnAdicionarEmpresa, &QPushButton::clicked, this, [this] { btnAdicionarEmpresaClick(); });
  connect(btnRemoverEmpresa, &QPushButton::clicked, this, [this] { btnRemoverEmpresaClick(); });
  // Uses clicked, not toggled: the setChecked calls in FormShow must not run chkBroadcastClick,
  // which deletes the chosen companies when the box is checked.
  connect(chkBroadcast, &QCheckBox::clicked, this, [this] { chkBroadcastClick(); });
}

// Members are destroyed before the base class deletes the child widgets, so the grids outlive both
// models and tables and must let go of the models here.
TfrmInformativosEdit::~TfrmInformativosEdit() {
  // The grids' models go before the tables they show.
  grdOrigem->setModel(nullptr);
  grdDestino->setModel(nullptr);
}

void TfrmInformativosEdit::CarregarDados() { FormShow(); }

// Loads the notice for Codigo, or starts a new one when the code is not positive or finds no row.
// Either way the master ends in edit state, and the grids are refreshed once both company tables
// are positioned.
void TfrmInformativosEdit::FormShow() {
  qryInformativos_->Fechar();
  qryInformativos_->DefinirParametro("CODIGO", Valor(Codigo));
  qryInformativos_->Abrir();
  if (Codigo > 0 && !qryInformativos_->Vazia()) {
    qryInformativos_->Editar();
    chkBroadcast->setChecked(qryInformativos_->ValorCampo("BROADCAST").ComoTexto() == "T");
  } else {
    // Posted at once under a temporary key, so that the chosen companies have a row to follow.
    qryInformativos_->Acrescentar();
    qryInformativos_->DefinirValor("CODIGO", Valor(qryInformativos_->ProximaChaveTemporaria()));
    // Posting fixes the key that the company rows refer to; the row is then reopened for editing
    // so that the save can fill in the other fields.
    qryInformativos_->Gravar();
    qryInformativos_->Editar();
    chkBroadcast->setChecked(true);
  }
  edtInicioExibicao->setText(TextoData(qryInformativos_->ValorCampo("INICIO_EXIBICAO")));
  edtFimExibicao->setText(TextoData(qryInformativos_->ValorCampo("FIM_EXIBICAO")));
  qryInformativosEmpresas_->Primeiro();
  qryEmpresas_->Fechar();
  qryEmpresas_->Abrir();
  qryEmpresas_->OrdenarPor("DESCRICAO");
  qryEmpresas_->Primeiro();
  mdlOrigem_->Recarregar();
  mdlDestino_->Recarregar();
  mdlOrigem_->ConfigurarColunas(*grdOrigem);
  mdlDestino_->ConfigurarColunas(*grdDestino);
  HabilitarEmpresas();
  // Has to follow HabilitarEmpresas, which would enable the two buttons again for a notice limited
  // to some companies.
  if (Modo == 2) {
    chkBroadcast->setEnabled(false);
    btnAdicionarEmpresa->setEnabled(false);
    btnRemoverEmpresa->setEnabled(false);
  }
  qryVerifica_->Fechar();
  qryVerifica_->Abrir();
  ExibirCampos();
}

// The company controls are usable only while the box is unchecked; a notice for all companies has
// no list to choose.
void TfrmInformativosEdit::HabilitarEmpresas() {
  const bool escolher = !chkBroadcast->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{btnAdicionarEmpresa, btnRemoverEmpresa, grdOrigem, grdDestino,
                                                    gbOrigem, gbDestino})
    w->setEnabled(escolher);
}

// Copies the current available company into the chosen list, unless its code is already there. The
// available list keeps the company, so with 3 and 7 chosen, adding 7 again changes nothing and
// leaves the cursor on the existing row.
void TfrmInformativosEdit::btnAdicionarEmpresaClick() {
  if (!qryEmpresas_->Ativa() || qryEmpresas_->Vazia()) return;
  const Valor empresa = qryEmpresas_->ValorCampo("CODIGO");
  auto& destino = *qryInformativosEmpresas_;
  for (int i = 1; i <= destino.QuantidadeRegistros(); ++i) {
    destino.IrParaRegistro(i);
    if (destino.ValorCampo("CODIGOEMPRESA").ComoInteiro() == empresa.ComoInteiro()) return;
  }
  destino.Acrescentar();
  destino.DefinirValor("CODIGOEMPRESA", empresa);
  destino.DefinirValor("DESCRICAO", qryEmpresas_->ValorCampo("DESCRICAO"));
  destino.Gravar();
  mdlDestino_->Recarregar();
}

// Removes the record under the cursor, which a click on the left grid sets.
void TfrmInformativosEdit::btnRemoverEmpresaClick() {
  if (qryInformativosEmpresas_->Vazia()) return;
  qryInformativosEmpresas_->Excluir();
  mdlDestino_->Recarregar();
}

// Checking the box empties the chosen list, so a notice for all companies keeps no company rows.
// Unchecking only enables the controls again; the earlier choices do not come back.
void TfrmInformativosEdit::chkBroadcastClick() {
  if (chkBroadcast->isChecked())
    while (!qryInformativosEmpresas_->Vazia()) {
      qryInformativosEmpresas_->Primeiro();
      qryInformativosEmpresas_->Excluir();
    }
  mdlDestino_->Recarregar();
  HabilitarEmpresas();
}

// Validates in screen order and stops at the first problem, with its message and the focus on the
// field. No field is written until every check has passed, so a refused save leaves the notice as
// it was.
void TfrmInformativosEdit::actGravarExecute() {
  auto recusar = [this](const QString& texto, QWidget* foco) {
    Mensagem(texto, this);
    if (foco) foco->setFocus();
  };
  const QString descricao = edtDescricao->text();
  if (descricao.isEmpty()) return recusar("O campo \"Descrição\" deve ser preenchido.", edtDescricao);
  const Valor& guardada = qryInformativos_->ValorOriginal("DESCRICAO");
  // The search for duplicates runs only when the description differs from the stored one. This
  // test is case-sensitive, so turning "Aviso" into "AVISO" does start the search, but the
  // notice's own row is skipped there by its code.
  if (guardada.Nulo() || QString::fromStdString(guardada.ComoTexto()) != descricao) {
    if (!qryVerifica_->Ativa()) qryVerifica_->Abrir();
    const int codigo = qryInformativos_->ValorCampo("CODIGO").Nulo()
                           ? 0
                           : static_cast<int>(qryInformativos_->ValorCampo("CODIGO").ComoInteiro());
    for (int i = 1; i <= qryVerifica_->QuantidadeRegistros(); ++i) {
      qryVerifica_->IrParaRegistro(i);
      // Only a positive code identifies the notice's own row; with 0 or less no row is skipped.
      if (qryVerifica_->ValorCampo("CODIGO").ComoInteiro() == codigo && codigo > 0) continue;
      if (QString::fromStdString(qryVerifica_->ValorCampo("DESCRICAO").ComoTexto())
              .compare(descricao, Qt::CaseInsensitive) == 0)
        return recusar("Já existe um informativo com esta descrição!", edtDescricao);
    }
  }
  if (edtMensagem->toPlainText().isEmpty()) return recusar("O campo \"Mensagem\" deve ser preenchido", edtMensagem);
  const auto inicio = LerData(edtInicioExibicao->text());
  if (!inicio) return recusar("O campo \"Início da Exibição\" deve ser preenchido", edtInicioExibicao);
  const auto fim = LerData(edtFimExibicao->text());
  if (!fim) return recusar("O campo \"Fim da Exibição\" deve ser preenchido", edtFimExibicao);
  // A one-day period passes: 10/05/2024 to 10/05/2024 is accepted, and only a start after the end
  // is refused.
  if (*inicio > *fim)
    return recusar("O \"Início da Exibição\" deve ser anterior ao \"Fim da Exibição\"", edtInicioExibicao);
  if (!chkBroadcast->isChecked() && qryInformativosEmpresas_->Vazia())
    return recusar("Informe quais empresas verão esse informativo", nullptr);

  if (!EmEdicao(*qryInformativos_)) qryInformativos_->Editar();
  qryInformativos_->DefinirValor("DESCRICAO", Valor(descricao.toStdString()));
  qryInformativos_->DefinirValor("MENSAGEM", Valor(edtMensagem->toPlainText().toStdString()));
  qryInformativos_->DefinirValor("INICIO_EXIBICAO", Valor(*inicio));
  qryInformativos_->DefinirValor("FIM_EXIBICAO", Valor(*fim));
  qryInformativos_->DefinirValor("BROADCAST", Valor(chkBroadcast->isChecked() ? "T" : "F"));

  // Filled from the controls and company tables before the base's save, so nothing that save does
  // to them can alter what the server is told.
  sdb::TInformativos informativo;
  informativo.CodEmpresa = EmpresaLogada();
  informativo.DataHoraIni = *inicio;
  informativo.DataHoraFim = *fim;
  informativo.Mensagem = edtMensagem->toPlainText().toStdString();
  auto& lista = informativo.GetEmpresas();
  // The stored notice says "all" with BROADCAST alone, but the server's message lists codes: with
  // companies 1, 2 and 5 available, all three are added. Otherwise only the chosen ones go.
  if (chkBroadcast->isChecked()) {
    if (!qryEmpresas_->Ativa()) qryEmpresas_->Abrir();
    for (int i = 1; i <= qryEmpresas_->QuantidadeRegistros(); ++i)
      lista.Add(static_cast<int32_t>(qryEmpresas_->ValorNaLinha(i, qryEmpresas_->IndiceCampo("CODIGO")).ComoInteiro()));
  } else {
    for (int i = 1; i <= qryInformativosEmpresas_->QuantidadeRegistros(); ++i)
      lista.Add(static_cast<int32_t>(
          qryInformativosEmpresas_->ValorNaLinha(i, qryInformativosEmpresas_->IndiceCampo("CODIGOEMPRESA"))
              .ComoInteiro()));
  }
  // Stored first: a failed warning leaves the notice kept and the clients not told.
  TfrmFormSkinEdit::actGravarExecute();
  // Not reached when the save above throws, so the server never hears of a notice whose saving
  // failed that way.
  ProcessarInformativos(informativo);
}

// Makes both lists available by class name, so it must run before either is opened that way. The
// justifications list is registered here too, which is why its header is included above.
void RegistrarAdministracaoAvisos() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmInformativosBrowse",
                                   [](QWidget* d) -> TfrmFormSkin* { return new TfrmInformativosBrowse(d); });
  TfrmFormSkinMDI::RegistrarClasse("TfrmJustificativasBrowse",
                                   [](QWidget* d) -> TfrmFormSkin* { return new TfrmJustificativasBrowse(d); });
}

}  // namespace cliente
