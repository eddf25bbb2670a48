// The customer coordinate export run: 10,000 customers of the customer table's sixteen columns
// through a 16-item layout (every column once) into a file, as the export screen runs it
// (ExportarClientes over the table, each line written as it is made), beside formatting the same
// texts in a plain loop over prepared strings and writing them once, in the same run. The figure
// is the run's lines per second as a share of the plain loop's.
//
//   bench_exportacao_clientes [runs=5]
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/gis/uExportacaoCoordenadas.h"
#include "cliente/gis/uRegrasGis.h"
#include "plataforma/tabelas/tabela.h"

namespace {

namespace fs = std::filesystem;
using namespace cliente::gis;
using tabelas::DefCampo;
using tabelas::TipoCampo;

constexpr int kClientes = 10000;
// One column of the customer table and its item in the layout. tamanho is the width in the
// exported line; the table's own fields are all created with size 64.
struct Coluna {
  const char* nome;
  TipoCampo tipo;
  int tamanho;
};
// The order counts: the loops below address the columns by position, expect sixteen of them, and
// treat index 14 as the latitude. The other decimal column, index 15, is the longitude.
const Coluna kColunas[] = {
    {"CODIGO", TipoCampo::Inteiro, 8},      {"CHAVEESTRANGEIRA", TipoCampo::Texto, 12},
    {"DESCRICAO", TipoCampo::Texto, 30},    {"ENDERECO", TipoCampo::Texto, 30},
    {"NUMERO", TipoCampo::Inteiro, 6},      {"BAIRRO", TipoCampo::Texto, 20},
    {"CEP", TipoCampo::Texto, 9},           {"CONTATO", TipoCampo::Texto, 20},
    {"CIDADE", TipoCampo::Texto, 20},       {"UF", TipoCampo::Texto, 2},
    {"TIPO_CADASTRO", TipoCampo::Texto, 1}, {"DATAHORA_ULTIMA_ALTERACAO", TipoCampo::DataHora, 19},
    {"CONTATO1", TipoCampo::Texto, 20},     {"CONTATO_FONE", TipoCampo::Texto, 15},
    {"LATITUDE", TipoCampo::Decimal, 12},   {"LONGITUDE", TipoCampo::Decimal, 12}};

// Column 2 of customer 7 reads "C2 V7". The text ignores the column's width, so UF, with a width
// of 2, receives five characters or more.
std::string Texto(int i, int c) { return fmt::format("C{} V{}", c, i); }

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<DefCampo> campos;
  for (const auto& c : kColunas) campos.push_back(DefCampo{.Nome = c.nome, .Tipo = c.tipo, .Tamanho = 64});
  tabelas::Tabela clientes;
  clientes.CriarLocal(campos);
  clientes.DefinirRegistrarAlteracoes(false);
  // The same values as the table's, already as text, for the plain loop. They are prepared outside
  // the clock, so that loop is charged for fitting, joining and writing alone.
  std::vector<std::vector<std::string>> textos(kClientes);
  for (int i = 0; i < kClientes; ++i) {
    clientes.Acrescentar();
    for (int c = 0; c < 16; ++c) {
      const auto& col = kColunas[c];
      if (col.tipo == TipoCampo::Inteiro) {
        clientes.DefinirValor(col.nome, static_cast<int64_t>(i));
        textos[i].push_back(std::to_string(i));
      } else if (col.tipo == TipoCampo::Decimal) {
        // Steps of a millionth of a degree give each customer its own coordinates: latitudes run
        // from -23.5 to -23.490001.
        const double v = (c == 14 ? -23.5 : -46.6) + i * 1e-6;
        clientes.DefinirValor(col.nome, v);
        textos[i].push_back(TextoCoordenadaExportacao(v, c == 14));
      } else if (col.tipo == TipoCampo::DataHora) {
        clientes.DefinirValor(col.nome, 46000.5);
        // The written form of 46000.5, half a day past midnight; change both together.
        textos[i].push_back("09/12/2025 12:00:00");
      } else {
        clientes.DefinirValor(col.nome, Texto(i, c));
        textos[i].push_back(Texto(i, c));
      }
    }
    clientes.Gravar();
  }
  std::vector<TCampoExportacao> layout;
  for (int c = 0; c < 16; ++c)
    layout.push_back(
        {.Label = kColunas[c].nome, .NomeColuna = kColunas[c].nome, .Tamanho = kColunas[c].tamanho, .Ordem = c});
  const fs::path pasta = fs::temp_directory_path() / fmt::format("bench_exportacao_clientes_{}", ::getpid());
  fs::create_directories(pasta);
  const auto exportar = [&] {
    const int64_t inicio = bench::AgoraNs();
    ExportarClientes(layout, clientes, {}, pasta / "run.txt");
    return (bench::AgoraNs() - inicio) / 1e6;
  };
  // Builds the whole file in one string and writes it once. The stream is a temporary, so it is
  // closed at the end of its own statement, before the clock is read.
  const auto simples = [&] {
    const int64_t inicio = bench::AgoraNs();
    std::string tudo;
    for (const auto& linha : textos) {
      for (int c = 0; c < 16; ++c) tudo += AjustarTamanho(linha[c], static_cast<size_t>(kColunas[c].tamanho));
      tudo += "\r\n";
    }
    std::ofstream(pasta / "plain.txt", std::ios::binary) << tudo;
    return (bench::AgoraNs() - inicio) / 1e6;
  };
  // One uncounted pass of each side first, so that first-use costs stay out of the medians.
  exportar();
  simples();
  std::vector<double> msRun, msPlain, partes;
  for (int r = 0; r < rodadas; ++r) {
    double a, b;
    // Odd rounds run the plain loop first, so neither side always gets the second place.
    if (r % 2) {
      b = simples();
      a = exportar();
    } else {
      a = exportar();
      b = simples();
    }
    msRun.push_back(a);
    msPlain.push_back(b);
    // Both sides write the same number of lines, so the inverse ratio of the times is the ratio of
    // the speeds: 20 ms plain against 40 ms exported gives 0.5, just at the goal of 50%.
    partes.push_back(b / a);
  }
  fs::remove_all(pasta);
  fmt::print(
      "Customer export, {} customers x 16 items: run median {:.1f} ms ({:.0f} lines/s), plain loop {:.1f} ms; "
      "run speed median {:.0f}% of the plain loop's (goal >= 50%)\n",
      kClientes, bench::Mediana(msRun), kClientes / (bench::Mediana(msRun) / 1000), bench::Mediana(msPlain),
      100 * bench::Mediana(partes));
  return 0;
}
