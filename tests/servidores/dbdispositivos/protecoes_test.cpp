// The store's guards: the crash reporter, the servers' switches of "ConfigNorvaleServers.dat"
// (a processor switched off is never made and its functions are dropped), and statements that
// arrive inside messages (never run: a query record is dropped, a text is stored as text).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "plataforma/base/cp1252.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "servidores/dbdispositivos/uProcessarSolicitacoesDBD.h"
#include "servidores/dbdispositivos/uRelatorioFalhas.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/mensageria.h"

using namespace dbd;
using namespace teste_dbd;
namespace fs = std::filesystem;

namespace {

using teste_msg::LerLogs;  // every ".log" below a folder (written Windows-1252), as UTF-8

// ---------------------------------------------------------------------------------------------
// Crash reporter. Each case dies in a forked child (a death test), so the handlers it installs
// never touch the test program itself; the child writes where the parent then looks.

std::vector<fs::path> Relatorios(const fs::path& pasta) {
  std::vector<fs::path> r;
  std::error_code ec;
  for (auto& d : fs::directory_iterator(pasta, ec))
    if (d.path().filename().string().rfind("crash_", 0) == 0) r.push_back(d.path());
  return r;
}

// Sets the reporter up from `eureka` (section [EurekaLog]) and dies of `sinal`, without a core file.
[[noreturn]] void ConfigurarEMorrer(const std::map<std::string, std::string>& eureka, const fs::path& pastaLogs,
                                    int sinal) {
  rlimit semCore{0, 0};
  setrlimit(RLIMIT_CORE, &semCore);
  plataforma::config::ArquivoIni ini(pastaLogs.parent_path() / "GravadorDispositivos.dat");
  for (auto& [chave, valor] : eureka) ini.GravarTexto("EurekaLog", chave, valor);
  ConfigurarRelatorioFalhas(ini, pastaLogs, nullptr);
  raise(sinal);
  _exit(0);  // reached only when nothing ended the process
}

TEST(RelatorioFalhas, SinalFatalDeixaRelatorioSoComOReporterAtivo) {
  GTEST_FLAG_SET(death_test_style, "fast");  // one process image: the parent knows the child's folder
  struct Caso {
    const char* nome;
    std::map<std::string, std::string> eureka;
    int sinal;
    bool relatorio;
    const char* nomeSinal;
  };
  const Caso casos[] = {
      {"ativo, SIGSEGV", {{"Ativo", "T"}, {"Arquivos", "LogServidorDB_;LogCalibracao_"}}, SIGSEGV, true, "SEGV"},
      {"ativo, SIGABRT", {{"Ativo", "1"}}, SIGABRT, true, "ABRT"},
      {"ativo, SIGFPE", {{"Ativo", "T"}}, SIGFPE, true, "FPE"},
      {"desligado", {{"Ativo", "F"}, {"Arquivos", "LogServidorDB_"}}, SIGSEGV, false, nullptr},
      {"ausente", {}, SIGSEGV, false, nullptr},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const fs::path pasta = teste::PastaTemporaria("dbd_falhas_" + std::to_string(++n)) / "Logs";
    fs::create_directories(pasta);
    EXPECT_EXIT(ConfigurarEMorrer(c.eureka, pasta, c.sinal), testing::KilledBySignal(c.sinal), "");
    const auto r = Relatorios(pasta);
    if (!c.relatorio) {
      EXPECT_TRUE(r.empty()) << r.front();
      continue;
    }
    ASSERT_EQ(r.size(), 1u);
    // crash_<yymmdd>_<pid>.log, the pid of the process that died.
    const std::string dia = plataforma::FormatarDataHora("yymmdd", plataforma::Agora());
    std::smatch m;
    const std::string nome = r.front().filename().string();
    ASSERT_TRUE(std::regex_match(nome, m, std::regex("crash_(\\d{6})_(\\d+)\\.log"))) << nome;
    EXPECT_EQ(m[1].str(), dia);
    std::ifstream f(r.front(), std::ios::binary);
    const std::string texto{std::istreambuf_iterator<char>(f), {}};
    EXPECT_NE(texto.find(fmt::format("falha fatal, sinal {} ({}), pid {},", c.sinal, c.nomeSinal, m[2].str())),
              std::string::npos)
        << texto;
    EXPECT_NE(texto.find("\nPilha:\n"), std::string::npos) << texto;
    if (c.eureka.count("Arquivos"))
      EXPECT_NE(texto.find(fmt::format("Logs do dia: LogServidorDB_{}.log;LogCalibracao_{}.log", dia, dia)),
                std::string::npos)
          << texto;
  }
}

// Sending by FTP and screen prints do not exist here: saying so in the main log, never with the
// FTP password; switching the reporter off puts the default actions back.
TEST(RelatorioFalhas, FtpSoAvisadoSemSenhaEDesligarRemoveOsTratadores) {
  const fs::path pasta = teste::PastaTemporaria("dbd_falhas_ftp");
  plataforma::config::DefinirPastaPrograma(pasta);
  {
    TNorvaleLogger log;
    log.SetDiretorio("Logs\\");
    log.SetPrefixo("LogServidorDB_");
    log.SetLogLevel(stDebug);
    plataforma::config::ArquivoIni ini(pasta / "GravadorDispositivos.dat");
    ini.GravarTexto("EurekaLog", "Ativo", "T");
    ini.GravarTexto("EurekaLog", "EnviarFTP", "T");
    ini.GravarTexto("EurekaLog", "user", "relatorios");
    ini.GravarTexto("EurekaLog", "password", "S3nh4-FTP-secreta");
    ConfigurarRelatorioFalhas(ini, pasta / "Logs", &log);
    EXPECT_TRUE(RelatorioFalhasAtivo());
    struct sigaction atual {};
    sigaction(SIGSEGV, nullptr, &atual);
    EXPECT_TRUE(atual.sa_flags & SA_SIGINFO) << "no handler for SIGSEGV";

    ini.GravarTexto("EurekaLog", "Ativo", "F");
    ConfigurarRelatorioFalhas(ini, pasta / "Logs", &log);
    EXPECT_FALSE(RelatorioFalhasAtivo());
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
      sigaction(s, nullptr, &atual);
      EXPECT_EQ(atual.sa_handler, SIG_DFL) << "signal " << s;
    }
  }
  const std::string logs = LerLogs(pasta / "Logs");
  EXPECT_NE(logs.find("envio por FTP e cópia de tela não existem nesta plataforma"), std::string::npos) << logs;
  EXPECT_EQ(logs.find("S3nh4-FTP-secreta"), std::string::npos) << logs;
  plataforma::config::DefinirPastaPrograma({});
}

