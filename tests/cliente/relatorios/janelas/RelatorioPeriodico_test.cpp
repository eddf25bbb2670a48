// The periodic positions window end to end against the process's one PonteCliente on the
// demonstration database (Qt offscreen): the day and its hours (24 reaching 00:00 of the next day),
// the odometer the server computes per record, the hour-meter texts, the address rule, the
// "Trazer Zerados" filter and one page per vehicle, newest record first.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <filesystem>
#include <set>

#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/estatisticos/unRelatorioPeriodico.h"
#include "cliente/impressao/uRelatorio.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_programa.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using namespace teste_cli;
using cliente::TfrmRelatorioPeriodico;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// The text with every run of blanks as one blank.
std::string Compacto(const std::string& t) {
  std::string r;
  for (char c : t)
    if (c != ' ' || r.empty() || r.back() != ' ') r += c;
  return r;
}

TEST(TextosPeriodico, HorimetroEHodometro) {
  struct {
    int64_t segundos;
    const char* texto;
  } horimetros[] = {{0, "0"}, {59, "00:00:59"}, {3725, "01:02:05"}, {360000, "100:00:00"}, {252000000, "70000:00:00"}};
  for (const auto& c : horimetros) EXPECT_EQ(TfrmRelatorioPeriodico::TextoHorimetro(c.segundos), c.texto) << c.segundos;
  struct {
    double km;
    const char* texto;
  } hodometros[] = {{-1, "0"}, {0.5, ",500"}, {1500, "1500,000"}};
  for (const auto& c : hodometros) EXPECT_EQ(TfrmRelatorioPeriodico::TextoHodometro(c.km), c.texto) << c.km;
}

class RelatorioPeriodico : public NucleoPrograma {
protected:
  const char* Nome() const override { return "cli_relatorio_periodico"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    NomearEmpresaOperadora(kOutraEmpresaOperadora);
    auto periodico = [](int codigo, int veiculo, const char* quando, int hodometro, int64_t horimetro, const char* uf) {
      return "UPDATE OR INSERT INTO RASTREAMENTO_PERIODICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
             "VELOCIDADE, HODOMETRO, HORIMETRO, UF, CIDADE, ENDERECO) VALUES (" +
             std::to_string(codigo) + ", " + std::to_string(veiculo) + ", " + std::to_string(veiculo) +
             ", TIMESTAMP '" + quando + "', 42, " + std::to_string(hodometro) + ", " + std::to_string(horimetro) +
             ", '" + uf + "', 'SAO PAULO', 'RUA DAS FLORES') MATCHING (CODIGO)";
    };
    for (const std::string& sql :
         {// ADMINISTRADOR keeps "Periódicos" (entry 97, code 177).
          std::string("UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 97) "
                      "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)"),
          // Vehicle 17: 10 pulses a kilometre, 1,000 km at pulse 0; vehicle 18 without calibration
          // (the demonstration's own factors of both give way).
          std::string("DELETE FROM VEICULOS_FATORCALIBRAGEM WHERE CODIGOVEICULO IN (17, 18) AND CODIGO <> 9301"),
          std::string("UPDATE OR INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, "
                      "DATAHORA) VALUES (9301, 17, 10, TIMESTAMP '2009-01-01 00:00:00') MATCHING (CODIGO)"),
          std::string("UPDATE OR INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                      "HODOMETRO, PULSOS_ACUMULADOS) VALUES (9301, 17, 17, TIMESTAMP '2009-01-01 00:00:00', 1000, "
                      "0) MATCHING (CODIGO)"),
          periodico(9301, 17, "2009-03-10 08:00:00", 5000, 3725, "SP"),
          periodico(9302, 17, "2009-03-10 09:00:00", 0, 252000000, ""),
          periodico(9303, 17, "2009-03-10 10:00:00", 6000, 0, "SP"),
          periodico(9304, 17, "2009-03-11 00:00:00", 7000, 7200, "SP"),
          periodico(9305, 18, "2009-03-10 11:00:00", 100, 360000, "SP"),
          // 12/03/2009: vehicle 17's only record has its hour meter at 0.
          periodico(9306, 17, "2009-03-12 08:00:00", 5000, 0, "SP")})
      Executar(sql);
  }
  TfrmRelatorioPeriodico* Abrir() {
    QAction* item = programa.Principal->Item("Peridicos1");
    EXPECT_TRUE(item && item->isEnabled() && item->isVisible());
    if (!item) return nullptr;
    item->trigger();
    TfrmRelatorioPeriodico* j = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      j = qobject_cast<TfrmRelatorioPeriodico*>(programa.Principal->Formulario("frmRelatorioPeriodico"));
      return j && j->isVisible() && j->Moldura->Veiculos().Ativa();
    }));
    return j;
  }
};
TESTE_CLI_COMPARTILHADA(RelatorioPeriodico);

