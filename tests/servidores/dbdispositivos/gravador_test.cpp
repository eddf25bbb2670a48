// The store as the other programs see it: messages on its fixed topic of a private ActiveMQ,
// rows in a database reached through the Firebird server over TCP.
#include <gtest/gtest.h>

#include <algorithm>

#include <asio/post.hpp>
#include <fstream>
#include <set>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uProcessarMacrosInformarDados.h"
#include "tests/componentes/Utils/mensageria_suporte.h"
#include "tests/plataforma/bd/queda_banco.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"
#include "tests/suporte/programa_servidor.h"

using namespace dbd;
using namespace teste_dbd;
using namespace teste_msg;

namespace {

class Gravador : public GravadorComBroker<Gravador> {
protected:
  void SetUp() override {
    PrepararBanco("dbd_gravador");
    Habilitar("Teclado");
    IniciarGravador();
    ASSERT_TRUE(Aguardar([&] {
      auto p = Registro().Periodico();
      return p && p->VeiculosEmCache() == 100;
    }));
    IniciarRemetente("AvlQuorel");  // as the AVL server would be
  }
  void Enviar(const std::string& funcao, const std::string& corpo) {
    gerenteRemetente.EnviarMensagemServidores("", kAplicacao, funcao, corpo);
  }
  static std::string Periodico(const std::string& serial, int64_t hodometro, const std::string& data = "46372.5") {
    return fmt::format(
        R"({{"NumeroSerie":"{}","Tecnologia":"10","Parado":false,"Status":false,"PossuiHistorico":false,)"
        R"("Posicao":{{"DataHora":{},"DataHoraGMT":{},"Latitude":-23550000,"Longitude":-46630000,)"
        R"("Velocidade":30,"Hodometro":{},"Tipo":"P"}}}})",
        serial, data, data, hodometro);
  }
  int64_t Linhas() { return Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP"); }
  // Lines of the store's main log holding `texto`.
  int LinhasDoLog(const std::string& texto) { return teste_dbd::LinhasDoLog(pasta, "LogServidorDB_", texto); }

  // The serial of a seeded unit, whatever the seed calls it.
  std::string Serial(int codigoDispositivo) {
    plataforma::bd::TTransacao t(*banco);
    plataforma::bd::TComando q(t, "SELECT NUMERO_SERIE FROM DISPOSITIVOS WHERE CODIGO = :C");
    q.SetInteger("C", codigoDispositivo);
    q.Executar();
    std::string r = q.Proximo() ? q.Campo(0u).AsString() : std::string();
    q.Fechar();
    t.Commit();
    return r;
  }
  // The bodies of the messages of function `funcao` read from `par` until `pronto` says enough
  // or the time is up.
  static std::vector<nlohmann::json> Respostas(plataforma::stomp::ClienteStomp& par, const std::string& funcao,
                                               const std::function<bool(const std::vector<nlohmann::json>&)>& pronto,
                                               std::chrono::milliseconds limite = 15s) {
    std::vector<nlohmann::json> r;
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (!pronto(r) && std::chrono::steady_clock::now() < fim)
      if (auto q = par.Receber(200ms); q && q->Cabecalho("Funcao") == funcao)
        r.push_back(nlohmann::json::parse(q->Corpo));
    return r;
  }
};

TEST_F(Gravador, PeriodicoViraLinhaEmCercaDeUmSegundoESerialDesconhecidoNao) {
  Enviar("InformarDadosPeriodico", Periodico("N0000001", 123456));
  Enviar("InformarDadosPeriodico", Periodico("N0000002", -1));
  Enviar("InformarDadosPeriodico", Periodico("ZZ000001", 1));
  ASSERT_TRUE(Aguardar([&] { return Linhas() == 2; }, 10s));
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP WHERE CODIGOVEICULO = 1 AND "
                   "HODOMETRO = 123 AND HODOMETRO_SOBRA = 456"),
            1);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP WHERE CODIGOVEICULO = 2 AND "
                   "HODOMETRO IS NULL AND HODOMETRO_SOBRA IS NULL"),
            1);
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(Linhas(), 2);
}

