// The alarm worker on an embedded database: unit alarm events turned into pending alarms by the
// database, judged by the operation's rules and written into VEICULOS_ALARMES; duplicates, refused
// alarms, a rule that stays true, the start-up drain in batches and a limit timer's alarm.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "componentes/Utils/FuncoesComuns.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/processos/alarmes/uControleRegrasAlarmes.h"
#include "servidores/processos/alarmes/uProcessarAlarme.h"
#include "tests/servidores/processos/suporte_processos.h"

using namespace processos;
using namespace teste_proc;

namespace {

// Company 1, operation 1 (technology link 1), vehicles 1..5 on alarm set 10. Fence 7 is a square of
// about 2 km around (-23.55, -46.63), linked to the operation. Events of the tracker type ('00'):
//   E12 -> rule 100: inside fence 7 (not persistent), to the operators;
//   E13 -> rule 101: no rules, persistent, to the operators;
//   E14 -> rule 102: a one-second fixed limit, ended by rule 103's event (E15).
constexpr const char* kRegras[] = {
    "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, APAGADO) "
    "VALUES (500, 1, 'E12', 'Cerca', 'F')",
    "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, APAGADO) "
    "VALUES (501, 1, 'E13', 'Livre', 'F')",
    "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, APAGADO) "
    "VALUES (502, 1, 'E14', 'Inicio', 'F')",
    "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, APAGADO) "
    "VALUES (503, 1, 'E15', 'Fim', 'F')",
    "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (10, 'Padrao', 1, 1, 'F')",
    "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, PERSISTENTE, "
    "ENTIDADE_DENTRO) VALUES (100, 10, 500, 1, 2, 'F', 'T')",
    "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, PERSISTENTE) "
    "VALUES (101, 10, 501, 1, 2, 'T')",
    "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, PERSISTENTE, "
    "TEMPOLIMITE_FIXO, TEMPOLIMITE_VALOR) VALUES (102, 10, 502, 1, 2, 'T', 1, CAST(1 AS DOUBLE PRECISION) / 86400)",
    "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, PERSISTENTE) "
    "VALUES (103, 10, 503, 1, 2, 'T')",
    "INSERT INTO ALARMES_EVENTOS_RELACAO (CODIGO, CODIGOALARMEEVENTO, REGRA, CODIGOVALOR) VALUES (1, 102, 'TL', 103)",
    "INSERT INTO ALARMES_EVENTOS_ENTIDADES (CODIGO, CODIGOALARMESEVENTOS, CODIGOCATEGORIA, CODIGOSUBCATEGORIA, "
    "CODIGOTIPO, CODIGOSUBTIPO, CODIGOVALOR, APAGADO) VALUES (1, 100, 1, 1, 0, 0, 7, 'F')",
    "INSERT INTO TIPOSUSUARIOS_EVENTOS (CODIGO, CODIGODISPOSITIVOEVENTO, CODIGOEMPRESA, CODIGOOPERACOES) "
    "SELECT 500 + CODIGO, CODIGO, 1, 1 FROM DISPOSITIVOS_EVENTOS WHERE CODIGO BETWEEN 500 AND 503",
    "INSERT INTO OPERACOES_CERCAS (CODIGO, CODIGOOPERACOES, CODIGOCERCA) VALUES (1, 1, 7)",
    "UPDATE GRUPOSCONTROLE_VEICULOS SET CODIGOALARMES = 10 WHERE CODIGOVEICULO <= 5",
    // E20 starts what E21 ends (both without rules, persistent, to the operators).
    "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, EVENTO_CONCATENADO, "
    "APAGADO) VALUES (504, 1, 'E20', 'Porta aberta', 'E21', 'F')",
    "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, APAGADO) "
    "VALUES (505, 1, 'E21', 'Porta fechada', 'F')",
    "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, PERSISTENTE) "
    "VALUES (104, 10, 504, 1, 2, 'T')",
    "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, PERSISTENTE) "
    "VALUES (105, 10, 505, 1, 2, 'T')",
    "INSERT INTO TIPOSUSUARIOS_EVENTOS (CODIGO, CODIGODISPOSITIVOEVENTO, CODIGOEMPRESA, CODIGOOPERACOES) "
    "VALUES (1004, 504, 1, 1)",
    "INSERT INTO TIPOSUSUARIOS_EVENTOS (CODIGO, CODIGODISPOSITIVOEVENTO, CODIGOEMPRESA, CODIGOOPERACOES) "
    "VALUES (1005, 505, 1, 1)",
    // Terminal events judged by this server: TR 77 without rules, TR 78 with an itinerary rule.
    "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, INSTANCIAEXECUCAO, "
    "APAGADO) VALUES (506, 1, 'T77', 'Coleta', 'S', 'F')",
    "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, INSTANCIAEXECUCAO, "
    "APAGADO) VALUES (507, 1, 'T78', 'Itinerario', 'S', 'F')",
    "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, PERSISTENTE, "
    "ORIGEM_EVENTO, CODIGOTR) VALUES (106, 10, 506, 1, 2, 'T', 'TER', 77)",
    "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, PERSISTENTE, "
    "ORIGEM_EVENTO, CODIGOTR, ITINERARIO_TIPO, ITINERARIO_VALOR) VALUES (107, 10, 507, 1, 2, 'T', 'TER', 78, 2, 1)",
    "INSERT INTO TIPOSUSUARIOS_EVENTOS (CODIGO, CODIGODISPOSITIVOEVENTO, CODIGOEMPRESA, CODIGOOPERACOES) "
    "VALUES (1006, 506, 1, 1)",
    "INSERT INTO TIPOSUSUARIOS_EVENTOS (CODIGO, CODIGODISPOSITIVOEVENTO, CODIGOEMPRESA, CODIGOOPERACOES) "
    "VALUES (1007, 507, 1, 1)",
};

constexpr int32_t kDentroLat = -23550000, kDentroLng = -46630000;
constexpr int32_t kForaLat = -23650000, kForaLng = -46630000;

class ProcessadorAlarmes : public ::testing::Test {
protected:
  void SetUp() override {
    ServidorDataBase_Intf::Registrar();
    TipoGeoReferenciamento_Intf::Registrar();
    pasta = teste::PastaTemporaria("proc_alarmes");
    plataforma::config::DefinirPastaPrograma(pasta);
    std::string passo;
    log = CriarLogger("Logs/Teste/", "LogAlarmes_", passo);
    arquivo = teste::NovoBancoEmbarcado("proc_alarmes");
    Preparar(arquivo.string());
    // The workers as the processing server's own user with its role; the test's own rows as SYSDBA.
    ctx.Banco.TextoConexao = teste::TextoConexaoEmbarcadoComo(arquivo, "NORVALE_PROCESSOS");
    ctx.LogPrincipal = log.get();
    banco = std::make_unique<plataforma::bd::TBancoDados>(
        ParametrosConexaoProcessos(TConfigBanco{teste::TextoConexaoEmbarcado(arquivo)}));
    for (const auto& sql : teste::CercaDeTeste()) Executar(*banco, sql);
    for (const char* sql : kRegras) Executar(*banco, sql);
    host.InformarReprocessamento = [this](const ServidorDataBase_Intf::ListaInteiro& l) {
      std::lock_guard g(m);
      for (int32_t i = 0; i < l.GetCount(); ++i) reprocessados.push_back(l[i]);
    };
    host.Enviar = [this](const ServidorDataBase_Intf::ListaAvisoNovosAlarmes& l) {
      std::lock_guard g(m);
      lotes.push_back(l.GetCount());
      for (int32_t i = 0; i < l.GetCount(); ++i) {
        enviados.push_back(l[i]->CodigoAlarmeVeiculo);
        regras.push_back(l[i]->RegraOrigem);
      }
    };
  }
  void TearDown() override {
    alarme.reset();
    banco.reset();
    plataforma::config::DefinirPastaPrograma({});
  }
  void Iniciar() { alarme = std::make_unique<TProcessarAlarme>(*log, ctx, host); }
  // Rule 108: a periodic position entering fence 7 (not persistent), to the operators.
  void RegraPeriodicaNaCerca() {
    Executar(*banco,
             "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
             "INSTANCIAEXECUCAO, APAGADO) VALUES (508, 1, 'PER', 'Periodico', 'S', 'F')");
    Executar(*banco,
             "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, PERSISTENTE, "
             "ORIGEM_EVENTO, ENTIDADE_DENTRO) VALUES (108, 10, 508, 1, 2, 'F', 'PER', 'T')");
    Executar(
        *banco,
        "INSERT INTO ALARMES_EVENTOS_ENTIDADES (CODIGO, CODIGOALARMESEVENTOS, CODIGOCATEGORIA, CODIGOSUBCATEGORIA, "
        "CODIGOTIPO, CODIGOSUBTIPO, CODIGOVALOR, APAGADO) VALUES (2, 108, 1, 1, 0, 0, 7, 'F')");
    Executar(*banco,
             "INSERT INTO TIPOSUSUARIOS_EVENTOS (CODIGO, CODIGODISPOSITIVOEVENTO, CODIGOEMPRESA, CODIGOOPERACOES) "
             "VALUES (1008, 508, 1, 1)");
  }
  int64_t Buffer(int64_t codigo) {
    return Contar(*banco, fmt::format("SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS WHERE CODIGO = {}", codigo));
  }
  // A unit's alarm event as the store writes it, with two dynamic texts.
  void Evento(const char* evento, int segundo, int32_t lat = kDentroLat, int32_t lng = kDentroLng,
              const char* serie = "N0000001", int sincronizador = 0) {
    const int64_t codigo = Contar(*banco, "SELECT NEXT VALUE FOR GEN_ALARMES_TEMPOREAL FROM RDB$DATABASE");
    Executar(
        *banco,
        fmt::format("INSERT INTO ALARMES_TEMPOREAL (CODIGO, IDENTIFICADOR_TECNOLOGIA, IDENTIFICADOR_EVENTO, "
                    "IDENTIFICADOR_DISPOSITIVO, NUMERO_SERIE, DATAHORA, DATAHORA_GMT, LATITUDE, LONGITUDE, "
                    "VELOCIDADE, SINCRONIZADOR_EVENTO, HODOMETRO, HODOMETRO_SOBRA) VALUES ({}, '10', '{}', '00', "
                    "'{}', TIMESTAMP '2026-12-14 10:00:{:02}', TIMESTAMP '2026-12-14 13:00:{:02}', {}, {}, 40, "
                    "{}, {}, {})",
                    codigo, evento, serie, segundo, segundo, lat, lng, sincronizador, 1000 + segundo, 700 + segundo));
    Executar(*banco, fmt::format("INSERT INTO ALARMES_TEMPOREAL_INF_DIN VALUES ({}, 'tensao 12,5')", codigo));
    Executar(*banco, fmt::format("INSERT INTO ALARMES_TEMPOREAL_INF_DIN VALUES ({}, 'porta aberta')", codigo));
    if (alarme) alarme->AdicionarAlarmeLista();
  }
  int64_t Linhas(const std::string& onde = "1 = 1") {
    return Contar(*banco, "SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE " + onde);
  }
  int64_t Temporarios() { return Contar(*banco, "SELECT COUNT(*) FROM VEICULOS_ALARMES_TEMP"); }
  int64_t NaoProcessados() { return Contar(*banco, "SELECT COUNT(*) FROM ALARMES_TEMPOREAL WHERE PROCESSADO IS NULL"); }
  // Every event read and its pending alarm handled, and the round that did it finished.
  bool Assentou() {
    if (!Aguardar([&] { return NaoProcessados() == 0 && Temporarios() == 0; })) return false;
    const uint64_t r = alarme->Rodadas();
    return Aguardar([&] { return alarme->Rodadas() >= r + 2; });
  }
  size_t Enviados() {
    std::lock_guard g(m);
    return enviados.size();
  }

