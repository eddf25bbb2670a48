#pragma once
// The stored location editor ("Coordenadas.Edita"): a named position with its outside-system
// identifier (unique among the undeleted locations of every company), contact and phone. The
// position is typed as degrees, minutes and seconds, south and west only (the hemisphere letters
// are fixed in the masks), and stored in micro-degrees.
#include "cliente/base/unFormSkinEdit.h"
#include "plataforma/tabelas/tabela.h"

#include <memory>

class QLineEdit;

namespace cliente {

class TfrmLocalizacaoEdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmLocalizacaoEdita(QWidget* dono);
  // Key values: latitude and longitude in degrees; CarregarDados starts a record there.
  TfrmLocalizacaoEdita(QWidget* dono, int codigo, QVariantList valores, int modo);
  ~TfrmLocalizacaoEdita() override;

  static constexpr const char* kMascaraLatitude = "99° 99' 99.999'' S;_";
  static constexpr const char* kMascaraLongitude = "99° 99' 99.999'' O;_";

  QLineEdit *edtDataHora, *edtCodigoSistema, *edtDescricao, *edtContato, *edtTelefone;
  QLineEdit *edtLatitude, *edtLongitude;
  tabelas::Tabela& qryLocalizacao() { return *qry_; }

  void FormShow();
  void CarregarDados() override;
  void actGravarExecute() override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Montar();
  void Abrir();
  void MostrarPosicao();
  // The two position texts into the row; false (message shown, focus set) when one is not filled.
  bool LerPosicao();

  std::unique_ptr<tabelas::Tabela> qry_;
  bool mostrado_ = false, exibindo_ = false;
};

}  // namespace cliente