TEST_F(Gravador, EntradaRuimNaoGravaNadaEOGravadorContinua) {
  Enviar("InformarDadosPeriodico", Periodico("N0000001", 1, "1e12"));                   // impossible date
  Enviar("InformarDadosPeriodico", R"({"NumeroSerie":"N0000001","Tecnologia":"10"})");  // no Posicao
  Enviar("InformarDadosPeriodico", R"({"NumeroSerie":5})");                             // wrong kind
  Enviar("InformarDadosPeriodico", std::string(10 * 1024 * 1024, ' ') + "{}");          // 10 MB
  Enviar("InformarDadosPeriodico", Periodico("N0000003", 7000));
  ASSERT_TRUE(Aguardar([&] { return Linhas() == 1; }, 15s));
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(Linhas(), 1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP WHERE CODIGOVEICULO = 3"), 1);
}

TEST_F(Gravador, MilPosicoesDeCemUnidadesViramMilLinhas) {
  for (int i = 0; i < 1000; ++i)
    Enviar("InformarDadosPeriodico",
           Periodico(fmt::format("N{:07}", i % 100 + 1), i, fmt::format("{}", 46372.5 + i / 86400.0)));
  EXPECT_TRUE(Aguardar([&] { return Linhas() == 1000; }, 60s));
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(Linhas(), 1000);
}

// The store's database shut down (gfix, this test's database only) while positions arrive: they
// wait unacknowledged, the store re-opens its connections with back-off, every position is stored
// once after the database is back, and the main log says so in two lines.
TEST_F(Gravador, BancoForaDoArNaoPerdePosicoesEDaUmaLinhaAoCairEOutraAoVoltar) {
  constexpr int kTotal = 500;
  {
    teste_bd::TBancoFora fora(arquivo);
    for (int i = 0; i < kTotal; ++i)
      Enviar("InformarDadosPeriodico",
             Periodico(fmt::format("N{:07}", i % 100 + 1), i, fmt::format("{}", 46372.5 + i / 86400.0)));
    ASSERT_TRUE(Aguardar([&] { return LinhasDoLog(plataforma::bd::kLinhaBancoFora) == 1; }, 30s));
    // Away long enough for the store to try again (at 1 and 3 s): tries write nothing.
    ASSERT_TRUE(Aguardar([&] { return dm->EstadoBanco().Falhas() >= 3; }, 30s));
  }
  banco.reset();  // killed with the rest: a new one for counting
  TConfigBanco cb;
  cb.TextoConexao = teste::TextoConexaoTcp(arquivo);
  banco = CriarDatabase(cb, nullptr);
  EXPECT_TRUE(Aguardar([&] { return Linhas() == kTotal; }, 60s)) << Linhas();
  EXPECT_EQ(LinhasDoLog(plataforma::bd::kLinhaBancoFora), 1);
  EXPECT_EQ(LinhasDoLog(plataforma::bd::kLinhaBancoVoltou), 1);
}

TEST_F(Gravador, CalibracaoELocalizacaoChegamAoBanco) {
  Executar(
      *banco,
      "UPDATE OR INSERT INTO DISPOSITIVOS_INFO_HISTORICOS (CODIGODISPOSITIVO) VALUES (4) MATCHING (CODIGODISPOSITIVO)");
  dm->AtualizarVeiculos();
  ASSERT_TRUE(Aguardar([&] {
    auto t = Registro().TempoReal();
    return t && t->BuscarVeiculo("N0000004").has_value();
  }));
  Enviar("CalibrarHodometro",
         R"({"NumeroSerie":"N0000004","IdentificadorDispositivo":"00","Tecnologia":"10","DataHora":46372.5,)"
         R"("Latitude":-1,"Longitude":-2,"HodometroAcumulado":777,"KM":55})");
  Enviar("CadastrarLocalizacao",
         R"({"NumeroSerie":"N0000004","Tecnologia":"10","CodigoCliente":"ab12","Descricao":"portão b",)"
         R"("PontoAVL":{"DataHora":46372.5,"Latitude":-3,"Longitude":-4}})");
  EXPECT_TRUE(Aguardar([&] {
    return Contar(*banco,
                  "SELECT COUNT(*) FROM VEICULOS_HODOMETRO WHERE CODIGOVEICULO = 4 AND HODOMETRO = 55 AND "
                  "PULSOS_ACUMULADOS = 777 AND KM_ACUMULADO IS NULL") == 1;
  }));
  EXPECT_TRUE(Aguardar([&] {
    return Contar(*banco,
                  "SELECT COUNT(*) FROM LOCALIZACAO WHERE CODIGODISPOSITIVO = 4 AND DESCRICAO = 'PORTãO B' "
                  "AND CODIGOEMPRESA = 1 AND CODIGOSISTEMA = 'AB12'") == 1;
  }));
}

// A unit's answer to a command travels as real-time positions ("InformarDadosTempoReal" with the
// command's identifier): the store writes nothing for it; it turns each position into a one-point
// command status and the application server ("DBClient") gets them, with the commands queued in
// the same second, as one list message per kind. Updating the command itself is the application
// server's work.
TEST_F(Gravador, StatusDeComandoChegaAoDBClientEmListaPorSegundo) {
  Executar(
      *banco,
      "UPDATE OR INSERT INTO DISPOSITIVOS_INFO_HISTORICOS (CODIGODISPOSITIVO) VALUES (5) MATCHING (CODIGODISPOSITIVO)");
  dm->AtualizarVeiculos();
  ASSERT_TRUE(Aguardar([&] {
    auto t = Registro().TempoReal();
    return t && t->BuscarVeiculo("N0000005").has_value();
  }));
  plataforma::config::ArquivoIni cred(Broker().ArquivoCredenciais());
  plataforma::stomp::ClienteStomp dbclient;
  dbclient.Conectar("127.0.0.1", Broker().Porta(), cred.LerTexto("ActiveMQ", "Login"),
                    cred.LerTexto("ActiveMQ", "Senha"));
  dbclient.Inscrever("/topic/norvale.DBClient", 5000ms);

  const auto tempoReal = [](int lat, int vel) {
    return fmt::format(R"({{"NumeroSerie":"N0000005","Tecnologia":"10","IdentificadorComando":"CMD7",)"
                       R"("Posicao":{{"DataHora":46372.5,"DataHoraGMT":46372.625,"Latitude":{},)"
                       R"("Longitude":-46630000,"Velocidade":{},"SinalGPS":7}}}})",
                       lat, vel);
  };
  Enviar("InformarDadosTempoReal", tempoReal(-23550001, 41));
  Enviar("InformarDadosTempoReal", tempoReal(-23550002, 42));
  Enviar("InformarDadosTempoReal", R"({"NumeroSerie":"ZZ999999","Tecnologia":"10","IdentificadorComando":"X",)"
                                   R"("Posicao":{"DataHora":46372.5,"Latitude":1,"Longitude":1}})");
  Enviar("EnviarComandoAtualizarArvoreMacro",
         R"({"Mensagem":{"Codigo":77,"CodigoDispositivo":5,"CodigoVeiculo":5,"NumeroSerie":"N0000005"}})");

  std::vector<nlohmann::json> status, comandos;
  const auto fim = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < fim && (status.size() < 2 || comandos.empty())) {
    auto q = dbclient.Receber(500ms);
    if (!q) continue;
    EXPECT_EQ(q->Cabecalho("Sender"), "DBDispositivos");
    const auto corpo = nlohmann::json::parse(q->Corpo);
    if (q->Cabecalho("Funcao") == "AtualizarStatusComandoListaDBC")
      for (const auto& e : corpo.at("Lista")) status.push_back(e);
    else if (q->Cabecalho("Funcao") == "EnviarComandosDispositivo")
      for (const auto& e : corpo.at("Lista")) comandos.push_back(e);
  }
  ASSERT_EQ(status.size(), 2u);  // the unknown unit's position is only logged
  // Each message has its own handler, running side by side: the two may come in either order.
  std::sort(status.begin(), status.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
    return a.at("ListaPontos")[0].at("Latitude") > b.at("ListaPontos")[0].at("Latitude");
  });
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(status[i].at("CodigoDispositivo"), 5);
    EXPECT_EQ(status[i].at("NumeroSerie"), "N0000005");
    ASSERT_EQ(status[i].at("ListaPontos").size(), 1u);
    const auto& ponto = status[i].at("ListaPontos")[0];
    EXPECT_EQ(ponto.at("Latitude"), -23550001 - static_cast<int>(i));
    EXPECT_EQ(ponto.at("Velocidade"), 41 + static_cast<int>(i));
    EXPECT_EQ(ponto.at("SinalGPS"), 7);
  }
  ASSERT_EQ(comandos.size(), 1u);
  EXPECT_EQ(comandos[0].at("Codigo"), 77);
  EXPECT_EQ(comandos[0].at("NumeroSerie"), "N0000005");
  dbclient.Desconectar();
}

