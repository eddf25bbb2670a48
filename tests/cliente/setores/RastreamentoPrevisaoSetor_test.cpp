// The forecast sector screen offscreen on its page, opened from the forecast screen by a double
// click, against the process's one PonteCliente, as ADMIN over the forecasts of
// suporte_previsao.h: the run's summary and partials, its first drawing once, pushed partials and
// its end, the route against the track and the pacman points, and the alarm treatment at the
// alarm service.
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTableView>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <fmt/format.h>

#include "cliente/setores/uPrevisaoSetores.h"
#ifdef NORVALE_TESTE_MONITOR_ALARMES
#include "cliente/alarmes/unRastreamentoAlarmes.h"
#endif
#include "cliente/setores/uSetoresMapa.h"
#include "cliente/setores/unRastreamentoPrevisao.h"
#include "cliente/setores/unRastreamentoPrevisaoSetor.h"
#include "cliente/web/correcao/uCorrecaoSessao.h"
#include "cliente/web/modelo/uAreasCorrecao.h"
#include "cliente/web/uPaginaMapa.h"
#include "plataforma/base/datahora.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/setores/suporte_previsao.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace teste_previsao;
using cliente::TfrmRastreamentoPrevisao;
using cliente::TfrmRastreamentoPrevisaoSetor;
using tabelas::Valor;
namespace sdb = ServidorDataBase_Intf;

const TDateTime kHoje = std::floor(plataforma::Agora());

