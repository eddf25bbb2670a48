// The main data module's services to the screens against a real PonteCliente on Firebird: the
// customer and reference caches, the sector statuses and the tracking screens' access checks,
// and the change notices sent to the server.
#include <QApplication>

#include <functional>

#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace teste_cli;
namespace sdb = ServidorDataBase_Intf;

std::vector<int32_t> Codigos(const sdb::ListaCliRef& l) {
  std::vector<int32_t> r;
  for (int32_t i = 0; i < l.GetCount(); ++i) r.push_back(l.GetItems(i)->Codigo);
  std::sort(r.begin(), r.end());
  return r;
}

// ---------------------------------------------------------------- customers and references

// Operation 1 sees customers 17 and 18 and reference 5; a second operation of the company sees
// customer 30 only. They are the company's only customers and references (the demonstration's go).
// The tests change them on the process's one server: each starts from these rows again. The
// client goes through a relay, so a test can take the server away from it alone.
class CacheCliRef : public Nucleo {
protected:
  const char* Nome() const override { return "cli_cache_cliref"; }
  bool PonteCompartilhada() const override { return true; }
  bool ClientePorRele() const override { return true; }
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    PrepararBanco();
  }
  void PrepararBanco() override {
    for (
        const char* s : {
            "DELETE FROM OPERACOES_TIPOSCLIENTES",
            "DELETE FROM OPERACOES_TIPOSREFERNCIAS",
            "DELETE FROM CLIENTES",
            "DELETE FROM REFERENCIAS",
            "DELETE FROM CLIENTES_TIPOS WHERE CODIGO IN (1, 2)",
            "DELETE FROM REFERENCIAS_TIPO WHERE CODIGO = 1",
            "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) "
            "VALUES (2, 'OPERACAO DOIS', 1, 'F') MATCHING (CODIGO)",
            "INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (1, 'PONTO', 1, 'F')",
            "INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (2, 'OUTRO', 1, 'F')",
            "INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, CODIGOTIPOCLIENTES, CODIGOOPERACOES) VALUES (1, 1, 1)",
            "INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, CODIGOTIPOCLIENTES, CODIGOOPERACOES) VALUES (2, 2, 2)",
            "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, LATITUDE, LONGITUDE, APAGADO) "
            "VALUES (17, 1, 1, 'DEZESSETE', -23000000, -46000000, 'F')",
            "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, LATITUDE, LONGITUDE, APAGADO) "
            "VALUES (18, 1, 1, 'DEZOITO', -23100000, -46100000, 'F')",
            "INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, LATITUDE, LONGITUDE, APAGADO) "
            "VALUES (30, 1, 2, 'TRINTA', -22000000, -45000000, 'F')",
            "INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (1, 'BASE', 1, 'F')",
            "INSERT INTO OPERACOES_TIPOSREFERNCIAS (CODIGO, CODIGOTIPOSREFENCIAS, CODIGOOPERACOES) VALUES (1, 1, 1)",
            "INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, DESCRICAO, LATITUDE, LONGITUDE, "
            "APAGADO) VALUES (5, 1, 1, 'GARAGEM', -23200000, -46200000, 'F')",
        })
      Executar(s);
  }
};
TESTE_CLI_COMPARTILHADA(CacheCliRef);

TEST_F(CacheCliRef, DuasLeiturasUmPedidoEDuasCopiasIndependentes) {
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  dm->SolicitarCliRefOperacao(1);
  auto a = dm->GetClientesOperacao(1);
  // Whatever the database holds now, the second read comes from the cache: no second request.
  Executar("UPDATE CLIENTES SET DESCRICAO = 'MUDOU' WHERE CODIGO = 17");
  Executar("UPDATE CLIENTES SET APAGADO = 'T' WHERE CODIGO = 18");
  auto b = dm->GetClientesOperacao(1);
  ASSERT_EQ(Codigos(*a), (std::vector<int32_t>{17, 18}));
  ASSERT_EQ(Codigos(*b), (std::vector<int32_t>{17, 18}));
  EXPECT_NE(a.get(), b.get());
  a->GetItems(0)->Descricao = "EDITADO NA TELA";
  a->Delete(1);
  auto c = dm->GetClientesOperacao(1);
  EXPECT_EQ(Codigos(*b), (std::vector<int32_t>{17, 18}));
  EXPECT_EQ(Codigos(*c), (std::vector<int32_t>{17, 18}));
  for (const auto* l : {b.get(), c.get()})
    for (int32_t i = 0; i < l->GetCount(); ++i) EXPECT_NE(l->GetItems(i)->Descricao, "EDITADO NA TELA");
  EXPECT_EQ(Codigos(*dm->GetReferenciasOperacao(1)), (std::vector<int32_t>{5}));
  EXPECT_DOUBLE_EQ(dm->GetReferenciasOperacao(1)->GetItems(0)->Latitude, -23.2);
}

