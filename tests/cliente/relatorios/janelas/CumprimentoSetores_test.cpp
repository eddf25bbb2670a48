// The sector fulfilment reports' rules: the burn of a sector's collection points through the
// table's filters against the corridor rule alone, the counts, the duplicates rule, each period's
// trip distance, the day label and the verification list's odometer and engine-hour texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "cliente/relatorios/operacionais/uCumprimentoSetores.h"
#include "cliente/rastreio/uQueimaCorredor.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/formatos.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using cliente::web::GArrayLatLng;
using cliente::web::GLatLng;
using cliente::web::TAreaPontos;

namespace cs = cliente::cumprimento;
using tabelas::TipoCampo;

tabelas::DefCampo Campo(const char* nome, TipoCampo tipo) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  return c;
}

struct TPonto {
  int32_t Codigo;
  int32_t Latitude, Longitude;  // micro-degrees
  int32_t Raio;
  const char* Tipo;
};

// Sector S1: ten collection points along a street, one every 0.001 degree of longitude (about
// 102 m), radius 20 m, plus a manual point that never counts.
std::vector<TPonto> SetorS1() {
  std::vector<TPonto> v;
  for (int i = 0; i < 10; ++i) v.push_back({101 + i, -23500000, -46600000 + i * 1000, 20, "DS"});
  v.push_back({200, -23500000, -46600000, 20, "DM"});
  return v;
}

struct TPacman {
  tabelas::Tabela pontos{"qryPacman"};
  tabelas::Tabela visitados{"cdsVisitados"};
  explicit TPacman(const std::vector<TPonto>& v) {
    pontos.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("TIPO", TipoCampo::Texto),
                       Campo("LATITUDE", TipoCampo::Inteiro), Campo("LONGITUDE", TipoCampo::Inteiro),
                       Campo("RAIO", TipoCampo::Inteiro), Campo("QUEIMADO", TipoCampo::Texto)});
    for (const auto& p : v) {
      pontos.Acrescentar();
      pontos.DefinirValor("CODIGO", p.Codigo);
      pontos.DefinirValor("TIPO", p.Tipo);
      pontos.DefinirValor("LATITUDE", p.Latitude);
      pontos.DefinirValor("LONGITUDE", p.Longitude);
      pontos.DefinirValor("RAIO", p.Raio);
      pontos.DefinirValor("QUEIMADO", "F");
      pontos.Gravar();
    }
    visitados.CriarLocal({Campo("Codigo", TipoCampo::Inteiro)});
  }
  // The codes the count left listed (the unburnt collection points).
  std::set<int32_t> Listados() {
    std::set<int32_t> r;
    for (pontos.Primeiro(); !pontos.Eof(); pontos.Proximo())
      r.insert(static_cast<int32_t>(pontos.ValorCampo("CODIGO").ComoInteiro()));
    return r;
  }
};

GArrayLatLng Trilha(std::vector<std::pair<double, double>> pontos) {
  GArrayLatLng a;
  for (auto [lat, lng] : pontos) {
    GLatLng p;
    p.Latitude = lat;
    p.Longitude = lng;
    a.Items.push_back(p);
  }
  return a;
}

// The corridor rule over a plain list of the same points, step by step, without the table: the
// collection points it leaves unburnt.
std::set<int32_t> NaoQueimadosSemTabela(const std::vector<TPonto>& v, const std::vector<const GArrayLatLng*>& viagens) {
  std::set<int32_t> queimados;
  for (const auto* t : viagens)
    for (int i = 1; i < t->Count(); ++i) {
      TAreaPontos area(t->Items[i - 1], t->Items[i], cliente::setores::kLarguraCorredor);
      for (const auto& p : v)
        if (!queimados.count(p.Codigo) && p.Latitude < area.LatitudeMaxima * 1e6 &&
            p.Latitude > area.LatitudeMinima * 1e6 && p.Longitude < area.LongitudeMaxima * 1e6 &&
            p.Longitude > area.LongitudeMinima * 1e6)
          area.Add(TAreaPontos::TCandidato{p.Codigo, p.Latitude / 1e6, p.Longitude / 1e6, p.Raio});
      for (int32_t c : area.Queimados()) queimados.insert(c);
    }
  std::set<int32_t> r;
  for (const auto& p : v)
    if (std::string(p.Tipo) == "DS" && !queimados.count(p.Codigo)) r.insert(p.Codigo);
  return r;
}

