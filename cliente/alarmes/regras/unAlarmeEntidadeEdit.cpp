/*
 * Lets the user describe one geographic rule through a cascade of boxes and moves it to and from a
 * table row. The category decides which subcategory box shows, and that box decides what comes
 * next; the change handlers clear what they hide, so an abandoned choice does not reach GravarEm.
 * PreencherListas has to run before CarregarDe, which looks codes up in the filled boxes.
 * actGravarExecute checks the input and closes the dialog but writes no row itself.
 */
#include "cliente/alarmes/regras/unAlarmeEntidadeEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "cliente/alarmes/regras/uEntidadesComum.h"
#include "cliente/alarmes/regras/unSelecionarReferenciaOperacao.h"
#include "cliente/comum/uCadastrosComum.h"

namespace cliente {

using tabelas::Valor;

namespace {

// addItems on an empty box makes its first item current; -1 restores no choice, the state
// actGravarExecute looks for.
QComboBox* Caixa(QWidget* pai, const char* nome, const QStringList& itens = {}) {
  auto* c = new QComboBox(pai);
  c->setObjectName(nome);
  c->addItems(itens);
  c->setCurrentIndex(-1);
  return c;
}

QString Texto(const tabelas::Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto());
}

// Null becomes -1, not 0, because most of these codes are box indexes and 0 is a real item, such
// as "Referência".
int CodigoDe(const tabelas::Tabela& t, const char* campo) {
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? -1 : static_cast<int>(v.ComoInteiro());
}

// Reads the control's own hide flag. isVisible also depends on the parents and is false until the
// dialog is shown, while the handlers already run in the constructor.
bool Mostrada(const QWidget* w) { return !w->isHidden(); }

void Limpar(QComboBox* c) { c->setCurrentIndex(-1); }

// A box's text, Null when nothing is chosen.
Valor TextoCaixa(const QComboBox* c) { return c->currentIndex() < 0 ? Valor() : Valor(c->currentText().toStdString()); }

}  // namespace

TfrmAlarmeEntidadeEdit::TfrmAlarmeEntidadeEdit(QWidget* dono)
    : TfrmFormSkinEdit(dono, "TfrmAlarmeEntidadeEdit", 0, {}, 0) {
  setWindowTitle("Cadastro de Controle Geográfico");
  resize(460, 300);
  auto* corpo = new QWidget(this);
  auto* g = new QGridLayout(corpo);
  // In the fixed lists the index is what the row stores: "Polígono" is CODIGOCATEGORIA 1. The
  // handlers and GravarEm test the same indexes, so the order of the texts must not change.
  cbxEntidadeCategoria = Caixa(corpo, "cbxEntidadeCategoria", {"Referência", "Polígono"});
  lblSubCategoria = new QLabel("Sub-Categoria", corpo);
  cbxEntidadeSubcategoriaReferencia = Caixa(corpo, "cbxEntidadeSubcategoriaReferencia", {"Por Tipo", "Específica"});
  cbxEntidadeSubcategoriaPoligono =
      Caixa(corpo, "cbxEntidadeSubcategoriaPoligono", {"Setor Ativo", "Cerca Eletrônica"});
  cbxTipoReferencia = Caixa(corpo, "cbxTipoReferencia");
  lblTipo = new QLabel("Tipo", corpo);
  cbxEntidadeTipo = Caixa(corpo, "cbxEntidadeTipo", {"Fixa", "Dinâmica"});
  edtReferenciaFixa = new QLineEdit(corpo);
  edtReferenciaFixa->setObjectName("edtReferenciaFixa");
  edtReferenciaFixa->setReadOnly(true);
  btnReferenciaFixa = new QPushButton("...", corpo);
  btnReferenciaFixa->setObjectName("btnReferenciaFixa");
  cbxEntidadeSubtipo = Caixa(corpo, "cbxEntidadeSubtipo", {"COLABORADOR", "PONTO DE ENCONTRO", "PONTO DE ITINERÁRIO"});
  cbxCerca = Caixa(corpo, "cbxCerca");
  lblDistancia = new QLabel("Distância Máxima", corpo);
  edtDistanciaMaxima = new QLineEdit(corpo);
  edtDistanciaMaxima->setObjectName("edtDistanciaMaxima");
  // Length and validator together limit the distance to digits from 0 to 999. The pattern also
  // accepts an empty text, which actGravarExecute refuses while the box is shown.
  edtDistanciaMaxima->setMaxLength(3);
  edtDistanciaMaxima->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d*"), edtDistanciaMaxima));
  lblMetros = new QLabel("metros", corpo);
  g->addWidget(new QLabel("Categoria", corpo), 0, 0);
  g->addWidget(cbxEntidadeCategoria, 0, 1, 1, 2);
  g->addWidget(lblSubCategoria, 1, 0);
  g->addWidget(cbxEntidadeSubcategoriaReferencia, 1, 1, 1, 2);
  g->addWidget(cbxEntidadeSubcategoriaPoligono, 2, 1, 1, 2);
  g->addWidget(cbxTipoReferencia, 3, 1, 1, 2);
  g->addWidget(cbxCerca, 4, 1, 1, 2);
  g->addWidget(lblTipo, 5, 0);
  g->addWidget(cbxEntidadeTipo, 5, 1, 1, 2);
  g->addWidget(edtReferenciaFixa, 6, 1);
  g->addWidget(btnReferenciaFixa, 6, 2);
  g->addWidget(cbxEntidadeSubtipo, 7, 1, 1, 2);
  g->addWidget(lblDistancia, 8, 0);
  g->addWidget(edtDistanciaMaxima, 8, 1);
  g->addWidget(lblMetros, 8, 2);
  // Relies on the base class having set a QVBoxLayout; the fields go in front of what that layout
  // already holds.
  qobject_cast<QVBoxLayout*>(layout())->insertWidget(0, corpo, 1);
  connect(cbxEntidadeCategoria, qOverload<int>(&QComboBox::activated), this, [this] { cbxEntidadeCategoriaChange(); });
  connect(cbxEntidadeSubcategoriaReferencia, qOverload<int>(&QComboBox::activated), this,
          [this] { cbxEntidadeSubcategoriaReferenciaChange(); });
  connect(cbxEntidadeTipo, qOverload<int>(&QComboBox::activated), this, [this] { cbxEntidadeTipoChange(); });
  connect(cbxEntidadeSubcategoriaPoligono, qOverload<int>(&QComboBox::activated), this,
          [this] { cbxEntidadeSubcategoriaPoligonoChange(); });
  connect(btnReferenciaFixa, &QPushButton::clicked, this, [this] { btnReferenciaFixaClick(); });
  cbxEntidadeCategoriaChange();
}

