/*
 * Builds the partner form once, then fills it from two tables when the dialog loads. CarregarDados
 * settles the person type before opening the partner table, because that type drives the type
 * filter, the document mask and the choice of visible fields. Most fields are tied to their
 * columns with Ligar, while the document is copied by hand in both directions. Saving runs
 * tbl_ParceirosBeforePost first and reaches the base class only when it returns true, and an event
 * filter limits which keys the document and RG fields take.
 */
#include "cliente/planejamento/parceiros/unParceirosEdita.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "cliente/base/uDocumentos.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/comum/uSessaoParceiros.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

using parceiros::EmpresaSessao;
using parceiros::Fonte;

using tabelas::Valor;

namespace {

bool EmEdicao(const tabelas::Tabela& t) {
  return t.Estado() == tabelas::EstadoTabela::Edicao || t.Estado() == tabelas::EstadoTabela::Insercao;
}

// Null, empty and whitespace-only values count as blank, so a name of three spaces fails the
// required-field checks.
bool EmBranco(const Valor& v) { return v.Nulo() || QString::fromStdString(v.ComoTexto()).trimmed().isEmpty(); }

// In a Qt mask "9" stands for a required digit and the punctuation is fixed. An untouched CNPJ
// field therefore returns "../-" rather than an empty text, which is why the document is cleaned
// before it is tested for emptiness.
constexpr const char* kMascaraCNPJ = "99.999.999/9999-99";
constexpr const char* kMascaraCPF = "999.999.999-99";

// Restoring in the destructor gives the normal cursor back on an exception too. Qt stacks override
// cursors, so each set needs exactly one restore.
struct TCursorEspera {
  TCursorEspera() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TCursorEspera() { QGuiApplication::restoreOverrideCursor(); }
};

}  // namespace

// Only builds controls and table objects; nothing is opened here. The records and the layout for
// the person type come with CarregarDados.
TfrmParceirosEdita::TfrmParceirosEdita(QWidget* dono, int codigo, QVariantList valores, int modo)
    : TfrmFormSkinEdit(dono, "TfrmParceirosEdita", codigo, std::move(valores), modo) {
  setWindowTitle("Cadastro de Parceiros");
  tbl_Parceiros_ = std::make_unique<tabelas::Tabela>("Parceiros.Edita", Fonte());
  tbl_TipoParceiro_ = std::make_unique<tabelas::Tabela>("Parceiros.Tipos", Fonte());
  // The base receives a plain pointer; this class keeps ownership of the table.
  DefinirTabela(tbl_Parceiros_.get());

  auto* corpo = new QWidget(this);
  auto* g = new QGridLayout(corpo);
  auto edit = [&](const char* nome) {
    auto* e = new QLineEdit(corpo);
    e->setObjectName(nome);
    return e;
  };
  auto rotulo = [&](const QString& texto) { return new QLabel(texto, corpo); };
  lblNome = rotulo("Nome");
  edtNome = edit("edtNome");
  lblRazaoSocial = rotulo("Razão Social");
  edtRazaoSocial = edit("edtRazaoSocial");
  lblApelido = rotulo("Apelido");
  edtApelido = edit("edtApelido");
  lblCNPJ = rotulo("CNPJ");
  edtCNPJ = edit("edtCNPJ");
  lblRG = rotulo("RG");
  edtRG = edit("edtRG");
  edtRua = edit("edtRua");
  edtNumero = edit("edtNumero");
  edtBairro = edit("edtBairro");
  edtCEP = edit("edtCEP");
  edtCidade = edit("edtCidade");
  edtComplemento = edit("edtComplemento");
  edtUF = edit("edtUF");
  edtContato = edit("edtContato");
  edtFone = edit("edtFone");
  cbxTipoParceiro = new QComboBox(corpo);
  cbxTipoParceiro->setObjectName("cbxTipoParceiro");
  // Hidden, yet CarregarDados still fills it and selects the current type.
  cbxTipoParceiro->hide();

  // The last control of a grid row advances the counter, so a control added at the end of a row
  // must take over the increment.
  int linha = 0;
  g->addWidget(lblNome, linha, 0);
  g->addWidget(edtNome, linha++, 1, 1, 3);
  g->addWidget(lblRazaoSocial, linha, 0);
  // No increment here: corporate name and nickname share one grid row. CarregarDados must
  // therefore never leave both visible.
  g->addWidget(edtRazaoSocial, linha, 1, 1, 3);
  // The nickname of a driver type stands where the corporate name would.
  g->addWidget(lblApelido, linha, 0);
  g->addWidget(edtApelido, linha++, 1, 1, 3);
  g->addWidget(lblCNPJ, linha, 0);
  g->addWidget(edtCNPJ, linha, 1);
  g->addWidget(lblRG, linha, 2);
  g->addWidget(edtRG, linha++, 3);
  g->addWidget(rotulo("Rua"), linha, 0);
  g->addWidget(edtRua, linha, 1);
  g->addWidget(rotulo("Nº"), linha, 2);
  g->addWidget(edtNumero, linha++, 3);
  g->addWidget(rotulo("Bairro"), linha, 0);
  g->addWidget(edtBairro, linha, 1);
  g->addWidget(rotulo("CEP"), linha, 2);
  g->addWidget(edtCEP, linha++, 3);
  g->addWidget(rotulo("Cidade"), linha, 0);
  g->addWidget(edtCidade, linha, 1);
  g->addWidget(rotulo("UF"), linha, 2);
  g->addWidget(edtUF, linha++, 3);
  g->addWidget(rotulo("Complemento"), linha, 0);
  g->addWidget(edtComplemento, linha++, 1, 1, 3);
  g->addWidget(rotulo("Contato"), linha, 0);
  g->addWidget(edtContato, linha, 1);
  g->addWidget(rotulo("Fone"), linha, 2);
  g->addWidget(edtFone, linha++, 3);
  g->addWidget(cbxTipoParceiro, linha, 0);
  if (auto* base = qobject_cast<QVBoxLayout*>(layout())) base->insertWidget(0, corpo, 1);

  lblRG->hide();
  edtRG->hide();
  lblApelido->hide();
  edtApelido->hide();
  edtCEP->setInputMask("99.999-999");
  // Nine digits at most keep the number within a 32-bit integer; an empty field is accepted as
  // well.
  edtNumero->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,9}"), edtNumero));
  edtUF->setMaxLength(2);
  edtApelido->setMaxLength(10);
  for (auto* e : {edtCNPJ, edtRG}) e->installEventFilter(this);

  // edtCNPJ is left out of these bindings on purpose of its mask: CarregarDados loads it and
  // tbl_ParceirosBeforePost writes it, turning bare punctuation into null.
  Ligar(edtNome, "DESCRICAO");
  Ligar(edtRazaoSocial, "RAZAOSOCIAL");
  Ligar(edtRua, "ENDERECO_RUA");
  Ligar(edtNumero, "ENDERECO_NUMERO");
  Ligar(edtBairro, "ENDERECO_BAIRRO");
  Ligar(edtCEP, "ENDERECO_CEP");
  Ligar(edtCidade, "ENDERECO_CIDADE");
  Ligar(edtComplemento, "ENDERECO_COMPLEMENTO");
  Ligar(edtUF, "ENDERECO_UF");
  Ligar(edtRG, "RG");
  Ligar(edtContato, "CONTATO");
  Ligar(edtFone, "TELEFONE");
  Ligar(edtApelido, "APELIDO");
  primeiro_ = edtNome;
}

