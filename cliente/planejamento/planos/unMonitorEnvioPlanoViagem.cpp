#include "cliente/planejamento/planos/unMonitorEnvioPlanoViagem.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/uDMPrincipal.h"

namespace cliente {

namespace sdb = ServidorDataBase_Intf;
using tabelas::Valor;

namespace {

TfrmComandosEnvioPlanoViagem* gInstancia = nullptr;

TdmPrincipal* Modulo() { return ServicosListas().Modulo; }

std::string Texto(const Valor& v) { return v.Nulo() ? std::string() : v.ComoTexto(); }

void Logar(const std::string& texto) {
  if (auto* dm = Modulo()) dm->Log().Adicionar(texto, false, {}, stError);
}

const char* NomeStatus(const std::string& s) {
  if (s == "A") return "Aguardando";
  if (s == "P") return "Pendente";
  if (s == "C") return "Processado";
  if (s == "E") return "Executando";
  if (s == "X") return "Executado";
  if (s == "F") return "Finalizado";
  return "";
}

const char* NomeResultado(const std::string& r) {
  if (r == "S") return "Sucesso";
  if (r == "F") return "Falha";
  if (r == "C") return "Cancelado";
  if (r == "D") return "Desconectado";
  return "";
}

tabelas::DefCampo Calculado(const char* nome, const char* rotulo) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tabelas::TipoCampo::Texto;
  c.Tamanho = 50;
  c.Calculado = true;
  c.Rotulo = rotulo;
  return c;
}

}  // namespace

TfrmComandosEnvioPlanoViagem* TfrmComandosEnvioPlanoViagem::Instancia() { return gInstancia; }

TfrmComandosEnvioPlanoViagem::TfrmComandosEnvioPlanoViagem(QWidget* dono, int plano, int dispositivo, double pedido)
    : TfrmFormSkin(dono, "TfrmComandosEnvioPlanoViagem") {
  setObjectName("frmComandosEnvioPlanoViagem");
  setWindowTitle("Comandos do Plano de Viagem");
  resize(820, 360);
  gInstancia = this;
  AplicarSkin(this);
  auto* dm = Modulo();
  if (dm) {
    dm->RegistrarEventoRastreamento();
    // The pump hands over the sending's pushed statuses while this monitor is open.
    dm->EnvioPlanoViagem = [](const sdb::TNovaPendencia& p) {
      if (auto* m = Instancia()) m->AdicionarPendencia(&p);
    };
  }
  CancelamentoSolicitado = false;
  PlanoEnviado = plano;
  DispositivoDestino = dispositivo;

  qryComandosPendentes = std::make_unique<tabelas::Tabela>(
      "PlanoViagem.ComandosPlanoDeViagem",
      dm ? std::static_pointer_cast<tabelas::FonteDados>(dm->RemoteAdapterPlanoViagem()) : nullptr);
  // The status texts are this screen's; nothing written here goes back to the server.
  qryComandosPendentes->DefinirRegistrarAlteracoes(false);
  qryComandosPendentes->AdicionarCampoCalculado(Calculado("STATUS_NOME", "Status"));
  qryComandosPendentes->AdicionarCampoCalculado(Calculado("RESULTADO_NOMES", "Resultado"));
  qryComandosPendentes->DefinirCalculo([](tabelas::LinhaCalculo& l) {
    try {
      l.Definir("STATUS_NOME", Valor(NomeStatus(Texto(l["STATUS"]))));
      l.Definir("RESULTADO_NOMES", Valor(NomeResultado(Texto(l["RESULTADO"]))));
    } catch (const std::exception& e) {
      Logar(std::string("Erro em qryComandosPendentesCalcFields: ") + e.what());
    }
  });
  // Without a session there is no server to read the list from: it stays closed for the caller.
  if (dm && !qryComandosPendentes->Ativa()) {
    qryComandosPendentes->DefinirParametro("CODIGOUSUARIO", dm ? dm->CodigoUsuario() : 0);
    qryComandosPendentes->DefinirParametro("CODIGOPLANO", PlanoEnviado);
    qryComandosPendentes->DefinirParametro("DATAHORA_PEDIDO", Valor(pedido));
    qryComandosPendentes->Abrir();
  }

  auto* v = new QVBoxLayout(this);
  grdComandos = new QTableView(this);
  grdComandos->setObjectName("grdComandos");
  grdComandos->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdComandos->setSelectionMode(QAbstractItemView::SingleSelection);
  grdComandos->setEditTriggers(QAbstractItemView::NoEditTriggers);
  modelo_ = std::make_unique<ModeloTabela>(*qryComandosPendentes);
  grdComandos->setModel(modelo_.get());
  // Grid order: the two texts first, then the command, its message and its times.
  const std::vector<QString> ordem{"STATUS_NOME",     "RESULTADO_NOMES", "DESCRICAO",       "MENSAGEM",
                                   "DATAHORA_PEDIDO", "DATAHORA_INICIO", "DATAHORA_TERMINO"};
  auto* cab = grdComandos->horizontalHeader();
  int destino = 0;
  for (const auto& nome : ordem)
    for (int c = 0; c < modelo_->columnCount(); ++c)
      if (modelo_->Campo(c) == nome) {
        cab->moveSection(cab->visualIndex(c), destino++);
        break;
      }
  for (int c = 0; c < modelo_->columnCount(); ++c) {
    const QString campo = modelo_->Campo(c);
    grdComandos->setColumnHidden(c, campo == "CODIGO" || campo == "STATUS" || campo == "RESULTADO");
  }
  grdComandos->installEventFilter(this);
  v->addWidget(grdComandos, 1);
  auto* barra = new QHBoxLayout;
  barra->addStretch();
  btnCancelarEnvio = new QPushButton("Cancelar Envio", this);
  btnCancelarEnvio->setObjectName("btnCancelarEnvio");
  btnCancelarEnvio->setAutoDefault(false);
  barra->addWidget(btnCancelarEnvio);
  v->addLayout(barra);
  connect(btnCancelarEnvio, &QPushButton::clicked, this, [this] { btnCancelarEnvioClick(); });

  tmrAtualizar = new QTimer(this);
  tmrAtualizar->setObjectName("tmrAtualizar");
  tmrAtualizar->setInterval(2000);
  connect(tmrAtualizar, &QTimer::timeout, this, [this] { AtualizarPendencias(); });
}

