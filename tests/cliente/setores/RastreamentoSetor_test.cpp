// The single-sector screen offscreen on its page, opened by the sector tracking screen for S1 of
// suporte_setores_dia.h, against the process's one PonteCliente (demo seed): the first drawing,
// vehicles arriving and leaving through the sector screen's entries, the routes with the chooser,
// the day's collection tracks of a fixture day with their balloons, the compliance check over the
// routes' pacman points, and the treatment of 250 pending alarms of vehicle 7.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QWebEnginePage>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreio/unChat.h"
#include "cliente/setores/gis/unGisVisualizarRotas.h"
#include "cliente/rastreio/unFiltrarHistorico.h"
#include "cliente/setores/unRastreamentoSetor.h"
#include "cliente/setores/unRastreamentoSetores.h"
#include "cliente/web/uPaginaMapa.h"
#include "plataforma/base/datahora.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/rastreamento/suporte_telas.h"
#include "tests/cliente/setores/suporte_setores_dia.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cliente::TfrmRastreamentoSetor;
using cliente::TfrmRastreamentoSetores;
using tabelas::Valor;
namespace sdb = ServidorDataBase_Intf;

const TDateTime kHoje = std::floor(plataforma::Agora());
// A day long before the seed's positions: the fixture's run of S1 and its track alone.
const TDateTime kDia = kHoje - 400;
constexpr int kS1 = 71001;

std::string M(TDateTime d) { return teste_setores::Momento(d); }

