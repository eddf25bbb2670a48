#include "componentes/norvale/NorvaleSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <regex>
#include <set>
#include <thread>

#include "plataforma/base/excecoes.h"

namespace {

TEST(NorvaleSemaphore, TempoEsgotadoNomeiaONomeCompleto) {
  TNorvaleSemaphore s("scAcessoListaStomp", 1500);
  EXPECT_TRUE(std::regex_match(s.Nome(), std::regex(R"(scAcessoListaStomp_\d{5})"))) << s.Nome();
  s.Enter();
  try {
    s.Enter();  // not reentrant: waits for its own time-out
    FAIL() << "no time-out";
  } catch (const EExternalException& e) {
    EXPECT_EQ(std::string(e.what()), "TNorvaleSemaphore[" + s.Nome() + "].Enter[WAIT_TIMEOUT].Tempo(1500)");
    EXPECT_TRUE(std::regex_match(
        e.what(),
        std::regex(R"(TNorvaleSemaphore\[scAcessoListaStomp_\d{5}\]\.Enter\[WAIT_TIMEOUT\]\.Tempo\(1500\))")));
  }
  s.Leave();
  s.Enter();  // free again after the failed wait
  s.Leave();
}

TEST(NorvaleSemaphore, MesmoNomeDaNomesCompletosDiferentes) {
  std::vector<std::unique_ptr<TNorvaleSemaphore>> v;
  std::set<std::string> nomes;
  for (int i = 0; i < 200; ++i) {
    v.push_back(std::make_unique<TNorvaleSemaphore>("ListaThreadAguardaReposta", 10));
    nomes.insert(v.back()->Nome());
  }
  EXPECT_EQ(nomes.size(), v.size());
  // Independent locks: holding one leaves the other free.
  v[0]->Enter();
  v[1]->Enter();
  v[0]->Leave();
  v[1]->Leave();
}

TEST(NorvaleSemaphore, OutraThreadLiberaEEsperaSemLimite) {
  TNorvaleSemaphore s("sem", TNorvaleSemaphore::SemLimite);
  s.Enter();
  std::atomic<bool> entrou{false};
  std::thread esperando([&] {
    s.Enter();  // blocks until the main thread's hold is released by the helper below
    entrou = true;
  });
  std::thread([&] { s.Leave(); }).join();  // released by a thread that never took it
  esperando.join();
  EXPECT_TRUE(entrou);
  s.Leave();
}

TEST(NorvaleSemaphore, LiberacaoAMaisNaoDaUmaSegundaEntrada) {
  TNorvaleSemaphore curto("curto", 20);
  EXPECT_NO_THROW(curto.Enter());
  EXPECT_THROW(curto.Enter(), EExternalException);
  curto.Leave();
  curto.Leave();  // a surplus release leaves a single count
  EXPECT_NO_THROW(curto.Enter());
  EXPECT_THROW(curto.Enter(), EExternalException);  // a second count would have let this in
}

}  // namespace
