// The firmware updater's core: entry statuses, command bytes, image limits, and the scheduler's
// passes with their transfers. The tunnel, the AVL server and the stores are played here by a
// scripted stand-in of the program's own services port (what the data module does on the
// broker), so that every status and pass rule can be driven; the real road is in
// regravador_broker_test.cpp.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "ferramentas/regravadorfirmware/atualizador.h"
#include "ferramentas/regravadorfirmware/dmprincipal.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/base/senha.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"

using namespace firmware;
using namespace std::chrono_literals;

namespace {

TEST(FirmwareEntradas, StatusTextosEPausas) {
  struct Caso {
    int status;
    const char* texto;
    bool iniciavel, pausa;
  };
  for (const auto& c : std::vector<Caso>{{0, "Processando", true, false},
                                         {1, "Veículo Desconectado", true, true},
                                         {2, "Aguardando desligar ignição", true, true},
                                         {3, "Solicitando envio comando baixa", false, false},
                                         {4, "Aguardando baixa de histórico", false, false},
                                         {5, "Aguardando baixa de telemetria", false, false},
                                         {6, "ENVIANDO...", false, false},
                                         {7, "Processando", false, false},
                                         {8, "Limpando Memória Telemetria", false, false},
                                         {9, "OK", false, false},
                                         {10, "Timeout de tempo de envio", true, true},
                                         {11, "Cancelado por usuário ou timeout de agendamento", false, false},
                                         {12, "Falha Baixa Histórico", true, true},
                                         {13, "Falha Baixa Telemetria", true, true},
                                         {14, "Falha de comunicação com DBDispositivos", true, true},
                                         {15, "Falha: Numero máximo de tentativas Excedido [0]", false, false},
                                         {16, "Falha ao enviar atualização", true, true}}) {
    TAVL e(1, "N1", "00", "d");
    e.SetStatus(c.status);
    EXPECT_EQ(e.DescricaoStatus(), c.texto) << c.status;
    EXPECT_EQ(StatusIniciavel(c.status), c.iniciavel) << c.status;
    EXPECT_EQ(e.PausaAte() > plataforma::Agora(), c.pausa) << c.status;
    EXPECT_EQ(e.Cancelar(), c.iniciavel) << c.status;
    EXPECT_EQ(e.Status(), c.iniciavel ? 11 : c.status);
  }
}

TEST(FirmwareComandos, BytesETamanhos) {
  const std::string img = "\x01\x02\x03";
  EXPECT_EQ(ComandoRegiaoAVL(6, img, false), std::string("k\x07\x06\x00\x00\x00\x03", 7) + img);
  EXPECT_EQ(ComandoRegiaoAVL(6, img, true), std::string("k\x07\x06\x00\x00\x00\x00\x00\x03", 9) + img);
  EXPECT_EQ(ComandoRegiaoDispositivo(6, std::string(40000, 'x')).substr(0, 7),
            std::string("p\x07\x06\x00\x00\x9C\x40", 7));
  EXPECT_EQ(ComandoFimRegiao(std::string(40000, 'x')), std::string("p\x05\x9C\x40", 4));
  EXPECT_EQ(ComandoEntrarPLV(), std::string("k\x06\x00", 3));
  EXPECT_EQ(ComandoSairPLV(), std::string("k\x06\x01", 3));
  EXPECT_EQ(ComandoLimparTelemetria(), std::string("k\x1B", 2));
  EXPECT_EQ(FuncaoEscrita("PRG", 10), "EscreverRegiaoDispositivo");
  EXPECT_EQ(FuncaoEscrita("PRG", 0), "Escrever");
  EXPECT_EQ(FuncaoEscrita("FIM", 10), "Escrever");
  // The frame's and the length field's limits.
  EXPECT_NO_THROW(VerificarTamanhoImagem(65535, false, false));
  EXPECT_THROW(VerificarTamanhoImagem(65536, false, false), EImagemGrande);
  EXPECT_NO_THROW(VerificarTamanhoImagem(65528, true, false));
  EXPECT_THROW(VerificarTamanhoImagem(65529, true, false), EImagemGrande);
  EXPECT_THROW(VerificarTamanhoImagem(65527, true, true), EImagemGrande);
  EXPECT_THROW(VerificarTamanhoImagem(70000, true, true), EImagemGrande);
}

TEST(FirmwareSenha, HashSalgadoConfere) {
  const std::string h = HashSenha("s3nha", 1000);
  EXPECT_TRUE(SenhaEmHash(h));
  EXPECT_NE(h, HashSenha("s3nha", 1000));  // a new salt each time
  EXPECT_TRUE(plataforma::VerificarSenha("s3nha", h));
  EXPECT_FALSE(plataforma::VerificarSenha("S3nha", h));
}

// ------------------------------------------------------------------------------------------------
// The scheduler with a scripted program around it.

struct Envio {
  std::string funcao, receiver, ns;
  int64_t codigo = 0;
  int destinatario = 0;
  std::string mensagem;
};

class Servicos : public IServicosFirmware {
public:
  // Answers, called on the sending thread as the broker handler would call the routing.
  std::function<int(const Envio&)> RespostaSolicitar = [](const Envio&) { return 0; };
  std::function<int(const Envio&)> RespostaEscrever = [](const Envio&) { return 0; };
  std::function<void(const std::string&)> AoPedirBaixa;  // InserirPendenciaBaixaHistorico
  std::function<void(int32_t codigo, const std::string& tipo)> AoStatusBaixa;
  std::function<void(const std::string&)> AoComandoEstatistico;
  std::function<bool(int32_t)> FConectado = [](int32_t) { return true; };
  std::function<bool(int32_t)> FIgnicaoDesligada = [](int32_t) { return true; };
  std::atomic<TAtualizadorFirmware*> a{nullptr};
  std::shared_ptr<TInterface> Observada;

