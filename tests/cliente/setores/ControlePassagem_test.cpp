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
#include <QMenu>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QTableView>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include <deque>
#include <filesystem>
#include <string>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/setores/gis/unGisVisualizarRotas.h"
#include "cliente/setores/gis/unSelecionarSetores.h"
#include "cliente/setores/unControlePassagem.h"
#include "cliente/setores/unControlePassagemPeriodo.h"
#include "cliente/web/uPaginaMapa.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cliente::TfrmControlePassagem;
using cliente::TfrmFormSkin;
using cliente::TfrmFormSkinMDI;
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

TEST(PassagemPassos, PreenchimentoDeixaCadaPassoDentroDoRaio) {
  // Long gaps in every direction and latitude: every step ends within the radius, in time order,
  // and a step already within it gets no point.
  struct Caso {
    double lat, dLat, dLng;
    int raio;
  };
  const Caso casos[] = {{-15.0, 0.009, 0.0, 10}, {-15.0, 0.0, 0.009, 10},   {-60.0, 0.05, 0.3, 10},
                        {45.0, -0.4, 0.7, 300},  {-23.5, 0.0000899, 0, 10}, {0.0, 0.0000899, 0.0000899, 10}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.lat + c.dLat + c.dLng);
    const auto micro = [](double v) { return std::round(v * 1e6) / 1e6; };
    std::vector<TPontoPassagem> pontos;
    for (int i = 0; i < 4; ++i)
      pontos.push_back({100 + i, 7, 1.0 + i, micro(c.lat + i * c.dLat), micro(-40.0 + i * c.dLng)});
    const auto original = pontos;
    cliente::passagem::Preencher(pontos, c.raio);
    ASSERT_GE(pontos.size(), original.size());
    for (size_t i = 1; i < pontos.size(); ++i) {
      EXPECT_LT(pontos[i - 1].DataHora, pontos[i].DataHora);
      EXPECT_LE(cliente::web::DistanciaLatLng(cliente::web::GLatLng{0, pontos[i - 1].Latitude, pontos[i - 1].Longitude},
                                              cliente::web::GLatLng{0, pontos[i].Latitude, pontos[i].Longitude}),
                c.raio);
    }
    // The halving stops as soon as a step is within the radius: each half of an inserted
    // point's step was still too long, so no two consecutive new points sit within it twice over.
    const double passo =
        cliente::web::DistanciaLatLng(cliente::web::GLatLng{0, original[0].Latitude, original[0].Longitude},
                                      cliente::web::GLatLng{0, original[1].Latitude, original[1].Longitude});
    const size_t porPasso =
        passo <= c.raio ? 0 : (size_t{1} << static_cast<int>(std::ceil(std::log2(passo / c.raio)))) - 1;
    EXPECT_EQ(pontos.size(), original.size() + 3 * porPasso);
  }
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
    // Two collection sectors over the area's centre (the first with a description that would be
    // markup, two routes: stretches of the three kinds, and one stretch), and a sweeping sector
    // far away with two routes of its own.
    Executar(
        "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, COR, APAGADO) VALUES (97100, 1, "
        "'MACRO PASSAGEM', 'MP', 255, 'F')");
    const auto setor = [this](int codigo, int tipo, const std::string& descricao, double meio) {
      Executar("INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, COR, APAGADO) VALUES (" +
               std::to_string(codigo) + ", 97100, " + std::to_string(tipo) + ", '" + descricao + "', 'P" +
               std::to_string(codigo % 100) + "', 255, 'F')");
      Executar("INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (" + std::to_string(codigo) + ", " +
               std::to_string(codigo) + ", 'AREA 1')");
      const int lat = static_cast<int>(std::lround(kLat * 1e6)), lng = static_cast<int>(std::lround(kLng * 1e6));
      const int d = static_cast<int>(meio * 1e6);
      const int cantos[4][2] = {{lat + d, lng - d}, {lat + d, lng + d}, {lat - d, lng + d}, {lat - d, lng - d}};
      for (int i = 0; i < 4; ++i)
        Executar("INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (" +
                 std::to_string(codigo * 10 + i) + ", " + std::to_string(codigo) + ", " +
                 std::to_string(cantos[i][0] + (meio > 0.5 ? -2000000 : 0)) + ", " + std::to_string(cantos[i][1]) +
                 ")");
    };
    setor(97101, 20001, "Av. \"Norte\" </script><img src=x onerror=alert(1)>", 0.01);
    setor(97102, 20001, "SETOR SUL", 0.005);
    setor(97103, 20002, "VARRICAO LONGE", 0.51);
    const auto rota = [this](int codigo, int setor, const std::string& descricao) {
      Executar("INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APELIDO, COR, ATIVO, APAGADO) VALUES (" +
               std::to_string(codigo) + ", " + std::to_string(setor) + ", '" + descricao + "', 'R" +
               std::to_string(codigo % 100) + "', '16711680', 'T', 'F')");
    };
    const auto trecho = [this](int codigo, int rota, int sequencia, const char* tipo) {
      Executar(
          "INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, RUA, TRANSVERSAL_INICIO, TRANSVERSAL_FIM, "
          "TIPO, DISTANCIA) VALUES (" +
          std::to_string(codigo) + ", " + std::to_string(rota) + ", " + std::to_string(sequencia) + ", 'RUA " +
          std::to_string(sequencia) + "', 'RUA A', 'RUA B', '" + tipo + "', " + std::to_string(100 * sequencia) + ")");
      for (int i = 0; i < 2; ++i)
        Executar(
            "INSERT INTO SETORES_ROTAS_TRECHOS_PONTOS (CODIGO, CODIGOTRECHO, CODIGOROTA, SEQUENCIA, LATITUDE, "
            "LONGITUDE) VALUES (" +
            std::to_string(codigo * 10 + i) + ", " + std::to_string(codigo) + ", " + std::to_string(rota) + ", " +
            std::to_string(i) + ", " + std::to_string(static_cast<int>(kLat * 1e6) + 1000 * sequencia) + ", " +
            std::to_string(static_cast<int>(kLng * 1e6) + 1000 * i) + ")");
    };
    rota(97201, 97101, "ROTA NORTE");
    trecho(97301, 97201, 1, "DS");
    trecho(97302, 97201, 2, "DN");
    trecho(97303, 97201, 3, "M");
    rota(97202, 97101, "ROTA CURTA");
    trecho(97304, 97202, 1, "DS");
    rota(97203, 97103, "ROTA LONGE 1");
    rota(97204, 97103, "ROTA LONGE 2");
  }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    fs::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", fs::copy_options::recursive);
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
    dat.Salvar();
    ASSERT_TRUE(EntrarComo(Usuario()));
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
  virtual const char* Usuario() const { return "ADMIN"; }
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
  // The administrators' type holds every item's right.
  tela->pmMapaPopup();
  EXPECT_TRUE(tela->miDefinirArea->isVisible());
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

