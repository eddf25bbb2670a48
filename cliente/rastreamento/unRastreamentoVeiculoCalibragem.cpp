// The single-vehicle screen's calibration mode: behind the calibration password (Ctrl+Shift+Alt+F7
// while the screen is active, in place of the main window's correction screen), the map menu
// that places the six reference points of a calibration on the page.
#include <QAction>
#include <QApplication>
#include <QMenu>

#include "cliente/base/uSeguranca.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#include "cliente/setores/unCalculoViagens.h"
#include "cliente/web/correcao/unNomeCoordenadas.h"
#include "cliente/web/correcao/unRelacionarAreaCorrecao.h"
#include "cliente/web/uPaginaMapa.h"
#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/config/ini.h"

namespace cliente {

using web::Json;

namespace {
// The main window's application-wide action on the same keys.
QAction* AcaoPrincipal(QWidget* tela) {
  for (QWidget* w = tela; w; w = w->parentWidget())
    if (auto* a = w->findChild<QAction*>(QStringLiteral("actMostrarTelaAreasCorrecoes"), Qt::FindDirectChildrenOnly))
      return a;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* a = w->findChild<QAction*>(QStringLiteral("actMostrarTelaAreasCorrecoes"), Qt::FindDirectChildrenOnly))
      return a;
  return nullptr;
}
}  // namespace

void TfrmRastreamentoVeiculoWeb::MontarCalibragem() {
  actModoCalibragem = NovaAcaoCalibragem();
  pmCalibragem = new QMenu(this);
  pmCalibragem->setObjectName("pmCalibragem");
  const auto item = [this](QAction*& a, const char* nome, const QString& legenda,
                           void (TfrmRastreamentoVeiculoWeb::*f)()) {
    a = pmCalibragem->addAction(legenda);
    a->setObjectName(nome);
    if (f) connect(a, &QAction::triggered, this, [this, f] { (this->*f)(); });
  };
  item(miSalvarCalibragem, "miSalvarCalibragem", QStringLiteral("Salvar"),
       &TfrmRastreamentoVeiculoWeb::miSalvarCalibragemClick);
  item(miCancelarCalibragem, "miCancelarCalibragem", QStringLiteral("Cancelar"),
       &TfrmRastreamentoVeiculoWeb::miCancelarCalibragemClick);
  pmCalibragem->addSeparator();
  item(miIniciarCalibragem, "miIniciarCalibragem", QStringLiteral("Iniciar Calibragem"),
       &TfrmRastreamentoVeiculoWeb::miIniciarCalibragemClick);
  item(miConfiguracaoCalibragem, "miConfiguracaoCalibragem", QStringLiteral("Relacionamentos"),
       &TfrmRastreamentoVeiculoWeb::miConfiguracaoCalibragemClick);
  item(miCalcularCalibragem, "miCalcularCalibragem", QStringLiteral("Calcular"),
       &TfrmRastreamentoVeiculoWeb::miCalcularCalibragemClick);
  miAgrupar = pmCalibragem->addAction(QStringLiteral("Agrupar"));
  miAgrupar->setObjectName("miAgrupar");
  miAgrupar->setCheckable(true);
  connect(miAgrupar, &QAction::toggled, this, [this](bool) { miAgruparClick(); });
  connect(pmCalibragem, &QMenu::aboutToShow, this, [this] { pmCalibragemPopup(); });
  // While this screen holds the focus its action takes the keys: the main window's, on the same
  // keys application-wide, steps aside (two would make Qt fire neither).
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* agora) {
    QAction* principal = AcaoPrincipal(this);
    if (!principal) return;
    const bool aqui = agora && (agora == this || isAncestorOf(agora));
    if (aqui) {
      principal->setEnabled(false);
      acaoPrincipalDesligada_ = principal;
    } else if (acaoPrincipalDesligada_ == principal) {
      principal->setEnabled(true);
      acaoPrincipalDesligada_ = nullptr;
    }
  });
}

QAction* TfrmRastreamentoVeiculoWeb::NovaAcaoCalibragem() {
  auto* a = new QAction(QStringLiteral("Modo Calibragem"), this);
  a->setObjectName("actModoCalibragem");
  a->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::Key_F7));
  a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(a);
  connect(a, &QAction::triggered, this, [this] { actModoCalibragemExecute(); });
  return a;
}

void TfrmRastreamentoVeiculoWeb::actModoCalibragemExecute() {
  std::optional<QString> senha;
  if (PedirSenhaCalibragem) {
    senha = PedirSenhaCalibragem();
  } else {
    web::TFrmNomeCoordenadas dlg(this);
    dlg.ModoSenha();
    if (dlg.exec() == QDialog::Accepted) senha = dlg.Senha();
  }
  if (!senha) return;
  // The stored setting is a salted hash; an empty or clear one opens nothing.
  const std::string guardada = dm_.AbrirArquivoConfiguracao()->LerTexto("Seguranca", "SenhaCalibragem", "");
  if (!SenhaSegurancaConfere(senha->toStdString(), guardada)) {
    cliente::Mensagem(QStringLiteral("Senha inválida!"), this);
    return;
  }
  SetPopupMenuMapas(pmCalibragem);
  MenuMapaAtual = pmCalibragem;
}

