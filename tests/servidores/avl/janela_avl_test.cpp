// PortaAVL's window (--janela) on the offscreen platform: the real program (its test build, driven
// through standard input) on a private ActiveMQ, the test playing the device-data store's topic.
#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <iterator>

#include "plataforma/base/cp1252.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/avl/janela/JanelaAVL.h"
#include "tests/plataforma/janela/janela_remota.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/programa_servidor.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using avl::janela::TValidacao;

TEST(JanelaAVL, ValidacaoDasConfiguracoesDoBroker) {
  struct Caso {
    const char* id;
    const char* ip;
    int porta;
    TValidacao::Tipo tipo;
    const char* inicio;
  } casos[] = {
      {"Avl", "127.0.0.1", 1023, TValidacao::Erro, "Favor informar uma porta maior do que 1024!"},
      {"Avl", "127.0.0.1", 1024, TValidacao::Aviso, "Cuidado!!!\r\rAlteração de configuração de IP"},
      {" ", "127.0.0.1", 61613, TValidacao::Erro, "A informação de um identificador"},
      {"Avl", "  ", 61613, TValidacao::Erro, "A informação de um endereço"},
      {"Outro", "127.0.0.1", 61613, TValidacao::Aviso, "Cuidado!!!\r\rAlteração de identificação"},
      {"avl", "127.0.0.1", 61613, TValidacao::Ok, ""},
  };
  for (auto& c : casos) {
    const auto v = avl::janela::ValidarConfiguracaoServidor("Avl", "127.0.0.1", 61613, c.id, c.ip, c.porta);
    EXPECT_EQ(v.tipo, c.tipo) << c.id << " " << c.porta;
    EXPECT_EQ(v.texto.rfind(c.inicio, 0), 0u) << v.texto;
  }
}