// The time-zone table a device server asks for at start: companies on their own zones (with
// each zone's area) and, for vehicles of operations that keep their own time, the operation's
// offsets negated; the answer goes back to the asker as {"Mensagem": the table}.
TEST_F(Gravador, ListaHorarioGMTRespondeEmpresasFusosEVeiculos) {
  Executar(*banco, "UPDATE EMPRESAS SET GMT_DEFAULT = -3, USAR_GMT_OPERACAO = 'F' WHERE CODIGO = 1");
  Executar(*banco,
           "INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, APAGADO, USAR_GMT_OPERACAO) "
           "VALUES (2, 'OUTRA', 'OUTRA', 'F', 'T')");
  Executar(*banco,
           "INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO, FUSOHORARIO_OFICIAL, "
           "FUSOHORARIO_VERAO, HORARIOVERAO_SERVIDOR_INICIO, HORARIOVERAO_SERVIDOR_FIM) VALUES "
           "(2, 'OP2', 2, 'F', 3, 2, '2026-10-01 00:00:00', '2027-02-01 00:00:00')");
  Executar(*banco, "INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (2, 2, 1)");
  Executar(*banco, "DELETE FROM GRUPOSCONTROLE_VEICULOS");  // only this test's two vehicles follow an operation
  Executar(*banco,
           "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOOPERACOES) "
           "VALUES (1, 1, 1, 1)");
  Executar(*banco,
           "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOOPERACOES) "
           "VALUES (2, 2, 2, 2)");
  Executar(*banco,
           "INSERT INTO FUSOS_HORARIOS (CODIGOEMPRESA, DATAHORA_INI, DATAHORA_FIM, VALOR, CODIGOFORMA, "
           "APAGADO) VALUES (1, '2026-01-01 00:00:00', '2027-01-01 00:00:00', '-4', 9, 'F')");
  Executar(*banco, "INSERT INTO FUSOS_HORARIOS (CODIGOEMPRESA, VALOR, CODIGOFORMA, APAGADO) VALUES (1, '-5', 9, 'T')");
  for (int i = 0; i < 3; ++i)
    Executar(*banco, fmt::format("INSERT INTO FORMAS_COORDENADAS (CODIGO, CODIGOFORMA, LATITUDE, LONGITUDE, "
                                 "SEQUENCIA) VALUES ({}, 9, {}, {}, {})",
                                 i + 1, -10000000 - i, -60000000 + i, 3 - i));

  plataforma::config::ArquivoIni cred(Broker().ArquivoCredenciais());
  plataforma::stomp::ClienteStomp avl;
  avl.Conectar("127.0.0.1", Broker().Porta(), cred.LerTexto("ActiveMQ", "Login"), cred.LerTexto("ActiveMQ", "Senha"));
  avl.Inscrever("/topic/norvale.AvlQuorel", 5000ms);
  // As the AVL server asks: an empty body, the answer topic in TopicoResposta.
  avl.Enviar("/topic/norvale.DBDispositivos",
             {{"Sender", "AvlQuorel"}, {"Funcao", "getListaHorarioGMT"}, {"TopicoResposta", "AvlQuorel"}}, "");
  std::optional<nlohmann::json> resposta;
  const auto fim = std::chrono::steady_clock::now() + 15s;
  while (!resposta && std::chrono::steady_clock::now() < fim)
    if (auto q = avl.Receber(500ms); q && q->Cabecalho("Funcao") == "getListaHorarioGMT")
      resposta = nlohmann::json::parse(q->Corpo).at("Mensagem");
  avl.Desconectar();
  ASSERT_TRUE(resposta.has_value());
  const auto& empresas = resposta->at("ListaEmpresas");
  ASSERT_EQ(empresas.size(), 1u);  // the company on its operations' time is not among them
  EXPECT_EQ(empresas[0].at("Codigo"), 1);
  EXPECT_EQ(empresas[0].at("FusoDefault"), -3);
  ASSERT_EQ(empresas[0].at("Fusos").size(), 1u);  // the deleted zone is left out
  const auto& fuso = empresas[0].at("Fusos")[0];
  EXPECT_EQ(fuso.at("Fuso"), -4);
  ASSERT_EQ(fuso.at("ListaPontos").size(), 3u);
  EXPECT_EQ(fuso.at("ListaPontos")[0].at("Latitude"), -10000002);  // in area order
  const auto& veiculos = resposta->at("ListaVeiculos");
  ASSERT_EQ(veiculos.size(), 2u);
  EXPECT_EQ(veiculos[0].at("NumeroSerie"), "N0000001");
  EXPECT_EQ(veiculos[0].at("CodigoEmpresa"), 1);
  EXPECT_EQ(veiculos[0].at("UsarGMTOperacao"), "False");  // the contract's Boolean form
  EXPECT_EQ(veiculos[1].at("NumeroSerie"), "N0000002");
  EXPECT_EQ(veiculos[1].at("CodigoEmpresa"), 2);
  EXPECT_EQ(veiculos[1].at("UsarGMTOperacao"), "True");
  EXPECT_EQ(veiculos[1].at("FusoHorarioOficial"), -3);
  EXPECT_EQ(veiculos[1].at("FusoHorarioVerao"), -2);
}