TEST_F(CacheCliRef, LeituraSoTomaARespostaDoSeuCodigo) {
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  // Two screens ask in a row; the first reads: its own operation's list, never the second's.
  dm->SolicitarCliRefOperacao(1);
  dm->SolicitarCliRefOperacao(2);
  EXPECT_EQ(Codigos(*dm->GetClientesOperacao(1)), (std::vector<int32_t>{17, 18}));
  EXPECT_EQ(Codigos(*dm->GetClientesOperacao(2)), (std::vector<int32_t>{30}));
  // A company's request on the way is not an operation's answer either.
  dm->SolicitarCliRefEmpresa(1);
  dm->SolicitarCliRefOperacao(2);
  EXPECT_EQ(Codigos(*dm->GetClientesOperacao(2)), (std::vector<int32_t>{30}));
  EXPECT_EQ(Codigos(*dm->GetClientesEmpresa(1)), (std::vector<int32_t>{17, 18, 30}));
  EXPECT_EQ(Codigos(*dm->GetReferenciasEmpresa(1)), (std::vector<int32_t>{5}));
  EXPECT_EQ(Codigos(*dm->GetClientesOperacao(1)), (std::vector<int32_t>{17, 18}));
}

TEST_F(CacheCliRef, EdicoesDasTelasNoCache) {
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  // Nothing happens to an operation never fetched: the later read fetches it as the server has it.
  dm->RemoverReferenciaOperacao(1, 5);
  dm->RemoverClienteOperacao(1, 17);
  // Adding to an operation never fetched fetches it first.
  sdb::TCliRef novo;
  novo.Codigo = 99;
  novo.Descricao = "NOVO";
  novo.Latitude = -10.5;
  dm->AdicionarClienteOperacao(novo, 1);
  EXPECT_EQ(Codigos(*dm->GetClientesOperacao(1)), (std::vector<int32_t>{17, 18, 99}));
  EXPECT_EQ(Codigos(*dm->GetReferenciasOperacao(1)), (std::vector<int32_t>{5}));

  sdb::TCliRef alterado;
  alterado.Assign(novo);
  alterado.Descricao = "ALTERADO";
  dm->AtualizarClienteOperacao(alterado, 1);
  alterado.Codigo = 12345;  // not in the cache: nothing changes
  alterado.Descricao = "FANTASMA";
  dm->AtualizarClienteOperacao(alterado, 1);
  {
    auto l = dm->GetClientesOperacao(1);
    ASSERT_EQ(Codigos(*l), (std::vector<int32_t>{17, 18, 99}));
    for (int32_t i = 0; i < l->GetCount(); ++i)
      if (l->GetItems(i)->Codigo == 99) {
        EXPECT_EQ(l->GetItems(i)->Descricao, "ALTERADO");
        EXPECT_DOUBLE_EQ(l->GetItems(i)->Latitude, -10.5);
      }
  }
  dm->RemoverClienteOperacao(1, 18);
  dm->RemoverReferenciaOperacao(1, 5);
  EXPECT_EQ(Codigos(*dm->GetClientesOperacao(1)), (std::vector<int32_t>{17, 99}));
  EXPECT_EQ(dm->GetReferenciasOperacao(1)->GetCount(), 0);

  // A reload takes the server's lists again in place of the cached ones.
  Executar("UPDATE CLIENTES SET APAGADO = 'T' WHERE CODIGO = 17");
  dm->RecarregarReferenciasOperacao(1);
  EXPECT_EQ(Codigos(*dm->GetClientesOperacao(1)), (std::vector<int32_t>{18}));
  EXPECT_EQ(Codigos(*dm->GetReferenciasOperacao(1)), (std::vector<int32_t>{5}));
  // A reload of an operation never fetched is its first fetch.
  dm->RecarregarClientesOperacao(2);
  EXPECT_EQ(Codigos(*dm->GetClientesOperacao(2)), (std::vector<int32_t>{30}));
}

