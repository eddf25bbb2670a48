// The route map screen on its page (Qt WebEngine offscreen) against the process's one PonteCliente
// (demo seed and this suite's vehicles), the map gateway the tests' stand-in on 127.0.0.1, and a
// test planner holding a seven-stop itinerary's tables: the legs the routing asks, the run's end
// by its conclusion or its time-out, the route written back, the tolls asked once, the vehicle of
// the session's company only, and the stop commands that need no dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTableView>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QEnterEvent>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/impressao/uRelatorio.h"
#include "cliente/roteirizacao/unNovoClienteReferenciaRota.h"
#include "cliente/roteirizacao/unRelatorioInstrucoesItinerario.h"
#include "cliente/roteirizacao/unResumoItinerario.h"
#include "cliente/roteirizacao/unRoteirizadorParadaEdita.h"
#include "cliente/roteirizacao/unRoteirizadorMapaTela.h"
#include "cliente/web/correcao/uCorrecaoSessao.h"
#include "cliente/web/uPaginaMapa.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/ini.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/roteirizacao/tabelas_rota.h"
#include "tests/suporte/gateway_mapas.h"

namespace {

namespace fs = std::filesystem;
using cliente::roteirizacao::TfrmRoteirizadorMapa;
using cliente::roteirizacao::TRota;
using namespace std::chrono_literals;

// Built on the first call and kept until the process ends, so the suites in this file share one
// gateway. What a test sets on it, such as Mudo or an answer, is still there for the next test
// unless it is set again, which is why the fixtures put Mudo back.
teste::GatewayMapas& Gateway() {
  static teste::GatewayMapas g;
  return g;
}

// The planner as the map sees it, over the tables of teste_rota.
class TPlanejadorTeste : public cliente::roteirizacao::IPlanejadorRota {
public:
  // These three tables get their columns here and no rows: the screen finds the fields it may ask
  // for, but no speeds, customer types or reference types.
  TPlanejadorTeste() {
    teste_rota::Criar(velocidades, {{"CODIGO", tabelas::TipoCampo::Inteiro},
                                    {"DISTANCIA_PERCORRIDA", tabelas::TipoCampo::Decimal},
                                    {"VELOCIDADE_MEDIA", tabelas::TipoCampo::Decimal}});
    teste_rota::Criar(tiposClientes, {{"CODIGO", tabelas::TipoCampo::Inteiro}});
    teste_rota::Criar(tiposReferencias, {{"CODIGO", tabelas::TipoCampo::Inteiro}});
  }
  // The references go straight into `t`, so a row the screen writes is at once what the test
  // reads, and a row the test deletes is gone for the screen too.
  tabelas::Tabela& Itinerario() override { return t.itinerario; }
  tabelas::Tabela& Paradas() override { return t.paradas; }
  tabelas::Tabela& Instrucoes() override { return t.instrucoes; }
  tabelas::Tabela& Velocidades() override { return velocidades; }
  tabelas::Tabela& TiposClientes() override { return tiposClientes; }
  tabelas::Tabela& TiposReferencias() override { return tiposReferencias; }
  // As Abrir uses it: 1 for the weekly itinerary, 2 for the road one, 0 for the one-day itinerary
  // the other tests open.
  int TipoItinerario() const override { return tipo; }
  int32_t CodigoOperacao() const override { return 1; }
  std::string DescricaoItinerario() const override { return "ROTA 83"; }
  std::string RotuloOperacao() const override { return "OPERACAO"; }
  std::string RotuloVeiculo() const override { return "VEICULO 83"; }
  std::string HoraInicio() const override { return hora; }
  void DefinirHoraInicio(const std::string& h) override { hora = h; }
  // Counts the call and moves no stop, so the positions read after a calculation are the ones the
  // screen handed over.
  void Calcular() override { ++calculos; }

  teste_rota::Tabelas t;
  tabelas::Tabela velocidades{"Roteirizador.TabelaVelocidades"};
  tabelas::Tabela tiposClientes{"Roteirizador.TiposClientes"}, tiposReferencias{"Roteirizador.TiposReferencias"};
  int tipo = 0;
  // An hour field still blank. A test that finds "08:30" here knows that the screen wrote it
  // through DefinirHoraInicio.
  std::string hora = "  :  ";
  int calculos = 0;
};

// 15/03/2026 08:30 (the day the markers of a one-day itinerary read).
const TDateTime kPartida = plataforma::CodificarDataHora(2026, 3, 15, 8, 30, 0);

// A gateway route of two steps from the request's origin to its destination: one step of
// `metros` / `segundos`, then the arrival. A step without "segundos" when `semSegundos`.
std::string RotaGateway(int metros, int segundos, bool semSegundos = false) {
  // The key is left out altogether, not set to zero: RotaGateway(1500, 120, true) gives "metros":
  // 1500 followed directly by "lng". A zero would still be a readable time.
  const std::string tempo = semSegundos ? "" : fmt::format(", \"segundos\": {}", segundos);
  // Doubled braces are fmt's way of writing one literal brace. The arrival step carries 0 metres
  // and 0 seconds, so a leg adds up to exactly the arguments given: 1500 and 120 are 1.5 km in two
  // minutes.
  return fmt::format(
      "[{{\"instrucao\": \"Siga\", \"tipo\": \"R\", \"metros\": {}{}, \"lng\": -46.6, \"lat\": -23.5}},"
      "{{\"instrucao\": \"Chegada\", \"tipo\": \"R\", \"metros\": 0, \"segundos\": 0, \"lng\": -46.6, \"lat\": -23.56}}]",
      metros, tempo);
}

// Logs in on the shared bridge with seven stops in the planner; the screen itself is made by
// Abrir, so a test can still change the planner's rows or the gateway's answers before it. Abrir
// and Roteirizar use ASSERT and are therefore void: call them within ASSERT_NO_FATAL_FAILURE, or
// the test runs on after they fail.
class TelaRoteirizadorMapa : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_roteirizador_mapa"; }
  bool PonteCompartilhada() const override { return true; }
  // Each command can run again on a database that already has its rows: the permission is inserted
  // under NOT EXISTS, the others are matched by CODIGO.
  void PrepararBanco() override {
    Gateway().ApontarServidor(pastaServidor / "PonteCliente.dat");
    // The company comes before the vehicle that names it. Mind the number 8381, used in two
    // tables: company 8381 owns vehicle 8382, while vehicle 8381 belongs to company 1, the one the
    // session is in.
    const std::vector<std::string> comandos{
        "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 2, P.CODIGO FROM PERFIL P "
        "WHERE P.TAG = 28 AND P.TIPOMENU = 'T' AND NOT EXISTS (SELECT 1 FROM PERMISSOES X "
        "WHERE X.CODIGOTIPOUSUARIO = 2 AND X.CODIGOPERFIL = P.CODIGO)",
        "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, ATIVA, APAGADO) "
        "VALUES (8381, 'OUTRA ROTA MAPA', 'OUTRARM', 'T', 'F') MATCHING (CODIGO)",
        Veiculo(8381, 1, 3),
        Veiculo(8382, 8381, 5),
    };
    for (const auto& c : comandos) Executar(c);
  }
  static std::string Veiculo(int codigo, int empresa, int categoria) {
    // {0} is used four times, so code, description, plate and identifier differ together: 8381
    // gives plate RMP8381 and identifier RM8381. The fixed 8, 60 and 300 are the consumption,
    // speed and tank the first test reads back.
    return fmt::format(
        "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
        "CONSUMOMEDIO, VELOCIDADEMEDIA, CATEGORIA, CAPACIDADETANQUE, FATOR_CORRECAO, APAGADO) VALUES ({0}, "
        "'ROTA MAPA {0}', 'RMP{0}', 1, {1}, 'RM{0}', 8, 60, {2}, 300, 1, 'F') MATCHING (CODIGO)",
        codigo, empresa, categoria);
  }
  // The order matters: the base first, then the gateway and the pages folder, then the client's
  // file, then client and login, and last the planner's stops, which need no session.
  void SetUp() override {
    Nucleo::SetUp();
    // A failed ASSERT leaves only the function it stands in, so the base's failure has to be asked
    // for here before its folders and files are used.
    if (HasFatalFailure()) return;
    // The gateway outlives the tests. Left silent by an earlier one, it would turn each routing
    // here into a time-out.
    Gateway().Mudo = false;
    Gateway().Responder("Rot", RotaGateway(1500, 120));
    if (Paginas()) {
      // The recursive copy reports an error on files that already exist, so the folder is emptied
      // first; remove_all on a folder that is not there does nothing.
      fs::remove_all(pasta / "paginas");
      fs::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", fs::copy_options::recursive);
    }
    // The pages' folder is saved to the client's file before NovoCliente, so the new client finds
    // the setting already on disk.
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("WebGoogle", "Host", Paginas() ? (pasta / "paginas").string() : std::string());
    dat.Salvar();
    // The session makes its correction areas' object at login, as the program does: the bridge
    // hands the page the corrected route.
    principal = std::make_unique<QWidget>();
    // Queued before VerificarUsuario, so that the user, password and profile are there when the
    // login asks for them.
    respostas.push_back({"DEMO", "OPERADOR", teste_cli::kSenha});
    NovoCliente();
    // Set between NovoCliente, which gives the `dm` it is set on, and the login, which uses it.
    // The factory is handed `principal` by reference, so that widget has to stay alive as long as
    // the session.
    dm->CriarCorrecao = cliente::web::FabricaCorrecao(*principal);
    ASSERT_TRUE(dm->VerificarUsuario(1));
    // Seven stops 1 km apart, stops 2 and 5 out of the route.
    for (int i = 0; i < 7; ++i) {
      // Codes run from 100 to 106 and positions are in millionths of a degree: stop 3 is code 103
      // at -23530000, that is -23.53. The longitude is the same for the seven.
      planejador.t.Parada(100 + i, i, -23500000 - 10000 * i, -46600000);
      // Position -2 takes a stop out of the route. Stops 0, 1, 3, 4 and 6 remain in it, hence the
      // five stops and four legs the tests count on.
      if (i == 2 || i == 5) {
        planejador.t.paradas.Editar();
        planejador.t.paradas.DefinirValor("POSICAO_ROTA", -2);
        planejador.t.paradas.Gravar();
      }
    }
  }
  void TearDown() override {
    // The screen holds references to `dm` and to the planner. Left to the fixture's destructor, it
    // would outlive the session that Nucleo::TearDown takes down.
    tela.reset();
    Nucleo::TearDown();
  }
  // Asked from SetUp and Abrir, not from a constructor, so the derived suite's answer is the one
  // used.
  virtual bool Paginas() const { return true; }

