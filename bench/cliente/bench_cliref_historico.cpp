// The walk back of one parked vehicle's arrival over 90 empty two-day windows (the report
// "Veículos em Clientes/Referências por Histórico": a vehicle without any stopped position before
// its last stop), against PonteCliente (in this process, loopback TCP, a demo-seeded database of
// the local Firebird server), beside 90 bare fetches of the same window table through the same
// adapter in the same run, sides alternating.
//
//   bench_cliref_historico [runs=5]
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/relatorios/operacionais/uChegadaCliRef.h"
#include "cliente/relatorios/operacionais/unRelVeiculoesEmClientesReferenciasHistorico.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;

namespace {

const std::string kSenha = "bancada-cliref";
// The SQL texts below repeat this code as the literal 9401; if they differed, the walk would still
// find nothing, but for a vehicle that has no history at all.
constexpr int kVeiculo = 9401;

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_cliref_historico", kSenha);
    // The vehicle's last stop only: every window before it is empty.
    bancada::ExecutarSql(b.Texto,
                         "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, IDENTIFICADOR, "
                         "APAGADO) VALUES (9401, 'PARADO 9401', 'HIS9401', 1, 1, 'H9401', 'F')");
    // A single stopped position is stored, at the very instant that parada holds below; the two
    // have to change together.
    bancada::ExecutarSql(b.Texto,
                         "INSERT INTO RASTREAMENTO_HISTORICO (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, "
                         "PARADO) VALUES (940000, 9401, TIMESTAMP '2009-04-20 08:00:00', -23900000, -46900000, 'T')");
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    auto fonte = dm->RemoteAdapterRelatorios();
    const TDateTime parada = plataforma::CodificarDataHora(2009, 4, 20, 8);
    // Before the last stop: the first window holds nothing either.
    const TDateTime inicio = parada - 1.0 / 86400;
    // Accepts every stop, so any row that did turn up would count as an arrival and be caught by
    // the check after the walk.
    const auto dentro = [](const cliente::cliref::TParada&) { return true; };
    // The first window is counted besides the limit of empty ones the walk allows. The bare loop
    // makes the same number of fetches, which is what makes the two times comparable.
    constexpr int kJanelas = 1 + cliente::cliref::kJanelasVazias;
    std::vector<double> tBusca, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msBusca = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // Each side gets a table object of its own, so neither starts with one that the other has
        // already opened.
        tabelas::Tabela paradas("RelVeiculosEmClienteReferenciaHistorico.Paradas", fonte);
        // Run 0 does the walk first and run 1 the bare fetches first, so any advantage of going
        // second, such as warm database caches, is shared between them.
        if ((lado == 0) == (r % 2 == 0)) {
          int janelas = 0;
          const auto janela = cliente::TfrmRelVeiculoesEmClientesReferenciasHistorico::JanelaParadas(paradas, kVeiculo);
          // Passes each request on unchanged and counts it, so the number of windows the walk
          // really asked for can be checked afterwards.
          const auto contada = [&](TDateTime t) {
            ++janelas;
            return janela(t);
          };
          const auto t0 = Relogio::now();
          const TDateTime chegada = cliente::cliref::BuscarChegada(contada, inicio, dentro);
          msBusca = bancada::Ms(t0, Relogio::now());
          // A result of 0 means no arrival was found. The count is checked too, because a walk
          // that gave up early would look fast without doing the work.
          if (chegada != 0 || janelas != kJanelas)
            throw Exception(fmt::format("the walk asked {} windows and found {}", janelas, chegada));
        } else {
          TDateTime t = inicio;
          int linhas = 0;
          const auto t0 = Relogio::now();
          // Each fetch moves one day back, from 07:59:59 on 20 April to the same time on 19 April
          // and so on.
          for (int i = 0; i < kJanelas; ++i, t -= 1) {
            // The table is closed before its parameters change and opened again after, so each
            // pass runs a new fetch with the new date instead of keeping the previous result.
            paradas.Fechar();
            paradas.DefinirParametro("CODIGOVEICULO", kVeiculo);
            paradas.DefinirParametro("DATAHORA", t);
            paradas.Abrir();
            linhas += paradas.QuantidadeRegistros();
            paradas.Fechar();
          }
          msSozinho = bancada::Ms(t0, Relogio::now());
          if (linhas != 0) throw Exception("the bare fetches found rows");
        }
      }
      tBusca.push_back(msBusca);
      tSozinho.push_back(msSozinho);
      // Lower is better: 110 ms for the walk against 100 ms for the bare fetches gives 1.10x,
      // within the goal of 1.2x.
      razoes.push_back(msBusca / msSozinho);
      fmt::print("run {}: walk back {:.1f} ms, {} bare fetches {:.1f} ms ({:.2f}x)\n", r + 1, msBusca, kJanelas,
                 msSozinho, msBusca / msSozinho);
    }
    fmt::print(
        "Walk back over {} empty windows: median {:.1f} ms, the bare fetches {:.1f} ms; median ratio {:.2f}x "
        "(goal <= 1.2x)\n",
        kJanelas - 1, bench::Mediana(tBusca), bench::Mediana(tSozinho), bench::Mediana(razoes));
    // The shared list services are emptied before the module is destroyed, so nothing held there
    // outlives it; the server is stopped last.
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_cliref_historico: {}\n", e.what());
    return 1;
  }
  return 0;
}