TfrmParceirosEdita::~TfrmParceirosEdita() = default;

// The order matters: key values, partner types, person type, partner record, then the fields. Each
// later step uses what the earlier ones settled.
void TfrmParceirosEdita::CarregarDados() {
  TCursorEspera espera;
  tipoPessoa_ = Valores.value(0).toString();
  // The size test makes a missing type -1; converting an absent value would give 0 instead.
  tipoParceiro_ = Valores.size() > 1 ? Valores.value(1).toInt() : -1;

  auto& tipos = *tbl_TipoParceiro_;
  tipos.Fechar();
  tipos.DefinirParametro("CODIGOEMPRESA", EmpresaSessao());
  tipos.Abrir();
  // Opened with a partner type alone: the person type is that type's.
  if (tipoPessoa_.isEmpty() && tipoParceiro_ > 0 && tipos.Localizar("CODIGO", {Valor(tipoParceiro_)}))
    tipoPessoa_ = QString::fromStdString(tipos.ValorCampo("TIPO_PESSOA").ComoTexto()).left(1);
  // Set only after the lookup above, since the person type it filters by may come from that
  // lookup.
  tipos.DefinirFiltro(" TIPO_PESSOA = " + tabelas::Citar(tipoPessoa_.toStdString()));
  tipos.DefinirFiltrado(true);
  cbxTipoParceiro->clear();
  // Becomes true only through the row of the current type, so a type outside the filtered person
  // type counts as no driver.
  bool motorista = false;
  for (tipos.Primeiro(); !tipos.Eof(); tipos.Proximo()) {
    const int codigo = static_cast<int>(tipos.ValorCampo("CODIGO").ComoInteiro());
    cbxTipoParceiro->addItem(QString::fromStdString(tipos.ValorCampo("DESCRICAO").ComoTexto()), codigo);
    if (codigo == tipoParceiro_) motorista = tipos.ValorCampo("MOTORISTA").ComoTexto() == "T";
  }
  // findData gives -1 for an unknown code, which leaves the combo without a selection.
  cbxTipoParceiro->setCurrentIndex(cbxTipoParceiro->findData(tipoParceiro_));

  auto& p = *tbl_Parceiros_;
  p.Fechar();
  p.DefinirParametro("TIPO_PESSOA", tipoPessoa_.toStdString());
  p.DefinirParametro("CODIGOEMPRESA", EmpresaSessao());
  // Conditions are cleared first so that a repeated load does not add a second code test to the
  // first.
  p.LimparCondicoes();
  p.AdicionarCondicao("P.CODIGO", tabelas::OperadorWhere::Igual, Valor(Codigo));
  p.Abrir();
  // Mode 0 starts a new record and mode 1 edits the one found. In other modes, or when mode 1
  // finds nothing, the table is not put into an editing state here.
  if (Modo == 0) {
    p.Acrescentar();
    p.DefinirValor("APAGADO", "F");
  } else if (Modo == 1 && !p.Vazia()) {
    p.Editar();
  }
  // An edited record also takes the type the dialog was opened with, not just a new one.
  if (EmEdicao(p)) p.DefinirValor("CODIGO_TIPO_PARCEIRO", tipoParceiro_);

  // Everything other than "F" is treated as a legal person here, the same test
  // tbl_ParceirosBeforePost uses to pick the check digits.
  if (tipoPessoa_ != "F") {
    edtCNPJ->setInputMask(kMascaraCNPJ);
    primeiro_ = edtRazaoSocial;
  } else {
    lblCNPJ->setText(QString("%1:").arg("CPF"));
    edtCNPJ->setInputMask(kMascaraCPF);
    lblRazaoSocial->hide();
    edtRazaoSocial->hide();
    lblRG->show();
    edtRG->show();
    edtRG->setEnabled(Modo != 2);
    // Only a natural person of a driver type gets the nickname, in the row the corporate name has
    // just left.
    if (motorista) {
      lblApelido->show();
      edtApelido->show();
      primeiro_ = edtApelido;
    } else {
      primeiro_ = edtNome;
    }
  }
  // A code the company does not have (another company's partner) shows an empty form.
  if (!p.Vazia() || EmEdicao(p)) {
    ExibirCampos();
    // The mask is already in place, so digits stored without punctuation are shown with it.
    edtCNPJ->setText(QString::fromStdString(p.ValorCampo("CNPJ").ComoTexto()));
  }
  if (Modo == 0 || Modo == 1) primeiro_->setFocus();
}

