// The single-vehicle screen against PonteCliente (in this process, loopback TCP, a demo-seeded
// database of the local Firebird server, Qt offscreen, the page never shown), two measurements in
// the same run:
// - 1,000 new alarms pushed while the dispatcher treats the vehicle's alarms
//   (TfrmRastreamentoVeiculoWeb::MontarAlarmes: a row of the grid's table, the grid's row where the
//   table's order puts it), beside plain appends of the same rows to a table of the same remote
//   dataset (goal: the appends' time at least 50% of MontarAlarmes').
// - 10,000 pendency events over 200 pendencies, each with its status window
//   (AtualizarPendenciasInternas), beside a plain map update of the same statuses (goal: at least
//   30%).
// - A period of 100,000 history points (a second apart) on the shown page: the period's read, the
//   trips and their drawing (arrows off) until the page answers the next call, beside the raw
//   read of the same rows plus one page call carrying their positions (goal: at most 2x).
//
//   bench_rastreamento_veiculo_telas [runs=5] [history=1]   (history=0 leaves the period out)
#include <QApplication>
#include <QTableWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "bench/cliente/bench_paginas.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/rastreamento/unRastreamentoVeiculoWeb.h"
#include "cliente/rastreio/unPendenciasStatus.h"
#include "cliente/web/modelo/unGoogle.h"
#include "cliente/web/uPaginaMapa.h"
#include "cliente/web/uPaginasWeb.h"
#include "plataforma/base/datahora.h"
#include "plataforma/config/ini.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"

using Relogio = std::chrono::steady_clock;
namespace sdb = ServidorDataBase_Intf;

namespace {

// The map check after the pendency events expects all kPendencias codes, so kEventos must not fall
// below kPendencias; 10000 events over 200 give each pendency 50.
constexpr int kAlarmes = 1000;
constexpr int kPendencias = 200;
constexpr int kEventos = 10000;
// One number is the key of every row seeded for this vehicle: device, vehicle, link between them,
// group entry, alarm and event. That is why the SQL repeats {0} and why CODIGOVEICULO and
// CODIGOAVL, or CODIGODISPOSITIVO, later receive the same value.
constexpr int kVeiculo = 9101;
constexpr int kPontos = 100000;
const std::string kSenha = "bancada-veiculo";

// Builds alarm i of a run. The times are a minute apart (i / 1440 of a day), so i = 90 falls at
// 47000.0625, and the priorities cycle through 10, 20 and 30, which gives the sort by time and
// level distinct times to work with. Coordinates are whole millionths of a degree, and the speed
// is text, as the contract type carries it.
std::unique_ptr<sdb::TAlarme> Alarme(int64_t codigo, int i) {
  auto r = std::make_unique<sdb::TAlarme>();
  sdb::TAlarme& a = *r;
  a.Codigo = codigo;
  a.Descricao = "BANCADA " + std::to_string(i);
  a.Cor = "clRed";
  a.Velocidade = std::to_string(i % 90);
  a.Latitude = -25430000 + i;
  a.Longitude = -49270000;
  a.Prioridade = 10 * (1 + i % 3);
  a.DataHora = 47000 + i / 1440.0;
  return r;
}

// The rows as MontarAlarmes writes them, into an open table of the grid's dataset.
void Acrescentar(tabelas::Tabela& t, const sdb::TAlarme& a) {
  // The new row has to be begun before its fields are set, and Gravar closes it; both belong to
  // the cost being timed.
  t.Acrescentar();
  t.DefinirValor("CODIGO", tabelas::Valor(a.Codigo));
  t.DefinirValor("DESCRICAO", tabelas::Valor(a.Descricao));
  t.DefinirValor("COR", tabelas::Valor(a.Cor));
  // The speed arrives as text and the column takes an integer; atoi turns text without leading
  // digits into 0 instead of failing.
  t.DefinirValor("VELOCIDADE", tabelas::Valor(static_cast<int64_t>(std::atoi(a.Velocidade.c_str()))));
  t.DefinirValor("LONGITUDE", tabelas::Valor(static_cast<int64_t>(a.Longitude)));
  t.DefinirValor("LATITUDE", tabelas::Valor(static_cast<int64_t>(a.Latitude)));
  t.DefinirValor("SINALGPS", tabelas::Valor(static_cast<int64_t>(a.SinalGPS)));
  t.DefinirValor("NIVEL_ALARME", tabelas::Valor(static_cast<int64_t>(a.Prioridade)));
  t.DefinirValor("DATAHORA_ALARME", tabelas::Valor(a.DataHora));
  t.DefinirValor("LOGRADOURO", tabelas::Valor(std::string("Clique para ver o logradouro")));
  t.Gravar();
}

}  // namespace

