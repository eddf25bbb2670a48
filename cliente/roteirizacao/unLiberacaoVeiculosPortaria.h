#pragma once
// TfrmLiberacaoVeiculosPortaria ("Liberação de Veículos - Portaria"): the gatekeeper picks a vehicle
// of the user's control groups and asks for the last known state of its unit's second sensor,
// shown as a red ("L"), green ("D") or yellow ("I") picture. No status row: "Veículo não
// encontrado" and the neutral picture; any other state leaves the picture shown as it was.
#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace cliente {

class TdmPrincipal;

class TfrmLiberacaoVeiculosPortaria : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmLiberacaoVeiculosPortaria(QWidget* dono, TdmPrincipal& dm);

  void FormShow();
  void btnCalibrarClick();

  QComboBox* cbxVeiculo;
  QPushButton* btnCalibrar;
  QLabel *Image, *ImageVermelho, *ImageAmarelo, *ImageVerde;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Mostrar(QLabel* imagem);

  bool fMostrado = false;
  tabelas::Tabela qryVeiculos;
  tabelas::Tabela qryStatus;
};

void RegistrarTelaLiberacaoVeiculosPortaria(TdmPrincipal& dm);

}  // namespace cliente