TEST(CumprimentoSetores, QueimaPelosFiltrosDaTabelaEContagens) {
  // A trip from half a block before the first point to about 10 m past the sixth, cut in three
  // steps; a second trip of one point; the points past the sixth stay.
  const auto ida = Trilha({{-23.5, -46.6005}, {-23.5, -46.598}, {-23.50001, -46.5965}, {-23.5, -46.5949}});
  const auto parado = Trilha({{-23.5, -46.591}});
  const auto tudo = Trilha({{-23.5, -46.6005}, {-23.5, -46.5905}});
  struct Caso {
    const char* nome;
    std::vector<const GArrayLatLng*> viagens;
    int naoCumpridos;
    double porcentagem;
  } casos[] = {
      {"seis de dez", {&ida, &parado}, 4, 60.0},
      {"sem viagens", {}, 10, 0.0},
      {"um ponto so nao queima", {&parado}, 10, 0.0},
      {"todos", {&tudo}, 0, 100.0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TPacman t(SetorS1());
    cliente::setores::QueimarCorredor(t.pontos, &t.visitados, c.viagens);
    const auto n = cs::ContarPontos(t.pontos);
    EXPECT_EQ(n.Total, 10);
    EXPECT_EQ(n.NaoCumpridos, c.naoCumpridos);
    EXPECT_EQ(n.Cumpridos(), 10 - c.naoCumpridos);
    EXPECT_DOUBLE_EQ(n.Porcentagem(), c.porcentagem);
    // The rows left listed are the unburnt collection points, the same the corridor rule leaves
    // over a plain list; each burnt point was noted once.
    EXPECT_EQ(t.Listados(), NaoQueimadosSemTabela(SetorS1(), c.viagens));
    t.pontos.DefinirFiltro("QUEIMADO = 'T'");
    EXPECT_EQ(t.visitados.QuantidadeRegistros(), t.pontos.QuantidadeRegistros());
  }
  // The six the trip passes are the first six of the street; the manual point on the first one
  // burns too, but never counts.
  TPacman t(SetorS1());
  cliente::setores::QueimarCorredor(t.pontos, &t.visitados, {&ida});
  cs::ContarPontos(t.pontos);
  EXPECT_EQ(t.Listados(), (std::set<int32_t>{107, 108, 109, 110}));
  // A sector without points: nothing to fulfil, 0 %.
  TPacman vazio({});
  const auto n = cs::ContarPontos(vazio.pontos);
  EXPECT_EQ(n.Total, 0);
  EXPECT_DOUBLE_EQ(n.Porcentagem(), 0.0);
}

TEST(CumprimentoSetores, DuplicadosFicamSoComAsExecucoesFechadas) {
  struct Caso {
    const char* nome;
    std::vector<cs::TExecucaoEscolhida> antes;
    std::vector<bool> escolhidas;
  } casos[] = {
      {"uma aberta e uma fechada", {{1, "N0000003", true}, {1, "N0000003", false}}, {false, true}},
      {"as duas abertas", {{1, "N0000003", true}, {1, "N0000003", true}}, {false, false}},
      {"uma aberta sozinha", {{1, "N0000003", true}}, {true}},
      {"outro veiculo", {{1, "N0000003", true}, {1, "N0000004", false}}, {true, true}},
      {"outro setor", {{1, "N0000003", true}, {2, "N0000003", false}}, {true, true}},
      {"a outra nao escolhida", {{1, "N0000003", true}, {1, "N0000003", false, false}}, {true, false}},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.nome);
    cs::DesmarcarDuplicados(c.antes);
    std::vector<bool> r;
    for (const auto& e : c.antes) r.push_back(e.Escolhida);
    EXPECT_EQ(r, c.escolhidas);
  }
}

