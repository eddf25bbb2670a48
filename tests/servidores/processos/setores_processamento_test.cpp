// The sector coverage thread on the Firebird server, its messages on a private ActiveMQ: pacman
// points burnt along a vehicle's history, compliance shared by vehicles, non-conformities, the
// forecast and the partials, one sector's failure kept to itself, and positions that arrive
// during the start-up load.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <future>
#include <mutex>
#include <thread>

#include "componentes/Geo/uQueimaCS.h"
#include "componentes/Utils/uConclusaoMensagem.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/base/texto.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/json/leitor.h"
#include "plataforma/tabelas/servidor_catalogo.h"
#include "servidores/processos/uFuncoesServProcessos.h"
#include "servidores/processos/uNotificacaoIntegrador.h"
#include "servidores/processos/uProcessarSetores.h"
#include "tests/suporte/log_teste.h"
#include "tests/servidores/processos/suporte_processos.h"
#include "tests/suporte/mensageria.h"
#include "tests/suporte/programa_servidor.h"

using namespace processos;
using namespace teste_proc;
using namespace teste_msg;

namespace {

constexpr double kMinuto = 1.0 / 1440.0;
constexpr int32_t kLat0 = -23550000;
constexpr int32_t kLng0 = -46630000;

Caixa gCaixa;  // what reached "DBClient"

class TDBClientSetores : public TProcessarSolicitacoes {
public:
  using TProcessarSolicitacoes::TProcessarSolicitacoes;

protected:
  void ProcessarRespostaComando() override {
    gCaixa.Guardar({Funcao(), Sender(), Mensagem(), UsuarioBroker(), Identificador()});
  }
};

// The alarm processor's side of the interface: what it was handed.
class TAlarmesRegistrados : public IAlarmesSetores {
public:
  void GerarAlarmesPacman(int32_t k, const TipoGeoReferenciamento_Intf::TPontoPeriodico& p) override {
    std::lock_guard g(m);
    pacman.push_back({k, p.Observacao});
  }
  void GerarAlarmesCumprimento(int tipo, const TSetorRealizado&, TDateTime) override {
    std::lock_guard g(m);
    cumprimento.push_back(tipo);
  }
  std::mutex m;
  std::vector<std::pair<int32_t, std::string>> pacman;
  std::vector<int> cumprimento;
};

std::string Ts(TDateTime t) { return "'" + plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", t) + "'"; }

double Numero(const std::string& corpo, const char* nome) {
  return plataforma::json::LerNumero(plataforma::json::Analisar(corpo), nome);
}

class Setores : public teste::SuiteComBroker<Setores> {
protected:
  void SetUp() override {
    ServidorDataBase_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    pasta = teste::PastaTemporaria("proc_setores");
    plataforma::config::DefinirPastaPrograma(pasta);
    std::string passo;
    log = CriarLogger("Logs/ServidorProcessos/", "LogSetores_", passo);
    log->SetLogLevel(stDebug);
    arquivo = teste::NovoBancoServidor("proc_setores");
    Preparar("127.0.0.1:" + arquivo.string());
    ctx.Banco.TextoConexao = teste::TextoConexaoTcp(arquivo);
    ctx.LogPrincipal = log.get();
    banco = std::make_unique<plataforma::bd::TBancoDados>(ParametrosConexaoProcessos(ctx.Banco));
    hoje = std::floor(plataforma::Agora());
    host.Espera = std::chrono::milliseconds(200);
    host.Alarmes = [this]() -> IAlarmesSetores* { return comAlarmes ? &alarmes : nullptr; };
    host.ArquivoConfiguracao = pasta / "MotorProcessos.dat";

    plataforma::config::ArquivoIni cred(Broker().ArquivoCredenciais());
    auto configurar = [&](TConfigServidoresStomp& c, const std::string& aplicacao) {
      c.Ip = "127.0.0.1";
      c.Porta = Broker().Porta();
      c.Aplicacao = aplicacao;
      c.IdentificadorDestinatario = Unico(aplicacao);
      c.TempoEspera = 1200;
      LerConfiguracaoActiveMQ(cred, c);
      c.LogEscritor = &teste::LogNaPasta(logBroker, pasta / "LogsDoTeste");
      c.LogLeitor = &logBroker;
    };
    configurar(dbclient, "DBClient");
    dbclient.ClasseProcessarLeitura = ClasseProcessarSolicitacoes<TDBClientSetores>();
    gerenteDbclient.IniciarGerenciamentoComunicacao(dbclient);
    configurar(processos, "ServidorProcessos");
    gerenteProcessos.IniciarGerenciamentoEscrita(processos);
    ASSERT_TRUE(
        Aguardar([&] { return gerenteDbclient.GerenciamentoIniciado() && gerenteProcessos.GerenciamentoIniciado(); }));
    DefinirCanal(&gerenteProcessos.Canal());

    Executar(*banco, "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (1, 1, 'MACRO')");
    Executar(*banco,
             "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, INICIA_COLETA, FINALIZA_SETOR, INICIA_SETOR) "
             "VALUES (1, 'T', 'F', 'F')");
    Executar(*banco,
             "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, INICIA_COLETA, FINALIZA_SETOR, INICIA_SETOR) "
             "VALUES (2, 'F', 'T', 'F')");
    Executar(*banco,
             "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, INICIA_COLETA, FINALIZA_SETOR, INICIA_SETOR) "
             "VALUES (3, 'F', 'F', 'F')");
  }
  void TearDown() override {
    setores.reset();
    notificacao.reset();  // after the sector thread, which reads through it
    DefinirCanal(nullptr);
    gerenteProcessos.Encerrar();
    gerenteDbclient.Encerrar();
    banco.reset();
    plataforma::config::DefinirPastaPrograma({});
  }

  // A sector with one active route of `pontos` pacman points along a street running east, 100 m
  // apart in longitude (0.001 degree); each point on its own stretch of `distancia` metres.
  void CriarSetor(int setor, int pontos, int raio = 20, bool inconformidade = false, int distancia = 100) {
    Executar(*banco, fmt::format("INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, DESCRICAO, APELIDO, VERIFICA_PACMAN, "
                                 "VERIFICA_INCONFORMIDADE, TOLERANCIA_TPO_MIN, TOLERANCIA_TPO_MAX) VALUES ({0}, 1, "
                                 "'SETOR {0}', 'S{0}', 'T', '{1}', {2}, {3})",
                                 setor, inconformidade ? "T" : "F", 1.0 + 5 * kMinuto, 1.0 + 30 * kMinuto));
    const int rota = setor * 10;
    Executar(*banco, fmt::format("INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, ATIVO, APAGADO) VALUES "
                                 "({}, {}, 'ROTA', 'T', 'F')",
                                 rota, setor));
    for (int k = 1; k <= pontos; ++k) {
      const int codigo = rota * 100 + k;
      Executar(*banco, fmt::format("INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, TIPO, DISTANCIA) "
                                   "VALUES ({}, {}, {}, 'DS', {})",
                                   codigo, rota, k, distancia));
      Executar(*banco,
               fmt::format("INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, CODIGOTRECHO, SEQUENCIA, "
                           "RUA, TIPO, LATITUDE, LONGITUDE, RAIO, ATIVO) VALUES ({0}, {1}, {0}, {2}, 'RUA {2}', "
                           "'DS', {3}, {4}, {5}, 'T')",
                           codigo, rota, k, kLat0, kLng0 + k * 1000, raio));
    }
  }
  // The sector's run by `veiculo` (vehicle i has the seeded tracker i), started at `inicio`.
  void CriarRealizado(int64_t codigo, int setor, int veiculo, TDateTime inicio, bool comColeta = true) {
    Executar(*banco,
             fmt::format("INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, "
                         "DATA_EXECUCAO, DATAHORA_INICIO, PROCESSADO) VALUES ({0}, {1}, {2}, {0}, {3}, {4}, 'F')",
                         codigo, setor, veiculo, Ts(std::floor(inicio)), Ts(inicio)));
    if (comColeta) CriarColeta(codigo, inicio);
  }
  void CriarColeta(int64_t realizado, TDateTime inicio) {
    Executar(*banco, fmt::format("INSERT INTO SETORES_COLETA (CODIGOSETORREALIZADO, DATAHORA_INICIO, PROCESSADO) "
                                 "VALUES ({}, {}, 'F')",
                                 realizado, Ts(inicio)));
  }
  // History of `veiculo`: one point a minute from `inicio`, 11 m north of the street, every 50 m
  // from 50 m before the first point to the point `ultimo` of the route; the point at route point
  // `sobre` lies on the street itself. Returns the time of the last point.
  TDateTime Historico(int veiculo, TDateTime inicio, int ultimo, int sobre = 0) {
    int n = 0;
    TDateTime t = 0;
    for (int lng = kLng0 + 500; lng <= kLng0 + ultimo * 1000; lng += 500, ++n) {
      t = inicio + n * kMinuto;
      InserirHistorico(veiculo, t, lng == kLng0 + sobre * 1000 ? kLat0 : kLat0 + 100, lng);
    }
    return t;
  }
  void InserirHistorico(int veiculo, TDateTime quando, int32_t lat, int32_t lng) {
    Executar(*banco,
             fmt::format("INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                         "DATAHORA, DATAHORA_GMT, LATITUDE, LONGITUDE, EM_COLETA) VALUES ({}, {}, {}, {}, {}, {}, "
                         "{}, 'T')",
                         ++codigoHistorico, veiculo, veiculo, Ts(quando), Ts(quando + 3.0 / 24), lat, lng));
  }
  void Iniciar() { setores = std::make_unique<TProcessarSetores>(*log, ctx, host); }
  void Posicao(int veiculo, TDateTime quando) {
    TipoGeoReferenciamento_Intf::ListaPontoPeriodico l;
    auto& p = l.Add();
    p.CodigoVeiculo = veiculo;
    p.NumeroSerie = fmt::format("NV{:06}", veiculo);
    p.DataHora = quando;
    setores->AdicionarPeriodico(l);
  }
  void Macro(int veiculo, const std::string& controle, int status, TDateTime quando,
             std::shared_ptr<TConclusaoMensagem> conclusao = {}) {
    ServidorDataBase_Intf::TListaSetores l;
    auto& s = l.Add();
    s.Controle = controle;
    s.GetStatus().Codigo = status;
    s.GetVeiculo().Codigo = veiculo;
    s.GetVeiculo().DataHora = quando;
    s.GetVeiculo().NumeroSerie = fmt::format("NV{:06}", veiculo);
    setores->AdicionarMacro(l, std::move(conclusao));
  }
  int64_t Queimados(int64_t realizado) {
    return Contar(*banco, fmt::format("SELECT COUNT(*) FROM SETORES_CUMPRIMENTO_PACMAN P JOIN SETORES_REALIZADOS SR ON "
                                      "SR.CODIGO_SETORES_CUMPRIMENTO = P.CODIGOCUMPRIMENTO WHERE SR.CODIGO = {} AND "
                                      "P.CUMPRIDO = 'T' AND P.PROCESSADO = 'T'",
                                      realizado));
  }
  int64_t Cumprimento(int64_t realizado) {
    return Contar(
        *banco, fmt::format("SELECT CODIGO_SETORES_CUMPRIMENTO FROM SETORES_REALIZADOS WHERE CODIGO = {}", realizado));
  }
  std::string Logs() { return LerLogs(pasta / "Logs"); }

  std::filesystem::path pasta, arquivo;
  std::unique_ptr<TNorvaleLogger> log;
  TNorvaleLogger logBroker;
  TContextoProcessar ctx;
  THostSetores host;
  TAlarmesRegistrados alarmes;
  bool comAlarmes = false;
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
  TConfigServidoresStomp dbclient, processos;
  TGerenteComunicacao gerenteDbclient, gerenteProcessos;
  std::unique_ptr<TProcessarSetores> setores;
  std::unique_ptr<TNotificacaoIntegrador> notificacao;
  TDateTime hoje = 0;
  int64_t codigoHistorico = 0;
};

// 20 pacman points; the history passes the first 15, and point 8 (radius 0) lies exactly on a
// history point: 15 points burnt in track order with their times, the period's history mark at
// the last point, and 75 % on "DBClient".
TEST_F(Setores, QuinzeDeVintePontosQueimadosEPorcentagemEnviada) {
  CriarSetor(1, 20);
  Executar(*banco, "UPDATE SETORES_ROTAS_PACMAN SET RAIO = 0 WHERE CODIGO = 1008");
  const TDateTime inicio = hoje + 8.0 / 24;
  CriarRealizado(500, 1, 7, inicio);
  const TDateTime ultimo = Historico(7, inicio + kMinuto, 15, 8);
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return Queimados(500) == 15; }, 30s)) << Queimados(500);
  Recebido enviado;
  ASSERT_TRUE(Aguardar([&] {
    for (auto& r : gCaixa.Itens())
      if (r.Funcao == "InformaCumprimentoSetor" && Numero(r.Mensagem, "CodigoSetor") == 1) enviado = r;
    return !enviado.Funcao.empty();
  }));
  EXPECT_DOUBLE_EQ(Numero(enviado.Mensagem, "Porcentagem"), 75.0);
  const int64_t k = Cumprimento(500);
  // Burn order follows the track: points 1..15 in route order get orders 1..15.
  EXPECT_EQ(Contar(*banco, fmt::format("SELECT COUNT(*) FROM SETORES_CUMPRIMENTO_PACMAN WHERE CODIGOCUMPRIMENTO = {} "
                                       "AND ORDEM_CUMPRIDO = CODIGOPACMAN - 1000 AND DATAHORA IS NOT NULL AND "
                                       "CODIGOVEICULO = 7",
                                       k)),
            15);
  EXPECT_EQ(Contar(*banco, fmt::format("SELECT COUNT(*) FROM SETORES_CUMPRIMENTO_PACMAN WHERE CODIGOCUMPRIMENTO = {} "
                                       "AND CODIGOPACMAN > 1015 AND CUMPRIDO = 'F'",
                                       k)),
            5);
  // The mark moved to the last history point.
  EXPECT_EQ(Contar(*banco, fmt::format("SELECT COUNT(*) FROM SETORES_COLETA WHERE CODIGOSETORREALIZADO = 500 AND "
                                       "DATAHORA_HISTORICO = {}",
                                       Ts(ultimo))),
            1);
  EXPECT_FALSE(setores->Encerrado());
}

