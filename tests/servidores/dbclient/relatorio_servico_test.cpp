// The report service end to end: PonteCliente on a database of the local Firebird server, desktop
// clients over loopback TCP calling the report operations and fetching the report schema's tables.
#include "tests/servidores/dbclient/servicos_suporte.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <tuple>
#include <map>
#include <set>
#include <mutex>

#include "plataforma/tabelas/pacote.h"
#include "plataforma/tabelas/servidor_catalogo.h"
#include "contrato/IntegradorVarrel_Intf_Remoto.h"
#include "contrato/IntegradorVarrel_Invk.h"
#include "tests/cliente/cadastros/suporte_smtp.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/tls.h"
#if NORVALE_RELATORIO_ALARMES_CLIENTE
#include "cliente/relatorios/operacionais/uMontagemRelatorioAlarmes.h"
#endif

namespace {

using namespace teste_srv;
using namespace tabelas;

// Base fixture: a test gets its own program folder, a main database, a log database and a running
// TdmPrincipal. SetUp reads portaIntegrador, tamanhoMaximoResposta and autoridadesEmail while it
// writes the configuration, so a derived fixture has to assign them before it calls
// Relatorio::SetUp. What a derived fixture adds to the tables has to come after that call, since
// the databases do not exist earlier.
class Relatorio : public Servicos {
protected:
  // The order matters: the connection files and the settings are on disk first, then the base rows
  // are committed, and then dm is built and started. When it returns without a failure the server
  // accepts clients and the operations are loaded, so a test can log in at once.
  void SetUp() override {
    sdb::Registrar();
    pasta = teste::PastaTemporaria("dbc_relatorio");
    plataforma::config::DefinirPastaPrograma(pasta);
    texto = teste::TextoConexaoTcp(teste::NovoBancoServidor("dbc_relatorio"));
    // The service gets a connection text derived from texto for NORVALE_CLIENTE, while texto
    // itself stays as it was built. The schema check below writes the unchanged texto into its own
    // connection file, so the two must not be merged.
    std::ofstream(pasta / "PonteCliente.con") << teste::TextoConexaoComo(texto, "NORVALE_CLIENTE");
    // The equipment logs live in a database of their own.
    textoLogs = teste::TextoConexaoTcp(teste::NovoBancoServidor("dbc_relatorio_logs"));
    // The file name has to stay equal to the ConexaoLogs value written below, because the service
    // finds the log database through that setting.
    std::ofstream(pasta / "BDLogs.con") << textoLogs;
    {
      // The settings are collected in dat and written out by Salvar, so a new key belongs above
      // that call. The block also ends the life of dat before the service that reads the file is
      // created.
      plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
      // The port is picked anew for the test, so the number is not known in advance; clients and
      // service have to take it from this configuration.
      dat.GravarTexto("Servidor", "PortaServer", std::to_string(teste::PortaLivre()));
      teste::GravarTlsServidor(dat);
      dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
      dat.GravarTexto("Relatorios", "ConexaoLogs", "BDLogs.con");
      // The customer integration service: nobody listens there unless a suite starts its fake.
      dat.GravarTexto("AcessoRemoto", "PortaIntegrador",
                      std::to_string(portaIntegrador ? portaIntegrador : teste::PortaLivre()));
      // The key is left out altogether when the field is 0, which keeps the service on its own
      // default. RelatorioLimiteResposta puts 1048576 into the field and that number then lands
      // here.
      if (tamanhoMaximoResposta) dat.GravarInteiro("Servidor", "TamanhoMaximoResposta", tamanhoMaximoResposta);
      // Written when a fixture supplied a certificate file. RelatorioEmail passes its generated
      // cert.pem, without which the certificate of the local mail server would have no known
      // authority behind it.
      if (!autoridadesEmail.empty()) dat.GravarTexto("Relatorios", "AutoridadesEmail", autoridadesEmail);
      dat.Salvar();
    }
    // The base rows go in as one batch, and ConfirmarLote ends it before dm is created. Firebird
    // does not show uncommitted rows to other connections, so a service started inside the batch
    // would load its operations without them.
    AbrirLote();
    // The tests lean on these rows without inserting them again: vehicle 10 with plate AAA0010 for
    // company 1, vehicle 20 for company 2, operation 1 and the users that Entrar logs in. A change
    // to them shows up as changed results in many tests.
    for (const auto& s : Cadastro()) Executar(s);
    // Both companies' users open the report windows.
    for (const auto& s : PermissoesRelatorios({2, 3})) Executar(s);
    ConfirmarLote();
    dbclient::TOpcoesDM o;
    o.Pasta = pasta;
    // No broker takes part in these tests. The short intervals below let the first pass and the
    // watch run within a test's waiting time, and the one hour interval is far longer than the 60
    // seconds the longest wait allows.
    o.IniciarBroker = false;
    o.PrimeiraPassagem = 10ms;
    o.IntervaloVigia = 200ms;
    o.IntervaloEventosClient = 1h;
    o.TrabalhadoresRemoto = 8;
    dm = std::make_unique<dbclient::TdmPrincipal>(laco.Io(), o);
    // Set before Iniciar is posted, so that the callback is in place when the service starts and
    // asks for its services to be registered.
    dm->RegistrarServicos = [](remoto::Servidor& s, dbclient::TdmPrincipal& d) {
      dbclient::RegistrarServicosCliente(s, d, {});
    };
    // Iniciar runs on the event loop of laco, not on the test's thread. The post returns at once,
    // which is why the end of the start has to be polled below.
    asio::post(laco.Io(), [this] { dm->Iniciar(); });
    // Both conditions are needed: the server may be listening while the operations are not loaded
    // yet, and a report called in between would work on incomplete data. The loader is copied into
    // c and tested for null before Carregado is called. A timeout is a fatal failure, and
    // GoogleTest then skips the test body.
    ASSERT_TRUE(teste::Esperar(
        [&] {
          auto c = dm->CarregadorOperacoes();
          return dm->ServidorAtivo() && c && c->Carregado();
        },
        60s));
  }

