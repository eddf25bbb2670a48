/*
 * Turns key presses into moves over a macro group's tables and into text on a two-line display.
 * eventFilter sends Enter, Escape, Up and Down to the act methods, which choose what to do from
 * the last step of caminho_: a field step means a value is being typed, other steps mean the
 * function menu is up. The tables' filters and current rows are shared state: the menu position is
 * the current row of qryMacrosFuncoes_, the open field that of qryMacrosParametros_. FormShow has
 * to run first, since it opens the tables and starts the path.
 */
#include "cliente/macros/grupos/unSimuladorMacros.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cliente/macros/grupos/uGruposMacros.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

namespace {

using tabelas::Tabela;
using tabelas::Valor;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string Texto(const Tabela& t, const char* campo) {
  if (t.Vazia() || t.Eof()) return {};
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}
// An empty table, a null and a blank text all give 0, which actEnterExecute reads as no valid
// value chosen.
int Inteiro(const Tabela& t, const char* campo) {
  if (t.Vazia() || t.Eof()) return 0;
  const Valor& v = t.ValorCampo(campo);
  return v.Nulo() || v.ComoTexto().empty() ? 0 : static_cast<int>(v.ComoInteiro());
}
std::string N(int n) { return std::to_string(n); }
const std::string kInvalido = "INVÁLIDO";

}  // namespace

TfrmSimuladorMacros::TfrmSimuladorMacros(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkinEdit(dono, "TfrmSimuladorMacros"), dm_(dm) {
  setWindowTitle("Simulador de Macros");
  resize(560, 420);
  auto db = dm.RemoteAdapterDB();
  qryMacros_ = std::make_unique<Tabela>("Macros.Edita", db);
  qryMacrosFuncoes_ = std::make_unique<Tabela>("Macros.Funcoes", db);
  qryMacrosParametros_ = std::make_unique<Tabela>("Macros.Parametros", db);
  qryMacrosValorValido_ = std::make_unique<Tabela>("Macros.ValorValido", db);
  qryVisibilidade_ = std::make_unique<Tabela>("Macros.Simulador.Visibilidade", db);
  auto* corpo = new QWidget(this);
  auto* h = new QHBoxLayout(corpo);
  // The terminal: a dark case around the two-line green display.
  auto* terminal = new QFrame(corpo);
  terminal->setObjectName("pnlTerminal");
  terminal->setStyleSheet("#pnlTerminal { background: #3a3a3a; border-radius: 12px; }");
  auto* t = new QVBoxLayout(terminal);
  auto* visor = new QFrame(terminal);
  visor->setStyleSheet("background: #9fbf6f; border: 2px solid #202020;");
  auto* vv = new QVBoxLayout(visor);
  QFont fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixa.setPointSize(14);
  auto linha = [&](const char* nome) {
    auto* l = new QLabel(visor);
    l->setObjectName(nome);
    l->setFont(fixa);
    // Room for 17 characters of the fixed font, so the display does not shrink when short lines
    // are written.
    l->setMinimumWidth(QFontMetrics(fixa).horizontalAdvance(QString(17, 'W')));
    l->setStyleSheet("border: none; color: #102010;");
    vv->addWidget(l);
    return l;
  };
  lbCima = linha("lbCima");
  lbBaixo = linha("lbBaixo");
  t->addWidget(visor);
  edtValor = new QLineEdit(terminal);
  edtValor->setObjectName("edtValor");
  t->addWidget(edtValor);
  t->addStretch();
  h->addWidget(terminal);
  auto* direita = new QVBoxLayout;
  grdFuncoes = new QListWidget(corpo);
  grdFuncoes->setObjectName("grdFuncoes");
  grdFuncoes->setFocusPolicy(Qt::NoFocus);
  direita->addWidget(new QLabel("Funções", corpo));
  direita->addWidget(grdFuncoes, 1);
  direita->addWidget(new QLabel("Saída Parametros", corpo));
  Memo = new QPlainTextEdit(corpo);
  Memo->setObjectName("Memo");
  Memo->setReadOnly(true);
  direita->addWidget(Memo, 1);
  h->addLayout(direita, 1);
  // The cast is unchecked: the base form must already have a QVBoxLayout installed.
  static_cast<QVBoxLayout*>(layout())->insertWidget(0, corpo, 1);
  btnSalvar->setVisible(false);
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  // textEdited fires for typing but not for setText or clear, so the lines written by IniciarCampo
  // and actEnterExecute survive the program's own changes to the box.
  connect(edtValor, &QLineEdit::textEdited, this, [this](const QString& s) {
    if (caminho_.empty() || caminho_.back().Tipo != 2) return;
    Escrever(lbBaixo, "[" + macros::RemoverAcentos(s.toStdString()) + "]");
  });
}

TfrmSimuladorMacros::~TfrmSimuladorMacros() = default;

// aberto_ is set before the load, so a dialog hidden and shown again keeps its path, and a failed
// load is not repeated.
void TfrmSimuladorMacros::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  if (aberto_) return;
  aberto_ = true;
  try {
    FormShow();
  } catch (const std::exception& x) {
    dm_.Log().AdicionarErroCritico(&x, "TfrmSimuladorMacros.FormShow", false);
    Mensagem(Q(x.what()), this);
  }
}

