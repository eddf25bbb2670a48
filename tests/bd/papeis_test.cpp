// Each program's role against the statements the program runs: every SQL text written in a
// program's sources is prepared on a fresh database as the program's database user with its role.
// Firebird checks the rights on tables, columns, generators and procedures when a statement is
// prepared, so a grant missing from bd/900_direitos.sql fails here, not in production.
//
// The statements are the program's string literals (adjacent literals joined, as the compiler does)
// that begin with a statement's keyword, and every generator name the program writes alone (it
// draws keys from it). A text the program completes at run time (a table name or a list of columns
// put in) does not prepare as it stands and is left out; its tables are granted by reading it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "plataforma/bd/banco.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"

namespace {
namespace fs = std::filesystem;
using plataforma::bd::EBancoDados;
using plataforma::bd::OpcoesTransacao;
using plataforma::bd::ParametrosConexao;
using plataforma::bd::TBancoDados;
using plataforma::bd::TComando;
using plataforma::bd::TTransacao;

constexpr long kSemPermissao = 335544352;  // isc_no_priv: "no permission for ... access to ..."

// The string literals of a C++ source, adjacent ones joined; comments and character literals
// skipped, escapes and raw strings read.
std::vector<std::string> Literais(const std::string& s) {
  std::vector<std::string> r;
  bool aberto = false;  // the last literal may still be joined by the next one
  size_t i = 0;
  const size_t n = s.size();
  auto juntar = [&](std::string texto) {
    if (aberto)
      r.back() += texto;
    else
      r.push_back(std::move(texto));
    aberto = true;
  };
  while (i < n) {
    const char c = s[i];
    if (s.compare(i, 2, "//") == 0) {
      i = s.find('\n', i);
      if (i == std::string::npos) break;
      continue;
    }
    if (s.compare(i, 2, "/*") == 0) {
      const size_t f = s.find("*/", i + 2);
      i = f == std::string::npos ? n : f + 2;
      continue;
    }
    if (s.compare(i, 2, "R\"") == 0 &&
        (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))) {
      const size_t abre = s.find('(', i + 2);
      if (abre == std::string::npos) break;
      const std::string fim = ")" + s.substr(i + 2, abre - i - 2) + "\"";
      const size_t f = s.find(fim, abre + 1);
      if (f == std::string::npos) break;
      juntar(s.substr(abre + 1, f - abre - 1));
      i = f + fim.size();
      continue;
    }
    if (c == '\'') {
      for (++i; i < n && s[i] != '\''; ++i)
        if (s[i] == '\\') ++i;
      ++i;
      aberto = false;
      continue;
    }
    if (c == '"') {
      std::string texto;
      for (++i; i < n && s[i] != '"'; ++i) {
        if (s[i] == '\\' && i + 1 < n) {
          const char e = s[++i];
          texto += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
          texto += s[i];
        }
      }
      ++i;
      juntar(std::move(texto));
      continue;
    }
    if (!std::isspace(static_cast<unsigned char>(c))) aberto = false;
    ++i;
  }
  return r;
}

// What a program's sources give to prepare: statements and generator draws, each with its file.
struct Comando {
  std::string sql;
  std::string arquivo;
};

std::vector<Comando> ComandosDe(const std::vector<std::string>& fontes) {
  static const std::regex comando(R"(^\s*(SELECT|INSERT|UPDATE|DELETE|EXECUTE|MERGE|WITH)\s[\s\S]*)");
  static const std::regex gerador(R"(^GEN_[A-Z0-9_]+$)");
  std::vector<fs::path> arquivos;
  for (const auto& f : fontes) {
    const fs::path p = teste::DiretorioFontes() / f;
    if (fs::is_directory(p)) {
      for (const auto& e : fs::recursive_directory_iterator(p))
        if (e.path().extension() == ".cpp" || e.path().extension() == ".h") arquivos.push_back(e.path());
    } else {  // a file name without its extension: its .cpp and .h
      for (const char* ext : {".cpp", ".h"})
        if (fs::exists(p.string() + ext)) arquivos.push_back(p.string() + ext);
    }
  }
  std::sort(arquivos.begin(), arquivos.end());
  std::vector<Comando> r;
  for (const auto& a : arquivos) {
    std::ifstream in(a);
    std::stringstream texto;
    texto << in.rdbuf();
    const std::string relativo = fs::relative(a, teste::DiretorioFontes()).string();
    for (const auto& l : Literais(texto.str())) {
      if (std::regex_match(l, comando))
        r.push_back({l, relativo});
      else if (std::regex_match(l, gerador))
        r.push_back({"SELECT GEN_ID(" + l + ", 0) FROM RDB$DATABASE", relativo});
    }
  }
  return r;
}