  // A logged client of company 1 (or of company 2) with the report service's proxy.
  struct ClienteRelatorio {
    // The client is held by reference and the proxy talks over that client's channel, so a copy of
    // this struct stays tied to the same connection. The order of the two members is what lets the
    // tests write auto [c, r] and get the client first and the proxy second.
    Cliente& c;
    sdb::TServidorRelatorio_Proxy rel;
  };
  // Company 1 logs in as an operator. Company 2 logs in as an administrator, which the equipment
  // log tests use: he passes a right the operator lacks and is then limited by his company. EXPECT
  // is used because GoogleTest's ASSERT macros need a function that returns void; a failed login
  // is reported and the test goes on.
  ClienteRelatorio Entrar(bool empresa2 = false) {
    Cliente& c = NovoCliente();
    EXPECT_TRUE(empresa2 ? c.Entrar("OUTRO%PC1", "EMPRESA2") : c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
    return {c, sdb::TServidorRelatorio_Proxy(c.canal)};
  }

  // Opens one table by calling GetData on the report service directly, without the proxy. The
  // request is encoded into a single binary argument and the first packet of the answer is
  // returned. An error from the service reaches the test as an exception, and at(0) throws too if
  // the answer holds no packet.
  static Pacote Abrir(Cliente& c, PedidoAbertura p) {
    remoto::EscritorValores w;
    w.Binario(CodificarPedido(p));
    auto r = c.canal.Chamar(sdb::kBiblioteca, "ServidorRelatorio", "GetData", w);
    return DecodificarPacotes(r.Leitor().Binario().value_or("")).at(0);
  }

  // Day d of the one month the tests use, with hour and minute. Dia(5) is midnight at the start of
  // day 5, so the pair Dia(5), Dia(6) spans exactly one day, and Dia(5, 10, 30) is half past ten
  // on day 5.
  static TDateTime Dia(int d, int h = 0, int n = 0) { return plataforma::CodificarDataHora(2026, 3, d, h, n); }

  // Kept so that tests can insert straight into the log database. The fixture's Executar writes to
  // the main one, where a table of the same name exists.
  std::string textoLogs;
  // With 0, SetUp writes a free port with no listener, and sector corrections then take the path
  // without an integration service. RelatorioIntegrador stores the port of its running fake here.
  uint16_t portaIntegrador = 0;
  uint32_t tamanhoMaximoResposta = 0;  // [Servidor] TamanhoMaximoResposta; 0: the default
  std::string autoridadesEmail;        // [Relatorios] AutoridadesEmail; empty: the system's
};

// A report mailed through company 1's mail server: a local SMTP server that requires STARTTLS
// and a login, its throw-away certificate the only authority the application server trusts.
class RelatorioEmail : public Relatorio {
protected:
  // The order is forced by what each step needs: the certificate before the mail server starts,
  // the authority before the configuration is written, and the base SetUp before the UPDATE,
  // because the EMPRESAS row does not exist until then.
  void SetUp() override {
    pastaSmtp = teste::PastaTemporaria("dbc_relatorio_smtp");
    ASSERT_TRUE(teste_smtp::CriarCertificado(pastaSmtp));
    // The user and the password given here must be the ones the UPDATE stores for company 1, since
    // the mail server demands that login.
    ASSERT_TRUE(smtp.Iniciar(pastaSmtp, "starttls", "envio@teste.local", kSenhaEmail));
    autoridadesEmail = (pastaSmtp / "cert.pem").string();
    Relatorio::SetUp();
    // Points company 1 at the local mail server, whose port is known once Iniciar has run. SSL is
    // 'F' and METODO_SSL is null, yet the mail test expects a login over TLS, so the encryption
    // has to come from STARTTLS. The row of company 2 is left alone, and its session is told that
    // no mail server is configured.
    Executar(fmt::format(
        "UPDATE EMPRESAS SET SERVIDOR_EMAIL = '127.0.0.1', PORTA_EMAIL = {}, AUTENTICACAO_EMAIL = 'T', "
        "USUARIO_EMAIL = 'envio@teste.local', SENHA_EMAIL = '{}', EMAIL = 'relatorios@teste.local', SSL = 'F', "
        "METODO_SSL = NULL WHERE CODIGO = 1",
        smtp.Porta, kSenhaEmail));
  }
  // One constant for the mail server, for the company's row and for the search through the logs,
  // so the log check looks for the very text the service used.
  static constexpr const char* kSenhaEmail = "Senha-Do-Correio-7";
  std::filesystem::path pastaSmtp;
  teste_smtp::TServidorSmtp smtp;
};

// Runs the catalogue check as a separate program against the new database. The fixture serves here
// for its database and folder; no client logs in.
TEST_F(Relatorio, EsquemaDeRelatoriosPreparaNumBancoNovo) {
  const auto con = pasta / "check.con";
  std::ofstream(con) << texto;
  // The shell runs this line, so the paths are quoted and the error stream is joined to the output
  // file after the redirection. The file then holds both streams and can be shown when the check
  // fails.
  const std::string cmd = fmt::format("'{}' '{}' --relatorio >'{}' 2>&1", CATALOGUE_CHECK_EXE, con.string(),
                                      (pasta / "check.txt").string());
  const int r = std::system(cmd.c_str());
  std::ifstream f(pasta / "check.txt");
  std::stringstream saida;
  saida << f.rdbuf();
  // WEXITSTATUS has a meaning only when WIFEXITED is true, hence the order of the two tests. The
  // program's output is attached to the failure, as the exit status alone would not tell which
  // statement could not be prepared.
  EXPECT_TRUE(WIFEXITED(r) && WEXITSTATUS(r) == 0) << saida.str();
  EXPECT_NE(saida.str().find("0 problems"), std::string::npos) << saida.str();
}

TEST_F(Relatorio, SemLoginNadaRodaEProgressoComecaZerado) {
  // A connected client that has not called Entrar, so its channel works but its session has no
  // login.
  Cliente& anonimo = NovoCliente();
  sdb::TServidorRelatorio_Proxy rel(anonimo.canal);
  sdb::ListaVeiculos vs;
  vs.Add(10);
  EXPECT_THROW(rel.MontarRelatorioChat(&vs, Dia(1), Dia(2)), std::exception);
  EXPECT_THROW(Abrir(anonimo, {.Tabela = "RelatorioChat.MostrarVeiculos"}), std::exception);
  // The refusal has to come before the operation does its work: a report that ran would have left
  // its line in the log.
  EXPECT_EQ(Contar("TServidorRelatorio.MontarRelatorioChat"), 0u);

  auto [c, r] = Entrar();
  // A session that has not run a report yet still gets an object, with zeros and an empty text, so
  // a progress window can poll before the first step is counted.
  auto t = r.GetProgressoRelatorioTelemetria();
  EXPECT_EQ(t->Progresso, 0);
  EXPECT_EQ(t->TotalProgresso, 0);
  auto d = r.GetProgressoRelDisponibilidade();
  EXPECT_EQ(d->Progresso, 0);
  EXPECT_EQ(d->TotalProgresso, 0);
  EXPECT_EQ(d->Operacao, "");
  // A null vehicle list is a valid request. It is answered with an empty list and not with null,
  // as GetCount is called directly on the result.
  EXPECT_EQ(r.MontarRelatorioVeiculosHistoricoPeriodo(nullptr, 0, 1)->GetCount(), 0);
}

TEST_F(Relatorio, TabelaDoEsquemaDeRelatoriosUsaAEmpresaDaSessao) {
  auto [c, r] = Entrar();
  PedidoAbertura p{.Tabela = "RelatorioChat.MostrarVeiculos"};
  // The client claims company 999. The rows found below show that the service puts the session's
  // company in its place; with the value taken as sent, vehicle 10 would not be found.
  p.Parametros.push_back({"CODIGOEMPRESA", Valor(999)});
  // The user's vehicles of the session's company (one row per unit of vehicle 10), never company 2's.
  const Pacote t = Abrir(c, p);
  ASSERT_FALSE(t.Linhas.empty());
  // The ASSERT above keeps this loop from passing on an empty set. The column is looked up by its
  // name, so the test does not depend on the order of the fields.
  for (const auto& l : t.Linhas) EXPECT_EQ(l[IndiceCampo(t.Campos, "PLACA")].ComoTexto(), "AAA0010");
  // A name the report schema does not hold, and one of the database service's schema: one clear
  // error each; the channel goes on.
  for (const char* nome : {"Nada.Disso", "Clientes.Browse"}) {
    // A try block instead of EXPECT_THROW, because the message matters too: it must contain the
    // requested name, so that a user's report of the error tells which table was meant.
    try {
      Abrir(c, {.Tabela = nome});
      ADD_FAILURE() << nome;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(nome), std::string::npos) << e.what();
    }
  }
  // The same table is opened again on the same channel after the two errors. An equal row count
  // shows that the errors ended neither the connection nor the session.
  EXPECT_EQ(Abrir(c, {.Tabela = "RelatorioChat.MostrarVeiculos"}).Linhas.size(), t.Linhas.size());
  // The report tables are read only.
  remoto::EscritorValores w;
  // The list of changes is empty on purpose: the update is refused for the service itself and not
  // because of something in the data.
  w.Binario(CodificarDeltas({}));
  EXPECT_THROW(c.canal.Chamar(sdb::kBiblioteca, "ServidorRelatorio", "UpdateData", w), std::exception);
}

// Every name of the report schema answers a client of a report screen: its rows or an empty set
// with the whole field list, never an error for a statement not written.
TEST_F(Relatorio, TodoNomeDoEsquemaRespondeLinhasOuVazio) {
  // The test walks the catalogue built into the program, so a table added to the schema is covered
  // without a change here.
  const Catalogo& cat = Catalogo::EmbutidoRelatorio();
  // The operator holds every screen right the schema names (the few lists of other screens too).
  std::set<std::string> codigos;
  // Collects the numeric rights and leaves out the named ones. The test for an empty text is
  // needed because all_of is true on an empty range, and the unsigned char parameter because
  // isdigit is undefined for negative values.
  for (const auto& ds : cat.Datasets())
    for (const auto& f : ds.Funcionalidades)
      if (!f.empty() && std::ranges::all_of(f, [](unsigned char ch) { return std::isdigit(ch); })) codigos.insert(f);
  // The set holds a right once even when many tables name it. A missing right gets the profile
  // code 20000 plus its tag, so tag 176 would become 20176; NOT EXISTS leaves profiles of the base
  // rows untouched. The user types 2 and 3 then receive it unless they already have it.
  for (const auto& f : codigos) {
    Executar(
        fmt::format("INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) SELECT {0}, 9000, "
                    "'Tela {1}', {1}, 'T', 'F' FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM PERFIL WHERE "
                    "TAG = {1})",
                    20000 + std::stoi(f), f));
    for (int tipo : {2, 3})
      Executar(
          fmt::format("INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT {0}, P.CODIGO FROM PERFIL "
                      "P WHERE P.TAG = {1} AND NOT EXISTS (SELECT 1 FROM PERMISSOES X WHERE X.CODIGOTIPOUSUARIO = "
                      "{0} AND X.CODIGOPERFIL = P.CODIGO)",
                      tipo, f));
  }
  // The login follows the grants, so the session starts with its rights in place.
  auto [c, r] = Entrar();
  size_t nomes = 0;
  for (const auto& ds : cat.Datasets()) {
    // Dataset returns the entry that a name resolves to, and comparing addresses tells whether
    // this entry is that one. A later entry with the same name has another address and is skipped,
    // because the service would answer with the first one's fields.
    if (cat.Dataset(ds.Nome) != &ds) continue;  // a name defined again answers with its first definition
    ++nomes;
    PedidoAbertura p{.Tabela = ds.Nome};
    // Each declared parameter gets a neutral value of its own type: zero, false, a day or an empty
    // text. Rows are not expected. The point is that the statement runs with correctly typed
    // parameters and describes its fields.
    for (const auto& par : ds.Parametros) {
      switch (par.Tipo) {
        case TipoCampo::Inteiro: p.Parametros.push_back({par.Nome, Valor(0)}); break;
        case TipoCampo::Decimal: p.Parametros.push_back({par.Nome, Valor(0.0)}); break;
        case TipoCampo::DataHora: p.Parametros.push_back({par.Nome, Valor(Dia(1))}); break;
        case TipoCampo::Booleano: p.Parametros.push_back({par.Nome, Valor(false)}); break;
        default: p.Parametros.push_back({par.Nome, Valor(std::string())}); break;
      }
    }
    // An administrators' table refuses the operator, and one no screen opens refuses everybody (their
    // statements are the check's to run).
    const bool soAdministrador =
        std::ranges::all_of(ds.Funcionalidades, [](const std::string& f) { return f.starts_with("administrador"); });
    // Both outcomes are checked. A table open to screens must answer, with its stored fields
    // present. One whose rights are administrators' rights alone must be refused with a "no right"
    // message. A table with an empty list of rights falls into the second group, since all_of is
    // true for it.
    try {
      const Pacote t = Abrir(c, p);
      EXPECT_FALSE(soAdministrador) << ds.Nome;
      // The calculated fields are the client's own: the rows come without them.
      for (const auto& campo : ds.Campos)
        if (!campo.Campo.Calculado)
          EXPECT_GE(IndiceCampo(t.Campos, campo.Campo.Nome), 0) << ds.Nome << ": " << campo.Campo.Nome;
    } catch (const std::exception& e) {
      // An error is accepted under two conditions together: the table is closed to the operator
      // and the text speaks of the missing right. A statement that fails in the database is
      // reported even for an administrators' table.
      if (!soAdministrador || std::string(e.what()).find("no right") == std::string::npos)
        ADD_FAILURE() << ds.Nome << ": " << e.what();
    }
  }
  // Guards against a loop that passes because the catalogue came up nearly empty. Skipped
  // duplicates are not counted.
  EXPECT_GT(nomes, 350u);
}

TEST_F(Relatorio, ChatSoDosVeiculosDaEmpresa) {
  for (const char* s :
       {"INSERT INTO MENSAGENS (CODIGO, CODIGOVEICULO, NOME_OPERADOR, NOME_MOTORISTA, DATAHORA, ORIGEM, MENSAGEM) "
        "VALUES (1, 10, 'OPE', 'JOAO', '2026-03-05 10:00:00', 'O', 'Bom dia')",
        "INSERT INTO MENSAGENS (CODIGO, CODIGOVEICULO, NOME_OPERADOR, NOME_MOTORISTA, DATAHORA, ORIGEM, MENSAGEM) "
        "VALUES (2, 10, 'OPE', 'JOAO', '2026-03-05 09:00:00', 'M', 'Chegando')",
        "INSERT INTO MENSAGENS (CODIGO, CODIGOVEICULO, NOME_OPERADOR, NOME_MOTORISTA, DATAHORA, ORIGEM, MENSAGEM) "
        "VALUES (3, 10, 'OPE', 'JOAO', '2026-03-09 09:00:00', 'M', 'Fora do periodo')",
        "INSERT INTO MENSAGENS (CODIGO, CODIGOVEICULO, NOME_OPERADOR, NOME_MOTORISTA, DATAHORA, ORIGEM, MENSAGEM) "
        "VALUES (4, 20, 'X', 'Y', '2026-03-05 09:00:00', 'M', 'Outra empresa')",
        // The vehicle's roster: a night shift that began before the period, and one after it.
        "INSERT INTO PARCEIROS (CODIGO, DESCRICAO, APELIDO, CODIGOEMPRESA) VALUES (1, 'JOAO DA SILVA', 'JOAO', 1)",
        "INSERT INTO ESCALAS_VEICULOS (CODIGO, CODIGOVEICULO, CODIGOEMPRESA) VALUES (1, 10, 1)",
        "INSERT INTO ESCALAS (CODIGO, CODIGOESCALAVEICULO) VALUES (1, 1)",
        "INSERT INTO ESCALAS_MOTORISTAS (CODIGO, CODIGOESCALA, CODIGOMOTORISTA) VALUES (1, 1, 1)",
        "INSERT INTO ESCALAS_PROGRAMACAO (CODIGO, CODIGOESCALAMOTORISTA, DATAHORA_INICIO, DATAHORA_FIM) VALUES (1, 1, "
        "'2026-03-04 22:00:00', '2026-03-05 06:00:00')",
        "INSERT INTO ESCALAS_PROGRAMACAO (CODIGO, CODIGOESCALAMOTORISTA, DATAHORA_INICIO, DATAHORA_FIM) VALUES (2, 1, "
        "'2026-03-07 22:00:00', '2026-03-08 06:00:00')"})
    Executar(s);
  // The rows above carry one trap each: message 3 lies outside the period, message 4 belongs to
  // company 2's vehicle, and message 2 has a higher code than message 1 but an earlier time.
  auto [c, r] = Entrar();
  sdb::ListaVeiculos vs;
  vs.Add(10);
  vs.Add(20);
  // Two vehicles are asked for and one entry comes back. Vehicle 20 is left out of the answer and
  // noted in the log, unlike the alarm report, which keeps an empty entry for a refused vehicle.
  auto chats = r.MontarRelatorioChat(&vs, Dia(5), Dia(6));
  ASSERT_EQ(chats->GetCount(), 1);
  const auto* chat = chats->GetItems(0);
  EXPECT_EQ(chat->CodigoVeiculo, 10);
  EXPECT_EQ(chat->Placa, "AAA0010");
  EXPECT_EQ(chat->Motorista, "JOAO");
  // A shift counts when it overlaps the period. The first runs from 22:00 on day 4 to 06:00 on day
  // 5 and so reaches into the period that opens at midnight. The second begins on day 7, after the
  // end at day 6.
  ASSERT_EQ(chat->GetListaEscalas().GetCount(), 1);
  EXPECT_EQ(chat->GetListaEscalas().GetItems(0)->Motorista, "JOAO");
  EXPECT_DOUBLE_EQ(chat->GetListaEscalas().GetItems(0)->DataHoraInicio, plataforma::CodificarDataHora(2026, 3, 4, 22));
  ASSERT_EQ(chat->GetListaChat().GetCount(), 2);
  // The messages are ordered by time and not by code: message 2 from 09:00 comes before message 1
  // from 10:00.
  EXPECT_EQ(chat->GetListaChat().GetItems(0)->Mensagem, "Chegando");
  EXPECT_EQ(chat->GetListaChat().GetItems(1)->Mensagem, "Bom dia");
  EXPECT_EQ(chat->GetListaChat().GetItems(1)->Origem, "O");
  // The log line can appear after the answer has reached the client, so it is awaited. The text
  // stops after "Tempo Total " because the duration behind it differs from run to run.
  EXPECT_TRUE(teste::Esperar([&] {
    return Contar(
               "TServidorRelatorio.MontarRelatorioChat ListaVeiculos(2) DataInicial(05/03/2026 00:00:00) "
               "DataFinal(06/03/2026 00:00:00) Tempo Total ") == 1;
  }));
  EXPECT_EQ(Contar("TServidorRelatorio.MontarRelatorioChat CodigoVeiculo(20) fora da empresa 1"), 1u);
}

TEST_F(Relatorio, AlarmesJuntamAberturaEFechamentoESincronizadosTrazemInformacoes) {
  for (
      const char* s :
      {"INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, EVENTO_CONCATENADO, "
       "MOSTRARVELOCIDADE_ALARME) VALUES (80, 1, 'ABR', 'ABRIU', 'FEC', 'T')",
       "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO) VALUES (81, 1, 'FEC', 'FECHOU')",
       "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO) VALUES (82, 1, 'SIN', 'SINC')",
       "INSERT INTO DISPOSITIVOS_EVENTOS_PARAM (CODIGO, CODIGODISPOSITIVOEVENTOS, POSICAO, DESCRICAO) VALUES (1, 82, 2, 'D2')",
       "INSERT INTO DISPOSITIVOS_EVENTOS_PARAM (CODIGO, CODIGODISPOSITIVOEVENTOS, POSICAO, DESCRICAO) VALUES (2, 82, 1, 'D1')",
       "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, DESCRICAO_USUARIO) VALUES (80, 1, 80, 'ABERTURA')",
       "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (81, 1, 81)",
       "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (82, 1, 82)",
       "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CODIGOALARMEEVENTO, DATAHORA_ALARME, VELOCIDADE) "
       "VALUES (3000000600, 10, 1, 80, '2026-03-05 10:00:00', 42)",
       "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CODIGOALARMEEVENTO, DATAHORA_ALARME) "
       "VALUES (3000000601, 10, 1, 81, '2026-03-05 10:30:00')",
       "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CODIGOALARMEEVENTO, DATAHORA_ALARME, "
       "DATAHORA_FIM, EVENTO_SINCRONIZADO, HODOMETRO, HODOMETRO_FIM) VALUES (3000000602, 10, 1, 82, '2026-03-05 11:00:00', "
       "'2026-03-05 11:20:00', 'T', 100, 350)",
       "INSERT INTO VEICULOS_ALARMES_INF_DIN (CODIGO, CODIGO_VEICULOS_ALARMES, INFORMACAO) VALUES (1, 3000000602, 'V1')",
       "INSERT INTO VEICULOS_ALARMES_INF_DIN (CODIGO, CODIGO_VEICULOS_ALARMES, INFORMACAO) VALUES (2, 3000000602, 'V2')",
       "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CODIGOALARMEEVENTO, DATAHORA_ALARME) "
       "VALUES (3000000603, 10, 1, 81, '2026-03-05 12:00:00')",
       "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CODIGOALARMEEVENTO, DATAHORA_ALARME) "
       "VALUES (3000000604, 20, 2, 80, '2026-03-05 10:00:00')"})
    Executar(s);
  // In the rows above, event 80 (ABR) names FEC in EVENTO_CONCATENADO, which makes event 81 its
  // closing event. The alarm codes lie above 2147483647, so a 32-bit field anywhere on the way
  // would change them.
  auto [c, r] = Entrar();
  sdb::ListaVeiculosPeriodo vs;
  for (int codigo : {10, 20}) {
    auto& v = vs.Add();
    v.CodigoVeiculo = codigo;
    // The qualified name selects the CodigoOperacao declared in TVeiculosPeriodo.
    v.TVeiculosPeriodo::CodigoOperacao = 1;
    v.DataHoraInicial = Dia(5);
    v.DataHoraFinal = Dia(6);
  }
  // Company 999 is sent on purpose. The log must name company 1, the session's own, and the last
  // check of this test makes sure that 999 appears nowhere in it.
  auto l = r.MontarRelatorioAlarmes(&vs, 999);
  // One entry per requested vehicle, in the order of the request. The refused vehicle 20 keeps its
  // place with an empty alarm list, so a client can match answers to requests by index.
  ASSERT_EQ(l->GetCount(), 2);
  const auto& as = l->GetItems(0)->GetListaAlarmes();
  // Vehicle 10 has four rows and gives three alarms: 3000000600 and 3000000601 merge into one,
  // 3000000602 is synchronized and stands alone, and 3000000603 is a closing without an open
  // partner.
  ASSERT_EQ(as.GetCount(), 3);
  // Opening and closing events: one alarm with both times.
  EXPECT_EQ(as.GetItems(0)->CodigoPlanoAlarmeEvento, 3000000600);
  EXPECT_DOUBLE_EQ(as.GetItems(0)->DataHora, Dia(5, 10));
  EXPECT_DOUBLE_EQ(as.GetItems(0)->DataHoraTermino, Dia(5, 10, 30));
  EXPECT_EQ(as.GetItems(0)->Descricao, "ABERTURA");
  EXPECT_EQ(as.GetItems(0)->Velocidade, 42);
  EXPECT_EQ(as.GetItems(0)->Evento_Sincronizado, "F");
  // A synchronized alarm stands alone with its parameters and recorded values.
  EXPECT_EQ(as.GetItems(1)->Evento_Sincronizado, "T");
  // The parameter names follow POSICAO and not their codes: D1 has code 2 but position 1. The
  // recorded values V1 and V2 are then paired with them by order, which gives "D1 (V1), D2 (V2).".
  EXPECT_EQ(as.GetItems(1)->InfoAdicionais, "D1 (V1), D2 (V2).");
  // The distance is the end odometer minus the start odometer, 350 - 100 = 250.
  EXPECT_EQ(as.GetItems(1)->Distancia, 250);
  EXPECT_DOUBLE_EQ(as.GetItems(1)->DataHoraFim, Dia(5, 11, 20));
  // A closing event whose opening came before: no start, the opening's description.
  EXPECT_EQ(as.GetItems(2)->CodigoPlanoAlarmeEvento, 3000000603);
  // Zero stands for an unknown start. The opening at 10:00 was already closed at 10:30, so it may
  // not be used a second time for the closing at 12:00.
  EXPECT_EQ(as.GetItems(2)->DataHora, 0);
  EXPECT_EQ(as.GetItems(2)->Descricao, "ABERTURA");
  // The other company's vehicle: nothing read, a line in the log.
  EXPECT_EQ(l->GetItems(1)->GetListaAlarmes().GetCount(), 0);
  EXPECT_EQ(Contar("TServidorRelatorio.MontarRelatorioAlarmes CodigoVeiculo(20) fora da empresa 1"), 1u);
  EXPECT_TRUE(teste::Esperar([&] {
    return Contar("TServidorRelatorio.MontarRelatorioAlarmes ListaVeiculos(2) CodigoEmpresa(1) Tempo Total ") == 1;
  }));
  EXPECT_EQ(Contar("CodigoEmpresa(999)"), 0u);
}

// The alarm rows name the driver and the two groupings: the recorded codes resolved by the
// operation's driver settings (a driver reference by RFID or by foreign key, or its driver
// grouping "02") and by its groupings "03" and "04"; a code nothing names stays empty. The same
// for the reports by vehicle, by driver and by grouping.
TEST_F(Relatorio, AlarmesTrazemNomesDoMotoristaEDosAgrupamentos) {
  for (
      const char* s :
      {"INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO) VALUES (83, 1, 'VEL', 'VEL')",
       "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (83, 1, 83)",
       "INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, CATEGORIA) VALUES (70, 'MOTORISTAS', 1, 2)",
       "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, DESCRICAO, RFID, CHAVEESTRANGEIRA) "
       "VALUES (70, 1, 70, 'JOAO POR RFID', 'M1', 'X')",
       "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, DESCRICAO, RFID, CHAVEESTRANGEIRA) "
       "VALUES (71, 1, 70, 'JOAO POR CHAVE', 'Y', 'M1')",
       "INSERT INTO OPERACOES_TIPOS_TELEMETRIA (CODIGO, CODIGO_OPERACAO, IDENTIFICADOR, DESCRICAO) VALUES (70, 1, '02', 'MOT')",
       "INSERT INTO OPERACOES_TIPOS_TELEMETRIA (CODIGO, CODIGO_OPERACAO, IDENTIFICADOR, DESCRICAO) VALUES (71, 1, '03', 'ROTA')",
       "INSERT INTO OPERACOES_TIPOS_TELEMETRIA (CODIGO, CODIGO_OPERACAO, IDENTIFICADOR, DESCRICAO) VALUES (72, 1, '04', 'TURNO')",
       "INSERT INTO AGRUPAMENTOS_TELEMETRIA (CODIGO, CODIGO_TIPO_TELEMETRIA, IDENTIFICADOR, DESCRICAO) VALUES (70, 70, 'M1', "
       "'JOAO DA INTEGRACAO')",
       "INSERT INTO AGRUPAMENTOS_TELEMETRIA (CODIGO, CODIGO_TIPO_TELEMETRIA, IDENTIFICADOR, DESCRICAO) VALUES (71, 71, 'R1', "
       "'ROTA CENTRO')",
       "INSERT INTO AGRUPAMENTOS_TELEMETRIA (CODIGO, CODIGO_TIPO_TELEMETRIA, IDENTIFICADOR, DESCRICAO) VALUES (72, 72, 'T1', "
       "'TURNO DA NOITE')",
       "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CODIGOALARMEEVENTO, DATAHORA_ALARME, MOTORISTA, "
       "AGRUPAMENTO_1, AGRUPAMENTO_2) VALUES (3000000610, 10, 1, 83, '2026-03-05 10:00:00', 'M1', 'R1', 'T1')",
       "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CODIGOALARMEEVENTO, DATAHORA_ALARME, MOTORISTA, "
       "AGRUPAMENTO_1, AGRUPAMENTO_2) VALUES (3000000611, 10, 1, 83, '2026-03-05 11:00:00', 'M1', 'R9', 'T9')"})
    Executar(s);
  // The code M1 can be resolved in three ways, and each leads to a different text: reference 70 by
  // RFID, reference 71 by foreign key and grouping 70 by the driver grouping. The name in the
  // answer therefore tells which way the service took.
  auto [c, r] = Entrar();
  // The request stays on vehicle 10 and the same day and varies in kind and identifier. For the
  // kinds other than by vehicle, the identifier is the recorded code to select by.
  const auto pedido = [&](sdb::TipoRelatorioAlarmes tipo, const std::string& identificador) {
    sdb::ListaVeiculosPeriodo vs;
    auto& v = vs.Add();
    v.CodigoVeiculo = 10;
    v.TVeiculosPeriodo::CodigoOperacao = 1;
    v.TipoRelatorio = tipo;
    v.Identificador = identificador;
    v.DataHoraInicial = Dia(5);
    v.DataHoraFinal = Dia(6);
    return r.MontarRelatorioAlarmes(&vs, 1);
  };
  struct Caso {
    const char* configuracao;
    const char* motorista;
  };
  // Four settings of the operation. The third turns off both reference lookups and expects an
  // empty name, not the raw code M1. The fourth has both flags on and still expects the grouping's
  // name, so TIPO_TELEMETRIA_MOTORISTA = 1 takes precedence over them.
  for (const Caso& k : std::vector<Caso>{
           {"TIPO_TELEMETRIA_MOTORISTA = 0, REL_TELE_MOTO_RFID = 'T', REL_TELE_MOTO_CHAVE_ESTRANGEIRA = 'F'",
            "JOAO POR RFID"},
           {"TIPO_TELEMETRIA_MOTORISTA = 0, REL_TELE_MOTO_RFID = 'F', REL_TELE_MOTO_CHAVE_ESTRANGEIRA = 'T'",
            "JOAO POR CHAVE"},
           {"TIPO_TELEMETRIA_MOTORISTA = 0, REL_TELE_MOTO_RFID = 'F', REL_TELE_MOTO_CHAVE_ESTRANGEIRA = 'F'", ""},
           {"TIPO_TELEMETRIA_MOTORISTA = 1, REL_TELE_MOTO_RFID = 'T', REL_TELE_MOTO_CHAVE_ESTRANGEIRA = 'T'",
            "JOAO DA INTEGRACAO"}}) {
    SCOPED_TRACE(k.configuracao);
    // The settings change while the service runs and the same client stays logged in, so the
    // report has to see the new values without a restart or a new login.
    Executar(std::string("UPDATE OPERACOES SET ") + k.configuracao + " WHERE CODIGO = 1");
    for (auto [tipo, identificador] :
         std::vector<std::pair<sdb::TipoRelatorioAlarmes, std::string>>{{sdb::TipoRelatorioAlarmes_Veiculo, ""},
                                                                        {sdb::TipoRelatorioAlarmes_Motorista, "M1"},
                                                                        {sdb::TipoRelatorioAlarmes_Grupo_1, "R1"},
                                                                        {sdb::TipoRelatorioAlarmes_Grupo_2, "T1"}}) {
      SCOPED_TRACE(static_cast<int>(tipo));
      auto l = pedido(tipo, identificador);
      ASSERT_EQ(l->GetCount(), 1);
      const auto& as = l->GetItems(0)->GetListaAlarmes();
      // Both alarms carry the driver M1, so the reports by vehicle and by driver hold two. R1 and
      // T1 were recorded on the first alarm alone, so the reports by grouping hold one.
      ASSERT_EQ(as.GetCount(),
                tipo == sdb::TipoRelatorioAlarmes_Veiculo || tipo == sdb::TipoRelatorioAlarmes_Motorista ? 2 : 1);
      EXPECT_EQ(as.GetItems(0)->Motorista, k.motorista);
      EXPECT_EQ(as.GetItems(0)->Agrupamento_1, "ROTA CENTRO");
      EXPECT_EQ(as.GetItems(0)->Agrupamento_2, "TURNO DA NOITE");
      // The second alarm was recorded with R9 and T9, which no grouping row names. The text comes
      // back empty and the alarm itself stays in the report.
      if (as.GetCount() == 2) {
        EXPECT_EQ(as.GetItems(1)->Agrupamento_1, "");
        EXPECT_EQ(as.GetItems(1)->Agrupamento_2, "");
      }
    }
  }
}

TEST_F(Relatorio, JustificativasDeEventoEAlarme) {
  for (const char* s :
       {"INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO) VALUES (700, 10, 'NPI')",
        "INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO) VALUES (701, 10, 'NPF')",
        "INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO) VALUES (702, 20, 'NPI')",
        "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, OBSERVACAO) VALUES (800, 10, 1, 'ANTIGA')",
        "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA) VALUES (801, 10, 1)",
        "INSERT INTO VEICULOS_ALARMES_EVENTOS (CODIGO_VEICULOS_ALARMES, CODIGO_VEICULOS_EVENTOS) VALUES (800, 700)",
        "INSERT INTO VEICULOS_ALARMES_EVENTOS (CODIGO_VEICULOS_ALARMES, CODIGO_VEICULOS_EVENTOS) VALUES (801, 701)",
        // An alarm justification the database refuses, to make the second write of a call fail.
        "ALTER TABLE VEICULOS_ALARMES_JUSTIFICATIVA ADD CONSTRAINT CK_TESTE_FALHA CHECK (DESCRICAO <> 'FALHA')"})
    Executar(s);
  auto [c, r] = Entrar();
  // COALESCE is needed because in SQL a null operand makes the whole concatenation null. It also
  // separates two cases in the result: "-" is a null observation, and a trailing space with
  // nothing after it is an empty one.
  auto eventos = [&] {
    return Texto(
        "SELECT CODIGOVEICULOSEVENTOS || ' ' || CODIGOEMPRESA || ' ' || DESCRICAO || ' ' || COALESCE(OBSERVACAO, '-') "
        "FROM VEICULOS_EVENTOS_JUSTIFICATIVA ORDER BY 1");
  };
  auto alarmes = [&] {
    return Texto("SELECT CODIGOVEICULOSALARMES || ' ' || DESCRICAO FROM VEICULOS_ALARMES_JUSTIFICATIVA ORDER BY 1");
  };
  // The first justification inserts, the next updates; the event's alarm follows it.
  r.InserirJustificativa(700, "E", "CHUVA", "OBS1");
  EXPECT_EQ(eventos(), "700 1 CHUVA OBS1");
  EXPECT_EQ(alarmes(), "800 CHUVA");
  // The event's observation also replaces the alarm's own text: alarm 800 started with 'ANTIGA'.
  // The link between event 700 and alarm 800 comes from VEICULOS_ALARMES_EVENTOS.
  EXPECT_EQ(Texto("SELECT OBSERVACAO FROM VEICULOS_ALARMES WHERE CODIGO = 800"), "OBS1");
  r.InserirJustificativa(700, "E", "TRANSITO", "");
  EXPECT_EQ(eventos(), "700 1 TRANSITO ");
  EXPECT_EQ(alarmes(), "800 TRANSITO");
  // An empty observation is stored on the event's justification, but it does not erase the text
  // already kept on the alarm, which stays OBS1.
  EXPECT_EQ(Texto("SELECT OBSERVACAO FROM VEICULOS_ALARMES WHERE CODIGO = 800"), "OBS1");
  EXPECT_TRUE(teste::Esperar([&] {
    return Contar(
               "TServidorRelatorio.InserirJustificativa CodigoVeiculoEvento(700) Tipo(E) Descricao(TRANSITO), Observacao() "
               "Tempo Total ") == 1;
  }));
  // A failure at the alarm's justification undoes the event's, and the client hears of it.
  EXPECT_THROW(r.InserirJustificativa(701, "E", "FALHA", "X"), std::exception);
  // The constraint added above rejects the description FALHA on the alarm's side, which is written
  // after the event's. That no row for event 701 remains shows that both writes share one
  // transaction. Alarm 801 keeps its null observation for the same reason.
  EXPECT_EQ(eventos(), "700 1 TRANSITO ");
  EXPECT_EQ(Texto("SELECT COALESCE(OBSERVACAO, '-') FROM VEICULOS_ALARMES WHERE CODIGO = 801"), "-");
  EXPECT_EQ(Contar("Erro em (InserirJustificativa)"), 1u);
  // An alarm's own justification; "e" in lower case writes nothing; an empty text removes.
  r.InserirJustificativa(801, "A", "PNEU", "");
  r.InserirJustificativa(700, "e", "NADA", "");
  // Alarm 800 still says TRANSITO, so the call with the lower case type did nothing and raised no
  // error. Alarm 801 got its own row without an event being involved.
  EXPECT_EQ(alarmes(), "800 TRANSITO,801 PNEU");
  r.InserirJustificativa(700, "E", "", "");
  // An empty description deletes the event's justification and goes no further: alarm 800 keeps
  // the text it received from the event earlier.
  EXPECT_EQ(eventos(), "");
  EXPECT_EQ(alarmes(), "800 TRANSITO,801 PNEU");
  // Another company's event: nothing written, a line in the log.
  r.InserirJustificativa(702, "E", "INVASAO", "");
  EXPECT_EQ(eventos(), "");
  EXPECT_EQ(Contar("TServidorRelatorio.InserirJustificativa CodigoVeiculoEvento(702) Tipo(E) fora da empresa 1"), 1u);
  auto [c2, r2] = Entrar(true);
  // Company 2's user tries to remove alarm 801's justification with an empty text. The call
  // returns normally and the row stays, so removal is tied to the session's company just as
  // writing is.
  r2.InserirJustificativa(801, "A", "", "");
  EXPECT_EQ(alarmes(), "800 TRANSITO,801 PNEU");
}

TEST_F(Relatorio, VisitasAosLugaresPedidos) {
  for (
      const char* s :
      {"INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) VALUES (1, 10, 'NPF', "
       "'2026-03-05 09:00:00', -23500000, -46599000)",
       "INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) VALUES (2, 10, 'NPI', "
       "'2026-03-05 10:00:00', -23500050, -46600050)",
       "INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) VALUES (3, 10, 'CPC', "
       "'2026-03-05 10:10:00', -23000000, -46000000)",
       "INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) VALUES (4, 10, 'NPF', "
       "'2026-03-05 10:20:00', -23000000, -46000000)",
       "INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) VALUES (5, 10, 'SPC', "
       "'2026-03-05 11:00:00', -23500000, -46599000)"})
    Executar(s);
  // The five events are, by time, an exit, an entry, a checkpoint, an exit and one more exit of
  // another kind (SPC). Three of them happen while the vehicle is not inside a place or far from
  // all places, which is what the expected lists below rely on.
  sdb::ListaRelClientesCompleto lugares;
  // Places 1 and 3 share the same centre, so the order of the request decides between them. Place
  // 2 lies 1000 millionths of a degree to the east, well outside the 90 that a radius of 10
  // allows.
  for (auto [codigo, lon] : std::vector<std::pair<int, int>>{{1, -46600000}, {2, -46599000}, {3, -46600000}}) {
    auto& c = lugares.Add();
    c.Codigo = codigo;
    c.Nome = fmt::format("LUGAR {}", codigo);
    c.Latitude = -23500000;
    c.Longitude = lon;
    c.Raio = 10;  // a square of 90 millionths of a degree each way
  }
  // An empty vehicle list does not mean an empty report: the service takes the vehicles the user
  // may see, and vehicle 10 appears in the result.
  sdb::ListaVeiculosPeriodo nenhum;
  auto [c, r] = Entrar();
  // Writes a place as its code and the kinds of its passages in order. In these results 0 is the
  // entry (NPI), 1 the exit (NPF) and 2 the checkpoint (CPC), so "1:0,2,1" is place 1 with an
  // entry, a checkpoint and an exit.
  auto passagens = [](const sdb::TRelReferencias& ref) {
    std::string t;
    const auto& l = ref.GetListaHorariosCumpridos();
    for (int32_t i = 0; i < l.GetCount(); ++i)
      t += fmt::format("{}{}", i ? "," : "", static_cast<int>(l.GetItems(i)->Tipo));
    return fmt::format("{}:{}", ref.CodigoReferencia, t);
  };
  // Operation 1 and operation 0 must give the same result here: 0 applies no filter by operation,
  // and vehicle 10 belongs to operation 1.
  for (int operacao : {1, 0}) {
    SCOPED_TRACE(operacao);
    auto l = r.MontarRelatorioVisitaClientePeriodo(&lugares, &nenhum, Dia(5), Dia(6), operacao, 999);
    ASSERT_EQ(l->GetCount(), 1);
    const auto& refs = l->GetItems(0)->GetListaReferencias();
    EXPECT_EQ(l->GetItems(0)->Placa, "AAA0010");
    ASSERT_EQ(refs.GetCount(), 3);
    // The exit before any entry by its place; the entry at the first place holding it; the
    // checkpoint and exit of the vehicle inside wherever they lie; the late exit is dropped.
    EXPECT_EQ(passagens(*refs.GetItems(0)), "2:1");
    // The entry lies 50 millionths from the centre on both axes, inside the 90 of places 1 and 3,
    // and place 1 is listed first. The checkpoint and the exit were recorded far away, yet they
    // belong to place 1 because the vehicle had entered it and not left. The exit at 11:00 matches
    // place 2 by position but finds no open visit.
    EXPECT_EQ(passagens(*refs.GetItems(1)), "1:0,2,1");
    // A place without a visit is still listed, after the visited ones and with no passages.
    EXPECT_EQ(passagens(*refs.GetItems(2)), "3:");
    // Each place as a customer keyed by its code; the radius served the matching only.
    for (int32_t i = 0; i < refs.GetCount(); ++i) {
      const auto& ref = *refs.GetItems(i);
      EXPECT_EQ(ref.CodigoTipo, ref.CodigoReferencia);
      EXPECT_EQ(ref.Tipo, "C");
      EXPECT_EQ(ref.Raio, 0);
    }
  }
  // The awaited line is that of the second pass, with operation 0. It names company 1 although the
  // call sent 999.
  EXPECT_TRUE(teste::Esperar([&] {
    return Contar(
               "TServidorRelatorio.MontarRelatorioVisitaClientePeriodo ListaClientes(3) ListaVeiculos(0) "
               "DataHoraInicio(05/03/2026 00:00:00) DataHoraTermino(06/03/2026 00:00:00) CodigoOperacao(0) CodigoEmpresa(1)") ==
           1;
  }));
  // Nothing accepted: one row without a vehicle listing every place.
  auto vazio = r.MontarRelatorioVisitaClientePeriodo(&lugares, &nenhum, Dia(7), Dia(8), 0, 1);
  // The row has vehicle code 0, so a client must not take the presence of a row as proof of a
  // visit. The three places are still there for the report to print as not visited.
  ASSERT_EQ(vazio->GetCount(), 1);
  EXPECT_EQ(vazio->GetItems(0)->CodigoVeiculo, 0);
  EXPECT_EQ(vazio->GetItems(0)->GetListaReferencias().GetCount(), 3);
  // Another company sees none of these events.
  auto [c2, r2] = Entrar(true);
  // Company 2's vehicle has no events, so its user gets the same row without a vehicle, although
  // he asks for company 1 by number.
  EXPECT_EQ(r2.MontarRelatorioVisitaClientePeriodo(&lugares, &nenhum, Dia(5), Dia(6), 0, 1)->GetItems(0)->CodigoVeiculo,
            0);
}

TEST_F(Relatorio, EnderecosGravadosFicamEOutraEmpresaNaoEscreve) {
  for (const char* s : {"INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA) VALUES (500, 10, 1)",
                        "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA) VALUES (501, 20, 2)",
                        "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO) VALUES (900, 10)",
                        "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO) VALUES (901, 20)"})
    Executar(s);
  auto [c, r] = Entrar();
  // The address contains a comma and Texto joins rows with commas, so the expected "RUA A,
  // 10,<null>" is two rows: alarm 500 with its address and alarm 501 untouched. The refused call
  // does not throw; it leaves a line in the log.
  r.InserirAlarmeEndereco(500, "RUA A, 10");
  r.InserirAlarmeEndereco(501, "RUA INVADIDA");
  // Read on another connection: the address was committed by the call.
  EXPECT_EQ(Texto("SELECT ENDERECO FROM VEICULOS_ALARMES ORDER BY CODIGO"), "RUA A, 10,<null>");
  r.InserirAlarmeEnderecoRastreamentoHistorico(900, "RUA B", "CIDADE", "SP");
  // The same call twice gives two rows: this operation adds an address and does not look for an
  // existing one. The alarm's address above is a column of the alarm and is overwritten instead.
  r.InserirAlarmeEnderecoRastreamentoHistorico(900, "RUA B", "CIDADE", "SP");
  r.InserirAlarmeEnderecoRastreamentoHistorico(901, "RUA C", "OUTRA", "RJ");
  EXPECT_EQ(
      Texto("SELECT CODIGOHIST || ' ' || LOGRADOURO || ' ' || CIDADE || ' ' || UF FROM RASTREAMENTO_HISTORICO_END"),
      "900 RUA B CIDADE SP,900 RUA B CIDADE SP");
  EXPECT_EQ(Contar("TServidorRelatorio.InserirAlarmeEndereco CODIGO(501) fora da empresa 1"), 1u);
  EXPECT_EQ(Contar("TServidorRelatorio.InserirAlarmeEnderecoRastreamentoHistorico Codigo(901) fora da empresa 1"), 1u);
}

TEST_F(Relatorio, LogsDoEquipamentoVemDoBancoDeLogs) {
  // Written to the log database directly. The row inserted through the fixture's Executar further
  // down goes to a table of the same name in the main database, for the same unit and day, so
  // reading the main database would show up as the message PRINCIPAL.
  teste_dbc::Executar(
      textoLogs,
      "INSERT INTO LOGS_EQUIPAMENTOS (PREFIXO, DATAHORA, ORIGEM, DESTINO, IN_OUT, NUMERO_PACOTE, "
      "TOTAL_PACOTES, MENSAGEM) VALUES ('010', '2026-03-05 10:00:00', 'AVL', 'S', 'T', 1, 2, 'LOGADO')");
  teste_dbc::Executar(
      textoLogs,
      "INSERT INTO LOGS_EQUIPAMENTOS (PREFIXO, DATAHORA, ORIGEM, DESTINO, IN_OUT, NUMERO_PACOTE, "
      "TOTAL_PACOTES, MENSAGEM) VALUES ('020', '2026-03-05 10:00:00', 'AVL', 'S', 'F', 1, 1, 'DE OUTRA')");
  Executar(
      "INSERT INTO LOGS_EQUIPAMENTOS (PREFIXO, DATAHORA, MENSAGEM) VALUES ('010', '2026-03-05 11:00:00', 'PRINCIPAL')");
  // The equipment log is for administrators: an operator gets nothing, by the report or by its table.
  {
    auto [c, r] = Entrar();
    // The whole message is compared because it is the text a user reads. The table's refusal
    // further down has another wording that includes more detail, so only a part of it is compared
    // there.
    try {
      r.MontarRelatorioLogsEquipamento("010", Dia(5), Dia(6));
      ADD_FAILURE() << "the equipment log was read";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Usuário sem permissão para esta operação.");
    }
    // The same log can be reached through its table, past the report operation. The right has to
    // be checked on this way too, which is why both are tried with the same unit and period.
    PedidoAbertura p{.Tabela = "RelatorioLogsEquipamentos.LogsEquipamentos"};
    p.Parametros = {{"PREFIXO", Valor("010")}, {"DATA_INICIO", Valor(Dia(5))}, {"DATA_FIM", Valor(Dia(6))}};
    try {
      Abrir(c, p);
      ADD_FAILURE() << "the equipment log's table was read";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("has no right to use it"), std::string::npos) << e.what();
    }
  }
  // Another company's administrator asking for company 1's unit "010" reads nothing.
  {
    auto [c, r] = Entrar(true);
    // The right is present but the unit belongs to company 1, so the answer is an empty list and
    // the log gets a line. The caller sees no difference from a unit without messages.
    EXPECT_EQ(r.MontarRelatorioLogsEquipamento("010", Dia(5), Dia(6))->GetCount(), 0);
    EXPECT_EQ(Contar("TServidorRelatorio.MontarRelatorioLogsEquipamento PREFIXO(010) fora da empresa 2"), 1u);
  }
  // An administrator of company 1, the operating company. He passes both checks, the right and the
  // company, also for units of other companies.
  Cliente& admin = NovoCliente();
  ASSERT_TRUE(admin.Entrar("ADMIN1%PC1", "EMPRESA1"));
  sdb::TServidorRelatorio_Proxy r(admin.canal);
  auto l = r.MontarRelatorioLogsEquipamento("010", Dia(5), Dia(6));
  // One row proves two things: the message PRINCIPAL of the main database was not read, and the
  // row of unit 020 was not mixed in.
  ASSERT_EQ(l->GetCount(), 1);
  EXPECT_EQ(l->GetItems(0)->MENSAGEM, "LOGADO");
  EXPECT_TRUE(l->GetItems(0)->IN_OUT);
  EXPECT_EQ(l->GetItems(0)->TOTAL_PACOTES, 2);
  EXPECT_EQ(r.MontarRelatorioLogsEquipamento("010", Dia(7), Dia(8))->GetCount(), 0);
  // The operating company's administrator reads another company's unit too.
  EXPECT_EQ(r.MontarRelatorioLogsEquipamento("020", Dia(5), Dia(6))->GetCount(), 1);
}