  void EnviarTunel(const std::string& r, const std::string& f, const std::string& ns, int64_t c, int d,
                   const std::string& m) override {
    Envio e{f, r, ns, c, d, m};
    Registrar(e);
    a.load()->ProcessarEscrever(c, ns, RespostaEscrever(e));
  }
  void SolicitarTunel(const std::string& r, const std::string& ns, int64_t c) override {
    Envio e{"Solicitar", r, ns, c};
    Registrar(e);
    a.load()->ProcessarSolicitar(c, ns, RespostaSolicitar(e), "Tunel01");
  }
  void SolicitarTunelDestino(const std::string& ns) override {
    Registrar({"SolicitarTunelDestino", "", ns});
    a.load()->NotificarTunelDestino(ns, "Tunel01");
  }
  void StatusBaixaEnvioFirmware(int64_t c, int32_t avl, const std::string& tipo) override {
    Registrar({"StatusBaixaEnvioFirmware:" + tipo, "", "", c, avl});
    if (AoStatusBaixa) AoStatusBaixa(avl, tipo);
  }
  void InserirComandoEstatistico(const std::string& ns) override {
    Registrar({"InserirComandoEstatistico", "", ns});
    if (AoComandoEstatistico) AoComandoEstatistico(ns);
  }
  void InserirPendenciaBaixaHistorico(const std::string& ns, const std::string&) override {
    Registrar({"InserirPendenciaBaixaHistorico", "", ns});
    if (AoPedirBaixa) AoPedirBaixa(ns);
  }
  bool Conectado(int32_t c) override { return FConectado(c); }
  bool IgnicaoDesligada(int32_t c) override { return FIgnicaoDesligada(c); }
  std::chrono::milliseconds TimeOut() const override { return 2s; }
  std::chrono::milliseconds TimeOutTunel() const override { return 2s; }
  TNorvaleLogger& Log() override { return log; }
  std::unique_ptr<TNorvaleLogger> CriarLogTransferencia(const std::string&) override {
    auto l = std::make_unique<TNorvaleLogger>();
    l->SetDiretorio("Logs");  // below the test's program folder, never where the test runs
    return l;
  }

  void Registrar(Envio e) {
    // The scheduler's thread starts inside its constructor, so on a loaded machine its first call
    // can come before the test has its pointer: every call waits for it here.
    if (!teste::Esperar([&] { return a.load() != nullptr; }, 30s, 1ms)) throw std::runtime_error("no scheduler");
    std::lock_guard g(m);
    envios.push_back(std::move(e));
    if (Observada && (statuses.empty() || statuses.back() != Observada->Status()))
      statuses.push_back(Observada->Status());
  }
  std::vector<Envio> Envios() {
    std::lock_guard g(m);
    return envios;
  }
  std::vector<Envio> DoTunel() {
    std::vector<Envio> r;
    for (auto& e : Envios())
      if (e.funcao == "Escrever" || e.funcao == "EscreverRegiaoDispositivo") r.push_back(e);
    return r;
  }