// baixo_ keeps the lower line as given, because the label holds what LinhaVisor makes of it, while
// actEnterExecute searches the full text for the bracket and the INVÁLIDO mark.
void TfrmSimuladorMacros::Escrever(QLabel* l, const std::string& texto) {
  if (l == lbBaixo) baixo_ = texto;
  l->setText(Q(macros::LinhaVisor(texto)));
}

std::string TfrmSimuladorMacros::Baixo() const { return baixo_; }

void TfrmSimuladorMacros::FormShow() {
  const Valor codigo(CodigoMacro.toStdString());
  qryMacros_->DefinirParametro("CODIGO", codigo);
  qryMacros_->Abrir();
  qryMacrosFuncoes_->DefinirParametro("CODIGOOPERACOESMACROS", codigo);
  qryMacrosFuncoes_->Abrir();
  for (Tabela* t : {qryMacrosParametros_.get(), qryMacrosValorValido_.get(), qryVisibilidade_.get()}) {
    t->DefinirParametro("CODIGOMACRO", codigo);
    t->Abrir();
  }
  auto& f = *qryMacrosFuncoes_;
  // The closing function is not offered (only the local copy loses it).
  if (f.Localizar("TIPOMACRO", {Valor("FN")})) f.Excluir();
  f.Localizar("TIPOMACRO", {Valor("IN")});
  f.DefinirFiltro("TIPOMACRO = " + tabelas::Citar("IN"));
  f.DefinirFiltrado(true);
  f.Primeiro();
  edtValor->setFocus();
  // The start step has kind 0, which Enter treats as a menu and the searches back along the path
  // skip.
  caminho_ = {{0, 0}};
  Escrever(lbCima, ">" + Texto(f, "DESCRICAO"));
  Escrever(lbBaixo, "");
  AtualizarGrade();
}

// Walking the table moves its current row, which is also the menu position, so the row is marked
// first and restored at the end.
void TfrmSimuladorMacros::AtualizarGrade() {
  auto& f = *qryMacrosFuncoes_;
  const auto marca = f.MarcadorAtual();
  grdFuncoes->clear();
  for (f.Primeiro(); !f.Eof(); f.Proximo()) grdFuncoes->addItem(Q(Texto(f, "DESCRICAO")));
  f.IrParaMarcador(marca);
}

// Shows the current function above and the following one below: with the cursor on A in a menu of
// A and B, the lines are ">A" and " B". The table is stepped forward to read the second name and
// then put back.
void TfrmSimuladorMacros::JanelaMenu() {
  auto& f = *qryMacrosFuncoes_;
  const auto marca = f.MarcadorAtual();
  const std::string atual = Texto(f, "DESCRICAO"), tipo = Texto(f, "TIPOMACRO");
  Escrever(lbCima, ">" + atual);
  f.Proximo();
  if (!f.Eof())
    Escrever(lbBaixo, " " + Texto(f, "DESCRICAO"));
  else
    Escrever(lbBaixo, tipo != "IN" && f.QuantidadeRegistros() >= 2 ? "[]" : "");
  f.IrParaMarcador(marca);
}

