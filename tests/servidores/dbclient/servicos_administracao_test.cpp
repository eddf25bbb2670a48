// The database service's administration over loopback TCP on the local Firebird server: connected
// users and their disconnection, notices, administrator permissions, files under the configured
// roots and the query console.
#include <sys/stat.h>

#include <functional>

#include "tests/servidores/dbclient/servicos_suporte.h"

namespace teste_srv {
namespace {

// A client that counts its notice and session-end events.
struct ClienteAdm : Cliente {
  using Cliente::Cliente;
  // These events arrive while the test is doing something else, so they only count; the tests poll
  // the counters until the expected number is reached.
  void AoSalvarInformativo() override { ++avisos; }
  void AoDestruirSessao(const std::string&) override { ++destruida; }
  // Atomic because the test reads the counters while events may be raising them.
  std::atomic<int> avisos{0};
  std::atomic<int> destruida{0};
};

// Fixture with numbers that can be read off: company 5 has nickname EMP5, user type 50 and users
// 51 and 52, and 7 and 9 follow the same pattern. These companies carry CODIGOINSTANCIA 1, which
// puts them within reach of company 1's administrator; company 2 stays outside.
class ServicoAdministracao : public Servicos {
protected:
  // The base set-up has to run first: the inserts below go into the database it prepares, next to
  // companies 1 and 2 and their users.
  void SetUp() override {
    Servicos::SetUp();
    // Companies 5, 7 and 9 are managed by company 1; each user of its own type (level 2).
    for (int e : {5, 7, 9}) {
      Executar(
          fmt::format("INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, APAGADO, CODIGOINSTANCIA) "
                      "VALUES ({0}, 'EMPRESA {0}', 'EMP{0}', 'F', 1)",
                      e));
      // {0}0 appends a digit to the company's code as text: 5 becomes 50.
      Executar(
          fmt::format("INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) "
                      "VALUES ({0}0, 'OPE', 2, {0}, 'F')",
                      e));
    }
    // The company is the user's code divided by ten in whole numbers: 51 gives 5, and {2}0 then
    // gives type 50. The users share one stored hash, so the same login helper works for each of
    // them.
    for (int u : {51, 52, 71, 72, 91})
      Executar(
          fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) "
                      "VALUES ({0}, 'USU{0}', '{1}', {2}, {2}0, 'F')",
                      u, kHash, u / 10));
  }

  // Logs a user in on a new connection. The list owns the client, and since it holds pointers the
  // returned reference stays valid when later logins make the list grow. The cast holds because
  // the last element is the ClienteAdm just added.
  ClienteAdm& Entrar(const std::string& usuario, const std::string& apelido) {
    clientes.push_back(std::make_unique<ClienteAdm>(dm->PortaServidor()));
    auto& c = static_cast<ClienteAdm&>(*clientes.back());
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a reference. A failed login is reported with the user's name and the
    // test goes on.
    EXPECT_TRUE(c.Entrar(usuario + "%PC1", apelido)) << usuario;
    return c;
  }
  // Changes a setting while the service is running. The file test calls it after a first round
  // without roots and expects the next request to see the new value.
  void Definir(const char* secao, const char* chave, const std::string& valor) {
    plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
    dat.GravarTexto(secao, chave, valor);
    dat.Salvar();
  }
};

