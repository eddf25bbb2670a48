// Commands to the simulated unit N0000007 (vehicle 7 of the demonstration database) over the whole
// road (tests/cliente/web/estrada_suporte.h): PonteCliente queues the command, the AVL server
// (PortaAVL) sends it through the tunnel (EnlaceTunel) to the unit, which accepts it, and the AVL
// server's status reports come back to the client as pendency events. ADMIN sends "DIN" from the
// single-vehicle screen and follows its status window; in the vehicle editor he asks the tracker's
// status for the odometer calibration. Each test starts the road's programs again.
#include <gtest/gtest.h>

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "cliente/cadastros/veiculos/unVeiculoEdita.h"
#include "cliente/rastreio/unChat.h"
#include "cliente/rastreamento/uProcessarEventosVeiculos.h"
#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#include "cliente/rastreio/unParametrosRastreamento.h"
#include "cliente/rastreio/unPendenciasStatus.h"
#include "cliente/web/uPaginaMapa.h"
#include "tests/cliente/web/estrada_suporte.h"
#include "tests/suporte/hex.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using teste_estrada::kVeiculo;

class EstradaComandos : public teste_estrada::Estrada {
protected:
  const char* Nome() const override { return "cli_rast_estrada_comandos"; }
  // The driver chat goes through the keypad server.
  bool ComTeclado() const override { return true; }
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
         "RDB$DATABASE",
         // OPERADOR's type holds the chat below "Rastreamento Geral" and the functionalities the
         // pushed driver messages ask for; vehicle 7 has one stored message, its history.
         "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
         "(9700, 48, 'Chat', 1, 9, 'F', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
         "(221, 9000, 'Chat 221', 221, 9, 'F', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, APAGADO) VALUES "
         "(223, 9000, 'Chat 223', 223, 9, 'F', 'F') MATCHING (CODIGO)",
         "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (2, 9700) MATCHING "
         "(CODIGOTIPOUSUARIO, CODIGOPERFIL)",
         "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (2, 221) MATCHING "
         "(CODIGOTIPOUSUARIO, CODIGOPERFIL)",
         "UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (2, 223) MATCHING "
         "(CODIGOTIPOUSUARIO, CODIGOPERFIL)",
         "DELETE FROM MENSAGENS WHERE CODIGOVEICULO = 7",
         "INSERT INTO MENSAGENS (CODIGO, CODIGOVEICULO, NOME_MOTORISTA, DATAHORA, ORIGEM, MENSAGEM, RESULTADO, "
         "IDENTIFICADOR_ENVIO) VALUES (970001, 7, 'JOAO', TIMESTAMP '2026-03-01 08:00:00', 'M', 'Bom dia', 'S', "
         "'estrada-chat-1')"});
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
  // With `chat`, the session makes its chat window at login, as the program does.
  void Entrar(const std::string& usuario = "ADMIN", bool chat = false) {
    ASSERT_NO_FATAL_FAILURE(Logar(usuario, chat));
    ASSERT_NO_FATAL_FAILURE(LigarUnidade());
  }
  void Logar(const std::string& usuario, bool chat) {
    ASSERT_TRUE(teste::Esperar([&] { return ponte->Dm().Gerente().GerenciamentoIniciado(); }, 90s))
        << "PonteCliente never reached the broker";
    respostas.push_back({"DEMO", usuario, teste_cli::kSenha});
    NovoCliente();
    if (chat) dm->CriarChat = cliente::FabricaChat();
    ASSERT_TRUE(dm->VerificarUsuario(1));
  }
  void LigarUnidade() {
    ASSERT_NO_FATAL_FAILURE(IniciarUnidade());
    sim->AoComando = [this](const std::string& serial, uint8_t destino, const std::string& bytes) {
      if (serial != "N0000007") return;
      ++comandos;
      std::lock_guard g(travaRecebidos);
      recebidos.emplace_back(destino, bytes);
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

  // The fleet screen and the single-vehicle screen of vehicle 7, shown, with the program's pump.
  cliente::TfrmRastreamentoVeiculoWeb* AbrirVeiculo() {
    dm->DefinirBombaEventos(cliente::rastreamento::TProcessarEventosVeiculos::Criar(*dm));
    cliente::RegistrarTelaRastreamentoVeiculo(*dm);
    geral = std::make_unique<cliente::TfrmRastreamentoGeralWeb>(nullptr, *dm);
    geral->resize(1000, 700);
    geral->show();
    if (!teste_cliente::Aguardar([&] { return geral->PaginaAtiva(); }, 60s)) return nullptr;
    geral->CriarTelaRastreamentoVeiculo(kVeiculo, 0);
    cliente::TfrmRastreamentoVeiculoWeb* t = cliente::TfrmRastreamentoVeiculoWeb::Tela(kVeiculo);
    if (!t) return nullptr;
    t->resize(900, 650);
    t->show();
    return teste_cliente::Aguardar([&] { return t->PaginaAtiva(); }, 60s) ? t : nullptr;
  }
  // What a page function returns, as JSON.
  static QJsonObject Pagina(cliente::TfrmRastreamentoVeiculoWeb* t, const QString& funcao) {
    auto f = t->Pagina()->Chamar(funcao, "[]");
    if (!teste_cliente::Aguardar([&] { return f.isFinished(); }, 30s)) return {};
    return QJsonDocument::fromJson(f.result().toUtf8()).object();
  }
  // The answers expected of vehicle 7's commands stored since `desde`, in order.
  std::string ComandosDesde(const std::string& desde) {
    const std::string r = Texto(
        "SELECT LIST(RESPOSTACOMANDO, ',') FROM (SELECT RESPOSTACOMANDO FROM COMANDOS_DISPOSITIVOS WHERE CODIGO > " +
        desde + " AND CODIGODISPOSITIVO = 7 ORDER BY CODIGO)");
    return r == "<null>" ? std::string() : r;
  }

  // What the unit got for the peripheral `destino` (0: the unit itself), in order.
  std::vector<std::string> RecebidosPor(uint8_t destino) {
    std::lock_guard g(travaRecebidos);
    std::vector<std::string> r;
    for (const auto& [d, b] : recebidos)
      if (d == destino) r.push_back(b);
    return r;
  }
  std::string TodosRecebidos() {
    std::lock_guard g(travaRecebidos);
    std::string r;
    for (const auto& [d, b] : recebidos) r += fmt::format("[{}] {}\n", d, teste::ParaHex(b));
    return r;
  }

  std::unique_ptr<cliente::TfrmRastreamentoGeralWeb> geral;
  std::atomic<int> comandos{0};
  std::mutex travaRecebidos;
  std::vector<std::pair<uint8_t, std::string>> recebidos;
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

// "Iniciar Tempo Real" confirmed on the single-vehicle screen: an "ITR" goes out and the tunnel
// takes the unit into real time; the unit's ten real-time points come back over the road (AVL server, store, application
// server, the pump) and are drawn on the page. Closing the screen then asks, and "Sim" sends the
// stop bound to the action, "TTR", and nothing else.
TEST_F(EstradaComandos, TempoRealDaUnidadeChegaAPaginaEFecharPara) {
  ASSERT_NO_FATAL_FAILURE(Entrar());
  cliente::TfrmRastreamentoVeiculoWeb* t = AbrirVeiculo();
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->ComandoDaAcao(t->actIniciarTempoReal), nullptr) << "no ITR command in the operation";
  ASSERT_NE(t->ComandoDaAcao(t->actPararTempoReal), nullptr) << "no TTR command in the operation";
  const std::string desde = Texto("SELECT GEN_ID(GEN_COMANDOS_DISPOSITIVOS, 0) FROM RDB$DATABASE");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return t->Conectado == "T"; }, 90s))
      << "the screen never read the unit as connected";
  {
    teste_cliente::TRespondedor r({"OK"});
    t->actTempoRealExecute();
    ASSERT_EQ(r.Textos().size(), 1) << r.Textos().join(" | ").toStdString();
    EXPECT_TRUE(r.Textos()[0].startsWith("Realmente deseja executar o comando:")) << r.Textos()[0].toStdString();
  }
  ASSERT_TRUE(t->TempoRealAtivo);
  EXPECT_EQ(ComandosDesde(desde), "ITR");
  ASSERT_EQ(t->NovasPendencias.size(), 1u);
  const int64_t inicio = t->NovasPendencias.front()->Codigo;
  // The tunnel takes the unit into real time and the AVL server reports the command executing.
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !EstadosNoLog(inicio).empty(); }, 120s))
      << "the ITR never came back executing";
  // The unit in real time: ten dense points, each one a row of the page's real-time track.
  sim->EnviarTempoReal(0, 10, teste_estrada::kLatitude, teste_estrada::kLongitude, 0.0001);
  int pontos = 0;
  const bool chegaram =
      teste_cliente::Aguardar([&] { return (pontos = Pagina(t, "dadosTempoReal")["pontos"].toInt()) >= 10; }, 120s);
  EXPECT_TRUE(chegaram) << "real-time points on the page: " << pontos << "; unit sent "
                        << sim->Contadores().TempoReal.load();
  EXPECT_EQ(pontos, 10);

  {
    teste_cliente::TRespondedor r({"&Sim"});
    t->close();
    ASSERT_EQ(r.Textos().size(), 1) << r.Textos().join(" | ").toStdString();
    EXPECT_EQ(r.Textos()[0],
              QStringLiteral("O veículo está com o tempo real ativo, deseja fechar a tela assim mesmo?"));
  }
  EXPECT_EQ(ComandosDesde(desde), "ITR,TTR");
}

