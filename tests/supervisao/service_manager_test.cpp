// Service control over the table of installed services, on real daemons of the service frame.
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <unistd.h>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/config/pasta_programa.h"
#include "componentes/Utils/ServiceManager.h"
#include "tests/suporte/mensageria.h"
#include "tests/supervisao/instalacao.h"

namespace {

using namespace teste_supervisao;
using supervisao::TGerenciadorServicos;
using supervisao::TServiceManager;

class ServiceManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    plataforma::config::DefinirPastaPrograma(inst.Pasta());
    std::string passo;
    log = CriarLogger("Logs\\Servicos", "log_", passo);
    ASSERT_TRUE(sm.Connect("", inst.Tabela().string()));
  }
  std::string Log() { return teste_msg::LerLogs(inst.Pasta() / "Logs" / "Servicos"); }

  Instalacao inst{"service_manager"};
  TServiceManager sm;
  std::unique_ptr<TNorvaleLogger> log;
};

TEST_F(ServiceManagerTest, SoOsServicosDaTabelaAbremComCaminhosAbsolutos) {
  inst.Instalar("PalvoxAVLQuorel", "PortaAVL");
  plataforma::config::ArquivoIni tabela(inst.Tabela());
  tabela.GravarTexto("Relativo", "Executavel", "bin/PortaAVL");
  tabela.GravarTexto("Relativo", "PastaConfig", "PortaAVL");
  tabela.Salvar();
  EXPECT_TRUE(sm.OpenServiceConnection("PalvoxAVLQuorel"));
  EXPECT_TRUE(sm.OpenServiceConnection("palvoxavlquorel"));
  EXPECT_FALSE(sm.OpenServiceConnection("PalvoxDBClient"));
  EXPECT_EQ(sm.GetStatus(), 0) << "nothing is open after a failed open";
  EXPECT_FALSE(sm.StartService());
  EXPECT_FALSE(sm.OpenServiceConnection("Relativo"));
  TServiceManager remoto;
  EXPECT_FALSE(remoto.Connect("OUTRA-MAQUINA", inst.Tabela().string()));  // refused by name, never reached
  EXPECT_FALSE(remoto.OpenServiceConnection("PalvoxAVLQuorel"));
}

TEST_F(ServiceManagerTest, IniciaConsultaEParaSemEsperar) {
  const auto pasta = inst.Instalar("PalvoxAVLQuorel", "PortaAVL", 0, 2000);
  ASSERT_TRUE(sm.OpenServiceConnection("PalvoxAVLQuorel"));
  EXPECT_TRUE(sm.ServiceStopped());
  ASSERT_TRUE(sm.StartService());
  EXPECT_TRUE(sm.ServiceRunning());
  const auto antes = std::chrono::steady_clock::now();
  ASSERT_TRUE(sm.StopService());
  EXPECT_LT(std::chrono::steady_clock::now() - antes, 1s) << "a stop never waits";
  EXPECT_EQ(sm.GetStatus(), 4) << "the program takes 2 s to end";
  EXPECT_TRUE(Instalacao::AguardarEstado("PortaAVL", pasta, 1));
  EXPECT_FALSE(sm.StopService()) << "nothing to stop";
  sm.CloseServiceConnection();
}

TEST_F(ServiceManagerTest, AParadaEsperaAInstanciaDaPastaDoServicoENaoOutrasComOMesmoNome) {
  // Two copies of one program on two folders: stopping one must not wait for the other.
  // The row names "QuorelMifareServices.exe", which no process bears: a wait on that name would
  // return while the program still drains its stop (700 ms here).
  const auto a = inst.Instalar("PalvoxMifareQuorel", "PortaMifare", 0, 700, "MifareA");
  const auto b = inst.Instalar("OutroMifare", "PortaMifare", 0, 0, "MifareB");
  ASSERT_TRUE(sm.OpenServiceConnection("PalvoxMifareQuorel") && sm.StartService());
  ASSERT_TRUE(sm.OpenServiceConnection("OutroMifare") && sm.StartService());
  TGerenciadorServicos g(sm, {}, {.PausaInicio = 0ms, .PassoEspera = 50ms, .MaximoPassos = 40});
  EXPECT_TRUE(g.TratarServicoRestart("PalvoxMifareQuorel", "QuorelMifareServices.exe", false, log.get()));
  EXPECT_EQ(Instalacao::Estado("PortaMifare", a), 1);
  EXPECT_EQ(Instalacao::Estado("PortaMifare", b), 4);
  EXPECT_EQ(teste_msg::ContarOcorrencias(Log(), "Processo não finalizado"), 0u);
}

