// The itinerary summary dialog offscreen: the pages' texts, the simulation through "C&alcular", a
// refused edit's message with nothing changed, "&Salvar" handing the edits back, the "Google" page
// hidden for a road itinerary and the category pictures.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "cliente/roteirizacao/unResumoItinerario.h"
#include <QTest>

#include "tests/cliente/base/qt_suporte.h"

using cliente::roteirizacao::TfrmResumoItinerario;
using teste_cliente::TRespondedor;

namespace {

// One hour as a fraction of a day, the unit the time figures are given in: 3 * kHora reads
// "03h00m" on the dialog.
constexpr double kHora = 1.0 / 24;

// The figures are set before FormShow(), so the labels the tests read right after it already show
// them. Of the 3 hours in total 1.5 are stopped time, which the simulation keeps while it works
// out the moving time again.
std::unique_ptr<TfrmResumoItinerario> Resumo(bool rodoviario = false) {
  auto f = std::make_unique<TfrmResumoItinerario>(nullptr, rodoviario);
  f->Figuras.Categoria = 7;
  f->Figuras.VelocidadeMedia = 55;
  f->Figuras.VelocidadeMediaSimulada = 40;
  f->Figuras.ConsumoMedio = 4;
  f->Figuras.PrecoCombustivel = 5;
  f->Figuras.DistanciaTotal = 120;
  f->Figuras.CustoPedagio = 12.5;
  f->Figuras.TempoParado = 1.5 * kHora;
  f->Figuras.TempoTotal = 3 * kHora;
  f->FormShow();
  return f;
}

TEST(ResumoItinerario, SimuladorCalculaESalvarDevolve) {
  auto f = Resumo();
  EXPECT_EQ(f->lblTempos[2][0]->text(), "Tempo Total do Itinerário: Não Simulado");
  EXPECT_EQ(f->lblTempos[0][0]->text(), "Tempo Total do Itinerário: 03h00m");
  EXPECT_EQ(f->pgcResumo->currentIndex(), 1);
  f->show();
  // Enter in the speed edit simulates; the dialog stays open.
  f->edtVelocidadeMediaSimulada->setText("60");
  // The simulation divides the 120 of distance by the new speed 60, giving 02h00m in motion, and
  // adds the 1.5 hours stopped for 03h30m. 120 / 4 is 30.00 L, and 30 * 5 plus the toll of 12.5 is
  // 162.50.
  QTest::keyClick(f->edtVelocidadeMediaSimulada, Qt::Key_Return);
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->Figuras.Simulado);
  EXPECT_EQ(f->lblTempos[2][4]->text(), "Tempo Total em Movimento: 02h00m");
  EXPECT_EQ(f->lblTempos[2][0]->text(), "Tempo Total do Itinerário: 03h30m");
  EXPECT_EQ(f->lblConsumoPrevisto->text(), "Consumo Previsto: 30.00 L");
  EXPECT_EQ(f->lblCustoTotal->text(), "Custo Total: R$ 162.50");
  f->btnSalvar->click();
  // 1 is the value of QDialog::Accepted, by which a caller tells saved edits from a closed dialog.
  EXPECT_EQ(f->result(), 1);
  EXPECT_EQ(f->Figuras.VelocidadeMediaSimulada, 60);
}

TEST(ResumoItinerario, CampoRecusadoMostraAMensagemENadaMuda) {
  const struct {
    const char *Velocidade, *Preco, *Consumo, *Mensagem;
  } casos[] = {
      {"", "5", "4", "Campo \"Velocidade Média\" está em formato inválido."},
      {"0", "5", "4", "Campo \"Velocidade Média\" está em formato inválido."},
      {"60", "1.2.", "4", "Campo \"Preço Combustível\" está em formato inválido."},
      {"60", "5", "0", "Campo \"Consumo Médio\" está em formato inválido."},
  };
  // Each case spoils a single field and gets a fresh dialog, so a message can't come from the case
  // before.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Mensagem);
    auto f = Resumo();
    f->show();
    f->edtVelocidadeMediaSimulada->setText(c.Velocidade);
    f->edtPrecoCombustivel->setText(c.Preco);
    f->edtConsumoMedio->setText(c.Consumo);
    // The responder has to exist before the click, because the message box is up while click() is
    // still running.
    TRespondedor respondedor;
    f->btnSalvar->click();
    EXPECT_EQ(respondedor.Textos(), QStringList{c.Mensagem});
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->Figuras.ConsumoMedio, 4);
    EXPECT_EQ(f->Figuras.PrecoCombustivel, 5);
    EXPECT_FALSE(f->Figuras.Simulado);
  }
}

TEST(ResumoItinerario, RodoviarioEscondeGoogleECategorias) {
  auto f = Resumo(true);
  EXPECT_FALSE(f->pgcResumo->isTabVisible(0));
  EXPECT_EQ(f->pgcResumo->currentIndex(), 2);
  EXPECT_EQ(f->lblCategoriaDescricao->text(), "Caminhão leve, furgão e cavalo mecânico (dois eixos duplos)");
  EXPECT_FALSE(f->imgCategoria->pixmap().isNull());
  // Categories run from 1 to 14. The values just outside both ends give a null picture instead of
  // failing.
  for (int c : {0, 15}) EXPECT_TRUE(TfrmResumoItinerario::ImagemCategoria(c).isNull()) << c;
  for (int c = 1; c <= 14; ++c) EXPECT_FALSE(TfrmResumoItinerario::ImagemCategoria(c).isNull()) << c;
  // The price and consumption edits take digits and the point, the speed digits only.
  f->edtVelocidadeMediaSimulada->clear();
  // Typing key by key lets the edit refuse single characters: "6a.0" loses the letter and the
  // point and leaves "60". In the consumption edit below, "3,5x.5" loses the comma and the letter
  // and leaves "35.5".
  QTest::keyClicks(f->edtVelocidadeMediaSimulada, "6a.0");
  EXPECT_EQ(f->edtVelocidadeMediaSimulada->text(), "60");
  f->edtConsumoMedio->clear();
  QTest::keyClicks(f->edtConsumoMedio, "3,5x.5");
  EXPECT_EQ(f->edtConsumoMedio->text(), "35.5");
}

}  // namespace
