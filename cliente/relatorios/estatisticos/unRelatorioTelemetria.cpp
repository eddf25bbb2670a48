#include "cliente/relatorios/estatisticos/unRelatorioTelemetria.h"

#include <QApplication>
#include <QButtonGroup>
#include <QColor>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/base/uDesverticalizacao.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoAVL.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"
#include "plataforma/base/texto.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
using tabelas::TipoCampo;

namespace {

QRadioButton* Radio(QWidget* dono, const char* nome, const QString& texto) {
  auto* r = new QRadioButton(texto, dono);
  r->setObjectName(nome);
  return r;
}

QLineEdit* Data(QWidget* dono, const char* nome, const QDate& dia) {
  return relatorios::NovoCampoMascara(dono, nome, "99/99/9999; ", dia.toString("dd/MM/yyyy"));
}

QLineEdit* Hora(QWidget* dono, const char* nome, const char* texto) {
  return relatorios::NovoCampoMascara(dono, nome, "99:99; ", texto);
}

std::optional<TDateTime> LerData(const QLineEdit* e) { return relatorios::LerData(e->text().toStdString()); }
std::optional<TDateTime> LerHora(const QLineEdit* e) { return relatorios::LerHora(e->text().toStdString()); }

std::string TextoData(TDateTime d) { return plataforma::FormatDateTime("dd/mm/yyyy", d); }

std::string Texto(const tabelas::Tabela& t, const char* campo) {
  const int c = t.IndiceCampo(campo);
  if (c < 0) return {};
  const auto& v = t.ValorCampo(campo);
  return v.Nulo() ? std::string() : v.ComoTexto();
}

// The identifier as the text of its integer value ("04" is "4"); the text itself when no number.
std::string IdentificadorNumerico(const std::string& id) {
  try {
    size_t n = 0;
    const long long v = std::stoll(id, &n);
    if (n == id.size()) return std::to_string(v);
  } catch (const std::exception&) {
  }
  return id;
}

// A duration: "hh:nn:ss" below a day; from a day on the whole hours, then ":nn:ss" (26:05:09).
std::string TextoDuracao(double dias) {
  const long long segundos = std::llround(dias * 86400);
  const long long h = segundos / 3600, n = segundos / 60 % 60, ss = segundos % 60;
  char b[48];
  std::snprintf(b, sizeof b, "%02lld:%02lld:%02lld", h, n, ss);
  return b;
}

}  // namespace

std::string TextoDuracaoTelemetria(double dias) { return TextoDuracao(dias); }

std::string RotuloTabelaVinculo(const std::string& nome) {
  const std::string r = plataforma::MinusculasPt(nome);
  if (r.empty()) return r;
  // The first letter whole, one to four bytes of UTF-8.
  const auto b = static_cast<unsigned char>(r[0]);
  const size_t n = std::min(r.size(), size_t{b < 0xC0 ? 1u : b < 0xE0 ? 2u : b < 0xF0 ? 3u : 4u});
  return plataforma::MaiusculasPt(std::string_view(r).substr(0, n)) + r.substr(n);
}

std::vector<TItemVinculado> ItensVinculados(tabelas::Tabela& pai, tabelas::Tabela& filho, TDateTime inicio,
                                            TDateTime fim) {
  std::vector<TItemVinculado> itens;
  if (pai.IndiceCampo("COD") < 0 || filho.IndiceCampo("CODIGO_PAI") < 0) return itens;
  const std::string filtroPai = pai.Filtro(), filtroFilho = filho.Filtro();
  const bool paiFiltrado = pai.Filtrado(), filhoFiltrado = filho.Filtrado();
  const int atualPai = pai.NumeroRegistro();
  pai.DefinirFiltrado(false);
  const auto data = [&filho](const char* campo) -> TDateTime {
    if (filho.IndiceCampo(campo) < 0) return 0;
    const tabelas::Valor& v = filho.ValorCampo(campo);
    return v.Nulo() ? 0 : v.ComoDecimal();
  };
  for (pai.Primeiro(); !pai.Eof(); pai.Proximo()) {
    const tabelas::Valor& cod = pai.ValorCampo("COD");
    if (cod.Nulo()) continue;
    // Compared as quoted text: a parent code never joins the expression as read.
    filho.DefinirFiltro("SELECIONADO = 'T' AND CODIGO_PAI = " + tabelas::Citar(cod.ComoTexto()));
    filho.DefinirFiltrado(true);
    for (filho.Primeiro(); !filho.Eof(); filho.Proximo()) {
      TItemVinculado item;
      item.Identificador = Texto(filho, "CAMPO_RETORNO");
      item.CodigoPai = Texto(filho, "CODIGO_PAI");
      const TDateTime vinculo = data("DATA_VINCULACAO"), desvinculo = data("DATA_DESVINCULACAO");
      if (vinculo > inicio && vinculo < fim) item.DtIni = vinculo;
      if (desvinculo != 0 && desvinculo > inicio && desvinculo < fim) item.DtFim = desvinculo;
      itens.push_back(std::move(item));
    }
  }
  filho.DefinirFiltro(filtroFilho);
  filho.DefinirFiltrado(filhoFiltrado);
  pai.DefinirFiltro(filtroPai);
  pai.DefinirFiltrado(paiFiltrado);
  if (atualPai > 0 && atualPai <= pai.QuantidadeRegistros()) pai.IrParaRegistro(atualPai);
  return itens;
}

bool FlagVerdadeira(const std::string& texto) {
  return !texto.empty() && (texto[0] == 'T' || texto[0] == 't' || texto[0] == 'Y' || texto[0] == 'y');
}

