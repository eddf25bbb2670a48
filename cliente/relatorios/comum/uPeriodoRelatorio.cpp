#include "cliente/relatorios/comum/uPeriodoRelatorio.h"

#include <cmath>

#include <fmt/format.h>

#include "cliente/base/FuncoesAuxiliares.h"

namespace cliente::relatorios {

namespace {

std::string SemBrancos(std::string_view t) {
  std::string r;
  for (char c : t)
    if (c != ' ') r += c;
  return r;
}

// Whole minutes of a time of day, rounded so that 0.999999 of a minute is the next one.
int MinutosDoDia(TDateTime hora) {
  double fracao = hora - std::floor(hora);
  int minutos = static_cast<int>(std::lround(fracao * 24 * 60));
  return minutos % (24 * 60);
}

TDateTime HoraOuZero(std::string_view texto) { return LerHora(texto).value_or(0); }

}  // namespace

std::optional<TDateTime> LerHora(std::string_view texto) {
  const std::string t = SemBrancos(texto);
  if (!ValidaHora(t)) return std::nullopt;
  if (auto h = plataforma::LerDataHora("hh:nn:ss", t)) return *h - std::floor(*h);
  auto h = plataforma::LerDataHora("hh:nn", t);
  return *h - std::floor(*h);
}

std::optional<TDateTime> LerData(std::string_view texto) {
  const std::string t = SemBrancos(texto);
  if (!ValidaData(t)) return std::nullopt;
  return plataforma::LerDataHora("dd/mm/yyyy", t);
}

std::string TextoHora(TDateTime hora) {
  const int m = MinutosDoDia(hora);
  return fmt::format("{:02}:{:02}", m / 60, m % 60);
}

TPeriodo PeriodoNoDia(TDateTime dia, std::string_view horaInicio, std::string_view horaFim) {
  const TDateTime d = std::floor(dia);
  TPeriodo p{d + HoraOuZero(horaInicio), d + HoraOuZero(horaFim)};
  if (SemBrancos(horaFim) < SemBrancos(horaInicio)) p.Fim += 1;
  return p;
}

TPeriodo PeriodoDatas(TDateTime dataInicial, std::string_view horaInicial, TDateTime dataFinal,
                      std::string_view horaFinal) {
  return {std::floor(dataInicial) + HoraOuZero(horaInicial), std::floor(dataFinal) + HoraOuZero(horaFinal)};
}

std::string MaisUmaHora(std::string_view hora) { return TextoHora(HoraOuZero(hora) + 1.0 / 24); }

std::optional<std::string> AcertarHoraFimNoDia(std::string_view horaInicio, std::string_view horaFim) {
  if (SemBrancos(horaInicio) < SemBrancos(horaFim)) return std::nullopt;
  return MaisUmaHora(horaInicio);
}

std::optional<std::string> AcertarHoraFimDatas(TDateTime dataInicial, TDateTime dataFinal, std::string_view horaInicial,
                                               std::string_view horaFinal) {
  if (std::floor(dataInicial) != std::floor(dataFinal)) return std::nullopt;
  return AcertarHoraFimNoDia(horaInicial, horaFinal);
}

std::pair<std::string, std::string> HorasPeriodoVisita(TDateTime inicio, double duracao) {
  return {TextoHora(inicio), TextoHora(inicio + duracao)};
}

TPeriodo PeriodoHoras(const THoras& h) {
  return {std::floor(h.DataInicial) + h.HoraInicial / 24.0, std::floor(h.DataFinal) + h.HoraFinal / 24.0};
}

std::string TextoFimHoras(const THoras& h, const plataforma::ConfiguracaoFormatos& f) {
  return plataforma::FormatDateTime(f.DataCurta, std::floor(h.DataFinal), f) + fmt::format(" {:02}:00", h.HoraFinal);
}

void AcertarHorasPorFim(THoras& h) {
  if (std::floor(h.DataInicial) == std::floor(h.DataFinal) && h.HoraFinal <= h.HoraInicial)
    h.HoraFinal = std::min(h.HoraInicial + 1, 24);
}

void AcertarHorasPorInicio(THoras& h) {
  if (std::floor(h.DataInicial) == std::floor(h.DataFinal) && h.HoraInicial >= h.HoraFinal)
    h.HoraInicial = std::max(h.HoraFinal - 1, 0);
}

void AcertarDatasPorInicio(THoras& h) {
  if (std::floor(h.DataInicial) > std::floor(h.DataFinal)) h.DataFinal = std::floor(h.DataInicial);
}

void AcertarDatasPorFim(THoras& h) {
  if (std::floor(h.DataFinal) < std::floor(h.DataInicial)) h.DataInicial = std::floor(h.DataFinal);
}

}  // namespace cliente::relatorios
