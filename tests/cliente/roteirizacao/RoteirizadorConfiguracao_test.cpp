// The route planner settings read back from the dialog's edits, and the template's speed rows
// copied into the itinerary's table.
#include "cliente/roteirizacao/uRoteirizadorConfiguracao.h"

#include <gtest/gtest.h>

namespace {

using namespace cliente::roteirizacao::uRoteirizadorConfiguracao;

// The values fill the struct in its declaration order: start, end, tolerance, maximum wait,
// default stay, then the two search limits. All seven read correctly, so a test can spoil one and
// leave the rest valid.
TTextosConfiguracao Padrao() { return {"07:00", "20:00", "00:05", "00:30", "00:15", "3", "2"}; }

TEST(RoteirizadorConfiguracao, ValoresLidos) {
  const TLeitura r = LerConfiguracao(Padrao());
  // Stops the test here on a refusal, since the lines below dereference the optional.
  ASSERT_TRUE(r.Valores) << r.Mensagem;
  // Times are fractions of a day: 07:00 is 7/24 and 00:05 is 5/1440.
  EXPECT_DOUBLE_EQ(r.Valores->HoraInicioDeslocamento, 7.0 / 24);
  EXPECT_DOUBLE_EQ(r.Valores->HoraTerminoDeslocamento, 20.0 / 24);
  EXPECT_DOUBLE_EQ(r.Valores->TempoTolerancia, 5.0 / 1440);
  EXPECT_DOUBLE_EQ(r.Valores->TempoMaximoEspera, 30.0 / 1440);
  EXPECT_DOUBLE_EQ(r.Valores->TempoPermanenciaDefault, 15.0 / 1440);
  EXPECT_EQ(r.Valores->MaxFilhosPesquisados, 3);
  EXPECT_EQ(r.Valores->MaxNosPesquisados, 2);
  // The way back to text. 5/1440 has no exact binary form, so formatting must not cut it down to
  // 00:04.
  EXPECT_EQ(TextoHora(r.Valores->TempoTolerancia), "00:05");
  EXPECT_EQ(TextoHora(r.Valores->HoraTerminoDeslocamento), "20:00");
  // The masks' blanks around what was typed.
  TTextosConfiguracao t = Padrao();
  t.MaxFilhosPesquisados = " 4_";
  t.TempoTolerancia = "_0:05";
  ASSERT_TRUE(LerConfiguracao(t).Valores);
  EXPECT_EQ(LerConfiguracao(t).Valores->MaxFilhosPesquisados, 4);
}

// A text that does not read is refused with its field's name, and no value comes back.
TEST(RoteirizadorConfiguracao, TextosRecusados) {
  struct {
    // Pointer to the member that the case spoils, which lets one loop cover every field.
    std::string TTextosConfiguracao::*campo;
    const char* texto;
    // The whole message is compared: the field's label, then the text quoted as typed, blanks
    // included.
    const char* mensagem;
  } casos[] = {
      {&TTextosConfiguracao::HoraInicioDeslocamento, "7h",
       "Horário de Deslocamento: \"7h\" não é um horário válido (hh:mm)."},
      {&TTextosConfiguracao::HoraTerminoDeslocamento, "25:00",
       "Horário de Deslocamento (até): \"25:00\" não é um horário válido (hh:mm)."},
      {&TTextosConfiguracao::TempoTolerancia, "00:60",
       "Tempo de Tolerância: \"00:60\" não é um horário válido (hh:mm)."},
      {&TTextosConfiguracao::TempoMaximoEspera, "  :  ",
       "Tempo Máximo de Espera: \"  :  \" não é um horário válido (hh:mm)."},
      {&TTextosConfiguracao::TempoPermanenciaDefault, "-1:00",
       "Tempo de Permanência Padrão: \"-1:00\" não é um horário válido (hh:mm)."},
      {&TTextosConfiguracao::MaxFilhosPesquisados, "abc",
       "Máx. Nós Filhos Pesquisados: \"abc\" não é um número inteiro maior que zero."},
      {&TTextosConfiguracao::MaxNosPesquisados, "0",
       "Máx. Nós Internos Pesquisados: \"0\" não é um número inteiro maior que zero."},
      {&TTextosConfiguracao::MaxNosPesquisados, "2.5",
       "Máx. Nós Internos Pesquisados: \"2.5\" não é um número inteiro maior que zero."},
  };
  for (const auto& c : casos) {
    // Fresh valid texts each round, so the refusal can come only from the field replaced next.
    TTextosConfiguracao t = Padrao();
    t.*c.campo = c.texto;
    const TLeitura r = LerConfiguracao(t);
    EXPECT_FALSE(r.Valores) << c.texto;
    EXPECT_EQ(r.Mensagem, c.mensagem);
  }
}

TEST(RoteirizadorConfiguracao, CopiarTabelaModelo) {
  const std::vector<TLinhaVelocidade> modelo = {{"0-5 Km", 5, 20, 0.5}, {"+20 Km", 999, 60, 1.25}};
  // The old row shows that the copy replaces the table: appending would leave three rows, not two.
  std::vector<TLinhaVelocidade> itinerario = {{"VELHA", 1, 1, 0}};
  CopiarTabelaModelo(modelo, itinerario);
  // Must hold before the rows are indexed below.
  ASSERT_EQ(itinerario.size(), 2u);
  EXPECT_EQ(itinerario[0].Descricao, "0-5 Km");
  EXPECT_EQ(itinerario[1].DistanciaPercorrida, 999);
  EXPECT_EQ(itinerario[1].VelocidadeMedia, 60);
  EXPECT_DOUBLE_EQ(itinerario[1].DeltaDistancia, 1.25);
}

}  // namespace
