// The database service's device-command operations over loopback TCP on a database of the
// local Firebird server: what a session may send, and what reaches the command road.
#include <atomic>
#include <map>
#include <optional>

#include "tests/servidores/dbclient/servicos_suporte.h"

namespace teste_srv {
namespace {

namespace tgr = TipoGeoReferenciamento_Intf;

// Sends device commands, pendencies, travel plans, configuration-group changes and sector moves
// through client proxies, then judges them by the rows left in the database, the value returned
// and the lines in the logs. A test logs a client in and, where the call depends on the session's
// vehicles, reads its operations first, because those vehicles are held only after GetOperacoes.
// This fixture supplies the command builder and the polling helpers. The fixtures derived from it
// add a keypad, a recorded dispatch, sectors or configuration groups on top. Refusals are checked
// from both sides: the reported result and the tables staying as they were.
class ServicoComandos : public Servicos {
protected:
  // A command as the client builds it from its operation lists: device 100 (serial "N0000100",
  // type "00" of technology "10") of vehicle 10.
  static void Preencher(tgr::TComandoDispositivo& k, int32_t dispositivo, int32_t comando, const std::string& serie,
                        const std::string& idComando) {
    // Only these nine fields are set. Status, InformacaoAdicional and CodigoAVL keep whatever the
    // object already had, so a test that fills the same command twice carries them over.
    k.CodigoDispositivo = dispositivo;
    k.CodigoComando = comando;
    k.NumeroSerie = serie;
    k.IdentificadorComando = idComando;
    // Fixed to the tracking unit's type. A test that addresses the keypad has to put "10" here
    // after calling this method, since a later call would set it back to "00".
    k.IdentificadorDispositivo = "00";
    k.IdentificadorTecnologia = "10";
    k.RespostaComando = "AEV";
    k.Descricao = "TESTE";
    k.CodigoUsuario = 57;  // someone else's code: the session's user is stored
  }
  std::string Pendencias() {
    // Gives one device/command/user group for each row, joined by commas in key order:
    // "100/1/2,101/2/2" is two rows of user 2, and an empty table gives "". The user needs
    // COALESCE because a null operand makes the whole SQL concatenation null.
    return Texto(
        "SELECT CODIGODISPOSITIVO || '/' || CODIGOCOMANDO || '/' || COALESCE(CODIGOUSUARIO, 0) FROM "
        "COMANDOS_DISPOSITIVOS ORDER BY CODIGO");
  }
  // The log files are written by the logger's own thread.
  bool LogadoVezes(const std::string& trecho, size_t vezes) {
    // Compares for equality, not "at least": a count that has gone past the wanted number cannot
    // come back, so the wait runs out and gives false. It returns at the first match, so asking
    // for zero would succeed at once; tests that expect no line call Contar directly.
    return teste::Esperar([&] { return Contar(trecho) == vezes; }, 10s);
  }
  // Waits for the complete text, so an extra row, another order or another user makes it fail as
  // surely as a missing row. Callers print Pendencias() on failure to show what was there instead.
  bool EsperarPendencias(const std::string& esperado) {
    return teste::Esperar([&] { return Pendencias() == esperado; }, 30s);
  }
};

// One command that must be refused: what goes into Preencher, and the piece of text its refusal
// must leave in the log. Several cases may share a reason, so the test counts reasons instead of
// looking for one line per case.
struct CasoRecusado {
  const char* nome;
  int32_t dispositivo;
  int32_t comando;
  const char* serie;
  const char* idComando;
  const char* motivo;  // the logs are not UTF-8: an ASCII piece of the reason
};

// Checks admission one condition at a time: each refused command differs from an acceptable one in
// a single respect, and one good command travels in the same list.
TEST_F(ServicoComandos, SoComandosDeVeiculoDaSessaoQueONivelDoUsuarioPermiteChegamARota) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));  // level 2: command 2 only

  // Before the operations were read the session holds no vehicle.
  tgr::ListaComandoDispositivo cedo;
  // This command is the same as the one admitted further down. The only difference is that the
  // session has not yet read its operations, so the refusal can come from nothing else.
  Preencher(cedo.Add(), 100, 2, "N0000100", "C2");
  c.db.EnviarComandosDispositivo(&cedo);
  // Waiting for the line here ties the refusal to the time before GetOperacoes. It also fixes the
  // starting count of 1 for this reason, which the totals at the end build on.
  EXPECT_TRUE(LogadoVezes("pertence ", 1));

  ASSERT_TRUE(c.db.GetOperacoes(0));
  // The fourth case pairs device 101 with the serial of device 100, both on vehicle 10: holding
  // the vehicle is not enough, the code and the serial must name the same device. The fifth and
  // sixth do the same for the command, whose code must agree with its identifier and with the
  // device's type.
  const CasoRecusado recusados[] = {
      {"level of the user", 100, 1, "N0000100", "C1", "permitido ao usu"},
      {"another company's vehicle", 200, 2, "N0000200", "C2", "pertence "},
      {"device that does not exist", 999, 2, "N0000999", "C2", "dispositivo inexistente"},
      {"serial of another device", 101, 2, "N0000100", "C2", "identificadores n"},
      {"identifier of another command", 100, 2, "N0000100", "C1", "permitido ao usu"},
      {"command of another device type", 100, 3, "N0000100", "C3", "permitido ao usu"},
  };
  // The acceptable command goes last, behind six refusals in one list. It is written only if a
  // refused entry is skipped and the rest of the list is still handled.
  tgr::ListaComandoDispositivo lista;
  for (const auto& r : recusados) Preencher(lista.Add(), r.dispositivo, r.comando, r.serie, r.idComando);
  Preencher(lista.Add(), 100, 2, "N0000100", "C2");
  c.db.EnviarComandosDispositivo(&lista);

  // The one admitted command is written, as the session's user; the early one never was.
  ASSERT_TRUE(EsperarPendencias("100/2/1")) << Pendencias();
  // Each refusal is logged once with its reason (the early one too).
  std::map<std::string, size_t> motivos{{"pertence ", 1}};
  // Adds the list's refusals to the early one. "pertence " goes from 1 to 2, "permitido ao usu"
  // reaches 3, and the other two reasons stand at 1 each.
  for (const auto& r : recusados) ++motivos[r.motivo];
  for (const auto& [motivo, vezes] : motivos) EXPECT_TRUE(LogadoVezes(motivo, vezes)) << motivo;
  // Seven is the early refusal plus the six of the list. An eighth line would mean that the
  // admitted command was refused as well or that a refusal was logged twice.
  EXPECT_TRUE(LogadoVezes("Comando recusado [", 7));
}

// Level 0 is the higher right: it reaches command 1, which level 2 is refused, and also command 2,
// which level 2 may send.
TEST_F(ServicoComandos, NivelMaisAltoEnviaComandosDeNivelInferior) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("ADMIN1%PC1", "EMPRESA1"));  // level 0: commands 1 and 2
  ASSERT_TRUE(c.db.GetOperacoes(0));
  tgr::ListaComandoDispositivo lista;
  Preencher(lista.Add(), 100, 1, "N0000100", "C1");
  // The second command goes to device 101, the other unit of vehicle 10, with that unit's own
  // serial. Both units of a held vehicle can be addressed in one list.
  Preencher(lista.Add(), 101, 2, "N0000101", "C2");
  c.db.EnviarComandosDispositivo(&lista);
  // Each group ends in 2, the administrator's user code, and not in the 57 that Preencher puts in
  // the command.
  ASSERT_TRUE(EsperarPendencias("100/1/2,101/2/2")) << Pendencias();
  EXPECT_EQ(Contar("Comando recusado ["), 0u);
}

// The keypad (device type 2, identifier "10", command 3 "C3") of technology 1, whose commands
// operation 1 lets level 0 use: they are filed under the vehicle's tracking unit.
class ServicoComandosTeclado : public ServicoComandos {
protected:
  // The keypad goes in through the base fixture's hook, not after its SetUp as the sector and
  // group fixtures do. The permission row names user type 1, the administrator's, so an operator's
  // session still may not use command 3.
  void PrepararBanco() override {
    Executar(
        "INSERT INTO TIPOSUSUARIOS_COMANDOS (CODIGO, CODIGOTIPOUSUARIO, CODIGODISPOSITIVOCOMANDO, CODIGOOPERACOES) "
        "VALUES (4, 1, 3, 11)");
    // The keypad installed on vehicle 10, its frames carried by the unit 100.
    Executar(
        "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CONECTADO, STATUS_IGNICAO, APAGADO) "
        "VALUES (102, 'TEC00010', 2, 'T', 'F', 'F')");
    // CODIGOAVLS = 100 is what ties the keypad to the unit that carries its frames. The admitted
    // case of the first keypad test names this same unit in CodigoAVL.
    Executar(
        "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, CODIGOAVLS) "
        "VALUES (4, 10, 102, 'F', 100)");
  }
};

