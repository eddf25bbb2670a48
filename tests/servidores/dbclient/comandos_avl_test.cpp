// The command road with the real AVL device server (PortaAVL, its own process) on a private
// ActiveMQ: two history downloads for one unit from a session become two pending rows and one
// "ReceberComandos" on "/topic/norvale.AvlQuorel"; PortaAVL asks the tunnel for the unit, the
// unit answers, and its "AtualizarStatusPendencia" X finishes the row, after which the second
// command goes out. The test plays the tunnel and the unit, the device store's time-zone answer,
// and the application server's broker handler (it hands each status report to the road).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/base/datahora.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/remoto/sessao.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/avl/GPSUtils.h"
#include "servidores/dbclient/comandos/uProcessarComandos.h"
#include "servidores/dbclient/comandos/uRotaComandos.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"

using namespace dbclient;
using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

std::string H(std::string_view hex) {
  std::string s;
  for (char c : hex)
    if (c != ' ') s += c;
  return HexParaBytes(s);
}

// A full track position of yesterday at 10:20:30 GMT.
std::string PontoLongo() {
  auto p = plataforma::Decodificar(plataforma::AgoraUTC() - 1);
  std::string r;
  r += static_cast<char>(20);
  r += static_cast<char>((1 << 6) | 30);
  r += static_cast<char>((2 << 5) | p.dia);
  r += static_cast<char>(p.mes);
  r += static_cast<char>(p.ano - 2000);
  r += H("00 8CA000 5B8D80");
  r += H("28 00 05");
  return r;
}

