// PainelServicos: the services window. `--config-dir <dir>` runs it on another folder than the
// executable's (its settings and Logs/; the watchdog's folder in an installation, where the
// watchdog takes over the window's settings on its first start).
#include <QApplication>

#include <cstring>
#include <filesystem>

#include "plataforma/config/pasta_programa.h"
#include "supervisao/painel/InstanciaUnica.h"
#include "supervisao/painel/JanelaServicos.h"

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--config-dir") == 0)
      plataforma::config::DefinirPastaPrograma(std::filesystem::absolute(argv[i + 1]));
  QApplication app(argc, argv);
  DefinirThreadPrincipal();
  DefinirTratadorMensagensPendentes([] { QApplication::processEvents(); });
  supervisao::painel::TInstanciaUnica instancia;
  supervisao::painel::TfrmGuardian* janela = nullptr;
  if (!instancia.Assumir([&janela] {
        if (!janela) return;
        janela->showNormal();
        janela->raise();
        janela->activateWindow();
      }))
    return 0;
  QApplication::setApplicationName("PainelServicos");
  supervisao::painel::TfrmGuardian frm;
  janela = &frm;
  frm.show();
  return app.exec();
}
