// The buffer road of the sending side: a re-import runs on its own thread and never makes its
// caller wait, a stop ends it at once without losing or repeating a line, the send queue reaches
// the buffer on stop, and a ".tbuf" left by a crash is taken up again. The posts land in a
// recorder standing in for the broker link (the program on the real broker is broker_test.cpp).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "componentes/Utils/uConexaoStomp.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/tunel/envio.h"
#include "servidores/tunel/protocolo.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"

using namespace tunel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The broker as the sending side sees it: up or down, and a gate that holds every post (a
// broker slow to take a message) until it opens.
class Publicador : public IPublicador {
public:
  bool Conectado() override { return conectado.load(); }
  void Publicar(const std::string& topico, const std::string& funcao, const std::string& corpo) override {
    std::function<void(size_t)> depois;
    size_t n;
    {
      std::unique_lock g(m);
      ++esperando;
      cv.notify_all();
      cv.wait(g, [&] { return !preso; });
      --esperando;
      if (!conectado) throw EEnvioRecusado("sem escritor");
      if (cheias > 0) {
        --cheias;
        throw EFilaCheia("Fila de envio do ActiveMQ cheia");
      }
      posts.push_back({topico, funcao, corpo});
      n = posts.size();
      depois = aoPublicar;
      cv.notify_all();
    }
    if (depois) depois(n);
  }
  // The broker's confirmation: held while the gate is shut; the post numbered semConfirmacao is
  // never confirmed (its wait runs out).
  bool PublicarConfirmado(const std::string& topico, const std::string& funcao, const std::string& corpo,
                          std::chrono::milliseconds) override {
    Publicar(topico, funcao, corpo);
    std::unique_lock g(m);
    const size_t n = posts.size();
    ++confirmando;
    cv.notify_all();
    cv.wait(g, [&] { return !confirmacaoPresa; });
    --confirmando;
    return n != semConfirmacao;
  }
  void Prender() {
    std::lock_guard g(m);
    preso = true;
  }
  void PrenderConfirmacao(bool presa) {
    std::lock_guard g(m);
    confirmacaoPresa = presa;
    cv.notify_all();
  }
  void Soltar() {
    std::lock_guard g(m);
    preso = false;
    cv.notify_all();
  }
  template <class F>
  bool Esperar(F pred, std::chrono::milliseconds t = 20s) {
    std::unique_lock g(m);
    return cv.wait_for(g, t, [&] { return pred(); });
  }
  // The number each post carries in its payload ("[a0007" -> 7), in posting order.
  std::vector<int> Numeros(const std::string& topico = "") {
    std::lock_guard g(m);
    std::vector<int> r;
    for (auto& [t, f, c] : posts) {
      const auto m = nlohmann::json::parse(c)["Mensagem"].get<std::string>();
      if ((topico.empty() || t == topico) && m.size() > 2 && std::isdigit(static_cast<unsigned char>(m[2])))
        r.push_back(std::stoi(m.substr(2)));
    }
    return r;
  }
  size_t Total() {
    std::lock_guard g(m);
    return posts.size();
  }

  std::atomic<bool> conectado{true};
  int cheias = 0;                          // the next posts that find the broker's send queue full
  std::function<void(size_t)> aoPublicar;  // runs after the n-th post, outside the lock
  std::mutex m;
  std::condition_variable cv;
  bool preso = false;
  int esperando = 0;
  bool confirmacaoPresa = false;
  int confirmando = 0;  // posts waiting for their confirmation
  size_t semConfirmacao = 0;
  struct Post {
    std::string topico, funcao, corpo;
  };
  std::vector<Post> posts;
};

// Waits until f holds; false when it never did within t.
bool Ate(const std::function<bool()>& f, std::chrono::milliseconds t = 20s) { return teste::Esperar(f, t, 5ms); }

std::vector<int> Sequencia(int de, int ate) {
  std::vector<int> r;
  for (int i = de; i <= ate; ++i) r.push_back(i);
  return r;
}

class Reimportacao : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("tunel_reimportacao");
    plataforma::config::DefinirPastaPrograma(pasta);
    log = std::make_unique<TNorvaleLogger>();
    log->SetDiretorio("Logs\\");
    log->SetPrefixo("log_");
    log->SetLogLevel(stDebug);
    log->SetMultiThread(true);
    opcoes.PastaBuffer = pasta / "buffer";
    opcoes.Ciclo = 10ms;
    opcoes.DelayBuffer = 0ms;
    fs::create_directories(opcoes.PastaBuffer);
  }
  void TearDown() override {
    publicador.Soltar();
    publicador.PrenderConfirmacao(false);
    envio.reset();
    log.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  void Criar() { envio = std::make_unique<TAVLThreadEnvio>(publicador, opcoes, log.get()); }

  static TEnviaServidores Mensagem(int numero, int rem = 12) {
    return {1, "NV000070", rem, fmt::format("[a{:04d}", numero), 0, "", tmDados, {}};
  }
  // A buffer file of today ("000C_<today>") or of a fixed day, with its extension.
  fs::path Arquivo(const std::string& ext, int rem = 12, std::string dia = "") {
    if (dia.empty()) dia = plataforma::FormatarDataHora("yyyy-mm-dd", plataforma::Agora());
    return opcoes.PastaBuffer / fs::path(NomeArquivoBuffer(rem, dia)).replace_extension(ext);
  }
  // Lines as the sending thread writes them, appended.
  static void Escrever(const fs::path& arq, const std::vector<int>& numeros, int rem = 12) {
    std::ofstream f(arq, std::ios::app | std::ios::binary);
    for (int n : numeros) {
      TLinhaBuffer l;
      l.Momento = "2026-01-15 10:00:00";
      l.Tipo = 1;
      l.Envio = Mensagem(n, rem);
      f << FormatarLinhaBuffer(l) << "\r\n";
    }
  }
  // The numbers of a buffer file's lines, in file order (empty when the file is absent).
  static std::vector<int> Linhas(const fs::path& arq) {
    std::vector<int> r;
    std::ifstream f(arq, std::ios::binary);
    for (std::string s; std::getline(f, s);) {
      TLinhaBuffer l;
      if (LerLinhaBuffer(s, l)) r.push_back(std::stoi(l.Envio.Mensagem.substr(2)));
    }
    return r;
  }

  fs::path pasta;
  TOpcoesEnvio opcoes;
  Publicador publicador;
  std::unique_ptr<TNorvaleLogger> log;
  std::unique_ptr<TAVLThreadEnvio> envio;
};

