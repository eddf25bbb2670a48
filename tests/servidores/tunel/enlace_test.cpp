// The units' side of the tunnel over real TCP: login, duplicate serials, bad input, time-outs,
// long payloads, commands and the buffer files. The posts land in a recorder in place of the
// broker link (the broker itself is exercised end to end in broker_test.cpp).
#include <gtest/gtest.h>

#include <asio.hpp>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

#include "componentes/Utils/uConexaoStomp.h"
#include "ferramentas/simulador/simulador.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/tunel/conexoes.h"
#include "servidores/tunel/envio.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"

using namespace tunel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

struct Post {
  std::string topico, funcao, corpo;
};

class Gravador : public IPublicador {
public:
  bool Conectado() override { return conectado.load(); }
  void Publicar(const std::string& t, const std::string& f, const std::string& c) override {
    if (!conectado) throw EEnvioRecusado("sem escritor");
    std::lock_guard g(m);
    posts.push_back({t, f, c});
    cv.notify_all();
  }
  std::vector<Post> Todos() {
    std::lock_guard g(m);
    return posts;
  }
  // Waits until pred holds for the posts so far.
  template <class F>
  bool Esperar(F pred, std::chrono::milliseconds t = 10s) {
    std::unique_lock g(m);
    return cv.wait_for(g, t, [&] { return pred(posts); });
  }
  static size_t Contar(const std::vector<Post>& p, const std::string& funcao, const std::string& trecho = "") {
    size_t n = 0;
    for (auto& x : p)
      if (x.funcao == funcao && x.corpo.find(trecho) != std::string::npos) ++n;
    return n;
  }
  std::atomic<bool> conectado{true};
  std::mutex m;
  std::condition_variable cv;
  std::vector<Post> posts;
};

// A hand-driven unit: raw bytes over a blocking socket.
class Unidade {
public:
  explicit Unidade(uint16_t porta) : sock(io) { sock.connect({asio::ip::make_address("127.0.0.1"), porta}); }
  void Enviar(const std::string& b) { asio::write(sock, asio::buffer(b)); }
  // Reads exactly n bytes, or less when the link ends; waits at most t.
  std::string Ler(size_t n, std::chrono::milliseconds t = 5s) {
    std::string r;
    const auto fim = std::chrono::steady_clock::now() + t;
    while (r.size() < n && std::chrono::steady_clock::now() < fim) {
      if (sock.available() == 0) {
        if (Fechado()) break;
        std::this_thread::sleep_for(5ms);
        continue;
      }
      char b[4096];
      size_t k = sock.read_some(asio::buffer(b, std::min(sizeof b, n - r.size())));
      r.append(b, k);
    }
    return r;
  }
  // Reads until the bytes read hold `trecho` (true) or t passed.
  bool LerAte(const std::string& trecho, std::chrono::milliseconds t = 5s) {
    std::string lido;
    const auto fim = std::chrono::steady_clock::now() + t;
    while (lido.find(trecho) == std::string::npos && std::chrono::steady_clock::now() < fim) {
      const std::string b =
          Ler(1, std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now()));
      if (b.empty()) break;
      lido += b;
    }
    return lido.find(trecho) != std::string::npos;
  }
  // The peer closed the link (EOF seen within t).
  bool Fechado(std::chrono::milliseconds t = 0ms) {
    const auto fim = std::chrono::steady_clock::now() + t;
    do {
      pollfd p{sock.native_handle(), POLLIN, 0};
      if (::poll(&p, 1, 10) > 0) {
        char c;
        ssize_t k = ::recv(sock.native_handle(), &c, 1, MSG_PEEK | MSG_DONTWAIT);
        if (k == 0 || (k < 0 && errno != EAGAIN)) return true;
        if (k > 0) return false;
      }
    } while (std::chrono::steady_clock::now() < fim);
    return false;
  }
  std::string Login(const std::string& serial, bool aceitar = true) {
    Enviar(simulador::Quadro(0, 1, simulador::RegistroLogin(serial, 0)));
    std::string r = Ler(19);
    if (aceitar && r.size() == 19) Enviar(simulador::Quadro(0, 1, "[["));
    return r;
  }
  asio::io_context io;
  asio::ip::tcp::socket sock;
};