// Walks the path from its end to its start: the latest value or function whose visibility rows
// lead to a function in the table decides the next menu. When no step has such rows, the function
// filter stays as it was and the same menu starts again at its top.
void TfrmSimuladorMacros::MostrarMenuFuncoes() {
  auto& f = *qryMacrosFuncoes_;
  auto& vis = *qryVisibilidade_;
  for (auto it = caminho_.rbegin(); it != caminho_.rend(); ++it) {
    if (it->Tipo != 3 && it->Tipo != 1) continue;
    vis.DefinirFiltro(std::string(it->Tipo == 3 ? "CODIGOMACROS_VLRVALIDO = " : "CODIGOMACROS_FUNCOES = ") +
                      tabelas::Citar(N(it->Codigo)));
    vis.DefinirFiltrado(true);
    if (vis.Vazia()) continue;
    std::string filtro;
    // Rows naming functions 4 and 7 give CODIGO = 4 OR CODIGO = 7, with each number passed through
    // Citar.
    for (vis.Primeiro(); !vis.Eof(); vis.Proximo())
      filtro +=
          (filtro.empty() ? "CODIGO = " : " OR CODIGO = ") + tabelas::Citar(N(Inteiro(vis, "CODIGOFUNCOES_BLOQUEIO")));
    f.DefinirFiltro(filtro);
    f.DefinirFiltrado(true);
    // The rows may name nothing but functions absent from the local table, such as the closing one
    // FormShow removed; an empty menu sends the search further up the path.
    if (!f.Vazia()) break;
  }
  f.Primeiro();
  AtualizarGrade();
  JanelaMenu();
}

void TfrmSimuladorMacros::actCimaExecute() {
  if (caminho_.empty() || caminho_.back().Tipo == 2) return;
  auto& f = *qryMacrosFuncoes_;
  f.Anterior();
  if (f.Bof() && f.Eof()) return;
  const auto marca = f.MarcadorAtual();
  f.Proximo();
  const bool ultimo = f.Eof();
  f.IrParaMarcador(marca);
  if (ultimo && Texto(f, "TIPOMACRO") != "IN") {
    const std::string atual = Texto(f, "DESCRICAO");
    f.Anterior();
    Escrever(lbCima, " " + Texto(f, "DESCRICAO"));
    f.IrParaMarcador(marca);
    Escrever(lbBaixo, ">" + atual);
  } else if (!ultimo) {
    JanelaMenu();
  }
}

// Moves down one function and stays put on the last. There the cursor mark drops to the lower
// line: a menu of A, B and C goes from ">A" over " B" to ">B" over " C", then to " B" over ">C". A
// row is known to be the last by stepping past it and returning to the marker.
void TfrmSimuladorMacros::actBaixoExecute() {
  if (caminho_.empty() || caminho_.back().Tipo == 2) return;
  auto& f = *qryMacrosFuncoes_;
  const auto antes = f.MarcadorAtual();
  f.Proximo();
  if (f.Eof()) {
    f.IrParaMarcador(antes);
    return;
  }
  const auto marca = f.MarcadorAtual();
  f.Proximo();
  const bool ultimo = f.Eof();
  f.IrParaMarcador(marca);
  if (ultimo && Texto(f, "TIPOMACRO") != "IN") {
    const std::string atual = Texto(f, "DESCRICAO");
    f.Anterior();
    Escrever(lbCima, " " + Texto(f, "DESCRICAO"));
    f.IrParaMarcador(marca);
    Escrever(lbBaixo, ">" + atual);
  } else if (!ultimo) {
    JanelaMenu();
  }
}

// Keeps the fields of the function itself; a field tied to a valid value has CODIGOVALORVALIDO
// filled and is asked for once that value is chosen.
void TfrmSimuladorMacros::FiltrarCamposDaFuncao(int funcao) {
  auto& c = *qryMacrosParametros_;
  c.DefinirFiltro("(CODIGOVALORVALIDO IS NULL OR CODIGOVALORVALIDO = 0) AND CODIGOMACROFUNCOES = " +
                  tabelas::Citar(N(funcao)));
  c.DefinirFiltrado(true);
  c.Primeiro();
}