class TelaPrevisaoSetor : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_rastreamento_previsao_setor"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    if (!fs::exists(pasta / "paginas")) fs::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", fs::copy_options::recursive);
    for (const auto& sql : ComandosPrevisao(kHoje)) Executar(sql);
    // Run A's operation (its alarms are treated under it) and two pending alarms of its vehicle.
    Executar("DELETE FROM VEICULOS_ALARMES WHERE CODIGO BETWEEN 81200 AND 81299");
    Executar("UPDATE OR INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (81001, 1, " +
             std::to_string(kA) + ") MATCHING (CODIGO)");
    eventoAntes = Texto("SELECT COALESCE(NOTIFICAR_RAST_PREVISAO, 'F') FROM ALARMES_EVENTOS WHERE CODIGO = 20002");
    Executar("UPDATE ALARMES_EVENTOS SET NOTIFICAR_RAST_PREVISAO = 'T' WHERE CODIGO = 20002");
    for (int i = 0; i < 2; ++i)
      Executar(fmt::format(
          "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGODISPOSITIVO, CODIGOEMPRESA, "
          "CODIGO_OPERACAO, CODIGOALARMEEVENTO, DATAHORA_ALARME, LATITUDE, LONGITUDE, VELOCIDADE, STATUS, "
          "NIVELACESSO, MOTORISTA, CODIGOSETORCUMPRIMENTO) VALUES ({}, 7, 7, 7, 1, 1, 20002, {}, -23495000, "
          "-46595000, 70, 'P', 1, 'MOT', {})",
          81201 + i, teste_setores::Momento(kHoje + 0.26 + i * 0.01), kA));
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
    dat.GravarTexto("Mapa", "TilesSatelite", "");
    dat.Salvar();
    ASSERT_TRUE(EntrarComo("ADMIN"));
  }
  void TearDown() override {
    if (HasFailure())
      for (const auto& t : respondedor.Textos()) std::fprintf(stderr, "box: %s\n", t.toUtf8().constData());
    previsao.reset();
    Executar("DELETE FROM VEICULOS_ALARMES WHERE CODIGO BETWEEN 81200 AND 81299");
    if (!eventoAntes.empty())
      Executar("UPDATE ALARMES_EVENTOS SET NOTIFICAR_RAST_PREVISAO = '" + eventoAntes + "' WHERE CODIGO = 20002");
    Nucleo::TearDown();
  }
  // The forecast screen up, then the run's screen by a double click on its row, drawn; none when
  // a screen gave up (its page never came, a box answered), with the boxes' texts.
  TfrmRastreamentoPrevisaoSetor* Abrir(int corrida) {
    if (!previsao) {
      previsao = std::make_unique<TfrmRastreamentoPrevisao>(nullptr, *dm);
      previsao->resize(900, 700);
      previsao->show();
      const auto pronta = [&] { return previsao->MapaPronto() && !previsao->Carregando() && previsao->Registrado(); };
      EXPECT_TRUE(teste_cliente::Aguardar([&] { return pronta() || !previsao->isVisible(); }, 60s));
      if (!pronta()) {
        ADD_FAILURE() << "the forecast screen closed: " << respondedor.Textos().join(" | ").toStdString();
        return nullptr;
      }
    }
    EXPECT_TRUE(previsao->cdsSetores.Localizar("Codigo", {Valor(corrida)}));
    previsao->grdSetores->setCurrentIndex(
        previsao->grdSetores->model()->index(previsao->cdsSetores.NumeroRegistro() - 1, 1));
    previsao->grdSetoresDblClick();
    TfrmRastreamentoPrevisaoSetor* t = previsao->GetFormSetor(corrida);
    if (!t) return nullptr;
    QObject::connect(t, &TfrmRastreamentoPrevisaoSetor::scriptEnviado, t,
                     [this, corrida](const QString& f, const QString& a) {
                       chamadas[corrida].push_back({f, QJsonDocument::fromJson(a.toUtf8()).array()});
                     });
    t->resize(900, 700);
    QPointer<TfrmRastreamentoPrevisaoSetor> viva(t);
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return !viva || !viva->isVisible() || viva->Desenhado(); }, 60s));
    if (!viva || !viva->Desenhado()) {
      ADD_FAILURE() << "the sector screen closed: " << respondedor.Textos().join(" | ").toStdString();
      return nullptr;
    }
    return t;
  }
  struct TChamada {
    QString funcao;
    QJsonArray argumentos;
  };
  QStringList Funcoes(int corrida) const {
    QStringList r;
    auto c = chamadas.find(corrida);
    if (c != chamadas.end())
      for (const auto& x : c->second) r << x.funcao;
    return r;
  }
  static std::string Campo(tabelas::Tabela& t, const char* c) { return t.ValorCampo(c).ComoTexto(); }
  // The partials table's rows as "situation|delay|spent time as shown".
  static QStringList Parciais(TfrmRastreamentoPrevisaoSetor& t) {
    QStringList r;
    auto* m = t.grdParciais->model();
    int tmp = -1;
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->headerData(c, Qt::Horizontal).toString() == "Tempo Gasto") tmp = c;
    int linha = 0;
    for (t.cdsParciais.Primeiro(); !t.cdsParciais.Eof(); t.cdsParciais.Proximo(), ++linha)
      r << QString::fromStdString(Campo(t.cdsParciais, "Situacao") + "|" + Campo(t.cdsParciais, "Atraso") + "|") +
               m->data(m->index(linha, tmp)).toString();
    return r;
  }
  QJsonObject Estado(TfrmRastreamentoPrevisaoSetor& t, const char* funcao) {
    auto f = t.Pagina()->Chamar(funcao, "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    return f.isFinished() ? QJsonDocument::fromJson(f.result().toUtf8()).object() : QJsonObject{};
  }
  std::string Status(int64_t codigo) {
    return Texto("SELECT STATUS FROM VEICULOS_ALARMES WHERE CODIGO = " + std::to_string(codigo));
  }

  // Every box the screens open is answered (and its text kept): a box nobody closes would hold
  // the test in its loop for good.
  teste_cliente::TRespondedor respondedor;
  std::unique_ptr<TfrmRastreamentoPrevisao> previsao;
  std::map<int, std::vector<TChamada>> chamadas;
  std::string eventoAntes;
  // The main window the session's correction areas belong to, when a test logs in with them.
  std::unique_ptr<QWidget> principal;
};