  std::filesystem::path pasta, arquivo;
  std::unique_ptr<TNorvaleLogger> log;
  TContextoProcessar ctx;
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
  THostAlarme host;
  std::unique_ptr<TProcessarAlarme> alarme;
  std::mutex m;
  std::vector<int> lotes;
  std::vector<int32_t> enviados;
  std::vector<int> regras;
  std::vector<int32_t> reprocessados;
};

TEST_F(ProcessadorAlarmes, EventoDentroDaCercaViraUmAlarmeComTextosERepetidoNao) {
  Iniciar();
  Evento("E12", 1);
  ASSERT_TRUE(Aguardar([&] { return Linhas() == 1 && Enviados() == 1; }));
  EXPECT_EQ(Linhas("STATUS = 'P' AND REGRA_ORIGEM = 1 AND CODIGOALARMEEVENTO = 100 AND CODIGOVEICULO = 1 AND "
                   "CODIGODISPOSITIVO = 1 AND CODIGOAVL = 1 AND LATITUDE = -23550000 AND VELOCIDADE = 40 AND "
                   "DATAHORA_GMT = TIMESTAMP '2026-12-14 13:00:01'"),
            1);
  // The odometer and what the unit counted past it travel from the event to the stored alarm.
  EXPECT_EQ(Linhas("HODOMETRO = 1001 AND HODOMETRO_SOBRA = 701"), 1);
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM VEICULOS_ALARMES_INF_DIN I JOIN VEICULOS_ALARMES A ON A.CODIGO = "
                   "I.CODIGO_VEICULOS_ALARMES WHERE I.INFORMACAO IN ('tensao 12,5', 'porta aberta')"),
            2);
  {
    std::lock_guard g(m);
    EXPECT_EQ(enviados.front(), Contar(*banco, "SELECT CODIGO FROM VEICULOS_ALARMES"));
    EXPECT_EQ(regras.front(), 1);
  }
  // The same event again (same unit, event and GMT time): not inserted, its pending row gone.
  Evento("E12", 1);
  ASSERT_TRUE(Assentou());
  EXPECT_EQ(Linhas(), 1);
  EXPECT_EQ(Enviados(), 1u);
}

TEST_F(ProcessadorAlarmes, RecusadoNaoEInseridoNemEnviado) {
  Iniciar();
  Evento("E12", 1, kForaLat, kForaLng);
  Evento("E12", 2, kDentroLat, kDentroLng, "N0000099");  // vehicle 99 is not on the alarm set
  Evento("E77", 3);                                      // an event without rules
  ASSERT_TRUE(Aguardar([&] { return NaoProcessados() == 0 && Temporarios() == 0; }));
  ASSERT_TRUE(Assentou());
  EXPECT_EQ(Linhas(), 0);
  EXPECT_EQ(Enviados(), 0u);
}

// A rule that stays true over three events alarms once: the vehicle's status keeps the verdict.
TEST_F(ProcessadorAlarmes, RegraNaoPersistenteVerdadeiraTresVezesAlarmaUmaVez) {
  Iniciar();
  for (int s = 1; s <= 3; ++s) {
    Evento("E12", s);
    ASSERT_TRUE(Assentou()) << s;
  }
  EXPECT_EQ(Linhas(), 1);
  // Leaving and entering again is a new alarm.
  Evento("E12", 4, kForaLat, kForaLng);
  ASSERT_TRUE(Assentou());
  Evento("E12", 5);
  ASSERT_TRUE(Assentou());
  EXPECT_EQ(Linhas(), 2);
}

TEST_F(ProcessadorAlarmes, SobrasDaTabelaTemporariaEmLotesDeMil) {
  Executar(
      *banco,
      "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1500) DO BEGIN "
      "INSERT INTO VEICULOS_ALARMES_TEMP (CODIGOALARMEEVENTO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGO_OPERACAO, "
      "CODIGOEMPRESA, LATITUDE, LONGITUDE, DATAHORA_ALARME, DATAHORA_GMT, IDENTIFICADOR_DE, STATUS, ALARME_PANICO, "
      "HODOMETRO_SOBRA) VALUES (101, MOD(:I, 5) + 1, MOD(:I, 5) + 1, 1, 1, -23550000, -46630000, "
      "DATEADD(:I SECOND TO TIMESTAMP '2026-12-14 10:00:00'), DATEADD(:I SECOND TO TIMESTAMP '2026-12-14 13:00:00'), "
      "'E13', 'P', 'F', 5); I = I + 1; END END");
  host.TempoMaximoEsperaAlarme = [] { return 60; };
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return Linhas() == 1500 && Enviados() == 1500; }, 60s));
  EXPECT_EQ(Temporarios(), 0);
  EXPECT_EQ(Linhas("HODOMETRO_SOBRA = 5"), 1500);
  std::lock_guard g(m);
  ASSERT_GE(lotes.size(), 2u);
  EXPECT_EQ(lotes[0], 1000);
  EXPECT_EQ(lotes[1], 500);
}

