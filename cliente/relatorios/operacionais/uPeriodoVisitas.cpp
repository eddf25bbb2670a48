/*
 * Works out the periods, weekdays and region choice of the vehicle visits report from plain
 * values. VerificarPedido reads the form's texts and hands back just a message, so the parsed
 * dates and hours don't leave it. DiasDaSemana supplies the weekdays that ItinerarioNoPeriodo
 * matches weekly itineraries against in range mode. Dates are day counts with the hour as the
 * fraction, so adding 1 moves a time to the next day.
 */
#include "cliente/relatorios/operacionais/uPeriodoVisitas.h"

#include <algorithm>

#include <cmath>

#include "cliente/relatorios/comum/uPeriodoRelatorio.h"

namespace cliente::visitas {

namespace {
constexpr double kFimDoMinuto = 59.999 / 86400;
}  // namespace

TPeriodoVisita PeriodoVisitaDia(TDateTime dia, TDateTime inicio, TDateTime fim) {
  TPeriodoVisita p{std::floor(dia) + inicio, std::floor(dia) + fim};
  // Equal hours also roll over: 22:00 to 02:00 ends the next morning, and 08:00 to 08:00 lasts 24
  // hours.
  if (!(p.Fim > p.Inicio)) p.Fim += 1;
  return p;
}

TPeriodoVisita PeriodoVeiculo(TDateTime inicio, TDateTime fim) {
  TPeriodoVisita p{inicio, fim + kFimDoMinuto};
  // Compares the end as received, before the 59.999 s. Testing p.Fim instead would leave 08:00 to
  // 08:00 as one minute rather than a day and a minute.
  if (!(fim > inicio)) p.Fim += 1;
  return p;
}

std::vector<int> DiasDaSemana(TDateTime dataInicial, TDateTime dataFinal) {
  std::vector<int> r;
  const double ini = std::floor(dataInicial), fim = std::floor(dataFinal);
  // The d == ini test yields the first day even when the range is reversed. Friday to Monday gives
  // 5, 6, 0, 1.
  for (double d = ini; r.size() < 7 && (d <= fim || d == ini); ++d) r.push_back(plataforma::DiaDaSemana(d) - 1);
  return r;
}

std::string VerificarPedido(const TPedidoVisitas& p) {
  using relatorios::LerData;
  using relatorios::LerHora;
  if (p.FiltraPermanencia && !LerHora(p.Permanencia)) return "Informe permanência mínima para o relatório!";
  if (p.NoDia) {
    if (!LerData(p.DataVisita)) return "Data Inválida!";
    const auto hi = LerHora(p.HoraInicioVisita), hf = LerHora(p.HoraTerminoVisita);
    if (!hi) return "Horário de Início é inválido";
    if (!hf) return "Horário Fim é inválido";
    if (*hi > *hf) return "O horário de início não pode ser maior que o horário de fim da pesquisa";
  } else {
    const auto di = LerData(p.DataInicial), df = LerData(p.DataFinal);
    if (!di) return "Data inicial inválida!";
    if (!df) return "Data final inválida!";
    const auto hi = LerHora(p.HoraInicial), hf = LerHora(p.HoraFinal);
    if (!hi) return "Horário de Início é inválido";
    if (!hf) return "Horário Fim é inválido";
    if (*di > *df) return "Data inicial não pode ser maior do que a data final!";
    // Hours are compared just within a single date, so 22:00 on one day to 06:00 on the next
    // passes.
    if (*di == *df && *hi > *hf) return "O horário de início não pode ser maior que o horário de fim da pesquisa";
  }
  if (!p.VeiculoSelecionado) return "Selecione pelo menos um veículo para visualizar o relatório";
  return "";
}

TTipoRegioes TipoRegioesOperacao(const std::string& letra) {
  if (letra == "T") return {true, true, "", 0};
  if (letra == "R") return {true, false, "Rotas por Operação", 'R'};
  if (letra == "A") return {true, false, "Áreas por Operação", 'A'};
  if (letra == "I") return {true, false, "Itinerários por Veículo", 'I'};
  return {};
}

bool ItinerarioNoPeriodo(const TItinerarioVisita& i, const TControlesItinerario& c) {
  // Takes the day from one value and the time from the other, so a date left in an hour field has
  // no effect.
  auto juntar = [](TDateTime data, TDateTime hora) { return std::floor(data) + (hora - std::floor(hora)); };
  if (c.NoDia) {
    // Adding 6 modulo 7 equals subtracting 1 here: Sunday 1 becomes 0, Saturday 7 becomes 6.
    if (i.Semanal) return i.DiaSemana == (plataforma::DiaDaSemana(c.DataVisita) + 6) % 7;
    return juntar(c.DataVisita, c.HoraInicioVisita) <= i.Data && i.Data <= juntar(c.DataVisita, c.HoraTerminoVisita);
  }
  if (i.Semanal) {
    const auto dias = DiasDaSemana(c.DataInicial, c.DataFinal);
    return std::find(dias.begin(), dias.end(), i.DiaSemana) != dias.end();
  }
  const TDateTime fim = std::floor(c.DataInicial) < std::floor(c.DataFinal) ? juntar(c.DataFinal, c.HoraFinal)
                                                                            : juntar(c.DataFinal + 1, c.HoraFinal);
  return juntar(c.DataInicial, c.HoraInicial) <= i.Data && i.Data <= fim;
}

}  // namespace cliente::visitas