// The equipment listings span companies for the operating company's administrators only: any
// other administrator reads his own company's units (a unit's company is its batch's), whatever
// the request says, and an operator none.
TEST_F(Relatorio, ListagensDeEquipamentosSoDaEmpresaForaDaOperadora) {
  Executar("INSERT INTO LOTES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (51, 'L1', 1, 'F')");
  Executar("INSERT INTO LOTES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (52, 'L2', 2, 'F')");
  // A unit has no company of its own here; it follows from the batch. Units 100 and 101 go to
  // company 1 and unit 200 to company 2, so each listing below has a known content.
  Executar("UPDATE DISPOSITIVOS SET CODIGOLOTE = 51 WHERE CODIGO IN (100, 101)");
  Executar("UPDATE DISPOSITIVOS SET CODIGOLOTE = 52 WHERE CODIGO = 200");
  teste_dbc::Executar(
      textoLogs,
      "INSERT INTO LOGS_EQUIPAMENTOS (PREFIXO, DATAHORA, ORIGEM, DESTINO, IN_OUT, NUMERO_PACOTE, "
      "TOTAL_PACOTES, MENSAGEM) VALUES ('N0000200', '2026-03-05 10:00:00', 'AVL', 'S', 'T', 1, 1, '0102')");
  // Returns one column of a listing. With pedirOperadora the client itself sends
  // ADMINISTRADOR_OPERADORA = 1, the value that would open the listing to all companies if the
  // service took it from the request.
  auto linhas = [&](Cliente& c, const char* tabela, const char* campo, bool pedirOperadora) {
    PedidoAbertura p{.Tabela = tabela};
    if (pedirOperadora) p.Parametros = {{"ADMINISTRADOR_OPERADORA", Valor(1LL)}};
    const Pacote t = Abrir(c, p);
    std::vector<std::string> v;
    for (const auto& l : t.Linhas) v.push_back(l[IndiceCampo(t.Campos, campo)].ComoTexto());
    return v;
  };
  using V = std::vector<std::string>;
  auto [outro, rOutro] = Entrar(true);
  // Both passes expect the same rows. The flag sent by the client must have no effect, since the
  // service derives it from the session.
  for (const bool pedir : {false, true}) {
    SCOPED_TRACE(pedir ? "asking for every company" : "plain");
    EXPECT_EQ(linhas(outro, "RelatorioLogsEquipamentos.GetPrefixos", "NUMERO_SERIE", pedir), V{"N0000200"});
    EXPECT_EQ(linhas(outro, "ConfiguracaoEqpto.Empresas", "DESCRICAO", pedir), V{"EMPRESA DOIS"});
    EXPECT_EQ(linhas(outro, "ConfiguracaoEqpto.Equipamentos", "NUMERO_SERIE", pedir), V{"N0000200"});
  }
  // His own unit's log, by its serial number as the window lists it.
  EXPECT_EQ(rOutro.MontarRelatorioLogsEquipamento("N0000200", Dia(5), Dia(6))->GetCount(), 1);
  // The serial number of company 1's unit is well formed but out of reach for him, so the result
  // is empty.
  EXPECT_EQ(rOutro.MontarRelatorioLogsEquipamento("N0000100", Dia(5), Dia(6))->GetCount(), 0);

  Cliente& admin = NovoCliente();
  ASSERT_TRUE(admin.Entrar("ADMIN1%PC1", "EMPRESA1"));
  // The same listing without the flag in the request returns the three units, because this session
  // belongs to the operating company. The parentheses around V{...} are needed: the preprocessor
  // would otherwise split the macro's arguments at the commas inside the braces.
  EXPECT_EQ(linhas(admin, "RelatorioLogsEquipamentos.GetPrefixos", "NUMERO_SERIE", false),
            (V{"N0000100", "N0000101", "N0000200"}));
  EXPECT_EQ(linhas(admin, "ConfiguracaoEqpto.Empresas", "DESCRICAO", false), (V{"EMPRESA DOIS", "EMPRESA UM"}));
  const auto avl = linhas(admin, "ConfiguracaoEqpto.Equipamentos", "NUMERO_SERIE", false);
  EXPECT_EQ(avl, (V{"N0000100", "N0000101", "N0000200"}));

  auto [operador, rOperador] = Entrar();
  // The operator is refused by a missing right before the question of the company arises, so an
  // error is expected here and not an empty listing.
  for (const char* tabela : {"RelatorioLogsEquipamentos.GetPrefixos", "ConfiguracaoEqpto.Empresas",
                             "ConfiguracaoEqpto.Equipamentos", "ConfiguracaoEqpto.EquipamentosTeclado"}) {
    SCOPED_TRACE(tabela);
    try {
      Abrir(operador, {.Tabela = tabela});
      ADD_FAILURE() << "an operator read the listing";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find("has no right to use it"), std::string::npos) << e.what();
    }
  }
}

