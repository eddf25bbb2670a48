// The memory monitor: its settings rules, its /proc measures and texts, and a program over its
// thread limit stopped by the monitor and started again by the watchdog.
#include <gtest/gtest.h>

#include <signal.h>

#include "plataforma/servico/arquivos.h"
#include "supervisao/MonitorMemoria.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/programa_servidor.h"
#include "tests/supervisao/instalacao.h"
#include "tests/suporte/ambiente.h"

namespace {

using namespace teste_supervisao;
using namespace supervisao;
using plataforma::config::ArquivoIni;

TEST(MonitorMemoriaTextos, MemoriaCpuEVariacao) {
  struct Caso {
    double kb;
    const char* texto;
  } memoria[] = {{456, "000.456"}, {12345, "012.345"}, {0, "000.000"}, {1234567, "1.234.567"}, {456.5, "0456,50"}};
  for (const auto& c : memoria) EXPECT_EQ(TextoMemoria(c.kb), c.texto) << c.kb;
  EXPECT_EQ(TextoCpu(5.5), "05,50%");
  EXPECT_EQ(TextoCpu(12), "12,00%");
  EXPECT_EQ(TextoCpu(200), "200,00%");
  EXPECT_EQ(TextoVariacao(-456), "-000.456");
  EXPECT_EQ(TextoVariacao(12345), "+012.345");
  EXPECT_EQ(NomeServicoDoExecutavel("portaavl.EXE"), "PalvoxAVLQuorel");
  EXPECT_EQ(NomeServicoDoExecutavel("Desconhecido.exe"), "");
}

TEST(MonitorMemoriaMedidas, DoProprioProcesso) {
  auto m = LerMedidaProcesso(::getpid());
  ASSERT_TRUE(m && m->Legivel);
  EXPECT_GE(m->Threads, 1);
  EXPECT_GT(m->WorkingSetKb, 0);
  EXPECT_GT(m->MemVirtKb, 0);
  EXPECT_LT(m->MemVirtKb, m->WorkingSetKb + 1024 * 1024) << "private memory, not reserved address space";
  EXPECT_TRUE(TemposCpu(::getpid()).has_value());
  EXPECT_GT(MemoriaDisponivelKb(), 0);
}

class MonitorMemoriaConfig : public ::testing::Test {
protected:
  void SetUp() override { plataforma::config::DefinirPastaPrograma(pasta); }
  std::filesystem::path pasta = teste::PastaTemporaria("monitor_config");
  std::filesystem::path Dat() { return pasta / "MonitorMemoria.dat"; }
};

TEST_F(MonitorMemoriaConfig, PrimeiroTickGravaOsPadroes) {
  ArquivoIni ini(Dat());
  ini.GravarTexto("Servidores", "Servidor_0", "PortaAVL.exe");
  ini.GravarInteiro("Servidores", "Total", 0);
  ini.Salvar();
  TNorvaleMonitorMemoria m(pasta);
  m.Tick();
  ArquivoIni depois(Dat());
  EXPECT_EQ(depois.LerTexto("Config", "TempoVerificacao"), "1");
  EXPECT_EQ(depois.LerTexto("Servidores", "Total"), "0");
  EXPECT_EQ(depois.LerTexto("Servidores", "Servidor_0"), "PortaAVL.exe");
  EXPECT_EQ(depois.LerTexto("Servidores", "MaxThr_0"), "1000");
  EXPECT_EQ(depois.LerTexto("Servidores", "MinMemoriaReinicio_0"), "150000");
  EXPECT_NE(teste_msg::LerLogs(pasta / "Logs" / "MonitorMemoria").find("Memória livre: "), std::string::npos)
      << "checked at once";
}

TEST_F(MonitorMemoriaConfig, LimitesCorrigidosNoArquivo) {
  ArquivoIni ini(Dat());
  ini.GravarInteiro("Config", "TempoVerificacao", 0);
  ini.GravarInteiro("Servidores", "Total", 4);
  struct Entrada {
    const char* servidor;
    long long maxThr, minMem;
    const char *maxEsperado, *minEsperado;
  } entradas[] = {
      {"PortaAVL.exe", 50, 80000, "-1", "100000"},
      {"PortaCAN.exe", 5000, 900000, "1000", "750000"},
      {"PortaRFID.exe", 150, 200000, "150", "200000"},
      {"Desconhecido.exe", 50, 150000, "50", "150000"},  // no service: its MaxThr is not written back
      {"PortaTeclado.exe", -1, 100000, "-1", "100000"},
  };
  for (size_t i = 0; i < std::size(entradas); ++i) {
    ini.GravarTexto("Servidores", "Servidor_" + std::to_string(i), entradas[i].servidor);
    ini.GravarInteiro("Servidores", "MaxThr_" + std::to_string(i), entradas[i].maxThr);
    ini.GravarInteiro("Servidores", "MinMemoriaReinicio_" + std::to_string(i), entradas[i].minMem);
  }
  ini.Salvar();
  TNorvaleMonitorMemoria m(pasta);
  m.Tick();
  ArquivoIni depois(Dat());
  for (size_t i = 0; i < std::size(entradas); ++i) {
    EXPECT_EQ(depois.LerTexto("Servidores", "MaxThr_" + std::to_string(i)), entradas[i].maxEsperado) << i;
    EXPECT_EQ(depois.LerTexto("Servidores", "MinMemoriaReinicio_" + std::to_string(i)), entradas[i].minEsperado) << i;
  }
  EXPECT_EQ(m.Processos().size(), 5u) << "entries 0 to Total";
  EXPECT_EQ(m.Processos().at("portaavl.exe").MaxThr, -1);
}

// The watchdog starts the monitor (listed in the table) and the program; the monitor stops the
// program at its thread limit; the watchdog starts it again.
class MonitorMemoriaVigia : public teste::SuiteComBroker<MonitorMemoriaVigia> {};

TEST_F(MonitorMemoriaVigia, ProgramaNoLimiteDeThreadsParadoEReiniciado) {
  Instalacao inst("monitor_vigia");
  plataforma::config::DefinirPastaPrograma(inst.Pasta());
  const auto serial = inst.Instalar("PalvoxSerialQuorel", "SerialServicesQuorel", 150);
  const auto pastaMonitor = inst.Pasta() / "Monitor";
  std::filesystem::create_directories(pastaMonitor);
  {
    ArquivoIni tabela(inst.Tabela());
    tabela.GravarTexto("NorvaleMonitorMemoria", "Executavel", MONITOR_MEMORIA);
    tabela.GravarTexto("NorvaleMonitorMemoria", "PastaConfig", pastaMonitor.string());
    tabela.Salvar();
    ArquivoIni dat(pastaMonitor / "MonitorMemoria.dat");
    dat.GravarTexto("Servicos", "Tabela", inst.Tabela().string());
    dat.GravarInteiro("Config", "TempoVerificacao", 0);
    dat.GravarInteiro("Servidores", "Total", 0);
    dat.GravarTexto("Servidores", "Servidor_0", "SerialServicesQuorel.exe");
    dat.GravarInteiro("Servidores", "MaxThr_0", 150);
    dat.Salvar();
  }
  const auto pastaVigia = inst.Pasta() / "Vigia";
  std::filesystem::create_directories(pastaVigia);
  {
    ArquivoIni dat(pastaVigia / "VigiaServicos.dat");
    teste::GravarActiveMQ(dat, Broker().ArquivoCredenciais("supervisao"), Broker().Porta());
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarTexto("Servicos", "Tabela", inst.Tabela().string());
    dat.GravarInteiro("Vigia", "EsperaInicial", 0);
    dat.GravarInteiro("Vigia", "PausaInicioServico", 100);
    dat.GravarInteiro("Vigia", "PrimeiraVerificacaoNomes", 3600);
    dat.GravarTexto("Conexao", "SERIAL", "1");
    dat.Salvar();
    ArquivoIni servidores(pastaVigia / "ConfigNorvaleServers.dat");
    servidores.GravarTexto("HABILITADO", "SERIAL", "T");
    servidores.Salvar();
  }
  teste::ProgramaFilho vigia;
  vigia.Iniciar(VIGIA_SERVICOS, pastaVigia);
  ASSERT_TRUE(Instalacao::AguardarEstado("SerialServicesQuorel", serial, 4));
  pid_t primeiro = 0;
  ASSERT_TRUE(teste::Esperar(
      [&] { return (primeiro = plataforma::servico::detalhe::LerPid(serial / "SerialServicesQuorel.pid")) > 0; }));
  ASSERT_TRUE(teste_msg::AguardarLog(pastaMonitor / "Logs" / "MonitorMemoria",
                                     "* * * * Reinicando Serviço <PalvoxSerialQuorel>", 1, 30s));
  EXPECT_TRUE(teste::Esperar(
      [&] {
        const pid_t agora = plataforma::servico::detalhe::LerPid(serial / "SerialServicesQuorel.pid");
        return agora > 0 && agora != primeiro && Instalacao::Estado("SerialServicesQuorel", serial) == 4;
      },
      20s));
  EXPECT_NE(teste_msg::LerLogs(pastaMonitor / "Logs" / "MonitorMemoria").find("SerialServicesQuorel.exe"),
            std::string::npos);
  vigia.Parar(SIGTERM);
  EXPECT_TRUE(Instalacao::AguardarEstado("MonitorMemoria", pastaMonitor, 1, 15s))
      << "the watchdog's stop stops the monitor";
}

}  // namespace
