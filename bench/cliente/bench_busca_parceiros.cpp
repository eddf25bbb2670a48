// The lookup frame's prefix search over 20,000 natural persons of the session's company against
// PonteCliente (in this process, loopback TCP, a demo-seeded database of the local Firebird
// server, Qt offscreen): "JO" searched, from the search to the first row shown in the frame's
// list. Beside it, in the same run: the remote fetch of the same rows alone (the list table with
// the same prefix condition, opened).
//
//   bench_busca_parceiros [runs=5]
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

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
#include "cliente/base/unFrameLookUp.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;

namespace {

// Partner codes run from 700000 to 719999, all of type 7000.
constexpr int kParceiros = 20000, kPrimeiro = 700000, kTipo = 7000;
const std::string kSenha = "bancada-busca-parceiros";

// One natural-person type of the demonstration company and its partners, a fifth named JO...
void PrepararParceiros(const std::string& texto) {
  // The type is stored before the partners that refer to it. Its TIPO_PESSOA 'F' is the value
  // NovaLista passes as a parameter.
  bancada::ExecutarSql(texto, fmt::format("INSERT INTO TIPOS_PARCEIROS (CODIGO, DESCRICAO, TIPO_PESSOA, "
                                          "CODIGOEMPRESA, MOTORISTA, APAGADO) VALUES ({}, 'BANCADA', 'F', 1, 'T', "
                                          "'F')",
                                          kTipo));
  bancada::ExecutarSql(texto, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < {}) DO BEGIN "
                                          "INSERT INTO PARCEIROS (CODIGO, DESCRICAO, CODIGO_TIPO_PARCEIRO, "
                                          "CODIGOEMPRESA, CONTATO, APAGADO) VALUES ({} + :I, DECODE(MOD(:I, 5), 0, "
                                          "'JOSE ', 1, 'MARIA ', 2, 'PEDRO ', 3, 'ANA ', 'LUIZ ') || LPAD(:I, 5, "
                                          "'0'), {}, 1, 'C', 'F'); I = I + 1; END END",
                                          kParceiros, kPrimeiro, kTipo));
}

// Both sides get a new, unopened table from here, so neither starts with rows the other has
// fetched. main calls it after ClienteLogado, when the list services have a source to give.
std::unique_ptr<tabelas::Tabela> NovaLista() {
  auto t = std::make_unique<tabelas::Tabela>("Parceiros.Browse", cliente::ServicosListas().ObterFonte());
  t->DefinirParametro("TIPO_PESSOA", "F");
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // Must come before QApplication, which loads the platform plugin. An empty value counts as unset
  // here.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto bd = bancada::PrepararBancoCliente("bench_busca_parceiros", kSenha);
    PrepararParceiros(bd.Texto);
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, bd.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(bd, kSenha);
    constexpr int esperados = kParceiros / 5;

    // The host record: a plan's driver.
    tabelas::Tabela plano("Plano");
    tabelas::DefCampo codigo;
    codigo.Nome = "CODIGO";
    codigo.Tipo = tabelas::TipoCampo::Inteiro;
    // Copied from codigo, so it is an integer field too and just the name changes.
    tabelas::DefCampo motorista = codigo;
    motorista.Nome = "CODIGOMOTORISTA";
    plano.CriarLocal({codigo, motorista});
    plano.Acrescentar();
    plano.DefinirValor("CODIGO", 1);
    plano.Gravar();

    std::vector<double> tBusca, tSo, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msBusca = 0, msSo = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // Swaps the order from run to run so that neither side always goes first. In run 0 the
        // frame goes first and the fetch second; in run 1 the comparison is false for lado 0, so
        // the fetch goes first. Either way each side is timed once per run, and both times are set
        // before the ratio is taken.
        if ((lado == 0) == (r % 2 == 0)) {
          // Declared before the frame, which keeps a raw pointer to it, so the list is destroyed
          // last.
          auto lista = NovaLista();
          cliente::TfrmBusca busca;
          busca.DataSource = &plano;
          busca.ListSource = lista.get();
          busca.SetDataField("CODIGOMOTORISTA");
          busca.SetKeyField("CODIGO");
          busca.SetListField("DESCRICAO");
          busca.show();
          // The text goes in before the clock starts, so the time covers the search and not the
          // typing.
          busca.edtDescricao->setText("JO");
          const auto b0 = Relogio::now();
          busca.actFiltrarExecute();
          // Runs the events the search left pending, so that work they do for the list falls
          // inside the time.
          QCoreApplication::processEvents();
          const auto b1 = Relogio::now();
          // Checked after the clock stops: the full count with the first row current shows that
          // the search really filled the list, so a failed search cannot pass as a fast one.
          if (busca.lbxResultado->count() != esperados || busca.lbxResultado->currentRow() != 0)
            throw Exception(fmt::format("{} rows in the frame's list", busca.lbxResultado->count()));
          msBusca = bancada::Ms(b0, b1);
        } else {
          auto lista = NovaLista();
          const auto s0 = Relogio::now();
          // The condition is set before the open, so the fetch brings the 4,000 matching rows and
          // not all 20,000; the count below confirms it.
          lista->AdicionarCondicao("DESCRICAO", tabelas::OperadorWhere::ComecaCom, tabelas::Valor("JO"));
          lista->Abrir();
          const auto s1 = Relogio::now();
          if (lista->QuantidadeRegistros() != esperados)
            throw Exception(fmt::format("{} rows fetched", lista->QuantidadeRegistros()));
          msSo = bancada::Ms(s0, s1);
        }
      }
      tBusca.push_back(msBusca);
      tSo.push_back(msSo);
      razoes.push_back(msBusca / msSo);
      fmt::print("run {}: search to first row {:.1f} ms; fetch alone {:.1f} ms ({:.2f}x)\n", r + 1, msBusca, msSo,
                 msBusca / msSo);
      // Shows each run's line at once even when the output goes to a pipe or file, where it would
      // otherwise wait in the buffer.
      std::fflush(stdout);
    }
    fmt::print(
        "Prefix search \"JO\" over {} partners ({} found): search to first row median {:.1f} ms; the same fetch "
        "alone {:.1f} ms; median ratio {:.2f}x (goal <= 1.3x)\n",
        kParceiros, esperados, bench::Mediana(tBusca), bench::Mediana(tSo), bench::Mediana(razoes));
    // The list services are global state, so they are cleared before the client module goes away.
    // The bridge is stopped last, once no client uses it, and through the loop it was started
    // with.
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_busca_parceiros: {}\n", e.what());
    return 1;
  }
  return 0;
}
