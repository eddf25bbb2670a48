// PortaAVL end to end on a private ActiveMQ: the test plays the tunnel (frames posted to
// "/topic/norvale.AvlQuorel" as the tunnel posts them, answers to the command requests), the
// device-data store (time-zone list) and the application server (ReceberComandos).
#include <gtest/gtest.h>

#include <asio.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "plataforma/base/cp1252.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/avl/GPSUtils.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/hex.h"
#include "tests/suporte/programa_servidor.h"

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace {

// A unit the fake tunnel holds no link to.
constexpr const char* kUnidadeAusente = "A0000015";

struct Msg {
  std::string destino, funcao, sender;
  Json corpo;
};

// Private broker, PortaAVL, and the peers the test plays.
class Ambiente : public ::testing::Environment {
public:
  void SetUp() override {
    pasta = teste::PastaTemporaria("portaavl");
    broker = std::make_unique<teste::BrokerPrivado>("portaavl_amq");
    porta = broker->Porta();
    const auto cred = broker->Credenciais();
    login = cred.login;
    senha = cred.senha;
    std::filesystem::create_directories(pasta / "avl");
    {
      plataforma::config::ArquivoIni dat(pasta / "avl" / "PortaAVL.dat");
      dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
      dat.GravarInteiro("ActiveMQ", "Porta", porta);
      dat.GravarTexto("ActiveMQ", "Login", login);
      teste::ObedecerAdministracao(dat);
      dat.GravarTexto("ActiveMQ", "Senha", senha);
      dat.GravarTexto("ActiveMQ", "Identificador", "AvlTeste");
      dat.GravarTexto("Configuracao", "TimeOut", "00:00:08");
      dat.GravarInteiro("Configuracao", "FusoHorarioPadrao", -3);
      // the server's local time is UTC here, so that its times compare with the test's clock
      dat.GravarTexto("Configuracoes", "FusoHorario", "Etc/UTC");
      dat.Salvar();
    }
    leitor.Conectar("127.0.0.1", porta, login, senha);
    escritor.Conectar("127.0.0.1", porta, login, senha);
    for (const char* t : {"DBDispositivos", "DBDispositivosHistorico", "DBClient", "TunelQuorel"})
      leitor.Inscrever(std::string("/topic/norvale.") + t, 5s);
    receptor = std::thread([this] { Receber(); });
    const char* exe = PORTAAVL_EXE;
    pid = fork();
    if (pid == 0) {
      execl(exe, exe, "--config-dir", (pasta / "avl").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // ready once the server asks for its time-zone list (answered by Receber)
    ASSERT_TRUE(Esperar([&] { return Contar("getListaHorarioGMT") > 0; }, 30s)) << "PortaAVL did not register";
    // and has taken the answer: the time-zone table is installed
    ASSERT_TRUE(Esperar([&] { return Log().find("Lista de horário de GMT OK") != std::string::npos; }, 30s))
        << "PortaAVL did not install the time-zone list";
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGTERM);
      int st;
      waitpid(pid, &st, 0);
    }
    parar = true;
    if (receptor.joinable()) receptor.join();
    broker.reset();
  }

  // PortaAVL's logs (Windows-1252 files), as UTF-8.
  std::string Log() {
    std::string tudo;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(pasta / "avl" / "Logs", ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_regular_file() && it->path().extension() == ".log") {
        std::ifstream f(it->path(), std::ios::binary);
        tudo.append(std::istreambuf_iterator<char>(f), {});
      }
    return plataforma::Cp1252ParaUtf8(tudo);
  }

  void Enviar(const std::string& funcao, const std::string& sender, const Json& corpo,
              const std::string& destino = "/topic/norvale.AvlQuorel") {
    std::lock_guard g(travaEnvio);
    escritor.Enviar(destino, {{"Sender", sender}, {"Funcao", funcao}, {"TopicoResposta", "TunelQuorel"}}, corpo.dump());
  }

  // The unit's payload as the tunnel posts it.
  void Processar(const std::string& serie, const std::string& payload) {
    Enviar("Processar", "Tunel1",
           Json{{"IDThread", 7},
                {"NumeroSerieAVL", serie},
                {"NumeroSerieMobile", ""},
                {"Periferico", 0},
                {"Mensagem", plataforma::Cp1252ParaUtf8(payload)},
                {"CodigoComando", 0},
                {"TunelOrigem", "00"}});
  }

  std::vector<Msg> Mensagens(const std::string& funcao) {
    std::lock_guard g(trava);
    std::vector<Msg> r;
    for (auto& m : recebidas)
      if (m.funcao == funcao) r.push_back(m);
    return r;
  }
  size_t Contar(const std::string& funcao) { return Mensagens(funcao).size(); }
  bool Esperar(const std::function<bool()>& f, std::chrono::milliseconds limite) {
    return teste::Esperar(f, limite, 50ms);
  }
  void Locked(const std::function<void()>& f) {
    std::lock_guard g(trava);
    f();
  }

  // Tunnel behaviour per serial: answer Escrever (and send the answer packets) or stay silent.
  std::map<std::string, std::string> respostaUnidade;  // serial -> packet (empty: no answer)
  std::filesystem::path pasta;
  std::unique_ptr<teste::BrokerPrivado> broker;
  int porta = 0;
  std::string login, senha;

private:
  void Receber() {
    while (!parar) {
      std::optional<plataforma::stomp::Quadro> q;
      try {
        q = leitor.Receber(200ms);
      } catch (...) {
        return;
      }
      if (!q || q->Comando != "MESSAGE") continue;
      Msg m{q->Cabecalho("destination"), q->Cabecalho("Funcao"), q->Cabecalho("Sender"), Json::object()};
      try {
        if (!q->Corpo.empty()) m.corpo = Json::parse(q->Corpo);
      } catch (...) {
      }
      Responder(m);
      std::lock_guard g(trava);
      recebidas.push_back(std::move(m));
    }
  }
  void Responder(const Msg& m) {
    if (m.funcao == "getListaHorarioGMT") {
      Enviar("getListaHorarioGMT", "DBDispositivos",
             Json{{"Mensagem",
                   {{"ListaVeiculos", Json::array({{{"NumeroSerie", "A0000001"}, {"CodigoEmpresa", 1}}})},
                    {"ListaEmpresas", Json::array({{{"Codigo", 1}, {"FusoDefault", -2}}})}}}});
    } else if (m.funcao == "Solicitar" && m.destino.find("TunelQuorel") != std::string::npos) {
      // The away unit: the tunnel holds no link to it.
      Enviar("Solicitar", "Tunel1",
             Json{{"NumeroSerie", m.corpo["NumeroSerie"]},
                  {"CodigoComando", m.corpo["CodigoComando"]},
                  {"Resultado", m.corpo["NumeroSerie"] == kUnidadeAusente ? 1 : 0},
                  {"TimeOut", 0},
                  {"WeekNumberRollover", false}});
    } else if (m.funcao == "Escrever" && m.destino.find("TunelQuorel") != std::string::npos) {
      std::string serie = m.corpo["NumeroSerie"];
      std::string pacote;
      {
        std::lock_guard g(trava);
        pacote = respostaUnidade[serie];
      }
      if (pacote.empty()) return;  // the unit stays silent
      Enviar("Escrever", "Tunel1",
             Json{{"NumeroSerie", serie}, {"CodigoComando", m.corpo["CodigoComando"]}, {"Resultado", 0}});
      Enviar("Acumular", "Tunel1",
             Json{{"IDThread", 7},
                  {"NumeroSerie", serie},
                  {"NumeroSerieMobile", ""},
                  {"Periferico", 0},
                  {"Mensagem", plataforma::Cp1252ParaUtf8(pacote)},
                  {"Informacao", "1 de 1"},
                  {"CodigoComando", m.corpo["CodigoComando"]},
                  {"TunelOrigem", "00"}});
    }
  }

  plataforma::stomp::ClienteStomp leitor, escritor;
  std::mutex trava, travaEnvio;
  std::vector<Msg> recebidas;
  std::thread receptor;
  std::atomic<bool> parar{false};
  pid_t pid = -1;
};

Ambiente* gAmb = nullptr;

// A full track position of yesterday at 10:20:30 GMT.
std::string PontoLongo() {
  auto p = plataforma::Decodificar(plataforma::AgoraUTC() - 1);
  std::string r;
  r += static_cast<char>(20);                // minute
  r += static_cast<char>((1 << 6) | 30);     // hour bits 3-4 (10 = 01 010), second
  r += static_cast<char>((2 << 5) | p.dia);  // hour bits 0-2, day
  r += static_cast<char>(p.mes);
  r += static_cast<char>(p.ano - 2000);
  r += teste::Hex("00 8CA000 5B8D80");  // lon 9216000, lat 6000000 raw
  r += teste::Hex("28 00 05");
  return r;
}

Json ComandoHistorico(int codigo, const std::string& serie) {
  return Json{{"Codigo", codigo},
              {"NumeroSerie", serie},
              {"IdentificadorComando", "220"},
              {"IdentificadorDispositivo", "00"},
              {"CodigoUsuario", 5},
              {"Parametros",
               "TimeOut=00:10\rTotalParametros=1\rESCALA=1:1\rARREDONDAMENTO=P\rTAMANHOBYTES=1\r"
               "TIPO_CAMPO=S\rVALOR=k16\r"},
              {"InformacaoAdicional", "DataInicial=01/12/2026 00:00\r"}};
}

}  // namespace