TEST(JanelaAVL, ConfiguracoesComandosEReabilitacaoDaSincronizacao) {
  const fs::path pasta = teste::PastaTemporaria("janela_avl");
  teste::BrokerPrivado broker("janela_avl_amq");
  const auto cred = broker.Credenciais();
  {
    plataforma::config::ArquivoIni dat(pasta / "PortaAVL.dat");
    dat.GravarInteiro("ActiveMQ", "Porta", broker.Porta());
    dat.GravarTexto("ActiveMQ", "Login", cred.login);
    teste::ObedecerAdministracao(dat);
    dat.GravarTexto("ActiveMQ", "Senha", cred.senha);
    dat.GravarTexto("ActiveMQ", "Identificador", "AvlJanela");
    dat.GravarInteiro("ComandosBaixa", "Minutos", 1);
    dat.Salvar();
  }
  plataforma::stomp::ClienteStomp loja;
  loja.Conectar("127.0.0.1", broker.Porta(), cred.login, cred.senha);
  loja.Inscrever("/topic/norvale.DBDispositivos", 5s);

  teste::JanelaRemota j;
  j.Iniciar(PORTA_AVL_ROTEIRO, pasta);
  ASSERT_TRUE(j.Esperar("texto pnlConectadoDesde", [](const std::string& t) { return !t.empty(); }));
  EXPECT_EQ(j.R("texto frmPrincipalAVL").rfind("GPS_QuorelAVL - Versão ", 0), 0u);

  // The broker link is up once the server asks the store for its time-zone list.
  bool registrado = false;
  for (auto fim = std::chrono::steady_clock::now() + 60s; !registrado && std::chrono::steady_clock::now() < fim;) {
    auto q = loja.Receber(200ms);
    registrado = q && q->Cabecalho("Funcao") == "getListaHorarioGMT";
  }
  ASSERT_TRUE(registrado);

  // The developer tab: hidden outside the development setting, Ctrl+A shows it.
  EXPECT_EQ(j.R("visivel pgComandos"), "0");
  j.R("tecla Ctrl+A");
  EXPECT_EQ(j.R("visivel pgComandos"), "1");
  j.R("aba pgComandos");
  j.R("digitar cbxNumeroSerie N0000001");
  EXPECT_EQ(j.R("texto edtComandoSemK"), "0A");
  j.R("clicar btnEnviarSemK");
  bool pendencia = false;
  const auto fim = std::chrono::steady_clock::now() + 60s;
  while (!pendencia && std::chrono::steady_clock::now() < fim) {
    auto q = loja.Receber(200ms);
    pendencia = q && q->Cabecalho("Funcao") == "InserirPendencia" &&
                q->Corpo.find("\"NumeroSerie\":\"N0000001\"") != std::string::npos &&
                q->Corpo.find("\"Parametros\":\"k\\n\"") != std::string::npos;
  }
  EXPECT_TRUE(pendencia) << "InserirPendencia with k 0A for the chosen unit";
  j.R("png " + (pasta / "janela_avl_comandos.png").string());

  // "Enviar Região" reads regiao<N>.bin from the program's folder, N a number; anything else is
  // refused before any file is touched.
  teste::GravarArquivo(pasta / "regiao3.bin", std::string("\x01\x02", 2));
  j.R("digitar edtRegiao ../3");
  j.R("clicar btnEnviarRegiao");
  ASSERT_TRUE(j.Esperar("dialogo",
                        [](const std::string& t) { return t == "Atenção\nFavor preencher corretamente os campos"; }));
  j.R("responder Ok");
  j.R("digitar edtRegiao 3");
  j.R("clicar btnEnviarRegiao");
  bool regiao = false;
  for (auto fim = std::chrono::steady_clock::now() + 60s; !regiao && std::chrono::steady_clock::now() < fim;) {
    auto q = loja.Receber(200ms);
    regiao =
        q && q->Cabecalho("Funcao") == "InserirPendencia" && q->Corpo.find("\"Comando\":\"PRG\"") != std::string::npos;
  }
  EXPECT_TRUE(regiao) << "the region file's command";

  // An unreadable time-out is refused with its message.
  j.R("aba pgConfiguracoes");
  j.R("digitar edtTimeOutDBD abc");
  j.R("clicar btnAplicar");
  ASSERT_TRUE(j.Esperar("dialogo", [](const std::string& t) { return t == "Atenção\nTempo de TimeOutDB é inválido"; }));
  j.R("responder Ok");
  // "Não" applied: the history synchronisation comes back by itself after `Minutos` (1).
  j.R("digitar edtTimeOutDBD 2");
  EXPECT_EQ(j.R("marcar rbSincronizacaoNao 1"), "1");
  EXPECT_EQ(j.R("habilitado btnAplicar"), "1");
  j.R("clicar btnAplicar");
  EXPECT_EQ(j.R("dialogo"), "");
  EXPECT_EQ(j.R("habilitado btnAplicar"), "0");
  {
    plataforma::config::ArquivoIni dat(pasta / "PortaAVL.dat");
    EXPECT_EQ(dat.LerTexto("Configuracao", "UsarSincronizacaoHistoricoPeriodico"), "F");
    EXPECT_EQ(dat.LerTexto("Configuracao", "TimeOutDB"), "00:02:00");
  }
  EXPECT_TRUE(j.Esperar("texto lblTempoReabilitar", [](const std::string& t) { return t > "00:00" && t <= "01:00"; }));
  j.R("png " + (pasta / "janela_avl_configuracoes.png").string());
  EXPECT_TRUE(j.Esperar(
      "marcado rbSincronizacaoSim", [](const std::string& t) { return t == "1"; }, 120s));
  plataforma::config::ArquivoIni dat(pasta / "PortaAVL.dat");
  EXPECT_EQ(dat.LerTexto("Configuracao", "UsarSincronizacaoHistoricoPeriodico"), "T");
  j.R("aba pgLog");
  j.R("png " + (pasta / "janela_avl_log.png").string());
  EXPECT_EQ(j.Terminar(SIGTERM), 0) << j.ComoTerminou();
}