// The same burn with the history read through the integrator notifier's buffer, as the program
// runs it: the vehicle's last valid status comes from its keypad status and repository row.
TEST_F(Setores, QueimaPeloBufferDoNotificador) {
  CriarSetor(8, 20);
  const TDateTime inicio = hoje + 8.0 / 24;
  CriarRealizado(510, 8, 9, inicio);
  const TDateTime ultimo = Historico(9, inicio + kMinuto, 15);
  Executar(*banco, fmt::format("INSERT INTO TABELAS_REPOSITORIO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                               "DATAHORA_GMT, LATITUDE, LONGITUDE) VALUES (9001, 9, 9, {}, {}, {}, {})",
                               Ts(ultimo), Ts(ultimo + 3.0 / 24), kLat0, kLng0));
  Executar(*banco, fmt::format("UPDATE OR INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, "
                               "DATAHORA_ULTIMO_PACOTE_TR) VALUES (9, {}) MATCHING (CODIGODISPOSITIVO)",
                               Ts(ultimo + 3.0 / 24)));
  TOpcoesNotificacao o;
  notificacao = std::make_unique<TNotificacaoIntegrador>(*log, ctx, o);
  host.Historico = [this]() -> IHistoricoSetores* { return notificacao.get(); };
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return Queimados(510) == 15; }, 30s)) << Queimados(510);
  EXPECT_EQ(notificacao->QuantidadeBuffers(), 1u);
  EXPECT_TRUE(Aguardar([&] {
    return Contar(*banco, fmt::format("SELECT COUNT(*) FROM SETORES_COLETA WHERE CODIGOSETORREALIZADO = 510 AND "
                                      "DATAHORA_HISTORICO = {}",
                                      Ts(ultimo))) == 1;
  }));

  // The vehicle drives on to the route's end and its status follows. Positions read the status
  // with their batch, ahead of the sector's pass, never on a statement of their own; the status
  // read ahead carries the burn to the last point.
  TDateTime novoUltimo = ultimo;
  for (int lng = kLng0 + 15500; lng <= kLng0 + 20000; lng += 500) {
    novoUltimo += kMinuto;
    InserirHistorico(9, novoUltimo, kLat0 + 100, lng);
  }
  Executar(*banco, fmt::format("UPDATE TABELAS_REPOSITORIO SET DATAHORA = {}, DATAHORA_GMT = {} WHERE CODIGO = 9001",
                               Ts(novoUltimo), Ts(novoUltimo + 3.0 / 24)));
  Executar(*banco, fmt::format("UPDATE DISPOSITIVOS_INFO_MACROS SET DATAHORA_ULTIMO_PACOTE_TR = {} WHERE "
                               "CODIGODISPOSITIVO = 9",
                               Ts(novoUltimo + 3.0 / 24)));
  const uint64_t individuais = notificacao->LeiturasStatusIndividuais();
  const uint64_t antecipadas = notificacao->LeiturasStatusAntecipadas();
  // The first position after the load finds the buffer's read not yet due; the batch's clean-up
  // makes it due for the next one.
  for (int i = 0; i < 2; ++i) {
    const uint64_t feitos = setores->PeriodicosProcessados();
    Posicao(9, novoUltimo);
    ASSERT_TRUE(Aguardar([&] { return setores->PeriodicosProcessados() > feitos; }));
  }
  ASSERT_TRUE(Aguardar([&] { return Queimados(510) == 20; }, 30s)) << Queimados(510);
  EXPECT_GE(notificacao->LeiturasStatusAntecipadas(), antecipadas + 2);
  EXPECT_EQ(notificacao->LeiturasStatusIndividuais(), individuais);
}

