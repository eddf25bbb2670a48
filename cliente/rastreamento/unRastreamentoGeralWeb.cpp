#include "cliente/rastreamento/unRastreamentoGeralWeb.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardItemModel>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "cliente/alarmes/unFormAlerta.h"
#include "cliente/base/uEsperaAssincrona.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#include "cliente/som/uSom.h"
#include "cliente/web/uPaginaMapa.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/remoto/quadro.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

namespace tgr = TipoGeoReferenciamento_Intf;
using web::Json;

namespace {

QPointer<TfrmRastreamentoGeralWeb> gInstancia;

std::string Chave(int veiculo, int unidade) { return fmt::format("{}_{}", veiculo, unidade); }

// The grid's columns: the field each shows and its caption.
struct TColuna {
  const char* Campo;
  const char* Legenda;
};
constexpr TColuna kColunas[] = {
    {"IDENTIFICADOR", "Identificador"}, {"PLACA", "Placa"},           {"DESCRICAO", "Veiculo"},
    {"NUMEROSERIE", "Nº de Série"},     {"TEXTO_IGNICAO", "Ignição"}, {"TEXTO_CONECTADO", "AVL"},
    {"DATAHORA", "Data Hora"},          {"VELOCIDADE", "Vel"},        {"GRUPOCONTROLE", "Grupo de Controle"},
    {"OPERACAO", "Operação"},           {"ALARMES", "Alarmes"},       {"LOGRADOURO", "Logradouro"},
    {"LATITUDE", "Latitude"},           {"LONGITUDE", "Longitude"},   {"MANUTENCAO", "M"},
};
int Coluna(std::string_view campo) {
  for (size_t i = 0; i < std::size(kColunas); ++i)
    if (campo == kColunas[i].Campo) return static_cast<int>(i);
  return -1;
}

QString TextoIgnicao(const std::string& s) {
  if (s == "T" || s == "L" || s == "1") return QStringLiteral("Ligada");
  if (s == "F" || s == "D" || s == "0") return QStringLiteral("Desligada");
  return QStringLiteral("Desconhecido");
}
QString TextoConectado(const std::string& s) {
  return s == "T" ? QStringLiteral("Conectado") : QStringLiteral("Desconectado");
}
QString Graus(int32_t micro) { return QString::fromStdString(web::FormatarCoordenada(micro / 1000000.0)); }

// What the grid sorts on, per field.
QVariant ValorOrdem(const TfrmRastreamentoGeralWeb::TLinhaVeiculo& l, const QString& campo) {
  if (campo == "DATAHORA") return l.DataHora;
  if (campo == "CONECTADO") return QString::fromStdString(l.Conectado);
  if (campo == "PLACA") return QString::fromStdString(l.Placa);
  if (campo == "IDENTIFICADOR") return QString::fromStdString(l.Identificador);
  if (campo == "DESCRICAO") return QString::fromStdString(l.Descricao);
  if (campo == "VELOCIDADE") return l.Velocidade;
  if (campo == "OPERACAO") return QString::fromStdString(l.Operacao);
  if (campo == "GRUPOCONTROLE") return QString::fromStdString(l.Grupo);
  if (campo == "ALARMES") return static_cast<qlonglong>(l.AlarmesPendentes * 1000000 + l.AlarmesTratamento);
  if (campo == "NUMEROSERIE") return QString::fromStdString(l.NumeroSerie);
  return l.Codigo;
}

}  // namespace

TfrmRastreamentoGeralWeb* TfrmRastreamentoGeralWeb::Instancia() { return gInstancia.data(); }

