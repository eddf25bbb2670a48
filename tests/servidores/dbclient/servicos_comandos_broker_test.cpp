// The database service's device commands, configuration groups and sector reloads end to end: a
// private ActiveMQ, a database on the local Firebird server, desktop clients over loopback TCP.
// What a session asks for reaches the other servers' topics as they see it.
#include <functional>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "plataforma/stomp/cliente_stomp.h"
#include "tests/servidores/dbclient/servicos_suporte.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/banco_sql.h"
#include "tests/suporte/programa_servidor.h"
#include "tests/suporte/tls.h"

namespace teste_srv {
namespace {

namespace tgr = TipoGeoReferenciamento_Intf;
using Json = nlohmann::json;

// One private broker for the whole run.
teste::BrokerPrivado& Broker() {
  static teste::BrokerPrivado b("dbc_servicos_broker");
  return b;
}

// What a server receives on its topic: (function, body) in arrival order.
class Ouvinte {
public:
  explicit Ouvinte(const std::string& topico) {
    auto cred = Broker().Credenciais();
    cliente_.Conectar("127.0.0.1", Broker().Porta(), cred.login, cred.senha);
    cliente_.Inscrever(topico, 5s);
    thread_ = std::jthread([this](std::stop_token t) {
      while (!t.stop_requested()) {
        auto q = cliente_.Receber(100ms);
        if (!q || q->Comando != "MESSAGE") continue;
        std::lock_guard g(m_);
        mensagens_.emplace_back(q->Cabecalho("Funcao"), Json::parse(q->Corpo, nullptr, false));
      }
    });
  }
  // The bodies of the messages of one function.
  std::vector<Json> De(const std::string& funcao) {
    std::lock_guard g(m_);
    std::vector<Json> r;
    for (auto& [f, j] : mensagens_)
      if (f == funcao) r.push_back(j);
    return r;
  }
  // Every function received so far, in arrival order.
  std::vector<std::string> Funcoes() {
    std::lock_guard g(m_);
    std::vector<std::string> r;
    for (auto& [f, j] : mensagens_) r.push_back(f);
    return r;
  }
  bool Esperar(const std::string& funcao, size_t quantas) {
    return teste::Esperar([&] { return De(funcao).size() >= quantas; }, 30s);
  }

private:
  plataforma::stomp::ClienteStomp cliente_;
  std::mutex m_;
  std::vector<std::pair<std::string, Json>> mensagens_;
  std::jthread thread_;
};

// The client services as in Servicos, with the broker link on.
class ServicosBroker : public Servicos {
protected:
  void SetUp() override {
    ASSERT_TRUE(Broker().Ativo());
    sdb::Registrar();
    pasta = teste::PastaTemporaria("dbc_servicos_broker");
    plataforma::config::DefinirPastaPrograma(pasta);
    texto = teste::TextoConexaoTcp(teste::NovoBancoServidor("dbc_servicos_broker"));
    std::ofstream(pasta / "PonteCliente.con") << teste::TextoConexaoComo(texto, "NORVALE_CLIENTE");
    {
      plataforma::config::ArquivoIni cred(Broker().ArquivoCredenciais());
      plataforma::config::ArquivoIni dat(pasta / "PonteCliente.dat");
      dat.GravarTexto("Servidor", "PortaServer", std::to_string(teste::PortaLivre()));
      teste::GravarTlsServidor(dat);
      dat.GravarTexto("Servidor", "Endereco", "127.0.0.1");
      dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
      dat.GravarTexto("ActiveMQ", "Porta", std::to_string(Broker().Porta()));
      dat.GravarTexto("ActiveMQ", "Login", cred.LerTexto("ActiveMQ", "Login"));
      teste::ObedecerAdministracao(dat);
      dat.GravarTexto("ActiveMQ", "Senha", cred.LerTexto("ActiveMQ", "Senha"));
      dat.Salvar();
    }
    AbrirLote();
    for (const auto& s : Cadastro()) Executar(s);
    ConfirmarLote();
    dbclient::TOpcoesDM o;
    o.Pasta = pasta;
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
          return dm->ServidorAtivo() && c && c->Carregado() && dm->Gerente().GerenciamentoIniciado();
        },
        60s));
  }
};

