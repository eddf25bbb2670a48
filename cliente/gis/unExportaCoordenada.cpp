/*
 * Lets the user define layouts for a text file of customer data and run an export with one of
 * them. The list opens the editor, or the export dialog for its current row. Both dialogs read a
 * stored layout through AbrirLayout into CamposLayout, an ordered vector of fields. The editor
 * changes that vector and the visible list in step and writes it back on saving; the export dialog
 * passes it to gis::ExportarClientes with the period and the customer table. Codigo and Modo must
 * be set before either dialog is shown, because the first show loads the data.
 */
#include "cliente/gis/unExportaCoordenada.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <filesystem>

#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/gis/uFonteTelas.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/gis/uRegrasGis.h"

namespace cliente {

using tabelas::Valor;

namespace {

constexpr auto Fonte = gis::FonteTelas;
constexpr auto Empresa = gis::EmpresaTelas;

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The customer columns a layout may name, in the customer table's order.
const char* const kColunas[] = {
    "CODIGO",   "CHAVEESTRANGEIRA", "DESCRICAO", "ENDERECO", "NUMERO",        "BAIRRO",
    "CEP",      "CONTATO",          "CIDADE",    "UF",       "TIPO_CADASTRO", "DATAHORA_ULTIMA_ALTERACAO",
    "CONTATO1", "CONTATO_FONE",     "LATITUDE",  "LONGITUDE"};

// The layout and its items of one code, the items a cascading detail.
void AbrirLayout(tabelas::Tabela& layout, tabelas::Tabela& itens, int codigo) {
  // The items are tied to the layout by its CODIGO before the layout is opened, which is why there
  // is no separate call to open them here.
  itens.DefinirMestre(layout, "CODIGO", "CODIGO_CLIENTES_EXP");
  layout.DefinirParametro("CODIGOEMPRESA", Empresa());
  // Conditions left from an earlier opening are dropped first, so the code is the one condition
  // added to the query.
  layout.LimparCondicoes();
  layout.AdicionarCondicao("CODIGO", tabelas::OperadorWhere::Igual, Valor(codigo));
  layout.Abrir();
}

// Gives the text of one line in the list of chosen fields. A column CIDADE of width 30 reads
// "CIDADE(30)" when it comes from a stored layout and "CIDADE (30)" when it has just been added.
// For a stored fixed field the label already contains the value, so Fixo matters just for added
// ones.
QString TextoLinha(const gis::TCampoExportacao& c, bool carregado) {
  // Lines read back show the stored label and width run together; added ones with a blank.
  if (carregado) return Q(c.Label) + "(" + QString::number(c.Tamanho) + ")";
  if (c.Fixo) return "Campo Fixo '" + Q(c.Valor) + "' (" + QString::number(c.Tamanho) + ")";
  return Q(c.Label) + " (" + QString::number(c.Tamanho) + ")";
}

// Turns a typed date into a count of days from 30/12/1899, the day zero of the date values used
// here: 31/12/1899 gives 1 and 01/01/1900 gives 2. An empty, partial or impossible date gives
// nullopt, not 0, because 0 would be a real day.
std::optional<double> DataDoTexto(const QString& texto) {
  const QDate d = QDate::fromString(texto.trimmed(), "dd/MM/yyyy");
  if (!d.isValid()) return std::nullopt;
  return static_cast<double>(QDate(1899, 12, 30).daysTo(d));
}

}  // namespace

TfrmExportaCoordenadaBrowse::TfrmExportaCoordenadaBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmExportaCoordenadaBrowse", "ExportaClientes.Browse") {
  setWindowTitle("Exportação de Dados de Clientes");
  SetFormEdicao([](QWidget* d) { return new TfrmExportaCoordenadaEdit(d); });
  actNovo->setText("Novo Layout");
  actEdita->setText("Editar Layout");
  btnNovo->setText("Novo Layout");
  btnEdita->setText("Editar Layout");
  btnDetalhe->setText("Exportar");
  // "Exportar" in place of the details.
  disconnect(actMostra, &QAction::triggered, this, nullptr);
  // This has to come after the disconnect, which removes every link from this action's trigger to
  // the form and would take this one too. Without the disconnect, a click would run the base's
  // details as well as the export.
  connect(actMostra, &QAction::triggered, this, [this] { Exportar(); });
}

