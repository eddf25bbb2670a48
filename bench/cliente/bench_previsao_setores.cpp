// The forecast screen's load of a day with 1,000 runs (each sector one area of four vertices),
// against PonteCliente (in this process, loopback TCP, a demo-seeded database of the local
// Firebird server, Qt offscreen): TfrmRastreamentoPrevisao's IniciarSetores (the rows with their
// derived values, one map object per sector with its areas and the run's marker) beside fetching
// the same day table and each sector's areas and vertices alone through the same adapter, in the
// same run. Goal: at most 2x. Then, on the screen shown on its page: 1,000 partials handed over in
// one pump tick (AtualizarParciais for every run: the row's edit, its delays fetched again from
// "RastreamentoPrevisaoSetor.Atraso", the colour) beside the same row edits and delay fetches made
// alone on a table of the same rows. Goal: at most 1.5x.
//
//   bench_previsao_setores [runs=5]
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "bench/cliente/bench_paginas.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/setores/uPrevisaoSetores.h"
#include "cliente/setores/unRastreamentoPrevisao.h"
#include "cliente/web/uPaginasWeb.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/suporte/ambiente.h"

using Relogio = std::chrono::steady_clock;

namespace {

// This count sets the seeding loop, the least number of sectors and vertices accepted, and the
// calls per round of partials. With the base code 90000 it gives the codes 90001 to 91000.
constexpr int kCorridas = 1000;
const std::string kSenha = "bancada-previsao";

}  // namespace