TEST_F(ServicosBroker, ComandoDaSessaoChegaAoServidorDeDispositivos) {
  Ouvinte avl("/topic/norvale.AvlQuorel");
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  ASSERT_TRUE(c.db.GetOperacoes(0));
  tgr::TComandoDispositivo k;
  k.CodigoDispositivo = 100;
  k.CodigoComando = 2;
  k.NumeroSerie = "N0000100";
  k.IdentificadorComando = "C2";
  k.IdentificadorDispositivo = "00";
  k.IdentificadorTecnologia = "10";
  k.RespostaComando = "AEV";
  k.Descricao = "TESTE";
  k.CodigoUsuario = 57;  // someone else's code: the session's user is stored
  const int64_t chave = c.db.EnviarComandoDispositivo(&k);
  ASSERT_GT(chave, 0);
  EXPECT_EQ(Texto(fmt::format("SELECT CODIGODISPOSITIVO || ';' || CODIGOUSUARIO FROM COMANDOS_DISPOSITIVOS "
                              "WHERE CODIGO = {}",
                              chave)),
            "100;1");
  ASSERT_TRUE(avl.Esperar("ReceberComandos", 1));
  const auto lotes = avl.De("ReceberComandos");
  ASSERT_EQ(lotes[0]["Comandos"].size(), 1u) << lotes[0].dump();
  EXPECT_EQ(lotes[0]["Comandos"][0]["Codigo"].get<int64_t>(), chave);

  // A vehicle the session does not hold: refused, nothing more reaches the device server.
  k.CodigoDispositivo = 200;
  k.NumeroSerie = "N0000200";
  EXPECT_EQ(c.db.EnviarComandoDispositivo(&k), -1);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM COMANDOS_DISPOSITIVOS"), "1");
}

// Group 1 of company 1 with CRCs for "00" and "10"; group 2 of company 2.
class GruposCGBroker : public ServicosBroker {
protected:
  void SetUp() override {
    ServicosBroker::SetUp();
    if (HasFatalFailure()) return;
    for (
        const char* sql : {
            "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (1, 'G1', 1, 'F')",
            "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (2, 'G2', 2, 'F')",
            "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (3, 'G3', 1, 'F')",
            "INSERT INTO CG_GRUPO_CRC (CODIGO, CODIGO_GRUPO_CG, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES (1, 1, '00', 111)",
            "INSERT INTO CG_GRUPO_CRC (CODIGO, CODIGO_GRUPO_CG, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES (2, 1, '10', 222)",
            "INSERT INTO CG_GRUPO_CRC (CODIGO, CODIGO_GRUPO_CG, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES (3, 2, '00', 333)",
            "ALTER SEQUENCE GEN_CG_GERAL RESTART WITH 10",
            "ALTER SEQUENCE GEN_CG_GRUPO_CRC RESTART WITH 10",
        })
      Executar(sql);
  }
};

TEST_F(GruposCGBroker, ClonarComCRCsAvisaOsServidoresDeDispositivosSoQuandoCopia) {
  Ouvinte dbd("/topic/norvale.DBDispositivos");
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("ADMIN1%PC1", "EMPRESA1"));
  // Refused (another company's group) and a copy of a group without CRCs: no CRC change.
  EXPECT_FALSE(c.db.ClonarGrupoCG(2, "DE OUTRA EMPRESA", 1));
  EXPECT_TRUE(c.db.ClonarGrupoCG(3, "SEM CRC", 1));
  // The copy of a group with CRCs: fresh ones, and the device stores reload their list.
  EXPECT_TRUE(c.db.ClonarGrupoCG(1, "COPIA", 2));
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM CG_GRUPO_CRC G JOIN CG_GERAL C ON C.CODIGO = G.CODIGO_GRUPO_CG "
                  "WHERE C.DESCRICAO = 'COPIA' AND C.CODIGO_EMPRESA = 1 AND G.CRC BETWEEN 0 AND 64999"),
            "2");
  ASSERT_TRUE(dbd.Esperar("AtualizarListaCRC", 1));
  // A later notice that passes through the same sender shows nothing else was queued.
  dm->PingDBClient();
  ASSERT_TRUE(dbd.Esperar("PingDBClient", 1));
  EXPECT_EQ(dbd.De("AtualizarListaCRC").size(), 1u);
}

