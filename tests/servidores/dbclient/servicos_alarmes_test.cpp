// The alarm service over loopback TCP on a database of the local Firebird server: treatment by
// level and date window, release, finishing with the open-alarm counters, notices only of what
// was committed, concurrent finishing, counters after an event's type changed, level changes and
// addresses; its remote tables and named commands through the client's alarm adapter.
#include "tests/servidores/dbclient/servicos_suporte.h"

#include <gmock/gmock.h>

#include <functional>
#include <future>

#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/servidor_catalogo.h"

namespace teste_srv {
namespace {

class ServicoAlarmes : public Servicos {
protected:
  // Every user type holds the vehicle tracking screen (menu 25) and the alarm monitor (menu 206),
  // whose alarm tables these are.
  void PrepararBanco() override {
    Executar(
        "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (9025, 0, 'Rastreamento', "
        "25, 'T', 'F')");
    Executar(
        "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (9206, 9025, 'Rastreamento "
        "Alarmes', 206, 'T', 'F')");
    for (int tipo : {1, 2, 3})
      for (int perfil : {9025, 9206})
        Executar(fmt::format("INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES ({}, {})", tipo, perfil));
    // A dispatcher type of company 1 holding the other screens of the road but none of the alarm
    // screens' functionalities (alarm monitor, vehicle and sector tracking, forecast, operations).
    Executar(
        "INSERT INTO TIPOS_USUARIOS (CODIGO, DESCRICAO, NIVEL_ACESSO, CODIGOEMPRESA, APAGADO) VALUES (904, "
        "'SEM ALARMES', 2, 1, 'F')");
    Executar(
        fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) "
                    "VALUES (904, 'SEMALARMES', '{}', 1, 904, 'F')",
                    kHash));
    Executar(
        "INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES (9024, 0, 'Rastreamento', "
        "24, 'T', 'F')");
    for (int tag : {149, 148, 182, 258, 15, 16, 2})
      Executar(
          fmt::format("INSERT INTO PERFIL (CODIGO, CODIGOPAI, DESCRICAO, TAG, TIPOMENU, APAGADO) VALUES ({}, "
                      "9024, 'Tela {}', {}, 'T', 'F')",
                      9300 + tag, tag, tag));
    Executar(
        "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 904, CODIGO FROM PERFIL WHERE CODIGO = "
        "9024 OR CODIGO > 9300");
  }
  // An alarm of company 1 (unless told), with a position.
  void Alarme(int64_t codigo, int veiculo, int avl, int evento, const std::string& status,
              const std::string& quando = "2026-01-10 10:00:00", const std::string& usuario = "NULL", int empresa = 1) {
    Executar(
        fmt::format("INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGOEMPRESA, "
                    "CODIGOALARMEEVENTO, STATUS, DATAHORA_ALARME, CODIGOUSUARIO, LATITUDE, LONGITUDE) VALUES "
                    "({}, {}, {}, {}, {}, '{}', '{}', {}, -23000000, -46000000)",
                    codigo, veiculo, avl, empresa, evento, status, quando, usuario));
  }
  std::string Status(const std::string& codigos) {
    return Texto("SELECT STATUS FROM VEICULOS_ALARMES WHERE CODIGO IN (" + codigos + ") ORDER BY CODIGO");
  }
  // Counter row of vehicle 10 unit 100 at a level: "TOTAL_RAST_GERAL/STATUS".
  std::string Resumo(int nivel, int veiculo = 10, int avl = 100) {
    return Texto(
        fmt::format("SELECT TOTAL_RAST_GERAL || '/' || STATUS FROM VEICULOS_ALARMES_RESUMO WHERE "
                    "CODIGOVEICULO = {} AND CODIGOAVL = {} AND CODIGOOPERACAO = 1 AND NIVEL_USUARIO = {}",
                    veiculo, avl, nivel));
  }
  // A dispatcher of company 1 at level 2 that receives alarm notices for its vehicles.
  Cliente& Operador() {
    auto& c = NovoCliente();
    EXPECT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
    EXPECT_TRUE(c.db.GetOperacoes(0));
    c.login.EventoRastreamento(true);
    return c;
  }
  // The aviso of one alarm as the client lists it.
  static void Item(sdb::ListaAvisoNovosAlarmes& l, int codigo, int veiculo = 10) {
    auto& a = l.Add();
    a.CodigoAlarmeVeiculo = codigo;
    a.CodigoVeiculo = veiculo;
    a.CodigoDispositivo = 100;
    a.CodigoOperacao = 1;
    a.CodigoEmpresa = 1;
    a.NivelAcesso = 2;
    a.NotificarRastVeiculos = "T";
    a.NotificarRastSetores = "F";
  }
};

TEST_F(ServicoAlarmes, TratarTomaOsPendentesDoNivelEDaEmpresa) {
  auto& c = Operador();          // first: its login hands back its user's alarms in treatment
  Alarme(101, 10, 100, 7, "P");  // level 2: taken
  Alarme(102, 10, 100, 8, "P");  // level 0, above the user's: stays
  Alarme(103, 10, 100, 7, "P", "2026-01-10 10:00:00", "NULL", 2);  // another company: stays
  Alarme(104, 10, 101, 7, "P");                                    // another unit: stays
  EXPECT_TRUE(c.alarme.TratarAlarme(10, 100, 1));
  EXPECT_EQ(Status("101,102,103,104"), "T,P,P,P");
  EXPECT_EQ(Texto("SELECT CODIGOUSUARIO || '/' || NIVELACESSO FROM VEICULOS_ALARMES WHERE CODIGO = 101"), "1/2");
  EXPECT_EQ(Resumo(0), "0/P");  // the level above the user's is not touched
  EXPECT_EQ(Resumo(2), "0/T");
  EXPECT_TRUE(SessaoDe(c)->Valor("TratandoAlarmes_10_100").Booleano());
  // Nothing left to take still answers true.
  EXPECT_TRUE(c.alarme.TratarAlarmeSetor(10, 100, 1));
}

