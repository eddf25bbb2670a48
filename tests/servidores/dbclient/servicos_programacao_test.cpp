// The database service's unit programming, primary-operation macro sets and status requests over
// loopback TCP on the local Firebird server: only for vehicles the session holds and operations
// and control groups of its company.
#include "tests/servidores/dbclient/servicos_suporte.h"

namespace teste_srv {
namespace {

namespace tgr = TipoGeoReferenciamento_Intf;

class ServicoProgramacao : public Servicos {
protected:
  void SetUp() override {
    Servicos::SetUp();
    if (HasFatalFailure()) return;
    dbclient::TEntradasComandos e;
    e.AdicionarComando = [this](const tgr::TComandoDispositivo& k, const std::string& guid) {
      std::lock_guard g(m);
      entregues.push_back(fmt::format("{}/{}/{}/{}/{}/{}", k.Codigo, k.CodigoUsuario, k.NumeroSerie, k.Parametros,
                                      k.InformacaoAdicional, guid));
      return true;
    };
    dm->DefinirEntradasComandos(std::move(e));
  }
  Cliente& Operador() {
    auto& c = NovoCliente();
    EXPECT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
    EXPECT_TRUE(c.db.GetOperacoes(0));  // the session now holds vehicle 10
    return c;
  }
  std::vector<std::string> Entregues() {
    std::lock_guard g(m);
    return entregues;
  }
  std::mutex m;
  std::vector<std::string> entregues;
};

TEST_F(ServicoProgramacao, ProgramarDadosGravaEEnfileiraSoOComandoAdmitido) {
  auto& c = Operador();
  const std::string sessao = SessaoDe(c)->Id();
  // Keys past 2^31 reach the dispatch whole.
  Executar("ALTER SEQUENCE GEN_COMANDOS_DISPOSITIVOS RESTART WITH 3000000000");
  c.db.ProgramarDados("Teste", 100, 2, "00", "C2", "10", "N0000100", "CMD", "");
  c.db.ProgramarDados("Teste PV", 100, 2, "00", "C2", "10", "N0000100", "CMD", "P1");
  EXPECT_EQ(Texto("SELECT CODIGO || ';' || DESCRICAO || ';' || CODIGOUSUARIO || ';' || STATUS || ';' || "
                  "RESPOSTACOMANDO || ';' || PARAMETROS FROM COMANDOS_DISPOSITIVOS ORDER BY CODIGO"),
            "3000000001;Teste;1;P;AEV;CMD,3000000002;Teste PV;1;P;AEV;CMD");
  EXPECT_EQ(Texto("SELECT CODIGOCOMANDODISPOSITIVO || ';' || PARAMETROS FROM COMANDOS_PLANOVIAGEM"), "3000000002;P1");
  EXPECT_EQ(Entregues(), (std::vector<std::string>{fmt::format("3000000001/1/N0000100/CMD//{}", sessao),
                                                   fmt::format("3000000002/1/N0000100/CMD/P1/{}", sessao)}));

  // Another unit's serial number, another company's unit, a command the level may not send, a
  // session without the vehicle: nothing written, nothing queued.
  struct Caso {
    int32_t dispositivo, comando;
    const char *idComando, *serie;
  };
  for (const Caso k :
       {Caso{100, 2, "C2", "N0000101"}, Caso{200, 2, "C2", "N0000200"}, Caso{100, 1, "C1", "N0000100"}}) {
    SCOPED_TRACE(k.serie);
    c.db.ProgramarDados("X", k.dispositivo, k.comando, "00", k.idComando, "10", k.serie, "CMD", "P1");
  }
  auto& semVeiculos = NovoCliente();
  ASSERT_TRUE(semVeiculos.Entrar("ADMIN1%PC2", "EMPRESA1"));
  semVeiculos.db.ProgramarDados("X", 100, 2, "00", "C2", "10", "N0000100", "CMD", "P1");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM COMANDOS_DISPOSITIVOS"), "2");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM COMANDOS_PLANOVIAGEM"), "1");
  EXPECT_EQ(Entregues().size(), 2u);
}

