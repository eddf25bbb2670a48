#pragma once
// TfrmGisVisualizarRotas ("Selecionar Rotas"): a sector's live routes with a tick each
// (VISUALIZANDO), for the dispatcher to choose which to see. The one-time callers (passage
// control, the single-sector screen) load it, show it when there is more than one route and read
// the ticked rows back (EscolherRotas); the GIS editor keeps one instance as the record of the
// routes visible on its map and ticks them from code.
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QGroupBox;
class QPushButton;
class QShortcut;
class QTableView;

namespace cliente {

class ModeloTabela;
class TdmPrincipal;

class TfrmGisVisualizarRotas : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmGisVisualizarRotas(QWidget* dono, TdmPrincipal& dm);
  ~TfrmGisVisualizarRotas() override;

  tabelas::Tabela qryListaRotas;    // "Gis.Setores.Rotas"
  tabelas::Tabela cdsSelecionados;  // the ticked codes kept across a reload
  QGroupBox* gbRotas;
  QTableView* grdRotas;
  QPushButton* btnOK;
  QShortcut* actFechar;

  // Opens the sector's routes (an open table stays as it is).
  void CarregarRotas(int codigoSetor);
  void MarcarRota(int codigo);
  void DesmarcarRota(int codigo);
  // Reads the routes again from the server, keeping the ticks of the routes still there.
  void RecarregarRotas();
  void actFecharExecute();
  // The ticked routes' codes, in the table's order.
  std::vector<int> RotasMarcadas();
  // Repaints the grid after a change of the table made from outside.
  void AtualizarGrade();

protected:
  // Closing only hides: the owner keeps the instance and frees it.
  void AoFechar() override {}

private:
  void Marcar(int codigo, const char* valor);
  std::unique_ptr<ModeloTabela> modelo_;
};

// The instance the callers create and free.
extern QPointer<TfrmGisVisualizarRotas> frmGisVisualizarRotas;

// The one-time choice of a sector's routes: none gives "Não há rota criada para esse setor.";
// one is taken without asking; with more, `mostrar` shows the dialog (modally; true on OK) and
// only the ticked routes go on, none ticked giving "Nenhuma rota selecionada." (with
// `nenhumaEhEscolha`, none ticked is an empty choice and says nothing: the caller goes on with no
// route). nullopt when nothing is to be shown. A dialog left over from an earlier call is freed
// first.
std::optional<std::vector<int>> EscolherRotas(QWidget* dono, TdmPrincipal& dm, int codigoSetor,
                                              const std::function<bool(TfrmGisVisualizarRotas&)>& mostrar,
                                              bool nenhumaEhEscolha = false);

}  // namespace cliente
