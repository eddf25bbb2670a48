// The route planner against the process's shared PonteCliente on the demonstration database
// (loopback, Qt offscreen), as OPERADOR: a new itinerary's defaults and its save with the settings
// and speed rows of an operation without templates, the repeated description, a saved itinerary
// opened again, the itinerary list's "Novo" reaching the planner through the screen factory, and
// "Calcular" and "Mapa": the calculation window over the server's distance cache, the route text
// applied to the stops with its wait point, and the route map screen shown over them.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <deque>

#include <QComboBox>
#include <QDate>
#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTimer>

#include "cliente/base/unFormSkinMDI.h"
#include "cliente/base/ModeloTabela.h"
#include "cliente/comum/uSessaoParceiros.h"
#include "cliente/roteirizacao/unItinerarioVeiculosBrowse.h"
#include "cliente/roteirizacao/unRoteirizador.h"
#include "cliente/roteirizacao/unRoteirizadorCalculo.h"
#include "cliente/roteirizacao/unNovoClienteReferenciaRota.h"
#include "cliente/roteirizacao/unRoteirizadorConfiguracao.h"
#include "cliente/roteirizacao/unRoteirizadorMapaTela.h"
#include "cliente/roteirizacao/unRoteirizadorParadaEdita.h"
#include "plataforma/base/datahora.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_programa.h"

namespace {

using namespace teste_cli;
using cliente::TfrmRoteirizador;
using teste_cliente::Aguardar;
using teste_cliente::TRespondedor;
using teste_cliente::TVigiaModal;

// A customer of the demonstration company, 1 km apart from the next one by code.
std::string ClienteCalculo(int codigo) {
  // The code sets the latitude: 9000 is subtracted for each step above 8470, so 8472 gets
  // -23500000 - 2 * 9000 = -23518000, while the longitude stays the same. Tests compare stops
  // against these integers. Matching on CODIGO rewrites an earlier row instead of adding a second
  // one, so the statement can run before each test.
  return fmt::format(
      "UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, LATITUDE, LONGITUDE, APAGADO) "
      "VALUES ({0}, 1, 'PLANEJADOR {0}', {1}, -46600000, 'F') MATCHING (CODIGO)",
      codigo, -23500000 - (codigo - 8470) * 9000);
}
// A stop of itinerary 8470 for the customer of the same code, its window from `janela` to 23:59.
std::string ParadaCalculo(int codigo, int posicao, const char* tipo, const char* janela) {
  // The stop takes its coordinates from the CLIENTES row through INSERT ... SELECT. If that
  // customer does not exist, the SELECT yields no row and the statement inserts nothing without an
  // error, so ClienteCalculo must run first for the same code. The stop code, the customer code
  // and the number in its description are one value, which lets the expected orders below be read
  // as customer codes.
  return fmt::format(
      "INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, DESCRICAO, TIPO_PONTO, "
      "CODIGOCLIENTE, LATITUDE, LONGITUDE, ENDERECO, CIDADE_ESTADO, JANELA_INICIO, JANELA_TERMINO, PERMANENCIA, COR) "
      "SELECT {0}, 8470, {1}, 'PARADA {0}', '{2}', {0}, C.LATITUDE, C.LONGITUDE, 'RUA {0}', 'SANTOS - SP', "
      "TIMESTAMP '2026-02-10 {3}:00', TIMESTAMP '2026-02-10 23:59:00', 0, 'green' FROM CLIENTES C "
      "WHERE C.CODIGO = {0}",
      codigo, posicao, tipo, janela);
}

// Operation 8410 has no routing templates and two itinerary periods; vehicle 8410 of the
// demonstration group runs in it, with one saved one-day itinerary of two stops.
class RoteirizadorTela : public NucleoPrograma {
protected:
  const char* Nome() const override { return "cli_roteirizador_tela"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    // The INSERT ... SELECT adds one permission for each matching profile row, and NOT EXISTS
    // keeps a second run from adding duplicates. It grants user type 2 the profile with TAG 28,
    // which is needed once per database, whereas the rows of Semear are written again for each
    // test.
    Executar(
        "INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) SELECT 2, P.CODIGO FROM PERFIL P "
        "WHERE P.TAG = 28 AND P.TIPOMENU = 'T' AND NOT EXISTS (SELECT 1 FROM PERMISSOES X "
        "WHERE X.CODIGOTIPOUSUARIO = 2 AND X.CODIGOPERFIL = P.CODIGO)");
  }
  // The suite's rows, written again before each test (the saving test adds itineraries).
  void Semear() {
    // Order matters here: rows that others refer to come first, and what a saved itinerary owns is
    // deleted before the itinerary itself. Codes 8410 and 8470 survive the clean-up; other
    // itineraries of vehicle 8410 go. UPDATE OR INSERT touches just the columns it lists, so a
    // column that a test changes and that must return has to be listed here. The last block caches
    // 12 ordered pairs: 8470 to 8471 costs 1, but 8471 to 8470 costs 6, because the short distance
    // holds for destination = origin + 1.
    for (const auto& s : std::vector<std::string>{
             "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
             "VALUES (8410, 2, 1) MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) "
             "VALUES (8410, 'OPERACAO PLANEJADOR', 1, 'F') MATCHING (CODIGO)",
             "UPDATE OPERACOES SET NIVELREFGOOGLE = 7, NIVELCIRCULOGOOGLE = 3 WHERE CODIGO = 8410",
             "UPDATE OR INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
             "CONSUMOMEDIO, VELOCIDADEMEDIA, APAGADO) VALUES (8410, 'PLANEJADO', 'PLN8410', 1, 1, 'P84', 8, 60, 'F') "
             "MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
             "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES (8410, 1, 8410, NULL, 8410) MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, "
             "APAGADO) VALUES (8410, 'MANHA PLANEJADOR', TIMESTAMP '1899-12-30 06:45:00', 1, 8410, 'A', 'F') "
             "MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, "
             "APAGADO) VALUES (8411, 'TARDE PLANEJADOR', TIMESTAMP '1899-12-30 13:00:00', 1, 8410, 'A', 'F') "
             "MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, "
             "APAGADO) VALUES (8412, 'ENTREGA PLANEJADOR', TIMESTAMP '1899-12-30 05:00:00', 1, 8410, 'P', 'F') "
             "MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, APELIDO, ROTEIRIZADO, CODIGOVEICULO, "
             "CODIGOOPERACAO, TIPO_ITINERARIO, DATA, DATAHORA_INICIO, CODIGOPERIODO, TIPO_PONTOPARTIDA, "
             "TIPO_PONTOCHEGADA, APAGADO) VALUES (8410, 'ROTA GUARDADA', 'GUARD', 'T', 8410, 8410, 'S', "
             "DATE '2026-01-05', TIMESTAMP '2026-01-05 09:15:00', 8411, 'C', 'E', 'F') MATCHING (CODIGO)",
             "UPDATE VEICULOS_ITINERARIOS SET DIA_SEMANA = 3 WHERE CODIGO = 8410",
             "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, "
             "DESCRICAO, CODIGOCLIENTE, TIPO_PONTO, COR, PERMANENCIA, DATAHORA_CHEGADA) VALUES (8410, 8410, 0, "
             "'CLIENTE PARTIDA', 1, 'O', 'start', 0.03125, TIMESTAMP '2026-01-07 09:15:00') "
             "MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, "
             "DESCRICAO, TIPO_PONTO, COR, PERMANENCIA) VALUES (8411, 8410, 1, 'SAO PAULO', 'D', 'end', 0.375) "
             "MATCHING (CODIGO)",
             "DELETE FROM VEICULOS_ITINERARIOS_TABELA WHERE CODIGOVEICULOITINERARIO IN (SELECT CODIGO FROM "
             "VEICULOS_ITINERARIOS WHERE CODIGOVEICULO = 8410 AND CODIGO <> 8410)",
             "DELETE FROM VEICULOS_ITINERARIOS_CONFIG WHERE CODIGOVEICULOITINERARIO IN (SELECT CODIGO FROM "
             "VEICULOS_ITINERARIOS WHERE CODIGOVEICULO = 8410 AND CODIGO <> 8410)",
             "DELETE FROM VEICULOS_ITINERARIOS_CLIENTES WHERE CODIGOVEICULOITINERARIO IN (SELECT CODIGO FROM "
             "VEICULOS_ITINERARIOS WHERE CODIGOVEICULO = 8410 AND CODIGO <> 8410)",
             "DELETE FROM VEICULOS_ITINERARIOS WHERE CODIGOVEICULO = 8410 AND CODIGO NOT IN (8410, 8470)",
             // Itinerary 8470: start 8470, stops listed 8472 then 8471, arrival 8473; every pair cached,
             // 1 km along 8470, 8471, 8472, 8473 and 6 km otherwise, 10 minutes each. 8472 opens at
             // 08:35, so the vehicle leaving at 08:00 waits there.
             // Customers of operation 8410's type 8410, for the "Clientes" tab.
             "UPDATE OR INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (8410, "
             "'TIPO PLANEJADOR', 1, 'F') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, CODIGOTIPOCLIENTES, CODIGOOPERACOES) VALUES "
             "(8410, 8410, 8410) MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, ENDERECO, NUMERO, "
             "CIDADE, UF, RAIO, LATITUDE, LONGITUDE, APAGADO) VALUES (8480, 1, 8410, 'CLIENTE PLANO 1', 'RUA A', 10, "
             "'Campinas', 'sp', 120, -22900000, -47060000, 'F') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, DESCRICAO, LATITUDE, "
             "LONGITUDE, APAGADO) VALUES (8481, 1, 8410, 'CLIENTE PLANO 2', -22910000, -47070000, 'F') "
             "MATCHING (CODIGO)",
             // Route 8410 with both customers visited on Tuesdays in the morning period; route 8411 with
             // a customer the itinerary already has.
             "UPDATE OR INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) "
             "VALUES (8410, 'TERCAS', 1, 8410, 'F') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO PERIODOS_VISITA_AGENDA (CODIGO, CODIGOPERIODOVISITA, CODIGOPERIODO, DOMINGO, "
             "SEGUNDA, TERCA, QUARTA, QUINTA, SEXTA, SABADO, APAGADO) VALUES (8410, 8410, 8410, 'F', 'F', 'T', 'F', "
             "'F', 'F', 'F', 'F') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO ROTEIROS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES "
             "(8410, 'ROTA PLANEJADOR', 1, 8410, 'F') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO ROTEIROS (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES "
             "(8411, 'ROTA CHEIA', 1, 8410, 'F') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO ROTEIROS_CLIENTES (CODIGO, CODIGOROTEIRO, CODIGOCLIENTE, CODIGOPERIODOVISITA, "
             "APAGADO) VALUES (8410, 8410, 8480, 8410, 'F') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO ROTEIROS_CLIENTES (CODIGO, CODIGOROTEIRO, CODIGOCLIENTE, CODIGOPERIODOVISITA, "
             "APAGADO) VALUES (8411, 8410, 8481, 8410, 'F') MATCHING (CODIGO)",
             // The second customer is delivered on Tuesdays in the delivery period 05:00-07:30: the first
             // pattern row due that day (8412) names it, a later one (8413) is not read.
             "UPDATE PERIODOS SET FIM = TIMESTAMP '1899-12-30 07:30:00' WHERE CODIGO = 8412",
             "UPDATE OR INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) "
             "VALUES (8411, 'ENTREGAS TERCA', 1, 8410, 'F') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO PERIODOS_VISITA_AGENDA (CODIGO, CODIGOPERIODOVISITA, CODIGOPERIODO, DOMINGO, "
             "SEGUNDA, TERCA, QUARTA, QUINTA, SEXTA, SABADO, APAGADO) VALUES (8411, 8411, 8411, 'T', 'T', 'F', 'T', "
             "'T', 'T', 'T', 'F') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO PERIODOS_VISITA_AGENDA (CODIGO, CODIGOPERIODOVISITA, CODIGOPERIODO, DOMINGO, "
             "SEGUNDA, TERCA, QUARTA, QUINTA, SEXTA, SABADO, APAGADO) VALUES (8412, 8411, 8412, 'F', 'F', 'T', 'F', "
             "'F', 'F', 'F', 'F') MATCHING (CODIGO)",
             "UPDATE OR INSERT INTO PERIODOS_VISITA_AGENDA (CODIGO, CODIGOPERIODOVISITA, CODIGOPERIODO, DOMINGO, "
             "SEGUNDA, TERCA, QUARTA, QUINTA, SEXTA, SABADO, APAGADO) VALUES (8413, 8411, 8411, 'F', 'F', 'T', 'F', "
             "'F', 'F', 'F', 'F') MATCHING (CODIGO)",
             "UPDATE ROTEIROS_CLIENTES SET CODIGOPERIODOENTREGA = 8411 WHERE CODIGO = 8411",
             "UPDATE OR INSERT INTO ROTEIROS_CLIENTES (CODIGO, CODIGOROTEIRO, CODIGOCLIENTE, CODIGOPERIODOVISITA, "
             "APAGADO) VALUES (8412, 8411, 8470, 8410, 'F') MATCHING (CODIGO)",
             ClienteCalculo(8470),
             ClienteCalculo(8471),
             ClienteCalculo(8472),
             ClienteCalculo(8473),
             "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, ROTEIRIZADO, CODIGOVEICULO, "
             "CODIGOOPERACAO, TIPO_ITINERARIO, DATA, DATAHORA_INICIO, CODIGOPERIODO, TIPO_PONTOPARTIDA, "
             "TIPO_PONTOCHEGADA, APAGADO) VALUES (8470, 'ROTA CALCULADA', 'F', 8410, 8410, 'D', DATE '2026-02-10', "
             "TIMESTAMP '2026-02-10 08:00:00', 8410, 'C', 'C', 'F') MATCHING (CODIGO)",
             "DELETE FROM VEICULOS_ITINERARIOS_INST WHERE CODIGOCLIENTEITINERARIO IN (SELECT CODIGO FROM "
             "VEICULOS_ITINERARIOS_CLIENTES WHERE CODIGOVEICULOITINERARIO = 8470)",
             "DELETE FROM VEICULOS_ITINERARIOS_CLIENTES WHERE CODIGOVEICULOITINERARIO = 8470",
             "DELETE FROM VEICULOS_ITINERARIOS_CONFIG WHERE CODIGOVEICULOITINERARIO = 8470",
             "DELETE FROM VEICULOS_ITINERARIOS_TABELA WHERE CODIGOVEICULOITINERARIO = 8470",
             ParadaCalculo(8470, 0, "O", "00:00"),
             ParadaCalculo(8472, 1, "S", "08:35"),
             ParadaCalculo(8471, 2, "S", "00:00"),
             ParadaCalculo(8473, 3, "D", "00:00"),
             "EXECUTE BLOCK AS DECLARE I INTEGER; DECLARE J INTEGER; BEGIN "
             "DELETE FROM ROTERIZACAO_DISTANCIA WHERE CODIGO_ORIGEM BETWEEN 8470 AND 8473; "
             "I = 8470; WHILE (I <= 8473) DO BEGIN J = 8470; WHILE (J <= 8473) DO BEGIN "
             "IF (I <> J) THEN INSERT INTO ROTERIZACAO_DISTANCIA (CODIGO, CODIGO_ORIGEM, TIPO_ORIGEM, CODIGO_DESTINO, "
             "TIPO_DESTINO, DISTANCIA, TEMPO) VALUES (NEXT VALUE FOR GEN_ROTERIZACAO_DISTANCIA, :I, 'C', :J, 'C', "
             "IIF(:J = :I + 1, 1, 6), 600); J = J + 1; END I = I + 1; END END",
         })
      Executar(s);
  }
  void SetUp() override {
    // The base setup runs first because Semear needs its database. An ASSERT that fails in the
    // base method leaves just that method, so HasFatalFailure has to be asked here; otherwise
    // seeding would go on over a broken setup. The rows are in place before the session starts as
    // OPERADOR.
    NucleoPrograma::SetUp();
    if (HasFatalFailure()) return;
    Semear();
    ASSERT_TRUE(Iniciar("OPERADOR"));
  }

