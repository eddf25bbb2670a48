#include "cliente/relatorios/estatisticos/unRelatorioRankingMotorista.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/estatisticos/uPeriodoMotoristas.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"
#include "plataforma/remoto/quadro.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;

namespace {

std::optional<TDateTime> LerEdit(QLineEdit* e) { return relatorios::LerData(e->text().toStdString()); }

std::string TextoData(TDateTime d) { return plataforma::FormatDateTime("dd/mm/yyyy", d); }

const char* kPerguntaPeriodo =
    "Ao selecionar um período superior a uma semana, a consulta pode se tornar lenta. Deseja realmente selecionar "
    "este período?";

}  // namespace

TfrmRelatorioRankingMotorista::TfrmRelatorioRankingMotorista(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioRankingMotorista"), dm_(dm) {
  setWindowTitle("Ranking p/ Motorista");
  auto* raiz = new QVBoxLayout(this);
  auto* linhaOperacao = new QHBoxLayout;
  linhaOperacao->addWidget(new QLabel("Selecione a Operação", this));
  cbxOperacoes = new QComboBox(this);
  cbxOperacoes->setObjectName("cbxOperacoes");
  cbxOperacoes->addItem("TODAS", 0);
  linhaOperacao->addWidget(cbxOperacoes, 1);
  raiz->addLayout(linhaOperacao);

  auto* periodo = new QGridLayout;
  periodos_ = new TPeriodoMotoristas(this, *periodo);
  crbNoDia = periodos_->crbNoDia;
  edtDiaDataIni = periodos_->edtDiaDataIni;
  spnDiaHoraIni = periodos_->spnDiaHoraIni;
  spnDiaHoraFim = periodos_->spnDiaHoraFim;
  crbPeriodoDatas = periodos_->crbPeriodoDatas;
  edtPeriodoDataIni = periodos_->edtPeriodoDataIni;
  edtPeriodoDataFim = periodos_->edtPeriodoDataFim;
  spnPeriodoHoraIni = periodos_->spnPeriodoHoraIni;
  spnPeriodoHoraFim = periodos_->spnPeriodoHoraFim;
  auto* topo = new QHBoxLayout;
  topo->addLayout(periodo);
  auto* opcoes = new QVBoxLayout;
  auto* linhaTop = new QHBoxLayout;
  linhaTop->addWidget(new QLabel("Top", this));
  spnTop = new QSpinBox(this);
  spnTop->setObjectName("spnTop");
  spnTop->setRange(0, 99999);
  spnTop->setValue(10);
  linhaTop->addWidget(spnTop);
  opcoes->addLayout(linhaTop);
  crbDesconsiderarZerados = new QCheckBox("Desconsiderar Zerados", this);
  crbDesconsiderarZerados->setObjectName("crbDesconsiderarZerados");
  crbDesconsiderarZerados->setChecked(true);
  opcoes->addWidget(crbDesconsiderarZerados);
  topo->addLayout(opcoes);
  topo->addStretch();
  raiz->addLayout(topo);

  auto* busca = new QHBoxLayout;
  edtBuscaMotoristas = new QLineEdit(this);
  edtBuscaMotoristas->setObjectName("edtBuscaMotoristas");
  btnFiltrarVeiculo = new QPushButton("Filtrar Motoristas", this);
  btnFiltrarVeiculo->setObjectName("btnFiltrarVeiculo");
  for (QWidget* w : std::initializer_list<QWidget*>{edtBuscaMotoristas, btnFiltrarVeiculo}) {
    w->setToolTip("Pesquisar");
    busca->addWidget(w);
  }
  raiz->addLayout(busca);
  grdVeiculos =
      relatorios::NovaGradeMarcacao(this, [this](int linha) { return MotoristaSelecionado(Linha(linha).first); });
  grdVeiculos->setObjectName("grdVeiculos");
  raiz->addWidget(grdVeiculos, 1);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz);

  qryVeiculo_ = std::make_unique<tabelas::Tabela>("EstatisticoMotorista.Listagem", dm_.RemoteAdapterRelatorios());
  qryVeiculoTodos_ =
      std::make_unique<tabelas::Tabela>("EstatisticoMotorista.ListagemTodos", dm_.RemoteAdapterRelatorios());
  ativa_ = qryVeiculoTodos_.get();

  // "Top" is never below 1.
  connect(spnTop, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
    if (v < 1) spnTop->setValue(1);
  });
  periodos_->aoMudar = [this] { RecarregarMotoristas(); };
  edtBuscaMotoristas->installEventFilter(this);
  connect(cbxOperacoes, qOverload<int>(&QComboBox::activated), this, [this](int) { cbxOperacoesChange(); });
  connect(grdVeiculos, &QTableView::clicked, this, [this](const QModelIndex& i) {
    grdVeiculosCellClick(i.row(), grdVeiculos->horizontalHeader()->visualIndex(i.column()));
  });
  connect(grdVeiculos->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
    if (!modelo_) return;
    if (modelo_->Campo(coluna) == "SELECIONADO")
      grdVeiculosTitleClick();
    else
      modelo_->OrdenarPeloTitulo(coluna);
  });
  connect(btnFiltrarVeiculo, &QPushButton::clicked, this, [this] { btnFiltrarVeiculoClick(); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });

  LerPeriodo();
  // The operations the user reaches, closed again whatever happens.
  {
    tabelas::Tabela ops("EstatisticoMotorista.ListarOperacoesControle", dm_.RemoteAdapterRelatorios());
    ops.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    ops.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    try {
      ops.Abrir();
      const int cc = ops.IndiceCampo("CODIGO"), cd = ops.IndiceCampo("DESCRICAO");
      for (int i = 1; i <= ops.QuantidadeRegistros(); ++i) {
        const auto& codigo = ops.ValorNaLinha(i, cc);
        if (codigo.Nulo() || codigo.ComoInteiro() <= 0) continue;
        cbxOperacoes->addItem(QString::fromStdString(ops.ValorNaLinha(i, cd).ComoTexto()),
                              static_cast<int>(codigo.ComoInteiro()));
      }
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioRankingMotorista.FormShow", false);
    }
    ops.Fechar();
  }
  cbxOperacoes->setCurrentIndex(0);
  cbxOperacoesChange();
  exibindo_ = false;
  periodos_->Ativo = true;
}

