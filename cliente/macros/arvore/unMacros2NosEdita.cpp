#include "cliente/macros/arvore/unMacros2NosEdita.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include "cliente/macros/uArvoreMacros2.h"
#include "cliente/macros/uRegrasMacros2.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

namespace {

using tabelas::Tabela;
using tabelas::Valor;

QString Q(const Valor& v) { return QString::fromStdString(v.Nulo() ? std::string() : v.ComoTexto()); }

// OK and Cancel under the dialog's boxes.
QWidget* Botoes(QWidget* dono, QPushButton*& ok, QPushButton*& cancelar) {
  auto* painel = new QWidget(dono);
  auto* l = new QHBoxLayout(painel);
  l->addStretch();
  ok = new QPushButton("&OK", painel);
  ok->setObjectName("btnOK");
  cancelar = new QPushButton("&Cancelar", painel);
  cancelar->setObjectName("btnCancelar");
  l->addWidget(ok);
  l->addWidget(cancelar);
  return painel;
}

QLineEdit* Texto(QWidget* dono, const char* nome, int tamanho) {
  auto* e = new QLineEdit(dono);
  e->setObjectName(nome);
  e->setMaxLength(tamanho);
  return e;
}

}  // namespace

TfrmMacros2MacroEdita::TfrmMacros2MacroEdita(QWidget* dono, std::vector<std::string> nomes, const QString& nomeAtual)
    : TfrmFormSkin(dono, "TfrmMacros2MacroEdita"), nomes_(std::move(nomes)), nomeAtual_(nomeAtual) {
  setWindowTitle("Macros Edita");
  auto* v = new QVBoxLayout(this);
  auto* grupo = new QGroupBox("Macro", this);
  auto* f = new QFormLayout(grupo);
  edtDescricao = Texto(grupo, "edtDescricao", 250);
  edtDescricao->setText(nomeAtual);
  lblOrigem = new QLabel("Macro", grupo);
  lblOrigem->setObjectName("lblOrigem");
  f->addRow("Descrição", edtDescricao);
  f->addRow("Origem", lblOrigem);
  v->addWidget(grupo);
  v->addWidget(Botoes(this, btnOK, btnCancelar));
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TfrmMacros2MacroEdita::btnOKClick() {
  if (auto erro = macros::ConferirNomeMacro(edtDescricao->text().toStdString(), nomeAtual_.toStdString(), nomes_)) {
    Mensagem(QString::fromStdString(*erro), this);
    return;
  }
  done(QDialog::Accepted);
}

TfrmClonagemMacros2::TfrmClonagemMacros2(QWidget* dono, std::vector<std::string> nomes)
    : TfrmFormSkin(dono, "TfrmClonagemMacros2"), nomes_(std::move(nomes)) {
  setWindowTitle("Clonagem de Macros");
  auto* v = new QVBoxLayout(this);
  auto* f = new QFormLayout;
  cmbOriginal = new QComboBox(this);
  cmbOriginal->setObjectName("cmbOriginal");
  cmbOriginal->addItem("--Escolha--", 0);
  edtNovo = Texto(this, "edtNovo", 250);
  f->addRow("Macro Original", cmbOriginal);
  f->addRow("Nova Macro", edtNovo);
  v->addLayout(f);
  auto* l = new QHBoxLayout;
  l->addStretch();
  btnClonar = new QPushButton("Clonar", this);
  btnClonar->setObjectName("btnClonar");
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  l->addWidget(btnClonar);
  l->addWidget(btnCancelar);
  v->addLayout(l);
  connect(btnClonar, &QPushButton::clicked, this, [this] { btnClonarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TfrmClonagemMacros2::btnClonarClick() {
  if (auto erro = macros::ConferirClonagem(cmbOriginal->currentIndex() > 0, edtNovo->text().toStdString(), nomes_)) {
    Mensagem(QString::fromStdString(*erro), this);
    if (cmbOriginal->currentIndex() <= 0) cmbOriginal->setFocus();
    return;
  }
  done(QDialog::Accepted);
}

TfrmMacros2NoEdita::TfrmMacros2NoEdita(QWidget* dono, const QString& nomeClasse, const QString& titulo,
                                       const QString& grupo, int nivel)
    : TfrmFormSkin(dono, nomeClasse), nivel_(nivel) {
  setWindowTitle(titulo);
  auto* v = new QVBoxLayout(this);
  gbGrupo = new QGroupBox(grupo, this);
  formulario_ = new QFormLayout(gbGrupo);
  edtDescricao = Texto(gbGrupo, "edtDescricao", 250);
  lblOrigem = new QLabel(gbGrupo);
  lblOrigem->setObjectName("lblOrigem");
  edtPosicao = Texto(gbGrupo, "edtPosicao", 8);
  cbxStatus = new QComboBox(gbGrupo);
  cbxStatus->setObjectName("cbxStatus");
  cbxStatus->addItem(" ", 0);
  v->addWidget(gbGrupo);
  v->addWidget(Botoes(this, btnOK, btnCancelar));
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TfrmMacros2NoEdita::CarregarStatus(TdmPrincipal& dm, int codigoOperacao, int64_t statusAtual) {
  Tabela t("Flags.StatusElementos", dm.RemoteAdapterDB());
  t.DefinirParametro("CODIGOOPERACAO", Valor(codigoOperacao));
  t.Abrir();
  t.DefinirFiltro("NIVEL IS NULL OR NIVEL = " + std::to_string(nivel_));
  t.DefinirFiltrado(true);
  t.OrdenarPor("DESCRICAO");
  cbxStatus->clear();
  cbxStatus->addItem(" ", 0);
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    const auto codigo = static_cast<qlonglong>(t.ValorCampo("CODIGO").ComoInteiro());
    // One entry per status (a status with flags of two levels comes once per level).
    if (cbxStatus->findData(codigo) >= 0) continue;
    cbxStatus->addItem(Q(t.ValorCampo("DESCRICAO")), codigo);
  }
  const int i = statusAtual > 0 ? cbxStatus->findData(static_cast<qlonglong>(statusAtual)) : -1;
  cbxStatus->setCurrentIndex(i >= 0 ? i : 0);
}

int64_t TfrmMacros2NoEdita::StatusEscolhido() const { return cbxStatus->currentData().toLongLong(); }

QString TfrmMacros2NoEdita::PosicaoLida() const { return edtPosicao->text().trimmed(); }

void TfrmMacros2NoEdita::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  // The box takes no more than the dotted position it started with.
  if (!edtPosicao->text().isEmpty()) edtPosicao->setMaxLength(edtPosicao->text().size());
}

void TfrmMacros2NoEdita::btnOKClick() {
  if (auto erro = Conferir()) {
    Mensagem(QString::fromStdString(*erro), this);
    return;
  }
  done(QDialog::Accepted);
}

TfrmMacros2FuncoesEdita::TfrmMacros2FuncoesEdita(QWidget* dono)
    : TfrmMacros2NoEdita(dono, "TfrmMacros2FuncoesEdita", "Macros Funções Edita", "Função", 0) {
  lblOrigem->setText("Função");
  edtPosicao->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtPosicao));
  formulario_->addRow("Descrição", edtDescricao);
  formulario_->addRow("Origem", lblOrigem);
  formulario_->addRow("Posição", edtPosicao);
  formulario_->addRow("Status", cbxStatus);
}

QString TfrmMacros2FuncoesEdita::PosicaoLida() const {
  QString p = edtPosicao->text().trimmed();
  return p.size() == 1 ? "0" + p : p;
}

std::optional<std::string> TfrmMacros2FuncoesEdita::Conferir() {
  auto erro = macros::ConferirFuncao(edtDescricao->text().toStdString(), edtPosicao->text().toStdString(),
                                     macros::LerPosicaoDigitada(Limite.toStdString()));
  if (edtPosicao->text().trimmed().size() == 1) edtPosicao->setText(PosicaoLida());
  return erro;
}

TfrmMacros2ParamentosEdita::TfrmMacros2ParamentosEdita(QWidget* dono, TdmPrincipal& dm)
    : TfrmMacros2NoEdita(dono, "TfrmMacros2ParamentosEdita", "Macros Funções Edita", "Tabela/ Campo", 1) {
  lblOrigem->setText("Campo");
  cbTabela = new QComboBox(gbGrupo);
  cbTabela->setObjectName("cbTabela");
  cbCamposTabela = new QComboBox(gbGrupo);
  cbCamposTabela->setObjectName("cbCamposTabela");
  edtChaveEstrangeira = Texto(gbGrupo, "edtChaveEstrangeira", 64);
  edtPosicao->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9.]*"), edtPosicao));
  lblTipoDado = new QLabel(gbGrupo);
  lblTipoDado->setObjectName("lblTipoDado");
  edtMascara = Texto(gbGrupo, "edtMascara", static_cast<int>(macros::kMaximoMascara));
  spnTamanhoMinimo = new QSpinBox(gbGrupo);
  spnTamanhoMinimo->setObjectName("spnTamanhoMinimo");
  spnTamanhoMinimo->setRange(0, 9999);
  spnTamanhoMinimo->setValue(1);
  cmbValorDefault = new QComboBox(gbGrupo);
  cmbValorDefault->setObjectName("cmbValorDefault");
  cmbValorDefault->setEditable(true);
  cmbValorDefault->lineEdit()->setMaxLength(64);
  formulario_->addRow("Tabela", cbTabela);
  formulario_->addRow("Campo", cbCamposTabela);
  formulario_->addRow("Descrição", edtDescricao);
  formulario_->addRow("Origem", lblOrigem);
  formulario_->addRow("Chave Estrangeira", edtChaveEstrangeira);
  formulario_->addRow("Posição", edtPosicao);
  formulario_->addRow("Tipo de Dado", lblTipoDado);
  formulario_->addRow("Máscara", edtMascara);
  formulario_->addRow("Tamanho Mínimo", spnTamanhoMinimo);
  formulario_->addRow("Valor Default", cmbValorDefault);
  formulario_->addRow("Status", cbxStatus);

  auto db = dm.RemoteAdapterDB();
  tabelas_ = std::make_unique<Tabela>("macros2.TabelasVerticais", db);
  campos_ = std::make_unique<Tabela>("macros2.TabelasVerticaisCampos", db);
  tabelas_->Abrir();
  campos_->Abrir();
  cbTabela->addItem("", 0);
  for (tabelas_->Primeiro(); !tabelas_->Eof(); tabelas_->Proximo())
    cbTabela->addItem(Q(tabelas_->ValorCampo("DESCRICAO")),
                      static_cast<qlonglong>(tabelas_->ValorCampo("CODIGO").ComoInteiro()));
  connect(cbTabela, &QComboBox::currentIndexChanged, this, [this] { cbTabelaChange(); });
  connect(cbCamposTabela, &QComboBox::currentIndexChanged, this, [this] { cbCamposTabelaChange(); });
  connect(edtDescricao, &QLineEdit::editingFinished, this, [this] { edtDescricaoExit(); });
  edtMascara->installEventFilter(this);
}

