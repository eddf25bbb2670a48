// The importer's filter over 100,000 shapes: the typed text made into the attribute filter
// (FiltroDoTexto) and evaluated by the table engine over the attribute table of one row per shape,
// every shape hidden and those the filter finds shown again, as the importer window does, beside
// evaluating the same predicate alone (an upper-case substring test of the text fields in a plain
// loop, setting the same flags), in the same run. The figure is the filter's speed as a share of
// the plain predicate's.
//
//   bench_importador_filtro [runs=5]
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/gis/uRegrasGis.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using namespace cliente::gis;

constexpr int kFormas = 100000;
const char* const kNomes[] = {"CENTRO", "ABC PAULISTA", "LESTE", "OESTE", "SUL", "NORTE"};

struct Forma {
  std::string Nome, Macro, Cor;
  bool Oculta = false;
};

std::vector<Forma> Formas() {
  std::vector<Forma> v;
  for (int i = 0; i < kFormas; ++i)
    v.push_back({fmt::format("{} {}", kNomes[i % 6], i), kNomes[(i / 6) % 6], i % 3 ? "#00FF00" : "#FF0000"});
  return v;
}

double PelaTabela(tabelas::Tabela& info, std::vector<Forma>& formas, const std::vector<CampoAtributo>& campos,
                  int& achadas) {
  const int64_t inicio = bench::AgoraNs();
  info.DefinirFiltro(FiltroDoTexto(campos, "abc"));
  info.DefinirFiltrado(true);
  for (auto& f : formas) f.Oculta = true;
  achadas = 0;
  for (info.Primeiro(); !info.Eof(); info.Proximo()) {
    formas[static_cast<size_t>(info.ValorCampo(0).ComoInteiro())].Oculta = false;
    ++achadas;
  }
  const double ms = (bench::AgoraNs() - inicio) / 1e6;
  info.DefinirFiltrado(false);
  return ms;
}

double Predicado(std::vector<Forma>& formas, int& achadas) {
  const int64_t inicio = bench::AgoraNs();
  const std::string padrao = MaiusculasAZ("abc");
  achadas = 0;
  for (auto& f : formas) {
    f.Oculta = MaiusculasAZ(f.Nome).find(padrao) == std::string::npos &&
               MaiusculasAZ(f.Macro).find(padrao) == std::string::npos &&
               MaiusculasAZ(f.Cor).find(padrao) == std::string::npos;
    achadas += f.Oculta ? 0 : 1;
  }
  return (bench::AgoraNs() - inicio) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<Forma> formas = Formas();
  tabelas::Tabela info;
  info.CriarLocal({tabelas::DefCampo{.Nome = "#FORMA", .Tipo = tabelas::TipoCampo::Inteiro},
                   tabelas::DefCampo{.Nome = "NOME", .Tamanho = 64}, tabelas::DefCampo{.Nome = "MACRO", .Tamanho = 64},
                   tabelas::DefCampo{.Nome = "COR", .Tamanho = 16}});
  info.DefinirRegistrarAlteracoes(false);
  info.DefinirFiltroSemCaixa(true);
  for (size_t i = 0; i < formas.size(); ++i) {
    info.Acrescentar();
    info.DefinirValor("#FORMA", static_cast<int64_t>(i));
    info.DefinirValor("NOME", formas[i].Nome);
    info.DefinirValor("MACRO", formas[i].Macro);
    info.DefinirValor("COR", formas[i].Cor);
    info.Gravar();
  }
  const std::vector<CampoAtributo> campos = {{"NOME", true}, {"MACRO", true}, {"COR", true}};
  int a = 0, b = 0;
  PelaTabela(info, formas, campos, a);
  Predicado(formas, b);
  if (a != b) {
    fmt::print(stderr, "the filter found {} shapes, the predicate {}\n", a, b);
    return 1;
  }
  std::vector<double> msTabela, msPredicado, partes;
  for (int r = 0; r < rodadas; ++r) {
    double x, y;
    if (r % 2) {
      y = Predicado(formas, b);
      x = PelaTabela(info, formas, campos, a);
    } else {
      x = PelaTabela(info, formas, campos, a);
      y = Predicado(formas, b);
    }
    msTabela.push_back(x);
    msPredicado.push_back(y);
    partes.push_back(y / x);
  }
  fmt::print(
      "Importer filter, {} shapes ({} found): table engine median {:.1f} ms, plain predicate {:.1f} ms; "
      "filter speed median {:.0f}% of the predicate's (goal >= 50%)\n",
      kFormas, a, bench::Mediana(msTabela), bench::Mediana(msPredicado), 100 * bench::Mediana(partes));
  return 0;
}