// A command filed under the keypad itself (the chat's) names the serial of the unit that carries
// the keypad's frames, the one the peripheral server asks the tunnel for: admitted with the
// vehicle's unit as `CodigoAVL`; a serial that is no unit of the vehicle is refused.
TEST_F(ServicoComandosTeclado, ComandoArquivadoNoTecladoLevaOSerialDaUnidade) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("ADMIN1%PC1", "EMPRESA1"));
  ASSERT_TRUE(c.db.GetOperacoes(0));
  // `avl` and `serie` vary together with the outcome, while the device (102) and the command (3)
  // stay fixed, so each result depends on how the carrying unit is named.
  struct Caso {
    const char* nome;
    int32_t avl;
    const char* serie;
    bool admitido;
  };
  // Unit code and serial must agree with each other and with the vehicle. The third case has the
  // right unit with an unknown serial; the fourth has the right serial but names the keypad
  // itself, 102, as the unit. Either mismatch is enough to refuse.
  const Caso casos[] = {
      {"the carrying unit's serial", 100, "N0000100", true},
      {"another company's unit", 200, "N0000200", false},
      {"a serial no device has", 100, "N0009999", false},
      {"the unit's serial without naming the unit", 102, "N0000100", false},
  };
  for (const auto& k : casos) {
    tgr::TComandoDispositivo cmd;
    Preencher(cmd, 102, 3, k.serie, "C3");
    // Has to follow Preencher, which has just written "00". Device 102 is of the type identified
    // by "10".
    cmd.IdentificadorDispositivo = "10";
    cmd.CodigoAVL = k.avl;
    // The single-command call reports its outcome directly: the new row's key when admitted, -1
    // when refused. The list call returns nothing, so tests that use it have to read the log.
    const int64_t r = c.db.EnviarComandoDispositivo(&cmd);
    if (k.admitido)
      EXPECT_GT(r, 0) << k.nome;
    else
      EXPECT_EQ(r, -1) << k.nome;
  }
  // One row for four attempts: keypad 102, command 3, user 2. The row is filed under the keypad
  // even though the serial sent was the unit's.
  ASSERT_TRUE(EsperarPendencias("102/3/2")) << Pendencias();
}

// Here the command is filed under the unit, device 100, and IdentificadorDispositivo says which
// device type the command belongs to. That identifier and the command's own type must match.
TEST_F(ServicoComandosTeclado, ComandoDoPerifericoPelaUnidadeSoComOIdentificadorDoTipoDoPeriferico) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("ADMIN1%PC1", "EMPRESA1"));
  ASSERT_TRUE(c.db.GetOperacoes(0));
  struct Caso {
    const char* nome;
    int32_t comando;
    const char* idComando;
    const char* idDispositivo;
    const char* motivo;  // empty: admitted
  };
  // The last two cases are mirror images: the unit's command labelled "10" and the keypad's
  // command labelled "00". Both codes exist and the level may use both, so what refuses them is
  // the pairing of command and type. Identifier "12" fails earlier, with the reason for
  // identifiers.
  const Caso casos[] = {
      {"the keypad's command through the unit", 3, "C3", "10", ""},
      {"an identifier no device type of the technology has", 3, "C3", "12", "identificadores n"},
      {"the unit's own command named as the keypad's", 1, "C1", "10", "permitido ao usu"},
      {"the keypad's command named as the unit's", 3, "C3", "00", "permitido ao usu"},
  };
  tgr::ListaComandoDispositivo lista;
  for (const auto& k : casos) {
    // Must stay a reference into the list. With a copy, the "10" or "12" set below would be lost
    // and each entry would go out with the "00" from Preencher.
    auto& cmd = lista.Add();
    Preencher(cmd, 100, k.comando, "N0000100", k.idComando);
    cmd.IdentificadorDispositivo = k.idDispositivo;
  }
  c.db.EnviarComandosDispositivo(&lista);
  ASSERT_TRUE(EsperarPendencias("100/3/2")) << Pendencias();
  // Gives "identificadores n" once and "permitido ao usu" twice, which adds up to the three
  // refusals expected below. The admitted case has an empty reason and is left out.
  std::map<std::string, size_t> motivos;
  for (const auto& k : casos)
    if (*k.motivo) ++motivos[k.motivo];
  for (const auto& [motivo, vezes] : motivos) EXPECT_TRUE(LogadoVezes(motivo, vezes)) << motivo;
  // Has to be checked before the operator's attempt below, which is refused too and would raise
  // the count past three.
  EXPECT_TRUE(LogadoVezes("Comando recusado [", 3));

  // A level the operation does not let use the keypad's command: refused.
  auto& o = NovoCliente();
  ASSERT_TRUE(o.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  ASSERT_TRUE(o.db.GetOperacoes(0));
  tgr::TComandoDispositivo k;
  // Same device, command and identifiers as the admitted case above. Only the session's user level
  // differs.
  Preencher(k, 100, 3, "N0000100", "C3");
  k.IdentificadorDispositivo = "10";
  EXPECT_EQ(o.db.EnviarComandoDispositivo(&k), -1);
  EXPECT_EQ(Pendencias(), "100/3/2");
}

// Without a login the call throws at the client. That differs from a refusal inside a session,
// where the list call returns normally and the reason only goes to the log.
TEST_F(ServicoComandos, SemSessaoNadaEEscrito) {
  auto& c = NovoCliente();
  tgr::ListaComandoDispositivo lista;
  Preencher(lista.Add(), 100, 2, "N0000100", "C2");
  EXPECT_ANY_THROW(c.db.EnviarComandosDispositivo(&lista));
  EXPECT_EQ(Pendencias(), "");
}

// The command road's entries replaced: what the service hands to the dispatch, and how many
// commands it says are running.
class ServicoComandoUnico : public ServicoComandos {
protected:
  // Runs the base first, because the entries are set on `dm`, which the base creates. The lambdas
  // capture this fixture, so they may only be called while it exists.
  void SetUp() override {
    ServicoComandos::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function, and this one would carry on.
    // Returning here keeps the code below from using a `dm` that may not be ready.
    if (HasFatalFailure()) return;
    dbclient::TEntradasComandos e;
    // Records the command's key, its user and the session identifier instead of sending anything.
    // A test can then tell both that a command was handed over and on whose behalf.
    e.AdicionarComando = [this](const tgr::TComandoDispositivo& k, const std::string& guid) {
      std::lock_guard g(m);
      entregues.push_back(fmt::format("{}/{}/{}", k.Codigo, k.CodigoUsuario, guid));
      return true;
    };
    // Lets a test choose how many commands appear to be running, and so reach the limit without
    // sending that many.
    e.QuantidadeComandos = [this]() -> std::optional<int> { return emCurso.load(); };
    // Keeps the keys in the order received and at full 64-bit width; the cancel test compares them
    // with the database as text.
    e.CancelarComandos = [this](const sdb::ListaComandosaCancelar& l) {
      std::lock_guard g(m);
      for (int32_t i = 0; i < l.GetCount(); ++i) retirados.push_back(l.GetItems(i));
      return true;
    };
    dm->DefinirEntradasComandos(std::move(e));
  }
  // Returns a copy made under the lock, so the caller can compare it while the service may still
  // be handing over commands.
  std::vector<std::string> Entregues() {
    std::lock_guard g(m);
    return entregues;
  }
  // Guards `entregues` and `retirados`, which the service's calls fill while the test reads them.
  // `emCurso` is atomic and needs no lock.
  std::mutex m;
  std::vector<std::string> entregues;
  std::vector<int64_t> retirados;  // taken out of the dispatch's list
  std::atomic<int> emCurso{0};
};