  // The screen for the planner, shown; with pages, until its page drew the route.
  void Abrir(int tipo = 0, const std::string& dia = "") {
    // The type goes into the planner before the screen is built on it, and the properties below
    // are set before show(), so the first display already has the right kind of itinerary, hours
    // and vehicle.
    planejador.tipo = tipo;
    tela = std::make_unique<TfrmRoteirizadorMapa>(nullptr, *dm, planejador);
    // Times of day are fractions of a day: 6.0 / 24 is 0.25, or 06:00, and 18.0 / 24 is 0.75, or
    // 18:00. Between them lies the driving period of the rest stop test.
    tela->InicioDeslocamento = 6.0 / 24;
    tela->FimDeslocamento = 18.0 / 24;
    tela->HoraPartida = kPartida;
    tela->ItinerarioRodoviario = tipo == 2;
    tela->ItinerarioSalvo = true;
    tela->DefinirDiaSemana(dia);
    tela->CarregarVeiculo(8381);
    tela->show();
    // Fatal, since the tests go on to use `Rota` without looking at the pointer again.
    ASSERT_TRUE(tela->Rota);
    if (Paginas()) {
      // Two waits, because the page being loaded does not yet mean the route is on it. The drawing
      // counts seven stops: the two out of the route are drawn as well.
      ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->PaginaCarregada(); }, 60s));
      ASSERT_TRUE(teste_cliente::Aguardar([&] { return Desenho()["paradas"].toArray().size() == 7; }, 30s));
    }
  }
  // Makes the page's asynchronous answer usable in a plain line of a test: Aguardar waits for it,
  // and the JSON text comes back as a value. On a time-out or an exception the test is marked as
  // failed and a null value returned, so callers must put up with an empty result.
  QJsonValue Pagina(const QString& funcao, const QString& argumentos = "[]") {
    auto f = tela->wbGoogle->Chamar(funcao, argumentos);
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. The
    // line below therefore leaves by hand, before result() is asked of an unfinished call.
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    if (!f.isFinished()) return {};
    QString r;
    try {
      r = f.result();
    } catch (const std::exception& e) {
      ADD_FAILURE() << funcao.toStdString() << ": " << e.what();
      return {};
    }
    // QJsonDocument reads only an object or an array at the top. The brackets let a plain answer
    // through as well: a text "abc" is read as ["abc"] and taken out again at index 0.
    return QJsonDocument::fromJson(("[" + r + "]").toUtf8()).array().at(0);
  }
  // When the call fails this is an empty object, in which a missing list has size 0 and a missing
  // flag reads false. A wait on a drawn count thus simply goes on.
  QJsonObject Desenho() { return Pagina("desenho").toObject(); }
  void Roteirizar2() {
    Abrir();
    // Without this a page that never loaded would still have its routing button clicked, as
    // Abrir's ASSERT only returns from Abrir.
    if (HasFatalFailure()) return;
    Roteirizar();
  }
  // Returns when the run is over, whether it concluded or ran out of time. A caller that needs a
  // routed route has to check Rota->Roteirizado itself.
  void Roteirizar() {
    tela->btnRoteirizar->click();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->RoteirizacaoEncerrada(); }, 60s));
  }
  // Keeps a picture of the screen for a person to look at. Neither the picture nor the success of
  // saving it is checked.
  void Gravar(const QString& nome) {
    const fs::path dir = fs::path("/tmp/norvale-testes/rmap83");
    fs::create_directories(dir);
    tela->grab().save(QString::fromStdString((dir / nome.toStdString()).string()));
  }

  // Members go in reverse order of declaration: the message recorder, the screen, the planner,
  // then this widget. Keep `tela` below the two it works with.
  std::unique_ptr<QWidget> principal;
  TPlanejadorTeste planejador;
  std::unique_ptr<TfrmRoteirizadorMapa> tela;
  // Takes the message boxes that would otherwise stop the test and keeps their texts. The list
  // grows through the whole test, so tests that show several messages compare its size before and
  // after.
  teste_cliente::TRespondedor caixas{};
};
TESTE_CLI_COMPARTILHADA(TelaRoteirizadorMapa);

TEST_F(TelaRoteirizadorMapa, RoteirizarPedeOsTrechosDasParadasNaRotaEOkGrava) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  EXPECT_EQ(tela->windowTitle(), "Itinerário");
  tela->DefinirTitulo("ROTA 83");
  EXPECT_EQ(tela->windowTitle(), "Itinerário » ROTA 83");
  // The vehicle of the session's company.
  EXPECT_EQ(tela->Categoria, 3);
  EXPECT_EQ(tela->VelocidadeMedia, 60);
  EXPECT_DOUBLE_EQ(tela->ConsumoMedio, 8);
  EXPECT_EQ(tela->CapacidadeTanque, 300);

  ASSERT_NO_FATAL_FAILURE(Roteirizar());
  ASSERT_TRUE(tela->Rota->Roteirizado);
  // The pairs are stop indexes, not codes, in the order asked. Stops 2 and 5 are skipped, so the
  // legs go 0 to 1, 1 to 3, 3 to 4 and 4 to 6.
  EXPECT_EQ(Pagina("pedidosRoteirizacao").toArray(),
            (QJsonArray{QJsonArray{0, 1}, QJsonArray{1, 3}, QJsonArray{3, 4}, QJsonArray{4, 6}}));
  EXPECT_TRUE(caixas.Textos().isEmpty()) << caixas.Textos().join("|").toStdString();
  // Four routed legs of 1.5 km each.
  EXPECT_NEAR(tela->Rota->DistanciaTotal, 6.0, 1e-9);
  const auto segmentos = Desenho()["segmentos"].toArray();
  int passos = 0;
  for (const auto& s : segmentos) passos += s.toObject()["passos"].toInt();
  // Two steps for each of the four legs give 8.
  EXPECT_GE(passos, 8);
  // The first stop leaves at the departure, shown as the one-day itinerary's date and time.
  const QString balao = Pagina("abrirPopup", R"(["paradas", "marcador", 100])").toString();
  EXPECT_TRUE(balao.contains("15/03 08:30")) << balao.toStdString();
  Gravar("rota_roteirizada.png");

  // Saving writes the route to the planner's tables and hides the screen; the checks below read
  // the tables, not the screen.
  tela->btnSalvar->click();
  auto& it = planejador.t.itinerario;
  it.Primeiro();
  EXPECT_NEAR(it.ValorCampo("DISTANCIA_TOTAL").ComoDecimal(), 6.0, 1e-9);
  EXPECT_EQ(it.ValorCampo("ROTEIRIZADO").ComoTexto(), "T");
  // Dates are numbers of days, so a later moment is the greater number: four legs of two minutes
  // and the stays put the end after 08:30.
  EXPECT_GT(it.ValorCampo("DATAHORA_TERMINO").ComoDecimal(), kPartida);
  // Each in-route stop: its header row at 0 and one row per step; out-of-route stops none.
  const auto instrucoes = planejador.t.Instrucoes();
  int cabecalhos = 0;
  // A row's text starts with the stop's code and the row's position, as in "100:0:", and the
  // comparison adds 1 for each header row. Stops 100, 101, 103, 104 and 106 make five.
  for (const auto& l : instrucoes) cabecalhos += l.find(":0:") != std::string::npos;
  EXPECT_EQ(cabecalhos, 5) << fmt::format("{}", fmt::join(instrucoes, "\n"));
  for (const auto& l : instrucoes) {
    // rfind with start 0 tests the beginning of the text and nowhere else, so 102 further inside a
    // row does no harm.
    EXPECT_NE(l.rfind("102:", 0), 0u) << l;
    EXPECT_NE(l.rfind("105:", 0), 0u) << l;
  }
  // Loading the saved itinerary again and saving it leaves the same rows.
  tela->Rota = std::make_unique<TRota>(*tela, planejador.t.paradas, planejador.t.instrucoes, planejador.t.itinerario);
  // The route just rebuilt from the tables is written once more. Rows that are doubled, lost or
  // changed on the way in or out would make the two lists differ.
  tela->btnSalvar->click();
  EXPECT_EQ(planejador.t.Instrucoes(), instrucoes);
}

TEST_F(TelaRoteirizadorMapa, SemanalMostraODiaETextosComoTexto) {
  // Done before Abrir, which builds the route from this row. The quotes, the closing script tag
  // and the bold tag have to reach the balloon as the very same characters, not as markup.
  planejador.t.paradas.Primeiro();
  planejador.t.paradas.Editar();
  planejador.t.paradas.DefinirValor("DESCRICAO", std::string("A \"B\" </script><b>C</b>"));
  planejador.t.paradas.Gravar();
  ASSERT_NO_FATAL_FAILURE(Abrir(1, "TERÇA"));
  EXPECT_EQ(tela->RotuloDia(), "TERÇA");
  // The planner's upper case leaves these two small.
  tela->DefinirDiaSemana("SáBADO");
  EXPECT_EQ(tela->RotuloDia(), "SÁBADO");
  // An empty day clears the label and does not leave SÁBADO standing.
  tela->DefinirDiaSemana("");
  EXPECT_EQ(tela->RotuloDia(), "");
  tela->DefinirDiaSemana("TERçA");
  ASSERT_NO_FATAL_FAILURE(Roteirizar());
  const QString balao = Pagina("abrirPopup", R"(["paradas", "marcador", 100])").toString();
  // A weekly itinerary shows the day's name and the hour. The same departure reads "15/03 08:30"
  // in a one-day itinerary.
  EXPECT_TRUE(balao.contains("TERÇA - 08:30")) << balao.toStdString();
  EXPECT_TRUE(balao.contains("A \"B\" </script><b>C</b>")) << balao.toStdString();
}

