// The session-less server service, device health and the second report service end to end:
// PonteCliente on a database of the local Firebird server, clients over loopback TCP.
#include "tests/servidores/dbclient/servicos_suporte.h"

#include <regex>

#include "plataforma/base/cp1252.h"
#include "plataforma/remoto/quadro.h"

namespace {

using namespace teste_srv;
namespace tgr = TipoGeoReferenciamento_Intf;

class Quorel : public Servicos {
protected:
  const char* Nome() const override { return "dbc_quorel"; }
  void ConfigurarServidor(plataforma::config::ArquivoIni& dat) override {
    dat.GravarTexto("Log", "Level", "stDebug");
    dat.GravarTexto("ChamadaRemota", "ContasServidor", "admin1, OUTRA");
    dat.GravarBooleano("ServidorQuorel", "ChamadaRemota", Permitida());
  }
  void PrepararBanco() override {
    for (const auto& s : {
             "INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, APAGADO, CODIGOINSTANCIA) VALUES (3, 'FILIAL', "
             "'EMPRESA3', 'F', 1)",
             "INSERT INTO LOTES (CODIGO, DESCRICAO, CODIGOEMPRESA) VALUES (1, 'L1', 1)",
             "INSERT INTO LOTES (CODIGO, DESCRICAO, CODIGOEMPRESA) VALUES (2, 'L2', 2)",
             "INSERT INTO LOTES (CODIGO, DESCRICAO, CODIGOEMPRESA) VALUES (3, 'L3', 3)",
             "UPDATE DISPOSITIVOS SET CODIGOLOTE = 1, VERSAO_FW = '1.2', SERIAL_CHIP_GSM = 'SIM100' WHERE CODIGO IN "
             "(100, 101)",
             "UPDATE DISPOSITIVOS SET CODIGOLOTE = 2 WHERE CODIGO = 200",
             // No serial; not linked to a vehicle; a unit of the managed company.
             "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) VALUES "
             "(102, '', 1, 1, 'F')",
             "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) VALUES "
             "(103, 'N0000103', 1, 1, 'F')",
             "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) VALUES "
             "(104, 'N0000104', 1, 3, 'F')",
             "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
             "VALUES (4, 10, 102, 'F', 0)",
             "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
             "VALUES (5, 10, 104, 'F', 0)",
             "INSERT INTO DISPOSITIVOS_INCONFORMIDADES (CODIGODISPOSITIVO, FALHA_CHIP, CORTE_GPS, AVL_RESET) VALUES "
             "(100, 'T', 3, 'F')",
         })
      Executar(s);
    // The availability report's window for the operators (Relatorio2RespondeSemObjeto).
    for (const auto& s : PermissoesRelatorios({2, 3})) Executar(s);
  }
  virtual bool Permitida() const { return true; }

