/*
 * Lets the user pick which columns of a grid are visible and applies the choice to the grid on OK.
 * The constructor lists the fields that the rules allow and records which are visible now,
 * showEvent turns that record into check marks, and btnOkClick compares the marks with it. Campos
 * and Estados run parallel to the rows of the check list, so the three must grow together. The
 * names to show and to hide pass through comma text before the columns change.
 */
#include "cliente/base/unColunasSelecao.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinBrowse.h"

namespace cliente {

// Quotes an item that is empty or holds a comma, a quote or a space, and doubles the quotes inside
// it. The items A, B C and D"E give A,"B C","D""E".
QString TextoVirgulas(const QStringList& itens) {
  QStringList partes;
  for (const auto& item : itens) {
    // An empty item is quoted too; otherwise a list of one empty item would give the same text as
    // an empty list.
    const bool citar = item.isEmpty() || item.contains(',') || item.contains('"') ||
                       std::any_of(item.begin(), item.end(), [](QChar c) { return c.isSpace(); });
    partes << (citar ? "\"" + QString(item).replace("\"", "\"\"") + "\"" : item);
  }
  return partes.join(',');
}

namespace {
// The rules of the public constructor; the exclusion and width settings keep the defaults of
// TRegras.
TfrmColunasSelecao::TRegras RegrasListas() {
  TfrmColunasSelecao::TRegras r;
  r.Oferecer = [](const tabelas::DefCampo& c) { return c.Largura != 0; };  // width 0: the grid never shows it
  r.Legenda = [](const tabelas::DefCampo& c) {
    return QString::fromStdString(c.Rotulo.empty() ? c.Nome : c.Rotulo).toUpper();
  };
  return r;
}
}  // namespace

TfrmColunasSelecao::TfrmColunasSelecao(QWidget* dono, ModeloTabela& tabela, QTableView* grade, const QString& titulo,
                                       const QStringList& excluir)
    : TfrmColunasSelecao(dono, "TfrmColunasSelecao", tabela, grade, titulo, excluir, RegrasListas()) {}

// Does the work for both constructors, with the rules deciding what is offered and how it is
// captioned. The model is held by reference and must outlive the dialog. The grid may be null:
// every field then starts unchecked and OK changes no column.
TfrmColunasSelecao::TfrmColunasSelecao(QWidget* dono, const char* nomeObjeto, ModeloTabela& tabela, QTableView* grade,
                                       const QString& titulo, const QStringList& excluir, const TRegras& regras)
    : TfrmFormSkin(dono, nomeObjeto), regras_(regras), tabela_(tabela), grade_(grade), titulo_(titulo) {
  setWindowTitle("Colunas");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* raiz = new QVBoxLayout(this);
  bsSkinStdLabel1 = new QLabel("Selecione as colunas que deseja que fiquem visíveis.", this);
  bsSkinStdLabel1->setObjectName("bsSkinStdLabel1");
  bsSkinStdLabel1->setAlignment(Qt::AlignCenter);
  bsSkinStdLabel1->setWordWrap(true);
  raiz->addWidget(bsSkinStdLabel1);
  clbColunas = new QListWidget(this);
  clbColunas->setObjectName("clbColunas");
  raiz->addWidget(clbColunas, 1);
  pnlOk = new QWidget(this);
  pnlOk->setObjectName("pnlOk");
  auto* baixo = new QHBoxLayout(pnlOk);
  btnOk = new QPushButton("OK", pnlOk);
  btnOk->setObjectName("btnOk");
  baixo->addStretch();
  baixo->addWidget(btnOk);
  baixo->addStretch();
  raiz->addWidget(pnlOk);
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });

  const auto& campos = tabela_.Tabela().Campos();
  // c counts skipped fields as well, because it also serves as the grid's column number below. The
  // list row is a different number: if field 0 is skipped, field 1 sits in row 0.
  for (int c = 0; c < static_cast<int>(campos.size()); ++c) {
    const auto& campo = campos[c];
    if (!regras_.Oferecer(campo)) continue;
    const QString nome = QString::fromStdString(campo.Nome);
    const auto caixa = regras_.ExcluirSemCaixa ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (std::any_of(excluir.begin(), excluir.end(), [&](const QString& e) { return e.compare(nome, caixa) == 0; }))
      continue;
    auto* item = new QListWidgetItem(regras_.Legenda(campo), clbColunas);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    // Names are kept in upper case here and in Visiveis, so that indexOf in btnOkClick finds them.
    Campos << nome.toUpper();
    if (grade_ && !grade_->isColumnHidden(c)) {
      Estados << "T";
      Visiveis << nome.toUpper();
    } else {
      Estados << "F";
    }
  }
}

// Items are created unchecked and get their marks here, so btnOkClick relies on the dialog having
// been shown: before that, each visible column would count as unchecked and be hidden.
void TfrmColunasSelecao::showEvent(QShowEvent* e) {
  for (int i = 0; i < clbColunas->count(); ++i)
    if (Estados.value(i) == "T") clbColunas->item(i)->setCheckState(Qt::Checked);
  TfrmFormSkin::showEvent(e);
}

QString TfrmColunasSelecao::ListaMostrar() const { return TextoVirgulas(Mostrar); }
QString TfrmColunasSelecao::ListaOcultar() const { return TextoVirgulas(Ocultar); }

void TfrmColunasSelecao::btnOkClick() {
  // First pass, over the columns visible at the start: those still checked are unchecked, so that
  // the second pass finds just the new ones. With A and B visible, unchecking B and checking C
  // puts B in Ocultar, then C in Mostrar.
  for (const auto& nome : Visiveis) {
    const int i = static_cast<int>(Campos.indexOf(nome));
    if (i < 0) continue;
    auto* item = clbColunas->item(i);
    if (item->checkState() == Qt::Checked)
      item->setCheckState(Qt::Unchecked);  // still visible: nothing to do
    else
      Ocultar << nome;
  }
  for (int i = 0; i < clbColunas->count(); ++i)
    if (clbColunas->item(i)->checkState() == Qt::Checked) Mostrar << Campos[i];
  // The names travel as comma text, so one holding a comma or a blank comes back whole.
  const QStringList mostrar = DividirTextoVirgulas(ListaMostrar());
  const QStringList ocultar = DividirTextoVirgulas(ListaOcultar());
  for (const auto& nome : mostrar) {
    // A name the model does not know gives a negative column and is passed over.
    const int c = tabela_.Coluna(nome);
    if (c < 0 || !grade_) continue;
    grade_->setColumnHidden(c, false);
    // Only a column whose field bears exactly this name takes the new width.
    if (regras_.LarguraAoMostrar > 0)
      for (int k = 0; k < tabela_.columnCount(); ++k)
        if (tabela_.Campo(k) == nome) grade_->setColumnWidth(k, regras_.LarguraAoMostrar);
  }
  for (const auto& nome : ocultar) {
    const int c = tabela_.Coluna(nome);
    if (c >= 0 && grade_) grade_->setColumnHidden(c, true);
  }
  done(QDialog::Accepted);
}

}  // namespace cliente