TEST_F(ServicosBroker, RecargasDeSetorChegamAoServidorDeProcessosEmOrdem) {
  Ouvinte processos("/topic/norvale.ServidorProcessos");
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  for (int32_t setor : {4, 9, 4}) c.db.RecarregarSetor(setor);
  ASSERT_TRUE(processos.Esperar("RecarregarSetor", 3));
  std::vector<int> codigos;
  for (const auto& j : processos.De("RecarregarSetor")) codigos.push_back(j["CodigoSetor"].get<int>());
  EXPECT_EQ(codigos, (std::vector<int>{4, 9, 4}));
}

TEST_F(ServicosBroker, SemSessaoNadaChegaAoServidorDeProcessos) {
  Ouvinte processos("/topic/norvale.ServidorProcessos");
  auto& anonimo = NovoCliente();
  EXPECT_ANY_THROW(anonimo.db.RecarregarSetor(5));
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  c.db.RecarregarSetor(6);
  ASSERT_TRUE(processos.Esperar("RecarregarSetor", 1));
  const auto r = processos.De("RecarregarSetor");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]["CodigoSetor"].get<int>(), 6);
}

// An active sector for each company: sector 1 of company 1 on vehicle 10, sector 2 of company 2 on
// vehicle 20, each with its operation, status, last position and a macro of its control.
TEST_F(ServicosBroker, SetoresAtivosSoDaEmpresaDaSessaoSejaQualForAPedida) {
  for (const char* sql : {
           "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (1, 1, 'MACRO UM', 'F')",
           "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (2, 2, 'MACRO DOIS', 'F')",
           "INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (1, 1, 'COLETA', 'F')",
           "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) "
           "VALUES (1, 1, 1, 'SETOR UM', 'S1', 'F')",
           "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) "
           "VALUES (2, 2, 1, 'SETOR DOIS', 'S2', 'F')",
           "INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (1, 1, 1)",
           "INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (2, 2, 2)",
           "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO) VALUES (4, 1, 'ABERTO')",
           "INSERT INTO SETORES_ATIVOS (CODIGO, CODIGOEMPRESA, CODIGOSETOR, CODIGOVEICULO, CONTROLE, CODIGOSTATUS) "
           "VALUES (1, 1, 1, 10, 123, 4)",
           "INSERT INTO SETORES_ATIVOS (CODIGO, CODIGOEMPRESA, CODIGOSETOR, CODIGOVEICULO, CONTROLE, CODIGOSTATUS) "
           "VALUES (2, 2, 2, 20, 456, 4)",
           "INSERT INTO RASTREAMENTO_PERIODICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, LATITUDE, "
           "LONGITUDE, VELOCIDADE) VALUES (1, 10, 100, '2025-12-09 10:00', -23500000, -46600000, 40)",
           "INSERT INTO RASTREAMENTO_PERIODICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, LATITUDE, "
           "LONGITUDE, VELOCIDADE) VALUES (2, 20, 200, '2025-12-09 10:00', -22900000, -43200000, 50)",
           // The unit links' rows come with the links.
           "UPDATE VEICULOSDISPOSITIVOS_PERIODICO SET CODIGOULTIMOPERIODICO = 1 WHERE CODIGO = 1",
           "UPDATE VEICULOSDISPOSITIVOS_PERIODICO SET CODIGOULTIMOPERIODICO = 2 WHERE CODIGO = 3",
           "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, DATAHORA, CHAVE_ESTRANGEIRA) "
           "VALUES (1, 10, '2025-12-09 09:00', '123')",
           "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, DATAHORA, CHAVE_ESTRANGEIRA) "
           "VALUES (2, 20, '2025-12-09 09:00', '456')",
       })
    Executar(sql);
  const auto setores = [](sdb::TServidorDB_Proxy& db, int32_t pedida) {
    auto l = db.GetSetoresAtivos(pedida);
    std::string r;
    for (int32_t i = 0; l && i < l->GetCount(); ++i)
      r += fmt::format("{}{}/{}", r.empty() ? "" : ",", l->GetItems(i)->Codigo, l->GetItems(i)->Controle);
    return r;
  };
  auto& um = NovoCliente();
  ASSERT_TRUE(um.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  auto& dois = NovoCliente();
  ASSERT_TRUE(dois.Entrar("OUTRO%PC2", "EMPRESA2"));
  EXPECT_EQ(setores(um.db, 1), "1/123");
  EXPECT_EQ(setores(um.db, 2), "1/123");  // another company named: still the session's own
  EXPECT_EQ(setores(dois.db, 1), "2/456");
}

// Programming a unit from the screen: the pending row is the session's, and the command with its
// travel-plan text reaches the device server; another unit's serial number writes and sends nothing.
TEST_F(ServicosBroker, ProgramacaoDaUnidadeChegaAoServidorDeDispositivosComOPlano) {
  Ouvinte avl("/topic/norvale.AvlQuorel");
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  ASSERT_TRUE(c.db.GetOperacoes(0));
  c.db.ProgramarDados("Teste", 100, 2, "00", "C2", "10", "N0000101", "CMD", "P1");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM COMANDOS_DISPOSITIVOS"), "0");
  c.db.ProgramarDados("Teste", 100, 2, "00", "C2", "10", "N0000100", "CMD", "P1");
  EXPECT_EQ(Texto("SELECT CODIGO || ';' || STATUS || ';' || RESPOSTACOMANDO || ';' || CODIGOUSUARIO FROM "
                  "COMANDOS_DISPOSITIVOS"),
            "1;P;AEV;1");
  ASSERT_TRUE(avl.Esperar("ReceberComandos", 1));
  const auto lotes = avl.De("ReceberComandos");
  ASSERT_EQ(lotes[0]["Comandos"].size(), 1u) << lotes[0].dump();
  EXPECT_EQ(lotes[0]["Comandos"][0]["Codigo"].get<int64_t>(), 1);
  EXPECT_NE(lotes[0].dump().find("\"P1\""), std::string::npos) << lotes[0].dump();
}

// A status request for a held vehicle becomes the store's pending "k" command of its unit; a
// vehicle the session does not hold sends nothing.
TEST_F(ServicosBroker, StatusDoVeiculoVaiAoArmazemComoPendencia) {
  Ouvinte dbd("/topic/norvale.DBDispositivos");
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  ASSERT_TRUE(c.db.GetOperacoes(0));
  c.db.SolicitarStatusVeiculo(20);
  c.db.SolicitarStatusVeiculo(10);
  ASSERT_TRUE(dbd.Esperar("InserirPendencia", 1));
  dm->PingDBClient();  // whatever the calls queued is out before this notice
  ASSERT_TRUE(dbd.Esperar("PingDBClient", 1));
  const auto pendencias = dbd.De("InserirPendencia");
  std::string todas;
  for (const auto& j : pendencias) todas += j.dump();
  EXPECT_NE(todas.find("N0000100"), std::string::npos) << todas;
  EXPECT_NE(todas.find("\"k\\n\""), std::string::npos) << todas;
  EXPECT_EQ(todas.find("N0000200"), std::string::npos) << todas;
}

// A registry change a client saves and reports: the other session's next read of its operations
// shows it without logging in again (the server reloaded its lists), and the processing server and
// the device stores are told what the change touches, nothing more. The server's notices leave in
// queue order, so a marker queued after each case closes what the case sent.
TEST_F(ServicosBroker, AvisoDeAlteracaoRecarregaAsListasDasOutrasSessoesEAvisaOsServidores) {
  Ouvinte processos("/topic/norvale.ServidorProcessos");
  Ouvinte dbd("/topic/norvale.DBDispositivos");
  auto& a = NovoCliente();
  ASSERT_TRUE(a.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  auto& b = NovoCliente();
  ASSERT_TRUE(b.Entrar("ADMIN1%PC2", "EMPRESA1"));
  // What session B sees of operation 1: its description, its vehicle entries (vehicle/unit, the
  // description the lists show, the active plan) and the description of command 1.
  const auto visto = [&] {
    auto l = b.db.GetOperacoes(0);
    if (!l || l->GetCount() != 1) return std::string("?");
    const auto& o = *l->GetItems(0);
    std::string r = o.Descricao;
    for (int32_t i = 0; o.ListaVeiculos && i < o.ListaVeiculos->GetCount(); ++i) {
      const auto* v = o.ListaVeiculos->GetItems(i);
      r += fmt::format(" | {}/{} {} P{}", v->Codigo, v->CodigoAVL, v->Descricao,
                       v->PlanoViagem ? v->PlanoViagem->Codigo : 0);
    }
    for (int32_t i = 0;
         o.Tecnologia && o.Tecnologia->ListaDispositivos && i < o.Tecnologia->ListaDispositivos->GetCount(); ++i)
      for (int32_t k = 0; o.Tecnologia->ListaDispositivos->GetItems(i)->ListaComandos &&
                          k < o.Tecnologia->ListaDispositivos->GetItems(i)->ListaComandos->GetCount();
           ++k)
        if (const auto* c = o.Tecnologia->ListaDispositivos->GetItems(i)->ListaComandos->GetItems(k); c->Codigo == 1)
          r += " | " + c->Descricao;
    return r;
  };
  struct Caso {
    const char* nome;
    std::vector<std::string> registro;  // what the client saved
    std::function<void(Cliente&)> aviso;
    std::string depois;
    std::vector<std::string> aosProcessos, aosArmazens;
  };
  const std::vector<Caso> casos = {
      {"placa do veículo",
       {"UPDATE VEICULOS SET PLACA = 'NOV0010' WHERE CODIGO = 10"},
       [](Cliente& c) { c.db.AlterouVeiculo(10); },
       "B OPERACAO UM | 10/100 NOV0010 - CAMINHAO DEZ P0 | 10/101 NOV0010 - CAMINHAO DEZ P0 | COMANDO UM",
       {"RecarregarOperacoes"},
       {"AtualizarVeiculo"}},
      {"descrição da operação",
       {"UPDATE OPERACOES SET DESCRICAO = 'B OPERACAO RENOMEADA' WHERE CODIGO = 1"},
       [](Cliente& c) { c.db.AlterouOperacao(1); },
       "B OPERACAO RENOMEADA | 10/100 NOV0010 - CAMINHAO DEZ P0 | 10/101 NOV0010 - CAMINHAO DEZ P0 | COMANDO UM",
       {},
       {}},
      {"plano de viagem ativado",
       {"INSERT INTO PLANOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOPLANOSSTATUS, "
        "CODIGOEMPRESA, APAGADO) VALUES (5, 'PLANO ATIVO', 10, 100, 2, 1, 'F')"},
       [](Cliente& c) { c.db.AlterouPlanoViagem(10); },
       "B OPERACAO RENOMEADA | 10/100 NOV0010 - CAMINHAO DEZ P5 | 10/101 NOV0010 - CAMINHAO DEZ P0 | COMANDO UM",
       {},
       {}},
      {"comando da tecnologia",
       {"UPDATE DISPOSITIVOS_COMANDOS SET DESCRICAO = 'COMANDO UM NOVO' WHERE CODIGO = 1"},
       [](Cliente& c) { c.db.AlterouTecnologia(1); },
       "B OPERACAO RENOMEADA | 10/100 NOV0010 - CAMINHAO DEZ P5 | 10/101 NOV0010 - CAMINHAO DEZ P0 | COMANDO UM NOVO",
       {},
       {"AtualizarTecnologia"}},
      {"unidade fora da operação",
       {"DELETE FROM GRUPOSCONTROLE_VEICULOS WHERE CODIGO = 2"},
       [](Cliente& c) { c.db.AlterouVeiculosOperacao(); },
       "B OPERACAO RENOMEADA | 10/100 NOV0010 - CAMINHAO DEZ P5 | COMANDO UM NOVO",
       {"RecarregarOperacoes"},
       {"AtualizarVeiculo"}},
  };
  std::string antes = visto();
  EXPECT_EQ(antes, "B OPERACAO UM | 10/100 AAA0010 - CAMINHAO DEZ P0 | 10/101 AAA0010 - CAMINHAO DEZ P0 | COMANDO UM");
  size_t lidosProcessos = 0, lidosArmazens = 0;
  int32_t marca = 1000;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    for (const auto& sql : caso.registro) Executar(sql);
    // Saved but not reported: the server's lists are as they were.
    EXPECT_EQ(visto(), antes);
    caso.aviso(a);
    EXPECT_TRUE(teste::Esperar([&] { return visto() == caso.depois; })) << visto();
    antes = caso.depois;
    // What reached the other servers for this case, up to the markers queued after it.
    dm->RecarregarSetor(++marca);
    dm->PingDBClient();
    ASSERT_TRUE(teste::Esperar([&] {
      const auto p = processos.De("RecarregarSetor");
      return !p.empty() && p.back()["CodigoSetor"].get<int32_t>() == marca;
    }));
    ASSERT_TRUE(dbd.Esperar("PingDBClient", static_cast<size_t>(marca - 1000)));
    const auto fp = processos.Funcoes(), fd = dbd.Funcoes();
    EXPECT_EQ(std::vector<std::string>(fp.begin() + lidosProcessos, fp.end() - 1), caso.aosProcessos);
    EXPECT_EQ(std::vector<std::string>(fd.begin() + lidosArmazens, fd.end() - 1), caso.aosArmazens);
    lidosProcessos = fp.size();
    lidosArmazens = fd.size();
  }
  // A notice without a logged session changes nothing and tells no one.
  Executar("UPDATE VEICULOS SET PLACA = 'ANO0010' WHERE CODIGO = 10");
  auto& anonimo = NovoCliente();
  EXPECT_ANY_THROW(anonimo.db.AlterouVeiculo(10));
  dm->RecarregarSetor(++marca);
  ASSERT_TRUE(teste::Esperar([&] {
    const auto p = processos.De("RecarregarSetor");
    return !p.empty() && p.back()["CodigoSetor"].get<int32_t>() == marca;
  }));
  EXPECT_EQ(processos.Funcoes().size(), lidosProcessos + 1);
  EXPECT_EQ(visto(), antes);
}

// The processing server, as its own program on the suite's broker and database, beside the
// application server. Operation 1 judges positions by a periodic rule of alarm set 10: inside
// fence 7, a square of about 2 km around (-23.55, -46.63). Vehicle 11 (unit 110) follows set 10
// from the start; vehicle 10 follows no set until a client changes it.
class EstradaProcessos : public ServicosBroker {
protected:
  void SetUp() override {
    ServicosBroker::SetUp();
    if (HasFatalFailure()) return;
    for (const auto& sql : teste::CercaDeTeste()) Executar(sql);
    for (const char* sql : {
             "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) "
             "VALUES (11, 'CAMINHAO ONZE', 'AAA0011', 1, '011', 'F')",
             "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CONECTADO, STATUS_IGNICAO, "
             "APAGADO) VALUES (110, 'N0000110', 1, 'T', 'T', 'F')",
             "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
             "VALUES (4, 11, 110, 'F', 0)",
             "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
             "CODIGOOPERACOES, CODIGOALARMES) VALUES (4, 1, 11, 110, 11, 10)",
             "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
             "INSTANCIAEXECUCAO, APAGADO) VALUES (508, 1, 'PER', 'Periodico', 'S', 'F')",
             "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) "
             "VALUES (10, 'CERCA', 1, 11, 'F')",
             "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, "
             "PERSISTENTE, ORIGEM_EVENTO, ENTIDADE_DENTRO) VALUES (108, 10, 508, 1, 2, 'F', 'PER', 'T')",
             "INSERT INTO ALARMES_EVENTOS_ENTIDADES (CODIGO, CODIGOALARMESEVENTOS, CODIGOCATEGORIA, "
             "CODIGOSUBCATEGORIA, CODIGOTIPO, CODIGOSUBTIPO, CODIGOVALOR, APAGADO) VALUES (2, 108, 1, 1, 0, 0, 7, 'F')",
             "INSERT INTO TIPOSUSUARIOS_EVENTOS (CODIGO, CODIGODISPOSITIVOEVENTO, CODIGOEMPRESA, CODIGOOPERACOES) "
             "VALUES (1008, 508, 1, 11)",
             "INSERT INTO OPERACOES_CERCAS (CODIGO, CODIGOOPERACOES, CODIGOCERCA) VALUES (1, 1, 7)",
         })
      Executar(sql);
    pastaMotor = teste::PastaTemporaria("dbc_estrada_processos");
    teste::GravarArquivo(pastaMotor / "MotorProcessos.con", teste::TextoConexaoDoPrograma(texto, "MotorProcessos"));
    plataforma::config::ArquivoIni dat(pastaMotor / "MotorProcessos.dat");
    teste::GravarActiveMQ(dat, Broker().ArquivoCredenciais(), Broker().Porta());
    dat.GravarTexto("PERIODICOS", "MinutosEntreVerificacao", "0");
    dat.GravarTexto("Log", "Level", "stDebug");  // the alarm worker's loads are debug lines
    dat.Salvar();
    motor.Iniciar(MOTOR_EXE, pastaMotor);
    // The alarm worker has loaded operation 1's vehicles.
    ASSERT_TRUE(teste::Esperar([&] { return Cargas() >= 1; }, 60s)) << LogsMotor();
  }
  void TearDown() override {
    motor.Parar(SIGTERM);
    ServicosBroker::TearDown();
  }
  // The processing server's logs (none before it has written any).
  std::string LogsMotor() {
    return std::filesystem::exists(pastaMotor / "Logs") ? teste_dbc::TodosOsLogs(pastaMotor) : std::string();
  }
  // Loads of an operation's vehicles by the processing server's alarm worker so far.
  size_t Cargas() {
    const std::string l = LogsMotor();
    size_t n = 0;
    for (size_t p = l.find("culos associados"); p != std::string::npos; p = l.find("culos associados", p + 1)) ++n;
    return n;
  }
  // A position of the unit in the buffer the processing server moves, `segundo` seconds into the
  // test's minute.
  void Posicao(int32_t veiculo, int32_t unidade, int segundo, int32_t latitude) {
    Executar(
        fmt::format("INSERT INTO RASTREAMENTO_PERIODICO_TEMP (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                    "DATAHORA_GMT, LATITUDE, LONGITUDE, VELOCIDADE, HODOMETRO, HODOMETRO_SOBRA, PARADO, TIPO) "
                    "VALUES ({}, {}, TIMESTAMP '2026-12-19 09:00:{:02}', TIMESTAMP '2026-12-19 12:00:{:02}', {}, "
                    "-46630000, 30, {}, 0, 'F', 'P')",
                    veiculo, unidade, segundo, segundo, latitude, segundo));
  }
  int64_t Alarmes(int32_t veiculo) {
    return std::stoll(Texto(fmt::format(
        "SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE CODIGOVEICULO = {} AND CODIGOALARMEEVENTO = 108", veiculo)));
  }

  std::filesystem::path pastaMotor;
  teste::ProgramaFilho motor;
};

