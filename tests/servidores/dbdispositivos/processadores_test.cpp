// The store's processors against a real embedded database seeded with the demonstration fleet.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <fstream>
#include <thread>

#include "plataforma/base/cp1252.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uNotificacoes.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "servidores/dbdispositivos/uProcessarSolicitacoesDBD.h"
#include "tests/servidores/dbdispositivos/suporte_dbd.h"

using namespace dbd;
using namespace teste_dbd;
using namespace plataforma::bd;

namespace {

class Processadores : public TrabalhadorComBanco {
protected:
  void SetUp() override { PrepararBanco("dbd_proc"); }
  void TearDown() override { TrabalhadorComBanco::TearDown(); }
  static DBDispositivos_Intf::TLocalizacaoZORO& Posicao(int64_t hodometro) {
    thread_local DBDispositivos_Intf::TLocalizacaoZORO p;
    p.DataHora = plataforma::CodificarDataHora(2026, 12, 16, 10, 0, 0);
    p.DataHoraGMT = p.DataHora + 3.0 / 24;
    p.Latitude = -23550000;
    p.Longitude = -46630000;
    p.Velocidade = 42;
    p.Hodometro = hodometro;
    p.Tipo = "P";
    return p;
  }
};

TEST_F(Processadores, PeriodicoGravaOdometroEmKmEMetrosEDescartaSerialDesconhecido) {
  auto p = std::make_shared<TProcessarPeriodico>(ctx, 100);
  p->Iniciar();
  ASSERT_TRUE(Aguardar([&] { return p->VeiculosEmCache() == 100; }));
  struct Caso {
    const char* serial;
    int64_t hodometro;
  };
  for (Caso c : {Caso{"N0000001", 123456}, Caso{"N0000002", -1}, Caso{"XX999999", 5000}, Caso{"N0000003", 999}})
    p->AdicionarDadosPeriodico(c.serial, "10", false, false, c.serial[7] == '3', Posicao(c.hodometro));
  ASSERT_TRUE(Aguardar([&] { return Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP") == 3; }));
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP WHERE CODIGOVEICULO = 1 AND "
                   "HODOMETRO = 123 AND HODOMETRO_SOBRA = 456 AND PARADO = 'F' AND VELOCIDADE = 42"),
            1);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP WHERE CODIGOVEICULO = 2 AND "
                   "HODOMETRO IS NULL AND HODOMETRO_SOBRA IS NULL"),
            1);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP WHERE CODIGOVEICULO = 3 AND "
                   "HODOMETRO = 0 AND HODOMETRO_SOBRA = 999 AND PARADO = 'T'"),
            1);
}

TEST_F(Processadores, PeriodicoGravaEmBlocosEUmaLinhaRuimNaoLevaAsOutras) {
  auto p = std::make_shared<TProcessarPeriodico>(ctx, 1000);
  p->Iniciar();
  ASSERT_TRUE(Aguardar([&] { return p->VeiculosEmCache() == 100; }));
  constexpr int kTotal = 1000;
  for (int i = 0; i < kTotal; ++i) {
    auto& pos = Posicao(i);
    if (i == 500) pos.Tipo = "TIPO-LONGO-DEMAIS";  // longer than the column: this row fails alone
    pos.DataHoraGMT += i / 86400.0;                // one report per second: 1000 distinct positions
    p->AdicionarDadosPeriodico(fmt::format("N{:07}", i % 100 + 1), "10", false, false, false, pos);
  }
  ASSERT_TRUE(Aguardar([&] { return p->LinhasGravadas() == kTotal - 1; }, 30s));
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP"), kTotal - 1);
}

