// Sending a travel plan to the simulated unit N0000007 (vehicle 7 of the demonstration database)
// over the whole road (tests/cliente/web/estrada_suporte.h): "Ativar Plano" in the plan editor of
// CentralFrota's program block queues the start command, the sections and the end command;
// PonteCliente hands them to the AVL server (PortaAVL), which writes them through the tunnel
// (EnlaceTunel) to the unit; the unit's acceptances come back as the commands' statuses, which the
// event pump hands to the sending monitor. Each test starts the road's programs again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "cliente/planejamento/planos/unMonitorEnvioPlanoViagem.h"
#include "cliente/planejamento/planos/unPlanoViagemEdita.h"
#include "cliente/rastreamento/uProcessarEventosVeiculos.h"
#include "tests/cliente/nucleo/suporte_programa.h"
#include "tests/cliente/web/estrada_suporte.h"

namespace {

using namespace std::chrono_literals;
using teste_cliente::Aguardar;

constexpr int kPlano = 69190;  // the plan of vehicle 7 and its unit's device 7

template <class T>
using TVigia = teste_cliente::TVigiaModal<T>;

class EstradaPlanoViagem : public teste_cli::ProgramaSobre<teste_estrada::Estrada> {
protected:
  const char* Nome() const override { return "cli_plano_estrada"; }
  // Two special commands of the unit's type (the general settings and the posts), alarm rules
  // for the vehicle, and a plan of vehicle 7 with one post.
  void PrepararBanco() override {
    const std::string tipo = "(SELECT CODIGOTIPODISPOSITIVO FROM DISPOSITIVOS WHERE CODIGO = 7)";
    teste_cli::ExecutarLote(
        texto,
        {fmt::format("INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
                     "TIMEOUT_RECONEXAO, INSTANCIAVISIBILIDADE, INSTANCIAEXECUCAO, POSICAO, CODIGOTIPOCOMANDO, "
                     "INATIVO, APAGADO) SELECT 69191, {0}, 'PVGERAL', 'TESTE GERAL', '30', 'I', 'I', 1, 2, 'F', 'F' "
                     "FROM RDB$DATABASE",
                     tipo),
         fmt::format("INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
                     "TIMEOUT_RECONEXAO, INSTANCIAVISIBILIDADE, INSTANCIAEXECUCAO, POSICAO, CODIGOTIPOCOMANDO, "
                     "INATIVO, APAGADO) SELECT 69192, {0}, 'PVPOSTOS', 'TESTE POSTOS', '30', 'I', 'I', 2, 3, 'F', 'F' "
                     "FROM RDB$DATABASE",
                     tipo),
         "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, APAGADO) VALUES (69190, "
         "'TESTE ESTRADA', 1, 1, 'F')",
         fmt::format("INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
                     "APAGADO) SELECT 69190, {}, 'EVE', 'EVE', 'F' FROM RDB$DATABASE",
                     tipo),
         "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, ALARME_RELATORIO, "
         "ATIVAR_TELEMETRIA) VALUES (69190, 69190, 69190, 1, 'E', 'F')",
         "UPDATE GRUPOSCONTROLE_VEICULOS SET CODIGOALARMES = 69190 WHERE CODIGOVEICULO = 7",
         fmt::format("INSERT INTO PLANOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA_CRIACAO, "
                     "CODIGOPLANOSSTATUS, APAGADO, CODIGOOPERACOES, CODIGOEMPRESA, UTILIZAR_ESCALAS) VALUES ({}, "
                     "'TESTE ESTRADA', 7, 7, CURRENT_TIMESTAMP, 1, 'F', 1, 1, 'T')",
                     kPlano),
         fmt::format("INSERT INTO PLANOS_PONTOSVIRTUAIS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, LATITUDE, LONGITUDE, "
                     "RAIO, APAGADO, PONTOPARADA, CHECKPOINT, NOTIFICACAO_ENTRADASAIDA) VALUES (69190, {}, 'P1', "
                     "-23500000, -46600000, 100, 'F', 'T', 'F', 'F')",
                     kPlano)});
    Estrada::PrepararBanco();
  }
  // The program's event pump hands the sending's statuses to the monitor.
  void AjustarOpcoes(cliente::TOpcoesDM& o) override {
    o.CriarBomba = &cliente::rastreamento::TProcessarEventosVeiculos::Criar;
  }
  void TearDown() override {
    if (HasFailure()) Relatar();
    ProgramaSobre::TearDown();
  }
  // ADMIN in the program, holding his vehicles; the road up and the unit logged in and taken as
  // connected by the database; what the unit receives is kept.
  void Entrar() {
    ASSERT_TRUE(Aguardar([&] { return ponte->Dm().Gerente().GerenciamentoIniciado(); }, 90s))
        << "PonteCliente never reached the broker";
    ASSERT_TRUE(Iniciar());
    programa.DM->ServidorDB().GetOperacoes(programa.DM->CodigoUsuario());
    ASSERT_NO_FATAL_FAILURE(IniciarUnidade());
    sim->AoComando = [this](const std::string& serial, uint8_t, const std::string&) {
      if (serial == "N0000007") ++recebidos;
    };
    ASSERT_TRUE(Aguardar([&] { return Texto("SELECT CONECTADO FROM DISPOSITIVOS WHERE CODIGO = 7") == "T"; }, 90s))
        << "the unit's connection never reached the database";
  }
  std::unique_ptr<cliente::TfrmPlanoViagemEdita> Editor() {
    teste_cliente::TRespondedor respondedor;
    auto e = std::make_unique<cliente::TfrmPlanoViagemEdita>(programa.Principal.get(), kPlano, QVariantList{1, 1}, 1);
    Aguardar([&] { return e->qryPlanos->Ativa() && !e->Aguarde->isVisible(); });
    EXPECT_EQ(respondedor.Textos().join("|").toStdString(), "");
    return e;
  }
  // The plan's commands, "identifier:status+result" in order.
  std::string Fila() {
    return Texto(fmt::format(
        "SELECT LIST(IDENTIFICADOR_COMANDO || ':' || TRIM(STATUS || COALESCE(RESULTADO, '')), ',') FROM (SELECT "
        "IDENTIFICADOR_COMANDO, STATUS, RESULTADO FROM COMANDOS_DISPOSITIVOS WHERE CODIGOPLANO = {} ORDER BY CODIGO)",
        kPlano));
  }

