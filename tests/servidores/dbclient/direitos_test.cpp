// The rights of the remote operations on one PonteCliente of the suite, on a demo-seeded database:
// every entry of the rights map refuses a user type without the right before anything runs on the
// database, and lets a user with it through the check; the functionality rights are read as the
// client's menu reads them (menu items and their buttons told apart).
//
//   company 1 "DEMO" (the operating company): ADMIN (level 0, every menu entry but "Sistema"),
//     OPERADOR ("Cadastros", "Empresas" with its buttons, "Rastreamento"), SEMDIREITOS (a type
//     holding nothing), CADCLIENTES (a type holding the customer screen's menu item),
//     SERVIDOR1 (a server account of [ChamadaRemota] ContasServidor), TELEMETRIA (a type holding
//     the telemetry report's menu item);
//   company 2 "EMP2": ADMIN2 (its level-0 type), OPERADOR2.
#include <gtest/gtest.h>

#include <asio/post.hpp>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/remoto/canal.h"
#include "plataforma/tabelas/pacote.h"
#include "plataforma/tabelas/servidor_direitos.h"
#include "servidores/dbclient/host/uCarregadorOperacoes.h"
#include "servidores/dbclient/host/uPoolConexoes.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uDireitos.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"
#include "tests/servidores/dbclient/servicos_suporte.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

