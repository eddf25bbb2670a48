// The customer wizard's opening for an operation with 200 shared visit sets of 20 periods each:
// from showing "Programação para o Cliente" to its first preview (the first set's 20 periods with
// their days), beside the remote fetches the opening makes (shifts, both set lists, the periods
// and the first set's agenda rows) alone, in the same run, against PonteCliente on loopback.
//
//   bench_turno_cliente [runs=5]
#include <QApplication>
#include <QCheckBox>
#include <QTableWidget>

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
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"
#include "cliente/cadastros/operacao/unTurnoCliente.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "tests/suporte/laco_principal.h"

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

namespace {

// Seeds a fresh bench database, logs a client in over the local bridge, then in each round times
// the bare fetches first and the dialog's opening second, and reports the two with their ratio.
// These counts drive both the seeding script and the checks that end or validate a round, so
// changing one changes the expected row counts with it.
constexpr int kConjuntos = 200, kPeriodos = 20, kOperacao = 1;
const std::string kSenha = "bancada-turno";

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number parses as 0 and is raised to 1, so there is always at least one
  // round to take a median of.
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // Qt picks its platform while QApplication is constructed, so the default has to be in the
  // environment before that. A value already set is kept, which lets the dialog be watched on a
  // real screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_turno_cliente", kSenha);
    // One server-side block writes 20 periods (30001 to 30020), 200 sets (30001 to 30200) and
    // 4,000 agenda rows. An agenda code is 100000 + S * 100 + P, so set 2 with period 3 gives
    // 100203; codes stay distinct while kPeriodos is at most 100. The zero-padded descriptions
    // make text order agree with code order.
    bancada::ExecutarSql(
        b.Texto,
        fmt::format("EXECUTE BLOCK AS DECLARE P INTEGER = 1; DECLARE S INTEGER = 1; BEGIN "
                    "WHILE (P <= {0}) DO BEGIN INSERT INTO PERIODOS (CODIGO, DESCRICAO, INICIO, FIM, DURACAO, "
                    "CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, APAGADO) VALUES (30000 + :P, 'PERIODO ' || :P, "
                    "TIMESTAMP '1899-12-30 06:00:00', TIME '07:00:00', 0.04, 1, {2}, 'A', 'F'); P = P + 1; END "
                    "WHILE (S <= {1}) DO BEGIN INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, "
                    "CODIGOOPERACOES, TIPOPERIODO, EXCLUSIVO, APAGADO) VALUES (30000 + :S, 'CONJUNTO ' || "
                    "LPAD(:S, 3, '0'), 1, {2}, 'A', 'F', 'F'); P = 1; WHILE (P <= {0}) DO BEGIN INSERT INTO "
                    "PERIODOS_VISITA_AGENDA (CODIGO, CODIGOPERIODOVISITA, CODIGOPERIODO, SEGUNDA, TERCA, QUARTA, "
                    "QUINTA, SEXTA, SABADO, DOMINGO, APAGADO) VALUES (100000 + :S * 100 + :P, 30000 + :S, 30000 + :P, "
                    "'T', 'F', 'T', 'F', 'T', 'F', 'F', 'F'); P = P + 1; END S = S + 1; END END",
                    kPeriodos, kConjuntos, kOperacao));
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);
    auto fonte = dm->RemoteAdapterDB();
    const tabelas::Valor operacao(static_cast<long long>(kOperacao));

    std::vector<double> tAbertura, tBusca, razoes;
    for (int r = 0; r < rodadas; ++r) {
      // The fetches alone.
      const auto b0 = Relogio::now();
      {
        // The tables live in this inner block, so closing them also falls inside the measured
        // span.
        tabelas::Tabela turnos("TurnoCliente.Edita", fonte);
        turnos.AdicionarCondicao("CODIGOOPERACOES", tabelas::OperadorWhere::Igual, operacao);
        turnos.Abrir();
        for (const char* tipo : {"A", "P"}) {
          tabelas::Tabela conjuntos("TurnoCliente.Visitas", fonte);
          conjuntos.AdicionarCondicao("CODIGOOPERACOES", tabelas::OperadorWhere::Igual, operacao);
          conjuntos.AdicionarCondicao("TIPOPERIODO", tabelas::OperadorWhere::Igual, tabelas::Valor(tipo));
          conjuntos.AdicionarCondicao("EXCLUSIVO", tabelas::OperadorWhere::Igual, tabelas::Valor("F"));
          conjuntos.Abrir();
        }
        tabelas::Tabela periodos("TurnoCliente.Periodos", fonte);
        periodos.AdicionarCondicao("CODIGOOPERACOES", tabelas::OperadorWhere::Igual, operacao);
        periodos.AdicionarCondicao("TIPOPERIODO", tabelas::OperadorWhere::Igual, tabelas::Valor("A"));
        periodos.Abrir();
        tabelas::Tabela agenda("TurnoCliente.AgendaPeriodosVisitas", fonte);
        // 30001 is the code the seeding gives to set S = 1.
        agenda.DefinirParametro("CODIGOPERIODOVISITA", tabelas::Valor(30001LL));
        agenda.Abrir();
        if (agenda.QuantidadeRegistros() != kPeriodos) throw Exception("the first set lacks its agenda rows");
      }
      const auto b1 = Relogio::now();

      const auto a0 = Relogio::now();
      auto t = std::make_unique<cliente::TfrmTurnoCliente>(nullptr);
      t->ckPrevisao->setChecked(true);
      t->ckEntrega->setChecked(true);
      t->CodigoOperacao = kOperacao;
      t->show();
      // Pumps events until the day grid holds exactly kPeriodos rows; if show() already filled it,
      // the body never runs. The deadline turns a preview that does not arrive into an error after
      // 60 seconds instead of a hang.
      for (auto limite = Relogio::now() + 60s; t->Visita.grdDias->rowCount() != kPeriodos;) {
        if (Relogio::now() > limite) throw Exception("the first preview never came");
        QCoreApplication::processEvents();
      }
      const auto a1 = Relogio::now();
      // Checked after a1, so it costs nothing in the result. More rows than were seeded are
      // accepted, fewer are not.
      if (t->Visita.grdConjuntos->rowCount() < kConjuntos) throw Exception("the wizard lacks sets");
      // The dialog goes and its pending events are drained here, so that they do not run inside
      // the next round's fetch timing.
      t.reset();
      QCoreApplication::processEvents();

      const double ms = std::chrono::duration<double, std::milli>(a1 - a0).count();
      const double msBusca = std::chrono::duration<double, std::milli>(b1 - b0).count();
      tAbertura.push_back(ms);
      tBusca.push_back(msBusca);
      // The ratio is taken within a round, so the median ratio can differ from the ratio of the
      // medians: 130/100, 260/200 and 150/150 ms give a median ratio of 1.3, while both median
      // times are 150.
      razoes.push_back(ms / msBusca);
      fmt::print("run {}: wizard to first preview {:.1f} ms, the fetches alone {:.1f} ms ({:.2f}x)\n", r + 1, ms,
                 msBusca, ms / msBusca);
    }
    fmt::print(
        "Customer wizard, {} sets of {} periods, show to first preview: median {:.1f} ms, fetches alone {:.1f} ms; "
        "median ratio {:.2f}x (goal <= 1.3x)\n",
        kConjuntos, kPeriodos, bench::Mediana(tAbertura), bench::Mediana(tBusca), bench::Mediana(razoes));
    // Teardown runs against the order of setup: the client's side is released first, and the
    // bridge it talks to is stopped last.
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_turno_cliente: {}\n", e.what());
    return 1;
  }
  return 0;
}
