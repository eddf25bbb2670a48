/*
 * Edits vehicle rosters on three levels: a list opens a vehicle's roster, the roster lists its
 * months, and a month holds drivers with their programmed days. A month refers to its vehicle's
 * roster by key, so SalvarPrimeiro stores the roster before Novo or Customizar opens a month. In
 * the month screen the tables are chained from month to driver to days, and the driver current in
 * the grid decides which days are read and replaced. Both editors load their data once, when first
 * shown, from the code and mode they were given after construction. The table state Navegacao
 * stands for nothing pending throughout.
 */
#include "cliente/cadastros/escalas/unEscalasMotoristasBrowse.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/cadastros/escalas/uRegrasEscalas.h"
#include "cliente/cadastros/escalas/unEscalaProgramacao.h"
#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

using tabelas::Valor;

namespace {

// Shared by the two places that refuse a roster without a vehicle, SalvarPrimeiro and the save.
constexpr const char* kSemVeiculo = "É obrigatório selecionar pelo menos um veículo!";

// A grid over a table: whole rows, read only, the catalogue's hidden fields left out.
QTableView* Grade(QWidget* pai, const char* nome) {
  auto* g = new QTableView(pai);
  g->setObjectName(nome);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->hide();
  return g;
}

// Hides every column, then shows the named ones in the order given. A name the model does not have
// is skipped and takes up no position.
void Mostrar(QTableView* grade, ModeloTabela& modelo, std::initializer_list<const char*> campos) {
  grade->setModel(&modelo);
  for (int c = 0; c < modelo.columnCount(); ++c) grade->setColumnHidden(c, true);
  int posicao = 0;
  for (const char* campo : campos) {
    const int c = modelo.Coluna(campo);
    if (c < 0) continue;
    grade->setColumnHidden(c, false);
    // moveSection works with visual positions, and earlier moves shift them, so the present one is
    // looked up each time. With columns A, B, C and the list C, A: C goes from 2 to 0, which
    // pushes A to 1, where it then stays.
    grade->horizontalHeader()->moveSection(grade->horizontalHeader()->visualIndex(c), posicao++);
  }
}

// The current row of the grid made the table's current row.
void Seguir(QTableView* grade, ModeloTabela& modelo) {
  // Call this after the grid has its model, since the view has no selection model before that. The
  // model is captured by reference and must outlive the connection.
  QObject::connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, grade,
                   [&modelo](const QModelIndex& atual) {
                     if (atual.isValid()) modelo.IrParaLinha(atual.row());
                   });
}

tabelas::DefCampo CampoNomeMes() {
  tabelas::DefCampo c;
  c.Nome = "NOME_MES";
  c.Tipo = tabelas::TipoCampo::Texto;
  c.Tamanho = 20;
  c.Calculado = true;
  c.Rotulo = "Mês";
  c.Largura = 90;
  return c;
}

}  // namespace

// ---- "Listagem de Escalas"

TfrmEscalasMotoristasBrowse::TfrmEscalasMotoristasBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmEscalasMotoristasBrowse", "EscalasMotoristas.Browse") {
  setWindowTitle("Listagem de Escalas");
  TituloRelatorio = windowTitle();
  TitulosColunasRelatorio.insert("IDENTIFICADOR", "Veículo");
  // The list edits a vehicle's roster; its months are reached from there through EditarMes.
  SetFormEdicao([](QWidget* d) -> TfrmFormSkinEdit* { return new TfrmEscalasVeiculoEdita(d); });
}

// ---- "Cadastro de Escalas por Veiculo"

