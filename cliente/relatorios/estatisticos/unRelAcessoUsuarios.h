#pragma once
// "Relatório de Acessos de Usuários": for the checked users of the session's company, every
// access to the client (login to logout) that lay wholly within a day or a period, with each
// access's duration and each user's total, a page per user. The checks last until the next print.
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;

namespace ServidorDataBase_Intf {
class ListaUsuarios;
}  // namespace ServidorDataBase_Intf

namespace cliente {

class TdmPrincipal;

namespace relatorios {
class TLogoTemplate;
}

class TfrmRelUsuarios : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelUsuarios(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelUsuarios() override;

  QTableView* grdUsuarios;
  QLineEdit* edtBusca;
  QPushButton* btnFiltrarVeiculo;
  QRadioButton* crbNoDia;
  QLineEdit* edtDia;
  QComboBox* cmbDiaHoraIni;
  QComboBox* cmbDiaHoraFim;
  QSpinBox* edtDiaHoraIni;
  QSpinBox* edtDiaHoraFim;
  QRadioButton* crbPeriodoDatas;
  QLineEdit* edtDataIni;
  QLineEdit* edtDataFim;
  QComboBox* cmbPeriodoHoraIni;
  QComboBox* cmbPeriodoHoraFim;
  QSpinBox* edtPeriodoHoraIni;
  QSpinBox* edtPeriodoHoraFim;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  void grdUsuariosCellClick(int linha, int coluna);
  void grdUsuariosTitleClick(int coluna);
  void btnFiltrarVeiculoClick();
  void btnImprimirClick();

  ModeloTabela& ModeloUsuarios() { return *modelo_; }
  int UsuariosMarcados() const;
  bool Marcado(int linha) const;

  // A duration in days: "hh:nn:ss", after the whole days as "%dd " when a day or more.
  static std::string TextoDuracao(double dias);

private:
  int32_t CodigoDaLinha(int linha) const;
  void Alternar(int32_t codigo);

  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> qryUsuarios_;
  std::unique_ptr<ModeloTabela> modelo_;
  std::unique_ptr<ServidorDataBase_Intf::ListaUsuarios> usuarios_;
  tabelas::Tabela cdsRelatorio_;
  std::unique_ptr<relatorios::TLogoTemplate> logo_;
  // The last print's time of day at each end and its first and last dates.
  TDateTime horaIni_ = 0, horaFim_ = 0, dataIni_ = 0, dataFim_ = 0;
  std::map<int32_t, double> totais_;
};

}  // namespace cliente
