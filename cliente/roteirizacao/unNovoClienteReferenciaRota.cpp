#include "cliente/roteirizacao/unNovoClienteReferenciaRota.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente::roteirizacao {

namespace {

std::string Aparado(const QString& s) { return s.trimmed().toStdString(); }

// VISUALIZACAO of both searches.
void CalcularVisualizacao(tabelas::LinhaCalculo& l, const std::string& modo) {
  const std::string descricao = l["DESCRICAO"].ComoTexto();
  const std::string chave = l["CHAVEESTRANGEIRA"].ComoTexto();
  l.Definir("VISUALIZACAO", modo == "R" || chave.empty() ? descricao : chave + " - " + descricao);
}

}  // namespace

TfrmNovoClienteReferenciaRota::TfrmNovoClienteReferenciaRota(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, QStringLiteral("TfrmNovoClienteReferenciaRota")),
      qryBuscaCliente("Roteirizador.BuscaCliente", dm.RemoteAdapterDB()),
      qryBuscaReferencia("Roteirizador.BuscaReferencia", dm.RemoteAdapterDB()),
      cdsVazio("cdsVazio") {
  setWindowTitle(QStringLiteral("Inserir Cliente / Referencia"));
  resize(520, 420);
  for (auto* t : {&qryBuscaCliente, &qryBuscaReferencia}) {
    t->DefinirParametro("CODIGOEMPRESA", dm.CodigoEmpresa());
    tabelas::DefCampo v;
    v.Nome = "VISUALIZACAO";
    v.Tamanho = 250;
    v.Calculado = true;
    v.Rotulo = "Descrição";
    t->AdicionarCampoCalculado(v);
    t->DefinirCalculo([this](tabelas::LinhaCalculo& l) { CalcularVisualizacao(l, ModoVisualizacao); });
  }
  tabelas::DefCampo d;
  d.Nome = "Descricao";
  d.Tamanho = 250;
  d.Rotulo = "Descrição";
  cdsVazio.CriarLocal({d});
  exibida_ = &cdsVazio;

  auto* raiz = new QVBoxLayout(this);
  tcTipos = new QTabBar(this);
  tcTipos->setObjectName("tcTipos");
  tcTipos->addTab(QStringLiteral("Clientes"));
  tcTipos->addTab(QStringLiteral("Referencias"));
  raiz->addWidget(tcTipos);
  auto* filtro = new QHBoxLayout;
  filtro->addWidget(new QLabel(QStringLiteral("Descrição"), this));
  EdtFiltroNome = new QLineEdit(this);
  EdtFiltroNome->setObjectName("EdtFiltroNome");
  filtro->addWidget(EdtFiltroNome, 1);
  filtro->addWidget(new QLabel(QStringLiteral("Filtrar Por Tipo"), this));
  cmbTipoClientes = new QComboBox(this);
  cmbTipoClientes->setObjectName("cmbTipoClientes");
  filtro->addWidget(cmbTipoClientes);
  btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), this);
  btnFiltrar->setObjectName("btnFiltrar");
  filtro->addWidget(btnFiltrar);
  raiz->addLayout(filtro);
  grdDisponiveis = new QTableView(this);
  grdDisponiveis->setObjectName("grdDisponiveis");
  grdDisponiveis->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdDisponiveis->setSelectionMode(QAbstractItemView::SingleSelection);
  grdDisponiveis->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdDisponiveis->horizontalHeader()->setStretchLastSection(true);
  raiz->addWidget(grdDisponiveis, 1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch(1);
  btnSalvar = new QPushButton(QStringLiteral("&OK"), this);
  btnSalvar->setObjectName("btnSalvar");
  btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnSalvar);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);

  Exibir(cdsVazio);
  connect(btnFiltrar, &QPushButton::clicked, this, [this] {
    Filtrar();
    if (exibida_->QuantidadeRegistros() > 0)
      grdDisponiveis->setFocus();
    else
      EdtFiltroNome->selectAll();
  });
  connect(EdtFiltroNome, &QLineEdit::returnPressed, this, [this] { Filtrar(); });
  connect(EdtFiltroNome, &QLineEdit::textEdited, this,
          [this](const QString& t) { EdtFiltroNome->setText(t.toUpper()); });
  connect(tcTipos, &QTabBar::currentChanged, this, [this](int aba) { TrocarAba(aba); });
  connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { done(2); });
  connect(grdDisponiveis, &QTableView::doubleClicked, this, [this] {
    if (exibida_->QuantidadeRegistros() > 0) btnSalvarClick();
  });
  grdDisponiveis->installEventFilter(this);
  installEventFilter(this);
}

