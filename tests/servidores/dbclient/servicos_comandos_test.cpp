// The database service's device-command operations over loopback TCP on a database of the
// local Firebird server: what a session may send, and what reaches the command road.
#include <map>

#include "tests/servidores/dbclient/servicos_suporte.h"

namespace teste_srv {
namespace {

namespace tgr = TipoGeoReferenciamento_Intf;

class ServicoComandos : public Servicos {
protected:
  // A command as the client builds it from its operation lists: device 100 (serial "N0000100",
  // type "00" of technology "10") of vehicle 10.
  static void Preencher(tgr::TComandoDispositivo& k, int32_t dispositivo, int32_t comando, const std::string& serie,
                        const std::string& idComando) {
    k.CodigoDispositivo = dispositivo;
    k.CodigoComando = comando;
    k.NumeroSerie = serie;
    k.IdentificadorComando = idComando;
    k.IdentificadorDispositivo = "00";
    k.IdentificadorTecnologia = "10";
    k.RespostaComando = "AEV";
    k.Descricao = "TESTE";
    k.CodigoUsuario = 57;  // someone else's code: the session's user is stored
  }
  std::string Pendencias() {
    return Texto(
        "SELECT CODIGODISPOSITIVO || '/' || CODIGOCOMANDO || '/' || COALESCE(CODIGOUSUARIO, 0) FROM "
        "COMANDOS_DISPOSITIVOS ORDER BY CODIGO");
  }
  // The log files are written by the logger's own thread.
  bool LogadoVezes(const std::string& trecho, size_t vezes) {
    return teste::Esperar([&] { return Contar(trecho) == vezes; }, 10s);
  }
  bool EsperarPendencias(const std::string& esperado) {
    return teste::Esperar([&] { return Pendencias() == esperado; }, 30s);
  }
};

struct CasoRecusado {
  const char* nome;
  int32_t dispositivo;
  int32_t comando;
  const char* serie;
  const char* idComando;
  const char* motivo;  // the logs are not UTF-8: an ASCII piece of the reason
};

TEST_F(ServicoComandos, SoComandosDeVeiculoDaSessaoQueONivelDoUsuarioPermiteChegamARota) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("OPERADOR1%PC1", "EMPRESA1"));  // level 2: command 2 only

  // Before the operations were read the session holds no vehicle.
  tgr::ListaComandoDispositivo cedo;
  Preencher(cedo.Add(), 100, 2, "N0000100", "C2");
  c.db.EnviarComandosDispositivo(&cedo);
  EXPECT_TRUE(LogadoVezes("pertence ", 1));

  ASSERT_TRUE(c.db.GetOperacoes(0));
  const CasoRecusado recusados[] = {
      {"level of the user", 100, 1, "N0000100", "C1", "permitido ao usu"},
      {"another company's vehicle", 200, 2, "N0000200", "C2", "pertence "},
      {"device that does not exist", 999, 2, "N0000999", "C2", "dispositivo inexistente"},
      {"serial of another device", 101, 2, "N0000100", "C2", "identificadores n"},
      {"identifier of another command", 100, 2, "N0000100", "C1", "permitido ao usu"},
      {"command of another device type", 100, 3, "N0000100", "C3", "permitido ao usu"},
  };
  tgr::ListaComandoDispositivo lista;
  for (const auto& r : recusados) Preencher(lista.Add(), r.dispositivo, r.comando, r.serie, r.idComando);
  Preencher(lista.Add(), 100, 2, "N0000100", "C2");
  c.db.EnviarComandosDispositivo(&lista);

  // The one admitted command is written, as the session's user; the early one never was.
  ASSERT_TRUE(EsperarPendencias("100/2/1")) << Pendencias();
  // Each refusal is logged once with its reason (the early one too).
  std::map<std::string, size_t> motivos{{"pertence ", 1}};
  for (const auto& r : recusados) ++motivos[r.motivo];
  for (const auto& [motivo, vezes] : motivos) EXPECT_TRUE(LogadoVezes(motivo, vezes)) << motivo;
  EXPECT_TRUE(LogadoVezes("Comando recusado [", 7));
}

TEST_F(ServicoComandos, NivelMaisAltoEnviaComandosDeNivelInferior) {
  auto& c = NovoCliente();
  ASSERT_TRUE(c.Entrar("ADMIN1%PC1", "EMPRESA1"));  // level 0: commands 1 and 2
  ASSERT_TRUE(c.db.GetOperacoes(0));
  tgr::ListaComandoDispositivo lista;
  Preencher(lista.Add(), 100, 1, "N0000100", "C1");
  Preencher(lista.Add(), 101, 2, "N0000101", "C2");
  c.db.EnviarComandosDispositivo(&lista);
  ASSERT_TRUE(EsperarPendencias("100/1/2,101/2/2")) << Pendencias();
  EXPECT_EQ(Contar("Comando recusado ["), 0u);
}

TEST_F(ServicoComandos, SemSessaoNadaEEscrito) {
  auto& c = NovoCliente();
  tgr::ListaComandoDispositivo lista;
  Preencher(lista.Add(), 100, 2, "N0000100", "C2");
  EXPECT_ANY_THROW(c.db.EnviarComandosDispositivo(&lista));
  EXPECT_EQ(Pendencias(), "");
}

}  // namespace
}  // namespace teste_srv
