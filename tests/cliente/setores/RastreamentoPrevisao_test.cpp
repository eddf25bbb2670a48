// The forecast screen offscreen on its page, against the process's one PonteCliente, as ADMIN
// over the forecasts of suporte_previsao.h: the day's runs of the company in the grid with their
// texts and colours, each sector sent with its vehicle first, one per tick; pushed partials,
// positions and a run's end on the row and the page; the state and situation filter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fmt/format.h>

#include "cliente/rastreio/unFormAlerta.h"
#include "cliente/setores/uPrevisaoSetores.h"
#include "cliente/som/uSom.h"
#include "cliente/setores/unRastreamentoPrevisao.h"
#include "cliente/setores/unRastreamentoPrevisaoSetor.h"
#include "cliente/web/uPaginaMapa.h"
#include "plataforma/base/datahora.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/rastreamento/suporte_som.h"
#include "tests/cliente/setores/suporte_previsao.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/programa_servidor.h"
#include "cliente/rastreamento/uProcessarEventosVeiculos.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbclient/host/uProcessarSetores.h"
#include "servidores/dbclient/host/uTrabalhadores.h"
#ifdef NORVALE_TESTE_MONITOR_ALARMES
#include "cliente/alarmes/unRastreamentoAlarmes.h"
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace teste_previsao;
using cliente::TfrmRastreamentoPrevisao;
using tabelas::Valor;
namespace sdb = ServidorDataBase_Intf;

const TDateTime kHoje = std::floor(plataforma::Agora());

class TelaRastreamentoPrevisao : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_rastreamento_previsao"; }
  bool PonteCompartilhada() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    fs::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", fs::copy_options::recursive);
    for (const auto& sql : ComandosPrevisao(kHoje)) Executar(sql);
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
    dat.GravarTexto("Mapa", "TilesSatelite", "");
    // Widths kept before, the second not a whole number.
    dat.GravarBooleano("Colunas", "RecriadoPrevisao", true);
    dat.GravarTexto("Colunas", "RastreamentoPrevisaoTamanhoColuna", "77 abc 66");
    dat.Salvar();
    ASSERT_TRUE(EntrarComo("ADMIN"));
  }
  void TearDown() override {
    if (HasFailure())
      for (const auto& t : respondedor.Textos()) std::fprintf(stderr, "box: %s\n", t.toUtf8().constData());
    tela.reset();
    Nucleo::TearDown();
  }
  // The screen open, its page calls recorded, once the first sending is over. A screen that gave
  // up (its page never came, a box answered) ends the test with the boxes' texts.
  void Abrir() {
    tela = std::make_unique<TfrmRastreamentoPrevisao>(nullptr, *dm);
    QObject::connect(tela.get(), &TfrmRastreamentoPrevisao::scriptEnviado, tela.get(),
                     [this](const QString& f, const QString& a) {
                       chamadas.push_back({f, QJsonDocument::fromJson(a.toUtf8()).array(), lacoRodou});
                       lacoRodou = false;
                       QTimer::singleShot(0, tela.get(), [this] { lacoRodou = true; });
                     });
    tela->resize(900, 700);
    tela->show();
    const auto pronta = [&] { return tela->MapaPronto() && !tela->Carregando() && tela->Registrado(); };
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return pronta() || !tela->isVisible(); }, 60s));
    ASSERT_TRUE(pronta()) << "the screen closed: " << respondedor.Textos().join(" | ").toStdString();
  }
  struct TChamada {
    QString funcao;
    QJsonArray argumentos;
    bool depoisDoLaco;
  };
  // The fixture's calls only (sectors and vehicles of runs A to D), as "funcao:codigo".
  QStringList Fixture() const {
    QStringList r;
    for (const auto& c : chamadas) {
      int codigo = 0;
      if (c.funcao == "addSetor") codigo = c.argumentos[0].toObject()["codigo"].toInt();
      if (c.funcao == "addVeiculo") codigo = c.argumentos[0].toObject()["id"].toInt();
      if (c.funcao == "alterarCorSetor" || c.funcao == "atualizarVeiculo" || c.funcao == "esconderSetor" ||
          c.funcao == "hideVeiculo" || c.funcao == "mostrarSetor" || c.funcao == "showVeiculo")
        codigo = c.argumentos[0].toInt();
      const bool nosso = (codigo >= kA && codigo <= kD) || (c.funcao.contains("eiculo") && codigo >= 6 && codigo <= 8);
      if (nosso) r << c.funcao + ":" + QString::number(codigo);
    }
    return r;
  }
  bool Linha(int codigo) { return tela->cdsSetores.Localizar("Codigo", {Valor(codigo)}); }
  std::string Campo(const char* c) { return tela->cdsSetores.ValorCampo(c).ComoTexto(); }
  QJsonObject NaPagina(const char* lista, const char* chave, int codigo) {
    auto f = tela->Pagina()->Chamar("estadoPrevisao", "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    if (!f.isFinished()) return {};
    for (const auto& v : QJsonDocument::fromJson(f.result().toUtf8()).object()[lista].toArray())
      if (v.toObject()[chave].toInt() == codigo) return v.toObject();
    return {};
  }
  static std::unique_ptr<sdb::TParciais> Parciais(int codigo, double distancia) {
    auto p = std::make_unique<sdb::TParciais>();
    p->CodigoSetor = codigo;
    p->CodigoSetorCumprimento = codigo;
    p->Parcial1_Fechada = p->Parcial2_Fechada = true;
    p->Parcial1_Distancia = 1300;
    p->DistanciaPercorrida = distancia;
    p->TempoExecutado = 2.0 / 24;
    return p;
  }

  // Every box the screens open is answered: a box nobody closes would hold the test in its loop
  // for good.
  teste_cliente::TRespondedor respondedor;
  std::unique_ptr<TfrmRastreamentoPrevisao> tela;
  std::vector<TChamada> chamadas;
  bool lacoRodou = true;
};

