// The sector-status list and editor through the process's one PonteCliente (demo seed, loopback,
// offscreen): a finishing status loads with its reactions off and stores no colours, the
// description and colour refusals, the rescue and sound rules with the times they store, a new
// status from the list, the operation's flags released from the list, the revisions a flag
// change of a status makes of the trees that carry it, and the tree handed to the keypad
// simulator over a loopback connection. A grab of the editor is written for a look
// (NORVALE_CAPTURAS).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <cstdlib>
#include <tuple>

#include <fmt/format.h>

#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uOperacaoDona.h"
#include "cliente/comum/unFlags.h"
#include "cliente/macros/arvore/unOperacoesMacros2.h"
#include "cliente/macros/arvore/unOperacoesStatusSetoresBrowse.h"
#include "cliente/macros/arvore/unOperacoesStatusSetoresEdita.h"
#include "cliente/som/uSom.h"
#include "plataforma/config/ini.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/macros/direitos_macros2.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using cliente::TfrmOperacoesStatusSetoresEdita;
using tabelas::Valor;

// A PCM WAV image of a few samples.
QByteArray Wav() {
  QByteArray pcm(64, '\0');
  QByteArray w;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) w.append(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](uint16_t v) {
    w.append(static_cast<char>(v & 0xFF));
    w.append(static_cast<char>(v >> 8));
  };
  w.append("RIFF");
  u32(36 + static_cast<uint32_t>(pcm.size()));
  w.append("WAVEfmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(16000);
  u16(2);
  u16(16);
  w.append("data");
  u32(static_cast<uint32_t>(pcm.size()));
  w.append(pcm);
  return w;
}

// A play recorded instead of sent to a device.
struct TSaidaGravada : cliente::som::ISaidaSom {
  int* tocados;
  explicit TSaidaGravada(int* t) : tocados(t) {}
  bool Tocar(const cliente::som::TWav&, std::string&) override {
    ++*tocados;
    return true;
  }
};

// The operation editor as the macro tabs see it: operation 9231 with technology 9142 current.
class OperacaoDona : public QWidget, public cliente::IOperacaoDona {
public:
  OperacaoDona() { setObjectName("frmOperacoesEdit"); }
  int CodigoOperacao() const override { return 9231; }
  QString ModoVisualizacao() const override { return {}; }
  bool SemPeriodoVisita() const override { return false; }
  bool AbaPeriodosVisitas() const override { return false; }
  void RepintarAbaAtual() override {}
  void IrParaPeriodosVisitas() override {}
  int CodigoTecnologia() const override { return 9142; }
  QString DescricaoOperacao() const override { return "STATUS OP"; }
};

