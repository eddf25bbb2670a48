// PortaTeclado's data module in one process: keypad frames to the store calls it queues for the
// broker (read from the send queue), the vehicle identification and its time-out, commands from
// the application server (entitled users only) carried out with the tunnel's answers played by
// the test, the Olho Vivo relay to a loopback listener, the settings and the test page.
#include <gtest/gtest.h>

#include <asio/ip/tcp.hpp>
#include <asio/read_until.hpp>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <future>
#include <mutex>

#include "plataforma/base/cp1252.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/avl/GPSUtils.h"
#include "servidores/perifericos/uDMPrincipalTeclado.h"
#include "servidores/perifericos/uDMTunelMQ.h"
#include "servidores/perifericos/uServicoPeriferico.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {
// Spaces are dropped before the conversion, so a frame can be written field by field: "0003 01"
// gives the bytes 00 03 01.
std::string H(std::string_view hex) {
  std::string s;
  for (char c : hex)
    if (c != ' ') s += c;
  return HexParaBytes(s);
}

// One queued message, copied out of its queue item so a test can still read it once the item is
// confirmed. An empty body becomes an empty object, so contains() works on it.
struct Enviada {
  std::string destino, funcao;
  Json corpo;
  std::string identificadorEnvio;  // the IdentificadorEnvio header
};

