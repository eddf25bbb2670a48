// Passage control on its page, offscreen, against the process's one PonteCliente (demo seed plus
// history of the test's own far from the seed's, loopback): the period dialog's checks, the
// area's radii and their messages, and the verification: runs, merged tracks, the passage
// radius against the scan square, the fill-in, the company filter, the week's bound and an empty
// period. Also the check's steps alone.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <string>

#include "cliente/setores/unControlePassagem.h"
#include "cliente/setores/unControlePassagemPeriodo.h"
#include "cliente/web/uPaginaMapa.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cliente::TfrmControlePassagem;
using cliente::TPontoPassagem;

constexpr double kLat = -15.0, kLng = -40.0;  // the area's centre, far from the seed's places

TEST(PassagemPassos, PreenchimentoAchaAPassagemEntreDoisPontosDistantes) {
  // Two points 3 x radius apart straddling the centre: only the filled-in points fall inside.
  const double d = 75.0 / 111195.0;  // 75 m in degrees of latitude
  std::vector<TPontoPassagem> pontos = {{10, 8, 1.0, kLat + d, kLng}, {20, 8, 1.01, kLat - d, kLng}};
  cliente::web::GLatLng centro;
  cliente::web::SetarGLatLng(centro, kLat, kLng);
  EXPECT_FALSE(cliente::passagem::Passou(pontos, centro, 50));
  cliente::passagem::Preencher(pontos, 50);
  // Each gap halved until every step is within the radius, the times in order.
  ASSERT_GT(pontos.size(), 2u);
  EXPECT_EQ(pontos.front().Codigo, 10);
  EXPECT_EQ(pontos.back().Codigo, 20);
  for (size_t i = 1; i < pontos.size(); ++i) {
    EXPECT_LT(pontos[i - 1].DataHora, pontos[i].DataHora);
    EXPECT_LE(cliente::web::DistanciaLatLng(cliente::web::GLatLng{0, pontos[i - 1].Latitude, pontos[i - 1].Longitude},
                                            cliente::web::GLatLng{0, pontos[i].Latitude, pontos[i].Longitude}),
              50.0);
  }
  const auto r = cliente::passagem::Passou(pontos, centro, 50);
  ASSERT_TRUE(r);
  EXPECT_GT(r->Saida, 1.0);
  EXPECT_LT(r->Entrada, 1.01);
}

TEST(PassagemPassos, RaiosSoNumerosInteirosEAngulos) {
  struct Caso {
    const char* texto;
    std::optional<int> valor;
  };
  for (const Caso& c : {Caso{"10", 10}, Caso{" 300 ", 300}, Caso{"abc", std::nullopt}, Caso{"1.5", std::nullopt},
                        Caso{"10m", std::nullopt}, Caso{"", std::nullopt}, Caso{"-9", -9}}) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(cliente::passagem::Inteiro(QString::fromUtf8(c.texto)), c.valor);
  }
  // Rounded to a multiple of 3 (halves to even), then brought below 120.
  EXPECT_EQ(cliente::passagem::AnguloArredondado(0), 0);
  EXPECT_EQ(cliente::passagem::AnguloArredondado(100), 99);
  EXPECT_EQ(cliente::passagem::AnguloArredondado(121), 0);
  EXPECT_EQ(cliente::passagem::AnguloArredondado(200), 81);
  EXPECT_EQ(cliente::passagem::AnguloArredondado(359), 0);
}

