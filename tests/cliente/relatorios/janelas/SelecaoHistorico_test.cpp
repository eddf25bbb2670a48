// The reference history screen's selection: each checked vehicle keeps its own period, visit
// period, list kind and regions; the period rules across midnight and for equal ends.
#include <gtest/gtest.h>

#include <vector>

#include "cliente/relatorios/operacionais/uSelecaoHistorico.h"
#include "plataforma/base/datahora.h"

namespace {

namespace vs = cliente::visitas;
using plataforma::CodificarData;
using plataforma::CodificarDataHora;
using plataforma::CodificarHora;

// Makes a vehicle row whose plate derives from its code, so Linha(1) has "ABC1".
vs::TVeiculoSelecionado Linha(int32_t codigo) {
  vs::TVeiculoSelecionado l;
  l.CodigoVeiculo = codigo;
  l.CodigoOperacao = 1;
  l.Placa = "ABC" + std::to_string(codigo);
  return l;
}

// Follows one selection object through a sequence of steps, each building on the state left by the
// earlier ones, so their order matters.
TEST(SelecaoHistorico, PeriodosPorVeiculo) {
  vs::TSelecaoHistorico s;
  vs::TControlesPeriodo dia;
  dia.DataVisita = CodificarData(2009, 5, 10);
  // The end hour is earlier than the start hour, which is what pushes the end to 11 May.
  dia.HoraInicioVisita = CodificarHora(22, 0, 0);
  dia.HoraTerminoVisita = CodificarHora(2, 0, 0);
  dia.PeriodoVisita = 7;
  // Alternar returns true when it checks the vehicle and false when it unchecks it, as the later
  // call for vehicle 1 shows.
  ASSERT_TRUE(s.Alternar(Linha(1), dia));
  EXPECT_DOUBLE_EQ(s.Entrada(1)->DataHoraInicial, CodificarDataHora(2009, 5, 10, 22));
  EXPECT_DOUBLE_EQ(s.Entrada(1)->DataHoraFinal, CodificarDataHora(2009, 5, 11, 2)) << "22:00-02:00 ends the next day";
  EXPECT_EQ(s.Entrada(1)->CodigoPeriodoVisita, 7);
  EXPECT_FALSE(s.Entrada(1)->PorPeriodo) << "checking keeps the defaults";

  vs::TControlesPeriodo faixa;
  // With NoDia false the period comes from the date range fields instead of the visit date.
  faixa.NoDia = false;
  // Start and end are the same instant. Equal ends also roll to the next day, so the period lasts
  // 24 hours and is never empty.
  faixa.DataInicial = faixa.DataFinal = CodificarData(2009, 5, 10);
  faixa.HoraInicial = faixa.HoraFinal = CodificarHora(8, 0, 0);
  ASSERT_TRUE(s.Alternar(Linha(2), faixa));
  EXPECT_DOUBLE_EQ(s.Entrada(2)->DataHoraFinal, CodificarDataHora(2009, 5, 11, 8)) << "08:00 to 08:00 a day later";
  EXPECT_EQ(s.Entrada(2)->CodigoPeriodoVisita, -1);

  // Vehicle 1's list kind and regions; vehicle 2 untouched by them.
  dia.Area = true;
  s.AplicarDia(1, dia);
  // Region 10 is switched on, 11 is switched on, then 10 is switched off again, leaving only 11.
  s.AlternarRegiao(1, 10);
  s.AlternarRegiao(1, 11);
  s.AlternarRegiao(1, 10);
  EXPECT_EQ(s.Entrada(1)->TipoCliente, "A");
  EXPECT_EQ(s.Entrada(1)->Regioes, (std::vector<int32_t>{11}));
  EXPECT_TRUE(s.Entrada(2)->Regioes.empty());
  EXPECT_EQ(s.Entrada(2)->TipoCliente, "");
  // Region 11 is already there, so it keeps its place and is not duplicated; 10 and 12 are
  // appended after it.
  s.AlternarTodas(1, {10, 11, 12}, true);
  EXPECT_EQ(s.Entrada(1)->Regioes, (std::vector<int32_t>{11, 10, 12})) << "the missing ones added";
  s.AlternarTodas(1, {10, 11, 12}, false);
  EXPECT_TRUE(s.Entrada(1)->Regioes.empty());
  // Puts a region back first, so that the emptying caused by the change of list kind can be seen.
  s.AlternarRegiao(1, 5);
  s.TipoLista(1, false);
  EXPECT_EQ(s.Entrada(1)->TipoCliente, "R");
  EXPECT_TRUE(s.Entrada(1)->Regioes.empty()) << "another list kind empties the regions";

  // Applying dates explicitly sets PorPeriodo, which checking the vehicle alone left false.
  s.AplicarDatas(2, faixa);
  EXPECT_TRUE(s.Entrada(2)->PorPeriodo);
  s.AlternarRegiao(3, 1);  // an unchecked vehicle: nothing
  EXPECT_EQ(s.Entrada(3), nullptr);
  EXPECT_FALSE(s.Alternar(Linha(1), dia)) << "unchecking removes the entry";
  EXPECT_EQ(s.Entrada(1), nullptr);
  // The new entry is built from faixa, so neither the visit period 7 nor the regions of the
  // removed entry return.
  ASSERT_TRUE(s.Alternar(Linha(1), faixa));
  EXPECT_EQ(s.Entrada(1)->CodigoPeriodoVisita, -1) << "checked again: from the controls' current values";
  EXPECT_TRUE(s.Entrada(1)->Regioes.empty());
}

}  // namespace
