// Macro trees to the terminals: the bytes of the tree and visibility records and of the two
// commands that carry them, and the sending worker in PonteCliente (private ActiveMQ, embedded
// database): a terminal reporting an older tree gets the database's tree as a pending "EMC" with
// the records and a "DIN" with their length and check byte; the same tree sends nothing; a macro
// that does not fit the records is refused whole; a failed pass keeps the requests after it.
#include <gtest/gtest.h>

#include <asio/post.hpp>

#include <fstream>

#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/dbclient/host/uProcessarEnvioMacros.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "tests/servidores/dbclient/suporte_dbclient.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/hex.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"
#include "tests/suporte/programa_servidor.h"

using namespace dbclient;
using namespace plataforma::bd;
using namespace std::chrono_literals;
using teste::Hex;
using teste::ParaHex;

namespace {

// ---- The records, without a database ----

TItemMacro Item(std::string posicao, std::string descricao, std::string valor = "1") {
  TItemMacro i;
  i.Posicao = std::move(posicao);
  // The type letter M is the byte 4D that the expected records carry after the position. Fields
  // not set here keep their defaults, which the records show as zero bytes, so a test sets just
  // the fields it is about.
  i.Tipo = "M";
  i.Descricao = std::move(descricao);
  i.Valor = std::move(valor);
  return i;
}

// The defaults match macro 7 of the database tests. In the records they are two four-byte numbers,
// high byte first: version 4 is 00 00 00 04 and CRC 1234 is 00 00 04 D2.
TProcessarMacros::TEntrada Entrada(int32_t versao = 4, int32_t crc = 1234) {
  TProcessarMacros::TEntrada e;
  e.Versao = versao;
  e.CRC = crc;
  e.CodigoDispositivo = 30;
  e.IdentificadorDispositivo = "10";
  e.IdentificadorTecnologia = "10";
  e.NumeroSerie = "K0000001";
  return e;
}

TEST(RegistrosMacro, PosicaoFinalizacaoEAcentos) {
  struct Caso {
    const char* posicao;
    const char* bytes;
  };
  // A position is a string of two-digit levels, written as a count byte and one byte per level.
  // "0102" gives 02 01 02. In "01020" the last digit has no partner and is dropped, so the result
  // is the same. An empty position is a lone zero count, not an error.
  for (const Caso& c : {Caso{"0102", "02 01 02"}, Caso{"01020", "02 01 02"}, Caso{"09", "01 09"}, Caso{"", "00"}}) {
    SCOPED_TRACE(c.posicao);
    EXPECT_EQ(ParaHex(TProcessarMacros::MontarPosicao(c.posicao)), ParaHex(Hex(c.bytes)));
  }
  // A character that is not a digit raises the error instead of being skipped, so a damaged
  // position can't turn into the address of another item.
  EXPECT_THROW(TProcessarMacros::MontarPosicao("01a2"), EMacroInvalida);
  // 53 xor 1 xor 2 xor 3 = 53; an empty payload gives the check byte alone.
  EXPECT_EQ(ParaHex(TProcessarMacros::InformacaoFinalizacao(Hex("01 02 03"))), "00 03 35");
  // The three bytes are the payload length in two bytes, high byte first, and the check byte. The
  // check starts at 53 (hex 35) and is xored with each payload byte, so with nothing to xor it
  // stays 35.
  EXPECT_EQ(ParaHex(TProcessarMacros::InformacaoFinalizacao("")), "00 00 35");
  // Folding is partial: ç, ã and Í lose their accents, while è passes through unchanged. Input and
  // result are Windows-1252, one byte per letter, which matters because the records count bytes.
  EXPECT_EQ(TProcessarMacros::DobrarAcentos(plataforma::Utf8ParaCp1252("Ação Índio è")),
            plataforma::Utf8ParaCp1252("Acao Indio è"));
}

TEST(RegistrosMacro, RegistroDaArvoreItemAItem) {
  TDadosMacro d;
  d.Itens.push_back(Item("01", "Ação"));
  d.Itens.back().TipoDado = "N";
  d.Itens.back().Mascara = "99";
  d.Itens.back().TamanhoMinimo = 2;
  d.Itens.push_back(Item("0102", "B", ""));
  // The status is not written as a number. It goes through the FlagsStatus callback, which returns
  // the flag numbers to set in the last four bytes of the item.
  d.Itens.back().Status = 7;
  d.FlagsStatus = [](int32_t status) {
    EXPECT_EQ(status, 7);
    // Flag n sets bit n-1: 1 gives 1 and 3 gives 4, together the 05 that ends the second item.
    // Flag 40 has no bit in a 32-bit field and must be dropped without disturbing the others.
    return std::vector<int32_t>{1, 3, 40};  // 40: beyond the 32 bits the terminal keeps
  };
  TProcessarMacros m(Entrada(), d);
  // In order: position, type, description with its length, a zero, data type N, mask 99 with its
  // length, a zero, minimum size 2, value "1" with its length, and four flag bytes. That is 21
  // bytes, the 00 15 put before the item in the body. "Ação" is stored folded, as the four bytes
  // of "Acao".
  const std::string item1 = "01 01  4D  04 41 63 61 6F  00  4E  02 39 39  00  02  01 31  00 00 00 00";
  const std::string item2 = "02 01 02  4D  01 42  00  00  00  00  00  00  00 00 00 05";
  // The body holds version, CRC, a two-byte item count, each item after its two-byte length, and a
  // closing zero: 10 + (2 + 21) + (2 + 16) + 1 = 52 bytes. That is the 00 34 after the record mark
  // A0, so the length leaves out the mark and itself.
  const std::string corpo = "00 00 00 04  00 00 04 D2  00 02  00 15 " + item1 + " 00 10 " + item2 + " 00";
  EXPECT_EQ(ParaHex(m.MontarMacro()), ParaHex(Hex("A0 00 34 " + corpo)));
  // The count is read after MontarMacro, as that call produced the record being counted.
  // MontarPayload takes the number and writes it in four bytes ahead of the records.
  EXPECT_EQ(m.Registros(), 1);
  // No rules: no visibility record, and the payload carries the tree record only.
  EXPECT_EQ(m.MontarVisibilidade(), "");
  EXPECT_EQ(ParaHex(TProcessarMacros::MontarPayload(0, m.Registros(), Hex("A0 00 01 00"), "")),
            "00 00 00 01 A0 00 01 00");
}

TEST(RegistrosMacro, RegistroDeVisibilidadeMarcaOsAlvosMostrados) {
  TDadosMacro d;
  // The three flags of a rule become one byte, the first flag in the lowest bit: T F T is 1 + 4 =
  // 05, and F T F is 02.
  d.Regras = {{"01", "T", "F", "T"}, {"02", "F", "T", "F"}};
  // Rule 01 shows every target; rule 02 shows only those not marked invisible.
  d.Alvos = {{"01", "0103", "F"}, {"01", "02", "T"}, {"02", "0103", "T"}, {"02", "04", "F"}};
  TProcessarMacros m(Entrada(4, 1), d);
  // After the rule's position and flag byte come a two-byte target count and the targets. A target
  // is a position whose count byte also has the high bit set when the rule shows it: 0103 is 82 01
  // 03 when shown and 02 01 03 when not. Both rules take 10 bytes, hence the 00 0A before each.
  const std::string regra1 = "01 01  05  00 02  82 01 03  81 02";
  const std::string regra2 = "01 02  02  00 02  02 01 03  81 04";
  EXPECT_EQ(ParaHex(m.MontarVisibilidade()),
            ParaHex(Hex("A1 00 23  00 00 00 04  00 00 00 01  00 02  00 0A " + regra1 + " 00 0A " + regra2 + " 00")));
}

TEST(RegistrosMacro, CamposQueNaoCabemSaoRecusados) {
  struct Caso {
    const char* nome;
    std::function<void(TItemMacro&)> mudar;
  };
  // Texts have a one-byte length and the minimum size is itself one byte, so 0 to 255 is the whole
  // range. Cut down to a byte, 300 would reach the terminal as 44 and -1 as 255, so the build must
  // fail instead.
  const Caso casos[] = {
      {"descricao de 256 bytes", [](TItemMacro& i) { i.Descricao = std::string(256, 'x'); }},
      {"valor de 256 bytes", [](TItemMacro& i) { i.Valor = std::string(256, 'x'); }},
      {"tamanho minimo 300", [](TItemMacro& i) { i.TamanhoMinimo = 300; }},
      {"tamanho minimo negativo", [](TItemMacro& i) { i.TamanhoMinimo = -1; }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TDadosMacro d;
    // Each case starts from an item that builds without error and changes one field, so the
    // exception can come from that field alone.
    d.Itens.push_back(Item("01", "A"));
    c.mudar(d.Itens.back());
    TProcessarMacros m(Entrada(), d);
    EXPECT_THROW(m.MontarMacro(), EMacroInvalida);
  }
  // 255 bytes still fit.
  TDadosMacro d;
  d.Itens.push_back(Item("01", std::string(255, 'x')));
  TProcessarMacros m(Entrada(), d);
  // The sum follows the record layout: mark and length, the 10 bytes of version, CRC and count,
  // the item length, position, type, the description with its length byte (256), five single
  // bytes, the value "1", the flags and the closing zero. It comes to 286 bytes.
  EXPECT_EQ(m.MontarMacro().size(), 3u + 10 + 2 + 2 + 1 + 256 + 1 + 1 + 1 + 1 + 1 + 2 + 4 + 1);
  // A tree whose record passes 65,535 bytes does not fit its length field.
  TDadosMacro grande;
  // Every description is within its own limit, so just the total can fail. An item takes 267 bytes
  // with its length, and 300 of them make 80,100. The position wraps at 100 to stay at two digits.
  for (int i = 0; i < 300; ++i) grande.Itens.push_back(Item(fmt::format("{:02}", i % 100), std::string(250, 'y')));
  TProcessarMacros g(Entrada(), grande);
  EXPECT_THROW(g.MontarMacro(), EMacroInvalida);
}

TEST(RegistrosMacro, ComandosDeTransferenciaEFinalizacao) {
  TDadosMacro d;
  // The template gives the description, command identifier, time-out and parameters. A parameter
  // lists scale, rounding, byte size, field type and value, in the order in which they appear in
  // the command's Parametros text.
  d.Transferencia = TModeloComandoMacro{"ENVIAR MACRO", "296", "00:05", {{"01:01", "T", "1", "B", "0"}}};
  d.Finalizacao = TModeloComandoMacro{"FINALIZAR", "285", "00:02", {}};
  TProcessarMacros m(Entrada(), d);
  auto t = m.MontarComandos();
  EXPECT_EQ(t->RespostaComando, "EMC");
  EXPECT_EQ(t->IdentificadorComando, "296");
  EXPECT_EQ(t->Status, "P");
  EXPECT_EQ(t->TunelOrigem, "10");
  EXPECT_EQ(t->NumeroSerie, "K0000001");
  // No payload has been set on this object yet, so the transfer command carries just two zero
  // bytes here. The database tests below see the real payload in the same field.
  EXPECT_EQ(ParaHex(t->InformacaoAdicional), "00 00");
  // Each entry ends in a carriage return, the last one too. The template's 00:05 doesn't show up
  // as TempoTimeout, which stays 00:00; it goes into DataHoraTimeOut instead.
  EXPECT_EQ(t->Parametros,
            "TempoTimeout=00:00\rTotalParametros=1\rESCALA=01:01\rARREDONDAMENTO=T\rTAMANHOBYTES=1\rTIPO_CAMPO=B\r"
            "VALOR=0\r");
  // The time-out is a fraction of a day: 00:05 is five minutes, and a day has 1440. The tolerance
  // is there because the value is a floating-point number.
  EXPECT_NEAR(t->DataHoraTimeOut, 5.0 / 1440, 1e-9);
  // The payload has to be set before the closing command is built, since that command is derived
  // from it: length 3, and check byte 35 because 1 xor 2 xor 3 is 0.
  m.DefinirPayload(Hex("01 02 03"));
  auto f = m.MontarComandoFinalizacao();
  EXPECT_EQ(f->RespostaComando, "DIN");
  EXPECT_EQ(f->IdentificadorComando, "285");
  // Unlike the transfer command, which names the device type's tunnel 10, the closing command
  // leaves the origin tunnel empty.
  EXPECT_EQ(f->TunelOrigem, "");
  EXPECT_EQ(ParaHex(f->InformacaoAdicional), "00 03 35");
  EXPECT_EQ(f->Parametros, "TempoTimeout=00:00\rTotalParametros=0\r");
  // A time-out that is not a time stops the building.
  d.Transferencia->TimeOut = "cinco";
  // The changed template goes into a new builder, so the commands already checked above play no
  // part in this failure.
  TProcessarMacros ruim(Entrada(), d);
  EXPECT_THROW(ruim.MontarComandos(), EMacroInvalida);
}

// ---- The sending worker in the server ----

class EnvioMacros : public ::testing::Test {
protected:
  // One broker serves the whole suite, while the folder, database and server are new for each
  // test. State can therefore cross from one test to the next through the broker only.
  static void SetUpTestSuite() { broker = new teste::BrokerPrivado("dbc_macros"); }
  static void TearDownTestSuite() {
    delete broker;
    broker = nullptr;
  }

  void SetUp() override {
    ServidorDataBase_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    pasta = teste::PastaTemporaria("dbc_macros");
    // The program folder is set before the server object exists, and the connection file and the
    // settings written below go into that same folder.
    plataforma::config::DefinirPastaPrograma(pasta);
    texto = teste::TextoConexaoEmbarcado(teste::NovoBancoEmbarcado("dbc_macros"));
    std::ofstream(pasta / "PonteCliente.con") << teste::TextoConexaoComo(texto, "NORVALE_CLIENTE");
    {
      plataforma::config::ArquivoIni cred(broker->ArquivoCredenciais());
      plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
      dat.GravarTexto("Servidor", "PortaServer", std::to_string(teste::PortaLivre()));
      teste::GravarTlsServidor(dat);
      dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
      dat.GravarTexto("Log", "Level", "stDebug");
      dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
      dat.GravarTexto("ActiveMQ", "Porta", std::to_string(broker->Porta()));
      dat.GravarTexto("ActiveMQ", "Login", cred.LerTexto("ActiveMQ", "Login"));
      teste::ObedecerAdministracao(dat);
      dat.GravarTexto("ActiveMQ", "Senha", cred.LerTexto("ActiveMQ", "Senha"));
      dat.Salvar();
    }
    // The keypad type ('10', code 2 in the reference rows) with its transfer and closing
    // commands.
    for (
        const char* s : {
            "UPDATE OR INSERT INTO TECNOLOGIAS (CODIGO, IDENTIFICADOR, APAGADO) VALUES (1, '10', 'F') MATCHING (CODIGO)",
            "UPDATE OR INSERT INTO TIPOS_DISPOSITIVOS (CODIGO, CODIGOTECNOLOGIA, IDENTIFICADOR, APAGADO) "
            "VALUES (2, 1, '10', 'F') MATCHING (CODIGO)",
            "INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
            "RESPOSTACOMANDO, TIMEOUT_RECONEXAO, APAGADO) VALUES (50, 2, '296', 'ENVIAR MACRO', 'EMC', '00:05', 'F')",
            "INSERT INTO DISPOSITIVOS_COMANDOS_PARAM (CODIGO, CODIGODISPOSITIVOCOMANDO, POSICAO, ESCALA, "
            "ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO, VALORFIXO, INATIVO, APAGADO) "
            "VALUES (60, 50, 1, '01:01', 'T', 1, 'B', '0', 'F', 'F')",
            "INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
            "RESPOSTACOMANDO, TIMEOUT_RECONEXAO, APAGADO) VALUES (51, 2, '285', 'FINALIZAR MACRO', 'DIN', '00:05', 'F')",
            // Macro 7: version 4, CRC 1234, one item. Macro 8: version 5, an item whose minimum
            // size does not fit its byte.
            "INSERT INTO MACROS (CODIGO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, APAGADO) VALUES (7, 5, 4, 1234, 'V', 'F')",
            "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, VALOR, APAGADO) "
            "VALUES (70, 7, '01', 'M', 'Coleta', '1', 'F')",
            "INSERT INTO MACROS (CODIGO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, APAGADO) VALUES (8, 5, 5, 99, 'V', 'F')",
            "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, TAMANHO_MINIMO, APAGADO) "
            "VALUES (80, 8, '01', 'M', 'Longa', 300, 'F')",
        })
      Executar(s);
    // Keypads K0000001..K0000004 (units 31..34) on vehicles 11..14, each in control group 1 with
    // operation 5 and macro 7.
    for (int i = 1; i <= 4; ++i) {
      Executar(
          fmt::format("INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES "
                      "({}, 'K000000{}', 2, 'F')",
                      30 + i, i));
      Executar(
          fmt::format("INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, "
                      "CODIGOAVLS) VALUES ({}, {}, {}, 'F', 1)",
                      i, 10 + i, 30 + i));
      Executar(
          fmt::format("INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
                      "CODIGOOPERACAOPRIMARIA, CODIGOMACRO) VALUES ({}, 1, {}, 5, 7)",
                      i, 10 + i));
    }
    // The test publishes over its own broker connection under the user norvale, apart from the
    // login written to the server's settings above.
    remetente = Conectar("norvale");

    TOpcoesDM o;
    o.Pasta = pasta;
    // The first pass comes almost at once so that the tests don't wait for it, while the one-hour
    // interval below keeps that periodic work from running during a test.
    o.PrimeiraPassagem = 10ms;
    o.IntervaloVigia = 200ms;
    o.IntervaloEventosClient = 1h;
    o.TrabalhadoresRemoto = 2;
    dm = std::make_unique<TdmPrincipal>(laco.Io(), o);
    // Iniciar is posted to the main loop, so it runs on the loop's thread and SetUp goes on at
    // once. That is why the worker and the command route are polled for next: both are null until
    // start-up gets that far.
    asio::post(laco.Io(), [this] { dm->Iniciar(); });
    ASSERT_TRUE(teste::Esperar([&] { return Trabalhador() != nullptr && dm->RotaComandos() != nullptr; }, 30s));
    // The reader is subscribed once a request is answered.
    ASSERT_TRUE(teste::Esperar(
        [&] {
          // A topic doesn't keep messages for a subscriber that arrives later, so a single request
          // could be lost. The request is repeated, for a vehicle that the setup doesn't create,
          // until its log line shows that the reader got it.
          Enviar("SolicitarStatusVeiculo", R"({"CodigoVeiculo":999})");
          return teste::Esperar([&] { return Contar("Veiculo 999 n") > 0; }, 500ms);
        },
        60s));
  }
  void TearDown() override {
    // Parar runs on the main loop, as Iniciar did, and Executar has to finish before the object is
    // destroyed. Otherwise work on the loop could still use it.
    laco.Executar([this] { dm->Parar(); });
    dm.reset();
  }

  std::shared_ptr<TProcessarEnvioMacros> Trabalhador() {
    return dm->Trabalhador<TProcessarEnvioMacros>(trabalhador::EnvioMacro);
  }
  std::unique_ptr<plataforma::stomp::ClienteStomp> Conectar(const std::string& usuario) {
    plataforma::config::ArquivoIni cred(broker->ArquivoCredenciais(usuario));
    auto c = std::make_unique<plataforma::stomp::ClienteStomp>();
    c->Conectar("127.0.0.1", broker->Porta(), cred.LerTexto("ActiveMQ", "Login"), cred.LerTexto("ActiveMQ", "Senha"));
    return c;
  }
  // The Funcao header names the operation and the body carries its arguments as JSON. Nothing
  // comes back to the caller, so the tests watch the database or the logs for the effect.
  void Enviar(const std::string& funcao, const std::string& corpo) {
    remetente->Enviar("/topic/norvale.DBClient", {{"Sender", "Teclado"}, {"Funcao", funcao}, {"TopicoResposta", "T"}},
                      corpo);
  }
  void Executar(const std::string& sql) { teste_dbc::Executar(texto, sql); }
  // The pending commands of a unit, in order: response code, status, additional information (bytes).
  struct Pendencia {
    // Pendencias fills this by position, so the order of the fields must stay that of the columns
    // in its SELECT.
    std::string Resposta, Status, Informacao;
  };
  std::vector<Pendencia> Pendencias(int dispositivo) {
    // Each call opens its own connection and transaction, so polling sees what the server has
    // committed since the last call. The LEFT JOIN keeps a command without an
    // additional-information row, which would otherwise go missing from the count.
    TBancoDados b(ParametrosDeTextoConexao(LerTextoConexao(texto)));
    TTransacao t(b);
    TComando q(t,
               "SELECT C.RESPOSTACOMANDO, C.STATUS, P.PARAMETROS FROM COMANDOS_DISPOSITIVOS C LEFT JOIN "
               "COMANDOS_PLANOVIAGEM P ON P.CODIGOCOMANDODISPOSITIVO = C.CODIGO WHERE C.CODIGODISPOSITIVO = :D "
               "ORDER BY C.CODIGO");
    q.SetInteger("D", dispositivo);
    q.Executar();
    std::vector<Pendencia> r;
    while (q.Proximo())
      r.push_back({q.Campo(0u).AsString(), q.Campo(1u).AsString(), plataforma::Utf8ParaCp1252(q.Campo(2u).AsString())});
    t.Commit();
    return r;
  }
  std::string Logs() { return teste_dbc::TodosOsLogs(pasta); }
  size_t Contar(const std::string& trecho) {
    const std::string l = Logs();
    size_t n = 0;
    // The search moves on by one character after a hit, so overlapping matches count as well. The
    // callers compare with zero or a minimum, where this makes no difference.
    for (auto p = l.find(trecho); p != std::string::npos; p = l.find(trecho, p + 1)) ++n;
    return n;
  }

  static inline teste::BrokerPrivado* broker = nullptr;
  // Members are destroyed in reverse order, so the loop has to be declared before dm, which runs
  // on it.
  teste::LacoPrincipal laco;
  std::filesystem::path pasta;
  std::string texto;
  std::unique_ptr<plataforma::stomp::ClienteStomp> remetente;
  std::unique_ptr<TdmPrincipal> dm;
};

// The payload of macro 7 (version 4, CRC 1234, the item "Coleta" = 1): one tree record.
const std::string kPayloadMacro7 =
    "00 00 00 01  A0 00 22  00 00 00 04  00 00 04 D2  00 01  00 15  01 01  4D  06 43 6F 6C 65 74 61  00  00  00  00  "
    "00  01 31  00 00 00 00  00";

TEST_F(EnvioMacros, VersaoAntigaRecebeAArvoreDoBancoEmDoisComandos) {
  // The terminal reports version 3 with the CRC that the database also has, so the older version
  // alone is enough to have the tree sent.
  Enviar("EnviarMacro", R"({"Origem":"TecladoQuorel","Dispositivo":"K0000001","Versao":"3","CRC":1234})");
  ASSERT_TRUE(teste::Esperar([&] { return Pendencias(31).size() >= 2; }));
  const auto p = Pendencias(31);
  // The wait accepts two or more commands; this demands exactly two. The transfer has to come
  // first, and Pendencias returns the commands in the order of their codes.
  ASSERT_EQ(p.size(), 2u);
  const std::string payload = Hex(kPayloadMacro7);
  EXPECT_EQ(p[0].Resposta, "EMC");
  EXPECT_EQ(p[0].Status, "P");
  EXPECT_EQ(ParaHex(p[0].Informacao), ParaHex(payload));
  // The check byte is worked out here on its own, from the same start value 53 (hex 35), instead
  // of calling the code under test.
  uint8_t x = 0x35;
  for (unsigned char c : payload) x ^= c;
  EXPECT_EQ(p[1].Resposta, "DIN");
  // The payload is 4 + 3 + 34 = 41 bytes, so the high byte of the length is 0 and the size fits in
  // the second byte. A macro with a payload over 255 bytes would need both bytes here.
  EXPECT_EQ(ParaHex(p[1].Informacao), ParaHex(std::string{0, static_cast<char>(payload.size()), static_cast<char>(x)}));

  // The tree it holds already: nothing more.
  Enviar("EnviarMacro", R"({"Origem":"TecladoQuorel","Dispositivo":"K0000002","Versao":"4","CRC":1234})");
  // The log line shows that the comparison took place. Without this wait, the empty list below
  // would also pass while the request was still under way.
  ASSERT_TRUE(teste::Esperar([&] { return Contar("MacroOk Recebida([4] CRC[1234]) = BD([4] CRC[1234]) = [T]") > 0; }));
  EXPECT_TRUE(Pendencias(32).empty());
}

TEST_F(EnvioMacros, MacroQueNaoCabeNoRegistroNaoEnviaNada) {
  // Vehicle 13 moves to macro 8, whose item's minimum size does not fit a byte: one log line,
  // neither command queued.
  Enviar("AtualizarMacroOperacaoPrimaria", R"({"CodigoVeiculo":13,"CodigoMacroNew":8})");
  // The log line is the sign that the refusal has happened; just after it, an empty list means
  // that neither the transfer nor its closing command was queued.
  ASSERT_TRUE(teste::Esperar([&] { return Contar("TAMANHO_MINIMO 300") > 0; }));
  EXPECT_TRUE(Pendencias(33).empty());
  // The change of a vehicle's macro to 0 queues nothing; back to macro 7 sends it whatever the
  // terminal holds.
  Enviar("AtualizarMacroOperacaoPrimaria", R"({"CodigoVeiculo":13,"CodigoMacroNew":0})");
  Enviar("AtualizarMacroOperacaoPrimaria", R"({"CodigoVeiculo":13,"CodigoMacroNew":7})");
  // Unit 33 never reported a version in this test, so these two commands come from the change of
  // macro and not from a comparison. Their payload is the same as for a terminal that asked.
  ASSERT_TRUE(teste::Esperar([&] { return Pendencias(33).size() >= 2; }));
  EXPECT_EQ(ParaHex(Pendencias(33)[0].Informacao), ParaHex(Hex(kPayloadMacro7)));
  EXPECT_EQ(Contar("thr.InformarEnvioMacro O[AtualizarMacroOperacaoPrimaria.AMQ] V[13] M[0]"), 0u);
}

TEST_F(EnvioMacros, PassagemQueFalhaGuardaOsPedidosSeguintes) {
  auto t = Trabalhador();
  ASSERT_TRUE(t);
  // The middle request fails in the database (a serial longer than any unit's); the one after it
  // is still served.
  std::vector<TSolicitacaoEnvioMacro> lista;
  // The three requests differ in the serial only: each reports version 3 with CRC 1234, which
  // makes the two good ones due for the tree of version 4.
  lista.push_back(TTipoSolicitacaoEnvioMacro{0, "K0000001", "3", "Teste", 1234});
  lista.push_back(TTipoSolicitacaoEnvioMacro{0, std::string(100, 'K'), "3", "Teste", 1234});
  lista.push_back(TTipoSolicitacaoEnvioMacro{0, "K0000004", "3", "Teste", 1234});
  // The list is handed over in one call, so the good request behind the failing one is already
  // waiting when the failure comes.
  t->InformarEnvioMacros(std::move(lista));
  // Waiting for the last unit covers the whole list: its commands can appear only if the worker
  // carried on past the failure.
  ASSERT_TRUE(teste::Esperar([&] { return Pendencias(34).size() >= 2; }));
  EXPECT_EQ(Pendencias(31).size(), 2u);
  EXPECT_GE(Contar("TProcessarEnvioMacros.Processar"), 1u);
  // Nothing is left waiting, the failed request included, so it doesn't stay in the queue to fail
  // again on every pass.
  EXPECT_EQ(t->Pendentes(), 0u);
}

}  // namespace