TEST_F(Processadores, RecargaQueFalhaMantemOsVeiculosAnteriores) {
  auto p = std::make_shared<TProcessarPeriodico>(ctx, 100);
  p->Iniciar();
  ASSERT_TRUE(Aguardar([&] { return p->VeiculosEmCache() == 100; }));
  p->DefinirSqlVeiculos("SELECT NAO_EXISTE FROM VEICULOS");
  std::this_thread::sleep_for(std::chrono::milliseconds(3200));  // past the 3 s reload guard
  const auto ciclos = p->Ciclos();
  p->AtualizarVeiculos();
  ASSERT_TRUE(Aguardar([&] { return p->Ciclos() > ciclos + 2; }));
  EXPECT_EQ(p->VeiculosEmCache(), 100u);
  p->AdicionarDadosPeriodico("N0000007", "10", false, false, false, Posicao(1000));
  EXPECT_TRUE(Aguardar([&] { return Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP") == 1; }));
}

TEST_F(Processadores, NotificarEventosColetorComFalhaNaoAnunciaCodigosDesfeitos) {
  TipoGeoReferenciamento_Intf::ListaNotificacaoColetor lista;
  for (int i = 0; i < 3; ++i) {
    auto& it = lista.Add();
    it.CodigoVeiculo = 1;
    it.Valor = i == 1 ? std::string(300, 'x') : "ok";  // VALOR holds 250: the second insert fails
  }
  int enviados = 0;
  auto enviar = [&](const TipoGeoReferenciamento_Intf::ListaNotificacaoColetor&) { ++enviados; };
  EXPECT_FALSE(uFuncoesServProcessos::NotificarEventosColetor(*banco, lista, &logPrincipal, enviar));
  EXPECT_EQ(enviados, 0);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS"), 0);

  lista.GetItems(1)->Valor = "ok";
  lista.GetItems(1)->CodigoOS = "12A";  // service-order numbers are text
  const int64_t antes = Contar(*banco, "SELECT GEN_ID(GEN_TABELAS_BUFFER_PROCESSOS, 0) FROM RDB$DATABASE");
  EXPECT_TRUE(uFuncoesServProcessos::NotificarEventosColetor(*banco, lista, &logPrincipal, enviar));
  EXPECT_EQ(enviados, 1);
  EXPECT_EQ(lista.GetItems(0)->Codigo, antes + 1);
  EXPECT_EQ(lista.GetItems(2)->Codigo, antes + 3);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS"), 3);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS WHERE CODIGO_OS = '12A'"), 1);
}

TEST_F(Processadores, TempoRealVaiParaOComandoStatusSoComVeiculoConhecido) {
  Executar(
      *banco,
      "UPDATE OR INSERT INTO DISPOSITIVOS_INFO_HISTORICOS (CODIGODISPOSITIVO) VALUES (5) MATCHING (CODIGODISPOSITIVO)");
  Executar(*banco, "DELETE FROM DISPOSITIVOS_INFO_HISTORICOS WHERE CODIGODISPOSITIVO = 6");
  auto cmd = std::make_shared<TProcessarCMD_DBC>(ctx, 60000);  // holds what it gets: no send in this test
  auto tr = std::make_shared<TProcessarDadosTempoReal>(ctx, 0);
  Registro().Definir(cmd);
  Registro().Definir(tr);
  cmd->Iniciar();
  tr->Iniciar();
  ASSERT_TRUE(Aguardar([&] { return tr->BuscarVeiculo("N0000005").has_value(); }));
  EXPECT_FALSE(tr->BuscarVeiculo("N0000006").has_value());  // no history row: not a real-time unit
  EXPECT_EQ(tr->BuscarVeiculo("N0000005")->IDPacote, -1);
}

TEST_F(Processadores, DataDePosicaoImpossivel) {
  EXPECT_TRUE(DataHoraPosicaoValida(plataforma::CodificarDataHora(2026, 1, 1)));
  for (double d : {0.0, -5.0, 1e9, std::nan(""), plataforma::CodificarDataHora(1970, 1, 1)})
    EXPECT_FALSE(DataHoraPosicaoValida(d)) << d;
}

TEST(FuncoesComunsDB, SerialNaoSaiDaPastaEAConexaoUsaARoleDaConfiguracao) {
  EXPECT_EQ(SerialSeguroParaArquivo("../etc/passwd"), "___etc_passwd");
  EXPECT_EQ(SerialSeguroParaArquivo(""), "_");
  EXPECT_EQ(SerialSeguroParaArquivo("N0000001"), "N0000001");
  TConfigBanco c;
  c.TextoConexao = "FIB?Server=127.0.0.1;DATABASE=/x.fdb;USERID=SYSDBA;PASSWORD=segredo;CHARSET=x;ROLE";
  EXPECT_EQ(ParametrosConexaoStore(c).Role, "nmtssj");
  c.Role = "outra";
  EXPECT_EQ(ParametrosConexaoStore(c).Role, "outra");
  EXPECT_EQ(DescreverConexao(c.TextoConexao).find("segredo"), std::string::npos);
}

// The worker base as the store's workers are written against it: a wait of 0 is INFINITE (so
// the "> 1000" test that the alarm workers use holds for it), the first cycle runs at once and
// runs the late-download check, the end-of-cycle hook runs after each cycle, Finalizar stops a
// worker that waits without limit, and a second transaction made into a variable that holds one
// keeps the first and says so in the worker's log.
class TTrabalhadorTeste : public TProcessar {
public:
  explicit TTrabalhadorTeste(TContextoProcessar c) : TProcessar("TTrabalhadorTeste", std::move(c), 0) {}
  ~TTrabalhadorTeste() override { EncerrarThread(); }
  std::atomic<int> processados{0}, verificacoes{0}, fimCiclo{0};
  std::atomic<bool> transacaoMantida{false};

protected:
  void Processar() override {
    if (++processados == 1) {
      CriarTransacao(extra_);
      auto* primeira = extra_.get();
      CriarTransacao(extra_);
      transacaoMantida = extra_.get() == primeira && primeira != nullptr;
      extra_.reset();
    }
  }
  void VerificarBaixasAtrasadas() override {
    ++verificacoes;
    TProcessar::VerificarBaixasAtrasadas();
  }
  void AoTerminarCiclo() override { ++fimCiclo; }

private:
  std::unique_ptr<TTransacao> extra_;
};

TEST_F(Processadores, BaseDosTrabalhadoresEsperaSemLimiteEFinalizarPara) {
  auto t = std::make_unique<TTrabalhadorTeste>(ctx);
  EXPECT_EQ(t->TempoEspera(), INFINITE);
  EXPECT_GT(t->TempoEspera(), 1000u);
  t->SetTempoEspera(1000);
  EXPECT_EQ(t->TempoEspera(), 1000u);
  t->SetTempoEspera(0);
  EXPECT_EQ(t->TempoEspera(), INFINITE);
  t->Iniciar();
  ASSERT_TRUE(Aguardar([&] { return t->fimCiclo.load() == 1; }));
  EXPECT_EQ(t->processados.load(), 1);
  EXPECT_EQ(t->verificacoes.load(), 1);  // the first cycle checks; a minute has not passed since
  EXPECT_TRUE(t->transacaoMantida.load());
  t->Acordar();
  ASSERT_TRUE(Aguardar([&] { return t->fimCiclo.load() == 2; }));
  EXPECT_EQ(t->verificacoes.load(), 1);
  const auto inicio = std::chrono::steady_clock::now();
  t->Finalizar();
  t->AguardarTermino();
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 2s);
  EXPECT_TRUE(t->Encerrado());
  EXPECT_EQ(t->processados.load(), 2);
  EXPECT_EQ(LinhasDoLog(pasta, "TTrabalhadorTeste_", "TRANSAÇÃO NÃO INICIALIZADA - VERIFICAR"), 1);
}

