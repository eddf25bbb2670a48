// The history store's settings at start-up: the store's files taken over, the worker maximum.
#include <asio/post.hpp>

#include "plataforma/config/ini.h"
#include "servidores/historico/uDMPrincipal.h"
#include "tests/servidores/historico/suporte_historico.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/programa_servidor.h"

namespace {

using namespace teste_hist;
namespace fs = std::filesystem;

// Starts and stops the data module on a temporary folder, then checks the files it left there and
// the worker maximum it settled on.
class DMHistorico : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria(::testing::UnitTest::GetInstance()->current_test_info()->name());
    plataforma::config::DefinirPastaPrograma(pasta);
  }
  // The program folder is a setting of the whole process; clearing it keeps the next test from
  // working in this one's folder.
  void TearDown() override { plataforma::config::DefinirPastaPrograma({}); }
  // One full start and stop. The broker is off and the first timed step is an hour away, so only
  // the start-up work runs. dm is declared after laco and so is destroyed before the loop it uses.
  void Iniciar() {
    hist::TOpcoesDM o;
    o.Pasta = pasta;
    o.IniciarBroker = false;
    o.PrimeiroPasso = std::chrono::hours(1);
    teste::LacoPrincipal laco;
    hist::TdmPrincipal dm(laco.Io(), o);
    laco.Executar([&] { dm.Iniciar(); });
    maximo = dm.MaximoThreads();
    laco.Executar([&] { dm.Parar(); });
  }
  fs::path pasta;
  int maximo = 0;
};

TEST_F(DMHistorico, ArquivosDoGravadorCopiadosComIdentidadePropria) {
  teste::GravarArquivo(pasta / "GravadorDispositivos.con", "Server=127.0.0.1;Database=/nada.fdb");
  plataforma::config::ArquivoIni store(pasta / "GravadorDispositivos.dat");
  store.GravarTexto("ActiveMQ", "Identificador", "DBDispositivos");
  store.GravarTexto("ActiveMQ", "Porta", "61999");
  // Start-up reads the files from disk, so the settings must be saved before Iniciar.
  store.Salvar();
  Iniciar();
  ASSERT_TRUE(fs::exists(pasta / "GravadorHistorico.con"));
  plataforma::config::ArquivoIni dat(pasta / "GravadorHistorico.dat");
  EXPECT_EQ(dat.LerTexto("ActiveMQ", "Identificador"), "DBDispositivosHistorico");
  EXPECT_EQ(dat.LerTexto("ActiveMQ", "Porta"), "61999");
  // The store's own file is left as it was.
  plataforma::config::ArquivoIni original(pasta / "GravadorDispositivos.dat");
  EXPECT_EQ(original.LerTexto("ActiveMQ", "Identificador"), "DBDispositivos");
}

TEST_F(DMHistorico, ArquivosSoDaPastaDoPrograma) {
  // A ".con" in the working directory is never taken.
  const fs::path outra = teste::PastaTemporaria("DMHistorico_diretorio_atual");
  teste::GravarArquivo(outra / "GravadorDispositivos.con", "Server=127.0.0.1;Database=/nada.fdb");
  const auto atual = fs::current_path();
  // The current directory belongs to the whole process, so it is put back before the check, which
  // could otherwise leave it changed.
  fs::current_path(outra);
  Iniciar();
  fs::current_path(atual);
  EXPECT_FALSE(fs::exists(pasta / "GravadorHistorico.con"));
}

TEST_F(DMHistorico, MaximoDeThreadsForaDaFaixaVira10) {
  struct Caso {
    // Values from 2 to 20 are kept, both ends included; 1, 25 and a missing key give 10.
    const char* valor;
    int usado;
  } casos[] = {{"1", 10}, {"25", 10}, {nullptr, 10}, {"2", 2}, {"20", 20}};
  for (const auto& c : casos) {
    plataforma::config::ArquivoIni dat(pasta / "GravadorHistorico.dat");
    if (c.valor)
      dat.GravarTexto("Configuracoes", "MaximoThreadsHistoricoSimultaneas", c.valor);
    else
      dat = plataforma::config::ArquivoIni(pasta / "vazio.dat");
    dat.Salvar();
    // Replaces the file left by the case before with one that lacks the key; otherwise its value
    // would still be read.
    if (!c.valor) fs::rename(pasta / "vazio.dat", pasta / "GravadorHistorico.dat");
    Iniciar();
    EXPECT_EQ(maximo, c.usado) << (c.valor ? c.valor : "(sem)");
    plataforma::config::ArquivoIni lido(pasta / "GravadorHistorico.dat");
    // The value in use is also written back to the file. The default of -1 makes a missing key
    // fail here.
    EXPECT_EQ(lido.LerInteiro("Configuracoes", "MaximoThreadsHistoricoSimultaneas", -1), c.usado);
  }
}

}  // namespace
