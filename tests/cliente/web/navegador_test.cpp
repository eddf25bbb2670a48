// The web registry pages against the process's one PonteCliente on the local Firebird server, the
// outside application's pages served by an HTTP stub on 127.0.0.1: the start page's address with
// the session's token, one token row per user, the token masked in the log, the outside browser
// for the pages that may use it, the page's "Erro" and a failed load, and the narrow
// `window.external` the pages reach.
#include <gtest/gtest.h>

#include <QFile>
#include <QSslCertificate>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <fstream>
#include <memory>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/web/unFormNavegador.h"
#include "cliente/web/unSistemaDatasul.h"
#include "plataforma/http/stub_http.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace std::chrono_literals;

using cliente::TfrmCadastroEntidades;
using cliente::TfrmCadastroLinhas;
using cliente::TfrmNavegador;

std::string Arquivo(const std::filesystem::path& p) {
  std::ifstream f(p);
  return {std::istreambuf_iterator<char>(f), {}};
}

// A page that reports itself and writes into its title what its `window.external` holds and
// whether a method it does not hold answers.
constexpr char kPaginaBoa[] = R"(<html><body><script>
var r = 'nada';
try { window.external.AbrirVeiculo(1); r = 'respondeu'; } catch (e) {}
document.title = Object.keys(window.external).join(',') + '|' + r;
window.external.AtivarBrowser('Pagina');
</script></body></html>)";

class Navegador : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_navegador"; }
  bool PonteCompartilhada() const override { return true; }
  static void SetUpTestSuite() { stub_ = std::make_unique<plataforma::http::StubHttp>(); }
  static void TearDownTestSuite() { stub_.reset(); }
  void PrepararBanco() override {
    teste_cli::ExecutarLote(
        texto, {
                   // OPERADOR's type holds "Cadastro de Linhas" (292) and "Cadastro de Entidades" (290).
                   "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 2, P.CODIGO FROM PERFIL P "
                   "WHERE P.TAG IN (290, 292) AND P.TIPOMENU = 'T' AND NOT EXISTS (SELECT 1 FROM PERMISSOES X "
                   "WHERE X.CODIGOTIPOUSUARIO = 2 AND X.CODIGOPERFIL = P.CODIGO)",
               });
  }
  void ConfigurarCliente(plataforma::config::ArquivoIni& dat) override {
    const std::string base = "127.0.0.1:" + std::to_string(stub_->Porta());
    dat.GravarTexto("Webservice", "StartUp", inicio_.empty() ? base + "/Client/StartupTestPage.aspx" : inicio_);
    dat.GravarTexto("Webservice", "IP", base + "/Bin");
    dat.GravarTexto("Webservice", "Linhas", base + "/Client/CadastroLinhas.aspx");
    dat.GravarTexto("Webservice", "CadastroEntidades", base + "/Client/CadastroEntidades.aspx");
    dat.GravarTexto("Webservice", "EditorRota", base + "/editorrotas/newEditorRotasTestPage.aspx");
    // The outside browser: a program that writes down the address it was given.
    const auto programa = pasta / "navegador.sh";
    std::ofstream(programa) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (pasta / "aberto.txt").string() << "'\n";
    std::filesystem::permissions(programa, std::filesystem::perms::owner_all);
    dat.GravarTexto("Navegador", "Comando", programa.string());
    // Every line of the log, the pages' addresses among them.
    dat.GravarBooleano("Config", "Debug", true);
  }
  void SetUp() override {
    stub_->Limpar();
    stub_->Responder(200, kPaginaBoa, "text/html; charset=utf-8");
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    Executar("UPDATE EMPRESAS SET USAR_CHROME = 'F' WHERE CODIGO = 1");
    ASSERT_TRUE(EntrarComo("OPERADOR"));
  }
  void TearDown() override {
    for (auto& t : telas_) delete t.data();
    Executar("UPDATE EMPRESAS SET USAR_CHROME = 'F' WHERE CODIGO = 1");
    Nucleo::TearDown();
  }
  template <class T>
  T* Abrir() {
    auto* t = new T(nullptr, *dm);
    telas_.emplace_back(t);
    t->show();
    return t;
  }
  // The paths asked for, decoded (the browser sends the token's braces encoded).
  std::vector<std::string> Caminhos() {
    std::vector<std::string> r;
    for (const auto& q : stub_->Requisicoes())
      if (q.Caminho != "/favicon.ico")
        r.push_back(QUrl::fromPercentEncoding(QByteArray::fromStdString(q.Caminho)).toStdString());
    return r;
  }

  static inline std::unique_ptr<plataforma::http::StubHttp> stub_;
  std::string inicio_;
  std::vector<QPointer<TfrmNavegador>> telas_;
  teste_cliente::TRespondedor caixas_{};
};
TESTE_CLI_COMPARTILHADA(Navegador);

