#pragma once
// TfrmConfiguracao ("Configuração"): the client's own settings: the name servers, the use of the
// local map pages, the server's response time-out (seconds) and the local maps' folder and
// initial file. Loaded from the settings file at creation and again after "&OK" saves them.
// "Sistema › Configurações" makes it on the session's settings file, shows it modally and frees it.
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <filesystem>

#include "cliente/base/unFormSkin.h"

namespace cliente {

class TfrmConfiguracao : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmConfiguracao(std::filesystem::path arquivoConfiguracao, QWidget* parent = nullptr);

  QLineEdit* edtDNSPrimario;
  QSpinBox* spnPortaDNSPrimario;
  QLineEdit* edtDNSSecundario;
  QSpinBox* spnPortaDNSSecundario;
  QCheckBox* CKBUTILIZAGOOGLE;
  QDoubleSpinBox* edtTempoTimeOutServidor;
  QLineEdit* edtCaminhoMapa;
  QLineEdit* edtMapaInicial;

  void Carregar();
  void btnOKClick();

private:
  std::filesystem::path fArquivo;
};

}  // namespace cliente