// 2,000 messages of 1,250 characters: a chat report of about 2.6 MB, more than a client may send.
void InserirMensagensLongas(const std::function<void(const std::string&)>& executar) {
  // A single EXECUTE BLOCK lets Firebird build the rows itself instead of receiving 2,000
  // statements. The codes run from 1 to 2000 and the times from 10:00:00 in steps of one second,
  // so the last message is at 10:33:19. A test can therefore choose the size of a report by its
  // period.
  executar(
      "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 2000) DO BEGIN "
      "INSERT INTO MENSAGENS (CODIGO, CODIGOVEICULO, DATAHORA, ORIGEM, MENSAGEM) VALUES (:I + 1, 10, "
      "DATEADD(:I SECOND TO TIMESTAMP '2026-03-05 10:00:00'), 'M', LPAD('', 1250, 'x')); I = I + 1; END END");
}

// Reports larger than what a client may send come whole: the answers' limit is 64 MiB.
TEST_F(Relatorio, ResultadoMaiorQueUmaChamadaChegaInteiro) {
  InserirMensagensLongas([this](const std::string& sql) { Executar(sql); });
  auto [c, r] = Entrar();
  sdb::ListaVeiculos vs;
  vs.Add(10);
  auto l = r.MontarRelatorioChat(&vs, Dia(5), Dia(6));
  ASSERT_EQ(l->GetCount(), 1);
  // An ASSERT, because item 1999 is read next and would not exist in a shorter answer. Checking
  // the last message shows that the end of the data arrived and not just the count.
  ASSERT_EQ(l->GetItems(0)->GetListaChat().GetCount(), 2000);
  EXPECT_EQ(l->GetItems(0)->GetListaChat().GetItems(1999)->Mensagem, std::string(1250, 'x'));
}

// PonteCliente's own answer limit ([Servidor] TamanhoMaximoResposta), set below the report.
class RelatorioLimiteResposta : public Relatorio {
protected:
  void SetUp() override {
    // Has to precede the base SetUp, which writes the value to the configuration. The limit is 1
    // MiB, while the long messages alone come to 2,000 * 1,250 = 2,500,000 characters.
    tamanhoMaximoResposta = 1048576;
    Relatorio::SetUp();
  }
};

// A report past the answers' limit is not sent: the caller gets the reason, PonteCliente logs
// it, and the channel and the session go on.
TEST_F(RelatorioLimiteResposta, ResultadoAlemDoLimiteEUmErroClaro) {
  InserirMensagensLongas([this](const std::string& sql) { Executar(sql); });
  auto [c, r] = Entrar();
  sdb::ListaVeiculos vs;
  vs.Add(10);
  // The end of the message is compared and the measured size before it is not, since the encoding
  // adds to the text of the messages and the exact number is of no interest. The limit in the text
  // must match the one set by the fixture.
  const std::string fim = "bytes, over the limit of 1048576; narrow the period or the vehicles";
  try {
    r.MontarRelatorioChat(&vs, Dia(5), Dia(6));
    ADD_FAILURE() << "an answer past the limit was sent";
  } catch (const std::exception& e) {
    const std::string m = e.what();
    EXPECT_TRUE(m.starts_with("the answer has ") && m.ends_with(fim)) << m;
  }
  // The log line names the client with its port, which changes from run to run, so the search text
  // stops in front of the port. Logs() is attached to show what was written if the line does not
  // come.
  EXPECT_TRUE(teste::Esperar([&] {
    return Contar("Remote channel: ServidorRelatorio.MontarRelatorioChat for 127.0.0.1:") == 1;
  })) << Logs();
  EXPECT_EQ(Contar(fim), 1u);
  // The same report over one minute fits. Both ends of the period count, so the messages from
  // 10:00:00 to 10:01:00 are 61, about 76,000 characters. It runs on the same channel, right after
  // the refused answer.
  EXPECT_EQ(r.MontarRelatorioChat(&vs, Dia(5, 10), Dia(5, 10, 1))->GetItems(0)->GetListaChat().GetCount(), 61);
  EXPECT_TRUE(c.canal.Conectado());
}

TEST_F(Relatorio, SessaoDerrubadaRecusaSoAquelaChamada) {
  auto [c1, r1] = Entrar();
  auto [c2, r2] = Entrar(true);  // a second login of the same user would end the first session
  auto s = SessaoDe(c1);
  ASSERT_TRUE(s);
  // The login is withdrawn in the server's session while the client's connection stays open. The
  // refusal must therefore come from a check made at the call and not from a closed channel.
  s->DefinirValor("LOGIN", contrato::Variant(false));
  sdb::ListaVeiculos vs;
  vs.Add(10);
  EXPECT_THROW(r1.MontarRelatorioChat(&vs, Dia(1), Dia(2)), std::exception);
  // The other session is answered as usual. The list is empty because vehicle 10 is not one of
  // company 2's, which is a result and not an error.
  EXPECT_EQ(r2.MontarRelatorioChat(&vs, Dia(1), Dia(2))->GetCount(), 0);
}

// ---- Macros, odometer and the collection-report field ----

class RelatorioMacros : public Relatorio {
protected:
  // Adds rows for both macro generations of vehicle 10. The first has function 3000001000 under
  // control RD1, with its value in MCR_ATIVIDADES; the second has session S9 with nodes 50 to 52
  // of the macro tree. The odometer setting is 1000 at 500 pulses with factor 0.6, and the
  // expected distances in this fixture's tests follow from it.
  void SetUp() override {
    Relatorio::SetUp();
    for (
        const char* s :
        {"INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, DATAHORA) VALUES (1, 10, 0.6, "
         "'2026-03-01 00:00:00')",
         "INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, HODOMETRO, PULSOS_ACUMULADOS) "
         "VALUES (1, 10, 100, '2026-03-05 08:00:00', 1000, 500)",
         "INSERT INTO EMPRESAS_ALIASTABELAS (CODIGO, CODIGO_EMPRESA, TABELA) VALUES (1, 1, 'MCR_ATIVIDADES')",
         "INSERT INTO OPERACOESMACROS (CODIGO, CODIGO_OPERACAO, DESCRICAO) VALUES (5, 1, 'MACROS')",
         "INSERT INTO OPERACOESMACROS_FUNCOES (CODIGO, CODIGOOPERACOESMACROS, DESCRICAO) VALUES (6, 5, 'ATIVIDADE')",
         "INSERT INTO OPERACOESMACROS_PARAMETROS (CODIGO, CODIGOMACRO, CODIGOMACROFUNCOES, TIPO, DESCRICAO, TABELA, "
         "CAMPOTABELA, CAMPO_RD) VALUES (7, 5, 6, 'INTEGER', 'Atividade', 1, 'CD_ATIVIDADE', 'T')",
         "INSERT INTO OPERACOESMACROS_VLRVALIDO (CODIGO, CODIGOMACROSPARAMETROS, VALOR, DESCRICAO) VALUES (1, 7, '3', 'COLETA')",
         "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOMACROFUNCOES, DATAHORA, ODOMETRO, "
         "HORIMETRO, CHAVE_ESTRANGEIRA) VALUES (3000001000, 10, 100, 6, '2026-03-05 09:00:00', 560, 7, 'RD1')",
         "INSERT INTO MCR_ATIVIDADES (CODIGOFUNCAO, CD_ATIVIDADE) VALUES (3000001000, 3)",
         "INSERT INTO MACROS_ARVORE (CODIGO, TIPO, DESCRICAO, POSICAO) VALUES (50, 'F', 'PESAGEM', '0')",
         "INSERT INTO MACROS_ARVORE (CODIGO, TIPO, DESCRICAO, POSICAO) VALUES (51, 'C', 'Peso', '1')",
         "INSERT INTO MACROS_ARVORE (CODIGO, TIPO, DESCRICAO, POSICAO) VALUES (52, 'C', 'Foto', '2')",
         "INSERT INTO TABELAS_REPOSITORIO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, SESSAO, DATAHORA, HODOMETRO, HORIMETRO, "
         "CODIGO_MACROS_ARVORE) VALUES (1, 10, 100, 'S9', '2026-03-05 09:00:00', 560, 3, 50)",
         "INSERT INTO TABELAS_REPOSITORIO_CAMPOS (CODIGO_TABELAS_REPOSITORIO, CODIGO_MACROS_ARVORE, VALOR_FLOAT) VALUES (1, 51, 12.5)",
         "INSERT INTO TABELAS_REPOSITORIO_CAMPOS (CODIGO_TABELAS_REPOSITORIO, CODIGO_MACROS_ARVORE) VALUES (1, 52)"})
      Executar(s);
  }
  // Two second-generation panic steps of vehicle 10 in session S7, at 09:00 and 09:30, whose node
  // 60 carries the panic status 1.
  void DuasEtapasDeSocorro() {
    // The steps differ by 30 minutes, by 60 pulses (560 to 620) and by 5 on the engine hours (10
    // to 15). These are the numbers behind the differences between lines that the test expects.
    for (
        const char* s :
        {"INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, SOCORRO) VALUES (1, 1, 'SOCORRO', 'T')",
         "INSERT INTO MACROS_ARVORE (CODIGO, TIPO, DESCRICAO, POSICAO, STATUS) VALUES (60, 'V', 'PNEU FURADO', '3', 1)",
         "INSERT INTO TABELAS_REPOSITORIO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, SESSAO, DATAHORA, HODOMETRO, "
         "HORIMETRO) VALUES (2, 10, 100, 'S7', '2026-03-05 09:00:00', 560, 10)",
         "INSERT INTO TABELAS_REPOSITORIO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, SESSAO, DATAHORA, HODOMETRO, "
         "HORIMETRO) VALUES (3, 10, 100, 'S7', '2026-03-05 09:30:00', 620, 15)",
         "INSERT INTO TABELAS_REPOSITORIO_CAMPOS (CODIGO_TABELAS_REPOSITORIO, CODIGO_MACROS_ARVORE) VALUES (2, 60)",
         "INSERT INTO TABELAS_REPOSITORIO_CAMPOS (CODIGO_TABELAS_REPOSITORIO, CODIGO_MACROS_ARVORE) VALUES (3, 60)"})
      Executar(s);
  }
  // The panic request of vehicle 10 under a control key, as the client ticks it.
  static std::unique_ptr<sdb::ListaPedidoSocorro> PedidoSocorro(const char* controle) {
    // Nr_RD carries the key for both generations: the session S7 in the second and the foreign key
    // RD1 in the first. Callers that pass .get() on the temporary rely on it living until the end
    // of the call expression.
    auto l = std::make_unique<sdb::ListaPedidoSocorro>();
    auto& p = l->Add();
    p.Nr_RD = controle;
    p.CodigoVeiculo = 10;
    return l;
  }
  // Builds a request for one macro of vehicle 10. macros2 selects the generation and controle is
  // read accordingly: "F" goes with the foreign key RD1 and "T" with the session S9. The other
  // fields are the same in both cases.
  static std::unique_ptr<sdb::ListaVeiculosMacros> Pedido(const char* macros2, const char* controle) {
    auto l = std::make_unique<sdb::ListaVeiculosMacros>();
    auto& v = l->Add();
    v.CodigoVeiculo = 10;
    v.CodigoDispositivo = 100;
    v.CodigoMacro = 5;
    v.Controle = controle;
    v.DataHora = Dia(5);
    v.Macros2 = macros2;
    return l;
  }
};

