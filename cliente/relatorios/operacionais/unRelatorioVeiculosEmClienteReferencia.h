#pragma once
// "Veículos em Clientes/Referências": which of the company's vehicles were, or still are, inside
// the radius of the chosen customers or references (or of every place of the chosen types), since
// when and for how long, over a day's hours or a period; the stays are found here from the
// positions the server sends.
#include <QString>

#include <memory>
#include <vector>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/operacionais/uPermanenciaCliRef.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace cliente {

class TdmPrincipal;

class TfrmRelatorioVeiculosEmClienteReferencia : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioVeiculosEmClienteReferencia(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioVeiculosEmClienteReferencia() override;

  QRadioButton* crbPeriodoVisita;
  QLineEdit* edtData;
  QLineEdit* edtHoraInicio;
  QSpinBox* edtHoras;
  QCheckBox* crbSomenteNoRaio;
  QRadioButton* crbPeriodoDatas;
  QLineEdit* edtDataInicial;
  QLineEdit* edtHoraInicial;
  QLineEdit* edtDataFinal;
  QLineEdit* edtHoraFinal;
  QLineEdit* edtPermanencia;
  QComboBox* cbxCliRef;
  QLineEdit* edtBusca;
  QPushButton* btnFiltrarGrid;
  QTableView* grdResultado;
  QLabel* lblResultado;
  QPushButton* btnVisualizar;
  QPushButton* btnCancelar;

  void FiltrarGrade();
  void grdResultadoCellClick(int linha, int coluna);
  void grdResultadoTitleClick(int coluna);
  void btnVisualizarClick();
  // A typed "hh:mm" that is no time empties its field with a message.
  void ValidarHorario(QLineEdit* campo);
  // A final instant before the initial one moves the final date to the day after the initial.
  void edtDataFinalDateChange();

  ModeloTabela& ModeloLista() { return *modelo_; }
  const std::vector<cliref::TLugar>& Selecao() const { return selecao_; }
  // The stays of the last run that the minimum kept, in print order.
  tabelas::Tabela& Impressao() { return cdsImpressao_; }

private:
  bool ListaDeTipos() const;
  bool Selecionado(int32_t codigo) const;
  cliref::TLugar LugarDaLinha(tabelas::Tabela& t, int linha) const;
  tabelas::Tabela& ListaAtual();
  void Habilitar();

  TdmPrincipal& dm_;
  // The four lists by the combo's index: references, reference types, customers, customer types.
  std::unique_ptr<tabelas::Tabela> listas_[4];
  int atual_ = 0;
  std::unique_ptr<ModeloTabela> modelo_;
  std::vector<cliref::TLugar> selecao_;
  tabelas::Tabela cdsImpressao_;
  relatorios::TLogoTemplate logo_;
};

}  // namespace cliente
