// The server tools against a real PonteCliente (demo seed, loopback, Qt offscreen): the explorer
// lists a folder under the server's roots and nothing outside them, and shows a file; the
// connected users' list follows the sessions, selects by the title click and disconnects the
// others with a message their clients show, never oneself; each service button brings the
// server's error to the client's log of critical errors.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <fstream>

#include "cliente/administracao/unFerramentasServidor.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/suporte/tls.h"

namespace {

using namespace teste_cli;
using cliente::TfrmNorvaleExplorer;
using cliente::TfrmServicos;
using cliente::TfrmUsuarios;
using teste_cliente::Aguardar;
namespace fs = std::filesystem;

// On the process's one server, whose root folder is named before it starts. The connected users'
// list reaches every session of the administrator's company, so that test works in a company of
// its own ("FERR"): an administrator, an operator and a visitor.
class Ferramentas : public Nucleo {
protected:
  const char* Nome() const override { return "cli_ferramentas"; }
  bool PonteCompartilhada() const override { return true; }
  static constexpr int kEmpresa = 9870, kChefe = 9871, kOperador = 9872, kVisitante = 9873;
  void SetUp() override {
    Nucleo::SetUp();
    raiz = Raiz();
  }
  fs::path Raiz() const { return pastaServidor.parent_path() / "raiz"; }
  void PrepararBanco() override {
    raiz = Raiz();
    fs::create_directories(raiz / "sub" / "neta");
    std::ofstream(raiz / "sub" / "leia.txt") << "linha 1\nlinha 2\n";
    plataforma::config::ArquivoIni dat(pastaServidor / "PonteCliente.dat");
    dat.GravarTexto("Arquivos", "Raizes", raiz.string());
    dat.Salvar();
    ExecutarLote(
        texto,
        {fmt::format("UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, RAZAOSOCIAL, APELIDO, ATIVA, VISIBILIDADE, "
                     "CODIGOPAIS, GMT_DEFAULT, USAR_GMT_OPERACAO, APAGADO) VALUES ({}, 'FERRAMENTAS', 'Ferramentas', "
                     "'FERR', 'T', 'T', 1, -3, 'F', 'F') MATCHING (CODIGO)",
                     kEmpresa),
         fmt::format("UPDATE OR INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) "
                     "VALUES ({0}, 'ADMINISTRADOR', 0, {0}, 'F') MATCHING (CODIGO)",
                     kEmpresa),
         fmt::format("UPDATE OR INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) "
                     "VALUES ({}, 'OPERADOR', 1, {}, 'F') MATCHING (CODIGO)",
                     kEmpresa + 1, kEmpresa),
         ComandoUsuario(kChefe, "CHEFE", kEmpresa, kEmpresa),
         ComandoUsuario(kOperador, "OPERADOR", kEmpresa + 1, kEmpresa),
         ComandoUsuario(kVisitante, "VISITANTE", kEmpresa + 1, kEmpresa)});
  }
  void TearDown() override {
    cliente::ServicosListas() = {};
    outro.reset();
    Nucleo::TearDown();
  }
  void EntrarAdmin() {
    ASSERT_TRUE(EntrarComo("ADMIN"));
    cliente::ConectarListas(*dm);
  }
  // The company's operator's own client, from a folder of its own, recording how its session ends.
  void EntrarOperador() {
    const auto p = pasta / "cliente2";
    fs::create_directories(p / "imagens");
    fs::copy_file(ArquivoCliente(), p / "CentralFrota.dat");
    cliente::TOpcoesDM o;
    o.ArquivoConfiguracao = p / "CentralFrota.dat";
    o.PastaPrograma = p;
    outro = std::make_unique<cliente::TdmPrincipal>(o);
    outro->PedirLogin = [](const cliente::TDadosLogin&) -> std::optional<cliente::TDadosLogin> {
      return cliente::TDadosLogin{"FERR", "OPERADOR", kSenha};
    };
    outro->Caixa = [](cliente::TTipoCaixa, const QString&) { return 1; };
    QObject::connect(outro.get(), &cliente::TdmPrincipal::SessaoEncerrada,
                     [this](const QString& t) { fimOutro.push_back(t.toStdString()); });
    outro->Iniciar();
    ASSERT_TRUE(outro->VerificarUsuario(1));
  }
  std::vector<std::string> Itens(QListWidget* l) {
    std::vector<std::string> r;
    for (int i = 0; i < l->count(); ++i) r.push_back(l->item(i)->text().toStdString());
    return r;
  }
  std::vector<int> Codigos(TfrmUsuarios& t) {
    std::vector<int> r;
    auto& c = t.cdsUsuarios();
    for (int i = 1; i <= c.QuantidadeRegistros(); ++i)
      r.push_back(static_cast<int>(c.ValorNaLinha(i, c.IndiceCampo("CODIGO")).ComoInteiro()));
    std::sort(r.begin(), r.end());
    return r;
  }