class Enlace : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("tunel_enlace");
    plataforma::config::DefinirPastaPrograma(pasta);
    log = std::make_unique<TNorvaleLogger>();
    log->SetDiretorio("Logs\\");
    log->SetPrefixo("log_");
    log->SetLogLevel(stDebug);
    log->SetMultiThread(true);
    TOpcoesEnvio oe;
    oe.PastaBuffer = pasta / "buffer";
    oe.TentativasBroker = 3;
    oe.PausaTentativa = 20ms;
    oe.Ciclo = 10ms;
    oe.DelayBuffer = 0ms;
    envio = std::make_unique<TAVLThreadEnvio>(gravador, oe, log.get());
    TOpcoesServidor os;
    os.Porta = 0;
    os.Endereco = "127.0.0.1";
    os.Minuto = 200ms;  // every minute-based time-out in fifths of a second
    os.DeltaTimeOutPing = 2;
    os.TimeOutResposta = 2;
    os.Threads = 2;
    for (int i = 0; i < 8; ++i) os.Token[i] = static_cast<uint8_t>(0xA0 + i);
    servidor = std::make_unique<TServidorTunel>(os, *envio, log.get());
    servidor->Iniciar();
    porta = servidor->PortaLocal();
  }
  void TearDown() override {
    servidor.reset();
    envio.reset();
    log.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  std::string LogPrincipal() {
    std::string tudo;
    for (auto& d : fs::directory_iterator(pasta / "Logs")) {
      if (!d.is_regular_file()) continue;
      std::ifstream f(d.path(), std::ios::binary);
      tudo.append(std::istreambuf_iterator<char>(f), {});
    }
    return tudo;
  }
  static bool Esperar(std::function<bool()> f, std::chrono::milliseconds t = 10s) { return teste::Esperar(f, t); }

  fs::path pasta;
  Gravador gravador;
  std::unique_ptr<TNorvaleLogger> log;
  std::unique_ptr<TAVLThreadEnvio> envio;
  std::unique_ptr<TServidorTunel> servidor;
  uint16_t porta = 0;
};

TEST_F(Enlace, LoginRespondido19BytesEAceiteEspalhaOLoginAosServidores) {
  Unidade u(porta);
  std::string r = u.Login("N0000001");
  ASSERT_EQ(r.size(), 19u);
  EXPECT_EQ(r.substr(0, 5), std::string("t\x01\x00\x00\x08", 5));
  EXPECT_EQ(static_cast<uint8_t>(r[5]), 0xA0);
  ASSERT_TRUE(gravador.Esperar([](auto& p) { return Gravador::Contar(p, "Processar", "N0000001") >= 5; }));
  std::vector<std::string> topicos;
  for (auto& p : gravador.Todos()) topicos.push_back(p.topico);
  EXPECT_EQ(topicos,
            (std::vector<std::string>{"AvlQuorel", "TecladoQuorel", "CanQuorel", "RfidQuorel", "MifareQuorel"}));
  EXPECT_EQ(servidor->getListaConexao(), std::vector<std::string>{"N0000001"});
}

TEST_F(Enlace, DadosPorDestinoELongosEmTresPartes) {
  Unidade u(porta);
  ASSERT_EQ(u.Login("N0000002").size(), 19u);
  u.Enviar(simulador::Quadro(12, 1, "[a1234"));
  std::string longo = "[b" + std::string(1498, 'x');
  u.Enviar(simulador::Quadro(0, 1, longo));
  ASSERT_TRUE(gravador.Esperar([](auto& p) { return Gravador::Contar(p, "Acumular") == 3; }));
  auto posts = gravador.Todos();
  auto can = std::find_if(posts.begin(), posts.end(), [](auto& p) {
    return p.topico == "CanQuorel" && p.corpo.find("[a1234") != std::string::npos;
  });
  ASSERT_NE(can, posts.end());
  EXPECT_NE(can->corpo.find("\"Periferico\":12"), std::string::npos);
  EXPECT_NE(can->corpo.find("\"TunelOrigem\":\"00\""), std::string::npos);
  std::vector<std::string> infos;
  for (auto& p : posts)
    if (p.funcao == "Acumular") {
      EXPECT_EQ(p.topico, "AvlQuorel");
      infos.push_back(p.corpo.substr(p.corpo.find("\"Informacao\"")));
    }
  ASSERT_EQ(infos.size(), 3u);
  EXPECT_EQ(infos[0].substr(0, 22), "\"Informacao\":\"1 de 3\",");
  EXPECT_EQ(infos[2].substr(0, 22), "\"Informacao\":\"3 de 3\",");
}

