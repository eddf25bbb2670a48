#pragma once
// What the client-core tests share: PonteCliente on a demo-seeded database of the local Firebird
// server (in this process, client services registered; on a private broker for the suites that ask
// for one), the client's main data module on a folder of its own pointed at it, the login answers
// and message boxes scripted and recorded.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>

#include <array>
#include <thread>

#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/nucleo/uLocalizacao.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbclient/host/uCarregadorOperacoes.h"
#include "plataforma/base/senha.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"
#include "tests/servidores/dbclient/suporte_dbclient.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/programa_servidor.h"
#include "tests/suporte/rele.h"
#include "tests/suporte/tls.h"

namespace teste_cli {

using namespace std::chrono_literals;

// "Senha Ção", 1000 iterations; and "abcd" (shorter than the client's minimum), 1000 iterations.
inline constexpr const char* kHash =
    "pbkdf2_sha256$1000$AAECAwQFBgcICQoLDA0ODw==$qORUfvbVtokOY6OwifunGxNCT4kwcpo8t1HtlgHoMWI=";
inline constexpr const char* kSenha = "Senha Ção";

// A stored hash of `senha` in the server's format (PBKDF2-SHA256, 1000 iterations, a fixed salt).
inline std::string Hash(const std::string& senha) {
  std::string sal;
  for (int i = 0; i < 16; ++i) sal += static_cast<char>(i);
  return plataforma::HashSenha(senha, sal, 1000);
}

using Rele = teste::Rele;

// Waits on a condition while the GUI thread's events run (the module's queued work and timers).
template <class C>
bool EsperarQt(C&& condicao, std::chrono::milliseconds limite = 30s) {
  return teste::Esperar(
      [&] {
        QCoreApplication::processEvents();
        return static_cast<bool>(condicao());
      },
      limite, 5ms);
}

// PonteCliente of the suite, started and stopped at will on the same port; with `comBroker` it
// also reads and writes the broker its ".dat" names, as the program does.
class Ponte {
public:
  Ponte(std::filesystem::path pasta, uint16_t porta, bool comBroker = false)
      : fPasta(std::move(pasta)), fPorta(porta), fComBroker(comBroker) {}
  ~Ponte() { Parar(); }
  void Iniciar() {
    dbclient::TOpcoesDM o;
    o.Pasta = fPasta;
    o.IniciarBroker = fComBroker;
    o.PrimeiraPassagem = 10ms;
    o.IntervaloVigia = 200ms;
    o.IntervaloEventosClient = 1h;
    o.TrabalhadoresRemoto = 8;
    fDm = std::make_unique<dbclient::TdmPrincipal>(fLaco.Io(), o);
    // The login proofs live in the server's folder, as in the program: they outlive a restart.
    fDm->RegistrarServicos = [pasta = fPasta](remoto::Servidor& s, dbclient::TdmPrincipal& d) {
      dbclient::TOpcoesServicos opcoes;
      opcoes.ArquivoRetomadas = pasta / "Retomadas.dat";
      dbclient::RegistrarServicosCliente(s, d, opcoes);
    };
    teste::ContarPartidaPonte();
    asio::post(fLaco.Io(), [this] { fDm->Iniciar(); });
    ASSERT_TRUE(teste::Esperar(
        [&] {
          auto c = fDm->CarregadorOperacoes();
          return fDm->ServidorAtivo() && c && c->Carregado();
        },
        60s));
  }
  void Parar() {
    if (!fDm) return;
    fLaco.Executar([this] { fDm->Parar(); });
    fDm.reset();
  }
  uint16_t Porta() const { return fPorta; }
  dbclient::TdmPrincipal& Dm() { return *fDm; }

private:
  teste::LacoPrincipal fLaco;
  std::filesystem::path fPasta;
  uint16_t fPorta;
  bool fComBroker;
  std::unique_ptr<dbclient::TdmPrincipal> fDm;
};

// What the application server sends to another server on a suite's broker, counted by function: a
// subscriber of the test's own to that server's topic ("ServidorProcessos":
// "/topic/norvale.ServidorProcessos"), registered at the broker (its receipt waited for) before
// the constructor returns, so that every message sent afterwards is counted. Read on the test's
// thread, while Contar asks.
class OuvinteServidor {
public:
  OuvinteServidor(const teste::BrokerPrivado& broker, const std::string& servidor) {
    const auto cred = broker.Credenciais();
    fCliente.Conectar("127.0.0.1", broker.Porta(), cred.login, cred.senha);
    fCliente.Inscrever("/topic/norvale." + servidor, 10s);
  }
  // The messages of `funcao` received so far whose body holds `noCorpo` (any body when empty),
  // those already at hand read first.
  int Contar(const std::string& funcao, const std::string& noCorpo = {}) {
    while (auto q = fCliente.Receber(2ms))
      if (q->Comando == "MESSAGE") fRecebidas.emplace_back(q->Cabecalho("Funcao"), q->Corpo);
    int n = 0;
    for (const auto& [f, corpo] : fRecebidas)
      if (f == funcao && corpo.find(noCorpo) != std::string::npos) ++n;
    return n;
  }

private:
  plataforma::stomp::ClienteStomp fCliente;
  std::vector<std::pair<std::string, std::string>> fRecebidas;  // function, body
};

class Nucleo;

// The preparations of the fixtures that share the process's server (TESTE_CLI_COMPARTILHADA): all
// of them run on its database before it starts, since the server reads its users, operations and
// vehicles once at start.
using FabricaNucleo = std::unique_ptr<Nucleo> (*)();
inline std::vector<std::pair<std::string, FabricaNucleo>>& PreparacoesCompartilhadas() {
  static std::vector<std::pair<std::string, FabricaNucleo>> lista;
  return lista;
}
template <class F>
bool RegistrarCompartilhada(const char* nome) {
  // The fixture made only for its PrepararBanco: no test body of its own.
  struct Preparador : F {
    void TestBody() override {}
  };
  PreparacoesCompartilhadas().emplace_back(nome,
                                           [] { return std::unique_ptr<Nucleo>(std::make_unique<Preparador>()); });
  return true;
}

// Statements committed one by one, in order, over one connection (an attachment costs more than
// a statement on a busy server).
inline void ExecutarLote(const std::string& texto, const std::vector<std::string>& comandos) {
  plataforma::bd::TBancoDados b(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
  for (const auto& sql : comandos) {
    plataforma::bd::TTransacao t(b);
    plataforma::bd::TComando(t, sql).Executar();
    t.Commit();
  }
}

// The entries of the small menu tree (ComandosBancoComum) the demonstration operator's type holds.
inline constexpr int kPerfisComuns[] = {9000, 9001, 9002, 9003, 9004, 9005, 9007};

// A user of the suite's own in company 1 (unless told), with the known password: a suite on the
// process's one server logs in as it where a test reads or changes what belongs to one user (its
// access rows, its groups, its password, its type's permissions). Written before the server
// starts or before the user's first login: the server reads a user at its first login of the day.
inline std::string ComandoUsuario(int codigo, const std::string& nome, int tipo, int empresa = 1,
                                  const std::string& hash = kHash) {
  return fmt::format(
      "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO, "
      "VISUALIZA_MSG_SETORES, VISUALIZA_MSG_CHAT, VISUALIZA_ALARMES_VEICULOS) VALUES ({}, '{}', '{}', {}, {}, 'F', "
      "'T', 'T', 'T') MATCHING (CODIGO)",
      codigo, nome, hash, empresa, tipo);
}
// A user type of the suite's own in company 1, of that access level, holding what the
// demonstration operator's type holds of the small menu tree.
inline std::vector<std::string> ComandosTipoUsuario(int codigo, const std::string& descricao, int nivel) {
  std::vector<std::string> r{
      fmt::format("UPDATE OR INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) "
                  "VALUES ({}, '{}', {}, 1, 'F') MATCHING (CODIGO)",
                  codigo, descricao, nivel)};
  for (int c : kPerfisComuns)
    r.push_back(
        fmt::format("UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES ({}, {}) "
                    "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
                    codigo, c));
  return r;
}

// Rows every suite finds: known passwords for the demonstration users and a small menu tree.
inline std::vector<std::string> ComandosBancoComum() {
  std::vector<std::string> r{fmt::format("UPDATE USUARIOS SET SENHA = '{}'", kHash)};
  for (const auto& s : std::vector<std::string>{
           "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
           "(9000, 0, 'Menu', 900, 1, 'T', 'F') MATCHING (CODIGO)",
           "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
           "(9001, 9000, 'Lista', 901, 1, 'T', 'F') MATCHING (CODIGO)",
           "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
           "(9002, 9001, 'Incluir', 1, 1, 'F', 'F') MATCHING (CODIGO)",
           "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
           "(9003, 9001, 'Alterar', 2, 2, 'F', 'F') MATCHING (CODIGO)",
           "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
           "(9004, 9003, 'Alterar placa', 7, 1, 'F', 'F') MATCHING (CODIGO)",
           "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
           "(9005, 9000, 'Só funcionalidade', 905, 3, 'F', 'F') MATCHING (CODIGO)",
           "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
           "(9006, 9000, 'Não concedido', 906, 4, 'T', 'F') MATCHING (CODIGO)",
           "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
           "(9007, 9000, 'Sem filhos', 907, 5, 'T', 'F') MATCHING (CODIGO)",
       })
    r.push_back(s);
  for (int c : kPerfisComuns)
    r.push_back(
        fmt::format("UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) "
                    "VALUES (2, {}) MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
                    c));
  return r;
}
inline void PrepararBancoComum(const std::string& texto) { ExecutarLote(texto, ComandosBancoComum()); }

// The one PonteCliente of a test process, on one demo-seeded database: made by the first test that
// asks for it, stopped once the process's tests are over (a gtest environment, so before the
// statics go). The tests of such an executable run in one process, one after the other
// (norvale_teste_processo_unico in cmake/Norvale.cmake).
class PonteCompartilhada : public ::testing::Environment {
public:
  static PonteCompartilhada& Do() {
    static PonteCompartilhada* unica = [] {
      auto* p = new PonteCompartilhada();  // gtest owns a registered environment and deletes it
      ::testing::AddGlobalTestEnvironment(p);
      return p;
    }();
    return *unica;
  }
  // Starts it on first use; false (with the test failed) when it could not start.
  bool Garantir();
  void TearDown() override {
    fPonte.reset();
    fBroker.reset();
  }
  const std::string& Texto() const { return fTexto; }
  uint16_t Porta() const { return fPorta; }
  Ponte* Servidor() { return fPonte.get(); }
  // The server's broker: made when a fixture of the process asks for one (PonteComBroker).
  teste::BrokerPrivado* Broker() { return fBroker.get(); }
  std::filesystem::path PastaServidor() const { return fPasta / "servidor"; }

private:
  PonteCompartilhada() = default;
  std::filesystem::path fPasta;
  std::string fTexto;
  uint16_t fPorta = 0;
  std::unique_ptr<teste::BrokerPrivado> fBroker;
  std::unique_ptr<Ponte> fPonte;
};

class Nucleo : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria(Nome());
    std::filesystem::create_directories(pasta / "cliente" / "imagens");
    if (PonteCompartilhada()) {
      auto& c = PonteCompartilhada::Do();
      ASSERT_TRUE(c.Garantir());
      texto = c.Texto();
      porta = c.Porta();
      ponte = c.Servidor();
      pastaServidor = c.PastaServidor();
      brokerPonte = c.Broker();
    } else {
      pastaServidor = pasta / "servidor";
      plataforma::config::DefinirPastaPrograma(pastaServidor);
      std::filesystem::create_directories(pastaServidor);
      const auto banco = teste::NovoBancoServidorSemeado(Nome());
      texto = teste::TextoConexaoTcp(banco);
      porta = static_cast<uint16_t>(teste::PortaLivre());
      EscreverServidor(pastaServidor, texto, porta);
      PrepararBancoComum(texto);
      NaConexaoDePreparacao([this] { PrepararBanco(); });
      pontePropria = std::make_unique<Ponte>(pastaServidor, porta, PonteComBroker());
      ponte = pontePropria.get();
      ASSERT_NO_FATAL_FAILURE(ponte->Iniciar());
    }
    {
      plataforma::config::ArquivoIni dat(ArquivoCliente());
      dat.GravarTexto("ServidorDB", "Host", "127.0.0.1");
      dat.GravarTexto("ServidorDB", "Porta", std::to_string(porta));
      dat.GravarTexto("ServidorDB", "CertificadoServidor", teste::ParTlsTeste().Impressao);
      if (ClientePorRele()) {
        rele = std::make_unique<Rele>(porta);
        rele->Abrir();
        dat.GravarTexto("ServidorDB", "Porta", std::to_string(rele->Porta()));
      }
      ConfigurarCliente(dat);
      dat.Salvar();
    }
    // The client's local time, as the program sets it at start from its settings (default
    // America/Sao_Paulo): the screens' "today" is the company's day, not the host's.
    cliente::AplicarFusoHorario(ArquivoCliente());
  }
  // The server's ".con" and ".dat" in its folder, on loopback at `porta`.
  static void EscreverServidor(const std::filesystem::path& servidor, const std::string& texto, uint16_t porta) {
    // The server's statements run as an installation runs them: its own user and role, so a
    // statement the role's grants do not cover fails here and not first in production.
    std::ofstream(servidor / "PonteCliente.con") << teste::TextoConexaoComo(texto, "NORVALE_CLIENTE");
    plataforma::config::ArquivoIni dat(servidor / "PonteCliente.dat");
    dat.GravarTexto("Servidor", "PortaServer", std::to_string(porta));
    teste::GravarTlsServidor(dat);
    dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
    dat.GravarTexto("ServidorTramix", "Porta", std::to_string(teste::PortaLivre()));
    dat.Salvar();
  }
  void TearDown() override {
    if (HasFailure())
      for (const auto& c : caixas) std::fprintf(stderr, "box: %s\n", c.c_str());
    if (HasFailure() && std::filesystem::exists(pasta / "cliente" / "Logs"))
      std::fprintf(stderr, "%s\n", teste_dbc::TodosOsLogs(pasta / "cliente").c_str());
    dm.reset();
    rele.reset();
    ponte = nullptr;
    pontePropria.reset();
  }