TEST_F(ProcessadorAlarmes, LimiteVencidoGravaAlarmeDeOrigemCinco) {
  Iniciar();
  Evento("E14", 1);
  ASSERT_TRUE(Aguardar([&] { return Linhas("REGRA_ORIGEM = 5") == 1; }));
  EXPECT_EQ(Linhas(), 1);  // the start event itself is not an alarm
  EXPECT_EQ(Linhas("CODIGOALARMEEVENTO = 102 AND DATAHORA_GMT IS NULL AND STATUS = 'P' AND "
                   "DATAHORA_ALARME = TIMESTAMP '2026-12-14 10:00:01'"),
            1);
  ASSERT_TRUE(Aguardar([&] { return Enviados() == 1; }));
}

TEST_F(ProcessadorAlarmes, FimDeEventoFechaOInicioEFimSemInicioNaoGeraNada) {
  Iniciar();
  Evento("E20", 1, kDentroLat, kDentroLng, "N0000001", 7);
  ASSERT_TRUE(Assentou());
  ASSERT_EQ(Linhas("CODIGOALARMEEVENTO = 104 AND EVENTO_SINCRONIZADO = 'T' AND SINCRONIZADOR_EVENTO = 7"), 1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM VEICULOS_ALARMES_CTRL_SINCR"), 1);
  Evento("E21", 9, kForaLat, kForaLng, "N0000001", 7);
  ASSERT_TRUE(Assentou());
  EXPECT_EQ(Linhas(), 1);  // the end wrote into the start's row
  EXPECT_EQ(
      Linhas("CODIGOALARMEEVENTO = 104 AND LATITUDE_FIM = -23650000 AND HODOMETRO_FIM = 1009 AND "
             "DATAHORA_FIM = TIMESTAMP '2026-12-14 10:00:09' AND DATAHORA_FIM_GMT = TIMESTAMP '2026-12-14 13:00:09'"),
      1);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM VEICULOS_ALARMES_CTRL_SINCR"), 0);
  {
    std::lock_guard g(m);
    ASSERT_EQ(enviados.size(), 2u);
    EXPECT_EQ(enviados[0], enviados[1]);  // the end goes out under its start's code
  }
  // An end whose start never came: neither inserted nor sent.
  Evento("E21", 12, kDentroLat, kDentroLng, "N0000001", 8);
  ASSERT_TRUE(Assentou());
  EXPECT_EQ(Linhas(), 1);
  EXPECT_EQ(Enviados(), 2u);
}

// Each request is handled once: it leaves the table with the check that reported it.
TEST_F(ProcessadorAlarmes, PedidosDeReprocessamentoSaemDaTabelaAoSeremTratados) {
  Executar(*banco,
           "INSERT INTO REPROCESSAR_ALARMES VALUES (1, TIMESTAMP '2026-12-14 09:00:00', "
           "TIMESTAMP '2026-12-14 10:00:00')");
  Executar(*banco,
           "INSERT INTO REPROCESSAR_ALARMES VALUES (2, TIMESTAMP '2026-12-14 08:00:00', "
           "TIMESTAMP '2026-12-14 10:00:00')");
  Iniciar();
  ASSERT_TRUE(Aguardar([&] {
    std::lock_guard g(m);
    return reprocessados.size() == 2;
  }));
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM REPROCESSAR_ALARMES"), 0);
  {
    std::lock_guard g(m);
    EXPECT_EQ(reprocessados, (std::vector<int32_t>{2, 1}));  // earliest request first
  }
  const uint64_t r = alarme->Rodadas();
  ASSERT_TRUE(Aguardar([&] { return alarme->Rodadas() >= r + 3; }));
  std::lock_guard g(m);
  EXPECT_EQ(reprocessados.size(), 2u);
}

// A collector event as the store buffers it and the dispatcher hands it over.
std::unique_ptr<TipoGeoReferenciamento_Intf::ListaNotificacaoColetor> Coletor(int64_t codigo, int32_t tr,
                                                                              TDateTime dataHora) {
  auto l = std::make_unique<TipoGeoReferenciamento_Intf::ListaNotificacaoColetor>();
  auto& e = l->Add();
  e.Codigo = codigo;
  e.CodigoVeiculo = 1;
  e.CodigoDispositivo = 1;
  e.CodigoTR = tr;
  e.DataHora = dataHora;
  e.Latitude = kDentroLat;
  e.Longitude = kDentroLng;
  e.CodigoOS = "4321";
  return l;
}

// One buffered event reaches the worker twice, by message and by the buffer poll, or again from the
// broker after a restart: a copy that comes after its event was judged raises no second alarm.
TEST_F(ProcessadorAlarmes, EventoDoColetorJulgadoNaoAlarmaDeNovoQuandoAChegaOutraCopia) {
  Executar(*banco, "INSERT INTO TABELAS_BUFFER_PROCESSOS (CODIGO, CODIGOVEICULO) VALUES (911, 1)");
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return alarme->MotorInicializado(); }));
  const TDateTime quando = plataforma::CodificarDataHora(2026, 12, 14, 10, 0, 7);
  alarme->AdicionarEventosColetor(*Coletor(911, 77, quando));
  ASSERT_TRUE(Aguardar([&] { return Linhas("CODIGOALARMEEVENTO = 106") == 1; }));
  ASSERT_TRUE(Aguardar(
      [&] { return Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS WHERE CODIGO = 911") == 0; }));
  alarme->AdicionarEventosColetor(*Coletor(911, 77, quando));
  // A different event after the copy: once it is judged, the copy has been looked at too.
  alarme->AdicionarEventosColetor(*Coletor(912, 77, quando + 1.0 / 1440));
  ASSERT_TRUE(Aguardar([&] { return Linhas("CODIGOALARMEEVENTO = 106") >= 2; }));
  const uint64_t r = alarme->Rodadas();
  ASSERT_TRUE(Aguardar([&] { return alarme->Rodadas() >= r + 3; }));
  EXPECT_EQ(Linhas("CODIGOALARMEEVENTO = 106"), 2);
}

TEST_F(ProcessadorAlarmes, EventoDoColetorViraAlarmeEItinerarioEsperaOHistorico) {
  Executar(*banco, "INSERT INTO TABELAS_BUFFER_PROCESSOS (CODIGO, CODIGOVEICULO) VALUES (901, 1)");
  Executar(*banco, "INSERT INTO TABELAS_BUFFER_PROCESSOS (CODIGO, CODIGOVEICULO) VALUES (902, 1)");
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return alarme->MotorInicializado(); }));
  const TDateTime quando = plataforma::CodificarDataHora(2026, 12, 14, 10, 0, 7);
  alarme->AdicionarEventosColetor(*Coletor(901, 77, quando));
  ASSERT_TRUE(Aguardar([&] { return Linhas("CODIGOALARMEEVENTO = 106 AND CODIGO_OS = 4321") == 1; }));
  EXPECT_TRUE(Aguardar(
      [&] { return Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS WHERE CODIGO = 901") == 0; }));
  // The itinerary rule needs the vehicle's history up to the event: it waits for the download.
  alarme->AdicionarEventosColetor(*Coletor(902, 78, quando));
  const uint64_t r = alarme->Rodadas();
  ASSERT_TRUE(Aguardar([&] { return alarme->Rodadas() >= r + 5; }));
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS WHERE CODIGO = 902"), 1);
  // The window's summary shows it waiting.
  EXPECT_EQ(alarme->ResumoColetor(), "TProcessarAlarme.Coletor.: 000 [X]; 001 [W]");
  alarme->NotificarHistorico(1, 1, quando - 1.0 / 1440);
  EXPECT_TRUE(Aguardar(
      [&] { return Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS WHERE CODIGO = 902") == 0; }));
  EXPECT_TRUE(Aguardar([&] { return alarme->ResumoColetor() == "TProcessarAlarme.Coletor.: 000 [X]; 000 [W]"; }));
  for (const auto& r : {alarme->ResumoCumprimentos(), alarme->ResumoPacMan(), alarme->ResumoServidor(),
                        alarme->ResumoReprocessamento()})
    EXPECT_EQ(r.substr(r.find(':')), ": 000 [X]; 000 [W]") << r;
  EXPECT_EQ(alarme->ResumoServidor().substr(0, 27), "TProcessarAlarme.Periodico:");
}

// A time rule started by one terminal event and judged at another: the alarm keeps the start
// event's point exactly as the unit sent it (micro-degrees that a truncated product of the degrees
// gives one lower, as the latitudes near -16.7 and the longitudes near -65.1 do).
TEST_F(ProcessadorAlarmes, RegraDeTempoGuardaOPontoDoEventoDeInicioComoVeio) {
  for (
      const char* sql : {
          "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
          "INSTANCIAEXECUCAO, APAGADO) VALUES (509, 1, 'T79', 'Tempo', 'S', 'F')",
          "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, PERSISTENTE, "
          "ORIGEM_EVENTO, CODIGOTR, TEMPOTRANSCORRIDO_FIXO, TEMPOTRANSCORRIDO_MAIOR, TEMPOTRANSCORRIDO_VALOR) "
          "VALUES (109, 10, 509, 1, 2, 'T', 'TER', 79, 1, 1, CAST(1 AS DOUBLE PRECISION) / 86400)",
          "INSERT INTO ALARMES_EVENTOS_RELACAO (CODIGO, CODIGOALARMEEVENTO, REGRA, CODIGOTR) VALUES (2, 109, 'TT', 80)",
          "INSERT INTO TIPOSUSUARIOS_EVENTOS (CODIGO, CODIGODISPOSITIVOEVENTO, CODIGOEMPRESA, CODIGOOPERACOES) "
          "VALUES (1009, 509, 1, 1)",
          "INSERT INTO TABELAS_BUFFER_PROCESSOS (CODIGO, CODIGOVEICULO) VALUES (903, 1)",
          "INSERT INTO TABELAS_BUFFER_PROCESSOS (CODIGO, CODIGOVEICULO) VALUES (904, 1)",
      })
    Executar(*banco, sql);
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return alarme->MotorInicializado(); }));
  const TDateTime inicio = plataforma::CodificarDataHora(2026, 12, 14, 10, 0, 7);
  auto partida = Coletor(903, 80, inicio);
  (*partida)[0]->Latitude = -16699999;
  (*partida)[0]->Longitude = -65100000;
  (*partida)[0]->CodigoOS = "555";
  alarme->AdicionarEventosColetor(*partida);
  ASSERT_TRUE(Aguardar(
      [&] { return Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS WHERE CODIGO = 903") == 0; }));
  alarme->AdicionarEventosColetor(*Coletor(904, 79, inicio + 60.0 / 86400));
  ASSERT_TRUE(Aguardar([&] { return Linhas("CODIGOALARMEEVENTO = 109") == 1; }));
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM VEICULOS_ALARMES WHERE CODIGOALARMEEVENTO = 109 AND REGRA_ORIGEM = 4 AND "
                   "EVENTORELACAO_LATITUDE = -16699999 AND EVENTORELACAO_LONGITUDE = -65100000 AND "
                   "EVENTORELACAO_OS = 555 AND EVENTORELACAO_DATAHORA = TIMESTAMP '2026-12-14 10:00:07'"),
            1)
      << Contar(*banco, "SELECT FIRST 1 EVENTORELACAO_LATITUDE FROM VEICULOS_ALARMES WHERE CODIGOALARMEEVENTO = 109")
      << " "
      << Contar(*banco, "SELECT FIRST 1 EVENTORELACAO_LONGITUDE FROM VEICULOS_ALARMES WHERE CODIGOALARMEEVENTO = 109");
}

// Sector runs for the itinerary rule: vehicle 1 runs compliance 40 (sector 4) from 09:00, still open;
// the compliance has two pacman points, one burnt.
void SetorEmExecucao(plataforma::bd::TBancoDados& banco) {
  Executar(banco,
           "INSERT INTO SETORES_CUMPRIMENTO (CODIGO, CODIGOSETOR, CODIGOROTA, DATA_CUMPRIMENTO) VALUES (40, 4, 1, "
           "DATE '2026-12-14')");
  Executar(banco,
           "INSERT INTO SETORES_CUMPRIMENTO_PACMAN (CODIGOCUMPRIMENTO, CODIGOPACMAN, CUMPRIDO) VALUES (40, 1, 'T')");
  Executar(banco,
           "INSERT INTO SETORES_CUMPRIMENTO_PACMAN (CODIGOCUMPRIMENTO, CODIGOPACMAN, CUMPRIDO) VALUES (40, 2, 'F')");
  Executar(banco,
           "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATA_EXECUCAO, DATAHORA_INICIO, "
           "CODIGO_SETORES_CUMPRIMENTO) VALUES (1, 4, 1, DATE '2026-12-14', TIMESTAMP '2026-12-14 09:00:00', 40)");
}

// What the database answers for a vehicle's sector compliance at a time.
TEST_F(ProcessadorAlarmes, CumprimentoDoSetorDoVeiculoNaHora) {
  SetorEmExecucao(*banco);
  // Vehicle 2 ran the same compliance until 09:30; vehicle 3 runs it from 11:00; vehicle 4 ran an
  // older compliance (41, no points) until 08:00.
  Executar(*banco,
           "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATA_EXECUCAO, DATAHORA_INICIO, "
           "DATAHORA_FIM, CODIGO_SETORES_CUMPRIMENTO) VALUES (2, 4, 2, DATE '2026-12-14', "
           "TIMESTAMP '2026-12-14 08:30:00', TIMESTAMP '2026-12-14 09:30:00', 40)");
  Executar(*banco,
           "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATA_EXECUCAO, DATAHORA_INICIO, "
           "CODIGO_SETORES_CUMPRIMENTO) VALUES (3, 4, 3, DATE '2026-12-14', TIMESTAMP '2026-12-14 11:00:00', 40)");
  Executar(*banco,
           "INSERT INTO SETORES_CUMPRIMENTO (CODIGO, CODIGOSETOR, CODIGOROTA, DATA_CUMPRIMENTO) VALUES (41, 5, 1, "
           "DATE '2026-12-14')");
  Executar(*banco,
           "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATA_EXECUCAO, DATAHORA_INICIO, "
           "DATAHORA_FIM, CODIGO_SETORES_CUMPRIMENTO) VALUES (4, 5, 4, DATE '2026-12-14', "
           "TIMESTAMP '2026-12-14 07:00:00', TIMESTAMP '2026-12-14 08:00:00', 41)");
  struct Caso {
    int veiculo;
    const char* hora;
    const char* esperado;  // "sector compliance cumprido total others", "" for no row
  } casos[] = {
      {1, "10:00:00", "4 40 F 2 0"},  // alone, one point left
      {1, "09:15:00", "4 40 F 2 1"},  // vehicle 2 still in the sector
      {1, "08:59:59", ""},            // before its run
      {2, "09:30:00", "4 40 F 2 1"},  // at its end, inclusive
      {2, "09:30:01", ""},           {3, "11:00:00", "4 40 F 2 1"},
      {4, "08:00:00", "5 41 F 0 0"},  // a compliance without points
      {5, "10:00:00", ""},            // runs no sector
  };
  for (const auto& c : casos) {
    plataforma::bd::TTransacao t(*banco);
    plataforma::bd::TComando q(t,
                               "SELECT CODIGOSETOR, CODIGO_SETORES_CUMPRIMENTO, CUMPRIDO, TOTAL, TOTAL_VEICULOS FROM "
                               "TOTAL_PACMANS_CUMPRIDO (:V, :DH)");
    q.SetInteger("V", c.veiculo);
    const int h = std::stoi(std::string(c.hora, 2)), mi = std::stoi(std::string(c.hora + 3, 2)),
              se = std::stoi(std::string(c.hora + 6, 2));
    q.SetDateTime("DH", plataforma::CodificarDataHora(2026, 12, 14, h, mi, se));
    q.Executar();
    std::string r;
    if (q.Proximo()) {
      r = fmt::format("{} {} {} {} {}", q.Campo("CODIGOSETOR").AsInteger(),
                      q.Campo("CODIGO_SETORES_CUMPRIMENTO").AsInteger(), q.Campo("CUMPRIDO").AsString(),
                      q.Campo("TOTAL").AsInteger(), q.Campo("TOTAL_VEICULOS").AsInteger());
      EXPECT_FALSE(q.Proximo());
    }
    EXPECT_EQ(r, c.esperado) << "vehicle " << c.veiculo << " at " << c.hora;
  }
  // Every point burnt: complied.
  Executar(*banco, "UPDATE SETORES_CUMPRIMENTO_PACMAN SET CUMPRIDO = 'T'");
  EXPECT_EQ(Contar(*banco,
                   "SELECT COUNT(*) FROM TOTAL_PACMANS_CUMPRIDO (1, TIMESTAMP '2026-12-14 10:00:00') WHERE "
                   "CUMPRIDO = 'T' AND TOTAL = 2"),
            1);
}

// A collector event with an itinerary rule, once the history covers it, alarms (origin 7) when the
// vehicle's sector still has points left and nobody else runs it; a complied sector does not.
TEST_F(ProcessadorAlarmes, ItinerarioNaoCumpridoAlarmaComOrigemSete) {
  SetorEmExecucao(*banco);
  Executar(*banco, "INSERT INTO TABELAS_BUFFER_PROCESSOS (CODIGO, CODIGOVEICULO) VALUES (903, 1)");
  Executar(*banco, "INSERT INTO TABELAS_BUFFER_PROCESSOS (CODIGO, CODIGOVEICULO) VALUES (904, 1)");
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return alarme->MotorInicializado(); }));
  const TDateTime quando = plataforma::CodificarDataHora(2026, 12, 14, 10, 0, 7);
  // Each event first waits for the history download, whose notice then releases it.
  auto liberar = [&](int64_t codigo, TDateTime dataHora) {
    alarme->AdicionarEventosColetor(*Coletor(codigo, 78, dataHora));
    const uint64_t r = alarme->Rodadas();
    ASSERT_TRUE(Aguardar([&] { return alarme->Rodadas() >= r + 5; }));
    alarme->NotificarHistorico(1, 1, dataHora - 1.0 / 1440);
  };
  liberar(903, quando);
  ASSERT_TRUE(Aguardar([&] { return Linhas("CODIGOALARMEEVENTO = 107") == 1; }));
  EXPECT_EQ(Linhas("CODIGOALARMEEVENTO = 107 AND REGRA_ORIGEM = 7 AND CODIGOSETORCUMPRIMENTO = 40"), 1);
  ASSERT_TRUE(Aguardar(
      [&] { return Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS WHERE CODIGO = 903") == 0; }));
  // The last point burnt: the next event finds the sector complied and writes nothing.
  Executar(*banco, "UPDATE SETORES_CUMPRIMENTO_PACMAN SET CUMPRIDO = 'T'");
  const TDateTime depois = quando + 5.0 / 86400;
  liberar(904, depois);
  ASSERT_TRUE(Aguardar(
      [&] { return Contar(*banco, "SELECT COUNT(*) FROM TABELAS_BUFFER_PROCESSOS WHERE CODIGO = 904") == 0; }));
  EXPECT_EQ(Linhas("CODIGOALARMEEVENTO = 107"), 1);
}

// Hand-overs to the e-mail sender: three failures in a row leave the sender, the fourth drops it;
// a success in between starts the count again. Every alarm is written whatever the sender did.
TEST_F(ProcessadorAlarmes, EnviadorDeEmailQueFalhaQuatroVezesSeguidasEDescartado) {
  const std::vector<bool> falha = {true, true, true, true, false, true, true, true, false};
  std::atomic<size_t> chamadas{0};
  std::atomic<int> descartes{0};
  host.Regras.InformarNovoAlarme = [&](const ServidorDataBase_Intf::TAvisoNovosAlarmes&) {
    const size_t i = chamadas.fetch_add(1);
    if (i < falha.size() && falha[i]) throw std::runtime_error("sender gone");
  };
  host.DescartarEnviadorEmail = [&] { descartes.fetch_add(1); };
  Iniciar();
  std::vector<int> apos;  // descartes after each hand-over
  for (size_t i = 0; i < falha.size(); ++i) {
    Evento("E13", static_cast<int>(i) + 1);
    ASSERT_TRUE(Aguardar([&] { return chamadas.load() == i + 1; })) << i;
    apos.push_back(descartes.load());
  }
  EXPECT_EQ(apos, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 1, 1}));
  ASSERT_TRUE(Aguardar([&] { return Linhas() == static_cast<int64_t>(falha.size()); }));
}

// The daily clean-up of the buffer table: rows inserted before the previous day's clean-up time
// go, newer ones stay, and an event that old still waiting for its history is released and judged
// (its own buffer row already gone: the five delete attempts find nothing and the walk goes on).
TEST_F(ProcessadorAlarmes, LimpezaDiariaDoBufferApagaOsAntigosELiberaAEspera) {
  // The clean-up time below is "today": not in the last half minute before midnight.
  ASSERT_TRUE(Aguardar(
      [] {
        const TDateTime t = plataforma::Agora();
        return t - std::floor(t) < 1 - 30.0 / 86400;
      },
      60s));
  const TDateTime agora = plataforma::Agora();
  const TDateTime evento = std::floor(agora) - 3 + 10.0 / 24;  // three days ago, 10:00
  Executar(*banco, "INSERT INTO SETORES_CUMPRIMENTO (CODIGO, CODIGOSETOR, CODIGOROTA) VALUES (40, 4, 1)");
  Executar(*banco,
           "INSERT INTO SETORES_CUMPRIMENTO_PACMAN (CODIGOCUMPRIMENTO, CODIGOPACMAN, CUMPRIDO) VALUES (40, 1, 'F')");
  {
    plataforma::bd::TTransacao t(*banco);
    plataforma::bd::TComando c(t,
                               "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, DATAHORA_INICIO, "
                               "CODIGO_SETORES_CUMPRIMENTO) VALUES (1, 4, 1, :INICIO, 40)");
    c.SetDateTime("INICIO", evento - 1.0 / 24);
    c.Executar();
    plataforma::bd::TComando b(t,
                               "INSERT INTO TABELAS_BUFFER_PROCESSOS (CODIGO, CODIGOVEICULO, DATAHORA_INSERCAO) "
                               "VALUES (:CODIGO, 1, :INSERCAO)");
    for (int64_t codigo : {905, 906}) {
      b.LimparParametros();
      b.SetInt64("CODIGO", codigo);
      b.SetDateTime("INSERCAO", evento);
      b.Executar();
    }
    t.Commit();
  }
  Executar(*banco, "INSERT INTO TABELAS_BUFFER_PROCESSOS (CODIGO, CODIGOVEICULO) VALUES (907, 1)");  // now
  Executar(*banco, "INSERT INTO TABELAS_BUFFER_PROCESSOS (CODIGO, CODIGOVEICULO) VALUES (908, 1)");
  // Today's clean-up a few seconds from now, so that the event is already waiting when it runs.
  host.HoraLimpezaBuffer = agora - std::floor(agora) + 10.0 / 86400;
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return alarme->MotorInicializado(); }));
  alarme->AdicionarEventosColetor(*Coletor(905, 78, evento));
  const uint64_t r = alarme->Rodadas();
  ASSERT_TRUE(Aguardar([&] { return alarme->Rodadas() >= r + 3; }));
  ASSERT_EQ(Linhas("CODIGOALARMEEVENTO = 107"), 0);
  ASSERT_EQ(alarme->BufferApagadosPorTempo(), 0u);  // the event waits before the clean-up runs
  ASSERT_TRUE(Aguardar([&] { return alarme->BufferApagadosPorTempo() == 2; }));
  EXPECT_EQ(Buffer(905) + Buffer(906), 0);
  EXPECT_EQ(Buffer(907) + Buffer(908), 2);
  ASSERT_TRUE(Aguardar([&] { return Linhas("CODIGOALARMEEVENTO = 107 AND REGRA_ORIGEM = 7") == 1; }));
  // Later events are still judged and their rows removed.
  alarme->AdicionarEventosColetor(*Coletor(907, 77, agora));
  EXPECT_TRUE(Aguardar([&] { return Buffer(907) == 0 && Linhas("CODIGOALARMEEVENTO = 106") == 1; }));
  EXPECT_EQ(Buffer(908), 1);
  EXPECT_EQ(alarme->BufferApagadosPorTempo(), 2u);  // once a day
}

