#include "cliente/relatorios/operacionais/unRelatorioMacros.h"
#include "cliente/relatorios/operacionais/unRelatorioAlarmes.h"

#include <QComboBox>
#include <QDate>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

#include <fmt/format.h>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/relatorios/estatisticos/unConfiguracaoEqptos.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoLogistica.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoProducaoEncharutador.h"
#include "cliente/relatorios/estatisticos/unRelatorioComparaHistXHodometro.h"
#include "cliente/relatorios/estatisticos/unRelatorioLogsEquipamento.h"
#include "cliente/relatorios/estatisticos/unRelatorioOlhoVivo.h"
#include "cliente/relatorios/estatisticos/unRelatorioOSTecnico.h"
#include "cliente/relatorios/operacionais/UnRelatorioDisponibilidade.h"
#include "cliente/relatorios/operacionais/unRelatorioItinerarios.h"
#ifdef NORVALE_RELATORIO_PONTOS_PARADA
#include "cliente/relatorios/operacionais/unRelatorioPontosdeParada.h"
#endif
#include "cliente/relatorios/operacionais/unRelatorioVeiculosEmClienteReferencia.h"
#include "cliente/relatorios/operacionais/unRelVeiculoesEmClientesReferenciasHistorico.h"
#include "cliente/relatorios/estatisticos/unRelatorioPeriodico.h"
#include "cliente/relatorios/estatisticos/unRelatorioHodometro.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoAVL.h"
#include "cliente/relatorios/estatisticos/unRelatorioTelemetria.h"
#include "cliente/relatorios/estatisticos/unRelatorioRankingMotorista.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoMotorista.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoMotorista_Forteza.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoTrajeto.h"
#include "cliente/relatorios/operacionais/unRelatorioChat.h"
#include "cliente/relatorios/operacionais/unRelatorioHistorico.h"
#include "cliente/relatorios/operacionais/unRelatorioPedidoSocorro.h"
#include "cliente/relatorios/operacionais/unRelatorioLicitacao.h"
#include "cliente/relatorios/operacionais/unRelatorioReferenciaHistorico.h"
#include "cliente/relatorios/operacionais/unRelatorioRotasTabDinamica.h"
#include "cliente/relatorios/operacionais/unRelatorioVisitasClientesReferencias.h"
#include "cliente/relatorios/operacionais/unRelatorioVisitasVeiculos.h"
#include "cliente/relatorios/operacionais/unVerificacaoSetores.h"
#include "cliente/relatorios/operacionais/unRelatorioEntradaSaida.h"
#include "cliente/relatorios/operacionais/unRelatorioPacmanVeiculo.h"
#include "cliente/relatorios/estatisticos/unRelAcessoUsuarios.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/formatos.h"
#include "plataforma/tabelas/filtro.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
using relatorios::TPeriodo;
using tabelas::DefCampo;
using tabelas::TipoCampo;

