// The driver ranking of 500 drivers, against PonteCliente (in this process, loopback TCP, a
// demo-seeded database of the local Firebird server, Qt offscreen): the window's "Imprimir" (500
// requests, the score, the ranking) until the engine has laid out the last page, beside the same
// 500 requests sent alone, in the same run.
//
//   bench_ranking_motorista [runs=5]
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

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
#include "cliente/relatorios/estatisticos/unRelatorioRankingMotorista.h"
#include "cliente/impressao/uRelatorio.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;

namespace {

// Also the upper bound of the seeding loop. Driver D = 137 gets vehicle 37 at 06:00 and 69 * 360 =
// 24840 of 36000 seconds on event '48'. The five slots start at 02:00, 06:00, 10:00, 14:00 and
// 18:00; a sixth, needed above 500 drivers, would start at 22:00 and put its last macro at 23:30,
// after the period asked for below.
constexpr int kMotoristas = 500;
// Used twice, to prepare the database and to log the client in; the two must agree.
const std::string kSenha = "bancada-ranking";

}  // namespace

int main(int argc, char** argv) {
  // Text that is no number makes atoi return 0, which is raised to one run.
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // Has to be set before QApplication is built, since Qt picks its platform plugin there. A value
  // already given from outside is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_ranking_motorista", kSenha);
    // RDB$DATABASE holds a single row, so the SELECT yields one row to insert, or none when user 1
    // already belongs to group 1. A database that already has the membership gets no second one.
    bancada::ExecutarSql(
        b.Texto,
        "INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) SELECT 9100, 1, "
        "1 FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM USUARIOS_GRUPOSCONTROLE WHERE "
        "CODIGOUSUARIO = 1 AND CODIGOGRUPOCONTROLE = 1)");
    // On 07/03/2009 driver 70000 + d drives demonstration vehicle 1 + (d - 1) mod 100 in the
    // (d - 1) div 100-th of five slots: he identifies himself at the slot's hour and 45 minutes
    // later, a macro of the shift follows; one statistics record inside with 10 h analysed and a
    // share of them inside the green band that differs from driver to driver.
    bancada::ExecutarSql(
        b.Texto,
        fmt::format(
            "EXECUTE BLOCK AS DECLARE D INTEGER = 1; DECLARE V INTEGER; DECLARE H TIMESTAMP; BEGIN WHILE (D <= {}) "
            "DO BEGIN V = 1 + MOD(D - 1, 100); H = DATEADD((2 + 4 * ((D - 1) / 100)) HOUR TO TIMESTAMP "
            "'2009-03-07 00:00:00'); "
            "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, CHAVE_ESTRANGEIRA) VALUES "
            "(9000000 + :D * 3, :V, :V, :H, 'BR' || :D); "
            "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, CHAVE_ESTRANGEIRA) VALUES "
            "(9000001 + :D * 3, :V, :V, DATEADD(45 MINUTE TO :H), 'BR' || :D); "
            "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, CHAVE_ESTRANGEIRA) VALUES "
            "(9000002 + :D * 3, :V, :V, DATEADD(90 MINUTE TO :H), 'BR' || :D); "
            "INSERT INTO MCR_MOTORISTAS (CODIGOFUNCAO, CD_MOTORISTA) VALUES (9000000 + :D * 3, 70000 + :D); "
            "INSERT INTO MCR_MOTORISTAS (CODIGOFUNCAO, CD_MOTORISTA) VALUES (9000001 + :D * 3, 70000 + :D); "
            "INSERT INTO MCR_INICIO (CODIGOFUNCAO) VALUES (9000000 + :D * 3); "
            "INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, INTERVALO, HODOMETRO, "
            "TEMPO_MOVIMENTO, VELOCIDADE_MAXIMA, QTDE_ACIONAMENTOSFREIO_PE, ESTATISTICO_PARCIAL) VALUES (9000000 + "
            ":D, :V, :V, DATEADD(30 MINUTE TO :H), 1, 100, 1800, 60, 0, 'F'); "
            "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO, CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, "
            "QUANTIDADE, TEMPO) VALUES (9000000 + :D * 2, 9000000 + :D, '46', 1, 36000); "
            "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO, CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, "
            "QUANTIDADE, TEMPO) VALUES (9000001 + :D * 2, 9000000 + :D, '48', 1, MOD(:D * 37, 100) * 360); "
            "D = D + 1; END END",
            kMotoristas));
    teste::LacoPrincipal laco;
    // The bridge has to be up before ClienteLogado, which connects to it.
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);

    // The window is given a reference to the client's data module, so dm must outlive it.
    auto janela = std::make_unique<cliente::TfrmRelatorioRankingMotorista>(nullptr, *dm);
    janela->show();
    janela->crbNoDia->setChecked(true);
    janela->spnDiaHoraIni->setValue(0);
    janela->edtDiaDataIni->setText("07/03/2009");
    // The window's handlers are called directly here and for the grid title below, in the order a
    // user would trigger them: the day first, then the choice of drivers.
    janela->edtDiaDataIniChange();
    janela->spnTop->setValue(kMotoristas);
    // Five of the drivers (D = 100, 200 and so on) are seeded with 0 seconds on event '48', and
    // the run needs all 500 in the ranking.
    janela->crbDesconsiderarZerados->setChecked(false);
    janela->grdVeiculosTitleClick();
    // Both sides work from this selection, so a short one would measure fewer requests than the
    // report line claims.
    if (static_cast<int>(janela->Selecao().size()) != kMotoristas)
      throw Exception(fmt::format("{} drivers chosen of {}", janela->Selecao().size(), kMotoristas));
    const auto selecao = janela->Selecao();
    // Dates are counted in days, with the time of day as the fraction: 23.0 / 24 is 23:00. The
    // values must stay in step with the day and hour set on the window above, or the two sides
    // would ask for different periods.
    const double inicio = 39879.0, fim = 39879.0 + 23.0 / 24;  // 07/03/2009 00:00 to 23:00

    int paginas = 0;
    // Replaces the presentation of the finished report: nothing is shown, only the page count is
    // taken. The lambda writes to the local above, so printing is valid only while that variable
    // lives.
    cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& r, QWidget*) { paginas = r.Paginas(); };

    std::vector<double> tJanela, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msJanela = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // In even rounds the window goes first, in odd rounds the bare requests do: with r = 1,
        // lado 0 takes the else branch and lado 1 this one.
        if ((lado == 0) == (r % 2 == 0)) {
          // Cleared before each click; otherwise the pages of an earlier round would hide a print
          // that laid out nothing.
          paginas = 0;
          const auto a = Relogio::now();
          janela->btnImprimir->click();
          msJanela = bancada::Ms(a, Relogio::now());
          // The request count is checked too, because the ratio means something only if the window
          // sent one request per driver, as the other side does.
          if (paginas == 0 || janela->RequisicoesUltimaImpressao() != kMotoristas)
            throw Exception("the window printed nothing");
        } else {
          int respostas = 0;
          const auto a = Relogio::now();
          for (const auto& m : selecao) {
            // A new list with a single entry for each driver, so this side makes 500 separate
            // calls.
            ServidorDataBase_Intf::ListaVeiculosEstatistico l;
            auto& v = l.Add();
            v.Motorista = m.Motorista;
            // The qualified name selects the member as seen from TVeiculosEstatistico, even where
            // the entry's own type declares one of the same name.
            v.TVeiculosEstatistico::CodigoOperacao = m.CodigoOperacao;
            v.DataHoraInicio = inicio;
            v.DataHoraFim = fim;
            auto resposta = dm->ServidorRelatorio().MontarRelatorioRankingMotorista(&l);
            // A null answer counts as zero, so it surfaces in the total below instead of being
            // dereferenced here.
            respostas += resposta ? resposta->GetCount() : 0;
          }
          msSozinho = bancada::Ms(a, Relogio::now());
          if (respostas != kMotoristas) throw Exception(fmt::format("{} answers of {}", respostas, kMotoristas));
        }
      }
      tJanela.push_back(msJanela);
      tSozinho.push_back(msSozinho);
      // Time over time, so larger is slower: 1150 ms against 1000 ms gives 1.15x, inside the goal
      // of 1.2x.
      razoes.push_back(msJanela / msSozinho);
      fmt::print("run {}: window {:.1f} ms ({} pages), 500 requests alone {:.1f} ms ({:.2f}x)\n", r + 1, msJanela,
                 paginas, msSozinho, msJanela / msSozinho);
    }
    fmt::print(
        "Ranking of {} drivers, \"Imprimir\" to the last page laid out: median {:.1f} ms, the {} requests alone "
        "{:.1f} ms; median ratio {:.2f}x (goal <= 1.2x)\n",
        kMotoristas, bench::Mediana(tJanela), kMotoristas, bench::Mediana(tSozinho), bench::Mediana(razoes));
    // The order matters: the window uses dm, and dm talks to the bridge, so the bridge stops last.
    // When an exception leaves the block, reverse destruction also takes the window before dm.
    janela.reset();
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_ranking_motorista: {}\n", e.what());
    return 1;
  }
  return 0;
}
