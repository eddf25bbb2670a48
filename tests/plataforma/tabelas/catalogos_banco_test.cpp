// Every catalogue the application server serves (database, alarm, travel-plan, report, technology
// and stay-time services)
// against a database made from bd/ on the local Firebird server, as the application server's own
// database user under its role: every statement prepares, every read runs and its rows are read,
// and a broken entry is named with Firebird's message.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include <fmt/format.h>

#include "plataforma/bd/banco.h"
#include "plataforma/tabelas/servidor_catalogo.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"

namespace {

using namespace tabelas;

struct Saida {
  int Codigo = -1;
  std::string Texto;
};

Saida RodarCheck(const std::filesystem::path& pasta, const std::string& argumento) {
  const auto arquivo = pasta / "saida.txt";
  const std::string cmd = fmt::format("'{}' '{}' {} >'{}' 2>&1", CATALOGUE_CHECK_EXE, (pasta / "banco.con").string(),
                                      argumento, arquivo.string());
  const int r = std::system(cmd.c_str());
  std::ifstream f(arquivo);
  std::stringstream s;
  s << f.rdbuf();
  return {WIFEXITED(r) ? WEXITSTATUS(r) : -1, s.str()};
}

// The count of reads the check says it ran ("... N reads run in M ms ...").
long LeiturasRodadas(const std::string& saida) {
  std::smatch m;
  return std::regex_search(saida, m, std::regex(R"((\d+) reads run in \d+ ms)")) ? std::stol(m[1]) : -1;
}

class CatalogosNoBanco : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    pasta_ = new std::filesystem::path(teste::PastaTemporaria("catalogos_banco"));
    const auto texto = teste::TextoConexaoTcp(teste::NovoBancoServidor("catalogos_banco"));
    std::ofstream(*pasta_ / "banco.con") << teste::TextoConexaoComo(texto, "NORVALE_CLIENTE");
    // The equipment logs in a database of their own, as the report service may be set to read them.
    textoLogs_ = new std::string(teste::TextoConexaoTcp(teste::NovoBancoServidor("catalogos_banco_logs")));
    std::ofstream(*pasta_ / "logs.con") << teste::TextoConexaoComo(*textoLogs_, "NORVALE_CLIENTE");
  }
  static void TearDownTestSuite() {
    delete pasta_;
    pasta_ = nullptr;
    delete textoLogs_;
    textoLogs_ = nullptr;
  }
  static std::string Logs() { return "--logs '" + (*pasta_ / "logs.con").string() + "'"; }
  static std::filesystem::path* pasta_;
  static std::string* textoLogs_;  // the log database, as its owner (it may change the schema)
};
std::filesystem::path* CatalogosNoBanco::pasta_ = nullptr;
std::string* CatalogosNoBanco::textoLogs_ = nullptr;

// Every dataset with a statement the check reads, and those that draw from a generator (prepared
// only: a generator moves on whatever the transaction does).
struct Contagem {
  long Lidas = 0, SoPreparadas = 0;
};
Contagem Leituras(const Catalogo& cat) {
  const std::regex gerador(R"(GEN_ID\s*\(\s*[^,()]+,\s*(?!0\s*\))|NEXT\s+VALUE\s+FOR)", std::regex::icase);
  Contagem c;
  for (const auto& ds : cat.Datasets())
    if (!ds.Sql.empty() && cat.Dataset(ds.Nome) == &ds)
      ++(std::regex_search(ds.Sql, gerador) ? c.SoPreparadas : c.Lidas);
  return c;
}
long SoPreparadas(const std::string& saida) {
  std::smatch m;
  return std::regex_search(saida, m, std::regex(R"((\d+) drawing from a generator prepared only)")) ? std::stol(m[1])
                                                                                                    : -1;
}

