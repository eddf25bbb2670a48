// A LeitorLogs run over a fixture folder (one plain day log, one archived day) against a real
// database: history rows rebuilt once, the command file written; the refusal beside the store;
// cancel.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>

#include "ferramentas/leitorlogs/reprocessamento.h"
#include "plataforma/base/datahora.h"
#include "tests/ferramentas/leitorlogs/fixtura.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/banco_sql.h"
#include "tests/suporte/espera.h"

extern char** environ;
using namespace leitorlogs;
using namespace fixtura;
namespace fs = std::filesystem;
namespace bd = plataforma::bd;
using plataforma::CodificarDataHora;

namespace {

// One day's history download, as the tunnel logs it: request, two frames, end.
std::vector<std::string> DiaComBaixa(int dia, const std::string& trajeto) {
  const std::string b = std::string("[\x08", 2) + Be(trajeto.size(), 2) + trajeto;
  const double t = CodificarDataHora(2026, 12, dia, 11, 0, 0);
  const double s = 1.0 / 86400;
  return {Linha(t, false, 1, 0, 4, 1, 1, "6B080000"), Linha(t + s, true, 0, 1, 20, 1, 1, Hex(b.substr(0, 20))),
          Linha(t + 2 * s, true, 0, 1, b.size() - 20, 1, 1, Hex(b.substr(20))),
          Linha(t + 3 * s, true, 0, 1, 2, 1, 1, "5B5B")};
}

std::string Trajeto(int dia) {
  return PontoLongo(26, 12, dia, 13, 0, 0, -1400000, -1300000, 40) +
         PontoLongo(26, 12, dia, 13, 0, 30, -1400600, -1300600, 42);
}

class Reprocessamento : public ::testing::Test {
protected:
  void SetUp() override {
    logs = teste::PastaTemporaria("leitorlogs_execucao");
    bd::ParametrosConexao p;
    p.Banco = teste::NovoBancoEmbarcado("leitorlogs_exec").string();
    banco = std::make_unique<bd::TBancoDados>(p);
    teste::Executar(*banco, "INSERT INTO EMPRESAS (CODIGO) VALUES (1)");
    teste::Executar(*banco, "INSERT INTO VEICULOS (CODIGO, CODIGOEMPRESA, IDENTIFICADOR) VALUES (10, 1, 'CAM-10')");
    teste::Executar(*banco, "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE) VALUES (20, 'N0000001')");
    teste::Executar(*banco,
                    "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                    "DATAHORA_ATIVACAO, REMOVIDO, CODIGOAVLS) VALUES (1, 10, 20, '01.12.2026 00:00:00', 'F', 0)");
    for (const char* sql : {
             "INSERT INTO MACROS (CODIGO, VERSAO, CRC) VALUES (1, 7, 99)",
             "INSERT INTO MACROS_ARVORE (CODIGO, CODIGO_MACRO, TIPO, POSICAO, APAGADO) VALUES (50, 1, 'F', '05', 'F')",
         })
      teste::Executar(*banco, sql);
    ferramentas = std::make_unique<bd::TBancoDados>(fixtura::ComoFerramentas(p));  // the reprocessing's
    const fs::path u = logs / "N0000001";
    // Day 17: a history download, a macro and an alarm event.
    auto dia17 = DiaComBaixa(17, Trajeto(17));
    const std::string macro = Macro(1, 30, 5000, 5, {});
    const std::string r = RegistroAlarme(33, 13, 40, 0, 7000, {250});
    const std::string alarme = std::string("[\x67", 2) + Be(r.size(), 2) + r;
    dia17.push_back(Linha(CodificarDataHora(2026, 12, 17, 10, 30, 0), true, 0, 1, macro.size(), 1, 1, Hex(macro)));
    dia17.push_back(Linha(CodificarDataHora(2026, 12, 17, 10, 40, 0), true, 0, 1, alarme.size(), 1, 1, Hex(alarme)));
    Gravar(u / "avl_N0000001_261217.log", dia17);
    // Day 16 only archived.
    const fs::path fonte = logs / "fonte";
    Gravar(fonte / "avl_N0000001_261216.log", DiaComBaixa(16, Trajeto(16)));
    std::vector<std::string> a = {"7z", "a", "-bd", (u / "bkp_avl_N0000001_261216.7z").string(),
                                  "avl_N0000001_261216.log"};
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_addopen(&acoes, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&acoes, fonte.c_str());
    pid_t pid;
    ASSERT_EQ(posix_spawnp(&pid, "7z", &acoes, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&acoes);
    int st;
    waitpid(pid, &st, 0);
    fs::remove_all(fonte);
  }
  TParametrosExecucao Parametros() {
    TParametrosExecucao p;
    p.CaminhoLogs = logs;
    p.DataInicio = CodificarDataHora(2026, 12, 16);
    p.DataFim = CodificarDataHora(2026, 12, 17, 23, 59, 59);
    p.Arquivos = {"N0000001", "..", "N0000009"};
    p.TiposPacote = TiposDoNome("Histórico");
    p.HodometroMetros = true;
    p.ExecutarScript = true;
    return p;
  }
  TEventosExecucao Eventos(bool gravadorRodando = false) {
    TEventosExecucao e;
    e.Log = [this](const std::string& s) { linhas.push_back(s); };
    e.Geral = [this](int v, int, const std::string&) {
      if (v >= 0) geral = v;
    };
    e.RetornaFusoServidor = [](const std::string&, int32_t, int32_t, double, int) { return -3; };
    e.ServicoGravadorEmExecucao = [gravadorRodando] { return gravadorRodando; };
    e.Agora = [] { return CodificarDataHora(2026, 12, 18, 9, 30, 0); };
    return e;
  }
  bool Logou(const std::string& t) const {
    for (auto& l : linhas)
      if (l.find(t) != std::string::npos) return true;
    return false;
  }
  fs::path logs;
  std::unique_ptr<bd::TBancoDados> banco, ferramentas;
  std::vector<std::string> linhas;
  int geral = -1;
};

TEST_F(Reprocessamento, ProcessarReconstroiHistoricoDosDiasDoPeriodoUmaVez) {
  {
    auto p = Parametros();
    p.TiposPacote.clear();
    for (auto n : {"Macro", "Histórico", "Eventos (Alarmes)", "Telemetria"})
      for (auto& t : TiposDoNome(n)) p.TiposPacote.push_back(t);
    TReprocessamento r(*ferramentas, p, Eventos());
    ASSERT_TRUE(r.Executar());
    EXPECT_EQ(r.TotalProcessados(), 6);  // 4 points, 1 macro, 1 alarm
    std::vector<std::string> nomes;
    for (auto& f : r.ArquivosGerados()) nomes.push_back(f.filename().string());
    EXPECT_EQ(nomes, (std::vector<std::string>{"ComandosMacros_N0000001_261218_0930.sql",
                                               "ComandosHistoricos_N0000001_261218_0930.sql",
                                               "AlarmesTempoReal_N0000001_261218_0930.sql"}));
  }
  EXPECT_EQ(teste::Contar(*banco, "SELECT COUNT(*) FROM TABELAS_REPOSITORIO WHERE DATAHORA = '17.12.2026 10:30:00'"),
            1);
  EXPECT_EQ(teste::Contar(*banco, "SELECT COUNT(*) FROM ALARMES_TEMPOREAL WHERE DATAHORA = '17.12.2026 10:40:00'"), 1);
  EXPECT_EQ(geral, 3);
  EXPECT_TRUE(fs::exists(logs / "N0000001" / "avl_N0000001_261216.log"));
  EXPECT_EQ(teste::Contar(*banco,
                          "SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO WHERE CODIGOVEICULO = 10 AND "
                          "CODIGODISPOSITIVO = 20 AND CODIGO_PENDENCIA = 999"),
            4);
  EXPECT_EQ(teste::Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO WHERE DATAHORA = '16.12.2026 10:00:30'"),
            1);
  EXPECT_TRUE(Logou("Pasta de dispositivo recusada: .."));
  EXPECT_TRUE(Logou("Dispositivo não encontrado, verifique o cadastro [N0000009]"));
  // A second run finds every point stored.
  TReprocessamento r2(*ferramentas, Parametros(), Eventos());
  ASSERT_TRUE(r2.Executar());
  EXPECT_EQ(r2.TotalProcessados(), 0);
  EXPECT_EQ(teste::Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO"), 4);
  EXPECT_EQ(teste::Contar(*banco, "SELECT COUNT(*) FROM TABELAS_REPOSITORIO"), 1);
  EXPECT_EQ(teste::Contar(*banco, "SELECT COUNT(*) FROM ALARMES_TEMPOREAL"), 1);
}

TEST_F(Reprocessamento, RecusadoAoLadoDoGravadorECanceladoNadaGrava) {
  {
    TReprocessamento r(*ferramentas, Parametros(), Eventos(true));
    EXPECT_FALSE(r.Executar());
    EXPECT_TRUE(Logou("Processo não realizado, serviço DBDispositivo em execução!"));
  }
  {
    TReprocessamento r(*ferramentas, Parametros(), Eventos());
    r.Cancelar = true;
    EXPECT_TRUE(r.Executar());
    EXPECT_EQ(r.TotalProcessados(), 0);
  }
  EXPECT_EQ(teste::Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_HISTORICO"), 0);
  EXPECT_FALSE(fs::exists(logs / "N0000001" / "avl_N0000001_261216.log"));
}

TEST_F(Reprocessamento, RegistroJanelasFusoEHodometro) {
  auto p = Parametros();
  TReprocessamento r(*ferramentas, p, Eventos());
  double dia = 0;
  EXPECT_TRUE(r.LogEstaDentroDoPeriodo("N0000001", "avl_N0000001_261217.log", dia));
  EXPECT_EQ(dia, CodificarDataHora(2026, 12, 17));
  EXPECT_FALSE(r.LogEstaDentroDoPeriodo("N0000001", "avl_N0000001_261215.log", dia));
  EXPECT_FALSE(r.LogEstaDentroDoPeriodo("N0000001", "avl_N0000001proc_261217.log", dia));
  EXPECT_FALSE(r.LogEstaDentroDoPeriodo("N0000001", "avl_N0000001_26121x.log", dia));
  EXPECT_TRUE(r.EstaNoPeriodo(0, CodificarDataHora(2026, 12, 17, 23, 59, 59)));
  EXPECT_FALSE(r.EstaNoPeriodo(0, CodificarDataHora(2026, 12, 18)));
  auto* v = r.BuscarVeiculo("N0000001", CodificarDataHora(2026, 12, 17));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->CodigoVeiculo, 10);
  EXPECT_EQ(r.BuscarVeiculo("N0000001", CodificarDataHora(2026, 11, 30)), nullptr);
  // No registration: the default offset; one without an operation: 0.
  EXPECT_EQ(r.FusoHorario("N0000009", CodificarDataHora(2026, 12, 17)), 3);
  TVeiculo k;
  k.FatorCalibragem = 2;
  k.PulsosAcumulados = 1000;
  k.Hodometro = 5;
  EXPECT_EQ(r.CalcularHodometro(k, 3000), 1005000);
  k.FatorCalibragem = 0;
  EXPECT_EQ(r.CalcularHodometro(k, 3000), 0);
  EXPECT_TRUE(Logou("FatorK não definido!"));
  k.HodometroCalibrado = "T";
  EXPECT_EQ(r.CalcularHodometro(k, 3000), 3000);
}

}  // namespace

namespace {
TEST(ServicoGravador, TabelaDeServicosESeuPrograma) {
  const fs::path pasta = teste::PastaTemporaria("leitorlogs_servicos");
  // Not in the table (or no table): counted as running.
  EXPECT_TRUE(ServicoGravadorEmExecucao(pasta / "nao_existe.dat"));
  // Listed, its program not running, then running.
  // A program of a name of the test's own (a copy of sleep), which no other process of the machine
  // runs, so that "not running" is certain once it is gone.
  const fs::path programa = pasta / "dormeservteste";
  fs::copy_file("/usr/bin/sleep", programa, fs::copy_options::overwrite_existing);
  fs::permissions(programa, fs::perms::owner_all);
  const fs::path tabela = pasta / "Servicos.dat";
  std::ofstream(tabela) << "[PalvoxDBDispositivos]\nExecutavel=" << programa.string()
                        << "\nPastaConfig=" << pasta.string() << "\n";
  EXPECT_FALSE(ServicoGravadorEmExecucao(tabela));
  std::vector<std::string> a = {programa.string(), "30"};
  std::vector<char*> argv;
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  pid_t pid;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
  EXPECT_TRUE(teste::Esperar([&] { return ServicoGravadorEmExecucao(tabela); }, std::chrono::seconds(10)));
  kill(pid, SIGKILL);
  int st;
  waitpid(pid, &st, 0);
  EXPECT_FALSE(ServicoGravadorEmExecucao(tabela));
}
}  // namespace
