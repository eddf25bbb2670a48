// Telemetry rebuild against a real (embedded) database: partial odometer and consumption from
// the stored row before, a drop of the odometer, event and band rows, and a second run that
// updates the same rows.
#include <gtest/gtest.h>

#include "ferramentas/leitorlogs/armazem.h"
#include "ferramentas/leitorlogs/telemetria.h"
#include "plataforma/base/datahora.h"
#include "tests/ferramentas/leitorlogs/fixtura.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"

using namespace leitorlogs;
using namespace DBDispositivos_Intf;
namespace bd = plataforma::bd;
using plataforma::CodificarDataHora;

namespace {

TListaTelemetria Registros() {
  TListaTelemetria l;
  auto r1 = std::make_unique<TEstatisticoZORO>();
  r1->DataHora = CodificarDataHora(2026, 12, 17, 10, 0, 0);
  r1->DataHoraGMT = r1->DataHora + 3 / 24.0;
  r1->HodometroAcumulado = 1234567;
  r1->ConsumoAbsoluto = 150;
  r1->Motorista = "D'Ávila 12/05";
  auto& e1 = r1->GetEventos().Add();
  e1.Identificador = 5;
  e1.Quantidade = 3;
  auto& e2 = r1->GetEventos().Add();
  e2.Identificador = 6;
  r1->GetTempoFaixaGiro().TempoFaixaGiro1 = 10;
  auto r2 = std::make_unique<TEstatisticoZORO>();
  r2->DataHora = CodificarDataHora(2026, 12, 17, 11, 0, 0);
  r2->DataHoraGMT = r2->DataHora + 3 / 24.0;
  r2->HodometroAcumulado = 1234567 - 1500;
  r2->ConsumoAbsoluto = 160;
  r2->Parcial = true;
  l.emplace(ChaveTempo(r1->DataHora), std::move(r1));
  l.emplace(ChaveTempo(r2->DataHora), std::move(r2));
  return l;
}

TEST(ReconstrucaoTelemetria, ParciaisDoRegistroAnteriorEventosFaixasESemDuplicar) {
  const auto caminho = teste::NovoBancoEmbarcado("leitorlogs_telemetria");
  bd::ParametrosConexao p;
  p.Banco = caminho.string();
  bd::TBancoDados banco(p);
  teste::Executar(banco,
                  "INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, DATAHORA, HODOMETRO, HODOMETRO_SOBRA, "
                  "CONSUMO_ABSOLUTO, ESTATISTICO_PARCIAL) VALUES (-1, 10, '16.12.2026 09:00:00', 1234, 0, 100, 'F')");
  TOpcoesReprocessamento o;
  o.CaminhoLogs = teste::PastaTemporaria("leitorlogs_telemetria");
  std::atomic<bool> cancelar{false};
  bd::TBancoDados ferramentas(fixtura::ComoFerramentas(p));
  TReconstrucaoTelemetria t(ferramentas, o, {}, cancelar, [] { return CodificarDataHora(2026, 12, 17, 12, 0, 0); });
  TVeiculo v;
  v.CodigoVeiculo = 10;
  v.CodigoDispositivo = 20;
  v.NumeroSerie = "N0000001";
  v.UtilizaOperacaoTempoReal = true;
  for (int volta = 0; volta < 2; ++volta) {
    auto l = Registros();
    int n = 0;
    auto arquivo = t.Processar(v, l, n);
    EXPECT_EQ(n, 2);
    ASSERT_TRUE(arquivo);
    EXPECT_EQ(arquivo->filename(), "Telemetria_N0000001_261217_1200.sql");
  }
  EXPECT_FALSE(cancelar);
  auto valor = [&](const std::string& coluna, const std::string& hora) {
    return teste::Contar(banco,
                         "SELECT " + coluna + " FROM ESTATISTICOS_ZORO WHERE DATAHORA = '17.12.2026 " + hora + "'");
  };
  EXPECT_EQ(valor("HODOMETRO", "10:00:00"), 1234);
  EXPECT_EQ(valor("HODOMETRO_SOBRA", "10:00:00"), 567);
  EXPECT_EQ(valor("HODOMETRO_PARCIAL", "10:00:00"), 0);
  EXPECT_EQ(valor("HODOMETRO_PARCIAL_SOBRA", "10:00:00"), 567);
  EXPECT_EQ(valor("CONSUMO_PARCIAL", "10:00:00"), 50);
  EXPECT_EQ(valor("HODOMETRO_PARCIAL", "11:00:00"), -1);
  EXPECT_EQ(valor("HODOMETRO_PARCIAL_SOBRA", "11:00:00"), -500);
  EXPECT_EQ(teste::Contar(banco, "SELECT COUNT(*) FROM ESTATISTICOS_ZORO"), 3);
  EXPECT_EQ(teste::Contar(banco, "SELECT COUNT(*) FROM ESTATISTICOS_ZORO WHERE MOTORISTA = 'D''Ávila 12/05'"), 1);
  EXPECT_EQ(teste::Contar(banco, "SELECT COUNT(*) FROM ESTATISTICOS_ZORO_EVENTOS"), 1);
  EXPECT_EQ(
      teste::Contar(banco, "SELECT COUNT(*) FROM ESTATISTICOS_ZORO_EVENTOS WHERE QUANTIDADE = 3 AND TEMPO IS NULL"), 1);
  EXPECT_EQ(teste::Contar(banco,
                          "SELECT COUNT(*) FROM ESTATISTICOS_ZORO_FAIXAGIRO WHERE FAIXAGIRO1 = 10 AND FAIXAGIRO2 "
                          "IS NULL"),
            1);
  EXPECT_EQ(teste::Contar(banco, "SELECT COUNT(*) FROM ESTATISTICOS_ZORO_FAIXAVEL"), 0);
  EXPECT_EQ(teste::Contar(banco, "SELECT COUNT(*) FROM ESTAT_ZORO_OPTEMPOREAL"), 2);
}

}  // namespace