TfrmRelatorioTelemetria::TfrmRelatorioTelemetria(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioTelemetria"), dm_(dm) {
  setWindowTitle("Relatório de Telemetria");
  auto* raiz = new QVBoxLayout(this);

  auto* linhaOperacao = new QHBoxLayout;
  linhaOperacao->addWidget(new QLabel("Selecione a Operação", this));
  cbxOperacoes = new QComboBox(this);
  cbxOperacoes->setObjectName("cbxOperacoes");
  linhaOperacao->addWidget(cbxOperacoes, 1);
  raiz->addLayout(linhaOperacao);

  pcRelatorio = new QTabWidget(this);
  pcRelatorio->setObjectName("pcRelatorio");
  auto* tsFiltroPadrao = new QWidget(pcRelatorio);
  auto* lp = new QVBoxLayout(tsFiltroPadrao);
  pcRelatorio->addTab(tsFiltroPadrao, "Filtro Padrão");
  raiz->addWidget(pcRelatorio, 1);

  auto* linhaTipo = new QHBoxLayout;
  linhaTipo->addWidget(new QLabel("Selecione o Relatório", this));
  cbxTipoRelatorio = new QComboBox(this);
  cbxTipoRelatorio->setObjectName("cbxTipoRelatorio");
  linhaTipo->addWidget(cbxTipoRelatorio, 1);
  btnAplicarFiltroTipoRelatorio = new QPushButton("Aplicar Filtro Tipo Relatório", this);
  btnAplicarFiltroTipoRelatorio->setObjectName("btnAplicarFiltroTipoRelatorio");
  linhaTipo->addWidget(btnAplicarFiltroTipoRelatorio);
  lp->addLayout(linhaTipo);

  auto* linhaBusca = new QHBoxLayout;
  edtBuscaMacros = new QLineEdit(this);
  edtBuscaMacros->setObjectName("edtBuscaMacros");
  btnFiltrarGrade = new QPushButton("Filtrar Grade", this);
  btnFiltrarGrade->setObjectName("btnFiltrarGrade");
  linhaBusca->addWidget(edtBuscaMacros, 1);
  linhaBusca->addWidget(btnFiltrarGrade);
  lp->addLayout(linhaBusca);

  {
    tabelas::DefCampo marca{"SELECIONADO", TipoCampo::Texto, 1};
    marca.Rotulo = "   ";
    marca.Largura = 3;
    tabelas::DefCampo id{"IDENTIFICADOR", TipoCampo::Texto, 150};
    id.Rotulo = "Identificador";
    id.Largura = 30;
    tabelas::DefCampo descricao{"DESCRICAO", TipoCampo::Texto, 300};
    descricao.Rotulo = "Descrição";
    descricao.Largura = 50;
    tabelas::DefCampo codigo{"CODIGO", TipoCampo::Inteiro};
    codigo.Largura = 0;
    tabelas::DefCampo rfid{"RFID", TipoCampo::Texto, 150};
    rfid.Largura = 0;
    cdsGrade_.CriarLocal({marca, id, descricao, codigo, rfid});
    cdsGrade_.AdicionarIndice("idxIdentificadorAsc", "IDENTIFICADOR");
    cdsGrade_.AdicionarIndice("idxIdentificadorDesc", "IDENTIFICADOR", {.Descendente = true});
    cdsGrade_.AdicionarIndice("idxDescricaoAsc", "DESCRICAO");
    cdsGrade_.AdicionarIndice("idxDescricaoDesc", "DESCRICAO", {.Descendente = true});
  }
  cdsEventosVeiculos_.CriarLocal(CamposEventosVeiculos(86));
  cdsEventosSelecionados_.CriarLocal({{"IDENTIFICADOR", TipoCampo::Texto, 10}, {"DESCRICAO", TipoCampo::Texto, 100}});

  grdItensTelemetria = relatorios::NovaGradeMarcacao(this, [this](int linha) { return NaSelecao(ChaveLinha(linha)); });
  grdItensTelemetria->setObjectName("grdItensTelemetria");
  modeloGrade_ = std::make_unique<ModeloTabela>(cdsGrade_);
  grdItensTelemetria->setModel(modeloGrade_.get());
  modeloGrade_->ConfigurarColunas(*grdItensTelemetria);
  relatorios::LargurasEmCaracteres(*grdItensTelemetria, cdsGrade_);
  lp->addWidget(grdItensTelemetria, 1);

  auto* tsFiltroVinculacao = new QWidget(pcRelatorio);
  tsFiltroVinculacao->setObjectName("tsFiltroVinculacao");
  auto* lv = new QGridLayout(tsFiltroVinculacao);
  lv->addWidget(new QLabel("Vinculação :", tsFiltroVinculacao), 0, 0);
  cbxVinculacao = new QComboBox(tsFiltroVinculacao);
  cbxVinculacao->setObjectName("cbxVinculacao");
  lv->addWidget(cbxVinculacao, 0, 1);
  btnVinculacao = new QPushButton("Carregar Dados Vinculação", tsFiltroVinculacao);
  btnVinculacao->setObjectName("btnVinculacao");
  lv->addWidget(btnVinculacao, 0, 2);
  lblPai = new QLabel("Pai", tsFiltroVinculacao);
  lblPai->setObjectName("lblPai");
  lblFilho = new QLabel("Filho", tsFiltroVinculacao);
  lblFilho->setObjectName("lblFilho");
  lv->addWidget(lblPai, 1, 0, 1, 2);
  lv->addWidget(lblFilho, 1, 2);
  const auto marcado = [](tabelas::Tabela& t, int linha) {
    const int c = t.IndiceCampo("SELECIONADO");
    return c >= 0 && linha >= 0 && linha < t.QuantidadeRegistros() && t.ValorNaLinha(linha + 1, c).ComoTexto() == "T";
  };
  grdPai = relatorios::NovaGradeMarcacao(tsFiltroVinculacao, [this, marcado](int l) { return marcado(cdsPai_, l); });
  grdPai->setObjectName("grdPai");
  grdFilho =
      relatorios::NovaGradeMarcacao(tsFiltroVinculacao, [this, marcado](int l) { return marcado(cdsFilho_, l); });
  grdFilho->setObjectName("grdFilho");
  lv->addWidget(grdPai, 2, 0, 1, 2);
  lv->addWidget(grdFilho, 2, 2);
  edtFiltroPai = new QLineEdit(tsFiltroVinculacao);
  edtFiltroPai->setObjectName("edtFiltroPai");
  edtFiltroFilho = new QLineEdit(tsFiltroVinculacao);
  edtFiltroFilho->setObjectName("edtFiltroFilho");
  auto* procurarPai = new QHBoxLayout;
  procurarPai->addWidget(new QLabel("Procurar:", tsFiltroVinculacao));
  procurarPai->addWidget(edtFiltroPai);
  auto* procurarFilho = new QHBoxLayout;
  procurarFilho->addWidget(new QLabel("Procurar:", tsFiltroVinculacao));
  procurarFilho->addWidget(edtFiltroFilho);
  lv->addLayout(procurarPai, 3, 0, 1, 2);
  lv->addLayout(procurarFilho, 3, 2);
  lv->setRowStretch(2, 1);
  pcRelatorio->addTab(tsFiltroVinculacao, "Filtro por Vinculações");
  EsvaziarVinculos(false);

  pcVeiculosSeleciona = new QStackedWidget(this);
  pcVeiculosSeleciona->setObjectName("pcVeiculosSeleciona");
  pcVeiculosSeleciona->addWidget(new QWidget(this));
  auto* paginaEventos = new QWidget(this);
  auto* le = new QVBoxLayout(paginaEventos);
  le->setContentsMargins(0, 0, 0, 0);
  le->addWidget(new QLabel("Eventos/ Alarmes", paginaEventos));
  grdEventos = relatorios::NovaGradeMarcacao(paginaEventos, [this](int linha) {
    if (linha < 0 || linha >= cdsEventosVeiculos_.QuantidadeRegistros()) return false;
    const std::string id = IdentificadorNumerico(
        cdsEventosVeiculos_.ValorNaLinha(linha + 1, cdsEventosVeiculos_.IndiceCampo("IDENTIFICADOR")).ComoTexto());
    for (int i = 1; i <= cdsEventosSelecionados_.QuantidadeRegistros(); ++i)
      if (cdsEventosSelecionados_.ValorNaLinha(i, 0).ComoTexto() == id) return true;
    return false;
  });
  grdEventos->setObjectName("grdEventos");
  modeloEventos_ = std::make_unique<ModeloTabela>(cdsEventosVeiculos_);
  grdEventos->setModel(modeloEventos_.get());
  modeloEventos_->ConfigurarColunas(*grdEventos);
  relatorios::LargurasEmCaracteres(*grdEventos, cdsEventosVeiculos_);
  le->addWidget(grdEventos);
  pcVeiculosSeleciona->addWidget(paginaEventos);
  pcVeiculosSeleciona->hide();
  raiz->addWidget(pcVeiculosSeleciona);

  auto* meio = new QHBoxLayout;
  auto* variantes = new QVBoxLayout;
  chkSintetico = Radio(this, "chkSintetico", "Sintético");
  chkPorEventos = Radio(this, "chkPorEventos", "Sintético por Eventos");
  chkAnalitico = Radio(this, "chkAnalitico", "Analítico");
  chkporRanking = Radio(this, "chkporRanking", "Sintético por Ranking");
  chkporRankingVinc = Radio(this, "chkporRankingVinc", "Sintético por Ranking de Dados Vinculados");
  chkporRankingVinc->hide();
  auto* grupoVariante = new QButtonGroup(this);
  for (QRadioButton* r : {chkSintetico, chkPorEventos, chkAnalitico, chkporRanking, chkporRankingVinc}) {
    grupoVariante->addButton(r);
    variantes->addWidget(r);
  }
  CbxTipoAnalitico = new QComboBox(this);
  CbxTipoAnalitico->setObjectName("CbxTipoAnalitico");
  variantes->addWidget(CbxTipoAnalitico);
  meio->addLayout(variantes);

  const QDate hoje = QDate::currentDate();
  auto* periodo = new QGridLayout;
  crbNoDia = Radio(this, "crbNoDia", "No dia de");
  edtDiaDataIni = Data(this, "edtDiaDataIni", hoje);
  edtNoDiaHoraIni = Hora(this, "edtNoDiaHoraIni", "00:00");
  edtNoDiaHoraFim = Hora(this, "edtNoDiaHoraFim", "23:59");
  crbPeriodoDatas = Radio(this, "crbPeriodoDatas", "No período de");
  edtPeriodoDataIni = Data(this, "edtPeriodoDataIni", hoje.addDays(-1));
  edtPeriodoHoraIni = Hora(this, "edtPeriodoHoraIni", "00:00");
  edtPeriodoDataFim = Data(this, "edtPeriodoDataFim", hoje);
  edtPeriodoHoraFim = Hora(this, "edtPeriodoHoraFim", "23:59");
  int c = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{crbNoDia, edtDiaDataIni, new QLabel("das", this), edtNoDiaHoraIni,
                                                    new QLabel("às ", this), edtNoDiaHoraFim})
    periodo->addWidget(w, 0, c++);
  c = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{crbPeriodoDatas, edtPeriodoDataIni, edtPeriodoHoraIni,
                                                    new QLabel("até", this), edtPeriodoDataFim, edtPeriodoHoraFim})
    periodo->addWidget(w, 1, c++);
  auto* grupoPeriodo = new QButtonGroup(this);
  grupoPeriodo->addButton(crbNoDia);
  grupoPeriodo->addButton(crbPeriodoDatas);
  meio->addLayout(periodo);

  auto* ordem = new QGridLayout;
  ordem->addWidget(new QLabel("Ordenar por", this), 0, 0);
  cbxOrdenacaoCombo = new QComboBox(this);
  cbxOrdenacaoCombo->setObjectName("cbxOrdenacaoCombo");
  cbxOrdenacaoCombo->addItem("Sem Ordenação", QString());
  ordem->addWidget(cbxOrdenacaoCombo, 0, 1);
  lblDeForma = new QLabel("de forma", this);
  ordem->addWidget(lblDeForma, 1, 0);
  cbxOrdenacaoAscDesc = new QComboBox(this);
  cbxOrdenacaoAscDesc->setObjectName("cbxOrdenacaoAscDesc");
  cbxOrdenacaoAscDesc->addItems({"Crescente", "Decrescente"});
  ordem->addWidget(cbxOrdenacaoAscDesc, 1, 1);
  ordem->addWidget(new QLabel("Km para Ranking", this), 2, 0);
  EdtKmAcima = new QLineEdit("0", this);
  EdtKmAcima->setObjectName("EdtKmAcima");
  // Digits only: a letter typed is dropped.
  EdtKmAcima->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), EdtKmAcima));
  ordem->addWidget(EdtKmAcima, 2, 1);
  meio->addLayout(ordem);
  meio->addStretch();
  raiz->addLayout(meio);
  std::tie(btnImprimir, btnCancelar) = relatorios::NovosBotoesImpressao(this, *raiz);
  tmrAtivar = new QTimer(this);
  tmrAtivar->setInterval(1000);
  tmrAtivar->setSingleShot(true);

  for (QWidget* w : std::initializer_list<QWidget*>{edtBuscaMacros, btnFiltrarGrade}) w->setToolTip("Pesquisar");
  connect(cbxOperacoes, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { cbxOperacoesChange(); });
  connect(cbxTipoRelatorio, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this](int) { cbxTipoRelatorioChange(); });
  connect(btnAplicarFiltroTipoRelatorio, &QPushButton::clicked, this, [this] { btnAplicarFiltroTipoRelatorioClick(); });
  connect(btnFiltrarGrade, &QPushButton::clicked, this, [this] { btnFiltrarGradeClick(); });
  relatorios::BuscarAoTeclarEnter(
      edtBuscaMacros, [this] { btnFiltrarGradeClick(); }, grdItensTelemetria,
      [this] { return modeloGrade_->rowCount(); });
  connect(grdItensTelemetria, &QTableView::clicked, this, [this](const QModelIndex& i) {
    grdItensTelemetriaCellClick(i.row(), grdItensTelemetria->horizontalHeader()->visualIndex(i.column()));
  });
  connect(grdItensTelemetria->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int coluna) { grdItensTelemetriaTitleClick(coluna); });
  connect(grdEventos, &QTableView::clicked, this, [this](const QModelIndex& i) {
    grdEventosCellClick(i.row(), grdEventos->horizontalHeader()->visualIndex(i.column()));
  });
  connect(grdEventos->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int coluna) { grdEventosTitleClick(grdEventos->horizontalHeader()->visualIndex(coluna)); });
  connect(cbxOrdenacaoCombo, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this](int) { cbxOrdenacaoComboChange(); });
  for (QRadioButton* r : {chkSintetico, chkPorEventos, chkAnalitico, chkporRanking, chkporRankingVinc})
    connect(r, &QRadioButton::toggled, this, [this](bool ligado) {
      if (ligado) TrocarVariante();
    });
  auto habilitar = [this] {
    const bool dia = crbNoDia->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{edtDiaDataIni, edtNoDiaHoraIni, edtNoDiaHoraFim})
      w->setEnabled(dia);
    for (QWidget* w :
         std::initializer_list<QWidget*>{edtPeriodoDataIni, edtPeriodoDataFim, edtPeriodoHoraIni, edtPeriodoHoraFim})
      w->setEnabled(!dia);
  };
  connect(crbNoDia, &QRadioButton::toggled, this, habilitar);
  // The period's start takes the end along; an end before the start takes the start back.
  connect(edtPeriodoDataIni, &QLineEdit::textEdited, this, [this] {
    if (LerData(edtPeriodoDataIni) && LerData(edtPeriodoDataFim)) edtPeriodoDataFim->setText(edtPeriodoDataIni->text());
  });
  connect(edtPeriodoDataFim, &QLineEdit::textEdited, this, [this] {
    const auto di = LerData(edtPeriodoDataIni), df = LerData(edtPeriodoDataFim);
    if (di && df && *df < *di) edtPeriodoDataIni->setText(edtPeriodoDataFim->text());
  });
  for (QLineEdit* e : {edtDiaDataIni, edtPeriodoDataIni, edtPeriodoDataFim, edtNoDiaHoraIni, edtNoDiaHoraFim,
                       edtPeriodoHoraIni, edtPeriodoHoraFim})
    e->installEventFilter(this);
  connect(tmrAtivar, &QTimer::timeout, this, [this] { tmrAtivarTimer(); });
  connect(cbxVinculacao, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) { cbxVinculacaoChange(); });
  connect(btnVinculacao, &QPushButton::clicked, this, [this] { btnVinculacaoClick(); });
  connect(grdPai, &QTableView::clicked, this, [this](const QModelIndex& i) {
    const int coluna = grdPai->horizontalHeader()->visualIndex(i.column());
    if (i.row() >= 0 && i.row() < cdsPai_.QuantidadeRegistros()) {
      cdsPai_.IrParaRegistro(i.row() + 1);
      cdsPaiAfterScroll();
    }
    grdPaiCellClick(i.row(), coluna);
  });
  connect(grdFilho, &QTableView::clicked, this, [this](const QModelIndex& i) {
    grdFilhoCellClick(i.row(), grdFilho->horizontalHeader()->visualIndex(i.column()));
  });
  connect(grdPai->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { grdPaiTitleClick(c); });
  connect(grdFilho->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { grdFilhoTitleClick(c); });
  // The check column stays first: a move from or to it is put back.
  for (QTableView* g : {grdPai, grdFilho}) {
    g->horizontalHeader()->setSectionsMovable(true);
    connect(g->horizontalHeader(), &QHeaderView::sectionMoved, this, [g](int, int de, int para) {
      if (de == 0 || para == 0) {
        const QSignalBlocker b(g->horizontalHeader());
        g->horizontalHeader()->moveSection(para, de);
      }
    });
  }
  connect(edtFiltroPai, &QLineEdit::textEdited, this, [this] { FiltrarPaiFilho(true); });
  connect(edtFiltroFilho, &QLineEdit::textEdited, this, [this] { FiltrarPaiFilho(false); });
  connect(pcRelatorio, &QTabWidget::currentChanged, this, [this](int) { pcRelatorioChange(); });
  for (QLineEdit* e : {edtDiaDataIni, edtPeriodoDataIni, edtPeriodoDataFim, edtNoDiaHoraIni, edtNoDiaHoraFim,
                       edtPeriodoHoraIni, edtPeriodoHoraFim})
    connect(e, &QLineEdit::textChanged, this, [this] { LimparVinculacao(); });
  connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });
  crbNoDia->setChecked(true);
  habilitar();
  async_ = ServidorDataBase_Async::CoServidorRelatorio_Async::Create(dm_.CanalTCP_DB());
}