TEST(PassagemPeriodo, VerificacoesDoPeriodo) {
  struct Caso {
    const char *dataIni, *horaIni, *dataFim, *horaFim, *mensagem;
  };
  const Caso casos[] = {
      {"10/05/2012", "00:00", "10/05/2012", "23:59", nullptr},
      {"10/05/2012", "  :  ", "10/05/2012", "23:59", "Horário de Início é inválido"},
      {"10/05/2012", "00:00", "10/05/2012", "25:00", "Horário Fim é inválido"},
      {"11/05/2012", "00:00", "10/05/2012", "23:59", "Data inicial não pode ser maior do que a data final!"},
      {"10/05/2012", "08:00", "10/05/2012", "08:00", "Hora inicial não pode ser igual à hora final."},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.horaIni);
    cliente::TfrmControlePassagemPeriodo d(nullptr);
    d.edtDataInicio->setText(c.dataIni);
    d.edtHoraInicio->setText(c.horaIni);
    d.edtDataFim->setText(c.dataFim);
    d.edtHoraFim->setText(c.horaFim);
    teste_cliente::TRespondedor caixas;
    d.show();
    d.btnOKClick();
    if (c.mensagem) {
      EXPECT_EQ(caixas.Textos(), QStringList{QString::fromUtf8(c.mensagem)});
      EXPECT_EQ(d.result(), 0);
    } else {
      EXPECT_TRUE(caixas.Textos().isEmpty());
      EXPECT_EQ(d.result(), QDialog::Accepted);
      EXPECT_NEAR(*d.Fim() - *d.Inicio(), (23 * 60 + 59) / 1440.0, 1e-6);
    }
  }
}

class TelaPassagem : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_passagem"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    // A vehicle of another company in one of ADMIN's control groups: the server hands its
    // points over, the screen leaves them out.
    Executar(
        "INSERT INTO VEICULOS (CODIGO, DESCRICAO, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) VALUES (97001, "
        "'OUTRA', 9999, 'OUTRA', 'F')");
    Executar(
        "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO) VALUES (97001, 1, 97001)");
  }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    fs::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", fs::copy_options::recursive);
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
    dat.Salvar();
    ASSERT_TRUE(EntrarComo("ADMIN"));
    tela = std::make_unique<TfrmControlePassagem>(nullptr, *dm);
    tela->PerguntarTexto = [this](const QString&, const QString& pergunta,
                                  const QString& proposta) -> std::optional<QString> {
      perguntas << pergunta;
      propostas << proposta;
      if (respostas.empty()) return std::nullopt;
      QString r = respostas.front();
      respostas.pop_front();
      return r;
    };
    tela->MostrarPeriodo = [this](cliente::TfrmControlePassagemPeriodo& d) {
      periodosMostrados << d.edtDataInicio->text() + " " + d.edtHoraInicio->text() + "-" + d.edtDataFim->text() + " " +
                               d.edtHoraFim->text();
      if (periodos.empty()) return false;
      const auto [ini, fim] = periodos.front();
      periodos.pop_front();
      d.SetInicio(ini);
      d.SetFim(fim);
      return true;
    };
    tela->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->PaginaAtiva(); }, 60s));
  }
  void TearDown() override {
    tela.reset();
    Nucleo::TearDown();
  }
  QJsonObject Situacao() {
    auto f = tela->wbMapa->Chamar("situacaoPassagem", "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    return QJsonDocument::fromJson(("[" + f.result() + "]").toUtf8()).array().at(0).toObject();
  }
  void DefinirArea(int raio) {
    cliente::web::SetarGLatLng(tela->PontoClicado, kLat, kLng);
    respostas = {QString::number(raio)};
    tela->miDefinirAreaClick();
  }
  // A history point of the fixture: the day of March 2020, hh:nn, metres north of the centre.
  void Ponto(int64_t codigo, int veiculo, int dia, int hora, int minuto, double metrosNorte, int segundo = 0) {
    const TDateTime t = plataforma::CodificarDataHora(2020, 3, dia, hora, minuto, segundo);
    const int lat = static_cast<int>(std::lround((kLat + metrosNorte / 111195.0) * 1e6));
    Executar(
        "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, PARADO, "
        "TEMPOMOVIMENTO) VALUES (" +
        std::to_string(codigo) + ", " + std::to_string(veiculo) + ", '" +
        plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", t) + "', " + std::to_string(lat) + ", " +
        std::to_string(static_cast<int>(kLng * 1e6)) + ", 'F', 0)");
  }
  static std::pair<TDateTime, TDateTime> Dia(int dia) {
    return {plataforma::CodificarDataHora(2020, 3, dia, 0, 0), plataforma::CodificarDataHora(2020, 3, dia, 23, 59)};
  }
  QStringList Linhas() {
    QStringList r;
    for (tela->cdsPassagens.Primeiro(); !tela->cdsPassagens.Eof(); tela->cdsPassagens.Proximo())
      r << QString::fromStdString(tela->cdsPassagens.ValorCampo("Veiculo").ComoTexto() + " " +
                                  tela->cdsPassagens.ValorCampo("Horario").ComoTexto());
    return r;
  }

  std::unique_ptr<TfrmControlePassagem> tela;
  std::deque<QString> respostas;
  QStringList perguntas, propostas, periodosMostrados;
  std::deque<std::pair<TDateTime, TDateTime>> periodos;
};
TESTE_CLI_COMPARTILHADA(TelaPassagem);