// Two notices are sent in a row and the second marks the end of the first. Once everyone due the
// second one has it, a count that is still too low or too high is final, so the test needs no
// fixed delay to show that something did not arrive.
TEST_F(ServicoAdministracao, InformativoDeHojeSoParaAsEmpresasListadasUmaVezPorSessao) {
  auto& adm = Entrar("ADMIN1", "EMPRESA1");
  auto& outro = Entrar("OUTRO", "EMPRESA2");  // a company company 1 does not manage
  // Users of companies 5 and 7, which the first notice names, and of company 9, which it does not.
  std::vector<ClienteAdm*> listadas, fora;
  // u[3] is the company's digit: "USU51" gives '5', hence nickname "EMP5". Two users of each
  // company show that each session is counted on its own.
  for (const char* u : {"USU51", "USU52", "USU71", "USU72"}) listadas.push_back(&Entrar(u, std::string("EMP") + u[3]));
  fora.push_back(&Entrar("USU91", "EMP9"));

  sdb::TInformativos hoje;
  // The whole part of the value is the day and the fraction the time, so this is noon today
  // whatever the hour of the run.
  hoje.DataHoraIni = std::floor(plataforma::Agora()) + 0.5;
  // Only the first notice carries a company list; the second is sent without one.
  hoje.GetEmpresas().Add(5);
  hoje.GetEmpresas().Add(7);
  adm.db.ProcessarInformativos(&hoje);
  // Then a notice of another day, which reaches every session of the companies reached: once it
  // arrived everywhere, whatever the first one sent is there too.
  sdb::TInformativos ontem;
  // The start of yesterday, which makes it a notice of another day.
  ontem.DataHoraIni = std::floor(plataforma::Agora()) - 1;
  adm.db.ProcessarInformativos(&ontem);
  // The condition uses lower bounds, so a surplus notice does not make the wait time out; it shows
  // up in the exact counts below.
  ASSERT_TRUE(teste::Esperar([&] {
    for (auto* c : listadas)
      if (c->avisos < 2) return false;
    return fora[0]->avisos >= 1 && adm.avisos >= 1;
  }));
  // One for each notice. A session served twice by the first would have 3.
  for (auto* c : listadas) EXPECT_EQ(c->avisos, 2);
  // Only the second notice; 2 here would mean that the first went beyond its list.
  EXPECT_EQ(fora[0]->avisos, 1);
  // The sender receives the second like the others, but not the first, as company 1 is not in its
  // list.
  EXPECT_EQ(adm.avisos, 1);
  // Company 2 is out of company 1's reach, so even the notice without a list stays away from it.
  EXPECT_EQ(outro.avisos, 0);

  // Only an administrator.
  auto& operador = Entrar("OPERADOR1", "EMPRESA1");
  EXPECT_ANY_THROW(operador.db.ProcessarInformativos(&ontem));
}

// Ending a user's access goes by user code, not by session: one call must close the logged-in
// client and a second session of the same user. The refusals are tried first, while there is still
// something to lose.
TEST_F(ServicoAdministracao, UsuariosListadosEDesconectadosPeloAdministrador) {
  auto& adm = Entrar("ADMIN1", "EMPRESA1");
  auto& alvo = Entrar("USU71", "EMP7");
  // The returned client is not needed; the fixture keeps it connected so that a user of an
  // unmanaged company is online when the list is read.
  Entrar("OUTRO", "EMPRESA2");
  // A second session of the same user (another desktop).
  auto segunda = dm->ServidorRemoto()->Sessoes().ProcurarOuCriar("segunda-sessao");
  // Planted directly in the session store with the three values that make it a logged-in session
  // of user 71 in company 7. There is no client behind it, so it is checked through the store
  // further down.
  segunda->DefinirValor("LOGIN", contrato::Variant(true));
  segunda->DefinirValor("CODIGOUSUARIO", contrato::Variant(71));
  segunda->DefinirValor("CODIGOEMPRESA", contrato::Variant(7));
  // Gives up the test's own hold on the session before the service is asked to end it.
  segunda.reset();

  auto lista = adm.db.GetUsuarios();
  ASSERT_TRUE(lista);
  std::set<int> codigos;
  // A set, because user 71 has two sessions and the test is about which users are listed, not how
  // often.
  for (int32_t i = 0; i < lista->GetCount(); ++i) codigos.insert(lista->GetItems(i)->Codigo);
  // The administrator, code 2, is in the list too.
  EXPECT_EQ(codigos, (std::set<int>{2, 71}));  // never the unmanaged company's user

  auto& operador = Entrar("OPERADOR1", "EMPRESA1");
  EXPECT_ANY_THROW(operador.db.DesconectarUsuario("fora", 71));
  EXPECT_ANY_THROW(operador.db.GetUsuarios());
  // A refused call must leave the target connected; this is checked before the real disconnection
  // below.
  EXPECT_TRUE(SessaoDe(alvo));
  // A user of a company the caller does not reach stays.
  EXPECT_FALSE(adm.db.DesconectarUsuario("fora", 3));

  // The result says whether something was ended. Without a right the call throws; with the right
  // but no session within reach it returns false.
  EXPECT_TRUE(adm.db.DesconectarUsuario("Manutenção", 71));
  // The event reaches the client on its own time, so it has to be awaited before the session is
  // looked up.
  EXPECT_TRUE(teste::Esperar([&] { return alvo.destruida == 1; }));
  EXPECT_FALSE(SessaoDe(alvo));
  EXPECT_FALSE(dm->ServidorRemoto()->Sessoes().Procurar("segunda-sessao", false));
  // No access row of the user may be left without a logout time, or the access record would show
  // the user as still connected.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM USUARIOS_ACESSO WHERE CODIGO_USUARIO = 71 AND DATAHORA_LOGOUT IS NULL"), "0");
  // Nothing left to end.
  EXPECT_FALSE(adm.db.DesconectarUsuario("de novo", 71));
}

