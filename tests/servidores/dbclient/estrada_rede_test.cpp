// The road grown past one broker, on a private network of brokers (scripts/broker.sh rede: the
// central broker and two road brokers, their links on TLS with the network's own certificates)
// and a database of the local Firebird server. The application server (PonteCliente, in this
// process) runs on the central; each road broker carries one shard: its own EnlaceTunel (a port
// of its own), PortaAVL and GravadorDispositivos, the AVL server set as one of several shards. A
// simulated unit (N0000100, device 100 of vehicle 10) connects to one shard's tunnel.
//   - A command from the application server reaches the unit on either shard, once, and its
//     status comes from that shard's AVL server only: every shard's server gets every command,
//     and the one whose tunnels do not hold the unit says nothing (a status of its own, "X"
//     waiting for the unit to reconnect, would finish the command before the unit ran it).
//   - A command for a unit no shard holds is finished by none: it waits in the dispatch until the
//     unit connects to a shard, and then reaches it there.
//   - Only brokers of the network reach a broker's openwire port: a peer without a certificate of
//     the network's authority, or with one of another, is refused; a broker's certificate is let in.
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/socket.h>

#include <fmt/chrono.h>

#include <mutex>
#include <thread>

#include "ferramentas/simulador/simulador.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/avl/uComandoDispositivo.h"
#include "servidores/dbclient/comandos/uRotaComandos.h"
#include "tests/servidores/dbclient/servicos_suporte.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/programa_servidor.h"
#include "tests/suporte/tls.h"