TfrmRelatorioRankingMotorista::~TfrmRelatorioRankingMotorista() { grdVeiculos->setModel(nullptr); }

bool TfrmRelatorioRankingMotorista::eventFilter(QObject* o, QEvent* e) {
  if (o == edtBuscaMotoristas && e->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      btnFiltrarVeiculoClick();
      if (modelo_ && modelo_->rowCount() > 0) grdVeiculos->setFocus();
      return true;
    }
  }
  return TfrmFormSkin::eventFilter(o, e);
}

std::pair<std::string, int32_t> TfrmRelatorioRankingMotorista::Linha(int linha) const {
  if (!ativa_ || !ativa_->Ativa() || linha < 0 || linha >= ativa_->QuantidadeRegistros()) return {};
  const auto& m = ativa_->ValorNaLinha(linha + 1, ativa_->IndiceCampo("MOTORISTA"));
  const auto& o = ativa_->ValorNaLinha(linha + 1, ativa_->IndiceCampo("CODIGOOPERACAO"));
  return {m.Nulo() ? std::string() : m.ComoTexto(), o.Nulo() ? 0 : static_cast<int32_t>(o.ComoInteiro())};
}

bool TfrmRelatorioRankingMotorista::MotoristaSelecionado(const std::string& motorista) const {
  return std::any_of(selecao_.begin(), selecao_.end(), [&](const TMotorista& m) { return m.Motorista == motorista; });
}

void TfrmRelatorioRankingMotorista::LerPeriodo() { periodos_->Ler(periodo_); }

void TfrmRelatorioRankingMotorista::PeriodoMudou() { RecarregarMotoristas(); }

void TfrmRelatorioRankingMotorista::edtDiaDataIniChange() { periodos_->DiaMudou(); }

void TfrmRelatorioRankingMotorista::edtPeriodoDataIniChange() { periodos_->InicioPeriodoMudou(); }

void TfrmRelatorioRankingMotorista::edtPeriodoDataFimChange() { periodos_->FimPeriodoMudou(); }

void TfrmRelatorioRankingMotorista::cbxOperacoesChange() {
  ativa_->Fechar();
  ativa_ = cbxOperacoes->currentIndex() <= 0 ? qryVeiculoTodos_.get() : qryVeiculo_.get();
  RecarregarMotoristas();
}

