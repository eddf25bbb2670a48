#pragma once
// "Itinerários do Veículo": one vehicle's live itineraries in one operation, newest first. From
// here the route planner ("TfrmRoteirizador", found in the screen factory by name) opens to create,
// edit or clone an itinerary; "Apagar" marks an itinerary deleted on the server.
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

class QLabel;
class QMenu;
class QTableView;
class QToolButton;

namespace cliente {

class IRelatorio;
class ModeloTabela;
class TRelatorioBandas;

class TfrmItinerarioBrowse : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  // valores: operation code, vehicle code, vehicle label, operation name.
  TfrmItinerarioBrowse(QWidget* dono, int codigo, const QVariantList& valores, int modo);
  ~TfrmItinerarioBrowse() override;

  void CarregarDados() override;
  void CarregarItinerarios();
  // The vehicle data check, then the planner on `codigo` (0: a new itinerary), modally; the list
  // is reloaded and the itinerary selected again whatever the planner did.
  void AbrirRoteirizador(int codigo, bool clonar);
  // The urban planner has nothing to open yet.
  void AbrirRoteirizadorUrbano(int codigo);

  void actCustomizarExecute();
  void btnNovoClick();
  void btnClonarClick();
  void btnApagaClick();
  void actAcoesUpdate();

  // "Imprimir": the list (RelatorioBrowse). "Imprimir Itinerario": the selected itinerary with its
  // stops (RelatorioCopia); the list is filtered to it while it prints and restored after.
  void btnImprimirClick();
  void btnImprmirItinerarioClick();
  // Where a printout goes: the preview by default; tests take the report.
  std::function<void(IRelatorio&, QWidget*)> Visualizar;

  int Operacao() const { return operacao_; }
  int Veiculo() const { return veiculo_; }
  tabelas::Tabela& qryListagemVeiculosItinerarios() { return *lista_; }
  tabelas::Tabela& qryVeiculos() { return *veiculos_; }
  ModeloTabela& Modelo() { return *modelo_; }

  QLabel *lblNomeVeiculo, *lblNomeOperacao;
  QTableView* grdListaItinerarios;
  QToolButton *btnNovo, *btnApaga, *btnImprimir, *btnCustomizar, *btnImprmirItinerario, *btnClonar;
  QMenu* pmNovo;
  QAction *actCustomizar, *actRoteirizadorUrbano, *actRoteirizadorRodoviario;

private:
  void GravarPendente();
  // The company logo, read once per screen and report on its first print.
  void AplicarLogo(TRelatorioBandas& r, bool& carregado);
  void RegistrarCabecalho(TRelatorioBandas& r);

  std::unique_ptr<tabelas::Tabela> lista_, veiculos_, clientes_, itens_;
  std::optional<QByteArray> logo_;
  bool logoBrowse_ = false, logoCopia_ = false;
  std::unique_ptr<ModeloTabela> modelo_;
  int operacao_ = 0, veiculo_ = 0;
};

// The planner open now (one at a time), null when none.
QPointer<TfrmFormSkinEdit>& frmRoteirizador();

}  // namespace cliente
