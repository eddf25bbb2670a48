// The macro tree's move: the first of 99 functions, each with a 20-node subtree (4 fields of 4
// valid values), moved to the last place with its 520 visibility rules re-pointed, beside the
// same renaming done with plain string maps (the final position of every node known beforehand,
// each node re-keyed once, each rule looked up once), in the same run. Paired passes, alternated;
// the ratio is the median of the paired ratios. Goal: at most 3x.
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/comum/medidas.h"
#include "cliente/macros/uArvoreMacros2.h"

using namespace cliente::macros;

namespace {

constexpr int kFuncoes = 99, kCampos = 4, kValores = 4, kRegras = 520;

struct Dados {
  std::vector<TNoMacro2> nos;
  std::vector<TRegraVisibilidade> regras;
};

Dados Montar() {
  Dados d;
  int64_t c = 0;
  auto no = [&](const std::string& p, TipoNoMacro2 t) {
    TNoMacro2 n;
    n.Codigo = ++c;
    n.Posicao = p;
    n.Tipo = t;
    d.nos.push_back(n);
  };
  for (int f = 1; f <= kFuncoes; ++f) {
    const std::string pf = DeslocarPosicao("00", f);
    no(pf, TipoNoMacro2::Funcao);
    for (int k = 1; k <= kCampos; ++k) {
      const std::string pc = DeslocarPosicao(pf + "00", k);
      no(pc, TipoNoMacro2::Campo);
      for (int v = 1; v <= kValores; ++v) no(DeslocarPosicao(pc + "00", v), TipoNoMacro2::ValorValido);
    }
  }
  // Rules spread over the tree, aimed at nodes of every function (the moved one included).
  for (int i = 0; i < kRegras; ++i) {
    TRegraVisibilidade r;
    r.Codigo = 100000 + i;
    r.CodigoNo = d.nos[static_cast<size_t>(i * 7) % d.nos.size()].Codigo;
    r.PosicaoAlvo = d.nos[static_cast<size_t>(i * 13 + 5) % d.nos.size()].Posicao;
    d.regras.push_back(r);
  }
  return d;
}

std::string Final(const std::string& p) {
  const int f = std::stoi(p.substr(0, 2));
  const std::string topo = f == 1 ? "99" : DeslocarPosicao(p.substr(0, 2), -1);
  return topo + p.substr(2);
}

double Arvore(const Dados& d) {
  TArvoreMacros2 a;
  for (const auto& n : d.nos) a.AdicionarNo(n);
  for (const auto& r : d.regras) a.AdicionarRegra(r);
  const long long t0 = bench::AgoraNs();
  a.Mover("01", "99");
  const long long t1 = bench::AgoraNs();
  if (a.NoEm("99")->Codigo != 1 || a.Regras()[0].PosicaoAlvo != Final(d.regras[0].PosicaoAlvo))
    std::fprintf(stderr, "wrong result\n");
  return (t1 - t0) / 1e6;
}

double Mapas(const Dados& d) {
  std::map<std::string, int64_t> nos;
  for (const auto& n : d.nos) nos.emplace(n.Posicao, n.Codigo);
  std::vector<TRegraVisibilidade> regras = d.regras;
  std::unordered_map<std::string, std::string> destino;
  for (const auto& n : d.nos) destino.emplace(n.Posicao, Final(n.Posicao));
  const long long t0 = bench::AgoraNs();
  std::map<std::string, int64_t> novos;
  for (const auto& [p, c] : nos) novos.emplace(destino.at(p), c);
  nos.swap(novos);
  for (auto& r : regras)
    if (auto it = destino.find(r.PosicaoAlvo); it != destino.end()) r.PosicaoAlvo = it->second;
  const long long t1 = bench::AgoraNs();
  if (nos.at("99") != 1) std::fprintf(stderr, "wrong result\n");
  return (t1 - t0) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::atoi(argv[1]) : 21;
  const Dados d = Montar();
  std::vector<double> arvore, mapas, razoes;
  for (int i = 0; i < rodadas; ++i) {
    double a, m;
    if (i % 2 == 0) {
      a = Arvore(d);
      m = Mapas(d);
    } else {
      m = Mapas(d);
      a = Arvore(d);
    }
    arvore.push_back(a);
    mapas.push_back(m);
    razoes.push_back(a / m);
  }
  std::printf(
      "Macro tree move, %zu nodes, %d rules, first of %d functions to the last: tree median %.3f ms, plain maps "
      "%.3f ms; median ratio %.2fx (goal <= 3x)\n",
      d.nos.size(), kRegras, kFuncoes, bench::Mediana(arvore), bench::Mediana(mapas), bench::Mediana(razoes));
  return 0;
}