// Follows one command through its outcomes in order: held back at the limit, written and handed
// over, sent again with its own status, and refused for a vehicle of another company.
TEST_F(ServicoComandoUnico, ComandoGravadoComUsuarioDaSessaoEEntregueADespachoComASessao) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  ASSERT_TRUE(c.db.GetOperacoes(0));
  const std::string sessao = SessaoDe(c)->Id();
  tgr::TComandoDispositivo k;
  Preencher(k, 100, 2, "N0000100", "C2");
  // Extra information does not stay in the command's own row: the test finds it in
  // COMANDOS_PLANOVIAGEM, linked by the command's key.
  k.InformacaoAdicional = "PV;1;2";
  // A key past 2^31 comes back whole.
  Executar("ALTER SEQUENCE GEN_COMANDOS_DISPOSITIVOS RESTART WITH 3000000000");

  // At the command maximum: 0 and nothing written or handed on.
  emCurso = dm->NumeroComandos();
  // The limit counts as reached when the running number equals NumeroComandos(), not only above
  // it. Zero is distinct from -1: the command was acceptable, but there was no room for it.
  EXPECT_EQ(c.db.EnviarComandoDispositivo(&k), 0);
  EXPECT_EQ(Pendencias(), "");
  // Must go back to zero before the next send, or that call would return 0 as well.
  emCurso = 0;

  const int64_t chave = c.db.EnviarComandoDispositivo(&k);
  // A key starting at 3000000000 does not fit a signed 32-bit integer. Cut to 32 bits it would be
  // 3000000000 - 4294967296 = -1294967296, so this check fails if any step on the way narrows it.
  ASSERT_GT(chave, 0);
  // The stored user is 1, not the 57 sent. The status was left empty and becomes "P", and no plan
  // was given, so the COALESCE shows 0.
  EXPECT_EQ(Texto(fmt::format("SELECT CODIGOUSUARIO || ';' || STATUS || ';' || DESCRICAO || ';' || "
                              "COALESCE(CODIGOPLANO, 0) FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = {}",
                              chave)),
            "1;P;TESTE | 1;0");
  EXPECT_EQ(
      Texto(fmt::format("SELECT PARAMETROS FROM COMANDOS_PLANOVIAGEM WHERE CODIGOCOMANDODISPOSITIVO = {}", chave)),
      "PV;1;2");
  // Exactly one delivery, so the attempt made at the limit was not queued for later. Its user is
  // the session's and its last part is the session identifier read before sending.
  EXPECT_EQ(Entregues(), std::vector<std::string>{fmt::format("{}/1/{}", chave, sessao)});

  // A status sent along is kept.
  k.Status = "E";
  // The command object is reused, so all but the status is the same as before. Sending it twice
  // makes two rows with rising keys; an equal command is not merged with the first.
  const int64_t outra = c.db.EnviarComandoDispositivo(&k);
  ASSERT_GT(outra, chave);
  EXPECT_EQ(Texto(fmt::format("SELECT STATUS FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = {}", outra)), "E");

  // A vehicle the session does not hold: refused, nothing written or handed on.
  Preencher(k, 200, 2, "N0000200", "C2");
  // Preencher changes the device and serial but leaves the status "E" and the extra information in
  // place. The refusal comes from the vehicle.
  EXPECT_EQ(c.db.EnviarComandoDispositivo(&k), -1);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM COMANDOS_DISPOSITIVOS"), "2");
  EXPECT_EQ(Entregues().size(), 2u);
  EXPECT_TRUE(LogadoVezes("Comando recusado [N0000200]", 1));
}

// InserirPendenciaDispositivo applies the same admission rules as sending a command, but it stops
// at the database: nothing goes to the dispatch and the running count is not involved.
TEST_F(ServicoComandoUnico, PendenciaSoGravadaComPlanoNuloOuInformadoEUsuarioDaSessao) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  ASSERT_TRUE(c.db.GetOperacoes(0));
  const int64_t a = c.db.InserirPendenciaDispositivo(100, 2, 0, "SEM PLANO", "C2", "00", "10", "P1", "AEV", "");
  const int64_t b = c.db.InserirPendenciaDispositivo(100, 2, 12, "COM PLANO", "C2", "00", "10", "P2", "EPV", "DADOS");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, a);
  // The status shows "-", meaning null, where EnviarComandoDispositivo would have stored "P". The
  // plan shows 0 for the first row and 12 for the second, and both carry the session's user 1.
  EXPECT_EQ(Texto("SELECT COALESCE(CODIGOPLANO, 0) || ';' || CODIGOUSUARIO || ';' || DESCRICAO || ';' || "
                  "RESPOSTACOMANDO || ';' || COALESCE(STATUS, '-') FROM COMANDOS_DISPOSITIVOS ORDER BY CODIGO"),
            "0;1;SEM PLANO | 1;AEV;-,12;1;COM PLANO | 1;EPV;-");
  // Only the second call passed data in its last argument, so there is one row and it belongs to
  // `b`. An empty text creates no row.
  EXPECT_EQ(Texto("SELECT CODIGOCOMANDODISPOSITIVO || ';' || PARAMETROS FROM COMANDOS_PLANOVIAGEM"),
            fmt::format("{};DADOS", b));
  EXPECT_TRUE(Entregues().empty());  // recorded only
  // Another company's device, or a command the level may not use: -1, nothing written.
  EXPECT_EQ(c.db.InserirPendenciaDispositivo(200, 2, 0, "X", "C2", "00", "10", "", "AEV", ""), -1);
  EXPECT_EQ(c.db.InserirPendenciaDispositivo(100, 1, 0, "X", "C1", "00", "10", "", "AEV", ""), -1);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM COMANDOS_DISPOSITIVOS"), "2");
}

// Covers small lookups used by the registries. The rows set up first make each device differ from
// 100 in one condition: 101 is not connected, 102 is of another type and 200 has no batch.
TEST_F(ServicoComandos, PrioridadeETabelasDeConferenciaDosCadastros) {
  Executar("UPDATE DISPOSITIVOS SET CODIGOLOTE = 5 WHERE CODIGO IN (100, 101)");
  Executar("UPDATE DISPOSITIVOS SET CONECTADO = 'F' WHERE CODIGO = 101");
  Executar(
      "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, CONECTADO, APAGADO) "
      "VALUES (102, 'T0000102', 2, 5, 'T', 'F')");  // a connected keypad: not a tracker
  Executar("INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, APAGADO) VALUES (7, 'SETE', '70', 'F')");
  // The key is above 2^31 so that the priority change further down also shows that the key reaches
  // the update whole.
  Executar("INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, CODIGODISPOSITIVO, STATUS) VALUES (3000000040, 100, 'P')");
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  EXPECT_TRUE(c.db.PossuiDependenciaDispositivo(100));
  EXPECT_FALSE(c.db.PossuiDependenciaDispositivo(101));  // not connected
  EXPECT_FALSE(c.db.PossuiDependenciaDispositivo(102));  // not a tracker
  EXPECT_FALSE(c.db.PossuiDependenciaDispositivo(200));  // in no batch
  EXPECT_TRUE(c.db.PossuiDependenciaEvento(70));
  EXPECT_FALSE(c.db.PossuiDependenciaEvento(71));
  EXPECT_EQ(c.db.TotalTecnologias(), 7);  // the highest code, not a count
  c.db.AlterarPrioridadePendencia(3000000040, 3);
  EXPECT_EQ(Texto("SELECT PRIORIDADE FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = 3000000040"), "3");
  // Another company's unit's pendency keeps its priority.
  Executar("INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, CODIGODISPOSITIVO, STATUS) VALUES (3000000041, 200, 'P')");
  // The call reports nothing back, so the unchanged row is the evidence: its priority is still
  // null, which COALESCE shows as 0.
  c.db.AlterarPrioridadePendencia(3000000041, 3);
  EXPECT_EQ(Texto("SELECT COALESCE(PRIORIDADE, 0) FROM COMANDOS_DISPOSITIVOS WHERE CODIGO = 3000000041"), "0");
}

// Sectors: vehicle 10 (company 1) opened control 123 on 2025-12-09 in sector 1 with
// nonconformity 3; its driver answered sector 9 in the macro. The run and the macro answer are
// keyed past 2^31, as those tables get.
class ServicoSetores : public ServicoComandos {
protected:
  // A TDateTime counts days from 1899-12-30, with the time of day as the fraction: 0.6 x 24 h =
  // 14.4 h, or 14:24. The run below is stored at midnight of that day, so the moves in these tests
  // succeed only if rows are matched by date and not by exact time.
  static constexpr TDateTime kDia = 46000.6;  // 2025-12-09 14:24
  void SetUp() override {
    ServicoComandos::SetUp();
    if (HasFatalFailure()) return;
    // The starting state, as Estado() prints it, is "1;3|9|": the run is in sector 1 with
    // nonconformity 3, the driver's answer is 9 and no sector is active. Sector 2 is the target of
    // the moves.
    for (const char* sql : {
             "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (1, 1, 'MACRO UM', 'F')",
             "INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (1, 1, 'COLETA', 'F')",
             "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) "
             "VALUES (1, 1, 1, 'SETOR UM', 'S1', 'F')",
             "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) "
             "VALUES (2, 1, 1, 'SETOR DOIS', 'S2', 'F')",
             "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CODIGOSTATUS, CONTROLE, "
             "DATA_EXECUCAO, STATUS_ABERTURA) VALUES (3000000050, 1, 10, 4, '123', '2025-12-09 00:00', '3')",
             "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CHAVE_ESTRANGEIRA) VALUES (3000000060, 10, '123')",
             "INSERT INTO MCR_SETORES (CODIGOFUNCAO, CD_SETOR) VALUES (3000000060, 9)",
         })
      Executar(sql);
    // The opening nonconformities window (186) is the operator's: the move is his to make.
    for (const auto& s : PermissoesRelatorios({2})) Executar(s);
  }
  // Joins three parts with "|": the run's sector and opening status, the macro answer, and the
  // active sector if there is one. An empty last part means that none was opened. One comparison
  // therefore shows a half-done change in any of the three tables.
  std::string Estado() {
    return Texto("SELECT CODIGOSETOR || ';' || STATUS_ABERTURA FROM SETORES_REALIZADOS WHERE CODIGO = 3000000050") +
           "|" + Texto("SELECT CD_SETOR FROM MCR_SETORES") + "|" +
           Texto(
               "SELECT CODIGOEMPRESA || ';' || CODIGOSETOR || ';' || CODIGOVEICULO || ';' || CONTROLE || ';' || "
               "CODIGOSTATUS || ';' || CODIGOSETOR_REALIZADO FROM SETORES_ATIVOS");
  }
};