class TelaRastreamentoSetor : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_rastreamento_setor"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    if (!fs::exists(pasta / "paginas")) fs::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", fs::copy_options::recursive);
    for (const auto& sql : teste_setores::ComandosSetoresDia(kHoje)) Executar(sql);
    for (const auto& sql : teste_setores::ComandosAreasSetores()) Executar(sql);
    Desfazer();
    // Two routes of S1: A with a displacement, a collection and a manual stretch and four
    // collection pacman points, two on the fixture's track; B with one stretch.
    Executar(
        "INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APELIDO, COR, ATIVO, APAGADO) VALUES (80801, "
        "71001, 'ROTA A', 'A', '#FF0000', 'T', 'F')");
    Executar(
        "INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APELIDO, COR, ATIVO, APAGADO) VALUES (80802, "
        "71001, 'ROTA B', 'B', '#00FF00', 'T', 'F')");
    const char* tipos[] = {"DN", "DS", "MN"};
    for (int k = 0; k < 3; ++k) {
      Executar(
          fmt::format("INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, RUA, TRANSVERSAL_INICIO, "
                      "TRANSVERSAL_FIM, TIPO, DISTANCIA) VALUES ({}, 80801, {}, 'RUA <B>{}', 'INI', 'FIM', '{}', 100)",
                      80811 + k, k + 1, k, tipos[k]));
      for (int p = 0; p < 2; ++p)
        Executar(
            fmt::format("INSERT INTO SETORES_ROTAS_TRECHOS_PONTOS (CODIGO, CODIGOTRECHO, SEQUENCIA, LATITUDE, "
                        "LONGITUDE) VALUES ({}, {}, {}, -23495000, {})",
                        808110 + k * 2 + p, 80811 + k, p + 1, -46599000 + (k * 2 + p) * 1000));
    }
    Executar(
        "INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, RUA, TIPO, DISTANCIA) VALUES (80821, "
        "80802, 1, 'RUA B', 'DS', 50)");
    const int pacman[4][2] = {
        {-23495000, -46599000}, {-23495000, -46597000}, {-23492000, -46599000}, {-23492000, -46597000}};
    for (int p = 0; p < 4; ++p)
      Executar(
          fmt::format("INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, CODIGOTRECHO, SEQUENCIA, RUA, "
                      "TRANSVERSAL_INICIO, TRANSVERSAL_FIM, TIPO, LATITUDE, LONGITUDE, RAIO, ATIVO) VALUES ({}, "
                      "80801, 80812, {}, 'RUA', 'I', 'F', 'DS', {}, {}, 25, 'T')",
                      80831 + p, p + 1, pacman[p][0], pacman[p][1]));
    // The fixture day's run of S1 by vehicle 7, collecting from 10:00 to 10:30, and its track east
    // along -23.495 at one point a minute.
    Executar(
        "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CODIGOSTATUS, CONTROLE, "
        "DATA_EXECUCAO, DATAHORA_INICIO, DATAHORA_FIM) VALUES (80801, 71001, 7, 20002, 8081, " +
        teste_setores::Data(kDia) + ", " + M(kDia + 10.0 / 24) + ", " + M(kDia + 10.5 / 24) + ")");
    Executar(
        "INSERT INTO SETORES_COLETA (CODIGO, CODIGOSETORREALIZADO, DATAHORA_INICIO, DATAHORA_FIM) VALUES (80801, "
        "80801, " +
        M(kDia + 10.0 / 24) + ", " + M(kDia + 10.5 / 24) + ")");
    for (int i = 0; i < 6; ++i)
      Executar(
          fmt::format("INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                      "LATITUDE, LONGITUDE, VELOCIDADE, PARADO, TEMPOMOVIMENTO) VALUES ({}, 7, 7, {}, -23495000, "
                      "{}, {}, 'F', 0)",
                      8080000001LL + i, M(kDia + 10.0 / 24 + (i + 1) / 1440.0), -46599500 + i * 500, 20 + i));
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
    dat.GravarTexto("Mapa", "TilesSatelite", "");
    dat.Salvar();
    ASSERT_TRUE(EntrarComo("ADMIN"));
    cliente::RegistrarTelaRastreamentoSetores(*dm);
  }
  void TearDown() override {
    if (HasFailure())
      for (const auto& t : respondedor.Textos()) std::fprintf(stderr, "box: %s\n", t.toUtf8().constData());
    delete setor.data();
    setores.reset();
    Desfazer();
    Nucleo::TearDown();
  }
  void Desfazer() {
    for (const char* sql : {"DELETE FROM SETORES_ROTAS_PACMAN WHERE CODIGO BETWEEN 80800 AND 80899",
                            "DELETE FROM SETORES_ROTAS_TRECHOS_PONTOS WHERE CODIGO BETWEEN 808000 AND 808999",
                            "DELETE FROM SETORES_ROTAS_TRECHOS WHERE CODIGO BETWEEN 80800 AND 80899",
                            "DELETE FROM SETORES_ROTAS WHERE CODIGO BETWEEN 80800 AND 80899",
                            "DELETE FROM SETORES_COLETA WHERE CODIGO = 80801",
                            "DELETE FROM SETORES_REALIZADOS WHERE CODIGO IN (80801, 80809)",
                            "DELETE FROM RASTREAMENTO_HISTORICO WHERE CODIGO BETWEEN 8080000000 AND 8080000099",
                            "DELETE FROM VEICULOS_ALARMES WHERE CODIGO BETWEEN 80800000 AND 80809999",
                            "DELETE FROM MCR_ATIVIDADES WHERE CODIGOFUNCAO BETWEEN 8080000000 AND 8080000099",
                            "DELETE FROM MCR_FUNCOES WHERE CODIGO BETWEEN 8080000000 AND 8080000099",
                            "DELETE FROM OPERACOESMACROS_VLRVALIDO WHERE CODIGO BETWEEN 80800 AND 80899",
                            "DELETE FROM OPERACOESMACROS_PARAMETROS WHERE CODIGO BETWEEN 80800 AND 80899",
                            "DELETE FROM OPERACOESMACROS_FUNCOES WHERE CODIGO BETWEEN 80800 AND 80899",
                            "DELETE FROM OPERACOESMACROS WHERE CODIGO BETWEEN 80800 AND 80899"})
      Executar(sql);
    if (!eventoAntes.empty()) {
      Executar("UPDATE ALARMES_EVENTOS SET NOTIFICAR_RAST_SETORES = '" + eventoAntes + "', NOTIFICAR_RAST_GERAL = '" +
               geralAntes + "' WHERE CODIGO = 20002");
      eventoAntes.clear();
    }
    if (!guardados.empty()) {
      Executar("UPDATE VEICULOS_ALARMES SET STATUS = 'P' WHERE CODIGO IN (" + guardados + ")");
      guardados.clear();
    }
  }

  // The sector screen drawn, then S1's screen opened from it and drawn.
  TfrmRastreamentoSetor* Abrir() {
    setores = std::make_unique<TfrmRastreamentoSetores>(nullptr, *dm);
    setores->resize(900, 700);
    setores->show();
    EXPECT_TRUE(teste_cliente::Aguardar(
        [&] { return setores->MapaPronto() && setores->VeiculosInicializados() && !setores->Desenhando(); }, 60s));
    EXPECT_TRUE(setores->cdsSetores.Localizar("CodigoSetor", {Valor(kS1)}));
    cliente::TfrmFormSkin* f = setores->AbrirFormSetor(kS1);
    setor = qobject_cast<TfrmRastreamentoSetor*>(f);
    if (!setor) {
      ADD_FAILURE() << "no single-sector screen";
      return nullptr;
    }
    QObject::connect(setor.data(), &TfrmRastreamentoSetor::scriptEnviado, setor.data(),
                     [this](const QString& fn, const QString& a) {
                       chamadas.push_back({fn, QJsonDocument::fromJson(a.toUtf8()).array()});
                     });
    setor->resize(900, 700);
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return !setor || setor->MapaPronto(); }, 60s));
    if (!setor || !setor->MapaPronto()) {
      ADD_FAILURE() << "the sector screen never drew: " << respondedor.Textos().join(" | ").toStdString();
      return nullptr;
    }
    return setor.data();
  }
  struct TChamada {
    QString funcao;
    QJsonArray argumentos;
  };
  std::vector<TChamada> Chamadas(const char* funcao) const {
    std::vector<TChamada> r;
    for (const auto& c : chamadas)
      if (c.funcao == funcao) r.push_back(c);
    return r;
  }
  QJsonObject Estado() {
    auto f = setor->Pagina()->Chamar("estadoSetor", "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    return f.isFinished() ? QJsonDocument::fromJson(f.result().toUtf8()).object() : QJsonObject{};
  }
  // A run pushed to the sector screen as the pump hands it.
  static std::unique_ptr<sdb::TSetor> Corrida(int32_t veiculo, const char* controle) {
    auto s = std::make_unique<sdb::TSetor>();
    s->Codigo = kS1;
    s->Controle = controle;
    s->CodigoOperacao = 1;
    s->GetVeiculo().Codigo = veiculo;
    s->GetStatus().Codigo = 20002;
    return s;
  }
  void Esperar(std::chrono::milliseconds ms) {
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec();
  }
  void Capturar(const char* nome) {
    if (const char* destino = std::getenv("NORVALE_CAPTURA")) {
      Esperar(1500ms);
      setor->grab().save(QString::fromUtf8(destino) + "/" + nome);
    }
  }

  teste_cliente::TRespondedor respondedor;
  std::unique_ptr<TfrmRastreamentoSetores> setores;
  QPointer<TfrmRastreamentoSetor> setor;
  std::vector<TChamada> chamadas;
  std::string eventoAntes, geralAntes, guardados;
};
TESTE_CLI_COMPARTILHADA(TelaRastreamentoSetor);

