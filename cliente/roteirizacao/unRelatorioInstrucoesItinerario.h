#pragma once
// "Relatório de Instruções do Itinerário": the routed itinerary's driving instructions, stop by
// stop, with a mark per line for the printed sheet (two views: every line, or only the marked ones
// with a "..." for each run of hidden lines). "&Salvar" hands the marks back to the route map.
#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cliente/base/unFormSkin.h"
#include "cliente/roteirizacao/uRelatorioInstrucoes.h"
#include "plataforma/tabelas/tabela.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace cliente {
class IRelatorio;
class TRelatorioBandas;
}  // namespace cliente

namespace cliente::roteirizacao {

class TfrmRelatorioInstrucoesItinerario : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmRelatorioInstrucoesItinerario(QWidget* dono);

  TInstrucoesItinerario Instrucoes;
  std::string NomeOperacao, NomeVeiculo, DescricaoItinerario;

  void CarregarInstrucoes(const TRota& rota);
  void FormShow();
  // A click on a line's mark (Shift: the range from the last clicked or moved-to line).
  void ClicarLinha(int linha, bool shift);
  // The grid's current line moved there: it becomes the range's anchor, unless Shift and the
  // left button are held (a Shift click on its way).
  void LinhaAtual(int linha, bool shift, bool botaoEsquerdo);
  void rdbTodosClick();
  void rdbSelecionadosClick();
  void btnMarcarClick(bool marcar);
  // "Imprimir": the marked lines in order into the printout ("Não foi escolhido nenhuma instrução
  // para imprimir." when none), the dialog closed as a cancel, the printout shown (`Exibir`, the
  // preview by default). The logo is the company's (`Logo`, loaded once by the caller's data module).
  void btnImprimirClick();
  std::unique_ptr<TRelatorioBandas> CriarImpressao();
  std::function<void(IRelatorio&)> Exibir;
  std::function<QByteArray()> Logo;
  // The first column's title click: mark (true) or unmark every row of the itinerary's saved
  // instructions (the caller's tables); the dialog's own lines stay as they are.
  void TituloMarcaClick();
  std::function<void(bool)> MarcarSalvas;
  bool MarcarTodasSalvas = true;  // what the next title click does
  // The shown lines again (after the views and marks changed).
  void Mostrar();
  bool SomenteSelecionadas() const;

  QTableWidget* grdInstrucoes;
  QRadioButton *rdbTodos, *rdbSelecionados;
  QPushButton *btnMarcar, *btnDesmarcar, *btnImprimir, *btnSalvar, *btnCancelar;
  tabelas::Tabela cdsImpressao{"cdsImpressao"};
  QLabel* lblCabecalho;

protected:
  bool eventFilter(QObject* objeto, QEvent* e) override;

private:
  std::vector<int32_t> posicoes_;  // the Posicao of each grid row
  std::optional<QByteArray> logo_;
};

}  // namespace cliente::roteirizacao
