#include "cliente/planejamento/planos/unPlanoOperacaoVeiculo.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

using tabelas::Valor;

namespace {

constexpr int kTipoNo = Qt::UserRole, kDadosNo = Qt::UserRole + 1;
constexpr int kNoVeiculo = 1, kNoDispositivo = 2;

TdmPrincipal* Modulo() { return ServicosListas().Modulo; }

// The button runs this action now: the one before leaves it (a tool button with more than one
// action shows a menu arrow).
void TrocarAcao(QToolButton* botao, QAction* acao) {
  for (auto* a : botao->actions()) botao->removeAction(a);
  botao->setDefaultAction(acao);
}

std::shared_ptr<tabelas::FonteDados> FontePlanos() {
  auto* dm = Modulo();
  return dm ? std::static_pointer_cast<tabelas::FonteDados>(dm->RemoteAdapterPlanoViagem()) : nullptr;
}

QString Texto(const tabelas::Tabela& t, const char* campo) {
  const auto& v = t.ValorCampo(campo);
  return v.Nulo() ? QString() : QString::fromStdString(v.ComoTexto());
}

int Inteiro(const tabelas::Tabela& t, const char* campo) {
  const auto& v = t.ValorCampo(campo);
  return v.Nulo() ? 0 : static_cast<int>(v.ComoInteiro());
}

}  // namespace