// ---------------------------------------------------------------------------------------------
// The data module on a seeded database, without the broker: its start-up pass makes the
// workers, and messages go straight to the store's request handler.

class Protecoes : public ::testing::Test {
protected:
  void SetUp() override {
    DBDispositivos_Intf::Registrar();
    ServidorDataBase_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    Registro().Limpar();
    pasta = teste::PastaTemporaria("dbd_protecoes");
    plataforma::config::DefinirPastaPrograma(pasta);
    arquivo = teste::NovoBancoEmbarcado("dbd_protecoes");
    Semear(arquivo.string());
    std::ofstream(pasta / "GravadorDispositivos.con")
        << teste::TextoConexaoDoPrograma(teste::TextoConexaoEmbarcado(arquivo), "GravadorDispositivos");
    plataforma::config::ArquivoIni dat(pasta / "GravadorDispositivos.dat");
    dat.GravarTexto("Log", "Level", "stDebug");
    dat.Salvar();
    TConfigBanco cb;
    cb.TextoConexao = teste::TextoConexaoEmbarcado(arquivo);
    banco = CriarDatabase(cb, nullptr);
    logLeitor.SetDiretorio("Logs\\Leitor\\");
    logLeitor.SetPrefixo("l_");
  }
  void TearDown() override {
    if (dm) laco.Executar([&] { dm->Parar(); });
    dm.reset();
    Registro().Limpar();
    banco.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  // Starts the data module with these switches in "ConfigNorvaleServers.dat" and waits for its
  // first pass (the one that makes the workers).
  void Iniciar(const std::map<std::string, std::string>& habilitado) {
    plataforma::config::ArquivoIni hab(pasta / "ConfigNorvaleServers.dat");
    for (auto& [chave, valor] : habilitado) hab.GravarTexto("HABILITADO", chave, valor);
    hab.Salvar();
    TOpcoesDM o;
    o.Pasta = pasta;
    o.IniciarBroker = false;
    o.PrimeiroPasso = std::chrono::milliseconds(10);
    o.PausaEntreCriacoes = std::chrono::milliseconds(0);
    dm = std::make_unique<TdmPrincipal>(laco.Io(), o);
    laco.Executar([&] { dm->Iniciar(); });
    ASSERT_TRUE(Aguardar([&] { return dm->Passos() > 0; }, 30s));
  }
  // One message as the broker reader hands it to the store, sent by the device servers' broker user.
  void Tratar(const std::string& funcao, const std::string& corpo) {
    TParametrosProcessarSolicitacoes p;
    p.Sender = "TecladoQuorel";
    p.TopicoResposta = "TecladoQuorel";
    p.Identificador = "ID:protecoes-" + funcao;
    p.Funcao = funcao;
    p.Mensagem = corpo;
    p.UsuarioBroker = "portas";
    p.Log = &logLeitor;
    TProcessarSolicitacoesDBD(p).Execute();
  }
  // The real-time worker knows unit N0000004 (the location and odometer workers find units there).
  void UnidadeConhecida() {
    Executar(*banco,
             "UPDATE OR INSERT INTO DISPOSITIVOS_INFO_HISTORICOS (CODIGODISPOSITIVO) VALUES (4) "
             "MATCHING (CODIGODISPOSITIVO)");
    dm->AtualizarVeiculos();
    ASSERT_TRUE(Aguardar([&] {
      auto t = Registro().TempoReal();
      return t && t->BuscarVeiculo("N0000004").has_value();
    }));
  }
  static std::string Localizacao(const std::string& cliente, const std::string& descricao) {
    nlohmann::json j = {{"NumeroSerie", "N0000004"},
                        {"Tecnologia", "10"},
                        {"CodigoCliente", cliente},
                        {"Descricao", descricao},
                        {"PontoAVL", {{"DataHora", 46372.5}, {"Latitude", -3}, {"Longitude", -4}}}};
    return j.dump();
  }
  std::string LogPrincipal() { return LerLogs(pasta / "Logs" / "DBDispositivos"); }

  fs::path pasta, arquivo;
  teste::LacoPrincipal laco;
  TNorvaleLogger logLeitor;
  std::unique_ptr<TdmPrincipal> dm;
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
};

// Each switch makes its processors and only those; a switch is on only when exactly "T".
TEST_F(Protecoes, ChavesHabilitadoCriamSoOsProcessadoresLigados) {
  struct Caso {
    const char* nome;
    std::map<std::string, std::string> habilitado;
    bool teclado, alarmeV1, estatisticoTR;
  };
  const Caso casos[] = {
      {"nenhuma", {}, false, false, false},
      {"Teclado", {{"Teclado", "T"}}, true, false, false},
      {"Teclado minúsculo", {{"Teclado", "t"}}, false, false, false},
      {"ALARME_V1", {{"ALARME_V1", "T"}}, false, true, false},
      {"Estatistico_TR", {{"Estatistico_TR", "T"}}, false, false, true},
      {"True e 1 não são T", {{"Estatistico_TR", "True"}, {"Teclado", "1"}, {"ALARME_V1", "S"}}, false, false, false},
      {"todas", {{"Teclado", "T"}, {"ALARME_V1", "T"}, {"Estatistico_TR", "T"}, {"BUS", "T"}}, true, true, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    fs::remove(pasta / "ConfigNorvaleServers.dat");
    Iniciar(c.habilitado);
    auto& r = Registro();
    // Always made.
    EXPECT_TRUE(r.Periodico() && r.TempoReal() && r.CMD() && r.EnvioComandos() && r.AlarmesV2() && r.Estatistico());
    EXPECT_EQ(r.CalibrarHodometro() != nullptr, c.teclado);
    EXPECT_EQ(r.Localizacao() != nullptr, c.teclado);
    EXPECT_EQ(r.Mensagens() != nullptr, c.teclado);
    EXPECT_EQ(r.Alarmes() != nullptr, c.alarmeV1);
    EXPECT_EQ(r.EstatisticoOpTempoReal() != nullptr, c.estatisticoTR);
    // A missing BUS is written back as "F"; one that is there is left alone.
    plataforma::config::ArquivoIni hab(pasta / "ConfigNorvaleServers.dat");
    EXPECT_EQ(hab.LerTexto("HABILITADO", "BUS", ""), c.habilitado.count("BUS") ? "T" : "F");
    laco.Executar([&] { dm->Parar(); });
    dm.reset();
    Registro().Limpar();
  }
}

// With the keypad switch off, the keypad's location and odometer registrations are dropped
// (their processors do not exist); with it on, the same messages become rows.
TEST_F(Protecoes, FuncaoDeProcessadorDesligadoEDescartada) {
  const std::string calibrar =
      R"({"NumeroSerie":"N0000004","IdentificadorDispositivo":"00","Tecnologia":"10","DataHora":46372.5,)"
      R"("Latitude":-1,"Longitude":-2,"HodometroAcumulado":777,"KM":55})";
  auto linhas = [&] {
    return std::pair{Contar(*banco, "SELECT COUNT(*) FROM LOCALIZACAO WHERE CODIGODISPOSITIVO = 4"),
                     Contar(*banco, "SELECT COUNT(*) FROM VEICULOS_HODOMETRO WHERE CODIGOVEICULO = 4")};
  };
  for (const bool ligado : {false, true}) {
    SCOPED_TRACE(ligado ? "Teclado ligado" : "Teclado desligado");
    Executar(*banco, "DELETE FROM LOCALIZACAO");
    Executar(*banco, "DELETE FROM VEICULOS_HODOMETRO");
    Iniciar({{"Teclado", ligado ? "T" : "F"}});
    UnidadeConhecida();
    Tratar("CadastrarLocalizacao", Localizacao("ab12", "portão b"));
    Tratar("CalibrarHodometro", calibrar);
    if (ligado) {
      EXPECT_TRUE(Aguardar([&] { return linhas() == std::pair<int64_t, int64_t>{1, 1}; })) << linhas().first;
    } else {
      // The handler has returned and no worker exists that could still write them.
      EXPECT_FALSE(Registro().Localizacao() || Registro().CalibrarHodometro());
      EXPECT_EQ(linhas(), (std::pair<int64_t, int64_t>{0, 0}));
    }
    laco.Executar([&] { dm->Parar(); });
    dm.reset();
    Registro().Limpar();
  }
}

// Statements that arrive in a message never run. The keypad server's query records
// ("GerarQrysEnvioMacros", each with an SQL text) are dropped, named in the log, and the database
// is as before; a text shaped as a statement, quotes included, is stored as the text it is.
TEST_F(Protecoes, SqlRecebidoNuncaExecuta) {
  Iniciar({{"Teclado", "T"}, {"Mobile", "T"}, {"MACRO_V1", "T"}});
  UnidadeConhecida();
  Executar(*banco, "INSERT INTO LOCALIZACAO (CODIGO, DESCRICAO) VALUES (900001, 'CANARIO')");
  const int64_t veiculos = Contar(*banco, "SELECT COUNT(*) FROM VEICULOS");
  ASSERT_GT(veiculos, 0);
  // Each of these would change the database if anything ran it.
  auto consulta = [](const std::string& tabela, const std::string& sql) {
    return nlohmann::json{{"NomeTabela", tabela},
                          {"SQL", sql},
                          {"ListaNomeParametros", nlohmann::json::array()},
                          {"ListaValorParametros", nlohmann::json::array()}};
  };
  const nlohmann::json pedido = {
      {"NumeroSerie", "N0000004"},
      {"Parametros",
       nlohmann::json::array(
           {consulta("APAGAR", "DELETE FROM LOCALIZACAO WHERE DESCRICAO = 'CANARIO'"),
            consulta("MUDAR", "UPDATE VEICULOS SET DESCRICAO = 'INJETADO'"),
            consulta("INSERIR", "INSERT INTO LOCALIZACAO (CODIGO, DESCRICAO) VALUES (900002, 'INJETADO')")})}};
  Tratar("GerarQrysEnvioMacros", pedido.dump());
  EXPECT_NE(LogPrincipal().find("Função [GerarQrysEnvioMacros] sem processador"), std::string::npos);

  // A location whose customer code and description are statements, quotes and all.
  const std::string codigo = "A'; DELETE FROM VEICULOS; --";
  const std::string descricao = "x'); UPDATE DISPOSITIVOS SET NUMERO_SERIE = 'X' || NUMERO_SERIE; --";
  Tratar("CadastrarLocalizacao", Localizacao(codigo, descricao));
  ASSERT_TRUE(
      Aguardar([&] { return Contar(*banco, "SELECT COUNT(*) FROM LOCALIZACAO WHERE CODIGODISPOSITIVO = 4") == 1; }));
  {
    plataforma::bd::TTransacao t(*banco);
    plataforma::bd::TComando q(t, "SELECT CODIGOSISTEMA, DESCRICAO FROM LOCALIZACAO WHERE CODIGODISPOSITIVO = 4");
    q.Executar();
    ASSERT_TRUE(q.Proximo());
    EXPECT_EQ(q.Campo(0u).AsString(), "A'; DELETE FROM VEICULOS; --");  // upper-cased, a..z only
    EXPECT_EQ(q.Campo(1u).AsString(), "X'); UPDATE DISPOSITIVOS SET NUMERO_SERIE = 'X' || NUMERO_SERIE; --");
    q.Fechar();
    t.Commit();
  }
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM VEICULOS"), veiculos);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM VEICULOS WHERE DESCRICAO = 'INJETADO'"), 0);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM DISPOSITIVOS WHERE NUMERO_SERIE STARTING WITH 'X'"), 0);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM LOCALIZACAO WHERE DESCRICAO = 'CANARIO'"), 1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM LOCALIZACAO WHERE DESCRICAO = 'INJETADO'"), 0);
}

}  // namespace