void TfrmExportaCoordenadaBrowse::showEvent(QShowEvent* e) {
  TfrmFormSkinBrowse::showEvent(e);
  // Assigned after the base handler has run, so this title stands whatever that handler puts
  // there.
  TituloRelatorio = "Layouts de Exportação de Coordenadas de Clientes";
}

// Needs an open list with at least one row, since the code is read from the current one. The
// dialog is a local object: exec blocks until it closes, and it is destroyed on return. Code and
// mode are set before exec because the first show reads the code.
void TfrmExportaCoordenadaBrowse::Exportar() {
  if (!tblLista().Ativa() || tblLista().Vazia()) {
    Mensagem("Selecione um layout para exportar.", this);
    return;
  }
  const int codigo = static_cast<int>(tblLista().ValorCampo("CODIGO").ComoInteiro());
  TfrmExportaCoordenadaExport tela(this);
  tela.SetCodigo(codigo);
  tela.SetModo(1);
  tela.exec();
}

// Builds the stored label of a fixed field, doubling each single quote in the value so that D'AGUA
// becomes D''AGUA between the enclosing quotes. The text around the value takes 12 characters
// before it and 2 after, so a 50-character value without quotes gives exactly 64.
std::string TfrmExportaCoordenadaEdit::LabelFixo(const std::string& valor) {
  std::string citado;
  for (char c : valor) {
    citado += c;
    if (c == '\'') citado += c;
  }
  return "Campo Fixo '" + citado + "')";
}

TfrmExportaCoordenadaEdit::TfrmExportaCoordenadaEdit(QWidget* dono)
    : TfrmFormSkinEdit(dono, "TfrmExportaCoordenadaEdit") {
  setWindowTitle("Layout de Exportação de Dados de Clientes");
  // The tables are created here but opened in FormShow, when the layout's code is known. They live
  // as long as the dialog, because saving edits the same rows that were loaded.
  layout_ = std::make_unique<tabelas::Tabela>("ExportaClientes.Edita", Fonte());
  itens_ = std::make_unique<tabelas::Tabela>("ExportaClientes.Itens", Fonte());
  auto* corpo = new QWidget(this);
  auto* g = new QGridLayout(corpo);
  auto* campos = new QGroupBox("Campos Disponíveis", corpo);
  auto* fc = new QHBoxLayout(campos);
  cbxCamposDisponiveis = new QComboBox(campos);
  cbxCamposDisponiveis->setObjectName("cbxCamposDisponiveis");
  edtTamanhoCampo = new QSpinBox(campos);
  edtTamanhoCampo->setObjectName("edtTamanhoCampo");
  // Zero is allowed so that the box can stand for "not filled in yet"; the add buttons refuse it.
  // The box for fixed values works the same way.
  edtTamanhoCampo->setRange(0, 9999);
  btnAdicionarCampo = new QPushButton(">>", campos);
  btnAdicionarCampo->setObjectName("btnAdicionarCampo");
  btnRemoverCampo = new QPushButton("<<", campos);
  btnRemoverCampo->setObjectName("btnRemoverCampo");
  fc->addWidget(cbxCamposDisponiveis, 1);
  fc->addWidget(new QLabel("Tamanho", campos));
  fc->addWidget(edtTamanhoCampo);
  fc->addWidget(btnAdicionarCampo);
  fc->addWidget(btnRemoverCampo);
  auto* fixos = new QGroupBox("Valores Fixos", corpo);
  auto* ff = new QHBoxLayout(fixos);
  edtValorFixo = new QLineEdit(fixos);
  edtValorFixo->setObjectName("edtValorFixo");
  edtTamanhoFixo = new QSpinBox(fixos);
  edtTamanhoFixo->setObjectName("edtTamanhoFixo");
  edtTamanhoFixo->setRange(0, 9999);
  btnAdicionarFixo = new QPushButton(">>", fixos);
  btnAdicionarFixo->setObjectName("btnAdicionarFixo");
  btnRemoverFixo = new QPushButton("<<", fixos);
  btnRemoverFixo->setObjectName("btnRemoverFixo");
  ff->addWidget(new QLabel("Valor", fixos));
  ff->addWidget(edtValorFixo, 1);
  ff->addWidget(new QLabel("Tamanho", fixos));
  ff->addWidget(edtTamanhoFixo);
  ff->addWidget(btnAdicionarFixo);
  ff->addWidget(btnRemoverFixo);
  lbCamposSelecionados = new QListWidget(corpo);
  lbCamposSelecionados->setObjectName("lbCamposSelecionados");
  edtNomeLayout = new QLineEdit(corpo);
  edtNomeLayout->setObjectName("edtNomeLayout");
  edtNomeLayout->setMaxLength(64);
  g->addWidget(campos, 0, 0);
  g->addWidget(fixos, 1, 0);
  g->addWidget(new QLabel("Campos Selecionados", corpo), 2, 0);
  g->addWidget(lbCamposSelecionados, 3, 0);
  auto* nome = new QFormLayout;
  nome->addRow("Nome do Layout", edtNomeLayout);
  g->addLayout(nome, 4, 0);
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo, 1);
  // The vector and the combo are filled in the same loop, so a combo index is also an index into
  // CamposDisponiveis. btnAdicionarCampoClick depends on this, so the combo must not be sorted or
  // filled separately.
  for (const char* c : kColunas) {
    CamposDisponiveis.push_back({c, c});
    cbxCamposDisponiveis->addItem(c);
  }
  // A combo selects its first item by itself when it stops being empty. Going back to -1 makes the
  // user choose a column, and the add button checks for that value.
  cbxCamposDisponiveis->setCurrentIndex(-1);
  connect(btnAdicionarCampo, &QPushButton::clicked, this, [this] { btnAdicionarCampoClick(); });
  connect(btnRemoverCampo, &QPushButton::clicked, this, [this] { btnRemoverCampoClick(); });
  connect(btnAdicionarFixo, &QPushButton::clicked, this, [this] { btnAdicionarFixoClick(); });
  connect(btnRemoverFixo, &QPushButton::clicked, this, [this] { btnRemoverFixoClick(); });
  // textEdited reports typing but not setText, so loading the stored name in FormShow does not
  // count as a change.
  connect(edtNomeLayout, &QLineEdit::textEdited, this, [this] { alterado_ = true; });
}