TEST_F(Navegador, DuasPaginasUmTokenUmaLinha) {
  auto* linhas = Abrir<TfrmCadastroLinhas>();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return linhas->PaginaAtiva(); }));
  auto* entidades = Abrir<TfrmCadastroEntidades>();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return entidades->PaginaAtiva(); }));
  EXPECT_EQ(linhas->windowTitle(), "Linhas");
  EXPECT_EQ(entidades->windowTitle(), "Entidades");
  EXPECT_EQ(entidades->TipoPlugin(), "Pagina");

  const std::string token = Texto("SELECT GUID FROM USUARIOS_URL WHERE CODIGOUSUARIO = 2 AND CODIGOEMPRESA = 1");
  ASSERT_EQ(token.size(), 38u) << token;  // one row, a braced GUID
  EXPECT_EQ(token.front(), '{');
  EXPECT_EQ(token, dm->TokenWeb.Texto);
  const std::string base = "http://127.0.0.1:" + std::to_string(stub_->Porta());
  const auto caminhos = Caminhos();
  ASSERT_GE(caminhos.size(), 2u);
  EXPECT_EQ(caminhos[0], "/Client/StartupTestPage.aspx?u=" + token + "&wb=" + base + "/Bin&c=" + base +
                             "/Client/CadastroLinhas.aspx");
  EXPECT_EQ(caminhos[1], "/Client/StartupTestPage.aspx?u=" + token + "&wb=" + base + "/Bin&c=" + base +
                             "/Client/CadastroEntidades.aspx");

  // The log names the address with the token masked.
  std::string log;
  ASSERT_TRUE(teste_cliente::Aguardar([&] {
    log.clear();
    if (std::filesystem::is_directory(dm->Log().Caminho()))
      for (const auto& e : std::filesystem::directory_iterator(dm->Log().Caminho())) log += Arquivo(e.path());
    return log.find("CadastroEntidades.aspx") != std::string::npos;
  }));
  EXPECT_EQ(log.find(token), std::string::npos);
  EXPECT_NE(log.find("?u={****}&wb="), std::string::npos);
}

TEST_F(Navegador, PaginaAlcancaSoOObjetoEstreito) {
  auto* linhas = Abrir<TfrmCadastroLinhas>();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return linhas->PaginaAtiva(); }));
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return linhas->wbNavegador->title().contains('|'); }));
  EXPECT_EQ(linhas->wbNavegador->title(), "AtivarBrowser|nada");
  EXPECT_FALSE(linhas->Encerrado());
}

TEST_F(Navegador, NavegadorExternoSoParaAsPaginasQueOPodem) {
  Executar("UPDATE EMPRESAS SET USAR_CHROME = 'T' WHERE CODIGO = 1");
  QPointer<TfrmNavegador> linhas = Abrir<TfrmCadastroLinhas>();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !linhas || linhas->Encerrado(); }));
  std::string aberto;
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return !(aberto = Arquivo(pasta / "aberto.txt")).empty(); }));
  EXPECT_NE(aberto.find("/Client/StartupTestPage.aspx?u=" + dm->TokenWeb.Texto + "&wb="), std::string::npos);
  EXPECT_NE(aberto.find("&c=http://127.0.0.1"), std::string::npos);
  std::filesystem::remove(pasta / "aberto.txt");

  // "Entidades" is never handed out: it stays, its page shown here.
  auto* entidades = Abrir<TfrmCadastroEntidades>();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return entidades->PaginaAtiva(); }));
  EXPECT_FALSE(entidades->tmrChrome->isActive());
  EXPECT_FALSE(entidades->Encerrado());
  EXPECT_FALSE(std::filesystem::exists(pasta / "aberto.txt"));
}