// The fixture takes the broker's place: it drains the module's send queue through Novas and plays
// the answers by calling the module's methods. Drained messages stay in recebidas until Aguardar
// claims them, so messages of different functions may arrive in another order than the test waits
// for them.
class Teclado : public ::testing::Test {
protected:
  void SetUp() override { Criar({}); }
  // Builds the module anew from settings keyed "Section/Key". With mesmaPasta the earlier folder
  // and its PortaTeclado.dat stay, so the new module reads what the previous one saved.
  void Criar(const std::vector<std::pair<std::string, std::string>>& config, bool mesmaPasta = false) {
    // The old module goes first, while the program folder still points to its own files.
    dm.reset();
    if (!mesmaPasta) pasta = teste::PastaTemporaria("teclado_servidor");
    plataforma::config::DefinirPastaPrograma(pasta);
    {
      // The inner block ends the ini object's life before the module opens the same file.
      plataforma::config::ArquivoIni ini(pasta / "PortaTeclado.dat");
      for (auto& [chave, valor] : config) {
        // Split at the first slash: "EnvioAutomatico/Status" becomes section EnvioAutomatico, key
        // Status. The slash is required; without one the whole text would serve as both.
        const auto p = chave.find('/');
        ini.GravarTexto(chave.substr(0, p), chave.substr(p + 1), valor);
      }
      ini.SalvarSeModificado();
    }
    TOpcoesDM o;
    o.ArquivoDat = pasta / "PortaTeclado.dat";
    o.TituloAplicacao = "TecladoQuorel";
    dm = std::make_unique<teclado::TDMPrincipal>(o);
    dm->DataModuleCreate();
    dm->Canal().Fila()->DefinirEscritor(1);
    // Messages of the module just replaced must not satisfy a wait on the new one.
    recebidas.clear();
  }
  void TearDown() override {
    dm.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  // What was queued since the last call.
  std::vector<Enviada> Novas() {
    auto& f = *dm->Canal().Fila();
    // Takes up to 1000 messages. Confirming them removes them from the queue, so the next call
    // starts after them; the batch still holds the items for the loop below.
    auto lote = f.ProximoLote(1000, 1u << 30);
    f.Confirmar(lote.size());
    std::vector<Enviada> r;
    for (auto& i : lote)
      r.push_back({i->TopicoEscrita, i->NomeFuncao,
                   i->MensagemEnviada.empty() ? Json::object() : Json::parse(i->MensagemEnviada),
                   i->IdentificadorEnvio});
    // Messages returned here are also kept for Aguardar, which can therefore still find them
    // later. The lock is for tests that process frames on a second thread.
    std::lock_guard g(trava);
    recebidas.insert(recebidas.end(), r.begin(), r.end());
    return r;
  }
  // Waits until a message of the function was queued and returns it (taken off the list).
  std::optional<Enviada> Aguardar(const std::string& funcao, std::chrono::milliseconds limite = 30s) {
    // Stays empty when the limit passes, so callers assert on it before reading. Of several
    // messages with the same function the earliest drained is returned, and the others stay for
    // later waits.
    std::optional<Enviada> r;
    teste::Esperar(
        [&] {
          // Novas locks trava itself and the mutex is not recursive, so it has to run before the
          // guard below.
          Novas();
          std::lock_guard g(trava);
          for (auto it = recebidas.begin(); it != recebidas.end(); ++it)
            if (it->funcao == funcao) {
              // Copied before the erase, which invalidates the iterator; returning at once keeps
              // the loop from using it again.
              r = *it;
              recebidas.erase(it);
              return true;
            }
          return false;
        },
        limite);
    return r;
  }
  // Hands the frame over on the calling thread, so a handler that waits for an answer blocks here.
  // The result is what the queue holds on return; what a command's thread sends later needs
  // Aguardar.
  std::vector<Enviada> Quadro(const std::string& payload) {
    dm->ProcessarQuadro("Tunel1", 7, "K0000001", payload, "00");
    return Novas();
  }
  // Names in queue order: comparing the whole list checks number, order and kind at once, and
  // makes it valid to read v[0] afterwards.
  static std::vector<std::string> Funcoes(const std::vector<Enviada>& v) {
    std::vector<std::string> r;
    for (auto& e : v) r.push_back(e.funcao);
    return r;
  }
  // A handler of the program run by hand, as the broker reader runs it.
  void Tratar(const std::string& funcao, const Json& corpo, const std::string& usuario,
              const std::string& idBroker = {}, const std::string& identificadorEnvio = {}) {
    TParametrosProcessarSolicitacoes p;
    p.Sender = "DBClient";
    p.Funcao = funcao;
    p.Mensagem = corpo.dump();
    p.UsuarioBroker = usuario;
    p.IdBroker = idBroker;
    p.IdentificadorEnvio = identificadorEnvio;
    // The register and the channel are the module's own, so what the handler queues shows up in
    // Novas and the commands it starts are counted by ThreadsRegistradas. Those commands go on
    // after the handler, a local here, is gone.
    p.Registro = dm->Gerente().OperacoesRegistro();
    p.Canal = dm->Gerente().CanalCompartilhado();
    teclado::TProcessarSolicitacoesTeclado h(p);
    h.Execute();
  }
  // A request with a single command, for keypad K0000001 and device "10". The parametros text is a
  // list of Name=value items, each ended by \r.
  static Json Comando(int codigo, const std::string& id, const std::string& info, const std::string& parametros) {
    return Json{{"Comandos", Json::array({Json{{"Codigo", codigo},
                                               {"CodigoUsuario", 3},
                                               {"NumeroSerie", "K0000001"},
                                               {"IdentificadorComando", id},
                                               {"IdentificadorDispositivo", "10"},
                                               {"InformacaoAdicional", info},
                                               {"Parametros", parametros},
                                               {"TunelOrigem", "00"}}})}};
  }
  std::filesystem::path pasta;
  std::unique_ptr<teclado::TDMPrincipal> dm;
  std::mutex trava;
  std::vector<Enviada> recebidas;
};
}  // namespace
namespace teste {
inline void GravarTexto(const std::filesystem::path& p, const std::string& t) {
  std::ofstream f(p, std::ios::binary);
  f << t;
}
}  // namespace teste
namespace {

// A login frame without its last ten bytes, which the test adds. It has 31 bytes, six of them
// after "TFNSV", so the cut at 25 used further down falls just before those six.
const std::string kLogin = "[" + H("9A") + "FW1.2.3" + "KB000042" + H("FD 0102") + "TFNSV" + H("A1B2C3D4E5F6");
// What follows the "[" and the code byte. "DATA" holds the place of the date and is replaced
// before use. Texts have their length in front: 02 then "M1", 01 then "C".
const std::string kCabecalho = H("00 00 09 01 07 AC 00 FE F8 54 00 00000010 00000002") + "DATA" + H("02") + "M1" +
                               H("00000005 0000004D 01") + "C" + H("01") + "s";
// Agora counts in days, so 3.0 / 24 puts the header's date three hours ahead of the clock.
std::string Cabecalho(int codigo) {
  // the date bytes of the header: today, so that the range check passes
  const auto p = plataforma::Decodificar(plataforma::Agora() + 3.0 / 24);
  std::string c = "[" + std::string(1, static_cast<char>(codigo)) + kCabecalho;
  // The placeholder starts at 21: two bytes for "[" and the code, then 11 + 4 + 4 bytes of
  // kCabecalho. Six date bytes take the place of its four, so the fields after it move by two.
  c.replace(21, 4, "");
  // One byte per part, the year counted from 2000: 14/12/2026 10:00:05 becomes 0E 0C 1A 0A 00 05.
  c.insert(21, std::string{static_cast<char>(p.dia), static_cast<char>(p.mes), static_cast<char>(p.ano - 2000),
                           static_cast<char>(p.hora), static_cast<char>(p.minuto), static_cast<char>(p.segundo)});
  return c;
}
}  // namespace