// "Abrir Setor" on S1: caption, one active vehicle, the first drawing once; a second vehicle's
// start and both ends through the sector screen's entries; the first one starting again; the
// routes through the chooser, each stretch in its type's colour with its balloon escaped.
TEST_F(TelaRastreamentoSetor, AbreDesenhaSegueVeiculosERotas) {
  TfrmRastreamentoSetor* t = Abrir();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->windowTitle(), "S1 D'AGUA");
  EXPECT_EQ(t->grbGrid->title(), "1 Veículo Ativo");
  EXPECT_EQ(t->lblSituacao->text(), "ATIVO");
  EXPECT_EQ(setores->AbrirFormSetor(kS1), t);  // the open one comes forward
  // The first drawing, in its order.
  QStringList primeiras;
  for (const auto& c : chamadas) primeiras << c.funcao;
  EXPECT_EQ(primeiras, (QStringList{"zoomBounds", "addVeiculo", "addSetor", "alterarCorSetor", "setorSelecionado"}));
  ASSERT_EQ(Chamadas("addSetor").size(), 1u);
  EXPECT_EQ(Chamadas("addSetor")[0].argumentos[0].toArray().size(), 4);
  EXPECT_EQ(Chamadas("addSetor")[0].argumentos[1].toString().toStdString(), t->Setor.Info);
  EXPECT_TRUE(Chamadas("alterarCorSetor")[0].argumentos[2].toBool());
  QJsonObject e = Estado();
  ASSERT_EQ(e["setores"].toArray().size(), 1);
  EXPECT_EQ(e["setores"].toArray()[0].toObject()["codigo"].toInt(), kS1);
  EXPECT_EQ(e["selecionado"].toInt(), kS1);
  EXPECT_EQ(e["veiculos"].toArray(), QJsonArray({7}));
  EXPECT_EQ(t->Setor.Info.rfind("Setor: <b>S1 D", 0), 0u) << t->Setor.Info;
  EXPECT_NE(t->Setor.Info.find("Agenda: <b>"), std::string::npos);
  // A second notification of the page draws nothing again.
  t->AtivarBrowser("google");
  EXPECT_EQ(Chamadas("addSetor").size(), 1u);
  chamadas.clear();

  // Vehicle 9 starts S1 as the pump hands the sector screen a run (the server holds it active),
  // then leaves; vehicle 7's run ends, and 7 starts again: each through the sector screen.
  Executar(
      "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CODIGOSTATUS, CONTROLE, DATA_EXECUCAO, "
      "DATAHORA_INICIO) VALUES (80809, 71001, 9, 20002, 8089, " +
      teste_setores::Data(kHoje) + ", " + M(kHoje + 0.3) + ")");
  setores->AdicionarSetor(*Corrida(9, "8089"));
  EXPECT_EQ(t->grbGrid->title(), "2 Veículos Ativos");
  ASSERT_EQ(Chamadas("addVeiculo").size(), 1u);
  EXPECT_EQ(Chamadas("addVeiculo")[0].argumentos[0].toObject()["id"].toInt(), 9);
  // The same start twice keeps one row.
  setores->AdicionarSetor(*Corrida(9, "8089"));
  EXPECT_EQ(t->grbGrid->title(), "2 Veículos Ativos");
  setores->RemoverSetor(*Corrida(9, "8089"));
  EXPECT_EQ(t->grbGrid->title(), "1 Veículo Ativo");
  EXPECT_EQ(t->lblSituacao->text(), "ATIVO");
  setores->RemoverSetor(*Corrida(7, "7101"));
  EXPECT_TRUE(t->cdsVeiculos.Vazia());
  EXPECT_FALSE(t->grbGrid->isVisible());
  EXPECT_FALSE(t->btnTratarAlarmes->isVisible());
  EXPECT_EQ(t->lblSituacao->text(), "EXECUTADO");
  ASSERT_FALSE(Chamadas("alterarCorSetor").empty());
  EXPECT_EQ(Chamadas("alterarCorSetor").back().argumentos[1].toString(),
            QString::fromStdString(cliente::web::ColorToHTMLAspas(static_cast<cliente::web::TColor>(0xFF000015))));
  EXPECT_TRUE(Chamadas("alterarCorSetor").back().argumentos[2].toBool());
  setores->AdicionarSetor(*Corrida(7, "7101"));
  EXPECT_EQ(t->grbGrid->title(), "1 Veículo Ativo");
  EXPECT_EQ(t->lblSituacao->text(), "ATIVO");

  // "Mostrar Rota" with none ticked: nothing drawn, no message, the routes count as shown.
  t->MostrarEscolhaRotas = [&](QWidget&) { return true; };
  const auto textosAntes = respondedor.Textos().size();
  chamadas.clear();
  t->actMostrarEsconderRotaExecute();
  EXPECT_TRUE(Chamadas("addTrecho").empty());
  EXPECT_EQ(Chamadas("setorClickable").size(), 1u);
  EXPECT_EQ(respondedor.Textos().size(), textosAntes) << respondedor.Textos().join(" | ").toStdString();
  EXPECT_EQ(t->miMostrarRota->text(), "Esconder Rota");
  t->actMostrarEsconderRotaExecute();
  EXPECT_EQ(t->miMostrarRota->text(), "Mostrar Rota");

  // "Mostrar Rota": two routes, the chooser shown; route A ticked.
  int escolhas = 0;
  t->MostrarEscolhaRotas = [&](QWidget& d) {
    ++escolhas;
    auto& rotas = static_cast<cliente::TfrmGisVisualizarRotas&>(d);
    rotas.MarcarRota(80801);
    return true;
  };
  chamadas.clear();
  t->actMostrarEsconderRotaExecute();
  EXPECT_EQ(escolhas, 1);
  const auto trechos = Chamadas("addTrecho");
  ASSERT_EQ(trechos.size(), 3u);
  QStringList cores;
  for (const auto& c : trechos) cores << c.argumentos[0].toObject()["opcoes"].toObject()["strokeColor"].toString();
  EXPECT_EQ(cores, (QStringList{"red", "blue", "green"}));
  const QString balao = trechos[1].argumentos[0].toObject()["html"].toString();
  EXPECT_TRUE(balao.contains("RUA: <b>RUA &lt;B&gt;1</b>")) << balao.toStdString();
  EXPECT_TRUE(balao.contains("TIPO: <b>COLETA</b>")) << balao.toStdString();
  EXPECT_TRUE(balao.contains(QString::fromUtf8("SEQUêNCIA: <b>2</b>"))) << balao.toStdString();
  EXPECT_TRUE(balao.endsWith(QString::fromUtf8("DISTâNCIA: <b>100 m</b>"))) << balao.toStdString();
  EXPECT_EQ(Chamadas("addRotaSetor").size(), 1u);
  EXPECT_EQ(t->miMostrarRota->text(), "Esconder Rota");
  e = Estado();
  ASSERT_EQ(e["rotas"].toArray().size(), 1);
  EXPECT_EQ(e["rotas"].toArray()[0].toObject()["trechos"].toInt(), 3);
  if (auto b = t->Setor.GetBounds()) t->ExecJS("zoomBounds", nlohmann::ordered_json::array({b->ToJSON()}));
  Capturar("setor_rotas.png");
  // Hidden, then shown again from what was drawn.
  t->actMostrarEsconderRotaExecute();
  EXPECT_EQ(Chamadas("removerRotas").size(), 1u);
  chamadas.clear();
  t->actMostrarEsconderRotaExecute();
  EXPECT_TRUE(Chamadas("addTrecho").empty());
  EXPECT_EQ(Chamadas("showRota").size(), 1u);
}