namespace {

const QString kMascaraHora = "90:00; ";
const QString kMascaraData = "99/99/0000; ";

QString Hoje() { return QDate::currentDate().toString("dd/MM/yyyy"); }

std::string Cortado(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

}  // namespace

std::string TfrmRelatorioMacros::TextoHorimetro(int64_t segundos) {
  const int64_t h = segundos / 3600, m = (segundos % 3600) / 60, s = segundos % 60;
  return fmt::format("{:02}:{:02}:{:02}", h, m, s);
}

TfrmRelatorioMacros::TfrmRelatorioMacros(QWidget* dono, TdmPrincipal& dm)
    : TfrmFormSkin(dono, "TfrmRelatorioMacros"), dm_(dm), macros_(std::make_unique<sdb::ListaVeiculosMacros>()) {
  setWindowTitle("Relatório de Macros");
  auto fonte = dm_.RemoteAdapterRelatorios();
  relatorios::TVarianteMoldura v;
  v.Esquema = "RelatorioMacros";
  v.TabelaVeiculos = "Veiculos";
  v.TabelaVeiculosOperacao = "VeiculosOperacao";
  v.Selecao = relatorios::TModoSelecao::Unica;
  v.TituloSelecao = relatorios::TSelecionarTodos::Nada;
  v.ManterSelecaoAoTrocar = true;
  Moldura = new relatorios::TMolduraRelatorio(this, fonte, v, dm_.CodigoEmpresa(), dm_.CodigoUsuario());

  auto* raiz = new QVBoxLayout(this);
  auto* topo = new QHBoxLayout;
  topo->addWidget(Moldura, 1);
  auto* direita = new QVBoxLayout;
  auto* busca = new QHBoxLayout;
  edtBuscaMacros = new QLineEdit(this);
  edtBuscaMacros->setObjectName("edtBuscaMacros");
  btnFiltrarMacros = new QPushButton("Filtrar Macros", this);
  btnFiltrarMacros->setObjectName("btnFiltrarMacros");
  busca->addWidget(edtBuscaMacros);
  busca->addWidget(btnFiltrarMacros);
  direita->addLayout(busca);
  grdMacros = new QTableView(this);
  grdMacros->setObjectName("grdMacros");
  grdMacros->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdMacros->verticalHeader()->hide();
  direita->addWidget(grdMacros, 1);
  topo->addLayout(direita, 1);
  raiz->addLayout(topo, 1);

  auto* periodo = new QGroupBox(this);
  auto* gp = new QGridLayout(periodo);
  auto hora = [this](const char* nome) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    e->setInputMask(kMascaraHora);
    e->installEventFilter(this);
    return e;
  };
  auto data = [this](const char* nome) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    e->setInputMask(kMascaraData);
    e->installEventFilter(this);
    return e;
  };
  crbPeriodoVisita = new QRadioButton("No dia de", this);
  crbPeriodoVisita->setObjectName("crbPeriodoVisita");
  edtData = data("edtData");
  edtData->setText(Hoje());
  cbxPeriodoVisita = new QComboBox(this);
  cbxPeriodoVisita->setObjectName("cbxPeriodoVisita");
  edtHoraInicioVisita = hora("edtHoraInicioVisita");
  edtHoraTerminoVisita = hora("edtHoraTerminoVisita");
  crbPeriodoDatas = new QRadioButton("No período de", this);
  crbPeriodoDatas->setObjectName("crbPeriodoDatas");
  edtDataInicial = data("edtDataInicial");
  edtHoraInicial = hora("edtHoraInicial");
  edtDataFinal = data("edtDataFinal");
  edtHoraFinal = hora("edtHoraFinal");
  gp->addWidget(crbPeriodoVisita, 0, 0);
  gp->addWidget(edtData, 0, 1);
  gp->addWidget(cbxPeriodoVisita, 0, 2);
  gp->addWidget(edtHoraInicioVisita, 0, 3);
  gp->addWidget(edtHoraTerminoVisita, 0, 4);
  gp->addWidget(crbPeriodoDatas, 1, 0);
  gp->addWidget(edtDataInicial, 1, 1);
  gp->addWidget(edtHoraInicial, 1, 2);
  gp->addWidget(edtDataFinal, 1, 3);
  gp->addWidget(edtHoraFinal, 1, 4);
  raiz->addWidget(periodo);
  auto* botoes = new QHBoxLayout;
  botoes->addStretch();
  btnVisualizar = new QPushButton("Visualizar", this);
  btnVisualizar->setObjectName("btnVisualizar");
  btnCancelar = new QPushButton("Cancelar", this);
  btnCancelar->setObjectName("btnCancelar");
  botoes->addWidget(btnVisualizar);
  botoes->addWidget(btnCancelar);
  raiz->addLayout(botoes);

  qryListagemMacros_ = std::make_unique<tabelas::Tabela>("Macros.Listagem", fonte);
  qryPeriodoVisita_ = std::make_unique<tabelas::Tabela>("VisitasVeiculos.Periodos", fonte);
  modeloMacros_ = std::make_unique<ModeloTabela>(*qryListagemMacros_);
  grdMacros->setItemDelegate(new relatorios::TDelegadoMarcacao(this, [this](int linha) {
    const int c = qryListagemMacros_->IndiceCampo("CODIGO");
    if (c < 0) return false;
    const auto codigo = qryListagemMacros_->ValorNaLinha(linha + 1, c).ComoInteiro();
    for (int32_t i = 0; i < macros_->GetCount(); ++i)
      if (macros_->GetItems(i)->Codigo == codigo) return true;
    return false;
  }));

  cdsVeiculos_.CriarLocal({{"CodigoVeiculo", TipoCampo::Inteiro},
                           {"CodigoDispositivo", TipoCampo::Inteiro},
                           {"Controle", TipoCampo::Texto, 20}});
  cdsRelatorioMacros_.CriarLocal({{"Codigo", TipoCampo::Inteiro},
                                  {"CodigoVeiculo", TipoCampo::Inteiro},
                                  {"CodigoMacroFuncao", TipoCampo::Inteiro},
                                  {"Controle", TipoCampo::Texto, 20},
                                  {"Campo", TipoCampo::Texto, 20},
                                  {"Funcao", TipoCampo::Texto, 20},
                                  {"Horimetro", TipoCampo::Texto, 20},
                                  {"Duracao", TipoCampo::Texto, 20},
                                  {"Distancia", TipoCampo::Texto, 20},
                                  {"Valor", TipoCampo::Texto, 100},
                                  {"DataHora", TipoCampo::DataHora},
                                  {"Hodometro", TipoCampo::Decimal}});

  // The grid behaves as a single choice: the check is drawn on the chosen vehicle only, and a
  // second click keeps it chosen.
  Moldura->Marcado = [this](int32_t veiculo, int32_t) { return veiculo != 0 && veiculo == veiculo_; };
  Moldura->AoClicarVeiculo = [this](const relatorios::TVeiculoSelecionado& v) {
    veiculo_ = v.CodigoVeiculo;
    if (veiculo_ != 0) {
      FiltrarListagem();
      AtualizarCampoRD();
    }
  };
  Moldura->AoTrocarOperacao = [this] {
    const int32_t op = Moldura->OperacaoEscolhida();
    if (op != 0 && qryListagemMacros_->Ativa()) {
      FiltrarListagem(fmt::format("CODIGOOPERACAO = {}", op));
      AtualizarCampoRD();
    }
    MontarPeriodoOperacao(op);
    veiculo_ = 0;
    if (qryListagemMacros_->Ativa()) FiltrarListagem();
  };

  connect(btnFiltrarMacros, &QPushButton::clicked, this, [this] { btnFiltrarMacrosClick(); });
  connect(grdMacros, &QTableView::clicked, this,
          [this](const QModelIndex& i) { grdMacrosCellClick(i.row(), i.column()); });
  connect(grdMacros->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { grdMacrosTitleClick(c); });
  connect(cbxPeriodoVisita, qOverload<int>(&QComboBox::activated), this, [this](int) { cbxPeriodoVisitaChange(); });
  connect(crbPeriodoVisita, &QRadioButton::clicked, this, [this] { crbPeriodoDatasClick(); });
  connect(crbPeriodoDatas, &QRadioButton::clicked, this, [this] { crbPeriodoDatasClick(); });
  connect(edtData, &QLineEdit::textEdited, this, [this] {
    if (relatorios::LerData(edtData->text().toStdString())) AcertaLista();
  });
  connect(btnVisualizar, &QPushButton::clicked, this, [this] { btnVisualizarClick(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { close(); });

  qryReferencias_ = std::make_unique<tabelas::Tabela>("Macros.Referencias", fonte);
  qryVerificaFlagCliente_ = std::make_unique<tabelas::Tabela>("Macros.VerificaFlagCliente", fonte);
  qryClientes_ = std::make_unique<tabelas::Tabela>("Macros.Clientes", fonte);

  Moldura->Iniciar();
  crbPeriodoVisita->setChecked(true);
  // The clients and the client-flag operations stay open for the window's life.
  qryClientes_->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryClientes_->Abrir();
  qryVerificaFlagCliente_->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryVerificaFlagCliente_->Abrir();
}

TfrmRelatorioMacros::~TfrmRelatorioMacros() { grdMacros->setModel(nullptr); }

void TfrmRelatorioMacros::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  if (mostrado_) return;
  mostrado_ = true;
  for (auto* h : {edtHoraInicioVisita, edtHoraTerminoVisita, edtHoraInicial}) h->setText("00:00");
  edtHoraFinal->setText("23:59");
  edtDataInicial->setText(Hoje());
  edtDataFinal->setText(Hoje());
  crbPeriodoDatasClick();
  Moldura->cbxOperacoesChange();
  AcertaLista();
}