TEST_F(TelaRastreamentoPrevisao, CorridasDoDiaNaGradeENaPaginaUmaPorTique) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(Linha(kA));
  EXPECT_EQ(Campo("Atraso1"), "-06:00");
  EXPECT_EQ(Campo("Atraso2"), "06:00");
  EXPECT_EQ(Campo("Atraso"), "-00:00");
  EXPECT_DOUBLE_EQ(tela->cdsSetores.ValorCampo("PorcDist").ComoDecimal(), 100);
  {
    // The grid shows the planned time as "08h05m".
    auto* modelo = tela->grdSetores->model();
    const auto linha = tela->cdsSetores.NumeroRegistro() - 1;
    QString texto;
    for (int c = 0; c < modelo->columnCount(); ++c)
      if (modelo->headerData(c, Qt::Horizontal).toString() == "Tempo Previsto")
        texto = modelo->data(modelo->index(linha, c)).toString();
    EXPECT_EQ(texto, "08h05m");
  }
  ASSERT_TRUE(Linha(kB));
  EXPECT_EQ(Campo("Situacao"), "FECHADO");
  EXPECT_EQ(Campo("CorAtual"), cliente::setores::CorFechadoPrevisao());
  ASSERT_TRUE(Linha(kC));
  EXPECT_EQ(Campo("Atraso"), "26:24");
  EXPECT_EQ(Campo("CorAtual"), "255");  // the sector's COR_TPO_MAX
  EXPECT_FALSE(Linha(kD));              // another company's

  // Each run's vehicle before its sector, in the grid's order (by sector name).
  const QStringList esperadas = {"addVeiculo:7",   "addSetor:81001", "addVeiculo:8",
                                 "addSetor:81002", "addVeiculo:6",   "addSetor:81003"};
  EXPECT_EQ(Fixture(), esperadas);
  // One sector per tick: the event loop ran before every addSetor's vehicle.
  for (const auto& c : chamadas)
    if (c.funcao == "addVeiculo") EXPECT_TRUE(c.depoisDoLaco);
  EXPECT_EQ(NaPagina("setores", "codigo", kC)["cor"].toString(), "#FF0000");
  // The balloons: partial 1 closed 6 hours early, partial 2 closed late, 3 in execution.
  const QString setor = tela->GetInfoSetor(kA).result();
  EXPECT_TRUE(setor.startsWith("Setor: <b>PREVISAO A DE NOME B</b><br/>Veículo: <b>")) << setor.toStdString();
  EXPECT_TRUE(setor.contains("Parcial 1: <b> Finalizada Adiantada (06:00) </b>")) << setor.toStdString();
  EXPECT_TRUE(setor.contains("Parcial 2: <b> Finalizada Atrasada (06:00) </b>")) << setor.toStdString();
  EXPECT_TRUE(setor.contains("Parcial 3: <b> Em Execução </b>")) << setor.toStdString();
  EXPECT_TRUE(setor.contains("Parcial 4: <b> Não Executada </b>")) << setor.toStdString();
  EXPECT_TRUE(setor.contains("Rota Total: <b> Adiantada (00:00) </b>")) << setor.toStdString();
  const QString veiculo = tela->GetInfoVeiculo(7).result();
  EXPECT_TRUE(veiculo.contains("Executando o Setor: <b>PREVISAO A DE NOME B</b>")) << veiculo.toStdString();
  EXPECT_TRUE(veiculo.contains("Parcial 1: <b> Finalizada Adiantada (-06:00) </b>")) << veiculo.toStdString();
  EXPECT_TRUE(tela->GetInfoSetor(kD).result().isEmpty());
  // The vehicle's marker clicked on the page: its balloon is the screen's answer.
  const auto script = [&](const char* codigo) {
    QString r;
    bool pronto = false;
    tela->Pagina()->page()->runJavaScript(codigo, [&](const QVariant& v) {
      r = v.toString();
      pronto = true;
    });
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return pronto; }, 30s)) << codigo;
    return r;
  };
  script("NorvaleMapa.camada('veiculos').marcadores.get('7').fire('click'); 'ok'");
  QString balao;
  EXPECT_TRUE(teste_cliente::Aguardar(
      [&] {
        balao = script("String(NorvaleMapa.camada('veiculos').marcadores.get('7').getPopup().getContent())");
        return balao.contains("Executando o Setor: <b>PREVISAO A DE NOME B</b>");
      },
      30s))
      << balao.toStdString();
  // Asked for (NORVALE_CAPTURA names a folder): a picture of the screen on the fixture's sectors.
  if (const char* destino = std::getenv("NORVALE_CAPTURA")) {
    ASSERT_TRUE(Linha(kA));
    tela->ExecJS("zoomBounds", nlohmann::ordered_json::array({tela->Setores.GetBounds()->ToJSON()}));
    NaPagina("setores", "codigo", kA);  // the page has drawn what came before
    tela->grab().save(QString::fromUtf8(destino) + "/previsao.png");
  }
}

