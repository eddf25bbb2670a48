#pragma once
// What the store's tests share: a seeded database (the demonstration fleet: trackers N0000001 ..
// N0000100 on vehicles 1 .. 100), row counts, and waiting.
#include <asio/post.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/bd/banco.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbdispositivos/FuncoesComunsDB.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "tests/suporte/log_teste.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/programa_servidor.h"

namespace teste_dbd {

using namespace std::chrono_literals;

inline void Semear(const std::string& alvo) { teste::Semear(alvo); }

// The demonstration fleet's readers and keypads (vehicles 1 .. 10) are taken out again: the store's
// tests link their own peripherals to those trackers and count what the store writes for them.
inline void RemoverPerifericosDemonstracao(plataforma::bd::TBancoDados& b) {
  for (const char* sql : {
           "DELETE FROM VEICULOS_CG_CRC WHERE CODIGO BETWEEN 1001 AND 1040",
           "DELETE FROM VEICULOS_DISPOSITIVOS WHERE CODIGO BETWEEN 1001 AND 1040",
           "DELETE FROM DISPOSITIVOS WHERE CODIGO BETWEEN 1001 AND 1040",
           "DELETE FROM DISPOSITIVOS_INFO_RFID WHERE CODIGODISPOSITIVO BETWEEN 1 AND 10",
           "DELETE FROM DISPOSITIVOS_INFO_MIFARE WHERE CODIGODISPOSITIVO BETWEEN 1 AND 10",
           "DELETE FROM TAB_VERT_REPOSITORIO WHERE CODIGO BETWEEN 900101 AND 900106",
           "UPDATE EMPRESAS SET CODIGO_TABVERTICAL_MOT_RFID = NULL, CODIGO_TABVERTICAL_MOT_STATUS = NULL, "
           "CODIGO_TABVERTICAL_MOT_APAGADO = NULL WHERE CODIGO_TABVERTICAL_MOT_RFID = 9001",
           "DELETE FROM TAB_VERT_CAMPOS WHERE CODIGO BETWEEN 9001 AND 9003",
       })
    teste::Executar(b, sql);
}

inline bool Aguardar(const std::function<bool()>& cond, std::chrono::milliseconds limite = 20s) {
  return teste::Esperar(cond, limite);
}

using teste::Contar;
using teste::Executar;

// Lines holding `texto` in the store's logs under <pasta>/Logs/<pastaLog> whose file names begin
// with `prefixo` (the files are Windows-1252).
inline int LinhasDoLog(const std::filesystem::path& pasta, const std::string& prefixo, const std::string& texto,
                       const std::filesystem::path& pastaLog = "DBDispositivos") {
  const auto dir = pasta / "Logs" / pastaLog;
  if (!std::filesystem::exists(dir)) return 0;
  int n = 0;
  for (const auto& f : std::filesystem::directory_iterator(dir)) {
    if (f.path().filename().string().rfind(prefixo, 0) != 0) continue;
    std::ifstream in(f.path(), std::ios::binary);
    std::string linha;
    while (std::getline(in, linha))
      if (plataforma::Cp1252ParaUtf8(linha).find(texto) != std::string::npos) ++n;
  }
  return n;
}

// The store reads its topic through a durable subscription that outlives it on a suite's broker:
// what an earlier test's store left unacknowledged when it stopped would come to the next test's
// store and be written into that test's database. A test takes it off before its store starts, up
// to a marker published behind it (the broker delivers a subscription's messages in order).
inline void EsvaziarAssinaturaDoGravador(teste::BrokerPrivado& broker) {
  const auto cred = broker.Credenciais();
  const std::string topico = std::string("/topic/norvale.") + dbd::kAplicacao;
  plataforma::stomp::ClienteStomp c;
  c.Conectar("127.0.0.1", broker.Porta(), cred.login, cred.senha, 10s, dbd::kAplicacao);
  c.InscreverDuravel(topico, dbd::kAplicacao, 1000, 5000ms);
  const std::string marca = "esvaziar-" + c.NovoRecibo();
  c.Enviar(topico, {{"MarcaDoTeste", marca}}, "");
  for (;;) {
    auto q = c.Receber(15s);
    ASSERT_TRUE(q) << "the marker never came back on the store's durable subscription";
    if (q->Comando != "MESSAGE") continue;
    c.Confirmar(q->Cabecalho("message-id"));
    if (q->Cabecalho("MarcaDoTeste") == marca) break;
  }
  c.Desconectar();
}

// One worker of the store without the rest of it: the folder, an embedded seeded database open in
// `banco` (as SYSDBA, for the test's own rows), and the context a worker is built with (that
// database as the store's own user with its role, the main log under the folder).
// A test's SetUp calls PrepararBanco; its TearDown stops its workers, then calls this TearDown.
class TrabalhadorComBanco : public ::testing::Test {
protected:
  void PrepararBanco(const std::string& nome) {
    DBDispositivos_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    pasta = teste::PastaTemporaria(nome);
    plataforma::config::DefinirPastaPrograma(pasta);
    arquivo = teste::NovoBancoEmbarcado(nome);
    Semear(arquivo.string());
    ctx.Banco.TextoConexao = teste::TextoConexaoEmbarcadoComo(arquivo, "NORVALE_GRAVADOR");
    ctx.LogPrincipal = &logPrincipal;
    logPrincipal.SetDiretorio("Logs/DBDispositivos/");
    banco = dbd::CriarDatabase(dbd::TConfigBanco{teste::TextoConexaoEmbarcado(arquivo)}, nullptr);
    RemoverPerifericosDemonstracao(*banco);
  }
  void TearDown() override {
    dbd::Registro().Limpar();
    banco.reset();
    plataforma::config::DefinirPastaPrograma({});
  }

