// The itinerary screen's periodic refresh over 2,000 itineraries of today against PonteCliente (in
// this process, loopback TCP, a demo-seeded database of the local Firebird server): the fresh copy
// of "RastreamentoItinerarios.Itinerarios" reopened, paired with the screen's copy by key and the
// changes copied (a twentieth of the itineraries ended on the server before each run), beside the
// raw fetch of the same rows through the same adapter, in the same run, the two sides taking turns.
// Goal: at most 1.5x.
//
//   bench_itinerarios_servidor [runs=7]
#include <QCoreApplication>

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
#include "cliente/rastreamento/uRastreamentoItinerariosRegra.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/tabela.h"

using Relogio = std::chrono::steady_clock;

namespace {

// Seeds the database with itineraries, starts the server, logs a client in and keeps one table,
// tela, open for all the runs as the screen would. Each run first changes rows straight in the
// database, then times two things in alternating order: a fresh table opened and merged into tela
// by AtualizarPorChave, and the same table merely opened. Both go through Abrir with the same
// parameters, so the difference between them is the merge. The changes must come before either
// clock, because the refresh is checked for having found them.
constexpr int kItinerarios = 2000;
const std::string kSenha = "bancada-itinerarios";

// Closes the table before setting the parameters, so the opening that follows fetches with the new
// values whether or not the table was open. All three tables of the bench are opened here and so
// ask for the same rows.
void Abrir(tabelas::Tabela& t, cliente::TdmPrincipal& dm, double hoje) {
  t.Fechar();
  t.DefinirParametro("CODIGOUSUARIO", dm.CodigoUsuario());
  t.DefinirParametro("CODIGOEMPRESA", dm.CodigoEmpresa());
  t.DefinirParametro("DATA_EXECUCAO", hoje);
  t.Abrir();
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  QCoreApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_itinerarios_servidor", kSenha);
    // ADMIN follows the demonstration group; today's itineraries over its vehicles, each with its
    // collaborator logged in and three orders, one of them attended.
    bancada::ExecutarSql(b.Texto,
                         "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
                         "VALUES (9720, 1, 1) MATCHING (CODIGO)");
    bancada::ExecutarSql(
        b.Texto,
        fmt::format(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE J INTEGER; BEGIN "
            "INSERT INTO ROTEIRIZADOR_LOTES (CODIGO, RETRANCA, DATA_PROGRAMACAO, APAGADO, CODIGOEMPRESA) VALUES "
            "(97200, 'BANCADA', CURRENT_DATE, 'F', 1); "
            "WHILE (I <= {}) DO BEGIN "
            "INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, DATA, DATAHORA_INICIO, DATAHORA_TERMINO, "
            "CODIGOVEICULO, CODIGOOPERACAO, APAGADO, MATRICULA, DATAHORA_LOGIN) VALUES (970000 + :I, 'BANCADA', "
            "CURRENT_DATE, DATEADD(7 HOUR TO CAST(CURRENT_DATE AS TIMESTAMP)), NULL, "
            "(SELECT FIRST 1 SKIP (MOD(:I, 10)) GV.CODIGOVEICULO FROM GRUPOSCONTROLE_VEICULOS GV WHERE "
            "GV.CODIGOGRUPOCONTROLE = 1 ORDER BY GV.CODIGO), 1, 'F', 'B' || :I, "
            "DATEADD(6 HOUR TO CAST(CURRENT_DATE AS TIMESTAMP))); "
            "INSERT INTO TAB_REP_RESUMO (CODIGO, MATRICULA, DATA_EXECUCAO, SETOR, APAGADO) VALUES (970000 + :I, "
            "'B' || :I, CURRENT_DATE, 'MICRO ' || MOD(:I, 40), 'F'); "
            "J = 1; WHILE (J <= 3) DO BEGIN "
            "INSERT INTO ROTEIRIZADOR_LOTES_OS (CODIGO, CODIGOLOTE, CODIGO_OS, ORDEMEXEC, LATITUDE, LONGITUDE, "
            "APAGADO) VALUES (9700000 + :I * 10 + :J, 97200, 'B' || :I || '-' || :J, :J, -23500000, -46600000, 'F'); "
            "INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, DATAHORA_CHEGADA, "
            "CODIGO_LOTE_OS) VALUES (9700000 + :I * 10 + :J, 970000 + :I, :J, IIF(:J = 1, CURRENT_TIMESTAMP, NULL), "
            "9700000 + :I * 10 + :J); "
            "J = J + 1; END "
            "I = I + 1; END END",
            kItinerarios));
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    auto fonte = dm->RemoteAdapterDB();
    // The whole part of the date and time is today at midnight. It is taken once, so all the
    // openings ask for the same day.
    const double hoje = std::floor(plataforma::Agora());
    // Lives across the runs: each refresh leaves its changes here, and the next one is compared
    // with that state.
    tabelas::Tabela tela("RastreamentoItinerarios.Itinerarios", fonte);
    Abrir(tela, *dm, hoje);
    // More rows are accepted, as the demonstration data may add its own; fewer would mean the
    // seeded ones are not all listed.
    if (tela.QuantidadeRegistros() < kItinerarios)
      throw Exception(fmt::format("the screen lists {} itineraries", tela.QuantidadeRegistros()));
    std::vector<double> tAtualizar, tBruto, razoes;
    for (int r = 0; r < rodadas; ++r) {
      // A twentieth of the itineraries ends (another twentieth each run).
      bancada::ExecutarSql(b.Texto, fmt::format("UPDATE VEICULOS_ITINERARIOS SET DATAHORA_TERMINO = CURRENT_TIMESTAMP "
                                                "WHERE CODIGO BETWEEN 970000 AND 972000 AND MOD(CODIGO, 20) = {}",
                                                r % 20));
      double msAtualizar = 0, msBruto = 0;
      for (int lado = 0; lado < 2; ++lado) {
        if ((lado == 0) == (r % 2 == 0)) {
          const auto a0 = Relogio::now();
          // The clock covers making the table, fetching it and merging it into tela; a1 is read
          // before the check and before this table is destroyed.
          tabelas::Tabela servidor("RastreamentoItinerarios.Itinerarios", fonte);
          Abrir(servidor, *dm, hoje);
          const auto res = cliente::rastreamento::AtualizarPorChave(tela, servidor, "CODIGO");
          const auto a1 = Relogio::now();
          // At least 2000 / 20 = 100 rows must have changed, otherwise the time would describe a
          // refresh that missed the update.
          if (res.Alteradas < kItinerarios / 20)
            throw Exception(fmt::format("the refresh changed {} rows", res.Alteradas));
          msAtualizar = bancada::Ms(a0, a1);
        } else {
          const auto b0 = Relogio::now();
          tabelas::Tabela bruta("RastreamentoItinerarios.Itinerarios", fonte);
          Abrir(bruta, *dm, hoje);
          const auto b1 = Relogio::now();
          if (bruta.QuantidadeRegistros() < kItinerarios) throw Exception("the raw fetch lost rows");
          msBruto = bancada::Ms(b0, b1);
        }
        // Handles the Qt events queued so far while neither clock is running.
        QCoreApplication::processEvents();
      }
      tAtualizar.push_back(msAtualizar);
      tBruto.push_back(msBruto);
      // Lower is better: 30 ms of refresh over 20 ms of raw fetch is 1.50x, just at the goal. The
      // goal is only printed and does not affect the exit code.
      razoes.push_back(msAtualizar / msBruto);
      fmt::print("run {}: refresh {:.1f} ms, raw fetch {:.1f} ms ({:.2f}x)\n", r + 1, msAtualizar, msBruto,
                 msAtualizar / msBruto);
    }
    fmt::print(
        "Itinerary refresh over {} itineraries: median {:.1f} ms, the raw fetch {:.1f} ms; median ratio {:.2f}x "
        "(goal <= 1.5x)\n",
        kItinerarios, bench::Mediana(tAtualizar), bench::Mediana(tBruto), bench::Mediana(razoes));
    // The client goes before the server it is connected to, and the stop itself is run through
    // laco.
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_itinerarios_servidor: {}\n", e.what());
    return 1;
  }
  return 0;
}
