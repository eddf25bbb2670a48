// The garage entry and exit screen against the process's one PonteCliente on the local Firebird
// server (demo seed plus the garage fixture, loopback): each vehicle's garage situation and its
// colour after the refresh's worker, the location filter, stored settings naming an unknown
// column or a key that is not a number, and the print in landscape with the seven columns.
#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <cstdlib>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreamento/unEntradaSaidaGaragem.h"
#include "cliente/impressao/uListagem.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/rastreamento/fixture_garagem.h"

namespace {

using cliente::TFrmEntradaSaidaGaragem;

class EntradaSaidaGaragem : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_garagem_tela"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    teste_garagem::PrepararGaragens([this](const std::string& sql) { Executar(sql); });
  }
  void ConfigurarCliente(plataforma::config::ArquivoIni& dat) override {
    // Stored by hand: a column no field has, and a garage key that is not a number.
    dat.GravarBooleano("Colunas", "RecriadoEntradaSaidaNovo", true);
    dat.GravarTexto("Colunas", "EntradaSaidaGaragemNovo", " IDENTIFICADOR NAOEXISTE CODIGO INCOFORMIDADE NOMEGARAGEM");
    dat.GravarTexto("EntradaSaidaGaragemNovo", "lkbGaragens", "abc");
  }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(EntrarComo("ADMIN"));
    tela = new TFrmEntradaSaidaGaragem(nullptr, *dm);
    tela->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Carregado(); }));
  }
  void TearDown() override {
    delete tela.data();
    Nucleo::TearDown();
  }
  QPointer<TFrmEntradaSaidaGaragem> tela;
  teste_cliente::TRespondedor caixas_{};
};
TESTE_CLI_COMPARTILHADA(EntradaSaidaGaragem);

TEST_F(EntradaSaidaGaragem, CadaCorridaSuaSituacaoESuaCor) {
  EXPECT_EQ(tela->windowTitle().toStdString(), "Entrada e Saída de Garagem");
  auto& cds = tela->cdsVeiculos;
  auto* m = static_cast<cliente::ModeloTabela*>(tela->grdVeiculos->model());
  const int cInc = m->Coluna("INCOFORMIDADE");
  const struct {
    int Veiculo;
    const char *EmGaragem, *Garagem, *Incoformidade;
    QVariant Cor;
  } casos[] = {{41, "N", "", "Inicio fora da garagem", QColor(Qt::red)},
               {42, "S", "GARAGEM TESTE CIRCULO", "Fim dentro da garagem", QColor(Qt::red)},
               {43, "N", "GARAGEM TESTE CIRCULO", "Inicio fora da garagem / Fim dentro da garagem", QColor(Qt::red)},
               {44, "S", "GARAGEM TESTE CIRCULO", "", QColor(Qt::green)},
               {45, "S", "PATIO TESTE", "", QColor(Qt::green)},
               {46, "N", "", "", QVariant()}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Veiculo);
    ASSERT_TRUE(cds.Localizar("CODIGO", {c.Veiculo}));
    EXPECT_EQ(cds.ValorCampo("EMGARAGEM").ComoTexto(), c.EmGaragem);
    const auto texto = [&](const char* campo) {
      return cds.ValorCampo(campo).Nulo() ? std::string() : cds.ValorCampo(campo).ComoTexto();
    };
    EXPECT_EQ(texto("NOMEGARAGEM"), c.Garagem);
    EXPECT_EQ(texto("INCOFORMIDADE"), c.Incoformidade);
    const int linha = cds.NumeroRegistro() - 1;
    EXPECT_EQ(m->index(linha, cInc).data(Qt::BackgroundRole), c.Cor);
  }
  // A picture of the screen for whoever asks for one (NORVALE_CAPTURAS names the folder).
  if (const char* pasta = std::getenv("NORVALE_CAPTURAS")) {
    tela->edtFiltro->setText("00");
    tela->FiltraVeiculos(tela->btnFiltrarGrade);
    tela->resize(1300, 500);
    tela->grab().save(QString::fromStdString(std::string(pasta) + "/entrada_saida_garagem.png"), "PNG");
    tela->edtFiltro->clear();
    tela->FiltraVeiculos(tela->btnFiltrarGrade);
  }
  // "Dentro da garagem": the vehicles whose start was inside.
  tela->rggLocalizacao->button(1)->click();
  for (cds.Primeiro(); !cds.Eof(); cds.Proximo()) EXPECT_EQ(cds.ValorCampo("EMGARAGEM").ComoTexto(), "S");
  EXPECT_TRUE(cds.Localizar("CODIGO", {44}));
  EXPECT_FALSE(cds.Localizar("CODIGO", {41}));
  tela->rggLocalizacao->button(2)->click();
  EXPECT_TRUE(cds.Localizar("CODIGO", {41}));
  EXPECT_FALSE(cds.Localizar("CODIGO", {44}));
}