  virtual const char* Nome() const { return "cli_nucleo"; }
  virtual void ConfigurarCliente(plataforma::config::ArquivoIni&) {}
  // Rows of the suite written before the server starts (it reads its users once).
  virtual void PrepararBanco() {}
  // The test's own server on the broker its ".dat" names (written by PrepararBanco); none by
  // default. A fixture on the process's one server that says so puts that server on a private
  // broker of the process (brokerPonte), for every fixture of the process.
  virtual bool PonteComBroker() const { return false; }
  // The process's one server (TESTE_CLI_COMPARTILHADA) instead of one of the test's own: for a
  // suite whose tests only read, or write rows they made themselves, and never stop the server.
  virtual bool PonteCompartilhada() const { return false; }
  // The client reaches the server through `rele`: closing it takes the server away from this
  // client alone, as a stopped server would, and leaves the process's one server running.
  virtual bool ClientePorRele() const { return false; }
  friend class PonteCompartilhada;
  std::filesystem::path ArquivoCliente() const { return pasta / "cliente" / "CentralFrota.dat"; }

  // The client's module, started, with the login answers to give in order (none left: Cancel).
  cliente::TdmPrincipal& NovoCliente() {
    cliente::TOpcoesDM o;
    o.ArquivoConfiguracao = ArquivoCliente();
    o.PastaPrograma = pasta / "cliente";
    o.PassosReconexao = passosReconexao;
    o.IntervaloPassoReconexao = 10ms;
    dm = std::make_unique<cliente::TdmPrincipal>(o);
    dm->PedirLogin = [this](const cliente::TDadosLogin&) -> std::optional<cliente::TDadosLogin> {
      ++janelas;
      if (respostas.empty()) return std::nullopt;
      auto r = respostas.front();
      respostas.pop_front();
      return r;
    };
    dm->Caixa = [this](cliente::TTipoCaixa, const QString& texto) {
      caixas.push_back(texto.toStdString());
      return resposta;
    };
    QObject::connect(dm.get(), &cliente::TdmPrincipal::ServidorAlterado,
                     [this](const QString& t) { paineis.push_back(t.toStdString()); });
    QObject::connect(dm.get(), &cliente::TdmPrincipal::SessaoEncerrada,
                     [this](const QString& t) { encerramentos.push_back(t.toStdString()); });
    QObject::connect(dm.get(), &cliente::TdmPrincipal::AguardeReconexao, [this](bool visivel, int posicao, int) {
      if (visivel && posicao == 0) ++esperas;  // one more wait begins
    });
    QObject::connect(dm.get(), &cliente::TdmPrincipal::EncerramentoSolicitado, [this] { ++encerrarPedidos; });
    QObject::connect(dm.get(), &cliente::TdmPrincipal::FecharTelasAbertas, [this] { ++telasFechadas; });
    dm->Iniciar();
    return *dm;
  }
  bool EntrarComo(const std::string& usuario, const std::string& senha = kSenha, const std::string& empresa = "DEMO") {
    respostas.push_back({empresa, usuario, senha});
    NovoCliente();
    return dm->VerificarUsuario(1);
  }

