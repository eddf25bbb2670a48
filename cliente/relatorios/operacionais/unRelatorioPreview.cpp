#include "cliente/relatorios/operacionais/unRelatorioPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include <fmt/format.h>

#include "cliente/base/FuncoesAuxiliares.h"
#include "cliente/base/uEsperaAssincrona.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/relatorios/operacionais/uRelatorioAlarmesRegras.h"
#include "plataforma/base/formatos.h"
#include "plataforma/config/ini.h"

namespace cliente {

namespace ra = relalarmes;
using tabelas::TipoCampo;
using tabelas::Valor;

namespace {

constexpr const char* kSecao = "RelatorioPreview";

std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }
int32_t Inteiro(const Valor& v) { return v.Nulo() ? 0 : static_cast<int32_t>(v.ComoInteiro()); }
double Decimal(const Valor& v) { return v.Nulo() ? 0.0 : v.ComoDecimal(); }
bool Verdade(const Valor& v) { return !v.Nulo() && (v.EBooleano() ? v.B() : Texto(v) == "T"); }

// The bracketed nearest place of an alarm's composed address: the whole text when it is only
// that, else what follows its " - " (the composed part's own "->" arrows are no separator), else
// what follows the first "-" and the blank after it.
std::string Sufixo(const std::string& endereco) {
  if (!endereco.empty() && endereco.front() == '[') return endereco;  // the nearest place alone
  if (const size_t q = endereco.find(" - ["); q != std::string::npos) return endereco.substr(q + 3);
  const size_t p = endereco.find('-');
  return p == std::string::npos || p + 2 > endereco.size() ? std::string() : endereco.substr(p + 2);
}

// A time text ("00:05:00"; "00:60" read as "01:00") as a fraction of a day.
TDateTime LerTempo(const std::string& t) {
  int h = 0, m = 0, s = 0;
  if (std::sscanf(t.c_str(), "%d:%d:%d", &h, &m, &s) < 2) return 0;
  return (h * 3600.0 + m * 60.0 + s) / 86400.0;
}

}  // namespace

std::function<int(TfrmRelatorioPreview&)>& TfrmRelatorioPreview::Modal() {
  static std::function<int(TfrmRelatorioPreview&)> f = [](TfrmRelatorioPreview& p) { return p.exec(); };
  return f;
}