TEST(CumprimentoSetores, DistanciaDeCadaPeriodoPelasSuasPecas) {
  // The first period's track cut in two pieces (1,000 m and 500 m), the second whole (2,000 m),
  // the third without a piece: each row takes its own pieces, not the piece at its position.
  EXPECT_EQ(cs::DistanciasPorPeriodo({2, 1, 0}, {1000, 500, 2000}), (std::vector<double>{1.5, 2.0, 0.0}));
  EXPECT_EQ(cs::DistanciasPorPeriodo({1, 1}, {700, 300}), (std::vector<double>{0.7, 0.3}));
}

TEST(CumprimentoSetores, RotuloDoDia) {
  EXPECT_EQ(cs::RotuloDia(plataforma::CodificarData(2026, 1, 20)), "20/01/2026 - Terça");
  EXPECT_EQ(cs::RotuloDia(plataforma::CodificarData(2026, 1, 25)), "25/01/2026 - Domingo");
  EXPECT_EQ(cs::RotuloDia(plataforma::CodificarData(2026, 1, 24)), "24/01/2026 - Sábado");
}

TEST(CumprimentoSetores, HorasDoHorimetroSemPerderHoras) {
  struct Caso {
    int64_t segundos;
    const char* texto;
  } casos[] = {{0, "00:00"}, {59, "00:00"}, {3725, "01:02"}, {360000, "100:00"}, {252000000, "70000:00"}};
  for (const auto& c : casos) EXPECT_EQ(cs::HorasMinutos(c.segundos), c.texto) << c.segundos;
}

TEST(CumprimentoSetores, LeiturasDaVerificacao) {
  struct Caso {
    const char* nome;
    cs::TLeiturasExecucao l;
    cs::TTextosLeituras t;
  } casos[] = {
      // 12,345 pulses past a setting of 100 km at 2,345 pulses, factor 10: 1,100 km.
      {"fechada", {12345, 22345, 2345, 100, 10, 3725, 7325}, {"1.100,000", "2.100,000", "01:02", "02:02"}},
      {"sem leitura final",
       {12345, 0, 2345, 100, 10, 3725, 0},
       {"1.100,000", "Não Finalizado", "01:02", "Não Finalizado"}},
      {"sem fator", {12345, 0, 2345, 100, 0, 3725, 0}, {"", "", "01:02", "00:00"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const auto t = cs::TextosLeituras(c.l);
    EXPECT_EQ(t.HodometroInicio, c.t.HodometroInicio);
    EXPECT_EQ(t.HodometroFim, c.t.HodometroFim);
    EXPECT_EQ(t.HorimetroInicio, c.t.HorimetroInicio);
    EXPECT_EQ(t.HorimetroFim, c.t.HorimetroFim);
  }
}

}  // namespace

namespace {

// The by-vehicle window's period on a day: the start at the period's time of day, the end after
// its duration, on the next day past midnight; the item text keeps 14 characters of the operation.
TEST(CumprimentoSetores, PeriodoDoDiaETextoDoPeriodo) {
  const TDateTime dia = plataforma::CodificarData(2009, 3, 17);
  const struct {
    int hora;
    double horas;
    const char* inicio;
    const char* fim;
    const char* texto;
  } casos[] = {
      {22, 8, "17/03/2009 22:00", "18/03/2009 06:00", "COLETA NOTURNA - NOITE - (22:00-06:00)"},
      {6, 8, "17/03/2009 06:00", "17/03/2009 14:00", "COLETA NOTURNA - NOITE - (06:00-14:00)"},
      {0, 24, "17/03/2009 00:00", "18/03/2009 00:00", "COLETA NOTURNA - NOITE - (00:00-00:00)"},
  };
  for (const auto& c : casos) {
    // A period's INICIO comes as a date-time whose time of day is the start.
    const TDateTime inicio = plataforma::CodificarData(1899, 12, 30) + c.hora / 24.0;
    const auto p = cs::PeriodoDoDia(dia + 0.4, inicio, c.horas / 24.0);
    EXPECT_EQ(plataforma::FormatDateTime("dd/mm/yyyy hh:nn", p.Inicio), c.inicio) << c.hora;
    EXPECT_EQ(plataforma::FormatDateTime("dd/mm/yyyy hh:nn", p.Fim), c.fim) << c.hora;
    EXPECT_EQ(cs::TextoPeriodo("COLETA NOTURNA CENTRO", "NOITE", inicio, c.horas / 24.0), c.texto) << c.hora;
  }
}

}  // namespace