TEST_F(TelaPrevisaoSetor, ResumoParciaisPrimeiroDesenhoEPushes) {
  TfrmRastreamentoPrevisaoSetor* t = Abrir(kA);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->windowTitle(), "PREVISAO A DE NOME BEM LONGO");
  EXPECT_EQ(previsao->AbrirFormSetor(kA, kA), t);  // a second request brings the same one forward
  t->cdsSetor.Primeiro();
  {
    auto* m = t->grdSetor->model();
    QString previsto;
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->headerData(c, Qt::Horizontal).toString() == "Tempo Previsto")
        previsto = m->data(m->index(0, c)).toString();
    EXPECT_EQ(previsto, "08h05m");
  }
  EXPECT_EQ(Campo(t->cdsSetor, "ParcialAtual"), "3ª");
  EXPECT_EQ(Parciais(*t), (QStringList{"Finalizada|-06:00|00h00m", "Finalizada|06:00|00h00m",
                                       "Em Execução|00:00|00h00m", "Não Executada|00:00|00h00m"}));
  // The first drawing once, whatever page reports follow.
  t->AtivarBrowser("maplink");
  QTimer espera;
  espera.setSingleShot(true);
  espera.start(300);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !espera.isActive(); }));
  EXPECT_EQ(Funcoes(kA).count("addSetor"), 1);
  EXPECT_EQ(Funcoes(kA).count("addVeiculo"), 1);

  // Partials of run A through the forecast screen: cumulative spent times 01:10 and 01:40 give
  // partial 2 its own 00h30m; the colour does not change, so no alterarCorSetor.
  chamadas.clear();
  sdb::TParciais p;
  p.CodigoSetor = kA;
  p.CodigoSetorCumprimento = kA;
  p.Parcial1_Fechada = p.Parcial2_Fechada = true;
  p.Parcial2_Atrasada = true;
  p.Parcial1_Tempo = 70.0 / 1440;
  p.Parcial2_Tempo = 100.0 / 1440;
  p.Parcial1_Distancia = 1300;
  p.DistanciaPercorrida = 2600;
  p.TempoExecutado = 2.0 / 24;
  previsao->AtualizarParciais(p);
  t->cdsSetor.Primeiro();
  EXPECT_DOUBLE_EQ(t->cdsSetor.ValorCampo("DistPerc").ComoDecimal(), 2.6);
  EXPECT_EQ(Parciais(*t)[1], "Finalizada Atrasada|06:00|00h30m");
  EXPECT_FALSE(Funcoes(kA).contains("alterarCorSetor"));
  // One of another run changes nothing.
  sdb::TParciais outra;
  outra.CodigoSetor = kC;
  outra.CodigoSetorCumprimento = kC;
  outra.DistanciaPercorrida = 9900;
  t->AtualizarParciais(outra, "\"#FF0000\"");
  t->cdsSetor.Primeiro();
  EXPECT_DOUBLE_EQ(t->cdsSetor.ValorCampo("DistPerc").ComoDecimal(), 2.6);
  // A position in either coordinate moves the marker on this page too.
  TipoGeoReferenciamento_Intf::TPontoPeriodico pos;
  pos.CodigoVeiculo = 7;
  pos.Latitude = static_cast<int32_t>(std::llround(t->cdsSetor.ValorCampo("Latitude").ComoDecimal() * 1e6)) + 700;
  pos.Longitude = static_cast<int32_t>(std::llround(t->cdsSetor.ValorCampo("Longitude").ComoDecimal() * 1e6));
  pos.DataHora = plataforma::Agora();
  previsao->AtualizarPosicaoVeiculo(pos);
  EXPECT_TRUE(Funcoes(kA).contains("atualizarVeiculo"));
  // The vehicle's balloon adds the partial in progress.
  EXPECT_TRUE(t->GetInfoVeiculo(7).result().endsWith("<br/> Executando: <b> Parcial 3 </b>"));

  // The run's end: closed in the dark colour, the open partials with the estimate.
  chamadas.clear();
  sdb::TSetor fim;
  fim.Codigo = kA;
  fim.GetVeiculo().Codigo = 7;
  previsao->FinalizarSetor(fim);
  t->cdsSetor.Primeiro();
  EXPECT_EQ(Campo(t->cdsSetor, "Situacao"), "FECHADO");
  EXPECT_EQ(Funcoes(kA), QStringList{"alterarCorSetor"});
  std::string fechado = cliente::setores::CorHTMLAspas(std::stoll(cliente::setores::CorFechadoPrevisao()));
  fechado = fechado.substr(1, fechado.size() - 2);
  EXPECT_EQ(Estado(*t, "estadoPrevisao")["setores"].toArray()[0].toObject()["cor"].toString().toStdString(), fechado);
  EXPECT_EQ(Parciais(*t)[3], "Não Executada|00:00|00h00m");  // no planned distance: 00:00

  if (const char* destino = std::getenv("NORVALE_CAPTURA")) {
    Estado(*t, "estadoPrevisao");
    // The offscreen page paints a moment after it drew: the picture only, never a check.
    QEventLoop laco;
    QTimer::singleShot(1500, &laco, &QEventLoop::quit);
    laco.exec();
    t->grab().save(QString::fromUtf8(destino) + "/previsao_setor.png");
  }
}

