// The macro odometer window end to end against the process's one PonteCliente on the
// demonstration database (Qt offscreen): the start-of-shift macros of the chosen vehicles with the
// odometer the driver typed (0 when none) beside the unit's, their difference, rows by identifier,
// the hour meter with zero kept, the day up to 24, the row shading going on from print to print,
// and the wait dialog and cursor given back when the server is lost.
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <filesystem>
#include <map>

#include <fmt/format.h>

#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/estatisticos/unRelatorioHodometro.h"
#include "cliente/impressao/uRelatorio.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_programa.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using namespace teste_cli;
using cliente::TfrmRelatorioHodometro;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

TEST(TextosHodometro, HorimetroEDiferenca) {
  struct {
    int64_t segundos;
    const char* texto;
  } horimetros[] = {{0, "00:00:00"}, {59, "00:00:59"}, {3725, "01:02:05"}, {252000000, "70000:00:00"}};
  for (const auto& c : horimetros) EXPECT_EQ(TfrmRelatorioHodometro::TextoHorimetro(c.segundos), c.texto) << c.segundos;
  struct {
    const char* campo;
    const char* texto;
  } diferencas[] = {{"-1500", "-1500,000"}, {"20.5", "20,500"}, {"20,5", "20,500"}, {"", ",000"}, {"x", ",000"}};
  for (const auto& c : diferencas) EXPECT_EQ(TfrmRelatorioHodometro::TextoDiferenca(c.campo), c.texto) << c.campo;
}

// A printed report's first page: its texts and its picture at 4 px a millimetre.
struct TPaginaImpressa {
  std::vector<cliente::TTextoRelatorio> textos;
  QImage imagem;
  // The text's box, or an empty one.
  QRectF Caixa(const QString& texto) const {
    for (const auto& t : textos)
      if (t.Texto == texto) return t.Retangulo;
    return {};
  }
  // Whether the row band through `caixa` is filled silver (many silver pixels across the row).
  bool Prateada(const QRectF& caixa) const {
    const int y = static_cast<int>((caixa.center().y()) * 4);
    int prata = 0;
    for (int x = 0; x < imagem.width(); ++x)
      if (imagem.pixelColor(x, y) == QColor(0xC0, 0xC0, 0xC0)) ++prata;
    return prata > imagem.width() / 2;
  }
};

TPaginaImpressa Imprimir(QPushButton& botao) {
  TPaginaImpressa r;
  struct Restaurar {
    std::function<void(cliente::IRelatorio&, QWidget*)> apresentacao = cliente::relatorios::ApresentacaoRelatorio();
    ~Restaurar() { cliente::relatorios::ApresentacaoRelatorio() = apresentacao; }
  } restaurar;
  cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& rel, QWidget*) {
    if (rel.Paginas() < 1) return;
    const QSizeF papel = rel.Layout().fullRect(QPageLayout::Millimeter).size();
    r.imagem = QImage(static_cast<int>(papel.width() * 4), static_cast<int>(papel.height() * 4), QImage::Format_RGB32);
    r.imagem.setDotsPerMeterX(4000);
    r.imagem.setDotsPerMeterY(4000);
    r.imagem.fill(Qt::white);
    QPainter p(&r.imagem);
    rel.DesenharPagina(p, 1);
    p.end();
    r.textos = rel.Textos(1);
  };
  botao.click();
  return r;
}