// Opens the field on the current row of qryMacrosParametros_. The caller has to place that row and
// clear edtValor first, as the box is filled here just when there is a default. The valid values
// are narrowed to this field, for Enter and eventFilter to check against.
void TfrmSimuladorMacros::IniciarCampo() {
  auto& c = *qryMacrosParametros_;
  Escrever(lbCima, Texto(c, "DESCRICAO"));
  const std::string padrao = Texto(c, "VALORDEFAULT");
  edtValor->setMaxLength(macros::TamanhoTexto(Texto(c, "MASCARA")) > 0 ? macros::TamanhoTexto(Texto(c, "MASCARA"))
                                                                       : 32767);
  if (!padrao.empty()) {
    edtValor->setText(Q(padrao));
    Escrever(lbBaixo, "[" + padrao + "]");
  } else {
    Escrever(lbBaixo, "[]");
  }
  auto& v = *qryMacrosValorValido_;
  v.DefinirFiltro("CODIGOMACROSPARAMETROS = " + tabelas::Citar(N(Inteiro(c, "CODIGO"))));
  v.DefinirFiltrado(true);
  v.Primeiro();
}

// Looks for the next sibling of an answered field, from the deepest step outwards. Take function 5
// with fields 11 and 12 and a path of start, function 5, field 11, value 0: the step of function 5
// lists both fields, 11 is matched and taken off the path, and 12 is returned. If the answered
// field closes its group, the search goes on further up.
bool TfrmSimuladorMacros::ProcurarProximoCampo(int& proximo) {
  auto& c = *qryMacrosParametros_;
  for (size_t i = caminho_.size(); i-- > 0;) {
    const TArvore e = caminho_[i];
    if (e.Tipo == 3) {
      c.DefinirFiltro("CODIGOVALORVALIDO = " + tabelas::Citar(N(e.Codigo)));
      c.DefinirFiltrado(true);
    } else if (e.Tipo == 1) {
      FiltrarCamposDaFuncao(e.Codigo);
    } else {
      continue;
    }
    if (c.QuantidadeRegistros() <= 1) continue;
    for (size_t j = i; j < caminho_.size(); ++j) {
      if (caminho_[j].Tipo != 2) continue;
      const int codigo = caminho_[j].Codigo;
      bool achou = false;
      for (c.Primeiro(); !c.Eof(); c.Proximo())
        if (Inteiro(c, "CODIGO") == codigo) {
          achou = true;
          break;
        }
      if (!achou) continue;
      // Left on the path, the answered field would match again in the next search and offer the
      // same sibling twice.
      caminho_.erase(caminho_.begin() + static_cast<std::ptrdiff_t>(j));
      c.Proximo();
      if (!c.Eof()) {
        proximo = Inteiro(c, "CODIGO");
        return true;
      }
      break;
    }
  }
  return false;
}