namespace {

using namespace std::chrono_literals;
namespace sdb = ServidorDataBase_Intf;
using teste_srv::Cliente;
using teste_srv::kHash;

std::vector<std::string> Cadastro() {
  auto usuario = [](int codigo, const char* nome, int empresa, int tipo) {
    return fmt::format(
        "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO, "
        "VISUALIZA_MSG_SETORES, VISUALIZA_MSG_CHAT, VISUALIZA_ALARMES_VEICULOS) VALUES ({}, '{}', '{}', {}, {}, 'F', "
        "'T', 'T', 'T') MATCHING (CODIGO)",
        codigo, nome, kHash, empresa, tipo);
  };
  auto tipo = [](int codigo, const char* nome, int nivel, int empresa) {
    return fmt::format(
        "UPDATE OR INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) VALUES ({}, "
        "'{}', {}, {}, 'F') MATCHING (CODIGO)",
        codigo, nome, nivel, empresa);
  };
  return {
      fmt::format("UPDATE USUARIOS SET SENHA = '{}'", kHash),
      "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, RAZAOSOCIAL, APELIDO, ATIVA, VISIBILIDADE, CODIGOPAIS, "
      "GMT_DEFAULT, USAR_GMT_OPERACAO, APAGADO) VALUES (2, 'EMPRESA DOIS', 'Empresa Dois', 'EMP2', 'T', 'T', 1, -3, "
      "'F', 'F') MATCHING (CODIGO)",
      tipo(902, "ADM2", 0, 2),
      tipo(903, "OPER2", 1, 2),
      tipo(904, "SEMDIREITOS", 1, 1),
      tipo(905, "CLIENTES", 1, 1),
      // The customer screen's menu item ("Cadastro de Cliente", tag 4), not the buttons of tag 4.
      "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 905, P.CODIGO FROM PERFIL P WHERE P.TAG = 4 "
      "AND P.TIPOMENU = 'T'",
      usuario(902, "ADMIN2", 2, 902),
      usuario(903, "OPERADOR2", 2, 903),
      usuario(904, "SEMDIREITOS", 1, 904),
      usuario(905, "CADCLIENTES", 1, 905),
      usuario(906, "SERVIDOR1", 1, 2),
      tipo(907, "TELEMETRIA", 1, 1),
      "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 907, P.CODIGO FROM PERFIL P WHERE P.TAG = 256 "
      "AND P.TIPOMENU = 'T'",
      usuario(907, "TELEMETRIA", 1, 907),
      // Another company's user holding the control-group and batch screens.
      tipo(908, "TELAS2", 1, 2),
      "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 908, P.CODIGO FROM PERFIL P WHERE P.TAG IN "
      "(16, 209) AND P.TIPOMENU = 'T'",
      usuario(908, "TELAS2", 2, 908),
      // ADMIN follows the demonstration fleet's control group.
      "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES (20001, 1, 1) "
      "MATCHING (CODIGO)",
  };
}

class Direitos : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    sdb::Registrar();
    pasta = new std::filesystem::path(teste::PastaTemporaria("dbc_direitos"));
    plataforma::config::DefinirPastaPrograma(*pasta);
    texto = new std::string(teste::TextoConexaoTcp(teste::NovoBancoServidorSemeado("dbc_direitos")));
    std::ofstream(*pasta / "PonteCliente.con") << teste::TextoConexaoComo(*texto, "NORVALE_CLIENTE");
    {
      plataforma::config::ArquivoIni dat(*pasta / "PonteCliente.dat");
      dat.GravarTexto("Servidor", "PortaServer", std::to_string(teste::PortaLivre()));
      teste::GravarTlsServidor(dat);
      dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
      dat.GravarTexto("ServidorTramix", "Porta", std::to_string(teste::PortaLivre()));
      dat.GravarTexto("ChamadaRemota", "ContasServidor", "SERVIDOR1");
      dat.Salvar();
    }
    {
      plataforma::bd::TBancoDados banco(
          plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(*texto)));
      plataforma::bd::TTransacao t(banco);
      for (const auto& s : Cadastro()) plataforma::bd::TComando(t, s).Executar();
      t.Commit();
    }
    laco = new teste::LacoPrincipal();
    dbclient::TOpcoesDM o;
    o.Pasta = *pasta;
    o.IniciarBroker = false;
    o.PrimeiraPassagem = 10ms;
    o.IntervaloVigia = 1h;  // nothing of the server's own touches the database during a call
    o.IntervaloEventosClient = 1h;
    o.TrabalhadoresRemoto = 8;
    dm = new std::unique_ptr<dbclient::TdmPrincipal>(std::make_unique<dbclient::TdmPrincipal>(laco->Io(), o));
    (*dm)->RegistrarServicos = [](remoto::Servidor& s, dbclient::TdmPrincipal& d) {
      dbclient::RegistrarServicosCliente(s, d, dbclient::TOpcoesServicos{});
    };
    asio::post(laco->Io(), [] { (*dm)->Iniciar(); });
    ASSERT_TRUE(teste::Esperar(
        [] {
          auto c = (*dm)->CarregadorOperacoes();
          return (*dm)->ServidorAtivo() && c && c->Carregado();
        },
        60s));
  }
  static void TearDownTestSuite() {
    if (dm && *dm) laco->Executar([] { (*dm)->Parar(); });
    delete dm;
    dm = nullptr;
    delete laco;
    laco = nullptr;
  }
  void TearDown() override { clientes.clear(); }

  // A logged-in client of the user (the test fails when the login is refused).
  Cliente& Entrar(const std::string& usuario, const std::string& apelido = "DEMO") {
    clientes.push_back(std::make_unique<Cliente>((*dm)->PortaServidor()));
    auto u = clientes.back()->Entrar(usuario + "%127.0.0.1 - teste", apelido);
    EXPECT_TRUE(u) << usuario;
    return *clientes.back();
  }
  static dbclient::TPoolConexoes& Pool() { return *(*dm)->Pool(); }
  // The error a call with no values gets ("" when it is answered): past the rights check the
  // invoker fails on the missing values, before anything of the operation runs.
  static std::string Chamar(Cliente& c, const std::string& servico, const std::string& operacao) {
    remoto::EscritorValores v;
    try {
      c.canal.Chamar("ServidorDataBase", servico, operacao, v);
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  std::string Texto(const std::string& sql) {
    plataforma::bd::TBancoDados banco(
        plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(*texto)));
    plataforma::bd::TTransacao t(banco);
    plataforma::bd::TComando q(t, sql);
    q.Executar();
    std::string r;
    while (q.Proximo()) r += (r.empty() ? "" : ",") + (q.Campo(0u).IsNull() ? "<null>" : q.Campo(0u).AsString());
    return r;
  }

  // Lines holding `trecho` in the server's log files whose names start with `prefixo`.
  static size_t LinhasDoLog(const std::string& prefixo, const std::string& trecho) {
    size_t n = 0;
    std::error_code ec;
    for (auto& e : std::filesystem::recursive_directory_iterator(*pasta / "Logs", ec))
      if (e.path().filename().string().rfind(prefixo, 0) == 0) {
        std::ifstream f(e.path(), std::ios::binary);
        for (std::string linha; std::getline(f, linha);) n += linha.find(trecho) != std::string::npos;
      }
    return n;
  }

  static inline std::filesystem::path* pasta = nullptr;
  static inline std::string* texto = nullptr;
  static inline teste::LacoPrincipal* laco = nullptr;
  static inline std::unique_ptr<dbclient::TdmPrincipal>* dm = nullptr;
  std::vector<std::unique_ptr<Cliente>> clientes;
};

