// EnlaceTunel's sending journal on the real program and a private ActiveMQ: a SIGKILL loses
// nothing the units had handed over; a journal cut or damaged by a crash is read up to what is
// sound and the tunnel starts; at its size limit the tunnel stops reading from the units and
// loses nothing; what the broker confirmed leaves the disk. The units are plain sockets here, so
// the test knows every frame they wrote; a frame counts as handed over once the tunnel has read
// it (its socket holds no unread byte), which the test waits for before it kills.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <asio.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "ferramentas/simulador/simulador.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/tunel/diario.h"
#include "servidores/tunel/protocolo.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/transito.h"
#include "tests/suporte/programa_servidor.h"

extern char** environ;

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using plataforma::stomp::ClienteStomp;
using teste::BytesEmTransito;

namespace {

// One tracking unit: logged in, then frames from component 0 (the AVL server's topic).
class Unidade {
public:
  Unidade(uint16_t porta, std::string serial) : fSerial(std::move(serial)), fSocket(fIo) {
    EXPECT_TRUE(teste::Esperar(
        [&] {
          asio::error_code ec, fechar;
          fSocket.connect({asio::ip::make_address("127.0.0.1"), porta}, ec);
          if (ec) fSocket.close(fechar);
          return !ec;
        },
        60s, 100ms))
        << "the tunnel does not listen";
    asio::write(fSocket, asio::buffer(simulador::Quadro(0, 1, simulador::RegistroLogin(fSerial, 0))));
    char resposta[19];
    asio::read(fSocket, asio::buffer(resposta, sizeof resposta));
    asio::write(fSocket, asio::buffer(simulador::Quadro(0, 1, "[[")));
  }
  // Frame n of this unit: "[z<serial>-<n>|" and padding up to `tamanho` bytes.
  static std::string Carga(const std::string& serial, int n, size_t tamanho = 0) {
    std::string s = fmt::format("[z{}-{}|", serial, n);
    if (s.size() < tamanho) s.resize(tamanho, 'x');
    return s;
  }
  void Enviar(int de, int ate, size_t tamanho = 0) {
    std::string lote;
    for (int n = de; n <= ate; ++n) lote += simulador::Quadro(0, 1, Carga(fSerial, n, tamanho));
    asio::write(fSocket, asio::buffer(lote));
  }
  const std::string& Serial() const { return fSerial; }

private:
  std::string fSerial;
  asio::io_context fIo;
  asio::ip::tcp::socket fSocket;
};

class DiarioNoBroker : public ::testing::Test {
protected:
  static void SetUpTestSuite() { compartilhado = std::make_unique<teste::BrokerPrivado>("tunel_diario_amq"); }
  static void TearDownTestSuite() { compartilhado.reset(); }
  void SetUp() override {
    pasta = teste::PastaTemporaria("tunel_diario_broker");
    broker = compartilhado.get();
    if (!broker->Ativo()) broker->Iniciar();
    const auto cred = broker->Credenciais();
    portaUnidades = static_cast<uint16_t>(teste::PortaLivre());
    plataforma::config::ArquivoIni dat(pasta / "EnlaceTunel.dat");
    dat.GravarInteiro("Configuracoes", "Port", portaUnidades);
    dat.GravarInteiro("Configuracoes", "DelayBuffer", 0);
    dat.GravarTexto("Log", "Level", "stError");
    dat.GravarTexto("EnvioMsg", "NivelLog", "stError");
    dat.GravarTexto("ActiveMQ", "NivelLog", "stError");
    dat.GravarTexto("ActiveMQ", "Identificador", "TunelDiario");
    dat.GravarInteiro("ActiveMQ", "Porta", broker->Porta());
    dat.GravarTexto("ActiveMQ", "Login", cred.login);
    teste::ObedecerAdministracao(dat);
    dat.GravarTexto("ActiveMQ", "Senha", cred.senha);
    dat.Salvar();
    stomp.Conectar("127.0.0.1", broker->Porta(), cred.login, cred.senha);
    stomp.Inscrever("/topic/norvale.AvlQuorel", 5s);
    leitor = std::jthread([this](std::stop_token parar) {
      while (!parar.stop_requested()) {
        auto q = stomp.Receber(100ms);
        if (!q || q->Cabecalho("Funcao") != "Processar") continue;
        const auto corpo = nlohmann::json::parse(q->Corpo);
        const auto m = corpo["Mensagem"].get<std::string>();
        if (m.rfind("[z", 0) != 0) continue;
        const auto chave = m.substr(0, m.find('|'));
        std::lock_guard g(trava);
        ++recebidas[chave];
        nomes[chave].insert(q->Cabecalho("IdentificadorEnvio"));
      }
    });
  }
  void TearDown() override {
    Descongelar();
    if (pid > 0) Terminar(SIGTERM);
    leitor.request_stop();
    leitor.join();
    stomp.Desconectar();
  }

