// The history store as a program on a loop, reached through a private broker as the AVL server,
// the application server and the outside consumers reach it.
#include <asio/post.hpp>

#include <algorithm>
#include <fstream>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/historico/uDMPrincipal.h"
#include "tests/servidores/historico/suporte_historico.h"
#include "tests/suporte/hex.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/programa_servidor.h"

namespace {

using namespace teste_hist;
using namespace plataforma;
using plataforma::stomp::ClienteStomp;

// Fixture that runs the store's data module on the loop of `laco`, over an embedded database
// seeded anew for the test. STOMP clients play the programs around it: `envio` publishes packets
// and `pares` holds one listener per topic the tests read. A test sends a message, then waits for
// its effect in the rows read through `banco`, in a listener or in the log files, because the
// store works on its own time and no call returns its result.
class GravadorHistorico : public teste::SuiteComBroker<GravadorHistorico> {
protected:
  void SetUp() override {
    DBDispositivos_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    ServidorTramix_Intf::Registrar();
    // The running test's name keys the folder, the database and the broker identifier set below,
    // so two tests of this suite do not meet in any of the three.
    const std::string nome = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    pasta = teste::PastaTemporaria(nome);
    config::DefinirPastaPrograma(pasta);
    arquivo = teste::NovoBancoEmbarcado(nome);
    teste::Semear(arquivo.string());
    dbd::TConfigBanco cb;
    cb.TextoConexao = teste::TextoConexaoEmbarcado(arquivo);
    banco = dbd::CriarDatabase(cb, nullptr);
    // The store reads its own connection text from this file, while `banco` above is the test's
    // separate connection to the same database. Rows are therefore checked from outside the store,
    // after it has committed them.
    teste::GravarArquivo(pasta / "GravadorHistorico.con",
                         teste::TextoConexaoDoPrograma(cb.TextoConexao, "GravadorHistorico"));
    config::ArquivoIni dat(pasta / "GravadorHistorico.dat");
    teste::GravarActiveMQ(dat, Broker().ArquivoCredenciais(), Broker().Porta());
    dat.GravarTexto("ActiveMQ", "Identificador", "DBDispositivosHistorico_" + nome);
    // Several tests take log lines as their evidence, so the level is written before the store
    // starts.
    dat.GravarTexto("Log", "Level", "stDebug");
    dat.Salvar();
    config::ArquivoIni hab(pasta / "ConfigNorvaleServers.dat");
    hab.GravarTexto("HABILITADO", "ENVIO_HISTORICOS", "T");
    hab.Salvar();
    // The technology's download template.
    teste::Executar(*banco,
                    "INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, RESPOSTACOMANDO, "
                    "TIMEOUT_RECONEXAO, APAGADO, INATIVO) SELECT FIRST 1 9001, TD.CODIGO, 'BH', 'BHR', '00:05', 'F', "
                    "'F' FROM TIPOS_DISPOSITIVOS TD JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA WHERE "
                    "T.IDENTIFICADOR = '10' AND TD.RASTREADOR = 'T'");
    // A topic hands a message to the subscribers present when it is published and keeps none for
    // later ones. These listeners are therefore connected before the store starts, and a test may
    // read them well after the event.
    for (auto* t :
         {"ServidorProcessos", "Bridge.HistoricosRastreamento", "HistoricoStatusColeta", "DBClient", "Resposta"})
      pares[t] = Par(t);
    envio = Par("Envio");
    hist::TOpcoesDM o;
    o.Pasta = pasta;
    // The first step comes after 10 ms, so the wait at the end of SetUp does not sit through a
    // longer start delay.
    o.PrimeiroPasso = std::chrono::milliseconds(10);
    dm = std::make_unique<hist::TdmPrincipal>(laco.Io(), o);
    // `Iniciar` is posted rather than called, so it runs where the loop runs its handlers and not
    // on the test's thread. `Parar` goes the same way in TearDown, through `laco.Executar`.
    asio::post(laco.Io(), [this] { dm->Iniciar(); });
    // One step done and the broker management started are both required. A packet published before
    // the store listens on its topic could be lost, and the test would then fail for a reason of
    // its own.
    ASSERT_TRUE(teste::Esperar([&] { return dm->Passos() > 0 && dm->Gerente().GerenciamentoIniciado(); }, 30s));
  }
  void TearDown() override {
    // GoogleTest runs TearDown even when an ASSERT in SetUp fails, so `dm` may still be null here.
    // The store is stopped on the loop first and destroyed afterwards, before the listeners and
    // the database connection go.
    if (dm) laco.Executar([&] { dm->Parar(); });
    dm.reset();
    pares.clear();
    banco.reset();
    // The program folder is set for the whole process, so it is cleared for the next test instead
    // of being left on this one's directory.
    config::DefinirPastaPrograma({});
  }
  // Logs in as `usuario` and subscribes below the shared prefix: `Par("DBClient")` listens on
  // /topic/norvale.DBClient. The broker user matters to the tests that send as "supervisao", since
  // the store treats a message according to who sent it.
  std::unique_ptr<ClienteStomp> Par(const std::string& topico, const std::string& usuario = "norvale") {
    const auto cred = Broker().Credenciais(usuario);
    auto c = std::make_unique<ClienteStomp>();
    c->Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha);
    c->Inscrever("/topic/norvale." + topico, std::chrono::milliseconds(5000));
    return c;
  }
  // The `Funcao` header selects the operation that the store runs on the body. Answers go to the
  // topic in `TopicoResposta`, which is the one `pares["Resposta"]` listens to.
  void Enviar(ClienteStomp& c, const std::string& funcao, const std::string& corpo) {
    c.Enviar("/topic/norvale.DBDispositivosHistorico",
             {{"Sender", "Resposta"}, {"Funcao", funcao}, {"TopicoResposta", "Resposta"}}, corpo);
  }
  // Sends a packet as `envio`, or through `c` when the test needs another broker user. The names
  // and the values below are parallel lists, so an entry added to one needs its partner at the
  // same position in the other. The two point lists are passed by address and must outlive the
  // call.
  void EnviarPacote(const THistoricoRastreamento& p, ClienteStomp* c = nullptr) {
    const auto corpo = ArraysToString(
        {"IdPacotes", "CodPendencia", "NumeroSerie", "Dispositivo", "Tecnologia", "TipoBaixa", "Versao"},
        {contrato::Variant(p.IDPacotes), contrato::Variant(p.CodPendencia), contrato::Variant(p.NumeroSerie),
         contrato::Variant(p.Dispositivo), contrato::Variant(p.Tecnologia), contrato::Variant(p.TipoBaixa),
         contrato::Variant(p.Versao)},
        {"Pontos", "UltimaPosicaoConhecida"}, {&p.GetPontosLista(), &p.GetUltimaPosicaoConhecida()}, false);
    Enviar(c ? *c : *envio, "InserirBaixaRastreamento", corpo);
  }
  // Bodies of `funcao` received on `topico` within `espera`, collected until `n` came.
  std::vector<std::string> Receber(const std::string& topico, const std::string& funcao, size_t n,
                                   std::chrono::milliseconds espera = 20s) {
    // May return fewer than `n` bodies when the time runs out, so callers check the size before
    // indexing. `topico` must be one of the five that SetUp put in `pares`, since indexing the map
    // with another name would create a null client.
    std::vector<std::string> r;
    const auto fim = std::chrono::steady_clock::now() + espera;
    while (r.size() < n && std::chrono::steady_clock::now() < fim) {
      // Waits in slices of 200 ms so that the deadline is looked at between them. A message with
      // another `Funcao` is taken from the topic and dropped, so a later call cannot find it
      // again.
      auto q = pares[topico]->Receber(std::chrono::milliseconds(200));
      if (q && q->Comando == "MESSAGE" && q->Cabecalho("Funcao") == funcao) r.push_back(q->Corpo);
    }
    return r;
  }
  int64_t Contar(const std::string& sql) { return teste::Contar(*banco, sql); }
  // `Contar` returns the first number of a query, so here it fetches the key of the device rather
  // than a count. The serial has to be one that the seed created.
  int64_t Dispositivo(const std::string& ns) {
    return Contar("SELECT CODIGO FROM DISPOSITIVOS WHERE NUMERO_SERIE = '" + ns + "'");
  }
  std::string LogPrincipal() { return teste_msg::LerLogs(pasta / "Logs" / "DBDispositivosHistorico"); }

