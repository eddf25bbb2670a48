// The watchdog as a daemon on a private broker, over test programs installed under the system
// programs' names.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "plataforma/servico/arquivos.h"
#include "componentes/Utils/ServiceManager.h"
#include <cmath>
#include "plataforma/base/fuso.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/ouvinte_mudo.h"
#include "tests/suporte/programa_servidor.h"
#include "tests/supervisao/instalacao.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/tls.h"

namespace {

using namespace teste_supervisao;
using namespace teste_msg;
using plataforma::config::ArquivoIni;

Caixa* gCaixa = nullptr;
class TGravador : public TProcessarSolicitacoes {
public:
  using TProcessarSolicitacoes::TProcessarSolicitacoes;

protected:
  void ProcessarRespostaComando() override {
    if (gCaixa) gCaixa->Guardar({Funcao(), Sender(), Mensagem(), UsuarioBroker(), Identificador()});
  }
};

// A name service that takes connections and never answers.
using teste::OuvinteMudo;

// The broker has the destination rights: the watchdog and the services window's stand-in run as
// the supervision's user, the store's as the store's, and the broker refuses them nothing.
class VigiaTest : public teste::SuiteComBroker<VigiaTest> {
public:
  static constexpr bool kDireitosBroker = true;

protected:
  void SetUp() override {
    recusasAntes = Broker().Recusas().size();
    plataforma::config::DefinirPastaPrograma(inst.Pasta());
    gCaixa = &caixa;
    avl = inst.Instalar("PalvoxAVLQuorel", "PortaAVL");
    dbd = inst.Instalar("PalvoxDBDispositivos", "GravadorDispositivos");
    pastaVigia = inst.Pasta() / "Vigia";
    std::filesystem::create_directories(pastaVigia);
    ArquivoIni dat(pastaVigia / "VigiaServicos.dat");
    teste::GravarActiveMQ(dat, Broker().ArquivoCredenciais("supervisao"), Broker().Porta());
    dat.GravarTexto("ActiveMQ", "IP", "127.0.0.1");
    dat.GravarTexto("Servicos", "Tabela", inst.Tabela().string());
    dat.GravarInteiro("Vigia", "EsperaInicial", 0);
    dat.GravarInteiro("Vigia", "PausaInicioServico", 100);
    dat.GravarInteiro("Vigia", "PrimeiraVerificacaoNomes", 3600);
    dat.GravarTexto("Conexao", "ZORO", "1");
    dat.GravarTexto("Conexao", "DBD", "1");
    dat.Salvar();
  }
  void TearDown() override {
    vigia.Parar(SIGTERM);
    gCaixa = nullptr;
    EXPECT_EQ(Broker().Recusas(recusasAntes), std::vector<std::string>{});
  }

  // A broker program of the test on the private broker, as `usuario`.
  std::unique_ptr<Programa> NovoPrograma(const std::string& aplicacao, const std::string& usuario) {
    auto p =
        std::make_unique<Programa>(inst.Pasta(), aplicacao, Unico(aplicacao), ClasseProcessarSolicitacoes<TGravador>(),
                                   &laco.Io(), TOpcoesGerente{}, usuario, Broker().Porta());
    const auto cred = Broker().Credenciais(usuario);
    p->cfg.Login = cred.login;
    p->cfg.Senha = cred.senha;
    p->Iniciar();
    EXPECT_TRUE(teste::Esperar([&] { return p->gerente.GerenciamentoIniciado(); }));
    return p;
  }
  // The watchdog's reader is subscribed once a read request is answered: asked again until it is.
  bool AguardarVigiaOuvindo(Programa& remetente) {
    return teste::Esperar(
        [&] {
          const size_t n = caixa.Contar("SetarServidorLigado");
          remetente.gerente.Canal().SolicitarInformacao("", "GerenciadorServicoService", "SetarServidorLigado",
                                                        std::string());
          return caixa.Aguardar("SetarServidorLigado", n + 1, 500ms);
        },
        30s, 1ms);
  }
  std::string LogVigia() { return LerLogs(pastaVigia / "Logs" / "Quorel"); }
  void IniciarVigia() { vigia.Iniciar(VIGIA_SERVICOS, pastaVigia); }