TfrmRelatorioTelemetria::~TfrmRelatorioTelemetria() {
  grdItensTelemetria->setModel(nullptr);
  grdEventos->setModel(nullptr);
  grdPai->setModel(nullptr);
  grdFilho->setModel(nullptr);
}

void TfrmRelatorioTelemetria::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
  }
}

void TfrmRelatorioTelemetria::closeEvent(QCloseEvent* e) {
  // The run waiting holds the window's tables and dialog: it closes after its answer.
  if (aguardando_) {
    e->ignore();
    return;
  }
  TfrmFormSkin::closeEvent(e);
}

bool TfrmRelatorioTelemetria::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::FocusOut) {
    auto* edit = qobject_cast<QLineEdit*>(o);
    if (edit && edit->isEnabled()) {
      QString erro;
      if (edit == edtDiaDataIni || edit == edtPeriodoDataIni) {
        if (!LerData(edit)) erro = "Data inicial inválida!";
      } else if (edit == edtPeriodoDataFim) {
        if (!LerData(edit)) erro = "Data final inválida!";
      } else if (edit == edtNoDiaHoraIni || edit == edtPeriodoHoraIni) {
        if (!LerHora(edit)) erro = "Horário de Início é inválido";
      } else if (edit == edtNoDiaHoraFim || edit == edtPeriodoHoraFim) {
        if (!LerHora(edit)) erro = "Horário Fim é inválido";
      }
      if (!erro.isEmpty()) {
        Mensagem(erro, this);
        QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
      }
    }
  }
  return TfrmFormSkin::eventFilter(o, e);
}

void TfrmRelatorioTelemetria::FormShow() {
  cbxOrdenacaoAscDesc->setCurrentIndex(1);
  tmrAtivar->start();
  chkSintetico->setChecked(true);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct Restaurar {
    TfrmRelatorioTelemetria* j;
    ~Restaurar() {
      if (j->cbxOperacoes->count() > 0) {
        j->cbxOperacoes->setCurrentIndex(0);
        j->cbxOperacoesChange();
      }
      QApplication::restoreOverrideCursor();
    }
  } restaurar{this};
  for (const auto& [campo, rotulo] : TMontagemTelemetria::CamposOrdenacao())
    cbxOrdenacaoCombo->addItem(QString::fromStdString(rotulo), QString::fromStdString(campo));
  cbxOrdenacaoCombo->setCurrentIndex(1);

  tabelas::Tabela ops("Relatorios.Telemetria.Operacoes", dm_.RemoteAdapterRelatorios());
  ops.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  tabelas::Tabela tipos("Relatorios.Telemetria.TiposRelatorios", dm_.RemoteAdapterRelatorios());
  try {
    ops.Abrir();
    ops.OrdenarPor("DESCRICAO");
    const QSignalBlocker bloqueio(cbxOperacoes);
    for (ops.Primeiro(); !ops.Eof(); ops.Proximo()) {
      TOperacaoTelemetria op;
      op.Codigo = static_cast<int32_t>(ops.ValorCampo("CODIGO").ComoInteiro());
      tipos.Fechar();
      tipos.DefinirParametro("CODIGO_OPERACAO", op.Codigo);
      tipos.Abrir();
      for (tipos.Primeiro(); !tipos.Eof(); tipos.Proximo()) {
        const std::string id = Texto(tipos, "IDENTIFICADOR");
        if (id == "01") op.TemVeiculo = true;
        if (id == "02") op.TemMotorista = true;
        if (id == "03") {
          op.TemGrupo1 = true;
          op.DescricaoGrupo1 = Texto(tipos, "DESCRICAO");
        }
        if (id == "04") {
          op.TemGrupo2 = true;
          op.DescricaoGrupo2 = Texto(tipos, "DESCRICAO");
        }
      }
      tipos.Fechar();
      const auto& tipo = ops.ValorCampo("TIPO_TELEMETRIA_MOTORISTA");
      op.TipoTelemetriaMotorista = tipo.Nulo() ? 0 : static_cast<int>(tipo.ComoInteiro());
      op.UsaRFID = FlagVerdadeira(Texto(ops, "REL_TELE_MOTO_RFID"));
      op.UsaChaveEstrangeira = FlagVerdadeira(Texto(ops, "REL_TELE_MOTO_CHAVE_ESTRANGEIRA"));
      operacoes_.push_back(op);
      cbxOperacoes->addItem(QString::fromStdString(Texto(ops, "DESCRICAO")), op.Codigo);
    }
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioTelemetria.FormShow", false);
  }
  ops.Fechar();
}

void TfrmRelatorioTelemetria::tmrAtivarTimer() {
  tmrAtivar->stop();
  tabelas::Tabela ops("Relatorios.Telemetria.Operacoes", dm_.RemoteAdapterRelatorios());
  ops.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  int n = 0;
  try {
    ops.Abrir();
    n = ops.QuantidadeRegistros();
  } catch (const std::exception& e) {
    // A user whom the report is refused to has no operation for it either.
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioTelemetria.tmrAtivarTimer", false);
  }
  ops.Fechar();
  if (n == 0) {
    Mensagem("Estatística não disponível", this);
    close();
  }
}

const TOperacaoTelemetria* TfrmRelatorioTelemetria::Operacao() const {
  const int i = cbxOperacoes->currentIndex();
  return i >= 0 && i < static_cast<int>(operacoes_.size()) ? &operacoes_[static_cast<size_t>(i)] : nullptr;
}

int TfrmRelatorioTelemetria::TipoRelatorio() const {
  return cbxTipoRelatorio->currentIndex() < 0 ? -1 : cbxTipoRelatorio->currentData().toInt();
}

TVarianteTelemetria TfrmRelatorioTelemetria::Variante() const {
  if (chkPorEventos->isChecked()) return TVarianteTelemetria::SinteticoPorEventos;
  if (chkAnalitico->isChecked()) return TVarianteTelemetria::Analitico;
  if (chkporRanking->isChecked()) return TVarianteTelemetria::SinteticoPorRanking;
  if (chkporRankingVinc->isChecked() && PaginaVinculacao()) return TVarianteTelemetria::RankingDadosVinculados;
  return TVarianteTelemetria::Sintetico;
}

void TfrmRelatorioTelemetria::cbxOperacoesChange() {
  {
    const QSignalBlocker bloqueio(cbxTipoRelatorio);
    cbxTipoRelatorio->clear();
    if (const TOperacaoTelemetria* op = Operacao()) {
      if (op->TemVeiculo) cbxTipoRelatorio->addItem("Por Veículos", 0);
      if (op->TemMotorista) cbxTipoRelatorio->addItem("Por Motoristas", 1);
      if (op->TemGrupo1)
        cbxTipoRelatorio->addItem(QString("Por %1").arg(QString::fromStdString(op->DescricaoGrupo1)), 2);
      if (op->TemGrupo2)
        cbxTipoRelatorio->addItem(QString("Por %1").arg(QString::fromStdString(op->DescricaoGrupo2)), 3);
    }
    if (cbxTipoRelatorio->count() > 0) cbxTipoRelatorio->setCurrentIndex(0);
  }
  cbxTipoRelatorioChange();
  if (Variante() == TVarianteTelemetria::SinteticoPorEventos) CarregarEventosOperacao();
  CarregarVinculacoes();
}

// ---- linked-data page ------------------------------------------------------------------------

bool TfrmRelatorioTelemetria::PaginaVinculacao() const { return pcRelatorio->currentIndex() == 1; }

// The link lists back to empty, each grid on a new model: a model made over the columns of an
// earlier load must not see the next one.
void TfrmRelatorioTelemetria::EsvaziarVinculos(bool aberto) {
  grdPai->setModel(nullptr);
  grdFilho->setModel(nullptr);
  modeloPai_.reset();
  modeloFilho_.reset();
  for (tabelas::Tabela* t : {&cdsPai_, &cdsFilho_}) {
    t->DefinirFiltro("");
    t->DefinirFiltrado(false);
    t->OrdenarPor(std::vector<tabelas::CampoIndice>{});
    t->Fechar();
    tabelas::DefCampo marca{"SELECIONADO", TipoCampo::Texto, 1};
    marca.Rotulo = " ";
    marca.Largura = 3;
    t->CriarLocal({marca});
  }
  filtroFilhos_.clear();
  vinculosAbertos_ = aberto;
  modeloPai_ = std::make_unique<ModeloTabela>(cdsPai_);
  grdPai->setModel(modeloPai_.get());
  modeloFilho_ = std::make_unique<ModeloTabela>(cdsFilho_);
  grdFilho->setModel(modeloFilho_.get());
}

void TfrmRelatorioTelemetria::CarregarVinculacoes() {
  vinculacoes_.clear();
  EsvaziarVinculos(false);
  std::vector<std::string> textos;
  tabelas::Tabela q("Relatorios.Telemetria.Vinculacoes", dm_.RemoteAdapterRelatorios());
  try {
    if (const TOperacaoTelemetria* op = Operacao()) {
      q.DefinirParametro("CODIGO_OPERACAO", op->Codigo);
      q.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
      q.Abrir();
      q.OrdenarPor("DESCRICAO");
      for (q.Primeiro(); !q.Eof(); q.Proximo()) {
        TVinculacaoCombo v;
        v.Codigo = static_cast<int32_t>(q.ValorCampo("CODIGO").ComoInteiro());
        v.CodigoTabelaPai = static_cast<int32_t>(q.ValorCampo("CODIGO_TABELA_PAI").ComoInteiro());
        v.CodigoTabelaFilho = static_cast<int32_t>(q.ValorCampo("CODIGO_TABELA_FILHO").ComoInteiro());
        v.DescricaoTabelaPai = Texto(q, "DESCRICAO_TABELA_PAI");
        v.DescricaoTabelaFilho = Texto(q, "DESCRICAO_TABELA_FILHO");
        vinculacoes_.push_back(v);
        textos.push_back(Texto(q, "DESCRICAO"));
      }
    }
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioTelemetria.CarregarVinculacoes", false);
  }
  q.Fechar();
  {
    const QSignalBlocker b(cbxVinculacao);
    cbxVinculacao->clear();
    for (size_t i = 0; i < vinculacoes_.size() && i < textos.size(); ++i)
      cbxVinculacao->addItem(QString::fromStdString(textos[i]), static_cast<int>(i));
    cbxVinculacao->setCurrentIndex(vinculacoes_.empty() ? -1 : 0);
  }
  cbxVinculacaoChange();
}

void TfrmRelatorioTelemetria::cbxVinculacaoChange() {
  const int i = cbxVinculacao->currentIndex();
  const TVinculacaoCombo* v = i >= 0 && i < static_cast<int>(vinculacoes_.size()) ? &vinculacoes_[i] : nullptr;
  lblPai->setText(v ? QString::fromStdString(RotuloTabelaVinculo(v->DescricaoTabelaPai)) : QString("Pai"));
  lblFilho->setText(v ? QString::fromStdString(RotuloTabelaVinculo(v->DescricaoTabelaFilho)) : QString("Filho"));
}

void TfrmRelatorioTelemetria::btnVinculacaoClick() {
  const int i = cbxVinculacao->currentIndex();
  if (i < 0 || i >= static_cast<int>(vinculacoes_.size())) return;
  const TVinculacaoCombo v = vinculacoes_[i];
  // The period as the fields hold it, without the print checks.
  const bool dia = crbNoDia->isChecked();
  const auto di = LerData(dia ? edtDiaDataIni : edtPeriodoDataIni);
  const auto df = LerData(dia ? edtDiaDataIni : edtPeriodoDataFim);
  const auto hi = LerHora(dia ? edtNoDiaHoraIni : edtPeriodoHoraIni);
  const auto hf = LerHora(dia ? edtNoDiaHoraFim : edtPeriodoHoraFim);
  carregandoVinculacao_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct Restaurar {
    bool& carregando;
    ~Restaurar() {
      QApplication::restoreOverrideCursor();
      carregando = false;
    }
  } restaurar{carregandoVinculacao_};
  EsvaziarVinculos(false);
  // No model watches the tables while they get their new columns.
  grdPai->setModel(nullptr);
  grdFilho->setModel(nullptr);
  modeloPai_.reset();
  modeloFilho_.reset();
  bool carregou = false;
  if (di && df && hi && hf) {
    TServicosDesverticalizacao s;
    s.Db = dm_.RemoteAdapterDB();
    s.Log = &dm_.Log();
    s.SqlDinamico = [this](const std::string& pedido) { return dm_.ServidorDB().DesverticalizacaoSqlDinamico(pedido); };
    carregou = Desverticalizar(s, true, cdsPai_, cdsFilho_, v.Codigo, *di + *hi, *df + *hf, grdPai->width(),
                               grdFilho->width());
  }
  vinculosAbertos_ = carregou || cdsPai_.IndiceCampo("COD") >= 0;
  modeloPai_ = std::make_unique<ModeloTabela>(cdsPai_);
  grdPai->setModel(modeloPai_.get());
  modeloPai_->ConfigurarColunas(*grdPai);
  modeloFilho_ = std::make_unique<ModeloTabela>(cdsFilho_);
  grdFilho->setModel(modeloFilho_.get());
  modeloFilho_->ConfigurarColunas(*grdFilho);
  // Moved while loading: the children stay unfiltered until a parent row becomes current.
  cdsPai_.Ultimo();
  cdsPai_.Primeiro();
}

