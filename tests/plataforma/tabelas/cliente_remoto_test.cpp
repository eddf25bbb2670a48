// The client's remote tables end to end: PonteCliente on a database of the local Firebird
// server, two desktop clients over loopback TCP opening, editing and applying catalogue tables
// through the remote data adapters.
#include "tests/servidores/dbclient/servicos_suporte.h"

#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/suporte/banco_sql.h"
#include "tests/suporte/tls.h"

namespace {

using namespace teste_srv;
using namespace tabelas;

class ClienteRemoto : public Servicos {
protected:
  void SetUp() override {
    Servicos::SetUp();
    if (HasFatalFailure()) return;
    for (
        const char* s :
        {// The batches' menu item (tag 23), held by company 2's type.
         "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (46, 0, 'Lotes', 23, 'T', 'F')",
         "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (3, 46)",
         "INSERT INTO LOTES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (7, 'LOTE 7', 2, 'F')",
         "INSERT INTO LOTES (CODIGO, DESCRICAO, NUMEROLOTE, CODIGOEMPRESA, APAGADO) VALUES (9, 'LOTE 9', 'N9', 2, 'F')",
         "INSERT INTO LOTES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (8, 'LOTE 8', 1, 'F')",
         "UPDATE DISPOSITIVOS SET CODIGOLOTE = 7 WHERE CODIGO IN (100, 101)",
         "ALTER SEQUENCE GEN_LOTES RESTART WITH 50"})
      Executar(s);
    // A second user of company 2 (one session per user).
    Executar(
        fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) "
                    "VALUES (4, 'OUTRA', '{}', 2, 3, 'F')",
                    kHash));
  }

  // A desktop client of company 2, logged in, with its database adapter.
  std::shared_ptr<RemoteAdapterDB> Entrar(const char* usuario = "OUTRO%PC1") {
    auto& c = NovoCliente();
    EXPECT_TRUE(c.Entrar(usuario, "EMPRESA2"));
    return std::make_shared<RemoteAdapterDB>(c.canal);
  }

  static std::string Coluna(Tabela& t, const char* campo) {
    std::string r;
    const Marcador m = t.MarcadorAtual();
    for (t.Primeiro(); !t.Eof(); t.Proximo())
      r += (r.empty() ? "" : ",") + (t.ValorCampo(campo).Nulo() ? "<null>" : t.ValorCampo(campo).ComoTexto());
    t.IrParaMarcador(m);
    return r;
  }
};