TEST_F(ServicoSetores, InconformidadeDeSetorSinalizadaAbreOSetorAtivo) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  // The run moves from sector 1 to 2 and its nonconformity from 3 to 0, and the answer changes
  // from 9 to 17. The active sector takes company 1, control 123 and status 4, and its last column
  // is the run's key 3000000050, which must survive beyond 32 bits.
  EXPECT_TRUE(c.db.UpdateInconformidadeSetor(2, "17", 10, "123", kDia, true, false));
  EXPECT_EQ(Estado(), "2;0|17|1;2;10;123;4;3000000050");
}

TEST_F(ServicoSetores, InconformidadeSemSinalizarOuComMacro2) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  // With the last two flags swapped the run itself still moves and its nonconformity is cleared,
  // while the other two tables stay as they were.
  EXPECT_TRUE(c.db.UpdateInconformidadeSetor(2, "17", 10, "123", kDia, false, true));
  EXPECT_EQ(Estado(), "2;0|9|");  // the macro answer untouched, nothing opened
  // With no matching run the call gives false before touching the macro answer: "18" appears
  // nowhere, and the state is still the one left by the call above.
  EXPECT_FALSE(c.db.UpdateInconformidadeSetor(2, "18", 10, "999", kDia, true, false));  // no row of that control
  EXPECT_EQ(Estado(), "2;0|9|");
}

// Another company's vehicle: neither its run nor its driver's macro answer changes.
TEST_F(ServicoSetores, InconformidadeDeVeiculoDeOutraEmpresaNaoMudaAResposta) {
  // Moves the vehicle to company 2 while its run and the macro answer stay in place. Control, day
  // and vehicle still match, so only the company can make the call fail.
  Executar("UPDATE VEICULOS SET CODIGOEMPRESA = 2 WHERE CODIGO = 10");
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  EXPECT_FALSE(c.db.UpdateInconformidadeSetor(2, "17", 10, "123", kDia, false, false));
  EXPECT_EQ(Estado(), "1;3|9|");
}

TEST_F(ServicoSetores, InconformidadeSoParaQuemTemAJanelaDeAberturaOuOPainelDeLiberacao) {
  // Without the opening nonconformities window (186) or the fleet release panel (182) the move is
  // refused before it runs: the execution, the macro answer and the active sectors stay as they were.
  Executar("DELETE FROM PERMISSOES WHERE CODIGOTIPOUSUARIO = 2");
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  // A missing right raises an exception, whereas a run that is not found or belongs to another
  // company gives false. A caller has to handle the two differently.
  EXPECT_THROW(c.db.UpdateInconformidadeSetor(2, "17", 10, "123", kDia, true, false), std::exception);
  EXPECT_EQ(Estado(), "1;3|9|");
}

TEST_F(ServicoSetores, InconformidadeQueFalhaNaoDeixaNadaPelaMetade) {
  // The active-sector insert fails after the realized rows and the macro answer were written.
  Executar("CREATE EXCEPTION E_TESTE_SETOR 'falha de teste'");
  // Fires on the insert into SETORES_ATIVOS, the step that the flags of the call below ask for.
  // With the flags of the test without signalling, that step would not be reached.
  Executar("CREATE TRIGGER T_TESTE_SETOR FOR SETORES_ATIVOS BEFORE INSERT AS BEGIN EXCEPTION E_TESTE_SETOR; END");
  // The trigger holds the exception it raises: the application server's role does not.
  Executar("GRANT USAGE ON EXCEPTION E_TESTE_SETOR TO TRIGGER T_TESTE_SETOR");
  dm->Log().SetLogLevel(stDebug);
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  EXPECT_FALSE(c.db.UpdateInconformidadeSetor(2, "17", 10, "123", kDia, true, false));
  // The state equals the starting one, so the run, the macro answer and the active sector are
  // written in one transaction and roll back together.
  EXPECT_EQ(Estado(), "1;3|9|");
  EXPECT_TRUE(LogadoVezes("Erro em TServidorDB.UpdateInconformidadeSetor -> ", 1));
}

TEST_F(ServicoSetores, InconformidadeDeApoioSoEmLinhaAbertaDeVeiculoDaEmpresa) {
  // Vehicle 20 belongs to company 1 only while its run is inserted. It is back in company 2 before
  // the client logs in, so the session meets an open run of a vehicle that is not its company's.
  Executar("UPDATE VEICULOS SET CODIGOEMPRESA = 1 WHERE CODIGO = 20");
  Executar(
      "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
      "STATUS_ABERTURA) VALUES (3000000051, 1, 20, '124', '2025-12-09 00:00', '5')");
  Executar("UPDATE VEICULOS SET CODIGOEMPRESA = 2 WHERE CODIGO = 20");
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  EXPECT_FALSE(c.db.UpdateInconformidadeApoio(1, 20, kDia));      // another company's vehicle
  EXPECT_FALSE(c.db.UpdateInconformidadeApoio(1, 10, kDia + 1));  // no row that day
  EXPECT_TRUE(c.db.UpdateInconformidadeApoio(1, 10, kDia));
  // Only the run of vehicle 10 is cleared to 0; that of vehicle 20 keeps its 5. The two refused
  // calls before it changed nothing.
  EXPECT_EQ(Texto("SELECT STATUS_ABERTURA FROM SETORES_REALIZADOS ORDER BY CODIGO"), "0,5");
  // Puts the nonconformity back to 3 as well as setting an end time. Otherwise the refusal that
  // follows could be put down to there being nothing left to clear.
  Executar("UPDATE SETORES_REALIZADOS SET STATUS_ABERTURA = '3', DATAHORA_FIM = '2025-12-09 18:00'");
  EXPECT_FALSE(c.db.UpdateInconformidadeApoio(1, 10, kDia));  // closed
}

TEST_F(ServicoSetores, SemIntegradorPainelVazioESetorDeControleNenhum) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  // Nothing answers on the integration service's port: an empty panel list, no sector.
  auto painel = c.db.GetSetoresExportadosPainel(2, kDia);
  // The two calls report "nothing" in different ways: the panel gives a list object with no items,
  // while GetSetorControle gives no object. Callers of the second one must test the result before
  // using it.
  ASSERT_TRUE(painel);
  EXPECT_EQ(painel->GetCount(), 0);
  EXPECT_FALSE(c.db.GetSetorControle("123", kDia));
}

TEST_F(ServicoSetores, EventosMensagensERecargasChegamAoServidor) {
  // The lines looked for below may come from either the sector log or the main one, so both are
  // set to debug before the client calls anything.
  dm->LogSetores().SetLogLevel(stDebug);
  dm->Log().SetLogLevel(stDebug);
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TListaSetores setores;
  setores.Add().Controle = "123";
  setores.Add().Controle = "124";
  c.db.ProcessarSetores(&setores);
  c.db.TratarMsgSetores("GUID-TRATADA");
  EXPECT_TRUE(LogadoVezes("AdicionarSetoresProcessar(2)", 1));
  EXPECT_TRUE(LogadoVezes("AdicionarMsgTratada", 1));
  // Sector 4 is asked for twice with 9 in between. Merging equal requests, or letting one overtake
  // another, would change the order of the lines checked at the end.
  c.db.RecarregarSetor(4);
  c.db.RecarregarSetor(9);
  c.db.RecarregarSetor(4);
  EXPECT_TRUE(c.db.RecarregarConfigAlarmesOperacao(1));
  // This call was made after the three reloads, and its line is awaited before the log text is
  // read once for the order check.
  ASSERT_TRUE(LogadoVezes("RecarregarConfigAlarmesOperacao(1)", 1));
  const std::string t = Logs();
  // `d` looks for the second "RecarregarSetor(4)" starting just after the first. If there is no
  // first, `a` is npos and a + 1 wraps to 0, so the search runs over the whole text and finds
  // nothing either. Checking `d` therefore covers both.
  const auto a = t.find("RecarregarSetor(4)"), b = t.find("RecarregarSetor(9)"),
             d = t.find("RecarregarSetor(4)", a + 1);
  ASSERT_NE(d, std::string::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, d);
}

