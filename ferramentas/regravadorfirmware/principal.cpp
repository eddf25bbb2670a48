// RegravadorFirmware: writes a firmware image into units and their peripherals through the tunnel.
//   RegravadorFirmware [--config-dir <dir>]   settings: <dir>/RegravadorFirmware.dat and .con
#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>

#include <unistd.h>

#include "componentes/Utils/FuncoesComuns.h"
#include "ferramentas/regravadorfirmware/janela.h"
#include "plataforma/config/pasta_programa.h"

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--config-dir") plataforma::config::DefinirPastaPrograma(argv[i + 1]);
  QApplication app(argc, argv);
  DefinirThreadPrincipal();
  // One updater per user: a local socket of the user's stands for the window-title search.
  const QString nome = QString("RegravadorFirmware-%1").arg(getuid());
  {
    QLocalSocket s;
    s.connectToServer(nome);
    if (s.waitForConnected(500)) {
      QMessageBox::information(nullptr, QString::fromUtf8("Atenção"),
                               QString::fromUtf8("Já existe um Enviador de Firmware aberto."));
      return 0;
    }
  }
  QLocalServer::removeServer(nome);
  QLocalServer servidor;
  servidor.setSocketOptions(QLocalServer::UserAccessOption);
  servidor.listen(nome);
  app.setApplicationName("Atualizador de Firmware");
  firmware::TdmPrincipal dm;
  firmware::TFrmPrincipal janela(dm);
  janela.show();
  return app.exec();
}
