#include "cliente/relatorios/comum/uMolduraRelatorio.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QAbstractItemView>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "cliente/base/unFormSkin.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/impressao/uRelatorio.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente::relatorios {

namespace {

const QString kDica = "Pesquisar por Placa, Identificador, Veículo e Empresa";
const QString kDicaComOperacao = "Pesquisar por Placa, Identificador, Veículo, Empresa e Operação";

QPixmap DesenharCaixa(bool marcada) {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(90, 90, 90), 1));
  g.setBrush(Qt::white);
  g.drawRect(QRectF(1.5, 1.5, 13, 13));
  if (marcada) {
    g.setPen(QPen(QColor(20, 110, 40), 2));
    g.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(7, 11), QPointF(12, 4)}));
  }
  return p;
}

int32_t Inteiro(const tabelas::Tabela& t, int linha, const char* campo) {
  const int c = t.IndiceCampo(campo);
  if (c < 0) return 0;
  const auto& v = t.ValorNaLinha(linha, c);
  return v.Nulo() ? 0 : static_cast<int32_t>(v.ComoInteiro());
}

std::string Texto(const tabelas::Tabela& t, int linha, const char* campo) {
  const int c = t.IndiceCampo(campo);
  if (c < 0) return {};
  const auto& v = t.ValorNaLinha(linha, c);
  return v.Nulo() ? std::string() : v.ComoTexto();
}

// The check column: the box 2 px from the cell's left, centred down, the other cells as the grid draws them.
class TDelegadoSelecao : public QStyledItemDelegate {
public:
  TDelegadoSelecao(TMolduraRelatorio& moldura) : QStyledItemDelegate(&moldura), moldura_(moldura) {}
  void paint(QPainter* g, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override {
    if (indice.column() != moldura_.ColunaSelecao() || moldura_.ModeloVeiculos().rowCount() == 0) {
      QStyledItemDelegate::paint(g, opcao, indice);
      return;
    }
    g->fillRect(opcao.rect, opcao.palette.base());
    const auto v = moldura_.VeiculoDaLinha(indice.row());
    const QPixmap& img = ImagemSelecao(moldura_.Marcado(v.CodigoVeiculo, v.CodigoOperacao) ? 1 : 0);
    const int y = opcao.rect.top() + (opcao.rect.height() - img.height()) / 2;
    g->drawPixmap(opcao.rect.left() + 2, y, img);
  }

private:
  TMolduraRelatorio& moldura_;
};

}  // namespace

tabelas::DefCampo CampoSelecao() {
  tabelas::DefCampo selecao;
  selecao.Nome = "SELECIONADO";
  selecao.Tamanho = 1;
  selecao.Rotulo = " ";
  selecao.Largura = 3;
  return selecao;
}

const QPixmap& ImagemSelecao(int indice) {
  static const QPixmap vazia = DesenharCaixa(false), marcada = DesenharCaixa(true);
  return indice == 1 ? marcada : vazia;
}

void TDelegadoMarcacao::paint(QPainter* g, const QStyleOptionViewItem& o, const QModelIndex& i) const {
  if (i.column() != coluna_ || i.model()->rowCount() == 0) return QStyledItemDelegate::paint(g, o, i);
  g->fillRect(o.rect, o.palette.base());
  const QPixmap& img = ImagemSelecao(marcada_(i.row()) ? 1 : 0);
  g->drawPixmap(o.rect.left() + 2, o.rect.top() + (o.rect.height() - img.height()) / 2, img);
}

QComboBox* NovaListaHoras(QWidget* dono, const char* nome, int ultima, int atual) {
  auto* c = new QComboBox(dono);
  c->setObjectName(nome);
  for (int h = 0; h <= ultima; ++h) c->addItem(QString("%1").arg(h, 2, 10, QChar('0')));
  c->setCurrentIndex(atual);
  AparenciaListaHoras(c);
  return c;
}

QSpinBox* NovoCampoHora(QWidget* dono, const char* nome, int ultima, int atual) {
  auto* s = new QSpinBox(dono);
  s->setObjectName(nome);
  s->setRange(0, ultima);
  s->setValue(atual);
  AparenciaCampoHora(s);
  return s;
}

