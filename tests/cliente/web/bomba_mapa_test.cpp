// A position of vehicle 7 pushed by a real PonteCliente (demonstration database, OPERADOR holding
// the vehicle through a control group) reaches the client's data module, whose pump hands it to
// a receiver standing for the tracking screens: the vehicle's marker moves by
// TVeiculoGoogle::AtualizarDados and the page shows it at the sent position to six decimals.
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/web/bomba_mapa_suporte.h"
#include "tests/cliente/web/paginas_suporte.h"

#include "cliente/web/modelo/unGoogle.h"

namespace teste_paginas {
namespace {

class BombaMapa : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_web_bomba"; }
  // OPERADOR follows the demonstration group (vehicles 1 to 100).
  void PrepararBanco() override {
    Executar(
        "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
        "VALUES (900, 2, 1) MATCHING (CODIGO)");
  }
};

TEST_F(BombaMapa, PosicaoEmpurradaMoveOMarcadorDoVeiculo) {
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  TMapaComBomba mapa;
  ASSERT_NO_FATAL_FAILURE(mapa.Preparar(*dm));
  auto& p = mapa.p;
  auto& bomba = mapa.bomba;

  // The server's new-position road: the positions announced to PonteCliente go to the sessions
  // holding the vehicle.
  tgr::ListaPontoPeriodico lista;
  auto& ponto = lista.Add();
  ponto.CodigoVeiculo = 7;
  ponto.CodigoAVL = 7;  // its unit (N0000007)
  ponto.Latitude = -23550520;
  ponto.Longitude = -46633309;
  ponto.DataHora = plataforma::Agora();
  ponte->Dm().InformarNovosPeriodicos(lista);

  if (!teste_cliente::Aguardar([&] { return bomba->movidos > 0; }, 20s)) {
    std::istringstream logs(teste_dbc::TodosOsLogs(pastaServidor));
    for (std::string l; std::getline(logs, l);)
      if (l.find("eri") != std::string::npos && l.find("odic") != std::string::npos)
        std::fprintf(stderr, "%s\n", l.c_str());
    std::fprintf(stderr, "client events delivered: %zu\n", dm->EventosEntregues());
    FAIL() << "no marker moved";
  }
  const QJsonObject m = p.Chamar("marcador", R"(["veiculos", 7])").Json().toObject();
  EXPECT_DOUBLE_EQ(m["lat"].toDouble(), -23.55052);
  EXPECT_DOUBLE_EQ(m["lng"].toDouble(), -46.633309);
  // The others stayed.
  EXPECT_DOUBLE_EQ(p.Chamar("marcador", R"(["veiculos", 8])").Json().toObject()["lat"].toDouble(), -25.43);
  dm->DefinirBombaEventos(nullptr);
}

}  // namespace
}  // namespace teste_paginas
