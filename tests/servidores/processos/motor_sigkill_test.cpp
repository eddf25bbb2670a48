// MotorProcessos killed with SIGKILL in the middle of moving the buffer and started again: every
// buffered position ends in the position table exactly once, and every position that left the
// buffer reached the application server's topic. The program runs as its own process over the
// Firebird server (TCP) and a private broker; a durable subscriber of this test stands in for the
// application server, counting the distinct positions announced (a copy announced again after a
// kill counts once).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "servidores/processos/FuncoesComunsDB.h"
#include "tests/servidores/processos/suporte_processos.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/programa_servidor.h"

using namespace processos;
using namespace teste_proc;

namespace {

constexpr int kPosicoes = 30000;

// The application server's side of "InformarNovosPeriodicos": a durable subscription of its own
// (what is published while the broker restarts is kept for it), each announced position counted
// once by serial and GMT time. Made before the program starts, so the broker keeps everything for it.
class AnunciosPeriodicos {
public:
  AnunciosPeriodicos(const teste::BrokerPrivado& broker, std::string cliente)
      : fBroker(broker), fCliente(std::move(cliente)) {
    plataforma::stomp::ClienteStomp c;
    Inscrever(c);  // the subscription exists from here on
    c.Desconectar();
    fLeitor = std::jthread([this](std::stop_token fim) { Ler(fim); });
  }
  size_t Distintas() {
    std::lock_guard g(fTrava);
    return fVistas.size();
  }

private:
  void Inscrever(plataforma::stomp::ClienteStomp& c) {
    const auto cred = fBroker.Credenciais();
    c.Conectar("127.0.0.1", fBroker.Porta(), cred.login, cred.senha, std::chrono::seconds(5), fCliente);
    c.InscreverDuravel("/topic/norvale.DBClient", "periodicos", 500, std::chrono::seconds(10));
  }
  void Ler(std::stop_token fim) {
    while (!fim.stop_requested()) {
      plataforma::stomp::ClienteStomp c;
      try {
        Inscrever(c);
        while (!fim.stop_requested()) {
          auto q = c.Receber(std::chrono::milliseconds(200));
          if (!q || q->Comando != "MESSAGE") continue;
          if (q->Cabecalho("Funcao") == "InformarNovosPeriodicos") Contar(nlohmann::json::parse(q->Corpo));
          c.Confirmar(q->Cabecalho("message-id"));
        }
      } catch (const std::exception&) {
        // The broker away: what it kept for the subscription comes on the next connection.
        c.Desconectar();
        std::unique_lock l(fPausaTrava);
        fPausa.wait_for(l, fim, std::chrono::milliseconds(200), [] { return false; });
      }
    }
  }
  void Contar(const nlohmann::json& corpo) {
    std::lock_guard g(fTrava);
    for (const auto& p : corpo.value("Lista", nlohmann::json::array()))
      fVistas.insert(p.value("NumeroSerie", "") + "|" + p["DataHoraGMT"].dump());
  }