// A client changes vehicle 10's alarm set and plate and saves: the notice reaches the processing
// server, whose lists then carry the change, so the vehicle's next position inside the fence
// alarms; the same position before the notice did not.
TEST_F(EstradaProcessos, AvisoDoVeiculoMudaOQueOServidorDeProcessosFazComAProximaPosicao) {
  constexpr int32_t kDentro = -23550000, kFora = -23650000;
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  // Both vehicles enter the fence in one pass: the one on set 10 alarms, the other is not judged.
  Posicao(10, 100, 1, kDentro);
  Posicao(11, 110, 1, kDentro);
  ASSERT_TRUE(teste::Esperar([&] { return Alarmes(11) == 1; }, 60s)) << LogsMotor();
  EXPECT_EQ(Alarmes(10), 0);

  Executar("UPDATE GRUPOSCONTROLE_VEICULOS SET CODIGOALARMES = 10 WHERE CODIGOVEICULO = 10");
  Executar("UPDATE VEICULOS SET PLACA = 'NOV0010' WHERE CODIGO = 10");
  const size_t cargas = Cargas();
  c.db.AlterouVeiculo(10);
  ASSERT_TRUE(teste::Esperar([&] { return Cargas() > cargas; }, 30s)) << LogsMotor();
  // Out of the fence and in again: now vehicle 10 alarms too.
  Posicao(10, 100, 2, kFora);
  Posicao(10, 100, 3, kDentro);
  EXPECT_TRUE(teste::Esperar([&] { return Alarmes(10) == 1; }, 60s)) << LogsMotor();
}

}  // namespace
}  // namespace teste_srv
