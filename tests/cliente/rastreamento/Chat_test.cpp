// The driver chat against the process's one PonteCliente (demo seed: vehicles 1 to 10 carry a
// keypad whose type takes the text command "EMM"): OPERADOR opens the fleet screen, which hands its
// operations to the session's chat window; a driver's message pushed by the server reaches the
// window through the client's own pump (the stored history grey, the driver's line after it); the
// operator's answer leaves as an "EMM" command carrying "OPERADOR: <text>"; the gauge follows only
// that command; a refused send keeps the text; closing conversations selects the neighbour.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <filesystem>
#include <thread>

#include <fmt/format.h>

#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreamento/uProcessarEventosVeiculos.h"
#include "cliente/rastreio/unChat.h"
#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/cliente/rastreamento/suporte_telas.h"

namespace {

namespace fs = std::filesystem;
namespace sdb = ServidorDataBase_Intf;
using namespace std::chrono_literals;
using cliente::TfrmChat;

class TelaChat : public teste_rastreamento::TelaComGateway {
protected:
  const char* Nome() const override { return "cli_rast_chat"; }
  // OPERADOR's type (2) holds the chat below "Rastreamento Geral" (tag 25) and the two chat
  // functionalities the pushed messages ask for; vehicle 7 has two stored messages, the second a
  // failed one.
  void PrepararBanco() override {
    TelaComGateway::PrepararBanco();
    const auto perfil = [&](int codigo, int pai, const char* descricao, int tag) {
      Executar(
          fmt::format("UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, "
                      "APAGADO) VALUES ({}, {}, '{}', {}, 9, 'F', 'F') MATCHING (CODIGO)",
                      codigo, pai, descricao, tag));
      Executar(
          fmt::format("UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (2, {}) "
                      "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
                      codigo));
    };
    perfil(9700, 48, "Chat", 1);
    perfil(221, 9000, "Chat 221", 221);
    perfil(223, 9000, "Chat 223", 223);
    Executar("DELETE FROM MENSAGENS WHERE CODIGOVEICULO IN (1, 2, 3, 7, 97001)");
    Executar(
        "INSERT INTO MENSAGENS (CODIGO, CODIGOVEICULO, NOME_MOTORISTA, DATAHORA, ORIGEM, MENSAGEM, RESULTADO, "
        "IDENTIFICADOR_ENVIO) VALUES (970001, 7, 'JOAO', TIMESTAMP '2026-03-01 08:00:00', 'M', 'Bom dia', 'S', "
        "'chat-teste-1')");
    Executar(
        "INSERT INTO MENSAGENS (CODIGO, CODIGOVEICULO, NOME_OPERADOR, DATAHORA, ORIGEM, MENSAGEM, RESULTADO, "
        "IDENTIFICADOR_ENVIO) VALUES (970002, 7, 'OPERADOR', TIMESTAMP '2026-03-01 08:05:00', 'O', 'Pode seguir', "
        "'F', 'chat-teste-2')");
    // A vehicle of another company with a message of its own.
    Executar(
        "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA) VALUES (97001, 'ALHEIO', "
        "'ALH0001', 97001) MATCHING (CODIGO)");
    Executar(
        "INSERT INTO MENSAGENS (CODIGO, CODIGOVEICULO, NOME_MOTORISTA, DATAHORA, ORIGEM, MENSAGEM, RESULTADO, "
        "IDENTIFICADOR_ENVIO) VALUES (970003, 97001, 'OUTRO', TIMESTAMP '2026-03-01 09:00:00', 'M', 'de outra "
        "empresa', 'S', 'chat-teste-3')");
    // Vehicle 7 active in a sector of OPERADOR's sector group (for the sector screen's filter).
    for (const char* t : {"SETORES_ATIVOS", "SETORES_GRUPOS_SETORES", "USUARIOS_GRUPOS_SETOR", "SETORES_GRUPOS"})
      Executar(fmt::format("DELETE FROM {} WHERE CODIGO = 9701", t));
    Executar("INSERT INTO SETORES_GRUPOS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9701, 1, 'CHAT', 'F')");
    Executar("INSERT INTO USUARIOS_GRUPOS_SETOR (CODIGO, CODIGOGRUPO, CODIGOUSUARIO) VALUES (9701, 9701, 2)");
    Executar(
        "INSERT INTO SETORES_GRUPOS_SETORES (CODIGO, CODIGOGRUPO, CODIGOSETOROPERACAO) SELECT FIRST 1 9701, 9701, "
        "CODIGO FROM OPERACOES_SETORES ORDER BY CODIGO");
    Executar(
        "INSERT INTO SETORES_ATIVOS (CODIGO, CODIGOEMPRESA, CODIGOSETOR, CODIGOVEICULO) SELECT FIRST 1 9701, 1, "
        "CODIGOSETOR, 7 FROM OPERACOES_SETORES ORDER BY CODIGO");
  }
  void TearDown() override {
    bomba.reset();
    if (dm) dm->DefinirBombaEventos(nullptr);
    geral.reset();
    Nucleo::TearDown();
  }
  // OPERADOR logged in with the session's chat window, the fleet screen open on its page.
  void Abrir() {
    {
      plataforma::config::ArquivoIni dat(ArquivoCliente());
      dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas").string());
      dat.GravarTexto("Mapa", "TilesSatelite", "");
      dat.Salvar();
    }
    respostas.push_back({"DEMO", "OPERADOR", teste_cli::kSenha});
    NovoCliente();
    dm->CriarChat = cliente::FabricaChat();
    ASSERT_TRUE(dm->VerificarUsuario(1));
    dm->DefinirOpcoesEventos(dm->EventosSetores(), dm->EventosVeiculos(), true);
    chat = qobject_cast<TfrmChat*>(dm->Chat());
    ASSERT_NE(chat, nullptr);
    ASSERT_EQ(dm->TelasRastreamento.Chat, chat);
    geral = std::make_unique<cliente::TfrmRastreamentoGeralWeb>(nullptr, *dm);
    geral->resize(1000, 700);
    geral->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return geral->PaginaAtiva(); }, 60s));
  }
  int Entradas(int veiculo) const {
    int n = 0;
    for (const auto& e : chat->ListaComandosChat()) n += e.Veiculo && e.Veiculo->Codigo == veiculo;
    return n;
  }
  int Teclado(int veiculo) {
    return std::stoi(Texto(fmt::format(
        "SELECT FIRST 1 VD.CODIGODISPOSITIVO FROM VEICULOS_DISPOSITIVOS VD JOIN DISPOSITIVOS D ON D.CODIGO = "
        "VD.CODIGODISPOSITIVO WHERE VD.CODIGOVEICULO = {} AND VD.REMOVIDO = 'F' AND D.CODIGOTIPODISPOSITIVO = 2",
        veiculo)));
  }
  void Conectar(int veiculo, bool conectado) {
    const cliente::TListaComandosChat* e = chat->LocalizarChat(veiculo);
    ASSERT_NE(e, nullptr);
    sdb::ListaStatusVeiculo l;
    auto& s = l.Add();
    s.CodigoVeiculo = veiculo;
    s.CodigoAVL = e->Veiculo->CodigoAVL;
    s.Conectado = conectado ? "T" : "F";
    geral->AdicionarStatus(l);
  }
  static QString Painel(const QTextEdit* e) { return e->toPlainText(); }
  // The colour of the character at that offset of the pane.
  static QColor Cor(const QTextEdit* e, int posicao) {
    QTextCursor c(e->document());
    c.setPosition(posicao + 1);
    return c.charFormat().foreground().color();
  }
  static sdb::TMensagem& Mensagem(sdb::ListaMensagens& l, int veiculo, const char* origem, const char* texto,
                                  sdb::ResultadoPendencia resultado = sdb::ResultadoPendencia_rpSucesso) {
    auto& m = l.Add();
    m.CodigoVeiculo = veiculo;
    m.Origem = origem;
    m.NomeMotorista = "JOAO";
    m.NomeOperador = "OPERADOR";
    m.Mensagem = texto;
    m.DataHora = plataforma::Agora();
    m.Resultado = resultado;
    return m;
  }

  std::unique_ptr<cliente::TfrmRastreamentoGeralWeb> geral;
  std::shared_ptr<cliente::IBombaEventosVeiculos> bomba;
  TfrmChat* chat = nullptr;
};
TESTE_CLI_COMPARTILHADA(TelaChat);

