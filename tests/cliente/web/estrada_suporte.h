#pragma once
// The whole road of a unit's position to the client: EnlaceTunel, PortaAVL, the store
// (GravadorDispositivos) and the processing server (MotorProcessos) as their own programs on a
// private ActiveMQ and the test's database of the Firebird server; PonteCliente in this process on
// the same two; a simulated unit reporting through the tunnel. OPERADOR follows the demonstration
// group (vehicles 1 to 100). The executable names the programs (ENLACETUNEL_EXE, PORTAAVL_EXE,
// GRAVADOR_EXE, MOTOR_EXE; PORTATECLADO_EXE for the suites whose units' keypads talk too,
// GRAVADOR_HISTORICO_EXE for those whose units' history is stored).
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ferramentas/simulador/simulador.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/programa_servidor.h"

namespace teste_estrada {

using namespace std::chrono_literals;

// The unit's place: whole multiples of the record's 1/600,000 of a degree that are whole
// microdegrees too, so the position crosses every conversion of the road unchanged.
constexpr double kLatitude = -23.550525, kLongitude = -46.633305;
// The simulated unit N0000007 is vehicle 7 of the demonstration database.
constexpr int kVeiculo = 7;

class Estrada : public teste_cli::Nucleo {
protected:
  bool PonteComBroker() const override { return true; }
  // The driver keypads' server (PortaTeclado) on the road too, and the store taking keypad frames.
  virtual bool ComTeclado() const { return false; }
  // The history store (GravadorHistorico) on the road too, started with the device-data store.
  virtual bool ComHistorico() const { return false; }
  // Every program of the road gets its folder on the suite's broker and database; the store and
  // the processing server start before PonteCliente does.
  void PrepararBanco() override {
    Executar(
        "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
        "VALUES (900, 2, 1) MATCHING (CODIGO)");
    broker = std::make_unique<teste::BrokerPrivado>(std::string(Nome()) + "_amq");
    {
      plataforma::config::ArquivoIni dat(pastaServidor / "PonteCliente.dat");
      GravarBroker(dat, "PonteCliente");
      dat.Salvar();
    }
    // Held until the road stops: the tunnel starts only once the store and PortaAVL are ready.
    reservaTunel = std::make_unique<teste::ReservaPorta>();
    portaTunel = reservaTunel->Porta();
    for (const char* nome :
         {"GravadorDispositivos", "MotorProcessos", "PortaAVL", "EnlaceTunel", "PortaTeclado", "GravadorHistorico"}) {
      if (std::string(nome) == "PortaTeclado" && !ComTeclado()) continue;
      if (std::string(nome) == "GravadorHistorico" && !ComHistorico()) continue;
      const auto dir = pasta / nome;
      std::filesystem::create_directories(dir);
      plataforma::config::ArquivoIni dat(dir / (std::string(nome) + ".dat"));
      GravarBroker(dat, nome);
      if (std::string(nome) == "EnlaceTunel") dat.GravarInteiro("Configuracoes", "Port", portaTunel);
      // The position mover reads the buffer every 15 s instead of every minute.
      if (std::string(nome) == "MotorProcessos") dat.GravarInteiro("PERIODICOS", "MinutosEntreVerificacao", 0);
      dat.Salvar();
      teste::GravarArquivo(dir / (std::string(nome) + ".con"), teste::TextoConexaoDoPrograma(texto, nome));
    }
    if (ComTeclado())
      teste::GravarArquivo(pasta / "GravadorDispositivos" / "ConfigNorvaleServers.dat", "[HABILITADO]\nTeclado=T\n");
    gravador.Iniciar(GRAVADOR_EXE, pasta / "GravadorDispositivos");
#ifdef GRAVADOR_HISTORICO_EXE
    if (ComHistorico()) historico.Iniciar(GRAVADOR_HISTORICO_EXE, pasta / "GravadorHistorico");
#else
    if (ComHistorico()) ADD_FAILURE() << "the history store's program is not named (GRAVADOR_HISTORICO_EXE)";
#endif
    motor.Iniciar(MOTOR_EXE, pasta / "MotorProcessos");
  }
  void TearDown() override {
    if (sim) sim->Parar();
    sim.reset();
    for (auto* p : {&tunel, &teclado, &avl, &motor, &historico, &gravador}) p->Parar(SIGTERM);
    reservaTunel.reset();
    Nucleo::TearDown();
    broker.reset();
  }
  void GravarBroker(plataforma::config::ArquivoIni& dat, const std::string& nome) {
    teste::GravarActiveMQ(dat, broker->ArquivoCredenciais(), broker->Porta());
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarTexto("ActiveMQ", "Identificador", nome + "Teste");
    dat.GravarTexto("Log", "Level", "stDebug");
  }
  // The client's map pages copied into the test's folder and named in its settings (no satellite
  // tiles); for the suites whose screens show a map (call in SetUp, after Estrada::SetUp).
  void PrepararPaginas() {
    std::filesystem::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", std::filesystem::copy_options::recursive);
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
    dat.GravarTexto("Mapa", "TilesSatelite", "");
    dat.Salvar();
  }
  // Some log below a program's log folder `logs` holds `texto`.
  bool NoLog(const std::filesystem::path& logs, const std::string& texto) {
    std::error_code ec;
    for (const auto& f : std::filesystem::recursive_directory_iterator(pasta / logs, ec)) {
      if (!f.is_regular_file()) continue;
      std::ifstream in(f.path(), std::ios::binary);
      const std::string conteudo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (conteudo.find(texto) != std::string::npos) return true;
    }
    return false;
  }
  // The rest of the road started and the unit logged in through the tunnel, ready to report
  // (call under ASSERT_NO_FATAL_FAILURE). The client's events run meanwhile. `ajustar` changes the
  // simulator's options (one unit, vehicle 7's, sending only the positions the test asks for).
  void IniciarUnidade(const std::function<void(simulador::TOpcoes&)>& ajustar = {}) {
    // The AVL server asks the store for its time-zone list as it starts and, unanswered, only
    // again a minute later: it starts once the store reads its topic. It reads the tunnel's frames
    // once it has that list; what the tunnel sends before then is not kept for it.
    ASSERT_TRUE(teste_cliente::Aguardar(
        [&] { return NoLog("GravadorDispositivos/Logs/ActiveMQ/Leitor", "estabelecida com sucesso"); }, 90s))
        << "the store never read its topic";
    avl.Iniciar(PORTAAVL_EXE, pasta / "PortaAVL");
#ifdef PORTATECLADO_EXE
    if (ComTeclado()) teclado.Iniciar(PORTATECLADO_EXE, pasta / "PortaTeclado");
#else
    if (ComTeclado()) ADD_FAILURE() << "the keypad server's program is not named (PORTATECLADO_EXE)";
#endif
    tunel.Iniciar(ENLACETUNEL_EXE, pasta / "EnlaceTunel");
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return NoLog("PortaAVL/Logs", "GMT OK"); }, 120s))
        << "PortaAVL never got ready";
    // The unit logs in through the tunnel (it reconnects until the tunnel listens).
    simulador::TOpcoes o;
    o.Porta = static_cast<uint16_t>(portaTunel);
    o.Quantidade = 1;
    o.Inicio = kVeiculo;
    o.Intervalo = std::chrono::milliseconds(0);  // only the positions the test sends
    if (ajustar) ajustar(o);
    sim = std::make_unique<simulador::TSimulador>(o);
    sim->Iniciar();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return sim->Contadores().RespostasLogin.load() > 0; }, 90s))
        << "the tunnel never answered the unit's login; the logs' last lines:\n"
        << FinaisDosLogs({"EnlaceTunel/Logs", "PortaAVL/Logs"});
  }
  // The last lines of every log below the given program folders, for a failure's message: a
  // wait that ran out under a loaded machine says where the road stood.
  std::string FinaisDosLogs(std::initializer_list<const char*> pastas, size_t linhas = 15) {
    std::string r;
    for (const char* logs : pastas) {
      std::error_code ec;
      for (const auto& f : std::filesystem::recursive_directory_iterator(pasta / logs, ec)) {
        if (!f.is_regular_file()) continue;
        std::ifstream in(f.path(), std::ios::binary);
        std::vector<std::string> todas;
        for (std::string l; std::getline(in, l);) todas.push_back(std::move(l));
        r += "== " + f.path().lexically_relative(pasta).string() + "\n";
        for (size_t i = todas.size() > linhas ? todas.size() - linhas : 0; i < todas.size(); ++i) r += todas[i] + "\n";
      }
    }
    return r;
  }
  // Where the position stopped, when it did not reach the client.
  void Relatar() {
    const auto linhas = [&](const char* tabela) {
      return Texto(fmt::format("SELECT COUNT(*) FROM {} WHERE CODIGOVEICULO = {} AND LATITUDE = {}", tabela, kVeiculo,
                               std::llround(kLatitude * 1e6)));
    };
    if (sim)
      std::fprintf(stderr, "unit: logins answered %llu, positions sent %llu\n",
                   static_cast<unsigned long long>(sim->Contadores().RespostasLogin.load()),
                   static_cast<unsigned long long>(sim->Contadores().Posicoes.load()));
    std::fprintf(stderr, "buffered rows %s, moved rows %s\n", linhas("RASTREAMENTO_PERIODICO_TEMP").c_str(),
                 linhas("RASTREAMENTO_PERIODICO").c_str());
    if (dm) std::fprintf(stderr, "client events delivered: %zu\n", dm->EventosEntregues());
    std::fprintf(stderr, "logs under %s\n", pasta.c_str());
  }

  std::unique_ptr<teste::BrokerPrivado> broker;
  std::unique_ptr<teste::ReservaPorta> reservaTunel;
  int portaTunel = 0;
  teste::ProgramaFilho gravador, historico, motor, avl, tunel, teclado;
  std::unique_ptr<simulador::TSimulador> sim;
};

}  // namespace teste_estrada