TfrmExportaCoordenadaEdit::~TfrmExportaCoordenadaEdit() = default;

// The load must happen once: a second run would append the same lines to the list again and bring
// back the stored name over the typed one.
void TfrmExportaCoordenadaEdit::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (mostrado_) return;
  mostrado_ = true;
  FormShow();
}

void TfrmExportaCoordenadaEdit::FormShow() {
  try {
    AbrirLayout(*layout_, *itens_, Codigo);
    if (Codigo > 0 && !layout_->Vazia()) {
      edtNomeLayout->setText(Q(layout_->ValorCampo("DESCRICAO").ComoTexto()));
      CamposLayout = gis::CamposLayout(*itens_);
    } else {
      // A new layout gets its row at once, under a temporary key, so that saving can edit the row
      // the same way in both cases and the items have a master to belong to. AplicarAtualizacoes
      // is not called until the user saves.
      layout_->Acrescentar();
      layout_->DefinirValor("CODIGO", Valor(layout_->ProximaChaveTemporaria()));
      layout_->Gravar();
    }
    // The lines are added in the vector's order, so line i of the list stands for CamposLayout[i].
    // The add and remove methods have to keep the two in step.
    for (const auto& c : CamposLayout) lbCamposSelecionados->addItem(TextoLinha(c, true));
    // Modo 2 is the view that the export dialog opens for its layout: the field controls are
    // disabled, the name is read-only and the save button is hidden.
    if (Modo == 2) {
      for (QWidget* w :
           std::initializer_list<QWidget*>{btnAdicionarCampo, btnRemoverCampo, btnAdicionarFixo, btnRemoverFixo,
                                           cbxCamposDisponiveis, edtTamanhoCampo, edtTamanhoFixo, edtValorFixo})
        w->setEnabled(false);
      edtNomeLayout->setReadOnly(true);
      btnSalvar->hide();
    }
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("TfrmExportaCoordenadaEdit.FormShow", &e);
    TratarErroConexao(e);
  }
}

// Asks before unsaved work is dropped. There is nothing to ask in view mode, after a successful
// save or when nothing was changed.
bool TfrmExportaCoordenadaEdit::PodeFechar() {
  if (Modo == 2 || Salvou || !alterado_) return true;
  return PerguntarSimNao("Tem certeza de que deseja abandonar as alterações?", this);
}