// The driver chat over the road: vehicle 7's keypad sends a driver's text through the tunnel to
// the keypad server and the store, the application server pushes it and the client's pump hands it
// to the session's chat window, which shows the conversation (the stored history grey, then the
// driver's line). OPERADOR answers with Enter: an "EMM" carrying "OPERADOR: <text>" reaches the
// keypad server.
TEST_F(EstradaComandos, ChatComOTecladoDaUnidade) {
  // The unit connected before the fleet screen opens: the chat learns it from the fleet's rows.
  ASSERT_NO_FATAL_FAILURE(Entrar("OPERADOR", true));
  auto* chat = qobject_cast<cliente::TfrmChat*>(dm->Chat());
  ASSERT_NE(chat, nullptr);
  dm->DefinirOpcoesEventos(dm->EventosSetores(), dm->EventosVeiculos(), true);
  // The program's pump, at its own pace.
  dm->DefinirBombaEventos(cliente::rastreamento::TProcessarEventosVeiculos::Criar(*dm));
  geral = std::make_unique<cliente::TfrmRastreamentoGeralWeb>(nullptr, *dm);
  geral->resize(1000, 700);
  geral->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return geral->PaginaAtiva(); }, 60s));
  ASSERT_NE(chat->LocalizarChat(kVeiculo), nullptr) << "vehicle 7 has no keypad conversation";

  const std::string texto = "Cheguei no ponto 7";
  sim->EnviarTextoTeclado(0, texto);
  ASSERT_TRUE(teste_cliente::Aguardar(
      [&] { return Texto("SELECT COUNT(*) FROM MENSAGENS WHERE ORIGEM = 'M' AND MENSAGEM = '" + texto + "'") == "1"; },
      120s))
      << "the driver's text never became a row";
  const std::string motorista = Texto(
      "SELECT COALESCE(NOME_MOTORISTA, '') FROM MENSAGENS WHERE ORIGEM = 'M' AND "
      "MENSAGEM = '" +
      texto + "'");
  const QString linha = QString::fromStdString(" - (M)" + motorista + ": " + texto);
  const bool mostrou = teste_cliente::Aguardar(
      [&] { return chat->isVisible() && chat->ChatAtual() && chat->Historico->toPlainText().contains(linha); }, 60s);
  ASSERT_TRUE(mostrou) << "chat pane: " << chat->Historico->toPlainText().toStdString();
  EXPECT_EQ(chat->CodigoVeiculoAtual(), kVeiculo);
  const QString historico = chat->Historico->toPlainText();
  EXPECT_TRUE(historico.contains("01/03/2026 08:00:00 - Bom dia\n")) << historico.toStdString();
  EXPECT_LT(historico.indexOf("Bom dia"), historico.indexOf(linha));
  EXPECT_GT(chat->ChatAtual()->TamanhoCinza, 0);

  // The fleet hands the unit's connection on; the conversation is sendable from its next selection.
  ASSERT_TRUE(teste_cliente::Aguardar(
      [&] {
        chat->SelecionarChat(0);
        return chat->ConectadoAtual();
      },
      90s))
      << "the conversation never read the unit as connected; its entry: " << chat->LocalizarChat(kVeiculo)->Conectado()
      << ", fleet row: " << (geral->Linha(kVeiculo) ? geral->Linha(kVeiculo)->Conectado : std::string("none"))
      << ", database: " << Texto("SELECT CONECTADO FROM DISPOSITIVOS WHERE CODIGO = 7");
  teste_cliente::TRespondedor caixas;
  const std::string antes = Texto("SELECT COALESCE(MAX(CODIGO), 0) FROM COMANDOS_DISPOSITIVOS");
  QTest::keyClicks(chat->Mensagem, "Siga para a base");
  QTest::keyClick(chat->Mensagem, Qt::Key_Return);
  EXPECT_TRUE(caixas.Textos().isEmpty()) << caixas.Textos().join(" | ").toStdString();
  EXPECT_EQ(chat->Mensagem->toPlainText(), "");
  EXPECT_TRUE(chat->Historico->toPlainText().contains(" - (O) OPERADOR: Siga para a base"));
  ASSERT_TRUE(chat->ChatAtual()->UltimoComando);
  const int64_t codigo = chat->ChatAtual()->UltimoComando->Codigo;
  EXPECT_GT(codigo, std::stoll(antes));
  EXPECT_EQ(Texto("SELECT RESPOSTACOMANDO FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = " + std::to_string(codigo)), "EMM");
  EXPECT_EQ(
      Texto("SELECT PARAMETROS FROM COMANDOS_PLANOVIAGEM WHERE CODIGOCOMANDODISPOSITIVO = " + std::to_string(codigo)),
      "OPERADOR: Siga para a base");
  // The application server hands it to the keypad server, with the operator's name before the text.
  EXPECT_TRUE(teste_cliente::Aguardar(
      [&] {
        return NoLog("PortaTeclado/Logs", "\"InformacaoAdicional\":\"OPERADOR: Siga para a base\"") &&
               NoLog("PortaTeclado/Logs", "\"RespostaComando\":\"EMM\"");
      },
      60s))
      << "the keypad server never received the operator's text";
  // The keypad server reaches the keypad through the tunnel link of the unit that carries its
  // frames: it asks the tunnel for N0000007, which holds that link and grants the write.
  const std::string pedido = "ThreadProcessador.Execute[N0000007, " + std::to_string(codigo) + "] - Solicitar Tunel";
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return NoLog("PortaTeclado/Logs", pedido + " - OK"); }, 60s))
      << "the tunnel never granted the keypad server the unit's link for the chat command";
  EXPECT_FALSE(NoLog("PortaTeclado/Logs", pedido + " - Recusado"));
  // The simulated keypad gets the text message: the command's header ('k' and its number 10),
  // then the operator's line after its length.
  const std::string linhaOperador = "OPERADOR: Siga para a base";
  const std::string esperado = std::string("k\x0a") + static_cast<char>(linhaOperador.size()) + linhaOperador;
  const bool recebeu = teste_cliente::Aguardar(
      [&] {
        const auto r = RecebidosPor(10);
        return std::find(r.begin(), r.end(), esperado) != r.end();
      },
      60s);
  EXPECT_TRUE(recebeu) << "the keypad never got the operator's text; the unit got:\n" << TodosRecebidos();
}

}  // namespace