// Without a download notice, a history wait ends after ITINERARIO/TimeOut minutes (5..30): the
// event is then informed and its vehicle's periodic time moved just past it.
TEST_F(ProcessadorAlarmes, EsperaDeHistoricoTerminaNoTempoLimite) {
  struct Caso {
    int configurado, minutos;
  } casos[] = {{3, 5}, {5, 5}, {12, 12}, {45, 30}};
  for (const auto& c : casos) {
    regras::THostRegras h;
    h.ItinerarioTimeOut = [&] { return c.configurado; };
    regras::TControleRegrasAlarmes motor(*log, *log, h, 0);
    regras::TVeiculoRegra::TDados d;
    d.CodigoVeiculo = 1;
    d.CodigoDispositivo = 1;
    auto v = std::make_shared<regras::TVeiculoRegra>(d, -23.55, -46.63, 0.0);
    TipoGeoReferenciamento_Intf::TNotificacaoColetor ev;
    ev.CodigoVeiculo = 1;
    ev.CodigoDispositivo = 1;
    ev.DataHora = plataforma::CodificarDataHora(2026, 12, 14, 10, 0, 7);
    const TDateTime antes = plataforma::Agora();
    motor.AdicionarEsperaBaixaHistorico(v, 0, &ev);
    const TDateTime depois = plataforma::Agora();
    motor.VerificarTimeoutHistoricoColeta(antes + c.minutos / 1440.0 - 2.0 / 86400);
    EXPECT_TRUE(motor.TemEsperaBaixaHistorico()) << c.configurado;
    motor.VerificarTimeoutHistoricoColeta(depois + c.minutos / 1440.0 + 1.0 / 86400);
    EXPECT_FALSE(motor.TemEsperaBaixaHistorico()) << c.configurado;
    EXPECT_EQ(ev.Status, TipoGeoReferenciamento_Intf::StatusNotificacao_Informado);
    EXPECT_GT(v->PosicaoPeriodico().DataHora, ev.DataHora);
  }
}