void TfrmRelatorioRankingMotorista::RecarregarMotoristas() {
  LerPeriodo();
  selecao_.clear();
  // The period group's dates, whichever group is checked.
  const auto pi = LerEdit(edtPeriodoDataIni), pf = LerEdit(edtPeriodoDataFim);
  if (pi && pf && *pf - *pi > 6) {
    if (!PerguntarSimNao(kPerguntaPeriodo, this)) {
      grdVeiculos->viewport()->update();
      return;
    }
    QApplication::processEvents();
    if (!aguarde_) aguarde_ = std::make_unique<TfrmAguarde>(this);
    aguarde_->SetMensagem("Abrindo informações do motorista");
    aguarde_->Mostrar(10);
  }
  const relatorios::TPeriodo p = relatorios::PeriodoHoras(periodo_);
  ativa_->Fechar();
  if (ativa_ == qryVeiculo_.get()) {
    ativa_->DefinirParametro("CODIGOOPERACAO", cbxOperacoes->currentData().toInt());
    ativa_->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  } else {
    ativa_->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  }
  ativa_->DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  // The list covers up to minute 59 of the end hour; the report itself ends at minute 00.
  ativa_->DefinirParametro("DATA_INI", p.Inicio);
  ativa_->DefinirParametro("DATA_FIM", p.Fim + 59.0 / 1440);
  struct TFim {
    TfrmAguarde* a;
    ~TFim() {
      QGuiApplication::restoreOverrideCursor();
      if (a) {
        a->Esconder();
        a->Fechar();
      }
    }
  };
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  TFim fim{aguarde_.get()};
  ativa_->Abrir();
  grdVeiculos->setModel(nullptr);
  modelo_ = std::make_unique<ModeloTabela>(*ativa_);
  grdVeiculos->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdVeiculos);
  // The catalogue gives the columns' widths in characters.
  const int caractere = grdVeiculos->fontMetrics().averageCharWidth();
  for (int c = 0; c < modelo_->columnCount(); ++c)
    if (const int largura = ativa_->Campos()[static_cast<size_t>(c)].Largura; largura > 3)
      grdVeiculos->horizontalHeader()->resizeSection(c, largura * caractere);
  const QString texto = edtBuscaMotoristas->text();
  if (!texto.isEmpty())
    modelo_->DefinirFiltro(QString::fromStdString("MOTORISTA LIKE " + tabelas::CitarContem(texto.toStdString())));
}

void TfrmRelatorioRankingMotorista::btnFiltrarVeiculoClick() {
  selecao_.clear();
  if (!modelo_ || !ativa_->Ativa()) return;
  const std::string texto = edtBuscaMotoristas->text().toStdString();
  modelo_->DefinirFiltro(texto.empty() ? QString()
                                       : QString::fromStdString("MOTORISTA LIKE " + tabelas::CitarContem(texto)));
  grdVeiculos->viewport()->update();
}

void TfrmRelatorioRankingMotorista::grdVeiculosCellClick(int linha, int coluna) {
  if (coluna != 0 || !modelo_ || !ativa_->Ativa() || modelo_->rowCount() == 0) return;
  const auto [motorista, operacao] = Linha(linha);
  const auto it =
      std::find_if(selecao_.begin(), selecao_.end(), [&](const TMotorista& m) { return m.Motorista == motorista; });
  if (it != selecao_.end())
    selecao_.erase(it);
  else
    selecao_.push_back({motorista, operacao});
  grdVeiculos->viewport()->update();
}

void TfrmRelatorioRankingMotorista::grdVeiculosTitleClick() {
  if (!modelo_ || !ativa_->Ativa()) return;
  grdVeiculos->setUpdatesEnabled(false);
  const int n = modelo_->rowCount();
  const bool cheia = static_cast<int>(selecao_.size()) == n;
  selecao_.clear();
  if (!cheia)
    for (int i = 0; i < n; ++i) {
      const auto [motorista, operacao] = Linha(i);
      selecao_.push_back({motorista, operacao});
    }
  grdVeiculos->setUpdatesEnabled(true);
  grdVeiculos->scrollToTop();
  grdVeiculos->viewport()->update();
}