TfrmEscalasVeiculoEdita::TfrmEscalasVeiculoEdita(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmEscalasVeiculoEdita") {
  setWindowTitle("Cadastro de Escalas por Veiculo");
  resize(640, 440);
  auto fonte = FonteCadastros();
  veiculo_ = std::make_unique<tabelas::Tabela>("EscalasVeiculos.Edita", fonte);
  livres_ = std::make_unique<tabelas::Tabela>("EscalasVeiculos.VeiculosDisponiveisEscalas", fonte);
  meses_ = std::make_unique<tabelas::Tabela>("EscalasVeiculos.Lista_Escalas", fonte);
  // The field and its calculation are in place before AbrirMeses opens the table, because Mostrar
  // leaves out a column it cannot find.
  meses_->AdicionarCampoCalculado(CampoNomeMes());
  meses_->DefinirCalculo([](tabelas::LinhaCalculo& l) {
    l.Definir("NOME_MES", Valor(escalas::NomeMes(static_cast<int>(l["MES"].ComoInteiro()))));
  });
  // The base form gets a plain pointer; veiculo_ keeps the ownership.
  DefinirTabela(veiculo_.get());

  auto* corpo = new QWidget(this);
  auto* v = new QVBoxLayout(corpo);
  auto* topo = new QWidget(corpo);
  topo->setObjectName("pnlVeiculo");
  auto* h = new QHBoxLayout(topo);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(new QLabel("Veiculo", topo));
  cbxVeiculo = new QComboBox(topo);
  cbxVeiculo->setObjectName("cbxVeiculo");
  h->addWidget(cbxVeiculo, 1);
  lblIdentificador = new QLabel(topo);
  lblIdentificador->setObjectName("lblIdentificador");
  h->addWidget(lblIdentificador, 1);
  v->addWidget(topo);
  pgcEscalas = new QTabWidget(corpo);
  auto* aba = new QWidget(pgcEscalas);
  auto* va = new QVBoxLayout(aba);
  auto* barra = new QHBoxLayout();
  btnNovo = new QPushButton("Novo", aba);
  btnNovo->setObjectName("btnNovo");
  btnApagar = new QPushButton("Apagar", aba);
  btnApagar->setObjectName("btnApagar");
  barra->addWidget(btnNovo);
  barra->addWidget(btnApagar);
  barra->addStretch();
  va->addLayout(barra);
  grdEscalas = Grade(aba, "grdEscalas");
  va->addWidget(grdEscalas, 1);
  pgcEscalas->addTab(aba, "Escalas");
  v->addWidget(pgcEscalas, 1);
  // Position 0 puts the body above what the base form has already laid out.
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo, 1);
  btnCustomizar = new QPushButton("&Customizar Escala", pnlBotao);
  btnCustomizar->setObjectName("btnCustomizar");
  if (auto* l = qobject_cast<QHBoxLayout*>(pnlBotao->layout())) l->insertWidget(0, btnCustomizar);

  connect(cbxVeiculo, &QComboBox::currentIndexChanged, this, [this](int i) {
    // There is nothing to store while the table is closed, when no item is current (-1), or in
    // mode 1, where a label replaces the box.
    if (!veiculo_->Ativa() || i < 0 || Modo == 1) return;
    // Leaving Navegacao is also what tells SalvarPrimeiro and the save that there is a change to
    // store.
    if (veiculo_->Estado() == tabelas::EstadoTabela::Navegacao) veiculo_->Editar();
    veiculo_->DefinirValor("CODIGOVEICULO", Valor(cbxVeiculo->itemData(i).toLongLong()));
  });
  connect(btnNovo, &QPushButton::clicked, this, [this] { Novo(); });
  connect(btnApagar, &QPushButton::clicked, this, [this] { Apagar(); });
  connect(btnCustomizar, &QPushButton::clicked, this, [this] { Customizar(); });
  connect(grdEscalas, &QTableView::doubleClicked, this, [this] { Customizar(); });
}

TfrmEscalasVeiculoEdita::~TfrmEscalasVeiculoEdita() = default;

// Loading waits for the first showing because the code and the mode are set after the constructor
// has run. Showing the form again does not load it again.
void TfrmEscalasVeiculoEdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (!carregado_) CarregarDados();
}

