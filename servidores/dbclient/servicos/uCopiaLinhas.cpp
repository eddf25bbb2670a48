// Row copies of the cloning operations.
#include "servidores/dbclient/servicos/uCopiaLinhas.h"

#include <algorithm>

namespace dbclient {

using plataforma::bd::TComando;

// Reads the catalogue once per table and object, then answers from fColunas. The returned
// reference outlives later lookups, because a std::map does not move its entries on insertion.
const std::vector<std::string>& TCopiaLinhas::Colunas(const std::string& tabela) {
  auto it = fColunas.find(tabela);
  if (it != fColunas.end()) return it->second;
  std::vector<std::string> c;
  // Computed columns are left out because an INSERT cannot write to them.
  TComando q(fT,
             "SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
             "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
             "WHERE RF.RDB$RELATION_NAME = :TABELA AND F.RDB$COMPUTED_BLR IS NULL ORDER BY RF.RDB$FIELD_POSITION");
  q.SetString("TABELA", tabela);
  q.Executar();
  while (q.Proximo()) c.push_back(q.Campo(0u).AsString());
  // Thrown before the emplace, so an unknown name is never cached as a table without columns.
  if (c.empty()) throw plataforma::bd::EBancoDados("Tabela desconhecida: " + tabela);
  return fColunas.emplace(tabela, std::move(c)).first->second;
}

uint64_t TCopiaLinhas::Copiar(const std::string& tabela, const std::string& onde, const Filtro& filtro,
                              const Novos& novos, const std::vector<std::string>& somente) {
  const auto& colunas = Colunas(tabela);
  std::string lista, origem;
  std::vector<std::pair<std::string, const Valor*>> vinculos;
  for (const auto& col : colunas) {
    // A new value is looked up before somente, so it is written even for a column somente omits.
    // The first entry for a column wins.
    auto n = std::find_if(novos.begin(), novos.end(), [&](const auto& p) { return p.first == col; });
    std::string expr;
    if (n != novos.end()) {
      if (std::holds_alternative<std::nullptr_t>(n->second)) {
        expr = "NULL";
      } else {
        // The N_ prefix keeps these names apart from the filter's, such as ORIGEM in CopiarUm.
        const std::string par = "N_" + col;
        // A bare parameter in a select list has no type of its own; the cast supplies it.
        expr = std::holds_alternative<int64_t>(n->second) ? "CAST(:" + par + " AS BIGINT)"
                                                          : "CAST(:" + par + " AS VARCHAR(8191))";
        vinculos.emplace_back(par, &n->second);
      }
    } else if (somente.empty() || std::find(somente.begin(), somente.end(), col) != somente.end()) {
      expr = "O." + col;
    } else {
      continue;
    }
    lista += (lista.empty() ? "" : ", ") + col;
    origem += (origem.empty() ? "" : ", ") + expr;
  }
  // With columns CODIGO, NOME, OBS, an integer CODIGO in novos and somente {NOME}, this gives
  // (CODIGO, NOME) SELECT CAST(:N_CODIGO AS BIGINT), O.NOME.
  TComando cmd(fT,
               "INSERT INTO " + tabela + " (" + lista + ") SELECT " + origem + " FROM " + tabela + " O WHERE " + onde);
  for (const auto& [par, v] : vinculos) {
    if (const auto* i = std::get_if<int64_t>(v))
      cmd.SetInt64(par, *i);
    else
      cmd.SetString(par, std::get<std::string>(*v));
  }
  for (const auto& [par, v] : filtro) cmd.SetInt64(par, v);
  cmd.Executar();
  return cmd.LinhasAfetadas();
}

int64_t TCopiaLinhas::CopiarUm(const std::string& tabela, int64_t origem, const char* gerador, Novos novos,
                               const std::vector<std::string>& somente) {
  const int64_t chave = fT.Banco().ProximoValorGerador(fT, gerador);
  // Appended last, so novos must not already hold CODIGO: Copiar would take that earlier entry,
  // not the key returned here.
  novos.emplace_back("CODIGO", chave);
  Copiar(tabela, "O.CODIGO = :ORIGEM", {{"ORIGEM", origem}}, novos, somente);
  return chave;
}

// Reads every row before returning, so copies the caller makes while looping cannot extend the
// list.
std::vector<int64_t> TCopiaLinhas::Codigos(const std::string& sql, const Filtro& filtro) {
  std::vector<int64_t> r;
  TComando q(fT, sql);
  for (const auto& [par, v] : filtro) q.SetInt64(par, v);
  q.Executar();
  while (q.Proximo()) r.push_back(q.Campo(0u).AsInt64());
  return r;
}

}  // namespace dbclient