TEST_F(ServicoProgramacao, MacroDaOperacaoSoNosVeiculosListadosDaSessao) {
  Executar("UPDATE GRUPOSCONTROLE_VEICULOS SET CODIGOOPERACAOPRIMARIA = 11 WHERE CODIGOVEICULO = 10");
  Executar("UPDATE GRUPOSCONTROLE_VEICULOS SET CODIGOOPERACAOPRIMARIA = 12 WHERE CODIGOVEICULO = 20");
  auto& c = Operador();
  const auto macros = [&] {
    return Texto(
        "SELECT CODIGOVEICULO || ':' || COALESCE(CODIGOMACRO, 0) FROM GRUPOSCONTROLE_VEICULOS ORDER BY CODIGO");
  };
  // A serial number that only starts like a listed one, and another company's operation (refused
  // with an error): no change.
  c.db.EnviarMacroVeiculosOperacao(1, 4, "N000010;N00001000");
  EXPECT_ANY_THROW(c.db.EnviarMacroVeiculosOperacao(2, 4, ""));
  EXPECT_EQ(macros(), "10:0,10:0,20:0");
  c.db.EnviarMacroVeiculosOperacao(1, 4, "X;N0000101");
  EXPECT_EQ(macros(), "10:4,10:4,20:0");
  c.db.EnviarMacroVeiculosOperacao(1, 5, "");
  EXPECT_EQ(macros(), "10:5,10:5,20:0");
  // The vehicle's macro set directly: only a vehicle the session holds.
  c.db.AtualizarMacroOperacaoPrimaria(20, 6);
  c.db.AtualizarMacroOperacaoPrimaria(10, 7);
  EXPECT_EQ(macros(), "10:7,10:7,20:0");
}

TEST_F(ServicoProgramacao, StatusSoDeVeiculoDaSessaoEGrupoDaEmpresa) {
  auto& c = Operador();
  c.db.SolicitarStatusVeiculo(20);
  c.db.SolicitarStatusTodosVeiculos(2);
  EXPECT_TRUE(teste::Esperar([&] { return Contar("SolicitarStatusVeiculo: ") == 1; }, 10s));
  EXPECT_TRUE(teste::Esperar([&] { return Contar("SolicitarStatusTodosVeiculos: registro [2]") == 1; }, 10s));
  // The held vehicle and the company's group reach the data module (no broker here: it logs the
  // failed sending, never a refusal).
  c.db.SolicitarStatusVeiculo(10);
  c.db.SolicitarStatusTodosVeiculos(1);
  EXPECT_EQ(Contar("SolicitarStatusVeiculo: "), 1u);
  EXPECT_EQ(Contar("SolicitarStatusTodosVeiculos: registro"), 1u);
}

class ServicoCumprimento : public ServicoProgramacao {
protected:
  void SetUp() override {
    ServicoProgramacao::SetUp();
    if (HasFatalFailure()) return;
    for (const char* sql : {
             "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (1, 1, 'M1')",
             "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (2, 2, 'M2')",
             "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO) VALUES (5, 1, 'S5')",
             "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO) VALUES (6, 2, 'S6')",
             "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, FINALIZA_SETOR) "
             "VALUES (1, 1, 'ABRE', 'F')",
             "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, CODIGOOPERACAO, DESCRICAO, FINALIZA_SETOR) "
             "VALUES (2, 1, 'FECHA', 'T')",
         })
      Executar(sql);
  }
};

TEST_F(ServicoCumprimento, AberturaManualNaEmpresaDaSessao) {
  Executar("INSERT INTO SETORES_ATIVOS (CODIGO, CODIGOEMPRESA, CODIGOSETOR, CONTROLE) VALUES (900, 2, 5, 3)");
  auto& c = Operador();
  const TDateTime inicio = plataforma::CodificarDataHora(2026, 3, 10, 8, 0, 0);
  // Another company named: the session's is used.
  c.db.AbrirSetorManual(7, 5, 10, "3", inicio, inicio + 0.1, 1);
  EXPECT_EQ(Texto("SELECT SR.CODIGOSETOR || ';' || SR.CODIGOVEICULO || ';' || SR.CONTROLE || ';' || SR.CODIGOSTATUS "
                  "|| ';' || CAST(SR.DATA_EXECUCAO AS DATE) || ';' || SA.CODIGOEMPRESA FROM SETORES_REALIZADOS SR "
                  "JOIN SETORES_ATIVOS SA ON SA.CODIGOSETOR_REALIZADO = SR.CODIGO"),
            "5;10;3;1;2026-03-10;1");
  // A closing status ends the company's open row only.
  c.db.AbrirSetorManual(7, 5, 10, "3", inicio, inicio + 0.1, 2);
  EXPECT_EQ(Texto("SELECT CODIGO FROM SETORES_ATIVOS"), "900");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_REALIZADOS"), "1");
  // Another company's sector, a vehicle the session does not hold: nothing.
  c.db.AbrirSetorManual(1, 6, 10, "3", inicio, inicio + 0.1, 1);
  c.db.AbrirSetorManual(1, 5, 20, "3", inicio, inicio + 0.1, 1);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_REALIZADOS"), "1");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM SETORES_ATIVOS"), "1");
}