// Both cases end in the same way, by the screen's own timer: no answer at all, and an answer with
// a step that gives no time. Each costs the test about ten seconds.
TEST_F(TelaRoteirizadorMapa, TrechoSemRespostaOuIlegivelEsgotaOTempoERespostaTardiaNadaMuda) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  EXPECT_EQ(tela->tmrTimeout->interval(), 10000);
  struct Caso {
    const char* nome;
    bool mudo;
    std::string rota;
  } casos[] = {
      {"the gateway does not answer", true, RotaGateway(1500, 120)},
      {"a step without seconds", false, RotaGateway(1500, 120, true)},
  };
  for (const auto& c : casos) {
    // Set anew for each case, because the gateway keeps both settings. The second case answers
    // again, so its time-out comes from the step alone.
    Gateway().Mudo = c.mudo;
    Gateway().Responder("Rot", c.rota);
    const int antes = static_cast<int>(caixas.Textos().size());
    const auto inicio = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(Roteirizar());
    // A coarse QTimer may fire up to 5% early, which is 500 ms of 10000, hence 9500 as the lower
    // bound. Ending sooner would mean the run was closed by something other than the time-out.
    EXPECT_GE(std::chrono::steady_clock::now() - inicio, 9500ms) << c.nome;
    // Exactly one message for each run, counted from the number there before it.
    ASSERT_EQ(caixas.Textos().size(), antes + 1) << c.nome;
    EXPECT_EQ(caixas.Textos().back().toStdString(), cliente::roteirizacao::kMensagemTempoEsgotado) << c.nome;
    EXPECT_FALSE(tela->Rota->Roteirizado) << c.nome;
    EXPECT_FALSE(tela->Rota->Parada(0).Roteirizado) << c.nome;
    // The answer of the abandoned run comes late: nothing changes, no request follows.
    const int pedidos = Pagina("pedidosRoteirizacao").toArray().size();
    // Called as the page would call it. The run number is the route's current one, so it is the
    // run having ended, and not a differing number, that must keep the answer out. In this text
    // the latitude comes before the longitude, the reverse of their order in the gateway's JSON.
    tela->ReceberRoteirizacao(0, tela->Rota->NumeroRoteirizacao(), 1,
                              "Siga#@$#R#@$#1500#@$#120#@$#-23.5#@$#-46.6#@$#??#@$#B@#$@");
    EXPECT_FALSE(tela->Rota->Parada(0).Roteirizado) << c.nome;
    EXPECT_EQ(Pagina("pedidosRoteirizacao").toArray().size(), pedidos) << c.nome;
  }
  Gateway().Mudo = false;
}

TEST_F(TelaRoteirizadorMapa, RodoviarioPedagiosUmaVezPorRoteirizacao) {
  // The answer is the number of tolls, a semicolon and their cost: 2 tolls, 12.50 in all.
  Gateway().Responder("Rod", "2;12.50");
  ASSERT_NO_FATAL_FAILURE(Abrir(2));
  EXPECT_TRUE(tela->Rodoviario());
  ASSERT_NO_FATAL_FAILURE(Roteirizar());
  ASSERT_TRUE(tela->Rota->Roteirizado);
  // Counts over the gateway's list of requests. As the gateway is shared, the checks below rely on
  // the difference from `antes` and not on a total.
  const auto rod = [&] {
    int n = 0;
    for (const auto& p : Gateway().Pedidos()) n += p.Codigo == "Rod";
    return n;
  };
  const int antes = rod();
  // The tolls are asked while saving and not while routing: `antes` was taken after the run had
  // ended.
  tela->btnSalvar->click();
  EXPECT_EQ(rod(), antes + 1);
  auto& it = planejador.t.itinerario;
  it.Primeiro();
  EXPECT_EQ(it.ValorCampo("NUMERO_PEDAGIOS").ComoInteiro(), 2);
  EXPECT_DOUBLE_EQ(it.ValorCampo("CUSTO_PEDAGIO").ComoDecimal(), 12.5);
  EXPECT_EQ(it.ValorCampo("CALCULADO").ComoTexto(), "T");
  tela->show();
  // The route is unchanged and already marked CALCULADO, so a second save writes without asking.
  // The show() before it is needed because the first save hid the screen.
  tela->btnSalvar->click();
  EXPECT_EQ(rod(), antes + 1);
  // An answer that is no toll figure is not taken, and asked again.
  tela->Rota->Calculado = false;
  // Cleared so that a 0 at the end shows that nothing was taken from the answer; the 2 of the
  // earlier answer would otherwise still be there.
  tela->Rota->NumeroPedagios = 0;
  Gateway().Responder("Rod", "E:falhou");
  tela->show();
  tela->btnSalvar->click();
  // Asked once more because Calculado was cleared, and Calculado stays false after the unusable
  // answer, so a later save can ask again.
  EXPECT_EQ(rod(), antes + 2);
  EXPECT_FALSE(tela->Rota->Calculado);
  EXPECT_EQ(tela->Rota->NumeroPedagios, 0);
}

TEST_F(TelaRoteirizadorMapa, RodoviarioQuePassaDoFimDaDirecaoGanhaDescanso) {
  // Legs of 100 km in 4 h: the driving period (06:00-18:00) ends during the third.
  Gateway().Responder("Rot", RotaGateway(100000, 14400));
  Gateway().Responder("End", "rua:RUA DO SONO,numero:10,bairro:CENTRO,cidade:SAO PAULO,estado:SP");
  ASSERT_NO_FATAL_FAILURE(Abrir(2));
  // Departure is 08:30. The first leg ends at 12:30, and after ten minutes at the stop the second
  // runs from 12:40 to 16:40. The third starts at 16:50 and has run 1 h 10 min of its 4 h when
  // driving ends at 18:00, which is where the first rest falls.
  ASSERT_NO_FATAL_FAILURE(Roteirizar());
  ASSERT_TRUE(tela->Rota->Roteirizado);
  // Puts each night's rest ("DN") into one line with its name, mark, address, latitude and
  // departure. Comparing two such lists compares number, order, place and time in one go.
  const auto descansos = [&] {
    std::vector<std::string> r;
    for (int i = 0; i < tela->Rota->Quantidade(); ++i) {
      const auto& p = tela->Rota->Parada(i);
      if (p.TipoPonto == "DN")
        r.push_back(fmt::format("{} {} {} {:.6f} {}", p.Descricao, p.Cor, p.Endereco, p.Latitude,
                                plataforma::FormatarDataHora("dd/mm hh:nn", p.DataHoraSaida)));
    }
    return r;
  };
  const auto primeiro = descansos();
  ASSERT_FALSE(primeiro.empty());
  EXPECT_EQ(primeiro[0].rfind("DESCANSO 1 sleep RUA DO SONO, Nº: 10 ", 0), 0u) << primeiro[0];
  // It rests until the next day's driving starts.
  EXPECT_NE(primeiro[0].find("16/03 06:00"), std::string::npos) << primeiro[0];
  // Its city from the city table, by the name the map service gave.
  for (int i = 0; i < tela->Rota->Quantidade(); ++i)
    if (tela->Rota->Parada(i).TipoPonto == "DN") {
      // The service wrote SAO PAULO and the table has São Paulo, so the city is found without
      // regard to case or accents, and the name shown is the table's own.
      EXPECT_EQ(tela->Rota->Parada(i).CodigoCidade, 1);
      EXPECT_EQ(tela->Rota->Parada(i).CidadeEstado, "São Paulo - SP");
    }
  const int linhas = planejador.t.paradas.QuantidadeRegistros();
  // The rests are rows in the planner's stop table as soon as the routing ends, before any save.
  EXPECT_EQ(linhas, 7 + static_cast<int>(primeiro.size()));
  // Calculating again places the same rest stops.
  tela->btnCalcularDescanso->click();
  EXPECT_EQ(descansos(), primeiro);

  // The rest stop moved to a reference point: "DD" there, routed again at once.
  int d = -1;
  // The loop does not stop at the first match, so with several rests `d` is the last one.
  for (int i = 0; i < tela->Rota->Quantidade(); ++i)
    if (tela->Rota->Parada(i).TipoPonto == "DN") d = i;
  ASSERT_GE(d, 0);
  // The code is copied because routing again can rebuild the stops, which would make the index or
  // a reference to the stop worthless.
  const int32_t codigo = tela->Rota->Parada(d).Codigo;
  tela->SelecionarPontoParada(codigo);
  tela->pmBrowserPopup();
  // A rest can be moved to a reference point, but it cannot be taken out of the route by hand.
  EXPECT_TRUE(tela->miReposicionarParaReferencia->isVisible());
  EXPECT_FALSE(tela->miRetirarRota->isVisible());
  const int pedidos = Pagina("pedidosRoteirizacao").toArray().size();
  // Takes the place of showing the dialog: it fills the filter and returns true for OK. With any
  // number of rows but one it returns false, which is a cancel, and the checks after the command
  // then fail.
  tela->MostrarEscolha = [](cliente::roteirizacao::TfrmNovoClienteReferenciaRota& e) {
    EXPECT_FALSE(e.tcTipos->isVisible());
    e.EdtFiltroNome->setText("GARAGEM CENTRAL");
    e.Filtrar();
    return e.Exibida().QuantidadeRegistros() == 1;
  };
  tela->miReposicionarParaReferencia->trigger();
  // The stop is looked up by code, after the command, since its index may have changed.
  const auto& movida = tela->Rota->Parada(tela->Rota->IndiceParada(codigo));
  EXPECT_EQ(movida.TipoPonto, "DD");
  // The same point that the dialog holds as -23555000 and -46670000, in degrees here.
  EXPECT_DOUBLE_EQ(movida.Latitude, -23.555);
  EXPECT_DOUBLE_EQ(movida.Longitude, -46.67);
  EXPECT_EQ(movida.Raio, 150);
  EXPECT_EQ(movida.Cor, "red");
  // There is no wait between the command and this check: when trigger() returns, the new run has
  // to be over.
  EXPECT_TRUE(tela->RoteirizacaoEncerrada());
  EXPECT_TRUE(tela->Rota->Roteirizado);
  EXPECT_GT(Pagina("pedidosRoteirizacao").toArray().size(), pedidos);
}