TfrmRelatorioPreview::TfrmRelatorioPreview(QWidget* dono, TdmPrincipal& dm, std::string nomeDono,
                                           IRelatorioAlarmesPreview* alarmes)
    : TfrmFormSkin(dono, "frmRelatorioPreview"),
      qryHistoricoVeiculo("RastreamentoVeiculo.Historico", dm.RemoteAdapterDB()),
      qryVeiculosDispositivos("Veiculos.Dispositivos", dm.RemoteAdapterDB()),
      dm_(dm),
      modo_(nomeDono == "frmRelatorioAlarmes"    ? Modo::Alarmes
            : nomeDono == "FrmRelPontosDeParada" ? Modo::Paradas
                                                 : Modo::Outro),
      alarmes_(modo_ == Modo::Alarmes ? alarmes : nullptr),
      cdsAlarmesSelecionados_("cdsAlarmesSelecionados") {
  setWindowTitle("Visualização do Relatório");
  setModal(true);
  cdsAlarmesSelecionados_.CriarLocal({{"CODIGOEVENTO", TipoCampo::Inteiro}});
  auto* raiz = new QVBoxLayout(this);
  pgcControl = new QTabWidget(this);
  pgcControl->setObjectName("pgcControl");
  tsSelecao = new QWidget(pgcControl);
  tsSelecao->setObjectName("tsSelecao");
  auto* ls = new QVBoxLayout(tsSelecao);
  pnlVeiculos = new QWidget(tsSelecao);
  pnlVeiculos->setObjectName("pnlVeiculos");
  auto* lp = new QHBoxLayout(pnlVeiculos);
  lblSelecionarVeiculo = new QLabel("Selecione o Veículo", pnlVeiculos);
  lblSelecionarVeiculo->setObjectName("lblSelecionarVeiculo");
  cbxVeiculo = new QComboBox(pnlVeiculos);
  cbxVeiculo->setObjectName("cbxVeiculo");
  // The chosen entity's whole name, whatever the window's width.
  cbxVeiculo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  cbxVeiculo->setMinimumContentsLength(24);
  lblTotalDuracaoValor = new QLabel(pnlVeiculos);
  lblTotalDuracaoValor->setObjectName("lblTotalDuracaoValor");
  lp->addWidget(lblSelecionarVeiculo);
  lp->addWidget(cbxVeiculo, 1);
  lp->addWidget(new QLabel("Duração Total:", pnlVeiculos));
  lp->addWidget(lblTotalDuracaoValor);
  ls->addWidget(pnlVeiculos);
  grdReferencias = new QTableView(tsSelecao);
  grdReferencias->setObjectName("grdReferencias");
  grdReferencias->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdReferencias->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdReferencias->verticalHeader()->hide();
  // The print mark in the first column.
  grdReferencias->setItemDelegate(new relatorios::TDelegadoMarcacao(grdReferencias, [this](int linha) {
    if (!dados_ || dados_->IndiceCampo("IMPRIMIR") != 0 || linha < 0 || linha >= dados_->QuantidadeRegistros())
      return false;
    return Texto(dados_->ValorNaLinha(linha + 1, 0)) == "T";
  }));
  ls->addWidget(grdReferencias, 1);
  pgcControl->addTab(tsSelecao, "Relatório");
  tsMapas = new QWidget(pgcControl);
  tsMapas->setObjectName("tsMapas");
  pgcControl->addTab(tsMapas, "Mapas");
  raiz->addWidget(pgcControl, 1);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnImprimirSelecionado = new QPushButton("Imprimir Selecionado", this);
  btnImprimirSelecionado->setObjectName("btnImprimirSelecionado");
  btnImprimirSelecionado->hide();
  btnOk = new QPushButton("Imprimir", this);
  btnOk->setObjectName("btnOk");
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnImprimirSelecionado);
  botoes->addWidget(btnOk);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);

  pmGrid = new QMenu(this);
  miVeiculo = pmGrid->addMenu("Veículo")->menuAction();
  mniGeorefTodosAlarmesVeiculo =
      miVeiculo->menu()->addAction(modo_ == Modo::Paradas ? "Georreferenciar todas as paradas do veículo"
                                                          : "Georreferenciar todos os alarmes do veículo");
  connect(mniGeorefTodosAlarmesVeiculo, &QAction::triggered, this, [this] { miGeorefTodosAlarmesVeiculoClick(); });

  connect(grdReferencias, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdReferenciasCellClick(i.row(), i.column()); });
  connect(grdReferencias->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int c) { grdReferenciasTitleClick(c); });
  // The vehicle chosen once the window is shown.
  connect(cbxVeiculo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int) {
    if (exibindo_) SelecionarVeiculo();
  });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnImprimirSelecionado, &QPushButton::clicked, this, [this] { btnImprimirSelecionadoClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
  connect(this, &QDialog::finished, this, [this](int) { FormClose(); });

  // The map page where the client has its pages; without them no map tab.
#if defined(NORVALE_PREVIEW_MAPA)
  mapa_ = CriarMapaPreview(*this, tsMapas);
#endif
  if (!mapa_) pgcControl->setTabVisible(pgcControl->indexOf(tsMapas), false);
  connect(pgcControl, &QTabWidget::currentChanged, this, [this](int) {
    if (mapa_ && pgcControl->currentWidget() == tsMapas) mapa_->MapaExibido();
  });
  rastreamento_ = &qryHistoricoVeiculo;

  // The user's operations, collected when the window is shown.
  try {
    servidorDB_ = ServidorDataBase_Async::CoServidorDB_Async::Create(dm_.CanalTCP_DB());
    servidorDB_->Invoke_GetOperacoes(dm_.CodigoUsuario());
  } catch (const std::exception& e) {
    servidorDB_.reset();
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioPreview.FormCreate", false);
  }

  // A size of its own before any state: a maximised request the window system ignores (no
  // window manager) and a later restore both come back to it, never to the layout's bare minimum.
  resize(900, 600);
  // The window where the user left it.
  if (auto ini = dm_.AbrirArquivoConfiguracao()) {
    if (ini->LerBooleano(kSecao, "Maximized", true)) {
      setWindowState(windowState() | Qt::WindowMaximized);
    } else {
      move(static_cast<int>(ini->LerInteiro(kSecao, "Left", 100)),
           static_cast<int>(ini->LerInteiro(kSecao, "Top", 100)));
      resize(static_cast<int>(ini->LerInteiro(kSecao, "Width", 900)),
             static_cast<int>(ini->LerInteiro(kSecao, "Height", 600)));
    }
  }
}