TfrmNovoClienteReferenciaRota::~TfrmNovoClienteReferenciaRota() {
  grdDisponiveis->setModel(nullptr);
  qryBuscaCliente.Fechar();
  qryBuscaReferencia.Fechar();
}

tabelas::Tabela& TfrmNovoClienteReferenciaRota::Busca() {
  return tcTipos->currentIndex() == 0 ? qryBuscaCliente : qryBuscaReferencia;
}

void TfrmNovoClienteReferenciaRota::Exibir(tabelas::Tabela& t) {
  exibida_ = &t;
  auto novo = std::make_unique<ModeloTabela>(t);
  grdDisponiveis->setModel(novo.get());
  novo->ConfigurarColunas(*grdDisponiveis);
  for (int c = 0; c < novo->columnCount(); ++c)
    grdDisponiveis->setColumnHidden(c, novo->Campo(c) != "VISUALIZACAO" && novo->Campo(c) != "Descricao");
  modelo_ = std::move(novo);
  connect(grdDisponiveis->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& atual) {
            if (atual.isValid() && modelo_) modelo_->IrParaLinha(atual.row());
          });
  if (t.QuantidadeRegistros() > 0) grdDisponiveis->selectRow(0);
}

void TfrmNovoClienteReferenciaRota::DefinirOperacao(int32_t operacao) {
  qryBuscaCliente.DefinirParametro("CODIGOOPERACOES", operacao);
  qryBuscaReferencia.DefinirParametro("CODIGOOPERACOES", operacao);
}

void TfrmNovoClienteReferenciaRota::ListarTipos() {
  cmbTipoClientes->blockSignals(true);
  cmbTipoClientes->clear();
  cmbTipoClientes->addItem(QString(), -1);
  tabelas::Tabela* t = tcTipos->currentIndex() == 0 ? tiposClientes_ : tiposReferencias_;
  if (t && t->Ativa())
    for (t->Primeiro(); !t->Eof(); t->Proximo())
      cmbTipoClientes->addItem(QString::fromStdString(t->ValorCampo("DESCRICAO").ComoTexto()),
                               static_cast<qlonglong>(t->ValorCampo("CODIGO").ComoInteiro()));
  cmbTipoClientes->setCurrentIndex(0);
  cmbTipoClientes->blockSignals(false);
}

void TfrmNovoClienteReferenciaRota::DefinirTipos(tabelas::Tabela& tiposClientes, tabelas::Tabela& tiposReferencias) {
  tiposClientes_ = &tiposClientes;
  tiposReferencias_ = &tiposReferencias;
  ListarTipos();
  connect(cmbTipoClientes, &QComboBox::currentIndexChanged, this, [this] {
    if (exibida_ != &cdsVazio) Filtrar();
  });
}

void TfrmNovoClienteReferenciaRota::SomenteReferencias() {
  tcTipos->setCurrentIndex(1);
  tcTipos->setVisible(false);
}

void TfrmNovoClienteReferenciaRota::AplicarTipo() {
  const qlonglong tipo = cmbTipoClientes->currentData().toLongLong();
  if (exibida_ == &cdsVazio || cmbTipoClientes->currentIndex() < 0 || tipo == -1) {
    modelo_->DefinirFiltro(QString());
    return;
  }
  modelo_->DefinirFiltro(QStringLiteral("(CODIGO_TIPO = %1)").arg(tipo));
}

