// The macros window's RD values over 300 listed sessions, against PonteCliente (in this process,
// loopback TCP, a demo-seeded database of the local Firebird server, Qt offscreen): for each
// session the RD parameter and its table opened and the RD operation called, beside 300 bare
// calls of the RD operation with the same arguments in the same run.
//
//   bench_campo_rd [runs=5]
#include <QApplication>
#include <QAbstractItemModel>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <fstream>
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
#include "cliente/nucleo/uDMPrincipal.h"
#include "cliente/relatorios/operacionais/unRelatorioMacros.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/texto_conexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/base/senha.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"
#include "tests/suporte/laco_principal.h"
#include "tests/suporte/tls.h"

using namespace std::chrono_literals;
using Relogio = std::chrono::steady_clock;

namespace {

// Used for the stored rows, the count check and the bare calls; the three must agree for the ratio
// to compare equal work.
constexpr int kSessoes = 300;
const std::string kSenha = "bancada-campo-rd";

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // QApplication reads this in its constructor, so it is set first; a non-empty value from the
  // environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_campo_rd", kSenha);
    // A reference into b, which has to stay alive as long as texto is used.
    const std::string& texto = b.Texto;
    // A first-generation macro of the demonstration operation whose parameter is the RD field,
    // kept in the company's table MCR_SETORES; 300 sessions of vehicle 12 today.
    for (const char* sql :
         {"INSERT INTO USUARIOS_GRUPOSCONTROLE (CODIGO, CODIGOUSUARIO, CODIGOGRUPOCONTROLE) SELECT 9100, 1, 1 FROM "
          "RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM USUARIOS_GRUPOSCONTROLE WHERE CODIGOUSUARIO = 1 AND "
          "CODIGOGRUPOCONTROLE = 1)",
          "INSERT INTO OPERACOESMACROS (CODIGO, CODIGO_OPERACAO, DESCRICAO, APAGADO) VALUES (9101, 1, 'COLETA', 'F')",
          "INSERT INTO OPERACOESMACROS_FUNCOES (CODIGO, CODIGOOPERACOESMACROS, DESCRICAO, APAGADO) VALUES (9102, 9101, "
          "'SETOR', 'F')",
          "INSERT INTO EMPRESAS_ALIASTABELAS (CODIGO, CODIGO_EMPRESA, TABELA, DESCRICAO) VALUES (9103, 1, "
          "'MCR_SETORES', 'SETORES')",
          "INSERT INTO OPERACOESMACROS_PARAMETROS (CODIGO, CODIGOMACRO, CODIGOMACROFUNCOES, TIPO, DESCRICAO, TABELA, "
          "CAMPOTABELA, CAMPO_RD, APAGADO) VALUES (9104, 9101, 9102, 'INTEGER', 'SETOR', 9103, 'CD_SETOR', 'T', 'F')"})
      bancada::ExecutarSql(texto, sql);
    bancada::ExecutarSql(
        texto, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= {}) DO BEGIN "
                           "INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGOMACROFUNCOES, "
                           "DATAHORA, CHAVE_ESTRANGEIRA) VALUES (20000 + :I, 12, 12, 9102, CAST(CURRENT_DATE AS "
                           "TIMESTAMP) + :I / 1000.0, 'CTRL-' || :I); "
                           "INSERT INTO MCR_INICIO (CODIGOFUNCAO) VALUES (20000 + :I); "
                           "INSERT INTO MCR_SETORES (CODIGOFUNCAO, CD_SETOR) VALUES (20000 + :I, :I); "
                           "I = I + 1; END END",
                           kSessoes));
    teste::LacoPrincipal laco;
    // The bridge must be up before the login on the next line, which connects to it.
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);

    // The window keeps using the module it gets here, which is why it is destroyed before dm at
    // the end.
    auto janela = std::make_unique<cliente::TfrmRelatorioMacros>(nullptr, *dm);
    janela->show();
    QCoreApplication::processEvents();
    // The listing becomes active while events run, not when show returns, so the loop keeps
    // processing them. After 30 seconds it gives up with an exception instead of waiting for ever.
    for (auto limite = Relogio::now() + 30s; !janela->Listagem().Ativa();) {
      if (Relogio::now() > limite) throw Exception("the sessions never loaded");
      QCoreApplication::processEvents();
    }
    auto& m = janela->Moldura->ModeloVeiculos();
    // Finds the row of vehicle 12, which owns all the inserted sessions, and calls the cell click
    // handler directly, as a user's click would. The row is searched for because its place in the
    // list is not fixed. If the vehicle is absent nothing is clicked, and the count check below is
    // left to stop the run.
    for (int i = 0; i < m.rowCount(); ++i)
      if (janela->Moldura->VeiculoDaLinha(i).CodigoVeiculo == 12) {
        janela->Moldura->grdVeiculosCellClick(i, 0);
        break;
      }
    // With fewer or more rows the window would do a different amount of work from the 300 bare
    // calls, and the ratio would mean nothing. The message adds the listing's total and the number
    // of vehicles to tell an empty load from a wrong selection.
    if (janela->grdMacros->model()->rowCount() != kSessoes)
      throw Exception(fmt::format("{} sessions listed of {}, {} vehicles", janela->grdMacros->model()->rowCount(),
                                  janela->Listagem().QuantidadeRegistros(), m.rowCount()));
    // A TDateTime counts days with the time as the fraction, so floor leaves midnight of today:
    // 45000.75 becomes 45000. It is worked out once, outside both clocks.
    const TDateTime dia = std::floor(plataforma::Agora());

    std::vector<double> tJanela, tChamadas, razoes;
    for (int r = 0; r < rodadas; ++r) {
      const auto c0 = Relogio::now();
      // Starts at 1 to match the stored codes: the first call asks for 20001 and the last for
      // 20300. The calls go one after another, each waiting for its answer.
      for (int i = 1; i <= kSessoes; ++i)
        dm->ServidorRelatorio().AtualizarRD(dia, "MCR_SETORES", "CD_SETOR", "12", "1", std::to_string(20000 + i));
      const auto c1 = Relogio::now();
      const auto j0 = Relogio::now();
      // The time ends when this returns; no events are processed inside it, so later painting is
      // not counted.
      janela->AtualizarCampoRD();
      const auto j1 = Relogio::now();
      const double ms = std::chrono::duration<double, std::milli>(j1 - j0).count();
      const double msChamadas = std::chrono::duration<double, std::milli>(c1 - c0).count();
      tJanela.push_back(ms);
      tChamadas.push_back(msChamadas);
      // The ratio is taken within a run, so a slow spell of the machine weighs on both times: 900
      // ms against 450 ms is 2.00x. The median of these ratios need not equal the ratio of the two
      // medians.
      razoes.push_back(ms / msChamadas);
      fmt::print("run {}: RD values of {} sessions {:.1f} ms, {} bare RD calls {:.1f} ms ({:.2f}x)\n", r + 1, kSessoes,
                 ms, kSessoes, msChamadas, ms / msChamadas);
    }
    fmt::print("RD values of {} sessions: median {:.1f} ms, bare calls {:.1f} ms; median ratio {:.2f}x (goal <= 3x)\n",
               kSessoes, bench::Mediana(tJanela), bench::Mediana(tChamadas), bench::Mediana(razoes));
    // The order matters: the window uses the module and the module uses the bridge, so they go in
    // that order, with the bridge stopped on the loop that runs it.
    janela.reset();
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_campo_rd: {}\n", e.what());
    return 1;
  }
  return 0;
}
