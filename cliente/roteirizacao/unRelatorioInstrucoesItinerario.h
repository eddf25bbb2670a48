#pragma once
// "Relatório de Instruções do Itinerário": the routed itinerary's driving instructions, stop by
// stop, with a mark per line for the printed sheet (two views: every line, or only the marked ones
// with a "..." for each run of hidden lines). "&Salvar" hands the marks back to the route map.
#include <QString>

#include <string>

#include "cliente/base/unFormSkin.h"
#include "cliente/roteirizacao/uRelatorioInstrucoes.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace cliente::roteirizacao {

class TfrmRelatorioInstrucoesItinerario : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmRelatorioInstrucoesItinerario(QWidget* dono);

  TInstrucoesItinerario Instrucoes;
  std::string NomeOperacao, NomeVeiculo, DescricaoItinerario;

  void CarregarInstrucoes(const TRota& rota);
  void FormShow();
  // A click on a line's mark (Shift: the range from the last clicked line).
  void ClicarLinha(int linha, bool shift);
  void rdbTodosClick();
  void rdbSelecionadosClick();
  void btnMarcarClick(bool marcar);
  // The shown lines again (after the views and marks changed).
  void Mostrar();
  bool SomenteSelecionadas() const;

  QTableWidget* grdInstrucoes;
  QRadioButton *rdbTodos, *rdbSelecionados;
  QPushButton *btnMarcar, *btnDesmarcar, *btnSalvar, *btnCancelar;
  QLabel* lblCabecalho;

private:
  std::vector<int32_t> posicoes_;  // the Posicao of each grid row
};

}  // namespace cliente::roteirizacao