// A right click on the map opens the screen's menu, where the administrator reaches its routes and
// the compliance check ("Mostrar Rota", "Verificar Cumprimento"); another menu set for the map
// (an alarm treatment's) replaces it.
TEST_F(TelaRastreamentoSetor, CliqueDireitoNoMapaAbreOMenu) {
  TfrmRastreamentoSetor* t = Abrir();
  ASSERT_NE(t, nullptr);
  // The browser's right click as it reaches the map's element.
  const auto clicar = [&] {
    bool feito = false;
    t->Pagina()->page()->runJavaScript(
        "document.getElementById('mapa').dispatchEvent(new MouseEvent('contextmenu', {bubbles: true, "
        "cancelable: true, button: 2, clientX: 200, clientY: 200})); true",
        [&](const QVariant&) { feito = true; });
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return feito; }, 10s));
  };
  clicar();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return t->pmMenu->isVisible(); }, 10s));
  // What the administrator holds is offered, each submenu once.
  QStringList vistos;
  for (QAction* a : t->pmMenu->actions())
    if (a->isVisible() && !a->isSeparator()) vistos << a->text();
  EXPECT_EQ(vistos, (QStringList{"Ferramentas", "Remover", "Mostrar Rota", "Histórico do Rastreamento",
                                 "Verificar Cumprimento"}));
  t->pmMenu->hide();
  // Another menu for the map: only that one opens.
  QMenu outro;
  outro.addAction(QStringLiteral("Outro"));
  t->SetPopupMenuMapas(&outro);
  clicar();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return outro.isVisible(); }, 10s));
  EXPECT_FALSE(t->pmMenu->isVisible());
  outro.hide();
  t->SetPopupMenuMapas(t->pmMenu);
}

// The fixture day's collection track, its balloons, an empty day, and the compliance check over
// route A's pacman points twice in a row.
TEST_F(TelaRastreamentoSetor, HistoricoECumprimento) {
  TfrmRastreamentoSetor* t = Abrir();
  ASSERT_NE(t, nullptr);
  TDateTime dia = kDia;
  t->EscolherDia = [&](TDateTime) -> std::optional<TDateTime> { return dia; };

  t->actRastreamentoColetaExecute();
  ASSERT_EQ(t->Historicos.Count(), 1);
  ASSERT_EQ(Chamadas("addHistorico").size(), 1u);
  const QJsonArray h = Chamadas("addHistorico")[0].argumentos;
  EXPECT_EQ(h[0].toInt(), 0);
  EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d\\dKm ").match(h[1].toString()).hasMatch())
      << h[1].toString().toStdString();
  EXPECT_EQ(h[2].toObject()["opcoes"].toObject()["strokeColor"].toString(), "red");
  EXPECT_EQ(Chamadas("addParadas").size(), 1u);
  EXPECT_TRUE(t->ModoHistorico);
  // The balloons: a segment, the track's first point alone, indexes beyond the tracks and the
  // points, positions that match nothing.
  auto& p = t->Historicos.GetItem(0)->Pontos;
  ASSERT_GE(p.Count(), 3);
  const auto pt = [&](int i) { return p.Items[static_cast<size_t>(i)]; };
  // A point with a balloon of its own answers it; without, the segment's figures.
  EXPECT_EQ(t->InfoHistorico(0, 1, pt(0).Latitude, pt(0).Longitude, pt(1).Latitude, pt(1).Longitude), pt(1).Informacao);
  for (auto& x : p.Items) x.Informacao.clear();
  const std::string seg = t->InfoHistorico(0, 1, pt(0).Latitude, pt(0).Longitude, pt(1).Latitude, pt(1).Longitude);
  EXPECT_NE(seg.find("Tempo: <b>01m00s</b>"), std::string::npos) << seg;
  const std::string primeiro = t->InfoHistorico(0, 0, 1.0, 1.0, pt(0).Latitude, pt(0).Longitude);
  EXPECT_NE(primeiro.find("Tempo: <b>00s</b>"), std::string::npos) << primeiro;
  EXPECT_EQ(t->InfoHistorico(3, 0, 0, 0, 0, 0), "IndexHistorico > Historicos.Count-1 -> 3 > 0");
  EXPECT_EQ(t->InfoHistorico(0, 99, 0, 0, 0, 0),
            fmt::format("IndexSegmento > Historicos[IndexHistorico].Pontos.Count-1 -> 99 > {}", p.Count() - 1));
  EXPECT_EQ(t->InfoHistorico(0, 1, 1, 1, 2, 2), "");
  Capturar("setor_historico.png");
  t->actSairModoHistoricoExecute();
  EXPECT_FALSE(t->ModoHistorico);
  EXPECT_EQ(t->Historicos.Count(), 0);
  EXPECT_EQ(Chamadas("removerTodosHistoricos").size(), 1u);

  // "Completo" of the same day: the same track, no activity recorded for the run.
  chamadas.clear();
  t->actRastreamentoCompletoExecute();
  EXPECT_EQ(Chamadas("addHistorico").size(), 1u);
  EXPECT_TRUE(Chamadas("addAtividade").empty());
  t->actSairModoHistoricoExecute();
  // The palette: the eleventh track on in the tenth colour.
  EXPECT_NE(TfrmRastreamentoSetor::CorHistorico(1).find("strokeColor:\"blue\""), std::string::npos);
  EXPECT_EQ(TfrmRastreamentoSetor::CorHistorico(12), TfrmRastreamentoSetor::CorHistorico(9));
  EXPECT_NE(TfrmRastreamentoSetor::CorHistorico(10).find("#666666"), std::string::npos);

  // A day without a run, both ways.
  dia = kDia - 1;
  t->actRastreamentoColetaExecute();
  EXPECT_EQ(respondedor.Textos().back(), "Nenhum veículo executou este setor neste dia.");
  const auto caixas = respondedor.Textos().size();
  t->actRastreamentoCompletoExecute();
  ASSERT_EQ(respondedor.Textos().size(), caixas + 1);
  EXPECT_EQ(respondedor.Textos().back(), "Nenhum veículo executou este setor neste dia.");

  // Route B gone: one route, the chooser never shown; the track burns the two points on it.
  Executar("UPDATE SETORES_ROTAS SET APAGADO = 'T' WHERE CODIGO = 80802");
  int escolhas = 0;
  t->MostrarEscolhaRotas = [&](QWidget&) { return ++escolhas, true; };
  dia = kDia;
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    chamadas.clear();
    t->actVerificarCumprimentoExecute();
    EXPECT_EQ(escolhas, 0);
    ASSERT_EQ(Chamadas("addPacman").size(), 1u);
    QStringList cores;
    for (const auto& v : Chamadas("addPacman")[0].argumentos[1].toArray()) cores << v.toObject()["cor"].toString();
    cores.sort();
    EXPECT_EQ(cores.count(cores.value(0)), 2);
    EXPECT_EQ(cores.size(), 4);
    EXPECT_EQ(t->cdsVisitados.QuantidadeRegistros(), 2);
    if (vez == 0) Capturar("setor_pacman.png");
    EXPECT_TRUE(respondedor.Textos().back().startsWith("Verificado em ")) << respondedor.Textos().back().toStdString();
    EXPECT_TRUE(respondedor.Textos().back().endsWith("!"));
    t->actSairModoPacmanExecute();
    EXPECT_EQ(Chamadas("removerPacman").size(), 1u);
  }
  // Nothing written back.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_ROTAS_PACMAN WHERE CODIGOROTA = 80801 AND ATIVO = 'T'"), "4");
}