// Periodic positions judged by a periodic rule ("inside fence 7", not persistent): a vehicle that
// enters alarms once with its own code, staying inside does not alarm again, and a vehicle of no
// operation with the rule is not judged.
TEST_F(ProcessadorAlarmes, PosicoesPeriodicasAlarmamAoEntrarNaCerca) {
  RegraPeriodicaNaCerca();
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return alarme->MotorInicializado(); }));
  auto posicao = [&](int32_t veiculo, int segundo, int32_t lat) {
    TipoGeoReferenciamento_Intf::ListaPontoPeriodico l;
    auto& p = l.Add();
    p.CodigoVeiculo = veiculo;
    p.CodigoAVL = veiculo;
    p.DataHora = plataforma::CodificarDataHora(2026, 12, 14, 10, 0, segundo);
    p.Latitude = lat;
    p.Longitude = kDentroLng;
    p.Tipo = "P";
    alarme->GerarAlarmesPeriodico(l);
  };
  posicao(1, 1, kForaLat);
  posicao(2, 1, kForaLat);
  posicao(99, 1, kForaLat);
  ASSERT_TRUE(Aguardar([&] { return alarme->Rodadas() > 3; }));
  posicao(1, 2, kDentroLat);
  posicao(2, 2, kDentroLat);
  posicao(99, 2, kDentroLat);
  ASSERT_TRUE(Aguardar([&] { return Linhas("CODIGOALARMEEVENTO = 108") == 2 && Enviados() == 2; }));
  posicao(1, 3, kDentroLat);
  const uint64_t r = alarme->Rodadas();
  ASSERT_TRUE(Aguardar([&] { return alarme->Rodadas() >= r + 3; }));
  EXPECT_EQ(Linhas("CODIGOALARMEEVENTO = 108"), 2);
  EXPECT_EQ(Linhas("CODIGOALARMEEVENTO = 108 AND REGRA_ORIGEM = 1 AND CODIGOVEICULO IN (1, 2)"), 2);
  EXPECT_EQ(Contar(*banco, "SELECT COUNT(DISTINCT CODIGO) FROM VEICULOS_ALARMES"), 2);
  {
    std::lock_guard g(m);
    ASSERT_EQ(enviados.size(), 2u);
    EXPECT_NE(enviados[0], enviados[1]);
  }
  // The rules' debug lines, built only for a log that keeps them, are written at the debug level.
  ASSERT_EQ(log->LogLevel(), stDebug);
  std::ifstream arquivoLog(log->CalcularNomeArquivo());
  const std::string texto((std::istreambuf_iterator<char>(arquivoLog)), std::istreambuf_iterator<char>());
  EXPECT_NE(texto.find("EstadoAntigo(Fora) EstadoAtual(Dentro) EstaEntrando(True)"), std::string::npos);
  EXPECT_NE(texto.find("AlterouStatus=True GerarAlarme=True"), std::string::npos);
}