TEST_F(RelatorioMacros, HodometroPeloFatorDeCalibragem) {
  auto [c, r] = Entrar();
  struct Caso {
    double fator;
    int32_t pulsos;
    TDateTime quando;
    double esperado;
  };
  // The distance is the setting plus the pulses since then divided by the factor: 1000 + (560 -
  // 500) / 0.6 = 1100. The other cases answer -1 for unknown: a factor of 0.4 or -0.5, no pulses,
  // and a time of 07:00, before the setting of 08:00. A factor above zero is thus not enough by
  // itself.
  for (const Caso& k : std::vector<Caso>{{0.6, 560, Dia(5, 9), 1100},
                                         {0.4, 560, Dia(5, 9), -1},
                                         {-0.5, 560, Dia(5, 9), -1},
                                         {0.6, 0, Dia(5, 9), -1},
                                         {0.6, 560, Dia(5, 7), -1}}) {
    SCOPED_TRACE(fmt::format("fator {} pulsos {}", k.fator, k.pulsos));
    // The change reaches the running service, so the factor has to be read at the call. The table
    // has one row in this fixture, which is why the statement needs no condition.
    Executar(fmt::format("UPDATE VEICULOS_FATORCALIBRAGEM SET FATORCALIBRAGEM = {}", k.fator));
    EXPECT_NEAR(r.CalcularHodometroRelPeriodicos(10, 100, k.pulsos, k.quando), k.esperado, 1e-9);
  }
  // Another company's vehicle is unknown there.
  Executar("UPDATE VEICULOS_FATORCALIBRAGEM SET FATORCALIBRAGEM = 0.6");
  auto [c2, r2] = Entrar(true);
  // The factor was put back to 0.6 first. The same arguments gave 1100 to company 1, so the -1
  // here can come from the vehicle's company alone.
  EXPECT_EQ(r2.CalcularHodometroRelPeriodicos(10, 100, 560, Dia(5, 9)), -1);
}

// The report windows' tables read by keys the client sends (a macro, its field, a vehicle, a
// macro session): company 1's keys answer company 1's rows and nothing to company 2's user, who
// holds the same report windows.
TEST_F(RelatorioMacros, TabelasPorChaveDoClienteSoDaEmpresaDaSessao) {
  auto [c1, r1] = Entrar();
  auto [c2, r2] = Entrar(true);
  struct Caso {
    const char* tabela;
    std::vector<Parametro> parametros;
  };
  for (const Caso& k : std::vector<Caso>{
           {"Macros.ValorValido", {{"CODIGOCAMPO", Valor(7)}, {"VALOR", Valor("3")}}},
           {"Macros.Arvore", {{"CODIGOMACRO", Valor(5)}}},
           {"Macros.FatorCalibragem", {{"CODIGOVEICULO", Valor(10)}}},
           {"RelatorioMacros.GerarMacros2",
            {{"SESSAO", Valor("S9")}, {"CODIGOVEICULO", Valor(10)}, {"CODIGODISPOSITIVO", Valor(100)}}},
       }) {
    SCOPED_TRACE(k.tabela);
    const PedidoAbertura p{.Tabela = k.tabela, .Parametros = k.parametros};
    // The first check gives the second one its meaning: the key does lead to rows, and the empty
    // answer for company 2 is then due to the session and not to a key that matches nothing.
    EXPECT_FALSE(Abrir(c1, p).Linhas.empty());
    EXPECT_TRUE(Abrir(c2, p).Linhas.empty());
  }
}

TEST_F(RelatorioMacros, MacrosDasDuasGeracoes) {
  auto [c, r] = Entrar();
  // The temporary request lives until the call has returned, and the answer is an object of its
  // own, so nothing keeps pointing into the request.
  auto l1 = r.MontarRelatorioMacros(Pedido("F", "RD1").get());
  ASSERT_EQ(l1->GetCount(), 1);
  const auto& d1 = l1->GetItems(0)->GetListaMacroDetalhes();
  ASSERT_EQ(d1.GetCount(), 1);
  EXPECT_EQ(d1.GetItems(0)->Campo, "Atividade");
  // The recorded value and its meaning come as separate fields: the raw 3 from MCR_ATIVIDADES and
  // COLETA from the list of valid values of parameter 7.
  EXPECT_EQ(d1.GetItems(0)->Valor, "3");
  EXPECT_EQ(d1.GetItems(0)->DescricaoValorValido, "COLETA");
  EXPECT_EQ(d1.GetItems(0)->Funcao, "ATIVIDADE");
  EXPECT_EQ(d1.GetItems(0)->Horimetro, 7);
  // The function recorded 560 pulses, so the conversion gives 1000 + 60 / 0.6 = 1100. A nearness
  // check is used because 0.6 has no exact binary form.
  EXPECT_NEAR(d1.GetItems(0)->Hodometro, 1100, 1e-9);
  EXPECT_TRUE(teste::Esperar(
      [&] { return Contar("TServidorRelatorio.MontarRelatorioMacros ListaVeiculos(1) Tempo Total ") == 1; }));

  auto l2 = r.MontarRelatorioMacros(Pedido("T", "S9").get());
  const auto& d2 = l2->GetItems(0)->GetListaMacroDetalhes();
  // Two recorded fields make two lines, in the order of their position in the tree. The value of
  // the first is stored as a float and arrives as the text 12.5.
  ASSERT_EQ(d2.GetCount(), 2);
  EXPECT_EQ(d2.GetItems(0)->Campo, "Peso");
  EXPECT_EQ(d2.GetItems(0)->Valor, "12.5");
  EXPECT_EQ(d2.GetItems(0)->Funcao, "PESAGEM");
  EXPECT_NEAR(d2.GetItems(0)->Hodometro, 1100, 1e-9);
  EXPECT_EQ(d2.GetItems(1)->Valor, "");  // a field without a value of a known type

  // Another company reads no field of these macros.
  auto [c2, r2] = Entrar(true);
  // The answer keeps an entry for the request and leaves its detail list empty. GetItems(0) is
  // therefore present for company 2 as well.
  EXPECT_EQ(r2.MontarRelatorioMacros(Pedido("F", "RD1").get())->GetItems(0)->GetListaMacroDetalhes().GetCount(), 0);
  EXPECT_EQ(r2.MontarRelatorioMacros(Pedido("T", "S9").get())->GetItems(0)->GetListaMacroDetalhes().GetCount(), 0);
}

TEST_F(RelatorioMacros, PedidoDeSocorroComDiferencasEntreLinhas) {
  DuasEtapasDeSocorro();
  for (
      const char* s :
      {"INSERT INTO MACROS_ARVORE (CODIGO, TIPO, DESCRICAO, POSICAO) VALUES (61, 'C', 'Local', '4')",
       "INSERT INTO TABELAS_REPOSITORIO_CAMPOS (CODIGO_TABELAS_REPOSITORIO, CODIGO_MACROS_ARVORE, VALOR_STRING) VALUES (2, 61, "
       "'KM 5')"})
    Executar(s);
  // Held in a variable because two clients send the same request, so the different answers can
  // come from their sessions alone.
  const auto pedido = PedidoSocorro("S7");
  auto [c, r] = Entrar();
  auto l = r.MontarRelatorioPedidoSocorro(pedido.get());
  ASSERT_EQ(l->GetCount(), 2);
  // The description comes from node 60, whose status is marked as a panic status; a session
  // without such a node would not count as a panic request.
  const auto* a = l->GetItems(0);
  const auto* b = l->GetItems(1);
  EXPECT_EQ(a->Descricao, "PNEU FURADO");
  EXPECT_EQ(a->Motorista, "Sem Motorista");  // the integration service is down: the recorded driver
  EXPECT_NEAR(a->Hodometro, 1100, 1e-9);
  // The first line has no line before it to compare with, so its three differences are zero and
  // not the distance from some starting value.
  EXPECT_EQ(a->DeltaDataHora, 0);
  EXPECT_EQ(a->DeltaHodometro, 0);
  EXPECT_EQ(a->DeltaHorimetro, 0);
  // The place was recorded with the first step. The panic node 60 gives the line's description and
  // is not repeated among the fields below it.
  ASSERT_EQ(a->GetSubGrupos().GetCount(), 1);
  EXPECT_EQ(a->GetSubGrupos().GetItems(0)->Campo, "Local");
  EXPECT_EQ(a->GetSubGrupos().GetItems(0)->Valor, "KM 5");
  // Times are counted in days, so 30 minutes are 30 / 1440. The odometer difference is taken after
  // the conversion: (620 - 560) / 0.6 = 100, and not the 60 pulses.
  EXPECT_NEAR(b->DeltaDataHora, 30.0 / 1440, 1e-9);
  EXPECT_EQ(b->DeltaHorimetro, 5);
  EXPECT_NEAR(b->DeltaHodometro, 100, 1e-9);
  auto [c2, r2] = Entrar(true);
  EXPECT_EQ(r2.MontarRelatorioPedidoSocorro(pedido.get())->GetCount(), 0);
}

// A second-generation request whose session recorded a driver and a region: every step carries
// the first driver value by time and the region's valid value, not the no-driver marker.
TEST_F(RelatorioMacros, PedidoDeSocorroComMotoristaERegionalDaSessao) {
  DuasEtapasDeSocorro();
  for (
      const char* s :
      {"INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, SOCORRO) VALUES (2, 1, 'MOTORISTA', 'F')",
       "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, SOCORRO) VALUES (3, 1, 'REGIAO', 'F')",
       "INSERT INTO FLAGS_TIPOS (CODIGO, IDENTIFICADOR) VALUES (1, 'MOT')",
       "INSERT INTO FLAGS_TIPOS (CODIGO, IDENTIFICADOR) VALUES (2, 'REG')",
       "INSERT INTO FLAGS_TECNOLOGIA (CODIGO, TIPO) VALUES (1, 1)",
       "INSERT INTO FLAGS_TECNOLOGIA (CODIGO, TIPO) VALUES (2, 2)",
       "INSERT INTO FLAGS_STATUS (CODIGO, CODIGO_STATUS, CODIGO_FLAG) VALUES (1, 2, 1)",
       "INSERT INTO FLAGS_STATUS (CODIGO, CODIGO_STATUS, CODIGO_FLAG) VALUES (2, 3, 2)",
       "INSERT INTO TAB_VERT_CAMPOS (CODIGO, CODIGO_TABELA, DESCRICAO, CODIGO_CAMPO_TIPO) VALUES (1, 1, 'MOTORISTA', 1)",
       "INSERT INTO MACROS_ARVORE (CODIGO, TIPO, DESCRICAO, POSICAO, STATUS, CAMPO_TABELA) VALUES (62, 'C', 'Motorista', "
       "'5', 2, 1)",
       "INSERT INTO MACROS_ARVORE (CODIGO, TIPO, DESCRICAO, POSICAO, STATUS) VALUES (63, 'C', 'Regional', '6', 3)",
       "INSERT INTO MACROS_ARVORE (CODIGO, TIPO, DESCRICAO, POSICAO) VALUES (64, 'V', 'REGIONAL SUL', '7')",
       "INSERT INTO TABELAS_REPOSITORIO_CAMPOS (CODIGO_TABELAS_REPOSITORIO, CODIGO_MACROS_ARVORE, VALOR_STRING) VALUES (2, 62, "
       "'JOSE')",
       "INSERT INTO TABELAS_REPOSITORIO_CAMPOS (CODIGO_TABELAS_REPOSITORIO, CODIGO_MACROS_ARVORE, CODIGO_MACROS_VALORVALIDO) "
       "VALUES (2, 63, 64)",
       "INSERT INTO TABELAS_REPOSITORIO_CAMPOS (CODIGO_TABELAS_REPOSITORIO, CODIGO_MACROS_ARVORE, VALOR_STRING) VALUES (3, 62, "
       "'PEDRO')"})
    Executar(s);
  // The service recognizes the two fields by a chain and not by their names: node 62 has status 2,
  // which a flag ties to the kind MOT, and node 63 has status 3, tied to REG. The region's text is
  // the description of node 64, to which the recorded valid value points.
  auto [c, r] = Entrar();
  auto l = r.MontarRelatorioPedidoSocorro(PedidoSocorro("S7").get());
  ASSERT_EQ(l->GetCount(), 2);
  // The second step recorded another driver, PEDRO, and no region. Both lines still expect JOSE
  // and REGIONAL SUL, so the two values belong to the session: the driver is the earliest recorded
  // one and the region is carried over to steps without one.
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(l->GetItems(i)->Motorista, "JOSE");
    EXPECT_EQ(l->GetItems(i)->Regional, "REGIONAL SUL");
  }
}

TEST_F(RelatorioMacros, PedidoDeSocorroDaPrimeiraGeracao) {
  // In the first generation the panic is found through the value: parameter 7 is marked as the
  // activity field, its valid value 1 (the recorded 3) is linked to status 1, and that status is a
  // panic one. Parameter 8 hangs on the same valid value and so becomes a field below the line.
  for (
      const char* s :
      {"UPDATE OPERACOESMACROS_PARAMETROS SET CAMPO_ATIVIDADE = 'T' WHERE CODIGO = 7",
       "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, SOCORRO) VALUES (1, 1, 'SOCORRO', 'T')",
       "INSERT INTO OPERACOESMACROS_SCRIPS (CODIGO, CODIGOMACRO, CODIGOMACROS_VALORVALIDO, CODIGO_STATUS) VALUES (1, 5, 1, 1)",
       "INSERT INTO OPERACOESMACROS_PARAMETROS (CODIGO, CODIGOMACRO, CODIGOMACROFUNCOES, CODIGOVALORVALIDO, TIPO, DESCRICAO, "
       "TABELA, CAMPOTABELA) VALUES (8, 5, 6, 1, 'INTEGER', 'Codigo', 1, 'CD_ATIVIDADE')"})
    Executar(s);
  auto [c, r] = Entrar();
  auto l = r.MontarRelatorioPedidoSocorro(PedidoSocorro("RD1").get());
  ASSERT_EQ(l->GetCount(), 1);
  EXPECT_EQ(l->GetItems(0)->CodigoFuncao, 3000001000);  // macro function keys are 64-bit
  EXPECT_EQ(l->GetItems(0)->Descricao, "COLETA");
  EXPECT_NEAR(l->GetItems(0)->Hodometro, 1100, 1e-9);
  ASSERT_EQ(l->GetItems(0)->GetSubGrupos().GetCount(), 1);
  // Parameters 7 and 8 read the same column, so both have the value 3. The activity itself appears
  // as the description COLETA, and the dependent parameter alone is listed below it.
  EXPECT_EQ(l->GetItems(0)->GetSubGrupos().GetItems(0)->Campo, "Codigo");
  EXPECT_EQ(l->GetItems(0)->GetSubGrupos().GetItems(0)->Valor, "3");
}

TEST_F(RelatorioMacros, CampoDoRDSoDeTabelaConfigurada) {
  auto [c, r] = Entrar();
  // In spite of its name, the call reads: it returns the value that the function recorded in the
  // given column, here 3, as text.
  EXPECT_EQ(r.AtualizarRD(Dia(5), "MCR_ATIVIDADES", "CD_ATIVIDADE", "10", "1", "3000001000"), "3");
  // The right key with another day finds nothing, and the answer is an empty text instead of an
  // error. The refusals below are exceptions, so a client can tell the two apart.
  EXPECT_EQ(r.AtualizarRD(Dia(6), "MCR_ATIVIDADES", "CD_ATIVIDADE", "10", "1", "3000001000"), "");
  // Table, column and vehicle arrive as text, and identifiers cannot be bound as SQL parameters.
  // The cases try extra SQL in the table, in the column and in the vehicle, and one plain table
  // name that has no row in EMPRESAS_ALIASTABELAS here. All four must be refused before a
  // statement is built from them.
  for (auto [tabela, campo, veiculo] : std::vector<std::tuple<const char*, const char*, const char*>>{
           {"X;DROP", "CD_ATIVIDADE", "10"},
           {"MCR_ATIVIDADES", "CD_ATIVIDADE; DELETE", "10"},
           {"MCR_FIM", "CODIGOFUNCAO", "10"},
           {"MCR_ATIVIDADES", "CD_ATIVIDADE", "10 OR 1=1"}}) {
    SCOPED_TRACE(tabela);
    EXPECT_THROW(r.AtualizarRD(Dia(5), tabela, campo, veiculo, "1", "3000001000"), std::exception);
  }
  // The one activity row is still there, so none of the refused texts reached the database as a
  // statement.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM MCR_ATIVIDADES"), "1");
  auto [c2, r2] = Entrar(true);
  // The table is configured for company 1. For company 2's session the very arguments that
  // returned 3 are refused.
  EXPECT_THROW(r2.AtualizarRD(Dia(5), "MCR_ATIVIDADES", "CD_ATIVIDADE", "10", "1", "3000001000"), std::exception);
}