  std::atomic<int> recebidos{0};
};

// "Ativar Plano": the start command, the two sections and the end command reach the unit; the
// monitor lists them as pending, follows the unit's acceptances until every one is executed with
// success and closes; the editor says the sending ended.
TEST_F(EstradaPlanoViagem, AtivarPlanoConfirmadoPelaUnidade) {
  ASSERT_NO_FATAL_FAILURE(Entrar());
  auto e = Editor();
  ASSERT_TRUE(e->actEnviar->isEnabled());
  // The monitor's rows as it opens and as it closes.
  std::vector<std::string> inicio, fim;
  const auto linhas = [](cliente::TfrmComandosEnvioPlanoViagem& m) {
    std::vector<std::string> r;
    auto& t = *m.qryComandosPendentes;
    for (int n = 1; n <= t.QuantidadeRegistros(); ++n)
      r.push_back(t.ValorNaLinha(n, t.IndiceCampo("STATUS_NOME")).ComoTexto() + "/" +
                  t.ValorNaLinha(n, t.IndiceCampo("RESULTADO_NOMES")).ComoTexto());
    return r;
  };
  TVigia<cliente::TfrmComandosEnvioPlanoViagem> monitor([&](cliente::TfrmComandosEnvioPlanoViagem& m) {
    inicio = linhas(m);
    QObject::connect(&m, &QDialog::finished, [&] { fim = linhas(m); });
    // A sending that never ends fails the test instead of holding it.
    QTimer::singleShot(150s, &m, [&m] {
      m.CancelamentoSolicitado = true;
      m.done(QDialog::Rejected);
    });
  });
  // The question for a vehicle without alarm rules is not expected; the last box is OK.
  teste_cliente::TRespondedor respondedor({"OK"});
  e->actEnviarExecute();
  EXPECT_EQ(monitor.vezes, 1);
  EXPECT_EQ(inicio, std::vector<std::string>(4, "Pendente/"));
  EXPECT_EQ(fim, std::vector<std::string>(4, "Executado/Sucesso"));
  EXPECT_EQ(respondedor.Textos().join("|").toStdString(),
            "Confirma envio do plano de viagem para o ZORO|Envio de plano de viagem terminado!");
  EXPECT_EQ(e->result(), QDialog::Accepted);
  // Seen by the client, the application server finishes them.
  EXPECT_EQ(Fila(), "IniEnvioPV:F,PVGERAL:F,PVPOSTOS:F,FimEnvioPV:F");
  EXPECT_GE(recebidos.load(), 4) << "the unit received " << recebidos.load() << " commands";
}

// "Cancelar Envio" while the unit has not answered: the plan's open commands end as finished and
// cancelled and the unit no longer counts as receiving a plan.
TEST_F(EstradaPlanoViagem, CancelarEnvioAntesDaUnidade) {
  ASSERT_NO_FATAL_FAILURE(Entrar());
  auto e = Editor();
  TVigia<cliente::TfrmComandosEnvioPlanoViagem> monitor(
      [&](cliente::TfrmComandosEnvioPlanoViagem& m) { m.btnCancelarEnvio->click(); });
  teste_cliente::TRespondedor respondedor({"OK", "OK", "OK"});
  e->actEnviarExecute();
  EXPECT_EQ(monitor.vezes, 1);
  EXPECT_EQ(e->result(), QDialog::Rejected);
  EXPECT_EQ(respondedor.Textos().join("|").toStdString(),
            "Confirma envio do plano de viagem para o ZORO|Realmente deseja cancelar o envio do plano de "
            "viagem?|Cancelamento Concluído!");
  EXPECT_EQ(Fila(), "IniEnvioPV:FC,PVGERAL:FC,PVPOSTOS:FC,FimEnvioPV:FC");
  EXPECT_EQ(Texto("SELECT ENVIANDO_PLANOVIAGEM FROM DISPOSITIVOS WHERE CODIGO = 7"), "F");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