TfrmRelatorioPreview::~TfrmRelatorioPreview() {
  FormClose();
  grdReferencias->setModel(nullptr);
}

void TfrmRelatorioPreview::Preparar(tabelas::Tabela& dados) {
  dados_ = &dados;
  modelo_ = std::make_unique<ModeloTabela>(dados);
  grdReferencias->setModel(modelo_.get());
  modelo_->ConfigurarColunas(*grdReferencias);
  cbxVeiculo->clear();
  veiculos_.clear();
  AtualizarMiVeiculo();
  if (modo_ != Modo::Outro) {
    grdReferencias->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdReferencias, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmGrid->popup(grdReferencias->viewport()->mapToGlobal(p)); });
  }
}

void TfrmRelatorioPreview::AdicionarVeiculo(const std::string& descricao, int32_t codigoVeiculo, int32_t codigoOperacao,
                                            bool operadorPadraoParada, const std::string& tempoLigarTrajeto,
                                            const std::string& tempoParada, bool utilizarEscala,
                                            const std::string& tipoCliente, const std::string& clientesVisualizarBaixa,
                                            const std::string& referenciasVisualizarBaixa,
                                            const std::string& modoVisualizacaoClientes) {
  std::erase_if(veiculos_, [&](const TInfoVeiculo& v) { return v.Descricao == descricao; });
  TInfoVeiculo v;
  v.Descricao = descricao;
  v.CodigoVeiculo = codigoVeiculo;
  v.CodigoOperacao = codigoOperacao;
  v.OperadorPadraoParada = operadorPadraoParada;
  v.TempoLigarTrajeto = LerTempo(tempoLigarTrajeto);
  v.TempoParada = LerTempo(tempoParada);
  v.UtilizarEscala = utilizarEscala;
  v.TipoCliente = tipoCliente;
  v.ClientesVisualizarBaixa = clientesVisualizarBaixa;
  v.ReferenciasVisualizarBaixa = referenciasVisualizarBaixa;
  v.ModoVisualizacaoClientes = modoVisualizacaoClientes;
  veiculos_.push_back(std::move(v));
}

bool TfrmRelatorioPreview::Exibir() {
  if (alarmes_) {
    alarmes_->FFiltroImpressao().clear();
    btnImprimirSelecionado->show();
    btnOk->setText("Imprimir Todos");
  }
  TfrmAguarde aguarde(this, dm_.Debug());
  aguarde.SetMensagem("Processando Relatório");
  aguarde.Mostrar(1);
  if (mapa_) mapa_->CarregarPagina();
  // Waited for up to the request time-out: past it the history goes without stops.
  if (dados_ && !dados_->Vazia()) AguardarOperacoes();
  std::stable_sort(veiculos_.begin(), veiculos_.end(),
                   [](const TInfoVeiculo& a, const TInfoVeiculo& b) { return a.Descricao < b.Descricao; });
  {
    const QSignalBlocker b(cbxVeiculo);
    cbxVeiculo->clear();
    for (const auto& v : veiculos_) cbxVeiculo->addItem(QString::fromStdString(v.Descricao));
    cbxVeiculo->setCurrentIndex(veiculos_.empty() ? -1 : 0);
  }
  exibindo_ = true;
  if (!veiculos_.empty()) SelecionarVeiculo();
  pgcControl->setCurrentWidget(tsSelecao);
  aguarde.Fechar();
  return Modal()(*this) == QDialog::Accepted;
}

