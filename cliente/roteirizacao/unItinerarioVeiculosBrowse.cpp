/*
 * Narrows a browse list to one operation and turns opening a row into a jump to that vehicle's
 * itineraries. The constructor swaps the base's edit wiring for its own and runs the operation
 * chooser, so operacao_ is settled before the first show. That show either fills the list's
 * parameters from it or, when it is 0, queues the close. Opening a row passes operation and
 * vehicle on as key values for the edit factory set in the constructor.
 */
#include "cliente/roteirizacao/unItinerarioVeiculosBrowse.h"

#include <QAction>
#include <QTableView>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/comum/uSessaoParceiros.h"
#include "cliente/comum/unFiltroOperacoesPLV.h"
#include "cliente/roteirizacao/unRoteirizador.h"
#include "cliente/roteirizacao/uItinerarioBrowse.h"
#include "cliente/roteirizacao/unItinerarioBrowse.h"

namespace cliente {

using tabelas::Valor;

TfrmItinerarioVeiculoBrowse::TfrmItinerarioVeiculoBrowse(QWidget* dono)
    : TfrmFormSkinBrowse(dono, "TfrmItinerarioVeiculoBrowse", "ItinerariosVeiculos.Browse") {
  setWindowTitle("Selecione o Veículo para visualizar o Itinerário");
  SetFormEdicao([](QWidget* d, int codigo, const QVariantList& valores, int modo) -> TfrmFormSkinEdit* {
    return new TfrmItinerarioBrowse(d, codigo, valores, modo);
  });
  // Vehicles are neither made, deleted nor shown here: the list only leads to their itineraries.
  for (auto* a : {actNovo, actApagar, actMostra, actEdita}) disconnect(a, &QAction::triggered, this, nullptr);
  // This must precede the connects below: a null slot drops every link from that signal to this
  // object, and a base handler left in place would run beside the new one.
  for (auto* b : {btnNovo, btnApaga, btnDetalhe}) b->hide();
  connect(actEdita, &QAction::triggered, this, [this] { actEditaItinerario(); });
  disconnect(grdLista, &QTableView::doubleClicked, this, nullptr);
  connect(grdLista, &QTableView::doubleClicked, this, [this] { actEditaItinerario(); });
  // Runs last because it blocks in a modal dialog and extends the window title set above.
  FormCreate();
}

TfrmItinerarioVeiculoBrowse::~TfrmItinerarioVeiculoBrowse() = default;

void TfrmItinerarioVeiculoBrowse::FormCreate() {
  try {
    TfrmFiltroOperacoesPLV filtro(this);
    filtro.AbrirOperacoes();
    AplicarSkin(&filtro);
    if (filtro.exec() == QDialog::Accepted) {
      operacao_ = filtro.CodigoOperacao();
      nomeOperacao_ = filtro.DescricaoOperacao();
      setWindowTitle(QString("%1 » %2").arg(windowTitle(), nomeOperacao_));
    } else {
      operacao_ = 0;
    }
    filtro.FecharOperacoes();
  } catch (const std::exception& e) {
    // A failure after acceptance, for instance while closing the chooser's operations, also drops
    // the code already stored, so the screen closes as if cancelled.
    operacao_ = 0;
    TratarErroConexao(e);
  }
}

void TfrmItinerarioVeiculoBrowse::showEvent(QShowEvent* e) {
  if (!mostrado_) {
    mostrado_ = true;
    FormShow();
    // Skips the base's show handling, as the list's parameters were not set.
    if (operacao_ == 0) return;
  }
  TfrmFormSkinBrowse::showEvent(e);
  // Repeated after the base's handling, so the buttons stay hidden whatever it did to them.
  for (auto* b : {btnNovo, btnApaga, btnDetalhe}) b->hide();
}

void TfrmItinerarioVeiculoBrowse::FormShow() {
  // A cancelled operation choice closes the screen as soon as it shows.
  if (operacao_ == 0) {
    // Queued so that the dialog is closed from the event loop, after the current show event has
    // finished.
    QMetaObject::invokeMethod(
        this, [this] { done(QDialog::Rejected); }, Qt::QueuedConnection);
    return;
  }
  qryVeiculosOperacaoBeforeOpen();
}

void TfrmItinerarioVeiculoBrowse::qryVeiculosOperacaoBeforeOpen() {
  auto& t = tblLista();
  t.DefinirParametro("CODIGOOPERACOES", operacao_);
  // Without a session module the user code is 0.
  const int usuario = ServicosListas().Modulo ? ServicosListas().Modulo->CodigoUsuario() : 0;
  t.DefinirParametro("CODIGOUSUARIO", usuario);
  // A search word replaces the conditions on the server: the operation travels with it.
  DefinirAdicionalConsultas(std::to_string(operacao_), "CODIGOOPERACOES");
}

void TfrmItinerarioVeiculoBrowse::actEditaItinerario() {
  auto& t = tblLista();
  if (!t.Ativa() || t.Vazia() || t.NumeroRegistro() == 0) return;
  auto texto = [&](const char* campo) {
    const Valor& v = t.ValorCampo(campo);
    return v.Nulo() ? std::string() : v.ComoTexto();
  };
  const QString rotulo = QString::fromStdString(
      roteirizacao::uItinerarioBrowse::RotuloVeiculo(texto("IDENTIFICADOR"), texto("PLACA"), texto("DESCRICAO")));
  const int veiculo = static_cast<int>(t.ValorCampo("CODIGOVEICULO").ComoInteiro());
  // The values carry no names, so their order is the contract with the receiving screen.
  AbrirEdicao({operacao_, veiculo, rotulo, nomeOperacao_}, 0, 0);
}

void RegistrarTelasItinerarios(TdmPrincipal* dm) {
  TfrmFormSkinMDI::RegistrarClasse("TfrmItinerarioVeiculoBrowse", [](QWidget* dono) -> TfrmFormSkin* {
    return new TfrmItinerarioVeiculoBrowse(dono);
  });
  RegistrarRoteirizador(dm);
}

}  // namespace cliente
