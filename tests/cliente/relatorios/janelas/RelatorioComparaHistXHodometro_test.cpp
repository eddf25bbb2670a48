// The history distance versus odometer comparison: its analysis windows, distance sum and
// listing rules alone, and the window end to end against the process's one PonteCliente on the
// demonstration database (Qt offscreen).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <filesystem>

#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/estatisticos/unRelatorioComparaHistXHodometro.h"
#include "cliente/impressao/uRelatorio.h"
#include "plataforma/base/formatos.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_programa.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using namespace teste_cli;
using cliente::TfrmRelatorioComparaHistXHodometro;
namespace cmp = cliente::comparativo;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

std::string Texto(TDateTime t) { return plataforma::FormatDateTime("dd/mm hh:nn", t); }

TEST(ComparativoHistorico, JanelasDeAnalise) {
  const TDateTime d1 = 39882;  // 10/03/2009
  struct {
    int horaIni, dias, horaFim;
    std::vector<std::string> janelas;
  } casos[] = {
      {8, 2, 18, {"10/03 08:00-11/03 18:00", "11/03 18:00-12/03 18:00"}},
      {0, 2, 24, {"10/03 00:00-11/03 00:00", "11/03 00:00-12/03 00:00", "12/03 00:00-13/03 00:00"}},
      {8, 0, 18, {"10/03 08:00-10/03 18:00"}},
      {8,
       4,
       18,
       {"10/03 08:00-11/03 18:00", "11/03 18:00-12/03 18:00", "12/03 18:00-13/03 18:00", "13/03 18:00-14/03 18:00"}},
  };
  for (const auto& c : casos) {
    std::vector<std::string> r;
    for (const auto& j : cmp::Janelas(d1, c.horaIni, d1 + c.dias, c.horaFim))
      r.push_back(Texto(j.Inicio) + "-" + Texto(j.Fim));
    EXPECT_EQ(r, c.janelas) << c.horaIni << " " << c.dias << " " << c.horaFim;
  }
}

TEST(ComparativoHistorico, DistanciaParadoPisoEPercentuais) {
  // No position or one: 0 m; each pair rounded to whole metres before the sum.
  EXPECT_EQ(cmp::DistanciaHistorico({}), 0);
  EXPECT_EQ(cmp::DistanciaHistorico({{-23500000, -46600000}}), 0);
  EXPECT_EQ(cmp::DistanciaHistorico({{-23500000, -46600000}, {-23500000, -46600000}}), 0);
  const int64_t ida = cmp::DistanciaHistorico({{-23500000, -46600000}, {-23510000, -46600000}});
  EXPECT_GT(ida, 1000);
  EXPECT_EQ(cmp::DistanciaHistorico({{-23500000, -46600000}, {-23510000, -46600000}, {-23500000, -46600000}}), 2 * ida);

  struct {
    double hodometro;
    int64_t metros;
    cmp::TCriterios c;
    bool listar, parado;
  } casos[] = {
      // Standing still by the texts' lengths: listed only when asked for.
      {0, 0, {}, false, true},
      {0, 0, {.ListarParados = true}, true, true},
      {0, 999, {}, false, true},
      {1234.5, 500, {}, true, false},
      {0.25, 0, {}, true, false},
      // The floor: neither distance above it.
      {5, 4000, {.KmSuperior = 5}, false, false},
      {6, 4000, {.KmSuperior = 5}, true, false},
      // The odometer over the history by at least p %.
      {110, 100000, {.HodometroMaiorIgual = 10}, true, false},
      {109, 100000, {.HodometroMaiorIgual = 10}, false, false},
      // The history over the odometer by at least q %, or an odometer of 0 under a history above it.
      {100, 110000, {.HistoricoMaiorIgual = 10}, true, false},
      {100, 109000, {.HistoricoMaiorIgual = 10}, false, false},
      {0, 1000, {.HistoricoMaiorIgual = 10}, true, false},
      {110, 100000, {.HistoricoMaiorIgual = 10}, false, false},
      // Both set: either.
      {110, 100000, {.HodometroMaiorIgual = 10, .HistoricoMaiorIgual = 10}, true, false},
      {100, 110000, {.HodometroMaiorIgual = 10, .HistoricoMaiorIgual = 10}, true, false},
      {100, 105000, {.HodometroMaiorIgual = 10, .HistoricoMaiorIgual = 10}, false, false},
  };
  for (const auto& c : casos) {
    const auto r = cmp::Comparar(c.hodometro, c.metros, c.c);
    EXPECT_EQ(r.Listar, c.listar) << c.hodometro << " km, " << c.metros << " m";
    EXPECT_EQ(r.Parado, c.parado) << c.hodometro << " km, " << c.metros << " m";
  }
  // No history: no difference.
  EXPECT_FALSE(cmp::Comparar(12.5, 0, {}).Diferenca.has_value());
  EXPECT_DOUBLE_EQ(*cmp::Comparar(110, 100000, {}).Diferenca, 10);
}