// A new batch with a temporary key and a device pointing at it go in one apply; both tables
// then show the server's keys, and another client sees the batch after a refresh that keeps its
// order and its row.
TEST_F(ClienteRemoto, MestreEDetalheNovosRecebemAsChavesDoServidor) {
  auto db = Entrar();
  Tabela lotes("Lotes.Browse", db), dispositivos("Lotes.Dispositivos", db);
  dispositivos.DefinirMestre(lotes, "CODIGO", "CODIGOLOTE");
  lotes.Abrir();
  EXPECT_EQ(Coluna(lotes, "DESCRICAO"), "LOTE 7,LOTE 9");
  ASSERT_TRUE(lotes.Localizar("CODIGO", {7}));
  EXPECT_EQ(Coluna(dispositivos, "CODIGO"), "100,101");
  // The catalogue's display metadata comes with the fields.
  const auto& campos = lotes.Campos();
  EXPECT_EQ(campos[lotes.IndiceCampo("DESCRICAO")].Rotulo, "Descrição");
  EXPECT_EQ(campos[lotes.IndiceCampo("CODIGOEMPRESA")].Largura, 0);
  EXPECT_TRUE(campos[lotes.IndiceCampo("DATAHORA_CADASTRO")].SomenteLeitura);
  EXPECT_EQ(campos[lotes.IndiceCampo("DATAHORA_CADASTRO")].Formato, "dd/mm/yyyy hh:nn:ss");
  EXPECT_TRUE(campos[lotes.IndiceCampo("CODIGO")].Chave);

  // The second client reads first, in its own order, on its own row.
  auto db2 = Entrar("OUTRA%PC2");
  Tabela outro("Lotes.Browse", db2);
  outro.Abrir();
  outro.OrdenarPor("DESCRICAO", true);
  ASSERT_TRUE(outro.Localizar("CODIGO", {7}));
  EXPECT_EQ(outro.NumeroRegistro(), 2);

  lotes.Acrescentar();
  lotes.DefinirValor("CODIGO", lotes.ProximaChaveTemporaria());
  lotes.DefinirValor("DESCRICAO", "LOTE NOVO");
  lotes.Gravar();
  EXPECT_EQ(lotes.ValorCampo("CODIGO").I(), -1);
  dispositivos.Acrescentar();
  dispositivos.DefinirValor("CODIGO", dispositivos.ProximaChaveTemporaria());
  dispositivos.DefinirValor("NUMERO_SERIE", "SN-NOVO");
  dispositivos.DefinirValor("CODIGOTIPODISPOSITIVO", 1);
  dispositivos.Gravar();
  EXPECT_EQ(dispositivos.ValorCampo("CODIGOLOTE").I(), -1);
  EXPECT_TRUE(lotes.TemAlteracoesPendentes());

  EXPECT_EQ(lotes.AplicarAtualizacoes(), 2);
  EXPECT_FALSE(lotes.TemAlteracoesPendentes());
  const std::string serverBatch = Texto("SELECT CODIGO FROM LOTES WHERE DESCRICAO = 'LOTE NOVO' AND CODIGOEMPRESA = 2");
  ASSERT_GE(std::stoi(serverBatch), 50);
  const std::string serverDevice =
      Texto("SELECT CODIGO FROM DISPOSITIVOS WHERE NUMERO_SERIE = 'SN-NOVO' AND CODIGOLOTE = " + serverBatch);
  ASSERT_FALSE(serverDevice.empty());
  // The client's rows carry the server's keys, the detail's link too, and stay where they were.
  EXPECT_EQ(lotes.ValorCampo("CODIGO").ComoTexto(), serverBatch);
  EXPECT_EQ(lotes.ValorCampo("DESCRICAO").T(), "LOTE NOVO");
  EXPECT_EQ(Coluna(dispositivos, "CODIGO"), serverDevice);
  EXPECT_EQ(Coluna(dispositivos, "CODIGOLOTE"), serverBatch);
  EXPECT_FALSE(lotes.ValorCampo("DATAHORA_CADASTRO").Nulo());  // stamped by the server, read back

  outro.Atualizar();
  EXPECT_EQ(Coluna(outro, "DESCRICAO"), "LOTE NOVO,LOTE 9,LOTE 7");
  EXPECT_EQ(outro.ValorCampo("CODIGO").I(), 7);
  EXPECT_EQ(outro.NumeroRegistro(), 3);
  // Opened again with the device's batch, the new rows are there as the first client shows them.
  Tabela dispositivos2("Lotes.Dispositivos", db2);
  dispositivos2.DefinirParametro("CODIGOLOTE", std::stoi(serverBatch));
  dispositivos2.Abrir();
  EXPECT_EQ(Coluna(dispositivos2, "CODIGO"), serverDevice);
}

// Edits and a delete on a remote table: the log lists them in order with old and new values,
// cancel restores the rows exactly, and nothing reaches the server.
TEST_F(ClienteRemoto, RegistroDeAlteracoesECancelamento) {
  auto db = Entrar();
  Tabela lotes("Lotes.Browse", db);
  lotes.Abrir();
  const Pacote antes = lotes.ParaPacote();

  ASSERT_TRUE(lotes.Localizar("CODIGO", {9}));
  lotes.Editar();
  lotes.DefinirValor("DESCRICAO", "LOTE NOVE");
  lotes.DefinirValor("NUMEROLOTE", nullptr);
  lotes.Gravar();
  ASSERT_TRUE(lotes.Localizar("CODIGO", {7}));
  lotes.Excluir();

  const auto& log = lotes.Alteracoes();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Tipo, TipoAlteracao::Alteracao);
  ASSERT_EQ(log[0].Campos.size(), 2u);
  EXPECT_EQ(log[0].Campos[0].Campo, "DESCRICAO");
  EXPECT_EQ(log[0].Campos[0].Antigo, Valor("LOTE 9"));
  EXPECT_EQ(log[0].Campos[0].Novo, Valor("LOTE NOVE"));
  EXPECT_EQ(log[0].Campos[1].Campo, "NUMEROLOTE");
  EXPECT_EQ(log[0].Campos[1].Antigo, Valor("N9"));
  EXPECT_TRUE(log[0].Campos[1].Novo.Nulo());
  EXPECT_EQ(log[1].Tipo, TipoAlteracao::Exclusao);

  lotes.CancelarAlteracoes();
  const Pacote depois = lotes.ParaPacote();
  EXPECT_EQ(depois.Linhas, antes.Linhas);
  EXPECT_FALSE(lotes.AlteracoesPendentes());
  EXPECT_EQ(Texto("SELECT DESCRICAO || ':' || APAGADO FROM LOTES WHERE CODIGO IN (7, 9) ORDER BY CODIGO"),
            "LOTE 7:F,LOTE 9:F");

  // A row gone from the database since it was read: the server refuses the whole apply, its
  // text is kept, and every pending change stays to be applied or cancelled.
  Executar("DELETE FROM LOTES WHERE CODIGO = 9");
  ASSERT_TRUE(lotes.Localizar("CODIGO", {7}));
  lotes.Editar();
  lotes.DefinirValor("NUMEROLOTE", "N7");
  lotes.Gravar();
  ASSERT_TRUE(lotes.Localizar("CODIGO", {9}));
  lotes.Editar();
  lotes.DefinirValor("DESCRICAO", "SUMIDO");
  lotes.Gravar();
  EXPECT_ANY_THROW(lotes.AplicarAtualizacoes());
  EXPECT_NE(db->UltimoErro(), "");
  EXPECT_EQ(lotes.Alteracoes().size(), 2u);
  EXPECT_EQ(lotes.ValorCampo("DESCRICAO").T(), "SUMIDO");
  EXPECT_EQ(Texto("SELECT COALESCE(NUMEROLOTE, '-') FROM LOTES WHERE CODIGO = 7"), "-");
}