bool TfrmRelatorioMacros::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::FocusOut) {
    auto* edit = qobject_cast<QLineEdit*>(o);
    if (edit && edit->inputMask() == kMascaraHora)
      HoraValida(edit);
    else if (edit == edtDataInicial || edit == edtDataFinal)
      DataValida(edit);
  } else if (e->type() == QEvent::KeyPress && o == edtBuscaMacros) {
    const int k = static_cast<QKeyEvent*>(e)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      btnFiltrarMacrosClick();
      return true;
    }
  }
  return TfrmFormSkin::eventFilter(o, e);
}

TPeriodo TfrmRelatorioMacros::Periodo() const {
  if (crbPeriodoVisita->isChecked())
    return relatorios::PeriodoNoDia(relatorios::LerData(edtData->text().toStdString()).value_or(0),
                                    edtHoraInicioVisita->text().toStdString(),
                                    edtHoraTerminoVisita->text().toStdString());
  return relatorios::PeriodoDatas(
      relatorios::LerData(edtDataInicial->text().toStdString()).value_or(0), edtHoraInicial->text().toStdString(),
      relatorios::LerData(edtDataFinal->text().toStdString()).value_or(0), edtHoraFinal->text().toStdString());
}

TDateTime TfrmRelatorioMacros::DiaInicial() const {
  const QLineEdit* e = crbPeriodoVisita->isChecked() ? edtData : edtDataInicial;
  return std::floor(relatorios::LerData(e->text().toStdString()).value_or(0));
}

