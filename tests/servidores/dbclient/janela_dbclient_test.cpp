// PonteCliente's window (--janela) on the offscreen platform: the real program (its test build,
// driven through standard input) on a database of the local Firebird server, desktop clients
// logging in over loopback TCP.
#include <signal.h>

#include <nlohmann/json.hpp>

#include "plataforma/stomp/cliente_stomp.h"
#include "tests/plataforma/janela/janela_remota.h"
#include "tests/servidores/dbclient/servicos_suporte.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/programa_servidor.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/tls.h"

namespace teste_srv {
namespace {

namespace fs = std::filesystem;

// A client that keeps the message its session ended with.
struct ClienteJanela : Cliente {
  using Cliente::Cliente;
  void AoDestruirSessao(const std::string& m) override {
    std::lock_guard g(mm);
    mensagem = m;
  }
  std::string Mensagem() {
    std::lock_guard g(mm);
    return mensagem;
  }
  std::mutex mm;
  std::string mensagem;
};

TEST(JanelaServidorDB, UsuariosDesconexaoComMensagemETempoDaLista) {
  sdb::Registrar();
  const fs::path pasta = teste::PastaTemporaria("janela_dbc");
  const std::string texto = teste::TextoConexaoTcp(teste::NovoBancoServidor("dbc_janela"));
  std::ofstream(pasta / "PonteCliente.con") << teste::TextoConexaoComo(texto, "NORVALE_CLIENTE");
  teste::BrokerPrivado broker("janela_dbc_amq");  // the services start once the broker link is up
  const int porta = teste::PortaLivre();          // chosen once the broker holds its own ports
  {
    plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
    dat.GravarTexto("Servidor", "PortaServer", std::to_string(porta));
    teste::GravarTlsServidor(dat);
    dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
    dat.GravarTexto("ServidorTramix", "Porta", std::to_string(teste::PortaLivre()));
    teste::GravarActiveMQ(dat, broker.ArquivoCredenciais(), broker.Porta());
    dat.Salvar();
  }
  for (const auto& s : Cadastro()) teste_dbc::Executar(texto, s);

  teste::JanelaRemota j;
  j.Iniciar(PONTE_CLIENTE_ROTEIRO, pasta);
  ASSERT_TRUE(j.Esperar("texto pnl2", [](const std::string& t) { return t.rfind("Conectado desde : ", 0) == 0; }));
  EXPECT_EQ(j.R("texto pnl1"), "0 Usuário Conectado");

  // A login adds one row; the same user's second login keeps one.
  std::unique_ptr<ClienteJanela> a;
  // The server listens once its start-up pass ran.
  std::string ultimo;
  ASSERT_TRUE(teste::Esperar(
      [&] {
        try {
          a = std::make_unique<ClienteJanela>(static_cast<uint16_t>(porta));
          return a->Entrar("OPERADOR1%PC1", "EMPRESA1") != nullptr;
        } catch (const std::exception& e) {
          ultimo = e.what();
          return false;
        }
      },
      60s, 200ms))
      << ultimo;
  ASSERT_TRUE(j.Esperar("texto pnl1", [](const std::string& t) { return t == "1 Usuário Conectado"; }));
  const std::string linha = j.R("itens grdUsuarios");
  EXPECT_EQ(linha.rfind("1\tEMPRESA UM\tOPERADOR1\t", 0), 0u) << linha;
  EXPECT_NE(linha.find("\tNão"), std::string::npos) << linha;
  ClienteJanela b(static_cast<uint16_t>(porta));
  ASSERT_NE(b.Entrar("OPERADOR1%PC1", "EMPRESA1"), nullptr);
  ClienteJanela adm(static_cast<uint16_t>(porta));
  ASSERT_NE(adm.Entrar("ADMIN1%PC2", "EMPRESA1"), nullptr);
  ASSERT_TRUE(j.Esperar("texto pnl1", [](const std::string& t) { return t == "2 Usuários Conectados"; }));
  EXPECT_EQ(std::count(linha.begin(), linha.end(), '\n'), 0);
  const std::string linhas = j.R("itens grdUsuarios");
  EXPECT_EQ(linhas.rfind("1\tEMPRESA UM\tOPERADOR1\t", 0), 0u) << linhas;
  EXPECT_NE(linhas.find("\n2\tEMPRESA UM\tADMIN1\t"), std::string::npos) << linhas;

  // "Desconectar Usuário" ends the checked user's session with the typed message.
  j.R("aba pgUsuarios");
  j.R("marcar_linha grdUsuarios 0 1");
  j.R("clicar btnDesconectar");
  ASSERT_TRUE(j.Esperar("dialogo", [](const std::string& t) { return t == "Mensagem Logoff\nMensagem Logoff"; }));
  j.R("png " + (pasta / "janela_dbclient_usuarios.png").string());
  j.R("responder_texto Manutenção às 22h");
  EXPECT_TRUE(teste::Esperar([&] { return b.Mensagem() == "Manutenção às 22h"; }, 30s)) << b.Mensagem();
  EXPECT_TRUE(j.Esperar("texto pnl1", [](const std::string& t) { return t == "1 Usuário Conectado"; }));
  EXPECT_EQ(adm.Mensagem(), "") << "only the checked user";

  // Commands in flight (no device server answers them): the grid lists them; "Cancelar Comando"
  // without Shift and nothing checked cancels none, Shift + Yes cancels every listed one.
  {
    const auto cred = broker.Credenciais();
    plataforma::stomp::ClienteStomp stomp;
    stomp.Conectar("127.0.0.1", broker.Porta(), cred.login, cred.senha);
    nlohmann::json lista = nlohmann::json::array();
    for (int i = 1; i <= 3; ++i)
      lista.push_back({{"Codigo", 0},
                       {"CodigoDispositivo", 100 + i},
                       {"CodigoUsuario", 1},
                       {"Descricao", "Teste"},
                       {"IdentificadorComando", "12"},
                       {"IdentificadorDispositivo", "00"},
                       {"IdentificadorTecnologia", "10"},
                       {"NumeroSerie", "N000010" + std::to_string(i)},
                       {"Parametros", "TimeOut=00:30"},
                       {"RespostaComando", "SPV"},
                       {"Status", "P"}});
    stomp.Enviar("/topic/norvale.DBClient",
                 {{"Sender", "Teste"}, {"Funcao", "EnviarComandosDispositivo"}, {"TopicoResposta", "Teste"}},
                 nlohmann::json{{"Lista", lista}}.dump());
    stomp.Desconectar();
  }
  j.R("aba pgComandos");
  ASSERT_TRUE(j.EsperarTexto("pnl3", "3 Comandos na Lista")) << j.R("texto pnl3");
  j.R("clicar btCancelarComando");
  EXPECT_EQ(j.R("dialogo"), "") << "no question without Shift";
  j.R("png " + (pasta / "janela_dbclient_comandos.png").string());
  j.R("pressionar Shift");
  j.R("clicar btCancelarComando");
  ASSERT_TRUE(j.Esperar(
      "dialogo", [](const std::string& t) { return t.rfind("Cancelar Comandos\nDeseja cancelar todos", 0) == 0; }));
  j.R("responder Yes");
  j.R("soltar Shift");
  EXPECT_TRUE(j.EsperarTexto("pnl3", "0 Comandos na Lista")) << j.R("texto pnl3");
  EXPECT_EQ(j.R("itens grdComandos"), "");

  // The list time-out: 120 s is kept as 00:01:59.
  j.R("aba pgConfiguracoes");
  j.R("digitar edtTimeOutListaComandos 120");
  EXPECT_EQ(j.R("habilitado btnAplicar"), "1");
  j.R("clicar btnAplicar");
  EXPECT_EQ(j.R("texto lblTimeOutListaComandos"), "00:01:59");
  EXPECT_EQ(j.R("habilitado btnAplicar"), "0");
  {
    plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
    EXPECT_EQ(dat.LerTexto("TimeOutListaComando", "TimeOut"), "120");
  }
  // The Debug page: hidden outside the development setting, Ctrl+D shows it.
  EXPECT_EQ(j.R("visivel pgDebug"), "0");
  j.R("tecla Ctrl+D");
  EXPECT_EQ(j.R("visivel pgDebug"), "1");
  for (const char* aba : {"pgConfiguracoes", "pgConexoes", "pgComandos", "pgDebug", "pgLog"}) {
    j.R(std::string("aba ") + aba);
    j.R("png " + (pasta / (std::string("janela_dbclient_") + aba + ".png")).string());
  }
  EXPECT_EQ(j.Terminar(SIGTERM), 0) << j.ComoTerminou();
}

}  // namespace
}  // namespace teste_srv
