#include "cliente/setores/unRastreamentoPrevisao.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "cliente/rastreio/unFormAlerta.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/base/uEsperaAssincrona.h"
#include "cliente/som/uSom.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreio/uSomAlarmeEvento.h"
#include "cliente/setores/uIconeVeiculo.h"
#include "cliente/setores/uPrevisaoSetores.h"
#include "cliente/setores/unRastreamentoPrevisaoSetor.h"
#include "cliente/setores/uSetoresDia.h"
#include "cliente/setores/uSetoresMapa.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/uPaginasWeb.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/texto.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

using tabelas::Tabela;
using tabelas::Valor;
using Json = nlohmann::ordered_json;

namespace {

QPointer<TfrmRastreamentoPrevisao> gInstancia;

// The grid's columns in their order with their default widths.
constexpr const char* kColunas[] = {
    "Setor",     "Identificador", "Placa",    "Ignicao", "TempoTotalCalc",    "TempoExec",
    "DistTotal", "DistPerc",      "PorcDist", "Atraso",  "UltimaAtualizacao", "ParcialAtual"};
constexpr int kLarguras[] = {90, 90, 90, 90, 130, 130, 130, 130, 130, 130, 130, 130};

// The polygons' options, at load and for a run a push adds alike.
std::string OpcoesPoligonoPrevisao(const std::string& corHTML) {
  return "{fillColor:" + corHTML + ",clickable:1, zIndex: POLYGON_ZINDEX,add:1}";
}

std::string CorHTML(const std::string& decimal) {
  return setores::CorHTMLAspas(decimal.empty() ? 0 : std::stoll(decimal));
}

QTimer* Temporizador(QObject* dono, int ms, bool unico) {
  auto* t = new QTimer(dono);
  t->setInterval(ms);
  t->setSingleShot(unico);
  return t;
}

}  // namespace

TfrmRastreamentoPrevisao* TfrmRastreamentoPrevisao::Instancia() { return gInstancia.data(); }

TfrmRastreamentoPrevisao::TfrmRastreamentoPrevisao(QWidget* dono, TdmPrincipal& dm)
    : TfrmRastreamentoWeb(dono, dm, "frmRastreamentoPrevisao", QStringLiteral("TfrmRastreamentoPrevisao")) {
  gInstancia = this;
  setWindowTitle(QStringLiteral("Previsão"));
  setProperty("Tag", 212);
  data_ = std::floor(plataforma::Agora());

  auto* filtro = new QWidget(this);
  filtro->setObjectName("pnlFiltro");
  auto* lf = new QHBoxLayout(filtro);
  lf->setContentsMargins(2, 2, 2, 2);
  cbEstado = new QComboBox(filtro);
  cbEstado->setObjectName("cbEstado");
  cbEstado->addItems({QStringLiteral("TODOS"), QStringLiteral("OK"), QStringLiteral("ATRASADO")});
  cbSituacao = new QComboBox(filtro);
  cbSituacao->setObjectName("cbSituacao");
  cbSituacao->addItems({QStringLiteral("TODOS"), QStringLiteral("ATIVO"), QStringLiteral("FECHADO")});
  btFiltro = new QPushButton(QStringLiteral("Filtrar"), filtro);
  btFiltro->setObjectName("btFiltro");
  const auto rotulo = [filtro](const char* nome, const QString& texto, QWidget* dono) {
    auto* l = new QLabel(texto, filtro);
    l->setObjectName(nome);
    l->setBuddy(dono);
    return l;
  };
  lf->addWidget(rotulo("lblEstado", QStringLiteral("Estado do Setor"), cbEstado));
  lf->addWidget(cbEstado);
  lf->addWidget(rotulo("lbSituacao", QStringLiteral("Situação"), cbSituacao));
  lf->addWidget(cbSituacao);
  lf->addWidget(btFiltro);
  BarraStatus->addWidget(filtro);
  progressoSetores = new QProgressBar(this);
  progressoSetores->setObjectName("progressoSetores");
  progressoSetores->setToolTip(QStringLiteral("Progresso da atualização dos setores na tela"));
  progressoSetores->setFormat(QStringLiteral("Atualizando"));
  progressoSetores->hide();
  BarraStatus->addWidget(progressoSetores, 1);

  grbGrid = new QGroupBox(this);
  grbGrid->setObjectName("grbGrid");
  auto* lg = new QVBoxLayout(grbGrid);
  lg->setContentsMargins(2, 2, 2, 2);
  grdSetores = new QTableView(grbGrid);
  grdSetores->setObjectName("grdSetores");
  grdSetores->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A selected row would draw its columns' titles in bold, wider than their widths, and cut them.
  grdSetores->horizontalHeader()->setHighlightSections(false);
  grdSetores->setSelectionMode(QAbstractItemView::SingleSelection);
  grdSetores->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdSetores->verticalHeader()->hide();
  lg->addWidget(grdSetores);
  grbGrid->setFixedHeight(171);
  DividirAbaixoDoMapa(grbGrid);

  tmrMaximize = Temporizador(this, 100, true);
  tmrPing = Temporizador(this, 18000000, false);
  tmrCarregarSetores = Temporizador(this, 10, true);
  tmrSelecionarSetor = Temporizador(this, 500, true);
  connect(tmrSelecionarSetor, &QTimer::timeout, this, [this] {
    if (SetorSelecionado > 0) ExecJS("selecionarSetor", Json::array({SetorSelecionado}));
  });
  connect(tmrMaximize, &QTimer::timeout, this, [this] { tmrMaximizeTimer(); });
  connect(tmrCarregarSetores, &QTimer::timeout, this, [this] { tmrCarregarSetoresTimer(); });
  connect(tmrPing, &QTimer::timeout, this, [this] {
    dm_.DesRegistrarEventoRastreamento();
    dm_.RegistrarEventoRastreamento();
  });
  connect(btFiltro, &QPushButton::clicked, this, [this] { Filtrar(); });
  grdSetores->horizontalHeader()->setSectionsMovable(true);
  grdSetores->horizontalHeader()->setSectionsClickable(true);
  connect(grdSetores->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int coluna) { grdSetoresTitleClick(coluna); });
  connect(grdSetores->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { GravarLarguras(); });
  // A resize ends when the mouse is let go over the titles.
  grdSetores->horizontalHeader()->viewport()->installEventFilter(this);

  cdsSetores.CriarLocal(setores::CamposPrevisao());
  modelo_ = new ModeloTabela(cdsSetores, this);
  grdSetores->setModel(modelo_);
  for (int c = 0; c < modelo_->columnCount(); ++c) grdSetores->setColumnHidden(c, true);
  int posicao = 0;
  for (const char* campo : kColunas) {
    const int coluna = modelo_->Coluna(QString::fromUtf8(campo));
    if (coluna < 0) continue;
    grdSetores->setColumnHidden(coluna, false);
    grdSetores->setColumnWidth(coluna, kLarguras[posicao]);
    grdSetores->horizontalHeader()->moveSection(grdSetores->horizontalHeader()->visualIndex(coluna), posicao++);
  }
  connect(grdSetores, &QTableView::clicked, this, [this] { grdSetoresCellClick(); });
  connect(grdSetores, &QTableView::doubleClicked, this, [this] { grdSetoresDblClick(); });
  // Moving through the grid selects on the page only when the row rests.
  connect(grdSetores->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& atual) {
            tmrSelecionarSetor->stop();
            if (!atual.isValid() || atual.row() >= cdsSetores.QuantidadeRegistros()) return;
            cdsSetores.IrParaRegistro(atual.row() + 1);
            Selecionar();
            tmrSelecionarSetor->start();
          });

  pmMenu->addSeparator();
  const auto item = [this](const QString& texto, int tag, auto acao) {
    auto* a = pmMenu->addAction(texto);
    a->setProperty("Tag", tag);
    connect(a, &QAction::triggered, this, acao);
    return a;
  };
  miVisualizarTodos = item(QStringLiteral("Visualizar Todos"), 294, [this] { miVisualizarTodosClick(); });
  miAutoCentralizar = item(QStringLiteral("Auto-Centralizar"), 295, [this] { miAutoCentralizarClick(); });
  miAutoCentralizar->setToolTip(QStringLiteral("Mantém sempre todos os setores visíveis na tela"));
  miAutoCentralizar->setVisible(false);
  pmMenu->addSeparator()->setProperty("Tag", 128);
  miZoomSetor = item(QStringLiteral("Zoom"), 296, [this] { miZoomSetorClick(); });
  actAbrirSetor = item(QStringLiteral("Abrir Setor"), 297, [this] {
    if (SetorSelecionado > 0) AbrirFormSetor(SetorSelecionado, CumprimentoSelecionado);
  });
  actAbrirSetor->setShortcut(QKeySequence(Qt::Key_F9));
  addAction(actAbrirSetor);
  pmMenu->addSeparator();
  miAtividades = item(QStringLiteral("Mostrar Atividades do Setor"), 298, [this] { miAtividadesClick(); });
  connect(pmMenu, &QMenu::aboutToShow, this, [this] { pmMenuPopup(); });

  qryAreas = std::make_unique<Tabela>("RastreamentoPrevisao.Setores.Areas", dm_.RemoteAdapterDB());
  qryCoordenadas = std::make_unique<Tabela>("RastreamentoPrevisao.Setores.Areas.Coordenadas", dm_.RemoteAdapterDB());
  qryIcones = std::make_unique<Tabela>("RastreamentoPrevisao.IconesVeiculos", dm_.RemoteAdapterDB());
  qryCoordenadas->DefinirMestre(*qryAreas, "CODIGO", "CODIGOAREA");
  Reprodutor = std::make_unique<som::TReprodutorSom>();
  Reprodutor->Log = [this](const std::string& t) { dm_.Log().Adicionar(t, false, {}, stError); };
}