void AparenciaCampoHora(QSpinBox* campo) {
  campo->setSuffix(":00");
  campo->setToolTip("Hora cheia");
}

void AparenciaListaHoras(QComboBox* lista) {
  QStyleOptionComboBox o;
  o.initFrom(lista);
  const int seta = lista->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxArrow, lista).width();
  lista->setFixedWidth(std::max(seta, 16) + 6);
  lista->view()->setMinimumWidth(lista->fontMetrics().horizontalAdvance("0000") + 24);
  lista->setToolTip("Escolher a hora");
}

QTableView* NovaGradeMarcacao(QWidget* dono, std::function<bool(int linha)> marcada) {
  auto* g = new QTableView(dono);
  g->setObjectName("grdResultado");
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->verticalHeader()->hide();
  g->setItemDelegate(new TDelegadoMarcacao(dono, std::move(marcada)));
  return g;
}

std::pair<QPushButton*, QPushButton*> NovosBotoesImpressao(QWidget* janela, QBoxLayout& raiz, const QString& imprimir) {
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  auto* btnImprimir = new QPushButton(imprimir, janela);
  btnImprimir->setObjectName("btnImprimir");
  auto* btnCancelar = new QPushButton("Cancelar", janela);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnImprimir);
  botoes->addWidget(btnCancelar);
  raiz.addLayout(botoes);
  return {btnImprimir, btnCancelar};
}

namespace {
class TEnterBusca : public QObject {
public:
  TEnterBusca(QObject* dono, std::function<void()> buscar, QWidget* lista, std::function<int()> linhas)
      : QObject(dono), buscar_(std::move(buscar)), lista_(lista), linhas_(std::move(linhas)) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      const int k = static_cast<QKeyEvent*>(e)->key();
      if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        buscar_();
        if (linhas_() > 0) lista_->setFocus();
        return true;
      }
    }
    return QObject::eventFilter(o, e);
  }

private:
  std::function<void()> buscar_;
  QWidget* lista_;
  std::function<int()> linhas_;
};
}  // namespace

void BuscarAoTeclarEnter(QLineEdit* caixa, std::function<void()> buscar, QWidget* lista, std::function<int()> linhas) {
  caixa->installEventFilter(new TEnterBusca(caixa, std::move(buscar), lista, std::move(linhas)));
}

QLineEdit* NovoCampoMascara(QWidget* dono, const char* nome, const QString& mascara, const QString& texto) {
  auto* e = new QLineEdit(dono);
  e->setObjectName(nome);
  e->setInputMask(mascara);
  e->setText(texto);
  e->setMinimumWidth(e->fontMetrics().horizontalAdvance("00/00/00000") + 12);
  return e;
}

void MostrarGradeMarcacao(QTableView& grade, ModeloTabela& modelo, const tabelas::Tabela& tabela) {
  grade.setModel(&modelo);
  modelo.ConfigurarColunas(grade);
  const int c = tabela.IndiceCampo("SELECIONADO");
  if (c < 0) return;
  auto* titulos = grade.horizontalHeader();
  titulos->moveSection(titulos->visualIndex(c), 0);
  grade.setColumnWidth(c, 22);
  if (auto* d = dynamic_cast<TDelegadoMarcacao*>(grade.itemDelegate())) d->DefinirColuna(c);
}

void LargurasEmCaracteres(QTableView& grade, const tabelas::Tabela& tabela) {
  const int caractere = grade.fontMetrics().horizontalAdvance(QLatin1Char('0'));
  const auto& campos = tabela.Campos();
  for (int c = 0; c < static_cast<int>(campos.size()); ++c) {
    const auto& campo = campos[static_cast<size_t>(c)];
    if (campo.Largura <= 0 || campo.Nome == "SELECIONADO" || grade.isColumnHidden(c)) continue;
    grade.setColumnWidth(c, std::max(grade.columnWidth(c), campo.Largura * caractere + 4));
  }
}

