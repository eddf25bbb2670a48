// Opening a saved itinerary of 100 stops (one instruction row each) in the route planner with
// 5,570 cities, from the screen made to the screen loaded (its remote tables, the cities and states
// of the data module, the local lists, the route map screen made and its vehicle read), beside the
// same remote tables fetched alone with the same parameters and the same cached city and state
// lists, in the same run. The map screen's page is made (the pages installed as the program's),
// not waited for. Against PonteCliente in this process (loopback TCP, a demo-seeded
// database of the local Firebird server, Qt offscreen).
//
//   bench_roteirizador_abertura [runs=5]
#include <QApplication>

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
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/roteirizacao/unRoteirizador.h"
#include "cliente/web/uPaginasWeb.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kParadas = 100, kCidades = 5570;
// The two codes are equal but belong to different tables. The seed passes them as separate
// arguments, so either may change alone.
constexpr int kItinerario = 9100, kPrimeiro = 9100;  // customers and stops 9100 .. 9199
// Preparar only refers to these two codes and writes neither row.
constexpr int kOperacao = 1, kVeiculo = 1;
const std::string kSenha = "bancada-roteirizador-abertura";

// Writes the cities, then the itinerary, then the stops that point to it. The city loop starts
// from the current count and only tops the table up: with 27 rows there the first new code is
// 800027, and with kCidades or more it adds none.
void Preparar(const std::string& texto) {
  bancada::ExecutarSql(texto, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN SELECT COUNT(*) FROM CIDADES "
                                          "INTO :I; WHILE (I < {}) DO BEGIN INSERT INTO CIDADES (CODIGO, "
                                          "CODIGOESTADO, DESCRICAO, DESCRICAO_SEM_ACENTO, LATITUDE, LONGITUDE, "
                                          "TEM_GEOCODE, TEM_ROTEAMENTO) VALUES (800000 + :I, 1 + MOD(:I, 27), "
                                          "'CIDADE ' || LPAD(:I, 4, '0'), 'CIDADE ' || LPAD(:I, 4, '0'), -23000000, "
                                          "-46000000, 'T', 'T'); I = I + 1; END END",
                                          kCidades));
  // Matched on CODIGO, so a second pass rewrites the same itinerary instead of failing on its key.
  // The stop rows below work the same way.
  bancada::ExecutarSql(
      texto, fmt::format("UPDATE OR INSERT INTO VEICULOS_ITINERARIOS (CODIGO, DESCRICAO, ROTEIRIZADO, CODIGOVEICULO, "
                         "CODIGOOPERACAO, TIPO_ITINERARIO, DATA, DATAHORA_INICIO, TIPO_PONTOPARTIDA, "
                         "TIPO_PONTOCHEGADA, APAGADO) VALUES ({}, 'ROTA CEM', 'T', {}, {}, 'D', DATE '2026-02-10', "
                         "TIMESTAMP '2026-02-10 08:00:00', 'C', 'C', 'F') MATCHING (CODIGO)",
                         kItinerario, kVeiculo, kOperacao));
  // One pass writes a customer, its stop and the stop's single instruction, all with code 9100 +
  // I. Stop 0 gets type 'O', stop 99 'D' and those between 'S'. Times are fractions of a day: I *
  // 0.01 puts stops 14.4 minutes apart, so stop 10 arrives at 10:24 and leaves at 10:34.
  bancada::ExecutarSql(
      texto,
      fmt::format(
          "EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN I = 0; WHILE (I < {0}) DO BEGIN "
          "UPDATE OR INSERT INTO CLIENTES (CODIGO, CODIGOEMPRESA, DESCRICAO, LATITUDE, LONGITUDE, APAGADO) VALUES "
          "({1} + :I, 1, 'CLIENTE ' || :I, -23500000 - :I * 1000, -46600000, 'F') MATCHING (CODIGO); "
          "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_CLIENTES (CODIGO, CODIGOVEICULOITINERARIO, POSICAO, "
          "POSICAO_ROTA, DESCRICAO, TIPO_PONTO, CODIGOCLIENTE, LATITUDE, LONGITUDE, LATITUDE_ROTEIRIZACAO, "
          "LONGITUDE_ROTEIRIZACAO, ENDERECO, CIDADE_ESTADO, JANELA_INICIO, JANELA_TERMINO, PERMANENCIA, RAIO, COR, "
          "ROTEIRIZADO, DATAHORA_CHEGADA, DATAHORA_SAIDA) VALUES ({1} + :I, {2}, :I, :I, 'CLIENTE ' || :I, "
          "IIF(:I = 0, 'O', IIF(:I = {0} - 1, 'D', 'S')), {1} + :I, -23500000 - :I * 1000, -46600000, "
          "-23500000 - :I * 1000, -46600000, 'RUA ' || :I || ', Nº: 10', 'CIDADE 0001 - AC', "
          "TIMESTAMP '2026-02-10 06:00:00', TIMESTAMP '2026-02-10 20:00:00', 0.0069, 100, 'green', 'T', "
          "TIMESTAMP '2026-02-10 08:00:00' + :I * 0.01, TIMESTAMP '2026-02-10 08:10:00' + :I * 0.01) "
          "MATCHING (CODIGO); "
          "UPDATE OR INSERT INTO VEICULOS_ITINERARIOS_INST (CODIGO, CODIGOCLIENTEITINERARIO, POSICAO, INSTRUCAO, "
          "TIPO_PONTO, SELECIONADO, LATITUDE, LONGITUDE, TEMPO_TRECHO, DISTANCIA_TRECHO, CIDADE_ESTADO, POLYLINE, "
          "LEVELS) VALUES ({1} + :I, {1} + :I, 0, 'Siga em frente', 'R', 'F', -23500000 - :I * 1000, -46600000, "
          "0.001, 1.0, 'CIDADE 0001 - AC', '~ps|U~jzpG_seK', 'BB') MATCHING (CODIGO); "
          "I = I + 1; END END",
          kParadas, kPrimeiro, kItinerario));
}