// Adds the chosen column with its width at the end of the layout. The same column may be added
// more than once, as no check for repeats is made. The width goes back to 0 afterwards, so the
// next field needs a width of its own.
void TfrmExportaCoordenadaEdit::btnAdicionarCampoClick() {
  const int i = cbxCamposDisponiveis->currentIndex();
  if (i < 0) {
    Mensagem("Informe um campo para ser inserido", this);
    cbxCamposDisponiveis->setFocus();
    return;
  }
  if (edtTamanhoCampo->value() <= 0) {
    Mensagem("O tamanho informado para o campo é inválido.", this);
    edtTamanhoCampo->setFocus();
    return;
  }
  gis::TCampoExportacao c;
  c.Label = CamposDisponiveis[static_cast<size_t>(i)].Label.toStdString();
  c.NomeColuna = CamposDisponiveis[static_cast<size_t>(i)].Nome.toStdString();
  c.Tamanho = edtTamanhoCampo->value();
  // The line's text is made before the move on the next statement, which may leave the strings in
  // c empty.
  lbCamposSelecionados->addItem(TextoLinha(c, false));
  CamposLayout.push_back(std::move(c));
  edtTamanhoCampo->setValue(0);
  alterado_ = true;
}

// Takes a column out of the layout and puts its name and width back into the input controls, so
// removing and adding again serves to change a width. The field then goes to the end of the order.
// Fixed values are refused here because they go back to other controls.
void TfrmExportaCoordenadaEdit::btnRemoverCampoClick() {
  const int i = lbCamposSelecionados->currentRow();
  if (i < 0 || i >= static_cast<int>(CamposLayout.size())) return;
  // A copy, not a reference: the erase below destroys or overwrites the element, while its label
  // and width are still needed afterwards.
  const auto c = CamposLayout[static_cast<size_t>(i)];
  if (c.Fixo) {
    Mensagem("O campo selecionado é fixo", this);
    return;
  }
  // takeItem takes the item out of the list and hands over its ownership, so it has to be deleted
  // here. The same index is then erased from the vector to keep both aligned.
  delete lbCamposSelecionados->takeItem(i);
  CamposLayout.erase(CamposLayout.begin() + i);
  // The combo holds upper-case names, so the label is raised before the search. If it is not
  // found, findText gives -1 and the combo shows no choice.
  cbxCamposDisponiveis->setCurrentIndex(cbxCamposDisponiveis->findText(Q(c.Label).toUpper()));
  edtTamanhoCampo->setValue(c.Tamanho);
  alterado_ = true;
}

// Adds a constant text with its width. The value is tested as typed, so one made of blanks is
// accepted; an empty one is not.
void TfrmExportaCoordenadaEdit::btnAdicionarFixoClick() {
  if (edtValorFixo->text().isEmpty()) {
    Mensagem("Informe um valor de campo fixo", this);
    edtValorFixo->setFocus();
    return;
  }
  if (edtTamanhoFixo->value() <= 0) {
    Mensagem("O tamanho informado para o campo é inválido.", this);
    edtTamanhoFixo->setFocus();
    return;
  }
  gis::TCampoExportacao c;
  c.Fixo = true;
  // The stored value takes at most 50 characters, so its label stays within 64.
  c.Valor = gis::CortarTexto(edtValorFixo->text().toStdString(), 50);
  // A constant has no customer column behind it, so the label fills the column name too. Fixo, not
  // the name, is what tells the two kinds apart.
  c.Label = c.NomeColuna = LabelFixo(c.Valor);
  c.Tamanho = edtTamanhoFixo->value();
  lbCamposSelecionados->addItem(TextoLinha(c, false));
  CamposLayout.push_back(std::move(c));
  edtValorFixo->clear();
  edtTamanhoFixo->setValue(0);
  alterado_ = true;
}

// The counterpart of btnRemoverCampoClick for constants: the value and width return to their own
// controls. The value that returns is the one kept in the layout, cut to 50 characters, not
// necessarily all that was typed.
void TfrmExportaCoordenadaEdit::btnRemoverFixoClick() {
  const int i = lbCamposSelecionados->currentRow();
  if (i < 0 || i >= static_cast<int>(CamposLayout.size())) return;
  const auto c = CamposLayout[static_cast<size_t>(i)];
  if (!c.Fixo) {
    Mensagem("O campo selecionado não é fixo", this);
    return;
  }
  delete lbCamposSelecionados->takeItem(i);
  CamposLayout.erase(CamposLayout.begin() + i);
  edtValorFixo->setText(Q(c.Valor));
  edtTamanhoFixo->setValue(c.Tamanho);
  alterado_ = true;
}