// Alarm keys are BIGINTs: one past 2^31 and one past 2^32 are finished, justified and announced
// under their own keys.
TEST_F(ServicoAlarmes, FinalizarComChavesAlemDe2a31) {
  auto& c = Operador();
  for (int64_t chave : {INT64_C(3000000000), INT64_C(4294967301)}) {
    SCOPED_TRACE(chave);
    Alarme(chave, 10, 100, 7, "T", "2026-01-10 10:00:00", "1");
    c.alarme.FinalizarAlarme(chave, 1, "Verificado", "OBS", "F");
    EXPECT_EQ(Status(std::to_string(chave)), "F");
    EXPECT_EQ(Texto(fmt::format("SELECT COUNT(*) FROM VEICULOS_ALARMES_JUSTIFICATIVA WHERE CODIGOVEICULOSALARMES = {}",
                                chave)),
              "1");
    EXPECT_NE(c.FinalizadosAte(chave).find(std::to_string(chave)), std::string::npos);
  }
}

TEST_F(ServicoAlarmes, TratarQueFalhaNaoDeixaNadaFeito) {
  auto& c = Operador();
  Alarme(105, 10, 100, 7, "P");
  Executar("CREATE EXCEPTION E_TESTE_RESUMO 'resumo em falha'");
  Executar(
      "CREATE TRIGGER TESTE_RESUMO FOR VEICULOS_ALARMES_RESUMO BEFORE UPDATE AS BEGIN EXCEPTION E_TESTE_RESUMO; END");
  // The trigger holds the exception it raises: the application server's role does not.
  Executar("GRANT USAGE ON EXCEPTION E_TESTE_RESUMO TO TRIGGER TESTE_RESUMO");
  EXPECT_FALSE(c.alarme.TratarAlarme(10, 100, 1));
  EXPECT_EQ(Status("105"), "P");  // the alarm's own update went back with the counters'
  EXPECT_FALSE(SessaoDe(c)->Valor("TratandoAlarmes_10_100").Booleano());
  EXPECT_EQ(Contar("Erro em TServidorAlarme.TratarAlarme(ExecuteTratarAlarmeResumo)"), 1u);
  // The next call of the same session finds nothing left open.
  Executar("DROP TRIGGER TESTE_RESUMO");
  EXPECT_TRUE(c.alarme.TratarAlarme(10, 100, 1));
  EXPECT_EQ(Status("105"), "T");
}

TEST_F(ServicoAlarmes, TratarAlarmeDataSoDentroDaJanelaComAsPontas) {
  auto& c = Operador();  // first: its login hands back its user's alarms in treatment
  Alarme(111, 10, 100, 7, "P", "2026-01-10 09:59:59");
  Alarme(112, 10, 100, 7, "P", "2026-01-10 10:00:00");
  Alarme(113, 10, 100, 7, "P", "2026-01-10 11:00:00");
  Alarme(114, 10, 100, 7, "P", "2026-01-10 11:00:01");
  const TDateTime ini = plataforma::CodificarData(2026, 1, 10) + plataforma::CodificarHora(10, 0, 0);
  const TDateTime fim = plataforma::CodificarData(2026, 1, 10) + plataforma::CodificarHora(11, 0, 0);
  EXPECT_TRUE(c.alarme.TratarAlarmeData(10, 100, 1, ini, fim));
  EXPECT_EQ(Status("111,112,113,114"), "P,T,T,P");
}

TEST_F(ServicoAlarmes, FinalizarOUltimoAbertoZeraOsContadores) {
  auto& c = Operador();  // first: its login hands back its user's alarms in treatment
  Alarme(121, 10, 100, 7, "T", "2026-01-10 10:00:00", "1");
  Executar("UPDATE VEICULOS_ALARMES_RESUMO SET TOTAL_RAST_GERAL = 1, STATUS = 'T' WHERE NIVEL_USUARIO = 2");
  c.alarme.FinalizarAlarme(121, 2, "Verificado", "OBS", "I");  // company 2 named: the session's holds
  EXPECT_EQ(Status("121"), "I");
  EXPECT_EQ(Texto("SELECT DESCRICAO || '/' || CODIGOEMPRESA FROM VEICULOS_ALARMES_JUSTIFICATIVA"), "Verificado/1");
  EXPECT_EQ(Resumo(2), "0/P");
  EXPECT_EQ(Resumo(0), "0/P");  // a counter at 0 stays 0
  EXPECT_TRUE(teste::Esperar([&] { return c.Finalizados() == 1; }));

  // Finishing it again, a missing code or another company's alarm moves nothing, and the caller
  // hears why (the alarm monitor keeps its rows then).
  Alarme(122, 10, 100, 7, "P", "2026-01-10 10:00:00", "NULL", 2);
  Executar("UPDATE VEICULOS_ALARMES_RESUMO SET TOTAL_RAST_GERAL = 5 WHERE NIVEL_USUARIO = 2");
  const struct {
    int64_t codigo;
    const char* status;
    const char* texto;
  } recusas[] = {{121, "F", "Alarme 121 não está aberto nesta empresa"},
                 {999, "F", "Alarme 999 não está aberto nesta empresa"},
                 {122, "F", "Alarme 122 não está aberto nesta empresa"},
                 {122, "P", "Status inválido [P]"}};  // not a finishing letter
  for (const auto& r : recusas) {
    SCOPED_TRACE(r.codigo);
    try {
      c.alarme.FinalizarAlarme(r.codigo, 1, "", "", r.status);
      ADD_FAILURE() << "a refused finish answered as done";
    } catch (const std::exception& e) {
      EXPECT_THAT(e.what(), testing::HasSubstr(r.texto));
    }
  }
  EXPECT_EQ(Status("121,122"), "I,P");
  EXPECT_EQ(Resumo(2), "5/P");
  EXPECT_EQ(Contar("alarme aberto n"), 3u);
  EXPECT_EQ(Contar("Status inv"), 1u);
}