// A company's administrator type is created or brought up to date from a source that depends on
// the company: the managing company's administrator profiles if there is one, otherwise the
// profiles not marked deleted. Company 1's update has to come after company 5's check, since it
// gives company 1 profile 3 and so changes what a managed company would inherit.
TEST_F(ServicoAdministracao, PermissoesDoAdministradorDaEmpresa) {
  // Well above the fixed types, the highest of which is 90, so a generated type code does not meet
  // an existing one.
  Executar("ALTER SEQUENCE GEN_TIPOS_USUARIOS RESTART WITH 100");
  Executar("INSERT INTO PERFIL (CODIGO, DESCRICAO, TAG, APAGADO) VALUES (1, 'A', 1, 'F')");
  Executar("INSERT INTO PERFIL (CODIGO, DESCRICAO, TAG, APAGADO) VALUES (2, 'B', 2, 'F')");
  Executar("INSERT INTO PERFIL (CODIGO, DESCRICAO, TAG, APAGADO) VALUES (3, 'C', 3, 'F')");
  // Marked deleted: it must not appear in the results, not even for company 1, which takes the
  // live profiles.
  Executar("INSERT INTO PERFIL (CODIGO, DESCRICAO, TAG, APAGADO) VALUES (4, 'D', 4, 'T')");
  // Type 1 starts with profiles 1 and 2 only. Profile 3 is live but not granted, which is what
  // tells the two sources apart.
  Executar("INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 1)");
  Executar("INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 2)");
  auto& adm = Entrar("ADMIN1", "EMPRESA1");
  // Profiles of the company's type named ADMINISTRADOR with level 0, in ascending order. Empty
  // when the company has no such type or the type has no profiles.
  const auto perfis = [&](int empresa) {
    return Texto(
        fmt::format("SELECT P.CODIGOPERFIL FROM PERMISSOES P JOIN TIPOS_USUARIOS T ON T.CODIGO = "
                    "P.CODIGOTIPOUSUARIO WHERE T.CODIGOEMPRESA = {} AND T.DESCRICAO = 'ADMINISTRADOR' AND "
                    "T.NIVEL_ACESSO = 0 ORDER BY 1",
                    empresa));
  };
  // A managed company: its managing company's administrator profiles, twice the same.
  adm.db.AtualizarPermissoesAdmin("EMP5");
  // The repeat must find the type made by the first call; a second type or doubled permissions
  // would show in the two checks below.
  adm.db.AtualizarPermissoesAdmin("EMP5");
  EXPECT_EQ(perfis(5), "1,2");
  // The seeded type 50 and the one administrator type that was added.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM TIPOS_USUARIOS WHERE CODIGOEMPRESA = 5"), "2");
  // No managing company: every live profile.
  adm.db.AtualizarPermissoesAdmin("EMPRESA1");
  // Profile 3 is new to company 1 here, and 4 stays out because it is marked deleted.
  EXPECT_EQ(perfis(1), "1,2,3");
  // An unknown nickname and a company out of reach change nothing.
  const std::string antes =
      Texto("SELECT COUNT(*) FROM TIPOS_USUARIOS") + "/" + Texto("SELECT COUNT(*) FROM PERMISSOES");
  // Both calls return without an exception, so the counts taken before and after are the only
  // proof that nothing was written.
  adm.db.AtualizarPermissoesAdmin("NINGUEM");
  adm.db.AtualizarPermissoesAdmin("EMPRESA2");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM TIPOS_USUARIOS") + "/" + Texto("SELECT COUNT(*) FROM PERMISSOES"), antes);
  auto& operador = Entrar("OPERADOR1", "EMPRESA1");
  EXPECT_ANY_THROW(operador.db.AtualizarPermissoesAdmin("EMP7"));
  // Company 7 had no administrator type before, so an empty result shows that the refused call did
  // not create one.
  EXPECT_EQ(perfis(7), "");
}