  const teste::BrokerPrivado& fBroker;
  const std::string fCliente;
  std::mutex fTrava;
  std::unordered_set<std::string> fVistas;
  std::mutex fPausaTrava;
  std::condition_variable_any fPausa;
  std::jthread fLeitor;  // last: stopped and joined before the members it reads go
};

class MotorSigkill : public teste::SuiteComBroker<MotorSigkill> {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("proc_sigkill");
    arquivo = teste::NovoBancoServidor("proc_sigkill");
    Preparar("127.0.0.1:" + arquivo.string());
    TConfigBanco cb;
    cb.TextoConexao = teste::TextoConexaoTcp(arquivo);
    teste::GravarArquivo(pasta / "MotorProcessos.con",
                         teste::TextoConexaoDoPrograma(cb.TextoConexao, "MotorProcessos"));
    plataforma::config::ArquivoIni dat(pasta / "MotorProcessos.dat");
    teste::GravarActiveMQ(dat, Broker().ArquivoCredenciais(), Broker().Porta());
    dat.GravarTexto("Log", "Level", "stDebug");  // the mover's "EnviandoListaPeriodicos" lines
    dat.GravarTexto("PERIODICOS", "SIMULTANEOS", "1300");
    dat.Salvar();
    banco = std::make_unique<plataforma::bd::TBancoDados>(ParametrosConexaoProcessos(cb));
    Executar(*banco, "UPDATE VEICULOS_DISPOSITIVOS SET REMOVIDO = 'T'");  // every position its own row
    anuncios = std::make_unique<AnunciosPeriodicos>(Broker(), teste_msg::Unico("proc_sigkill"));
  }
  void TearDown() override {
    motor.Parar(SIGTERM);
    if (!Broker().Ativo()) Broker().Iniciar();
    anuncios.reset();
    banco.reset();
  }
  void Iniciar() { motor.Iniciar(MOTOR_EXE, pasta); }
  int64_t Buffer() { return Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP"); }
  int64_t Linhas() { return Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO"); }
  int64_t Duplicadas() {
    return Contar(*banco,
                  "SELECT COUNT(*) FROM (SELECT CODIGODISPOSITIVO, DATAHORA_GMT FROM RASTREAMENTO_PERIODICO "
                  "GROUP BY 1, 2 HAVING COUNT(*) > 1)");
  }
  // Started again: the whole buffer moves, each position once, each announced.
  void TudoMovidoEAnunciado(int64_t total) {
    Iniciar();
    ASSERT_TRUE(Aguardar([&] { return Buffer() == 0; }, 120s)) << Buffer();
    EXPECT_EQ(Linhas(), total);
    EXPECT_EQ(Duplicadas(), 0);
    EXPECT_TRUE(Aguardar([&] { return anuncios->Distintas() == static_cast<size_t>(total); }, 60s))
        << anuncios->Distintas() << " of " << total << " positions announced";
  }

  std::filesystem::path pasta, arquivo;
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
  std::unique_ptr<AnunciosPeriodicos> anuncios;
  teste::ProgramaFilho motor;
};

TEST_F(MotorSigkill, CadaPosicaoUmaVezEAnunciadaDepoisDeUmSigkillNoMeioDoLote) {
  Bufferizar(*banco, kPosicoes);
  Iniciar();
  // Killed once part of the buffer has moved (between or inside batches).
  ASSERT_TRUE(Aguardar([&] { return Linhas() >= 3000; }, 120s));
  motor.Parar(SIGKILL);
  // Nothing lost, nothing twice: what moved left the buffer, what did not is still there. The
  // server may still be carrying out the killed process's last commit (its request was already in
  // the server's socket), and it can land between the two counts: they are taken again until they
  // agree, which a lost or doubled position would never let them do.
  int64_t movidas = 0, buffer = 0;
  EXPECT_TRUE(Aguardar(
      [&] {
        movidas = Linhas();
        buffer = Buffer();
        return movidas + buffer == kPosicoes;
      },
      15s))
      << movidas << " moved + " << buffer << " buffered";
  EXPECT_LT(movidas, kPosicoes);
  EXPECT_EQ(Duplicadas(), 0);
  TudoMovidoEAnunciado(kPosicoes);
}

// The broker away while a batch is announced: the announcement cannot be confirmed, so the batch
// must still be in the buffer when the program is killed, and is announced after the restart. A
// batch that left the buffer with its announcement waiting in the killed program's memory would
// never reach the application server.
TEST_F(MotorSigkill, LoteAnunciadoSemBrokerContinuaNoBufferDepoisDoSigkill) {
  constexpr int kLote = 2000;
  Bufferizar(*banco, kLote);
  Broker().Parar();
  Iniciar();
  ASSERT_TRUE(teste_msg::AguardarLog(pasta / "Logs", "EnviandoListaPeriodicos", 1, 120s));
  motor.Parar(SIGKILL);
  Broker().Iniciar();
  TudoMovidoEAnunciado(kLote);
}

}  // namespace