void TfrmAlarmeEntidadeEdit::PreencherListas() {
  for (auto [caixa, tabela, campo] : {std::tuple{cbxTipoReferencia, dsTiposReferencias, "CODIGOTIPOSREFENCIAS"},
                                      {cbxCerca, dsCercas, "CODIGOCERCA"}}) {
    caixa->clear();
    if (!tabela || !tabela->Ativa()) continue;
    // Each item carries the table's code as its data. CarregarDe selects by that code and GravarEm
    // stores it.
    for (tabela->Primeiro(); !tabela->Eof(); tabela->Proximo())
      caixa->addItem(Texto(*tabela, "DESCRICAO"), CodigoDe(*tabela, campo));
    caixa->setCurrentIndex(-1);
  }
}

void TfrmAlarmeEntidadeEdit::cbxEntidadeCategoriaChange() {
  const int c = cbxEntidadeCategoria->currentIndex();
  cbxEntidadeSubcategoriaReferencia->setVisible(c == 0);
  cbxEntidadeSubcategoriaPoligono->setVisible(c == 1);
  lblSubCategoria->setVisible(c >= 0);
  const bool referencia = Mostrada(cbxEntidadeSubcategoriaReferencia);
  for (QWidget* w : {static_cast<QWidget*>(lblDistancia), static_cast<QWidget*>(edtDistanciaMaxima),
                     static_cast<QWidget*>(lblMetros)})
    w->setVisible(referencia);
  // Clears the whole reference branch. Otherwise a change from "Referência" to "Polígono" would
  // let GravarEm store the old type and subtype with the polygon rule.
  if (!referencia) {
    for (QComboBox* b : {cbxEntidadeSubcategoriaReferencia, cbxTipoReferencia, cbxEntidadeTipo, cbxEntidadeSubtipo}) {
      Limpar(b);
      b->setVisible(false);
    }
    edtReferenciaFixa->clear();
    edtReferenciaFixa->setVisible(false);
    btnReferenciaFixa->setVisible(false);
    CodigoReferencia = 0;
    lblTipo->setVisible(false);
    edtDistanciaMaxima->clear();
  }
  if (!Mostrada(cbxEntidadeSubcategoriaPoligono)) {
    Limpar(cbxEntidadeSubcategoriaPoligono);
    Limpar(cbxCerca);
    cbxCerca->setVisible(false);
  }
  // The boxes further down depend on the subcategory, so its handler settles them.
  if (referencia) cbxEntidadeSubcategoriaReferenciaChange();
}