  std::filesystem::path pasta, arquivo;
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
  // Declared before `dm`, which holds a reference to its io context. Members are destroyed in
  // reverse order, so the loop outlives the store even without TearDown.
  teste::LacoPrincipal laco;
  std::unique_ptr<hist::TdmPrincipal> dm;
  std::map<std::string, std::unique_ptr<ClienteStomp>> pares;
  std::unique_ptr<ClienteStomp> envio;
};

TEST_F(GravadorHistorico, PacoteGravadoNotificaProcessosEEncaminhaHistorico) {
  const std::string ns = "N0000011";
  const auto disp = Dispositivo(ns);
  // With 41 as the last periodic packet, packet 42 is the next in sequence. The store sees no gap,
  // which the checks at the end of the test rely on.
  teste::Executar(*banco, fmt::format("UPDATE DISPOSITIVOS_INFO_HISTORICOS SET ULTIMO_PACOTE_PERIODICO = 41 WHERE "
                                      "CODIGODISPOSITIVO = {}",
                                      disp));
  const TDateTime t0 = CodificarDataHora(2026, 12, 1, 12, 0, 0);
  auto p = NovoPacote(ns, 42, 1);
  // Times are counted in days, so 1.0 / 1440 is one minute: the three points fall at 12:00, 12:01
  // and 12:02. The first one alone carries a tag.
  NovoPonto(*p, t0, -23000000, -46000000).GetRFIDs().Add("TAG-1");
  NovoPonto(*p, t0 + 1.0 / 1440, -23000100, -46000000);
  NovoPonto(*p, t0 + 2.0 / 1440, -23000200, -46000000);
  EnviarPacote(*p);
  const std::string rh = fmt::format("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO WHERE CODIGODISPOSITIVO = {}", disp);
  ASSERT_TRUE(teste::Esperar([&] { return Contar(rh) == 3; }, 30s));
  const auto avisos = Receber("ServidorProcessos", "NotificarTerminoComandoBaixaHistorico", 1);
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_NE(avisos[0].find(fmt::format("\"CodigoDispositivo\":{}", disp)), std::string::npos) << avisos[0];
  const auto bridge = Receber("Bridge.HistoricosRastreamento", "recebeHistoricos", 1);
  ASSERT_EQ(bridge.size(), 1u);
  // The bridge gets the newest point, 12:02:00, together with the tag read at the first one.
  EXPECT_NE(bridge[0].find("\"2026-12-01 12:02:00\""), std::string::npos) << bridge[0];
  EXPECT_NE(bridge[0].find("TAG-1"), std::string::npos);
  const auto feeder = Receber("HistoricoStatusColeta", "ReceberHistoricos", 1);
  ASSERT_EQ(feeder.size(), 1u);
  // The feeder's message names the vehicle but leaves out the newest point, 12:02:00, which the
  // bridge did receive. This difference between the two messages is intended, so a change that
  // builds both from one list would fail here.
  EXPECT_EQ(feeder[0].find("\"2026-12-01 12:02:00\""), std::string::npos) << feeder[0];
  EXPECT_NE(feeder[0].find(ns), std::string::npos);

  // The same packet delivered again (the tunnel had not acknowledged it): nothing stored, no
  // download asked, and the next packet is stored.
  EnviarPacote(*p);
  // The vehicle has a log folder of its own, named after the serial, below the store's folder. The
  // lambda reads it anew at each call because the store is still writing.
  const auto logVeiculo = [&] { return teste_msg::LerLogs(pasta / "Logs" / "DBDispositivosHistorico" / ns); };
  ASSERT_TRUE(teste::Esperar([&] { return logVeiculo().find("Pacote repetido") != std::string::npos; }, 30s))
      << logVeiculo();
  // Packet 43 follows 42 directly, so the repeat in between must not have moved the sequence. Its
  // point at 12:03 brings the count from 3 to 4; a stored repeat would have gone past that number.
  auto q = NovoPacote(ns, 43, 1);
  NovoPonto(*q, t0 + 3.0 / 1440, -23000300, -46000000);
  EnviarPacote(*q);
  ASSERT_TRUE(teste::Esperar([&] { return Contar(rh) == 4; }, 30s)) << logVeiculo();
  EXPECT_EQ(Contar(fmt::format(
                "SELECT ULTIMO_PACOTE_PERIODICO FROM DISPOSITIVOS_INFO_HISTORICOS WHERE CODIGODISPOSITIVO = {}", disp)),
            43);
  EXPECT_EQ(logVeiculo().find("GerarBaixaHistorico"), std::string::npos) << logVeiculo();
  // An empty result takes the full 2 seconds, which is the time given to an unwanted command to
  // show up.
  EXPECT_TRUE(Receber("DBClient", "EnviarComandosDispositivo", 1, 2s).empty());
}

