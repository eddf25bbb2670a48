// The collection-status feeder as a program on a loop, reached through a private broker as the
// history store and the device-data store reach it, on a seeded embedded database.
#include <asio/post.hpp>
#include <fmt/format.h>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/historico/uAlimentadorStatusColeta.h"
#include "tests/servidores/historico/suporte_historico.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/programa_servidor.h"

namespace {

using namespace teste_hist;
using namespace plataforma;
using plataforma::stomp::ClienteStomp;
constexpr double kMinuto = 1.0 / 1440.0;

class AlimentadorPrograma : public teste::SuiteComBroker<AlimentadorPrograma> {
protected:
  void SetUp() override {
    ServidorTramix_Intf::Registrar();
    ServidorDataBase_Intf::Registrar();
    DBDispositivos_Intf::Registrar();
    const std::string nome = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    pasta = teste::PastaTemporaria(nome);
    config::DefinirPastaPrograma(pasta);
    arquivo = teste::NovoBancoEmbarcado(nome);
    teste::Semear(arquivo.string());
    dbd::TConfigBanco cb;
    cb.TextoConexao = teste::TextoConexaoEmbarcado(arquivo);
    banco = dbd::CriarDatabase(cb, nullptr);
    teste::GravarArquivo(pasta / "AlimentadorStatusColeta.con",
                         teste::TextoConexaoDoPrograma(cb.TextoConexao, "AlimentadorStatusColeta"));
    config::ArquivoIni dat(pasta / "AlimentadorStatusColeta.dat");
    teste::GravarActiveMQ(dat, Broker().ArquivoCredenciais(), Broker().Porta());
    dat.GravarTexto("ActiveMQ", "Identificador", "HistoricoStatusColeta_" + nome);
    dat.GravarTexto("Log", "Level", "stDebug");
    dat.Salvar();
    veiculo = teste::Contar(*banco,
                            "SELECT VD.CODIGOVEICULO FROM VEICULOS_DISPOSITIVOS VD JOIN DISPOSITIVOS D ON D.CODIGO = "
                            "VD.CODIGODISPOSITIVO WHERE VD.REMOVIDO = 'F' AND D.NUMERO_SERIE = '" +
                                ns + "'");
    t0 = AgoraUTC() - 30 * kMinuto;
    // A keypad sector open since before the points.
    teste::Executar(*banco, fmt::format("INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, "
                                        "CODIGODISPOSITIVOAPONTAMENTO, CONTROLE, DATAHORA_INICIO) VALUES (9101, NULL, "
                                        "{}, 77, 21, '{}')",
                                        veiculo, Texto(t0 - 3.0 / 24 - 10 * kMinuto)));
    teste::Executar(
        *banco, "INSERT INTO SETORES_REALIZADOS_CONTROLE (CODIGO_SETORES_REALIZADOS, PROCESSADO) VALUES (9101, 'F')");
    ponte = Par("Bridge.HistoricosRastreamentoSetoresColeta");
    envio = Par("Envio");
  }
  void Iniciar() {
    alim::TOpcoesAlimentador o;
    o.Pasta = pasta;
    o.PrimeiroPasso = std::chrono::milliseconds(10);
    dm = std::make_unique<alim::TDMPrincipal>(laco.Io(), o);
    asio::post(laco.Io(), [this] { dm->Iniciar(); });
    ASSERT_TRUE(teste::Esperar([&] { return dm->Passos() > 0 && dm->Gerente().GerenciamentoIniciado(); }, 30s));
    // The start-up read has handed the open sector's vehicle to a worker.
    ASSERT_TRUE(teste::Esperar([&] { return dm->Distribuidor() && dm->Distribuidor()->Workers() == 1; }, 30s));
  }
  void TearDown() override {
    if (dm) laco.Executar([&] { dm->Parar(); });
    dm.reset();
    ponte.reset();
    envio.reset();
    banco.reset();
    config::DefinirPastaPrograma({});
  }
  static std::string Texto(TDateTime t) { return FormatarDataHora("yyyy-mm-dd hh:nn:ss.zzz", t); }
  std::unique_ptr<ClienteStomp> Par(const std::string& topico, const std::string& usuario = "norvale") {
    const auto cred = Broker().Credenciais(usuario);
    auto c = std::make_unique<ClienteStomp>();
    c->Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha);
    c->Inscrever("/topic/norvale." + topico, std::chrono::milliseconds(5000));
    return c;
  }
  void Enviar(ClienteStomp& c, const std::string& funcao, const std::string& corpo) {
    c.Enviar("/topic/norvale.HistoricoStatusColeta",
             {{"Sender", "DBDispositivosHistorico"}, {"Funcao", funcao}, {"TopicoResposta", "Resposta"}}, corpo);
  }
  // Points i0..i1 stored as the history store stores them, and their "ReceberHistoricos" body.
  std::string Historicos(int i0, int i1) {
    ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp a;
    auto& v = a.Add();
    v.Codigo = static_cast<int32_t>(veiculo);
    v.NumeroSerieAVL = ns;
    for (int i = i0; i <= i1; ++i) {
      const TDateTime gmt = t0 + i * kMinuto;
      teste::Executar(*banco, fmt::format("INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, "
                                          "DATAHORA_GMT, SEQUENCIAL_CONTROLE_VEICULO, EM_COLETA) VALUES ({}, {}, "
                                          "'{}', '{}', {}, 'F')",
                                          700000 + i, veiculo, Texto(gmt - 3.0 / 24), Texto(gmt), i + 1));
      auto& p = v.GetListaHistoricosBus().Add();
      p.Codigo = 700000 + i;
      p.DataHoraGMT = gmt;
      p.DataHora = gmt - 3.0 / 24;
      p.SequencialControleVeiculo = i + 1;
      p.EmColeta = "F";
    }
    return ArraysToString({}, {}, {"Mensagem"}, {&a}, false);
  }
  std::vector<std::string> Receber(size_t n, std::chrono::milliseconds espera = 20s) {
    std::vector<std::string> r;
    const auto fim = std::chrono::steady_clock::now() + espera;
    while (r.size() < n && std::chrono::steady_clock::now() < fim) {
      auto q = ponte->Receber(std::chrono::milliseconds(200));
      if (q && q->Comando == "MESSAGE" && q->Cabecalho("Funcao") == "recebeHistoricos") r.push_back(q->Corpo);
    }
    return r;
  }
  std::string LogPrincipal() { return teste_msg::LerLogs(pasta / "Logs" / "HistoricoStatusColeta"); }

