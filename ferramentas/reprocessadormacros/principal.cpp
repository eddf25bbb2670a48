// ReprocessadorMacros: feeds a mobile terminal's lost macro lists from the device-data store's
// reader log to the store's own macro worker.
//   ReprocessadorMacros [--config-dir <the store's folder>]
#include <QApplication>

#include "componentes/Utils/FuncoesComuns.h"
#include "ferramentas/reprocessadormacros/janela.h"
#include "plataforma/config/pasta_programa.h"

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--config-dir") plataforma::config::DefinirPastaPrograma(argv[i + 1]);
  QApplication app(argc, argv);
  app.setApplicationName(QString::fromUtf8("Reprocessamento Macro Mobile"));
  DefinirThreadPrincipal();
  reprocessador::TfrmPrincipal janela;
  janela.DefinirDM(std::make_unique<reprocessador::TdmPrincipal>());
  janela.show();
  return app.exec();
}
