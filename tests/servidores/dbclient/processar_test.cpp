// PonteCliente's worker base: the 22-character GUID text, passes that go on after an error, the
// host's watchdog making again a worker whose thread ended, and events aimed at one session
// reaching only that client over loopback TCP.
#include <gtest/gtest.h>

#include <asio/post.hpp>

#include <atomic>
#include <fstream>
#include <set>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/remoto/canal.h"
#include "plataforma/remoto/eventos.h"
#include "servidores/dbclient/comandos/uProcessarComandos.h"
#include "servidores/dbclient/comandos/uRotaComandos.h"
#include "servidores/dbclient/host/GUIDUtils.h"
#include "servidores/dbclient/host/Processar.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/espera.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"
#include "tests/servidores/dbclient/suporte_dbclient.h"

using namespace dbclient;
using namespace std::chrono_literals;

namespace {

TEST(GUID22, TextoDosBytesEmOrdemDeMemoria) {
  struct Caso {
    TGUIDBytes bytes;
    const char* texto;
  };
  TGUIDBytes zeros{}, uns, seq;
  uns.fill(255);
  for (uint8_t i = 0; i < 16; ++i) seq[i] = i;
  const Caso casos[] = {
      {zeros, "AAAAAAAAAAAAAAAAAAAAAA"},
      {uns, "---------------------w"},
      {seq, "AAECAwQFBgcICQoLDA0ODw"},
  };
  for (const auto& c : casos) EXPECT_EQ(GUIDParaTexto22(c.bytes), c.texto);
}

TEST(GUID22, NovosSaoDistintosETem22CaracteresDoAlfabeto) {
  std::set<std::string> vistos;
  for (int i = 0; i < 1000; ++i) {
    const std::string g = GerarGUID22();
    ASSERT_EQ(g.size(), 22u);
    EXPECT_EQ(g.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-"),
              std::string::npos);
    vistos.insert(g);
  }
  EXPECT_EQ(vistos.size(), 1000u);
}

// A worker for the tests: counts its passes, fails a pass when asked, ends when asked, and sends
// AoReceberNovaExportacao to every valid session it sees.
class TProcessarTeste : public TProcessar {
public:
  explicit TProcessarTeste(TdmPrincipal& dm) : TProcessar(dm, true) {
    ++criados;
    Iniciar();
  }
  ~TProcessarTeste() override { Parar(); }
  std::string NomeClasse() const override { return "TProcessarTeste"; }

  static inline std::atomic<int> criados{0};
  std::atomic<bool> falhar{false}, terminar{false}, avisar{false};
  std::atomic<int> processados{0}, validas{0};
  using TProcessar::SessaoValida;

protected:
  void ProcessarTimeOut() override {}
  void Processar() override {
    if (terminar) Finalizar();
    if (falhar.exchange(false)) throw EConvertError("valor\r\ninválido");
    ++processados;
    if (!avisar) return;
    int n = 0;
    for (size_t i = 0; i < ListaSessao().size(); ++i) {
      auto s = RetornarSessao(i);
      if (!s || !SessaoValida(s.get())) continue;
      ++n;
      if (auto w = PrepararEventos(*s)) w->AoReceberNovaExportacao(s->Id());
    }
    validas = n;
  }
};

class Trabalhadores : public ::testing::Test {
protected:
  void SetUp() override {
    ServidorDataBase_Intf::Registrar();
    pasta = teste::PastaTemporaria("dbc_trab");
    plataforma::config::DefinirPastaPrograma(pasta);
    std::ofstream(pasta / "PonteCliente.dat")
        << "[Servidor]\nPortaServer=" << teste::PortaLivre() << "\nEndereco=127.0.0.1\n"
        << teste::LinhasTlsServidor();
    TOpcoesDM o;
    o.Pasta = pasta;
    o.IniciarBroker = false;
    o.PrimeiraPassagem = 10ms;
    o.IntervaloVigia = 100ms;
    o.IntervaloEventosClient = 1h;
    o.TrabalhadoresRemoto = 2;
    dm = std::make_unique<TdmPrincipal>(laco.Io(), o);
    TProcessarTeste::criados = 0;
    dm->RegistrarTrabalhador("Teste", "Criar Thread de Teste",
                             [this] { return std::make_shared<TProcessarTeste>(*dm); });
    asio::post(laco.Io(), [this] { dm->Iniciar(); });
    ASSERT_TRUE(teste::Esperar([&] { return dm->ServidorAtivo() && Atual() != nullptr; }));
  }
  void TearDown() override {
    laco.Executar([this] { dm->Parar(); });
    dm.reset();
  }
  std::shared_ptr<TProcessarTeste> Atual() { return dm->Trabalhador<TProcessarTeste>("Teste"); }