TEST_F(TelaRoteirizadorMapa, VeiculoDeOutraEmpresaNaoEhLido) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  // Abrir has loaded vehicle 8381, so category 3 is standing here. The refused vehicle must bring
  // the figures to zero and not leave the former ones; had it been read, its category 5 would
  // show.
  tela->CarregarVeiculo(8382);
  EXPECT_EQ(tela->Categoria, 0);
  EXPECT_EQ(tela->VelocidadeMedia, 0);
  EXPECT_DOUBLE_EQ(tela->ConsumoMedio, 0);
  tela->CarregarVeiculo(8381);
  EXPECT_EQ(tela->Categoria, 3);
}

TEST_F(TelaRoteirizadorMapa, ParadaApagadaNoPlanejadorSaiNaProximaExibicao) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_NO_FATAL_FAILURE(Roteirizar());
  // Stop 101's leg leads to 103, the next stop in the route. That makes 101 the one to lose its
  // mark when 103 goes.
  ASSERT_TRUE(tela->Rota->Parada(tela->Rota->IndiceParada(101)).Roteirizado);
  tela->btnSalvar->click();
  ASSERT_FALSE(tela->isVisible());
  auto& p = planejador.t.paradas;
  // Excluir works on the current row, so the stop has to be found first. The screen is hidden at
  // this moment and is not told of the deletion.
  ASSERT_TRUE(p.Localizar("CODIGO", {tabelas::Valor(103)}));
  p.Excluir();
  // Showing the screen again compares its route with the planner's rows, and the missing stop is
  // dropped.
  tela->show();
  EXPECT_EQ(tela->Rota->IndiceParada(103), -1);
  const int anterior = tela->Rota->IndiceParada(101);
  ASSERT_GE(anterior, 0);
  // The leg from 101 ended at the stop that is gone, so it no longer counts as routed.
  EXPECT_FALSE(tela->Rota->Parada(anterior).Roteirizado);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Desenho()["paradas"].toArray().size() == 6; }, 30s));
}

TEST_F(TelaRoteirizadorMapa, CalcularMelhorRotaDevolveAsParadasAoPlanejador) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_NO_FATAL_FAILURE(Roteirizar());
  tela->btnCalcular->click();
  EXPECT_EQ(planejador.calculos, 1);
  // The hour of kPartida, in place of the blank the planner started with.
  EXPECT_EQ(planejador.hora, "08:30");
  // The stops in route order, the routed ones marked.
  auto& p = planejador.t.paradas;
  ASSERT_TRUE(p.Localizar("CODIGO", {tabelas::Valor(106)}));
  // Positions count from 0 and include the stops out of the route, so the last of the seven is 6.
  EXPECT_EQ(p.ValorCampo("POSICAO").ComoInteiro(), 6);
  EXPECT_EQ(p.ValorCampo("ROTEIRIZADO").ComoTexto(), "T");
}

TEST_F(TelaRoteirizadorMapa, ComandosDaParadaSelecionada) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_NO_FATAL_FAILURE(Roteirizar());
  // First and last stop: nothing to delete, take out or put in.
  tela->SelecionarPontoParada(100);
  tela->pmBrowserPopup();
  EXPECT_FALSE(tela->miExcluir->isVisible());
  EXPECT_FALSE(tela->miRetirarRota->isVisible());
  EXPECT_TRUE(tela->miResumoRota->isVisible());
  // An out-of-route stop may go into the route, an in-route one out of it.
  tela->SelecionarPontoParada(102);
  tela->pmBrowserPopup();
  EXPECT_TRUE(tela->miExcluir->isVisible());
  EXPECT_TRUE(tela->miInserirRota->isVisible());
  EXPECT_FALSE(tela->miRetirarRota->isVisible());
  tela->SelecionarPontoParada(103);
  tela->pmBrowserPopup();
  EXPECT_FALSE(tela->miInserirRota->isVisible());
  EXPECT_TRUE(tela->miRetirarRota->isVisible());
  tela->miRetirarRota->trigger();
  EXPECT_FALSE(tela->Rota->Parada(tela->Rota->IndiceParada(103)).NaRota());
  // Stop 101 led to 103. With 103 out of the route its next stop is another, and the leg it had no
  // longer applies.
  EXPECT_FALSE(tela->Rota->Parada(tela->Rota->IndiceParada(101)).Roteirizado);

  // "Inserir na Rota": the page's insert mode, the segment clicked calls PosicaoSegmento.
  tela->SelecionarPontoParada(102);
  tela->miInserirRota->trigger();
  // 100 is the code of the stop the clicked segment starts from. The waiting stop goes right after
  // it, from 100 at index 0 to index 1, and stays selected.
  tela->PosicaoSegmento(100);
  EXPECT_EQ(tela->Rota->IndiceParada(102), 1);
  EXPECT_EQ(tela->ParadaSelecionada, 1);

  tela->SelecionarPontoParada(104);
  tela->miExcluir->trigger();
  EXPECT_EQ(tela->Rota->IndiceParada(104), -1);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Desenho()["paradas"].toArray().size() == 6; }, 30s));

  // "Passagem Obrigatória" at the mouse: an orange stop of radius 50 in the route, before the last.
  tela->PosicaoMouse = {-23.555, -46.61};
  tela->miPassagemObrigatoria->trigger();
  // Taken after the insertion: the last stop keeps its place at n - 1, so the new one is at n - 2.
  const int n = tela->Rota->Quantidade();
  const auto& po = tela->Rota->Parada(n - 2);
  EXPECT_EQ(po.Descricao, "PASSAGEM OBRIGATóRIA");
  EXPECT_EQ(po.Cor, "orange");
  EXPECT_EQ(po.Raio, 50);
  EXPECT_TRUE(po.NaRota());
  EXPECT_DOUBLE_EQ(po.Latitude, -23.555);
  // Copied out of the reference, as the lambda below runs while events are handled.
  const int32_t codigo = po.Codigo;
  ASSERT_TRUE(planejador.t.paradas.Localizar("CODIGO", {tabelas::Valor(codigo)}));
  EXPECT_TRUE(teste_cliente::Aguardar(
      [&] {
        // While the stop is not drawn yet the loop finds nothing and returns false, and the wait
        // goes on; once it is there, its radius decides.
        for (const auto& v : Desenho()["paradas"].toArray())
          if (v.toObject()["codigo"].toInt() == codigo) return v.toObject()["raio"].toDouble() == 50;
        return false;
      },
      30s));
}

// The same customer may come twice in an itinerary if the service windows do not overlap. A
// refused window leads back to the pick, so the hooks count how often the pick is shown and hand
// out each window once.
TEST_F(TelaRoteirizadorMapa, ClienteRepetidoComJanelaIntercaladaVoltaAoDialogo) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  int escolhas = 0;
  std::deque<std::pair<QString, QString>> janelas;
  tela->MostrarEscolha = [&](cliente::roteirizacao::TfrmNovoClienteReferenciaRota& e) {
    ++escolhas;
    e.EdtFiltroNome->setText("SUPERMERCADO");
    e.Filtrar();
    return e.Exibida().QuantidadeRegistros() > 0;
  };
  tela->MostrarEditor = [&](cliente::roteirizacao::TfrmRoteirizadorParadaEdita& e) {
    // With no window left the editor is cancelled. This is what ends the return to the pick after
    // a refusal; without it the test would go round without end.
    if (janelas.empty()) return false;
    e.edtJanelaInicio->setText(janelas.front().first);
    e.edtJanelaTermino->setText(janelas.front().second);
    janelas.pop_front();
    return true;
  };
  const auto clientes = [&] {
    int n = 0;
    // The comparison adds 1 for each stop with a customer code. The seven stops of the fixture
    // have none, so the count is of the stops added here.
    for (int i = 0; i < tela->Rota->Quantidade(); ++i) n += tela->Rota->Parada(i).CodigoCliente != 0;
    return n;
  };
  // The cases build on each other. 09:00-11:00 cuts into 08:00-10:00 and is refused; 10:00-12:00
  // only touches its end and is taken. 22:00-02:00 runs past midnight and is taken, and
  // 23:00-23:30 then falls within it and is refused.
  struct Caso {
    const char *inicio, *termino;
    bool aceito;
  } casos[] = {
      {"08:00", "10:00", true}, {"09:00", "11:00", false}, {"10:00", "12:00", true},
      {"22:00", "02:00", true}, {"23:00", "23:30", false},
  };
  for (const auto& c : casos) {
    const int antesEscolhas = escolhas, antesClientes = clientes(), antesMensagens = caixas.Textos().size();
    // One window for each case: a second opening of the editor finds the list empty.
    janelas = {{c.inicio, c.termino}};
    tela->miClienteReferencia->trigger();
    EXPECT_EQ(clientes(), antesClientes + (c.aceito ? 1 : 0)) << c.inicio;
    if (c.aceito) {
      EXPECT_EQ(escolhas, antesEscolhas + 1) << c.inicio;
      EXPECT_EQ(caixas.Textos().size(), antesMensagens) << c.inicio;
    } else {
      // The message, and the pick shown again (cancelled here at the editor).
      EXPECT_EQ(escolhas, antesEscolhas + 2) << c.inicio;
      ASSERT_EQ(caixas.Textos().size(), antesMensagens + 1) << c.inicio;
      EXPECT_EQ(caixas.Textos().back(), QString::fromUtf8("Esse cliente já existe no itinerário.\nClientes repetidos "
                                                          "não podem ter janelas de atedimento intercaladas."));
    }
  }
  // The stop added last, by the 22:00-02:00 case, just before the final stop, since the case after
  // it added nothing.
  const auto& novo = tela->Rota->Parada(tela->Rota->Quantidade() - 2);
  EXPECT_EQ(novo.Cor, "green");
  EXPECT_TRUE(novo.NaRota());
  EXPECT_EQ(novo.CidadeEstado, "SAO PAULO - SP");
  EXPECT_NE(novo.Latitude, 0);
}