void TfrmRastreamentoVeiculoWeb::pmCalibragemPopup() {
  miIniciarCalibragem->setVisible(!EmCalibragem && Historicos.Count() > 0);
  miCalcularCalibragem->setVisible(EmCalibragem);
  miAgrupar->setVisible(EmCalibragem);
  miCancelarCalibragem->setVisible(EmCalibragem);
  miSalvarCalibragem->setVisible(EmCalibragem && CalibragemCalculada);
}

void TfrmRastreamentoVeiculoWeb::miIniciarCalibragemClick() {
  JS("iniciarCalibragem", Json::array());
  {
    const QSignalBlocker b(miAgrupar);
    miAgrupar->setChecked(false);
  }
  EmCalibragem = true;
  CalibragemCalculada = false;
}

void TfrmRastreamentoVeiculoWeb::miAgruparClick() { JS("agrupado", Json::array({miAgrupar->isChecked()})); }

void TfrmRastreamentoVeiculoWeb::miCalcularCalibragemClick() {
  JS("cancelarAjuste", Json::array());
  web::GArrayLatLng pontos;
  try {
    pontos = web::GArrayLatLng(Pagina()->Estado().Campo(QStringLiteral("Calibragem")).toStdString());
  } catch (const std::exception&) {
  }
  if (pontos.Count() < 6) {
    cliente::Mensagem(QStringLiteral("Você deve definir 6 pontos para efetuar a correção!"), this);
    return;
  }
  CalibragemCalculada = true;
  JS("removerTodosHistoricos", Json::array());
  if (!Calibrador) Calibrador = std::make_unique<web::GCalibrador>();
  Calibrador->Calcular(pontos);  // points 0 to 5
  // Every track redrawn through the transform: its points and its line (simplified) corrected,
  // without stops.
  Json trilhas = Json::array();
  for (int i = 0; i < Historicos.Count(); ++i) {
    web::GHistorico* h = Historicos.GetItem(i);
    h->Calibrador = Calibrador.get();
    const auto corrigida = h->CorrigirPolyline();
    Json j = Json::object();
    j["pontos"] = corrigida->Pontos.ToJSON();
    j["linha"] = corrigida->Pontos.Simplificar(3)->ToJSON();
    j["pontosS"] = nullptr;
    j["linhaS"] = nullptr;
    j["opcoes"] = web::OpcoesParaJSON(h->Opcoes);
    j["cor"] = h->Cor.empty() ? setores::TFrmCalculoViagens::CorViagem(i) : h->Cor;
    j["paradas"] = Json::array();
    j["paradasS"] = nullptr;
    trilhas.push_back(std::move(j));
  }
  if (!trilhas.empty()) JS("addHistorico", Json::array({std::move(trilhas)}));
}

void TfrmRastreamentoVeiculoWeb::miCancelarCalibragemClick() {
  JS("cancelarCalibragem", Json::array());
  EmCalibragem = false;
  if (!CalibragemCalculada) return;
  // The tracks as they were, uncorrected.
  JS("removerTodosHistoricos", Json::array());
  for (int i = 0; i < Historicos.Count(); ++i) {
    web::GHistorico* h = Historicos.GetItem(i);
    h->Calibrador = nullptr;
    h->Exibido = false;
  }
  DesenharHistoricos();
}

void TfrmRastreamentoVeiculoWeb::miSalvarCalibragemClick() {
  auto* correcao = dynamic_cast<web::TAreasCorrecaoGoogle*>(dm_.Correcao());
  if (!Calibrador || !correcao) return;
  std::optional<QString> nome;
  if (PedirNomeCalibragem) {
    nome = PedirNomeCalibragem();
  } else {
    web::TFrmNomeCoordenadas dlg(this);
    if (dlg.exec() == QDialog::Accepted) nome = dlg.Nome();
  }
  if (!nome) return;
  // Stored for the type of map the page shows ("V" or "S").
  const QString tipo = Pagina()->Estado().TipoMapa == QStringLiteral("S") ? QStringLiteral("S") : QStringLiteral("V");
  try {
    correcao->SalvarCalibracao(nome->toStdString(), tipo.toStdString(), *Calibrador);
  } catch (const std::exception& e) {
    // The server's refusal: nothing stored, the calibration stays open.
    cliente::Mensagem(QString::fromStdString(e.what()), this);
    return;
  }
  JS("cancelarCalibragem", Json::array());
  EmCalibragem = false;
}

void TfrmRastreamentoVeiculoWeb::miConfiguracaoCalibragemClick() {
  if (auto* tela = dynamic_cast<web::TFrmRelacionarAreaCorrecao*>(dm_.Correcao())) tela->exec();
}

}  // namespace cliente
