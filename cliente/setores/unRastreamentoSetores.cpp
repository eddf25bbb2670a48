#include "cliente/setores/unRastreamentoSetores.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/setores/uSetoresDia.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/cliente_adaptador.h"

namespace cliente {

using setores::CamposOpcoesFiltro;
using setores::CamposSetores;
using tabelas::Tabela;

namespace {

QPointer<TfrmRastreamentoSetores> gInstancia;

// The grid's default columns, in their order, with their default widths.
struct TColuna {
  const char* Campo;
  int Largura;
};
constexpr TColuna kColunas[] = {
    {"Situacao", 88},      {"Status", 94},    {"UltimoEvento", 100}, {"Setor", 64},    {"Apelido", 64},
    {"MacroSetor", 112},   {"Operacao", 112}, {"Agenda", 124},       {"Controle", 64}, {"DataHoraVeiculo", 100},
    {"StatusIgnicao", 94}, {"Alarmes", 94},   {"NomeMotorista", 64},
};
constexpr const char* kFiltrarPor[] = {"MACRO SETOR", "OPERAÇÃO", "GRUPO", "AGENDA", "TURNO", "TIPO"};

QDate ParaQDate(TDateTime d) {
  const auto p = plataforma::Decodificar(d);
  return QDate(p.ano, p.mes, p.dia);
}
TDateTime DeQDate(const QDate& d) { return plataforma::CodificarData(d.year(), d.month(), d.day()); }

}  // namespace

TfrmRastreamentoSetores* TfrmRastreamentoSetores::Instancia() { return gInstancia.data(); }

TfrmRastreamentoSetores::TfrmRastreamentoSetores(QWidget* dono, TdmPrincipal& dm)
    : TfrmRastreamentoWeb(dono, dm, "frmRastreamentoSetores", QStringLiteral("TfrmRastreamentoSetores")) {
  gInstancia = this;
  setWindowTitle(QStringLiteral("Setores"));
  setProperty("Tag", 122);

  auto* filtros = new QWidget(this);
  auto* lf = new QHBoxLayout(filtros);
  lf->setContentsMargins(2, 2, 2, 2);
  cbxFiltrarPor = new QComboBox(filtros);
  cbxFiltrarPor->setObjectName("cbxFiltrarPor");
  for (const char* i : kFiltrarPor) cbxFiltrarPor->addItem(QString::fromUtf8(i));
  edtData = new QDateEdit(filtros);
  edtData->setObjectName("edtData");
  edtData->setCalendarPopup(true);
  edtData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  edtData->setDate(ParaQDate(plataforma::Agora()));
  edtData->setEnabled(false);
  btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), filtros);
  btnFiltrar->setObjectName("btnFiltrar");
  btnFiltrar->setEnabled(false);
  lf->addWidget(cbxFiltrarPor);
  lf->addWidget(edtData);
  lf->addWidget(btnFiltrar);
  lf->addStretch();
  Layout()->addWidget(filtros);

  grbGrid = new QGroupBox(QStringLiteral("Setores"), this);
  grbGrid->setObjectName("grbGrid");
  auto* lg = new QVBoxLayout(grbGrid);
  lg->setContentsMargins(2, 2, 2, 2);
  tabTipos = new QTabBar(grbGrid);
  tabTipos->setObjectName("tabTipos");
  tabTipos->hide();
  grdSetores = new QTableView(grbGrid);
  grdSetores->setObjectName("grdSetores");
  grdSetores->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdSetores->setSelectionMode(QAbstractItemView::SingleSelection);
  grdSetores->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdSetores->verticalHeader()->hide();
  lg->addWidget(tabTipos);
  lg->addWidget(grdSetores);
  grbGrid->setFixedHeight(220);
  AdicionarAbaixoDoMapa(grbGrid);

  tmrMaximize = new QTimer(this);
  tmrMaximize->setInterval(100);
  tmrMaximize->setSingleShot(true);
  connect(tmrMaximize, &QTimer::timeout, this, [this] { tmrMaximizeTimer(); });
  connect(tabTipos, &QTabBar::currentChanged, this, [this](int) { AplicarFiltro(); });
  connect(edtData, &QDateEdit::dateChanged, this, [this](const QDate&) { edtDataChange(); });
  connect(btnFiltrar, &QPushButton::clicked, this, [this] {
    if (cdsSetores.Vazia()) InicializarSetores();
    AplicarFiltro();
  });

  // Not the pump's sector receiver yet: its open flag stays off, so the pump keeps no sector news
  // that nothing would take.
  FormCreate();
}