TfrmComandosEnvioPlanoViagem::~TfrmComandosEnvioPlanoViagem() {
  tmrAtualizar->stop();
  PendenciasRecebidas.clear();
  if (grdComandos) grdComandos->setModel(nullptr);
  if (gInstancia == this) {
    gInstancia = nullptr;
    if (auto* dm = Modulo()) dm->EnvioPlanoViagem = nullptr;
  }
}

void TfrmComandosEnvioPlanoViagem::showEvent(QShowEvent* e) {
  TfrmFormSkin::showEvent(e);
  try {
    qryComandosPendentes->Atualizar();
    modelo_->Recarregar();
  } catch (const std::exception& ex) {
    Logar(std::string("TfrmComandosEnvioPlanoViagem.FormShow: ") + ex.what());
  }
  tmrAtualizar->start();
}

bool TfrmComandosEnvioPlanoViagem::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo == grdComandos && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F5) {
    AdicionarPendencia(nullptr);
    return true;
  }
  return TfrmFormSkin::eventFilter(alvo, e);
}

void TfrmComandosEnvioPlanoViagem::AdicionarPendencia(const sdb::TNovaPendencia* pendencia) {
  if (!pendencia) {
    if (modelo_) modelo_->Recarregar();
    update();
    return;
  }
  auto copia = std::make_unique<sdb::TNovaPendencia>();
  copia->Assign(*pendencia);
  PendenciasRecebidas.push_back(std::move(copia));
}

bool TfrmComandosEnvioPlanoViagem::TodosComandosSucesso() {
  auto& t = *qryComandosPendentes;
  const int n = t.QuantidadeRegistros();
  if (n == 0) return false;
  const int campo = t.IndiceCampo("RESULTADO");
  int sucesso = 0;
  for (int i = 1; i <= n; ++i)
    if (Texto(t.ValorNaLinha(i, campo)) == "S") ++sucesso;
  return sucesso == n;
}