// Every way a page fails shows the two lines and closes its window.
TEST_F(Navegador, ErroFechaATela) {
  const std::string fechada = "127.0.0.1:" + std::to_string(teste::PortaLivre()) + "/Client/StartupTestPage.aspx";
  const std::string linhas = "http://127.0.0.1:" + std::to_string(stub_->Porta()) + "/Client/CadastroLinhas.aspx";
  struct Caso {
    const char* nome;
    std::string pagina;    // what the stub answers
    std::string inicio;    // the start page ("" the stub's)
    std::string mensagem;  // what the user is told
  } casos[] = {
      {"a página diz Erro", "<html><script>window.external.AtivarBrowser('Erro')</script></html>", "",
       "Erro ao carregar a página.\rEsta tela será fechada."},
      // Nobody answering is said so in our words, with the page's address and its setting.
      {"nada escuta", kPaginaBoa, fechada,
       "Esta tela mostra a aplicação web do sistema (página \"Linhas\"), uma aplicação externa que esta "
       "instalação não tem.\rEla não respondeu em " +
           linhas +
           ". Esta tela será fechada.\r\rPara usá-la, o administrador informa o endereço em [Webservice] Linhas (e a "
           "página de entrada em [Webservice] StartUp) no arquivo de configuração."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    stub_->Responder(200, c.pagina, "text/html");
    inicio_ = c.inicio;
    {
      plataforma::config::ArquivoIni dat(ArquivoCliente());
      ConfigurarCliente(dat);
      dat.Salvar();
    }
    ASSERT_TRUE(EntrarComo("OPERADOR"));
    const auto n = caixas_.Textos().size();
    QPointer<TfrmNavegador> tela = Abrir<TfrmCadastroLinhas>();
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return caixas_.Textos().size() > n; }, 60s));
    EXPECT_EQ(caixas_.Textos().back().toStdString(), c.mensagem);
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return !tela || tela->Encerrado(); }));
    EXPECT_EQ(caixas_.Textos().size(), n + 1);
  }
}

// Each of the eleven outside-page items with nothing at its address: our message naming the
// page's address and its setting, never the browser's own error page.
TEST_F(Navegador, SemAplicacaoExternaNossaMensagem) {
  const std::string fechada = "127.0.0.1:" + std::to_string(teste::PortaLivre());
  {
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    ConfigurarCliente(dat);
    dat.GravarTexto("Webservice", "StartUp", fechada + "/Client/StartupTestPage.aspx");
    dat.GravarTexto("Webservice", "EditorRota", fechada + "/editorrotas/newEditorRotasTestPage.aspx");
    // No outside browser to offer: the screens stay on their own view.
    dat.GravarTexto("Navegador", "Comando", "");
    dat.Salvar();
  }
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  cliente::RegistrarTelasNavegador(*dm);
  std::vector<std::pair<std::string, std::string>> telas;  // class, [Webservice] key
  for (const auto& p : cliente::kPaginasNavegador) telas.emplace_back(p.Classe, p.Chave);
  telas.emplace_back("TfrmEditorRotas", "EditorRota");
  ASSERT_EQ(telas.size(), 11u);
  for (const auto& [classe, chave] : telas) {
    SCOPED_TRACE(classe);
    const auto n = caixas_.Textos().size();
    QPointer<TfrmNavegador> tela =
        qobject_cast<TfrmNavegador*>(cliente::TfrmFormSkinMDI::Criar(QString::fromStdString(classe), nullptr));
    ASSERT_TRUE(tela);
    telas_.emplace_back(tela);
    tela->show();
    std::string texto;
    ASSERT_TRUE(teste_cliente::Aguardar(
        [&] {
          for (auto i = n; i < caixas_.Textos().size(); ++i)
            if (caixas_.Textos()[i].startsWith("Esta tela mostra")) texto = caixas_.Textos()[i].toStdString();
          return !texto.empty();
        },
        60s));
    // The user's words first: what the screen shows and that this installation lacks it; then
    // the address that did not answer; the setting last.
    EXPECT_EQ(texto.rfind("Esta tela mostra a aplicação web do sistema (página \"", 0), 0u) << texto;
    const auto palavras = texto.find("uma aplicação externa que esta instalação não tem.");
    const auto endereco = texto.find("Ela não respondeu em " + dm->UrlPagina(chave) + ".");
    const auto ajuste = texto.find("[Webservice] " + chave);
    ASSERT_NE(palavras, std::string::npos) << texto;
    ASSERT_NE(endereco, std::string::npos) << texto;
    ASSERT_NE(ajuste, std::string::npos) << texto;
    EXPECT_LT(palavras, endereco) << texto;
    EXPECT_LT(endereco, ajuste) << texto;
    EXPECT_EQ(texto.find(dm->TokenWeb.Texto.empty() ? "\x01" : dm->TokenWeb.Texto), std::string::npos) << texto;
    EXPECT_TRUE(teste_cliente::Aguardar([&] { return !tela || tela->Encerrado(); }));
    // The browser's error page never showed: the view went away with the failure.
    if (tela) {
      EXPECT_FALSE(tela->wbNavegador->isVisible());
    }
  }
}

