// MotorProcessos killed with SIGKILL in the middle of moving the buffer and started again: every
// buffered position ends in the position table exactly once. The program runs as its own process
// over the Firebird server (TCP); no broker (its announcements are refused and logged).
#include <gtest/gtest.h>

#include "plataforma/config/ini.h"
#include "servidores/processos/FuncoesComunsDB.h"
#include "tests/servidores/processos/suporte_processos.h"
#include "tests/suporte/programa_servidor.h"
#include "tests/suporte/ambiente.h"

using namespace processos;
using namespace teste_proc;

namespace {

constexpr int kPosicoes = 30000;

class MotorSigkill : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("proc_sigkill");
    arquivo = teste::NovoBancoServidor("proc_sigkill");
    Preparar("127.0.0.1:" + arquivo.string());
    TConfigBanco cb;
    cb.TextoConexao = teste::TextoConexaoTcp(arquivo);
    teste::GravarArquivo(pasta / "MotorProcessos.con", cb.TextoConexao);
    plataforma::config::ArquivoIni dat(pasta / "MotorProcessos.dat");
    dat.GravarTexto("ActiveMQ", "Porta", std::to_string(teste::PortaLivre()));  // nobody listens there
    dat.GravarTexto("PERIODICOS", "SIMULTANEOS", "1300");
    dat.Salvar();
    banco = std::make_unique<plataforma::bd::TBancoDados>(ParametrosConexaoProcessos(cb));
    Executar(*banco, "UPDATE VEICULOS_DISPOSITIVOS SET REMOVIDO = 'T'");  // every position its own row
    Bufferizar(*banco, kPosicoes);
  }
  void TearDown() override {
    motor.Parar(SIGTERM);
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

  std::filesystem::path pasta, arquivo;
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
  teste::ProgramaFilho motor;
};

TEST_F(MotorSigkill, CadaPosicaoUmaVezDepoisDeUmSigkillNoMeioDoLote) {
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
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return Buffer() == 0; }, 120s)) << Buffer();
  EXPECT_EQ(Linhas(), kPosicoes);
  EXPECT_EQ(Duplicadas(), 0);
}

}  // namespace