TEST(PortaAVL, PosicaoPeriodicaETempoReal) {
  auto& a = *gAmb;
  // code 98: 12:34:56 on 01/05/2024, longitude raw 27600000 (46 degrees), latitude raw 14100000 (23.5)
  a.Processar("A0000001", teste::Hex("5B 62 0C 22 38 01 05 18") + IntParaBytes(27600000, 4) +
                              IntParaBytes(14100000, 4) + teste::Hex("32 03 07"));
  ASSERT_TRUE(a.Esperar([&] { return a.Contar("InformarDadosPeriodico") >= 1; }, 15s));
  auto m = a.Mensagens("InformarDadosPeriodico")[0];
  EXPECT_EQ(m.corpo["NumeroSerie"], "A0000001");
  EXPECT_EQ(m.corpo["Posicao"]["Longitude"], -46000000);
  EXPECT_EQ(m.corpo["Posicao"]["Latitude"], -23500000);
  // the vehicle's company answers -2 hours (the store's time-zone list)
  const double gmt = plataforma::CodificarDataHora(2024, 5, 1, 12, 34, 56);
  EXPECT_NEAR(m.corpo["Posicao"]["DataHoraGMT"].get<double>(), gmt, 1e-6);
  EXPECT_NEAR(m.corpo["Posicao"]["DataHora"].get<double>(), gmt - 2.0 / 24, 1e-6);
  EXPECT_EQ(m.corpo["Posicao"]["Tipo"], "P");
  EXPECT_EQ(m.corpo["PossuiHistorico"], false);

  // code 9 with three records, then a truncated fourth: three positions, the rest logged
  std::string tr = teste::Hex("5B 09");
  for (int i = 0; i < 3; ++i)
    tr += teste::Hex("0A 0B 0C") + IntParaBytes(27600000 + i, 4) + IntParaBytes(14100000, 4) + teste::Hex("28 10 09");
  a.Processar("A0000002", tr + teste::Hex("0A 0B 0C"));
  ASSERT_TRUE(a.Esperar([&] { return a.Contar("InformarDadosTempoReal") >= 3; }, 15s));
  // A later packet of the same unit (its packets are decoded in order) marks the end of this one.
  a.Processar("A0000002", teste::Hex("5B 62 0C 22 38 01 05 18") + IntParaBytes(27600000, 4) +
                              IntParaBytes(14100000, 4) + teste::Hex("32 03 07"));
  ASSERT_TRUE(a.Esperar(
      [&] {
        for (auto& m : a.Mensagens("InformarDadosPeriodico"))
          if (m.corpo["NumeroSerie"] == "A0000002") return true;
        return false;
      },
      15s));
  auto tr3 = a.Mensagens("InformarDadosTempoReal");
  ASSERT_EQ(tr3.size(), 3u);
  for (auto& x : tr3) {
    EXPECT_EQ(x.corpo["Tecnologia"], "10");
    EXPECT_EQ(x.corpo["IdentificadorComando"], "200");
  }
}