// The main loop asks for re-imports from its timers: it must never wait for one in progress (a
// run paced at 500 ms a line over a large buffer would freeze the broker watchdog and SIGTERM),
// and a request made during a run is not lost: another run follows and takes the new lines.
TEST_F(Reimportacao, PedidoDuranteUmaImportacaoNaoEsperaERodaOutraDepois) {
  Criar();
  Escrever(Arquivo(".buf"), {1, 2, 3});
  publicador.Prender();
  envio->SolicitarImportacao();
  ASSERT_TRUE(publicador.Esperar([&] { return publicador.esperando > 0; })) << "the run never reached the broker";
  ASSERT_TRUE(envio->Importando());

  auto pedidos = std::async(std::launch::async, [&] {
    envio->SolicitarImportacao();
    envio->SolicitarImportacao();
  });
  if (pedidos.wait_for(10s) != std::future_status::ready) {
    publicador.Soltar();
    pedidos.wait();
    FAIL() << "a request waited for the run in progress";
  }
  // Lines buffered while the first run works go to a new ".buf": the run asked for meanwhile
  // takes them.
  envio->GravarBuffer(Mensagem(4), 1);
  envio->GravarBuffer(Mensagem(5), 1);
  publicador.Soltar();
  ASSERT_TRUE(publicador.Esperar([&] { return publicador.posts.size() >= 5; })) << publicador.Total();
  ASSERT_TRUE(Ate([&] { return !envio->Importando(); }));
  EXPECT_EQ(publicador.Numeros(), Sequencia(1, 5));
  EXPECT_FALSE(fs::exists(Arquivo(".buf")));
  EXPECT_FALSE(fs::exists(Arquivo(".tbuf")));
  EXPECT_EQ(Linhas(Arquivo(".proc")), Sequencia(1, 5));
}