// Tags read at a point carry the unit's bytes as Windows-1252 text; 0x80-0x9F are the bytes that
// text maps outside Latin-1, five of them (81, 8D, 8F, 90, 9D) to code points Windows-1252 leaves
// undefined. The stored row gives every tag back byte for byte.
TEST_F(GravadorHistorico, EtiquetaRFIDComBytesAltosGravadaComoEnviada) {
  const std::string ns = "N0000018";
  const auto disp = Dispositivo(ns);
  // Four tags of nine bytes: the 32 values from 80 to 9F, then the letters ABCD to fill the last
  // one. They are listed in ascending byte order, which the comparison at the end depends on.
  const std::vector<std::string> etiquetas = {
      teste::Hex("80 81 82 83 84 85 86 87 88"), teste::Hex("89 8A 8B 8C 8D 8E 8F 90 91"),
      teste::Hex("92 93 94 95 96 97 98 99 9A"), teste::Hex("9B 9C 9D 9E 9F 41 42 43 44")};
  auto p = NovoPacote(ns, 1, 1, true);
  auto& pt = NovoPonto(*p, CodificarDataHora(2026, 12, 1, 12, 0, 0), -23000000, -46000000);
  // The packet travels as JSON text, so the raw bytes are turned into UTF-8 here and turned back
  // when the rows are read. Both directions must agree on the five undefined bytes for the round
  // trip to hold.
  for (auto& e : etiquetas) pt.GetRFIDs().Add(Cp1252ParaUtf8(e));
  EnviarPacote(*p);
  const std::string rh = fmt::format("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO WHERE CODIGODISPOSITIVO = {}", disp);
  ASSERT_TRUE(teste::Esperar([&] { return Contar(rh) == 1; }, 30s)) << LogPrincipal();
  std::vector<std::string> gravadas;
  {
    // The read has its own transaction, opened after the row was seen, so the tags written with
    // the point are visible to it. The block ends command and transaction before the comparison.
    plataforma::bd::TTransacao t(*banco);
    plataforma::bd::TComando q(t, fmt::format("SELECT R.RFID FROM RASTREAMENTO_HISTORICO_RFID R JOIN "
                                              "RASTREAMENTO_HISTORICO H ON H.CODIGO = "
                                              "R.CODIGO_RASTREAMENTO_HISTORICO WHERE H.CODIGODISPOSITIVO = {}",
                                              disp));
    q.Executar();
    while (q.Proximo()) gravadas.push_back(Utf8ParaCp1252(q.Campo(0u).AsString()));
    t.Commit();
  }
  // The query gives no order, so the tags are sorted. `std::string` compares its characters as
  // unsigned bytes, so the tags starting with 80, 89, 92 and 9B come out in the order of
  // `etiquetas`, whether or not `char` is signed.
  std::sort(gravadas.begin(), gravadas.end());
  // Fatal on purpose: the loop below indexes both vectors with the same `i`.
  ASSERT_EQ(gravadas.size(), etiquetas.size());
  for (size_t i = 0; i < etiquetas.size(); ++i)
    EXPECT_EQ(gravadas[i], etiquetas[i]) << teste::ParaHex(gravadas[i]) << " / " << teste::ParaHex(etiquetas[i]);
}