TEST_F(ServicoAlarmes, FalhaNoTerceiroDeCincoAnunciaSoOsDoisConfirmados) {
  auto& c = Operador();  // first: its login hands back its user's alarms in treatment
  for (int i = 201; i <= 206; ++i) Alarme(i, 10, 100, 7, "T", "2026-01-10 10:00:00", "1");
  Executar(
      "UPDATE VEICULOS_ALARMES_RESUMO SET TOTAL_RAST_GERAL = 10, TOTAL_RAST_SETORES = 50, STATUS = 'T' WHERE NIVEL_USUARIO = 2");
  Executar("CREATE EXCEPTION E_TESTE_FALHA 'falha de teste'");
  Executar(
      "CREATE TRIGGER TESTE_FALHA FOR VEICULOS_ALARMES BEFORE UPDATE AS BEGIN "
      "IF (NEW.CODIGO = 203 AND NEW.STATUS = 'F') THEN EXCEPTION E_TESTE_FALHA; END");
  // The trigger holds the exception it raises: the application server's role does not.
  Executar("GRANT USAGE ON EXCEPTION E_TESTE_FALHA TO TRIGGER TESTE_FALHA");
  sdb::ListaAvisoNovosAlarmes lista;
  for (int i = 201; i <= 205; ++i) Item(lista, i);
  EXPECT_TRUE(c.alarme.FinalizarTodosAlarmes("", "OBS", &lista, "F"));
  EXPECT_EQ(Status("201,202,203,204,205"), "F,F,T,T,T");
  EXPECT_EQ(Resumo(2), "8/T");
  EXPECT_EQ(Contar("Erro em TServidorAlarme.FinalizarTodosAlarmes (Command.Execute"), 1u);
  // One more alarm afterwards: the notices arrive in order, so what came before its notice is
  // all that was announced.
  c.alarme.FinalizarAlarme(206, 1, "", "", "F");
  EXPECT_EQ(c.FinalizadosAte(206), "201,202,206");
}

TEST_F(ServicoAlarmes, ContadorQueFalhaDevolveSoOAlarmeDeleEOLacoSegue) {
  auto& c = Operador();  // first: its login hands back its user's alarms in treatment
  Executar("INSERT INTO VEICULOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (11, 'ONZE', 1, 'F')");
  Executar(
      "INSERT INTO VEICULOS_ALARMES_RESUMO (CODIGOVEICULO, CODIGOAVL, CODIGOOPERACAO, NIVEL_USUARIO, TOTAL_RAST_GERAL, "
      "TOTAL_RAST_SETORES, STATUS) VALUES (11, 100, 1, 2, 5, 5, 'T')");
  Executar(
      "UPDATE VEICULOS_ALARMES_RESUMO SET TOTAL_RAST_GERAL = 10, TOTAL_RAST_SETORES = 50 WHERE CODIGOVEICULO = 10");
  Alarme(251, 10, 100, 7, "T", "2026-01-10 10:00:00", "1");
  Alarme(252, 11, 100, 7, "T", "2026-01-10 10:00:00", "1");
  Alarme(253, 10, 100, 7, "T", "2026-01-10 10:00:00", "1");
  Executar("CREATE EXCEPTION E_TESTE_CONTADOR 'contador em falha'");
  Executar(
      "CREATE TRIGGER TESTE_CONTADOR FOR VEICULOS_ALARMES_RESUMO BEFORE UPDATE AS BEGIN "
      "IF (NEW.CODIGOVEICULO = 11) THEN EXCEPTION E_TESTE_CONTADOR; END");
  // The trigger holds the exception it raises: the application server's role does not.
  Executar("GRANT USAGE ON EXCEPTION E_TESTE_CONTADOR TO TRIGGER TESTE_CONTADOR");
  sdb::ListaAvisoNovosAlarmes lista;
  Item(lista, 251);
  Item(lista, 252, 11);
  Item(lista, 253);
  EXPECT_TRUE(c.alarme.FinalizarTodosAlarmes("Motivo", "OBS", &lista, "F"));
  EXPECT_EQ(Status("251,252,253"), "F,T,F");
  EXPECT_EQ(Texto("SELECT CODIGOVEICULOSALARMES FROM VEICULOS_ALARMES_JUSTIFICATIVA ORDER BY 1"), "251,253");
  EXPECT_EQ(Resumo(2), "8/T");
  EXPECT_EQ(Resumo(2, 11), "5/T");
  EXPECT_EQ(Contar("Erro em TServidorAlarme.AtualizarVeiculosAlarmesResumo"), 1u);
  EXPECT_THROW(c.alarme.FinalizarAlarme(253, 1, "", "", "F"), std::exception);  // already finished: no notice
  Alarme(254, 10, 100, 7, "T", "2026-01-10 10:00:00", "1");
  c.alarme.FinalizarAlarme(254, 1, "", "", "F");
  EXPECT_EQ(c.FinalizadosAte(254), "251,253,254");
}