struct Programa {
  const char* nome;
  const char* usuario;
  const char* papel;
  std::vector<std::string> fontes;  // folders, or files without their extension
};
void PrintTo(const Programa& p, std::ostream* os) { *os << p.nome; }

// The device-data store's common part, which the history store and the feeder link too.
const std::vector<std::string> kBaseGravador = {"servidores/dbdispositivos/FuncoesComunsDB",
                                                "servidores/dbdispositivos/uProcessar",
                                                "servidores/dbdispositivos/uNotificacoes"};
std::vector<std::string> ComBase(std::vector<std::string> v) {
  v.insert(v.end(), kBaseGravador.begin(), kBaseGravador.end());
  return v;
}

class PapeisBd : public ::testing::TestWithParam<Programa> {
protected:
  static void SetUpTestSuite() { banco_ = new fs::path(teste::NovoBancoEmbarcado("papeis")); }
  static void TearDownTestSuite() { delete banco_; }
  static fs::path* banco_;
};
fs::path* PapeisBd::banco_ = nullptr;

TEST_P(PapeisBd, CadaComandoDoProgramaPreparaComSeuPapel) {
  const auto& p = GetParam();
  ParametrosConexao c;
  c.Banco = banco_->string();
  c.Usuario = p.usuario;
  c.Role = p.papel;
  TBancoDados banco(c);
  TTransacao t(banco, OpcoesTransacao{.SomenteLeitura = true});
  const auto comandos = ComandosDe(p.fontes);
  ASSERT_FALSE(comandos.empty()) << "no statement found in the sources of " << p.nome;
  std::map<std::string, std::string> recusados;  // statement -> where and why
  for (const auto& cmd : comandos) {
    try {
      TComando preparado(t, cmd.sql);
    } catch (const EBancoDados& e) {
      const auto& gds = e.CodigosGds();
      if (std::find(gds.begin(), gds.end(), kSemPermissao) != gds.end())
        recusados.emplace(cmd.sql, cmd.arquivo + ": " + e.what());
      // Anything else: a text the program completes before it runs it.
    }
  }
  std::string lista;
  for (const auto& [sql, onde] : recusados) lista += "\n" + onde + "\n    " + sql;
  EXPECT_TRUE(recusados.empty()) << p.usuario << " with role " << p.papel << " is refused:" << lista;
}

INSTANTIATE_TEST_SUITE_P(
    Programas, PapeisBd,
    ::testing::Values(
        Programa{"GravadorDispositivos", "NORVALE_GRAVADOR", "NMTSSJ", {"servidores/dbdispositivos"}},
        Programa{
            "GravadorHistorico", "NORVALE_HISTORICO", "HISTORICO",
            ComBase({"servidores/historico/GravadorHistorico", "servidores/historico/uProcessarHistorico",
                     "servidores/historico/uProcessarEnvioComandos", "servidores/historico/uThreadBus",
                     "servidores/historico/uDMPrincipal", "servidores/historico/uProcessarSolicitacoesHistorico"})},
        Programa{
            "AlimentadorStatusColeta", "NORVALE_STATUS_COLETA", "STATUS_COLETA",
            ComBase({"servidores/historico/AlimentadorStatusColeta", "servidores/historico/uCargaInicialStatusSetores",
                     "servidores/historico/uSetorRealizadoHistoricos", "servidores/historico/uAlimentadorStatusColeta",
                     "servidores/historico/uLeitorHistoricos"})},
        Programa{"MotorProcessos", "NORVALE_PROCESSOS", "PROCESSOS", {"servidores/processos"}},
        Programa{"PonteCliente", "NORVALE_CLIENTE", "TERVIA", {"servidores/dbclient", "plataforma/tabelas"}}),
    [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