void TfrmRelatorioMacros::MontarPeriodoOperacao(int32_t operacao) {
  cbxPeriodoVisita->clear();
  qryPeriodoVisita_->DefinirFiltrado(false);
  if (!qryPeriodoVisita_->Ativa()) {
    qryPeriodoVisita_->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
    qryPeriodoVisita_->Abrir();
  }
  qryPeriodoVisita_->DefinirFiltro(fmt::format("CODIGOOPERACOES = {}", operacao));
  qryPeriodoVisita_->DefinirFiltrado(true);
  qryPeriodoVisita_->OrdenarPor("DESCRICAO");
  if (qryPeriodoVisita_->Vazia()) {
    cbxPeriodoVisita->addItem("Integral");
    edtHoraInicioVisita->setText("00:00:00");
    edtHoraTerminoVisita->setText("23:59:59");
  } else {
    for (qryPeriodoVisita_->Primeiro(); !qryPeriodoVisita_->Eof(); qryPeriodoVisita_->Proximo())
      cbxPeriodoVisita->addItem(QString::fromStdString(qryPeriodoVisita_->ValorCampo("DESCRICAO").ComoTexto()),
                                static_cast<int>(qryPeriodoVisita_->ValorCampo("CODIGO").ComoInteiro()));
  }
  cbxPeriodoVisita->setCurrentIndex(0);
}

void TfrmRelatorioMacros::cbxPeriodoVisitaChange() {
  if (!qryPeriodoVisita_->Ativa() || qryPeriodoVisita_->Vazia()) return;
  const auto filtro = qryPeriodoVisita_->Filtro();
  qryPeriodoVisita_->DefinirFiltro(fmt::format("{} AND CODIGO = {}", filtro, cbxPeriodoVisita->currentData().toInt()));
  if (!qryPeriodoVisita_->Vazia()) {
    qryPeriodoVisita_->Primeiro();
    const auto [ini, fim] = relatorios::HorasPeriodoVisita(qryPeriodoVisita_->ValorCampo("INICIO").ComoDecimal(),
                                                           qryPeriodoVisita_->ValorCampo("DURACAO").ComoDecimal());
    edtHoraInicioVisita->setText(QString::fromStdString(ini));
    edtHoraTerminoVisita->setText(QString::fromStdString(fim));
  }
  qryPeriodoVisita_->DefinirFiltro(filtro);
  AcertaLista();
}

void TfrmRelatorioMacros::crbPeriodoDatasClick() {
  const bool dia = crbPeriodoVisita->isChecked();
  for (QWidget* w :
       std::initializer_list<QWidget*>{edtData, edtHoraInicioVisita, edtHoraTerminoVisita, cbxPeriodoVisita})
    w->setEnabled(dia);
  for (QWidget* w : std::initializer_list<QWidget*>{edtDataInicial, edtHoraInicial, edtDataFinal, edtHoraFinal})
    w->setEnabled(!dia);
  if (Moldura->Veiculos().Ativa() && mostrado_) AcertaLista();
}

void TfrmRelatorioMacros::AcertaPeriodo() {
  if (crbPeriodoVisita->isChecked()) {
    if (auto fim = relatorios::AcertarHoraFimNoDia(edtHoraInicioVisita->text().toStdString(),
                                                   edtHoraTerminoVisita->text().toStdString()))
      edtHoraTerminoVisita->setText(QString::fromStdString(*fim));
  } else {
    const auto di = relatorios::LerData(edtDataInicial->text().toStdString());
    const auto df = relatorios::LerData(edtDataFinal->text().toStdString());
    if (!di || !df) return;
    if (auto fim = relatorios::AcertarHoraFimDatas(*di, *df, edtHoraInicial->text().toStdString(),
                                                   edtHoraFinal->text().toStdString()))
      edtHoraFinal->setText(QString::fromStdString(*fim));
  }
}

bool TfrmRelatorioMacros::HoraValida(QLineEdit* edit) {
  if (!relatorios::LerHora(edit->text().toStdString())) {
    Mensagem("A hora informada é uma hora inválida", this);
    edit->setFocus();
    return false;
  }
  AcertaPeriodo();
  if (mostrado_) AcertaLista();
  return true;
}

void TfrmRelatorioMacros::DataValida(QLineEdit* edit) {
  if (!relatorios::LerData(edit->text().toStdString()) || !crbPeriodoDatas->isChecked()) return;
  const auto di = relatorios::LerData(edtDataInicial->text().toStdString());
  const auto df = relatorios::LerData(edtDataFinal->text().toStdString());
  if (di && df && *di > *df) {
    edtDataFinal->setText(QDate(1899, 12, 30).addDays(static_cast<qint64>(*di) + 1).toString("dd/MM/yyyy"));
    edtHoraFinal->setText(edtHoraInicial->text());
  }
  AcertaPeriodo();
  AcertaLista();
}

