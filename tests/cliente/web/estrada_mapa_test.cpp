// A unit's position over the whole road to the map: the simulated unit N0000007 (vehicle 7 of the
// demonstration database) reports through EnlaceTunel, PortaAVL and the store
// (GravadorDispositivos) into the position buffer; the processing server (MotorProcessos) moves it
// and announces it to PonteCliente. Those run as their own programs on a private ActiveMQ and one
// database of the Firebird server; PonteCliente runs in this process on the same two. OPERADOR,
// holding vehicle 7 through a control group, is logged in with the client's data module, whose
// pump hands the position to a receiver standing for the tracking screens: the marker of vehicle
// 7 on the page stands at the unit's position to six decimals.
#include "tests/cliente/web/bomba_mapa_suporte.h"
#include "tests/cliente/web/estrada_suporte.h"
#include "tests/cliente/web/paginas_suporte.h"

namespace teste_paginas {
namespace {

using teste_estrada::kLatitude;
using teste_estrada::kLongitude;

class EstradaMapa : public teste_estrada::Estrada {
protected:
  const char* Nome() const override { return "cli_web_estrada"; }
};

TEST_F(EstradaMapa, PosicaoDoSimuladorChegaAoMarcador) {
  // PonteCliente hears the processing server's announcements only once its broker link is up.
  ASSERT_TRUE(teste::Esperar([&] { return ponte->Dm().Gerente().GerenciamentoIniciado(); }, 90s))
      << "PonteCliente never reached the broker";
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  TMapaComBomba mapa;
  ASSERT_NO_FATAL_FAILURE(mapa.Preparar(*dm));
  auto& p = mapa.p;
  auto& bomba = mapa.bomba;

  ASSERT_NO_FATAL_FAILURE(IniciarUnidade());
  sim->EnviarPosicao(0, kLatitude, kLongitude);

  // Every program of the road may still be starting on a loaded machine: a generous guard.
  if (!teste_cliente::Aguardar([&] { return bomba->movidos > 0; }, 150s)) {
    Relatar();
    FAIL() << "no marker moved";
  }
  const QJsonObject m = p.Chamar("marcador", R"(["veiculos", 7])").Json().toObject();
  EXPECT_EQ(QString::number(m["lat"].toDouble(), 'f', 6).toStdString(), "-23.550525");
  EXPECT_EQ(QString::number(m["lng"].toDouble(), 'f', 6).toStdString(), "-46.633305");
  // Only vehicle 7 moved.
  EXPECT_DOUBLE_EQ(p.Chamar("marcador", R"(["veiculos", 8])").Json().toObject()["lat"].toDouble(), -25.43);
  dm->DefinirBombaEventos(nullptr);
}

}  // namespace
}  // namespace teste_paginas