TEST_F(ServiceManagerTest, DesabilitarEHabilitarComSuasLinhas) {
  const auto pasta = inst.Instalar("PalvoxDBClient", "PonteCliente", 0, 700);
  TGerenciadorServicos g(sm, {}, {.PausaInicio = 300ms, .PassoEspera = 100ms, .MaximoPassos = 600});
  g.DesabilitarServico("PalvoxDBClient", "PonteCliente.exe", log.get());
  const std::string parado = Log();
  for (int n = 0; n < 5; ++n)
    EXPECT_NE(parado.find(fmt::format("Não parou o Serviço -> PonteCliente.exe - na tentativa número {:02}", n)),
              std::string::npos);
  g.HabilitarServico("PalvoxDBClient", "PonteCliente.exe", log.get());
  EXPECT_EQ(Instalacao::Estado("PonteCliente", pasta), 4);
  EXPECT_NE(Log().find("Iniciando Serviço"), std::string::npos);
  g.DesabilitarServico("PalvoxDBClient", "PonteCliente.exe", log.get(), "TratarServidorNomes - ");
  const std::string texto = Log();
  EXPECT_EQ(Instalacao::Estado("PonteCliente", pasta), 1);
  EXPECT_NE(texto.find("Aguardando processo finalizar - i = 00"), std::string::npos);
  EXPECT_NE(texto.find("TratarServidorNomes - Serviço -> PonteCliente.exe - Parado com sucesso na tentativa número 00"),
            std::string::npos);
  EXPECT_NE(texto.find("TratarServidorNomes - Desabilitando Serviço -> PonteCliente.exe"), std::string::npos);
}

TEST_F(ServiceManagerTest, TodaEsperaTerminaQuandoOProgramaPara) {
  inst.Instalar("PalvoxDBDispositivos", "GravadorDispositivos", 0, 8000);
  const auto avl = inst.Instalar("PalvoxAVLQuorel", "PortaAVL");
  ASSERT_TRUE(sm.OpenServiceConnection("PalvoxDBDispositivos") && sm.StartService());
  sm.CloseServiceConnection();
  std::stop_source parada;
  TGerenciadorServicos g(sm, parada.get_token());
  auto fim = std::async(std::launch::async,
                        [&] { g.DesabilitarServico("PalvoxDBDispositivos", "GravadorDispositivos.exe", log.get()); });
  ASSERT_TRUE(teste::Esperar([&] { return Log().find("Aguardando processo finalizar") != std::string::npos; }));
  parada.request_stop();
  EXPECT_EQ(fim.wait_for(3s), std::future_status::ready) << "the stop wait ignores the program's stop";
  // The 5 s pause before a start ends at once too.
  const auto antes = std::chrono::steady_clock::now();
  g.HabilitarServico("PalvoxAVLQuorel", "PortaAVL.exe", log.get());
  EXPECT_LT(std::chrono::steady_clock::now() - antes, 1s);
  EXPECT_EQ(Instalacao::Estado("PortaAVL", avl), 1) << "nothing starts once the program is stopping";
}

TEST(ProcessoExecutando, PeloNomeDoArquivoSemDiferencaDeCaixaEComOuSemExe) {
  char caminho[4096] = {};
  ASSERT_GT(::readlink("/proc/self/exe", caminho, sizeof caminho - 1), 0);
  const std::string nome = std::filesystem::path(caminho).filename().string();
  std::string maiusculo = nome;
  for (auto& c : maiusculo) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Caso {
    std::string nome;
    bool esperado;
  } casos[] = {
      {nome, true},
      {maiusculo, true},
      {nome + ".exe", true},
      {maiusculo + ".EXE", true},
      {nome + "X", false},
      {"", false},
      {"NenhumProgramaComEsteNome.exe", false},
  };
  for (const auto& c : casos) EXPECT_EQ(supervisao::ProcessoExecutando(c.nome), c.esperado) << c.nome;
}

}  // namespace