// The connected-device list with the tunnels on the broker: the start's synchronisation loads it;
// a later one that no tunnel answers in time keeps it and frees the button again; the answer that
// comes after the deadline is dropped with a log line (it opens no collection that would refuse
// every later request); the next synchronisation replaces the list with its new answers.
TEST(JanelaAVL, ListaDeConectadosRespostaAtrasadaENovaSincronizacao) {
  const fs::path pasta = teste::PastaTemporaria("janela_avl_lista");
  teste::BrokerPrivado broker("janela_avl_lista_amq");
  const auto cred = broker.Credenciais();
  {
    plataforma::config::ArquivoIni dat(pasta / "PortaAVL.dat");
    dat.GravarInteiro("ActiveMQ", "Porta", broker.Porta());
    dat.GravarTexto("ActiveMQ", "Login", cred.login);
    teste::ObedecerAdministracao(dat);
    dat.GravarTexto("ActiveMQ", "Senha", cred.senha);
    dat.GravarTexto("ActiveMQ", "Identificador", "AvlLista");
    dat.GravarTexto("Configuracao", "TimeOut", "00:00:03");
    dat.GravarTexto("Configuracao", "TimeOutDB", "00:00:20");
    dat.Salvar();
  }
  // The test plays the tunnels and the device-data store.
  plataforma::stomp::ClienteStomp pares, escritor;
  pares.Conectar("127.0.0.1", broker.Porta(), cred.login, cred.senha);
  pares.Inscrever("/topic/norvale.TunelQuorel", 5s);
  pares.Inscrever("/topic/norvale.DBDispositivos", 5s);
  escritor.Conectar("127.0.0.1", broker.Porta(), cred.login, cred.senha);
  auto esperarPedido = [&](const std::string& funcao) {
    for (auto fim = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < fim;) {
      auto q = pares.Receber(200ms);
      if (q && q->Comando == "MESSAGE" && q->Cabecalho("Funcao") == funcao) return true;
    }
    return false;
  };
  auto responder = [&](const std::string& funcao, const std::string& sender, const std::string& seriais) {
    escritor.Enviar("/topic/norvale.AvlQuorel",
                    {{"Sender", sender}, {"Funcao", funcao}, {"TopicoResposta", "TunelQuorel"}},
                    "{\"Mensagem\":[" + seriais + "]}");
  };
  auto log = [&] {
    std::string tudo;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(pasta, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
      if (it->is_regular_file() && it->path().extension() == ".log") {
        std::ifstream f(it->path(), std::ios::binary);
        tudo.append(std::istreambuf_iterator<char>(f), {});
      }
    return plataforma::Cp1252ParaUtf8(tudo);
  };

  teste::JanelaRemota j;
  j.Iniciar(PORTA_AVL_ROTEIRO, pasta);
  ASSERT_TRUE(j.Esperar("texto pnlConectadoDesde", [](const std::string& t) { return !t.empty(); }));
  j.R("tecla Ctrl+A");
  j.R("aba pgComandos");

  // The start's synchronisation: tunnel A holds two units, the store knows one of them.
  ASSERT_TRUE(esperarPedido("PedirListaAVLConectado"));
  responder("PedirListaAVLConectado", "TunelA", "\"A0000001\",\"A0000002\"");
  ASSERT_TRUE(esperarPedido("ListaNumeroSerieAVL"));
  responder("ListaNumeroSerieAVL", "DBDispositivos", "\"A0000001\"");
  ASSERT_TRUE(j.Esperar("itens cbxNumeroSerie", [](const std::string& t) { return t == "A0000001\nA0000002"; }));
  ASSERT_TRUE(j.Esperar("habilitado btnAtualizarLista", [](const std::string& t) { return t == "1"; }));

  // No tunnel answers in time: the list stays, and the button comes back after the deadline.
  j.R("clicar btnAtualizarLista");
  EXPECT_EQ(j.R("dialogo"), "");
  EXPECT_EQ(j.R("habilitado btnAtualizarLista"), "0");
  ASSERT_TRUE(esperarPedido("PedirListaAVLConectado"));
  ASSERT_TRUE(j.Esperar("habilitado btnAtualizarLista", [](const std::string& t) { return t == "1"; }));
  EXPECT_EQ(j.R("itens cbxNumeroSerie"), "A0000001\nA0000002");
  // The answer that comes after it is dropped.
  responder("PedirListaAVLConectado", "TunelA", "\"A0000009\"");
  ASSERT_TRUE(teste::Esperar([&] {
    return log().find("PedirListaAVLConectado[TunelA] - resposta fora do prazo, descartada (1 dispositivos)") !=
           std::string::npos;
  })) << log();

  // A new synchronisation is taken, and its answers replace the list.
  j.R("clicar btnAtualizarLista");
  EXPECT_EQ(j.R("dialogo"), "");
  ASSERT_TRUE(esperarPedido("PedirListaAVLConectado"));
  responder("PedirListaAVLConectado", "TunelB", "\"A0000003\"");
  ASSERT_TRUE(esperarPedido("ListaNumeroSerieAVL"));
  responder("ListaNumeroSerieAVL", "DBDispositivos", "\"A0000003\"");
  EXPECT_TRUE(j.Esperar("itens cbxNumeroSerie", [](const std::string& t) { return t == "A0000003"; }));
  EXPECT_EQ(log().find("Já existe um processo de atualização em andamento"), std::string::npos);
  EXPECT_EQ(j.Terminar(SIGTERM), 0) << j.ComoTerminou();
}

}  // namespace