TEST_F(TelaChat, EntradasSaoCopiasUmaPorVeiculo) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  EXPECT_TRUE(geral->actChat->isEnabled());
  const cliente::TListaComandosChat* e = chat->LocalizarChat(7);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->CodigoDispositivo, Teclado(7));
  EXPECT_EQ(e->Comando->RespostaComando, "EMM");
  EXPECT_EQ(Entradas(7), 1);
  const std::string placa = e->Veiculo->Placa;
  // The fleet reloading its operations twice: still one entry per vehicle, each readable after the
  // fleet's own list is gone.
  geral->RecarregarOperacoes();
  geral->RecarregarOperacoes();
  for (int v = 1; v <= 10; ++v) EXPECT_EQ(Entradas(v), 1) << v;
  geral->Operacoes.reset();
  ASSERT_NE(chat->LocalizarChat(7), nullptr);
  EXPECT_EQ(chat->LocalizarChat(7)->Veiculo->Placa, placa);
  // A vehicle without a keypad has no entry.
  EXPECT_EQ(chat->LocalizarChat(500), nullptr);
}

TEST_F(TelaChat, AcoesDasTelasAbremAConversa) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  teste_cliente::TRespondedor caixas;
  // The fleet's "C H A T" on the current row: vehicle 7's conversation.
  const int r7 = geral->LinhaGrade(7);
  ASSERT_GE(r7, 0);
  geral->grdVeiculos->setCurrentCell(r7, 0);
  geral->actChat->trigger();
  EXPECT_TRUE(chat->isVisible());
  EXPECT_EQ(chat->CodigoVeiculoAtual(), 7);
  // A vehicle of the fleet without a keypad.
  int semTeclado = 0;
  for (const auto& l : geral->Linhas())
    if (!chat->LocalizarChat(l.Codigo)) semTeclado = l.Codigo;
  ASSERT_NE(semTeclado, 0);
  geral->grdVeiculos->setCurrentCell(geral->LinhaGrade(semTeclado), 0);
  geral->actChat->trigger();
  ASSERT_EQ(caixas.Textos().size(), 1);
  EXPECT_EQ(caixas.Textos().at(0), "Veículo não possui um teclado associado!");
  EXPECT_EQ(chat->ListaChat().size(), 1u);
  // A screen's action bound to the chat (the vehicle screen's): that vehicle's conversation.
  QAction acao;
  ASSERT_TRUE(cliente::LigarAcaoChat(&acao, *dm, [] { return 3; }));
  acao.trigger();
  EXPECT_EQ(chat->CodigoVeiculoAtual(), 3);
  EXPECT_EQ(chat->ListaChat().size(), 2u);
}