void TfrmSimuladorMacros::actEnterExecute() {
  if (caminho_.empty()) return;
  auto& f = *qryMacrosFuncoes_;
  auto& c = *qryMacrosParametros_;
  auto& v = *qryMacrosValorValido_;
  const uint8_t tipo = caminho_.back().Tipo;
  if (tipo == 0 || tipo == 1 || tipo == 3) {
    const int funcao = Inteiro(f, "CODIGO");
    if (f.Vazia() || f.Eof()) return;
    FiltrarCamposDaFuncao(funcao);
    edtValor->clear();
    // The function goes on the path before its fields are tested, because MostrarMenuFuncoes reads
    // the path to choose the following menu.
    caminho_.push_back({funcao, 1});
    if (c.Vazia()) {
      MostrarMenuFuncoes();
      return;
    }
    caminho_.push_back({Inteiro(c, "CODIGO"), 2});
    IniciarCampo();
    return;
  }
  // A field is answered.
  const std::string digitado = edtValor->text().toStdString();
  // A field without a list of valid values takes any text, an empty one included, and leaves
  // codigoValor at 0.
  bool valido = v.Vazia();
  int codigoValor = 0;
  std::string descricaoValor;
  if (!valido)
    for (v.Primeiro(); !v.Eof(); v.Proximo())
      if (Texto(v, "VALOR") == digitado) {
        valido = true;
        codigoValor = Inteiro(v, "CODIGO");
        descricaoValor = Texto(v, "DESCRICAO");
        break;
      }
  if (!valido) {
    const std::string atual = Baixo();
    // The first refusal turns "[abc]" into "[abc]INVÁLIDO" and keeps the entry; a second Enter on
    // the same entry clears both the line and the box.
    if (atual.find(kInvalido) == std::string::npos) {
      const auto fecha = atual.find(']');
      Escrever(lbBaixo, (fecha == std::string::npos ? atual : atual.substr(0, fecha + 1)) + kInvalido);
    } else {
      Escrever(lbBaixo, "[]");
      edtValor->clear();
    }
    edtValor->setFocus();
    return;
  }
  caminho_.push_back({codigoValor, 3});
  // c is still on the answered field, as the check moved just v. A field Local answered 12,
  // described as Doca, adds " - Local: 12 Doca".
  pendente_ += " - " + Texto(c, "DESCRICAO") + ": " + digitado + " " + descricaoValor;
  if (codigoValor != 0) {
    c.DefinirFiltro("CODIGOVALORVALIDO = " + tabelas::Citar(N(codigoValor)));
    c.DefinirFiltrado(true);
    c.Primeiro();
    if (!c.Vazia()) {
      edtValor->clear();
      caminho_.push_back({Inteiro(c, "CODIGO"), 2});
      IniciarCampo();
      return;
    }
  }
  int proximo = 0;
  // The search leaves c filtered to the group it found, so Localizar looks among the right fields.
  if (ProcurarProximoCampo(proximo) && c.Localizar("CODIGO", {Valor(proximo)})) {
    edtValor->clear();
    caminho_.push_back({proximo, 2});
    IniciarCampo();
    return;
  }
  Memo->appendPlainText(Q(pendente_));
  pendente_.clear();
  edtValor->clear();
  MostrarMenuFuncoes();
}

// Cuts the path right after its first function, so Enter works on the menu again. The function
// table is not filtered anew: JanelaMenu redraws the row it was on. Before a function has been
// entered, nothing happens.
void TfrmSimuladorMacros::actEscExecute() {
  auto primeira = std::find_if(caminho_.begin(), caminho_.end(), [](const TArvore& e) { return e.Tipo == 1; });
  if (primeira == caminho_.end()) return;
  const int funcao = primeira->Codigo;
  caminho_.erase(primeira + 1, caminho_.end());
  FiltrarCamposDaFuncao(funcao);
  edtValor->clear();
  JanelaMenu();
}

// The handled keys return true and go no further; passed on, Escape would close the dialog.
bool TfrmSimuladorMacros::eventFilter(QObject* alvo, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    switch (k->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter: actEnterExecute(); return true;
      case Qt::Key_Escape: actEscExecute(); return true;
      case Qt::Key_Up: actCimaExecute(); return true;
      case Qt::Key_Down: actBaixoExecute(); return true;
      default: break;
    }
    if (alvo == edtValor) edtValor->end(false);
    return QDialog::eventFilter(alvo, e);
  }
  if (e->type() == QEvent::KeyRelease && alvo == edtValor) {
    auto* k = static_cast<QKeyEvent*>(e);
    edtValor->end(false);
    // Leaves out the four arrow keys, whose codes run from Key_Left to Key_Down. After other keys,
    // a text equal to a valid value shows its description behind the bracket, before Enter is
    // pressed.
    if (k->key() < Qt::Key_Left || k->key() > Qt::Key_Down) {
      auto& v = *qryMacrosValorValido_;
      const std::string texto = edtValor->text().toStdString();
      if (!caminho_.empty() && caminho_.back().Tipo == 2 && !v.Vazia())
        for (v.Primeiro(); !v.Eof(); v.Proximo())
          if (Texto(v, "VALOR") == texto) {
            Escrever(lbBaixo, macros::RemoverAcentos("[" + texto + "]" + Texto(v, "DESCRICAO")));
            break;
          }
    }
  }
  return QDialog::eventFilter(alvo, e);
}

}  // namespace cliente