TEST_F(Enlace, EntradasRuinsFechamSoOProprioEnlace) {
  Unidade boa(porta);
  ASSERT_EQ(boa.Login("N0000010").size(), 19u);
  std::atomic<bool> fim{false};
  std::mutex mb;
  std::thread pings([&] {  // the good unit keeps its link alive while the others misbehave
    while (!fim) {
      {
        std::lock_guard g(mb);
        boa.Enviar("P");
      }
      std::this_thread::sleep_for(50ms);
    }
  });

  struct Caso {
    const char* nome;
    std::string antes;   // sent before the login (empty: log in first)
    std::string depois;  // sent after the login
    bool fecha;
  } casos[] = {
      {"login sem dados", std::string("t\x00\x01\x00\x00", 5), "", true},
      {"ping antes do login", "P", "", true},
      {"lixo depois do login", "", "\xff\xfe garbage", true},
      {"tamanho maior que o quadro e silencio", "", std::string("t\x00\x01\x10\x00", 5) + "abc", true},
      {"meio cabecalho e silencio", "", std::string("t\x00", 2), true},
      {"silencio depois do login", "", "", true},
  };
  for (auto& c : casos) {
    Unidade u(porta);
    if (!c.antes.empty()) {
      u.Enviar(c.antes);
    } else {
      ASSERT_EQ(u.Login("N0000011").size(), 19u) << c.nome;
      u.Enviar(c.depois);
    }
    // Time-outs are 2 "minutes" of 200 ms here: every case ends well within 3 s.
    EXPECT_TRUE(u.Fechado(3s)) << c.nome;
  }
  fim = true;
  pings.join();
  boa.Enviar(simulador::Quadro(0, 1, "[bainda aqui"));
  EXPECT_TRUE(gravador.Esperar([](auto& p) { return Gravador::Contar(p, "Processar", "ainda aqui") == 1; }));
  const std::string l = LogPrincipal();
  EXPECT_NE(l.find("Login sem dados de login"), std::string::npos);
  EXPECT_NE(l.find("Login cabecalho invalido"), std::string::npos);
  EXPECT_NE(l.find("ReceberComando cabecalho invalido"), std::string::npos);
  EXPECT_NE(l.find("Desconectado por TimeOut ping"), std::string::npos);
  EXPECT_NE(l.find("quadro incompleto"), std::string::npos);
  EXPECT_EQ(l.find("\xA0\xA1\xA2"), std::string::npos);  // the login token never reaches the log
}

TEST_F(Enlace, SegundoLoginDoMesmoSerialFechaOPrimeiroAntes) {
  Unidade a(porta);
  ASSERT_EQ(a.Login("N0000020").size(), 19u);
  ASSERT_TRUE(gravador.Esperar([](auto& p) { return Gravador::Contar(p, "Processar", "N0000020") >= 5; }));
  Unidade b(porta);
  b.Enviar(simulador::Quadro(0, 1, simulador::RegistroLogin("N0000020", 0)));
  std::string r = b.Ler(19);
  ASSERT_EQ(r.size(), 19u);
  EXPECT_TRUE(a.Fechado(0ms + 50ms));  // already closed when the new answer arrived
  // The old link's disconnect notices went to the servers.
  EXPECT_TRUE(gravador.Esperar([](auto& p) { return Gravador::Contar(p, "Processar", "[c") >= 5; }));
  EXPECT_EQ(servidor->TotalConexoes(), 1u);
}

