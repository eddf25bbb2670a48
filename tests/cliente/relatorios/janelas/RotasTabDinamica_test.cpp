// The integration routes' rules: the list's status and search filters (a quote in the search stays
// a letter), and per route the customers visited and not visited, each activity's partials (the
// first from the route's activation and starting odometer), the kilometres with and without a
// calibration factor, the customers out of the planned order and the report's texts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cliente/relatorios/operacionais/uRotasTabDinamica.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

namespace {

namespace rt = cliente::rotastabdinamica;
using plataforma::CodificarDataHora;
using tabelas::TipoCampo;

TEST(RotasTabDinamica, FiltrosDaLista) {
  EXPECT_EQ(rt::StatusDoTipo("Finalizados"), "FIM");
  EXPECT_EQ(rt::StatusDoTipo("Ativos"), "INI");
  EXPECT_EQ(rt::StatusDoTipo("Pendentes"), "NIN");
  EXPECT_EQ(rt::StatusDoTipo("Todos"), "");
  // The filters run by the table engine over a list with a quote in a sector's name.
  tabelas::Tabela t;
  t.CriarLocal({{.Nome = "CODIGO", .Tipo = TipoCampo::Inteiro},
                {.Nome = "STATUS", .Tipo = TipoCampo::Texto, .Tamanho = 3},
                {.Nome = "SETOR", .Tipo = TipoCampo::Texto, .Tamanho = 50},
                {.Nome = "VEICULO_IDENTIFICADOR", .Tipo = TipoCampo::Texto, .Tamanho = 150}});
  t.DefinirRegistrarAlteracoes(false);
  const struct {
    int codigo;
    const char *status, *setor, *veiculo;
  } linhas[] = {{1, "FIM", "NORTE", "030"}, {2, "INI", "D'OESTE", "031"}, {3, "FIM", "SUL", "D'OESTE"}};
  for (const auto& l : linhas) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", l.codigo);
    t.DefinirValor("STATUS", std::string(l.status));
    t.DefinirValor("SETOR", std::string(l.setor));
    t.DefinirValor("VEICULO_IDENTIFICADOR", std::string(l.veiculo));
    t.Gravar();
  }
  struct Caso {
    const char *status, *busca;
    std::vector<int> codigos;
  };
  for (const auto& c : {Caso{"FIM", "", {1, 3}}, Caso{"", "", {1, 2, 3}}, Caso{"", "D'OESTE", {2, 3}},
                        Caso{"FIM", "D'OESTE", {3}}, Caso{"INI", "03", {2}}, Caso{"", "%", {}}}) {
    SCOPED_TRACE(std::string(c.status) + "/" + c.busca);
    const auto filtro = rt::FiltroRotas(c.status, c.busca);
    t.DefinirFiltro(filtro);
    t.DefinirFiltrado(!filtro.empty());
    std::vector<int> r;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) r.push_back(static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro()));
    EXPECT_EQ(r, c.codigos);
  }
}

rt::TRegistro Registro(int64_t codigo, const char* valor, int macros, std::optional<TDateTime> quando = {}) {
  rt::TRegistro g;
  g.Codigo = codigo;
  g.CodigoRegistro = codigo;
  g.CodigoItinerario = 7;
  g.ValorRetorno = valor;
  g.TextoDescricaoRelatorio = std::string("CLIENTE ") + valor;
  g.RegistroMacro = macros;
  g.DataHora = quando;
  return g;
}

