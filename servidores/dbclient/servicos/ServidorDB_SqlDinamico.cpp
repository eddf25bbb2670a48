// TServidorDB: the duplicate checks and the reads of linked records. The client sends in `Sql` a
// JSON request naming one of a few fixed reads; the server writes the statement itself: table and
// column names checked against the database catalogue and quoted, password columns never read,
// every value bound, and rows limited to the caller's company (those of a table without a company
// column only through a parent that has one). Anything else (SQL text included) runs nothing.
#include <fmt/format.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "plataforma/bd/banco.h"
#include "plataforma/json/leitor.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/ServidorDB_Impl.h"

namespace dbclient {

using plataforma::bd::TComando;
using plataforma::bd::TTransacao;
using Json = plataforma::json::Json;
namespace sdb = ServidorDataBase_Intf;

namespace {

// Firebird's field type codes (RDB$FIELDS.RDB$FIELD_TYPE).
enum : int {
  kSmallint = 7,
  kInteger = 8,
  kFloat = 10,
  kDate = 12,
  kTime = 13,
  kBigint = 16,
  kDouble = 27,
  kTimestamp = 35
};

// Codes sent in one statement at most (Firebird takes at most 1,500 values in a list).
constexpr size_t kCodigosPorComando = 500;
// Codes one request may name.
constexpr size_t kMaximoCodigos = 100000;

struct TColuna {
  int Tipo = 0;
  int Escala = 0;
};
using TColunas = std::map<std::string, TColuna, std::less<>>;

// A plain upper-case name as the catalogue stores it (anything else cannot name a column or table).
bool NomeValido(const std::string& n) {
  if (n.empty() || n.size() > 63 || !(n[0] >= 'A' && n[0] <= 'Z')) return false;
  for (char c : n)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$')) return false;
  return true;
}

std::string Aspas(const std::string& n) { return "\"" + n + "\""; }

// The columns of a user table or view, none for a system table, an unknown name or a bad one.
TColunas Colunas(TTransacao& t, const std::string& tabela) {
  TColunas r;
  if (!NomeValido(tabela)) return r;
  TComando q(t,
             "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SCALE, 0) "
             "FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
             "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
             "WHERE RF.RDB$RELATION_NAME = :TABELA AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0");
  q.SetString("TABELA", tabela);
  q.Executar();
  while (q.Proximo()) r[q.Campo(0u).AsString()] = {q.Campo(1u).AsInteger(), q.Campo(2u).AsInteger()};
  return r;
}

// A column that may be read: in the table, never a password.
bool ColunaLegivel(const TColunas& cs, const std::string& c) {
  return NomeValido(c) && c.rfind("SENHA", 0) != 0 && cs.count(c) > 0;
}

// The column naming the row's company, if the table has one.
std::optional<std::string> ColunaEmpresa(const TColunas& cs) {
  for (const char* n : {"CODIGOEMPRESA", "CODIGO_EMPRESA"})
    if (cs.count(n)) return std::string(n);
  return std::nullopt;
}

contrato::Variant Valor(const plataforma::bd::TCampo& f, const TColuna& c) {
  if (f.IsNull()) return contrato::Variant::Nulo();
  switch (c.Tipo) {
    case kSmallint:
    case kInteger:
    case kBigint:
      if (c.Escala == 0) return contrato::Variant(f.AsInt64());
      return contrato::Variant(f.AsDouble());
    case kFloat:
    case kDouble: return contrato::Variant(f.AsDouble());
    case kDate:
    case kTime:
    case kTimestamp: return contrato::Variant::DeDataHora(f.AsDateTime());
    default: return contrato::Variant(f.AsString());
  }
}

// A list of integer codes; none when the member is not one.
std::optional<std::vector<int64_t>> Codigos(const Json& j, const char* nome) {
  const auto it = j.find(nome);
  if (it == j.end() || !it->is_array() || it->size() > kMaximoCodigos) return std::nullopt;
  std::vector<int64_t> r;
  for (const auto& v : *it) {
    if (!v.is_number_integer()) return std::nullopt;
    r.push_back(v.get<int64_t>());
  }
  return r;
}

std::string Texto(const Json& j, const char* nome) {
  const auto it = j.find(nome);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int64_t Inteiro(const Json& j, const char* nome) {
  const auto it = j.find(nome);
  return it != j.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

// ":C0, :C1, ..." for n codes.
std::string Marcadores(size_t n) {
  std::string r;
  for (size_t i = 0; i < n; ++i) r += fmt::format("{}:C{}", i ? ", " : "", i);
  return r;
}

void Vincular(TComando& q, const Json& v) {
  if (v.is_string())
    q.SetString("VALOR", v.get<std::string>());
  else if (v.is_number_integer())
    q.SetInt64("VALOR", v.get<int64_t>());
  else if (v.is_number())
    q.SetDouble("VALOR", v.get<double>());
  else
    throw std::invalid_argument("valor de tipo não aceito");
}

}  // namespace

bool TServidorDB::VerificarCampoDuplicado(const std::string& Sql) {
  ExigirSessao();
  const int empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
  const Json j = Json::parse(Sql, nullptr, false);
  const std::string tipo = j.is_object() ? Texto(j, "tipo") : std::string();
  if (tipo != "duplicado" && tipo != "faixa") {
    fDM.Log().Adicionar("VerificarCampoDuplicado: pedido recusado (não é uma verificação conhecida)", false, {},
                        stError);
    return false;
  }
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    std::string sql;
    std::map<std::string, int64_t> inteiros;
    const Json* valor = nullptr;
    if (tipo == "duplicado") {
      // A row not deleted whose column (or its upper case) equals the value, other than the
      // caller's own row, of the caller's company.
      const std::string tabela = Texto(j, "tabela"), coluna = Texto(j, "coluna");
      const auto cs = Colunas(t, tabela);
      const auto it = j.find("valor");
      if (!ColunaLegivel(cs, coluna) || it == j.end()) {
        fDM.Log().Adicionar(fmt::format("VerificarCampoDuplicado: coluna [{}].[{}] recusada", tabela, coluna), false,
                            {}, stError);
        c.Desfazer();
        return false;
      }
      // Only inside the caller's company: a table without a company column would tell whether a
      // value exists in any company (a plate, a serial), so it is not checked here.
      const auto ce = ColunaEmpresa(cs);
      if (!ce) {
        fDM.Log().Adicionar(fmt::format("VerificarCampoDuplicado: tabela [{}] sem coluna de empresa recusada", tabela),
                            false, {}, stError);
        c.Desfazer();
        return false;
      }
      valor = &*it;
      const auto mi = j.find("maiusculas");
      const bool maiusculas = mi != j.end() && mi->is_boolean() && mi->get<bool>();
      sql = fmt::format("SELECT FIRST 1 1 FROM {} WHERE {} = :VALOR", Aspas(tabela),
                        maiusculas ? "UPPER(" + Aspas(coluna) + ")" : Aspas(coluna));
      if (cs.count("APAGADO")) sql += " AND APAGADO = 'F'";
      if (const int64_t proprio = Inteiro(j, "codigo"); proprio != 0 && cs.count("CODIGO")) {
        sql += " AND CODIGO <> :CODIGO";
        inteiros["CODIGO"] = proprio;
      }
      sql += fmt::format(" AND {} = :EMPRESA", Aspas(*ce));
      inteiros["EMPRESA"] = empresa;
    } else {
      // A band of a configuration group of the caller's company with that description.
      const std::string tabela = Texto(j, "tabela");
      if (tabela != "CG_GERAL_FAIXAGIROMOTOR" && tabela != "CG_GERAL_FAIXAHORARIOMOV" &&
          tabela != "CG_GERAL_FAIXAVELOCIDADE") {
        fDM.Log().Adicionar(fmt::format("VerificarCampoDuplicado: tabela de faixas [{}] recusada", tabela), false, {},
                            stError);
        c.Desfazer();
        return false;
      }
      const int64_t grupo = Inteiro(j, "grupo");
      if (!DaEmpresa(t, "SELECT 1 FROM CG_GERAL WHERE CODIGO = :CODIGO AND CODIGO_EMPRESA = :CODIGOEMPRESA",
                     static_cast<int32_t>(grupo))) {
        fDM.Log().Adicionar(fmt::format("VerificarCampoDuplicado: grupo [{}] de outra empresa", grupo), false, {},
                            stError);
        c.Desfazer();
        return false;
      }
      const auto it = j.find("descricao");
      if (it == j.end() || !it->is_string()) {
        c.Desfazer();
        return false;
      }
      valor = &*it;
      sql = fmt::format("SELECT FIRST 1 1 FROM {} WHERE CODIGO_CG_GERAL = :GRUPO AND UPPER(DESCRICAO) = :VALOR",
                        Aspas(tabela));
      inteiros["GRUPO"] = grupo;
    }
    TComando q(t, sql);
    Vincular(q, *valor);
    for (const auto& [n, v] : inteiros) q.SetInt64(n, v);
    q.Executar();
    const bool achou = q.Proximo();
    q.Fechar();
    c.Commit();
    return achou;
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "VerificarCampoDuplicado", false);
    c.Falhou(e);
    return false;
  }
}

std::unique_ptr<sdb::VetSqlDinamico> TServidorDB::DesverticalizacaoSqlDinamico(const std::string& Sql) {
  ExigirSessao();
  auto lista = std::make_unique<sdb::VetSqlDinamico>();
  const int empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
  const Json j = Json::parse(Sql, nullptr, false);
  const std::string tipo = j.is_object() ? Texto(j, "tipo") : std::string();
  const auto recusar = [&](const std::string& motivo) {
    fDM.Log().Adicionar("DesverticalizacaoSqlDinamico: pedido recusado (" + motivo + ")", false, {}, stError);
  };
  if (tipo != "fisico" && tipo != "vertical") {
    recusar("não é uma leitura conhecida");
    return lista;
  }
  const auto codigos = Codigos(j, tipo == "fisico" ? "codigos" : "grupos");
  if (!codigos) {
    recusar("lista de códigos inválida");
    return lista;
  }
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    std::string base;
    // Each output column with its type; for the vertical repository the value is taken by type.
    std::vector<std::pair<std::string, TColuna>> saida;
    std::string tabelaFisica;
    if (tipo == "fisico") {
      // The physical table's rows of the codes, each with its link row's code first, then the
      // columns asked for, then the return and child-key columns.
      const std::string tabela = Texto(j, "tabela");
      const auto cs = Colunas(t, tabela);
      if (!cs.count("CODIGO")) {
        recusar("tabela " + tabela);
        c.Desfazer();
        return lista;
      }
      std::vector<std::string> campos;
      if (const auto it = j.find("colunas"); it != j.end() && it->is_array())
        for (const auto& v : *it) campos.push_back(v.is_string() ? v.get<std::string>() : std::string());
      saida.push_back({"CODIGO_VINCULACOES_REGISTROS", {kInteger, 0}});
      std::string lista_sql = "VR.CODIGO AS CODIGO_VINCULACOES_REGISTROS";
      const auto coluna = [&](const std::string& n, const char* apelido) {
        if (!ColunaLegivel(cs, n)) throw std::invalid_argument("coluna " + tabela + "." + n);
        lista_sql += ", T." + Aspas(n) + (apelido ? std::string(" AS ") + apelido : std::string());
        saida.push_back({apelido ? apelido : n, cs.find(n)->second});
      };
      try {
        for (const auto& n : campos) coluna(n, nullptr);
        if (const std::string r = Texto(j, "retorno"); !r.empty()) coluna(r, "CAMPO_RETORNO");
        if (const std::string f = Texto(j, "filho"); !f.empty()) coluna(f, "CODIGO_FILHO");
      } catch (const std::invalid_argument& e) {
        recusar(e.what());
        c.Desfazer();
        return lista;
      }
      // Most physical tables (a unit's, a driver's) have no company column: a row is reached only
      // through a link row of a link definition whose parent dynamic table is the caller's
      // company's and whose child is this physical table, as the client's link view reads them.
      base = fmt::format(
          "SELECT {} FROM {} T JOIN VINCULACOES_REGISTROS VR ON VR.CODIGO_REGISTRO_FISICO = T.CODIGO "
          "JOIN VINCULOS_AGRUPAMENTOS A ON A.CODIGO = VR.COD_VINC_AGRUP "
          "JOIN VINCULACOES_TABELAS V ON V.CODIGO = A.CODIGO_VINCULACAO "
          "JOIN TAB_VERT TP ON TP.CODIGO = V.CODIGO_TABELA_PAI JOIN TAB_VERT TF ON TF.CODIGO = V.CODIGO_TABELA_FILHO "
          "WHERE T.CODIGO IN ({{}}) AND TP.CODIGO_EMPRESA = :EMPRESA AND TF.FISICA = 'T' AND TF.DESCRICAO = :TABELA",
          lista_sql, Aspas(tabela));
      if (const auto ce = ColunaEmpresa(cs)) base += fmt::format(" AND T.{} = :EMPRESA", Aspas(*ce));
      base += " ORDER BY VR.CODIGO";
      tabelaFisica = tabela;
    } else {
      // The repository has no company column: its rows are the caller's company's through their
      // dynamic table.
      base =
          "SELECT TVR.CODIGO_GRUPO, TVC.DESCRICAO, TVC.CODIGO_CAMPO_TIPO, TVR.VALOR_STRING, TVR.VALOR_INTEIRO, "
          "TVR.VALOR_DATETIME FROM TAB_VERT_REPOSITORIO TVR JOIN TAB_VERT_CAMPOS TVC ON TVC.CODIGO = TVR.CODIGO_CAMPO "
          "JOIN TAB_VERT TV ON TV.CODIGO = TVR.CODIGO_TABELA "
          "WHERE TVR.CODIGO_GRUPO IN ({}) AND TV.CODIGO_EMPRESA = :EMPRESA ORDER BY TVR.CODIGO_GRUPO, TVR.CODIGO";
    }
    for (size_t inicio = 0; inicio < codigos->size(); inicio += kCodigosPorComando) {
      const size_t n = std::min(kCodigosPorComando, codigos->size() - inicio);
      TComando q(t, fmt::format(fmt::runtime(base), Marcadores(n)));
      for (size_t i = 0; i < n; ++i) q.SetInt64(fmt::format("C{}", i), (*codigos)[inicio + i]);
      q.SetInteger("EMPRESA", empresa);
      if (!tabelaFisica.empty()) q.SetString("TABELA", tabelaFisica);
      q.Executar();
      while (q.Proximo()) {
        const auto par = [&](const std::string& campo, contrato::Variant v) {
          auto& p = lista->Add();
          p.Campo = campo;
          p.Valor = std::move(v);
        };
        if (tipo == "fisico") {
          for (unsigned i = 0; i < saida.size(); ++i) par(saida[i].first, Valor(q.Campo(i), saida[i].second));
        } else {
          par("CODIGO_GRUPO", Valor(q.Campo(0u), {kInteger, 0}));
          par("NOME_CAMPO", Valor(q.Campo(1u), {0, 0}));
          switch (q.Campo(2u).AsInteger()) {
            case 1: par("Valor", Valor(q.Campo(3u), {0, 0})); break;
            case 2:
            case 3:
            case 5: par("Valor", Valor(q.Campo(4u), {kInteger, 0})); break;
            case 4:
            case 8:
            case 9: par("Valor", Valor(q.Campo(5u), {kTimestamp, 0})); break;
            default: par("Valor", contrato::Variant::Nulo());
          }
        }
      }
    }
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "DesverticalizacaoSqlDinamico", false);
    c.Falhou(e);
  }
  return lista;
}

}  // namespace dbclient