// The planner's remote tables fetched alone, as it opens them.
int Buscar(cliente::TdmPrincipal& dm) {
  auto fonte = cliente::ServicosListas().ObterFonte();
  // Five tables joined as a tree: the stops, the configuration and the speeds hang on the
  // itinerary, and the instructions hang on the stops.
  tabelas::Tabela it("Roteirizador.Edita", fonte), par("Roteirizador.Clientes", fonte),
      inst("Roteirizador.Clientes.Instrucoes", fonte), cfg("Roteirizador.Configuracao", fonte),
      vel("Roteirizador.TabelaVelocidades", fonte);
  // The links are set while all the tables are closed, so each detail already knows its master's
  // key when it opens.
  par.DefinirMestre(it, "CODIGO", "CODIGOVEICULOITINERARIO");
  inst.DefinirMestre(par, "CODIGO", "CODIGOCLIENTEITINERARIO");
  cfg.DefinirMestre(it, "CODIGO", "CODIGOVEICULOITINERARIO");
  vel.DefinirMestre(it, "CODIGO", "CODIGOVEICULOITINERARIO");
  it.DefinirParametro("CODIGO", kItinerario);
  it.DefinirParametro("CODIGOIMPORT", 0);
  // The itinerary opens first because the details take their key from its row. In the list below
  // par comes before inst for the same reason, so that order must stay.
  it.Abrir();
  for (auto* d : {&par, &inst, &cfg, &vel}) d->Abrir();
  // Returned to the caller, which compares it with kParadas once its clock has stopped.
  const int paradas = par.QuantidadeRegistros();
  for (const char* nome : {"Roteirizador.ConfigOperacao", "RoteirizadorConfiguracao.ConfiguracaoOperacao"}) {
    tabelas::Tabela t(nome, fonte);
    // The two datasets spell the parameter differently. "Roteirizador.ConfigOperacao" contains the
    // searched text and gets CODIGOPERACAO, with a single O in the middle; "ConfiguracaoOperacao"
    // doesn't contain it, as "Config" is followed there by "uracao", and gets CODIGOOPERACAO.
    t.DefinirParametro(
        std::string(nome).find("ConfigOperacao") != std::string::npos ? "CODIGOPERACAO" : "CODIGOOPERACAO", kOperacao);
    t.Abrir();
  }
  for (const char* nome : {"Roteirizador.TiposClientes", "Roteirizador.TiposReferencias"}) {
    tabelas::Tabela t(nome, fonte);
    t.Abrir();
  }
  {
    tabelas::Tabela p("Roteirizador.Periodos", fonte);
    p.DefinirParametro("CODIGOOPERACAO", kOperacao);
    p.Abrir();
  }
  {
    // This one reads through the data module's own database adapter, not through the source the
    // other tables share.
    tabelas::Tabela v("RoteirizadorMapa.ParametrosVeiculo", dm.RemoteAdapterDB());
    v.DefinirParametro("CODIGOVEICULO", kVeiculo);
    v.DefinirParametro("CODIGOEMPRESA", dm.CodigoEmpresa());
    v.Abrir();
  }
  // main has called both getters before the first run, so here they cost only what a cached list
  // costs, as they do for the screen.
  const auto estados = dm.GetEstados();
  const auto cidades = dm.GetCidades();
  // Only a shorter list is an error: Preparar leaves at least kCidades rows, and the table may
  // have held more.
  if (cidades->GetCount() < kCidades) throw Exception(fmt::format("{} cities", cidades->GetCount()));
  return paradas;
}

}  // namespace