TEST_F(TelaChat, MensagemDoMotoristaERespostaDoOperador) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  teste_cliente::TRespondedor caixas;
  // The client's pump, quick here; the server pushes the driver's message to the session.
  bomba = std::make_shared<cliente::rastreamento::TProcessarEventosVeiculos>(*dm, 100ms, [](const std::string&) {});
  dm->DefinirBombaEventos(bomba);
  {
    sdb::ListaMensagens l;
    Mensagem(l, 500, "M", "sem teclado");
    Mensagem(l, 7, "M", "Cheguei no ponto");
    ponte->Dm().InformarNovasMensagens(l);
  }
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return chat->isVisible() && chat->ChatAtual(); }, 30s));
  ASSERT_EQ(chat->ListaChat().size(), 1u);
  EXPECT_EQ(chat->CodigoVeiculoAtual(), 7);
  const cliente::TListaComandosChat* e = chat->LocalizarChat(7);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(chat->windowTitle().toStdString(), "Chat" + e->Veiculo->Placa + " - " + e->Veiculo->Descricao);
  // The stored history in grey, the failed one with its line; then the driver's line.
  const QString historico = Painel(chat->Historico);
  EXPECT_TRUE(historico.contains("01/03/2026 08:00:00 - Bom dia\n")) << historico.toStdString();
  EXPECT_TRUE(historico.contains("01/03/2026 08:05:00 - Pode seguir\n Falha")) << historico.toStdString();
  EXPECT_TRUE(historico.contains(QStringLiteral(" - ").repeated(41)));
  EXPECT_TRUE(historico.contains(" - (M)JOAO: Cheguei no ponto")) << historico.toStdString();
  EXPECT_FALSE(historico.contains("sem teclado"));
  const int cinza = chat->ChatAtual()->TamanhoCinza;
  EXPECT_GT(cinza, 0);
  EXPECT_EQ(Cor(chat->Historico, 0), TfrmChat::CorCinza());
  EXPECT_EQ(Cor(chat->Historico, historico.indexOf("(M)JOAO")), QColor(Qt::black));
  EXPECT_EQ(TfrmChat::ImagemBotao(chat->Botoes.at(0)), 2);
  // Selected with the mark: it goes when the timer fires.
  chat->SelecionarChat(0);
  EXPECT_TRUE(chat->tmAlterarIcone->isActive());
  chat->tmAlterarIconeTimer();
  EXPECT_EQ(TfrmChat::ImagemBotao(chat->Botoes.at(0)), -1);
  EXPECT_FALSE(chat->tmAlterarIcone->isActive());
  // A driver's text is shown as typed, markup included, before and after a reselection.
  {
    sdb::ListaMensagens l;
    Mensagem(l, 7, "M", "<b>negrito</b> & <i>cia</i>");
    chat->ReceberMensagem(l);
  }
  EXPECT_TRUE(Painel(chat->Historico).contains("(M)JOAO: <b>negrito</b> & <i>cia</i>"));
  chat->SelecionarChat(0);
  EXPECT_TRUE(Painel(chat->Historico).contains("(M)JOAO: <b>negrito</b> & <i>cia</i>"));

  // Disconnected: refused, the text stays and nothing is written.
  Conectar(7, false);
  chat->SelecionarChat(0);
  chat->Mensagem->setPlainText("Siga para a base");
  QTest::keyClick(chat->Mensagem, Qt::Key_Return);
  ASSERT_EQ(caixas.Textos().size(), 1);
  EXPECT_EQ(caixas.Textos().at(0),
            "O comando não pode ser enviado para o dispositivo!\rO dispositivo está desconectado!");
  EXPECT_EQ(chat->Mensagem->toPlainText(), "Siga para a base");
  EXPECT_FALSE(Painel(chat->Historico).contains("(O) OPERADOR"));

  // Connected (the fleet hands its statuses on); sendable from the next selection.
  Conectar(7, true);
  chat->SelecionarChat(0);
  ASSERT_TRUE(chat->ConectadoAtual());
  const std::string antes = Texto("SELECT COALESCE(MAX(CODIGO), 0) FROM COMANDOS_DISPOSITIVOS");
  QTest::keyClick(chat->Mensagem, Qt::Key_Return);
  EXPECT_EQ(caixas.Textos().size(), 1) << caixas.Textos().join("|").toStdString();
  EXPECT_EQ(chat->Mensagem->toPlainText(), "");
  EXPECT_TRUE(Painel(chat->Historico).contains(" - (O) OPERADOR: Siga para a base"));
  ASSERT_TRUE(chat->ChatAtual()->UltimoComando);
  const int64_t codigo = chat->ChatAtual()->UltimoComando->Codigo;
  EXPECT_GT(codigo, std::stoll(antes));
  EXPECT_EQ(Texto(fmt::format("SELECT RESPOSTACOMANDO || '/' || CODIGODISPOSITIVO || '/' || CODIGOCOMANDO || '/' || "
                              "CODIGOUSUARIO FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = {}",
                              codigo)),
            fmt::format("EMM/{}/{}/2", Teclado(7), e->Comando->Codigo));
  EXPECT_EQ(
      Texto(fmt::format("SELECT PARAMETROS FROM COMANDOS_PLANOVIAGEM WHERE CODIGOCOMANDODISPOSITIVO = {}", codigo)),
      "OPERADOR: Siga para a base");
  EXPECT_EQ(chat->Progresso->value(), 1);
  EXPECT_EQ(chat->Progresso->format(), "Pendente");

  // The gauge follows only that command.
  struct Caso {
    int64_t codigo;
    sdb::StatusPendencia status;
    int valor;
    const char* texto;
  } casos[] = {
      {codigo + 1000, sdb::StatusPendencia_spExecutando, 1, "Pendente"},
      {codigo, sdb::StatusPendencia_spCarregado, 2, "Processando"},
      {codigo, sdb::StatusPendencia_spExecutando, 3, "Executando"},
      {codigo - 1, sdb::StatusPendencia_spExecutado, 3, "Executando"},
      {codigo, sdb::StatusPendencia_spExecutado, 0, ""},
  };
  for (const Caso& c : casos) {
    sdb::ListaNovasPendencias l;
    auto& p = l.Add();
    p.Codigo = c.codigo;
    p.CodigoVeiculo = 7;
    p.Status = c.status;
    chat->AtualizarStatusMensagem(l);
    EXPECT_EQ(chat->Progresso->value(), c.valor) << c.codigo << " " << c.status;
    EXPECT_EQ(chat->Progresso->format().toStdString(), c.texto) << c.codigo << " " << c.status;
  }

  // The server's record of the operator's text: the store only; a failure shows again.
  {
    sdb::ListaMensagens l;
    Mensagem(l, 7, "O", "OPERADOR: Siga para a base");
    chat->ReceberMensagem(l);
  }
  EXPECT_EQ(Painel(chat->Historico).count("OPERADOR: Siga para a base"), 1);
  {
    sdb::ListaMensagens l;
    Mensagem(l, 7, "O", "OPERADOR: Siga para a base", sdb::ResultadoPendencia_rpFalha);
    chat->ReceberMensagem(l);
  }
  EXPECT_TRUE(Painel(chat->Historico).contains(": OPERADOR: Siga para a base\n Falha"));
  // Selecting again shows the store: the stored lines grey, the new ones black.
  chat->SelecionarChat(0);
  EXPECT_EQ(Painel(chat->Historico).count("OPERADOR: Siga para a base"), 2);
  EXPECT_EQ(Cor(chat->Historico, cinza - 2), TfrmChat::CorCinza());

  chat->resize(640, 420);
  const QImage imagem = chat->grab().toImage();
  EXPECT_FALSE(imagem.isNull());
  imagem.save(QString::fromStdString((pasta / "chat.png").string()));
  if (const char* destino = std::getenv("NORVALE_CAPTURA_CHAT")) imagem.save(destino);
}