TEST_F(ServicoCumprimento, ViagensDoDiaComTrilhaAteOUltimoPonto) {
  for (const char* sql : {
           "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATA_EXECUCAO, DATAHORA_INICIO, "
           "DATAHORA_FIM) VALUES (100, 5, 10, '2026-03-10', '2026-03-10 08:00', '2026-03-10 18:00')",
           // start equal to end: not a worked sector
           "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATA_EXECUCAO, DATAHORA_INICIO, "
           "DATAHORA_FIM) VALUES (101, 5, 10, '2026-03-10', '2026-03-10 08:00', '2026-03-10 08:00')",
           "INSERT INTO SETORES_COLETA (CODIGO, CODIGOSETORREALIZADO, DATAHORA_INICIO, DATAHORA_FIM, PROCESSADO) "
           "VALUES (1, 100, '2026-03-10 08:00', NULL, 'F')",
           "INSERT INTO SETORES_COLETA (CODIGO, CODIGOSETORREALIZADO, DATAHORA_INICIO, DATAHORA_FIM, PROCESSADO) "
           "VALUES (2, 100, '2026-03-10 20:00', '2026-03-10 21:00', 'F')",
           "INSERT INTO SETORES_COLETA (CODIGO, CODIGOSETORREALIZADO, DATAHORA_INICIO, DATAHORA_FIM, PROCESSADO) "
           "VALUES (3, 100, '2026-03-10 08:15', '2026-03-10 08:45', 'F')",
           "INSERT INTO SETORES_COLETA (CODIGO, CODIGOSETORREALIZADO, DATAHORA_INICIO, DATAHORA_FIM, PROCESSADO) "
           "VALUES (4, 101, '2026-03-10 08:00', '2026-03-10 09:00', 'F')",
           // inserted out of time order
           "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, VELOCIDADE) "
           "VALUES (1, 10, '2026-03-10 10:00', -3, 3, 30)",
           "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, VELOCIDADE) "
           "VALUES (2, 10, '2026-03-10 08:30', -2, 2, 20)",
           "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, VELOCIDADE) "
           "VALUES (3, 10, '2026-03-10 08:00', -1, 1, 10)",
       })
    Executar(sql);
  auto& c = Operador();
  const TDateTime dia = plataforma::CodificarData(2026, 3, 10);
  auto l = c.db.VerificarCumprimentoSetor(5, 10, dia + 0.3);
  ASSERT_TRUE(l);
  ASSERT_EQ(l->GetCount(), 2);  // the pass after the last position gives none
  const auto trilha = [](const sdb::TRastreamentoVeiculo* r) {
    std::string t;
    for (int32_t i = 0; r->Rastreamento && i < r->Rastreamento->GetCount(); ++i)
      t += std::to_string(r->Rastreamento->GetItems(i)->Velocidade) + ";";
    return t;
  };
  const auto* a = l->GetItems(0);
  EXPECT_EQ(a->Placa, "AAA0010");
  EXPECT_NEAR(a->Inicio, dia + 8.0 / 24, 1e-6);
  EXPECT_NEAR(a->Fim, dia + 10.0 / 24, 1e-6);  // 12 h later, cut at the last position
  EXPECT_EQ(trilha(a), "10;20;30;");
  const auto* b = l->GetItems(1);
  EXPECT_NEAR(b->Fim, dia + 8.75 / 24, 1e-6);
  EXPECT_EQ(trilha(b), "20;");

  EXPECT_FALSE(c.db.VerificarCumprimentoSetor(5, 10, dia + 1));  // no pass: no list
  EXPECT_FALSE(c.db.VerificarCumprimentoSetor(6, 10, dia));      // another company's sector
  EXPECT_FALSE(c.db.VerificarCumprimentoSetor(5, 20, dia));      // a vehicle the session does not hold

  // Passes starting before the time are processed; one starting at it is not.
  c.db.SetSetoresColetaProcessado(5, dia + 8.25 / 24);
  EXPECT_EQ(Texto("SELECT CODIGO || PROCESSADO FROM SETORES_COLETA ORDER BY CODIGO"), "1T,2F,3F,4T");
}

