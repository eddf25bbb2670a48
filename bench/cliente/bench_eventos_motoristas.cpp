// The driver statistics' event list for 50 ticked drivers, against PonteCliente (in this process,
// loopback TCP, a demo-seeded database of the local Firebird server, Qt offscreen): the window's
// load of the list ("Sintético por Eventos", every driver ticked by the title), beside the same
// table fetches made alone (each driver's vehicles, then each vehicle's events), in the same run.
//
//   bench_eventos_motoristas [runs=5]
#include <QApplication>
#include <QLineEdit>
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
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoMotorista.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;

namespace {

// Also the distance between a driver's two vehicles in the seeding: driver index D gets vehicles D
// and D + 50, so the 50 drivers cover vehicles 1 to 100 with no vehicle shared.
constexpr int kMotoristas = 50;
// Used twice, to prepare the database and to log the client in; both calls need the same value.
const std::string kSenha = "bancada-eventos-motoristas";

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // A platform already chosen in the environment is kept, so the window can be watched on a real
  // screen. The choice must be in place before QApplication is constructed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_eventos_motoristas", kSenha);
    // RDB$DATABASE holds a single row, which makes this SELECT yield one row of constants, or none
    // when user 1 is already linked to control group 1.
    bancada::ExecutarSql(
        b.Texto,
        "INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) SELECT 9100, 1, "
        "1 FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM USUARIOS_GRUPOSCONTROLE WHERE "
        "CODIGOUSUARIO = 1 AND CODIGOGRUPOCONTROLE = 1)");
    // Every operation of the company watches the speed excess in its telemetry.
    bancada::ExecutarSql(
        b.Texto,
        "EXECUTE BLOCK AS DECLARE OT INTEGER; DECLARE N INTEGER = 0; BEGIN "
        "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, POSICAO, APAGADO) "
        "VALUES (9100000, 1, '42', 'EXCESSO VELOCIDADE BANCADA', 9100000, 'F'); "
        "FOR SELECT T.CODIGO FROM OPERACOES_TECNOLOGIA T JOIN OPERACOES O ON O.CODIGO = T.CODIGOOPERACOES WHERE "
        "O.CODIGOEMPRESA = 1 INTO :OT DO BEGIN N = N + 1; "
        "INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOTECNOLOGIA, CODIGOEMPRESA, MODELO, CODIGOOPERACOES, APAGADO) "
        "VALUES (9100000 + :N, 'TELEMETRIA BANCADA', 1, 1, 'F', :OT, 'F'); "
        "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ATIVAR_TELEMETRIA, PERCENTUAL_PERMITIDO, "
        "PESO, DESCRICAO_USUARIO, ABREVIATURA) VALUES (9100000 + :N, 9100000 + :N, 9100000, 'T', 10, 1, "
        "'Excesso Velocidade', 'Excesso de Velocidade'); END END");
    // On 07/03/2009 driver 70000 + d drives demonstration vehicles d and d + 50 from 02:00 (he
    // identifies himself, a macro 45 minutes later), each vehicle with a statistics record and
    // three events inside.
    bancada::ExecutarSql(
        b.Texto,
        fmt::format(
            "EXECUTE BLOCK AS DECLARE D INTEGER = 1; DECLARE K INTEGER; DECLARE V INTEGER; DECLARE H TIMESTAMP = "
            "TIMESTAMP '2009-03-07 02:00:00'; BEGIN WHILE (D <= {0}) DO BEGIN K = 0; WHILE (K < 2) DO BEGIN "
            "V = D + K * {0}; "
            "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, CHAVE_ESTRANGEIRA) VALUES "
            "(9000000 + :V * 2, :V, :V, :H, 'BE' || :V); "
            "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, CHAVE_ESTRANGEIRA) VALUES "
            "(9000001 + :V * 2, :V, :V, DATEADD(45 MINUTE TO :H), 'BE' || :V); "
            "INSERT INTO MCR_MOTORISTAS (CODIGOFUNCAO, CD_MOTORISTA) VALUES (9000000 + :V * 2, 70000 + :D); "
            "INSERT INTO MCR_MOTORISTAS (CODIGOFUNCAO, CD_MOTORISTA) VALUES (9000001 + :V * 2, 70000 + :D); "
            "INSERT INTO MCR_INICIO (CODIGOFUNCAO) VALUES (9000000 + :V * 2); "
            "INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, INTERVALO, HODOMETRO, "
            "TEMPO_MOVIMENTO, VELOCIDADE_MAXIMA, QTDE_ACIONAMENTOSFREIO_PE, ESTATISTICO_PARCIAL) VALUES (9000000 + "
            ":V, :V, :V, DATEADD(30 MINUTE TO :H), 1, 100, 1800, 60, 0, 'F'); "
            "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO, CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, "
            "QUANTIDADE, TEMPO) VALUES (9000000 + :V * 3, 9000000 + :V, '46', 1, 36000); "
            "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO, CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, "
            "QUANTIDADE, TEMPO) VALUES (9000001 + :V * 3, 9000000 + :V, '48', 1, 18000); "
            "INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO, CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, "
            "QUANTIDADE, TEMPO) VALUES (9000002 + :V * 3, 9000000 + :V, '42', 1, 600); "
            "K = K + 1; END D = D + 1; END END",
            kMotoristas));
    // Declared before the server and the client, so it is destroyed after them when an exception
    // leaves this block early. The server is started through it here and stopped through it at the
    // end.
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    // The login needs a listening server, so this follows IniciarPonteCliente.
    auto dm = bancada::ClienteLogado(b, kSenha);

