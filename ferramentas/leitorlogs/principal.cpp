// LeitorLogs: rebuilds the device rows the stores lost from the tunnel's per-unit day logs.
//   LeitorLogs [--config-dir <dir>]   settings: <dir>/LeitorLogs.dat (the executable's folder by default)
#include <QApplication>

#include "ferramentas/leitorlogs/janela.h"
#include "plataforma/config/pasta_programa.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName("Reprocessador de Logs");
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--config-dir") plataforma::config::DefinirPastaPrograma(argv[i + 1]);
  DefinirThreadPrincipal();
  plataforma::config::ArquivoIni ini(plataforma::config::PastaPrograma() / "LeitorLogs.dat");
  TNorvaleLogger log;
  log.SetDiretorio("Logs\\LeitorLogs\\");
  log.SetPrefixo("log_leitor_logs_");
  log.SetMaximoDias(60);
  log.SetLogLevel(stDebug);
  log.SetMultiThread(true);
  leitorlogs::TfrmLeitorLogs janela(ini, log);
  ini.SalvarSeModificado();
  janela.show();
  return app.exec();
}