// Command keys past 2^31 (the generator of a fleet's commands gets there): the finish opens the gate
// under the whole key of the command, and the download answering it is stored with that key.
TEST_F(GravadorHistorico, LacunaPedeUmaBaixaAteAUnidadeTerminarAAnterior) {
  const std::string ns = "N0000012";
  const auto disp = Dispositivo(ns);
  // With 5 as the last periodic packet, packet 7 skips number 6 and is a gap.
  teste::Executar(*banco, fmt::format("UPDATE DISPOSITIVOS_INFO_HISTORICOS SET ULTIMO_PACOTE_PERIODICO = 5 WHERE "
                                      "CODIGODISPOSITIVO = {}",
                                      disp));
  // 3000000000 is above 2147483647, the largest signed 32-bit value. A key cut to 32 bits anywhere
  // on the way would turn into -1294967296 and would no longer match.
  teste::Executar(*banco, "ALTER SEQUENCE GEN_COMANDOS_DISPOSITIVOS RESTART WITH 3000000000");
  // The key the application server gives the download command it queues: taken after the gate's.
  const int64_t comando = 3000000010;
  const TDateTime t0 = CodificarDataHora(2026, 12, 1, 12, 0, 0);
  // Sends a one-point packet whose number also sets its time: `lacuna(7)` gives a point at 12:07.
  // Different packets thus never share a point time.
  auto lacuna = [&](int id) {
    auto p = NovoPacote(ns, id, 0);
    NovoPonto(*p, t0 + id / 1440.0, -23000000, -46000000);
    EnviarPacote(*p);
  };
  size_t comandos = 0;
  std::string corpo;
  // Adds to the running total `comandos` and keeps the last body in `corpo`. It returns on the
  // first matching message, so the 20 seconds are a limit and not a fixed delay.
  auto contar = [&](std::chrono::milliseconds espera) {
    for (auto& c : Receber("DBClient", "EnviarComandosDispositivo", 1, espera)) {
      comandos += teste_msg::ContarOcorrencias(c, "\"RespostaComando\":\"BHR\"");
      corpo = c;
    }
  };
  lacuna(7);
  contar(20s);
  ASSERT_EQ(comandos, 1u);
  EXPECT_NE(corpo.find("Baixa Histórico - Falta de Pacote Periódico"), std::string::npos) << corpo;
  // The body is raw JSON, in which the slash is written as \/, so the search text has to carry the
  // backslashes too.
  EXPECT_NE(corpo.find("DataInicial=01\\/01\\/2000 00:00"), std::string::npos) << corpo;
  // Another gap within the template's 5 minutes: refused by the gate.
  lacuna(9);
  ASSERT_TRUE(teste::Esperar(
      [&] {
        return teste_msg::ContarOcorrencias(teste_msg::LerLogs(pasta / "Logs" / "DBDispositivosHistorico"),
                                            "BaixaHistorico[" + ns + "].Copiar Comando") >= 1;
      },
      30s));
  // The unit reports the download finished: the gate opens.
  auto ciclos = [&] {
    return teste_msg::ContarOcorrencias(teste_msg::LerLogs(pasta / "Logs" / "DBDispositivosHistorico"),
                                        "ListaComandos.Count=0");
  };
  // The count is taken before the finish is sent. Waiting for it to grow shows that the command
  // worker logged an empty list once more, so the next gap is not sent ahead of the finish.
  const size_t antes = ciclos();
  // The key goes out as a bare JSON number, 3000000010, and has to be read whole to match the
  // command that closed the gate.
  Enviar(*envio, "NotificarFinalizacaoBHR",
         R"({"NumeroSerie":")" + ns + R"(","CodigoComando":)" + std::to_string(comando) + "}");
  ASSERT_TRUE(teste::Esperar([&] { return ciclos() > antes; }, 30s));
  lacuna(11);
  contar(20s);
  // The total is one command for packet 7 and one for packet 11.
  EXPECT_EQ(comandos, 2u);
  // The download answering the command: its point keeps the command's key, and the gap packets
  // themselves are not stored.
  auto baixa = NovoPacote(ns, 1, 1, true);
  // The answer is tied to its command through this field, which the store writes to
  // CODIGO_PENDENCIA.
  baixa->CodPendencia = comando;
  NovoPonto(*baixa, t0, -23000000, -46000000);
  EnviarPacote(*baixa);
  const std::string pendencias =
      fmt::format("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO WHERE CODIGODISPOSITIVO = {} AND CODIGO_PENDENCIA = {}",
                  disp, comando);
  ASSERT_TRUE(teste::Esperar([&] { return Contar(pendencias) == 1; }, 30s)) << LogPrincipal();
  // Counts the vehicle's rows whatever their key. One row in total means that packets 7, 9 and 11
  // left none.
  EXPECT_EQ(Contar(fmt::format("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO WHERE CODIGODISPOSITIVO = {}", disp)), 1);
}