void TfrmNovoClienteReferenciaRota::Filtrar() {
  if (modelo_) modelo_->DefinirFiltro(QString());
  const std::string texto = Aparado(EdtFiltroNome->text());
  auto& busca = Busca();
  if (texto != ultimoFiltro_) {
    busca.Fechar();
    Exibir(cdsVazio);
    if (!texto.empty()) {
      // Both bound parameters: the text never joins the statement.
      busca.DefinirParametro("DESCRICAO", "%" + texto + "%");
      busca.DefinirParametro("CHAVE", EdtFiltroNome->text().toStdString());
      busca.Abrir();
      ++consultas_;
      Exibir(busca);
    }
    ultimoFiltro_ = texto;
  }
  AplicarTipo();
  if (exibida_->QuantidadeRegistros() > 0) grdDisponiveis->selectRow(0);
}

void TfrmNovoClienteReferenciaRota::TrocarAba(int) {
  qryBuscaCliente.Fechar();
  qryBuscaReferencia.Fechar();
  ListarTipos();
  Exibir(cdsVazio);
  ultimoFiltro_.clear();
  EdtFiltroNome->clear();
  EdtFiltroNome->setFocus();
}

void TfrmNovoClienteReferenciaRota::btnSalvarClick() {
  if (exibida_->QuantidadeRegistros() == 0 || exibida_ == &cdsVazio) {
    Mensagem(QStringLiteral("É necessário escolher um cliente ou uma referência."), this);
    return;
  }
  done(1);
}

bool TfrmNovoClienteReferenciaRota::eventFilter(QObject* alvo, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (alvo == grdDisponiveis && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
      btnSalvarClick();
      return true;
    }
    if (k->modifiers() & Qt::ControlModifier && tcTipos->isVisible()) {
      if (k->key() == Qt::Key_Left && tcTipos->currentIndex() > 0) {
        tcTipos->setCurrentIndex(tcTipos->currentIndex() - 1);
        return true;
      }
      if (k->key() == Qt::Key_Right && tcTipos->currentIndex() < tcTipos->count() - 1) {
        tcTipos->setCurrentIndex(tcTipos->currentIndex() + 1);
        return true;
      }
    }
  }
  return TfrmFormSkin::eventFilter(alvo, e);
}

std::string TfrmNovoClienteReferenciaRota::GetVisualizacao() const { return Campo("VISUALIZACAO").ComoTexto(); }
std::string TfrmNovoClienteReferenciaRota::GetEnderecoSelecionado() const { return Campo("ENDERECO").ComoTexto(); }
std::string TfrmNovoClienteReferenciaRota::GetCidade() const { return Campo("CIDADE").ComoTexto(); }
std::string TfrmNovoClienteReferenciaRota::GetUF() const { return Campo("UF").ComoTexto(); }
int32_t TfrmNovoClienteReferenciaRota::GetNumero() const { return static_cast<int32_t>(Campo("NUMERO").ComoInteiro()); }
std::string TfrmNovoClienteReferenciaRota::GetCidadeUF() const { return GetCidade() + " - " + GetUF(); }
int32_t TfrmNovoClienteReferenciaRota::GetRaioSelecionado() const {
  return static_cast<int32_t>(Campo("RAIO").ComoInteiro());
}
double TfrmNovoClienteReferenciaRota::GetLatitude() const { return Campo("LATITUDE").ComoDecimal(); }
double TfrmNovoClienteReferenciaRota::GetLongitude() const { return Campo("LONGITUDE").ComoDecimal(); }
double TfrmNovoClienteReferenciaRota::GetLatitudeRoteirizacao() const {
  const auto& v = Campo("LATITUDE_ROTERIZACAO");
  return v.Nulo() ? GetLatitude() : v.ComoDecimal();
}
double TfrmNovoClienteReferenciaRota::GetLongitudeRoteirizacao() const {
  const auto& v = Campo("LONGITUDE_ROTERIZACAO");
  return v.Nulo() ? GetLongitude() : v.ComoDecimal();
}
std::string TfrmNovoClienteReferenciaRota::GetTipo() const { return tcTipos->currentIndex() == 0 ? "C" : "R"; }
int32_t TfrmNovoClienteReferenciaRota::GetCodigo() const { return static_cast<int32_t>(Campo("CODIGO").ComoInteiro()); }

}  // namespace cliente::roteirizacao
