// PortaAVL's processing lanes in one process: re-creation of a thread under steady traffic, one
// unit's messages in order across several threads, a stuck batch replaced without losing what
// waits, thread objects freed only after their thread has returned, and the acknowledgement of
// each broker message held until its work is done and what it forwarded is confirmed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/avl/DataModulePrincipal.h"
#include "servidores/avl/GPSUtils.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/laco_principal.h"

using namespace std::chrono_literals;

namespace {

bool Aguardar(const std::function<bool()>& cond, std::chrono::milliseconds limite = 15s) {
  return teste::Esperar(cond, limite, 5ms);
}

// What the processing threads did. Payload "trava" holds its thread until Liberar; "falha" raises.
struct Registro {
  std::mutex trava;
  std::condition_variable cv;
  bool liberar = false;
  std::map<std::string, std::vector<std::string>> porUnidade;  // payloads in the order worked
  std::set<std::thread::id> threads;
  std::atomic<int> processados{0};
  std::atomic<bool> travado{false};
  // Order of events: the stuck item returning, each thread object starting its destructor.
  std::atomic<int> sequencia{0};
  std::atomic<int> saidaTrava{-1};
  std::map<const void*, int> destruicoes;
  const void* threadTravada = nullptr;

  void Processar(const TItemProcessar& it, const void* thread) {
    if (it.Mensagem == "trava") {
      std::unique_lock g(trava);
      threadTravada = thread;
      travado = true;
      cv.wait(g, [this] { return liberar; });
      saidaTrava = sequencia++;
      return;
    }
    if (it.Mensagem == "falha") throw EConvertError("quadro ruim");
    {
      std::lock_guard g(trava);
      porUnidade[it.NumeroSerie].push_back(it.Mensagem);
      threads.insert(std::this_thread::get_id());
    }
    ++processados;
  }
  void Liberar() {
    {
      std::lock_guard g(trava);
      liberar = true;
    }
    cv.notify_all();
  }
  void Destruido(const void* thread) {
    std::lock_guard g(trava);
    destruicoes[thread] = sequencia++;
  }
  std::vector<std::string> Unidade(const std::string& serie) {
    std::lock_guard g(trava);
    return porUnidade[serie];
  }
};

class TProcessarTeste : public TProcessar {
public:
  TProcessarTeste(TDMPrincipal& dm, std::shared_ptr<TFilaProcessar> fila, Registro& r)
      : TProcessar(dm, std::move(fila)), fReg(&r) {}
  ~TProcessarTeste() override { fReg->Destruido(this); }
  void ProcessarItem(const TItemProcessar& it) override { fReg->Processar(it, this); }
  // As if its last batch had finished four minutes ago.
  void Envelhecer() { fUltimoLote = plataforma::Agora() - 4.0 / 1440; }

private:
  Registro* fReg;
};

class TDMTeste : public TDMPrincipal {
public:
  TDMTeste(TOpcoesDM o, Registro* r) : TDMPrincipal(std::move(o)), fReg(r) {}
  ~TDMTeste() override { DataModuleDestroy(); }

protected:
  std::unique_ptr<TProcessar> CriarThreadProcessar(std::shared_ptr<TFilaProcessar> fila) override {
    if (!fReg) return TDMPrincipal::CriarThreadProcessar(std::move(fila));
    return std::make_unique<TProcessarTeste>(*this, std::move(fila), *fReg);
  }

private:
  Registro* fReg;
};

TItemProcessar Item(const std::string& serie, const std::string& mensagem,
                    std::shared_ptr<TConclusaoMensagem> conclusao = nullptr) {
  TItemProcessar it;
  it.Sender = "Tunel1";
  it.NumeroSerie = serie;
  it.Mensagem = mensagem;
  it.Conclusao = std::move(conclusao);
  return it;
}

std::vector<std::string> Sequencia(int de, int ate) {
  std::vector<std::string> r;
  for (int i = de; i < ate; ++i) r.push_back(std::to_string(i));
  return r;
}

class Processamento : public ::testing::Test {
protected:
  void SetUp() override {
    pasta = teste::PastaTemporaria("avl_processamento");
    plataforma::config::DefinirPastaPrograma(pasta);
  }
  void TearDown() override {
    if (dm) dm->DataModuleDestroy();
    dm.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  // A data module with `threads` lanes ("" leaves the setting out); with the main loop, the
  // 1 s re-creation timer runs; with the registry, the threads only record what they get.
  void Criar(const std::string& threads, bool comLaco, bool registrar = true, const std::string& assinatura = "") {
    const auto dat = pasta / "PortaAVL.dat";
    std::filesystem::remove(dat);
    {
      plataforma::config::ArquivoIni ini(dat);
      if (!threads.empty()) ini.GravarTexto("Configuracao", "ThreadsProcessar", threads);
      if (!assinatura.empty()) ini.GravarTexto("ActiveMQ", "AssinaturaDuravel", assinatura);
      ini.GravarTexto("Log", "Level", "stError");
      ini.Salvar();
    }
    TOpcoesDM o;
    o.ArquivoDat = dat;
    if (comLaco) o.Io = &laco.Io();
    dm = std::make_unique<TDMTeste>(o, registrar ? &reg : nullptr);
    dm->DataModuleCreate();
    dm->Canal().Fila()->DefinirEscritor(1);  // store calls go to the send queue, read by the test
  }
  TProcessarTeste* Thread(size_t raia) { return dynamic_cast<TProcessarTeste*>(dm->ThreadProcessar(raia)); }

  teste::LacoPrincipal laco;
  std::filesystem::path pasta;
  Registro reg;
  std::unique_ptr<TDMTeste> dm;
};

}  // namespace

TEST_F(Processamento, ConfiguracaoDasThreadsEDaAssinaturaDuravel) {
  struct Caso {
    const char* threads;
    size_t raias;
    const char* threadsGravado;
    const char* assinatura;
    bool duravel;
  };
  const size_t nucleos = std::max(1u, std::thread::hardware_concurrency());
  for (const Caso& c : {Caso{"", nucleos, "0", "", true}, Caso{"3", 3, "3", "T", true},
                        Caso{"0", nucleos, "0", "F", false}, Caso{"-2", nucleos, "-2", "f", false}}) {
    SCOPED_TRACE(std::string("ThreadsProcessar=") + c.threads + " AssinaturaDuravel=" + c.assinatura);
    Criar(c.threads, false, true, c.assinatura);
    EXPECT_EQ(dm->ThreadsProcessar(), c.raias);
    EXPECT_EQ(dm->ConfiguracaoMQ().AssinaturaDuravel, c.duravel);
    // every thread of the server writes to these
    for (auto* l : {dm->Logger.get(), dm->LogProcessar.get(), dm->logActiveMQLeitor.get(),
                    dm->logActiveMQEscritor.get(), dm->LogOV.get()})
      EXPECT_TRUE(l->MultiThread());
    dm->DataModuleDestroy();
    dm.reset();
    plataforma::config::ArquivoIni ini(pasta / "PortaAVL.dat");
    EXPECT_EQ(ini.LerTexto("Configuracao", "ThreadsProcessar", "?"), c.threadsGravado);
    EXPECT_EQ(ini.LerTexto("ActiveMQ", "AssinaturaDuravel", "?"), c.assinatura[0] ? c.assinatura : "T");
  }
}

// No thread at start and a message every few milliseconds: the 1 s timer must still fire.
TEST_F(Processamento, ThreadRecriadaSobTrafegoContinuo) {
  Criar("1", true);
  ASSERT_EQ(dm->ThreadProcessar(0), nullptr);
  const auto inicio = std::chrono::steady_clock::now();
  int enviadas = 0;
  while (dm->ThreadProcessar(0) == nullptr && std::chrono::steady_clock::now() - inicio < 5s) {
    dm->AdicionarInfoTunel(Item("A1", std::to_string(enviadas++)));
    std::this_thread::sleep_for(5ms);
  }
  const auto demora = std::chrono::steady_clock::now() - inicio;
  ASSERT_NE(dm->ThreadProcessar(0), nullptr) << "no thread after " << enviadas << " messages in 5 s";
  EXPECT_LT(demora, 2500ms);
  for (int i = 0; i < 100; ++i) dm->AdicionarInfoTunel(Item("A1", std::to_string(enviadas++)));
  // what came while there was no thread waited for it, in order
  ASSERT_TRUE(Aguardar([&] { return reg.processados == enviadas; })) << reg.processados << " of " << enviadas;
  EXPECT_EQ(reg.Unidade("A1"), Sequencia(0, enviadas));
}

TEST_F(Processamento, MensagensDeUmaUnidadeEmOrdemEntreVariasThreads) {
  Criar("4", false);
  dm->VerificarThreadProcessar();
  constexpr int kUnidades = 100, kPorUnidade = 200;
  std::vector<std::thread> alimentadores;
  for (int a = 0; a < 4; ++a)
    alimentadores.emplace_back([&, a] {
      for (int i = 0; i < kPorUnidade; ++i)
        for (int u = a; u < kUnidades; u += 4)
          dm->AdicionarInfoTunel(Item("A" + std::to_string(1000000 + u), std::to_string(i)));
    });
  for (auto& t : alimentadores) t.join();
  ASSERT_TRUE(Aguardar([&] { return reg.processados == kUnidades * kPorUnidade; })) << reg.processados;
  for (int u = 0; u < kUnidades; ++u)
    ASSERT_EQ(reg.Unidade("A" + std::to_string(1000000 + u)), Sequencia(0, kPorUnidade)) << "unit " << u;
  EXPECT_EQ(reg.threads.size(), 4u);  // the work was spread over every lane
}

// The backlog rule: a batch stuck with more than 100 messages waiting for 3 minutes makes the
// thread be replaced without waiting for it; what waits, and what comes meanwhile, goes to the
// new thread in order; the stuck message is not acknowledged; the old object goes only after
// its thread has returned.
TEST_F(Processamento, LoteTravadoSubstituidoSemPerderOQueEspera) {
  Criar("1", true);
  dm->VerificarThreadProcessar();
  auto velha = Thread(0);
  ASSERT_NE(velha, nullptr);
  auto controle = std::make_shared<TControleConfirmacao>();
  auto token = [&](int i) {
    return std::make_shared<TConclusaoMensagem>(controle, controle->Registrar("m" + std::to_string(i)));
  };
  dm->AdicionarInfoTunel(Item("A1", "trava", token(0)));
  ASSERT_TRUE(Aguardar([&] { return reg.travado.load(); }));
  for (int i = 1; i <= 150; ++i) dm->AdicionarInfoTunel(Item("A1", std::to_string(i), token(i)));
  EXPECT_EQ(Thread(0), velha);  // 150 waiting, but the batch has not been stuck long enough
  velha->Envelhecer();
  for (int i = 151; i <= 200; ++i) dm->AdicionarInfoTunel(Item("A1", std::to_string(i), token(i)));
  ASSERT_TRUE(Aguardar([&] { return reg.processados == 200; })) << reg.processados;
  EXPECT_EQ(reg.Unidade("A1"), Sequencia(1, 201));
  EXPECT_NE(Thread(0), velha);
  EXPECT_EQ(dm->ThreadsProcessarAposentadas(), 1u);
  // the stuck message comes again: nothing is acknowledged from it on
  EXPECT_TRUE(controle->Falhou());
  EXPECT_FALSE(controle->ParaConfirmar().has_value());

  reg.Liberar();
  ASSERT_TRUE(Aguardar([&] {
    dm->VerificarThreadProcessar();  // the timer's tick frees what has ended
    return dm->ThreadsProcessarAposentadas() == 0;
  }));
  std::lock_guard g(reg.trava);
  ASSERT_TRUE(reg.destruicoes.count(velha));
  EXPECT_LT(reg.saidaTrava, reg.destruicoes[velha]) << "thread object freed while its thread was in its batch";
}

// Shut-down waits for a thread in its batch before its object goes, and what was never worked
// is not acknowledged.
TEST_F(Processamento, EncerramentoAguardaOLoteEmCursoEDevolveOQueNaoFoiTrabalhado) {
  Criar("2", true);
  dm->VerificarThreadProcessar();
  auto controle = std::make_shared<TControleConfirmacao>();
  const std::string serie = "A1";
  auto* travada = Thread(dm->RaiaProcessar(serie));
  dm->AdicionarInfoTunel(
      Item(serie, "trava", std::make_shared<TConclusaoMensagem>(controle, controle->Registrar("m0"))));
  ASSERT_TRUE(Aguardar([&] { return reg.travado.load(); }));
  dm->AdicionarInfoTunel(Item(serie, "1", std::make_shared<TConclusaoMensagem>(controle, controle->Registrar("m1"))));
  std::atomic<bool> encerrado{false};
  std::thread encerrar([&] {
    dm->DataModuleDestroy();
    encerrado = true;
  });
  ASSERT_TRUE(Aguardar([&] { return dm->ThreadProcessar(0) == nullptr && dm->ThreadProcessar(1) == nullptr; }));
  EXPECT_FALSE(encerrado.load());
  reg.Liberar();
  encerrar.join();
  {
    std::lock_guard g(reg.trava);
    ASSERT_TRUE(reg.destruicoes.count(travada));
    EXPECT_LT(reg.saidaTrava, reg.destruicoes[travada]) << "thread object freed while its thread was in its batch";
  }
  EXPECT_TRUE(reg.Unidade(serie).empty());
  EXPECT_TRUE(controle->Falhou());  // m1 was never worked: it comes again
}

TEST_F(Processamento, FalhaNoTrabalhoLiberaAMensagemQuadroNaoTrabalhadoNao) {
  struct Caso {
    const char* nome;
    std::vector<std::string> mensagens;
    bool iniciar;  // a processing thread works the lane
    bool falhou;
    std::vector<std::string> confirmar;
  };
  for (const Caso& c : {Caso{"worked", {"1", "2"}, true, false, {"m0", "m1"}},
                        Caso{"raised", {"1", "falha", "3"}, true, false, {"m0", "m1", "m2"}},
                        Caso{"never worked", {"1", "2"}, false, true, {}}}) {
    SCOPED_TRACE(c.nome);
    reg.processados = 0;
    Criar("1", false);
    if (c.iniciar) dm->VerificarThreadProcessar();
    auto controle = std::make_shared<TControleConfirmacao>();
    for (size_t i = 0; i < c.mensagens.size(); ++i)
      dm->AdicionarInfoTunel(
          Item("A9", c.mensagens[i],
               std::make_shared<TConclusaoMensagem>(controle, controle->Registrar("m" + std::to_string(i)))));
    if (c.iniciar) {
      ASSERT_TRUE(Aguardar([&] { return controle->Pendentes() == 0; }));
    }
    dm->DataModuleDestroy();
    EXPECT_EQ(controle->Falhou(), c.falhou);
    std::vector<std::string> confirmadas;
    while (auto id = controle->ParaConfirmar()) confirmadas.push_back(*id);
    EXPECT_EQ(confirmadas, c.confirmar);
    dm.reset();
  }
}

// The real dispatcher: a position's message stays unacknowledged while its forward to the store
// waits in the send queue, and the forward is persistent; without the durable subscription (no
// token) the forward goes as before, not persistent.
TEST_F(Processamento, ConfirmadaSoDepoisQueOBrokerTemOEncaminhado) {
  Criar("1", false, false);
  dm->VerificarThreadProcessar();
  const std::string pos = HexParaBytes("5B620C2238010518") + IntParaBytes(27600000, 4) + IntParaBytes(14100000, 4);
  auto& fila = *dm->Canal().Fila();
  auto encaminhada = [&] {
    EXPECT_TRUE(Aguardar([&] { return fila.TemNaoEnviados(); }));
    auto lote = fila.ProximoLote(10, 1u << 20);
    EXPECT_EQ(lote.size(), 1u);
    return lote;
  };

  dm->AdicionarInfoTunel(Item("A0000001", pos));
  auto semToken = encaminhada();
  ASSERT_EQ(semToken.size(), 1u);
  EXPECT_FALSE(semToken[0]->Persistente);
  fila.Confirmar(semToken.size());

  auto controle = std::make_shared<TControleConfirmacao>();
  dm->AdicionarInfoTunel(
      Item("A0000001", pos, std::make_shared<TConclusaoMensagem>(controle, controle->Registrar("m0"))));
  auto lote = encaminhada();
  ASSERT_EQ(lote.size(), 1u);
  EXPECT_EQ(lote[0]->NomeFuncao, "InformarDadosPeriodico");
  EXPECT_TRUE(lote[0]->Persistente);
  EXPECT_FALSE(controle->ParaConfirmar().has_value()) << "acknowledged before the broker confirmed the forward";
  fila.Confirmar(lote.size());  // the broker's receipt
  lote.clear();
  EXPECT_TRUE(Aguardar([&] { return controle->Pendentes() == 0; }));
  EXPECT_EQ(controle->ParaConfirmar().value_or(""), "m0");
  EXPECT_FALSE(controle->Falhou());
}