class RelatorioHodometro : public NucleoPrograma {
protected:
  const char* Nome() const override { return "cli_relatorio_hodometro"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    NomearEmpresaOperadora(kOutraEmpresaOperadora);
    // A driver macro: its function row, a start-of-shift entry (km typed or null), the driver and
    // the sector.
    auto macro = [](int64_t funcao, int veiculo, const char* quando, const char* pulsos, int horimetro, const char* km,
                    bool motorista) {
      std::vector<std::string> sql = {
          "UPDATE OR INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, ODOMETRO, "
          "HORIMETRO) VALUES (" +
              std::to_string(funcao) + ", " + std::to_string(veiculo) + ", " + std::to_string(veiculo) +
              ", TIMESTAMP '" + quando + "', " + pulsos + ", " + std::to_string(horimetro) + ") MATCHING (CODIGO)",
          "DELETE FROM MCR_INICIO WHERE CODIGOFUNCAO = " + std::to_string(funcao),
          "INSERT INTO MCR_INICIO (CODIGOFUNCAO, KM) VALUES (" + std::to_string(funcao) + ", " + km + ")",
          "DELETE FROM MCR_MOTORISTAS WHERE CODIGOFUNCAO = " + std::to_string(funcao),
          "DELETE FROM MCR_SETORES WHERE CODIGOFUNCAO = " + std::to_string(funcao),
          "INSERT INTO MCR_SETORES (CODIGOFUNCAO, CD_SETOR) VALUES (" + std::to_string(funcao) + ", 9701)"};
      if (motorista)
        sql.push_back("INSERT INTO MCR_MOTORISTAS (CODIGOFUNCAO, CD_MOTORISTA) VALUES (" + std::to_string(funcao) +
                      ", " + std::to_string(funcao % 1000) + ")");
      return sql;
    };
    std::vector<std::string> sql = {
        // ADMINISTRADOR keeps "Relatório de Hodômetro" (entry 102, code 225).
        "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 102) "
        "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
        // OPERADOR's type holds neither this report nor the comparison (entries 102 and 94).
        "DELETE FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = 2 AND CODIGOPERFIL IN (102, 94)",
        "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (9701, 1, 'MACRO NORTE') "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO) VALUES (9701, 9701, 'SETOR DOZE') "
        "MATCHING (CODIGO)",
        // Vehicle 63: 10 pulses a kilometre, 1,000 km at pulse 0. Vehicle 64: 20 pulses a
        // kilometre, its only odometer row after the period (not computable); vehicle 65 without
        // a factor. The demonstration's own factors of these vehicles give way to these.
        "DELETE FROM VEICULOS_FATORCALIBRAGEM WHERE CODIGOVEICULO IN (63, 64) AND CODIGO NOT IN (9701, 9702)",
        "UPDATE OR INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, DATAHORA) VALUES "
        "(9701, 63, 10, TIMESTAMP '2009-01-01 00:00:00') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, DATAHORA) VALUES "
        "(9702, 64, 20, TIMESTAMP '2009-01-01 00:00:00') MATCHING (CODIGO)",
        "DELETE FROM VEICULOS_FATORCALIBRAGEM WHERE CODIGOVEICULO = 65",
        "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA) VALUES (9790, 'OUTRA HODOMETRO', "
        "'OUTRA9790', 'T') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) "
        "VALUES (9790, 'OUTRA 9790', 'OU9790', 1, 9790, 'OUTRA', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, DATAHORA) VALUES "
        "(9703, 9790, 10, TIMESTAMP '2009-01-01 00:00:00') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, HODOMETRO, "
        "PULSOS_ACUMULADOS) VALUES (9701, 63, 63, TIMESTAMP '2009-01-01 00:00:00', 1000, 0) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, HODOMETRO, "
        "PULSOS_ACUMULADOS) VALUES (9702, 64, 64, TIMESTAMP '2009-03-12 00:00:00', 500, 0) MATCHING (CODIGO)"};
    for (auto&& m : {// 063 at 10:00 without a typed odometer, 1,500 km by the unit, no engine hours.
                     macro(97001, 63, "2009-03-10 10:00:00", "5000", 0, "NULL", true),
                     // 063 at 00:00 of the next day: 1,620.5 typed, 1,600 by the unit.
                     macro(97002, 63, "2009-03-11 00:00:00", "6000", 3725, "1620.5", true),
                     // 064 earliest of all, typed 777, the unit's odometer unknown.
                     macro(97003, 64, "2009-03-10 09:00:00", "100", 7200, "777", true),
                     // 063 without a driver entry and 065 without a factor: never listed.
                     macro(97004, 63, "2009-03-10 12:00:00", "5100", 0, "1", false),
                     macro(97005, 65, "2009-03-10 12:00:00", "5100", 0, "1", true),
                     // Another company's calibrated vehicle.
                     macro(97006, 9790, "2009-03-10 12:00:00", "5100", 0, "1", true)})
      sql.insert(sql.end(), m.begin(), m.end());
    for (const auto& s : sql) Executar(s);
  }
  TfrmRelatorioHodometro* Abrir() {
    QAction* item = programa.Principal->Item("Hodmetro1");
    EXPECT_TRUE(item && item->isEnabled() && item->isVisible());
    if (!item) return nullptr;
    item->trigger();
    TfrmRelatorioHodometro* j = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      j = qobject_cast<TfrmRelatorioHodometro*>(programa.Principal->Formulario("frmRelatorioHodometro"));
      return j && j->isVisible() && j->Moldura->Veiculos().Ativa();
    }));
    return j;
  }
  void Escolher(TfrmRelatorioHodometro& j, std::initializer_list<int32_t> veiculos) {
    auto& m = j.Moldura->ModeloVeiculos();
    for (int32_t veiculo : veiculos)
      for (int i = 0; i < m.rowCount(); ++i)
        if (j.Moldura->VeiculoDaLinha(i).CodigoVeiculo == veiculo) j.Moldura->grdVeiculosCellClick(i, 0);
  }
};
TESTE_CLI_COMPARTILHADA(RelatorioHodometro);