void TfrmComandosEnvioPlanoViagem::AtualizarPendencias() {
  if (PendenciasRecebidas.empty()) {
    if (TodosComandosSucesso()) done(QDialog::Accepted);
    return;
  }
  auto& t = *qryComandosPendentes;
  const auto atual = t.MarcadorAtual();
  for (size_t i = 0; i < PendenciasRecebidas.size();) {
    const auto& p = *PendenciasRecebidas[i];
    std::string passo = "localizar";
    bool aplicada = false;
    try {
      if (t.Localizar("CODIGO", {Valor(static_cast<long long>(p.Codigo))})) {
        passo = "editar";
        t.Editar();
        passo = "status";
        switch (p.Status) {
          case sdb::StatusPendencia_spAguardando: t.DefinirValor("STATUS", Valor("A")); break;
          case sdb::StatusPendencia_spPendente: t.DefinirValor("STATUS", Valor("P")); break;
          case sdb::StatusPendencia_spCarregado: t.DefinirValor("STATUS", Valor("C")); break;
          case sdb::StatusPendencia_spExecutando: t.DefinirValor("STATUS", Valor("E")); break;
          case sdb::StatusPendencia_spExecutado:
            if (Texto(t.ValorCampo("STATUS")) != "X") t.DefinirValor("STATUS", Valor("X"));
            break;
          default: break;  // finished: the status stays
        }
        passo = "resultado";
        const char* r = "E";
        switch (p.Resultado) {
          case sdb::ResultadoPendencia_rpSucesso: r = "S"; break;
          case sdb::ResultadoPendencia_rpFalha: r = "F"; break;
          case sdb::ResultadoPendencia_rpCancelada: r = "C"; break;
          case sdb::ResultadoPendencia_rpDesconectado: r = "D"; break;
          default: break;
        }
        t.DefinirValor("RESULTADO", Valor(r));
        passo = "gravar";
        t.Gravar();
        aplicada = true;
      }
    } catch (const std::exception& e) {
      Logar("AtualizarPendencias_PV » " + passo + ": " + e.what());
      if (t.Estado() != tabelas::EstadoTabela::Navegacao) t.Cancelar();
    }
    // A pendency whose row is not listed yet waits for the next tick.
    if (aplicada)
      PendenciasRecebidas.erase(PendenciasRecebidas.begin() + static_cast<long>(i));
    else
      ++i;
  }
  modelo_->Recarregar();
  t.IrParaMarcador(atual);
  if (TodosComandosSucesso()) done(QDialog::Accepted);
}

void TfrmComandosEnvioPlanoViagem::btnCancelarEnvioClick() {
  if (Confirmar("Realmente deseja cancelar o envio do plano de viagem?", this) != 1) return;
  CancelamentoSolicitado = true;
  try {
    if (auto* dm = Modulo()) dm->ServidorPlanoViagem().CancelarEnvioPV(PlanoEnviado, DispositivoDestino);
  } catch (const std::exception& e) {
    Logar(std::string("CancelarEnvioPV: ") + e.what());
    Mensagem(QString::fromStdString(e.what()), this);
  }
  done(QDialog::Rejected);
}

void TfrmComandosEnvioPlanoViagem::done(int resultado) {
  if (resultado == QDialog::Rejected && !CancelamentoSolicitado) resultado = kSaiuSemCancelar;
  TfrmFormSkin::done(resultado);
}

bool TfrmComandosEnvioPlanoViagem::PodeFechar() {
  if (CancelamentoSolicitado) return true;
  try {
    auto& t = *qryComandosPendentes;
    const int campo = t.IndiceCampo("STATUS");
    bool todosExecutados = true;
    for (int i = 1; i <= t.QuantidadeRegistros(); ++i)
      if (Texto(t.ValorNaLinha(i, campo)) != "X") todosExecutados = false;
    if (todosExecutados) return true;
    // No tick while the question is open: it would ask again over it.
    const bool ativo = tmrAtualizar->isActive();
    tmrAtualizar->stop();
    const bool sair = Confirmar("Ainda existem comandos não finalizados, realmente deseja sair?", this) == 1;
    if (!sair && ativo) tmrAtualizar->start();
    return sair;
  } catch (const std::exception& e) {
    Logar(std::string("FormCloseQuery: ") + e.what());
    return true;
  }
}

}  // namespace cliente
