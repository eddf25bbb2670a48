// The route statistics window end to end against the process's one PonteCliente on the
// demonstration database (Qt offscreen): the period rules, the checks before the requests, one
// line per vehicle with positions computed from the answer with the operation's stop time and
// operator, and the printed criterion.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoTrajeto.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_programa.h"
#include "tests/cliente/relatorios/janelas/suporte_janelas.h"

namespace {

using namespace teste_cli;
using cliente::TfrmRelatorioEstatisticoTrajeto;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;

TEST(TextosTrajeto, DistanciaEVelocidadeMedia) {
  struct {
    double metros;
    const char* texto;
  } distancias[] = {{999, "999 m"}, {999.9, "1000 m"}, {1500, "1,50 km"}, {12345, "12,35 km"}};
  for (const auto& c : distancias)
    EXPECT_EQ(TfrmRelatorioEstatisticoTrajeto::TextoDistancia(c.metros), c.texto) << c.metros;
  EXPECT_EQ(TfrmRelatorioEstatisticoTrajeto::TextoVelocidadeMedia(1000, 100, 36), "36 km/h");
  // The statistics' own average 0 prints 0 whatever the distance; no time without stops too.
  EXPECT_EQ(TfrmRelatorioEstatisticoTrajeto::TextoVelocidadeMedia(1000, 100, 0), "00 km/h");
  EXPECT_EQ(TfrmRelatorioEstatisticoTrajeto::TextoVelocidadeMedia(1000, 0, 36), "00 km/h");
}

class RelatorioTrajeto : public NucleoPrograma {
protected:
  const char* Nome() const override { return "cli_relatorio_trajeto"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    NomearEmpresaOperadora(kOutraEmpresaOperadora);
    for (
        const char* sql :
        {// ADMINISTRADOR keeps "Estatístico p/ Trajeto" (entry 76, code 45).
         "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 76) "
         "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
         // An operation counting stops of at least 5 minutes, with the old default link time, and
         // one counting those of at most 2 minutes; a vehicle in each, in ADMIN's groups.
         "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, TEMPOPARADA, OPERADOR, LIGACAOTRAJETO, "
         "FUSOHORARIO_OFICIAL, FUSOHORARIO_VERAO, APAGADO) VALUES (88450, 'ZZ TRAJETO MAIOR', 1, '00:05:00', 'T', "
         "'00:60:00', 3, 2, 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, TEMPOPARADA, OPERADOR, LIGACAOTRAJETO, "
         "FUSOHORARIO_OFICIAL, FUSOHORARIO_VERAO, APAGADO) VALUES (88451, 'ZZ TRAJETO MENOR', 1, '00:02:00', 'F', "
         "'00:10:00', 3, 2, 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (88450, "
         "88450, 1) MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (88451, "
         "88451, 1) MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES "
         "(88450, 'FROTA TRAJETO', 1, 'F', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES "
         "(88450, 1, 88450) MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
         "APAGADO) VALUES (88450, 'TRAJETO 88450', 'TRJ8845', 1, 1, 'T88450', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
         "APAGADO) VALUES (88451, 'TRAJETO 88451', 'TRJ8846', 1, 1, 'T88451', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
         "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES (88450, 88450, 88450, 98, 88450) MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
         "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES (88451, 88450, 88451, 97, 88451) MATCHING (CODIGO)",
         // Vehicle 88450 on 10/05/2009: stopped at 08:00, at 08:08 a position that moved for 1 minute
         // (a stop of 7 minutes), at 08:20 one that moved for 12. Vehicle 88451 has no position.
         "UPDATE OR INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
         "LATITUDE, LONGITUDE, VELOCIDADE, PARADO, TEMPOMOVIMENTO) VALUES (88450, 88450, 98, "
         "TIMESTAMP '2009-05-10 08:00:00', -23500000, -46600000, 0, 'T', 0) MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
         "LATITUDE, LONGITUDE, VELOCIDADE, PARADO, TEMPOMOVIMENTO) VALUES (88451, 88450, 98, "
         "TIMESTAMP '2009-05-10 08:08:00', -23501000, -46600000, 40, 'F', CAST(1 AS DOUBLE PRECISION) / 1440) MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
         "LATITUDE, LONGITUDE, VELOCIDADE, PARADO, TEMPOMOVIMENTO) VALUES (88452, 88450, 98, "
         "TIMESTAMP '2009-05-10 08:20:00', -23510000, -46600000, 55, 'F', CAST(12 AS DOUBLE PRECISION) / 1440) MATCHING (CODIGO)"})
      Executar(sql);
  }
  TfrmRelatorioEstatisticoTrajeto* Abrir() {
    QAction* item = programa.Principal->Item("EstatisticoTrajeto");
    EXPECT_TRUE(item && item->isEnabled() && item->isVisible());
    if (!item) return nullptr;
    item->trigger();
    TfrmRelatorioEstatisticoTrajeto* j = nullptr;
    EXPECT_TRUE(Aguardar([&] {
      j = qobject_cast<TfrmRelatorioEstatisticoTrajeto*>(
          programa.Principal->Formulario("frmRelatorioEstatisticoTrajeto"));
      return j && j->isVisible() && j->Moldura->Veiculos().Ativa();
    }));
    return j;
  }
  static int Linha(TfrmRelatorioEstatisticoTrajeto& j, int32_t veiculo) {
    auto& m = j.Moldura->ModeloVeiculos();
    for (int i = 0; i < m.rowCount(); ++i)
      if (j.Moldura->VeiculoDaLinha(i).CodigoVeiculo == veiculo) return i;
    return -1;
  }
  static void Periodo(TfrmRelatorioEstatisticoTrajeto& j, const char* di, const char* hi, const char* df,
                      const char* hf) {
    j.edtDataInicial->setText(di);
    j.edtHoraInicio->setText(hi);
    j.edtDataFim->setText(df);
    j.edtHoraFim->setText(hf);
  }
};
TESTE_CLI_COMPARTILHADA(RelatorioTrajeto);

TEST_F(RelatorioTrajeto, PeriodoChecagensEUmaLinhaPorVeiculoComPosicoes) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  EXPECT_EQ(j->windowTitle(), "Estatístico p/ Trajeto");
  TRespondedor respondedor;