TEST_F(ServicoProgramacao, ExclusoesDeTelemetriaSoDosVeiculosDaSessao) {
  for (
      const char* sql : {
          "INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, NAOTELEMETRIA) VALUES (1, 10, 'F')",
          "INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, NAOTELEMETRIA) VALUES (2, 20, 'F')",
          "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO, CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, NAOTELEMETRIA) "
          "VALUES (1, 1, 'X1', 'F')",
          "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO, CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, NAOTELEMETRIA) "
          "VALUES (2, 1, 'X2', 'T')",
          "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, APAGADO) "
          "VALUES (71, 1, 'E71', 'EVENTO SETENTA E UM', 'F')",
          "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOEVENTO, ALARME, DESCRICAO_USUARIO) VALUES (9, 71, 1, 'OUTRO')",
          "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOALARMEEVENTO, DATAHORA_ALARME) "
          "VALUES (1, 10, 7, '2026-03-10 08:00')",
          "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOALARMEEVENTO, DATAHORA_ALARME) "
          "VALUES (2, 10, 9, '2026-03-10 09:00')",
          "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOALARMEEVENTO, DATAHORA_ALARME) "
          "VALUES (3, 10, 9, '2026-03-12 09:00')",
          "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOALARMEEVENTO, DATAHORA_ALARME) "
          "VALUES (4, 20, 9, '2026-03-10 09:00')",
      })
    Executar(sql);
  auto& c = Operador();
  const auto estado = [&] {
    return Texto(
               "SELECT CODIGO || NAOTELEMETRIA || COALESCE(CODIGO_VEIC_PER_IGNORA_TELE, 0) FROM ESTATISTICOS_ZORO "
               "ORDER BY CODIGO") +
           "|" + Texto("SELECT IDENTIFICADOR_EVENTO || NAOTELEMETRIA FROM ESTATISTICOS_ZORO_EVENTOS ORDER BY CODIGO");
  };
  sdb::ListaEventosIgnoradosTelemetria ids;
  ids.Add("HD");
  ids.Add("X1");
  c.db.AtualizaNaoTelemetriaEstatistico_ZORO(1, &ids, 9, "T");
  EXPECT_EQ(estado(), "1T9,2F0|X1T,X2F");
  c.db.AtualizaNaoTelemetriaEstatistico_ZORO(2, &ids, 9, "T");  // another company's vehicle
  c.db.AtualizaNaoTelemetriaEstatistico_ZORO(1, &ids, 9, "F");
  EXPECT_EQ(estado(), "1F0,2F0|X1F,X2F");

  const auto alarmes = [&] {
    return Texto("SELECT CODIGO || COALESCE(NAOTELEMETRIA, '-') FROM VEICULOS_ALARMES ORDER BY CODIGO");
  };
  const TDateTime dia = plataforma::CodificarData(2026, 3, 10);
  sdb::ListaEventosIgnoradosTelemetria e71;
  e71.Add("E71");
  c.db.AtualizaNaoTelemetriaAlarmes("T", &e71, dia, dia + 1, 10);
  EXPECT_EQ(alarmes(), "1-,2T,3-,4-");
  sdb::ListaEventosIgnoradosTelemetria nenhum;
  c.db.AtualizaNaoTelemetriaAlarmes("F", &nenhum, dia, dia + 1, 10);
  EXPECT_EQ(alarmes(), "1F,2F,3-,4-");
  c.db.AtualizaNaoTelemetriaAlarmes("T", &nenhum, dia, dia + 1, 20);
  EXPECT_EQ(alarmes(), "1F,2F,3-,4-");
}

TEST_F(ServicoProgramacao, PassagemNaCaixaEmTornoDoPontoDosVeiculosDosGruposDoUsuario) {
  for (const char* sql : {
           "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE) "
           "VALUES (4294967298, 10, '2026-03-10 09:00', -23000009, -46000000)",
           "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE) "
           "VALUES (1, 10, '2026-03-10 08:00', -23000000, -46000000)",
           "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE) "
           "VALUES (3, 10, '2026-03-10 10:00', -23000000, -45999990)",
           "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE) "
           "VALUES (4, 10, '2026-03-11 08:00', -23000000, -46000000)",
           "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE) "
           "VALUES (5, 20, '2026-03-10 08:00', -23000000, -46000000)",
       })
    Executar(sql);
  auto& c = Operador();
  const TDateTime dia = plataforma::CodificarData(2026, 3, 10);
  const auto codigos = [](const std::unique_ptr<sdb::TListaHistoricoVeiculo>& l) {
    std::string r;
    for (int32_t i = 0; l && i < l->GetCount(); ++i) r += std::to_string(l->GetItems(i)->CODIGO) + ";";
    return r;
  };
  EXPECT_EQ(codigos(c.db.GetHistoricoVeiculo(dia, dia + 1, -23000000, -46000000, 0)), "1;");
  // A history key past 32 bits comes back whole (the table's keys are 64-bit).
  EXPECT_EQ(codigos(c.db.GetHistoricoVeiculo(dia, dia + 1, -23000000, -46000000, 1)), "1;4294967298;");
  EXPECT_EQ(codigos(c.db.GetHistoricoVeiculo(dia, dia + 2, -23000000, -46000000, 2)), "1;4294967298;3;4;");
  auto& outro = NovoCliente();  // company 2's user has no control group
  ASSERT_TRUE(outro.Entrar("OUTRO%PC1", "EMPRESA2"));
  EXPECT_EQ(codigos(outro.db.GetHistoricoVeiculo(dia, dia + 1, -23000000, -46000000, 1)), "");
}