// Checks the name, the fields and the duplicate before touching the tables, so a refusal leaves
// them as they were and the dialog open. After that the layout row is written, the items are
// replaced, and the changes are applied together.
void TfrmExportaCoordenadaEdit::actGravarExecute() {
  if (edtNomeLayout->text().isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    edtNomeLayout->setFocus();
    return;
  }
  if (CamposLayout.empty()) {
    Mensagem("Não existe nenhum campo selecionado.", this);
    return;
  }
  auto* dm = ServicosListas().Modulo;
  // Both sides are compared in upper case, so names that differ only in case count as the same.
  // The query runs on the main module's server connection.
  if (dm && VerificarDuplicidade(dm->ServidorDB(), "CLIENTES_EXPORT", "UPPER(DESCRICAO)",
                                 edtNomeLayout->text().toUpper().toStdString(), Empresa(), Codigo)) {
    Mensagem("Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.", this);
    edtNomeLayout->setFocus();
    return;
  }
  // The table was opened for a single code, or holds the new row added in FormShow, so the first
  // row is the layout being edited.
  layout_->Primeiro();
  layout_->Editar();
  layout_->DefinirValor("DESCRICAO", Valor(edtNomeLayout->text().toStdString()));
  // These values are written when the layout is created and left alone on later saves. The date is
  // a count of days from 30/12/1899, the same form DataDoTexto produces.
  if (Codigo == 0) {
    layout_->DefinirValor("DATA_CADASTRO",
                          Valor(static_cast<double>(QDate(1899, 12, 30).daysTo(QDate::currentDate()))));
    layout_->DefinirValor("CODIGOEMPRESA", Valor(Empresa()));
    layout_->DefinirValor("APAGADO", Valor("F"));
  }
  layout_->Gravar();
  // Every stored item goes; the list is written again, ORDEM from 0.
  for (itens_->Primeiro(); !itens_->Eof();) itens_->Excluir();
  // The position in the vector becomes ORDEM, so three fields are stored as 0, 1 and 2. Since the
  // old items are gone, changes of order, additions and removals all need no special handling.
  for (size_t i = 0; i < CamposLayout.size(); ++i) {
    const auto& c = CamposLayout[i];
    itens_->Acrescentar();
    itens_->DefinirValor("CODIGO", Valor(itens_->ProximaChaveTemporaria()));
    // Doubled quotes can make a fixed field's label longer than the column: 50 quotes give 12 +
    // 100 + 2 = 114 characters, cut here to 64. The value itself is stored apart, in VALOR, and is
    // not affected by this cut.
    itens_->DefinirValor("LABEL", Valor(gis::CortarTexto(c.Label, 64)));
    itens_->DefinirValor("NOME_COLUNA", Valor(gis::CortarTexto(c.NomeColuna, 64)));
    itens_->DefinirValor("FIXO", Valor(c.Fixo ? "T" : "F"));
    itens_->DefinirValor("TAMANHO", Valor(c.Tamanho));
    itens_->DefinirValor("ORDEM", Valor(static_cast<int64_t>(i)));
    itens_->DefinirValor("VALOR", Valor(c.Valor));
    itens_->DefinirValor("APAGADO", Valor("F"));
    itens_->Gravar();
  }
  // Called on the layout alone, with the items following as its cascading detail. Before this
  // call, the new rows carry temporary keys.
  layout_->AplicarAtualizacoes();
  // Read after the changes are applied, because until then a new layout's CODIGO holds the
  // temporary key. Salvou is set before done so that PodeFechar does not ask about abandoning
  // changes.
  Codigo = static_cast<int>(layout_->ValorCampo("CODIGO").ComoInteiro());
  Salvou = true;
  done(QDialog::Accepted);
}

// ------------------------------------------------------------------ the export run

QString TfrmExportaCoordenadaExport::NomeProposto() {
  // The year comes first and the parts have fixed lengths, so files with proposed names sort by
  // date when sorted by name.
  return "Clientes_" + QDate::currentDate().toString("yyyy_MM_dd") + ".txt";
}