// Two vehicles on the same sector, route and date share one compliance; ending the first leaves
// it open, ending the last one closes it.
TEST_F(Setores, DoisVeiculosCompartilhamCumprimentoFechadoPeloUltimo) {
  CriarSetor(2, 5);
  const TDateTime inicio = hoje + 7.0 / 24;
  CriarRealizado(601, 2, 7, inicio, false);
  CriarRealizado(602, 2, 8, inicio, false);
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return setores->Inicializado(); }));
  Posicao(7, inicio + kMinuto);
  Posicao(8, inicio + kMinuto);
  ASSERT_TRUE(Aguardar([&] { return setores->SetoresEmMemoria() == 2; }));
  const int64_t k = Cumprimento(601);
  ASSERT_GT(k, 0);
  EXPECT_EQ(Cumprimento(602), k);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM SETORES_CUMPRIMENTO"), 1);
  EXPECT_EQ(
      Contar(*banco, fmt::format("SELECT COUNT(*) FROM SETORES_CUMPRIMENTO_PACMAN WHERE CODIGOCUMPRIMENTO = {}", k)),
      5);
  Macro(7, "601", 2, inicio + 30 * kMinuto);
  ASSERT_TRUE(Aguardar([&] { return setores->SetoresEmMemoria() == 1; }));
  EXPECT_EQ(Contar(*banco, fmt::format("SELECT COUNT(*) FROM SETORES_CUMPRIMENTO WHERE CODIGO = {} AND ENCERRADO = "
                                       "'F'",
                                       k)),
            1);
  Macro(8, "602", 2, inicio + 40 * kMinuto);
  ASSERT_TRUE(Aguardar([&] { return setores->SetoresEmMemoria() == 0; }));
  EXPECT_TRUE(Aguardar([&] {
    return Contar(*banco, fmt::format("SELECT COUNT(*) FROM SETORES_CUMPRIMENTO WHERE CODIGO = {} AND ENCERRADO = 'T'",
                                      k)) == 1;
  }));
  // A later run of the same sector, route and date (distinct visits off) takes the closed
  // compliance again and reopens it.
  CriarRealizado(603, 2, 9, inicio + 60 * kMinuto, false);
  Posicao(9, inicio + 61 * kMinuto);
  ASSERT_TRUE(Aguardar([&] { return setores->SetoresEmMemoria() == 1; }));
  EXPECT_EQ(Cumprimento(603), k);
  EXPECT_TRUE(Aguardar([&] {
    return Contar(*banco, fmt::format("SELECT COUNT(*) FROM SETORES_CUMPRIMENTO WHERE CODIGO = {} AND ENCERRADO = 'F'",
                                      k)) == 1;
  }));
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM SETORES_CUMPRIMENTO"), 1);
}