TfrmPlanoOperacaoVeiculo::TfrmPlanoOperacaoVeiculo(QWidget* dono) : TfrmFormSkin(dono, "TfrmPlanoOperacaoVeiculo") {
  setWindowTitle("Edição de Plano de Viagem");
  setModal(true);
  resize(640, 480);
  auto fonte = FontePlanos();
  qryEmpresasDisponiveis_ = std::make_unique<tabelas::Tabela>("GUI_EmpresaVeiculosDisponivies", fonte);
  qryVeiculosEmpresa_ = std::make_unique<tabelas::Tabela>("GUI_VeiculosEmpresa", fonte);
  qryVeiculosAutorizados_ = std::make_unique<tabelas::Tabela>("GUI_VeiculosAutorizados", fonte);
  qryPlanosOperacoes_ = std::make_unique<tabelas::Tabela>("GUI_PlanosOperacoes", fonte);
  qryPlanosModelos_ = std::make_unique<tabelas::Tabela>("GUI_PlanosModelos", fonte);

  auto* layout = new QVBoxLayout(this);
  pnlEmpresa = new QWidget(this);
  pnlEmpresa->setObjectName("pnlEmpresa");
  auto* empresa = new QHBoxLayout(pnlEmpresa);
  lblEmpresa = new QLabel("Selecione a empresa de origem do Veículo", pnlEmpresa);
  cbxEmpresaSelecionada = new QComboBox(pnlEmpresa);
  cbxEmpresaSelecionada->setObjectName("cbxEmpresaSelecionada");
  empresa->addWidget(lblEmpresa);
  empresa->addWidget(cbxEmpresaSelecionada, 1);
  layout->addWidget(pnlEmpresa);

  pgcPaginas = new QStackedWidget(this);
  tsVeiculos = new QWidget(pgcPaginas);
  tsVeiculos->setObjectName("tsVeiculos");
  auto* veiculos = new QVBoxLayout(tsVeiculos);
  trvVeiculos = new QTreeWidget(tsVeiculos);
  trvVeiculos->setObjectName("trvVeiculos");
  trvVeiculos->setHeaderHidden(true);
  veiculos->addWidget(trvVeiculos);
  tsPlanoViagem = new QWidget(pgcPaginas);
  tsPlanoViagem->setObjectName("tsPlanoViagem");
  auto* planos = new QVBoxLayout(tsPlanoViagem);
  pnlFiltro = new QWidget(tsPlanoViagem);
  pnlFiltro->setObjectName("pnlFiltro");
  auto* filtro = new QHBoxLayout(pnlFiltro);
  edtPlaca = new QLineEdit(pnlFiltro);
  edtPlaca->setObjectName("edtPlaca");
  edtPlaca->setMaxLength(8);
  edtPlaca->installEventFilter(this);
  edtDataCriacao = new QLineEdit(pnlFiltro);
  edtDataCriacao->setObjectName("edtDataCriacao");
  edtDataCriacao->setInputMask("99/99/9999");
  edtDataCriacao->installEventFilter(this);
  btnFiltrar = new QPushButton("Filtrar Dados", pnlFiltro);
  btnFiltrar->setObjectName("btnFiltrar");
  btnLimpar = new QPushButton("Limpar Filtro", pnlFiltro);
  btnLimpar->setObjectName("btnLimpar");
  filtro->addWidget(new QLabel("Placa", pnlFiltro));
  filtro->addWidget(edtPlaca);
  filtro->addWidget(new QLabel("Criado em", pnlFiltro));
  filtro->addWidget(edtDataCriacao);
  filtro->addWidget(btnFiltrar);
  filtro->addWidget(btnLimpar);
  planos->addWidget(pnlFiltro);
  tcStatus = new QTabBar(tsPlanoViagem);
  tcStatus->setObjectName("tcStatus");
  tcStatus->setExpanding(false);
  planos->addWidget(tcStatus);
  grdPlanos = new QTableView(tsPlanoViagem);
  grdPlanos->setObjectName("grdPlanos");
  grdPlanos->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdPlanos->setSelectionMode(QAbstractItemView::SingleSelection);
  grdPlanos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdPlanos->verticalHeader()->setVisible(false);
  // A click on a column title sorts the plans by it, ascending; the plan the table is on stays
  // the grid's current one.
  connect(grdPlanos->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
    if (!modeloPlanos_ || !planos_ || !planos_->Ativa()) return;
    try {
      modeloPlanos_->sort(coluna, Qt::AscendingOrder);
    } catch (const std::exception&) {
      return;  // a column the table cannot sort by: the order stays
    }
    grdPlanos->horizontalHeader()->setSortIndicator(coluna, Qt::AscendingOrder);
    if (planos_->NumeroRegistro() > 0) grdPlanos->selectRow(planos_->NumeroRegistro() - 1);
  });
  planos->addWidget(grdPlanos, 1);
  pgcPaginas->addWidget(tsVeiculos);
  pgcPaginas->addWidget(tsPlanoViagem);
  layout->addWidget(pgcPaginas, 1);

  auto acao = [this](const char* nome, const QString& legenda) {
    auto* a = new QAction(legenda, this);
    a->setObjectName(nome);
    return a;
  };
  actCancelar = acao("actCancelar", "Cancelar");
  actOk = acao("actOk", "Próximo");
  actVoltar = acao("actVoltar", "Voltar");
  actEmBranco = acao("actEmBranco", "Plano em Branco");
  actCopiarPlano = acao("actCopiarPlano", "Copiar plano existente");
  actModelo = acao("actModelo", "Copiar modelo existente");
  for (auto* a : {actEmBranco, actCopiarPlano, actModelo}) a->setEnabled(false);
  auto* botoes = new QHBoxLayout;
  auto botao = [this](const char* nome, QAction* a) {
    auto* b = new QToolButton(this);
    b->setObjectName(nome);
    TrocarAcao(b, a);
    return b;
  };
  btnVoltar = botao("btnVoltar", actModelo);
  btnProximo = botao("btnProximo", actCopiarPlano);
  btnCancelar = botao("btnCancelar", actCancelar);
  botoes->addWidget(btnVoltar);
  botoes->addStretch(1);
  botoes->addWidget(btnProximo);
  botoes->addWidget(btnCancelar);
  layout->addLayout(botoes);

  connect(actCancelar, &QAction::triggered, this, [this] { done(QDialog::Rejected); });
  connect(actOk, &QAction::triggered, this, [this] { actOkExecute(); });
  connect(actVoltar, &QAction::triggered, this, [this] { actVoltarExecute(); });
  connect(actEmBranco, &QAction::triggered, this, [this] { actEmBrancoExecute(); });
  connect(actCopiarPlano, &QAction::triggered, this, [this] { actCopiarPlanoExecute(); });
  connect(actModelo, &QAction::triggered, this, [this] { actModeloExecute(); });
  connect(trvVeiculos, &QTreeWidget::currentItemChanged, this, [this] { trvVeiculosChange(); });
  connect(tcStatus, &QTabBar::currentChanged, this, [this] { FiltrarPlanos(); });
  connect(btnFiltrar, &QPushButton::clicked, this, [this] { FiltrarPlanos(); });
  connect(btnLimpar, &QPushButton::clicked, this, [this] { btnLimparClick(); });

  // Creation: the first page, the companies sorted by name, the session's own chosen.
  pgcPaginas->setCurrentWidget(tsVeiculos);
  try {
    auto& e = *qryEmpresasDisponiveis_;
    e.Abrir();
    e.OrdenarPor("DESCRICAO");
    const QSignalBlocker bloqueio(cbxEmpresaSelecionada);
    for (e.Primeiro(); !e.Eof(); e.Proximo())
      cbxEmpresaSelecionada->addItem(Texto(e, "DESCRICAO"), Inteiro(e, "CODIGO"));
    cbxEmpresaSelecionada->setCurrentIndex(cbxEmpresaSelecionada->findData(CodigoEmpresaSessao()));
  } catch (const std::exception& e) {
    RegistrarErroCritico(std::string("Erro em TfrmPlanoOperacaoVeiculo.FormCreate -> ") + e.what());
  }
  connect(cbxEmpresaSelecionada, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this] { cbxEmpresaSelecionadaChange(); });
  actCancelar->setEnabled(true);
  actOk->setEnabled(false);
}

