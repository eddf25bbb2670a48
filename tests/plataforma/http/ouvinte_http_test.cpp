// The HTTP listener of the SOAP services: its time limits against a slow service and a silent
// caller, over loopback.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "plataforma/http/ouvinte_http.h"
#include "plataforma/http/soap.h"

namespace {

using namespace plataforma::http;
using namespace std::chrono_literals;

ConfigOuvinteHttp Config(std::chrono::milliseconds limite) {
  ConfigOuvinteHttp c;
  c.TempoLimite = limite;
  c.Threads = 2;
  return c;
}

// A service that takes longer than the limit for a request to arrive still gets its answer to
// the caller: the limit is the caller's, and the connection is not closed under the handler.
TEST(OuvinteHttp, ServicoMaisLentoQueOLimiteAindaResponde) {
  std::atomic<int> chamadas{0};
  OuvinteHttp o(Config(200ms), [&](const RequisicaoHttp& r) {
    ++chamadas;
    std::this_thread::sleep_for(700ms);  // the service's own work (a slow database), not a wait in the test
    return RespostaHttp{200, "text/xml; charset=utf-8", "<ok>" + r.Corpo + "</ok>", {}};
  });
  o.Iniciar();
  CanalHttp canal;
  canal.TargetUrl = "http://127.0.0.1:" + std::to_string(o.Porta()) + "/servico";
  canal.TempoRecebimento = 5000ms;
  CanalHttp::Resposta r = canal.Postar("eco", "urn:teste#Eco");
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(r.Corpo, "<ok>eco</ok>");
  EXPECT_EQ(chamadas, 1);
}

// A caller that sends half a head and then nothing is dropped once the limit has passed, and the
// handler never runs for it.
TEST(OuvinteHttp, ChamadorSilenciosoECortadoNoLimite) {
  std::atomic<int> chamadas{0};
  OuvinteHttp o(Config(200ms), [&](const RequisicaoHttp&) {
    ++chamadas;
    return RespostaHttp{};
  });
  o.Iniciar();
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(o.Porta());
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  const char meio[] = "POST /servico HTTP/1.1\r\nHost: x\r\n";
  ASSERT_EQ(::send(s, meio, sizeof meio - 1, 0), static_cast<ssize_t>(sizeof meio - 1));
  // Wait for the listener to close the connection (end of stream), up to well past the limit.
  const auto inicio = std::chrono::steady_clock::now();
  pollfd p{s, POLLIN, 0};
  char b[64];
  ssize_t lidos = -1;
  if (::poll(&p, 1, 5000) == 1) lidos = ::recv(s, b, sizeof b, 0);
  const auto decorrido = std::chrono::steady_clock::now() - inicio;
  ::close(s);
  EXPECT_EQ(lidos, 0) << "the connection should end without an answer";
  EXPECT_GE(decorrido, 150ms);
  EXPECT_LT(decorrido, 4s);
  EXPECT_EQ(chamadas, 0);
}

}  // namespace