// Configuration groups: group 1 of company 1 with CRCs for "00" and "10", two parameters and one
// range of each kind; group 2 of company 2; vehicle 10 in group 1 with its own "00" settings.
class ServicoGruposCG : public ServicoComandos {
protected:
  void SetUp() override {
    ServicoComandos::SetUp();
    if (HasFatalFailure()) return;
    // The two groups have keys 1 and 2 and the generators restart at 10, so new rows do not
    // collide with these and Copias() can pick out a clone by its key being above 2. The second
    // parameter is inactive and has a null device code, to show that such rows are copied too.
    for (
        const char* sql : {
            "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (1, 'G1', 1, 'F')",
            "INSERT INTO CG_GERAL (CODIGO, DESCRICAO, CODIGO_EMPRESA, APAGADO) VALUES (2, 'G2', 2, 'F')",
            "INSERT INTO CG_GRUPO_CRC (CODIGO, CODIGO_GRUPO_CG, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES (1, 1, '00', 111)",
            "INSERT INTO CG_GRUPO_CRC (CODIGO, CODIGO_GRUPO_CG, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES (2, 1, '10', 222)",
            "INSERT INTO CG_GERAL_GRUPOS (CODIGO, CODIGO_CG_GERAL, VALOR, ATIVO, CODIGO_CG_DISPOSITIVO, "
            "DISPOSITIVO_IDENTIFICADOR) VALUES (1, 1, '30', 'T', 5, '00')",
            "INSERT INTO CG_GERAL_GRUPOS (CODIGO, CODIGO_CG_GERAL, VALOR, ATIVO, CODIGO_CG_DISPOSITIVO, "
            "DISPOSITIVO_IDENTIFICADOR) VALUES (2, 1, '7', 'F', NULL, '10')",
            "INSERT INTO CG_GERAL_FAIXAGIROMOTOR (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) VALUES (1, 1, 'GIRO', 1800)",
            "INSERT INTO CG_GERAL_FAIXAHORARIOMOV (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) VALUES (1, 1, 'HORA', "
            "'08:00')",
            "INSERT INTO CG_GERAL_FAIXAVELOCIDADE (CODIGO, CODIGO_CG_GERAL, DESCRICAO, VALOR) VALUES (1, 1, 'VEL', 80)",
            "UPDATE VEICULOS SET CODIGO_GRUPO_CG = 1 WHERE CODIGO = 10",
            "INSERT INTO VEICULOS_CG (CODIGO, CODIGO_VEICULO, VALOR, ATIVO, DISPOSITIVO_IDENTIFICADOR) VALUES (1, 10, "
            "'40', 'T', '00')",
            "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES (1, 10, '00', 5)",
            "INSERT INTO VEICULOS_CG_CRC (CODIGO, CODIGO_VEICULO, DISPOSITIVO_IDENTIFICADOR, CRC) VALUES (2, 10, '10', 6)",
            "INSERT INTO VEICULOS_FAIXAVELOCIDADE (CODIGO, CODIGOVEICULO, DESCRICAO, VALOR) VALUES (1, 10, 'V', '90')",
            // The rows above were given their keys by hand: the generators go past them.
            "ALTER SEQUENCE GEN_CG_GERAL RESTART WITH 10",
            "ALTER SEQUENCE GEN_CG_GRUPO_CRC RESTART WITH 10",
            "ALTER SEQUENCE GEN_CG_GERAL_GRUPOS RESTART WITH 10",
            "ALTER SEQUENCE GEN_CG_GERAL_FAIXAGIROMOTOR RESTART WITH 10",
            "ALTER SEQUENCE GEN_CG_GERAL_FAIXAHORARIOMOV RESTART WITH 10",
            "ALTER SEQUENCE GEN_CG_GERAL_FAIXAVELOCIDADE RESTART WITH 10",
        })
      Executar(sql);
  }
  // Everything of the groups but group 1 and 2's own rows.
  std::string Copias() {
    // Four parts joined by "|": the group, its CRC identifiers, its parameters and its three kinds
    // of range. With no clone it gives "|||". CRC values are left out because they are drawn anew
    // and cannot be compared with a fixed text.
    return Texto("SELECT DESCRICAO || ';' || CODIGO_EMPRESA FROM CG_GERAL WHERE CODIGO > 2") + "|" +
           Texto("SELECT DISPOSITIVO_IDENTIFICADOR FROM CG_GRUPO_CRC WHERE CODIGO_GRUPO_CG > 2 ORDER BY CODIGO") + "|" +
           Texto(
               "SELECT DISPOSITIVO_IDENTIFICADOR || ';' || VALOR || ';' || ATIVO || ';' || "
               "COALESCE(CODIGO_CG_DISPOSITIVO, 0) FROM CG_GERAL_GRUPOS WHERE CODIGO_CG_GERAL > 2 ORDER BY CODIGO") +
           "|" +
           Texto(
               "SELECT DESCRICAO || ';' || VALOR FROM CG_GERAL_FAIXAGIROMOTOR WHERE CODIGO_CG_GERAL > 2 UNION ALL "
               "SELECT DESCRICAO || ';' || VALOR FROM CG_GERAL_FAIXAHORARIOMOV WHERE CODIGO_CG_GERAL > 2 UNION ALL "
               "SELECT DESCRICAO || ';' || VALOR FROM CG_GERAL_FAIXAVELOCIDADE WHERE CODIGO_CG_GERAL > 2");
  }
};

TEST_F(ServicoGruposCG, ClonarCopiaOGrupoComCRCsNovosNaEmpresaDaSessao) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("ADMIN1%PC1", "EMPRESA1"));
  EXPECT_FALSE(c.db.ClonarGrupoCG(2, "DE OUTRA EMPRESA", 1));  // company 2's group
  EXPECT_TRUE(c.db.ClonarGrupoCG(1, "COPIA", 2));              // company 2 named, company 1 written
  // Reads as: group COPIA in company 1; CRCs for 00 and 10; parameter 30, active, with device code
  // 5; parameter 7, inactive, with a null device code shown as 0; then the engine speed, hour and
  // speed ranges with their source values.
  EXPECT_EQ(Copias(), "COPIA;1|00,10|00;30;T;5,10;7;F;0|GIRO;1800,HORA;08:00,VEL;80");
  const std::string crcs = Texto("SELECT CRC FROM CG_GRUPO_CRC WHERE CODIGO_GRUPO_CG > 2 ORDER BY CODIGO");
  EXPECT_NE(crcs, "111,222");  // drawn afresh, not copied
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM CG_GRUPO_CRC WHERE CODIGO_GRUPO_CG > 2 AND CRC BETWEEN 0 AND 64999"), "2");
}

TEST_F(ServicoGruposCG, ClonarQueFalhaNoMeioNaoDeixaNadaDoGrupoNovo) {
  Executar("CREATE EXCEPTION E_TESTE_CG 'falha de teste'");
  // Breaks the clone at one of its range tables, when other parts of the new group may already
  // have been inserted. Without a common rollback those parts would show in Copias().
  Executar("CREATE TRIGGER T_TESTE_CG FOR CG_GERAL_FAIXAVELOCIDADE BEFORE INSERT AS BEGIN EXCEPTION E_TESTE_CG; END");
  // The trigger holds the exception it raises: the application server's role does not.
  Executar("GRANT USAGE ON EXCEPTION E_TESTE_CG TO TRIGGER T_TESTE_CG");
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("ADMIN1%PC1", "EMPRESA1"));
  // The failure comes back as false, not as an exception, even though the database raised one.
  EXPECT_FALSE(c.db.ClonarGrupoCG(1, "COPIA", 1));
  EXPECT_EQ(Copias(), "|||");
}

TEST_F(ServicoGruposCG, SemDireitoDeCadastroNadaMuda) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));  // level 2
  EXPECT_FALSE(c.db.ClonarGrupoCG(1, "COPIA", 1));
  EXPECT_FALSE(c.db.DeletarCGVeiculo(10));
  EXPECT_FALSE(c.db.RetirarGrupoCGVeiculos(1));
  c.db.ApagaPersonalizaVeiculoCG(10);
  sdb::ListaTiposDispositivos tipos;
  // One type is needed for the check to mean something: with an empty list VerificarPadraoAlarmes
  // changes nothing even for an administrator, as another test here shows.
  tipos.Add("00");
  c.db.VerificarPadraoAlarmes(1, &tipos);
  // Two of the five calls return nothing, so the tables are compared one by one with the rows from
  // SetUp: CRCs 5 and 6, the active setting, the speed range and the vehicle's group.
  EXPECT_EQ(Copias(), "|||");
  EXPECT_EQ(Texto("SELECT CRC FROM VEICULOS_CG_CRC ORDER BY CODIGO"), "5,6");
  EXPECT_EQ(Texto("SELECT ATIVO FROM VEICULOS_CG"), "T");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_FAIXAVELOCIDADE"), "1");
  EXPECT_EQ(Texto("SELECT CODIGO_GRUPO_CG FROM VEICULOS WHERE CODIGO = 10"), "1");
}