// The folder holds one ordinary file and several entries that must not be opened: links leading
// out, a pipe, a subfolder and an oversized file. Listing and opening follow different rules: some
// names can be seen in a listing although opening them gives nothing.
TEST_F(ServicoAdministracao, ArquivosSoDentroDasRaizes) {
  const auto raiz = teste::PastaTemporaria("dbc_adm_raiz");
  std::filesystem::create_directories(raiz / "sub");
  // The length is given because the text holds a zero byte; without it the string would end after
  // "A". The eight bytes also include a line break pair that a text-mode transfer could alter.
  std::string binario("A\0B\r\nfim", 8);
  // The unnamed stream closes at the end of the statement, so the content is on disk before a
  // request reads it.
  std::ofstream(raiz / "dados.bin", std::ios::binary) << binario;
  std::filesystem::create_symlink("/etc/passwd", raiz / "ligacao");
  std::filesystem::create_directory_symlink("/etc", raiz / "pastaligada");
  // Opening a pipe for reading normally blocks until a writer appears, and none ever does here.
  // The request below must come back empty instead of hanging.
  ASSERT_EQ(::mkfifo((raiz / "fila").c_str(), 0600), 0);
  // 2,100,000 bytes, which the test expects to be more than one request will return.
  std::ofstream(raiz / "grande.bin", std::ios::binary) << std::string(2100000, 'x');

  auto& adm = Entrar("ADMIN1", "EMPRESA1");
  // No root configured: nothing is served.
  EXPECT_FALSE(adm.db.AbrirArquivo((raiz / "dados.bin").string()));
  EXPECT_EQ(adm.db.GetDriver()->GetCount(), 0);

  // A root holding the settings folder is refused.
  Definir("Arquivos", "Raizes", raiz.string() + ";" + pasta.parent_path().string());
  auto raizes = adm.db.GetDriver();
  // Two folders were configured, separated by a semicolon, and one is left: the parent of the
  // settings folder is dropped without affecting the other.
  ASSERT_EQ(raizes->GetCount(), 1);
  // Compared in canonical form, because the temporary folder's own path may pass through a link.
  EXPECT_EQ(raizes->GetItems(0), std::filesystem::canonical(raiz).string());

  auto lido = adm.db.AbrirArquivo((raiz / "dados.bin").string());
  ASSERT_TRUE(lido);
  EXPECT_EQ(*lido, binario);
  // Climbs out of "sub" and back to the root's own file, written with backslashes as a Windows
  // client would. It stays inside the root once resolved, so it has to be served.
  std::string windows = (raiz / "sub" / ".." / "dados.bin").string();
  std::replace(windows.begin(), windows.end(), '/', '\\');
  EXPECT_EQ(adm.db.AbrirArquivo(windows), binario);
  // Each path fails for its own reason: climbing above the root, links that resolve outside it, a
  // pipe, a folder, a missing name and an absolute path elsewhere.
  for (const std::string& fora :
       {std::string("..\\..\\etc\\passwd"), (raiz / ".." / ".." / "etc" / "passwd").string(),
        (raiz / "ligacao").string(), (raiz / "pastaligada" / "passwd").string(), (raiz / "fila").string(),
        (raiz / "sub").string(), (raiz / "nao-existe").string(), std::string("/etc/passwd")}) {
    SCOPED_TRACE(fora);
    // These give an empty answer and not an exception, so a path outside the roots looks the same
    // to the caller as a missing file.
    EXPECT_FALSE(adm.db.AbrirArquivo(fora));
  }
  // An oversized file is different: it lies within the root, and the caller is told by an
  // exception.
  EXPECT_ANY_THROW(adm.db.AbrirArquivo((raiz / "grande.bin").string()));

  // Collects names into a set because directory order is not fixed. A missing list counts as
  // empty.
  const auto nomes = [](const auto* l) {
    std::set<std::string> r;
    for (int32_t i = 0; l && i < l->GetCount(); ++i) r.insert(l->GetItems(i));
    return r;
  };
  auto semSub = adm.db.ConsultarDiretorio(raiz.string(), false);
  // The link and the pipe appear by name although opening them was refused above. The linked
  // folder is not among the files.
  EXPECT_EQ(nomes(semSub->Arquivos.get()), (std::set<std::string>{"dados.bin", "ligacao", "fila", "grande.bin"}));
  EXPECT_EQ(nomes(semSub->Diretorios.get()), std::set<std::string>{});
  // The folder link lies inside the root but its target does not, so its content is not listed.
  EXPECT_EQ(nomes(adm.db.ConsultarDiretorio((raiz / "pastaligada").string(), true)->Arquivos.get()),
            std::set<std::string>{});
  auto comSub = adm.db.ConsultarDiretorio(raiz.string(), true);
  // Only the second argument differs from the first listing: with true, the immediate subfolders
  // are named as well.
  EXPECT_EQ(nomes(comSub->Diretorios.get()), (std::set<std::string>{"sub", "pastaligada"}));
  EXPECT_EQ(nomes(adm.db.ConsultarDiretorio("/etc", true)->Arquivos.get()), std::set<std::string>{});

  // Files read across companies: administrators of the operating company only; anyone else is
  // refused by the rights map.
  auto& operador = Entrar("OPERADOR1", "EMPRESA1");
  auto& outro = Entrar("OUTRO", "EMPRESA2");
  // Turns a call into text, either the exception's message or "accepted", so the refusals can be
  // compared with an exact message.
  const auto resposta = [](const std::function<void()>& chamada) {
    try {
      chamada();
      return std::string("accepted");
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
  };
  const std::string semPermissao = "Usuário sem permissão para esta operação.";
  // The file exists under a configured root and the administrator has just read it, so the refusal
  // can only come from who is asking.
  EXPECT_EQ(resposta([&] { operador.db.AbrirArquivo((raiz / "dados.bin").string()); }), semPermissao);
  EXPECT_EQ(resposta([&] { outro.db.AbrirArquivo((raiz / "dados.bin").string()); }), semPermissao);
  EXPECT_EQ(resposta([&] { outro.db.GetDriver(); }), semPermissao);
  EXPECT_EQ(resposta([&] { outro.db.ConsultarDiretorio(raiz.string(), true); }), semPermissao);
}

// An accepted statement is kept word for word in the caller's session. The test looks at both
// sides: the client's answer and the session value on the server.
TEST_F(ServicoAdministracao, ConsoleGuardaSoUmSelectDoAdministradorDaOperadora) {
  auto& adm = Entrar("ADMIN1", "EMPRESA1");
  auto& operador = Entrar("OPERADOR1", "EMPRESA1");
  auto& outro = Entrar("OUTRO", "EMPRESA2");
  // recusado: refused by the rights map (the console is the operating company's administrators').
  enum Resposta { aceito, negado, recusado };
  struct Caso {
    ClienteAdm* cliente;
    const char* sql;
    Resposta resposta;
  };
  for (const Caso& k :
       {Caso{&adm, "select * from VEICULOS", aceito}, Caso{&adm, "DELETE FROM VEICULOS", negado},
        Caso{&adm, "SELECT 1 FROM RDB$DATABASE; DELETE FROM VEICULOS", negado},
        Caso{&operador, "select * from VEICULOS", recusado}, Caso{&outro, "select * from VEICULOS", recusado}}) {
    SCOPED_TRACE(k.sql);
    auto s = SessaoDe(*k.cliente);
    ASSERT_TRUE(s);
    // The administrator's session is used by three cases. Without this, the statement kept by the
    // first would still be there when the next one expects an empty value.
    s->RemoverValor("Consulta_SQL");
    if (k.resposta == recusado) {
      try {
        k.cliente->db.ConsultaSQL(k.sql);
        // Reached only when no exception was thrown, which for this outcome is the failure.
        ADD_FAILURE() << "accepted";
      } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Usuário sem permissão para esta operação.");
      }
    } else {
      EXPECT_EQ(k.cliente->db.ConsultaSQL(k.sql), k.resposta == aceito);
    }
    // The text is compared unchanged, lower case included. For the other two outcomes the value
    // has to be as empty as it was left before the call.
    EXPECT_EQ(s->Valor("Consulta_SQL").Texto(), k.resposta == aceito ? k.sql : "");
  }
}