// The radius is no part of the way driven, so changing it alone must not cost the route its legs.
TEST_F(TelaRoteirizadorMapa, EditarSoORaioMantemARoteirizacao) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_NO_FATAL_FAILURE(Roteirizar());
  tela->SelecionarPontoParada(101);
  tela->pmBrowserPopup();
  EXPECT_TRUE(tela->miEditar->isVisible());
  tela->MostrarEditor = [](cliente::roteirizacao::TfrmRoteirizadorParadaEdita& e) {
    // The editor has to come up filled from the stop selected by code, here 101.
    EXPECT_EQ(e.GetDescricao(), "CLIENTE 101");
    e.edtRaio->setText("250");
    return true;
  };
  tela->miEditar->trigger();
  EXPECT_EQ(tela->Rota->Parada(1).Raio, 250);
  EXPECT_TRUE(tela->Rota->Roteirizado);
  EXPECT_TRUE(tela->Rota->Parada(1).Roteirizado);
  // The page is told of the new radius without a new routing, so the circle on the map follows on
  // its own.
  EXPECT_TRUE(teste_cliente::Aguardar(
      [&] {
        for (const auto& v : Desenho()["paradas"].toArray())
          if (v.toObject()["codigo"].toInt() == 101) return v.toObject()["raio"].toDouble() == 250;
        return false;
      },
      30s));
  // A stay that does not read changes nothing.
  tela->MostrarEditor = [](cliente::roteirizacao::TfrmRoteirizadorParadaEdita& e) {
    e.edtPermanencia->setText("99:99");
    return true;
  };
  // The editor returns true here, as on OK, with a stay that is no time of day. The stop has to
  // keep the value it had and its leg.
  const double antes = tela->Rota->Parada(1).Permanencia;
  tela->miEditar->trigger();
  EXPECT_DOUBLE_EQ(tela->Rota->Parada(1).Permanencia, antes);
  EXPECT_TRUE(tela->Rota->Parada(1).Roteirizado);
}

TEST_F(TelaRoteirizadorMapa, ParadaNasCoordenadasDoMouse) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  Gateway().Responder("End", "rua:RUA DO SONO,numero:10,bairro:CENTRO,cidade:SAO PAULO,estado:SP");
  // Set directly, as if the mouse had last been at this point of the map.
  tela->PosicaoMouse = {-23.521, -46.61};
  tela->MostrarEditor = [](cliente::roteirizacao::TfrmRoteirizadorParadaEdita& e) {
    // By the time the editor is shown, the point has been turned into an address by the service
    // and its city looked up in the table; the state is then fixed.
    EXPECT_EQ(e.edtEndereco->text(), "RUA DO SONO");
    EXPECT_EQ(e.CodigoCidade, 1);
    EXPECT_FALSE(e.cmbEstados->isEnabled());
    e.SetDescricao("NOVA PARADA");
    return true;
  };
  tela->miCoordenadasMouse->trigger();
  const auto& p = tela->Rota->Parada(tela->Rota->Quantidade() - 2);
  EXPECT_EQ(p.Descricao, "NOVA PARADA");
  EXPECT_EQ(p.Cor, "blue");
  // Unlike a customer or a compulsory passage, a stop made from coordinates is added out of the
  // route and has to be put in by its own command.
  EXPECT_FALSE(p.NaRota());
  EXPECT_EQ(p.Endereco.rfind("RUA DO SONO, Nº: 10", 0), 0u) << p.Endereco;
  EXPECT_DOUBLE_EQ(p.Latitude, -23.521);
  // A found address: the stop at the candidate chosen, its line as the address.
  Gateway().Responder("Geo", "RUA A,10,-46.6,-23.5;RUA B,20,-46.7,-23.6;");
  // The candidates are street, number, longitude and latitude, each closed by a semicolon. Row 1
  // is the second one, so the stop goes to -23.6 / -46.7 with "RUA B, Nº: 20" as its address.
  tela->MostrarEditor = [](cliente::roteirizacao::TfrmRoteirizadorParadaEdita& e) {
    EXPECT_TRUE(e.ExigirEndereco);
    EXPECT_EQ(e.CodigoCidade, 1);
    e.SetDescricao("ENDERECO ACHADO");
    e.edtEndereco->setText("RUA");
    e.btnLocalizarClick();
    e.lstLocalizados->setCurrentRow(1);
    e.lstLocalizadosClick();
    return true;
  };
  tela->miLocalizarEndereco->trigger();
  const auto& a = tela->Rota->Parada(tela->Rota->Quantidade() - 2);
  EXPECT_EQ(a.Descricao, "ENDERECO ACHADO");
  EXPECT_EQ(a.Endereco, "RUA B, Nº: 20");
  EXPECT_DOUBLE_EQ(a.Latitude, -23.6);
  // The position used for routing starts out as the chosen candidate's own.
  EXPECT_DOUBLE_EQ(a.LongitudeRoteirizacao, -46.7);
  EXPECT_FALSE(a.NaRota());

  // A map service that fails: its message, nothing added.
  Gateway().Responder("End", "E:sem servico");
  const int n = tela->Rota->Quantidade();
  // The command still has the mouse position from above, so it is the service's answer alone that
  // stops it.
  tela->miCoordenadasMouse->trigger();
  EXPECT_EQ(tela->Rota->Quantidade(), n);
  ASSERT_FALSE(caixas.Textos().isEmpty());
  EXPECT_TRUE(caixas.Textos().back().startsWith("Falha na comunicação com o servidor MapLink\n"))
      << caixas.Textos().back().toStdString();
}

TEST_F(TelaRoteirizadorMapa, InstrucoesEscolhidasVoltamARotaEOkAsGrava) {
  ASSERT_NO_FATAL_FAILURE(Roteirizar2());
  tela->pmBrowserPopup();
  EXPECT_TRUE(tela->miInstrucoes->isVisible());
  tela->MostrarInstrucoes = [](cliente::roteirizacao::TfrmRelatorioInstrucoesItinerario& r) {
    EXPECT_EQ(r.grdInstrucoes->item(0, 1)->text().toStdString(), "INíCIO DA ROTA : CLIENTE 100");
    EXPECT_EQ(r.grdInstrucoes->item(1, 1)->text().toStdString(), "Siga ( 1.50 Km )");
    r.ClicarLinha(1, false);
    r.rdbSelecionados->setChecked(true);
    // setChecked() makes a button emit toggled but not clicked, so the click's handler is called
    // by hand.
    r.rdbSelecionadosClick();
    // One line and no "...": that row stands for lines left out between two marked ones, not for
    // those before or after.
    EXPECT_EQ(r.grdInstrucoes->rowCount(), 1);
    return true;
  };
  tela->miInstrucoes->trigger();
  EXPECT_TRUE(tela->Rota->Parada(0).Segmento->Ponto(0).Selecionado);
  EXPECT_FALSE(tela->Rota->Parada(0).Selecionado);
  tela->btnSalvar->click();
  auto& p = planejador.t.paradas;
  // The instructions follow the planner's current stop: once stop 100 is found, the loop below
  // meets its three rows and no others.
  ASSERT_TRUE(p.Localizar("CODIGO", {tabelas::Valor(100)}));
  std::vector<std::string> marcas;
  for (planejador.t.instrucoes.Primeiro(); !planejador.t.instrucoes.Eof(); planejador.t.instrucoes.Proximo())
    marcas.push_back(planejador.t.instrucoes.ValorCampo("POSICAO").ComoTexto() + ":" +
                     planejador.t.instrucoes.ValorCampo("SELECIONADO").ComoTexto());
  EXPECT_EQ(marcas, (std::vector<std::string>{"0:F", "1:T", "2:F"}));

  // The mark column's title marks every saved instruction row, then unmarks them; the planner's
  // current stop row stays.
  const auto salvas = [&] {
    std::string r;
    for (p.Primeiro(); !p.Eof(); p.Proximo())
      for (planejador.t.instrucoes.Primeiro(); !planejador.t.instrucoes.Eof(); planejador.t.instrucoes.Proximo())
        r += planejador.t.instrucoes.ValorCampo("SELECIONADO").ComoTexto();
    return r;
  };
  ASSERT_TRUE(p.Localizar("CODIGO", {tabelas::Valor(103)}));
  std::vector<std::string> depois;
  tela->MostrarInstrucoes = [&](cliente::roteirizacao::TfrmRelatorioInstrucoesItinerario& r) {
    r.grdInstrucoes->horizontalHeader()->sectionClicked(0);
    // Checked before salvas() runs, because that moves the very row being looked at.
    EXPECT_EQ(p.ValorCampo("CODIGO").ComoInteiro(), 103);
    depois.push_back(salvas());
    // Puts the current stop back before the second click, which is to start from the same place as
    // the first.
    EXPECT_TRUE(p.Localizar("CODIGO", {tabelas::Valor(103)}));
    r.TituloMarcaClick();
    depois.push_back(salvas());
    // The dialog's own lines are not changed.
    EXPECT_EQ(r.Instrucoes.Visiveis(true).size(), 1u);
    // A cancel, though the marks of the saved rows have already been changed: the column title
    // writes to the tables at once.
    return false;
  };
  tela->miInstrucoes->trigger();
  ASSERT_EQ(depois.size(), 2u);
  EXPECT_EQ(depois[0], std::string(depois[0].size(), 'T'));
  EXPECT_EQ(depois[1], std::string(depois[1].size(), 'F'));
  // Five header rows and two steps for each of four legs: 5 + 8 = 13. Without this the two
  // comparisons above would also hold for empty texts.
  EXPECT_EQ(depois[0].size(), 13u);
}