void TfrmRelatorioMacros::FiltrarListagem(const std::string& extra) {
  std::string f = fmt::format("CODIGOVEICULO = {}", veiculo_);
  if (!extra.empty()) f = "(" + extra + ") AND " + f;
  modeloMacros_->DefinirFiltro(QString::fromStdString(f));
  grdMacros->viewport()->update();
}

void TfrmRelatorioMacros::AcertaLista() {
  const TPeriodo p = Periodo();
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  qryListagemMacros_->Fechar();
  qryListagemMacros_->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryListagemMacros_->DefinirParametro("CODIGOUSUARIO", dm_.CodigoUsuario());
  qryListagemMacros_->DefinirParametro("DATAHORA_INI", p.Inicio);
  qryListagemMacros_->DefinirParametro("DATAHORA_FIM", p.Fim);
  qryListagemMacros_->Abrir();
  modeloMacros_ = std::make_unique<ModeloTabela>(*qryListagemMacros_);
  grdMacros->setModel(modeloMacros_.get());
  modeloMacros_->ConfigurarColunas(*grdMacros);
  grdMacros->setColumnWidth(0, 22);
  FiltrarListagem();
  AtualizarCampoRD();
  QGuiApplication::restoreOverrideCursor();
}

void TfrmRelatorioMacros::AtualizarCampoRD() {
  auto& l = *qryListagemMacros_;
  if (!l.Ativa()) return;
  auto fonte = dm_.RemoteAdapterRelatorios();
  tabelas::Tabela qryAtualizarCampoRD("CampoRD.BuscarCampoTabela", fonte);
  tabelas::Tabela qryLocalizarTabela("CampoRD.LocalizarTabela", fonte);
  grdMacros->setUpdatesEnabled(false);
  struct Fim {
    tabelas::Tabela& l;
    QTableView* g;
    ~Fim() {
      if (l.Estado() != tabelas::EstadoTabela::Navegacao && l.Ativa()) l.Cancelar();
      if (l.Ativa()) l.Primeiro();
      g->setUpdatesEnabled(true);
    }
  } fim{l, grdMacros};
  const bool registrar = l.RegistrarAlteracoes();
  l.DefinirRegistrarAlteracoes(false);
  for (l.Primeiro(); !l.Eof(); l.Proximo()) {
    qryAtualizarCampoRD.Fechar();
    qryAtualizarCampoRD.DefinirParametro("CODIGOMACRO", l.ValorCampo("CODIGOMACRO").ComoInteiro());
    qryAtualizarCampoRD.Abrir();
    std::string rd;
    if (!qryAtualizarCampoRD.Vazia()) {
      qryLocalizarTabela.Fechar();
      qryLocalizarTabela.DefinirParametro("CODIGOTABELA", qryAtualizarCampoRD.ValorCampo("TABELA").ComoInteiro());
      qryLocalizarTabela.Abrir();
      const std::string tabela = qryLocalizarTabela.Vazia() ? "" : qryLocalizarTabela.ValorCampo("TABELA").ComoTexto();
      rd = dm_.ServidorRelatorio().AtualizarRD(
          DiaInicial(), tabela, qryAtualizarCampoRD.ValorCampo("CAMPO").ComoTexto(),
          l.ValorCampo("CODIGOVEICULO").ComoTexto(), l.ValorCampo("CODIGOOPERACAO").ComoTexto(),
          l.ValorCampo("CODIGO").ComoTexto());
    }
    l.Editar();
    l.DefinirValor("CAMPO_RD", rd);
    l.Gravar();
  }
  l.DefinirRegistrarAlteracoes(registrar);
  modeloMacros_->Recarregar();
}

int TfrmRelatorioMacros::SessoesMarcadas() const { return macros_->GetCount(); }

void TfrmRelatorioMacros::AlternarSessao(int linha) {
  auto& l = *qryListagemMacros_;
  l.IrParaRegistro(linha + 1);
  const int32_t codigo = static_cast<int32_t>(l.ValorCampo("CODIGO").ComoInteiro());
  for (int32_t i = 0; i < macros_->GetCount(); ++i)
    if (macros_->GetItems(i)->Codigo == codigo) {
      macros_->Delete(i);
      return;
    }
  auto& m = macros_->Add();
  m.Codigo = codigo;
  m.Controle = l.ValorCampo("CHAVE_ESTRANGEIRA").ComoTexto();
  m.CodigoVeiculo = static_cast<int32_t>(l.ValorCampo("CODIGOVEICULO").ComoInteiro());
  m.CodigoDispositivo = static_cast<int32_t>(l.ValorCampo("CODIGODISPOSITIVO").ComoInteiro());
  m.CodigoMacro = static_cast<int32_t>(l.ValorCampo("CODIGOMACRO").ComoInteiro());
  m.DescricaoVeiculo = l.ValorCampo("VEICULO").ComoTexto();
  m.Identificador = l.ValorCampo("IDENTIFICADOR").ComoTexto();
  m.DataHora = DiaInicial() + plataforma::CodificarHora(0, 0, 1);
  m.Macros2 = l.ValorCampo("MACRO2").ComoTexto();
}