bool TfrmMacros2ParamentosEdita::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo == edtMascara && e->type() == QEvent::KeyPress) {
    const QString t = static_cast<QKeyEvent*>(e)->text();
    // Backspace, Esc and the keys that type nothing still work on a full mask.
    const bool caractere = !t.isEmpty() && t.at(0).isPrint();
    if (caractere && !edtMascara->hasSelectedText() &&
        edtMascara->text().size() >= static_cast<int>(macros::kMaximoMascara)) {
      Mensagem("O campo \"Máscara\" não pode exceder 20 caracteres!", this);
      return true;
    }
  }
  return TfrmMacros2NoEdita::eventFilter(alvo, e);
}

void TfrmMacros2ParamentosEdita::cbTabelaChange() {
  const QSignalBlocker b(cbCamposTabela);
  cbCamposTabela->clear();
  cbCamposTabela->addItem("", 0);
  const qlonglong tabela = cbTabela->currentData().toLongLong();
  for (campos_->Primeiro(); !campos_->Eof(); campos_->Proximo())
    if (tabela > 0 && campos_->ValorCampo("CODIGO_TABELA").ComoInteiro() == tabela)
      cbCamposTabela->addItem(Q(campos_->ValorCampo("DESCRICAO")),
                              static_cast<qlonglong>(campos_->ValorCampo("CODIGO").ComoInteiro()));
  lblTipoDado->clear();
}