// Data of a worker the settings switch off (the RFID reader's here; the AVL server sends some with
// every status record) is set aside without a line per message, even at the warning level: one
// line per function and interval counts it, whatever the case of its name; an unknown function
// still gets its warning.
TEST_F(Gravador, FuncaoDeProcessadorDesligadoContadaNumaLinha) {
  dm->Log().SetLogLevel(stWarning);
  for (int i = 0; i < 20; ++i)
    Enviar(i % 2 ? "RFIDVerificarLote" : "rfidverificarlote", R"({"NumeroSerie":"X","Tecnologia":"10","LOTE_RFID":1})");
  Enviar("Processar", "{}");
  ASSERT_TRUE(Aguardar([&] { return LinhasDoLog("Função não identificada: [Processar]") == 1; }));
  // The set-aside ones were taken before the marker's handler ended or alongside it.
  ASSERT_TRUE(Aguardar([&] { return dm->Gerente().HandlersAtivos() == 0; }));
  EXPECT_EQ(LinhasDoLog("erificarLote") + LinhasDoLog("erificarlote"), 0);
  dbd::Registro().RelatarDescartados(dm->Log(), {}, true);
  EXPECT_EQ(LinhasDoLog("erificarlote]: 20 mensagem(ns) recebida(s) e posta(s) de lado") +
                LinhasDoLog("erificarLote]: 20 mensagem(ns) recebida(s) e posta(s) de lado"),
            1);
  EXPECT_EQ(LinhasDoLog("processador thrProcessarRFID desligado ([HABILITADO] RFID = F)"), 1);
  EXPECT_EQ(LinhasDoLog("não identificada: [RFIDVerificarLote]") + LinhasDoLog("não identificada: [rfidverificarlote]"),
            0);
}