void TfrmRelatorioMacros::grdMacrosCellClick(int linha, int coluna) {
  if (coluna != 0 || !qryListagemMacros_->Ativa() || modeloMacros_->rowCount() == 0 || linha < 0) return;
  AlternarSessao(linha);
  grdMacros->viewport()->update();
}

void TfrmRelatorioMacros::grdMacrosTitleClick(int coluna) {
  if (!qryListagemMacros_->Ativa()) return;
  if (modeloMacros_->Campo(coluna) != "SELECIONADO") {
    modeloMacros_->OrdenarPeloTitulo(coluna);
    return;
  }
  const int n = modeloMacros_->rowCount();
  const bool cheio = n > 0 && macros_->GetCount() == n;
  macros_->Clear();
  if (!cheio)
    for (int i = 0; i < n; ++i) AlternarSessao(i);
  grdMacros->viewport()->update();
}

void TfrmRelatorioMacros::btnFiltrarMacrosClick() {
  const std::string t = edtBuscaMacros->text().toStdString();
  if (t.empty()) return FiltrarListagem();
  const std::string p = tabelas::CitarContem(t);
  FiltrarListagem("CHAVE_ESTRANGEIRA LIKE " + p + " OR CAMPO_RD LIKE " + p + " OR DESCRICAO LIKE " + p);
}

void TfrmRelatorioMacros::btnVisualizarClick() {
  relatorios::TLimpezaLocais limpeza{&cdsVeiculos_, &cdsRelatorioMacros_};
  if (macros_->GetCount() == 0) {
    Mensagem("Selecione uma macro para visualizar o relatório", this);
    return;
  }
  Imprimir();
}

std::string TfrmRelatorioMacros::TextoExtra(const sdb::TRelatorioMacrosDetalhes& d) {
  // The driver the macro's references name for the value, else the client whose key it is when
  // the listed session's operation has client flags.
  qryReferencias_->Fechar();
  qryReferencias_->DefinirParametro("CODIGOEMPRESA", dm_.CodigoEmpresa());
  qryReferencias_->DefinirParametro("CODIGOFUNCAO", d.CodigoMacroFuncao);
  qryReferencias_->DefinirParametro("CHAVEESTRANGEIRA", d.Valor);
  qryReferencias_->DefinirParametro("DESCRICAO", d.Campo);
  qryReferencias_->Abrir();
  for (qryReferencias_->Primeiro(); !qryReferencias_->Eof(); qryReferencias_->Proximo()) {
    const std::string nome = qryReferencias_->ValorCampo("NOMEMOTORISTA").ComoTexto();
    if (!nome.empty()) return nome;
  }
  auto& l = *qryListagemMacros_;
  if (l.Vazia() || l.NumeroRegistro() == 0) return {};
  if (!qryVerificaFlagCliente_->Localizar("CODIGOOPERACAO", {l.ValorCampo("CODIGOOPERACAO")})) return {};
  if (!qryClientes_->Localizar("CHAVEESTRANGEIRA", {tabelas::Valor(d.Valor)})) return {};
  return qryClientes_->ValorCampo("DESCRICAO").ComoTexto();
}