// Every entry of the map: a user type without the right is refused with the text the client
// shows and nothing asked of the database; one with it gets past the check.
TEST_F(Direitos, CadaOperacaoDoMapaRecusaQuemNaoTemODireitoSemTocarOBancoEDeixaPassarQuemTem) {
  using tabelas::TipoDireito;
  std::map<std::string, Cliente*> u;
  for (const char* n : {"ADMIN", "OPERADOR", "SEMDIREITOS", "SERVIDOR1"}) u[n] = &Entrar(n);
  u["ADMIN2"] = &Entrar("ADMIN2", "EMP2");
  // Who lacks and who holds each kind of right (none: nobody lacks it, or nobody holds it).
  const std::map<TipoDireito, std::pair<const char*, const char*>> quem = {
      {TipoDireito::Livre, {nullptr, "OPERADOR"}},
      {TipoDireito::Sessao, {nullptr, "OPERADOR"}},
      {TipoDireito::Servidor, {"ADMIN", "SERVIDOR1"}},
      {TipoDireito::Administrador, {"OPERADOR", "ADMIN2"}},
      {TipoDireito::AdministradorOperadora, {"ADMIN2", "ADMIN"}},
      {TipoDireito::Funcionalidades, {"SEMDIREITOS", "ADMIN"}},
  };
  size_t recusadas = 0, aceitas = 0;
  for (const auto& [servico, ops] : tabelas::MapaDireitos::Embutido().Servicos()) {
    // The ancestor's operations are called on the database service, which inherits them.
    const std::string interface = servico == "DataAbstractService" ? "ServidorDB" : servico;
    for (const auto& [op, d] : ops) {
      // These open the session themselves (login, logout): there is no session to check yet.
      if (interface == "ServiceLogin" &&
          (op == "Login" || op == "Logout" || op == "ReCriaSessao" || op == "TimeOutSessao"))
        continue;
      auto [sem, com] = quem.at(d.Tipo);
      // A right no functionality holds yet (no window uses it): everyone is refused.
      if (d.Tipo == TipoDireito::Funcionalidades && d.Codigos.empty()) com = nullptr, sem = "ADMIN";
      const std::string nome = servico + "." + op;
      if (sem) {
        // The server's own threads also take connections now and then; a refused call never
        // does, so some try sees the count unchanged, while an operation that reached the
        // database would raise it on every try.
        bool semBanco = false;
        for (int tentativa = 0; tentativa < 5 && !semBanco; ++tentativa) {
          const uint64_t antes = Pool().Pedidas();
          EXPECT_EQ(Chamar(*u[sem], interface, op), dbclient::kSemPermissao) << nome << " by " << sem;
          semBanco = Pool().Pedidas() == antes;
        }
        EXPECT_TRUE(semBanco) << nome << " by " << sem << " reached the database";
        ++recusadas;
      }
      if (com) {
        EXPECT_NE(Chamar(*u[com], interface, op), dbclient::kSemPermissao) << nome << " by " << com;
        ++aceitas;
      }
    }
  }
  EXPECT_GT(recusadas, 0u);
  EXPECT_GT(aceitas, 0u);
}