TfrmPlanoOperacaoVeiculo::~TfrmPlanoOperacaoVeiculo() {
  Fechando = true;
  if (modeloPlanos_) grdPlanos->setModel(nullptr);
}

int TfrmPlanoOperacaoVeiculo::CodigoEmpresaSessao() const { return Modulo() ? Modulo()->CodigoEmpresa() : 0; }

TNoDadosVeiculo* TfrmPlanoOperacaoVeiculo::NoVeiculo(QTreeWidgetItem* no) const {
  if (!no || no->data(0, kTipoNo).toInt() != kNoVeiculo) return nullptr;
  return reinterpret_cast<TNoDadosVeiculo*>(no->data(0, kDadosNo).value<quintptr>());
}

void TfrmPlanoOperacaoVeiculo::SetOperacao(int operacao) {
  Operacao = operacao;
  cbxEmpresaSelecionadaChange();
}

void TfrmPlanoOperacaoVeiculo::cbxEmpresaSelecionadaChange() {
  if (Modelo) return;
  const int empresa = cbxEmpresaSelecionada->currentData().toInt();
  const bool alheia = empresa != CodigoEmpresaSessao();
  auto& t = alheia ? *qryVeiculosAutorizados_ : *qryVeiculosEmpresa_;
  if (Fechando || Operacao == 0 || cbxEmpresaSelecionada->currentIndex() < 0) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  pgcPaginas->setCurrentWidget(tsVeiculos);
  Passo = 0;
  Escolha = 0;
  actOk->setEnabled(false);
  actEmBranco->setEnabled(Modelo);
  actEmBranco->setVisible(Modelo);
  TrocarAcao(btnVoltar, actModelo);
  TrocarAcao(btnProximo, actCopiarPlano);
  try {
    t.Fechar();
    // The session's company is the server's; a lending company travels as the origin.
    if (alheia) t.DefinirParametro("CODIGOEMPRESAORIGEM", empresa);
    t.DefinirParametro("CODIGOOPERACAO", Operacao);
    t.Abrir();
    t.OrdenarPor({{"PLACA"}, {"CODIGO"}, {"NUMERO_SERIE"}, {"CODIGODISPOSITIVO"}});
    trvVeiculos->clear();
    nosVeiculos_.clear();
    nosDispositivos_.clear();
    auto* raiz = new QTreeWidgetItem(trvVeiculos, {cbxEmpresaSelecionada->currentText()});
    TNoDadosVeiculo* atual = nullptr;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      if (!atual || atual->Codigo != Inteiro(t, "CODIGO")) {
        nosVeiculos_.push_back(std::make_unique<TNoDadosVeiculo>());
        atual = nosVeiculos_.back().get();
        atual->Codigo = Inteiro(t, "CODIGO");
        auto* no = new QTreeWidgetItem(raiz, {QString("%1 - %2").arg(Texto(t, "PLACA"), Texto(t, "DESCRICAO"))});
        no->setData(0, kTipoNo, kNoVeiculo);
        no->setData(0, kDadosNo, QVariant::fromValue(reinterpret_cast<quintptr>(atual)));
      }
      atual->Dispositivos.push_back(Inteiro(t, "CODIGODISPOSITIVO"));
      atual->Tecnologias.push_back(Inteiro(t, "CODIGOTECNOLOGIA"));
      atual->NomesTecnologias.push_back(Texto(t, "TECNOLOGIA"));
      atual->NumerosSerie.push_back(Texto(t, "NUMERO_SERIE"));
    }
  } catch (const std::exception& e) {
    RegistrarErroCritico(std::string("Erro em TfrmPlanoOperacaoVeiculo.cbxEmpresaSelecionadaChange -> ") + e.what());
  }
  if (trvVeiculos->topLevelItemCount() > 0) {
    trvVeiculos->setCurrentItem(trvVeiculos->topLevelItem(0));
    trvVeiculos->topLevelItem(0)->setExpanded(true);
  }
  QApplication::restoreOverrideCursor();
  t.Fechar();
}