// The two measurements share one bridge, one login and the seeded rows. The goals are only
// printed, so a ratio above them still returns 0; an exception, such as one from a failed row
// count, ends the run with 1.
int main(int argc, char** argv) {
  // Text that is not a number gives 0 from atoi, and max lifts that and negative values to 1, so
  // the medians have at least one round to work on.
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // The environment, the page scheme and the shared OpenGL attribute are all set before
  // QApplication is built, because Qt takes them into account while it starts. The platform is
  // forced here, while the two web engine variables below keep a value the caller has set.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  cliente::web::RegistrarEsquemaPaginas();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_previsao_setores", kSenha);
    const std::string& texto = b.Texto;
    // The whole part of a TDateTime is the day, so floor turns 45000.75 into 45000. The seed's
    // date is fixed here, but the day queries below work out theirs again, so the run must start
    // and end on the same day to find these rows.
    const std::string hoje = plataforma::FormatarDataHora("yyyy-mm-dd", std::floor(plataforma::Agora()));
    // 1,000 sectors of the company with one square area each, and today's run of each on one of
    // the demonstration's vehicles with its forecast.
    bancada::ExecutarSql(
        texto,
        "UPDATE OR INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (90000, "
        "1, 'BANCADA', 'F') MATCHING (CODIGO)");
    // One code, 90000 + I, serves as sector, area, route, run and forecast, which lets the
    // partials below address a run by its index alone. Vertices take four codes per sector: I = 1
    // uses 900004 to 900007 and I = 2 starts at 900008, so none collide. The vehicle is 1 + MOD(I,
    // 100), ten runs for each of 100 vehicles, and the first delay cycles from -0.03 to 0.03.
    bancada::ExecutarSql(
        texto,
        fmt::format(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= {0}) DO BEGIN "
            "INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, COR, TOLERANCIA_TPO_MIN, "
            "TOLERANCIA_TPO_MAX, COR_TPO_MIN, COR_TPO_MAX, APAGADO) VALUES (90000 + :I, NULL, 90000, 'BANCADA ' || "
            "LPAD(:I, 4, '0'), 'B', 255, 0.02, 0.08, 'clYellow', 'clRed', 'F'); "
            "INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR) VALUES (90000 + :I, 90000 + :I); "
            "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES "
            "(900000 + 4 * :I, 90000 + :I, -23500000 + :I * 100, -46600000); "
            "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES "
            "(900001 + 4 * :I, 90000 + :I, -23500000 + :I * 100, -46599900); "
            "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES "
            "(900002 + 4 * :I, 90000 + :I, -23499900 + :I * 100, -46599900); "
            "INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES "
            "(900003 + 4 * :I, 90000 + :I, -23499900 + :I * 100, -46600000); "
            "INSERT INTO SETORES_CUMPRIMENTO (CODIGO, CODIGOSETOR, CODIGOROTA, DATA_CUMPRIMENTO, ATIVO) VALUES "
            "(90000 + :I, 90000 + :I, 90000 + :I, DATE '{1}', 'T'); "
            "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
            "DATAHORA_INICIO, CODIGO_SETORES_CUMPRIMENTO) VALUES (90000 + :I, 90000 + :I, 1 + MOD(:I, 100), :I, "
            "DATE '{1}', TIMESTAMP '{1} 08:00:00', 90000 + :I); "
            "INSERT INTO SETORES_CUMPRIMENTO_PREVISAO (CODIGO, CODIGO_SETOR_CUMPRIMENTO, PARCIAL1_FECHADA, "
            "TPO_TOTAL_CALC, DIST_TOTAL_PREV, DIST_TOTAL_EXEC, ATRASO_TEMPO1) VALUES (90000 + :I, 90000 + :I, 'T', "
            "0.2, 5200, 2600, MOD(:I, 7) * 0.01 - 0.03); "
            "I = I + 1; END END",
            kCorridas, hoje));
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    auto fonte = dm->RemoteAdapterDB();
    std::vector<double> tTela, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msTela = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // In round 0 the screen goes first, in round 1 the bare fetches do, and so on. What the
        // first side leaves warm for the second therefore does not favour the same side in every
        // round.
        if ((lado == 0) == (r % 2 == 0)) {
          // A screen of its own each round (its load skips the rows it holds); made outside the time.
          auto tela = std::make_unique<cliente::TfrmRastreamentoPrevisao>(nullptr, *dm);
          // The icons are fetched before the clock starts, since the other side fetches none and
          // the ratio would otherwise charge them to the load.
          tela->qryIcones->DefinirParametro("CODIGOEMPRESA", dm->CodigoEmpresa());
          tela->qryIcones->Abrir();
          const auto e0 = Relogio::now();
          tela->IniciarSetores();
          const auto e1 = Relogio::now();
          // A short load would look fast, so it ends the run instead of giving a time. The test is
          // for at least 1,000 because the day may hold other runs besides the seeded ones.
          if (tela->Setores.Count() < kCorridas)
            throw Exception(fmt::format("the screen built {} sectors", tela->Setores.Count()));
          msTela = bancada::Ms(e0, e1);
        } else {
          const auto s0 = Relogio::now();
          tabelas::Tabela dia("RastreamentoPrevisao.Setores", fonte);
          dia.DefinirParametro("DATA", std::floor(plataforma::Agora()));
          dia.Abrir();
          tabelas::Tabela areas("RastreamentoPrevisao.Setores.Areas", fonte);
          tabelas::Tabela pontos("RastreamentoPrevisao.Setores.Areas.Coordenadas", fonte);
          // Vertices follow the current area, CODIGO to CODIGOAREA, so the inner loop gets each
          // area's vertices just by moving through the areas.
          pontos.DefinirMestre(areas, "CODIGO", "CODIGOAREA");
          long long vertices = 0;
          for (dia.Primeiro(); !dia.Eof(); dia.Proximo()) {
            // The table is closed before its parameter changes, so that Abrir fetches the areas of
            // this run's sector and not those of the one before. This makes one areas fetch per
            // row of the day.
            areas.Fechar();
            areas.DefinirParametro("CODIGOSETOR", dia.ValorCampo("CODIGO").ComoInteiro());
            areas.Abrir();
            for (areas.Primeiro(); !areas.Eof(); areas.Proximo()) vertices += pontos.QuantidadeRegistros();
            areas.Fechar();
          }
          const auto s1 = Relogio::now();
          // Four vertices for each of 1,000 sectors make 4,000 the least acceptable count. It
          // shows that the bare side really fetched the data it is timed for.
          if (vertices < 4 * kCorridas) throw Exception(fmt::format("{} vertices alone", vertices));
          msSozinho = bancada::Ms(s0, s1);
        }
        // Events left queued by one side run here, outside both clocks, instead of inside the next
        // side's time.
        QCoreApplication::processEvents();
      }
      tTela.push_back(msTela);
      tSozinho.push_back(msSozinho);
      // The ratio is taken within a round, whose sides ran close together, and the median is taken
      // of these ratios. Rounds of 100/50, 300/100 and 120/100 ms give 2, 3 and 1.2, so 2, whereas
      // dividing the two medians would give 120/100 = 1.2.
      razoes.push_back(msTela / msSozinho);
      fmt::print("run {}: IniciarSetores {:.1f} ms, the fetches alone {:.1f} ms ({:.2f}x)\n", r + 1, msTela, msSozinho,
                 msTela / msSozinho);
    }
    fmt::print(
        "Forecast screen load, {} runs: median {:.1f} ms, the fetches alone {:.1f} ms; median ratio {:.2f}x "
        "(goal <= 2x)\n",
        kCorridas, bench::Mediana(tTela), bench::Mediana(tSozinho), bench::Mediana(razoes));

    // ---- 1,000 partials in one tick, on the screen shown on its page.
    bench_paginas::TPastaPaginas paginas("bench_previsao_parciais", {});
    {
      // The settings are saved before the screen below is made, so the page folder is already in
      // the file when the screen comes to load its page.
      auto ini = dm->AbrirArquivoConfiguracao();
      ini->GravarTexto("WebGoogle", "Host", paginas.Html().string());
      ini->GravarTexto("Mapa", "TilesSatelite", "");
      ini->Salvar();
    }
    // One screen serves all the rounds here, unlike in the load part, because partials edit rows
    // that are already there.
    auto tela = std::make_unique<cliente::TfrmRastreamentoPrevisao>(nullptr, *dm);
    tela->resize(900, 700);
    tela->show();
    // All three conditions must hold before timing. A load still in progress would share the clock
    // with the partials, and its rows might not all be there to edit.
    if (!bench_paginas::Esperar([&] { return tela->MapaPronto() && !tela->Carregando() && tela->Registrado(); },
                                std::chrono::seconds(300)))
      throw Exception("the forecast screen's page did not load");
    // The same rows on a table of their own, for the edits alone.
    tabelas::Tabela sozinha("sozinha");
    // The table is local and has the screen's own field list, filled by the same kind of day
    // query, so the edits alone work on rows of the same shape and number.
    sozinha.CriarLocal(cliente::setores::CamposPrevisao());
    {
      tabelas::Tabela dia("RastreamentoPrevisao.Setores", fonte);
      dia.DefinirParametro("DATA", std::floor(plataforma::Agora()));
      dia.Abrir();
      for (dia.Primeiro(); !dia.Eof(); dia.Proximo()) {
        sozinha.Acrescentar();
        cliente::setores::PreencherLinhaPrevisao(sozinha, dia);
        sozinha.Gravar();
      }
    }
    std::vector<double> tParciais, tEdicoes, razoesParciais;
    for (int r = 0; r < rodadas; ++r) {
      // The distance changes with the round, 1000 then 1100 and so on, so each round writes a new
      // value and the check after the screen's side cannot pass on what an earlier round left.
      const double distancia = 1000.0 + 100 * r;
      double msTela = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        if ((lado == 0) == (r % 2 == 0)) {
          const auto e0 = Relogio::now();
          // The loop never returns to the event loop, which is what makes this one tick. The clock
          // stops right after it, so work the screen leaves queued runs in processEvents below and
          // is not counted.
          for (int i = 1; i <= kCorridas; ++i) {
            ServidorDataBase_Intf::TParciais p;
            p.CodigoSetor = p.CodigoSetorCumprimento = 90000 + i;
            p.Parcial1_Fechada = true;
            p.DistanciaPercorrida = distancia;
            p.TempoExecutado = 0.1;
            tela->AtualizarParciais(p);
          }
          msTela = bancada::Ms(e0, Relogio::now());
          // Localizar must come first, as it moves to the row that ValorCampo then reads. DistPerc
          // is a thousandth of the distance sent: 1100 in round 1 must read 1.1, within 1e-9 for
          // decimal rounding. Only the last run, 91000, is checked, after the clock has stopped.
          if (!tela->cdsSetores.Localizar("Codigo", {tabelas::Valor(90000 + kCorridas)}) ||
              std::abs(tela->cdsSetores.ValorCampo("DistPerc").ComoDecimal() - distancia / 1000) > 1e-9)
            throw Exception("the screen's last row did not take its partials");
        } else {
          const auto s0 = Relogio::now();
          for (int i = 1; i <= kCorridas; ++i) {
            // This moves the table to the run's row, which Editar and the calls after it then
            // change. The search is inside the timing on purpose, as part of the cost of an edit.
            if (!sozinha.Localizar("CodigoSetorCumprimento", {tabelas::Valor(90000 + i)}))
              throw Exception("a row is missing alone");
            cliente::setores::TParciaisPush p;
            p.Fechada = {true, false, false, false};
            p.DistanciaPercorrida = distancia;
            p.TempoExecutado = 0.1;
            sozinha.Editar();
            cliente::setores::AplicarParciais(sozinha, p);
            // A new table is opened for every run, so the delays cost one fetch per partial, 1,000
            // a round, and are not reused between runs.
            tabelas::Tabela atrasos("RastreamentoPrevisaoSetor.Atraso", fonte);
            atrasos.DefinirParametro("CODIGO_SETOR_CUMPRIMENTO", 90000 + i);
            atrasos.Abrir();
            std::array<double, 4> a{};
            // Index k counts from 0 and the field names from 1, so a[0] takes ATRASO_TEMPO1 and
            // a[3] takes ATRASO_TEMPO4.
            for (int k = 0; k < 4; ++k) a[k] = atrasos.ValorCampo(fmt::format("ATRASO_TEMPO{}", k + 1)).ComoDecimal();
            cliente::setores::AplicarAtrasos(sozinha, a);
            // The colour is worked out from the row itself, so it comes after the partials and
            // delays are in it and before Gravar posts the edit.
            sozinha.DefinirValor("CorAtual", cliente::setores::CorSetorLinha(sozinha));
            sozinha.Gravar();
          }
          msSozinho = bancada::Ms(s0, Relogio::now());
        }
        QCoreApplication::processEvents();
      }
      tParciais.push_back(msTela);
      tEdicoes.push_back(msSozinho);
      razoesParciais.push_back(msTela / msSozinho);
      fmt::print("run {}: 1,000 partials on the screen {:.1f} ms, the edits and fetches alone {:.1f} ms ({:.2f}x)\n",
                 r + 1, msTela, msSozinho, msTela / msSozinho);
    }
    fmt::print(
        "Forecast screen, {} partials in one tick: median {:.1f} ms, the edits and fetches alone {:.1f} ms; median "
        "ratio {:.2f}x (goal <= 1.5x)\n",
        kCorridas, bench::Mediana(tParciais), bench::Mediana(tEdicoes), bench::Mediana(razoesParciais));
    // The order matters: the screen was built on a reference to dm and must go first, and the
    // client goes before the bridge it talks to is stopped.
    tela.reset();
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_previsao_setores: {}\n", e.what());
    return 1;
  }
  return 0;
}