void TfrmAlarmeEntidadeEdit::cbxEntidadeSubcategoriaReferenciaChange() {
  const int s = cbxEntidadeSubcategoriaReferencia->currentIndex();
  cbxTipoReferencia->setVisible(s == 0);
  cbxEntidadeTipo->setVisible(s == 1);
  lblTipo->setVisible(s == 1);
  if (!Mostrada(cbxEntidadeTipo)) {
    Limpar(cbxEntidadeTipo);
    edtReferenciaFixa->clear();
    CodigoReferencia = 0;
    Limpar(cbxEntidadeSubtipo);
  }
  if (!Mostrada(cbxTipoReferencia)) Limpar(cbxTipoReferencia);
  cbxEntidadeTipoChange();
}

void TfrmAlarmeEntidadeEdit::cbxEntidadeTipoChange() {
  // CarregarDe runs this for polygon rules too, where the type box is hidden; a hidden box counts
  // as no choice.
  const int t = Mostrada(cbxEntidadeTipo) ? cbxEntidadeTipo->currentIndex() : -1;
  edtReferenciaFixa->setVisible(t == 0);
  btnReferenciaFixa->setVisible(t == 0);
  cbxEntidadeSubtipo->setVisible(t == 1);
  // The code and its text belong together, so leaving "Fixa" drops both. For the same reason
  // CarregarDe assigns CodigoReferencia after this handler has run.
  if (t != 0) {
    edtReferenciaFixa->clear();
    CodigoReferencia = 0;
  }
  if (t != 1) Limpar(cbxEntidadeSubtipo);
}

void TfrmAlarmeEntidadeEdit::cbxEntidadeSubcategoriaPoligonoChange() {
  // Index 1 is "Cerca Eletrônica"; "Setor Ativo" needs no further value.
  cbxCerca->setVisible(cbxEntidadeSubcategoriaPoligono->currentIndex() == 1);
  if (!Mostrada(cbxCerca)) Limpar(cbxCerca);
}

void TfrmAlarmeEntidadeEdit::btnReferenciaFixaClick() {
  TfrmSelecionarReferenciaOperacao s(this);
  // The operation's code is taken from the parameter of the fence table; without that table, or
  // with a Null parameter, it is 0.
  s.CodigoOperacao = dsCercas ? static_cast<int>(dsCercas->Parametro("CODIGOOPERACAO").Nulo()
                                                     ? 0
                                                     : dsCercas->Parametro("CODIGOOPERACAO").ComoInteiro())
                              : 0;
  if (s.exec() != QDialog::Accepted) return;
  CodigoReferencia = s.GetCodigoReferencia();
  edtReferenciaFixa->setText(s.GetDescricaoReferencia());
}

void TfrmAlarmeEntidadeEdit::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  FormShow();
}

// CarregarDe sets just the code of a fixed reference, so its text is looked up when the dialog is
// shown. Without a code, as in a new rule, nothing is queried, and a code that finds no row leaves
// the text as it was.
void TfrmAlarmeEntidadeEdit::FormShow() {
  if (CodigoReferencia <= 0) return;
  tabelas::Tabela r("OperacoesAlarmes.Referencia", FonteCadastros());
  r.DefinirParametro("CODIGOREFERENCIA", CodigoReferencia);
  r.Abrir();
  if (!r.Vazia()) edtReferenciaFixa->setText(TextoReferencia(Texto(r, "CHAVEESTRANGEIRA"), Texto(r, "DESCRICAO")));
}

// Works from the top box down, running the handler of each level before setting the next one,
// because a handler clears the boxes it hides and would wipe an index set too early.
void TfrmAlarmeEntidadeEdit::CarregarDe(const tabelas::Tabela& t) {
  const auto escolher = [](QComboBox* c, int i) { c->setCurrentIndex(i >= 0 && i < c->count() ? i : -1); };
  escolher(cbxEntidadeCategoria, CodigoDe(t, "CODIGOCATEGORIA"));
  cbxEntidadeCategoriaChange();
  if (cbxEntidadeCategoria->currentIndex() == 1) {
    escolher(cbxEntidadeSubcategoriaPoligono, CodigoDe(t, "CODIGOSUBCATEGORIA"));
    cbxEntidadeSubcategoriaPoligonoChange();
  } else {
    escolher(cbxEntidadeSubcategoriaReferencia, CodigoDe(t, "CODIGOSUBCATEGORIA"));
    cbxEntidadeSubcategoriaReferenciaChange();
  }
  escolher(cbxEntidadeTipo, CodigoDe(t, "CODIGOTIPO"));
  cbxEntidadeTipoChange();
  escolher(cbxEntidadeSubtipo, CodigoDe(t, "CODIGOSUBTIPO"));
  edtDistanciaMaxima->setText(Texto(t, "DISTANCIA"));
  // The column holds a reference type, a reference or a fence. At most one of the three controls
  // is shown by now, and that one takes the value. A code missing from a list leaves its box
  // empty, so the user has to choose again before saving.
  const int valor = CodigoDe(t, "CODIGOVALOR");
  if (Mostrada(cbxTipoReferencia)) cbxTipoReferencia->setCurrentIndex(cbxTipoReferencia->findData(valor));
  if (Mostrada(edtReferenciaFixa)) CodigoReferencia = valor;
  if (Mostrada(cbxCerca)) cbxCerca->setCurrentIndex(cbxCerca->findData(valor));
}

