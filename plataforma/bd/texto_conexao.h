#pragma once
// The ".con" connection text of the database programs and what it turns into.
#include <string>
#include <string_view>

namespace plataforma::bd {

// Role the database programs connect with when their connection text asks for one.
inline constexpr std::string_view kRolePadrao = "tervia";

// What a connection text holds:
//   FIB?Server=<host>;DATABASE=<path>;USERID=<user>;PASSWORD=<password>;CHARSET...[;ROLE...]
// Keywords are found without regard to case; values are taken as written (the path trimmed of
// blanks). A keyword that is missing leaves its value empty.
struct DadosTextoConexao {
  std::string Servidor;  // host as written; may carry "/port"; empty means embedded access
  std::string Caminho;
  std::string Usuario;
  std::string Senha;
  bool UsaRole = false;  // ";ROLE" appears somewhere after the first character
};

DadosTextoConexao LerTextoConexao(std::string_view texto);

}  // namespace plataforma::bd
