// The customer import in memory (no server): a 50,000-line fixed-column file (25,000 keys, each
// twice, so half the lines edit a customer the file added) through the import's work on its two
// tables, lines per second, beside setting the same parsed rows into the same kind of table
// through the table engine alone (append or edit by a hash map of its own), in the same run.
//
//   bench_importacao_clientes [runs=5]
#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/cadastros/clientes/uImportacaoClientes.h"
#include "cliente/comum/uRegrasClientes.h"
#include "plataforma/tabelas/tabela.h"

namespace {

constexpr int kLinhas = 50000;

// Pads with spaces or cuts to exactly n bytes, so the columns after it stay in place whatever the
// value's length. The accented text in Arquivo is written with one byte per letter, which keeps
// bytes and columns equal.
std::string Campo(std::string v, size_t n) {
  v.resize(n, ' ');
  return v;
}

std::vector<std::string> Arquivo() {
  std::vector<std::string> r;
  r.reserve(kLinhas);
  for (int i = 0; i < kLinhas; ++i) {
    const int chave = i % (kLinhas / 2);
    // The widths add up to 163 bytes with the leading "C" and the final "SP". The name holds i as
    // well as the key, so the second line of a key really changes the row: key 0 is "CLIENTE 0 V0"
    // and later "CLIENTE 0 V25000". The longest name, "CLIENTE 24999 V49999", fills its 20 columns
    // exactly.
    r.push_back("C" + Campo(fmt::format("{:08d}", chave), 8) + Campo(fmt::format("CLIENTE {} V{}", chave, i), 20) +
                Campo(fmt::format("RUA {} DE EXEMPLO", i % 977), 34) + Campo(std::to_string(i % 5000), 21) +
                Campo("CONSOLA\xC7\xC3O", 29) + Campo("01310100", 8) + Campo("MARIA", 25) + Campo("S\xC3O PAULO", 15) +
                "SP");
  }
  return r;
}

// Gives the importer's table and the baseline's table the same fields, so the ratio compares the
// work done on the rows and not two layouts.
void CriarClientes(tabelas::Tabela& t) {
  using tabelas::TipoCampo;
  std::vector<tabelas::DefCampo> c;
  auto campo = [&](const char* nome, TipoCampo tipo, int tamanho) {
    tabelas::DefCampo d;
    d.Nome = nome;
    d.Tipo = tipo;
    d.Tamanho = tamanho;
    c.push_back(d);
  };
  campo("CODIGO", TipoCampo::Inteiro, 0);
  campo("CODIGOEMPRESA", TipoCampo::Inteiro, 0);
  for (const char* n : {"TIPO_CADASTRO", "CHAVEESTRANGEIRA", "DESCRICAO", "ENDERECO", "BAIRRO", "CEP", "CONTATO",
                        "CIDADE", "UF", "TIPO_PESSOA", "APAGADO"})
    campo(n, TipoCampo::Texto, 250);
  campo("NUMERO", TipoCampo::Inteiro, 0);
  t.CriarLocal(c);
}

void CriarLocais(tabelas::Tabela& t) {
  using tabelas::TipoCampo;
  t.CriarLocal({{.Nome = "CODIGO", .Tipo = TipoCampo::Inteiro},
                {.Nome = "CODIGOSISTEMA", .Tipo = TipoCampo::Texto, .Tamanho = 64},
                {.Nome = "DESCRICAO", .Tipo = TipoCampo::Texto, .Tamanho = 250},
                {.Nome = "CODIGOEMPRESA", .Tipo = TipoCampo::Inteiro},
                {.Nome = "APAGADO", .Tipo = TipoCampo::Texto, .Tamanho = 1}});
  // One stored location for every tenth key.
  for (int i = 0; i < kLinhas / 2; i += 10) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", i + 1);
    // Same eight-digit form as the key in the file's lines; a different padding would leave these
    // 2,500 rows matching no customer.
    t.DefinirValor("CODIGOSISTEMA", fmt::format("{:08d}", i));
    t.DefinirValor("DESCRICAO", "LOCAL");
    t.DefinirValor("CODIGOEMPRESA", 1);
    t.DefinirValor("APAGADO", "F");
    t.Gravar();
  }
  t.ConfirmarAlteracoes();
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number gives 0 from atoi and is raised to 1, so at least one run feeds the
  // medians.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const auto arquivo = Arquivo();
  // The baseline's rows, parsed once outside its timing: the engine alone sets them.
  std::vector<cliente::TLinhaImportacaoCliente> lidas;
  for (const auto& l : arquivo) lidas.push_back(*cliente::LerLinhaImportacao(l).Linha);