// A driver's text carries nothing of the unit's that tells a copy from a new send: the store's
// call names the send by the tunnel's lasting name of the frame (which a replay of its journal
// after a crash carries in a new broker message, in its IdentificadorEnvio header) or, for a
// frame without one, by the broker message of the frame, which is the same when that message
// comes again (the server stopped before acknowledging it) and differs for the next frame. The
// name goes on in the store call's header; both bodies keep only their own members.
TEST_F(Teclado, TextoDoMotoristaLevaOEnvioDoQuadro) {
  // nomeNoTunel and idBroker go beside the message, not in its body; esperado is the name the
  // store's call must carry in its header.
  struct Caso {
    const char* nome;
    std::string nomeNoTunel, idBroker, esperado;
    std::string nomeNoCorpo = {};  // a body member of that name is not the frame's name
  };
  // Two cases share this name under different broker messages, so the expected result holds only
  // if the tunnel's name wins over the broker's.
  const std::string kDiario = "diario:{0F3C2A6E-1D4B-4C8A-9E7F-0123456789AB}:17";
  const Caso casos[] = {
      {"sem nome, primeira entrega", "", "ID:tunel-1-1:1:1:1:41", "ID:tunel-1-1:1:1:1:41"},
      {"sem nome, entregue de novo", "", "ID:tunel-1-1:1:1:1:41", "ID:tunel-1-1:1:1:1:41"},
      {"sem nome, o quadro seguinte", "", "ID:tunel-1-1:1:1:1:42", "ID:tunel-1-1:1:1:1:42"},
      {"com nome, antes da queda do túnel", kDiario, "ID:tunel-1-1:1:1:1:43", kDiario},
      {"com nome, repetido pelo diário", kDiario, "ID:tunel-2-1:1:1:1:1", kDiario},
      {"nome só no corpo", "", "ID:tunel-2-1:1:1:1:2", "ID:tunel-2-1:1:1:1:2", kDiario},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // The frame's bytes travel as text. JSON needs valid UTF-8, so each CP1252 byte is first
    // turned into its character, and the handler has to turn it back.
    Json corpo{{"IDThread", "7"},
               {"NumeroSerieAVL", "K0000001"},
               {"Mensagem", plataforma::Cp1252ParaUtf8("[" + H("5C 01") + "OK")},
               {"TunelOrigem", "00"}};
    // If the handler read the name from the body, this case would give kDiario instead of the
    // broker message.
    if (!c.nomeNoCorpo.empty()) corpo["IdentificadorEnvio"] = c.nomeNoCorpo;
    Tratar("Processar", corpo, "norvale", c.idBroker, c.nomeNoTunel);
    const auto v = Novas();
    ASSERT_EQ(Funcoes(v), std::vector<std::string>{"AdicionarMensagemHistorico"});
    EXPECT_EQ(v[0].identificadorEnvio, c.esperado);
    EXPECT_FALSE(v[0].corpo.contains("IdentificadorEnvio")) << v[0].corpo.dump();
  }
}

