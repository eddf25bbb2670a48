// GravadorHistorico --janela as its own process (its test build, driven on the offscreen platform)
// over a private broker and a seeded database: the window on the daemon's core, "Inserir Comando
// Historico" switched off with its countdown, the one-instance lock, the stop.
#include <gtest/gtest.h>

#include <signal.h>

#include "plataforma/config/ini.h"
#include "tests/plataforma/janela/janela_remota.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/programa_servidor.h"

namespace {

class JanelaGravadorHistoricoPrograma : public teste::SuiteComBroker<JanelaGravadorHistoricoPrograma> {};

TEST_F(JanelaGravadorHistoricoPrograma, JanelaNoNucleoDoDaemonComContagemBloqueioEParada) {
  const std::string nome = teste_msg::Unico("janela_gh");
  const auto pasta = teste::PastaTemporaria(nome);
  const auto banco = teste::NovoBancoEmbarcado(nome);
  teste::Semear(banco.string());
  teste::GravarArquivo(pasta / "GravadorHistorico.con",
                       teste::TextoConexaoDoPrograma(teste::TextoConexaoEmbarcado(banco), "GravadorHistorico"));
  plataforma::config::ArquivoIni dat(pasta / "GravadorHistorico.dat");
  teste::GravarActiveMQ(dat, Broker().ArquivoCredenciais(), Broker().Porta());
  dat.GravarTexto("Log", "Level", "stError");
  dat.Salvar();

  teste::JanelaRemota j;
  j.Iniciar(GRAVADOR_HISTORICO_ROTEIRO, pasta);
  ASSERT_TRUE(j.EsperarTexto("lblTempoComando", "00:00"));
  EXPECT_EQ(j.R("marcado cbInserirComandoHistorico"), "1");
  EXPECT_EQ(j.R("habilitado btnAplicar"), "0");
  EXPECT_EQ(j.R("marcar cbInserirComandoHistorico 0"), "0");
  j.R("clicar btnAplicar");
  EXPECT_EQ(j.R("habilitado btnAplicar"), "0");
  // The countdown of [ComandosBaixa] Minutos (5) runs on the program's loop.
  EXPECT_TRUE(j.Esperar(
      "texto lblTempoComando", [](const std::string& t) { return t.rfind("04:", 0) == 0; }, std::chrono::seconds(10)));
  // The main log's echo reaches the log page.
  EXPECT_TRUE(j.Esperar("texto mmLog", [](const std::string& t) {
    return t.find("Opção Inserir Baixa de Histórico: False") != std::string::npos;
  }));
  j.R("png " + (pasta / "janela_gravador_historico.png").string());

  // One instance per folder, windowed or not.
  EXPECT_EQ(teste::ExecutarAteOFim(GRAVADOR_HISTORICO, {"--foreground", "--config-dir", pasta.string()}), 10);
  EXPECT_EQ(teste::ExecutarAteOFim(GRAVADOR_HISTORICO_ROTEIRO, {"--janela", "--config-dir", pasta.string()}), 10);

  EXPECT_EQ(j.Terminar(SIGTERM), 0) << j.ComoTerminou();
  EXPECT_EQ(plataforma::config::ArquivoIni(pasta / "GravadorHistorico.dat").LerTexto("Interface", "Utilizar", ""),
            "True");
}

}  // namespace