TfrmRastreamentoSetores::~TfrmRastreamentoSetores() {
  // The grid's model reads the screen's tables, which go before the widgets (children of the base).
  grdSetores->setModel(nullptr);
  delete modelo_;
  for (QObject* o :
       {static_cast<QObject*>(tabTipos), static_cast<QObject*>(edtData), static_cast<QObject*>(tmrMaximize)})
    o->disconnect(this);
  if (gInstancia == this) gInstancia = nullptr;
}

void TfrmRastreamentoSetores::Log(const QString& texto) { TfrmRastreamentoWeb::Log(texto); }

void TfrmRastreamentoSetores::Recusar(const QString& mensagem) {
  marcadoFechar_ = true;
  if (Aguarde) Aguarde->Esconder();
  // After the creation: the screen closes once its caller has it.
  QTimer::singleShot(0, this, [this, mensagem] {
    cliente::Mensagem(mensagem, this);
    close();
  });
}

void TfrmRastreamentoSetores::FormCreate() {
  try {
    auto status = dm_.GetListaSetorStatus();
    if (!status || status->Count() == 0) {
      Recusar(QStringLiteral("Não há nenhum status de setores cadastrado para esta empresa."));
      return;
    }
    cdsSetores.CriarLocal(CamposSetores());
    cdsOpcoesFiltro.CriarLocal(CamposOpcoesFiltro());
    setores::CriarTabelaStatus(cdsStatus);
    {
      Tabela n("RastreamentoSetores.NiveisCompressao", dm_.RemoteAdapterDB());
      n.Abrir();
      if (!n.Vazia())
        for (int i = 0; i < 4; ++i)
          NiveisCompressao[i] = static_cast<int>(n.ValorCampo(fmt::format("COMPRESSAO_NIVEL{}", i + 1)).ComoInteiro());
    }
    {
      Tabela p("RastreamentoSetores.SetoresPermitidos", dm_.RemoteAdapterDB());
      p.Abrir();
      if (p.Vazia()) {
        Recusar(QStringLiteral("Não há nenhum setor habilitado para seu usuário."));
        return;
      }
    }
    {
      Tabela t("Gis.TipoSetores", dm_.RemoteAdapterDB());
      t.Abrir();
      for (t.Primeiro(); !t.Eof(); t.Proximo())
        tabTipos->addTab(QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto()));
    }
    if (auto ini = dm_.AbrirArquivoConfiguracao()) {
      const auto filtrarPor = ini->LerInteiro("RastreamentoSetores", "FiltrarPor", 0);
      QSignalBlocker b(cbxFiltrarPor);
      if (filtrarPor >= 0 && filtrarPor < cbxFiltrarPor->count())
        cbxFiltrarPor->setCurrentIndex(static_cast<int>(filtrarPor));
    }
    modelo_ = new ModeloTabela(cdsSetores, this);
    grdSetores->setModel(modelo_);
    for (int c = 0; c < modelo_->columnCount(); ++c) grdSetores->setColumnHidden(c, true);
    int posicao = 0;
    for (const TColuna& c : kColunas) {
      const int coluna = modelo_->Coluna(QString::fromUtf8(c.Campo));
      if (coluna < 0) continue;
      grdSetores->setColumnHidden(coluna, false);
      grdSetores->setColumnWidth(coluna, c.Largura);
      grdSetores->horizontalHeader()->moveSection(grdSetores->horizontalHeader()->visualIndex(coluna), posicao++);
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.FormCreate -> ") + e.what()));
    Recusar(QString::fromStdString(e.what()));
  }
}

void TfrmRastreamentoSetores::showEvent(QShowEvent* e) {
  TfrmRastreamentoWeb::showEvent(e);
  if (mostrado_ || marcadoFechar_) return;
  mostrado_ = true;
  tmrMaximize->start();
}

void TfrmRastreamentoSetores::tmrMaximizeTimer() {
  if (marcadoFechar_) return;
  try {
    const TDateTime data = DeQDate(edtData->date());
    grbGrid->setTitle(QString::fromStdString(setores::LegendaDiaSemana(data)));
    qrySetores = std::make_unique<Tabela>("RastreamentoSetores.Setores", dm_.RemoteAdapterDB());
    setores::PrepararDia(*qrySetores, data);
    qrySetores->Abrir();
    if (qrySetores->Vazia()) {
      Recusar(
          QStringLiteral("Não há nenhum setor agendado para o dia de hoje. Verifique os grupos de setor "
                         "liberados para seu usuário."));
      return;
    }
    // The tabs of types without a sector on the day go.
    for (int i = tabTipos->count() - 1; i >= 0; --i) {
      tabelas::OpcoesLocalizar semCaixa;
      semCaixa.SemCaixa = true;
      const bool tem = qrySetores->Localizar("TIPO", {tabelas::Valor(tabTipos->tabText(i).toStdString())}, semCaixa);
      if (!tem) tabTipos->removeTab(i);
    }
    qrySetores->Primeiro();
    if (tabTipos->count() > 0) tabTipos->setCurrentIndex(0);
    tabTipos->setVisible(tabTipos->count() > 0);
    edtData->setEnabled(true);
    btnFiltrar->setEnabled(true);
    InicializarSetores();
    AplicarFiltro();
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.tmrMaximizeTimer -> ") + e.what()));
  }
}