// The run's track on the map as the session's correction areas place it, as every other track of
// the client: a vector-map area over the track moves its points 0.001 degrees north there, and the
// satellite's form (the points as read) comes beside it.
TEST_F(TelaPrevisaoSetor, TrilhaDaCorridaNasAreasDeCorrecao) {
  principal = std::make_unique<QWidget>();
  respostas.push_back({"DEMO", "ADMIN", teste_cli::kSenha});
  NovoCliente();
  dm->CriarCorrecao = cliente::web::FabricaCorrecao(*principal);
  ASSERT_TRUE(dm->VerificarUsuario(1));
  auto* areas = dynamic_cast<cliente::web::TAreasCorrecaoGoogle*>(dm->Correcao());
  ASSERT_NE(areas, nullptr);
  TfrmRastreamentoPrevisaoSetor* t = Abrir(kA);
  ASSERT_NE(t, nullptr);
  // The open collection period closed at 06:58 (the track would otherwise end now, before the run
  // began at an early hour) and three positions of the run's vehicle in the first one, gone at the
  // end (the suite's set-up writes the periods again).
  t->cdsSetor.Primeiro();
  const std::string veiculo = Campo(t->cdsSetor, "CodigoVeiculo"), unidade = Campo(t->cdsSetor, "CodigoDispositivo");
  Executar("UPDATE SETORES_COLETA SET DATAHORA_FIM = " + teste_setores::Momento(kHoje + 0.29) +
           " WHERE CODIGO = 81012");
  struct TApagar {
    std::function<void()> f;
    ~TApagar() { f(); }
  } apagar{[&] {
    Executar("DELETE FROM RASTREAMENTO_HISTORICO WHERE CODIGOVEICULO = " + veiculo +
             " AND LONGITUDE BETWEEN -46612400 AND -46612300");
  }};
  for (int k = 1; k <= 3; ++k)
    Executar(fmt::format(
        "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, LATITUDE, "
        "LONGITUDE, VELOCIDADE) VALUES (GEN_ID(GEN_RASTREAMENTO_HISTORICO, 1), {}, {}, {}, {}, {}, 30)",
        veiculo, unidade, teste_setores::Momento(kHoje + 0.26 + k * 0.001), -23499000 - k * 1000, -46612300 - k * 10));
  const auto trilha = [&]() -> QJsonArray {
    for (const auto& c : chamadas[kA])
      if (c.funcao == "addHistorico") return c.argumentos;
    return {};
  };
  chamadas.clear();
  t->miRotaClick();
  const QJsonArray lida = trilha();
  ASSERT_EQ(lida.size(), 5);
  const QJsonArray pontos = lida[2].toArray();
  ASSERT_EQ(pontos.size(), 3) << QJsonDocument(lida).toJson(QJsonDocument::Compact).left(600).toStdString();
  EXPECT_TRUE(lida[3].isNull());
  double sul = 90, norte = -90, oeste = 180, leste = -180;
  for (const auto& p : pontos) {
    sul = std::min(sul, p.toObject()["lat"].toDouble());
    norte = std::max(norte, p.toObject()["lat"].toDouble());
    oeste = std::min(oeste, p.toObject()["lng"].toDouble());
    leste = std::max(leste, p.toObject()["lng"].toDouble());
  }
  {
    cliente::web::GArrayLatLng pares;
    for (const auto& [lat, lng] :
         {std::pair(sul - 0.1, oeste - 0.1), std::pair(sul - 0.1, leste + 0.1), std::pair(norte + 0.1, oeste)}) {
      pares.AddPonto(lat, lng, 0, 0, 0, "", "");
      pares.AddPonto(lat + 0.001, lng, 0, 0, 0, "", "");
    }
    cliente::web::GCalibrador calibrador;
    calibrador.Calcular(pares);
    auto area = std::make_unique<cliente::web::TAreaGoogle>(990244, "red", "teste", "V");
    for (const auto& [x, y] : {std::pair(oeste - 0.2, sul - 0.2), std::pair(leste + 0.2, sul - 0.2),
                               std::pair(leste + 0.2, norte + 0.2), std::pair(oeste - 0.2, norte + 0.2)})
      area->AdicionarPonto(x, y);
    area->Correcao = std::make_unique<cliente::web::TCorrecaoGoogle>(calibrador, "teste");
    areas->Areas.Add(std::move(area));
  }
  struct TRemoverArea {
    cliente::web::TAreasCorrecaoGoogle* a;
    ~TRemoverArea() { a->Areas.Remover(990244); }
  } removerArea{areas};

  t->miRemoverHistoricoClick();
  chamadas.clear();
  t->miRotaClick();
  const QJsonArray corrigida = trilha();
  ASSERT_EQ(corrigida.size(), 5);
  const QJsonArray v = corrigida[2].toArray(), s = corrigida[4].toArray();
  ASSERT_EQ(v.size(), pontos.size());
  ASSERT_EQ(s.size(), pontos.size());
  EXPECT_FALSE(corrigida[3].isNull());
  for (qsizetype i = 0; i < pontos.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(v[i].toObject()["lat"].toDouble(), pontos[i].toObject()["lat"].toDouble() + 0.001, 1e-5);
    EXPECT_NEAR(v[i].toObject()["lng"].toDouble(), pontos[i].toObject()["lng"].toDouble(), 1e-5);
    EXPECT_DOUBLE_EQ(s[i].toObject()["lat"].toDouble(), pontos[i].toObject()["lat"].toDouble());
  }
  // The page draws the form of the map type it shows, and the other one's after a switch.
  const auto primeiro = [&] { return Estado(*t, "estadoPrevisaoSetor")["trilha"].toObject()["primeiro"].toObject(); };
  EXPECT_NEAR(primeiro()["lat"].toDouble(), v[0].toObject()["lat"].toDouble(), 1e-6);
  auto troca = t->Pagina()->Chamar("setMapType", "[\"S\"]");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return troca.isFinished(); }, 30s));
  EXPECT_NEAR(primeiro()["lat"].toDouble(), s[0].toObject()["lat"].toDouble(), 1e-6);
  auto volta = t->Pagina()->Chamar("setMapType", "[\"V\"]");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return volta.isFinished(); }, 30s));
  EXPECT_NEAR(primeiro()["lat"].toDouble(), v[0].toObject()["lat"].toDouble(), 1e-6);
}