namespace teste_srv {
namespace {

constexpr int kTrechos = 2;

teste::RedePrivada& Rede() {
  static teste::RedePrivada r("dbc_estrada_rede_amq", kTrechos);
  return r;
}

std::string Parametros(int valor) {
  return fmt::format(
      "TimeOut=00:10\rTotalParametros=1\rESCALA=1:1\rARREDONDAMENTO=P\rTAMANHOBYTES=1\rTIPO_CAMPO=N\rVALOR={}\r",
      valor);
}
std::string BytesNaUnidade(int valor) { return CodificarComandoZORO("12", Parametros(valor), "", false, {}).Dados; }
std::string IdentificadorAvl(int trecho) { return fmt::format("PortaAVLTrecho{}", trecho); }

// What the device servers tell the application server of its commands ("AtualizarStatusPendencia"
// on DBClient), seen on the central beside the application server.
class StatusPendencias {
public:
  struct TStatus {
    int64_t Codigo = 0;
    std::string Status, Servidor;
  };
  explicit StatusPendencias(const teste::RedePrivada& rede) {
    const auto cred = teste::LerCredenciais(rede.ArquivoCredenciais());
    c_.Conectar("127.0.0.1", rede.Porta(), cred.login, cred.senha);
    c_.Inscrever("/topic/norvale.DBClient", 10s);
    t_ = std::thread([this] {
      while (!parar_) {
        try {
          auto q = c_.Receber(200ms);
          if (!q || q->Comando != "MESSAGE" || q->Cabecalho("Funcao") != "AtualizarStatusPendencia") continue;
          const auto j = nlohmann::json::parse(q->Corpo);
          TStatus s;
          s.Codigo = j.value("CodigoPendencia", int64_t{0});
          s.Status = j.value("StatusPendencia", std::string());
          s.Servidor = j.value("IdentificadorServidor", std::string());
          std::lock_guard g(mu_);
          lista_.push_back(std::move(s));
        } catch (const std::exception& e) {
          std::lock_guard g(mu_);
          erro_ = e.what();
          return;
        }
      }
    });
  }
  ~StatusPendencias() {
    parar_ = true;
    t_.join();
  }
  std::vector<TStatus> Do(int64_t codigo) {
    std::lock_guard g(mu_);
    EXPECT_EQ(erro_, "") << "the status reader stopped";
    std::vector<TStatus> r;
    for (const auto& s : lista_)
      if (s.Codigo == codigo) r.push_back(s);
    return r;
  }

private:
  plataforma::stomp::ClienteStomp c_;
  std::atomic<bool> parar_{false};
  std::mutex mu_;
  std::vector<TStatus> lista_;
  std::string erro_;
  std::thread t_;
};

std::string Descrever(const std::vector<StatusPendencias::TStatus>& l) {
  std::string r;
  for (const auto& s : l) r += (r.empty() ? "" : ", ") + s.Status + " from " + s.Servidor;
  return r.empty() ? "none" : r;
}

class EstradaRede : public Servicos {
protected:
  const char* Nome() const override { return "dbc_estrada_rede"; }
  void ConfigurarServidor(plataforma::config::ArquivoIni& dat) override { GravarBroker(dat, "PonteCliente", 0); }
  void AjustarDM(dbclient::TOpcoesDM& o) override {
    o.IniciarBroker = true;
    o.AjustarComandos = [](dbclient::TOpcoesComandos& c) {
      c.PausaPrimeiroLogin = 0ms;
      c.Intervalo = 100ms;
      c.TimeOutLista = 3 * dbclient::kSegundoComandos;
    };
  }
  void SetUp() override {
    Rede();
    Servicos::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(teste::Esperar([&] { return dm->Gerente().GerenciamentoIniciado(); }, 60s));
    status = std::make_unique<StatusPendencias>(Rede());
    for (int k = 1; k <= kTrechos; ++k) {
      auto& t = trechos[k - 1];
      t.portaTunel = teste::PortaLivre();
      for (const char* nome : {"GravadorDispositivos", "PortaAVL", "EnlaceTunel"}) {
        const auto dir = Pasta(nome, k);
        std::filesystem::create_directories(dir);
        plataforma::config::ArquivoIni dat(dir / (std::string(nome) + ".dat"));
        GravarBroker(dat, nome, k);
        dat.GravarInteiro("Configuracoes", "Port", t.portaTunel);
        dat.GravarInteiro("Configuracao", "FusoHorarioPadrao", -3);
        if (std::string(nome) == "PortaAVL") {
          dat.GravarTexto("ActiveMQ", "Identificador", IdentificadorAvl(k));
          dat.GravarTexto("Configuracao", "SoUnidadesDoTrecho", "T");
        }
        dat.Salvar();
        teste::GravarArquivo(dir / (std::string(nome) + ".con"), teste::TextoConexaoDoPrograma(texto, nome));
      }
      t.gravador.Iniciar(GRAVADOR_EXE, Pasta("GravadorDispositivos", k));
      t.avl.Iniciar(PORTAAVL_EXE, Pasta("PortaAVL", k));
      t.tunel.Iniciar(ENLACETUNEL_EXE, Pasta("EnlaceTunel", k));
    }
  }
  void TearDown() override {
    PararUnidade();
    for (auto& t : trechos)
      for (auto* p : {&t.tunel, &t.avl, &t.gravador}) p->Parar(SIGTERM);
    status.reset();
    Servicos::TearDown();
  }
  std::filesystem::path Pasta(const std::string& programa, int trecho) const {
    return pasta / fmt::format("{}.{}", programa, trecho);
  }
  // Each program as its own broker user on its shard's broker (0: the central).
  void GravarBroker(plataforma::config::ArquivoIni& dat, const std::string& nome, int trecho) {
    teste::GravarActiveMQ(dat, Rede().ArquivoCredenciais(teste::UsuarioBrokerDe(nome)),
                          trecho == 0 ? Rede().Porta() : Rede().PortaEstrada(trecho));
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    if (trecho > 0) dat.GravarTexto("ActiveMQ", "Identificador", fmt::format("{}Trecho{}", nome, trecho));
    dat.GravarTexto("Log", "Level", "stDebug");
  }

  void IniciarUnidade(int trecho) {
    simulador::TOpcoes o;
    o.Porta = static_cast<uint16_t>(trechos[trecho - 1].portaTunel);
    o.Quantidade = 1;
    o.Inicio = 100;
    o.Intervalo = 500ms;
    o.EsperaReconexao = 200ms;
    sim = std::make_unique<simulador::TSimulador>(o);
    sim->AoComando = [this](const std::string&, uint8_t, const std::string& payload) {
      std::lock_guard g(mu);
      recebidos.push_back(payload);
    };
    sim->Iniciar();
  }
  void PararUnidade() {
    if (sim) sim->Parar();
    sim.reset();
  }
  size_t Recebidas(const std::string& bytes) {
    std::lock_guard g(mu);
    return static_cast<size_t>(std::count(recebidos.begin(), recebidos.end(), bytes));
  }
  int Posicoes(std::chrono::system_clock::time_point desde) {
    return std::stoi(
        Texto(fmt::format("SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP WHERE CODIGODISPOSITIVO = 100 "
                          "AND DATAHORA_GMT >= '{:%Y-%m-%d %H:%M:%S}'",
                          std::chrono::floor<std::chrono::seconds>(desde))));
  }
  // A single command "12" to the unit, as the client sends one; its key.
  int64_t EnviarComando(Cliente& c, int valor) {
    sdb::TServidorPlanoViagem_Proxy pv(c.canal);
    pv.ProgramarDados("AVULSO", 100, 2, 0, "00", "12", "10", "N0000100", Parametros(valor), "");
    return std::stoll(Texto("SELECT MAX(CODIGO) FROM COMANDOS_DISPOSITIVOS WHERE CODIGODISPOSITIVO = 100"));
  }
  std::string StatusLinha(int64_t codigo) {
    return Texto(fmt::format("SELECT STATUS FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = {}", codigo));
  }
  // The shard's AVL server took the command and left it, its tunnels not holding the unit.
  bool DeixouParaOutroTrecho(int trecho, int64_t codigo, size_t vezes = 1) {
    return teste_msg::AguardarLog(
        Pasta("PortaAVL", trecho) / "Logs",
        fmt::format("ThreadProcessador.Execute[N0000100, {}] - Solicitar Tunel - unidade fora deste trecho", codigo),
        vezes, 60s);
  }

