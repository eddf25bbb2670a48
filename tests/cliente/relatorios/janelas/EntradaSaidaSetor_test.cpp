// The sector entry and exit walk over a vehicle's history: a vehicle that never enters, one inside
// throughout, an excursion shorter than the minimum folded away (and kept with a minimum of 0), a
// short entry right before the closing, no history, and the report's texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cliente/relatorios/operacionais/uEntradaSaidaSetor.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/base/datahora.h"

namespace {

using cliente::web::GArrayLatLng;
using cliente::web::GLatLng;
using cliente::web::TAreaPontos;

namespace es = cliente::entrada_saida;
using es::TTipoEvento;

const TDateTime kInicio = plataforma::CodificarDataHora(2026, 1, 20, 8);
const TDateTime kFim = plataforma::CodificarDataHora(2026, 1, 20, 12);
constexpr TDateTime kMinuto = 1.0 / 1440;

// The sector: longitudes strictly between -46.600 and -46.590 on the street at -23.5.
bool Dentro(const GLatLng& p) { return p.Longitude > -46.600 && p.Longitude < -46.590; }

// History points along the street, one a minute from 08:01.
GArrayLatLng Historico(const std::vector<double>& longitudes) {
  GArrayLatLng a;
  int m = 1;
  for (double lng : longitudes) {
    GLatLng p;
    p.Latitude = -23.5;
    p.Longitude = lng;
    p.DataHora = kInicio + m++ * kMinuto;
    a.Items.push_back(p);
  }
  return a;
}

std::vector<std::string> Tipos(const std::vector<es::TEvento>& ev) {
  std::vector<std::string> r;
  for (const auto& e : ev) r.push_back(es::TextoTipo(e.Tipo));
  return r;
}

double SomaParciais(const std::vector<es::TEvento>& ev) {
  double s = 0;
  for (const auto& e : ev) s += e.DistanciaParcial;
  return s;
}

TEST(EntradaSaidaSetor, NuncaEntraOuSempreDentro) {
  struct Caso {
    const char* nome;
    std::vector<double> longitudes;
  } casos[] = {{"nunca entra", {-46.610, -46.605, -46.601}}, {"sempre dentro", {-46.599, -46.595, -46.591}}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto h = Historico(c.longitudes);
    const auto ev = es::Percorrer(h, Dentro, kInicio, kFim);
    EXPECT_EQ(Tipos(ev), (std::vector<std::string>{"ABERTURA", "FINALIZAçãO"}));
    // The opening's stretch is the whole track, counted outside; the closing has the totals.
    EXPECT_DOUBLE_EQ(ev[0].DistanciaParcial, h.Distancia() / 1000);
    EXPECT_NEAR(ev[0].TempoParcial, 3 * kMinuto, 1e-9);  // from the opening at 08:00 to the last point
    EXPECT_DOUBLE_EQ(ev[1].DistanciaAcumulada, h.Distancia() / 1000);
    EXPECT_NEAR(ev[1].TempoAcumulado, kFim - kInicio, 1e-9);
    const auto t = es::Totalizar(ev);
    EXPECT_EQ(t.DistanciaDentro, 0);
    EXPECT_DOUBLE_EQ(t.DistanciaFora, h.Distancia() / 1000);
  }
}

TEST(EntradaSaidaSetor, ExcursaoCurtaDobradaNaEntradaAnterior) {
  // Enters, leaves and comes back about 100 m later, leaves for good.
  const auto h = Historico({-46.602, -46.599, -46.596, -46.5895, -46.5905, -46.585, -46.580});
  const auto walk = es::Percorrer(h, Dentro, kInicio, kFim);
  const std::vector<std::string> todos = {"ABERTURA", "ENTRADA", "SAíDA", "ENTRADA", "SAíDA", "FINALIZAçãO"};
  ASSERT_EQ(Tipos(walk), todos);
  EXPECT_NEAR(walk[1].DataHora, kInicio + 2 * kMinuto, 1e-9);
  EXPECT_NEAR(walk[2].TempoAcumulado, 4 * kMinuto, 1e-9);
  EXPECT_LT(walk[2].DistanciaParcial, 0.2);

  struct Caso {
    int minimo;
    std::vector<std::string> tipos;
  } casos[] = {{0, todos}, {200, {"ABERTURA", "ENTRADA", "SAíDA", "FINALIZAçãO"}}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.minimo);
    auto ev = walk;
    es::DobrarExcursoes(ev, c.minimo / 1000.0);
    EXPECT_EQ(Tipos(ev), c.tipos);
    // Nothing is lost: the partials only move to the row before.
    EXPECT_NEAR(SomaParciais(ev), SomaParciais(walk), 1e-9);
  }
  auto ev = walk;
  es::DobrarExcursoes(ev, 0.2);
  // The entry row took the exit's and the re-entry's stretches; accumulated values stay.
  EXPECT_NEAR(ev[1].DistanciaParcial, walk[1].DistanciaParcial + walk[2].DistanciaParcial + walk[3].DistanciaParcial,
              1e-9);
  EXPECT_NEAR(ev[1].TempoParcial, walk[1].TempoParcial + walk[2].TempoParcial + walk[3].TempoParcial, 1e-9);
  EXPECT_DOUBLE_EQ(ev[2].DistanciaAcumulada, walk[4].DistanciaAcumulada);
  const auto t = es::Totalizar(ev);
  EXPECT_NEAR(t.DistanciaDentro, ev[1].DistanciaParcial, 1e-9);
  EXPECT_NEAR(t.DistanciaFora, ev[0].DistanciaParcial + ev[2].DistanciaParcial, 1e-9);
}