  const std::string ns = "N0000021";
  int64_t veiculo = 0;
  TDateTime t0 = 0;
  std::filesystem::path pasta, arquivo;
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
  teste::LacoPrincipal laco;
  std::unique_ptr<alim::TDMPrincipal> dm;
  std::unique_ptr<ClienteStomp> ponte, envio;
};

TEST_F(AlimentadorPrograma, HistoricoDeSetorAbertoSaiCarimbadoParaOConsumidor) {
  Iniciar();
  const std::string corpo = Historicos(0, 2);
  Enviar(*envio, "ReceberHistoricos", corpo);
  // The worker also reads the open sector's vehicle on its own round, which can meet the points
  // while they are still being written: they may then come in two messages, each point once.
  std::string todas;
  ASSERT_TRUE(teste::Esperar(
      [&] {
        for (const auto& m : Receber(1, 500ms)) todas += m;
        return todas.find("\"SequencialControleVeiculo\":3") != std::string::npos;
      },
      20s))
      << todas;
  for (int seq = 1; seq <= 3; ++seq)
    EXPECT_EQ(teste_msg::ContarOcorrencias(todas, fmt::format("\"SequencialControleVeiculo\":{},", seq)), 1u) << todas;
  EXPECT_EQ(teste_msg::ContarOcorrencias(todas, "\"InfoSetor\":\"H\""), 3u) << todas;
  EXPECT_EQ(teste_msg::ContarOcorrencias(todas, "\"CodigoSetorRealizado\":9101"), 3u) << todas;
  EXPECT_NE(todas.find("\"NumeroSerieAVL\":\"" + ns + "\""), std::string::npos) << todas;
  // Dates as text for the bridge.
  EXPECT_NE(todas.find("\"DataHoraGMT\":\"" + FormatarDataHora("yyyy-mm-dd hh:nn:ss", t0 + 2 * kMinuto)),
            std::string::npos)
      << todas;
  ASSERT_TRUE(teste::Esperar(
      [&] {
        return teste::Contar(*banco, fmt::format("SELECT CODIGOULTIMO_HISTORICO FROM SETORES_REALIZADOS_CONTROLE_VEI "
                                                 "WHERE CODIGOVEICULO = {}",
                                                 veiculo)) == 700002;
      },
      20s));
  // The same message again sends nothing; the next one only its own points.
  Enviar(*envio, "ReceberHistoricos", corpo);
  Enviar(*envio, "ReceberHistoricos", Historicos(3, 3));
  const auto r2 = Receber(1);
  ASSERT_EQ(r2.size(), 1u);
  EXPECT_EQ(teste_msg::ContarOcorrencias(r2[0], "\"SequencialControleVeiculo\""), 1u) << r2[0];
}

