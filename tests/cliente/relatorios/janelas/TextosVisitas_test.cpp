// The visit reports' printed texts: intervals with the distance run, the three kinds of stay (a day
// or more keeps its whole hours), the customers' total, the weekday and the cut address.
#include <gtest/gtest.h>

#include "cliente/relatorios/operacionais/uTextosVisitas.h"
#include "plataforma/base/datahora.h"

namespace {

namespace vt = cliente::visitas;

// A TDateTime counts days, so the seconds are summed and divided by 86400; the 3600.0 keeps the
// sum a double, so the fraction survives. Hours may pass 24: Dur(26, 1) is 93660 / 86400, about
// 1.084 days.
TDateTime Dur(int h, int m, int s = 0) { return (h * 3600.0 + m * 60 + s) / 86400; }

// The texts differ in their padding and in what nothing looks like: a missing departure is empty
// for a vehicle or history stay but "00m00s" for a customer, and a total of zero is "00s".
TEST(TextosVisitas, IntervaloEPermanencias) {
  const TDateTime t0 = plataforma::CodificarDataHora(2009, 5, 10, 8);
  // The texts are computed while the table is built. The last case lies 0.4 ms below ten minutes,
  // so cutting to whole seconds instead of rounding would print 00h09m59s.
  const struct {
    const char* caso;
    std::string texto, esperado;
  } casos[] = {
      {"1 h 05 min with 2,300 m", vt::TextoIntervalo(2300, Dur(1, 5)), "2,30 km em 01h05m"},
      {"12 min 30 s with 800 m", vt::TextoIntervalo(800, Dur(0, 12, 30)), "800 m em 12m30s"},
      {"no history between the rows", vt::TextoIntervalo(0, Dur(0, 40)), "(*) em 40m00s"},
      {"a day and two hours", vt::TextoIntervalo(1500, Dur(26, 1)), "1,50 km em 26h01m"},
      {"no interval", vt::TextoIntervalo(800, 0), ""},
      {"vehicle stay of 26 h 3 min", vt::PermanenciaVeiculo(t0, t0 + Dur(26, 3)), "26h03m00s"},
      {"vehicle stay of 45 min 10 s", vt::PermanenciaVeiculo(t0, t0 + Dur(0, 45, 10)), "00h45m10s"},
      {"vehicle stay without departure", vt::PermanenciaVeiculo(t0, 0), ""},
      {"vehicle stay negative", vt::PermanenciaVeiculo(t0, t0 - Dur(0, 1)), ""},
      {"customer stay of 126 h 05 min", vt::PermanenciaCliente(Dur(126, 5)), "126h05m"},
      {"customer stay of 2 h 05 min", vt::PermanenciaCliente(Dur(2, 5)), "2h05m"},
      {"customer stay of 5 min 9 s", vt::PermanenciaCliente(Dur(0, 5, 9)), "05m09s"},
      {"customer visit without departure", vt::PermanenciaCliente(0), "00m00s"},
      {"customer total of 126 h 05 min", vt::TotalPermanencia(Dur(126, 5), 1), "126h05m00s"},
      {"customer total of 2 h 05 min 09 s", vt::TotalPermanencia(Dur(2, 5, 9), 3), "02h05m09s"},
      {"customer total below an hour", vt::TotalPermanencia(Dur(0, 5, 9), 1), "05m09s"},
      {"customer total without visits", vt::TotalPermanencia(0, 0), "00s"},
      {"history stay of 26 h 05 min", vt::PermanenciaHistorico(t0, t0 + Dur(26, 5)), "26h05m"},
      {"history stay of 2 h 05 min", vt::PermanenciaHistorico(t0, t0 + Dur(2, 5)), "02h05m"},
      {"history stay of 12 min 30 s", vt::PermanenciaHistorico(t0, t0 + Dur(0, 12, 30)), "12m30s"},
      {"history stay without departure", vt::PermanenciaHistorico(t0, 0), ""},
      {"a stay a millisecond short of its second", vt::PermanenciaVeiculo(t0, t0 + Dur(0, 10) - 0.0004 / 86400),
       "00h10m00s"},
  };
  for (const auto& c : casos) EXPECT_EQ(c.texto, c.esperado) << c.caso;
}

TEST(TextosVisitas, DiaDaSemanaEEndereco) {
  EXPECT_EQ(vt::DiaSemanaAbreviado(plataforma::CodificarData(2009, 5, 10)), "Dom");
  EXPECT_EQ(vt::DiaSemanaAbreviado(plataforma::CodificarData(2009, 5, 11)), "Seg");
  EXPECT_EQ(vt::DiaSemanaAbreviado(plataforma::CodificarData(2009, 5, 16)), "Sáb");
  const std::string cem(100, 'a');
  // The limit counts only the text that is kept: 85 characters stay and the five of " ... " come
  // on top, its trailing space included.
  EXPECT_EQ(vt::Reticencias(cem, 85), std::string(85, 'a') + " ... ");
  // A text exactly at the limit comes back unchanged, without the dots.
  EXPECT_EQ(vt::Reticencias(std::string(85, 'a'), 85), std::string(85, 'a'));
  // In UTF-8 each "ã" takes two bytes, so a cut at 85 bytes would keep 42 letters and half of the
  // next one.
  std::string acentos;
  for (int i = 0; i < 90; ++i) acentos += "ã";
  std::string cortado;
  for (int i = 0; i < 85; ++i) cortado += "ã";
  EXPECT_EQ(vt::Reticencias(acentos, 85), cortado + " ... ") << "whole characters";
}

TEST(TextosVisitas, MomentosEAlarmes) {
  const TDateTime t = plataforma::CodificarDataHora(2009, 5, 10, 8, 5, 9);  // a Sunday
  EXPECT_EQ(vt::MomentoVisitaVeiculo(t), "Dom 10/05 08h05m09s");
  // Zero means no moment and must give an empty text, not the calendar's base date.
  EXPECT_EQ(vt::MomentoVisitaVeiculo(0), "");
  EXPECT_EQ(vt::MomentoHistorico(t), "10/05 -> 08h05m");
  EXPECT_EQ(vt::MomentoHistorico(0), "");
  // A zero speed drops the whole "(Vel=...)" part. Unlike MomentoHistorico, no space follows the
  // arrow here.
  EXPECT_EQ(vt::AlarmeHistorico("Porta", t, 0), "- Porta : 10/05 ->08h05m");
  EXPECT_EQ(vt::AlarmeHistorico("Porta", t, 45), "- Porta : 10/05 ->08h05m (Vel=45 km/h)");
}

}  // namespace