TEST_F(CacheCliRef, PosicionamentoNoCacheENoServidor) {
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  ASSERT_EQ(dm->GetClientesOperacao(1)->GetCount(), 2);
  dm->SolicitarAtualizarPosicionamento("C", 17, 1, -23.5, -46.6);
  {
    auto l = dm->GetClientesOperacao(1);
    int movidos = 0;
    for (int32_t i = 0; i < l->GetCount(); ++i) {
      const auto* x = l->GetItems(i);
      if (x->Codigo != 17) continue;
      ++movidos;
      EXPECT_DOUBLE_EQ(x->Latitude, -23.5);
      EXPECT_DOUBLE_EQ(x->Longitude, -46.6);
    }
    EXPECT_EQ(movidos, 1);
  }
  EXPECT_TRUE(teste::Esperar([&] { return Texto("SELECT LATITUDE FROM CLIENTES WHERE CODIGO = 17") == "-23500000"; }));
  EXPECT_EQ(Texto("SELECT LONGITUDE FROM CLIENTES WHERE CODIGO = 17"), "-46600000");
  // A reference moves among the references (any type other than "C").
  dm->SolicitarAtualizarPosicionamento("R", 5, 1, -1.0000004, 2.0000006);
  EXPECT_DOUBLE_EQ(dm->GetReferenciasOperacao(1)->GetItems(0)->Latitude, -1.0000004);
  EXPECT_TRUE(teste::Esperar([&] { return Texto("SELECT LATITUDE FROM REFERENCIAS WHERE CODIGO = 5") == "-1000000"; }));
  EXPECT_EQ(Texto("SELECT LONGITUDE FROM REFERENCIAS WHERE CODIGO = 5"), "2000001");
  EXPECT_EQ(Texto("SELECT LATITUDE FROM CLIENTES WHERE CODIGO = 18"), "-23100000");
}

TEST_F(CacheCliRef, SemConexaoOErroChegaAoChamadorEOCacheFicaComoEstava) {
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  ASSERT_EQ(dm->GetClientesOperacao(1)->GetCount(), 2);
  rele->Fechar();
  EXPECT_TRUE(EsperarQt([&] { return !dm->CanalTCP_DB().Conectado(); }));
  EXPECT_ANY_THROW(dm->GetClientesOperacao(2));
  EXPECT_ANY_THROW(dm->NotificarAlterouVeiculo(1));
  EXPECT_ANY_THROW(dm->RecarregarClientesOperacao(1));
  EXPECT_EQ(Codigos(*dm->GetClientesOperacao(1)), (std::vector<int32_t>{17, 18}));
}

// ---------------------------------------------------------------- sector statuses