// Before login the frame refuses every call the map does not mark "livre", with the text that sends
// the client to log in again, and nothing of the operation runs: the four login-service calls
// that used to be let through and refused only by their own code leave none of their own lines
// in the login log (which logs each of them when it runs for a session not logged in).
TEST_F(Direitos, AntesDoLoginSoOQueOMapaDeixaLivrePassa) {
  using tabelas::TipoDireito;
  // A session re-created for a user this client never logged in as is refused, and the client is
  // left a session that is not logged in.
  Cliente anonimo((*dm)->PortaServidor());
  sdb::TUsuarioLogado alheio;
  alheio.CodigoUsuario = 1;
  alheio.CodigoEmpresa = 1;
  alheio.NomeUsuario = "ADMIN";
  ASSERT_FALSE(anonimo.login.ReCriaSessao(&alheio));
  size_t livres = 0;
  for (const auto& [servico, ops] : tabelas::MapaDireitos::Embutido().Servicos()) {
    const std::string interface = servico == "DataAbstractService" ? "ServidorDB" : servico;
    for (const auto& [op, d] : ops) {
      if (d.Tipo == TipoDireito::Livre) {
        ++livres;
        continue;
      }
      EXPECT_EQ(Chamar(anonimo, interface, op), dbclient::kSessaoReiniciada) << servico << "." << op;
    }
  }
  EXPECT_EQ(livres, 5u);  // Login, ReCriaSessao, Logout, TimeOutSessao, Ping

  struct TCaso {
    const char* Nome;
    std::function<void()> Chamada;
    const char* LinhaPropria;  // what the operation logs when it runs without a logged session
  };
  const TCaso casos[] = {
      {"IncluirPermissao", [&] { anonimo.login.IncluirPermissao(1, 1); }, "Permissao.Insert: Sessão não validada"},
      {"ExcluirPermissao", [&] { anonimo.login.ExcluirPermissao(1, 1); }, "Permissao.Delete: Sessão não validada"},
      {"GravarIP", [&] { anonimo.login.GravarIP("127.0.0.1"); }, "GravarIP: Sessão não validada"},
      {"EventoRastreamento", [&] { anonimo.login.EventoRastreamento(true); },
       "EventoRastreamento: Sessão não reconheceu Usuário"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Nome);
    std::string erro;
    try {
      c.Chamada();
    } catch (const std::exception& e) {
      erro = e.what();
    }
    EXPECT_EQ(erro, dbclient::kSessaoReiniciada);
    // The frame's own refusal is logged as it is written; the operation's line would be too.
    EXPECT_TRUE(teste::Esperar(
        [&] { return LinhasDoLog("log_", "TServiceLogin.DataAbstractServiceBeforeAcquireConnection") > 0; }, 5s));
    EXPECT_EQ(LinhasDoLog("logLogin_", c.LinhaPropria), 0u);
  }
  // Logged in, the same client's call reaches the operation's code.
  ASSERT_TRUE(anonimo.Entrar("OPERADOR%127.0.0.1 - teste", "DEMO"));
  EXPECT_TRUE(anonimo.login.GravarIP("127.0.0.1 - teste"));
}

// A client that keeps the codes of the new alarms pushed to it.
struct Ouvinte : Cliente {
  using Cliente::Cliente;
  void AoAlterarStatusAlarme(const sdb::ListaAlarmesNovos* l) override {
    std::lock_guard g(m);
    for (int32_t i = 0; i < l->GetCount(); ++i)
      for (int32_t k = 0; l->GetItems(i)->ListaDeAlarmesNovos && k < l->GetItems(i)->ListaDeAlarmesNovos->GetCount();
           ++k)
        novos.push_back(l->GetItems(i)->ListaDeAlarmesNovos->GetItems(k)->Codigo);
  }
  std::vector<int64_t> Novos() {
    std::lock_guard g(m);
    return novos;
  }
  std::vector<int64_t> novos;
};

