// The live history of units the history store lost the sequence of, over the whole road
// (tests/cliente/web/estrada_suporte.h, with the history store GravadorHistorico): vehicle 7's
// device waits for a download (its last packet 99999) and vehicle 8's has no packet stored yet
// (NULL). The store refuses their periodic packets and asks each unit for a history download; the
// command goes through PonteCliente, the AVL server and the tunnel to the simulated unit, which
// answers it with the track it kept and its last packet. From then on the store takes the unit's
// periodic packets again: positions sent after the download stand in the vehicle's history.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>

#include <fmt/format.h>

#include "tests/cliente/web/estrada_suporte.h"

namespace {

using namespace std::chrono_literals;
using teste_estrada::kVeiculo;

class EstradaHistorico : public teste_estrada::Estrada {
protected:
  const char* Nome() const override { return "cli_rast_estrada_historico"; }
  bool ComHistorico() const override { return true; }
  // The two devices' state as the store loads it at its start.
  void PrepararBanco() override {
    Executar(fmt::format(
        "UPDATE DISPOSITIVOS_INFO_HISTORICOS SET ULTIMO_PACOTE_PERIODICO = 99999 WHERE CODIGODISPOSITIVO = {}",
        kVeiculo));
    Executar(fmt::format(
        "UPDATE DISPOSITIVOS_INFO_HISTORICOS SET ULTIMO_PACOTE_PERIODICO = NULL WHERE CODIGODISPOSITIVO = {}",
        kVeiculo + 1));
    Estrada::PrepararBanco();
  }
  std::string UltimoPacote(int dispositivo) {
    return Texto(fmt::format(
        "SELECT COALESCE(ULTIMO_PACOTE_PERIODICO, -1) FROM DISPOSITIVOS_INFO_HISTORICOS WHERE CODIGODISPOSITIVO = {}",
        dispositivo));
  }
  // History rows of the vehicle stamped (GMT) after `desde`.
  int PontosDepois(int veiculo, std::chrono::system_clock::time_point desde) {
    const std::time_t t = std::chrono::system_clock::to_time_t(desde);
    std::tm g{};
    gmtime_r(&t, &g);
    char quando[32];
    std::strftime(quando, sizeof quando, "%Y-%m-%d %H:%M:%S", &g);
    return std::stoi(Texto(
        fmt::format("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO WHERE CODIGOVEICULO = {} AND DATAHORA_GMT > '{}'",
                    veiculo, quando)));
  }
};

TEST_F(EstradaHistorico, UnidadeSemSequenciaTemSeuHistoricoAoVivoGravadoDepoisDaBaixa) {
  ASSERT_EQ(UltimoPacote(kVeiculo), "99999");
  ASSERT_EQ(UltimoPacote(kVeiculo + 1), "-1");
  ASSERT_NO_FATAL_FAILURE(IniciarUnidade([](simulador::TOpcoes& o) {
    o.Quantidade = 2;  // N0000007 and N0000008
    o.Intervalo = 2s;
    o.Historico = true;  // every position carries its point as history, as the demo's units do
  }));
  for (const int veiculo : {kVeiculo, kVeiculo + 1}) {
    // The download named the unit's last packet: the store holds a packet of the unit's sequence.
    ASSERT_TRUE(teste_cliente::Aguardar(
        [&] {
          const int p = std::stoi(UltimoPacote(veiculo));
          return p >= 1 && p <= 127;
        },
        150s))
        << "vehicle " << veiculo << " still waits for a download (" << UltimoPacote(veiculo)
        << "); downloads answered: " << sim->Contadores().BaixasHistorico.load() << "\n"
        << FinaisDosLogs({"GravadorHistorico/Logs", "PortaAVL/Logs"});
    // And the unit's next positions are stored as they come.
    const auto desde = std::chrono::system_clock::now();
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return PontosDepois(veiculo, desde) >= 2; }, 60s))
        << "vehicle " << veiculo << ": the positions after the download were not stored (last packet "
        << UltimoPacote(veiculo) << ")";
  }
}

}  // namespace