TEST_F(ServicoAlarmes, FinalizarTodosAlarmesDataConcorrentesUmDepoisDoOutro) {
  auto& c = Operador();  // first: its login hands back its user's alarms in treatment
  for (int i = 301; i <= 340; ++i) Alarme(i, 10, 100, 7, "T", "2026-01-10 10:00:00", "1");
  Executar(
      "UPDATE VEICULOS_ALARMES_RESUMO SET TOTAL_RAST_GERAL = 100, TOTAL_RAST_SETORES = 50, STATUS = 'T' WHERE NIVEL_USUARIO = 2");
  const TDateTime ini = plataforma::CodificarData(2026, 1, 10) + plataforma::CodificarHora(0, 0, 0);
  const TDateTime fim = plataforma::CodificarData(2026, 1, 11) + plataforma::CodificarHora(0, 0, 0);
  auto finalizar = [&] {
    sdb::TServidorAlarme_Proxy p(c.canal);
    p.FinalizarTodosAlarmesData(9, 9, 10, 100, 1, ini, fim, "J", "OBS", "F");
  };
  auto a = std::async(std::launch::async, finalizar);
  auto b = std::async(std::launch::async, finalizar);
  a.get();
  b.get();
  // Each alarm finished once, counted down once, justified once, and no call met the other's rows.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE STATUS = 'F'"), "40");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ALARMES_JUSTIFICATIVA"), "40");
  EXPECT_EQ(Resumo(2), "60/T");
  EXPECT_EQ(Contar("Erro em TServidorAlarme"), 0u);
}

// The monitor's finishing of a type or of the whole vehicle raises what stopped it, with its text;
// what was committed before the failure is still announced, and a status that finishes nothing
// is refused before anything is read.
TEST_F(ServicoAlarmes, FinalizarTipoETodosDataLevantamAFalhaEAnunciamOConfirmado) {
  auto& c = Operador();  // first: its login hands back its user's alarms in treatment
  // The kind's call meets 701 then 702 (unit 100); the vehicle's call meets 711 then 712 (unit
  // 101): the latest first.
  Alarme(701, 10, 100, 7, "T", "2026-01-10 10:01:00", "1");
  Alarme(702, 10, 100, 7, "T", "2026-01-10 10:00:00", "1");
  Alarme(711, 10, 101, 7, "T", "2026-01-10 10:01:00", "1");
  Alarme(712, 10, 101, 7, "T", "2026-01-10 10:00:00", "1");
  Executar(
      "UPDATE VEICULOS_ALARMES_RESUMO SET TOTAL_RAST_GERAL = 10, TOTAL_RAST_SETORES = 50, STATUS = 'T' WHERE NIVEL_USUARIO = 2");
  Executar(
      "INSERT INTO VEICULOS_ALARMES_RESUMO (CODIGOVEICULO, CODIGOAVL, CODIGOOPERACAO, NIVEL_USUARIO, TOTAL_RAST_GERAL, "
      "TOTAL_RAST_SETORES, STATUS) VALUES (10, 101, 1, 2, 10, 10, 'T')");
  Executar("CREATE EXCEPTION E_TESTE_TIPO 'falha de teste no tipo'");
  Executar(
      "CREATE TRIGGER TESTE_TIPO FOR VEICULOS_ALARMES BEFORE UPDATE AS BEGIN "
      "IF (NEW.CODIGO IN (702, 712) AND NEW.STATUS = 'F') THEN EXCEPTION E_TESTE_TIPO; END");
  // The trigger holds the exception it raises: the application server's role does not.
  Executar("GRANT USAGE ON EXCEPTION E_TESTE_TIPO TO TRIGGER TESTE_TIPO");
  const TDateTime ini = plataforma::CodificarData(2026, 1, 10) + plataforma::CodificarHora(0, 0, 0);
  const TDateTime fim = plataforma::CodificarData(2026, 1, 10) + plataforma::CodificarHora(23, 59, 59);
  const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> chamadas = {
      {"tipo",
       [&](const std::string& st) { c.alarme.FinalizarTipoAlarmesData(1, 1, 7, 10, 100, 1, ini, fim, "", "O", st); }},
      {"todos",
       [&](const std::string& st) { c.alarme.FinalizarTodosAlarmesData(1, 1, 10, 101, 1, ini, fim, "", "O", st); }},
  };
  for (const auto& [nome, chamar] : chamadas) {
    SCOPED_TRACE(nome);
    for (const auto& [status, texto] : {std::pair{"P", "Status inválido [P]"}, {"F", "falha de teste no tipo"}}) {
      try {
        chamar(status);
        ADD_FAILURE() << "a failed finish answered as done";
      } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr(texto));
      }
    }
  }
  // Each call finished its first alarm before it met the failing one, and announced it.
  EXPECT_EQ(Status("701,702,711,712"), "F,T,F,T");
  Alarme(705, 10, 100, 7, "T", "2026-01-10 10:00:00", "1");
  c.alarme.FinalizarAlarme(705, 1, "", "", "F");
  EXPECT_EQ(c.FinalizadosAte(705), "701,711,705");
}

TEST_F(ServicoAlarmes, FinalizarPrevisaoETipoEscrevemValidado) {
  auto& c = Operador();  // first: its login hands back its user's alarms in treatment
  Executar("UPDATE ALARMES_EVENTOS SET NOTIFICAR_RAST_PREVISAO = 'T' WHERE CODIGO = 7");
  Alarme(401, 10, 100, 7, "T", "2026-01-10 10:00:00", "1");
  Executar("UPDATE VEICULOS_ALARMES SET CODIGOSETORCUMPRIMENTO = 55 WHERE CODIGO = 401");
  Alarme(402, 10, 100, 7, "T", "2026-01-10 10:00:00", "1");
  Alarme(403, 10, 100, 7, "T", "2026-01-10 10:00:00", "2");  // another user's
  Executar(
      "UPDATE VEICULOS_ALARMES_RESUMO SET TOTAL_RAST_GERAL = 3, TOTAL_RAST_SETORES = 50, STATUS = 'T' WHERE NIVEL_USUARIO = 2");
  c.alarme.FinalizarTodosAlarmesPrevisao(2, 2, 55, 10, 100, 1, "", "OBS");
  EXPECT_EQ(Status("401,402,403"), "F,T,T");
  EXPECT_EQ(Resumo(2), "2/T");
  c.alarme.FinalizarTipoAlarmes(2, 2, 7, 10, 100, 1, "", "OBS");  // user 2 named: the caller's hold
  EXPECT_EQ(Status("401,402,403"), "F,F,T");
  EXPECT_EQ(Resumo(2), "2/T");  // the type member leaves the counters
}