// An ended run: "Finalizado" and the estimate of its open partial 3 (2 of 8 km, partial 1 planned
// at 01:00): 00:45.
TEST_F(TelaPrevisaoSetor, CorridaFechadaMostraEstimativa) {
  Executar(
      "UPDATE SETORES_CUMPRIMENTO_PREVISAO SET PARCIAL3_DISTPREV = 8000, PARCIAL3_DISTEXEC = 2000 WHERE CODIGO = " +
      std::to_string(kB));
  TfrmRastreamentoPrevisaoSetor* t = Abrir(kB);
  ASSERT_NE(t, nullptr);
  t->cdsSetor.Primeiro();
  EXPECT_EQ(Campo(t->cdsSetor, "ParcialAtual"), "Finalizado");
  EXPECT_EQ(Campo(t->cdsSetor, "Atraso3"), "00:45");
  EXPECT_EQ(Parciais(*t)[2].section('|', 0, 1), "Não Executada|00:45");
  EXPECT_TRUE(t->GetInfoVeiculo(8).result().endsWith("<br/><b> Todas as parciais foram fechadas. </b>"));
}

// "Mostrar Rota x Historico": the four partials in their colours (partial 1 planned at 300 m takes
// points while its line is shorter, about 102 m apart: four of the eight stretches; 2 and 3 planned
// at 0 stay empty, 4 takes the rest), the track; "Remover Historico" and the pacman points of kind
// "DS" only.
TEST_F(TelaPrevisaoSetor, RotaContraTrilhaEPacman) {
  Executar("UPDATE SETORES_CUMPRIMENTO_PREVISAO SET PARCIAL1_DISTPREV = 300 WHERE CODIGO = " + std::to_string(kA));
  TfrmRastreamentoPrevisaoSetor* t = Abrir(kA);
  ASSERT_NE(t, nullptr);
  chamadas.clear();
  t->miRotaClick();
  std::vector<std::pair<int, int>> rotas;
  QStringList cores;
  for (const auto& c : chamadas[kA])
    if (c.funcao == "addRota") {
      rotas.push_back(
          {c.argumentos[0].toInt(), static_cast<int>(c.argumentos[1].toObject()["pontos"].toArray().size())});
      cores << c.argumentos[1].toObject()["opcoes"].toObject()["strokeColor"].toString();
    }
  EXPECT_EQ(rotas, (std::vector<std::pair<int, int>>{{1, 4}, {2, 0}, {3, 0}, {4, 4}}));
  EXPECT_EQ(cores, (QStringList{"#008000", "#800080", "#0000FF", "#00FFFF"}));
  EXPECT_TRUE(Funcoes(kA).contains("addHistorico"));
  EXPECT_TRUE(t->HistoricoVisivel);
  EXPECT_TRUE(t->HistoricoAdicionado);
  const QJsonObject pagina = Estado(*t, "estadoPrevisaoSetor");
  EXPECT_EQ(pagina["rotas"].toArray().size(), 4);
  EXPECT_FALSE(pagina["trilha"].isNull());

  chamadas.clear();
  t->miRemoverHistoricoClick();
  EXPECT_EQ(Funcoes(kA), (QStringList{"clearHistoricos", "removerRotas", "mudarCorSetor"}));
  EXPECT_DOUBLE_EQ(chamadas[kA].back().argumentos[0].toDouble(), 0.4);
  EXPECT_FALSE(t->HistoricoVisivel);

  chamadas.clear();
  t->miMostrarPacman1Click();
  ASSERT_TRUE(Funcoes(kA).contains("addPacman"));
  for (const auto& c : chamadas[kA])
    if (c.funcao == "addPacman") EXPECT_EQ(c.argumentos[1].toArray().size(), 4);  // the four "DS" of eight
  EXPECT_TRUE(t->PacmanVisivel);
  t->pmMenuPopup();
  EXPECT_EQ(t->miMostrarPacman1->text(), "Remover Pacman");
}