// Keys of the tables that grow with traffic run past 2^31 in a fleet's lifetime: a position row
// and the processing server's buffer rows written above it keep their whole key, and the codes
// announced are those the rows have.
TEST_F(Processadores, ChavesAcimaDe2a31SaoGravadasEAnunciadasInteiras) {
  constexpr int64_t kBase = (int64_t{1} << 31) + 10;
  Executar(*banco, fmt::format("ALTER SEQUENCE GEN_RASTREAMENTO_PERIODICO_TEMP RESTART WITH {}", kBase));
  Executar(*banco, fmt::format("ALTER SEQUENCE GEN_TABELAS_BUFFER_PROCESSOS RESTART WITH {}", kBase));
  auto p = std::make_shared<TProcessarPeriodico>(ctx, 100);
  p->Iniciar();
  ASSERT_TRUE(Aguardar([&] { return p->VeiculosEmCache() == 100; }));
  p->AdicionarDadosPeriodico("N0000001", "10", false, false, false, Posicao(1000));
  ASSERT_TRUE(Aguardar([&] { return Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP") == 1; }));
  EXPECT_GT(Contar(*banco, "SELECT CODIGO FROM RASTREAMENTO_PERIODICO_TEMP"), kBase);

  TipoGeoReferenciamento_Intf::ListaNotificacaoColetor lista;
  for (int i = 0; i < 2; ++i) lista.Add().CodigoVeiculo = 1;
  std::vector<int64_t> anunciados;
  auto enviar = [&](const TipoGeoReferenciamento_Intf::ListaNotificacaoColetor& l) {
    for (int i = 0; i < l.GetCount(); ++i) anunciados.push_back(l.GetItems(i)->Codigo);
  };
  ASSERT_TRUE(uFuncoesServProcessos::NotificarEventosColetor(*banco, lista, &logPrincipal, enviar));
  ASSERT_EQ(anunciados.size(), 2u);
  EXPECT_GT(anunciados[0], kBase);
  EXPECT_EQ(anunciados[1], anunciados[0] + 1);
  EXPECT_EQ(Contar(*banco, fmt::format("SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS WHERE CODIGO IN ({}, {})",
                                       anunciados[0], anunciados[1])),
            2);
}

// The command builder: a kind described by a template model is built from the registry's
// template (parameter text, identifiers, time-out, pending status), the second request of the
// same device type and kind is a copy of the cached template, a template without a time-out or
// parameters gives the two-line text, an unidentified vehicle or a missing template builds
// nothing; an unknown kind builds nothing. (Kept requests of kinds without a builder: the
// command kinds' tests.)
TEST_F(Processadores, ConstrutorDeComandosPorModelo) {
  using TipoGeoReferenciamento_Intf::TComandoDispositivo;
  Executar(*banco,
           "INSERT INTO DISPOSITIVOS_COMANDOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
           "RESPOSTACOMANDO, TIMEOUT_RECONEXAO, INATIVO, APAGADO) VALUES (900, 1, '900', 'SEM PARAMETROS', "
           "'ZZZ', NULL, 'F', 'F')");
  std::mutex m;
  std::vector<std::unique_ptr<TComandoDispositivo>> saida;
  auto novoTrabalhador = [&] {
    auto w = std::make_shared<TProcessarEnvioComandos>(ctx, 0);
    w->DefinirSaida([&](const TComandoDispositivo& c) {
      std::lock_guard g(m);
      saida.push_back(std::make_unique<TComandoDispositivo>());
      saida.back()->Assign(c);
    });
    auto modelo = [](const char* resposta) {
      TModeloComando md;
      md.Nome = "Teste";
      md.Sufixo = std::string("_") + resposta;
      md.RespostaModelo = resposta;
      md.RespostaComando = "TST";
      md.Completar = [](const DBDispositivos_Intf::TEnvioComandos& p, TComandoDispositivo& c) {
        c.InformacaoAdicional = fmt::format("Hodometro={}", p.UltimoSerial);
      };
      return md;
    };
    w->DefinirModelo("TST", modelo("CAL"));
    w->DefinirModelo("TS2", modelo("ZZZ"));
    w->DefinirModelo("TS3", modelo("NAO"));
    w->Iniciar();
    return w;
  };
  auto w = novoTrabalhador();
  auto pedido = [&](const char* tipo, int dispositivo, int veiculo, const char* descricao) {
    DBDispositivos_Intf::TEnvioComandos p;
    p.TipoComando = tipo;
    p.CodigoDispositivo = dispositivo;
    p.CodigoVeiculo = veiculo;
    p.NumeroSerie = fmt::format("N{:07}", dispositivo);
    p.IdentificadorDispositivo = "00";
    p.IdentificadorTecnologia = "  ";  // blank: technology "10"
    p.Descricao = descricao;
    p.UltimoSerial = 1000 + dispositivo;
    w->AdicionarComando(p);
  };
  pedido("TST", 1, 1, "primeiro");
  pedido("TST", 2, 2, "copia");
  pedido("TS2", 3, 3, "sem parametros");
  pedido("TS3", 4, 4, "sem modelo");
  pedido("TST", 5, -1, "veiculo nao identificado");
  pedido("OBM", 7, 7, "desconhecido");
  pedido("TS2", 8, 8, "ultimo");
  ASSERT_TRUE(Aguardar([&] {
    std::lock_guard g(m);
    return saida.size() == 4;
  }));
  std::unique_lock g(m);
  const std::string parametrosCal =
      "TimeOut=00:05\rTotalParametros=1\rESCALA=01:01\rARREDONDAMENTO=T\rTAMANHOBYTES=4\rTIPO_CAMPO=S\rVALOR=0";
  struct Esperado {
    const char* serie;
    const char* parametros;
    const char* identificadorComando;
    const char* descricao;
    int codigo;
  };
  for (Esperado e : {Esperado{"N0000001", parametrosCal.c_str(), "252", "primeiro", 1},
                     Esperado{"N0000002", parametrosCal.c_str(), "252", "copia", 2},
                     Esperado{"N0000003", "TimeOut=00:05\rTotalParametros=0", "900", "sem parametros", 3}}) {
    SCOPED_TRACE(e.serie);
    auto it = std::find_if(saida.begin(), saida.end(), [&](auto& c) { return c->NumeroSerie == e.serie; });
    ASSERT_NE(it, saida.end());
    const auto& c = **it;
    EXPECT_EQ(c.Parametros, e.parametros);
    EXPECT_EQ(c.IdentificadorComando, e.identificadorComando);
    EXPECT_EQ(c.Descricao, e.descricao);
    EXPECT_EQ(c.CodigoDispositivo, e.codigo);
    EXPECT_EQ(c.CodigoAVL, e.codigo);
    EXPECT_EQ(c.IdentificadorDispositivo, "00");
    EXPECT_EQ(c.IdentificadorTecnologia, "10");
    EXPECT_EQ(c.Status, "P");
    EXPECT_EQ(c.RespostaComando, "TST");
    EXPECT_NEAR(c.DataHoraTimeOut, 5.0 / 1440, 1e-9);
    EXPECT_EQ(c.InformacaoAdicional, fmt::format("Hodometro={}", 1000 + e.codigo));
  }
  g.unlock();
  w.reset();
}

// A worker that leaves its transaction open (a step that neither committed nor rolled back) has
// it rolled back once it has been active for TimeOutTransacao seconds, even while it waits
// without limit: what it held is undone and the worker's log says so.
class TTrabalhadorTransacaoAberta : public TProcessar {
public:
  explicit TTrabalhadorTransacaoAberta(TContextoProcessar c)
      : TProcessar("TTrabalhadorTransacaoAberta", std::move(c), 0) {}
  ~TTrabalhadorTransacaoAberta() override { EncerrarThread(); }
  std::atomic<int> processados{0};
  std::atomic<bool> ativaDepois{true};

protected:
  void Processar() override {
    if (++processados == 1) {
      AbrirTransacao();
      TComando q(Transacao(), "UPDATE VEICULOS SET DESCRICAO = 'ESQUECIDA' WHERE CODIGO = 1");
      q.Executar();
    } else {
      ativaDepois = Transacao().Ativa();
    }
  }
};

TEST_F(Processadores, TransacaoEsquecidaEDesfeitaNoTimeOutTransacao) {
  ctx.Banco.TimeOutTransacaoSeg = 3;
  auto t = std::make_unique<TTrabalhadorTransacaoAberta>(ctx);
  const auto inicio = std::chrono::steady_clock::now();
  t->Iniciar();
  ASSERT_TRUE(Aguardar([&] { return t->processados.load() >= 2; }, 20s));
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, 3s);
  EXPECT_FALSE(t->ativaDepois.load());
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM VEICULOS WHERE DESCRICAO = 'ESQUECIDA'"), 0);
  t.reset();
  int linhas = 0;
  for (const auto& f : std::filesystem::directory_iterator(pasta / "Logs" / "DBDispositivos")) {
    if (f.path().filename().string().rfind("TTrabalhadorTransacaoAberta_", 0) != 0) continue;
    std::ifstream in(f.path(), std::ios::binary);
    std::string linha;
    while (std::getline(in, linha))
      if (linha.find("(TimeOutTransacao): desfeita") != std::string::npos) ++linhas;
  }
  EXPECT_EQ(linhas, 1);
}

// Commands whose bytes the caller already encoded ("InserirPendencia"): the unit and the command
// template are looked up; an unknown serial is dropped with its line, an unregistered command is
// sent with code 0; the description shows the first four bytes (the JSON text carries each byte
// as its Windows-1252 character), K for the AVL unit and P for the others.
TEST_F(Processadores, PendenciaDescricaoEmHexaECodigoDoComando) {
  using TipoGeoReferenciamento_Intf::TComandoDispositivo;
  std::mutex m;
  std::vector<std::unique_ptr<TComandoDispositivo>> saida;
  auto w = std::make_shared<TProcessarEnvioComandos>(ctx, 0);
  w->DefinirSaida([&](const TComandoDispositivo& c) {
    std::lock_guard g(m);
    saida.push_back(std::make_unique<TComandoDispositivo>());
    saida.back()->Assign(c);
  });
  w->Iniciar();
  const std::string bytes("A\n\xC3\xBF\0B", 6);  // 41 0A FF 00 42 as the JSON reader gives them
  struct Caso {
    const char* serie;
    const char* tipo;
    const char* comando;
    const char* descricao;  // nullptr: nothing sent
    int codigoComando;
  };
  const std::vector<Caso> casos = {
      {"N0000001", "00", "250", "Cmd Sem K (410AFF00)", 1},
      {"N0000002", "13", "999", "Cmd Sem P (410AFF00)", 0},
      {"X9999999", "00", "250", nullptr, 0},
  };
  for (const auto& c : casos) w->InserirPendencia(c.serie, c.tipo, "10", c.comando, bytes);
  ASSERT_TRUE(Aguardar([&] {
    std::lock_guard g(m);
    return saida.size() == 2;
  }));
  w.reset();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.serie);
    auto it = std::find_if(saida.begin(), saida.end(), [&](auto& s) { return s->NumeroSerie == c.serie; });
    if (!c.descricao) {
      EXPECT_EQ(it, saida.end());
      continue;
    }
    ASSERT_NE(it, saida.end());
    EXPECT_EQ((*it)->Descricao, c.descricao);
    EXPECT_EQ((*it)->CodigoComando, c.codigoComando);
    EXPECT_EQ((*it)->Parametros, bytes);
    EXPECT_EQ((*it)->RespostaComando, "DIN");
    EXPECT_EQ((*it)->CodigoUsuario, 100);
    EXPECT_EQ((*it)->Status, "P");
  }
}

