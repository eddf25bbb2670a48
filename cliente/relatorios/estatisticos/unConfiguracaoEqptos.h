#pragma once
// "Configuração dos Equipamentos": the installed tracking units with their versions, last
// connection and health flags, and the keypads with their settings, every company's or one
// company's. Administrators only; the operating company's see every company, the others their own.
// The two listings are fetched by their first print and kept for the window's life.
#include <QString>

#include <memory>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace cliente {

class TdmPrincipal;
struct TEvento;

class TfrmConfiguracaoEqptos : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmConfiguracaoEqptos(QWidget* dono, TdmPrincipal& dm);
  ~TfrmConfiguracaoEqptos() override;

  QComboBox* cmbEmpresa;
  QCheckBox* chkAvl;
  QCheckBox* chkTeclado;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  void btnImprimirClick();
  // A health flag prints "X" for "T" and nothing otherwise.
  static void ppDBText2GetText(TEvento& e);

  tabelas::Tabela& Equipamentos() { return *cdsEquipamentos_; }
  tabelas::Tabela& Teclados() { return *cdsTeclados_; }

private:
  void Imprimir(tabelas::Tabela& t, const char* modelo, const char* pipeline);

  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> cdsEmpresas_, cdsEquipamentos_, cdsTeclados_;
};

}  // namespace cliente
