// The fleet screen at the end of the whole road: the simulated unit N0000007 (vehicle 7 of the
// demonstration database) reports through EnlaceTunel, PortaAVL and the store
// (GravadorDispositivos) into the position buffer; the processing server (MotorProcessos) moves it
// and announces it to PonteCliente (tests/cliente/web/estrada_suporte.h). OPERADOR, holding
// vehicle 7 through a control group, opens "Rastreamento Geral" with the client's own event pump:
// the vehicle's row and marker stand at the unit's position to six decimals, and the unit leaving
// the collection area's fence raises the seed's alarm: its alert shows, its stored sound plays and
// the row counts it. The road is the suite's one test: each test here would start its five
// programs again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonObject>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "cliente/rastreio/unFormAlerta.h"
#include "cliente/rastreamento/uProcessarEventosVeiculos.h"
#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
#include "tests/cliente/rastreamento/suporte_som.h"
#include "tests/cliente/rastreamento/suporte_telas.h"
#include "tests/cliente/web/estrada_suporte.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using teste_estrada::kLatitude;
using teste_estrada::kLongitude;
using teste_estrada::kVeiculo;

class EstradaFrota : public teste_estrada::Estrada {
protected:
  const char* Nome() const override { return "cli_rast_estrada"; }
  // Vehicle 7's last known position two days back (the unit reports the time of its own zone,
  // which may be earlier than the seed's "now", and an older position moves nothing on the screen)
  // and inside the collection area's fence, so the unit's report from outside it leaves the fence
  // whatever the hour: the seed's alarm "SAIDA DA AREA DE COLETA" (event configuration 20001),
  // which rings, with a sound of its own stored. The processing server starts afterwards and
  // takes that position as the vehicle's state.
  void PrepararBanco() override {
    Executar(
        "UPDATE RASTREAMENTO_PERIODICO SET DATAHORA = DATEADD(-2 DAY TO DATAHORA), LATITUDE = -23570000, LONGITUDE = "
        "-46660000 WHERE CODIGO IN (SELECT VDP.CODIGOULTIMOPERIODICO FROM VEICULOSDISPOSITIVOS_PERIODICO VDP JOIN "
        "VEICULOS_DISPOSITIVOS VD ON VD.CODIGO = VDP.CODIGO WHERE VD.CODIGOVEICULO = 7)");
    Executar("UPDATE ALARMES_EVENTOS SET SOM_NO_BD = 'T', SOM = x'" +
             teste_rastreamento::WavMono8(kSom).toHex().toStdString() + "' WHERE CODIGO = 20001");
    Estrada::PrepararBanco();
  }
  inline static const QByteArray kSom{"\x11\x22\x33\x44\x55", 5};
  void SetUp() override {
    Estrada::SetUp();
    if (HasFatalFailure()) return;
    PrepararPaginas();
  }
  void TearDown() override {
    geral.reset();
    if (dm) dm->DefinirBombaEventos(nullptr);
    Estrada::TearDown();
  }

  std::unique_ptr<cliente::TfrmRastreamentoGeralWeb> geral;
};

