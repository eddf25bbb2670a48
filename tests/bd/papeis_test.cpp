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
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <asio/io_context.hpp>

#include "plataforma/bd/banco.h"
#include "plataforma/tabelas/servidor_catalogo.h"
#include "plataforma/tabelas/servidor_motor.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uDadosRemotos.h"
#include "servidores/dbclient/servicos/uProcessadoresPlanos.h"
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
  std::vector<std::string> fontes;                    // folders, or files without their extension
  std::function<std::vector<Comando>()> outros = {};  // statements the sources do not hold as text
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
  // Every column: a statement that names none of a table's columns is not checked for its rights.
  cada(leitura, [&](const std::smatch& m) { r.push_back("SELECT * FROM " + m.str(1)); });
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

bool MesmoNome(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::string Juntar(const std::vector<std::string>& v, const std::function<std::string(const std::string&)>& f,
                   const char* entre) {
  std::string r;
  for (const auto& x : v) r += (r.empty() ? "" : entre) + f(x);
  return r;
}

// The application server's remote tables as its engine runs them (plataforma/tabelas/servidor_motor):
// each table's statement, the company check of a company table and the generators of new rows;
// for a table a processor writes, the insert, the update and the read-back built from the target
// table's columns; each catalogued command. Only the "GPS" connection is this database.
std::vector<Comando> ComandosDosCatalogos() {
  asio::io_context io;
  dbclient::TOpcoesDM o;
  o.Pasta = teste::PastaTemporaria("papeis-processadores");
  o.IniciarBroker = false;
  dbclient::TdmPrincipal dm(io, o);
  const auto processadoresDB = dbclient::ProcessadoresServidorDB(dm);
  // The travel-plan service writes its plan tables through processors of its own.
  std::map<std::string, tabelas::Processador, std::less<>> processadoresPlanos;
  dbclient::AdicionarProcessadoresPlanoViagem(tabelas::Catalogo::EmbutidoPlanoViagem(), processadoresPlanos);
  std::vector<Comando> r;
  auto ler = [&](const tabelas::Catalogo& cat, const std::string& onde, bool escreve,
                 const std::map<std::string, tabelas::Processador, std::less<>>& processadores) {
    // The equipment logs are read from the main database unless a setting names another one.
    auto daqui = [](const std::string& c) { return c.empty() || c == "GPS" || c == "CON_BDLOGS"; };
    for (const auto& ds : cat.Datasets()) {
      if (ds.Sql.empty() || !daqui(ds.Conexao)) continue;
      const std::string nome = onde + ": " + ds.Nome;
      r.push_back({tabelas::InserirWhere(ds.Sql, tabelas::kWhereSempreVerdadeiro), nome});
      if (!ds.SqlEmpresa.empty()) r.push_back({ds.SqlEmpresa, nome});
      for (const auto& c : ds.Campos)
        if (!c.Gerador.empty()) r.push_back({"SELECT GEN_ID(" + c.Gerador + ", 1) FROM RDB$DATABASE", nome});
      const auto p = processadores.find(ds.Nome);
      if (!escreve || p == processadores.end() || ds.TabelaDestino.empty()) continue;
      std::vector<std::string> colunas, chaves;
      bool colunaEmpresa = false;
      for (const auto& c : ds.Campos) {
        if (c.Coluna.empty() || c.Campo.Calculado || c.Campo.SomenteExibicao) continue;
        colunas.push_back(c.Coluna);
        if (c.Campo.Chave) chaves.push_back(c.Coluna);
        colunaEmpresa = colunaEmpresa || MesmoNome(c.Coluna, "CODIGOEMPRESA");
      }
      if (colunas.empty() || chaves.empty()) continue;
      const auto mesmo = [](const std::string& c) { return c; };
      const std::string chave = Juntar(
          chaves, [](const std::string& c) { return c + " = :K_" + c; }, " AND ");
      const std::string& t = ds.TabelaDestino;
      if (p->second.Insere)
        r.push_back({"INSERT INTO " + t + " (" + Juntar(colunas, mesmo, ", ") + ") VALUES (" +
                         Juntar(
                             colunas, [](const std::string& c) { return ":" + c; }, ", ") +
                         ")",
                     nome});
      if (p->second.Altera)
        r.push_back({"UPDATE " + t + " SET " +
                         Juntar(
                             colunas, [](const std::string& c) { return c + " = :" + c; }, ", ") +
                         " WHERE " + chave,
                     nome});
      r.push_back({"SELECT " + Juntar(colunas, mesmo, ", ") + " FROM " + t + " WHERE " + chave, nome});
      if (ds.Parametro("CODIGOEMPRESA") && colunaEmpresa)
        r.push_back({"SELECT CODIGOEMPRESA FROM " + t + " WHERE " + chave, nome});
    }
    for (const auto& cm : cat.Comandos())
      if (!cm.Sql.empty() && daqui(cm.Conexao)) r.push_back({cm.Sql, onde + ": " + cm.Nome});
  };
  ler(tabelas::Catalogo::Embutido(), "plataforma/tabelas/catalogo", true, processadoresDB);
  ler(tabelas::Catalogo::EmbutidoRelatorio(), "plataforma/tabelas/catalogo/relatorio", false, processadoresDB);
  ler(tabelas::Catalogo::EmbutidoAlarme(), "plataforma/tabelas/catalogo/alarme", false, processadoresDB);
  ler(tabelas::Catalogo::EmbutidoPlanoViagem(), "plataforma/tabelas/catalogo/planoviagem", true, processadoresPlanos);
  ler(tabelas::Catalogo::EmbutidoTecnologias(), "plataforma/tabelas/catalogo/tecnologias", false, processadoresDB);
  ler(tabelas::Catalogo::EmbutidoRoterizador(), "plataforma/tabelas/catalogo/roterizador", false, processadoresDB);
  return r;
}

// What the application server's code completes at run time with a table name of its own, which
// no text in its sources names whole; read from the code. A table a customer's configuration
// names (the physical tables behind the dynamic tables' links, read by
// DesverticalizacaoSqlDinamico) is the installation's to grant.
std::vector<Comando> ComandosDoClientePorLeitura() {
  std::vector<Comando> r;
  auto ler = [&](const std::string& tabela, const std::string& onde) {
    r.push_back({"SELECT * FROM " + tabela, onde});  // every column: see Partes
  };
  // Cloning copies each row by INSERT ... SELECT from its own table (uCopiaLinhas): the tables
  // CopiarUm names, and those of the loops over table names.
  const std::string clonagem = "servidores/dbclient/servicos/ServidorDB_Clonagem.cpp";
  std::ifstream in(teste::DiretorioFontes() / clonagem);
  std::stringstream texto;
  texto << in.rdbuf();
  const std::string fonte = texto.str();
  static const std::regex copia(R"re(CopiarUm\(\s*"([A-Z][A-Z0-9_]*)")re");
  std::vector<std::string> copiadas = {"OPERACOES_FAIXAGIROMOTOR", "OPERACOES_FAIXAHORARIOMOV",
                                       "OPERACOES_FAIXAVELOCIDADE", "OPERACOES_TIPOSCLIENTES",
                                       "OPERACOES_TIPOSREFERNCIAS"};
  for (std::sregex_iterator i(fonte.begin(), fonte.end(), copia), fim; i != fim; ++i) copiadas.push_back(i->str(1));
  for (const auto& t : copiadas) {
    r.push_back({"INSERT INTO " + t + " DEFAULT VALUES", clonagem});
    ler(t, clonagem);
  }
  for (const char* g : {"GEN_OPERACOES_TIPOSCLIENTES", "GEN_OPERACOES_TIPOSREFERNCIAS"})
    r.push_back({std::string("SELECT GEN_ID(") + g + ", 1) FROM RDB$DATABASE", clonagem});
  // A company table's processor reads the stored row's company (DaEmpresa), a user's link its
  // group's (ConferirLigacao).
  for (const char* t : {"FLAGS_EMPRESAS", "EMPRESAS_TECNOLOGIAS", "EMPRESAS_TIPOSDISPOSITIVOS", "EMPRESAS_AUTORIZADAS",
                        "EMPRESAS_ALIASTABELAS", "EMPRESAS_PONTOS_PARADA", "EMPRESAS_DISP_CONTRATADOS"})
    ler(t, "servidores/dbclient/servicos/uProcessadoresEmpresas.cpp (DaEmpresa)");
  for (const char* t : {"GRUPOSCONTROLE", "SETORES_GRUPOS"})
    ler(t, "servidores/dbclient/servicos/uProcessadoresUsuarios.cpp (ConferirLigacao)");
  // The duplicate checks the client's screens ask (VerificarCampoDuplicado): the icon types'
  // descriptions and the configuration group's bands.
  for (const char* t : {"CLIENTES_TIPOS", "REFERENCIAS_TIPO", "CG_GERAL_FAIXAGIROMOTOR", "CG_GERAL_FAIXAHORARIOMOV",
                        "CG_GERAL_FAIXAVELOCIDADE"})
    ler(t, "servidores/dbclient/servicos/ServidorDB_SqlDinamico.cpp (the client's duplicate checks)");
  return r;
}

std::vector<Comando> ComandosDoCliente() {
  auto r = ComandosDosCatalogos();
  auto lidos = ComandosDoClientePorLeitura();
  r.insert(r.end(), lidos.begin(), lidos.end());
  return r;
}

class PapeisBd : public ::testing::TestWithParam<Programa> {
protected:
  static void SetUpTestSuite() { banco_ = new fs::path(teste::NovoBancoEmbarcado("papeis")); }
  static void TearDownTestSuite() { delete banco_; }
  static fs::path* banco_;
};
fs::path* PapeisBd::banco_ = nullptr;

// Prepares a statement of a program on t, or, when it does not prepare whole for another reason
// than a right (or is a fragment of one), the parts it names plainly; each refusal goes to recusar
// with the text refused and where it comes from.
void Preparar(TTransacao& t, const Comando& cmd,
              const std::function<void(const std::string& sql, const std::string& onde, const EBancoDados&)>& recusar) {
  // False when the text does not prepare for another reason than a right.
  auto preparar = [&](const std::string& sql, const std::string& onde) {
    try {
      TComando preparado(t, sql);
    } catch (const EBancoDados& e) {
      const auto& gds = e.CodigosGds();
      if (std::find(gds.begin(), gds.end(), kSemPermissao) == gds.end()) return false;
      recusar(sql, onde, e);
    }
    return true;
  };
  if (cmd.parte || !preparar(cmd.sql, cmd.arquivo))  // completed at run time: its parts named plainly
    for (const auto& parte : Partes(cmd.sql)) preparar(parte, cmd.arquivo + " (part of: " + cmd.sql + ")");
}

TEST_P(PapeisBd, CadaComandoDoProgramaPreparaComSeuPapel) {
  const auto& p = GetParam();
  ParametrosConexao c;
  c.Banco = banco_->string();
  c.Usuario = p.usuario;
  c.Role = p.papel;
  TBancoDados banco(c);
  TTransacao t(banco, OpcoesTransacao{.SomenteLeitura = true});
  auto comandos = ComandosDe(p.fontes);
  if (p.outros) {
    auto mais = p.outros();
    comandos.insert(comandos.end(), mais.begin(), mais.end());
  }
  ASSERT_FALSE(comandos.empty()) << "no statement found in the sources of " << p.nome;
  std::map<std::string, std::string> recusados;  // statement -> where and why
  for (const auto& cmd : comandos)
    Preparar(t, cmd, [&](const std::string& sql, const std::string& onde, const EBancoDados& e) {
      recusados.emplace(sql, onde + ": " + e.what());
    });
  std::string lista;
  for (const auto& [sql, onde] : recusados) lista += "\n" + onde + "\n    " + sql;
  EXPECT_TRUE(recusados.empty()) << p.usuario << " with role " << p.papel << " is refused:" << lista;
}

INSTANTIATE_TEST_SUITE_P(
    Programas, PapeisBd,
    ::testing::Values(
        Programa{"GravadorDispositivos",
                 "NORVALE_GRAVADOR",
                 "NMTSSJ",
                 {"servidores/dbdispositivos", "componentes/Utils/uFatorCalibragem"}},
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
        Programa{"PonteCliente",
                 "NORVALE_CLIENTE",
                 "TERVIA",
                 {"servidores/dbclient", "plataforma/tabelas"},
                 ComandosDoCliente},
        Programa{"RegravadorFirmware", "NORVALE_FERRAMENTAS", "FERRAMENTAS", {"ferramentas/regravadorfirmware"}},
        Programa{"LeitorLogs",
                 "NORVALE_FERRAMENTAS",
                 "FERRAMENTAS",
                 {"ferramentas/leitorlogs", "componentes/Utils/uFatorCalibragem"}}),
    [](const auto& i) { return std::string(i.param.nome); });

// A right as Firebird names it in a refusal and as the role's grant says it: the object
// ("TABLE VEICULOS", "GENERATOR GEN_VEICULOS", "PROCEDURE ...") and the right ("SELECT", "USAGE",
// "EXECUTE" ...). A column's right is its table's.
using Direito = std::pair<std::string, std::string>;

std::optional<Direito> DireitoRecusado(const std::string& mensagem) {
  static const std::regex e(R"(no permission for ([A-Z]+) access to ([A-Z]+) ([A-Z0-9_$.]+))");
  std::smatch m;
  if (!std::regex_search(mensagem, m, e)) return std::nullopt;
  std::string tipo = m.str(2), objeto = m.str(3);
  if (tipo == "COLUMN") {
    tipo = "TABLE";
    objeto = objeto.substr(0, objeto.find('.'));
  }
  if (tipo == "VIEW") tipo = "TABLE";
  return Direito{tipo + " " + objeto, m.str(1)};
}

// How a grant names the object: a table by its name, a generator as a sequence.
std::string NoGrant(const std::string& objeto) {
  const std::string tipo = objeto.substr(0, objeto.find(' ')), nome = objeto.substr(objeto.find(' ') + 1);
  return tipo == "TABLE" ? nome : tipo == "GENERATOR" ? "SEQUENCE " + nome : objeto;
}

std::string Conceder(const std::set<Direito>& direitos, const char* papel) {
  // One line per object, its rights in the usual order.
  static const std::vector<std::string> ordem = {"SELECT",     "INSERT", "UPDATE", "DELETE",
                                                 "REFERENCES", "USAGE",  "EXECUTE"};
  std::map<std::string, std::vector<std::string>> porObjeto;
  for (const auto& [objeto, direito] : direitos) porObjeto[objeto].push_back(direito);
  std::string r;
  for (auto& [objeto, ds] : porObjeto) {
    std::sort(ds.begin(), ds.end(), [](const std::string& a, const std::string& b) {
      return std::find(ordem.begin(), ordem.end(), a) < std::find(ordem.begin(), ordem.end(), b);
    });
    std::string lista;
    for (const auto& d : ds) lista += (lista.empty() ? "" : ", ") + d;
    r += "GRANT " + lista + " ON " + NoGrant(objeto) + " TO ROLE " + papel + ";\n";
  }
  return r;
}

// What a role holds on a database, as Direito (a column's right marked as such: a role made
// from the statements holds whole tables).
std::set<Direito> DireitosDoPapel(const fs::path& banco, const char* papel) {
  ParametrosConexao c;
  c.Banco = banco.string();
  c.Usuario = "SYSDBA";
  TBancoDados b(c);
  TTransacao t(b, OpcoesTransacao{.SomenteLeitura = true});
  TComando q(t,
             "SELECT TRIM(RDB$PRIVILEGE), TRIM(RDB$RELATION_NAME), RDB$OBJECT_TYPE, TRIM(RDB$FIELD_NAME) "
             "FROM RDB$USER_PRIVILEGES WHERE RDB$USER = :PAPEL AND RDB$USER_TYPE = 13");
  q.SetString("PAPEL", papel);
  q.Executar();
  static const std::map<std::string, std::string> nomes = {{"S", "SELECT"}, {"I", "INSERT"},     {"U", "UPDATE"},
                                                           {"D", "DELETE"}, {"R", "REFERENCES"}, {"X", "EXECUTE"},
                                                           {"G", "USAGE"}};
  std::set<Direito> r;
  while (q.Proximo()) {
    const int tipo = q.Campo(2u).AsInt64();
    const std::string objeto = tipo == 5 ? "PROCEDURE" : tipo == 14 ? "GENERATOR" : tipo == 15 ? "FUNCTION" : "TABLE";
    const auto n = nomes.find(q.Campo(0u).AsString());
    std::string direito = n == nomes.end() ? q.Campo(0u).AsString() : n->second;
    if (!q.Campo(3u).IsNull() && !q.Campo(3u).AsString().empty()) direito += " (" + q.Campo(3u).AsString() + ")";
    r.insert({objeto + " " + q.Campo(1u).AsString(), direito});
  }
  return r;
}

// The application server's role holds what its statements ask for and nothing more. On a fresh
// database the role is emptied; every statement of the program (its sources, its catalogues as
// the engine runs them, what its code completes at run time) is prepared under it, each right
// Firebird refuses is granted, and again until nothing is refused. What that granted must be
// what bd/910_direitos_aplicacao.sql grants: a new catalogue table or statement fails here until
// the file is made again, with NORVALE_GRAVAR_DIREITOS=1 on this test (it then writes the file).
TEST(PapelAplicacao, TemOQueSeusComandosPedemENadaMais) {
  const fs::path banco = teste::NovoBancoEmbarcado("papel-aplicacao");
  const std::set<Direito> esquema = DireitosDoPapel(banco, "TERVIA");
  ParametrosConexao dono;
  dono.Banco = banco.string();
  dono.Usuario = "SYSDBA";
  auto executar = [&](const std::vector<std::string>& sqls) {
    TBancoDados b(dono);
    TTransacao t(b);
    for (const auto& sql : sqls) b.ExecutarDireto(t, sql);
    t.Commit();
  };
  std::vector<std::string> revogar;
  for (const auto& [objeto, direito] : esquema)  // a column's right is revoked with its table's
    revogar.push_back("REVOKE " + direito.substr(0, direito.find(' ')) + " ON " + NoGrant(objeto) +
                      " FROM ROLE TERVIA");
  executar(revogar);
  ASSERT_TRUE(DireitosDoPapel(banco, "TERVIA").empty());

  auto pendentes = ComandosDe({"servidores/dbclient", "plataforma/tabelas"});
  const auto outros = ComandosDoCliente();
  pendentes.insert(pendentes.end(), outros.begin(), outros.end());
  std::set<Direito> achados;
  std::map<Direito, std::string> porque;  // the first statement that asked for it
  ParametrosConexao papel;
  papel.Banco = banco.string();
  papel.Usuario = "NORVALE_CLIENTE";
  papel.Role = "TERVIA";
  while (!pendentes.empty()) {
    std::set<Direito> novos;
    std::vector<Comando> recusados;
    std::string desconhecidos;
    {
      TBancoDados b(papel);
      TTransacao t(b, OpcoesTransacao{.SomenteLeitura = true});
      for (const auto& cmd : pendentes) {
        bool recusado = false;
        Preparar(t, cmd, [&](const std::string& sql, const std::string& onde, const EBancoDados& e) {
          recusado = true;
          const auto d = DireitoRecusado(e.what());
          if (!d || achados.count(*d)) {  // a right granted and still refused: the loop would not end
            desconhecidos += "\n" + onde + "\n    " + sql + "\n    " + e.what();
            return;
          }
          novos.insert(*d);
          porque.emplace(*d, onde);
        });
        if (recusado) recusados.push_back(cmd);
      }
    }
    ASSERT_TRUE(desconhecidos.empty()) << "refusals that no grant answers:" << desconhecidos;
    ASSERT_FALSE(novos.empty() && !recusados.empty());
    std::vector<std::string> grants;
    std::istringstream linhas(Conceder(novos, "TERVIA"));
    for (std::string l; std::getline(linhas, l);) grants.push_back(l.substr(0, l.size() - 1));
    executar(grants);
    achados.insert(novos.begin(), novos.end());
    pendentes = std::move(recusados);
  }

  const fs::path arquivo = teste::DiretorioFontes() / "bd" / "910_direitos_aplicacao.sql";
  if (const char* g = std::getenv("NORVALE_GRAVAR_DIREITOS"); g && std::string(g) == "1") {
    std::ofstream(arquivo)
        << "/* The application server's role TERVIA (PonteCliente): what its statements ask for,\n"
           "   made by tests/bd/papeis_test.cpp (PapelAplicacao) from the program's sources and its\n"
           "   remote-table catalogues; do not edit by hand: run that test with\n"
           "   NORVALE_GRAVAR_DIREITOS=1 to make it again. scripts/database.sh migrate applies it again\n"
           "   to an existing database after its migrations. */\n"
        << Conceder(achados, "TERVIA");
    GTEST_SKIP() << "written: " << arquivo;
  }
  std::string faltam, sobram;
  for (const auto& d : achados)
    if (!esquema.count(d))
      faltam +=
          "\n  " + Conceder({d}, "TERVIA").substr(0, Conceder({d}, "TERVIA").size() - 1) + "    (" + porque[d] + ")";
  for (const auto& d : esquema)
    if (!achados.count(d)) sobram += "\n  " + d.second + " ON " + d.first;
  EXPECT_TRUE(faltam.empty() && sobram.empty())
      << "the role TERVIA of the schema is not what the application server's statements ask for; make "
         "bd/910_direitos_aplicacao.sql again with NORVALE_GRAVAR_DIREITOS=1 on this test (and take any other "
         "TERVIA grant out of the schema files)."
      << (faltam.empty() ? "" : "\nmissing:" + faltam) << (sobram.empty() ? "" : "\nnot asked for:" + sobram);
}

}  // namespace