  // The planner as the itinerary list opens it, loaded.
  std::unique_ptr<TfrmRoteirizador> Abrir(int codigo, bool clonar = false, bool comModulo = false) {
    // The caller owns the returned planner. Codigo, Valores and the mode are set before
    // CarregarDados, which reads them: code 0 opens in mode 0 as a new itinerary, another code in
    // mode 1. With comModulo false the planner gets a null data module; the tests that open the
    // map or the calculation window pass true.
    auto r = std::make_unique<TfrmRoteirizador>(nullptr, comModulo ? programa.DM.get() : nullptr);
    r->Codigo = codigo;
    r->Valores = {8410, 8410, "P84 - PLN8410", "OPERACAO PLANEJADOR", clonar};
    r->SetModo(codigo != 0 ? 1 : 0);
    r->CarregarDados();
    return r;
  }
  // The start and the arrival chosen as localities.
  static void DefinirPontos(TfrmRoteirizador& r) {
    // Fills just the descriptions of the first and last rows, which is what the save check looks
    // at for a defined start and arrival. Each row is edited and posted on its own, and the cursor
    // is left on the arrival. The table must already hold its two rows.
    auto& p = r.Paradas();
    p.Primeiro();
    p.Editar();
    p.DefinirValor("DESCRICAO", "CAMPINAS");
    p.Gravar();
    p.Ultimo();
    p.Editar();
    p.DefinirValor("DESCRICAO", "SANTOS");
    p.Gravar();
  }
};

// Follows one new itinerary from its defaults through a refused save, an accepted save and the
// stored rows, then tries the same description from a second planner. The steps depend on one
// another: the duplicate check needs the itinerary saved in the middle.
TEST_F(RoteirizadorTela, NovoItinerarioAbreComPadroesEGravaConfiguracaoEFaixas) {
  auto r = Abrir(0);
  EXPECT_EQ(r->cbxTipoItinerario->currentText().toStdString(), "1 Dia");
  // The expected values come from the seed: period 8410 starts at 06:45 and is the one chosen.
  // Operation 8410 has three periods, but 8412 has TIPOPERIODO 'P' instead of 'A', so the combo
  // offers two.
  EXPECT_EQ(r->cbxPeriodo1Dia->currentText().toStdString(), "MANHA PLANEJADOR");
  EXPECT_EQ(r->cbxPeriodo1Dia->count(), 2) << "only the itinerary periods are offered";
  EXPECT_EQ(r->edt1DiaHoraInicio->text().toStdString(), "06:45");
  EXPECT_EQ(r->edtData->date(), QDate::currentDate());
  EXPECT_EQ(r->edtPadraoCalibragem->text().toStdString(), "CUSTOMIZADO");
  EXPECT_TRUE(r->edtPontoPartida->isHidden());
  EXPECT_TRUE(r->windowTitle().endsWith("do Veículo P84 - PLN8410"));
  // An ASSERT, because the next lines move to the first and last rows and read them. A new
  // itinerary already holds its start at position 0 and its arrival at position 1, both still
  // without a description.
  ASSERT_EQ(r->Paradas().QuantidadeRegistros(), 2);
  r->Paradas().Primeiro();
  EXPECT_EQ(r->Paradas().ValorCampo("POSICAO").ComoInteiro(), 0);
  EXPECT_EQ(r->Paradas().ValorCampo("ROTEIRIZADO").ComoTexto(), "F");
  r->Paradas().Ultimo();
  EXPECT_EQ(r->Paradas().ValorCampo("POSICAO").ComoInteiro(), 1);
  EXPECT_EQ(r->Velocidades().QuantidadeRegistros(), 5);

  // Without a start and an arrival nothing is saved.
  r->edtDescricao->setText("ROTA CENTRO");
  {
    // The responder lives just inside this block, so it answers and records the message of this
    // save alone. Aguardar lets the event loop run until a text arrives, and value(0) gives an
    // empty string instead of crashing if none came.
    TRespondedor m;
    r->actGravarExecute();
    ASSERT_TRUE(Aguardar([&] { return !m.Textos().isEmpty(); }));
    EXPECT_EQ(m.Textos().value(0).toStdString(), "É necessário definir o ponto de partida.");
  }
  // Itinerary 8470 is left out of the count, so the seeded 8410 is the one row expected. A result
  // of 2 would mean that the refused save had written something.
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ITINERARIOS WHERE CODIGOVEICULO = 8410 AND CODIGO <> 8470"), "1");

  DefinirPontos(*r);
  r->show();
  // The picture is for looking at and nothing is asserted on it. If the folder does not exist,
  // save returns false and the test goes on.
  r->grab().save("/tmp/plan84/roteirizador_novo.png");
  r->actGravarExecute();
  ASSERT_TRUE(r->Salvou);
  // Codigo was 0 when the planner opened; the save replaces it with the code of the new row. The
  // queries below use that code, hence the ASSERT that it is positive.
  const int codigo = r->Codigo;
  ASSERT_GT(codigo, 0);
  // The SQL arrives as a run-time pointer, which fmt's compile-time format check does not accept,
  // so it is wrapped in fmt::runtime. The placeholder in each query is replaced by the new
  // itinerary's code.
  const auto sel = [&](const char* sql) { return Texto(fmt::format(fmt::runtime(sql), codigo)); };
  // Several columns are joined into one text so that a single query checks them all. D is the
  // one-day kind, T the use of the real distance, 8410 the period, EE a locality at both ends, and
  // the last 8410 the operation. A NULL in any of them would make the whole text NULL and fail the
  // comparison.
  EXPECT_EQ(sel("SELECT DESCRICAO || '/' || TIPO_ITINERARIO || '/' || USAR_DISTANCIAREAL || '/' || CODIGOPERIODO "
                "|| '/' || TIPO_PONTOPARTIDA || TIPO_PONTOCHEGADA || '/' || CODIGOOPERACAO FROM VEICULOS_ITINERARIOS "
                "WHERE CODIGO = {}"),
            "ROTA CENTRO/D/T/8410/EE/8410");
  // The start is checked as minutes of the day, free of the date it is stored with: the period's
  // 06:45 is 6 * 60 + 45 = 405.
  EXPECT_EQ(sel("SELECT EXTRACT(HOUR FROM DATAHORA_INICIO) * 60 + EXTRACT(MINUTE FROM DATAHORA_INICIO) FROM "
                "VEICULOS_ITINERARIOS WHERE CODIGO = {}"),
            "405");
  // LIST itself promises no order, so the rows are sorted in the inner query. The positions are
  // shown beside the descriptions, so a wrong number and a wrong sequence both fail.
  EXPECT_EQ(sel("SELECT LIST(DESCRICAO || ':' || POSICAO, ',') FROM (SELECT DESCRICAO, POSICAO FROM "
                "VEICULOS_ITINERARIOS_CLIENTES WHERE CODIGOVEICULOITINERARIO = {} ORDER BY POSICAO)"),
            "CAMPINAS:0,SANTOS:1");
  // Durations are stored as fractions of a day, so multiplying by 1440 gives minutes, and ROUND
  // removes the floating-point remainder. The text reads: driving from 7:00 until hour 20, a
  // default stay of 15 minutes, at most 30 minutes of waiting, 5 of tolerance, 3 children and 2
  // nodes searched. These are the defaults for an operation without a template; the driving hours
  // return in the refusal test for road itineraries.
  EXPECT_EQ(
      sel("SELECT EXTRACT(HOUR FROM HORA_INICIO_DESLOCAMENTO) || ':' || EXTRACT(MINUTE FROM "
          "HORA_INICIO_DESLOCAMENTO) || '/' || EXTRACT(HOUR FROM HORA_TERMINO_DESLOCAMENTO) || '/' || ROUND(TEMPO_PERMANENCIA_DEFAULT * 1440) || '/' || "
          "ROUND(TEMPO_MAXIMO_ESPERA * 1440) || '/' || ROUND(TEMPO_TOLERANCIA * 1440) || '/' || "
          "MAX_FILHOS_PESQUISADOS || '/' || MAX_NOS_PESQUISADOS FROM VEICULOS_ITINERARIOS_CONFIG WHERE "
          "CODIGOVEICULOITINERARIO = {}"),
      "7:0/20/15/30/5/3/2");
  // The five speed bands that the screen loaded are stored with the itinerary. Sorting by
  // distance, not by description, keeps "5-10 Km" ahead of "10-15 Km".
  EXPECT_EQ(sel("SELECT LIST(DESCRICAO, ',') FROM (SELECT DESCRICAO FROM VEICULOS_ITINERARIOS_TABELA WHERE "
                "CODIGOVEICULOITINERARIO = {} ORDER BY DISTANCIA_PERCORRIDA)"),
            "0-5 Km,5-10 Km,10-15 Km,15-20 Km,+20 Km");

  // The same description for this vehicle and operation again.
  auto outra = Abrir(0);
  // This second planner also gets its start and arrival, so the repeated description is the one
  // thing left that can stop the save. Without the points, the message about the start would come
  // first.
  outra->edtDescricao->setText("ROTA CENTRO");
  DefinirPontos(*outra);
  {
    TRespondedor m;
    outra->actGravarExecute();
    ASSERT_TRUE(Aguardar([&] { return !m.Textos().isEmpty(); }));
    EXPECT_EQ(m.Textos().value(0).toStdString(),
              "Já existe um cadastro com a \"Descrição\" informada! Por favor use uma descrição diferente.");
  }
  EXPECT_FALSE(outra->Salvou);
  EXPECT_EQ(Texto("SELECT COUNT(*) FROM VEICULOS_ITINERARIOS WHERE CODIGOVEICULO = 8410 AND DESCRICAO = 'ROTA CENTRO'"),
            "1");
}

// Each expected value is tied to a seeded column of itinerary 8410, which was chosen so that the
// stored value differs from what a default would give.
TEST_F(RoteirizadorTela, ItinerarioSalvoAbreComTipoPontosEPeriodo) {
  auto r = Abrir(8410);
  EXPECT_EQ(r->cbxTipoItinerario->currentText().toStdString(), "Semanal");
  // The weekday comes from DIA_SEMANA = 3, counted from Sunday as 0, which gives Wednesday. The
  // stored DATA, 2026-01-05, is a Monday, so a weekday derived from the date would fail here.
  EXPECT_EQ(r->cbxDiaSemana->currentText().toStdString(), "Quarta");
  EXPECT_EQ(r->cbxPeriodoSemanal->currentText().toStdString(), "TARDE PLANEJADOR");
  // The stored start wins over the period: "TARDE PLANEJADOR" begins at 13:00, yet the edit shows
  // the 09:15 of DATAHORA_INICIO.
  EXPECT_EQ(r->edtSemanaHoraInicio->text().toStdString(), "09:15");
  EXPECT_EQ(r->edtDescricao->text().toStdString(), "ROTA GUARDADA");
  EXPECT_EQ(r->DescricaoItinerario(), "ROTA GUARDADA");
  // The stored point types choose the combo entries: 'C' at the start gives index 1, a customer,
  // and 'E' at the arrival gives index 0, a locality.
  EXPECT_EQ(r->cbxTipoPartida->currentIndex(), 1);
  EXPECT_EQ(r->edtPontoPartida->text().toStdString(), "CLIENTE PARTIDA");
  EXPECT_EQ(r->cbxTipoChegada->currentIndex(), 0);
  ASSERT_EQ(r->Paradas().QuantidadeRegistros(), 2);
  r->Paradas().Primeiro();
  // The stay is a fraction of a day: 0.03125 * 1440 = 45 minutes, shown with minutes and seconds
  // because it is under an hour. The arrival's 0.375 * 24 = 9 hours is shown with hours and
  // minutes.
  EXPECT_EQ(r->Paradas().ValorCampo("PERMANENCIA_HORA").ComoTexto(), "45m00s");
  // Routed and weekly: the weekday's first letters and the time.
  EXPECT_EQ(r->Paradas().ValorCampo("CHEGADA").ComoTexto(), "QUA - 09h15m");
  r->Paradas().Ultimo();
  EXPECT_EQ(r->Paradas().ValorCampo("PERMANENCIA_HORA").ComoTexto(), "09h00m");
  EXPECT_EQ(r->Paradas().ValorCampo("CHEGADA").ComoTexto(), "") << "no planned arrival";
  // The operation has no templates: the saved itinerary gets the default settings and bands.
  EXPECT_EQ(r->Configuracao().QuantidadeRegistros(), 1);
  EXPECT_EQ(r->Velocidades().QuantidadeRegistros(), 5);
  EXPECT_EQ(r->TipoItinerario(), 1);
  EXPECT_EQ(r->CodigoOperacao(), 8410);
}

TEST_F(RoteirizadorTela, ListaAbreOPlanejadorPelaFabrica) {
  cliente::RegistrarTelasItinerarios();
  // The registration has to run before this, because the factory finds the class by its name. The
  // object is then checked twice: as the planner class itself, and as the IPlanejadorRota
  // interface, which is reached by a cast from the base form.
  ASSERT_TRUE(cliente::TfrmFormSkinMDI::ClasseRegistrada("TfrmRoteirizador"));
  std::unique_ptr<cliente::TfrmFormSkin> f(cliente::TfrmFormSkinMDI::Criar("TfrmRoteirizador", nullptr));
  EXPECT_NE(dynamic_cast<TfrmRoteirizador*>(f.get()), nullptr);
  EXPECT_NE(dynamic_cast<cliente::roteirizacao::IPlanejadorRota*>(f.get()), nullptr);
}

}  // namespace

