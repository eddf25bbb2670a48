#pragma once
// "Envio de Comandos": an administrator sends one raw command, typed in hexadecimal, to a device
// of a vehicle chosen by its tracker's serial number; the application server queues it for the
// device servers. Only the trackers of the session's company are listed, and the server checks
// the command against the session (vehicle held, command allowed, user the session's own).
#include <QString>

#include <memory>
#include <string>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ServidorDataBase_Async {
class IServidorDB_Async;
}

namespace cliente {

class TdmPrincipal;

// The command's bytes: the device's frame header followed by the typed text read two hexadecimal
// digits at a time (an odd last digit is left out; a pair that is not hexadecimal raises
// EConvertError).
std::string DadosComando(const std::string& cabecalho, const std::string& comandoHex);
// "Cmd Sem K (" for the tracker's identifier "00", "Cmd Sem P (" otherwise, then the first two
// bytes of the data as upper-case hexadecimal, then ")".
std::string DescricaoComando(const std::string& identificadorDispositivo, const std::string& dados);

class TfrmEnvioComandos : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmEnvioComandos(QWidget* dono, TdmPrincipal& dm);
  ~TfrmEnvioComandos() override;

  void FormCreate();
  // Reloads the serial numbers; the selection is cleared.
  void btnAtualizarVeiculosClick();
  void cbxNumeroSerieZOROChange();
  void cbxIdentificadorChange();
  // Raises the conversion or remote error of reading the device (the caller's handler shows
  // it); a failed send is only logged.
  void btnEnviarComandoClick();

  QComboBox* cbxNumeroSerieZORO;
  QPushButton* btnAtualizarVeiculos;
  QComboBox* cbxIdentificador;
  QLineEdit* edtComando;
  QPushButton* btnEnviarComando;

  tabelas::Tabela& qryVeiculos() { return *qryVeiculos_; }
  tabelas::Tabela& qryTiposDispositivos() { return *qryTiposDispositivos_; }

protected:
  void AoFechar() override;

private:
  void CarregarVeiculos();
  void EnviarComandoServidor(const std::string& identificador, const std::string& dados, const std::string& descricao);

  TdmPrincipal& dm_;
  std::unique_ptr<tabelas::Tabela> qryVeiculos_, qryTiposDispositivos_, qryDispositivosComandos_;
  std::shared_ptr<ServidorDataBase_Async::IServidorDB_Async> servidorAsync_;
};

}  // namespace cliente