// The demo's runs of the day: each forecast's distance is its route's length (the stretches the
// truck collects along, each counted once), as the grid shows it; a route whose pacman points
// share a stretch would count that stretch once a point.
TEST_F(TelaRastreamentoPrevisao, DistanciaPrevistaDaDemonstracaoEOComprimentoDaRota) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  auto* modelo = tela->grdSetores->model();
  int coluna = -1;
  for (int c = 0; c < modelo->columnCount(); ++c)
    if (modelo->headerData(c, Qt::Horizontal).toString() == "Dist. Prevista") coluna = c;
  ASSERT_GE(coluna, 0);
  int vistos = 0;
  for (int setor = 20001; setor <= 20020; ++setor) {
    // Runs waiting at their start have no forecast yet.
    if (!Linha(setor) || tela->cdsSetores.ValorCampo("DistTotal").ComoDecimal() == 0) continue;
    ++vistos;
    const double rota =
        std::stod(Texto("SELECT SUM(T.DISTANCIA) FROM SETORES_ROTAS R JOIN SETORES_ROTAS_TRECHOS T ON "
                        "T.CODIGOROTA = R.CODIGO AND T.TIPO = 'DS' WHERE R.CODIGOSETOR = " +
                        std::to_string(setor) + " AND R.ATIVO = 'T'"));
    EXPECT_NEAR(tela->cdsSetores.ValorCampo("DistTotal").ComoDecimal() * 1000, rota, 1) << "sector " << setor;
    const auto linha = tela->cdsSetores.NumeroRegistro() - 1;
    EXPECT_EQ(modelo->data(modelo->index(linha, coluna)).toString().toStdString(), fmt::format("{:.2f}", rota / 1000))
        << "sector " << setor;
  }
  EXPECT_GT(vistos, 0);
  if (const char* capturas = std::getenv("CAPTURAS_PREVISAO")) {
    tela->resize(1500, 700);
    QCoreApplication::processEvents();
    tela->grab().save(QString::fromStdString((fs::path(capturas) / "previsao_demonstracao.png").string()));
  }
}