TEST_F(RelatorioPeriodico, DiaAte24HodometroHorimetroZeradosEUmaPaginaPorVeiculo) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Periódicos");
  TRespondedor respondedor;
  j->btnImprimir->click();
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("É obrigatório selecionar pelo menos um veículo!"); }));

  // A past day moves the end hour to 24.
  j->edtDiaDataIni->setText("10/03/2009");
  j->edtDiaDataIniChange();
  EXPECT_EQ(j->spnDiaHoraFim->value(), 24);
  j->spnDiaHoraIni->setValue(0);

  auto& m = j->Moldura->ModeloVeiculos();
  for (int32_t veiculo : {17, 18})
    for (int i = 0; i < m.rowCount(); ++i)
      if (j->Moldura->VeiculoDaLinha(i).CodigoVeiculo == veiculo) j->Moldura->grdVeiculosCellClick(i, 0);
  ASSERT_EQ(j->Moldura->Selecao().Itens().size(), 2u);

  const std::string texto = ImprimirPdf(*j->btnImprimir, pasta / "periodicos.pdf");
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  // Up to 00:00 of the next day, printed as the day at 24:00; the odometer from the pulses; a
  // record without pulses prints 0 and stays; without state "Endereço não localizado".
  for (const char* esperado :
       {"PERIÓDICOS", "NVD0017", "017", "10/03/2009 00:00", "10/03/2009 24:00", "1700,000", "02:00:00", "1500,000",
        "01:02:05", "70000:00:00", "Endereço não localizado", "RUA DAS FLORES", "NVD0018", "100:00:00"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  // The zero hour meter is left out unless asked for.
  EXPECT_EQ(texto.find("1600,000"), std::string::npos) << texto;
  // Newest first, and vehicle 18 on a page of its own.
  EXPECT_LT(texto.find("1700,000"), texto.find("70000:00:00"));
  EXPECT_LT(texto.find("70000:00:00"), texto.find("1500,000"));
  const auto pagina2 = texto.find('\f');
  ASSERT_NE(pagina2, std::string::npos);
  EXPECT_GT(texto.find("NVD0018"), pagina2);
  EXPECT_LT(texto.find("NVD0017"), pagina2);
  // The filter goes off after the print.
  EXPECT_FALSE(j->Periodicos().Filtrado());

  j->chkTrazerZerados->setChecked(true);
  const std::string zerados = ImprimirPdf(*j->btnImprimir, pasta / "periodicos_zerados.pdf");
  EXPECT_NE(zerados.find("1600,000"), std::string::npos) << zerados;

  // Every listed vehicle, as the select-all adds them: the page header shows the identifier, not
  // the plate.
  j->Moldura->Selecao().Limpar();
  for (int i = 0; i < m.rowCount(); ++i) j->Moldura->Selecao().Adicionar(j->Moldura->VeiculoDaLinha(i));
  const std::string todos = ImprimirPdf(*j->btnImprimir, pasta / "periodicos_todos.pdf");
  EXPECT_NE(Compacto(todos).find("IDENTIFICADOR 017"), std::string::npos) << todos;
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    j->grab().save(QString(capturas) + "/janela_periodicos.png");
    std::filesystem::copy_file(pasta / "periodicos.pdf", std::filesystem::path(capturas) / "periodicos.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// A day whose every record is zeroed prints no page with only its title: it says there is no data.
TEST_F(RelatorioPeriodico, SoRegistrosZeradosNaoImprimemPaginaVazia) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  j->edtDiaDataIni->setText("12/03/2009");
  j->edtDiaDataIniChange();
  j->spnDiaHoraIni->setValue(0);
  auto& m = j->Moldura->ModeloVeiculos();
  for (int i = 0; i < m.rowCount(); ++i)
    if (j->Moldura->VeiculoDaLinha(i).CodigoVeiculo == 17) j->Moldura->grdVeiculosCellClick(i, 0);
  ASSERT_EQ(j->Moldura->Selecao().Itens().size(), 1u);
  TRespondedor respondedor;
  EXPECT_TRUE(ImprimirPdf(*j->btnImprimir, pasta / "periodicos_so_zerados.pdf").empty());
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Não há dados disponíveis para impressão"); }));
  EXPECT_FALSE(j->Periodicos().Filtrado());
  // Asked for, the zeroed record prints.
  j->chkTrazerZerados->setChecked(true);
  const std::string zerados = ImprimirPdf(*j->btnImprimir, pasta / "periodicos_so_zerados2.pdf");
  EXPECT_NE(zerados.find("12/03/2009 08:00"), std::string::npos) << zerados;
}

// Vehicle 001 of the demonstration has a day of positions yesterday: the report lists them.
TEST_F(RelatorioPeriodico, DiaDaDemonstracaoListaAsPosicoes) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  const QDate ontem = teste_cliente::DiaDemonstracao().addDays(-1);
  j->edtDiaDataIni->setText(ontem.toString("dd/MM/yyyy"));
  j->edtDiaDataIniChange();
  j->spnDiaHoraIni->setValue(0);
  EXPECT_EQ(j->spnDiaHoraFim->value(), 24);
  auto& m = j->Moldura->ModeloVeiculos();
  // Every operation ("TODAS"): the demonstration's vehicles of two operations are listed once.
  {
    std::set<int32_t> veiculos;
    for (int i = 0; i < m.rowCount(); ++i)
      EXPECT_TRUE(veiculos.insert(j->Moldura->VeiculoDaLinha(i).CodigoVeiculo).second)
          << j->Moldura->VeiculoDaLinha(i).Identificador;
    const std::string dois = Texto(
        "SELECT FIRST 1 GV.CODIGOVEICULO FROM GRUPOSCONTROLE_VEICULOS GV JOIN VEICULOS V ON V.CODIGO = "
        "GV.CODIGOVEICULO AND V.CODIGOEMPRESA = 1 GROUP BY GV.CODIGOVEICULO HAVING COUNT(DISTINCT "
        "GV.CODIGOOPERACOES) > 1 ORDER BY GV.CODIGOVEICULO");
    ASSERT_FALSE(dois.empty()) << "no vehicle in two operations";
    EXPECT_EQ(veiculos.count(std::stoi(dois)), 1u) << dois;
  }
  for (int i = 0; i < m.rowCount(); ++i)
    if (j->Moldura->VeiculoDaLinha(i).CodigoVeiculo == 1) j->Moldura->grdVeiculosCellClick(i, 0);
  ASSERT_EQ(j->Moldura->Selecao().Itens().size(), 1u);
  TRespondedor respondedor;
  const std::string texto = ImprimirPdf(*j->btnImprimir, pasta / "periodicos_demo.pdf");
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  // A working day of positions (one every 30 s while moving, every 5 minutes stopped).
  const std::string dia = ontem.toString("dd/MM/yyyy").toStdString();
  size_t linhas = 0;
  for (size_t p = texto.find(dia); p != std::string::npos; p = texto.find(dia, p + 1)) ++linhas;
  EXPECT_GT(linhas, 100u) << texto.substr(0, 2000);
  EXPECT_GT(j->Periodicos().QuantidadeRegistros(), 100);
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS"))
    std::filesystem::copy_file(pasta / "periodicos_demo.pdf", std::filesystem::path(capturas) / "periodicos_demo.pdf",
                               std::filesystem::copy_options::overwrite_existing);
}

// The same suite's rows through a relay of the test's own.
using RelatorioPeriodicoRele = teste_janelas::ComRele<RelatorioPeriodico>;

// The server gone when the print asks for the records: the error reaches the program's handler,
// nothing prints, the wait dialog is gone and the cursor is the normal one, the window stays; once
// the client is in again it prints.
TEST_F(RelatorioPeriodicoRele, ServidorPerdidoNaImpressao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  const auto preparar = [&] {
    j->edtDiaDataIni->setText("10/03/2009");
    j->edtDiaDataIniChange();
    j->spnDiaHoraIni->setValue(0);
    auto& m = j->Moldura->ModeloVeiculos();
    for (int i = 0; i < m.rowCount(); ++i)
      if (j->Moldura->VeiculoDaLinha(i).CodigoVeiculo == 17) j->Moldura->grdVeiculosCellClick(i, 0);
    ASSERT_EQ(j->Moldura->Selecao().Itens().size(), 1u);
  };
  ASSERT_NO_FATAL_FAILURE(preparar());
  const auto pdf = pasta / "periodicos_sem_servidor.pdf";
  ImprimirSemServidor(*j, *j->btnImprimir, pdf);
  EXPECT_FALSE(j->findChild<cliente::TfrmAguarde*>());
  EXPECT_TRUE(j->btnImprimir->isEnabled());
  ASSERT_NO_FATAL_FAILURE(Reconectar());
  j = Abrir();
  ASSERT_TRUE(j);
  ASSERT_NO_FATAL_FAILURE(preparar());
  const std::string texto = ImprimirPdf(*j->btnImprimir, pdf);
  EXPECT_NE(texto.find("1700,000"), std::string::npos) << texto;
}

}  // namespace