const ServidorDataBase_Intf::ListaOperacoesCliente* TfrmRelatorioPreview::AguardarOperacoes() {
  if (operacoesLidas_ || !servidorDB_) return operacoes_.get();
  operacoesLidas_ = true;
  try {
    if (AguardarResposta(*servidorDB_, std::chrono::milliseconds(20), EsperaMensagens::Com))
      operacoes_ = servidorDB_->Retrieve_GetOperacoes();
    else
      dm_.Log().Adicionar("TfrmRelatorioPreview.FormShow: sem resposta do servidor para as operações", false, {},
                          stError);
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioPreview.FormShow", false);
  }
  return operacoes_.get();
}

void TfrmRelatorioPreview::SetParametros(int32_t periodoVisita, int32_t diaSemana, TDateTime dataVisita,
                                         bool modoItinerario, std::vector<int32_t> itinerarios) {
  periodoVisita_ = periodoVisita;
  diaSemana_ = diaSemana;
  dataVisita_ = dataVisita;
  modoItinerario_ = modoItinerario;
  itinerarios_ = std::move(itinerarios);
}

void TfrmRelatorioPreview::CopiarDados(tabelas::Tabela& setores) { setores_ = setores.Clonar(); }

void TfrmRelatorioPreview::SetDataTableRastreamento(tabelas::Tabela& tabela) { rastreamento_ = &tabela; }

void TfrmRelatorioPreview::DefinirHistoricoLido(int32_t veiculo, int32_t dispositivo, TDateTime inicio, TDateTime fim,
                                                std::unique_ptr<tabelas::Tabela> historico) {
  historicoLido_ = {veiculo, dispositivo, inicio, fim, std::move(historico)};
}

// The vehicle's tracking unit (none: an empty unit, so no track) and its history of the period.
void TfrmRelatorioPreview::CarregarHistorico(const TInfoVeiculo& v) {
  TfrmAguarde aguarde(this, dm_.Debug());
  aguarde.SetMensagem("Buscando informações do histórico do veículo");
  aguarde.Mostrar(1);
  rastreamento_ = &qryHistoricoVeiculo;
  try {
    int32_t dispositivo = 0;
    qryVeiculosDispositivos.Fechar();
    qryVeiculosDispositivos.DefinirParametro("CODIGOVEICULO", v.CodigoVeiculo);
    qryVeiculosDispositivos.Abrir();
    qryVeiculosDispositivos.DefinirFiltro(fmt::format("CODIGOVEICULO = {} AND CODIGOAVLS = 0", v.CodigoVeiculo));
    qryVeiculosDispositivos.DefinirFiltrado(true);
    if (!qryVeiculosDispositivos.Vazia()) {
      qryVeiculosDispositivos.Primeiro();
      dispositivo = Inteiro(qryVeiculosDispositivos.ValorCampo("CODIGODISPOSITIVO"));
    }
    qryVeiculosDispositivos.DefinirFiltrado(false);
    const auto& l = historicoLido_;
    if (l.Tabela && l.Tabela->Ativa() && l.Veiculo == v.CodigoVeiculo && l.Dispositivo == dispositivo &&
        l.Inicio == DataHoraInicio && l.Fim == DataHoraFim) {
      rastreamento_ = l.Tabela.get();
      aguarde.Fechar();
      return;
    }
    qryHistoricoVeiculo.Fechar();
    qryHistoricoVeiculo.DefinirParametro("CODIGOVEICULO", v.CodigoVeiculo);
    qryHistoricoVeiculo.DefinirParametro("CODIGODISPOSITIVO", dispositivo);
    qryHistoricoVeiculo.DefinirParametro("DATAHORAINICIO", DataHoraInicio);
    qryHistoricoVeiculo.DefinirParametro("DATAHORAFINAL", DataHoraFim);
    qryHistoricoVeiculo.DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
    qryHistoricoVeiculo.Abrir();
  } catch (const std::exception& e) {
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioPreview.SelecionarVeiculo", false);
  }
  aguarde.Fechar();
}