void TfrmRelatorioTelemetria::cdsPaiAfterScroll() {
  if (carregandoVinculacao_ || cdsPai_.Vazia() || cdsPai_.IndiceCampo("COD") < 0) return;
  const tabelas::Valor& cod = cdsPai_.ValorCampo("COD");
  if (cod.Nulo()) return;
  filtroFilhos_ = "CODIGO_PAI =" + tabelas::Citar(cod.ComoTexto());
  cdsFilho_.DefinirFiltro(filtroFilhos_);
  cdsFilho_.DefinirFiltrado(true);
  if (modeloFilho_) modeloFilho_->Recarregar();
  grdPai->viewport()->update();
}

void TfrmRelatorioTelemetria::FiltrarPaiFilho(bool pai) {
  if (cdsPai_.IndiceCampo("DESCRICAO") < 0 && cdsFilho_.IndiceCampo("DESCRICAO") < 0) return;
  const QString texto = (pai ? edtFiltroPai : edtFiltroFilho)->text();
  const bool vazio = texto.trimmed().isEmpty();
  const std::string padrao = "DESCRICAO LIKE " + tabelas::CitarContem(texto.toStdString());
  if (cdsPai_.IndiceCampo("DESCRICAO") >= 0) {
    cdsPai_.DefinirFiltro(vazio ? std::string() : padrao);
    cdsPai_.DefinirFiltrado(!vazio);
  }
  if (cdsFilho_.IndiceCampo("DESCRICAO") >= 0) {
    const std::string f = vazio ? filtroFilhos_ : (filtroFilhos_.empty() ? padrao : filtroFilhos_ + " AND " + padrao);
    cdsFilho_.DefinirFiltro(f);
    cdsFilho_.DefinirFiltrado(!f.empty());
  }
  modeloPai_->Recarregar();
  modeloFilho_->Recarregar();
}

void TfrmRelatorioTelemetria::MarcarLinha(tabelas::Tabela& t, const std::string& valor) {
  t.Editar();
  t.DefinirValor("SELECIONADO", tabelas::Valor(valor));
  t.Gravar();
}

void TfrmRelatorioTelemetria::grdPaiCellClick(int linha, int coluna) {
  if (coluna != 0 || cdsPai_.IndiceCampo("COD") < 0 || linha < 0 || linha >= cdsPai_.QuantidadeRegistros()) return;
  cdsPai_.IrParaRegistro(linha + 1);
  const std::string novo = Texto(cdsPai_, "SELECIONADO") == "T" ? "F" : "T";
  MarcarLinha(cdsPai_, novo);
  // The children shown are the current parent's: they follow it.
  for (cdsFilho_.Primeiro(); !cdsFilho_.Eof(); cdsFilho_.Proximo()) MarcarLinha(cdsFilho_, novo);
  cdsFilho_.Primeiro();
  todosFilhosMarcados_ = !cdsFilho_.Vazia() && Texto(cdsFilho_, "SELECIONADO") == "T";
  modeloPai_->Recarregar();
  modeloFilho_->Recarregar();
}

void TfrmRelatorioTelemetria::grdFilhoCellClick(int linha, int coluna) {
  if (coluna != 0 || cdsFilho_.IndiceCampo("CODIGO_PAI") < 0 || linha < 0 || linha >= cdsFilho_.QuantidadeRegistros())
    return;
  cdsFilho_.IrParaRegistro(linha + 1);
  const std::string novo = Texto(cdsFilho_, "SELECIONADO") == "T" ? "F" : "T";
  MarcarLinha(cdsFilho_, novo);
  // Ticking a child ticks its parent; unticking one never unticks the parent.
  if (novo == "T" && !Texto(cdsFilho_, "CODIGO_PAI").empty() && cdsPai_.NumeroRegistro() > 0) MarcarLinha(cdsPai_, "T");
  modeloFilho_->Recarregar();
  grdPai->viewport()->update();
}

void TfrmRelatorioTelemetria::grdPaiTitleClick(int coluna) {
  if (coluna == 0 && cdsPai_.IndiceCampo("COD") >= 0) {
    const std::string valor = todosPaisMarcados_ ? "F" : "T";
    for (cdsPai_.Primeiro(); !cdsPai_.Eof(); cdsPai_.Proximo()) {
      MarcarLinha(cdsPai_, valor);
      cdsPaiAfterScroll();
      for (cdsFilho_.Primeiro(); !cdsFilho_.Eof(); cdsFilho_.Proximo()) MarcarLinha(cdsFilho_, valor);
    }
    todosPaisMarcados_ = !todosPaisMarcados_;
    cdsPai_.Primeiro();
    cdsPaiAfterScroll();
  }
  modeloPai_->Recarregar();
  modeloFilho_->Recarregar();
}

void TfrmRelatorioTelemetria::grdFilhoTitleClick(int coluna) {
  if (coluna == 0 && cdsFilho_.IndiceCampo("CODIGO_PAI") >= 0) {
    const std::string valor = todosFilhosMarcados_ ? "F" : "T";
    for (cdsFilho_.Primeiro(); !cdsFilho_.Eof(); cdsFilho_.Proximo()) MarcarLinha(cdsFilho_, valor);
    todosFilhosMarcados_ = !todosFilhosMarcados_;
    if (!cdsFilho_.Vazia() && cdsPai_.NumeroRegistro() > 0) {
      cdsFilho_.Ultimo();
      MarcarLinha(cdsPai_, Texto(cdsFilho_, "SELECIONADO"));
    }
    cdsFilho_.Primeiro();
  }
  modeloPai_->Recarregar();
  modeloFilho_->Recarregar();
}

void TfrmRelatorioTelemetria::pcRelatorioChange() {
  const bool vinculacao = PaginaVinculacao();
  chkporRankingVinc->setVisible(vinculacao);
  if (!vinculacao) {
    if (chkporRankingVinc->isChecked()) chkSintetico->setChecked(true);
    cbxTipoRelatorioChange();
    return;
  }
  chkAnalitico->setEnabled(true);
  if (cdsPai_.IndiceCampo("COD") >= 0) {
    const std::string filtroPai = cdsPai_.Filtro(), filtroFilho = cdsFilho_.Filtro();
    const bool paiFiltrado = cdsPai_.Filtrado(), filhoFiltrado = cdsFilho_.Filtrado();
    cdsPai_.DefinirFiltrado(false);
    cdsFilho_.DefinirFiltrado(false);
    for (cdsPai_.Primeiro(); !cdsPai_.Eof(); cdsPai_.Proximo()) MarcarLinha(cdsPai_, "F");
    for (cdsFilho_.Primeiro(); !cdsFilho_.Eof(); cdsFilho_.Proximo()) MarcarLinha(cdsFilho_, "F");
    cdsPai_.DefinirFiltro(filtroPai);
    cdsPai_.DefinirFiltrado(paiFiltrado);
    cdsFilho_.DefinirFiltro(filtroFilho);
    cdsFilho_.DefinirFiltrado(filhoFiltrado);
    todosFilhosMarcados_ = false;
    cdsPai_.Primeiro();
    modeloPai_->Recarregar();
    modeloFilho_->Recarregar();
  }
}

void TfrmRelatorioTelemetria::LimparVinculacao() {
  if (carregandoVinculacao_ || !vinculosAbertos_) return;
  EsvaziarVinculos(false);
}

void TfrmRelatorioTelemetria::cbxTipoRelatorioChange() {
  relatorios::EsvaziarLocal(cdsGrade_);
  selecao_.clear();
  modeloGrade_->Recarregar();
  chkAnalitico->setEnabled(true);
  CbxTipoAnalitico->setEnabled(true);
  chkSintetico->setChecked(true);
  CbxTipoAnalitico->clear();
  switch (TipoRelatorio()) {
    case 0:
      chkAnalitico->setEnabled(false);
      CbxTipoAnalitico->setEnabled(false);
      break;
    case 1: CbxTipoAnalitico->setEnabled(false); break;
    case 2:
      CbxTipoAnalitico->addItem("Por Veículo", 0);
      CbxTipoAnalitico->addItem("Por Motorista", 1);
      CbxTipoAnalitico->addItem("Por Motorista e Veículo", 2);
      break;
    case 3: {
      CbxTipoAnalitico->addItem("Por Veículo", 0);
      CbxTipoAnalitico->addItem("Por Motorista", 1);
      // The type just above group 2 in the list (group 1 when the operation offers both).
      const int acima = cbxTipoRelatorio->currentIndex() - 1;
      CbxTipoAnalitico->addItem(acima >= 0 ? cbxTipoRelatorio->itemText(acima) : QString(), 3);
      break;
    }
    default: break;
  }
  if (CbxTipoAnalitico->count() > 0) CbxTipoAnalitico->setCurrentIndex(0);
}

