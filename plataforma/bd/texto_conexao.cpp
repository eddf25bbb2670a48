#include "plataforma/bd/texto_conexao.h"

#include <string>

namespace plataforma::bd {
namespace {

std::string MaiusculasAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::string AparaEspacos(std::string_view s) {
  const auto ini = s.find_first_not_of(' ');
  if (ini == std::string_view::npos) return {};
  const auto fim = s.find_last_not_of(' ');
  return std::string(s.substr(ini, fim - ini + 1));
}

// The value between the end of `inicio` and the start of `fim` (first occurrences). Empty when
// either is missing or they are out of order: a text without a keyword must not connect to
// something half-read.
std::string Entre(std::string_view texto, const std::string& maiusc, std::string_view inicio, std::string_view fim,
                  size_t deslocamentoExtra = 0) {
  const auto a = maiusc.find(inicio);
  const auto b = maiusc.find(fim);
  if (a == std::string::npos || b == std::string::npos) return {};
  const size_t ini = a + inicio.size() + deslocamentoExtra;
  if (b < ini) return {};
  return std::string(texto.substr(ini, b - ini));
}

}  // namespace

DadosTextoConexao LerTextoConexao(std::string_view texto) {
  const std::string m = MaiusculasAscii(texto);
  DadosTextoConexao d;
  // The marker is followed by a seven-character keyword ("Server=") before the host.
  d.Servidor = Entre(texto, m, "FIB?", ";DATABASE=", 7);
  d.Caminho = AparaEspacos(Entre(texto, m, ";DATABASE=", ";USERID="));
  d.Usuario = Entre(texto, m, ";USERID=", ";PASSWORD=");
  d.Senha = Entre(texto, m, ";PASSWORD=", ";CHARSET");
  const auto r = m.find(";ROLE");
  d.UsaRole = r != std::string::npos && r > 0;
  return d;
}

}  // namespace plataforma::bd
