// Sessions on the application server's own rule (test clock): a session that never logged in
// goes after 6 minutes, a logged-in one is warned from its Duracao on and deleted a minute later
// with its access row closed; ended sessions queue their user's alarms for release and a new
// login cancels every queued release. Also the logged-user cache over the stored hashes.
#include <gtest/gtest.h>

#include <asio/post.hpp>

#include <atomic>
#include <fstream>
#include <sstream>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/remoto/canal.h"
#include "plataforma/remoto/eventos.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"
#include "tests/servidores/dbclient/suporte_dbclient.h"

using namespace dbclient;
using namespace plataforma::bd;
using namespace std::chrono_literals;

namespace {

// Runs the server's session sweep by hand against an embedded database and a clock that the tests
// set. The fixture starts a real TdmPrincipal whose time comes from relogio and whose periodic
// checks are an hour apart, so a test moves time with Em, which also runs one sweep. Logada writes
// the session values straight into the server's list in place of a login call. Results are read
// back from three sides: the session list, the login log files and the database rows. The last
// test adds two real clients over loopback TCP to see which of them an event reaches.
constexpr double kMin = 1.0 / 1440.0;
constexpr double kSeg = 1.0 / 86400.0;
// "Senha Ção", 1000 iterations (see senha_test.cpp).
constexpr const char* kHash =
    "pbkdf2_sha256$1000$AAECAwQFBgcICQoLDA0ODw==$qORUfvbVtokOY6OwifunGxNCT4kwcpo8t1HtlgHoMWI=";

// Each test gets its own folder, database and running server. The rows inserted in SetUp (company
// 7, user type 3, user 5) are the ones the tests name by number.
class Sessoes : public ::testing::Test {
protected:
  // The folder, both configuration files and the registry rows have to exist before Iniciar is
  // posted, because the server starts from them. The final wait is an ASSERT, so a server that
  // never becomes active stops the test before its body runs.
  void SetUp() override {
    ServidorDataBase_Intf::Registrar();
    pasta = teste::PastaTemporaria("dbc_sessoes");
    plataforma::config::DefinirPastaPrograma(pasta);
    arquivo = teste::NovoBancoEmbarcado("dbc_sessoes");
    texto = teste::TextoConexaoEmbarcado(arquivo);
    // The server connects as NORVALE_CLIENTE, while the tests' own statements go through texto
    // unchanged.
    std::ofstream(pasta / "PonteCliente.con") << teste::TextoConexaoComo(texto, "NORVALE_CLIENTE");
    // Duracao=15 is the figure behind the 14, 15 and 16 minute steps in the tests; change one and
    // the others must follow.
    std::ofstream(pasta / "PonteCliente.dat")
        << "[Servidor]\nPortaServer=" << teste::PortaLivre() << "\nEndereco=127.0.0.1\n"
        << teste::LinhasTlsServidor() << "[Sessao]\nDuracao=15\n";
    Executar(
        "INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, APAGADO, ALARMENIVELALTO, USAR_DATASUL) "
        "VALUES (7, 'ACME LTDA', 'ACME', 'F', 'A1', 'T')");
    Executar(
        "INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) "
        "VALUES (3, 'OPERADOR', 2, 7, 'F')");
    Executar(std::string("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO, "
                         "VISUALIZA_MSG_SETORES) VALUES (5, 'ANA', '") +
             kHash + "', 7, 3, 'F', 'T')");
    // TDateTime counts days, so the .5 is noon. It is set before the server exists, since
    // o.Relogio reads it from then on.
    relogio = 46000.5;
    TOpcoesDM o;
    o.Pasta = pasta;
    o.IniciarBroker = false;
    o.PrimeiraPassagem = 10ms;
    o.IntervaloVigia = 1h;
    o.IntervaloEventosClient = 1h;  // the checks are driven by the test
    o.TrabalhadoresRemoto = 2;
    o.Relogio = [this] { return relogio.load(); };
    dm = std::make_unique<TdmPrincipal>(laco.Io(), o);
    asio::post(laco.Io(), [this] { dm->Iniciar(); });
    ASSERT_TRUE(teste::Esperar([&] { return dm->ServidorAtivo(); }));
  }
  void TearDown() override {
    laco.Executar([this] { dm->Parar(); });
    // The global pointer must already be null after Parar, while the object itself still exists
    // until the reset below.
    EXPECT_EQ(dmPrincipal(), nullptr);
    dm.reset();
  }
  void Executar(const std::string& sql) { teste_dbc::Executar(texto, sql); }
  // First column of the first row only. "<null>" and "<nenhuma>" keep a null value apart from a
  // query without rows. A new connection and transaction on each call lets it see what the server
  // has committed by then.
  std::string Texto(const std::string& sql) {
    TBancoDados b(ParametrosDeTextoConexao(LerTextoConexao(texto)));
    TTransacao t(b);
    TComando q(t, sql);
    q.Executar();
    std::string r = q.Proximo() ? (q.Campo(0u).IsNull() ? "<null>" : q.Campo(0u).AsString()) : "<nenhuma>";
    q.Fechar();
    t.Commit();
    return r;
  }
  // Marks a session as logged in without a password check, and creates it if the id is new. For an
  // id that a client already opened, it fills in that same session. The user number is not looked
  // up, so a number the fixture never inserted works too.
  std::shared_ptr<remoto::Sessao> Logada(const std::string& id, int usuario, TDateTime login) {
    auto s = dm->ServidorRemoto()->Sessoes().ProcurarOuCriar(id);
    dm->SessaoCriada(*s);
    s->DefinirValor("LOGIN", contrato::Variant(true));
    s->DefinirValor("TimeOut", contrato::Variant::DeDataHora(login));
    s->DefinirValor("CODIGOUSUARIO", contrato::Variant(int32_t(usuario)));
    s->DefinirValor("DATAHORA_LOGIN", contrato::Variant::DeDataHora(login));
    return s;
  }
  bool Existe(const std::string& id) { return dm->ServidorRemoto()->Sessoes().Procurar(id, false) != nullptr; }
  // Counts warning lines over all the login logs, so the result is a running total since the
  // server started, not the number since the last call. The brackets around the id keep "ana" from
  // matching "ana-1".
  size_t Avisos(const std::string& id) {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(pasta / "Logs" / "DBClient"))
      if (e.path().filename().string().rfind("logLogin_", 0) == 0) {
        std::ifstream f(e.path(), std::ios::binary);
        std::string linha;
        while (std::getline(f, linha))
          if (linha.find("[" + id + "] VerificarListaSessoesPresas.AoVerificarTimeOutSessao") != std::string::npos) ++n;
      }
    return n;
  }
  // The clock moves first, so the sweep judges every session at time t. Tests look at the outcome
  // right after it returns, without waiting.
  void Em(double t) {
    relogio = t;
    dm->VerificarListaSessoesPresas();
  }