// The client sends a small JSON request and the server answers true only for a duplicate found
// through a table and column it knows. The other requests, including plain SQL text, get false and
// no exception.
TEST_F(ServicoAdministracao, VerificacaoDeDuplicadoSoPelasLeiturasFixas) {
  // One group for each company, both with a band called 'Lenta'. Only the group's owner tells them
  // apart.
  Executar("INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (5, 'CG1', 1, 'F')");
  Executar("INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (6, 'CG2', 2, 'F')");
  Executar("INSERT INTO CG_GERAL_FAIXAVELOCIDADE (CODIGO, CODIGO_CG_GERAL, DESCRICAO) VALUES (1, 5, 'Lenta')");
  Executar("INSERT INTO CG_GERAL_FAIXAVELOCIDADE (CODIGO, CODIGO_CG_GERAL, DESCRICAO) VALUES (2, 6, 'Lenta')");
  auto& op = Entrar("OPERADOR1", "EMPRESA1");
  auto& outro = Entrar("OUTRO", "EMPRESA2");
  // An unfinished object: each case appends its own fields and the closing brace.
  const std::string placa = R"({"tipo":"duplicado","tabela":"VEICULOS","coluna":"PLACA","valor":"AAA0010",)";
  struct Caso {
    ClienteAdm* cliente;
    std::string pedido;
    bool duplicado;
  };
  // "codigo" is the row being edited: 0 finds vehicle 10's plate taken, while 10 leaves that
  // vehicle out and finds nothing. The band 'Lenta' matches "LENTA" whatever the case; the same
  // question for group 6 is false for company 1's user because the group is company 2's.
  for (const Caso& k : std::vector<Caso>{
           {&op, placa + R"("codigo":0,"empresa":1})", true},
           {&op, placa + R"("codigo":10,"empresa":1})", false},    // the row itself
           {&op, placa + R"("codigo":0,"empresa":2})", true},      // the session's company, not the one sent
           {&outro, placa + R"("codigo":0,"empresa":1})", false},  // another company's vehicle
           {&op, R"({"tipo":"duplicado","tabela":"VEICULOS","coluna":"PLACA","valor":"ZZZ9999"})", false},
           {&op,
            R"({"tipo":"duplicado","tabela":"VEICULOS","coluna":"DESCRICAO","maiusculas":true,)"
            R"("valor":"CAMINHAO DEZ"})",
            true},
           {&op, R"({"tipo":"duplicado","tabela":"USUARIOS","coluna":"SENHA","valor":")" + std::string(kHash) + R"("})",
            false},
           {&op, R"({"tipo":"duplicado","tabela":"VEICULOS","coluna":"PLACA\" OR 1=1 --","valor":"x"})", false},
           {&op, R"({"tipo":"duplicado","tabela":"RDB$RELATIONS","coluna":"RDB$RELATION_NAME","valor":"VEICULOS"})",
            false},
           {&op, R"({"tipo":"faixa","tabela":"CG_GERAL_FAIXAVELOCIDADE","grupo":5,"descricao":"LENTA"})", true},
           {&op, R"({"tipo":"faixa","tabela":"CG_GERAL_FAIXAVELOCIDADE","grupo":5,"descricao":"RAPIDA"})", false},
           {&op, R"({"tipo":"faixa","tabela":"CG_GERAL_FAIXAVELOCIDADE","grupo":6,"descricao":"LENTA"})", false},
           {&op, R"({"tipo":"faixa","tabela":"VEICULOS","grupo":5,"descricao":"LENTA"})", false},
           {&op, "SELECT 1 FROM RDB$DATABASE", false},
           {&op, "DELETE FROM VEICULOS", false},
       }) {
    SCOPED_TRACE(k.pedido);
    EXPECT_EQ(k.cliente->db.VerificarCampoDuplicado(k.pedido), k.duplicado);
  }
  // Both vehicles are still there, so the DELETE sent as a request was not carried out.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS"), "2");
}