void EsvaziarLocal(tabelas::Tabela& tabela) {
  tabela.DefinirFiltrado(false);
  tabela.DefinirIndice("");
  const auto campos = tabela.Campos();
  tabela.Fechar();
  tabela.CriarLocal(campos);
  tabela.DefinirRegistrarAlteracoes(false);
}

std::function<void(IRelatorio&, QWidget*)>& ApresentacaoRelatorio() {
  static std::function<void(IRelatorio&, QWidget*)> f = [](IRelatorio& r, QWidget* pai) {
    VisualizarRelatorio(r, pai);
  };
  return f;
}

bool TSelecaoVeiculos::Igual(const TVeiculoSelecionado& a, int32_t veiculo, int32_t operacao) const {
  return a.CodigoVeiculo == veiculo && (chave_ == TChaveSelecao::Veiculo || a.CodigoOperacao == operacao);
}

bool TSelecaoVeiculos::Contem(int32_t veiculo, int32_t operacao) const {
  for (const auto& i : itens_)
    if (Igual(i, veiculo, operacao)) return true;
  return false;
}

void TSelecaoVeiculos::Alternar(const TVeiculoSelecionado& v) {
  for (auto it = itens_.begin(); it != itens_.end(); ++it)
    if (Igual(*it, v.CodigoVeiculo, v.CodigoOperacao)) {
      itens_.erase(it);
      return;
    }
  if (modo_ == TModoSelecao::Unica) itens_.clear();
  itens_.push_back(v);
}

void TSelecaoVeiculos::Adicionar(const TVeiculoSelecionado& v) {
  if (Contem(v.CodigoVeiculo, v.CodigoOperacao)) return;
  if (modo_ == TModoSelecao::Unica) itens_.clear();
  itens_.push_back(v);
}

TMolduraRelatorio::TMolduraRelatorio(QWidget* pai, std::shared_ptr<tabelas::FonteDados> fonte,
                                     TVarianteMoldura variante, int32_t codigoEmpresa, int32_t codigoUsuario)
    : QWidget(pai),
      fonte_(std::move(fonte)),
      variante_(std::move(variante)),
      empresa_(codigoEmpresa),
      usuario_(codigoUsuario),
      selecao_(variante_.Selecao, variante_.Chave) {
  Marcado = [this](int32_t v, int32_t o) { return selecao_.Contem(v, o); };
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new QLabel("Selecione a Operação", this));
  cbxOperacoes = new QComboBox(this);
  cbxOperacoes->setObjectName("cbxOperacoes");
  cbxOperacoes->addItem("TODAS");
  l->addWidget(cbxOperacoes);
  auto* busca = new QHBoxLayout;
  edtBuscaVeiculo = new QLineEdit(this);
  edtBuscaVeiculo->setObjectName("edtBuscaVeiculo");
  btnFiltrarVeiculo = new QPushButton("Filtrar Veículos", this);
  btnFiltrarVeiculo->setObjectName("btnFiltrarVeiculo");
  AtualizarDicaBusca();
  busca->addWidget(edtBuscaVeiculo);
  busca->addWidget(btnFiltrarVeiculo);
  l->addLayout(busca);
  grdVeiculos = new QTableView(this);
  grdVeiculos->setObjectName("grdVeiculos");
  grdVeiculos->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grdVeiculos->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdVeiculos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdVeiculos->verticalHeader()->hide();
  grdVeiculos->setItemDelegate(new TDelegadoSelecao(*this));
  l->addWidget(grdVeiculos, 1);

  const std::string prefixo = variante_.Esquema + ".";
  const std::string esquemaTodos = variante_.EsquemaVeiculos.empty() ? variante_.Esquema : variante_.EsquemaVeiculos;
  qryVeiculos_ = std::make_unique<tabelas::Tabela>(esquemaTodos + "." + variante_.TabelaVeiculos, fonte_);
  qryVeiculosOperacao_ = std::make_unique<tabelas::Tabela>(prefixo + variante_.TabelaVeiculosOperacao, fonte_);
  // The check column is the client's own: the vehicle lists do not carry it, so it joins each
  // table as a computed field and is shown first.
  for (auto* t : {qryVeiculos_.get(), qryVeiculosOperacao_.get()}) t->AdicionarCampoCalculado(CampoSelecao());
  ativa_ = qryVeiculos_.get();
  modelo_ = std::make_unique<ModeloTabela>(*ativa_);
  grdVeiculos->setModel(modelo_.get());

  connect(cbxOperacoes, qOverload<int>(&QComboBox::activated), this, [this](int) { cbxOperacoesChange(); });
  connect(btnFiltrarVeiculo, &QPushButton::clicked, this, [this] { btnFiltrarVeiculoClick(); });
  connect(grdVeiculos, &QTableView::clicked, this, [this](const QModelIndex& i) {
    grdVeiculosCellClick(i.row(), grdVeiculos->horizontalHeader()->visualIndex(i.column()));
  });
  connect(grdVeiculos->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { grdVeiculosTitleClick(c); });
  edtBuscaVeiculo->installEventFilter(this);
}