void TfrmRastreamentoSetores::InicializarSetores() {
  if (!qrySetores || !qrySetores->Ativa()) return;
  const auto inicio = std::chrono::steady_clock::now();
  try {
    const TDateTime data = DeQDate(edtData->date());
    setores::TCargaSetores carga{*qrySetores, cdsSetores, cdsOpcoesFiltro,
                                 cdsStatus,   data,       std::floor(data) == std::floor(plataforma::Agora()),
                                 {},          {},         {}};
    carga.Log = [this](const std::string& s) { Log(QString::fromStdString(s)); };
    setores::CarregarSetores(carga);
    std::string ordem = "Setor";
    bool descendente = false;
    if (auto ini = dm_.AbrirArquivoConfiguracao()) {
      ordem = ini->LerTexto("RastreamentoSetores", "Ordem", "Setor");
      descendente = ini->LerBooleano("RastreamentoSetores", "Descending", false);
    }
    setores::DefinirOrdem(cdsSetores, ordem, descendente);
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.InicializarSetores -> ") + e.what()));
  }
  if (modelo_) modelo_->Recarregar();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
  Log(QString::fromStdString(fmt::format("Tempo de inicializacao dos setores {:02}.{:02}.{:03}", ms.count() / 60000,
                                         ms.count() / 1000 % 60, ms.count() % 1000)));
}

void TfrmRastreamentoSetores::AplicarFiltro() {
  if (!cdsSetores.Ativa()) return;
  try {
    setores::TFiltroSetores f;
    f.Tipo = tabTipos->count() > 0 ? tabTipos->tabText(tabTipos->currentIndex()).toStdString() : "";
    if (f.Tipo.empty()) {
      cdsSetores.DefinirFiltrado(false);
    } else {
      cdsSetores.DefinirFiltro(setores::ExpressaoFiltro(f));
      cdsSetores.DefinirFiltrado(true);
    }
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.AplicarFiltro -> ") + e.what()));
  }
  if (modelo_) modelo_->Recarregar();
}

void TfrmRastreamentoSetores::edtDataChange() {
  if (!edtData->isEnabled() || marcadoFechar_) return;
  try {
    // Another day: the rows, options and statuses of the shown one go; the page's sectors too.
    while (!cdsSetores.Vazia()) {
      cdsSetores.DefinirFiltrado(false);
      cdsSetores.Primeiro();
      cdsSetores.Excluir();
    }
    while (!cdsOpcoesFiltro.Vazia()) {
      cdsOpcoesFiltro.Primeiro();
      cdsOpcoesFiltro.Excluir();
    }
    setores::CriarTabelaStatus(cdsStatus);
    if (PaginaAtiva()) ExecJSBrowser("removerSetores", nlohmann::ordered_json::array());
    const TDateTime data = DeQDate(edtData->date());
    grbGrid->setTitle(QString::fromStdString(setores::LegendaDiaSemana(data)));
    qrySetores->Fechar();
    setores::PrepararDia(*qrySetores, data);
    qrySetores->Abrir();
    InicializarSetores();
    AplicarFiltro();
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.edtDataChange -> ") + e.what()));
  }
}

void TfrmRastreamentoSetores::AtivarBrowser(const QString& tipo) {
  TfrmRastreamentoWeb::AtivarBrowser(tipo);
  if (marcadoFechar_) return;
  try {
    dm_.RegistrarEventoRastreamento();
    mapaPronto_ = true;
  } catch (const std::exception& e) {
    Log(QString::fromStdString(std::string("Erro em TfrmRastreamentoSetores.AtivarBrowser -> ") + e.what()));
  }
}

// ------------------------------------------------------------------ factory

void RegistrarTelaRastreamentoSetores(TdmPrincipal& dm) {
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmRastreamentoSetores", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    if (TfrmRastreamentoSetores* aberta = TfrmRastreamentoSetores::Instancia()) return aberta;
    return new TfrmRastreamentoSetores(dono, *modulo);
  });
}

}  // namespace cliente
