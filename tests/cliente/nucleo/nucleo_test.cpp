// The client's main data module against a real PonteCliente on Firebird: settings, login,
// permissions, session loads, server choice, reconnection and pushed events.
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <thread>
#include <fstream>

#include "contrato/ServidorNomes_Intf_Remoto.h"
#include "contrato/ServidorNomes_Invk.h"
#include "plataforma/remoto/servidor.h"
#include "plataforma/base/senha.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"
#include "tests/suporte/tls.h"

namespace {

using namespace teste_cli;
namespace sdb = ServidorDataBase_Intf;

// ---------------------------------------------------------------- settings (no server)

struct CasoConfig {
  const char* secao;
  const char* chave;
  const char* valor;  // nullptr: missing
  long long esperado;
};

std::unique_ptr<cliente::TdmPrincipal> ModuloSemServidor(const std::filesystem::path& pasta) {
  cliente::TOpcoesDM o;
  o.ArquivoConfiguracao = pasta / "CentralFrota.dat";
  o.PastaPrograma = pasta;
  auto dm = std::make_unique<cliente::TdmPrincipal>(o);
  dm->Iniciar();
  return dm;
}

TEST(ConfiguracaoCliente, TemposLidosComUnidadeEPadrao) {
  const CasoConfig casos[] = {
      {"ServidorNomes", "IntervaloServidorNomes", "300", 300000},
      {"ServidorNomes", "IntervaloServidorNomes", "1000", 1000000},
      {"ServidorNomes", "IntervaloServidorNomes", "1001", 1001},
      {"ServidorNomes", "IntervaloServidorNomes", nullptr, 360000},
      {"TimeOut", "Tempo", "30", 30000},
      {"TimeOut", "Tempo", "999", 999000},
      {"TimeOut", "Tempo", "1000", 1000},
      {"TimeOut", "Tempo", "abc", 15000},
      {"TimeOut", "Tempo", "-5", 15000},
      {"TimeOut", "Tempo", "15.0", 15000},
      {"TimeOut", "Tempo", nullptr, 15000},
  };
  int i = 0;
  for (const auto& c : casos) {
    const auto pasta = teste::PastaTemporaria(fmt::format("cli_config_{}", i++));
    if (c.valor) {
      plataforma::config::ArquivoIni ini(pasta / "CentralFrota.dat");
      ini.GravarTexto(c.secao, c.chave, c.valor);
      ini.Salvar();
    }
    auto dm = ModuloSemServidor(pasta);
    const auto lido = std::string(c.chave) == "Tempo" ? dm->TempoConexao() : dm->IntervaloServidorNomes();
    EXPECT_EQ(lido.count(), c.esperado) << c.secao << "/" << c.chave << "=" << (c.valor ? c.valor : "(missing)");
  }
}

// The largest answer the client takes reaches its channel to the application server; a missing
// key is written back with the default.
TEST(ConfiguracaoCliente, TamanhoMaximoRespostaChegaAoCanal) {
  const std::pair<const char*, uint32_t> casos[] = {
      {nullptr, 67108864u}, {"1048576", 1048576u}, {"0", 67108864u}, {"-5", 67108864u}, {"muito", 67108864u}};
  int i = 0;
  for (const auto& [valor, esperado] : casos) {
    const auto pasta = teste::PastaTemporaria(fmt::format("cli_config_resposta_{}", i++));
    if (valor) {
      plataforma::config::ArquivoIni ini(pasta / "CentralFrota.dat");
      ini.GravarTexto("ServidorDB", "TamanhoMaximoResposta", valor);
      ini.Salvar();
    }
    auto dm = ModuloSemServidor(pasta);
    const std::string caso = valor ? valor : "(missing)";
    EXPECT_EQ(dm->TamanhoMaximoResposta(), esperado) << caso;
    EXPECT_EQ(dm->CanalTCP_DB().Config().TamanhoMaximoQuadro, esperado) << caso;
    plataforma::config::ArquivoIni ini(pasta / "CentralFrota.dat");
    EXPECT_EQ(ini.LerTexto("ServidorDB", "TamanhoMaximoResposta"), valor ? valor : "67108864") << caso;
  }
}

TEST(ConfiguracaoCliente, PastaNovaRecebeOsPadroes) {
  const auto pasta = teste::PastaTemporaria("cli_config_nova");
  auto dm = ModuloSemServidor(pasta);
  EXPECT_EQ(dm->GetUrlPaginasWeb(), (pasta / "html").string() + "/");
  plataforma::config::ArquivoIni ini(pasta / "CentralFrota.dat");
  EXPECT_EQ(ini.LerTexto("TimeOut", "Tempo"), "15000");
  EXPECT_EQ(ini.LerTexto("Webservice", "Linhas"), "localhost:8092/Client/CadastroLinhas.aspx");
  EXPECT_EQ(dm->UrlPagina("Linhas"), "http://localhost:8092/Client/CadastroLinhas.aspx");
  EXPECT_EQ(ini.LerTexto("WebGoogle", "Utiliza"), "S");
  EXPECT_EQ(ini.LerTexto("ServidorNomes", "Utiliza"), "N");
  // Without the name service the channel stays on [ServidorDB].
  EXPECT_EQ(dm->HostServidor(), "localhost");
  EXPECT_EQ(dm->PortaServidor(), 10103);
}

// A settings folder elsewhere (--config-dir) holds no pages: those beside the executable serve,
// the settings folder's own only where the executable has none, and [WebGoogle] Host names an
// installation's own place over both.
TEST(ConfiguracaoCliente, PaginasDaPastaDoExecutavel) {
  const auto programa = teste::PastaTemporaria("cli_config_paginas_exe");
  const auto semPaginas = teste::PastaTemporaria("cli_config_paginas_exe_vazia");
  std::filesystem::create_directories(programa / "html");
  struct Caso {
    std::filesystem::path executavel;
    const char* host;
    std::string esperado;
  };
  const auto config = teste::PastaTemporaria("cli_config_paginas_cfg");
  const Caso casos[] = {
      {programa, "", (programa / "html").string() + "/"},
      {semPaginas, "", (config / "html").string() + "/"},
      {{}, "", (config / "html").string() + "/"},
      {programa, "/opt/frota/paginas/", "/opt/frota/paginas/"},
  };
  for (const auto& c : casos) {
    {
      plataforma::config::ArquivoIni ini(config / "CentralFrota.dat");
      ini.GravarTexto("WebGoogle", "Host", c.host);
      ini.Salvar();
    }
    cliente::TOpcoesDM o;
    o.ArquivoConfiguracao = config / "CentralFrota.dat";
    o.PastaPrograma = config;
    o.PastaExecutavel = c.executavel;
    auto dm = std::make_unique<cliente::TdmPrincipal>(o);
    dm->Iniciar();
    EXPECT_EQ(dm->GetUrlPaginasWeb(), c.esperado) << c.executavel << " host=" << c.host;
  }
}

TEST(ConfiguracaoCliente, PaginasLocaisDesligadasDaoTextoVazio) {
  const auto pasta = teste::PastaTemporaria("cli_config_paginas");
  {
    plataforma::config::ArquivoIni ini(pasta / "CentralFrota.dat");
    ini.GravarTexto("WebGoogle", "Utiliza", "N");
    ini.GravarTexto("ServidorNomes", "PrimarioIP", "127.0.1.1");
    ini.Salvar();
  }
  auto dm = ModuloSemServidor(pasta);
  EXPECT_EQ(dm->GetUrlPaginasWeb(), "");
  EXPECT_EQ(dm->UrlPagina("Linhas"), "http://127.0.1.1:8092/Client/CadastroLinhas.aspx");
}

// ---------------------------------------------------------------- login and session

// The tests that read or change one user's rows (access rows, groups, permissions, password) log
// in as a user of their own on the process's one server; the others as the demonstration users.
class Sessao : public Nucleo {
protected:
  const char* Nome() const override { return "cli_sessao"; }
  bool PonteCompartilhada() const override { return true; }
  static constexpr int kAcesso = 9701, kTipoPermissoes = 9710, kPermissoes = 9711, kSegundo = 9750;
  void PrepararBanco() override {
    std::vector<std::string> lote{ComandoUsuario(kAcesso, "ACESSO", 2), ComandoUsuario(kSegundo, "SEGUNDO", 2),
                                  ComandoUsuario(kPermissoes, "PERMISSOES", kTipoPermissoes)};
    for (auto& c : ComandosTipoUsuario(kTipoPermissoes, "PERMISSOES", 1)) lote.push_back(std::move(c));
    ExecutarLote(texto, lote);
  }
};
TESTE_CLI_COMPARTILHADA(Sessao);

TEST_F(Sessao, OperadorEntraECarregaASessao) {
  ASSERT_TRUE(EntrarComo("ACESSO"));
  EXPECT_EQ(dm->NomeUsuario(), "ACESSO");
  EXPECT_EQ(dm->NomeEmpresa(), "NORVALE DEMONSTRACAO");
  EXPECT_EQ(dm->CodigoTipoUsuario(), 2);
  EXPECT_TRUE(caixas.empty()) << caixas.front();
  // The access row names the user, one "%", the address and the host.
  const auto acesso =
      Texto(fmt::format("SELECT INFORMACOES_ACESSO FROM USUARIOS_ACESSO WHERE CODIGO_USUARIO = {}", kAcesso));
  ASSERT_FALSE(acesso.empty());
  EXPECT_EQ(acesso.find('%'), std::string::npos) << acesso;  // the server keeps the part after "%"
  EXPECT_NE(acesso.find(" - "), std::string::npos) << acesso;
  // Remembered for the next login window.
  plataforma::config::ArquivoIni ini(ArquivoCliente());
  EXPECT_EQ(ini.LerTexto("Login", "Usuario"), "ACESSO");
  EXPECT_EQ(ini.LerTexto("Login", "Empresa"), "DEMO");
  EXPECT_TRUE(dm->EventosChat());
  EXPECT_EQ(dm->SensorColuna(1), "Sensor 1");
  EXPECT_EQ(dm->SensorAtivo(2), "Ligado");
  EXPECT_EQ(dm->SensorInativo(3), "Desligado");
  EXPECT_EQ(dm->UsuarioLogado()->AlarmeNivelAlto.empty() ? "" : dm->UsuarioLogado()->AlarmeNivelAlto, "clRed");
}

TEST_F(Sessao, PermissoesDoTipoDeUsuario) {
  // A type of its own holding what the operator's type holds: the grant below stays its own.
  ASSERT_TRUE(EntrarComo("PERMISSOES"));
  struct Caso {
    int tag;
    bool concedido;
  };
  for (const auto& c : std::vector<Caso>{{900, true}, {901, true}, {905, false}, {906, false}, {99999, false}})
    EXPECT_EQ(dm->VerificarPermissao(c.tag), c.concedido) << c.tag;
  // Entries directly below a menu item, both kinds; nil for an item without children.
  EXPECT_EQ(dm->TagsFilhas(900), (std::vector<std::string>{"901", "905", "907"}));
  EXPECT_EQ(dm->TagsFilhas(907), std::nullopt);
  EXPECT_EQ(dm->TagsFilhas(906), std::nullopt);
  EXPECT_EQ(dm->TagsFuncionalidades(9001), (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(dm->TagsFuncionalidades(9002).empty());
  EXPECT_EQ(dm->TagsFilhasMenu(901, 2), (std::vector<std::string>{"7"}));
  EXPECT_TRUE(dm->TemPermissao(901, 1));
  EXPECT_FALSE(dm->TemPermissao(901, 3));
  // After the filtered routines the whole table answers again.
  EXPECT_TRUE(dm->VerificarPermissao(907));
  // A permission granted later takes effect after the reload.
  Executar(
      fmt::format("UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES ({}, 9006) "
                  "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
                  kTipoPermissoes));
  EXPECT_FALSE(dm->VerificarPermissao(906));
  dm->RecarregarPermissoes();
  EXPECT_TRUE(dm->VerificarPermissao(906));
}

TEST_F(Sessao, TresSenhasErradasEncerram) {
  for (int i = 0; i < 4; ++i) respostas.push_back({"DEMO", "OPERADOR", "errada"});
  NovoCliente();
  EXPECT_FALSE(dm->VerificarUsuario(1));
  EXPECT_EQ(janelas, 3);
  // The last box says the program ends.
  EXPECT_EQ(caixas,
            (std::vector<std::string>{"Empresa, Usuário ou Senha incorreta", "Empresa, Usuário ou Senha incorreta",
                                      "Empresa, Usuário ou Senha incorreta\r\rForam três tentativas sem "
                                      "sucesso: o programa será fechado."}));
  EXPECT_FALSE(dm->Logado());
}

TEST_F(Sessao, RecusadoDuasVezesEntraNaTerceira) {
  respostas = {{"DEMO", "OPERADOR", "errada"}, {"DEMO", "ADMIN", "errada"}, {"DEMO", "OPERADOR", kSenha}};
  NovoCliente();
  EXPECT_TRUE(dm->VerificarUsuario(1));
  EXPECT_EQ(caixas.size(), 2u);
  EXPECT_EQ(dm->NomeUsuario(), "OPERADOR");
}

TEST_F(Sessao, CancelarEncerraSemSessao) {
  NovoCliente();
  EXPECT_FALSE(dm->VerificarUsuario(1));
  EXPECT_EQ(janelas, 1);
  EXPECT_TRUE(caixas.empty());
  EXPECT_FALSE(dm->Logado());
}

TEST_F(Sessao, SemServidorAvisaEEncerra) {
  // Nothing listens where the client looks for its server.
  {
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("ServidorDB", "Porta", std::to_string(teste::PortaLivre()));
    dat.GravarTexto("ServidorDB", "CertificadoServidor", teste::ParTlsTeste().Impressao);
    dat.Salvar();
  }
  respostas.push_back({"DEMO", "OPERADOR", kSenha});
  NovoCliente();
  EXPECT_FALSE(dm->VerificarUsuario(1));
  EXPECT_EQ(caixas,
            std::vector<std::string>{"Não foi possível estabelecer uma conexão com o servidor! Tente novamente!"});
  EXPECT_TRUE(dm->EncerramentoPedido());
}

// A server the client does not trust, or one that speaks TLS to a client set for plain TCP: the
// login box says why, and the program ends instead of asking for the password again.
TEST_F(Sessao, ServidorRecusadoPeloTlsDizPorQue) {
  std::string outra = "00";
  for (int i = 1; i < 32; ++i) outra += ":00";
  struct Caso {
    const char *chave, *valor, *motivo;
  };
  for (const Caso& c :
       {Caso{"CertificadoServidor", outra.c_str(), "TLS: the server's certificate is not the trusted one"},
        Caso{"SemTLS", "T", "the server speaks TLS and this client is set for plain TCP"}}) {
    {
      plataforma::config::ArquivoIni dat(ArquivoCliente());
      dat.GravarTexto("ServidorDB", c.chave, c.valor);
      dat.Salvar();
    }
    respostas.push_back({"DEMO", "OPERADOR", kSenha});
    caixas.clear();
    NovoCliente();
    EXPECT_FALSE(dm->VerificarUsuario(1)) << c.chave;
    ASSERT_EQ(caixas.size(), 1u) << c.chave;
    EXPECT_EQ(caixas[0].rfind("Não foi possível estabelecer uma conexão com o servidor! Tente novamente!\n\n", 0), 0u)
        << caixas[0];
    EXPECT_NE(caixas[0].find(c.motivo), std::string::npos) << caixas[0];
    EXPECT_TRUE(dm->EncerramentoPedido()) << c.chave;
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("ServidorDB", "CertificadoServidor", teste::ParTlsTeste().Impressao);
    dat.GravarTexto("ServidorDB", "SemTLS", "F");
    dat.Salvar();
  }
}

TEST_F(Sessao, ErroAoCarregarASessaoMostraOTextoEEncerra) {
  // The map pages' icon folder cannot be made: a file stands in its place.
  std::filesystem::create_directories(pasta / "paginas_sem_imagens");
  std::ofstream(pasta / "paginas_sem_imagens" / "imagens") << "x";
  {
    plataforma::config::ArquivoIni dat(ArquivoCliente());
    dat.GravarTexto("WebGoogle", "Host", (pasta / "paginas_sem_imagens").string());
    dat.Salvar();
  }
  EXPECT_FALSE(EntrarComo("OPERADOR"));
  ASSERT_EQ(caixas.size(), 1u);
  EXPECT_NE(caixas[0].find("imagens"), std::string::npos) << caixas[0];
  EXPECT_TRUE(dm->EncerramentoPedido());
  EXPECT_FALSE(dm->Logado());
}

// An administrator of its own whose stored password is shorter than the client's minimum.
class NucleoSenhaCurta : public Nucleo {
protected:
  const char* Nome() const override { return "cli_senha_curta"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override { Executar(ComandoUsuario(9720, "CURTA", 1, 1, Hash("abcd"))); }
};
TESTE_CLI_COMPARTILHADA(NucleoSenhaCurta);

TEST_F(NucleoSenhaCurta, SenhaCurtaObrigaATroca) {
  ASSERT_EQ(Hash(kSenha), kHash);
  struct Caso {
    std::string usuario, senha, trocaPedida;
  };
  for (const auto& c : std::vector<Caso>{{"CURTA", "abcd", "abcd"}, {"OPERADOR", kSenha, ""}}) {
    caixas.clear();
    std::string pedida;
    respostas.push_back({"DEMO", c.usuario, c.senha});
    NovoCliente();
    dm->TrocarSenhaObrigatoria = [&](const std::string& s) { pedida = s; };
    ASSERT_TRUE(dm->VerificarUsuario(1)) << c.usuario;
    EXPECT_EQ(pedida, c.trocaPedida);
    if (c.trocaPedida.empty())
      EXPECT_TRUE(caixas.empty());
    else
      EXPECT_EQ(caixas,
                std::vector<std::string>{"É necessário alterar a senha!\rA senha deve ter no mínimo 5 caracteres!"});
  }
}

// ---------------------------------------------------------------- server choice

class NomesStub : public ServidorNomes_Intf::TServidorNomes_Base {
public:
  explicit NomesStub(std::vector<std::tuple<std::string, std::string, int>> lista) : fLista(std::move(lista)) {}
  std::unique_ptr<ServidorNomes_Intf::ArrayServidor> GetServidoresDisponiveisPorRede(const std::string&) override {
    auto r = std::make_unique<ServidorNomes_Intf::ArrayServidor>();
    for (const auto& [nome, ip, p] : fLista) {
      auto& s = r->Add();
      s.Nome = nome;
      auto& e = s.GetEnderecos().Add();
      e.IP = ip;
      e.Porta = p;
    }
    return r;
  }
  // Nothing newer to download: the start's self-update finds the client up to date.
  bool GetTamanhoAtualizacaoDisponivel(const std::string&, const std::string&) override { return false; }

private:
  std::vector<std::tuple<std::string, std::string, int>> fLista;
};

class NucleoNomes : public Nucleo {
protected:
  const char* Nome() const override { return "cli_nomes"; }
  bool PonteCompartilhada() const override { return true; }
  void ConfigurarCliente(plataforma::config::ArquivoIni& dat) override {
    portaNomes = static_cast<uint16_t>(teste::PortaLivre());
    dat.GravarTexto("ServidorNomes", "Utiliza", "S");
    dat.GravarTexto("ServidorNomes", "PrimarioIP", "127.0.0.1");
    dat.GravarTexto("ServidorNomes", "PrimarioPorta", std::to_string(portaNomes));
    dat.GravarTexto("ServidorNomes", "CertificadoServidor", teste::ParTlsTeste().Impressao);
    dat.ApagarSecao("ServidorDB");
    // Where the server is comes from the name service; whom to trust stays the client's own.
    dat.GravarTexto("ServidorDB", "CertificadoServidor", teste::ParTlsTeste().Impressao);
    // The translations are there already (a missing one is fetched without asking).
    for (const char* t : {"traducao_es.zip", "traducao_en.zip"}) std::ofstream(pasta / "cliente" / t) << "zip";
  }
  void IniciarNomes(std::vector<std::tuple<std::string, std::string, int>> lista) {
    remoto::ConfigServidor c;
    c.Endereco = "127.0.0.1";
    c.Porta = portaNomes;
    c.PermitirSemSessao = true;
    c.Tls = teste::TlsServidorTeste();
    nomes = std::make_unique<remoto::Servidor>(c);
    ServidorNomes_Intf::TServidorNomes_Invoker::Registrar(*nomes,
                                                          ServidorNomes_Intf::TServidorNomes_Invoker::FabricaSimples(
                                                              [lista] { return std::make_shared<NomesStub>(lista); }));
    nomes->Iniciar();
  }
  uint16_t portaNomes = 0;
  std::unique_ptr<remoto::Servidor> nomes;
};

TESTE_CLI_COMPARTILHADA(NucleoNomes);

TEST_F(NucleoNomes, EntraPeloUltimoServidorDBDaLista) {
  const int nada = teste::PortaLivre();
  ASSERT_NO_FATAL_FAILURE(IniciarNomes({{"ServidorDB", "127.0.0.2", nada},
                                        {"ServidorTunel", "127.0.0.3", 739},
                                        {"ServidorDB", "127.0.0.1", porta},
                                        {"servidordb", "127.0.0.4", 1}}));
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  EXPECT_EQ(dm->HostServidor(), "127.0.0.1");
  EXPECT_EQ(dm->PortaServidor(), porta);
  ASSERT_FALSE(paineis.empty());
  EXPECT_EQ(paineis.back(), "Servidor: 127.0.0.1");
}

TEST_F(NucleoNomes, ServicoDeNomesForaMantemOEnderecoPadrao) {
  NovoCliente();
  EXPECT_EQ(dm->HostServidor(), "localhost");
  EXPECT_EQ(dm->PortaServidor(), 10103);
}

// ---------------------------------------------------------------- session and events

// The client reaches the process's one server through a relay the test closes and opens again;
// the reconnection's access rows are counted on a user of its own.
class NucleoRele : public Nucleo {
protected:
  const char* Nome() const override { return "cli_rele"; }
  bool PonteCompartilhada() const override { return true; }
  bool ClientePorRele() const override { return true; }
  static constexpr int kRele = 9730;
  void PrepararBanco() override { Executar(ComandoUsuario(kRele, "RELE", 2)); }
};
TESTE_CLI_COMPARTILHADA(NucleoRele);

TEST_F(NucleoRele, ServidorForaDoArReconectaERecriaASessao) {
  ASSERT_TRUE(EntrarComo("RELE"));
  rele->Fechar();
  ASSERT_TRUE(EsperarQt([&] {
    return std::find(paineis.begin(), paineis.end(), "Servidor: Erro ao conectar no servidor: 127.0.0.1") !=
           paineis.end();
  }));
  // The wait repeats while the server cannot be reached.
  ASSERT_TRUE(EsperarQt([&] { return esperas >= 2; }));
  EXPECT_EQ(telasFechadas, 0);
  rele->Abrir();
  ASSERT_TRUE(EsperarQt([&] { return telasFechadas == 1; }, 60s));
  EXPECT_TRUE(EsperarQt([&] { return paineis.back() == "Servidor: 127.0.0.1"; }));
  // The session is usable again; every access row carries the address once, the user record
  // keeps its plain name.
  EXPECT_NO_THROW(dm->ServiceLogin().Ping());
  const auto linhas =
      Texto(fmt::format("SELECT INFORMACOES_ACESSO FROM USUARIOS_ACESSO WHERE CODIGO_USUARIO = {}", kRele));
  EXPECT_EQ(std::count(linhas.begin(), linhas.end(), ','), 1) << linhas;
  EXPECT_EQ(std::count(linhas.begin(), linhas.end(), '%'), 0) << linhas;
  EXPECT_EQ(dm->UsuarioLogado()->NomeUsuario, "RELE");
}

// A restarted PonteCliente knows the client's earlier login: the session comes back by itself.
// The test stops and starts its server: one of its own.
TEST_F(Nucleo, PonteReiniciadaRecriaASessao) {
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  ponte->Parar();
  ASSERT_TRUE(EsperarQt([&] { return esperas >= 1; }));
  ponte->Iniciar();
  ASSERT_TRUE(EsperarQt([&] { return telasFechadas == 1; }, 60s));
  EXPECT_NO_THROW(dm->ServiceLogin().Ping());
  EXPECT_EQ(dm->UsuarioLogado()->NomeUsuario, "OPERADOR");
}

TEST_F(NucleoRele, EncerrarNaEsperaPerguntaESoNoSimParaAsTentativas) {
  passosReconexao = 100000;  // the wait lasts until the button ends it
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  // Clicks "Encerrar" of the wait whenever it can be clicked: first answered No, then Yes.
  int cliques = 0, encerradosNoPrimeiro = -1;
  QTimer vigia;
  vigia.setInterval(5);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    for (auto* w : QApplication::topLevelWidgets()) {
      if (w->objectName() != "frmAguardeReconexao" || !w->isVisible()) continue;
      auto* b = w->findChild<QPushButton*>("btnCancelar");
      if (!b || !b->isEnabled()) continue;
      resposta = cliques == 0 ? 0 : 1;
      ++cliques;
      b->click();
      if (cliques == 1) encerradosNoPrimeiro = encerrarPedidos;
      return;
    }
  });
  vigia.start();
  rele->Fechar();
  ASSERT_TRUE(EsperarQt([&] { return encerrarPedidos == 1; }))
      << "clicks " << cliques << ", waits " << esperas << ", panels " << paineis.size() << ", boxes " << caixas.size();
  vigia.stop();
  EXPECT_EQ(encerradosNoPrimeiro, 0) << "No lets the wait go on";
  EXPECT_EQ(cliques, 2);
  EXPECT_EQ(caixas, std::vector<std::string>(2, "Realmente deseja encerrar a aplicação?"));
  // The reconnection stops without a further attempt, even with the server back.
  rele->Abrir();
  EXPECT_FALSE(dm->ReconexaoAgendada());
  EXPECT_EQ(esperas, 1);
  EXPECT_EQ(telasFechadas, 0);
}

TEST_F(Sessao, SegundoLoginDoMesmoUsuarioEncerraOCliente) {
  ASSERT_TRUE(EntrarComo("SEGUNDO"));
  remoto::Canal outro({.Host = "127.0.0.1", .Porta = porta, .TempoLimite = 20s, .Tls = teste::TlsTeste()});
  sdb::TServiceLogin_Proxy login(outro);
  ASSERT_NE(login.Login("SEGUNDO%127.0.0.9 - outro", kSenha, "DEMO"), nullptr);
  ASSERT_TRUE(EsperarQt([&] { return !encerramentos.empty(); }));
  EXPECT_EQ(encerramentos.front(), "Você foi desconectado porque foi identificada outra conexão para este usuário!");
}

// A pump that records what reaches it.
struct BombaGravadora : cliente::IBombaEventosVeiculos {
  std::atomic<int> periodicos{0}, listas{0}, mensagens{0};
  void AoAlterarDadosOperacao() override {}
  void AoAlterarStatusAlarme(const sdb::ListaAlarmesNovos*) override {}
  void AoAtualizarComandos(const sdb::ListaNovasPendencias*) override {}
  void AoAtualizarListaStatusVeiculo(const sdb::ListaStatusVeiculo*) override {}
  void AoAtualizarPlanos() override {}
  void AoAtualizarSetor(const sdb::TListaSetores*) override {}
  void AoAtualizarStatusVeiculo(const sdb::TStatusVeiculo*) override {}
  void AoFinalizarSetor(const sdb::TListaSetores*) override {}
  void AoIniciarSetor(const sdb::TListaSetores*) override {}
  void AoReceberAlarmes(const sdb::ListaAlarmesPendentes*) override {}
  void AoReceberListaPeriodicos(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico* l) override {
    listas += l ? 1 : 0;
  }
  void AoReceberMensagem(const sdb::ListaMensagens* m) override { mensagens += m ? m->GetCount() : 0; }
  void AoReceberPeriodicos(const TipoGeoReferenciamento_Intf::TPontoPeriodico*) override { ++periodicos; }
  void AoTratarMsg(const DataAbstract_Intf::StringArray*) override {}
  void AoAbrirSetor(const sdb::TListaSetores*) override {}
  void AoReceberNovaExportacao() override {}
  void AoAtualizarCumprimentoSetores(const sdb::TListaSetoresCumprimentoPacman*) override {}
  void AoAtualizarParciaisSetores(const sdb::TListaParciais*) override {}
};

TEST_F(Sessao, EventosDeRastreamentoVaoABombaOuSaoDescartados) {
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  dm->RegistrarEventoRastreamento();
  auto sessao = ponte->Dm().ServidorRemoto()->Sessoes().Procurar(dm->CanalTCP_DB().ClientId(), false);
  ASSERT_TRUE(sessao);
  auto enviar = [&] {
    sdb::TEventosRastreamento_Writer w(ponte->Dm().ServidorRemoto()->Eventos());
    w.SessionList = {sessao->Id()};
    TipoGeoReferenciamento_Intf::TPontoPeriodico p;
    p.CodigoVeiculo = 1;
    w.AoReceberPeriodicos("", &p);
  };
  // No pump: dropped, and the client carries on.
  enviar();
  ASSERT_TRUE(EsperarQt([&] { return dm->EventosEntregues() == 1; }));
  // An event the client does not know is ignored.
  {
    struct Escritor : remoto::EscritorEventos {
      using remoto::EscritorEventos::EscritorEventos;
      void Enviar(const std::string& evento) {
        remoto::EscritorValores v;
        Armazenar("", evento, v);
      }
    } w(ponte->Dm().ServidorRemoto()->Eventos(), "ServidorDataBase", "EventosRastreamento");
    w.SessionList = {sessao->Id()};
    w.Enviar("AoEventoQueNaoExiste");
  }
  auto bomba = std::make_shared<BombaGravadora>();
  dm->DefinirBombaEventos(bomba);
  enviar();
  ASSERT_TRUE(EsperarQt([&] { return bomba->periodicos == 1; }));
  EXPECT_NO_THROW(dm->ServiceLogin().Ping());
}

TEST_F(Sessao, SessaoDestruidaPeloServidorEncerraSemReconectar) {
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  auto sessao = ponte->Dm().ServidorRemoto()->Sessoes().Procurar(dm->CanalTCP_DB().ClientId(), false);
  ASSERT_TRUE(sessao);
  sdb::TEventoLogin_Writer w(ponte->Dm().ServidorRemoto()->Eventos());
  w.SessionList = {sessao->Id()};
  w.AoDestruirSessao("", "Sessão encerrada pelo administrador");
  ASSERT_TRUE(EsperarQt([&] { return !encerramentos.empty(); }));
  EXPECT_EQ(encerramentos.front(), "Sessão encerrada pelo administrador");
  EXPECT_TRUE(EsperarQt([&] { return !dm->CanalTCP_DB().Conectado(); }));
  // The channel went down without a reconnection being scheduled.
  QCoreApplication::processEvents();
  EXPECT_FALSE(dm->ReconexaoAgendada());
  EXPECT_EQ(esperas, 0);
}

TEST_F(Sessao, ErroDeRedeNoLacoDesligaOCanalOutrosSoVaoAoLog) {
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  ASSERT_TRUE(dm->CanalTCP_DB().Conectado());
  dm->TratarExcecao(Exception("outro erro"));
  EXPECT_TRUE(dm->CanalTCP_DB().Conectado());
  dm->TratarExcecao(ERONetworkError("Connection Closed Gracefully."));
  EXPECT_FALSE(dm->CanalTCP_DB().Conectado());
  // The logo of a company without one: none, and no error.
  EXPECT_NO_THROW(EXPECT_FALSE(dm->CarregarLogoEmpresa().has_value()));
}

class NucleoChat : public Nucleo {
protected:
  const char* Nome() const override { return "cli_chat"; }
  bool PonteCompartilhada() const override { return true; }
  static constexpr int kTipoChat = 9740;
  // A user of its own follows the demonstration group (vehicles 1 to 100) and his type sees the
  // chat (functionalities 221 and 223).
  void PrepararBanco() override {
    auto lote = ComandosTipoUsuario(kTipoChat, "CHAT", 1);
    lote.push_back(ComandoUsuario(9741, "CHAT", kTipoChat));
    ExecutarLote(texto, lote);
    Executar(
        "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
        "VALUES (900, 9741, 1) MATCHING (CODIGO)");
    for (int c : {221, 223}) {
      Executar(
          fmt::format("UPDATE OR INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, POSICAO, TIPOMENU, "
                      "APAGADO) VALUES ({0}, 9000, 'Chat {0}', {0}, 9, 'F', 'F') MATCHING (CODIGO)",
                      c));
    }
    Executar(
        fmt::format("UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES ({}, 221) "
                    "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
                    kTipoChat));
  }
  // Messages for vehicles 1 and 500 (outside every group), handed in on a thread of its own as
  // the event receiver does; answers how many reached the pump.
  int Entregar(BombaGravadora& bomba) {
    sdb::ListaMensagens l;
    l.Add().CodigoVeiculo = 1;
    l.Add().CodigoVeiculo = 500;
    const int antes = bomba.mensagens;
    std::thread([&] { dm->AoReceberMensagem(&l); }).join();
    return bomba.mensagens - antes;
  }
};

TESTE_CLI_COMPARTILHADA(NucleoChat);

TEST_F(NucleoChat, MensagensSoDosVeiculosDoUsuarioComAsDuasFuncionalidades) {
  ASSERT_TRUE(EntrarComo("CHAT"));
  auto bomba = std::make_shared<BombaGravadora>();
  dm->DefinirBombaEventos(bomba);
  dm->TelaRastreamentoGeralAberta = true;
  // 221 without 223: nothing.
  EXPECT_EQ(Entregar(*bomba), 0);
  Executar(
      fmt::format("UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES ({}, 223) "
                  "MATCHING (CODIGOTIPOUSUARIO, CODIGOPERFIL)",
                  kTipoChat));
  dm->RecarregarPermissoes();
  EXPECT_EQ(Entregar(*bomba), 1);
  // Neither tracking screen open: nothing is looked up or handed on.
  dm->TelaRastreamentoGeralAberta = false;
  EXPECT_EQ(Entregar(*bomba), 0);
}

TEST(BombaEventos, FeitaPelaFabricaAoIniciar) {
  const auto pasta = teste::PastaTemporaria("cli_bomba");
  cliente::TOpcoesDM o;
  o.ArquivoConfiguracao = pasta / "CentralFrota.dat";
  o.PastaPrograma = pasta;
  int feitas = 0;
  auto bomba = std::make_shared<BombaGravadora>();
  o.CriarBomba = [&](cliente::TdmPrincipal&) {
    ++feitas;
    return bomba;
  };
  cliente::TdmPrincipal dm(o);
  dm.Iniciar();
  EXPECT_EQ(feitas, 1);
  TipoGeoReferenciamento_Intf::TPontoPeriodico p;
  dm.AoReceberPeriodicos(&p);
  EXPECT_EQ(bomba->periodicos, 1);
}

TEST(VeiculosEmRastreamento, AdicionarDuasVezesRemoverUmaVez) {
  auto dm = ModuloSemServidor(teste::PastaTemporaria("cli_veiculos"));
  EXPECT_FALSE(dm->VeiculoEmRastreamento(7));
  dm->AdicionarVeiculoEmRastreamento(7);
  dm->AdicionarVeiculoEmRastreamento(7);
  dm->AdicionarVeiculoEmRastreamento(8);
  EXPECT_TRUE(dm->VeiculoEmRastreamento(7));
  dm->RemoverVeiculoEmRastreamento(7);
  EXPECT_FALSE(dm->VeiculoEmRastreamento(7));
  EXPECT_TRUE(dm->VeiculoEmRastreamento(8));
}

}  // namespace

int main(int argc, char** argv) {
  // Test discovery runs without the test's environment: never look for a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
