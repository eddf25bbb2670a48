#pragma once
// "Relatório de Indícios de Ociosidade": per control group or operation, how many vehicles worked
// more than a minimum time in a day shift or a period. The request goes to the report service
// asynchronously; while it works the window polls the service's progress every 500 ms into the
// wait dialog and keeps painting, and refuses a second "Visualizar" and closing.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ServidorDataBase_Async {
class IServidorRelatorio_Async;
}

namespace cliente {

class TdmPrincipal;

namespace relatorios {
class TLogoTemplate;
}

class TfrmRelatorioDisponibilidade : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioDisponibilidade(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioDisponibilidade() override;

  QRadioButton* rbGrupoControle;
  QRadioButton* rbOperacao;
  QComboBox* ChkCmbBxGrupodeControle;  // "TODAS" (-1), then one checkable item per group
  QComboBox* ChkCmbBxOperacoes;        // "TODAS" (-1), then one checkable item per operation
  QRadioButton* crbPeriodoVisita;      // "No dia de"
  QLineEdit* edtDataVisita;
  QComboBox* CbPeriodoVisita;
  QLineEdit* EdtHoraInicioVisita;
  QLineEdit* EdtHoraTerminoVisita;
  QRadioButton* crbPeriodoDatas;  // "No período de"
  QLineEdit* edtDataInicial;
  QLineEdit* EdtHoraInicial;
  QLineEdit* edtDataFinal;
  QLineEdit* EdtHoraFinal;
  QLineEdit* EdtHoraTrabMin;
  QPushButton* BtnImprimir1;
  QPushButton* BtnCancelar1;

  // A click on a combo's item, as the user's: flips it and applies the "TODAS" item.
  void ClicarItem(QComboBox* combo, int indice);
  bool Marcado(const QComboBox* combo, int indice) const;
  void BtnImprimir1Click();
  bool Aguardando() const { return aguardando_; }
  // The printed rows of the last run; the shifts.
  tabelas::Tabela& Relatorio() { return cdsRelatorio_; }
  tabelas::Tabela& Periodos() { return cdsPeriodosGC_; }
  // The wait dialog of the run in progress (none outside one).
  TfrmAguarde* Aguarde() const { return aguarde_; }
  // Called at every progress poll, after the dialog took it.
  std::function<void()> AposProgresso;

protected:
  bool PodeFechar() override { return !aguardando_; }

private:
  void CarregarPeriodos();
  void FiltrarPeriodos();
  void PeriodoEscolhido();
  void HabilitarPeriodo();
  void AgrupamentoEscolhido();
  void MontarRelatorio(TDateTime inicio, TDateTime fim, int64_t segundos);
  QComboBox* ComboAtivo() const;

  TdmPrincipal& dm_;
  std::shared_ptr<ServidorDataBase_Async::IServidorRelatorio_Async> async_;
  tabelas::Tabela cdsPeriodosGC_, cdsRelatorio_;
  std::unique_ptr<tabelas::Tabela> qryOperacoesDeGrupos_;
  std::unique_ptr<relatorios::TLogoTemplate> logo_;
  TfrmAguarde* aguarde_ = nullptr;
  bool todasOperacoes_ = false, todosGrupos_ = false, aguardando_ = false, progressoIniciado_ = false;
  QString periodo_, permanencia_, agrupamento_;
};

}  // namespace cliente