// Operation 9231 of the demonstration company with technology 9142's flags released (9402 of
// level 0, 9403 an equipment flag of level 0); statuses 9441 (finishes the sector, colours set),
// 9442 (carried by function 02 of tree 9451 in force, version 41) and 9443 "OUTRO".
class StatusSetores : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_status_setores"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    Executar("INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9231, 'STATUS OP', 1, 'F')");
    teste_cli::ExecutarLote(texto, teste_macros2::DireitosAbaMacros2());
  }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    Limpar();
    std::vector<std::string> sql = {
        "INSERT INTO FLAGS_TECNOLOGIA (CODIGO, CODIGO_TECNOLOGIA, DESCRICAO, POSICAO_ARVORE, POSICAO_VETOR, TIPO, "
        "NIVEL, FLAG_EQUIPAMENTO, APAGADO) VALUES (9400, 9142, 'NICHO', '01', 0, 0, NULL, 'F', 'F')",
        "INSERT INTO FLAGS_TECNOLOGIA (CODIGO, CODIGO_TECNOLOGIA, DESCRICAO, POSICAO_ARVORE, POSICAO_VETOR, TIPO, "
        "NIVEL, FLAG_EQUIPAMENTO, APAGADO) VALUES (9401, 9142, 'SUB', '0101', 0, 0, NULL, 'F', 'F')",
        "INSERT INTO FLAGS_TECNOLOGIA (CODIGO, CODIGO_TECNOLOGIA, DESCRICAO, POSICAO_ARVORE, POSICAO_VETOR, TIPO, "
        "NIVEL, FLAG_EQUIPAMENTO, APAGADO) VALUES (9402, 9142, 'COMUM', '010101', 1, 0, 0, 'F', 'F')",
        "INSERT INTO FLAGS_TECNOLOGIA (CODIGO, CODIGO_TECNOLOGIA, DESCRICAO, POSICAO_ARVORE, POSICAO_VETOR, TIPO, "
        "NIVEL, FLAG_EQUIPAMENTO, APAGADO) VALUES (9403, 9142, 'EQUIPAMENTO', '010102', 2, 0, 0, 'T', 'F')",
        "INSERT INTO FLAGS_EMPRESAS (CODIGO, CODIGO_EMPRESA, CODIGO_FLAG, APAGADO) VALUES (9402, 1, 9402, 'F')",
        "INSERT INTO FLAGS_EMPRESAS (CODIGO, CODIGO_EMPRESA, CODIGO_FLAG, APAGADO) VALUES (9403, 1, 9403, 'F')",
        "INSERT INTO FLAGS_OPERACAO (CODIGO, CODIGO_OPERACAO, CODIGO_FLAG, APAGADO) VALUES (9402, 9231, 9402, 'F')",
        "INSERT INTO FLAGS_OPERACAO (CODIGO, CODIGO_OPERACAO, CODIGO_FLAG, APAGADO) VALUES (9403, 9231, 9403, 'F')",
        "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, FINALIZA_SETOR, COR, "
        "VERIFICA_PERIODICO_FORA, COR_PERIODICO_FORA, VERIFICA_PERIODICO_DENTRO, COR_PERIODICO_DENTRO, TOCA_SOM, "
        "MOSTRA_MSG) VALUES (9441, 9231, 'FINALIZA', 'T', 255, 'F', 65280, 'F', 16711680, 'F', 'F')",
        "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, FINALIZA_SETOR, COR) VALUES "
        "(9442, 9231, 'COLETANDO', 'F', 255)",
        "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, FINALIZA_SETOR, COR) VALUES "
        "(9443, 9231, 'OUTRO', 'F', 255)",
        "INSERT INTO MACROS (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, APAGADO, ALTERADO) "
        "VALUES (9451, 'COM STATUS', 9231, 41, 1, 'V', 'F', 'F')",
        "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, NOVA_VISIBILIDADE, APAGADO) "
        "VALUES (9461, 9451, '01', 'F', 'VISIBILIDADE INICIAL', 'T', 'F')",
        "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, STATUS, APAGADO) "
        "VALUES (9462, 9451, '02', 'F', 'COLETA', 9442, 'F')",
    };
    teste_cli::ExecutarLote(texto, sql);
    ASSERT_TRUE(EntrarComo("ADMIN"));
    // The lists and the flag editor reach the session through the lists' hooks.
    cliente::ConectarListas(*dm);
  }
  void TearDown() override {
    delete tela.data();
    delete lista.data();
    cliente::ServicosListas() = {};
    Limpar();
    Nucleo::TearDown();
  }
  void Limpar() {
    const std::string macros = "SELECT CODIGO FROM MACROS WHERE CODIGO_OPERACAO = 9231";
    const std::string nos = "SELECT CODIGO FROM MACROS_ARVORE WHERE CODIGO_MACRO IN (" + macros + ")";
    teste_cli::ExecutarLote(
        texto, {"DELETE FROM MACROS_VISIBILIDADE WHERE CODIGO_MACRO_ARVORE IN (" + nos + ")",
                "DELETE FROM MACROS_CONSULTA WHERE CODIGO_MACRO_ARVORE IN (" + nos + ")",
                "DELETE FROM MACROS_TABELA_DINAMICA WHERE CODIGO_MACRO_ARVORE IN (" + nos + ")",
                "DELETE FROM MACROS_ARVORE WHERE CODIGO_MACRO IN (" + macros + ")",
                "DELETE FROM MACROS WHERE CODIGO_OPERACAO = 9231",
                "DELETE FROM FLAGS_STATUS WHERE CODIGO_FLAG IN (9402, 9403)",
                "DELETE FROM FLAGS_OPERACAO WHERE CODIGO_FLAG IN (9402, 9403)",
                "DELETE FROM FLAGS_EMPRESAS WHERE CODIGO_FLAG IN (9402, 9403)",
                "DELETE FROM FLAGS_TECNOLOGIA WHERE CODIGO_TECNOLOGIA = 9142",
                "DELETE FROM OPERACOES_STATUS_SETORES WHERE CODIGOOPERACAO = 9231",
                "DELETE FROM VEICULOS_DISPOSITIVOS WHERE CODIGO IN (9481, 9482)",
                "DELETE FROM DISPOSITIVOS WHERE CODIGO IN (9481, 9482)", "DELETE FROM VEICULOS WHERE CODIGO = 9491",
                "DELETE FROM DISPOSITIVOS_COMANDOS_PARAM WHERE CODIGO = 9486",
                "DELETE FROM DISPOSITIVOS_COMANDOS WHERE CODIGO = 9485"});
  }
  void Abrir(int codigo, int modo) {
    tela = new TfrmOperacoesStatusSetoresEdita(nullptr, *dm, codigo, {9231}, modo);
    tela->CodigoTecnologia = 9142;
    tela->DefinirReprodutor(std::make_unique<cliente::som::TReprodutorSom>(std::make_unique<TSaidaGravada>(&tocados_)));
    tela->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Flags() && !tela->Flags()->Folhas().empty(); }));
  }
  void Salvar() {
    tela->btnSalvar->click();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->isVisible(); }))
        << caixas_.Textos().join("|").toStdString();
  }
  // A sound file for the file dialog's answer.
  QString ArquivoSom(const char* nome, const QByteArray& bytes) {
    const QString caminho = pasta_.filePath(nome);
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return caminho;
  }
  std::string Linha(int codigo, const char* campos) {
    return Texto(std::string("SELECT ") + campos +
                 " FROM OPERACOES_STATUS_SETORES WHERE CODIGO = " + std::to_string(codigo));
  }
  QPointer<TfrmOperacoesStatusSetoresEdita> tela;
  QPointer<cliente::TfrmOperacoesStatusSetoresBrowse> lista;
  QTemporaryDir pasta_;
  int tocados_ = 0;
  teste_cliente::TRespondedor caixas_{};
};
TESTE_CLI_COMPARTILHADA(StatusSetores);