TEST_F(GravadorHistorico, PendenciaDeFirmwareRespondidaComOCodigo) {
  // The code answered is a command key, whole past 2^31.
  teste::Executar(*banco, "ALTER SEQUENCE GEN_COMANDOS_DISPOSITIVOS RESTART WITH 3000000000");
  // Both requests differ in serial and description alone, so an answer to just one of them can
  // come only from the description or the device.
  auto pedir = [&](const std::string& ns, const std::string& desc) {
    Enviar(*envio, "InserirPendenciaBaixaHistorico",
           R"({"NumeroSerie":")" + ns +
               R"(","IdentificadorDispositivo":"00","IdentificadorTecnologia":"10","Descricao":")" + desc + R"("})");
  };
  pedir("N0000013", "Baixa Hist\\u00f3rico - Outra");
  pedir("N0000014", "Baixa Hist\\u00f3rico - Firmware");
  // Asks for two answers although one is expected. The call then runs its full 10 seconds, and the
  // size of 1 shows that the other request stayed unanswered.
  const auto r = Receber("Resposta", "InserirPendenciaBaixaHistorico", 2, 10s);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NE(r[0].find("\"NumeroSerie\":\"N0000014\""), std::string::npos) << r[0];
  // The text is a prefix: it matches 3000000000 to 3000000009, whichever of these the generator
  // hands out, and does not match a key that turned negative in 32 bits.
  EXPECT_NE(r[0].find("\"Resultado\":300000000"), std::string::npos) << r[0];
}

