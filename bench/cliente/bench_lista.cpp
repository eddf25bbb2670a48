// A registry list of 10,000 rows from open to first paint, against PonteCliente (in this
// process, loopback TCP, a demo-seeded database of the local Firebird server, Qt offscreen):
// the browse base made and shown (its stored layout read, the remote table fetched, the model
// and grid laid out, the first rows painted), beside the fetch of the same remote table alone
// through the same adapter in the same run.
//
//   bench_lista [runs=5]
#include <QApplication>
#include <QTableView>

#include <algorithm>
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

constexpr int kLinhas = 10000;
const std::string kSenha = "bancada-lista";

// The control groups' list, as a registry screen declares it.
class TfrmGruposBancada : public cliente::TfrmFormSkinBrowse {
public:
  TfrmGruposBancada() : TfrmFormSkinBrowse(nullptr, "TfrmGruposBancada", "GruposControle.Browse") {
    setWindowTitle("Grupos de Controle");
    resize(1000, 700);
  }
};

// Notes the grid's first paint.
class Pintura : public QObject {
public:
  bool pintou = false;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) pintou = true;
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  try {
    ServidorDataBase_Intf::Registrar();
    const auto b = bancada::PrepararBancoCliente("bench_lista", kSenha);
    const std::string& texto = b.Texto;
    bancada::ExecutarSql(
        texto, fmt::format("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= {}) DO BEGIN "
                           "INSERT INTO GRUPOSCONTROLE (CODIGO, DESCRICAO, CODIGOEMPRESA, MULTIGRUPO, APAGADO) "
                           "VALUES (1000 + :I, 'GRUPO DE BANCADA ' || :I, 1, 'F', 'F'); I = I + 1; END END",
                           kLinhas - 1));
    teste::LacoPrincipal laco;
    auto ponte = bancada::IniciarPonteCliente(laco, b.Pasta / "servidor");
    auto dm = bancada::ClienteLogado(b, kSenha);

    std::vector<double> tLista, tBusca, razoes;
    for (int r = 0; r < rodadas; ++r) {
      // The remote table alone.
      const auto b0 = Relogio::now();
      tabelas::Tabela tabela("GruposControle.Browse", dm->RemoteAdapterDB());
      tabela.Abrir();
      const auto b1 = Relogio::now();
      if (tabela.QuantidadeRegistros() != kLinhas)
        throw Exception(fmt::format("{} rows", tabela.QuantidadeRegistros()));

      // The list: made, shown, fetched, laid out and painted.
      Pintura pintura;
      const auto l0 = Relogio::now();
      auto lista = std::make_unique<TfrmGruposBancada>();
      lista->grdLista->viewport()->installEventFilter(&pintura);
      lista->show();
      for (auto limite = Relogio::now() + 60s; !pintura.pintou;) {
        if (Relogio::now() > limite) throw Exception("the list never painted");
        QCoreApplication::processEvents();
      }
      const auto l1 = Relogio::now();
      if (lista->tblLista().QuantidadeRegistros() != kLinhas) throw Exception("the list lacks rows");
      lista.reset();
      QCoreApplication::processEvents();

      const double ms = std::chrono::duration<double, std::milli>(l1 - l0).count();
      const double msBusca = std::chrono::duration<double, std::milli>(b1 - b0).count();
      tLista.push_back(ms);
      tBusca.push_back(msBusca);
      razoes.push_back(ms / msBusca);
      fmt::print(
          "run {}: list of {} rows open to first paint {:.1f} ms, remote-table fetch alone {:.1f} ms ({:.2f}x)\n",
          r + 1, kLinhas, ms, msBusca, ms / msBusca);
    }
    fmt::print(
        "List of {} rows, open to first paint: median {:.1f} ms, fetch alone {:.1f} ms; median ratio {:.2f}x "
        "(goal <= 1.5x)\n",
        kLinhas, bench::Mediana(tLista), bench::Mediana(tBusca), bench::Mediana(razoes));
    cliente::ServicosListas() = {};
    dm.reset();
    laco.Executar([&] { ponte->Parar(); });
  } catch (const std::exception& e) {
    fmt::print(stderr, "bench_lista: {}\n", e.what());
    return 1;
  }
  return 0;
}