TEST_F(TelaRastreamentoPrevisao, ParciaisPosicaoEFimDaCorridaNaLinhaENaPagina) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  chamadas.clear();
  // Partials of run A: the row changes, the colour does not (still on time).
  tela->AtualizarParciais(*Parciais(kA, 2600));
  ASSERT_TRUE(Linha(kA));
  EXPECT_DOUBLE_EQ(tela->cdsSetores.ValorCampo("DistPerc").ComoDecimal(), 2.6);
  EXPECT_DOUBLE_EQ(tela->cdsSetores.ValorCampo("PorcDist").ComoDecimal(), 50);
  EXPECT_EQ(Campo("ParcialAtual"), "3ª");
  EXPECT_TRUE(Fixture().isEmpty());
  // Run A late by 45 minutes: beyond the minimum tolerance, the page's colour changes once.
  Executar("UPDATE SETORES_CUMPRIMENTO_PREVISAO SET ATRASO_TEMPO1 = 0.03125, ATRASO_TEMPO2 = 0 WHERE CODIGO = " +
           std::to_string(kA));
  tela->AtualizarParciais(*Parciais(kA, 2600));
  tela->AtualizarParciais(*Parciais(kA, 2700));
  ASSERT_TRUE(Linha(kA));
  EXPECT_EQ(Campo("Atraso"), "00:45");
  EXPECT_EQ(Fixture(), QStringList{"alterarCorSetor:81001"});
  EXPECT_EQ(NaPagina("setores", "codigo", kA)["cor"].toString(), "#FFFF00");  // clYellow

  // A run of another company is not added.
  const int linhas = tela->cdsSetores.QuantidadeRegistros();
  tela->AtualizarParciais(*Parciais(kD, 100));
  EXPECT_EQ(tela->cdsSetores.QuantidadeRegistros(), linhas);

  // Vehicle 7 moving due north: only its latitude changes, the marker moves.
  chamadas.clear();
  TipoGeoReferenciamento_Intf::TPontoPeriodico p;
  p.CodigoVeiculo = 7;
  ASSERT_TRUE(Linha(kA));
  p.Latitude = static_cast<int32_t>(std::llround(tela->cdsSetores.ValorCampo("Latitude").ComoDecimal() * 1e6)) + 900;
  p.Longitude = static_cast<int32_t>(std::llround(tela->cdsSetores.ValorCampo("Longitude").ComoDecimal() * 1e6));
  p.DataHora = plataforma::Agora();
  tela->AtualizarPosicaoVeiculo(p);
  EXPECT_EQ(Fixture(), QStringList{"atualizarVeiculo:7"});
  EXPECT_NEAR(NaPagina("veiculos", "id", 7)["lat"].toDouble(), p.Latitude / 1e6, 1e-6);
  tela->AtualizarPosicaoVeiculo(p);  // the same point again: nothing to move
  EXPECT_EQ(Fixture().size(), 1);

  // Run A's end: found by sector, vehicle and control.
  chamadas.clear();
  sdb::TSetor outro;
  outro.Codigo = kA;
  outro.GetVeiculo().Codigo = 8;  // another vehicle's run of that sector: not this row
  tela->FinalizarSetor(outro);
  EXPECT_TRUE(Fixture().isEmpty());
  sdb::TSetor fim;
  fim.Codigo = kA;
  fim.GetVeiculo().Codigo = 7;
  fim.Controle = std::to_string(kA);
  tela->FinalizarSetor(fim);
  ASSERT_TRUE(Linha(kA));
  EXPECT_EQ(Campo("Situacao"), "FECHADO");
  EXPECT_EQ(Campo("CorAtual"), cliente::setores::CorFechadoPrevisao());
  EXPECT_EQ(Fixture(), QStringList{"alterarCorSetor:81001"});
}

#ifdef NORVALE_TESTE_MONITOR_ALARMES
// The alarm monitor closed, the forecast screen is the only tracking screen left open: the session
// keeps its tracking events, and the partials the server pushes for a running sector reach the row.
TEST_F(TelaRastreamentoPrevisao, SoAPrevisaoAbertaRecebeOsSetoresEmpurrados) {
  struct Desfazer {
    std::function<void()> f;
    ~Desfazer() { f(); }
  } desfazer{[this] {
    if (dm) dm->DefinirBombaEventos(nullptr);
    Executar("DELETE FROM SETORES_ATIVOS WHERE CODIGO = 81001");
  }};
  // Run A's vehicle active on its sector: the server sends a sector's partials to the sessions of
  // its active vehicles.
  Executar(
      "UPDATE OR INSERT INTO SETORES_ATIVOS (CODIGO, CODIGOEMPRESA, CODIGOSETOR, CODIGOVEICULO, DATAHORA_ATIVACAO) "
      "VALUES (81001, 1, " +
      std::to_string(kA) + ", 7, " + teste_setores::Momento(kHoje + 0.25) + ") MATCHING (CODIGO)");
  dm->DefinirBombaEventos(cliente::rastreamento::TProcessarEventosVeiculos::Criar(*dm));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  auto monitor = std::make_unique<cliente::TfrmRastreamentoAlarmes>(nullptr, *dm);
  monitor->resize(900, 700);
  monitor->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return dm->TelaRastreamentoAlarmesAberta.load(); }, 60s));
  monitor->close();
  monitor.reset();
  ASSERT_FALSE(dm->TelaRastreamentoAlarmesAberta.load());

  auto setores = std::dynamic_pointer_cast<dbclient::TProcessarSetores>(
      ponte->Dm().Trabalhador<dbclient::IThreadSetores>(dbclient::trabalhador::ThreadSetores));
  ASSERT_TRUE(setores) << "the server's sector worker is not running";
  setores->AtualizarParciaisSetores(*Parciais(kA, 2600));
  EXPECT_TRUE(teste_cliente::Aguardar(
      [&] { return Linha(kA) && std::abs(tela->cdsSetores.ValorCampo("DistPerc").ComoDecimal() - 2.6) < 1e-9; }, 60s))
      << "client events delivered: " << dm->EventosEntregues();
  EXPECT_EQ(Campo("ParcialAtual"), "3ª");
}
#endif