TEST_F(RelatorioHodometro, MacroSemHodometroDigitadoPorIdentificadorEListras) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), " Relatório de Hodômetro Macro x Hodômetro AVL");
  TRespondedor respondedor;
  j->btnImprimir->click();
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("É obrigatório selecionar pelo menos um veículo!"); }));

  // A past day runs to 24, that is up to 00:00 of the next day.
  j->edtDiaDataIni->setText("10/03/2009");
  j->edtDiaDataIniChange();
  EXPECT_EQ(j->spnDiaHoraFim->value(), 24);
  j->spnDiaHoraIni->setValue(0);
  // Chosen 064 first: the rows still come by identifier.
  Escolher(*j, {64, 63, 65});
  ASSERT_EQ(j->Moldura->Selecao().Itens().size(), 3u);

  const std::string texto = ImprimirPdf(*j->btnImprimir, pasta / "hodometro.pdf");
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  for (const char* esperado :
       {"Relatório de Hodômetro Macro x Hodômetro AVL", "Hodômetro Macro", "Hodômetro AVL", "Diferença", "063", "064",
        "MACRO NORTE", "SETOR DOZE", "00:00:00", "01:02:05", "02:00:00", "1500,000", "-1500,000", "1620,5", "1600,000",
        "20,500", "777", "777,000", "Pág. : 01"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  // Without a driver entry or a calibration factor a macro is not listed.
  EXPECT_EQ(texto.find("065"), std::string::npos) << texto;
  EXPECT_EQ(j->Hodometros().QuantidadeRegistros(), 3);
  // 063's rows (10:00, then 00:00 of the next day) before 064's earlier one.
  EXPECT_LT(texto.find("-1500,000"), texto.find("20,500"));
  EXPECT_LT(texto.find("20,500"), texto.find("777,000"));

  // The PDF's rows were silver, white, silver; the shading goes on: white, silver, white, then
  // silver, white, silver.
  for (bool primeira : {false, true}) {
    const TPaginaImpressa p = Imprimir(*j->btnImprimir);
    ASSERT_FALSE(p.imagem.isNull());
    const QRectF linhas[] = {p.Caixa("-1500,000"), p.Caixa("20,500"), p.Caixa("777,000")};
    for (int i = 0; i < 3; ++i) {
      ASSERT_FALSE(linhas[i].isEmpty()) << i;
      EXPECT_EQ(p.Prateada(linhas[i]), (i % 2 == 0) == primeira)
          << "row " << i << (primeira ? " silver first" : " white first");
    }
  }
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    j->grab().save(QString(capturas) + "/janela_hodometro.png");
    std::filesystem::copy_file(pasta / "hodometro.pdf", std::filesystem::path(capturas) / "hodometro.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// The period group: an end hour below 24 leaves the next day's macro out; nothing in the period
// says so.
TEST_F(RelatorioHodometro, PeriodoSemDados) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  j->crbPeriodoDatas->setChecked(true);
  j->edtPeriodoDataIni->setText("10/03/2009");
  j->edtPeriodoDataFim->setText("10/03/2009");
  j->spnPeriodoHoraIni->setValue(0);
  j->spnPeriodoHoraFim->setValue(23);
  Escolher(*j, {63});
  const std::string texto = ImprimirPdf(*j->btnImprimir, pasta / "hodometro_periodo.pdf");
  EXPECT_NE(texto.find("-1500,000"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("20,500"), std::string::npos) << texto;
  j->edtPeriodoDataIni->setText("01/02/2009");
  j->edtPeriodoDataFim->setText("02/02/2009");
  TRespondedor respondedor;
  EXPECT_EQ(ImprimirPdf(*j->btnImprimir, pasta / "hodometro_vazio.pdf"), "");
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Não há dados disponíveis para impressão"); }));
}

// The demonstration's own start-of-shift macros: yesterday each vehicle's driver typed the
// kilometres at the start of his shift (a kilometre or two off the unit's reading on some). The
// unit's side comes from the macro's pulse count and the day's odometer reading with its count,
// by the vehicle's calibration factor: the start-of-shift kilometres to the metre.
TEST_F(RelatorioHodometro, KmDigitadoNaDemonstracao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  const QDate ontem = teste_cliente::DiaDemonstracao().addDays(-1);
  j->edtDiaDataIni->setText(ontem.toString("dd/MM/yyyy"));
  j->edtDiaDataIniChange();
  j->spnDiaHoraIni->setValue(0);
  Escolher(*j, {1, 2});
  ASSERT_EQ(j->Moldura->Selecao().Itens().size(), 2u);
  const std::string texto = ImprimirPdf(*j->btnImprimir, pasta / "hodometro_demonstracao.pdf");
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS"))
    std::filesystem::copy_file(pasta / "hodometro_demonstracao.pdf",
                               std::filesystem::path(capturas) / "hodometro_demonstracao.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  const qint64 dias = QDate(2024, 1, 1).daysTo(ontem);
  for (int v : {1, 2}) {
    const std::string km = std::to_string(40000 + v * 1000 + dias * 25 + v % 3);
    EXPECT_NE(texto.find(km), std::string::npos) << km << "\n" << texto;
    // The unit's hour meter at the macro, counted in minutes since its installation.
    const qint64 minutos = 300000 + v * 10000 + dias * 480;
    const std::string horimetro = fmt::format("{}:{:02}:00", minutos / 60, minutos % 60);
    EXPECT_NE(texto.find(horimetro), std::string::npos) << horimetro << "\n" << texto;
  }
  EXPECT_NE(texto.find("001"), std::string::npos) << texto;
  EXPECT_NE(texto.find("002"), std::string::npos) << texto;
  EXPECT_EQ(j->Hodometros().QuantidadeRegistros(), 2);
  // "Hodômetro AVL": the unit's kilometres at the macro; the difference is what the driver got wrong.
  for (int v : {1, 2}) {
    const qint64 unidade = 40000 + v * 1000 + dias * 25;
    const std::string avl = fmt::format("{},000", unidade);
    EXPECT_NE(texto.find(avl), std::string::npos) << avl << "\n" << texto;
  }
  auto& h = j->Hodometros();
  int linhas = 0;
  for (h.Primeiro(); !h.Eof(); h.Proximo(), ++linhas) {
    const int v = std::stoi(h.ValorCampo("IDENTIFICADOR").ComoTexto());
    EXPECT_DOUBLE_EQ(h.ValorCampo("HODOMETRO").ComoDecimal(), 40000 + v * 1000 + dias * 25.0) << v;
    EXPECT_DOUBLE_EQ(h.ValorCampo("DIFERENCA").ComoDecimal(), v % 3) << v;
  }
  EXPECT_EQ(linhas, 2);
}

// By hand, another company's vehicle gives no macros; the session's company's does.
TEST_F(RelatorioHodometro, SoVeiculosDaEmpresaDaSessao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  for (auto [veiculo, linhas] : {std::pair{9790, 0}, std::pair{63, 2}}) {
    tabelas::Tabela t("Hodometros.Macros", programa.DM->RemoteAdapterRelatorios());
    t.DefinirParametro("DATAHORA_INI", plataforma::CodificarDataHora(2009, 3, 10, 0));
    t.DefinirParametro("DATAHORA_FIM", plataforma::CodificarDataHora(2009, 3, 11, 0));
    t.DefinirParametro("CODIGOVEICULO", veiculo);
    t.Abrir();
    EXPECT_EQ(t.QuantidadeRegistros(), linhas) << veiculo;
  }
}

// A user type without the report's right cannot open its macros by hand.
TEST_F(RelatorioHodometro, OperadorSemDireitoNaoAbre) {
  ASSERT_TRUE(Iniciar("OPERADOR"));
  tabelas::Tabela t("Hodometros.Macros", programa.DM->RemoteAdapterRelatorios());
  t.DefinirParametro("DATAHORA_INI", plataforma::CodificarDataHora(2009, 3, 10, 0));
  t.DefinirParametro("DATAHORA_FIM", plataforma::CodificarDataHora(2009, 3, 11, 0));
  t.DefinirParametro("CODIGOVEICULO", 63);
  try {
    t.Abrir();
    ADD_FAILURE() << "opened";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("no right"), std::string::npos) << e.what();
  }
}

using RelatorioHodometroRele = teste_janelas::ComRele<RelatorioHodometro>;

// The server gone when the print asks for the macros: the error reaches the program's handler,
// nothing prints, the wait dialog is gone and the cursor is the normal one, the window stays; once
// the client is in again it prints.
TEST_F(RelatorioHodometroRele, ServidorPerdidoNaImpressao) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  const auto preparar = [&] {
    j->edtDiaDataIni->setText("10/03/2009");
    j->edtDiaDataIniChange();
    j->spnDiaHoraIni->setValue(0);
    Escolher(*j, {63});
    ASSERT_EQ(j->Moldura->Selecao().Itens().size(), 1u);
  };
  ASSERT_NO_FATAL_FAILURE(preparar());
  const auto pdf = pasta / "hodometro_sem_servidor.pdf";
  ImprimirSemServidor(*j, *j->btnImprimir, pdf);
  EXPECT_FALSE(j->findChild<cliente::TfrmAguarde*>());
  EXPECT_TRUE(j->btnImprimir->isEnabled());
  ASSERT_NO_FATAL_FAILURE(Reconectar());
  j = Abrir();
  ASSERT_TRUE(j);
  ASSERT_NO_FATAL_FAILURE(preparar());
  const std::string texto = ImprimirPdf(*j->btnImprimir, pdf);
  EXPECT_NE(texto.find("-1500,000"), std::string::npos) << texto;
}

}  // namespace