TEST_F(TelaChat, ComATelaDeSetoresPeloGrupoDeSetores) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  bomba = std::make_shared<cliente::rastreamento::TProcessarEventosVeiculos>(*dm, 100ms, [](const std::string&) {});
  dm->DefinirBombaEventos(bomba);
  // Only the sector screen open: a vehicle active in a sector of the user's sector groups passes,
  // one outside them does not (whatever the control groups say).
  dm->TelaRastreamentoGeralAberta = false;
  dm->TelaRastreamentoSetoresAberta = true;
  sdb::ListaMensagens l;
  Mensagem(l, 8, "M", "fora dos setores");
  Mensagem(l, 7, "M", "no setor");
  std::thread([&] { dm->AoReceberMensagem(&l); }).join();
  const bool chegou = teste_cliente::Aguardar([&] { return chat->isVisible() && chat->ChatAtual(); }, 30s);
  dm->TelaRastreamentoSetoresAberta = false;
  dm->TelaRastreamentoGeralAberta = true;
  ASSERT_TRUE(chegou);
  ASSERT_EQ(chat->ListaChat().size(), 1u);
  EXPECT_EQ(chat->CodigoVeiculoAtual(), 7);
  EXPECT_TRUE(Painel(chat->Historico).contains("(M)JOAO: no setor"));
  EXPECT_FALSE(Painel(chat->Historico).contains("fora dos setores"));
}