  // The start date takes the end to the next day at the start time; an end equal to the start
  // moves one hour; on one day an end not after the start becomes the start plus one hour.
  j->edtHoraInicio->setText("07:30");
  j->edtDataInicial->setText("01/02/2015");
  j->edtDataInicialDateChange();
  EXPECT_EQ(j->edtDataFim->text(), "02/02/2015");
  EXPECT_EQ(j->edtHoraFim->text(), "07:30");
  j->edtDataFim->setText("01/02/2015");
  j->edtDataFimDateChange();
  EXPECT_EQ(j->edtHoraFim->text(), "08:30");
  j->edtHoraFim->setText("06:00");
  EXPECT_TRUE(j->HoraValida(j->edtHoraFim));
  EXPECT_EQ(j->edtHoraFim->text(), "08:30");
  j->edtHoraFim->setText("25:00");
  EXPECT_FALSE(j->HoraValida(j->edtHoraFim));
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("A hora informada é uma hora inválida"); }));

  // 32 days are refused, then an empty selection.
  Periodo(*j, "01/03/2009", "00:00", "02/04/2009", "00:00");
  j->btnImprimir->click();
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("O período não pode ultrapassar mais de um mês"); }));
  Periodo(*j, "01/03/2009", "00:00", "01/04/2009", "23:00");
  j->btnImprimir->click();
  EXPECT_TRUE(
      Aguardar([&] { return respondedor.Textos().contains("É obrigatório selecionar pelo menos um veículo!"); }));

  // Under "TODAS" each vehicle takes its own operation's stop time: 88450 counts its 7-minute stop
  // under "T >= 00:05:00"; 88451 has no position and gets no line.
  const int l0 = Linha(*j, 88450), l1 = Linha(*j, 88451);
  ASSERT_GE(l0, 0);
  ASSERT_GE(l1, 0);
  j->Moldura->grdVeiculosCellClick(l0, 0);
  j->Moldura->grdVeiculosCellClick(l1, 0);
  Periodo(*j, "10/05/2009", "00:00", "11/05/2009", "00:00");
  const std::string texto = ImprimirPdf(*j->btnImprimir, pasta / "trajeto.pdf");
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  for (const char* esperado :
       {"ESTATÍSTICO P/ TRAJETO", "Histórico de 10/05/2009 a 11/05/2009", "T >= 00:05:00", "T88450", "TRJ8845",
        "TRAJETO 88450", "07m00s", "13m00s", "20m", "55 km/h", "10/05/2009 08:00:00", "10/05/2009 08:20:00", "Pág."})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  EXPECT_EQ(texto.find("TRJ8846"), std::string::npos) << texto;
  auto& t = j->Estatistico();
  ASSERT_EQ(t.QuantidadeRegistros(), 1);
  t.Primeiro();
  EXPECT_EQ(t.ValorCampo("PARADAS").ComoInteiro(), 1);
  EXPECT_EQ(t.ValorCampo("TEMPOPARADA").ComoTexto(), "07m00s");
  EXPECT_EQ(t.ValorCampo("TEMPONAOCONSIDERADO").ComoTexto(), "00s");
  EXPECT_EQ(t.ValorCampo("OPERADOR").ComoTexto(), "T");
  // About 1.1 km along the three positions.
  EXPECT_EQ(t.ValorCampo("DISTANCIA").ComoTexto().substr(0, 4), "1,11");
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS")) {
    j->grab().save(QString(capturas) + "/janela_trajeto.png");
    std::filesystem::copy_file(pasta / "trajeto.pdf", std::filesystem::path(capturas) / "trajeto.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  }

  // Only vehicle 88451 chosen: no line at all.
  j->Moldura->grdVeiculosCellClick(l0, 0);
  EXPECT_TRUE(ImprimirPdf(*j->btnImprimir, pasta / "trajeto_vazio.pdf").empty());
  EXPECT_TRUE(Aguardar([&] { return respondedor.Textos().contains("Não há dados disponíveis para impressão"); }));
}