TEST(RotasTabDinamica, VisitasAtividadesEForaDeOrdem) {
  const rt::TRota rota{7, CodificarDataHora(2011, 2, 16, 7), 1000};
  // Planned A, B, C, D; visited B, then A; C has a value and no macro; D none at all.
  const std::vector<rt::TRegistro> registros = {Registro(1, "A", 2, CodificarDataHora(2011, 2, 16, 9)),
                                                Registro(2, "B", 1, CodificarDataHora(2011, 2, 16, 8, 5)),
                                                Registro(3, "C", 0), Registro(4, "", 0)};
  std::map<int64_t, std::vector<rt::TMacro>> macros;
  rt::TMacro m;
  m.CodigoRegistro = 2;
  m.DataHora = CodificarDataHora(2011, 2, 16, 8, 5);
  m.Hodometro = 1300;
  m.FatorCalibragem = 10;
  m.HodometroPulsos = 57.9;
  m.PulsosAcumulados = 1200;
  macros[2] = {m};
  rt::TMacro a1 = m, a2 = m;
  a1.CodigoRegistro = a2.CodigoRegistro = 1;
  a1.DataHora = CodificarDataHora(2011, 2, 16, 9);
  a1.Hodometro = 1500;
  a2.DataHora = CodificarDataHora(2011, 2, 16, 9, 20);
  a2.Hodometro = 1650;
  a2.FatorCalibragem.reset();
  macros[1] = {a1, a2};
  const auto r = rt::MontarRota(rota, registros, [&](int64_t c) { return macros[c]; });
  ASSERT_EQ(r.Visitados.size(), 2u);
  ASSERT_EQ(r.NaoVisitados.size(), 1u);
  EXPECT_EQ(r.NaoVisitados[0].ValorRetorno, "C") << "an empty value counts nowhere";
  ASSERT_EQ(r.Atividades.size(), 3u);
  // In the planned order, A's two then B's; each customer's first activity from the route's
  // activation and starting odometer.
  EXPECT_EQ(rt::TextoTempoParcial(r.Atividades[0].DataHoraParcial), "2:00 mim");
  EXPECT_EQ(r.Atividades[0].HodometroParcial, 500);
  EXPECT_EQ(rt::TextoTempoParcial(r.Atividades[1].DataHoraParcial), "0:20 mim");
  EXPECT_EQ(r.Atividades[1].HodometroParcial, 150);
  EXPECT_EQ(rt::TextoTempoParcial(r.Atividades[2].DataHoraParcial), "1:05 mim");
  EXPECT_EQ(r.Atividades[2].HodometroParcial, 300);
  EXPECT_EQ(rt::FormatarDistancia(r.Atividades[0].HodometroCalc), "87  Km") << "57 + (1500 - 1200) / 10";
  EXPECT_EQ(rt::FormatarDistancia(r.Atividades[1].HodometroCalc), "0  Km") << "no factor";
  EXPECT_EQ(rt::FormatarDistancia(r.Atividades[1].HodometroCalcParcial), "0  Km");
  EXPECT_EQ(rt::FormatarDistancia(r.Atividades[2].HodometroCalcParcial), "30  Km");
  EXPECT_DOUBLE_EQ(r.HodometroRel, 65) << "(1650 - 1000) / 10";
  ASSERT_EQ(r.ForaDeOrdem.size(), 2u);
  EXPECT_EQ(r.ForaDeOrdem[0].ValorRetorno, "B");
  EXPECT_EQ(r.ForaDeOrdem[1].ValorRetorno, "A");
  EXPECT_EQ(r.ForaDeOrdem[1].Descricao, "CLIENTE A");

  // In the planned order: nobody out of order; no factor anywhere: no kilometres.
  const std::vector<rt::TRegistro> emOrdem = {Registro(1, "A", 1, CodificarDataHora(2011, 2, 16, 8)),
                                              Registro(2, "B", 1, CodificarDataHora(2011, 2, 16, 9))};
  const auto o = rt::MontarRota(rota, emOrdem, [](int64_t) { return std::vector<rt::TMacro>{rt::TMacro{}}; });
  EXPECT_TRUE(o.ForaDeOrdem.empty());
  EXPECT_EQ(o.HodometroRel, 0);
  EXPECT_EQ(rt::FormatarDistancia(o.HodometroRel), "0  Km");
}

}  // namespace