// The company whose operations judge a vehicle's positions is the vehicle's own: another company's
// vehicle that the operation lists raises no alarm there (it would reach that company's operators).
TEST_F(ProcessadorAlarmes, VeiculoDeOutraEmpresaNaOperacaoNaoAlarma) {
  RegraPeriodicaNaCerca();
  Executar(*banco,
           "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO, APELIDO, APAGADO) VALUES (2, 'OUTRA', 'OUTRA', 'F')");
  Executar(*banco, "UPDATE VEICULOS SET CODIGOEMPRESA = 2 WHERE CODIGO = 3");
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return alarme->MotorInicializado(); }));
  for (int segundo : {1, 2}) {
    TipoGeoReferenciamento_Intf::ListaPontoPeriodico l;
    for (int32_t veiculo : {1, 3}) {
      auto& p = l.Add();
      p.CodigoVeiculo = veiculo;
      p.CodigoAVL = veiculo;
      p.DataHora = plataforma::CodificarDataHora(2026, 12, 14, 10, 0, segundo);
      p.Latitude = segundo == 1 ? kForaLat : kDentroLat;
      p.Longitude = kDentroLng;
      p.Tipo = "P";
    }
    alarme->GerarAlarmesPeriodico(l);
  }
  ASSERT_TRUE(Aguardar([&] { return Linhas("CODIGOALARMEEVENTO = 108 AND CODIGOVEICULO = 1") == 1; }));
  const uint64_t r = alarme->Rodadas();
  ASSERT_TRUE(Aguardar([&] { return alarme->Rodadas() >= r + 3; }));
  EXPECT_EQ(Linhas("CODIGOVEICULO = 3"), 0);
  EXPECT_EQ(Linhas("CODIGOEMPRESA <> 1"), 0);
}

// A round takes at most 1000 positions; more waiting are taken by the rounds right after it, not
// one round per pause (the pause here is long enough that a round after one would never come).
TEST_F(ProcessadorAlarmes, PosicoesAlemDeUmaRodadaNaoEsperamAPausa) {
  host.Espera = std::chrono::minutes(10);
  Iniciar();
  ASSERT_TRUE(Aguardar([&] {
    alarme->Acordar();
    return alarme->MotorInicializado();
  }));
  TipoGeoReferenciamento_Intf::ListaPontoPeriodico l;
  for (int i = 0; i < 2500; ++i) {
    auto& p = l.Add();
    p.CodigoVeiculo = 1 + i % 5;
    p.CodigoAVL = p.CodigoVeiculo;
    p.DataHora = plataforma::CodificarDataHora(2026, 12, 14, 10, 0, 0) + i / 86400.0;
    p.Latitude = kForaLat;
    p.Longitude = kForaLng;
    p.Tipo = "P";
  }
  alarme->GerarAlarmesPeriodico(l);
  alarme->Acordar();
  EXPECT_TRUE(Aguardar([&] { return alarme->ResumoServidor().ends_with(": 000 [X]; 000 [W]"); }))
      << alarme->ResumoServidor();
}