TEST_F(CatalogosNoBanco, TodaLeituraDeTodoCatalogoRodaNoEsquema) {
  struct Caso {
    const char* Argumento;
    const Catalogo& Cat;
  } casos[] = {
      {"", Catalogo::Embutido()},
      {"--alarme", Catalogo::EmbutidoAlarme()},
      {"--planoviagem", Catalogo::EmbutidoPlanoViagem()},
      {"--relatorio", Catalogo::EmbutidoRelatorio()},
      {"--tecnologias", Catalogo::EmbutidoTecnologias()},
      {"--roterizador", Catalogo::EmbutidoRoterizador()},
  };
  for (const auto& c : casos) {
    const auto s = RodarCheck(*pasta_, std::string(c.Argumento) + " " + Logs());
    EXPECT_EQ(s.Codigo, 0) << c.Argumento << "\n" << s.Texto;
    EXPECT_NE(s.Texto.find(" 0 problems"), std::string::npos) << s.Texto;
    // Every dataset with a statement ran on its own connection's database (a name defined twice
    // runs once), but those that draw from a generator, which were prepared only.
    const auto n = Leituras(c.Cat);
    EXPECT_GT(n.Lidas, 0) << c.Argumento;
    EXPECT_EQ(LeiturasRodadas(s.Texto), n.Lidas) << c.Argumento << "\n" << s.Texto;
    EXPECT_EQ(SoPreparadas(s.Texto), n.SoPreparadas) << c.Argumento << "\n" << s.Texto;
    std::cout << (*c.Argumento ? c.Argumento : "database service") << ": " << n.Lidas << " reads, " << n.SoPreparadas
              << " prepared only\n";
  }
}

// The equipment-log dataset is checked on the log database: a log database that lacks its column
// fails the check though the main database has it; without a log database it is checked on the
// main one, where the report service then reads it. And the check moves no generator.
TEST_F(CatalogosNoBanco, LogsNoBancoDosLogsEGeradoresParados) {
  const auto geradores = [](const std::string& texto) {
    plataforma::bd::TBancoDados b(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
    plataforma::bd::TTransacao t(b);
    std::string r;
    for (const char* g : {"GEN_MACROS_ID", "GEN_GOOGLE_AREAS", "GEN_SETORES_REALIZADOS"}) {
      plataforma::bd::TComando v(t, fmt::format("SELECT GEN_ID({}, 0) FROM RDB$DATABASE", g));
      v.Executar();
      v.Proximo();
      r += fmt::format("{}={} ", g, v.Campo(0u).AsInt64());
    }
    return r;
  };
  std::ifstream f(*pasta_ / "banco.con");
  std::stringstream principal;
  principal << f.rdbuf();
  const auto antes = geradores(principal.str());
  EXPECT_EQ(RodarCheck(*pasta_, "").Codigo, 0);
  EXPECT_EQ(geradores(principal.str()), antes);

  {
    plataforma::bd::TBancoDados b(
        plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(*textoLogs_)));
    plataforma::bd::TTransacao t(b);
    b.ExecutarDireto(t, "ALTER TABLE LOGS_EQUIPAMENTOS DROP MENSAGEM");
    t.Commit();
  }
  const auto s = RodarCheck(*pasta_, "--relatorio " + Logs());
  EXPECT_EQ(s.Codigo, 1) << s.Texto;
  const auto linha = s.Texto.find("RelatorioLogsEquipamentos.LogsEquipamentos: ");
  ASSERT_NE(linha, std::string::npos) << s.Texto;
  EXPECT_NE(s.Texto.substr(linha, 400).find("MENSAGEM"), std::string::npos) << s.Texto;
  EXPECT_EQ(RodarCheck(*pasta_, "--relatorio").Codigo, 0);
  {
    plataforma::bd::TBancoDados b(
        plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(*textoLogs_)));
    plataforma::bd::TTransacao t(b);
    b.ExecutarDireto(t, "ALTER TABLE LOGS_EQUIPAMENTOS ADD MENSAGEM VARCHAR(1250)");
    t.Commit();
  }
}