TEST_F(StatusSetores, FinalizaSetorCarregaReacoesDesligadasEGravaCoresZero) {
  ASSERT_NO_FATAL_FAILURE(Abrir(9441, 1));
  EXPECT_EQ(tela->edtDescricao->text(), "FINALIZA");
  EXPECT_TRUE(tela->chkFinalizaSetor->isChecked());
  for (auto* r : {&tela->Principal, &tela->Fora, &tela->Dentro}) {
    EXPECT_FALSE(r->chkSom->isEnabled());
    EXPECT_FALSE(r->chkMsg->isEnabled());
    EXPECT_TRUE(r->pnlCor->isHidden());
  }
  for (QCheckBox* c :
       {tela->chkIniciaColeta, tela->chkSocorro, tela->chkInoperante, tela->chkPeriodicoFora, tela->chkPeriodicoDentro})
    EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
  // The flags of the operation, in status mode.
  EXPECT_EQ(tela->Flags()->Modo(), cliente::TModoFlags::Status);
  EXPECT_NE(tela->Flags()->Folha("010102"), nullptr);
  if (const char* pasta = std::getenv("NORVALE_CAPTURAS"))
    tela->grab().save(QString(pasta) + "/status_setor_edita.png");
  ASSERT_NO_FATAL_FAILURE(Salvar());
  EXPECT_EQ(Linha(9441, "COR || ',' || COR_PERIODICO_FORA || ',' || COR_PERIODICO_DENTRO"), "0,0,0");
}

// Each refusal keeps the editor open and stores nothing.
TEST_F(StatusSetores, DescricaoVaziaOuRepetidaECorPretaRecusadas) {
  struct Caso {
    const char* descricao;
    const char* mensagem;
  };
  for (const Caso& c : {Caso{"", "O campo \"Descrição\" deve ser preenchido."},
                        Caso{"   ", "O campo \"Descrição\" deve ser preenchido."},
                        Caso{"outro",
                             "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma "
                             "descrição diferente."}}) {
    SCOPED_TRACE(std::string("'") + c.descricao + "'");
    ASSERT_NO_FATAL_FAILURE(Abrir(9442, 1));
    tela->edtDescricao->setText(c.descricao);
    const auto antes = caixas_.Textos().size();
    tela->btnSalvar->click();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return caixas_.Textos().size() > antes; }));
    EXPECT_EQ(caixas_.Textos().back().toStdString(), c.mensagem);
    EXPECT_TRUE(tela->isVisible());
    delete tela.data();
  }
  EXPECT_EQ(Linha(9442, "DESCRICAO"), "COLETANDO");
  // The same description in another operation is no repeat.
  ASSERT_NO_FATAL_FAILURE(Abrir(9443, 1));
  tela->edtDescricao->setText("FINALIZA SETOR");
  ASSERT_NO_FATAL_FAILURE(Salvar());
  EXPECT_EQ(Linha(9443, "DESCRICAO"), "FINALIZA SETOR");

  // Black is refused and the dialog opens again until another colour.
  ASSERT_NO_FATAL_FAILURE(Abrir(9442, 1));
  std::vector<QColor> escolhas = {Qt::black, QColor(0, 128, 255)};
  tela->EscolherCor = [&](const QColor&) -> std::optional<QColor> {
    if (escolhas.empty()) return std::nullopt;
    const QColor c = escolhas.front();
    escolhas.erase(escolhas.begin());
    return c;
  };
  const auto antes = caixas_.Textos().size();
  tela->Principal.pnlCor->click();
  ASSERT_EQ(caixas_.Textos().size(), antes + 1);
  EXPECT_EQ(caixas_.Textos().back().toStdString(),
            "A cor preta não está disponível já que torna ilegível a leitura do campo, por favor altere a cor "
            "selecionada");
  EXPECT_EQ(tela->Principal.Cor, QColor(0, 128, 255));
  ASSERT_NO_FATAL_FAILURE(Salvar());
  EXPECT_EQ(Linha(9442, "COR"), std::to_string(0xFF8000));
}

// "Socorro" sets "Fora de Operação"; a sound with "Por" 30 stores 30, a sound switched off after
// "Por" 30 stores 0 and no sound; a file that is not audio is refused and nothing of it stored.
TEST_F(StatusSetores, SocorroESonsComSeusTempos) {
  ASSERT_NO_FATAL_FAILURE(Abrir(9442, 1));
  tela->chkSocorro->click();
  EXPECT_TRUE(tela->chkInoperante->isChecked());
  EXPECT_FALSE(tela->chkInoperante->isEnabled());
  tela->chkSocorro->click();
  EXPECT_TRUE(tela->chkInoperante->isChecked());
  EXPECT_TRUE(tela->chkInoperante->isEnabled());

  const QString texto = ArquivoSom("texto.wav", "isto nao e audio");
  const QString som = ArquivoSom("som.wav", Wav());
  tela->EscolherArquivoSom = [&] { return texto; };
  const auto antes = caixas_.Textos().size();
  tela->chkPeriodicoFora->click();
  tela->Fora.chkSom->click();
  ASSERT_EQ(caixas_.Textos().size(), antes + 1);
  EXPECT_TRUE(caixas_.Textos().back().startsWith(
      "Não é possível tocar o arquivo selecionado. Certifique-se que é um arquivo de áudio."));
  EXPECT_FALSE(tela->Fora.chkSom->isChecked());

  tela->EscolherArquivoSom = [&] { return som; };
  for (auto* r : {&tela->Principal, &tela->Fora}) {
    r->chkSom->click();
    ASSERT_TRUE(r->chkSom->isChecked());
    EXPECT_TRUE(r->chkMsg->isChecked());
    EXPECT_FALSE(r->chkMsg->isEnabled());
    r->rbPor->click();
    r->seTempo->setValue(30);
  }
  tela->Principal.btnTocar->click();
  EXPECT_EQ(tocados_, 1);
  // The outside sound switched off: its time goes back to 0.
  tela->Fora.chkSom->click();
  EXPECT_TRUE(tela->Fora.rbIndeterminado->isChecked());
  ASSERT_NO_FATAL_FAILURE(Salvar());
  EXPECT_EQ(
      Linha(
          9442,
          "SOCORRO || INOPERANTE || TOCA_SOM || CAST(TEMPO_SOM AS INTEGER) || ',' || TOCA_SOM_FORA || CAST(TEMPO_SOM_FORA AS INTEGER)"),
      "FTT30,F0");
  EXPECT_EQ(Linha(9442, "OCTET_LENGTH(SOM) || ',' || COALESCE(OCTET_LENGTH(SOM_FORA), -1)"),
            std::to_string(Wav().size()) + ",-1");
}

