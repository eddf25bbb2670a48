/*
 * Builds two dialogs that edit the texts of a macro tree node. The rule dialog stores nothing
 * itself: its caller reads the text through an accessor after the dialog closes. The dynamic table
 * dialog works on a table it holds by reference, loading the first row when it is built and
 * adding, changing or deleting on save. Both cut an overlong text when it is read out, not while
 * it is typed.
 */
#include "cliente/macros/arvore/unMacros2Regras.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cliente {

namespace {

using tabelas::Valor;

// Hands both buttons back through the reference parameters, unconnected: each dialog decides what
// a click does.
QWidget* Botoes(QWidget* dono, QPushButton*& salvar, QPushButton*& cancelar) {
  auto* painel = new QWidget(dono);
  auto* l = new QHBoxLayout(painel);
  l->addStretch();
  salvar = new QPushButton("Salvar", painel);
  salvar->setObjectName("btnSalvar");
  cancelar = new QPushButton("Cancelar", painel);
  cancelar->setObjectName("btnCancelar");
  l->addWidget(salvar);
  l->addWidget(cancelar);
  return painel;
}

QPlainTextEdit* Memo(QWidget* dono, const char* nome) {
  auto* m = new QPlainTextEdit(dono);
  m->setObjectName(nome);
  return m;
}

// The cut is made before the conversion to UTF-8, so `tamanho` counts QString's UTF-16 units, not
// bytes; a shorter text comes back whole.
std::string Cortado(const QPlainTextEdit* m, int tamanho) { return m->toPlainText().left(tamanho).toStdString(); }

}  // namespace