// The shown rows' events, each once for the window's life.
void TfrmRelatorioPreview::AdicionarEventos(int32_t codigoVeiculo) {
  for (dados_->Primeiro(); !dados_->Eof(); dados_->Proximo()) {
    const int32_t codigo = Inteiro(dados_->ValorCampo("CODIGOEVENTO"));
    if (std::any_of(eventos_.begin(), eventos_.end(), [&](const TEventoMapa& e) { return e.Codigo == codigo; }))
      continue;
    TEventoMapa e;
    e.Codigo = codigo;
    e.Latitude = Inteiro(dados_->ValorCampo("LATITUDE")) / 1e6;
    e.Longitude = Inteiro(dados_->ValorCampo("LONGITUDE")) / 1e6;
    e.Raio = dados_->IndiceCampo("RAIO") >= 0 ? Inteiro(dados_->ValorCampo("RAIO")) : 0;
    e.Descricao = Texto(dados_->ValorCampo("REFERENCIA"));
    e.Identificador = Texto(dados_->ValorCampo("TIPO"));
    e.Permanencia = Texto(dados_->ValorCampo("PERMANENCIA"));
    e.CodVeiculo = codigoVeiculo;
    eventos_.push_back(std::move(e));
  }
}

const TInfoVeiculo* TfrmRelatorioPreview::VeiculoAtual() const {
  const int i = cbxVeiculo->currentIndex();
  return i >= 0 && static_cast<size_t>(i) < veiculos_.size() ? &veiculos_[static_cast<size_t>(i)] : nullptr;
}

void TfrmRelatorioPreview::SelecionarVeiculo() {
  const TInfoVeiculo* v = VeiculoAtual();
  if (!v || !dados_) return;
  std::string filtro = alarmes_ ? ra::FiltroEntidade(v->CodigoVeiculo, v->CodigoOperacao, alarmes_->AlarmesTratados())
                                : fmt::format("CODIGOVEICULO={}", v->CodigoVeiculo);
  if (alarmes_) alarmes_->FFiltroPreview() = filtro;
  if (FiltrarPermanencia)
    filtro += " AND ((PERMANENCIA_FILTRO >= " +
              tabelas::Citar(plataforma::FormatDateTime("dd/mm/yyyy hh:nn:ss", PermanenciaMinima)) +
              ") OR (SAIDA = 0) OR (TIPO = 'A'))";
  dados_->DefinirFiltro(filtro);
  dados_->DefinirFiltrado(true);
  modelo_->Recarregar();
  const TInfoVeiculo veiculo = *v;
  CarregarHistorico(veiculo);
  btnImprimirSelecionado->setEnabled(!dados_->Vazia());
  AdicionarEventos(veiculo.CodigoVeiculo);
  TDateTime total = 0;
  for (dados_->Primeiro(); !dados_->Eof(); dados_->Proximo()) {
    const double chegada = Decimal(dados_->ValorCampo("CHEGADA")), saida = Decimal(dados_->ValorCampo("SAIDA"));
    if (chegada != 0 && saida != 0) total += saida - chegada;
  }
  dados_->Primeiro();
  lblTotalDuracaoValor->setText(QString::fromStdString(ra::TextoDuracao(total)));
  if (mapa_) mapa_->VeiculoSelecionado(veiculo);
  AtualizarMiVeiculo();
}