TEST_F(GravadorHistorico, EntradaRuimUmaLinhaNadaGravadoEContinua) {
  const TDateTime t0 = CodificarDataHora(2026, 12, 1, 12, 0, 0);
  // A well-formed packet whose serial is not in the database, which must end in the "Não
  // Encontrado" line expected below.
  auto p = NovoPacote("Z0000001", 1, 1, true);
  NovoPonto(*p, t0, 1, 1);
  EnviarPacote(*p);
  Enviar(*envio, "InserirBaixaRastreamento", "isto não é JSON");
  // 10485760 opening braces and no closing one. A parser that called itself for each level would
  // go that deep, so this tries nesting as well as size.
  Enviar(*envio, "InserirBaixaRastreamento", std::string(10 * 1024 * 1024, '{'));
  // Valid JSON this time, but without the point lists and most of the other fields that
  // `EnviarPacote` sends.
  Enviar(*envio, "InserirBaixaRastreamento", R"({"NumeroSerie":"N0000015","IdPacotes":"7","Versao":1})");
  // The packet itself is good and the serial is a normal one; what differs is the broker user that
  // publishes it.
  auto estranho = Par("Estranho", "supervisao");
  auto q = NovoPacote("N0000016", 1, 1, true);
  NovoPonto(*q, t0, 1, 1);
  EnviarPacote(*q, estranho.get());
  // Carries on: a good packet is stored.
  auto bom = NovoPacote("N0000017", 1, 1, true);
  NovoPonto(*bom, t0, -23000000, -46000000);
  EnviarPacote(*bom);
  // Counts the whole table, so a row from any of the bad messages would also show up here and not
  // just in its own vehicle.
  ASSERT_TRUE(teste::Esperar([&] { return Contar("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO") == 1; }, 30s));
  ASSERT_TRUE(teste::Esperar(
      [&] {
        // The log is read once per attempt so that the four counts come from the same text. They
        // are exact: a bad message that logged its line twice would keep the condition false until
        // the time runs out.
        const auto l = LogPrincipal();
        return teste_msg::ContarOcorrencias(l, "BuscarVeiculo [Z0000001]: Não Encontrado") == 1 &&
               teste_msg::ContarOcorrencias(l, "não autorizado") == 1 &&
               teste_msg::ContarOcorrencias(l, "recusada:") == 2 &&
               teste_msg::ContarOcorrencias(l, "TProcessarSolicitacoesDBD.InserirBaixaRastreamento") == 2;
      },
      30s))
      << LogPrincipal();
  EXPECT_EQ(Contar("SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO WHERE CODIGODISPOSITIVO = " +
                   std::to_string(Dispositivo("N0000017"))),
            1);
}

}  // namespace

namespace {

// The supervision's general settings switch replication on: every serial then counts as
// replicated (no exemption list).
TEST_F(GravadorHistorico, ConfiguracoesGeraisDaSupervisaoAplicadas) {
  // Doubled braces are how fmt writes a literal brace, so the port is the one value filled in.
  // Host and port name the broker already in use, so the store stays reachable once the settings
  // are applied.
  const std::string corpo =
      fmt::format(R"({{"Log":0,"HostAMQ":"127.0.0.1","PortaAMQ":{},"LogAMQ":0,"Replicado":true}})", Broker().Porta());
  // The settings come from the "supervisao" user, whose history packet is turned away in the
  // bad-input test. What a user may send therefore depends on the operation.
  auto supervisao = Par("Supervisao", "supervisao");
  // The check before sending proves that the later true comes from the message and not from a
  // default.
  EXPECT_FALSE(dm->VerificarReplicado("N0000001"));
  Enviar(*supervisao, "InformarConfiguracoesGerais", corpo);
  ASSERT_TRUE(teste::Esperar([&] { return dm->VerificarReplicado("N0000001"); }, 20s));
}

}  // namespace