TfrmRastreamentoGeralWeb::TfrmRastreamentoGeralWeb(QWidget* dono, TdmPrincipal& dm)
    : TfrmRastreamentoWeb(dono, dm, "frmRastreamentoGeral", QStringLiteral("TfrmRastreamentoGeralWeb")) {
  gInstancia = this;
  setWindowTitle(QStringLiteral("Geral"));
  setProperty("Tag", 90);

  grbVeiculos = new QGroupBox(QStringLiteral("Veículos"), this);
  grbVeiculos->setObjectName("grbVeiculos");
  auto* lg = new QVBoxLayout(grbVeiculos);
  lg->setContentsMargins(2, 2, 2, 2);
  grdVeiculos = new QTableWidget(0, static_cast<int>(std::size(kColunas)), grbVeiculos);
  grdVeiculos->setObjectName("grdVeiculos");
  QStringList titulos;
  for (const TColuna& c : kColunas) titulos << QString::fromUtf8(c.Legenda);
  // The session's names of the sensors are not columns here yet; the street shows only when the
  // company does not fetch it by itself.
  grdVeiculos->setHorizontalHeaderLabels(titulos);
  grdVeiculos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdVeiculos->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdVeiculos->setSelectionMode(QAbstractItemView::SingleSelection);
  grdVeiculos->verticalHeader()->hide();
  for (const char* oculto : {"LATITUDE", "LONGITUDE", "LOGRADOURO"}) grdVeiculos->setColumnHidden(Coluna(oculto), true);
  connect(grdVeiculos->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { grdVeiculosClickTitulo(c); });
  connect(grdVeiculos, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
    if (linha >= 0 && linha < static_cast<int>(ordem_.size())) {
      const TLinhaVeiculo& l = linhas_[ordem_[linha]];
      if (l.Latitude == 0 || l.Longitude == 0) {
        cliente::Mensagem(QStringLiteral("Veículo ainda não informou localização."), this);
        return;
      }
      ExecJSBrowser("veiculoZoom", Json::array({l.Codigo, 15}));
    }
  });
  lg->addWidget(grdVeiculos);
  grbVeiculos->setFixedHeight(static_cast<int>(LerIniRastreamentoInteiro("AlturaGradeVeiculos", 160)));
  AdicionarAbaixoDoMapa(grbVeiculos);

  const auto acao = [this](QAction*& a, const char* nome, const QString& legenda, QKeySequence atalho) {
    a = new QAction(legenda, this);
    a->setObjectName(nome);
    a->setShortcut(atalho);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
  };
  acao(actAbrirVeiculo, "actAbrirVeiculo", QStringLiteral("Abrir Veículo"), QKeySequence(Qt::Key_F9));
  acao(actLocalizarVeiculos, "actLocalizarVeiculos", QStringLiteral("Localizar Veículos"),
       QKeySequence(Qt::CTRL | Qt::Key_F));
  acao(actRefreshGrid, "actRefreshGrid", QStringLiteral("Atualizar"), QKeySequence(Qt::Key_F5));
  acao(actRecreateGrid, "actRecreateGrid", QStringLiteral("Recriar"), QKeySequence(Qt::Key_F6));
  connect(actRefreshGrid, &QAction::triggered, this, [this] { PlotarVtbVeiculos(); });
  connect(actRecreateGrid, &QAction::triggered, this, [this] { PlotarVtbVeiculos(); });
  connect(actAbrirVeiculo, &QAction::triggered, this, [this] {
    const int r = grdVeiculos->currentRow();
    if (r >= 0 && r < static_cast<int>(ordem_.size())) CriarTelaRastreamentoVeiculo(linhas_[ordem_[r]].Codigo, 0);
  });
  // The vehicle's own screen and the vehicle finder come from their screens; until they are
  // registered these stay off.
  actAbrirVeiculo->setEnabled(TfrmFormSkinMDI::ClasseRegistrada("TfrmRastreamentoVeiculoWeb") &&
                              dm.TemPermissao(90, 2));
  actLocalizarVeiculos->setEnabled(false);

  Reprodutor = std::make_unique<som::TReprodutorSom>();
  Reprodutor->Log = [this](const std::string& t) { dm_.Log().Adicionar(t, false, {}, stError); };
  tmrFiltrar = new QTimer(this);
  tmrFiltrar->setSingleShot(true);
  tmrFiltrar->setInterval(1000);
  connect(tmrFiltrar, &QTimer::timeout, this, [this] { tmrFiltrarTimer(); });

  auto* panelOperacao = new QWidget(this);
  panelOperacao->setObjectName("panelOperacao");
  auto* lo = new QHBoxLayout(panelOperacao);
  lo->setContentsMargins(4, 2, 4, 2);
  cmbFiltrarPor = new QComboBox(panelOperacao);
  cmbFiltrarPor->setObjectName("cmbFiltrarPor");
  cmbFiltrarPor->addItems({QStringLiteral("OPERAÇÕES"), QStringLiteral("GRUPOS DE CONTROLE")});
  cmbFiltrarPor->setCurrentIndex(LerIniRastreamento("RastreamentoModoPesquisa", "O") == "G" ? 1 : 0);
  cmbOperacoes = new QComboBox(panelOperacao);
  cmbOperacoes->setObjectName("cmbOperacoes");
  cmbOperacoes->setMinimumWidth(250);
  itensOperacoes_ = new QStandardItemModel(cmbOperacoes);
  cmbOperacoes->setModel(itensOperacoes_);
  btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), panelOperacao);
  btnFiltrar->setObjectName("btnFiltrar");
  lo->addWidget(cmbFiltrarPor);
  lo->addWidget(cmbOperacoes);
  lo->addWidget(btnFiltrar);
  lo->addStretch(1);
  Layout()->addWidget(panelOperacao);
  connect(cmbFiltrarPor, &QComboBox::currentIndexChanged, this, [this] { cmbFiltrarPorChange(); });
  connect(itensOperacoes_, &QStandardItemModel::itemChanged, this, [this] { cmbOperacoesClick(); });
  connect(btnFiltrar, &QPushButton::clicked, this, [this] { btnFiltrarClick(); });

  if (!CarregarOperacoesEGrupos()) return;
  CarregarVeiculos();
  CarregarOperacao();
  dm_.TelasRastreamento.Frota = this;
  dm_.TelaRastreamentoGeralAberta = true;
  registrado_ = true;
}

TfrmRastreamentoGeralWeb::~TfrmRastreamentoGeralWeb() { AoFechar(); }

void TfrmRastreamentoGeralWeb::AoFechar() {
  if (registrado_) {
    registrado_ = false;
    if (dm_.TelasRastreamento.Frota == this) dm_.TelasRastreamento.Frota = nullptr;
    dm_.TelaRastreamentoGeralAberta = false;
  }
  TfrmRastreamentoWeb::AoFechar();
}