// Requests whose processor this program lacks but whose requester waits for an answer are still
// answered: the keypad server's vehicle identification gets an empty vehicle under its GUID; the
// firmware updater's statistics download gets an answer (its code; 0 without the statistics
// worker) when its description holds "firmware" (any case), nothing otherwise.
TEST_F(Gravador, PedidosSemProcessadorQueEsperamRespostaSaoRespondidos) {
  auto teclado = Par("TecladoQuorel");
  Pedir(*teclado, "TecladoQuorel", "IdentificarDispositivoMacro",
        R"({"GUID":"{G-1}","NumeroSerie":"T1","IdentificadorDispositivo":"10","IdentificadorTecnologia":"10"})");
  auto r = Respostas(*teclado, "IdentificarDispositivoMacro", [](auto& v) { return !v.empty(); });
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].at("GUID"), "{G-1}");
  ASSERT_TRUE(r[0].contains("Veiculo"));
  EXPECT_EQ(r[0].at("Veiculo").value("CodigoVeiculo", 0), 0);
  EXPECT_EQ(LinhasDoLog("[WARNING] VEÍCULO NÃO IDENTIFICADO T1, Tipo 10, Tecno 10"), 1);

  auto firmware = Par("AtualizadorFirmware");
  Pedir(*firmware, "AtualizadorFirmware", "InserirComandoEstatistico",
        R"({"NumeroSerie":"SEM","IdentificadorDispositivo":"00","IdentificadorTecnologia":"10","Descricao":"baixa"})");
  Pedir(
      *firmware, "AtualizadorFirmware", "InserirComandoEstatistico",
      R"({"NumeroSerie":"COM","IdentificadorDispositivo":"00","IdentificadorTecnologia":"10","Descricao":"Envio FirmWare"})");
  Pedir(
      *firmware, "AtualizadorFirmware", "InserirComandoEstatistico",
      R"({"NumeroSerie":"FIM","IdentificadorDispositivo":"00","IdentificadorTecnologia":"10","Descricao":"FIRMWARE"})");
  auto e = Respostas(*firmware, "InserirComandoEstatistico", [](auto& v) { return v.size() >= 2; });
  ASSERT_EQ(e.size(), 2u);
  std::set<std::string> series;
  for (auto& x : e) {
    series.insert(x.at("NumeroSerie").get<std::string>());
    EXPECT_TRUE(x.at("Resultado").is_number_integer());
  }
  EXPECT_EQ(series, (std::set<std::string>{"COM", "FIM"}));
}