// The operations only servers call: an operator's forged alarm is refused and reaches no session;
// a server account's is handed on to the sessions of its company.
TEST_F(Direitos, SoContaDeServidorInformaNovidades) {
  // ADMIN follows the tracking of company 1's operations, as the tracking screen asks it.
  auto ouvinte = std::make_unique<Ouvinte>((*dm)->PortaServidor());
  ASSERT_TRUE(ouvinte->Entrar("ADMIN%127.0.0.1 - teste", "DEMO"));
  ouvinte->login.EventoRastreamento(true);
  auto operacoes = ouvinte->db.GetOperacoes(0);
  ASSERT_TRUE(operacoes && operacoes->GetCount() > 0);
  auto& operador = Entrar("OPERADOR");
  auto& servidor = Entrar("SERVIDOR1");
  const auto alarme = [](int64_t codigo) {
    auto lista = std::make_unique<sdb::ListaAvisoNovosAlarmes>();
    auto& a = lista->Add();
    a.CodigoAlarmeVeiculo = codigo;
    a.CodigoVeiculo = 1;
    a.CodigoDispositivo = 1;
    a.CodigoOperacao = 1;
    a.CodigoEmpresa = 1;
    a.NivelAcesso = 0;
    a.DataHora = 46000.5;
    return lista;
  };
  auto forjado = alarme(990001);
  try {
    operador.alarme.InformarNovosAlarmes(forjado.get());
    ADD_FAILURE() << "the operator's alarm was let through";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), dbclient::kSemPermissao);
  }
  // The server account's alarm comes after the forged one: once it arrived, the forged one would
  // have arrived too.
  auto verdadeiro = alarme(990002);
  servidor.alarme.InformarNovosAlarmes(verdadeiro.get());
  ASSERT_TRUE(teste::Esperar([&] { return !ouvinte->Novos().empty(); }));
  EXPECT_EQ(ouvinte->Novos(), (std::vector<int64_t>{990002}));
}

// The macro test tables are emptied only by an administrator of the operating company: another
// company's administrator leaves every row in place.
TEST_F(Direitos, DeletarMacrosSoParaAdministradorDaOperadora) {
  auto& admin2 = Entrar("ADMIN2", "EMP2");
  const std::string antes = Texto("SELECT COUNT(*) FROM MCR_INICIO");
  try {
    admin2.db.DeletarMacros();
    ADD_FAILURE() << "DeletarMacros was let through";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), dbclient::kSemPermissao);
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MCR_INICIO"), antes);
}

