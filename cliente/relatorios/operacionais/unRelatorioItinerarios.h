#pragma once
// "Itinerários ": the planned itineraries of the checked vehicles in a period (a weekly one once
// per matching date), printed as the itinerary with its stops, a summary per itinerary and date,
// and the driving instructions. Every routed itinerary of the user's operations is read once when
// the window opens and only filtered and checked afterwards; every print rebuilds its tables from
// empty. A handler's error is logged with the routine's name; a print that fails also tells the
// user, and the busy cursor never outlives the print.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/operacionais/uItinerarios.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace cliente {

class TdmPrincipal;

namespace relatorios {
class TMolduraRelatorio;
class TLogoTemplate;
}  // namespace relatorios

class TfrmRelatorioItinerarios : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioItinerarios(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioItinerarios() override;

  relatorios::TMolduraRelatorio* Moldura() const { return moldura_; }
  QTableView* grdItinerarios;
  QLineEdit* edtDataInicial;
  QLineEdit* edtHoraInicial;
  QLineEdit* edtDataFinal;
  QLineEdit* edtHoraFinal;
  QCheckBox* chkItinerario;
  QCheckBox* chkResumo;
  QCheckBox* chkInstrucoes;
  QGroupBox* gbFonteTempo;
  QRadioButton* chkGoogle;
  QRadioButton* chkCalibrador;
  QRadioButton* chkSimulador;
  QPushButton* btnCancelar;
  QPushButton* btnImprimir;

  // A click on a vehicle's cell (column as shown: 0 the check column) and on a vehicle title (the
  // table's column).
  void grdVeiculosCellClick(int linha, int coluna);
  void grdVeiculosTitleClick(int coluna);
  // A click on an itinerary's cell and on an itinerary title (the table's column).
  void grdItinerariosCellClick(int linha, int coluna);
  void grdItinerariosTitleClick(int coluna);
  // An hour edit left: a valid time filters the list again, else the message and the focus back.
  void edtHoraExit(QLineEdit* edit);
  void FiltraPeriodosVeiculos();
  void btnImprimirClick();

  // The itineraries of every operation (the list's rows pass the vehicles' and period's filter).
  tabelas::Tabela& Itinerarios() { return cdsItinerarios_; }
  ModeloTabela& ModeloItinerarios() { return *modeloItinerarios_; }
  itinerarios::TVeiculosSelecionados VeiculosSelecionados() const;
  // The tables the last print built.
  tabelas::Tabela& TodosItinerarios() { return cdsTodosItinerarios_; }
  tabelas::Tabela& ParadasImpressas() { return cdsVeiculosItinerariosClientes_; }
  tabelas::Tabela& Resumos() { return cdsTodosResumo_; }
  tabelas::Tabela& Instrucoes() { return cdsTodasInstrucoes_; }
  bool Imprimindo() const { return imprimindo_; }
  // Called after each itinerary of a print (tests act on the window there).
  std::function<void()> AoProcessarItinerario;

protected:
  // A print services the window's events between itineraries: closing waits for its end.
  bool PodeFechar() override { return !imprimindo_; }
  void closeEvent(QCloseEvent* e) override;

private:
  void LerOpcoesRelatorio();
  void GravarOpcoesRelatorio();
  void CarregarItinerarios();
  void LimparVeiculosSelecionados();
  void AtualizarGradeItinerarios();
  void MarcarFiltrados(bool passam);
  bool ValidarPeriodos(bool avisar, TDateTime* inicio = nullptr, TDateTime* fim = nullptr);
  std::string FiltroAtual();
  void AplicarFiltro(const std::string& filtro);
  void Imprimir(TDateTime inicio, TDateTime fim);
  void CarregarTodosItinerarios();
  void GeraVeiculosItinerariosClientes(int32_t itinerario, bool semanal, int diaSemana, TDateTime fim,
                                       itinerarios::TContagem* contagem, std::vector<TDateTime>* datas);
  void GerarResumoItinerario(TDateTime fim);
  void GerarInstrucoes();
  void ImprimirResumos();
  void ImprimirItinerarios();
  void ImprimirInstrucoes();
  itinerarios::TFonteTempo Fonte() const;
  void Registrar(const std::exception& e, const std::string& rotina);

  TdmPrincipal& dm_;
  relatorios::TMolduraRelatorio* moldura_ = nullptr;
  tabelas::Tabela cdsItinerarios_, cdsTodosItinerarios_, cdsVeiculosItinerariosClientes_, cdsTodosResumo_,
      cdsTodasInstrucoes_, qryVeiculosItinerarios_, qryInformacoesRelatorio_;
  std::unique_ptr<ModeloTabela> modeloItinerarios_;
  std::vector<int32_t> codigosImpressao_;
  std::unique_ptr<relatorios::TLogoTemplate> logoResumos_, logoInstrucoes_;
  QByteArray logoItinerario_;
  bool logoItinerarioCarregado_ = false;
  bool todosVeiculos_ = false, todosItinerarios_ = false, imprimindo_ = false;
  TDateTime dataInicial_ = 0, dataFinal_ = 0;
};

}  // namespace cliente