TMolduraRelatorio::~TMolduraRelatorio() { grdVeiculos->setModel(nullptr); }

void TMolduraRelatorio::SemVeiculosRepetidos(tabelas::Tabela& t) {
  // The list of every operation has a row per vehicle and operation: a vehicle of two operations
  // is one vehicle to choose (its first row, as the server ordered them), not two.
  const int campo = t.IndiceCampo("CODIGOVEICULO");
  if (campo < 0) return;
  tabelas::Pacote p = t.ParaPacote();
  const auto coluna = std::find_if(p.Campos.begin(), p.Campos.end(),
                                   [](const tabelas::DefCampo& c) { return c.Nome == "CODIGOVEICULO"; });
  if (coluna == p.Campos.end()) return;
  const size_t k = static_cast<size_t>(coluna - p.Campos.begin());
  std::set<long long> vistos;
  std::vector<std::vector<tabelas::Valor>> unicas;
  for (auto& linha : p.Linhas)
    if (linha[k].Nulo() || vistos.insert(linha[k].ComoInteiro()).second) unicas.push_back(std::move(linha));
  if (unicas.size() == p.Linhas.size()) return;
  p.Linhas = std::move(unicas);
  t.CarregarPacote(std::move(p));
}

bool TMolduraRelatorio::eventFilter(QObject* o, QEvent* e) {
  if (o == edtBuscaVeiculo && e->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      btnFiltrarVeiculoClick();
      if (modelo_->rowCount() > 0) grdVeiculos->setFocus();
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

void TMolduraRelatorio::Iniciar() {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    tabelas::Tabela qryOperacao(variante_.Esquema + "." + variante_.TabelaOperacoes, fonte_);
    qryOperacao.DefinirParametro("CODIGOEMPRESA", empresa_);
    qryOperacao.DefinirParametro("CODIGOUSUARIO", usuario_);
    try {
      qryOperacao.Abrir();
      qryOperacao.OrdenarPor("DESCRICAO");
      for (qryOperacao.Primeiro(); !qryOperacao.Eof(); qryOperacao.Proximo()) {
        const auto& c = qryOperacao.ValorCampo("CODIGO");
        const int32_t codigo = c.Nulo() ? 0 : static_cast<int32_t>(c.ComoInteiro());
        if (variante_.SomenteOperacoesComCodigo && codigo <= 0) continue;
        cbxOperacoes->addItem(QString::fromStdString(qryOperacao.ValorCampo("DESCRICAO").ComoTexto()), codigo);
      }
    } catch (...) {
      qryOperacao.Fechar();
      throw;
    }
    qryOperacao.Fechar();
  } catch (...) {
    QGuiApplication::restoreOverrideCursor();
    if (cbxOperacoes->count() > 0) cbxOperacoes->setCurrentIndex(0);
    throw;
  }
  QGuiApplication::restoreOverrideCursor();
  if (cbxOperacoes->count() > 0) {
    cbxOperacoes->setCurrentIndex(0);
    cbxOperacoesChange();
  }
}

int32_t TMolduraRelatorio::OperacaoEscolhida() const {
  const int i = cbxOperacoes->currentIndex();
  return i <= 0 ? 0 : cbxOperacoes->itemData(i).toInt();
}

tabelas::Tabela& TMolduraRelatorio::Veiculos() { return *ativa_; }

void TMolduraRelatorio::cbxOperacoesChange() {
  if (cbxOperacoes->currentIndex() < 0) {
    Mensagem("É obrigatório selecionar uma operação.", window());
    return;
  }
  if (!variante_.ManterSelecaoAoTrocar && variante_.Selecao == TModoSelecao::Multipla) selecao_.Limpar();
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  grdVeiculos->setEnabled(false);
  struct Restaurar {
    TMolduraRelatorio* m;
    ~Restaurar() {
      m->grdVeiculos->setEnabled(true);
      QGuiApplication::restoreOverrideCursor();
      m->AtualizarDicaBusca();
    }
  } restaurar{this};
  ativa_->Fechar();
  if (cbxOperacoes->currentIndex() == 0) {
    ativa_ = qryVeiculos_.get();
  } else {
    ativa_ = qryVeiculosOperacao_.get();
    ativa_->DefinirParametro("CODIGOOPERACOES", OperacaoEscolhida());
  }
  ativa_->DefinirParametro("CODIGOUSUARIO", usuario_);
  ativa_->DefinirParametro("CODIGOEMPRESA", empresa_);
  edtBuscaVeiculo->clear();
  ativa_->DefinirFiltrado(false);
  ativa_->Abrir();
  if (ativa_ == qryVeiculos_.get()) SemVeiculosRepetidos(*ativa_);
  ativa_->OrdenarPor("VEICULO");
  ativa_->Primeiro();
  modelo_ = std::make_unique<ModeloTabela>(*ativa_);
  grdVeiculos->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdVeiculos);
  colunaSelecao_ = ativa_->IndiceCampo("SELECIONADO");
  if (colunaSelecao_ >= 0) {
    auto* titulos = grdVeiculos->horizontalHeader();
    titulos->moveSection(titulos->visualIndex(colunaSelecao_), 0);
    grdVeiculos->setColumnWidth(colunaSelecao_, 22);
  }
  if (AoTrocarOperacao) AoTrocarOperacao();
}