std::unique_ptr<TRelatorioBandas> TfrmRelatorioRankingMotorista::ModeloRanking(
    TMontagemRanking& m, int top, bool desconsiderarZerados, const std::string& inicio, const std::string& termino,
    std::function<void(TRelatorioBandas&)> aoIniciar) {
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioRankingMotorista", "pprRelRankingMot");
  rel->VincularPipeline("pplEstatisticos", m.cdsEstatisticos);
  auto listras = std::make_shared<int>(0);
  rel->Registrar("ppPeriodoInicioGetText", [inicio](TEvento& e) { e.Texto = QString::fromStdString(inicio); });
  rel->Registrar("ppPeriodoTerminoGetText", [termino](TEvento& e) { e.Texto = QString::fromStdString(termino); });
  // Places run over the whole ranking, not over each page: the place is the row's own.
  rel->Registrar("ppDetailBand5BeforePrint", [top, desconsiderarZerados, r = rel.get()](TEvento& e) {
    e.Visivel =
        TMontagemRanking::Impressa(r->Campo("pplEstatisticos", "POSICAO").toInt(),
                                   r->Campo("pplEstatisticos", "PONTUACAO").toDouble(), top, desconsiderarZerados);
  });
  rel->Registrar("ppRegion1Print", [listras](TEvento& e) {
    ++*listras;
    e.Cor = *listras % 2 ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white);
  });
  rel->Registrar("FormatDouble", [r = rel.get()](TEvento& e) {
    bool ok = false;
    const double v = r->Campo("pplEstatisticos", "PONTUACAO").toDouble(&ok);
    e.Texto = QString::fromStdString(TMontagemRanking::TextoPontuacao(ok ? v : 0));
  });
  // Each lay-out starts the stripes again.
  rel->Registrar("pprRelRankingMotBeforePrint", [listras, aoIniciar, r = rel.get()](TEvento&) {
    *listras = 0;
    if (aoIniciar) aoIniciar(*r);
  });
  return rel;
}

void TfrmRelatorioRankingMotorista::btnImprimirClick() {
  LerPeriodo();
  if (selecao_.empty()) {
    Mensagem("É necessário informar ao menos um \"Motorista\"!", this);
    return;
  }
  montagem_.Esvaziar();
  requisicoes_ = 0;
  const relatorios::TPeriodo p = relatorios::PeriodoHoras(periodo_);
  sdb::ListaEstatisticos resultado;
  try {
    relatorios::TExecucaoImpressao execucao(this, static_cast<int>(selecao_.size()));
    const int n = static_cast<int>(selecao_.size());
    for (int i = 0; i < n; ++i) {
      execucao.Veiculo(i + 1, n);
      sdb::ListaVeiculosEstatistico lista;
      auto& v = lista.Add();
      v.Motorista = selecao_[static_cast<size_t>(i)].Motorista;
      v.TVeiculosEstatistico::CodigoOperacao = selecao_[static_cast<size_t>(i)].CodigoOperacao;
      v.DataHoraInicio = p.Inicio;
      v.DataHoraFim = p.Fim;
      auto resposta = dm_.ServidorRelatorio().MontarRelatorioRankingMotorista(&lista);
      ++requisicoes_;
      for (int32_t k = 0; resposta && k < resposta->GetCount(); ++k) {
        if (!resposta->GetItems(k)) continue;
        auto e = std::make_unique<sdb::TEstatistico>();
        e->Assign(*resposta->GetItems(k));
        resultado.Add(std::move(e));
      }
    }
  } catch (const std::exception& e) {
    grdVeiculos->viewport()->update();
    // A lost server has the window's own box and reconnection; any other error goes on to the
    // application's handler.
    if (!dynamic_cast<const ERONetworkError*>(&e)) throw;
    TratarErroConexao(e);
    return;
  }
  grdVeiculos->viewport()->update();
  if (resultado.GetCount() == 0 || !montagem_.MontarRanking(resultado, p.Inicio, p.Fim)) {
    relatorios::SemDadosParaImpressao(this);
    return;
  }
  const int top = spnTop->value();
  const bool zerados = crbDesconsiderarZerados->isChecked();
  auto rel = ModeloRanking(montagem_, top, zerados, plataforma::FormatDateTime("dd/mm/yyyy h:nn", p.Inicio),
                           plataforma::FormatDateTime("c", p.Fim), [this](TRelatorioBandas& r) {
                             logo_.Aplicar(r, [this] { return dm_.CarregarLogoEmpresa(); });
                           });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
