// Replica brokers: the waits between tries of a failing one, and a replica that does not answer
// holding up nothing but its own connection.
#include <gtest/gtest.h>

#include <asio.hpp>

#include <future>
#include <thread>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "servidores/tunel/replicacao.h"
#include "tests/suporte/espera.h"

using namespace tunel;
using namespace std::chrono_literals;

TEST(Replicacao, EsperasEntreTentativasDeUmBrokerQueRecusa) {
  auto agora = std::chrono::steady_clock::time_point{} + 1000h;
  TTempoEsperaRecriarReplicacao t(1min, [&] { return agora; });
  std::vector<long> esperas;
  for (int i = 0; i < 9; ++i) {
    const auto proxima = t.ProximaTentativa();
    esperas.push_back(std::chrono::duration_cast<std::chrono::minutes>(proxima - agora).count());
    agora = proxima;  // not after it yet
    EXPECT_FALSE(t.Expirou());
    agora = proxima + 1ms;
    EXPECT_TRUE(t.Expirou());
  }
  EXPECT_EQ(esperas, (std::vector<long>{2, 3, 5, 8, 13, 21, 30, 30, 30}));
  EXPECT_EQ(t.ProximaTentativaTexto().size(), 19u);  // dd/mm/yyyy hh:nn:ss
}

TEST(Replicacao, ReplicaQueNaoRespondeNaoSeguraOsEnvios) {
  // A loopback peer that takes the connection and never answers the broker handshake.
  asio::io_context io;
  asio::ip::tcp::acceptor aceitador(io, {asio::ip::make_address("127.0.0.1"), 0});
  const int32_t porta = aceitador.local_endpoint().port();
  asio::ip::tcp::socket mudo(io);
  std::promise<void> aceitou;
  std::thread t([&] {
    asio::error_code ec;
    aceitador.accept(mudo, ec);
    aceitou.set_value();
  });

  TGerenteComunicacao gerente;
  gerente.Canal().Fila()->DefinirEscritor(1);
  TPublicadorTunel pub(gerente, "TunelTeste", "usuario", "senha", nullptr);
  auto criar = std::async(std::launch::async, [&] {
    try {
      return pub.CriarReplicacao("127.0.0.1", porta);
    } catch (const std::exception&) {
      return false;
    }
  });
  ASSERT_EQ(aceitou.get_future().wait_for(10s), std::future_status::ready);
  // While the replica's connection waits, unit data and answers still go, and the status reads.
  pub.Publicar("AvlQuorel", "Processar", "{}");
  pub.Responder("AvlTeste", "TunelQuorel", "Solicitar", "{}");
  EXPECT_EQ(pub.StatusReplicacao("127.0.0.1", porta), "Desconectado");
  EXPECT_EQ(criar.wait_for(0s), std::future_status::timeout) << "the posts waited for the replica";
  EXPECT_FALSE(pub.CriarReplicacao("127.0.0.1", porta));  // one try at a time
  mudo.close();
  EXPECT_FALSE(criar.get());
  EXPECT_EQ(pub.StatusReplicacao("127.0.0.1", porta).rfind("Desconectado - Próx. Tentativa: ", 0), 0u);
  EXPECT_FALSE(pub.CriarReplicacao("127.0.0.1", porta));  // waits its 2 minutes
  EXPECT_EQ(pub.StatusReplicacao("127.0.0.1", 1), "Desconhecido");
  t.join();
}

// The re-import records a line only once the main broker has it: the post waits for the send
// queue to confirm the message (here the writer's part is played by hand), and a message never
// confirmed gives up at its limit, left in the queue to go when it can.
TEST(Replicacao, PublicarConfirmadoEsperaOBrokerConfirmar) {
  TGerenteComunicacao gerente;
  auto fila = gerente.Canal().Fila();
  fila->DefinirEscritor(1);
  TPublicadorTunel pub(gerente, "TunelTeste", "usuario", "senha", nullptr);

  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(pub.PublicarConfirmado("CanQuorel", "Processar", R"({"n":1})", 300ms));
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 300ms);
  EXPECT_EQ(fila->Tamanho(), 1u);

  auto confirmar = std::async(std::launch::async, [&] {
    teste::Esperar([&] { return fila->Tamanho() >= 2; }, 20s, 5ms);
    std::this_thread::sleep_for(100ms);  // not confirmed at once: the post must wait for it
    const auto lote = fila->ProximoLote(10, 1 << 20);
    fila->Confirmar(lote.size());
    return lote.size();
  });
  EXPECT_TRUE(pub.PublicarConfirmado("CanQuorel", "Processar", R"({"n":2})", 20s));
  EXPECT_EQ(confirmar.get(), 2u);
  EXPECT_EQ(fila->Tamanho(), 0u);
}
