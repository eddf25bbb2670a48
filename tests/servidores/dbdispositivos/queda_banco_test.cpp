// The store's workers while their database goes away and comes back: the test's own database,
// reached through the Firebird server, is shut down with gfix or has its attachments killed;
// the server and every other test's database are left alone. A message's completion token is
// stood in for by a counted token: released means acknowledged.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "plataforma/config/pasta_programa.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "servidores/dbdispositivos/uRespostasMobile.h"
#include "tests/plataforma/bd/queda_banco.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"

using namespace dbd;
using namespace teste_dbd;
using namespace teste_bd;
using namespace plataforma::bd;

namespace {

// Completion tokens; `Liberados` counts the messages that would have been acknowledged.
class Tokens {
public:
  std::shared_ptr<void> Novo() {
    return std::shared_ptr<void>(new int(0), [this](void* p) {
      delete static_cast<int*>(p);
      ++liberados_;
    });
  }
  int Liberados() const { return liberados_.load(); }
  void Zerar() { liberados_ = 0; }

private:
  std::atomic<int> liberados_{0};
};

class QuedaBanco : public ::testing::Test {
protected:
  void SetUp() override {
    ctx = {};
    tokens.Zerar();
    {
      std::lock_guard g(mLinhas);
      linhas.clear();
    }
    DBDispositivos_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    pasta = teste::PastaTemporaria("dbd_queda");
    plataforma::config::DefinirPastaPrograma(pasta);
    arquivo = teste::NovoBancoServidor("dbd_queda");
    Semear("127.0.0.1:" + arquivo.string());
    ctx.Banco.TextoConexao = teste::TextoConexaoTcp(arquivo);
    ctx.LogPrincipal = &logPrincipal;
    logPrincipal.SetDiretorio("Logs/DBDispositivos/");
    ctx.EstadoBanco = std::make_shared<TEstadoBanco>("127.0.0.1:" + arquivo.string(), [this](const std::string& l) {
      std::lock_guard g(mLinhas);
      linhas.push_back(l);
    });
  }
  void TearDown() override {
    fora.reset();
    Registro().Limpar();
    workers.clear();
    plataforma::config::DefinirPastaPrograma({});
  }
  template <class T>
  std::shared_ptr<T> Novo(uint32_t espera) {
    auto w = std::make_shared<T>(ctx, espera);
    workers.push_back(w);
    return w;
  }
  void Desligar() { fora = std::make_unique<TBancoFora>(arquivo); }
  void Ligar() { fora.reset(); }
  // A fresh connection for each count: the test's own ones die with the database too.
  int64_t ContarAgora(const std::string& sql) {
    try {
      TBancoDados b(ParametrosServidor(arquivo));
      return Contar(b, sql);
    } catch (const std::exception&) {
      return -1;
    }
  }
  int64_t Linhas() { return ContarAgora("SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP"); }
  std::vector<std::string> LinhasLog() {
    std::lock_guard g(mLinhas);
    return linhas;
  }
  // Position i: unit i % 100 + 1 at second i of the day.
  static TPeriodicoRecebido Periodico(int i, std::shared_ptr<void> token) {
    DBDispositivos_Intf::TLocalizacaoZORO p;
    p.DataHora = plataforma::CodificarDataHora(2026, 12, 16, 10, 0, 0) + i / 86400.0;
    p.DataHoraGMT = p.DataHora + 3.0 / 24;
    p.Latitude = -23550000;
    p.Longitude = -46630000;
    p.Velocidade = 40;
    p.Hodometro = i;
    p.Tipo = "P";
    return MontarPeriodico(fmt::format("N{:07}", i % 100 + 1), false, false, p, std::move(token));
  }
  void Adicionar(TProcessarPeriodico& w, int de, int ate) {
    for (int i = de; i < ate; ++i) {
      auto r = Periodico(i, tokens.Novo());
      ASSERT_TRUE(w.Adicionar(r));
    }
  }
  // Exactly the "gone" line, then the "back" line.
  void EsperarQuedaERetornoNoLog() {
    const auto l = LinhasLog();
    ASSERT_EQ(l.size(), 2u) << ::testing::PrintToString(l);
    EXPECT_EQ(l[0].rfind(kLinhaBancoFora, 0), 0u) << l[0];
    EXPECT_EQ(l[1].rfind(kLinhaBancoVoltou, 0), 0u) << l[1];
  }