TfrmExportaCoordenadaExport::TfrmExportaCoordenadaExport(QWidget* dono)
    : TfrmFormSkinEdit(dono, "TfrmExportaCoordenadaExport") {
  setWindowTitle("Exportação de Dados de Clientes");
  // The file choice is a replaceable function, with the system's save dialog as the default. Its
  // own overwrite question is switched off because btnProcuraClick asks in its own words;
  // otherwise the user would be asked twice.
  EscolherArquivo = [this](const QString& proposto) {
    return QFileDialog::getSaveFileName(this, "Open file", proposto, "All files (*.*)", nullptr,
                                        QFileDialog::DontConfirmOverwrite);
  };
  auto* corpo = new QWidget(this);
  auto* f = new QFormLayout(corpo);
  // Builds one date field. The mask supplies the slashes and accepts digits, but it does not check
  // that the date exists; DataDoTexto does that. The event filter lets the dialog notice when the
  // field loses focus.
  auto data = [&](const char* nome, const char* rotulo, const QDate& d) {
    auto* e = new QLineEdit(corpo);
    e->setObjectName(nome);
    e->setInputMask("99/99/9999;_");
    e->setText(d.toString("dd/MM/yyyy"));
    e->installEventFilter(this);
    f->addRow(rotulo, e);
    return e;
  };
  edtDataInicio = data("edtDataInicio", "Data Inicial", QDate::currentDate().addDays(-30));
  edtDataFim = data("edtDataFim", "Data Final", QDate::currentDate());
  // The first two parameters are references to pointers, so the helper stores the new widgets
  // straight into the dialog's members. The field is read-only: its text comes from code, not from
  // typing.
  auto linha = [&](QLineEdit*& e, QPushButton*& b, const char* nome, const char* botao, const char* rotulo) {
    auto* h = new QHBoxLayout;
    e = new QLineEdit(corpo);
    e->setObjectName(nome);
    e->setReadOnly(true);
    b = new QPushButton("...", corpo);
    b->setObjectName(botao);
    b->setAutoDefault(false);
    h->addWidget(e, 1);
    h->addWidget(b);
    f->addRow(rotulo, h);
  };
  linha(edtArquivo, btnProcura, "edtArquivo", "btnProcura", "Caminho do Arquivo");
  linha(edtNomeLayout, btnDetalheLayout, "edtNomeLayout", "btnDetalheLayout", "Nome do Layout");
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo, 1);
  btnSalvar->setText("Exportar");
  btnSalvar->setToolTip("Exportar clientes");
  btnCancelar->setText("&Fechar");
  connect(btnProcura, &QPushButton::clicked, this, [this] { btnProcuraClick(); });
  // Shows the layout in the editor with Modo 2, under the same Codigo as this dialog.
  connect(btnDetalheLayout, &QPushButton::clicked, this, [this] {
    TfrmExportaCoordenadaEdit vista(this);
    vista.SetCodigo(Codigo);
    vista.SetModo(2);
    vista.exec();
  });
}

TfrmExportaCoordenadaExport::~TfrmExportaCoordenadaExport() = default;

void TfrmExportaCoordenadaExport::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (mostrado_) return;
  mostrado_ = true;
  FormShow();
}

// Reads the layout's name and fields. The tables are local and go away at the end, as the export
// needs just CamposLayout; a layout changed elsewhere after this point is not picked up by an open
// dialog.
void TfrmExportaCoordenadaExport::FormShow() {
  try {
    tabelas::Tabela layout("ExportaClientes.Edita", Fonte()), itens("ExportaClientes.Itens", Fonte());
    AbrirLayout(layout, itens, Codigo);
    if (!layout.Vazia()) edtNomeLayout->setText(Q(layout.ValorCampo("DESCRICAO").ComoTexto()));
    CamposLayout = gis::CamposLayout(itens);
  } catch (const std::exception& e) {
    if (ServicosListas().Log) ServicosListas().Log("TfrmExportaCoordenadaExport.FormShow", &e);
    TratarErroConexao(e);
  }
}

// Checks the period when either date field loses focus. The event still goes on to the base class,
// so the field handles its own loss of focus as usual.
bool TfrmExportaCoordenadaExport::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::FocusOut && (o == edtDataInicio || o == edtDataFim))
    VerificarPeriodo(static_cast<QLineEdit*>(o));
  return TfrmFormSkinEdit::eventFilter(o, e);
}

