#pragma once
// ":NOME" parameters in the program's SQL, turned into the "?" positions Firebird takes.
#include <string>
#include <string_view>
#include <vector>

namespace plataforma::bd {

struct SqlTraduzido {
  std::string Sql;                    // the text with every parameter replaced by "?"
  std::vector<std::string> Posicoes;  // name of each "?" in order, upper case; "" for a "?" written as such
};

// Rules: a parameter is ":" followed by a letter or "_" and then letters, digits, "_" or "$";
// a name may appear more than once. Nothing inside '...' or q'{...}' literals, "..." identifiers,
// "--" and "/* */" comments is touched. In EXECUTE BLOCK only the header before the block's AS is
// translated (":X" in the body is the block's own variable), and data-definition statements
// (CREATE, ALTER, RECREATE, DROP, ...) are left as written, because their ":X" are PSQL variables.
SqlTraduzido TraduzirParametros(std::string_view sql);

}  // namespace plataforma::bd