// The tab "Alarmes": the treatment taken at the service ('T'), one alarm finalised with its
// description unchanged (sent empty, stored 'F'), the last one "Todos os alarmes foram
// finalizados!"; a pushed alarm is listed once with its description.
TEST_F(TelaPrevisaoSetor, TratamentoDeAlarmes) {
  TfrmRastreamentoPrevisaoSetor* t = Abrir(kA);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->cdsAlarmes.QuantidadeRegistros(), 2);
  t->cdsAlarmes.Primeiro();
  EXPECT_EQ(t->cdsAlarmes.ValorCampo("Codigo").ComoInteiro(), 81201);  // the oldest first
  EXPECT_EQ(Campo(t->cdsAlarmes, "Descricao"), "VELOCIDADE ACIMA DE 60 KM/H");

  t->pcGrids->setCurrentWidget(t->tsAlarmes);
  ASSERT_TRUE(t->TratandoAlarmes);
  EXPECT_EQ(Status(81201), "T");
  EXPECT_EQ(Status(81202), "T");
  t->pmMenuPopup();
  EXPECT_TRUE(t->miFinalizarAlarme->isVisible());

  std::vector<QString> pedidos;
  t->Justificar = [&](const QString& d) -> std::optional<TfrmRastreamentoPrevisaoSetor::TJustificativa> {
    pedidos.push_back(d);
    return TfrmRastreamentoPrevisaoSetor::TJustificativa{d, "OBS"};
  };
  t->grdAlarmes->setCurrentIndex(t->grdAlarmes->model()->index(0, 0));
  t->miFinalizarAlarmeClick();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return Status(81201) == "F"; }));
  EXPECT_EQ(Texto("SELECT OBSERVACAO FROM VEICULOS_ALARMES WHERE CODIGO = 81201"), "OBS");
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0], "VELOCIDADE ACIMA DE 60 KM/H");  // the dialog opens on the alarm's description
  EXPECT_EQ(t->cdsAlarmes.QuantidadeRegistros(), 1);

  // A pushed alarm: listed once, with its description.
  sdb::TAlarme a;
  a.Codigo = 81299;
  a.CodigoVeiculo = 7;
  a.CodigoSetorCumprimento = kA;
  a.DataHora = plataforma::Agora();
  a.Descricao = "PARADA LONGA";
  t->AlertarAlarme(a);
  t->AlertarAlarme(a);
  ASSERT_EQ(t->cdsAlarmes.QuantidadeRegistros(), 2);
  EXPECT_TRUE(t->cdsAlarmes.Localizar("Codigo", {Valor(int64_t{81299})}));
  EXPECT_EQ(Campo(t->cdsAlarmes, "Descricao"), "PARADA LONGA");
  t->cdsAlarmes.Excluir();  // not in the database: taken off again

  // The last one.
  t->grdAlarmes->setCurrentIndex(t->grdAlarmes->model()->index(0, 0));
  const int antes = static_cast<int>(respondedor.Textos().size());
  t->miFinalizarAlarmeClick();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return static_cast<int>(respondedor.Textos().size()) == antes + 1; }));
  EXPECT_EQ(respondedor.Textos().back(), "Todos os alarmes foram finalizados!");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return Status(81202) == "F"; }));
}