TEST(EntradaSaidaSetor, EntradaCurtaAntesDoFechamentoSoElaSai) {
  // The last point enters the sector: its entry row has an empty stretch.
  const auto h = Historico({-46.610, -46.605, -46.599});
  auto ev = es::Percorrer(h, Dentro, kInicio, kFim);
  ASSERT_EQ(Tipos(ev), (std::vector<std::string>{"ABERTURA", "ENTRADA", "FINALIZAçãO"}));
  es::DobrarExcursoes(ev, 0.2);
  EXPECT_EQ(Tipos(ev), (std::vector<std::string>{"ABERTURA", "FINALIZAçãO"}));
}

TEST(EntradaSaidaSetor, SemHistoricoETextos) {
  const auto ev = es::Percorrer(GArrayLatLng{}, Dentro, kInicio, kFim);
  EXPECT_EQ(Tipos(ev), (std::vector<std::string>{"Não há histórico"}));
  const auto t = es::Totalizar(ev);
  EXPECT_EQ(es::TextoDistancia(t.DistanciaDentro, 0), "0,00 Km (0,00%)");
  EXPECT_EQ(es::TextoDistancia(t.DistanciaFora, 0), "0,00 Km (0,00%)");
  EXPECT_EQ(es::TextoDistancia(1.5, 6), "1,50 Km (25,00%)");

  struct Caso {
    TDateTime duracao;
    const char* hm;
    const char* hms;
  } casos[] = {{26.0 / 24, "26h00m", "26h00m00s"},
               {(3600 + 125) / 86400.0, "01h02m", "01h02m05s"},
               {0, "00h00m", "00h00m00s"},
               {50 + 3.0 / 1440, "1200h03m", "1200h03m00s"}};
  for (const auto& c : casos) {
    EXPECT_EQ(es::TextoHorasMinutos(c.duracao), c.hm);
    EXPECT_EQ(es::TextoHorasMinutosSegundos(c.duracao), c.hms);
  }
  EXPECT_EQ(es::TextoTempo(1.0 / 24, 4.0 / 24), "01h00m (25,00%)");
  EXPECT_EQ(es::RotuloDia(plataforma::CodificarData(2026, 1, 20), 200),
            "20/01/2026 - Terça - Distância Mínima: 200 metros");
}

}  // namespace
