// The statement check of every catalogue the application server serves (catalogue-check: every
// statement prepared, every read run and its rows read, in a transaction rolled back) on a database
// made from bd/, embedded and through the local Firebird server as the application server's own
// user under its role. Per catalogue and in all: the median wall time of the tool over the rounds,
// and beside it the median of the time its reads took (the rest is preparing and the checks of
// the prepare pass, the baseline the reads are added to). No goal: it must fit the CI budget.
//   bench_catalogos_check [--rodadas 5] [--so-embarcado]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "tests/suporte/ambiente.h"
#include "tests/suporte/banco.h"

using Relogio = std::chrono::steady_clock;

namespace {

double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Rodada {
  double Total = 0, Leituras = 0;
  long Quantidade = 0;
};

Rodada Rodar(const std::filesystem::path& con, const std::string& argumento, const std::filesystem::path& saida) {
  const auto inicio = Relogio::now();
  const std::string cmd =
      fmt::format("'{}' '{}' {} >'{}' 2>&1", CATALOGUE_CHECK_EXE, con.string(), argumento, saida.string());
  const int r = std::system(cmd.c_str());
  Rodada d;
  d.Total = std::chrono::duration<double>(Relogio::now() - inicio).count();
  std::ifstream f(saida);
  std::stringstream s;
  s << f.rdbuf();
  std::smatch m;
  const std::string texto = s.str();
  if (!WIFEXITED(r) || WEXITSTATUS(r) != 0 ||
      !std::regex_search(texto, m, std::regex(R"((\d+) reads run in (\d+) ms)"))) {
    fmt::print(stderr, "catalogue-check {} failed:\n{}\n", argumento, texto);
    std::exit(1);
  }
  d.Quantidade = std::stol(m[1]);
  d.Leituras = std::stod(m[2]) / 1000.0;
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  int rodadas = 5;
  bool soEmbarcado = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rodadas" && i + 1 < argc)
      rodadas = std::max(1, std::atoi(argv[++i]));
    else if (a == "--so-embarcado")
      soEmbarcado = true;
  }
  const auto pasta = teste::PastaTemporaria("bench_catalogos_check");
  std::vector<std::pair<std::string, std::filesystem::path>> bancos;
  std::ofstream(pasta / "embarcado.con") << teste::TextoConexaoEmbarcadoComo(
      teste::NovoBancoEmbarcado("bench_catalogos_check"), "NORVALE_CLIENTE");
  bancos.emplace_back("embedded", pasta / "embarcado.con");
  if (!soEmbarcado) {
    std::ofstream(pasta / "tcp.con") << teste::TextoConexaoComo(
        teste::TextoConexaoTcp(teste::NovoBancoServidor("bench_catalogos_check_tcp")), "NORVALE_CLIENTE");
    bancos.emplace_back("local server", pasta / "tcp.con");
  }
  const std::pair<const char*, const char*> catalogos[] = {{"database service", ""},
                                                           {"alarm service", "--alarme"},
                                                           {"travel-plan service", "--planoviagem"},
                                                           {"report service", "--relatorio"},
                                                           {"technology service", "--tecnologias"},
                                                           {"stay-time service", "--roterizador"}};
  for (const auto& [nomeBanco, con] : bancos) {
    std::vector<double> totais, leituras;
    std::map<std::string, std::pair<std::vector<double>, std::vector<double>>> porCatalogo;
    long quantidade = 0;
    for (int r = 0; r < rodadas; ++r) {
      double total = 0, lidas = 0;
      quantidade = 0;
      for (const auto& [nome, arg] : catalogos) {
        const Rodada d = Rodar(con, arg, pasta / "saida.txt");
        porCatalogo[nome].first.push_back(d.Total);
        porCatalogo[nome].second.push_back(d.Leituras);
        total += d.Total;
        lidas += d.Leituras;
        quantidade += d.Quantidade;
      }
      totais.push_back(total);
      leituras.push_back(lidas);
    }
    fmt::print("{} ({} rounds):\n", nomeBanco, rodadas);
    for (const auto& [nome, arg] : catalogos) {
      const auto& [t, l] = porCatalogo[nome];
      fmt::print("  {:<20} check {:7.2f} s, of which reads {:6.2f} s\n", nome, Mediana(t), Mediana(l));
    }
    const double t = Mediana(totais), l = Mediana(leituras);
    fmt::print(
        "  all: {} reads; check {:.2f} s, reads {:.2f} s ({:.0f}% of the check; prepare pass alone {:.2f} s, "
        "check / prepare pass {:.2f})\n",
        quantidade, t, l, 100.0 * l / t, t - l, t / (t - l));
  }
  return 0;
}