// A broken entry fails the check, named with Firebird's message: a column that is not there
// (found when preparing) and a statement that only fails when it runs.
TEST_F(CatalogosNoBanco, EntradaQuebradaNomeadaComAMensagemDoBanco) {
  const std::string teclas = "SELECT K.CODIGO, K.TECLA FROM OPERACOESMACROS_TECLAS K WHERE {Where} ORDER BY K.CODIGO";
  struct Caso {
    std::string De, Para, Entrada, Mensagem;
  } casos[] = {
      {teclas, "SELECT K.CODIGO, K.TECLA_ERRADA AS TECLA FROM OPERACOESMACROS_TECLAS K WHERE {Where}",
       "Macros.Teclas: ", "TECLA_ERRADA"},
      {teclas,
       "SELECT K.CODIGO, K.TECLA FROM RDB$DATABASE D LEFT JOIN OPERACOESMACROS_TECLAS K ON 1 = 0 "
       "WHERE {Where} AND D.RDB$RELATION_ID / (D.RDB$RELATION_ID - D.RDB$RELATION_ID) = 1",
       "Macros.Teclas: running it: ", "arithmetic exception"},
  };
  const std::string texto(TextoCatalogoEmbutido());
  for (const auto& c : casos) {
    std::string t = texto;
    const auto p = t.find(c.De);
    ASSERT_NE(p, std::string::npos) << c.De;
    t.replace(p, c.De.size(), c.Para);
    const auto arquivo = *pasta_ / "quebrado.json";
    std::ofstream(arquivo) << t;
    const auto s = RodarCheck(*pasta_, "'" + arquivo.string() + "'");
    EXPECT_EQ(s.Codigo, 1) << c.Para << "\n" << s.Texto;
    const auto linha = s.Texto.find(c.Entrada);
    ASSERT_NE(linha, std::string::npos) << c.Para << "\n" << s.Texto;
    // The database's own words follow the entry's name (its message may take several lines).
    EXPECT_NE(s.Texto.substr(linha, 400).find(c.Mensagem), std::string::npos) << s.Texto;
    EXPECT_NE(s.Texto.find(" 1 problems"), std::string::npos) << s.Texto;
  }
}

// Every name of the database service's schema is served, or listed as the server's own or not
// served yet, with why; an unlisted name the catalogue lacks and a mark without why fail.
TEST_F(CatalogosNoBanco, NomesDoEsquemaServidosOuListados) {
  const std::string arquivo = NOMES_ESQUEMA;
  const auto s = RodarCheck(*pasta_, "--esquema '" + arquivo + "'");
  EXPECT_EQ(s.Codigo, 0) << s.Texto;
  EXPECT_NE(s.Texto.find("schema: "), std::string::npos) << s.Texto;
  std::ifstream f(arquivo);
  std::stringstream lista;
  lista << f.rdbuf();
  struct Caso {
    std::string Acrescentar, Nome, Mensagem;
  } casos[] = {
      {"dataset Nome.QueNinguemServe", "Nome.QueNinguemServe", "does not serve"},
      {"command Comando.QueNinguemServe servidor:", "Comando.QueNinguemServe", "without why"},
      // A mark that cites a file holding no statement of that name: a master whose file has only
      // its detail, a file the servers do not have.
      {"dataset RastreamentoVeiculo.ParadasNenhuma servidor: the server's own (uComandosClientes.h)",
       "RastreamentoVeiculo.ParadasNenhuma", "cites uComandosClientes.h, which holds no statement"},
      // Its file holds only longer names that begin so (RastreamentoVeiculo_GetNomeRota, ...).
      {"dataset RastreamentoVeiculo.GetNome servidor: the server's own (uComandosClientes.h)",
       "RastreamentoVeiculo.GetNome", "holds no statement RastreamentoVeiculo.GetNome"},
      {"command SetorBuffer.Outro servidor: two forms (uEventosSetor.h: SetorBuffer_UpdateCodigo, SetorBuffer_Nada)",
       "SetorBuffer.Outro", "holds no statement SetorBuffer_Nada"},
      {"command Comando.EmLugarNenhum servidor: the server's own (uNaoExiste.cpp)", "Comando.EmLugarNenhum",
       "no source file of the servers"},
  };
  // A mark on a name served since (another change brought it) is only listed.
  {
    const auto copia = *pasta_ / "nomes.txt";
    std::ofstream(copia) << lista.str() << "dataset Clientes.Browse pendente: not yet\n";
    const auto r = RodarCheck(*pasta_, "--esquema '" + copia.string() + "' --fontes '" + std::string(FONTES) + "'");
    EXPECT_EQ(r.Codigo, 0) << r.Texto;
    EXPECT_NE(r.Texto.find("Clientes.Browse: served now"), std::string::npos) << r.Texto;
  }
  for (const auto& c : casos) {
    const auto copia = *pasta_ / "nomes.txt";
    std::ofstream(copia) << lista.str() << c.Acrescentar << "\n";
    const auto r = RodarCheck(*pasta_, "--esquema '" + copia.string() + "' --fontes '" + std::string(FONTES) + "'");
    EXPECT_EQ(r.Codigo, 1) << c.Acrescentar << "\n" << r.Texto;
    EXPECT_NE(r.Texto.find(c.Nome + ": "), std::string::npos) << r.Texto;
    EXPECT_NE(r.Texto.find(c.Mensagem), std::string::npos) << r.Texto;
  }
}

}  // namespace