int main(int argc, char** argv) {
  // A count of 0, a negative one or text that isn't a number becomes 1 run, so there is always a
  // value for the medians.
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The map screen the planner makes holds a page, as in the program.
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // Chromium reads these flags when the web engine starts, so they are set before anything can
  // start it. Values given from outside are kept.
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  // Qt WebEngine takes custom URL schemes only before the application object is made, and the
  // shared OpenGL contexts attribute below has the same limit. Moving either after QApplication
  // would leave the pages without them.
  cliente::web::RegistrarEsquemaPaginas();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto bd = bancada::PrepararBancoCliente("bench_roteirizador_abertura", kSenha);
    // The rows go in before the bridge starts and the client logs in, so the city list cached
    // below already has all of them.
    Preparar(bd.Texto);
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, bd.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(bd, kSenha);
    // The city and state lists are the data module's, read once a session: both sides find them
    // cached.
    dm->GetCidades();
    dm->GetEstados();

    std::vector<double> tTela, tBusca, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msTela = 0, msBusca = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // Even runs open the screen first and odd runs fetch first, so what one side leaves warm
        // in the server doesn't always help the same side.
        if ((lado == 0) == (r % 2 == 0)) {
          const auto t0 = Relogio::now();
          auto tela = std::make_unique<cliente::TfrmRoteirizador>(nullptr, dm.get());
          // The itinerary's code, the operation and vehicle values and the mode are all given
          // before CarregarDados, which loads by them.
          tela->Codigo = kItinerario;
          tela->Valores = {kOperacao, kVeiculo, "V1", "OPERACAO", false};
          tela->SetModo(1);
          tela->CarregarDados();
          // One pass over the events already queued belongs to the opening and is timed. It
          // doesn't wait for the map's page to finish loading.
          QCoreApplication::processEvents();
          const auto t1 = Relogio::now();
          // The three checks run after t1 is taken. They make sure the time stands for a full
          // opening, with the stops, the cities and the map screen all there.
          if (tela->Paradas().QuantidadeRegistros() != kParadas)
            throw Exception(fmt::format("{} stops in the planner", tela->Paradas().QuantidadeRegistros()));
          if (tela->CidadesGrid().QuantidadeRegistros() < kCidades)
            throw Exception(fmt::format("{} cities in the planner", tela->CidadesGrid().QuantidadeRegistros()));
          if (!tela->frmRoteirizadorMapa) throw Exception("no map screen");
          msTela = bancada::Ms(t0, t1);
          // The screen is destroyed and the events this leaves are run outside the timed span, so
          // they don't fall into the fetches' time or the next run's.
          tela.reset();
          QCoreApplication::processEvents();
        } else {
          const auto b0 = Relogio::now();
          const int paradas = Buscar(*dm);
          const auto b1 = Relogio::now();
          if (paradas != kParadas) throw Exception(fmt::format("{} stops fetched", paradas));
          msBusca = bancada::Ms(b0, b1);
        }
      }
      tTela.push_back(msTela);
      tBusca.push_back(msBusca);
      // A ratio for each run, from two times taken close together; the goal is judged on the
      // median of these, not on the ratio of the two medians.
      razoes.push_back(msTela / msBusca);
      fmt::print("run {}: planner opened {:.1f} ms; the same fetches alone {:.1f} ms ({:.2f}x)\n", r + 1, msTela,
                 msBusca, msTela / msBusca);
      // When the output goes to a pipe or a file it is buffered, and without this the lines of the
      // runs would show only later.
      std::fflush(stdout);
    }
    fmt::print(
        "Saved itinerary of {} stops with {} cities: opening median {:.1f} ms; the same fetches alone {:.1f} ms; "
        "median ratio {:.2f}x (goal <= 1.5x)\n",
        kParadas, kCidades, bench::Mediana(tTela), bench::Mediana(tBusca), bench::Mediana(razoes));
    // Buscar gets its source from these shared services, so they are emptied while the data module
    // still exists. Then the client goes, and the bridge stops last.
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_roteirizador_abertura: {}\n", e.what());
    return 1;
  }
  return 0;
}