void TfrmMacros2ParamentosEdita::cbCamposTabelaChange() {
  const qlonglong campo = cbCamposTabela->currentData().toLongLong();
  lblTipoDado->clear();
  if (campo > 0 && campos_->Localizar("CODIGO", {Valor(static_cast<long long>(campo))}))
    lblTipoDado->setText("[" + Q(campos_->ValorCampo("TIPO_CAMPO")) + "]");
}

void TfrmMacros2ParamentosEdita::EscolherCampo(int64_t campoTabela) {
  if (campoTabela <= 0 || !campos_->Localizar("CODIGO", {Valor(static_cast<long long>(campoTabela))})) return;
  const int t = cbTabela->findData(static_cast<qlonglong>(campos_->ValorCampo("CODIGO_TABELA").ComoInteiro()));
  if (t < 0) return;
  cbTabela->setCurrentIndex(t);
  cbTabelaChange();
  const int c = cbCamposTabela->findData(static_cast<qlonglong>(campoTabela));
  if (c >= 0) cbCamposTabela->setCurrentIndex(c);
}

int64_t TfrmMacros2ParamentosEdita::CampoEscolhido() const { return cbCamposTabela->currentData().toLongLong(); }

void TfrmMacros2ParamentosEdita::edtDescricaoExit() {
  edtDescricao->setText(QString::fromStdString(macros::DobrarDescricaoNo(edtDescricao->text().toStdString())));
}

