// Commands to the simulated unit N0000007 (vehicle 7 of the demonstration database) over the whole
// road (tests/cliente/web/estrada_suporte.h): PonteCliente queues the command, the AVL server
// (PortaAVL) sends it through the tunnel (EnlaceTunel) to the unit, which accepts it, and the AVL
// server's status reports come back to the client as pendency events. ADMIN sends "DIN" from the
// single-vehicle screen and follows its status window; in the vehicle editor he asks the tracker's
// status for the odometer calibration. Each test starts the road's programs again.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "cliente/base/unFormSkinBrowse_Sessao.h"
#include "cliente/cadastros/veiculos/unVeiculoEdita.h"
#include "cliente/rastreamento/uProcessarEventosVeiculos.h"
#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#include "cliente/setores/unParametrosRastreamento.h"
#include "cliente/setores/unPendenciasStatus.h"
#include "tests/cliente/web/estrada_suporte.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using teste_estrada::kVeiculo;

class EstradaComandos : public teste_estrada::Estrada {
protected:
  const char* Nome() const override { return "cli_rast_estrada_comandos"; }
  // The tracker's status command "230" with its fixed parameter, which the administrators may send
  // on the demonstration operation (read by PonteCliente as it starts); no calibration of vehicle 7
  // and, for its status, a periodic report of vehicle 7 as the day's newest.
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto,
        {"INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
         "RESPOSTACOMANDO, TIMEOUT_RECONEXAO, AGUARDAR_RECONEXAO, POSICAO, INSTANCIAVISIBILIDADE, INATIVO, "
         "APAGADO) VALUES (9695, 1, '230', 'SOLICITAR STATUS', 'NTR', '00:05', 'F', 98, 'A', 'F', 'F')",
         "INSERT INTO DISPOSITIVOS_COMANDOS_PARAM (CODIGO, CODIGODISPOSITIVOCOMANDO, DESCRICAO, MASCARA, "
         "VALORFIXO, POSICAO, INVISIVEL_PLANOVIAGEM, ESCALA, ARREDONDAMENTO, TAMANHOBYTES, INTERVALOMINIMO, "
         "INTERVALOMAXIMO, TIPO_CAMPO, APAGADO) VALUES (9695, 9695, 'TIPO', '9', '1', 1, 'F', '1', 'T', 1, 0, "
         "9, 'I', 'F')",
         "INSERT INTO TIPOSUSUARIOS_COMANDOS (CODIGO, CODIGOTIPOUSUARIO, CODIGODISPOSITIVOCOMANDO, "
         "CODIGOEMPRESA, CODIGOOPERACOES) SELECT FIRST 1 9695, 1, 9695, 1, CODIGO FROM OPERACOES_TECNOLOGIA WHERE "
         "CODIGOOPERACOES = 1",
         "DELETE FROM VEICULOS_HODOMETRO WHERE CODIGOVEICULO = 7",
         "INSERT INTO RASTREAMENTO_PERIODICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, LATITUDE, "
         "LONGITUDE, HODOMETRO) SELECT 9697, 7, 7, CURRENT_DATE + TIME '23:59:58', -23500007, -46600007, 7777 FROM "
         "RDB$DATABASE"});
    Estrada::PrepararBanco();
  }
  void SetUp() override {
    Estrada::SetUp();
    if (HasFatalFailure()) return;
    PrepararPaginas();
    // The client's log keeps each step of a status window.
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("Config", "Debug", "1");
    dat.Salvar();
  }
  void TearDown() override {
    if (HasFailure()) {
      Relatar();
      // What the server refused or the client failed at.
      std::error_code ec;
      for (const auto& f : fs::recursive_directory_iterator(pasta, ec)) {
        if (!f.is_regular_file() || f.path().extension() != ".log") continue;
        std::ifstream in(f.path(), std::ios::binary);
        for (std::string l; std::getline(in, l);)
          if (l.find("recusad") != std::string::npos || l.find("Erro ao inserir") != std::string::npos)
            std::fprintf(stderr, "%s\n", l.c_str());
      }
    }
    std::vector<QPointer<cliente::TfrmRastreamentoVeiculoWeb>> telas;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* t = qobject_cast<cliente::TfrmRastreamentoVeiculoWeb*>(w)) telas.emplace_back(t);
    for (auto& t : telas) delete t.data();
    geral.reset();
    if (dm) dm->DefinirBombaEventos(nullptr);
    Estrada::TearDown();
  }
  // ADMIN in, the road up and the unit logged in and taken as connected by the database; the
  // commands the unit receives are counted.
  void Entrar() {
    ASSERT_TRUE(teste::Esperar([&] { return ponte->Dm().Gerente().GerenciamentoIniciado(); }, 90s))
        << "PonteCliente never reached the broker";
    ASSERT_TRUE(EntrarComo("ADMIN"));
    ASSERT_NO_FATAL_FAILURE(IniciarUnidade());
    sim->AoComando = [this](const std::string& serial, uint8_t, const std::string&) {
      if (serial == "N0000007") ++comandos;
    };
    ASSERT_TRUE(teste_cliente::Aguardar(
        [&] { return Texto("SELECT CONECTADO FROM DISPOSITIVOS WHERE CODIGO = 7") == "T"; }, 90s))
        << "the unit's connection never reached the database";
  }
  // The steps the status window of a pendency showed, in order, from the client's log.
  std::vector<std::string> EstadosNoLog(int64_t pendencia) {
    std::vector<std::string> r;
    const std::string chave = "Pendencia: " + std::to_string(pendencia) + "Status: ";
    std::error_code ec;
    // The client's log folder ("Logs/Cliente"), wherever the test's program folder puts it.
    for (const auto& f : fs::recursive_directory_iterator(pasta, ec)) {
      if (!f.is_regular_file() || f.path().parent_path().filename() != "Cliente") continue;
      std::ifstream in(f.path(), std::ios::binary);
      const std::string c((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (size_t p = c.find(chave); p != std::string::npos; p = c.find(chave, p + 1)) {
        const size_t inicio = p + chave.size();
        r.push_back(c.substr(inicio, c.find("Pacotes:", inicio) - inicio));
      }
    }
    return r;
  }

  std::unique_ptr<cliente::TfrmRastreamentoGeralWeb> geral;
  std::atomic<int> comandos{0};
};

// "DIN" with the parameter 5 from the vehicle's menu: a 'P' row, then a status window that reads
// "Pendente" and follows the AVL server's reports of the unit's answer ("Processando",
// "Executando") until the command is done, when it closes.
TEST_F(EstradaComandos, DinSegueOsEstadosAteAUnidadeResponder) {
  ASSERT_NO_FATAL_FAILURE(Entrar());
  // The program's pump hands the session's events to the open screens.
  dm->DefinirBombaEventos(cliente::rastreamento::TProcessarEventosVeiculos::Criar(*dm));
  cliente::RegistrarTelaRastreamentoVeiculo(*dm);
  geral = std::make_unique<cliente::TfrmRastreamentoGeralWeb>(nullptr, *dm);
  geral->resize(1000, 700);
  geral->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return geral->PaginaAtiva(); }, 60s));
  geral->CriarTelaRastreamentoVeiculo(kVeiculo, 0);
  cliente::TfrmRastreamentoVeiculoWeb* t = cliente::TfrmRastreamentoVeiculoWeb::Tela(kVeiculo);
  ASSERT_NE(t, nullptr);
  t->resize(900, 650);
  t->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return t->PaginaAtiva(); }, 60s));
  QAction* din = nullptr;
  for (QMenu* m : t->pmMenu->findChildren<QMenu*>())
    for (QAction* a : m->actions())
      if (!din && a->property("Comando").toBool()) din = a;
  ASSERT_NE(din, nullptr) << "no DIN command in the operation";
  t->PrepararComando = [](const cliente::setores::TComandosDispositivos&, const QString&, QString& parametros) {
    parametros = "5";
    return true;
  };
  teste_cliente::TRespondedor respostas;
  t->ExecutarComandoMenu(din);
  ASSERT_TRUE(respostas.Textos().isEmpty()) << respostas.Textos().join(" | ").toStdString();
  const auto janelas = t->findChildren<cliente::setores::TfrmPendenciasStatus*>();
  ASSERT_EQ(janelas.size(), 1);
  QPointer<cliente::setores::TfrmPendenciasStatus> janela = janelas[0];
  const int64_t codigo = janela->CodigoPendencia;
  EXPECT_EQ(janela->sgProgressoStatus->format(), "Pendente");
  EXPECT_EQ(Texto("SELECT PARAMETROS FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = " + std::to_string(codigo)), "5");
  // The unit gets it and accepts it; the window follows until the command is done and closes.
  const bool fechou = teste_cliente::Aguardar([&] { return janela.isNull() || !janela->isVisible(); }, 120s);
  EXPECT_GT(comandos.load(), 0) << "the command never reached the unit";
  ASSERT_TRUE(fechou) << "the status window still reads "
                      << (janela ? janela->sgProgressoStatus->format().toStdString() : std::string());
  // The AVL server reports the unit's acceptance as executing and then executed (the application
  // server tells the session nothing when it hands the command on): the window went from
  // "Pendente" to "Executando", then closed.
  std::vector<std::string> estados;
  teste_cliente::Aguardar([&] { return (estados = EstadosNoLog(codigo)).size() >= 2; }, 10s);
  EXPECT_EQ(estados, (std::vector<std::string>{"Executando", "Executando"})) << ::testing::PrintToString(estados);
  EXPECT_TRUE(t->NovasPendencias.empty());

  // The unit gone: once the screen learns it, the command is refused with the two lines and
  // nothing is stored.
  sim->Parar();
  const bool caiu = teste_cliente::Aguardar([&] { return t->Conectado == "F"; }, 150s);
  ASSERT_TRUE(caiu) << "the screen still reads the unit as " << t->Conectado.toStdString()
                    << "; database: " << Texto("SELECT CONECTADO FROM DISPOSITIVOS WHERE CODIGO = 7")
                    << "; fleet row: " << geral->Linha(kVeiculo)->Conectado;
  const std::string antes = Texto("SELECT COUNT(*) FROM COMANDOS_DISPOSITIVOS");
  t->ExecutarComandoMenu(din);
  EXPECT_TRUE(respostas.Textos().contains(
      QStringLiteral("O comando não pode ser enviado para o dispositivo!\rO dispositivo está desconectado!")))
      << respostas.Textos().join(" | ").toStdString();
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM COMANDOS_DISPOSITIVOS"), antes);
}

