// The fleet screen at the end of the whole road: the simulated unit N0000007 (vehicle 7 of the
// demonstration database) reports through EnlaceTunel, PortaAVL and the store
// (GravadorDispositivos) into the position buffer; the processing server (MotorProcessos) moves it
// and announces it to PonteCliente. Those run as their own programs on a private ActiveMQ and one
// database of the Firebird server; PonteCliente runs in this process on the same two. OPERADOR,
// holding vehicle 7 through a control group, opens "Rastreamento Geral" with the client's own
// event pump: the vehicle's row and marker stand at the unit's position to six decimals.
#include <gtest/gtest.h>
#include <signal.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTableWidget>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cliente/rastreamento/uProcessarEventosVeiculos.h"
#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
#include "cliente/web/uPaginaMapa.h"
#include "ferramentas/simulador/simulador.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/programa_servidor.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Whole multiples of the record's 1/600,000 of a degree that are whole microdegrees too, so the
// position crosses every conversion of the road unchanged.
constexpr double kLatitude = -23.550525, kLongitude = -46.633305;
constexpr int kVeiculo = 7;

// The road is the suite's one test: each test here would start its five programs again.
class EstradaFrota : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_rast_estrada"; }
  bool PonteComBroker() const override { return true; }
  void PrepararBanco() override {
    Executar(
        "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
        "VALUES (900, 2, 1) MATCHING (CODIGO)");
    broker = std::make_unique<teste::BrokerPrivado>("cli_rast_estrada_amq");
    {
      plataforma::config::ArquivoIni dat(pastaServidor / "PonteCliente.dat");
      GravarBroker(dat, "PonteCliente");
      dat.Salvar();
    }
    portaTunel = teste::PortaLivre();
    for (const char* nome : {"GravadorDispositivos", "MotorProcessos", "PortaAVL", "EnlaceTunel"}) {
      const auto dir = pasta / nome;
      fs::create_directories(dir);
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
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    fs::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", fs::copy_options::recursive);
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
    dat.GravarTexto("Mapa", "TilesSatelite", "");
    dat.Salvar();
  }
  void TearDown() override {
    geral.reset();
    if (dm) dm->DefinirBombaEventos(nullptr);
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
  bool NoLog(const fs::path& logs, const std::string& texto) {
    std::error_code ec;
    for (const auto& f : fs::recursive_directory_iterator(pasta / logs, ec)) {
      if (!f.is_regular_file()) continue;
      std::ifstream in(f.path(), std::ios::binary);
      const std::string conteudo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (conteudo.find(texto) != std::string::npos) return true;
    }
    return false;
  }
  // The unit logged in through the tunnel and ready to report.
  void IniciarUnidade() {
    // The screen stays live meanwhile (the waits run its events).
    // The AVL server asks the store for its time-zone list as it starts and, unanswered, only
    // again a minute later: it starts once the store reads its topic.
    ASSERT_TRUE(teste_cliente::Aguardar(
        [&] { return NoLog("GravadorDispositivos/Logs/ActiveMQ/Leitor", "estabelecida com sucesso"); }, 90s))
        << "the store never read its topic";
    avl.Iniciar(PORTAAVL_EXE, pasta / "PortaAVL");
    tunel.Iniciar(ENLACETUNEL_EXE, pasta / "EnlaceTunel");
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return NoLog("PortaAVL/Logs", "GMT OK"); }, 120s))
        << "PortaAVL never got ready";
    simulador::TOpcoes o;
    o.Porta = static_cast<uint16_t>(portaTunel);
    o.Quantidade = 1;
    o.Inicio = kVeiculo;
    o.Intervalo = std::chrono::milliseconds(0);  // only the positions sent by the test
    sim = std::make_unique<simulador::TSimulador>(o);
    sim->Iniciar();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return sim->Contadores().RespostasLogin.load() > 0; }, 90s))
        << "the tunnel never answered the unit's login";
  }
  QJsonObject Dados(int codigo) {
    auto f = geral->Pagina()->Chamar("dadosVeiculo", QString("[%1]").arg(codigo));
    if (!teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s)) return {};
    return QJsonDocument::fromJson(f.result().toUtf8()).object();
  }
  QString Celula(int codigo, const char* titulo) {
    const int r = geral->LinhaGrade(codigo);
    for (int c = 0; c < geral->grdVeiculos->columnCount(); ++c)
      if (geral->grdVeiculos->horizontalHeaderItem(c)->text() == QString::fromUtf8(titulo))
        return r < 0 || !geral->grdVeiculos->item(r, c) ? QString() : geral->grdVeiculos->item(r, c)->text();
    return {};
  }
  void Relatar() {
    std::fprintf(stderr, "unit: logins answered %llu, positions sent %llu\n",
                 static_cast<unsigned long long>(sim->Contadores().RespostasLogin.load()),
                 static_cast<unsigned long long>(sim->Contadores().Posicoes.load()));
    std::fprintf(stderr, "client events delivered: %zu\n", dm->EventosEntregues());
    std::fprintf(stderr, "logs under %s\n", pasta.c_str());
  }

  std::unique_ptr<teste::BrokerPrivado> broker;
  int portaTunel = 0;
  teste::ProgramaFilho gravador, motor, avl, tunel;
  std::unique_ptr<simulador::TSimulador> sim;
  std::unique_ptr<cliente::TfrmRastreamentoGeralWeb> geral;
};

TEST_F(EstradaFrota, PosicaoDaUnidadeNaLinhaENoMarcadorDaFrota) {
  ASSERT_TRUE(teste::Esperar([&] { return ponte->Dm().Gerente().GerenciamentoIniciado(); }, 90s))
      << "PonteCliente never reached the broker";
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  // The program's pump: every 5 s it hands what the session pushed to the open screens.
  dm->DefinirBombaEventos(cliente::rastreamento::TProcessarEventosVeiculos::Criar(*dm));
  geral = std::make_unique<cliente::TfrmRastreamentoGeralWeb>(nullptr, *dm);
  geral->resize(1000, 700);
  geral->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return geral->PaginaAtiva() && geral->Marcadores() > 0; }, 60s));
  ASSERT_NE(geral->Linha(kVeiculo), nullptr);
  ASSERT_NE(Dados(kVeiculo)["lat"].toDouble(), kLatitude);

  ASSERT_NO_FATAL_FAILURE(IniciarUnidade());
  sim->EnviarPosicao(0, kLatitude, kLongitude);
  // Every program of the road may still be starting on a loaded machine: a generous guard.
  if (!teste_cliente::Aguardar([&] { return Celula(kVeiculo, "Latitude") == "-23.550525"; }, 150s)) {
    Relatar();
    FAIL() << "the row never moved";
  }
  EXPECT_EQ(Celula(kVeiculo, "Longitude"), "-46.633305");
  const QJsonObject m = Dados(kVeiculo);
  EXPECT_EQ(QString::number(m["lat"].toDouble(), 'f', 6), "-23.550525");
  EXPECT_EQ(QString::number(m["lng"].toDouble(), 'f', 6), "-46.633305");
  EXPECT_GT(geral->Linha(kVeiculo)->DataHora, 0);
}

}  // namespace