void TfrmPlanoOperacaoVeiculo::trvVeiculosChange() {
  auto* no = trvVeiculos->currentItem();
  if (Passo == 0) {
    const bool veiculo = NoVeiculo(no) != nullptr;
    for (auto* a : {actOk, actEmBranco, actModelo, actCopiarPlano}) a->setEnabled(veiculo);
  } else if (Passo == 1) {
    actOk->setEnabled(no && no->data(0, kTipoNo).toInt() == kNoDispositivo);
  }
}

void TfrmPlanoOperacaoVeiculo::actCopiarPlanoExecute() {
  Escolha = 2;
  TrocarAcao(btnVoltar, actVoltar);
  TrocarAcao(btnProximo, actOk);
  actOkExecute();
}

void TfrmPlanoOperacaoVeiculo::actModeloExecute() {
  Escolha = 3;
  TrocarAcao(btnVoltar, actVoltar);
  TrocarAcao(btnProximo, actOk);
  actOkExecute();
}

void TfrmPlanoOperacaoVeiculo::actEmBrancoExecute() {
  Escolha = 1;
  Passo = 3;
  actEmBranco->setVisible(false);
  btnVoltar->setVisible(false);
  TrocarAcao(btnProximo, actOk);
  actOkExecute();
}

void TfrmPlanoOperacaoVeiculo::DepoisDoVeiculo() {
  if (Escolha == 1) {
    Passo = 3;
    return;
  }
  Passo = 2;
  AbrirListaPlanos(Tecnologia);
}

