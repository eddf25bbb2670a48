// The durable subscription: acknowledgements only after the work, what a program misses while it
// is down, and what comes again after it stopped with work unfinished. On a private ActiveMQ
// instance, since a durable subscription stays in the broker after the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "plataforma/config/ini.h"
#include "plataforma/stomp/cliente_stomp.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/broker_privado.h"
#include "tests/suporte/espera.h"

using namespace teste_msg;

namespace {

// ---------------------------------------------------------------------------------------------
// The acknowledgement rule, without a broker.

struct CasoConfirmacao {
  const char* nome;
  int mensagens;
  std::vector<int> concluidas;         // completion order (indexes)
  std::vector<std::string> esperados;  // ParaConfirmar after each completion ("" = nothing)
};

// Each done message is acknowledged for itself, once, whatever the order they finish in: one
// still in work holds back no other.
TEST(MensageriaConfirmacao, CadaMensagemConcluidaEConfirmadaUmaVez) {
  const std::vector<CasoConfirmacao> casos = {
      {"em ordem", 3, {0, 1, 2}, {"m0", "m1", "m2"}},
      {"a primeira nao segura as outras", 3, {2, 1, 0}, {"m2", "m1", "m0"}},
      {"buraco no meio", 4, {0, 2, 3, 1}, {"m0", "m2", "m3", "m1"}},
      {"conclusao repetida nao confirma de novo", 2, {1, 1, 0}, {"m1", "", "m0"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TControleConfirmacao controle;
    for (int i = 0; i < c.mensagens; ++i) EXPECT_EQ(controle.Registrar("m" + std::to_string(i)), uint64_t(i));
    for (size_t k = 0; k < c.concluidas.size(); ++k) {
      controle.Concluir(static_cast<uint64_t>(c.concluidas[k]));
      EXPECT_EQ(controle.ParaConfirmar().value_or(""), c.esperados[k]) << "after completion " << k;
      EXPECT_FALSE(controle.ParaConfirmar().has_value()) << "after completion " << k;
    }
    EXPECT_EQ(controle.Pendentes(), 0u);
    EXPECT_FALSE(controle.MaisAntiga().has_value());
  }
}

TEST(MensageriaConfirmacao, OTokenMarcaConcluidaQuandoAUltimaCopiaVai) {
  auto controle = std::make_shared<TControleConfirmacao>();
  auto t0 = std::make_shared<TConclusaoMensagem>(controle, controle->Registrar("a"));
  auto copiaDoTrabalhador = t0;
  t0.reset();  // the handler returned; the worker still has the row
  EXPECT_FALSE(controle->ParaConfirmar().has_value());
  copiaDoTrabalhador.reset();  // committed
  EXPECT_EQ(controle->ParaConfirmar().value_or(""), "a");
}

TEST(MensageriaConfirmacao, FalhaSeguraAConfirmacaoDelaEDasSeguintes) {
  TControleConfirmacao controle;
  for (int i = 0; i < 5; ++i) controle.Registrar("m" + std::to_string(i));
  controle.Concluir(0);
  controle.Concluir(3);  // done, but not taken for acknowledgement yet when m1 fails
  controle.Falhar(1);
  controle.Falhar(0);  // already done: too late to take back, and no effect
  for (uint64_t i = 1; i < 5; ++i) controle.Concluir(i);
  EXPECT_EQ(controle.ParaConfirmar().value_or(""), "m0");
  EXPECT_FALSE(controle.ParaConfirmar().has_value()) << "a message delivered after the failed one was acknowledged";
  EXPECT_TRUE(controle.Falhou());
}

// What a handler sends while it works on a durably delivered message: persistent, and it holds
// the message's acknowledgement until the broker has confirmed it.
TEST(MensageriaConfirmacao, EnvioNoEscopoSeguraAOrigemAteORecibo) {
  auto controle = std::make_shared<TControleConfirmacao>();
  TFilaStomp fila;
  fila.DefinirEscritor(1);
  {
    auto token = std::make_shared<TConclusaoMensagem>(controle, controle->Registrar("origem"));
    TEscopoEnvio escopo(token, true);
    EnfileirarMensagem(fila, nullptr, "", "Destino", "", "F", "{}", false);
  }  // the handler is done with it
  {
    TEscopoEnvio semOrigem(nullptr, false);
    EnfileirarMensagem(fila, nullptr, "", "Destino", "", "G", "{}", false);
  }
  EXPECT_FALSE(controle->ParaConfirmar().has_value()) << "acknowledged before the broker had the forward";
  auto lote = fila.ProximoLote(10, 1 << 20);
  ASSERT_EQ(lote.size(), 2u);
  EXPECT_TRUE(lote[0]->Persistente);
  EXPECT_FALSE(lote[1]->Persistente);
  fila.Reenviar();  // a lost connection: still unconfirmed
  lote.clear();
  EXPECT_FALSE(controle->ParaConfirmar().has_value());
  fila.ProximoLote(10, 1 << 20);
  fila.Confirmar(1);  // the receipt
  EXPECT_EQ(controle->ParaConfirmar().value_or(""), "origem");
}

TEST(MensageriaConfirmacao, EnvioNoEscopoEsperaEscritorEFalhaMarcaAOrigem) {
  auto controle = std::make_shared<TControleConfirmacao>();
  TFilaStomp fila;
  fila.DefinirEsperaDuravel(3s);
  // No writer now; one takes the queue a moment later (a broker reconnection).
  std::jthread escritor([&] {
    std::this_thread::sleep_for(200ms);
    fila.DefinirEscritor(7);
  });
  {
    auto token = std::make_shared<TConclusaoMensagem>(controle, controle->Registrar("a"));
    TEscopoEnvio escopo(token, true);
    EXPECT_NO_THROW(EnfileirarMensagem(fila, nullptr, "", "Destino", "", "F", "{}", false));
  }
  escritor.join();
  EXPECT_EQ(fila.Tamanho(), 1u);
  EXPECT_FALSE(controle->Falhou());

  // No writer will come (the queue was closed): the wait ends, the send fails and the source
  // is never acknowledged.
  fila.RetirarEscritor(7);
  fila.Fechar();
  fila.DefinirEsperaDuravel(100ms);
  {
    auto token = std::make_shared<TConclusaoMensagem>(controle, controle->Registrar("b"));
    TEscopoEnvio escopo(token, true);
    EXPECT_THROW(EnfileirarMensagem(fila, nullptr, "", "Destino", "", "F", "{}", false), EEnvioRecusado);
  }
  fila.ProximoLote(10, 1 << 20);
  fila.Confirmar(1);
  EXPECT_EQ(controle->ParaConfirmar().value_or(""), "a");
  EXPECT_TRUE(controle->Falhou());
  EXPECT_FALSE(controle->ParaConfirmar().has_value());
}

// A send queue that stays full (the broker throttling its producers): the wait ends, the send is
// refused and its source is never acknowledged, so the broker delivers it again; what was queued
// before keeps its own source.
TEST(MensageriaConfirmacao, FilaCheiaRecusaOEnvioEMarcaAOrigem) {
  auto controle = std::make_shared<TControleConfirmacao>();
  TFilaStomp fila(2);
  fila.DefinirEscritor(7);
  fila.DefinirEsperaDuravel(100ms);
  for (const char* id : {"a", "b", "c"}) {
    auto token = std::make_shared<TConclusaoMensagem>(controle, controle->Registrar(id));
    TEscopoEnvio escopo(token, true);
    if (std::string(id) == "c")
      EXPECT_THROW(EnfileirarMensagem(fila, nullptr, "", "Destino", "", "F", "{}", false), EFilaCheia);
    else
      EXPECT_NO_THROW(EnfileirarMensagem(fila, nullptr, "", "Destino", "", "F", "{}", false));
  }
  EXPECT_EQ(fila.Tamanho(), 2u);
  EXPECT_TRUE(controle->Falhou());
  fila.ProximoLote(10, 1 << 20);
  fila.Confirmar(2);  // the receipt of the two queued
  std::vector<std::string> confirmadas;
  while (auto id = controle->ParaConfirmar()) confirmadas.push_back(*id);
  EXPECT_EQ(confirmadas, (std::vector<std::string>{"a", "b"}));
}

TEST(MensageriaConfirmacao, AssinaturaDuravelDesligadaSalvoNaConfiguracao) {
  const auto pasta = teste::PastaTemporaria("duravel_ini");
  const std::vector<std::pair<const char*, bool>> casos = {{nullptr, false}, {"T", true}, {"F", false}, {"t", true}};
  for (const auto& [valor, esperado] : casos) {
    SCOPED_TRACE(valor ? valor : "(ausente)");
    const auto arquivo = pasta / (std::string("p") + (valor ? valor : "_") + ".dat");
    {
      plataforma::config::ArquivoIni ini(arquivo);
      ini.GravarTexto("ActiveMQ", "Login", "x");
      if (valor) ini.GravarTexto("ActiveMQ", "AssinaturaDuravel", valor);
      ini.Salvar();
    }
    plataforma::config::ArquivoIni ini(arquivo);
    TConfigServidoresStomp cfg;
    LerConfiguracaoActiveMQ(ini, cfg);
    EXPECT_EQ(cfg.AssinaturaDuravel, esperado);
  }
}

TEST(MensageriaConfirmacao, LimiteDePendenciaLidoEGravadoComOPadrao) {
  const auto pasta = teste::PastaTemporaria("pendente_ini");
  const std::vector<std::pair<const char*, int>> casos = {{nullptr, 600}, {"45", 45}, {"0", 600}};
  for (const auto& [valor, esperado] : casos) {
    SCOPED_TRACE(valor ? valor : "(ausente)");
    plataforma::config::ArquivoIni ini(pasta / (std::string("p") + (valor ? valor : "_") + ".dat"));
    if (valor) ini.GravarTexto("ActiveMQ", "TempoLimitePendente", valor);
    TConfigServidoresStomp cfg;
    LerConfiguracaoActiveMQ(ini, cfg);
    EXPECT_EQ(cfg.TempoLimitePendente, std::chrono::seconds(esperado));
    EXPECT_EQ(ini.Valor("ActiveMQ", "TempoLimitePendente").value_or(""), valor ? valor : "600");
  }
}

TEST(MensageriaConfirmacao, PrefetchDuravelLidoEGravadoComOPadrao) {
  const auto pasta = teste::PastaTemporaria("prefetch_ini");
  const std::vector<std::pair<const char*, int>> casos = {
      {nullptr, 16384}, {"2000", 2000}, {"0", 16384}, {"-5", 16384}, {"99999999", 1 << 20}};
  for (const auto& [valor, esperado] : casos) {
    SCOPED_TRACE(valor ? valor : "(ausente)");
    plataforma::config::ArquivoIni ini(pasta / (std::string("p") + (valor ? valor : "_") + ".dat"));
    if (valor) ini.GravarTexto("ActiveMQ", "PrefetchDuravel", valor);
    TConfigServidoresStomp cfg;
    LerConfiguracaoActiveMQ(ini, cfg);
    EXPECT_EQ(cfg.PrefetchDuravel, esperado);
    EXPECT_EQ(ini.Valor("ActiveMQ", "PrefetchDuravel").value_or(""), valor ? valor : "16384");
  }
}

// Who may change a program's settings by message: the supervision by default; the services
// window also takes the reports the servers send it under their own user; a setting overrides.
TEST(MensageriaConfirmacao, UsuariosDeConfiguracaoPorPrograma) {
  const auto pasta = teste::PastaTemporaria("usuarios_ini");
  struct Caso {
    const char* nome;
    const char* valor;  // nullptr: not in the file
    std::string_view padrao;
    std::vector<std::string> esperado;
  };
  const std::vector<Caso> casos = {
      {"servidor", nullptr, "supervisao", {"supervisao"}},
      {"janela de servicos",
       nullptr,
       kUsuariosConfiguracaoJanelaServicos,
       {"supervisao", "tunel", "portas", "gravador", "historico", "processos", "aplicacao"}},
      {"ajustado", " supervisao , operador ,", kUsuariosConfiguracaoJanelaServicos, {"supervisao", "operador"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    plataforma::config::ArquivoIni ini(pasta / (std::string(c.nome) + ".dat"));
    if (c.valor) ini.GravarTexto("ActiveMQ", "UsuariosConfiguracao", c.valor);
    TConfigServidoresStomp cfg;
    if (c.padrao == "supervisao")
      LerConfiguracaoActiveMQ(ini, cfg);
    else
      LerConfiguracaoActiveMQ(ini, cfg, c.padrao);
    EXPECT_EQ(cfg.UsuariosConfiguracao, c.esperado);
  }
}

TEST(MensageriaConfirmacao, MaisAntigaEAPrimeiraAindaSemConfirmacao) {
  TControleConfirmacao controle;
  EXPECT_FALSE(controle.MaisAntiga().has_value());
  controle.Registrar("a");
  const auto depoisDeA = std::chrono::steady_clock::now();
  controle.Registrar("b");
  controle.Concluir(1);  // b done, a still held: a is the oldest
  EXPECT_EQ(controle.Pendentes(), 1u);
  std::this_thread::sleep_for(5ms);  // an age to measure, not a synchronisation
  const auto antesDaConsulta = std::chrono::steady_clock::now();
  auto m = controle.MaisAntiga();
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->MessageId, "a");
  EXPECT_GE(m->Idade, antesDaConsulta - depoisDeA);
  controle.Concluir(0);
  EXPECT_FALSE(controle.MaisAntiga().has_value());
}

// ---------------------------------------------------------------------------------------------
// On the broker.

// Records each message; the one named in `reter` hands its completion token to a "worker" that
// the test holds (work taken but not committed).
class TTratadorTrabalho : public TProcessarSolicitacoes {
public:
  struct Estado {
    Caixa caixa;
    std::string reter;
    std::mutex m;
    std::vector<std::shared_ptr<TConclusaoMensagem>> retidos;
  };
  TTratadorTrabalho(const TParametrosProcessarSolicitacoes& p, std::shared_ptr<Estado> e)
      : TProcessarSolicitacoes(p), e_(std::move(e)) {}

protected:
  void ProcessarRespostaComando() override {
    if (!FuncaoAtual("Trabalho")) return TProcessarSolicitacoes::ProcessarRespostaComando();
    if (e_->reter == "*" || Mensagem() == e_->reter) {
      std::lock_guard g(e_->m);
      e_->retidos.push_back(TokenConclusao());
    }
    e_->caixa.Guardar({Funcao(), Sender(), Mensagem(), UsuarioBroker(), Identificador()});
  }

private:
  std::shared_ptr<Estado> e_;
};

class BrokerPrivadoDuravel : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("duravel");
    plataforma::config::DefinirPastaPrograma(pasta);
    broker = std::make_unique<teste::BrokerPrivado>("duravel");
  }
  void TearDown() override {
    broker.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  // The program's settings for the private broker.
  void Configurar(Programa& p, bool duravel) {
    plataforma::config::ArquivoIni cred(broker->ArquivoCredenciais());
    LerConfiguracaoActiveMQ(cred, p.cfg);
    p.cfg.Porta = broker->Porta();
    p.cfg.AssinaturaDuravel = duravel;
  }
  std::unique_ptr<Programa> NovoPrograma(const std::string& app, std::shared_ptr<TTratadorTrabalho::Estado> e,
                                         bool duravel) {
    auto p = std::make_unique<Programa>(
        pasta, app, app,
        [e](const TParametrosProcessarSolicitacoes& par) -> std::unique_ptr<TProcessarSolicitacoes> {
          return std::make_unique<TTratadorTrabalho>(par, e);
        },
        &laco.Io());
    Configurar(*p, duravel);
    return p;
  }
  std::unique_ptr<Programa> Remetente() {
    auto r = NovoPrograma(Unico("Remetente"), std::make_shared<TTratadorTrabalho::Estado>(), false);
    r->gerente.IniciarGerenciamentoEscrita(r->cfg);
    return r;
  }
  static std::set<std::string> Distintos(Caixa& c) {
    std::set<std::string> s;
    for (auto& r : c.Itens()) s.insert(r.Mensagem);
    return s;
  }

  LacoPrincipal laco;
  std::filesystem::path pasta;
  std::unique_ptr<teste::BrokerPrivado> broker;
};

TEST_F(BrokerPrivadoDuravel, ObraNaoConcluidaEOQueChegouFechadoVoltamONaoConfirmadoNao) {
  const std::string app = Unico("Duravel");
  auto remetente = Remetente();
  auto enviar = [&](int de, int ate) {
    for (int i = de; i < ate; ++i) remetente->gerente.EnviarMensagemServidores("", app, "Trabalho", std::to_string(i));
  };

  auto e1 = std::make_shared<TTratadorTrabalho::Estado>();
  e1->reter = "4";  // its worker has not committed it when the program goes
  {
    auto p = NovoPrograma(app, e1, true);
    p->Iniciar();
    enviar(0, 10);
    ASSERT_TRUE(e1->caixa.Aguardar("Trabalho", 10, 30s));
    // Every handler has returned its token (only the worker holds 4): the reader's last
    // acknowledgement as it stops then covers 0-3.
    ASSERT_TRUE(teste::Esperar([&] { return p->gerente.HandlersAtivos() == 0; }));
  }                // the program stops; message 4 is still held by its worker
  enviar(10, 13);  // published while the program is down

  auto e2 = std::make_shared<TTratadorTrabalho::Estado>();
  auto p = NovoPrograma(app, e2, true);
  p->Iniciar();
  // 5 to 9 were done and acknowledged each for itself: only 4 and what came while down return.
  std::set<std::string> esperado = {"4", "10", "11", "12"};
  EXPECT_TRUE(teste::Esperar([&] { return Distintos(e2->caixa) == esperado; }));
  // A last message after them: what the broker had to deliver again came before it.
  enviar(13, 14);
  esperado.insert("13");
  ASSERT_TRUE(teste::Esperar([&] { return Distintos(e2->caixa) == esperado; }));
  ASSERT_TRUE(teste::Esperar([&] { return p->gerente.HandlersAtivos() == 0; }));
  EXPECT_EQ(Distintos(e2->caixa), esperado);
  EXPECT_EQ(e2->caixa.Itens().size(), esperado.size());
  e1->retidos.clear();  // the old connection's worker finishing late acknowledges nothing now
}

// A handler that could not finish its work marks the message failed: the reader rebuilds its
// connection and the broker delivers it again (with what came after it), under its own
// message-id, which the handler sees (what tells a message delivered again from a new one).
class TTratadorFalhaUmaVez : public TProcessarSolicitacoes {
public:
  struct Estado {
    Caixa caixa;
    std::atomic<bool> falhou{false};
    std::mutex m;
    std::map<std::string, std::set<std::string>> ids;  // body -> the message-ids it came with
  };
  TTratadorFalhaUmaVez(const TParametrosProcessarSolicitacoes& p, std::shared_ptr<Estado> e)
      : TProcessarSolicitacoes(p), e_(std::move(e)) {}

protected:
  void ProcessarRespostaComando() override {
    if (!FuncaoAtual("Trabalho")) return TProcessarSolicitacoes::ProcessarRespostaComando();
    e_->caixa.Guardar({Funcao(), Sender(), Mensagem(), UsuarioBroker(), Identificador()});
    {
      std::lock_guard g(e_->m);
      e_->ids[Mensagem()].insert(IdBroker());
    }
    if (Mensagem() == "2" && !e_->falhou.exchange(true)) TokenConclusao()->MarcarFalha();
  }

private:
  std::shared_ptr<Estado> e_;
};

TEST_F(BrokerPrivadoDuravel, FalhaNoTrabalhoFazOBrokerEntregarDeNovo) {
  const std::string app = Unico("Falha");
  auto remetente = Remetente();
  auto e = std::make_shared<TTratadorFalhaUmaVez::Estado>();
  auto p = std::make_unique<Programa>(
      pasta, app, app,
      [e](const TParametrosProcessarSolicitacoes& par) -> std::unique_ptr<TProcessarSolicitacoes> {
        return std::make_unique<TTratadorFalhaUmaVez>(par, e);
      },
      &laco.Io());
  Configurar(*p, true);
  p->Iniciar();
  for (int i = 0; i < 5; ++i) remetente->gerente.EnviarMensagemServidores("", app, "Trabalho", std::to_string(i));
  auto vezesDo2 = [&] {
    size_t n = 0;
    for (auto& r : e->caixa.Itens()) n += r.Mensagem == "2";
    return n;
  };
  EXPECT_TRUE(teste::Esperar([&] { return vezesDo2() >= 2; })) << "the failed message did not come again";
  const std::set<std::string> todos = {"0", "1", "2", "3", "4"};
  EXPECT_TRUE(teste::Esperar([&] { return Distintos(e->caixa) == todos; }));
  EXPECT_EQ(Distintos(e->caixa), todos);
  std::lock_guard g(e->m);
  ASSERT_EQ(e->ids["2"].size(), 1u) << "a message delivered again must keep its message-id";
  EXPECT_FALSE(e->ids["2"].begin()->empty());
  EXPECT_NE(e->ids["2"], e->ids["3"]);
}

// A handler that never returns holds its message's acknowledgement, and with it every later
// one: the reader must notice the oldest unacknowledged message getting too old, say so, and
// rebuild its connection so that the broker delivers again; nothing is lost, and the
// subscription acknowledges again afterwards.
class TTratadorPreso : public TProcessarSolicitacoes {
public:
  struct Estado {
    Caixa caixa;
    std::mutex m;
    std::condition_variable cv;
    bool soltar = false;
    std::atomic<int> presos{0};
    void Soltar() {
      {
        std::lock_guard g(m);
        soltar = true;
      }
      cv.notify_all();
    }
  };
  TTratadorPreso(const TParametrosProcessarSolicitacoes& p, std::shared_ptr<Estado> e)
      : TProcessarSolicitacoes(p), e_(std::move(e)) {}

protected:
  void ProcessarRespostaComando() override {
    if (!FuncaoAtual("Trabalho")) return TProcessarSolicitacoes::ProcessarRespostaComando();
    e_->caixa.Guardar({Funcao(), Sender(), Mensagem(), UsuarioBroker(), Identificador()});
    if (Mensagem() == "preso" && e_->presos.fetch_add(1) == 0) {
      // The first copy hangs, deaf to the stop request, until the test lets it go.
      std::unique_lock l(e_->m);
      e_->cv.wait(l, [&] { return e_->soltar; });
    }
  }

private:
  std::shared_ptr<Estado> e_;
};

TEST_F(BrokerPrivadoDuravel, HandlerPresoFazOLeitorReconectarSemPerderNada) {
  const std::string app = Unico("Preso");
  auto remetente = Remetente();
  auto e = std::make_shared<TTratadorPreso::Estado>();
  struct Soltar {
    std::shared_ptr<TTratadorPreso::Estado> e;
    ~Soltar() { e->Soltar(); }  // before the program goes: its pool waits for the handler
  };
  auto novo = [&](std::shared_ptr<TTratadorPreso::Estado> estado) {
    auto p = std::make_unique<Programa>(
        pasta, app, app,
        [estado](const TParametrosProcessarSolicitacoes& par) -> std::unique_ptr<TProcessarSolicitacoes> {
          return std::make_unique<TTratadorPreso>(par, estado);
        },
        &laco.Io());
    Configurar(*p, true);
    p->cfg.TempoLimitePendente = 3s;
    return p;
  };
  const std::set<std::string> todos = {"0", "preso", "2", "3"};
  {
    auto p = novo(e);
    Soltar soltar{e};
    p->Iniciar();
    const auto inicio = std::chrono::steady_clock::now();
    for (const char* m : {"0", "preso", "2", "3"}) remetente->gerente.EnviarMensagemServidores("", app, "Trabalho", m);
    ASSERT_TRUE(AguardarLog(p->pasta, "sem conclusão há", 1, 20s)) << p->Logs();
    // Delivered again on the new connection: the hung one's second copy finishes.
    EXPECT_TRUE(teste::Esperar([&] { return e->presos.load() >= 2; }, 20s)) << "the hung message did not come again";
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 20s);
    EXPECT_TRUE(teste::Esperar([&] { return Distintos(e->caixa) == todos; }));
    EXPECT_EQ(Distintos(e->caixa), todos);
    ASSERT_TRUE(teste::Esperar([&] { return p->gerente.HandlersAtivos() <= 1; }));  // all but the hung one
    EXPECT_NE(p->Logs().find("limite 3 s"), std::string::npos);
  }  // the program stops, acknowledging what is done
  // A new program on the same subscription: what was acknowledged does not come again; the
  // one sent now does.
  auto e2 = std::make_shared<TTratadorPreso::Estado>();
  e2->presos = 1;  // no hanging this time
  auto p2 = novo(e2);
  Soltar soltar2{e2};
  p2->Iniciar();
  remetente->gerente.EnviarMensagemServidores("", app, "Trabalho", "depois");
  ASSERT_TRUE(e2->caixa.Aguardar("Trabalho", 1, 30s));
  ASSERT_TRUE(teste::Esperar([&] { return p2->gerente.HandlersAtivos() == 0; }));
  const auto itens = e2->caixa.Itens();
  for (const auto& r : itens) EXPECT_EQ(todos.count(r.Mensagem), 0u) << r.Mensagem << " came again after it was done";
}

// Messages a durably delivered message makes are sent persistent (the broker keeps them for
// durable subscribers across its own restart); ordinary sends stay non-persistent.
TEST_F(BrokerPrivadoDuravel, OQueAObraEnviaVaiPersistente) {
  const std::string app = Unico("Origem");
  const std::string destino = Unico("Destino");
  const auto cred = broker->Credenciais();
  plataforma::stomp::ClienteStomp observador;
  observador.Conectar(cred.host, cred.porta, cred.login, cred.senha);
  observador.Inscrever("/topic/norvale." + destino, 5000ms);

  class TRepassador : public TProcessarSolicitacoes {
  public:
    TRepassador(const TParametrosProcessarSolicitacoes& p, std::string destino)
        : TProcessarSolicitacoes(p), d_(std::move(destino)) {}

  protected:
    void ProcessarRespostaComando() override { Canal().EnviarMensagemServidores("", d_, "Repasse", Mensagem()); }

  private:
    std::string d_;
  };
  auto p = std::make_unique<Programa>(
      pasta, app, app,
      [destino](const TParametrosProcessarSolicitacoes& par) -> std::unique_ptr<TProcessarSolicitacoes> {
        return std::make_unique<TRepassador>(par, destino);
      },
      &laco.Io());
  Configurar(*p, true);
  p->Iniciar();
  auto remetente = Remetente();
  remetente->gerente.EnviarMensagemServidores("", app, "Trabalho", "x");
  remetente->gerente.EnviarMensagemServidores("", destino, "Direto", "y");
  std::map<std::string, std::string> persistente;  // function -> the header as delivered
  const auto limite = std::chrono::steady_clock::now() + 30s;
  while (persistente.size() < 2 && std::chrono::steady_clock::now() < limite)
    if (auto q = observador.Receber(500ms)) persistente[q->Cabecalho("Funcao")] = q->Cabecalho("persistent");
  EXPECT_EQ(persistente["Repasse"], "true");
  EXPECT_NE(persistente["Direto"], "true");
}

// A start that stops the threads (the restart guard) makes the new reader only once the old one
// has closed its connection: both subscribe under the program's client-id, which the broker
// refuses to a second connection, and the start would fail for nothing.
TEST_F(BrokerPrivadoDuravel, ReinicioEsperaOLeitorAnteriorLargarOClientId) {
  const std::string app = Unico("Seguido");
  auto e = std::make_shared<TTratadorTrabalho::Estado>();
  TOpcoesGerente opcoes;
  opcoes.JanelaReinicio = 60s;
  opcoes.AtrasoFalha = 10ms;  // far shorter than the old reader's last receive and DISCONNECT
  auto p = std::make_unique<Programa>(
      pasta, app, app,
      [e](const TParametrosProcessarSolicitacoes& par) -> std::unique_ptr<TProcessarSolicitacoes> {
        return std::make_unique<TTratadorTrabalho>(par, e);
      },
      &laco.Io(), opcoes);
  Configurar(*p, true);
  p->Iniciar();
  const uint64_t criadas = p->gerente.ThreadsCriadas();
  EXPECT_NO_THROW(p->Iniciar());
  EXPECT_EQ(p->gerente.ThreadsCriadas(), criadas + 2);
  EXPECT_TRUE(p->gerente.GerenciamentoIniciado());
  auto remetente = Remetente();
  remetente->gerente.EnviarMensagemServidores("", app, "Trabalho", "depois");
  EXPECT_TRUE(e->caixa.Aguardar("Trabalho", 1, 30s));
}

TEST_F(BrokerPrivadoDuravel, SemAOpcaoOQueChegaComOProgramaFechadoSePerde) {
  const std::string app = Unico("Volatil");
  auto remetente = Remetente();
  auto e1 = std::make_shared<TTratadorTrabalho::Estado>();
  {
    auto p = NovoPrograma(app, e1, false);
    p->Iniciar();
    remetente->gerente.EnviarMensagemServidores("", app, "Trabalho", "antes");
    ASSERT_TRUE(e1->caixa.Aguardar("Trabalho", 1, 30s));
  }
  remetente->gerente.EnviarMensagemServidores("", app, "Trabalho", "fechado");
  // The broker confirmed it (it leaves the sender's queue only then), with nobody subscribed.
  ASSERT_TRUE(teste::Esperar([&] { return remetente->gerente.Canal().Fila()->Tamanho() == 0; }));
  auto e2 = std::make_shared<TTratadorTrabalho::Estado>();
  auto p = NovoPrograma(app, e2, false);
  p->Iniciar();
  remetente->gerente.EnviarMensagemServidores("", app, "Trabalho", "depois");
  ASSERT_TRUE(e2->caixa.Aguardar("Trabalho", 1, 30s));
  // One sender's messages arrive in order: had "fechado" been kept, it would have come first.
  ASSERT_TRUE(teste::Esperar([&] { return p->gerente.HandlersAtivos() == 0; }));
  EXPECT_EQ(Distintos(e2->caixa), std::set<std::string>{"depois"});
}

// The setting caps what the broker hands the program ahead of its acknowledgements: with every
// message's work held, the program gets the prefetch's worth and one more per finished message,
// and the rest waits in the broker.
TEST_F(BrokerPrivadoDuravel, PrefetchLimitaOQueOBrokerEntregaAFrenteDasConfirmacoes) {
  constexpr int kPrefetch = 5, kMensagens = 20;
  const std::string app = Unico("Prefetch");
  auto remetente = Remetente();
  auto e = std::make_shared<TTratadorTrabalho::Estado>();
  e->reter = "*";
  auto p = NovoPrograma(app, e, true);
  p->cfg.PrefetchDuravel = kPrefetch;
  p->Iniciar();
  for (int i = 0; i < kMensagens; ++i)
    remetente->gerente.EnviarMensagemServidores("", app, "Trabalho", std::to_string(i));
  ASSERT_TRUE(e->caixa.Aguardar("Trabalho", kPrefetch, 30s));
  for (int liberadas = 1; liberadas <= kMensagens - kPrefetch; ++liberadas) {
    {
      std::lock_guard g(e->m);
      ASSERT_FALSE(e->retidos.empty());
      e->retidos.erase(e->retidos.begin());
    }
    const size_t teto = static_cast<size_t>(kPrefetch + liberadas);
    ASSERT_TRUE(teste::Esperar([&] { return e->caixa.Itens().size() >= teto; })) << "after " << liberadas;
    // Nothing beyond one more per acknowledgement: what comes now was acknowledged room.
    EXPECT_LE(e->caixa.Itens().size(), teto) << "after " << liberadas;
  }
  EXPECT_EQ(Distintos(e->caixa).size(), static_cast<size_t>(kMensagens));
  std::lock_guard g(e->m);
  e->retidos.clear();
}

}  // namespace