void TfrmEscalasVeiculoEdita::CarregarDados() {
  // For a new roster a second run would append another record.
  if (carregado_) return;
  carregado_ = true;
  TCursorEspera espera;
  livres_->Abrir();
  veiculo_->LimparCondicoes();
  veiculo_->AdicionarCondicao("CODIGO", tabelas::OperadorWhere::Igual, Valor(static_cast<long long>(Codigo)));
  veiculo_->Abrir();
  // A code that finds no record is treated as a new roster, whatever the mode.
  novo_ = Modo == 0 || veiculo_->Vazia();
  if (novo_) {
    veiculo_->Acrescentar();
    // The temporary key gives the record a CODIGO before it is stored; AbrirMeses already uses it
    // below.
    veiculo_->DefinirValor("CODIGO", Valor(veiculo_->ProximaChaveTemporaria()));
    veiculo_->DefinirValor("CODIGOEMPRESA", Valor(static_cast<long long>(EmpresaAtual())));
    veiculo_->DefinirValor("APAGADO", Valor("F"));
  } else if (Modo != 2) {
    // Mode 2 stays in Navegacao, so the save simply closes the screen unless a vehicle is chosen
    // meanwhile.
    veiculo_->Editar();
  }
  // The drop-down offers the free vehicles; a roster being viewed shows its own vehicle in it.
  const QSignalBlocker bloqueio(cbxVeiculo);
  // Signals are blocked while the box is filled. Otherwise the first item added to the empty box
  // would become current, and the handler would write that vehicle into the record.
  cbxVeiculo->clear();
  for (livres_->Primeiro(); !livres_->Eof(); livres_->Proximo())
    cbxVeiculo->addItem(QString::fromStdString(livres_->ValorCampo("IDENTIFICADOR").ComoTexto()),
                        static_cast<qlonglong>(livres_->ValorCampo("CODIGO").ComoInteiro()));
  const QString identificador = QString::fromStdString(veiculo_->ValorCampo("IDENTIFICADOR_VEICULO").ComoTexto());
  // The roster's own vehicle goes in first, so that index 0 below selects it.
  if (!novo_ && Modo != 1)
    cbxVeiculo->insertItem(0, identificador,
                           static_cast<qlonglong>(veiculo_->ValorCampo("CODIGOVEICULO").ComoInteiro()));
  // A new roster starts with no vehicle chosen. CODIGOVEICULO then stays null until the user picks
  // one, which is what the checks before saving look for.
  cbxVeiculo->setCurrentIndex(novo_ ? -1 : 0);
  cbxVeiculo->setVisible(Modo != 1);
  lblIdentificador->setVisible(Modo == 1);
  lblIdentificador->setText(identificador);
  AbrirMeses();
}

// Lists the months of the current roster. It runs on loading and again after each change to a
// month, closing the table first so that it reopens with the roster's present key.
void TfrmEscalasVeiculoEdita::AbrirMeses() {
  meses_->Fechar();
  meses_->DefinirParametro("CODIGOESCALAVEICULO", veiculo_->ValorCampo("CODIGO"));
  meses_->Abrir();
  // The model is made on the first call only. Later calls reload it, so the grid keeps its column
  // order and a single Seguir connection.
  if (!modeloMeses_) {
    modeloMeses_ = std::make_unique<ModeloTabela>(*meses_);
    Mostrar(grdEscalas, *modeloMeses_,
            {"ANO", "NOME_MES", "MIN_OF_DATAHORA_INICIO", "MAX_OF_DATAHORA_INICIO", "DESCRICAO"});
    Seguir(grdEscalas, *modeloMeses_);
  } else {
    modeloMeses_->Recarregar();
  }
}