  size_t recusasAntes = 0;
  Instalacao inst{"vigia"};
  std::filesystem::path avl, dbd, pastaVigia;
  Caixa caixa;
  LacoPrincipal laco;
  teste::ProgramaFilho vigia;
};

TEST_F(VigiaTest, ProgramaMortoComKillVoltaEmSegundos) {
  IniciarVigia();
  ASSERT_TRUE(Instalacao::AguardarEstado("PortaAVL", avl, 4));
  pid_t antes = 0;
  ASSERT_TRUE(teste::Esperar([&] { return (antes = plataforma::servico::detalhe::LerPid(avl / "PortaAVL.pid")) > 0; }));
  ::kill(antes, SIGKILL);
  EXPECT_TRUE(teste::Esperar(
      [&] {
        return Instalacao::Estado("PortaAVL", avl) == 4 &&
               plataforma::servico::detalhe::LerPid(avl / "PortaAVL.pid") != antes;
      },
      10s));
}

TEST_F(VigiaTest, HabilitarServicosSoDaSupervisao) {
  auto janela = NovoPrograma("GerenciadorServicoApp", "supervisao");
  IniciarVigia();
  ASSERT_TRUE(Instalacao::AguardarEstado("PortaAVL", avl, 4));
  ASSERT_TRUE(Instalacao::AguardarEstado("GravadorDispositivos", dbd, 4));
  ASSERT_TRUE(caixa.Aguardar("SetarServidorLigado", 1)) << "the first pass broadcasts";

  // From a servers' user: one log line, nothing changes.
  auto norvale = NovoPrograma("Teste", "norvale");
  ASSERT_TRUE(AguardarVigiaOuvindo(*norvale));
  norvale->gerente.Canal().SolicitarInformacao("", "GerenciadorServicoService", "HabilitarServicos",
                                               std::vector<std::string>{"Tunel"}, {contrato::Variant(true)});
  EXPECT_TRUE(AguardarLog(pastaVigia / "Logs" / "Quorel", "[HabilitarServicos] vinda de", 1));
  // The read request that follows on the same connection is the barrier: once it is answered,
  // the refused one has been handled.
  const size_t ligados = caixa.Contar("SetarServidorLigado");
  norvale->gerente.Canal().SolicitarInformacao("", "GerenciadorServicoService", "SetarServidorLigado", std::string());
  ASSERT_TRUE(caixa.Aguardar("SetarServidorLigado", ligados + 1));
  EXPECT_EQ(ArquivoIni(pastaVigia / "VigiaServicos.dat").LerTexto("Conexao", "ZORO"), "1");
  EXPECT_EQ(Instalacao::Estado("PortaAVL", avl), 4);
  EXPECT_EQ(ContarOcorrencias(LogVigia(), "recusada: usuário do ActiveMQ [norvale]"), 1u);

  // From the supervision's user: the flags change, are saved and broadcast.
  const size_t disponiveis = caixa.Contar("LerServicosDisponiveis");
  auto& supervisao = janela;  // the services window, as the supervision's user
  supervisao->gerente.Canal().SolicitarInformacao("", "GerenciadorServicoService", "HabilitarServicos",
                                                  std::vector<std::string>{"Tunel"}, {contrato::Variant(true)});
  EXPECT_TRUE(Instalacao::AguardarEstado("PortaAVL", avl, 1));
  EXPECT_TRUE(Instalacao::AguardarEstado("GravadorDispositivos", dbd, 1));
  ArquivoIni dat(pastaVigia / "VigiaServicos.dat");
  EXPECT_EQ(dat.LerTexto("Conexao", "TUNEL"), "1");
  for (const char* chave : {"ZORO", "DBD", "DBC", "BUS", "PROC"})
    EXPECT_EQ(dat.LerTexto("Conexao", chave), "0") << chave;
  ASSERT_TRUE(caixa.Aguardar("SetarServidorLigado", ligados + 2));
  ASSERT_TRUE(caixa.Aguardar("LerServicosDisponiveis", disponiveis + 1));
  const auto itens = caixa.Itens();
  std::string ultimo;
  for (const auto& i : itens)
    if (i.Funcao == "SetarServidorLigado") ultimo = i.Mensagem;
  const auto j = nlohmann::json::parse(ultimo);
  EXPECT_TRUE(j["Tunel"].get<bool>());
  EXPECT_FALSE(j["ZORO"].get<bool>());
}

TEST_F(VigiaTest, ServidorDeNomesMudoCustaUmTempoLimiteEOCicloSegue) {
  OuvinteMudo mudo;
  ArquivoIni dat(pastaVigia / "VigiaServicos.dat");
  dat.GravarInteiro("ServidorNomes", "Porta", mudo.Porta());
  dat.GravarInteiro("ServidorNomes", "TempoLimite", 1);
  dat.GravarInteiro("Vigia", "PrimeiraVerificacaoNomes", 0);
  dat.Salvar();
  IniciarVigia();
  ASSERT_TRUE(AguardarLog(pastaVigia / "Logs" / "Quorel",
                          "TratarServidorNomes - Servidor de nomes não disponível - Re-iniciando Serviço", 1, 15s));
  // The execution step comes after the name service's in the same pass.
  EXPECT_TRUE(Instalacao::AguardarEstado("PortaAVL", avl, 4, 10s));
  EXPECT_TRUE(AguardarLog(pastaVigia / "Logs" / "Quorel",
                          "TratarServidorNomes - Desabilitando Serviço -> ServidorNomes.exe", 2, 10s))
      << "tried again on the next pass";
}

TEST_F(VigiaTest, ConfiguracoesGeraisConferidasAntesDeGravar) {
  auto supervisao = NovoPrograma("GerenciadorServicoApp", "supervisao");  // the services window
  auto loja = NovoPrograma("DBDispositivos", "gravador");
  IniciarVigia();
  ASSERT_TRUE(Instalacao::AguardarEstado("PortaAVL", avl, 4));
  ASSERT_TRUE(AguardarVigiaOuvindo(*supervisao));
  auto enviar = [&](int porta, const std::string& host) {
    supervisao->gerente.Canal().SolicitarInformacao(
        "", "GerenciadorServicoService", "InformarConfiguracoesGerais",
        std::vector<std::string>{"Log", "HostAMQ", "PortaAMQ", "LogAMQ", "Replicado"},
        {contrato::Variant(int32_t{1}), contrato::Variant(host), contrato::Variant(int32_t(porta)),
         contrato::Variant(int32_t{2}), contrato::Variant(true)});
  };
  struct Caso {
    int porta;
    std::string host;
  } recusados[] = {{70000, "127.0.0.1"}, {0, "127.0.0.1"}, {61613, "127.0.0.1\r\n[Log]"}, {61613, ""}};
  size_t n = 0;
  for (const auto& c : recusados) {
    enviar(c.porta, c.host);
    EXPECT_TRUE(AguardarLog(pastaVigia / "Logs" / "Quorel", "[InformarConfiguracoesGerais] vinda de", ++n, 10s))
        << c.porta << " " << c.host;
  }
  EXPECT_FALSE(ArquivoIni(avl / "PortaAVL.dat").ExisteSecao("Log")) << "nothing written for a refused value";

  enviar(61613, "127.0.0.1");
  ASSERT_TRUE(caixa.Aguardar("LerConfiguracoesGerais", 1)) << "the store is asked for its settings";
  for (const auto& [pasta, arquivo, secao] : {std::tuple{avl, "PortaAVL.dat", "CONFIGURACAO"},
                                              std::tuple{dbd, "GravadorDispositivos.dat", "Configuracoes"}}) {
    ArquivoIni ini(pasta / arquivo);
    EXPECT_EQ(ini.LerTexto("Log", "Level"), "stError") << arquivo;
    EXPECT_EQ(ini.LerTexto("ActiveMQ", "LogLevel"), "stDebug") << arquivo;
    EXPECT_EQ(ini.LerTexto("ActiveMQ", "Porta"), "61613") << arquivo;
    EXPECT_EQ(ini.LerTexto(secao, "Replicado"), "1") << arquivo;
  }
  ASSERT_TRUE(caixa.Aguardar("InformarConfiguracoesGerais", 1)) << "the store's topic is told";
}

TEST_F(VigiaTest, ReinicioAgendadoPelaJanelaNaOrdemDasTabelas) {
  // The watchdog's clock is its zone's (the frame's default zone, as its settings leave it).
  plataforma::DefinirFusoHorario(plataforma::kFusoHorarioPadrao);
  const TDateTime agora = plataforma::Agora();
  const double hora = agora - std::floor(agora);
  if (hora < 2.0 / 1440 || hora > 1 - 2.0 / 1440) GTEST_SKIP() << "too close to midnight";
  {
    // Stored yesterday's day before: the first date a restart may run is yesterday.
    ArquivoIni dat(pastaVigia / "VigiaServicos.dat");
    dat.GravarTexto("RESTART", "DATAHORA", plataforma::FormatarDataHora("dd/mm/yyyy", agora - 2));
    dat.Salvar();
  }
  auto painel = NovoPrograma("GerenciadorServicoApp", "supervisao");  // the services window
  IniciarVigia();
  ASSERT_TRUE(Instalacao::AguardarEstado("PortaAVL", avl, 4));
  ASSERT_TRUE(Instalacao::AguardarEstado("GravadorDispositivos", dbd, 4));
  ASSERT_TRUE(AguardarVigiaOuvindo(*painel));
  pid_t pidAvl = 0;
  ASSERT_TRUE(
      teste::Esperar([&] { return (pidAvl = plataforma::servico::detalhe::LerPid(avl / "PortaAVL.pid")) > 0; }));

  static const char* const kDias[] = {"Domingo", "Segunda", "Terca", "Quarta", "Quinta", "Sexta", "Sabado"};
  std::vector<std::string> nomes{"AVL", "DBDispositivos",
                                 std::string("DiasSemana.") + kDias[plataforma::DiaDaSemana(agora) - 1]};
  painel->gerente.Canal().SolicitarInformacao(
      "", "GerenciadorServicoService", "InformarReiniciarServicos", nomes,
      {contrato::Variant(true), contrato::Variant(true), contrato::Variant(hora - 1.0 / 1440)});
  ASSERT_TRUE(AguardarLog(pastaVigia / "Logs" / "Quorel", "Agendando próxima verificação", 1, 30s));
  const std::string log = LogVigia();
  const auto pos = [&](const std::string& t) { return log.find(t); };
  ASSERT_NE(pos("Desabilitando Serviço -> PortaAVL.exe"), std::string::npos);
  EXPECT_LT(pos("Desabilitando Serviço -> PortaAVL.exe"), pos("Desabilitando Serviço -> GravadorDispositivos.exe"));
  EXPECT_LT(pos("Desabilitando Serviço -> GravadorDispositivos.exe"), pos("Sleep 5000"));
  EXPECT_LT(pos("Sleep 5000"), pos("Habilitando Serviço -> GravadorDispositivos.exe"));
  EXPECT_LT(pos("Habilitando Serviço -> GravadorDispositivos.exe"), pos("Habilitando Serviço -> PortaAVL.exe"));
  // The day is stored just after that line is logged.
  const auto dataGravada = [&] { return ArquivoIni(pastaVigia / "VigiaServicos.dat").LerTexto("RESTART", "DATAHORA"); };
  EXPECT_TRUE(teste::Esperar([&] { return dataGravada() == plataforma::FormatarDataHora("dd/mm/yyyy", agora); }, 30s))
      << dataGravada();
  EXPECT_TRUE(Instalacao::AguardarEstado("PortaAVL", avl, 4));
  EXPECT_NE(plataforma::servico::detalhe::LerPid(avl / "PortaAVL.pid"), pidAvl);
  EXPECT_TRUE(caixa.Aguardar("LerRestartServicos", 2)) << "the new date is broadcast";
}

TEST_F(VigiaTest, ServidorDeNomesMortoReiniciadoPeloVigia) {
  const int porta = teste::PortaLivre();
  const auto pastaNomes = inst.Pasta() / "Nomes";
  std::filesystem::create_directories(pastaNomes);
  {
    ArquivoIni dat(pastaNomes / "ServidorNomes.dat");
    dat.GravarInteiro("Servidor", "Porta", porta);
    teste::GravarTlsServidor(dat);
    dat.Salvar();
    ArquivoIni tabela(inst.Tabela());
    tabela.GravarTexto("PalvoxServidorNomes", "Executavel", SERVIDOR_NOMES);
    tabela.GravarTexto("PalvoxServidorNomes", "PastaConfig", pastaNomes.string());
    tabela.Salvar();
    ArquivoIni vigiaDat(pastaVigia / "VigiaServicos.dat");
    vigiaDat.GravarInteiro("ServidorNomes", "Porta", porta);
    vigiaDat.GravarTexto("ServidorNomes", "CertificadoServidor", teste::ParTlsTeste().Impressao);
    vigiaDat.GravarInteiro("ServidorNomes", "TempoLimite", 2);
    vigiaDat.GravarInteiro("Vigia", "PrimeiraVerificacaoNomes", 0);
    vigiaDat.GravarInteiro("Vigia", "IntervaloVerificacaoNomes", 1);
    vigiaDat.Salvar();
  }
  supervisao::TServiceManager sm;
  ASSERT_TRUE(sm.Connect("", inst.Tabela().string()));
  ASSERT_TRUE(sm.OpenServiceConnection("PalvoxServidorNomes") && sm.StartService());
  IniciarVigia();
  ASSERT_TRUE(Instalacao::AguardarEstado("PortaAVL", avl, 4)) << "the first pass ran";
  pid_t pid = 0;
  ASSERT_TRUE(teste::Esperar(
      [&] { return (pid = plataforma::servico::detalhe::LerPid(pastaNomes / "ServidorNomes.pid")) > 0; }));
  EXPECT_EQ(ContarOcorrencias(LogVigia(), "Servidor de nomes não disponível"), 0u) << "it answered";
  ::kill(pid, SIGKILL);
  EXPECT_TRUE(AguardarLog(pastaVigia / "Logs" / "Quorel",
                          "TratarServidorNomes - Servidor de nomes não disponível - Re-iniciando Serviço", 1, 20s));
  EXPECT_TRUE(teste::Esperar(
      [&] {
        const pid_t agora = plataforma::servico::detalhe::LerPid(pastaNomes / "ServidorNomes.pid");
        return agora > 0 && agora != pid && Instalacao::Estado("ServidorNomes", pastaNomes) == 4;
      },
      20s));
  sm.OpenServiceConnection("PalvoxServidorNomes");
  sm.StopService();
  EXPECT_TRUE(Instalacao::AguardarEstado("ServidorNomes", pastaNomes, 1));
}

}  // namespace
