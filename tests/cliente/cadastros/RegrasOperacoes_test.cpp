// The rules of the operations list and editor that need no window: the settings' checks, the
// zones, the record's defaults, the periods' durations, the cloning items, the sector narrowing
// and the alarm counters' batches.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cliente/cadastros/operacao/uRegrasOperacoes.h"

namespace {

using namespace cliente::operacao;

// Empty text is accepted, so the address is optional. Otherwise there must be four parts, none of
// them empty, and nothing is trimmed: a single trailing space refuses the address.
TEST(RegrasOperacoes, IpMacroDestinoVazioOuQuatroPartesDe0A255) {
  const struct {
    const char* ip;
    bool valido;
  } casos[] = {{"", true},
               {"127.0.0.1", true},
               {"127.255.255.255", true},
               {"127.0.0.0", true},
               {"127.0.0.256", false},
               {"127.0.1", false},
               {"127.0.0.1.5", false},
               {"127..0.1", false},
               {"a.b.c.d", false},
               {"127.0.0.1 ", false},
               {"-127.0.0.1", false},
               {"1270.0.0.1", false}};
  for (const auto& c : casos) EXPECT_EQ(IpMacroValido(c.ip), c.valido) << c.ip;
}

// Seconds are optional but the hour needs two digits, so "7:00" is refused. One leading space is
// accepted, while two leading spaces or a trailing one are not.
TEST(RegrasOperacoes, HoraDosAjustesECalibragens) {
  const struct {
    const char* texto;
    bool valida;
  } casos[] = {{"00:00", true},  {"23:59", true},  {"01:00:00", true}, {"23:59:59", true},   {" 07:00", true},
               {"24:00", false}, {"25:00", false}, {"12:60", false},   {"01:00:60", false},  {":  :", false},
               {"", false},      {"7:00", false},  {"ab:cd", false},   {"01:00:00 ", false}, {"  01:00:00", false}};
  for (const auto& c : casos) EXPECT_EQ(HoraValida(c.texto), c.valida) << '"' << c.texto << '"';
}

TEST(RegrasOperacoes, PeriodosDuracaoAtravessaMeiaNoiteEHoraInvalida) {
  const auto h = [](const char* t) { return *HoraDoDia(t); };
  // An end before the start belongs to the next day: 6/24 - 22/24 is negative, and adding one day
  // gives 8/24. Equal times make a whole day, 1.0, which the formatted text shows as "00:00"
  // because it holds only the time of day.
  EXPECT_NEAR(DuracaoPeriodo(h("22:00"), h("06:00")), 8.0 / 24, 1e-9);
  EXPECT_EQ(DuracaoFormatada(DuracaoPeriodo(h("22:00"), h("06:00"))), "08:00");
  EXPECT_NEAR(DuracaoPeriodo(h("08:00"), h("08:00")), 1.0, 1e-9);
  EXPECT_EQ(DuracaoFormatada(DuracaoPeriodo(h("08:00"), h("08:00"))), "00:00");
  EXPECT_EQ(DuracaoFormatada(DuracaoPeriodo(h("08:15"), h("12:45"))), "04:30");
  // As the database keeps it, six decimals of a day.
  EXPECT_EQ(DuracaoFormatada(0.333333), "08:00");
  EXPECT_EQ(DuracaoFormatada(std::nullopt), "00:00");
  // A stored date-time shows its time of day.
  EXPECT_EQ(HoraDoDiaTexto(46680.0 + 6.0 / 24), "06:00");
  for (const char* ruim : {"25:00", "10:61", "", "ab:00", "1000"}) EXPECT_FALSE(HoraDoDia(ruim)) << ruim;
}

// The zone value is the number of hours behind GMT, without the sign: index 2 gives 3 for
// GMT-03:00. Its summer zone is the next index, one hour less behind. The entry time is the exit
// time plus the official zone's 3 hours, which for midnight gives 03:00.
TEST(RegrasOperacoes, FusoOficialEscolheVeraoEEntradaSegueSaida) {
  const int oficial = 2;  // "(GMT-03:00)"
  EXPECT_EQ(FusoDoIndice(oficial), 3);
  EXPECT_EQ(IndiceDoFuso(3), oficial);
  EXPECT_EQ(IndiceVeraoDoOficial(oficial), 3);  // "(GMT-02:00)"
  EXPECT_EQ(FusoDoIndice(IndiceVeraoDoOficial(oficial)), 2);
  const double saida = 46680.0;  // some 20/10 at 00:00
  EXPECT_NEAR(HorarioEntrada(saida, oficial), saida + 3.0 / 24, 1e-9);
}

TEST(RegrasOperacoes, DefaultsDoRegistroAoEditarEVisualizacao) {
  EXPECT_EQ(TempoParadaAoEditar(""), "00:02:00");
  EXPECT_EQ(TempoParadaAoEditar("00:05:00"), "00:05:00");
  const struct {
    const char* guardado;
    const char* aberto;
    int item;
  } casos[] = {{"R", "I", 1}, {"A", "I", 1}, {"I", "I", 1}, {"T", "T", 0}, {"", "", -1}};
  // The stored code is converted on opening and only then mapped to its item: "R" and "A" open as
  // "I", item 1. An empty code stays empty and selects nothing, which is -1.
  for (const auto& c : casos) {
    EXPECT_EQ(VisualizarBaixaAoAbrir(c.guardado), c.aberto) << c.guardado;
    EXPECT_EQ(ItemVisualizarBaixa(VisualizarBaixaAoAbrir(c.guardado)), c.item) << c.guardado;
  }
}

TEST(RegrasOperacoes, ItensDaClonagemNaOrdemEAlarmesSoComTecnologia) {
  EXPECT_EQ(CodigosClonagem({}),
            (std::vector<std::string>{"ALARMES", "CALIBRAGEM", "PERIODOS", "TECNOLOGIA", "CLIENTES", "REFERENCIAS",
                                      "ROTAS", "SETORES", "TELEMETRIA"}));
  ItensClonagem semTecnologia;
  // Turning the technology off removes two codes, since the alarms depend on it even though their
  // own flag is still on.
  semTecnologia.Tecnologia = false;
  EXPECT_EQ(CodigosClonagem(semTecnologia),
            (std::vector<std::string>{"CALIBRAGEM", "PERIODOS", "CLIENTES", "REFERENCIAS", "ROTAS", "SETORES",
                                      "TELEMETRIA"}));
  // The flags are filled by position, in the same order as the codes, so the fourth and eighth
  // stand for TECNOLOGIA and SETORES. A member inserted in the struct would shift them without a
  // compile error.
  ItensClonagem poucos{false, false, false, true, false, false, false, true, false};
  EXPECT_EQ(CodigosClonagem(poucos), (std::vector<std::string>{"TECNOLOGIA", "SETORES"}));
}

TEST(RegrasOperacoes, SetoresDisponiveisEstreitadosAosMacroSetores) {
  // With no macro sector chosen the filter becomes a comparison with -1. Leaving the condition out
  // would offer the sectors of every macro sector, and an empty IN list is not valid SQL.
  EXPECT_EQ(FiltroSetoresDisponiveis({}), "CODIGOMACROSETOR=-1");
  EXPECT_EQ(FiltroSetoresDisponiveis({7, 3}), "CODIGOMACROSETOR IN (7, 3)");
  EXPECT_EQ(FiltroSetoresDisponiveis({7, 3}, kTodosTiposSetor), "CODIGOMACROSETOR IN (7, 3)");
  EXPECT_EQ(FiltroSetoresDisponiveis({7}, 12), "CODIGOMACROSETOR IN (7) AND CODIGOTIPO = 12");
  EXPECT_EQ(FiltroSetoresDisponiveis({}, 12), "CODIGOMACROSETOR=-1 AND CODIGOTIPO = 12");
}

TEST(RegrasOperacoes, ContadoresEmLotesDeCem) {
  using L = std::vector<std::pair<std::size_t, std::size_t>>;
  // Each pair is a half-open range, so the end of one batch is the start of the next. 250 leaves a
  // last batch of 50, an exact 100 gives no empty batch after it, and 0 gives none.
  EXPECT_EQ(Lotes(250), (L{{0, 100}, {100, 200}, {200, 250}}));
  EXPECT_EQ(Lotes(100), (L{{0, 100}}));
  EXPECT_EQ(Lotes(0), L{});
}

}  // namespace