// Returns true once the roster is stored and months can refer to it. A new roster asks first and
// needs a vehicle; a stored one with pending changes is saved without a question; one with nothing
// pending passes straight through.
bool TfrmEscalasVeiculoEdita::SalvarPrimeiro() {
  if (novo_) {
    if (Confirmar("Para customizar a escala, é necessário salvar os dados atuais!\rDeseja continuar assim mesmo?",
                  this) != 1)
      return false;
    if (veiculo_->ValorCampo("CODIGOVEICULO").Nulo()) {
      Mensagem(kSemVeiculo, this);
      cbxVeiculo->setFocus();
      return false;
    }
    veiculo_->DefinirValor("APAGADO", Valor("F"));
  } else if (veiculo_->Estado() == tabelas::EstadoTabela::Navegacao) {
    return true;
  }
  veiculo_->Gravar();
  veiculo_->AplicarAtualizacoes();
  // Cleared so that the next Novo or Customizar does not ask again. That call finds the table in
  // edit and just saves once more.
  novo_ = false;
  // The roster stays open for the screen's own save.
  veiculo_->Editar();
  return true;
}

// Both callers run SalvarPrimeiro first, so the CODIGO handed to the month screen is that of a
// stored roster. The code and mode must be set before exec, because showing the form loads its
// data.
void TfrmEscalasVeiculoEdita::EditarMes(int codigo, int modo) {
  TfrmEscalasMotoristaEdita e(this);
  e.CodigoEscalaVeiculo = static_cast<int>(veiculo_->ValorCampo("CODIGO").ComoInteiro());
  e.SetCodigo(codigo);
  e.SetModo(modo);
  e.exec();
  // Reloaded whatever the dialog's result: choosing the first driver of a new month stores that
  // month at once, even if the screen is then cancelled.
  AbrirMeses();
}

void TfrmEscalasVeiculoEdita::Novo() {
  if (!SalvarPrimeiro()) return;
  EditarMes(0, 0);
}

void TfrmEscalasVeiculoEdita::Customizar() {
  if (!SalvarPrimeiro()) return;
  // Without months, code 0 goes out in mode 1. The month screen starts a new month when its query
  // comes back empty, so this also serves as a way to create the first one.
  EditarMes(meses_->Vazia() ? 0 : static_cast<int>(meses_->ValorCampo("CODIGO").ComoInteiro()), 1);
}

void TfrmEscalasVeiculoEdita::Apagar() {
  if (!meses_->Ativa() || meses_->Vazia()) return;
  if (Confirmar("Deseja apagar o registro selecionado?", this) != 1) return;
  // Marked, not removed: its drivers and days stay behind it.
  meses_->Editar();
  meses_->DefinirValor("APAGADO", Valor("T"));
  meses_->Gravar();
  // Sent at once, without waiting for this screen's own save, so cancelling the screen afterwards
  // does not undo it.
  meses_->AplicarAtualizacoes();
  AbrirMeses();
}

void TfrmEscalasVeiculoEdita::actGravarExecute() {
  // With nothing pending there is nothing to check or send, and the screen closes as accepted.
  if (veiculo_->Estado() == tabelas::EstadoTabela::Navegacao) {
    done(QDialog::Accepted);
    return;
  }
  // Checked here as well, because a new roster can be saved without ever passing through
  // SalvarPrimeiro.
  if (veiculo_->ValorCampo("CODIGOVEICULO").Nulo()) {
    Mensagem(kSemVeiculo, this);
    cbxVeiculo->setFocus();
    return;
  }
  veiculo_->DefinirValor("APAGADO", Valor("F"));
  TfrmFormSkinEdit::actGravarExecute();
}

// ---- "Cadastro de Escalas"