// A mobile calibration request's lines go to the program's calibration log, not the worker's.
TEST_F(Processadores, CalibracaoMobileEscreveNoLogDeCalibracao) {
  std::string passo;
  auto logCalibracao = CriarLogger("Logs/DBDispositivos/", "logCalibracaoMobile_", passo);
  auto p = std::make_shared<TProcessarPeriodico>(ctx, 100);
  p->Iniciar();
  ASSERT_TRUE(Aguardar([&] { return p->VeiculosEmCache() == 100; }));
  p->CalibrarHodometroMobile(1, 50, logCalibracao.get());
  p->CalibrarHorimetroMobile(999999, 7, logCalibracao.get());
  auto linhas = [&](const std::string& prefixo, const std::string& texto) {
    return LinhasDoLog(pasta, prefixo, texto);
  };
  ASSERT_TRUE(Aguardar([&] {
    return linhas("logCalibracaoMobile_",
                  "Calibração Mobile: Veículo [1] Alterou Calibrar [Hodometro] com Valor [50]") == 1 &&
           linhas("logCalibracaoMobile_", "Calibração Mobile: Veículo [999999] não foi identificado") == 1;
  }));
  EXPECT_EQ(linhas("TProcessarPeriodico_", "Calibração Mobile"), 0);
}