TEST_F(Enlace, ComandoChegaAUnidadeERespostaLevaOCodigo) {
  std::promise<std::string> recebido;
  simulador::TOpcoes o;
  o.Porta = porta;
  o.Quantidade = 1;
  o.Inicio = 30;
  o.Intervalo = 0ms;
  o.IntervaloPing = 0ms;
  simulador::TSimulador sim(o);
  std::once_flag uma;
  sim.AoComando = [&](const std::string&, uint8_t, const std::string& p) {
    std::call_once(uma, [&] { recebido.set_value(p); });
  };
  sim.Iniciar();
  std::shared_ptr<TAVLConexao> c;
  ASSERT_TRUE(Esperar([&] {
    c = servidor->getConexao("N0000030");
    bool ocupada = true, rol;
    int to;
    return c && servidor->AVLConectado("N0000030", 1, ocupada, rol, to) && !ocupada;
  }));
  EXPECT_EQ(c->Escrever("[X123", 0, 77), 0);
  auto f = recebido.get_future();
  ASSERT_EQ(f.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(f.get(), "[X123");
  EXPECT_TRUE(gravador.Esperar([](auto& p) { return Gravador::Contar(p, "Processar", "\"CodigoComando\":77") == 1; }));
  // A command too long for the frame is refused whole, never cut.
  EXPECT_THROW(c->Escrever(std::string(70000, 'a'), 0, 78), ETamanhoQuadro);
  sim.Parar();
}

TEST_F(Enlace, EscritaSemRespostaOuComEnlaceCaindoNaoFicaPresa) {
  Unidade u(porta);
  ASSERT_EQ(u.Login("N0000040", /*aceitar=*/false).size(), 19u);
  auto c = servidor->getConexao("N0000040");
  ASSERT_TRUE(c);
  // Login answer never acknowledged: the write permission stays closed; the wait ends with the link.
  auto pendente = std::async(std::launch::async, [&] { return c->Escrever("[X", 0, 5); });
  ASSERT_TRUE(Esperar([&] { return LogPrincipal().find("Escrever [Comando: 5]") != std::string::npos; }));
  c->Desconectar("teste");
  ASSERT_EQ(pendente.wait_for(3s), std::future_status::ready);
  EXPECT_EQ(pendente.get(), 4);

  Unidade v(porta);
  ASSERT_EQ(v.Login("N0000041").size(), 19u);
  std::shared_ptr<TAVLConexao> d;
  ASSERT_TRUE(Esperar([&] { return (d = servidor->getConexao("N0000041")) != nullptr; }));
  ASSERT_TRUE(Esperar([&] {  // the login answer's acknowledgement opened the write permission
    bool ocupada = true, rollover;
    int timeOut;
    d->Consultar(ocupada, rollover, timeOut);
    return !ocupada;
  }));
  // The unit reads the command and stays silent (pings keep the link): no answer before expiry.
  auto t0 = std::chrono::steady_clock::now();
  auto silencio = std::async(std::launch::async, [&] { return d->Escrever("[Y", 0, 6); });
  while (silencio.wait_for(100ms) != std::future_status::ready) v.Enviar("P");
  EXPECT_EQ(silencio.get(), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 3s);
  // The server gives up on a command: the waiting write ends at once with 4.
  auto recusa = std::async(std::launch::async, [&] { return d->Escrever("[Z", 0, 7); });
  ASSERT_TRUE(v.LerAte("[Z"));  // on the wire: the write now waits for the unit under code 7
  d->TimeOutServidor(8);        // not the pending code: nothing changes
  EXPECT_EQ(recusa.wait_for(50ms), std::future_status::timeout);
  d->TimeOutServidor(7);
  ASSERT_EQ(recusa.wait_for(2s), std::future_status::ready);
  EXPECT_EQ(recusa.get(), 4);
}

// A unit that announces its disconnection ("[c") while a command waits, and still sends data:
// the data keeps the command from expiring, yet the write ends at its next turn of waiting with
// "the link is closing" (4) instead of waiting as long as the data flows.
TEST_F(Enlace, EscritaTerminaQuandoAUnidadeAnunciaDesconexao) {
  Unidade u(porta);
  ASSERT_EQ(u.Login("N0000042").size(), 19u);
  std::shared_ptr<TAVLConexao> c;
  ASSERT_TRUE(Esperar([&] { return (c = servidor->getConexao("N0000042")) != nullptr; }));
  ASSERT_TRUE(Esperar([&] {
    bool ocupada = true, rollover;
    int timeOut;
    c->Consultar(ocupada, rollover, timeOut);
    return !ocupada;
  }));
  auto escrita = std::async(std::launch::async, [&] { return c->Escrever("[Q1", 0, 9); });
  ASSERT_TRUE(u.LerAte("[Q1"));
  u.Enviar(simulador::Quadro(0, 1, "[c"));
  // Data every tenth of a "minute" for up to ten command time-outs.
  const auto fim = std::chrono::steady_clock::now() + 4s;
  while (escrita.wait_for(20ms) != std::future_status::ready && std::chrono::steady_clock::now() < fim)
    u.Enviar(simulador::Quadro(0, 1, "[b123"));
  ASSERT_EQ(escrita.wait_for(0s), std::future_status::ready) << "the write waited for as long as data came";
  EXPECT_EQ(escrita.get(), 4);
  // The link itself stays: "[c" alone closes nothing.
  EXPECT_FALSE(u.Fechado(100ms));
}

// While a command is written to a unit, a request for that unit answers "busy" (the permission is
// taken); while a long command (more than six 512-byte pieces) is written it answers "no link".
TEST_F(Enlace, EscritaLongaTornaAUnidadeIndisponivel) {
  struct Caso {
    size_t tamanho;
    bool disponivel;
  };
  int codigo = 60;
  for (const Caso& c : {Caso{100, true}, Caso{3072 - 5, true}, Caso{3072 - 4, false}, Caso{5000, false}}) {
    SCOPED_TRACE(c.tamanho);
    const std::string serie = "N00000" + std::to_string(codigo);
    Unidade u(porta);
    ASSERT_EQ(u.Login(serie).size(), 19u);
    std::shared_ptr<TAVLConexao> conexao;
    ASSERT_TRUE(Esperar([&] { return (conexao = servidor->getConexao(serie)) != nullptr; }));
    bool ocupada = false, rol = false;
    int to = 0;
    ASSERT_TRUE(Esperar([&] { return servidor->AVLConectado(serie, 1, ocupada, rol, to) && !ocupada; }));
    // frame = 5 header bytes + the data
    const std::string dados = "[X" + std::string(c.tamanho - 2, 'a');
    const int cod = codigo;
    auto escrita = std::async(std::launch::async, [&] { return conexao->Escrever(dados, 0, cod); });
    ASSERT_TRUE(Esperar([&] {
      const bool disponivel = servidor->AVLConectado(serie, 1, ocupada, rol, to);
      return ocupada && disponivel == c.disponivel;
    }));
    EXPECT_EQ(u.Ler(c.tamanho + 5).size(), c.tamanho + 5);
    conexao->TimeOutServidor(cod);  // the server gives up: the write ends
    ASSERT_EQ(escrita.wait_for(3s), std::future_status::ready);
    escrita.get();
    // after the write the unit is available again
    EXPECT_TRUE(Esperar([&] { return servidor->AVLConectado(serie, 1, ocupada, rol, to) && !ocupada; }));
    ++codigo;
  }
}

// A unit that ends its link: a close (the read of nothing, logged) or a reset; the reason names
// what happened, and the close's follows the setting. None is an unknown exception.
TEST_F(Enlace, UnidadeFechaOEnlaceMotivoConformeAConfiguracao) {
  struct Caso {
    bool desconectar;
    bool reiniciar;  // the unit resets the link instead of closing it
    const char* motivo;
  };
  int n = 70;
  for (const Caso& c : {Caso{false, false, "Conexão encerrada pelo equipamento"},
                        Caso{true, false, "Desconectada por Receber Mensagem Zerada"},
                        Caso{false, true, "Conexão reiniciada pelo equipamento"}}) {
    SCOPED_TRACE(c.motivo);
    TOpcoesServidor os;
    os.Porta = 0;
    os.Endereco = "127.0.0.1";
    os.Minuto = 200ms;
    os.DeltaTimeOutPing = 50;  // the ping time-out stays far away
    os.Threads = 1;
    os.DesconectAoReceberMsgmZerada = c.desconectar;
    TServidorTunel outro(os, *envio, log.get());
    outro.Iniciar();
    const std::string serie = "N00000" + std::to_string(n++);
    {
      Unidade u(outro.PortaLocal());
      ASSERT_EQ(u.Login(serie).size(), 19u);
      ASSERT_TRUE(Esperar([&] { return outro.getConexao(serie) != nullptr; }));
      if (c.reiniciar) {
        u.sock.set_option(asio::socket_base::linger(true, 0));
        u.sock.close();
      } else {
        u.sock.shutdown(asio::ip::tcp::socket::shutdown_send);
      }
      // the disconnect notices go out at once, not at the ping time-out
      EXPECT_TRUE(gravador.Esperar(
          [&](auto& posts) {
            for (auto& p : posts)
              if (p.funcao == "Processar" && p.corpo.find(serie) != std::string::npos &&
                  p.corpo.find("\"[c\"") != std::string::npos)
                return true;
            return false;
          },
          2s));
      EXPECT_TRUE(Esperar([&] { return outro.getConexao(serie) == nullptr; }, 2s));
    }
    // the log is written in Windows-1252: one line names the unit and the reason
    std::istringstream linhas(LogPrincipal());
    const std::string unidade = "AVL [" + serie + ".", motivo = plataforma::Utf8ParaCp1252(c.motivo);
    bool zerada = false, comMotivo = false, desconhecido = false;
    for (std::string linha; std::getline(linhas, linha);) {
      if (linha.find(unidade) == std::string::npos) continue;
      if (linha.find("Equipamento enviou mensagem zerada") != std::string::npos) zerada = true;
      if (linha.find("] " + motivo) != std::string::npos) comMotivo = true;
      if (linha.find("Motivo Desconhecido") != std::string::npos) desconhecido = true;
    }
    EXPECT_EQ(zerada, !c.reiniciar);
    EXPECT_TRUE(comMotivo);
    EXPECT_FALSE(desconhecido);
  }
}

// A region goes to the unit in chunks of 200 bytes, each with its offset and the region's length,
// each written only after the unit acknowledged the one before.
TEST_F(Enlace, RegiaoEmPedacosDe200ComDeslocamento) {
  Unidade u(porta);
  ASSERT_EQ(u.Login("N0000080").size(), 19u);
  std::shared_ptr<TAVLConexao> c;
  ASSERT_TRUE(Esperar([&] { return (c = servidor->getConexao("N0000080")) != nullptr; }));
  bool ocupada = true, rol;
  int to;
  ASSERT_TRUE(Esperar([&] { return servidor->AVLConectado("N0000080", 1, ocupada, rol, to) && !ocupada; }));
  std::string regiao;
  for (int i = 0; i < 450; ++i) regiao += static_cast<char>(i % 251);
  const std::string dados = std::string("[R\x01", 3) + std::string(4, '\0') + regiao;
  auto escrita = std::async(std::launch::async, [&] { return c->EscreverRegiaoDispositivo(0, dados, 81); });
  struct Pedaco {
    size_t deslocamento, tamanho;
  };
  for (const Pedaco& p : {Pedaco{0, 200}, Pedaco{200, 200}, Pedaco{400, 50}}) {
    SCOPED_TRACE(p.deslocamento);
    const std::string q = u.Ler(5 + 7 + p.tamanho);  // frame header, then the chunk
    ASSERT_EQ(q.size(), 5 + 7 + p.tamanho);
    const std::string carga = q.substr(5);
    EXPECT_EQ(carga.substr(0, 3), dados.substr(0, 3));
    EXPECT_EQ((static_cast<uint8_t>(carga[3]) << 8) | static_cast<uint8_t>(carga[4]), static_cast<int>(p.deslocamento));
    EXPECT_EQ((static_cast<uint8_t>(carga[5]) << 8) | static_cast<uint8_t>(carga[6]), 450);
    EXPECT_EQ(carga.substr(7), regiao.substr(p.deslocamento, p.tamanho));
    // nothing more until the unit acknowledges this chunk
    EXPECT_EQ(u.sock.available(), 0u);
    u.Enviar(simulador::Quadro(0, 1, "[["));
  }
  ASSERT_EQ(escrita.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(escrita.get(), 0);
}

TEST(SecaoCriticaDoEnlace, LimiteDeEsperaEntre60E7200Segundos) {
  for (auto [dado, usado] : {std::pair{30, 60}, {60, 60}, {600, 600}, {7200, 7200}, {9000, 7200}})
    EXPECT_EQ(TPalvoxCriticalSection(dado).SegundosMaximoEspera(), usado) << dado;
}

TEST_F(Enlace, TempoRealSoMudaNoPrimeiroInicioENoUltimoFim) {
  Unidade u(porta);
  ASSERT_EQ(u.Login("N0000050").size(), 19u);
  ASSERT_TRUE(Esperar([&] { return servidor->getConexao("N0000050") != nullptr; }));
  EXPECT_TRUE(servidor->TempoReal("N0000050", false, "A"));
  EXPECT_FALSE(servidor->TempoReal("N0000050", false, "B"));
  EXPECT_FALSE(servidor->TempoReal("N0000050", false, "A"));
  EXPECT_FALSE(servidor->TempoReal("N0000050", true, "A"));
  EXPECT_TRUE(servidor->TempoReal("N0000050", true, "B"));
  EXPECT_FALSE(servidor->TempoReal("N0000099", false, "A"));
}

TEST_F(Enlace, BrokerForaGuardaEmBufferEReimportaEmOrdem) {
  Unidade u(porta);
  ASSERT_EQ(u.Login("N0000060").size(), 19u);
  ASSERT_TRUE(gravador.Esperar([](auto& p) { return Gravador::Contar(p, "Processar", "N0000060") >= 5; }));
  gravador.conectado = false;
  constexpr int kN = 40;
  for (int i = 0; i < kN; ++i) u.Enviar(simulador::Quadro(12, 1, "[a" + std::to_string(1000 + i)));
  u.Enviar(simulador::Quadro(12, 1, "[bnao guardado"));              // not among the kept starts
  u.Enviar(simulador::Quadro(0, 1, "[a" + std::string(1200, 'L')));  // a long one: kept in its parts
  ASSERT_TRUE(Esperar([&] { return envio->Guardados() == kN + 3u; })) << envio->Guardados();
  const fs::path buf =
      pasta / "buffer" / NomeArquivoBuffer(12, plataforma::FormatarDataHora("yyyy-mm-dd", plataforma::Agora()));
  ASSERT_TRUE(fs::exists(buf));

  gravador.conectado = true;
  const size_t antes = gravador.Todos().size();
  EXPECT_EQ(envio->ImportarBuffer(), 2);
  auto posts = gravador.Todos();
  ASSERT_EQ(posts.size() - antes, kN + 3u);
  std::vector<std::string> can;
  for (size_t i = antes; i < posts.size(); ++i)
    if (posts[i].topico == "CanQuorel") can.push_back(posts[i].corpo);
  ASSERT_EQ(can.size(), static_cast<size_t>(kN));
  for (int i = 0; i < kN; ++i) EXPECT_NE(can[i].find("[a" + std::to_string(1000 + i)), std::string::npos) << i;
  // Re-imported parts keep their own numbering.
  std::vector<std::string> infos;
  for (size_t i = antes; i < posts.size(); ++i)
    if (posts[i].funcao == "Acumular")
      infos.push_back(posts[i].corpo.substr(posts[i].corpo.find("\"Informacao\""), 22));
  EXPECT_EQ(infos, (std::vector<std::string>{"\"Informacao\":\"1 de 3\",", "\"Informacao\":\"2 de 3\",",
                                             "\"Informacao\":\"3 de 3\","}));
  EXPECT_FALSE(fs::exists(buf));
  EXPECT_TRUE(fs::exists(fs::path(buf).replace_extension(".proc")));
  EXPECT_FALSE(fs::exists(fs::path(buf).replace_extension(".tbuf")));
  EXPECT_EQ(envio->ImportarBuffer(), 1);
}

// What is still queued when the sending thread stops is posted when the broker takes it, and
// otherwise goes to the buffer file (nothing kept is lost); the next start posts those lines in
// their order.
TEST_F(Enlace, FilaNaParadaVaiAoBufferEOInicioSeguinteAPosta) {
  struct Publicador : IPublicador {
    Gravador& g;
    bool conectado, recusar;
    Publicador(Gravador& x, bool c, bool r) : g(x), conectado(c), recusar(r) {}
    bool Conectado() override { return conectado; }
    void Publicar(const std::string& t, const std::string& f, const std::string& c) override {
      if (recusar) throw EEnvioRecusado("escritor sendo recriado");
      g.Publicar(t, f, c);
    }
  };
  struct Caso {
    const char* nome;
    bool conectado, recusar;
    bool guardados;  // the queue ends in the buffer (else it went to the broker at the stop)
  };
  constexpr int kN = 25;
  auto linhasBuffer = [](const fs::path& pastaBuffer) {
    size_t n = 0;
    std::error_code ec;
    for (auto& d : fs::directory_iterator(pastaBuffer, ec))
      if (d.path().extension() == ".buf") {
        std::ifstream f(d.path());
        for (std::string l; std::getline(f, l);) ++n;
      }
    return n;
  };
  auto mensagens = [](const std::vector<Post>& posts) {
    std::vector<std::string> r;
    for (auto& p : posts) {
      auto i = p.corpo.find("[a");
      if (i != std::string::npos) r.push_back(p.corpo.substr(i, 6));
    }
    return r;
  };
  std::vector<std::string> esperadas;
  for (int i = 0; i < kN; ++i) esperadas.push_back("[a" + std::to_string(1000 + i));
  int n = 0;
  for (const Caso& c : {Caso{"broker presente", true, false, false}, Caso{"broker fora", false, false, true},
                        Caso{"envio recusado na parada", true, true, true}}) {
    SCOPED_TRACE(c.nome);
    TOpcoesEnvio oe;
    oe.PastaBuffer = pasta / ("buffer_parada_" + std::to_string(++n));
    oe.Ciclo = std::chrono::hours(1);  // the queue is taken only by the stop
    oe.DelayBuffer = 0ms;
    Gravador antes;
    {
      Publicador pub(antes, c.conectado, c.recusar);
      TAVLThreadEnvio e(pub, oe, log.get());
      for (auto& m : esperadas) e.AdicionarEnvio({1, "N0000080", 12, m, 0, "", tmDados, {}});
      e.AdicionarEnvio({1, "N0000080", 12, "[bnao guardado", 0, "", tmDados, {}});
      ASSERT_EQ(e.EmEspera(), kN + 1u);
    }
    if (!c.guardados) {
      EXPECT_EQ(mensagens(antes.Todos()), esperadas);
      EXPECT_EQ(Gravador::Contar(antes.Todos(), "Processar", "[bnao guardado"), 1u);
      EXPECT_EQ(linhasBuffer(oe.PastaBuffer), 0u);
      continue;
    }
    EXPECT_TRUE(antes.Todos().empty());
    EXPECT_EQ(linhasBuffer(oe.PastaBuffer), static_cast<size_t>(kN)) << "the queue was not kept";
    Gravador depois;
    TAVLThreadEnvio proximo(depois, oe, log.get());
    EXPECT_EQ(proximo.ImportarBuffer(), 2);
    EXPECT_EQ(mensagens(depois.Todos()), esperadas);
    EXPECT_EQ(linhasBuffer(oe.PastaBuffer), 0u);
  }
}

TEST_F(Enlace, ReimportacaoInterrompidaDevolveORestoAoBuffer) {
  TEnviaServidores e{1, "N0000070", 12, "[a", 0, "", tmDados, {}};
  for (int i = 0; i < 5; ++i) {
    e.Mensagem = "[a" + std::to_string(i);
    envio->GravarBuffer(e, 1);
  }
  // The recorder drops the broker after the third line.
  struct Falha : IPublicador {
    Gravador& g;
    int n = 0;
    explicit Falha(Gravador& x) : g(x) {}
    bool Conectado() override { return n < 3; }
    void Publicar(const std::string& t, const std::string& f, const std::string& c) override {
      ++n;
      g.Publicar(t, f, c);
    }
  } falha(gravador);
  TOpcoesEnvio oe;
  oe.PastaBuffer = pasta / "buffer";
  oe.DelayBuffer = 0ms;
  TAVLThreadEnvio outro(falha, oe, log.get());
  EXPECT_EQ(outro.ImportarBuffer(), 3);
  const fs::path buf =
      pasta / "buffer" / NomeArquivoBuffer(12, plataforma::FormatarDataHora("yyyy-mm-dd", plataforma::Agora()));
  auto linhas = [](const fs::path& p) {
    std::ifstream f(p);
    int n = 0;
    for (std::string l; std::getline(f, l);) ++n;
    return n;
  };
  EXPECT_EQ(linhas(fs::path(buf).replace_extension(".proc")), 3);
  EXPECT_EQ(linhas(buf), 2);
  EXPECT_FALSE(fs::exists(fs::path(buf).replace_extension(".tbuf")));
}

}  // namespace