// The address finder this screen owns: "Localizar Endereço" opens one finder for the clicked
// point (shown again on a second click), whose choices the screen draws and counts, and
// "Remover Endereços" takes them away. A stand-in takes the finder's place in the factory.
TEST_F(TelaPassagem, EnderecosDoLocalizador) {
  QPointer<TfrmFormSkin> criado;
  QWidget* donoRecebido = nullptr;
  TfrmFormSkinMDI::RegistrarClasse("TfrmLocalizarLogradouros", [&](QWidget* dono) -> TfrmFormSkin* {
    donoRecebido = dono;
    criado = new TfrmFormSkin(dono, "TfrmLocalizarLogradouros");
    return criado;
  });
  struct Remover {
    ~Remover() { TfrmFormSkinMDI::RemoverClasse("TfrmLocalizarLogradouros"); }
  } remover;
  auto outra = std::make_unique<TfrmControlePassagem>(nullptr, *dm);
  outra->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return outra->PaginaAtiva(); }, 60s));
  outra->pmMapaPopup();
  ASSERT_TRUE(outra->miLocalizarEndereco->isVisible());
  EXPECT_FALSE(outra->miRemoverEnderecos->isVisible()) << "no address drawn yet";
  cliente::web::SetarGLatLng(outra->PontoClicado, kLat, kLng);
  outra->miLocalizarEnderecoClick();
  ASSERT_TRUE(criado);
  EXPECT_EQ(donoRecebido, outra.get());
  EXPECT_EQ(criado->property("Latitude").toDouble(), kLat);
  EXPECT_EQ(criado->property("Longitude").toDouble(), kLng);
  // The finder knows its owner as the passage-control screen and calls it instead of the page.
  auto* dono = dynamic_cast<cliente::IDonoLocalizador*>(donoRecebido);
  ASSERT_NE(dono, nullptr);
  EXPECT_TRUE(dono->ControlePassagemLocalizador());
  TfrmFormSkin* primeiro = criado;
  criado->hide();
  outra->miLocalizarEnderecoClick();
  EXPECT_EQ(criado.data(), primeiro) << "the open finder is shown again";
  EXPECT_TRUE(criado->isVisible());

  dono->ZoomEndereco(kLat + 0.001, kLng);
  dono->PlotarEndereco(kLat + 0.001, kLng, "<b>Endereço</b><br/><br/>RUA A, 10", "RUA A, 10");
  dono->PlotarEndereco(kLat - 0.001, kLng, "<b>Endereço</b><br/><br/>RUA B, 20", "RUA B, 20");
  const auto situacao = [&] {
    auto f = outra->wbMapa->Chamar("situacaoPassagem", "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    return QJsonDocument::fromJson(("[" + f.result() + "]").toUtf8()).array().at(0).toObject();
  };
  EXPECT_EQ(situacao()["enderecos"].toInt(), 2);
  outra->pmMapaPopup();
  EXPECT_TRUE(outra->miRemoverEnderecos->isVisible());
  outra->miRemoverEnderecosClick();
  EXPECT_EQ(situacao()["enderecos"].toInt(), 0);
  outra->pmMapaPopup();
  EXPECT_FALSE(outra->miRemoverEnderecos->isVisible());
  outra.reset();
  EXPECT_FALSE(criado) << "the finder belongs to the screen";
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
    // The progress closes with the verification.
    EXPECT_FALSE(tela->Aguarde->isVisible());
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

// A JavaScript text run on the page, its answer as JSON.
QJsonValue Avaliar(cliente::web::PaginaMapa& pagina, const QString& funcao, const QString& argumentos = "[]") {
  auto f = pagina.Chamar(funcao, argumentos);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
  return QJsonDocument::fromJson(("[" + f.result() + "]").toUtf8()).array().at(0);
}

// Clicks the tick cell of a route chooser's row.
void ClicarMarca(cliente::TfrmGisVisualizarRotas& d, int linha) {
  emit d.grdRotas->clicked(d.grdRotas->model()->index(linha, 0));
}

QStringList Marcas(cliente::TfrmGisVisualizarRotas& d) {
  QStringList r;
  auto& t = d.qryListaRotas;
  for (t.Primeiro(); !t.Eof(); t.Proximo())
    r << QString::fromStdString(t.ValorCampo("APELIDO").ComoTexto() + "=" + t.ValorCampo("VISUALIZANDO").ComoTexto());
  return r;
}

TEST_F(TelaPassagem, EscolhaDeRotasDoSetor) {
  cliente::TfrmGisVisualizarRotas d(nullptr, *dm);
  d.show();
  d.CarregarRotas(97101);
  EXPECT_EQ(Marcas(d), (QStringList{"R1=F", "R2=F"}));
  d.qryListaRotas.Primeiro();
  EXPECT_EQ(d.qryListaRotas.ValorCampo("DISTANCIA").ComoInteiro(), 600);
  // From code, and a code not listed changes nothing.
  d.MarcarRota(97202);
  d.MarcarRota(99999);
  EXPECT_EQ(Marcas(d), (QStringList{"R1=F", "R2=T"}));
  // The tick cell toggles; a value other than "F" becomes "F".
  ClicarMarca(d, 0);
  ClicarMarca(d, 1);
  EXPECT_EQ(Marcas(d), (QStringList{"R1=T", "R2=F"}));
  d.qryListaRotas.Primeiro();
  d.qryListaRotas.Editar();
  d.qryListaRotas.DefinirValor("VISUALIZANDO", "X");
  d.qryListaRotas.Gravar();
  ClicarMarca(d, 0);
  EXPECT_EQ(Marcas(d), (QStringList{"R1=F", "R2=F"}));
  // The ticks were never sent: a reload keeps them, and a route gone on the server goes silently.
  d.MarcarRota(97201);
  d.MarcarRota(97202);
  Executar("UPDATE SETORES_ROTAS SET APAGADO = 'T' WHERE CODIGO = 97202");
  d.RecarregarRotas();
  Executar("UPDATE SETORES_ROTAS SET APAGADO = 'F' WHERE CODIGO = 97202");
  EXPECT_EQ(Marcas(d), (QStringList{"R1=T"}));
  // Esc cancels and OK accepts; either only hides.
  QTimer::singleShot(0, &d, [&] { d.actFechar->activated(); });
  EXPECT_EQ(d.exec(), QDialog::Rejected);
  QTimer::singleShot(0, &d, [&] { d.btnOK->click(); });
  EXPECT_EQ(d.exec(), QDialog::Accepted);
  EXPECT_FALSE(d.isVisible());

  // The one-time callers: no route, one route without asking, several with none ticked.
  struct Caso {
    int setor;
    bool marcar, mostrado;
    QStringList mensagens;
    std::optional<std::vector<int>> rotas;
  };
  const Caso casos[] = {
      {97102, false, false, {"Não há rota criada para esse setor."}, std::nullopt},
      {97103, false, true, {"Nenhuma rota selecionada."}, std::nullopt},
      {97103, true, true, {}, std::vector<int>{97204}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.setor);
    bool mostrado = false;
    teste_cliente::TRespondedor caixas;
    const auto r = cliente::EscolherRotas(nullptr, *dm, c.setor, [&](cliente::TfrmGisVisualizarRotas& e) {
      mostrado = true;
      if (c.marcar) e.MarcarRota(97204);
      return true;
    });
    EXPECT_EQ(mostrado, c.mostrado);
    EXPECT_EQ(caixas.Textos(), c.mensagens);
    EXPECT_EQ(r, c.rotas);
    EXPECT_TRUE(cliente::frmGisVisualizarRotas.isNull());
  }
  Executar("UPDATE SETORES_ROTAS SET APAGADO = 'T' WHERE CODIGO = 97203");
  bool mostrado = false;
  const auto uma = cliente::EscolherRotas(nullptr, *dm, 97103, [&](auto&) { return mostrado = true; });
  Executar("UPDATE SETORES_ROTAS SET APAGADO = 'F' WHERE CODIGO = 97203");
  EXPECT_FALSE(mostrado);
  EXPECT_EQ(uma, std::vector<int>{97204});
}

TEST_F(TelaPassagem, SetoresNestePontoRotasETrocaDeMapa) {
  DefinirArea(50);
  // The type submenu: one item per sector type.
  QAction* coleta = tela->miMostrarSetor->findChild<QAction*>("miLocalizarSetorCOLETA");
  QAction* varricao = tela->miMostrarSetor->findChild<QAction*>("miLocalizarSetorVARRICAO");
  ASSERT_TRUE(coleta && varricao);
  EXPECT_EQ(coleta->text(), "Tipo COLETA");
  tela->pmMapaPopup();
  EXPECT_TRUE(tela->miMostrarSetor->menuAction()->isVisible());
  EXPECT_FALSE(tela->miRemoverSetores->isVisible());

  // No sweeping sector here; both collection sectors are: the chooser holds just them.
  teste_cliente::TRespondedor caixas;
  varricao->trigger();
  std::vector<int> oferecidos;
  tela->MostrarSelecaoSetores = [&](cliente::TfrmSelecionarSetores& d) {
    for (d.qryBusca.Primeiro(); !d.qryBusca.Eof(); d.qryBusca.Proximo())
      oferecidos.push_back(static_cast<int>(d.qryBusca.ValorCampo("CODIGO").ComoInteiro()));
    ASSERT_TRUE(d.qryBusca.Localizar("CODIGO", {97101}));
    d.grdDisponiveis->setCurrentIndex({});
    d.Adicionar();
  };
  coleta->trigger();
  EXPECT_EQ(caixas.Textos(), (QStringList{"Nenhum setor \"Tipo VARRICAO\" neste ponto.",
                                          "Mais de um setor \"Tipo COLETA\" neste ponto."}));
  std::sort(oferecidos.begin(), oferecidos.end());
  EXPECT_EQ(oferecidos, (std::vector<int>{97101, 97102}));
  ASSERT_EQ(tela->cdsSetoresSelecionados.QuantidadeRegistros(), 1);
  EXPECT_EQ(tela->cdsSetoresSelecionados.ValorCampo("NrRotas").ComoInteiro(), 2);
  QJsonArray setores = Situacao()["setores"].toArray();
  ASSERT_EQ(setores.size(), 1);
  EXPECT_EQ(setores[0].toObject()["codigo"].toInt(), 97101);
  EXPECT_TRUE(setores[0].toObject()["visivel"].toBool());
  // The balloon shows the description as text.
  EXPECT_TRUE(Avaliar(*tela->wbMapa, "abrirPopup", R"(["setor:97101","poligono",0])")
                  .toString()
                  .contains(R"(Setor: Av. "Norte" </script><img src=x onerror=alert(1)>)"))
      << Avaliar(*tela->wbMapa, "abrirPopup", R"(["setor:97101","poligono",0])").toString().toStdString();

  // A click on the sector on the map selects it.
  tela->SetSetorSelecionado(0);
  tela->wbMapa->page()->runJavaScript("NorvaleMapa.camada('setor:97101').poligonos[0].fire('click')");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->SetorSelecionado == 97101; }, 30s));
  tela->pmMapaPopup();
  EXPECT_TRUE(tela->miRemoverSetores->isVisible());
  EXPECT_TRUE(tela->miRemoverSetor->isVisible());
  EXPECT_EQ(tela->miMostrarRota->text(), "Mostrar Rotas");

  // Two routes: the chooser; the ticked one is drawn by its stretches' kinds.
  int linhas = 0;
  tela->MostrarRotas = [&](cliente::TfrmGisVisualizarRotas& d) {
    d.show();
    linhas = d.qryListaRotas.QuantidadeRegistros();
    ClicarMarca(d, 0);
    return true;
  };
  tela->miMostrarRotaClick();
  EXPECT_EQ(linhas, 2);
  QJsonArray rotas = Situacao()["rotas"].toArray();
  ASSERT_EQ(rotas.size(), 1);
  QStringList cores;
  for (const auto& t : rotas[0].toObject()["trechos"].toArray()) cores << t.toObject()["cor"].toString();
  EXPECT_EQ(cores, (QStringList{"blue", "red", "green"}));
  const QString balao = Avaliar(*tela->wbMapa, "abrirPopup", R"(["rota:97201","polyline",2])").toString();
  EXPECT_EQ(balao, QStringLiteral("ROTA: ROTA NORTERUA: RUA 3T. INÍCIO: RUA AT. FIM: RUA BSEQUêNCIA: 3TIPO: "
                                  "MANUALDISTâNCIA: 300 m"));
  tela->pmMapaPopup();
  EXPECT_EQ(tela->miMostrarRota->text(), "Esconder Rotas");

  // Asked for (NORVALE_CAPTURA names a folder): a picture of the sector with its route.
  if (const char* destino = std::getenv("NORVALE_CAPTURA")) {
    tela->wbMapa->Chamar("setCenter", QStringLiteral("[%1, %2]").arg(kLat + 0.002).arg(kLng + 0.0005));
    tela->wbMapa->Chamar("setZoom", "[16]");
    QEventLoop laco;
    QTimer::singleShot(1500, &laco, &QEventLoop::quit);
    laco.exec();
    tela->grab().save(QString::fromUtf8(destino) + "/passagem_setor_rotas.png");
  }

  // Two map switches keep every drawn object.
  const QJsonValue antes = Avaliar(*tela->wbMapa, "contagem");
  tela->btTrocaMapaClick();
  tela->btTrocaMapaClick();
  EXPECT_EQ(Avaliar(*tela->wbMapa, "contagem"), antes);

  tela->miMostrarRotaClick();
  EXPECT_FALSE(Situacao()["rotas"].toArray()[0].toObject()["visivel"].toBool());
  // "Remover Setor": off the map and the list of selected sectors.
  tela->miRemoverSetorClick();
  EXPECT_EQ(tela->SetorSelecionado, 0);
  EXPECT_TRUE(tela->cdsSetoresSelecionados.Vazia());
  EXPECT_FALSE(Situacao()["setores"].toArray()[0].toObject()["visivel"].toBool());
}

