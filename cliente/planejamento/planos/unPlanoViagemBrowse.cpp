#include "cliente/planejamento/planos/unPlanoViagemBrowse.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/comum/uSessaoParceiros.h"
#include "cliente/comum/unFiltroOperacoesPLV.h"
#include "cliente/planejamento/planos/unPlanoOperacaoVeiculo.h"

namespace cliente {

using tabelas::OperadorWhere;
using tabelas::Valor;

TFabricaEdicaoParametros& FabricaPlanoViagemEdita() {
  static TFabricaEdicaoParametros fabrica;
  return fabrica;
}

TfrmPlanoViagemBrowse::TfrmPlanoViagemBrowse(QWidget* dono) : TfrmPlanoViagemBrowse(dono, 0, 0, false) {}

TfrmPlanoViagemBrowse::TfrmPlanoViagemBrowse(QWidget* dono, int Operacao, int Tecnologia, bool Modelo)
    : TfrmFormSkinBrowse(dono, "TfrmPlanoViagemBrowse", "OperacoesPlanos.Browse"),
      operacao_(Operacao),
      tecnologia_(Tecnologia),
      modelo_(Modelo) {
  setWindowTitle("Planos de Viagem");
  qryPlanosStatus_ = std::make_unique<tabelas::Tabela>("OperacoesPlanos.Status", parceiros::Fonte());

  tcStatus = new QTabBar(tsBrowse);
  tcStatus->setObjectName("tcStatus");
  tcStatus->setExpanding(false);
  if (auto* pagina = qobject_cast<QVBoxLayout*>(tsBrowse->layout()))
    pagina->insertWidget(pagina->indexOf(grdLista), tcStatus);

  actFinalizar = new QAction("Finalizar", this);
  actFinalizar->setObjectName("actFinalizar");
  connect(actFinalizar, &QAction::triggered, this, [this] { actFinalizarExecute(); });
  btnFinalizarPlano = new TbsSkinSpeedButton("Finalizar", 0, actFinalizar, pnlBotoes);
  btnFinalizarPlano->setObjectName("btnFinalizarPlano");
  if (auto* barra = qobject_cast<QHBoxLayout*>(pnlBotoes->layout()))
    barra->insertWidget(barra->count() - 1, btnFinalizarPlano);

  // Edit and view open the plan editor with the operation and technology; a double click edits
  // when editing is allowed, else views.
  for (auto* a : {actNovo, actEdita, actMostra}) disconnect(a, &QAction::triggered, this, nullptr);
  connect(actNovo, &QAction::triggered, this, [this] { actNovoExecute(); });
  connect(actEdita, &QAction::triggered, this, [this] { AbrirEditor(1); });
  connect(actMostra, &QAction::triggered, this, [this] { AbrirEditor(2); });
  disconnect(grdLista, &QTableView::doubleClicked, this, nullptr);
  connect(grdLista, &QTableView::doubleClicked, this, [this] {
    if (actEdita->isEnabled())
      AbrirEditor(1);
    else if (actMostra->isEnabled())
      AbrirEditor(2);
  });

  TitulosColunasRelatorio.insert("DATAHORA_CRIACAO", "Criado Em");
  TitulosColunasRelatorio.insert("DATAHORA_TERMINO", "Data Término");
  FormCreate();
}

TfrmPlanoViagemBrowse::~TfrmPlanoViagemBrowse() = default;

void TfrmPlanoViagemBrowse::FormCreate() {
  try {
    // One tab per status: only the model status in model mode, every other one otherwise.
    auto& s = *qryPlanosStatus_;
    s.Fechar();
    s.LimparCondicoes();
    s.AdicionarCondicao("CODIGO", modelo_ ? OperadorWhere::Igual : OperadorWhere::Diferente, Valor(0));
    s.Abrir();
    s.OrdenarPor("CODIGO");
    {
      const QSignalBlocker bloqueio(tcStatus);
      while (tcStatus->count() > 0) tcStatus->removeTab(0);
      for (s.Primeiro(); !s.Eof(); s.Proximo()) {
        const int i = tcStatus->addTab(QString::fromStdString(s.ValorCampo("DESCRICAO").ComoTexto()));
        tcStatus->setTabData(i, static_cast<int>(s.ValorCampo("CODIGO").ComoInteiro()));
      }
    }
    s.Fechar();

    if (operacao_ == 0) {
      TfrmFiltroOperacoesPLV filtro(this);
      filtro.AbrirOperacoes();
      if (filtro.exec() == QDialog::Accepted) {
        operacao_ = filtro.CodigoOperacao();
        tecnologia_ = filtro.CodigoTecnologia();
        setWindowTitle(QString("%1 » %2").arg(windowTitle(), filtro.DescricaoOperacao()));
      }
      filtro.FecharOperacoes();
    }

    auto& lista = tblLista();
    lista.LimparCondicoes();
    if (modelo_) lista.AdicionarCondicao("P.CODIGOPLANOSSTATUS", OperadorWhere::Igual, Valor(0));
    lista.AdicionarCondicao("P.CODIGOOPERACOES", OperadorWhere::Igual, Valor(operacao_));
    // A search word replaces the conditions on the server: the operation travels as a parameter
    // as well, so a search never reaches another operation's plans.
    lista.DefinirParametro("CODIGOOPERACOES", operacao_);
    DefinirAdicionalConsultas(std::to_string(operacao_), "CODIGOOPERACOES");
    auto& ss = ServicosListas();
    if (ss.ParamConsultas) ss.ParamConsultas(lista.Nome(), "", std::to_string(operacao_), "CODIGOOPERACOES");
    lista.Abrir();
    if (tcStatus->count() == 0)
      tcStatus->setCurrentIndex(-1);
    else {
      const QSignalBlocker bloqueio(tcStatus);
      tcStatus->setCurrentIndex(0);
    }
    AplicarFiltroStatus();
  } catch (const std::exception& e) {
    Logar("TfrmPlanoViagemBrowse.FormCreate", &e);
    TratarErroConexao(e);
  }
  connect(tcStatus, &QTabBar::currentChanged, this, [this] { tcStatusChange(); });
  connect(btProcurar, &QPushButton::clicked, this, [this] { btnRealizaBuscaClick(); });
  connect(grdLista->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { actFinalizarUpdate(); });
}

void TfrmPlanoViagemBrowse::showEvent(QShowEvent* e) {
  TfrmFormSkinBrowse::showEvent(e);
  if (mostrado_) return;
  mostrado_ = true;
  FormShow();
}

void TfrmPlanoViagemBrowse::FormShow() {
  // Plans are never deleted here.
  btnApaga->DefinirPermitido(false);
  actApagar->setEnabled(false);
  // A cancelled operation choice closes the list.
  if (operacao_ == 0) {
    QMetaObject::invokeMethod(
        this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
    return;
  }
  AplicarFiltroStatus();
  AjustarColunasStatus();
  actFinalizarUpdate();
}

int TfrmPlanoViagemBrowse::StatusAtual() const {
  const int i = tcStatus->currentIndex();
  return i < 0 ? -1 : tcStatus->tabData(i).toInt();
}

void TfrmPlanoViagemBrowse::AplicarFiltroStatus() {
  const int status = StatusAtual();
  // The statuses the list knows; any other one shows every plan of the operation.
  const QString filtro = status >= 0 && status <= 3 ? QString("CODIGOPLANOSSTATUS = %1").arg(status) : QString();
  const QByteArray estado = grdLista->horizontalHeader()->saveState();
  const bool tinhaColunas = grdLista->horizontalHeader()->count() == Modelo().columnCount();
  Modelo().DefinirFiltro(filtro);
  if (tinhaColunas) grdLista->horizontalHeader()->restoreState(estado);
  MostrarTotalRegistros();
}

void TfrmPlanoViagemBrowse::AjustarColunasStatus() {
  if (!isVisible() || !tblLista().Ativa()) return;
  // By the tab's position: the start of validity from the second tab, the end from the third.
  const int aba = tcStatus->currentIndex();
  const int envio = Modelo().Coluna("DATAHORA_ENVIOAVLS"), termino = Modelo().Coluna("DATAHORA_TERMINO");
  if (envio >= 0) grdLista->setColumnHidden(envio, !(aba == 1 || aba == 2));
  if (termino >= 0) grdLista->setColumnHidden(termino, aba < 2);
}

void TfrmPlanoViagemBrowse::tcStatusChange() {
  if (tblLista().Ativa()) AplicarFiltroStatus();
  AjustarColunasStatus();
  actFinalizarUpdate();
}

void TfrmPlanoViagemBrowse::btnRealizaBuscaClick() { AplicarFiltroStatus(); }

void TfrmPlanoViagemBrowse::actFinalizarUpdate() { actFinalizar->setEnabled(tcStatus->currentIndex() == 1); }

void TfrmPlanoViagemBrowse::actFinalizarExecute() {
  actFinalizarUpdate();
  auto& t = tblLista();
  if (!actFinalizar->isEnabled() || !t.Ativa() || t.Vazia() || t.NumeroRegistro() == 0) return;
  try {
    const Valor veiculo = t.ValorCampo("CODIGOVEICULO");
    t.Editar();
    t.DefinirValor("CODIGOPLANOSSTATUS", Valor(3));
    t.Gravar();
    t.AplicarAtualizacoes();
    qryPlanosAfterApplyUpdates(veiculo);
  } catch (const std::exception& e) {
    Logar("TfrmPlanoViagemBrowse.actFinalizarExecute", &e);
    t.CancelarAlteracoes();
    Mensagem(QString::fromStdString(e.what()), this);
  }
  AplicarFiltroStatus();
  Recarregar();
}

void TfrmPlanoViagemBrowse::qryPlanosAfterApplyUpdates(const Valor& veiculo) {
  if (veiculo.Nulo()) return;
  if (auto* dm = ServicosListas().Modulo) dm->NotificarAlterouPlanoViagem(static_cast<int32_t>(veiculo.ComoInteiro()));
}

void TfrmPlanoViagemBrowse::actNovoExecute() {
  try {
    TfrmPlanoOperacaoVeiculo assistente(this);
    auto& s = *qryPlanosStatus_;
    s.Fechar();
    s.LimparCondicoes();
    s.Abrir();
    s.OrdenarPor("CODIGO");
    for (s.Primeiro(); !s.Eof(); s.Proximo())
      assistente.ListaStatus.append({QString::fromStdString(s.ValorCampo("DESCRICAO").ComoTexto()),
                                     static_cast<int>(s.ValorCampo("CODIGO").ComoInteiro())});
    s.Fechar();
    assistente.SetOperacao(operacao_);
    assistente.Tecnologia = tecnologia_;
    assistente.SetModelo(modelo_);
    if (assistente.exec() != QDialog::Accepted) return;
    const QVariantList valores{assistente.Operacao, assistente.Tecnologia, assistente.Veiculo, assistente.Dispositivo,
                               modelo_};
    if (FabricaPlanoViagemEdita()) {
      SetFormEdicao(FabricaPlanoViagemEdita());
      AbrirEdicao(valores, 0, assistente.PlanoResultante);
    } else {
      // Without the editor the copy is listed at once.
      tblLista().Fechar();
      tblLista().Abrir();
      Recarregar();
    }
    AplicarFiltroStatus();
  } catch (const std::exception& e) {
    Logar("TfrmPlanoViagemBrowse.actNovoExecute", &e);
    TratarErroConexao(e);
  }
}

void TfrmPlanoViagemBrowse::AbrirEditor(int modo) {
  auto& t = tblLista();
  const bool semCodigo = !t.Ativa() || t.Vazia() || t.NumeroRegistro() == 0 || t.ValorCampo("CODIGO").Nulo();
  if (semCodigo) {
    Mensagem(modo == 1 ? "Nenhum registro para Editar." : "Nenhum registro para Mostrar.", this);
    return;
  }
  if (!FabricaPlanoViagemEdita()) return;
  SetFormEdicao(FabricaPlanoViagemEdita());
  AbrirEdicao({operacao_, tecnologia_}, modo, static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro()));
  AplicarFiltroStatus();
}

}  // namespace cliente