class StatusSetores : public Nucleo {
protected:
  const char* Nome() const override { return "cli_status_setores"; }
  bool PonteCompartilhada() const override { return true; }
  bool ClientePorRele() const override { return true; }
  // An operator of its own, without sector groups and control groups.
  static constexpr int kUsuario = 9810;
  void PrepararBanco() override { Executar(ComandoUsuario(kUsuario, "SETORES", 2)); }
  // The company starts without sector statuses (the demonstration's are taken away) and the rows
  // an earlier test added are gone: each test adds what it is about.
  void SetUp() override {
    Nucleo::SetUp();
    if (HasFatalFailure()) return;
    ExecutarLote(texto, {"DELETE FROM OPERACOES_STATUS_SETORES",
                         fmt::format("DELETE FROM USUARIOS_GRUPOS_SETOR WHERE CODIGOUSUARIO IN (1, {})", kUsuario),
                         fmt::format("DELETE FROM USUARIOS_GRUPOSCONTROLE WHERE CODIGOUSUARIO = {}", kUsuario)});
  }
  void ConfigurarCliente(plataforma::config::ArquivoIni& dat) override {
    dat.GravarTexto("TimeOut", "Tempo", "1");  // a server that is gone is given up in a second
  }
  void Status() {
    Executar(
        "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, FINALIZA_SETOR, COR, MOSTRA_MSG, "
        "TOCA_SOM, TEMPO_SOM, VERIFICA_PERIODICO_FORA, COR_PERIODICO_FORA, MOSTRA_MSG_FORA, TOCA_SOM_FORA, "
        "TEMPO_SOM_FORA, VERIFICA_PERIODICO_DENTRO, COR_PERIODICO_DENTRO, MOSTRA_MSG_DENTRO, TOCA_SOM_DENTRO, "
        "TEMPO_SOM_DENTRO) VALUES (7, 1, 'FINALIZADO', 'T', 255, 't', '', 3, 'T', '65280', NULL, 'T', 4.0, 'F', "
        "'16711680', 'T', 'F', 5.0)");
    Executar("INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO) VALUES (8, 1, 'COLETANDO')");
  }
  void SetorDoUsuario(int usuario) {
    for (const auto& s : std::vector<std::string>{
             "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (1, 1, 'M', 'F') "
             "MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO, APAGADO) VALUES (1, 1, 'S', 'F') "
             "MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR) VALUES (1, 1, 1) "
             "MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO SETORES_GRUPOS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (1, 1, 'G', 'F') "
             "MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO SETORES_GRUPOS_SETORES (CODIGO, CODIGOGRUPO, CODIGOSETOROPERACAO) VALUES (1, 1, 1) "
             "MATCHING (CODIGO)",
             fmt::format("INSERT INTO USUARIOS_GRUPOS_SETOR (CODIGO, CODIGOGRUPO, CODIGOUSUARIO) VALUES ({0}, 1, {0})",
                         usuario),
         })
      Executar(s);
  }
};

TESTE_CLI_COMPARTILHADA(StatusSetores);

TEST_F(StatusSetores, EmpresaSemStatusRecusaMesmoComSetores) {
  SetorDoUsuario(kUsuario);
  ASSERT_TRUE(EntrarComo("SETORES"));
  std::string m;
  dm->VerificaStatusSetoresUsuariosSetores(m);
  EXPECT_EQ(m, "Não há nenhum status de setores cadastrado para esta empresa.");
  EXPECT_EQ(dm->GetListaSetorStatus()->Count(), 0);
}

TEST_F(StatusSetores, StatusSemSetorDoUsuarioEComSetor) {
  Status();
  SetorDoUsuario(1);  // ADMIN's sector; the operator has none
  ASSERT_TRUE(EntrarComo("SETORES"));
  std::string m = "texto anterior";
  dm->VerificaStatusSetoresUsuariosSetores(m);
  EXPECT_EQ(m, "Não há nenhum setor habilitado para seu usuário.");
  Executar(fmt::format("INSERT INTO USUARIOS_GRUPOS_SETOR (CODIGO, CODIGOGRUPO, CODIGOUSUARIO) VALUES ({0}, 1, {0})",
                       kUsuario));
  m.clear();
  dm->VerificaStatusSetoresUsuariosSetores(m);
  EXPECT_EQ(m, "");
}

TEST_F(StatusSetores, ListasDasTelasCompartilhamOsStatus) {
  Status();
  ASSERT_TRUE(EntrarComo("SETORES"));
  auto a = dm->GetListaSetorStatus();
  // Loaded once per session: a status added later is not seen.
  Executar("INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO) VALUES (9, 1, 'NOVO')");
  auto b = dm->GetListaSetorStatus();
  ASSERT_EQ(a->Count(), 2);
  ASSERT_EQ(b->Count(), 2);
  EXPECT_EQ(a->Localizar(7), b->Localizar(7));
  EXPECT_EQ(a->Localizar(9), nullptr);
  const auto* s = a->Localizar(7);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Descricao, "FINALIZADO");
  EXPECT_TRUE(s->FinalizaSetor);
  EXPECT_EQ(s->Cor, 255);
  EXPECT_FALSE(s->MostraMsg);  // "t"
  EXPECT_FALSE(s->TocaSom);    // empty
  EXPECT_EQ(s->TempoSom, 3);
  EXPECT_TRUE(s->VerificaPeriodicoFora);
  EXPECT_EQ(s->CorPeriodicoFora, 65280);
  EXPECT_FALSE(s->MostraMsgFora);  // null
  EXPECT_TRUE(s->TocaSomFora);
  EXPECT_EQ(s->TempoSomFora, 4);
  EXPECT_FALSE(s->VerificaPeriodicoDentro);
  EXPECT_EQ(s->CorPeriodicoDentro, 16711680);
  EXPECT_TRUE(s->MostraMsgDentro);
  EXPECT_EQ(s->TempoSomDentro, 5);
  EXPECT_FALSE(s->Som.has_value());
  // A screen keeps what it loads into a status; another screen's list sees it; freeing a list
  // leaves the statuses to the others.
  a->Localizar(8)->Som = std::string("RIFF");
  a.reset();
  ASSERT_NE(b->Localizar(8), nullptr);
  EXPECT_EQ(b->Localizar(8)->Som.value_or(""), "RIFF");
  EXPECT_EQ(dm->GetListaSetorStatus()->Localizar(8)->Descricao, "COLETANDO");
}