void TfrmAlarmeEntidadeEdit::GravarEm(tabelas::Tabela& t) const {
  const int categoria = cbxEntidadeCategoria->currentIndex();
  QComboBox* sub = categoria == 1 ? cbxEntidadeSubcategoriaPoligono : cbxEntidadeSubcategoriaReferencia;
  t.DefinirValor("CODIGOCATEGORIA", Valor(categoria));
  t.DefinirValor("CATEGORIA", TextoCaixa(cbxEntidadeCategoria));
  t.DefinirValor("CODIGOSUBCATEGORIA", Valor(sub->currentIndex()));
  t.DefinirValor("SUBCATEGORIA", TextoCaixa(sub));
  t.DefinirValor("CODIGOTIPO", Valor(cbxEntidadeTipo->currentIndex()));
  t.DefinirValor("TIPO", TextoCaixa(cbxEntidadeTipo));
  t.DefinirValor("CODIGOSUBTIPO", Valor(cbxEntidadeSubtipo->currentIndex()));
  t.DefinirValor("SUBTIPO", TextoCaixa(cbxEntidadeSubtipo));
  t.DefinirValor("DISTANCIA", Valor(edtDistanciaMaxima->text().trimmed().toInt()));
  // Null comes first, so a rule without a value, such as "Setor Ativo" or a dynamic reference,
  // does not keep the value of an earlier edit.
  t.DefinirValor("CODIGOVALOR", Valor());
  t.DefinirValor("VALOR", Valor());
  const int s = sub->currentIndex();
  if (categoria == 0 && s == 0) {
    t.DefinirValor("CODIGOVALOR", Valor(cbxTipoReferencia->currentData().toInt()));
    t.DefinirValor("VALOR", TextoCaixa(cbxTipoReferencia));
  } else if (categoria == 0 && s == 1 && cbxEntidadeTipo->currentIndex() == 0) {
    // Reached with the indexes 0, 1 and 0, that is "Referência", "Específica" and "Fixa".
    t.DefinirValor("CODIGOVALOR", Valor(CodigoReferencia));
    t.DefinirValor("VALOR", Valor(edtReferenciaFixa->text().toStdString()));
  } else if (categoria == 1 && s == 1) {
    t.DefinirValor("CODIGOVALOR", Valor(cbxCerca->currentData().toInt()));
    t.DefinirValor("VALOR", TextoCaixa(cbxCerca));
  }
  t.DefinirValor("APAGADO", Valor("F"));
}

bool TfrmAlarmeEntidadeEdit::Falhar(QWidget* foco, const QString& mensagem) {
  Mensagem(mensagem, this);
  foco->setFocus();
  return false;
}