  // Names the operating company in the server's settings ([ConsultaSQL] EmpresaOperadora). By
  // default it is company 1, the demonstration company, whose users then keep the menu's design;
  // a suite whose users stand for a customer company's names another (before the server starts:
  // the remote tables read it once).
  void NomearEmpresaOperadora(int empresa) {
    plataforma::config::ArquivoIni dat(pastaServidor / "PonteCliente.dat");
    dat.GravarTexto("ConsultaSQL", "EmpresaOperadora", std::to_string(empresa));
    dat.Salvar();
  }
  // A company code no company has: the demonstration company is then a customer company.
  static constexpr int kOutraEmpresaOperadora = 9999;

  // Runs `f` (PrepararBanco) with Executar and Texto over one connection to the database: an
  // attachment costs more than a statement on a busy server, and every fixture of a process that
  // shares its server prepares there before that server starts.
  template <class F>
  void NaConexaoDePreparacao(F&& f) {
    plataforma::bd::TBancoDados banco(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
    struct Fim {
      plataforma::bd::TBancoDados*& p;
      ~Fim() { p = nullptr; }
    } fim{bancoPreparacao};
    bancoPreparacao = &banco;
    f();
  }
  // Each statement in a transaction of its own, committed.
  void Executar(const std::string& sql) {
    if (!bancoPreparacao) return teste_dbc::Executar(texto, sql);
    plataforma::bd::TTransacao t(*bancoPreparacao);
    plataforma::bd::TComando(t, sql).Executar();
    t.Commit();
  }
  std::string Texto(const std::string& sql) {
    std::optional<plataforma::bd::TBancoDados> proprio;
    if (!bancoPreparacao)
      proprio.emplace(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
    plataforma::bd::TTransacao t(bancoPreparacao ? *bancoPreparacao : *proprio);
    plataforma::bd::TComando q(t, sql);
    q.Executar();
    std::string r;
    while (q.Proximo()) {
      if (!r.empty()) r += ",";
      r += q.Campo(0u).IsNull() ? "<null>" : q.Campo(0u).AsString();
    }
    return r;
  }

  std::filesystem::path pasta;
  std::filesystem::path pastaServidor;  // the server's folder (its settings and logs)
  std::string texto;
  plataforma::bd::TBancoDados* bancoPreparacao = nullptr;  // during the shared server's preparation
  uint16_t porta = 0;
  Ponte* ponte = nullptr;                       // the test's own server or the process's shared one
  teste::BrokerPrivado* brokerPonte = nullptr;  // the shared server's broker, when it has one
  std::unique_ptr<Ponte> pontePropria;
  std::unique_ptr<Rele> rele;  // with ClientePorRele
  std::unique_ptr<cliente::TdmPrincipal> dm;
  std::deque<cliente::TDadosLogin> respostas;
  int janelas = 0, esperas = 0, telasFechadas = 0, encerrarPedidos = 0;
  int resposta = 1;         // what every message box answers (1: OK / Yes)
  int passosReconexao = 2;  // steps of 10 ms in a reconnection wait
  std::vector<std::string> caixas, paineis, encerramentos;
};

inline bool PonteCompartilhada::Garantir() {
  if (fPonte) return true;
  fPasta = teste::PastaTemporaria("ponte-compartilhada");
  plataforma::config::DefinirPastaPrograma(fPasta / "servidor");
  std::filesystem::create_directories(fPasta / "servidor");
  fTexto = teste::TextoConexaoTcp(teste::NovoBancoServidorSemeado("ponte-compartilhada"));
  fPorta = static_cast<uint16_t>(teste::PortaLivre());
  Nucleo::EscreverServidor(fPasta / "servidor", fTexto, fPorta);
  PrepararBancoComum(fTexto);
  bool comBroker = false;
  for (const auto& [nome, fabrica] : PreparacoesCompartilhadas()) {
    auto n = fabrica();
    n->texto = fTexto;
    n->pasta = fPasta;
    n->pastaServidor = PastaServidor();
    n->NaConexaoDePreparacao([&n] { n->PrepararBanco(); });
    comBroker = comBroker || n->PonteComBroker();
  }
  if (comBroker) {
    // A broker of the process's own: the other servers' topic names are fixed, and on the shared
    // broker another process's servers would send to and read from the same ones.
    fBroker = std::make_unique<teste::BrokerPrivado>("ponte-compartilhada-amq");
    plataforma::config::ArquivoIni dat(PastaServidor() / "PonteCliente.dat");
    teste::GravarActiveMQ(dat, fBroker->ArquivoCredenciais(), fBroker->Porta());
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.Salvar();
  }
  auto p = std::make_unique<Ponte>(fPasta / "servidor", fPorta, comBroker);
  p->Iniciar();
  if (::testing::Test::HasFatalFailure()) return false;
  fPonte = std::move(p);
  return true;
}

}  // namespace teste_cli

// After a fixture that shares its process's server: its PrepararBanco runs, with every other such
// fixture's, before that server starts.
#define TESTE_CLI_COMPARTILHADA(Fixture) \
  [[maybe_unused]] static const bool kCompartilhada##Fixture = teste_cli::RegistrarCompartilhada<Fixture>(#Fixture)