// 250 pending alarms of vehicle 7: the treatment takes them for ADMIN, one is validated alone,
// the rest all at once in batches, none left in treatment; a treatment with nothing to reserve.
TEST_F(TelaRastreamentoSetor, TratamentoDosAlarmesDoVeiculo) {
  eventoAntes = Texto("SELECT COALESCE(NOTIFICAR_RAST_SETORES, 'F') FROM ALARMES_EVENTOS WHERE CODIGO = 20002");
  geralAntes = Texto("SELECT COALESCE(NOTIFICAR_RAST_GERAL, 'F') FROM ALARMES_EVENTOS WHERE CODIGO = 20002");
  // Alarms the sector screens follow and the fleet screen does not: the grid's are the ones
  // finalised.
  Executar("UPDATE ALARMES_EVENTOS SET NOTIFICAR_RAST_SETORES = 'T', NOTIFICAR_RAST_GERAL = 'F' WHERE CODIGO = 20002");
  // The seed's pending alarms of vehicle 7 stay out of this treatment.
  guardados = Texto("SELECT COALESCE(LIST(CODIGO), '') FROM VEICULOS_ALARMES WHERE CODIGOVEICULO = 7 AND STATUS = 'P'");
  if (!guardados.empty()) Executar("UPDATE VEICULOS_ALARMES SET STATUS = 'X' WHERE CODIGO IN (" + guardados + ")");
  for (int i = 0; i < 250; ++i)
    Executar(fmt::format(
        "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGODISPOSITIVO, CODIGOEMPRESA, "
        "CODIGO_OPERACAO, CODIGOALARMEEVENTO, DATAHORA_ALARME, LATITUDE, LONGITUDE, VELOCIDADE, STATUS, NIVELACESSO, "
        "MOTORISTA) VALUES ({}, 7, 7, 7, 1, 1, 20002, {}, -23495000, -46595000, 70, 'P', 1, 'MOT')",
        80800001 + i, M(kHoje + 0.26 + i / 86400.0)));
  TfrmRastreamentoSetor* t = Abrir();
  ASSERT_NE(t, nullptr);
  const auto status = [&](const char* s) {
    return Texto(fmt::format(
        "SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE CODIGO BETWEEN 80800001 AND 80800250 AND STATUS = '{}'", s));
  };
  t->AtualizarAlarmesVeiculo(7, 250, "250 Pendentes");
  t->actTratarAlarmesExecute();
  ASSERT_TRUE(t->TratandoAlarmes) << respondedor.Textos().join(" | ").toStdString();
  EXPECT_EQ(t->NrAlarmesTratamento, 250);
  EXPECT_EQ(status("T"), "250");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE CODIGO BETWEEN 80800001 AND 80800250 AND "
                  "CODIGOUSUARIO = 1"),
            "250");
  EXPECT_EQ(t->btnTratarAlarmes->text(), "Parar Tratamento");
  EXPECT_EQ(t->grbGrid->title(), QString::fromUtf8("Tratando Alarmes do Veículo » ") +
                                     QString::fromStdString(t->cdsVeiculos.ValorCampo("Identificador").ComoTexto()));
  EXPECT_TRUE(t->GradeDeAlarmes());
  auto* m = t->grdSetores->model();
  int nivel = -1, logradouro = -1;
  for (int c = 0; c < m->columnCount(); ++c) {
    if (m->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8("Nível")) nivel = c;
    if (m->headerData(c, Qt::Horizontal).toString() == "Logradouro") logradouro = c;
  }
  ASSERT_GE(nivel, 0);
  EXPECT_TRUE(
      QStringList({"Baixo", QString::fromUtf8("Médio"), "Alto"}).contains(m->data(m->index(0, nivel)).toString()));
  EXPECT_EQ(m->data(m->index(0, logradouro)).toString(), "Clique aqui para ver o logradouro.");
  // The alarm clicked goes to the map, and the street the map service finds is kept in its row as
  // it reads: the grid shows it without escapes, and a second click asks nothing more.
  auto& gateway = teste_rastreamento::Gateway();
  gateway.Mudo = false;
  gateway.Responder("e:Rua Sant'Ana & <Filhos>,n:10,c:80010-000,ci:Curitiba,es:PR,b:Centro");
  chamadas.clear();
  t->grdSetoresCellClick(0);
  ASSERT_EQ(Chamadas("addAlarme").size(), 1u);
  EXPECT_DOUBLE_EQ(Chamadas("addAlarme")[0].argumentos[1].toObject()["lat"].toDouble(), -23.495);
  EXPECT_EQ(t->qryAlarmes->ValorCampo("LOGRADOURO").ComoTexto(), "PR -> Curitiba -> Rua Sant'Ana & <Filhos>");
  EXPECT_EQ(m->data(m->index(0, logradouro)).toString().toStdString(), "PR -> Curitiba -> Rua Sant'Ana & <Filhos>");
  const size_t pedidos = gateway.Payloads().size();
  t->grdSetoresCellClick(0);
  EXPECT_EQ(gateway.Payloads().size(), pedidos);
  EXPECT_EQ(t->qryAlarmes->ValorCampo("LOGRADOURO").ComoTexto(), "PR -> Curitiba -> Rua Sant'Ana & <Filhos>");

  // One alarm with a new description, then every other with the unchanged one.
  t->Justificar = [](const QString&) -> std::optional<TfrmRastreamentoSetor::TJustificativa> {
    return TfrmRastreamentoSetor::TJustificativa{"VISTO", "OBS"};
  };
  t->grdSetores->setCurrentIndex(m->index(0, 0));
  // A finalisation the server refuses keeps its row and shows the server's text.
  t->StatusTratamento = "Z";
  t->actTratarAlarmeExecute();
  EXPECT_EQ(t->qryAlarmes->QuantidadeRegistros(), 250);
  EXPECT_TRUE(respondedor.Textos().back().contains(QString::fromUtf8("Status inválido")))
      << respondedor.Textos().back().toStdString();
  EXPECT_EQ(status("T"), "250");
  const int64_t primeiro = t->qryAlarmes->ValorNaLinha(1, t->qryAlarmes->IndiceCampo("CODIGO")).ComoInteiro();
  t->StatusTratamento = "F";
  t->actTratarAlarmeExecute();
  EXPECT_EQ(t->qryAlarmes->QuantidadeRegistros(), 249);
  EXPECT_EQ(Texto(fmt::format("SELECT STATUS FROM VEICULOS_ALARMES WHERE CODIGO = {}", primeiro)), "F");
  EXPECT_EQ(t->cdsVeiculos.ValorCampo("Alarmes").ComoTexto(), "249 Pendentes");
  t->Justificar = [](const QString& d) -> std::optional<TfrmRastreamentoSetor::TJustificativa> {
    return TfrmRastreamentoSetor::TJustificativa{d, "TODOS"};
  };
  t->actTratarTodosAlarmesExecute();
  EXPECT_FALSE(t->TratandoAlarmes);
  EXPECT_FALSE(t->GradeDeAlarmes());
  EXPECT_EQ(status("F"), "250");
  EXPECT_EQ(status("T"), "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE CODIGO BETWEEN 80800001 AND 80800250 AND "
                  "OBSERVACAO = 'TODOS'"),
            "249");
  EXPECT_EQ(t->cdsVeiculos.ValorCampo("NrAlarmes").ComoInteiro(), 0);
  EXPECT_EQ(t->cdsVeiculos.ValorCampo("Alarmes").ComoTexto(), "");
  EXPECT_EQ(t->btnTratarAlarmes->text(), "Tratar Alarmes");

  // Nothing left to reserve: the message, and nothing stays held.
  t->AtualizarAlarmesVeiculo(7, 1, "1 Pendentes");
  t->actTratarAlarmesExecute();
  EXPECT_FALSE(t->TratandoAlarmes);
  EXPECT_EQ(respondedor.Textos().back(), QString::fromUtf8("Não há alarmes para tratar!"));
  // Another operator's treatment: its message.
  Executar("UPDATE VEICULOS_ALARMES SET STATUS = 'T', CODIGOUSUARIO = 2 WHERE CODIGO = 80800250");
  t->actTratarAlarmesExecute();
  EXPECT_FALSE(t->TratandoAlarmes);
  EXPECT_EQ(respondedor.Textos().back(), QString::fromUtf8("Já há um operador tratando estes alarmes."));
}