void TfrmPlanoOperacaoVeiculo::actOkExecute() {
  if (Passo == 0) {
    auto* no = trvVeiculos->currentItem();
    const auto* v = NoVeiculo(no);
    if (!v) return;
    Veiculo = v->Codigo;
    if (v->Quantidade() < 2) {
      Dispositivo = v->Dispositivo(0);
      Tecnologia = v->Tecnologia(0);
      actEmBranco->setEnabled(false);
      actEmBranco->setVisible(false);
      DepoisDoVeiculo();
    } else {
      // The device page: one child per tracker, "serial » technology".
      Passo = 1;
      actOk->setEnabled(false);
      for (int i = 0; i < v->Quantidade(); ++i) {
        nosDispositivos_.push_back(std::make_unique<TCodigoDispositivo>(TCodigoDispositivo{v->Dispositivo(i)}));
        auto* d = new QTreeWidgetItem(no, {QString("%1 » %2").arg(v->NumeroSerie(i), v->NomeTecnologia(i))});
        d->setData(0, kTipoNo, kNoDispositivo);
        d->setData(0, kDadosNo, QVariant::fromValue(reinterpret_cast<quintptr>(nosDispositivos_.back().get())));
      }
      no->setExpanded(true);
    }
  } else if (Passo == 1) {
    auto* no = trvVeiculos->currentItem();
    if (!no || no->data(0, kTipoNo).toInt() != kNoDispositivo) return;
    const auto* d = reinterpret_cast<TCodigoDispositivo*>(no->data(0, kDadosNo).value<quintptr>());
    const auto* v = NoVeiculo(no->parent());
    Dispositivo = d->Codigo;
    Tecnologia = v ? v->Tecnologia(no->parent()->indexOfChild(no)) : 0;
    DepoisDoVeiculo();
  } else if (Passo == 2) {
    auto* t = planos_;
    auto* dm = Modulo();
    if (!t || !dm || !t->Ativa() || t->Vazia() || t->NumeroRegistro() == 0) return;
    const int origem = Inteiro(*t, "CODIGO");
    int novo = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
      // The server copies only onto a vehicle the session was handed with its operations, as
      // the tracking screens are: the session asks for them first.
      if (!Modelo) dm->ServidorDB().GetOperacoes(dm->CodigoUsuario());
      novo = Modelo ? dm->ServidorPlanoViagem().ClonarPlanoModelo(origem)
                    : dm->ServidorPlanoViagem().ClonarPlanoViagem(origem, Veiculo, Dispositivo);
    } catch (const std::exception& e) {
      QApplication::restoreOverrideCursor();
      RegistrarErroCritico(std::string("Erro em TfrmPlanoOperacaoVeiculo.Clonar -> ") + e.what());
      Mensagem(QString::fromStdString(e.what()), this);
      return;
    }
    QApplication::restoreOverrideCursor();
    // The server answers 0 when its copy failed: nothing to open, the dispatcher may try again.
    if (novo == 0) {
      Mensagem("Não foi possível copiar o plano de viagem!", this);
      return;
    }
    PlanoResultante = novo;
    Passo = 3;
  }
  if (Passo == 3) done(QDialog::Accepted);
}

void TfrmPlanoOperacaoVeiculo::MostrarTabelaPlanos(tabelas::Tabela* t) {
  grdPlanos->setModel(nullptr);
  planos_ = t;
  modeloPlanos_ = std::make_unique<ModeloTabela>(*t);
  grdPlanos->setModel(modeloPlanos_.get());
  modeloPlanos_->ConfigurarColunas(*grdPlanos);
  connect(grdPlanos->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    if (planos_ && i.isValid()) planos_->IrParaRegistro(i.row() + 1);
  });
}

void TfrmPlanoOperacaoVeiculo::AbrirListaPlanos(int tecnologia) {
  const QSignalBlocker bloqueio(tcStatus);
  while (tcStatus->count() > 0) tcStatus->removeTab(0);
  if (planos_) planos_->Fechar();
  tabelas::Tabela* t = nullptr;
  if (Escolha == 3) {
    if (!ListaStatus.isEmpty()) tcStatus->setTabData(tcStatus->addTab(ListaStatus[0].first), ListaStatus[0].second);
    t = qryPlanosModelos_.get();
  } else {
    t = qryPlanosOperacoes_.get();
    t->DefinirParametro("CODIGOTECNOLOGIA", tecnologia);
    for (int i = 1; i < ListaStatus.size(); ++i)
      tcStatus->setTabData(tcStatus->addTab(ListaStatus[i].first), ListaStatus[i].second);
  }
  t->DefinirParametro("CODIGOOPERACOES", Operacao);
  if (tcStatus->count() > 0) tcStatus->setCurrentIndex(0);
  planos_ = t;
  FiltrarPlanos();
  pgcPaginas->setCurrentWidget(tsPlanoViagem);
}