TEST(PortaAVL, EntradaRuimNaoDerrubaOServidor) {
  auto& a = *gAmb;
  const size_t antes = a.Contar("InformarDadosPeriodico");
  for (const std::string& p : {teste::Hex("5B 32 01 02"), teste::Hex("5B 62 0C 22"), teste::Hex("5B"),
                               teste::Hex("00 62"), teste::Hex("5B 61 00"), teste::Hex("5B 66 0000 00 40 0001"),
                               teste::Hex("5B 64 81 00"), teste::Hex("5B 0A 0C 22 38")})
    a.Processar("A0000003", p);
  // still serving: a good position after the bad ones goes through
  a.Processar("A0000003",
              teste::Hex("5B 62 0C 22 38 01 05 18") + IntParaBytes(27600000, 4) + IntParaBytes(14100000, 4));
  ASSERT_TRUE(a.Esperar([&] { return a.Contar("InformarDadosPeriodico") > antes; }, 15s));
}

TEST(PortaAVL, ComandoHistoricoChegaRespondeETermina) {
  auto& a = *gAmb;
  const std::string serie = "A0000010";
  // version-1 download answer: header, packet id 5, then the track
  a.Locked([&] { a.respostaUnidade[serie] = teste::Hex("5B 18 01 0005 00 00") + PontoLongo() + teste::Hex("3C"); });
  a.Enviar("ReceberComandos", "DBClient",
           Json{{"Comandos", Json::array({ComandoHistorico(901, serie), ComandoHistorico(902, serie)})}});
  auto final901 = [&] {
    for (auto& m : a.Mensagens("AtualizarStatusPendencia"))
      if (m.corpo["CodigoPendencia"] == 901 && m.corpo["StatusPendencia"] == "X") return true;
    return false;
  };
  ASSERT_TRUE(a.Esperar(final901, 30s));
  // the history point went to the history store
  auto hist = a.Mensagens("InserirBaixaRastreamento");
  ASSERT_FALSE(hist.empty());
  auto& h = hist.back().corpo;
  EXPECT_EQ(h["CodPendencia"], 901);
  EXPECT_EQ(h["IdPacotes"], 5);
  ASSERT_EQ(h["Pontos"].size(), 1u);
  EXPECT_EQ(h["Pontos"][0]["Longitude"], -15360000);
  // finished without a retry time
  for (auto& m : a.Mensagens("AtualizarStatusPendencia"))
    if (m.corpo["CodigoPendencia"] == 901 && m.corpo["StatusPendencia"] == "X") {
      EXPECT_EQ(m.corpo["TempoTimeout"].get<double>(), 0);
    }
  // one running command per unit: 902 got no thread (901 was re-sent as "E") and the tunnel was
  // asked for the unit once
  size_t solicitar = 0;
  for (auto& m : a.Mensagens("Solicitar"))
    if (m.corpo["NumeroSerie"] == serie) ++solicitar;
  EXPECT_EQ(solicitar, 1u);
  size_t e901 = 0;
  for (auto& m : a.Mensagens("AtualizarStatusPendencia")) {
    EXPECT_NE(m.corpo["CodigoPendencia"], 902);
    if (m.corpo["CodigoPendencia"] == 901 && m.corpo["StatusPendencia"] == "E") ++e901;
  }
  EXPECT_EQ(e901, 2u);
}