TfrmEscalasMotoristaEdita::TfrmEscalasMotoristaEdita(QWidget* dono)
    : TfrmFormSkinEdit(dono, "TfrmEscalasMotoristaEdita") {
  setWindowTitle("Cadastro de Escalas");
  resize(720, 460);
  auto fonte = FonteCadastros();
  escala_ = std::make_unique<tabelas::Tabela>("EscalasMotoristas.Edita", fonte);
  motoristas_ = std::make_unique<tabelas::Tabela>("EscalasMotoristas.Escalas", fonte);
  programacao_ = std::make_unique<tabelas::Tabela>("EscalasMotoristas.EscalaProgramacao", fonte);
  livres_ = std::make_unique<tabelas::Tabela>("EscalasMotoristas.MotoristasDisponiveis", fonte);
  // The drivers follow the month's CODIGO, and the days follow the current driver's. Moving
  // through the selected grid therefore also changes what programacao_ holds, and the code below
  // relies on it being the current driver's days. Neither detail table has an open call of its own
  // in this screen.
  motoristas_->DefinirMestre(*escala_, "CODIGO", "CODIGOESCALA");
  programacao_->DefinirMestre(*motoristas_, "CODIGO", "CODIGOESCALAMOTORISTA");
  DefinirTabela(escala_.get());

  auto* corpo = new QWidget(this);
  auto* v = new QVBoxLayout(corpo);
  auto* topo = new QHBoxLayout();
  topo->addWidget(new QLabel("Mês", corpo));
  cbxMes = new QComboBox(corpo);
  cbxMes->setObjectName("cbxMes");
  for (int m = 1; m <= 12; ++m) cbxMes->addItem(QString::fromStdString(escalas::NomeMes(m)));
  // Adding items makes the first one current, which would pass for a chosen January. Index -1
  // means no month, and index + 1 is the month number everywhere below.
  cbxMes->setCurrentIndex(-1);
  topo->addWidget(cbxMes);
  topo->addWidget(new QLabel("Descrição", corpo));
  edtDescricao = new QLineEdit(corpo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(64);
  topo->addWidget(edtDescricao, 1);
  topo->addWidget(new QLabel("Ano", corpo));
  edtAno = new QLineEdit(corpo);
  edtAno->setObjectName("edtAno");
  edtAno->setMaxLength(4);
  edtAno->setFixedWidth(60);
  topo->addWidget(edtAno);
  v->addLayout(topo);
  auto* listas = new QHBoxLayout();
  auto* esquerda = new QVBoxLayout();
  esquerda->addWidget(new QLabel("Selecionados", corpo));
  grdSelecionados = Grade(corpo, "grdSelecionados");
  esquerda->addWidget(grdSelecionados, 1);
  auto* meio = new QVBoxLayout();
  meio->addStretch();
  btnSelecionar = new QPushButton("<", corpo);
  btnSelecionar->setObjectName("btnSelecionar");
  btnRemover = new QPushButton(">", corpo);
  btnRemover->setObjectName("btnRemover");
  meio->addWidget(btnSelecionar);
  meio->addWidget(btnRemover);
  meio->addStretch();
  auto* direita = new QVBoxLayout();
  direita->addWidget(new QLabel("Disponíveis", corpo));
  grdDisponiveis = Grade(corpo, "grdDisponiveis");
  direita->addWidget(grdDisponiveis, 1);
  listas->addLayout(esquerda, 1);
  listas->addLayout(meio);
  listas->addLayout(direita, 1);
  v->addLayout(listas, 1);
  btnProgramacao = new QPushButton("Editar Programação de Dias", corpo);
  btnProgramacao->setObjectName("btnProgramacao");
  v->addWidget(btnProgramacao, 0, Qt::AlignLeft);
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo, 1);
  // Only the description is bound to its field. The month and the year are written by hand, in
  // Selecionar and in the save.
  Ligar(edtDescricao, "DESCRICAO");

  connect(btnSelecionar, &QPushButton::clicked, this, [this] { Selecionar(); });
  connect(btnRemover, &QPushButton::clicked, this, [this] { Remover(); });
  connect(btnProgramacao, &QPushButton::clicked, this, [this] { EditarProgramacao(); });
  // Besides the mouse, the Enter key can activate a row, so a driver can be chosen from the
  // keyboard.
  connect(grdDisponiveis, &QTableView::activated, this, [this] { Selecionar(); });
  connect(grdSelecionados, &QTableView::doubleClicked, this, [this] { EditarProgramacao(); });
}

TfrmEscalasMotoristaEdita::~TfrmEscalasMotoristaEdita() = default;

