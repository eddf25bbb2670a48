// The customer visits report of 500 customers x 10 vehicles, against PonteCliente (in this
// process, loopback TCP, a demo-seeded database of the local Firebird server, Qt offscreen): the
// window's "Visualizar" (the report service's passages, the rows paired, the totals, the layout)
// until the engine has laid out the last page, beside the same MontarRelatorioVisitaClientePeriodo
// called alone with the same stores, in the same run, the two sides alternating first.
//
//   bench_visitas_clientes [runs=3]
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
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
#include "cliente/relatorios/operacionais/unRelatorioVisitasClientesReferencias.h"
#include "cliente/impressao/uRelatorio.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;

namespace {

// Seeds a database, starts the server and logs a client in to it within one process, then drives
// the report window through its own widgets and handlers up to the print button. Each run times a
// click on that button and a direct service call. The two sides are tied together by the window's
// customer and vehicle stores, which the direct call sends as they stand, so the window has to be
// filled in before the first run. Row, vehicle and page counts are checked outside the timed
// spans, and a wrong count ends the program instead of yielding a figure.
constexpr int kClientes = 500, kVeiculos = 10;
// One value for both PrepararBancoCliente and ClienteLogado, so the login uses the password the
// database was prepared with.
const std::string kSenha = "bancada-visitas";

}  // namespace

