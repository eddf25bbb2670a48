// The alarm monitor's merge of 1,000 pushed new alarms, against PonteCliente (in this process,
// loopback TCP, a demo-seeded database of the local Firebird server, Qt offscreen): the monitor's
// AdicionarAlarmesNovos (each alarm's "RastreamentoAlarmes.DadosAlarme" read, then merged into
// the day's alarms, its group and its vehicle's total, the list and title renewed) beside the
// same 1,000 reads alone through the same adapter in the same run.
//
//   bench_monitor_alarmes [runs=5]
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
#include "cliente/alarmes/unRastreamentoAlarmes.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/web/uPaginasWeb.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;
namespace sdb = ServidorDataBase_Intf;

namespace {

constexpr int kAlarmes = 1000;
const std::string kSenha = "bancada-monitor";

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  cliente::web::RegistrarEsquemaPaginas();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  try {
    sdb::Registrar();
    const auto bd = bancada::PrepararBancoCliente("bench_monitor_alarmes", kSenha);
    const std::string& texto = bd.Texto;
    const QDate d = QDate::currentDate();
    const std::string hoje = d.toString("yyyy-MM-dd").toStdString();
    const double dia = plataforma::CodificarData(d.year(), d.month(), d.day());
    // The screens' demonstration (alarm kinds, control groups) over the seed.
    {
      const auto ini = texto.find("DATABASE=") + 9;
      const std::string banco = texto.substr(ini, texto.find(';', ini) - ini);
      const std::string demo = "'" + (teste::DiretorioFontes() / "scripts" / "database.sh").string() +
                               "' demo '127.0.0.1:" + banco + "' 1 >/dev/null 2>&1";
      if (std::system(demo.c_str()) != 0) throw Exception("scripts/database.sh demo failed");
    }
    // Only the bench's alarms fall on today.
    bancada::ExecutarSql(texto,
                         "UPDATE VEICULOS_ALARMES SET DATAHORA_ALARME = DATEADD(-3 DAY TO DATAHORA_ALARME) "
                         "WHERE DATAHORA_ALARME >= '" +
                             hoje + "'");
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, bd.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(bd, kSenha);
    auto monitor = std::make_unique<cliente::TfrmRastreamentoAlarmes>(nullptr, *dm);
    auto& tela = *monitor;
    auto fonte = dm->RemoteAdapterDB();

    std::vector<double> tMonitor, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      // A round's new alarms: ten vehicles, two kinds, one a second apart.
      const int64_t base = 900000 + static_cast<int64_t>(r) * kAlarmes;
      bancada::ExecutarSql(
          texto, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {}) DO BEGIN "
                             "INSERT INTO VEICULOS_ALARMES (CODIGO, CODIGOVEICULO, CODIGOAVL, CODIGODISPOSITIVO, "
                             "CODIGOEMPRESA, CODIGO_OPERACAO, CODIGOALARMEEVENTO, DATAHORA_ALARME, LATITUDE, "
                             "LONGITUDE, VELOCIDADE, STATUS) VALUES ({} + :I, 1 + MOD(:I, 10), 1 + MOD(:I, 10), "
                             "1 + MOD(:I, 10), 1, 1, 20001 + MOD(:I, 2), DATEADD(:I SECOND TO TIMESTAMP '{} "
                             "06:00:00'), -23550000, -46630000, 40, 'P'); I = I + 1; END END",
                             kAlarmes, base, hoje));
      sdb::ListaAlarmesNovos lista;
      auto& registro = lista.Add();
      registro.Alarmes_Novos = kAlarmes;
      registro.ListaDeAlarmesNovos = std::make_unique<sdb::ListaAlarmesPendentes>();
      for (int i = 0; i < kAlarmes; ++i) {
        auto& a = registro.ListaDeAlarmesNovos->Add();
        a.Codigo = base + i;
        a.CodigoVeiculo = 1 + i % 10;
        a.CodigoAlarmeEvento = 20001 + i % 2;
        a.DataHora = dia + plataforma::CodificarHora(6, 0, 0);
      }
      double msMonitor = 0, msSozinho = 0;
      for (int lado = 0; lado < 2; ++lado) {
        if ((lado == 0) == (r % 2 == 0)) {
          const int antes = tela.qryRastreamentoAlarmes.QuantidadeRegistros();
          const auto m0 = Relogio::now();
          tela.AdicionarAlarmesNovos(lista);
          const auto m1 = Relogio::now();
          if (tela.qryRastreamentoAlarmes.QuantidadeRegistros() != antes + kAlarmes)
            throw Exception(
                fmt::format("the monitor merged {} alarms", tela.qryRastreamentoAlarmes.QuantidadeRegistros() - antes));
          msMonitor = bancada::Ms(m0, m1);
        } else {
          int lidos = 0;
          const auto s0 = Relogio::now();
          tabelas::Tabela dados("RastreamentoAlarmes.DadosAlarme", fonte);
          for (int i = 0; i < kAlarmes; ++i) {
            dados.DefinirParametro("CODIGOUSUARIO", dm->CodigoUsuario());
            dados.DefinirParametro("NIVEL_ACESSO", dm->NivelAcesso());
            dados.DefinirParametro("CODIGOALARME", static_cast<long long>(base + i));
            dados.Abrir();
            lidos += !dados.Vazia();
            dados.Fechar();
          }
          const auto s1 = Relogio::now();
          if (lidos != kAlarmes) throw Exception(fmt::format("{} alarms read alone", lidos));
          msSozinho = bancada::Ms(s0, s1);
        }
        QCoreApplication::processEvents();
      }
      tMonitor.push_back(msMonitor);
      tSozinho.push_back(msSozinho);
      razoes.push_back(msMonitor / msSozinho);
      fmt::print("run {}: monitor merge {:.1f} ms, the reads alone {:.1f} ms ({:.2f}x)\n", r + 1, msMonitor, msSozinho,
                 msMonitor / msSozinho);
    }
    fmt::print(
        "Alarm monitor, {} pushed new alarms merged: median {:.1f} ms, the {} details reads alone {:.1f} ms; "
        "median ratio {:.2f}x (goal <= 1.3x)\n",
        kAlarmes, bench::Mediana(tMonitor), kAlarmes, bench::Mediana(tSozinho), bench::Mediana(razoes));
    monitor.reset();
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_monitor_alarmes: {}\n", e.what());
    return 1;
  }
  return 0;
}