  teste::LacoPrincipal laco;
  std::filesystem::path pasta;
  std::unique_ptr<TdmPrincipal> dm;
};

TEST_F(Trabalhadores, PassaSemClientesEUmErroNaoEncerraOTrabalhador) {
  auto t = Atual();
  ASSERT_TRUE(teste::Esperar([&] { return t->processados.load() >= 2; }));  // woken by nobody
  const int antes = t->processados;
  t->falhar = true;
  t->Acordar();
  ASSERT_TRUE(teste::Esperar([&] { return t->processados.load() > antes; }));
  EXPECT_EQ(t->UltimoErro(), "Erro em (TProcessarTeste.Execute » Processar) = (EConvertError) : valor inválido");
  EXPECT_FALSE(t->Terminado());
  EXPECT_EQ(TProcessarTeste::criados.load(), 1);
}

TEST_F(Trabalhadores, VigiaRecriaOTrabalhadorQueTerminou) {
  auto t = Atual();
  t->terminar = true;
  t->Acordar();
  ASSERT_TRUE(teste::Esperar([&] { return t->Terminado(); }));
  // The slot still holds the ended worker: a reference that is not empty is not enough.
  EXPECT_TRUE(teste::Esperar([&] {
    auto novo = Atual();
    return novo && novo != t && !novo->Terminado();
  }));
  EXPECT_EQ(TProcessarTeste::criados.load(), 2);
}

TEST_F(Trabalhadores, VigiaRecriaOTrabalhadorDeComandosQueTerminou) {
  ASSERT_TRUE(teste::Esperar([&] { return dm->RotaComandos() && dm->RotaComandos()->ThreadComandos(); }));
  auto rota = dm->RotaComandos();
  auto* antigo = rota->ThreadComandos();
  ASSERT_TRUE(teste::Esperar([&] { return antigo->Ativo(); }));
  antigo->Parar();  // its thread ends; the road still holds it
  EXPECT_TRUE(teste::Esperar([&] {
    auto* novo = rota->ThreadComandos();
    return novo && novo != antigo && novo->Ativo();
  }));
}

// Receives the tracking events of one client.
struct ClienteRastreamento : teste_dbc::EventosIgnorados {
  std::atomic<int> exportacoes{0};
  void AoReceberNovaExportacao() override { ++exportacoes; }
};

TEST_F(Trabalhadores, EventoChegaSoAsSessoesLogadasQuePedemEventos) {
  struct Cliente {
    explicit Cliente(uint16_t porta)
        : canal({.Host = "127.0.0.1", .Porta = porta, .TempoLimite = 10s, .Tls = teste::TlsTeste()}), receptor(canal) {}
    remoto::Canal canal;
    remoto::ReceptorEventos receptor;
    ClienteRastreamento eventos;
  };
  const uint16_t porta = dm->PortaServidor();
  // With events; logged in without asking for events; never logged in but asking.
  Cliente com(porta), sem(porta), anonimo(porta);
  for (Cliente* c : {&com, &sem, &anonimo}) {
    ServidorDataBase_Intf::TServiceLogin_Proxy login(c->canal);
    EXPECT_ANY_THROW(login.TimeOutSessao());  // opens the session
    ServidorDataBase_Intf::TEventosRastreamento_Invoker::Registrar(c->receptor, c->eventos);
    c->receptor.Ativar();
  }
  auto& sessoes = dm->ServidorRemoto()->Sessoes();
  auto definir = [&](Cliente& c, contrato::Variant login, contrato::Variant eventos) {
    auto s = sessoes.Procurar(c.canal.ClientId(), false);
    ASSERT_TRUE(s);
    s->DefinirValor("LOGIN", login);
    s->DefinirValor("EventoRastreamento", eventos);
  };
  definir(com, contrato::Variant(true), contrato::Variant(true));
  definir(sem, contrato::Variant(true), contrato::Variant(false));
  definir(anonimo, contrato::Variant(false), contrato::Variant(true));

  auto t = Atual();
  t->avisar = true;
  t->Acordar();
  ASSERT_TRUE(teste::Esperar([&] { return com.eventos.exportacoes.load() >= 3; }));  // three passes
  EXPECT_EQ(t->validas.load(), 1);
  EXPECT_EQ(sem.eventos.exportacoes.load(), 0);
  EXPECT_EQ(anonimo.eventos.exportacoes.load(), 0);
  EXPECT_FALSE(t->SessaoValida(nullptr));
}

}  // namespace