TEST_F(AlimentadorPrograma, EntradaRuimUmaLinhaCadaEContinua) {
  Iniciar();
  Enviar(*envio, "ReceberHistoricos", "isto não é JSON");
  Enviar(*envio, "ReceberHistoricos", std::string(10 * 1024 * 1024, '['));
  Enviar(*envio, "NotificarStatusMacro",
         R"({"CodigoVeiculo":"21","CodigoDispositivoApontamento":77,"DataHoraGMT":46000,"NumeroSerie":"N0000021"})");
  auto estranho = Par("Estranho", "supervisao");
  Enviar(*estranho, "ReceberHistoricos", Historicos(0, 0));
  Enviar(*envio, "NotificarMacros", R"({"Mensagem":[]})");
  // Carries on: the good message after them goes.
  Enviar(*envio, "ReceberHistoricos", Historicos(1, 1));
  const auto r = Receber(1);
  ASSERT_EQ(r.size(), 1u);
  ASSERT_TRUE(teste::Esperar(
      [&] {
        const auto l = LogPrincipal();
        return teste_msg::ContarOcorrencias(l, "não autorizado") == 1 &&
               teste_msg::ContarOcorrencias(l, "recusada:") == 2 &&
               teste_msg::ContarOcorrencias(l, "Erro em (ReceberHistoricos") == 1 &&
               teste_msg::ContarOcorrencias(l, "Erro em (NotificarStatusMacro") == 1;
      },
      20s))
      << LogPrincipal();
}

// Settings bounds: missing or out-of-range values take their defaults and are written back.
TEST(AlimentadorConfiguracao, ForaDaFaixaVoltaAoPadraoEGravado) {
  struct Caso {
    const char* nome;
    const char* macro;  // nullptr: no [CONFIGURACAO]
    const char* historico;
    long long esperadoMacro, esperadoHistorico;
  } casos[] = {
      {"sem_secao", nullptr, nullptr, 120, 30},
      {"fora", "45", "3000", 120, 30},
      {"validos", "60", "2880", 60, 2880},
  };
  for (auto& c : casos) {
    const auto pasta = teste::PastaTemporaria(std::string("alimentador_cfg_") + c.nome);
    config::DefinirPastaPrograma(pasta);
    {
      config::ArquivoIni dat(pasta / "AlimentadorStatusColeta.dat");
      dat.GravarTexto("Log", "Level", "stError");
      if (c.macro) {
        dat.GravarTexto("CONFIGURACAO", "TimeoutMacroMinutos", c.macro);
        dat.GravarTexto("CONFIGURACAO", "TimeoutHistoricoMinutos", c.historico);
      }
      dat.Salvar();
    }
    asio::io_context io;
    alim::TOpcoesAlimentador o;
    o.Pasta = pasta;
    o.PrimeiroPasso = std::chrono::hours(1);  // no start-up pass: settings only
    {
      alim::TDMPrincipal dm(io, o);
      dm.Iniciar();
      EXPECT_EQ(dm.TimeoutMacroMinutos(), c.esperadoMacro) << c.nome;
      EXPECT_EQ(dm.TimeoutHistoricoMinutos(), c.esperadoHistorico) << c.nome;
      dm.Parar();
    }
    config::ArquivoIni dat(pasta / "AlimentadorStatusColeta.dat");
    EXPECT_EQ(dat.LerInteiro("CONFIGURACAO", "TimeoutMacroMinutos", 0), c.esperadoMacro) << c.nome;
    EXPECT_EQ(dat.LerInteiro("CONFIGURACAO", "TimeoutHistoricoMinutos", 0), c.esperadoHistorico) << c.nome;
    EXPECT_EQ(dat.LerInteiro("CONFIGURACAO", "MaxDiasSetoresAntigos", 0), 5) << c.nome;
    config::DefinirPastaPrograma({});
  }
}

}  // namespace