// A stop (the program's SIGTERM) while a long re-import runs and messages wait in the queue:
// the re-import ends at its next line with every line either posted once (and in the ".proc")
// or back in the ".buf", never both, no ".tbuf" left; the queue is posted while the broker is up
// and goes to the buffer when it is not.
TEST_F(Reimportacao, ParadaEncerraAImportacaoESalvaAFila) {
  struct Caso {
    const char* nome;
    bool importando;      // a long re-import in progress at the stop
    bool brokerNaParada;  // whether the queue's messages can be posted at the stop
  } casos[] = {
      {"importação em curso, broker no ar", true, true},
      {"broker fora, fila esperando por ele", false, false},
  };
  constexpr int kLinhas = 300;
  const std::vector<int> fila = {901, 902, 903};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fs::remove_all(opcoes.PastaBuffer);
    fs::create_directories(opcoes.PastaBuffer);
    publicador.posts.clear();
    publicador.conectado = true;
    opcoes.DelayBuffer = 20ms;      // a paced run: 6 s for the whole file
    opcoes.TentativasBroker = 100;  // the queue waits up to 35 s for a broker that is down
    opcoes.PausaTentativa = 350ms;
    Criar();
    if (c.importando) {
      Escrever(Arquivo(".buf", 12, "2026-01-15"), Sequencia(1, kLinhas));
      envio->SolicitarImportacao();
      ASSERT_TRUE(publicador.Esperar([&] { return publicador.posts.size() >= 5; }));
    }
    publicador.conectado = c.brokerNaParada;
    for (int n : fila) envio->AdicionarEnvio(Mensagem(n, 0));
    envio->AdicionarEnvio({1, "NV000070", 0, "[bnao guardado", 0, "", tmDados, {}});  // not a kept kind
    if (!c.brokerNaParada) {
      ASSERT_TRUE(Ate([&] { return envio->EmMaos() > 0; })) << "the queue was never taken";
    }
    envio.reset();

    const auto postadas = publicador.Numeros("CanQuorel");
    if (c.importando) {
      EXPECT_LT(postadas.size(), static_cast<size_t>(kLinhas)) << "the re-import ran on after the stop";
      EXPECT_EQ(postadas, Sequencia(1, static_cast<int>(postadas.size())));
      EXPECT_EQ(Linhas(Arquivo(".proc", 12, "2026-01-15")), postadas);
      EXPECT_EQ(Linhas(Arquivo(".buf", 12, "2026-01-15")), Sequencia(static_cast<int>(postadas.size()) + 1, kLinhas));
      EXPECT_FALSE(fs::exists(Arquivo(".tbuf", 12, "2026-01-15")));
    }
    if (c.brokerNaParada) {
      EXPECT_EQ(publicador.Numeros("AvlQuorel"), fila);
      EXPECT_FALSE(fs::exists(Arquivo(".buf", 0)));
    } else {
      EXPECT_EQ(Linhas(Arquivo(".buf", 0)), fila) << "the queue did not reach the buffer";
    }
  }
}

// A crash during a re-import leaves the ".tbuf": the next run takes it up before the ".buf" of
// the same name (its lines are older), posts only what its ".proc" does not show went out (a
// line is recorded once the broker confirmed it, so none of them goes again), and never renames
// a ".buf" onto it. Files of two components of the same day both go out.
TEST_F(Reimportacao, TbufDeixadoPorUmaQuedaEhRetomado) {
  struct Arq {
    int rem;
    const char* ext;
    std::vector<int> linhas;
  };
  struct Caso {
    const char* nome;
    std::vector<Arq> arquivos;
    std::vector<int> can, avl;  // posted, in order, per topic
  } casos[] = {
      {"tbuf sem proc", {{12, ".tbuf", {1, 2, 3}}}, {1, 2, 3}, {}},
      {"tbuf e buf do mesmo dia", {{12, ".tbuf", {1, 2, 3}}, {12, ".buf", {4, 5}}}, {1, 2, 3, 4, 5}, {}},
      {"proc mostra as duas primeiras enviadas",
       {{12, ".proc", {90, 91, 1, 2}}, {12, ".tbuf", {1, 2, 3, 4, 5}}, {12, ".buf", {6}}},
       {3, 4, 5, 6},
       {}},
      {"proc termina numa linha que não abre o tbuf", {{12, ".proc", {2}}, {12, ".tbuf", {1, 2, 3}}}, {1, 2, 3}, {}},
      {"tbuf todo enviado", {{12, ".proc", {1, 2}}, {12, ".tbuf", {1, 2}}}, {}, {}},
      {"dois componentes do mesmo dia",
       {{0, ".tbuf", {7, 8}}, {12, ".tbuf", {1, 2}}, {12, ".buf", {3}}},
       {1, 2, 3},
       {7, 8}},
  };
  Criar();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fs::remove_all(opcoes.PastaBuffer);
    fs::create_directories(opcoes.PastaBuffer);
    publicador.posts.clear();
    for (auto& a : c.arquivos) Escrever(Arquivo(a.ext, a.rem, "2026-01-15"), a.linhas, a.rem);
    EXPECT_EQ(envio->ImportarBuffer(), 2);
    EXPECT_EQ(publicador.Numeros("CanQuorel"), c.can);
    EXPECT_EQ(publicador.Numeros("AvlQuorel"), c.avl);
    for (auto& d : fs::directory_iterator(opcoes.PastaBuffer)) {
      EXPECT_EQ(d.path().extension().string(), ".proc") << d.path().filename();
    }
  }
}

