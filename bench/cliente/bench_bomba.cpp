// The event pump's position merge: 5,000 vehicles, one position each, handed to the pump in lists
// of 100 from another thread (as the event receiver does), beside a plain hash map taking the same
// keys and copies on that thread, in the same run. Prints the medians and the median ratio.
#include <QCoreApplication>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "cliente/rastreamento/uProcessarEventosVeiculos.h"

namespace {

namespace tgr = TipoGeoReferenciamento_Intf;
using Relogio = std::chrono::steady_clock;

// 5,000 vehicles in lists of 100 make 50 lists.
constexpr int kVeiculos = 5000, kPorLista = 100;

std::vector<std::unique_ptr<tgr::ListaPontoPeriodico>> Listas() {
  std::vector<std::unique_ptr<tgr::ListaPontoPeriodico>> listas;
  for (int v = 0; v < kVeiculos; ++v) {
    if (v % kPorLista == 0) listas.push_back(std::make_unique<tgr::ListaPontoPeriodico>());
    // The codes differ for each vehicle, from key 1_10001 to 5000_15000, so within a run the plain
    // map inserts 5,000 entries and replaces none.
    auto& p = listas.back()->Add();
    p.CodigoVeiculo = v + 1;
    p.CodigoAVL = v + 10001;
    p.Latitude = -23500000 + v;
    p.Longitude = -46600000 - v;
    p.Logradouro = "Rua " + std::to_string(v);
    p.Identificador = fmt::format("{}_{}", p.CodigoVeiculo, p.CodigoAVL);
  }
  return listas;
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper middle
// value: of 1, 2, 3, 4 it returns 3. The vector must not be empty, which main ensures by running
// at least once.
double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const auto pasta = std::filesystem::temp_directory_path() / "bench_bomba";
  std::filesystem::create_directories(pasta);
  cliente::TOpcoesDM o;
  o.ArquivoConfiguracao = pasta / "CentralFrota.dat";
  o.PastaPrograma = pasta;
  cliente::TdmPrincipal dm(o);
  const auto listas = Listas();
  std::vector<double> bomba, mapa, razoes;
  for (int r = 0; r < runs; ++r) {
    double sBomba = 0, sMapa = 0;
    {
      // A new pump for each run, destroyed with this block before the map side starts.
      cliente::rastreamento::TProcessarEventosVeiculos b(dm, std::chrono::hours(1), [](const std::string&) {});
      // The clock is read inside the thread, so starting and joining it are not counted. sBomba is
      // read only after the join, which makes the thread's write visible here.
      std::thread t([&] {
        const auto t0 = Relogio::now();
        for (const auto& l : listas) b.AoReceberListaPeriodicos(l.get());
        sBomba = std::chrono::duration<double>(Relogio::now() - t0).count();
      });
      t.join();
    }
    std::thread t([&] {
      // The map is created before the clock starts and destroyed after it stops, so freeing the
      // 5,000 copies is not counted; allocating, copying and formatting the key are.
      std::unordered_map<std::string, std::unique_ptr<tgr::TPontoPeriodico>> m;
      const auto t0 = Relogio::now();
      for (const auto& l : listas)
        for (int i = 0; i < l->GetCount(); ++i) {
          const auto* p = l->GetItems(i);
          auto c = std::make_unique<tgr::TPontoPeriodico>();
          c->Assign(*p);
          m[fmt::format("{}_{}", p->CodigoVeiculo, p->CodigoAVL)] = std::move(c);
        }
      sMapa = std::chrono::duration<double>(Relogio::now() - t0).count();
    });
    t.join();
    bomba.push_back(kVeiculos / sBomba);
    mapa.push_back(kVeiculos / sMapa);
    // Times divided the other way round give the ratio of the rates: 4 ms for the map and 5 ms for
    // the pump is 80%, so a higher figure favours the pump.
    razoes.push_back(sMapa / sBomba);
  }
  fmt::print(
      "Position merge ({} vehicles in lists of {}): median {:.0f} merged/s through the pump, {:.0f} plain hash "
      "map; median ratio {:.0f}% (goal >= 50%)\n",
      kVeiculos, kPorLista, Mediana(bomba), Mediana(mapa), 100 * Mediana(razoes));
  return 0;
}
