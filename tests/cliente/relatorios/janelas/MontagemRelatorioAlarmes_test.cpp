// The alarm report's rows from a report-service answer: only marked kinds make rows and count,
// the detail row's texts and end point, the address with its nearest place and the geocoded
// street stored once per found address, the places loaded once per operation, and the
// distances walked per vehicle in arrival order.
#include <gtest/gtest.h>

#include "cliente/relatorios/operacionais/uMontagemRelatorioAlarmes.h"
#include "componentes/Geo/DistanciaGPS.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"

namespace {

namespace ra = cliente::relalarmes;
namespace sdb = ServidorDataBase_Intf;
using plataforma::CodificarDataHora;

// Feeds a hand-built service answer to MontarLinhas and checks the vehicle, reference and alarm
// rows that come back. Each test adds results through the fixture, fills them with alarms, and
// then reads two recorders that the service callbacks write to: the operations whose places were
// asked for and the streets handed over for storage. MontarDistancias is a second pass that needs
// the rows MontarLinhas made and fills in their distances. Times are counted in days, so one
// minute is 1/1440.
constexpr double kMinuto = 1.0 / 1440.0;

// Positions are integers in millionths of a degree, so 1000000 is 1.0. The description is in lower
// case and the vehicle name runs past 20 characters, which lets the row checks see the
// upper-casing and the cut. The closing time defaults to two minutes after the start; the distance
// test overwrites it through the returned reference.
sdb::TRelAlarmes& Alarme(sdb::TRelatorioReferencia& r, int64_t codigo, const char* tipo, TDateTime quando, int32_t lat,
                         int32_t lon) {
  auto& a = r.GetListaAlarmes().Add();
  a.CodigoPlanoAlarmeEvento = codigo;
  a.Identificador = tipo;
  a.Descricao = "excesso de velocidade";
  a.DataHora = quando;
  a.DataHoraTermino = quando + 2 * kMinuto;
  a.Latitude = lat;
  a.Longitude = lon;
  a.Veiculo = "VEICULO COM UM NOME MUITO LONGO";
  a.Evento_Sincronizado = "F";
  return a;
}

struct MontagemRelatorioAlarmes : ::testing::Test {
  const TDateTime t0 = CodificarDataHora(2026, 3, 10, 8);
  sdb::ListaRelatorioReferencias resultado;
  std::vector<ra::TEntradaRelatorio> entradas;
  std::vector<int32_t> locaisPedidos;
  std::vector<std::pair<int64_t, std::string>> guardados;
  ra::TServicosMontagem servicos;

  void SetUp() override {
    // Records every request before answering, so a test can count the loads. The one place sits at
    // 1.0, 1.0, exactly where an alarm at 1000000, 1000000 lies.
    servicos.LocaisOperacao = [this](int32_t op) {
      locaisPedidos.push_back(op);
      return std::vector<ra::TLocal>{{1, "REF", 100, 'R', 1.0, 1.0}};
    };
    servicos.InserirAlarmeEndereco = [this](int64_t c, const std::string& e) { guardados.emplace_back(c, e); };
  }