// Accepted frames, each leading to one store call, then a list of frames that lead to none. All
// run on one module with default settings, and Quadro empties the queue between them.
TEST_F(Teclado, QuadrosParaChamadasDaLoja) {
  auto v = Quadro(kLogin + H("00000010 00000020 0030"));
  ASSERT_EQ(Funcoes(v), std::vector<std::string>{"LoginTeclado"});
  EXPECT_EQ(v[0].destino, "DBDispositivos");
  // The byte 0xFD of kLogin, read as signed, is -3.
  EXPECT_EQ(v[0].corpo["Info_Login"]["Fuso_Horario"], -3);
  EXPECT_EQ(v[0].corpo["Tecnologia"], "10");

  v = Quadro("[" + H("5C 01") + "Bom dia");
  ASSERT_EQ(Funcoes(v), std::vector<std::string>{"AdicionarMensagemHistorico"});
  EXPECT_EQ(v[0].corpo["Origem"], "M");
  EXPECT_EQ(v[0].corpo["Mensagem"], "Bom dia");
  EXPECT_EQ(v[0].corpo["ResultadoComando"], "S");

  // Quadro passes neither a send name nor a broker message, so there is no name to put in the
  // header.
  EXPECT_FALSE(v[0].corpo.contains("IdentificadorEnvio"));
  EXPECT_EQ(v[0].identificadorEnvio, "");

  // The version fills eight characters; its padding is cut, which leaves "V1.0".
  v = Quadro("[" + H("88") + "V1.0    " + "RF000009");
  ASSERT_EQ(Funcoes(v), std::vector<std::string>{"RFIDAtualizarVersaoFirmware"});
  EXPECT_EQ(v[0].corpo["Versao"], "V1.0");
  EXPECT_EQ(v[0].corpo["OrigemRFID"], false);

  v = Quadro("[" + H("74 00 01 000002 00 00000064"));
  ASSERT_EQ(Funcoes(v), std::vector<std::string>{"CalibracaoHodometro"});
  EXPECT_EQ(v[0].corpo["Equipamento"], "12");
  // 0x000002 times 60 is 120; the frame's last four bytes, 0x64, are the 100 below.
  EXPECT_EQ(v[0].corpo["Horimetro"], 120);
  EXPECT_EQ(v[0].corpo["Hodometro"], 100);

  v = Quadro("[" + H("61 00 01 07 AC 00 01 07 AC 00 10 20 05 00 00 00 00 00 09"));
  ASSERT_EQ(Funcoes(v), std::vector<std::string>{"InserirEvento"});
  EXPECT_EQ(v[0].corpo["IdentificadorEvento"], "9");
  EXPECT_EQ(v[0].corpo["InformacaoAdicional"], "");
  EXPECT_EQ(v[0].corpo["Posicao"]["Direcao"], 64);

  v = Quadro("[" + H("40 0E 1E 0A 05 13 01 07 AC 00 01 07 AC 00 02") + "de" + H("01") + "c");
  ASSERT_EQ(Funcoes(v), std::vector<std::string>{"CadastrarLocalizacao"});
  // 0x0107AC00 is 17280000; divided by 600000 it is 28.8 degrees, kept in millionths with a minus
  // sign. The same frame with a zero in this place sends nothing, as the list below checks.
  EXPECT_EQ(v[0].corpo["PontoAVL"]["Latitude"], -28800000);
  // The 02 before "de" is its length; the 01 and "c" after it are a separate text and stay out of
  // the description.
  EXPECT_EQ(v[0].corpo["Descricao"], "de");

  v = Quadro(Cabecalho(0x21) + H("01 03 0001 01 07 02") + "ab" + H("00 01"));
  ASSERT_EQ(Funcoes(v), std::vector<std::string>{"InformarDadosMacro"});
  // False for a macro that arrives by itself; a download collected by a command carries true.
  EXPECT_EQ(v[0].corpo["TipoBaixa"], false);
  // The byte 03 becomes the text "03", with its zero. The serial below is the one given with the
  // frame, as the frame itself does not hold it.
  EXPECT_EQ(v[0].corpo["ListaDados"]["IDFuncao"], "03");
  EXPECT_EQ(v[0].corpo["ListaDados"]["NumeroSerieAVL"], "K0000001");

  v = Quadro(Cabecalho(0x22) + H("01 03 01 04 0001 01 07 02") + "ab" + H("00"));
  ASSERT_EQ(Funcoes(v), std::vector<std::string>{"ConsultaMacros"});
  EXPECT_EQ(v[0].corpo["ListaDados"]["IDCampo"], "04");

  // Nothing goes out: one-byte payloads, no "[", unknown codes, zero coordinates, switched-off
  // frames, cut frames.
  for (const std::string& q :
       {std::string("["), std::string("X") + H("9A"), "[" + H("55 01 02"), "[" + H("9A"),
        "[" + H("40 0E 1E 0A 05 13 00000000 01 07 AC 00 01") + "d" + H("00"),
        "[" + H("42 00 01 05 18 0B 00 00 01 07 AC 00 01 07 AC 00 00000064 03") + "120", Cabecalho(0x20),
        kLogin.substr(0, 25), "[" + H("61 00 01 07 AC 00 01 07 AC"), Cabecalho(0x21).substr(0, 40), "[" + H("5C")})
    EXPECT_TRUE(Quadro(q).empty()) << BytesParaHex(q);
}

// The 0x42 and 0x20 frames that send nothing under the default settings are carried out once their
// switches are on.
TEST_F(Teclado, InterruptoresDeCalibracaoEEnvioAutomatico) {
  Criar({{"CalibracaoManual/Status", "1"}, {"EnvioAutomatico/Status", "1"}});
  auto v = Quadro("[" + H("42 00 01 05 18 0B 00 00 01 07 AC 00 01 07 AC 00 00000064 03") + "120");
  ASSERT_EQ(Funcoes(v), std::vector<std::string>{"CalibrarHodometro"});
  // The distance comes as text with its length in front (03, "120") and goes out as a number.
  EXPECT_EQ(v[0].corpo["KM"], 120);
  EXPECT_EQ(v[0].corpo["IdentificadorDispositivo"], "00");
  v = Quadro(Cabecalho(0x20));
  ASSERT_EQ(Funcoes(v), std::vector<std::string>{"EnviarMacro"});
  EXPECT_EQ(v[0].destino, "DBClient");
  // Both values come from kCabecalho: 00000005 goes out as text, 0000004D as the number 77.
  EXPECT_EQ(v[0].corpo["Versao"], "5");
  EXPECT_EQ(v[0].corpo["CRC"], 77);
  // A decimal distance fails the conversion: nothing is sent.
  EXPECT_TRUE(Quadro("[" + H("42 00 01 05 18 0B 00 00 01 07 AC 00 01 07 AC 00 00000064 04") + "12,5").empty());
}

