/*
 * Checks and converts the texts, times and filters of the operations screens without keeping any
 * state. The address and time checks split the text with Partes and pass each piece to Numero, so
 * both refuse signs, inner blanks and empty pieces alike. Times are fractions of a day, and
 * malformed text is answered with false or no value.
 */
#include "cliente/cadastros/operacao/uRegrasOperacoes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace cliente::operacao {

namespace {

std::string_view Aparado(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

// A whole number of digits only, below `limite`.
std::optional<int> Numero(std::string_view t, int limite) {
  // Three digits at most keep the conversion far from overflow; leading zeros pass, so "007" is 7.
  if (t.empty() || t.size() > 3) return std::nullopt;
  for (char c : t)
    if (c < '0' || c > '9') return std::nullopt;
  int v = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size() || v >= limite) return std::nullopt;
  return v;
}

// The pieces are views into the caller's text and must not outlive it. There is always at least
// one, and neighbouring separators give an empty piece: "1..2" becomes "1", "" and "2".
std::vector<std::string_view> Partes(std::string_view t, char sep) {
  std::vector<std::string_view> r;
  for (std::size_t i; (i = t.find(sep)) != std::string_view::npos; t.remove_prefix(i + 1)) r.push_back(t.substr(0, i));
  r.push_back(t);
  return r;
}

}  // namespace

bool IpMacroValido(std::string_view texto) {
  if (texto.empty()) return true;
  const auto partes = Partes(texto, '.');
  if (partes.size() != 4) return false;
  for (auto p : partes)
    if (!Numero(p, 256)) return false;
  return true;
}

bool HoraValida(std::string_view texto) {
  const auto t = Aparado(texto);
  // The second test counts the blanks too: " 08:30 " has 7 characters and passes, " 08:30:00" has
  // 9 and fails.
  if ((t.size() != 5 && t.size() != 8) || texto.size() >= 9) return false;
  const auto partes = Partes(t, ':');
  if (partes.size() != (t.size() == 5 ? 2u : 3u)) return false;
  if (!Numero(partes[0], 24) || !Numero(partes[1], 60)) return false;
  return partes.size() == 2 || Numero(partes[2], 60).has_value();
}

std::optional<double> HoraDoDia(std::string_view texto) {
  // Unlike HoraValida this does not look at the length: "8:30" gives 510 / 1440, about 0.354.
  const auto partes = Partes(Aparado(texto), ':');
  if (partes.size() != 2) return std::nullopt;
  const auto h = Numero(partes[0], 24), m = Numero(partes[1], 60);
  if (!h || !m) return std::nullopt;
  return (*h * 60 + *m) / 1440.0;
}

// From 22:00 (0.9167) to 06:00 (0.25) the result is 0.25 + 1 - 0.9167 = 0.3333, eight hours.
double DuracaoPeriodo(double inicio, double fim) { return inicio < fim ? fim - inicio : fim + 1 - inicio; }

std::string HoraDoDiaTexto(double dataHora) {
  // To the nearest minute: six decimals of a day are 0.0864 s, so 8/24 stored as 0.333333 still
  // shows eight hours.
  const long long minutos = std::llround((dataHora - std::floor(dataHora)) * 1440.0) % 1440;
  // The remainder by 1440 above turns 23:59:40, which rounds up to minute 1440, into "00:00", and
  // keeps the text at five characters.
  char b[8];
  std::snprintf(b, sizeof b, "%02lld:%02lld", minutos / 60, minutos % 60);
  return b;
}

std::string DuracaoFormatada(std::optional<double> duracao) {
  if (!duracao) return "00:00";
  return HoraDoDiaTexto(std::round(*duracao * 1e6) / 1e6);
}

// Item 2 stands for 3 hours, so the window moves forward by 3 / 24 = 0.125 of a day.
double HorarioEntrada(double saida, int indiceFuso) { return saida + FusoDoIndice(indiceFuso) / 24.0; }

std::string TempoParadaAoEditar(std::string_view atual) {
  return atual.empty() ? std::string("00:02:00") : std::string(atual);
}

std::string VisualizarBaixaAoAbrir(std::string_view valor) {
  // Any other value passes unchanged, an empty one included, for which ItemVisualizarBaixa then
  // answers -1.
  return valor == "R" || valor == "A" ? std::string("I") : std::string(valor);
}

int ItemVisualizarBaixa(std::string_view valor) { return valor == "T" ? 0 : valor == "I" ? 1 : -1; }

std::vector<std::string> CodigosClonagem(const ItensClonagem& i) {
  std::vector<std::string> r;
  // The order of the pairs is the order of the answer. Without Tecnologia both "ALARMES" and
  // "TECNOLOGIA" are left out, even with Alarmes ticked.
  for (const auto& [marcado, codigo] :
       {std::pair{i.Alarmes && i.Tecnologia, "ALARMES"}, std::pair{i.Calibragem, "CALIBRAGEM"},
        std::pair{i.Periodos, "PERIODOS"}, std::pair{i.Tecnologia, "TECNOLOGIA"}, std::pair{i.Clientes, "CLIENTES"},
        std::pair{i.Referencias, "REFERENCIAS"}, std::pair{i.Rotas, "ROTAS"}, std::pair{i.Setores, "SETORES"},
        std::pair{i.Telemetria, "TELEMETRIA"}})
    if (marcado) r.emplace_back(codigo);
  return r;
}

std::string FiltroSetoresDisponiveis(const std::vector<long long>& macroSetores, std::optional<long long> tipo) {
  std::string f;
  if (macroSetores.empty()) {
    // An empty IN list is not valid SQL, hence a comparison of its own. Macro sectors 3 and 7 with
    // type 5 give "CODIGOMACROSETOR IN (3, 7) AND CODIGOTIPO = 5".
    f = "CODIGOMACROSETOR=-1";
  } else {
    f = "CODIGOMACROSETOR IN (";
    for (std::size_t i = 0; i < macroSetores.size(); ++i) f += (i ? ", " : "") + std::to_string(macroSetores[i]);
    f += ")";
  }
  if (tipo && *tipo != kTodosTiposSetor) f += " AND CODIGOTIPO = " + std::to_string(*tipo);
  return f;
}

std::vector<std::pair<std::size_t, std::size_t>> Lotes(std::size_t total, std::size_t tamanho) {
  std::vector<std::pair<std::size_t, std::size_t>> r;
  // A size of zero would never advance the loop below. 250 items in batches of 100 give [0, 100),
  // [100, 200) and [200, 250).
  if (tamanho == 0) return r;
  for (std::size_t i = 0; i < total; i += tamanho) r.emplace_back(i, std::min(total, i + tamanho));
  return r;
}

}  // namespace cliente::operacao