// A history download whose track carries RFID tags with bytes 0x80-0x9F reaches the history store
// as a body the receiver reads, and each tag maps back to its nine bytes.
TEST(PortaAVL, HistoricoComEtiquetaRFIDDeBytesAltos) {
  auto& a = *gAmb;
  const std::string serie = "A0000014";
  const std::vector<std::string> etiquetas = {
      teste::Hex("80 81 82 83 84 85 86 87 88"), teste::Hex("89 8A 8B 8C 8D 8E 8F 90 91"),
      teste::Hex("92 93 94 95 96 97 98 99 9A"), teste::Hex("9B 9C 9D 9E 9F 41 42 43 44")};
  std::string trajeto = PontoLongo();
  for (auto& e : etiquetas) trajeto += teste::Hex("42") + e;
  a.Locked([&] { a.respostaUnidade[serie] = teste::Hex("5B 18 01 0005 00 00") + trajeto + teste::Hex("3C"); });
  a.Enviar("ReceberComandos", "DBClient", Json{{"Comandos", Json::array({ComandoHistorico(906, serie)})}});
  auto recebido = [&] {
    for (auto& m : a.Mensagens("InserirBaixaRastreamento"))
      if (m.corpo.contains("CodPendencia") && m.corpo["CodPendencia"] == 906) return true;
    return false;
  };
  ASSERT_TRUE(a.Esperar(recebido, 30s)) << "no readable history body for the download";
  for (auto& m : a.Mensagens("InserirBaixaRastreamento")) {
    if (!m.corpo.contains("CodPendencia") || m.corpo["CodPendencia"] != 906) continue;
    ASSERT_EQ(m.corpo["Pontos"].size(), 1u);
    const auto& rfids = m.corpo["Pontos"][0]["RFIDs"];
    ASSERT_EQ(rfids.size(), etiquetas.size());
    for (size_t i = 0; i < etiquetas.size(); ++i)
      EXPECT_EQ(plataforma::Utf8ParaCp1252(rfids[i].get<std::string>()), etiquetas[i]) << i;
  }
  // The tags were texts before the writer saw them: its last-resort mapping of stray bytes (logged
  // before the message is queued) never ran.
  for (auto& e : std::filesystem::recursive_directory_iterator(a.pasta / "avl" / "Logs")) {
    if (!e.is_regular_file()) continue;
    std::ifstream f(e.path(), std::ios::binary);
    const std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(texto.find("fora de UTF-8"), std::string::npos) << e.path();
  }
}

