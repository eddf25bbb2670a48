// The fleet screen's alarm round for 500 vehicles (each with one live alarm), against PonteCliente
// (in this process, loopback TCP, a demo-seeded database of the local Firebird server with 400
// vehicles more in the demonstration group, Qt offscreen): TfrmRastreamentoGeralWeb's
// AtualizacaoAlarmes of one list naming the 500 vehicles (each one's counts read again from
// "TotalAlarmes.Resumo" and written into its row), beside the 500 "TotalAlarmes.Resumo" reads
// alone through the same adapter, in the same run. Goal: at most 1.5x.
//
//   bench_alarmes_frota [runs=5]
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "bench/comum/cliente_bancada.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreamento/unRastreamentoGeralWeb.h"
#include "cliente/web/uPaginasWeb.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/suporte/ambiente.h"

using Relogio = std::chrono::steady_clock;

namespace {

// Total on the screen, not the number inserted: the block below counts from 101, so 500 adds 400
// vehicles and relies on 100 already being in the group. A value of 100 or less would add none.
constexpr int kVeiculos = 500;
constexpr int kAlarme = 9710;
const std::string kSenha = "bancada-frota";

double Ms(Relogio::time_point a, Relogio::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  // A missing argument means 5 runs; zero, a negative number or plain text means 1.
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // The screen holds its map page (never shown here): Qt WebEngine offscreen.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Unlike the platform above, which is forced, these two keep a value the caller has already set.
  // They are written before any web page exists, since the browser engine reads them when it
  // starts.
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  cliente::web::RegistrarEsquemaPaginas();
  // Qt wants this attribute set before the application object is built; set later it has no effect
  // on the contexts already made.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_alarmes_frota", kSenha);
    const std::string& texto = b.Texto;
    // ADMIN follows the demonstration group, which gets 400 vehicles more (each with its tracker);
    // an alarm of operation 1 with one event the fleet screen counts, live once on every vehicle.
    bancada::ExecutarSql(
        texto,
        "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES "
        "(9710, 1, 1) MATCHING (CODIGO)");
    // Each pass adds a tracker, a vehicle, the link between them and the group's entry, all under
    // code 9000 + I: the first is 9101 and the last 9500. The order follows the references, with
    // the tracker and the vehicle before the rows that name them.
    bancada::ExecutarSql(
        texto,
        fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 101; BEGIN WHILE (I <= {}) DO BEGIN "
                    "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, CONECTADO, "
                    "STATUS_EQUIPAMENTO, APAGADO) VALUES (9000 + :I, 'B' || LPAD(:I, 7, '0'), 1, 1, 'F', 'D', 'F'); "
                    "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
                    "APAGADO) VALUES (9000 + :I, 'BANCADA ' || :I, 'BCD' || LPAD(:I, 4, '0'), 1, 1, LPAD(:I, 3, "
                    "'0'), 'F'); "
                    "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DESCRICAO, "
                    "DATAHORA_ATIVACAO, REMOVIDO, CODIGOAVLS) VALUES (9000 + :I, 9000 + :I, 9000 + :I, "
                    "'RASTREADOR', TIMESTAMP '2024-01-01 00:00:00', 'F', 0); "
                    "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
                    "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES (9000 + :I, 1, 9000 + :I, 9000 + :I, 1); "
                    "I = I + 1; END END",
                    kVeiculos));
    bancada::ExecutarSql(texto,
                         fmt::format("INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, MODELO, "
                                     "CODIGOOPERACOES, APAGADO) VALUES ({}, 'BANCADA', 1, 1, 'T', 1, 'F')",
                                     kAlarme));
    // A single event row serves the whole fleet: every live alarm inserted next points at 97100.
    // NOTIFICAR_RAST_GERAL is 'T' because the raw side adds up TOTAL_RAST_GERAL and expects one
    // per vehicle.
    bancada::ExecutarSql(
        texto, fmt::format("EXECUTE BLOCK AS BEGIN "
                           "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, "
                           "DESCRICAO, TIPOEVENTO, DISPARAR_ALARME, POSICAO, INATIVO, APAGADO) VALUES (97100, 1, "
                           "'BF', 'EVENTO FROTA', 'AVL', 'T', 100, 'F', 'F'); "
                           "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, "
                           "CODIGOTIPOUSUARIO, ALARME_RELATORIO, NOTIFICAR_RAST_GERAL) VALUES (97100, {}, 97100, "
                           "10, 1, 'H', 'T'); END",
                           kAlarme));
    // Selects from the group rather than counting, so the vehicles that were there before get
    // their alarm too; it must therefore run after the block that fills the group. The code comes
    // from the vehicle's: 9101 gives 979101.
    bancada::ExecutarSql(
        texto,
        "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGOEMPRESA, CODIGOALARMEEVENTO, "
        "STATUS) SELECT 970000 + VD.CODIGOVEICULO, VD.CODIGOVEICULO, VD.CODIGODISPOSITIVO, 1, 97100, 'P' FROM "
        "GRUPOSCONTROLE_VEICULOS VD WHERE VD.CODIGOGRUPOCONTROLE = 1");
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    // The counts alone are measured: no alert windows nor sounds.
    dm->DefinirOpcoesEventos(dm->EventosSetores(), false, dm->EventosChat());
    // Built after the seeding, since its rows are read right below, and kept for all the runs: the
    // cost of opening the screen is not in the figures.
    auto geral = std::make_unique<cliente::TfrmRastreamentoGeralWeb>(nullptr, *dm);
    // Vehicle and unit codes copied from the screen's own rows, so both sides work through the
    // same vehicles in the same order.
    std::vector<std::pair<int, int>> unidades;
    for (const auto& l : geral->Linhas()) unidades.emplace_back(l.Codigo, l.CodigoAVL);
    // Fewer or more rows would change the work being timed, so the bench stops before the first
    // run.
    if (static_cast<int>(unidades.size()) != kVeiculos)
      throw Exception(fmt::format("the screen shows {} vehicles", unidades.size()));
    // Filled once, outside the clock, and handed over again in every round: the timed call does
    // not pay for building it.
    ServidorDataBase_Intf::ListaAlarmesNovos lista;
    for (const auto& [veiculo, unidade] : unidades) {
      auto& a = lista.Add();
      a.CodigoVeiculo = veiculo;
      a.CodigoAVL = unidade;
      a.Prioridade = "30";
    }
    auto fonte = dm->RemoteAdapterDB();
    std::vector<double> tTela, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msTela = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // Even runs start with the screen, odd runs with the raw reads. With the default 5 runs
        // the screen goes first three times and the reads twice.
        if ((lado == 0) == (r % 2 == 0)) {
          const auto e0 = Relogio::now();
          geral->AtualizacaoAlarmes(lista);
          const auto e1 = Relogio::now();
          // Looked at after the clock has stopped. Exactly 1 is expected in each row, the one
          // alarm seeded for that vehicle; 0 or 2 ends the bench and names the vehicle.
          for (const auto& l : geral->Linhas())
            if (l.AlarmesPendentes != 1) throw Exception(fmt::format("vehicle {} without its alarm", l.Codigo));
          msTela = Ms(e0, e1);
        } else {
          const auto s0 = Relogio::now();
          // One table object for all the vehicles, made within the timed stretch and opened again
          // for each.
          tabelas::Tabela total("TotalAlarmes.Resumo", fonte);
          long long soma = 0;
          // The unit code of the pair is not used on this side: the read names the user and the
          // vehicle, with 0 for the unit and the operation.
          for (const auto& [veiculo, unidade] : unidades) {
            total.Fechar();
            total.DefinirParametro("CODIGOUSUARIO", dm->CodigoUsuario());
            total.DefinirParametro("CODIGOVEICULO", veiculo);
            total.DefinirParametro("CODIGOAVL", 0);
            total.DefinirParametro("CODIGOOPERACAO", 0);
            total.Abrir();
            // Adds up whatever rows come back. A vehicle without rows adds nothing, which the
            // check on the sum then shows: 499 instead of 500.
            for (total.Primeiro(); !total.Eof(); total.Proximo())
              soma += total.ValorCampo("TOTAL_RAST_GERAL").ComoInteiro();
            total.Fechar();
          }
          const auto s1 = Relogio::now();
          if (soma != kVeiculos) throw Exception(fmt::format("{} live alarms alone", soma));
          msSozinho = Ms(s0, s1);
        }
        // Events left over by the side just measured are handled here, between the clocks.
        QCoreApplication::processEvents();
      }
      tTela.push_back(msTela);
      tSozinho.push_back(msSozinho);
      // Screen over reads, so 1.0 means the screen adds nothing to the reads and 1.5 that it adds
      // half of their time. The sides of one run are compared with each other before any median is
      // taken.
      razoes.push_back(msTela / msSozinho);
      fmt::print("run {}: AtualizacaoAlarmes {:.1f} ms, the reads alone {:.1f} ms ({:.2f}x)\n", r + 1, msTela,
                 msSozinho, msTela / msSozinho);
    }
    fmt::print(
        "Fleet screen alarm round, {} vehicles: median {:.1f} ms, the {} reads alone {:.1f} ms; median ratio "
        "{:.2f}x (goal <= 1.5x)\n",
        kVeiculos, bench::Mediana(tTela), kVeiculos, bench::Mediana(tSozinho), bench::Mediana(razoes));
    // The screen was built on *dm, so it has to go before dm does; the bridge outlives them both
    // and is stopped last.
    geral.reset();
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    // Reached by the checks above as well as by database or connection errors; the summary is then
    // skipped and the exit code is 1.
    fmt::print(stderr, "bench_alarmes_frota: {}\n", e.what());
    return 1;
  }
  return 0;
}