int main(int argc, char** argv) {
  // Without an argument there are 3 runs; text that is not a number reads as 0 and is raised to 1,
  // so the medians have at least one value.
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  // Qt picks its platform plugin when QApplication is constructed, so this has to come first; a
  // platform already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_visitas_clientes", kSenha);
    // Operation 9800 with vehicles 9800 + v of control group 9800 of user 1, customers 98000 + c
    // of type 9800 a thousandth of a degree apart; every vehicle enters and leaves every customer
    // once from 2009-05-11, a minute each, the vehicles an hour apart (into the next day).
    for (const char* sql :
         {"INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9800, 'BANCADA VISITAS', 1, 'F')",
          "INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (9800, 9800, 1)",
          "INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) VALUES (9800, "
          "'BANCADA VISITAS', 1, 'F', 'F')",
          "INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) VALUES (9800, 1, 9800)",
          "INSERT INTO CLIENTES_TIPOS (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9800, 'TIPO BANCADA', 1, "
          "'F')",
          "INSERT INTO OPERACOES_TIPOSCLIENTES (CODIGO, CODIGOTIPOCLIENTES, CODIGOOPERACOES, REFERENCIAVEL) VALUES "
          "(9800, 9800, 9800, 'T')"})
      bancada::ExecutarSql(b.Texto, sql);
    // {0} is the customers and {1} the vehicles. Each customer owns 20 event codes, two per
    // vehicle: customer 0 with vehicle 9 takes 9800018 and 9800019, and customer 1 starts at
    // 9800020, so more than 10 vehicles would make codes collide. The last visit, customer 499 by
    // vehicle 9, starts 9 h + 998 min after midnight, at 01:38 on 12 May, and ends at 01:39.
    bancada::ExecutarSql(
        b.Texto,
        fmt::format(
            "EXECUTE BLOCK AS DECLARE C INTEGER = 0; DECLARE V INTEGER = 0; BEGIN "
            "WHILE (V < {1}) DO BEGIN INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOTIPO, CODIGOEMPRESA, "
            "IDENTIFICADOR, APAGADO) VALUES (9800 + :V, 'BANCADA ' || :V, 'BAN' || (9800 + :V), 1, 1, 'B' || :V, "
            "'F'); INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, CODIGODISPOSITIVO, "
            "CODIGOOPERACOES) VALUES (9800 + :V, 9800, 9800 + :V, 0, 9800); V = V + 1; END "
            "WHILE (C < {0}) DO BEGIN INSERT INTO CLIENTES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOCLIENTETIPOS, "
            "LATITUDE, LONGITUDE, RAIO, APAGADO) VALUES (98000 + :C, 'BANCADA CLIENTE ' || (1000 + :C), 1, 9800, "
            "-23000000 - 1000 * :C, -46000000, 50, 'F'); V = 0; WHILE (V < {1}) DO BEGIN "
            "INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) VALUES "
            "(9800000 + 20 * :C + 2 * :V, 9800 + :V, 'EPC', DATEADD(:C * 2 MINUTE TO DATEADD(:V HOUR TO TIMESTAMP "
            "'2009-05-11 00:00:00')), -23000000 - 1000 * :C, -46000000); "
            "INSERT INTO VEICULOS_EVENTOS (CODIGO, CODIGOVEICULO, EVENTO, DATAHORA, LATITUDE, LONGITUDE) VALUES "
            "(9800001 + 20 * :C + 2 * :V, 9800 + :V, 'SPC', DATEADD(:C * 2 + 1 MINUTE TO DATEADD(:V HOUR TO "
            "TIMESTAMP '2009-05-11 00:00:00')), -23000000 - 1000 * :C, -46000000); V = V + 1; END C = C + 1; END END",
            kClientes, kVeiculos));
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);

    // Built on *dm and held by pointer so that it can be destroyed before dm at the end.
    auto janela = std::make_unique<cliente::TfrmRelatorioVisitasClientesReferencias>(nullptr, *dm);
    janela->show();
    auto* operacoes = janela->Moldura->cbxOperacoes;
    // findText gives -1 for an operation that is not listed, which would leave the combo with no
    // selection; the customer count below then has to catch it.
    operacoes->setCurrentIndex(operacoes->findText("BANCADA VISITAS"));
    janela->Moldura->cbxOperacoesChange();
    janela->edtBuscaCliente->setText("BANCADA CLIENTE");
    janela->btnFiltrarClienteClick();
    janela->grdClientesTitleClick(janela->ModeloClientes()->Coluna("SELECIONADO"));
    // The title click must have checked every seeded customer, because this same store is also the
    // direct call's argument; a partial selection would shrink both sides unnoticed.
    if (janela->Clientes().GetCount() != kClientes)
      throw Exception(fmt::format("{} customers checked of {}", janela->Clientes().GetCount(), kClientes));
    // These texts and the inicio and fim below state the same period twice, for the window and for
    // the direct call, and must be changed together. Ending at 00:00 on the 13th takes in the
    // visits that run past midnight.
    janela->edtDataInicial->setText("11/05/2009");
    janela->edtHoraInicial->setText("00:00");
    janela->edtDataFinal->setText("13/05/2009");
    janela->edtHoraFinal->setText("00:00");
    const TDateTime inicio = plataforma::CodificarData(2009, 5, 11), fim = plataforma::CodificarData(2009, 5, 13);

    int paginas = 0;
    // Takes the place of the report's presentation: asking for the page count is what makes the
    // layout part of the click's time, and nothing is displayed.
    cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& r, QWidget*) { paginas = r.Paginas(); };
    std::vector<double> tJanela, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msJanela = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // Even runs take the window first, odd runs the service: for r = 1, lado 0 gives true ==
        // false and goes to the else branch, lado 1 gives false == false and comes here. Both
        // sides run once per run, and neither keeps the benefit of going second.
        if ((lado == 0) == (r % 2 == 0)) {
          // Cleared before each click, so a page count left by an earlier run cannot pass the
          // check below.
          paginas = 0;
          const auto a = Relogio::now();
          janela->btnImprimir->click();
          msJanela = bancada::Ms(a, Relogio::now());
          // One row per customer and vehicle, 500 x 10 = 5000.
          if (janela->cdsDetalhes().QuantidadeRegistros() != kClientes * kVeiculos || paginas == 0)
            throw Exception(fmt::format("the window printed {} pages, {} visits", paginas,
                                        janela->cdsDetalhes().QuantidadeRegistros()));
        } else {
          // Run 0 takes the window side first, so the window has already printed once when this
          // store is first read here.
          if (janela->Veiculos().GetCount() != kVeiculos)
            throw Exception(fmt::format("{} vehicles sent", janela->Veiculos().GetCount()));
          const auto a = Relogio::now();
          auto resposta = dm->ServidorRelatorio().MontarRelatorioVisitaClientePeriodo(
              &janela->Clientes(), &janela->Veiculos(), inicio, fim, 9800, dm->CodigoEmpresa());
          msSozinho = bancada::Ms(a, Relogio::now());
          // The answer holds one entry per vehicle, so 10 is expected here and not the 5000
          // visits. It goes out of scope after the clock is read, which keeps its release out of
          // the time.
          if (!resposta || resposta->GetCount() != kVeiculos)
            throw Exception(fmt::format("{} vehicles answered", resposta ? resposta->GetCount() : 0));
        }
      }
      tJanela.push_back(msJanela);
      tSozinho.push_back(msSozinho);
      // The ratio is taken within a run, so the final figure is the median of the ratios and not
      // the ratio of the two medians.
      razoes.push_back(msJanela / msSozinho);
      fmt::print("run {}: window {:.1f} ms ({} pages), the service alone {:.1f} ms ({:.2f}x)\n", r + 1, msJanela,
                 paginas, msSozinho, msJanela / msSozinho);
    }
    // The goal is only printed: a ratio above 1.5 still exits with 0.
    fmt::print(
        "Customer visits of {} customers x {} vehicles, \"Visualizar\" to the last page laid out: median {:.1f} ms, "
        "MontarRelatorioVisitaClientePeriodo alone {:.1f} ms; median ratio {:.2f}x (goal <= 1.5x)\n",
        kClientes, kVeiculos, bench::Mediana(tJanela), bench::Mediana(tSozinho), bench::Mediana(razoes));
    // The window works on dm and dm is a client of the server, so they go in that order, with the
    // server stopped last, on the loop it was started with.
    janela.reset();
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_visitas_clientes: {}\n", e.what());
    return 1;
  }
  return 0;
}
