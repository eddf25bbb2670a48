// Saving a period without telemetry over 2,000 statistics rows of one vehicle, against PonteCliente
// (in this process, loopback TCP, a demo-seeded database of the local Firebird server, Qt
// offscreen): the period editor's save (the period and its ignored odometer stored, the interval's
// statistics read, one marking call per statistics row and one for the alarms, with the wait
// dialog's gauge), beside the same server calls made alone through the same adapter and service
// in the same run.
//
//   bench_periodo_reprocessar [runs=5]
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>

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
#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "cliente/cadastros/veiculos/unPeriodoNaoTelemetriaEdita.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/senha.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kEstatisticos = 2000;
constexpr int kVeiculo = 9700;
const std::string kSenha = "bancada-periodo";

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto bd = bancada::PrepararBancoCliente("bench_periodo_reprocessar", kSenha);
    const std::string& texto = bd.Texto;
    // A vehicle of the demonstration group with its unit, an alarm set watching one event with
    // telemetry on, and 2,000 statistics rows one minute apart from 01/04/2026 00:00.
    for (const std::string& sql : {
             fmt::format("INSERT INTO VEICULOS (CODIGO, PLACA, DESCRICAO, MARCA, MODELO, CODIGOEMPRESA, CODIGOTIPO, "
                         "APAGADO) VALUES ({0}, 'BPR0001', 'X', 'VOLVO', 'FH', 1, 1, 'F')",
                         kVeiculo),
             fmt::format("INSERT INTO DISPOSITIVOS (CODIGO, NUMERO_SERIE, CODIGOTIPODISPOSITIVO, CODIGOLOTE, APAGADO) "
                         "VALUES ({0}, 'BPR0001A', 1, 1, 'F')",
                         kVeiculo),
             fmt::format("INSERT INTO VEICULOS_DISPOSITIVOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, REMOVIDO, "
                         "CODIGOAVLS) VALUES ({0}, {0}, {0}, 'F', 0)",
                         kVeiculo),
             fmt::format("INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, "
                         "APAGADO) VALUES ({0}, 1, 'E70', 'EXCESSO', 'F')",
                         kVeiculo),
             fmt::format("INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, APAGADO) VALUES "
                         "({0}, 'PADRAO BANCADA', 1, 1, 'F')",
                         kVeiculo),
             fmt::format("INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ATIVAR_TELEMETRIA) VALUES "
                         "({0}, {0}, {0}, 'T')",
                         kVeiculo),
             fmt::format("INSERT INTO GRUPOSCONTROLE_VEICULOS (CODIGO, CODIGOGRUPOCONTROLE, CODIGOVEICULO, "
                         "CODIGODISPOSITIVO, CODIGOOPERACOES, CODIGOALARMES) VALUES ({0}, 1, {0}, {0}, 1, {0})",
                         kVeiculo),
             fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {1}) DO BEGIN "
                         "INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, DATAHORA, NAOTELEMETRIA) VALUES "
                         "(500000 + :I, {0}, DATEADD(:I MINUTE TO TIMESTAMP '2026-04-01 00:00:00'), 'F'); "
                         "I = I + 1; END END",
                         kVeiculo, kEstatisticos),
         })
      bancada::ExecutarSql(texto, sql);
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, bd.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(bd, kSenha);
    // The session takes the user's vehicles as the client reads its operations.
    if (!dm->VerificarUsuarioGrupoControle()) throw Exception("no vehicle for the user");
    auto fonte = dm->RemoteAdapterDB();
    const TDateTime inicio = plataforma::CodificarDataHora(2026, 4, 1, 0, 0, 0);
    const TDateTime fim = plataforma::CodificarDataHora(2026, 4, 2, 9, 19, 0);
    auto limpar = [&] {
      bancada::ExecutarSql(
          texto,
          fmt::format("UPDATE VEICULOS_PERIODO_IGNORA_TELE SET APAGADO = 'T' WHERE CODIGO_VEICULO = {}", kVeiculo));
    };

    std::vector<double> tEditor, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msEditor = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        limpar();
        tabelas::Tabela periodos("Veiculos.Periodos.NaoTelemetria", fonte);
        periodos.DefinirParametro("CODIGO_VEICULO", kVeiculo);
        periodos.Abrir();
        if ((lado == 0) == (r % 2 == 0)) {
          // The editor: a new period over the 2,000 rows ignoring the odometer, then the save.
          cliente::TfrmPeriodoNaoTelemetriaEdita editor(nullptr, periodos, kVeiculo, 0, 0, 0, 0);
          editor.show();
          editor.edtDataInicio->setDate(QDate(2026, 4, 1));
          editor.edtDataFim->setDate(QDate(2026, 4, 2));
          editor.edtHoraInicio->setText("00:00");
          editor.edtHoraFim->setText("09:19");
          editor.MarcarEvento(0);
          const auto e0 = Relogio::now();
          editor.actGravarExecute();
          const auto e1 = Relogio::now();
          if (editor.Reprocessados != std::vector<int>{kEstatisticos})
            throw Exception("the save did not reprocess the interval");
          msEditor = bancada::Ms(e0, e1);
        } else {
          // The same server calls alone.
          const auto s0 = Relogio::now();
          periodos.Acrescentar();
          periodos.DefinirValor("CODIGO", -1LL);
          periodos.DefinirValor("CODIGO_VEICULO", kVeiculo);
          periodos.DefinirValor("DATAHORAINICIO", inicio);
          periodos.DefinirValor("DATAHORAFIM", fim);
          periodos.DefinirValor("OBSERVACAO", "");
          periodos.DefinirValor("APAGADO", "F");
          periodos.Gravar();
          periodos.AplicarAtualizacoes();
          const auto codigo = periodos.ValorCampo("CODIGO").ComoInteiro();
          tabelas::Tabela ignorados("Veiculos.Periodos.NaoTelemetria.EventosIgnorados", fonte);
          ignorados.DefinirParametro("CODIGOIGNORATELE", codigo);
          ignorados.Abrir();
          ignorados.Acrescentar();
          ignorados.DefinirValor("CODIGO", -1LL);
          ignorados.DefinirValor("CODIGOIGNORATELE", codigo);
          ignorados.DefinirValor("IDENTIFICADOR", "HD");
          ignorados.DefinirValor("APAGADO", "F");
          ignorados.Gravar();
          ignorados.AplicarAtualizacoes();
          tabelas::Tabela intervalo("Veiculos.Periodos.NaoTelemetria.IntervaloDesconsiderar", fonte);
          intervalo.DefinirParametro("CODIGO_VEICULO", kVeiculo);
          intervalo.DefinirParametro("DATA_INICIAL", inicio);
          intervalo.DefinirParametro("DATA_FINAL", fim);
          intervalo.Abrir();
          ServidorDataBase_Intf::ListaEventosIgnoradosTelemetria lista;
          lista.Add("HD");
          int n = 0;
          for (intervalo.Primeiro(); !intervalo.Eof(); intervalo.Proximo(), ++n)
            dm->ServidorDB().AtualizaNaoTelemetriaEstatistico_ZORO(
                static_cast<int32_t>(intervalo.ValorCampo("CODIGO").ComoInteiro()), &lista,
                static_cast<int32_t>(codigo), "T");
          dm->ServidorDB().AtualizaNaoTelemetriaAlarmes("T", &lista, inicio, fim, kVeiculo);
          const auto s1 = Relogio::now();
          if (n != kEstatisticos) throw Exception(fmt::format("{} statistics rows alone", n));
          msSozinho = bancada::Ms(s0, s1);
        }
        QCoreApplication::processEvents();
      }
      tEditor.push_back(msEditor);
      tSozinho.push_back(msSozinho);
      razoes.push_back(msEditor / msSozinho);
      fmt::print("run {}: editor save {:.1f} ms, the same calls alone {:.1f} ms ({:.2f}x)\n", r + 1, msEditor,
                 msSozinho, msEditor / msSozinho);
    }
    fmt::print(
        "Period without telemetry, {} statistics rows: median {:.1f} ms, the same server calls alone {:.1f} ms; "
        "median ratio {:.2f}x (goal <= 1.2x)\n",
        kEstatisticos, bench::Mediana(tEditor), bench::Mediana(tSozinho), bench::Mediana(razoes));
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_periodo_reprocessar: {}\n", e.what());
    return 1;
  }
  return 0;
}