void TfrmRelatorioTelemetria::btnAplicarFiltroTipoRelatorioClick() {
  relatorios::EsvaziarLocal(cdsGrade_);
  selecao_.clear();
  const TOperacaoTelemetria* op = Operacao();
  const int tipo = TipoRelatorio();
  if (!op || tipo < 0) {
    modeloGrade_->Recarregar();
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct Restaurar {
    ~Restaurar() { QApplication::restoreOverrideCursor(); }
  } restaurar;
  auto acrescentar = [this](const std::string& id, int64_t codigo, const std::string& descricao,
                            const std::string& rfid) {
    cdsGrade_.Acrescentar();
    cdsGrade_.DefinirValor("IDENTIFICADOR", id.size() > 150 ? id.substr(0, 150) : id);
    if (codigo != 0) cdsGrade_.DefinirValor("CODIGO", codigo);
    cdsGrade_.DefinirValor("DESCRICAO", descricao.size() > 300 ? descricao.substr(0, 300) : descricao);
    if (!rfid.empty()) cdsGrade_.DefinirValor("RFID", rfid);
    cdsGrade_.Gravar();
  };
  try {
    if (tipo == 0) {
      tabelas::Tabela q("Relatorios.Telemetria.TipoRel.FiltroVeiculo", dm_.RemoteAdapterRelatorios());
      q.DefinirParametro("OPERACAO", op->Codigo);
      q.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
      q.Abrir();
      for (q.Primeiro(); !q.Eof(); q.Proximo())
        acrescentar(Texto(q, "IDENTIFICADOR"), q.ValorCampo("CODIGO").ComoInteiro(), Texto(q, "DESCRICAO"), {});
    } else if (tipo == 1 && op->TipoTelemetriaMotorista == 0) {
      tabelas::Tabela q("Relatorios.Telemetria.Motoristas.Local", dm_.RemoteAdapterRelatorios());
      q.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
      q.Abrir();
      for (q.Primeiro(); !q.Eof(); q.Proximo()) {
        const std::string chave = Texto(q, "CHAVEESTRANGEIRA");
        // Without RFID a driver is known by his foreign key alone.
        if (!op->UsaRFID && chave.empty()) continue;
        acrescentar(chave, 0, Texto(q, "DESCRICAO"), Texto(q, "RFID"));
      }
    } else if (tipo == 1 && op->TipoTelemetriaMotorista != 1) {
      // Neither registry: nothing to list.
    } else {
      static const char* const kTipos[] = {"", "02", "03", "04"};
      tabelas::Tabela q("Relatorios.Telemetria.TipoRel.Moto.Grupo1.Grupo2", dm_.RemoteAdapterRelatorios());
      q.DefinirParametro("IDENTIFICADOR", std::string(kTipos[tipo]));
      q.DefinirParametro("CODIGO_OPERACAO", op->Codigo);
      q.Abrir();
      for (q.Primeiro(); !q.Eof(); q.Proximo()) acrescentar(Texto(q, "IDENTIFICADOR"), 0, Texto(q, "DESCRICAO"), {});
    }
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioTelemetria.btnAplicarFiltroTipoRelatorioClick", false);
  }
  cdsGrade_.Primeiro();
  modeloGrade_->Recarregar();
  modeloGrade_->ConfigurarColunas(*grdItensTelemetria);
  grdItensTelemetria->setColumnWidth(0, 22);
  grdItensTelemetria->setColumnWidth(1, 160);
  grdItensTelemetria->setColumnWidth(2, 330);
}

std::string TfrmRelatorioTelemetria::ChaveLinha(int linha) const {
  if (linha < 0 || linha >= cdsGrade_.QuantidadeRegistros()) return {};
  const TOperacaoTelemetria* op = Operacao();
  const bool porRfid = op && TipoRelatorio() == 1 && op->TipoTelemetriaMotorista == 0 && op->UsaRFID;
  const auto& v = cdsGrade_.ValorNaLinha(linha + 1, cdsGrade_.IndiceCampo(porRfid ? "RFID" : "IDENTIFICADOR"));
  return v.Nulo() ? std::string() : v.ComoTexto();
}

bool TfrmRelatorioTelemetria::NaSelecao(const std::string& chave) const {
  for (const auto& s : selecao_)
    if (s.first == chave) return true;
  return false;
}

void TfrmRelatorioTelemetria::Alternar(int linha) {
  const std::string chave = ChaveLinha(linha);
  for (auto i = selecao_.begin(); i != selecao_.end(); ++i)
    if (i->first == chave) {
      selecao_.erase(i);
      return;
    }
  int32_t veiculo = 0;
  if (TipoRelatorio() == 0) {
    const auto& v = cdsGrade_.ValorNaLinha(linha + 1, cdsGrade_.IndiceCampo("CODIGO"));
    if (!v.Nulo()) veiculo = static_cast<int32_t>(v.ComoInteiro());
  }
  selecao_.emplace_back(chave, veiculo);
}

void TfrmRelatorioTelemetria::RepintarGrade() { grdItensTelemetria->viewport()->update(); }

void TfrmRelatorioTelemetria::grdItensTelemetriaCellClick(int linha, int coluna) {
  if (!cdsGrade_.Ativa() || coluna != 0 || cdsGrade_.Vazia() || linha < 0 || linha >= cdsGrade_.QuantidadeRegistros())
    return;
  Alternar(linha);
  RepintarGrade();
}

void TfrmRelatorioTelemetria::grdItensTelemetriaTitleClick(int coluna) {
  const QString campo = modeloGrade_->Campo(coluna);
  if (campo == "DESCRICAO" || campo == "IDENTIFICADOR") {
    modeloGrade_->OrdenarPeloTitulo(coluna);
    cdsGrade_.Primeiro();
  } else if (campo == "SELECIONADO") {
    if (selecao_.empty()) {
      // Every row the grid shows: those the search hides stay out.
      for (int i = 0; i < cdsGrade_.QuantidadeRegistros(); ++i) Alternar(i);
    } else {
      selecao_.clear();
    }
    cdsGrade_.Primeiro();
  }
  RepintarGrade();
}

void TfrmRelatorioTelemetria::btnFiltrarGradeClick() {
  const std::string texto = edtBuscaMacros->text().toStdString();
  if (texto.empty()) {
    cdsGrade_.DefinirFiltrado(false);
  } else {
    const std::string padrao = tabelas::CitarContem(texto);
    cdsGrade_.DefinirFiltroSemCaixa(true);
    cdsGrade_.DefinirFiltro("IDENTIFICADOR LIKE " + padrao + " OR DESCRICAO LIKE " + padrao);
    cdsGrade_.DefinirFiltrado(true);
  }
  modeloGrade_->Recarregar();
  RepintarGrade();
}

void TfrmRelatorioTelemetria::TrocarVariante() {
  const TVarianteTelemetria v = Variante();
  const bool porEventos = v == TVarianteTelemetria::SinteticoPorEventos;
  EdtKmAcima->setEnabled(v != TVarianteTelemetria::Analitico);
  pcVeiculosSeleciona->setCurrentIndex(porEventos ? 1 : 0);
  pcVeiculosSeleciona->setVisible(porEventos);
  grdItensTelemetria->setMinimumHeight(porEventos ? 148 : 304);
  if (v == TVarianteTelemetria::SinteticoPorRanking || v == TVarianteTelemetria::RankingDadosVinculados) {
    const int i = cbxOrdenacaoCombo->findText("Pontuação Final");
    if (i >= 0) cbxOrdenacaoCombo->setCurrentIndex(i);
  } else if (cbxOrdenacaoCombo->count() > 1) {
    cbxOrdenacaoCombo->setCurrentIndex(1);
  }
  if (porEventos) CarregarEventosOperacao();
}

void TfrmRelatorioTelemetria::CarregarEventosOperacao() {
  relatorios::EsvaziarLocal(cdsEventosVeiculos_);
  if (const TOperacaoTelemetria* op = Operacao()) {
    tabelas::Tabela q("Relatorios.Telemetria.Eventos_Grid", dm_.RemoteAdapterRelatorios());
    q.DefinirParametro("CODIGO_OPERACAO", op->Codigo);
    try {
      q.Abrir();
      for (q.Primeiro(); !q.Eof(); q.Proximo()) {
        cdsEventosVeiculos_.Acrescentar();
        cdsEventosVeiculos_.DefinirValor("IDENTIFICADOR", q.ValorCampo("IDENTIFICADOR"));
        cdsEventosVeiculos_.DefinirValor("CODIGO_EVENTO", q.ValorCampo("CODIGOEVENTO"));
        const std::string d = Texto(q, "DESCRICAO_USUARIO");
        cdsEventosVeiculos_.DefinirValor("DESCRICAO", d.size() > 100 ? d.substr(0, 100) : d);
        cdsEventosVeiculos_.Gravar();
      }
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioTelemetria.chkPorEventosClick", false);
    }
  }
  cdsEventosVeiculos_.Primeiro();
  modeloEventos_->Recarregar();
  modeloEventos_->ConfigurarColunas(*grdEventos);
  grdEventos->setColumnWidth(0, 22);
}

void TfrmRelatorioTelemetria::grdEventosCellClick(int linha, int coluna) {
  if (cdsEventosVeiculos_.Vazia()) {
    Mensagem("É obrigatório selecionar pelo menos um veículo!", this);
    return;
  }
  if (coluna != 0 || linha < 0 || linha >= cdsEventosVeiculos_.QuantidadeRegistros()) return;
  cdsEventosVeiculos_.IrParaRegistro(linha + 1);
  const std::string id = IdentificadorNumerico(Texto(cdsEventosVeiculos_, "IDENTIFICADOR"));
  auto& s = cdsEventosSelecionados_;
  for (s.Primeiro(); !s.Eof(); s.Proximo())
    if (Texto(s, "IDENTIFICADOR") == id) {
      s.Excluir();
      grdEventos->viewport()->update();
      return;
    }
  if (s.QuantidadeRegistros() >= kMaximoEventos) {
    Mensagem(QString("Número Máximo de Eventos selecionados atingido! (%1)").arg(kMaximoEventos), this);
    return;
  }
  s.Acrescentar();
  s.DefinirValor("IDENTIFICADOR", id);
  s.DefinirValor("DESCRICAO", cdsEventosVeiculos_.ValorCampo("DESCRICAO"));
  s.Gravar();
  grdEventos->viewport()->update();
}

void TfrmRelatorioTelemetria::grdEventosTitleClick(int coluna) {
  if (coluna != 0) return;
  auto& s = cdsEventosSelecionados_;
  if (s.Vazia()) {
    for (cdsEventosVeiculos_.Primeiro(); !cdsEventosVeiculos_.Eof() && s.QuantidadeRegistros() < kMaximoEventos;
         cdsEventosVeiculos_.Proximo()) {
      s.Acrescentar();
      s.DefinirValor("IDENTIFICADOR", IdentificadorNumerico(Texto(cdsEventosVeiculos_, "IDENTIFICADOR")));
      s.DefinirValor("DESCRICAO", cdsEventosVeiculos_.ValorCampo("DESCRICAO"));
      s.Gravar();
    }
  } else {
    for (s.Primeiro(); !s.Vazia();) s.Excluir();
  }
  if (cdsEventosVeiculos_.Ativa() && !cdsEventosVeiculos_.Vazia()) cdsEventosVeiculos_.Primeiro();
  grdEventos->viewport()->update();
}

void TfrmRelatorioTelemetria::cbxOrdenacaoComboChange() {
  const bool ordenado = cbxOrdenacaoCombo->currentIndex() != 0;
  lblDeForma->setVisible(ordenado);
  cbxOrdenacaoAscDesc->setVisible(ordenado);
}

bool TfrmRelatorioTelemetria::LerPeriodo(TDateTime& inicio, TDateTime& fim) {
  const bool dia = crbNoDia->isChecked();
  QLineEdit* horaIni = dia ? edtNoDiaHoraIni : edtPeriodoHoraIni;
  QLineEdit* horaFim = dia ? edtNoDiaHoraFim : edtPeriodoHoraFim;
  const auto di = LerData(dia ? edtDiaDataIni : edtPeriodoDataIni);
  const auto df = LerData(dia ? edtDiaDataIni : edtPeriodoDataFim);
  if (!di) {
    Mensagem("Data inicial inválida!", this);
    (dia ? edtDiaDataIni : edtPeriodoDataIni)->setFocus();
    return false;
  }
  if (!df) {
    Mensagem("Data final inválida!", this);
    edtPeriodoDataFim->setFocus();
    return false;
  }
  const auto hi = LerHora(horaIni);
  if (!hi) {
    Mensagem("Horário de Início é inválido", this);
    horaIni->setFocus();
    return false;
  }
  const auto hf = LerHora(horaFim);
  if (!hf) {
    Mensagem("Horário Fim é inválido", this);
    horaFim->setFocus();
    return false;
  }
  if (*di == *df && *hi > *hf) {
    Mensagem("O horário de início não pode ser maior que o horário de fim da pesquisa", this);
    horaIni->setFocus();
    return false;
  }
  if (*di > *df) {
    Mensagem("Data inicial não pode ser maior do que a data final!", this);
    edtPeriodoDataFim->setFocus();
    return false;
  }
  inicio = *di + *hi;
  fim = *df + *hf;
  return true;
}

void TfrmRelatorioTelemetria::btnImprimirClick() {
  // A second "Imprimir" while a run waits does nothing: the run holds the tables and dialog.
  if (aguardando_) return;
  if (EdtKmAcima->text().isEmpty()) EdtKmAcima->setText("0");
  TDateTime inicio = 0, fim = 0;
  if (!LerPeriodo(inicio, fim)) return;
  const bool vinculacao = PaginaVinculacao();
  std::vector<TItemVinculado> vinculados;
  if (vinculacao) {
    // Closed lists (never loaded, or emptied by a period change) or nothing ticked: nothing to send.
    if (vinculosAbertos_) vinculados = ItensVinculados(cdsPai_, cdsFilho_, inicio, fim);
    if (vinculados.empty()) {
      Mensagem("É necessário escolher um item da Grade!", this);
      return;
    }
  } else if (selecao_.empty()) {
    Mensagem("É necessário escolher um item da Grade!", this);
    return;
  }
  const TOperacaoTelemetria* escolhida = Operacao();
  if (!escolhida) return;
  // The options are read now: what changes during the wait does not reach this run.
  const TOperacaoTelemetria op = *escolhida;
  const TVarianteTelemetria variante = Variante();
  // The linked page reports drivers: as linked records in the synthetic variants, as drivers in
  // the analytic one and in the linked ranking.
  const int tipo =
      !vinculacao ? TipoRelatorio()
      : variante == TVarianteTelemetria::Analitico || variante == TVarianteTelemetria::RankingDadosVinculados
          ? static_cast<int>(sdb::TipoRelatorioTelemetria_Motorista)
          : static_cast<int>(sdb::TipoRelatorioTelemetria_Vinculacao_Motorista);
  TOpcoesTelemetria o;
  o.Variante = variante;
  o.KmRanking = EdtKmAcima->text().toInt();
  for (cdsEventosSelecionados_.Primeiro(); !cdsEventosSelecionados_.Eof(); cdsEventosSelecionados_.Proximo())
    o.Escolhidos.insert(Texto(cdsEventosSelecionados_, "IDENTIFICADOR"));
  o.Ordenacao = cbxOrdenacaoCombo->currentData().toString().toStdString();
  o.Decrescente = cbxOrdenacaoAscDesc->currentIndex() == 1;
  o.Inicio = inicio;
  o.Fim = fim;
  o.Operacao = cbxOperacoes->currentText().toStdString();
  o.FormatarDuracao = [](double dias) { return cliente::FormatarDuracao(dias); };

  auto req = std::make_unique<sdb::TTelemetria>();
  req->TipoRelatorio = static_cast<sdb::TipoRelatorioTelemetria>(tipo);
  if (vinculacao) {
    for (const TItemVinculado& v : vinculados) {
      auto item = std::make_unique<sdb::TItemTelemetria>();
      item->identificador = v.Identificador;
      item->Codigo_Pai = v.CodigoPai;
      item->DtIni = v.DtIni;
      item->DtFim = v.DtFim;
      req->GetItensTelemetria().Add(std::move(item));
    }
  } else {
    for (const auto& [chave, veiculo] : selecao_) {
      auto item = std::make_unique<sdb::TItemTelemetria>();
      item->identificador = chave;
      item->codigoVeiculo = veiculo;
      req->GetItensTelemetria().Add(std::move(item));
    }
  }
  auto& tp = req->GetTipoProcessamento();
  tp.analitico = variante == TVarianteTelemetria::Analitico;
  tp.sintetico = !tp.analitico;
  tp.tipoAnalitico = (tipo == 2 || tipo == 3) && tp.analitico
                         ? static_cast<sdb::TipoRelatorioAnalitico>(CbxTipoAnalitico->currentData().toInt())
                         : sdb::TipoRelatorioAnalitico_Veiculo;
  const sdb::TipoRelatorioAnalitico tp_analitico = tp.tipoAnalitico;
  req->DataHoraIni = inicio;
  req->DataHoraFim = fim;
  req->CodigoOperacao = op.Codigo;
  requisicao_ = std::move(req);

  grdItensTelemetria->setEnabled(false);
  montagem_.Esvaziar();
  bool semDados = false;
  struct Limpeza {
    TfrmRelatorioTelemetria* j;
    bool& semDados;
    ~Limpeza() {
      j->grdItensTelemetria->setEnabled(true);
      j->RepintarGrade();
      if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
      if (semDados) relatorios::SemDadosParaImpressao(j);
    }
  } limpeza{this, semDados};
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // A request that fails reaches the program's error handler; the clean-up runs on the way out.
  const std::unique_ptr<sdb::ListaEstatisticos> resposta = AguardarRelatorio(*requisicao_);
  if (!resposta || resposta->GetCount() == 0) {
    semDados = true;
    return;
  }
  buscas_.Limpar();
  TContextoDescricao contexto{
      op, tipo, variante, vinculacao, static_cast<int>(tp_analitico), lblPai->text().toStdString()};
  o.Descrever = [this, contexto](const sdb::TEstatistico& e) { return Descrever(e, contexto); };
  if (!montagem_.Montar(*resposta, o, [this](const std::string& m) { Mensagem(QString::fromStdString(m), this); })) {
    semDados = true;
    return;
  }
  QApplication::restoreOverrideCursor();
  Imprimir(variante);
}

std::unique_ptr<sdb::ListaEstatisticos> TfrmRelatorioTelemetria::AguardarRelatorio(const sdb::TTelemetria& requisicao) {
  aguarde_ = new TfrmAguarde(this);
  aguardando_ = true;
  progressoMostrado_ = false;
  struct Fim {
    TfrmRelatorioTelemetria* j;
    ~Fim() {
      j->aguarde_->SetPermitirFechar(true);
      j->aguarde_->Esconder();
      j->aguarde_->Fechar();
      j->aguarde_->deleteLater();
      j->aguarde_ = nullptr;
      j->aguardando_ = false;
    }
  } fim{this};
  async_->Invoke_MontarRelatorioTelemetria(&requisicao);
  // The answer is looked for often, the progress asked every 500 ms; the window is painted and
  // answers meanwhile.
  QEventLoop laco;
  QTimer resposta, progresso;
  const auto limite = std::chrono::steady_clock::now() + async_->RequestTimeout();
  connect(&resposta, &QTimer::timeout, &laco, [&] {
    if (async_->AnswerReceived() || std::chrono::steady_clock::now() >= limite) laco.quit();
  });
  connect(&progresso, &QTimer::timeout, &laco, [&] {
    try {
      const auto p = dm_.ServidorRelatorio().GetProgressoRelatorioTelemetria();
      if (p && p->TotalProgresso > 0 && !progressoMostrado_) {
        progressoMostrado_ = true;
        aguarde_->SetPermitirFechar(false);
        aguarde_->Mostrar(p->TotalProgresso);
        aguarde_->SetMensagem("Processando Relatório");
      }
      if (p && progressoMostrado_) aguarde_->Progresso->setValue(p->Progresso);
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, "Erro na chamada progresso.", false);
    }
    if (AposProgresso) AposProgresso();
  });
  resposta.start(20);
  progresso.start(500);
  laco.exec();
  return async_->Retrieve_MontarRelatorioTelemetria();
}