// Non-conformities of one pass, as a table: the points newly burnt (in burn order) against the
// expected next sequence 5.
struct CasoInconformidade {
  const char* nome;
  std::vector<int> queimados;
  int linhas;
  int naoCumpridos, cumpridos;
  const char* observacao;
  int proxima;
};

TEST_F(Setores, InconformidadesDaPassagem) {
  const std::vector<CasoInconformidade> casos = {
      {"em ordem", {5, 6, 7}, 0, 0, 0, "", 8},
      {"um pulado", {5, 7}, 1, 1, 2, "Entre os pacmans 50 - (RUA 5) e 70 - (RUA 7).", 8},
      {"invertidos", {6, 5}, 1, 0, 2, "), houve inversão de sequência.", 6},
  };
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return setores->Inicializado(); }));
  int cumprimento = 900;
  for (bool comAlarme : {true, false}) {
    comAlarmes = comAlarme;
    for (const auto& c : casos) {
      SCOPED_TRACE(std::string(c.nome) + (comAlarme ? " com alarmes" : " sem alarmes"));
      ++cumprimento;
      alarmes.pacman.clear();
      std::vector<TLinhaPacman> pacman;
      for (int s = 1; s <= 9; ++s) {
        TLinhaPacman l;
        l.CODIGO = 100 + s;
        l.SEQUENCIA = s;
        l.SEQ_ROTA = s * 10;
        l.RUA = fmt::format("RUA {}", s);
        pacman.push_back(l);
      }
      int ordem = 1;
      for (int s : c.queimados) {
        auto& l = pacman[s - 1];
        l.CUMPRIDO = true;
        l.ORDEM_QUEIMADO = ordem++;
        l.DATAHORA = hoje + ordem * kMinuto;
      }
      TSetorRealizado sr;
      sr.CodigoSetorCumprimento = cumprimento;
      sr.CodigoVeiculo = 7;
      sr.CodigoDispositivo = 7;
      sr.ProximaSequencia = 5;
      setores->Testar([&](TProcessarSetores& t) { t.VerificarInconformidades(sr, pacman, hoje, hoje + 0.5); });
      EXPECT_EQ(sr.ProximaSequencia, c.proxima);
      EXPECT_EQ(Contar(*banco, fmt::format("SELECT COUNT(*) FROM SETORES_INCONFORMIDADES WHERE CODIGOCUMPRIMENTO = {}",
                                           cumprimento)),
                c.linhas);
      if (c.linhas == 0) {
        EXPECT_TRUE(alarmes.pacman.empty());
        continue;
      }
      EXPECT_EQ(Contar(*banco, fmt::format("SELECT COUNT(*) FROM SETORES_INCONFORMIDADES WHERE CODIGOCUMPRIMENTO = {} "
                                           "AND NR_INCONFORMIDADES = {} AND NR_QUEIMADOS = {}",
                                           cumprimento, c.naoCumpridos, c.cumpridos)),
                1);
      if (comAlarme) {
        ASSERT_EQ(alarmes.pacman.size(), 1u);
        EXPECT_NE(alarmes.pacman[0].second.find(c.observacao), std::string::npos) << alarmes.pacman[0].second;
        EXPECT_GT(alarmes.pacman[0].first, 0);
      } else {
        EXPECT_TRUE(alarmes.pacman.empty());
      }
    }
  }
  // Without the alarm processor the rows are stored and the warning logged.
  EXPECT_EQ(ContarOcorrencias(Logs(), "[WARNING] * * * Problema ThreadAlarme em:"), 2u);
}

// Five past runs on the same weekday of 60, 62, 58, 100 and 61 minutes (most recent first): 100
// is left out and each quarter is 15.0625 minutes; a forecast row is stored. A quarter of whole
// days has speed 0.
TEST_F(Setores, PrevisaoDescartaExtremoEQuartoDeDiasInteiros) {
  CriarSetor(3, 4);
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return setores->Inicializado(); }));
  struct Caso {
    const char* nome;
    int setor;
    std::vector<double> minutos;
    double quarto;
  };
  CriarSetor(4, 4);
  const std::vector<Caso> casos = {{"extremo descartado", 3, {60, 62, 58, 100, 61}, 15.0625},
                                   {"dias inteiros", 4, {4 * 1440.0, 4 * 1440.0}, 1440.0}};
  int64_t realizado = 700;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    for (size_t i = 0; i < c.minutos.size(); ++i) {
      const TDateTime dia = hoje - 7.0 * static_cast<double>(i + 1) - 7.0 * 10;
      ++realizado;
      Executar(*banco, fmt::format("INSERT INTO SETORES_CUMPRIMENTO (CODIGO, CODIGOSETOR, CODIGOROTA, "
                                   "DATA_CUMPRIMENTO) VALUES ({0}, {1}, {2}, {3})",
                                   realizado, c.setor, c.setor * 10, Ts(dia)));
      Executar(*banco, fmt::format("INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATA_EXECUCAO, "
                                   "DATAHORA_INICIO, PROCESSADO, CODIGO_SETORES_CUMPRIMENTO) VALUES ({0}, {1}, 7, {2}, "
                                   "{3}, 'T', {0})",
                                   realizado, c.setor, Ts(dia), Ts(dia + 8.0 / 24)));
      Executar(*banco, fmt::format("INSERT INTO SETORES_COLETA (CODIGOSETORREALIZADO, DATAHORA_INICIO, DATAHORA_FIM, "
                                   "PROCESSADO) VALUES ({}, {}, {}, 'T')",
                                   realizado, Ts(dia + 8.0 / 24), Ts(dia + 8.0 / 24 + c.minutos[i] * kMinuto)));
    }
    Executar(*banco, fmt::format("INSERT INTO SETORES_CUMPRIMENTO (CODIGO, CODIGOSETOR, CODIGOROTA, DATA_CUMPRIMENTO) "
                                 "VALUES ({}, {}, {}, {})",
                                 c.setor * 1000, c.setor, c.setor * 10, Ts(hoje)));
    TSetorRealizado sr;
    sr.Descricao = c.nome;
    sr.CodigoSetor = c.setor;
    sr.CodigoSetorCumprimento = c.setor * 1000;
    sr.CodigoSetorRealizado = 1;
    sr.DataExecucao = hoje;
    sr.InicioColetas = hoje + 8.0 / 24;
    setores->Testar([&](TProcessarSetores& t) { t.IniciaPrevisao(sr); });
    EXPECT_NEAR(sr.ParciaisPrevistas.Tempo[0] / kMinuto, c.quarto, 1e-6);
    EXPECT_NEAR(sr.ParciaisPrevistas.Tempo[3] / kMinuto, 4 * c.quarto, 1e-6);
    for (double v : sr.ParciaisPrevistas.Velocidade) EXPECT_TRUE(std::isfinite(v));
    if (c.quarto == 1440.0)
      for (double v : sr.ParciaisPrevistas.Velocidade) EXPECT_EQ(v, 0.0);
    EXPECT_GT(sr.CodigoPrevisao, 0);
    EXPECT_EQ(Contar(*banco, fmt::format("SELECT COUNT(*) FROM SETORES_CUMPRIMENTO_PREVISAO WHERE "
                                         "CODIGO_SETOR_CUMPRIMENTO = {} AND CODIGO = {}",
                                         c.setor * 1000, sr.CodigoPrevisao)),
              1);
  }
}