// The macro test answers, a technology's CG types, a summary's work orders and a vehicle's
// primary-operation history are read through the server's own user under its role: the session's
// company sees its rows; another company's session none, or has no right to the table.
TEST_F(Direitos, LeiturasDoPapelDaAplicacaoPelaEmpresaDaSessao) {
  const int veiculo = std::stoi(
      Texto("SELECT FIRST 1 GV.CODIGOVEICULO FROM GRUPOSCONTROLE_VEICULOS GV JOIN GRUPOSCONTROLE G ON G.CODIGO = "
            "GV.CODIGOGRUPOCONTROLE JOIN VEICULOS V ON V.CODIGO = GV.CODIGOVEICULO AND V.CODIGOEMPRESA = 1 WHERE "
            "G.CODIGOEMPRESA = 1 ORDER BY GV.CODIGOVEICULO"));
  {
    plataforma::bd::TBancoDados banco(
        plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(*texto)));
    plataforma::bd::TTransacao t(banco);
    for (const std::string& s : {
             fmt::format("INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, DATAHORA) VALUES (7700001, {}, "
                         "'2026-01-02 10:00:00')",
                         veiculo),
             std::string("INSERT INTO MCR_TROCAPNEUS (CODIGOFUNCAO) VALUES (7700001)"),
             std::string("INSERT INTO MCR_ABASTECIMENTO (CODIGOFUNCAO) VALUES (7700001)"),
             std::string("INSERT INTO MCR_OBSERVACAO (CODIGOFUNCAO) VALUES (7700001)"),
             std::string("INSERT INTO CG_TIPOS (CODIGO, CODIGO_TECNOLOGIA, DESCRICAO, BLOCO, QTDE_BYTES) VALUES "
                         "(7701, 1, 'BLOCO A', 2, 8)"),
             std::string("INSERT INTO ROTEIRIZADOR_LOTES (CODIGO, RETRANCA, CODIGOEMPRESA) VALUES (7702, 'L', 1)"),
             std::string("INSERT INTO TAB_REP_RESUMO (CODIGO, MATRICULA, CODIGO_LOTE) VALUES (7703, '1', 7702)"),
             std::string("INSERT INTO TAB_REP_OS (CODIGO, CODIGO_TAB_REP_RESUMO, CODIGO_OS) VALUES (7704, 7703, "
                         "'OS-7704')"),
             fmt::format("INSERT INTO GRUPOSCONTROLE_VEICULOS_HIST_OP (CODIGO, CODIGOVEICULO, CODIGOOPERACAO, "
                         "DATAHORA_INI, DATAHORA_FIM) VALUES (7705, {}, 3, '2026-01-01 08:00:00', "
                         "'2026-01-01 18:00:00')",
                         veiculo),
         })
      plataforma::bd::TComando(t, s).Executar();
    t.Commit();
  }
  // The first column of the answer's rows; the error when the table is refused.
  auto coluna = [](Cliente& c, const std::string& tabela, std::vector<tabelas::Parametro> parametros) {
    tabelas::PedidoAbertura p;
    p.Tabela = tabela;
    p.Parametros = std::move(parametros);
    remoto::EscritorValores v;
    v.Binario(tabelas::CodificarPedido(p));
    try {
      auto r = c.canal.Chamar("ServidorDataBase", "ServidorDB", "GetData", v);
      const auto pacotes = tabelas::DecodificarPacotes(r.Leitor().Binario().value_or(""));
      std::string s;
      for (const auto& l : pacotes.at(0).Linhas) s += (s.empty() ? "" : ",") + l.at(0).ComoTexto();
      return s;
    } catch (const std::exception& e) {
      return std::string("erro: ") + e.what();
    }
  };
  auto& admin = Entrar("ADMIN");
  auto& admin2 = Entrar("ADMIN2", "EMP2");
  auto& telas2 = Entrar("TELAS2", "EMP2");
  using tabelas::Valor;
  const std::string semDireito = "has no right to use it";
  struct Caso {
    const char* tabela;
    std::vector<tabelas::Parametro> parametros;
    const char* daEmpresa;
    Cliente* outraEmpresa;
    bool outraRecusada;  // false: answered with no rows
  } casos[] = {
      {"Macros.Teste.TrocaPneus", {}, "7700001", &admin2, false},
      {"Macros.Teste.Abastecimento", {}, "7700001", &admin2, false},
      {"Macros.Teste.Obs", {}, "7700001", &admin2, false},
      {"Tecnologias.CG_Tipos", {{"CODIGO_TECNOLOGIA", Valor(1)}}, "7701", &admin2, true},
      {"RoteirizadorLote.Resumo.OS", {{"CODIGO_TAB_REP_RESUMO", Valor(7703)}}, "7704", &telas2, false},
      {"GruposControle.VeiculoEmGruposdeControleHistorico",
       {{"CODIGOVEICULO", Valor(veiculo)}},
       "7705",
       &telas2,
       false},
  };
  for (const auto& k : casos) {
    EXPECT_EQ(coluna(admin, k.tabela, k.parametros), k.daEmpresa) << k.tabela;
    const std::string outra = coluna(*k.outraEmpresa, k.tabela, k.parametros);
    if (k.outraRecusada)
      EXPECT_NE(outra.find(semDireito), std::string::npos) << k.tabela << ": " << outra;
    else
      EXPECT_EQ(outra, "") << k.tabela;
  }
}