// A line goes to the ".proc" only once the broker has confirmed it: the next run skips what the
// ".proc" shows, so a line recorded earlier and lost by a crash before reaching the broker would
// never go. One not confirmed in time may still arrive: it goes back to the buffer with the rest
// (out twice at worst, never lost) and the run ends.
TEST_F(Reimportacao, LinhaVaiAoProcSoDepoisDeConfirmada) {
  Criar();
  Escrever(Arquivo(".buf"), {1, 2, 3, 4, 5});
  publicador.PrenderConfirmacao(true);
  publicador.semConfirmacao = 3;
  envio->SolicitarImportacao();
  ASSERT_TRUE(publicador.Esperar([&] { return publicador.confirmando > 0; })) << "the run never posted";
  EXPECT_EQ(publicador.Numeros(), (std::vector<int>{1}));
  EXPECT_EQ(Linhas(Arquivo(".tbuf")), Sequencia(1, 5));
  EXPECT_EQ(Linhas(Arquivo(".proc")), std::vector<int>{}) << "recorded before the broker confirmed it";
  publicador.PrenderConfirmacao(false);
  ASSERT_TRUE(Ate([&] { return !envio->Importando(); }));
  EXPECT_EQ(publicador.Numeros(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Linhas(Arquivo(".proc")), (std::vector<int>{1, 2}));
  EXPECT_EQ(Linhas(Arquivo(".buf")), (std::vector<int>{3, 4, 5}));
  EXPECT_FALSE(fs::exists(Arquivo(".tbuf")));
}

// A run that loses the broker puts its unposted lines back in front of what was buffered while
// it ran, so a unit's messages keep their order.
TEST_F(Reimportacao, RestoDevolvidoVemAntesDoQueFoiGuardadoDurante) {
  Criar();
  Escrever(Arquivo(".buf"), {1, 2, 3, 4, 5});
  publicador.aoPublicar = [&](size_t n) {
    if (n == 1) envio->GravarBuffer(Mensagem(6), 1);  // the sending thread buffers meanwhile
    if (n == 2) publicador.conectado = false;         // then the broker goes
  };
  EXPECT_EQ(envio->ImportarBuffer(), 3);
  EXPECT_EQ(publicador.Numeros(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Linhas(Arquivo(".proc")), (std::vector<int>{1, 2}));
  EXPECT_EQ(Linhas(Arquivo(".buf")), (std::vector<int>{3, 4, 5, 6}));
  EXPECT_FALSE(fs::exists(Arquivo(".tbuf")));
}

// When the unposted lines cannot be put back (here the scratch file is taken by a folder), the
// ".tbuf" stays as it is rather than being deleted with them: the next run takes it up.
TEST_F(Reimportacao, DevolucaoQueFalhaGuardaOTbufParaAProxima) {
  Criar();
  Escrever(Arquivo(".buf"), {1, 2, 3, 4, 5});
  fs::path novo = Arquivo(".buf");
  novo += ".novo";
  fs::create_directories(novo);
  publicador.aoPublicar = [&](size_t n) {
    if (n == 2) publicador.conectado = false;
  };
  EXPECT_EQ(envio->ImportarBuffer(), 3);
  EXPECT_EQ(Linhas(Arquivo(".tbuf")), Sequencia(1, 5));
  EXPECT_EQ(Linhas(Arquivo(".proc")), (std::vector<int>{1, 2}));

  fs::remove_all(novo);
  publicador.aoPublicar = nullptr;
  publicador.conectado = true;
  EXPECT_EQ(envio->ImportarBuffer(), 2);
  EXPECT_EQ(publicador.Numeros(), (std::vector<int>{1, 2, 3, 4, 5}));  // what was recorded does not go again
  EXPECT_FALSE(fs::exists(Arquivo(".tbuf")));
  EXPECT_FALSE(fs::exists(Arquivo(".buf")));
}

// Units that talk faster than the broker takes in fill the send queue: the messages wait for
// room, none is dropped and none goes to the buffer (positions are not kept there).
TEST_F(Reimportacao, FilaCheiaDoBrokerEsperaEspacoSemPerder) {
  publicador.cheias = 50;
  Criar();
  for (int i = 1; i <= 20; ++i) envio->AdicionarEnvio(Mensagem(i));
  ASSERT_TRUE(publicador.Esperar([&] { return publicador.posts.size() >= 20; })) << publicador.Total();
  EXPECT_EQ(publicador.Numeros(), Sequencia(1, 20));
  EXPECT_EQ(envio->Descartados(), 0u);
  EXPECT_FALSE(fs::exists(Arquivo(".buf")));
}

}  // namespace
