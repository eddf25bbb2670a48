// The client's asynchronous proxies against a real PonteCliente over loopback TCP (database of
// the local Firebird server): one pending operation per proxy, the order and identifier errors
// with their texts, a newer request dropping the older answer, the server's exception raised by
// Retrieve_, operations without an answer, the connection wait, the request time-out, and the
// shared wait helper.
#include <asio.hpp>

#include "cliente/base/uEsperaAssincrona.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "tests/servidores/dbclient/servicos_suporte.h"

namespace teste_srv {
namespace {

namespace sda = ServidorDataBase_Async;

class ProxiesAssincronos : public Servicos {
protected:
  const char* Nome() const override { return "cli_proxies_async"; }
  Cliente& Logado() {
    auto& c = NovoCliente();
    EXPECT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
    return c;
  }
  template <class P>
  static bool Respondido(const P& p) {
    return teste::Esperar([&] { return p->AnswerReceived(); });
  }
};

template <class F>
std::string TextoDoErro(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return std::string(NomeClasseExcecao(e)) + ": " + e.what();
  }
  return "nenhum";
}

TEST_F(ProxiesAssincronos, RetrieveDeOutraOperacaoFalhaEAPendenteFica) {
  auto& c = Logado();
  auto p = sda::CoServidorDB_Async::Create(c.canal);
  p->Invoke_GetOperacoes(1);
  EXPECT_EQ(TextoDoErro([&] { p->Retrieve_GetGruposControle(); }),
            "EROAsyncException: Call to Retrieve_GetGruposControle does not match previous call to "
            "Invoke_GetOperacoes.");
  auto ops = p->Retrieve_GetOperacoes();
  ASSERT_TRUE(ops);
  EXPECT_EQ(ops->GetCount(), 1);
  // Read once: the request is gone.
  const std::string id = p->MessageID();
  EXPECT_FALSE(id.empty());
  EXPECT_FALSE(p->AnswerReceived());
  EXPECT_EQ(TextoDoErro([&] { p->Retrieve_GetOperacoes(); }), "EROTimeout: Unknown response id " + id);
  EXPECT_FALSE(p->Busy());
}

TEST_F(ProxiesAssincronos, SoARespostaDoUltimoInvokeSeLe) {
  auto& c = Logado();
  auto p = sda::CoServidorDB_Async::Create(c.canal);
  p->Invoke_GetGruposControle(1);
  ASSERT_TRUE(Respondido(p));  // the first answer is there, unread
  const std::string primeiro = p->MessageID();
  Executar("INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (3, 'A NOVO', 1, 'F')");
  p->Invoke_GetGruposControle(1);
  EXPECT_NE(p->MessageID(), primeiro);
  auto g = p->Retrieve_GetGruposControle();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->GetCount(), 2);  // the second request's answer, with the new group
  EXPECT_EQ(TextoDoErro([&] { p->Retrieve_GetGruposControle(); }).rfind("EROTimeout: Unknown response id ", 0), 0u);

  // Another operation's request replaces the pending one: the older answer cannot be read.
  p->Invoke_GetOperacoes(1);
  p->Invoke_GetGruposControle(1);
  EXPECT_EQ(TextoDoErro([&] { p->Retrieve_GetOperacoes(); }),
            "EROAsyncException: Call to Retrieve_GetOperacoes does not match previous call to "
            "Invoke_GetGruposControle.");
  EXPECT_EQ(p->Retrieve_GetGruposControle()->GetCount(), 2);
}

TEST_F(ProxiesAssincronos, ExcecaoDoServidorSaiNoRetrieveEOProxySegueUtil) {
  auto& c = NovoCliente();
  auto p = sda::CoServidorDB_Async::Create(c.canal);
  p->Invoke_GetOperacoes(1);  // no session yet: the server refuses the call
  ASSERT_TRUE(Respondido(p));
  const std::string erro = TextoDoErro([&] { p->Retrieve_GetOperacoes(); });
  EXPECT_NE(erro, "nenhum");
  EXPECT_EQ(erro.find("Unknown response id"), std::string::npos) << erro;
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  p->Invoke_GetOperacoes(1);
  ASSERT_TRUE(p->Retrieve_GetOperacoes());
}