// The column chooser lists the grid's labels in capitals with their accents whole ("DESCRIÇÃO",
// "STATUS IGNIÇÃO"), never a lower-case accented letter inside a capital word.
TEST_F(EntradaSaidaGaragem, ColunasEmMaiusculasComAcentos) {
  std::vector<std::string> visiveis = tela->Colunas;
  cliente::TfrmColunasSelecaoEntradaSaidaGaragem escolha(tela, tela->cdsVeiculos, visiveis);
  QStringList textos;
  for (int i = 0; i < escolha.lstColunas->count(); ++i) textos << escolha.lstColunas->item(i)->text();
  EXPECT_TRUE(textos.contains("DESCRIÇÃO")) << textos.join('|').toStdString();
  for (const QString& t : textos)
    for (const QChar c : t) EXPECT_FALSE(c.isLower()) << t.toStdString();
}

TEST_F(EntradaSaidaGaragem, ConfiguracaoRuimNaoQuebraATela) {
  // The unknown name and the field that cannot be chosen are skipped; the others keep their order.
  EXPECT_EQ(tela->Colunas, (std::vector<std::string>{"IDENTIFICADOR", "INCOFORMIDADE", "NOMEGARAGEM"}));
  auto* m = static_cast<cliente::ModeloTabela*>(tela->grdVeiculos->model());
  EXPECT_TRUE(tela->grdVeiculos->isColumnHidden(m->Coluna("CODIGO")));
  EXPECT_FALSE(tela->grdVeiculos->isColumnHidden(m->Coluna("NOMEGARAGEM")));
  // "abc" reads as no key: the all-row.
  EXPECT_EQ(tela->lkbGaragens->currentData().toInt(), -1);
  EXPECT_EQ(tela->lkbGaragens->currentText().toStdString(), " Todas");
}

TEST_F(EntradaSaidaGaragem, ImprimeEmPaisagemAsSeteColunas) {
  bool impresso = false;
  tela->ImprimirRelatorio = [&](cliente::IRelatorio& r) {
    auto& l = dynamic_cast<cliente::TListagem&>(r);
    impresso = true;
    EXPECT_EQ(l.Layout().orientation(), QPageLayout::Landscape);
    const QStringList textos = l.TextosPagina(1);
    for (const char* t : {"Entrada e Saída de Garagem", "Identificador", "Descrição", "Placa", "Operação", "Turno",
                          "Garagem", "Em garagem", "PATIO TESTE"})
      EXPECT_TRUE(textos.contains(t)) << t;
  };
  // The rows the filter leaves: the area garage's vehicle.
  const int i = tela->lkbGaragens->findData(97102);
  ASSERT_GE(i, 0);
  tela->lkbGaragens->setCurrentIndex(i);
  tela->FiltraVeiculos(tela->lkbGaragens);
  ASSERT_EQ(tela->cdsVeiculos.QuantidadeRegistros(), 1);
  tela->Imprimir();
  EXPECT_TRUE(impresso);
}

// The fleet screen as the garage screen reaches it: it takes its place in the module's registry
// once its first show is over, and records the vehicles it is asked to open.
class TFrotaGravadora : public cliente::TfrmFormSkin, public cliente::IRecebedorFrota {
public:
  TFrotaGravadora(QWidget* dono, cliente::TdmPrincipal& dm) : TfrmFormSkin(dono, "TfrmRastreamentoGeralWeb"), dm_(dm) {}
  ~TFrotaGravadora() override {
    if (dm_.TelasRastreamento.Frota == this) dm_.TelasRastreamento.Frota = nullptr;
  }
  void AdicionarPeriodicos(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico&) override {}
  void AtualizacaoAlarmes(const ServidorDataBase_Intf::ListaAlarmesNovos&) override {}
  void AdicionarStatus(const ServidorDataBase_Intf::ListaStatusVeiculo&) override {}
  void RecarregarOperacoes() override {}
  void AtualizarPlanosViagem() override {}
  void CriarTelaRastreamentoVeiculo(int32_t veiculo, int32_t) override { abertos.push_back(veiculo); }
  std::vector<int32_t> abertos;

protected:
  void showEvent(QShowEvent* e) override {
    TfrmFormSkin::showEvent(e);
    QTimer::singleShot(50, this, [this] { dm_.TelasRastreamento.Frota = this; });
  }

private:
  cliente::TdmPrincipal& dm_;
};

TEST_F(EntradaSaidaGaragem, AbrirVeiculoComAFrotaFechadaAbreAFrotaEDepoisOVeiculo) {
  QPointer<TFrotaGravadora> frota;
  cliente::TfrmFormSkinMDI::RegistrarClasse("TfrmRastreamentoGeralWeb", [&](QWidget* dono) -> cliente::TfrmFormSkin* {
    frota = new TFrotaGravadora(dono, *dm);
    return frota;
  });
  ASSERT_EQ(dm->TelasRastreamento.Frota, nullptr);
  ASSERT_TRUE(tela->cdsVeiculos.Localizar("CODIGO", {44}));
  tela->actAbrirVeiculo->trigger();
  cliente::TfrmFormSkinMDI::RemoverClasse("TfrmRastreamentoGeralWeb");
  ASSERT_TRUE(frota);
  EXPECT_EQ(frota->abertos, std::vector<int32_t>{44});
  // Open already: straight to the vehicle.
  ASSERT_TRUE(tela->cdsVeiculos.Localizar("CODIGO", {45}));
  tela->AbrirVeiculo();
  EXPECT_EQ(frota->abertos, (std::vector<int32_t>{44, 45}));
  delete frota.data();
}

}  // namespace
