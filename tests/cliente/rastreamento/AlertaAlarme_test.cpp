// The alarm alert window offscreen: its lines, width, stacking, its button through the tracking
// screens' registry, and its end after its time, also when its owner went first.
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include "cliente/rastreio/unFormAlerta.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "tests/cliente/rastreamento/espera_qt.h"
#include "tests/suporte/ambiente.h"

namespace {

using teste_rastreamento::EsperarQt;

namespace sdb = ServidorDataBase_Intf;
namespace tgr = TipoGeoReferenciamento_Intf;
using cliente::alarmes::TfrmAlertaAlarme;

// One object stands in for both screens, so the calls from either side land in a single list in
// the order they came. Only the two calls that bring up a vehicle are recorded.
struct TelaFrotaEsetores : cliente::IRecebedorFrota, cliente::IRecebedorSetores {
  std::vector<std::string> chamadas;
  void AdicionarPeriodicos(const tgr::ListaPontoPeriodico&) override {}
  void AtualizacaoAlarmes(const sdb::ListaAlarmesNovos&) override {}
  void AdicionarStatus(const sdb::ListaStatusVeiculo&) override {}
  void RecarregarOperacoes() override {}
  void AtualizarPlanosViagem() override {}
  void CriarTelaRastreamentoVeiculo(int32_t v, int32_t o) override {
    chamadas.push_back("frota " + std::to_string(v) + " " + std::to_string(o));
  }
  bool MapaPronto() const override { return true; }
  void AtualizarPosicaoVeiculo(const tgr::TPontoPeriodico&) override {}
  void AdicionarAlarmesNovos(const sdb::ListaAlarmesNovos&) override {}
  void AtualizarStatusVeiculos(const sdb::ListaStatusVeiculo&) override {}
  void RemoverMensagemSetor(const std::string&) override {}
  void AdicionarSetor(const sdb::TSetor&) override {}
  void AtualizarStatusSetor(const sdb::TSetor&) override {}
  void RemoverSetor(const sdb::TSetor&) override {}
  void AtualizarCumprimento(const sdb::TSetorCumprimentoPacman&) override {}
  void LocalizarVeiculo(int32_t v) override { chamadas.push_back("setores " + std::to_string(v)); }
};

struct Alerta : ::testing::Test {
  std::unique_ptr<cliente::TdmPrincipal> dm;
  // Declared after dm and therefore destroyed before it: the alert windows die with their owner
  // while the data module they were given still exists.
  std::unique_ptr<QWidget> dono = std::make_unique<QWidget>();