namespace {

TEST_F(RoteirizadorTela, CloneGravadoNaHoraECanceladoSome) {
  // A snapshot of the source itinerary, compared with the same query at the end. It holds the
  // description, the routed flag and the number of settings rows, so a clone that blanks, resets
  // or fills the source instead of its copy is noticed.
  const std::string antes = Texto(
      "SELECT DESCRICAO || '/' || ROTEIRIZADO || '/' || (SELECT COUNT(*) FROM VEICULOS_ITINERARIOS_CONFIG C WHERE "
      "C.CODIGOVEICULOITINERARIO = 8410) FROM VEICULOS_ITINERARIOS WHERE CODIGO = 8410");
  auto r = Abrir(8410, true);
  // The planner was opened with code 8410 but now holds another one: loading with clonar already
  // wrote the copy to the database, before anyone pressed save. This is why cancelling has to
  // remove it again.
  const int copia = r->Codigo;
  ASSERT_GT(copia, 0);
  ASSERT_NE(copia, 8410);
  EXPECT_EQ(r->edtDescricao->text().toStdString(), "");
  const auto sel = [&](const char* sql) { return Texto(fmt::format(fmt::runtime(sql), copia)); };
  // COALESCE is needed because the copy's description may be NULL, and NULL joined to a text makes
  // the whole result NULL. The expected "/F/S/F" reads: no description, not routed although the
  // source is 'T', still weekly, and not deleted.
  EXPECT_EQ(sel("SELECT COALESCE(DESCRICAO, '') || '/' || ROTEIRIZADO || '/' || TIPO_ITINERARIO || '/' || APAGADO "
                "FROM VEICULOS_ITINERARIOS WHERE CODIGO = {}"),
            "/F/S/F");
  EXPECT_EQ(sel("SELECT LIST(DESCRICAO || ':' || ROTEIRIZADO, ',') FROM (SELECT DESCRICAO, ROTEIRIZADO FROM "
                "VEICULOS_ITINERARIOS_CLIENTES WHERE CODIGOVEICULOITINERARIO = {} ORDER BY POSICAO)"),
            "CLIENTE PARTIDA:F,SAO PAULO:F");
  // The placeholder is written {0} because the same code is used twice. RDB$DATABASE is Firebird's
  // one-row table, used here to return the two counts in a single row: one settings row and five
  // speed bands.
  EXPECT_EQ(sel("SELECT (SELECT COUNT(*) FROM VEICULOS_ITINERARIOS_CONFIG WHERE CODIGOVEICULOITINERARIO = {0}) || '/' "
                "|| (SELECT COUNT(*) FROM VEICULOS_ITINERARIOS_TABELA WHERE CODIGOVEICULOITINERARIO = {0}) FROM "
                "RDB$DATABASE"),
            "1/5");
  {
    // Whatever the screen asks on leaving is answered; the copy must be gone either way.
    TRespondedor m({"&Sim"});
    r->actCancelar->trigger();
  }
  // The copy is marked as deleted, not erased: its row can still be read and has APAGADO = 'T'. A
  // test that counted rows without this column would still see the cancelled copy.
  EXPECT_EQ(sel("SELECT APAGADO FROM VEICULOS_ITINERARIOS WHERE CODIGO = {}"), "T");
  EXPECT_EQ(Texto("SELECT DESCRICAO || '/' || ROTEIRIZADO || '/' || (SELECT COUNT(*) FROM VEICULOS_ITINERARIOS_CONFIG "
                  "C WHERE C.CODIGOVEICULOITINERARIO = 8410) FROM VEICULOS_ITINERARIOS WHERE CODIGO = 8410"),
            antes)
      << "the source is unchanged";
}

}  // namespace