// Conditions, commands, schema and the server's error texts through the adapters.
TEST_F(ClienteRemoto, CondicoesComandosEsquemaEErrosDoServidor) {
  auto db = Entrar();
  Tabela lotes("Lotes.Browse", db);
  lotes.AdicionarCondicao("DESCRICAO", OperadorWhere::Contem, "9");
  lotes.Abrir();
  EXPECT_EQ(Coluna(lotes, "CODIGO"), "9");
  lotes.LimparCondicoes();
  lotes.Reabrir();
  EXPECT_EQ(Coluna(lotes, "CODIGO"), "7,9");

  const auto esquema = db->Esquema("Lotes.");
  EXPECT_NE(std::find(esquema.begin(), esquema.end(), "dataset Lotes.Browse"), esquema.end());
  const auto campos = db->EsquemaTabelas({"Lotes.Browse", "Lotes.Dispositivos"});
  ASSERT_EQ(campos.size(), 2u);
  EXPECT_EQ(campos[0].Campos.size(), lotes.Campos().size());
  EXPECT_TRUE(campos[1].Linhas.empty());
  EXPECT_EQ(db->UltimoErro(), "");

  // A command not offered to clients, a table the user has no right to and a table through a
  // service that serves none: each refused with the server's text, kept for the screen.
  EXPECT_ANY_THROW(db->ExecutarComando("bp.Lotes.Delete", {{"OLD_CODIGO", Valor(7)}}));
  EXPECT_NE(db->UltimoErro(), "");
  EXPECT_EQ(Texto("SELECT APAGADO FROM LOTES WHERE CODIGO = 7"), "F");
  Tabela semDireito("Clientes.Browse", db);
  try {
    semDireito.Abrir();
    ADD_FAILURE() << "opened without the right";
  } catch (const std::exception& e) {
    EXPECT_EQ(db->UltimoErro(), e.what());
    EXPECT_NE(db->UltimoErro().find("Clientes.Browse"), std::string::npos) << db->UltimoErro();
  }
  EXPECT_FALSE(semDireito.Ativa());
  auto login = std::make_shared<RemoteAdapterLogin>(clientes.back()->canal);
  EXPECT_EQ(login->Servico(), "ServiceLogin");
  Tabela viaLogin("Lotes.Browse", login);
  EXPECT_ANY_THROW(viaLogin.Abrir());
  EXPECT_NE(login->UltimoErro(), "");
}

}  // namespace

namespace {

// The same on the demonstration database (scripts/database.sh seed): company DEMO, its
// administrator type holding every menu item; two administrators log in from two desktops.
class ClienteRemotoDemo : public ::testing::Test {
protected:
  void SetUp() override {
    sdb::Registrar();
    pasta = teste::PastaTemporaria("tabelas_demo");
    plataforma::config::DefinirPastaPrograma(pasta);
    const auto arquivo =
        ComTelas() ? teste::NovoBancoServidorSemeado("tabelas_demo") : teste::NovoBancoServidor("tabelas_demo");
    texto = teste::TextoConexaoTcp(arquivo);
    if (!ComTelas()) teste::Semear("127.0.0.1:" + arquivo.string());
    if (HasFatalFailure()) return;
    std::ofstream(pasta / "PonteCliente.con") << texto;
    {
      plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
      dat.GravarTexto("Servidor", "PortaServer", std::to_string(teste::PortaLivre()));
      teste::GravarTlsServidor(dat);
      dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
      dat.Salvar();
    }
    // Known passwords for the test (the seed's own is kept in the machine's var folder).
    teste_dbc::Executar(texto, fmt::format("UPDATE USUARIOS SET SENHA = '{}' WHERE CODIGO = 1", kHash));
    teste_dbc::Executar(texto, fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, "
                                           "CODIGOTIPOUSUARIO, APAGADO) VALUES (900, 'ADMIN2', '{}', 1, 1, 'F')",
                                           kHash));
    dbclient::TOpcoesDM o;
    o.Pasta = pasta;
    o.IniciarBroker = false;
    o.PrimeiraPassagem = 10ms;
    o.IntervaloVigia = 200ms;
    o.IntervaloEventosClient = 1h;
    o.TrabalhadoresRemoto = 8;
    dm = std::make_unique<dbclient::TdmPrincipal>(laco.Io(), o);
    dm->RegistrarServicos = [](remoto::Servidor& s, dbclient::TdmPrincipal& d) {
      dbclient::RegistrarServicosCliente(s, d, {});
    };
    asio::post(laco.Io(), [this] { dm->Iniciar(); });
    ASSERT_TRUE(teste::Esperar(
        [&] {
          auto c = dm->CarregadorOperacoes();
          return dm->ServidorAtivo() && c && c->Carregado();
        },
        60s));
  }
  void TearDown() override {
    clientes.clear();
    if (dm) laco.Executar([this] { dm->Parar(); });
    dm.reset();
  }