TEST_F(ServicoAlarmes, LiberarDeOutroUsuarioSoPorAdministrador) {
  auto& c = Operador();  // first: its login hands back its user's alarms in treatment
  Executar(
      fmt::format("INSERT INTO USUARIOS (CODIGO, NOME, SENHA, CODIGOEMPRESA, CODIGOTIPOUSUARIO, APAGADO) "
                  "VALUES (4, 'QUARTO', '{}', 1, 2, 'F')",
                  kHash));
  Alarme(501, 10, 100, 7, "T", "2026-01-10 10:00:00", "4");
  EXPECT_TRUE(c.alarme.TratarAlarme(10, 100, 1));
  EXPECT_EQ(Resumo(2), "0/T");
  c.alarme.LiberarAlarmesEmTratamento(4, 10, 100, 1);  // a plain user: refused
  EXPECT_EQ(Status("501"), "T");
  EXPECT_EQ(Resumo(2), "0/T");
  EXPECT_EQ(Contar("sem direito de administrador"), 1u);
  EXPECT_TRUE(SessaoDe(c)->Valor("TratandoAlarmes_10_100").Booleano());
  c.alarme.LiberarAlarmesEmTratamento(1, 10, 100, 1);  // the caller's own: given back
  EXPECT_FALSE(SessaoDe(c)->Valor("TratandoAlarmes_10_100").Booleano());
  EXPECT_EQ(Resumo(2), "0/P");
  EXPECT_TRUE(c.alarme.TratarAlarme(10, 100, 1));
  auto& admin = NovoCliente();
  ASSERT_TRUE(admin.Entrar("ADMIN1%PC2", "EMPRESA1"));
  admin.alarme.LiberarAlarmesEmTratamento(4, 10, 100, 1);
  EXPECT_EQ(Texto("SELECT STATUS || '/' || COALESCE(CODIGOUSUARIO, 0) FROM VEICULOS_ALARMES WHERE CODIGO = 501"),
            "P/0");
  EXPECT_EQ(Resumo(2), "0/P");
}

TEST_F(ServicoAlarmes, ContadoresDepoisDaTrocaDeTipoDoEvento) {
  auto& c = Operador();  // first: its login hands back its user's alarms in treatment
  Executar("INSERT INTO VEICULOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (5, 'CINCO', 1, 'F')");
  Executar("INSERT INTO VEICULOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (7, 'SETE', 1, 'F')");
  for (int v : {5, 7})
    Executar(
        fmt::format("INSERT INTO VEICULOS_ALARMES_RESUMO (CODIGOVEICULO, CODIGOAVL, CODIGOOPERACAO, "
                    "NIVEL_USUARIO, TOTAL_RAST_GERAL, TOTAL_RAST_SETORES, STATUS) VALUES ({}, {}, 1, 2, 10, 4, "
                    "'T')",
                    v, v * 10));
  Alarme(601, 5, 50, 7, "P");
  Alarme(602, 5, 50, 7, "T", "2026-01-10 10:00:00", "2");
  Alarme(603, 7, 70, 7, "P");
  Alarme(604, 7, 70, 8, "P");  // another event: stays
  sdb::TAlarmesEventosAlterados ev;
  ev.CodigoAlarmeEvento = 7;
  ev.OldCodigoTipoUsuario = 2;  // level 2
  ev.NotificarGeral = true;
  sdb::ListaAvisoNovosAlarmes lista;
  for (int v : {5, 5, 7, 5}) Item(lista, 0, v);
  EXPECT_TRUE(c.alarme.AtualizarAlarmesContadores(9, 9, 0, 1, &ev, &lista));
  EXPECT_EQ(Status("601,602,603,604"), "F,F,F,P");
  EXPECT_EQ(Texto("SELECT DISTINCT CODIGOUSUARIO FROM VEICULOS_ALARMES WHERE STATUS = 'F'"), "1");
  // Vehicle 5 lowered by its two alarms once (the second pass found none), 7 by one; the sector
  // counters and the status stay.
  EXPECT_EQ(Texto("SELECT TOTAL_RAST_GERAL || '/' || TOTAL_RAST_SETORES || '/' || STATUS FROM "
                  "VEICULOS_ALARMES_RESUMO WHERE CODIGOVEICULO IN (5, 7) ORDER BY CODIGOVEICULO"),
            "8/4/T,9/4/T");
  EXPECT_TRUE(teste::Esperar([&] { return c.Finalizados() >= 4; }));

  // An empty list finalises nothing: a pending alarm of the same event and vehicle stays, and
  // neither the counters nor the sessions hear of a change.
  Alarme(605, 5, 50, 7, "P");
  const auto finalizados = c.Finalizados();
  sdb::ListaAvisoNovosAlarmes vazia;
  EXPECT_TRUE(c.alarme.AtualizarAlarmesContadores(1, 1, 2, 1, &ev, &vazia));
  EXPECT_EQ(Status("601,602,603,604,605"), "F,F,F,P,P");
  EXPECT_EQ(Texto("SELECT TOTAL_RAST_GERAL || '/' || TOTAL_RAST_SETORES || '/' || STATUS FROM "
                  "VEICULOS_ALARMES_RESUMO WHERE CODIGOVEICULO IN (5, 7) ORDER BY CODIGOVEICULO"),
            "8/4/T,9/4/T");
  EXPECT_EQ(c.Finalizados(), finalizados);
}