  teste::LacoPrincipal laco;
  std::filesystem::path pasta, arquivo;
  std::string texto;
  // Atomic because the server reads it through o.Relogio while the test thread writes it. Declared
  // before dm, so it outlives the object whose clock refers to it.
  std::atomic<double> relogio{0};
  std::unique_ptr<TdmPrincipal> dm;
};

TEST_F(Sessoes, NuncaLogadaSaiDepoisDeSeisMinutos) {
  const double t0 = relogio;
  auto s = dm->ServidorRemoto()->Sessoes().ProcurarOuCriar("anonima");
  dm->SessaoCriada(*s);
  s.reset();
  Em(t0 + 1 * kMin);
  Em(t0 + 5 * kMin + 30 * kSeg);  // five whole minutes: not more than five
  EXPECT_TRUE(Existe("anonima"));
  // 6.5 minutes count as six whole ones, which is more than five, so the session goes.
  Em(t0 + 6 * kMin + 30 * kSeg);
  EXPECT_FALSE(Existe("anonima"));
  EXPECT_TRUE(dm->ListaAlarmesPresos().empty());  // no user: nothing to hand back
}

TEST_F(Sessoes, LogadaEhAvisadaNaDuracaoEApagadaUmMinutoDepois) {
  const double t0 = relogio;
  Executar("INSERT INTO USUARIOS_ACESSO (CODIGO_USUARIO, DATAHORA_LOGIN) VALUES (5, '2025-12-09 12:00:00')");
  // The session's login time is the same instant as the DATAHORA_LOGIN of the access row inserted
  // above.
  Logada("ana", 5, t0);  // 46000.5 is 2025-12-09 12:00
  Em(t0 + 14 * kMin);
  EXPECT_EQ(Avisos("ana"), 0u);
  Em(t0 + 15 * kMin);
  EXPECT_EQ(Avisos("ana"), 1u);
  Em(t0 + 15 * kMin + 15 * kSeg);  // every 15 s while the warning is due
  EXPECT_EQ(Avisos("ana"), 2u);
  Em(t0 + 15 * kMin + 20 * kSeg);  // sooner than that: no check
  EXPECT_EQ(Avisos("ana"), 2u);
  // 45 s after the last sweep that counted (15:15), so this one warns again. The session is
  // exactly one minute past its 15 and still stays; the sweep at 16:15 removes it.
  Em(t0 + 16 * kMin);
  EXPECT_EQ(Avisos("ana"), 3u);
  EXPECT_TRUE(Existe("ana"));
  EXPECT_EQ(Texto("SELECT DATAHORA_LOGOUT FROM USUARIOS_ACESSO WHERE CODIGO_USUARIO = 5"), "<null>");
  Em(t0 + 16 * kMin + 15 * kSeg);
  EXPECT_FALSE(Existe("ana"));
  EXPECT_NE(Texto("SELECT DATAHORA_LOGOUT FROM USUARIOS_ACESSO WHERE CODIGO_USUARIO = 5"), "<null>");
  // The queue holds user codes as text.
  EXPECT_EQ(dm->ListaAlarmesPresos(), std::vector<std::string>{"5"});
}