  void SetUp() override {
    const auto pasta = teste::PastaTemporaria("cli_alerta");
    cliente::TOpcoesDM o;
    o.ArquivoConfiguracao = pasta / "CentralFrota.dat";
    o.PastaPrograma = pasta;
    dm = std::make_unique<cliente::TdmPrincipal>(o);
    // The time is shared by all alert windows, so an hour keeps them from ending in the middle of
    // a test. Tests about the end set a short time after this, and TearDown puts back 15 seconds
    // because the value outlives the fixture.
    TfrmAlertaAlarme::TempoVisivel() = std::chrono::hours(1);
  }
  void TearDown() override { TfrmAlertaAlarme::TempoVisivel() = std::chrono::seconds(15); }
};

TEST_F(Alerta, LinhasELarguraConformeAEntrada) {
  struct Caso {
    bool geral;
    const char *texto1, *texto2;
    int tamanhoTitulo;
    const char* linhas;
    int largura;
  };
  // The plain alert shows characters 1 to 9 of the first text and goes on from the 11th on the
  // next line; the general one shows 1 to 10 first. An empty second text drops the " / ", and a
  // short first text still keeps its line break. The width grows by 100 for each started block of
  // 50 title characters: 50 gives 266, 51 and 100 give 366, 101 gives 466.
  const Caso casos[] = {
      {false, "ABCDEFGHIJKLMN", "Joao", 50, "ABCDEFGHI / Joao\nKLMN", 266},
      {false, "ABCDEFGHIJKLMN", "", 51, "ABCDEFGHI\nKLMN", 366},
      {true, "ABCDEFGHIJKLMN", "Joao", 100, "ABCDEFGHIJ / Joao\nKLMN", 366},
      {true, "NVD0007", "", 101, "NVD0007\n", 466},
  };
  for (const Caso& c : casos) {
    auto* janela = new TfrmAlertaAlarme(dono.get(), *dm);
    const QString titulo(c.tamanhoTitulo, QChar('x'));
    if (c.geral)
      janela->AdicionarAlarmeGeral(dono.get(), 7, c.texto1, c.texto2, titulo);
    else
      janela->AdicionarAlarme(7, c.texto1, c.texto2, titulo);
    EXPECT_EQ(janela->Texto()->text().toStdString(), c.linhas) << c.texto1 << " geral=" << c.geral;
    EXPECT_EQ(janela->width(), c.largura) << c.tamanhoTitulo;
    EXPECT_EQ(janela->windowTitle(), titulo);
    EXPECT_EQ(janela->FCodigoVeiculo, 7);
  }
}

TEST_F(Alerta, EmpilhaDeBaixoParaCimaESomeAposSeuTempo) {
  TfrmAlertaAlarme::TempoVisivel() = std::chrono::milliseconds(300);
  // QPointer turns null when its window is deleted, which is how the test sees that an alert has
  // ended.
  std::vector<QPointer<TfrmAlertaAlarme>> janelas;
  for (int i = 0; i < 3; ++i) {
    auto* j = new TfrmAlertaAlarme(dono.get(), *dm);
    j->AdicionarAlarme(i, "Veiculo", "", "Alarme");
    janelas.emplace_back(j);
  }
  ASSERT_TRUE(EsperarQt([&] { return janelas[2] && janelas[2]->isVisible(); }));
  EXPECT_EQ(dm->AlertasVisiveis, 3);
  const QRect area = janelas[0]->screen()->availableGeometry();
  // QRect::right() and bottom() name the last pixel inside the area, hence the + 1. On an area 800
  // wide starting at 0, right() is 799 and the window must end at 785.
  EXPECT_EQ(janelas[0]->x() + janelas[0]->width(), area.right() + 1 - 15);
  EXPECT_EQ(janelas[0]->y(), area.bottom() + 1 - janelas[0]->height() - 30);
  EXPECT_EQ(janelas[1]->y(), janelas[0]->y() - 95);
  // Each alert sits 95 pixels above the one before, so the third is 2 x 95 above the first.
  EXPECT_EQ(janelas[2]->y(), janelas[0]->y() - 190);
  ASSERT_TRUE(EsperarQt([&] { return !janelas[0] && !janelas[1] && !janelas[2]; }));
  EXPECT_TRUE(EsperarQt([&] { return dm->AlertasVisiveis == 0; }));
}

TEST_F(Alerta, AbrirVeiculoPelaFrotaSenaoPelosSetores) {
  TelaFrotaEsetores telas;
  dm->TelasRastreamento.Frota = &telas;
  dm->TelasRastreamento.Setores = &telas;
  // The sectors screen stays open in both rounds. The first round, with both open, shows that the
  // fleet screen comes first; the second shows the fallback, which receives the vehicle but not
  // the operation.
  dm->TelaRastreamentoSetoresAberta = true;
  for (bool frota : {true, false}) {
    dm->TelaRastreamentoGeralAberta = frota;
    auto* j = new TfrmAlertaAlarme(dono.get(), *dm);
    j->FCodigoOperacao = 2;
    j->AdicionarAlarmeGeral(dono.get(), 7, "NVD0007", "", "Alarme");
    ASSERT_TRUE(EsperarQt([&] { return j->isVisible(); }));
    j->btnAbrirVeiculo()->click();
    EXPECT_FALSE(j->isVisible());
  }
  const std::vector<std::string> esperado = {"frota 7 2", "setores 7"};
  EXPECT_EQ(telas.chamadas, esperado);
}

TEST_F(Alerta, DonoQueSaiAntesLevaAJanelaEDevolveOLugar) {
  TfrmAlertaAlarme::TempoVisivel() = std::chrono::milliseconds(200);
  QPointer<TfrmAlertaAlarme> j = new TfrmAlertaAlarme(dono.get(), *dm);
  j->AdicionarAlarme(7, "Veiculo", "", "Alarme");
  ASSERT_TRUE(EsperarQt([&] { return j && j->isVisible(); }));
  // Deleting the owner deletes its child window at once, so the pointer is checked without
  // waiting. The count may come back later and is waited for.
  dono.reset();
  EXPECT_FALSE(j);
  EXPECT_TRUE(EsperarQt([&] { return dm->AlertasVisiveis == 0; }));
}

// A data module that goes before the alert's time (its session ended, the screens with it) is
// not written to when the time is up: the module made after it keeps its own count.
TEST_F(Alerta, ModuloQueSaiAntesNaoEEscritoAoFimDoTempo) {
  TfrmAlertaAlarme::TempoVisivel() = std::chrono::milliseconds(50);
  QPointer<TfrmAlertaAlarme> j = new TfrmAlertaAlarme(dono.get(), *dm);
  j->AdicionarAlarme(7, "Veiculo", "", "Alarme");
  ASSERT_TRUE(EsperarQt([&] { return j && j->isVisible(); }));
  dono.reset();
  dm.reset();
  // Calling SetUp again also sets the visible time back to an hour, so it has to be shortened once
  // more below.
  SetUp();  // the next session's module (freed memory of the same size is usually handed out again)
  TfrmAlertaAlarme::TempoVisivel() = std::chrono::milliseconds(50);
  // Any nonzero count works as a marker: an ended alert giving its place back to this module would
  // leave 2 instead of 3.
  dm->AlertasVisiveis = 3;
  // A timer armed now for longer than the alert's time fires after the alert's end.
  bool depois = false;
  QTimer::singleShot(100, [&] { depois = true; });
  ASSERT_TRUE(EsperarQt([&] { return depois; }));
  EXPECT_EQ(dm->AlertasVisiveis, 3);
}

}  // namespace