TEST_F(StatusSetores, UsuarioSemVeiculosEComVeiculos) {
  ASSERT_TRUE(EntrarComo("SETORES"));
  EXPECT_FALSE(dm->VerificarUsuarioGrupoControle());
  ASSERT_EQ(caixas.size(), 1u);
  EXPECT_EQ(caixas[0], "Não existe nenhum veículo associado ao seu usuário!");
  Executar(fmt::format(
      "INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES ({0}, {0}, 1)",
      kUsuario));
  EXPECT_TRUE(dm->VerificarUsuarioGrupoControle());
  EXPECT_EQ(caixas.size(), 1u);
  // A check that cannot run lets the screen open.
  rele->Fechar();
  EXPECT_TRUE(EsperarQt([&] { return !dm->CanalTCP_DB().Conectado(); }));
  EXPECT_TRUE(dm->VerificarUsuarioGrupoControle());
  EXPECT_EQ(caixas.size(), 1u);
  std::string m = "como estava";
  dm->VerificaStatusSetoresUsuariosSetores(m);
  EXPECT_EQ(m, "como estava");
}

// ---------------------------------------------------------------- notices to the server

class Avisos : public Nucleo {
protected:
  const char* Nome() const override { return "cli_avisos_servidor"; }
  bool PonteCompartilhada() const override { return true; }
};
TESTE_CLI_COMPARTILHADA(Avisos);