bool TfrmRastreamentoGeralWeb::CarregarOperacoesEGrupos() {
  // Both asked at once; each waited for with the event loop running, up to the request time-out:
  // a server that does not answer is a lost connection and the screen closes.
  try {
    auto operacoes = ServidorDataBase_Async::CoServidorDB_Async::Create(dm_.CanalTCP_DB());
    auto grupos = ServidorDataBase_Async::CoServidorDB_Async::Create(dm_.CanalTCP_DB());
    operacoes->Invoke_GetOperacoes(dm_.CodigoUsuario());
    grupos->Invoke_GetGruposControle(dm_.CodigoEmpresa());
    const auto limite = [&](const ServidorDataBase_Async::IROAsyncInterface& p) {
      return TempoLimiteServidor ? std::min(*TempoLimiteServidor, p.RequestTimeout()) : p.RequestTimeout();
    };
    for (const ServidorDataBase_Async::IROAsyncInterface* p :
         {static_cast<const ServidorDataBase_Async::IROAsyncInterface*>(grupos.get()),
          static_cast<const ServidorDataBase_Async::IROAsyncInterface*>(operacoes.get())})
      if (!AguardarResposta(TEsperaLimitada{*p, limite(*p)}, std::chrono::milliseconds(10), EsperaMensagens::Com))
        throw ERONetworkError("sem resposta do servidor para as operações e os grupos de controle");
    GruposControle = grupos->Retrieve_GetGruposControle();
    Operacoes = operacoes->Retrieve_GetOperacoes();
    return true;
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoGeralWeb.FormCreate", false);
    TratarErroConexao(e);
    return false;
  }
}

void TfrmRastreamentoGeralWeb::CarregarVeiculos() {
  linhas_.clear();
  try {
    tabelas::Tabela t("RastreamentoGeral.Veiculos", dm_.RemoteAdapterDB());
    t.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    t.Abrir();
    const auto inteiro = [&](const char* c) {
      const auto& v = t.ValorCampo(c);
      return v.Nulo() ? int64_t{0} : v.ComoInteiro();
    };
    const auto texto = [&](const char* c) {
      const auto& v = t.ValorCampo(c);
      return v.Nulo() ? std::string() : v.ComoTexto();
    };
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      TLinhaVeiculo l;
      l.Codigo = static_cast<int>(inteiro("CODIGO"));
      l.CodigoAVL = static_cast<int>(inteiro("CODIGOAVLS"));
      l.CodigoTeclado = static_cast<int>(inteiro("CODIGOTECLADO"));
      l.CodigoGrupo = static_cast<int>(inteiro("CODIGOGRUPOCONTROLE"));
      l.CodigoOperacao = static_cast<int>(inteiro("CODIGOOPERACAO"));
      l.CodigoTipo = static_cast<int>(inteiro("CODIGOTIPO"));
      l.Identificador = texto("IDENTIFICADOR");
      l.Placa = texto("PLACA");
      l.Descricao = texto("DESCRICAO");
      l.Observacao = texto("OBSERVACAO");
      l.NumeroSerie = texto("NUMEROSERIE");
      l.StatusIgnicao = texto("STATUS_IGNICAO");
      l.Conectado = texto("CONECTADO");
      l.Grupo = texto("GRUPOCONTROLE");
      l.Operacao = texto("OPERACAO");
      l.Manutencao = texto("MANUTENCAO");
      l.DataHora = t.ValorCampo("DATAHORA").Nulo() ? 0 : t.ValorCampo("DATAHORA").ComoDecimal();
      l.Velocidade = static_cast<int>(inteiro("VELOCIDADE"));
      l.Latitude = static_cast<int32_t>(inteiro("LATITUDE"));
      l.Longitude = static_cast<int32_t>(inteiro("LONGITUDE"));
      l.AlarmesPendentes = inteiro("ALARMES_PENDENTES");
      l.AlarmesTratamento = inteiro("ALARMES_TRATAMENTO");
      linhas_.push_back(std::move(l));
    }
    Log(QString::fromStdString(fmt::format("qryVeiculos -> {} registros", linhas_.size())));
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoGeralWeb.CarregarVeiculos", false);
    TratarErroConexao(e);
  }
  // The markers: one per vehicle with a position (its first unit's).
  for (const TLinhaVeiculo& l : linhas_) {
    if (l.Latitude == 0 || l.Longitude == 0 || veiculos_.Buscar(l.Codigo)) continue;
    auto v = std::make_unique<web::TVeiculoGoogle>(l.Codigo, l.CodigoGrupo);
    v->Latitude = l.Latitude / 1000000.0;
    v->Longitude = l.Longitude / 1000000.0;
    v->Identificacao = l.Identificador;
    v->Placa = l.Placa;
    v->Descricao = l.Descricao;
    v->Observacao = l.Observacao;
    v->Velocidade = l.Velocidade;
    v->DataHora = l.DataHora;
    v->CodigoTipo = l.CodigoTipo;
    if (l.CodigoOperacao) v->Operacoes.Add(l.CodigoOperacao);
    veiculos_.Add(std::move(v));
  }
}

const TfrmRastreamentoGeralWeb::TLinhaVeiculo* TfrmRastreamentoGeralWeb::Linha(int codigoVeiculo, int codigoAVL) const {
  for (const TLinhaVeiculo& l : linhas_)
    if (l.Codigo == codigoVeiculo && (codigoAVL == 0 || l.CodigoAVL == codigoAVL)) return &l;
  return nullptr;
}

int TfrmRastreamentoGeralWeb::LinhaGrade(int codigoVeiculo) const {
  for (size_t i = 0; i < ordem_.size(); ++i)
    if (linhas_[ordem_[i]].Codigo == codigoVeiculo) return static_cast<int>(i);
  return -1;
}

QString TfrmRastreamentoGeralWeb::TextoAlarmes(int64_t pendentes, int64_t tratamento) {
  if (pendentes > 0) return QStringLiteral("%1 Pendente(s)").arg(pendentes);
  if (tratamento > 0) return QStringLiteral("%1 Em Tratamento").arg(tratamento);
  return QStringLiteral("Normal");
}

