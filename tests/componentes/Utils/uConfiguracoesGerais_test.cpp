#include "componentes/Utils/uConfiguracoesGerais.h"

#include <gtest/gtest.h>

#include "componentes/norvale/NorvaleLogger.h"

#include <atomic>
#include <thread>

namespace {

TEST(ConfigGeral, ValoresIniciais) {
  const auto v = ConfigGeral().Ler();
  EXPECT_EQ(v.LogGeral, stError);
  EXPECT_EQ(v.LogAMQ, stError);
  EXPECT_EQ(v.HostAMQ, "localhost");
  EXPECT_EQ(v.PortaAMQ, 61613);
  EXPECT_FALSE(v.Replicado);
  EXPECT_FALSE(v.TemAlteracao);
}

TEST(ConfigGeral, AlteracaoParcialMudaSoOQueVeio) {
  TConfigGeral c;
  c.AjustarParametros(stWarning, "127.0.0.5", 61614, stDebug, true, false);
  c.AlterarConfiguracoes(TAlteracaoConfigGeral{.PortaAMQ = 7000, .HouveAlteracao = true});
  const auto v = c.Ler();
  EXPECT_EQ(v.LogGeral, stWarning);
  EXPECT_EQ(v.HostAMQ, "127.0.0.5");
  EXPECT_EQ(v.PortaAMQ, 7000);
  EXPECT_EQ(v.LogAMQ, stDebug);
  EXPECT_TRUE(v.Replicado);
  EXPECT_TRUE(c.TemAlteracao());
  c.SetarConfigurado();
  EXPECT_FALSE(c.TemAlteracao());
}

TEST(ConfigGeral, HostTomaUmaVezCadaConjuntoAlterado) {
  TConfigGeral c;
  TNorvaleLogger a, b;
  TConfigServidoresStomp broker;
  broker.Ip = "127.0.0.1";
  EXPECT_FALSE(TomarConfiguracoesGerais({&a, &b}, broker, c));  // nothing changed yet

  c.AlterarConfiguracoes(stDebug, "127.0.0.9", 7000, stWarning, true, true);
  const auto v = TomarConfiguracoesGerais({&a, &b, nullptr}, broker, c);
  ASSERT_TRUE(v);
  EXPECT_EQ(a.LogLevel(), stDebug);
  EXPECT_EQ(b.LogLevel(), stDebug);
  EXPECT_EQ(broker.Ip, "127.0.0.9");
  EXPECT_EQ(broker.Porta, 7000);
  EXPECT_EQ(v->LogAMQ, stWarning);
  EXPECT_TRUE(v->Replicado);
  EXPECT_FALSE(TomarConfiguracoesGerais({&a}, broker, c));  // taken once

  // A change without a broker address keeps the one in use.
  c.AlterarConfiguracoes(stError, "", 0, stError, false, true);
  ASSERT_TRUE(TomarConfiguracoesGerais({&a}, broker, c));
  EXPECT_EQ(a.LogLevel(), stError);
  EXPECT_EQ(broker.Ip, "127.0.0.9");
  EXPECT_EQ(broker.Porta, 7000);
}

TEST(ConfigGeral, MarcaDeAlteracaoNaoSePerdeEntreLerEAplicar) {
  TConfigGeral c;
  c.AlterarConfiguracoes(stDebug, "a", 1, stDebug, false, true);
  const auto lidos = c.Ler();                                     // the host reads and applies this set...
  c.AlterarConfiguracoes(stError, "b", 2, stError, false, true);  // ...while another change arrives
  c.SetarConfigurado(lidos.Geracao);
  EXPECT_TRUE(c.TemAlteracao());
  c.SetarConfigurado(c.Ler().Geracao);
  EXPECT_FALSE(c.TemAlteracao());
}

TEST(ConfigGeral, DuasThreadsAlterandoDeixamConjuntosInteiros) {
  TConfigGeral c;
  std::atomic<bool> parar{false};
  auto escritor = [&](TLogLevel nivel, const std::string& host, int porta, bool replicado) {
    for (int i = 0; i < 20000; ++i) c.AlterarConfiguracoes(nivel, host, porta, nivel, replicado, true);
  };
  std::thread leitor([&] {
    while (!parar) {
      const auto v = c.Ler();
      const bool deA = v.HostAMQ == "host-a" && v.PortaAMQ == 1111 && v.LogGeral == stWarning &&
                       v.LogAMQ == stWarning && v.Replicado;
      const bool deB = v.HostAMQ == "outro-host-bem-mais-comprido-que-o-primeiro" && v.PortaAMQ == 2222 &&
                       v.LogGeral == stDebug && v.LogAMQ == stDebug && !v.Replicado;
      const bool inicial = v.Geracao == 0;
      ASSERT_TRUE(deA || deB || inicial) << v.HostAMQ << " " << v.PortaAMQ;
    }
  });
  std::thread a(escritor, stWarning, "host-a", 1111, true);
  std::thread b(escritor, stDebug, "outro-host-bem-mais-comprido-que-o-primeiro", 2222, false);
  a.join();
  b.join();
  parar = true;
  leitor.join();
  EXPECT_EQ(c.Ler().Geracao, 40000u);
}

}  // namespace