TEST_F(ProxiesAssincronos, OperacaoSemRespostaNaoDeixaNadaPorLer) {
  auto& c = Logado();
  auto p = sda::CoServidorDB_Async::Create(c.canal);
  p->Invoke_GetOperacoes(1);
  const std::string antes = p->MessageID();
  p->Invoke_AlterouVeiculosOperacao();  // no parameters, no answer
  EXPECT_NE(p->MessageID(), antes);
  // A synchronous round trip after it: whatever the server did with it is over.
  EXPECT_TRUE(c.db.GetOperacoes(1));
  EXPECT_FALSE(p->AnswerReceived());
  // The pending operation is still GetOperacoes, but its request is no longer this proxy's.
  EXPECT_EQ(TextoDoErro([&] { p->Retrieve_GetOperacoes(); }), "EROTimeout: Unknown response id " + p->MessageID());

  // The same through the login service: registration for events, nothing to read.
  auto l = sda::CoServiceLogin_Async::Create(c.canal);
  l->Invoke_EventoRastreamento(true);
  l->Invoke_Ping();
  EXPECT_TRUE(sda::CoServiceLogin_Async::Create(c.canal) != l);  // every Create gives a new proxy
  ASSERT_TRUE(Respondido(l));
  l->Retrieve_Ping();
}

TEST_F(ProxiesAssincronos, ProxyLiberadoDescartaARespostaQueChega) {
  auto& c = Logado();
  for (int i = 0; i < 20; ++i) {
    auto p = sda::CoServidorDB_Async::Create(c.canal);
    p->Invoke_GetGruposControle(1);
  }  // released with their requests under way
  auto p = sda::CoServidorDB_Async::Create(c.canal);
  p->Invoke_GetGruposControle(1);
  EXPECT_EQ(p->Retrieve_GetGruposControle()->GetCount(), 1);
}

TEST_F(ProxiesAssincronos, AjudanteDeEsperaLeARespostaComOuSemMensagens) {
  auto& c = Logado();
  auto p = sda::CoServidorDB_Async::Create(c.canal);
  for (auto modo : {cliente::EsperaMensagens::Sem, cliente::EsperaMensagens::Com}) {
    p->Invoke_GetGruposControle(1);
    auto g = cliente::AguardarERecuperar(*p, std::chrono::milliseconds(10), modo,
                                         [](sda::IServidorDB_Async& x) { return x.Retrieve_GetGruposControle(); });
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetCount(), 1);
  }
}

TEST(ProxiesAssincronosSemServidor, SemConexaoENemResposta) {
  // Nothing listens: after the connection wait, "No connection available"; the proxy unchanged.
  {
    remoto::Canal canal({.Host = "127.0.0.1",
                         .Porta = static_cast<uint16_t>(teste::PortaLivre()),
                         .TempoLimite = std::chrono::seconds(20),
                         .TempoConexao = std::chrono::milliseconds(200),
                         .ReconexaoAutomatica = false});
    auto p = sda::CoServidorDB_Async::Create(canal);
    EXPECT_EQ(TextoDoErro([&] { p->Invoke_GetOperacoes(1); }), "EROException: No connection available");
    EXPECT_EQ(p->MessageID(), "");
    EXPECT_FALSE(p->AnswerReceived());
  }
  // A server that takes the connection and never answers: Retrieve_ waits the request time-out,
  // then the request is forgotten while the pending operation stays.
  asio::io_context io;
  asio::ip::tcp::acceptor mudo(io, {asio::ip::make_address("127.0.0.1"), 0});
  remoto::Canal canal(
      {.Host = "127.0.0.1", .Porta = mudo.local_endpoint().port(), .TempoLimite = std::chrono::milliseconds(300)});
  auto p = sda::CoServidorDB_Async::Create(canal);
  p->Invoke_GetOperacoes(1);
  EXPECT_FALSE(p->AnswerReceived());
  EXPECT_FALSE(cliente::AguardarResposta(*p, std::chrono::milliseconds(10)));
  EXPECT_EQ(TextoDoErro([&] { p->Retrieve_GetOperacoes(); }), "EROTimeout: Timeout waiting for response");
  EXPECT_EQ(TextoDoErro([&] { p->Retrieve_GetOperacoes(); }), "EROTimeout: Unknown response id " + p->MessageID());
  EXPECT_EQ(TextoDoErro([&] { p->Retrieve_GetGruposControle(); }),
            "EROAsyncException: Call to Retrieve_GetGruposControle does not match previous call to "
            "Invoke_GetOperacoes.");
}

}  // namespace
}  // namespace teste_srv