  Tokens tokens;  // before the workers: they go first
  std::filesystem::path pasta, arquivo;
  TNorvaleLogger logPrincipal;
  TContextoProcessar ctx;
  std::mutex mLinhas;
  std::vector<std::string> linhas;
  std::vector<std::shared_ptr<TProcessar>> workers;
  std::unique_ptr<TBancoFora> fora;
};

// Positions that arrive while the database is away wait in the queue, unacknowledged, and are
// all stored exactly once after it comes back; the log holds one line for each change.
TEST_F(QuedaBanco, PosicoesDuranteAQuedaSaoGravadasUmaVezQuandoOBancoVolta) {
  struct Caso {
    const char* nome;
    bool desligar;  // gfix -shut full; else every attachment killed (the database stays up)
  };
  for (const Caso c : {Caso{"banco desligado", true}, Caso{"conexões mortas", false}}) {
    SCOPED_TRACE(c.nome);
    TearDown();
    SetUp();
    auto p = Novo<TProcessarPeriodico>(200);
    p->Iniciar();
    ASSERT_TRUE(Aguardar([&] { return p->VeiculosEmCache() == 100; }));
    if (c.desligar) {
      Desligar();
    } else {
      TBancoDados admin(ParametrosServidor(arquivo));
      ASSERT_GE(MatarConexoes(admin), 1);
    }
    Adicionar(*p, 0, 300);
    ASSERT_TRUE(Aguardar([&] { return ctx.EstadoBanco->Quedas() == 1; }));
    EXPECT_EQ(tokens.Liberados(), 0) << "acknowledged while the database was away";
    if (c.desligar) {
      Adicionar(*p, 300, 500);  // more keep coming while it is down
      // Tries at 1 and 3 s, silent; nothing acknowledged.
      ASSERT_TRUE(Aguardar([&] { return ctx.EstadoBanco->Falhas() >= 3; }));
      EXPECT_EQ(tokens.Liberados(), 0);
      Ligar();
    }
    const int total = c.desligar ? 500 : 300;
    ASSERT_TRUE(Aguardar([&] { return Linhas() == total; }, 60s)) << Linhas();
    EXPECT_TRUE(Aguardar([&] { return tokens.Liberados() == total; }));
    EXPECT_EQ(ContarAgora("SELECT COUNT(*) FROM (SELECT DISTINCT CODIGODISPOSITIVO, DATAHORA_GMT FROM "
                          "RASTREAMENTO_PERIODICO_TEMP)"),
              total);
    EsperarQuedaERetornoNoLog();
  }
}

// The first vehicle list cannot be loaded: no serial is taken as unknown meanwhile; the load is
// tried again with back-off and then every position is stored.
TEST_F(QuedaBanco, PrimeiraCargaDeVeiculosQueFalhaETentadaDeNovoSemPerderNada) {
  struct Caso {
    const char* nome;
    bool bancoFora;  // else the vehicle query itself fails
  };
  for (const Caso c : {Caso{"banco fora do ar na partida", true}, Caso{"consulta de veículos com erro", false}}) {
    SCOPED_TRACE(c.nome);
    TearDown();
    SetUp();
    if (c.bancoFora) Desligar();
    auto p = Novo<TProcessarPeriodico>(200);
    if (!c.bancoFora) p->DefinirSqlVeiculos("SELECT NAO_EXISTE FROM VEICULOS");
    p->Iniciar();
    Adicionar(*p, 0, 50);
    if (c.bancoFora)
      ASSERT_TRUE(Aguardar([&] { return ctx.EstadoBanco->Quedas() == 1; }));
    else
      ASSERT_TRUE(Aguardar([&] { return p->CargasFalhas() >= 2; }));  // tried again after 1 s
    EXPECT_EQ(tokens.Liberados(), 0);
    EXPECT_EQ(p->NaFila(), 50u);
    if (c.bancoFora)
      Ligar();
    else
      p->DefinirSqlVeiculos("");
    ASSERT_TRUE(Aguardar([&] { return Linhas() == 50; }, 40s)) << Linhas();
    EXPECT_TRUE(Aguardar([&] { return tokens.Liberados() == 50; }));
    if (c.bancoFora)
      EsperarQuedaERetornoNoLog();
    else
      EXPECT_TRUE(LinhasLog().empty()) << "a bad query is not a lost database";
  }
}

// No periodic worker (not made yet, or ended and not yet made again): the position waits,
// unacknowledged, and goes to the next worker.
TEST_F(QuedaBanco, PosicaoSemProcessadorPeriodicoAguardaOProximo) {
  for (int i = 0; i < 5; ++i) Registro().EntregarPeriodico(Periodico(i, tokens.Novo()));
  EXPECT_EQ(Registro().PeriodicosEmEspera(), 5u);
  EXPECT_EQ(tokens.Liberados(), 0);

  // A worker that ends with positions in its queue hands them on too.
  Desligar();
  auto primeiro = Novo<TProcessarPeriodico>(200);
  Registro().Definir(primeiro);
  primeiro->Iniciar();
  EXPECT_EQ(Registro().PeriodicosEmEspera(), 0u);
  for (int i = 5; i < 10; ++i) Registro().EntregarPeriodico(Periodico(i, tokens.Novo()));
  EXPECT_EQ(primeiro->NaFila(), 10u);
  primeiro->EncerrarThread();
  Registro().Remover(primeiro.get());
  EXPECT_EQ(Registro().PeriodicosEmEspera(), 10u);
  for (int i = 10; i < 12; ++i) Registro().EntregarPeriodico(Periodico(i, tokens.Novo()));
  EXPECT_EQ(Registro().PeriodicosEmEspera(), 12u);
  EXPECT_EQ(tokens.Liberados(), 0);
  Ligar();

  auto segundo = Novo<TProcessarPeriodico>(200);
  Registro().Definir(segundo);
  segundo->Iniciar();
  ASSERT_TRUE(Aguardar([&] { return Linhas() == 12; }, 30s)) << Linhas();
  EXPECT_TRUE(Aguardar([&] { return tokens.Liberados() == 12; }));
  EXPECT_EQ(Registro().PeriodicosEmEspera(), 0u);
}

// A full queue (the database away and nothing holding the broker back) makes the handler wait
// instead of dropping or growing; a handler asked to stop queues its position all the same.
TEST_F(QuedaBanco, FilaCheiaFazOTratadorEsperarSemDescartar) {
  ctx.LimiteFila = 10;
  Desligar();
  auto p = Novo<TProcessarPeriodico>(200);
  Registro().Definir(p);
  p->Iniciar();
  Adicionar(*p, 0, 10);
  std::stop_source parar;
  std::atomic<bool> entregue{false};
  std::jthread tratador([&] {
    Registro().EntregarPeriodico(Periodico(10, tokens.Novo()), parar.get_token());
    entregue = true;
  });
  EXPECT_FALSE(Aguardar([&] { return entregue.load() || p->NaFila() > 10; }, 1500ms));
  parar.request_stop();  // the handler is asked to end: it queues and goes
  ASSERT_TRUE(Aguardar([&] { return entregue.load(); }));
  EXPECT_EQ(p->NaFila(), 11u);

  std::atomic<bool> outro{false};
  std::jthread t2([&] {
    Registro().EntregarPeriodico(Periodico(11, tokens.Novo()));
    outro = true;
  });
  EXPECT_FALSE(Aguardar([&] { return outro.load(); }, 500ms));
  Ligar();  // the worker takes the queue and the waiting handler goes on
  ASSERT_TRUE(Aguardar([&] { return outro.load(); }, 30s));
  ASSERT_TRUE(Aguardar([&] { return Linhas() == 12; }, 30s)) << Linhas();
  EXPECT_TRUE(Aguardar([&] { return tokens.Liberados() == 12; }));
}

// Locations and odometer readings: a transaction lost with its attachment runs again on the
// next one; their messages are acknowledged once the rows are there.
TEST_F(QuedaBanco, LocalizacaoEHodometroRefeitosNaConexaoNova) {
  {
    TBancoDados b(ParametrosServidor(arquivo));
    Executar(
        b,
        "UPDATE OR INSERT INTO DISPOSITIVOS_INFO_HISTORICOS (CODIGODISPOSITIVO) VALUES (4) MATCHING (CODIGODISPOSITIVO)");
  }
  auto tr = Novo<TProcessarDadosTempoReal>(0);
  auto loc = Novo<TProcessarLocalizacao>(0);
  auto cal = Novo<TProcessarCalibrarHodometro>(0);
  Registro().Definir(tr);
  Registro().Definir(loc);
  Registro().Definir(cal);
  tr->Iniciar();
  loc->Iniciar();
  cal->Iniciar();
  ASSERT_TRUE(
      Aguardar([&] { return tr->BuscarVeiculo("N0000004").has_value() && loc->Conectado() && cal->Conectado(); }));
  {
    TBancoDados admin(ParametrosServidor(arquivo));
    ASSERT_GE(MatarConexoes(admin), 2);  // the real-time worker may be between attachments
  }
  DBDispositivos_Intf::TLocalizacaoZORO ponto;
  ponto.DataHora = plataforma::CodificarDataHora(2026, 12, 16, 10, 0, 0);
  ponto.Latitude = -3;
  ponto.Longitude = -4;
  loc->CadastrarLocalizacao("N0000004", "10", "123", "portão b", ponto, tokens.Novo());
  cal->CalibrarHodometro("N0000004", -1, ponto.DataHora, -2, 777, 55, "00", "10", tokens.Novo());
  ASSERT_TRUE(Aguardar(
      [&] {
        return ContarAgora("SELECT COUNT(*) FROM LOCALIZACAO WHERE CODIGODISPOSITIVO = 4") == 1 &&
               ContarAgora(
                   "SELECT COUNT(*) FROM VEICULOS_HODOMETRO WHERE CODIGOVEICULO = 4 AND PULSOS_ACUMULADOS = 777") == 1;
      },
      30s));
  EXPECT_TRUE(Aguardar([&] { return tokens.Liberados() == 2; }));
  EXPECT_EQ(ctx.EstadoBanco->Quedas(), 1u);
}

// A mobile terminal's form met by a database out of reach is not refused: the failure is
// raised for its message to come again (the dispatcher leaves it unacknowledged), and the form
// is stored when it does, once the database is back.
TEST_F(QuedaBanco, FormularioMobileComBancoForaVoltaENaoERecusado) {
  Mobile_Intf::TMobile d;
  d.NumeroSerieAVL = "N0000004";
  d.VersaoArvore = "7";
  d.IDFuncao = "01";
  d.IDPacote = 1;
  d.DataHora = plataforma::CodificarDataHora(2026, 12, 16, 10, 0, 0);
  TProcessarRequisicaoServidores r(ctx.Banco, logPrincipal);
  Desligar();
  bool levantou = false;
  try {
    r.InformarDadosMobile(d, "10", false);
  } catch (const std::exception& e) {
    levantou = true;
    EXPECT_TRUE(ErroDeConexao(e)) << e.what();
  }
  EXPECT_TRUE(levantou);
  Ligar();
  EXPECT_TRUE(r.InformarDadosMobile(d, "10", false));
  EXPECT_EQ(ContarAgora("SELECT COUNT(*) FROM TABELAS_REPOSITORIO WHERE ID_PACOTE = 1 AND ORIGEM = 'E'"), 1);
}

}  // namespace
