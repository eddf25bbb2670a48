// The fleet statistics window end to end against the process's one PonteCliente (Qt offscreen):
// the calibration-factor rules of the selection, the events page, the period rules, the three
// variants printed from hourly statistics records with their score and charts, and a user who
// reaches no operation.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <fmt/format.h>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoAVL.h"
#include "plataforma/base/datahora.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_programa.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using namespace teste_cli;
using cliente::TfrmRelatorioEstatisticoAVL;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

// What pdfinfo prints of a PDF (its "Pages" and "Page size" lines).
std::string InfoPdf(const std::filesystem::path& pdf) {
  return teste_janelas::SaidaComando("pdfinfo '" + pdf.string() + "'");
}

// The value pdfinfo prints after a label ("Pages:" gives "2").
std::string ValorInfo(const std::filesystem::path& pdf, const std::string& rotulo) {
  const std::string info = InfoPdf(pdf);
  const size_t i = info.find(rotulo);
  if (i == std::string::npos) return {};
  const size_t inicio = info.find_first_not_of(' ', i + rotulo.size());
  return info.substr(inicio, info.find('\n', inicio) - inicio);
}

// A record as the device-data store writes it: the unit's pulse count in HODOMETRO_BK, the
// kilometres it converted (10 pulses a kilometre, as the vehicles' calibration) in HODOMETRO.
std::string Registro(int codigo, int veiculo, const char* hora, int pulsos) {
  return fmt::format(
      "UPDATE OR INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, INTERVALO, "
      "HODOMETRO, HODOMETRO_BK, TEMPO_MOVIMENTO, VELOCIDADE_MAXIMA, QTDE_ACIONAMENTOSFREIO_PE, ESTATISTICO_PARCIAL) "
      "VALUES ({0}, {1}, {1}, TIMESTAMP '2009-05-10 {2}', 1, {3}, {4}, 1800, 80, 1, 'F') MATCHING (CODIGO)",
      codigo, veiculo, hora, pulsos / 10, pulsos);
}

std::string Evento(int codigo, int registro, const char* identificador, int quantidade, int segundos) {
  return fmt::format(
      "UPDATE OR INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO, CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, "
      "QUANTIDADE, TEMPO) VALUES ({}, {}, '{}', {}, {}) MATCHING (CODIGO)",
      codigo, registro, identificador, quantidade, segundos);
}

// An event of the operation's telemetry alarm: the device event and its alarm settings.
std::vector<std::string> EventoOperacao(int codigo, const char* identificador, const char* descricao,
                                        const char* abreviatura, int percentual, int peso) {
  return {fmt::format("UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, "
                      "DESCRICAO, POSICAO, APAGADO) VALUES ({0}, 1, '{1}', '{2}', {0}, 'F') MATCHING (CODIGO)",
                      codigo, identificador, descricao),
          fmt::format("UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ATIVAR_TELEMETRIA, "
                      "PERCENTUAL_PERMITIDO, PESO, DESCRICAO_USUARIO, ABREVIATURA) VALUES ({0}, 88121, {0}, 'T', {1}, "
                      "{2}, '{3}', '{4}') MATCHING (CODIGO)",
                      codigo, percentual, peso, descricao, abreviatura)};
}