  // The lines of the logs holding `trecho`, in order.
  std::vector<std::string> Linhas(const std::string& trecho) {
    std::vector<std::string> r;
    std::istringstream in(Logs());
    for (std::string l; std::getline(in, l);)
      if (l.find(trecho) != std::string::npos) {
        l = l.substr(l.find(trecho));
        if (!l.empty() && l.back() == '\r') l.pop_back();
        r.push_back(l);
      }
    return r;
  }
  // The same for a text with accents (the logs are written in CP1252), the lines back in UTF-8.
  std::vector<std::string> LinhasUtf8(const std::string& trecho) {
    std::vector<std::string> r;
    for (const auto& l : Linhas(plataforma::Utf8ParaCp1252(trecho))) r.push_back(plataforma::Cp1252ParaUtf8(l));
    return r;
  }
};

TEST_F(Quorel, NovidadesDeContaDeServidorChegamAosTrabalhadores) {
  // The operator follows vehicle 10.
  Cliente& op = NovoCliente();
  ASSERT_TRUE(op.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  ASSERT_TRUE(op.db.GetOperacoes(0));
  op.login.EventoRastreamento(true);

  Cliente& srv = NovoCliente();
  ASSERT_TRUE(srv.Entrar("ADMIN1%SRV", "EMPRESA1"));
  sdb::TServidorQuorel_Proxy quorel(srv.canal);
  tgr::ListaPontoPeriodico pos;
  auto& p = pos.Add();
  p.CodigoVeiculo = 10;
  p.CodigoAVL = 100;
  quorel.InformarNovosPeriodicos(&pos);
  ASSERT_TRUE(teste::Esperar([&] { return op.Periodicos() == 1; }));

  // Three partials, three hand-overs in list order.
  sdb::TListaParciais parciais;
  for (int s : {31, 32, 33}) parciais.Add().CodigoSetor = s;
  quorel.AtualizarParciaisLista(&parciais);
  ASSERT_TRUE(teste::Esperar([&] { return Linhas("Enviando parciais do setor (").size() == 3; }));
  EXPECT_EQ(Linhas("Enviando parciais do setor ("),
            (std::vector<std::string>{"Enviando parciais do setor (31)", "Enviando parciais do setor (32)",
                                      "Enviando parciais do setor (33)"}));

  // An element that fails (an empty one) does not stop the next.
  sdb::TListaSetoresCumprimentoPacman cumprimentos;
  cumprimentos.Add().Descricao = "PRIMEIRO";
  cumprimentos.Add(std::unique_ptr<sdb::TSetorCumprimentoPacman>());
  cumprimentos.Add().Descricao = "TERCEIRO";
  quorel.InformaCumprimentoSetorLista(&cumprimentos);
  ASSERT_TRUE(teste::Esperar([&] { return Linhas("Enviando porcentagem").size() == 2; }));
  EXPECT_NE(Linhas("Enviando porcentagem")[1].find("(TERCEIRO)"), std::string::npos);
}

// A store's connection test, through the session-less service and through the database
// service: the connection-test timer logs each one.
TEST_F(Quorel, TesteDeConexaoLigaOTemporizadorQueRegistra) {
  const std::string linha = "Conexão vinda de DBD às ";
  Cliente& srv = NovoCliente();
  ASSERT_TRUE(srv.Entrar("ADMIN1%SRV", "EMPRESA1"));
  sdb::TServidorQuorel_Proxy(srv.canal).TestarConexaoDB();
  ASSERT_TRUE(teste::Esperar([&] { return LinhasUtf8(linha).size() == 1; })) << Logs();
  // "dd/mm/yyyy hh:nn:ss - Ok"
  EXPECT_TRUE(std::regex_match(LinhasUtf8(linha)[0], std::regex(linha + R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d - Ok)")))
      << LinhasUtf8(linha)[0];
  Cliente& op = NovoCliente();
  ASSERT_TRUE(op.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  op.db.TestarConexaoDB();
  ASSERT_TRUE(teste::Esperar([&] { return LinhasUtf8(linha).size() == 2; })) << Logs();
}

// A message write error asks for one clean-up of the pool however many follow before it runs;
// a call in flight keeps its connection to the end (it is closed when given back), and the
// server goes on serving.
TEST_F(Quorel, ErroDeEscritaDeMensagemLimpaOPoolUmaVez) {
  Cliente& op = NovoCliente();
  ASSERT_TRUE(op.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  ASSERT_TRUE(op.db.GetOperacoes(0));
  auto emVoo = dm->Pool()->Obter();  // a call in flight holding its connection
  const EROMessageWriteException erro("Text too large for a message");
  dm->ErroEscritaMensagem("ROMessage", erro);
  dm->ErroEscritaMensagem("ROMessage", erro);
  ASSERT_TRUE(teste::Esperar([&] { return LinhasUtf8("Total de Conexões do Pool APÓS LIMPEZA: ").size() == 1; }))
      << Logs();
  // Each error logged with the flag as it found it, then the error itself.
  const auto erros = LinhasUtf8("ROMessageWriteException.ROMessage | ReiniciarServicos = ");
  ASSERT_EQ(erros.size(), 2u);
  EXPECT_EQ(erros[0].rfind("ROMessageWriteException.ROMessage | ReiniciarServicos = false", 0), 0u) << erros[0];
  EXPECT_EQ(erros[1].rfind("ROMessageWriteException.ROMessage | ReiniciarServicos = true", 0), 0u) << erros[1];
  EXPECT_NE(erros[0].find("Text too large for a message"), std::string::npos) << erros[0];
  EXPECT_EQ(LinhasUtf8("Reiniciando Serviços").size(), 1u);
  // The idle connections closed; those in use (ours among them) stay until given back.
  const auto numero = [](const std::string& l) { return std::stoul(l.substr(l.rfind(':') + 1)); };
  ASSERT_EQ(LinhasUtf8("Total de Conexões do Pool ANTES LIMPEZA: ").size(), 1u);
  const auto antes = numero(LinhasUtf8("Total de Conexões do Pool ANTES LIMPEZA: ")[0]);
  const auto depois = numero(LinhasUtf8("Total de Conexões do Pool APÓS LIMPEZA: ")[0]);
  EXPECT_GE(depois, 1u);
  EXPECT_LE(depois, antes);
  EXPECT_FALSE(dm->LimpezaPoolPendente());
  const size_t total = dm->Pool()->Total();
  {
    // The call in flight finishes on its connection.
    plataforma::bd::TComando q(emVoo.Transacao(), "SELECT COUNT(*) FROM EMPRESAS");
    q.Executar();
    ASSERT_TRUE(q.Proximo());
    EXPECT_GT(q.Campo(0u).AsInteger(), 0);
  }
  emVoo.Devolver();
  EXPECT_LE(dm->Pool()->Total(), total - 1) << "given back after the clean-up, it is closed";
  // The server serves on, and a later error asks for a clean-up again.
  ASSERT_TRUE(op.db.GetOperacoes(0));
  dm->ErroEscritaMensagem("BinClientIntegrador", erro);
  ASSERT_TRUE(teste::Esperar([&] { return LinhasUtf8("Total de Conexões do Pool APÓS LIMPEZA: ").size() == 2; }))
      << Logs();
  EXPECT_EQ(LinhasUtf8("Reiniciando Serviços").size(), 2u);
}

// The integration service's calls: a request that cannot be written as a message is the
// client's write error (logged as "BinClientIntegrador", a pool clean-up asked for) and still
// fails the call; an integration service that does not answer is a failure of the call only.
TEST_F(Quorel, ErroDeEscritaDoClienteDoIntegrador) {
  const EROMessageWriteException erro("Text too large for a message");
  EXPECT_THROW(dm->ChamarIntegrador([&]() -> int { throw erro; }), EROMessageWriteException);
  ASSERT_TRUE(teste::Esperar([&] { return LinhasUtf8("Total de Conexões do Pool APÓS LIMPEZA: ").size() == 1; }))
      << Logs();
  const auto erros = LinhasUtf8("ROMessageWriteException.BinClientIntegrador | ReiniciarServicos = false");
  ASSERT_EQ(erros.size(), 1u) << Logs();
  EXPECT_NE(erros[0].find("Text too large for a message"), std::string::npos) << erros[0];
  EXPECT_THROW(dm->ChamarIntegrador([]() -> int { throw ERONetworkError("Cannot connect to the server"); }),
               ERONetworkError);
  EXPECT_EQ(dm->ChamarIntegrador([] { return 7; }), 7);
  EXPECT_EQ(LinhasUtf8("ROMessageWriteException.").size(), 1u);
  EXPECT_EQ(LinhasUtf8("Reiniciando Serviços").size(), 1u);
}

TEST_F(Quorel, ComandosDeServidorSemSessaoDeCliente) {
  std::mutex m;
  std::vector<std::string> recebidos;
  dbclient::TEntradasComandos e;
  e.EnviarComandosDispositivos = [&](const tgr::ListaComandoDispositivo& l, std::shared_ptr<remoto::Sessao> s) {
    std::lock_guard g(m);
    recebidos.push_back(fmt::format("{}:{}", l.GetCount(), s ? "sessao" : "nenhuma"));
    return true;
  };
  dm->DefinirEntradasComandos(std::move(e));
  Cliente& srv = NovoCliente();
  ASSERT_TRUE(srv.Entrar("ADMIN1%SRV", "EMPRESA1"));
  tgr::ListaComandoDispositivo l;
  l.Add().CodigoDispositivo = 100;
  l.Add().CodigoDispositivo = 101;
  sdb::TServidorQuorel_Proxy(srv.canal).EnviarComandosDispositivo(&l);
  std::lock_guard g(m);
  EXPECT_EQ(recebidos, std::vector<std::string>{"2:nenhuma"});
}

TEST_F(Quorel, OperadorNaoEContaDeServidor) {
  Cliente& op = NovoCliente();
  ASSERT_TRUE(op.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  ASSERT_TRUE(op.db.GetOperacoes(0));
  op.login.EventoRastreamento(true);
  sdb::TServidorQuorel_Proxy quorel(op.canal);
  tgr::ListaPontoPeriodico pos;
  pos.Add().CodigoVeiculo = 10;
  pos.GetItems(0)->CodigoAVL = 100;
  EXPECT_THROW(quorel.InformarNovosPeriodicos(&pos), std::exception);
  // Nor without a login at all.
  Cliente& anonimo = NovoCliente();
  sdb::TServidorQuorel_Proxy q2(anonimo.canal);
  EXPECT_THROW(q2.TestarConexaoDB(), std::exception);
  // A later allowed call proves the refused one was never handed over.
  Cliente& srv = NovoCliente();
  ASSERT_TRUE(srv.Entrar("ADMIN1%SRV", "EMPRESA1"));
  sdb::TServidorQuorel_Proxy(srv.canal).InformarNovosPeriodicos(&pos);
  ASSERT_TRUE(teste::Esperar([&] { return op.Periodicos() == 1; }));
  EXPECT_EQ(op.Periodicos(), 1u);
}

class QuorelDesligado : public Quorel {
protected:
  bool Permitida() const override { return false; }
};

TEST_F(QuorelDesligado, ChamadaRemotaRecusada) {
  Cliente& srv = NovoCliente();
  ASSERT_TRUE(srv.Entrar("ADMIN1%SRV", "EMPRESA1"));
  sdb::TServidorQuorel_Proxy quorel(srv.canal);
  sdb::TListaParciais parciais;
  parciais.Add().CodigoSetor = 31;
  EXPECT_THROW(quorel.AtualizarParciaisLista(&parciais), std::exception);
  EXPECT_TRUE(teste::Esperar([&] { return !Linhas("ServidorQuorel: chamada remota recusada").empty(); }));
  EXPECT_TRUE(Linhas("Enviando parciais do setor (").empty());
}

TEST_F(Quorel, OlhoVivoDasUnidadesDaEmpresa) {
  Cliente& op = NovoCliente();
  ASSERT_TRUE(op.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TServicoQuorel_Proxy saude(op.canal);
  auto l = saude.getOlhoVivo();
  ASSERT_TRUE(l);
  std::vector<std::string> r;
  for (int32_t i = 0; i < l->GetCount(); ++i) {
    const auto* u = l->GetItems(i);
    r.push_back(fmt::format("{} {} {} {} [{}|{}|{}] {} {} {}", u->CODIGO, u->NUMERO_SERIE, u->VERSAO_FW, u->SERIAL_CHIP,
                            u->FALHA_CHIP, u->CORTE_GPS, u->RESET_AVL, u->PLACA_VEICULO, u->EMPRESA, u->OPERACAO));
  }
  // 102 has no serial, 103 no vehicle link, 200 is another company's; 104 is of the company it manages.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].rfind("100 N0000100 1.2 SIM100 [T|3|F] AAA0010 EMPRESA UM", 0), 0u) << r[0];
  EXPECT_EQ(r[1].rfind("101 N0000101 1.2 SIM100 [||] AAA0010 EMPRESA UM", 0), 0u) << r[1];
  EXPECT_EQ(r[2].rfind("104 N0000104   [||] AAA0010 FILIAL", 0), 0u) << r[2];
  EXPECT_NE(r[2].find("FILIAL"), std::string::npos);

  Cliente& outro = NovoCliente();
  ASSERT_TRUE(outro.Entrar("OUTRO%PC1", "EMPRESA2"));
  auto l2 = sdb::TServicoQuorel_Proxy(outro.canal).getOlhoVivo();
  ASSERT_TRUE(l2);
  ASSERT_EQ(l2->GetCount(), 1);
  EXPECT_EQ(l2->GetItems(0)->CODIGO, 200);

  // Without a login: refused.
  Cliente& anonimo = NovoCliente();
  EXPECT_THROW(sdb::TServicoQuorel_Proxy(anonimo.canal).getOlhoVivo(), std::exception);

  // A database error gives no list.
  Executar("ALTER TABLE DISPOSITIVOS_INCONFORMIDADES DROP RESET_GPS");
  EXPECT_FALSE(saude.getOlhoVivo());
}

// The availability report answers no object; it is a report window's, so a user type without that
// window is refused before it.
TEST_F(Quorel, Relatorio2RespondeSemObjeto) {
  Cliente& op = NovoCliente();
  ASSERT_TRUE(op.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TServidorRelatorio2_Proxy rel(op.canal);
  EXPECT_FALSE(rel.GetProgressoRelDisponibilidade());
  sdb::ListadeOperacoesSel ops;
  EXPECT_FALSE(rel.MontarRelatorioDisponibilidade(&ops, 1, 2, 0, "", 1, 0, 0, 8, 1, 0, 0, 0, 0));
  Cliente& anonimo = NovoCliente();
  EXPECT_THROW(sdb::TServidorRelatorio2_Proxy(anonimo.canal).GetProgressoRelDisponibilidade(), std::exception);
}

}  // namespace
