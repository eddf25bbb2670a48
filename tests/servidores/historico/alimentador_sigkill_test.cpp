// The collection-status feeder killed with SIGKILL and started again while history keeps coming:
// what was published while it was down reaches the coverage consumer after the restart, and no
// point goes twice. The program runs as its own process on a private ActiveMQ, over the Firebird
// server (TCP).
#include <fmt/format.h>

#include <csignal>
#include <map>

#include "componentes/Utils/uConexaoStomp.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/config/ini.h"
#include "plataforma/json/leitor.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "tests/suporte/log_teste.h"
#include "tests/servidores/historico/suporte_historico.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/programa_servidor.h"
#include "tests/suporte/ambiente.h"

namespace {

using namespace teste_hist;
using namespace plataforma;
constexpr double kMinuto = 1.0 / 1440.0;

class AlimentadorSigkill : public ::testing::Test {
protected:
  void SetUp() override {
    ServidorTramix_Intf::Registrar();
    pasta = teste::PastaTemporaria("alim_sigkill");
    // With the destination rights, the feeder and the history store's stand-in each as its own
    // broker user: the broker refuses neither anything.
    broker = std::make_unique<teste::BrokerPrivado>("alim_sigkill_amq", true);
    arquivo = teste::NovoBancoServidor("alim_sigkill");
    teste::Semear("127.0.0.1:" + arquivo.string());
    teste::GravarArquivo(pasta / "AlimentadorStatusColeta.con",
                         teste::TextoConexaoDoPrograma(teste::TextoConexaoTcp(arquivo), "AlimentadorStatusColeta"));
    config::ArquivoIni dat(pasta / "AlimentadorStatusColeta.dat");
    teste::GravarActiveMQ(dat, broker->ArquivoCredenciais(teste::UsuarioBrokerDe("AlimentadorStatusColeta")),
                          broker->Porta());
    dat.Salvar();  // AssinaturaDuravel left to the program's default (on)
    dbd::TConfigBanco cb;
    cb.TextoConexao = teste::TextoConexaoTcp(arquivo);
    banco = dbd::CriarDatabase(cb, nullptr);
    veiculo = teste::Contar(*banco,
                            "SELECT VD.CODIGOVEICULO FROM VEICULOS_DISPOSITIVOS VD JOIN DISPOSITIVOS D ON D.CODIGO = "
                            "VD.CODIGODISPOSITIVO WHERE VD.REMOVIDO = 'F' AND D.NUMERO_SERIE = '" +
                                ns + "'");
    t0 = AgoraUTC() - 60 * kMinuto;
    teste::Executar(*banco, fmt::format("INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOVEICULO, "
                                        "CODIGODISPOSITIVOAPONTAMENTO, CONTROLE, DATAHORA_INICIO) VALUES (9201, {}, "
                                        "77, 31, '{}')",
                                        veiculo, Texto(t0 - 3.0 / 24 - 10 * kMinuto)));
    teste::Executar(
        *banco, "INSERT INTO SETORES_REALIZADOS_CONTROLE (CODIGO_SETORES_REALIZADOS, PROCESSADO) VALUES (9201, 'F')");
    config::ArquivoIni cred(broker->ArquivoCredenciais(teste::UsuarioBrokerDe("GravadorHistorico")));
    remetente.Ip = "127.0.0.1";
    remetente.Porta = broker->Porta();
    remetente.Aplicacao = "DBDispositivosHistorico";
    LerConfiguracaoActiveMQ(cred, remetente);
    remetente.LogEscritor = &teste::LogNaPasta(logRemetente, pasta / "LogsDoTeste");
    gerente.IniciarGerenciamentoEscrita(remetente);
    const auto c = broker->Credenciais();
    consumidor.Conectar("127.0.0.1", broker->Porta(), c.login, c.senha);
    consumidor.Inscrever("/topic/norvale.Bridge.HistoricosRastreamentoSetoresColeta", std::chrono::milliseconds(5000));
  }
  void TearDown() override {
    gerente.Encerrar();
    programa.Parar(SIGTERM);
    banco.reset();
    EXPECT_EQ(broker->Recusas(), std::vector<std::string>{});
    broker.reset();
  }
  static std::string Texto(TDateTime t) { return FormatarDataHora("yyyy-mm-dd hh:nn:ss.zzz", t); }
  std::string Logs() { return teste_msg::LerLogs(pasta / "Logs" / "HistoricoStatusColeta"); }
  void Iniciar() {
    const size_t antes = teste_msg::ContarOcorrencias(Logs(), "Gerenciamento ActiveMQ Queue[F]: Ok");
    programa.Iniciar(ALIMENTADOR_EXE, pasta);
    ASSERT_TRUE(teste::Esperar(
        [&] { return teste_msg::ContarOcorrencias(Logs(), "Gerenciamento ActiveMQ Queue[F]: Ok") > antes; }, 60s));
  }
  // Points i0..i1 stored, then announced as the history store announces them (persistent).
  void Historicos(int i0, int i1) {
    ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp a;
    auto& v = a.Add();
    v.Codigo = static_cast<int32_t>(veiculo);
    v.NumeroSerieAVL = ns;
    for (int i = i0; i <= i1; ++i) {
      const TDateTime gmt = t0 + i / 86400.0;
      teste::Executar(*banco, fmt::format("INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, "
                                          "DATAHORA_GMT, SEQUENCIAL_CONTROLE_VEICULO, EM_COLETA) VALUES ({}, {}, "
                                          "'{}', '{}', {}, 'F')",
                                          800000 + i, veiculo, Texto(gmt - 3.0 / 24), Texto(gmt), i + 1));
      auto& p = v.GetListaHistoricosBus().Add();
      p.Codigo = 800000 + i;
      p.DataHoraGMT = gmt;
      p.DataHora = gmt - 3.0 / 24;
      p.SequencialControleVeiculo = i + 1;
      p.EmColeta = "F";
    }
    TEscopoEnvio persistente(nullptr, true);
    gerente.Canal().SolicitarInformacao("", "HistoricoStatusColeta", "ReceberHistoricos", a);
  }
  // Collects the points received until `n` distinct ones came; counts every arrival.
  bool Receber(size_t n, std::chrono::milliseconds espera = 60s) {
    const auto fim = std::chrono::steady_clock::now() + espera;
    while (vistos.size() < n && std::chrono::steady_clock::now() < fim) {
      auto q = consumidor.Receber(std::chrono::milliseconds(200));
      if (!q || q->Comando != "MESSAGE") continue;
      auto j = json::Analisar(q->Corpo);
      for (auto& v : j["Mensagem"])
        for (auto& p : v["ListaHistoricosBus"]) ++vistos[p["SequencialControleVeiculo"].get<int>()];
    }
    return vistos.size() >= n;
  }