TEST_F(Navegador, SoEnderecosHttp) {
  struct Caso {
    const char* endereco;
    bool permitido;
  } casos[] = {
      {"http://127.0.0.1:1/a", true},      {"https://127.0.0.1/a?u={X}", true},
      {"HTTP://127.0.0.1/", true},         {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},      {"ftp://127.0.0.1/", false},
      {"http:///semhost", false},          {"", false},
      {"norvale://paginas/a.html", false},
  };
  for (const auto& c : casos) EXPECT_EQ(cliente::EnderecoWebPermitido(c.endereco), c.permitido) << c.endereco;
  // A page screen told to go elsewhere goes nowhere and closes.
  auto* linhas = Abrir<TfrmCadastroLinhas>();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return linhas->PaginaAtiva(); }));
  const auto pedidos = Caminhos().size();
  linhas->Navegar("file:///etc/hostname");
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return linhas->Encerrado(); }));
  EXPECT_EQ(Caminhos().size(), pedidos);
}

// Each page screen through the factory, by the class its menu item names.
TEST_F(Navegador, DezPaginasNaFabrica) {
  cliente::RegistrarTelasNavegador(*dm);
  struct Caso {
    const char* classe;
    const char* legenda;
    const char* fimEndereco;  // how the address handed to the start page ends
    bool somenteInterno;
  } casos[] = {
      {"TfrmCadastroTabelasVerticais", "Tabelas Verticais", ":8092/Client/CadastroTabelasVerticaisTestPage.aspx", true},
      {"TfrmAssociacaoTabelas", "Associação Tabelas", ":8092/Client/CadastroAssociacaoTabelasTestPage.aspx", true},
      {"TfrmCadastroEntidades", "Entidades", "/Client/CadastroEntidades.aspx", true},
      {"TfrmCadastroFormas", "Formas", ":8092/Client/CadastroFormasTestPage.aspx", false},
      {"TfrmCadastroLinhas", "Linhas", "/Client/CadastroLinhas.aspx", false},
      {"TfrmPainelPlanejamento", "Planejamento", ":8092/Client/PainelDeFrotas.aspx", true},
      {"TfrmQuadroSinotico", "Quadro Sinótico", ":8092/Client/PainelGestaoLinhas.aspx", false},
      {"TfrmCadastroJustificativas", "Cadastro de Justificativas", ":8092/Client/CadastroJustificativasAlarme.aspx",
       true},
      {"TfrmConfiguracaoVinculacoes", "Configuração de Vinculações", ":8092/Client/ConfiguracaoVinculacoes.aspx",
       false},
      {"TfrmCadastroVinculacoes", "Cadastro de Vinculações", ":8092/Client/CadastroVinculacoes.aspx", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.classe);
    auto* tela = qobject_cast<TfrmNavegador*>(cliente::TfrmFormSkinMDI::Criar(c.classe, nullptr));
    ASSERT_NE(tela, nullptr);
    telas_.emplace_back(tela);
    EXPECT_EQ(tela->NomeClasse().toStdString(), c.classe);
    EXPECT_EQ(tela->windowTitle().toStdString(), c.legenda);
    EXPECT_EQ(tela->SomenteNavegadorInterno(), c.somenteInterno);
    EXPECT_TRUE(tela->UrlPagina().endsWith(QString::fromUtf8(c.fimEndereco))) << tela->UrlPagina().toStdString();
    EXPECT_TRUE(tela->UrlPagina().contains("&c=http://"));
  }
}