// ---- descriptions -----------------------------------------------------------------------------

std::string MaiusculasSimples(const std::string& nome) { return plataforma::MaiusculasPt(nome); }

void TfrmRelatorioTelemetria::TBuscasDescricao::Limpar() {
  veiculos.reset();
  veiculosOperacao.reset();
  motoristasLocal.reset();
  motoristasIntegracao.reset();
  grupos1.reset();
}

// A remote look-up read once per run, the first time a description needs it; a failure leaves it
// empty (the descriptions it feeds stay empty) and is logged.
template <class Preencher>
const std::vector<TfrmRelatorioTelemetria::TRegistroBusca>& TfrmRelatorioTelemetria::Busca(
    std::optional<std::vector<TRegistroBusca>>& cache, const char* nome, Preencher&& preencher) {
  if (cache) return *cache;
  cache.emplace();
  tabelas::Tabela q(nome, dm_.RemoteAdapterRelatorios());
  try {
    preencher(q);
    q.Abrir();
    for (q.Primeiro(); !q.Eof(); q.Proximo()) {
      TRegistroBusca r;
      const auto& codigo = q.IndiceCampo("CODIGO") >= 0 ? q.ValorCampo("CODIGO") : tabelas::Valor();
      r.Codigo = codigo.Nulo() ? 0 : codigo.ComoInteiro();
      r.Identificador = Texto(q, "IDENTIFICADOR");
      r.Descricao = Texto(q, "DESCRICAO");
      r.Chave = Texto(q, "CHAVEESTRANGEIRA");
      r.Rfid = Texto(q, "RFID");
      cache->push_back(std::move(r));
    }
  } catch (const std::exception& x) {
    dm_.Log().AdicionarErroCritico(&x, std::string("TfrmRelatorioTelemetria.Descricao.") + nome, false);
  }
  q.Fechar();
  return *cache;
}

std::string TfrmRelatorioTelemetria::TextoVeiculo(int32_t codigo, bool daOperacao, int32_t operacao) {
  const auto& lista =
      daOperacao ? Busca(buscas_.veiculosOperacao, "Relatorios.Telemetria.TipoRel.FiltroVeiculo",
                         [&](tabelas::Tabela& q) {
                           q.DefinirParametro("OPERACAO", operacao);
                           q.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
                         })
                 : Busca(buscas_.veiculos, "Relatorios.Telemetria.TipoRel.Veiculo",
                         [&](tabelas::Tabela& q) { q.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario()); });
  std::string id, descricao;
  for (const auto& r : lista)
    if (r.Codigo == codigo) {
      id = r.Identificador;
      descricao = r.Descricao;
      break;
    }
  return "Veículo: " + id + " - " + descricao;
}

std::string TfrmRelatorioTelemetria::TextoMotoristaGrupo(const std::string& motorista, const TOperacaoTelemetria& op,
                                                         bool soChave) {
  std::string chave, nome;
  if (op.TipoTelemetriaMotorista == 0) {
    const auto& lista = Busca(buscas_.motoristasLocal, "Relatorios.Telemetria.Motoristas.Local",
                              [&](tabelas::Tabela& q) { q.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa()); });
    const bool porChave = soChave || op.UsaChaveEstrangeira, porRfid = !soChave && op.UsaRFID;
    for (const auto& r : lista)
      if ((porChave && r.Chave == motorista) || (porRfid && r.Rfid == motorista)) {
        chave = r.Chave;
        nome = r.Descricao;
        break;
      }
  } else if (op.TipoTelemetriaMotorista == 1) {
    const auto& lista = Busca(buscas_.motoristasIntegracao, "Relatorios.Telemetria.TipoRel.Moto.Grupo1.Grupo2",
                              [&](tabelas::Tabela& q) {
                                q.DefinirParametro("IDENTIFICADOR", std::string("02"));
                                q.DefinirParametro("CODIGO_OPERACAO", op.Codigo);
                              });
    for (const auto& r : lista)
      if (r.Identificador == motorista) {
        chave = r.Identificador;
        nome = r.Descricao;
        break;
      }
  }
  return "Motorista : " + chave + " - " + nome;
}

std::string TfrmRelatorioTelemetria::TextoGrupo1(const std::string& grupo, const TOperacaoTelemetria& op) {
  const auto& lista =
      Busca(buscas_.grupos1, "Relatorios.Telemetria.TipoRel.Moto.Grupo1.Grupo2", [&](tabelas::Tabela& q) {
        q.DefinirParametro("IDENTIFICADOR", std::string("03"));
        q.DefinirParametro("CODIGO_OPERACAO", op.Codigo);
      });
  std::string id, descricao;
  for (const auto& r : lista)
    if (r.Identificador == grupo) {
      id = r.Identificador;
      descricao = r.Descricao;
      break;
    }
  return op.DescricaoGrupo1 + " : " + id + " - " + descricao;
}

bool TfrmRelatorioTelemetria::LinhaPai(const std::string& cod, TRegistroBusca& pai) {
  if (cod.empty() || cdsPai_.IndiceCampo("COD") < 0) return false;
  const int c = cdsPai_.IndiceCampo("COD"), cId = cdsPai_.IndiceCampo("IDENTIFICADOR"),
            cDesc = cdsPai_.IndiceCampo("DESCRICAO");
  const bool filtrado = cdsPai_.Filtrado();
  cdsPai_.DefinirFiltrado(false);
  bool achou = false;
  for (int i = 1; i <= cdsPai_.QuantidadeRegistros() && !achou; ++i) {
    const auto& v = cdsPai_.ValorNaLinha(i, c);
    if (v.Nulo() || v.ComoTexto() != cod) continue;
    achou = true;
    auto texto = [&](int col) {
      if (col < 0) return std::string();
      const auto& x = cdsPai_.ValorNaLinha(i, col);
      return x.Nulo() ? std::string() : x.ComoTexto();
    };
    pai.Identificador = texto(cId);
    // A parent table without a description column is named by its code.
    pai.Descricao = cDesc >= 0 ? texto(cDesc) : cod;
  }
  cdsPai_.DefinirFiltrado(filtrado);
  return achou;
}