  const std::string ns = "N0000022";
  int64_t veiculo = 0;
  TDateTime t0 = 0;
  std::filesystem::path pasta, arquivo;
  std::unique_ptr<teste::BrokerPrivado> broker;
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
  TConfigServidoresStomp remetente;
  TNorvaleLogger logRemetente;
  TGerenteComunicacao gerente;
  teste::ProgramaFilho programa;
  plataforma::stomp::ClienteStomp consumidor;
  std::map<int, int> vistos;
};

TEST_F(AlimentadorSigkill, HistoricoChegadoComOAlimentadorParadoSaiUmaVezDepoisDoReinicio) {
  Iniciar();
  Historicos(0, 299);
  ASSERT_TRUE(Receber(300));
  // The control row shows the last point sent before the kill.
  ASSERT_TRUE(teste::Esperar(
      [&] {
        return teste::Contar(*banco, fmt::format("SELECT CODIGOULTIMO_HISTORICO FROM SETORES_REALIZADOS_CONTROLE_VEI "
                                                 "WHERE CODIGOVEICULO = {}",
                                                 veiculo)) == 800299;
      },
      30s));
  programa.Parar(SIGKILL);
  // While it is down: the durable subscription keeps what comes.
  Historicos(300, 1300);
  Iniciar();
  ASSERT_TRUE(Receber(1301));
  // One more after everything: anything sent twice would have come before it.
  Historicos(1301, 1301);
  ASSERT_TRUE(Receber(1302));
  for (auto& [seq, vezes] : vistos) EXPECT_EQ(vezes, 1) << "point " << seq << " went " << vezes << " times";
  EXPECT_EQ(vistos.size(), 1302u);
}

}  // namespace