// A replicated store answers from its [IGNORADOS] list from its start: a listed unit is not
// replicated, any other is.
TEST_F(Processadores, ReplicadoCarregaIgnoradosAoIniciarEStatusDeBaixa) {
  {
    std::ofstream con(pasta / "GravadorDispositivos.con");
    con << ctx.Banco.TextoConexao;
  }
  plataforma::config::ArquivoIni dat(pasta / "GravadorDispositivos.dat");
  dat.GravarTexto("Configuracoes", "Replicado", "T");
  dat.GravarTexto("IGNORADOS", "TOTAL", "2");
  dat.GravarTexto("IGNORADOS", "DISPOSITIVO_0", "N0000001");
  dat.GravarTexto("IGNORADOS", "DISPOSITIVO_1", "N0000002");
  dat.Salvar();
  asio::io_context io;  // not run: no pass, no broker
  TOpcoesDM o;
  o.Pasta = pasta;
  o.IniciarBroker = false;
  TdmPrincipal dm(io, o);
  dm.Iniciar();
  EXPECT_TRUE(dm.Replicado());
  EXPECT_FALSE(dm.VerificarReplicado("N0000001"));
  EXPECT_FALSE(dm.VerificarReplicado("N0000002"));
  EXPECT_TRUE(dm.VerificarReplicado("N0000003"));

  // The firmware updater's download status, from the commands of a unit at and after a code
  // (above 2^31 here): 0 still pending, 1 finished without a result, 2 finished with one or
  // nothing found.
  constexpr int64_t k = (int64_t{1} << 31) + 100;
  struct Caso {
    int dispositivo;
    std::vector<std::pair<const char*, const char*>> comandos;  // STATUS, RESULTADO
    int esperado;
  };
  const std::vector<Caso> casos = {
      {11, {{"X", nullptr}, {"P", nullptr}}, 0},
      {12, {{"X", "1"}}, 2},
      {13, {{"X", nullptr}}, 1},
      {14, {}, 2},
  };
  int64_t codigo = k;
  for (const auto& c : casos)
    for (const auto& [status, resultado] : c.comandos)
      Executar(*banco, fmt::format("INSERT INTO COMANDOS_DISPOSITIVOS (CODIGO, CODIGODISPOSITIVO, RESPOSTACOMANDO, "
                                   "STATUS, RESULTADO) VALUES ({}, {}, 'BES', '{}', {})",
                                   codigo++, c.dispositivo, status,
                                   resultado ? fmt::format("'{}'", resultado) : std::string("NULL")));
  for (const auto& c : casos) EXPECT_EQ(dm.StatusComandoBaixa(k, c.dispositivo, "BES"), c.esperado) << c.dispositivo;
  dm.Parar();
}