void TfrmRelatorioMacros::Imprimir() {
  std::unique_ptr<sdb::ListaMacros> r;
  {
    relatorios::TExecucaoImpressao execucao(this, 1);
    r = dm_.ServidorRelatorio().MontarRelatorioMacros(macros_.get());
    const int n = r ? r->GetCount() : 0;
    for (int i = 0; i < n; ++i) {
      execucao.Veiculo(i + 1, n);
      const auto* s = r->GetItems(i);
      const std::string controle = Cortado(s->Controle, 20);
      cdsVeiculos_.Acrescentar();
      cdsVeiculos_.DefinirValor("CodigoVeiculo", s->CodigoVeiculo);
      cdsVeiculos_.DefinirValor("CodigoDispositivo", s->CodigoDispositivo);
      cdsVeiculos_.DefinirValor("Controle", controle);
      cdsVeiculos_.Gravar();
      auto& detalhes = s->GetListaMacroDetalhes();
      for (int k = 0; k < detalhes.GetCount(); ++k) {
        const auto* d = detalhes.GetItems(k);
        std::string valor = d->Valor;
        const std::string extra = TextoExtra(*d);
        if (!extra.empty())
          valor += " - " + extra;
        else if (!d->DescricaoValorValido.empty())
          valor += " - " + d->DescricaoValorValido;
        cdsRelatorioMacros_.Acrescentar();
        cdsRelatorioMacros_.DefinirValor("Codigo", d->Codigo);
        cdsRelatorioMacros_.DefinirValor("CodigoVeiculo", s->CodigoVeiculo);
        cdsRelatorioMacros_.DefinirValor("Controle", controle);
        cdsRelatorioMacros_.DefinirValor("Campo", Cortado(d->Campo, 20));
        cdsRelatorioMacros_.DefinirValor("DataHora", d->Datahora);
        cdsRelatorioMacros_.DefinirValor("Funcao", Cortado(d->Funcao, 20));
        cdsRelatorioMacros_.DefinirValor("Hodometro", d->Hodometro);
        cdsRelatorioMacros_.DefinirValor("CodigoMacroFuncao", d->CodigoMacroFuncao);
        cdsRelatorioMacros_.DefinirValor("Horimetro", TextoHorimetro(d->Horimetro));
        cdsRelatorioMacros_.DefinirValor("Valor", Cortado(valor, 100));
        cdsRelatorioMacros_.Gravar();
      }
    }
  }
  tabelas::OpcoesIndice semCaixa;
  semCaixa.SemCaixa = true;
  cdsVeiculos_.AdicionarIndice("VeiculoIndex", "Controle", semCaixa);
  cdsVeiculos_.DefinirIndice("VeiculoIndex");
  cdsRelatorioMacros_.AdicionarIndice("DataHoraIndex", "CONTROLE;CODIGOVEICULO;DATAHORA;CODIGOMACROFUNCAO;CODIGO",
                                      semCaixa);
  cdsRelatorioMacros_.DefinirIndice("DataHoraIndex");
  // Durations and distances to the next entry of the same control key; the last gets zeros.
  const auto& f = plataforma::FormatosPadrao();
  auto& t = cdsRelatorioMacros_;
  const int n = t.QuantidadeRegistros();
  for (int i = 1; i <= n; ++i) {
    t.IrParaRegistro(i);
    std::string duracao = "00:00:00", distancia = plataforma::FormatFloat("#0.000 m", 0, f);
    if (i < n) {
      const int cc = t.IndiceCampo("Controle"), cd = t.IndiceCampo("DataHora"), ch = t.IndiceCampo("Hodometro");
      if (t.ValorNaLinha(i + 1, cc) == t.ValorCampo("Controle")) {
        const double proxData = t.ValorNaLinha(i + 1, cd).ComoDecimal();
        const double proxHod = t.ValorNaLinha(i + 1, ch).ComoDecimal();
        const double data = t.ValorCampo("DataHora").ComoDecimal(), hod = t.ValorCampo("Hodometro").ComoDecimal();
        if (proxData != 0) duracao = plataforma::FormatDateTime("hh:nn:ss", proxData - data, f);
        if (proxHod > 0 && hod < proxHod) distancia = plataforma::FormatFloat("#0.000 m", proxHod - hod, f);
      }
    }
    t.Editar();
    t.DefinirValor("Duracao", duracao);
    t.DefinirValor("Distancia", distancia);
    t.Gravar();
  }
  macros_->Clear();
  grdMacros->viewport()->update();

  auto rel = TRelatorioBandas::DoRecurso("TfrmRelatorioMacros", "ppRelatorioMacros");
  rel->VincularPipeline("pplVeiculos", cdsVeiculos_);
  rel->VincularPipeline("pplMacros", cdsRelatorioMacros_);
  // The vehicle's texts come from the grid's row of that vehicle, else the design texts stay.
  auto texto = [this, r = rel.get()](const char* campo, const char* padrao) {
    return [this, r, campo, padrao](TEvento& e) {
      auto& v = Moldura->Veiculos();
      const int cv = v.IndiceCampo("CODIGOVEICULO"), cc = v.IndiceCampo(campo);
      e.Texto = padrao;
      const QString codigo = r->Campo("pplVeiculos", "CodigoVeiculo");
      for (int i = 1; cv >= 0 && cc >= 0 && i <= v.QuantidadeRegistros(); ++i)
        if (QString::fromStdString(v.ValorNaLinha(i, cv).ComoTexto()) == codigo) {
          e.Texto = QString::fromStdString(v.ValorNaLinha(i, cc).ComoTexto());
          break;
        }
    };
  };
  rel->Registrar("lblVeiculoGetText", texto("VEICULO", "Veículo"));
  rel->Registrar("lblPlacaGetText", texto("PLACA", "Placa"));
  rel->Registrar("lblIdentificadorGetText", texto("IDENTIFICADOR", "Identificador"));
  rel->Registrar("lblHodometroGetText", [r = rel.get()](TEvento& e) {
    const double h = r->Campo("pplMacros", "Hodometro").toDouble();
    e.Texto = h == -1 ? "Sem Calib." : QString::fromStdString(plataforma::FormatFloat("#.000", h));
  });
  rel->Registrar("ppRelatorioMacrosBeforePrint",
                 [this, r = rel.get()](TEvento&) { logo_.Aplicar(*r, [this] { return dm_.CarregarLogoEmpresa(); }); });
  relatorios::ApresentacaoRelatorio()(*rel, this);
}

