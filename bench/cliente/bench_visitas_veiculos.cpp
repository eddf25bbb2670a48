// The vehicle visits report of one vehicle-day, against PonteCliente (in this process, loopback
// TCP, a demo-seeded database of the local Firebird server, Qt offscreen): 2,880 history points,
// 200 stop events, 40 alarms and 1,000 candidate customers. The window's "Visualizar" (its remote
// fetches, the stops matched, the rows refined and merged, the alarms, the intervals) until the map
// preview is shown, beside the same remote fetches made alone, in the same run, the two sides
// alternating first.
//
//   bench_visitas_veiculos [runs=3]
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/operacionais/unRelatorioPreview.h"
#include "cliente/relatorios/operacionais/unRelatorioVisitasVeiculos.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;

namespace {

// Seeds one vehicle's day, starts the server and logs a client in to it within one process, then
// sets the report window up through its widgets and handlers. Each run times a click on the print
// button, up to the moment the preview hook fires, and a hand-written sequence of table openings
// that stands for the window's remote fetches. Both sides use the period read back from the
// window's own entry, so the window must be fully set before that entry is read. The row counts
// that guard against an empty or partial fetch are checked after the clock has stopped.
constexpr int kPontos = 2880, kParadas = 100, kAlarmes = 40, kClientes = 1000;
const std::string kSenha = "bancada-visitas-veiculo";

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_visitas_veiculos", kSenha);
    // Vehicle 9850 of operation 9850 on 2009-05-11: a point every 30 s walking south past 1,000
    // customers 100 millionths of a degree apart; a stop (start and end) every 14 min 24 s at the
    // customer under it; an over-speed alarm every 36 min.
    for (const char* sql :
         {"INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO, CLIENTES_VISUALIZARBAIXA) VALUES (9850, "
          "'BANCADA VISITAS VEICULO', 1, 'F', 'T')",
          "INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (9850, 9850, 1)",
          "INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES (9850, "
          "'BANCADA VISITAS VEICULO', 1, 'F', 'F')",
          "INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES (9850, 1, 9850)",
          "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) VALUES "
          "(9850, 'BANCADA DIA', 'BAN9850', 1, 1, 'BD9850', 'F')",
          "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
          "CODIGOOPERACOES) VALUES (9850, 9850, 9850, 0, 9850)",
          "INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9850, 'TIPO BANCADA DIA', "
          "1, 'F')",
          "INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, CODIGOTIPOCLIENTES, CODIGOOPERACOES, REFERENCIAVEL) VALUES "
          "(9850, 9850, 9850, 'T')",
          "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (9850, "
          "'BANCADA DIA', 1, 9850, 'F')",
          "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, DESCRICAO, TIPOEVENTO) VALUES (9851, 'INICIO PARADA', 'NPI')",
          "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, DESCRICAO, TIPOEVENTO) VALUES (9852, 'FIM PARADA', 'NPF')",
          "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, DESCRICAO, TIPOEVENTO) VALUES (9853, 'VELOCIDADE', 'VEL')",
          "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (9851, 9850, 9851)",
          "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO) VALUES (9852, 9850, 9852)",
          "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, DESCRICAO_USUARIO) VALUES (9853, 9850, "
          "9853, 'EXCESSO')"})
      bancada::ExecutarSql(b.Texto, sql);
    // {0} is points, {1} customers, {2} stops, {3} alarms. Divisions are whole: point 10 gives 10
    // * 1000 / 2880 = 3, so it lies on customer 985003. Stop 1 starts at 00:05:00 + 864 s =
    // 00:19:24; (864 + 300) / 30 = 38 is the point under it and 38 * 1000 / 2880 = 13 its
    // customer, and its end, 120 s later, keeps that position. The time steps are literals that
    // fill one day: a 101st stop or a 41st alarm would fall on 12 May, outside the period.
    bancada::ExecutarSql(
        b.Texto,
        fmt::format(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
            "WHILE (I < {1}) DO BEGIN INSERT INTO CLIENTES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, "
            "LATITUDE, LONGITUDE, RAIO, APAGADO) VALUES (985000 + :I, 'CLIENTE DIA ' || :I, 1, 9850, -23000000 - "
            "100 * :I, -46000000, 30, 'F'); I = I + 1; END I = 0; "
            "WHILE (I < {0}) DO BEGIN INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, "
            "DATAHORA, LATITUDE, LONGITUDE, VELOCIDADE, PARADO) VALUES (98500000 + :I, 9850, 0, DATEADD(30 * :I "
            "SECOND TO TIMESTAMP '2009-05-11 00:00:00'), -23000000 - 100 * (:I * {1} / {0}), -46000000, 30, 'F'); "
            "I = I + 1; END I = 0; "
            "WHILE (I < {2}) DO BEGIN "
            "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOALARMEEVENTO, DATAHORA_ALARME, LATITUDE, "
            "LONGITUDE) VALUES (98600000 + 2 * :I, 9850, 9851, DATEADD(864 * :I SECOND TO TIMESTAMP '2009-05-11 "
            "00:05:00'), -23000000 - 100 * ((:I * 864 + 300) / 30 * {1} / {0}), -46000000); "
            "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOALARMEEVENTO, DATAHORA_ALARME, LATITUDE, "
            "LONGITUDE) VALUES (98600001 + 2 * :I, 9850, 9852, DATEADD(864 * :I + 120 SECOND TO TIMESTAMP "
            "'2009-05-11 00:05:00'), -23000000 - 100 * ((:I * 864 + 300) / 30 * {1} / {0}), -46000000); "
            "I = I + 1; END I = 0; "
            "WHILE (I < {3}) DO BEGIN INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOALARMEEVENTO, "
            "DATAHORA_ALARME, LATITUDE, LONGITUDE, VELOCIDADE) VALUES (98700000 + :I, 9850, 9853, DATEADD(36 * :I "
            "MINUTE TO TIMESTAMP '2009-05-11 00:10:00'), -23000000, -46000000, 95); I = I + 1; END END",
            kPontos, kClientes, kParadas, kAlarmes));
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);

    auto janela = std::make_unique<cliente::TfrmRelatorioVisitasVeiculos>(nullptr, *dm);
    janela->show();
    auto& m = janela->Moldura->ModeloVeiculos();
    // Stays -1 when no row carries the seeded description, which ends the program before a click
    // could select another vehicle.
    int linha = -1;
    for (int i = 0; i < m.rowCount(); ++i)
      if (m.data(m.index(i, m.Coluna("VEICULO"))).toString() == "BANCADA DIA") linha = i;
    if (linha < 0) throw Exception("the vehicle is not listed");
    janela->Moldura->grdVeiculosCellClick(linha, 0);
    janela->crbPeriodoDatas->setChecked(true);
    // Called directly, as are the other handlers here, so the window's state does not depend on
    // which signals setChecked happens to raise.
    janela->crbPeriodoVisitaClick();
    janela->edtDataInicial->setText("11/05/2009");
    janela->edtDataFinal->setText("11/05/2009");
    janela->edtHoraInicial->setText("00:00");
    janela->edtHoraFinal->setText("23:59");
    // Setting text from code moves no focus, so leaving the hour field is acted out by hand, with
    // the end hour as the field left. It comes after all four texts are set and before Entrada()
    // is read.
    janela->edtHoraInicialExit(janela->edtHoraFinal);
    janela->crbNaoMostrarAlarmes->setChecked(false);
    // Null means that no vehicle is selected. The limits are copied from the entry instead of
    // being written again, so the fetches made alone ask for the same period as the window.
    const auto* e = janela->Entrada();
    if (!e) throw Exception("no vehicle selected");
    const TDateTime inicio = e->DataHoraInicial, fim = e->DataHoraFinal;

    // The preview is the end of the measure: shown, then left without printing.
    Relogio::time_point mostrado;
    // Replaces the preview's modal loop, which would otherwise wait for a user: it notes the time
    // and returns at once, so the click can return.
    cliente::TfrmRelatorioPreview::Modal() = [&](cliente::TfrmRelatorioPreview&) {
      mostrado = Relogio::now();
      return 0;
    };
    auto rel = dm->RemoteAdapterRelatorios();
    auto db = dm->RemoteAdapterDB();
    const int32_t empresa = static_cast<int32_t>(dm->CodigoEmpresa());
    std::vector<double> tJanela, tSozinho, razoes;
    int linhas = 0, alarmes = 0;
    for (int r = 0; r < rodadas; ++r) {
      double msJanela = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // Even runs start with the window and odd runs with the fetches; lado = 1 then takes the
        // other side, so each is measured once per run.
        if ((lado == 0) == (r % 2 == 0)) {
          const auto a = Relogio::now();
          janela->btnImprimir->click();
          // Ends at the moment noted by the hook, not when click() returns, so whatever the window
          // does after the preview is left out.
          msJanela = bancada::Ms(a, mostrado);
          auto& t = janela->cdsReferencia();
          // With the filter off, the count and the walk below cover all the rows of the table,
          // including those the filter would hide. Both come after the timing and only feed the
          // printed line.
          t.DefinirFiltrado(false);
          linhas = t.QuantidadeRegistros();
          alarmes = 0;
          for (t.Primeiro(); !t.Eof(); t.Proximo()) alarmes += t.ValorCampo("TIPO").ComoTexto() == "A";
          // A floor of 50 for the 100 seeded stops, not an exact count, since merging rows can
          // leave fewer than were seeded.
          if (janela->QuantidadeParadas() < kParadas / 2)
            throw Exception(fmt::format("{} stop rows", janela->QuantidadeParadas()));
        } else {
          const auto a = Relogio::now();
          // Sets the parameters before Abrir, which runs the query with them, and returns the row
          // count so that the callers can check what arrived.
          const auto abrir = [](tabelas::Tabela& t, std::initializer_list<std::pair<const char*, tabelas::Valor>> p) {
            for (const auto& [n, v] : p) t.DefinirParametro(n, v);
            t.Abrir();
            return t.QuantidadeRegistros();
          };
          // These two go through the database adapter, the others through the report adapter.
          // Building the tables is inside the timed span, and the device rows are fetched for
          // their cost alone, their count unused.
          tabelas::Tabela dispositivos("Veiculos.Dispositivos", db), historico("RastreamentoVeiculo.Historico", db);
          abrir(dispositivos, {{"CODIGOVEICULO", 9850}, {"CODIGOEMPRESA", empresa}});
          const int pontos = abrir(historico, {{"CODIGOUSUARIO", 1},
                                               {"CODIGOVEICULO", 9850},
                                               {"CODIGODISPOSITIVO", 0},
                                               {"DATAHORAINICIO", inicio},
                                               {"DATAHORAFINAL", fim}});
          // The rows of the four place lists are summed, and each table is released at the end of
          // its turn, still inside the timed span.
          int lugares = 0;
          for (const char* n : {"VisitasVeiculos.ReferenciasRelatorio", "VisitasVeiculos.ClientesRelatorio",
                                "VisitasVeiculos.ReferenciasOperacao", "VisitasVeiculos.ClientesOperacao"}) {
            tabelas::Tabela t(n, rel);
            lugares += abrir(t, {{"CODIGOOPERACOES", 9850}, {"CODIGOEMPRESA", empresa}});
          }
          tabelas::Tabela eventos("VisitasVeiculos.Eventos", rel), al("VisitasVeiculos.AlarmesVeiculoOperacao", rel);
          const int paradas = abrir(
              eventos,
              {{"CODIGOVEICULO", 9850}, {"DATAHORA_INI", inicio}, {"DATAHORA_FIM", fim}, {"CODIGOEMPRESA", empresa}});
          // This count takes no part in the check below; it appears only in its message.
          const int nAlarmes = abrir(al, {{"CODIGOVEICULO", 9850},
                                          {"CODIGOOPERACAO", 9850},
                                          {"CODIGOEMPRESA", empresa},
                                          {"DATAHORA_INI", inicio},
                                          {"DATAHORA_FIM", fim}});
          msSozinho = bancada::Ms(a, Relogio::now());
          // Points and stop events must match the seed exactly: 2880, and 200 for a start and an
          // end per stop. The last point is at 23:59:30, so the first test holds only if the
          // period's end reaches past 23:59:00. Places have a floor of 2000, each seeded customer
          // counted twice, because the lists may hold other rows too.
          if (pontos != kPontos || paradas != 2 * kParadas || lugares < 2 * kClientes)
            throw Exception(fmt::format("fetched {} points, {} stop events, {} places, {} alarms", pontos, paradas,
                                        lugares, nAlarmes));
        }
      }
      tJanela.push_back(msJanela);
      tSozinho.push_back(msSozinho);
      // Dividing within the run compares two times taken close together, so a slow spell of the
      // machine weighs less on the median ratio.
      razoes.push_back(msJanela / msSozinho);
      fmt::print("run {}: window {:.1f} ms ({} rows, {} alarm rows), the fetches alone {:.1f} ms ({:.2f}x)\n", r + 1,
                 msJanela, linhas, alarmes, msSozinho, msJanela / msSozinho);
    }
    // The alarm figure here is the seeded constant, while the per-run lines give the alarm rows
    // found in the window's table. The goal does not affect the exit code.
    fmt::print(
        "Vehicle visits of one day ({} points, {} stop events, {} alarms, {} customers), \"Visualizar\" to the "
        "preview shown: median {:.1f} ms, the remote fetches alone {:.1f} ms; median ratio {:.2f}x (goal <= 1.5x)\n",
        kPontos, 2 * kParadas, kAlarmes, kClientes, bench::Mediana(tJanela), bench::Mediana(tSozinho),
        bench::Mediana(razoes));
    // Window first, then the data module it was built on, then the server both were using. After
    // an exception these lines are skipped and the destructors run in reverse order of
    // declaration, which also takes the window before dm.
    janela.reset();
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    // A failed run prints no medians and exits with 1, so a caller can tell it from a slow one,
    // which exits with 0.
    fmt::print(stderr, "bench_visitas_veiculos: {}\n", e.what());
    return 1;
  }
  return 0;
}
