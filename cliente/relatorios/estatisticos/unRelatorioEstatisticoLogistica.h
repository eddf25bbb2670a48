#pragma once
// "Estatístico p/ Logística": for one vehicle and a period, how the period's time divides into
// movement and stops, the stops split into those at customers, at reference points and unknown
// ones. The server computes the times and percentages; the window checks the period, sends one
// request and prints the answer.
#include <memory>
#include <string>

#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"

class QLineEdit;
class QPushButton;

namespace ServidorDataBase_Intf {
class TRelatorioEstatisticoLogistica;
}  // namespace ServidorDataBase_Intf

namespace cliente {

class TdmPrincipal;

class TfrmRelatorioEstatisticoLogistica : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioEstatisticoLogistica(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioEstatisticoLogistica() override;

  relatorios::TMolduraRelatorio* Moldura;
  QLineEdit* edtDataInicial;
  QLineEdit* edtHoraInicio;
  QLineEdit* edtDataFim;
  QLineEdit* edtHoraFim;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;

  // Leaving a time edit: a valid start time makes the period the 24 hours from the start.
  void edtHoraInicioExit(QLineEdit* edit);
  // Leaving a date edit with a text that is no date.
  void edtDataInicialExit(QLineEdit* edit);
  void btnImprimirClick();

  // "36h20m": the whole hours of a duration in days, then its minutes in two digits.
  static std::string TextoDuracao(double dias);
  // "(33,33%)": the percentage in the shortest decimal form of the client's number format.
  static std::string TextoPercentual(double p);

private:
  bool eventFilter(QObject* o, QEvent* e) override;

  TdmPrincipal& dm_;
  std::unique_ptr<ServidorDataBase_Intf::TRelatorioEstatisticoLogistica> resposta_;
  relatorios::TLogoTemplate logo_;
};

}  // namespace cliente