// EditarMes sets the roster's key, the month's code and the mode between construction and exec, so
// they are known only by the time the form is shown.
void TfrmEscalasMotoristaEdita::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (!carregado_) CarregarDados();
}

void TfrmEscalasMotoristaEdita::CarregarDados() {
  if (carregado_) return;
  carregado_ = true;
  TCursorEspera espera;
  escala_->DefinirParametro("CODIGOESCALAVEICULO", Valor(static_cast<long long>(CodigoEscalaVeiculo)));
  escala_->LimparCondicoes();
  escala_->AdicionarCondicao("CODIGO", tabelas::OperadorWhere::Igual, Valor(static_cast<long long>(Codigo)));
  escala_->Abrir();
  // An empty result counts as new too; Customizar depends on this when the roster has no months.
  novo_ = Modo == 0 || escala_->Vazia();
  if (novo_) {
    const auto hoje = plataforma::Decodificar(plataforma::Agora());
    escala_->Acrescentar();
    escala_->DefinirValor("CODIGO", Valor(escala_->ProximaChaveTemporaria()));
    escala_->DefinirValor("CODIGOESCALAVEICULO", Valor(static_cast<long long>(CodigoEscalaVeiculo)));
    escala_->DefinirValor("APAGADO", Valor("F"));
    edtAno->setText(QString::number(hoje.ano));
    // The box counts from 0: March, month 3, is index 2.
    cbxMes->setCurrentIndex(hoje.mes - 1);
  } else {
    if (Modo != 2) escala_->Editar();
    edtAno->setText(QString::fromStdString(escala_->ValorCampo("ANO").ComoTexto()));
    cbxMes->setCurrentIndex(static_cast<int>(escala_->ValorCampo("MES").ComoInteiro()) - 1);
  }
  ExibirCampos();
  livres_->DefinirParametro("CODIGOESCALAVEICULO", escala_->ValorCampo("CODIGO"));
  livres_->Abrir();
  modeloSelecionados_ = std::make_unique<ModeloTabela>(*motoristas_);
  modeloDisponiveis_ = std::make_unique<ModeloTabela>(*livres_);
  // The two tables name the driver's text differently, RAZAOSOCIAL here and DESCRICAO in the free
  // list. MoverMotorista and Remover copy one into the other.
  Mostrar(grdSelecionados, *modeloSelecionados_, {"RAZAOSOCIAL"});
  Mostrar(grdDisponiveis, *modeloDisponiveis_, {"DESCRICAO"});
  Seguir(grdSelecionados, *modeloSelecionados_);
  Seguir(grdDisponiveis, *modeloDisponiveis_);
}

// Copies the current free driver into the roster and makes him the current selected one. The
// caller must make sure that the free list has a current row and that the month already has its
// key; Selecionar does both.
void TfrmEscalasMotoristaEdita::MoverMotorista() {
  motoristas_->Acrescentar();
  // The temporary key lets his programmed days refer to him before he is stored.
  motoristas_->DefinirValor("CODIGO", Valor(motoristas_->ProximaChaveTemporaria()));
  motoristas_->DefinirValor("CODIGOESCALA", escala_->ValorCampo("CODIGO"));
  motoristas_->DefinirValor("CODIGOMOTORISTA", livres_->ValorCampo("CODIGO"));
  motoristas_->DefinirValor("RAZAOSOCIAL", livres_->ValorCampo("DESCRICAO"));
  motoristas_->Gravar();
  // Off the free list on screen only: that list is never sent.
  livres_->Excluir();
  modeloSelecionados_->Recarregar();
  modeloDisponiveis_->Recarregar();
  // Record numbers start at 1 and grid rows at 0. The new driver has to be current because
  // EditarProgramacao works on the current one.
  modeloSelecionados_->IrParaLinha(motoristas_->NumeroRegistro() - 1);
}