// ---- Sector corrections with the customer integration service ----

// Company 1: sectors 5 ("K5") and 6 ("K6"); company 2: sector 9 ("K9"). Execution kExecucao of
// vehicle 10 ran sector 5 under control 100; sector runs are keyed past 2^31.
constexpr int64_t kExecucao = 3000000001;
// A free function that receives the way to run a statement, as it cannot reach the fixture's
// Executar by itself. The company of a sector follows from its type: types 1 and 2 belong to
// companies 1 and 2. The run is inserted last, with its 64-bit key filled in from the constant.
void CadastrarSetores(const std::function<void(const std::string&)>& executar) {
  for (const char* s : {
           "INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (1, 1, 'COLETA')",
           "INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (2, 2, 'OUTRA')",
           "INSERT INTO SETORES (CODIGO, CODIGOTIPO, CHAVE_ESTRANGEIRA) VALUES (5, 1, 'K5')",
           "INSERT INTO SETORES (CODIGO, CODIGOTIPO, CHAVE_ESTRANGEIRA) VALUES (6, 1, 'K6')",
           "INSERT INTO SETORES (CODIGO, CODIGOTIPO, CHAVE_ESTRANGEIRA) VALUES (9, 2, 'K9')",
       })
    executar(s);
  executar(fmt::format(
      "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE) VALUES ({}, 5, 10, 100)",
      kExecucao));
}

TEST_F(Relatorio, CorrecaoDeSetorSemIntegradorUsaONovoSetor) {
  CadastrarSetores([this](const std::string& s) { Executar(s); });
  auto [c, r] = Entrar();
  // Shows sector and control together as "5/100", so one comparison notices a change of either.
  // Both have to change together or not at all.
  auto execucao = [&] {
    return Texto(
        fmt::format("SELECT CODIGOSETOR || '/' || CONTROLE FROM SETORES_REALIZADOS WHERE CODIGO = {}", kExecucao));
  };
  // The port in the configuration has no listener, so the given key decides. NADA names no sector:
  // the answer is false, and the control number, which could have been written, stays at 100 as
  // well.
  EXPECT_FALSE(r.AlteraSetoresInconformidades(kExecucao, "010", "200", "NADA"));
  EXPECT_EQ(execucao(), "5/100");
  EXPECT_FALSE(r.AlteraSetoresInconformidades(kExecucao, "010", "200", "K9"));  // another company's sector
  EXPECT_EQ(execucao(), "5/100");
  // K6 is a sector of company 1, so the run moves from sector 5 to 6 and takes the new control in
  // the same step, 5/100 to 6/200.
  EXPECT_TRUE(r.AlteraSetoresInconformidades(kExecucao, "010", "200", "K6"));
  EXPECT_EQ(execucao(), "6/200");
  // Another company's user cannot move this execution.
  auto [c2, r2] = Entrar(true);
  // K9 is a valid sector for company 2, so the refusal is due to the run itself, which belongs to
  // a vehicle of company 1.
  EXPECT_FALSE(r2.AlteraSetoresInconformidades(kExecucao, "010", "300", "K9"));
  EXPECT_EQ(execucao(), "6/200");
  EXPECT_EQ(
      Contar("TServidorRelatorio.AlteraSetoresInconformidades CodigoSetorRealizado(3000000001) fora da empresa 2"), 1u);
}

TEST_F(Relatorio, CorrecaoDeSetorSoComAJanelaDeInconformidadesRD) {
  // Without the RD nonconformities window (176) the server refuses before anything moves, even
  // for a user of the opening nonconformities window (186).
  CadastrarSetores([this](const std::string& s) { Executar(s); });
  // Taken away before the login, so that the session never had the right. The other report windows
  // stay granted, which leaves this right as the one difference to the test above.
  Executar("DELETE FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = 2 AND CODIGOPERFIL = 9176");
  auto [c, r] = Entrar();
  // An error is expected and not false: false means that no sector was found, and this call may
  // not get as far as looking for one.
  EXPECT_THROW(r.AlteraSetoresInconformidades(kExecucao, "010", "200", "K6"), std::exception);
  EXPECT_EQ(
      Texto(fmt::format("SELECT CODIGOSETOR || '/' || CONTROLE FROM SETORES_REALIZADOS WHERE CODIGO = {}", kExecucao)),
      "5/100");
}

// Stands in for the customer's integration service. GetSetor answers from a map that the test
// fills; the other operations return empty results. The calls arrive on threads of the server that
// hosts it, hence the mutex around the lookup and the atomic counter that the test reads
// meanwhile.
struct IntegradorFalso : IntegradorVarrel_Intf::IServicoIntegrador {
  std::mutex m;
  std::map<std::string, std::string> setores;  // "control/vehicle" -> sector key
  std::atomic<int> chamadas{0};
  std::unique_ptr<ServidorDataBase_Intf::TSetor> GetSetor(const std::string& Controle,
                                                          const std::string& Identificador) override {
    // Counted before the lookup, so a call with an unknown key counts too. The test uses the
    // number to prove that a call did not happen.
    ++chamadas;
    std::lock_guard g(m);
    auto it = setores.find(Controle + "/" + Identificador);
    // Null means that the control is unknown to the integration service. PonteCliente then falls
    // back to the sector the client named.
    if (it == setores.end()) return nullptr;
    auto s = std::make_unique<ServidorDataBase_Intf::TSetor>();
    // The sector's key travels in Descricao, and it is this text that is matched with
    // CHAVE_ESTRANGEIRA.
    s->Descricao = it->second;
    return s;
  }
  std::string GetMotorista(const std::string&, const std::string&) override { return {}; }
  std::unique_ptr<ServidorDataBase_Intf::TVeiculo> GetVeiculo(const std::string&, TDateTime,
                                                              const std::string&) override {
    return nullptr;
  }
  std::unique_ptr<ServidorDataBase_Intf::TSetor> GetDadosSetor(const std::string&, TDateTime) override {
    return nullptr;
  }
  std::unique_ptr<ServidorDataBase_Intf::TListaSetores> GetSetoresPainel(int32_t, TDateTime) override {
    return nullptr;
  }
  bool TemNovaExportacao() override { return false; }
};

class RelatorioIntegrador : public Relatorio {
protected:
  // The fake must be running before the base SetUp: its port is known after Iniciar and has to be
  // in portaIntegrador when the configuration is written.
  void SetUp() override {
    falso = std::make_shared<IntegradorFalso>();
    integrador = std::make_unique<remoto::Servidor>(remoto::ConfigServidor{});
    // The factory hands out the same shared object for each call, so the map that the test fills
    // is the one the calls read, and their count is gathered in one place.
    auto svc = IntegradorVarrel_Intf::TServicoIntegrador_Invoker::Servico([f = falso](remoto::Chamada&) { return f; });
    svc.Padrao = remoto::PoliticaSessao::Abre;  // the outside service keeps no sessions of ours
    integrador->RegistrarServico(std::move(svc));
    integrador->Iniciar();
    portaIntegrador = integrador->Porta();
    Relatorio::SetUp();
  }
  void TearDown() override {
    // The application server goes down first. The fake stays reachable until then, so a call still
    // under way does not lose its partner.
    Relatorio::TearDown();
    integrador->Parar();
  }
  std::shared_ptr<IntegradorFalso> falso;
  std::unique_ptr<remoto::Servidor> integrador;
};

TEST_F(RelatorioIntegrador, CorrecaoDeSetorUsaAChaveDoIntegrador) {
  CadastrarSetores([this](const std::string& s) { Executar(s); });
  // The key joins the control and the vehicle's prefix, as GetSetor does. Control 300 leads to a
  // sector of company 1, control 400 to one of company 2, and control 500 is left out on purpose.
  falso->setores["300/010"] = "K6";
  falso->setores["400/010"] = "K9";
  auto [c, r] = Entrar();
  auto execucao = [&] {
    return Texto(
        fmt::format("SELECT CODIGOSETOR || '/' || CONTROLE FROM SETORES_REALIZADOS WHERE CODIGO = {}", kExecucao));
  };
  EXPECT_TRUE(r.AlteraSetoresInconformidades(kExecucao, "010", "300", "K5"));  // NovoSetor is ignored
  EXPECT_EQ(execucao(), "6/300");
  EXPECT_FALSE(
      r.AlteraSetoresInconformidades(kExecucao, "010", "400", "K5"));  // the answer names no sector of the company
  // An answer that fits no sector of the company does not fall back to the client's K5: the run
  // stays at 6/300. The fallback is for the case where the integration service knows nothing.
  EXPECT_EQ(execucao(), "6/300");
  EXPECT_TRUE(r.AlteraSetoresInconformidades(kExecucao, "010", "500", "K5"));  // unknown there: NovoSetor
  EXPECT_EQ(execucao(), "5/500");
  // A session that is no longer valid is refused before the integration service is asked.
  const int antes = falso->chamadas;
  // The login is withdrawn on the server while the channel stays open, as in the test of the
  // dropped session.
  SessaoDe(c)->DefinirValor("LOGIN", contrato::Variant(false));
  EXPECT_THROW(r.AlteraSetoresInconformidades(kExecucao, "010", "300", "K5"), std::exception);
  // The count is unchanged, so the session was checked before the outgoing call. Control 300 would
  // have been answered, and the run would have moved.
  EXPECT_EQ(falso->chamadas, antes);
  EXPECT_EQ(execucao(), "5/500");
}

// ---- Sector fulfilment by vehicle ----

class RelatorioPacman : public Relatorio {
protected:
  void SetUp() override {
    Relatorio::SetUp();
    // Sector 5 of company 1 with ten collection points along a street, one every 0.001 degree of
    // longitude; their sequence runs against their codes. A manual point and an inactive one never count.
    for (const char* s :
         {"INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (1, 1, 'COLETA')",
          "INSERT INTO SETORES (CODIGO, CODIGOTIPO, DESCRICAO) VALUES (5, 1, 'SETOR 5')",
          "INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APAGADO) VALUES (50, 5, 'ROTA 50', 'F')"})
      Executar(s);
    // Point i gets code 100 + i and sequence 11 - i. Point 101 lies at longitude -46600000 with
    // sequence 10, and point 110 at -46591000 with sequence 1. A list ordered by sequence thus
    // starts with 110, and one ordered by code would be noticed at once.
    for (int i = 1; i <= 10; ++i)
      Executar(fmt::format(
          "INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, SEQUENCIA, RUA, TRANSVERSAL_INICIO, "
          "TRANSVERSAL_FIM, TIPO, LATITUDE, LONGITUDE, RAIO, ATIVO) VALUES ({}, 50, {}, 'RUA {}', 'A', 'B', "
          "'DS', -23500000, {}, 20, 'T')",
          100 + i, 11 - i, i, -46600000 + (i - 1) * 1000));
    Executar(
        "INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, SEQUENCIA, TIPO, LATITUDE, LONGITUDE, RAIO, ATIVO) "
        "VALUES (200, 50, 20, 'DM', -23500000, -46600000, 20, 'T')");
    Executar(
        "INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, SEQUENCIA, TIPO, LATITUDE, LONGITUDE, RAIO, ATIVO) "
        "VALUES (201, 50, 21, 'DS', -23500000, -46600000, 20, 'F')");
  }
  // fimColeta is placed in the statement as SQL text, so the caller passes a quoted timestamp or
  // the word NULL. The run itself has no end, while the collection period below it can have one;
  // the two cases are handled apart by the reports.
  void Execucao(const char* fimColeta) {
    Executar(
        "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATA_EXECUCAO, DATAHORA_INICIO, "
        "DATAHORA_FIM) VALUES (1, 5, 10, '2026-03-10', '2026-03-10 08:00:00', NULL)");
    Executar(
        fmt::format("INSERT INTO SETORES_COLETA (CODIGO, CODIGOSETORREALIZADO, DATAHORA_INICIO, DATAHORA_FIM) "
                    "VALUES (1, 1, '2026-03-10 08:00:00', {})",
                    fimColeta));
  }
  // The latitude is that of the street, so the longitude alone decides which points a position or
  // a segment reaches.
  void Posicao(int codigo, const char* hora, int longitude) {
    Executar(
        fmt::format("INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE) "
                    "VALUES ({}, 10, '2026-03-10 {}', -23500000, {})",
                    codigo, hora, longitude));
  }
  // Asks for sector 5 and vehicle 10 over the whole of day 10. The collection periods inside that
  // day, and not these limits, then decide which positions count.
  static std::unique_ptr<sdb::TPacmanVeiculo> Pedido() {
    auto v = std::make_unique<sdb::TPacmanVeiculo>();
    v->CodigoVeiculo = 10;
    v->CodigoSetor = 5;
    v->DataHoraInicial = Dia(10);
    v->DataHoraFinal = Dia(10, 23, 59);
    v->DataExecucao = Dia(10);
    return v;
  }
  // Joins the codes in the order of the list, so a single comparison checks both which points are
  // left and their sequence.
  static std::string Codigos(const sdb::ListaPacmanRelatorio& l) {
    std::string r;
    for (int32_t i = 0; i < l.GetCount(); ++i) r += (i ? "," : "") + std::to_string(l.GetItems(i)->Codigo);
    return r;
  }
  // Empty unless a test adds an area. The list must outlive the call, as its address is passed.
  sdb::ListaPacmanAreas areas;
};

TEST_F(RelatorioPacman, TrilhaQueimaSeisPontosEDevolveOsOutrosQuatroEmSequencia) {
  Execucao("'2026-03-10 12:00:00'");
  Posicao(1, "08:10:00", -46600500);
  Posicao(2, "08:15:00", -46597000);
  Posicao(3, "08:20:00", -46594900);  // about 10 m past the sixth point
  Posicao(4, "13:00:00", -46591000);  // after the collection period: not part of the track
  areas.Add();
  auto [c, r] = Entrar();
  auto l = r.MontarRelatorioPacman(Pedido().get(), &areas);
  // The track runs from -46600500 to -46594900 and passes points 101 to 106, the last of which
  // lies at -46595000. Point 107 at -46594000 is 900 millionths further, far beyond its radius of
  // 20. Had the position of 13:00 been used, the track would have reached point 110 and nothing
  // would be left.
  EXPECT_EQ(Codigos(*l), "110,109,108,107");
  EXPECT_EQ(l->GetItems(0)->Rota, "ROTA 50");
  EXPECT_EQ(l->GetItems(0)->Rua, "RUA 10");
  // The tables keep coordinates as whole millionths of a degree, and the report gives degrees:
  // -46591000 becomes -46.591.
  EXPECT_DOUBLE_EQ(l->GetItems(0)->Longitude, -46.591);
  EXPECT_TRUE(teste::Esperar(
      [&] { return Contar("TServidorRelatorio.MontarRelatorioPacman ListaAreas(1) Tempo Total ") == 1; }));
  // Another company's user reads no point of the sector.
  auto [c2, r2] = Entrar(true);
  EXPECT_EQ(r2.MontarRelatorioPacman(Pedido().get(), &areas)->GetCount(), 0);
}

TEST_F(RelatorioPacman, RastreamentoDaColetaEDaExecucao) {
  Execucao("'2026-03-10 12:00:00'");
  Posicao(1, "08:10:00", -46600500);
  Posicao(2, "08:15:00", -46597000);
  Posicao(3, "08:20:00", -46594900);
  Posicao(4, "13:00:00", -46591000);
  // Marks the second and third positions as stopped. One has a successor inside the collection
  // period and the other has none, which gives the two results for the stopped time below.
  Executar("UPDATE RASTREAMENTO_HISTORICO SET PARADO = 'T' WHERE CODIGO IN (2, 3)");
  auto [c, r] = Entrar();
  auto l = r.GetRastreamentoEmColeta(5, Dia(10, 15));  // the date alone counts
  ASSERT_TRUE(l);
  ASSERT_EQ(l->GetCount(), 1);
  const auto* item = l->GetItems(0);
  EXPECT_EQ(item->Placa, "AAA0010");
  EXPECT_EQ(item->CodigoMotorista, "0");
  // The end is that of the collection period, 12:00, so the position of 13:00 is left out and
  // three remain.
  EXPECT_DOUBLE_EQ(item->Fim, Dia(10, 12));
  const auto& pts = item->GetRastreamento();
  ASSERT_EQ(pts.GetCount(), 3);
  // The stop at 08:15 lasts until the next position at 08:20, which is 5 / 1440 of a day. The
  // position of 08:20 is stopped as well but is the last of the period, so its duration cannot be
  // known and stays 0.
  EXPECT_NEAR(pts.GetItems(1)->TempoParado, 5.0 / 1440, 1e-9);  // stopped until the next position
  EXPECT_EQ(pts.GetItems(2)->TempoParado, 0);                   // the last one
  EXPECT_TRUE(teste::Esperar([&] {
    return Contar("TServidorRelatorio.GetRastreamentoEmColeta CodigoSetor(5) Data(10/03/2026 15:00:00) Tempo Total ") ==
           1;
  }));

  auto completo = r.GetRastreamentoCompleto(5, Dia(10));
  ASSERT_TRUE(completo);
  ASSERT_EQ(completo->GetCount(), 1);
  // The run started at 08:00 without an end, so it would last until 20:00; the last position at
  // 13:00 cuts it there. All four positions then lie within it.
  EXPECT_DOUBLE_EQ(completo->GetItems(0)->Fim, Dia(10, 13));  // no end: 12 hours, cut at the last position
  EXPECT_EQ(completo->GetItems(0)->GetRastreamento().GetCount(), 4);
  // A day without executions, and another company: nothing.
  auto nada = r.GetRastreamentoEmColeta(5, Dia(11));
  // Null and an empty list are both accepted as nothing found. A caller has to test the pointer
  // before it counts.
  EXPECT_TRUE(!nada || nada->GetCount() == 0);
  auto [c2, r2] = Entrar(true);
  auto outra = r2.GetRastreamentoEmColeta(5, Dia(10));
  EXPECT_TRUE(!outra || outra->GetCount() == 0);
}