TEST_F(ServicoProgramacao, ClientesDoMapaPorItinerarioEPorEmpresa) {
  for (
      const char* sql : {
          "UPDATE OPERACOES SET MODO_VISUALIZACAO_CLIENTES = 'C' WHERE CODIGO = 1",
          "INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (1, 'T1', 1, 'F')",
          "INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (2, 'T2', 2, 'F')",
          "INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, CODIGOTIPOCLIENTES, CODIGOOPERACOES) VALUES (1, 1, 1)",
          "INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, CODIGOTIPOCLIENTES, CODIGOOPERACOES) VALUES (2, 2, 2)",
          "INSERT INTO CLIENTES (CODIGO, DESCRICAO, CODIGOCLIENTETIPOS, CODIGOEMPRESA, LATITUDE, LONGITUDE, "
          "CHAVEESTRANGEIRA, APAGADO) VALUES (1, 'PADARIA', 1, 1, -23500000, -46600000, 'K1', 'F')",
          "INSERT INTO CLIENTES (CODIGO, DESCRICAO, CODIGOCLIENTETIPOS, CODIGOEMPRESA, LATITUDE, LONGITUDE, "
          "APAGADO) VALUES (2, 'MERCADO', 1, 1, -23400000, -46500000, 'F')",
          "INSERT INTO CLIENTES (CODIGO, DESCRICAO, CODIGOCLIENTETIPOS, CODIGOEMPRESA, LATITUDE, LONGITUDE, "
          "APAGADO) VALUES (3, 'SEM PONTO', 1, 1, 0, -46500000, 'F')",
          "INSERT INTO CLIENTES (CODIGO, DESCRICAO, CODIGOCLIENTETIPOS, CODIGOEMPRESA, LATITUDE, LONGITUDE, "
          "APAGADO) VALUES (4, 'OUTRA', 2, 2, -22000000, -43000000, 'F')",
          "INSERT INTO VEICULOS_ITINERARIOS (CODIGO, CODIGOOPERACAO, CODIGOVEICULO) VALUES (1, 1, 10)",
          "INSERT INTO VEICULOS_ITINERARIOS (CODIGO, CODIGOOPERACAO, CODIGOVEICULO) VALUES (2, 2, 20)",
          "INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, CODIGOCLIENTE) VALUES (1, 1, 1)",
          "INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, CODIGOCLIENTE) VALUES (2, 1, 2)",
          "INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, CODIGOCLIENTE) VALUES (3, 1, 3)",
          "INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, CODIGOCLIENTE) VALUES (4, 2, 4)",
      })
    Executar(sql);
  auto& c = Operador();
  const auto texto = [](const sdb::ListaCliRef* l) {
    std::string r;  // an absent list reads as an empty one on the client
    if (!l) return r;
    for (int32_t i = 0; i < l->GetCount(); ++i) {
      const auto* x = l->GetItems(i);
      r += fmt::format("{}:{}:{:.1f};", x->Codigo, x->Descricao, x->Latitude);
    }
    return r;
  };
  sdb::ListaCodigoItinerarios its;
  its.Add(1);
  its.Add(2);  // another company's itinerary: refused
  auto porItinerario = c.db.GetCliRefPorItinerarios(&its);
  ASSERT_TRUE(porItinerario);
  EXPECT_EQ(texto(porItinerario->Clientes.get()), "1:K1:-23.5;2:SEM CHAVE:-23.4;");
  EXPECT_EQ(texto(porItinerario->Referencias.get()), "");
  // The company is the session's, whatever is sent; the description whatever the mode.
  auto porEmpresa = c.db.GetCliRefPorEmpresa(2);
  ASSERT_TRUE(porEmpresa);
  EXPECT_EQ(texto(porEmpresa->Clientes.get()), "1:PADARIA:-23.5;2:MERCADO:-23.4;");
  EXPECT_EQ(texto(porEmpresa->Referencias.get()), "");
}

}  // namespace
}  // namespace teste_srv