bool TfrmRelatorioTelemetria::LinhaFilho(const std::string& retorno, const std::string& codigoPai,
                                         TRegistroBusca& filho) {
  if (cdsFilho_.IndiceCampo("CAMPO_RETORNO") < 0) return false;
  const bool filtrado = cdsFilho_.Filtrado();
  cdsFilho_.DefinirFiltrado(false);
  auto texto = [this](int linha, const char* campo) {
    const int col = cdsFilho_.IndiceCampo(campo);
    if (col < 0) return std::string();
    const auto& x = cdsFilho_.ValorNaLinha(linha, col);
    return x.Nulo() ? std::string() : x.ComoTexto();
  };
  // The child under the answer's parent first: a record linked to two parents names each one's.
  int achou = 0;
  for (int i = 1; i <= cdsFilho_.QuantidadeRegistros(); ++i) {
    if (texto(i, "CAMPO_RETORNO") != retorno) continue;
    if (achou == 0) achou = i;
    if (!codigoPai.empty() && texto(i, "CODIGO_PAI") == codigoPai) {
      achou = i;
      break;
    }
  }
  if (achou > 0) {
    filho.Identificador = texto(achou, "IDENTIFICADOR");
    filho.Chave = texto(achou, "CHAVEESTRANGEIRA");
    filho.Descricao = texto(achou, "DESCRICAO");
    filho.Rfid = texto(achou, "CODIGO_FILHO");
    filho.Pai = texto(achou, "CODIGO_PAI");
  }
  cdsFilho_.DefinirFiltrado(filtrado);
  return achou > 0;
}

TDescricaoTelemetria TfrmRelatorioTelemetria::Descrever(const sdb::TEstatistico& e, const TContextoDescricao& c) {
  TDescricaoTelemetria d;
  const TOperacaoTelemetria& op = c.Operacao;
  const TVarianteTelemetria variante = c.Variante;
  const std::string rotuloPai = c.RotuloPai, paiMaiusculas = MaiusculasSimples(c.RotuloPai);
  if (c.Vinculacao && variante == TVarianteTelemetria::RankingDadosVinculados) {
    // The linked child whose return field is the answer's driver key, whatever the child search shows.
    TRegistroBusca filho;
    if (LinhaFilho(e.Motorista, e.Codigo_Pai, filho)) {
      d.Identificador = cdsFilho_.IndiceCampo("CHAVEESTRANGEIRA") >= 0 ? filho.Chave
                        : cdsFilho_.IndiceCampo("IDENTIFICADOR") >= 0  ? filho.Identificador
                                                                       : filho.Rfid;
      d.Descricao = filho.Descricao;
    }
    tituloRanking_ = "Motorista";
    return d;
  }
  if (c.Vinculacao && c.Tipo == static_cast<int>(sdb::TipoRelatorioTelemetria_Motorista)) {
    // The analytic driver rows of linked records: the parent, the driver as his record names him,
    // the vehicle.
    TRegistroBusca pai, filho, paiDoFilho;
    if (!LinhaPai(e.Codigo_Pai, pai)) return d;
    const std::string veiculo = TextoVeiculo(e.CodigoVeiculo, false, op.Codigo);
    std::string motorista;
    if (LinhaFilho(e.Motorista, e.Codigo_Pai, filho)) {
      LinhaPai(filho.Pai, paiDoFilho);
      motorista = cdsFilho_.IndiceCampo("IDENTIFICADOR") >= 0      ? filho.Identificador + " - " + filho.Descricao
                  : cdsFilho_.IndiceCampo("CHAVEESTRANGEIRA") >= 0 ? filho.Chave + " - " + filho.Descricao
                                                                   : filho.Descricao;
    }
    std::string texto = paiMaiusculas + " : ";
    if (cdsPai_.IndiceCampo("IDENTIFICADOR") >= 0) texto += paiDoFilho.Identificador + " - ";
    texto += paiDoFilho.Descricao + " - " + MaiusculasSimples("Motorista") + ": " + motorista + "  " + veiculo;
    d.Descricao = texto;
    return d;
  }
  if (c.Vinculacao) {
    // Linked records reported as such: each row is a parent's.
    TRegistroBusca pai;
    if (!LinhaPai(e.Codigo_Pai, pai)) return d;
    const bool temId = cdsPai_.IndiceCampo("IDENTIFICADOR") >= 0;
    switch (variante) {
      case TVarianteTelemetria::SinteticoPorEventos:
        d.Descricao = pai.Descricao;
        tituloEventos_ = paiMaiusculas;
        break;
      case TVarianteTelemetria::SinteticoPorRanking:
        d.Identificador = temId ? pai.Identificador : std::string();
        d.Descricao = pai.Descricao;
        tituloRanking_ = rotuloPai;
        break;
      default:
        d.Descricao = paiMaiusculas + " : " + (temId ? pai.Identificador + " - " : std::string()) + pai.Descricao;
        break;
    }
    return d;
  }
  // The grid row of the answer row: by vehicle code, driver key or group value.
  const int cId = cdsGrade_.IndiceCampo("IDENTIFICADOR"), cDesc = cdsGrade_.IndiceCampo("DESCRICAO"),
            cCodigo = cdsGrade_.IndiceCampo("CODIGO"), cRfid = cdsGrade_.IndiceCampo("RFID");
  const bool filtrado = cdsGrade_.Filtrado();
  cdsGrade_.DefinirFiltrado(false);
  auto texto = [this](int linha, int col) {
    const auto& v = cdsGrade_.ValorNaLinha(linha, col);
    return v.Nulo() ? std::string() : v.ComoTexto();
  };
  std::string motorista = e.Motorista;
  // A driver known by RFID is named by the row whose RFID it is.
  if (c.Tipo == 1 && op.UsaRFID && !motorista.empty())
    for (int i = 1; i <= cdsGrade_.QuantidadeRegistros(); ++i)
      if (texto(i, cRfid) == motorista) {
        motorista = texto(i, cId);
        break;
      }
  bool achou = false;
  std::string gradeId, gradeDescricao;
  for (int i = 1; i <= cdsGrade_.QuantidadeRegistros() && !achou; ++i) {
    switch (c.Tipo) {
      case 0: {
        const auto& v = cdsGrade_.ValorNaLinha(i, cCodigo);
        achou = !v.Nulo() && v.ComoInteiro() == e.CodigoVeiculo;
        break;
      }
      case 1: achou = texto(i, cId) == motorista; break;
      case 2: achou = texto(i, cId) == e.Grupo_1; break;
      case 3: achou = texto(i, cId) == e.Grupo_2; break;
      default: break;
    }
    if (achou) {
      gradeId = texto(i, cId);
      gradeDescricao = texto(i, cDesc);
    }
  }
  cdsGrade_.DefinirFiltrado(filtrado);
  if (!achou) return d;
  const bool linhaPropria =
      variante == TVarianteTelemetria::SinteticoPorEventos || variante == TVarianteTelemetria::SinteticoPorRanking;
  if (linhaPropria) {
    // The ranking's description heading names what is ranked; groups keep the last one set.
    if (c.Tipo == 0) tituloRanking_ = tituloEventos_ = "Veículo";
    if (c.Tipo == 1) tituloRanking_ = tituloEventos_ = "Motorista";
    if (c.Tipo == 2 && variante == TVarianteTelemetria::SinteticoPorEventos) tituloEventos_ = op.DescricaoGrupo1;
    if (c.Tipo == 3 && variante == TVarianteTelemetria::SinteticoPorEventos) tituloEventos_ = op.DescricaoGrupo2;
    d.Identificador = gradeId;
    d.Descricao = gradeDescricao;
    return d;
  }
  const bool analitico = variante == TVarianteTelemetria::Analitico;
  const std::string quantidade = " - " + std::to_string(e.QtdeVeiculosMotoristas) + " Veículo(s)";
  switch (c.Tipo) {
    case 0: d.Descricao = "Veículo: " + gradeId + " - " + gradeDescricao; break;
    case 1:
      d.Descricao = "Motorista: " + gradeId + " - " + gradeDescricao +
                    (analitico ? " - " + TextoVeiculo(e.CodigoVeiculo, false, op.Codigo) : quantidade);
      break;
    case 2:
    case 3: {
      const bool g1 = c.Tipo == 2;
      const std::string g = (g1 ? op.DescricaoGrupo1 : op.DescricaoGrupo2) + " : " + gradeId + " - " + gradeDescricao;
      if (!analitico) {
        d.Descricao = g + quantidade;
        break;
      }
      switch (c.TipoAnalitico) {
        case sdb::TipoRelatorioAnalitico_Veiculo:
          d.Descricao = g + " - " + TextoVeiculo(e.CodigoVeiculo, true, op.Codigo);
          break;
        case sdb::TipoRelatorioAnalitico_Motorista:
          // Group 2 knows its drivers by their foreign key only.
          d.Descricao = g + " - " + TextoMotoristaGrupo(e.Motorista, op, !g1);
          break;
        case sdb::TipoRelatorioAnalitico_Motorista_Veiculo:
          d.Descricao = g + " - " + TextoMotoristaGrupo(e.Motorista, op, false) + " - " +
                        TextoVeiculo(e.CodigoVeiculo, false, op.Codigo);
          break;
        case sdb::TipoRelatorioAnalitico_Grupo_1: d.Descricao = g + " - " + TextoGrupo1(e.Grupo_1, op); break;
        default: d.Descricao = g; break;
      }
      break;
    }
    default: break;
  }
  d.Identificador = gradeId;
  return d;
}

