#include "cliente/macros/imagens/unImagensTRParametrosEdita.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace cliente {

namespace {

using tabelas::Tabela;
using tabelas::Valor;

QString Q(const Valor& v) { return QString::fromStdString(v.Nulo() ? std::string() : v.ComoTexto()); }

std::optional<int64_t> Escolha(const QComboBox* c) {
  if (c->currentIndex() < 0) return std::nullopt;
  return c->currentData().toLongLong();
}

}  // namespace

TfrmImagensTRParametrosEdita::TfrmImagensTRParametrosEdita(QWidget* dono, std::shared_ptr<tabelas::FonteDados> fonte)
    : TfrmImagensTRNoEdita(dono, "TfrmImagensTRParametrosEdita"), fFonte(std::move(fonte)) {
  setWindowTitle("Imagens TR Funções Edita");
  fTabelas = std::make_unique<Tabela>("ImagensTR.TabelasCad", fFonte);
  fCampos = std::make_unique<Tabela>("ImagensTR.TabelasCadCampos", fFonte);
  auto* v = new QVBoxLayout(this);
  lblOrigem = new QLabel(this);
  lblOrigem->setObjectName("lblOrigem");
  auto* fo = new QFormLayout;
  fo->addRow("Origem", lblOrigem);
  v->addLayout(fo);
  pgcPaginas = new QTabWidget(this);
  pgcPaginas->setObjectName("pgcPaginas");
  tsTabelaCampo = new QWidget(pgcPaginas);
  tsTabelaCampo->setObjectName("tsTabelaCampo");
  auto* f1 = new QFormLayout(tsTabelaCampo);
  cbTabela = new QComboBox(tsTabelaCampo);
  cbTabela->setObjectName("cbTabela");
  cbCamposTabela = new QComboBox(tsTabelaCampo);
  cbCamposTabela->setObjectName("cbCamposTabela");
  btn_Limpar = new QPushButton("Limpar", tsTabelaCampo);
  btn_Limpar->setObjectName("btn_Limpar");
  f1->addRow("Tabela", cbTabela);
  f1->addRow("Campo", cbCamposTabela);
  f1->addRow(QString(), btn_Limpar);
  tsCampo = new QWidget(pgcPaginas);
  tsCampo->setObjectName("tsCampo");
  auto* f2 = new QFormLayout(tsCampo);
  edtDescricao = new QLineEdit(tsCampo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  edtChaveEstrangeira = new QLineEdit(tsCampo);
  edtChaveEstrangeira->setObjectName("edtChaveEstrangeira");
  edtChaveEstrangeira->setMaxLength(64);
  edtPosicao = new QLineEdit(tsCampo);
  edtPosicao->setObjectName("edtPosicao");
  cbxCampoOS = new QCheckBox("Campo OS", tsCampo);
  cbxCampoOS->setObjectName("cbxCampoOS");
  lblTipoDado = new QLabel("Tipo de Dado", tsCampo);
  lblTipoDado->setObjectName("lblTipoDado");
  f2->addRow("Descrição", edtDescricao);
  f2->addRow("Chave Estrangeira", edtChaveEstrangeira);
  f2->addRow("Posição", edtPosicao);
  f2->addRow(QString(), cbxCampoOS);
  f2->addRow(QString(), lblTipoDado);
  pgcPaginas->addTab(tsTabelaCampo, "Tabela/Campo");
  pgcPaginas->addTab(tsCampo, "Campo");
  v->addWidget(pgcPaginas);
  auto* l = new QHBoxLayout;
  btnAnterior = new QPushButton("Anterior", this);
  btnAnterior->setObjectName("btnAnterior");
  btnProximo = new QPushButton("Próximo", this);
  btnProximo->setObjectName("btnProximo");
  bsSkinButton2 = new QPushButton("&OK", this);
  bsSkinButton2->setObjectName("bsSkinButton2");
  btnCancelar = new QPushButton("&Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  l->addWidget(btnAnterior);
  l->addWidget(btnProximo);
  l->addStretch();
  l->addWidget(bsSkinButton2);
  l->addWidget(btnCancelar);
  v->addLayout(l);
  btnAnterior->setEnabled(false);
  bsSkinButton2->setEnabled(false);
  connect(btnAnterior, &QPushButton::clicked, this, [this] { btnAnteriorClick(); });
  connect(btnProximo, &QPushButton::clicked, this, [this] { btnProximoClick(); });
  connect(btn_Limpar, &QPushButton::clicked, this, [this] { btn_LimparClick(); });
  connect(bsSkinButton2, &QPushButton::clicked, this, [this] { bsSkinButton2Click(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
  connect(cbTabela, &QComboBox::currentIndexChanged, this, [this] { cbTabelaChange(); });
  connect(cbCamposTabela, &QComboBox::currentIndexChanged, this, [this] { cbCamposTabelaChange(); });
  // The two steps are walked with the buttons, never by the tabs.
  pgcPaginas->tabBar()->hide();
  pgcPaginas->setCurrentWidget(tsTabelaCampo);
  FormCreate();
}

TfrmImagensTRParametrosEdita::~TfrmImagensTRParametrosEdita() = default;

void TfrmImagensTRParametrosEdita::FormCreate() {
  // The server answers the session company's tables only.
  fTabelas->Abrir();
  PreencherTabelas();
}

void TfrmImagensTRParametrosEdita::PreencherTabelas() {
  const QSignalBlocker b(cbTabela);
  cbTabela->clear();
  if (fTabelas->Ativa())
    for (fTabelas->Primeiro(); !fTabelas->Eof(); fTabelas->Proximo())
      cbTabela->addItem(Q(fTabelas->ValorCampo("DESCRICAO")),
                        static_cast<qlonglong>(fTabelas->ValorCampo("CODIGO").ComoInteiro()));
  cbTabela->setCurrentIndex(-1);
}

void TfrmImagensTRParametrosEdita::PreencherCampos() {
  const QSignalBlocker b(cbCamposTabela);
  cbCamposTabela->clear();
  if (fCampos->Ativa())
    for (fCampos->Primeiro(); !fCampos->Eof(); fCampos->Proximo())
      cbCamposTabela->addItem(Q(fCampos->ValorCampo("DESCRICAO")),
                              static_cast<qlonglong>(fCampos->ValorCampo("CODIGO").ComoInteiro()));
  cbCamposTabela->setCurrentIndex(-1);
}

void TfrmImagensTRParametrosEdita::cbTabelaChange() {
  const auto tabela = Escolha(cbTabela);
  if (!fTabelas->Ativa() || !tabela) return;
  fCampos->Fechar();
  fCampos->DefinirParametro("CODIGO_TABELAS_CAD", Valor(static_cast<long long>(*tabela)));
  fCampos->Abrir();
  PreencherCampos();
}

void TfrmImagensTRParametrosEdita::cbCamposTabelaChange() {
  const auto campo = Escolha(cbCamposTabela);
  if (!campo || !fCampos->Localizar("CODIGO", {Valor(static_cast<long long>(*campo))})) return;
  lblTipoDado->setText("[" + Q(fCampos->ValorCampo("TIPO_DADO")) + "]");
}

void TfrmImagensTRParametrosEdita::btnProximoClick() {
  btnAnterior->setEnabled(true);
  bsSkinButton2->setEnabled(true);
  btnProximo->setEnabled(false);
  pgcPaginas->setCurrentWidget(tsCampo);
  // The current field row is the chosen one: without a choice there is no type to store.
  const auto campo = Escolha(cbCamposTabela);
  const bool comTipo = campo && fCampos->Ativa() &&
                       fCampos->Localizar("CODIGO", {Valor(static_cast<long long>(*campo))}) &&
                       !Q(fCampos->ValorCampo("TIPO_DADO")).isEmpty();
  if (!comTipo) lblTipoDado->clear();
}

void TfrmImagensTRParametrosEdita::btnAnteriorClick() {
  btnAnterior->setEnabled(false);
  bsSkinButton2->setEnabled(false);
  btnProximo->setEnabled(true);
  pgcPaginas->setCurrentWidget(tsTabelaCampo);
}

void TfrmImagensTRParametrosEdita::btn_LimparClick() {
  fTabelas->Fechar();
  fCampos->Fechar();
  fTabelas->Abrir();
  PreencherTabelas();
  // No table is chosen any more: the field list opens empty.
  fCampos->DefinirParametro("CODIGO_TABELAS_CAD", Valor(0));
  fCampos->Abrir();
  PreencherCampos();
}

void TfrmImagensTRParametrosEdita::Escolher(int64_t tabela, int64_t campo) {
  if (tabela <= 0) return;
  const int i = cbTabela->findData(static_cast<qlonglong>(tabela));
  if (i < 0) return;
  cbTabela->setCurrentIndex(i);
  const int j = cbCamposTabela->findData(static_cast<qlonglong>(campo));
  if (j >= 0) cbCamposTabela->setCurrentIndex(j);
}

std::optional<int64_t> TfrmImagensTRParametrosEdita::TabelaEscolhida() const { return Escolha(cbTabela); }
std::optional<int64_t> TfrmImagensTRParametrosEdita::CampoEscolhido() const { return Escolha(cbCamposTabela); }

QString TfrmImagensTRParametrosEdita::TipoDado() const {
  QString t = lblTipoDado->text();
  return t.remove('[').remove(']');
}

void TfrmImagensTRParametrosEdita::bsSkinButton2Click() {
  if (edtDescricao->text().isEmpty()) {
    Mensagem("O campo \"Descrição\" deve ser preenchido.", this);
    return;
  }
  if (!ConferirLimite()) return;
  done(QDialog::Accepted);
}

}  // namespace cliente