// The list of the operation ordered by description; "Novo" through its editor factory stores a
// status of the list's operation; "Liberar Flags" stores the operation's released flags on OK.
TEST_F(StatusSetores, ListaNovoStatusELiberarFlags) {
  lista = new cliente::TfrmOperacoesStatusSetoresBrowse(nullptr, *dm);
  lista->AbrirOperacao(9231);
  lista->CodigoTecnologia = 9142;
  lista->DescricaoOperacao = "STATUS OP";
  QStringList nomes;
  auto& t = lista->tblLista();
  for (t.Primeiro(); !t.Eof(); t.Proximo()) nomes << QString::fromStdString(t.ValorCampo("DESCRICAO").ComoTexto());
  EXPECT_EQ(nomes, (QStringList{"COLETANDO", "FINALIZA", "OUTRO"}));

  tela = qobject_cast<TfrmOperacoesStatusSetoresEdita*>(lista->FormEdicaoParametros(nullptr, 0, {}, 0));
  ASSERT_TRUE(tela);
  tela->show();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return tela->Flags() && !tela->Flags()->Folhas().empty(); }));
  EXPECT_EQ(tela->Flags()->DescricaoTecnologia, "NOVO STATUS");
  tela->edtDescricao->setText("NOVO");
  tela->seNivelStatus->setValue(3);
  // A flag released for the new status is stored with it.
  ASSERT_TRUE(tela->Flags()->Selecionar("010101"));
  tela->Flags()->miHabilitarClick();
  ASSERT_NO_FATAL_FAILURE(Salvar());
  EXPECT_EQ(Texto("SELECT CODIGOOPERACAO || ':' || NIVEL_STATUS FROM OPERACOES_STATUS_SETORES WHERE DESCRICAO = "
                  "'NOVO' AND CODIGOOPERACAO = 9231"),
            "9231:3");
  EXPECT_EQ(Texto("SELECT F.CODIGO_FLAG FROM FLAGS_STATUS F JOIN OPERACOES_STATUS_SETORES S ON S.CODIGO = "
                  "F.CODIGO_STATUS WHERE S.DESCRICAO = 'NOVO' AND S.CODIGOOPERACAO = 9231"),
            "9402");
  // A new status with flags revises nothing.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MACROS WHERE CODIGO_OPERACAO = 9231"), "1");

  Executar("UPDATE FLAGS_OPERACAO SET APAGADO = 'T' WHERE CODIGO = 9402");
  lista->MostrarDialogo = [&](QDialog& d) {
    auto* f = qobject_cast<cliente::TfrmFlags*>(&d);
    if (!f) return false;
    f->show();
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return !f->Folhas().empty(); }));
    EXPECT_EQ(f->Modo(), cliente::TModoFlags::Operacao);
    EXPECT_TRUE(f->Selecionar("010101"));
    f->miHabilitarClick();
    return true;
  };
  lista->btnLiberarFlagsClick();
  EXPECT_EQ(Texto("SELECT APAGADO FROM FLAGS_OPERACAO WHERE CODIGO_OPERACAO = 9231 AND CODIGO_FLAG = 9402"), "F");
}

// "Cadastrar Status" of the "Macros II" tab makes its list once, for the operation and the
// technology current in the operation editor that holds the tab; its editor shows that
// technology's flags.
TEST_F(StatusSetores, CadastrarStatusDaAbaUmaListaPorEditor) {
  cliente::RegistrarTelaOperacoesMacros2(*dm);
  OperacaoDona dona;
  auto* aba =
      qobject_cast<cliente::TfrmOperacoesMacros2*>(cliente::TfrmFormSkinMDI::Criar("TfrmOperacoesMacros2", &dona));
  ASSERT_TRUE(aba);
  aba->findChild<QPushButton*>("bsSkinSpeedButton11")->click();
  auto* primeira = aba->StatusSetores();
  ASSERT_TRUE(primeira);
  EXPECT_TRUE(primeira->isVisible());
  EXPECT_EQ(primeira->CodigoOperacao, 9231);
  EXPECT_EQ(primeira->CodigoTecnologia, 9142);
  EXPECT_EQ(primeira->DescricaoOperacao, "STATUS OP");
  {
    std::unique_ptr<TfrmOperacoesStatusSetoresEdita> e(
        qobject_cast<TfrmOperacoesStatusSetoresEdita*>(primeira->FormEdicaoParametros(nullptr, 9442, {}, 1)));
    ASSERT_TRUE(e);
    e->show();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return e->Flags() && e->Flags()->Folha("010102"); }));
  }
  EXPECT_EQ(primeira->tblLista().QuantidadeRegistros(), 3);
  primeira->hide();
  aba->findChild<QPushButton*>("bsSkinSpeedButton11")->click();
  EXPECT_EQ(aba->StatusSetores(), primeira);
  EXPECT_TRUE(primeira->isVisible());
}

