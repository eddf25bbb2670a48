#include "cliente/administracao/uLotesUnidadesEdit.h"

#include <QAction>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "cliente/administracao/uListasConsulta.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/base/excecoes.h"

namespace cliente {

namespace {

bool EmEdicao(const tabelas::Tabela& t) {
  return t.Estado() == tabelas::EstadoTabela::Edicao || t.Estado() == tabelas::EstadoTabela::Insercao;
}

// "Deseja salvar as alterações?" with Yes, No and Cancel (the skinned box's three buttons).
enum class TResposta { Sim, Nao, Cancelar };
TResposta PerguntarSimNaoCancelar(const QString& texto, QWidget* pai) {
  QMessageBox caixa(QMessageBox::Question, "Confirmar", texto, QMessageBox::NoButton, pai);
  caixa.setObjectName("bsMessage");
  auto* sim = caixa.addButton("&Sim", QMessageBox::YesRole);
  auto* nao = caixa.addButton("&Não", QMessageBox::NoRole);
  caixa.addButton("Cancelar", QMessageBox::RejectRole);
  caixa.exec();
  if (caixa.clickedButton() == sim) return TResposta::Sim;
  if (caixa.clickedButton() == nao) return TResposta::Nao;
  return TResposta::Cancelar;
}

}  // namespace

TfrmLotesUnidadeEdit::TfrmLotesUnidadeEdit(QWidget* dono) : TfrmFormSkinEdit(dono, "TfrmLotesUnidadeEdit") {
  setWindowTitle("Cadastro Empresas/Unidades");
  qryMacro_ = std::make_unique<tabelas::Tabela>("Lotes.Unidades.Edit", FonteListas());
  qryMicro_ = std::make_unique<tabelas::Tabela>("Lotes.Unidades.Componentes", FonteListas());
  qryMicro_->DefinirMestre(*qryMacro_, "CODIGO", "CODIGO_LOTE_UNIDADE_MACRO");
  // A new entry takes the user's company (the server stamps the session's anyway).
  qryMacro_->AoNovoRegistro = [](tabelas::Tabela& t) {
    if (auto* dm = ServicosListas().Modulo) t.DefinirValor("CODIGOEMPRESA", dm->CodigoEmpresa());
    t.DefinirValor("APAGADO", "F");
    // A temporary key links the new entry's units until the server gives the real one.
    t.DefinirValor("CODIGO", t.ProximaChaveTemporaria());
  };
  qryMicro_->AoNovoRegistro = [](tabelas::Tabela& t) { t.DefinirValor("CODIGO", t.ProximaChaveTemporaria()); };
  DefinirTabela(qryMacro_.get());

  auto* corpo = new QWidget(this);
  auto* grade = new QGridLayout(corpo);
  edtDescricao = new QLineEdit(corpo);
  edtDescricao->setObjectName("edtDescricao");
  edtDescricao->setMaxLength(250);
  grade->addWidget(new QLabel("Descrição", corpo), 0, 0);
  grade->addWidget(edtDescricao, 0, 1, 1, 3);
  grdUnidades = new QTableView(corpo);
  grdUnidades->setObjectName("grdUnidades");
  grdUnidades->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdUnidades->setSelectionMode(QAbstractItemView::SingleSelection);
  // The grid only shows the units: they are typed in the unit edit, so the grid never appends one.
  grdUnidades->setEditTriggers(QAbstractItemView::NoEditTriggers);
  modelo_ = new ModeloTabela(*qryMicro_, this);
  grdUnidades->setModel(modelo_);
  grade->addWidget(grdUnidades, 1, 0, 1, 4);
  edtDescricaoLotesMicro = new QLineEdit(corpo);
  edtDescricaoLotesMicro->setObjectName("edtDescricaoLotesMicro");
  edtDescricaoLotesMicro->setMaxLength(250);
  grade->addWidget(new QLabel("Unidade", corpo), 2, 0);
  grade->addWidget(edtDescricaoLotesMicro, 2, 1);
  actInserirUnidade = new QAction("Inserir unidade", this);
  actApagarUnidade = new QAction("Apagar unidade", this);
  auto* btnInserir = new QToolButton(corpo);
  btnInserir->setDefaultAction(actInserirUnidade);
  auto* btnApagar = new QToolButton(corpo);
  btnApagar->setDefaultAction(actApagarUnidade);
  grade->addWidget(btnInserir, 2, 2);
  grade->addWidget(btnApagar, 2, 3);
  if (auto* l = qobject_cast<QVBoxLayout*>(layout())) l->insertWidget(0, corpo);

  Ligar(edtDescricao, "DESCRICAO");
  connect(actInserirUnidade, &QAction::triggered, this, [this] { actInserirUnidadeExecute(); });
  connect(actApagarUnidade, &QAction::triggered, this, [this] { actApagarUnidadeExecute(); });
  connect(edtDescricaoLotesMicro, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (qryMicro_->Vazia() && !EmEdicao(*qryMicro_)) return;
    if (!EmEdicao(*qryMicro_)) qryMicro_->Editar();
    qryMicro_->DefinirValor("DESCRICAO", t.toStdString());
  });
  connect(grdUnidades->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& atual) {
            if (!atual.isValid() || atual.row() == modelo_->LinhaAtual()) return;
            modelo_->IrParaLinha(atual.row());
            MostrarUnidade();
          });
}