namespace {

// The stop rows as "DESCRICAO:POSICAO" in the table's order.
std::string Ordem(tabelas::Tabela& p) {
  // Walks the table from the first row to the end and leaves the cursor there. A test that needs a
  // certain row afterwards has to call Localizar, Primeiro or Ultimo again before it reads a field
  // or presses a button that acts on the current row.
  std::string r;
  for (p.Primeiro(); !p.Eof(); p.Proximo())
    r += (r.empty() ? "" : ",") + p.ValorCampo("DESCRICAO").ComoTexto() + ":" + p.ValorCampo("POSICAO").ComoTexto();
  return r;
}

// The calculation and the map are modal windows that open during one click on "Calcular". Both
// watchers therefore have to exist before the click, and what they see is kept in local variables
// and checked after the click has returned.
TEST_F(RoteirizadorTela, CalcularOrdenaPeloCacheInsereEsperaEMostraOMapa) {
  auto r = Abrir(8470, false, true);
  ASSERT_NE(r->frmRoteirizadorMapa, nullptr) << "the map screen is made at loading";
  EXPECT_EQ(r->frmRoteirizadorMapa->NivelReferencias, 7) << "the operation's zoom levels";
  EXPECT_EQ(r->frmRoteirizadorMapa->NivelCirculoReferencias, 3);
  EXPECT_EQ(r->frmRoteirizadorMapa->VelocidadeMedia, 60) << "the vehicle is read";
  EXPECT_EQ(r->Itinerario().ValorCampo("VELOCIDADE_MEDIA").ComoInteiro(), 60);
  // The stored order is the costly one: 8470, 8472, 8471, 8473 uses three legs of 6 km, 18 km in
  // all. Along 8470, 8471, 8472, 8473 it is three legs of 1 km, so a search that works has to
  // change the order.
  EXPECT_EQ(Ordem(r->Paradas()), "PARADA 8470:0,PARADA 8472:1,PARADA 8471:2,PARADA 8473:3");
  std::string rota, tituloMapa, ordemNoMapa;
  double partida = 0;
  // Starts as true, the opposite of what is expected, so the check below also fails if the map's
  // handler never runs.
  bool descanso = true;
  TVigiaModal<cliente::TfrmRoteirizadorCalculo> calculo(
      [&](cliente::TfrmRoteirizadorCalculo& c) { c.btnIniciar->click(); });
  // The wait the screen shows while the new order goes to the map (read as it hides), gone once
  // the map shows.
  struct TEsperas : QObject {
    QStringList mensagens;
    // The text is read as the wait window hides, when its message has been set. Returning false
    // lets each event go on to its receiver, so the filter watches without changing how the
    // screens behave.
    bool eventFilter(QObject* o, QEvent* e) override {
      if (auto* a = qobject_cast<cliente::TfrmAguarde*>(o); a && e->type() == QEvent::Hide)
        mensagens << a->lblMensagem->text();
      return false;
    }
  } esperas;
  // Installed on the application object, the filter sees the events of all widgets. This is needed
  // because the wait window is created inside the click and cannot be reached beforehand.
  qApp->installEventFilter(&esperas);
  bool aguardeNoMapa = true;
  TVigiaModal<cliente::roteirizacao::TfrmRoteirizadorMapa> mapa([&](cliente::roteirizacao::TfrmRoteirizadorMapa& m) {
    aguardeNoMapa = false;
    // Looks through the top-level windows for a wait window still on show while the map is open.
    // The flag goes to false first and back to true on a hit; its initial true again covers a map
    // that never opened.
    for (auto* w : QApplication::topLevelWidgets())
      if (qobject_cast<cliente::TfrmAguarde*>(w) && w->isVisible()) aguardeNoMapa = true;
    tituloMapa = m.windowTitle().toStdString();
    partida = m.HoraPartida;
    descanso = m.btnCalcularDescanso->isVisible();
    // The order is read while the map is open, which proves that the stops had been renumbered
    // before it was shown and not after it closed. Closing the map then lets the click on
    // "Calcular" return.
    ordemNoMapa = Ordem(r->Paradas());
    m.close();
  });
  {
    TRespondedor caixas;
    r->btnCalcular->click();
    EXPECT_TRUE(caixas.Textos().isEmpty()) << caixas.Textos().join("|").toStdString();
  }
  qApp->removeEventFilter(&esperas);
  EXPECT_EQ(calculo.vezes, 1);
  // An ASSERT, because the title, the departure and the order below are filled in by the map's
  // handler and mean nothing if it did not run.
  ASSERT_EQ(mapa.vezes, 1) << "after the calculation the map shows";
  EXPECT_TRUE(esperas.mensagens.contains("Atualizando mapa")) << esperas.mensagens.join("|").toStdString();
  EXPECT_FALSE(aguardeNoMapa);
  EXPECT_EQ(tituloMapa, "Itinerário » ROTA CALCULADA");
  // Dates are numbers counted in days, so a tolerance of 1e-6 is about a tenth of a second, enough
  // for rounding and far below a minute.
  EXPECT_NEAR(partida, plataforma::CodificarDataHora(2026, 2, 10, 8, 0, 0), 1e-6);
  EXPECT_FALSE(descanso) << "the rest calculation is for road itineraries";
  // The search took the short legs and waited before 8472; the wait point stands at its place.
  EXPECT_EQ(ordemNoMapa, "PARADA 8470:0,PARADA 8471:1,PONTO DE ESPERA 1:2,PARADA 8472:3,PARADA 8473:4");
  // From 08:00, two legs of 10 minutes reach 8472 at about 08:20, before its window opens at
  // 08:35. The wait point is a row of its own, placed just ahead of the stop it waits for; it
  // takes the position and the address of 8472, hence the latitude -23518000. The length of the
  // wait is checked just as more than zero, since it depends on the calculation's settings.
  auto& p = r->Paradas();
  ASSERT_TRUE(p.Localizar("DESCRICAO", {tabelas::Valor("PONTO DE ESPERA 1")}));
  EXPECT_EQ(p.ValorCampo("TIPO_PONTO").ComoTexto(), "DD");
  EXPECT_EQ(p.ValorCampo("COR").ComoTexto(), "pause");
  EXPECT_EQ(p.ValorCampo("RAIO").ComoInteiro(), 100);
  EXPECT_GT(p.ValorCampo("PERMANENCIA").ComoDecimal(), 0.0);
  EXPECT_EQ(p.ValorCampo("LATITUDE").ComoInteiro(), -23500000 - 2 * 9000);
  EXPECT_EQ(p.ValorCampo("ENDERECO").ComoTexto(), "RUA 8472");

  // Saved, the order and the wait point reach the server.
  r->actGravarExecute();
  ASSERT_TRUE(r->Salvou);
  // Read back from the server, so this covers the stored rows and not just the screen's table. The
  // wait point is saved as a stop of type DD and takes part in the numbering, which pushes 8472 to
  // 3 and the arrival to 4.
  EXPECT_EQ(Texto("SELECT LIST(DESCRICAO || ':' || POSICAO || ':' || TIPO_PONTO, ',') FROM (SELECT DESCRICAO, "
                  "POSICAO, TIPO_PONTO FROM VEICULOS_ITINERARIOS_CLIENTES WHERE CODIGOVEICULOITINERARIO = 8470 "
                  "ORDER BY POSICAO)"),
            "PARADA 8470:0:O,PARADA 8471:1:S,PONTO DE ESPERA 1:2:DD,PARADA 8472:3:S,PARADA 8473:4:D");
}

// Tests AplicarRotaCalculada alone, without the search. The text lists the stops in their new
// order as code*minutes, joined by semicolons, where the minutes are the wait before that stop and
// 0 means none.
TEST_F(RoteirizadorTela, TextoDaRotaRenumeraEInsereEsperas) {
  auto r = Abrir(8470);
  auto& p = r->Paradas();
  struct Caso {
    const char* rota;
    bool aplica;
    const char* ordem;
  };
  // In the second case 8471*5 puts a wait at position 1 and moves 8471 to 2; 8472*12 puts another
  // at 3 and moves 8472 to 4, so the arrival ends at 5. The refused texts have an item without its
  // minutes, a code that is no stop, and minutes that are no number. In the first of them three
  // good items come before the bad one, and still no row is renumbered.
  const std::vector<Caso> casos{
      {"8470*0;8471*0;8472*12;8473*0", true,
       "PARADA 8470:0,PARADA 8471:1,PONTO DE ESPERA 1:2,PARADA 8472:3,PARADA 8473:4"},
      {"8470*0;8471*5;8472*12;8473*0", true,
       "PARADA 8470:0,PONTO DE ESPERA 1:1,PARADA 8471:2,PONTO DE ESPERA 2:3,PARADA 8472:4,PARADA 8473:5"},
      // Texts that do not read change nothing.
      {"8470*0;8471*0;8472*0;8473", false, "PARADA 8470:0,PARADA 8472:1,PARADA 8471:2,PARADA 8473:3"},
      {"8470*0;9999*0;8473*0", false, "PARADA 8470:0,PARADA 8472:1,PARADA 8471:2,PARADA 8473:3"},
      {"8470*0;8471*x;8473*0", false, "PARADA 8470:0,PARADA 8472:1,PARADA 8471:2,PARADA 8473:3"},
  };
  for (const auto& c : casos) {
    // All cases share one table, so the changes of the previous one are undone first. The ASSERT
    // on the order then makes sure that each case starts from the loaded rows; otherwise one
    // failure would spoil the results after it.
    p.CancelarAlteracoes();
    ASSERT_EQ(Ordem(p), "PARADA 8470:0,PARADA 8472:1,PARADA 8471:2,PARADA 8473:3");
    EXPECT_EQ(cliente::AplicarRotaCalculada(p, c.rota), c.aplica) << c.rota;
    EXPECT_EQ(Ordem(p), c.ordem) << c.rota;
    // PERMANENCIA is a fraction of a day, so times 1440 it gives the minutes of the text. The
    // first wait point belongs to 8471 in the case with 8471*5 and is 5 minutes long; in the other
    // accepted case it belongs to 8472 and lasts 12.
    if (c.aplica && p.Localizar("DESCRICAO", {tabelas::Valor("PONTO DE ESPERA 1")}))
      EXPECT_NEAR(p.ValorCampo("PERMANENCIA").ComoDecimal() * 1440,
                  std::string(c.rota).find("8471*5") != std::string::npos ? 5 : 12, 1e-6)
          << c.rota;
  }
}

TEST_F(RoteirizadorTela, CalcularEMapaRecusamAntesDeAbrir) {
  struct Caso {
    const char* nome;
    int itinerario;
    int tipo;
    const char* hora;
    bool mapa;
    const char* mensagem;
  };
  // The kind is the index of the combo, with 0 for one day and 2 for road. Code 0 opens a new
  // itinerary with just a start and an arrival, which are also still undefined. Itinerary 8470 has
  // no settings row of its own, so it gets the default driving hours from 07:00 and 06:30 falls
  // outside them. The expected text also fixes which check speaks first.
  const std::vector<Caso> casos{
      {"duas linhas", 0, 0, "08:00", false,
       "É necessário definir pelo menos 2 destinos além do ponto de partida e de chegada"},
      {"rodoviário antes do deslocamento", 8470, 2, "06:30", false,
       "O início do itinerário deve estar dentro do horário de deslocamento."},
      {"rodoviário antes do deslocamento, mapa", 8470, 2, "06:30", true,
       "O início do itinerário deve estar dentro do horário de deslocamento."},
      {"hora vazia, mapa", 8470, 0, "", true, "Preencha a hora de início do itinerário."},
      {"sem partida, mapa", 0, 0, "08:00", true, "É necessário definir o ponto de partida."},
  };
  for (const auto& c : casos) {
    // Each case opens its own planner, so a kind or an hour set by one case cannot reach the next.
    auto r = Abrir(c.itinerario, false, true);
    r->cbxTipoItinerario->setCurrentIndex(c.tipo);
    r->DefinirHoraInicio(c.hora);
    int janelas = 0;
    // If a refusal did not work, a modal window would open and hold the click forever. The two
    // watchers close such a window and count it, so the test fails on the count instead of
    // hanging.
    TVigiaModal<cliente::TfrmRoteirizadorCalculo> calculo([&](cliente::TfrmRoteirizadorCalculo& j) {
      ++janelas;
      j.btnAbortar->click();
    });
    TVigiaModal<cliente::roteirizacao::TfrmRoteirizadorMapa> mapa([&](cliente::roteirizacao::TfrmRoteirizadorMapa& m) {
      ++janelas;
      m.close();
    });
    TRespondedor caixas;
    (c.mapa ? r->btnRoterizar : r->btnCalcular)->click();
    ASSERT_TRUE(Aguardar([&] { return !caixas.Textos().isEmpty(); })) << c.nome;
    EXPECT_EQ(caixas.Textos().value(0).toStdString(), c.mensagem) << c.nome;
    EXPECT_EQ(janelas, 0) << c.nome;
  }
  // The focus goes where the start is defined: for a locality the city once a state is chosen,
  // else the state ("TODOS" lists no city).
  {
    auto r = Abrir(0, false, true);
    r->DefinirHoraInicio("08:00");
    ASSERT_EQ(r->cbxEstadoPartida->itemData(0).toInt(), -1);
    const int sp = r->cbxEstadoPartida->findData(25);
    ASSERT_GT(sp, 0);
    for (const int estado : {sp, 0, -1}) {
      r->cbxEstadoPartida->setCurrentIndex(estado);
      ASSERT_EQ(r->cbxCidadePartida->isEnabled(), estado == sp);
      TRespondedor caixas;
      r->btnRoterizar->click();
      ASSERT_TRUE(Aguardar([&] { return !caixas.Textos().isEmpty(); }));
      EXPECT_EQ(caixas.Textos().value(0).toStdString(), "É necessário definir o ponto de partida.");
      QWidget* esperado = estado == sp ? static_cast<QWidget*>(r->cbxCidadePartida) : r->cbxEstadoPartida;
      // focusWidget of the planner gives the widget that has the focus inside that window, or
      // null, which is why the message tests the pointer before it asks for a name.
      EXPECT_EQ(r->focusWidget(), esperado)
          << "estado " << estado << ": " << (r->focusWidget() ? r->focusWidget()->objectName().toStdString() : "");
    }
  }
  // 07:00, the driving period's start, is accepted on a road itinerary.
  auto r = Abrir(8470, false, true);
  // This is the boundary of the rule refused above: 06:30 lies before the driving hours, while
  // 07:00 itself already counts as inside. The handler also checks that a road itinerary offers
  // the rest calculation, which the one-day itinerary in the calculation test does not.
  r->cbxTipoItinerario->setCurrentIndex(2);
  r->DefinirHoraInicio("07:00");
  bool descanso = false;
  TVigiaModal<cliente::roteirizacao::TfrmRoteirizadorMapa> mapa([&](cliente::roteirizacao::TfrmRoteirizadorMapa& m) {
    descanso = m.btnCalcularDescanso->isVisibleTo(&m) && m.ItinerarioRodoviario;
    m.close();
  });
  r->btnRoterizar->click();
  EXPECT_EQ(mapa.vezes, 1);
  EXPECT_TRUE(descanso);
}

}  // namespace