// The 0x0A frame makes its handler ask for the vehicle and wait, and the answer decides what
// follows. With key "ABCG02K0", stored packet 3 against the frame's 7 leads to
// InserirComandoMacros2, while an equal packet leads to the CRC check.
TEST_F(Teclado, StatusComVeiculoIdentificadoPelaLoja) {
  struct Caso {
    const char* chave;
    int idPacote;
    std::vector<std::string> funcoes;
  };
  // chave: the vehicle's keypad firmware key; the frame's packet is 7
  const Caso casos[] = {
      {"", 7, {"MacrosVerificarCRCCG"}},
      {"ABCG02K0", 3, {"InserirComandoMacros2"}},
      {"ABCG02K0", 7, {"MacrosVerificarCRCCG"}},
      {"ABCG35XX", 3, {}},  // characters 5-6 at 34 or more: the download is the store's own
  };
  for (const Caso& c : casos) {
    // The handler blocks until InformarIdentificacao, so it runs on a thread of its own while the
    // test answers. If an ASSERT below fails, leaving the test still waits for it, as the
    // destructor of a future from std::async does.
    auto f = std::async(std::launch::async, [&] {
      dm->ProcessarQuadro("Tunel1", 1, "K0000001", "[" + H("0A 01 07 00000000 1234 8A 05 13 0E 1E 00"), "00");
    });
    auto pedido = Aguardar("IdentificarDispositivoMacro");
    ASSERT_TRUE(pedido);
    EXPECT_EQ(pedido->corpo["IdentificadorDispositivo"], "00");
    DBDispositivos_Intf::TVeiculoBaixaHistorico v;
    v.NumeroSerie = "K0000001";
    v.Versao_FW_KEY = c.chave;
    v.IDPacote = c.idPacote;
    // The request's GUID pairs the answer with the handler that waits for it.
    dm->InformarIdentificacao(pedido->corpo["GUID"], v);
    // Once get returns the handler is done, so Novas sees all it queued.
    f.get();
    auto resto = Novas();
    EXPECT_EQ(Funcoes(resto), c.funcoes) << c.chave << " " << c.idPacote;
    if (!resto.empty() && resto[0].funcao == "MacrosVerificarCRCCG") {
      // 4660 is 0x1234, the two bytes after the zeros in the frame.
      EXPECT_EQ(resto[0].corpo["CodigoCRC"], 4660);
      EXPECT_EQ(resto[0].corpo["IdentificadorDispositivo"], "10");
    }
    // The number sent is the frame's 7, not the vehicle's 3.
    if (!resto.empty() && resto[0].funcao == "InserirComandoMacros2") EXPECT_EQ(resto[0].corpo["IDPacote"], 7);
    EXPECT_EQ(dm->IdentificacoesRegistradas(), 0u);
  }
}

// The wait is cut to one second and nobody answers, so the frames can run on the test's own
// thread; each of the two blocks it for that second.
TEST_F(Teclado, IdentificacaoSemRespostaDesisteNoTempoLimite) {
  Criar({{"Configuracao/TimeOutDB", "00:00:01"}});
  dm->ProcessarQuadro("Tunel1", 1, "K0000001", "[" + H("0A 01 07 00000000 1234 8A 05 13 0E 1E 00"), "00");
  auto v = Novas();
  // Both calls are queued by now: after the time-out the 0x0A handler goes on to the CRC check
  // without a vehicle.
  ASSERT_EQ(Funcoes(v), (std::vector<std::string>{"IdentificarDispositivoMacro", "MacrosVerificarCRCCG"}));
  EXPECT_EQ(v[1].corpo["CodigoCRC"], 4660);
  EXPECT_EQ(dm->IdentificacoesRegistradas(), 0u);
  // A late answer finds nobody waiting.
  DBDispositivos_Intf::TVeiculoBaixaHistorico veiculo;
  dm->InformarIdentificacao(v[0].corpo["GUID"], veiculo);
  // 0x71 macros are not stored without the vehicle.
  const std::string m71 = "[" + H("71 00 00 00") + H("002A 05 01 05 18 0B 00 00 00000010 01 07 AC 00 01 07 AC 00") +
                          H("000002 0003") + "PK*456789" + H("0007 01 02") + "ab" + H("00") + H("00 00");
  // This frame waits out its second too, but ends after the request.
  dm->ProcessarQuadro("Tunel1", 1, "K0000001", m71, "00");
  EXPECT_EQ(Funcoes(Novas()), std::vector<std::string>{"IdentificarDispositivoMacro"});
}

// Two users send the same command. The refused one leaves no trace: no command registered and
// nothing queued.
TEST_F(Teclado, ComandosSoDeUsuariosAutorizados) {
  const Json c = Comando(91, "297", "abc", "TimeOut=00:02\rTotalParametros=0\r");
  Tratar("ReceberComandos", c, "intruso");
  EXPECT_EQ(dm->ThreadsRegistradas(), 0u);
  EXPECT_TRUE(Novas().empty());
  Tratar("ReceberComandos", c, "aplicacao");
  // The command is registered before the handler returns, so no waiting is needed here. It is
  // still pending when the test ends, and TearDown destroys the module with it.
  EXPECT_EQ(dm->ThreadsRegistradas(), 1u);
  auto s = Aguardar("Solicitar");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->destino, "TunelQuorel");
}

