// The idleness report of 50 operations, against PonteCliente (in this process, loopback TCP, a
// demo-seeded database of the local Firebird server, Qt offscreen): the window's "Visualizar"
// (the request sent asynchronously, the progress polled every 500 ms into the wait dialog, the
// answer into the printed rows) until the report reaches the preview, beside the same call made
// synchronously without polling, in the same run, the two sides alternating first.
//
//   bench_disponibilidade [runs=5]
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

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
#include "cliente/relatorios/operacionais/UnRelatorioDisponibilidade.h"
#include "cliente/impressao/uRelatorio.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;

namespace {

// Two vehicles for each of 50 operations make 100 link rows, and the insert picks vehicles with
// MOD 100, so codes 1 to 100 are each used once. A larger product would start repeating vehicles.
constexpr int kOperacoes = 50, kVeiculos = 2;
const std::string kSenha = "bancada-ociosidade";

}  // namespace

int main(int argc, char** argv) {
  // atoi gives 0 for text that is not a number, and max lifts that and negative counts to 1, so
  // the medians at the end have at least one value.
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // The platform plugin is picked while QApplication is constructed, so the variable has to be set
  // before it. A value already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_disponibilidade", kSenha);
    // Operations 9700 + o of the demo company, each with its technology link and two of the demo
    // vehicles in the demo control group, which ADMIN holds.
    bancada::ExecutarSql(
        b.Texto,
        fmt::format("EXECUTE BLOCK AS DECLARE O INTEGER = 0; DECLARE V INTEGER; BEGIN WHILE (O < {0}) DO BEGIN "
                    "INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (9700 + :O, "
                    "'OPERACAO BANCADA ' || :O, 1, 'F'); INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, "
                    "CODIGOTECNOLOGIA) VALUES (9700 + :O, 9700 + :O, 1); V = 0; WHILE (V < {1}) DO BEGIN "
                    "INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
                    "CODIGODISPOSITIVO, CODIGOOPERACOES) VALUES (97000 + {1} * :O + :V, 1, 1 + MOD({1} * :O + :V, "
                    "100), 1 + MOD({1} * :O + :V, 100), 9700 + :O); V = V + 1; END O = O + 1; END END",
                    kOperacoes, kVeiculos));
    // MATCHING on CODIGO turns the insert into an update when row 97999 exists, so the statement
    // does not fail on a duplicate key.
    bancada::ExecutarSql(b.Texto,
                         "UPDATE OR INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) "
                         "VALUES (97999, 1, 1) MATCHING (CODIGO)");
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);

    // The window is built on a reference to *dm, which is why it is released before dm at the end.
    auto janela = std::make_unique<cliente::TfrmRelatorioDisponibilidade>(nullptr, *dm);
    janela->show();
    janela->rbOperacao->setChecked(true);
    auto* ops = janela->ChkCmbBxOperacoes;
    // Entry 0 is passed over here and again when the list is built below, so both loops look at
    // the same entries.
    for (int i = 1; i < ops->count(); ++i)
      if (ops->itemText(i).startsWith("OPERACAO BANCADA")) janela->ClicarItem(ops, i);
    janela->crbPeriodoDatas->setChecked(true);
    janela->edtDataInicial->setText("01/03/2011");
    janela->EdtHoraInicial->setText("00:00");
    janela->edtDataFinal->setText("31/03/2011");
    janela->EdtHoraFinal->setText("23:59");
    // One hour as the minimum, the counterpart of the 3600 seconds given to the direct call.
    janela->EdtHoraTrabMin->setText("0001:00");

    // The direct call's list is read back from the boxes marked in the window, so both sides ask
    // for the same operations in the same order.
    ServidorDataBase_Intf::ListadeOperacoesSel lista;
    for (int i = 1; i < ops->count(); ++i)
      if (janela->Marcado(ops, i)) {
        auto& item = lista.Add();
        // "OPERACAO BANCADA " is 17 characters long, so mid(17) leaves the number: "OPERACAO
        // BANCADA 12" gives 12 and code 9712, the code the insert gave it.
        item.Codigo = 9700 + ops->itemText(i).mid(17).toInt();
        item.Descricao = ops->itemText(i).toStdString();
      }
    // Stops before timing if an operation did not reach the combo box or was not left marked, as
    // the two sides would then do less work than the final line states.
    if (lista.GetCount() != kOperacoes)
      throw Exception(fmt::format("{} operations of {}", lista.GetCount(), kOperacoes));
    int linhas = 0;
    // Takes the place of the preview: the finished report only leaves its row count in linhas,
    // which doubles as the sign that the presentation was reached.
    cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio&, QWidget*) {
      linhas = janela->Relatorio().QuantidadeRegistros();
    };
    // The same period as typed in the window, from 1 March 00:00 to 31 March 23:59.
    const TDateTime ini = plataforma::CodificarDataHora(2011, 3, 1),
                    fim = plataforma::CodificarDataHora(2011, 3, 31, 23, 59);

    std::vector<double> tJanela, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msJanela = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        const auto a = Relogio::now();
        // Even runs take the window first and odd runs the direct call: with r = 1, lado 0 fails
        // the test and lado 1 passes it. Each run goes through both branches once.
        if ((lado == 0) == (r % 2 == 0)) {
          // Cleared so that the count of an earlier run cannot satisfy the check below.
          linhas = 0;
          janela->BtnImprimir1->click();
          // click() runs the handler before it returns, and the row check that follows fails if
          // the report had not been presented by then.
          msJanela = bancada::Ms(a, Relogio::now());
          if (linhas != kOperacoes) throw Exception(fmt::format("{} rows printed of {}", linhas, kOperacoes));
        } else {
          auto resposta =
              dm->ServidorRelatorio().MontarRelatorioDisponibilidade(&lista, ini, fim, 3600, "O", dm->CodigoUsuario());
          // The time is taken before the count is checked, so the check stays out of the
          // measurement.
          msSozinho = bancada::Ms(a, Relogio::now());
          if (resposta->GetCount() != kOperacoes)
            throw Exception(fmt::format("{} answered of {}", resposta->GetCount(), kOperacoes));
        }
      }
      tJanela.push_back(msJanela);
      tSozinho.push_back(msSozinho);
      // Each ratio pairs two times of the same run, so a slow spell of the machine weighs on both:
      // 1050 ms against 1000 ms gives 1.05.
      razoes.push_back(msJanela / msSozinho);
      fmt::print("run {}: window {:.1f} ms, the call alone {:.1f} ms ({:.2f}x)\n", r + 1, msJanela, msSozinho,
                 msJanela / msSozinho);
    }
    fmt::print(
        "Idleness of {} operations, \"Visualizar\" with the 500 ms progress poll to the preview: median {:.1f} ms, the "
        "same call synchronously {:.1f} ms; median ratio {:.2f}x (goal <= 1.05x)\n",
        kOperacoes, bench::Mediana(tJanela), bench::Mediana(tSozinho), bench::Mediana(razoes));
    // Teardown goes against the order of setup: the window, then the client it refers to, then the
    // server bridge, which is still up while the client goes.
    janela.reset();
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    // A failed count check also ends here, with exit code 1 and without the summary of medians.
    fmt::print(stderr, "bench_disponibilidade: {}\n", e.what());
    return 1;
  }
  return 0;
}
