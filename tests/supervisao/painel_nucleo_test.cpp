// The services window's core: the bodies it sends, the states it decodes, the paced requests,
// the ordered hand-over to the window's thread and the settings file it leaves at close.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/config/ini.h"
#include "supervisao/painel/NucleoPainel.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"

namespace {

namespace fs = std::filesystem;
using namespace supervisao;
using namespace supervisao::painel;
using nlohmann::ordered_json;
using plataforma::config::ArquivoIni;

// The body as it goes on the wire.
ordered_json Corpo(const TMembros& m) { return ordered_json::parse(ArraysToString(m.Nomes, m.Valores, {}, {}, false)); }

// Collects the keys in the order they are stored. ordered_json keeps insertion order, where the
// default nlohmann::json would sort them, so comparing this list checks the order on the wire as
// well as the set of keys.
std::vector<std::string> Nomes(const ordered_json& j) {
  std::vector<std::string> r;
  for (auto it = j.begin(); it != j.end(); ++it) r.push_back(it.key());
  return r;
}

// The flag is called ZORO in the struct but travels as "AVL", so setting ZORO must turn "AVL" on.
// BUS is set on purpose, to show that the body overrides the caller's value instead of copying it.
TEST(PainelCorpos, HabilitarServicosLevaAVLEBusSempreFalso) {
  TConfigExecuteServers r;
  r.ZORO = true;
  r.BUS = true;  // no box: never sent as on
  r.Tunel = true;
  const auto j = Corpo(MembrosHabilitarServicos(r));
  // The whole list is compared, so a key that is added, dropped or moved fails here. The order
  // isn't alphabetical: "RidurUdura" follows "ServidorProcessos".
  EXPECT_EQ(Nomes(j), (std::vector<std::string>{"APC", "AVL", "BUS", "CAN", "DBClient", "DBClientWeb", "DBDispositivos",
                                                "DBDispositivosHistorico", "HistoricoStatusColeta", "IntegradorMacros",
                                                "MapLink", "Mifare", "Minerador", "RFID", "Serial", "ServidorProcessos",
                                                "RidurUdura", "Teclado", "Tunel"}));
  EXPECT_EQ(j["AVL"], true);
  EXPECT_EQ(j["BUS"], false);
  EXPECT_EQ(j["Tunel"], true);
  EXPECT_EQ(j["CAN"], false);
}

// The three withdrawn services are set to true first, because a default of false would let the
// test pass without proving that the body forces them off. DBD_MacroMobile, also true, shows that
// the forcing doesn't spill over to a neighbouring flag.
TEST(PainelCorpos, ServicosDisponiveisRetiradosSempreFalsos) {
  TConfigNorvaleServers r;
  r.BUS = r.DBD_AlarmeV1 = r.DBD_MacroV1 = true;
  r.DBD_MacroMobile = true;
  r.Tunel = false;
  const auto j = Corpo(MembrosInformarServicosDisponiveis(r));
  EXPECT_EQ(j.size(), 20u);
  EXPECT_EQ(Nomes(j).front(), "APC");
  EXPECT_EQ(Nomes(j).back(), "Tunel");
  for (const char* retirado : {"BUS", "DBD_AlarmeV1", "DBD_MacroV1"}) EXPECT_EQ(j[retirado], false) << retirado;
  EXPECT_EQ(j["DBD_MacroMobile"], true);
  EXPECT_EQ(j["Tunel"], false);
}

TEST(PainelCorpos, ReiniciarServicosSeteHorasEQuinzeChaves) {
  TConfigRestartServers r;
  // Hours are stored as fractions of a day: 0.25 * 24 = 6, and the 0.5 below is 12:00. Index 0 is
  // Sunday, so index 3 must come out as "DiasSemana.Quarta".
  r.DiasSemana[0] = 0.25;  // Sunday 06:00
  r.DiasSemana[3] = 0.5;
  r.AVL = true;
  r.ServidorNome = true;
  r.DataHoraUltimoReinicio = 45000;  // not part of what the window sends
  const auto j = Corpo(MembrosInformarReiniciarServicos(r));
  const auto nomes = Nomes(j);
  // Seven day keys fill positions 0 to 6 and fifteen service keys fill 7 to 21, 22 in all. This is
  // an ASSERT because the fixed indexes below would read past the end of a shorter list.
  ASSERT_EQ(nomes.size(), 22u);
  EXPECT_EQ(nomes[0], "DiasSemana.Domingo");
  EXPECT_EQ(nomes[6], "DiasSemana.Sabado");
  EXPECT_EQ(nomes[7], "APC");
  EXPECT_EQ(nomes[21], "Teclado");
  EXPECT_FALSE(j.contains("DataHoraUltimoReinicio"));
  EXPECT_DOUBLE_EQ(j["DiasSemana.Domingo"].get<double>(), 0.25);
  EXPECT_DOUBLE_EQ(j["DiasSemana.Quarta"].get<double>(), 0.5);
  EXPECT_EQ(j["AVL"], true);
  EXPECT_EQ(j["ServidorNome"], true);
  EXPECT_EQ(j["CAN"], false);
}

TEST(PainelCorpos, ConfiguracoesGerais) {
  const auto j = Corpo(MembrosInformarConfiguracoesGerais(1, "broker.local", 61613, 2, true));
  // Comparing the dumped text pins key order and JSON types together: the levels and the port go
  // as bare numbers, and Replicado as a boolean, not as 1.
  EXPECT_EQ(j.dump(), R"({"Log":1,"HostAMQ":"broker.local","PortaAMQ":61613,"LogAMQ":2,"Replicado":true})");
}

TEST(PainelEstados, MembrosLidosPorNomeOsQueFaltamDesligados) {
  const auto disp = LerEstadoServicosDisponiveis(ordered_json::parse(R"({"DBD_MacroMobile":true,"Teclado":true})"));
  EXPECT_TRUE(disp.DBD_MacroMobile);
  EXPECT_TRUE(disp.Teclado);
  EXPECT_FALSE(disp.Tunel) << "a missing member is false, not the file's default";

  const auto ligado = LerEstadoServidorLigado(ordered_json::parse(R"({"ZORO":true,"Tunel":true})"));
  EXPECT_TRUE(ligado.ZORO);
  EXPECT_TRUE(ligado.Tunel);
  // Only "ZORO" is read from this state. An "AVL" key is ignored, unlike in the body that enables
  // services, where the same flag goes out as "AVL".
  EXPECT_FALSE(LerEstadoServidorLigado(ordered_json::parse(R"({"AVL":true})")).ZORO)
      << "the running state names the AVL server ZORO";

  const auto restart = LerEstadoRestartServicos(
      ordered_json::parse(R"({"DataHoraUltimoReinicio":45000.0,"DiasSemana.Quarta":0.5,"AVL":true})"));
  EXPECT_DOUBLE_EQ(restart.DataHoraUltimoReinicio, 45000.0);
  EXPECT_DOUBLE_EQ(restart.DiasSemana[3], 0.5);
  // Monday was not in the JSON, so its hour falls back to 0.0 in the same way that absent flags
  // fall back to false.
  EXPECT_DOUBLE_EQ(restart.DiasSemana[1], 0.0);
  EXPECT_TRUE(restart.AVL);

  // Absent members are tolerated, but a wrong shape is not: an array instead of an object, text
  // for a flag, or an hour as "12:00" instead of a day fraction must throw rather than decode to a
  // default.
  EXPECT_ANY_THROW(LerEstadoServicosDisponiveis(ordered_json::parse("[1,2]")));
  EXPECT_ANY_THROW(LerEstadoServidorLigado(ordered_json::parse(R"({"ZORO":"sim"})")));
  EXPECT_ANY_THROW(LerEstadoRestartServicos(ordered_json::parse(R"({"DiasSemana.Quarta":"12:00"})")));
}

TEST(PainelPedidos, QuatroPedidosNaOrdemRepetidosACadaDoisMinutos) {
  // TDateTime counts days, so one minute is 1/1440. The offsets below are multiples of it.
  const double minuto = 1.0 / (24 * 60);
  const TDateTime t0 = 46000.5;
  TPedidosPainel p(t0);
  std::vector<std::string> enviados;
  auto enviar = [&](const std::string& f) { enviados.push_back(f); };

  p.Verificar(t0, enviar);
  EXPECT_TRUE(enviados.empty()) << "due once now is later than the time";
  p.Verificar(t0 + 0.01 * minuto, enviar);
  EXPECT_EQ(enviados, (std::vector<std::string>{"LerServicosDisponiveis", "SetarServidorLigado", "LerRestartServicos",
                                                "LerConfiguracoesGerais"}));
  enviados.clear();
  // The next turn counts from when the requests were sent, not from t0: sent at 0.01 minutes, they
  // fall due after 2.01, so 2 is too early and 2.02 is late enough.
  p.Verificar(t0 + 2 * minuto, enviar);
  EXPECT_TRUE(enviados.empty());
  p.Verificar(t0 + 2.02 * minuto, enviar);
  EXPECT_EQ(enviados.size(), 4u) << "asked again two minutes later without answers";

  // An unsolicited running state ten minutes later moves its request 59 minutes past its arrival.
  enviados.clear();
  p.Adiar(TPedido::ServidorLigado, t0 + 10 * minuto);
  EXPECT_DOUBLE_EQ(p.Proximo(TPedido::ServidorLigado), t0 + 69 * minuto);
  // The other three were last sent at 2.02 minutes and fell due at 4.02, so at 5 they go out. The
  // running state now waits until 69 (10 + 59) and stays silent.
  p.Verificar(t0 + 5 * minuto, enviar);
  EXPECT_EQ(std::count(enviados.begin(), enviados.end(), "SetarServidorLigado"), 0);
  EXPECT_EQ(enviados.size(), 3u);

  // A request that could not go out (no writer yet) is moved ahead all the same.
  TPedidosPainel sem(t0);
  // The exception from the sender must not leave Verificar, nor stop the remaining requests from
  // being rescheduled. Tried at minute 1, all four move to minute 3, so a failing writer is
  // retried at the normal pace and not on each check.
  sem.Verificar(t0 + minuto, [](const std::string&) { throw std::runtime_error("sem escritor"); });
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(sem.Proximo(static_cast<TPedido>(i)), t0 + 3 * minuto);
}

// Tickets fix the order of arrival, while the threads may finish in any order. Entregar blocks its
// handler until the receiving side has called Concluir for that ticket, and its result says
// whether the state was applied.
TEST(PainelEntrega, EstadosAplicadosNaOrdemDeChegadaUmDeCadaVez) {
  std::atomic<int> avisos{0};
  TEntregaOrdenada e([&] { ++avisos; });
  const uint64_t b0 = e.Bilhete(), b1 = e.Bilhete(), b2 = e.Bilhete(), b3 = e.Bilhete();

  // The later ones decode first; nothing is released before the first is in.
  std::vector<std::thread> handlers;
  std::atomic<int> aplicados{0};
  handlers.emplace_back([&] { aplicados += e.Entregar(b3, TConfiguracoesRecebidas{}); });
  handlers.emplace_back([&] { aplicados += e.Entregar(b1, TConfigExecuteServers{}); });
  // Holds whether or not the threads have run yet, since ticket b0 has not been delivered in
  // either case.
  EXPECT_FALSE(e.Retirar().has_value());
  // A ticket without a state must still be given up, or the queue would wait for it forever and b3
  // would never be released.
  e.Descartar(b2);  // carried no state
  EXPECT_FALSE(e.Retirar().has_value()) << "ticket 0 holds the others back";
  handlers.emplace_back([&] { aplicados += e.Entregar(b0, TConfigNorvaleServers{}); });

  std::vector<uint64_t> ordem;
  std::vector<size_t> tipos;
  // Polling is needed because the handlers deliver at their own pace; Retirar returns empty until
  // the next ticket in order is in.
  ASSERT_TRUE(teste::Esperar([&] {
    while (auto item = e.Retirar()) {
      ordem.push_back(item->first);
      tipos.push_back(item->second.index());
      // Lets the handler waiting on this ticket return. Without it the joins below would never
      // finish.
      e.Concluir(item->first);
    }
    return ordem.size() == 3;
  }));
  for (auto& t : handlers) t.join();
  EXPECT_EQ(ordem, (std::vector<uint64_t>{b0, b1, b3}));
  // The indexes are the variant's alternatives and confirm that each ticket kept its own state: b0
  // the available services, b1 the running state, b3 the general settings.
  EXPECT_EQ(tipos, (std::vector<size_t>{0, 1, 3}));
  EXPECT_EQ(aplicados, 3) << "each handler returns once its state was applied";
  EXPECT_GE(avisos, 1);
}

TEST(PainelEntrega, FecharLiberaQuemEsperaEDescartaOsSeguintes) {
  TEntregaOrdenada e;
  const uint64_t b0 = e.Bilhete();
  std::atomic<int> resultado{-1};
  std::thread h([&] { resultado = e.Entregar(b0, TConfigExecuteServers{}); });
  // Ready or not yet handed over, never applied: the window is closing.
  e.Fechar();
  h.join();
  EXPECT_EQ(resultado, 0);
  // After closing, a new delivery must return false at once. This call runs on the test's own
  // thread, so blocking would hang the test.
  EXPECT_FALSE(e.Entregar(e.Bilhete(), TConfigExecuteServers{}));
  EXPECT_FALSE(e.Retirar().has_value());

  // A handler asked to stop returns too.
  TEntregaOrdenada outra;
  std::stop_source parar;
  std::atomic<bool> voltou{false};
  std::thread h2([&] {
    outra.Entregar(outra.Bilhete(), TConfigExecuteServers{}, parar.get_token());
    voltou = true;
  });
  // The stop may come before the handler starts to wait or while it is waiting; Entregar has to
  // return in both cases, or the join hangs.
  parar.request_stop();
  h2.join();
  EXPECT_TRUE(voltou);
}

class PainelArquivoTest : public ::testing::Test {
protected:
  // pasta must stay declared before arquivo, whose initializer uses it; members are initialized in
  // declaration order.
  fs::path pasta = teste::PastaTemporaria("painel_arquivo");
  fs::path arquivo = pasta / "PainelServicos.dat";
};

TEST_F(PainelArquivoTest, FechamentoGravaChavesAntigasEnquantoVigiaNaoTemArquivo) {
  TConfigExecuteServers r;
  r.ZORO = true;
  r.DBDispositivos = true;
  r.IntegradorMacros = true;
  GravarFechamento(arquivo, r, 120, 340);
  ArquivoIni ini(arquivo);
  // The file uses short legacy keys, not the struct's names: DB stands for DBDispositivos, MACROS
  // for IntegradorMacros and KEYB for Teclado. Flags are written as "1" or "0", including those
  // that are off.
  EXPECT_EQ(ini.Chaves("Conexao"), (std::vector<std::string>{"ZORO", "DBC", "DB", "DBH", "HSC", "DBCWEB", "PROC", "CAN",
                                                             "RFID", "KEYB", "TUNEL", "MAPLINK", "MACROS", "SERIAL",
                                                             "MIFARE", "APC", "MINERADOR", "RIDURUDURA"}));
  EXPECT_EQ(ini.LerTexto("Conexao", "ZORO"), "1");
  EXPECT_EQ(ini.LerTexto("Conexao", "DB"), "1");
  EXPECT_EQ(ini.LerTexto("Conexao", "MACROS"), "1");
  EXPECT_EQ(ini.LerTexto("Conexao", "KEYB"), "0");
  EXPECT_EQ(ini.LerInteiro("POSICIONAMENTO", "TOP"), 120);
  EXPECT_EQ(ini.LerInteiro("POSICIONAMENTO", "LEFT"), 340);

  // The watchdog took the copy: its legacy keys read as its own flags.
  fs::copy_file(arquivo, pasta / "VigiaServicos.dat");
  // Reading the copy through the watchdog's own class ties both sides together: a legacy key
  // renamed in only one of them would fail here.
  TControleExecuteServers vigia(pasta / "VigiaServicos.dat");
  EXPECT_TRUE(vigia.fConfigExecuteServers.ZORO);
  EXPECT_TRUE(vigia.fConfigExecuteServers.DBDispositivos);
  EXPECT_TRUE(vigia.fConfigExecuteServers.IntegradorMacros);
  EXPECT_FALSE(vigia.fConfigExecuteServers.Teclado);

  // Once it exists the window's own sections go.
  {
    ArquivoIni x(arquivo);
    x.GravarTexto("Restart", "DOMINGO", "00:00");
    x.GravarTexto("ActiveMQ", "IP", "127.0.0.9");
    x.Salvar();
  }
  // With VigiaServicos.dat now in the same folder, closing removes Conexao and Restart, leaves
  // ActiveMQ as it was and still updates the position, from 120 to 5.
  GravarFechamento(arquivo, r, 5, 6);
  ArquivoIni depois(arquivo);
  EXPECT_FALSE(depois.ExisteSecao("Conexao"));
  EXPECT_FALSE(depois.ExisteSecao("Restart"));
  EXPECT_EQ(depois.LerTexto("ActiveMQ", "IP"), "127.0.0.9");
  EXPECT_EQ(depois.LerInteiro("POSICIONAMENTO", "TOP"), 5);
}

TEST_F(PainelArquivoTest, ConfiguracaoLidaSemNadaGravado) {
  const auto padrao = LerConfigPainel(arquivo);
  EXPECT_FALSE(fs::exists(arquivo)) << "the window never writes its broker settings";
  // With no stored position, -1 comes back in place of a coordinate.
  EXPECT_EQ(padrao.Esquerda, -1);
  EXPECT_EQ(padrao.Identificador, "GerenciadorServicoApp");
  EXPECT_EQ(padrao.Ip, "127.0.0.1");
  EXPECT_EQ(padrao.Porta, 61613);
  EXPECT_EQ(padrao.NivelLogBroker, stDebug);
  EXPECT_EQ(padrao.UsuariosSupervisao, std::vector<std::string>{"supervisao"});
  EXPECT_EQ(padrao.UsuariosConfiguracao,
            (std::vector<std::string>{"tunel", "portas", "gravador", "historico", "processos", "aplicacao"}));

  ArquivoIni ini(arquivo);
  ini.GravarTexto("ActiveMQ", "LogLevel", "stError");
  // The space after the comma is deliberate: names are trimmed when the list is split, so the
  // second must be read as "operador", without a leading blank.
  ini.GravarTexto("ActiveMQ", "UsuariosSupervisao", "supervisao, operador");
  ini.GravarInteiro("POSICIONAMENTO", "LEFT", 10);
  ini.Salvar();
  const auto lida = LerConfigPainel(arquivo);
  EXPECT_EQ(lida.NivelLogBroker, stError);
  EXPECT_EQ(lida.UsuariosSupervisao, (std::vector<std::string>{"supervisao", "operador"}));
  EXPECT_EQ(lida.Esquerda, 10);
}

}  // namespace
