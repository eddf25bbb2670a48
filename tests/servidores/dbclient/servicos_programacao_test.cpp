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
  c.db.ProgramarDados("Teste", 100, 2, "00", "C2", "10", "N0000100", "CMD", "");
  c.db.ProgramarDados("Teste PV", 100, 2, "00", "C2", "10", "N0000100", "CMD", "P1");
  EXPECT_EQ(Texto("SELECT CODIGO || ';' || DESCRICAO || ';' || CODIGOUSUARIO || ';' || STATUS || ';' || "
                  "RESPOSTACOMANDO || ';' || PARAMETROS FROM COMANDOS_DISPOSITIVOS ORDER BY CODIGO"),
            "1;Teste;1;P;AEV;CMD,2;Teste PV;1;P;AEV;CMD");
  EXPECT_EQ(Texto("SELECT CODIGOCOMANDODISPOSITIVO || ';' || PARAMETROS FROM COMANDOS_PLANOVIAGEM"), "2;P1");
  EXPECT_EQ(Entregues(), (std::vector<std::string>{fmt::format("1/1/N0000100/CMD//{}", sessao),
                                                   fmt::format("2/1/N0000100/CMD/P1/{}", sessao)}));

  // Another unit's serial number, another company's unit, a command the level may not send, a
  // session without the vehicle: nothing written, nothing queued.
  struct Caso {
    int32_t dispositivo, comando;
    const char *idComando, *serie;
  };
  for (const Caso k : {Caso{100, 2, "C2", "N0000101"}, Caso{200, 2, "C2", "N0000200"}, Caso{100, 1, "C1", "N0000100"}}) {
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
    return Texto("SELECT CODIGOVEICULO || ':' || COALESCE(CODIGOMACRO, 0) FROM GRUPOSCONTROLE_VEICULOS ORDER BY CODIGO");
  };
  // A serial number that only starts like a listed one, and another company's operation: no change.
  c.db.EnviarMacroVeiculosOperacao(1, 4, "N000010;N00001000");
  c.db.EnviarMacroVeiculosOperacao(2, 4, "");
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

}  // namespace
}  // namespace teste_srv