// "Completo" of the fixture day with the two activities the run's macro answers recorded, each one
// sent to the page at its place with its balloon; then the stop-point dialog itself: a new time or
// operator redraws every track's stops, the same choice or Cancel sends nothing.
TEST_F(TelaRastreamentoSetor, AtividadesDoDiaEPontosDeParada) {
  for (const std::string& sql : std::vector<std::string>{
           "INSERT INTO OPERACOESMACROS (CODIGO, CODIGO_OPERACAO, DESCRICAO) VALUES (80801, 1, 'MACROS S1')",
           "INSERT INTO OPERACOESMACROS_FUNCOES (CODIGO, CODIGOOPERACOESMACROS, DESCRICAO) VALUES (80801, 80801, "
           "'ATIVIDADE')",
           "INSERT INTO OPERACOESMACROS_PARAMETROS (CODIGO, CODIGOMACRO, CODIGOMACROFUNCOES, TIPO, DESCRICAO, TABELA, "
           "CAMPOTABELA, CAMPO_ATIVIDADE) VALUES (80801, 80801, 80801, 'INTEGER', 'Atividade', 1, 'CD_ATIVIDADE', 'T')",
           "INSERT INTO OPERACOESMACROS_VLRVALIDO (CODIGO, CODIGOMACROSPARAMETROS, VALOR, DESCRICAO) VALUES (80801, "
           "80801, '3', 'COLETA <A>')",
           "INSERT INTO OPERACOESMACROS_VLRVALIDO (CODIGO, CODIGOMACROSPARAMETROS, VALOR, DESCRICAO) VALUES (80802, "
           "80801, '4', 'PESAGEM')",
           "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOMACROFUNCOES, DATAHORA, LATITUDE, "
           "LONGITUDE, CHAVE_ESTRANGEIRA) VALUES (8080000001, 7, 7, 80801, " +
               M(kDia + 10.1 / 24) + ", -23495000, -46598000, '8081')",
           "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOMACROFUNCOES, DATAHORA, LATITUDE, "
           "LONGITUDE, CHAVE_ESTRANGEIRA) VALUES (8080000002, 7, 7, 80801, " +
               M(kDia + 10.2 / 24) + ", -23495000, -46597500, '8081')",
           // Another run's answer of the same vehicle stays out.
           "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOMACROFUNCOES, DATAHORA, LATITUDE, "
           "LONGITUDE, CHAVE_ESTRANGEIRA) VALUES (8080000003, 7, 7, 80801, " +
               M(kDia + 10.2 / 24) + ", -23495000, -46597500, '9999')",
           "INSERT INTO MCR_ATIVIDADES (CODIGOFUNCAO, CD_ATIVIDADE) VALUES (8080000001, 3)",
           "INSERT INTO MCR_ATIVIDADES (CODIGOFUNCAO, CD_ATIVIDADE) VALUES (8080000002, 4)",
           "INSERT INTO MCR_ATIVIDADES (CODIGOFUNCAO, CD_ATIVIDADE) VALUES (8080000003, 4)",
           // The track's second and fourth positions stopped, each until the next one a minute later.
           "UPDATE RASTREAMENTO_HISTORICO SET PARADO = 'T' WHERE CODIGO IN (8080000002, 8080000004)"})
    Executar(sql);
  TfrmRastreamentoSetor::FiltroParadas = {};
  TfrmRastreamentoSetor* t = Abrir();
  ASSERT_NE(t, nullptr);
  t->EscolherDia = [&](TDateTime) -> std::optional<TDateTime> { return kDia; };
  chamadas.clear();
  t->actRastreamentoCompletoExecute();
  ASSERT_EQ(t->Historicos.Count(), 1) << respondedor.Textos().join(" | ").toStdString();
  const auto atividades = Chamadas("addAtividade");
  ASSERT_EQ(atividades.size(), 2u);
  QStringList descricoes;
  for (const auto& a : atividades) descricoes << a.argumentos[2].toString();
  descricoes.sort();
  EXPECT_EQ(descricoes, (QStringList{"3 - COLETA <A>", "4 - PESAGEM"}));
  for (const auto& a : atividades) {
    const QString balao = a.argumentos[1].toString();
    EXPECT_TRUE(balao.startsWith(QString::fromUtf8("Veículo: <b>"))) << balao.toStdString();
    EXPECT_TRUE(balao.contains("Data Hora: <b>")) << balao.toStdString();
    if (a.argumentos[2].toString().startsWith("3")) {
      EXPECT_TRUE(balao.contains("Atividade: <b>3 - COLETA &lt;A&gt;</b>")) << balao.toStdString();
      EXPECT_DOUBLE_EQ(a.argumentos[0].toObject()["lng"].toDouble(), -46.598);
      EXPECT_DOUBLE_EQ(a.argumentos[0].toObject()["lat"].toDouble(), -23.495);
    }
  }
  Capturar("setor_atividades.png");

  // The stop filter through its dialog: the kept time and operator preset, the new ones typed.
  const auto paradas = [&](const TChamada& c) {
    const QJsonValue v = c.argumentos[1];
    return v.isArray() ? v.toArray() : QJsonDocument::fromJson(v.toString().toUtf8()).array();
  };
  struct TCaso {
    const char* tempo;
    int operador;  // 0 ">", 1 "<", -1 Cancel
    int chamadas;  // "alterarPontosParada" calls
    int paradas;   // stops of the track
  };
  const TCaso casos[] = {
      {"00:00:30", 0, 1, 2},    // both one-minute stops last at least 30 s
      {"00:00:30", 1, 1, 0},    // none lasts at most 30 s
      {"00:02:00", 1, 1, 2},    // both last at most 2 min
      {"00:02:00", 1, 0, -1},   // the same choice: nothing redrawn
      {"00:05:00", -1, 0, -1},  // cancelled
  };
  QString presetTempo;
  int presetOperador = -2;
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string(caso.tempo) + " " + std::to_string(caso.operador));
    const auto anterior = TfrmRastreamentoSetor::FiltroParadas;
    teste_cliente::TVigiaModal<cliente::setores::TfrmFiltrarHistoricoPontosParada> vigia(
        [&](cliente::setores::TfrmFiltrarHistoricoPontosParada& d) {
          presetTempo = d.EdtTempoDeParada->displayText();
          presetOperador = d.RgOperador->checkedId();
          if (caso.operador < 0) {
            d.btnCancelar->click();
            return;
          }
          d.EdtTempoDeParada->setText(caso.tempo);
          d.RgOperador->button(caso.operador)->setChecked(true);
          d.btnAplicar->click();
        });
    chamadas.clear();
    t->actVisualizarPontosParadaExecute();
    EXPECT_EQ(vigia.vezes, 1);
    if (!anterior.Operador.isEmpty()) {
      EXPECT_EQ(presetTempo.toStdString(), plataforma::FormatarDataHora("hh:nn:ss", anterior.Tempo));
      EXPECT_EQ(presetOperador, anterior.Operador == ">" ? 0 : 1);
    }
    const auto alteradas = Chamadas("alterarPontosParada");
    ASSERT_EQ(static_cast<int>(alteradas.size()), caso.chamadas);
    if (caso.chamadas > 0) {
      EXPECT_EQ(alteradas[0].argumentos[0].toInt(), 0);
      EXPECT_EQ(paradas(alteradas[0]).size(), caso.paradas);
      ASSERT_NE(t->Historicos.GetItem(0)->Paradas, nullptr);
    }
  }
  EXPECT_TRUE(t->ParadasAtividades);
  t->actSairModoHistoricoExecute();
  EXPECT_EQ(Chamadas("clearAtividades").size(), 1u);
  EXPECT_EQ(Chamadas("removerParadas").size(), 1u);
}