#ifdef NORVALE_TESTE_MONITOR_ALARMES
// With the alarm monitor open, finalising one alarm here, and then all of them, makes the monitor
// read its lists again: an alarm written after it opened (of another vehicle, which the
// finalising leaves alone) shows up in them each time.
TEST_F(TelaPrevisaoSetor, FinalizarAlarmesReleOMonitor) {
  TfrmRastreamentoPrevisaoSetor* t = Abrir(kA);
  ASSERT_NE(t, nullptr);
  cliente::TfrmRastreamentoAlarmes monitor(nullptr, *dm);
  monitor.resize(900, 700);
  monitor.show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return dm->TelaRastreamentoAlarmesAberta.load(); }, 60s));
  const auto listado = [&](int64_t codigo) {
    return monitor.qryRastreamentoAlarmes.Localizar("CODIGO", {Valor(codigo)});
  };
  ASSERT_TRUE(listado(81201));
  const auto novo = [&](int codigo) {
    Executar(fmt::format(
        "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGODISPOSITIVO, CODIGOEMPRESA, "
        "CODIGO_OPERACAO, CODIGOALARMEEVENTO, DATAHORA_ALARME, LATITUDE, LONGITUDE, VELOCIDADE, STATUS, "
        "NIVELACESSO, MOTORISTA) VALUES ({}, 8, 8, 8, 1, 1, 20002, {}, -23495000, -46595000, 70, 'P', 1, 'MOT')",
        codigo, teste_setores::Momento(kHoje + 0.3)));
  };
  t->pcGrids->setCurrentWidget(t->tsAlarmes);
  ASSERT_TRUE(t->TratandoAlarmes);
  t->Justificar = [](const QString& d) -> std::optional<TfrmRastreamentoPrevisaoSetor::TJustificativa> {
    return TfrmRastreamentoPrevisaoSetor::TJustificativa{d, "OBS"};
  };

  novo(81211);
  ASSERT_FALSE(listado(81211));
  t->grdAlarmes->setCurrentIndex(t->grdAlarmes->model()->index(0, 0));
  t->cdsAlarmes.IrParaRegistro(1);
  const int64_t primeiro = t->cdsAlarmes.ValorCampo("Codigo").ComoInteiro();
  const int64_t segundo = primeiro == 81201 ? 81202 : 81201;
  t->miFinalizarAlarmeClick();
  EXPECT_TRUE(listado(81211));
  // The finalised one is off the monitor's list at once, though the server finishes it after the call.
  EXPECT_FALSE(listado(primeiro));
  EXPECT_TRUE(listado(segundo));

  novo(81212);
  respondedor.Acrescentar("&Sim");
  t->miFinalizarTodosClick();
  EXPECT_TRUE(listado(81212));
  EXPECT_FALSE(listado(segundo));
  EXPECT_EQ(monitor.grdAlarmes->model()->rowCount(), monitor.TabelaLista().QuantidadeRegistros());
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return Status(81202) == "F"; }));
}
#endif

