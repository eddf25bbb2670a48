// The processing server's settings (clamps and write-backs), its switches, and the street rules
// of the route thread.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "plataforma/config/ini.h"
#include "servidores/processos/uDMPrincipal.h"
#include "servidores/processos/uProcessarRotas.h"
#include "tests/suporte/tabela_configuracao.h"

using namespace processos;
using plataforma::config::ArquivoIni;

namespace {

using CasoConfig = teste::CasoConfiguracao<TConfiguracoesProcessos>;
using teste::V;

// The class adds nothing of its own; it gives the table below a suite name and a parameter type. A
// new setting is covered by adding a case, not a test body.
class ConfiguracaoProcessos : public ::testing::TestWithParam<CasoConfig> {};

TEST_P(ConfiguracaoProcessos, LeCorrigeEGravaComoAsRegrasDizem) {
  // Each case brings the text of a settings file and a check. The check receives both the settings
  // that were read and the file afterwards, because a corrected value may or may not be written
  // back, and the two have to be asserted apart.
  teste::VerificarCaso(GetParam(), "proc_config", [](ArquivoIni& ini) { return LerConfiguracoes(ini); });
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ConfiguracaoProcessos,
    ::testing::Values(CasoConfig{"DeltaAcimaDe300", "[CONFIGURACAO]\nDeltaFimColeta=500\n",
                                 [](auto& c, auto& i) {
                                   // The upper limit applies only in memory: 500 is used as 300
                                   // while the file keeps what the operator typed.
                                   EXPECT_EQ(c.DeltaFimColeta, 300);
                                   EXPECT_EQ(V(i, "CONFIGURACAO", "DeltaFimColeta"), "500");  // not written back
                                 }},
                      CasoConfig{"DeltaNegativo", "[CONFIGURACAO]\nDeltaFimColeta=-20\n",
                                 [](auto& c, auto& i) {
                                   // Below the range the correction is also stored, so -20 becomes
                                   // 0 in both places.
                                   EXPECT_EQ(c.DeltaFimColeta, 0);
                                   EXPECT_EQ(V(i, "CONFIGURACAO", "DeltaFimColeta"), "0");
                                 }},
                      CasoConfig{"ArquivoVazioGravaOsPadroes", "",
                                 [](auto& c, auto& i) {
                                   // With no keys at all, reading fills in the defaults and also
                                   // writes them, so the file ends up listing the settings that
                                   // can be edited.
                                   EXPECT_EQ(c.DeltaFimColeta, 0);
                                   EXPECT_EQ(V(i, "CONFIGURACAO", "DeltaFimColeta"), "0");
                                   EXPECT_EQ(c.IdentificadorServidor, "PROC01");
                                   EXPECT_EQ(c.MaxPeriodicosProcessados, 1300);
                                   EXPECT_EQ(c.TempoMinimoEsperaLimpezaPeriodico, 5);
                                   EXPECT_EQ(V(i, "PERIODICOS", "MinutosEntreLimpeza"), "5");
                                   EXPECT_TRUE(c.ReprocessarAlarmesPeriodicos);
                                   // Only the presence of these keys is checked, not their text.
                                   EXPECT_TRUE(V(i, "CONFIGURACAO", "ReprocessarAlarmesPeriodicos").has_value());
                                   EXPECT_TRUE(V(i, "Integracao", "KRD").has_value());
                                   EXPECT_EQ(V(i, "CONFIGURACAO", "RoleBD"), "processos");
                                   EXPECT_EQ(c.TempoLimiteParadaSeg, 10);
                                   // A missing level falls back to stError. That differs from an
                                   // unknown word, which leaves the level empty in a later case.
                                   EXPECT_EQ(c.NivelLog, stError);
                                   EXPECT_EQ(c.UsuariosAplicacao, (std::vector<std::string>{"aplicacao"}));
                                   EXPECT_FALSE(c.FazerRequisicaoGeoCode);
                                 }},
                      CasoConfig{"DiasSemMotoristaAbaixoDe7", "[Alarmes]\nQtde_Dias_Alarmes_Sem_Motorista=3\n",
                                 [](auto& c, auto& i) {
                                   // Here both limits are written back, 3 as 7 and 120 as 90 in
                                   // the next case, unlike DeltaFimColeta, whose upper correction
                                   // stays in memory.
                                   EXPECT_EQ(c.Qtde_Dias_Alarmes_Sem_Motorista, 7);
                                   EXPECT_EQ(V(i, "Alarmes", "Qtde_Dias_Alarmes_Sem_Motorista"), "7");
                                 }},
                      CasoConfig{"DiasSemMotoristaAcimaDe90", "[Alarmes]\nQtde_Dias_Alarmes_Sem_Motorista=120\n",
                                 [](auto& c, auto& i) {
                                   EXPECT_EQ(c.Qtde_Dias_Alarmes_Sem_Motorista, 90);
                                   EXPECT_EQ(V(i, "Alarmes", "Qtde_Dias_Alarmes_Sem_Motorista"), "90");
                                 }},
                      CasoConfig{"LimpezaAcimaDe40",
                                 "[PERIODICOS]\nMinutosEntreLimpeza=60\nMinutosEntreVerificacao=9\n",
                                 [](auto& c, auto& i) {
                                   // The cleaning interval follows the DeltaFimColeta pattern: 60
                                   // is used as 40 and left in the file, while the next case
                                   // raises 2 to 5 and stores it. The check interval has its own
                                   // ceiling, so 9 becomes 5.
                                   EXPECT_EQ(c.TempoMinimoEsperaLimpezaPeriodico, 40);
                                   EXPECT_EQ(V(i, "PERIODICOS", "MinutosEntreLimpeza"), "60");
                                   EXPECT_EQ(c.TempoMaximoEsperaPeriodico, 5);
                                 }},
                      CasoConfig{"LimpezaAbaixoDe5", "[PERIODICOS]\nMinutosEntreLimpeza=2\nMinutosEntreVerificacao=0\n",
                                 [](auto& c, auto& i) {
                                   EXPECT_EQ(c.TempoMinimoEsperaLimpezaPeriodico, 5);
                                   EXPECT_EQ(V(i, "PERIODICOS", "MinutosEntreLimpeza"), "5");
                                   // Zero is a valid choice here and must not be raised to a
                                   // minimum.
                                   EXPECT_EQ(c.TempoMaximoEsperaPeriodico, 0);  // the 15-second rule
                                 }},
                      CasoConfig{"SecaoPeriodicoAntigaMigra", "[PERIODICO]\nSIMULTANEOS=800\n",
                                 [](auto& c, auto& i) {
                                   // The value from the old section is already in force on the
                                   // same read that moves it. The old section is then removed, so
                                   // later reads find one source only.
                                   EXPECT_EQ(c.MaxPeriodicosProcessados, 800);
                                   EXPECT_EQ(V(i, "PERIODICOS", "SIMULTANEOS"), "800");
                                   EXPECT_FALSE(i.ExisteSecao("PERIODICO"));
                                 }},
                      CasoConfig{"NivelDeLogDesconhecido", "[Log]\nLevel=qualquer\n",
                                 [](auto& c, auto&) { EXPECT_FALSE(c.NivelLog.has_value()); }},
                      CasoConfig{"NivelDeLogWarning", "[Log]\nLevel=stWarning\n",
                                 [](auto& c, auto&) { EXPECT_EQ(c.NivelLog, stWarning); }},
                      CasoConfig{"ItinerarioTimeOutAbaixoDe5", "[ITINERARIO]\nTimeOut=3\n",
                                 [](auto& c, auto&) { EXPECT_EQ(c.ItinerarioTempoTimeout, 5); }},
                      CasoConfig{"UsuariosDaAplicacao",
                                 "[ActiveMQ]\nUsuariosAplicacao= norvale , dbclient\n[GeoCode]\nHabilitado=1\n",
                                 [](auto& c, auto&) {
                                   // The list is split at commas and the blanks around each name
                                   // are dropped; a name kept with its blanks would not equal the
                                   // one it is compared with.
                                   EXPECT_EQ(c.UsuariosAplicacao, (std::vector<std::string>{"norvale", "dbclient"}));
                                   EXPECT_TRUE(c.FazerRequisicaoGeoCode);
                                 }}),
    teste::NomeDoCaso());

TEST(Disponibilidade, LigadoSoComTMaiusculoEChavesAusentesGravadasComoF) {
  struct Caso {
    const char* texto;
    bool setores, rotas;
  } casos[] = {
      {"", false, false},
      {"[HABILITADO]\nSetores=t\nRotas=T\n", false, true},
      {"[HABILITADO]\nSetores=T\nRotas=F\n", true, false},
  };
  const auto pasta = teste::PastaTemporaria("proc_habilitado");
  int n = 0;
  for (const auto& c : casos) {
    // Each case gets its own file, because reading writes the missing keys and a shared file would
    // carry them into the next case.
    const auto arq = pasta / ("c" + std::to_string(n++) + ".dat");
    {
      // The inner block closes the stream, and so flushes the text, before LerDisponibilidade
      // opens the same file.
      std::ofstream f(arq);
      f << c.texto;
    }
    const auto d = LerDisponibilidade(arq);
    EXPECT_EQ(d.Setores, c.setores) << c.texto;
    EXPECT_EQ(d.Rotas, c.rotas) << c.texto;
    // The file is opened again from disk, so the check sees what was really saved and not values
    // held in memory.
    ArquivoIni salvo(arq);
    EXPECT_TRUE(salvo.ExisteChave("HABILITADO", "Setores"));
    EXPECT_TRUE(salvo.ExisteChave("HABILITADO", "Rotas"));
  }
}

TPontoRota P(double lat, double lon) {
  TPontoRota p;
  p.Latitude = lat;
  p.Longitude = lon;
  return p;
}

TEST(RegrasDeRua, PontoMedioEPerpendiculares) {
  // Two points: their midpoint.
  const auto m = PontoRuaPrincipal({P(-23.0, -46.0), P(-23.002, -46.004)});
  EXPECT_DOUBLE_EQ(m.Latitude, -23.001);
  EXPECT_DOUBLE_EQ(m.Longitude, -46.002);
  // The two perpendicular points lie about 27 m from the segment's end, on both sides.
  const auto b = P(-23.001, -46.0);
  // The second argument is the end around which the two points are placed; the first only gives
  // the direction of the segment.
  const auto pp = pontosPerpendiculares(P(-23.0, -46.0), b);
  ASSERT_EQ(pp.size(), 2u);
  // Distances are in kilometres, so this accepts 24 to 30 m.
  for (const auto& p : pp) EXPECT_NEAR(distancia(p, b), 0.027, 0.003);
  // Two points on the same side would lie almost on top of each other. On opposite sides they are
  // about 2 × 27 = 54 m apart, which is what the 0.05 bound proves.
  EXPECT_GT(distancia(pp[0], pp[1]), 0.05);
  // The total is the sum of consecutive legs, and these two are equal steps along the equator. A
  // single point has no leg and gives exactly 0.
  EXPECT_NEAR(distanciaTotal({P(0, 0), P(0, 1), P(0, 2)}), 2 * distancia(P(0, 0), P(0, 1)), 1e-9);
  EXPECT_EQ(distanciaTotal({P(0, 0)}), 0);
}

// The start of a segment normally inherits the end cross street of the one before, as in MesmaRua
// and OutraRua. When the segment's own street is that cross street, the vehicle has turned into
// it, so the start becomes the street it came from: RUA B entered from RUA A starts at RUA A.
TEST(RegrasDeRua, TransversalInicialVemDoTrechoAnterior) {
  struct Caso {
    const char* nome;
    std::string ruaAnterior, fimAnterior, rua;
    std::vector<TPontoRota> pontosAnterior, pontos;
    std::string inicioEsperado, fimAnteriorEsperado;
  };
  const std::vector<TPontoRota> reta = {P(0, 0), P(0.001, 0)};
  // In the two "SEM NOME" rows both point lists end at the shared point (0.001, 0), and the
  // previous segment runs straight along latitude. The far point (0.002, 0.0001) lies about 6
  // degrees off that line, which counts as going straight on; (0.001, 0.001) lies at 90 degrees,
  // which counts as a turn into another street.
  const Caso casos[] = {
      {"MesmaRua", "RUA A", "RUA X", "RUA A", reta, reta, "RUA X", "RUA X"},
      {"EntrouNaTransversal", "RUA A", "RUA B", "RUA B", reta, reta, "RUA A", "RUA B"},
      {"OutraRua", "RUA A", "RUA X", "RUA C", reta, reta, "RUA X", "RUA X"},
      // "SEM NOME" entered from the previous end cross street: at a shallow turn both names go,
      // at a sharp one the start is the previous street.
      {"SemNomePoucoAngulo",
       "RUA A",
       "SEM NOME",
       "SEM NOME",
       {P(0, 0), P(0.001, 0)},
       {P(0.002, 0.0001), P(0.001, 0)},
       "",
       ""},
      {"SemNomeAnguloFechado",
       "RUA A",
       "SEM NOME",
       "SEM NOME",
       {P(0, 0), P(0.001, 0)},
       {P(0.001, 0.001), P(0.001, 0)},
       "RUA A",
       "SEM NOME"},
  };
  for (const auto& c : casos) {
    // The function works on neighbours inside the vector, so two segments are the least that can
    // show it. It is called with index 1, since the first segment has none before it to take a
    // name from.
    std::vector<TTrechoRota> t(2);
    t[0].Rua = c.ruaAnterior;
    t[0].Fim = c.fimAnterior;
    t[0].ListaPontos = c.pontosAnterior;
    t[1].Rua = c.rua;
    t[1].ListaPontos = c.pontos;
    t[1].Sequencia = 2;
    DefinirTransversaisIniciais(t, 1);
    EXPECT_EQ(t[1].Inicio, c.inicioEsperado) << c.nome;
    // The call may also change the previous segment, so its end is checked too: in the shallow
    // turn "SEM NOME" is cleared there, and in the other rows it must stay as it was.
    EXPECT_EQ(t[0].Fim, c.fimAnteriorEsperado) << c.nome;
  }
}

}  // namespace