TEST_F(TelaRoteirizadorMapa, MouseSobreOMapaLhePassaOFoco) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  tela->activateWindow();
  // Keyboard focus goes to a widget only in the active window, so the test cannot start before the
  // window is.
  ASSERT_TRUE(QTest::qWaitForWindowActive(tela.get()));
  // The focus is put on a button first, so that finding it on the map later proves a change.
  tela->btnSalvar->setFocus();
  EXPECT_FALSE(Desenho()["focoNoMapa"].toBool());
  // The event is sent directly, so the result does not hang on where the real pointer is.
  QEnterEvent entrada(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
  QApplication::sendEvent(tela->wbGoogle, &entrada);
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Desenho()["focoNoMapa"].toBool(); }, 10s))
      << "the map element takes the focus";
  QWidget* foco = QApplication::focusWidget();
  // Qt WebEngine may give the focus to a widget inside the view, so either the view or one of its
  // descendants will do.
  EXPECT_TRUE(foco == tela->wbGoogle || tela->wbGoogle->isAncestorOf(foco)) << "the page holds the client's focus";
}

TEST_F(TelaRoteirizadorMapa, ImpressaoDasInstrucoesEscolhidas) {
  ASSERT_NO_FATAL_FAILURE(Roteirizar2());
  QStringList textos;
  const fs::path pdf = fs::path("/tmp/norvale-testes/rmap83") / "instrucoes.pdf";
  fs::create_directories(pdf.parent_path());
  // Takes the place of showing the print: the texts of page 1 are gathered and a PDF is made, so
  // the real drawing is run too.
  tela->ExibirImpressao = [&](cliente::IRelatorio& r) {
    ASSERT_GE(r.Paginas(), 1);
    for (const auto& t : r.Textos(1)) textos << t.Texto;
    cliente::GerarPDF(r, pdf);
  };
  int impressoes = 0;
  tela->MostrarInstrucoes = [&](cliente::roteirizacao::TfrmRelatorioInstrucoesItinerario& r) {
    // Nothing marked: the message, nothing printed.
    r.btnImprimirClick();
    // Lines 0 and 3 marked: in the marked view one "..." stands for 1 and 2.
    r.ClicarLinha(0, false);
    r.ClicarLinha(3, false);
    r.rdbSelecionados->setChecked(true);
    r.rdbSelecionadosClick();
    EXPECT_EQ(r.grdInstrucoes->rowCount(), 3);
    EXPECT_EQ(r.grdInstrucoes->item(1, 1)->text(), "...");
    r.btnImprimirClick();
    ++impressoes;
    return false;
  };
  tela->miInstrucoes->trigger();
  // Shows that the hook ran; otherwise its checks would have been skipped unnoticed.
  EXPECT_EQ(impressoes, 1);
  ASSERT_FALSE(caixas.Textos().isEmpty());
  EXPECT_EQ(caixas.Textos().front(), QString::fromUtf8(cliente::roteirizacao::kNenhumaInstrucao));
  for (const char* t : {"Instruções do Itinerário", "Itinerário: ROTA 83", "Operação: OPERACAO", "Veículo: VEICULO 83",
                        "INíCIO DA ROTA : CLIENTE 100", "...", "Parada 1 : CLIENTE 101"})
    EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t << " in " << textos.join("|").toStdString();
  EXPECT_TRUE(textos.contains("Pág. 01")) << textos.join("|").toStdString();
  EXPECT_TRUE(fs::exists(pdf));
  // Cancelled: the route's marks are as they were.
  EXPECT_FALSE(tela->Rota->Parada(0).Selecionado);
}

TEST_F(TelaRoteirizadorMapa, TrechosMarcadosPelaPaginaDesenhadosEApagados) {
  ASSERT_NO_FATAL_FAILURE(Roteirizar2());
  // The page marks from stop 0's first step to stop 1's first step.
  tela->MarcarTrechos(0, 0, 1, 0, true);
  EXPECT_TRUE(tela->Rota->Parada(0).Segmento->Ponto(0).Selecionado);
  // Going from one stop to the next passes over the header of stop 1, so that is marked as well as
  // the steps.
  EXPECT_TRUE(tela->Rota->Parada(1).Selecionado);
  tela->miMarcarTrechos->trigger();
  EXPECT_TRUE(tela->miMarcarTrechos->isChecked());
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Desenho()["trechos"].toInt() > 0; }, 30s));
  // The command is a toggle: the second trigger unchecks it, and the page must drop what it drew.
  tela->miMarcarTrechos->trigger();
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return Desenho()["trechos"].toInt() == 0; }, 30s));
}

TEST_F(TelaRoteirizadorMapa, ResumoDaRotaComAsFigurasDaRota) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_NO_FATAL_FAILURE(Roteirizar());
  cliente::roteirizacao::TResumoItinerario visto;
  QStringList textos;
  const fs::path pdf = fs::path("/tmp/norvale-testes/rmap83") / "resumo.pdf";
  fs::create_directories(pdf.parent_path());
  tela->ExibirImpressao = [&](cliente::IRelatorio& r) {
    ASSERT_GE(r.Paginas(), 1);
    for (const auto& t : r.Textos(1)) textos << t.Texto;
    cliente::GerarPDF(r, pdf);
  };
  tela->MostrarResumo = [&](cliente::roteirizacao::TfrmResumoItinerario& r) {
    // "Simulador" without a simulation is not printed.
    r.pgcResumo->setCurrentIndex(2);
    r.btnImprimirClick();
    EXPECT_TRUE(textos.isEmpty());
    r.pgcResumo->setCurrentIndex(1);
    r.btnImprimirClick();
    // Copied before the changes below, so the checks on `visto` see the figures as the screen
    // worked them out.
    visto = r.Figuras;
    r.Figuras.VelocidadeMediaSimulada = 30;
    r.Figuras.ConsumoMedio = 5;
    r.Figuras.PrecoCombustivel = 6.5;
    // Returning true hands the changed figures back to the route's vehicle; the three checks on
    // Veiculo() read them there.
    return true;
  };
  tela->miResumoRota->trigger();
  EXPECT_EQ(visto.Itinerario, "ROTA 83");
  EXPECT_EQ(visto.Veiculo, "VEICULO 83");
  EXPECT_EQ(visto.Categoria, 3);
  EXPECT_NEAR(visto.DistanciaTotal, 6.0, 1e-9);
  // Five stops in the route, none of a customer or reference point; ten minutes each.
  EXPECT_EQ(visto.ParadasLocalidades, 5);
  // Five stays of 600 s are 3000 s. Times are fractions of a day, hence the factor 86400.
  EXPECT_NEAR(visto.TempoParado * 86400, 3000, 1e-6);
  // Driving and standing have to add up to the whole, within a millionth of a second.
  EXPECT_NEAR((visto.TempoMovimento + visto.TempoParado - visto.TempoTotal) * 86400, 0, 1e-6);
  EXPECT_EQ(tela->Rota->Veiculo().VelocidadeMedia, 30);
  EXPECT_EQ(tela->VelocidadeMediaItinerario, 30);
  EXPECT_DOUBLE_EQ(tela->Rota->Veiculo().ConsumoMedio, 5);
  EXPECT_DOUBLE_EQ(tela->Rota->Veiculo().PrecoCombustivel, 6.5);
  ASSERT_FALSE(caixas.Textos().isEmpty());
  EXPECT_EQ(caixas.Textos().back(), QString::fromUtf8("Rota não Simulada"));
  for (const char* t : {"Itinerário", "Veículo: VEICULO 83", "Operação: OPERACAO", "Itinerário: ROTA 83 - Calibrador",
                        "Data: 15/03/2026", "Distância Total", "6.00 Km", "Em Localidades", "Pág. 01"})
    EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t << " in " << textos.join("|").toStdString();
}

// Local pages switched off: the screen opens, nothing is drawn, "&OK" still writes.
class TelaRoteirizadorMapaSemPaginas : public TelaRoteirizadorMapa {
protected:
  // Makes SetUp leave the pages uncopied and Abrir skip its waits, which could not end without a
  // page.
  bool Paginas() const override { return false; }
};
TESTE_CLI_COMPARTILHADA(TelaRoteirizadorMapaSemPaginas);

TEST_F(TelaRoteirizadorMapaSemPaginas, AbreNaoDesenhaEOkGrava) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  EXPECT_FALSE(tela->PaginaCarregada());
  EXPECT_TRUE(tela->lblCarregando->isVisible());
  // A call to the page gives no value at once, so code that would use the answer has to allow for
  // that.
  EXPECT_FALSE(tela->Chamar("desenho", "[]").has_value());
  tela->close();
  EXPECT_FALSE(tela->isVisible());
  // Closing wrote the route as "&OK" does: each in-route stop's header row.
  int cabecalhos = 0;
  for (const auto& l : planejador.t.Instrucoes()) cabecalhos += l.find(":0:") != std::string::npos;
  EXPECT_EQ(cabecalhos, 5);
}

}  // namespace

