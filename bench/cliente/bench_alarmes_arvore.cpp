// Building the operation alarms editor's tree for an alarm of 500 events with rows (each row's
// live-alarm count read as the tree is built), against PonteCliente (in this process, loopback
// TCP, a demo-seeded database of the local Firebird server, Qt offscreen), beside the 500 count
// reads alone through the same adapter in the same run.
//
//   bench_alarmes_arvore [runs=5]
#include <QApplication>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/alarmes/unAlarmesEdit.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/base/senha.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

namespace {

// Seed size and expected result at once: the SQL block inserts this many rows, the tree must list
// this many events, and the raw loop reads counts for 97001 up to 97000 + kEventos. Changing it
// here keeps the three in step.
constexpr int kEventos = 500;
constexpr int kAlarme = 9700;
const std::string kSenha = "bancada-alarmes";

double Ms(Relogio::time_point a, Relogio::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is no number gives 0 and is raised to 1, so at least one run feeds the medians.
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // A platform chosen by the caller is kept. The variable has to be in place before the
  // QApplication is built, which is when Qt picks its platform plugin.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_alarmes_arvore", kSenha);
    const std::string& texto = b.Texto;
    // Device type 1 enabled for the company, 500 events granted to link 1, an alarm of operation 1
    // with a row for each and one live alarm per row.
    bancada::ExecutarSql(texto,
                         "INSERT INTO EMPRESAS_TIPOSDISPOSITIVOS (CODIGO, CODIGOEMPRESA, CODIGOTIPODISPOSITIVO) VALUES "
                         "(9700, 1, 1)");
    bancada::ExecutarSql(texto,
                         fmt::format("INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, MODELO, "
                                     "CODIGOOPERACOES, APAGADO) VALUES ({}, 'BANCADA', 1, 1, 'T', 1, 'F')",
                                     kAlarme));
    // One server-side block instead of 2,000 statements from here. The same offset ties each group
    // of four rows together: I = 1 gives event 97001, its grant 97001, the alarm's row 97001 and a
    // live alarm pointing at 97001. The first placeholder is the loop bound, the second the alarm
    // code, so the argument order matters.
    bancada::ExecutarSql(
        texto,
        fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= {}) DO BEGIN "
                    "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
                    "TIPOEVENTO, DISPARAR_ALARME, POSICAO, INATIVO, APAGADO) VALUES (97000 + :I, 1, 'B' || :I, "
                    "'EVENTO ' || :I, 'AVL', 'T', 100 + :I, 'F', 'F'); "
                    "INSERT INTO TIPOSUSUARIOS_EVENTOS (CODIGO, CODIGODISPOSITIVOEVENTO, CODIGOEMPRESA, "
                    "CODIGOOPERACOES) VALUES (97000 + :I, 97000 + :I, 1, 1); "
                    "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ALARME, CODIGOTIPOUSUARIO, "
                    "ALARME_RELATORIO) VALUES (97000 + :I, {}, 97000 + :I, 10, 2, 'H'); "
                    "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOEMPRESA, CODIGOALARMEEVENTO, "
                    "STATUS) VALUES (97000 + :I, 1, 1, 97000 + :I, 'P'); I = I + 1; END END",
                    kEventos, kAlarme));
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    auto fonte = dm->RemoteAdapterDB();
    std::vector<double> tArvore, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msArvore = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // Alternates which side goes first, so that neither gains from caches the other has
        // warmed: run 0 takes the tree and then the counts, run 1 the counts and then the tree.
        if ((lado == 0) == (r % 2 == 0)) {
          // A new editor for each run, built before the clock starts: only CarregarDados is timed.
          cliente::TfrmAlarmeEdita editor(nullptr, kAlarme, QVariantList{1, 1, 1}, 1);
          const auto e0 = Relogio::now();
          editor.CarregarDados();
          const auto e1 = Relogio::now();
          // Both checks come after the clock has stopped. A tree that lost events or skipped its
          // count reads would look fast, so it ends the bench instead of giving a figure.
          if (static_cast<int>(editor.Eventos.size()) != kEventos)
            throw Exception(fmt::format("the tree listed {} events", editor.Eventos.size()));
          for (auto* e : editor.Eventos)
            if (e->TotalAlarmesEvento != 1) throw Exception("an event without its live alarm");
          msArvore = Ms(e0, e1);
        } else {
          const auto s0 = Relogio::now();
          // Made inside the timed stretch, so the raw side also pays for setting up its table, but
          // only once for the 500 reads.
          tabelas::Tabela total("OperacoesAlarmes.TotalAlarmeEvento", fonte);
          long long soma = 0;
          for (int i = 1; i <= kEventos; ++i) {
            // The table is closed before its parameter changes and opened again for the next
            // event: one read per event.
            total.Fechar();
            total.DefinirParametro("CODIGOALARMEEVENTO", 97000 + i);
            total.Abrir();
            soma += total.ValorCampo("TOTAL").ComoInteiro();
            total.Fechar();
          }
          const auto s1 = Relogio::now();
          // One live alarm was seeded per event, so the totals must add up to 500.
          if (soma != kEventos) throw Exception(fmt::format("{} live alarms alone", soma));
          msSozinho = Ms(s0, s1);
        }
        // Lets work posted by one side run now, outside both clocks, rather than during the other
        // side's turn.
        QCoreApplication::processEvents();
      }
      tArvore.push_back(msArvore);
      tSozinho.push_back(msSozinho);
      // The ratio is taken within a run, where both sides met the same machine load, and the
      // median is taken over those. Trees of 130, 90 and 200 ms against counts of 100, 60 and 100
      // ms give 1.3, 1.5 and 2.0, so 1.5, while dividing the two medians would give 1.3.
      razoes.push_back(msArvore / msSozinho);
      fmt::print("run {}: tree {:.1f} ms, the counts alone {:.1f} ms ({:.2f}x)\n", r + 1, msArvore, msSozinho,
                 msArvore / msSozinho);
    }
    fmt::print(
        "Operation alarms tree, {} events with rows and a live-alarm count each: median {:.1f} ms, the {} count "
        "reads alone {:.1f} ms; median ratio {:.2f}x (goal <= 1.3x)\n",
        kEventos, bench::Mediana(tArvore), kEventos, bench::Mediana(tSozinho), bench::Mediana(razoes));
    // Teardown order: the list services are emptied first, then the logged-in client goes while
    // the bridge is still up, and the bridge is stopped last.
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    // A failed check ends here like any other error: no median line is printed and the exit code
    // is 1.
    fmt::print(stderr, "bench_alarmes_arvore: {}\n", e.what());
    return 1;
  }
  return 0;
}