namespace {

// A plain test without the fixture, as the function works on four numbers and needs neither a
// database nor a screen.
TEST(JanelasDeAtendimento, IntercaladasComFimNoDiaSeguinte) {
  // Gives a time as the fraction of a day that the stop windows use: 08:00 becomes 480 / 1440 =
  // 0.3333.
  const auto h = [](int hora, int minuto) { return (hora * 60 + minuto) / 1440.0; };
  struct Caso {
    double i1, t1, i2, t2;
    bool intercaladas;
  };
  // Windows that merely touch do not overlap: 08:00-10:00 and 10:00-12:00 are accepted, while a
  // start at 09:59 is refused. An end earlier than its start means the next day, so 22:00-02:00
  // overlaps 23:00-23:30 in either order of the arguments, but not 03:00-04:00.
  const std::vector<Caso> casos{
      {h(8, 0), h(10, 0), h(9, 59), h(12, 0), true},  {h(8, 0), h(10, 0), h(10, 0), h(12, 0), false},
      {h(22, 0), h(2, 0), h(23, 0), h(23, 30), true}, {h(23, 0), h(23, 30), h(22, 0), h(2, 0), true},
      {h(22, 0), h(2, 0), h(3, 0), h(4, 0), false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(cliente::JanelasIntercaladas(c.i1, c.t1, c.i2, c.t2), c.intercaladas) << c.i1 << "-" << c.t1;
}

TEST_F(RoteirizadorTela, EditarGravaAParadaERecusaJanelaIntercaladaDoMesmoCliente) {
  auto r = Abrir(8470, false, true);
  auto& p = r->Paradas();
  // Stop 8471 stands for the same customer as 8472 (open from 08:35).
  ASSERT_TRUE(p.Localizar("CODIGO", {tabelas::Valor(8471)}));
  // The rule compares stops of the same customer, and the seeded stops all have different ones.
  // Giving stop 8471 the customer 8472 creates the repetition that the editor then has to check
  // against the window 08:35-23:59.
  p.Editar();
  p.DefinirValor("CODIGOCLIENTE", 8472);
  p.Gravar();
  ASSERT_TRUE(p.Localizar("CODIGO", {tabelas::Valor(8471)}));
  std::vector<std::string> vistos;
  int vez = 0;
  // MostrarEditor takes the place of showing the editor, and its return value says whether the
  // user saved. The first pass gives 08:00-09:00, which overlaps the other stop from 08:35, so the
  // editor is shown again. The second gives 07:00-08:35, which ends exactly where the other window
  // begins and is accepted.
  r->MostrarEditor = [&](cliente::roteirizacao::TfrmRoteirizadorParadaEdita& e) {
    vistos.push_back(e.edtDescricao->text().toStdString() + "/" + e.edtJanelaInicio->text().toStdString());
    if (++vez == 1) {
      e.edtJanelaInicio->setText("08:00");
      e.edtJanelaTermino->setText("09:00");
    } else {
      e.edtDescricao->setText("PARADA EDITADA");
      e.edtJanelaInicio->setText("07:00");
      e.edtJanelaTermino->setText("08:35");
      e.edtRaio->setText("250");
    }
    // The result is cleared before the save handler runs, so a 1 can come just from that handler
    // having accepted the fields, as it would when the dialog closes.
    e.setResult(0);
    e.btnSalvarClick();
    return e.result() == 1;
  };
  TRespondedor caixas;
  // The cursor was moved by Localizar, not by a click in the grid, so the buttons are brought up
  // to date with the current row before they are used. A click on a disabled button does nothing.
  r->AtualizarBotoes();
  ASSERT_TRUE(r->btnEditar->isEnabled());
  r->btnEditar->click();
  // Comparing the whole list proves that there was exactly one message, so the second, touching
  // window raised none.
  EXPECT_EQ(caixas.Textos(), QStringList{"Clientes repetidos não podem ter janelas de atedimento intercaladas."});
  // Shown again from the stop's stored values.
  EXPECT_EQ(vistos, (std::vector<std::string>{"PARADA 8471/00:00", "PARADA 8471/00:00"}));
  ASSERT_TRUE(p.Localizar("CODIGO", {tabelas::Valor(8471)}));
  EXPECT_EQ(p.ValorCampo("DESCRICAO").ComoTexto(), "PARADA EDITADA");
  EXPECT_EQ(p.ValorCampo("RAIO").ComoInteiro(), 250);
  // An edited window is a bare time of day: 07:00 gives 420 minutes with no date part, and 08:35
  // gives 515.
  EXPECT_NEAR(p.ValorCampo("JANELA_INICIO").ComoDecimal() * 1440, 7 * 60, 1e-6);
  EXPECT_NEAR(p.ValorCampo("JANELA_TERMINO").ComoDecimal() * 1440, 8 * 60 + 35, 1e-6);
  EXPECT_EQ(p.ValorCampo("LATITUDE").ComoInteiro(), -23500000 - 9000) << "the position goes back unchanged";
  EXPECT_EQ(r->Itinerario().ValorCampo("ROTEIRIZADO").ComoTexto(), "F");

  // Cancelled: nothing changes.
  r->MostrarEditor = [](cliente::roteirizacao::TfrmRoteirizadorParadaEdita& e) {
    e.edtDescricao->setText("NAO GRAVA");
    return false;
  };
  r->AtualizarBotoes();
  r->btnEditar->click();
  ASSERT_TRUE(p.Localizar("CODIGO", {tabelas::Valor(8471)}));
  EXPECT_EQ(p.ValorCampo("DESCRICAO").ComoTexto(), "PARADA EDITADA");
}

TEST_F(RoteirizadorTela, CalibragemGravaAConfiguracaoDoItinerario) {
  auto r = Abrir(8470, false, true);
  // The watcher plays the user: it changes one field, from the default 3 to 5, and saves. It has
  // to exist before btnConfigurar is clicked, because the settings window is modal.
  TVigiaModal<cliente::TfrmItinerarioConfig> dialogo([](cliente::TfrmItinerarioConfig& d) {
    d.edtMaxFilhosPesquisados->setText("5");
    d.btnSalvarClick();
  });
  r->btnConfigurar->click();
  EXPECT_EQ(dialogo.vezes, 1);
  EXPECT_EQ(r->Configuracao().ValorCampo("MAX_FILHOS_PESQUISADOS").ComoInteiro(), 5);
  EXPECT_EQ(r->edtPadraoCalibragem->text().toStdString(), "CUSTOMIZADO");
  // Settings changed by hand belong to the itinerary itself and point to no template of the
  // operation, so the template code is null and the label reads "CUSTOMIZADO".
  EXPECT_TRUE(r->Itinerario().ValorCampo("CODIGOOPERACAOITINERARIOCONFIG").Nulo());
}

}  // namespace

namespace {

// The shown texts of a list's visible column.
std::vector<std::string> Lista(QTableView& g) {
  // Reads what the model displays, row by row, and skips hidden columns. With one visible column
  // there is one entry per row, so the result can be compared with a plain list of names; a second
  // visible column would add its texts in between.
  std::vector<std::string> r;
  auto* m = g.model();
  for (int l = 0; l < m->rowCount(); ++l)
    for (int c = 0; c < m->columnCount(); ++c)
      if (!g.isColumnHidden(c)) r.push_back(m->index(l, c).data().toString().toStdString());
  return r;
}

TEST_F(RoteirizadorTela, LocalidadesFiltradasAdicionadaAntesDaChegadaMovidaERemovida) {
  auto r = Abrir(8470, false, true);
  ASSERT_EQ(r->tcTipos->currentIndex(), 0);
  EXPECT_EQ(r->cmbTipoClientes->itemText(0).toStdString(), "TODOS");
  EXPECT_GE(r->CidadesGrid().QuantidadeRegistros(), 10);
  // Typed with its accent, found by the unaccented name.
  r->EdtFiltroNome->setText("São");
  r->btnFiltrar->click();
  EXPECT_EQ(Lista(*r->grdDisponiveis), (std::vector<std::string>{"São Bernardo do Campo - SP", "São Paulo - SP"}));
  // Choosing a state filters at once, without the button, and the name filter stays in force:
  // "São" together with state 19 finds nothing. After the name is cleared and the filter applied,
  // the same state lists its one city, Rio de Janeiro.
  r->cmbTipoClientes->setCurrentIndex(r->cmbTipoClientes->findData(19));
  EXPECT_TRUE(Lista(*r->grdDisponiveis).empty());
  r->EdtFiltroNome->clear();
  r->btnFiltrar->click();
  EXPECT_EQ(Lista(*r->grdDisponiveis), (std::vector<std::string>{"Rio de Janeiro - RJ"}));
  // A quote in the text is only text.
  r->EdtFiltroNome->setText("O'BRIEN");
  r->btnFiltrar->click();
  EXPECT_TRUE(Lista(*r->grdDisponiveis).empty());
  r->EdtFiltroNome->setText("Campinas");
  r->cmbTipoClientes->setCurrentIndex(0);
  r->btnFiltrar->click();
  ASSERT_EQ(Lista(*r->grdDisponiveis), (std::vector<std::string>{"Campinas - SP"}));

  // "<": the editor on the city; the new stop lands just ahead of the arrival.
  int cidade = -1;
  r->MostrarEditor = [&](cliente::roteirizacao::TfrmRoteirizadorParadaEdita& e) {
    // The city is remembered and checked after the click. ExigirEndereco is expected to be set,
    // because a stop made from a bare city has no address yet. Returning true accepts the stop
    // without running the editor's own save checks.
    cidade = e.CodigoCidade;
    EXPECT_TRUE(e.ExigirEndereco);
    e.edtDescricao->setText("LOCAL NOVO");
    e.edtRaio->setText("80");
    return true;
  };
  ASSERT_TRUE(r->btnSelecionar->isEnabled());
  r->btnSelecionar->click();
  EXPECT_EQ(cidade, 6);
  auto& p = r->Paradas();
  // The new stop takes position 3, which was the arrival's, and the arrival moves to 4. The last
  // row has to stay the arrival, as Ultimo is how the tests reach it.
  EXPECT_EQ(Ordem(p), "PARADA 8470:0,PARADA 8472:1,PARADA 8471:2,LOCAL NOVO:3,PARADA 8473:4");
  ASSERT_TRUE(p.Localizar("DESCRICAO", {tabelas::Valor("LOCAL NOVO")}));
  EXPECT_EQ(p.ValorCampo("COR").ComoTexto(), "blue");
  EXPECT_EQ(p.ValorCampo("TIPO_PONTO").ComoTexto(), "S");
  EXPECT_EQ(p.ValorCampo("RAIO").ComoInteiro(), 80);
  EXPECT_EQ(p.ValorCampo("POSICAO_ROTA").ComoInteiro(), -1);

  // Moved up, then removed; the start and the arrival never move.
  ASSERT_TRUE(p.Localizar("DESCRICAO", {tabelas::Valor("LOCAL NOVO")}));
  // Ordem left the cursor at the end of the table, so the new stop was located again; the buttons
  // then have to be refreshed for it, or btnUp would still have the state of another row.
  r->AtualizarBotoes();
  ASSERT_TRUE(r->btnUp->isEnabled());
  r->btnUp->click();
  EXPECT_EQ(Ordem(p), "PARADA 8470:0,PARADA 8472:1,LOCAL NOVO:2,PARADA 8471:3,PARADA 8473:4");
  ASSERT_TRUE(p.Localizar("DESCRICAO", {tabelas::Valor("LOCAL NOVO")}));
  r->btnRemover->click();
  // Removing a stop closes the gap in the numbering, and the rows are back to the order and
  // positions the test began with.
  EXPECT_EQ(Ordem(p), "PARADA 8470:0,PARADA 8472:1,PARADA 8471:2,PARADA 8473:3");
  EXPECT_EQ(r->Itinerario().ValorCampo("ROTEIRIZADO").ComoTexto(), "F");
  p.Primeiro();
  r->btnRemover->click();
  // MoverParada is called directly, past the state of the buttons, so this tests the method's own
  // refusal to move the first row.
  r->MoverParada(-1);
  EXPECT_EQ(Ordem(p), "PARADA 8470:0,PARADA 8472:1,PARADA 8471:2,PARADA 8473:3") << "the start stays";

  // Four rows: "Subir Posição" only on row 3, "Baixar Posição" only on row 2.
  std::string estados;
  int linha = 0;
  // Puts the state of the three buttons for each row into one text: S for up, B for down, R for
  // remove. The first stop cannot go up because the start is above it, and the last stop cannot go
  // down because the arrival is below, which gives "-BR" and "S-R" between two rows where nothing
  // is allowed.
  for (p.Primeiro(); !p.Eof(); p.Proximo(), ++linha) {
    r->AtualizarBotoes();
    estados += std::string(r->btnUp->isEnabled() ? "S" : "-") + (r->btnDown->isEnabled() ? "B" : "-") +
               (r->btnRemover->isEnabled() ? "R" : "-") + " ";
  }
  EXPECT_EQ(estados, "--- -BR S-R --- ");
}

}  // namespace

namespace {

TEST_F(RoteirizadorTela, ClienteAdicionadoDuasVezesSoComJanelasQueNaoSeIntercalam) {
  auto r = Abrir(8470, false, true);
  r->tcTipos->setCurrentIndex(1);
  EXPECT_EQ(r->cmbTipoClientes->itemText(0).toStdString(), "Todos");
  EXPECT_FALSE(r->btnSelecionar->isEnabled()) << "no search yet";
  r->EdtFiltroNome->setText("CLIENTE PLANO");
  r->btnFiltrar->click();
  // The seed gives customers 8480 and 8481 the type linked to operation 8410, which is what brings
  // them into this tab; the planner's own stops 8470 to 8473 have no such type.
  ASSERT_EQ(Lista(*r->grdDisponiveis), (std::vector<std::string>{"CLIENTE PLANO 1", "CLIENTE PLANO 2"}));
  // A quote is searched as text.
  r->EdtFiltroNome->setText("O'BRIEN");
  r->btnFiltrar->click();
  EXPECT_TRUE(Lista(*r->grdDisponiveis).empty());
  r->EdtFiltroNome->setText("CLIENTE PLANO 1");
  r->btnFiltrar->click();
  ASSERT_EQ(Lista(*r->grdDisponiveis), (std::vector<std::string>{"CLIENTE PLANO 1"}));
  ASSERT_TRUE(r->btnSelecionar->isEnabled());

  // The editor answers with the windows of the queue, in order.
  std::deque<std::pair<QString, QString>> janelas{{"08:00", "10:00"}, {"09:59", "12:00"}, {"10:00", "12:00"}};
  std::vector<std::string> vistos;
  // Each showing of the editor takes the next pair of times from the queue. Returning false once
  // the queue is empty stops the loop of refusals, so a planner that refuses too often fails the
  // test instead of asking without end.
  r->MostrarEditor = [&](cliente::roteirizacao::TfrmRoteirizadorParadaEdita& e) {
    vistos.push_back(e.edtDescricao->text().toStdString() + "|" + e.edtEndereco->text().toStdString() + "|" +
                     e.edtRaio->text().toStdString());
    if (janelas.empty()) return false;
    e.edtJanelaInicio->setText(janelas.front().first);
    e.edtJanelaTermino->setText(janelas.front().second);
    janelas.pop_front();
    return true;
  };
  // The first click adds the customer with 08:00-10:00. No responder exists yet, as no message is
  // expected. The second click offers 09:59-12:00, is refused, and then succeeds with 10:00-12:00,
  // so two clicks show the editor three times.
  r->btnSelecionar->click();
  TRespondedor caixas;
  r->btnSelecionar->click();
  EXPECT_EQ(caixas.Textos(), QStringList{"Esse cliente já existe no itinerário.\rClientes repetidos não podem ter "
                                         "janelas de atedimento intercaladas."});
  EXPECT_TRUE(janelas.empty()) << "the editor came back after the refusal";
  // An ASSERT, because the next line reads the first element. That element shows that the editor
  // opens with the customer's own name, address and radius.
  ASSERT_EQ(vistos.size(), 3u);
  EXPECT_EQ(vistos[0], "CLIENTE PLANO 1|RUA A|120");
  auto& p = r->Paradas();
  EXPECT_EQ(Ordem(p), "PARADA 8470:0,PARADA 8472:1,PARADA 8471:2,CLIENTE PLANO 1:3,CLIENTE PLANO 1:4,PARADA 8473:5");
  std::string janelasGravadas;
  // Picks out the two stops of customer 8480 in table order. The city and state are stored in
  // capitals, from "Campinas" and "sp" to "CAMPINAS - SP". The window starts are rounded to whole
  // minutes, so 08:00 and 10:00 read "480 600".
  for (p.Primeiro(); !p.Eof(); p.Proximo())
    if (p.ValorCampo("CODIGOCLIENTE").ComoInteiro() == 8480) {
      EXPECT_EQ(p.ValorCampo("COR").ComoTexto(), "green");
      EXPECT_EQ(p.ValorCampo("CIDADE_ESTADO").ComoTexto(), "CAMPINAS - SP");
      EXPECT_EQ(p.ValorCampo("LATITUDE").ComoInteiro(), -22900000);
      janelasGravadas += std::to_string(std::lround(p.ValorCampo("JANELA_INICIO").ComoDecimal() * 1440)) + " ";
    }
  EXPECT_EQ(janelasGravadas, "480 600 ");
}

}  // namespace

namespace {

TEST_F(RoteirizadorTela, PeriodoHoraDataETipoSeguemJuntos) {
  auto r = Abrir(8470, false, true);
  EXPECT_EQ(r->edt1DiaHoraInicio->text().toStdString(), "08:00") << "the stored start, not the period's";
  // A weekly period: the one-day combo follows and every start time is the period's start.
  r->cbxTipoItinerario->setCurrentIndex(1);
  r->cbxPeriodoSemanal->setCurrentIndex(r->cbxPeriodoSemanal->findText("TARDE PLANEJADOR"));
  EXPECT_EQ(r->cbxPeriodo1Dia->currentText().toStdString(), "TARDE PLANEJADOR");
  // The three start-time edits belong to different kinds of itinerary but show one value, so a
  // change of period has to reach all of them, including those not in use for the current kind.
  for (auto* e : {r->edt1DiaHoraInicio, r->edtSemanaHoraInicio, r->edtHoraInicio})
    EXPECT_EQ(e->text().toStdString(), "13:00") << e->objectName().toStdString();
  // A time that does not exist.
  {
    TRespondedor caixas;
    r->edtSemanaHoraInicio->setText("25:00");
    // The exit handler is called directly with the edit as its argument, so no focus change is
    // needed. An invalid time is reported once and replaced by 00:00, which leaves a valid time in
    // the edit.
    r->edtHoraInicioExit(r->edtSemanaHoraInicio);
    EXPECT_EQ(caixas.Textos(), QStringList{"Horário de Início é inválido"});
    EXPECT_EQ(r->edtSemanaHoraInicio->text().toStdString(), "00:00");
  }
  // A date: both date edits and the weekday.
  r->AtualizarDataInicio(QDate(2026, 2, 8));
  // 8 February 2026 is a Sunday and the 9th a Monday, so the two calls cover the first entry of
  // the weekday combo and the step to the next one.
  EXPECT_EQ(r->cbxDiaSemana->currentText().toStdString(), "Domingo");
  r->AtualizarDataInicio(QDate(2026, 2, 9));
  EXPECT_EQ(r->cbxDiaSemana->currentText().toStdString(), "Segunda");
  EXPECT_EQ(r->edtDataInicio->date(), QDate(2026, 2, 9));
  // Road itineraries have no area or route tab; back, the tabs come once.
  r->cbxTipoItinerario->setCurrentIndex(2);
  EXPECT_EQ(r->tcTipos->count(), 3);
  r->cbxTipoItinerario->setCurrentIndex(0);
  // Two changes between kinds that both have the full set of tabs: the count has to stay 5. Adding
  // the area and route tabs on every change of kind would give more.
  r->cbxTipoItinerario->setCurrentIndex(1);
  EXPECT_EQ(r->tcTipos->count(), 5);
}

TEST_F(RoteirizadorTela, HoraDeInicioDeItinerarioRoteirizadoDeslocaOsHorarios) {
  auto r = Abrir(8470, false, true);
  auto& it = r->Itinerario();
  // The shift applies to an itinerary that has been calculated, and 8470 is seeded as not routed,
  // so the flag is set by hand. The arrivals and departures below are invented for the same
  // reason.
  it.Editar();
  it.DefinirValor("ROTEIRIZADO", "T");
  auto& p = r->Paradas();
  const double dia = plataforma::CodificarData(2026, 2, 10);
  int i = 0;
  // Stop i arrives at 08:00 plus 10 * i minutes and leaves 5 minutes later. In minutes of the day
  // the arrivals are 480, 490, 500, 510 and the departures 485, 495, 505, 515.
  for (p.Primeiro(); !p.Eof(); p.Proximo(), ++i) {
    p.Editar();
    p.DefinirValor("DATAHORA_CHEGADA", dia + (8 * 60 + 10 * i) / 1440.0);
    p.DefinirValor("DATAHORA_SAIDA", dia + (8 * 60 + 10 * i + 5) / 1440.0);
    p.Gravar();
  }
  // Reads one date column as minutes since the start of 10 February, rounded to whole minutes
  // because the stored values are fractions of a day. It moves the table's cursor to the end.
  const auto minutos = [&](const char* campo) {
    std::string r;
    for (p.Primeiro(); !p.Eof(); p.Proximo())
      r += std::to_string(std::lround((p.ValorCampo(campo).ComoDecimal() - dia) * 1440)) + " ";
    return r;
  };
  // Entered at 08:00, left at 08:30: the first stop leaves at 08:30, the others move 30 minutes.
  QFocusEvent entra(QEvent::FocusIn);
  // The focus events are sent straight to the edit, so the test does not depend on an active
  // window. Entering comes before the change, as the shift is measured from the time the edit had
  // when it was entered.
  QApplication::sendEvent(r->edt1DiaHoraInicio, &entra);
  r->edt1DiaHoraInicio->setText("08:30");
  QFocusEvent sai(QEvent::FocusOut);
  QApplication::sendEvent(r->edt1DiaHoraInicio, &sai);
  EXPECT_EQ(r->edtHoraInicio->text().toStdString(), "08:30");
  // The first stop is treated apart: it leaves at the new start, 510, and not at 485 + 30 = 515,
  // while its arrival stays at 480. For the rest, 495 + 30 = 525 and 490 + 30 = 520, and so on
  // down the list.
  EXPECT_EQ(minutos("DATAHORA_SAIDA"), "510 525 535 545 ");
  EXPECT_EQ(minutos("DATAHORA_CHEGADA"), "480 520 530 540 ");
  // The same time again moves nothing.
  QApplication::sendEvent(r->edt1DiaHoraInicio, &entra);
  // Entering and leaving without a new text gives a difference of zero. A shift that was measured
  // against the old 08:00 again would add another 30 minutes here.
  QApplication::sendEvent(r->edt1DiaHoraInicio, &sai);
  EXPECT_EQ(minutos("DATAHORA_CHEGADA"), "480 520 530 540 ");
}

}  // namespace

namespace {

TEST_F(RoteirizadorTela, PartidaNumaLocalidadePeloEstadoCidadeEEndereco) {
  auto r = Abrir(0, false, true);
  EXPECT_FALSE(r->pnlEnderecoPartida->isHidden());
  EXPECT_FALSE(r->cbxCidadePartida->isEnabled());
  {
    TRespondedor caixas;
    // Called directly, because the city combo is still disabled. Without a city the search stops
    // at its message, and no editor is opened.
    r->btnLocalizarEnderecoClick(false);
    EXPECT_EQ(caixas.Textos(), QStringList{"Escolha a Cidade onde será realizada a pesquisa."});
  }
  // "TODOS" lists no city.
  r->cbxEstadoPartida->setCurrentIndex(0);
  EXPECT_EQ(r->cbxCidadePartida->count(), 0);
  EXPECT_FALSE(r->cbxCidadePartida->isEnabled());
  // The state is found by its data, 25, whose cities include Campinas. findText returns -1 for a
  // missing text, so the two checks that follow mean that Campinas is in the list and Curitiba is
  // not.
  r->cbxEstadoPartida->setCurrentIndex(r->cbxEstadoPartida->findData(25));
  EXPECT_TRUE(r->cbxCidadePartida->isEnabled());
  EXPECT_GE(r->cbxCidadePartida->findText("Campinas"), 0);
  EXPECT_LT(r->cbxCidadePartida->findText("Curitiba"), 0) << "only the state's cities";
  r->cbxCidadePartida->setCurrentIndex(r->cbxCidadePartida->findText("Campinas"));
  // The planner is not shown in this test, so isVisible would be false for all its widgets.
  // isVisibleTo tells whether the button would be visible if the planner were.
  ASSERT_TRUE(r->btnLocalizarEnderecoPartida->isVisibleTo(r.get()));
  // "...": the address pinned through the stop editor on the start row.
  r->MostrarEditor = [](cliente::roteirizacao::TfrmRoteirizadorParadaEdita& e) {
    EXPECT_TRUE(e.ExigirEndereco) << "a start not defined yet needs a searched address";
    EXPECT_EQ(e.CodigoCidade, 6);
    e.edtDescricao->setText("CAMPINAS CENTRO");
    return true;
  };
  r->btnLocalizarEnderecoPartida->click();
  auto& p = r->Paradas();
  p.Primeiro();
  EXPECT_EQ(p.ValorCampo("DESCRICAO").ComoTexto(), "CAMPINAS CENTRO");
  // The editor replaces the place, not the role of the row: it stays the start, with type O and
  // the start colour, and now carries the code of the chosen city.
  EXPECT_EQ(p.ValorCampo("COR").ComoTexto(), "start");
  EXPECT_EQ(p.ValorCampo("TIPO_PONTO").ComoTexto(), "O");
  EXPECT_EQ(p.ValorCampo("CODIGOCIDADE").ComoInteiro(), 6);
  // Another state undoes the start.
  r->cbxEstadoPartida->setCurrentIndex(r->cbxEstadoPartida->findData(19));
  p.Primeiro();
  // Both a null and an empty description count as an undefined start, which is the same state a
  // new itinerary opens with.
  EXPECT_TRUE(p.ValorCampo("DESCRICAO").Nulo() || p.ValorCampo("DESCRICAO").ComoTexto().empty());
  EXPECT_FALSE(r->btnLocalizarEnderecoPartida->isVisibleTo(r.get()));
}

}  // namespace

namespace {

TEST_F(RoteirizadorTela, ChegadaNumClienteEscolhidoOuDeVoltaALocalidade) {
  auto r = Abrir(0, false, true);
  // MostrarEscolha takes the place of showing the customer picker. The handler filters down to one
  // customer and saves through the picker's own code; the result is set to 0 first so that 1
  // proves the save was accepted.
  r->MostrarEscolha = [](cliente::roteirizacao::TfrmNovoClienteReferenciaRota& e) {
    e.EdtFiltroNome->setText("CLIENTE PLANO 1");
    e.Filtrar();
    e.setResult(0);
    e.btnSalvarClick();
    return e.result() == 1;
  };
  // Changing the combo to a customer opens the picker at once, so the handler has to be in place
  // before this line. When it returns, the arrival row already has the customer's code, name and
  // coordinates and is still of type D.
  r->cbxTipoChegada->setCurrentIndex(1);
  EXPECT_TRUE(r->pnlEnderecoChegada->isHidden());
  EXPECT_EQ(r->edtPontoChegada->text().toStdString(), "CLIENTE PLANO 1");
  auto& p = r->Paradas();
  p.Ultimo();
  EXPECT_EQ(p.ValorCampo("CODIGOCLIENTE").ComoInteiro(), 8480);
  EXPECT_EQ(p.ValorCampo("DESCRICAO").ComoTexto(), "CLIENTE PLANO 1");
  EXPECT_EQ(p.ValorCampo("LATITUDE").ComoInteiro(), -22900000);
  EXPECT_EQ(p.ValorCampo("COR").ComoTexto(), "end");
  EXPECT_EQ(p.ValorCampo("TIPO_PONTO").ComoTexto(), "D");
  // Back to a locality: the row is cleared; a cancelled pick comes back to "Localidade".
  r->cbxTipoChegada->setCurrentIndex(0);
  p.Ultimo();
  EXPECT_TRUE(p.ValorCampo("CODIGOCLIENTE").Nulo());
  EXPECT_TRUE(p.ValorCampo("DESCRICAO").Nulo() || p.ValorCampo("DESCRICAO").ComoTexto().empty());
  r->MostrarEscolha = [](cliente::roteirizacao::TfrmNovoClienteReferenciaRota&) { return false; };
  // A refused pick must not leave the combo on "customer" with no customer behind it, so the index
  // goes back to 0 and the address panel stays available.
  r->cbxTipoPartida->setCurrentIndex(1);
  EXPECT_EQ(r->cbxTipoPartida->currentIndex(), 0);
  EXPECT_FALSE(r->pnlEnderecoPartida->isHidden());
}

}  // namespace

namespace {

TEST_F(RoteirizadorTela, ImportacaoDaRotaPeloDiaEPeriodoTravaOTipo) {
  auto r = Abrir(8470, false, true);
  r->tcTipos->setCurrentIndex(4);
  // Both routes of operation 8410 are listed, sorted by name. The rows selected below rely on this
  // order: 0 is "ROTA CHEIA" and 1 is "ROTA PLANEJADOR".
  ASSERT_EQ(Lista(*r->grdDisponiveis), (std::vector<std::string>{"ROTA CHEIA", "ROTA PLANEJADOR"}));
  auto& p = r->Paradas();
  const std::string antes = Ordem(p);
  // Every customer of "ROTA CHEIA" already has a stop.
  r->grdDisponiveis->selectRow(0);
  {
    // The one customer of "ROTA CHEIA" is 8470, who is already the start of this itinerary, so the
    // import finds the visit due but has nobody to add. The message names the route, the weekday
    // and the period that were used.
    TRespondedor caixas;
    r->btnSelecionar->click();
    EXPECT_EQ(caixas.Textos(),
              QStringList{"Nenhum cliente foi importado da rota: ROTA CHEIA\rTerça - Período: MANHA PLANEJADOR"});
  }
  EXPECT_EQ(Ordem(p), antes);
  EXPECT_TRUE(r->cbxTipoItinerario->isEnabled()) << "nothing imported, nothing locked";
  // 10/02/2026 is a Tuesday: both customers of the route come in, ahead of the arrival.
  r->EdtFiltroNome->setText("PLANEJADOR");
  r->btnFiltrar->click();
  ASSERT_EQ(Lista(*r->grdDisponiveis), (std::vector<std::string>{"ROTA PLANEJADOR"}));
  r->grdDisponiveis->selectRow(0);
  {
    TRespondedor caixas;
    // The day comes from the itinerary's date and the period from its own period, 8410. The
    // customers' visit pattern is marked for Tuesday in that same period, so both match and are
    // added.
    r->btnSelecionar->click();
    EXPECT_EQ(caixas.Textos(), QStringList{"2 clientes foram importados da rota: ROTA PLANEJADOR\rTerça - Período: "
                                           "MANHA PLANEJADOR"});
  }
  EXPECT_EQ(Ordem(p), "PARADA 8470:0,PARADA 8472:1,PARADA 8471:2,CLIENTE PLANO 1:3,CLIENTE PLANO 2:4,PARADA 8473:5");
  EXPECT_EQ(r->ParadasImportadas.size(), 2u);
  // The imported stops were chosen for one weekday and period, so the fields that decide these are
  // locked as long as such stops remain, and the lock button appears.
  EXPECT_FALSE(r->cbxTipoItinerario->isEnabled());
  EXPECT_FALSE(r->cbxPeriodo1Dia->isEnabled());
  EXPECT_TRUE(r->btnTravado->isVisibleTo(r.get()));
  ASSERT_TRUE(p.Localizar("CODIGOCLIENTE", {tabelas::Valor(8480)}));
  EXPECT_EQ(p.ValorCampo("IMPORTADO").ComoTexto(), "T");
  // The address is put together from the customer's street and number. The seed gives no city
  // code, just the text 'Campinas', and still the stop ends with code 6.
  EXPECT_EQ(p.ValorCampo("ENDERECO").ComoTexto(), "RUA A, Nº:10");
  EXPECT_EQ(p.ValorCampo("CODIGOCIDADE").ComoInteiro(), 6) << "the city found by its name";
  EXPECT_NEAR(p.ValorCampo("JANELA_INICIO").ComoDecimal() * 1440, 6 * 60 + 45, 1e-6);
  // The delivery pattern's period replaces the window of the customer that has one.
  ASSERT_TRUE(p.Localizar("CODIGOCLIENTE", {tabelas::Valor(8481)}));
  // Customer 8481 has a delivery pattern with three rows: 8411 is not marked for Tuesday, 8412 is
  // and points to the period 05:00-07:30, and 8413 is too but comes later. The window of 8412
  // replaces the 06:45 start that customer 8480 received from the visit period.
  EXPECT_NEAR(p.ValorCampo("JANELA_INICIO").ComoDecimal() * 1440, 5 * 60, 1e-6);
  EXPECT_NEAR(p.ValorCampo("JANELA_TERMINO").ComoDecimal() * 1440, 7 * 60 + 30, 1e-6);
  // The lock: asked, the imported stops go and the kind is free again.
  {
    TRespondedor caixas({"&Sim"});
    r->btnTravado->click();
    EXPECT_EQ(caixas.Textos().size(), 1);
  }
  // Comparing with the order taken before the import shows that the stops which were there already
  // are kept, with their old positions, while the two imported ones are gone.
  EXPECT_EQ(Ordem(p), antes);
  EXPECT_TRUE(r->ParadasImportadas.empty());
  EXPECT_TRUE(r->cbxTipoItinerario->isEnabled());
  EXPECT_FALSE(r->btnTravado->isVisibleTo(r.get()));
}

}  // namespace

namespace {

void Tecla(QWidget* w, int tecla, Qt::KeyboardModifiers mod = Qt::NoModifier) {
  // Sends just the key press, directly to the widget, whether or not it has the focus. This lets a
  // test send a key to the list or to the filter edit without moving the focus first.
  QKeyEvent k(QEvent::KeyPress, tecla, mod);
  QApplication::sendEvent(w, &k);
}

TEST_F(RoteirizadorTela, TeclasDaListaDeDisponiveisEscolhemAbaLinhaEAdicionam) {
  auto r = Abrir(8470, false, true);
  r->show();
  // Ctrl+arrows: never before "Localidades" nor past "Rotas".
  r->EdtFiltroNome->setFocus();
  Tecla(r->EdtFiltroNome, Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(r->tcTipos->currentIndex(), 0);
  // Five presses from tab 0, although four reach the last tab at index 4. The extra one tests that
  // the selection stops there and does not wrap round to the first tab.
  for (int i = 0; i < 5; ++i) Tecla(r->EdtFiltroNome, Qt::Key_Right, Qt::ControlModifier);
  ASSERT_EQ(r->tcTipos->currentIndex(), 4);
  Tecla(r->grdDisponiveis, Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(r->tcTipos->currentIndex(), 3);
  Tecla(r->grdDisponiveis, Qt::Key_Right, Qt::ControlModifier);
  ASSERT_EQ(r->tcTipos->currentIndex(), 4);
  ASSERT_EQ(Lista(*r->grdDisponiveis), (std::vector<std::string>{"ROTA CHEIA", "ROTA PLANEJADOR"}));

  // Down from the filter edit: the list has the focus, one row on; up stops at the first row.
  Tecla(r->EdtFiltroNome, Qt::Key_Up);
  EXPECT_EQ(r->focusWidget(), r->grdDisponiveis);
  EXPECT_EQ(r->grdDisponiveis->currentIndex().row(), 0);
  // The list has two rows and stands on row 0, so the first press goes to row 1 and the second has
  // nowhere to go. This also leaves "ROTA PLANEJADOR" as the chosen row for the import that
  // follows.
  Tecla(r->EdtFiltroNome, Qt::Key_Down);
  Tecla(r->EdtFiltroNome, Qt::Key_Down);
  EXPECT_EQ(r->grdDisponiveis->currentIndex().row(), 1) << "not past the last row";
  // Enter in the list imports the route of the chosen row, then the filter edit has the focus.
  {
    TRespondedor caixas;
    Tecla(r->grdDisponiveis, Qt::Key_Return);
    EXPECT_EQ(caixas.Textos(), QStringList{"2 clientes foram importados da rota: ROTA PLANEJADOR\rTerça - Período: "
                                           "MANHA PLANEJADOR"});
  }
  EXPECT_EQ(r->focusWidget(), r->EdtFiltroNome);
  EXPECT_EQ(r->ParadasImportadas.size(), 2u);

  // A row picked in the list is the one "<" takes (the list's cursor follows the selection).
  {
    TRespondedor caixas({"&Sim"});
    // The imported stops are removed again, with "&Sim" as the answer, so the kind and period are
    // unlocked for the rest of the test. The ASSERT covers the method's own report that it went
    // ahead.
    ASSERT_TRUE(r->ExcluirImportadas("Excluir?"));
  }
  r->grdDisponiveis->selectRow(0);
  {
    TRespondedor caixas;
    r->btnSelecionar->click();
    // The last row used was 1, "ROTA PLANEJADOR". The message naming "ROTA CHEIA" shows that the
    // import read the row just selected and not the one the cursor stood on before.
    EXPECT_EQ(caixas.Textos(),
              QStringList{"Nenhum cliente foi importado da rota: ROTA CHEIA\rTerça - Período: MANHA PLANEJADOR"});
  }

  // Enter in the filter edit filters and goes into the list; in the type combo it goes into the list.
  Tecla(r->EdtFiltroNome, Qt::Key_Left, Qt::ControlModifier);
  Tecla(r->EdtFiltroNome, Qt::Key_Left, Qt::ControlModifier);
  Tecla(r->EdtFiltroNome, Qt::Key_Left, Qt::ControlModifier);
  // Three presses to the left from tab 4 lead to tab 1, the customers, where the search below has
  // to run.
  ASSERT_EQ(r->tcTipos->currentIndex(), 1);
  r->EdtFiltroNome->setText("CLIENTE PLANO");
  Tecla(r->EdtFiltroNome, Qt::Key_Return);
  EXPECT_EQ(Lista(*r->grdDisponiveis), (std::vector<std::string>{"CLIENTE PLANO 1", "CLIENTE PLANO 2"}));
  EXPECT_EQ(r->focusWidget(), r->grdDisponiveis);
  r->cmbTipoClientes->setFocus();
  Tecla(r->cmbTipoClientes, Qt::Key_Return);
  EXPECT_EQ(r->focusWidget(), r->grdDisponiveis);
  // The start's text shares the filter edit's keys.
  Tecla(r->edtPontoPartida, Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(r->tcTipos->currentIndex(), 0);

  // A road itinerary has three tabs: Ctrl+right stops at "Referencias".
  r->cbxTipoItinerario->setCurrentIndex(2);
  r->tcTipos->setCurrentIndex(2);
  // The same key went on to tab 4 earlier; here the limit follows the number of tabs now present,
  // so the index stays at 2.
  Tecla(r->EdtFiltroNome, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(r->tcTipos->currentIndex(), 2);
}

bool Roda(QWidget* w, int dy) {
  // One notch of the wheel is 120 units, and a negative value turns it downwards. The event
  // carries the pointer position in the widget's own and in global coordinates, and it is sent
  // directly, so no real mouse is involved.
  QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
  return e.isAccepted();
}

TEST_F(RoteirizadorTela, RodaDoMouseSobreATelaPassaCidadeOuEstadoComFoco) {
  auto r = Abrir(0, false, true);
  r->show();
  // The event goes to the viewport of the stops grid, which has nothing to do with the combos. If
  // a combo moves all the same, the screen has passed the wheel to the one with the focus.
  QWidget* sob = r->grdSelecionados->viewport();
  r->cbxEstadoPartida->setCurrentIndex(r->cbxEstadoPartida->findData(25));
  ASSERT_GE(r->cbxCidadePartida->count(), 2);
  r->cbxCidadePartida->setCurrentIndex(0);
  r->cbxCidadePartida->setFocus();
  ASSERT_EQ(r->focusWidget(), r->cbxCidadePartida);
  // Down: the next city of the state's list, anywhere over the screen.
  Roda(sob, -120);
  EXPECT_EQ(r->cbxCidadePartida->currentIndex(), 1);
  // Two notches up from index 1: the first returns to 0 and the second must change nothing. The
  // last city is tested the same way, this time with the pointer over the combo itself, where a
  // second handling of the event would also show.
  Roda(sob, 120);
  Roda(sob, 120);
  EXPECT_EQ(r->cbxCidadePartida->currentIndex(), 0) << "never before the first";
  const int ultima = r->cbxCidadePartida->count() - 1;
  r->cbxCidadePartida->setCurrentIndex(ultima);
  Roda(r->cbxCidadePartida, -120);
  EXPECT_EQ(r->cbxCidadePartida->currentIndex(), ultima) << "never past the last";

  // The arrival's state: the next state, whose cities the arrival's city combo then lists.
  r->cbxEstadoChegada->setCurrentIndex(0);
  r->cbxEstadoChegada->setFocus();
  Roda(sob, -120);
  EXPECT_EQ(r->cbxEstadoChegada->currentIndex(), 1);
  // A state without cities in the database leaves its city combo empty and disabled, so either
  // result is accepted; the test does not depend on which state comes second.
  EXPECT_TRUE(r->cbxCidadeChegada->isEnabled() || r->cbxCidadeChegada->count() == 0);
  const int cidadePartida = r->cbxCidadePartida->currentIndex(), estadoChegada = r->cbxEstadoChegada->currentIndex();

  // Focus elsewhere: the wheel is the widget's own, no combo moves.
  r->edtDescricao->setFocus();
  // With the focus on neither a city nor a state, the handler returns false to say that it did not
  // use the wheel. The same is then checked with a real event, against the two indexes noted
  // above.
  EXPECT_FALSE(r->FormMouseWheel(1));
  Roda(sob, -120);
  EXPECT_EQ(r->cbxCidadePartida->currentIndex(), cidadePartida);
  EXPECT_EQ(r->cbxEstadoChegada->currentIndex(), estadoChegada);
}

// Pixels of exactly that colour inside a rectangle of the image.
int Pixels(const QImage& img, const QRect& area, QColor cor) {
  // Compares the exact colour, so blended edge pixels do not count. bottom and right of a QRect
  // are the last row and column inside it, which is why both loops include them.
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (img.pixelColor(x, y).rgb() == cor.rgb()) ++n;
  return n;
}

TEST_F(RoteirizadorTela, LinhasDePartidaEChegadaDesenhadasPelaTela) {
  auto r = Abrir(8470, false, true);
  r->resize(1100, 700);
  r->show();
  auto* g = r->grdSelecionados;
  auto* m = g->model();
  ASSERT_EQ(m->rowCount(), 4);
  int posicao = -1, descricao = -1;
  // The columns are found by field name, not by number, so the test still holds if the grid's
  // columns are rearranged. The two ASSERTs below stop it if either field is missing.
  for (int c = 0; c < m->columnCount(); ++c) {
    if (dynamic_cast<cliente::ModeloTabela*>(m)->Campo(c) == "POSICAO") posicao = c;
    if (dynamic_cast<cliente::ModeloTabela*>(m)->Campo(c) == "DESCRICAO") descricao = c;
  }
  ASSERT_GE(posicao, 0);
  ASSERT_GE(descricao, 0);
  const QColor verde(0x2e, 0x7d, 0x32), vermelho(0xc6, 0x28, 0x28);
  const QImage figura0 = cliente::ImagemPontoExtremo(0).toImage(), figura1 = cliente::ImagemPontoExtremo(1).toImage();
  ASSERT_GT(Pixels(figura0, figura0.rect(), verde), 0);
  ASSERT_GT(Pixels(figura1, figura1.rect(), vermelho), 0);
  // The number of green pixels in picture 0 is the measure for a whole picture. It is used for the
  // red picture 1 as well, so the two must have the same number of coloured pixels for the checks
  // below to hold.
  const int porFigura = Pixels(figura0, figura0.rect(), verde);

  // A stop selected: the start and the arrival unselected show pictures, 0 where the value is 0.
  g->selectRow(1);
  // The image is taken from the viewport and not from the whole grid, because visualRect gives
  // cell rectangles in viewport coordinates. With the headers in the picture, the areas would be
  // shifted.
  QImage img = g->viewport()->grab().toImage();
  img.save("/tmp/r84_grade_paradas.png");
  auto celula = [&](int linha, int coluna) { return g->visualRect(m->index(linha, coluna)); };
  EXPECT_EQ(Pixels(img, celula(0, posicao), verde), porFigura) << "the start's position 0";
  // The picture depends on the value of the cell, not on the row alone: the start's position is 0
  // and gives the green picture, while its description is a text other than 0 and gives the red
  // one, like both cells of the arrival.
  EXPECT_EQ(Pixels(img, celula(0, descricao), vermelho), porFigura);
  EXPECT_EQ(Pixels(img, celula(3, posicao), vermelho), porFigura) << "the arrival's position 3";
  EXPECT_EQ(Pixels(img, celula(3, descricao), vermelho), porFigura);
  for (int linha : {1, 2})
    EXPECT_EQ(Pixels(img, celula(linha, descricao), vermelho) + Pixels(img, celula(linha, posicao), verde), 0)
        << "a stop keeps the grid's drawing";

  // The start selected: its text 5 px from the left and 3 from the top over the selection colour.
  g->selectRow(0);
  img = g->viewport()->grab().toImage();
  const QRect c0 = celula(0, descricao);
  EXPECT_EQ(Pixels(img, c0, vermelho), 0);
  // The colour is taken from the active group of the palette, so the selected row is expected to
  // look the same whether or not the window has the focus. The pixel at 1, 1 lies ahead of where
  // the text begins and so shows the bare background.
  const QColor fundo = g->palette().color(QPalette::Active, QPalette::Highlight);
  EXPECT_EQ(img.pixelColor(c0.left() + 1, c0.top() + 1).rgb(), fundo.rgb());
  // Every pixel that differs from the background counts as text. The first column starts at the
  // right edge, so min can move it to the left; if nothing were written it would stay there and
  // fail the upper limit below.
  int texto = 0, primeiraColuna = c0.right();
  for (int y = c0.top(); y <= c0.bottom(); ++y)
    for (int x = c0.left(); x <= c0.right(); ++x)
      if (img.pixelColor(x, y).rgb() != fundo.rgb()) {
        ++texto;
        primeiraColuna = std::min(primeiraColuna, x);
      }
  EXPECT_GT(texto, 0) << "the description is written";
  // The text is placed 5 pixels in, but its first letter may leave a small gap of its own on the
  // left, so up to 7 is accepted.
  EXPECT_GE(primeiraColuna - c0.left(), 5);
  EXPECT_LE(primeiraColuna - c0.left(), 7);
}

TEST_F(RoteirizadorTela, MapaUsaOEditorDeParadasDoPlanejador) {
  auto r = Abrir(8470, false, true);
  ASSERT_NE(r->frmRoteirizadorMapa, nullptr);
  auto* editor = r->EditorParadas();
  ASSERT_NE(editor, nullptr);
  // Compares addresses: the map must use the very editor object of the planner. findChildren
  // searches the whole tree below a widget, so the two checks that follow would also find a second
  // editor hidden deeper in the map or in the planner.
  EXPECT_EQ(&r->frmRoteirizadorMapa->Editor(), editor);
  EXPECT_TRUE(r->frmRoteirizadorMapa->findChildren<cliente::roteirizacao::TfrmRoteirizadorParadaEdita*>().isEmpty())
      << "no editor of the map's own";
  EXPECT_EQ(r->findChildren<cliente::roteirizacao::TfrmRoteirizadorParadaEdita*>().size(), 1);
}

}  // namespace