  fs::path raiz;
  std::unique_ptr<cliente::TdmPrincipal> outro;
  std::vector<std::string> fimOutro;
};
TESTE_CLI_COMPARTILHADA(Ferramentas);

TEST_F(Ferramentas, ExplorerListaSoDentroDasRaizes) {
  ASSERT_NO_FATAL_FAILURE(EntrarAdmin());
  TfrmNorvaleExplorer tela(nullptr);
  tela.edtCaminho->setText(QString::fromStdString(raiz.string()) + "\\");
  tela.btnConsultarClick();
  EXPECT_EQ(Itens(tela.lbxDiretorios), std::vector<std::string>{"sub"});
  // Into the folder: its name and "\" are added to the path.
  tela.lbxDiretoriosDblClick("sub");
  EXPECT_EQ(tela.edtCaminho->text().toStdString(), raiz.string() + "\\sub\\");
  EXPECT_EQ(Itens(tela.lbxDiretorios), std::vector<std::string>{"neta"});
  EXPECT_EQ(Itens(tela.lbxArquivos), std::vector<std::string>{"leia.txt"});
  tela.edtCaminho->setText(QString::fromStdString(raiz.string()) + "\\sub");
  tela.lbxArquivosDblClick("leia.txt");
  EXPECT_EQ(tela.memVisualiza->toPlainText(), "linha 1\nlinha 2\n");
  // Out of the roots: nothing.
  tela.edtCaminho->setText(QString::fromStdString(raiz.string()) + "\\..\\..\\etc");
  tela.btnConsultarClick();
  EXPECT_EQ(tela.lbxDiretorios->count() + tela.lbxArquivos->count(), 0);
  tela.lbxArquivosDblClick("passwd");
  EXPECT_TRUE(tela.memVisualiza->toPlainText().isEmpty());
}

TEST_F(Ferramentas, UsuariosConectadosDesconectadosComMensagemNuncaOProprio) {
  ASSERT_TRUE(EntrarComo("CHEFE", kSenha, "FERR"));
  cliente::ConectarListas(*dm);
  ASSERT_NO_FATAL_FAILURE(EntrarOperador());
  remoto::Canal canal({.Host = "127.0.0.1", .Porta = porta, .TempoLimite = 20s, .Tls = teste::TlsTeste()});
  ServidorDataBase_Intf::TServiceLogin_Proxy login(canal);
  ASSERT_NE(login.Login("VISITANTE%127.0.0.9 - visitante", kSenha, "FERR"), nullptr);
  const std::vector<int> todos{kChefe, kOperador, kVisitante};

  TfrmUsuarios tela(nullptr);
  EXPECT_EQ(tela.tmrAtualizar->interval(), 3000);
  EXPECT_TRUE(tela.tmrAtualizar->isActive());
  tela.tmrAtualizarTimer();
  EXPECT_EQ(Codigos(tela), todos);
  EXPECT_TRUE(tela.tmrAtualizar->isActive());
  // Whether each session takes the tracking events, in words: the visitor's bare session does not.
  {
    auto& c = tela.cdsUsuarios();
    for (int i = 1; i <= c.QuantidadeRegistros(); ++i) {
      const std::string eventos = c.ValorNaLinha(i, c.IndiceCampo("EVENTOS")).ComoTexto();
      EXPECT_TRUE(eventos == "Sim" || eventos == "Não") << eventos;
      if (c.ValorNaLinha(i, c.IndiceCampo("CODIGO")).ComoInteiro() == kVisitante) EXPECT_EQ(eventos, "Não");
    }
  }

  // The title of the selection column selects every row, again clears them.
  tela.ClicarTitulo(0);
  EXPECT_EQ(tela.Selecao.size(), 3u);
  tela.ClicarTitulo(0);
  EXPECT_TRUE(tela.Selecao.empty());
  // The title of another column only clears.
  tela.ClicarSelecao(1);
  tela.ClicarTitulo(2);
  EXPECT_TRUE(tela.Selecao.empty());

  // Cancelled: nothing sent, the selection emptied.
  tela.ClicarTitulo(0);
  tela.PerguntarMensagem = [] { return std::nullopt; };
  tela.btnDesconectarClick();
  EXPECT_TRUE(tela.Selecao.empty());
  EXPECT_EQ(Codigos(tela), todos);

  // Everyone selected, oneself included: the others go, with the message; the administrator stays.
  tela.ClicarTitulo(0);
  tela.PerguntarMensagem = [] { return std::optional<QString>("MANUTENCAO"); };
  tela.btnDesconectarClick();
  EXPECT_EQ(Codigos(tela), std::vector<int>{kChefe});
  ASSERT_TRUE(EsperarQt([&] { return !fimOutro.empty(); }));
  EXPECT_NE(fimOutro.front().find("MANUTENCAO"), std::string::npos) << fimOutro.front();
  EXPECT_TRUE(encerramentos.empty());
  EXPECT_NO_THROW(dm->ServiceLogin().Ping());
  tela.tmrAtualizarTimer();
  EXPECT_EQ(Codigos(tela), std::vector<int>{kChefe});
}

TEST_F(Ferramentas, CadaBotaoDeServicoTrazOErroDoServidor) {
  ASSERT_NO_FATAL_FAILURE(EntrarAdmin());
  TfrmServicos tela(nullptr);
  const std::vector<std::pair<QPushButton*, std::string>> botoes = {{tela.btnDBClient, "BaixarESubirServicoDBC"},
                                                                    {tela.btnDBD, "BaixarServicoDBC"},
                                                                    {tela.btnAVL, "BaixarServicoDBC"},
                                                                    {tela.btnTeclado, "BaixarServicoDBC"},
                                                                    {tela.btnDBDSubir, "SubirServicoDBC"},
                                                                    {tela.btnAVLSubir, "SubirServicoDBC"},
                                                                    {tela.btnTecladoSubir, "SubirServicoDBC"}};
  // The client's log of critical errors.
  std::vector<std::string> registrados;
  cliente::GanchosSessao().LogCritico = [&](const std::string& t) { registrados.push_back(t); };
  size_t esperado = 0;
  for (const auto& [botao, operacao] : botoes) {
    botao->click();
    ++esperado;
    ASSERT_EQ(registrados.size(), esperado) << operacao;
    EXPECT_NE(registrados.back().find(operacao + " não deve ser mais chamada"), std::string::npos)
        << registrados.back();
  }
  // The other buttons call nothing.
  for (QPushButton* b : {tela.btnProcessos, tela.btnProcessosSubir, tela.btnDBClientSubir}) b->click();
  EXPECT_EQ(registrados.size(), esperado);
  cliente::GanchosSessao().LogCritico = nullptr;
}

}  // namespace