TfrmRastreamentoPrevisao::~TfrmRastreamentoPrevisao() {
  grdSetores->horizontalHeader()->viewport()->removeEventFilter(this);
  grdSetores->horizontalHeader()->disconnect(this);
  GravarLarguras();
  grdSetores->setModel(nullptr);
  delete modelo_;
  for (QObject* o : {static_cast<QObject*>(tmrMaximize), static_cast<QObject*>(tmrPing),
                     static_cast<QObject*>(tmrCarregarSetores), static_cast<QObject*>(tmrSelecionarSetor)})
    o->disconnect(this);
  if (registrado_) {
    // The flag goes first, so the pump stops calling.
    dm_.TelaPrevisaoAberta = false;
    if (dm_.TelasRastreamento.Previsao == this) dm_.TelasRastreamento.Previsao = nullptr;
    // The session's tracking events stay while another screen that takes them is open.
    if (operacoesPedidas_) dm_.LiberarEventoRastreamento();
  }
  if (gInstancia == this) gInstancia = nullptr;
}

void TfrmRastreamentoPrevisao::showEvent(QShowEvent* e) {
  TfrmRastreamentoWeb::showEvent(e);
  if (mostrado_) return;
  mostrado_ = true;
  try {
    qryIcones->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryIcones->Abrir();
    IniciarSetores();
    LerLarguras();
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisao.FormShow -> ") + e.what()));
  }
  tmrMaximize->start();
}

void TfrmRastreamentoPrevisao::tmrMaximizeTimer() {
  // The pump feeds the screen from here on.
  dm_.TelasRastreamento.Previsao = this;
  dm_.TelaPrevisaoAberta = true;
  registrado_ = true;
  // The user's operations: the server hands the session the pushes of their vehicles (partials,
  // positions) only once it has asked for them. Waited for with the event loop running, up to the
  // request time-out; the screen does not close meanwhile, and one freed meanwhile is left alone.
  QPointer<TfrmRastreamentoPrevisao> viva(this);
  try {
    auto proxy = ServidorDataBase_Async::CoServidorDB_Async::Create(dm_.CanalTCP_DB());
    proxy->Invoke_GetOperacoes(dm_.CodigoUsuario());
    podeFechar_ = false;
    const bool respondeu = AguardarResposta(*proxy, std::chrono::milliseconds(10), EsperaMensagens::Com);
    if (!viva) return;
    podeFechar_ = true;
    if (respondeu)
      proxy->Retrieve_GetOperacoes();
    else
      Log(QStringLiteral("tmrMaximizeTimer -> sem resposta do servidor para as operações"));
  } catch (const std::exception& e) {
    if (!viva) return;
    podeFechar_ = true;
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisao.tmrMaximizeTimer -> ") + e.what()));
  }
  dm_.RegistrarEventoRastreamento();
  tmrPing->start();
  operacoesPedidas_ = true;
}

