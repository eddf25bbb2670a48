#pragma once
// The command sender's dialog "Envio de Comandos para dispositivos": serial, device, command
// bytes in hexadecimal and "Enviar Comando". The data module is given after the window is made;
// without one every control is disabled.
#include <QDialog>
#include <QTimer>

#include "ferramentas/disparadorcomandos/nucleo.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace disparador {

class TfrmPrincipal : public QDialog {
  Q_OBJECT
public:
  explicit TfrmPrincipal(QWidget* pai = nullptr);
  ~TfrmPrincipal() override;
  // Takes the data module and starts its connection timer.
  void DefinirDM(std::unique_ptr<TDMPrincipal> dm);
  TDMPrincipal* DM() { return dm_.get(); }

  // Sends what the fields hold; errors are shown in a dialog (and raised again for a caller
  // outside the button).
  void EnviarComando();
  // The window timer's work: connection text and enabling.
  void AtualizarEstado();

  QLineEdit* edtNumeroSerie = nullptr;
  QComboBox* cbxDispositivo = nullptr;
  QLineEdit* edtComando = nullptr;
  QPushButton* btnEnviar = nullptr;
  QStatusBar* barraStatus = nullptr;

private:
  void TickConexao();
  std::unique_ptr<TDMPrincipal> dm_;
  QTimer tmrJanela_, tmrVerificarConexaoAMQ_;
};

}  // namespace disparador