namespace {

// A report window made by class name on the session's module (none before login).
template <class Janela>
void RegistrarJanela(const char* classe) {
  TfrmFormSkinMDI::RegistrarClasse(classe, [](QWidget* dono) -> TfrmFormSkin* {
    TdmPrincipal* dm = ServicosListas().Modulo;
    return dm ? new Janela(dono, *dm) : nullptr;
  });
}

}  // namespace

void RegistrarRelatoriosOperacionais() {
  RegistrarRelatorioAlarmes();
  RegistrarJanela<TfrmRelatorioChat>("TfrmRelatorioChat");
  RegistrarJanela<TfrmRelatorioMacros>("TfrmRelatorioMacros");
  RegistrarJanela<TfrmRelatorioPedidoSocorro>("TfrmRelatorioPedidoSocorro");
  RegistrarJanela<TfrmRelUsuarios>("TfrmRelUsuarios");
  RegistrarJanela<TfrmRelatorioHistorico>("TfrmRelatorioHistorico");
  RegistrarJanela<TfrmRelatorioEstatisticoLogistica>("TfrmRelatorioEstatisticoLogistica");
  RegistrarJanela<TfrmRelatorioPeriodico>("TfrmRelatorioPeriodico");
  RegistrarJanela<TfrmRelatorioHodometro>("TfrmRelatorioHodometro");
  RegistrarJanela<TfrmRelatorioComparaHistXHodometro>("TfrmRelatorioComparaHistXHodometro");
  RegistrarJanela<TfrmRelLogsEquipamentos>("TfrmRelLogsEquipamentos");
  RegistrarJanela<TfrmConfiguracaoEqptos>("TfrmConfiguracaoEqptos");
  RegistrarJanela<TfrmRelatorioOlhoVivo>("TfrmRelatorioOlhoVivo");
  RegistrarJanela<TfrmRelatorioVeiculosEmClienteReferencia>("TfrmRelatorioVeiculosEmClienteReferencia");
  RegistrarJanela<TfrmRelVeiculoesEmClientesReferenciasHistorico>("TfrmRelVeiculoesEmClientesReferenciasHistorico");
  RegistrarJanela<TfrmRelatorioEstatisticoProducaoEncharutador>("TfrmRelatorioEstatisticoProducaoEncharutador");
  RegistrarJanela<TfrmRelatorioEstatisticoTrajeto>("TfrmRelatorioEstatisticoTrajeto");
  RegistrarJanela<TfrmRelatorioOSTecnico>("TfrmRelatorioOSTecnico");
  RegistrarJanela<TfrmRelatorioEstatisticoAVL>("TfrmRelatorioEstatisticoAVL");
  RegistrarJanela<TfrmRelatorioTelemetria>("TfrmRelatorioTelemetria");
  RegistrarJanela<TfrmRelatorioRankingMotorista>("TfrmRelatorioRankingMotorista");
  RegistrarJanela<TfrmRelatorioEstatisticoMotorista>("TfrmRelatorioEstatisticoMotorista");
  RegistrarJanela<TfrmRelatorioEstatisticoMotorista_Forteza>("TfrmRelatorioEstatisticoMotorista_Forteza");
  RegistrarJanela<TfrmRelatorioLicitacao>("TfrmRelatorioLicitacao");
  RegistrarJanela<TfrmVerificacaoSetores>("TfrmVerificacaoSetores");
  RegistrarJanela<TfrmRelatorioEntradaSaida>("TfrmRelatorioEntradaSaida");
  RegistrarJanela<TfrmRelatorioPacmanVeiculo>("TfrmRelatorioPacmanVeiculo");
  RegistrarJanela<TfrmRelatorioDisponibilidade>("TfrmRelatorioDisponibilidade");
  RegistrarJanela<TfrmRelatorioItinerarios>("TfrmRelatorioItinerarios");
  RegistrarJanela<TfrmRelatorioVisitasVeiculos>("TfrmRelatorioVisitasVeiculos");
  RegistrarJanela<TfrmRelatorioVisitasVeiculos>("TfrmRelatorioVisitasVeiculosHistorico");
  RegistrarJanela<TfrmRelatorioVisitasClientesReferencias>("TfrmRelatorioVisitasClientesReferencias");
  RegistrarJanela<TfrmRelatorioReferenciaHistorico>("TfrmRelatorioReferenciaHistorico");
  RegistrarJanela<TfrmRelatorioRotasTabDinamica>("TfrmRelatorioRotasTabDinamica");
#ifdef NORVALE_RELATORIO_PONTOS_PARADA
  RegistrarJanela<TFrmRelPontosDeParada>("TFrmRelPontosDeParada");
#endif
}

}  // namespace cliente
