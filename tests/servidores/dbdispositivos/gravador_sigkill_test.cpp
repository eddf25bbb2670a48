// The store killed with SIGKILL in the middle of a stream of positions and started again: every
// position ends in the buffer table exactly once. The store runs as its own program (a child
// process) on a private ActiveMQ, over the Firebird server (TCP).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/config/ini.h"
#include "tests/suporte/log_teste.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"
#include "tests/suporte/programa_servidor.h"
#include "tests/suporte/ambiente.h"

using namespace dbd;
using namespace teste_dbd;

namespace {

constexpr int kUnidades = 100;
constexpr int kPosicoes = 10000;

class GravadorSigkill : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("dbd_sigkill");
    broker = std::make_unique<teste::BrokerPrivado>("dbd_sigkill_amq");
    arquivo = teste::NovoBancoServidor("dbd_sigkill");
    Semear("127.0.0.1:" + arquivo.string());
    teste::GravarArquivo(pasta / "GravadorDispositivos.con",
                         teste::TextoConexaoDoPrograma(teste::TextoConexaoTcp(arquivo), "GravadorDispositivos"));
    plataforma::config::ArquivoIni cred(broker->ArquivoCredenciais());
    plataforma::config::ArquivoIni dat(pasta / "GravadorDispositivos.dat");
    teste::GravarActiveMQ(dat, broker->ArquivoCredenciais(), broker->Porta());
    dat.Salvar();  // AssinaturaDuravel left to the store's default (on)
    TConfigBanco cb;
    cb.TextoConexao = teste::TextoConexaoTcp(arquivo);
    banco = CriarDatabase(cb, nullptr);

    remetente.Ip = "127.0.0.1";
    remetente.Porta = broker->Porta();
    remetente.Aplicacao = "AvlQuorel";
    LerConfiguracaoActiveMQ(cred, remetente);
    remetente.LogEscritor = &teste::LogNaPasta(logRemetente, pasta / "LogsDoTeste");
    gerenteRemetente.IniciarGerenciamentoEscrita(remetente);
  }
  void TearDown() override {
    gerenteRemetente.Encerrar();
    gravador.Parar(SIGTERM);
    banco.reset();
    broker.reset();
  }
  void IniciarGravador() { gravador.Iniciar(GRAVADOR_EXE, pasta); }
  // Position i: unit i % 100 + 1 reporting at second i / 100 of the stream.
  static std::string Periodico(int i) {
    const double gmt = 46372.5 + (i / kUnidades) / 86400.0;
    return fmt::format(
        R"({{"NumeroSerie":"N{:07}","Tecnologia":"10","Parado":false,"Status":false,"PossuiHistorico":false,)"
        R"("Posicao":{{"DataHora":{},"DataHoraGMT":{},"Latitude":-23550000,"Longitude":-46630000,)"
        R"("Velocidade":30,"Hodometro":{},"Tipo":"P"}}}})",
        i % kUnidades + 1, gmt - 0.125, gmt, i);
  }
  void Enviar(int i) {
    for (;;) {
      try {
        gerenteRemetente.EnviarMensagemServidores("", "DBDispositivos", "InformarDadosPeriodico", Periodico(i));
        return;
      } catch (const std::exception&) {
        std::this_thread::sleep_for(20ms);  // the writer's queue is full: wait for it
      }
    }
  }
  int64_t Linhas() { return Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP"); }

  std::filesystem::path pasta, arquivo;
  std::unique_ptr<teste::BrokerPrivado> broker;
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
  TConfigServidoresStomp remetente;
  TNorvaleLogger logRemetente;
  TGerenteComunicacao gerenteRemetente;
  teste::ProgramaFilho gravador;
};

// The store run as the other programs are (--config-dir): its logs go under that folder, none
// beside its executable.
TEST_F(GravadorSigkill, LogsFicamNaPastaDeConfiguracao) {
  namespace fs = std::filesystem;
  const auto inicio = fs::file_time_type::clock::now();
  const fs::path junto = fs::path(GRAVADOR_EXE).parent_path() / "Logs";
  auto escritosJuntoAoExecutavel = [&] {
    int n = 0;
    std::error_code ec;
    if (fs::exists(junto, ec))
      for (const auto& f : fs::recursive_directory_iterator(junto, ec))
        if (f.is_regular_file() && f.last_write_time() >= inicio) ++n;
    return n;
  };
  IniciarGravador();
  const fs::path principal = pasta / "Logs" / "DBDispositivos";
  ASSERT_TRUE(Aguardar(
      [&] {
        std::error_code ec;
        if (!fs::exists(principal, ec)) return false;
        for (const auto& f : fs::directory_iterator(principal, ec))
          if (f.path().filename().string().rfind("LogServidorDB_", 0) == 0) return true;
        return false;
      },
      30s))
      << "no main log under " << principal;
  EXPECT_TRUE(Aguardar([&] { return fs::exists(pasta / "Logs" / "ActiveMQ" / "Leitor"); }, 30s));
  EXPECT_EQ(escritosJuntoAoExecutavel(), 0) << junto;
}

TEST_F(GravadorSigkill, MortoNoMeioDoFluxoEReiniciadoCadaPosicaoFicaUmaVez) {
  IniciarGravador();
  // The first position tells that the store is up and its durable subscription registered.
  const auto prazo = std::chrono::steady_clock::now() + 60s;
  while (Linhas() == 0 && std::chrono::steady_clock::now() < prazo) {
    Enviar(0);
    std::this_thread::sleep_for(500ms);
  }
  ASSERT_EQ(Linhas(), 1);

  // The rest flows at about 2,500 positions/s, from before the kill to after the restart.
  std::atomic<int> enviadas{1};
  std::thread fluxo([&] {
    for (int i = 1; i < kPosicoes; ++i) {
      Enviar(i);
      enviadas = i + 1;
      if (i % 25 == 0) std::this_thread::sleep_for(10ms);
    }
  });
  ASSERT_TRUE(Aguardar([&] { return Linhas() >= 2000; }, 60s));
  gravador.Parar(SIGKILL);
  const int64_t naMorte = Linhas();
  const int enviadasNaMorte = enviadas;
  std::this_thread::sleep_for(1s);  // positions go on arriving while the store is down
  IniciarGravador();
  fluxo.join();
  std::printf("rows at the kill: %lld, positions sent by then: %d\n", static_cast<long long>(naMorte), enviadasNaMorte);
  EXPECT_LT(naMorte, kPosicoes);
  EXPECT_LT(enviadasNaMorte, kPosicoes) << "the kill must fall inside the stream";

  EXPECT_TRUE(Aguardar([&] { return Linhas() >= kPosicoes; }, 120s)) << Linhas();
  std::this_thread::sleep_for(2500ms);  // redeliveries still on their way would show now
  EXPECT_EQ(Linhas(), kPosicoes);
  // Each unit has its 100 reports, one row each.
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM (SELECT CODIGODISPOSITIVO FROM RASTREAMENTO_PERIODICO_TEMP "
                   "GROUP BY CODIGODISPOSITIVO HAVING COUNT(*) = 100 AND "
                   "COUNT(DISTINCT DATAHORA_GMT) = 100)"),
            kUnidades);
}

}  // namespace