// Each case runs the whole exchange: Solicitar goes out, the tunnel's answer comes in, the write
// goes out, its answer comes in and the command ends.
TEST_F(Teclado, ComandosEscritosNoTecladoPelaFuncaoCerta) {
  struct Caso {
    int codigo;
    const char* id;
    std::string info, bytes, funcao;
  };
  const std::string par =
      "TimeOut=00:02\rTotalParametros=1\rESCALA=1:1\rARREDONDAMENTO=P\rTAMANHOBYTES=1\r"
      "TIPO_CAMPO=S\rVALOR=x0\r";
  // 297 and 296 write the same bytes through different functions. The date goes as binary bytes:
  // 10/05/2019 14:30:00 is 0A 05 13 0E 1E 00. "Atenção" loses its accents before its length is
  // taken, hence 07 and not the 9 bytes of its UTF-8 form.
  const Caso casos[] = {
      {92, "297", "abc", H("78 00 00 03") + "abc", "Escrever"},
      {93, "296", "abc", H("78 00 00 03") + "abc", "EscreverRegiaoDispositivo"},
      {94, "285", "", H("78 00"), "Escrever"},
      {95, "280", "Data=10/05/2019 14:30:00\r", H("78 00 0A 05 13 0E 1E 00"), "Escrever"},
      {96, "10", "Atenção", H("78 00 07") + "Atencao", "Escrever"},
  };
  for (const Caso& c : casos) {
    Tratar("ReceberComandos", Comando(c.codigo, c.id, c.info, par), "aplicacao");
    ASSERT_TRUE(Aguardar("Solicitar")) << c.id;
    // Plays the tunnel's answer to Solicitar, which the command waits for before it writes.
    dm->ProcessarSolicitar(c.codigo, "K0000001", false, 2, 0, "Tunel1");
    auto e = Aguardar(c.funcao);
    ASSERT_TRUE(e) << c.id;
    // The body's text is turned back into raw CP1252 bytes; both sides are compared as hexadecimal
    // so that a failure prints readable values.
    EXPECT_EQ(BytesParaHex(plataforma::Utf8ParaCp1252(e->corpo["Mensagem"].get<std::string>())), BytesParaHex(c.bytes))
        << c.id;
    EXPECT_EQ(e->corpo["Destinatario"], 10);
    dm->ProcessarEscrever(c.codigo, "K0000001", 0);
    // A text for the driver is also recorded in the history, with Origem "O" where a text from the
    // driver has "M".
    if (std::string(c.id) == "10") {
      auto h = Aguardar("AdicionarMensagemHistorico");
      ASSERT_TRUE(h);
      EXPECT_EQ(h->corpo["Origem"], "O");
      EXPECT_EQ(h->corpo["Mensagem"], "Atencao");
      EXPECT_EQ(h->corpo["ResultadoComando"], "S");
    }
    // The command ends on its own thread after the answer, hence the polling. The next case uses
    // the same serial, so it must not start while this one is registered.
    ASSERT_TRUE(teste::Esperar([&] {
      Novas();
      return dm->ThreadsRegistradas() == 0;
    })) << c.id;
  }
}

// A command collects a download that comes in two packets and stores it with one call.
TEST_F(Teclado, BaixaDeMacrosColhidaPeloComando) {
  const std::string reg = H("05 01 05 18 0B 00 00 00000010 01 07 AC 00 01 07 AC 00 000002 0003") + "PK*456789" +
                          H("0007 01 02") + "ab" + H("00");
  std::string dados;
  // An entry is A0, a two-byte length and the 40-byte record: 43 bytes, 258 for six. The first
  // packet's 200 bytes end inside the fifth entry, which starts at 172, so the packets have to be
  // joined before the records are read.
  for (int i = 0; i < 6; ++i) dados += H("A0") + IntParaBytes(static_cast<int64_t>(reg.size()), 2) + reg;
  ASSERT_GT(dados.size(), 200u);  // two packets of at most 200 bytes
  Tratar("ReceberComandos", Comando(97, "280", "Data=10/05/2019 14:30:00\r", "TimeOut=00:02\rTotalParametros=0\r"),
         "aplicacao");
  ASSERT_TRUE(Aguardar("Solicitar"));
  dm->ProcessarSolicitar(97, "K0000001", false, 2, 0, "Tunel1");
  ASSERT_TRUE(Aguardar("Escrever"));
  // A 0x21 frame while the download runs is dropped.
  EXPECT_TRUE(Quadro(Cabecalho(0x21) + H("01 03 0000")).empty());
  // After code 90 come the sequence number, the length of this part, the length of the whole
  // download and the part itself: 200 of 258 in the first, 58 of 258 in the second.
  const auto pacote = [&](int sq, const std::string& d) {
    return "[" + H("90") + std::string(1, static_cast<char>(sq)) + IntParaBytes(static_cast<int64_t>(d.size()), 2) +
           IntParaBytes(static_cast<int64_t>(dados.size()), 2) + d;
  };
  // The second packet first: it waits for the first, which sizes the slots.
  auto segundo = std::async(std::launch::async, [&] { Quadro(pacote(1, dados.substr(200))); });
  // The messages both calls return are dropped here, but Novas keeps them in recebidas for the
  // waits below. The scheduler may let this packet in first; the result has to be the same.
  Quadro(pacote(0, dados.substr(0, 200)));
  segundo.get();
  // The write is answered after both packets have been processed, so the download is complete when
  // the command resumes.
  dm->ProcessarEscrever(97, "K0000001", 0);
  auto b = Aguardar("InserirBaixaMacros");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->corpo["TipoBaixa"], true);
  ASSERT_EQ(b->corpo["Macros"].size(), 6u);
  // The record's "PK*456789" comes out with "A" in place of the "*".
  EXPECT_EQ(b->corpo["Macros"][5]["PK"], "PKA456789");
}