void TfrmRelatorioPreview::AtualizarMiVeiculo() {
  bool algum = false;
  if (dados_ && modo_ != Modo::Outro && dados_->IndiceCampo("GEOREFERENCIADO") >= 0) {
    const int c = dados_->IndiceCampo("GEOREFERENCIADO");
    for (int i = 1; i <= dados_->QuantidadeRegistros() && !algum; ++i) algum = !Verdade(dados_->ValorNaLinha(i, c));
  }
  miVeiculo->setEnabled(algum);
}

void TfrmRelatorioPreview::grdReferenciasCellClick(int linha, int coluna) {
  if (!dados_ || dados_->Vazia()) {
    Mensagem("Não há eventos a serem exibidos", this);
    return;
  }
  if (linha < 0 || linha >= dados_->QuantidadeRegistros()) return;
  dados_->IrParaRegistro(linha + 1);
  const QString campo = modelo_->Campo(coluna);
  if (campo == "SELECIONADO") {
    if (const TInfoVeiculo* v = VeiculoAtual(); v && mapa_) {
      TfrmAguarde aguarde(this, dm_.Debug());
      aguarde.SetMensagem("Carregando Eventos e Referências");
      aguarde.Mostrar(1);
      const bool primeiro = std::find(localizados_.begin(), localizados_.end(), v->CodigoVeiculo) == localizados_.end();
      if (primeiro) localizados_.push_back(v->CodigoVeiculo);
      const TInfoVeiculo veiculo = *v;
      mapa_->LocalizarEvento(Inteiro(dados_->ValorCampo("CODIGOEVENTO")), veiculo, primeiro);
      aguarde.Fechar();
      pgcControl->setCurrentWidget(tsMapas);
    }
  } else if (((Alarmes() && campo == "ENDERECO") || (modo_ == Modo::Paradas && campo == "LOGRADOURO")) &&
             !Verdade(dados_->ValorCampo("GEOREFERENCIADO"))) {
    if (Alarmes())
      GeoReferenciarLatLng();
    else
      GeoReferenciarParadasLatLng();
    AtualizarMiVeiculo();
  }
  grdReferencias->setToolTip(campo == "OBSERVACAO" ? QString::fromStdString(Texto(dados_->ValorCampo("OBSERVACAO")))
                                                   : QString());
  if (campo == "IMPRIMIR") {
    const Valor codigo = dados_->ValorCampo("CODIGOEVENTO");
    if (cdsAlarmesSelecionados_.Localizar("CODIGOEVENTO", {codigo})) {
      cdsAlarmesSelecionados_.Excluir();
    } else {
      cdsAlarmesSelecionados_.Acrescentar();
      cdsAlarmesSelecionados_.DefinirValor("CODIGOEVENTO", codigo);
      cdsAlarmesSelecionados_.Gravar();
    }
    dados_->Editar();
    dados_->DefinirValor("IMPRIMIR", Valor(std::string(Texto(dados_->ValorCampo("IMPRIMIR")) == "T" ? "F" : "T")));
    dados_->Gravar();
  }
  modelo_->Recarregar();
}

void TfrmRelatorioPreview::grdReferenciasTitleClick(int coluna) {
  if (!dados_) return;
  // The preview's own marks: the report's alarm kinds are never touched.
  cdsAlarmesSelecionados_.Fechar();
  cdsAlarmesSelecionados_.CriarLocal(cdsAlarmesSelecionados_.Campos());
  todosMarcados_ = !todosMarcados_;
  const bool imprimir = modelo_->Campo(coluna) == "IMPRIMIR";
  for (dados_->Primeiro(); !dados_->Eof(); dados_->Proximo()) {
    if (todosMarcados_) {
      cdsAlarmesSelecionados_.Acrescentar();
      cdsAlarmesSelecionados_.DefinirValor("CODIGOEVENTO", dados_->ValorCampo("CODIGOEVENTO"));
      cdsAlarmesSelecionados_.Gravar();
    }
    if (imprimir) {
      dados_->Editar();
      dados_->DefinirValor("IMPRIMIR", Valor(std::string(todosMarcados_ ? "T" : "F")));
      dados_->Gravar();
    }
  }
  dados_->Primeiro();
  modelo_->Recarregar();
}

