// The manager of the broker-function exchanges: an expired exchange is asked to end once, not
// on every pass of the watch loop while it finishes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "plataforma/config/pasta_programa.h"
#include "servidores/tunel/comandos.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"

using namespace tunel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {
std::atomic<bool> gSolta{false};

// An exchange past its limit that goes on working until the test lets it go.
class Presa : public TIntegracaoTunelStomp {
public:
  using TIntegracaoTunelStomp::TIntegracaoTunelStomp;
  const char* ClassName() const override { return "Presa"; }
  bool Expirou() override { return true; }

protected:
  void Executar() override {
    while (!gSolta) std::this_thread::sleep_for(1ms);
  }
};

}  // namespace

TEST(Gerenciador, ExpiradaPedeODesligamentoUmaVez) {
  const auto pasta = teste::PastaTemporaria("tunel_comandos");
  plataforma::config::DefinirPastaPrograma(pasta);
  {
    TNorvaleLogger log;
    log.SetDiretorio("Logs\\");
    log.SetPrefixo("log_");
    log.SetLogLevel(stDebug);
    log.SetMultiThread(true);
    TContextoTunel ctx;
    ctx.Log = &log;
    TGerenciadorIntegracaoTunelStomp g(ctx);
    gSolta = false;
    g.Adicionar(std::make_unique<Presa>(ctx, "ID:1", "N0000001", 5));
    // many passes of the loop while the expired exchange is still working
    const uint64_t antes = g.Passadas();
    ASSERT_TRUE(teste::Esperar([&] { return g.Passadas() >= antes + 20; }));
    gSolta = true;
    ASSERT_TRUE(teste::Esperar([&] { return g.TotalComandos() == 0; }));
  }
  std::string tudo;
  for (auto& d : fs::directory_iterator(pasta / "Logs")) {
    std::ifstream f(d.path(), std::ios::binary);
    tudo.append(std::istreambuf_iterator<char>(f), {});
  }
  size_t n = 0;
  for (size_t p = tudo.find("<Presa>Desconectar"); p != std::string::npos; p = tudo.find("<Presa>Desconectar", p + 1))
    ++n;
  EXPECT_EQ(n, 1u) << tudo;
  plataforma::config::DefinirPastaPrograma({});
}