// The driver of a collection period is the one of the driver macro sent at the execution's
// start, under its control; an earlier driver macro of the same control is not that execution's.
TEST_F(RelatorioPacman, MotoristaDaMacroDoInicioDaExecucao) {
  Execucao("'2026-03-10 12:00:00'");
  Executar("UPDATE SETORES_REALIZADOS SET CONTROLE = 4711 WHERE CODIGO = 1");
  Executar("UPDATE VEICULOS SET MACRO2 = 'F' WHERE CODIGO = 10");  // the older macro model
  Posicao(1, "08:10:00", -46600500);
  Posicao(2, "13:00:00", -46591000);
  // Each macro misses on one condition: the first has the run's control 4711 but was sent at
  // 06:00, two hours before the start, and the other was sent at the start but under control 9999.
  const struct {
    int codigo;
    const char* hora;
    const char* chave;
    int motorista;
  } macros[] = {{1, "06:00:00", "4711", 55}, {3, "08:00:00", "9999", 66}};
  for (const auto& m : macros) {
    Executar(
        fmt::format("INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, DATAHORA, CHAVE_ESTRANGEIRA) VALUES ({}, "
                    "10, '2026-03-10 {}', '{}')",
                    m.codigo, m.hora, m.chave));
    Executar(
        fmt::format("INSERT INTO MCR_MOTORISTAS (CODIGOFUNCAO, CD_MOTORISTA) VALUES ({}, {})", m.codigo, m.motorista));
  }
  auto [c, r] = Entrar();
  // Returns "?" when there is not exactly one entry, which keeps a missing answer apart from "0",
  // the value for a run without a known driver.
  auto motorista = [&] {
    auto l = r.GetRastreamentoEmColeta(5, Dia(10));
    return l && l->GetCount() == 1 ? l->GetItems(0)->CodigoMotorista : std::string("?");
  };
  // Before the start, or at the start under another control: no driver of this execution.
  EXPECT_EQ(motorista(), "0");
  Executar(
      "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, DATAHORA, CHAVE_ESTRANGEIRA) VALUES (2, 10, "
      "'2026-03-10 08:00:00', '4711')");
  Executar("INSERT INTO MCR_MOTORISTAS (CODIGOFUNCAO, CD_MOTORISTA) VALUES (2, 77)");
  // The macro inserted now meets both conditions, the start at 08:00 and control 4711. Its driver
  // 77 replaces the 0 although the two other macros are still there.
  EXPECT_EQ(motorista(), "77");
}

TEST_F(RelatorioPacman, SemExecucaoTodosOsPontosESemLinha) {
  auto [c, r] = Entrar();
  auto l = r.MontarRelatorioPacman(Pedido().get(), &areas);
  // Without a run there is no track, so no point is burned and the ten counting points come back
  // in sequence. The manual point 200 and the inactive point 201 are missing, as they do not
  // count.
  EXPECT_EQ(Codigos(*l), "110,109,108,107,106,105,104,103,102,101");
  EXPECT_EQ(Contar("TServidorRelatorio.MontarRelatorioPacman"), 0u);
}

TEST_F(RelatorioPacman, PeriodoAbertoDuraDozeHorasCortadoNaUltimaPosicao) {
  Execucao("NULL");
  Posicao(1, "09:00:00", -46600500);
  Posicao(2, "09:30:00", -46598000);  // the last known position: burns up to the third point
  auto [c, r] = Entrar();
  // The open period would last from 08:00 to 20:00 and is cut at 09:30. The track ends at
  // -46598000, exactly on point 103, so 101 to 103 are burned and seven points are left. The next
  // one, 104, is 1000 millionths away.
  EXPECT_EQ(Codigos(*r.MontarRelatorioPacman(Pedido().get(), &areas)), "110,109,108,107,106,105,104");
}

TEST_F(RelatorioPacman, PeriodoDepoisDaUltimaPosicaoEIgnorado) {
  Execucao("'2026-03-10 12:00:00'");
  Posicao(1, "07:00:00", -46600500);
  Posicao(2, "07:30:00", -46590000);
  auto [c, r] = Entrar();
  // The collection starts at 08:00 but the last position is from 07:30, so cutting the period
  // there would put its end before its start. It is skipped and ten points remain. The two
  // positions span the whole street, so using them would have burned every point.
  EXPECT_EQ(r.MontarRelatorioPacman(Pedido().get(), &areas)->GetCount(), 10);
}

// The alarm report's selection tables: the operations of the user's control groups, one row per
// event kind of the operation's alarms, the company's drivers kept as references and the
// operation's table links, each of the session's company whatever company the client sends.
TEST_F(Relatorio, TabelasDaSelecaoDoRelatorioDeAlarmes) {
  for (
      const char* s :
      {"INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, CATEGORIA, APAGADO) VALUES (1, 'MOT', 1, 2, "
       "'F')",
       "INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, CATEGORIA, APAGADO) VALUES (2, 'PONTO', 1, 1, "
       "'F')",
       "INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, CATEGORIA, APAGADO) VALUES (3, 'MOT2', 2, 2, "
       "'F')",
       "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, DESCRICAO, CHAVEESTRANGEIRA, RFID, "
       "APAGADO) VALUES (1, 1, 1, 'JOAO', 'M01', 'RF01', 'F')",
       "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, DESCRICAO, APAGADO) VALUES (2, 1, 1, "
       "'APAGADO', 'T')",
       "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, DESCRICAO, APAGADO) VALUES (3, 1, 2, "
       "'GARAGEM', 'F')",
       "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, DESCRICAO, APAGADO) VALUES (4, 2, 3, "
       "'OUTRA EMPRESA', 'F')",
       "INSERT INTO TAB_VERT (CODIGO, CODIGO_EMPRESA, DESCRICAO, APAGADO) VALUES (1, 1, 'VEICULOS', 'F')",
       "INSERT INTO TAB_VERT (CODIGO, CODIGO_EMPRESA, DESCRICAO, APAGADO) VALUES (2, 1, 'MOTORISTAS', 'F')",
       "INSERT INTO VINCULACOES_TABELAS (CODIGO, DESCRICAO, CODIGO_TABELA_PAI, CODIGO_TABELA_FILHO, TIPO, APAGADO) "
       "VALUES (5, 'VEICULO X MOTORISTA', 1, 2, 0, 'F')",
       "INSERT INTO VINCULACOES_TABELAS (CODIGO, DESCRICAO, CODIGO_TABELA_PAI, CODIGO_TABELA_FILHO, TIPO, APAGADO) "
       "VALUES (6, 'APAGADA', 1, 2, 0, 'T')",
       "INSERT INTO VINCULACOES_TABELAS (CODIGO, DESCRICAO, CODIGO_TABELA_PAI, CODIGO_TABELA_FILHO, TIPO, APAGADO) "
       "VALUES (7, 'SEM OPERACAO', 1, 2, 0, 'F')",
       "INSERT INTO OPERACOES_VINCULACOES_TABELAS (CODIGO, CODIGO_OPERACOES, CODIGO_VINCULACOES_TABELAS) VALUES (1, 1, "
       "5)",
       "INSERT INTO OPERACOES_VINCULACOES_TABELAS (CODIGO, CODIGO_OPERACOES, CODIGO_VINCULACOES_TABELAS) VALUES (2, 1, "
       "6)"})
    Executar(s);
  // The rows above pair each valid entry with near misses: a deleted driver, a reference of
  // another category, a driver of company 2, a deleted table link and a link that no operation
  // uses.
  auto [c, r] = Entrar();
  // Sends company 2 with each request, ahead of the other parameters. That company 1's rows come
  // back shows that the value is replaced by the session's.
  const auto abrir = [&](const char* nome, std::vector<std::pair<std::string, Valor>> params) {
    PedidoAbertura p{.Tabela = nome};
    p.Parametros.push_back({"CODIGOEMPRESA", Valor(2)});
    for (auto& [n, v] : params) p.Parametros.push_back({n, v});
    return Abrir(c, p);
  };
  const auto coluna = [](const Pacote& t, const char* campo) {
    std::vector<std::string> r;
    for (const auto& l : t.Linhas) r.push_back(l[IndiceCampo(t.Campos, campo)].ComoTexto());
    return r;
  };
  using V = std::vector<std::string>;
  // Operation 1 through group 1; the deleted operation 3 and company 2's operation 2 never.
  EXPECT_EQ(coluna(abrir("Relatorios.ListarOperacoesControle", {}), "DESCRICAO"), V{"B OPERACAO UM"});
  // Two alarm events of one event kind make one row, unmarked.
  const Pacote eventos = abrir("Alarmes.Eventos", {{"CODIGOOPERACAO", Valor(1)}});
  // The base rows hold more than one alarm event of kind E70; the selection must offer the kind
  // once, and SELECIONADO starts as F so that nothing is ticked at first.
  EXPECT_EQ(coluna(eventos, "IDENTIFICADOR"), V{"E70"});
  EXPECT_EQ(coluna(eventos, "SELECIONADO"), V{"F"});
  EXPECT_EQ(coluna(eventos, "DESCRICAO_USUARIO"), V{"PANICO"});
  // Operation 2 belongs to company 2. Naming it gives an empty set and no error.
  EXPECT_TRUE(abrir("Alarmes.Eventos", {{"CODIGOOPERACAO", Valor(2)}}).Linhas.empty());
  const Pacote motoristas = abrir("Relatorios.Alarmes.MotoristasLocal", {});
  // JOAO alone is left: reference 2 is deleted, reference 3 belongs to a type of category 1
  // instead of 2, and reference 4 to company 2.
  EXPECT_EQ(coluna(motoristas, "DESCRICAO"), V{"JOAO"});
  EXPECT_EQ(coluna(motoristas, "CHAVEESTRANGEIRA"), V{"M01"});
  EXPECT_EQ(coluna(motoristas, "RFID"), V{"RF01"});
  const Pacote vinculos = abrir("Relatorios.Telemetria.Vinculacoes", {{"CODIGO_OPERACAO", Valor(1)}});
  // Link 5 is the one that is neither deleted nor without an operation. The names of the two
  // linked tables come from TAB_VERT, so they have to be resolved in the same answer.
  EXPECT_EQ(coluna(vinculos, "DESCRICAO"), V{"VEICULO X MOTORISTA"});
  EXPECT_EQ(coluna(vinculos, "DESCRICAO_TABELA_PAI"), V{"VEICULOS"});
  EXPECT_EQ(coluna(vinculos, "DESCRICAO_TABELA_FILHO"), V{"MOTORISTAS"});
  EXPECT_TRUE(abrir("Relatorios.Telemetria.Vinculacoes", {{"CODIGO_OPERACAO", Valor(2)}}).Linhas.empty());
}

// The alarm map images' rows: the vehicle's alarms between two codes, of the session's company,
// through the alarm service.
TEST_F(Relatorio, AlarmesDasImagensEntreDoisCodigos) {
  for (const char* s :
       {"INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CODIGOALARMEEVENTO, LATITUDE, LONGITUDE, "
        "DATAHORA_ALARME, STATUS) VALUES (11, 10, 1, 7, -23500000, -46600000, '2026-03-05 10:00:00', 'F')",
        "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CODIGOALARMEEVENTO, LATITUDE, LONGITUDE, "
        "DATAHORA_ALARME, STATUS) VALUES (12, 10, 1, 7, 0, -46600000, '2026-03-05 11:00:00', 'F')",
        "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CODIGOALARMEEVENTO, LATITUDE, LONGITUDE, "
        "DATAHORA_ALARME, STATUS) VALUES (14, 10, 1, 7, -23500000, -46600000, '2026-03-05 12:00:00', 'F')",
        "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CODIGOALARMEEVENTO, LATITUDE, LONGITUDE, "
        "DATAHORA_ALARME, STATUS) VALUES (13, 20, 2, 7, -23500000, -46600000, '2026-03-05 10:00:00', 'F')"})
    Executar(s);
  auto [c, r] = Entrar();
  // Encodes the request like Abrir but sends it to ServidorAlarme, since this table is served by
  // the alarm service. The range of codes is the same for both vehicles and the company sent is 2.
  const auto abrir = [&](int veiculo) {
    PedidoAbertura p{.Tabela = "GeracaoAlarmesMapas"};
    p.Parametros.push_back({"CODIGOVEICULO", Valor(veiculo)});
    p.Parametros.push_back({"CODIGOINICIO", Valor(11LL)});
    p.Parametros.push_back({"CODIGOFINAL", Valor(13LL)});
    p.Parametros.push_back({"CODIGOEMPRESA", Valor(2)});
    remoto::EscritorValores w;
    w.Binario(CodificarPedido(p));
    auto resposta = c.canal.Chamar(sdb::kBiblioteca, "ServidorAlarme", "GetData", w);
    return DecodificarPacotes(resposta.Leitor().Binario().value_or("")).at(0);
  };
  const Pacote t = abrir(10);
  std::vector<std::string> codigos;
  for (const auto& l : t.Linhas) codigos.push_back(l[IndiceCampo(t.Campos, "CODIGO")].ComoTexto());
  // Both ends of the range count: 11 is the lower limit itself. Code 13 lies within it but belongs
  // to vehicle 20, and 14 lies above it. Alarm 12 has latitude 0 and still comes back, so a
  // missing position does not drop the row.
  EXPECT_EQ(codigos, (std::vector<std::string>{"11", "12"}));
  EXPECT_EQ(t.Linhas[0][IndiceCampo(t.Campos, "DESCRICAO_USUARIO")].ComoTexto(), "PANICO");
  // Company 2's vehicle, whatever company the client names.
  EXPECT_TRUE(abrir(20).Linhas.empty());
}

#if NORVALE_RELATORIO_ALARMES_CLIENTE
// The alarm report's request: seven entries asked three at a time (3, 3 and 1 in the service's
// log), the answers in entry order, the entries first ordered by operation, highest first.
TEST_F(Relatorio, AlarmesPedidosEmLotesDeTresNaOrdem) {
  auto [c, r] = Entrar();
  sdb::ListaVeiculosPeriodo vs;
  // The last entry, E6, is the one of operation 2, so the ordering has to bring it to the front.
  // CodigoPeriodoVisita is set to 5 to show that the ordering step clears it.
  for (int i = 0; i < 7; ++i) {
    auto& v = vs.Add();
    v.CodigoVeiculo = 10;
    v.Identificador = "E" + std::to_string(i);
    v.TVeiculosPeriodo::CodigoOperacao = i == 6 ? 2 : 1;
    v.CodigoPeriodoVisita = 5;
    v.DataHoraInicial = Dia(5);
    v.DataHoraFinal = Dia(6);
  }
  cliente::relalarmes::OrdenarEntradasPorOperacao(vs);
  EXPECT_EQ(vs.GetItems(0)->Identificador, "E6");
  // E0 follows right after E6, so the first entry of operation 1 keeps its lead over the others of
  // that operation.
  EXPECT_EQ(vs.GetItems(1)->Identificador, "E0");
  EXPECT_EQ(vs.GetItems(1)->CodigoPeriodoVisita, 0);
  int pendentes = 0;
  // Splits the list and sends the parts one after another through the first callback. The second
  // callback is counted to see how often the caller gets a turn in between, which a window needs
  // in order to stay responsive.
  const auto l = cliente::relalarmes::PedirAlarmesEmLotes(
      vs, [&](const sdb::ListaVeiculosPeriodo& lote) { return r.MontarRelatorioAlarmes(&lote, 1); },
      [&] { ++pendentes; });
  ASSERT_EQ(l->GetCount(), 7);
  // The answers are joined in the order of the entries, so a row can be matched to its request by
  // index across the limits of the lots.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(l->GetItems(i)->Identificador, vs.GetItems(i)->Identificador);
  // Seven entries in lots of three make three requests, and the count of 6 is two turns for each
  // of them.
  EXPECT_EQ(pendentes, 6);
  EXPECT_TRUE(teste::Esperar([&] {
    return Contar("TServidorRelatorio.MontarRelatorioAlarmes ListaVeiculos(3) CodigoEmpresa(1)") == 2 &&
           Contar("TServidorRelatorio.MontarRelatorioAlarmes ListaVeiculos(1) CodigoEmpresa(1)") == 1;
  }));
}

#endif