#ifdef NORVALE_TESTE_MONITOR_ALARMES
TEST_F(TelaRastreamentoPrevisao, FecharAUltimaTelaDeRastreamentoDesligaOsEventosDaSessao) {
  // The server sends the session its tracking events while the session's value says so.
  auto sessao = ponte->Dm().ServidorRemoto()->Sessoes().Procurar(dm->CanalTCP_DB().ClientId(), false);
  ASSERT_TRUE(sessao);
  const auto recebe = [&] {
    const auto v = sessao->Valor("EventoRastreamento");
    return !v.SemValor() && v.tipo() == contrato::Variant::Tipo::Booleano && v.Booleano();
  };
  // The forecast alone: its close is the last one.
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(teste_cliente::Aguardar(recebe, 30s));
  tela.reset();
  EXPECT_FALSE(dm->TelaRastreamentoAberta());
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return !recebe(); }, 30s));
  // With the alarm monitor open too: the forecast's close leaves the events on, the monitor's
  // close (the last) takes them off.
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(teste_cliente::Aguardar(recebe, 30s));
  auto monitor = std::make_unique<cliente::TfrmRastreamentoAlarmes>(nullptr, *dm);
  monitor->resize(900, 700);
  monitor->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return dm->TelaRastreamentoAlarmesAberta.load(); }, 60s));
  tela.reset();
  // A call answered after the close: the server has seen whatever the close told it.
  EXPECT_NO_THROW(dm->ServiceLogin().Ping());
  EXPECT_TRUE(recebe());
  monitor->close();
  monitor.reset();
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return !recebe(); }, 30s));
}
#endif

TEST_F(TelaRastreamentoPrevisao, FiltroAtivoAtrasadoDeixaSoAsCorridasAbertasAtrasadas) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  chamadas.clear();
  tela->cbEstado->setCurrentText("ATRASADO");
  tela->cbSituacao->setCurrentText("ATIVO");
  tela->Filtrar();
  std::vector<int> grade;
  auto& t = tela->cdsSetores;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    EXPECT_EQ(t.ValorCampo("Situacao").ComoTexto(), "ABERTO");
    EXPECT_GT(t.ValorCampo("AtrasoFloat").ComoDecimal(), 0);
    const int c = static_cast<int>(t.ValorCampo("Codigo").ComoInteiro());
    if (c >= kA && c <= kD) grade.push_back(c);
  }
  EXPECT_EQ(grade, std::vector<int>{kC});
  const QStringList esperadas = {"esconderSetor:81001", "hideVeiculo:7", "esconderSetor:81002", "hideVeiculo:8"};
  EXPECT_EQ(Fixture(), esperadas);
  EXPECT_FALSE(NaPagina("setores", "codigo", kA)["visivel"].toBool());
  EXPECT_TRUE(NaPagina("setores", "codigo", kC)["visivel"].toBool());
}

// A run the grid lacks: of today, added with its objects once (its polygons filled as at load);
// of another day, nothing.
TEST_F(TelaRastreamentoPrevisao, ParciaisDeCorridaNovaDoDiaAcrescentamUmaVez) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  chamadas.clear();
  for (const auto& [codigo, dia] : {std::pair{81005, kHoje}, std::pair{81006, kHoje - 1}}) {
    const std::string k = std::to_string(codigo);
    for (const char* t : {"SETORES_REALIZADOS WHERE CODIGO", "SETORES_CUMPRIMENTO_PREVISAO WHERE CODIGO",
                          "SETORES_CUMPRIMENTO WHERE CODIGO", "SETORES_AREAS_COORDENADAS WHERE CODIGOAREA",
                          "SETORES_AREAS WHERE CODIGO"})
      Executar(std::string("DELETE FROM ") + t + " = " + k);
    Executar("UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) VALUES (" + k +
             ", 20001, 20001, 'PREVISAO NOVA', 'F') MATCHING (CODIGO)");
    Executar("INSERT INTO SETORES_CUMPRIMENTO (CODIGO, CODIGOSETOR, CODIGOROTA, DATA_CUMPRIMENTO, ATIVO) VALUES (" + k +
             ", " + k + ", " + k + ", " + Data(dia) + ", 'T')");
    Executar(
        "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
        "DATAHORA_INICIO, CODIGO_SETORES_CUMPRIMENTO) VALUES (" +
        k + ", " + k + ", 11, " + k + ", " + Data(dia) + ", " + Momento(dia + 0.25) + ", " + k + ")");
    Executar(
        "INSERT INTO SETORES_CUMPRIMENTO_PREVISAO (CODIGO, CODIGO_SETOR_CUMPRIMENTO, DIST_TOTAL_PREV, "
        "ATRASO_TEMPO1) VALUES (" +
        k + ", " + k + ", 5200, 0)");
    Executar("INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR) VALUES (" + k + ", " + k + ")");
    for (int p = 0; p < 3; ++p)
      Executar("INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (" +
               std::to_string(codigo * 10 + p) + ", " + k + ", " + std::to_string(-23480000 + p * 1000) + ", " +
               std::to_string(-46600000 + (p % 2) * 1000) + ")");
  }
  QStringList novas;
  const auto contar = [&] {
    novas.clear();
    for (const auto& c : chamadas)
      if (c.funcao == "addSetor" || c.funcao == "addVeiculo") novas << c.funcao;
  };
  tela->AtualizarParciais(*Parciais(81005, 100));
  tela->AtualizarParciais(*Parciais(81005, 200));
  contar();
  EXPECT_EQ(novas, (QStringList{"addVeiculo", "addSetor"}));
  ASSERT_TRUE(Linha(81005));
  EXPECT_EQ(NaPagina("setores", "codigo", 81005)["cor"].toString(), "#008000");  // clGreen, as at load
  tela->AtualizarParciais(*Parciais(81006, 100));
  contar();
  EXPECT_EQ(novas.size(), 2);
  EXPECT_FALSE(Linha(81006));
}