  // Adds the result and its matching entry together, keeping both lists in the same order with the
  // same vehicle and operation. The entry's period is one full day from t0, which is where the
  // expected DataHoraFinal comes from.
  sdb::TRelatorioReferencia& Resultado(int32_t veiculo, int32_t operacao) {
    auto& r = resultado.Add();
    r.CodigoVeiculo = veiculo;
    r.CodigoOperacao = operacao;
    r.Placa = "AAA000" + std::to_string(veiculo);
    entradas.push_back({veiculo, operacao, t0, t0 + 1});
    return r;
  }
};

TEST_F(MontagemRelatorioAlarmes, SoTiposMarcadosFazemLinhasEContam) {
  auto& r7 = Resultado(7, 1);
  auto& a = Alarme(r7, 101, "E70", t0, 1000000, 1000000);
  a.Velocidade = 92;
  a.LatitudeFim = 2500000;  // north and east: kept
  a.LongitudeFim = 10000000;
  a.GetInfoEndereco().UF = "SP";
  a.GetInfoEndereco().Endereco = "Rua Augusta, 100";
  Alarme(r7, 102, "E99", t0 + kMinuto, 1000000, 1000000);
  // E99 is left out of the marked kinds, so alarm 102 must add neither a row nor a count.
  // Geocodificar stays unset here, as the flag before the services is false.
  const auto m = ra::MontarLinhas(resultado, entradas, {"E70"}, false, servicos);
  ASSERT_EQ(m.Veiculos.size(), 1u);
  EXPECT_EQ(m.Veiculos[0].TotalAlarmes, 1);
  EXPECT_DOUBLE_EQ(m.Veiculos[0].DataHoraFinal, t0 + 1);
  ASSERT_EQ(m.Referencias.size(), 1u);
  ASSERT_EQ(m.Alarmes.size(), 1u);
  const auto& d = m.Referencias[0];
  EXPECT_EQ(d.CodigoReferencia, 101);
  EXPECT_EQ(d.Referencia, "* * EXCESSO DE VELOCIDADE (Vel=92 km/h)");
  // The first 20 characters of the name, including the space after NOME.
  EXPECT_EQ(d.Veiculo, "VEICULO COM UM NOME ");
  EXPECT_EQ(d.LatitudeFim, 2500000);
  EXPECT_EQ(d.LongitudeFim, 10000000);
  ASSERT_TRUE(d.Saida);
  EXPECT_DOUBLE_EQ(*d.Saida, t0 + 2 * kMinuto);           // the closing time without an end
  EXPECT_EQ(d.Endereco, "SP->Rua Augusta, 100 - [REF]");  // inside the reference's radius
  EXPECT_TRUE(d.Georreferenciado);
  // Unlike the detail row, this text keeps the description's own case.
  EXPECT_EQ(m.Alarmes[0].Alarme, "- excesso de velocidade : 10/03 - 08h00m (Vel=92 km/h)");
  EXPECT_TRUE(guardados.empty());
}

TEST_F(MontagemRelatorioAlarmes, GeocodificadoGuardaARuaUmaVezENaoEncontradoNada) {
  auto& r7 = Resultado(7, 1);
  Alarme(r7, 201, "E70", t0, 1000000, 1000000);
  Alarme(r7, 202, "E70", t0 + kMinuto, -1000000, -1000000);
  // The nearest place arrives already formatted as "[REF]", and the callback puts it after the
  // street. Only the sign of the latitude decides the outcome: alarm 201 is found, alarm 202 is
  // not.
  servicos.Geocodificar = [](const std::string& proximo, double lat, double) {
    return lat > 0 ? "Rua Augusta, 100 - " + proximo : std::string("Endereço não localizado");
  };
  const auto m = ra::MontarLinhas(resultado, entradas, {"E70"}, true, servicos);
  ASSERT_EQ(m.Referencias.size(), 2u);
  EXPECT_EQ(m.Referencias[0].Endereco, "Rua Augusta, 100 - [REF]");
  EXPECT_TRUE(m.Referencias[0].Georreferenciado);
  // A search from position 0 that returns 0 means "starts with", so a place name may follow the
  // text.
  EXPECT_EQ(m.Referencias[1].Endereco.rfind("Endereço não localizado", 0), 0u);
  EXPECT_FALSE(m.Referencias[1].Georreferenciado);
  ASSERT_EQ(guardados.size(), 1u);
  // Only the street is stored: the text is cut before "- [REF]", and the space ahead of the dash
  // stays.
  EXPECT_EQ(guardados[0], (std::pair<int64_t, std::string>{201, "Rua Augusta, 100 "}));
}

TEST_F(MontagemRelatorioAlarmes, LocaisUmaVezPorOperacao) {
  Resultado(7, 1);
  Resultado(8, 1);
  Resultado(9, 2);
  ra::MontarLinhas(resultado, entradas, {"E70"}, false, servicos);
  // Vehicles 7 and 8 share operation 1, so three results cause two loads. The places are loaded
  // even though none of these results has an alarm.
  EXPECT_EQ(locaisPedidos, (std::vector<int32_t>{1, 2}));
}

TEST_F(MontagemRelatorioAlarmes, DistanciasPorVeiculoNaOrdemDeChegada) {
  auto& r7 = Resultado(7, 1);
  // Given out of order: the later alarm first.
  Alarme(r7, 302, "E70", t0 + 6 * kMinuto, 1000000, 1090000).DataHoraTermino = t0 + 8 * kMinuto;
  Alarme(r7, 301, "E70", t0 + 2 * kMinuto, 1000000, 1050000).DataHoraTermino = t0 + 4 * kMinuto;
  // One position per minute from 0 to 10, moving 0.01 degree east each time. Minute 4 is at
  // 1050000 and minute 8 at 1090000, the points and closing times of alarms 301 and 302.
  for (int i = 0; i <= 10; ++i) {
    auto& p = r7.GetListaPosicoes().Add();
    p.DataHora = t0 + i * kMinuto;
    p.Latitude = 1000000;
    p.Longitude = 1010000 + 10000 * i;
  }
  auto& r8 = Resultado(8, 1);
  Alarme(r8, 401, "E70", t0, 1200000, 1200000);
  auto m = ra::MontarLinhas(resultado, entradas, {"E70"}, false, servicos);
  ra::MontarDistancias(resultado, m);
  ASSERT_EQ(m.Referencias.size(), 3u);
  EXPECT_EQ(m.Referencias[0].CodigoReferencia, 301);
  EXPECT_EQ(m.Referencias[1].CodigoReferencia, 302);
  // Longitudes 1.01 and 1.02 come first, each followed by latitude 1. The latitude never changes,
  // so one step's length serves for the whole track.
  const double passo = DistanciaPontosGPS(1.01, 1, 1.02, 1);
  EXPECT_NEAR(m.Referencias[0].Distancia, 4 * passo, 1e-6);  // start of track to minute 4
  EXPECT_NEAR(m.Referencias[1].Distancia, 4 * passo, 1e-6);  // minute 4 to minute 8
  // Vehicle 8 has no track: its only row never measures from vehicle 7's last row.
  EXPECT_DOUBLE_EQ(m.Referencias[2].Distancia, 0);
}

}  // namespace
