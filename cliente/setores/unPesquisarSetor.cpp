#include "cliente/setores/unPesquisarSetor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

TfrmPesquisarSetor::TfrmPesquisarSetor(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, QStringLiteral("TfrmPesquisarSetor")),
      qryPesquisa("RastreamentoSetores.PesquisarSetorPorUsuario", dm.RemoteAdapterDB()) {
  setObjectName("frmPesquisarSetor");
  setWindowTitle(QStringLiteral("Selecionar Setor"));
  setModal(true);
  auto* v = new QVBoxLayout(this);
  auto* busca = new QHBoxLayout;
  busca->addWidget(new QLabel(QStringLiteral("Pesquisar por"), this));
  edtFiltro = new QLineEdit(this);
  edtFiltro->setObjectName("edtFiltro");
  busca->addWidget(edtFiltro);
  btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), this);
  btnFiltrar->setObjectName("btnFiltrar");
  btnFiltrar->setAutoDefault(false);
  busca->addWidget(btnFiltrar);
  v->addLayout(busca);
  grdDisponiveis = new QTableView(this);
  grdDisponiveis->setObjectName("grdDisponiveis");
  grdDisponiveis->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdDisponiveis->setSelectionMode(QAbstractItemView::SingleSelection);
  grdDisponiveis->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdDisponiveis->verticalHeader()->hide();
  grdDisponiveis->installEventFilter(this);
  v->addWidget(grdDisponiveis);
  auto* rodape = new QHBoxLayout;
  lblResultado = new QLabel(this);
  lblResultado->setObjectName("lblResultado");
  rodape->addWidget(lblResultado);
  rodape->addStretch();
  btnSalvar = new QPushButton(QStringLiteral("Ok"), this);
  btnSalvar->setObjectName("btnSalvar");
  btnSalvar->setAutoDefault(false);
  btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
  btnCancelar->setObjectName("btnCancelar");
  btnCancelar->setAutoDefault(false);
  rodape->addWidget(btnSalvar);
  rodape->addWidget(btnCancelar);
  v->addLayout(rodape);
  // The search line takes capitals, as the server compares them.
  connect(edtFiltro, &QLineEdit::textEdited, this, [this](const QString& t) {
    const int cursor = edtFiltro->cursorPosition();
    edtFiltro->setText(t.toUpper());
    edtFiltro->setCursorPosition(cursor);
  });
  connect(edtFiltro, &QLineEdit::returnPressed, this, [this] { btnFiltrarClick(); });
  connect(btnFiltrar, &QPushButton::clicked, this, [this] { btnFiltrarClick(); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
  connect(grdDisponiveis, &QTableView::doubleClicked, this, [this] { btnSalvarClick(); });
  resize(720, 400);

  // Every sector the user may follow, at once.
  qryPesquisa.DefinirParametro("CODIGOUSUARIO", dm.CodigoUsuario());
  qryPesquisa.DefinirParametro("BUSCA", std::string());
  qryPesquisa.Abrir();
  modelo_ = new ModeloTabela(qryPesquisa, this);
  grdDisponiveis->setModel(modelo_);
  modelo_->ConfigurarColunas(*grdDisponiveis);
  connect(grdDisponiveis->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& atual) {
            if (atual.isValid() && atual.row() < qryPesquisa.QuantidadeRegistros())
              qryPesquisa.IrParaRegistro(atual.row() + 1);
          });
}

TfrmPesquisarSetor::~TfrmPesquisarSetor() {
  grdDisponiveis->setModel(nullptr);
  delete modelo_;
  if (qryPesquisa.Ativa()) qryPesquisa.Fechar();
}

void TfrmPesquisarSetor::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  edtFiltro->setFocus();
}

bool TfrmPesquisarSetor::eventFilter(QObject* objeto, QEvent* e) {
  // Enter in the grid confirms the row.
  if (objeto == grdDisponiveis && e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      btnSalvarClick();
      return true;
    }
  }
  return TfrmFormSkin::eventFilter(objeto, e);
}

int TfrmPesquisarSetor::CodigoSetor() const {
  if (!qryPesquisa.Ativa() || qryPesquisa.Vazia()) return 0;
  return static_cast<int>(qryPesquisa.ValorCampo("CODIGO").ComoInteiro());
}

int TfrmPesquisarSetor::CodigoOperacao() const {
  if (!qryPesquisa.Ativa() || qryPesquisa.Vazia()) return 0;
  return static_cast<int>(qryPesquisa.ValorCampo("CODIGOOPERACAO").ComoInteiro());
}

void TfrmPesquisarSetor::btnFiltrarClick() {
  try {
    if (qryPesquisa.Ativa()) qryPesquisa.Fechar();
    qryPesquisa.DefinirParametro("BUSCA", edtFiltro->text().trimmed().toStdString());
    qryPesquisa.Abrir();
  } catch (const std::exception& e) {
    modelo_->Recarregar();
    TratarErroConexao(e);
    return;
  }
  modelo_->Recarregar();
  modelo_->ConfigurarColunas(*grdDisponiveis);
  const int n = qryPesquisa.QuantidadeRegistros();
  lblResultado->setText(n == 0   ? QStringLiteral("Nenhum setor encontrado")
                        : n == 1 ? QStringLiteral("1 setor encontrado")
                                 : QStringLiteral("%1 setores encontrados").arg(n));
  if (n > 0) {
    grdDisponiveis->setFocus();
    grdDisponiveis->setCurrentIndex(modelo_->index(0, modelo_->Coluna("DESCRICAO")));
  }
}

void TfrmPesquisarSetor::btnSalvarClick() {
  if (!qryPesquisa.Ativa() || qryPesquisa.Vazia()) {
    Mensagem(QStringLiteral("É obrigatório selecionar um setor."), this);
    return;
  }
  done(QDialog::Accepted);
}

void RegistrarPesquisarSetor(TdmPrincipal& dm) {
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmPesquisarSetor", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    return new TfrmPesquisarSetor(dono, *modulo);
  });
}

}  // namespace cliente