// Two clicks on "Atraso \\ Adiantamento" order by the delay's value, ascending then descending;
// a stored width that is not a whole number keeps its column's width.
TEST_F(TelaRastreamentoPrevisao, OrdemPeloAtrasoNumericoELargurasGuardadas) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  auto* titulos = tela->grdSetores->horizontalHeader();
  EXPECT_EQ(tela->grdSetores->columnWidth(titulos->logicalIndex(0)), 77);
  EXPECT_EQ(tela->grdSetores->columnWidth(titulos->logicalIndex(1)), 90);  // "abc": the column's own
  EXPECT_EQ(tela->grdSetores->columnWidth(titulos->logicalIndex(2)), 66);

  const int atraso = tela->cdsSetores.IndiceCampo("Atraso");
  const auto ordem = [&] {
    std::vector<int> r;
    auto& t = tela->cdsSetores;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      const int c = static_cast<int>(t.ValorCampo("Codigo").ComoInteiro());
      if (c >= kA && c <= kD) r.push_back(c);
    }
    return r;
  };
  // Run B half a day early: as texts "-00:00" (A) comes before "-12:00" (B); by value B is first.
  Executar("UPDATE SETORES_CUMPRIMENTO_PREVISAO SET ATRASO_TEMPO1 = -0.5 WHERE CODIGO = " + std::to_string(kB));
  tela->AtualizarParciais(*Parciais(kB, 5200));
  tela->grdSetoresTitleClick(atraso);
  EXPECT_EQ(ordem(), (std::vector<int>{kB, kA, kC}));
  tela->grdSetoresTitleClick(atraso);
  EXPECT_EQ(ordem(), (std::vector<int>{kC, kA, kB}));

  tela->grdSetores->setColumnWidth(titulos->logicalIndex(1), 111);
  tela->GravarLarguras();
  plataforma::config::ArquivoIni dat(ArquivoCliente());
  EXPECT_EQ(dat.LerTexto("Colunas", "RastreamentoPrevisaoTamanhoColuna", "").substr(0, 12), "77 111 66 90");
}

// A new alarm of today for run A's vehicle: one alert window and one sound; the same code again:
// nothing; one of another day: nothing; one of a run the grid lacks: nothing.
TEST_F(TelaRastreamentoPrevisao, AlarmeNovoDaCorridaAlertaESoaUmaVez) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  dm->DefinirOpcoesEventos(dm->EventosSetores(), true, dm->EventosChat());
  std::vector<QByteArray> tocados;
  tela->Reprodutor =
      std::make_unique<cliente::som::TReprodutorSom>(std::make_unique<teste_rastreamento::TSaidaGravada>(&tocados));
  cliente::alarmes::TfrmAlertaAlarme::TempoVisivel() = 300ms;
  ASSERT_TRUE(Linha(kA));
  const int unidade = static_cast<int>(tela->cdsSetores.ValorCampo("CodigoDispositivo").ComoInteiro());
  const auto alertas = [] {
    int n = 0;
    for (auto* w : QApplication::topLevelWidgets())
      if (qobject_cast<cliente::alarmes::TfrmAlertaAlarme*>(w)) ++n;
    return n;
  };
  const auto alarme = [&](int64_t codigo, int cumprimento, TDateTime quando) {
    sdb::ListaAlarmesNovos lista;
    auto& n = lista.Add();
    n.CodigoVeiculo = 7;
    n.CodigoAVL = unidade;
    auto& a = n.GetListaDeAlarmesNovos().Add();
    a.Codigo = codigo;
    a.CodigoVeiculo = 7;
    a.CodigoSetorCumprimento = cumprimento;
    a.CodigoAlarmeEvento = 0;  // no event sound: the built-in one
    a.DataHora = quando;
    a.Descricao = "Atraso <b>na rota</b>";
    a.Veiculo = "007";
    a.Motorista = "Joao";
    a.Alerta = a.NotificarRastSetores = a.Ringar = true;
    tela->AdicionarAlarmesNovos(lista);
  };
  const int antes = alertas();
  alarme(810001, kA, plataforma::Agora());
  EXPECT_EQ(alertas(), antes + 1);
  EXPECT_EQ(tocados.size(), 1u);
  alarme(810001, kA, plataforma::Agora());      // the same code again
  alarme(810002, kA, plataforma::Agora() - 1);  // yesterday's
  alarme(810003, 999999, plataforma::Agora());  // a run the grid lacks
  EXPECT_EQ(alertas(), antes + 1);
  EXPECT_EQ(tocados.size(), 1u);
}