// Adds the current free driver and opens his day dialog straight away. Year and month are required
// first, since the dialog builds its calendar from them.
void TfrmEscalasMotoristaEdita::Selecionar() {
  if (!livres_->Ativa() || livres_->Vazia()) return;
  bool anoLido = false;
  edtAno->text().trimmed().toInt(&anoLido);
  if (!anoLido || cbxMes->currentIndex() < 0) {
    Mensagem("Preencha os campos: \"Veículo\", \"Ano\" e \"Mês\" para poder continuar!", this);
    return;
  }
  // The first driver of a new month stores the month itself, so that the driver rows refer to a
  // stored record. The month then remains even if the screen is cancelled.
  if (novo_) {
    escala_->DefinirValor("MES", Valor(cbxMes->currentIndex() + 1));
    escala_->DefinirValor("ANO", Valor(edtAno->text().trimmed().toLongLong()));
    escala_->Gravar();
    escala_->AplicarAtualizacoes();
    novo_ = false;
  }
  if (escala_->Estado() == tabelas::EstadoTabela::Navegacao) escala_->Editar();
  MoverMotorista();
  // Cancelling this dialog takes the newly added driver out again, so he does not stay in the
  // roster without any days.
  EditarProgramacao();
}

// The reverse of MoverMotorista: the driver returns to the free list and leaves the roster. The
// copy comes first, because his code and name are read from the row that is deleted at the end.
void TfrmEscalasMotoristaEdita::Remover() {
  if (!motoristas_->Ativa() || motoristas_->Vazia()) return;
  livres_->Acrescentar();
  livres_->DefinirValor("CODIGO", motoristas_->ValorCampo("CODIGOMOTORISTA"));
  livres_->DefinirValor("DESCRICAO", motoristas_->ValorCampo("RAZAOSOCIAL"));
  livres_->Gravar();
  // His programmed days go with him: a driver who left the roster keeps no working day in it.
  while (!programacao_->Vazia()) {
    // Deleting the first row until none is left needs no step forward; stepping after a delete
    // could skip the row that moved into its place.
    programacao_->Primeiro();
    programacao_->Excluir();
  }
  // Must follow the loop: programacao_ shows the current driver's days, so with him gone first the
  // loop would delete those of the driver who became current.
  motoristas_->Excluir();
  modeloSelecionados_->Recarregar();
  modeloDisponiveis_->Recarregar();
}

// Edits the days of the current driver. The stored shift and days fill the dialog, and on Ok the
// driver's row is updated and all his days are written anew. Selecionar also calls it for a driver
// just added, who has no days and gets an empty dialog.
void TfrmEscalasMotoristaEdita::EditarProgramacao() {
  if (!motoristas_->Ativa() || motoristas_->Vazia()) return;
  const int ano = edtAno->text().trimmed().toInt();
  const int mes = cbxMes->currentIndex() + 1;
  TfrmEscalaProgramacao d(this, edtAno->text().trimmed(), QString::number(mes));
  if (!programacao_->Vazia()) {
    d.edtInicioTurno->setText(QString::fromStdString(motoristas_->ValorCampo("TURNO").ComoTexto()));
    // The shift start is kept as text but the duration as a fraction of a day, so 0.25 has to
    // become "06:00" for the edit.
    d.edtDuracao->setText(
        QString::fromStdString(escalas::FormatarHorario(motoristas_->ValorCampo("DURACAO").ComoDecimal())));
    // Only the day number is taken from each stored date; the month and year come from the
    // screen's own fields.
    for (programacao_->Primeiro(); !programacao_->Eof(); programacao_->Proximo())
      d.DiasSelecionados.insert(plataforma::Decodificar(programacao_->ValorCampo("DATAHORA_INICIO").ComoDecimal()).dia);
    d.Atualizar();
  }
  if (d.exec() != QDialog::Accepted) {
    // A driver never programmed leaves with the cancelled dialog.
    if (motoristas_->ValorCampo("TURNO").ComoTexto().empty() && motoristas_->ValorCampo("DURACAO").Nulo()) Remover();
    return;
  }
  const auto inicio = escalas::LerHorario(d.edtInicioTurno->text().toStdString());
  const auto duracao = escalas::LerHorario(d.edtDuracao->text().toStdString());
  // Ok has already checked both times; this guards the dereferences below.
  if (!inicio || !duracao) return;
  if (motoristas_->Estado() == tabelas::EstadoTabela::Navegacao) motoristas_->Editar();
  // Formatting again makes the stored text uniform: "8:30" is accepted as input and stored as
  // "08:30".
  motoristas_->DefinirValor("TURNO", Valor(escalas::FormatarHorario(*inicio)));
  motoristas_->DefinirValor("DURACAO", Valor(*duracao));
  motoristas_->Gravar();
  // The old days are dropped and rebuilt instead of compared, so days taken off the calendar and a
  // changed start or duration need no separate handling.
  while (!programacao_->Vazia()) {
    programacao_->Primeiro();
    programacao_->Excluir();
  }
  // Days the month does not have were already left out, and an end past midnight carries the next
  // day's date.
  for (const auto& [comeco, fim] : escalas::ProgramacaoDias(ano, mes, d.DiasSelecionados, *inicio, *duracao)) {
    programacao_->Acrescentar();
    programacao_->DefinirValor("CODIGO", Valor(programacao_->ProximaChaveTemporaria()));
    programacao_->DefinirValor("CODIGOESCALAMOTORISTA", motoristas_->ValorCampo("CODIGO"));
    programacao_->DefinirValor("DATAHORA_INICIO", Valor(comeco));
    programacao_->DefinirValor("DATAHORA_FIM", Valor(fim));
    // Nothing is sent at this point, unlike the new month that Selecionar stores.
    programacao_->Gravar();
  }
}