TEST_F(Sessoes, NovoLoginCancelaTodasAsLiberacoesDoUsuario) {
  Executar("INSERT INTO VEICULOS_ALARMES (CODIGO, STATUS, CODIGOUSUARIO) VALUES (1, 'T', 5)");
  Logada("ana-1", 5, relogio);
  Logada("ana-2", 5, relogio);
  // Ends both sessions of user 5, and each one queues its own entry, so the same code stands twice
  // in the list.
  dm->DesconectarUsuario("fim", 5);
  EXPECT_FALSE(Existe("ana-1"));
  EXPECT_FALSE(Existe("ana-2"));
  ASSERT_EQ(dm->ListaAlarmesPresos(), (std::vector<std::string>{"5", "5"}));
  // One call has to remove both entries; one left behind would still release the alarms of a user
  // who is back.
  dm->LiberarListaAlarmesPresos("5");  // the user logged in again
  EXPECT_TRUE(dm->ListaAlarmesPresos().empty());
  dm->LimpaUsuario("");
  EXPECT_EQ(Texto("SELECT STATUS FROM VEICULOS_ALARMES WHERE CODIGO = 1"), "T");

  // Without a new login the release hands the alarm back.
  dm->LimpaUsuario("5");
  EXPECT_EQ(Texto("SELECT STATUS FROM VEICULOS_ALARMES WHERE CODIGO = 1"), "P");
  // A release changes two columns together: the status goes from T to P and the user is cleared.
  EXPECT_EQ(Texto("SELECT CODIGOUSUARIO FROM VEICULOS_ALARMES WHERE CODIGO = 1"), "<null>");
}

TEST_F(Sessoes, ValoresSoDeSessaoLogada) {
  auto s = dm->ServidorRemoto()->Sessoes().ProcurarOuCriar("x");
  dm->SessaoCriada(*s);
  // The value is stored before LOGIN is set, so the empty text and the -1 below come from the
  // missing login and not from a missing value.
  s->DefinirValor("CODIGOEMPRESA", contrato::Variant(int32_t{7}));
  EXPECT_FALSE(dm->ValidarSessao(s.get()));
  EXPECT_EQ(dm->LerSessao(s.get(), "CODIGOEMPRESA"), "");
  EXPECT_EQ(dm->LerSessaoInteiro(s.get(), "CODIGOEMPRESA", -1), -1);
  s->DefinirValor("LOGIN", contrato::Variant(true));
  EXPECT_TRUE(dm->ValidarSessao(s.get()));
  // The key was stored in capitals; reading it in lower case shows that names ignore case.
  EXPECT_EQ(dm->LerSessaoInteiro(s.get(), "codigoempresa", -1), 7);
  EXPECT_FALSE(dm->ValidarSessao(nullptr));
}

