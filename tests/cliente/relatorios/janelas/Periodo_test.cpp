// The rules the report windows share, alone: the period of the day and range forms, the end-hour
// adjustment, the hour groups with their end hour 24, the selection store, the search filter that
// matches literally, and the engine-hour text.
#include <gtest/gtest.h>

#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "cliente/relatorios/operacionais/unRelatorioChat.h"
#include "cliente/relatorios/operacionais/unRelatorioMacros.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/filtro.h"

namespace {

using namespace cliente::relatorios;
using plataforma::CodificarDataHora;

// Exercises the shared period, selection and text rules without opening a window. Typed hours
// become periods, while the adjustment rules either return a replacement text, with nullopt for no
// change, or alter a THoras in place. The selection store is driven by toggles, the search text is
// compiled into a filter and run against sample rows, and the chat and macro reports contribute
// their static text functions. This date, 5 March 2026, anchors the period cases.
const TDateTime kDia = plataforma::CodificarData(2026, 3, 5);

TEST(PeriodoRelatorio, DiaEIntervaloComPassagemDaMeiaNoite) {
  struct Caso {
    const char* inicio;
    const char* fim;
    TDateTime esperadoInicio, esperadoFim;
  } casos[] = {
      {"22:00", "02:00", CodificarDataHora(2026, 3, 5, 22), CodificarDataHora(2026, 3, 6, 2)},
      {"00:00", "23:59", CodificarDataHora(2026, 3, 5, 0), CodificarDataHora(2026, 3, 5, 23, 59)},
      {"00:00:00", "23:59:59", CodificarDataHora(2026, 3, 5, 0), CodificarDataHora(2026, 3, 5, 23, 59, 59)},
  };
  for (const auto& c : casos) {
    const auto p = PeriodoNoDia(kDia, c.inicio, c.fim);
    // The tolerance of 1e-8 day is under a millisecond, enough for rounding but not for a wrong
    // second.
    EXPECT_NEAR(p.Inicio, c.esperadoInicio, 1e-8) << c.inicio;
    EXPECT_NEAR(p.Fim, c.esperadoFim, 1e-8) << c.fim;
  }
  // The end hour is earlier than the start hour, but the end has its own date, so no extra day is
  // added: 7 March 09:30.
  const auto p = PeriodoDatas(kDia, "10:00", kDia + 2, "09:30");
  EXPECT_NEAR(p.Fim, CodificarDataHora(2026, 3, 7, 9, 30), 1e-8);
}

TEST(PeriodoRelatorio, PeriodoDeVisitaDasVinteEDuasPorQuatroHoras) {
  // The length is a fraction of a day. 22:00 plus four hours wraps to the text "02:00", which no
  // longer says the day changed; PeriodoNoDia restores that because the end is earlier than the
  // start.
  const auto [ini, fim] = HorasPeriodoVisita(plataforma::CodificarHora(22, 0, 0), 4.0 / 24);
  EXPECT_EQ(ini, "22:00");
  EXPECT_EQ(fim, "02:00");
  const auto p = PeriodoNoDia(kDia, ini, fim);
  EXPECT_NEAR(p.Fim, CodificarDataHora(2026, 3, 6, 2), 1e-8);
}

TEST(PeriodoRelatorio, AcertoDaHoraFinal) {
  // Typed by hand, 22:00 to 02:00 in the day form moves the end to 23:00.
  EXPECT_EQ(AcertarHoraFimNoDia("22:00", "02:00"), "23:00");
  // Equal hours also count as an end that is not after the start. The new end is one hour past the
  // start and wraps at midnight.
  EXPECT_EQ(AcertarHoraFimNoDia("23:30", "23:30"), "00:30");
  EXPECT_EQ(AcertarHoraFimNoDia("08:00", "09:00"), std::nullopt);
  // One day 10:00 to 09:00 becomes 11:00; on two days nothing changes.
  EXPECT_EQ(AcertarHoraFimDatas(kDia, kDia, "10:00", "09:00"), "11:00");
  EXPECT_EQ(AcertarHoraFimDatas(kDia, kDia + 1, "10:00", "09:00"), std::nullopt);
}

TEST(PeriodoRelatorio, HorasInvalidas) {
  // Hours need two digits, so "1:00" fails, and so does a mask left blank. "24:00" is refused as
  // typed text, although the hour groups accept 24 as an end hour.
  for (const char* t : {"25:61", "24:00", "  :  ", "1:00", "ab:cd"}) EXPECT_FALSE(LerHora(t)) << t;
  for (const char* t : {"00:00", "23:59", "12:30:15"}) EXPECT_TRUE(LerHora(t)) << t;
  EXPECT_FALSE(LerData("31/02/2026"));
  EXPECT_TRUE(LerData("28/02/2026"));
}

TEST(PeriodoRelatorio, HoraFinalVinteEQuatroEOProximoDia) {
  // The fields are start date, end date, start hour and end hour. Hour 24 on 4 March gives the
  // instant 5 March 00:00, while the text keeps the chosen day and shows 24:00.
  THoras h{kDia - 1, kDia - 1, 0, 24};
  const auto p = PeriodoHoras(h);
  EXPECT_NEAR(p.Inicio, kDia - 1, 1e-8);
  EXPECT_NEAR(p.Fim, kDia, 1e-8);  // today 00:00
  EXPECT_EQ(TextoFimHoras(h), "04/03/2026 24:00");
  h.HoraFinal = 7;
  EXPECT_EQ(TextoFimHoras(h), "04/03/2026 07:00");
}

// Hours are adjusted only when both dates are equal. PorFim keeps the start and moves the end to
// one hour later, so 23 and 5 become 23 and 24. PorInicio keeps the end and moves the start back,
// so 10 and 10 become 9 and 10, but 0 and 0 stay because the start cannot go below 0.
TEST(PeriodoRelatorio, AcertoDasHorasEDatasDosGrupos) {
  struct Caso {
    THoras antes;
    bool porFim;
    int horaIni, horaFim;
  } casos[] = {
      {{kDia, kDia, 10, 10}, true, 10, 11},   {{kDia, kDia, 23, 5}, true, 23, 24},
      {{kDia, kDia, 10, 10}, false, 9, 10},   {{kDia, kDia, 0, 0}, false, 0, 0},
      {{kDia, kDia + 1, 10, 5}, true, 10, 5},
  };
  // Copies the case, since the adjustment changes its THoras in place.
  for (auto c : casos) {
    c.porFim ? AcertarHorasPorFim(c.antes) : AcertarHorasPorInicio(c.antes);
    EXPECT_EQ(c.antes.HoraInicial, c.horaIni);
    EXPECT_EQ(c.antes.HoraFinal, c.horaFim);
  }
  // For dates the named side is the one that stays: PorInicio pulls the end date up to the start,
  // and PorFim pulls the start date back to the end. This is the reverse of the hour functions.
  THoras h{kDia + 3, kDia, 0, 0};
  AcertarDatasPorInicio(h);
  EXPECT_EQ(h.DataFinal, kDia + 3);
  h = {kDia, kDia - 2, 0, 0};
  AcertarDatasPorFim(h);
  EXPECT_EQ(h.DataInicial, kDia - 2);
}

TEST(SelecaoVeiculos, UnicaMultiplaEPorOperacao) {
  // In single mode, toggling another vehicle replaces the selected one, and toggling the same one
  // again clears it. With the vehicle as key the operation is ignored, so operation 99 still
  // matches vehicle 2.
  TSelecaoVeiculos unica(TModoSelecao::Unica, TChaveSelecao::Veiculo);
  unica.Alternar({1, 10});
  unica.Alternar({2, 10});
  ASSERT_EQ(unica.Itens().size(), 1u);
  EXPECT_TRUE(unica.Contem(2, 99));
  unica.Alternar({2, 10});
  EXPECT_TRUE(unica.Vazia());

  // Here the key is the pair, so vehicle 1 can be selected under two operations and removed from
  // one without losing the other.
  TSelecaoVeiculos porOperacao(TModoSelecao::Multipla, TChaveSelecao::VeiculoOperacao);
  porOperacao.Alternar({1, 10});
  porOperacao.Alternar({1, 20});
  EXPECT_EQ(porOperacao.Itens().size(), 2u);
  EXPECT_TRUE(porOperacao.Contem(1, 20));
  EXPECT_FALSE(porOperacao.Contem(1, 30));
  porOperacao.Alternar({1, 10});
  EXPECT_FALSE(porOperacao.Contem(1, 10));
  EXPECT_TRUE(porOperacao.Contem(1, 20));
}

TEST(BuscaVeiculos, TextoCasaLiteralmente) {
  const std::vector<tabelas::DefCampo> campos = {{"PLACA", tabelas::TipoCampo::Texto},
                                                 {"IDENTIFICADOR", tabelas::TipoCampo::Texto},
                                                 {"VEICULO", tabelas::TipoCampo::Texto},
                                                 {"EMPRESA", tabelas::TipoCampo::Texto}};
  // The values follow the order of campos; only the vehicle text varies.
  auto linha = [](const char* veiculo) { return std::vector<tabelas::Valor>{"ABC1234", "N0000012", veiculo, "DEMO"}; };
  // The quote must survive being placed inside the filter text, and "%" and "_" must not act as
  // wildcards: "NVD'0%" does not find "NVD'0X". "0000012" is found inside the identifier N0000012.
  struct Caso {
    const char* busca;
    const char* veiculo;
    bool passa;
  } casos[] = {
      {"NVD'0%", "CAMINHAO NVD'0% A", true},
      {"NVD'0%", "CAMINHAO NVD'0X", false},
      {"%", "CAMINHAO", false},
      {"_", "CAMINHAO", false},
      {"0000012", "CAMINHAO", true},
      {"demo", "CAMINHAO", false},
  };
  for (const auto& c : casos) {
    const auto f = tabelas::Filtro::Compilar(TMolduraRelatorio::FiltroBusca(c.busca), campos);
    EXPECT_EQ(f.Avaliar(linha(c.veiculo)), c.passa) << c.busca << " / " << c.veiculo;
  }
  EXPECT_EQ(TMolduraRelatorio::FiltroBusca(""), "");
}

TEST(RelatorioMacros, HorimetroGuardaTodasAsHoras) {
  EXPECT_EQ(cliente::TfrmRelatorioMacros::TextoHorimetro(5400), "01:30:00");
  EXPECT_EQ(cliente::TfrmRelatorioMacros::TextoHorimetro(90061), "25:01:01");
  // Hours are not wrapped at 24, and 70000 is more than an unsigned 16-bit number can hold.
  EXPECT_EQ(cliente::TfrmRelatorioMacros::TextoHorimetro(int64_t{70000} * 3600 + 59), "70000:00:59");
}

}  // namespace