  // The screens' demonstration too (sectors, the day's itineraries), not the bare seed alone.
  virtual bool ComTelas() const { return false; }
  std::shared_ptr<RemoteAdapterDB> Entrar(const char* usuario) {
    clientes.push_back(std::make_unique<Cliente>(dm->PortaServidor()));
    EXPECT_TRUE(clientes.back()->Entrar(usuario, "DEMO"));
    return std::make_shared<RemoteAdapterDB>(clientes.back()->canal);
  }
  std::string Texto(const std::string& sql) {
    plataforma::bd::TBancoDados b(plataforma::bd::ParametrosDeTextoConexao(plataforma::bd::LerTextoConexao(texto)));
    plataforma::bd::TTransacao t(b);
    plataforma::bd::TComando q(t, sql);
    q.Executar();
    std::string r;
    while (q.Proximo())
      r += (r.empty() ? "" : ",") + (q.Campo(0u).IsNull() ? std::string("<null>") : q.Campo(0u).AsString());
    return r;
  }
  static std::string Coluna(Tabela& t, const char* campo) {
    std::string r;
    const Marcador m = t.MarcadorAtual();
    for (t.Primeiro(); !t.Eof(); t.Proximo())
      r += (r.empty() ? "" : ",") + (t.ValorCampo(campo).Nulo() ? "<null>" : t.ValorCampo(campo).ComoTexto());
    t.IrParaMarcador(m);
    return r;
  }

  teste::LacoPrincipal laco;
  std::filesystem::path pasta;
  std::string texto;
  std::unique_ptr<dbclient::TdmPrincipal> dm;
  std::vector<std::unique_ptr<Cliente>> clientes;
};

// Names of the schema the catalogue answers under another spelling or with another name's table,
// and the technology service's own table, from a session on the demonstration.
TEST_F(ClienteRemotoDemo, NomesDoEsquemaRespondemNaSessao) {
  auto db = Entrar("ADMIN%PC1");
  struct Caso {
    std::shared_ptr<AdaptadorRemoto> Fonte;
    const char* Tabela;
    std::vector<Parametro> Parametros;
    const char* Campo;
    std::string Esperado;  // the first row's value; empty: any row
  } casos[] = {
      {db, "Roteirizador.Estados", {}, "UF", ""},
      {db, "Roteirizador.Cidades", {}, "DESCRICAO", ""},
      {db,
       "Empresas.VerificaApelidoEmpresa",
       {{"APELIDO", Valor("DEMO")}, {"CODIGO", Valor(0)}},
       "COUNT_OF_CODIGO",
       "1"},
      {db,
       "Empresas.verificaApelidoEmpresa",
       {{"APELIDO", Valor("DEMO")}, {"CODIGO", Valor(0)}},
       "COUNT_OF_CODIGO",
       "1"},
      {std::make_shared<AdaptadorRemoto>(clientes.back()->canal, "ServiceTecnologias"),
       "GUI_Tecnologias",
       {},
       "DESCRICAO",
       ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Tabela);
    Tabela t(c.Tabela, c.Fonte);
    for (const auto& p : c.Parametros) t.DefinirParametro(p.Nome, p.Conteudo);
    ASSERT_NO_THROW(t.Abrir());
    ASSERT_GT(t.QuantidadeRegistros(), 0);
    t.Primeiro();
    if (!c.Esperado.empty())
      EXPECT_EQ(t.ValorCampo(c.Campo).ComoTexto(), c.Esperado);
    else
      EXPECT_FALSE(t.ValorCampo(c.Campo).ComoTexto().empty());
  }
  // Every technology of the demonstration.
  Tabela tecnologias("GUI_Tecnologias",
                     std::make_shared<AdaptadorRemoto>(clientes.back()->canal, "ServiceTecnologias"));
  tecnologias.Abrir();
  EXPECT_EQ(std::to_string(tecnologias.QuantidadeRegistros()), Texto("SELECT COUNT(*) FROM TECNOLOGIAS"));
}