  std::mutex m;
  std::vector<Envio> envios;
  std::vector<int> statuses;
  TNorvaleLogger log;
};

class Agendador : public ::testing::Test {
protected:
  void SetUp() override {
    plataforma::config::DefinirPastaPrograma(teste::PastaTemporaria("firmware_agendador"));
    s.log.SetDiretorio("Logs");
    TInterface::PausaMs = 0;
    tempos.PausaPassoAVL = 1ms;
    tempos.IntervaloBaixa = 5ms;
    tempos.EsperaStatusBaixa = 5ms;
    tempos.Verificacao = 1ms;
    tempos.VerificacaoTunel = 1ms;
    tempos.IntervaloPasse = 10ms;
    tempos.EsperaAposCodigo = 1ms;
  }
  void TearDown() override {
    ag.reset();
    TInterface::PausaMs = 60000;
    plataforma::config::DefinirPastaPrograma({});
  }
  void Iniciar(TAtualizadorFirmware::TParametros p) {
    if (p.DataFim == 0) p.DataFim = plataforma::Agora() + 1;
    ag = std::make_unique<TAtualizadorFirmware>(s, std::move(p), tempos);
    s.a = ag.get();
  }
  // Entries wait a second for the first pass so that most tests do not even reach the stand-in's
  // wait for the scheduler's pointer (Registrar).
  void IniciarComEntradas(TAtualizadorFirmware::TParametros p, std::vector<std::shared_ptr<TInterface>> e) {
    p.Entradas = std::move(e);
    p.DataInicio = plataforma::Agora() + 1.0 / 86400;  // its first pass a second from now
    Iniciar(std::move(p));
  }
  bool Terminou() {
    return teste::Esperar([&] { return !ag->Ativo(); }, 30s, 5ms);
  }

  Servicos s;
  TTempos tempos;
  std::unique_ptr<TAtualizadorFirmware> ag;
};

// A keypad behind a connected unit: PLV on, region (dest 10, as "EscreverRegiaoDispositivo"),
// end of region (dest 10), PLV off, each after its "Solicitar"; the entry ends "OK".
TEST_F(Agendador, TecladoRecebeARegiaoEmOrdem) {
  auto e = std::make_shared<TDispositivo>(20, "N0000001", "10", "Teclado", 10);
  s.Observada = e;
  // Packet counts come with the transfer's command code: it leads to the device.
  std::atomic<int32_t> dispositivo{0};
  s.RespostaEscrever = [&](const Envio& x) {
    dispositivo = ag->CodigoDispositivoDoComando(x.codigo);
    return 0;
  };
  TAtualizadorFirmware::TParametros p;
  p.TipoDispositivo = "10";
  p.Firmware = std::string(40000, '\x5A');
  IniciarComEntradas(p, {e});
  ASSERT_TRUE(Terminou());
  EXPECT_EQ(e->Status(), stOk);
  const auto t = s.DoTunel();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].funcao, "Escrever");
  EXPECT_EQ(t[0].destinatario, 0);
  EXPECT_EQ(t[0].mensagem, std::string("k\x06\x00", 3));
  EXPECT_EQ(t[1].funcao, "EscreverRegiaoDispositivo");
  EXPECT_EQ(t[1].destinatario, 10);
  EXPECT_EQ(t[1].mensagem, std::string("p\x07\x06\x00\x00\x9C\x40", 7) + std::string(40000, '\x5A'));
  EXPECT_EQ(t[2].funcao, "Escrever");
  EXPECT_EQ(t[2].destinatario, 10);
  EXPECT_EQ(t[2].mensagem, std::string("p\x05\x9C\x40", 4));
  EXPECT_EQ(t[3].mensagem, std::string("k\x06\x01", 3));
  EXPECT_EQ(t[3].destinatario, 0);
  for (const auto& x : t) {
    EXPECT_EQ(x.codigo, -1);
    EXPECT_EQ(x.receiver, "Tunel01");
  }
  EXPECT_EQ(e->Tentativas(), 0);
  EXPECT_EQ(dispositivo.load(), 20);
  EXPECT_EQ(ag->CodigoDispositivoDoComando(-1), 0);  // ended
}