// A new status left untouched closes without the abandon question and stores nothing; typed
// into, it asks.
TEST_F(StatusSetores, NovoStatusIntocadoFechaSemPergunta) {
  const std::string contar = "SELECT COUNT(*) FROM OPERACOES_STATUS_SETORES WHERE CODIGOOPERACAO = 9231";
  ASSERT_NO_FATAL_FAILURE(Abrir(0, 0));
  EXPECT_EQ(tela->qryStatus().QuantidadeRegistros(), 0);
  auto antes = caixas_.Textos().size();
  tela->close();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->isVisible(); }));
  EXPECT_EQ(caixas_.Textos().size(), antes);
  delete tela.data();

  ASSERT_NO_FATAL_FAILURE(Abrir(0, 0));
  QTest::keyClicks(tela->edtDescricao, "NOVO");
  caixas_.Acrescentar("&Sim");
  tela->close();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return caixas_.Textos().size() > antes; }));
  EXPECT_EQ(caixas_.Textos().back().toStdString(), "Tem certeza de que deseja abandonar as alterações?");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->isVisible(); }));
  EXPECT_EQ(Texto(contar), "3");
}

// The list deletes a status nothing carries, with its flags; one a tree carries stays, with the
// list's message, and the server refuses it too.
TEST_F(StatusSetores, ApagarStatusLivreComSuasFlagsEmUsoFica) {
  Executar("INSERT INTO FLAGS_STATUS (CODIGO, CODIGO_STATUS, CODIGO_FLAG, APAGADO) VALUES (9444, 9443, 9402, 'F')");
  lista = new cliente::TfrmOperacoesStatusSetoresBrowse(nullptr, *dm);
  lista->AbrirOperacao(9231);
  auto apagar = [&](int codigo, bool pergunta) {
    ASSERT_TRUE(lista->tblLista().Localizar("CODIGO", {Valor(codigo)}));
    if (pergunta) caixas_.Acrescentar("OK");
    lista->actApagar->trigger();
  };
  auto antes = caixas_.Textos().size();
  ASSERT_NO_FATAL_FAILURE(apagar(9442, false));
  ASSERT_EQ(caixas_.Textos().size(), antes + 1);
  EXPECT_EQ(caixas_.Textos().back().toStdString(),
            "Não é possível efetuar a exclusão!\rO status é utilizado por uma macro.");
  EXPECT_EQ(Linha(9442, "DESCRICAO"), "COLETANDO");

  ASSERT_NO_FATAL_FAILURE(apagar(9443, true));
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM OPERACOES_STATUS_SETORES WHERE CODIGO = 9443"), "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM FLAGS_STATUS WHERE CODIGO = 9444"), "0");
  EXPECT_EQ(lista->tblLista().QuantidadeRegistros(), 2);

  // Past the list's check, the server keeps a status in use.
  tabelas::Tabela t("Operacoes.StatusSetores.Browse", dm->RemoteAdapterDB());
  t.DefinirParametro("CODIGOOPERACAO", Valor(9231));
  t.Abrir();
  ASSERT_TRUE(t.Localizar("CODIGO", {Valor(9442)}));
  t.Excluir();
  EXPECT_ANY_THROW(t.AplicarAtualizacoes());
  EXPECT_EQ(Linha(9442, "DESCRICAO"), "COLETANDO");
}

