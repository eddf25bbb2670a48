// The telemetry report's local tables from an answer: "52" registered in seconds, each detail
// scored from its own excess rows, "Km para Ranking" in the synthetic variants only, the five event
// columns in arrival order, the placeholder excess row, the hour bands from the itinerary's start,
// and the entries' order.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cliente/relatorios/estatisticos/uMontagemTelemetria.h"
#include "contrato/ServidorDataBase_Intf.h"

namespace {

namespace sdb = ServidorDataBase_Intf;
using cliente::TMontagemTelemetria;
using cliente::TOpcoesTelemetria;
using cliente::TVarianteTelemetria;

constexpr double kHora = 1.0 / 24;
constexpr double kMinuto = kHora / 60;

void Evento(sdb::TEstatisticoDetalhes& d, const char* id, double tempo, int total, double percentual = 0,
            int peso = 0) {
  auto& e = d.GetEventos().Add();
  e.Identificador = id;
  e.Descricao = std::string("Evento ") + id;
  e.TempoTotal = tempo;
  e.Total = total;
  e.Percentual = percentual;
  e.Peso = peso;
}

// A detail analysed 2 h, 1 h 30 inside (PFV 75), with the given distance.
sdb::TEstatisticoDetalhes& Detalhe(sdb::TEstatistico& e, int64_t codigo, double km) {
  auto& d = e.GetEstatisticos().Add();
  d.Codigo = codigo;
  d.KmTotal = km;
  Evento(d, "46", 2 * kHora, 0);
  Evento(d, "48", 1.5 * kHora, 0);
  return d;
}

double Numero(tabelas::Tabela& t, const char* campo) { return t.ValorCampo(campo).ComoDecimal(); }
std::string Texto(tabelas::Tabela& t, const char* campo) { return t.ValorCampo(campo).ComoTexto(); }

TEST(MontagemTelemetria, PontuacaoPorDetalheESegundosDo52) {
  sdb::ListaEstatisticos r;
  auto& a = r.Add();
  a.CodigoVeiculo = 15;
  // First detail: 20 min registered at 10 % weight 2 (discount 13.33), and "52" of 90 seconds
  // within its allowance; second detail: no excess of its own.
  auto& d1 = Detalhe(a, 1, 80);
  Evento(d1, "50", 20 * kMinuto, 3, 10, 2);
  Evento(d1, "52", 5 * kHora, 90, 10, 1);
  Detalhe(a, 2, 80);
  TOpcoesTelemetria o;
  o.Variante = TVarianteTelemetria::Analitico;
  TMontagemTelemetria m;
  ASSERT_TRUE(m.Montar(r, o, [](const std::string&) {}));
  ASSERT_TRUE(m.cdsEstatisticos.Localizar("CODIGO", {1}));
  EXPECT_NEAR(Numero(m.cdsEstatisticos, "PFV"), 75, 1e-9);
  EXPECT_NEAR(Numero(m.cdsEstatisticos, "PONTUACAO"), 75 - 40.0 / 3, 1e-6);
  // The second detail is not discounted again for the first one's excess.
  ASSERT_TRUE(m.cdsEstatisticos.Localizar("CODIGO", {2}));
  EXPECT_NEAR(Numero(m.cdsEstatisticos, "PONTUACAO"), 75, 1e-9);
  ASSERT_TRUE(m.cdsExcessos.Localizar("IDENTIFICADOR", {"Evento 52"}));
  EXPECT_NEAR(Numero(m.cdsExcessos, "REGISTRADO"), 90.0 / 86400, 1e-12);
  EXPECT_EQ(Numero(m.cdsExcessos, "DESCONTO"), 0);
  // Rows of the first detail only: the second added no placeholder, the row had excesses.
  EXPECT_EQ(m.cdsExcessos.QuantidadeRegistros(), 2);
}

TEST(MontagemTelemetria, KmParaRankingSoNosSinteticos) {
  sdb::ListaEstatisticos r;
  auto& a = r.Add();
  a.CodigoVeiculo = 15;
  Detalhe(a, 1, 50);
  Detalhe(a, 2, 49.9);
  struct Caso {
    TVarianteTelemetria variante;
    int linhas;
  } casos[] = {{TVarianteTelemetria::Sintetico, 1},
               {TVarianteTelemetria::SinteticoPorRanking, 1},
               {TVarianteTelemetria::Analitico, 2}};
  TMontagemTelemetria m;
  for (const auto& c : casos) {
    TOpcoesTelemetria o;
    o.Variante = c.variante;
    o.KmRanking = 50;
    ASSERT_TRUE(m.Montar(r, o, [](const std::string&) {}));
    EXPECT_EQ(m.cdsEstatisticos.QuantidadeRegistros(), c.linhas) << static_cast<int>(c.variante);
  }
  // Above every detail: the entry is there, no statistics row, nothing to print.
  TOpcoesTelemetria o;
  o.KmRanking = 100;
  EXPECT_FALSE(m.Montar(r, o, [](const std::string&) {}));
  EXPECT_EQ(m.cdsVeiculos.QuantidadeRegistros(), 1);
  EXPECT_FALSE(m.Montar(sdb::ListaEstatisticos(), o, [](const std::string&) {}));
}

TEST(MontagemTelemetria, ColunasDeEventosPlaceholderEFaixas) {
  sdb::ListaEstatisticos r;
  auto& a = r.Add();
  a.CodigoVeiculo = 15;
  a.DataHoraInicio = 46000 + 7.5 * kHora;
  auto& d = Detalhe(a, 1, 10);
  Evento(d, "50", 12 * kMinuto, 3);
  Evento(d, "28", 1 * kHora, 2);
  Evento(d, "38", 1 * kHora, 1);
  for (double m : {18.0, 0.0, 12.0, 6.0}) {
    auto& f = d.GetFaixaHorarioMov().Add();
    f.Minimo = m * kHora;
  }
  auto& b = r.Add();
  b.CodigoVeiculo = 16;
  b.GetEstatisticos().Add().Codigo = 2;
  TOpcoesTelemetria o;
  o.Variante = TVarianteTelemetria::SinteticoPorEventos;
  o.Escolhidos = {"28", "50"};
  o.FormatarDuracao = [](double dias) { return std::to_string(std::lround(dias * 1440)) + " min"; };
  TMontagemTelemetria m;
  ASSERT_TRUE(m.Montar(r, o, [](const std::string&) {}));
  ASSERT_TRUE(m.cdsEstatisticos.Localizar("CODIGO", {1}));
  // "50" arrived first: column 1; "38" was not chosen.
  EXPECT_EQ(Texto(m.cdsEstatisticos, "EVENTO_1_DESCRICAO"), "Evento 50");
  EXPECT_EQ(Texto(m.cdsEstatisticos, "EVENTO_1_VALOR"), "3 x");
  EXPECT_EQ(Texto(m.cdsEstatisticos, "EVENTO_1_TEMPOTOTAL"), "12 min");
  EXPECT_EQ(Texto(m.cdsEstatisticos, "EVENTO_2_DESCRICAO"), "Evento 28");
  EXPECT_EQ(Texto(m.cdsEstatisticos, "EVENTO_3_DESCRICAO"), "");
  // The detail without events: one placeholder row, no name, count 0, nothing registered.
  m.cdsExcessos.DefinirFiltro("PK = 1");
  m.cdsExcessos.DefinirFiltrado(true);
  ASSERT_EQ(m.cdsExcessos.QuantidadeRegistros(), 1);
  m.cdsExcessos.Primeiro();
  EXPECT_EQ(Texto(m.cdsExcessos, "IDENTIFICADOR"), "");
  EXPECT_EQ(m.cdsExcessos.ValorCampo("TOTAL").ComoInteiro(), 0);
  EXPECT_TRUE(m.cdsExcessos.ValorCampo("REGISTRADO").Nulo());
  // Bands from the itinerary's 07:30: 12:00, 18:00, 00:00, 06:00.
  std::vector<long> horas;
  for (m.cdsFaixaHorarioMov.Primeiro(); !m.cdsFaixaHorarioMov.Eof(); m.cdsFaixaHorarioMov.Proximo())
    horas.push_back(std::lround(Numero(m.cdsFaixaHorarioMov, "MINIMO") * 24));
  EXPECT_EQ(horas, (std::vector<long>{12, 18, 0, 6}));
}

TEST(MontagemTelemetria, OrdemDasEntradas) {
  sdb::ListaEstatisticos r;
  const struct {
    int veiculo;
    const char* pai;
    double km;
  } entradas[] = {{1, "B", 30}, {2, "A", 10}, {3, "B", 20}, {4, "A", 40}};
  for (const auto& e : entradas) {
    auto& a = r.Add();
    a.CodigoVeiculo = e.veiculo;
    a.Codigo_Pai = e.pai;
    Detalhe(a, e.veiculo, e.km);
  }
  auto ordem = [&](TOpcoesTelemetria o) {
    TMontagemTelemetria m;
    EXPECT_TRUE(m.Montar(r, o, [](const std::string&) {}));
    std::vector<int> v;
    for (m.cdsVeiculos.Primeiro(); !m.cdsVeiculos.Eof(); m.cdsVeiculos.Proximo())
      v.push_back(static_cast<int>(m.cdsVeiculos.ValorCampo("CODIGO").ComoInteiro()));
    return v;
  };
  TOpcoesTelemetria o;
  EXPECT_EQ(ordem(o), (std::vector<int>{1, 2, 3, 4}));
  o.Ordenacao = "KMTOTAL";
  EXPECT_EQ(ordem(o), (std::vector<int>{2, 3, 1, 4}));
  o.Decrescente = true;
  EXPECT_EQ(ordem(o), (std::vector<int>{4, 1, 3, 2}));
  // The linked ranking: by parent, then the ordering value (descending here) within each parent.
  o.Variante = TVarianteTelemetria::RankingDadosVinculados;
  EXPECT_EQ(ordem(o), (std::vector<int>{4, 2, 1, 3}));
}

}  // namespace
