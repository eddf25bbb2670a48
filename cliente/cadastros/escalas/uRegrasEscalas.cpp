/*
 * Does the month arithmetic and the text checks behind the roster dialogs, without any state. The
 * calendar functions rest on the weekday column of day 1, so finding a day's cell and finding a
 * cell's day undo each other. Times travel as fractions of a day, which ProgramacaoDias can add
 * straight to a date. The dialogs choose the field to focus by words in the messages returned
 * here, so rewording a message touches them too.
 */
#include "cliente/cadastros/escalas/uRegrasEscalas.h"

#include <fmt/format.h>

#include <array>
#include <cmath>

#include "plataforma/base/texto.h"

namespace cliente::escalas {

namespace {

// Digits only: a sign or an inner blank gives nothing. At most nine digits are read, so v stays
// within an int.
std::optional<int> Inteiro(std::string_view texto) {
  const std::string t = plataforma::Aparar(texto);
  if (t.empty() || t.size() > 9) return std::nullopt;
  int v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Column of the first day: 0 Sunday .. 6 Saturday.
int ColunaPrimeiroDia(int ano, int mes) { return plataforma::DiaDaSemana(plataforma::CodificarData(ano, mes, 1)) - 1; }

}  // namespace

std::string NomeMes(int mes) {
  static const std::array<const char*, 12> nomes = {"Janeiro",  "Fevereiro", "Março",    "Abril",
                                                    "Maio",     "Junho",     "Julho",    "Agosto",
                                                    "Setembro", "Outubro",   "Novembro", "Dezembro"};
  return mes >= 1 && mes <= 12 ? nomes[static_cast<size_t>(mes - 1)] : "";
}

int DiasNoMes(int ano, int mes) {
  static const std::array<int, 12> dias = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mes < 1 || mes > 12) return 0;
  // 2000 is a leap year and 1900 is not.
  const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
  return mes == 2 && bissexto ? 29 : dias[static_cast<size_t>(mes - 1)];
}

CelulaCalendario PosicaoDia(int ano, int mes, int dia) {
  // With day 1 on a Wednesday (column 3), day 10 gives n = 12: row 1, column 5, a Friday.
  const int n = ColunaPrimeiroDia(ano, mes) + dia - 1;
  return {n / 7, n % 7};
}

int LinhasCalendario(int ano, int mes) { return PosicaoDia(ano, mes, DiasNoMes(ano, mes)).Linha + 1; }

int DiaNaCelula(int ano, int mes, int linha, int coluna) {
  const int dia = linha * 7 + coluna - ColunaPrimeiroDia(ano, mes) + 1;
  return dia >= 1 && dia <= DiasNoMes(ano, mes) ? dia : 0;
}

std::optional<double> LerHorario(std::string_view entrada) {
  const std::string aparado = plataforma::Aparar(entrada);
  const std::string_view texto = aparado;
  const auto p = texto.find(':');
  if (p == std::string_view::npos) return std::nullopt;
  const auto h = Inteiro(texto.substr(0, p)), m = Inteiro(texto.substr(p + 1));
  // The minutes need exactly two characters: "8:30" passes, "8:5" does not.
  if (!h || !m || *h > 23 || *m > 59 || texto.size() - p - 1 != 2) return std::nullopt;
  return (*h * 60 + *m) / 1440.0;
}

std::string FormatarHorario(double fracao) {
  // Rounding absorbs the division's error, and the remainder turns a value that rounds up to 1440
  // into 00:00.
  const long minutos = std::lround(fracao * 1440.0) % 1440;
  return fmt::format("{:02}:{:02}", minutos / 60, minutos % 60);
}

std::optional<std::string> ConferirProgramacao(const std::set<int>& dias, std::string_view inicio,
                                               std::string_view duracao) {
  if (dias.empty()) return "Ao menos um dia deve ser selecionado";
  if (!LerHorario(inicio)) return "O campo \"Início Turno\" deve ser preenchido com um horário válido";
  if (!LerHorario(duracao)) return "O campo \"Duração\" deve ser preenchido com um horário válido";
  return std::nullopt;
}

void SelecionarPares(std::set<int>& dias, int ano, int mes, bool pares) {
  for (int d = pares ? 2 : 1; d <= DiasNoMes(ano, mes); d += 2) dias.insert(d);
}

std::vector<std::pair<TDateTime, TDateTime>> ProgramacaoDias(int ano, int mes, const std::set<int>& dias, double inicio,
                                                             double duracao) {
  std::vector<std::pair<TDateTime, TDateTime>> r;
  for (int d : dias) {
    // Day 31 kept in the set gives no row in a 30-day month.
    if (d < 1 || d > DiasNoMes(ano, mes)) continue;
    const TDateTime comeco = plataforma::CodificarData(ano, mes, d) + inicio;
    // 22:00 plus 08:00 adds up to 1.25 days, so the row ends at 06:00 on the next day.
    r.emplace_back(comeco, comeco + duracao);
  }
  return r;
}

std::optional<std::string> ConferirEscala(std::string_view ano, int mes, std::string_view descricao) {
  if (!Inteiro(ano)) return "O campo \"Ano\" deve ser preenchido";
  if (mes < 1 || mes > 12) return "O campo \"Mês\" deve ser preenchido";
  if (plataforma::Aparar(descricao).empty()) return "O campo \"Descrição\" deve ser preenchido.";
  return std::nullopt;
}

}  // namespace cliente::escalas