// An AVL unit with a 4-byte length and the telemetry download: the history store's code, the
// download polls, "k" 1B, then the region; statuses 3 -> 4 -> 3 -> 5 -> 8 -> 6 -> 9. An answer
// for another serial does not give this entry its download code. The download codes are the
// stores' BIGINT command keys: past 2^32 they come back to the stores whole.
TEST_F(Agendador, AVLBaixaHistoricoETelemetriaAntesDaRegiao) {
  constexpr int64_t kHistorico = (int64_t{1} << 32) + 77, kTelemetria = (int64_t{1} << 32) + 88;
  auto e = std::make_shared<TAVL>(7, "N0000007", "00", "AVL");
  s.Observada = e;
  s.AoPedirBaixa = [&](const std::string& ns) {
    ag->ProcessarInserirPendenciaBaixa("N0000099", 55);
    ag->ProcessarInserirPendenciaBaixa(ns, kHistorico);
  };
  std::map<std::string, int> polls;
  s.AoStatusBaixa = [&](int32_t avl, const std::string& tipo) {
    // The first poll of each download finds it still running.
    ag->InformarChegadaStatusBaixaHistorico(avl, polls[tipo]++ == 0 ? 0 : 1);
  };
  s.AoComandoEstatistico = [&](const std::string& ns) {
    ag->ProcessarInserirPendenciaBaixaEstatistico(ns, kTelemetria);
  };
  TAtualizadorFirmware::TParametros p;
  p.AVL30 = true;
  p.BaixarTelemetria = true;
  p.Firmware = std::string(1000, '\x11');
  IniciarComEntradas(p, {e});
  ASSERT_TRUE(Terminou());
  EXPECT_EQ(e->Status(), stOk);
  s.Registrar({"fim"});
  EXPECT_EQ(s.statuses, (std::vector<int>{3, 4, 3, 5, 8, 6, 9}));
  std::vector<int64_t> codigos;
  for (auto& x : s.Envios())
    if (x.funcao.rfind("StatusBaixaEnvioFirmware", 0) == 0) codigos.push_back(x.codigo);
  ASSERT_GE(codigos.size(), 2u);
  EXPECT_EQ(codigos.front(), kHistorico);
  EXPECT_EQ(codigos.back(), kTelemetria);
  const auto t = s.DoTunel();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].mensagem, std::string("k\x1B", 2));
  EXPECT_EQ(t[1].mensagem.substr(0, 9), std::string("k\x07\x06\x00\x00\x00\x00\x03\xE8", 9));
  EXPECT_EQ(t[1].funcao, "Escrever");
}

// The history store's answer for another serial does not give the entry being started its
// code: the entry waits out the time-out (14) and its next request gets its own code.
TEST_F(Agendador, CodigoDeBaixaSoDaRespostaDoProprioSerial) {
  auto e = std::make_shared<TAVL>(9, "N0000009", "00", "AVL");
  s.Observada = e;
  std::atomic<int> pedidos{0};
  s.AoPedirBaixa = [&](const std::string& ns) {
    if (pedidos++ == 0)
      ag->ProcessarInserirPendenciaBaixa("N0000099", 55);
    else
      ag->ProcessarInserirPendenciaBaixa(ns, 77);
  };
  s.AoStatusBaixa = [&](int32_t avl, const std::string&) { ag->InformarChegadaStatusBaixaHistorico(avl, 1); };
  TAtualizadorFirmware::TParametros p;
  p.ChecarIgnicao = false;
  p.Firmware = "fw";
  IniciarComEntradas(p, {e});
  ASSERT_TRUE(Terminou());
  EXPECT_EQ(e->Status(), stOk);
  EXPECT_EQ(pedidos.load(), 2);
  for (auto& x : s.Envios())
    if (x.funcao.rfind("StatusBaixaEnvioFirmware", 0) == 0) EXPECT_EQ(x.codigo, 77);
}

