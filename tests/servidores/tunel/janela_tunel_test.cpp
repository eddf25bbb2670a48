// EnlaceTunel's window (--janela) on the offscreen platform: the real program (its test build,
// driven through standard input) on a private ActiveMQ with 100 simulated units.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <sstream>

#include <fmt/format.h>

#include "ferramentas/simulador/simulador.h"
#include "plataforma/config/ini.h"
#include "plataforma/janela/senha_painel.h"
#include "tests/plataforma/janela/janela_remota.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/programa_servidor.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Each test writes EnlaceTunel.dat, starts the program through JanelaRemota, sends it text
// commands with j.R and compares the text replies. Changes that take time are polled with Esperar,
// so a check that follows one sees the settled window. The first test needs a broker and simulated
// units, because it follows live connections through the log panel; the second edits the replica
// list with no broker. Both end the program with SIGTERM and expect exit code 0.
std::vector<std::string> Linhas(const std::string& t) {
  std::vector<std::string> v;
  std::istringstream s(t);
  for (std::string l; std::getline(s, l);)
    if (!l.empty()) v.push_back(l);
  return v;
}

TEST(JanelaTunel, PainelDeLinksSenhaFiltroDesconexaoEUmaInstancia) {
  const fs::path pasta = teste::PastaTemporaria("janela_tunel");
  teste::BrokerPrivado broker("janela_tunel_amq");
  const auto cred = broker.Credenciais();
  const int porta = teste::PortaLivre();
  {
    // The settings are saved and the object is gone before the program starts on this folder. The
    // port written here is the one given to the simulator below, which is how the units find the
    // tunnel.
    plataforma::config::ArquivoIni dat(pasta / "EnlaceTunel.dat");
    dat.GravarInteiro("Configuracoes", "Port", porta);
    dat.GravarInteiro("Configuracoes", "DelayBuffer", 0);
    dat.GravarTexto("Log", "Level", "stError");
    dat.GravarTexto("ActiveMQ", "Identificador", "TunelJanela");
    dat.GravarInteiro("ActiveMQ", "Porta", broker.Porta());
    dat.GravarTexto("ActiveMQ", "Login", cred.login);
    teste::ObedecerAdministracao(dat);
    dat.GravarTexto("ActiveMQ", "Senha", cred.senha);
    dat.Salvar();
  }
  teste::JanelaRemota j;
  j.Iniciar(ENLACE_TUNEL_ROTEIRO, pasta);
  // Nothing else may be sent before this: a filled pnlInicio is the sign that the window answers.
  // ASSERT stops the test here, since the later checks would all fail for the same reason.
  ASSERT_TRUE(j.Esperar("texto pnlInicio", [](const std::string& t) { return !t.empty(); })) << "window up";

  simulador::TOpcoes o;
  o.Porta = static_cast<uint16_t>(porta);
  o.Quantidade = 100;
  o.Intervalo = 500ms;
  o.IntervaloPing = 5s;
  // A short reconnection wait lets the unit dropped further down come back well within the time
  // allowed for its second login.
  o.EsperaReconexao = 200ms;
  simulador::TSimulador sim(o);
  sim.Iniciar();
  // The panel pads the count to four digits, so 100 units read 0100.
  EXPECT_TRUE(j.EsperarTexto("pnlConexoes", "0100")) << j.R("texto pnlConexoes");

  // The panel's password is kept only as its hash.
  {
    plataforma::config::ArquivoIni dat(pasta / "EnlaceTunel.dat");
    EXPECT_TRUE(plataforma::janela::TextoEmHash(dat.LerTexto("Interface", "SenhaPainelLog")));
  }
  // A wrong password leaves the panel hidden; Ctrl+Shift+Alt+P does nothing.
  EXPECT_EQ(j.R("visivel pnlLog"), "0");
  j.R("tecla Ctrl+Alt+P");
  // The reply joins the dialog's title and its prompt with a line break; an empty reply means no
  // dialog is open.
  ASSERT_TRUE(j.Esperar("dialogo", [](const std::string& t) { return t == "Senha para visualizar log\nSenha"; }));
  j.R("responder_texto errada");
  // Waiting for the dialog to close comes before the look at the panel; an earlier look would find
  // it hidden just because the answer was still being handled.
  ASSERT_TRUE(j.Esperar("dialogo", [](const std::string& t) { return t.empty(); }));
  EXPECT_EQ(j.R("visivel pnlLog"), "0");
  j.R("tecla Ctrl+Shift+Alt+P");
  EXPECT_EQ(j.R("dialogo"), "");
  // The right one shows it, with the 100 serials.
  j.R("tecla Ctrl+Alt+P");
  ASSERT_TRUE(j.Esperar("dialogo", [](const std::string& t) { return !t.empty(); }));
  j.R("responder_texto RatOnPemu");
  ASSERT_TRUE(j.Esperar("visivel pnlLog", [](const std::string& t) { return t == "1"; }));
  std::vector<std::string> esperados;
  // Seven digits with leading zeros: 7 gives N0000007, the serial filtered below. The vectors are
  // compared in order, so the list must also be sorted by serial.
  for (int i = 1; i <= 100; ++i) esperados.push_back(fmt::format("N{:07d}", i));
  EXPECT_EQ(Linhas(j.R("itens cbxEquipamentos")), esperados);
  EXPECT_EQ(j.R("habilitado cbxFiltra"), "0") << "no device chosen yet";

  // "Filtra" on one unit: only its lines.
  j.R("escolher cbxEquipamentos N0000007");
  EXPECT_EQ(j.R("marcar cbxFiltra 1"), "1");
  ASSERT_TRUE(j.Esperar("texto mmLogTela", [](const std::string& t) {
    auto l = Linhas(t);
    // The minimum of three lines matters because all_of is true for an empty list: a log just
    // cleared would otherwise pass as filtered.
    return l.size() >= 3 && std::all_of(l.begin(), l.end(), [](auto& x) { return x.find("N0000007") != x.npos; });
  })) << j.R("texto mmLogTela");
  EXPECT_EQ(j.R("habilitado cbxEquipamentos"), "0") << "the device stays while filtering";
  j.R("png " + (pasta / "janela_tunel_painel.png").string());

  // "Desconecta Equipamento" drops it; the simulator's unit comes back.
  const auto quedas = sim.Contadores().Quedas.load();
  j.R("clicar btnDesconectaEquipamento");
  ASSERT_TRUE(j.Esperar("dialogo",
                        [](const std::string& t) { return t == "Desconectar\nDesconectar o Equipamento N0000007"; }));
  j.R("responder Yes");
  EXPECT_TRUE(teste::Esperar([&] { return sim.Contadores().Quedas.load() > quedas; }, 30s));
  EXPECT_TRUE(j.Esperar("texto mmLogTela", [](const std::string& t) {
    // The login is searched for from the disconnection onwards, so a login line from before the
    // drop does not count as the return.
    const auto d = t.find("AVL [N0000007] ############ desconectado #############");
    return d != t.npos && t.find("AVL [N0000007] ============ logado com sucesso ============", d) != t.npos;
  })) << j.R("texto mmLogTela");
  EXPECT_TRUE(j.EsperarTexto("pnlConexoes", "0100"));

  // A second start on the folder, windowed or not, exits 10.
  EXPECT_EQ(teste::ExecutarAteOFim(ENLACE_TUNEL, {"--foreground", "--config-dir", pasta.string()}), 10);
  EXPECT_EQ(teste::ExecutarAteOFim(ENLACE_TUNEL, {"--janela", "--config-dir", pasta.string()}), 10);

  // A second Ctrl+Alt+P hides the open panel without a question.
  j.R("tecla Ctrl+Alt+P");
  EXPECT_TRUE(j.Esperar("visivel pnlLog", [](const std::string& t) { return t == "0"; }));
  EXPECT_EQ(j.R("dialogo"), "");
  // The pictures are left in the test folder for a person to look at; nothing compares them.
  for (const char* aba : {"pgServidor", "pgConfiguracoes", "pgReplicacao"}) {
    j.R(std::string("aba ") + aba);
    j.R("png " + (pasta / (std::string("janela_tunel_") + aba + ".png")).string());
  }
  // The units stop first, so they are not trying to reconnect while the tunnel shuts down.
  sim.Parar();
  EXPECT_EQ(j.Terminar(SIGTERM), 0) << j.ComoTerminou();
}

