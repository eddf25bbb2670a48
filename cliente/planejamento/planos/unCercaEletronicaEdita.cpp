/*
 * Edits the look and the entry and exit scripts of a map fence or route. The caller fills a dialog
 * with SetDados, sets its editability with HabilitarCampos, runs exec and reads the result with
 * GetDados. exec builds a temporary peripheral list around the two script codes, and OK saves the
 * scripts and replaces those codes, so GetDados gives the new codes only after done has run. The
 * base class handles the scripts and buttons, while the derived dialogs add colours and, for
 * routes, the width.
 */
#include "cliente/planejamento/planos/unCercaEletronicaEdita.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

#include "cliente/planejamento/planos/unPlanoViagemEdita.h"

namespace cliente {

using ServidorDataBase_Intf::TPeriferico;

// The lowest byte is red and the third is blue; anything above 24 bits is dropped. 0x00FFFF gives
// red 255, green 255, blue 0, which is yellow.
QColor CorDeBGR(long long valor) {
  const auto v = static_cast<unsigned long long>(valor) & 0xFFFFFFu;
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

// Inverse of CorDeBGR for 24-bit values: pure red becomes 0x0000FF. The colour's alpha is not
// kept.
long long BGRDeCor(const QColor& cor) {
  return static_cast<long long>(cor.red()) | (static_cast<long long>(cor.green()) << 8) |
         (static_cast<long long>(cor.blue()) << 16);
}

std::string CorHtmlDeBGR(long long valor) {
  const QColor c = CorDeBGR(valor);
  // Exactly "#", six hex digits and the terminating null.
  char t[8];
  std::snprintf(t, sizeof t, "#%02x%02x%02x", c.red(), c.green(), c.blue());
  return t;
}

TPainelCorPlano::TPainelCorPlano(long long cor, QWidget* pai) : QLabel(pai), cor_(cor) {
  setMinimumSize(60, 22);
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  DefinirCor(cor);
}

// Keeps the number and the painted background in step, so each colour change has to go through
// here.
void TPainelCorPlano::DefinirCor(long long cor) {
  cor_ = cor;
  setStyleSheet(QString("background-color: %1;").arg(QString::fromStdString(CorHtmlDeBGR(cor))));
}

void TPainelCorPlano::mousePressEvent(QMouseEvent* e) {
  QLabel::mousePressEvent(e);
  if (!isEnabled()) return;
  const QColor c = QColorDialog::getColor(CorDeBGR(cor_), this);
  // A cancelled colour dialog returns an invalid colour, and the panel then keeps the one it had.
  if (c.isValid()) DefinirCor(BGRDeCor(c));
}

// ---- the shared part

TfrmFormaPlanoEdita::TfrmFormaPlanoEdita(TfrmPlanoViagemEdita& editor, const QString& classe, const QString& titulo,
                                         const QString& pseudo, const std::string& prefixo, bool cerca)
    : TfrmFormSkin(&editor, classe), editor_(editor), pseudo_(pseudo), prefixo_(prefixo), cerca_(cerca) {
  setWindowTitle(titulo);
  auto* raiz = new QVBoxLayout(this);
  // Left empty for the derived constructors, which lay out their own fields in it, including the
  // description created next.
  corpo_ = new QWidget(this);
  raiz->addWidget(corpo_);
  edtDescricao = new QLineEdit(this);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  auto* botoes = new QHBoxLayout;
  btnEventos = new QPushButton("Eventos", this);
  btnEventos->setObjectName("btnEventos");
  btnOK = new QPushButton("&OK", this);
  btnOK->setObjectName("btnOK");
  btnCancelar = new QPushButton("&Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnEventos);
  botoes->addStretch();
  botoes->addWidget(btnOK);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);
  // Qt makes buttons in a dialog auto-default; without this, Enter in the description could press
  // one of them.
  for (auto* b : {btnEventos, btnOK, btnCancelar}) b->setAutoDefault(false);
  // Both buttons end in done, the one place where the scripts are saved or left alone.
  connect(btnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  // The plan editor's script editor over this dialog's working list.
  connect(btnEventos, &QPushButton::clicked, this, [this] { editor_.btnEventosClick(this, Perifericos); });
}

// Starts from an empty list on every exec, so nothing from an earlier run remains.
void TfrmFormaPlanoEdita::MontarPerifericos() {
  Perifericos.Clear();
  auto proprio = std::make_unique<TPeriferico>();
  proprio->Descricao = pseudo_.toStdString();
  // The shape borrows the identity of the plan's first peripheral; in a plan without peripherals
  // these fields keep their defaults.
  if (editor_.Perifericos.GetCount() > 0) {
    proprio->Identificador = editor_.Perifericos[0]->Identificador;
    proprio->Codigo = editor_.Perifericos[0]->Codigo;
  }
  // The order is a contract with done, which saves event 0 as the entry script and event 1 as the
  // exit script.
  const struct {
    int codigo;
    const char* descricao;
    long long script;
  } eventos[] = {{-1, "Ao Entrar", ScriptEntrada}, {-2, "Ao Sair", ScriptSaida}};
  for (const auto& d : eventos) {
    auto& e = proprio->GetEventos().Add();
    e.Codigo = d.codigo;
    e.Descricao = d.descricao;
    (cerca_ ? e.VisivelCercas : e.VisivelRotas) = true;
    // Code 0 means no script yet: the event is still listed, with nothing loaded into it.
    if (d.script != 0) editor_.CarregarScriptsEntidade(static_cast<int>(d.script), e.GetScript());
  }
  // Added before the plan's peripherals are listed, because done expects the shape at index 0.
  Perifericos.Add(std::move(proprio));
  editor_.ListarPerifericos(Perifericos);
}

// The script codes are read at this point, so SetDados has to come before exec.
int TfrmFormaPlanoEdita::exec() {
  MontarPerifericos();
  return TfrmFormSkin::exec();
}

// On OK the scripts are saved first, under names such as "CE : Pátio » AoEntrar" for a fence
// described as "Pátio". A rejected result skips that block, so neither the scripts nor the working
// list go to the plan from here.
void TfrmFormaPlanoEdita::done(int resultado) {
  if (resultado == QDialog::Accepted && btnOK->isEnabled() && Perifericos.GetCount() > 0) {
    const std::string descricao = edtDescricao->text().toStdString();
    auto& eventos = Perifericos[0]->GetEventos();
    ScriptEntrada = editor_.GravarScriptsEntidade(eventos[0]->GetScript(), prefixo_ + descricao + " » AoEntrar");
    ScriptSaida = editor_.GravarScriptsEntidade(eventos[1]->GetScript(), prefixo_ + descricao + " » AoSair");
    Perifericos.Delete(0);
    editor_.AtualizarPerifericos(Perifericos);
  } else if (resultado == QDialog::Accepted) {
    return;  // view mode: only Cancel closes
  }
  TfrmFormSkin::done(resultado);
}

// ---- fence

TfrmCercaEletronicaEdita::TfrmCercaEletronicaEdita(TfrmPlanoViagemEdita& editor)
    : TfrmFormaPlanoEdita(editor, "TfrmCercaEletronicaEdita", "Edição de Cercas eletrônicas", "Cerca eletrônica",
                          "CE : ", true) {
  setObjectName("frmCercaEdita");
  auto* g = new QGridLayout(corpo_);
  pnlCorPoligono = new TPainelCorPlano(0x00FFFF, this);
  pnlCorPoligono->setObjectName("pnlCorPoligono");
  // The text colour starts as the palette's highlight colour, converted to the stored byte order;
  // SetDados replaces it.
  pnlCorTexto = new TPainelCorPlano(BGRDeCor(palette().color(QPalette::Active, QPalette::Highlight)), this);
  pnlCorTexto->setObjectName("pnlCorTexto");
  g->addWidget(new QLabel("Descrição", this), 0, 0);
  g->addWidget(edtDescricao, 0, 1);
  g->addWidget(new QLabel("Cor da cerca", this), 1, 0);
  g->addWidget(pnlCorPoligono, 1, 1);
  g->addWidget(new QLabel("Cor do texto", this), 2, 0);
  g->addWidget(pnlCorTexto, 2, 1);
}

// Disabling btnOK matters beyond its look: done tests it and then ignores an accepted result.
// Cancel and the events button are not touched.
void TfrmCercaEletronicaEdita::HabilitarCampos(bool editavel) {
  for (QWidget* w : std::initializer_list<QWidget*>{btnOK, edtDescricao, pnlCorPoligono, pnlCorTexto})
    w->setEnabled(editavel);
}

void TfrmCercaEletronicaEdita::SetDados(const std::string& descricao, long long cor, long long corTexto,
                                        long long entrada, long long saida) {
  edtDescricao->setText(QString::fromStdString(descricao));
  pnlCorPoligono->DefinirCor(cor);
  pnlCorTexto->DefinirCor(corTexto);
  ScriptEntrada = entrada;
  ScriptSaida = saida;
}

// After a cancel the script codes are still those given to SetDados, but the description and
// colours are whatever the controls show, so the caller should look at exec's result first.
void TfrmCercaEletronicaEdita::GetDados(std::string& descricao, long long& cor, long long& corTexto, long long& entrada,
                                        long long& saida) const {
  descricao = edtDescricao->text().toStdString();
  cor = pnlCorPoligono->Cor();
  corTexto = pnlCorTexto->Cor();
  entrada = ScriptEntrada;
  saida = ScriptSaida;
}

// ---- route

TfrmRotaEdita::TfrmRotaEdita(TfrmPlanoViagemEdita& editor)
    : TfrmFormaPlanoEdita(editor, "TfrmRotaEdita", "Edição de Rotas", "Rota", "RT : ", false) {
  setObjectName("frmRotaEdita");
  auto* g = new QGridLayout(corpo_);
  pnlCorRota = new TPainelCorPlano(0x00FFFF, this);
  pnlCorRota->setObjectName("pnlCorRota");
  pnlCorTexto = new TPainelCorPlano(BGRDeCor(palette().color(QPalette::Active, QPalette::Highlight)), this);
  pnlCorTexto->setObjectName("pnlCorTexto");
  pnlCorlargura = new TPainelCorPlano(0x0000FF, this);
  pnlCorlargura->setObjectName("pnlCorlargura");
  cbLargura = new QComboBox(this);
  cbLargura->setObjectName("cbLargura");
  // Forty entries, where index i stands for (i + 1) * 50 metres; SetDados and GetDados both depend
  // on this step and start.
  for (int m = 50; m <= 2000; m += 50) cbLargura->addItem(QString::number(m) + "m");
  cbLargura->setCurrentIndex(-1);
  g->addWidget(new QLabel("Descrição", this), 0, 0);
  g->addWidget(edtDescricao, 0, 1);
  g->addWidget(new QLabel("Cor da Rota", this), 1, 0);
  g->addWidget(pnlCorRota, 1, 1);
  g->addWidget(new QLabel("Cor do texto", this), 2, 0);
  g->addWidget(pnlCorTexto, 2, 1);
  g->addWidget(new QLabel("Cor da borda", this), 3, 0);
  g->addWidget(pnlCorlargura, 3, 1);
  g->addWidget(new QLabel("Largura", this), 4, 0);
  g->addWidget(cbLargura, 4, 1);
}

// As in the fence dialog, btnOK doubles as the mark of view mode that done reads.
void TfrmRotaEdita::HabilitarCampos(bool editavel) {
  for (QWidget* w :
       std::initializer_list<QWidget*>{btnOK, cbLargura, edtDescricao, pnlCorRota, pnlCorTexto, pnlCorlargura})
    w->setEnabled(editavel);
}

void TfrmRotaEdita::SetDados(const std::string& descricao, long long cor, long long corTexto, long long corBorda,
                             long long entrada, long long saida, int largura) {
  edtDescricao->setText(QString::fromStdString(descricao));
  pnlCorRota->DefinirCor(cor);
  pnlCorTexto->DefinirCor(corTexto);
  pnlCorlargura->DefinirCor(corBorda);
  ScriptEntrada = entrada;
  ScriptSaida = saida;
  // Picks the nearest step: 120 / 50 = 2.4 rounds to 2, so index 1, "100m"; 125 rounds up to 3, so
  // index 2, "150m". A width of 0 gives -1 and one of 2100 gives 41, both outside the list, so
  // nothing is selected.
  const int item = static_cast<int>(std::lround(largura / 50.0)) - 1;
  cbLargura->setCurrentIndex(item >= 0 && item < cbLargura->count() ? item : -1);
}

void TfrmRotaEdita::GetDados(std::string& descricao, long long& cor, long long& corTexto, long long& corBorda,
                             long long& entrada, long long& saida, int& largura) const {
  descricao = edtDescricao->text().toStdString();
  cor = pnlCorRota->Cor();
  corTexto = pnlCorTexto->Cor();
  corBorda = pnlCorlargura->Cor();
  entrada = ScriptEntrada;
  saida = ScriptSaida;
  // Index 1 gives 1 * 50 + 50 = 100. No selection, index -1, is raised to 0 and gives 50, the
  // smallest width.
  largura = std::max(0, cbLargura->currentIndex()) * 50 + 50;
}

}  // namespace cliente