// The engine starts each vehicle's fence state from its last stored position: vehicles 1 and 2
// were last seen inside fence 7 when the server started. Vehicle 1 reporting from outside leaves
// the fence; vehicle 2 reporting from inside has not entered it.
TEST_F(ProcessadorAlarmes, EstadoNaCercaAoIniciarVemDaUltimaPosicao) {
  Executar(*banco,
           "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
           "INSTANCIAEXECUCAO, APAGADO) VALUES (508, 1, 'PER', 'Periodico', 'S', 'F')");
  for (const auto& [codigo, coluna] : {std::pair{109, "ENTIDADE_SAINDO"}, std::pair{110, "ENTIDADE_ENTRANDO"}}) {
    Executar(*banco, fmt::format("INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, "
                                 "CODIGOTIPOUSUARIO, PERSISTENTE, ORIGEM_EVENTO, {}) VALUES ({}, 10, 508, 1, 2, 'F', "
                                 "'PER', 'T')",
                                 coluna, codigo));
    Executar(*banco, fmt::format("INSERT INTO ALARMES_EVENTOS_ENTIDADES (CODIGO, CODIGOALARMESEVENTOS, "
                                 "CODIGOCATEGORIA, CODIGOSUBCATEGORIA, CODIGOTIPO, CODIGOSUBTIPO, CODIGOVALOR, "
                                 "APAGADO) VALUES ({}, {}, 1, 1, 0, 0, 7, 'F')",
                                 codigo, codigo));
  }
  Executar(*banco,
           "INSERT INTO TIPOSUSUARIOS_EVENTOS (CODIGO, CODIGODISPOSITIVOEVENTO, CODIGOEMPRESA, CODIGOOPERACOES) "
           "VALUES (1008, 508, 1, 1)");
  for (int veiculo : {1, 2}) {
    const int64_t rp = 900000 + veiculo;
    Executar(*banco, fmt::format("INSERT INTO RASTREAMENTO_PERIODICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
                                 "DATAHORA, LATITUDE, LONGITUDE) SELECT {}, CODIGOVEICULO, CODIGODISPOSITIVO, "
                                 "TIMESTAMP '2026-12-14 09:00:00', {}, {} FROM VEICULOS_DISPOSITIVOS WHERE "
                                 "CODIGOVEICULO = {} ROWS 1",
                                 rp, kDentroLat, kDentroLng, veiculo));
    Executar(*banco, fmt::format("MERGE INTO VEICULOSDISPOSITIVOS_PERIODICO P USING (SELECT CODIGO FROM "
                                 "VEICULOS_DISPOSITIVOS WHERE CODIGOVEICULO = {}) D ON P.CODIGO = D.CODIGO WHEN "
                                 "MATCHED THEN UPDATE SET P.CODIGOULTIMOPERIODICO = {} WHEN NOT MATCHED THEN INSERT "
                                 "(CODIGO, CODIGOULTIMOPERIODICO) VALUES (D.CODIGO, {})",
                                 veiculo, rp, rp));
  }
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return alarme->MotorInicializado(); }));
  auto posicao = [&](int32_t veiculo, int32_t lat) {
    TipoGeoReferenciamento_Intf::ListaPontoPeriodico l;
    auto& p = l.Add();
    p.CodigoVeiculo = veiculo;
    p.CodigoAVL = veiculo;
    p.DataHora = plataforma::CodificarDataHora(2026, 12, 14, 10, 0, 1);
    p.Latitude = lat;
    p.Longitude = kDentroLng;
    p.Tipo = "P";
    alarme->GerarAlarmesPeriodico(l);
  };
  posicao(1, kForaLat);
  posicao(2, kDentroLat);
  ASSERT_TRUE(Aguardar([&] { return Linhas("CODIGOALARMEEVENTO = 109 AND CODIGOVEICULO = 1") == 1; }))
      << "leaving the fence raised nothing";
  const uint64_t r = alarme->Rodadas();
  ASSERT_TRUE(Aguardar([&] { return alarme->Rodadas() >= r + 3; }));
  EXPECT_EQ(Linhas("CODIGOALARMEEVENTO = 110"), 0) << "staying inside was taken as entering";
  EXPECT_EQ(Linhas("CODIGOALARMEEVENTO = 109"), 1);
}

// Many periodic alarms of one round go to the database in blocks: when the database refuses one
// row (a check that turns down vehicle 3's entry at 10:00:07), every other alarm of the round is
// stored and sent with its own code, and the refused one is logged once and neither stored nor sent.
TEST_F(ProcessadorAlarmes, AlarmeRecusadoPeloBancoNaoLevaOsOutrosDoLote) {
  RegraPeriodicaNaCerca();
  Executar(*banco,
           "ALTER TABLE VEICULOS_ALARMES ADD CONSTRAINT CK_TESTE_RECUSA CHECK (CODIGOVEICULO IS DISTINCT FROM 3 OR "
           "DATAHORA_ALARME IS DISTINCT FROM TIMESTAMP '2026-12-14 10:00:07')");
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return alarme->MotorInicializado(); }));
  // Vehicles 1..5, each out of the fence at even seconds and in at odd ones: ten entries each,
  // fifty alarms in one list (one round).
  TipoGeoReferenciamento_Intf::ListaPontoPeriodico l;
  for (int segundo = 0; segundo < 20; ++segundo)
    for (int32_t veiculo = 1; veiculo <= 5; ++veiculo) {
      auto& p = l.Add();
      p.CodigoVeiculo = veiculo;
      p.CodigoAVL = veiculo;
      p.DataHora = plataforma::CodificarDataHora(2026, 12, 14, 10, 0, segundo);
      p.Latitude = segundo % 2 ? kDentroLat : kForaLat;
      p.Longitude = kDentroLng;
      p.Tipo = "P";
    }
  alarme->GerarAlarmesPeriodico(l);
  ASSERT_TRUE(Aguardar([&] { return Enviados() >= 49; })) << Enviados();
  const uint64_t r = alarme->Rodadas();
  ASSERT_TRUE(Aguardar([&] { return alarme->Rodadas() >= r + 3; }));
  EXPECT_EQ(Linhas("CODIGOALARMEEVENTO = 108"), 49);
  EXPECT_EQ(Linhas("CODIGOVEICULO = 3"), 9);
  EXPECT_EQ(Linhas("CODIGOVEICULO = 3 AND DATAHORA_ALARME = TIMESTAMP '2026-12-14 10:00:07'"), 0);
  EXPECT_EQ(Linhas("CODIGOVEICULO = 4 AND DATAHORA_ALARME = TIMESTAMP '2026-12-14 10:00:07'"), 1);
  {
    // Sent in the order of the events, each with the code of its stored row.
    std::lock_guard g(m);
    ASSERT_EQ(enviados.size(), 49u);
    std::vector<int64_t> guardados;
    for (int32_t c : enviados) guardados.push_back(c);
    EXPECT_TRUE(std::is_sorted(guardados.begin(), guardados.end()));
    std::string lista;
    for (int32_t c : enviados) lista += (lista.empty() ? "" : ", ") + std::to_string(c);
    EXPECT_EQ(Linhas("CODIGOALARMEEVENTO = 108 AND CODIGO IN (" + lista + ")"), 49);
    EXPECT_TRUE(std::all_of(regras.begin(), regras.end(), [](int o) { return o == 1; }));
  }
  std::ifstream arquivoLog(log->CalcularNomeArquivo());
  const std::string texto((std::istreambuf_iterator<char>(arquivoLog)), std::istreambuf_iterator<char>());
  const std::string erro = "TControleRegrasAlarmes.GerarAlarmesValido(CriarAlarmeValido)";
  size_t vezes = 0;
  for (size_t i = texto.find(erro); i != std::string::npos; i = texto.find(erro, i + 1)) ++vezes;
  EXPECT_EQ(vezes, 1u);
  EXPECT_NE(texto.find("CK_TESTE_RECUSA"), std::string::npos);
}

// Vehicles 1..5, each out of the fence at even seconds and in at odd ones, from second `de` up to
// `ate` (excluded): an entry alarm (rule 108) per vehicle and odd second, in one round.
void EntradasNaCerca(TProcessarAlarme& alarme, int de, int ate) {
  TipoGeoReferenciamento_Intf::ListaPontoPeriodico l;
  for (int segundo = de; segundo < ate; ++segundo)
    for (int32_t veiculo = 1; veiculo <= 5; ++veiculo) {
      auto& p = l.Add();
      p.CodigoVeiculo = veiculo;
      p.CodigoAVL = veiculo;
      p.DataHora = plataforma::CodificarDataHora(2026, 12, 14, 10, segundo / 60, segundo % 60);
      p.Latitude = segundo % 2 ? kDentroLat : kForaLat;
      p.Longitude = kDentroLng;
      p.Tipo = "P";
    }
  alarme.GerarAlarmesPeriodico(l);
}