TEST(PortaAVL, ComandoSemRespostaTerminaComTempoDeNovaTentativa) {
  auto& a = *gAmb;
  const std::string serie = "A0000011";
  a.Enviar("ReceberComandos", "DBClient", Json{{"Comandos", Json::array({ComandoHistorico(903, serie)})}});
  auto final903 = [&] {
    for (auto& m : a.Mensagens("AtualizarStatusPendencia"))
      if (m.corpo["CodigoPendencia"] == 903 && m.corpo["StatusPendencia"] == "X") return true;
    return false;
  };
  ASSERT_TRUE(a.Esperar(final903, 45s));
  bool avisado = false;
  for (auto& m : a.Mensagens("InformarTimeOutServidor"))
    if (m.corpo["NumeroSerie"] == serie && m.corpo["CodigoComando"] == 903) avisado = true;
  EXPECT_TRUE(avisado);
  for (auto& m : a.Mensagens("AtualizarStatusPendencia"))
    if (m.corpo["CodigoPendencia"] == 903 && m.corpo["StatusPendencia"] == "X") {
      EXPECT_GT(m.corpo["TempoTimeout"].get<double>(), plataforma::AgoraUTC() - 1.0 / 1440);
    }
}

TEST(PortaAVL, ParametrosInvalidosNaoEnviamComandoVazio) {
  auto& a = *gAmb;
  const std::string serie = "A0000012";
  a.Locked([&] { a.respostaUnidade[serie] = teste::Hex("5B 18 01 0005 00 00 3C"); });
  Json c = ComandoHistorico(904, serie);
  c["IdentificadorComando"] = "999";
  c["Parametros"] =
      "TimeOut=00:03\rTotalParametros=1\rESCALA=1:1\rARREDONDAMENTO=P\rTAMANHOBYTES=1\r"
      "TIPO_CAMPO=S\rVALOR=kx\r";
  a.Enviar("ReceberComandos", "DBClient", Json{{"Comandos", Json::array({c})}});
  auto final904 = [&] {
    for (auto& m : a.Mensagens("AtualizarStatusPendencia"))
      if (m.corpo["CodigoPendencia"] == 904 && m.corpo["StatusPendencia"] == "X") return true;
    return false;
  };
  ASSERT_TRUE(a.Esperar(final904, 30s));
  for (auto& m : a.Mensagens("Escrever")) EXPECT_NE(m.corpo["NumeroSerie"], serie);
  for (auto& m : a.Mensagens("AtualizarStatusPendencia"))
    if (m.corpo["CodigoPendencia"] == 904 && m.corpo["StatusPendencia"] == "X") {
      EXPECT_GT(m.corpo["TempoTimeout"].get<double>(), 0);  // failed: retry time, not "done"
    }
}

