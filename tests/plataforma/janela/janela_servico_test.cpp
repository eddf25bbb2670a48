// Window mode of the service frame: the window beside the program's timers on the main thread,
// Aguarde serving window events, one instance per folder whatever the mode, the window gone
// before the program's stop, and --janela refused where the program has no window.
#include <gtest/gtest.h>

#include <fstream>
#include <signal.h>

#include "plataforma/config/ini.h"
#include "tests/plataforma/janela/janela_remota.h"
#include "tests/suporte/ambiente.h"

namespace {

namespace fs = std::filesystem;

std::string Ler(const fs::path& p) {
  std::ifstream f(p);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(ModoJanela, ProgramaSemJanelaRecusaComSaida2) {
  const fs::path pasta = teste::PastaTemporaria("janela_sem");
  std::string erro;
  EXPECT_EQ(teste::ExecutarAteOFim(SERVICO_EXEMPLO, {"--janela", "--config-dir", pasta.string()}, &erro), 2);
  EXPECT_NE(erro.find("--janela indisponível"), std::string::npos) << erro;
  EXPECT_FALSE(fs::exists(pasta / "iniciado"));
  // Window mode is the foreground: it never combines with --daemon.
  EXPECT_EQ(teste::ExecutarAteOFim(JANELA_EXEMPLO, {"--janela", "--daemon", "--config-dir", pasta.string()}), 2);
  EXPECT_EQ(teste::ExecutarAteOFim(JANELA_EXEMPLO, {"--janela", "--status", "--config-dir", pasta.string()}), 2);
}

TEST(ModoJanela, JanelaETimersNaMesmaThreadUmaInstanciaEParadaDepoisDaJanela) {
  const fs::path pasta = teste::PastaTemporaria("janela_modo");
  teste::JanelaRemota j;
  j.Iniciar(JANELA_EXEMPLO, pasta);
  // The program's io_context timer keeps ticking while the window runs, on the window's thread.
  std::string r;
  ASSERT_TRUE(j.Esperar("texto lblTiques", [](const std::string& t) { return std::atoi(t.c_str()) > 20; }));
  EXPECT_EQ(j.R("texto lblThread"), "mesma");
  EXPECT_TRUE(fs::exists(pasta / "janela"));
  // Aguarde serves the window's pending events.
  j.R("clicar btnAguarde");
  ASSERT_TRUE(j.EsperarTexto("lblResultado", "processado"));

  // One instance per folder, windowed or not.
  EXPECT_EQ(teste::ExecutarAteOFim(JANELA_EXEMPLO, {"--janela", "--config-dir", pasta.string()}), 10);
  EXPECT_EQ(teste::ExecutarAteOFim(JANELA_EXEMPLO, {"--foreground", "--config-dir", pasta.string()}), 10);

  // The window's own stop button runs the program's stop, with the window already gone.
  j.R("clicar btnParar");
  EXPECT_EQ(j.Terminar(0), 0) << j.ComoTerminou();
  EXPECT_EQ(Ler(pasta / "ordem"), "janela antes da parada");
  plataforma::config::ArquivoIni dat(pasta / "janela_exemplo.dat");
  EXPECT_EQ(dat.LerTexto("Interface", "Utilizar"), "True");
}

TEST(ModoJanela, SigtermFechaAJanelaEEncerra) {
  const fs::path pasta = teste::PastaTemporaria("janela_sigterm");
  teste::JanelaRemota j;
  j.Iniciar(JANELA_EXEMPLO, pasta);
  ASSERT_TRUE(j.EsperarTexto("lblThread", "mesma"));
  EXPECT_EQ(j.Terminar(SIGTERM), 0) << j.ComoTerminou();
  EXPECT_EQ(Ler(pasta / "ordem"), "janela antes da parada");
}

TEST(ModoJanela, SemJanelaNaoHaJanelaEUtilizarFicaSemEfeito) {
  const fs::path pasta = teste::PastaTemporaria("janela_daemon");
  {
    plataforma::config::ArquivoIni dat(pasta / "janela_exemplo.dat");
    dat.GravarTexto("Interface", "Utilizar", "True");
    dat.Salvar();
  }
  EXPECT_EQ(teste::ExecutarAteOFim(JANELA_EXEMPLO, {"--daemon", "--config-dir", pasta.string()}), 0);
  ASSERT_TRUE(teste::Esperar([&] { return fs::exists(pasta / "janela_exemplo.pid"); }));
  EXPECT_EQ(teste::ExecutarAteOFim(JANELA_EXEMPLO, {"--stop", "--config-dir", pasta.string()}), 0);
  EXPECT_FALSE(fs::exists(pasta / "janela"));
  EXPECT_EQ(Ler(pasta / "ordem"), "janela antes da parada");
  // A folder without the key gets it written back.
  const fs::path outra = teste::PastaTemporaria("janela_daemon2");
  EXPECT_EQ(teste::ExecutarAteOFim(JANELA_EXEMPLO, {"--daemon", "--config-dir", outra.string()}), 0);
  EXPECT_EQ(teste::ExecutarAteOFim(JANELA_EXEMPLO, {"--stop", "--config-dir", outra.string()}), 0);
  plataforma::config::ArquivoIni dat(outra / "janela_exemplo.dat");
  EXPECT_EQ(dat.LerTexto("Interface", "Utilizar"), "True");
  EXPECT_FALSE(fs::exists(outra / "janela"));
}

}  // namespace