// 200 alarms of one round: six full blocks go to the writer beside the rules and the last eight
// rows are written by the rules' own thread. The database refuses one row in the writer's first
// block, one in its fifth and one among the last eight: each is logged once and neither stored nor
// sent; every other alarm is stored and sent, in the order of the events.
TEST_F(ProcessadorAlarmes, AlarmesRecusadosNoGravadorENoFimDaRodadaNaoLevamOsOutros) {
  RegraPeriodicaNaCerca();
  // (vehicle, second): the 18th, 131st and 199th alarm of the round.
  const std::pair<int, int> recusados[] = {{3, 7}, {1, 53}, {4, 79}};
  std::string condicao;
  for (const auto& [veiculo, segundo] : recusados)
    condicao += fmt::format("{}(CODIGOVEICULO = {} AND DATAHORA_ALARME = TIMESTAMP '2026-12-14 10:{:02}:{:02}')",
                            condicao.empty() ? "" : " OR ", veiculo, segundo / 60, segundo % 60);
  Executar(*banco, "ALTER TABLE VEICULOS_ALARMES ADD CONSTRAINT CK_TESTE_RECUSA CHECK (NOT (" + condicao + "))");
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return alarme->MotorInicializado(); }));
  EntradasNaCerca(*alarme, 0, 80);
  ASSERT_TRUE(Aguardar([&] { return Enviados() >= 197; })) << Enviados();
  const uint64_t r = alarme->Rodadas();
  ASSERT_TRUE(Aguardar([&] { return alarme->Rodadas() >= r + 3; }));
  EXPECT_EQ(Linhas("CODIGOALARMEEVENTO = 108"), 197);
  EXPECT_EQ(Linhas(condicao), 0);
  {
    std::lock_guard g(m);
    ASSERT_EQ(enviados.size(), 197u);
    EXPECT_EQ(lotes.size(), 1u);
    EXPECT_TRUE(std::is_sorted(enviados.begin(), enviados.end()));
    std::string lista;
    for (int32_t c : enviados) lista += (lista.empty() ? "" : ", ") + std::to_string(c);
    EXPECT_EQ(Linhas("CODIGOALARMEEVENTO = 108 AND CODIGO IN (" + lista + ")"), 197);
  }
  std::ifstream arquivoLog(log->CalcularNomeArquivo());
  const std::string texto((std::istreambuf_iterator<char>(arquivoLog)), std::istreambuf_iterator<char>());
  const std::string erro = "TControleRegrasAlarmes.GerarAlarmesValido(CriarAlarmeValido)";
  size_t vezes = 0;
  for (size_t i = texto.find(erro); i != std::string::npos; i = texto.find(erro, i + 1)) ++vezes;
  EXPECT_EQ(vezes, 3u);
}

// A round whose commit fails (a commit trigger turns down the transaction that holds vehicle 3's
// entry at 10:00:07, an alarm of the block the writer wrote) leaves none of its 50 alarms stored
// and sends none, neither the writer's nor those the rules' thread wrote. The database error ends
// the worker; the one made after it, with the trigger gone, stores and sends a round of its own.
TEST_F(ProcessadorAlarmes, RodadaQueFalhaNoCommitNaoDeixaMetadeDosAlarmes) {
  RegraPeriodicaNaCerca();
  Executar(*banco, "CREATE EXCEPTION E_TESTE_COMMIT 'rodada recusada no commit'");
  Executar(*banco,
           "CREATE TRIGGER T_TESTE_COMMIT ON TRANSACTION COMMIT AS BEGIN IF (EXISTS (SELECT 1 FROM VEICULOS_ALARMES "
           "WHERE CODIGOVEICULO = 3 AND DATAHORA_ALARME = TIMESTAMP '2026-12-14 10:00:07')) THEN EXCEPTION "
           "E_TESTE_COMMIT; END");
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return alarme->MotorInicializado(); }));
  EntradasNaCerca(*alarme, 0, 20);
  auto textoLog = [&] {
    std::ifstream arquivoLog(log->CalcularNomeArquivo());
    return std::string((std::istreambuf_iterator<char>(arquivoLog)), std::istreambuf_iterator<char>());
  };
  ASSERT_TRUE(Aguardar([&] { return textoLog().find("E_TESTE_COMMIT") != std::string::npos; }));
  ASSERT_TRUE(Aguardar([&] { return alarme->Encerrado(); }));
  EXPECT_EQ(Linhas("CODIGOALARMEEVENTO = 108"), 0);
  EXPECT_EQ(Enviados(), 0u);
  Executar(*banco, "DROP TRIGGER T_TESTE_COMMIT");
  alarme.reset();
  Iniciar();
  ASSERT_TRUE(Aguardar([&] { return alarme->MotorInicializado(); }));
  EntradasNaCerca(*alarme, 20, 40);
  ASSERT_TRUE(Aguardar([&] { return Enviados() >= 50; })) << Enviados();
  const auto r = alarme->Rodadas();
  ASSERT_TRUE(Aguardar([&] { return alarme->Rodadas() >= r + 3; }));
  EXPECT_EQ(Linhas("CODIGOALARMEEVENTO = 108"), 50);
  EXPECT_EQ(Linhas("DATAHORA_ALARME < TIMESTAMP '2026-12-14 10:00:20'"), 0);
  EXPECT_EQ(Enviados(), 50u);
}

// Alarms of one batch that fill different columns share blocks: fence entries (origin 1) leave the
// pacman columns empty, pacman alarms (rule 109, origin 6) carry their nonconformity and its note.
// Every row keeps its own values and the others stay NULL, whichever kind comes first in a block.
TEST_F(ProcessadorAlarmes, AlarmesComColunasDiferentesNoMesmoBlocoGuardamCadaUmSeusValores) {
  RegraPeriodicaNaCerca();
  Executar(*banco,
           "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, PERSISTENTE, "
           "ORIGEM_EVENTO, ITINERARIO_TIPO, ITINERARIO_VALOR) VALUES (109, 10, 508, 1, 2, 'T', 'PER', 2, 1)");
  auto conexao = CriarConexao("RegrasAlarmes", *banco, 60);
  regras::TControleRegrasAlarmes motor(*log, *log, {}, 0);
  motor.DefinirConexao(conexao.get());
  motor.Inicializar();
  ServidorDataBase_Intf::ListaAvisoNovosAlarmes lista;
  std::vector<std::string> esperado;
  conexao->Iniciar();
  motor.IniciarLote();
  // Vehicles 1..5 out of the fence at even seconds and in at odd ones; from the third entry on, a
  // pacman alarm after some of the entries, so blocks start with either kind.
  for (int segundo = 0; segundo < 30; ++segundo)
    for (int32_t veiculo = 1; veiculo <= 5; ++veiculo) {
      TipoGeoReferenciamento_Intf::TPontoPeriodico p;
      p.CodigoVeiculo = veiculo;
      p.CodigoAVL = veiculo;
      p.DataHora = plataforma::CodificarDataHora(2026, 12, 14, 10, 0, segundo);
      p.Latitude = segundo % 2 ? kDentroLat : kForaLat;
      p.Longitude = kDentroLng;
      p.Velocidade = 40;
      p.Tipo = "P";
      motor.GerarAlarmesPeriodico(p, lista);
      if (segundo % 2) esperado.push_back(fmt::format("108 1 {} - -", veiculo));
      if (segundo >= 5 && (segundo + veiculo) % 3 == 0) {
        const int32_t inconformidade = 700 + segundo * 10 + veiculo;
        p.Observacao = fmt::format("ponto {} fora da ordem", inconformidade);
        motor.GerarAlarmesPacman(inconformidade, p, lista);
        esperado.push_back(fmt::format("109 6 {} {} {}", veiculo, inconformidade, p.Observacao));
      }
    }
  motor.ConcluirLote();
  conexao->Commit();
  motor.DefinirConexao(nullptr);
  std::vector<std::string> gravado;
  {
    plataforma::bd::TTransacao t(*banco);
    plataforma::bd::TComando q(t,
                               "SELECT CODIGOALARMEEVENTO, REGRA_ORIGEM, CODIGOVEICULO, CODIGOINCONFORMPACMAN, "
                               "OBSERVACAO FROM VEICULOS_ALARMES WHERE STATUS = 'P' AND CODIGOEMPRESA = 1 AND "
                               "CODIGO_OPERACAO = 1 ORDER BY CODIGO");
    q.Executar();
    while (q.Proximo())
      gravado.push_back(fmt::format("{} {} {} {} {}", q.Campo(0u).AsInteger(), q.Campo(1u).AsInteger(),
                                    q.Campo(2u).AsInteger(),
                                    q.Campo(3u).IsNull() ? std::string("-") : std::to_string(q.Campo(3u).AsInteger()),
                                    q.Campo(4u).IsNull() ? std::string("-") : q.Campo(4u).AsString()));
  }
  EXPECT_EQ(gravado, esperado);
  EXPECT_EQ(lista.GetCount(), static_cast<int32_t>(esperado.size()));
}

}  // namespace