TEST_F(TelaPassagem, RaiosDaAreaEMensagens) {
  cliente::web::SetarGLatLng(tela->PontoClicado, kLat, kLng);
  respostas = {"abc", "9", "301", "10"};
  teste_cliente::TRespondedor caixas;
  tela->miDefinirAreaClick();
  EXPECT_EQ(caixas.Textos(), (QStringList{"Campo \"Raio\" está em formato inválido. Deve ser um número inteiro.",
                                          "O raio de passagem deve ser maior que 10 metros.",
                                          "O raio de passagem deve ser menor que 300 metros."}));
  EXPECT_EQ(propostas, (QStringList{"", "0", "10", "300"}));
  EXPECT_TRUE(tela->AreaDefinida);
  EXPECT_EQ(tela->RaioVarredura, 300);
  QJsonObject area = Situacao()["area"].toObject();
  EXPECT_EQ(area["raio"].toInt(), 10);
  EXPECT_EQ(area["varredura"].toInt(), 300);

  respostas = {"150"};
  tela->miAlterarRaioVarreduraClick();
  // A passage radius above the scan radius raises the scan radius with it.
  respostas = {"200"};
  tela->miAlterarRaioClick();
  area = Situacao()["area"].toObject();
  EXPECT_EQ(area["raio"].toInt(), 200);
  EXPECT_EQ(area["varredura"].toInt(), 200);
  respostas = {"20"};
  caixas.Acrescentar({});
  tela->miAlterarRaioVarreduraClick();
  EXPECT_TRUE(caixas.Textos().contains("O raio de varredura não pode ser menor que 25 metros."));
  EXPECT_EQ(tela->RaioVarredura, 200);
}

