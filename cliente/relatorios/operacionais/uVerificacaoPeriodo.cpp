#include "cliente/relatorios/operacionais/uVerificacaoPeriodo.h"

#include <cmath>

#include "cliente/relatorios/comum/uPeriodoRelatorio.h"

namespace cliente::periodos {

namespace {

TPeriodoVerificado Falha(const char* mensagem, const char* campo) { return {mensagem, campo}; }

}  // namespace

TPeriodoVerificado VerificarDia(const std::string& dia, const std::string& horaInicio, const std::string& horaFim,
                                bool recusarHorasIguais) {
  const auto d = relatorios::LerData(dia);
  if (!d) return Falha("Data Inválida!", "edtDataVisita");
  const auto hi = relatorios::LerHora(horaInicio);
  if (!hi) return Falha("Horário de Início é inválido", "EdtHoraInicioVisita");
  const auto hf = relatorios::LerHora(horaFim);
  if (!hf) return Falha("Horário Fim é inválido", "EdtHoraTerminoVisita");
  if (recusarHorasIguais && *hi == *hf)
    return Falha("Hora inicial não pode ser igual à hora final.", "EdtHoraTerminoVisita");
  TPeriodoVerificado r;
  r.Inicio = std::floor(*d) + *hi;
  r.Fim = std::floor(*d) + (*hi > *hf ? 1 : 0) + *hf;
  return r;
}

TPeriodoVerificado VerificarFaixa(const std::string& dataInicial, const std::string& horaInicial,
                                  const std::string& dataFinal, const std::string& horaFinal, bool recusarHorasIguais) {
  const auto di = relatorios::LerData(dataInicial);
  if (!di) return Falha("Data inicial inválida!", "edtDataInicial");
  const auto hi = relatorios::LerHora(horaInicial);
  if (!hi) return Falha("Horário de Início é inválido", "EdtHoraInicial");
  const auto df = relatorios::LerData(dataFinal);
  if (!df) return Falha("Data final inválida!", "edtDataFinal");
  const auto hf = relatorios::LerHora(horaFinal);
  if (!hf) return Falha("Horário Fim é inválido", "EdtHoraFinal");
  if (*di > *df) return Falha("Data inicial não pode ser maior do que a data final!", "edtDataInicial");
  if (recusarHorasIguais && *hi == *hf) return Falha("Hora inicial não pode ser igual à hora final.", "EdtHoraFinal");
  if (*di == *df && *hi > *hf)
    return Falha("O horário de início não pode ser maior que o horário de fim da pesquisa", "EdtHoraInicial");
  TPeriodoVerificado r;
  r.Inicio = std::floor(*di) + *hi;
  r.Fim = std::floor(*df) + *hf;
  return r;
}

}  // namespace cliente::periodos
