// Channel, server, sessions and events over loopback TCP.
#include <asio.hpp>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "contrato/Teste_Intf_Remoto.h"
#include "contrato/Teste_Async.h"
#include "contrato/Teste_Invk.h"
#include "contrato/Unidades.h"

using namespace std::chrono_literals;

namespace {

class Impl : public Teste_Intf::IServicoTeste, public Teste_Intf::IServicoLivre {
 public:
  bool Entrar() override { return true; }
  std::string Eco(const std::string& t) override { return t; }
  int32_t Lento(int32_t ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return ms;
  }
};

struct Servidor {
  explicit Servidor(bool semSessao = false, uint16_t porta = 0) {
    contrato::RegistrarUnidades();
    remoto::ConfigServidor c;
    c.Porta = porta;
    c.PermitirSemSessao = semSessao;
    c.Log = [this](std::string_view l) {
      std::lock_guard g(m);
      log.emplace_back(l);
    };
    s = std::make_unique<remoto::Servidor>(c);
    auto impl = std::make_shared<Impl>();
    Teste_Intf::TServicoTeste_Invoker::Registrar(*s, [impl] { return impl; });
    Teste_Intf::TServicoLivre_Invoker::Registrar(*s, [impl] { return impl; });
    s->Iniciar();
  }
  std::unique_ptr<remoto::Canal> Canal() {
    remoto::ConfigCanal c;
    c.Porta = s->Porta();
    c.TempoLimite = 20s;
    c.IntervaloReconexao = 100ms;
    return std::make_unique<remoto::Canal>(c);
  }
  std::vector<std::string> Log() {
    std::lock_guard g(m);
    return log;
  }
  std::mutex m;
  std::vector<std::string> log;
  std::unique_ptr<remoto::Servidor> s;
};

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

TEST(ServidorRemoto, SessaoConferidaAntesDoInvocador) {
  Servidor sv;
  auto canal = sv.Canal();
  Teste_Intf::TServicoTeste_Proxy p(*canal);
  EXPECT_THROW(p.Eco("x"), EROSessionNotFound);
  EXPECT_TRUE(p.Entrar());  // opens the session
  EXPECT_EQ(p.Eco("olá"), "olá");
  // Session-less operations are off by default.
  Teste_Intf::TServicoLivre_Proxy livre(*canal);
  try {
    livre.Eco("x");
    FAIL() << "session-less call ran";
  } catch (const EROException& e) {
    EXPECT_NE(std::string(e.what()).find("turned off"), std::string::npos) << e.what();
  }
  // Unknown operation: the invoker's text.
  Teste_Intf::TServicoTeste_Proxy outro(*canal, "ServicoTeste");
  remoto::EscritorValores e;
  try {
    canal->Chamar("Teste", "ServicoTeste", "Foo", e);
    FAIL();
  } catch (const EROException& x) {
    EXPECT_STREQ(x.what(), "Unknown method Foo for interface ServicoTeste");
  }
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
  std::vector<std::string> ruins = {std::string("\xFF\xFF\xFF\xFF", 4), std::string("\x08\x00\x00\x00\x07\x01\x00\x00\x00\x00\x00\x00", 12)};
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

TEST(ServidorRemoto, ChamadasCurtasRespondemDuranteUmaLonga) {
  Servidor sv;
  auto canal = sv.Canal();
  Teste_Intf::TServicoTeste_Proxy p(*canal);
  ASSERT_TRUE(p.Entrar());
  Teste_Intf::TServicoTeste_AsyncProxy a(*canal);
  a.Invoke_Lento(3000);
  auto inicio = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - inicio < 2500ms) {
    std::this_thread::sleep_for(500ms);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(p.Eco("progresso"), "progresso");
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);  // a generous bound; the benchmark measures it
  }
  EXPECT_EQ(a.Retrieve_Lento(), 3000);
}

TEST(ServidorRemoto, ServidorMortoFalhaPendentesECanalReconecta) {
  auto sv = std::make_unique<Servidor>();
  const uint16_t porta = sv->s->Porta();
  auto canal = sv->Canal();
  Teste_Intf::TServicoTeste_Proxy p(*canal);
  ASSERT_TRUE(p.Entrar());
  Teste_Intf::TServicoTeste_AsyncProxy a(*canal);
  a.Invoke_Lento(1500);
  std::this_thread::sleep_for(200ms);
  std::thread matar([&] { sv.reset(); });
  try {
    a.Retrieve_Lento();
    FAIL() << "pending call answered after the server died";
  } catch (const ERONetworkError& e) {
    EXPECT_NE(std::string(e.what()).find("lost"), std::string::npos) << e.what();
  }
  matar.join();
  EXPECT_THROW(p.Eco("x"), ERONetworkError);
  Servidor volta(false, porta);
  bool ok = false;
  for (int i = 0; i < 50 && !ok; ++i) {
    try {
      ok = p.Entrar() && p.Eco("de volta") == "de volta";
    } catch (const ERONetworkError&) {
      std::this_thread::sleep_for(100ms);
    }
  }
  EXPECT_TRUE(ok);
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

  auto esperar = [](auto&& n) {
    for (int i = 0; i < 300 && !n(); ++i) std::this_thread::sleep_for(10ms);
  };
  esperar([&] { return a.Lista().size() >= 5 && b.Lista().size() >= 4 && lg.Lista().size() >= 2; });
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(a.Lista(), (std::vector<std::string>{"EventosRastreamento.AoAtualizarPlanos", "EventosRastreamento.AoReceberNovaExportacao",
                                                 "EventoLogin.AoDestruirSessao", "EventoLogin.AoNada", "EventoLogin.AoDesconectar"}));
  EXPECT_EQ(b.Lista(), (std::vector<std::string>{"EventosRastreamento.AoReceberNovaExportacao", "EventoLogin.AoDestruirSessao",
                                                 "EventoLogin.AoNada", "EventoLogin.AoDesconectar"}));
  // The generated invoker drops the unknown event; the login-only client got no tracking event.
  EXPECT_EQ(lg.Lista(), (std::vector<std::string>{"AoDestruirSessao:fim", "AoDesconectar"}));
}

}  // namespace