    // The window is given dm by reference and must therefore be destroyed before it, which the
    // resets at the end take care of.
    auto janela = std::make_unique<cliente::TfrmRelatorioEstatisticoMotorista>(nullptr, *dm);
    janela->show();
    // The day filter is set up before the first title click, because the drivers to tick come from
    // the window's own list. The text change handler is also called by hand after the date is put
    // in.
    janela->crbNoDia->setChecked(true);
    janela->spnDiaHoraIni->setValue(0);
    janela->edtDiaDataIni->setText("07/03/2009");
    janela->edtDiaDataIniChange();
    janela->chkPorEventos->setChecked(true);
    // Dates count in days, with the hour as a fraction: 23.0 / 24 is 23:00. These bounds repeat
    // for the direct fetches the day chosen in the window, so the two must be changed together.
    const double inicio = 39879.0, fim = 39879.0 + 23.0 / 24;  // 07/03/2009 00:00 to 23:00

    std::vector<double> tJanela, tSozinho, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msJanela = 0, msSozinho = 0;
      size_t eventos = 0;
      // Two passes, one per side, with the order swapped each round so that neither side always
      // profits from caches the other has warmed. Even rounds start with the window, odd ones with
      // the fetches. Round 0 has to start with the window, because the fetches take their drivers
      // from its selection.
      for (int lado = 0; lado < 2; ++lado) {
        if ((lado == 0) == (r % 2 == 0)) {
          // Every listed driver ticked by the title loads the list; the next click unticks them.
          if (!janela->Selecao().empty()) janela->grdVeiculosTitleClick();
          // The clock starts after any unticking click, so the figure holds just the click that
          // ticks the drivers and loads the list.
          const auto a = Relogio::now();
          janela->grdVeiculosTitleClick();
          msJanela = bancada::Ms(a, Relogio::now());
          // A list loaded for fewer drivers would give a flattering time, so the benchmark stops
          // with an error instead of printing it.
          if (static_cast<int>(janela->Selecao().size()) < kMotoristas)
            throw Exception(fmt::format("{} drivers ticked of {}", janela->Selecao().size(), kMotoristas));
        } else {
          // Uses the drivers left ticked by the latest window pass: that of this round when the
          // round is even, that of the previous round when it is odd.
          const auto selecao = janela->Selecao();
          if (selecao.empty()) throw Exception("no drivers ticked for the fetches alone");
          const auto a = Relogio::now();
          // Both tables are created inside the timed span and again in each round, so their setup
          // counts towards the fetches and no open result carries over from an earlier round.
          tabelas::Tabela veiculos("EstatisticoMotorista.Veiculos", dm->RemoteAdapterRelatorios());
          tabelas::Tabela grade("Estatisticos_ZORO.Eventos_Grid", dm->RemoteAdapterRelatorios());
          for (const auto& m : selecao) {
            // The same table object serves all the drivers: it is closed, given the next driver's
            // parameters and opened again, which makes one query per driver.
            veiculos.Fechar();
            veiculos.DefinirParametro("CD_MOTORISTA", m.Motorista);
            veiculos.DefinirParametro("DATAHORA_INI", inicio);
            veiculos.DefinirParametro("DATAHORA_FIM", fim);
            veiculos.Abrir();
            // The vehicle and device pairs are collected first, and the event queries then run
            // from this list. With two seeded vehicles per driver, the seeded data alone comes to
            // 50 vehicle queries and 100 event queries.
            std::vector<std::pair<int64_t, int64_t>> vs;
            for (veiculos.Primeiro(); !veiculos.Eof(); veiculos.Proximo())
              vs.emplace_back(veiculos.ValorCampo("CODIGOVEICULO").ComoInteiro(),
                              veiculos.ValorCampo("CODIGODISPOSITIVO").ComoInteiro());
            for (const auto& [v, d] : vs) {
              grade.Fechar();
              grade.DefinirParametro("CODIGO_OPERACAO", m.CodigoOperacao);
              grade.DefinirParametro("CODIGOVEICULO", v);
              grade.DefinirParametro("CODIGODISPOSITIVO", d);
              grade.DefinirParametro("DATAINICIO", inicio);
              // Adds 59 minutes, as a fraction of the 1440 in a day, so the 23:00 bound becomes
              // 23:59 and the last chosen hour is covered to its final minute. The vehicle query
              // above takes the bound without this addition.
              grade.DefinirParametro("DATAFIM", fim + 59.0 / 1440);
              grade.Abrir();
              // Summed over all vehicles and printed beside the window's own count, so the reader
              // can see how much data each side handled.
              eventos += static_cast<size_t>(grade.QuantidadeRegistros());
            }
          }
          msSozinho = bancada::Ms(a, Relogio::now());
        }
      }
      tJanela.push_back(msJanela);
      tSozinho.push_back(msSozinho);
      // Both times come from the same round, so a slow spell of the machine tends to affect them
      // alike. A window time of 240 ms against 200 ms of fetches gives 1.20x, exactly the goal.
      razoes.push_back(msJanela / msSozinho);
      fmt::print("run {}: window {:.1f} ms ({} events listed), fetches alone {:.1f} ms ({} event rows, {:.2f}x)\n",
                 r + 1, msJanela, janela->EventosVeiculos().QuantidadeRegistros(), msSozinho, eventos,
                 msJanela / msSozinho);
    }
    fmt::print(
        "Event list of {} ticked drivers: median {:.1f} ms, the same fetches alone {:.1f} ms; median ratio {:.2f}x "
        "(goal <= 1.2x)\n",
        kMotoristas, bench::Mediana(tJanela), bench::Mediana(tSozinho), bench::Mediana(razoes));
    // The order matters: the window goes first because it refers to dm, then the client, and the
    // server is stopped last, when this client no longer needs it.
    janela.reset();
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    // Failures in the seeding, the login or the checks above end up here, and the exit code 1 lets
    // a calling script tell them from a finished run.
    fmt::print(stderr, "bench_eventos_motoristas: {}\n", e.what());
    return 1;
  }
  return 0;
}