void TfrmRelatorioPreview::GeoReferenciarLatLng() {
  const std::string sufixo = Sufixo(Texto(dados_->ValorCampo("ENDERECO")));
  std::string r;
  try {
    r = BuscarEnderecoCoordenada(dm_.CanalTCP_DB(), UsarMapLink, sufixo, "TfrmRelatorioPreview.GeoReferenciarLatLng",
                                 Inteiro(dados_->ValorCampo("LATITUDE")) / 1e6,
                                 Inteiro(dados_->ValorCampo("LONGITUDE")) / 1e6);
  } catch (const std::exception& e) {
    // A failed call is an address not found: the row says so, nothing is stored and the
    // vehicle's other rows are still asked.
    dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioPreview.GeoReferenciarLatLng", false);
    r = TextoEndereco(nullptr, UsarMapLink, sufixo);
  }
  dados_->Editar();
  dados_->DefinirValor("ENDERECO", r);
  dados_->DefinirValor("GEOREFERENCIADO", Valor(std::string("T")));
  dados_->Gravar();
  // A found street is stored once, as a bound value; a miss stores nothing.
  if (r.rfind(ra::kEnderecoNaoLocalizado, 0) != 0) {
    const std::string rua = ra::EnderecoArmazenado(r);
    try {
      dm_.ServidorRelatorio().InserirAlarmeEndereco(Inteiro(dados_->ValorCampo("CODIGOREFERENCIA")), rua);
    } catch (const std::exception& e) {
      dm_.Log().AdicionarErroCritico(&e, "TfrmRelatorioPreview.GeoReferenciarLatLng", false);
    }
  }
}

void TfrmRelatorioPreview::GeoReferenciarParadasLatLng() {
  std::unique_ptr<ServidorDataBase_Intf::TEndereco> e;
  try {
    e = BuscarEnderecoCoordenadaObjeto(
        dm_.CanalTCP_DB(), UsarMapLink, "TfrmRelatorioPreview.GeoReferenciarParadasLatLng",
        Inteiro(dados_->ValorCampo("LATITUDE")) / 1e6, Inteiro(dados_->ValorCampo("LONGITUDE")) / 1e6);
  } catch (const std::exception& x) {
    // As a street not found: the row says so, nothing is stored, the other rows are still asked.
    dm_.Log().AdicionarErroCritico(&x, "TfrmRelatorioPreview.GeoReferenciarParadasLatLng", false);
  }
  // The vendor's error text is no street either: never shown nor stored as the stop's address.
  const bool achou = EnderecoEncontrado(e.get(), UsarMapLink);
  const std::string texto = achou ? e->Endereco + ", " + e->Numero : std::string(ra::kEnderecoNaoLocalizado);
  dados_->Editar();
  dados_->DefinirValor("LOGRADOURO", texto);
  dados_->DefinirValor("GEOREFERENCIADO", Valor(std::string("T")));
  dados_->Gravar();
  if (!achou) return;
  try {
    const int32_t codigo = Inteiro(dados_->ValorCampo("CODIGOEVENTO"));
    if (Texto(dados_->ValorCampo("ORIGEMEVENTO")) != "A")
      dm_.ServidorRelatorio().InserirAlarmeEnderecoRastreamentoHistorico(codigo, texto, e->Cidade, e->Estado);
    else
      dm_.ServidorRelatorio().InserirAlarmeEndereco(codigo, texto);
  } catch (const std::exception& x) {
    dm_.Log().AdicionarErroCritico(&x, "TfrmRelatorioPreview.GeoReferenciarParadasLatLng", false);
  }
}