namespace {

TEST(RelatorioChat, MotoristaPelaEscalaELinhaDaMensagem) {
  namespace sdb = ServidorDataBase_Intf;
  const TDateTime dez = CodificarDataHora(2009, 3, 5, 10), meioDia = CodificarDataHora(2009, 3, 5, 12);
  sdb::TRelatorioChat entrada;
  auto& e1 = entrada.GetListaEscalas().Add();
  e1.Motorista = "ANA";
  e1.DataHoraInicio = dez;
  e1.DataHoraFim = meioDia;
  auto& e2 = entrada.GetListaEscalas().Add();
  e2.Motorista = "BIA";
  e2.DataHoraInicio = meioDia;
  e2.DataHoraFim = meioDia + 1;
  // A shift includes its start and excludes its end, so noon belongs to BIA and one instant
  // earlier to ANA. Outside both shifts the name is empty.
  struct Caso {
    TDateTime quando;
    const char* motorista;
  } casos[] = {{dez, "ANA"}, {meioDia - 1e-6, "ANA"}, {meioDia, "BIA"}, {dez - 1e-6, ""}, {meioDia + 1, ""}};
  for (const auto& c : casos)
    EXPECT_EQ(cliente::TfrmRelatorioChat::MotoristaDaMensagem(entrada, c.quando), c.motorista);
  entrada.Motorista = "CARLOS";
  EXPECT_EQ(cliente::TfrmRelatorioChat::MotoristaDaMensagem(entrada, dez - 1), "CARLOS");

  sdb::TRelChat m;
  m.DataHora = CodificarDataHora(2009, 3, 5, 14, 7);
  m.Origem = "M";
  m.Mensagem = "Cheguei";
  // 14:07 falls in BIA's shift, yet the line says CARLOS: the driver set on the report comes
  // before the shifts.
  EXPECT_EQ(cliente::TfrmRelatorioChat::LinhaMensagem(entrada, m), "05/03/09 14h07m (M) CARLOS : Cheguei");
  m.Origem = "O";
  // With origin "O" no driver is named, which leaves two spaces before the colon.
  EXPECT_EQ(cliente::TfrmRelatorioChat::LinhaMensagem(entrada, m), "05/03/09 14h07m (O)  : Cheguei");
}

}  // namespace