TEST_F(ServicoGruposCG, VeiculoVoltaAoGrupoEGrupoPerdeOsVeiculos) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("ADMIN1%PC1", "EMPRESA1"));
  // Own settings dropped without a CRC change, then with one for its active identifier.
  c.db.ApagaPersonalizaVeiculoCG(10);
  // The setting's row is kept and only marked inactive, whereas the speed range is deleted. The
  // CRCs stay at 5 and 6.
  EXPECT_EQ(Texto("SELECT ATIVO FROM VEICULOS_CG") + "|" + Texto("SELECT COUNT(*) FROM VEICULOS_FAIXAVELOCIDADE") +
                "|" + Texto("SELECT CRC FROM VEICULOS_CG_CRC ORDER BY CODIGO"),
            "F|0|5,6");
  // Makes the "00" setting active again. DeletarCGVeiculo renews the CRC of active identifiers, so
  // without this line there would be none to renew.
  Executar("UPDATE VEICULOS_CG SET ATIVO = 'T'");
  Executar("UPDATE VEICULOS_CG_CRC SET CRC = 70000");  // out of range: any renewal shows
  EXPECT_TRUE(c.db.DeletarCGVeiculo(10));
  EXPECT_EQ(Texto("SELECT ATIVO FROM VEICULOS_CG"), "F");
  // New CRCs lie below 65000, so a renewed row stands out from the 70000 marker. Only "00" shows
  // up: "10" has a CRC row for the vehicle but no active setting of its own.
  EXPECT_EQ(Texto("SELECT DISPOSITIVO_IDENTIFICADOR FROM VEICULOS_CG_CRC WHERE CRC < 65000"), "00");
  EXPECT_FALSE(c.db.DeletarCGVeiculo(20));       // another company's vehicle
  EXPECT_FALSE(c.db.RetirarGrupoCGVeiculos(2));  // another company's group
  EXPECT_TRUE(c.db.RetirarGrupoCGVeiculos(1));
  EXPECT_EQ(Texto("SELECT COALESCE(CODIGO_GRUPO_CG, 0) FROM VEICULOS WHERE CODIGO = 10"), "0");
  // True means that the request was carried out, not that a vehicle was changed. Another company's
  // group gives false, so the two cases can be told apart.
  EXPECT_TRUE(c.db.RetirarGrupoCGVeiculos(1));  // none left: still true
}

TEST_F(ServicoGruposCG, PadraoDeAlarmesRenovaOsCRCsDaOperacaoOuNenhum) {
  // Marks both rows with a value outside the range of new CRCs. Counting the rows below 65000 then
  // gives the number renewed: 0, 1 or 2.
  Executar("UPDATE VEICULOS_CG_CRC SET CRC = 70000");
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("ADMIN1%PC1", "EMPRESA1"));
  sdb::ListaTiposDispositivos tipos;
  c.db.VerificarPadraoAlarmes(1, &tipos);  // no types: nothing
  c.db.VerificarPadraoAlarmes(2, &tipos);
  tipos.Add("00");
  tipos.Add("10");
  // The list now holds two types, so the zero that follows is due to the operation's company and
  // not to an empty list.
  c.db.VerificarPadraoAlarmes(2, &tipos);  // company 2's operation
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_CG_CRC WHERE CRC < 65000"), "0");
  // A failure at the second identifier: the first one's new CRC goes back too.
  Executar("CREATE EXCEPTION E_TESTE_CRC 'falha de teste'");
  // Fails only for identifier "10", and "00" comes before it in the list. The first update can
  // thus succeed before the second one raises the exception.
  Executar(
      "CREATE TRIGGER T_TESTE_CRC FOR VEICULOS_CG_CRC BEFORE UPDATE AS BEGIN IF (NEW.DISPOSITIVO_IDENTIFICADOR "
      "= '10') THEN EXCEPTION E_TESTE_CRC; END");
  // The trigger holds the exception it raises: the application server's role does not.
  Executar("GRANT USAGE ON EXCEPTION E_TESTE_CRC TO TRIGGER T_TESTE_CRC");
  // Here the failure reaches the client as an exception. The method has no result that could
  // report it, unlike ClonarGrupoCG, which gives false.
  EXPECT_ANY_THROW(c.db.VerificarPadraoAlarmes(1, &tipos));
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_CG_CRC WHERE CRC < 65000"), "0");
  Executar("DROP TRIGGER T_TESTE_CRC");
  // The same call as the failed one, with the trigger gone: both identifiers are renewed. This
  // shows that the failure left nothing behind that blocks a second try.
  c.db.VerificarPadraoAlarmes(1, &tipos);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_CG_CRC WHERE CRC < 65000"), "2");
}

TEST_F(ServicoComandoUnico, PlanoDeViagemEnviadoECanceladoSemNadaChegarDepoisAUnidade) {
  Executar("UPDATE DISPOSITIVOS SET ENVIANDO_PLANOVIAGEM = 'T' WHERE CODIGO = 100");
  // Command keys past 2^31, as a long-running fleet has them: each one is withdrawn whole.
  Executar("ALTER SEQUENCE GEN_COMANDOS_DISPOSITIVOS RESTART WITH 3000000000");
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  ASSERT_TRUE(c.db.GetOperacoes(0));
  sdb::TServidorPlanoViagem_Proxy pv(c.canal);

  // Day 40000 falls in July 2009, so a real current time passes while the 0.0 of a refusal does
  // not. The call with true also writes the opening command of the transmission.
  EXPECT_GT(pv.IniciarEnvioPV(true, 100, 345, "10", "N0000100"), 40000.0);  // the database's time
  pv.ProgramarDados("CERCA", 100, 2, 345, "00", "C2", "10", "N0000100", "P=1\r", "DADOS");
  pv.ProgramarDados("ROTA", 100, 2, 345, "00", "C2", "10", "N0000100", "P=2\r", "");
  // Plan 0 makes this a loose command in the middle of the transmission. It is answered with "AEV"
  // where the plan's commands have "EPV", and the cancel further down must leave it alone.
  pv.ProgramarDados("AVULSO", 100, 2, 0, "00", "C2", "10", "N0000100", "P=3\r", "");
  pv.IniciarEnvioPV(false, 100, 345, "10", "N0000100");
  // Five rows in the order of the calls: the opening command, fence, route, loose command and
  // closing command. The opening and closing rows carry the plan's number, 345, as their
  // parameters.
  EXPECT_EQ(Texto("SELECT COALESCE(IDENTIFICADOR_COMANDO, '') || ';' || DESCRICAO || ';' || PARAMETROS || ';' || "
                  "RESPOSTACOMANDO || ';' || COALESCE(CODIGOPLANO, 0) || ';' || CODIGOUSUARIO || ';' || STATUS "
                  "FROM COMANDOS_DISPOSITIVOS ORDER BY CODIGO"),
            "IniEnvioPV;Início de envio de Plano de Viagem;345;EPV;345;1;P,"
            "C2;CERCA;P=1\r;EPV;345;1;P,C2;ROTA;P=2\r;EPV;345;1;P,C2;AVULSO;P=3\r;AEV;0;1;P,"
            "FimEnvioPV;Término de envio de Plano de Viagem;345;EPV;345;1;P");
  EXPECT_EQ(Texto("SELECT PARAMETROS FROM COMANDOS_PLANOVIAGEM"), "DADOS");
  ASSERT_EQ(Entregues().size(), 5u);

  // Another company's unit, or the right unit with another serial: nothing written or sent.
  EXPECT_EQ(pv.IniciarEnvioPV(true, 200, 346, "10", "N0000200"), 0.0);
  // Device 101 belongs to the same held vehicle, but the serial is that of unit 100. The call
  // returns nothing, so the unchanged counts below show the refusal.
  pv.ProgramarDados("X", 101, 2, 345, "00", "C2", "10", "N0000100", "", "");
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM COMANDOS_DISPOSITIVOS"), "5");
  EXPECT_EQ(Entregues().size(), 5u);

  // The cancel finishes the plan's open commands and takes them out of the dispatch's list.
  Executar("UPDATE COMANDOS_DISPOSITIVOS SET STATUS = 'E' WHERE IDENTIFICADOR_COMANDO = 'IniEnvioPV'");
  // Another company's plan is not cancelled through the session's unit.
  Executar("INSERT INTO PLANOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (345, 'PLANO', 2, 'F')");
  // The unit is the session's, but plan 345 now exists and belongs to company 2. All five rows
  // keep their status, with the client status and the result still null.
  pv.CancelarEnvioPV(345, 100);
  EXPECT_EQ(Texto("SELECT STATUS || COALESCE(STATUS_CLIENTE, '-') || COALESCE(RESULTADO, '-') FROM "
                  "COMANDOS_DISPOSITIVOS ORDER BY CODIGO"),
            "E--,P--,P--,P--,P--");
  Executar("UPDATE PLANOS SET CODIGOEMPRESA = 1 WHERE CODIGO = 345");
  pv.CancelarEnvioPV(345, 100);
  // Status, client status and result become F, O and C for the plan's four commands. The opening
  // one was already at "E", so the cancel covers commands in progress as well as pending ones. The
  // fourth row, the loose command, is still "P".
  EXPECT_EQ(Texto("SELECT STATUS || COALESCE(STATUS_CLIENTE, '-') || COALESCE(RESULTADO, '-') FROM "
                  "COMANDOS_DISPOSITIVOS ORDER BY CODIGO"),
            "FOC,FOC,FOC,P--,FOC");
  const std::string epv =
      Texto("SELECT CODIGO FROM COMANDOS_DISPOSITIVOS WHERE RESPOSTACOMANDO = 'EPV' ORDER BY CODIGO");
  std::vector<int64_t> retirar;
  {
    // Copies the list under the same lock the entry uses, and holds it only for the copy.
    std::lock_guard g(m);
    retirar = retirados;
  }
  std::string r;
  for (int64_t k : retirar) r += (r.empty() ? "" : ",") + std::to_string(k);
  // The keys withdrawn from the dispatch must be those of the four "EPV" rows, in key order and
  // without repeats. A key cut to 32 bits or the loose command among them would make the texts
  // differ.
  EXPECT_EQ(r, epv);
  // The cancel also clears the unit's sending flag, which the test set to "T" at the start.
  EXPECT_EQ(Texto("SELECT ENVIANDO_PLANOVIAGEM FROM DISPOSITIVOS WHERE CODIGO = 100"), "F");
}

