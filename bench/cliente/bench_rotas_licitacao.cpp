// The routes report of 50 sectors x 5 routes x 100 stretches, against PonteCliente (in this
// process, loopback TCP, a demo-seeded database of the local Firebird server, Qt offscreen): the
// window's "Visualizar" (each sector's routes, each route's stretches, each junction's points, the
// lines and turns) until the engine has laid out the last page, beside the same table fetches
// made alone, in the same run, the two sides alternating first.
//
//   bench_rotas_licitacao [runs=3]
#include <QApplication>
#include <QComboBox>
#include <QPushButton>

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
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/operacionais/unRelatorioLicitacao.h"
#include "cliente/impressao/uRelatorio.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;

namespace {

// Two of these sizes are bounded by the seed's keys. Route codes step by 10 per sector, so kRotas
// can't pass 10, and stretch codes step by 1000 per route, so kTrechos can't pass 1000. kTrechos
// must also stay even, since two stretches make a line and the checks halve it.
constexpr int kSetores = 50, kRotas = 5, kTrechos = 100;
const std::string kSenha = "bancada-rotas";

}  // namespace

int main(int argc, char** argv) {
  // Text that isn't a number gives 0 from atoi, which max lifts to 1, so the medians never get an
  // empty list.
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  // Qt picks its platform plugin while QApplication is built, so this has to come first. A value
  // already in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_rotas_licitacao", kSenha);
    // Macro-sector 9500 of the demo company with sectors 9600 + s, each with routes
    // 10000 + 10 s + r, each with stretches whose street changes every second stretch (two
    // stretches a line) and two points a stretch, heading east, then north.
    bancada::ExecutarSql(b.Texto,
                         "INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APELIDO, APAGADO) VALUES (9500, "
                         "1, 'BANCADA ROTAS', 'BROT', 'F')");
    // The sector rows below name this type in CODIGOTIPO and macro-sector 9500 in
    // CODIGOMACROSETOR, so both go in before them.
    bancada::ExecutarSql(b.Texto,
                         "INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (9501, 1, "
                         "'TIPO BANCADA', 'F')");
    // Every key is computed from the three counters. With S = 2, R = 3, T = 5 the route is 10023,
    // the stretch 10023005, its street 'RUA 2' (5 / 2 in whole numbers, shared with T = 4) and its
    // points 20046010 and 20046011. The highest point key, 20988199, still fits an INTEGER.
    bancada::ExecutarSql(
        b.Texto,
        fmt::format(
            "EXECUTE BLOCK AS DECLARE S INTEGER = 0; DECLARE R INTEGER; DECLARE T INTEGER; DECLARE ROTA INTEGER; "
            "DECLARE TR INTEGER; BEGIN WHILE (S < {0}) DO BEGIN "
            "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, APAGADO) VALUES (9600 + "
            ":S, 9500, 9501, 'SETOR BANCADA ' || :S, 'SB' || :S, 'F'); R = 0; WHILE (R < {1}) DO BEGIN "
            "ROTA = 10000 + 10 * :S + :R; INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, APELIDO, "
            "APAGADO) VALUES (:ROTA, 9600 + :S, 'ROTA ' || :ROTA, 'R' || :R, 'F'); T = 0; WHILE (T < {2}) DO BEGIN "
            "TR = :ROTA * 1000 + :T; INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, RUA, "
            "TRANSVERSAL_INICIO, TRANSVERSAL_FIM, TIPO, DISTANCIA) VALUES (:TR, :ROTA, :T, 'RUA ' || (:T / 2), "
            "'TRANSVERSAL ' || :T, 'TRANSVERSAL ' || (:T + 1), IIF(MOD(:T, 3) = 0, 'DN', 'DS'), 50 + MOD(:T, 7)); "
            "INSERT INTO SETORES_ROTAS_TRECHOS_PONTOS (CODIGO, CODIGOTRECHO, CODIGOROTA, SEQUENCIA, LATITUDE, "
            "LONGITUDE) VALUES (:TR * 2, :TR, :ROTA, 2 * :T, -23550000 + 500 * (:T / 2), -46630000 + 500 * :T); "
            "INSERT INTO SETORES_ROTAS_TRECHOS_PONTOS (CODIGO, CODIGOTRECHO, CODIGOROTA, SEQUENCIA, LATITUDE, "
            "LONGITUDE) VALUES (:TR * 2 + 1, :TR, :ROTA, 2 * :T + 1, -23550000 + 500 * (:T / 2) + 250 * MOD(:T, 2), "
            "-46630000 + 500 * :T + 250); T = T + 1; END R = R + 1; END S = S + 1; END END",
            kSetores, kRotas, kTrechos));
    // Declared before the bridge and the client because the bridge is started with it and is
    // stopped through it at the end.
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);

    auto janela = std::make_unique<cliente::TfrmRelatorioLicitacao>(nullptr, *dm);
    janela->show();
    // findText gives -1 when the macro-sector isn't listed, which leaves the combo without a
    // choice; the row count checked below is what would show it.
    janela->cbxOperacoes->setCurrentIndex(janela->cbxOperacoes->findText("BANCADA ROTAS"));
    janela->Filtrar();
    // This also protects marcarTodos, whose loop ends only at exactly kSetores marks and might
    // never get there with a list of another length.
    if (janela->ModeloSetores().rowCount() != kSetores)
      throw Exception(fmt::format("{} sectors listed of {}", janela->ModeloSetores().rowCount(), kSetores));
    // Clicks the title of column 0 until every sector is marked. If all are marked already, as
    // they may be after an earlier run, nothing is clicked.
    const auto marcarTodos = [&] {
      while (janela->Marcados() != kSetores) janela->grdAreasTitleClick(0);
    };

    int paginas = 0;
    // Replaces the step that would present the report: the finished report arrives here and only
    // its page count is kept. The lambda holds paginas by reference, so that variable must live as
    // long as the window can print.
    cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& r, QWidget*) { paginas = r.Paginas(); };
    auto fonte = dm->RemoteAdapterRelatorios();
    const int32_t empresa = static_cast<int32_t>(dm->CodigoEmpresa());

    std::vector<double> tJanela, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msJanela = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // Run 0 does the window first and run 1 the fetches first, and so on, so neither side
        // always gains from what the other has just warmed up. Both sides run once in each run.
        if ((lado == 0) == (r % 2 == 0)) {
          marcarTodos();
          // Cleared so that a click that prints nothing fails the check below instead of passing
          // on the previous run's count.
          paginas = 0;
          const auto a = Relogio::now();
          // click() calls the connected slots before it returns, so the clock read on the next
          // line covers the work done in them.
          janela->btnImprimir->click();
          msJanela = bancada::Ms(a, Relogio::now());
          // At least one page a sector, and 50 * 5 * 100 / 2 = 12500 lines. The check comes after
          // the clock has stopped and costs the window nothing.
          if (paginas < kSetores || janela->Trechos().QuantidadeRegistros() != kSetores * kRotas * kTrechos / 2)
            throw Exception(
                fmt::format("the window printed {} pages, {} lines", paginas, janela->Trechos().QuantidadeRegistros()));
        } else {
          int juncoes = 0;
          const auto a = Relogio::now();
          for (int s = 0; s < kSetores; ++s) {
            // A new table for each sector, route and junction, so each one is a fetch of its own:
            // 50 for the routes, 250 for the stretches and 12250 for the points.
            tabelas::Tabela rotas("Licitacao.Rotas", fonte);
            rotas.DefinirParametro("CODIGOEMPRESA", empresa);
            rotas.DefinirParametro("CODIGOSETOR", 9600 + s);
            rotas.Abrir();
            for (rotas.Primeiro(); !rotas.Eof(); rotas.Proximo()) {
              tabelas::Tabela trechos("Licitacao.Rotas.Trechos", fonte);
              trechos.DefinirParametro("CODIGOEMPRESA", empresa);
              trechos.DefinirParametro("CODIGOROTA", rotas.ValorCampo("CODIGO"));
              trechos.Abrir();
              // The codes are kept in the order the rows arrive, and the pairing below counts on
              // that being the order of the stretches along the route.
              std::vector<int64_t> codigos;
              for (trechos.Primeiro(); !trechos.Eof(); trechos.Proximo())
                codigos.push_back(trechos.ValorCampo("CODIGO").ComoInteiro());
              // The junctions the window asks: from each line's last stretch into the next.
              for (size_t t = 1; t + 1 < codigos.size(); t += 2) {
                // With 100 stretches t runs 1, 3, ... 97, pairing (1, 2), (3, 4) up to (97, 98).
                // That is 49 junctions a route; the last line has none after it.
                tabelas::Tabela pontos("Licitacao.Rotas.Trechos.Pontos", fonte);
                pontos.DefinirParametro("CODIGOEMPRESA", empresa);
                pontos.DefinirParametro("TRECHOINICIO", static_cast<long long>(codigos[t]));
                pontos.DefinirParametro("TRECHOFINAL", static_cast<long long>(codigos[t + 1]));
                pontos.Abrir();
                // Two stretches of two points each make 4 rows; a junction with any other number
                // isn't counted and makes the total below fall short.
                juncoes += pontos.QuantidadeRegistros() == 4;
              }
            }
          }
          msSozinho = bancada::Ms(a, Relogio::now());
          // 50 * 5 * (100 / 2 - 1) = 12250 junctions, worked out from the sizes so that a fetch
          // that came back short can't pass as a fast one.
          const int esperadas = kSetores * kRotas * (kTrechos / 2 - 1);
          if (juncoes != esperadas) throw Exception(fmt::format("{} junctions of {}", juncoes, esperadas));
        }
      }
      tJanela.push_back(msJanela);
      tSozinho.push_back(msSozinho);
      // The ratio is taken inside each run and its median reported, so a slow spell of the machine
      // weighs on both sides of the same ratio.
      razoes.push_back(msJanela / msSozinho);
      fmt::print("run {}: window {:.1f} ms ({} pages), the fetches alone {:.1f} ms ({:.2f}x)\n", r + 1, msJanela,
                 paginas, msSozinho, msJanela / msSozinho);
    }
    fmt::print(
        "Routes of {} sectors x {} routes x {} stretches, \"Visualizar\" to the last page laid out: median {:.1f} ms, "
        "the table fetches alone {:.1f} ms; median ratio {:.2f}x (goal <= 1.5x)\n",
        kSetores, kRotas, kTrechos, bench::Mediana(tJanela), bench::Mediana(tSozinho), bench::Mediana(razoes));
    // The window was built on *dm, so it goes first, then the client's data module, and the bridge
    // is stopped last, when no client is left using it.
    janela.reset();
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_rotas_licitacao: {}\n", e.what());
    return 1;
  }
  return 0;
}