// Quarters of 30 minutes from 08:00 with 2000 m each: a status at 08:20 with 2100 m burnt closes
// partial 1 10 minutes early; one at 08:40 with 1500 m burnt by 08:30 stores 7.5 minutes of delay,
// late against a lower tolerance of 5 minutes, not against 10.
TEST_F(Setores, ParciaisFechamAdiantadasOuAtrasadas) {
  CriarSetor(5, 30, 20, false, 100);
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return setores->Inicializado(); }));
  struct Caso {
    const char* nome;
    double status;  // minutes after 08:00
    int metros;     // burnt, 100 m a point, one point every 30 s from 08:00:30
    double tolMin;  // minutes
    double atraso;  // minutes
    bool atrasada;
  };
  const std::vector<Caso> casos = {{"adiantada", 20, 2100, 5, -10, false},
                                   {"atrasada", 40, 1500, 5, 7.5, true},
                                   {"dentro da tolerância", 40, 1500, 10, 7.5, false}};
  int k = 5000;
  comAlarmes = true;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ++k;
    const TDateTime i = hoje + 8.0 / 24;
    Executar(*banco, fmt::format("INSERT INTO SETORES_CUMPRIMENTO (CODIGO, CODIGOSETOR, CODIGOROTA, DATA_CUMPRIMENTO) "
                                 "VALUES ({}, 5, 50, {})",
                                 k, Ts(hoje)));
    for (int p = 1; p <= c.metros / 100; ++p)
      Executar(*banco, fmt::format("INSERT INTO SETORES_CUMPRIMENTO_PACMAN (CODIGOCUMPRIMENTO, CODIGOPACMAN, CUMPRIDO, "
                                   "PROCESSADO, DATAHORA) VALUES ({}, {}, 'T', 'T', {})",
                                   k, 5000 + p, Ts(i + p * 0.5 * kMinuto)));
    Executar(*banco,
             fmt::format("INSERT INTO SETORES_CUMPRIMENTO_PREVISAO (CODIGO_SETOR_CUMPRIMENTO, PARCIAL1_TPOPREV, "
                         "PARCIAL2_TPOPREV, PARCIAL3_TPOPREV, PARCIAL4_TPOPREV, PARCIAL1_DISTPREV, "
                         "PARCIAL2_DISTPREV, PARCIAL3_DISTPREV, PARCIAL4_DISTPREV) VALUES ({}, {}, {}, {}, {}, "
                         "2000, 2000, 2000, 2000)",
                         k, 30 * kMinuto, 60 * kMinuto, 90 * kMinuto, 120 * kMinuto));
    TSetorRealizado sr;
    sr.Descricao = c.nome;
    sr.CodigoSetor = 5;
    sr.CodigoSetorCumprimento = k;
    sr.InicioColetas = i;
    sr.TempoColeta = i;
    sr.DataHoraUltimoStatusValido = i + c.status * kMinuto;
    sr.ToleranciaTempoMin = c.tolMin * kMinuto;
    sr.ToleranciaTempoMax = 30 * kMinuto;
    for (int n = 0; n < 4; ++n) {
      sr.ParciaisPrevistas.Tempo[n] = (n + 1) * 30 * kMinuto;
      sr.ParciaisPrevistas.Distancia[n] = 2000;
    }
    const size_t antes = gCaixa.Contar("AtualizarParciais");
    setores->Testar([&](TProcessarSetores& t) { t.VerificarPrevisao(sr); });
    EXPECT_TRUE(sr.ParciaisExecutadas.FECHADA[0]);
    plataforma::bd::TTransacao tr(*banco);
    plataforma::bd::TComando q(tr, fmt::format("SELECT ATRASO_TEMPO1, PARCIAL1_ATRASADA, PARCIAL1_FECHADA, "
                                               "PARCIAL1_DISTEXEC FROM SETORES_CUMPRIMENTO_PREVISAO WHERE "
                                               "CODIGO_SETOR_CUMPRIMENTO = {}",
                                               k));
    q.Executar();
    ASSERT_TRUE(q.Proximo());
    EXPECT_NEAR(q.Campo("ATRASO_TEMPO1").AsDouble() / kMinuto, c.atraso, 1e-6);
    EXPECT_EQ(q.Campo("PARCIAL1_ATRASADA").AsString(), c.atrasada ? "T" : "F");
    EXPECT_EQ(q.Campo("PARCIAL1_FECHADA").AsString(), "T");
    EXPECT_EQ(q.Campo("PARCIAL1_DISTEXEC").AsInteger(), std::min(c.metros, 2000));
    q.Fechar();
    tr.Commit();
    if (c.metros > 2000) EXPECT_EQ(sr.ParciaisExecutadas.Distancia[1], c.metros - 2000);
    EXPECT_TRUE(gCaixa.Aguardar("AtualizarParciais", antes + 1));
  }
  const auto itens = gCaixa.Itens();
  const auto it = std::find_if(itens.rbegin(), itens.rend(), [](auto& r) { return r.Funcao == "AtualizarParciais"; });
  ASSERT_NE(it, itens.rend());
  EXPECT_NE(it->Mensagem.find("\"Parcial1_Fechada\":\"True\""), std::string::npos) << it->Mensagem;
}