TEST_F(Avisos, AvisosChegamAoServidor) {
  // Client B, another session, already holds its operations and vehicles.
  ASSERT_TRUE(EntrarComo("ADMIN"));
  auto b = std::move(dm);
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  // What B's next read of its operations shows: operation 1's description and the description
  // of the vehicle's entry ("" when the operation does not hold it).
  const auto visto = [&](int32_t veiculo) {
    auto l = b->ServidorDB().GetOperacoes(0);
    std::string r = "?";
    for (int32_t i = 0; l && i < l->GetCount(); ++i) {
      const auto& o = *l->GetItems(i);
      if (o.Codigo != 1) continue;
      r = o.Descricao + " |";
      for (int32_t k = 0; o.ListaVeiculos && k < o.ListaVeiculos->GetCount(); ++k)
        if (o.ListaVeiculos->GetItems(k)->Codigo == veiculo) r += " " + o.ListaVeiculos->GetItems(k)->Descricao;
    }
    return r;
  };
  ASSERT_EQ(visto(7), "OPERACAO DEMONSTRACAO | NVD0007 - DEMONSTRACAO 7");

  sdb::TUsuarios_Formularios f;
  f.Codigo_Usuario = 1;  // the server stores the caller's own layout whatever this says
  f.Nome_Formulario = "frmTipoVeiculosBrowse";
  f.Descricao_Campos = "DESCRICAO";
  f.Tamanho_Campos = "300";
  dm->GravarUsuariosFormularios(f);
  EXPECT_TRUE(teste::Esperar([&] {
    return Texto(
               "SELECT CODIGO_USUARIO || ':' || TAMANHO_CAMPOS FROM USUARIOS_FORMULARIOS WHERE NOME_FORMULARIO = "
               "'frmTipoVeiculosBrowse'") == "2:300";
  }));

  // Client A saves a registry change and reports it: B sees it at its next read, without a new
  // login; before the report B still sees what the server loaded. Each case is undone the same
  // way afterwards, since the process's other tests share the server.
  struct Caso {
    const char* nome;
    std::string mudar, desfazer;
    std::function<void(cliente::TdmPrincipal&)> avisar;
    std::string depois;
  };
  const std::vector<Caso> casos = {
      {"placa", "UPDATE VEICULOS SET PLACA = 'NVX0007' WHERE CODIGO = 7",
       "UPDATE VEICULOS SET PLACA = 'NVD0007' WHERE CODIGO = 7",
       [](cliente::TdmPrincipal& c) { c.NotificarAlterouVeiculo(7); },
       "OPERACAO DEMONSTRACAO | NVX0007 - DEMONSTRACAO 7"},
      {"operação", "UPDATE OPERACOES SET DESCRICAO = 'OPERACAO RENOMEADA' WHERE CODIGO = 1",
       "UPDATE OPERACOES SET DESCRICAO = 'OPERACAO DEMONSTRACAO' WHERE CODIGO = 1",
       [](cliente::TdmPrincipal& c) { c.NotificarAlterouOperacao(1); },
       "OPERACAO RENOMEADA | NVD0007 - DEMONSTRACAO 7"},
      {"veículo fora da operação", "UPDATE GRUPOSCONTROLE_VEICULOS SET CODIGOOPERACOES = 0 WHERE CODIGOVEICULO = 7",
       "UPDATE GRUPOSCONTROLE_VEICULOS SET CODIGOOPERACOES = 1 WHERE CODIGOVEICULO = 7",
       [](cliente::TdmPrincipal& c) { c.NotificarAlterouVeiculosOperacao(); }, "OPERACAO DEMONSTRACAO |"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    Executar(caso.mudar);
    EXPECT_EQ(visto(7), "OPERACAO DEMONSTRACAO | NVD0007 - DEMONSTRACAO 7");
    caso.avisar(*dm);
    EXPECT_TRUE(EsperarQt([&] { return visto(7) == caso.depois; })) << visto(7);
    Executar(caso.desfazer);
    caso.avisar(*dm);
    EXPECT_TRUE(EsperarQt([&] { return visto(7) == "OPERACAO DEMONSTRACAO | NVD0007 - DEMONSTRACAO 7"; })) << visto(7);
  }

  // The other notices go without waiting, each on its own proxy; the reload of alarm settings
  // answers.
  dm->NotificarAlterouPlanoViagem(7);
  dm->NotificarAlterouTecnologia(1);
  dm->SolicitarRecarregarSetor(1);
  dm->SolicitarRecarregarCerca(1);
  dm->IntervaloRecarregarAlarmes = std::chrono::milliseconds(10);
  EXPECT_TRUE(dm->SolicitarRecarregarConfigAlarmesOperacao(1));
}

// The screens' city and state lists are the seeded ones, read once per client.
TEST_F(Avisos, CidadesEEstadosDaSemente) {
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  auto cidades = dm->GetCidades();
  ASSERT_EQ(cidades->GetCount(), 10);
  EXPECT_EQ(cidades->GetItems(0)->Descricao, "São Paulo");
  EXPECT_EQ(cidades->GetItems(0)->DescricaoSemAcento, "Sao Paulo");
  EXPECT_EQ(cidades->GetItems(0)->CodigoEstado, 25);
  EXPECT_EQ(cidades->GetItems(0)->Latitude, -23550520);
  auto estados = dm->GetEstados();
  ASSERT_EQ(estados->GetCount(), 27);
  EXPECT_EQ(estados->GetItems(24)->Codigo, 25);
  EXPECT_EQ(estados->GetItems(24)->UF, "SP");
  EXPECT_EQ(estados->GetItems(24)->Descricao, "São Paulo");
  // A screen's copy is its own.
  cidades->Delete(0);
  EXPECT_EQ(dm->GetCidades()->GetCount(), 10);
}

// ---------------------------------------------------------------- the session's access level

// Two alarm configurations of operation 1, one for the administrator type (level 0) and one for
// the operator type (level 1), each with a pending alarm on vehicle 1, whose control group both
// users follow; both types hold the alarm screen (tag 206).
class NivelDaSessao : public Nucleo {
protected:
  const char* Nome() const override { return "cli_nivel_sessao"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    for (const char* s : {
             "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT T.CODIGO, P.CODIGO FROM "
             "TIPOS_USUARIOS T, PERFIL P WHERE T.CODIGO IN (1, 2) AND P.TAG = 206 AND P.TIPOMENU = 'T' AND NOT "
             "EXISTS (SELECT 1 FROM PERMISSOES X WHERE X.CODIGOTIPOUSUARIO = T.CODIGO AND X.CODIGOPERFIL = P.CODIGO)",
             "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
             "VALUES (9301, 1, 1) MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
             "VALUES (9302, 2, 1) MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOEMPRESA, MODELO, CODIGOOPERACOES, APAGADO) "
             "VALUES (9301, 'PADRAO NIVEIS', 1, 'F', 1, 'F') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, ALARME, CODIGOTIPOUSUARIO, "
             "DESCRICAO_USUARIO, NOTIFICAR_RAST_ALARMES) VALUES (9311, 9301, 30, 1, 'SO ADMINISTRADOR', 'T') "
             "MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, ALARME, CODIGOTIPOUSUARIO, "
             "DESCRICAO_USUARIO, NOTIFICAR_RAST_ALARMES) VALUES (9312, 9301, 10, 2, 'OPERADOR VE', 'T') "
             "MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGOEMPRESA, "
             "CODIGOALARMEEVENTO, DATAHORA_ALARME, STATUS) VALUES (9321, 1, 1, 1, 9311, CURRENT_TIMESTAMP, 'P') "
             "MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGOEMPRESA, "
             "CODIGOALARMEEVENTO, DATAHORA_ALARME, STATUS) VALUES (9322, 1, 1, 1, 9312, CURRENT_TIMESTAMP, 'P') "
             "MATCHING (CODIGO)",
         })
      Executar(s);
  }
  // The CODIGO of every row the table answers the logged user, the level parameter forged to 0.
  std::vector<std::string> Codigos(const char* tabela, const char* nivel, int64_t alarme = 0) {
    tabelas::Tabela t(tabela, dm->RemoteAdapterDB());
    t.DefinirParametro(nivel, 0);
    if (alarme) t.DefinirParametro("CODIGOALARME", alarme);
    t.Abrir();
    std::vector<std::string> r;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) r.push_back(t.ValorCampo("CODIGO").ComoTexto());
    return r;
  }
};