TEST(RotaComandosAVL, DoisDownloadsUmaUnidadeOXTerminaEOSegundoSegue) {
  ServidorDataBase_Intf::Registrar();
  teste::BrokerPrivado broker("dbc_comandos_avl");
  const auto cred = broker.Credenciais();
  const auto pasta = teste::PastaTemporaria("dbc_comandos_avl");
  plataforma::config::DefinirPastaPrograma(pasta);
  std::filesystem::create_directories(pasta / "avl");
  {
    plataforma::config::ArquivoIni dat(pasta / "avl" / "PortaAVL.dat");
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarInteiro("ActiveMQ", "Porta", broker.Porta());
    dat.GravarTexto("ActiveMQ", "Login", cred.login);
    dat.GravarTexto("ActiveMQ", "Senha", cred.senha);
    dat.GravarTexto("ActiveMQ", "Identificador", "AvlRota");
    dat.GravarTexto("Configuracao", "TimeOut", "00:00:08");
    dat.GravarInteiro("Configuracao", "FusoHorarioPadrao", -3);
    dat.GravarTexto("Configuracoes", "FusoHorario", "Etc/UTC");
    dat.Salvar();
  }

  // The road, its database and its broker link.
  const auto arquivo = teste::NovoBancoEmbarcado("dbc_comandos_avl");
  const auto params =
      plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(teste::TextoConexaoEmbarcado(arquivo)));
  TPoolConexoes::Opcoes po;
  po.Parametros = params;
  TPoolConexoes pool(po);
  std::string passo;
  auto log = CriarLogger("Logs/DBClient/", "log_", passo);
  auto logComandos = CriarLogger("Logs/DBClient/", "logComandos_", passo);
  TConfigServidoresStomp cfg;
  cfg.Ip = "127.0.0.1";
  cfg.Porta = broker.Porta();
  cfg.Login = cred.login;
  cfg.Senha = cred.senha;
  cfg.Aplicacao = "DBClient";
  cfg.IdentificadorDestinatario = "DBClientRota";
  cfg.TempoEspera = 60000;
  cfg.LogEscritor = log.get();
  cfg.LogLeitor = log.get();
  TGerenteComunicacao gerente;
  gerente.IniciarGerenciamentoEscrita(cfg);
  TOpcoesComandos o;
  o.ObterConexao = [&] { return pool.Obter(); };
  o.Canal = [&] { return &gerente.Canal(); };
  o.Log = log.get();
  o.LogComandos = logComandos.get();
  o.logConexoes = log.get();
  o.ArquivoConfiguracao = pasta / "PonteCliente.dat";
  o.Intervalo = 50ms;
  TRotaComandos rota(o);

  // The peers this test plays.
  const std::string serie = "A0000010";
  plataforma::stomp::ClienteStomp leitor, escritor;
  leitor.Conectar("127.0.0.1", broker.Porta(), cred.login, cred.senha);
  escritor.Conectar("127.0.0.1", broker.Porta(), cred.login, cred.senha);
  for (const char* t : {"DBDispositivos", "DBDispositivosHistorico", "DBClient", "TunelQuorel", "AvlQuorel"})
    leitor.Inscrever(std::string("/topic/norvale.") + t, 5s);
  std::mutex m;
  std::vector<std::pair<std::string, Json>> vistas;  // function, body
  auto enviar = [&](const std::string& destino, const std::string& funcao, const std::string& sender, const Json& j) {
    escritor.Enviar("/topic/norvale." + destino,
                    {{"Sender", sender}, {"Funcao", funcao}, {"TopicoResposta", "TunelQuorel"}}, j.dump());
  };
  std::atomic<bool> parar{false};
  std::thread pares([&] {
    while (!parar) {
      auto q = leitor.Receber(100ms);
      if (!q || q->Comando != "MESSAGE") continue;
      const std::string funcao = q->Cabecalho("Funcao"), destino = q->Cabecalho("destination");
      const Json j = Json::parse(q->Corpo, nullptr, false);
      {
        std::lock_guard g(m);
        vistas.emplace_back(funcao, j);
      }
      if (funcao == "getListaHorarioGMT") {
        enviar("AvlQuorel", "getListaHorarioGMT", "DBDispositivos",
               Json{{"Mensagem",
                     {{"ListaVeiculos", Json::array({{{"NumeroSerie", serie}, {"CodigoEmpresa", 1}}})},
                      {"ListaEmpresas", Json::array({{{"Codigo", 1}, {"FusoDefault", -2}}})}}}});
      } else if (funcao == "Solicitar" && destino.find("TunelQuorel") != std::string::npos) {
        enviar("AvlQuorel", "Solicitar", "Tunel1",
               Json{{"NumeroSerie", j["NumeroSerie"]},
                    {"CodigoComando", j["CodigoComando"]},
                    {"Resultado", 0},
                    {"TimeOut", 0},
                    {"WeekNumberRollover", false}});
      } else if (funcao == "Escrever" && destino.find("TunelQuorel") != std::string::npos) {
        // the unit answers the download: header, packet 5, one position, end
        enviar("AvlQuorel", "Escrever", "Tunel1",
               Json{{"NumeroSerie", j["NumeroSerie"]}, {"CodigoComando", j["CodigoComando"]}, {"Resultado", 0}});
        enviar("AvlQuorel", "Acumular", "Tunel1",
               Json{{"IDThread", 7},
                    {"NumeroSerie", j["NumeroSerie"]},
                    {"NumeroSerieMobile", ""},
                    {"Periferico", 0},
                    {"Mensagem", plataforma::Cp1252ParaUtf8(H("5B 18 01 0005 00 00") + PontoLongo() + H("3C"))},
                    {"Informacao", "1 de 1"},
                    {"CodigoComando", j["CodigoComando"]},
                    {"TunelOrigem", "00"}});
      } else if (funcao == "AtualizarStatusPendencia" && destino.find("DBClient") != std::string::npos) {
        // what the application server's broker handler does with it
        rota.AtualizarStatusCliente(j.value("CodigoPendencia", int64_t{0}), j.value("StatusPendencia", ""),
                                    j.value("IdentificadorTecnologia", "10"), j.value("IdentificadorDispositivo", "00"),
                                    j.value("NumeroSerie", ""));
      }
    }
  });
  auto contar = [&](const std::string& funcao) {
    std::lock_guard g(m);
    std::vector<Json> r;
    for (auto& [f, j] : vistas)
      if (f == funcao) r.push_back(j);
    return r;
  };

  const pid_t pid = fork();
  if (pid == 0) {
    execl(PORTAAVL_EXE, PORTAAVL_EXE, "--config-dir", (pasta / "avl").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  struct Fim {
    pid_t pid;
    ~Fim() {
      kill(pid, SIGTERM);
      int st;
      waitpid(pid, &st, 0);
    }
  } fim{pid};
  ASSERT_TRUE(teste::Esperar([&] { return !contar("getListaHorarioGMT").empty(); }, 30s)) << "PortaAVL did not start";

  rota.Iniciar();
  auto sessao = std::make_shared<remoto::Sessao>("sessao-avl");
  sessao->DefinirValor("CODIGOUSUARIO", contrato::Variant(int32_t{5}));
  TipoGeoReferenciamento_Intf::ListaComandoDispositivo lista;
  for (const char* resposta : {"HST", "HSU"}) {
    auto& k = lista.Add();
    k.CodigoDispositivo = 8;
    k.CodigoUsuario = 57;
    k.Descricao = "Download";
    k.IdentificadorComando = "220";
    k.IdentificadorDispositivo = "00";
    k.IdentificadorTecnologia = "10";
    k.NumeroSerie = serie;
    k.Parametros =
        "TimeOut=00:10\rTotalParametros=1\rESCALA=1:1\rARREDONDAMENTO=P\rTAMANHOBYTES=1\rTIPO_CAMPO=S\rVALOR=k16\r";
    k.RespostaComando = resposta;
    k.InformacaoAdicional = "DataInicial=01/12/2026 00:00\r";
  }
  rota.EnviarComandosDispositivos(sessao.get(), lista);

  auto linhas = [&] {
    plataforma::bd::TBancoDados b(params);
    plataforma::bd::TTransacao t(b);
    plataforma::bd::TComando q(t, "SELECT CODIGO, STATUS, CODIGOUSUARIO FROM COMANDOS_DISPOSITIVOS ORDER BY CODIGO");
    q.Executar();
    std::vector<std::tuple<int64_t, std::string, int>> r;
    while (q.Proximo())
      r.emplace_back(q.Campo("CODIGO").AsInt64(), q.Campo("STATUS").AsString(), q.Campo("CODIGOUSUARIO").AsInteger());
    t.Commit();
    return r;
  };
  ASSERT_TRUE(teste::Esperar([&] { return linhas().size() == 2; }));
  const int64_t primeiro = std::get<0>(linhas()[0]), segundo = std::get<0>(linhas()[1]);
  for (auto& l : linhas()) EXPECT_EQ(std::get<2>(l), 5);  // the session's user, not the client's 57

  ASSERT_TRUE(teste::Esperar([&] { return !contar("ReceberComandos").empty(); }));
  {
    auto r = contar("ReceberComandos");
    ASSERT_EQ(r[0]["Comandos"].size(), 1u);
    EXPECT_EQ(r[0]["Comandos"][0]["Codigo"], primeiro);
  }
  // the unit's answer finishes the first; then the second goes out and ends the same way
  ASSERT_TRUE(teste::Esperar(
      [&] {
        for (auto& l : linhas())
          if (std::get<0>(l) == primeiro) return std::get<1>(l) == "F";
        return false;
      },
      60s));
  ASSERT_TRUE(teste::Esperar([&] { return contar("ReceberComandos").size() >= 2; }, 30s));
  EXPECT_EQ(contar("ReceberComandos")[1]["Comandos"][0]["Codigo"], segundo);
  ASSERT_TRUE(teste::Esperar(
      [&] {
        for (auto& l : linhas())
          if (std::get<0>(l) == segundo) return std::get<1>(l) == "F";
        return false;
      },
      60s));
  EXPECT_TRUE(teste::Esperar([&] { return rota.QuantidadeComandos() == 0; }));
  rota.Parar();
  parar = true;
  pares.join();
  gerente.Encerrar();
}

}  // namespace