namespace {

// The customer or reference pick on the demo seed's customers and reference points of operation 1.
class EscolhaClienteReferencia : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_escolha_cliente_rota"; }
  bool PonteCompartilhada() const override { return true; }
  // The dialog is built after the login, as it works through the session's `dm`, and gets its
  // operation and type lists before any search.
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(EntrarComo("OPERADOR"));
    for (auto* t : {&tiposClientes, &tiposReferencias})
      teste_rota::Criar(*t, {{"CODIGO", tabelas::TipoCampo::Inteiro}, {"DESCRICAO", tabelas::TipoCampo::Texto}});
    for (auto [c, d] : {std::pair{20001, "RESIDENCIAL"}, {20002, "COMERCIAL"}, {20003, "GRANDE GERADOR"}}) {
      tiposClientes.Acrescentar();
      tiposClientes.DefinirValor("CODIGO", c);
      tiposClientes.DefinirValor("DESCRICAO", std::string(d));
      tiposClientes.Gravar();
    }
    dlg = std::make_unique<cliente::roteirizacao::TfrmNovoClienteReferenciaRota>(nullptr, *dm);
    dlg->DefinirOperacao(1);
    dlg->DefinirTipos(tiposClientes, tiposReferencias);
  }
  void TearDown() override {
    // The dialog refers to `dm`, so it goes before the base takes the session down.
    dlg.reset();
    Nucleo::TearDown();
  }
  void Filtrar(const QString& texto) {
    dlg->EdtFiltroNome->setText(texto);
    dlg->btnFiltrar->click();
  }
  std::vector<std::string> Linhas() {
    std::vector<std::string> r;
    auto& t = dlg->Exibida();
    // GetVisualizacao reads the current row, so the cursor is walked along and then put back on
    // the first. A test that calls OK afterwards without selecting a row thus gets the first one.
    for (t.Primeiro(); !t.Eof(); t.Proximo()) r.push_back(dlg->GetVisualizacao());
    t.Primeiro();
    return r;
  }

  tabelas::Tabela tiposClientes{"Roteirizador.TiposClientes"}, tiposReferencias{"Roteirizador.TiposReferencias"};
  std::unique_ptr<cliente::roteirizacao::TfrmNovoClienteReferenciaRota> dlg;
  teste_cliente::TRespondedor caixas{};
};
TESTE_CLI_COMPARTILHADA(EscolhaClienteReferencia);

TEST_F(EscolhaClienteReferencia, FiltroTipoEClienteEscolhido) {
  EXPECT_EQ(dlg->windowTitle(), "Inserir Cliente / Referencia");
  // An empty filter queries nothing, and OK asks for a choice.
  Filtrar("  ");
  // Blanks alone count as an empty filter.
  EXPECT_EQ(dlg->Consultas(), 0);
  dlg->btnSalvarClick();
  ASSERT_EQ(caixas.Textos().size(), 1);
  EXPECT_EQ(caixas.Textos()[0], "É necessário escolher um cliente ou uma referência.");

  Filtrar("SUPERMERCADO");
  EXPECT_EQ(dlg->Consultas(), 1);
  const auto linhas = Linhas();
  ASSERT_EQ(linhas.size(), 6u);
  for (const auto& l : linhas) EXPECT_NE(l.find(" - SUPERMERCADO "), std::string::npos) << l;
  EXPECT_EQ(linhas[0].rfind("CLI00", 0), 0u) << linhas[0];
  // The same text does not query again.
  Filtrar("SUPERMERCADO ");
  // The space at the end is dropped before the texts are compared, so this is the same search and
  // the rows already fetched serve again.
  EXPECT_EQ(dlg->Consultas(), 1);

  // A type keeps only its rows; the pattern is a bound parameter, a quote finds nothing.
  Filtrar("CO");
  const size_t todos = Linhas().size();
  // The entry is found by the type's code and not by its place in the list.
  dlg->cmbTipoClientes->setCurrentIndex(dlg->cmbTipoClientes->findData(20002));
  const auto comercio = Linhas();
  ASSERT_FALSE(comercio.empty());
  // Strictly fewer, so the type has really left rows out and the loop below is no empty proof.
  EXPECT_LT(comercio.size(), todos);
  for (const auto& l : comercio) EXPECT_NE(l.find("COMERCIO"), std::string::npos) << l;
  // Back to no type chosen; otherwise the type could be the reason why the next search finds
  // nothing.
  dlg->cmbTipoClientes->setCurrentIndex(0);
  Filtrar("' OR '1'='1");
  EXPECT_TRUE(Linhas().empty());

  Filtrar("SUPERMERCADO");
  dlg->grdDisponiveis->selectRow(1);
  dlg->btnSalvarClick();
  // 1 is QDialog's accepted result.
  EXPECT_EQ(dlg->result(), 1);
  EXPECT_EQ(dlg->GetTipo(), "C");
  EXPECT_EQ(dlg->GetCidadeUF(), "SAO PAULO - SP");
  // Row 1 in the grid is the second line of the same search made earlier, so the grid's order is
  // that of the table.
  EXPECT_EQ(dlg->GetVisualizacao(), linhas[1]);
  EXPECT_EQ(dlg->GetRaioSelecionado(), 50);
  EXPECT_NE(dlg->GetLatitude(), 0);
}

TEST_F(EscolhaClienteReferencia, ReferenciaSemPosicaoDeRoteirizacaoDaAPosicaoDela) {
  dlg->ModoVisualizacao = "R";
  dlg->SomenteReferencias();
  EXPECT_FALSE(dlg->tcTipos->isVisible());
  Filtrar("GARAGEM CENTRAL");
  ASSERT_EQ(Linhas(), (std::vector<std::string>{"GARAGEM CENTRAL"}));
  // No row is selected by hand: Linhas() left the cursor on the single row found, and that is what
  // OK takes.
  dlg->btnSalvarClick();
  EXPECT_EQ(dlg->GetTipo(), "R");
  EXPECT_DOUBLE_EQ(dlg->GetLatitude(), -23555000);
  // The point has no routing position of its own, so both coordinates fall back on its position.
  // They are in millionths of a degree: -23555000 is -23.555.
  EXPECT_DOUBLE_EQ(dlg->GetLatitudeRoteirizacao(), -23555000);
  EXPECT_DOUBLE_EQ(dlg->GetLongitudeRoteirizacao(), -46670000);
  EXPECT_EQ(dlg->GetEnderecoSelecionado(), "AVENIDA DAS NACOES");
  EXPECT_EQ(dlg->GetNumero(), 1500);
}

}  // namespace

namespace {

using cliente::roteirizacao::TfrmRoteirizadorParadaEdita;
using cliente::roteirizacao::TPontoLatLng;

// The stop editor on its page, its address search through the map gateway's stand-in.
class EditorParada : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_editor_parada_rota"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override { Gateway().ApontarServidor(pastaServidor / "PonteCliente.dat"); }
  // The page's folder is saved to the client's file before the login, and the editor is given its
  // point before it is shown, so each test begins with that point on its way to a loaded page.
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    Gateway().Mudo = false;
    fs::remove_all(pasta / "paginas");
    fs::copy(NORVALE_PASTA_PAGINAS, pasta / "paginas", fs::copy_options::recursive);
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
    dat.Salvar();
    ASSERT_TRUE(EntrarComo("OPERADOR"));
    ed = std::make_unique<TfrmRoteirizadorParadaEdita>(nullptr, *dm);
    // Handed over before the page is up: kept and sent when it is.
    ed->DefinirPonto(std::make_unique<TPontoLatLng>(-23.55, -46.63, -23.551, -46.631));
    EXPECT_TRUE(ed->ComandoPendente.has_value());
    ed->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return ed->PaginaCarregada(); }, 60s));
  }
  void TearDown() override {
    // The search test ends with the gateway silent, and the gateway is shared with the other
    // suites.
    Gateway().Mudo = false;
    ed.reset();
    Nucleo::TearDown();
  }
  // The page's own view of the editor: the stop, its routing position and the address found, each
  // as latitude and longitude.
  QJsonObject Estado() {
    auto f = ed->wbGoogle->Chamar("estadoParada", "[]");
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s));
    return QJsonDocument::fromJson(f.result().toUtf8()).object();
  }
  void EscolherSaoPaulo() {
    // The state comes first, then the city within it. Both are looked up by their text, so the
    // order of the lists does not matter.
    ed->cmbEstados->setCurrentIndex(ed->cmbEstados->findText("SP"));
    ed->cmbCidades->setCurrentIndex(ed->cmbCidades->findText(QString::fromUtf8("São Paulo")));
  }

  std::unique_ptr<TfrmRoteirizadorParadaEdita> ed;
  teste_cliente::TRespondedor caixas{};
};
TESTE_CLI_COMPARTILHADA(EditorParada);