// Positions of a unit taken in one batch out of time order get their row keys in time order
// (the mover reads a vehicle's rows in key order as arrival order).
TEST_F(Processadores, PeriodicoGravaCadaUnidadeEmOrdemDeHorario) {
  auto p = std::make_shared<TProcessarPeriodico>(ctx, 60000);  // one batch: the one woken below
  p->Iniciar();
  ASSERT_TRUE(Aguardar([&] { return p->VeiculosEmCache() == 100 && p->Ciclos() >= 1; }));
  for (int segundo : {2, 0, 3, 1}) {
    auto& pos = Posicao(segundo);
    pos.DataHoraGMT += segundo / 86400.0;
    p->AdicionarDadosPeriodico("N0000001", "10", false, false, false, pos);
  }
  p->Acordar();
  ASSERT_TRUE(Aguardar([&] { return Contar(*banco, "SELECT COUNT(*) FROM RASTREAMENTO_PERIODICO_TEMP") == 4; }));
  plataforma::bd::TTransacao t(*banco);
  plataforma::bd::TComando q(t, "SELECT HODOMETRO_SOBRA FROM RASTREAMENTO_PERIODICO_TEMP ORDER BY CODIGO");
  q.Executar();
  std::vector<int> ordem;
  while (q.Proximo()) ordem.push_back(q.Campo(0u).AsInteger());
  t.Commit();
  EXPECT_EQ(ordem, (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
