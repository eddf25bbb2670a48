// Opening the company editor on the demonstration company with every list (5,570 cities in the
// address search's table) against PonteCliente (in this process, loopback TCP, a demo-seeded
// database of the local Firebird server, Qt offscreen): from show() to the filled editor. Beside
// it, in the same run: the same remote tables fetched alone, in the same order, with the same
// parameters.
//
//   bench_empresa_abertura [runs=5]
#include <QApplication>
#include <QComboBox>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/cliente_bancada.h"
#include "bench/comum/medidas.h"
#include "bench/comum/ponte_cliente.h"
#include "cliente/cadastros/empresas/unEmpresaEdita.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "tests/suporte/laco_principal.h"

using Relogio = std::chrono::steady_clock;

namespace {

constexpr int kCidades = 5570, kEmpresa = 1;
const std::string kSenha = "bancada-empresa-abertura";

// Cities up to 5,570 spread over the states.
void PrepararCidades(const std::string& texto) {
  bancada::ExecutarSql(texto, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN SELECT COUNT(*) FROM CIDADES "
                                          "INTO :I; WHILE (I < {}) DO BEGIN INSERT INTO CIDADES (CODIGO, "
                                          "CODIGOESTADO, DESCRICAO, DESCRICAO_SEM_ACENTO, LATITUDE, LONGITUDE, "
                                          "TEM_GEOCODE, TEM_ROTEAMENTO) VALUES (800000 + :I, 1 + MOD(:I, 27), "
                                          "'CIDADE ' || LPAD(:I, 4, '0'), 'CIDADE ' || LPAD(:I, 4, '0'), -23000000, "
                                          "-46000000, 'T', 'T'); I = I + 1; END END",
                                          kCidades));
}

// The editor's remote tables, with the parameters it gives them.
struct TBusca {
  // Table names are compared by their text in the timed loop, to pick out the cities.
  const char* Tabela;
  const char* Parametro;  // nullptr: none
  // Ignored when Parametro is nullptr, where the rows hold 0.
  int Valor;
};
// The list is written by hand and fetched from top to bottom. It has to follow the editor: a table
// added there and not here would make the ratio compare different work. The parameter is called
// EMPRESA in some tables and CODIGO_EMPRESA in others.
constexpr TBusca kBuscas[] = {
    {"Empresas.Edita", "EMPRESA", kEmpresa},
    {"Empresas.EmpresasTecnologiasDisponiveis", "EMPRESA", kEmpresa},
    {"Empresas.EmpresasTecnologiasLiberadas", "EMPRESA", kEmpresa},
    {"Empresas.EmpresasTecnologias", "EMPRESA", kEmpresa},
    {"Empresas.EmpresasTiposDispositivos", "EMPRESA", kEmpresa},
    {"Empresas.EmpresasAutorizadas", "EMPRESA", kEmpresa},
    {"Empresas.EmpresasClientesDisponiveis", "EMPRESA", kEmpresa},
    {"Empresa.DispositivosLiberados", "EMPRESA", kEmpresa},
    {"Empresa.DispositivosContratados", "EMPRESA", kEmpresa},
    {"Empresa.DispositivosUtilizados", "EMPRESA", kEmpresa},
    {"Empresas.EmpresaEscalaPontosParada", "EMPRESA", kEmpresa},
    {"Flags.Empresas", "CODIGO_EMPRESA", kEmpresa},
    {"Empresas.Tabelas", nullptr, 0},
    {"Empresas.AliasTabelas", "CODIGO_EMPRESA", kEmpresa},
    {"RoteirizadorParadaEdita.Pais", nullptr, 0},
    {"RoteirizadorParadaEdita.Estados", nullptr, 0},
    {"RoteirizadorParadaEdita.Cidades", nullptr, 0},
};

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto bd = bancada::PrepararBancoCliente("bench_empresa_abertura", kSenha);
    // The cities go in before the server bridge starts and the client logs in, well ahead of any
    // timing.
    PrepararCidades(bd.Texto);
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, bd.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(bd, kSenha);

    std::vector<double> tEditor, tBusca, razoes;
    for (int r = 0; r < rodadas; ++r) {
      double msEditor = 0, msBusca = 0;
      for (int lado = 0; lado < 2; ++lado) {
        // The side that goes first changes with each run, so that neither is always the one to
        // find caches warmed by the other.
        if ((lado == 0) == (r % 2 == 0)) {
          const auto e0 = Relogio::now();
          // The clock is already running, so construction counts as part of the opening. The
          // editor is local to this branch, and its destruction falls after e1, outside the
          // measurement.
          cliente::TfrmEmpresaEdita editor(nullptr, kEmpresa, {}, 1);
          // The data arrives through the event loop, so the loop below keeps handling events until
          // the company table is open and the country box holds at least two entries.
          editor.show();
          while (!editor.qryEmpresas().Ativa() || editor.cmbPais->count() < 2) QCoreApplication::processEvents();
          // One more pass handles events still queued when the condition became true, so their
          // cost is included.
          QCoreApplication::processEvents();
          const auto e1 = Relogio::now();
          // Checked after the clock stopped. Any count other than 5,570 ends the benchmark, since
          // the figures would describe another load.
          if (editor.qryCidades().QuantidadeRegistros() != kCidades)
            throw Exception(fmt::format("{} cities in the editor", editor.qryCidades().QuantidadeRegistros()));
          msEditor = bancada::Ms(e0, e1);
          editor.Salvou = false;
        } else {
          const auto b0 = Relogio::now();
          int cidades = 0;
          for (const TBusca& b : kBuscas) {
            // A new table for each fetch, over the source the list services hand out. It is
            // destroyed at the end of each turn, inside the measured time.
            tabelas::Tabela t(b.Tabela, cliente::ServicosListas().ObterFonte());
            // Four of the tables take no parameter and are opened as they are.
            if (b.Parametro) t.DefinirParametro(b.Parametro, b.Valor);
            t.Abrir();
            // The std::string makes this a comparison of text; two const char* would be compared
            // by address.
            if (std::string(b.Tabela) == "RoteirizadorParadaEdita.Cidades") cidades = t.QuantidadeRegistros();
          }
          const auto b1 = Relogio::now();
          if (cidades != kCidades) throw Exception(fmt::format("{} cities fetched", cidades));
          msBusca = bancada::Ms(b0, b1);
        }
      }
      tEditor.push_back(msEditor);
      tBusca.push_back(msBusca);
      // What exceeds 1 is the editor's own work over the bare fetches: 650 ms against 500 ms gives
      // 1.30.
      razoes.push_back(msEditor / msBusca);
      fmt::print("run {}: editor {:.1f} ms; fetches alone {:.1f} ms ({:.2f}x)\n", r + 1, msEditor, msBusca,
                 msEditor / msBusca);
      // Shows each run as it ends even when the output goes to a pipe or a file, where stdout is
      // buffered in blocks.
      std::fflush(stdout);
    }
    fmt::print(
        "Company editor with every list and {} cities: opening median {:.1f} ms; the same fetches alone {:.1f} ms; "
        "median ratio {:.2f}x (goal <= 1.3x)\n",
        kCidades, bench::Mediana(tEditor), bench::Mediana(tBusca), bench::Mediana(razoes));
    // The global list services are emptied before the client goes, and the server bridge is
    // stopped last.
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_empresa_abertura: {}\n", e.what());
    return 1;
  }
  return 0;
}