TEST_F(EditorParada, PontoPendenteEnderecoBuscadoEMarcadoNaPagina) {
  EXPECT_EQ(ed->windowTitle(), "Configurando Entrega/Coleta");
  // The page may be up before the command is carried out there, so the test waits for the point
  // itself.
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return Estado()["parada"].isArray(); }, 30s));
  EXPECT_EQ(Estado()["parada"].toArray(), (QJsonArray{-23.55, -46.63}));
  EXPECT_EQ(Estado()["roteirizacao"].toArray(), (QJsonArray{-23.551, -46.631}));
  EXPECT_FALSE(ed->ComandoPendente.has_value());
  // The routing position dragged on the page.
  ed->ReposicionarPonto(-23.56, -46.64);
  // Dragging moves the routing position, as number and as text; the stop itself stays at -23.55.
  EXPECT_DOUBLE_EQ(ed->Ponto->LatitudeRoteirizacao, -23.56);
  EXPECT_EQ(ed->Ponto->TextoLongitudeRoteirizacao, "-46.64");
  EXPECT_DOUBLE_EQ(ed->Ponto->Latitude, -23.55);

  // The search's checks, then two candidates listed and the first marked.
  ed->btnLocalizarClick();
  EscolherSaoPaulo();
  // The state is chosen now and the address is still empty, so this click gets as far as the
  // second check. Neither click sends a search.
  ed->btnLocalizarClick();
  ASSERT_EQ(caixas.Textos().size(), 2);
  EXPECT_EQ(caixas.Textos()[0], "Escolha o Estado onde será realizada a pesquisa.");
  EXPECT_EQ(caixas.Textos()[1], "Informe o Endereço a ser pesquisado.");
  Gateway().Responder("Geo", "RUA A,10,-46.6,-23.5;RUA A,20,-46.7,-23.6;");
  ed->edtEndereco->setText("RUA Á");
  ed->edtNumero->setText("10");
  ed->btnLocalizarClick();
  // The accent typed is gone from the request: RUA Á is sent as RUA A.
  EXPECT_NE(Gateway().Pedidos().back().Payload.find("RUA A"), std::string::npos) << Gateway().Pedidos().back().Payload;
  ASSERT_EQ(ed->lstLocalizados->count(), 2);
  EXPECT_EQ(ed->lstLocalizados->item(0)->text(), QString::fromUtf8("RUA A, Nº: 10"));
  EXPECT_EQ(ed->lstLocalizados->item(1)->text(), QString::fromUtf8("RUA A, Nº: 20"));
  EXPECT_EQ(ed->CidadeEstado, "São Paulo - SP");
  ed->lstLocalizados->setCurrentRow(1);
  ed->lstLocalizadosClick();
  // The service gives longitude before latitude, so "-46.7,-23.6" has to end up the other way
  // round in the point and in the page's pair below.
  EXPECT_DOUBLE_EQ(ed->Ponto->Latitude, -23.6);
  EXPECT_DOUBLE_EQ(ed->Ponto->Longitude, -46.7);
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return Estado()["endereco"].toArray() == QJsonArray{-23.6, -46.7}; }, 30s));
  // With the address required, GetEndereco gives the line of the candidate chosen, not the text
  // typed in the field.
  ed->ExigirEndereco = true;
  EXPECT_EQ(ed->GetEndereco(), "RUA A, Nº: 20");
  const fs::path dir = fs::path("/tmp/norvale-testes/rmap83");
  fs::create_directories(dir);
  ed->grab().save(QString::fromStdString((dir / "editor_parada.png").string()));

  // A service that does not answer.
  Gateway().Mudo = true;
  ed->btnLocalizarClick();
  ASSERT_EQ(caixas.Textos().size(), 3);
  EXPECT_TRUE(caixas.Textos()[2].startsWith("Falha na comunicação com o servidor MapLink\nE:"))
      << caixas.Textos()[2].toStdString();
}

TEST_F(EditorParada, ConferenciasEHorarios) {
  // Each row has one fault and is right up to it, so each check is reached in turn; the last row
  // passes them all.
  struct Caso {
    const char* descricao;
    const char* permanencia;
    const char* raio;
    const char* inicio;
    const char* termino;
    const char* mensagem;  // "" accepted
  } casos[] = {
      {"", "00:10", "100", "08:00", "10:00", "O campo \"Descrição\" deve ser preenchido."},
      {"CLIENTE", "99:99", "100", "08:00", "10:00", "Permanência está em formato inválido."},
      {"CLIENTE", "00:10", "", "08:00", "10:00", "É necessário preencher o raio"},
      {"CLIENTE", "00:10", "100", "", "10:00", "É necessário preencher o horário de atendimento."},
      {"CLIENTE", "00:10", "100", "25:00", "10:00", "Janela de atendimento está em formato inválido."},
      {"CLIENTE", "00:10", "100", "08:00", "10:00", ""},
  };
  for (const auto& c : casos) {
    // The result is put back to 0, so that a refused save can be told from an accepted one.
    ed->setResult(0);
    ed->edtDescricao->setText(QString::fromUtf8(c.descricao));
    ed->edtPermanencia->setText(c.permanencia);
    ed->edtRaio->setText(c.raio);
    ed->edtJanelaInicio->setText(c.inicio);
    ed->edtJanelaTermino->setText(c.termino);
    const int antes = static_cast<int>(caixas.Textos().size());
    ed->btnSalvarClick();
    // Looks at the first character: for an empty text it is the closing zero, which reads as
    // false.
    if (*c.mensagem) {
      ASSERT_EQ(caixas.Textos().size(), antes + 1) << c.mensagem;
      EXPECT_EQ(caixas.Textos().back().toStdString(), c.mensagem);
      EXPECT_EQ(ed->result(), 0) << c.mensagem;
    } else {
      EXPECT_EQ(caixas.Textos().size(), antes);
      EXPECT_EQ(ed->result(), 1);
    }
  }
  // Departure 01:10 after an arrival at 23:40 is a stay of 01:30; a stay typed moves the departure.
  ed->show();
  // The arrival is at 23:40. A departure at 01:10 is earlier on the clock and so belongs to the
  // next day: 20 minutes to midnight and 70 after it make 01:30.
  ed->SetChegada(plataforma::CodificarDataHora(2026, 3, 15, 23, 40, 0));
  ed->SetSaida(plataforma::CodificarDataHora(2026, 3, 16, 0, 0, 0));
  ed->edtHoraSaida->setText("01:10");
  ed->edtHoraSaidaChange();
  EXPECT_EQ(ed->edtPermanencia->text(), "01:30");
  ed->edtPermanencia->setText("00:30");
  // The other way round: 23:40 and a stay of 00:30 give 00:10, past midnight again.
  ed->edtPermanenciaChange();
  EXPECT_EQ(ed->edtHoraSaida->text(), "00:10");
  // A window typed with its end earlier: leaving the start sets the end to it.
  ed->edtJanelaInicio->setText("18:00");
  ed->edtJanelaTermino->setText("08:00");
  // The end follows the start when it would come before it: 08:00 becomes 18:00.
  ed->edtJanelaInicioExit();
  EXPECT_EQ(ed->edtJanelaTermino->text(), "18:00");
  // The address read back, the city by name, and the reset.
  ed->ExigirEndereco = false;
  ed->edtEndereco->clear();
  EXPECT_EQ(ed->GetEndereco(), "");
  ed->SetEndereco("RUA X, Nº: 12");
  // Only the beginning is compared, as GetEndereco may add further parts after the number.
  EXPECT_EQ(ed->GetEndereco().rfind("RUA X, Nº: 12", 0), 0u) << ed->GetEndereco();
  ed->DefinirCidadePorNome("CIDADE QUE NAO EXISTE");
  // An unknown name clears city and state together, so no former choice is left behind.
  EXPECT_EQ(ed->CodigoCidade, 0);
  EXPECT_EQ(ed->CodigoEstado, 0);
  ed->DefinirCidadePorNome("são paulo");
  EXPECT_EQ(ed->CodigoCidade, 1);
  EXPECT_EQ(ed->CodigoEstado, 25);
  ed->DefinirCidadeMaisProxima(TPontoLatLng(-23.55, -46.63));
  EXPECT_EQ(ed->CodigoCidade, 1);
  ed->Limpar();
  EXPECT_EQ(ed->edtRaio->text(), "100");
  EXPECT_EQ(ed->CodigoCidade, 0);
  EXPECT_FALSE(ed->Ponto);
  // The reset reaches the page too, a little later, so it is waited for.
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return Estado()["parada"].isNull(); }, 30s));
}

}  // namespace

namespace {

// The instructions grid: the current line as the Shift range's anchor, Enter as a click, the focus
// taken when the mouse comes over it (no server).
TEST(InstrucoesItinerarioGrade, LinhaAtualEAncoraEnterClicaEMouseDaOFoco) {
  // Built without parent or session: the lines are put in directly, and FormShow fills the grid
  // from them without the window being shown.
  cliente::roteirizacao::TfrmRelatorioInstrucoesItinerario r(nullptr);
  for (int i = 0; i < 10; ++i) {
    cliente::roteirizacao::TLinhaInstrucao l;
    l.Posicao = i;
    l.Instrucao = "PASSO " + std::to_string(i);
    r.Instrucoes.Linhas().push_back(l);
  }
  r.FormShow();
  ASSERT_EQ(r.grdInstrucoes->rowCount(), 10);
  // One character for each line, X when marked, so a whole state can be compared at a glance.
  const auto marcadas = [&] {
    std::string m;
    for (const auto& l : r.Instrucoes.Linhas()) m += l.Selecionado ? 'X' : '.';
    return m;
  };
  // Moving to a line (keys, scrolling) makes it the anchor: a Shift click on 6 marks 3 to 6.
  r.grdInstrucoes->setCurrentCell(3, 1);
  EXPECT_EQ(r.Instrucoes.UltimaPosicao, 3);
  r.ClicarLinha(6, true);
  EXPECT_EQ(marcadas(), "...XXXX...");
  // A Shift click's own move (Shift and the left button held) leaves the anchor.
  r.LinhaAtual(8, true, true);
  EXPECT_EQ(r.Instrucoes.UltimaPosicao, 6);
  r.LinhaAtual(8, true, false);
  EXPECT_EQ(r.Instrucoes.UltimaPosicao, 8);
  // Filling the grid again moves no anchor.
  r.Instrucoes.UltimaPosicao = 2;
  // Refilling can make the grid change its current line, which must not be taken for a move by the
  // user.
  r.Mostrar();
  EXPECT_EQ(r.Instrucoes.UltimaPosicao, 2);

  // Enter on a mark cell is a click on it.
  r.show();
  r.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&r));
  r.grdInstrucoes->setCurrentCell(1, 0);
  QTest::keyClick(r.grdInstrucoes, Qt::Key_Return);
  EXPECT_EQ(marcadas(), ".X.XXXX...");

  // The mouse over the grid gives it the focus.
  r.btnImprimir->setFocus();
  ASSERT_FALSE(r.grdInstrucoes->hasFocus());
  QEnterEvent entrada(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  // Sent to the viewport, the inner widget on which a Qt item view receives its mouse events; the
  // focus has to end up on the grid itself.
  QApplication::sendEvent(r.grdInstrucoes->viewport(), &entrada);
  EXPECT_TRUE(r.grdInstrucoes->hasFocus());
}

}  // namespace