TEST_F(ServicoAlarmes, ContadoresComFalhaAnunciamSoOsVeiculosConfirmados) {
  auto& c = Operador();
  Executar("INSERT INTO VEICULOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (5, 'CINCO', 1, 'F')");
  Executar("INSERT INTO VEICULOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (7, 'SETE', 1, 'F')");
  for (int v : {5, 7})
    Executar(
        fmt::format("INSERT INTO VEICULOS_ALARMES_RESUMO (CODIGOVEICULO, CODIGOAVL, CODIGOOPERACAO, "
                    "NIVEL_USUARIO, TOTAL_RAST_GERAL, TOTAL_RAST_SETORES, STATUS) VALUES ({}, {}, 1, 2, 10, 4, "
                    "'T')",
                    v, v * 10));
  Alarme(611, 5, 50, 7, "P");
  Alarme(613, 7, 70, 7, "P");
  Executar("CREATE EXCEPTION E_TESTE_SETE 'sete em falha'");
  Executar(
      "CREATE TRIGGER TESTE_SETE FOR VEICULOS_ALARMES BEFORE UPDATE AS BEGIN "
      "IF (NEW.CODIGOVEICULO = 7 AND NEW.STATUS = 'F') THEN EXCEPTION E_TESTE_SETE; END");
  // The trigger holds the exception it raises: the application server's role does not.
  Executar("GRANT USAGE ON EXCEPTION E_TESTE_SETE TO TRIGGER TESTE_SETE");
  sdb::TAlarmesEventosAlterados ev;
  ev.CodigoAlarmeEvento = 7;
  ev.OldCodigoTipoUsuario = 2;
  ev.NotificarGeral = true;
  sdb::ListaAvisoNovosAlarmes lista;
  Item(lista, 611, 5);
  Item(lista, 612, 5);
  Item(lista, 613, 7);
  Item(lista, 614, 5);
  EXPECT_TRUE(c.alarme.AtualizarAlarmesContadores(1, 1, 2, 1, &ev, &lista));
  EXPECT_EQ(Status("611,613"), "F,P");
  EXPECT_EQ(Texto("SELECT TOTAL_RAST_GERAL FROM VEICULOS_ALARMES_RESUMO WHERE CODIGOVEICULO IN (5, 7) ORDER BY 1"),
            "9,10");
  Alarme(620, 10, 100, 7, "T", "2026-01-10 10:00:00", "1");
  c.alarme.FinalizarAlarme(620, 1, "", "", "F");
  EXPECT_EQ(c.FinalizadosAte(620), "611,612,620");
}

TEST_F(ServicoAlarmes, AlterarNivelDevolveOsTratadosAoNovoNivel) {
  auto& c = Operador();  // first: its login hands back its user's alarms in treatment
  Alarme(701, 10, 100, 7, "T", "2026-01-10 10:00:00", "2");
  Alarme(702, 10, 100, 7, "P");
  Alarme(703, 10, 100, 7, "F");
  EXPECT_TRUE(c.alarme.TratarAlarme(10, 100, 1));
  c.alarme.AlterarNivel(10, 100, 3);
  EXPECT_EQ(Texto("SELECT STATUS || '/' || COALESCE(CODIGOUSUARIO, 0) || '/' || NIVELACESSO FROM VEICULOS_ALARMES "
                  "WHERE CODIGO IN (701, 702, 703) ORDER BY CODIGO"),
            "P/0/3,P/0/3,<null>");  // the finished one is not touched
  EXPECT_FALSE(SessaoDe(c)->Valor("TratandoAlarmes_10_100").Booleano());
}

TEST_F(ServicoAlarmes, EnderecosDosAlarmesDaEmpresa) {
  auto& c = Operador();  // first: its login hands back its user's alarms in treatment
  Alarme(801, 10, 100, 7, "P");
  Alarme(802, 10, 100, 7, "P", "2026-01-10 10:00:00", "NULL", 2);
  sdb::ListaAlarmesEnderecos vazia;
  c.alarme.AtualizarEnderecoAlarmes(&vazia);
  sdb::ListaAlarmesEnderecos l;
  for (int codigo : {801, 802}) {
    auto& e = l.Add();
    e.CodigoAlarme = codigo;
    e.Endereco = "RUA A";
    e.Bairro = "CENTRO";
    e.Cidade = "SANTOS";
    e.UF = "SP";
  }
  c.alarme.AtualizarEnderecoAlarmes(&l);
  EXPECT_EQ(Texto("SELECT COALESCE(ENDERECO || '/' || UF, '-') FROM VEICULOS_ALARMES ORDER BY CODIGO"), "RUA A/SP,-");
}

TEST_F(ServicoAlarmes, LiberarAlarmesLogoutDevolveTodosDoUsuario) {
  auto& c = Operador();  // first: its login hands back its user's alarms in treatment
  Alarme(901, 10, 100, 7, "T", "2026-01-10 10:00:00", "1");
  Alarme(902, 10, 101, 7, "T", "2026-01-10 10:00:00", "1");
  Alarme(903, 10, 101, 7, "T", "2026-01-10 10:00:00", "2");
  c.alarme.LiberarAlarmesLogout();
  EXPECT_EQ(Status("901,902,903"), "P,P,T");
}

// The column `campo` of every row, joined by ",".
std::string Coluna(const tabelas::Pacote& p, const char* campo) {
  std::string r;
  const int i = tabelas::IndiceCampo(p.Campos, campo);
  EXPECT_GE(i, 0) << campo;
  if (i < 0) return "<no field>";
  for (const auto& l : p.Linhas) r += (r.empty() ? "" : ",") + (l.at(i).Nulo() ? "<null>" : l.at(i).ComoTexto());
  return r;
}