// The failure rules, one scheduler each.
TEST_F(Agendador, DesconectadoEIgnicaoEsperamSemContarTentativa) {
  auto a = std::make_shared<TDispositivo>(21, "N0000002", "10", "T", 2);
  auto b = std::make_shared<TDispositivo>(22, "N0000003", "10", "T", 3);
  std::atomic<int> conectado{0}, ignicao{0};
  s.FConectado = [&](int32_t c) { return c != 2 || conectado++ > 0; };       // a: connected at the second look
  s.FIgnicaoDesligada = [&](int32_t c) { return c != 3 || ignicao++ > 1; };  // b: off at the third
  TAtualizadorFirmware::TParametros p;
  p.TipoDispositivo = "10";
  p.Firmware = "fw";
  IniciarComEntradas(p, {a, b});
  ASSERT_TRUE(Terminou());
  EXPECT_EQ(a->Status(), stOk);
  EXPECT_EQ(b->Status(), stOk);
  EXPECT_EQ(a->Tentativas() + b->Tentativas(), 0);
  EXPECT_EQ(conectado.load(), 2);
  EXPECT_EQ(ignicao.load(), 3);
  // The first transfer is -1, the second -2, whatever order they ran in.
  std::set<int32_t> codigos;
  for (auto& x : s.DoTunel()) codigos.insert(x.codigo);
  EXPECT_EQ(codigos, (std::set<int32_t>{-1, -2}));
}

TEST_F(Agendador, MaxTentativasUmDesisteNaSegundaFalha) {
  auto e = std::make_shared<TDispositivo>(23, "N0000004", "10", "T", 4);
  s.RespostaEscrever = [](const Envio&) { return 1; };
  TAtualizadorFirmware::TParametros p;
  p.TipoDispositivo = "10";
  p.Firmware = "fw";
  p.MaxTentativas = 1;
  p.MaxEnvio = 0;  // taken as 1: with none the scheduler would never end
  IniciarComEntradas(p, {e});
  ASSERT_TRUE(Terminou());
  EXPECT_EQ(e->Status(), stMaximoTentativas);
  EXPECT_EQ(e->Tentativas(), 2);
  EXPECT_EQ(ag->MaxEnvio(), 1);
  EXPECT_EQ(s.DoTunel().size(), 2u);  // one "k" 06 00 per run, refused each time
}

TEST_F(Agendador, FimDaJanelaCancelaQuemEspera) {
  auto e = std::make_shared<TDispositivo>(24, "N0000005", "10", "T", 5);
  TAtualizadorFirmware::TParametros p;
  p.TipoDispositivo = "10";
  p.Firmware = "fw";
  p.DataFim = plataforma::Agora() - 1.0 / 1440;
  IniciarComEntradas(p, {e});
  ASSERT_TRUE(Terminou());
  EXPECT_EQ(e->Status(), stCancelado);
  EXPECT_TRUE(s.Envios().empty());
}

TEST_F(Agendador, ImagemGrandeRecusadaAntesDeEnviar) {
  TAtualizadorFirmware::TParametros p;
  p.TipoDispositivo = "10";
  p.Firmware = std::string(70000, 'x');
  p.Entradas = {std::make_shared<TDispositivo>(25, "N0000006", "10", "T", 6)};
  EXPECT_THROW(TAtualizadorFirmware(s, p, tempos), EImagemGrande);
  EXPECT_TRUE(s.Envios().empty());
}

// Five failure reports of the history download in a row are taken as still waiting; the sixth
// ends the transfer (status 12); with one try allowed the second such run gives up.
TEST_F(Agendador, SextaFalhaDeBaixaEncerraComStatus12) {
  auto e = std::make_shared<TAVL>(8, "N0000008", "00", "AVL");
  s.FIgnicaoDesligada = [](int32_t) { return true; };
  s.AoPedirBaixa = [&](const std::string& ns) { ag->ProcessarInserirPendenciaBaixa(ns, 5); };
  std::atomic<int> falhas{0};
  s.AoStatusBaixa = [&](int32_t avl, const std::string&) {
    ++falhas;
    ag->InformarChegadaStatusBaixaHistorico(avl, 2);
  };
  TAtualizadorFirmware::TParametros p;
  p.Firmware = "fw";
  p.MaxTentativas = 1;
  IniciarComEntradas(p, {e});
  ASSERT_TRUE(Terminou());
  EXPECT_EQ(e->Status(), stMaximoTentativas);
  EXPECT_EQ(falhas.load(), 12);  // six requests in each of the two runs
  EXPECT_TRUE(s.DoTunel().empty());
}

}  // namespace