TEST_F(ServicoComandoUnico, PadroesDeAlarmeDaUnidadeGravadosUmPorLinha) {
  Executar(
      "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, APAGADO) "
      "VALUES (71, 1, 'E71', 'EVENTO SETENTA E UM', 'F')");
  Executar(
      "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, ALARME_RELATORIO) "
      "VALUES (9, 1, 71, 0, 'H')");
  // Gives unit 100's link to vehicle 10 the alarm set 1, whose events are then the unit's pattern.
  // The link of unit 101 has no set, which the last call of the test relies on.
  Executar("UPDATE GRUPOSCONTROLE_VEICULOS SET CODIGOALARMES = 1 WHERE CODIGO = 1");
  // A row left from an earlier pattern. It has to be gone afterwards, which shows that the unit's
  // rows are replaced and not added to.
  Executar(
      "INSERT INTO PLANOS_ALARMESENVIADOS (CODIGODISPOSITIVO, CODIGOVEICULO, IDENTIFICADOR_EVENTO, TIPO_LISTA) "
      "VALUES (100, 10, 'VELHO', 'E')");
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  ASSERT_TRUE(c.db.GetOperacoes(0));
  sdb::TServidorPlanoViagem_Proxy pv(c.canal);
  pv.InformarEventosEnviados(100, 0, 10);
  // "VELHO" is gone and each event has its own row: E70 in list E, because it raises an alarm, and
  // E71 in list H, because its alarm field is 0 and it is only marked for the report.
  EXPECT_EQ(Texto("SELECT IDENTIFICADOR_EVENTO || ';' || TIPO_LISTA || ';' || CODIGOTIPODISPOSITIVO FROM "
                  "PLANOS_ALARMESENVIADOS ORDER BY IDENTIFICADOR_EVENTO"),
            "E70;E;1,E71;H;1");
  pv.InformarEventosEnviados(200, 0, 20);  // another company's unit: refused
  pv.InformarEventosEnviados(101, 0, 10);  // no patterns: its rows go, none come
  // The two rows are those of unit 100 written by the first call: the later calls, for units 200
  // and 101, did not touch them.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM PLANOS_ALARMESENVIADOS"), "2");
}

TEST_F(ServicoComandoUnico, PadraoDeAlarmesForaDePassoViraComandoComCincoLinhas) {
  // Unit 100 of vehicle 10: events 10 and 11 raise alarms, 11 and 12 go to the history report.
  for (const char* sql : {
           "UPDATE DISPOSITIVOS_EVENTOS SET IDENTIFICADOR = '10' WHERE CODIGO = 70",
           "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, APAGADO) VALUES (72, 1, "
           "'11', 'F')",
           "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, APAGADO) VALUES (73, 1, "
           "'12', 'F')",
           "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME) VALUES (20, 1, 72, 2)",
           "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, ALARME_RELATORIO) VALUES (21, 1, "
           "72, 0, 'H')",
           "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, ALARME_RELATORIO) VALUES (22, 1, "
           "73, 0, 'H')",
           "UPDATE GRUPOSCONTROLE_VEICULOS SET CODIGOALARMES = 1 WHERE CODIGO = 1",
           "INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
           "RESPOSTACOMANDO, TIMEOUT_RECONEXAO, APAGADO) VALUES (10, 1, 'PA', 'PADRAO ALARMES', 'AAE', '00:05', 'F')",
           "INSERT INTO DISPOSITIVOS_COMANDOS_PARAM (CODIGO, CODIGODISPOSITIVOCOMANDO, DESCRICAO, POSICAO, ESCALA, "
           "ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO, VALORFIXO, APAGADO) VALUES (10, 10, 'A', 1, '1', 'N', 2, 'I', "
           "'5', 'F')",
       })
    Executar(sql);
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TServidorPlanoViagem_Proxy pv(c.canal);
  pv.VerificarPadraoAlarmes(2);  // company 2's operation: nothing
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM COMANDOS_DISPOSITIVOS"), "0");
  // Works without GetOperacoes having been called, unlike sending a command: the operation number
  // and the session's company are enough.
  pv.VerificarPadraoAlarmes(1);
  EXPECT_EQ(Texto("SELECT CODIGODISPOSITIVO || ';' || CODIGOCOMANDO || ';' || RESPOSTACOMANDO || ';' || "
                  "IDENTIFICADOR_COMANDO || ';' || PARAMETROS FROM COMANDOS_DISPOSITIVOS"),
            "100;10;AAE;PA;TimeOut=00:05\rTotalParametros=1\rESCALA=1\rARREDONDAMENTO=N\rTAMANHOBYTES=2\r"
            "TIPO_CAMPO=I\rVALOR=5\r");
  // Two counted lists follow each other: first the events that raise alarms, 10 and 11, then those
  // only for the history, 12. Event 11 belongs to both but is sent once, in the first.
  EXPECT_EQ(Texto("SELECT PARAMETROS FROM COMANDOS_PLANOVIAGEM"),
            "TotalAlarmes=2\rEVENTO=10\rEVENTO=11\rTotalAlarmes=1\rEVENTO=12\r");
  // The record keeps what the message leaves out: event 11 appears here under E and under H, so
  // four rows stand for three events.
  EXPECT_EQ(Texto("SELECT TIPO_LISTA || IDENTIFICADOR_EVENTO FROM PLANOS_ALARMESENVIADOS ORDER BY 1"),
            "E10,E11,H11,H12");
  EXPECT_EQ(Entregues().size(), 1u);
  // The rows just recorded now equal the configured pattern, so no second command is written.
  // Without that record each check would send the pattern again.
  pv.VerificarPadraoAlarmes(1);  // now in step: nothing more
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM COMANDOS_DISPOSITIVOS"), "1");
}