void TfrmRelatorioTelemetria::ImprimirRanking() {
  auto& m = montagem_;
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioTelemetria", "pprRelatorioRanking");
  rel->VincularPipeline("pplRelatorioVeiculos", m.cdsVeiculos);
  TRelatorioBandas* r = rel.get();
  rel->Registrar("pprRelatorioRankingBeforePrint",
                 [this, r](TEvento&) { logoRanking_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  RegistrarCabecalho(*rel);
  rel->Registrar("lblDescricaoGetText", [this](TEvento& e) { e.Texto = QString::fromStdString(tituloRanking_); });
  // The rows print in the item table's order: a row's position is its place in it.
  rel->Registrar("ppPosicaoGetText", [&m](TEvento& e) { e.Texto = QString::number(m.cdsVeiculos.NumeroRegistro()); });
  rel->Registrar("ppPontuacaoGetText", [&m](TEvento& e) {
    const int64_t pk = m.cdsVeiculos.ValorCampo("PK").ComoInteiro();
    auto& est = m.cdsEstatisticos;
    for (int i = 1; i <= est.QuantidadeRegistros(); ++i)
      if (est.ValorNaLinha(i, est.IndiceCampo("PK")).ComoInteiro() == pk) {
        const auto& v = est.ValorNaLinha(i, est.IndiceCampo("PONTUACAO"));
        e.Texto = QString::fromStdString(TMontagemEstatisticoAVL::TextoDecimal(v.Nulo() ? 0 : v.ComoDecimal()));
        return;
      }
    e.Texto.clear();
  });
  // The shading goes on from the lines the window printed before.
  rel->Registrar("ppRegion2Print", [this](TEvento& e) {
    ++contadorLinhas_;
    e.Cor = contadorLinhas_ % 2 == 1 ? QColor(0xE6, 0xE6, 0xE6) : QColor(Qt::white);
  });
  m.cdsVeiculos.Primeiro();
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

void TfrmRelatorioTelemetria::ImprimirRankingVinculado() {
  auto& m = montagem_;
  // Each parent's heading: its table's label and its description, its identifier before it when
  // the table has one.
  const bool temId = cdsPai_.IndiceCampo("IDENTIFICADOR") >= 0;
  const std::string rotulo = lblPai->text().toStdString();
  auto cabecalho = [this, temId, rotulo](const std::string& cod) {
    TRegistroBusca pai;
    if (!LinhaPai(cod, pai)) return std::string();
    return rotulo + " : " + (temId ? pai.Identificador + " - " : std::string()) + pai.Descricao;
  };
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioTelemetria", "ppRelatorioRankingDadosVinc");
  rel->VincularPipeline("pplRelatorioVeiculos", m.cdsVeiculos);
  TRelatorioBandas* r = rel.get();
  rel->Registrar("ppRelatorioRankingDadosVincBeforePrint",
                 [this, r](TEvento&) { logoRankingVinc_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  RegistrarCabecalho(*rel);
  rel->Registrar("ppDbTxtCodigo_PaiGetText", [&m, cabecalho](TEvento& e) {
    const std::string texto = cabecalho(Texto(m.cdsVeiculos, "CODIGO_PAI"));
    if (!texto.empty()) e.Texto = QString::fromStdString(texto);
  });
  // Positions restart under each parent.
  rel->Registrar("ppGroupHeaderBand1AfterPrint", [this](TEvento&) { posicaoVinc_ = 0; });
  rel->Registrar("ppPosicaoVincGetText", [this](TEvento& e) { e.Texto = QString::number(++posicaoVinc_); });
  rel->Registrar("ppPontuacaoGetText", [&m](TEvento& e) {
    const int64_t pk = m.cdsVeiculos.ValorCampo("PK").ComoInteiro();
    auto& est = m.cdsEstatisticos;
    for (int i = 1; i <= est.QuantidadeRegistros(); ++i)
      if (est.ValorNaLinha(i, est.IndiceCampo("PK")).ComoInteiro() == pk) {
        const auto& v = est.ValorNaLinha(i, est.IndiceCampo("PONTUACAO"));
        e.Texto = QString::fromStdString(TMontagemEstatisticoAVL::TextoDecimal(v.Nulo() ? 0 : v.ComoDecimal()));
        return;
      }
    e.Texto.clear();
  });
  rel->Registrar("ppRegion3Print", [this](TEvento& e) {
    ++contadorLinhas_;
    e.Cor = contadorLinhas_ % 2 == 1 ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white);
  });
  posicaoVinc_ = 0;
  m.cdsVeiculos.Primeiro();
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

void TfrmRelatorioTelemetria::RegistrarCabecalho(TRelatorioBandas& rel) {
  // The page header prints before any row is current: the run's operation and period are those
  // of its first item.
  const std::pair<const char*, const char*> campos[] = {{"OPERACAO_DESC", nullptr},
                                                        {"DATAHORA_INICIO", "dd/mm/yyyy h:nn"},
                                                        {"DATAHORA_TERMINO", "dd/mm/yyyy hh:nn"},
                                                        {"ITINERARIO_INICIO", "dd/mm/yyyy hh:nn"},
                                                        {"ITINERARIO_FIM", "dd/mm/yyyy hh:nn"}};
  for (const auto& [campo, formato] : campos)
    rel.Registrar(QString("Cabecalho.%1").arg(campo), [this, campo, formato](TEvento& e) {
      const auto& t = montagem_.cdsVeiculos;
      e.Texto.clear();
      if (t.Vazia()) return;
      const auto& v = t.ValorNaLinha(1, t.IndiceCampo(campo));
      if (v.Nulo()) return;
      e.Texto = QString::fromStdString(formato ? plataforma::FormatDateTime(formato, v.ComoDecimal()) : v.ComoTexto());
    });
}

int TfrmRelatorioTelemetria::LinhaEstatistica() const {
  const auto& m = montagem_;
  const int64_t pk = m.cdsVeiculos.ValorCampo("PK").ComoInteiro();
  const auto& est = m.cdsEstatisticos;
  const int c = est.IndiceCampo("PK");
  for (int i = 1; i <= est.QuantidadeRegistros(); ++i)
    if (est.ValorNaLinha(i, c).ComoInteiro() == pk) return i;
  return 0;
}

void TfrmRelatorioTelemetria::ImprimirPorEventos() {
  auto& m = montagem_;
  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioTelemetria", "pprRelatorioReferenciaPorLinha");
  rel->VincularPipeline("pplRelatorioVeiculos", m.cdsVeiculos);
  TRelatorioBandas* r = rel.get();
  rel->Registrar("pprRelatorioReferenciaPorLinhaBeforePrint",
                 [this, r](TEvento&) { logoPorLinha_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  // The variant is not "Sintético" nor "Analítico": the design title stays.
  rel->Registrar("TituloGetText", [](TEvento&) {});
  RegistrarCabecalho(*rel);
  rel->Registrar("lblDescRelEventosGetText", [this](TEvento& e) { e.Texto = QString::fromStdString(tituloEventos_); });
  // The item's first statistics row, in the texts of the line.
  auto valor = [this](const char* campo) -> std::optional<double> {
    const int linha = LinhaEstatistica();
    if (linha == 0) return std::nullopt;
    const auto& est = montagem_.cdsEstatisticos;
    const auto& v = est.ValorNaLinha(linha, est.IndiceCampo(campo));
    return v.Nulo() ? 0.0 : v.ComoDecimal();
  };
  using TFormato = std::function<std::string(double)>;
  const TFormato duracao = [](double v) { return TextoDuracao(v); };
  const TFormato velocidade = [](double v) { return plataforma::FormatFloat("##0.0", v); };
  const TFormato vezes = [](double v) { return plataforma::FormatFloat("0", v) + " x"; };
  const TFormato percentual = [](double v) { return plataforma::FormatFloat("##0.0 %", v); };
  const std::pair<const char*, TFormato> campos[] = {
      {"KMTOTAL", [](double v) { return plataforma::FormatFloat("##0 ", v); }},
      {"VELOCIDADEMAXIMA", velocidade},
      {"VELOCIDADEMEDIA", velocidade},
      {"TEMPOTOTAL_MOTORLIGADO", duracao},
      {"TEMPOTOTAL_MOVIMENTO", duracao},
      {"TEMPOTOTAL_PARADOPERIODO", duracao},
      {"GIROMOTORMEDIO", [](double v) { return plataforma::FormatFloat("#0", v); }},
      {"NUMERO_PARKING", vezes},
      {"NUMEROFRENAGEM", vezes},
      {"ANALISEFAIXAVERDE", duracao},
      {"DENTROFAIXAVERDE", duracao},
      {"PFV", percentual},
      {"PFO", percentual},
      {"PONTUACAO", [](double v) { return plataforma::FormatFloat("#0.00", v); }}};
  for (const auto& [campo, formato] : campos)
    rel->Registrar(QString("Linha.%1").arg(campo), [valor, campo, formato](TEvento& e) {
      const auto v = valor(campo);
      e.Texto = v ? QString::fromStdString(formato(*v)) : QString();
    });
  auto texto = [this](const std::string& campo) -> std::string {
    const int linha = LinhaEstatistica();
    if (linha == 0) return {};
    const auto& est = montagem_.cdsEstatisticos;
    const auto& v = est.ValorNaLinha(linha, est.IndiceCampo(campo));
    return v.Nulo() ? std::string() : v.ComoTexto();
  };
  for (int n = 1; n <= kColunasEventosTelemetria; ++n) {
    const std::string prefixo = "EVENTO_" + std::to_string(n) + "_";
    rel->Registrar(QString("ppMemo%1GetText").arg(n),
                   [texto, prefixo](TEvento& e) { e.Texto = QString::fromStdString(texto(prefixo + "DESCRICAO")); });
    rel->Registrar(QString("lblEventoValor%1GetText").arg(n), [texto, prefixo](TEvento& e) {
      const std::string v = texto(prefixo + "VALOR"), t = texto(prefixo + "TEMPOTOTAL");
      e.Texto = v.empty() && t.empty() ? QString() : QString::fromStdString(v + " " + t);
    });
  }
  rel->Registrar("ppRegion1Print", [this](TEvento& e) {
    ++contadorLinhas_;
    e.Cor = contadorLinhas_ % 2 == 1 ? QColor(0xE6, 0xE6, 0xE6) : QColor(Qt::white);
  });
  m.cdsVeiculos.Primeiro();
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

void TfrmRelatorioTelemetria::Imprimir(TVarianteTelemetria variante) {
  if (variante == TVarianteTelemetria::SinteticoPorRanking) {
    ImprimirRanking();
    return;
  }
  if (variante == TVarianteTelemetria::SinteticoPorEventos) {
    ImprimirPorEventos();
    return;
  }
  if (variante == TVarianteTelemetria::RankingDadosVinculados) {
    ImprimirRankingVinculado();
    return;
  }
  auto& m = montagem_;
  const TfrmRelatorioEstatisticoAVL::TTabelasSintetico tabelas{
      m.cdsVeiculos,       m.cdsEstatisticos,    m.cdsEventos,        m.cdsExcessos,
      m.cdsFaixaGiroMotor, m.cdsFaixaVelocidade, m.cdsFaixaHorarioMov};
  auto rel =
      TfrmRelatorioEstatisticoAVL::ModeloSintetico("TfrmRelatorioTelemetria", "pprRelatorioReferencia", tabelas, false);
  TRelatorioBandas* r = rel.get();
  const bool comVariante = variante == TVarianteTelemetria::Sintetico || variante == TVarianteTelemetria::Analitico;
  const QString nome = variante == TVarianteTelemetria::Analitico ? "Analítico" : "Sintético";
  rel->Registrar("TituloGetText", [comVariante, nome](TEvento& e) {
    e.Texto = comVariante ? QString("%1 (%2)").arg("Estatístico Telemetria", nome) : "ESTATÍSTICO TELEMETRIA";
  });
  rel->Registrar("FormatarDistancia", [](TEvento& e) {
    if (!e.Texto.isEmpty()) e.Texto += " ";
  });
  rel->Registrar("ppDBText28GetText", [](TEvento&) {});
  // An average above the top speed is unknown (the unit was off while the vehicle moved); the
  // page's footnote follows the last average printed on it.
  tabelas::Tabela* est = &m.cdsEstatisticos;
  rel->Registrar("Formatar.Estatistico.VELOCIDADEMEDIA", [this, est](TEvento& e) {
    const auto& max = est->ValorCampo("VELOCIDADEMAXIMA");
    const auto& med = est->ValorCampo("VELOCIDADEMEDIA");
    const double vMax = max.Nulo() ? 0 : max.ComoDecimal(), vMed = med.Nulo() ? 0 : med.ComoDecimal();
    velocidadeDesconhecida_ = vMax < vMed;
    e.Texto = velocidadeDesconhecida_ ? QString("*Desconhecida")
                                      : QString::fromStdString(plataforma::FormatFloat("##0.0", vMed));
  });
  rel->Registrar("ppDBText20FootnoteGetText", [this](TEvento& e) {
    e.Texto = velocidadeDesconhecida_ ? QString(
                                            "(*) Velocidade Média desconhecida é gerada quando o módulo AVL é "
                                            "desligado e o veículo realiza deslocamento.")
                                      : QString();
  });
  // An excess counted none but with time registered began before the period: it prints as a
  // partial event, "1 x", with the page's footnote. The placeholder row of a detail without
  // excesses (no name, no time) prints blank.
  tabelas::Tabela* exc = &m.cdsExcessos;
  auto parcial = [exc] {
    const auto& total = exc->ValorCampo("TOTAL");
    const auto& registrado = exc->ValorCampo("REGISTRADO");
    return !total.Nulo() && total.ComoInteiro() == 0 && !registrado.Nulo() &&
           TextoDuracao(registrado.ComoDecimal()) != "00:00:00";
  };
  rel->Registrar("ppDBTextExcessoGetText", [this, exc, parcial](TEvento& e) {
    if (exc->ValorCampo("IDENTIFICADOR").Nulo()) {
      e.Texto.clear();
      return;
    }
    if (parcial()) {
      eventoParcial_ = true;
      e.Texto = "** " + e.Texto;
    }
  });
  rel->Registrar("Formatar.Excesso.TOTAL", [exc, parcial](TEvento& e) {
    const auto& v = exc->ValorCampo("TOTAL");
    if (v.Nulo() || exc->ValorCampo("IDENTIFICADOR").Nulo())
      e.Texto.clear();
    else
      e.Texto =
          parcial() ? QString("1 x") : QString::fromStdString(plataforma::FormatFloat("0", v.ComoDecimal()) + " x");
  });
  rel->Registrar("pprRelatorioReferenciaStartPage", [this](TEvento&) { eventoParcial_ = false; });
  rel->Registrar("ppFooterBand1BeforePrint", [this](TEvento& e) {
    e.Texto = eventoParcial_ ? QString("** Tempo parcial do evento no período selecionado.") : QString();
    eventoParcial_ = false;
  });
  rel->Registrar("pprRelatorioReferenciaBeforePrint",
                 [this, r](TEvento&) { logoReferencia_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  m.cdsVeiculos.Primeiro();
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

}  // namespace cliente
