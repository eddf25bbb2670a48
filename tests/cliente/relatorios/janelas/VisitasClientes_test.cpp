// A vehicle's passages at one customer paired into visit rows with the driver of each moment: a
// departure before any arrival, arrival-departure-departure, two arrivals, checkpoints, and the
// roster's both ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cliente/relatorios/operacionais/uTextosVisitas.h"
#include "cliente/relatorios/operacionais/uVisitasClientes.h"
#include "plataforma/base/datahora.h"

namespace {

namespace vc = cliente::visitas;
using vc::TTipoPassagem;

// Expected times and passages come from this same call, so they can be compared with exact
// equality.
TDateTime H(int h, int m = 0) { return plataforma::CodificarDataHora(2009, 5, 10, h, m); }

// A later departure replaces the one of a visit that has an arrival (10:00 over 09:00), but a row
// made of a departure alone is not extended: the next departure opens another row. A second
// arrival leaves the first visit open, its departure 0, and a checkpoint neither opens nor closes
// one.
TEST(VisitasClientes, PassagensEmVisitas) {
  const auto E = TTipoPassagem::Entrada, S = TTipoPassagem::Saida, C = TTipoPassagem::CheckPoint;
  const struct {
    const char* caso;
    std::vector<vc::TPassagem> passagens;
    std::vector<std::pair<TDateTime, TDateTime>> visitas;  // arrival, departure
  } casos[] = {
      {"a departure before any arrival", {{H(7), S}, {H(8), E}, {H(9), S}}, {{0, H(7)}, {H(8), H(9)}}},
      {"arrival, departure, departure: the second departure", {{H(8), E}, {H(9), S}, {H(10), S}}, {{H(8), H(10)}}},
      {"two arrivals", {{H(8), E}, {H(9), E}}, {{H(8), 0}, {H(9), 0}}},
      {"a checkpoint between", {{H(8), E}, {H(8, 30), C}, {H(9), S}}, {{H(8), H(9)}}},
      {"two departures alone", {{H(8), S}, {H(9), S}}, {{0, H(8)}, {0, H(9)}}},
  };
  for (const auto& c : casos) {
    // No driver and an empty roster, so that only the pairing is under test.
    const auto v = vc::MontarVisitas(c.passagens, "", {});
    std::vector<std::pair<TDateTime, TDateTime>> obtidas;
    for (const auto& x : v) obtidas.push_back({x.Entrada, x.Saida});
    EXPECT_EQ(obtidas, c.visitas) << c.caso;
  }
  // The departure-only row counts with a zero stay.
  const auto so = vc::MontarVisitas({{H(7), S}}, "", {});
  // With Entrada at 0, a plain subtraction would count the whole date as the stay, some 39,943
  // days.
  ASSERT_EQ(so.size(), 1u);
  EXPECT_EQ(vc::PermanenciaCliente(vc::Permanencia(so[0])), "00m00s");
  // Five days are 120 h and 365 minutes are 6 h 05 min, together 126h05m.
  const auto longa = vc::MontarVisitas({{H(8), E}, {H(8) + 5 + (6 * 60 + 5) / 1440.0, S}}, "", {});
  EXPECT_EQ(vc::PermanenciaCliente(vc::Permanencia(longa[0])), "126h05m");
}

TEST(VisitasClientes, MotoristaPelaEscala) {
  const std::vector<vc::TEscala> escalas = {{"ANA", H(6), H(8)}, {"BRUNO", H(8), H(12)}, {"CARLA", H(20), H(23)}};
  EXPECT_EQ(vc::MotoristaNoMomento("", escalas, H(6)), "ANA") << "the start included";
  EXPECT_EQ(vc::MotoristaNoMomento("", escalas, H(8)), "BRUNO") << "both cover: the last wins";
  EXPECT_EQ(vc::MotoristaNoMomento("", escalas, H(12)), "BRUNO") << "the end included";
  EXPECT_EQ(vc::MotoristaNoMomento("", escalas, H(13)), "") << "nobody";
  EXPECT_EQ(vc::MotoristaNoMomento("DIEGO", escalas, H(7)), "DIEGO") << "the vehicle's own driver";
  // A visit takes the driver of its arrival; a row without one falls back on its departure, here
  // 07:00 in ANA's shift.
  const auto v = vc::MontarVisitas({{H(7), TTipoPassagem::Saida}, {H(21), TTipoPassagem::Entrada}}, "", escalas);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].Motorista, "ANA");
  EXPECT_EQ(v[1].Motorista, "CARLA");
}

TEST(VisitasClientes, RelatorioPorClienteComTotais) {
  const auto E = TTipoPassagem::Entrada, S = TTipoPassagem::Saida;
  vc::TLugarVisitado c1{1, "C1", "12.345", "RUA UM", "CENTRO", "CIDADE", "SP", 12, {}};
  vc::TLugarVisitado c2{2, "C2", "", "RUA DOIS", "", "", "", 0, {}};
  vc::TVeiculoVisitas a{10, "AAA1111", "N0000010", "CAMINHAO A", "", {{"ANA", H(0), H(23)}}, {}};
  vc::TVeiculoVisitas b{11, "BBB2222", "N0000011", "CAMINHAO B", "", {}, {}};
  // c1 is reused: its passages are set, copied into a.Lugares, then replaced before b receives its
  // own copy. Moving these lines would give both vehicles the same passages.
  c1.Passagens = {{H(8), E}, {H(8) + 5 + (6 * 60 + 5) / 1440.0, S}};
  a.Lugares = {c1, c2};
  c1.Passagens = {{H(7), S}};
  b.Lugares = {c1, c2};
  // Rows come out by customer, then by vehicle: C1 by a, C1 by b, and one placeholder for C2.
  const auto r = vc::MontarRelatorioVisitas({a, b}, H(6));
  ASSERT_EQ(r.Clientes.size(), 2u);
  // Empty fields and a zero number vanish together with their labels and separators, as C2's
  // reference shows.
  EXPECT_EQ(r.Clientes[0].Referencia, "C1  CNPJ : 12.345  RUA UM,  12 CENTRO - CIDADE - SP");
  EXPECT_EQ(r.Clientes[1].Referencia, "C2  RUA DOIS");
  ASSERT_EQ(r.Visitas.size(), 3u);
  EXPECT_EQ(r.Visitas[0].Motorista, "ANA");
  EXPECT_EQ(r.Visitas[1].CodigoVeiculo, 11);
  EXPECT_EQ(r.Visitas[1].Entrada, 0) << "the departure alone";
  EXPECT_EQ(r.Visitas[2].Detalhe, "Nenhum registro de passagem") << "C2, visited by none, once";
  EXPECT_EQ(r.Visitas[2].CodigoCliente, 2);
  // The placeholder has no passage to date it, so it takes the day of the moment passed in, with
  // the six hours cut off.
  EXPECT_EQ(r.Visitas[2].Data, std::floor(H(6)));
  // C2's placeholder row is in the list yet counts as no visit; C1's second row adds a visit but
  // no time.
  const auto t1 = vc::TotalCliente(r.Visitas, 1), t2 = vc::TotalCliente(r.Visitas, 2);
  EXPECT_EQ(t1.Visitas, 2) << "the departure-only row counts";
  EXPECT_EQ(vc::TotalPermanencia(t1.Permanencia, t1.Visitas), "126h05m00s");
  EXPECT_EQ(t2.Visitas, 0);
  EXPECT_EQ(vc::TotalPermanencia(t2.Permanencia, t2.Visitas), "00s");
}

}  // namespace
