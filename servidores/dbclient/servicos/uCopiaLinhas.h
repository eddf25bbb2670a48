#pragma once
// Copies rows of the system's own tables inside one transaction, for the cloning operations: an
// INSERT ... SELECT per call, every column carried over unchanged (or only the columns named),
// except those given new values. Table and column names are the program's own; the columns are
// read from the database's catalogue; every value is a bound parameter.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "plataforma/bd/banco.h"

namespace dbclient {

class TCopiaLinhas {
public:
  using Valor = std::variant<std::nullptr_t, int64_t, std::string>;
  using Novos = std::vector<std::pair<std::string, Valor>>;
  using Filtro = std::vector<std::pair<std::string, int64_t>>;

  explicit TCopiaLinhas(plataforma::bd::TTransacao& t) : fT(t) {}

  // Copies the rows of `tabela` that `onde` (a condition of ours with :NAMED integer
  // parameters) selects. `somente` empty: every column; otherwise only those (the others take
  // the table's defaults). Rows copied.
  uint64_t Copiar(const std::string& tabela, const std::string& onde, const Filtro& filtro, const Novos& novos,
                  const std::vector<std::string>& somente = {});
  // One row (CODIGO = origem) under a new key from `gerador`; answers the new key.
  int64_t CopiarUm(const std::string& tabela, int64_t origem, const char* gerador, Novos novos,
                   const std::vector<std::string>& somente = {});
  // The first column of a query of ours, as integers, in its order.
  std::vector<int64_t> Codigos(const std::string& sql, const Filtro& filtro);

  plataforma::bd::TTransacao& Transacao() { return fT; }

private:
  const std::vector<std::string>& Colunas(const std::string& tabela);

  plataforma::bd::TTransacao& fT;
  std::map<std::string, std::vector<std::string>> fColunas;
};

}  // namespace dbclient
