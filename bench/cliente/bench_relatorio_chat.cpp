// The chat report of 20 vehicles × 500 messages, against PonteCliente (in this process, loopback
// TCP, a demo-seeded database of the local Firebird server, Qt offscreen): the window's "Imprimir"
// until the engine has laid out the last page, beside the same report operation called alone plus
// the engine laying out the same rows from tables the window's own code filled beforehand, in the
// same run.
//
//   bench_relatorio_chat [runs=5]
#include <QApplication>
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
#include "cliente/relatorios/operacionais/unRelatorioChat.h"
#include "cliente/impressao/uRelatorio.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;

namespace {

// The message keys are 900000 + vehicle * 1000 + number, from 901001 to 920500. Above 1000
// messages the keys of neighbouring vehicles would collide (vehicle 1, message 1001 equals vehicle
// 2, message 1). At a minute apart, 500 messages end at 08:20, well inside the day the report asks
// for.
constexpr int kVeiculos = 20, kMensagens = 500;
const std::string kSenha = "bancada-chat";

}  // namespace

// Each run times two sides over the same vehicles and period: the window's own button, and the
// report operation called directly followed by a layout from tables already filled.
int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // Only a platform left unset is replaced, so the caller can still choose another. It must happen
  // before QApplication, which reads the variable on construction.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_relatorio_chat", kSenha);
    // ADMIN sees the demonstration control group's vehicles.
    bancada::ExecutarSql(
        b.Texto,
        "INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) SELECT 9100, 1, "
        "1 FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM USUARIOS_GRUPOSCONTROLE WHERE "
        "CODIGOUSUARIO = 1 AND CODIGOGRUPOCONTROLE = 1)");
    // 500 messages of each of the first 20 demonstration vehicles on 05/03/2009, a minute apart,
    // the driver's and the operator's in turn.
    bancada::ExecutarSql(
        b.Texto, fmt::format("EXECUTE BLOCK AS DECLARE V INTEGER = 1; DECLARE I INTEGER; BEGIN WHILE (V <= {}) DO "
                             "BEGIN I = 1; WHILE (I <= {}) DO BEGIN INSERT INTO MENSAGENS (CODIGO, CODIGOVEICULO, "
                             "NOME_OPERADOR, NOME_MOTORISTA, DATAHORA, ORIGEM, MENSAGEM) VALUES (900000 + :V * 1000 + "
                             ":I, :V, 'OPERADOR', 'MOTORISTA', DATEADD(:I MINUTE TO TIMESTAMP '2009-03-05 00:00:00'), "
                             "IIF(MOD(:I, 2) = 0, 'M', 'O'), 'Mensagem de bancada numero ' || :I || ' do veiculo ' "
                             "|| :V || ', com texto de tamanho comum'); I = I + 1; END V = V + 1; END END",
                             kVeiculos, kMensagens));
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);

    auto janela = std::make_unique<cliente::TfrmRelatorioChat>(nullptr, *dm);
    janela->show();
    auto& m = janela->Moldura->ModeloVeiculos();
    // The vehicles arrive through the event loop, so events are pumped until the list is active
    // and has rows, with 30 seconds as the limit.
    for (auto limite = Relogio::now() + std::chrono::seconds(30);
         !janela->Moldura->Veiculos().Ativa() || m.rowCount() == 0;) {
      if (Relogio::now() > limite) throw Exception("the vehicles never loaded");
      QCoreApplication::processEvents();
    }
    // Collects the codes of the vehicles checked in the window, so that the direct call asks for
    // exactly the same ones.
    ServidorDataBase_Intf::ListaVeiculos veiculos;
    for (int i = 0; i < m.rowCount(); ++i) {
      const int32_t v = janela->Moldura->VeiculoDaLinha(i).CodigoVeiculo;
      if (v < 1 || v > kVeiculos) continue;
      bool marcado = false;
      // A vehicle already in the selection is neither clicked nor added again, so a code that
      // appears on several rows counts once.
      for (const auto& s : janela->Moldura->Selecao().Itens()) marcado = marcado || s.CodigoVeiculo == v;
      if (marcado) continue;
      janela->Moldura->grdVeiculosCellClick(i, 0);
      veiculos.Add(v);
    }
    // With fewer vehicles the two sides would still agree, but on a smaller report than the one
    // announced.
    if (veiculos.GetCount() != kVeiculos)
      throw Exception(fmt::format("{} vehicles checked of {} rows (first {})", veiculos.GetCount(), m.rowCount(),
                                  m.rowCount() ? janela->Moldura->VeiculoDaLinha(0).CodigoVeiculo : -1));
    janela->edtDataInicial->setText("05/03/2009");
    janela->edtHoraInicial->setText("00:00");
    janela->edtDataFinal->setText("05/03/2009");
    janela->edtHoraFinal->setText("23:59");
    // The same period as the four fields above, as day numbers: 23:59 is 1439 / 1440 of a day, so
    // fim is about 39877.9993. Change both together, or the sides report different periods.
    const double inicio = 39877.0, fim = 39877.0 + (23 * 60 + 59) / 1440.0;  // 05/03/2009

    // Every print lays out all its pages, as the preview's page count does.
    int paginas = 0;
    // Replaces the presentation of reports, so printing only counts the pages, and Paginas forces
    // the complete layout. The count goes into a local captured by reference, so paginas has to
    // outlive every print.
    cliente::relatorios::ApresentacaoRelatorio() = [&](cliente::IRelatorio& r, QWidget*) { paginas = r.Paginas(); };

    std::vector<double> tJanela, tSozinho, razoes;
    int paginasSozinho = 0;
    for (int r = 0; r < rodadas; ++r) {
      double msJanela = 0, msSozinho = 0;
      // The sides alternate first, so that neither always meets the warmer caches.
      for (int lado = 0; lado < 2; ++lado) {
        // Run 0 takes the window first and the direct side second; in run 1 the test is false for
        // lado 0 and true for lado 1, which swaps them.
        if ((lado == 0) == (r % 2 == 0)) {
          // Cleared so that a print that produced nothing cannot pass the check below with the
          // count of an earlier run.
          paginas = 0;
          const auto a = Relogio::now();
          janela->btnProximo->click();
          msJanela = bancada::Ms(a, Relogio::now());
          if (paginas == 0) throw Exception("the window printed nothing");
        } else {
          const auto a = Relogio::now();
          auto resposta = dm->ServidorRelatorio().MontarRelatorioChat(&veiculos, inicio, fim);
          const auto c = Relogio::now();
          if (!resposta || resposta->GetCount() != kVeiculos) throw Exception("the report operation answered short");
          // The tables are declared before the report bound to them, so they are still alive while
          // it is laid out and are destroyed after it.
          tabelas::Tabela veiculosRel, chat;
          cliente::TfrmRelatorioChat::PreencherTabelas(*resposta, veiculosRel, chat);
          auto rel = cliente::TRelatorioBandas::DoRecurso("TfrmRelatorioChat", "pprRelatorioChat");
          rel->VincularPipeline("pplVeiculo", veiculosRel);
          rel->VincularPipeline("pplChat", chat);
          rel->Registrar("ppLabel4GetText", [](cliente::TEvento& e) {
            e.Texto = "Período: De: 05/03/2009 - 00:00 Até: 05/03/2009 - 23:59";
          });
          rel->Registrar("pprRelatorioChatBeforePrint", [](cliente::TEvento&) {});
          const auto d = Relogio::now();
          paginasSozinho = rel->Paginas();
          // Adds the operation (a to c) and the layout (from d), leaving out the filling of tables
          // and the binding between them: 40 ms and 200 ms make 240 ms, however long the
          // preparation took.
          msSozinho = bancada::Ms(a, c) + bancada::Ms(d, Relogio::now());
        }
      }
      tJanela.push_back(msJanela);
      tSozinho.push_back(msSozinho);
      // Window over direct side, so lower is better. The window also fills its tables within its
      // time, a cost the other side does not count.
      razoes.push_back(msJanela / msSozinho);
      fmt::print("run {}: window {:.1f} ms ({} pages), operation alone + layout {:.1f} ms ({} pages) ({:.2f}x)\n",
                 r + 1, msJanela, paginas, msSozinho, paginasSozinho, msJanela / msSozinho);
    }
    fmt::print(
        "Chat report of {} vehicles x {} messages, \"Imprimir\" to the last page laid out: median {:.1f} ms, the "
        "operation alone plus the layout from prepared tables {:.1f} ms; median ratio {:.2f}x (goal <= 1.3x)\n",
        kVeiculos, kMensagens, bench::Mediana(tJanela), bench::Mediana(tSozinho), bench::Mediana(razoes));
    // The window uses the client module by reference, so it goes first; the bridge stops once no
    // client is left.
    janela.reset();
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_relatorio_chat: {}\n", e.what());
    return 1;
  }
  return 0;
}
