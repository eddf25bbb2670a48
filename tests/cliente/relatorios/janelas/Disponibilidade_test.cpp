// The idleness report's rules: the minimum worked time in seconds, the checks of "Visualizar" in
// their order with the period they give, the "TODAS" item of a check combo, the checked codes and
// the operations of the checked groups, the shift's caption and the wait dialog's message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cliente/relatorios/operacionais/uDisponibilidade.h"
#include "plataforma/base/datahora.h"

namespace {

namespace dp = cliente::disponibilidade;
using plataforma::CodificarDataHora;

// Hours are not capped at a day: "0030:15" is 30 * 3600 + 15 * 60 = 108900 and "0100:01" is
// 360060. Minutes must stay below 60, so "0049:60" has no value although "0023:59" has.
TEST(Disponibilidade, TempoMinimoEmSegundos) {
  struct Caso {
    const char* texto;
    // Empty stands for a text that can't be read, which keeps it apart from "0000:00", a valid
    // minimum of 0 seconds.
    std::optional<int64_t> segundos;
  };
  const Caso casos[] = {
      {"0030:15", 108900}, {"0012:30", 45000}, {"0000:00", 0},  {"0024:00", 86400},  {"0023:59", 86340},
      {"0005:75", {}},     {"0049:60", {}},    {"00_5:00", {}}, {"0100:01", 360060},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(dp::SegundosMinimos(c.texto), c.segundos);
  }
}

TEST(Disponibilidade, VerificacoesEmOrdemEPeriodo) {
  // A request that passes; each case below breaks one rule of it. Fields not set here keep their
  // defaults, which ask for a single day and for operations.
  dp::TPedido base;
  base.AlgumMarcado = true;
  base.Dia = "01/03/2011";
  base.HoraInicio = "20:00";
  base.HoraFim = "04:00";
  struct Caso {
    const char* nome;
    // A plain function pointer, so the lambdas below can't capture anything.
    void (*mudar)(dp::TPedido&);
    const char *mensagem, *campo;
  };
  const Caso casos[] = {
      {"minimum incomplete", [](dp::TPedido& p) { p.TempoMinimo = "00__:00"; },
       "O Tempo total trabalhado (mínimo) está incompleto.", "EdtHoraTrabMin"},
      {"no operation", [](dp::TPedido& p) { p.AlgumMarcado = false; }, "Selecione a Operação", "ChkCmbBxOperacoes"},
      {"no group",
       [](dp::TPedido& p) {
         // Nothing checked is still what fails; PorOperacao only chooses which message and field
         // are reported.
         p.AlgumMarcado = false;
         p.PorOperacao = false;
       },
       "Selecione o Grupo de Controle", "ChkCmbBxGrupodeControle"},
      {"short hour", [](dp::TPedido& p) { p.HoraInicio = "8:00"; }, "Hora está em formato inválido",
       "EdtHoraInicioVisita"},
      {"bad day", [](dp::TPedido& p) { p.Dia = "32/03/2011"; }, "Data Inválida!", "edtDataVisita"},
      {"bad hour", [](dp::TPedido& p) { p.HoraFim = "25:00"; }, "Horário Fim é inválido", "EdtHoraTerminoVisita"},
      {"equal hours",
       [](dp::TPedido& p) {
         // An end hour before the start is accepted and falls on the next day, but equal hours are
         // refused.
         p.HoraInicio = "08:00";
         p.HoraFim = "08:00";
       },
       "Hora inicial não pode ser igual à hora final.", "EdtHoraTerminoVisita"},
      {"minutes after the period's checks", [](dp::TPedido& p) { p.TempoMinimo = "0005:75"; },
       "Tempo total trabalhado (mínimo) está com os minutos em formato inválido", "EdtHoraTrabMin"},
      {"range: start after end",
       [](dp::TPedido& p) {
         // The hours are in order here, so only the dates can be refused.
         p.NoDia = false;
         p.DataInicial = "02/03/2011";
         p.HoraInicial = "09:00";
         p.DataFinal = "01/03/2011";
         p.HoraFinal = "10:00";
       },
       "Data inicial não pode ser maior do que a data final!", "edtDataInicial"},
      {"range: equal times on other dates",
       [](dp::TPedido& p) {
         // The hours are compared even across dates: this range of exactly 24 hours is refused.
         p.NoDia = false;
         p.DataInicial = "01/03/2011";
         p.HoraInicial = "09:00";
         p.DataFinal = "02/03/2011";
         p.HoraFinal = "09:00";
       },
       "Hora inicial não pode ser igual à hora final.", "EdtHoraFinal"},
      {"range: same date, later start",
       [](dp::TPedido& p) {
         p.NoDia = false;
         p.DataInicial = "01/03/2011";
         p.HoraInicial = "10:00";
         p.DataFinal = "01/03/2011";
         p.HoraFinal = "09:00";
       },
       "O horário de início não pode ser maior que o horário de fim da pesquisa", "EdtHoraInicial"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // A fresh copy, so that one case's change doesn't reach the next.
    auto p = base;
    c.mudar(p);
    const auto v = dp::Verificar(p);
    EXPECT_EQ(v.Mensagem, c.mensagem);
    EXPECT_EQ(v.Campo, c.campo);
  }
  auto p = base;
  p.TempoMinimo = "0030:15";
  const auto v = dp::Verificar(p);
  // An empty message means the request passed; the period and the seconds are then filled in.
  EXPECT_EQ(v.Mensagem, "");
  EXPECT_DOUBLE_EQ(v.Inicio, CodificarDataHora(2011, 3, 1, 20));
  EXPECT_DOUBLE_EQ(v.Fim, CodificarDataHora(2011, 3, 2, 4)) << "20:00 to 04:00 ends the next day";
  EXPECT_EQ(v.Segundos, 108900);
}

TEST(Disponibilidade, TodasECodigos) {
  // TODAS, then three items.
  std::vector<bool> m = {true, false, false, false};
  // The state of TODAS after the previous call. Comparing it with m[0] tells a click on TODAS from
  // a click on an item: {true, true, false, true} means an item was unchecked only because TODAS
  // was already checked.
  bool todas = false;
  dp::AplicarTodas(m, todas);
  EXPECT_EQ(m, (std::vector<bool>{true, true, true, true})) << "checking TODAS checks every item";
  m[2] = false;
  dp::AplicarTodas(m, todas);
  EXPECT_EQ(m, (std::vector<bool>{false, true, false, true})) << "unchecking one unchecks TODAS";
  // It has to follow m[0] down, or the next check of TODAS would not be seen as a change.
  EXPECT_FALSE(todas);
  // Fills the list again, so that the uncheck that follows starts from every item checked.
  m[0] = true;
  dp::AplicarTodas(m, todas);
  m[0] = false;
  dp::AplicarTodas(m, todas);
  EXPECT_EQ(m, (std::vector<bool>{false, false, false, false})) << "unchecking TODAS unchecks every item";
  const std::vector<int32_t> codigos = {-1, 3, 7, 9};
  // The codes run parallel to the marks, and the -1 in the place of TODAS is left out even when
  // marked. The leading space is part of the result.
  EXPECT_EQ(dp::CodigosMarcados(codigos, {true, true, false, true}), " 3, 9");
  EXPECT_EQ(dp::CodigosMarcados(codigos, {true, false, false, false}), "");
  // Equal codes next to each other are written once.
  EXPECT_EQ(dp::OperacoesDosGrupos({1, 1, 2, 5, 5}), "1, 2, 5");
  EXPECT_EQ(dp::OperacoesDosGrupos({}), "");
  // The cut is at 14 characters, not bytes: Ç and Ã count as one each.
  EXPECT_EQ(dp::TextoTurno("OPERAÇÃO DE COLETA NORTE", "NOITE"), "OPERAÇÃO DE CO - NOITE");
  // Only the name is lowered, accented letters included.
  EXPECT_EQ(dp::MensagemProgresso(true, "COLETA ÁREA"), "Processando Veículos da Operação coleta área");
  EXPECT_EQ(dp::MensagemProgresso(false, "G1"), "Processando Veículos do Grupo de Controle g1");
}

}  // namespace