// A run loaded in the middle of its collection with the forecast it already had (the processing
// server started again): the forecast is read back and followed, partial 1 closed at its window
// with the distance burnt in it, partial 2 still running; not all four closed with nothing done.
TEST_F(Setores, PrevisaoExistenteLidaAoCarregarOSetor) {
  CriarSetor(6, 30, 20, false, 100);
  const TDateTime i = hoje + 8.0 / 24;
  const int k = 6001;
  Executar(*banco, fmt::format("INSERT INTO SETORES_CUMPRIMENTO (CODIGO, CODIGOSETOR, CODIGOROTA, DATA_CUMPRIMENTO, "
                               "ATIVO, ENCERRADO) VALUES ({}, 6, 60, {}, 'T', 'F')",
                               k, Ts(hoje)));
  for (int p = 1; p <= 30; ++p)
    Executar(*banco,
             fmt::format("INSERT INTO SETORES_CUMPRIMENTO_PACMAN (CODIGOCUMPRIMENTO, CODIGOPACMAN, LATITUDE, "
                         "LONGITUDE, ORDEM_ESPERADO, CUMPRIDO, PROCESSADO) VALUES ({}, {}, {}, {}, {}, 'F', 'F')",
                         k, 6000 + p, kLat0, kLng0 + p * 1000, p));
  Executar(*banco, fmt::format("INSERT INTO SETORES_CUMPRIMENTO_PREVISAO (CODIGO_SETOR_CUMPRIMENTO, PARCIAL1_TPOPREV, "
                               "PARCIAL2_TPOPREV, PARCIAL3_TPOPREV, PARCIAL4_TPOPREV, PARCIAL1_DISTPREV, "
                               "PARCIAL2_DISTPREV, PARCIAL3_DISTPREV, PARCIAL4_DISTPREV, PARCIAL1_FECHADA, "
                               "PARCIAL2_FECHADA, PARCIAL3_FECHADA, PARCIAL4_FECHADA, TPO_TOTAL_CALC, "
                               "DIST_TOTAL_PREV, TEMPO_CALCULO) VALUES ({}, {}, {}, {}, {}, 2000, 2000, 2000, 2000, "
                               "'F', 'F', 'F', 'F', {}, 8000, {})",
                               k, 30 * kMinuto, 60 * kMinuto, 90 * kMinuto, 120 * kMinuto, 120 * kMinuto, i));
  CriarRealizado(600, 6, 6, i);
  Executar(*banco, fmt::format("UPDATE SETORES_REALIZADOS SET CODIGO_SETORES_CUMPRIMENTO = {} WHERE CODIGO = 600", k));
  // One point a minute, 50 m apart: route point 20 passed 40 minutes in, inside partial 2.
  Historico(6, i + kMinuto, 20);
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return Queimados(600) == 20; }, 30s)) << Queimados(600);
  const auto fechada = [&](int n) {
    return Contar(*banco, fmt::format("SELECT COUNT(*) FROM SETORES_CUMPRIMENTO_PREVISAO WHERE "
                                      "CODIGO_SETOR_CUMPRIMENTO = {} AND PARCIAL{}_FECHADA = 'T'",
                                      k, n)) == 1;
  };
  ASSERT_TRUE(Aguardar([&] { return fechada(1); }, 30s));
  EXPECT_FALSE(fechada(2));
  EXPECT_FALSE(fechada(3));
  EXPECT_FALSE(fechada(4));
  plataforma::bd::TTransacao tr(*banco);
  plataforma::bd::TComando q(tr, fmt::format("SELECT PARCIAL1_TPOEXEC, PARCIAL1_DISTEXEC, DIST_TOTAL_EXEC FROM "
                                             "SETORES_CUMPRIMENTO_PREVISAO WHERE CODIGO_SETOR_CUMPRIMENTO = {}",
                                             k));
  q.Executar();
  ASSERT_TRUE(q.Proximo());
  EXPECT_NEAR(q.Campo("PARCIAL1_TPOEXEC").AsDouble() / kMinuto, 30, 1e-6);
  // Point p is reached 2p minutes in: points 1 to 15 in partial 1's window, both ends included.
  EXPECT_EQ(q.Campo("PARCIAL1_DISTEXEC").AsInteger(), 1500);
  EXPECT_GE(q.Campo("DIST_TOTAL_EXEC").AsInteger(), 1500);
  q.Fechar();
  tr.Commit();
}

// The chain of the burn: a truck's positions through the sector thread burn 20 of the route's 30
// points; the statement the Pacman report and Cumprimento de Setores read the day's done points
// with ("Relatorios.Pacman.Queimados", as the report service runs it) gives those 20 and the 10
// left, and the forecast counts only burnt distance, the run still open.
TEST_F(Setores, QueimaLidaPeloRelatorioEPelaPrevisao) {
  CriarSetor(7, 30, 20, false, 100);
  Executar(*banco, "INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO) VALUES (7, 1, 'COLETA')");
  Executar(*banco, "UPDATE SETORES SET CODIGOTIPO = 7 WHERE CODIGO = 7");
  const TDateTime i = hoje + 8.0 / 24;
  const int k = 7001;
  Executar(*banco, fmt::format("INSERT INTO SETORES_CUMPRIMENTO (CODIGO, CODIGOSETOR, CODIGOROTA, DATA_CUMPRIMENTO, "
                               "ATIVO, ENCERRADO) VALUES ({}, 7, 70, {}, 'T', 'F')",
                               k, Ts(hoje)));
  for (int p = 1; p <= 30; ++p)
    Executar(*banco,
             fmt::format("INSERT INTO SETORES_CUMPRIMENTO_PACMAN (CODIGOCUMPRIMENTO, CODIGOPACMAN, LATITUDE, "
                         "LONGITUDE, ORDEM_ESPERADO, CUMPRIDO, PROCESSADO) VALUES ({}, {}, {}, {}, {}, 'F', 'F')",
                         k, 7000 + p, kLat0, kLng0 + p * 1000, p));
  Executar(*banco, fmt::format("INSERT INTO SETORES_CUMPRIMENTO_PREVISAO (CODIGO_SETOR_CUMPRIMENTO, PARCIAL1_TPOPREV, "
                               "PARCIAL2_TPOPREV, PARCIAL3_TPOPREV, PARCIAL4_TPOPREV, PARCIAL1_DISTPREV, "
                               "PARCIAL2_DISTPREV, PARCIAL3_DISTPREV, PARCIAL4_DISTPREV, PARCIAL1_FECHADA, "
                               "PARCIAL2_FECHADA, PARCIAL3_FECHADA, PARCIAL4_FECHADA, TPO_TOTAL_CALC, "
                               "DIST_TOTAL_PREV, TEMPO_CALCULO) VALUES ({}, {}, {}, {}, {}, 750, 750, 750, 750, "
                               "'F', 'F', 'F', 'F', {}, 3000, {})",
                               k, 30 * kMinuto, 60 * kMinuto, 90 * kMinuto, 120 * kMinuto, 120 * kMinuto, i));
  CriarRealizado(700, 7, 7, i);
  Executar(*banco, fmt::format("UPDATE SETORES_REALIZADOS SET CODIGO_SETORES_CUMPRIMENTO = {} WHERE CODIGO = 700", k));
  Historico(7, i + kMinuto, 20);
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return Queimados(700) == 20; }, 30s)) << Queimados(700);
  ASSERT_TRUE(Aguardar(
      [&] {
        return Contar(*banco, fmt::format("SELECT COUNT(*) FROM SETORES_CUMPRIMENTO_PREVISAO WHERE "
                                          "CODIGO_SETOR_CUMPRIMENTO = {} AND PARCIAL1_FECHADA = 'T'",
                                          k)) == 1;
      },
      30s));

  const auto* queimados = tabelas::Catalogo::EmbutidoRelatorio().Dataset("Relatorios.Pacman.Queimados");
  ASSERT_TRUE(queimados);
  std::string sql = plataforma::Substituir(queimados->Sql, "{Where}", "1 = 1");
  sql = plataforma::Substituir(sql, ":CODIGOSETOR", "7");
  sql = plataforma::Substituir(sql, ":DATA_EXECUCAO", Ts(std::floor(i)));
  sql = plataforma::Substituir(sql, ":CODIGOEMPRESA", "1");
  int feitos = 0, restantes = 0;
  {
    plataforma::bd::TTransacao tr(*banco);
    plataforma::bd::TComando q(tr, sql);
    q.Executar();
    while (q.Proximo()) ++(q.Campo("CUMPRIDO").AsString() == "T" ? feitos : restantes);
    q.Fechar();
    tr.Commit();
  }
  EXPECT_EQ(feitos, 20);
  EXPECT_EQ(restantes, 10);

  plataforma::bd::TTransacao tr(*banco);
  plataforma::bd::TComando q(tr, fmt::format("SELECT DIST_TOTAL_EXEC, PARCIAL4_FECHADA FROM "
                                             "SETORES_CUMPRIMENTO_PREVISAO WHERE CODIGO_SETOR_CUMPRIMENTO = {}",
                                             k));
  q.Executar();
  ASSERT_TRUE(q.Proximo());
  // Burnt distance only (20 points of 100 m at most), as the partials take it; the run not done.
  EXPECT_GT(q.Campo("DIST_TOTAL_EXEC").AsInteger(), 0);
  EXPECT_LE(q.Campo("DIST_TOTAL_EXEC").AsInteger(), 20 * 100);
  EXPECT_EQ(q.Campo("PARCIAL4_FECHADA").AsString(), "F");
  q.Fechar();
  tr.Commit();
}