void TfrmRastreamentoGeralWeb::EscreverLinha(int r, const TLinhaVeiculo& l) {
  const auto celula = [&](const char* campo, const QString& texto) {
    const int c = Coluna(campo);
    auto* item = grdVeiculos->item(r, c);
    if (!item) grdVeiculos->setItem(r, c, item = new QTableWidgetItem());
    item->setText(texto);
  };
  const auto q = [](const std::string& s) { return QString::fromStdString(s); };
  celula("IDENTIFICADOR", q(l.Identificador));
  celula("PLACA", q(l.Placa));
  celula("DESCRICAO", q(l.Descricao));
  celula("NUMEROSERIE", q(l.NumeroSerie));
  celula("TEXTO_IGNICAO", TextoIgnicao(l.StatusIgnicao));
  celula("TEXTO_CONECTADO", TextoConectado(l.Conectado));
  // "dd/mm/yy hh'h'nn": the hour and minutes parted by an "h".
  celula("DATAHORA", l.DataHora == 0 ? QString()
                                     : q(plataforma::FormatarDataHora("dd/mm/yy hh", l.DataHora) + "h" +
                                         plataforma::FormatarDataHora("nn", l.DataHora)));
  celula("VELOCIDADE", QString::number(l.Velocidade));
  celula("GRUPOCONTROLE", q(l.Grupo));
  celula("OPERACAO", q(l.Operacao));
  celula("ALARMES", TextoAlarmes(l.AlarmesPendentes, l.AlarmesTratamento));
  celula("LOGRADOURO", q(l.Logradouro));
  celula("LATITUDE", Graus(l.Latitude));
  celula("LONGITUDE", Graus(l.Longitude));
  celula("MANUTENCAO", l.Manutencao == "T" ? QStringLiteral("M") : QString());
}

void TfrmRastreamentoGeralWeb::PlotarVtbVeiculos() {
  const int atual = grdVeiculos->currentRow() >= 0 && grdVeiculos->currentRow() < static_cast<int>(ordem_.size())
                        ? linhas_[ordem_[grdVeiculos->currentRow()]].Codigo
                        : 0;
  ordem_.clear();
  for (size_t i = 0; i < linhas_.size(); ++i)
    if (PassaFiltro(linhas_[i])) ordem_.push_back(static_cast<int>(i));
  const QStringList campos = OrdemTexto.split(';', Qt::SkipEmptyParts);
  std::stable_sort(ordem_.begin(), ordem_.end(), [&](int a, int b) {
    for (const QString& c : campos) {
      const QVariant va = ValorOrdem(linhas_[a], c), vb = ValorOrdem(linhas_[b], c);
      const auto cmp = QVariant::compare(va, vb);
      if (cmp == QPartialOrdering::Less) return !OrdemDescendente;
      if (cmp == QPartialOrdering::Greater) return OrdemDescendente;
    }
    return false;
  });
  grdVeiculos->setUpdatesEnabled(false);
  grdVeiculos->setRowCount(static_cast<int>(ordem_.size()));
  for (size_t r = 0; r < ordem_.size(); ++r) EscreverLinha(static_cast<int>(r), linhas_[ordem_[r]]);
  grdVeiculos->setUpdatesEnabled(true);
  if (atual) {
    const int r = LinhaGrade(atual);
    if (r >= 0) grdVeiculos->setCurrentCell(r, 0);
  }
}

void TfrmRastreamentoGeralWeb::OrdenarPor(const QString& campo) {
  // A click on the column already sorted turns the order; another column sorts ascending.
  if (OrdemTexto == campo)
    OrdemDescendente = !OrdemDescendente;
  else {
    OrdemTexto = campo;
    OrdemDescendente = false;
  }
  PlotarVtbVeiculos();
}

void TfrmRastreamentoGeralWeb::grdVeiculosClickTitulo(int coluna) {
  if (coluna < 0 || coluna >= static_cast<int>(std::size(kColunas))) return;
  QString campo = QString::fromUtf8(kColunas[coluna].Campo);
  if (campo == "TEXTO_IGNICAO" || campo == "TEXTO_CONECTADO") campo = campo == "TEXTO_CONECTADO" ? "CONECTADO" : campo;
  OrdenarPor(campo);
}

// ------------------------------------------------------------------ filter

rastreamento::TModoFiltro TfrmRastreamentoGeralWeb::ModoFiltro() const {
  return cmbFiltrarPor->currentIndex() == 1 ? rastreamento::TModoFiltro::GruposControle
                                            : rastreamento::TModoFiltro::Operacoes;
}

QString TfrmRastreamentoGeralWeb::SecaoSelecao() const {
  return ModoFiltro() == rastreamento::TModoFiltro::GruposControle ? QStringLiteral("RastreamentoGrupoControle")
                                                                   : QStringLiteral("RastreamentoOperacao");
}

bool TfrmRastreamentoGeralWeb::PassaFiltro(const TLinhaVeiculo& l) const {
  if (CodigosSelecionados.empty()) return true;
  const int codigo = ModoFiltro() == rastreamento::TModoFiltro::GruposControle ? l.CodigoGrupo : l.CodigoOperacao;
  return std::find(CodigosSelecionados.begin(), CodigosSelecionados.end(), codigo) != CodigosSelecionados.end();
}

std::vector<int> TfrmRastreamentoGeralWeb::CodigosMarcados() const {
  std::vector<int> r;
  for (int i = 1; i < itensOperacoes_->rowCount(); ++i)
    if (itensOperacoes_->item(i)->checkState() == Qt::Checked) r.push_back(itensOperacoes_->item(i)->data().toInt());
  return r;
}

