// The open-alarm counter update of the operation editor for 10,000 live alarms of one alarm event,
// against PonteCliente (in this process, loopback TCP, a demo-seeded database of the local
// Firebird server, Qt offscreen): the editor's update (the event's open alarms read, sent to the
// alarm service in batches of 100 over its asynchronous proxy, each call awaited with the window's
// messages processed and its wait dialog kept), beside the same asynchronous calls made alone in
// the same run (the same read, the same batches, each call awaited by polling).
//
//   bench_contadores_operacao [runs=5]
#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "cliente/cadastros/operacao/unOperacoesEdita.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;
namespace sdb = ServidorDataBase_Intf;

namespace {

// The seeding block, the total sent with the event and the final check on the bare side all use
// this number. In batches of 100 it makes 100 service calls per measurement.
constexpr int kAlarmes = 10000;
// The operation and the event can share one code because they are rows of different tables. The
// alarm codes start at 9730000 and run to 9739999.
constexpr int kOperacao = 9730, kEvento = 9730;
const std::string kSenha = "bancada-contadores";

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto bd = bancada::PrepararBancoCliente("bench_contadores_operacao", kSenha);
    // A reference into bd, which therefore has to live as long as the text is used.
    const std::string& texto = bd.Texto;
    // One operation with a technology row, an alarm model and one of its events; the event's
    // open alarms spread over the demonstration fleet.
    for (const std::string& sql :
         {fmt::format("INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO, VISIVEL) VALUES ({0}, "
                      "'OPERACAO BANCADA', 1, 'F', 'T')",
                      kOperacao),
          fmt::format("INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES ({0}, {0}, "
                      "1)",
                      kOperacao),
          fmt::format("INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, MODELO, "
                      "CODIGOOPERACOES, APAGADO) VALUES ({0}, 'PADRAO BANCADA', 1, 1, 'T', {0}, 'F')",
                      kOperacao),
          fmt::format("INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, ALARME) VALUES ({}, {}, 2)", kEvento,
                      kOperacao),
          fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE V INTEGER; BEGIN WHILE (I < {0}) DO BEGIN "
                      "SELECT FIRST 1 SKIP (MOD(:I, 100)) CODIGO FROM VEICULOS WHERE CODIGOEMPRESA = 1 ORDER BY "
                      "CODIGO INTO :V; INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, "
                      "CODIGOEMPRESA, CODIGO_OPERACAO, CODIGOALARMEEVENTO, STATUS, DATAHORA_ALARME) VALUES "
                      "(9730000 + :I, :V, :V, 1, {1}, {2}, 'P', CURRENT_TIMESTAMP); I = I + 1; END END",
                      kAlarmes, kOperacao, kEvento)})
      bancada::ExecutarSql(texto, sql);
    // Puts the event's alarms back to the status they were seeded with, so that each measurement
    // starts from the same 10,000 open alarms whatever the previous one changed.
    const std::string reabrir =
        fmt::format("UPDATE VEICULOS_ALARMES SET STATUS = 'P' WHERE CODIGOALARMEEVENTO = {}", kEvento);
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, bd.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(bd, kSenha);
    sdb::ListaAlarmesEventosAlterados lista;
    // Refers to the entry inside lista: the editor receives the whole list and the bare calls
    // receive this entry, so both report the same event and total.
    auto& evento = lista.Add();
    evento.CodigoAlarmeEvento = kEvento;
    evento.TotalAlarmes = kAlarmes;
    // Uses the logged-in module's channel and is created once, so the bare side's times do not
    // include setting up the proxy.
    auto servico = ServidorDataBase_Async::CoServidorAlarme_Async::Create(dm->CanalTCP_DB());

    std::vector<double> tEditor, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msEditor = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // Runs before either side and outside both clocks, on the database directly.
        bancada::ExecutarSql(texto, reabrir);
        // The order alternates: the editor goes first in runs 0, 2 and 4 and the bare calls in
        // runs 1 and 3, so that neither always profits from what the other left warm.
        if ((lado == 0) == (r % 2 == 0)) {
          cliente::TfrmOperacoesEdit editor(nullptr);
          editor.SetCodigo(kOperacao);
          editor.SetModo(1);
          editor.show();
          // Confirms that the editor really loaded the seeded operation before the clock starts;
          // opening and showing the window are not part of the measured time.
          if (editor.CodigoOperacao() != kOperacao) throw Exception("the editor did not open the operation");
          const auto e0 = Relogio::now();
          // A false result ends the benchmark, since the time of an update with unanswered calls
          // could not be compared with the bare side.
          if (!editor.AtualizarContadores(lista)) throw Exception("a counter call was not answered");
          msEditor = bancada::Ms(e0, Relogio::now());
        } else {
          // The clock starts before the table is opened because the editor's update also reads the
          // open alarms itself.
          const auto s0 = Relogio::now();
          tabelas::Tabela contadores("DadosAlarmesContadores", dm->RemoteAdapterAlarmes());
          contadores.DefinirParametro("CODIGOALARMEEVENTO", tabelas::Valor(static_cast<long long>(kEvento)));
          contadores.Abrir();
          sdb::ListaAvisoNovosAlarmes lote;
          int enviados = 0;
          for (contadores.Primeiro(); !contadores.Eof(); contadores.Proximo()) {
            auto& a = lote.Add();
            a.CodigoVeiculo = static_cast<int32_t>(contadores.ValorCampo("CODIGOVEICULO").ComoInteiro());
            a.CodigoDispositivo = static_cast<int32_t>(contadores.ValorCampo("CODIGOAVL").ComoInteiro());
            a.CodigoOperacao = kOperacao;
            a.CodigoEmpresa = 1;
            a.CodigoAlarmeEvento = kEvento;
            a.CodigoAlarmeVeiculo = contadores.ValorCampo("CODIGO").ComoInteiro();
            // Goes on collecting until the batch holds 100 alarms or the last record is reached,
            // where the record number equals the count. With 250 rows, batches would leave at
            // records 100, 200 and 250, so a short last batch is sent too.
            if (lote.GetCount() < 100 && contadores.NumeroRegistro() < contadores.QuantidadeRegistros()) continue;
            enviados += lote.GetCount();
            // The batch is passed by pointer and emptied right after this call, before the answer
            // arrives, so the proxy must be done reading it when the call returns.
            servico->Invoke_AtualizarAlarmesContadores(1, dm->CodigoUsuario(), dm->NivelAcesso(), kOperacao, &evento,
                                                       &lote);
            lote.Clear();
            while (!servico->AnswerReceived()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Completes the call before the next batch is started, so only one request is pending
            // on the proxy at a time. The polling sleeps at least 1 ms for each look that finds no
            // answer.
            servico->Retrieve_AtualizarAlarmesContadores();
          }
          msSozinho = bancada::Ms(s0, Relogio::now());
          // Shows that the read returned every seeded alarm; fewer rows would mean fewer calls and
          // a time too good to compare.
          if (enviados != kAlarmes) throw Exception(fmt::format("{} alarms alone", enviados));
        }
        // Handles GUI events left over from the side just finished, such as those of the closed
        // editor, outside both clocks so they do not run into the next measurement.
        QCoreApplication::processEvents();
      }
      tEditor.push_back(msEditor);
      tSozinho.push_back(msSozinho);
      // Divided within the run, so a slow moment of the machine tends to affect both times; 115 ms
      // against 100 ms gives 1.15x.
      razoes.push_back(msEditor / msSozinho);
      fmt::print("run {}: editor {:.1f} ms, the same calls alone {:.1f} ms ({:.2f}x)\n", r + 1, msEditor, msSozinho,
                 msEditor / msSozinho);
    }
    fmt::print(
        "Open-alarm counters of one event, {} alarms in batches of 100: median {:.1f} ms, the same asynchronous "
        "calls alone {:.1f} ms; median ratio {:.2f}x (goal <= 1.2x)\n",
        kAlarmes, bench::Mediana(tEditor), bench::Mediana(tSozinho), bench::Mediana(razoes));
    // Emptied while the module still exists, so no service kept there outlives it; the module then
    // goes before the server stops.
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_contadores_operacao: {}\n", e.what());
    return 1;
  }
  return 0;
}