// Stops at the first failed check, so the user sees one problem at a time. The document is written
// to the record before the name and contact are tested, and stays there if one of them fails.
bool TfrmParceirosEdita::tbl_ParceirosBeforePost() {
  auto& p = *tbl_Parceiros_;
  // 1. The document: empty passes; a CNPJ with wrong digits says so, a wrong CPF only takes the focus.
  const std::string documento = LimparDocumento(edtCNPJ->text().toStdString(), false);
  if (!documento.empty()) {
    const bool cnpj = tipoPessoa_ != "F";
    const bool valido = cnpj ? DigitosCNPJValidos(documento) : DigitosCPFValidos(documento);
    if (!valido) {
      if (cnpj) Mensagem("CNPJ informado não é valido", this);
      edtCNPJ->setFocus();
      return false;
    }
  }
  // The record receives the text as the mask shows it, punctuation included; the cleaned form
  // serves only the checks. No digits at all becomes null.
  p.DefinirValor("CNPJ", documento.empty() ? Valor() : Valor(edtCNPJ->text().toStdString()));
  // 2. The name.
  if (EmBranco(p.ValorCampo("DESCRICAO"))) {
    Mensagem("O campo \"Nome\" deve ser preenchido", this);
    edtNome->setFocus();
    return false;
  }
  // 3. The contact.
  if (EmBranco(p.ValorCampo("CONTATO"))) {
    Mensagem("É necessário preencher o campo \"Contato\"", this);
    edtContato->setFocus();
    return false;
  }
  return true;
}

void TfrmParceirosEdita::actGravarExecute() {
  auto& p = *tbl_Parceiros_;
  // The values set below and in the checks need a record in edit or insert state.
  if (!EmEdicao(p)) p.Editar();
  // The server stamps the session's company as well; this is what the record shows meanwhile.
  p.DefinirValor("CODIGOEMPRESA", EmpresaSessao());
  if (!tbl_ParceirosBeforePost()) return;
  TfrmFormSkinEdit::actGravarExecute();
}

// Returning true swallows the key: "a" never reaches the field, while "7" goes on to the base
// class and then to the control.
bool TfrmParceirosEdita::eventFilter(QObject* alvo, QEvent* e) {
  if ((alvo == edtCNPJ || alvo == edtRG) && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    const QString t = k->text();
    // Only digits and "-", ".", "/" among the printable keys; backspace, Enter and moving pass.
    if (!t.isEmpty() && t.at(0).isPrint()) {
      const QChar c = t.at(0);
      // isDigit also accepts digits of other scripts, so the limit of 128 keeps the input to ASCII
      // 0-9.
      if (!(c.isDigit() && c.unicode() < 128) && c != '-' && c != '.' && c != '/') return true;
    }
  }
  return TfrmFormSkinEdit::eventFilter(alvo, e);
}

}  // namespace cliente