class RelatorioEstatisticoAVL : public NucleoPrograma {
protected:
  const char* Nome() const override { return "cli_relatorio_estatistico_avl"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    std::vector<std::string> sql = {
        // ADMINISTRADOR keeps "Estatístico p/ Gestão de Frota" (entry 73, code 121).
        "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 73) "
        "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
        // A user of the same type whom no control group reaches.
        fmt::format("UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) "
                    "VALUES (88121, 'SEMFROTA', '{}', 1, 1, 'F') MATCHING (CODIGO)",
                    kHash),
        "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, FUSOHORARIO_OFICIAL, FUSOHORARIO_VERAO, "
        "APAGADO) VALUES (88121, 'ZZ FROTA ESTATISTICA', 1, 3, 2, 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (88121, 88121, 1) "
        "MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES (88121, "
        "'FROTA ESTATISTICA', 1, 'F', 'F') MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES (88121, 1, "
        "88121) MATCHING (CODIGO)",
        "UPDATE OR INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, MODELO, CODIGOOPERACOES, "
        "APAGADO) VALUES (88121, 'TELEMETRIA FROTA', 1, 1, 'F', 88121, 'F') MATCHING (CODIGO)",
        // Vehicle 88121, 100 km on 10/05/2009 (its odometer at 200 km): 10 h analysed, 8 h inside the
        // green band, 2 h over the speed allowed for 10 % of the analysis with weight 1, the sensor
        // 28 twice, the engine on for 2 h 30. Vehicle 88122 exceeds the speed once; 88123 has no
        // calibration factor.
        Registro(881210, 88121, "07:00:00", 1000),
        Registro(881211, 88121, "08:00:00", 2000),
        Registro(881220, 88122, "09:00:00", 500),
        Evento(881210, 881210, "46", 1, 36000),
        Evento(881211, 881210, "48", 1, 28800),
        Evento(881212, 881210, "40", 3, 7200),
        Evento(881213, 881210, "28", 2, 600),
        Evento(881214, 881211, "16", 1, 9000),
        Evento(881220, 881220, "40", 1, 60),
        "UPDATE OR INSERT INTO ESTATISTICOS_ZORO_FAIXAVEL (CODIGO_ESTATISTICO_ZORO, FAIXAVELOCIDADE1, FAIXAVELOCIDADE2, "
        "FAIXAVELOCIDADE3, FAIXAVELOCIDADE4, FAIXAVELOCIDADE5, FAIXAVELOCIDADE6) VALUES (881210, 600, 1200, 0, 0, 0, 0) "
        "MATCHING (CODIGO_ESTATISTICO_ZORO)",
        "UPDATE OR INSERT INTO ESTATISTICOS_ZORO_FAIXAGIRO (CODIGO_ESTATISTICO_ZORO, FAIXAGIRO1, FAIXAGIRO2, FAIXAGIRO3, "
        "FAIXAGIRO4, FAIXAGIRO5) VALUES (881210, 300, 900, 0, 0, 0) MATCHING (CODIGO_ESTATISTICO_ZORO)",
    };
    // The excess's identifier is also another device type's event, at another position: the
    // counts are the records' own, once.
    sql.push_back(
        "UPDATE OR INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, POSICAO, "
        "APAGADO) VALUES (88199, 88121, '40', 'EXCESSO OUTRO TIPO', 99, 'F') MATCHING (CODIGO)");
    for (const auto& s : EventoOperacao(88146, "46", "ANALISE FAIXA VERDE", "AFV", 0, 0)) sql.push_back(s);
    for (const auto& s : EventoOperacao(88148, "48", "DENTRO FAIXA VERDE", "DFV", 0, 0)) sql.push_back(s);
    for (const auto& s : EventoOperacao(88140, "40", "Excesso Velocidade", "Excesso Velocidade", 10, 1))
      sql.push_back(s);
    for (const auto& s : EventoOperacao(88128, "28", "SENSOR PORTA", "Porta", 0, 0)) sql.push_back(s);
    for (const auto& s : EventoOperacao(88116, "16", "MOTOR LIGADO", "Motor", 0, 0)) sql.push_back(s);
    for (int v : {88121, 88122, 88123}) {
      const char letra = static_cast<char>('A' + v - 88121);
      sql.push_back(fmt::format(
          "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) "
          "VALUES ({0}, 'FROTA {1}', 'FR{1}{0}', 1, 1, 'F{1}{0}', 'F') MATCHING (CODIGO)",
          v, letra));
      sql.push_back(
          fmt::format("UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, "
                      "CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES ({0}, 88121, {0}, {0}, "
                      "88121) MATCHING (CODIGO)",
                      v));
      if (v != 88123)
        sql.push_back(
            fmt::format("UPDATE OR INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, "
                        "FATORCALIBRAGEM, DATAHORA) VALUES ({0}, {0}, 10, TIMESTAMP '2009-01-01 00:00:00') "
                        "MATCHING (CODIGO)",
                        v));
    }
    for (const auto& s : sql) Executar(s);
  }

