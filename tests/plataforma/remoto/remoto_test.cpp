// Channel, server, sessions and events over loopback TCP.
#include <algorithm>
#include <asio.hpp>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <chrono>
#include <random>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "contrato/Teste_Intf_Remoto.h"
#include "contrato/Teste_Async.h"
#include "contrato/Teste_Invk.h"
#include "contrato/ServidorDataBase_Invk.h"
#include "contrato/Unidades.h"
#include "plataforma/remoto/medida.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/tls.h"

using namespace std::chrono_literals;
using ServidorDataBase_Intf::ExceptionSession;

namespace {

// n bytes of a pattern that repeats every 4,093 bytes (a prime, so no power-of-two buffer lines
// up with it): a piece lost, doubled or shifted on the way shows in the comparison.
std::string Bloco(size_t n) {
  static const std::string periodo = [] {
    std::string p(4093, '\0');
    for (size_t i = 0; i < p.size(); ++i) p[i] = char('!' + (i * 7) % 90);
    return p;
  }();
  std::string s;
  s.reserve(n);
  while (s.size() < n) s.append(periodo, 0, std::min(periodo.size(), n - s.size()));
  return s;
}

// Counts its calls (so a test sees whether an invoker ran) and holds Lento until released or
// its time is up, so the tests order calls by what the server did, never by sleeping.
class Impl : public Teste_Intf::IServicoTeste, public Teste_Intf::IServicoLivre {
public:
  bool Entrar() override { return true; }
  std::string Eco(const std::string& t) override {
    ++ecos;
    return t;
  }
  int32_t Lento(int32_t ms) override {
    ++lentos;
    std::unique_lock l(m);
    cv.wait_for(l, std::chrono::milliseconds(ms), [&] { return liberado; });
    return ms;
  }
  std::string Bloco(int32_t bytes) override { return ::Bloco(static_cast<size_t>(bytes)); }
  void Liberar() {
    {
      std::lock_guard l(m);
      liberado = true;
    }
    cv.notify_all();
  }
  std::atomic<int> ecos{0}, lentos{0};

private:
  std::mutex m;
  std::condition_variable cv;
  bool liberado = false;
};

struct Servidor {
  explicit Servidor(bool semSessao = false, uint16_t porta = 0,
                    const std::function<void(remoto::ConfigServidor&)>& ajustar = {},
                    const std::function<void(remoto::Servidor&)>& registrar = {}) {
    contrato::RegistrarUnidades();
    remoto::ConfigServidor c;
    c.Porta = porta;
    c.PermitirSemSessao = semSessao;
    c.Log = [this](std::string_view l) {
      std::lock_guard g(m);
      log.emplace_back(l);
    };
    if (ajustar) ajustar(c);
    s = std::make_unique<remoto::Servidor>(c);
    Teste_Intf::TServicoTeste_Invoker::Registrar(*s, [i = impl] { return i; });
    Teste_Intf::TServicoLivre_Invoker::Registrar(*s, [i = impl] { return i; });
    if (registrar) registrar(*s);  // may replace the services above
    s->Iniciar();
  }
  std::unique_ptr<remoto::Canal> Canal(std::chrono::milliseconds tempoLimite = 20s) {
    remoto::ConfigCanal c;
    c.Porta = s->Porta();
    c.TempoLimite = tempoLimite;
    c.IntervaloReconexao = 100ms;
    return std::make_unique<remoto::Canal>(c);
  }
  std::vector<std::string> Log() {
    std::lock_guard g(m);
    return log;
  }
  bool NoLog(const std::string& trecho) {
    std::lock_guard g(m);
    for (auto& l : log)
      if (l.find(trecho) != std::string::npos) return true;
    return false;
  }
  std::shared_ptr<Impl> impl = std::make_shared<Impl>();
  std::mutex m;
  std::vector<std::string> log;
  std::unique_ptr<remoto::Servidor> s;
};

template <class F>
std::string Erro(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(QuadroRemoto, DecodificaOQueCodificaERecusaEntradasRuins) {
  remoto::Quadro q;
  q.Tipo = remoto::TipoQuadro::Requisicao;
  q.Id = 7;
  q.ClientId = "{X}";
  q.Biblioteca = "ServidorDataBase";
  q.Interface = "ServidorDB";
  q.Nome = "Ping";
  q.Valores = std::string("\x01\x02", 2);
  std::string f = remoto::Codificar(q);
  auto n = remoto::LerPrefixo(reinterpret_cast<const unsigned char*>(f.data()), 1 << 20);
  ASSERT_EQ(n, f.size() - 4);
  auto d = remoto::DecodificarCorpo(std::string_view(f).substr(4));
  EXPECT_EQ(d.Id, 7u);
  EXPECT_EQ(d.Interface, "ServidorDB");
  EXPECT_EQ(d.Nome, "Ping");
  EXPECT_EQ(d.Valores, q.Valores);

  const unsigned char quatroGB[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_THROW(remoto::LerPrefixo(quatroGB, remoto::kTamanhoMaximoPadrao), EQuadroInvalido);
  const unsigned char curto[4] = {2, 0, 0, 0};
  EXPECT_THROW(remoto::LerPrefixo(curto, remoto::kTamanhoMaximoPadrao), EQuadroInvalido);
  std::string corpo = f.substr(4);
  for (size_t corte : {size_t(0), size_t(1), size_t(5), size_t(9), corpo.size() - 6})
    EXPECT_THROW(remoto::DecodificarCorpo(std::string_view(corpo).substr(0, corte)), EQuadroInvalido) << corte;
  std::string versao = corpo;
  versao[0] = 9;
  EXPECT_THROW(remoto::DecodificarCorpo(versao), EQuadroInvalido);
  std::string tipo = corpo;
  tipo[1] = 42;
  EXPECT_THROW(remoto::DecodificarCorpo(tipo), EQuadroInvalido);
}

// A large answer goes out as its header and its values apart, and is read in place on arrival:
// the header alone must say what the whole frame says, for every kind.
TEST(QuadroRemoto, CabecalhoAParteDizOMesmoQueOQuadroInteiro) {
  struct Caso {
    remoto::TipoQuadro tipo;
    std::string valores;
  };
  const Caso casos[] = {{remoto::TipoQuadro::Requisicao, std::string("\x05\x00\x00\x00"
                                                                     "abcde",
                                                                     9)},
                        {remoto::TipoQuadro::Resposta, std::string(70000, 'v')},
                        {remoto::TipoQuadro::Evento, ""},
                        {remoto::TipoQuadro::Erro, ""},
                        {remoto::TipoQuadro::Vincular, ""}};
  for (const auto& c : casos) {
    remoto::Quadro q;
    q.Tipo = c.tipo;
    q.Id = 0x01020304;
    q.ClientId = "{C}";
    q.Biblioteca = "Teste";
    q.Interface = "ServicoTeste";
    q.Nome = "BlocoResponse";
    q.ClasseErro = "EROException";
    q.MensagemErro = "falhou";
    q.Valores = c.valores;
    const std::string inteiro = remoto::Codificar(q);
    const std::string cabecalho = remoto::CodificarCabecalho(q, c.valores.size());
    EXPECT_EQ(cabecalho + c.valores, inteiro) << int(c.tipo);
    const auto* bytes = reinterpret_cast<const unsigned char*>(inteiro.data());
    ASSERT_EQ(remoto::LerPrefixo(bytes, UINT32_MAX), inteiro.size() - 4) << int(c.tipo);
    const auto id = remoto::LerIdentificacao(bytes + 4);
    EXPECT_EQ(id.Versao, remoto::kVersao);
    EXPECT_EQ(id.Tipo, uint8_t(c.tipo));
    EXPECT_EQ(id.Id, 0x01020304u);
    size_t inicio = 0;
    const auto d = remoto::DecodificarCabecalho(std::string_view(inteiro).substr(4), inicio);
    EXPECT_EQ(inicio, cabecalho.size() - 4) << int(c.tipo);
    EXPECT_TRUE(d.Valores.empty()) << "the header decoder copied the values";
    const auto todo = remoto::DecodificarCorpo(std::string_view(inteiro).substr(4));
    EXPECT_EQ(todo.Valores, c.valores);
    EXPECT_EQ(d.Nome, todo.Nome);
    EXPECT_EQ(d.MensagemErro, todo.MensagemErro);
  }
}

// A large text or binary handed to the writer is kept whole and sent from where it was; on
// arrival the last value, when large, is handed over in the buffer the frame came in. Neither
// changes a byte: the pieces make the very message the plain writer makes, and every layout
// reads back the same, whether or not the large value is last.
TEST(QuadroRemoto, ValoresGrandesViajamSemCopiaEIguais) {
  const std::string grande = Bloco(300000), outro = Bloco(70000), pequeno = "p";
  struct Caso {
    const char* nome;
    std::function<void(remoto::EscritorValores&, bool mover)> escrever;
    std::function<void(remoto::LeitorValores&)> ler;
  };
  auto texto = [](remoto::EscritorValores& e, const std::string& v, bool mover) {
    if (mover)
      e.Texto(std::string(v));
    else
      e.Texto(v);
  };
  const Caso casos[] = {
      {"large text last",
       [&](auto& e, bool m) {
         e.Inteiro(7);
         texto(e, grande, m);
       },
       [&](auto& l) {
         EXPECT_EQ(l.Inteiro(), 7);
         EXPECT_TRUE(l.Texto() == grande);
       }},
      {"large text then more values",
       [&](auto& e, bool m) {
         texto(e, grande, m);
         texto(e, pequeno, m);
         e.Inteiro(9);
       },
       [&](auto& l) {
         EXPECT_TRUE(l.Texto() == grande);
         EXPECT_EQ(l.Texto(), pequeno);
         EXPECT_EQ(l.Inteiro(), 9);
       }},
      {"two large values, binary last",
       [&](auto& e, bool m) {
         texto(e, outro, m);
         std::optional<std::string> b = grande;
         if (m)
           e.Binario(std::move(b));
         else
           e.Binario(b);
       },
       [&](auto& l) {
         EXPECT_TRUE(l.Texto() == outro);
         auto b = l.Binario();
         ASSERT_TRUE(b.has_value());
         EXPECT_TRUE(*b == grande);
       }},
      {"small text last",
       [&](auto& e, bool m) {
         texto(e, grande, m);
         texto(e, pequeno, m);
       },
       [&](auto& l) {
         EXPECT_TRUE(l.Texto() == grande);
         EXPECT_EQ(l.Texto(), pequeno);
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    remoto::EscritorValores simples, guardando;
    c.escrever(simples, false);
    c.escrever(guardando, true);
    const std::string esperado = simples.Dados();
    ASSERT_EQ(guardando.Tamanho(), esperado.size());
    std::string juntado;
    for (const auto& f : guardando.Fatias()) juntado.append(*f.dono, f.inicio, f.tamanho);
    EXPECT_TRUE(juntado == esperado) << "the pieces differ from the plain message";
    remoto::Resposta r(std::string("cabecalho") + esperado, 9);
    c.ler(r.Leitor());
    EXPECT_NO_THROW(r.Leitor().Fim());
  }

  // No copy on either side: the server sends the text it was handed; the client hands over the
  // buffer the frame arrived in.
  std::string moverServidor = grande;
  const char* original = moverServidor.data();
  remoto::EscritorValores e;
  e.Inteiro(1);
  e.Texto(std::move(moverServidor));
  const auto fatias = e.Fatias();
  ASSERT_EQ(fatias.size(), 2u);
  EXPECT_EQ(fatias[1].dono->data(), original);
  std::string corpo = "cabecalho";
  corpo.append(*fatias[0].dono).append(*fatias[1].dono);
  const char* chegada = corpo.data();
  remoto::Resposta r(std::move(corpo), 9);
  EXPECT_EQ(r.Leitor().Inteiro(), 1);
  const std::string lido = r.Leitor().Texto();
  EXPECT_EQ(lido.data(), chegada) << "the answer's text was copied on the caller's thread";
  EXPECT_TRUE(lido == grande);
  EXPECT_NO_THROW(r.Leitor().Fim());
}

TEST(ServidorRemoto, SessaoConferidaAntesDoInvocador) {
  Servidor sv;
  auto canal = sv.Canal();
  Teste_Intf::TServicoTeste_Proxy p(*canal);
  EXPECT_THROW(p.Eco("x"), EROSessionNotFound);
  EXPECT_EQ(sv.impl->ecos, 0) << "the invoker ran for a call without a session";
  EXPECT_TRUE(p.Entrar());  // opens the session
  EXPECT_EQ(p.Eco("olá"), "olá");
  EXPECT_EQ(sv.impl->ecos, 1);
  // Session-less operations are off by default.
  Teste_Intf::TServicoLivre_Proxy livre(*canal);
  EXPECT_NE(Erro([&] { livre.Eco("x"); }).find("turned off"), std::string::npos);
  EXPECT_EQ(sv.impl->ecos, 1);
  // Unknown operation: the invoker's text.
  remoto::EscritorValores e;
  try {
    canal->Chamar("Teste", "ServicoTeste", "Foo", e);
    FAIL();
  } catch (const EROException& x) {
    EXPECT_STREQ(x.what(), "Unknown method Foo for interface ServicoTeste");
  }
}

// The application's rights check runs on every call that needs a session, before the invoker,
// with the operation's name; what it raises is what the caller gets.
TEST(ServidorRemoto, VerificacaoDaSessaoRecusaAntesDoInvocador) {
  std::mutex m;
  std::vector<std::string> vistas;
  Servidor sv(false, 0, {}, [&](remoto::Servidor& s) {
    s.DefinirVerificacaoSessao([&](remoto::Sessao& sessao, const remoto::Chamada& c) {
      {
        std::lock_guard g(m);
        vistas.push_back(c.Interface() + "." + c.Operacao());
      }
      if (!sessao.Valor("LOGIN").Booleano()) throw ExceptionSession("Sem permissão para " + c.Operacao());
    });
  });
  ServidorDataBase_Intf::RegistrarRemoto();
  auto canal = sv.Canal();
  Teste_Intf::TServicoTeste_Proxy p(*canal);
  ASSERT_TRUE(p.Entrar());  // opening a session is not checked
  try {
    p.Eco("x");
    ADD_FAILURE() << "the check did not refuse";
  } catch (const ExceptionSession& e) {
    EXPECT_STREQ(e.what(), "Sem permissão para Eco");
  }
  EXPECT_EQ(sv.impl->ecos, 0) << "the invoker ran although the check refused the session";
  sv.s->Sessoes().Procurar(canal->ClientId())->DefinirValor("login", contrato::Variant(true));
  EXPECT_EQ(p.Eco("y"), "y");
  EXPECT_EQ(sv.impl->ecos, 1);
  std::lock_guard g(m);
  EXPECT_EQ(vistas, (std::vector<std::string>{"ServicoTeste.Eco", "ServicoTeste.Eco"}));
}

TEST(ServidorRemoto, SemSessaoQuandoConfigurado) {
  Servidor sv(true);
  auto canal = sv.Canal();
  Teste_Intf::TServicoLivre_Proxy livre(*canal);
  EXPECT_EQ(livre.Eco("a"), "a");
}

// A frame that cannot be read closes only its own connection, with a log line.
TEST(ServidorRemoto, QuadroMalformadoFechaSoAquelaConexao) {
  Servidor sv;
  auto canal = sv.Canal();
  Teste_Intf::TServicoTeste_Proxy p(*canal);
  ASSERT_TRUE(p.Entrar());
  std::mt19937 rnd(1);
  std::vector<std::string> ruins = {std::string("\xFF\xFF\xFF\xFF", 4),
                                    std::string("\x08\x00\x00\x00\x07\x01\x00\x00\x00\x00\x00\x00", 12)};
  std::string aleatorio(64, 0);
  for (auto& c : aleatorio) c = char(rnd());
  ruins.push_back(aleatorio);
  for (auto& bytes : ruins) {
    asio::io_context io;
    asio::ip::tcp::socket s(io);
    s.connect({asio::ip::make_address("127.0.0.1"), sv.s->Porta()});
    asio::write(s, asio::buffer(bytes));
    char b;
    asio::error_code ec;
    s.read_some(asio::buffer(&b, 1), ec);  // the server closes it
    EXPECT_TRUE(ec) << "connection left open";
    EXPECT_EQ(p.Eco("ainda"), "ainda");
  }
  auto log = sv.Log();
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.front().find("connection closed"), std::string::npos) << log.front();
}

// Short calls are answered while a long one holds a worker: the long one is still unanswered
// when they come back, and answers once it is let go.
TEST(ServidorRemoto, ChamadasCurtasRespondemDuranteUmaLonga) {
  Servidor sv;
  auto canal = sv.Canal();
  Teste_Intf::TServicoTeste_Proxy p(*canal);
  ASSERT_TRUE(p.Entrar());
  Teste_Intf::TServicoTeste_AsyncProxy a(*canal);
  auto longa = a.Invoke_Lento(60000);
  ASSERT_TRUE(teste::Esperar([&] { return sv.impl->lentos == 1; }));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p.Eco("progresso"), "progresso");
  EXPECT_FALSE(longa.Pronta());
  sv.impl->Liberar();
  EXPECT_EQ(a.Retrieve_Lento(longa), 60000);
}

TEST(ServidorRemoto, ServidorMortoFalhaPendentesECanalReconecta) {
  auto sv = std::make_unique<Servidor>();
  const uint16_t porta = sv->s->Porta();
  auto canal = sv->Canal();
  Teste_Intf::TServicoTeste_Proxy p(*canal);
  ASSERT_TRUE(p.Entrar());
  Teste_Intf::TServicoTeste_AsyncProxy a(*canal);
  auto lenta = a.Invoke_Lento(1500);
  ASSERT_TRUE(teste::Esperar([&] { return sv->impl->lentos == 1; }));  // under way on the server
  std::thread matar([&] { sv.reset(); });
  try {
    a.Retrieve_Lento(lenta);
    FAIL() << "pending call answered after the server died";
  } catch (const ERONetworkError& e) {
    EXPECT_NE(std::string(e.what()).find("lost"), std::string::npos) << e.what();
  }
  matar.join();
  EXPECT_THROW(p.Eco("x"), ERONetworkError);
  Servidor volta(false, porta);
  EXPECT_TRUE(teste::Esperar(
      [&] {
        try {
          return p.Entrar() && p.Eco("de volta") == "de volta";
        } catch (const ERONetworkError&) {
          return false;
        }
      },
      10s, 100ms));
}

// A service built one operation at a time: what it implements answers, the rest answers
// "<Service>.<Operation> not implemented"; its factory hands each call's instance the session.
TEST(ServidorRemoto, ServicoPorPartesRespondeNaoImplementado) {
  struct SoEco : Teste_Intf::TServicoTeste_Base {
    explicit SoEco(std::shared_ptr<remoto::Sessao> s) : sessao(std::move(s)) {}
    bool Entrar() override { return true; }
    std::string Eco(const std::string& t) override { return t + "@" + sessao->Id(); }
    std::shared_ptr<remoto::Sessao> sessao;
  };
  Servidor sv(false, 0, {}, [](remoto::Servidor& s) {
    Teste_Intf::TServicoTeste_Invoker::Registrar(
        s, [](remoto::Chamada& c) { return std::make_shared<SoEco>(c.SessaoCompartilhada()); });
  });
  auto canal = sv.Canal();
  Teste_Intf::TServicoTeste_Proxy p(*canal);
  ASSERT_TRUE(p.Entrar());
  EXPECT_EQ(p.Eco("a"), "a@" + canal->ClientId());
  EXPECT_EQ(Erro([&] { p.Lento(1); }), "ServicoTeste.Lento not implemented");
  Teste_Intf::TServicoTeste_AsyncProxy a(*canal);
  auto c = a.Invoke_Lento(1);
  EXPECT_EQ(Erro([&] { a.Retrieve_Lento(c); }), "ServicoTeste.Lento not implemented");
  EXPECT_EQ(p.Eco("b"), "b@" + canal->ClientId());  // the channel and session carry on
  EXPECT_EQ(sv.impl->lentos, 0);
}

// An answer that cannot be written as a message: the call gets the error as its answer, the
// server's owner is told once with the component's name, and the session carries on; any other
// failure of an operation is no message write error.
TEST(ServidorRemoto, ErroDeEscritaDaMensagemRespondeEAvisaODono) {
  struct Escrita : Teste_Intf::TServicoTeste_Base {
    bool Entrar() override { return true; }
    std::string Eco(const std::string& t) override {
      if (t == "escrita") throw EROMessageWriteException("Text too large for a message");
      if (t == "outro") throw EROException("outra falha");
      return t;
    }
  };
  std::mutex m;
  std::vector<std::string> avisos;
  Servidor sv(
      false, 0,
      [&](remoto::ConfigServidor& c) {
        c.AoErroEscritaMensagem = [&](std::string_view componente, const std::exception& e) {
          std::lock_guard g(m);
          avisos.push_back(std::string(componente) + ": " + e.what());
        };
      },
      [](remoto::Servidor& s) {
        Teste_Intf::TServicoTeste_Invoker::Registrar(s, [](remoto::Chamada&) { return std::make_shared<Escrita>(); });
      });
  auto canal = sv.Canal();
  Teste_Intf::TServicoTeste_Proxy p(*canal);
  ASSERT_TRUE(p.Entrar());
  EXPECT_EQ(Erro([&] { p.Eco("escrita"); }), "Text too large for a message");
  EXPECT_EQ(Erro([&] { p.Eco("outro"); }), "outra falha");
  EXPECT_EQ(p.Eco("segue"), "segue");
  std::lock_guard g(m);
  EXPECT_EQ(avisos, std::vector<std::string>{"ROMessage: Text too large for a message"});
}

// Two calls of one operation through one asynchronous proxy, from two threads at once, each
// collect their own answer; so do two collected in the opposite order on one thread.
TEST(ServidorRemoto, ProxyAssincronoGuardaCadaChamada) {
  Servidor sv;
  auto canal = sv.Canal();
  ASSERT_TRUE(Teste_Intf::TServicoTeste_Proxy(*canal).Entrar());
  Teste_Intf::TServicoTeste_AsyncProxy a(*canal);
  std::atomic<int> iniciadas{0};
  auto chamar = [&](int32_t ms, int32_t& resposta) {
    auto c = a.Invoke_Lento(ms);
    ++iniciadas;
    teste::Esperar([&] { return iniciadas == 2; });  // both started before either is collected
    resposta = a.Retrieve_Lento(c);
  };
  int32_t r1 = 0, r2 = 0;
  {
    std::jthread t1([&] { chamar(40001, r1); }), t2([&] { chamar(40002, r2); });
    ASSERT_TRUE(teste::Esperar([&] { return sv.impl->lentos == 2; }));
    sv.impl->Liberar();
  }
  EXPECT_EQ(r1, 40001);
  EXPECT_EQ(r2, 40002);
  auto primeira = a.Invoke_Lento(7), segunda = a.Invoke_Lento(8);
  EXPECT_EQ(a.Retrieve_Lento(segunda), 8);
  EXPECT_EQ(a.Retrieve_Lento(primeira), 7);
  // A handle is collected once, and only by its own operation.
  EXPECT_THROW(a.Retrieve_Lento(primeira), EROException);
  auto eco = a.Invoke_Eco("e");
  EXPECT_THROW(a.Retrieve_Lento(eco), EROException);
}

// Each asynchronous call has its own time-out: a report may take longer than the channel's
// limit for ordinary calls, and a call may be given less.
TEST(ServidorRemoto, TempoLimitePorChamada) {
  Servidor sv;
  auto canal = sv.Canal(300ms);
  ASSERT_TRUE(Teste_Intf::TServicoTeste_Proxy(*canal).Entrar());
  Teste_Intf::TServicoTeste_AsyncProxy a(*canal);
  auto relatorio = a.Invoke_Lento(1200, 30s);  // answers after 1.2 s, four times the channel's limit
  EXPECT_EQ(a.Retrieve_Lento(relatorio), 1200);
  auto curta = a.Invoke_Lento(60000, 200ms);
  EXPECT_NE(Erro([&] { a.Retrieve_Lento(curta); }).find("within its time-out"), std::string::npos);
  sv.impl->Liberar();
  EXPECT_EQ(Teste_Intf::TServicoTeste_Proxy(*canal).Eco("ok"), "ok");
}

// The process's account of its answered calls: each counted once, its time running from the
// queueing to the answer, so it covers at least what the server held the call for; a call given
// up before its answer came is not counted when the answer does come.
TEST(ServidorRemoto, MedidaSomaAsChamadasRespondidas) {
  Servidor sv;
  auto canal = sv.Canal();
  Teste_Intf::TServicoTeste_Proxy p(*canal);
  ASSERT_TRUE(p.Entrar());
  const auto antes = remoto::MedidaDoProcesso();
  EXPECT_EQ(antes.Pendentes, 0u);
  EXPECT_EQ(p.Lento(150), 150);  // the server holds it 150 ms (nothing releases it)
  EXPECT_EQ(p.Eco("x"), "x");
  const auto depois = remoto::MedidaDoProcesso();
  EXPECT_EQ(depois.Chamadas, antes.Chamadas + 2);
  EXPECT_GE(depois.Tempo - antes.Tempo, 150ms);
  Teste_Intf::TServicoTeste_AsyncProxy a(*canal);
  auto curta = a.Invoke_Lento(60000, 100ms);
  EXPECT_EQ(remoto::MedidaDoProcesso().Pendentes, 1u);
  EXPECT_NE(Erro([&] { a.Retrieve_Lento(curta); }).find("time-out"), std::string::npos);
  sv.impl->Liberar();
  EXPECT_EQ(p.Eco("y"), "y");
  const auto fim = remoto::MedidaDoProcesso();
  EXPECT_EQ(fim.Chamadas, depois.Chamadas + 1);
  EXPECT_EQ(fim.Pendentes, 0u);
}

// What the session-removal hook saw.
struct Remocoes {
  std::mutex m;
  std::vector<std::string> vistas;  // "<id> <reason> <CODIGOUSUARIO>"
  remoto::GerenteSessoes::AoRemoverSessao Gancho() {
    return [this](remoto::Sessao& s, remoto::MotivoRemocao motivo) {
      std::lock_guard g(m);
      vistas.push_back(s.Id() + (motivo == remoto::MotivoRemocao::Expirada ? " expirada " : " removida ") +
                       std::to_string(s.Valor("CODIGOUSUARIO").Inteiro()));
    };
  }
  std::vector<std::string> Lista() {
    std::lock_guard g(m);
    return vistas;
  }
};

// A session idle longer than the layer's time-out leaves with the hook told (its values still
// readable, for the logout row); the next call finds no session.
TEST(SessoesRemotas, OciosaExpiraEAvisaOGancho) {
  Remocoes r;
  Servidor sv(false, 0, [&](remoto::ConfigServidor& c) {
    c.TempoSessao = 300ms;
    c.AoRemoverSessao = r.Gancho();
  });
  auto canal = sv.Canal();
  Teste_Intf::TServicoTeste_Proxy p(*canal);
  ASSERT_TRUE(p.Entrar());
  sv.s->Sessoes().Procurar(canal->ClientId())->DefinirValor("CODIGOUSUARIO", contrato::Variant(int32_t(7)));
  ASSERT_TRUE(teste::Esperar([&] { return !r.Lista().empty(); }));  // the server's own sweep
  EXPECT_EQ(r.Lista(), std::vector<std::string>{canal->ClientId() + " expirada 7"});
  EXPECT_EQ(sv.s->Sessoes().Quantidade(), 0u);
  EXPECT_THROW(p.Eco("x"), EROSessionNotFound);
}

// Expiry off (an application server with its own session rule): idle sessions stay until the
// owner removes them, and a removal tells the hook why.
TEST(SessoesRemotas, SemExpiracaoQuandoDesligadaERemocaoAvisada) {
  Remocoes r;
  Servidor sv(false, 0, [&](remoto::ConfigServidor& c) {
    c.TempoSessao = 0ms;
    c.AoRemoverSessao = r.Gancho();
  });
  auto canal = sv.Canal();
  Teste_Intf::TServicoTeste_Proxy p(*canal);
  ASSERT_TRUE(p.Entrar());
  const auto entrou = std::chrono::steady_clock::now();
  teste::Esperar([&] { return std::chrono::steady_clock::now() - entrou > 50ms; });
  EXPECT_EQ(sv.s->Sessoes().Expirar(), 0u);
  EXPECT_EQ(p.Eco("ainda"), "ainda");
  EXPECT_TRUE(r.Lista().empty());
  sv.s->Sessoes().Remover(canal->ClientId());
  EXPECT_EQ(r.Lista(), std::vector<std::string>{canal->ClientId() + " removida 0"});
  EXPECT_THROW(p.Eco("x"), EROSessionNotFound);
}

// The login service of the application server reduced to what a session that never logged in
// meets: Logout destroys it (no logout time to write), TimeOutSessao renews only a logged one.
struct LoginSoSessao : ServidorDataBase_Intf::TServiceLogin_Base {
  explicit LoginSoSessao(remoto::Chamada& c) : chamada(c) {}
  void Logout() override {
    ++logouts;
    chamada.ServidorAtual().Sessoes().Remover(chamada.SessaoAtual()->Id());
  }
  void TimeOutSessao() override {
    ++renovacoes;
    if (chamada.SessaoAtual()->Valor("LOGIN").Booleano())
      chamada.SessaoAtual()->DefinirValor("TimeOut", contrato::Variant::DeDataHora(1.0));
  }
  remoto::Chamada& chamada;
  static inline std::atomic<int> logouts{0}, renovacoes{0};
};

// Logout and TimeOutSessao reach the application's implementation on a session that never
// logged in (the platform makes the session on the first call), even with a rights check that
// refuses such sessions; the rest of the login service is not implemented here.
TEST(SessoesRemotas, LogoutETimeOutSessaoSemLoginChegamAImplementacao) {
  LoginSoSessao::logouts = 0;
  LoginSoSessao::renovacoes = 0;
  Remocoes r;
  Servidor sv(
      false, 0, [&](remoto::ConfigServidor& c) { c.AoRemoverSessao = r.Gancho(); },
      [](remoto::Servidor& s) {
        ServidorDataBase_Intf::TServiceLogin_Invoker::Registrar(
            s, [](remoto::Chamada& c) { return std::make_shared<LoginSoSessao>(c); });
        s.DefinirVerificacaoSessao([](remoto::Sessao& sessao, const remoto::Chamada&) {
          if (!sessao.Valor("LOGIN").Booleano()) throw ExceptionSession("Usuário não identificado");
        });
      });
  ServidorDataBase_Intf::RegistrarRemoto();
  auto canal = sv.Canal();
  ServidorDataBase_Intf::TServiceLogin_Proxy p(*canal);
  EXPECT_NO_THROW(p.TimeOutSessao());
  EXPECT_EQ(LoginSoSessao::renovacoes, 1);
  auto sessao = sv.s->Sessoes().Procurar(canal->ClientId(), false);
  ASSERT_TRUE(sessao);
  EXPECT_FALSE(sessao->TemValor("TimeOut"));  // not renewed
  EXPECT_THROW(p.Ping(), ExceptionSession);   // other operations still need a logged session
  EXPECT_NO_THROW(p.Logout());
  EXPECT_EQ(LoginSoSessao::logouts, 1);
  EXPECT_EQ(sv.s->Sessoes().Quantidade(), 0u);
  EXPECT_EQ(r.Lista(), std::vector<std::string>{canal->ClientId() + " removida 0"});
  EXPECT_NO_THROW(p.Logout());  // on no session at all
  EXPECT_EQ(LoginSoSessao::logouts, 2);
  EXPECT_EQ(Erro([&] { p.Login("u%h", "s", "e"); }), "ServiceLogin.Login not implemented");
}

// Calls beyond the workers and the waiting room are refused at once with "Server busy"; the
// accepted ones are answered.
TEST(ServidorRemoto, FilaCheiaRespondeServidorOcupado) {
  Servidor sv(false, 0, [](remoto::ConfigServidor& c) {
    c.Trabalhadores = 1;
    c.FilaMaxima = 1;
  });
  auto canal = sv.Canal();
  ASSERT_TRUE(Teste_Intf::TServicoTeste_Proxy(*canal).Entrar());
  Teste_Intf::TServicoTeste_AsyncProxy a(*canal);
  auto ocupando = a.Invoke_Lento(60000);
  ASSERT_TRUE(teste::Esperar([&] { return sv.impl->lentos == 1; }));  // the only worker is busy
  auto esperando = a.Invoke_Lento(2);                                 // waits in the queue
  auto recusada = a.Invoke_Lento(3);
  try {
    a.Retrieve_Lento(recusada);
    ADD_FAILURE() << "a call beyond the queue was accepted";
  } catch (const ERONetworkError& e) {
    EXPECT_STREQ(e.what(), "Server busy: too many calls waiting");
  }
  sv.impl->Liberar();
  EXPECT_EQ(a.Retrieve_Lento(ocupando), 60000);
  EXPECT_EQ(a.Retrieve_Lento(esperando), 2);
}

// A client that sends calls and never reads the answers is cut once its unsent answers pass
// the limit, with a log line; the server and its other clients carry on.
TEST(ServidorRemoto, ClienteQueNaoLeEhCortado) {
  Servidor sv(false, 0, [](remoto::ConfigServidor& c) { c.MaximoSaidaPorConexao = 1u << 20; });
  asio::io_context io;
  asio::ip::tcp::socket s(io);
  s.open(asio::ip::tcp::v4());
  s.set_option(asio::socket_base::receive_buffer_size(4096));
  s.connect({asio::ip::make_address("127.0.0.1"), sv.s->Porta()});
  auto quadro = [](uint32_t id, const char* operacao, remoto::EscritorValores& v) {
    remoto::Quadro q;
    q.Id = id;
    q.ClientId = "{LEITOR-LENTO}";
    q.Biblioteca = "Teste";
    q.Interface = "ServicoTeste";
    q.Nome = operacao;
    q.Valores = std::move(v.Dados());
    return remoto::Codificar(q);
  };
  remoto::EscritorValores nada;
  asio::write(s, asio::buffer(quadro(1, "Entrar", nada)));
  ASSERT_TRUE(teste::Esperar([&] { return sv.s->Sessoes().Procurar("{LEITOR-LENTO}", false) != nullptr; }));
  const std::string grande(512 * 1024, 'x');
  asio::error_code ec;
  for (uint32_t id = 2; id < 100 && !ec && !sv.NoLog("does not read its answers"); ++id) {
    remoto::EscritorValores v;
    v.Texto(grande);
    asio::write(s, asio::buffer(quadro(id, "Eco", v)), ec);
  }
  EXPECT_TRUE(teste::Esperar([&] { return sv.NoLog("does not read its answers"); })) << "no cut after 50 MB of answers";
  auto outro = sv.Canal();
  Teste_Intf::TServicoTeste_Proxy p(*outro);
  ASSERT_TRUE(p.Entrar());
  EXPECT_EQ(p.Eco("ainda"), "ainda");
}

// Events for a session with no connection bound are kept, the newest 1,000, and delivered in
// order when a connection binds.
TEST(SessoesRemotas, EventosGuardadosAteAConexaoVoltar) {
  struct Gravadora : remoto::Conexao {
    void Enviar(std::shared_ptr<const std::string> q) override { quadros.push_back(*q); }
    std::vector<std::string> quadros;
  };
  remoto::Sessao sessao("{S}");
  const size_t total = remoto::Sessao::kMaximoPendentes + 5;
  for (size_t i = 0; i < total; ++i) sessao.Entregar(std::make_shared<const std::string>(std::to_string(i)));
  auto c = std::make_shared<Gravadora>();
  sessao.Vincular(c);
  ASSERT_EQ(c->quadros.size(), remoto::Sessao::kMaximoPendentes);
  EXPECT_EQ(c->quadros.front(), "5");  // the oldest dropped first
  EXPECT_EQ(c->quadros.back(), std::to_string(total - 1));
  sessao.Entregar(std::make_shared<const std::string>("direto"));
  EXPECT_EQ(c->quadros.back(), "direto");
  sessao.Desvincular();
  sessao.Entregar(std::make_shared<const std::string>("guardado"));
  auto nova = std::make_shared<Gravadora>();
  sessao.Vincular(nova);
  EXPECT_EQ(nova->quadros, std::vector<std::string>{"guardado"});
}

struct Coletor {
  std::mutex m;
  std::vector<std::string> eventos;
  remoto::ReceptorEventos::Invocador Para(const std::string& sink) {
    return [this, sink](const std::string& ev, remoto::LeitorValores&) {
      std::lock_guard g(m);
      eventos.push_back(sink + "." + ev);
    };
  }
  std::vector<std::string> Lista() {
    std::lock_guard g(m);
    return eventos;
  }
};

TEST(EventosRemotos, ChegamSoAsSessoesCertasERegistradas) {
  Servidor sv;
  auto ca = sv.Canal(), cb = sv.Canal(), cl = sv.Canal();
  for (auto* c : {ca.get(), cb.get(), cl.get()}) ASSERT_TRUE(Teste_Intf::TServicoTeste_Proxy(*c).Entrar());
  Coletor a, b;
  struct Login : ServidorDataBase_Intf::IEventoLogin, Coletor {
    void Add(std::string s) {
      std::lock_guard g(m);
      eventos.push_back(std::move(s));
    }
    void AoDesconectar() override { Add("AoDesconectar"); }
    void AoDestruirSessao(const std::string& m) override { Add("AoDestruirSessao:" + m); }
    void AoVerificarTimeOutSessao() override { Add("AoVerificarTimeOutSessao"); }
    void AoSalvarInformativo() override { Add("AoSalvarInformativo"); }
  } lg;
  remoto::ReceptorEventos ra(*ca), rb(*cb), rl(*cl);
  for (auto [r, c] : {std::pair{&ra, &a}, std::pair{&rb, &b}}) {
    r->RegistrarManipulador("EventosRastreamento", c->Para("EventosRastreamento"));
    r->RegistrarManipulador("EventoLogin", c->Para("EventoLogin"));
    r->Ativar();
  }
  ServidorDataBase_Intf::TEventoLogin_Invoker::Registrar(rl, lg);
  rl.Ativar();

  ServidorDataBase_Intf::TEventosRastreamento_Writer w(sv.s->Eventos());
  w.SessionList = {ca->ClientId()};
  w.AoAtualizarPlanos(ca->ClientId());
  // To every session: the login-only client must not get a tracking event.
  ServidorDataBase_Intf::TEventosRastreamento_Writer todos(sv.s->Eventos());
  todos.ExcludeSessionList = true;
  todos.AoReceberNovaExportacao("");
  ServidorDataBase_Intf::TEventoLogin_Writer wl(sv.s->Eventos());
  wl.ExcludeSessionList = true;
  wl.AoDestruirSessao("", "fim");
  // An event no sink knows is dropped silently.
  remoto::EscritorValores vazio;
  struct Desconhecido : remoto::EscritorEventos {
    using remoto::EscritorEventos::EscritorEventos;
    void Disparar(remoto::EscritorValores& v) { Armazenar("", "AoNada", v); }
  } desconhecido(sv.s->Eventos(), "ServidorDataBase", "EventoLogin");
  desconhecido.ExcludeSessionList = true;
  desconhecido.Disparar(vazio);
  wl.AoDesconectar("");  // a marker after the unknown one

  // Each connection gets its events in order and AoDesconectar was written last, so once every
  // client holds it nothing written before can still be on its way.
  auto temMarca = [](const std::vector<std::string>& l, const std::string& marca) {
    return std::find(l.begin(), l.end(), marca) != l.end();
  };
  ASSERT_TRUE(teste::Esperar([&] {
    return temMarca(a.Lista(), "EventoLogin.AoDesconectar") && temMarca(b.Lista(), "EventoLogin.AoDesconectar") &&
           temMarca(lg.Lista(), "AoDesconectar");
  }));
  EXPECT_EQ(a.Lista(), (std::vector<std::string>{
                           "EventosRastreamento.AoAtualizarPlanos", "EventosRastreamento.AoReceberNovaExportacao",
                           "EventoLogin.AoDestruirSessao", "EventoLogin.AoNada", "EventoLogin.AoDesconectar"}));
  EXPECT_EQ(b.Lista(),
            (std::vector<std::string>{"EventosRastreamento.AoReceberNovaExportacao", "EventoLogin.AoDestruirSessao",
                                      "EventoLogin.AoNada", "EventoLogin.AoDesconectar"}));
  // The generated invoker drops the unknown event; the login-only client got no tracking event.
  EXPECT_EQ(lg.Lista(), (std::vector<std::string>{"AoDestruirSessao:fim", "AoDesconectar"}));
}

// A receiver destroyed while its handler runs on the channel's event thread waits for the
// handler to end: the handler never runs on a freed receiver.
TEST(EventosRemotos, ReceptorDestruidoEsperaOManipuladorEmCurso) {
  Servidor sv;
  auto canal = sv.Canal();
  ASSERT_TRUE(Teste_Intf::TServicoTeste_Proxy(*canal).Entrar());
  std::atomic<bool> dentro{false}, terminou{false}, destruido{false}, terminouAoDestruir{false};
  std::mutex m;
  std::condition_variable cv;
  bool soltar = false;
  auto receptor = std::make_unique<remoto::ReceptorEventos>(*canal);
  receptor->RegistrarManipulador("EventoLogin", [&](const std::string&, remoto::LeitorValores&) {
    dentro = true;
    std::unique_lock l(m);
    cv.wait_for(l, 30s, [&] { return soltar; });
    terminou = true;
  });
  receptor->Ativar();
  ServidorDataBase_Intf::TEventoLogin_Writer w(sv.s->Eventos());
  w.SessionList = {canal->ClientId()};
  w.AoDesconectar("");
  ASSERT_TRUE(teste::Esperar([&] { return dentro.load(); }));
  std::jthread destruidor([&] {
    receptor.reset();
    terminouAoDestruir = terminou.load();
    destruido = true;
  });
  EXPECT_FALSE(teste::Esperar([&] { return destruido.load(); }, 300ms)) << "destroyed under a running handler";
  {
    std::lock_guard l(m);
    soltar = true;
  }
  cv.notify_all();
  destruidor.join();
  EXPECT_TRUE(terminouAoDestruir);
}

// ---------------------------------------------------------------- answers of report size

// Bytes after the prefix of the answer to Bloco(bytes).
uint64_t TamanhoRespostaBloco(size_t bytes) {
  remoto::Quadro r;
  r.Tipo = remoto::TipoQuadro::Resposta;
  r.Biblioteca = "Teste";
  r.Interface = "ServicoTeste";
  r.Nome = "BlocoResponse";
  return remoto::CodificarCabecalho(r, 0).size() - remoto::kTamanhoPrefixo + 4 + bytes;
}

std::string AcimaDoLimite(uint64_t n, uint64_t limite) {
  return fmt::format("the answer has {} bytes, over the limit of {}; narrow the period or the vehicles", n, limite);
}

// A client channel with its own largest frame that counts the connections it lost.
struct CanalContado {
  CanalContado(uint16_t porta, uint32_t limite) {
    remoto::ConfigCanal c;
    c.Porta = porta;
    c.TempoLimite = 20s;
    c.IntervaloReconexao = 100ms;
    c.TamanhoMaximoQuadro = limite;
    canal = std::make_unique<remoto::Canal>(c);
    canal->AoMudarConexao([this](bool conectado) {
      if (!conectado) ++perdas;
    });
  }
  ~CanalContado() { canal->AoMudarConexao({}); }
  std::unique_ptr<remoto::Canal> canal;
  std::atomic<int> perdas{0};
};

// The application server's sizes: calls up to 2 MiB, answers up to 64 MiB, a client taking
// 64 MiB. A 10 MB report arrives whole; a 100 MB one is not sent, the caller and the server's
// log get the reason and the next call goes through on the same connection; a call over 2 MiB
// is still refused, with its connection.
TEST(RespostasGrandes, TamanhosDoServidorDeAplicacao) {
  Servidor sv(false, 0, [](remoto::ConfigServidor& c) { c.TamanhoMaximoQuadro = 2097152; });
  CanalContado cc(sv.s->Porta(), 64u << 20);
  Teste_Intf::TServicoTeste_Proxy p(*cc.canal);
  ASSERT_TRUE(p.Entrar());
  const std::string dez = p.Bloco(10000000);
  EXPECT_EQ(dez.size(), 10000000u);
  EXPECT_TRUE(dez == Bloco(10000000)) << "the 10 MB answer did not arrive whole";

  const std::string texto = AcimaDoLimite(TamanhoRespostaBloco(100000000), 67108864);
  EXPECT_EQ(Erro([&] { p.Bloco(100000000); }), texto);
  EXPECT_TRUE(sv.NoLog("Remote channel: ServicoTeste.Bloco for 127.0.0.1:")) << ::testing::PrintToString(sv.Log());
  EXPECT_TRUE(sv.NoLog(texto));
  EXPECT_EQ(p.Eco("depois"), "depois");
  EXPECT_EQ(cc.perdas, 0) << "the connection went down with the refused answer";

  EXPECT_THROW(p.Eco(std::string(2097152, 'x')), ERONetworkError);
  EXPECT_TRUE(sv.NoLog("above the limit of 2097152 bytes")) << ::testing::PrintToString(sv.Log());
  EXPECT_EQ(sv.impl->ecos, 1) << "the call over 2 MiB reached the service";
}

// The server's own limit: an answer exactly at it goes out, one byte more does not; the caller
// gets the reason, the log names the operation and the caller, and the session carries on.
TEST(RespostasGrandes, ServidorRecusaRespostaUmByteAcimaDoSeuLimite) {
  const uint32_t limite = 1u << 20;
  Servidor sv(false, 0, [&](remoto::ConfigServidor& c) { c.TamanhoMaximoResposta = limite; });
  CanalContado cc(sv.s->Porta(), 256u << 20);
  Teste_Intf::TServicoTeste_Proxy p(*cc.canal);
  ASSERT_TRUE(p.Entrar());
  const size_t cabe = limite - TamanhoRespostaBloco(0);
  EXPECT_TRUE(p.Bloco(static_cast<int32_t>(cabe)) == Bloco(cabe));
  EXPECT_FALSE(sv.NoLog("the answer has"));
  const std::string texto = AcimaDoLimite(limite + 1, limite);
  EXPECT_EQ(Erro([&] { p.Bloco(static_cast<int32_t>(cabe + 1)); }), texto);
  EXPECT_TRUE(sv.NoLog("Remote channel: ServicoTeste.Bloco for 127.0.0.1:")) << ::testing::PrintToString(sv.Log());
  EXPECT_TRUE(sv.NoLog(texto));
  EXPECT_EQ(p.Eco("segue"), "segue");
  EXPECT_EQ(cc.perdas, 0);
  EXPECT_EQ(sv.s->Sessoes().Quantidade(), 1u);
}

// A client that takes less than the server sends: an answer one byte over its limit fails its
// call with the reason and its bytes are skipped without taking the connection down, so a call
// answered right behind it gets its own answer; one exactly at the limit arrives whole.
TEST(RespostasGrandes, ClientePulaRespostaAcimaDoSeuLimite) {
  const uint32_t limite = 1u << 20;
  // One worker: the answers leave in the order of the calls, the big one first.
  Servidor sv(false, 0, [](remoto::ConfigServidor& c) { c.Trabalhadores = 1; });
  CanalContado cc(sv.s->Porta(), limite);
  Teste_Intf::TServicoTeste_Proxy p(*cc.canal);
  ASSERT_TRUE(p.Entrar());
  const size_t cabe = limite - TamanhoRespostaBloco(0);
  EXPECT_TRUE(p.Bloco(static_cast<int32_t>(cabe)) == Bloco(cabe));

  Teste_Intf::TServicoTeste_AsyncProxy a(*cc.canal);
  auto grande = a.Invoke_Bloco(static_cast<int32_t>(cabe + 1));
  auto atras = a.Invoke_Eco("logo atrás");
  EXPECT_EQ(Erro([&] { a.Retrieve_Bloco(grande); }), AcimaDoLimite(limite + 1, limite));
  EXPECT_EQ(a.Retrieve_Eco(atras), "logo atrás");
  // Many times the limit: skipped over many reads.
  EXPECT_EQ(Erro([&] { p.Bloco(8 << 20); }), AcimaDoLimite(TamanhoRespostaBloco(8 << 20), limite));
  EXPECT_EQ(p.Eco("ainda"), "ainda");
  EXPECT_EQ(cc.perdas, 0) << "the connection went down with the skipped answer";
  EXPECT_TRUE(cc.canal->Conectado());
  EXPECT_FALSE(sv.NoLog("the answer has")) << "the server's own limit is higher: it sent them";
}

// An event larger than the client takes is dropped; the events after it arrive.
TEST(RespostasGrandes, EventoAcimaDoLimiteDoClienteEhDescartado) {
  Servidor sv;
  CanalContado cc(sv.s->Porta(), 1u << 20);
  ASSERT_TRUE(Teste_Intf::TServicoTeste_Proxy(*cc.canal).Entrar());
  struct Login : ServidorDataBase_Intf::IEventoLogin, Coletor {
    void Add(std::string s) {
      std::lock_guard g(m);
      eventos.push_back(std::move(s));
    }
    void AoDesconectar() override { Add("AoDesconectar"); }
    void AoDestruirSessao(const std::string& msg) override { Add("AoDestruirSessao:" + msg.substr(0, 16)); }
    void AoVerificarTimeOutSessao() override { Add("AoVerificarTimeOutSessao"); }
    void AoSalvarInformativo() override { Add("AoSalvarInformativo"); }
  } lg;
  remoto::ReceptorEventos r(*cc.canal);
  ServidorDataBase_Intf::TEventoLogin_Invoker::Registrar(r, lg);
  r.Ativar();
  ServidorDataBase_Intf::TEventoLogin_Writer w(sv.s->Eventos());
  w.SessionList = {cc.canal->ClientId()};
  w.AoDestruirSessao("", std::string(2u << 20, 'g'));
  w.AoDestruirSessao("", "pequeno");
  ASSERT_TRUE(teste::Esperar([&] { return !lg.Lista().empty(); }));
  EXPECT_EQ(lg.Lista(), std::vector<std::string>{"AoDestruirSessao:pequeno"});
  EXPECT_EQ(cc.perdas, 0);
}

}  // namespace

// Connections before login: an address holds only so many, each is closed when it does not log
// in in time, and one that stops in the middle of a frame is closed even after its login; the
// logged-in client is served throughout.
TEST(ServidorRemoto, ConexoesAntesDoLoginTemLimites) {
  Servidor sv(false, 0, [](remoto::ConfigServidor& c) {
    c.SessaoAutenticada = [](const remoto::Sessao&) { return true; };  // a session: logged in
    c.TempoLogin = 400ms;
    c.TempoQuadro = 400ms;
    c.MaximoSemLoginPorEndereco = 3;
  });
  auto canal = sv.Canal();
  Teste_Intf::TServicoTeste_Proxy p(*canal);
  ASSERT_TRUE(p.Entrar());
  asio::io_context io;
  auto abrir = [&] {
    auto s = std::make_unique<asio::ip::tcp::socket>(io);
    s->connect({asio::ip::make_address("127.0.0.1"), sv.s->Porta()});
    s->non_blocking(true);
    return s;
  };
  auto fechada = [](asio::ip::tcp::socket& s) {
    char b[64];
    asio::error_code ec;
    s.read_some(asio::buffer(b), ec);
    return ec && ec != asio::error::would_block;
  };
  // Each announces the largest frame and sends nothing more: nothing is held for it.
  const unsigned char prefixo[4] = {0x00, 0x00, 0x20, 0x00};
  std::vector<std::unique_ptr<asio::ip::tcp::socket>> semLogin;
  for (int i = 0; i < 3; ++i) {
    semLogin.push_back(abrir());
    asio::write(*semLogin.back(), asio::buffer(prefixo));
  }
  auto demais = abrir();
  EXPECT_TRUE(teste::Esperar([&] { return fechada(*demais); }));
  EXPECT_TRUE(sv.NoLog("already has 3 connections not logged in"));
  EXPECT_EQ(p.Eco("durante"), "durante");
  EXPECT_TRUE(teste::Esperar(
      [&] { return std::all_of(semLogin.begin(), semLogin.end(), [&](auto& s) { return fechada(*s); }); }));
  EXPECT_TRUE(sv.NoLog("did not log in within 0.4 s; connection closed"));

  // A logged-in connection that stalls in the middle of a frame.
  auto logado = abrir();
  logado->non_blocking(false);
  remoto::Quadro q;
  q.Id = 1;
  q.ClientId = "{stall}";
  q.Biblioteca = "Teste";
  q.Interface = "ServicoTeste";
  q.Nome = "Entrar";
  asio::write(*logado, asio::buffer(remoto::Codificar(q)));
  unsigned char tamanho[4];
  asio::read(*logado, asio::buffer(tamanho));
  std::string resposta(remoto::LerPrefixo(tamanho, 1u << 20), '\0');
  asio::read(*logado, asio::buffer(resposta));
  EXPECT_EQ(remoto::DecodificarCorpo(resposta).Tipo, remoto::TipoQuadro::Resposta);
  const unsigned char metade[6] = {0x40, 0x00, 0x00, 0x00, 0x01, 0x01};
  asio::write(*logado, asio::buffer(metade));
  logado->non_blocking(true);
  EXPECT_TRUE(teste::Esperar([&] { return fechada(*logado); }));
  EXPECT_TRUE(sv.NoLog("stopped sending a frame for 0.4 s; connection closed"));
  EXPECT_EQ(p.Eco("depois"), "depois");
}

namespace {

std::unique_ptr<Servidor> ServidorTls() {
  return std::make_unique<Servidor>(false, 0, [](remoto::ConfigServidor& c) { c.Tls = teste::TlsServidorTeste(); });
}
std::unique_ptr<remoto::Canal> CanalTls(Servidor& s) {
  remoto::ConfigCanal c;
  c.Porta = s.s->Porta();
  c.TempoLimite = 20s;
  c.IntervaloReconexao = 100ms;
  c.Tls = teste::TlsTeste();
  return std::make_unique<remoto::Canal>(c);
}

}  // namespace

// A call and an answer many TLS records long arrive whole, and so do calls after the client
// reconnects (a new TLS session on a new connection).
TEST(RemotoTls, ChamadasERespostasDeMuitosRegistrosChegamInteirasTambemAposReconectar) {
  auto sv = ServidorTls();
  auto canal = CanalTls(*sv);
  sv->s->Sessoes().ProcurarOuCriar(canal->ClientId());
  Teste_Intf::TServicoTeste_Proxy p(*canal);
  const std::string grande = Bloco((1u << 20) + 3);
  for (int vez = 0; vez < 2; ++vez) {
    EXPECT_EQ(p.Eco("curto"), "curto") << vez;
    EXPECT_EQ(p.Eco(grande), grande) << vez;
    EXPECT_EQ(p.Bloco(5 << 20), Bloco(5u << 20)) << vez;
    canal->Desconectar();
  }
  EXPECT_EQ(sv->impl->ecos.load(), 4);
}

// Calls of many threads on one channel: frames that come in one TLS read and answers that leave
// together each reach their own caller whole.
TEST(RemotoTls, ChamadasSimultaneasDeUmCanalChegamCadaUmaASeuChamador) {
  auto sv = ServidorTls();
  auto canal = CanalTls(*sv);
  sv->s->Sessoes().ProcurarOuCriar(canal->ClientId());
  std::atomic<int> erradas{0};
  std::vector<std::thread> ts;
  for (int t = 0; t < 8; ++t)
    ts.emplace_back([&, t] {
      Teste_Intf::TServicoTeste_Proxy p(*canal);
      for (int i = 0; i < 40; ++i) {
        const std::string texto = fmt::format("{}:{}:", t, i) + Bloco(static_cast<size_t>((t * 40 + i) * 331 % 70000));
        if (p.Eco(texto) != texto) ++erradas;
      }
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(erradas.load(), 0);
  EXPECT_EQ(sv->impl->ecos.load(), 8 * 40);
}

TEST(RemotoTls, ChaveOuCertificadoInutilizavelImpedeAPartidaComOMotivo) {
  const auto& par = teste::ParTlsTeste();
  struct Caso {
    remoto::TlsServidor tls;
    const char* esperado;
  };
  for (const auto& c : std::vector<Caso>{{{"", par.ChavePrivada}, "no certificate or private key file named"},
                                         {{par.Certificado, ""}, "no certificate or private key file named"},
                                         {{par.Certificado + ".x", par.ChavePrivada}, "cannot use the certificate"},
                                         {{par.Certificado, par.Certificado}, "cannot use the private key"}}) {
    remoto::ConfigServidor cfg;
    cfg.Tls = c.tls;
    remoto::Servidor sv(cfg);
    const std::string erro = Erro([&] { sv.Iniciar(); });
    EXPECT_NE(erro.find(c.esperado), std::string::npos) << erro;
    EXPECT_EQ(sv.Porta(), 0) << c.esperado;  // nothing listens
  }
}

// A peer that fails the TLS handshake again and again (a client trusting another certificate, a
// scanner, a client retrying in a loop) is logged once a minute per address, and the next line
// says how many failed meanwhile. The server's clock is the test's.
TEST(RemotoTls, FalhaDeHandshakeUmaLinhaPorMinutoPorEnderecoComAContagem) {
  std::atomic<int> segundos{0};
  const auto inicio = std::chrono::steady_clock::now();
  Servidor sv(false, 0, [&](remoto::ConfigServidor& c) {
    c.Tls = teste::TlsServidorTeste();
    c.Relogio = [&] { return inicio + std::chrono::seconds(segundos.load()); };
  });
  asio::io_context io;
  // A handshake record the server cannot read, from `origem`; true once the server has closed it.
  auto falhar = [&](const char* origem) {
    asio::ip::tcp::socket s(io);
    s.open(asio::ip::tcp::v4());
    s.bind({asio::ip::make_address(origem), 0});
    s.connect({asio::ip::make_address("127.0.0.1"), sv.s->Porta()});
    const unsigned char lixo[] = {0x16, 0x03, 0x01, 0x00, 0x04, 0xde, 0xad, 0xbe, 0xef};
    asio::write(s, asio::buffer(lixo));
    s.non_blocking(true);
    return teste::Esperar([&] {
      char b[256];
      asio::error_code ec;
      s.read_some(asio::buffer(b), ec);
      return ec && ec != asio::error::would_block;
    });
  };
  auto linhas = [&](const std::string& endereco) {
    const auto log = sv.Log();
    return std::count_if(log.begin(), log.end(), [&](const std::string& l) {
      return l.find("TLS handshake with " + endereco + ":") != std::string::npos;
    });
  };
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(falhar("127.0.0.1"));
    ASSERT_TRUE(falhar("127.0.0.2"));
  }
  EXPECT_EQ(linhas("127.0.0.1"), 1);
  EXPECT_EQ(linhas("127.0.0.2"), 1);
  segundos = 59;
  ASSERT_TRUE(falhar("127.0.0.1"));
  EXPECT_EQ(linhas("127.0.0.1"), 1);
  segundos = 61;
  ASSERT_TRUE(falhar("127.0.0.1"));
  EXPECT_EQ(linhas("127.0.0.1"), 2);
  EXPECT_TRUE(sv.NoLog("(5 more failed from 127.0.0.1 since the last line)"));
  EXPECT_EQ(linhas("127.0.0.2"), 1);
}

TEST(RemotoTls, ImpressaoReconhecidaNasFormasDoOpensslEOResto) {
  const std::string hex = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
  std::string pares;
  for (size_t i = 0; i < hex.size(); i += 2) pares += (i ? ":" : "") + hex.substr(i, 2);
  std::string minusculas = pares;
  std::transform(minusculas.begin(), minusculas.end(), minusculas.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  struct Caso {
    std::string texto, esperado;
  };
  for (const auto& c : std::vector<Caso>{{pares, pares},
                                         {hex, pares},
                                         {minusculas, pares},
                                         {"SHA256 Fingerprint=" + pares, pares},
                                         {"sha256 Fingerprint=" + minusculas + "\n", pares},
                                         {" " + pares + " ", pares},
                                         {hex.substr(1), ""},
                                         {hex + "00", ""},
                                         {"G" + hex.substr(1), ""},
                                         {"/etc/norvale/ca.pem", ""},
                                         {"x=" + pares, ""},
                                         {"", ""}})
    EXPECT_EQ(remoto::NormalizarImpressao(c.texto), c.esperado) << c.texto;
}

// The fingerprint the client compares is the one an installer reads off the certificate with
// openssl, as the README tells.
TEST(RemotoTls, ImpressaoDoCertificadoEhADoOpenssl) {
  const std::string arquivo = teste::ParTlsTeste().Certificado;
  std::string saida;
  if (FILE* f = ::popen(("openssl x509 -noout -fingerprint -sha256 -in '" + arquivo + "'").c_str(), "r")) {
    char b[256];
    while (std::fgets(b, sizeof b, f)) saida += b;
    ::pclose(f);
  }
  ASSERT_FALSE(remoto::NormalizarImpressao(saida).empty()) << saida;
  EXPECT_EQ(remoto::ImpressaoCertificado(arquivo), remoto::NormalizarImpressao(saida));
}