  struct TTrecho {
    int portaTunel = 0;
    teste::ProgramaFilho gravador, avl, tunel;
  };
  TTrecho trechos[kTrechos];
  std::unique_ptr<StatusPendencias> status;
  std::unique_ptr<simulador::TSimulador> sim;
  std::mutex mu;
  std::vector<std::string> recebidos;
};

TEST_F(EstradaRede, ComandoChegaAUnidadeDeCadaTrechoComOStatusSoDoSeuTrecho) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  ASSERT_TRUE(c.db.GetOperacoes(0));
  for (int trecho = 1; trecho <= kTrechos; ++trecho) {
    SCOPED_TRACE(fmt::format("the unit on shard {}", trecho));
    const int outro = trecho == 1 ? 2 : 1;
    const auto inicio = std::chrono::system_clock::now();
    IniciarUnidade(trecho);
    ASSERT_TRUE(teste::Esperar([&] { return Posicoes(inicio) > 0; }, 90s, 100ms))
        << "no position of the shard reached the database";

    const int valor = 20 + trecho;
    const int64_t codigo = EnviarComando(c, valor);
    EXPECT_TRUE(teste::Esperar([&] { return Recebidas(BytesNaUnidade(valor)) > 0; }, 60s))
        << "the command did not reach the unit";
    EXPECT_TRUE(teste::Esperar([&] { return StatusLinha(codigo) == "F"; }, 60s))
        << "the command's row stayed '" << StatusLinha(codigo) << "'";
    EXPECT_TRUE(DeixouParaOutroTrecho(outro, codigo)) << "the other shard's AVL server did not leave the command";
    // Its status is its own shard's: "E" once its tunnel holds the unit, "X" when the unit ran it.
    EXPECT_TRUE(teste::Esperar(
        [&] {
          const auto l = status->Do(codigo);
          return !l.empty() && l.back().Status == "X";
        },
        30s));
    const auto l = status->Do(codigo);
    for (const auto& s : l) EXPECT_EQ(s.Servidor, IdentificadorAvl(trecho)) << Descrever(l);
    EXPECT_TRUE(!l.empty() && l.front().Status == "E") << Descrever(l);
    EXPECT_EQ(Recebidas(BytesNaUnidade(valor)), 1u) << "the command reached the unit more than once";
    PararUnidade();
  }
}

TEST_F(EstradaRede, ComandoParaUnidadeDeNenhumTrechoEsperaQueElaConecte) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  ASSERT_TRUE(c.db.GetOperacoes(0));
  const int64_t codigo = EnviarComando(c, 31);
  // Both shards take it, and again when the application server sends it again (3 s later), and
  // neither finishes it.
  for (int trecho = 1; trecho <= kTrechos; ++trecho)
    EXPECT_TRUE(DeixouParaOutroTrecho(trecho, codigo, 2)) << "shard " << trecho << " did not take the command twice";
  EXPECT_EQ(Descrever(status->Do(codigo)), "none");
  EXPECT_NE(StatusLinha(codigo), "F");

  // The unit connects to shard 2: the command reaches it there, and only shard 2 tells its status.
  IniciarUnidade(2);
  EXPECT_TRUE(teste::Esperar([&] { return Recebidas(BytesNaUnidade(31)) > 0; }, 60s))
      << "the command did not reach the unit once it connected";
  EXPECT_TRUE(teste::Esperar([&] { return StatusLinha(codigo) == "F"; }, 60s))
      << "the command's row stayed '" << StatusLinha(codigo) << "'";
  const auto l = status->Do(codigo);
  for (const auto& s : l) EXPECT_EQ(s.Servidor, IdentificadorAvl(2)) << Descrever(l);
}