TfrmLotesUnidadeEdit::~TfrmLotesUnidadeEdit() = default;

void TfrmLotesUnidadeEdit::showEvent(QShowEvent* e) {
  TfrmFormSkinEdit::showEvent(e);
  edtDescricaoLotesMicro->installEventFilter(this);
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
  }
}

void TfrmLotesUnidadeEdit::FormShow() {
  try {
    qryMacro_->Fechar();
    qryMacro_->LimparCondicoes();
    qryMacro_->AdicionarCondicao("CODIGO", tabelas::OperadorWhere::Igual, Codigo);
    qryMacro_->Abrir();
    if (Modo == 0 && qryMacro_->Vazia()) qryMacro_->Acrescentar();
    modelo_->Recarregar();
    modelo_->ConfigurarColunas(*grdUnidades);
    ExibirCampos();
    MostrarUnidade();
  } catch (const std::exception& e) {
    Mensagem(QString::fromStdString(std::string(NomeClasseExcecao(e)) + " - " + e.what()), this);
  }
}

bool TfrmLotesUnidadeEdit::UnidadePendente() const { return EmEdicao(*qryMicro_); }

void TfrmLotesUnidadeEdit::MostrarUnidade() {
  edtDescricaoLotesMicro->setText(qryMicro_->Vazia() && !EmEdicao(*qryMicro_)
                                      ? QString()
                                      : QString::fromStdString(qryMicro_->ValorCampo("DESCRICAO").ComoTexto()));
}

void TfrmLotesUnidadeEdit::PerguntarCancelarUnidade() {
  if (!UnidadePendente()) return;
  if (PerguntarSimNao("Deseja cancelar as alterações?", this)) {
    qryMicro_->Cancelar();
    modelo_->Recarregar();
    MostrarUnidade();
  }
}

void TfrmLotesUnidadeEdit::actInserirUnidadeExecute() {
  if (UnidadePendente()) {
    switch (PerguntarSimNaoCancelar("Deseja salvar as alterações?", this)) {
      case TResposta::Sim: qryMicro_->Gravar(); break;
      case TResposta::Nao: qryMicro_->Cancelar(); break;
      case TResposta::Cancelar: return;
    }
  }
  // The unit hangs on the entry's row: a pending entry is posted first.
  if (EmEdicao(*qryMacro_)) qryMacro_->Gravar();
  qryMicro_->Acrescentar();
  modelo_->Recarregar();
  MostrarUnidade();
  edtDescricaoLotesMicro->setFocus();
}

void TfrmLotesUnidadeEdit::actApagarUnidadeExecute() {
  if (UnidadePendente()) {
    PerguntarCancelarUnidade();
    return;
  }
  if (qryMicro_->Vazia()) return;
  tabelas::Tabela remover("Lotes.Unidades.Componentes.Remover", FonteListas());
  remover.DefinirParametro("CODIGO", qryMicro_->ValorCampo("CODIGO"));
  int64_t total = 0;
  try {
    remover.Abrir();
    total = remover.Vazia() ? 0 : remover.ValorCampo("TOTAL").ComoInteiro();
  } catch (...) {
    remover.Fechar();
    throw;
  }
  remover.Fechar();
  if (total != 0) {
    Alerta(Formatar("Existem %d dispositivos referentes a unidade %s",
                    {QString::number(total), QString::fromStdString(qryMicro_->ValorCampo("DESCRICAO").ComoTexto())}),
           this);
    return;
  }
  if (!PerguntarSimNao("Deseja remover o registro atual?", this)) return;
  qryMicro_->Excluir();
  modelo_->Recarregar();
  MostrarUnidade();
}

void TfrmLotesUnidadeEdit::edtDescricaoLotesMicroKeyDown(int tecla) {
  if (tecla == Qt::Key_Escape) {
    PerguntarCancelarUnidade();
  } else if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
    if (EmEdicao(*qryMacro_)) qryMacro_->Gravar();
    if (UnidadePendente()) {
      qryMicro_->Gravar();
      modelo_->Recarregar();
    }
  }
}

bool TfrmLotesUnidadeEdit::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo == edtDescricaoLotesMicro && e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if (tecla == Qt::Key_Escape || tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      edtDescricaoLotesMicroKeyDown(tecla);
      return true;
    }
  }
  return TfrmFormSkinEdit::eventFilter(alvo, e);
}

void TfrmLotesUnidadeEdit::actGravarExecute() {
  if (UnidadePendente()) {
    if (!PerguntarSimNao("Alteração na unidade não foi salva.\n\nDeseja cancelar as alterações?", this)) {
      edtDescricaoLotesMicro->setFocus();
      return;
    }
    qryMicro_->Cancelar();
    modelo_->Recarregar();
  }
  TfrmFormSkinEdit::actGravarExecute();
}

bool TfrmLotesUnidadeEdit::PodeFechar() {
  // Esc or "Cancelar" with a unit being typed only asks about the unit.
  if (UnidadePendente() && result() != QDialog::Accepted) {
    PerguntarCancelarUnidade();
    return false;
  }
  return TfrmFormSkinEdit::PodeFechar();
}

}  // namespace cliente