// An empty choice means the user cancelled. In that case, or when the overwrite question is
// refused, the path chosen earlier stays in the field.
void TfrmExportaCoordenadaExport::btnProcuraClick() {
  const QString escolhido = EscolherArquivo ? EscolherArquivo(NomeProposto()) : QString();
  if (escolhido.isEmpty()) return;
  if (QFileInfo::exists(escolhido) &&
      !PerguntarSimNao("Já existe um arquivo com este nome!\rDeseja continuar assim mesmo?", this))
    return;
  edtArquivo->setText(escolhido);
}

// Complains only when both dates are valid and the first is later than the last; equal dates pass,
// giving a one-day period. The field just left is the one cleared, as it holds the latest entry,
// and it gets the focus back.
void TfrmExportaCoordenadaExport::VerificarPeriodo(QLineEdit* deixado) {
  const auto inicio = DataDoTexto(edtDataInicio->text()), fim = DataDoTexto(edtDataFim->text());
  if (!inicio || !fim || *inicio <= *fim) return;
  Mensagem("Data inicial não pode ser maior do que a data final!", this);
  deixado->clear();
  deixado->setFocus();
}

// A blank or invalid date goes on as nullopt, so the export receives "no date" and not a day zero.
gis::PeriodoExportacao TfrmExportaCoordenadaExport::Periodo() const {
  return {DataDoTexto(edtDataInicio->text()), DataDoTexto(edtDataFim->text())};
}

// Runs the export and ends with one message: success, no records or error. The dialog stays open,
// so the user can change the period or the file and run it again.
void TfrmExportaCoordenadaExport::actExportarExecute() {
  const QString caminho = edtArquivo->text().trimmed();
  if (caminho.isEmpty()) {
    Mensagem("Caminho Inválido", this);
    return;
  }
  const std::filesystem::path arquivo = caminho.toStdString();
  // Asked here as well as in btnProcuraClick, because the file may have come into being since it
  // was chosen. A second export to the same path is the plain case.
  if (std::filesystem::exists(arquivo)) {
    if (!PerguntarSimNao("A operação excluirá o arquivo atual!\rDeseja continuar assim mesmo?", this)) return;
    std::error_code e;
    // The overload with an error code reports a failed delete without throwing, which matters
    // because this line is outside the try block.
    std::filesystem::remove(arquivo, e);
  }
  const bool depuracao = ServicosListas().Modulo && ServicosListas().Modulo->Debug();
  auto aguarde = std::make_unique<TfrmAguarde>(this, depuracao);
  aguarde->SetMensagem("Aguarde");
  // The waiting window has a progress bar, but the export is a single call that reports no steps
  // here, so the bar is hidden.
  aguarde->Progresso->hide();
  aguarde->show();
  QString mensagem;
  try {
    tabelas::Tabela clientes("ExportaClientes.Campos", Fonte());
    // The company parameter must be set before Abrir, since the query runs with the values it has
    // at that moment.
    clientes.DefinirParametro("CODIGOEMPRESA", Empresa());
    clientes.Abrir();
    mensagem = gis::ExportarClientes(CamposLayout, clientes, Periodo(), arquivo) == gis::ResultadoExportacao::Exportado
                   ? gis::kExportacaoSucesso
                   : gis::kExportacaoSemRegistros;
  } catch (const std::exception& e) {
    // The details of the exception go to the log, while the user sees a fixed error text. Catching
    // it here also lets the code below close the waiting window.
    if (ServicosListas().Log) ServicosListas().Log("TfrmExportaCoordenadaExport.actExportarExecute", &e);
    mensagem = gis::kExportacaoErro;
  }
  // The waiting window is closed and destroyed before the result is shown, so it does not remain
  // on screen behind or over the message box.
  aguarde->Fechar();
  aguarde.reset();
  Mensagem(mensagem, this);
}

// Only the list is registered by name; the editor and the export dialog are created from it
// directly.
void RegistrarTelasExportaCoordenada() {
  TfrmFormSkinMDI::RegistrarClasse("TfrmExportaCoordenadaBrowse", [](QWidget* dono) -> TfrmFormSkin* {
    return new TfrmExportaCoordenadaBrowse(dono);
  });
}

}  // namespace cliente