// --- The links between brokers --------------------------------------------------------------------
// A TLS client of a broker's openwire port, with or without a certificate; whether the broker let
// it in: an openwire broker speaks first (its WireFormatInfo) once the handshake is done, and a
// refused peer gets an alert instead.
struct TChave {
  EVP_PKEY* chave = nullptr;
  X509* certificado = nullptr;
  ~TChave() {
    EVP_PKEY_free(chave);
    X509_free(certificado);
  }
};

bool LigacaoAceita(int porta, const TChave* chave) {
  std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> ctx(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
  if (!ctx) throw std::runtime_error("SSL_CTX_new");
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_NONE, nullptr);  // the broker's side is what is tried
  if (chave && (SSL_CTX_use_certificate(ctx.get(), chave->certificado) != 1 ||
                SSL_CTX_use_PrivateKey(ctx.get(), chave->chave) != 1))
    throw std::runtime_error("could not use the client's key");
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(porta));
  timeval limite{20, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    throw std::runtime_error("openwire port " + std::to_string(porta) + " not open");
  }
  std::unique_ptr<SSL, decltype(&SSL_free)> ssl(SSL_new(ctx.get()), SSL_free);
  SSL_set_fd(ssl.get(), s);
  bool aceita = false;
  if (SSL_connect(ssl.get()) == 1) {
    char b[64];
    aceita = SSL_read(ssl.get(), b, sizeof b) > 0;
  }
  ERR_clear_error();
  ::close(s);
  return aceita;
}

// A broker's key store of the network (PKCS12, the network's password).
void LerChave(const teste::RedePrivada& rede, const std::string& broker, TChave& k) {
  std::ifstream f(rede.PastaTls() / "senha");
  std::string senha;
  std::getline(f, senha);
  std::unique_ptr<FILE, decltype(&std::fclose)> a(std::fopen((rede.PastaTls() / (broker + ".p12")).c_str(), "rb"),
                                                  std::fclose);
  ASSERT_TRUE(a) << "no key store for " << broker;
  std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(d2i_PKCS12_fp(a.get(), nullptr), PKCS12_free);
  ASSERT_TRUE(p12);
  STACK_OF(X509)* cadeia = nullptr;
  ASSERT_EQ(PKCS12_parse(p12.get(), senha.c_str(), &k.chave, &k.certificado, &cadeia), 1);
  sk_X509_pop_free(cadeia, X509_free);
}

// Any other pair: the tests' own self-signed certificate for 127.0.0.1.
void LerChaveAlheia(TChave& k) {
  std::unique_ptr<FILE, decltype(&std::fclose)> c(std::fopen(teste::ParTlsTeste().Certificado.c_str(), "rb"),
                                                  std::fclose),
      p(std::fopen(teste::ParTlsTeste().ChavePrivada.c_str(), "rb"), std::fclose);
  ASSERT_TRUE(c && p);
  k.certificado = PEM_read_X509(c.get(), nullptr, nullptr, nullptr);
  k.chave = PEM_read_PrivateKey(p.get(), nullptr, nullptr, nullptr);
  ASSERT_TRUE(k.certificado && k.chave);
}

TEST(EstradaRedeLigacoes, SoUmBrokerDaRedeEntraNaPortaOpenwire) {
  auto& rede = Rede();
  TChave estrada2, alheia;
  ASSERT_NO_FATAL_FAILURE(LerChave(rede, rede.NomeEstrada(2), estrada2));
  ASSERT_NO_FATAL_FAILURE(LerChaveAlheia(alheia));
  struct TCaso {
    const char* nome;
    const TChave* chave;
    bool aceita;
  };
  const TCaso casos[] = {
      {"without a certificate", nullptr, false},
      {"with a certificate of another authority", &alheia, false},
      {"with road broker 2's certificate", &estrada2, true},
  };
  const std::pair<const char*, int> portas[] = {{"road broker 1", rede.PortaOpenwireEstrada(1)},
                                                {"the central", rede.PortaOpenwire()}};
  for (const auto& caso : casos)
    for (const auto& [broker, porta] : portas)
      EXPECT_EQ(LigacaoAceita(porta, caso.chave), caso.aceita) << caso.nome << ", at " << broker;
}

}  // namespace
}  // namespace teste_srv