// A database error in one sector's burn: that sector is logged and tried again on a later pass,
// the other sector is burnt, the thread keeps running.
TEST_F(Setores, ErroNaQueimaDeUmSetorNaoParaOsOutros) {
  CriarSetor(6, 6);
  CriarSetor(7, 6);
  const TDateTime inicio = hoje + 9.0 / 24;
  CriarRealizado(801, 6, 7, inicio);
  CriarRealizado(802, 7, 8, inicio);
  Historico(7, inicio + kMinuto, 6);
  Historico(8, inicio + kMinuto, 6);
  Executar(*banco, "CREATE TABLE TESTE_FALHA (CODIGO INTEGER)");
  Executar(*banco, "CREATE EXCEPTION E_TESTE_FALHA 'falha injetada'");
  Executar(*banco, "INSERT INTO TESTE_FALHA (CODIGO) VALUES (7)");
  Executar(*banco,
           "CREATE TRIGGER TESTE_FALHA_PACMAN FOR SETORES_CUMPRIMENTO_PACMAN BEFORE UPDATE AS BEGIN "
           "IF (EXISTS (SELECT 1 FROM TESTE_FALHA WHERE CODIGO = NEW.CODIGOVEICULO)) THEN EXCEPTION "
           "E_TESTE_FALHA; END");
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return Queimados(802) == 6; }, 30s));
  EXPECT_EQ(Queimados(801), 0);
  ASSERT_TRUE(Aguardar([&] { return ContarOcorrencias(Logs(), "falha injetada") > 0; }));
  EXPECT_FALSE(setores->Encerrado());
  EXPECT_EQ(setores->SetoresEmMemoria(), 2u);
  Executar(*banco, "DELETE FROM TESTE_FALHA");
  Posicao(7, inicio + 30 * kMinuto);
  EXPECT_TRUE(Aguardar([&] { return Queimados(801) == 6; }, 30s));
  EXPECT_FALSE(setores->Encerrado());
}

// A position queued while the start-up load runs is kept: it finds the vehicle's sector (which has
// no open period, so the start-up load skips it), and the next position burns it.
TEST_F(Setores, PosicaoDuranteCargaInicialNaoSePerde) {
  CriarSetor(8, 4);
  const TDateTime inicio = hoje + 10.0 / 24;
  CriarRealizado(901, 8, 9, inicio, false);
  Historico(9, inicio + kMinuto, 4);
  Iniciar();
  Posicao(9, inicio + 5 * kMinuto);
  ASSERT_FALSE(setores->Inicializado()) << "the position was not sent during the start-up load";
  ASSERT_TRUE(Aguardar([&] { return setores->SetoresEmMemoria() == 1; }));
  CriarColeta(901, inicio);
  ASSERT_TRUE(Aguardar([&] {
    Posicao(9, inicio + 6 * kMinuto);
    return Queimados(901) == 4;
  }));
}

// The start-up load goes past a batch's worth of runs of an excluded vehicle: they are not
// started and do not fill the batch, so the run behind them is loaded.
TEST_F(Setores, CargaInicialPassaPelosVeiculosIgnorados) {
  {
    plataforma::config::ArquivoIni ini(host.ArquivoConfiguracao);
    ini.GravarInteiro("ListaIgnoradosVeiculos", "Total", 1);
    ini.GravarTexto("ListaIgnoradosVeiculos", "NumeroSerie_0", "N0000001");  // vehicle 1's unit
    ini.Salvar();
  }
  const TDateTime inicio = hoje + 8.0 / 24;
  for (int k = 0; k < 60; ++k) {
    CriarSetor(100 + k, 1);
    CriarRealizado(5000 + k, 100 + k, 1, inicio);
  }
  CriarSetor(300, 1);
  CriarRealizado(6000, 300, 2, inicio);
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return setores->Inicializado(); }, 60s));
  EXPECT_EQ(setores->SetoresEmMemoria(), 1u);
}