  void IniciarTunel() {
    std::string exe = ENLACE_TUNEL, dir = pasta.string();
    char* argv[] = {exe.data(), const_cast<char*>("--config-dir"), dir.data(), nullptr};
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
  }
  int Terminar(int sinal) {
    kill(pid, sinal);
    int st = 0;
    waitpid(pid, &st, 0);
    pid = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  // The broker stops answering (a broker that takes messages in but confirms none) and comes back.
  void Congelar() {
    std::ifstream f(broker->Pasta() / "activemq.pid");
    f >> pidBroker;
    ASSERT_GT(pidBroker, 0);
    ASSERT_EQ(kill(pidBroker, SIGSTOP), 0);
  }
  void Descongelar() {
    if (pidBroker > 0) kill(pidBroker, SIGCONT);
    pidBroker = -1;
  }
  void Definir(const char* chave, int valor) {
    plataforma::config::ArquivoIni dat(pasta / "EnlaceTunel.dat");
    dat.GravarInteiro("Configuracoes", chave, valor);
    dat.Salvar();
  }

  // The keys of frames 1..n of each serial that have not reached the broker.
  std::vector<std::string> Faltando(const std::vector<std::string>& seriais, int n) {
    std::vector<std::string> r;
    std::lock_guard g(trava);
    for (auto& s : seriais)
      for (int i = 1; i <= n; ++i)
        if (auto k = fmt::format("[z{}-{}", s, i); !recebidas.count(k)) r.push_back(k);
    return r;
  }
  bool Chegaram(const std::vector<std::string>& seriais, int n, std::chrono::milliseconds limite = 90s) {
    return teste::Esperar([&] { return Faltando(seriais, n).empty(); }, limite, 50ms);
  }
  std::vector<fs::path> ArquivosDiario() {
    std::vector<fs::path> r;
    std::error_code ec;
    for (auto& d : fs::directory_iterator(pasta / "diario", ec))
      if (d.path().extension() == ".dia") r.push_back(d.path());
    return r;
  }
  // Number of the newest segment file (0: none).
  uint64_t UltimoSegmento() {
    uint64_t n = 0;
    for (auto& a : ArquivosDiario()) n = std::max<uint64_t>(n, std::stoull(a.stem().string()));
    return n;
  }
  uint64_t TamanhoDiario() {
    uint64_t n = 0;
    std::error_code ec;
    for (auto& a : ArquivosDiario()) n += fs::file_size(a, ec);
    return n;
  }
  std::string LogPrincipal() {
    std::string tudo;
    std::error_code ec;
    for (auto& d : fs::directory_iterator(pasta / "Logs", ec))
      if (d.path().filename().string().rfind("log_", 0) == 0) {
        std::ifstream f(d.path(), std::ios::binary);
        tudo.append(std::istreambuf_iterator<char>(f), {});
      }
    return plataforma::Cp1252ParaUtf8(tudo);
  }

  static inline std::unique_ptr<teste::BrokerPrivado> compartilhado;
  fs::path pasta;
  teste::BrokerPrivado* broker = nullptr;
  uint16_t portaUnidades = 0;
  pid_t pid = -1, pidBroker = -1;
  ClienteStomp stomp;
  std::mutex trava;
  std::map<std::string, int> recebidas;                // "[z<serial>-<n>" -> copies seen
  std::map<std::string, std::set<std::string>> nomes;  // "[z<serial>-<n>" -> the names its copies carried
  std::jthread leitor;
};

// SIGKILL while the units send: after the restart every frame they had handed over reaches the
// broker. With the broker answering, the last frames are still in the tunnel's queues when it
// dies; with the broker frozen, nothing since the freeze has been confirmed, though it sat in
// the broker's send queue for over a second, so the broker delivers those frames when it thaws and
// again when the journal replays them. Every copy of a frame carries the one name the journal gave
// it, which no other frame carries: what a store keeps once per name is kept once.
TEST_F(DiarioNoBroker, SigkillNaoPerdeOQueAsUnidadesEntregaram) {
  struct Caso {
    const char* nome;
    bool brokerCongelado;
  };
  const Caso casos[] = {{"broker respondendo", false}, {"broker congelado", true}};
  constexpr int kUnidades = 8, kAntes = 100, kBurst = 400;
  IniciarTunel();
  for (size_t c = 0; c < std::size(casos); ++c) {
    SCOPED_TRACE(casos[c].nome);
    std::vector<std::unique_ptr<Unidade>> unidades;
    std::vector<std::string> seriais;
    for (int u = 0; u < kUnidades; ++u) {
      seriais.push_back(fmt::format("K{}{:06d}", c, u));
      unidades.push_back(std::make_unique<Unidade>(portaUnidades, seriais.back()));
    }
    // The road runs: a first part of the frames is on the broker.
    for (auto& u : unidades) u->Enviar(1, kAntes);
    ASSERT_TRUE(Chegaram(seriais, kAntes)) << Faltando(seriais, kAntes).size() << " missing before the kill";
    if (casos[c].brokerCongelado) Congelar();
    {
      std::vector<std::jthread> envios;
      for (auto& u : unidades) envios.emplace_back([&u] { u->Enviar(kAntes + 1, kBurst); });
    }
    // Then a frame at a time, until the journal has moved on by two segments: the burst's
    // segment was closed a segment's time ago, long enough for all of it to be in the broker's
    // send queue, and only the broker's confirmation may take it off the disk.
    ASSERT_TRUE(teste::Esperar([&] { return BytesEmTransito(portaUnidades) == 0; }, 30s, 1ms));
    const uint64_t segmento = UltimoSegmento();
    int ultimo = kBurst;
    while (UltimoSegmento() <= segmento + 1) {
      ++ultimo;
      for (auto& u : unidades) u->Enviar(ultimo, ultimo);
      teste::Esperar([&] { return UltimoSegmento() > segmento + 1; }, 20ms, 5ms);
      ASSERT_LT(ultimo, kBurst + 4000) << "the journal never moved on";
    }
    ASSERT_TRUE(teste::Esperar([&] { return BytesEmTransito(portaUnidades) == 0; }, 30s, 1ms))
        << "the tunnel did not read what the units wrote";
    ASSERT_EQ(Terminar(SIGKILL), -1);
    Descongelar();
    unidades.clear();
    IniciarTunel();
    EXPECT_TRUE(Chegaram(seriais, ultimo)) << Faltando(seriais, ultimo).size() << " frames lost, the first "
                                           << (Faltando(seriais, ultimo).empty() ? "" : Faltando(seriais, ultimo)[0]);
    std::lock_guard g(trava);
    std::map<std::string, std::string> donoDoNome;
    size_t repetidos = 0;
    for (const auto& s : seriais)
      for (int i = 1; i <= ultimo; ++i) {
        const auto k = fmt::format("[z{}-{}", s, i);
        const auto& n = nomes[k];
        ASSERT_EQ(n.size(), 1u) << k << " came with " << n.size() << " names";
        ASSERT_FALSE(n.begin()->empty()) << k << " came without a name";
        const auto [dono, novo] = donoDoNome.emplace(*n.begin(), k);
        EXPECT_TRUE(novo) << k << " and " << dono->second << " share a name";
        repetidos += recebidas[k] > 1;
      }
    // The frozen broker's case sends what it held twice: the names are what tells the copies.
    if (casos[c].brokerCongelado) EXPECT_GT(repetidos, 0u) << "no frame came twice";
  }
}

// Journal files as a crash or a bad disk leaves them: the tunnel starts, sends every sound record
// once and logs what it left out; the files go once what they held is confirmed.
TEST_F(DiarioNoBroker, DiarioCortadoOuDanificadoEhLidoAteOQueEstaInteiro) {
  auto registros = [](const std::string& serial, int de, int ate) {
    std::vector<std::string> r;
    for (int n = de; n <= ate; ++n) {
      tunel::TEnviaServidores e;
      e.IDThread = 7;
      e.NumeroSerie = serial;
      e.Rem = 0;
      e.Mensagem = Unidade::Carga(serial, n);
      e.Tipo = tunel::tmDados;
      r.push_back(tunel::RegistroDiario(e));
    }
    return r;
  };
  struct Caso {
    const char* serial;
    std::function<std::string(std::vector<std::string>)> arquivo;  // from records 1..5
    std::vector<int> enviados;
    const char* linhaLog;
  };
  auto juntar = [](const std::vector<std::string>& r) {
    std::string s;
    for (auto& x : r) s += x;
    return s;
  };
  const std::vector<Caso> casos = {
      {"C0000001",
       [&](std::vector<std::string> r) {
         r[4].resize(r[4].size() / 2);  // the last one cut in the middle
         return juntar(r);
       },
       {1, 2, 3, 4},
       "termina no meio de um registro"},
      {"C0000002",
       [&](std::vector<std::string> r) {
         r[2][r[2].size() - 3] ^= 0x20;  // a payload byte changed: the checksum fails
         return juntar(r);
       },
       {1, 2, 4, 5},
       "trecho(s) danificado(s)"},
      {"C0000003",
       [&](std::vector<std::string> r) {
         r[1][7] = '\x7F';  // a length far beyond any record
         return juntar(r);
       },
       {1, 3, 4, 5},
       "trecho(s) danificado(s)"},
      {"C0000004",
       [&](std::vector<std::string>) { return std::string("nada que se pareça com um registro"); },
       {},
       "trecho(s) danificado(s)"},
  };
  fs::create_directories(pasta / "diario");
  for (size_t i = 0; i < casos.size(); ++i) {
    std::ofstream f(pasta / "diario" / fmt::format("{:012d}.dia", i + 1), std::ios::binary);
    f << casos[i].arquivo(registros(casos[i].serial, 1, 5));
  }
  IniciarTunel();
  Unidade u(portaUnidades, "C0000009");  // the tunnel takes units
  u.Enviar(1, 1);
  ASSERT_TRUE(Chegaram({"C0000009"}, 1));
  for (const auto& c : casos) {
    SCOPED_TRACE(c.serial);
    for (int n : c.enviados)
      EXPECT_TRUE(teste::Esperar([&] {
        std::lock_guard g(trava);
        return recebidas.count(fmt::format("[z{}-{}", c.serial, n)) > 0;
      })) << n;
    std::lock_guard g(trava);
    for (int n = 1; n <= 5; ++n)
      EXPECT_EQ(recebidas[fmt::format("[z{}-{}", c.serial, n)],
                std::count(c.enviados.begin(), c.enviados.end(), n) ? 1 : 0)
          << n;
  }
  const std::string log = LogPrincipal();
  for (const auto& c : casos) EXPECT_NE(log.find(c.linhaLog), std::string::npos) << c.linhaLog;
  EXPECT_TRUE(teste::Esperar([&] { return ArquivosDiario().empty(); }, 30s)) << ArquivosDiario().size();
}

// With the broker confirming nothing the journal reaches its limit: the tunnel says so and stops
// reading (the units' frames wait in their sockets, the journal stays near the limit); once the
// broker confirms, reading comes back and every frame arrives.
TEST_F(DiarioNoBroker, NoLimiteParaDeLerSemPerder) {
  constexpr uint64_t kLimite = 1u << 20;
  Definir("TamanhoMaximoDiario", 1);
  IniciarTunel();
  constexpr int kUnidades = 8, kQuadros = 800;  // about 3.3 MB of 520-byte frames
  std::vector<std::unique_ptr<Unidade>> unidades;
  std::vector<std::string> seriais;
  for (int u = 0; u < kUnidades; ++u) {
    seriais.push_back(fmt::format("L{:07d}", u));
    unidades.push_back(std::make_unique<Unidade>(portaUnidades, seriais.back()));
  }
  Congelar();
  {
    std::vector<std::jthread> envios;
    for (auto& u : unidades) envios.emplace_back([&u] { u->Enviar(1, kQuadros, 520); });
    ASSERT_TRUE(teste::Esperar([&] { return LogPrincipal().find("Diário de envio cheio") != std::string::npos; }, 20s));
    // The frames not read stay in the sockets; what was read is in the journal: it stops near the
    // limit (one read in hand per link past it at most).
    EXPECT_FALSE(teste::Esperar([&] { return TamanhoDiario() > kLimite + 64 * 1024; }, 2s)) << TamanhoDiario();
    EXPECT_GT(BytesEmTransito(portaUnidades), 0u);
    Descongelar();
  }
  EXPECT_TRUE(Chegaram(seriais, kQuadros)) << Faltando(seriais, kQuadros).size() << " frames lost";
  EXPECT_TRUE(
      teste::Esperar([&] { return LogPrincipal().find("Diário de envio abaixo do limite") != std::string::npos; }));
}

// Traffic that the broker confirms as it comes: segments come and go, the journal never holds
// more than the last couple of them, and it is empty once everything is confirmed.
TEST_F(DiarioNoBroker, OQueOBrokerConfirmouSaiDoDisco) {
  IniciarTunel();
  constexpr int kUnidades = 8, kPorRodada = 50;
  std::vector<std::unique_ptr<Unidade>> unidades;
  std::vector<std::string> seriais;
  for (int u = 0; u < kUnidades; ++u) {
    seriais.push_back(fmt::format("T{:07d}", u));
    unidades.push_back(std::make_unique<Unidade>(portaUnidades, seriais.back()));
  }
  std::set<std::string> vistos;  // every segment seen
  size_t maisArquivos = 0;
  uint64_t enviados = 0;
  int ate = 0;
  // Rounds, each confirmed before the next, until the journal has turned over segments.
  while (vistos.size() < 6) {
    for (auto& u : unidades) u->Enviar(ate + 1, ate + kPorRodada, 500);
    ate += kPorRodada;
    enviados += uint64_t{kUnidades} * kPorRodada * 500;
    ASSERT_TRUE(Chegaram(seriais, ate, 30s)) << "round up to " << ate;
    const auto a = ArquivosDiario();
    maisArquivos = std::max(maisArquivos, a.size());
    for (auto& x : a) vistos.insert(x.filename().string());
    ASSERT_LT(ate, 100000) << "the journal never turned over a segment";
  }
  EXPECT_LE(maisArquivos, 3u);
  EXPECT_TRUE(teste::Esperar([&] { return ArquivosDiario().empty(); }, 10s))
      << ArquivosDiario().size() << " files, " << TamanhoDiario() << " bytes of " << enviados << " sent";
}

}  // namespace