class RelatorioComparativo : public NucleoPrograma {
protected:
  const char* Nome() const override { return "cli_relatorio_comparativo"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    NomearEmpresaOperadora(kOutraEmpresaOperadora);
    for (const char* sql :
         {// ADMINISTRADOR keeps "Comparativo Histórico x Hodômetro" (entry 94, code 152).
          "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 94) "
          "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
          // Vehicle 19: 10 pulses a kilometre; on 10/03/2009 125 pulses and one position, on 11/03
          // 1,000 pulses and two positions 0.01 degree apart (the demonstration's own factor gives way).
          "DELETE FROM VEICULOS_FATORCALIBRAGEM WHERE CODIGOVEICULO = 19 AND CODIGO <> 9401",
          "UPDATE OR INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, DATAHORA) VALUES "
          "(9401, 19, 10, TIMESTAMP '2009-01-01 00:00:00') MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
          "HODOMETRO_PARCIAL) VALUES (9401, 19, 19, TIMESTAMP '2009-03-10 10:00:00', 125) MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
          "HODOMETRO_PARCIAL) VALUES (9402, 19, 19, TIMESTAMP '2009-03-11 10:00:00', 1000) MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
          "LATITUDE, LONGITUDE) VALUES (9401, 19, 19, TIMESTAMP '2009-03-10 10:00:00', -23500000, -46600000) "
          "MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
          "LATITUDE, LONGITUDE) VALUES (9402, 19, 19, TIMESTAMP '2009-03-11 10:00:00', -23500000, -46600000) "
          "MATCHING (CODIGO)",
          "UPDATE OR INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
          "LATITUDE, LONGITUDE) VALUES (9403, 19, 19, TIMESTAMP '2009-03-11 11:00:00', -23510000, -46600000) "
          "MATCHING (CODIGO)"})
      Executar(sql);
  }
};
TESTE_CLI_COMPARTILHADA(RelatorioComparativo);

TEST_F(RelatorioComparativo, JanelaSemHistoricoEComHistoricoPorVeiculo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  QAction* item = programa.Principal->Item("RelatrioComparativoHistricoxHodmetro");
  ASSERT_TRUE(item && item->isEnabled() && item->isVisible());
  item->trigger();
  TfrmRelatorioComparaHistXHodometro* j = nullptr;
  ASSERT_TRUE(Aguardar([&] {
    j = qobject_cast<TfrmRelatorioComparaHistXHodometro*>(
        programa.Principal->Formulario("frmRelatorioComparaHistXHodometro"));
    return j && j->isVisible() && j->Moldura->Veiculos().Ativa();
  }));
  EXPECT_EQ(j->windowTitle(), "Relatório Comparativo Histórico x Hodômetro");
  TRespondedor respondedor;
  j->btnImprimir->click();
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("É obrigatório selecionar pelo menos um veículo!"); }));
  auto& m = j->Moldura->ModeloVeiculos();
  for (int i = 0; i < m.rowCount(); ++i)
    if (j->Moldura->VeiculoDaLinha(i).CodigoVeiculo == 19) j->Moldura->grdVeiculosCellClick(i, 0);
  ASSERT_EQ(j->Moldura->Selecao().Itens().size(), 1u);
  // A first day past the last takes the last along, a last day before the first the first; on one
  // day the hours keep the end after the start.
  j->edtDataFinal->setText("10/03/2009");
  j->edtDataInicial->setText("12/03/2009");
  EXPECT_EQ(j->edtDataFinal->text(), "12/03/2009");
  j->edtDataFinal->setText("09/03/2009");
  EXPECT_EQ(j->edtDataInicial->text(), "09/03/2009");
  j->spnPeriodoHoraFim->setValue(10);
  j->spnPeriodoHoraIni->setValue(12);
  EXPECT_EQ(j->spnPeriodoHoraFim->value(), 13);
  j->spnPeriodoHoraFim->setValue(5);
  EXPECT_EQ(j->spnPeriodoHoraIni->value(), 4);
  EXPECT_EQ(j->cmbPeriodoHoraIni->currentIndex(), 4);
  j->edtDataInicial->setText("10/03/2009");
  j->edtDataFinal->setText("11/03/2009");
  j->spnPeriodoHoraIni->setValue(0);
  j->spnPeriodoHoraFim->setValue(24);

  const auto pdf = pasta / "comparativo.pdf";
  const std::string texto = ImprimirPdf(*j->btnImprimir, pdf);
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  // The first day: 12.5 km against one position (0 m: no difference, the problem text); the
  // second 100 km against about 1.1 km; the totals of both.
  for (const char* esperado :
       {"COMPARATIVO HISTÓRICO X HODÔMETRO", "Operação: TODAS", "10/03/2009 0,00:00", "11/03/2009 24,00:00", "NVD0019",
        "DEMONSTRACAO 19", "12,50", "0 km - Com Problema", "100,00", "1,11", "Totais", "112,50"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  // The vehicle's footer: the totals' difference as a share of the history's total.
  const size_t totais = texto.find("Totais");
  ASSERT_NE(totais, std::string::npos);
  const std::string rodape = texto.substr(totais, texto.find('\n', totais) - totais);
  EXPECT_NE(rodape.find("112,50"), std::string::npos) << rodape;
  EXPECT_NE(rodape.find("10053,43 %"), std::string::npos) << rodape;
  // The selection and the fields survive the print; the local table is emptied.
  EXPECT_EQ(j->Moldura->Selecao().Itens().size(), 1u);
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    j->grab().save(QString(capturas) + "/janela_comparativo.png");
    std::filesystem::copy_file(pdf, std::filesystem::path(capturas) / "comparativo.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace
