// The command sender: the bytes of a pending command, the settings it reads from the AVL server's
// file, and "InserirPendencia" as the store receives it on the real broker, sent from the dialog
// on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include <nlohmann/json.hpp>

#include "componentes/Utils/FuncoesComuns.h"
#include "ferramentas/disparadorcomandos/janela.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/guid.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/programa_servidor.h"

using namespace disparador;
using namespace std::chrono_literals;

namespace {

TEST(DisparadorParametros, BytesDoComando) {
  struct Caso {
    int dispositivo;
    std::string hex, esperado;
  };
  for (const auto& c : std::vector<Caso>{{0, "0A", std::string("k\x0A")},
                                         {2, "1B2C", std::string("p\x1B\x2C")},
                                         {0, "ABC", std::string("k\xAB")},
                                         {1, "ff00", std::string("p\xFF\x00", 3)},
                                         {4, "7", "p"}})
    EXPECT_EQ(MontarParametros(c.dispositivo, c.hex), c.esperado) << c.hex;
  EXPECT_THROW(MontarParametros(0, "0G"), EConvertError);
  EXPECT_THROW(MontarParametros(5, "0A"), EConvertError);
  EXPECT_EQ(Dispositivos().size(), 5u);
  EXPECT_STREQ(Dispositivos()[4].Identificador, "31");
}

class Disparador : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("disparador_" + plataforma::NovoGuid().substr(1, 8));
    plataforma::config::DefinirPastaPrograma(pasta);
    cred = teste::Broker();
    plataforma::config::ArquivoIni dat(pasta / "PortaAVL.dat");
    dat.GravarTexto("ActiveMQ", "IP", cred.host);
    dat.GravarTexto("ActiveMQ", "Porta", std::to_string(cred.porta));
    dat.GravarTexto("ActiveMQ", "Login", cred.login);
    teste::ObedecerAdministracao(dat);
    dat.GravarTexto("ActiveMQ", "Senha", cred.senha);
    dat.Salvar();
    par.Conectar(cred.host, cred.porta, cred.login, cred.senha);
    par.Inscrever("/topic/norvale.DBDispositivos", 5000ms);
    serial = "T" + plataforma::NovoGuid().substr(1, 7);
  }
  void TearDown() override { plataforma::config::DefinirPastaPrograma({}); }

  // The "InserirPendencia" of this test's serial, as the store reads it.
  std::optional<nlohmann::json> Pendencia(const std::string& ns) {
    const auto fim = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < fim) {
      QApplication::processEvents();
      auto q = par.Receber(100ms);
      if (!q || q->Cabecalho("Funcao") != "InserirPendencia") continue;
      auto j = nlohmann::json::parse(q->Corpo);
      if (j.value("NumeroSerie", "") == ns) return j;
    }
    return std::nullopt;
  }

  std::filesystem::path pasta;
  teste::CredenciaisBroker cred;
  plataforma::stomp::ClienteStomp par;
  std::string serial;
};

// Settings from "PortaAVL.dat"; the connection text; the empty-field refusal; the serial sent
// trimmed; the device and technology identifiers; "k" AB for "ABC" on the unit.
TEST_F(Disparador, EnviaPendenciaPeloBroker) {
  TDMPrincipal dm;
  EXPECT_EQ(dm.InformacaoConexao(), "AMQ Conectado em 127.0.0.1:" + std::to_string(cred.porta));
  EXPECT_EQ(dm.VerificarConexao(), 10000ms);
  ASSERT_TRUE(dm.Gerente().GerenciamentoIniciado());
  EXPECT_THROW(dm.EnviarComando("", 0, "0A"), EConvertError);
  EXPECT_THROW(dm.EnviarComando(serial, 0, ""), EConvertError);
  dm.EnviarComando("  " + serial + " ", 0, "ABC");
  auto j = Pendencia(serial);
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)["IdentificadorDispositivo"], "00");
  EXPECT_EQ((*j)["Tecnologia"], "10");
  EXPECT_EQ((*j)["Comando"], "");
  EXPECT_EQ(plataforma::Utf8ParaCp1252((*j)["Parametros"].get<std::string>()), "k\xAB");
}

// A broker that cannot be reached: the tick fails, the host is emptied and read again next time.
TEST_F(Disparador, SemBrokerTentaDeNovo) {
  plataforma::config::ArquivoIni dat(pasta / "PortaAVL.dat");
  dat.GravarTexto("ActiveMQ", "Porta", std::to_string(teste::PortaLivre()));
  dat.Salvar();
  TDMPrincipal dm;
  EXPECT_EQ(dm.VerificarConexao(), 3000ms);
  EXPECT_EQ(dm.InformacaoConexao(), "Sem Conexão com AMQ");
  EXPECT_FALSE(dm.Gerente().GerenciamentoIniciado());
}

// The dialog: disabled without a data module; with one, the connection text and a send of
// "CAN" 1B2C from the fields.
TEST_F(Disparador, JanelaEnviaDoFormulario) {
  TfrmPrincipal frm;
  EXPECT_FALSE(frm.btnEnviar->isEnabled());
  EXPECT_EQ(frm.barraStatus->currentMessage().toStdString(), "Sem conexão com AMQ");
  EXPECT_EQ(frm.edtComando->text().toStdString(), "0A");
  frm.DefinirDM(std::make_unique<TDMPrincipal>());
  EXPECT_TRUE(frm.btnEnviar->isEnabled());
  EXPECT_EQ(frm.barraStatus->currentMessage().toStdString(),
            "AMQ Conectado em 127.0.0.1:" + std::to_string(cred.porta));
  ASSERT_TRUE(teste::Esperar([&] {
    QApplication::processEvents();
    return frm.DM()->Gerente().GerenciamentoIniciado();
  }));
  frm.edtNumeroSerie->setText(QString::fromStdString(serial));
  frm.cbxDispositivo->setCurrentIndex(2);
  frm.edtComando->setText("1b2c");
  frm.btnEnviar->click();
  auto j = Pendencia(serial);
  ASSERT_TRUE(j);
  EXPECT_EQ((*j)["IdentificadorDispositivo"], "12");
  EXPECT_EQ(plataforma::Utf8ParaCp1252((*j)["Parametros"].get<std::string>()), "p\x1B\x2C");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  DefinirThreadPrincipal();
  return RUN_ALL_TESTS();
}