// Status roles: the first entry of a code with a role decides; a code without any role is 2.
TEST_F(Setores, PapeisDosStatus) {
  Executar(*banco,
           "INSERT INTO OPERACOES_STATUS_SETORES (CODIGO, INICIA_COLETA, FINALIZA_SETOR, INICIA_SETOR) "
           "VALUES (4, 'F', 'F', 'T')");
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return setores->Inicializado(); }));
  setores->Testar([&](TProcessarSetores& t) {
    t.StatusList().insert(t.StatusList().begin(), TStatus{1, false, false, false});
    EXPECT_EQ(t.VerificaStatus(1), 0);
    EXPECT_EQ(t.VerificaStatus(2), 1);
    EXPECT_EQ(t.VerificaStatus(3), 2);
    EXPECT_EQ(t.VerificaStatus(4), 3);
    EXPECT_EQ(t.VerificaStatus(99), 2);
  });
}

// A macro's message is acknowledged only once the thread has worked the macro, not when it is
// queued; macros still queued when the thread ends are never acknowledged (the broker delivers
// their message again), and a message worked before them stays acknowledged.
TEST_F(Setores, MacroConfirmadaSoDepoisDeTrabalhadaENaoTrabalhadaVoltaAoBroker) {
  auto controle = std::make_shared<TControleConfirmacao>();
  auto token = [&](const std::string& id) {
    return std::make_shared<TConclusaoMensagem>(controle, controle->Registrar(id));
  };
  auto confirmadas = [&] {
    std::vector<std::string> ids;
    while (auto id = controle->ParaConfirmar()) ids.push_back(*id);
    return ids;
  };
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return setores->Inicializado(); }));
  // The thread held between two passes: the queued macro waits, and so does its message.
  auto ocupar = [&](std::promise<void>& dentro, std::shared_future<void> soltar) {
    return std::thread([&, soltar] {
      setores->Testar([&](TProcessarSetores&) {
        dentro.set_value();
        soltar.wait();
      });
    });
  };
  {
    std::promise<void> dentro, soltar;
    std::thread t = ocupar(dentro, soltar.get_future().share());
    dentro.get_future().wait();
    Macro(7, "RD 1", 2, hoje + 9.0 / 24, token("m1"));
    EXPECT_EQ(controle->Pendentes(), 1u);
    EXPECT_TRUE(confirmadas().empty()) << "acknowledged before the macro was worked";
    // Delivered again while it waits (a rebuilt connection): one macro waits, with the newer token.
    Macro(7, "RD 1", 2, hoje + 9.0 / 24, token("m1 de novo"));
    EXPECT_EQ(confirmadas(), std::vector<std::string>{"m1"});
    soltar.set_value();
    t.join();
  }
  ASSERT_TRUE(Aguardar([&] { return controle->Pendentes() == 0; }));
  EXPECT_EQ(confirmadas(), std::vector<std::string>{"m1 de novo"});
  EXPECT_FALSE(controle->Falhou());
  EXPECT_EQ(ContarOcorrencias(Logs(), "Controle(RD 1) Veiculo(7)"), 1u) << "the macro was worked twice";
  // Ended with a macro queued.
  {
    std::promise<void> dentro, soltar;
    std::thread t = ocupar(dentro, soltar.get_future().share());
    dentro.get_future().wait();
    Macro(7, "RD 2", 2, hoje + 9.5 / 24, token("m2"));
    setores->Finalizar();
    soltar.set_value();
    t.join();
  }
  setores.reset();
  EXPECT_EQ(controle->Pendentes(), 0u);
  EXPECT_TRUE(controle->Falhou());
  EXPECT_TRUE(confirmadas().empty()) << "a macro never worked was acknowledged";
}

// A driver alert handed to the sector thread through the host's interface reaches "DBClient" as
// "EnviarComandosDispositivo", with the command's vehicle and text.
TEST_F(Setores, AlertaAoMotoristaChegaAoServidorDeAplicacao) {
  Iniciar();
  IProcessarSetores& s = *setores;
  TipoGeoReferenciamento_Intf::TComandoDispositivo c;
  c.CodigoVeiculo = 7;
  c.CodigoDispositivo = 7;
  c.NumeroSerie = "NV000007";
  c.InformacaoAdicional = "ALERTA 77";
  const size_t antes = gCaixa.Contar("EnviarComandosDispositivo");
  s.EnviarAlertaMotorista(c);
  ASSERT_TRUE(gCaixa.Aguardar("EnviarComandosDispositivo", antes + 1));
  const auto itens = gCaixa.Itens();
  const auto it =
      std::find_if(itens.rbegin(), itens.rend(), [](auto& r) { return r.Funcao == "EnviarComandosDispositivo"; });
  ASSERT_NE(it, itens.rend());
  EXPECT_NE(it->Mensagem.find("ALERTA 77"), std::string::npos) << it->Mensagem;
}

// Without the broker channel the alert cannot go: it is logged as lost, not dropped in silence.
TEST_F(Setores, AlertaAoMotoristaSemCanalFicaNoLog) {
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return setores->Inicializado(); }));
  DefinirCanal(nullptr);
  IProcessarSetores& s = *setores;
  TipoGeoReferenciamento_Intf::TComandoDispositivo c;
  c.CodigoVeiculo = 7;
  c.NumeroSerie = "NV000007";
  c.InformacaoAdicional = "ALERTA 78";
  s.EnviarAlertaMotorista(c);
  EXPECT_TRUE(Aguardar([&] {
    const std::string l = Logs();
    return l.find("EnviarMsgMotoristaDBC") != std::string::npos &&
           l.find("Sem canal com o ActiveMQ") != std::string::npos;
  }));
}

// The exclusion list: a missing section is written with Total = 0; two serial numbers listed are
// both left out.
TEST(SetoresIgnorados, ListaDoArquivoDeConfiguracao) {
  const auto arq = teste::PastaTemporaria("proc_setores_ign") / "MotorProcessos.dat";
  TDateTime agora = 46000;
  TIgnoradosProcessamentoSetores lista(arq, [&] { return agora; });
  EXPECT_FALSE(lista.VeiculoIgnorado("NV000001"));
  {
    plataforma::config::ArquivoIni ini(arq);
    EXPECT_EQ(ini.LerInteiro("ListaIgnoradosVeiculos", "Total", -1), 0);
    ini.GravarInteiro("ListaIgnoradosVeiculos", "Total", 2);
    ini.GravarTexto("ListaIgnoradosVeiculos", "NumeroSerie_0", "NV000001");
    ini.GravarTexto("ListaIgnoradosVeiculos", "NumeroSerie_1", "NV000002");
    ini.Salvar();
  }
  EXPECT_FALSE(lista.VeiculoIgnorado("NV000001"));  // read again only a minute later
  agora += 1.1 / 1440;
  EXPECT_TRUE(lista.VeiculoIgnorado("NV000001"));
  EXPECT_TRUE(lista.VeiculoIgnorado("NV000002"));
  EXPECT_FALSE(lista.VeiculoIgnorado("NV000003"));
}

}  // namespace
