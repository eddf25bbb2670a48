// A unit's position over the whole road to the map: the simulated unit N0000007 (vehicle 7 of the
// demonstration database) reports through EnlaceTunel, PortaAVL and the store
// (GravadorDispositivos) into the position buffer; the processing server (MotorProcessos) moves it
// and announces it to PonteCliente. Those run as their own programs on a private ActiveMQ and one
// database of the Firebird server; PonteCliente runs in this process on the same two. OPERADOR,
// holding vehicle 7 through a control group, is logged in with the client's data module, whose
// pump hands the position to a receiver standing for the tracking screens: the marker of vehicle
// 7 on the page stands at the unit's position to six decimals.
#include <signal.h>

#include <fstream>
#include <iterator>

#include "ferramentas/simulador/simulador.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/web/bomba_mapa_suporte.h"
#include "tests/cliente/web/paginas_suporte.h"
#include "tests/suporte/programa_servidor.h"
#include "tests/suporte/ambiente.h"

namespace teste_paginas {
namespace {

// The unit's place: whole multiples of the record's 1/600,000 of a degree that are whole
// microdegrees too, so the position crosses every conversion of the road unchanged.
constexpr double kLatitude = -23.550525, kLongitude = -46.633305;
constexpr int kVeiculo = 7;

class EstradaMapa : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_web_estrada"; }
  bool PonteComBroker() const override { return true; }
  // OPERADOR follows the demonstration group (vehicles 1 to 100); every program of the road gets
  // its folder on the suite's broker and database, and the store and the processing server start
  // before PonteCliente does.
  void PrepararBanco() override {
    Executar(
        "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
        "VALUES (900, 2, 1) MATCHING (CODIGO)");
    broker = std::make_unique<teste::BrokerPrivado>("cli_web_estrada_amq");
    {
      plataforma::config::ArquivoIni dat(pastaServidor / "PonteCliente.dat");
      GravarBroker(dat, "PonteCliente");
      dat.Salvar();
    }
    portaTunel = teste::PortaLivre();
    for (const char* nome : {"GravadorDispositivos", "MotorProcessos", "PortaAVL", "EnlaceTunel"}) {
      const auto dir = pasta / nome;
      std::filesystem::create_directories(dir);
      plataforma::config::ArquivoIni dat(dir / (std::string(nome) + ".dat"));
      GravarBroker(dat, nome);
      if (std::string(nome) == "EnlaceTunel") dat.GravarInteiro("Configuracoes", "Port", portaTunel);
      // The position mover reads the buffer every 15 s instead of every minute.
      if (std::string(nome) == "MotorProcessos") dat.GravarInteiro("PERIODICOS", "MinutosEntreVerificacao", 0);
      dat.Salvar();
      teste::GravarArquivo(dir / (std::string(nome) + ".con"), texto);
    }
    gravador.Iniciar(GRAVADOR_EXE, pasta / "GravadorDispositivos");
    motor.Iniciar(MOTOR_EXE, pasta / "MotorProcessos");
  }
  void TearDown() override {
    if (sim) sim->Parar();
    sim.reset();
    for (auto* p : {&tunel, &avl, &motor, &gravador}) p->Parar(SIGTERM);
    Nucleo::TearDown();
    broker.reset();
  }
  void GravarBroker(plataforma::config::ArquivoIni& dat, const std::string& nome) {
    teste::GravarActiveMQ(dat, broker->ArquivoCredenciais(), broker->Porta());
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarTexto("ActiveMQ", "Identificador", nome + "Teste");
    dat.GravarTexto("Log", "Level", "stDebug");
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
  // Where the position stopped, when it did not reach the page.
  void Relatar() {
    const auto linhas = [&](const char* tabela) {
      return Texto(fmt::format("SELECT COUNT(*) FROM {} WHERE CODIGOVEICULO = {} AND LATITUDE = {}", tabela, kVeiculo,
                               std::llround(kLatitude * 1e6)));
    };
    std::fprintf(stderr, "unit: logins answered %llu, positions sent %llu\n",
                 static_cast<unsigned long long>(sim->Contadores().RespostasLogin.load()),
                 static_cast<unsigned long long>(sim->Contadores().Posicoes.load()));
    std::fprintf(stderr, "buffered rows %s, moved rows %s\n", linhas("RASTREAMENTO_PERIODICO_TEMP").c_str(),
                 linhas("RASTREAMENTO_PERIODICO").c_str());
    std::fprintf(stderr, "client events delivered: %zu\n", dm->EventosEntregues());
    std::fprintf(stderr, "logs under %s\n", pasta.c_str());
  }

  std::unique_ptr<teste::BrokerPrivado> broker;
  int portaTunel = 0;
  teste::ProgramaFilho gravador, motor, avl, tunel;
  std::unique_ptr<simulador::TSimulador> sim;
};

TEST_F(EstradaMapa, PosicaoDoSimuladorChegaAoMarcador) {
  // PonteCliente hears the processing server's announcements only once its broker link is up.
  ASSERT_TRUE(teste::Esperar([&] { return ponte->Dm().Gerente().GerenciamentoIniciado(); }, 90s))
      << "PonteCliente never reached the broker";
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  TMapaComBomba mapa;
  ASSERT_NO_FATAL_FAILURE(mapa.Preparar(*dm));
  auto& p = mapa.p;
  auto& bomba = mapa.bomba;

  // The AVL server asks the store for its time-zone list as it starts and, unanswered, only again a
  // minute later: it starts once the store reads its topic. It reads the tunnel's frames once it
  // has that list; what the tunnel sends before then is not kept for it.
  ASSERT_TRUE(teste::Esperar(
      [&] { return NoLog("GravadorDispositivos/Logs/ActiveMQ/Leitor", "estabelecida com sucesso"); }, 90s))
      << "the store never read its topic";
  avl.Iniciar(PORTAAVL_EXE, pasta / "PortaAVL");
  tunel.Iniciar(ENLACETUNEL_EXE, pasta / "EnlaceTunel");
  ASSERT_TRUE(teste::Esperar([&] { return NoLog("PortaAVL/Logs", "GMT OK"); }, 120s)) << "PortaAVL never got ready";
  // The unit logs in through the tunnel (it reconnects until the tunnel listens), then reports.
  simulador::TOpcoes o;
  o.Porta = static_cast<uint16_t>(portaTunel);
  o.Quantidade = 1;
  o.Inicio = kVeiculo;
  o.Intervalo = std::chrono::milliseconds(0);  // only the position sent below
  sim = std::make_unique<simulador::TSimulador>(o);
  sim->Iniciar();
  ASSERT_TRUE(teste::Esperar([&] { return sim->Contadores().RespostasLogin.load() > 0; }, 90s))
      << "the tunnel never answered the unit's login";
  sim->EnviarPosicao(0, kLatitude, kLongitude);

  // Every program of the road may still be starting on a loaded machine: a generous guard.
  if (!teste_cliente::Aguardar([&] { return bomba->movidos > 0; }, 150s)) {
    Relatar();
    FAIL() << "no marker moved";
  }
  const QJsonObject m = p.Chamar("marcador", R"(["veiculos", 7])").Json().toObject();
  EXPECT_EQ(QString::number(m["lat"].toDouble(), 'f', 6).toStdString(), "-23.550525");
  EXPECT_EQ(QString::number(m["lng"].toDouble(), 'f', 6).toStdString(), "-46.633305");
  // Only vehicle 7 moved.
  EXPECT_DOUBLE_EQ(p.Chamar("marcador", R"(["veiculos", 8])").Json().toObject()["lat"].toDouble(), -25.43);
  dm->DefinirBombaEventos(nullptr);
}

}  // namespace
}  // namespace teste_paginas