TEST_F(Teclado, RegistroDeIdentificacao) {
  auto a = std::make_shared<teclado::TdmTunelMQ>(*dm, "T");
  auto b = std::make_shared<teclado::TdmTunelMQ>(*dm, "T");
  dm->RegistrarIdentificacao("{G}", a);
  dm->RegistrarIdentificacao("{G}", b);  // the first waiter stays
  DBDispositivos_Intf::TVeiculoBaixaHistorico v;
  v.CodigoVeiculo = 12;
  dm->InformarIdentificacao("{X}", v);  // unknown: nothing
  // Still one: the repeated GUID added no waiter and the unknown one removed none.
  EXPECT_EQ(dm->IdentificacoesRegistradas(), 1u);
  dm->InformarIdentificacao("{G}", v);
  EXPECT_EQ(dm->IdentificacoesRegistradas(), 0u);
}

// The relay sends the frame over TCP to the configured host and port, so nothing appears in the
// broker's queue.
TEST_F(Teclado, OlhoVivoSoParaOEnderecoConfigurado) {
  asio::io_context io;
  // Port 0 lets the system pick a free one, and the module is then pointed at it.
  asio::ip::tcp::acceptor ac(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  dm->PortaOlhoVivo = ac.local_endpoint().port();
  auto recebido = std::async(std::launch::async, [&] {
    asio::ip::tcp::socket s(io);
    ac.accept(s);
    std::string b;
    // The relay ends the frame with CR LF, which is what ends this read; the frame has none of its
    // own.
    asio::read_until(s, asio::dynamic_buffer(b), "\r\n");
    return b;
  });
  const std::string q = "[" + H("31 01 02 03");
  EXPECT_TRUE(Quadro(q).empty());
  EXPECT_EQ(recebido.get(), q + "\r\n");
  // Nobody listening: logged, nothing kept, the handler returns.
  ac.close();
  // Called directly, on the port just closed, to show that the failure reaches the caller as an
  // exception.
  EXPECT_THROW(teclado::EnviarOlhoVivo("127.0.0.1", dm->PortaOlhoVivo, q, 2000), EExternalException);
}

// The first checks are the values in force when PortaTeclado.dat holds no settings.
TEST_F(Teclado, ConfiguracoesEPaginaDeTeste) {
  EXPECT_FALSE(dm->EnvioAutomatico);
  EXPECT_FALSE(dm->CalibracaoManual);
  EXPECT_EQ(dm->HostOlhoVivo, "127.0.0.1");
  EXPECT_EQ(dm->PortaOlhoVivo, 15000);
  EXPECT_FALSE(dm->replicado);
  auto c = dm->MostrarConfiguracoes();
  std::vector<std::string> avisos;
  const auto aviso = [&](const std::string& t) { avisos.push_back(t); };
  // 1023 is refused with one notice and 1024 is accepted below, which makes it the lowest valid
  // port.
  c.Porta = 1023;
  EXPECT_FALSE(dm->AplicarConfiguracoes(c, aviso));
  EXPECT_EQ(avisos, std::vector<std::string>{"Favor informar uma porta maior do que 1024!"});
  c.Porta = 1024;
  c.TimeOutTunelMinutos = 3;
  EXPECT_TRUE(dm->AplicarConfiguracoes(c, aviso, [](const std::string&) { return true; }));
  Criar({}, true);  // read back at the next start
  EXPECT_NEAR(dm->MostrarConfiguracoes().TimeOutTunelMinutos, 3.0, 1e-9);
  EXPECT_EQ(dm->MostrarConfiguracoes().Porta, 1024);

  perifericos::EnviarComandoSemP(dm->Canal(), "00000003", "10", "0A1B");
  auto v = Novas();
  ASSERT_EQ(Funcoes(v), std::vector<std::string>{"InserirPendencia"});
  // The hexadecimal text becomes raw bytes behind a "p": "0A1B" goes out as "p", 0A, 1B.
  EXPECT_EQ(plataforma::Utf8ParaCp1252(v[0].corpo["Parametros"].get<std::string>()), "p" + H("0A 1B"));
  EXPECT_EQ(v[0].corpo["Comando"], "");
  EXPECT_THROW(perifericos::EnviarComandoSemP(dm->Canal(), "", "10", "0A"), EExternalException);
  // The other buttons of the test page.
  const auto parametros = [&](size_t i, const std::vector<Enviada>& e) {
    return plataforma::Utf8ParaCp1252(e.at(i).corpo["Parametros"].get<std::string>());
  };
  perifericos::EnviarMensagem(dm->Canal(), "K1", "Olá");
  perifericos::EnviarAviso(dm->Canal(), "K1", "Olá");
  v = Novas();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(parametros(0, v), "p00\rOl\xE1\r");
  // The length byte is 03 because "á" is the single byte E1 in CP1252.
  EXPECT_EQ(parametros(1, v), "p" + H("01 03") + "Ol\xE1");
  const auto arquivo = pasta / "regiao6.bin";
  // The file does not exist yet: the call returns false and queues nothing.
  EXPECT_FALSE(perifericos::EnviarRegiao(dm->Canal(), "K1", arquivo, 6, "0"));
  EXPECT_TRUE(Novas().empty());
  teste::GravarTexto(arquivo, "abc");
  EXPECT_TRUE(perifericos::EnviarRegiao(dm->Canal(), "K1", arquivo, 6, "0"));
  v = Novas();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].corpo["Comando"], "PRG");
  // Region 6 is followed by the size of the contents, 0003, and the three bytes; the second
  // message gives the size again.
  EXPECT_EQ(parametros(0, v), "p" + H("07 06 0000 0003") + "abc");
  EXPECT_EQ(v[1].corpo["Comando"], "");
  EXPECT_EQ(parametros(1, v), "p" + H("09 0003"));
  perifericos::EnviarListaMotoristas(dm->Canal(), "M1");
  perifericos::EnviarListaCG(dm->Canal());
  v = Novas();
  ASSERT_EQ(Funcoes(v), (std::vector<std::string>{"MifareVerificarListaMotoristas", "EnviarListaCGTeclado"}));
  EXPECT_EQ(v[0].corpo["Lote"], 0);
  perifericos::EnviarCGDispositivo(dm->Canal(), " K1 ");
  v = Novas();
  ASSERT_EQ(Funcoes(v), std::vector<std::string>{"MacrosVerificarCRCCG"});
  EXPECT_EQ(v[0].corpo["CodigoCRC"], -1);
  // The blanks around " K1 " are cut.
  EXPECT_EQ(v[0].corpo["NumeroSerie"], "K1");
}

