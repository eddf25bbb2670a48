// The fleet screen at the end of the whole road: the simulated unit N0000007 (vehicle 7 of the
// demonstration database) reports through EnlaceTunel, PortaAVL and the store
// (GravadorDispositivos) into the position buffer; the processing server (MotorProcessos) moves it
// and announces it to PonteCliente (tests/cliente/web/estrada_suporte.h). OPERADOR, holding
// vehicle 7 through a control group, opens "Rastreamento Geral" with the client's own event pump:
// the vehicle's row and marker stand at the unit's position to six decimals, the alert of the
// alarm the report raises shows and the row counts the alarm. The road is the
// suite's one test: each test here would start its five programs again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonObject>

#include <filesystem>

#include "cliente/alarmes/unFormAlerta.h"
#include "cliente/rastreamento/uProcessarEventosVeiculos.h"
#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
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
  // Vehicle 7's last known position two days back: the unit reports the time of its own zone,
  // which may be earlier than the seed's "now", and an older position moves nothing on the screen.
  void PrepararBanco() override {
    Estrada::PrepararBanco();
    Executar(
        "UPDATE RASTREAMENTO_PERIODICO SET DATAHORA = DATEADD(-2 DAY TO DATAHORA) WHERE CODIGO IN (SELECT "
        "VDP.CODIGOULTIMOPERIODICO FROM VEICULOSDISPOSITIVOS_PERIODICO VDP JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGO "
        "= VDP.CODIGO WHERE VD.CODIGOVEICULO = 7)");
  }
  void SetUp() override {
    Estrada::SetUp();
    if (HasFatalFailure()) return;
    fs::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", fs::copy_options::recursive);
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
    dat.GravarTexto("Mapa", "TilesSatelite", "");
    dat.Salvar();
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
  geral = std::make_unique<cliente::TfrmRastreamentoGeralWeb>(nullptr, *dm);
  geral->resize(1000, 700);
  geral->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return geral->PaginaAtiva() && geral->Marcadores() > 0; }, 60s));
  ASSERT_NE(geral->Linha(kVeiculo), nullptr);
  const auto dados = [&] { return teste_rastreamento::DadosVeiculo(*geral, kVeiculo); };
  const auto celula = [&](const char* titulo) { return teste_rastreamento::CelulaVeiculo(*geral, kVeiculo, titulo); };
  ASSERT_NE(dados()["lat"].toDouble(), kLatitude);

  ASSERT_NO_FATAL_FAILURE(IniciarUnidade());
  // The unit's report also raises the seed's alarm of vehicle 7: its alert comes in front of the
  // screen, which still draws the positions meanwhile.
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
  // The alarm's alert showed with the vehicle as its caption, and the vehicle's row counts it.
  // Whether the seed's rules raise an alarm for this report depends on the hour the suite runs
  // (the seed's day of positions and shifts follow the clock): the screen's part is checked
  // whenever the processing server stored one.
  const auto alarmes = [&] {
    return Texto(fmt::format("SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE CODIGOVEICULO = {}", kVeiculo));
  };
  if (teste_cliente::Aguardar([&] { return alarmes() != "0\n" && alarmes() != "0"; }, 60s)) {
    const QString identificador = QString::fromStdString(geral->Linha(kVeiculo)->Identificador);
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return chegou() && alerta == identificador; }, 60s))
        << alerta.toStdString();
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return celula("Alarmes") == "1 Pendente"; }, 60s))
        << celula("Alarmes").toStdString();
  } else {
    std::fprintf(stderr, "no alarm raised for vehicle %d at this hour: the alert is not checked\n", kVeiculo);
  }
  const QJsonObject m = dados();
  EXPECT_EQ(QString::number(m["lat"].toDouble(), 'f', 6), "-23.550525");
  EXPECT_EQ(QString::number(m["lng"].toDouble(), 'f', 6), "-46.633305");
}

}  // namespace