// Releasing the equipment flag of a status that a tree in force carries asks first; No stores
// nothing, Yes makes the tree's next revision and stores the status; a revision that fails is
// named in the summary and the status is not stored.
TEST_F(StatusSetores, FlagDeEquipamentoRevisaAsArvoresDoStatus) {
  const std::string revisoes =
      "SELECT LIST(CRC || STATUS, ',') FROM (SELECT CRC, STATUS FROM MACROS WHERE "
      "CODIGO_OPERACAO = 9231 AND VERSAO = 41 ORDER BY CRC)";
  const std::string flags = "SELECT COUNT(*) FROM FLAGS_STATUS WHERE CODIGO_STATUS = 9442";
  struct Caso {
    const char* nome;
    const char* resposta;
    bool falhar;
    const char* revisoes;
    const char* flags;
  };
  for (const Caso& c : {Caso{"não", "&Não", false, "1V", "0"}, Caso{"falha", "&Sim", true, "1V", "0"},
                        Caso{"sim", "&Sim", false, "1V,2E", "1"}}) {
    SCOPED_TRACE(c.nome);
    if (c.falhar)
      Executar(
          "CREATE OR ALTER TRIGGER TESTE_STATUS_FALHA FOR MACROS_ARVORE BEFORE INSERT AS BEGIN "
          "IF (NEW.DESCRICAO = 'COLETA') THEN NEW.TAMANHO_MINIMO = CAST(NEW.DESCRICAO AS INTEGER); END");
    ASSERT_NO_FATAL_FAILURE(Abrir(9442, 1));
    ASSERT_TRUE(tela->Flags()->Selecionar("010102"));
    tela->Flags()->miHabilitarClick();
    const auto antes = caixas_.Textos().size();
    caixas_.Acrescentar(c.resposta);
    tela->btnSalvar->click();
    const bool perguntou = teste_cliente::Aguardar([&] { return caixas_.Textos().size() > antes; });
    if (c.falhar) {
      ASSERT_TRUE(teste_cliente::Aguardar([&] { return caixas_.Textos().size() > antes + 1; }));
      Executar("DROP TRIGGER TESTE_STATUS_FALHA");
      EXPECT_TRUE(caixas_.Textos().back().startsWith("Macros Clonadas :\rCOM STATUS (falhou: "))
          << caixas_.Textos().back().toStdString();
    }
    ASSERT_TRUE(perguntou);
    EXPECT_EQ(caixas_.Textos().value(static_cast<int>(antes)).toStdString(),
              "Todas as Macros que utilizam esse Status serão clonadas automaticamente. Deseja Continuar?");
    if (c.flags == std::string("1")) {
      ASSERT_TRUE(teste_cliente::Aguardar([&] { return !tela->isVisible(); }));
      EXPECT_EQ(caixas_.Textos().back().toStdString(), "Macros Clonadas :\rCOM STATUS\r");
      // The wait dialog went through its steps and is hidden again.
      ASSERT_TRUE(tela->Aguarde());
      EXPECT_FALSE(tela->Aguarde()->isVisible());
      EXPECT_EQ(tela->Aguarde()->Progresso->maximum(), 10);
      EXPECT_EQ(tela->Aguarde()->Progresso->value(), 5);  // its first text and four steps
      EXPECT_EQ(tela->Aguarde()->lblMensagem->text(), "Macros Atualizadas");
    } else {
      EXPECT_TRUE(tela->isVisible());
    }
    EXPECT_EQ(Texto(revisoes), c.revisoes);
    EXPECT_EQ(Texto(flags), c.flags);
    delete tela.data();
  }
  // A flag change of a status no tree carries revises nothing.
  ASSERT_NO_FATAL_FAILURE(Abrir(9443, 1));
  ASSERT_TRUE(tela->Flags()->Selecionar("010102"));
  tela->Flags()->miHabilitarClick();
  const auto antes = caixas_.Textos().size();
  ASSERT_NO_FATAL_FAILURE(Salvar());
  EXPECT_EQ(caixas_.Textos().size(), antes);
  EXPECT_EQ(Texto(revisoes), "1V,2E");
}

