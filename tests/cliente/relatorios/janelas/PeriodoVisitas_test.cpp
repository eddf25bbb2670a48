// The vehicle visits' period rules: a visit period across midnight, the vehicle's end with its
// whole final minute, the weekdays of a range, and the checks of "Visualizar" in their order.
#include <gtest/gtest.h>

#include <vector>

#include "cliente/relatorios/operacionais/uPeriodoVisitas.h"
#include "plataforma/base/datahora.h"

namespace {

namespace vp = cliente::visitas;
using plataforma::CodificarData;
using plataforma::CodificarDataHora;
using plataforma::CodificarHora;

// Checks the visit rules as plain functions over dates, hours and typed texts. Periods are built
// from a day and two hours, a request is checked and answered with a message, and itineraries are
// kept or dropped by the controls' period. Weekdays run from 0 for Sunday to 6 for Saturday, and
// both the weekday list and the itinerary filter rely on that numbering.
TEST(PeriodoVisitas, PeriodosEDiasDaSemana) {
  const TDateTime dia = CodificarData(2009, 5, 10);
  {
    const auto p = vp::PeriodoVisitaDia(dia, CodificarHora(22, 0, 0), CodificarHora(2, 0, 0));
    EXPECT_DOUBLE_EQ(p.Inicio, CodificarDataHora(2009, 5, 10, 22));
    EXPECT_DOUBLE_EQ(p.Fim, CodificarDataHora(2009, 5, 11, 2)) << "22:00-02:00 ends the next day";
  }
  {
    const auto p = vp::PeriodoVisitaDia(dia, CodificarHora(8, 0, 0), CodificarHora(17, 0, 0));
    EXPECT_DOUBLE_EQ(p.Fim, CodificarDataHora(2009, 5, 10, 17));
  }
  {
    const auto p = vp::PeriodoVeiculo(CodificarDataHora(2009, 5, 10, 8), CodificarDataHora(2009, 5, 12, 10, 30));
    EXPECT_NEAR(p.Fim, CodificarDataHora(2009, 5, 12, 10, 30, 59, 999), 1e-9) << "10:30 stores 10:30:59.999";
  }
  {
    const auto p = vp::PeriodoVeiculo(CodificarDataHora(2009, 5, 10, 8), CodificarDataHora(2009, 5, 10, 8));
    EXPECT_NEAR(p.Fim, CodificarDataHora(2009, 5, 11, 8, 0, 59, 999), 1e-9) << "08:00 to 08:00 ends a day later";
  }
  // Friday 08/05/2009 to the next Tuesday.
  EXPECT_EQ(vp::DiasDaSemana(CodificarData(2009, 5, 8), CodificarData(2009, 5, 12)), (std::vector<int>{5, 6, 0, 1, 2}));
  EXPECT_EQ(vp::DiasDaSemana(CodificarData(2009, 5, 8), CodificarData(2009, 5, 17)).size(), 7u) << "ten days";
  EXPECT_EQ(vp::DiasDaSemana(CodificarData(2009, 5, 8), CodificarData(2009, 5, 1)), (std::vector<int>{5}));
}

TEST(PeriodoVisitas, VerificacoesEmOrdem) {
  // NoDia is not set here, so this request relies on its default to be the day form; faixa copies
  // it and switches to the range form. Both must pass as they stand, because each failing case
  // below is one of them with a field or two changed.
  vp::TPedidoVisitas dia;
  dia.DataVisita = "10/05/2009";
  dia.HoraInicioVisita = "08:00";
  dia.HoraTerminoVisita = "17:00";
  dia.VeiculoSelecionado = true;
  vp::TPedidoVisitas faixa = dia;
  faixa.NoDia = false;
  faixa.DataInicial = faixa.DataFinal = "10/05/2009";
  faixa.HoraInicial = "08:00";
  faixa.HoraFinal = "08:00";
  // The request is taken by value, so a change made for one case never reaches the next.
  const auto com = [](vp::TPedidoVisitas p, auto mudar) {
    mudar(p);
    return vp::VerificarPedido(p);
  };
  // An empty message means the request is accepted. Where two fields are wrong, the expected text
  // shows which check runs first: a missing minimum permanence is reported before the date "x",
  // and an empty final date before the hour "x". Hours are compared only when both dates are
  // equal: 09:00 to 08:00 fails on 10/05 alone but passes from 10/05 to 11/05, and equal hours
  // pass.
  const struct {
    const char* caso;
    std::string mensagem, esperada;
  } casos[] = {
      {"a sound day", vp::VerificarPedido(dia), ""},
      {"a sound range with equal hours", vp::VerificarPedido(faixa), ""},
      {"no vehicle", com(dia, [](auto& p) { p.VeiculoSelecionado = false; }),
       "Selecione pelo menos um veículo para visualizar o relatório"},
      {"a visit period of 22:00 for 4 h",
       com(dia, [](auto& p) { p.HoraInicioVisita = "22:00", p.HoraTerminoVisita = "02:00"; }),
       "O horário de início não pode ser maior que o horário de fim da pesquisa"},
      {"the permanence before anything", com(dia, [](auto& p) { p.FiltraPermanencia = true, p.DataVisita = "x"; }),
       "Informe permanência mínima para o relatório!"},
      {"a day that is not a date", com(dia, [](auto& p) { p.DataVisita = "31/02/2009"; }), "Data Inválida!"},
      {"a bad end hour", com(dia, [](auto& p) { p.HoraTerminoVisita = "25:00"; }), "Horário Fim é inválido"},
      {"a range ending before it starts", com(faixa, [](auto& p) { p.DataInicial = "11/05/2009"; }),
       "Data inicial não pode ser maior do que a data final!"},
      {"one date, hours reversed", com(faixa, [](auto& p) { p.HoraInicial = "09:00"; }),
       "O horário de início não pode ser maior que o horário de fim da pesquisa"},
      {"two dates, hours reversed", com(faixa, [](auto& p) { p.DataFinal = "11/05/2009", p.HoraInicial = "09:00"; }),
       ""},
      {"a bad final date before the hours", com(faixa, [](auto& p) { p.DataFinal = "", p.HoraInicial = "x"; }),
       "Data final inválida!"},
  };
  for (const auto& c : casos) EXPECT_EQ(c.mensagem, c.esperada) << c.caso;
}

TEST(PeriodoVisitas, RegioesEItinerarios) {
  // "I" fixes the kind and hides the choice, "T" shows the choice and leaves the kind at 0, and a
  // code such as "X" reports through Muda that nothing changes.
  EXPECT_EQ(vp::TipoRegioesOperacao("I").Titulo, "Itinerários por Veículo");
  EXPECT_EQ(vp::TipoRegioesOperacao("I").Tipo, 'I');
  EXPECT_FALSE(vp::TipoRegioesOperacao("I").MostrarEscolha);
  EXPECT_TRUE(vp::TipoRegioesOperacao("T").MostrarEscolha);
  EXPECT_EQ(vp::TipoRegioesOperacao("T").Tipo, 0) << "the user chooses";
  EXPECT_FALSE(vp::TipoRegioesOperacao("X").Muda);

  // "No período de" from Friday 08/05/2009 to the next Tuesday: weekly itineraries of days 5, 6, 0, 1, 2.
  vp::TControlesItinerario faixa;
  faixa.NoDia = false;
  faixa.DataInicial = CodificarData(2009, 5, 8);
  faixa.DataFinal = CodificarData(2009, 5, 12);
  // Sets the limit for dated itineraries on the last day. Weekly ones are judged by weekday alone,
  // so the hour does not affect the loop below.
  faixa.HoraFinal = CodificarHora(10, 0, 0);
  std::vector<int> ficam;
  for (int d = 0; d < 7; ++d)
    if (vp::ItinerarioNoPeriodo({true, d, 0}, faixa)) ficam.push_back(d);
  // In ascending order because the loop tries days 0 to 6, not because the period starts on a
  // Sunday.
  EXPECT_EQ(ficam, (std::vector<int>{0, 1, 2, 5, 6}));
  EXPECT_TRUE(vp::ItinerarioNoPeriodo({false, 0, CodificarDataHora(2009, 5, 12, 10)}, faixa)) << "end included";
  // The end is the exact 10:00, so 10:01 is already outside.
  EXPECT_FALSE(vp::ItinerarioNoPeriodo({false, 0, CodificarDataHora(2009, 5, 12, 10, 1)}, faixa));

  // NoDia keeps its default here, so the visit date and its two hours decide instead of the range
  // fields.
  vp::TControlesItinerario dia;
  dia.DataVisita = CodificarData(2009, 5, 10);  // Sunday
  dia.HoraInicioVisita = CodificarHora(8, 0, 0);
  dia.HoraTerminoVisita = CodificarHora(17, 0, 0);
  // For a weekly itinerary the weekday counts and the date, 0 here, is ignored; a dated one works
  // the other way round.
  EXPECT_TRUE(vp::ItinerarioNoPeriodo({true, 0, 0}, dia));
  EXPECT_FALSE(vp::ItinerarioNoPeriodo({true, 1, 0}, dia));
  EXPECT_TRUE(vp::ItinerarioNoPeriodo({false, 0, CodificarDataHora(2009, 5, 10, 8)}, dia)) << "start included";
  EXPECT_FALSE(vp::ItinerarioNoPeriodo({false, 0, CodificarDataHora(2009, 5, 10, 18)}, dia));
}

}  // namespace