  std::filesystem::path pasta, arquivo;
  TNorvaleLogger logPrincipal;
  dbd::TContextoProcessar ctx;
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
};

// The whole store on a loop, reached through the suite's private broker: its folder with the
// ".con" of a seeded database served by the Firebird server and the ".dat" naming the broker, the
// database open in `banco` for the test's own rows, and an optional sender as another server
// would be. A test's SetUp calls PrepararBanco, adds its rows and settings, then IniciarGravador.
template <class Suite>
class GravadorComBroker : public teste::SuiteComBroker<Suite> {
protected:
  using teste::SuiteComBroker<Suite>::Broker;
  using teste::SuiteComBroker<Suite>::CredenciaisDe;

  // `comLeitoresDemonstracao`: the demonstration fleet's readers and keypads stay linked.
  void PrepararBanco(const std::string& nome, bool comLeitoresDemonstracao = false) {
    DBDispositivos_Intf::Registrar();
    ServidorDataBase_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    pasta = teste::PastaTemporaria(nome);
    plataforma::config::DefinirPastaPrograma(pasta);
    arquivo = teste::NovoBancoServidor(nome);
    Semear("127.0.0.1:" + arquivo.string());
    teste::GravarArquivo(pasta / "GravadorDispositivos.con",
                         teste::TextoConexaoDoPrograma(teste::TextoConexaoTcp(arquivo), "GravadorDispositivos"));
    dbd::TConfigBanco cb;
    cb.TextoConexao = teste::TextoConexaoTcp(arquivo);
    banco = dbd::CriarDatabase(cb, nullptr);
    if (!comLeitoresDemonstracao) RemoverPerifericosDemonstracao(*banco);
  }
  // Switches of ConfigNorvaleServers.dat ([HABILITADO] `chave`=T).
  void Habilitar(const std::string& chave) {
    plataforma::config::ArquivoIni hab(pasta / "ConfigNorvaleServers.dat");
    hab.GravarTexto("HABILITADO", chave, "T");
    hab.Salvar();
  }
  // The ".dat" (the suite's broker, debug log), then the store started, waited for until its first
  // step ran and its broker management is up.
  void IniciarGravador() {
    EsvaziarAssinaturaDoGravador(Broker());
    if (::testing::Test::HasFatalFailure()) return;
    plataforma::config::ArquivoIni dat(pasta / "GravadorDispositivos.dat");
    teste::GravarActiveMQ(dat, CredenciaisDe("GravadorDispositivos"), Broker().Porta());
    dat.GravarTexto("Log", "Level", "stDebug");
    dat.Salvar();
    dbd::TOpcoesDM o;
    o.Pasta = pasta;
    o.PrimeiroPasso = std::chrono::milliseconds(10);
    o.PausaEntreCriacoes = std::chrono::milliseconds(0);
    o.IntervaloPasso = intervaloPasso;
    o.IntervaloDescartes = intervaloDescartes;
    dm = std::make_unique<dbd::TdmPrincipal>(laco.Io(), o);
    asio::post(laco.Io(), [this] { dm->Iniciar(); });
    ASSERT_TRUE(Aguardar([&] { return dm->Passos() > 0 && dm->Gerente().GerenciamentoIniciado(); }, 30s));
  }
  // Functions of the messages left unacknowledged on the store's durable subscription (the store
  // stopped first), up to a marker published behind them; they are taken off.
  std::vector<std::string> FuncoesNaoConfirmadas() {
    const auto cred = Broker().Credenciais();
    const std::string topico = std::string("/topic/norvale.") + dbd::kAplicacao;
    plataforma::stomp::ClienteStomp c;
    c.Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha, 10s, dbd::kAplicacao);
    c.InscreverDuravel(topico, dbd::kAplicacao, 1000, 5000ms);
    const std::string marca = "pendentes-" + c.NovoRecibo();
    c.Enviar(topico, {{"MarcaDoTeste", marca}}, "");
    std::vector<std::string> r;
    for (;;) {
      auto q = c.Receber(15s);
      if (!q) {
        ADD_FAILURE() << "the marker never came back on the store's durable subscription";
        break;
      }
      if (q->Comando != "MESSAGE") continue;
      c.Confirmar(q->Cabecalho("message-id"));
      if (q->Cabecalho("MarcaDoTeste") == marca) break;
      r.push_back(q->Cabecalho("Funcao"));
    }
    c.Desconectar();
    return r;
  }
  // A sender on the broker as application `aplicacao` (the AVL server, the keypad server ...).
  void IniciarRemetente(const std::string& aplicacao) {
    const auto cred = Broker().Credenciais();
    remetente.Ip = "127.0.0.1";
    remetente.Porta = Broker().Porta();
    remetente.Aplicacao = aplicacao;
    remetente.Login = cred.login;
    remetente.Senha = cred.senha;
    remetente.LogEscritor = &teste::LogNaPasta(logRemetente, pasta / "LogsDoTeste");
    gerenteRemetente.IniciarGerenciamentoEscrita(remetente);
    remetenteIniciado = true;
  }
  void TearDown() override {
    if (remetenteIniciado) gerenteRemetente.Encerrar();
    if (dm) laco.Executar([&] { dm->Parar(); });
    dm.reset();
    banco.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  // A peer logged in as broker user `usuario` that reads `topico`.
  std::unique_ptr<plataforma::stomp::ClienteStomp> Par(const std::string& topico,
                                                       const std::string& usuario = "norvale") {
    const auto cred = Broker().Credenciais(usuario);
    auto c = std::make_unique<plataforma::stomp::ClienteStomp>();
    c->Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha);
    c->Inscrever("/topic/norvale." + topico, std::chrono::milliseconds(5000));
    return c;
  }
  // Sends to the store as the program on `topico` would (answers to that topic).
  static void Pedir(plataforma::stomp::ClienteStomp& par, const std::string& topico, const std::string& funcao,
                    const std::string& corpo) {
    par.Enviar("/topic/norvale.DBDispositivos", {{"Sender", topico}, {"Funcao", funcao}, {"TopicoResposta", topico}},
               corpo);
  }
  int LinhasDoLog(const std::string& prefixo, const std::string& texto,
                  const std::filesystem::path& pastaLog = "DBDispositivos") {
    return teste_dbd::LinhasDoLog(pasta, prefixo, texto, pastaLog);
  }

  std::filesystem::path pasta, arquivo;
  teste::LacoPrincipal laco;
  std::unique_ptr<dbd::TdmPrincipal> dm;
  std::chrono::milliseconds intervaloPasso{10000}, intervaloDescartes{60000};  // set before IniciarGravador
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
  TConfigServidoresStomp remetente;
  TNorvaleLogger logRemetente;
  TGerenteComunicacao gerenteRemetente;

private:
  bool remetenteIniciado = false;
};

// Messages of function `funcao` that a peer got, waiting up to 15 s for at least one.
inline int Recebidas(plataforma::stomp::ClienteStomp& par, const std::string& funcao) {
  int n = 0;
  const auto fim = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < fim) {
    auto q = par.Receber(200ms);
    if (!q) {
      if (n > 0) break;
      continue;
    }
    if (q->Cabecalho("Funcao") == funcao) ++n;
  }
  return n;
}

}  // namespace teste_dbd