TEST_F(ServicoComandos, PerifericosDoVeiculoEDaTecnologiaComEventosEComandosDaEmpresa) {
  for (const char* sql : {
           "UPDATE TIPOSUSUARIOS_COMANDOS SET CODIGOEMPRESA = 1",
           "INSERT INTO TIPOSUSUARIOS_EVENTOS (CODIGO, CODIGODISPOSITIVOEVENTO, CODIGOEMPRESA, CODIGOOPERACOES) "
           "VALUES (1, 70, 1, 11)",
           "INSERT INTO DISPOSITIVOS_EVENTOS_PARAM (CODIGO, CODIGODISPOSITIVOEVENTOS, POSICAO, DESCRICAO, VALORFIXO, "
           "APAGADO) VALUES (1, 70, 1, 'LIMITE', '   ', 'F')",
           "INSERT INTO DISPOSITIVOS_COMANDOS_PARAM (CODIGO, CODIGODISPOSITIVOCOMANDO, DESCRICAO, POSICAO, VALORFIXO, "
           "INTERVALOMAXIMO, APAGADO) VALUES (2, 2, 'BRANCO', 2, '   ', -5, 'F')",
           "INSERT INTO EMPRESAS_TIPOSDISPOSITIVOS (CODIGO, CODIGOEMPRESA, CODIGOTIPODISPOSITIVO) VALUES (1, 1, 1)",
           "INSERT INTO EMPRESAS_TIPOSDISPOSITIVOS (CODIGO, CODIGOEMPRESA, CODIGOTIPODISPOSITIVO) VALUES (2, 2, 2)",
       })
    Executar(sql);
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  sdb::TServidorPlanoViagem_Proxy pv(c.canal);
  // Flattens a list into text: code/type/identifier, then "E" before each event with its
  // parameters in brackets, then "C" before each command with "@" and its peripheral index. A null
  // list gives "" just like an empty one, so "" only says that nothing was listed.
  const auto resumo = [](const sdb::ListaPerifericos* l) {
    std::string r;
    for (int32_t i = 0; l && i < l->GetCount(); ++i) {
      const auto* p = l->GetItems(i);
      r += fmt::format("{}/{}/{}:", p->Codigo, p->TipoDispositivo, p->Identificador);
      for (int32_t e = 0; p->Eventos && e < p->Eventos->GetCount(); ++e) {
        const auto* ev = p->Eventos->GetItems(e);
        r += "E" + ev->Identificador;
        for (int32_t k = 0; ev->Parametros && k < ev->Parametros->GetCount(); ++k)
          r += "[" + ev->Parametros->GetItems(k)->Valor + "]";
      }
      for (int32_t k = 0; p->Comandos && k < p->Comandos->GetCount(); ++k) {
        const auto* cm = p->Comandos->GetItems(k);
        r += fmt::format("C{}@{}", cm->IdentificadorComando, cm->IndicePeriferico);
        for (int32_t n = 0; cm->Parametros && n < cm->Parametros->GetCount(); ++n)
          r += fmt::format("[{}|{}]", cm->Parametros->GetItems(n)->Valor, cm->Parametros->GetItems(n)->IntervaloMaximo);
      }
      r += ";";
    }
    return r;
  };
  EXPECT_EQ(resumo(pv.ListaPerifericoVeiculo(1, 10, 2, 1, "").get()), "");  // vehicle not yet held
  ASSERT_TRUE(c.db.GetOperacoes(0));
  // Two units of one type: two peripherals, each with the type's event and command.
  EXPECT_EQ(resumo(pv.ListaPerifericoVeiculo(1, 10, 2, 1, "").get()),
            "100/1/00:EE70[   ]CC2@100[|600][|-5];101/1/00:EE70[   ]CC2@101[|600][|-5];");
  // Names company 2 in the call as well as its vehicle. The session's own company decides, so the
  // list stays empty.
  EXPECT_EQ(resumo(pv.ListaPerifericoVeiculo(1, 20, 2, 2, "").get()), "");  // another company's vehicle
  // Listed by technology, the entry is a device type and not an installed unit, so its code and
  // the commands' index are 1. Type 2 is missing because it is assigned to company 2 only.
  EXPECT_EQ(resumo(pv.ListaPerifericoTecnologia(1, 1, 2).get()), "1/1/00:EE70[   ]CC2@1[|600][|-5];");
}

TEST_F(ServicoComandos, PlanoCopiadoComCercasRotasEPontosSoParaVeiculoDaSessao) {
  for (
      const char* sql : {
          "INSERT INTO PLANOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOEMPRESA, "
          "CODIGOPLANOSSTATUS, APAGADO) VALUES (7, 'ENTREGA', 10, 100, 1, 0, 'F')",
          "INSERT INTO PLANOS (CODIGO, DESCRICAO, CODIGOVEICULO, CODIGOEMPRESA, APAGADO) VALUES (8, 'OUTRA', 20, 2, "
          "'F')",
          "INSERT INTO PLANOS_CERCAS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO) VALUES (50, 7, 'CERCA')",
          "INSERT INTO PLANOS_CERCASPONTOS (CODIGO, CODIGOCERCA, X, Y) VALUES (50, 50, 1, 2)",
          "INSERT INTO PLANOS_CERCASPONTOS (CODIGO, CODIGOCERCA, X, Y) VALUES (51, 50, 3, 4)",
          "INSERT INTO PLANOS_ROTAS (CODIGO, CODIGOPLANO, DESCRICAO) VALUES (50, 7, 'ROTA')",
          "INSERT INTO PLANOS_ROTASPONTOS (CODIGO, CODIGOPLANOROTA, X, Y) VALUES (50, 50, 5, 6)",
          "INSERT INTO PLANOS_PONTOSVIRTUAIS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, APAGADO) VALUES (50, 7, 'PV', "
          "'F')",
          "INSERT INTO PLANOS_PONTOSVIRTUAIS (CODIGO, CODIGOPLANOVIAGEM, DESCRICAO, APAGADO) VALUES (51, 7, 'APAGADO', "
          "'T')",
          "ALTER SEQUENCE GEN_PLANOS RESTART WITH 100",
      })
    Executar(sql);
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));
  ASSERT_TRUE(c.db.GetOperacoes(0));
  sdb::TServidorPlanoViagem_Proxy pv(c.canal);
  // Sums up a plan as header|fence points|route points|virtual points. Points are reached by
  // joining through their fence or route, so a copied point still tied to the source's fence would
  // not show up under the new plan.
  const auto copia = [&](int32_t plano) {
    return Texto(fmt::format("SELECT DESCRICAO || ';' || CODIGOVEICULO || ';' || COALESCE(CODIGODISPOSITIVO, 0) || "
                             "';' || CODIGOPLANOSSTATUS FROM PLANOS WHERE CODIGO = {}",
                             plano)) +
           "|" +
           Texto(fmt::format("SELECT C.DESCRICAO || ':' || P.X || '/' || P.Y FROM PLANOS_CERCAS C JOIN "
                             "PLANOS_CERCASPONTOS P ON P.CODIGOCERCA = C.CODIGO WHERE C.CODIGOPLANOVIAGEM = {} "
                             "ORDER BY P.CODIGO",
                             plano)) +
           "|" +
           Texto(fmt::format("SELECT R.DESCRICAO || ':' || P.X || '/' || P.Y FROM PLANOS_ROTAS R JOIN "
                             "PLANOS_ROTASPONTOS P ON P.CODIGOPLANOROTA = R.CODIGO WHERE R.CODIGOPLANO = {}",
                             plano)) +
           "|" + Texto(fmt::format("SELECT DESCRICAO FROM PLANOS_PONTOSVIRTUAIS WHERE CODIGOPLANOVIAGEM = {}", plano));
  };
  // A refused copy gives 0, and 7 and 8 are the keys already in use, so anything above 8 is a new
  // plan.
  const int32_t a = pv.ClonarPlanoViagem(7, 10, -1);  // vehicle 10, the source's device
  ASSERT_GT(a, 8);
  // The copy's status is 1 although the source has 0, so the status is set and not copied. The
  // virtual point marked as deleted is left behind.
  EXPECT_EQ(copia(a), "ENTREGA;10;100;1|CERCA:1/2,CERCA:3/4|ROTA:5/6|PV");
  // Takes neither vehicle nor device: both come from the source plan, which is why the result
  // matches the first copy.
  const int32_t b = pv.ClonarPlanoModelo(7);
  ASSERT_GT(b, a);
  EXPECT_EQ(copia(b), "ENTREGA;10;100;1|CERCA:1/2,CERCA:3/4|ROTA:5/6|PV");
  // The source still has status 0 and both virtual points, including the deleted one. The summary
  // does not filter on APAGADO, so the point missing from the copies was really not copied.
  EXPECT_EQ(copia(7), "ENTREGA;10;100;0|CERCA:1/2,CERCA:3/4|ROTA:5/6|PV,APAGADO");  // the source as it was
  EXPECT_EQ(pv.ClonarPlanoViagem(7, 20, -1), 0);                                    // another company's vehicle
  EXPECT_EQ(pv.ClonarPlanoViagem(8, 10, -1), 0);                                    // another company's plan
  EXPECT_EQ(pv.ClonarPlanoModelo(8), 0);
  // The two original plans and the two copies. The three refused calls left no plan row.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM PLANOS"), "4");
}

}  // namespace
}  // namespace teste_srv