  TfrmRelatorioEstatisticoAVL* Abrir() {
    QAction* item = programa.Principal->Item("EstatsticopGestodeFrota1");
    EXPECT_TRUE(item && item->isEnabled() && item->isVisible());
    if (!item) return nullptr;
    item->trigger();
    TfrmRelatorioEstatisticoAVL* j = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      j = qobject_cast<TfrmRelatorioEstatisticoAVL*>(programa.Principal->Formulario("frmRelatorioEstatisticoAVL"));
      return j && j->isVisible() && j->Moldura->Veiculos().Ativa();
    }));
    if (j) {
      // The fleet's operation, its vehicles by name.
      const int i = j->Moldura->cbxOperacoes->findData(88121);
      EXPECT_GT(i, 0);
      j->Moldura->cbxOperacoes->setCurrentIndex(i);
      j->Moldura->cbxOperacoesChange();
    }
    return j;
  }
  static int Linha(TfrmRelatorioEstatisticoAVL& j, int32_t veiculo) {
    auto& m = j.Moldura->ModeloVeiculos();
    for (int i = 0; i < m.rowCount(); ++i)
      if (j.Moldura->VeiculoDaLinha(i).CodigoVeiculo == veiculo) return i;
    return -1;
  }
  // "No dia de" 10/05/2009 from hour 0; a day other than today ends at 24.
  static void Dia(TfrmRelatorioEstatisticoAVL& j) {
    j.crbNoDia->setChecked(true);
    j.spnDiaHoraIni->setValue(0);
    j.edtDiaDataIni->setText("10/05/2009");
    j.edtDiaDataIniChange();
  }
  static void Selecionar(TfrmRelatorioEstatisticoAVL& j, std::initializer_list<int32_t> veiculos) {
    for (int32_t v : veiculos) j.Moldura->grdVeiculosCellClick(Linha(j, v), 0);
  }
};
TESTE_CLI_COMPARTILHADA(RelatorioEstatisticoAVL);