// The keypad/macro server's vehicle lookup answers the operation of the vehicle's control group,
// reached through the operation-technology link (whose own code is a different number).
TEST_F(Gravador, BuscaVeiculoMacroRespondeCodigoDaOperacao) {
  Executar(*banco, "UPDATE VEICULOS_DISPOSITIVOS SET CODIGOAVLS = 1 WHERE CODIGO = 1");
  Executar(*banco, "DELETE FROM GRUPOSCONTROLE_VEICULOS WHERE CODIGOVEICULO = 1");
  Executar(*banco, "INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (905, 'OP905', 1, 'F')");
  Executar(*banco, "INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (907, 905, 1)");
  Executar(*banco,
           "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOOPERACOES) "
           "VALUES (909, 1, 1, 907)");
  const std::string ns = Serial(1);
  auto teclado = Par("TecladoQuorel");
  Pedir(*teclado, "TecladoQuorel", "BuscaVeiculoMacro", fmt::format(R"({{"GUID":"{{G-2}}","NumeroSerie":"{}"}})", ns));
  auto r = Respostas(*teclado, "BuscaVeiculoMacro", [](auto& v) { return !v.empty(); });
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].at("GUID"), "{G-2}");
  const auto& v = r[0].at("Result");
  EXPECT_EQ(v.at("NumeroSerie"), ns);
  EXPECT_EQ(v.at("CodigoVeiculo"), 1);
  EXPECT_EQ(v.at("CodigoOperacao"), 905);
}

// The broker connection is reported up at the first pass (and the settings announced); a general
// settings change from the supervision user reaches the broker connection: its log level is
// what the store announces next.
TEST_F(Gravador, BrokerIniciadoEConfiguracoesGeraisChegamAoBroker) {
  EXPECT_EQ(LinhasDoLog("Gerenciamento ActiveMQ Ok"), 1);
  EXPECT_EQ(LinhasDoLog("Gerenciamento ActiveMQ Falhou"), 0);
  auto janela = Par("GerenciadorServicoApp", "supervisao");
  Pedir(
      *janela, "GerenciadorServicoApp", "InformarConfiguracoesGerais",
      fmt::format(R"({{"Log":1,"HostAMQ":"127.0.0.1","PortaAMQ":{},"LogAMQ":0,"Replicado":false}})", Broker().Porta()));
  // The change and the next question are handled side by side: ask until the answer shows it.
  // The change rebuilds the broker link; a rebuild soon after the start's own connection waits out
  // the messaging manager's restart guard (up to 31 s + 60 s), hence the long limit.
  std::optional<nlohmann::json> anuncio;
  ASSERT_TRUE(Aguardar(
      [&] {
        Pedir(*janela, "GerenciadorServicoApp", "LerConfiguracoesGerais", "");
        auto r = Respostas(
            *janela, "InformarConfiguracoesGerais", [](auto& v) { return !v.empty(); }, 1s);
        if (!r.empty() && r[0].at("LogAMQ") == 0) anuncio = r[0];
        return anuncio.has_value();
      },
      120s));
  EXPECT_EQ(anuncio->at("Log"), 1);
  EXPECT_EQ(anuncio->at("HostAMQ"), "127.0.0.1");
  EXPECT_EQ(anuncio->at("PortaAMQ"), Broker().Porta());
  // Still served after the change.
  Enviar("InformarDadosPeriodico", Periodico(Serial(9), 1));
  EXPECT_TRUE(Aguardar([&] { return Linhas() == 1; }));
}