// Everything is seeded before the bridge and the client start. The alarm and pendency parts then
// run on the hidden screen, and the history part comes last because it needs the page up. Each
// part does its checks outside the clock, so a wrong result stops the program instead of yielding
// a figure.
int main(int argc, char** argv) {
  // A count of zero, a negative one or text that is no number all end as 1 run, so the medians
  // have at least one value.
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const bool comHistorico = argc > 2 ? std::atoi(argv[2]) != 0 : true;
  // This has to precede QApplication, which reads its platform settings from the environment while
  // it is being constructed.
  bench_paginas::PrepararNavegador();
  QApplication app(argc, argv);
  // Declared outside the try, so the pages outlive the screen that loads them, also when an
  // exception unwinds the block.
  const bench_paginas::TPastaPaginas paginas("bench_rastreamento_veiculo_telas", {});
  try {
    sdb::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_rastreamento_veiculo_telas", kSenha);
    // One vehicle with its tracker in the demonstration group (operation 1) and one alarm of it
    // with a place, so that the treatment opens with one row.
    bancada::ExecutarSql(
        b.Texto,
        fmt::format("EXECUTE BLOCK AS BEGIN "
                    "INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, CONECTADO, "
                    "STATUS_EQUIPAMENTO, APAGADO) VALUES ({0}, 'B{0}', 1, 1, 'F', 'D', 'F'); "
                    "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
                    "APAGADO) VALUES ({0}, 'BANCADA', 'BCD{0}', 1, 1, '{0}', 'F'); "
                    "INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DESCRICAO, "
                    "DATAHORA_ATIVACAO, REMOVIDO, CODIGOAVLS) VALUES ({0}, {0}, {0}, 'RASTREADOR', "
                    "TIMESTAMP '2024-01-01 00:00:00', 'F', 0); "
                    "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
                    "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES ({0}, 1, {0}, {0}, 1); "
                    "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, MODELO, "
                    "CODIGOOPERACOES, APAGADO) VALUES ({0}, 'BANCADA', 1, 1, 'T', 1, 'F'); "
                    "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
                    "TIPOEVENTO, DISPARAR_ALARME, POSICAO, INATIVO, APAGADO) VALUES ({0}, 1, 'BV', 'EVENTO "
                    "VEICULO', 'AVL', 'T', 100, 'F', 'F'); "
                    "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, "
                    "ALARME_RELATORIO, NOTIFICAR_RAST_GERAL) VALUES ({0}, {0}, {0}, 10, 1, 'H', 'T'); "
                    "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGOEMPRESA, "
                    "CODIGOALARMEEVENTO, STATUS, DATAHORA_ALARME, LATITUDE, LONGITUDE) VALUES ({0}, {0}, {0}, 1, "
                    "{0}, 'P', CURRENT_TIMESTAMP, -25430000, -49270000); END",
                    kVeiculo));
    // ADMIN follows the demonstration group (the history tables show only its vehicles).
    bancada::ExecutarSql(b.Texto,
                         "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
                         "VALUES (9101, 1, 1) MATCHING (CODIGO)");
    // The vehicle's history: 100,000 points a second apart from 02/01/2031 10:00, wandering
    // about 30 m a step.
    if (comHistorico)
      bancada::ExecutarSql(
          b.Texto,
          fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {1}) DO BEGIN "
                      "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
                      "DATAHORA_GMT, LATITUDE, LONGITUDE, VELOCIDADE, PARADO) VALUES (NEXT VALUE FOR "
                      "GEN_RASTREAMENTO_HISTORICO, {0}, {0}, DATEADD(SECOND, :I, TIMESTAMP '2031-01-02 10:00:00'), "
                      "DATEADD(SECOND, :I + 10800, TIMESTAMP '2031-01-02 10:00:00'), -25430000 + "
                      "CAST(135000 * SIN(:I / 500.0) AS INTEGER), -49270000 + CAST(135000 * (1 - COS(:I / 500.0)) "
                      "AS INTEGER) + :I, 40, 'F'); I = I + 1; END END",
                      kVeiculo, kPontos));
    {
      // The client's configuration points the map at the local pages. It is written and saved
      // before ClienteLogado below creates the client over the same folder.
      plataforma::config::ArquivoIni dat(b.Pasta / "cliente" / "CentralFrota.dat");
      dat.GravarTexto("WebGoogle", "Host", paginas.Html().string());
      dat.GravarTexto("Mapa", "TilesSatelite", "");
      dat.Salvar();
    }
    // The loop is declared first, then the bridge, the client and the screen; unwinding destroys
    // them in reverse, so no user outlives what it depends on.
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    // The grid alone is measured: no alert windows nor sounds.
    dm->DefinirOpcoesEventos(dm->EventosSetores(), false, dm->EventosChat());
    auto tela = std::make_unique<cliente::TfrmRastreamentoVeiculoWeb>(
        nullptr, *dm, QStringLiteral("Bancada"), kVeiculo, kVeiculo, 0, dm->CodigoEmpresa(), 1, 0,
        QStringLiteral("BCD"), QStringLiteral("B"), nullptr);
    // Announces one pending alarm, matching the single row seeded in VEICULOS_ALARMES.
    tela->AtualizarTotalAlarmes(1);

    std::vector<double> tMontar, tPlano, rAlarmes;
    for (int r = 0; r < rodadas; ++r) {
      // The same action enters and leaves the treatment, so each run triggers it twice and the
      // next one starts from the closed state.
      tela->actTratarAlarmes->trigger();
      // Exactly one row also proves that the alarms of the run before are gone; leftovers would
      // make the grid larger and the runs incomparable.
      if (!tela->ModoTratamentoAlarmes || tela->grdAlarmesPendentes->rowCount() != 1)
        throw Exception("the treatment did not open with the vehicle's alarm");
      // The alarms are built before the clock starts, and both sides read these same objects.
      std::vector<std::unique_ptr<sdb::TAlarme>> novos;
      // Each run has its own block of codes: run 0 uses 50000000 to 50000999 and run 1 starts at
      // 50001000, so no alarm repeats one already shown.
      for (int i = 0; i < kAlarmes; ++i) novos.push_back(Alarme(int64_t{50000000} + r * kAlarmes + i, i));
      const auto m0 = Relogio::now();
      for (const auto& a : novos) tela->MontarAlarmes(*a);
      const auto m1 = Relogio::now();
      // The 1000 new rows plus the seeded one. An alarm that was dropped or merged would show
      // here.
      if (tela->grdAlarmesPendentes->rowCount() != kAlarmes + 1) throw Exception("the grid lacks rows");
      // A fresh table for each run, so its appends start from what the server returns and not from
      // the rows of earlier runs. Parameters come before Abrir, which reads with them; creating,
      // opening and setting the order all stay outside the timed stretch.
      tabelas::Tabela plana("RastreamentoVeiculo.AlarmesPendentes", dm->RemoteAdapterAlarmes());
      plana.DefinirParametro("CODIGOEMPRESA", dm->CodigoEmpresa());
      plana.DefinirParametro("CODIGOUSUARIO", dm->CodigoUsuario());
      plana.DefinirParametro("CODIGOVEICULO", kVeiculo);
      plana.DefinirParametro("CODIGOAVL", kVeiculo);
      plana.DefinirParametro("CODIGOOPERACAO", 1);
      plana.Abrir();
      plana.DefinirRegistrarAlteracoes(false);
      plana.OrdenarPor({{"DATAHORA_ALARME", true}, {"NIVEL_ALARME", true}});
      const auto p0 = Relogio::now();
      for (const auto& a : novos) Acrescentar(plana, *a);
      const auto p1 = Relogio::now();
      tela->actTratarAlarmes->trigger();  // leaves the mode: the held alarm goes back
      const double a = bancada::Ms(m0, m1), p = bancada::Ms(p0, p1);
      tMontar.push_back(a);
      tPlano.push_back(p);
      // Plain time over screen time, so higher is better: 40 ms of appends against 60 ms of
      // MontarAlarmes gives 67%, above the goal of 50%.
      rAlarmes.push_back(p / a);
      fmt::print("run {}: MontarAlarmes x{} {:.1f} ms, plain appends {:.1f} ms, ratio {:.0f}%\n", r + 1, kAlarmes, a, p,
                 100 * p / a);
    }

    // 200 pendencies, each with its status window in its panel.
    for (int i = 0; i < kPendencias; ++i) {
      // Each pendency is made known to the screen before its status window is embedded, with codes
      // 800000 to 800199. The events below reuse these codes, so the timed calls update existing
      // pendencies. This preparation is not timed.
      sdb::TNovaPendencia p;
      p.Codigo = 800000 + i;
      p.CodigoVeiculo = kVeiculo;
      p.Mensagem = "PENDENTE";
      p.RespostaComando = "DIN";
      tela->AtualizarPendenciasInternas(p);
      tela->EmbutirStatusPendencia(new cliente::setores::TfrmPendenciasStatus(
          tela.get(), QStringLiteral("DIN"), p.Codigo, QStringLiteral("Bancada"), &dm->Log()));
    }
    // The events are prepared once and replayed in every run, which keeps their construction out
    // of both timings.
    std::vector<sdb::TNovaPendencia> eventos(kEventos);
    for (int i = 0; i < kEventos; ++i) {
      eventos[i].Codigo = 800000 + i % kPendencias;
      eventos[i].CodigoVeiculo = kVeiculo;
      // The status flips on each pass over the pendencies: events 0 to 199 carry spCarregado, 200
      // to 399 spExecutando, and so on. Consecutive events of one pendency therefore always
      // differ. The last pass, number 49, ends in spExecutando, so the first event of the next run
      // is a change as well.
      eventos[i].Status = (i / kPendencias) % 2 ? sdb::StatusPendencia_spExecutando : sdb::StatusPendencia_spCarregado;
      eventos[i].Mensagem = "Comando";
      eventos[i].RespostaComando = "DIN";
    }
    std::vector<double> tPend, tMapa, rPend;
    for (int r = 0; r < rodadas; ++r) {
      const auto e0 = Relogio::now();
      for (const auto& e : eventos) tela->AtualizarPendenciasInternas(e);
      const auto e1 = Relogio::now();
      // The map is new in each run: the first 200 events insert and the other 9800 overwrite, all
      // inside the timed stretch.
      std::unordered_map<int64_t, sdb::StatusPendencia> mapa;
      const auto s0 = Relogio::now();
      for (const auto& e : eventos) mapa[e.Codigo] = e.Status;
      const auto s1 = Relogio::now();
      // Checks that every pendency was reached, and also uses the map, so the loop that fills it
      // has a visible result.
      if (static_cast<int>(mapa.size()) != kPendencias) throw Exception("the map lacks pendencies");
      const double a = bancada::Ms(e0, e1), p = bancada::Ms(s0, s1);
      tPend.push_back(a);
      tMapa.push_back(p);
      rPend.push_back(p / a);
      fmt::print("run {}: AtualizarPendenciasInternas x{} {:.2f} ms, plain map {:.3f} ms, ratio {:.2f}%\n", r + 1,
                 kEventos, a, p, 100 * p / a);
    }

    // The period on the shown page.
    tela->resize(900, 650);
    // Shown only now, so the alarm and pendency figures above were taken with the page hidden. The
    // wait that follows keeps the page's loading out of the first history run.
    if (comHistorico) tela->show();
    if (comHistorico && !bench_paginas::Esperar([&] { return tela->PaginaAtiva(); }, std::chrono::seconds(60)))
      throw Exception("the page did not come up");
    const double inicio = plataforma::CodificarDataHora(2031, 1, 2, 10, 0, 0, 0);
    // 1.2 days are 103,680 seconds, while the last point lies 99,999 seconds after the first, so
    // the whole history falls inside the period with some margin. Raising kPontos above 103,681
    // would leave points out and fail the count below.
    const double fim = inicio + 1.2;
    // Supplies the period in place of a user's choice, so the action can run unattended. It
    // captures inicio and fim by reference; they must stay alive while the action can still be
    // triggered.
    tela->EscolherPeriodo = [&] {
      return std::optional(cliente::TfrmRastreamentoVeiculoWeb::TPedidoHistorico{inicio, fim, true, true, false});
    };
    std::vector<double> tHist, tCru, rHist;
    // Without the history there are no runs and the three vectors stay empty, which is why the
    // summary below is guarded by the same flag.
    for (int r = 0; r < (comHistorico ? rodadas : 0); ++r) {
      const auto h0 = Relogio::now();
      tela->actHistoricoPeriodoExecute();
      // A call queued behind the drawing: waiting for its answer makes the measured time include
      // the page's work and not just the sending.
      const QString desenhado = tela->ChamarEsperando("dadosHistorico", nlohmann::ordered_json::array());
      const auto h1 = Relogio::now();
      int pontos = 0;
      // The points are summed over all trips. The total must be exactly kPontos: fewer means
      // points lost in the cutting, while trips left from the previous run would push it to
      // 200,000.
      for (int k = 0; k < tela->Historicos.Count(); ++k) pontos += tela->Historicos.GetItem(k)->Pontos.Count();
      if (pontos != kPontos || desenhado.isEmpty())
        throw Exception(fmt::format("{} points plotted, page answer '{}'", pontos, desenhado.left(80).toStdString()));
      // The raw side pays for the same query, the walk over its rows, the conversion to JSON and
      // one round trip to the page, but not for cutting trips.
      const auto c0 = Relogio::now();
      tabelas::Tabela t("RastreamentoVeiculo.Historico", dm->RemoteAdapterDB());
      t.DefinirParametro("CODIGOVEICULO", kVeiculo);
      t.DefinirParametro("CODIGODISPOSITIVO", kVeiculo);
      t.DefinirParametro("DATAHORAINICIO", tabelas::Valor(inicio));
      t.DefinirParametro("DATAHORAFINAL", tabelas::Valor(fim));
      t.Abrir();
      nlohmann::ordered_json posicoes = nlohmann::ordered_json::array();
      // The columns hold millionths of a degree, so -25430000 becomes -25.43 for the page.
      for (t.Primeiro(); !t.Eof(); t.Proximo())
        posicoes.push_back(cliente::web::PosicaoJSON(t.ValorCampo("LATITUDE").ComoInteiro() / 1000000.0,
                                                     t.ValorCampo("LONGITUDE").ComoInteiro() / 1000000.0));
      // The outer array is the argument list, so the page function receives one argument, the
      // array of all positions.
      const QString resposta = cliente::web::AguardarChamada(
          tela->Pagina()->Chamar(QStringLiteral("dadosVeiculo"),
                                 QString::fromStdString(nlohmann::ordered_json::array({posicoes}).dump())),
          std::chrono::seconds(60));
      const auto c1 = Relogio::now();
      if (static_cast<int>(posicoes.size()) != kPontos || resposta.isEmpty())
        throw Exception(fmt::format("{} rows read raw", posicoes.size()));
      const double a = bancada::Ms(h0, h1), p = bancada::Ms(c0, c1);
      tHist.push_back(a);
      tCru.push_back(p);
      // Here the screen's time is divided by the raw one, the reverse of the two ratios above, so
      // lower is better: 3000 ms against 2000 ms is 1.50x.
      rHist.push_back(a / p);
      fmt::print("run {}: history of {} points {:.0f} ms ({} trips), raw read and one call {:.0f} ms, {:.2f}x\n", r + 1,
                 kPontos, a, tela->Historicos.Count(), p, a / p);
    }
    if (comHistorico)
      fmt::print(
          "History of {} points, read, cut into trips and drawn: median {:.0f} ms, raw read plus one page call {:.0f} "
          "ms; median ratio {:.2f}x (goal <= 2x)\n",
          kPontos, bench::Mediana(tHist), bench::Mediana(tCru), bench::Mediana(rHist));
    // The ratio printed is the median of the runs' own ratios, not the quotient of the two
    // medians. With pairs of 10 and 4, 20 and 12, 30 and 9 ms, the ratios 40%, 60% and 30% give
    // 40%, while the medians 20 and 9 would give 45%.
    fmt::print(
        "MontarAlarmes of {} alarms while treating: median {:.1f} ms, plain appends {:.1f} ms; median ratio {:.0f}% "
        "(goal >= 50%)\n",
        kAlarmes, bench::Mediana(tMontar), bench::Mediana(tPlano), 100 * bench::Mediana(rAlarmes));
    fmt::print(
        "{} pendency events over {} pendencies: median {:.2f} ms, plain map {:.3f} ms; median ratio {:.2f}% (goal "
        ">= 30%)\n",
        kEventos, kPendencias, bench::Mediana(tPend), bench::Mediana(tMapa), 100 * bench::Mediana(rPend));
    // The screen works on the client module by reference and the client talks to the bridge, so
    // they go in that order, and the bridge is stopped last, through the loop it was started with.
    tela.reset();
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_rastreamento_veiculo_telas: {}\n", e.what());
    return 1;
  }
  // The goals are only printed: a run that misses them still returns 0, and code 1 is left for
  // errors.
  return 0;
}