TEST_F(RelatorioEstatisticoAVL, SelecaoPeriodoEEventos) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Estatístico p/ Gestão de Frota");
  TRespondedor respondedor;
  ASSERT_EQ(j->cbxOrdenacaoCombo->count(), 16);
  EXPECT_EQ(j->cbxOrdenacaoCombo->itemText(0), "Sem Ordenação");
  EXPECT_EQ(j->cbxOrdenacaoCombo->itemText(3), "Eficiência Motorista");
  EXPECT_EQ(j->cbxOrdenacaoCombo->itemText(15), "Pontuação Final");
  ASSERT_EQ(j->Moldura->ModeloVeiculos().rowCount(), 3);
  EXPECT_EQ(j->Moldura->VeiculoDaLinha(0).Descricao, "FROTA A");
  EXPECT_EQ(j->Moldura->VeiculoDaLinha(2).Descricao, "FROTA C");

  // A vehicle without calibration factor is refused; select-all skips it and says so; a second
  // title click empties the selection.
  Selecionar(*j, {88123});
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Veículo sem fator de calibragem"); }));
  EXPECT_TRUE(j->Moldura->Selecao().Vazia());
  j->grdVeiculosTitleClick();
  EXPECT_TRUE(Aguardar([&] {
    return respondedor.Textos().join("|").contains(
        "Existe(m) Veículo(s) sem fator de calibragem para a operação selecionada!\n"
        "Esse(s) veículo(s) não serão selecionado(s) para impressão!");
  }));
  ASSERT_EQ(j->Moldura->Selecao().Itens().size(), 2u);
  EXPECT_FALSE(j->Moldura->Selecao().Contem(88123, 88121));
  j->grdVeiculosTitleClick();
  EXPECT_TRUE(j->Moldura->Selecao().Vazia());

  // A day other than today ends at 24; one day of the period keeps the end after the start.
  Dia(*j);
  EXPECT_EQ(j->spnDiaHoraFim->value(), 24);
  EXPECT_EQ(j->Periodo().HoraFinal, 24);
  j->crbPeriodoDatas->setChecked(true);
  j->edtPeriodoDataIni->setText("10/05/2009");
  j->edtPeriodoDataFim->setText("10/05/2009");
  j->edtPeriodoDataFimChange();
  // The end hour starts at the current hour: put it out of the way first, or before 11 a.m. the
  // start's own adjustment would move the start below 10.
  j->spnPeriodoHoraFim->setValue(23);
  j->spnPeriodoHoraIni->setValue(10);
  j->spnPeriodoHoraFim->setValue(10);
  EXPECT_EQ(j->spnPeriodoHoraFim->value(), 11);
  j->spnPeriodoHoraIni->setValue(12);
  EXPECT_EQ(j->spnPeriodoHoraIni->value(), 10);

  // The events page shows only in the by-events variant; an event two vehicles offer is listed
  // once, and the events go with the vehicles that offer them.
  Dia(*j);
  EXPECT_FALSE(j->pcVeiculosSeleciona->isVisible());
  j->chk_SinteticoPorEventos->setChecked(true);
  EXPECT_TRUE(j->pcVeiculosSeleciona->isVisible());
  j->grdEventosCellClick(0, 0);
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("É obrigatório selecionar pelo menos um veículo!"); }));
  Selecionar(*j, {88121, 88122});
  auto& eventos = j->EventosVeiculos();
  ASSERT_EQ(eventos.QuantidadeRegistros(), 2);
  std::set<std::string> ids;
  for (eventos.Primeiro(); !eventos.Eof(); eventos.Proximo())
    ids.insert(eventos.ValorCampo("IDENTIFICADOR").ComoTexto());
  EXPECT_EQ(ids, (std::set<std::string>{"28", "40"}));
  Selecionar(*j, {88121});
  ASSERT_EQ(eventos.QuantidadeRegistros(), 1);
  eventos.Primeiro();
  EXPECT_EQ(eventos.ValorCampo("IDENTIFICADOR").ComoTexto(), "40");
  // The title chooses every listed event, then none.
  j->grdEventosTitleClick(0);
  EXPECT_EQ(j->EventosSelecionados().QuantidadeRegistros(), 1);
  j->grdEventosTitleClick(0);
  EXPECT_TRUE(j->EventosSelecionados().Vazia());
  Selecionar(*j, {88122});
  EXPECT_TRUE(eventos.Vazia());
  j->close();
}