// Checks the year, month and description, then writes the two values that are not bound to a field
// before the base form saves. With no month chosen mes is 0, which ConferirEscala refuses.
void TfrmEscalasMotoristaEdita::actGravarExecute() {
  const int mes = cbxMes->currentIndex() + 1;
  if (const auto falha =
          escalas::ConferirEscala(edtAno->text().toStdString(), mes, edtDescricao->text().toStdString())) {
    Mensagem(QString::fromStdString(*falha), this);
    const QString texto = QString::fromStdString(*falha);
    // The field is found by its quoted name in the message, so these strings must match the texts
    // of ConferirEscala. Whatever names neither the year nor the month is taken to be about the
    // description.
    if (texto.contains("\"Ano\""))
      edtAno->setFocus();
    else if (texto.contains("\"Mês\""))
      cbxMes->setFocus();
    else
      edtDescricao->setFocus();
    return;
  }
  // A month opened in mode 2 is not in edit yet, and the two values below are written in any case.
  if (escala_->Estado() == tabelas::EstadoTabela::Navegacao) escala_->Editar();
  escala_->DefinirValor("MES", Valor(mes));
  escala_->DefinirValor("ANO", Valor(edtAno->text().trimmed().toLongLong()));
  TfrmFormSkinEdit::actGravarExecute();
}

// Makes the three screens available by class name, each through a function that builds it for the
// given owner.
void RegistrarEscalas() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmEscalasMotoristasBrowse", [](QWidget* dono) -> TfrmFormSkin* {
    return new TfrmEscalasMotoristasBrowse(dono);
  });
  TfrmFormSkinMDI::RegistrarClasse("TfrmEscalasVeiculoEdita",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmEscalasVeiculoEdita(dono); });
  TfrmFormSkinMDI::RegistrarClasse("TfrmEscalasMotoristaEdita",
                                   [](QWidget* dono) -> TfrmFormSkin* { return new TfrmEscalasMotoristaEdita(dono); });
}

void RemoverEscalas() {
  // These names must match the ones registered above; a screen added there needs its name here
  // too.
  for (const char* c : {"TfrmEscalasMotoristasBrowse", "TfrmEscalasVeiculoEdita", "TfrmEscalasMotoristaEdita"})
    TfrmFormSkinMDI::RemoverClasse(c);
}

}  // namespace cliente