  std::vector<double> taxaImportacao, taxaMotor, razoes;
  // Both sides get new tables in each run. Kept tables would already hold every key, and the first
  // 25,000 lines would become edits instead of appends.
  for (int run = 0; run < runs; ++run) {
    tabelas::Tabela clientes("ImportaClientes.Edita"), locais("ImportaClientes.Localizacao");
    CriarClientes(clientes);
    CriarLocais(locais);
    // The clock starts after the tables are made and filled but before the importer is built, so
    // whatever its constructor does counts as import time.
    long long t0 = bench::AgoraNs();
    cliente::TImportadorClientes imp(clientes, locais, 1);
    int numero = 0;
    for (const auto& l : arquivo) imp.Importar(l, ++numero);
    const double sImportacao = static_cast<double>(bench::AgoraNs() - t0) / 1e9;
    // A rate is worth printing only if every line was taken and the repeated keys edited their row
    // instead of adding another: 50,000 lines must leave 25,000 customers.
    if (imp.Importadas() != kLinhas || clientes.QuantidadeRegistros() != kLinhas / 2) {
      fmt::print(stderr, "import went wrong: {} lines, {} customers\n", imp.Importadas(),
                 clientes.QuantidadeRegistros());
      return 1;
    }

    tabelas::Tabela motor("ImportaClientes.Edita");
    CriarClientes(motor);
    // Finds the row of a key already added. It is created before the clock starts, but its lookups
    // and insertions are timed as part of the baseline.
    std::unordered_map<std::string, tabelas::Marcador> porChave;
    t0 = bench::AgoraNs();
    for (const auto& l : lidas) {
      auto it = porChave.find(l.ChaveEstrangeira);
      // The marker is tried only when the key is known; an unknown key, or a marker that can't be
      // reached, leads to an append.
      if (it != porChave.end() && motor.IrParaMarcador(it->second)) {
        motor.Editar();
      } else {
        motor.Acrescentar();
        // Set on new rows only, so a second line with the same key keeps the row's CODIGO and
        // APAGADO.
        motor.DefinirValor("CODIGO", static_cast<long long>(motor.ProximaChaveTemporaria()));
        motor.DefinirValor("APAGADO", "F");
      }
      motor.DefinirValor("TIPO_CADASTRO", l.TipoCadastro);
      motor.DefinirValor("CHAVEESTRANGEIRA", l.ChaveEstrangeira);
      motor.DefinirValor("DESCRICAO", l.Descricao);
      motor.DefinirValor("ENDERECO", l.Endereco);
      motor.DefinirValor("NUMERO", l.Numero);
      motor.DefinirValor("BAIRRO", l.Bairro);
      motor.DefinirValor("CEP", l.Cep);
      motor.DefinirValor("CONTATO", l.Contato);
      motor.DefinirValor("CIDADE", l.Cidade);
      motor.DefinirValor("UF", l.Uf);
      motor.DefinirValor("CODIGOEMPRESA", 1);
      motor.DefinirValor("TIPO_PESSOA", "J");
      motor.Gravar();
      // Taken after Gravar, when the new row is posted and current. The iterator from the lookup
      // still holds, as nothing has touched the map since.
      if (it == porChave.end()) porChave.emplace(l.ChaveEstrangeira, motor.MarcadorAtual());
    }
    const double sMotor = static_cast<double>(bench::AgoraNs() - t0) / 1e9;
    taxaImportacao.push_back(kLinhas / sImportacao);
    taxaMotor.push_back(kLinhas / sMotor);
    // Both sides handle the same number of lines, so the inverted times give the ratio of the
    // speeds: 0.5 s for the engine and 1.0 s for the import make 50%.
    razoes.push_back(sMotor / sImportacao);
    fmt::print("run {}: import {:.0f} lines/s, table engine alone {:.0f} rows/s, ratio {:.0f}%\n", run + 1,
               taxaImportacao.back(), taxaMotor.back(), 100 * razoes.back());
  }
  fmt::print(
      "Customer import ({} lines): median {:.0f} lines/s, table engine alone {:.0f} rows/s; median ratio {:.0f}% "
      "(goal >= 50%)\n",
      kLinhas, bench::Mediana(taxaImportacao), bench::Mediana(taxaMotor), 100 * bench::Mediana(razoes));
  return 0;
}
