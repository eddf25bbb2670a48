// The itinerary list's rules: calculated columns, kind dispatch, the vehicle data check and the
// printouts' texts.
#include "cliente/roteirizacao/uItinerarioBrowse.h"

#include <gtest/gtest.h>

namespace {

using namespace cliente::roteirizacao::uItinerarioBrowse;

TEST(ItinerarioBrowse, ColunasCalculadas) {
  // This start falls on a Monday, yet day 3 must give "Toda Quarta": a stored weekday wins over
  // the start date, which shows only when there is no weekday.
  const TDateTime inicio = plataforma::CodificarDataHora(2026, 12, 21, 7, 30);
  struct {
    std::optional<int> dia;
    // Weekdays count from 0 for Sunday to 6 for Saturday. A number outside that range gives an
    // empty text and does not fall back to the date.
    const char* esperado;
  } casos[] = {{0, "Todo Domingo"}, {3, "Toda Quarta"}, {6, "Todo Sábado"}, {7, ""}, {-1, ""}, {{}, "21/12/2026"}};
  for (const auto& c : casos) EXPECT_EQ(DataPrevista(c.dia, inicio), c.esperado);
  EXPECT_TRUE(Roteirizado("T"));
  EXPECT_FALSE(Roteirizado("F"));
  EXPECT_EQ(SimNao("T"), "Sim");
  EXPECT_EQ(SimNao(""), "Não");
  EXPECT_EQ(RotuloVeiculo("030", "CCC0030", "TOCO"), "[030] CCC0030 - TOCO");
}

TEST(ItinerarioBrowse, AberturaPorTipo) {
  for (const char* t : {"R", "D", "S"}) EXPECT_EQ(AberturaPorTipo(t), TAbertura::Roteirizador) << t;
  for (const char* t : {"U", "I"}) EXPECT_EQ(AberturaPorTipo(t), TAbertura::RoteirizadorUrbano) << t;
  // The kind is matched whole, so "DD" opens nothing although "D" opens the planner.
  for (const char* t : {"", "X", "DD"}) EXPECT_EQ(AberturaPorTipo(t), TAbertura::Nada) << t;
}

// A consumption or speed of 0 counts as missing: the costs and the summary divide by them.
TEST(ItinerarioBrowse, DadosDoVeiculo) {
  struct {
    std::optional<double> consumo, velocidade;
    bool faltam;
  } casos[] = {{4.5, 60, false}, {{}, 60, true}, {4.5, {}, true}, {0, 60, true}, {4.5, 0, true}, {-1, 60, true}};
  // A missing value prints as -99 in a failure message, which keeps it apart from the 0 and -1
  // cases.
  for (const auto& c : casos)
    EXPECT_EQ(FaltamDadosVeiculo(c.consumo, c.velocidade), c.faltam)
        << c.consumo.value_or(-99) << " " << c.velocidade.value_or(-99);
}

TEST(ItinerarioBrowse, TextosDaImpressao) {
  EXPECT_EQ(HoraRelatorio(plataforma::CodificarDataHora(2026, 12, 21, 8, 30)), "08h30m");
  // Seconds are dropped, not rounded: 23:05:59 stays 23h05m.
  EXPECT_EQ(HoraRelatorio(plataforma::CodificarHora(23, 5, 59)), "23h05m");
  EXPECT_EQ(PermanenciaRelatorio(plataforma::CodificarHora(8, 30, 0)), "08h30m");
  EXPECT_EQ(PermanenciaRelatorio(plataforma::CodificarHora(1, 0, 0)), "01h00m");
  // Below one hour the stay switches to minutes and seconds, so 45 minutes reads 45m00s and not
  // 00h45m.
  EXPECT_EQ(PermanenciaRelatorio(plataforma::CodificarHora(0, 45, 0)), "45m00s");
  EXPECT_EQ(PermanenciaRelatorio(plataforma::CodificarHora(0, 59, 59)), "59m59s");

  // The 85-character limit applies to the text between the parentheses, including the space after
  // the street. 90 letters make 91 characters and are cut, while 84 letters make exactly 85 and
  // stay whole. The number depends on the street: with an empty street, 5 is not printed.
  const std::string rua90(90, 'R');
  struct {
    const char* nome;
    std::string rua;
    int numero;
    const char* bairro;
    const char* cidade;
    const char* estado;
    std::string esperado;
  } casos[] = {
      {"every part", "RUA A", 12, "CENTRO", "SÃO PAULO", "SP", "(RUA A, 12 CENTRO  SÃO PAULO - SP)"},
      {"number 0 left out", "RUA A", 0, "CENTRO", "SÃO PAULO", "SP", "(RUA A CENTRO  SÃO PAULO - SP)"},
      {"no district, no city or state", "RUA A", 5, "", "", "", "(RUA A, 5 )"},
      {"only the state", "", 5, "", "", "SP", "(  - SP)"},
      {"nothing", "", 0, "", "", "", "()"},
      {"a 90-character street", rua90, 0, "", "", "", "(" + std::string(85, 'R') + " ... )"},
      {"85 characters exactly: no cut", std::string(84, 'R'), 0, "", "", "", "(" + std::string(84, 'R') + " )"},
      // Characters, not bytes: an accented street of 90 letters keeps 85 whole ones.
      {"accented",
       [] {
         // In UTF-8 this letter takes two bytes, so a cut at byte 85 would keep 42 letters and
         // half of the next.
         std::string s;
         for (int i = 0; i < 90; ++i) s += "Ã";
         return s;
       }(),
       0, "", "", "",
       [] {
         std::string s = "(";
         for (int i = 0; i < 85; ++i) s += "Ã";
         return s + " ... )";
       }()},
  };
  for (const auto& c : casos)
    EXPECT_EQ(LinhaEndereco(c.rua, c.numero, c.bairro, c.cidade, c.estado), c.esperado) << c.nome;
}

}  // namespace

namespace {

// The search text is folded because it is compared with a column that holds descriptions without
// accents.
TEST(ItinerarioBrowse, FiltroDasLocalidades) {
  using cliente::roteirizacao::uItinerarioBrowse::DobrarAcentos;
  using cliente::roteirizacao::uItinerarioBrowse::FiltroLocalidades;
  EXPECT_EQ(DobrarAcentos("São Bernardo, Brasília, AÇÃO, Über"), "Sao Bernardo, Brasilia, ACAO, Uber");
  struct Caso {
    int estado;
    const char* texto;
    const char* filtro;
  };
  // State -1 adds no state condition, and text that is blank once trimmed adds no description
  // condition; with neither, the filter is empty. The doubled backslashes are C++ escapes, so the
  // SQL holds one: a typed 50% becomes 50\% followed by the closing wildcard.
  const Caso casos[] = {
      {-1, "", ""},
      {-1, "   ", ""},
      {25, "", "(CODIGOESTADO = 25)"},
      {-1, " São ", "(DESCRICAOSEMACENTO LIKE '%Sao%' ESCAPE '\\')"},
      {25, "Santo", "(CODIGOESTADO = 25) AND (DESCRICAOSEMACENTO LIKE '%Santo%' ESCAPE '\\')"},
      // A quote stays inside the literal.
      {-1, "O'BRIEN", "(DESCRICAOSEMACENTO LIKE '%O''BRIEN%' ESCAPE '\\')"},
      // The user's % is a plain character.
      {-1, "50%", "(DESCRICAOSEMACENTO LIKE '%50\\%%' ESCAPE '\\')"},
  };
  for (const auto& c : casos) EXPECT_EQ(FiltroLocalidades(c.estado, c.texto), c.filtro) << c.texto;
}

}  // namespace