void TfrmRastreamentoGeralWeb::CarregarOperacao() {
  const bool grupos = ModoFiltro() == rastreamento::TModoFiltro::GruposControle;
  Log(grupos ? "CarregarGrupoControleOperacao" : "CarregarOperacao");
  // The stored choice is read as a list of integers, nothing else.
  auto ini = dm_.AbrirArquivoConfiguracao();
  const std::vector<int> guardados = rastreamento::LerCodigosSelecao(
      ini->LerTexto(SecaoSelecao().toStdString(), std::to_string(dm_.CodigoEmpresa()), ""));
  QSignalBlocker bloqueio(itensOperacoes_);
  itensOperacoes_->clear();
  const auto item = [this](const QString& texto, int codigo, bool marcado) {
    auto* i = new QStandardItem(texto);
    i->setCheckable(true);
    i->setData(codigo);
    i->setCheckState(marcado ? Qt::Checked : Qt::Unchecked);
    itensOperacoes_->appendRow(i);
  };
  item(QStringLiteral("TODOS"), 0, false);
  const auto temLinhas = [&](int codigo) {
    return std::any_of(linhas_.begin(), linhas_.end(),
                       [&](const TLinhaVeiculo& l) { return (grupos ? l.CodigoGrupo : l.CodigoOperacao) == codigo; });
  };
  int adicionados = 0, marcados = 0;
  const auto adicionar = [&](int codigo, const std::string& descricao) {
    if (!temLinhas(codigo)) return;
    const bool marcado = std::find(guardados.begin(), guardados.end(), codigo) != guardados.end();
    item(QString::fromStdString(descricao), codigo, marcado);
    ++adicionados;
    marcados += marcado;
  };
  if (grupos && GruposControle)
    for (int i = 0; i < GruposControle->GetCount(); ++i)
      adicionar(GruposControle->GetItems(i)->Codigo, GruposControle->GetItems(i)->Descricao);
  if (!grupos && Operacoes)
    for (int i = 0; i < Operacoes->GetCount(); ++i)
      adicionar(Operacoes->GetItems(i)->Codigo, Operacoes->GetItems(i)->Descricao);
  TodosMarcados = adicionados > 0 && marcados == adicionados;
  itensOperacoes_->item(0)->setCheckState(TodosMarcados ? Qt::Checked : Qt::Unchecked);
  CodigosSelecionados = TodosMarcados ? std::vector<int>{} : CodigosMarcados();
  cmbOperacoes->setCurrentIndex(0);
  PlotarVtbVeiculos();
  AplicarFiltroMarcadores();
}

void TfrmRastreamentoGeralWeb::cmbFiltrarPorChange() {
  auto ini = dm_.AbrirArquivoConfiguracao();
  ini->GravarTexto("Rastreamento", "RastreamentoModoPesquisa",
                   ModoFiltro() == rastreamento::TModoFiltro::GruposControle ? "G" : "O");
  ini->Salvar();
  CarregarOperacao();
}

void TfrmRastreamentoGeralWeb::cmbOperacoesClick() {
  std::vector<bool> marcados;
  for (int i = 0; i < itensOperacoes_->rowCount(); ++i)
    marcados.push_back(itensOperacoes_->item(i)->checkState() == Qt::Checked);
  rastreamento::AplicarCliqueTodos(marcados, TodosMarcados);
  QSignalBlocker bloqueio(itensOperacoes_);
  for (int i = 0; i < itensOperacoes_->rowCount(); ++i)
    itensOperacoes_->item(i)->setCheckState(marcados[static_cast<size_t>(i)] ? Qt::Checked : Qt::Unchecked);
}

void TfrmRastreamentoGeralWeb::btnFiltrarClick() {
  if (itensOperacoes_->rowCount() == 0) return;
  tmrFiltrar->start();
}

void TfrmRastreamentoGeralWeb::tmrFiltrarTimer() {
  Log("TfrmRastreamentoGeralWeb.AplicarFiltro");
  tmrFiltrar->stop();
  ExecJSBrowser("removerSetores", Json::array());
  const bool todos = itensOperacoes_->item(0)->checkState() == Qt::Checked;
  if (todos) {
    CodigosSelecionados.clear();
  } else {
    CodigosSelecionados = CodigosMarcados();
    // "TODOS" leaves the stored choice as it was.
    auto ini = dm_.AbrirArquivoConfiguracao();
    ini->GravarTexto(SecaoSelecao().toStdString(), std::to_string(dm_.CodigoEmpresa()),
                     rastreamento::JuntarCodigos(CodigosSelecionados));
    ini->Salvar();
  }
  PlotarVtbVeiculos();
  AplicarFiltroMarcadores();
  grbVeiculos->setTitle(QStringLiteral("Visualizando %1 Veículos").arg(ordem_.size()));
  grdVeiculos->setFocus();
}