// The command-status outlet's message and sector queues: what arrives within a second leaves as
// one "InformarNovasMensagens" and one "ProcessarSetores" to the application server, and the same
// sectors go as "NotificarMacros" to the processing server and the collection-status feeder.
TEST_F(Gravador, MensagensESetoresSaemEmListaParaDBClientEProcessos) {
  auto dbclient = Par("DBClient");
  auto processos = Par("ServidorProcessos");
  auto coleta = Par("HistoricoStatusColeta");
  auto cmd = Registro().CMD();
  ASSERT_TRUE(cmd);
  for (int i = 1; i <= 2; ++i) {
    ServidorDataBase_Intf::TMensagem m;
    m.Codigo = 100 + i;
    m.Mensagem = fmt::format("mensagem {}", i);
    cmd->AdicionarMensagem(m);
    ServidorDataBase_Intf::TSetor setor;
    setor.Codigo = 200 + i;
    setor.Descricao = fmt::format("setor {}", i);
    cmd->ProcessarSetores(setor);
  }
  auto lista = [](const std::vector<nlohmann::json>& v, const char* membro) {
    std::vector<int> r;
    for (auto& corpo : v)
      for (auto& e : corpo.at(membro)) r.push_back(e.at("Codigo").get<int>());
    return r;
  };
  std::vector<nlohmann::json> mensagens, setores;
  const auto fim = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < fim && (mensagens.empty() || setores.empty()))
    if (auto q = dbclient->Receber(200ms)) {
      if (q->Cabecalho("Funcao") == "InformarNovasMensagens") mensagens.push_back(nlohmann::json::parse(q->Corpo));
      if (q->Cabecalho("Funcao") == "ProcessarSetores") setores.push_back(nlohmann::json::parse(q->Corpo));
    }
  EXPECT_EQ(lista(mensagens, "Lista"), (std::vector<int>{101, 102}));
  EXPECT_EQ(lista(setores, "Lista"), (std::vector<int>{201, 202}));
  for (auto* par : {processos.get(), coleta.get()}) {
    auto r = Respostas(*par, "NotificarMacros", [](auto& v) { return !v.empty(); });
    EXPECT_EQ(lista(r, "Mensagem"), (std::vector<int>{201, 202}));
  }
}

// A sector status is news of a stored macro: the macro's message is acknowledged only once the
// broker has confirmed the sector messages the outlet sends a cycle later, so a store killed or a
// broker lost in between brings the macro, and its sector news, again.
TEST_F(Gravador, SetorSeguraAMacroAteOBrokerConfirmarOsSetores) {
  auto dbclient = Par("DBClient");
  auto processos = Par("ServidorProcessos");
  auto macros = Registro().MacrosInformarDados();
  ASSERT_TRUE(macros && Registro().CMD());
  auto liberados = std::make_shared<std::atomic<int>>(0);
  macros->InformarStatusSetor(4, 4, 2, -23550000, -46630000, 46372.5, 46372.625, Serial(4), "301", "CAM-04", "", "",
                              std::shared_ptr<void>(new int(0), [liberados](void* p) {
                                delete static_cast<int*>(p);
                                ++*liberados;
                              }));
  EXPECT_EQ(liberados->load(), 0);  // waiting for the outlet's cycle, nothing sent yet
  ASSERT_TRUE(Aguardar([&] { return liberados->load() == 1; }));
  // Released only after the broker's receipt: both messages are there for their readers.
  auto r = Respostas(*dbclient, "ProcessarSetores", [](auto& v) { return !v.empty(); });
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].at("Lista")[0].at("Controle"), "301");
  EXPECT_EQ(Respostas(*processos, "NotificarMacros", [](auto& v) { return !v.empty(); }).size(), 1u);
}

}  // namespace
