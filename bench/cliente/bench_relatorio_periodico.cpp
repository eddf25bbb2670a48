// The periodic positions report of one vehicle's day of 10,000 records, each with its odometer
// ("Periódicos": the records read with their odometers in one set, the print's table filled; the
// preview left out), against PonteCliente (in this process, loopback TCP, a demo-seeded database
// of the local Firebird server, Qt offscreen), beside a bare read of the same records through the
// same adapter in the same run, sides alternating.
//
//   bench_relatorio_periodico [runs=5]
#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/estatisticos/unRelatorioPeriodico.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;

namespace {

// The database is prepared with this password and ClienteLogado signs in with it, so both must use
// this one constant.
const std::string kSenha = "bancada-periodico";
// One record every 8 seconds puts the last at 9,999 x 8 = 79,992 s, or 22:13:12, still inside the
// day. Above 10,800 records (86,400 / 8) the rest would fall on the next day, outside the period
// both sides ask for.
constexpr int kRegistros = 10000;
// The calibration and odometer inserts in main spell 17 out as a literal, so a change here must be
// made there too, or the records would belong to a vehicle without those two rows.
constexpr int kVeiculo = 17;

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number gives 0 from atoi and is raised to 1, so "abc" or "-3" means one
  // run; no argument means five.
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // Must come before QApplication, which picks its platform plugin when constructed. A platform
  // already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_relatorio_periodico", kSenha);
    // ADMINISTRADOR keeps "Periódicos" (code 177); vehicle 17 calibrated at 10 pulses a
    // kilometre; 10,000 records of 10/03/2009, one every 8 seconds.
    for (const std::string& sql :
         {std::string("UPDATE OR INSERT INTO PERMISSOES (CODIGOTIPOUSUARIO, CODIGOPERFIL) VALUES (1, 97) MATCHING "
                      "(CODIGOTIPOUSUARIO, CODIGOPERFIL)"),
          std::string("INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, DATAHORA) VALUES "
                      "(9301, 17, 10, TIMESTAMP '2009-01-01 00:00:00')"),
          std::string("INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, HODOMETRO, "
                      "PULSOS_ACUMULADOS) VALUES (9301, 17, 17, TIMESTAMP '2009-01-01 00:00:00', 1000, 0)"),
          fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {}) DO BEGIN INSERT INTO "
                      "RASTREAMENTO_PERIODICO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, VELOCIDADE, "
                      "HODOMETRO, HORIMETRO, UF, CIDADE, ENDERECO) VALUES (9700000 + :I, {}, {}, DATEADD(8 * :I "
                      "SECOND TO TIMESTAMP '2009-03-10 00:00:00'), 42, 5000 + :I, 3600 + :I, 'SP', 'SAO PAULO', "
                      "'RUA DAS FLORES'); I = I + 1; END END",
                      kRegistros, kVeiculo, kVeiculo)})
      bancada::ExecutarSql(b.Texto, sql);
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    cliente::TfrmRelatorioPeriodico janela(nullptr, *dm);
    // Day first: 10 March 2009, the day of the seeded records and of the bare read's period below.
    janela.edtDiaDataIni->setText("10/03/2009");
    janela.edtDiaDataIniChange();
    janela.spnDiaHoraIni->setValue(0);
    // Hours 0 to 24 cover the whole day, matching the bare read's span from dia to dia + 1.
    janela.spnDiaHoraFim->setValue(24);
    cliente::relatorios::TVeiculoSelecionado v;
    v.CodigoVeiculo = kVeiculo;
    // The seeded rows carry the same number as vehicle and as device, so the selection repeats it.
    v.CodigoDispositivo = kVeiculo;
    v.Identificador = "N0000017";
    v.Placa = "NVD0017";
    janela.Moldura->Selecao().Adicionar(v);
    Relogio::time_point impresso{};
    // Takes the place of showing the finished report: the hook only stamps the moment the report
    // reaches it, so presenting it is not part of the measured time.
    cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio&, QWidget*) { impresso = Relogio::now(); };
    const TDateTime dia = plataforma::CodificarDataHora(2009, 3, 10);
    std::vector<double> tRelatorio, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msRelatorio = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // Even runs time the report first, odd runs the bare read: with r = 1, lado 0 compares
        // true with false and takes the else branch. Each side still runs once per run, and
        // neither always gains from what the other left warm.
        if ((lado == 0) == (r % 2 == 0)) {
          // Back to the epoch, so that a click which prints nothing is noticed; the previous run's
          // stamp would otherwise pass for this one's.
          impresso = {};
          const auto t0 = Relogio::now();
          // The stamp is checked straight after this call, so the report has to reach the hook
          // before the click handler returns.
          janela.btnImprimirClick();
          if (impresso == Relogio::time_point{}) throw Exception("the report printed nothing");
          msRelatorio = bancada::Ms(t0, impresso);
          // Checked after the time is taken. A report holding fewer or more records would be
          // compared with a read of a different size.
          if (janela.Periodicos().QuantidadeRegistros() != kRegistros)
            throw Exception(fmt::format("the report held {} records", janela.Periodicos().QuantidadeRegistros()));
        } else {
          // Adding up the odometers makes the read fetch and convert the field for each record,
          // and gives the check below something to test.
          double soma = 0;
          const auto t0 = Relogio::now();
          // A new table each run, built after the clock starts, so creating it, setting its
          // parameters and opening it all count.
          tabelas::Tabela q("Periodicos.VeiculosPeriodicos", dm->RemoteAdapterRelatorios());
          q.DefinirParametro("CODIGO_VEICULO", kVeiculo);
          q.DefinirParametro("DATA_INI", dia);
          // TDateTime counts in days, so adding 1 gives midnight of 11 March.
          q.DefinirParametro("DATA_FIM", dia + 1);
          q.Abrir();
          for (q.Primeiro(); !q.Eof(); q.Proximo()) soma += q.ValorCampo("HODOMETRO_KM").ComoDecimal();
          // Stops while q is still in scope, leaving its destruction out of the time.
          msSozinho = bancada::Ms(t0, Relogio::now());
          if (soma <= 0) throw Exception("the bare read computed no odometer");
        }
      }
      tRelatorio.push_back(msRelatorio);
      tSozinho.push_back(msSozinho);
      // The ratio is taken within each run and its median reported, so a slow spell that hits both
      // sides of a run largely cancels out. A report of 120 ms beside a read of 100 ms gives 1.2,
      // just at the goal.
      razoes.push_back(msRelatorio / msSozinho);
      fmt::print("run {}: report {:.0f} ms, bare read of {} records {:.0f} ms ({:.2f}x)\n", r + 1, msRelatorio,
                 kRegistros, msSozinho, msRelatorio / msSozinho);
    }
    fmt::print(
        "Periodic report of {} records: median {:.0f} ms, the bare read {:.0f} ms; median ratio "
        "{:.2f}x (goal <= 1.2x)\n",
        kRegistros, bench::Mediana(tRelatorio), bench::Mediana(tSozinho), bench::Mediana(razoes));
    cliente::ServicosListas() = {};
    dm.reset();
    // The bridge is stopped last, once the client's module has been released, and from inside the
    // loop it was started with.
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_relatorio_periodico: {}\n", e.what());
    return 1;
  }
  return 0;
}