void TfrmRastreamentoGeralWeb::AplicarFiltroMarcadores() {
  if (!ativado_) return;
  const bool grupos = ModoFiltro() == rastreamento::TModoFiltro::GruposControle;
  const int primeiro = CodigosSelecionados.empty() ? 0 : CodigosSelecionados.front();
  ExecJSBrowser("definirFiltro", Json::array({grupos ? 0 : primeiro, grupos ? primeiro : 0}));
  for (int i = 0; i < veiculos_.Count(); ++i) {
    const web::TVeiculoGoogle* v = veiculos_.GetItem(i);
    std::vector<int> operacoes;
    for (int k = 0; k < v->Operacoes.Count(); ++k) operacoes.push_back(v->Operacoes.GetItem(k));
    const bool passa = rastreamento::MarcadorPassa(!CodigosSelecionados.empty(), ModoFiltro(), CodigosSelecionados,
                                                   operacoes, v->Grupo);
    ExecJSBrowser(passa ? "showVeiculo" : "hideVeiculo", Json::array({v->Codigo}));
  }
}

// ------------------------------------------------------------------ page

void TfrmRastreamentoGeralWeb::CarregarIconesTipos() {
  // Icons go under the pages folder's imagens/, named from their integer codes, only when the
  // blob is a PNG image.
  tiposComIcone_.clear();
  try {
    tabelas::Tabela t("RastreamentoGeral.IconesTiposVeiculos", dm_.RemoteAdapterDB());
    t.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    t.Abrir();
    const auto pasta = web::PastaPaginas(dm_.GetUrlPaginasWeb(), &dm_.Log());
    if (!pasta) return;
    std::filesystem::create_directories(*pasta / "imagens");
    static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      const int codigo = static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro());
      const std::string icone = t.ValorCampo("ICONE").Nulo() ? std::string() : t.ValorCampo("ICONE").ComoTexto();
      if (icone.size() < sizeof kPng ||
          !std::equal(std::begin(kPng), std::end(kPng), icone.begin(),
                      [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }))
        continue;
      std::ofstream(*pasta / "imagens" / fmt::format("tipo_veiculo_{}.png", codigo), std::ios::binary) << icone;
      tiposComIcone_.push_back(codigo);
    }
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoGeralWeb.CarregarIconesTipos", false);
  }
}

void TfrmRastreamentoGeralWeb::AtivarBrowser(const QString& tipo) {
  TfrmRastreamentoWeb::AtivarBrowser(tipo);
  if (ativado_) return;
  ativado_ = true;
  IniciarVeiculosGoogle();
}

void TfrmRastreamentoGeralWeb::IniciarVeiculosGoogle() {
  const auto inicio = std::chrono::steady_clock::now();
  CarregarIconesTipos();
  for (int codigo : tiposComIcone_) ExecJSBrowser("addTipoVeiculo", Json::array({codigo}));
  // The markers in batches, one call each, the event loop running between them.
  constexpr int kLote = 200;
  Json lote = Json::array();
  marcadores_ = 0;
  for (int i = 0; i < veiculos_.Count(); ++i) {
    lote.push_back(veiculos_.GetItem(i)->ToJSON());
    if (static_cast<int>(lote.size()) == kLote || i == veiculos_.Count() - 1) {
      ExecJSBrowser("addVeiculo", Json::array({lote}));
      marcadores_ += static_cast<int>(lote.size());
      lote = Json::array();
      QCoreApplication::processEvents();
    }
  }
  ExecJSBrowser("iniciarListeners", Json::array());
  AplicarFiltroMarcadores();
  if (auto caixa = veiculos_.GetBounds(0, 0))
    ExecJSBrowser(
        "zoomBounds",
        Json::array({Json{{"sw", web::PosicaoJSON(caixa->SouthWest)}, {"ne", web::PosicaoJSON(caixa->NorthEast)}}}));
  Log(QString::fromStdString(fmt::format(
      "IniciarVeiculosGoogle: {} veículos em {} ms", marcadores_,
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count())));
  // Positions that came while the page was loading.
  AtualizarPeriodicos();
}

void TfrmRastreamentoGeralWeb::MarcarVeiculo(int codigo) {
  const int r = LinhaGrade(codigo);
  if (r >= 0) grdVeiculos->setCurrentCell(r, grdVeiculos->currentColumn() < 0 ? 0 : grdVeiculos->currentColumn());
  ExecJSBrowser("marcarVeiculo", Json::array({codigo, false}));
}

void TfrmRastreamentoGeralWeb::AbrirVeiculo(int codigo) { CriarTelaRastreamentoVeiculo(codigo, 0); }

QFuture<QString> TfrmRastreamentoGeralWeb::GetInfoVeiculo(int codigo) {
  const web::TVeiculoGoogle* v = veiculos_.Buscar(codigo);
  return QtFuture::makeReadyFuture(v ? QString::fromStdString(web::InfoVeiculoHTML(*v)) : QString());
}

void TfrmRastreamentoGeralWeb::CriarTelaRastreamentoVeiculo(int32_t CodigoVeiculo, int32_t CodigoOperacao) {
  // The vehicle's own screen comes from its factory; until it is registered nothing opens.
  if (!TfrmFormSkinMDI::ClasseRegistrada("TfrmRastreamentoVeiculoWeb")) {
    Log(QString::fromStdString(
        fmt::format("TfrmRastreamentoGeralWeb.CriarTelaRastreamentoVeiculo({}, {}): tela do veículo indisponível",
                    CodigoVeiculo, CodigoOperacao)));
    return;
  }
  setProperty("CodigoVeiculoAbrir", CodigoVeiculo);
  if (TfrmFormSkin* f = TfrmFormSkinMDI::Criar("TfrmRastreamentoVeiculoWeb", this)) {
    f->setObjectName(QStringLiteral("frmRastreamentoVeiculoWeb_%1").arg(CodigoVeiculo));
    f->setProperty("CodigoVeiculo", CodigoVeiculo);
    f->setProperty("CodigoOperacao", CodigoOperacao);
    if (auto* principal = TfrmFormSkinMDI::Principal())
      principal->MostrarNaArea(f);
    else
      f->show();
  }
}