TEST_F(EstradaFrota, PosicaoDaUnidadeNaLinhaENoMarcadorDaFrota) {
  ASSERT_TRUE(teste::Esperar([&] { return ponte->Dm().Gerente().GerenciamentoIniciado(); }, 90s))
      << "PonteCliente never reached the broker";
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  // The program's pump: every 5 s it hands what the session pushed to the open screens.
  dm->DefinirBombaEventos(cliente::rastreamento::TProcessarEventosVeiculos::Criar(*dm));
  dm->DefinirOpcoesEventos(dm->EventosSetores(), true, dm->EventosChat());
  geral = std::make_unique<cliente::TfrmRastreamentoGeralWeb>(nullptr, *dm);
  std::vector<QByteArray> tocados;
  geral->Reprodutor =
      std::make_unique<cliente::som::TReprodutorSom>(std::make_unique<teste_rastreamento::TSaidaGravada>(&tocados));
  geral->resize(1000, 700);
  geral->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return geral->PaginaAtiva() && geral->Marcadores() > 0; }, 60s));
  ASSERT_NE(geral->Linha(kVeiculo), nullptr);
  const auto dados = [&] { return teste_rastreamento::DadosVeiculo(*geral, kVeiculo); };
  const auto celula = [&](const char* titulo) { return teste_rastreamento::CelulaVeiculo(*geral, kVeiculo, titulo); };
  ASSERT_NE(dados()["lat"].toDouble(), kLatitude);

  ASSERT_NO_FATAL_FAILURE(IniciarUnidade());
  // The unit's report also raises the alarm of vehicle 7 leaving the fence: its alert comes in
  // front of the screen, which still draws the positions meanwhile.
  QString alerta;
  const auto chegou = [&] {
    for (auto* w : QApplication::topLevelWidgets())
      if (auto* a = qobject_cast<cliente::alarmes::TfrmAlertaAlarme*>(w); a && a->isVisible())
        alerta = a->windowTitle();
    return celula("Latitude") == "-23.550525";
  };
  sim->EnviarPosicao(0, kLatitude, kLongitude);
  // Every program of the road may still be starting on a loaded machine: a generous guard.
  teste_cliente::Aguardar(chegou, 150s);
  if (!chegou()) {
    Relatar();
    const auto* l = geral->Linha(kVeiculo);
    std::fprintf(stderr, "row: unit %d, time %.6f, latitude %d; stored: %s; screen registered %d, active window %s\n",
                 l->CodigoAVL, l->DataHora, l->Latitude,
                 Texto(fmt::format("SELECT CODIGODISPOSITIVO || ' ' || DATAHORA FROM RASTREAMENTO_PERIODICO WHERE "
                                   "CODIGOVEICULO = {} AND LATITUDE = {}",
                                   kVeiculo, std::llround(kLatitude * 1e6)))
                     .c_str(),
                 dm->TelasRastreamento.Frota == geral.get(),
                 QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    FAIL() << "the row never moved";
  }
  EXPECT_EQ(celula("Longitude"), "-46.633305");
  // The alarm's alert showed with the vehicle as its caption, its stored sound played, and the
  // vehicle's row counts the vehicle's pending alarms (the seed's other rules may raise one more
  // for the same report at some hours).
  const auto contar = [&](const char* onde) {
    return std::atoi(
        Texto(fmt::format("SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE CODIGOVEICULO = {} AND {}", kVeiculo, onde))
            .c_str());
  };
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return contar("CODIGOALARMEEVENTO = 20001") > 0; }, 60s))
      << "the processing server raised no alarm for the unit leaving the fence";
  const QString identificador = QString::fromStdString(geral->Linha(kVeiculo)->Identificador);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return chegou() && alerta == identificador; }, 60s))
      << alerta.toStdString();
  const auto pendentes = [&] {
    const int n = contar("STATUS = 'P'");
    return n == 1 ? QStringLiteral("1 Pendente") : QStringLiteral("%1 Pendentes").arg(n);
  };
  EXPECT_TRUE(
      teste_cliente::Aguardar([&] { return contar("STATUS = 'P'") > 0 && celula("Alarmes") == pendentes(); }, 60s))
      << celula("Alarmes").toStdString() << " against " << pendentes().toStdString();
  EXPECT_TRUE(
      teste_cliente::Aguardar([&] { return std::find(tocados.begin(), tocados.end(), kSom) != tocados.end(); }, 60s))
      << "the leaving alarm's stored sound never played (" << tocados.size() << " sounds)";
  const QJsonObject m = dados();
  EXPECT_EQ(QString::number(m["lat"].toDouble(), 'f', 6), "-23.550525");
  EXPECT_EQ(QString::number(m["lng"].toDouble(), 'f', 6), "-46.633305");
}

}  // namespace