// The route editor: the address it is opened with, the offsets its page keeps for the next
// opening (only two finite numbers), and the outside browser offered and declined.
TEST_F(Navegador, EditorDeRotas) {
  stub_->Responder(200, R"(<html><script>
window.external.ajustarJanelaGeocode('x', 1e308);
window.external.ajustarJanelaGeocode(120, 45);
window.external.AddLog('pronto');
window.external.AtivarBrowser('Silverlight');
</script></html>)",
                   "text/html");
  const std::string base = "http://127.0.0.1:" + std::to_string(stub_->Porta());
  const std::string inicio =
      base + "/editorrotas/newEditorRotasTestPage.aspx?Empresa=1&Usuario=" + std::to_string(dm->CodigoUsuario()) +
      "&Maplink=V&Webservice=" + base + "/Bin";
  for (const std::string fim : {"", "&offX=120&offY=45"}) {
    SCOPED_TRACE(fim);
    const auto n = caixas_.Textos().size();
    caixas_.Acrescentar("Cancelar");
    auto* editor = Abrir<cliente::TfrmEditorRotas>();
    EXPECT_EQ(editor->UrlPagina().toStdString(), inicio + fim);
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return editor->PaginaAtiva() && caixas_.Textos().size() > n; }));
    EXPECT_TRUE(caixas_.Textos().back().startsWith("O sistema detectou o navegador"));
    EXPECT_FALSE(editor->Encerrado());
    ASSERT_TRUE(teste_cliente::Aguardar([&] {
      plataforma::config::ArquivoIni dat(ArquivoCliente());
      return dat.LerReal("Webservice", "editorRotaOffX", -1) == 120 &&
             dat.LerReal("Webservice", "editorRotaOffY", -1) == 45;
    }));
    editor->close();
  }
  EXPECT_FALSE(std::filesystem::exists(pasta / "aberto.txt"));
}

TEST_F(Navegador, EditorDeRotasFechaOSeletorDeSetores) {
  // A sector chooser open beside the route editor, and another screen that stays.
  cliente::TfrmFormSkin seletor(nullptr, "TfrmSelecionarSetores");
  cliente::TfrmFormSkin outra(nullptr, "TfrmSelecionarMacroSetores");
  seletor.show();
  outra.show();
  caixas_.Acrescentar("Cancelar");
  auto* editor = Abrir<cliente::TfrmEditorRotas>();
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return editor->isVisible(); }));
  EXPECT_TRUE(seletor.isVisible());
  editor->close();
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return !seletor.isVisible(); }));
  EXPECT_TRUE(outra.isVisible());
  // Without a chooser open the editor closes as before.
  caixas_.Acrescentar("Cancelar");
  auto* segundo = Abrir<cliente::TfrmEditorRotas>();
  segundo->close();
  EXPECT_TRUE(teste_cliente::Aguardar([&] { return !segundo->isVisible(); }));
}

// The maintenance system's login page on an HTTPS stub whose certificate only this screen accepts.
TEST_F(Navegador, SistemaDatasulPostaSoNoCorpo) {
  plataforma::http::StubHttp https(true);
  https.Responder(200, "<html><body>login</body></html>", "text/html");
  QFile pem(QString::fromStdString(https.CertificadoPem()));
  ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
  const QSslCertificate certificado(pem.readAll());
  auto* usuario = const_cast<ServidorDataBase_Intf::TUsuarioLogado*>(dm->UsuarioLogado());
  ASSERT_TRUE(usuario);
  auto abrir = [&](const std::string& pagina) {
    {
      auto ini = dm->AbrirArquivoConfiguracao();
      ini->GravarTexto("Datasul", "PaginaLogin", pagina);
      ini->Salvar();
    }
    auto* t = new cliente::TfrmSistemaDatasul(nullptr, *dm);
    t->AceitarCertificado = [certificado](const QWebEngineCertificateError& e) {
      return e.certificateChain().value(0) == certificado;
    };
    t->show();
    return std::unique_ptr<cliente::TfrmSistemaDatasul>(t);
  };
  const std::string login = https.Url("/login.jsp");

  // Typed this session: user and password only in the post's body, URL-encoded.
  usuario->UsuarioDatasul = "a&b";
  usuario->SenhaDatasul = "c=d";
  {
    auto t = abrir(login);
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return !https.Requisicoes().empty(); }));
    EXPECT_TRUE(t->Postado());
    const auto r = https.Requisicoes().front();
    EXPECT_EQ(r.Metodo, "POST");
    EXPECT_EQ(r.Caminho, "/login.jsp");
    EXPECT_EQ(r.Corpo, "un=a%26b&pw=c%3Dd");
    EXPECT_EQ(r.Cabecalhos.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(t->wbDatasul->url().toString().toStdString().find("c%3Dd"), std::string::npos);
  }
  std::string logs;
  if (std::filesystem::is_directory(dm->Log().Caminho()))
    for (const auto& e : std::filesystem::directory_iterator(dm->Log().Caminho())) logs += Arquivo(e.path());
  EXPECT_NE(logs.find("login.jsp"), std::string::npos);
  EXPECT_EQ(logs.find("c=d"), std::string::npos);
  EXPECT_EQ(logs.find("c%3Dd"), std::string::npos);

  // No password this session: the page opens unposted.
  https.Limpar();
  usuario->SenhaDatasul.clear();
  {
    auto t = abrir(login);
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return !https.Requisicoes().empty(); }));
    EXPECT_FALSE(t->Postado());
    const auto r = https.Requisicoes().front();
    EXPECT_EQ(r.Metodo, "GET");
    EXPECT_TRUE(r.Corpo.empty());
  }

  // A page that is not https, or none: a message, nothing asked, the screen closes.
  usuario->SenhaDatasul = "c=d";
  const auto antes = stub_->Contagem();
  for (const std::string pagina : {stub_->Url("/login.jsp"), std::string()}) {
    const auto n = caixas_.Textos().size();
    auto t = abrir(pagina);
    ASSERT_TRUE(teste_cliente::Aguardar([&] { return caixas_.Textos().size() > n && !t->isVisible(); }));
    const QString texto = caixas_.Textos().back();
    EXPECT_TRUE(texto.startsWith("Esta tela mostra o Sistema de Manutenção Datasul")) << texto.toStdString();
    EXPECT_GT(texto.indexOf("[Datasul] PaginaLogin"),
              texto.indexOf("uma aplicação externa que esta instalação não tem"))
        << texto.toStdString();
    EXPECT_TRUE(t->PaginaLogin().isEmpty());
  }
  EXPECT_EQ(stub_->Contagem(), antes);
  usuario->UsuarioDatasul.clear();
  usuario->SenhaDatasul.clear();
}