// ------------------------------------------------------------------ positions

bool TfrmRastreamentoGeralWeb::Ativa() const {
  if (QMdiSubWindow* sub = SubJanela()) return sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub;
  return isActiveWindow() || QApplication::activeWindow() == nullptr;
}

void TfrmRastreamentoGeralWeb::AdicionarPeriodicos(const tgr::ListaPontoPeriodico& Periodicos) {
  Log("Adicionando Novos Periódicos");
  TfrmRastreamentoVeiculoWeb::EntregarPeriodicos(dm_, Periodicos);
  for (int i = 0; i < Periodicos.GetCount(); ++i) {
    const tgr::TPontoPeriodico* p = Periodicos.GetItems(i);
    if (!p) continue;
    // A position without a place moves nothing.
    if (p->Latitude == 0 || p->Longitude == 0) continue;
    const TLinhaVeiculo* l = Linha(p->CodigoVeiculo, p->CodigoAVL);
    if (!l) continue;
    // An older position than the one shown would move the vehicle back: it is neither drawn nor
    // written into the grid.
    if (l->DataHora != 0 && p->DataHora < l->DataHora) continue;
    const std::string chave = Chave(p->CodigoVeiculo, p->CodigoAVL);
    auto existente = novos_.find(chave);
    if (existente != novos_.end() && p->DataHora < existente->second.DataHora) continue;
    tgr::TPontoPeriodico& destino = novos_[chave];
    destino.Assign(*p);
    destino.Identificador = chave;
  }
  if (Ativa()) AtualizarPeriodicos();
}

void TfrmRastreamentoGeralWeb::AtualizarPeriodicos() {
  if (!ativado_ || novos_.empty()) return;
  Log("Plotando Novos Periódicos");
  auto pendentes = std::move(novos_);
  novos_.clear();
  Json lote = Json::array();
  for (auto& [chave, p] : pendentes) {
    for (TLinhaVeiculo& l : linhas_) {
      if (l.Codigo != p.CodigoVeiculo || l.CodigoAVL != p.CodigoAVL) continue;
      if (l.DataHora != 0 && p.DataHora < l.DataHora) continue;
      l.DataHora = p.DataHora;
      l.Latitude = p.Latitude;
      l.Longitude = p.Longitude;
      l.Velocidade = p.Velocidade;
      l.Logradouro = p.Logradouro.empty() ? "Clique para ver o logradouro." : p.Logradouro;
      const int r = LinhaGrade(l.Codigo);
      if (r >= 0) EscreverLinha(r, l);
      if (Json j = PlotarPeriodicoVeiculo(l); !j.is_null()) lote.push_back(std::move(j));
    }
  }
  // The tick's moves go to the page in one call.
  if (!lote.empty()) ExecJSBrowser("atualizarVeiculos", Json::array({std::move(lote)}));
  if (!OrdemTexto.isEmpty()) PlotarVtbVeiculos();
}

Json TfrmRastreamentoGeralWeb::PlotarPeriodicoVeiculo(const TLinhaVeiculo& l) {
  web::TVeiculoGoogle* v = veiculos_.Buscar(l.Codigo);
  const double lat = l.Latitude / 1000000.0, lng = l.Longitude / 1000000.0;
  if (!v) {
    // A vehicle that had no position gets its marker now.
    auto novo = std::make_unique<web::TVeiculoGoogle>(l.Codigo, l.CodigoGrupo);
    novo->Identificacao = l.Identificador;
    novo->Placa = l.Placa;
    novo->Descricao = l.Descricao;
    novo->CodigoTipo = l.CodigoTipo;
    if (l.CodigoOperacao) novo->Operacoes.Add(l.CodigoOperacao);
    novo->Latitude = lat;
    novo->Longitude = lng;
    v = novo.get();
    if (veiculos_.Add(std::move(novo)) < 0) return nullptr;
    ExecJSBrowser("addVeiculo", Json::array({Json::array({v->ToJSON()})}));
    ++marcadores_;
  }
  v->Latitude = lat;
  v->Longitude = lng;
  v->Velocidade = l.Velocidade;
  v->DataHora = l.DataHora;
  v->Logradouro = l.Logradouro;
  const Json pos = web::PosicaoJSON(lat, lng);
  // No balloon rides with the move: a click asks for it (GetInfoVeiculo) with the data of then.
  return Json::array({l.Codigo, pos, pos, "", l.Identificador, l.Velocidade == 0});
}

void TfrmRastreamentoGeralWeb::changeEvent(QEvent* e) {
  TfrmRastreamentoWeb::changeEvent(e);
  // Positions that came while the screen was behind another are drawn on its return.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) AtualizarPeriodicos();
}

// ------------------------------------------------------------------ alarms and statuses

void TfrmRastreamentoGeralWeb::AtualizarAlarmesVeiculo(int CodigoVeiculo, int CodigoOperacao, int64_t Pendentes,
                                                       int64_t Tratamento) {
  for (TLinhaVeiculo& l : linhas_) {
    if (l.Codigo != CodigoVeiculo || (CodigoOperacao != 0 && l.CodigoOperacao != CodigoOperacao)) continue;
    l.AlarmesPendentes = Pendentes;
    l.AlarmesTratamento = Tratamento;
    const int r = LinhaGrade(l.Codigo);
    if (r >= 0) EscreverLinha(r, l);
  }
}

