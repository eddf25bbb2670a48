// Each program's role against the statements the program runs: every SQL text written in a
// program's sources is prepared on a fresh database as the program's database user with its role.
// Firebird checks the rights on tables, columns, generators and procedures when a statement is
// prepared, so a grant missing from bd/900_direitos.sql fails here, not in production.
//
// The statements are the program's string literals (adjacent literals joined, as the compiler does)
// that begin with a statement's keyword, and every generator name the program writes alone (it
// draws keys from it). A text the program completes at run time (a table name or a list of columns
// put in) does not prepare as it stands, nor does a piece of one (a line of an EXECUTE BLOCK the
// program assembles, a clause): what it names plainly is checked one part at a time (a
// generator it draws, a table it reads, a table it inserts into or deletes from, a column it
// updates); what it takes from elsewhere (a table name put in) is granted by reading the code.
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
  bool parte = false;  // a piece of a statement (a line of an EXECUTE BLOCK, a clause): its parts only
};

std::vector<Comando> ComandosDe(const std::vector<std::string>& fontes) {
  static const std::regex comando(R"(^\s*(SELECT|INSERT|UPDATE|DELETE|EXECUTE|MERGE|WITH)\s[\s\S]*)");
  static const std::regex gerador(R"(^GEN_[A-Z0-9_]+$)");
  static const std::regex peca(R"(\b(GEN_ID|NEXT VALUE FOR|FROM|JOIN|INSERT INTO|DELETE FROM|UPDATE)\b)");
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
      else if (std::regex_search(l, peca))
        r.push_back({l, relativo, true});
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

// One statement per right a text that does not prepare whole asks for by name.
std::vector<std::string> Partes(const std::string& texto) {
  static const std::regex gerador(R"(\b(?:GEN_ID\s*\(\s*|NEXT VALUE FOR\s+)([A-Z][A-Z0-9_$]*)\s*[,)]?)");
  static const std::regex leitura(R"(\b(?:FROM|JOIN)\s+([A-Z][A-Z0-9_$]*)(?=\s|$|\)))");
  static const std::regex insercao(R"(\bINSERT\s+INTO\s+([A-Z][A-Z0-9_$]*)(?=\s|$))");
  static const std::regex remocao(R"(\bDELETE\s+FROM\s+([A-Z][A-Z0-9_$]*)(?=\s|$))");
  static const std::regex alteracao(
      R"(\bUPDATE\s+([A-Z][A-Z0-9_$]*)(?:\s+[A-Z]+)?\s+SET\s+(?:[A-Z]+\.)?([A-Z][A-Z0-9_]*)\s*=)");
  std::vector<std::string> r;
  auto cada = [&](const std::regex& e, auto&& fazer) {
    for (std::sregex_iterator i(texto.begin(), texto.end(), e), fim; i != fim; ++i) fazer(*i);
  };
  cada(gerador, [&](const std::smatch& m) { r.push_back("SELECT GEN_ID(" + m.str(1) + ", 0) FROM RDB$DATABASE"); });
  cada(leitura, [&](const std::smatch& m) { r.push_back("SELECT 1 FROM " + m.str(1)); });
  cada(insercao, [&](const std::smatch& m) { r.push_back("INSERT INTO " + m.str(1) + " DEFAULT VALUES"); });
  cada(remocao, [&](const std::smatch& m) { r.push_back("DELETE FROM " + m.str(1)); });
  cada(alteracao,
       [&](const std::smatch& m) { r.push_back("UPDATE " + m.str(1) + " SET " + m.str(2) + " = " + m.str(2)); });
  return r;
}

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
  // False when the text does not prepare for another reason than a right.
  auto preparar = [&](const std::string& sql, const std::string& onde) {
    try {
      TComando preparado(t, sql);
    } catch (const EBancoDados& e) {
      const auto& gds = e.CodigosGds();
      if (std::find(gds.begin(), gds.end(), kSemPermissao) == gds.end()) return false;
      recusados.emplace(sql, onde + ": " + e.what());
    }
    return true;
  };
  for (const auto& cmd : comandos)
    if (cmd.parte || !preparar(cmd.sql, cmd.arquivo))  // completed at run time: its parts named plainly
      for (const auto& parte : Partes(cmd.sql)) preparar(parte, cmd.arquivo + " (part of: " + cmd.sql + ")");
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
        Programa{"PonteCliente", "NORVALE_CLIENTE", "TERVIA", {"servidores/dbclient", "plataforma/tabelas"}},
        Programa{"RegravadorFirmware", "NORVALE_FERRAMENTAS", "FERRAMENTAS", {"ferramentas/regravadorfirmware"}},
        Programa{"LeitorLogs",
                 "NORVALE_FERRAMENTAS",
                 "FERRAMENTAS",
                 {"ferramentas/leitorlogs", "servidores/dbdispositivos/uFatorCalibragem"}}),
    [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