// "Solicitar Status" in the vehicle editor sends "230" to the tracker; once the unit answered
// through the AVL server the status box shows the odometer of the day's newest periodic report
// and "Calibrar" stores the typed value beside it.
TEST_F(EstradaComandos, StatusDaCalibracaoRespondidoPelaUnidade) {
  ASSERT_NO_FATAL_FAILURE(Entrar());
  // The session's control groups, as the program reads them at login.
  ASSERT_TRUE(dm->VerificarUsuarioGrupoControle());
  cliente::ConectarListas(*dm);
  auto e = std::make_unique<cliente::TfrmVeiculoEdita>(nullptr);
  e->SetCodigo(kVeiculo);
  e->SetModo(1);
  e->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return e->qryVeiculo().Ativa() && !e->qryVeiculo().Vazia(); }));
  {
    teste_cliente::TRespondedor respondedor({"OK"});
    e->btnSolicitarStatus->click();
    EXPECT_EQ(respondedor.Textos().join("|").toStdString(), "Deseja realmente solicitar o Status do veículo?");
  }
  ASSERT_GT(e->UltimaPendencia(), 0);
  EXPECT_EQ(
      Texto("SELECT IDENTIFICADOR_COMANDO || ':' || CODIGODISPOSITIVO FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = " +
            std::to_string(e->UltimaPendencia())),
      "230:7");
  // The odometer is read 3 s after the unit's answer.
  const bool respondeu = teste_cliente::Aguardar([&] { return e->btnCalibrar->isEnabled(); }, 120s);
  EXPECT_GT(comandos.load(), 0) << "the command never reached the unit";
  ASSERT_TRUE(respondeu) << "status box: " << e->edtStatus->text().toStdString();
  EXPECT_EQ(e->edtStatus->text(), "7777");
  QTest::keyClicks(e->edtHodometro, "7800");
  e->btnCalibrarClick();
  EXPECT_EQ(Texto("SELECT HODOMETRO || ':' || PULSOS_ACUMULADOS FROM VEICULOS_HODOMETRO WHERE CODIGOVEICULO = 7 AND "
                  "CODIGODISPOSITIVO = 7"),
            "7800:7777");
}

}  // namespace