TfrmRegrasConsulta::TfrmRegrasConsulta(QWidget* dono) : TfrmFormSkin(dono, "TfrmRegrasConsulta") {
  auto* v = new QVBoxLayout(this);
  mmoScript = Memo(this, "mmoScript");
  v->addWidget(mmoScript, 1);
  v->addWidget(Botoes(this, btnSalvar, btnCancelar));
  connect(btnSalvar, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  resize(560, 420);
}

// Reads the memo at the time of the call, so the dialog object must still exist. Of 3100
// characters the first 3072 are returned.
QString TfrmRegrasConsulta::Script() const { return mmoScript->toPlainText().left(kTamanhoScriptRegra); }

TfrmMacros2TabelasDinamicasEdita::TfrmMacros2TabelasDinamicasEdita(QWidget* dono, tabelas::Tabela& tabela)
    : TfrmFormSkin(dono, "TfrmMacros2TabelasDinamicasEdita"), tabela_(tabela) {
  setWindowTitle("Tabelas Dinâmicas");
  auto* v = new QVBoxLayout(this);
  gbTabela = new QGroupBox(this);
  auto* f = new QFormLayout(gbTabela);
  cbxModelo = new QComboBox(gbTabela);
  cbxModelo->setObjectName("cbxModelo");
  // The item's index is what MODELO stores (0 "Reordenar", 1 "Remover"), so changing this order
  // changes the meaning of saved rows. The same goes for cbxTipo and TIPO.
  cbxModelo->addItems({"Reordenar", "Remover"});
  cbxTipo = new QComboBox(gbTabela);
  cbxTipo->setObjectName("cbxTipo");
  cbxTipo->addItems({"Referência", "Dinâmica"});
  spnNivel = new QSpinBox(gbTabela);
  spnNivel->setObjectName("spnNivel");
  // The spin box clamps what it is given: a stored NIVEL of 5 is shown, and saved again, as 2.
  spnNivel->setRange(0, 2);
  spnNivel->setValue(1);
  f->addRow("Modelo", cbxModelo);
  f->addRow("Tipo", cbxTipo);
  f->addRow("Nível", spnNivel);
  pgcScripts = new QTabWidget(gbTabela);
  mmoTeclado = Memo(pgcScripts, "mmoTeclado");
  mmoPND = Memo(pgcScripts, "mmoPND");
  pgcScripts->addTab(mmoTeclado, "Teclado");
  pgcScripts->addTab(mmoPND, "PND");
  f->addRow(pgcScripts);
  auto* regras = new QGroupBox("Regras", gbTabela);
  auto* r = new QHBoxLayout(regras);
  cbExigeSequencia = new QCheckBox("Exige Sequência", regras);
  cbVisualizacaoCircular = new QCheckBox("Visualização Circular", regras);
  cbExecucaoImediata = new QCheckBox("Execução Imediata", regras);
  for (auto* c : {cbExigeSequencia, cbVisualizacaoCircular, cbExecucaoImediata}) r->addWidget(c);
  f->addRow(regras);
  v->addWidget(gbTabela, 1);
  v->addWidget(Botoes(this, btnSalvar, btnCancelar));
  connect(btnSalvar, &QPushButton::clicked, this, [this] { actGravarExecute(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

  // With no row yet, the widgets keep their starting state: first items, level 1, boxes clear.
  if (!tabela_.Vazia()) {
    tabela_.Primeiro();
    auto texto = [&](const char* c) {
      const Valor& x = tabela_.ValorCampo(c);
      return QString::fromStdString(x.Nulo() ? std::string() : x.ComoTexto());
    };
    // The fallbacks passed below equal the widgets' starting values, so a null column looks the
    // same as a missing row.
    auto inteiro = [&](const char* c, int padrao) {
      const Valor& x = tabela_.ValorCampo(c);
      return x.Nulo() ? padrao : static_cast<int>(x.ComoInteiro());
    };
    mmoTeclado->setPlainText(texto("SCRIPT_SQL_TECLADO"));
    mmoPND->setPlainText(texto("SCRIPT_SQL_PND"));
    cbxModelo->setCurrentIndex(inteiro("MODELO", 0));
    cbxTipo->setCurrentIndex(inteiro("TIPO", 0));
    spnNivel->setValue(inteiro("NIVEL", 1));
    // Only the exact text "T" ticks a box; "F" and null both leave it clear.
    cbExigeSequencia->setChecked(texto("EXIGE_SEQUENCIA") == "T");
    cbVisualizacaoCircular->setChecked(texto("VISUALIZACAO_CIRCULAR") == "T");
    cbExecucaoImediata->setChecked(texto("EXECUCAO_IMEDIATA") == "T");
  }
  pgcScripts->setCurrentIndex(0);
  resize(560, 480);
}

void TfrmMacros2TabelasDinamicasEdita::actGravarExecute() {
  // Text made of blanks alone counts as empty, but one filled memo is enough to keep the row and
  // its settings.
  if (mmoTeclado->toPlainText().trimmed().isEmpty() && mmoPND->toPlainText().trimmed().isEmpty()) {
    // Removes every row of the table, going back to the first after each deletion, until none is
    // left.
    while (!tabela_.Vazia()) {
      tabela_.Primeiro();
      tabela_.Excluir();
    }
    done(QDialog::Accepted);
    return;
  }
  // Saving keeps to one row: the first is changed if there is one, otherwise a new one gets a
  // temporary key as its CODIGO.
  if (tabela_.Vazia()) {
    tabela_.Acrescentar();
    tabela_.DefinirValor("CODIGO", Valor(static_cast<long long>(tabela_.ProximaChaveTemporaria())));
  } else {
    tabela_.Primeiro();
    tabela_.Editar();
  }
  tabela_.DefinirValor("SCRIPT_SQL_TECLADO", Valor(Cortado(mmoTeclado, kTamanhoScriptTabelaDinamica)));
  tabela_.DefinirValor("SCRIPT_SQL_PND", Valor(Cortado(mmoPND, kTamanhoScriptTabelaDinamica)));
  tabela_.DefinirValor("MODELO", Valor(cbxModelo->currentIndex()));
  tabela_.DefinirValor("TIPO", Valor(cbxTipo->currentIndex()));
  tabela_.DefinirValor("NIVEL", Valor(spnNivel->value()));
  tabela_.DefinirValor("EXIGE_SEQUENCIA", Valor(cbExigeSequencia->isChecked() ? "T" : "F"));
  tabela_.DefinirValor("VISUALIZACAO_CIRCULAR", Valor(cbVisualizacaoCircular->isChecked() ? "T" : "F"));
  tabela_.DefinirValor("EXECUCAO_IMEDIATA", Valor(cbExecucaoImediata->isChecked() ? "T" : "F"));
  // Posts the row to the table only; applying the updates is left to the table's owner.
  tabela_.Gravar();
  done(QDialog::Accepted);
}

}  // namespace cliente