// PonteCliente stops while one alarm is being finalised: the row stays in the grid with the
// error shown and the alarm stays in treatment; once the server is back, the same row is
// finalised. The server is the process's shared one: it is started again before the test ends,
// whatever happens, so the suite's other tests keep it.
TEST_F(TelaRastreamentoSetor, FinalizacaoComServidorParado) {
  eventoAntes = Texto("SELECT COALESCE(NOTIFICAR_RAST_SETORES, 'F') FROM ALARMES_EVENTOS WHERE CODIGO = 20002");
  geralAntes = Texto("SELECT COALESCE(NOTIFICAR_RAST_GERAL, 'F') FROM ALARMES_EVENTOS WHERE CODIGO = 20002");
  Executar("UPDATE ALARMES_EVENTOS SET NOTIFICAR_RAST_SETORES = 'T', NOTIFICAR_RAST_GERAL = 'F' WHERE CODIGO = 20002");
  guardados = Texto("SELECT COALESCE(LIST(CODIGO), '') FROM VEICULOS_ALARMES WHERE CODIGOVEICULO = 7 AND STATUS = 'P'");
  if (!guardados.empty()) Executar("UPDATE VEICULOS_ALARMES SET STATUS = 'X' WHERE CODIGO IN (" + guardados + ")");
  for (int i = 0; i < 3; ++i)
    Executar(fmt::format(
        "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGODISPOSITIVO, CODIGOEMPRESA, "
        "CODIGO_OPERACAO, CODIGOALARMEEVENTO, DATAHORA_ALARME, LATITUDE, LONGITUDE, VELOCIDADE, STATUS, NIVELACESSO, "
        "MOTORISTA) VALUES ({}, 7, 7, 7, 1, 1, 20002, {}, -23495000, -46595000, 70, 'P', 1, 'MOT')",
        80801001 + i, M(kHoje + 0.26 + i / 86400.0)));
  TfrmRastreamentoSetor* t = Abrir();
  ASSERT_NE(t, nullptr);
  const auto status = [&](const char* s) {
    return Texto(fmt::format(
        "SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE CODIGO BETWEEN 80801001 AND 80801003 AND STATUS = '{}'", s));
  };
  t->AtualizarAlarmesVeiculo(7, 3, "3 Pendentes");
  t->actTratarAlarmesExecute();
  ASSERT_TRUE(t->TratandoAlarmes) << respondedor.Textos().join(" | ").toStdString();
  ASSERT_EQ(t->qryAlarmes->QuantidadeRegistros(), 3);
  t->Justificar = [](const QString& d) -> std::optional<TfrmRastreamentoSetor::TJustificativa> {
    return TfrmRastreamentoSetor::TJustificativa{d, "OBS"};
  };
  t->TempoLimiteAlarme = 5000ms;
  t->grdSetores->setCurrentIndex(t->grdSetores->model()->index(0, 0));
  const int64_t codigo = t->qryAlarmes->ValorNaLinha(1, t->qryAlarmes->IndiceCampo("CODIGO")).ComoInteiro();

  struct TReinicio {
    teste_cli::Ponte* p;
    bool parado = false;
    ~TReinicio() {
      if (parado) p->Iniciar();
    }
  } reinicio{ponte};
  ponte->Parar();
  reinicio.parado = true;
  const auto caixas = respondedor.Textos().size();
  t->actTratarAlarmeExecute();
  ASSERT_TRUE(setor);
  EXPECT_EQ(t->qryAlarmes->QuantidadeRegistros(), 3);
  EXPECT_TRUE(t->TratandoAlarmes);
  ASSERT_EQ(respondedor.Textos().size(), caixas + 1);
  EXPECT_FALSE(respondedor.Textos().back().isEmpty());
  EXPECT_EQ(t->cdsVeiculos.ValorCampo("NrAlarmes").ComoInteiro(), 3);
  EXPECT_EQ(status("T"), "3");

  // The server back, the session recreated by the client: the same row goes now.
  ponte->Iniciar();
  reinicio.parado = false;
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return telasFechadas >= 1; }, 60s));
  ASSERT_TRUE(setor);
  t->grdSetores->setCurrentIndex(t->grdSetores->model()->index(0, 0));
  t->actTratarAlarmeExecute();
  EXPECT_EQ(t->qryAlarmes->QuantidadeRegistros(), 2) << respondedor.Textos().join(" | ").toStdString();
  EXPECT_EQ(Texto(fmt::format("SELECT STATUS FROM VEICULOS_ALARMES WHERE CODIGO = {}", codigo)), "F");
  EXPECT_EQ(status("T"), "2");
  t->actTratarAlarmesExecute();  // stop the treatment: the rest released
  EXPECT_FALSE(t->TratandoAlarmes);
  // The release is sent without waiting for its answer: the server takes it in its own time.
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return status("T") == "0"; }, 30s)) << status("T");
}

}  // namespace