TEST_F(TelaPassagem, ImprimirTelaAbreAPreviaDaPagina) {
  QString aberta;
  QTimer vigia;
  vigia.setInterval(5);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QPrintPreviewDialog*>(w); d && d->isVisible()) {
        aberta = d->objectName();
        d->reject();
      }
  });
  vigia.start();
  tela->ImprimirTela->trigger();
  EXPECT_EQ(aberta, "ImprimirTela");
  EXPECT_EQ(tela->ImprimirTela->shortcut(), QKeySequence(Qt::Key_F12));
}

TEST_F(TelaPassagem, MapaInicialSateliteNaCidadePadrao) {
  // The company's first map "GOOGLE" with a satellite source: the satellite, on the company's
  // default city at zoom 13 (its streets, as the tracking screens open). The company's row is put back whatever the checks say.
  const std::string mapa = Texto("SELECT COALESCE(MAPA_INICIAL, '') FROM EMPRESAS WHERE CODIGO = 1");
  const std::string cidade =
      Texto("SELECT COALESCE(CAST(CIDADE_PADRAO AS VARCHAR(20)), 'NULL') FROM EMPRESAS WHERE CODIGO = 1");
  Executar(
      "INSERT INTO CIDADES (CODIGO, DESCRICAO, LATITUDE, LONGITUDE) VALUES (97900, 'CIDADE PASSAGEM', -15500000, "
      "-40500000)");
  Executar("UPDATE EMPRESAS SET MAPA_INICIAL = 'GOOGLE', CIDADE_PADRAO = 97900 WHERE CODIGO = 1");
  using Teste = std::remove_pointer_t<decltype(this)>;
  struct TRestaurar {
    Teste* t;
    std::string mapa, cidade;
    ~TRestaurar() {
      t->Executar("UPDATE EMPRESAS SET MAPA_INICIAL = " + (mapa.empty() ? std::string("NULL") : "'" + mapa + "'") +
                  ", CIDADE_PADRAO = " + cidade + " WHERE CODIGO = 1");
      t->Executar("DELETE FROM CIDADES WHERE CODIGO = 97900");
    }
  } restaurar{this, mapa, cidade};
  fs::create_directories(pasta / "satelite");
  {
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("Mapa", "TilesSatelite", (pasta / "satelite").string());
    dat.Salvar();
  }
  auto satelite = std::make_unique<TfrmControlePassagem>(nullptr, *dm);
  satelite->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return satelite->PaginaAtiva(); }, 60s));
  EXPECT_EQ(satelite->TipoMapa, 'S');
  EXPECT_TRUE(satelite->btTrocaMapa->isVisibleTo(satelite.get()));
  QJsonObject estado;
  EXPECT_TRUE(teste_cliente::Aguardar(
      [&] {
        estado = Avaliar(*satelite->wbMapa, "estado").toObject();
        return estado["zoom"].toInt() == 13;
      },
      30s));
  EXPECT_EQ(estado["tipo"].toString(), "S");
  EXPECT_NEAR(estado["lat"].toDouble(), -15.5, 1e-6);
  EXPECT_NEAR(estado["lng"].toDouble(), -40.5, 1e-6);
  // The first screen, without the satellite source, stays on the vector map.
  EXPECT_EQ(tela->TipoMapa, 'V');
}