// The revisions a flag change makes copy each node with exactly its own rules: two trees carrying
// the status, rules on some nodes and none on their neighbours, the same positions with other
// rules in the other tree; a tree that does not carry the status is not revised.
TEST_F(StatusSetores, RevisoesCopiamAsRegrasDeCadaNo) {
  std::vector<std::string> sql = {
      "INSERT INTO MACROS (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, APAGADO, ALTERADO) "
      "VALUES (9452, 'OUTRA COM STATUS', 9231, 42, 1, 'V', 'F', 'F')",
      "INSERT INTO MACROS (CODIGO, DESCRICAO, CODIGO_OPERACAO, VERSAO, CRC, STATUS, APAGADO, ALTERADO) "
      "VALUES (9453, 'SEM STATUS', 9231, 43, 1, 'V', 'F', 'F')",
  };
  struct No {
    int codigo, macro;
    const char* posicao;
    const char* tipo;
    const char* descricao;
    int status;
  };
  for (const No& n : {No{9463, 9451, "0201", "C", "PESO", 0}, No{9464, 9451, "0202", "C", "TARA", 0},
                      No{9465, 9451, "0203", "C", "VOLUME", 0}, No{9466, 9452, "01", "F", "VISIBILIDADE INICIAL", 0},
                      No{9467, 9452, "02", "F", "OUTRA", 9442}, No{9468, 9452, "0201", "C", "PESO", 0},
                      No{9469, 9453, "01", "F", "VISIBILIDADE INICIAL", 0}})
    sql.push_back(
        fmt::format("INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, POSICAO, TIPO, DESCRICAO, STATUS, "
                    "NOVA_VISIBILIDADE, APAGADO) VALUES ({}, {}, '{}', '{}', '{}', {}, '{}', 'F')",
                    n.codigo, n.macro, n.posicao, n.tipo, n.descricao, n.status ? std::to_string(n.status) : "NULL",
                    n.posicao == std::string("01") ? 'T' : 'F'));
  struct Visibilidade {
    int codigo, no;
    const char* alvo;
    char invisivel;
  };
  for (const Visibilidade& v : {Visibilidade{9471, 9461, "02", 'F'}, Visibilidade{9472, 9461, "0201", 'F'},
                                Visibilidade{9473, 9465, "0201", 'T'}, Visibilidade{9474, 9466, "02", 'F'},
                                Visibilidade{9475, 9469, "01", 'T'}})
    sql.push_back(
        fmt::format("INSERT INTO MACROS_VISIBILIDADE (CODIGO, CODIGO_MACRO_ARVORE, "
                    "POSICAO_MACRO_ARVOREVISIVEL, INVISIVEL) VALUES ({}, {}, '{}', '{}')",
                    v.codigo, v.no, v.alvo, v.invisivel));
  for (const auto& [codigo, no, script] : std::vector<std::tuple<int, int, const char*>>{
           {9476, 9463, "REGRA PESO"}, {9477, 9465, "REGRA VOLUME"}, {9478, 9467, "REGRA OUTRA"}})
    sql.push_back(
        fmt::format("INSERT INTO MACROS_CONSULTA (CODIGO, CODIGO_MACRO_ARVORE, SCRIPT_SQL) VALUES ({}, {}, '{}')",
                    codigo, no, script));
  for (const auto& [codigo, no, teclado, nivel] : std::vector<std::tuple<int, int, const char*, int>>{
           {9479, 9463, "TECLADO PESO", 1}, {9480, 9467, "TECLADO OUTRA", 2}})
    sql.push_back(
        fmt::format("INSERT INTO MACROS_TABELA_DINAMICA (CODIGO, CODIGO_MACRO_ARVORE, SCRIPT_SQL_TECLADO, "
                    "MODELO, NIVEL, EXIGE_SEQUENCIA) VALUES ({}, {}, '{}', 3, {}, 'T')",
                    codigo, no, teclado, nivel));
  // The columns the units' frames are made of, on one node.
  sql.push_back(
      "UPDATE MACROS_ARVORE SET VALOR = 'V1', MASCARA = '999', TAMANHO_MINIMO = 2, VALOR_DEFAULT = '0', "
      "DESCRICAO_ATIVIDADE = 'PESAGEM', SALVAR_VISIBILIDADE_ATUAL = 'T', RESTAURAR_VISIBILIDADE_ANTERIOR = 'F', "
      "VISIBILIDADE_COMPLEMENTAR = 'T', CHAVE_ESTRANGEIRA = 'CHV' WHERE CODIGO = 9463");
  teste_cli::ExecutarLote(texto, sql);
  // A tree's nodes and each node's rules, by position, for a version and revision.
  const auto arvore = [&](int versao, int crc) {
    const std::string no = fmt::format(
        "FROM MACROS_ARVORE A JOIN MACROS M ON M.CODIGO = A.CODIGO_MACRO WHERE M.CODIGO_OPERACAO = 9231 AND "
        "M.VERSAO = {} AND M.CRC = {}",
        versao, crc);
    return Texto(
        "SELECT A.POSICAO || ':' || A.TIPO || ':' || A.DESCRICAO || ':' || COALESCE(A.STATUS, 0) || ':' || "
        "COALESCE(A.NOVA_VISIBILIDADE, '-') || COALESCE(':' || A.VALOR || '/' || A.MASCARA || '/' || A.TAMANHO_MINIMO || "
        "'/' || A.VALOR_DEFAULT || '/' || A.DESCRICAO_ATIVIDADE || '/' || A.SALVAR_VISIBILIDADE_ATUAL || "
        "A.RESTAURAR_VISIBILIDADE_ANTERIOR || A.VISIBILIDADE_COMPLEMENTAR || '/' || A.CHAVE_ESTRANGEIRA, '') " +
        no +
        " UNION ALL SELECT A.POSICAO || ':V' || V.POSICAO_MACRO_ARVOREVISIVEL || V.INVISIVEL FROM MACROS_VISIBILIDADE "
        "V JOIN MACROS_ARVORE A ON A.CODIGO = V.CODIGO_MACRO_ARVORE JOIN MACROS M ON M.CODIGO = A.CODIGO_MACRO WHERE "
        "M.CODIGO_OPERACAO = 9231 AND M.VERSAO = " +
        std::to_string(versao) + " AND M.CRC = " + std::to_string(crc) +
        " UNION ALL SELECT A.POSICAO || ':C' || C.SCRIPT_SQL FROM MACROS_CONSULTA C JOIN MACROS_ARVORE A ON A.CODIGO "
        "= C.CODIGO_MACRO_ARVORE JOIN MACROS M ON M.CODIGO = A.CODIGO_MACRO WHERE M.CODIGO_OPERACAO = 9231 AND "
        "M.VERSAO = " +
        std::to_string(versao) + " AND M.CRC = " + std::to_string(crc) +
        " UNION ALL SELECT A.POSICAO || ':T' || T.SCRIPT_SQL_TECLADO || T.MODELO || T.NIVEL || T.EXIGE_SEQUENCIA "
        "FROM MACROS_TABELA_DINAMICA T JOIN MACROS_ARVORE A ON A.CODIGO = T.CODIGO_MACRO_ARVORE JOIN MACROS M ON "
        "M.CODIGO = A.CODIGO_MACRO WHERE M.CODIGO_OPERACAO = 9231 AND M.VERSAO = " +
        std::to_string(versao) + " AND M.CRC = " + std::to_string(crc) + " ORDER BY 1");
  };
  struct Caso {
    int versao;
    const char* fonte;
  };
  const std::vector<Caso> casos = {
      {41,
       "01:F:VISIBILIDADE INICIAL:0:T,01:V0201F,01:V02F,0201:C:PESO:0:F:V1/999/2/0/PESAGEM/TFT/CHV,0201:CREGRA PESO,0201:TTECLADO PESO31T,"
       "0202:C:TARA:0:F,0203:C:VOLUME:0:F,0203:CREGRA VOLUME,0203:V0201T,02:F:COLETA:9442:-"},
      {42,
       "01:F:VISIBILIDADE INICIAL:0:T,01:V02F,0201:C:PESO:0:F,02:CREGRA OUTRA,02:F:OUTRA:9442:F,"
       "02:TTECLADO OUTRA32T"},
  };
  for (const Caso& c : casos) ASSERT_EQ(arvore(c.versao, 1), c.fonte) << c.versao;

  ASSERT_NO_FATAL_FAILURE(Abrir(9442, 1));
  ASSERT_TRUE(tela->Flags()->Selecionar("010102"));
  tela->Flags()->miHabilitarClick();
  caixas_.Acrescentar("&Sim");
  ASSERT_NO_FATAL_FAILURE(Salvar());
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.versao);
    EXPECT_EQ(arvore(c.versao, 2), c.fonte);
    EXPECT_EQ(arvore(c.versao, 1), c.fonte);
  }
  EXPECT_EQ(Texto("SELECT LIST(VERSAO || '.' || CRC || STATUS, ',') FROM (SELECT VERSAO, CRC, STATUS FROM MACROS "
                  "WHERE CODIGO_OPERACAO = 9231 ORDER BY VERSAO, CRC)"),
            "41.1V,41.2E,42.1V,42.2E,43.1V");
}