// The vehicle screen's map layers and the route planner's lists answer the demonstration's rows
// from a session; the few whose tables the demonstration leaves empty answer an empty set.
class ClienteRemotoDemoTelas : public ClienteRemotoDemo {
protected:
  bool ComTelas() const override { return true; }
};

TEST_F(ClienteRemotoDemoTelas, CamadasDoVeiculoEListasDoRoteirizadorComLinhasDaDemonstracao) {
  auto db = Entrar("ADMIN%PC1");
  // A sector with a route whose first stretch has points, an area with corners, a route with
  // Pacman points; an itinerary with clients; a state with cities.
  const std::string rota = Texto(
      "SELECT FIRST 1 R.CODIGO FROM SETORES_ROTAS R WHERE EXISTS (SELECT 1 FROM SETORES_ROTAS_TRECHOS T JOIN "
      "SETORES_ROTAS_TRECHOS_PONTOS P ON P.CODIGOTRECHO = T.CODIGO WHERE T.CODIGOROTA = R.CODIGO) AND EXISTS (SELECT 1 "
      "FROM SETORES_ROTAS_PACMAN P WHERE P.CODIGOROTA = R.CODIGO) ORDER BY R.CODIGO");
  ASSERT_FALSE(rota.empty());
  const int r = std::stoi(rota);
  const int s = std::stoi(Texto(fmt::format("SELECT CODIGOSETOR FROM SETORES_ROTAS WHERE CODIGO = {}", r)));
  const int t = std::stoi(Texto(fmt::format(
      "SELECT FIRST 1 T.CODIGO FROM SETORES_ROTAS_TRECHOS T WHERE T.CODIGOROTA = {} AND EXISTS (SELECT 1 FROM "
      "SETORES_ROTAS_TRECHOS_PONTOS P WHERE P.CODIGOTRECHO = T.CODIGO) ORDER BY T.CODIGO",
      r)));
  const int a =
      std::stoi(Texto("SELECT FIRST 1 A.CODIGO FROM SETORES_AREAS A WHERE EXISTS (SELECT 1 FROM "
                      "SETORES_AREAS_COORDENADAS C WHERE C.CODIGOAREA = A.CODIGO) ORDER BY A.CODIGO"));
  const int sa = std::stoi(Texto(fmt::format("SELECT CODIGOSETOR FROM SETORES_AREAS WHERE CODIGO = {}", a)));
  const int vi =
      std::stoi(Texto("SELECT FIRST 1 VI.CODIGO FROM VEICULOS_ITINERARIOS VI WHERE EXISTS (SELECT 1 FROM "
                      "VEICULOS_ITINERARIOS_CLIENTES C WHERE C.CODIGOVEICULOITINERARIO = VI.CODIGO) ORDER BY "
                      "VI.CODIGO"));
  const int op = std::stoi(Texto(fmt::format("SELECT CODIGOOPERACAO FROM VEICULOS_ITINERARIOS WHERE CODIGO = {}", vi)));
  const int uf = std::stoi(Texto("SELECT FIRST 1 CODIGOESTADO FROM CIDADES ORDER BY CODIGOESTADO"));
  const int opSetor = std::stoi(Texto("SELECT FIRST 1 CODIGOOPERACAO FROM OPERACOES_SETORES ORDER BY CODIGO"));
  const int tipo =
      std::stoi(Texto("SELECT FIRST 1 T.CODIGO FROM TIPOS_USUARIOS T JOIN EMPRESAS E ON E.CODIGO = "
                      "T.CODIGOEMPRESA AND E.APELIDO = 'DEMO' WHERE EXISTS (SELECT 1 FROM PERMISSOES P "
                      "WHERE P.CODIGOTIPOUSUARIO = T.CODIGO) ORDER BY T.CODIGO"));
  struct Caso {
    const char* Tabela;
    std::vector<Parametro> Parametros;
    bool ComLinhas;
  } casos[] = {
      {"RastreamentoVeiculo.Setores", {}, true},
      {"RastreamentoVeiculo.Setores.Rotas", {{"CODIGOSETOR", Valor(s)}}, true},
      {"RastreamentoVeiculo.Setores.Rotas.Trechos", {{"CODIGOROTA", Valor(r)}}, true},
      {"RastreamentoVeiculo.Setores.Rotas.Trechos.Pontos", {{"CODIGOTRECHO", Valor(t)}}, true},
      {"RastreamentoVeiculo.Areas.Rotas", {{"CODIGOSETOR", Valor(s)}}, true},
      {"RastreamentoVeiculo.Areas.Rotas.Trechos", {{"CODIGOROTA", Valor(r)}}, true},
      {"RastreamentoVeiculo.Areas.Rotas.Trechos.Pontos", {{"CODIGOTRECHO", Valor(t)}}, true},
      {"RastreamentoVeiculo.Areas.Rotas.Pacman", {{"CODIGOROTA", Valor(r)}}, true},
      {"RastreamentoVeiculo.Areas.Pacman", {{"CODIGOSETOR", Valor(s)}}, true},
      {"RastreamentoVeiculo.PacmanPontos", {{"CODIGOSETOR", Valor(s)}}, true},
      {"RastreamentoVeiculo.PacmanAreas", {{"CODIGOSETOR", Valor(sa)}}, true},
      {"RastreamentoVeiculo.Areas.PontosPoligono", {{"CODIGOAREA", Valor(a)}}, true},
      {"RastreamentoVeiculo.PacmanCoordenadas", {{"CODIGOAREA", Valor(a)}}, true},
      {"RastreamentoVeiculo.ListaVeiculosItinerarios", {}, true},
      {"RastreamentoVeiculo.Areas.Clientes", {{"CODIGOAREAS", Valor(1)}}, false},
      {"RastreamentoVeiculo.ListaClientesArea", {{"CODIGOAREAS", Valor(1)}}, false},
      {"RastreamentoVeiculo.ListaVeiculosRotas", {}, false},
      {"RastreamentoVeiculo.EventosVeiculo",
       {{"CODIGOVEICULO", Valor(10)}, {"DATAHORAINICIAL", Valor(0.0)}, {"DATAHORAFINAL", Valor(1e6)}},
       false},
      {"RastreamentoVeiculo.DadosParceirosPlanoViagem", {{"CODIGOVEICULO", Valor(10)}}, false},
      {"RastreamentoVeiculo.OperacoesPontosParada", {{"CODIGOOPERACAO", Valor(1)}}, false},
      {"RastreamentoVeiculo.HistoricoTemperatura",
       {{"CODIGOVEICULO", Valor(10)},
        {"CODIGODISPOSITIVO", Valor(10)},
        {"DATAHORAINICIAL", Valor(0.0)},
        {"DATAHORAFINAL", Valor(1e6)}},
       false},
      {"Roteirizador.Itinerarios", {{"CODIGOOPERACAO", Valor(op)}}, true},
      {"Roteirizador.ClientesItinerario", {{"CODIGOVEICULOITINERARIO", Valor(vi)}}, true},
      {"Roteirizador.ClientesDisponiveis",
       {{"CODIGOOPERACAO", Valor(op)}, {"CODIGOVEICULOITINERARIO", Valor(0)}},
       true},
      {"Roteirizador.CidadesPorEstado", {{"CODIGOESTADO", Valor(uf)}}, true},
      {"Roteirizador.BuscaCidade", {{"DESCRICAO", Valor("A")}, {"UF", Valor("")}}, true},
      // The user types' rights lists of the company's administrator, and the macro answers' tables.
      {"UsuariosEmpresaTipos.Menu", {}, true},
      {"UsuariosEmpresaTipos.Funcionalidades", {}, true},
      {"UsuariosEmpresaTipos.TiposUsuarios_Funcionalidade", {{"CODIGOTIPOUSUARIO", Valor(tipo)}}, true},
      // The sector, itinerary and alarm panels' lists.
      {"RastreamentoSetores.Operacoes", {}, true},
      {"RastreamentoSetores.PesquisarSetor", {{"BUSCA", Valor("")}}, true},
      {"RastreamentoItinerarios.SetorCoordenadas", {{"CODIGOSETOR", Valor(sa)}}, true},
      {"RastreamentoItinerarios.Operacoes_Setores", {{"CODIGOOPERACAO", Valor(opSetor)}}, true},
      {"RastreamentoAlarmes.Grupos_Setores", {}, false},
      {"RastreamentoItinerarios.Grupos_Setores", {}, false},
      {"RastreamentoItinerarios.Matriculas", {}, false},
      {"RastreamentoSetores.PosicaoVeiculo", {{"CODIGOVEICULO", Valor(10)}}, false},
      {"RastreamentoAlarmes.StatusVeiculo", {{"CODIGOVEICULO", Valor(10)}}, false},
      {"RastreamentoAlarmes.HistoricoVeiculo.Pontos",
       {{"CODIGOVEICULO", Valor(10)}, {"DATAHORAINICIAL", Valor(0.0)}, {"DATAHORAFINAL", Valor(1e6)}},
       false},
      {"RastreamentoAlarmes.ConfigZoomOp", {{"CODIGOOPERACAO", Valor(1)}}, true},
      {"RastreamentoSetores.ColetasRealizadas", {{"CODIGOSETORREALIZADO", Valor(1)}}, false},
      {"RastreamentoSetores.Status", {{"CODIGOOPERACAO", Valor(1)}}, false},
      {"RastreamentoSetores.StatusSetores", {{"DATA_EXECUCAO", Valor(0.0)}}, false},
      // Registry screens' lists and checks.
      {"Gis.Setores.Rotas.Browse", {{"CODIGOSETOR", Valor(s)}}, true},
      {"MacroSetoresEdita.Setores.Rotas.Pacman", {{"CODIGOROTA", Valor(r)}}, true},
      {"RastreamentoSetor.Veiculos", {}, true},
      {"Itinerarios.Empresas", {}, true},
      {"Veiculos.VerificaDispositivosAssociados", {{"CODIGOVEICULO", Valor(10)}}, true},
      {"Veiculos.VerificaDispositivoVeiculo", {{"CODIGODISPOSITIVO", Valor(10)}, {"CODIGOVEICULO", Valor(10)}}, true},
      {"OperacoesTecnologias.EmpresasTecnologias", {}, false},
      {"GruposControle.EmpresasAutorizadasEmUso", {}, false},
      {"Lotes.VerificarLotesDispositivos", {{"CODIGOLOTE", Valor(1)}}, true},
      {"VeiculosItinerarios.VerificaDuplicidade",
       {{"CODIGOVEICULO", Valor(10)}, {"DESCRICAO", Valor("X")}, {"CODIGO", Valor(0)}},
       true},
      {"Tecnologias.CG_Parametros", {{"CODIGOTIPODISPOSITIVO", Valor(1)}}, false},
      {"Usuario.AlarmesEvento", {{"CODIGOOPERACAO", Valor(1)}}, false},
      {"PainelFrotas.SetorAtivo", {{"CODIGOVEICULO", Valor(10)}, {"DATAHORA", Valor(0.0)}}, false},
      {"VisitasVeiculos.ClientesOperacoes", {{"CODIGOOPERACOES", Valor(op)}}, false},
      {"VisitasVeiculos.ReferenciasOperacoes", {{"CODIGOOPERACOES", Valor(op)}}, false},
      {"RelPontosDeParada.GruposControle", {}, true},
      {"RelPontosDeParadas.Veiculos.Dispositivos", {{"CODIGOVEICULO", Valor(10)}}, true},
      {"RoteirizadorLote.TiposServicos", {}, false},
      {"ProcessarSetores.SetoresAtivos", {{"DATA_EXECUCAO", Valor(0.0)}}, false},
      {"EntradaSaidaGaragem.VeiculosAtivos", {{"DATA_EXECUCAO", Valor(0.0)}}, false},
      {"EntradaSaidaGaragem.VeiculosPeriodo", {{"DATAHORAINICIAL", Valor(0.0)}, {"DATAHORAFINAL", Valor(1e6)}}, true},
      {"OperacoesAlarmes.AlarmesEventos", {{"CODIGOALARME", Valor(1)}}, false},
      {"OperacoesCG.Tecnologias", {{"CODIGOOPERACAO", Valor(1)}}, true},
      {"VisualizarAreas.Browse", {}, false},
      {"VisualizarRotasAreas.Browse", {}, false},
      {"Veiculos.NaoTelemetria.Alarmes", {{"CODIGOVEICULO", Valor(10)}}, false},
      {"Veiculos.NaoTelemetria.Eventos", {{"CODIGOIGNORATELE", Valor(1)}}, false},
      {"Macros2.ObterUltimoCRC", {{"CODIGO", Valor(1)}}, false},
      {"Macros2.TabelasVerticaisCamposTipo", {}, false},
      {"Empresas.AliasTabelasValida", {{"TABELA", Valor("X")}, {"CODIGO", Valor(0)}}, true},
      {"Areas.ProgramacaoHorario", {{"CODIGOAREAS", Valor(1)}, {"CODIGOCLIENTES", Valor(1)}}, false},
      {"Roteiros.ProgramacaoHorario", {{"CODIGOROTEIRO", Valor(1)}, {"CODIGOCLIENTES", Valor(1)}}, false},
      {"RastreamentoItinerarios.OS", {{"CODIGOLOTE", Valor(1)}}, false},
      {"RastreamentoItinerarios.MotoristaLogado.OS", {{"MATRICULA", Valor("1")}, {"DATA_EXECUCAO", Valor(0.0)}}, false},
      {"RastreamentoAlarmes.MotoristaLogado.OS", {{"MATRICULA", Valor("1")}, {"DATA_EXECUCAO", Valor(0.0)}}, false},
      {"Macros.Teste.Setores", {}, false},
      {"Macros.Teste.Motorista", {}, false},
      {"Macros.Teste.Inicio", {}, false},
      {"Macros.Teste.Atividades", {}, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Tabela);
    Tabela tabela(c.Tabela, db);
    for (const auto& p : c.Parametros) tabela.DefinirParametro(p.Nome, p.Conteudo);
    ASSERT_NO_THROW(tabela.Abrir());
    if (c.ComLinhas) EXPECT_GT(tabela.QuantidadeRegistros(), 0);
  }
  // Another company's sector answers nothing.
  teste_dbc::Executar(
      texto, fmt::format("UPDATE SETORES_TIPO SET CODIGOEMPRESA = 2 WHERE CODIGO = (SELECT CODIGOTIPO FROM SETORES "
                         "WHERE CODIGO = {})",
                         s));
  Tabela depois("RastreamentoVeiculo.Setores.Rotas", db);
  depois.DefinirParametro("CODIGOSETOR", Valor(s));
  depois.Abrir();
  EXPECT_EQ(depois.QuantidadeRegistros(), 0);
}