QString TfrmMacros2ParamentosEdita::PosicaoLida() const {
  return QString::fromStdString(macros::AplicarMascaraPosicao(edtPosicao->text().trimmed().toStdString(), "00.00"));
}

std::optional<std::string> TfrmMacros2ParamentosEdita::Conferir() {
  edtDescricaoExit();
  const auto r = macros::ConferirCampo(cbTabela->currentData().toLongLong() > 0, CampoEscolhido() > 0,
                                       edtDescricao->text().toStdString(), edtMascara->text().toStdString(),
                                       spnTamanhoMinimo->value(), PosicaoLida().toStdString(), Limite.toStdString());
  spnTamanhoMinimo->setValue(r.TamanhoMinimo);
  return r.Mensagem;
}

TfrmMacros2ValorValidoEdita::TfrmMacros2ValorValidoEdita(QWidget* dono)
    : TfrmMacros2NoEdita(dono, "TfrmMacros2ValorValidoEdita", "Macros Valor Válido Edita", "Valor Válido", 2) {
  lblOrigem->setText("Valor Válido");
  edtValor = Texto(gbGrupo, "edtValor", 64);
  edtValor->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9,.]*"), edtValor));
  edtChaveEstrangeira = Texto(gbGrupo, "edtChaveEstrangeira", 64);
  edtDescricaoAtividade = Texto(gbGrupo, "edtDescricaoAtividade", 250);
  edtPosicao->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9,]*"), edtPosicao));
  formulario_->addRow("Origem", lblOrigem);
  formulario_->addRow("Valor", edtValor);
  formulario_->addRow("Descrição", edtDescricao);
  formulario_->addRow("Chave Estrangeira", edtChaveEstrangeira);
  formulario_->addRow("Posição", edtPosicao);
  formulario_->addRow("Descrição Atividade", edtDescricaoAtividade);
  formulario_->addRow("Status", cbxStatus);
}

QString TfrmMacros2ValorValidoEdita::PosicaoLida() const {
  return QString::fromStdString(macros::AplicarMascaraPosicao(edtPosicao->text().trimmed().toStdString(), "00.00.00"));
}

std::optional<std::string> TfrmMacros2ValorValidoEdita::Conferir() {
  if (edtPosicao->text().trimmed().isEmpty()) return "O campo \"Posição\" deve ser preenchido!";
  return macros::ConferirValorValido(PosicaoLida().toStdString(), edtValor->text().toStdString(),
                                     edtDescricao->text().toStdString(), Limite.toStdString());
}

}  // namespace cliente