// Seconds of a "01h02m05s" text (days, hours, minutes and seconds, each part optional).
double SegundosDoTexto(const std::string& t) {
  double total = 0;
  const QRegularExpression parte(R"((\d+)([dhms]))");
  for (auto it = parte.globalMatch(QString::fromStdString(t)); it.hasNext();) {
    const auto m = it.next();
    const double v = m.captured(1).toDouble();
    const QChar u = m.captured(2).at(0);
    total += v * (u == 'd' ? 86400 : u == 'h' ? 3600 : u == 'm' ? 60 : 1);
  }
  return total;
}

// Vehicle 001's working day of yesterday in the demonstration: its long stops (a stopped
// position every 5 minutes) counted once, so the time in motion is the route's duration less its
// stops, and the average speed is the distance over that time.
TEST_F(RelatorioTrajeto, DiaDaDemonstracaoTempoEVelocidadeCoerentes) {
  ASSERT_TRUE(Iniciar("ADMIN"));
  auto* j = Abrir();
  ASSERT_TRUE(j);
  const int l = Linha(*j, 1);
  ASSERT_GE(l, 0);
  j->Moldura->grdVeiculosCellClick(l, 0);
  const QDate ontem = teste_cliente::DiaDemonstracao().addDays(-1);
  Periodo(*j, ontem.toString("dd/MM/yyyy").toUtf8().constData(), "00:00",
          ontem.addDays(1).toString("dd/MM/yyyy").toUtf8().constData(), "00:00");
  TRespondedor respondedor;
  const std::string texto = ImprimirPdf(*j->btnImprimir, pasta / "trajeto_demo.pdf");
  ASSERT_FALSE(texto.empty()) << respondedor.Textos().join(" | ").toStdString();
  auto& t = j->Estatistico();
  ASSERT_EQ(t.QuantidadeRegistros(), 1);
  t.Primeiro();
  const std::string movimento = t.ValorCampo("TEMPOMOVIMENTO").ComoTexto();
  EXPECT_EQ(movimento.find('-'), std::string::npos) << movimento;
  const double mov = SegundosDoTexto(movimento);
  const double paradas = SegundosDoTexto(t.ValorCampo("TEMPOPARADA").ComoTexto());
  const double nao = SegundosDoTexto(t.ValorCampo("TEMPONAOCONSIDERADO").ComoTexto());
  const double trajeto = std::round(
      (t.ValorCampo("DATAHORA_FIM_MOV").ComoDecimal() - t.ValorCampo("DATAHORA_INI_MOV").ComoDecimal()) * 86400);
  EXPECT_GT(mov, 0);
  EXPECT_GT(paradas + nao, 0) << "the day has stops";
  EXPECT_NEAR(mov + paradas + nao, trajeto, 2) << texto;
  // The time in motion is what the positions say they moved (the first one's own part aside).
  const std::string periodo = "TIMESTAMP '" + ontem.toString("yyyy-MM-dd").toStdString() +
                              " 00:00:00' AND TIMESTAMP '" + ontem.addDays(1).toString("yyyy-MM-dd").toStdString() +
                              " 00:00:00'";
  const double moveu =
      std::stod(Texto("SELECT CAST(COALESCE(SUM(TEMPOMOVIMENTO), 0) * 86400 AS INTEGER) FROM "
                      "RASTREAMENTO_HISTORICO WHERE CODIGOVEICULO = 1 AND LATITUDE <> 0 AND "
                      "LONGITUDE <> 0 AND DATAHORA BETWEEN " +
                      periodo));
  EXPECT_NEAR(mov, moveu, 120) << texto;
  // "16,27 km" and "24 km/h": the average is the distance over the time in motion.
  const std::string distancia = t.ValorCampo("DISTANCIA").ComoTexto();
  ASSERT_NE(distancia.find(" km"), std::string::npos) << distancia;
  const double km = QString::fromStdString(distancia.substr(0, distancia.find(' '))).replace(',', '.').toDouble();
  const double media = QString::fromStdString(t.ValorCampo("VELOCIDADEMEDIA").ComoTexto()).split(' ')[0].toDouble();
  EXPECT_GT(media, 0);
  EXPECT_NEAR(media, km * 3600 / mov, 1.0) << texto;
  if (const char* capturas = std::getenv("CAPTURAS_RELATORIOS"))
    std::filesystem::copy_file(pasta / "trajeto_demo.pdf", std::filesystem::path(capturas) / "trajeto_demo.pdf",
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