TEST_F(ClienteRemotoDemo, NovasLinhasComChavesDoServidorVistasPorOutroCliente) {
  auto db = Entrar("ADMIN%PC1");
  auto db2 = Entrar("ADMIN2%PC2");

  // A customer with a temporary key.
  Tabela clientesA("Clientes.Browse", db), clientesB("Clientes.Browse", db2);
  clientesA.Abrir();
  clientesB.Abrir();
  const int antes = clientesB.QuantidadeRegistros();
  clientesA.Acrescentar();
  clientesA.DefinirValor("CODIGO", clientesA.ProximaChaveTemporaria());
  clientesA.DefinirValor("DESCRICAO", "CLIENTE DE TESTE");
  clientesA.Gravar();
  EXPECT_EQ(clientesA.AplicarAtualizacoes(), 1);
  const std::string chaveCliente = Texto("SELECT CODIGO FROM CLIENTES WHERE DESCRICAO = 'CLIENTE DE TESTE'");
  ASSERT_FALSE(chaveCliente.empty());
  EXPECT_EQ(clientesA.ValorCampo("CODIGO").ComoTexto(), chaveCliente);
  EXPECT_GT(clientesA.ValorCampo("CODIGO").I(), 0);
  clientesB.Atualizar();
  EXPECT_EQ(clientesB.QuantidadeRegistros(), antes + 1);
  EXPECT_TRUE(clientesB.Localizar("CODIGO", {clientesA.ValorCampo("CODIGO")}));

  // The demonstration lot with a new lot and its device in one apply.
  Tabela lotes("Lotes.Browse", db), dispositivos("Lotes.Dispositivos", db);
  dispositivos.DefinirMestre(lotes, "CODIGO", "CODIGOLOTE");
  lotes.Abrir();
  Tabela lotesB("Lotes.Browse", db2);
  lotesB.Abrir();
  lotesB.OrdenarPor("CODIGO", true);
  lotesB.Ultimo();
  const int64_t linhaB = lotesB.ValorCampo("CODIGO").I();
  lotes.Acrescentar();
  lotes.DefinirValor("CODIGO", lotes.ProximaChaveTemporaria());
  lotes.DefinirValor("DESCRICAO", "LOTE DE TESTE");
  lotes.Gravar();
  dispositivos.Acrescentar();
  dispositivos.DefinirValor("CODIGO", dispositivos.ProximaChaveTemporaria());
  dispositivos.DefinirValor("NUMERO_SERIE", "T0000001");
  dispositivos.DefinirValor("CODIGOTIPODISPOSITIVO", 1);
  dispositivos.Gravar();
  EXPECT_EQ(lotes.AplicarAtualizacoes(), 2);
  const std::string lote = Texto("SELECT CODIGO FROM LOTES WHERE DESCRICAO = 'LOTE DE TESTE'");
  ASSERT_FALSE(lote.empty());
  EXPECT_EQ(lotes.ValorCampo("CODIGO").ComoTexto(), lote);
  EXPECT_EQ(Coluna(dispositivos, "CODIGOLOTE"), lote);
  EXPECT_EQ(Coluna(dispositivos, "CODIGO"), Texto("SELECT CODIGO FROM DISPOSITIVOS WHERE CODIGOLOTE = " + lote));

  // The other desktop: after a refresh the new lot is there, first in its descending order,
  // and it stays on the row it was on.
  lotesB.Atualizar();
  EXPECT_EQ(lotesB.ValorCampo("CODIGO").I(), linhaB);
  lotesB.Primeiro();
  EXPECT_EQ(lotesB.ValorCampo("CODIGO").ComoTexto(), lote);
}

}  // namespace