void TfrmRastreamentoGeralWeb::AtualizacaoAlarmes(const sdb::ListaAlarmesNovos& Alarmes) {
  // The counts follow every round, whatever the user's vehicle-event option (which only governs
  // the alerts and sounds): they are read again from the server for each vehicle named.
  bool tocou = false;
  for (int i = 0; i < Alarmes.GetCount(); ++i) {
    const sdb::TNovoAlarme* a = Alarmes.GetItems(i);
    if (!a || !Linha(a->CodigoVeiculo)) continue;
    try {
      tabelas::Tabela t("TotalAlarmes.Resumo", dm_.RemoteAdapterDB());
      t.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
      t.DefinirParametro("CODIGOVEICULO", a->CodigoVeiculo);
      t.DefinirParametro("CODIGOAVL", 0);
      t.DefinirParametro("CODIGOOPERACAO", 0);
      t.Abrir();
      int64_t pendentes = 0, tratamento = 0;
      for (t.Primeiro(); !t.Eof(); t.Proximo()) {
        const std::string status = t.ValorCampo("STATUS").ComoTexto();
        const int64_t total =
            t.ValorCampo("TOTAL_RAST_GERAL").Nulo() ? 0 : t.ValorCampo("TOTAL_RAST_GERAL").ComoInteiro();
        (status == "P" ? pendentes : tratamento) += total;
      }
      AtualizarAlarmesVeiculo(a->CodigoVeiculo, 0, pendentes, tratamento);
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoGeralWeb.AtualizacaoAlarmes", false);
    }
    // Alerts and sounds follow the user's vehicle-event option; one sound per round.
    if (!dm_.EventosVeiculos() || !a->ListaDeAlarmesNovos) continue;
    for (int k = 0; k < a->ListaDeAlarmesNovos->GetCount(); ++k) {
      const sdb::TAlarme* n = a->ListaDeAlarmesNovos->GetItems(k);
      if (!n || !n->NotificarRastGeral) continue;
      if (n->Alerta) {
        auto* alerta = new alarmes::TfrmAlertaAlarme(this, dm_);
        alerta->FCodigoOperacao = n->CodigoOperacao;
        // The alarm's description and driver in its lines, the vehicle as its caption.
        alerta->AdicionarAlarmeGeral(this, a->CodigoVeiculo, QString::fromStdString(n->Descricao),
                                     QString::fromStdString(n->Motorista), QString::fromStdString(n->Veiculo));
      }
      if (n->Ringar && !tocou) {
        TocarSomAlarme(n->CodigoAlarmeEvento);
        tocou = true;
      }
    }
  }
}

void TfrmRastreamentoGeralWeb::TocarSomAlarme(int CodigoAlarmeEvento) {
  try {
    tabelas::Tabela t("RastreamentoGeral.SomAlarme", dm_.RemoteAdapterDB());
    t.DefinirParametro("CODIGO", CodigoAlarmeEvento);
    t.DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    t.Abrir();
    if (!t.Vazia()) {
      const auto texto = [&](const char* c) {
        return t.ValorCampo(c).Nulo() ? std::string() : t.ValorCampo(c).ComoTexto();
      };
      const std::string som = texto("SOM");
      if (texto("SOM_NO_BD") == "T" && !som.empty() &&
          Reprodutor->TocarMemoria(QByteArray(som.data(), static_cast<qsizetype>(som.size()))))
        return;
      // A path from the database plays only when it names a regular ".wav" file.
      const std::filesystem::path caminho(texto("SOM_CAMINHO"));
      std::error_code erro;
      if (!caminho.empty() && caminho.extension() == ".wav" && std::filesystem::is_regular_file(caminho, erro) &&
          Reprodutor->TocarArquivo(QString::fromStdString(caminho.string())))
        return;
    }
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRastreamentoGeralWeb.TocarSomAlarme", false);
  }
  Reprodutor->TocarAlarme();
}

void TfrmRastreamentoGeralWeb::AdicionarStatus(const sdb::ListaStatusVeiculo& Status) {
  for (int i = 0; i < Status.GetCount(); ++i) {
    const sdb::TStatusVeiculo* s = Status.GetItems(i);
    if (!s) continue;
    for (TLinhaVeiculo& l : linhas_) {
      if (l.Codigo != s->CodigoVeiculo || (s->CodigoAVL != 0 && l.CodigoAVL != s->CodigoAVL)) continue;
      if (!s->Conectado.empty()) l.Conectado = s->Conectado;
      if (!s->Ignicao.empty()) l.StatusIgnicao = s->Ignicao;
      const int r = LinhaGrade(l.Codigo);
      if (r >= 0) EscreverLinha(r, l);
    }
  }
}

void TfrmRastreamentoGeralWeb::AtualizarPlanosViagem() {
  CarregarVeiculos();
  PlotarVtbVeiculos();
}

// ------------------------------------------------------------------ factory

void RegistrarTelaRastreamentoGeral(TdmPrincipal& dm) {
  QPointer<TdmPrincipal> modulo(&dm);
  TfrmFormSkinMDI::RegistrarClasse("TfrmRastreamentoGeralWeb", [modulo](QWidget* dono) -> TfrmFormSkin* {
    if (!modulo || !modulo->Logado()) return nullptr;
    if (TfrmRastreamentoGeralWeb* aberta = TfrmRastreamentoGeralWeb::Instancia()) return aberta;
    return new TfrmRastreamentoGeralWeb(dono, *modulo);
  });
}

}  // namespace cliente