// A keypad that leaves its unit (0x63) ends every command it had running; a reader's statistics
// download ("244") is found by its serial alone while it runs.
TEST_F(Teclado, DesconexaoEncerraOsComandosDoTeclado) {
  // The tunnel does not answer this command, so it stays pending while the searches are checked.
  Tratar("ReceberComandos", Comando(120, "244", "", "TimeOut=00:02\rTotalParametros=0\r"), "aplicacao");
  ASSERT_TRUE(Aguardar("Solicitar"));
  EXPECT_NE(dm->ExisteComando("K0000001"), nullptr);
  EXPECT_EQ(dm->ExisteComando("K0000002"), nullptr);
  EXPECT_EQ(dm->ExisteComandoMacros("K0000001"), nullptr);
  EXPECT_NE(dm->ExisteComandoTeclado(120, "K0000001"), nullptr);
  Quadro("[" + H("63"));
  // The frame ends the command although Solicitar had no answer. It leaves the register from its
  // own thread, hence the polling.
  ASSERT_TRUE(teste::Esperar([&] {
    Novas();
    return dm->ThreadsRegistradas() == 0;
  }));
  EXPECT_EQ(dm->ExisteComando("K0000001"), nullptr);
}

// On a replica a macro download the keypad starts by itself gets an internal command, resumed
// when its packets are all in, and is stored once.
TEST_F(Teclado, ReplicaColheBaixaEspontaneaPorComandoInterno) {
  Criar({{"Configuracao/Replicado", "1"}});
  ASSERT_TRUE(dm->VerificarReplicado("K0000001"));
  const std::string reg = H("05 01 05 18 0B 00 00 00000010 01 07 AC 00 01 07 AC 00 000002 0003") + "PK*456789" +
                          H("0007 01 02") + "ab" + H("00");
  const std::string dados = H("A0") + IntParaBytes(static_cast<int64_t>(reg.size()), 2) + reg;
  // The single entry has 43 bytes, and n serves as both the length of the part and that of the
  // whole, so this one packet completes the download.
  const std::string n = IntParaBytes(static_cast<int64_t>(dados.size()), 2);
  Quadro("[" + H("90 00") + n + n + dados);
  auto b = Aguardar("InserirBaixaMacros");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->corpo["Macros"].size(), 1u);
  EXPECT_EQ(b->corpo["NumeroSerie"], "K0000001");
  ASSERT_TRUE(teste::Esperar([&] {
    Novas();
    return dm->ThreadsRegistradas() == 0;
  }));
  // The command has ended: whatever it sent is in; the download went to the store once.
  Novas();
  // Locked after Novas, which takes the same mutex. Aguardar removed the download it returned, so
  // a second one would still be in the list; a count of 0 means there was one in all.
  std::lock_guard g(trava);
  EXPECT_EQ(std::count_if(recebidas.begin(), recebidas.end(), [](auto& e) { return e.funcao == "InserirBaixaMacros"; }),
            0);
}