void TfrmRastreamentoPrevisao::IniciarSetores() {
  Tabela dia("RastreamentoPrevisao.Setores", dm_.RemoteAdapterDB());
  dia.DefinirParametro("DATA", data_);
  dia.Abrir();
  if (dia.Vazia()) cliente::Mensagem(QStringLiteral("Nenhum setor foi carregado!"), this);
  for (dia.Primeiro(); !dia.Eof(); dia.Proximo()) {
    const Valor codigo = dia.ValorCampo("CODIGO"), veiculo = dia.ValorCampo("CODIGO_VEICULO");
    if (cdsSetores.Localizar("Codigo;CodigoVeiculo", {codigo, veiculo})) continue;
    Log(QString::fromStdString(fmt::format("Inserindo Setor ({})", dia.ValorCampo("DESCRICAO").ComoTexto())));
    cdsSetores.Acrescentar();
    setores::PreencherLinhaPrevisao(cdsSetores, dia);
    cdsSetores.Gravar();
  }
  tabelas::OpcoesIndice semCaixa;
  semCaixa.SemCaixa = true;
  cdsSetores.AdicionarIndice("idxSetor", "Setor", semCaixa);
  cdsSetores.DefinirIndice("idxSetor");
  try {
    Tabela areas("RastreamentoPrevisao.Setores.AreasDia", dm_.RemoteAdapterDB());
    areas.DefinirParametro("DATA", data_);
    areas.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    areas.Abrir();
    AreasSetores.Carregar(areas);
  } catch (const std::exception& e) {
    // Each sector is then read on its own.
    AreasSetores.Limpar();
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisao.IniciarSetores -> ") + e.what()));
  }
  for (cdsSetores.Primeiro(); !cdsSetores.Eof(); cdsSetores.Proximo()) ConstruirObjetos(false);
  cdsSetores.Primeiro();
  if (modelo_) modelo_->Recarregar();
}

void TfrmRastreamentoPrevisao::ConstruirObjetos(bool enviar) {
  const auto codigo = static_cast<int32_t>(cdsSetores.ValorCampo("Codigo").ComoInteiro());
  if (Setores.BuscarCodigo(codigo)) return;  // a sector of several runs: the first row's objects
  auto s = std::make_unique<web::GSetor>();
  s->Codigo = codigo;
  s->Descricao = cdsSetores.ValorCampo("Setor").ComoTexto();
  s->Visivel = true;
  s->Info = "Setor: <b>" + web::EscaparHTML(s->Descricao) + "</b><br/>" + "Veículo: <b>" +
            web::EscaparHTML(cdsSetores.ValorCampo("Identificador").ComoTexto()) + "</b><br/>";
  const std::string cor = setores::CorSetorLinha(cdsSetores);
  cdsSetores.Editar();
  cdsSetores.DefinirValor("CorAtual", cor);
  cdsSetores.Gravar();
  s->CorAtual = CorHTML(cor);
  if (!AreasSetores.LerAreas(*s, OpcoesPoligonoPrevisao(s->CorAtual))) {
    try {
      qryAreas->Fechar();
      qryAreas->DefinirParametro("CODIGOSETOR", codigo);
      qryAreas->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
      qryCoordenadas->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
      qryAreas->Abrir();
      setores::LerAreas(*s, *qryAreas, *qryCoordenadas, OpcoesPoligonoPrevisao(s->CorAtual));
    } catch (...) {
      qryAreas->Fechar();
      throw;
    }
    qryAreas->Fechar();
  }
  web::GSetor* setor = Setores.Add(std::move(s));
  const auto veiculo = static_cast<int32_t>(cdsSetores.ValorCampo("CodigoVeiculo").ComoInteiro());
  if (veiculo != 0) {
    auto m = std::make_unique<web::TVeiculoGoogle>(veiculo, 0);
    if (!setores::GravarIconeVeiculo(*qryIcones, veiculo, web::PastaPaginas(dm_.GetUrlPaginasWeb(), &dm_.Log()),
                                     m->Icone, m->IconeLargura, m->IconeAltura)) {
      m->Icone = "green";
      m->IconeLargura = 12;
      m->IconeAltura = 20;
    }
    m->DataHora = cdsSetores.ValorCampo("DataHoraVeiculo").ComoDecimal();
    m->Latitude = cdsSetores.ValorCampo("Latitude").ComoDecimal();
    m->Longitude = cdsSetores.ValorCampo("Longitude").ComoDecimal();
    m->Identificacao = cdsSetores.ValorCampo("Identificador").ComoTexto();
    m->Placa = cdsSetores.ValorCampo("Placa").ComoTexto();
    if (enviar && PaginaAtiva()) {
      ExecJS("addVeiculo", Json::array({m->ToJSON(), 1}));
      marcadoresEnviados_.insert(veiculo);
    }
    if (Veiculos.Buscar(veiculo)) Veiculos.Delete(veiculo);
    Veiculos.Add(std::move(m));
    setor->Codigos1.Add(veiculo);
  }
  if (enviar) EnviarSetor(*setor);
}

void TfrmRastreamentoPrevisao::EnviarSetor(web::GSetor& s) {
  if (!PaginaAtiva()) return;
  ExecJS("addSetor", Json::array({s.ToJSON(5), ""}));
  setoresEnviados_.insert(s.Codigo);
}

void TfrmRastreamentoPrevisao::ExecJS(const QString& funcao, const Json& argumentos) {
  emit scriptEnviado(funcao, QString::fromStdString(argumentos.dump()));
  ExecJSBrowser(funcao, argumentos);
}