void TfrmRelatorioPreview::miGeorefTodosAlarmesVeiculoClick() {
  if (!dados_ || modo_ == Modo::Outro) return;
  TfrmAguarde aguarde(this);
  aguarde.SetPermitirFechar(false);
  aguarde.SetMensagem(Alarmes() ? "Georreferenciando Alarmes." : "Georreferenciando Pontos de Parada");
  const int n = dados_->QuantidadeRegistros();
  aguarde.Mostrar(n);
  const int atual = dados_->NumeroRegistro();
  for (int i = 1; i <= n; ++i) {
    dados_->IrParaRegistro(i);
    if (Verdade(dados_->ValorCampo("GEOREFERENCIADO"))) continue;
    aguarde.SetMensagem(
        QString::fromStdString(fmt::format(fmt::runtime(Alarmes() ? "Alarme {} de {}" : "Parada {} de {}"), i, n)));
    if (Alarmes())
      GeoReferenciarLatLng();
    else
      GeoReferenciarParadasLatLng();
    QApplication::processEvents();
  }
  aguarde.Fechar();
  if (atual > 0 && atual <= dados_->QuantidadeRegistros()) dados_->IrParaRegistro(atual);
  grdReferencias->setContextMenuPolicy(Qt::DefaultContextMenu);
  modelo_->Recarregar();
  AtualizarMiVeiculo();
}

void TfrmRelatorioPreview::DefinirImpressao() {
  if (!alarmes_) return;
  tabelas::Tabela& r = alarmes_->cdsReferencia();
  const bool filtrado = r.Filtrado();
  const std::string filtro = r.Filtro();
  r.DefinirFiltro("IMPRIMIR = 'T'");
  r.DefinirFiltrado(true);
  const bool algum = !r.Vazia();
  r.DefinirFiltro(filtro);
  r.DefinirFiltrado(filtrado);
  alarmes_->FFiltroImpressao() = algum ? "IMPRIMIR = 'T'" : "";
}

void TfrmRelatorioPreview::btnOkClick() {
  if (dados_ && modo_ != Modo::Outro) {
    // The rows left without an address get one without asking any service.
    const bool filtrado = dados_->Filtrado();
    dados_->DefinirFiltrado(false);
    for (dados_->Primeiro(); !dados_->Eof(); dados_->Proximo()) {
      if (Verdade(dados_->ValorCampo("GEOREFERENCIADO"))) continue;
      dados_->Editar();
      if (Alarmes())
        dados_->DefinirValor("ENDERECO", Sufixo(Texto(dados_->ValorCampo("ENDERECO"))));
      else
        dados_->DefinirValor("LOGRADOURO", std::string(ra::kEnderecoNaoLocalizado));
      dados_->Gravar();
    }
    dados_->DefinirFiltrado(filtrado);
  }
  if (mapa_) mapa_->Parar();
  DefinirImpressao();
  accept();
}

void TfrmRelatorioPreview::btnImprimirSelecionadoClick() {
  if (mapa_) mapa_->Parar();
  if (alarmes_) alarmes_->FImprimirSelecionados() = true;
  DefinirImpressao();
  accept();
}

void TfrmRelatorioPreview::btnCancelarClick() {
  if (mapa_) mapa_->Parar();
  reject();
}

void TfrmRelatorioPreview::FormClose() {
  if (fechado_) return;
  fechado_ = true;
  // The caller gets all its rows back.
  if (dados_) dados_->DefinirFiltrado(false);
  if (auto ini = dm_.AbrirArquivoConfiguracao()) {
    const bool maximizada = isMaximized();
    ini->GravarBooleano(kSecao, "Maximized", maximizada);
    if (!maximizada) {
      ini->GravarTexto(kSecao, "Left", std::to_string(x()));
      ini->GravarTexto(kSecao, "Top", std::to_string(y()));
      ini->GravarTexto(kSecao, "Width", std::to_string(width()));
      ini->GravarTexto(kSecao, "Height", std::to_string(height()));
    }
    ini->Salvar();
  }
}

}  // namespace cliente