TEST(MascararToken, TodasAsOcorrencias) {
  struct Caso {
    std::string texto, token, esperado;
  } casos[] = {
      {"a?u={AB}&c=x{AB}", "{AB}", "a?u={****}&c=x{****}"},
      {"sem token", "{AB}", "sem token"},
      {"{AB}", "", "{AB}"},
      {"{AB}{AB}", "{AB}", "{****}{****}"},
  };
  for (const auto& c : casos) EXPECT_EQ(cliente::MascararToken(c.texto, c.token), c.esperado) << c.texto;
}

// The route editor's page has two methods more, each taking only what it should.
class ObjetoEstreito : public ::testing::Test {
protected:
  static void SetUpTestSuite() { stub_ = std::make_unique<plataforma::http::StubHttp>(); }
  static void TearDownTestSuite() { stub_.reset(); }
  static inline std::unique_ptr<plataforma::http::StubHttp> stub_;
};

TEST_F(ObjetoEstreito, EditorDeRotas) {
  stub_->Responder(200, R"(<html><script>
window.external.ajustarJanelaGeocode('x', 1e308);
window.external.ajustarJanelaGeocode(1e308, 4);
window.external.ajustarJanelaGeocode(120, 45);
window.external.AddLog('a\u0001b\r\n' + 'c'.repeat(2000));
window.external.AddLog(7);
window.external.AtivarBrowser('fim');
</script></html>)",
                   "text/html");
  cliente::TExternoNavegador externo(true);
  externo.LimiteX = 1920;
  externo.LimiteY = 1080;
  std::vector<std::pair<int, int>> janelas;
  std::vector<QString> linhas;
  QString ativado;
  externo.AoAjustarJanela = [&](int x, int y) { janelas.emplace_back(x, y); };
  externo.AoRegistrar = [&](const QString& t) { linhas.push_back(t); };
  externo.AoAtivar = [&](const QString& t) { ativado = t; };
  std::unique_ptr<QWebEngineView> visao(cliente::CriarVisaoNavegador(nullptr, &externo));
  visao->setUrl(QUrl(QString::fromStdString(stub_->Url("/editor"))));
  ASSERT_TRUE(teste_cliente::Aguardar([&] { return ativado == "fim"; }, 60s));
  ASSERT_EQ(janelas.size(), 1u);
  EXPECT_EQ(janelas[0], std::make_pair(120, 45));
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].size(), 1000);
  EXPECT_TRUE(linhas[0].startsWith("abccc"));
}

}  // namespace