TVeiculoSelecionado TMolduraRelatorio::VeiculoDaLinha(int linha) const {
  const int n = linha + 1;
  TVeiculoSelecionado v;
  v.CodigoVeiculo = Inteiro(*ativa_, n, "CODIGOVEICULO");
  v.CodigoOperacao = Inteiro(*ativa_, n, "CODIGOOPERACAO");
  v.CodigoDispositivo = Inteiro(*ativa_, n, "CODIGODISPOSITIVO");
  v.Descricao = Texto(*ativa_, n, "VEICULO");
  v.Placa = Texto(*ativa_, n, "PLACA");
  v.Identificador = Texto(*ativa_, n, "IDENTIFICADOR");
  v.Operacao = Texto(*ativa_, n, "OPERACAO");
  v.Empresa = Texto(*ativa_, n, "EMPRESA");
  return v;
}

void TMolduraRelatorio::Repintar() { grdVeiculos->viewport()->update(); }

void TMolduraRelatorio::grdVeiculosCellClick(int linha, int coluna) {
  if (!ativa_->Ativa() || coluna != 0 || colunaSelecao_ < 0 || modelo_->rowCount() == 0 || linha < 0 ||
      linha >= modelo_->rowCount())
    return;
  if (PodeMarcar && !PodeMarcar(linha)) return;
  const auto v = VeiculoDaLinha(linha);
  selecao_.Alternar(v);
  if (AoClicarVeiculo) AoClicarVeiculo(v);
  Repintar();
}

