// The area and route editors' "Filtrar": 10,000 available customers in their local table, the
// filter the editors build (name contained or key equal, and the customer type) switched on and
// the passing rows walked, beside a plain C++ predicate over the same rows in a vector, in the
// same run. Several texts, each with and without a type.
//
//   bench_filtro_disponiveis [runs=7]
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/cadastros/operacao/uRegrasOperacao.h"
#include "plataforma/tabelas/tabela.h"

namespace {

// Loads identical customers into a local table and a vector, then times ten filters (five texts,
// with and without a type) on each. Building the filter, switching it on and reading a field of
// each passing row all count as the table's time. If the two sides pass different numbers of rows,
// the program stops with exit code 1.
constexpr int kClientes = 10000;

// Field order matters, because main fills the struct by position with braces.
struct Cliente {
  long long Codigo;
  std::string Descricao, Chave;
  long long Tipo;
};

tabelas::DefCampo Campo(const char* nome, tabelas::TipoCampo tipo) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Tamanho = 250;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  using tabelas::TipoCampo;
  using tabelas::Valor;
  // Text that is not a number gives 0 from atoi, which max raises to one run, so the medians have
  // a sample.
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  std::vector<Cliente> clientes;
  tabelas::Tabela t;
  t.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("DESCRICAO", TipoCampo::Texto),
                Campo("CHAVEESTRANGEIRA", TipoCampo::Texto), Campo("CODIGOCLIENTETIPOS", TipoCampo::Inteiro)});
  const char* ramos[] = {"PADARIA", "MERCADO", "FARMACIA", "RESTAURANTE", "ESCOLA"};
  for (int i = 0; i < kClientes; ++i) {
    // Trade and type cycle by 5 and 4, so they combine evenly: i = 42 gives FARMACIA 00042 CENTRO,
    // key K00042, type 3.
    Cliente c{i + 1, fmt::format("{} {:05d} CENTRO", ramos[i % 5], i), fmt::format("K{:05d}", i), 1 + i % 4};
    t.Acrescentar();
    t.DefinirValor("CODIGO", Valor(c.Codigo));
    t.DefinirValor("DESCRICAO", Valor(c.Descricao));
    t.DefinirValor("CHAVEESTRANGEIRA", Valor(c.Chave));
    t.DefinirValor("CODIGOCLIENTETIPOS", Valor(c.Tipo));
    t.Gravar();
    clientes.push_back(std::move(c));
  }
  t.ConfirmarAlteracoes();
  // One round passes 15,002 rows: PADARIA 2,000 plus 500 of type 2, CENTRO 10,000 plus 2,500,
  // 00042 and K01234 one each (both type 3, so none with the type), NADA none.
  const char* textos[] = {"PADARIA", "00042", "K01234", "CENTRO", "NADA"};
  const std::optional<long long> tipos[] = {std::nullopt, 2};

  std::vector<double> msFiltro, msSimples, razoes;
  for (int r = 0; r < rodadas; ++r) {
    long long passaram = 0, passaramSimples = 0;
    long long t0 = bench::AgoraNs();
    for (const char* texto : textos)
      for (const auto& tipo : tipos) {
        t.DefinirFiltro(cliente::operacao::FiltroDisponiveis(texto, tipo));
        t.DefinirFiltrado(true);
        // Codes start at 1, so the comparison adds one per row while forcing a field read.
        for (t.Primeiro(); !t.Eof(); t.Proximo()) passaram += t.ValorCampo("CODIGO").ComoInteiro() > 0;
        t.DefinirFiltrado(false);
      }
    const double f = (bench::AgoraNs() - t0) / 1e6;
    t0 = bench::AgoraNs();
    for (const char* texto : textos)
      for (const auto& tipo : tipos)
        for (const auto& c : clientes)
          passaramSimples +=
              (c.Descricao.find(texto) != std::string::npos || c.Chave == texto) && (!tipo || c.Tipo == *tipo);
    const double s = (bench::AgoraNs() - t0) / 1e6;
    if (passaram != passaramSimples) {
      fmt::print(stderr, "the filter passed {} rows, the predicate {}\n", passaram, passaramSimples);
      return 1;
    }
    msFiltro.push_back(f);
    msSimples.push_back(s);
    // Predicate time over filter time: 25% means the filter takes four times as long.
    razoes.push_back(s / f);
  }
  fmt::print(
      "Available customers' filter ({} customers, 10 filters): median {:.2f} ms; plain predicate over the same rows "
      "{:.2f} ms; ratio {:.0f}% (goal >= 25%), {} runs\n",
      kClientes, bench::Mediana(msFiltro), bench::Mediana(msSimples), 100 * bench::Mediana(razoes), rodadas);
  return 0;
}