// The sector reports' tables over sector 5: its macro-sector, its link to operation 1 with its
// visit schedule in a sector group of OPERADOR1, an outline corner and a closed run by vehicle 10.
class RelatorioSetores : public RelatorioPacman {
protected:
  void SetUp() override {
    RelatorioPacman::SetUp();
    // An ASSERT that fails in a base SetUp returns from that function alone. Without this test the
    // inserts below would go on with a service that did not start, and their errors would hide the
    // first one.
    if (HasFatalFailure()) return;
    // The user reaches the sector through a chain: user 1 is in sector group 1, the group holds
    // the link of operation 1 to sector 5, and that link carries the visit schedule SEG-QUA.
    // Removing the user's row in USUARIOS_GRUPOS_SETOR cuts the chain, which the tests do.
    for (
        const char* s : {
            "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (1, 1, 'MACRO UM', 'F')",
            "UPDATE SETORES SET CODIGOMACROSETOR = 1, APELIDO = 'S5', APAGADO = 'F' WHERE CODIGO = 5",
            "INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES) VALUES (1, 'SEG-QUA', 1, 1)",
            "INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR, CODIGOAGENDA) VALUES (1, 1, 5, 1)",
            "INSERT INTO SETORES_GRUPOS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (1, 1, 'GRUPO', 'F')",
            "INSERT INTO SETORES_GRUPOS_SETORES (CODIGO, CODIGOGRUPO, CODIGOSETOROPERACAO) VALUES (1, 1, 1)",
            "INSERT INTO USUARIOS_GRUPOS_SETOR (CODIGO, CODIGOGRUPO, CODIGOUSUARIO) VALUES (1, 1, 1)",
            "INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (1, 5, 'AREA')",
            "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (1, 1, -23500000, "
            "-46600000)",
        })
      Executar(s);
    Execucao("'2026-03-10 12:00:00'");
    // Execucao leaves the run without an end. It is closed here and gets control 77, the key under
    // which the verification test later sends its opening macro.
    Executar("UPDATE SETORES_REALIZADOS SET CONTROLE = 77, DATAHORA_FIM = '2026-03-10 12:00:00' WHERE CODIGO = 1");
  }
  // A column of every row of a table opened with these parameters.
  std::vector<std::string> Coluna(Cliente& c, const char* tabela, const char* campo,
                                  std::vector<std::pair<std::string, Valor>> parametros) {
    PedidoAbertura p{.Tabela = tabela};
    for (auto& [n, v] : parametros) p.Parametros.push_back({n, v});
    const Pacote t = Abrir(c, p);
    std::vector<std::string> r;
    for (const auto& l : t.Linhas) r.push_back(l[IndiceCampo(t.Campos, campo)].ComoTexto());
    return r;
  }
};

TEST_F(RelatorioSetores, ListasDeSetoresDoDiaSoDosGruposDoUsuarioEDaEmpresa) {
  using V = std::vector<std::string>;
  struct Caso {
    const char* tabela;
    const char* data;
    const char* campo;
    V valores;
  } casos[] = {
      {"Pacman.Setores", "DATA", "NR_PACMAN", {"10"}},
      {"Pacman.Setores", "DATA", "SITUACAO", {"EXECUTADO"}},
      {"Pacman.Setores", "DATA", "AGENDA", {"SEG-QUA"}},
      {"Pacman.Setores.Veiculo", "DATA", "CODIGOVEICULO", {"10"}},
      {"CumprimentoSetor.Lista", "DATA_EXECUCAO", "VEICULO", {"010"}},
      {"CumprimentoSetor.Lista", "DATA_EXECUCAO", "SETOR", {"SETOR 5"}},
      {"CumprimentoSetor.Lista", "DATA_EXECUCAO", "MOTORISTA", {"Sem Motorista"}},
      {"CumprimentoSetor.Lista", "DATA_EXECUCAO", "SELECIONADO", {"F"}},
      {"EntradaSaida.ListaSetores", "DATA_EXECUCAO", "SELECIONADO", {"T"}},
  };
  auto [c, r] = Entrar();
  // Each column is read for day 10, the day of the run, and for day 11. The second reading shows
  // that the date filters; otherwise a table that ignores its parameter would pass.
  for (const auto& k : casos) {
    SCOPED_TRACE(std::string(k.tabela) + " " + k.campo);
    EXPECT_EQ(Coluna(c, k.tabela, k.campo, {{k.data, Valor(Dia(10))}}), k.valores);
    EXPECT_EQ(Coluna(c, k.tabela, k.campo, {{k.data, Valor(Dia(11))}}), V{});  // another day
  }
  EXPECT_EQ(Coluna(c, "CumprimentoSetor.ListarOperacoesSetores", "DESCRICAO", {}), V{"B OPERACAO UM"});
  EXPECT_EQ(Coluna(c, "Relatorios.CumprimentoSetores", "CODIGO", {{"CODIGOSETOR", Valor(5)}}).size(), 10u);
  // A deleted sector stays in the fulfilment list, marked, and leaves the entry and exit list.
  Executar("UPDATE SETORES SET APAGADO = 'T' WHERE CODIGO = 5");
  // The mark is added to the text of the name and of the short name, so both columns are checked.
  // The entry and exit list, in contrast, loses the row.
  EXPECT_EQ(Coluna(c, "CumprimentoSetor.Lista", "SETOR", {{"DATA_EXECUCAO", Valor(Dia(10))}}), V{"SETOR 5 *Apagado"});
  EXPECT_EQ(Coluna(c, "CumprimentoSetor.Lista", "APELIDO", {{"DATA_EXECUCAO", Valor(Dia(10))}}), V{"S5 *Apagado"});
  EXPECT_EQ(Coluna(c, "EntradaSaida.ListaSetores", "SETOR", {{"DATA_EXECUCAO", Valor(Dia(10))}}), V{});
  Executar("UPDATE SETORES SET APAGADO = 'F' WHERE CODIGO = 5");
  // The other company's user sees none of it, whatever company and user he sends.
  auto [c2, r2] = Entrar(true);
  // The client sends company 1 and user 1, the values that would open the rows. They have no
  // effect, as both come from the session.
  for (const auto& k : casos)
    EXPECT_EQ(Coluna(c2, k.tabela, k.campo,
                     {{k.data, Valor(Dia(10))}, {"CODIGOEMPRESA", Valor(1)}, {"CODIGOUSUARIO", Valor(1)}}),
              V{})
        << k.tabela;
  EXPECT_EQ(Coluna(c2, "Relatorios.CumprimentoSetores", "CODIGO", {{"CODIGOSETOR", Valor(5)}}), V{});
  // Out of the user's sector groups: no sector, no run, no operation.
  Executar("DELETE FROM USUARIOS_GRUPOS_SETOR");
  // The same client stays logged in while his group row is deleted, and the lists are empty at the
  // next call. The groups must therefore be read with the query and not kept from the login.
  for (const auto& k : casos) EXPECT_EQ(Coluna(c, k.tabela, k.campo, {{k.data, Valor(Dia(10))}}), V{}) << k.tabela;
  EXPECT_EQ(Coluna(c, "CumprimentoSetor.ListarOperacoesSetores", "DESCRICAO", {}), V{});
}

TEST_F(RelatorioSetores, MotoristaHistoricoEInconformidadesSoDaEmpresa) {
  using V = std::vector<std::string>;
  for (const char* s : {
           "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, RFID, APAGADO) VALUES (1, 1, "
           "'JOAO D''AVILA', '123', 'R1', 'F')",
           "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, APAGADO) VALUES (2, 1, '', "
           "'456', 'F')",
           "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, DESCRICAO, CHAVEESTRANGEIRA, APAGADO) VALUES (3, 2, "
           "'DE OUTRA', '789', 'F')",
           "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
           "DATAHORA_INICIO) VALUES (2, 0, 10, 555, '2026-03-10', '2026-03-10 09:00:00')",
           "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
           "DATAHORA_INICIO) VALUES (3, 0, 20, 556, '2026-03-10', '2026-03-10 09:00:00')",
       })
    Executar(s);
  Posicao(1, "08:10:00", -46600500);
  Posicao(2, "08:15:00", -46597000);
  auto [c, r] = Entrar();
  // A driver can be looked for by foreign key or by RFID, and the client sends the same text in
  // each of the three parameters. The search has to find the reference whichever of the columns
  // holds it.
  const auto motorista = [&](Cliente& k, const char* chave) {
    return Coluna(k, "Referencias.Pesquisa", "NOME_MOTORISTA",
                  {{"CHAVEESTRANGEIRA", Valor(chave)}, {"RFID", Valor(chave)}, {"IDENTIFICADOR", Valor(chave)}});
  };
  EXPECT_EQ(motorista(c, "123"), V{"JOAO D'AVILA"});
  EXPECT_EQ(motorista(c, "R1"), V{"JOAO D'AVILA"});
  // Reference 2 exists but has an empty description, which gives the marker text. A key that finds
  // no reference of the company gives no row at all, so the two cases stay distinct.
  EXPECT_EQ(motorista(c, "456"), V{"**Motorista não cadastrado"});
  EXPECT_EQ(motorista(c, "789"), V{});             // the other company's reference
  EXPECT_EQ(motorista(c, "1' OR '1' = '1"), V{});  // a quote stays text
  const auto historico = [&](Cliente& k, int veiculo) {
    return Coluna(
        k, "EntradaSaida.Rastreamento", "CODIGO",
        {{"CODIGOVEICULO", Valor(veiculo)}, {"DATAHORA_INI", Valor(Dia(10, 8))}, {"DATAHORA_FIM", Valor(Dia(10, 9))}});
  };
  // Both positions, 08:10 and 08:15, fall between 08:00 and 09:00. The same request by company 2's
  // user must find nothing.
  EXPECT_EQ(historico(c, 10), (V{"1", "2"}));
  auto [c2, r2] = Entrar(true);
  EXPECT_EQ(historico(c2, 10), V{});
  // Runs without a sector of the user's vehicles in the period, all operations or one.
  const std::vector<std::pair<std::string, Valor>> periodo = {{"DATAHORA_INICIO", Valor(Dia(10))},
                                                              {"DATAHORA_FIM", Valor(Dia(10, 23, 59))}};
  // Three runs exist on this day. Run 1 has sector 5, run 3 belongs to vehicle 20, and run 2 with
  // control 555 is the one without a sector that the user may see.
  EXPECT_EQ(Coluna(c, "Inconformidades.MostrarVeiculos", "CONTROLE", periodo), V{"555"});
  auto porOperacao = periodo;
  porOperacao.push_back({"CODIGOOPERACOES", Valor(1)});
  EXPECT_EQ(Coluna(c, "Inconformidades.MostrarVeiculosOperacoes", "CONTROLE", porOperacao), V{"555"});
  porOperacao.back().second = Valor(2);
  // The same period with operation 2, to which vehicle 10 does not belong, is empty. The operation
  // parameter thus filters and is not merely accepted.
  EXPECT_EQ(Coluna(c, "Inconformidades.MostrarVeiculosOperacoes", "CONTROLE", porOperacao), V{});
  EXPECT_EQ(Coluna(c, "Inconformidades.ListarOperacoesControle", "DESCRICAO", {}), V{"B OPERACAO UM"});
}

TEST_F(RelatorioSetores, VerificacaoComAsLeiturasDaMacroDeInicio) {
  using V = std::vector<std::string>;
  // The run's opening macro at its start (odometer 12,345 pulses, 3,725 engine seconds), driver 42,
  // no closing macro; factor 10 and a setting of 100 km at 2,345 pulses before the start.
  for (const char* s : {
           "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, ODOMETRO, HORIMETRO, "
           "CHAVE_ESTRANGEIRA) VALUES (3000000070, 10, 100, '2026-03-10 08:00:00', 12345, 3725, '77')",
           "INSERT INTO MCR_MOTORISTAS (CODIGOFUNCAO, CD_MOTORISTA) VALUES (3000000070, 42)",
           "INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, DATAHORA) VALUES (1, 10, 10, "
           "'2026-01-01')",
           "INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, HODOMETRO, "
           "PULSOS_ACUMULADOS) VALUES (1, 10, 100, '2026-03-01', 100, 2345)",
       })
    Executar(s);
  // The macro above is tied to the run by two things at once: its time is the run's start, and its
  // foreign key 77 is the run's control.
  auto [c, r] = Entrar();
  const auto campo = [&](Cliente& k, const char* nome) {
    return Coluna(k, "VerificacaoSetores.Listagem", nome, {{"DATA_EXECUCAO", Valor(Dia(10))}});
  };
  // The table returns raw readings: pulses for the odometer and seconds for the engine, next to
  // the factor and the setting that are needed for a conversion. With these numbers a client can
  // work out 100 + (12345 - 2345) / 10 = 1100. The closing readings are 0 because no closing macro
  // exists.
  struct Caso {
    const char* campo;
    V valores;
  } casos[] = {{"ODOMETRO", {"12345"}},     {"HODOMETRO_FIM", {"0"}},
               {"HORIMETRO", {"3725"}},     {"HORIMETRO_FIM", {"0"}},
               {"FATORCALIBRAGEM", {"10"}}, {"VEI_HOD_HODOMETRO", {"100"}},
               {"MOTORISTA", {"42"}},       {"VEI_HOD_PULSOS_ACUMULADOS", {"2345"}},
               {"SETOR", {"SETOR 5"}},      {"CONTROLE", {"77"}}};
  for (const auto& k : casos) EXPECT_EQ(campo(c, k.campo), k.valores) << k.campo;
  // A deleted sector's run stays, marked.
  Executar("UPDATE SETORES SET APAGADO = 'T' WHERE CODIGO = 5");
  // The run is kept in the verification list when its sector is deleted, since the work was done;
  // the mark tells the reader why the sector can no longer be chosen.
  EXPECT_EQ(campo(c, "APELIDO"), V{"S5 *Apagado"});
  // Another company's user, or out of the sector groups: nothing.
  auto [c2, r2] = Entrar(true);
  EXPECT_EQ(campo(c2, "CODIGO"), V{});
  Executar("DELETE FROM USUARIOS_GRUPOS_SETOR");
  EXPECT_EQ(campo(c, "CODIGO"), V{});
}

}  // namespace

namespace {

// The PDF and the typed address go to the server; the message that reaches the mail server
// carries the PDF byte for byte, went over TLS with the company's login, and no log holds the
// password.
TEST_F(RelatorioEmail, PdfDoRelatorioChegaPeloServidorDaEmpresa) {
  auto [c, r] = Entrar();
  // More than 70,000 bytes with line breaks, control bytes and 0xff, so that the file has to be
  // split over many encoded lines and a conversion as text would be noticed.
  const std::string pdf = std::string("%PDF-1.4\n") + std::string(70000, 'x') + "\n\x01\x02\xff%%EOF\n";
  r.EnviarRelatorioEmail("  destino@cliente.local ", "Relatório de Alarmes", pdf);
  // The mail server ends a message's line with a line break, so its presence means that the
  // message is complete. Sending goes on after the call's return, hence the wait.
  ASSERT_TRUE(teste::Esperar([&] { return smtp.Mensagens().find('\n') != std::string::npos; }, 30s));
  const std::string m = smtp.Mensagens();
  // The address was typed with spaces around it and arrives without them. The subject keeps its
  // accent, so the header's encoding is read back correctly.
  EXPECT_EQ(m.rfind("destino@cliente.local|Relatório de Alarmes|", 0), 0u) << m;
  // The attachment is named after the subject with the characters outside plain ASCII replaced
  // byte by byte: the accented letter takes two bytes in UTF-8 and so gives two underscores, and a
  // space gives one.
  EXPECT_EQ(teste_smtp::Ler(smtp.Saida / "anexo-Relat__rio_de_Alarmes.pdf"), pdf);
  EXPECT_EQ(smtp.Logins(), "tls\n");
  EXPECT_EQ(Contar("EnviarRelatorioEmail Destinatario(destino@cliente.local)"), 1u);
  // The complete log is searched, not just the line of this operation, so a trace of the mail
  // dialogue would be found as well.
  EXPECT_EQ(Logs().find(kSenhaEmail), std::string::npos);
}

// One address only, nothing that adds a header or a recipient, a PDF only; each refused before
// anything reaches the mail server. A session of company 2, whose company keeps no mail server,
// is told so; a session without login is refused.
TEST_F(RelatorioEmail, EnderecoUnicoPdfEServidorConfigurado) {
  auto [c, r] = Entrar();
  const std::string pdf = "%PDF-1.4\n%%EOF\n";
  // The list covers a missing address, one without the separator, two addresses with a comma or a
  // semicolon, line breaks that would start a new header, brackets, a doubled separator, a domain
  // without a dot and an inner space. The text is streamed so that a failure names its case.
  for (const char* endereco :
       {"", "sem-arroba", "a@b.local, c@d.local", "a@b.local;c@d.local", "a@b.local\r\nBcc: c@d.local",
        "a@b.local\nSubject: x", "<a@b.local>", "a@@b.local", "a@local", "a b@c.local"})
    EXPECT_THROW(r.EnviarRelatorioEmail(endereco, "Relatório", pdf), std::exception) << endereco;
  // The content is judged by its start and not by a name or a declared type. No content at all, on
  // the next line, is refused in the same way.
  EXPECT_THROW(r.EnviarRelatorioEmail("a@b.local", "Relatório", std::string("<html>")), std::exception);
  EXPECT_THROW(r.EnviarRelatorioEmail("a@b.local", "Relatório", std::nullopt), std::exception);
  // A subject with a line break stays one header line.
  r.EnviarRelatorioEmail("a@b.local", "Relatório\r\nBcc: c@d.local", pdf);
  ASSERT_TRUE(teste::Esperar([&] { return smtp.Mensagens().find('\n') != std::string::npos; }, 30s));
  // The line break is taken out and the rest of the text stays, so "Bcc:" ends up as plain words
  // inside the subject and adds no recipient. The same cleaned text is used in the body. The
  // comparison covers everything the mail server received, so a message from one of the refused
  // calls would show here.
  EXPECT_EQ(smtp.Mensagens(),
            "a@b.local|RelatórioBcc: c@d.local|Segue em anexo o relatório RelatórioBcc: c@d.local.\n");

  auto [c2, r2] = Entrar(true);
  // The message is checked as well, because the user must learn that the mail server is missing
  // from the settings and not that his address was refused.
  try {
    r2.EnviarRelatorioEmail("a@b.local", "Relatório", pdf);
    ADD_FAILURE() << "company 2 keeps no mail server";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("não está configurado"), std::string::npos) << e.what();
  }
  Cliente& anonimo = NovoCliente();
  sdb::TServidorRelatorio_Proxy semLogin(anonimo.canal);
  EXPECT_THROW(semLogin.EnviarRelatorioEmail("a@b.local", "Relatório", pdf), std::exception);
  const std::string todas = smtp.Mensagens();
  // One line break means one message over the whole test: the calls of company 2 and of the client
  // without login added nothing to the one accepted above.
  EXPECT_EQ(std::count(todas.begin(), todas.end(), '\n'), 1);
}

}  // namespace