// The tunnel holds no link to the unit: nothing is written, and the command ends "X" with the
// time to try again, which tells the application server it did not reach the unit.
TEST(PortaAVL, UnidadeAusenteTerminaComTempoDeNovaTentativa) {
  auto& a = *gAmb;
  a.Enviar("ReceberComandos", "DBClient", Json{{"Comandos", Json::array({ComandoHistorico(907, kUnidadeAusente)})}});
  auto final907 = [&] {
    for (auto& m : a.Mensagens("AtualizarStatusPendencia"))
      if (m.corpo["CodigoPendencia"] == 907 && m.corpo["StatusPendencia"] == "X") return true;
    return false;
  };
  ASSERT_TRUE(a.Esperar(final907, 30s));
  for (auto& m : a.Mensagens("Escrever")) EXPECT_NE(m.corpo["NumeroSerie"], kUnidadeAusente);
  for (auto& m : a.Mensagens("AtualizarStatusPendencia"))
    if (m.corpo["CodigoPendencia"] == 907 && m.corpo["StatusPendencia"] == "X") {
      EXPECT_GT(m.corpo["TempoTimeout"].get<double>(), 0) << "reported done while it never reached the unit";
    }
}

TEST(PortaAVL, ComandosSoDeUsuarioAutorizado) {
  auto& a = *gAmb;
  // the supervision user may change settings, not run commands on the units
  const auto cred = a.broker->Credenciais("supervisao");
  plataforma::stomp::ClienteStomp outro;
  outro.Conectar("127.0.0.1", a.porta, cred.login, cred.senha);
  outro.Enviar("/topic/norvale.AvlQuorel", {{"Sender", "DBClient"}, {"Funcao", "ReceberComandos"}},
               Json{{"Comandos", Json::array({ComandoHistorico(905, "A0000013")})}}.dump());
  outro.Desconectar();
  ASSERT_TRUE(a.Esperar(
      [&] {
        return a.Log().find("ReceberComandos recusado: usuário do broker [" + cred.login + "]") != std::string::npos;
      },
      30s))
      << "no refusal line";
  // The barrier: the same request from an entitled user reaches the tunnel; the refused one
  // had its turn before it.
  a.Enviar("ReceberComandos", "DBClient", Json{{"Comandos", Json::array({ComandoHistorico(906, "A0000014")})}});
  ASSERT_TRUE(a.Esperar(
      [&] {
        for (auto& m : a.Mensagens("Solicitar"))
          if (m.corpo["NumeroSerie"] == "A0000014") return true;
        return false;
      },
      30s));
  for (auto& m : a.Mensagens("AtualizarStatusPendencia")) EXPECT_NE(m.corpo["CodigoPendencia"], 905);
  for (auto& m : a.Mensagens("Solicitar")) EXPECT_NE(m.corpo["NumeroSerie"], "A0000013");
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  gAmb = new Ambiente;
  ::testing::AddGlobalTestEnvironment(gAmb);
  return RUN_ALL_TESTS();
}