void TfrmPlanoOperacaoVeiculo::FiltrarPlanos() {
  if (!planos_) return;
  auto& t = *planos_;
  try {
    const int aba = tcStatus->currentIndex();
    std::string filtro = "(CODIGOPLANOSSTATUS = " + std::to_string(aba < 0 ? -1 : tcStatus->tabData(aba).toInt()) + ")";
    if (!Modelo) {
      // The plate as a prefix and the creation day as its two bounds, the typed text always a literal.
      const QString placa = edtPlaca->text().trimmed();
      if (!placa.isEmpty()) filtro += " AND (PLACA LIKE " + tabelas::CitarPrefixo(placa.toStdString()) + ")";
      QString digitos = edtDataCriacao->text();
      digitos.remove('/');
      if (!digitos.trimmed().isEmpty()) {
        const QDate dia = QDate::fromString(edtDataCriacao->text(), "dd/MM/yyyy");
        if (!dia.isValid()) {
          Mensagem("Informe uma data válida", this);
          return;
        }
        const auto texto = [](const QDate& d) {
          return tabelas::Citar(d.toString("dd/MM/yyyy 00:00:00").toStdString());
        };
        filtro +=
            " AND (DATAHORA_CRIACAO >= " + texto(dia) + ") AND (DATAHORA_CRIACAO < " + texto(dia.addDays(1)) + ")";
      }
    }
    if (!t.Ativa()) t.Abrir();
    if (!modeloPlanos_ || &modeloPlanos_->Tabela() != &t) MostrarTabelaPlanos(&t);
    modeloPlanos_->DefinirFiltro(QString::fromStdString(filtro));
    if (!t.Vazia()) {
      t.Primeiro();
      grdPlanos->setCurrentIndex(modeloPlanos_->index(0, 0));
    }
    actOk->setEnabled(!t.Vazia());
  } catch (const std::exception& e) {
    RegistrarErroCritico(std::string("Erro em TfrmPlanoOperacaoVeiculo.FiltrarPlanos -> ") + e.what());
    TratarErroConexao(e);
  }
}

void TfrmPlanoOperacaoVeiculo::btnLimparClick() {
  edtPlaca->clear();
  edtDataCriacao->clear();
  FiltrarPlanos();
}

void TfrmPlanoOperacaoVeiculo::actVoltarExecute() {
  if (Passo == 1) {
    const int veiculo = Veiculo;
    cbxEmpresaSelecionadaChange();
    for (auto* raiz = trvVeiculos->topLevelItem(0); raiz;) {
      for (int i = 0; i < raiz->childCount(); ++i)
        if (const auto* v = NoVeiculo(raiz->child(i)); v && v->Codigo == veiculo)
          trvVeiculos->setCurrentItem(raiz->child(i));
      break;
    }
    actOk->setEnabled(false);
    actEmBranco->setVisible(Modelo);
    TrocarAcao(btnVoltar, actModelo);
    TrocarAcao(btnProximo, actCopiarPlano);
    Escolha = 0;
  } else if (Passo == 2) {
    pgcPaginas->setCurrentWidget(tsVeiculos);
    if (NoVeiculo(trvVeiculos->currentItem())) {
      Passo = 0;
      actOk->setEnabled(false);
      TrocarAcao(btnVoltar, Modelo ? actEmBranco : actModelo);
      TrocarAcao(btnProximo, Modelo ? actModelo : actCopiarPlano);
    } else {
      Passo = 1;
      actOk->setEnabled(true);
    }
  }
}

void TfrmPlanoOperacaoVeiculo::SetModelo(bool modelo) {
  Modelo = modelo;
  if (!modelo) return;
  while (tcStatus->count() > 0) tcStatus->removeTab(0);
  Escolha = 3;
  Passo = 2;
  pnlEmpresa->hide();
  pnlFiltro->hide();
  actEmBranco->setEnabled(true);
  actEmBranco->setVisible(true);
  TrocarAcao(btnVoltar, actEmBranco);
  actModelo->setEnabled(true);
  TrocarAcao(btnProximo, actModelo);
  AbrirListaPlanos(Tecnologia);
  // With no model to copy, only the blank plan is offered.
  actModelo->setEnabled(planos_ && !planos_->Vazia());
}

bool TfrmPlanoOperacaoVeiculo::eventFilter(QObject* alvo, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      if (alvo == edtPlaca) {
        edtDataCriacao->setFocus();
        return true;
      }
      if (alvo == edtDataCriacao) {
        btnFiltrar->click();
        return true;
      }
    }
  }
  return TfrmFormSkin::eventFilter(alvo, e);
}

}  // namespace cliente