TEST(JanelaTunel, ReplicacaoRecusaPortaZeradaEDuplicadaECancelaRestaura) {
  const fs::path pasta = teste::PastaTemporaria("janela_tunel_rep");
  {
    plataforma::config::ArquivoIni dat(pasta / "EnlaceTunel.dat");
    dat.GravarInteiro("Configuracoes", "Port", teste::PortaLivre());
    dat.GravarInteiro("ActiveMQ", "Porta", teste::PortaLivre());  // no broker: the activation keeps trying
    // Entries are numbered from 0, so a total of 2 covers the keys ending in _0 and _1. The first
    // has port 0 and no name, the second is the one expected in the list.
    dat.GravarInteiro("ReplicacaoAMQ", "TOTAL", 2);
    dat.GravarInteiro("ReplicacaoAMQ", "PORTA_0", 0);
    dat.GravarTexto("ReplicacaoAMQ", "HOST_0", "127.0.0.1");
    dat.GravarInteiro("ReplicacaoAMQ", "PORTA_1", 61999);
    dat.GravarTexto("ReplicacaoAMQ", "HOST_1", "127.0.0.1");
    dat.GravarTexto("ReplicacaoAMQ", "NOME_1", "Segundo");
    dat.Salvar();
  }
  teste::JanelaRemota j;
  j.Iniciar(ENLACE_TUNEL_ROTEIRO, pasta);
  ASSERT_TRUE(j.Esperar("texto pnlInicio", [](const std::string& t) { return !t.empty(); }));
  j.R("aba pgReplicacao");
  EXPECT_EQ(j.R("itens cbxServidores"), "Segundo") << "a broker with port 0 is not loaded";

  // A new entry left at port 0.
  j.R("clicar btnNovo");
  ASSERT_TRUE(j.Esperar("dialogo", [](const std::string& t) { return t == "Novo Servidor\nDescrição"; }));
  j.R("responder_texto Terceiro");
  ASSERT_TRUE(j.Esperar("texto cbxServidores", [](const std::string& t) { return t == "Terceiro"; }));
  EXPECT_EQ(j.R("habilitado btnAplicarReplicacao"), "1");
  j.R("digitar edtPortaReplicacao 0");
  j.R("clicar btnAplicarReplicacao");
  // The refusal names the entry as host:port. No host was typed for Terceiro, and it is listed
  // under 127.0.0.1.
  EXPECT_EQ(j.R("texto lblErroReplicacao"), "Seguintes servidores estão com as portas zeradas: \r\r127.0.0.1:0");
  EXPECT_EQ(j.R("texto pnlAtividade"), "ERRO EM Verificando portas zeradas");
  // The tunnel's own broker as a replica.
  plataforma::config::ArquivoIni dat(pasta / "EnlaceTunel.dat");
  // The broker's port was picked at run time, so it is read back from the file. Typing it gives
  // the new entry the same address as the tunnel's own broker.
  j.R("digitar edtPortaReplicacao " + std::to_string(dat.LerInteiro("ActiveMQ", "Porta", 0)));
  j.R("clicar btnAplicarReplicacao");
  // rfind from position 0 tests only the beginning of the message; the servers listed after it are
  // not compared.
  EXPECT_EQ(j.R("texto lblErroReplicacao").rfind("Seguintes servidores estão dupplicados: \r", 0), 0u);
  // "Cancela" puts the list back as it was.
  j.R("clicar btnCancelaReplicacao");
  // Both attempts to apply were refused, so Terceiro existed only in the window and goes away with
  // the cancel.
  EXPECT_EQ(j.R("itens cbxServidores"), "Segundo");
  EXPECT_EQ(j.R("habilitado btnNovo"), "1");
  EXPECT_EQ(j.R("habilitado btnAplicarReplicacao"), "0");

  // The stop button: the shutdown under way, the button off; the program ends 40 s later (here
  // SIGTERM ends it first).
  j.R("clicar btnParar");
  EXPECT_EQ(j.R("texto pnlAtividade"), "  Em processo Shutdown");
  EXPECT_EQ(j.R("habilitado btnParar"), "0");
  // The signal arrives while the shutdown asked for by the button is under way, and the exit code
  // must still be 0.
  EXPECT_EQ(j.Terminar(SIGTERM), 0) << j.ComoTerminou();
}

}  // namespace