void TMolduraRelatorio::SelecionarTodos() {
  const int n = modelo_->rowCount();
  const auto& itens = selecao_.Itens();
  bool esvaziar = false;
  if (variante_.TituloSelecao == TSelecionarTodos::EsvaziaSeAlgum) {
    esvaziar = !itens.empty();
  } else {
    int listados = 0;
    for (int i = 0; i < n; ++i) {
      const auto v = VeiculoDaLinha(i);
      if (selecao_.Contem(v.CodigoVeiculo, v.CodigoOperacao)) ++listados;
    }
    esvaziar = n > 0 && listados == n;
  }
  grdVeiculos->setUpdatesEnabled(false);
  selecao_.Limpar();
  if (!esvaziar)
    for (int i = 0; i < n; ++i) selecao_.Adicionar(VeiculoDaLinha(i));
  grdVeiculos->setUpdatesEnabled(true);
  Repintar();
}

void TMolduraRelatorio::grdVeiculosTitleClick(int coluna) {
  if (!ativa_->Ativa()) return;
  if (modelo_->Campo(coluna) == "SELECIONADO") {
    if (variante_.Selecao == TModoSelecao::Multipla && variante_.TituloSelecao != TSelecionarTodos::Nada)
      SelecionarTodos();
    return;
  }
  const auto ordem = modelo_->OrdenarPeloTitulo(coluna);
  grdVeiculos->horizontalHeader()->setSortIndicatorShown(true);
  grdVeiculos->horizontalHeader()->setSortIndicator(coluna, ordem);
}

std::string TMolduraRelatorio::FiltroBusca(const std::string& texto, bool comOperacao) {
  if (texto.empty()) return {};
  const std::string p = tabelas::CitarContem(texto);
  return "PLACA LIKE " + p + " OR IDENTIFICADOR LIKE " + p + " OR VEICULO LIKE " + p + " OR EMPRESA LIKE " + p +
         (comOperacao ? " OR OPERACAO LIKE " + p : std::string());
}

bool TMolduraRelatorio::BuscaComOperacao() const {
  return variante_.BuscaPorOperacao && cbxOperacoes->currentIndex() == 0 && ativa_->IndiceCampo("OPERACAO") >= 0;
}

void TMolduraRelatorio::AtualizarDicaBusca() {
  const QString& dica = variante_.BuscaPorOperacao && cbxOperacoes->currentIndex() == 0 ? kDicaComOperacao : kDica;
  edtBuscaVeiculo->setToolTip(dica);
  btnFiltrarVeiculo->setToolTip(dica);
}

void TMolduraRelatorio::btnFiltrarVeiculoClick() {
  if (!ativa_->Ativa()) return;
  modelo_->DefinirFiltro(
      QString::fromStdString(FiltroBusca(edtBuscaVeiculo->text().toStdString(), BuscaComOperacao())));
  Repintar();
}

struct TExecucaoImpressao::Dados {
  std::unique_ptr<TfrmAguarde> aguarde;
};

TExecucaoImpressao::TExecucaoImpressao(QWidget* janela, int passos) : d_(std::make_unique<Dados>()) {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  d_->aguarde = std::make_unique<TfrmAguarde>(janela);
  d_->aguarde->SetMensagem("Aguarde...");
  d_->aguarde->Mostrar(std::max(passos, 1));
}

TExecucaoImpressao::~TExecucaoImpressao() {
  d_->aguarde->Fechar();
  d_->aguarde.reset();
  QGuiApplication::restoreOverrideCursor();
}

void TExecucaoImpressao::Veiculo(int n, int total) {
  d_->aguarde->SetMensagem(QString("Abrindo informações do Veículo: %1 de %2").arg(n).arg(total));
  d_->aguarde->Incrementar();
}

TLimpezaLocais::~TLimpezaLocais() {
  for (auto* t : tabelas_) {
    t->DefinirIndice("");
    const auto campos = t->Campos();
    t->Fechar();
    t->CriarLocal(campos);
  }
}

void SemDadosParaImpressao(QWidget* pai) { Mensagem("Não há dados disponíveis para impressão", pai); }

void TLogoTemplate::Aplicar(TRelatorioBandas& relatorio, const std::function<std::optional<QByteArray>()>& carregar) {
  if (!carregado_) {
    carregado_ = true;
    if (carregar) logo_ = carregar();
  }
  if (logo_) relatorio.DefinirLogo(*logo_);
}

}  // namespace cliente::relatorios
