// DisparadorComandos: queues one raw command for one device through the device-data store.
//   DisparadorComandos [--config-dir <dir>]   settings: <dir>/PortaAVL.dat (the AVL server's)
#include <QApplication>

#include "componentes/Utils/FuncoesComuns.h"
#include "ferramentas/disparadorcomandos/janela.h"
#include "plataforma/config/pasta_programa.h"

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--config-dir") plataforma::config::DefinirPastaPrograma(argv[i + 1]);
  QApplication app(argc, argv);
  app.setApplicationName(QString::fromUtf8("Enviador de Comandos para Dispositivos Quorel"));
  DefinirThreadPrincipal();
  disparador::TfrmPrincipal janela;
  janela.DefinirDM(std::make_unique<disparador::TDMPrincipal>());
  janela.show();
  return app.exec();
}