void TfrmAlarmeEntidadeEdit::actGravarExecute() {
  const auto semEscolha = [](const QComboBox* c) { return Mostrada(c) && c->currentIndex() < 0; };
  // A hidden box passes the test, so the checks follow the chosen path: a polygon rule is not
  // asked for a reference type, and "Setor Ativo" needs no fence.
  if (semEscolha(cbxTipoReferencia)) return void(Falhar(cbxTipoReferencia, "Escolha o Tipo da Referência."));
  if (semEscolha(cbxCerca)) return void(Falhar(cbxCerca, "Escolha a Cerca Eletrônica."));
  // The text is read-only, so the focus goes to the button that fills it.
  if (Mostrada(edtReferenciaFixa) && edtReferenciaFixa->text().trimmed().isEmpty())
    return void(Falhar(btnReferenciaFixa, "Informe a Referência Fixa."));
  if (Mostrada(edtDistanciaMaxima) && edtDistanciaMaxima->text().trimmed().isEmpty())
    return void(Falhar(edtDistanciaMaxima, "Informe a Distância Máxima."));
  if (semEscolha(cbxEntidadeSubtipo)) return void(Falhar(cbxEntidadeSubtipo, "Escolha a Referência Dinâmica."));
  if (semEscolha(cbxEntidadeTipo)) return void(Falhar(cbxEntidadeTipo, "Escolha o Tipo da Referência."));
  if (semEscolha(cbxEntidadeSubcategoriaReferencia))
    return void(Falhar(cbxEntidadeSubcategoriaReferencia, "Escolha a Subcategoria."));
  if (semEscolha(cbxEntidadeSubcategoriaPoligono))
    return void(Falhar(cbxEntidadeSubcategoriaPoligono, "Escolha a Subcategoria."));
  if (semEscolha(cbxEntidadeCategoria)) return void(Falhar(cbxEntidadeCategoria, "Escolha a Categoria."));
  // Comes after the other checks, so the values it compares have already been filled in.
  if (!ValidarRegraEntidadeDuplicada())
    return void(Falhar(cbxEntidadeCategoria, "Regra de Controle Geográfico já cadastrada."));
  if (!Mostrada(edtDistanciaMaxima) && edtDistanciaMaxima->text().trimmed().isEmpty()) edtDistanciaMaxima->setText("0");
  done(QDialog::Accepted);
}

// True means that the rule is not a repetition, which is also the answer when there is no open
// table to compare with.
bool TfrmAlarmeEntidadeEdit::ValidarRegraEntidadeDuplicada() {
  if (!FonteEntidades || !FonteEntidades->Ativa()) return true;
  auto& t = *FonteEntidades;
  // Localizar moves the current row, so the position is kept here and restored at the end.
  const auto marcador = t.MarcadorAtual();
  const int categoria = cbxEntidadeCategoria->currentIndex();
  const int sub =
      (categoria == 1 ? cbxEntidadeSubcategoriaPoligono : cbxEntidadeSubcategoriaReferencia)->currentIndex();
  const int tipo = cbxEntidadeTipo->currentIndex();
  // The fields the case compares, with the values the boxes give.
  std::string campos = "APAGADO;CODIGOCATEGORIA;CODIGOSUBCATEGORIA";
  // Names and values are matched by position, so mais extends both together. The distance is not
  // compared: two rules that differ just in it count as duplicates.
  std::vector<Valor> valores{Valor("F"), Valor(categoria), Valor(sub)};
  const auto mais = [&](const char* campo, Valor v) {
    campos += std::string(";") + campo;
    valores.push_back(std::move(v));
  };
  // "Setor Ativo" (1 and 0) fits none of these cases and is compared by category and subcategory
  // alone, so a second such rule is a duplicate.
  if (categoria == 1 && sub == 1) {
    mais("CODIGOVALOR", Valor(cbxCerca->currentData().toInt()));
    mais("VALOR", TextoCaixa(cbxCerca));
  } else if (categoria == 0 && sub == 0) {
    mais("CODIGOVALOR", Valor(cbxTipoReferencia->currentData().toInt()));
    mais("VALOR", TextoCaixa(cbxTipoReferencia));
  } else if (categoria == 0 && sub == 1 && tipo == 0) {
    mais("CODIGOTIPO", Valor(0));
    mais("CODIGOVALOR", Valor(CodigoReferencia));
    mais("VALOR", Valor(edtReferenciaFixa->text().toStdString()));
  } else if (categoria == 0 && sub == 1 && tipo == 1) {
    mais("CODIGOTIPO", Valor(1));
    mais("CODIGOSUBTIPO", Valor(cbxEntidadeSubtipo->currentIndex()));
    mais("SUBTIPO", TextoCaixa(cbxEntidadeSubtipo));
  }
  t.DefinirFiltro("APAGADO = 'F'");
  t.DefinirFiltrado(true);
  bool duplicada = false;
  if (t.Localizar(campos, valores)) {
    const Valor& codigo = t.ValorCampo("CODIGO");
    // An edited rule may find its own row: with CodigoEntidade 7, a match with CODIGO 7 is the
    // rule itself and passes, while CODIGO 3 is a duplicate. With CodigoEntidade 0, or a match
    // whose CODIGO is Null, the match counts as a duplicate.
    duplicada = CodigoEntidade == 0 || codigo.Nulo() || codigo.ComoInteiro() != CodigoEntidade;
  }
  t.IrParaMarcador(marcador);
  return !duplicada;
}

}  // namespace cliente
