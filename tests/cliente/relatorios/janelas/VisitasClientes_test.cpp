// A vehicle's passages at one customer paired into visit rows with the driver of each moment: a
// departure before any arrival, arrival-departure-departure, two arrivals, checkpoints, and the
// roster's both ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cliente/relatorios/operacionais/uTextosVisitas.h"
#include "cliente/relatorios/operacionais/uVisitasClientes.h"
#include "plataforma/base/datahora.h"

namespace {

namespace vc = cliente::visitas;
using vc::TTipoPassagem;

TDateTime H(int h, int m = 0) { return plataforma::CodificarDataHora(2009, 5, 10, h, m); }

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
    const auto v = vc::MontarVisitas(c.passagens, "", {});
    std::vector<std::pair<TDateTime, TDateTime>> obtidas;
    for (const auto& x : v) obtidas.push_back({x.Entrada, x.Saida});
    EXPECT_EQ(obtidas, c.visitas) << c.caso;
  }
  // The departure-only row counts with a zero stay.
  const auto so = vc::MontarVisitas({{H(7), S}}, "", {});
  ASSERT_EQ(so.size(), 1u);
  EXPECT_EQ(vc::PermanenciaCliente(vc::Permanencia(so[0])), "00m00s");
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
  const auto v = vc::MontarVisitas({{H(7), TTipoPassagem::Saida}, {H(21), TTipoPassagem::Entrada}}, "", escalas);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].Motorista, "ANA");
  EXPECT_EQ(v[1].Motorista, "CARLA");
}

}  // namespace