TEST_F(Sessoes, CacheDeUsuariosConfereOHashEGuardaAteORecarregamento) {
  auto& cache = dm->UsuariosLogados();
  auto u = cache.RetornarUsuarioLogado("ANA", "Senha Ção", "ACME");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->CodigoUsuario, 5);
  EXPECT_EQ(u->CodigoEmpresa, 7);
  EXPECT_EQ(u->NomeEmpresa, "ACME LTDA");
  EXPECT_EQ(u->NivelAcesso, 2);
  EXPECT_EQ(u->TipoUsuario, "OPERADOR");
  EXPECT_EQ(u->AlarmeNivelAlto, "A1");
  EXPECT_TRUE(u->UsarDatasul);
  EXPECT_TRUE(u->VisualizaMsgSetores);
  EXPECT_FALSE(cache.RetornarUsuarioLogado("ANA", "senha ção", "ACME"));  // case significant
  EXPECT_FALSE(cache.RetornarUsuarioLogado("BIA", "", "ACME"));           // unknown: an empty entry
  EXPECT_FALSE(cache.RetornarUsuarioLogado("BIA", "", "ACME"));
  // One entry for ANA and one for BIA: neither the wrong password nor the repeated unknown name
  // added another.
  EXPECT_EQ(cache.Quantidade(), 2u);

  // Changed in the database: the cached hash holds until a reload is asked or the day turns.
  Executar("UPDATE USUARIOS SET SENHA = 'pbkdf2_sha256$1$AAAA$AAAA' WHERE CODIGO = 5");
  EXPECT_TRUE(cache.RetornarUsuarioLogado("ana", "Senha Ção", "acme"));  // the key ignores case
  // One whole day forward turns the date, so the next lookup reads the changed hash and refuses
  // the old password.
  relogio = relogio + 1.0;
  EXPECT_FALSE(cache.RetornarUsuarioLogado("ANA", "Senha Ção", "ACME"));
  Executar(std::string("UPDATE USUARIOS SET SENHA = '") + kHash + "' WHERE CODIGO = 5");
  // The right hash is back in the database, but the cache already reloaded on this day and keeps
  // the bad one until a reload is asked for.
  EXPECT_FALSE(cache.RetornarUsuarioLogado("ANA", "Senha Ção", "ACME"));
  cache.MarcarRecargaUsuarios();
  EXPECT_TRUE(cache.RetornarUsuarioLogado("ANA", "Senha Ção", "ACME"));
}

// A desktop client as the events see it: counts what reaches it.
struct ClienteEventos : ServidorDataBase_Intf::IEventoLogin {
  // The counters are atomic because the test polls them while events arrive; the text needs the
  // mutex.
  std::atomic<int> avisos{0}, destruida{0};
  std::mutex m;
  std::string mensagem;
  void AoDesconectar() override {}
  void AoDestruirSessao(const std::string& Mensagem) override {
    std::lock_guard g(m);
    mensagem = Mensagem;
    // Counted after the text is stored, so a test that sees 1 finds the message already there.
    ++destruida;
  }
  void AoVerificarTimeOutSessao() override { ++avisos; }
  void AoSalvarInformativo() override {}
};

TEST_F(Sessoes, AvisoEDesconexaoChegamSoAoClienteDaSessao) {
  const double t0 = relogio;
  struct Cliente {
    explicit Cliente(uint16_t porta)
        : canal({.Host = "127.0.0.1", .Porta = porta, .TempoLimite = 10s, .Tls = teste::TlsTeste()}), receptor(canal) {}
    remoto::Canal canal;
    remoto::ReceptorEventos receptor;
    ClienteEventos eventos;
  };
  const uint16_t porta = dm->PortaServidor();
  Cliente a(porta), b(porta);
  for (Cliente* c : {&a, &b}) {
    ServidorDataBase_Intf::TServiceLogin_Proxy login(c->canal);
    EXPECT_ANY_THROW(login.TimeOutSessao());  // opens the session; the login service comes later
    // The handler is registered before the receiver is activated, so no event can arrive without
    // one.
    ServidorDataBase_Intf::TEventoLogin_Invoker::Registrar(c->receptor, c->eventos);
    c->receptor.Ativar();
  }
  auto& sessoes = dm->ServidorRemoto()->Sessoes();
  // Logada would silently create a missing session under the same id, with no client behind it, so
  // both must be known to exist first.
  ASSERT_TRUE(sessoes.Procurar(a.canal.ClientId(), false));
  ASSERT_TRUE(sessoes.Procurar(b.canal.ClientId(), false));
  Logada(a.canal.ClientId(), 5, t0);
  // At t0 + 15 min this session is only 5 minutes old, so only the first is due a warning. Its
  // different user also keeps it out of the disconnection of user 5.
  Logada(b.canal.ClientId(), 6, t0 + 10 * kMin);

  Em(t0 + 15 * kMin);
  // Events travel over TCP, so their arrival is waited for, unlike the results of a sweep.
  EXPECT_TRUE(teste::Esperar([&] { return a.eventos.avisos.load() == 1; }));
  dm->DesconectarUsuario("Desconectado pelo administrador", 5);
  EXPECT_TRUE(teste::Esperar([&] { return a.eventos.destruida.load() == 1; }));
  {
    std::lock_guard g(a.eventos.m);
    EXPECT_EQ(a.eventos.mensagem, "Desconectado pelo administrador");
  }
  EXPECT_FALSE(Existe(a.canal.ClientId()));
  EXPECT_TRUE(Existe(b.canal.ClientId()));
  EXPECT_EQ(b.eventos.avisos.load(), 0);
  EXPECT_EQ(b.eventos.destruida.load(), 0);
}

}  // namespace