TEST_F(TelaChat, EnvioRecusadoPeloServidorMantemOTexto) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  teste_cliente::TRespondedor caixas;
  // A vehicle the session does not hold, with a keypad of the chat's type: the server refuses.
  sdb::ListaOperacoesCliente operacoes;
  operacoes.Assign(*geral->Operacoes);
  sdb::TOperacoesClientes* operacao = nullptr;
  for (int i = 0; i < operacoes.GetCount() && !operacao; ++i)
    if (operacoes.GetItems(i)->Codigo == 1) operacao = operacoes.GetItems(i);
  ASSERT_NE(operacao, nullptr);
  auto& v = operacao->GetListaVeiculos().Add();
  v.Codigo = 99999;
  v.Identificador = "ALHEIO";
  v.CodigoAVL = 99999;
  v.StatusAVL = "T";
  auto& d = v.GetListaDispositivos().Add();
  d.Codigo = 99998;
  d.CodigoTipoDispositivo = 2;
  chat->AdicionarVeiculosOperacoes(operacoes);
  chat->MostrarChatVeiculo(99999);
  ASSERT_EQ(chat->CodigoVeiculoAtual(), 99999);
  const QString antes = Painel(chat->Historico);
  chat->Mensagem->setPlainText("oi");
  chat->btnEnviarClick();
  ASSERT_EQ(caixas.Textos().size(), 1);
  EXPECT_EQ(caixas.Textos().at(0), "O comando não pode ser enviado para o dispositivo!");
  EXPECT_EQ(chat->Mensagem->toPlainText(), "oi");
  EXPECT_EQ(Painel(chat->Historico), antes);
  EXPECT_FALSE(chat->ChatAtual()->UltimoComando);
}