void TfrmRastreamentoPrevisao::AtivarBrowser(const QString& tipo) {
  TfrmRastreamentoWeb::AtivarBrowser(tipo);
  Log(QStringLiteral("TfrmRastreamentoPrevisao.AtivarBrowser(") + tipo + ")");
  try {
    if (Setores.Count() > 0) ExecJS("zoomBounds", Json::array({Setores.GetBounds()->ToJSON()}));
    const bool primeira = !mapaPronto_;
    mapaPronto_ = true;
    progressoSetores->setRange(0, Setores.Count());
    if (primeira) {
      posicaoEnvio_ = 0;
      tmrCarregarSetores->start();
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisao.AtivarBrowser -> ") + e.what()));
  }
}

void TfrmRastreamentoPrevisao::tmrCarregarSetoresTimer() {
  tmrCarregarSetores->stop();
  try {
    progressoSetores->show();
    btFiltro->setEnabled(false);
    if (posicaoEnvio_ < Setores.Count()) {
      web::GSetor* s = Setores.GetItem(posicaoEnvio_);
      for (int i = 0; i < s->Codigos1.Count(); ++i) {
        const int32_t v = static_cast<int32_t>(s->Codigos1.GetItem(i));
        if (web::TVeiculoGoogle* m = Veiculos.Buscar(v)) {
          ExecJS("addVeiculo", Json::array({m->ToJSON(), 1}));
          marcadoresEnviados_.insert(v);
        }
      }
      EnviarSetor(*s);
      progressoSetores->setValue(posicaoEnvio_);
      ++posicaoEnvio_;
      tmrCarregarSetores->start();
      return;
    }
    posicaoEnvio_ = 0;
    btFiltro->setEnabled(true);
    progressoSetores->hide();
    carregando_ = false;
    tmrSelecionarSetor->start();
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.tmrAddSetorTimer -> ") + e.what()));
  }
}

bool TfrmRastreamentoPrevisao::PassaFiltro() const {
  const QString estado = cbEstado->currentText(), situacao = cbSituacao->currentText();
  const std::string sit = cdsSetores.ValorCampo("Situacao").ComoTexto();
  if (situacao == "ATIVO" && sit != "ABERTO") return false;
  if (situacao == "FECHADO" && sit != setores::kSituacaoFechado) return false;
  const bool atrasado = cdsSetores.ValorCampo("AtrasoFloat").ComoDecimal() > 0;
  if (estado == "ATRASADO" && !atrasado) return false;
  if (estado == "OK" && atrasado) return false;
  return true;
}

void TfrmRastreamentoPrevisao::Filtrar() {
  try {
    // The grid's filter from the combos' fixed items only; the rows are walked for the page.
    std::string filtro;
    const auto juntar = [&](const std::string& c) { filtro += (filtro.empty() ? "" : " AND ") + c; };
    if (cbSituacao->currentText() == "ATIVO") juntar("Situacao = " + tabelas::Citar("ABERTO"));
    if (cbSituacao->currentText() == "FECHADO") juntar("Situacao = " + tabelas::Citar(setores::kSituacaoFechado));
    if (cbEstado->currentText() == "ATRASADO") juntar("AtrasoFloat > 0");
    if (cbEstado->currentText() == "OK") juntar("AtrasoFloat <= 0");
    cdsSetores.DefinirFiltrado(false);
    std::set<int32_t> passam;
    for (cdsSetores.Primeiro(); !cdsSetores.Eof(); cdsSetores.Proximo())
      if (PassaFiltro()) passam.insert(static_cast<int32_t>(cdsSetores.ValorCampo("Codigo").ComoInteiro()));
    cdsSetores.DefinirFiltro(filtro);
    cdsSetores.DefinirFiltrado(!filtro.empty());
    for (int i = 0; i < Setores.Count(); ++i) {
      web::GSetor* s = Setores.GetItem(i);
      const bool mostra = passam.count(s->Codigo) > 0;
      if (mostra == s->Visivel) continue;
      s->Visivel = mostra;
      ExecJS(mostra ? "mostrarSetor" : "esconderSetor", Json::array({s->Codigo}));
      for (int k = 0; k < s->Codigos1.Count(); ++k)
        ExecJS(mostra ? "showVeiculo" : "hideVeiculo", Json::array({static_cast<int32_t>(s->Codigos1.GetItem(k))}));
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisao.Filtrar -> ") + e.what()));
  }
  if (modelo_) modelo_->Recarregar();
}

// ------------------------------------------------------------------ grid

bool TfrmRastreamentoPrevisao::eventFilter(QObject* objeto, QEvent* e) {
  if (e->type() == QEvent::MouseButtonRelease && objeto == grdSetores->horizontalHeader()->viewport()) GravarLarguras();
  return TfrmRastreamentoWeb::eventFilter(objeto, e);
}

void TfrmRastreamentoPrevisao::grdSetoresTitleClick(int coluna) {
  try {
    const auto& campos = cdsSetores.Campos();
    if (coluna < 0 || coluna >= static_cast<int>(campos.size())) return;
    std::string campo = campos[static_cast<size_t>(coluna)].Nome;
    if (plataforma::IgualAsciiSemCaixa(campo, "Atraso")) campo = "AtrasoFloat";
    descendente_ = campo == indice_ && !descendente_;
    indice_ = campo;
    tabelas::OpcoesIndice opcoes;
    opcoes.SemCaixa = true;
    opcoes.Descendente = descendente_;
    cdsSetores.AdicionarIndice("idx" + campo, campo, opcoes);
    cdsSetores.DefinirIndice("idx" + campo);
    cdsSetores.Primeiro();
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisao.grdSetoresTitleClick -> ") + e.what()));
  }
  if (modelo_) modelo_->Recarregar();
}

void LerLargurasColunas(TdmPrincipal& dm, QTableView* grade, const char* recriado, const char* chave,
                        const char* padrao) {
  auto ini = dm.AbrirArquivoConfiguracao();
  if (!ini) return;
  std::string texto;
  if (ini->LerBooleano("Colunas", recriado, false)) {
    texto = ini->LerTexto("Colunas", chave, "");
  } else {
    texto = padrao;
    ini->GravarTexto("Colunas", chave, texto);
    ini->GravarBooleano("Colunas", recriado, true);
    ini->Salvar();
  }
  const auto larguras = setores::LerLarguras(texto);
  auto* titulos = grade->horizontalHeader();
  int visiveis = 0;
  for (int c = 0; c < titulos->count(); ++c) visiveis += grade->isColumnHidden(c) ? 0 : 1;
  for (size_t i = 0; i < larguras.size() && static_cast<int>(i) < visiveis; ++i)
    if (larguras[i]) grade->setColumnWidth(titulos->logicalIndex(static_cast<int>(i)), *larguras[i]);
}

void GravarLargurasColunas(TdmPrincipal& dm, QTableView* grade, const char* chave) {
  auto ini = dm.AbrirArquivoConfiguracao();
  if (!ini) return;
  std::vector<int> larguras;
  auto* titulos = grade->horizontalHeader();
  for (int v = 0; v < titulos->count(); ++v) {
    const int c = titulos->logicalIndex(v);
    if (!grade->isColumnHidden(c)) larguras.push_back(grade->columnWidth(c));
  }
  const std::string texto = setores::EscreverLarguras(larguras);
  if (texto == ini->LerTexto("Colunas", chave, "")) return;
  ini->GravarTexto("Colunas", chave, texto);
  ini->Salvar();
}

setores::TParciaisPush ParciaisPush(const sdb::TParciais& r) {
  setores::TParciaisPush p;
  p.TempoExecutado = r.TempoExecutado;
  p.DistanciaPercorrida = r.DistanciaPercorrida;
  p.Tempo = {r.Parcial1_Tempo, r.Parcial2_Tempo, r.Parcial3_Tempo, r.Parcial4_Tempo};
  p.Distancia = {r.Parcial1_Distancia, r.Parcial2_Distancia, r.Parcial3_Distancia, r.Parcial4_Distancia};
  p.Atrasada = {r.Parcial1_Atrasada, r.Parcial2_Atrasada, r.Parcial3_Atrasada, r.Parcial4_Atrasada};
  p.Fechada = {r.Parcial1_Fechada, r.Parcial2_Fechada, r.Parcial3_Fechada, r.Parcial4_Fechada};
  return p;
}

void TfrmRastreamentoPrevisao::LerLarguras() {
  LerLargurasColunas(dm_, grdSetores, "RecriadoPrevisao", "RastreamentoPrevisaoTamanhoColuna",
                     "90 90 90 90 130 130 130 130 130 130 130 130");
  largurasLidas_ = true;
}

void TfrmRastreamentoPrevisao::GravarLarguras() {
  if (!largurasLidas_) return;  // the columns' own setup moves them before the stored widths apply
  try {
    GravarLargurasColunas(dm_, grdSetores, "RastreamentoPrevisaoTamanhoColuna");
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisao.gridMouseUp -> ") + e.what()));
  }
}

QFuture<QString> TfrmRastreamentoPrevisao::GetInfoSetor(int codigo) {
  std::string texto;
  try {
    const web::GSetor* s = Setores.BuscarCodigo(codigo);
    if (s && cdsSetores.Localizar("Codigo", {Valor(codigo)})) texto = setores::InfoSetorPrevisao(cdsSetores, s->Info);
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisao.GetInfoSetor -> ") + e.what()));
  }
  return QtFuture::makeReadyFuture(QString::fromStdString(texto));
}

QFuture<QString> TfrmRastreamentoPrevisao::GetInfoVeiculo(int codigo) {
  std::string texto;
  try {
    const web::TVeiculoGoogle* m = Veiculos.Buscar(codigo);
    if (m && cdsSetores.Localizar("CodigoVeiculo", {Valor(codigo)}))
      texto = setores::InfoVeiculoPrevisao(cdsSetores, m->Identificacao, m->Placa);
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisao.GetInfoVeiculo -> ") + e.what()));
  }
  return QtFuture::makeReadyFuture(QString::fromStdString(texto));
}

// ------------------------------------------------------------------ pushed updates

void TfrmRastreamentoPrevisao::RecarregarGrade() {
  // A pump tick hands over its items one by one: the grid is read again once, after the tick.
  if (recarregarPendente_ || !modelo_) return;
  recarregarPendente_ = true;
  QTimer::singleShot(0, this, [this] {
    recarregarPendente_ = false;
    if (modelo_) modelo_->Recarregar();
  });
}

void TfrmRastreamentoPrevisao::AtualizarParciais(const sdb::TParciais& r) {
  if (carregando_) return;
  const bool filtrado = cdsSetores.Filtrado();
  cdsSetores.DefinirFiltrado(false);
  try {
    if (!cdsSetores.Localizar("CodigoSetorCumprimento", {Valor(r.CodigoSetorCumprimento)})) {
      AdicionarSetor(r.CodigoSetor, r.CodigoSetorCumprimento);
    } else {
      const setores::TParciaisPush p = ParciaisPush(r);
      cdsSetores.Editar();
      setores::AplicarParciais(cdsSetores, p);
      Tabela atrasos("RastreamentoPrevisaoSetor.Atraso", dm_.RemoteAdapterDB());
      atrasos.DefinirParametro("CODIGO_SETOR_CUMPRIMENTO", r.CodigoSetorCumprimento);
      atrasos.Abrir();
      if (!atrasos.Vazia()) {
        cdsSetores.DefinirValor("UltimaAtualizacao", atrasos.ValorCampo("ULTIMA_ATUALIZACAO"));
        std::array<double, 4> a{};
        for (int k = 0; k < 4; ++k) a[k] = atrasos.ValorCampo(fmt::format("ATRASO_TEMPO{}", k + 1)).ComoDecimal();
        setores::AplicarAtrasos(cdsSetores, a);
      } else {
        cdsSetores.DefinirValor("ParcialAtual", setores::TextoParcialAtual(setores::ParcialAtualLinha(cdsSetores)));
      }
      const std::string cor = setores::CorSetorLinha(cdsSetores);
      if (cor != cdsSetores.ValorCampo("CorAtual").ComoTexto()) {
        cdsSetores.DefinirValor("CorAtual", cor);
        ExecJS("alterarCorSetor", Json::array({cdsSetores.ValorCampo("Codigo").ComoInteiro(), CorHTML(cor)}));
      }
      cdsSetores.Gravar();
      if (TfrmRastreamentoPrevisaoSetor* f = GetFormSetor(r.CodigoSetor)) f->AtualizarParciais(r, CorHTML(cor));
    }
  } catch (const std::exception& e) {
    if (cdsSetores.Estado() != tabelas::EstadoTabela::Navegacao) cdsSetores.Cancelar();
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisao.AtualizarParciais -> ") + e.what()));
  }
  cdsSetores.DefinirFiltrado(filtrado);
  RecarregarGrade();
}

void TfrmRastreamentoPrevisao::AdicionarSetor(int32_t codigoSetor, int32_t codigoCumprimento) {
  Tabela um("RastreamentoPrevisao.Setor", dm_.RemoteAdapterDB());
  um.DefinirParametro("CODIGOSETOR", codigoSetor);
  um.DefinirParametro("CODIGOSETORCUMPRIMENTO", codigoCumprimento);
  um.Abrir();
  if (um.Vazia() || std::floor(um.ValorCampo("DATA_CUMPRIMENTO").ComoDecimal()) != data_) return;
  Log(QStringLiteral("Carregando Novo Setor"));
  for (um.Primeiro(); !um.Eof(); um.Proximo()) {
    if (cdsSetores.Localizar("Codigo;CodigoVeiculo", {um.ValorCampo("CODIGO"), um.ValorCampo("CODIGO_VEICULO")}))
      continue;
    cdsSetores.Acrescentar();
    setores::PreencherLinhaPrevisao(cdsSetores, um);
    cdsSetores.Gravar();
    ConstruirObjetos(true);
  }
}

void TfrmRastreamentoPrevisao::AtualizarPosicaoVeiculo(const TipoGeoReferenciamento_Intf::TPontoPeriodico& p) {
  web::TVeiculoGoogle* m = Veiculos.Buscar(p.CodigoVeiculo);
  if (!m) return;
  try {
    const bool mudou = std::llround(m->Latitude * 1e6) != p.Latitude || std::llround(m->Longitude * 1e6) != p.Longitude;
    if (mudou && marcadoresEnviados_.count(p.CodigoVeiculo))
      ExecJS("atualizarVeiculo", Json::array({p.CodigoVeiculo, web::PosicaoJSON(p.Latitude / 1e6, p.Longitude / 1e6)}));
    m->AtualizarDados(p);
    const bool filtrado = cdsSetores.Filtrado();
    cdsSetores.DefinirFiltrado(false);
    if (cdsSetores.Localizar("CodigoVeiculo", {Valor(p.CodigoVeiculo)})) {
      Log(QString::fromStdString("AtualizarPosicaoVeiculo(" + cdsSetores.ValorCampo("Identificador").ComoTexto() +
                                 ")"));
      cdsSetores.Editar();
      cdsSetores.DefinirValor("DataHoraVeiculo", p.DataHora);
      cdsSetores.DefinirValor("Latitude", m->Latitude);
      cdsSetores.DefinirValor("Longitude", m->Longitude);
      cdsSetores.Gravar();
      const auto setor = static_cast<int32_t>(cdsSetores.ValorCampo("Codigo").ComoInteiro());
      if (TfrmRastreamentoPrevisaoSetor* f = GetFormSetor(setor)) f->AtualizarPosicaoVeiculo(p);
    }
    cdsSetores.DefinirFiltrado(filtrado);
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisao.AtualizarPosicaoVeiculo -> ") + e.what()));
  }
  RecarregarGrade();
}

void TfrmRastreamentoPrevisao::AtualizarStatusVeiculos(const sdb::ListaStatusVeiculo& lista) {
  const bool filtrado = cdsSetores.Filtrado();
  cdsSetores.DefinirFiltrado(false);
  try {
    for (int32_t i = 0; i < lista.GetCount(); ++i) {
      const sdb::TStatusVeiculo& s = *lista.GetItems(i);
      if (!Veiculos.Buscar(s.CodigoVeiculo) || !cdsSetores.Localizar("CodigoVeiculo", {Valor(s.CodigoVeiculo)}))
        continue;
      const std::string texto = s.Conectado == "F" ? "Desconhecida" : s.Ignicao == "L" ? "Ligada" : "Desligada";
      if (texto == cdsSetores.ValorCampo("Ignicao").ComoTexto()) continue;
      Log(QString::fromStdString("AtualizarStatusVeiculo(" + cdsSetores.ValorCampo("Identificador").ComoTexto() + ")"));
      cdsSetores.Editar();
      cdsSetores.DefinirValor("Ignicao", texto);
      cdsSetores.Gravar();
      const auto setor = static_cast<int32_t>(cdsSetores.ValorCampo("Codigo").ComoInteiro());
      if (TfrmRastreamentoPrevisaoSetor* f = GetFormSetor(setor)) f->AtualizarStatusVeiculo(s.CodigoVeiculo, texto);
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisao.AtualizarStatusVeiculos -> ") + e.what()));
  }
  cdsSetores.DefinirFiltrado(filtrado);
  RecarregarGrade();
}

void TfrmRastreamentoPrevisao::FinalizarSetor(const sdb::TSetor& setor) {
  const bool filtrado = cdsSetores.Filtrado();
  cdsSetores.DefinirFiltrado(false);
  try {
    // The run: its sector, its vehicle and, when the push names it, its control.
    bool achou = false;
    const int32_t veiculo = setor.GetVeiculo().Codigo;
    for (cdsSetores.Primeiro(); !cdsSetores.Eof(); cdsSetores.Proximo()) {
      achou = cdsSetores.ValorCampo("Codigo").ComoInteiro() == setor.Codigo &&
              cdsSetores.ValorCampo("CodigoVeiculo").ComoInteiro() == veiculo &&
              (setor.Controle.empty() || cdsSetores.ValorCampo("Controle").ComoTexto() == setor.Controle);
      if (achou) break;
    }
    if (achou) {
      cdsSetores.Editar();
      cdsSetores.DefinirValor("Situacao", setores::kSituacaoFechado);
      const std::string cor = setores::CorSetorLinha(cdsSetores);
      cdsSetores.DefinirValor("CorAtual", cor);
      ExecJS("alterarCorSetor", Json::array({setor.Codigo, CorHTML(cor)}));
      cdsSetores.Gravar();
      if (TfrmRastreamentoPrevisaoSetor* f = GetFormSetor(setor.Codigo)) f->FinalizarSetor(CorHTML(cor));
    }
  } catch (const std::exception& e) {
    if (cdsSetores.Estado() != tabelas::EstadoTabela::Navegacao) cdsSetores.Cancelar();
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisao.FinalizarSetor -> ") + e.what()));
  }
  cdsSetores.DefinirFiltrado(filtrado);
  RecarregarGrade();
}

// ------------------------------------------------------------------ alarms

void TfrmRastreamentoPrevisao::AdicionarAlarmesNovos(const sdb::ListaAlarmesNovos& lista) {
  const bool filtrado = cdsSetores.Filtrado();
  cdsSetores.DefinirFiltrado(false);
  try {
    const TDateTime hoje = std::floor(plataforma::Agora());
    for (int32_t i = 0; i < lista.GetCount(); ++i) {
      const sdb::TNovoAlarme* n = lista.GetItems(i);
      if (!n || !n->ListaDeAlarmesNovos ||
          !cdsSetores.Localizar("CodigoVeiculo;CodigoDispositivo", {Valor(n->CodigoVeiculo), Valor(n->CodigoAVL)}))
        continue;
      for (int32_t k = 0; k < n->ListaDeAlarmesNovos->GetCount(); ++k) {
        const sdb::TAlarme* a = n->ListaDeAlarmesNovos->GetItems(k);
        if (!a || !cdsSetores.Localizar("CodigoSetorCumprimento", {Valor(a->CodigoSetorCumprimento)})) continue;
        if (!a->Alerta || !a->NotificarRastSetores || alarmesAlertados_.count(a->Codigo)) continue;
        if (!dm_.EventosVeiculos()) continue;
        // From here on the alarm is known, whatever follows.
        alarmesAlertados_.insert(a->Codigo);
        if (std::floor(a->DataHora) != hoje) continue;
        const auto setor = static_cast<int32_t>(cdsSetores.ValorCampo("Codigo").ComoInteiro());
        if (TfrmRastreamentoPrevisaoSetor* f = GetFormSetor(setor)) f->AlertarAlarme(*a);
        auto* alerta = new alarmes::TfrmAlertaAlarme(this, dm_);
        alerta->AdicionarAlarme(a->CodigoVeiculo, QString::fromStdString(a->Veiculo),
                                QString::fromStdString(a->Motorista), QString::fromStdString(a->Descricao));
        if (a->Ringar) TocarSom(a->CodigoAlarmeEvento);
      }
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisao.AdicionarAlarmesNovos -> ") + e.what()));
  }
  cdsSetores.DefinirFiltrado(filtrado);
}

void TfrmRastreamentoPrevisao::TocarSom(int32_t evento) {
  try {
    auto s = sons_.find(evento);
    // Read once per event while the screen is open.
    if (s == sons_.end())
      s = sons_.emplace(evento, LerSomAlarmeEvento(dm_.RemoteAdapterDB(), evento, dm_.CodigoEmpresa())).first;
    if (TocarSomAlarmeEvento(*Reprodutor, s->second)) return;
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisao.TocarSom -> ") + e.what()));
  }
  Reprodutor->TocarAlarme();
}

// ------------------------------------------------------------------ selection and menu

void TfrmRastreamentoPrevisao::Selecionar() {
  if (cdsSetores.Vazia() || cdsSetores.NumeroRegistro() == 0) return;
  SetorSelecionado = static_cast<int32_t>(cdsSetores.ValorCampo("Codigo").ComoInteiro());
  CumprimentoSelecionado = static_cast<int32_t>(cdsSetores.ValorCampo("CodigoSetorCumprimento").ComoInteiro());
  // The base's address search works on the selected run's operation.
  CodigoOperacao = static_cast<int>(cdsSetores.ValorCampo("CodigoOperacao").ComoInteiro());
}

void TfrmRastreamentoPrevisao::grdSetoresCellClick() {
  if (cdsSetores.Vazia()) return;
  ExecJS("closeInfo");
  const QModelIndex atual = grdSetores->currentIndex();
  if (atual.isValid()) cdsSetores.IrParaRegistro(atual.row() + 1);
  if (cdsSetores.ValorCampo("Codigo").ComoInteiro() != SetorSelecionado) Selecionar();
}

void TfrmRastreamentoPrevisao::grdSetoresDblClick() {
  if (cdsSetores.Vazia()) return;
  grdSetoresCellClick();
  if (SetorSelecionado > 0) AbrirFormSetor(SetorSelecionado, CumprimentoSelecionado);
}

void TfrmRastreamentoPrevisao::pmMenuPopup() {
  TfrmRastreamentoWeb::pmMenuPopup();
  const bool selecionado = SetorSelecionado > 0;
  miZoomSetor->setVisible(selecionado);
  actAbrirSetor->setVisible(selecionado);
  // The page's tools only over the map, not over the grid.
  const bool mapa = Pagina() && Pagina()->underMouse();
  miVisualizarTodos->setVisible(mapa);
  for (QAction* a : pmMenu->actions())
    if (a->menu()) a->setVisible(mapa);
  miAtividades->setEnabled(TfrmFormSkinMDI::ClasseRegistrada("TfrmSetoresAtividades"));
}

void TfrmRastreamentoPrevisao::miZoomSetorClick() {
  const web::GSetor* s = Setores.BuscarCodigo(SetorSelecionado);
  if (!s) return;
  if (auto b = s->GetBounds()) ExecJS("zoomBounds", Json::array({b->ToJSON()}));
}

void TfrmRastreamentoPrevisao::miVisualizarTodosClick() {
  if (Setores.Count() == 0) return;
  if (auto b = Setores.GetBounds()) ExecJS("zoomBounds", Json::array({b->ToJSON()}));
}

void TfrmRastreamentoPrevisao::miAutoCentralizarClick() {
  // The same view as "Visualizar Todos", kept out of the screen's call log.
  if (Setores.Count() == 0) return;
  if (auto b = Setores.GetBounds()) ExecJSBrowser("zoomBounds", Json::array({b->ToJSON()}));
}

void TfrmRastreamentoPrevisao::miAtividadesClick() {
  if (cdsSetores.Vazia()) return;
  TfrmFormSkin* dialogo = TfrmFormSkinMDI::Criar("TfrmSetoresAtividades", this);
  if (!dialogo) return;
  dialogo->setProperty("CodigoVeiculo", static_cast<int>(cdsSetores.ValorCampo("CodigoVeiculo").ComoInteiro()));
  dialogo->setProperty("Identificador", QString::fromStdString(cdsSetores.ValorCampo("Identificador").ComoTexto()));
  dialogo->setProperty("Controle", QString::fromStdString(cdsSetores.ValorCampo("Controle").ComoTexto()));
  try {
    dialogo->exec();
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisao.miAtividadesClick -> ") + e.what()));
  }
  delete dialogo;
  ExecJS("esconderAtividade");
}

void TfrmRastreamentoPrevisao::PlotarAtividade(double latitude, double longitude, const std::string& balao) {
  if (!PaginaAtiva()) return;
  nlohmann::ordered_json marcador = nlohmann::ordered_json::object();
  marcador["id"] = "atividade";
  marcador["latlng"] = web::PosicaoJSON(latitude, longitude);
  marcador["html"] = balao;
  ExecJS("plotarAtividade", nlohmann::ordered_json::array({nlohmann::ordered_json::array({marcador})}));
}

void TfrmRastreamentoPrevisao::CentralizarAtividade(double latitude, double longitude) {
  if (!PaginaAtiva()) return;
  ExecJS("setCenter", nlohmann::ordered_json::array({web::SeisDecimais(latitude), web::SeisDecimais(longitude)}));
  ExecJS("setZoom", nlohmann::ordered_json::array({17}));
}

TfrmRastreamentoPrevisaoSetor* TfrmRastreamentoPrevisao::GetFormSetor(int32_t codigoSetor) const {
  for (auto* f : findChildren<TfrmRastreamentoPrevisaoSetor*>(Qt::FindDirectChildrenOnly))
    if (f->CodigoSetor == codigoSetor) return f;
  return nullptr;
}

TfrmRastreamentoPrevisaoSetor* TfrmRastreamentoPrevisao::AbrirFormSetor(int32_t codigoSetor,
                                                                        int32_t codigoCumprimento) {
  if (TfrmRastreamentoPrevisaoSetor* aberta = GetFormSetor(codigoSetor)) {
    aberta->show();
    aberta->raise();
    aberta->activateWindow();
    return aberta;
  }
  std::string cor = setores::CorPadraoPrevisao();
  const bool filtrado = cdsSetores.Filtrado();
  cdsSetores.DefinirFiltrado(false);
  if (cdsSetores.Localizar("CodigoSetorCumprimento", {Valor(codigoCumprimento)}))
    cor = setores::CorSetorLinha(cdsSetores);
  cdsSetores.DefinirFiltrado(filtrado);
  try {
    auto* tela = new TfrmRastreamentoPrevisaoSetor(this, dm_, codigoSetor, codigoCumprimento, CorHTML(cor));
    tela->show();
    return tela;
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoPrevisao.AbrirFormSetor -> ") + e.what()));
    cliente::Mensagem(QString::fromUtf8(e.what()), this);
  }
  return nullptr;
}

int TfrmRastreamentoPrevisao::IndiceAlarme(int64_t codigo) const {
  for (size_t i = 0; i < alarmesPendentes_.size(); ++i)
    if (alarmesPendentes_[i] == codigo) return static_cast<int>(i);
  return -1;
}

void TfrmRastreamentoPrevisao::MontarAlarmes(const sdb::TAlarme& a) {
  try {
    if (IndiceAlarme(a.Codigo) >= 0) return;
    // Known from here on: a pending alarm is announced once.
    alarmesPendentes_.push_back(a.Codigo);
    if (dm_.EventosVeiculos() && a.Alerta) {
      auto* alerta = new alarmes::TfrmAlertaAlarme(this, dm_);
      alerta->AdicionarAlarme(a.CodigoVeiculo, QString::fromStdString(a.Motorista), QString::fromStdString(a.Veiculo),
                              QString::fromStdString(a.Descricao));
    }
    // The alarm's own run tells its sector.
    const bool filtrado = cdsSetores.Filtrado();
    cdsSetores.DefinirFiltrado(false);
    const bool achou = cdsSetores.Localizar("CodigoSetorCumprimento", {Valor(a.CodigoSetorCumprimento)});
    const int32_t setor = achou ? static_cast<int32_t>(cdsSetores.ValorCampo("Codigo").ComoInteiro()) : 0;
    cdsSetores.DefinirFiltrado(filtrado);
    if (TfrmRastreamentoPrevisaoSetor* f = achou ? GetFormSetor(setor) : nullptr) f->AlertarAlarme(a);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "Erro em MontarAlarmes", false);
  }
}

// ------------------------------------------------------------------ factory

void RegistrarTelaRastreamentoPrevisao(TdmPrincipal& dm) {
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmRastreamentoPrevisao", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    if (TfrmRastreamentoPrevisao* aberta = TfrmRastreamentoPrevisao::Instancia()) return aberta;
    return new TfrmRastreamentoPrevisao(dono, *modulo);
  });
  TfrmFormSkinMDI::RegistrarClasse("TfrmRastreamentoPrevisaoSetor", [](QWidget* dono) -> TfrmFormSkin* {
    auto* previsao = qobject_cast<TfrmRastreamentoPrevisao*>(dono);
    if (!previsao) previsao = TfrmRastreamentoPrevisao::Instancia();
    if (!previsao || previsao->SetorSelecionado <= 0) return nullptr;
    return previsao->AbrirFormSetor(previsao->SetorSelecionado, previsao->CumprimentoSelecionado);
  });
}

}  // namespace cliente
