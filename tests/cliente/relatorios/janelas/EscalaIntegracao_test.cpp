// The integration roster's load and request: the roster asked up to minute 59 of the hour after
// the end hour (at most 23:59), each trip sent an hour past its return, a driver of two trips
// listed once, ticks on a driver and his trips, a trip of a vehicle the session's company lacks
// left out, and a failed roster read keeping the drivers listed before, unticked.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cliente/relatorios/estatisticos/uEscalaIntegracao.h"
#include "contrato/ServidorDataBase_Intf.h"

namespace {

namespace sdb = ServidorDataBase_Intf;
using cliente::TEscalaIntegracao;

constexpr double kHora = 1.0 / 24;
constexpr double kDia = 45366;  // 15/03/2024

TEST(EscalaIntegracao, PeriodoPedidoAEscala) {
  struct TCaso {
    int horaFinal;
    double fim;  // hours after the end date's midnight
  } casos[] = {{14, 15 + 59 / 60.0}, {22, 23 + 59 / 60.0}, {23, 23 + 59 / 60.0}, {24, 23 + 59 / 60.0}};
  for (const auto& c : casos) {
    const auto p = TEscalaIntegracao::PeriodoEscala({kDia, kDia + 1, 6, c.horaFinal});
    EXPECT_NEAR(p.Inicio, kDia + 6 * kHora, 1e-9) << c.horaFinal;
    EXPECT_NEAR(p.Fim, kDia + 1 + c.fim * kHora, 1e-9) << c.horaFinal;
  }
}

void Viagem(sdb::ListaMotoristasIntegracao& r, const char* motorista, const char* veiculo, double ini, double fim) {
  auto& m = r.Add();
  m.Motorista = motorista;
  m.MotoristaNome = std::string("NOME ") + motorista;
  m.Veiculo = veiculo;
  m.DataHora_Ini = kDia + ini * kHora;
  m.DataHora_Fim = kDia + fim * kHora;
}

TEST(EscalaIntegracao, CargaMarcasERequisicao) {
  sdb::ListaMotoristasIntegracao r;
  Viagem(r, "123", "V1", 6 + 10 / 60.0, 14 + 40 / 60.0);
  Viagem(r, "123", "OUTRA", 15, 16);
  Viagem(r, "99", "V2", 8, 9);
  TEscalaIntegracao e;
  ASSERT_TRUE(e.Carregar(&r, ""));
  ASSERT_EQ(e.cdsVeiculosTodos.QuantidadeRegistros(), 3);
  ASSERT_EQ(e.cdsVeiculosGrupos.QuantidadeRegistros(), 2);
  EXPECT_EQ(e.NomeMotorista("123"), "NOME 123");
  e.Alternar("123");
  int marcadas = 0;
  auto& t = e.cdsVeiculosTodos;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) marcadas += t.ValorCampo("SELECIONADO").ComoTexto() == "T";
  EXPECT_EQ(marcadas, 2);
  // Vehicle "OUTRA" is not the session's company's: its trip is left out.
  const std::map<std::string, cliente::TVeiculoEscala> frota{{"V1", {11, 21, 31, "PL1"}}, {"V2", {12, 22, 32, "PL2"}}};
  auto buscar = [&](const std::string& id) -> std::optional<cliente::TVeiculoEscala> {
    const auto it = frota.find(id);
    return it == frota.end() ? std::nullopt : std::optional(it->second);
  };
  auto l = e.Requisicao(buscar);
  ASSERT_EQ(l->GetCount(), 1);
  const auto* v = l->GetItems(0);
  EXPECT_EQ(v->Motorista, "123");
  EXPECT_EQ(v->CodigoVeiculo, 11);
  EXPECT_EQ(v->CodigoDispositivo, 21);
  EXPECT_EQ(v->TVeiculosEstatistico::CodigoOperacao, 31);
  EXPECT_EQ(v->Identificador, "V1");
  // 06:10 to 14:40 is sent as 06:10 to 15:40.
  EXPECT_NEAR(v->DataHoraInicio, kDia + (6 + 10 / 60.0) * kHora, 1e-9);
  EXPECT_NEAR(v->DataHoraFim, kDia + (15 + 40 / 60.0) * kHora, 1e-9);
  // Every driver, then none.
  e.SelecionarTodos();
  EXPECT_EQ(e.Selecao().size(), 2u);
  EXPECT_EQ(e.Requisicao(buscar)->GetCount(), 2);
  e.SelecionarTodos();
  EXPECT_TRUE(e.Selecao().empty());

  // A failed read keeps the drivers listed before, unticked.
  e.Alternar("99");
  EXPECT_FALSE(e.Carregar(nullptr, "Integração desativada"));
  EXPECT_EQ(e.cdsVeiculosGrupos.QuantidadeRegistros(), 2);
  EXPECT_TRUE(e.Selecao().empty());
  auto& g = e.cdsVeiculosGrupos;
  for (g.Primeiro(); !g.Eof(); g.Proximo()) EXPECT_NE(g.ValorCampo("SELECIONADO").ComoTexto(), "T");
}

}  // namespace
