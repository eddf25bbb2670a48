// The macro group's send text: 30 functions, each with a field of 80 valid values whose first value
// holds a sub-field of 80 values, whose first value holds another (three nested levels), built by
// MontarTextoGrupo, beside a plain string builder that writes the very same key=value lines from a
// flat list made beforehand, in the same run.
//
//   bench_grupos_macros [runs=9]
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/macros/grupos/uGruposMacros.h"

namespace {

using namespace cliente::macros;

constexpr int kFuncoes = 30, kValores = 80, kNiveis = 3;

TDadosGrupo Grupo() {
  TDadosGrupo g;
  g.Codigo = "4711";
  int64_t codigo = 1;
  g.Funcoes.push_back({codigo++, "Principal", "IN", std::nullopt});
  for (int f = 1; f < kFuncoes; ++f) {
    const int64_t funcao = codigo++;
    g.Funcoes.push_back({funcao, fmt::format("FUNCAO {:02d}", f), "FG", f});
    if (f > 1) g.Bloqueios.push_back({funcao, 0, funcao - 1});
    int64_t dono = 0;
    for (int n = 0; n < kNiveis; ++n) {
      TCampoGrupo c;
      c.Codigo = codigo++;
      c.CodigoFuncao = funcao;
      c.CodigoValorValido = dono;
      c.Tipo = n == 0 ? "INTEGER" : "VARCHAR";
      c.Mascara = "999";
      c.Descricao = fmt::format("CAMPO {} {}", f, n);
      c.TamanhoMinimo = "1";
      c.CampoChave = c.AutoIncremento = c.DigitoVerificador = c.LeituraAD = c.ApontamentoParada = c.CampoAtividade =
          "F";
      g.Campos.push_back(c);
      for (int v = 0; v < kValores; ++v) {
        const int64_t valor = codigo++;
        g.Valores.push_back({valor, c.Codigo, std::to_string(v), fmt::format("VALOR {}", v), "F", "F"});
        if (v == 0) dono = valor;
      }
    }
  }
  return g;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const TDadosGrupo g = Grupo();
  const std::string referencia = MontarTextoGrupo(g);
  // The baseline's input: the same lines as key and value, in order.
  std::vector<std::pair<std::string, std::string>> linhas;
  for (size_t i = 0; i < referencia.size();) {
    const size_t fim = referencia.find('\r', i), igual = referencia.find('=', i);
    linhas.emplace_back(referencia.substr(i, igual - i + 1), referencia.substr(igual + 1, fim - igual - 1));
    i = fim + 1;
  }
  std::vector<double> sGrupo, sSimples, razoes;
  for (int r = 0; r < rodadas; ++r) {
    long long t0 = bench::AgoraNs();
    const std::string texto = MontarTextoGrupo(g);
    const double a = (bench::AgoraNs() - t0) / 1e9;
    t0 = bench::AgoraNs();
    std::string simples;
    for (const auto& [chave, valor] : linhas) {
      simples += chave;
      simples += valor;
      simples += '\r';
    }
    const double b = (bench::AgoraNs() - t0) / 1e9;
    if (texto != referencia || simples != referencia) {
      fmt::print(stderr, "the two ways wrote different texts\n");
      return 1;
    }
    sGrupo.push_back(a);
    sSimples.push_back(b);
    razoes.push_back(a / b);
  }
  fmt::print(
      "Group text ({} functions, {} levels, {} values per field, {} lines, {} bytes): median {:.3f} ms; plain builder "
      "{:.3f} ms; ratio {:.2f}x (goal <= 1.5x), {} runs\n",
      kFuncoes, kNiveis, kValores, linhas.size(), referencia.size(), 1e3 * bench::Mediana(sGrupo),
      1e3 * bench::Mediana(sSimples), bench::Mediana(razoes), rodadas);
  return 0;
}