// The service's tables read the session's company, user and level, whatever the client sends:
// company 1's operator (level 2) and administrator (level 0) and company 2's user each see their
// own rows.
TEST_F(ServicoAlarmes, TabelasDoServicoComEmpresaUsuarioENivelDaSessao) {
  auto& operador = Operador();  // logins first: each hands back its user's alarms in treatment
  auto& admin = NovoCliente();
  ASSERT_TRUE(admin.Entrar("ADMIN1%PC2", "EMPRESA1"));
  auto& outro = NovoCliente();
  ASSERT_TRUE(outro.Entrar("OUTRO%PC3", "EMPRESA2"));
  Alarme(201, 10, 100, 7, "T", "2026-01-10 10:01:00", "1");        // the operator's, in treatment
  Alarme(202, 10, 100, 7, "T", "2026-01-10 10:02:00", "2");        // the administrator's
  Alarme(203, 10, 100, 7, "P", "2026-01-10 10:03:00");             // pending, level 2
  Alarme(204, 10, 100, 8, "P", "2026-01-10 10:04:00");             // pending, level 0: not the operator's
  Alarme(205, 10, 100, 7, "P", "2026-01-10 10:05:00", "NULL", 2);  // company 2's
  Alarme(206, 10, 101, 7, "T", "2026-01-10 10:06:00", "1");        // the operator's, on the other unit

  using tabelas::Valor;
  // What a client might send to read someone else's rows.
  const std::vector<tabelas::Parametro> alheios = {{"CODIGOOPERACAO", Valor(1)}, {"CODIGOUSUARIO", Valor(2)},
                                                   {"CODIGOEMPRESA", Valor(2)},  {"CODIGOVEICULO", Valor(10)},
                                                   {"CODIGOAVL", Valor(100)},    {"NIVEL_ACESSO", Valor(0)}};
  auto so = [&](std::initializer_list<const char*> nomes) {
    std::vector<tabelas::Parametro> r;
    for (const char* n : nomes)
      for (const auto& p : alheios)
        if (p.Nome == n) r.push_back(p);
    return r;
  };
  const auto veiculo = so({"CODIGOOPERACAO", "CODIGOUSUARIO", "CODIGOEMPRESA", "CODIGOVEICULO", "CODIGOAVL"});
  struct Caso {
    Cliente* cliente;
    const char* tabela;
    std::vector<tabelas::Parametro> parametros;
    const char* campo;
    const char* esperado;
  } casos[] = {
      {&operador, "RastreamentoVeiculo.AlarmesPendentes", veiculo, "CODIGO", "201"},
      {&operador, "FinalizarTodosAlarmes.ListaAlarmes", veiculo, "CODIGO", "201"},
      {&operador, "FinalizarTodosAlarmes.ListaAlarmes", veiculo, "NIVEL_ACESSO", "2"},
      {&admin, "RastreamentoVeiculo.AlarmesPendentes", veiculo, "CODIGO", "202"},
      {&operador, "GUI_IdentificarAlarmesEmTratamentoUsuario", so({"CODIGOUSUARIO", "CODIGOEMPRESA"}), "CODIGOAVL",
       "100,101"},
      {&operador, "RetornaListaDeAlarmesPendentes", so({"CODIGOEMPRESA", "NIVEL_ACESSO"}), "CODIGO", "203"},
      {&admin, "RetornaListaDeAlarmesPendentes", so({"CODIGOEMPRESA", "NIVEL_ACESSO"}), "CODIGO", "204,203"},
      {&outro, "RetornaListaDeAlarmesPendentes", {{"CODIGOEMPRESA", Valor(1)}}, "CODIGO", "205"},
      {&operador, "AlarmesNovosRastreamentoGeral", {{"CODIGOULTIMO", Valor(201)}}, "CODIGO", "202,203,206"},
      {&operador, "RastreamentoVeiculo.UsuarioAlarmesOcorrencia", so({"CODIGOEMPRESA", "CODIGOVEICULO", "CODIGOAVL"}),
       "NOME", "ADMIN1,OPERADOR1"},
      {&outro,
       "RastreamentoVeiculo.UsuarioAlarmesOcorrencia",
       {{"CODIGOVEICULO", Valor(10)}, {"CODIGOAVL", Valor(100)}},
       "NOME",
       ""},
      {&operador,
       "DadosAlarmesContadores",
       {{"CODIGOALARMEEVENTO", Valor(7)}, {"CODIGOEMPRESA", Valor(2)}},
       "CODIGO",
       "201,202,203,206"},
      {&operador, "BuscarTelasAlarmes", {{"CODIGOALARMEEVENTO", Valor(7)}}, "NOTIFICAR_RAST_ALARMES", "T"},
      {&outro, "BuscarTelasAlarmes", {{"CODIGOALARMEEVENTO", Valor(7)}}, "NOTIFICAR_RAST_ALARMES", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(fmt::format("{} {}", c.tabela, c.campo));
    tabelas::RemoteAdapterAlarmes alarmes(c.cliente->canal);
    const auto p = alarmes.Abrir({.Tabela = c.tabela, .Parametros = c.parametros});
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(Coluna(p[0], c.campo), c.esperado);
  }
  // Structured conditions only, bound as values.
  tabelas::RemoteAdapterAlarmes alarmes(admin.canal);
  auto p = alarmes.Abrir({.Tabela = "RetornaListaDeAlarmesPendentes",
                          .Condicoes = {{"STATUS", tabelas::OperadorWhere::Igual, Valor("P' OR '1' = '1")}}});
  EXPECT_TRUE(p.at(0).Linhas.empty());

  // The service's tables are its own, read only; SQL text and an anonymous caller are refused.
  EXPECT_ANY_THROW(alarmes.Abrir({.Tabela = "Clientes.Browse"}));
  EXPECT_ANY_THROW(alarmes.Aplicar({tabelas::Delta{.Nome = "RastreamentoVeiculo.AlarmesPendentes"}}));
  remoto::EscritorValores w;
  w.Texto("SELECT 1 FROM RDB$DATABASE");
  EXPECT_ANY_THROW(admin.canal.Chamar(sdb::kBiblioteca, "ServidorAlarme", "SQLGetData", w));
  auto& anonimo = NovoCliente();
  tabelas::RemoteAdapterAlarmes semLogin(anonimo.canal);
  EXPECT_ANY_THROW(semLogin.Abrir({.Tabela = "RetornaListaDeAlarmesPendentes"}));
}

// The alarm service's tables and commands answer only the alarm screens' users: a type without
// any of their functionalities is refused every table and both commands, before anything runs;
// the operator, who holds the alarm monitor, gets past the right.
TEST_F(ServicoAlarmes, TabelasEComandosSoParaQuemTemAsTelasDeAlarmes) {
  auto& operador = Operador();
  auto& sem = NovoCliente();
  ASSERT_TRUE(sem.Entrar("SEMALARMES%PC4", "EMPRESA1"));
  tabelas::RemoteAdapterAlarmes deOperador(operador.canal), semAlarmes(sem.canal);
  auto erro = [](const std::function<void()>& f) -> std::string {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  };
  const auto catalogo = tabelas::Catalogo::Ler(tabelas::TextoCatalogoAlarmeEmbutido());
  ASSERT_FALSE(catalogo.Datasets().empty());
  for (const auto& ds : catalogo.Datasets()) {
    tabelas::PedidoAbertura pedido;
    pedido.Tabela = ds.Nome;
    EXPECT_EQ(erro([&] { semAlarmes.Abrir(pedido); }), ds.Nome + ": the user has no right to use it");
    const bool doMonitor =
        std::find(ds.Funcionalidades.begin(), ds.Funcionalidades.end(), "206") != ds.Funcionalidades.end();
    if (doMonitor) EXPECT_EQ(erro([&] { deOperador.Abrir(pedido); }).find("no right"), std::string::npos) << ds.Nome;
  }
  using tabelas::Valor;
  for (const char* comando : {"TratarAlarmesSelecionados", "CancelarAlarme"}) {
    EXPECT_EQ(erro([&] {
                semAlarmes.ExecutarComando(comando, {{"CODIGO", Valor(1)}, {"CODIGOVEICULO", Valor(10)}});
              }),
              std::string(comando) + ": the user has no right to use it");
  }
  Alarme(401, 10, 100, 7, "P");
  EXPECT_EQ(erro([&] { deOperador.ExecutarComando("TratarAlarmesSelecionados", {{"CODIGO", Valor(401)}}); }), "");
  EXPECT_EQ(Status("401"), "T");
}

// The named commands: a selected alarm taken for the session's user at the session's level, when
// its event's level allows it and it is the company's; a vehicle's alarms in treatment given back
// with an observation, the company's only.
TEST_F(ServicoAlarmes, TratarAlarmesSelecionadosECancelarAlarmePelaSessao) {
  auto& operador = Operador();
  auto& outro = NovoCliente();
  ASSERT_TRUE(outro.Entrar("OUTRO%PC3", "EMPRESA2"));
  Alarme(301, 10, 100, 7, "P");                                    // level 2: taken
  Alarme(302, 10, 100, 8, "P");                                    // level 0, above the operator's: stays
  Alarme(303, 10, 100, 7, "P", "2026-01-10 10:00:00", "NULL", 2);  // company 2's: stays
  Alarme(304, 10, 100, 7, "F");                                    // finished: stays
  Alarme(305, 10, 101, 7, "T", "2026-01-10 10:00:00", "2");        // the administrator's, in treatment
  Alarme(306, 10, 100, 7, "T", "2026-01-10 10:00:00", "3", 2);     // company 2's, in treatment

  using tabelas::Valor;
  tabelas::RemoteAdapterAlarmes alarmes(operador.canal);
  for (int64_t codigo : {301, 302, 303, 304})
    alarmes.ExecutarComando("TratarAlarmesSelecionados", {{"CODIGO", Valor(static_cast<long long>(codigo))},
                                                          {"CODIGOUSUARIO", Valor(2)},
                                                          {"NIVELACESSO", Valor(0)},
                                                          {"CODIGOEMPRESA", Valor(2)}});
  EXPECT_EQ(Status("301,302,303,304"), "T,P,P,F");
  EXPECT_EQ(Texto("SELECT CODIGOUSUARIO || '/' || NIVELACESSO FROM VEICULOS_ALARMES WHERE CODIGO = 301"), "1/2");

  EXPECT_EQ(alarmes.ExecutarComando("CancelarAlarme", {{"CODIGOVEICULO", Valor(10)},
                                                       {"CODIGOEMPRESA", Valor(2)},
                                                       {"OBSERVACAO", Valor("Cancelado pelo despachante")}}),
            2);
  EXPECT_EQ(Status("301,302,303,304,305,306"), "P,P,P,F,P,T");
  EXPECT_EQ(Texto("SELECT COALESCE(CODIGOUSUARIO, 0) || '/' || COALESCE(NIVELACESSO, -1) || '/' || OBSERVACAO "
                  "FROM VEICULOS_ALARMES WHERE CODIGO IN (301, 305) ORDER BY CODIGO"),
            "0/-1/Cancelado pelo despachante,0/-1/Cancelado pelo despachante");

  // Only the service's client commands run by name, and only for a logged session.
  EXPECT_ANY_THROW(alarmes.ExecutarComando("bp.Clientes.Delete", {{"OLD_CODIGO", Valor(1)}}));
  auto& anonimo = NovoCliente();
  tabelas::RemoteAdapterAlarmes semLogin(anonimo.canal);
  EXPECT_ANY_THROW(semLogin.ExecutarComando("CancelarAlarme", {{"CODIGOVEICULO", Valor(10)}}));
  EXPECT_EQ(Status("306"), "T");
}

}  // namespace
}  // namespace teste_srv