// "C H A T" opens the session's chat window on the current row's vehicle; a session without a
// chat window keeps the command off.
TEST_F(TelaRastreamentoSetor, ChatDoVeiculoDaLinha) {
  {
    TfrmRastreamentoSetor* semChat = Abrir();
    ASSERT_NE(semChat, nullptr);
    EXPECT_FALSE(semChat->actChat->isEnabled());
    EXPECT_FALSE(semChat->btnAdicionarChat->isEnabled());
  }
  delete setor.data();
  setores.reset();
  // A session made with its chat window, as the program's login makes it.
  respostas.push_back({"DEMO", "ADMIN", teste_cli::kSenha});
  NovoCliente();
  dm->CriarChat = cliente::FabricaChat();
  ASSERT_TRUE(dm->VerificarUsuario(1));
  cliente::RegistrarTelaRastreamentoSetores(*dm);
  auto* chat = qobject_cast<cliente::TfrmChat*>(dm->Chat());
  ASSERT_NE(chat, nullptr);
  TfrmRastreamentoSetor* t = Abrir();
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(t->actChat->isEnabled());
  ASSERT_NE(chat->LocalizarChat(7), nullptr);
  EXPECT_FALSE(chat->isVisible());
  t->btnAdicionarChat->click();
  EXPECT_TRUE(chat->isVisible());
  EXPECT_EQ(chat->CodigoVeiculoAtual(), 7);
  chat->hide();
}