TEST_F(RelatorioEstatisticoAVL, SinteticoUmaPaginaPorVeiculoComPontuacaoEGraficos) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  Dia(*j);
  j->btnImprimir->click();
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("É obrigatório selecionar pelo menos um veículo!"); }));
  Selecionar(*j, {88121, 88122});
  const auto pdf = pasta / "sintetico.pdf";
  const std::string texto = ImprimirPdf(*j->btnImprimir, pdf);
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  for (const char* esperado : {"ESTATÍSTICO P/ GESTÃO DE FROTA - SINTÉTICO",
                               "FA88121 - FRA88121 - FROTA A",
                               "FB88122 - FRB88122 - FROTA B",
                               "10/05/2009 00:00",
                               "10/05/2009 24:00",
                               "INFORMAÇÕES DOS SENSORES",
                               "SENSOR PORTA",
                               "2x",
                               "QTDE DE EXCESSOS COMETIDOS",
                               "Excesso Velocidade",
                               "01:00",
                               "02:00",
                               "10,00",
                               "Pontuação Final",
                               "70,00",
                               "80,00 %",
                               "80,0 Km/h",
                               "100 Km",
                               "200 Km",
                               "02:30:00",
                               "10:00:00",
                               "Eficiência do Motorista",
                               "Tempo (%) x Giro Motor ( x 100 rpm)"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  EXPECT_EQ(ValorInfo(pdf, "Pages:"), "2") << InfoPdf(pdf);
  // The request ran up to 00:00 of the next day.
  auto& veiculos = j->Montagem().cdsVeiculos;
  veiculos.Primeiro();
  EXPECT_DOUBLE_EQ(veiculos.ValorCampo("DATAHORA_TERMINO").ComoDecimal(), plataforma::CodificarData(2009, 5, 11));
  auto& e = j->Montagem().cdsEstatisticos;
  ASSERT_TRUE(e.Localizar("CODIGOVEICULO", {88121}));
  EXPECT_DOUBLE_EQ(e.ValorCampo("PONTUACAO").ComoDecimal(), 70);
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    j->grab().save(QString(capturas) + "/janela_estatistico_avl.png");
    std::filesystem::copy_file(pdf, std::filesystem::path(capturas) / "estatistico_sintetico.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }
  j->close();
}

TEST_F(RelatorioEstatisticoAVL, PorEventosEmPapelLargoComSombreamentoQueContinua) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  Dia(*j);
  j->chk_SinteticoPorEventos->setChecked(true);
  Selecionar(*j, {88121, 88122});
  ASSERT_EQ(j->EventosVeiculos().QuantidadeRegistros(), 2);
  ASSERT_TRUE(j->EventosVeiculos().Localizar("IDENTIFICADOR", {"40"}));
  const int linha = j->EventosVeiculos().NumeroRegistro() - 1;
  j->grdEventosCellClick(linha, 0);
  ASSERT_EQ(j->EventosSelecionados().QuantidadeRegistros(), 1);
  const auto pdf = pasta / "por_eventos.pdf";
  const int antes = j->ContadorLinhas();
  const std::string texto = ImprimirPdf(*j->btnImprimir, pdf);
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  for (const char* esperado : {"ESTATÍSTICO P/ GESTÃO DE FROTA - SINTÉTICO POR EVENTOS", "FA88121", "FB88122",
                               "10/05/2009 24:00", "excesso ve", "locidade"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS"))
    std::filesystem::copy_file(pdf, std::filesystem::path(capturas) / "estatistico_por_eventos.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  // 330 mm by 210 mm.
  EXPECT_EQ(ValorInfo(pdf, "Page size:").substr(0, 9), "935 x 595") << InfoPdf(pdf);
  // Only the chosen excess fills a column: vehicle A's three, not its sensor.
  auto& e = j->Montagem().cdsEstatisticos;
  ASSERT_TRUE(e.Localizar("CODIGOVEICULO", {88121}));
  EXPECT_EQ(e.ValorCampo("EVENTO_1_VALOR").ComoTexto(), "3");
  EXPECT_TRUE(e.ValorCampo("EVENTO_2_VALOR").Nulo());
  // Two lines, and a second run goes on shading from the last one.
  EXPECT_EQ(j->ContadorLinhas(), antes + 2);
  ImprimirPdf(*j->btnImprimir, pdf);
  EXPECT_EQ(j->ContadorLinhas(), antes + 4);
  j->close();
}

TEST_F(RelatorioEstatisticoAVL, AnaliticoAteDezDiasComAHora24NoDiaSeguinte) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  TRespondedor respondedor;
  j->chk_Analitico->setChecked(true);
  Selecionar(*j, {88121});
  j->crbPeriodoDatas->setChecked(true);
  j->edtPeriodoDataIni->setText("01/05/2009");
  j->edtPeriodoDataFim->setText("11/05/2009");
  j->edtPeriodoDataFimChange();
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Intervalo de data máximo de 10 dias!"); }));
  // 10/05 from 0 to 24 asks up to 00:00 of 11/05.
  j->edtPeriodoDataIni->setText("10/05/2009");
  j->edtPeriodoDataIniChange();
  j->edtPeriodoDataFim->setText("10/05/2009");
  j->edtPeriodoDataFimChange();
  j->spnPeriodoHoraIni->setValue(0);
  j->spnPeriodoHoraFim->setValue(24);
  EXPECT_DOUBLE_EQ(j->PeriodoRequisicao().Fim, plataforma::CodificarData(2009, 5, 11));
  const std::string texto = ImprimirPdf(*j->btnImprimir, pasta / "analitico.pdf");
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  for (const char* esperado : {"ESTATÍSTICO P/ GESTÃO DE FROTA - ANALÍTICO", "FA88121", "Eventos", "Dias", "10/05/2009",
                               "Hodômetro :", "Pontuação Final :", "70,00"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  j->close();
}

// The demonstration's own fleet: a truck's day of collection, as its unit's records and the
// operation's telemetry events leave it, prints the distance its positions drove and the time
// its engine ran.
TEST_F(RelatorioEstatisticoAVL, DiaDeUmCaminhaoDaDemonstracaoComDistanciaEHorimetro) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  const int operacao = j->Moldura->cbxOperacoes->findData(1);
  ASSERT_GT(operacao, 0);
  j->Moldura->cbxOperacoes->setCurrentIndex(operacao);
  j->Moldura->cbxOperacoesChange();
  // Yesterday of the demonstration's company day, 0 to 24.
  std::tm dia{};
  ASSERT_TRUE(strptime(teste::HojeDemonstracao().c_str(), "%Y-%m-%d", &dia));
  dia.tm_mday -= 1;
  dia.tm_hour = 12;
  const std::time_t t = timegm(&dia);
  gmtime_r(&t, &dia);
  char brasil[16], iso[16];
  std::strftime(brasil, sizeof brasil, "%d/%m/%Y", &dia);
  std::strftime(iso, sizeof iso, "%Y-%m-%d", &dia);
  j->crbNoDia->setChecked(true);
  j->spnDiaHoraIni->setValue(0);
  j->edtDiaDataIni->setText(brasil);
  j->edtDiaDataIniChange();
  Selecionar(*j, {1});
  TRespondedor respondedor;
  const std::string texto = ImprimirPdf(*j->btnImprimir, pasta / "demonstracao.pdf");
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  // What the truck's positions of that day say: metres driven and minutes of the hour meter.
  const std::string dias = fmt::format(
      " FROM RASTREAMENTO_HISTORICO WHERE CODIGOVEICULO = 1 AND DATAHORA >= '{0}' AND DATAHORA < DATEADD(1 DAY TO "
      "CAST('{0}' AS TIMESTAMP))",
      iso);
  const double km = std::stod(Texto("SELECT MAX(HODOMETRO) - MIN(HODOMETRO)" + dias)) / 1000;
  const double minutos = std::stod(Texto("SELECT MAX(HORIMETRO) - MIN(HORIMETRO)" + dias));
  ASSERT_GT(km, 5);
  auto& e = j->Montagem().cdsEstatisticos;
  ASSERT_TRUE(e.Localizar("CODIGOVEICULO", {1}));
  EXPECT_NEAR(e.ValorCampo("KMTOTAL").ComoDecimal(), km, 0.01);
  EXPECT_NEAR(e.ValorCampo("TEMPOTOTAL_MOTORLIGADO").ComoDecimal() * 1440, minutos, 2);
  EXPECT_GT(e.ValorCampo("TEMPOTOTAL_MOVIMENTO").ComoDecimal(), 0);
  EXPECT_GT(e.ValorCampo("PFV").ComoDecimal(), 0);
  EXPECT_NE(texto.find(fmt::format("{:.0f} Km", km)), std::string::npos) << texto;
  j->close();
}

TEST_F(RelatorioEstatisticoAVL, UsuarioSemOperacaoNaoAbre) {
  ASSERT_TRUE(Iniciar("SEMFROTA"));
  TRespondedor respondedor;
  QAction* item = programa.Principal->Item("EstatsticopGestodeFrota1");
  ASSERT_TRUE(item);
  item->trigger();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Estatística não disponível"); }));
  EXPECT_TRUE(Aguardar([&] {
    auto* j = programa.Principal->Formulario("frmRelatorioEstatisticoAVL");
    return !j || !j->isVisible();
  }));
}

}  // namespace