// The simulator: without the test unit nothing is sent; with it a listener on the set port gets
// 'p', 7, the length and the transfer's data: 00 00, the record count 2, the tree record (0xA0)
// first; the simulator program in the client's folder is started. A port nobody listens on gives
// the connection message.
TEST_F(StatusSetores, SimuladorRecebeOQuadroDaArvore) {
  Executar(
      "INSERT INTO MACROS_VISIBILIDADE (CODIGO, CODIGO_MACRO_ARVORE, POSICAO_MACRO_ARVOREVISIVEL, INVISIVEL) "
      "VALUES (9471, 9461, '02', 'F')");
  QTcpServer simulador;
  ASSERT_TRUE(simulador.listen(QHostAddress::LocalHost, 0));
  {
    auto ini = dm->AbrirArquivoConfiguracao();
    ini->GravarInteiro("Simulador", "Porta", simulador.serverPort());
    ini->Salvar();
  }
  const QString pastaSimulador = QString::fromStdString((dm->Opcoes().PastaPrograma / "Simulador").string());
  ASSERT_TRUE(QDir().mkpath(pastaSimulador));
  QFile::remove(pastaSimulador + "/iniciado");
  {
    QFile programa(pastaSimulador + "/Simulador");
    ASSERT_TRUE(programa.open(QIODevice::WriteOnly));
    programa.write("#!/bin/sh\necho ok > \"$(dirname \"$0\")/iniciado\"\n");
    programa.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  std::unique_ptr<cliente::TfrmOperacoesMacros2> aba(new cliente::TfrmOperacoesMacros2(nullptr, *dm));
  aba->AbrirOperacao(9231);
  aba->pgcMacros2->setCurrentIndex(1);
  ASSERT_TRUE(aba->SelecionarMacro(9451));
  auto* botao = aba->findChild<QPushButton*>("btnSimuladorMacros");
  ASSERT_TRUE(botao);
  botao->click();
  ASSERT_FALSE(caixas_.Textos().isEmpty());
  EXPECT_EQ(caixas_.Textos().back().toStdString(), "Veículo não identificado na base de dados");
  EXPECT_FALSE(simulador.hasPendingConnections());

  teste_cli::ExecutarLote(
      texto,
      {"INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, APAGADO) VALUES (9491, 'SIMULADO', "
       "'SIM0402', 1, 'F')",
       "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES (9481, 'K0000402', 1, "
       "'F')",
       "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, APAGADO) VALUES (9482, 'M0000402', 3, "
       "'F')",
       "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO) VALUES (9481, 9491, "
       "9481, 'F')",
       "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO) VALUES (9482, 9491, "
       "9482, 'F')",
       "INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, RESPOSTACOMANDO, "
       "TIMEOUT_RECONEXAO, APAGADO) VALUES (9485, 3, '296', 'ENVIAR MACRO', 'EMC', '00:05', 'F')",
       "INSERT INTO DISPOSITIVOS_COMANDOS_PARAM (CODIGO, CODIGODISPOSITIVOCOMANDO, DESCRICAO, POSICAO, TAMANHOBYTES, "
       "TIPO_CAMPO, APAGADO) VALUES (9486, 9485, 'DADOS', 1, 0, 'BI', 'F')"});
  botao->click();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return simulador.hasPendingConnections(); }));
  QTcpSocket* recebido = simulador.nextPendingConnection();
  QByteArray quadro;
  ASSERT_TRUE(teste_cliente::Aguardar([&] {
    quadro += recebido->readAll();
    return recebido->state() == QAbstractSocket::UnconnectedState && recebido->bytesAvailable() == 0;
  }));
  ASSERT_GE(quadro.size(), 9);
  EXPECT_EQ(quadro[0], 'p');
  EXPECT_EQ(quadro[1], 7);
  EXPECT_EQ((static_cast<uint8_t>(quadro[2]) << 8) | static_cast<uint8_t>(quadro[3]), quadro.size() - 4);
  EXPECT_EQ(quadro.mid(4, 4), QByteArray::fromHex("00000002"));
  EXPECT_EQ(static_cast<uint8_t>(quadro[8]), 0xA0);
  EXPECT_TRUE(quadro.contains(QByteArray::fromHex("A1")));
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return QFile::exists(pastaSimulador + "/iniciado"); }));

  // Nobody listens on the port.
  const quint16 livre = simulador.serverPort();
  simulador.close();
  {
    auto ini = dm->AbrirArquivoConfiguracao();
    ini->GravarInteiro("Simulador", "Porta", livre);
    ini->Salvar();
  }
  QFile::remove(pastaSimulador + "/Simulador");
  const auto antes = caixas_.Textos().size();
  botao->click();
  ASSERT_EQ(caixas_.Textos().size(), antes + 1);
  EXPECT_EQ(caixas_.Textos().back().toStdString(),
            "Não foi possível estabelecer uma conexão com o servidor! Tente novamente!");
}

}  // namespace