// Tables: the customer screen's table answers a type holding its menu item, not OPERADOR, whose
// "Empresas" buttons carry the same tags as the customer menu item; report tables answer the types
// holding the report window that uses them (the demonstration OPERADOR holds the report menu, so a
// type holding nothing stands for one without it, and TELEMETRIA holds the telemetry report
// alone); report tables no window uses answer nobody; the equipment log is the operating
// company's administrators'.
TEST_F(Direitos, TabelasPelosItensDeMenuComoOClienteOsLe) {
  auto abrir = [](Cliente& c, const std::string& servico, const std::string& tabela) -> std::string {
    tabelas::PedidoAbertura p;
    p.Tabela = tabela;
    remoto::EscritorValores v;
    v.Binario(tabelas::CodificarPedido(p));
    try {
      c.canal.Chamar("ServidorDataBase", servico, "GetData", v);
      return "ok";
    } catch (const std::exception& e) {
      return e.what();
    }
  };
  auto& operador = Entrar("OPERADOR");
  auto& clientes = Entrar("CADCLIENTES");
  auto& semDireitos = Entrar("SEMDIREITOS");
  auto& telemetria = Entrar("TELEMETRIA");
  auto& admin = Entrar("ADMIN");
  auto& operador2 = Entrar("OPERADOR2", "EMP2");
  // Aberta: read; Permitida: past the right (it may still fail on its parameters or statement).
  enum Resposta { Recusada, Aberta, Permitida };
  struct Caso {
    Cliente* c;
    const char* servico;
    const char* tabela;
    Resposta resposta;
  } casos[] = {
      // The demonstration's dispatcher reads the customers, not the users.
      {&operador, "ServidorDB", "Usuarios.Browse", Recusada},
      {&operador, "ServidorDB", "Clientes.Browse", Aberta},
      {&clientes, "ServidorDB", "Clientes.Browse", Aberta},
      {&semDireitos, "ServidorRelatorio", "RelatorioMacros.Veiculos", Recusada},
      {&admin, "ServidorRelatorio", "RelatorioMacros.Veiculos", Aberta},
      {&operador2, "ServidorRelatorio", "RelatorioLogsEquipamentos.LogsEquipamentos", Recusada},
      {&telemetria, "ServidorRelatorio", "Relatorios.Telemetria.Listagem.Veiculos", Permitida},
      {&telemetria, "ServidorRelatorio", "Relatorios.Alarmes.Agrupamento1", Recusada},
      {&admin, "ServidorRelatorio", "Relatorios.Alarmes.Agrupamento1", Permitida},
      {&telemetria, "ServidorRelatorio", "Setores.VerificarColeta", Recusada},
      {&admin, "ServidorRelatorio", "Setores.VerificarColeta", Permitida},
      {&telemetria, "ServidorRelatorio", "Relatorios.HistoricoXHodometro.Historico", Recusada},
      {&admin, "ServidorRelatorio", "Areas.Lista", Recusada},
      {&admin, "ServidorRelatorio", "PontosParadaOperacao", Recusada},
      {&admin, "ServidorRelatorio", "VisitasVeiculos.MediaVelocidadeSaida", Recusada},
      {&semDireitos, "ServidorDB", "EntradaSaidaGaragem.Veiculos", Recusada},
      {&admin, "ServidorDB", "EntradaSaidaGaragem.Veiculos", Permitida},
      {&semDireitos, "ServidorDB", "PainelFrotas.Setores", Recusada},
      {&semDireitos, "ServidorDB", "PainelAbertura.SetoresPendentes", Recusada},
      {&admin, "ServidorDB", "PainelAbertura.SetoresPendentes", Permitida},
      {&semDireitos, "ServidorDB", "RastreamentoItinerarios.Itinerarios", Recusada},
      {&admin, "ServidorDB", "RastreamentoItinerarios.Itinerarios", Permitida},
      {&semDireitos, "ServidorDB", "RastreamentoItinerarios.LocalizarOS", Recusada},
  };
  for (const auto& k : casos) {
    const std::string r = abrir(*k.c, k.servico, k.tabela);
    const bool recusada = r.find("has no right to use it") != std::string::npos;
    switch (k.resposta) {
      case Recusada: EXPECT_TRUE(recusada) << k.tabela << ": " << r; break;
      case Aberta: EXPECT_EQ(r, "ok") << k.tabela; break;
      case Permitida: EXPECT_FALSE(recusada) << k.tabela << ": " << r; break;
    }
  }
}

}  // namespace