// Each company's link definitions: company 1's drivers (dynamic table 1) linked to its vehicles
// (link 1) and to units (link 2), company 2's drivers (table 3) linked to units (link 3). The
// units' table has no company column: its rows come only through the caller's company's links.
TEST_F(ServicoAdministracao, RegistrosVinculadosEmParesNaOrdemSoDaEmpresaDaSessao) {
  // A record is reached in steps: table definition, link between two tables, grouping, then the
  // link row with the record's code. Link rows 1 and 2 both point at vehicle 10, so it must come
  // twice. Row 3 points company 1's link at vehicle 20, which the first case asks for and must not
  // receive.
  for (
      const auto& s : std::vector<std::string>{
          "INSERT INTO TAB_VERT (CODIGO, CODIGO_EMPRESA, DESCRICAO, FISICA) VALUES (1, 1, 'MOTORISTAS', 'F')",
          "INSERT INTO TAB_VERT (CODIGO, CODIGO_EMPRESA, DESCRICAO, FISICA) VALUES (2, 1, 'VEICULOS', 'T')",
          "INSERT INTO TAB_VERT (CODIGO, CODIGO_EMPRESA, DESCRICAO, FISICA) VALUES (3, 2, 'MOTORISTAS', 'F')",
          "INSERT INTO TAB_VERT (CODIGO, CODIGO_EMPRESA, DESCRICAO, FISICA) VALUES (4, 1, 'DISPOSITIVOS', 'T')",
          "INSERT INTO TAB_VERT (CODIGO, CODIGO_EMPRESA, DESCRICAO, FISICA) VALUES (5, 2, 'DISPOSITIVOS', 'T')",
          "INSERT INTO VINCULACOES_TABELAS (CODIGO, CODIGO_TABELA_PAI, CODIGO_TABELA_FILHO) VALUES (1, 1, 2)",
          "INSERT INTO VINCULACOES_TABELAS (CODIGO, CODIGO_TABELA_PAI, CODIGO_TABELA_FILHO) VALUES (2, 1, 4)",
          "INSERT INTO VINCULACOES_TABELAS (CODIGO, CODIGO_TABELA_PAI, CODIGO_TABELA_FILHO) VALUES (3, 3, 5)",
          "INSERT INTO VINCULOS_AGRUPAMENTOS (CODIGO, CODIGO_VINCULACAO) VALUES (1, 1)",
          "INSERT INTO VINCULOS_AGRUPAMENTOS (CODIGO, CODIGO_VINCULACAO) VALUES (2, 2)",
          "INSERT INTO VINCULOS_AGRUPAMENTOS (CODIGO, CODIGO_VINCULACAO) VALUES (3, 3)",
          "INSERT INTO VINCULACOES_REGISTROS (CODIGO, COD_VINC_AGRUP, CODIGO_REGISTRO_FISICO) VALUES (1, 1, 10)",
          "INSERT INTO VINCULACOES_REGISTROS (CODIGO, COD_VINC_AGRUP, CODIGO_REGISTRO_FISICO) VALUES (2, 1, 10)",
          "INSERT INTO VINCULACOES_REGISTROS (CODIGO, COD_VINC_AGRUP, CODIGO_REGISTRO_FISICO) VALUES (3, 1, 20)",
          "INSERT INTO VINCULACOES_REGISTROS (CODIGO, COD_VINC_AGRUP, CODIGO_REGISTRO_FISICO) VALUES (4, 2, 100)",
          "INSERT INTO VINCULACOES_REGISTROS (CODIGO, COD_VINC_AGRUP, CODIGO_REGISTRO_FISICO) VALUES (5, 3, 200)",
          // A unit link row whose code is also a vehicle's: read as a unit, never as that vehicle.
          "INSERT INTO VINCULACOES_REGISTROS (CODIGO, COD_VINC_AGRUP, CODIGO_REGISTRO_FISICO) VALUES (6, 2, 10)",
          "INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, CODIGO_CAMPO_TIPO) VALUES (1, 1, 'NOME', 1)",
          "INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, CODIGO_CAMPO_TIPO) VALUES (2, 1, 'IDADE', 2)",
          "INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, CODIGO_CAMPO_TIPO) VALUES (3, 3, 'NOME', 1)",
          "INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, VALOR_STRING) "
          "VALUES (1, 7, 1, 1, 'Ana')",
          "INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, VALOR_INTEIRO) "
          "VALUES (2, 7, 1, 2, 30)",
          "INSERT INTO TAB_VERT_REPOSITORIO (CODIGO, CODIGO_GRUPO, CODIGO_TABELA, CODIGO_CAMPO, VALOR_STRING) "
          "VALUES (3, 8, 3, 3, 'Bia')",
      })
    Executar(s);
  auto& op = Entrar("OPERADOR1", "EMPRESA1");
  auto& outro = Entrar("OUTRO", "EMPRESA2");
  // Flattens the answer into "field=value" pieces joined by semicolons, so one comparison covers
  // names, values and order. A missing list and an empty one both give an empty text.
  const auto pares = [&](ClienteAdm& c, const std::string& pedido) {
    auto l = c.db.DesverticalizacaoSqlDinamico(pedido);
    std::string r;
    for (int32_t i = 0; l && i < l->GetCount(); ++i) {
      const auto* p = l->GetItems(i);
      r += (r.empty() ? "" : ";") + p->Campo + "=" + p->Valor.Texto();
    }
    return r;
  };
  // Sent unchanged by both users. Company 1 gets unit 100 and company 2 gets unit 200, so the
  // difference comes from the session alone.
  const std::string unidades = R"({"tipo":"fisico","tabela":"DISPOSITIVOS","colunas":["NUMERO_SERIE"],)"
                               R"("codigos":[100,200]})";
  struct Caso {
    ClienteAdm* cliente;
    std::string pedido, pares;
  };
  // Each link row starts with its own code, followed by the columns in the order requested.
  // "retorno" and "filho" come back under the fixed names CAMPO_RETORNO and CODIGO_FILHO. In the
  // vertical form each field repeats its group, and the value comes from the text or the integer
  // column: "Ana" and 30 for group 7.
  for (const Caso& k : std::vector<Caso>{
           {&op, R"({"tipo":"fisico","tabela":"VEICULOS","colunas":["PLACA","IDENTIFICADOR"],"codigos":[10,20]})",
            "CODIGO_VINCULACOES_REGISTROS=1;PLACA=AAA0010;IDENTIFICADOR=010;"
            "CODIGO_VINCULACOES_REGISTROS=2;PLACA=AAA0010;IDENTIFICADOR=010"},
           {&op,
            R"({"tipo":"fisico","tabela":"VEICULOS","colunas":[],"retorno":"DESCRICAO","filho":"CODIGO",)"
            R"("codigos":[10]})",
            "CODIGO_VINCULACOES_REGISTROS=1;CAMPO_RETORNO=CAMINHAO DEZ;CODIGO_FILHO=10;"
            "CODIGO_VINCULACOES_REGISTROS=2;CAMPO_RETORNO=CAMINHAO DEZ;CODIGO_FILHO=10"},
           {&op, unidades, "CODIGO_VINCULACOES_REGISTROS=4;NUMERO_SERIE=N0000100"},
           {&outro, unidades, "CODIGO_VINCULACOES_REGISTROS=5;NUMERO_SERIE=N0000200"},
           // Company 1's codes asked by company 2: nothing of theirs comes.
           {&outro, R"({"tipo":"fisico","tabela":"DISPOSITIVOS","colunas":["NUMERO_SERIE"],"codigos":[100,101]})", ""},
           {&outro, R"({"tipo":"fisico","tabela":"VEICULOS","colunas":["PLACA"],"codigos":[10]})", ""},
           {&op, R"({"tipo":"vertical","grupos":[7,8]})",
            "CODIGO_GRUPO=7;NOME_CAMPO=NOME;Valor=Ana;CODIGO_GRUPO=7;NOME_CAMPO=IDADE;Valor=30"},
           {&outro, R"({"tipo":"vertical","grupos":[7,8]})", "CODIGO_GRUPO=8;NOME_CAMPO=NOME;Valor=Bia"},
           {&op, R"({"tipo":"fisico","tabela":"USUARIOS","colunas":["NOME","SENHA"],"codigos":[1]})", ""},
           {&op, R"({"tipo":"fisico","tabela":"VEICULOS","colunas":["PLACA"],"codigos":["10 OR 1=1"]})", ""},
           {&op, "SELECT CODIGO, PLACA, DESCRICAO FROM VEICULOS", ""},
       }) {
    SCOPED_TRACE(k.pedido);
    // Unknown tables, codes that are not numbers and plain SQL give an empty list, not an
    // exception.
    EXPECT_EQ(pares(*k.cliente, k.pedido), k.pares);
  }
}

TEST_F(ServicoAdministracao, OperacoesRetiradasFalhamComSeuTexto) {
  auto& adm = Entrar("ADMIN1", "EMPRESA1");
  // Returns the exception's text, or an empty text when the call went through. Searching an empty
  // text finds nothing, so a call that wrongly succeeds fails the checks below as well.
  const auto erro = [](auto&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  // Looks for the sentence inside the message and not for equality, so text added around it on the
  // way to the client does not matter.
  EXPECT_NE(erro([&] { adm.db.BaixarServicoDBC("a", "b"); }).find("BaixarServicoDBC não deve ser mais chamada"),
            std::string::npos);
  EXPECT_NE(erro([&] { adm.db.SubirServicoDBC("a", "b"); }).find("SubirServicoDBC não deve ser mais chamada"),
            std::string::npos);
  EXPECT_NE(
      erro([&] { adm.db.BaixarESubirServicoDBC("a", "b"); }).find("BaixarESubirServicoDBC não deve ser mais chamada"),
      std::string::npos);
  // Unlike the three above, this operation answers false without an exception.
  EXPECT_FALSE(adm.db.EnviarOSRoterizadaVastor());
}

}  // namespace
}  // namespace teste_srv
