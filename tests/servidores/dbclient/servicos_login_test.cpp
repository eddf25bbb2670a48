// The login service over loopback TCP on a database of the local Firebird server: logins and
// their access rows, the newer login that wins, logout, session re-creation with and without the
// proof of the original login, tracking events, the IP line and the permission edits.
#include "tests/servidores/dbclient/servicos_suporte.h"

#include "servidores/dbclient/servicos/ServiceLogin_Impl.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"

#include <asio.hpp>

#include <filesystem>
#include <fstream>
#include <functional>

namespace teste_srv {
namespace {

TEST(ServicoLoginTexto, UsuarioEInformacaoDeAcessoSeparadosNoPrimeiroPorCento) {
  struct Caso {
    std::string texto, nome, informacoes;
  };
  for (const Caso& c : std::vector<Caso>{{"OPERADOR1%ESTACAO7", "OPERADOR1", "ESTACAO7"},
                                         {"ANA%127.0.0.9 - pc%1", "ANA", "127.0.0.9 - pc%1"},
                                         {"OPERADOR1", "", ""},
                                         {"%X", "", "X"}}) {
    std::string nome, info;
    dbclient::SepararUsuario(c.texto, nome, info);
    EXPECT_EQ(nome, c.nome) << c.texto;
    EXPECT_EQ(info, c.informacoes) << c.texto;
  }
}

TEST(ServicoLoginTexto, LinhaSeguraSemControlesECortadaEmDuzentosCaracteres) {
  EXPECT_EQ(dbclient::LinhaSegura("IP : 127.0.0.1\r\nFALSO LOGIN OK\x1b[0m"), "IP : 127.0.0.1  FALSO LOGIN OK [0m");
  EXPECT_EQ(dbclient::LinhaSegura(std::string(300, 'a')).size(), 200u);
  // 250 two-byte characters: 200 whole characters are kept, none cut in half.
  std::string acentos;
  for (int i = 0; i < 250; ++i) acentos += "ç";
  EXPECT_EQ(dbclient::LinhaSegura(acentos).size(), 400u);
}

class ServicoLogin : public Servicos {};

TEST_F(ServicoLogin, EntraComInformacaoDeAcessoEGravaALinhaDeAcesso) {
  auto& c = NovoCliente();
  auto u = c.Entrar("OPERADOR1%ESTACAO7", "EMPRESA1");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->CodigoUsuario, 1);
  EXPECT_EQ(u->CodigoEmpresa, 1);
  EXPECT_EQ(u->NivelAcesso, 2);
  EXPECT_EQ(u->NomeEmpresa, "EMPRESA UM");
  EXPECT_EQ(u->SenhaDatasul, "");  // the ERP password never goes back
  EXPECT_EQ(Texto("SELECT INFORMACOES_ACESSO FROM USUARIOS_ACESSO WHERE CODIGO_USUARIO = 1"), "ESTACAO7");
  EXPECT_EQ(Texto("SELECT DATAHORA_LOGOUT FROM USUARIOS_ACESSO WHERE CODIGO_USUARIO = 1"), "<null>");
  auto s = SessaoDe(c);
  ASSERT_TRUE(s);
  EXPECT_TRUE(dm->ValidarSessao(s.get()));
  EXPECT_EQ(dm->LerSessaoInteiro(s.get(), "CODIGOUSUARIO", 0), 1);
  EXPECT_EQ(dm->LerSessaoInteiro(s.get(), "NIVELACESSO", -1), 2);
  EXPECT_EQ(s->Valor("EventoRastreamento").Texto(), dm->LerSessao(s.get(), "EventoRastreamento"));
  EXPECT_FALSE(s->Valor("EventoRastreamento").Booleano());
}

// Whether the user's company is the operating company comes with the login, from the server's
// setting (read at each login), never from the company's name.
TEST_F(ServicoLogin, EmpresaOperadoraPeloAjusteDoServidor) {
  struct Caso {
    int operadora;  // [ConsultaSQL] EmpresaOperadora; 0: not written (the default, 1)
    const char *usuario, *apelido;
    bool esperado;
  } casos[] = {{0, "ADMIN1%E", "EMPRESA1", true},
               {0, "OPERADOR1%E", "EMPRESA1", true},
               {0, "OUTRO%E", "EMPRESA2", false},
               {2, "ADMIN1%E", "EMPRESA1", false},
               {2, "OUTRO%E", "EMPRESA2", true}};
  for (const auto& k : casos) {
    if (k.operadora) {
      plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
      dat.GravarTexto("ConsultaSQL", "EmpresaOperadora", std::to_string(k.operadora));
      dat.Salvar();
    }
    auto& c = NovoCliente();
    auto u = c.Entrar(k.usuario, k.apelido);
    ASSERT_TRUE(u) << k.usuario;
    EXPECT_EQ(u->EmpresaOperadora, k.esperado) << k.usuario << " with setting " << k.operadora;
  }
}

TEST_F(ServicoLogin, RecusasDestroemASessaoSemLinhaDeAcesso) {
  struct Caso {
    std::string usuario, apelido, senha;
  };
  for (const Caso& k : std::vector<Caso>{{"OPERADOR1", "EMPRESA1", kSenha},         // no "%": no name
                                         {"OPERADOR1%E", "EMPRESA1", "senha ção"},  // case differs
                                         {"OPERADOR1%E", "EMPRESA1", "Senha Cao"},  // another password
                                         {"OPERADOR1%E", "EMPRESA2", kSenha},       // another company
                                         {"OPERADOR1%E", "", kSenha},               // no nickname
                                         {"NINGUEM%E", "EMPRESA1", kSenha}}) {      // unknown user
    auto& c = NovoCliente();
    EXPECT_FALSE(c.Entrar(k.usuario, k.apelido, k.senha)) << k.usuario << " " << k.senha;
    EXPECT_FALSE(SessaoDe(c)) << k.usuario << " " << k.senha;
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM USUARIOS_ACESSO"), "0");
  EXPECT_EQ(Contar("Algum dos parametro obrigat"), 2u);
}

TEST_F(ServicoLogin, SegundoLoginDerrubaOPrimeiroEFechaSuaLinha) {
  auto& primeiro = NovoCliente();
  ASSERT_TRUE(primeiro.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  auto& segundo = NovoCliente();
  ASSERT_TRUE(segundo.Entrar("OPERADOR1%PC2", "EMPRESA1"));
  EXPECT_TRUE(teste::Esperar([&] { return primeiro.desconectado.load() == 1; }));
  EXPECT_FALSE(SessaoDe(primeiro));
  EXPECT_TRUE(SessaoDe(segundo));
  EXPECT_EQ(segundo.desconectado.load(), 0);
  EXPECT_TRUE(teste::Esperar([&] {
    return Texto(
               "SELECT COUNT(*) FROM USUARIOS_ACESSO WHERE INFORMACOES_ACESSO = 'PC1' AND DATAHORA_LOGOUT IS NOT "
               "NULL") == "1";
  }));
  EXPECT_EQ(Texto("SELECT DATAHORA_LOGOUT FROM USUARIOS_ACESSO WHERE INFORMACOES_ACESSO = 'PC2'"), "<null>");
}

TEST_F(ServicoLogin, LogoutDuasVezesGravaUmaVez) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  c.login.Logout();
  EXPECT_FALSE(SessaoDe(c));
  const std::string saida = Texto("SELECT DATAHORA_LOGOUT FROM USUARIOS_ACESSO WHERE CODIGO_USUARIO = 1");
  EXPECT_NE(saida, "<null>");
  c.login.Logout();  // a new session that never logged in
  EXPECT_EQ(Texto("SELECT DATAHORA_LOGOUT FROM USUARIOS_ACESSO WHERE CODIGO_USUARIO = 1"), saida);
  EXPECT_EQ(Contar("Sessao Zerada - Usu"), 1u);
}

TEST_F(ServicoLogin, ReCriaSessaoSoComAProvaDoLoginOriginal) {
  auto& c = NovoCliente();
  auto u = c.Entrar("OPERADOR1%PC1", "EMPRESA1");
  ASSERT_TRUE(u);
  // The server loses the session (as after its time-out).
  dm->ServidorRemoto()->Sessoes().Remover(c.canal.ClientId());
  ASSERT_FALSE(SessaoDe(c));

  // Another client holding the same user record proves nothing.
  auto& intruso = NovoCliente();
  EXPECT_FALSE(intruso.login.ReCriaSessao(u.get()));
  EXPECT_FALSE(dm->ValidarSessao(SessaoDe(intruso).get()));
  // A record of another user, from the right client, neither.
  auto outro = std::make_unique<sdb::TUsuarioLogado>();
  outro->Assign(*u);
  outro->CodigoUsuario = 2;
  outro->CodigoTipoUsuario = 1;
  EXPECT_FALSE(c.login.ReCriaSessao(outro.get()));
  EXPECT_FALSE(c.login.ReCriaSessao(nullptr));

  u->NomeUsuario = "OPERADOR1%PC1 - reconexao";
  EXPECT_TRUE(c.login.ReCriaSessao(u.get()));
  auto s = SessaoDe(c);
  ASSERT_TRUE(dm->ValidarSessao(s.get()));
  EXPECT_EQ(dm->LerSessaoInteiro(s.get(), "NIVELACESSO", -1), 2);
  EXPECT_EQ(Texto("SELECT INFORMACOES_ACESSO FROM USUARIOS_ACESSO ORDER BY DATAHORA_LOGIN"), "PC1,PC1 - reconexao");
  // The session works: a call that needs a logged session is served.
  EXPECT_TRUE(c.db.GetGruposControle(99));

  // A user deleted meanwhile cannot come back.
  dm->ServidorRemoto()->Sessoes().Remover(c.canal.ClientId());
  Executar("UPDATE USUARIOS SET APAGADO = 'T' WHERE CODIGO = 1");
  EXPECT_FALSE(c.login.ReCriaSessao(u.get()));
}

TEST_F(ServicoLogin, ReCriaSessaoRecusadaDepoisDoLogoutOuDeUmLoginMaisNovo) {
  auto& c = NovoCliente();
  auto u = c.Entrar("OPERADOR1%PC1", "EMPRESA1");
  ASSERT_TRUE(u);
  c.login.Logout();
  EXPECT_FALSE(c.login.ReCriaSessao(u.get()));

  auto& a = NovoCliente();
  auto ua = a.Entrar("OPERADOR1%PC1", "EMPRESA1");
  ASSERT_TRUE(ua);
  auto& b = NovoCliente();
  ASSERT_TRUE(b.Entrar("OPERADOR1%PC2", "EMPRESA1"));
  EXPECT_FALSE(a.login.ReCriaSessao(ua.get()));  // the newer login won
}

// A user the administrator disconnected stays out, whichever way he was disconnected: the
// database service's operation or the server window's command.
TEST_F(ServicoLogin, ReCriaSessaoRecusadaDepoisDeDesconectadoPeloAdministrador) {
  const std::function<void(Cliente & admin)> desconectar[] = {
      [](Cliente& admin) { EXPECT_TRUE(admin.db.DesconectarUsuario("Saia", 1)); },
      [this](Cliente&) { dm->DesconectarUsuario("Saia", 1); },
  };
  auto& admin = NovoCliente();
  ASSERT_TRUE(admin.Entrar("ADMIN1%PC9", "EMPRESA1"));
  for (const auto& d : desconectar) {
    auto& c = NovoCliente();
    auto u = c.Entrar("OPERADOR1%PC1", "EMPRESA1");
    ASSERT_TRUE(u);
    d(admin);
    ASSERT_TRUE(teste::Esperar([&] { return !SessaoDe(c); }));
    EXPECT_FALSE(c.login.ReCriaSessao(u.get()));
    EXPECT_FALSE(dm->ValidarSessao(SessaoDe(c).get()));
    EXPECT_THROW(c.db.GetGruposControle(99), std::exception);
  }
  // The administrator's own session was never touched.
  EXPECT_TRUE(admin.db.GetGruposControle(99));
}

class ServicoLoginProvaVencida : public Servicos {
protected:
  dbclient::TOpcoesServicos OpcoesServicos() const override { return {.ValidadeRetomada = std::chrono::minutes(0)}; }
};

TEST_F(ServicoLoginProvaVencida, ReCriaSessaoRecusadaDepoisDaValidade) {
  auto& c = NovoCliente();
  auto u = c.Entrar("OPERADOR1%PC1", "EMPRESA1");
  ASSERT_TRUE(u);
  dm->ServidorRemoto()->Sessoes().Remover(c.canal.ClientId());
  EXPECT_FALSE(c.login.ReCriaSessao(u.get()));
}

// The error text a call raises ("" when it returns).
std::string ErroDe(const std::function<void()>& chamada) {
  try {
    chamada();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

TEST_F(ServicoLogin, EventoRastreamentoTimeOutEPing) {
  auto& c = NovoCliente();
  c.login.TimeOutSessao();  // opens a session that never logged in
  auto timeOut = [&] {
    double x = 0;
    SessaoDe(c)->Valor("TimeOut").ComoNumero(x);
    return x;
  };
  SessaoDe(c)->DefinirValor("TimeOut", contrato::Variant::DeDataHora(1.0));
  c.login.TimeOutSessao();  // not renewed
  EXPECT_EQ(timeOut(), 1.0);
  // Nor registered: the frame refuses it before the operation runs (no line of its own).
  EXPECT_EQ(ErroDe([&] { c.login.EventoRastreamento(true); }), dbclient::kSessaoReiniciada);
  EXPECT_EQ(Contar("EventoRastreamento: Sess"), 0u);
  EXPECT_EQ(Contar("O Validada ["), 2u);  // "NÃO Validada"
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  c.login.EventoRastreamento(true);
  EXPECT_TRUE(SessaoDe(c)->Valor("EventoRastreamento").Booleano());
  c.login.EventoRastreamento(false);
  EXPECT_FALSE(SessaoDe(c)->Valor("EventoRastreamento").Booleano());
  SessaoDe(c)->DefinirValor("TimeOut", contrato::Variant::DeDataHora(1.0));
  c.login.TimeOutSessao();
  EXPECT_GT(timeOut(), 40000.0);
  EXPECT_GT(c.login.Ping(), 40000.0);
}

TEST_F(ServicoLogin, GravarIPUmaLinhaSemControles) {
  auto& c = NovoCliente();
  c.login.TimeOutSessao();
  // No logged session: refused by the frame, nothing written.
  EXPECT_EQ(ErroDe([&] { c.login.GravarIP("Empresa : X - IP : 1.2.3.4"); }), dbclient::kSessaoReiniciada);
  EXPECT_EQ(Contar("GravarIP: Sess"), 0u);
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  EXPECT_TRUE(c.login.GravarIP("Empresa : EMPRESA1 - IP : 127.0.0.1\r\nLOGIN[FALSO].SenhaOK"));
  const std::string l = Logs();
  EXPECT_NE(l.find("Empresa : EMPRESA1 - IP : 127.0.0.1  LOGIN[FALSO].SenhaOK"), std::string::npos);
  EXPECT_EQ(l.find("\nLOGIN[FALSO]"), std::string::npos);
}

// Company 2 is the operating company: its administrator OUTRO edits every company's types, the
// administrator of company 1 only his own company's.
class ServicoLoginPermissoes : public Servicos {
protected:
  void ConfigurarServidor(plataforma::config::ArquivoIni& dat) override {
    dat.GravarTexto("ConsultaSQL", "EmpresaOperadora", "2");
  }
};

TEST_F(ServicoLoginPermissoes, PermissoesSoPorAdministradorEDaPropriaEmpresaOuDaOperadora) {
  Executar("INSERT INTO PERFIL (CODIGO, DESCRICAO, APAGADO) VALUES (900, 'MENU', 'F')");
  auto& operador = NovoCliente();
  operador.login.TimeOutSessao();
  // Not logged in: refused by the frame before the operation runs.
  EXPECT_EQ(ErroDe([&] { operador.login.IncluirPermissao(900, 2); }), dbclient::kSessaoReiniciada);
  ASSERT_TRUE(operador.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  // A plain user: refused by the rights map before the operation runs.
  try {
    operador.login.IncluirPermissao(900, 2);
    ADD_FAILURE() << "a plain user changed permissions";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Usuário sem permissão para esta operação.");
  }
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM PERMISSOES WHERE CODIGOPERFIL = 900"), "0");
  EXPECT_EQ(Contar("IncluirPermissao: usu"), 1u);  // the rights map's refusal, logged once
  EXPECT_EQ(Contar("Permissao.Insert: Sess"), 0u);

  auto& admin = NovoCliente();
  ASSERT_TRUE(admin.Entrar("ADMIN1%PC2", "EMPRESA1"));
  admin.login.IncluirPermissao(900, 3);  // a type of company 2: refused
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM PERMISSOES WHERE CODIGOPERFIL = 900"), "0");
  admin.login.IncluirPermissao(900, 2);
  EXPECT_EQ(Texto("SELECT CODIGOTIPOUSUARIO FROM PERMISSOES WHERE CODIGOPERFIL = 900"), "2");
  admin.login.ExcluirPermissao(900, 2);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM PERMISSOES WHERE CODIGOPERFIL = 900"), "0");
  EXPECT_EQ(Contar("Permissao.Insert (900, 3): tipo de usu"), 1u);

  // The operating company's administrator: company 1's type, in and out.
  auto& operadora = NovoCliente();
  ASSERT_TRUE(operadora.Entrar("OUTRO%PC3", "EMPRESA2"));
  operadora.login.IncluirPermissao(900, 2);
  EXPECT_EQ(Texto("SELECT CODIGOTIPOUSUARIO FROM PERMISSOES WHERE CODIGOPERFIL = 900"), "2");
  operadora.login.ExcluirPermissao(900, 2);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM PERMISSOES WHERE CODIGOPERFIL = 900"), "0");
  // Still not a deleted type.
  Executar("UPDATE TIPOS_USUARIOS SET APAGADO = 'T' WHERE CODIGO = 2");
  operadora.login.IncluirPermissao(900, 2);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM PERMISSOES WHERE CODIGOPERFIL = 900"), "0");
}

TEST_F(ServicoLogin, ChamadasSemSessaoLogadaSaoRecusadasSemSQL) {
  Executar(
      "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGOEMPRESA, CODIGOALARMEEVENTO, STATUS, "
      "LATITUDE, LONGITUDE) VALUES (1, 10, 100, 1, 7, 'P', 1, 1)");
  sdb::ListaAvisoNovosAlarmes avisos;
  avisos.Add().CodigoAlarmeVeiculo = 1;
  avisos.GetItems(0)->CodigoVeiculo = 10;
  sdb::TAlarmesEventosAlterados evento;
  evento.CodigoAlarmeEvento = 7;
  sdb::ListaAlarmesEnderecos enderecos;
  enderecos.Add().CodigoAlarme = 1;
  enderecos.GetItems(0)->Endereco = "RUA";
  sdb::TUsuarios_Formularios form;
  form.Nome_Formulario = "F";
  sdb::ListaMensagens mensagens;
  sdb::ListaStatusVeiculo status;
  TipoGeoReferenciamento_Intf::ListaPontoPeriodico periodicos;
  TipoGeoReferenciamento_Intf::ListaStatusComando comandos;
  const std::vector<std::pair<const char*, std::function<void(Cliente&)>>> chamadas = {
      {"AlterarNivel", [](Cliente& c) { c.alarme.AlterarNivel(10, 100, 5); }},
      {"AtualizarAlarmesContadores",
       [&](Cliente& c) { c.alarme.AtualizarAlarmesContadores(1, 1, 0, 1, &evento, &avisos); }},
      {"AtualizarEnderecoAlarmes", [&](Cliente& c) { c.alarme.AtualizarEnderecoAlarmes(&enderecos); }},
      {"AtualizarStatusComando", [&](Cliente& c) { c.alarme.AtualizarStatusComando(&comandos); }},
      {"FinalizarAlarme", [](Cliente& c) { c.alarme.FinalizarAlarme(1, 1, "D", "O", "F"); }},
      {"FinalizarTipoAlarmes", [](Cliente& c) { c.alarme.FinalizarTipoAlarmes(0, 1, 7, 10, 100, 1, "D", "O"); }},
      {"FinalizarTipoAlarmesData",
       [](Cliente& c) { c.alarme.FinalizarTipoAlarmesData(0, 1, 7, 10, 100, 1, 0, 99999, "D", "O", "F"); }},
      {"FinalizarTodosAlarmes", [&](Cliente& c) { c.alarme.FinalizarTodosAlarmes("D", "O", &avisos, "F"); }},
      {"FinalizarTodosAlarmesData",
       [](Cliente& c) { c.alarme.FinalizarTodosAlarmesData(0, 1, 10, 100, 1, 0, 99999, "D", "O", "F"); }},
      {"FinalizarTodosAlarmesPrevisao",
       [](Cliente& c) { c.alarme.FinalizarTodosAlarmesPrevisao(0, 1, 0, 10, 100, 1, "D", "O"); }},
      {"FinalizarTodosAlarmesSetor", [&](Cliente& c) { c.alarme.FinalizarTodosAlarmesSetor("D", "O", &avisos, "F"); }},
      {"InformarNovasMensagens", [&](Cliente& c) { c.alarme.InformarNovasMensagens(&mensagens); }},
      {"InformarNovosAlarmes", [&](Cliente& c) { c.alarme.InformarNovosAlarmes(&avisos); }},
      {"InformarNovosPeriodicos", [&](Cliente& c) { c.alarme.InformarNovosPeriodicos(&periodicos); }},
      {"InformarNovoStatusVeiculo", [&](Cliente& c) { c.alarme.InformarNovoStatusVeiculo(&status); }},
      {"LiberarAlarmesEmTratamento", [](Cliente& c) { c.alarme.LiberarAlarmesEmTratamento(1, 10, 100, 1); }},
      {"LiberarAlarmesLogout", [](Cliente& c) { c.alarme.LiberarAlarmesLogout(); }},
      {"TratarAlarme", [](Cliente& c) { c.alarme.TratarAlarme(10, 100, 1); }},
      {"TratarAlarmeData", [](Cliente& c) { c.alarme.TratarAlarmeData(10, 100, 1, 0, 99999); }},
      {"TratarAlarmePrevisao", [](Cliente& c) { c.alarme.TratarAlarmePrevisao(10, 100, 1); }},
      {"TratarAlarmeSetor", [](Cliente& c) { c.alarme.TratarAlarmeSetor(10, 100, 1); }},
      {"HaDispositivosInstaladosLote", [](Cliente& c) { c.db.HaDispositivosInstaladosLote(1); }},
      {"RemoverDispositivosLote", [](Cliente& c) { c.db.RemoverDispositivosLote(0); }},
      {"RemoverAssociacaoDispositivoLote_GrupoControle",
       [](Cliente& c) { c.db.RemoverAssociacaoDispositivoLote_GrupoControle(100); }},
      {"getCodigoUsuariosGruposControle", [](Cliente& c) { c.db.getCodigoUsuariosGruposControle(); }},
      {"GetOperacoes", [](Cliente& c) { c.db.GetOperacoes(1); }},
      {"GetGruposControle", [](Cliente& c) { c.db.GetGruposControle(1); }},
      {"Usuarios_Formularios", [&](Cliente& c) { c.db.Usuarios_Formularios(&form); }},
      {"AlterarVeiculoPlanoViagem", [](Cliente& c) { c.db.AlterarVeiculoPlanoViagem(1, 10); }},
      {"TornarModeloPlanoViagem", [](Cliente& c) { c.db.TornarModeloPlanoViagem(1); }},
  };
  auto& semSessao = NovoCliente();  // no session at all
  auto& naoLogada = NovoCliente();
  naoLogada.login.TimeOutSessao();  // a session that never logged in
  auto& saiu = NovoCliente();
  ASSERT_TRUE(saiu.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  SessaoDe(saiu)->DefinirValor("LOGIN", contrato::Variant(false));  // as after its login was undone
  for (Cliente* c : {&semSessao, &naoLogada, &saiu})
    for (const auto& [nome, chamar] : chamadas) EXPECT_THROW(chamar(*c), std::exception) << nome;
  EXPECT_EQ(Texto("SELECT STATUS || COALESCE(ENDERECO, '-') FROM VEICULOS_ALARMES"), "P-");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ALARMES_JUSTIFICATIVA"), "0");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM GRUPOSCONTROLE_VEICULOS"), "3");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM USUARIOS_FORMULARIOS"), "0");
  EXPECT_EQ(Texto("SELECT TOTAL_RAST_GERAL || STATUS FROM VEICULOS_ALARMES_RESUMO ORDER BY NIVEL_USUARIO"), "0P,0P");
  EXPECT_EQ(Contar("A conex"), 2 * chamadas.size());  // once per refused call of a live session
}

}  // namespace
}  // namespace teste_srv

namespace teste_srv {
namespace {

// The proofs of past logins outlive a restart of the server (a new state read from the same file),
// keep their end and their revocations, and the file never holds a client id.
TEST(ProvasRetomada, SobrevivemAoReinicioSemGuardarOIdDoCliente) {
  const auto pasta = teste::PastaTemporaria("retomadas");
  dbclient::TOpcoesServicos o;
  o.ArquivoRetomadas = pasta / "Retomadas.dat";
  const std::string a = "{A1B2C3D4-0000-4000-8000-000000000001}", b = "{A1B2C3D4-0000-4000-8000-000000000002}";
  {
    dbclient::TEstadoServicos e(o);
    e.RegistrarRetomada(a, 7, 1);
    e.RegistrarRetomada(b, 8, 1);
  }
  {
    dbclient::TEstadoServicos depois(o);
    EXPECT_TRUE(depois.RetomadaValida(a, 7, 1));
    EXPECT_FALSE(depois.RetomadaValida(a, 7, 2));
    EXPECT_FALSE(depois.RetomadaValida("{outro}", 7, 1));
    depois.RevogarRetomada(b);
  }
  dbclient::TEstadoServicos terceiro(o);
  EXPECT_TRUE(terceiro.RetomadaValida(a, 7, 1));
  EXPECT_FALSE(terceiro.RetomadaValida(b, 8, 1));
  std::ifstream in(o.ArquivoRetomadas);
  const std::string texto{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(texto.find("A1B2C3D4"), std::string::npos);
  EXPECT_EQ(std::filesystem::status(o.ArquivoRetomadas).permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::none);

  // An expired proof is not read back; a damaged line is skipped.
  dbclient::TOpcoesServicos curto = o;
  curto.ValidadeRetomada = std::chrono::minutes(0);
  dbclient::TEstadoServicos(curto).RegistrarRetomada(a, 7, 1);
  { std::ofstream(o.ArquivoRetomadas, std::ios::app) << "lixo 1 2\n"; }
  EXPECT_FALSE(dbclient::TEstadoServicos(o).RetomadaValida(a, 7, 1));
}

}  // namespace
}  // namespace teste_srv

namespace teste_srv {
namespace {

// PonteCliente with the guards before login shortened: a base delay of 20 ms for failed logins,
// and an address allowed more failures than a user, so that one user's guesses from this machine
// do not slow the other users logging in from it.
class ServicoLoginGuardas : public Servicos {
protected:
  const char* Nome() const override { return "dbc_login_guardas"; }
  void ConfigurarServidor(plataforma::config::ArquivoIni& dat) override {
    dat.GravarTexto("Servidor", "EsperaLogin", "20");
    dat.GravarTexto("Servidor", "FalhasLoginEndereco", "20");
  }
  // Logs in and answers how long the call took.
  std::chrono::milliseconds Tentar(Cliente& c, const std::string& usuario, const std::string& senha, bool& entrou) {
    const auto inicio = std::chrono::steady_clock::now();
    entrou = static_cast<bool>(c.Entrar(usuario, "EMPRESA1", senha));
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
  }
};

TEST_F(ServicoLoginGuardas, SenhasErradasSeguidasRetemOUsuarioENaoOsOutros) {
  auto& operador = NovoCliente();
  auto& admin = NovoCliente();
  bool entrou = true;
  for (int i = 1; i <= 10; ++i) {
    Tentar(operador, "OPERADOR1%PC1", "errada", entrou);
    EXPECT_FALSE(entrou) << i;
    if (i == 7) {
      // Another user of the same company, meanwhile: not held.
      Tentar(admin, "ADMIN1%PC2", kSenha, entrou);
      EXPECT_TRUE(entrou);
    }
  }
  // The eleventh try waits 20 ms doubled for each failure past the fifth (640 ms), then gets in.
  const auto espera = Tentar(operador, "OPERADOR1%PC1", kSenha, entrou);
  EXPECT_TRUE(entrou);
  EXPECT_GE(espera, 640ms);
  // One line for the run (at most one a minute), none for the other user.
  EXPECT_TRUE(teste::Esperar([&] { return Contar("Login [EMPRESA1_OPERADOR1] de 127.0.0.1 retido") == 1; }));
  EXPECT_EQ(Contar("Login [EMPRESA1_ADMIN1]"), 0u);
  // The right password cleared the run: the next failure is not held.
  Tentar(operador, "OPERADOR1%PC1", "errada", entrou);
  EXPECT_FALSE(entrou);
  EXPECT_TRUE(Tentar(operador, "OPERADOR1%PC1", kSenha, entrou) < 640ms && entrou);

  // An address that guesses over many names is held too, whichever user it tries next.
  for (int i = 0; i < 20; ++i) {
    Tentar(operador, fmt::format("NINGUEM{}%PC1", i), kSenha, entrou);
    EXPECT_FALSE(entrou);
  }
  EXPECT_GE(Tentar(admin, "ADMIN1%PC2", kSenha, entrou), 20ms);
  EXPECT_TRUE(entrou);
  EXPECT_TRUE(teste::Esperar([&] { return Contar("Login [EMPRESA1_ADMIN1] de 127.0.0.1 retido") == 1; }));
}

// A second to log in, room for every connection of the test.
class ServicoLoginConexoes : public Servicos {
protected:
  const char* Nome() const override { return "dbc_login_conexoes"; }
  void ConfigurarServidor(plataforma::config::ArquivoIni& dat) override {
    dat.GravarTexto("Servidor", "TempoLogin", "1");
    dat.GravarTexto("Servidor", "MaximoSemLogin", "250");
  }
};

// Connections that announce the largest call and send nothing more are closed once the login
// time is up, while a logged-in client is served throughout.
TEST_F(ServicoLoginConexoes, ConexoesParadasAntesDoLoginSaoFechadas) {
  auto& admin = NovoCliente();
  ASSERT_TRUE(admin.Entrar("ADMIN1%PC2", "EMPRESA1"));
  asio::io_context io;
  std::vector<std::unique_ptr<asio::ip::tcp::socket>> paradas;
  const unsigned char prefixo[4] = {0x00, 0x00, 0x20, 0x00};  // 2 MiB
  for (int i = 0; i < 200; ++i) {
    auto s = std::make_unique<asio::ip::tcp::socket>(io);
    s->connect({asio::ip::make_address("127.0.0.1"), dm->PortaServidor()});
    asio::write(*s, asio::buffer(prefixo));
    s->non_blocking(true);
    paradas.push_back(std::move(s));
  }
  auto fechada = [](asio::ip::tcp::socket& s) {
    char b[16];
    asio::error_code ec;
    s.read_some(asio::buffer(b), ec);
    return ec && ec != asio::error::would_block;
  };
  size_t abertas = paradas.size();
  EXPECT_TRUE(teste::Esperar([&] {
    EXPECT_TRUE(admin.db.GetGruposControle(99));  // served while they hang
    abertas = static_cast<size_t>(std::count_if(paradas.begin(), paradas.end(), [&](auto& s) { return !fechada(*s); }));
    return abertas == 0;
  }));
  EXPECT_EQ(abertas, 0u);
  EXPECT_TRUE(admin.db.GetGruposControle(99));
  EXPECT_TRUE(teste::Esperar([&] { return Contar("did not log in within 1 s; connection closed") > 0; }));
}

}  // namespace
}  // namespace teste_srv
