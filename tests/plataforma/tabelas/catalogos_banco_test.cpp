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
  }
  static void TearDownTestSuite() {
    delete pasta_;
    pasta_ = nullptr;
  }
  static std::filesystem::path* pasta_;
};
std::filesystem::path* CatalogosNoBanco::pasta_ = nullptr;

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
    const auto s = RodarCheck(*pasta_, c.Argumento);
    EXPECT_EQ(s.Codigo, 0) << c.Argumento << "\n" << s.Texto;
    EXPECT_NE(s.Texto.find(" 0 problems"), std::string::npos) << s.Texto;
    // Every dataset with a statement on the system's database ran (a name defined twice runs once).
    long servidos = 0;
    for (const auto& ds : c.Cat.Datasets())
      if (!ds.Sql.empty() && ds.Conexao == "GPS" && c.Cat.Dataset(ds.Nome) == &ds) ++servidos;
    EXPECT_GT(servidos, 0) << c.Argumento;
    EXPECT_EQ(LeiturasRodadas(s.Texto), servidos) << c.Argumento << "\n" << s.Texto;
    std::cout << (*c.Argumento ? c.Argumento : "database service") << ": " << servidos << " reads\n";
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
  };
  // A mark on a name served since (another change brought it) is only listed.
  {
    const auto copia = *pasta_ / "nomes.txt";
    std::ofstream(copia) << lista.str() << "dataset Clientes.Browse pendente: not yet\n";
    const auto r = RodarCheck(*pasta_, "--esquema '" + copia.string() + "'");
    EXPECT_EQ(r.Codigo, 0) << r.Texto;
    EXPECT_NE(r.Texto.find("Clientes.Browse: served now"), std::string::npos) << r.Texto;
  }
  for (const auto& c : casos) {
    const auto copia = *pasta_ / "nomes.txt";
    std::ofstream(copia) << lista.str() << c.Acrescentar << "\n";
    const auto r = RodarCheck(*pasta_, "--esquema '" + copia.string() + "'");
    EXPECT_EQ(r.Codigo, 1) << c.Acrescentar << "\n" << r.Texto;
    EXPECT_NE(r.Texto.find(c.Nome + ": "), std::string::npos) << r.Texto;
    EXPECT_NE(r.Texto.find(c.Mensagem), std::string::npos) << r.Texto;
  }
}

}  // namespace