// A pending alarm is announced once per code (then known) and reaches the run's open forecast
// sector screen; the selection, the menu's map actions and one map switch that stays switched.
TEST_F(TelaRastreamentoPrevisao, AlarmePendenteUmaVezSelecaoMenuETrocaDeMapa) {
  fs::create_directories(pasta / "satelite");
  {
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("Mapa", "TilesSatelite", (pasta / "satelite").string());
    dat.Salvar();
  }
  ASSERT_NO_FATAL_FAILURE(Abrir());
  dm->DefinirOpcoesEventos(dm->EventosSetores(), true, dm->EventosChat());
  cliente::alarmes::TfrmAlertaAlarme::TempoVisivel() = 300ms;
  const auto alertas = [] {
    int n = 0;
    for (auto* w : QApplication::topLevelWidgets())
      if (qobject_cast<cliente::alarmes::TfrmAlertaAlarme*>(w)) ++n;
    return n;
  };
  sdb::TAlarme a;
  a.Codigo = 810101;
  a.CodigoVeiculo = 7;
  a.CodigoSetorCumprimento = kA;
  a.DataHora = plataforma::Agora();
  a.Descricao = "Parada longa";
  a.Alerta = true;
  const int antes = alertas();
  tela->MontarAlarmes(a);
  EXPECT_EQ(alertas(), antes + 1);
  EXPECT_EQ(tela->IndiceAlarme(810101), 0);
  tela->MontarAlarmes(a);  // known now
  EXPECT_EQ(alertas(), antes + 1);
  EXPECT_EQ(tela->IndiceAlarme(999), -1);

  // A click on run A's row: the balloon closed, the run selected; resting there selects it on the page.
  ASSERT_TRUE(Linha(kA));
  const int linha = tela->cdsSetores.NumeroRegistro() - 1;
  chamadas.clear();
  tela->grdSetores->setCurrentIndex(tela->grdSetores->model()->index(linha, 1));
  tela->grdSetoresCellClick();
  EXPECT_EQ(tela->SetorSelecionado, kA);
  EXPECT_EQ(tela->CumprimentoSelecionado, kA);
  ASSERT_FALSE(chamadas.empty());
  EXPECT_EQ(chamadas.front().funcao, "closeInfo");
  ASSERT_TRUE(teste_cliente::Aguardar([&] {
    for (const auto& c : chamadas)
      if (c.funcao == "selecionarSetor" && c.argumentos[0].toInt() == kA) return true;
    return false;
  }));
  {
    auto f = tela->Pagina()->Chamar("estadoPrevisao", "[]");
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    EXPECT_EQ(QJsonDocument::fromJson(f.result().toUtf8()).object()["selecionado"].toInt(), kA);
  }
  // The menu: "Zoom" and "Abrir Setor" with a selected run; "Zoom" fits its sector, "Visualizar
  // Todos" all of them.
  tela->pmMenuPopup();
  EXPECT_TRUE(tela->miZoomSetor->isVisible());
  EXPECT_TRUE(tela->actAbrirSetor->isVisible());
  chamadas.clear();
  tela->miZoomSetorClick();
  tela->miVisualizarTodosClick();
  ASSERT_EQ(chamadas.size(), 2u);
  const auto sw = [](const TChamada& c) { return c.argumentos[0].toObject()["sw"].toObject()["lng"].toDouble(); };
  EXPECT_EQ(chamadas[0].funcao, "zoomBounds");
  EXPECT_EQ(chamadas[1].funcao, "zoomBounds");
  EXPECT_NEAR(sw(chamadas[0]), -46.6, 1e-6);  // run A's square
  EXPECT_LE(sw(chamadas[1]), -46.6 + 1e-6);
  // The address search works on the selected run's operation.
  EXPECT_EQ(tela->CodigoOperacao, static_cast<int>(tela->cdsSetores.ValorCampo("CodigoOperacao").ComoInteiro()));

  // One click switches the map once; a later page report does not flip it again.
  const char tipo = tela->TipoMapa();
  tela->btTrocaMapaClick();
  EXPECT_NE(tela->TipoMapa(), tipo);
  tela->AtivarBrowser("google");
  tela->AtivarBrowser("maplink");
  EXPECT_NE(tela->TipoMapa(), tipo);
}