TEST_F(TelaPassagem, VerificacaoDePassagens) {
  // Day 10: vehicle 7 passes twice, 20 minutes apart, with points far away between the runs (the
  // second run half a minute past its minutes: the filled-in points before it stay in them);
  // vehicle 8 only in the scan square; the other company's vehicle right at the centre. The days
  // lie apart, so no fetch reaches another day's points.
  // Codes within the contract's 32-bit point code.
  int64_t c = 2091000000;
  for (int m : {0, 1, 2}) Ponto(c++, 7, 10, 10, m, (m - 1) * 20.0);
  for (int m = 4; m <= 16; m += 2) Ponto(c++, 7, 10, 10, m, 5000);
  for (int m : {20, 21, 22}) Ponto(c++, 7, 10, 10, m, (m - 21) * 20.0, 30);
  for (int m : {0, 3}) Ponto(c++, 8, 10, 11, m, 220);
  for (int m : {0, 1}) Ponto(c++, 97001, 10, 12, m, 0);
  // Day 14: vehicle 7's two runs 6 minutes apart: the first run's track reaches the second.
  for (int m : {0, 1}) Ponto(c++, 7, 14, 10, m, m * 20.0);
  for (int m : {7, 8}) Ponto(c++, 7, 14, 10, m, m * 5.0);
  // Day 18: vehicle 8's two points 150 m apart around the centre, neither within 50 m.
  Ponto(c++, 8, 18, 9, 0, 75);
  Ponto(c++, 8, 18, 9, 1, -75);
  const std::string v7 = Texto("SELECT IDENTIFICADOR FROM VEICULOS WHERE CODIGO = 7");
  const std::string v8 = Texto("SELECT IDENTIFICADOR FROM VEICULOS WHERE CODIGO = 8");
  DefinirArea(50);
  ASSERT_EQ(
      Texto("SELECT COUNT(*) FROM GRUPOSCONTROLE_VEICULOS WHERE CODIGOGRUPOCONTROLE = 1 AND CODIGOVEICULO IN (7, 8)"),
      "2");

  struct Caso {
    int dia;
    QStringList linhas;
  };
  const Caso casos[] = {
      {10,
       {QString::fromStdString(v7) + " Entre 10/03 10:00 e 10/03 10:02",
        QString::fromStdString(v7) + " Entre 10/03 10:20 e 10/03 10:22"}},
      {14, {QString::fromStdString(v7) + " Entre 14/03 10:00 e 14/03 10:08"}},
      {18, {QString::fromStdString(v8) + " Entre 18/03 09:00 e 18/03 09:00"}},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.dia);
    periodos = {Dia(k.dia)};
    teste_cliente::TRespondedor caixas;
    tela->miVerificarClick();
    EXPECT_TRUE(caixas.Textos().isEmpty()) << caixas.Textos().join("|").toStdString();
    EXPECT_EQ(Linhas(), k.linhas);
    EXPECT_EQ(Situacao()["historicos"].toArray().size(), k.linhas.size());
    EXPECT_TRUE(tela->ResultadosVisiveis);
    EXPECT_EQ(tela->gbPassagens->title(),
              QStringLiteral("%1 passagens entre %2/03/2020 00:00 e %2/03/2020 23:59").arg(k.linhas.size()).arg(k.dia));
  }

  // Asked for (NORVALE_CAPTURA names a folder): a picture of the last results.
  if (const char* destino = std::getenv("NORVALE_CAPTURA")) {
    tela->wbMapa->Chamar("setZoom", "[17]");
    QEventLoop laco;
    QTimer::singleShot(1500, &laco, &QEventLoop::quit);
    laco.exec();
    tela->grab().save(QString::fromUtf8(destino) + "/passagem_resultados.png");
  }

  // An empty period.
  periodos = {Dia(22)};
  teste_cliente::TRespondedor caixas;
  tela->miVerificarClick();
  EXPECT_EQ(caixas.Textos(), QStringList{"Nenhum veículo passou nessa área no período informado."});
  EXPECT_FALSE(tela->ResultadosVisiveis);
}

TEST_F(TelaPassagem, PeriodoDeUmaSemanaNoMaximo) {
  DefinirArea(50);
  const TDateTime ini = plataforma::CodificarDataHora(2020, 2, 1, 0, 0);
  periodos = {{ini, ini + 7 + 1.0 / 1440}, {ini, ini + 7}};
  teste_cliente::TRespondedor caixas;
  tela->miVerificarClick();
  ASSERT_GE(caixas.Textos().size(), 1);
  EXPECT_EQ(caixas.Textos()[0], "O período não pode ser maior que uma semana!");
  // The dialog opened again with the refused period; the week itself went through.
  ASSERT_EQ(periodosMostrados.size(), 2);
  EXPECT_EQ(periodosMostrados[1], "01/02/2020 00:00-08/02/2020 00:01");
  EXPECT_EQ(caixas.Textos().count("O período não pode ser maior que uma semana!"), 1);
}

}  // namespace