TEST_F(TelaChat, HistoricoSoDaEmpresaDaSessao) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  ASSERT_EQ(Texto("SELECT COUNT(*) FROM MENSAGENS WHERE CODIGOVEICULO = 97001"), "1");
  for (const auto& [veiculo, linhas] : std::vector<std::pair<int, int>>{{7, 2}, {97001, 0}}) {
    tabelas::Tabela t("Chat.MensagemMotorista", dm->RemoteAdapterDB());
    t.DefinirParametro("CODIGOVEICULO", tabelas::Valor(veiculo));
    t.Abrir();
    EXPECT_EQ(t.QuantidadeRegistros(), linhas) << veiculo;
  }
}

TEST_F(TelaChat, FecharConversasSelecionaAVizinha) {
  ASSERT_NO_FATAL_FAILURE(Abrir());
  // Vehicle 2 has no stored message: only the separator and an empty line, nothing grey kept.
  chat->MostrarChatVeiculo(2);
  ASSERT_EQ(chat->CodigoVeiculoAtual(), 2);
  EXPECT_EQ(chat->ChatAtual()->TamanhoCinza, 0);
  EXPECT_EQ(chat->ChatAtual()->HistoricoChat->toPlainText(), QStringLiteral(" - ").repeated(41) + "\n");
  // Opening an open one changes nothing.
  chat->MostrarChatVeiculo(1);
  chat->MostrarChatVeiculo(3);
  chat->SelecionarChat(1);
  chat->MostrarChatVeiculo(1);
  EXPECT_EQ(chat->CodigoVeiculoAtual(), 1);
  ASSERT_EQ(chat->ListaChat().size(), 3u);
  const auto veiculos = [&] {
    std::vector<int> r;
    for (const auto& c : chat->ListaChat()) r.push_back(c->Veiculo->Codigo);
    return r;
  };
  // The unsent text stays with its conversation.
  chat->Mensagem->setPlainText("rascunho");
  chat->SelecionarChat(0);
  EXPECT_EQ(chat->Mensagem->toPlainText(), "");
  chat->SelecionarChat(1);
  EXPECT_EQ(chat->Mensagem->toPlainText(), "rascunho");
  // The first of three: the new last is selected.
  chat->SelecionarChat(0);
  chat->FormClose();
  EXPECT_EQ(veiculos(), (std::vector<int>{1, 3}));
  EXPECT_EQ(chat->CodigoVeiculoAtual(), 3);
  EXPECT_EQ(chat->ChatAtual()->IndiceBotao, 1);
  // The last of two: the one before it.
  chat->close();
  EXPECT_EQ(veiculos(), (std::vector<int>{1}));
  EXPECT_EQ(chat->CodigoVeiculoAtual(), 1);
  EXPECT_EQ(chat->ChatAtual()->IndiceBotao, 0);
  EXPECT_TRUE(chat->isVisible());
  // The only one: the window hides, nothing left.
  chat->FormClose();
  EXPECT_TRUE(chat->ListaChat().empty());
  EXPECT_TRUE(chat->Botoes.empty());
  EXPECT_FALSE(chat->isVisible());
  EXPECT_EQ(dm->Chat(), chat);
}

}  // namespace