// Leaving the tab, or closing the screen, while treating gives the treatment back.
TEST_F(TelaPrevisaoSetor, SairDaAbaOuFecharDevolveOTratamento) {
  TfrmRastreamentoPrevisaoSetor* t = Abrir(kA);
  ASSERT_NE(t, nullptr);
  t->pcGrids->setCurrentWidget(t->tsAlarmes);
  ASSERT_TRUE(t->TratandoAlarmes);
  EXPECT_EQ(Status(81201), "T");
  t->pcGrids->setCurrentWidget(t->tsEstatisticos);
  EXPECT_FALSE(t->TratandoAlarmes);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return Status(81201) == "P" && Status(81202) == "P"; }));
  t->pcGrids->setCurrentWidget(t->tsAlarmes);
  ASSERT_TRUE(t->TratandoAlarmes);
  EXPECT_EQ(Status(81201), "T");
  t->close();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return Status(81201) == "P" && Status(81202) == "P"; }));
}

// The activities dialog draws on the forecast sector screen's map: one activity marker at a time.
TEST_F(TelaPrevisaoSetor, AtividadeDoDialogoNoMapa) {
  TfrmRastreamentoPrevisaoSetor* t = Abrir(kA);
  ASSERT_NE(t, nullptr);
  auto* dono = dynamic_cast<cliente::setores::IDonoAtividades*>(t);
  ASSERT_NE(dono, nullptr);
  for (const double latitude : {-23.495, -23.496}) {
    dono->PlotarAtividade(latitude, -46.585, "<b>EM ROTA</b>");
    EXPECT_TRUE(
        teste_cliente::Aguardar([&] { return Estado(*t, "estadoPrevisaoSetor")["atividades"].toInt() == 1; }, 30s))
        << Estado(*t, "estadoPrevisaoSetor")["atividades"].toInt();
  }
}

}  // namespace