TESTE_CLI_COMPARTILHADA(NivelDaSessao);

TEST_F(NivelDaSessao, NivelForjadoNoPedidoNaoAlcancaONivelDoAdministrador) {
  auto tem = [](const std::vector<std::string>& v, const char* codigo) {
    return std::find(v.begin(), v.end(), codigo) != v.end();
  };
  // The administrator (level 0) reaches both rows: the operator's absence below is the level.
  ASSERT_TRUE(EntrarComo("ADMIN"));
  auto config = Codigos("RastreamentoAlarmes.ConfigAlarmes", "NIVELACESSO");
  EXPECT_TRUE(tem(config, "9311") && tem(config, "9312"));
  EXPECT_EQ(Codigos("RastreamentoAlarmes.DadosAlarme", "NIVEL_ACESSO", 9321), std::vector<std::string>{"9321"});
  dm.reset();

  // The operator (level 1) sends level 0 and gets only what level 1 may see: by the parameter's
  // name (NIVEL_ACESSO) and by the catalogue's mark (NIVELACESSO).
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  config = Codigos("RastreamentoAlarmes.ConfigAlarmes", "NIVELACESSO");
  EXPECT_TRUE(tem(config, "9312"));
  EXPECT_FALSE(tem(config, "9311"));
  std::string lista;
  for (const auto& c : config) lista += (lista.empty() ? "" : ",") + c;
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM ALARMES_EVENTOS AE LEFT JOIN TIPOS_USUARIOS T ON T.CODIGO = "
                  "AE.CODIGOTIPOUSUARIO WHERE COALESCE(T.NIVEL_ACESSO, 0) < 1 AND AE.CODIGO IN (" +
                  lista + ")"),
            "0")
      << "every configuration answered is of level 1 or above";
  EXPECT_TRUE(Codigos("RastreamentoAlarmes.DadosAlarme", "NIVEL_ACESSO", 9321).empty());
  EXPECT_EQ(Codigos("RastreamentoAlarmes.DadosAlarme", "NIVEL_ACESSO", 9322), std::vector<std::string>{"9322"});
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