// A user type without the items' rights (the operators') sees no "Definir Área".
class TelaPassagemOperador : public TelaPassagem {
protected:
  const char* Usuario() const override { return "OPERADOR"; }
  void PrepararBanco() override {}
};

TEST_F(TelaPassagemOperador, SemODireitoNaoHaDefinirArea) {
  tela->pmMapaPopup();
  EXPECT_FALSE(tela->miDefinirArea->isVisible());
  EXPECT_FALSE(tela->miDefinirArea->isEnabled());
}

// The server gone during a verification: a clear message, nothing shown, the progress closed and
// the screen still usable.
class TelaPassagemSemServidor : public TelaPassagem {
protected:
  bool ClientePorRele() const override { return true; }
  void PrepararBanco() override {}
};

TEST_F(TelaPassagemSemServidor, VerificacaoSemServidor) {
  DefinirArea(50);
  periodos = {Dia(10)};
  rele->Fechar();
  teste_cliente::TRespondedor caixas;
  tela->miVerificarClick();
  ASSERT_FALSE(caixas.Textos().isEmpty());
  EXPECT_TRUE(caixas.Textos().front().startsWith("Não foi possível verificar as passagens"))
      << caixas.Textos().join("|").toStdString();
  EXPECT_FALSE(tela->Aguarde->isVisible());
  EXPECT_FALSE(tela->ResultadosVisiveis);
  EXPECT_TRUE(tela->cdsPassagens.Vazia());
  EXPECT_TRUE(tela->AreaDefinida);
  respostas = {"60"};
  tela->miAlterarRaioClick();
  EXPECT_EQ(Situacao()["area"].toObject()["raio"].toInt(), 60);
}

}  // namespace