// Pushed partials through the real road: sent to "DBClient" on the suite's broker as the
// processing server sends them, relayed by PonteCliente to the session and handed by the client's
// event pump to the screen.
class TelaRastreamentoPrevisaoBroker : public TelaRastreamentoPrevisao {
protected:
  const char* Nome() const override { return "cli_rastreamento_previsao_broker"; }
  bool PonteCompartilhada() const override { return false; }
  bool PonteComBroker() const override { return true; }
  void PrepararBanco() override {
    broker = std::make_unique<teste::BrokerPrivado>("cli_previsao_amq");
    plataforma::config::ArquivoIni dat(pastaServidor / "PonteCliente.dat");
    teste::GravarActiveMQ(dat, broker->ArquivoCredenciais(), broker->Porta());
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarTexto("ActiveMQ", "Identificador", "PonteClientePrevisao");
    dat.Salvar();
  }
  void TearDown() override {
    if (dm) dm->DefinirBombaEventos(nullptr);
    if (HasFailure()) std::fprintf(stderr, "%s\n", teste_dbc::TodosOsLogs(pastaServidor).c_str());
    TelaRastreamentoPrevisao::TearDown();
    broker.reset();
  }
  std::unique_ptr<teste::BrokerPrivado> broker;
};

TEST_F(TelaRastreamentoPrevisaoBroker, ParciaisEnviadosAoDBClientChegamALinha) {
  // Run A's vehicle active on its sector: the server sends a sector's partials to the sessions of
  // its active vehicles.
  Executar(
      "UPDATE OR INSERT INTO SETORES_ATIVOS (CODIGO, CODIGOEMPRESA, CODIGOSETOR, CODIGOVEICULO, DATAHORA_ATIVACAO) "
      "VALUES (81001, 1, " +
      std::to_string(kA) + ", 7, " + teste_setores::Momento(kHoje + 0.25) + ") MATCHING (CODIGO)");
  dm->DefinirBombaEventos(cliente::rastreamento::TProcessarEventosVeiculos::Criar(*dm));
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_TRUE(teste::Esperar([&] { return ponte->Dm().Gerente().GerenciamentoIniciado(); }, 60s))
      << "the server never linked to the broker";
  plataforma::config::ArquivoIni cred(broker->ArquivoCredenciais("norvale"));
  plataforma::stomp::ClienteStomp servidor;
  servidor.Conectar("127.0.0.1", broker->Porta(), cred.LerTexto("ActiveMQ", "Login"),
                    cred.LerTexto("ActiveMQ", "Senha"));
  const nlohmann::json item = {{"CodigoSetor", kA},          {"CodigoSetorCumprimento", kA},
                               {"Parcial1_Fechada", "True"}, {"Parcial2_Fechada", "True"},
                               {"Parcial1_Distancia", 1300}, {"DistanciaPercorrida", 2600},
                               {"TempoExecutado", 2.0 / 24}};
  // As the processing server writes them (Booleans as text). Sent again until it arrives: a topic
  // keeps nothing for the server's reader before its subscription is registered, and the session
  // takes pushes only once the server has its registration (asked for without waiting).
  const auto chegou = [&] {
    return Linha(kA) && std::abs(tela->cdsSetores.ValorCampo("DistPerc").ComoDecimal() - 2.6) < 1e-9;
  };
  ASSERT_TRUE(teste::Esperar(
      [&] {
        servidor.Enviar("/topic/norvale.DBClient",
                        {{"Sender", "ServidorProcessos"}, {"Funcao", "AtualizarParciais"}, {"TopicoResposta", "Teste"}},
                        nlohmann::json{{"Item", item}}.dump());
        return teste_cliente::Aguardar(chegou, 7s);
      },
      60s));
  EXPECT_EQ(Campo("ParcialAtual"), "3ª");
  EXPECT_DOUBLE_EQ(tela->cdsSetores.ValorCampo("PorcDist").ComoDecimal(), 50);
}

}  // namespace

namespace {

// The activities dialog draws on the forecast screen's map: one activity marker at a time.
TEST_F(TelaRastreamentoPrevisao, AtividadeDoDialogoNoMapa) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  auto* dono = dynamic_cast<cliente::setores::IDonoAtividades*>(tela.get());
  ASSERT_NE(dono, nullptr);
  const auto estado = [&] {
    auto f = tela->Pagina()->Chamar("estadoPrevisao", "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    return f.isFinished() ? QJsonDocument::fromJson(f.result().toUtf8()).object() : QJsonObject();
  };
  for (const double latitude : {-23.495, -23.496}) {
    dono->PlotarAtividade(latitude, -46.585, "<b>EM ROTA</b>");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return estado()["atividades"].toInt() == 1; }, 30s))
        << estado()["atividades"].toInt();
  }
}

}  // namespace
