#pragma once
// "Relatório de Macros": the macro sessions one vehicle's devices opened in a day or a period,
// each with its control key and RD field; the checked sessions' filled-in fields printed per
// vehicle and control key with the time, odometer, engine hours, and the duration and distance
// to the next entry of the same session.
#include <QPointer>

#include <memory>
#include <set>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace ServidorDataBase_Intf {
class ListaVeiculosMacros;
class ListaMacros;
class TRelatorioMacrosDetalhes;
}  // namespace ServidorDataBase_Intf

namespace cliente {

class TdmPrincipal;

class TfrmRelatorioMacros : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioMacros(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioMacros() override;

  relatorios::TMolduraRelatorio* Moldura;
  QTableView* grdMacros;
  QLineEdit* edtBuscaMacros;
  QPushButton* btnFiltrarMacros;
  QRadioButton* crbPeriodoVisita;
  QRadioButton* crbPeriodoDatas;
  QLineEdit* edtData;
  QComboBox* cbxPeriodoVisita;
  QLineEdit* edtHoraInicioVisita;
  QLineEdit* edtHoraTerminoVisita;
  QLineEdit* edtDataInicial;
  QLineEdit* edtHoraInicial;
  QLineEdit* edtDataFinal;
  QLineEdit* edtHoraFinal;
  QPushButton* btnVisualizar;
  QPushButton* btnCancelar;

  int32_t VeiculoEscolhido() const { return veiculo_; }
  tabelas::Tabela& Listagem() { return *qryListagemMacros_; }
  int SessoesMarcadas() const;
  // Rows left in the print's local tables (none between prints, whatever ended the last one).
  int LinhasLocais() { return cdsVeiculos_.QuantidadeRegistros() + cdsRelatorioMacros_.QuantidadeRegistros(); }
  // The period the listing asks (the day form or the range form).
  relatorios::TPeriodo Periodo() const;

  void MontarPeriodoOperacao(int32_t operacao);
  void cbxPeriodoVisitaChange();
  void AcertaLista();
  void AcertaPeriodo();
  void AtualizarCampoRD();
  bool HoraValida(QLineEdit* edit);
  void DataValida(QLineEdit* edit);
  void crbPeriodoDatasClick();
  void grdMacrosCellClick(int linha, int coluna);
  void grdMacrosTitleClick(int coluna);
  void btnFiltrarMacrosClick();
  void btnVisualizarClick();

  // The engine-hour text of a count of seconds ("%s:%s:%s", every hour kept).
  static std::string TextoHorimetro(int64_t segundos);

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void FiltrarListagem(const std::string& extra = {});
  TDateTime DiaInicial() const;
  void AlternarSessao(int linha);
  void Imprimir();
  std::string TextoExtra(const ServidorDataBase_Intf::TRelatorioMacrosDetalhes& d);

  TdmPrincipal& dm_;
  int32_t veiculo_ = 0;
  bool mostrado_ = false;
  std::unique_ptr<ServidorDataBase_Intf::ListaVeiculosMacros> macros_;
  std::unique_ptr<tabelas::Tabela> qryListagemMacros_, qryPeriodoVisita_, qryReferencias_, qryVerificaFlagCliente_,
      qryClientes_;
  std::unique_ptr<ModeloTabela> modeloMacros_;
  tabelas::Tabela cdsVeiculos_, cdsRelatorioMacros_;
  relatorios::TLogoTemplate logo_;
};

// Registers the report windows by class name for the main window's menu.
void RegistrarRelatoriosOperacionais();

}  // namespace cliente
