// The query console's export: 10,000 result rows of 10 columns (integers, decimals, texts with
// quotes, a date-time, a blob, some nulls) turned into INSERT lines by ScriptInsercao, beside a
// plain loop that joins the very same value texts into the same lines, in the same run.
//
//   bench_exportacao_consulta [runs=7]
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/administracao/unConsultaSQL.h"

namespace {

constexpr int kLinhas = 10000;

tabelas::DefCampo Campo(const char* nome, tabelas::TipoCampo tipo) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  using tabelas::TipoCampo;
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  tabelas::Tabela t;
  t.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("CODIGOEMPRESA", TipoCampo::Inteiro),
                Campo("PLACA", TipoCampo::Texto), Campo("DESCRICAO", TipoCampo::Texto),
                Campo("HODOMETRO", TipoCampo::Decimal), Campo("LATITUDE", TipoCampo::Decimal),
                Campo("DATAHORA", TipoCampo::DataHora), Campo("ICONE", TipoCampo::Blob),
                Campo("APAGADO", TipoCampo::Texto), Campo("POSICAO", TipoCampo::Inteiro)});
  for (int i = 0; i < kLinhas; ++i) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", tabelas::Valor(i + 1));
    t.DefinirValor("CODIGOEMPRESA", tabelas::Valor(1 + i % 3));
    t.DefinirValor("PLACA", tabelas::Valor(fmt::format("ABC{:04d}", i)));
    // The apostrophe makes the export deal with a quote inside a text in every row.
    t.DefinirValor("DESCRICAO", tabelas::Valor(fmt::format("Caminhão d'água {}", i)));
    t.DefinirValor("HODOMETRO", tabelas::Valor(1000.25 + i));
    // Rows 0, 10, 20 and so on get no latitude, which leaves 1,000 of the 10,000 without one.
    if (i % 10) t.DefinirValor("LATITUDE", tabelas::Valor(-23.5 - i / 1e5));
    // One minute more per row, starting at noon; the rows span just under seven days.
    t.DefinirValor("DATAHORA", tabelas::Valor(46338.5 + i / 1440.0));
    // Every fourth row has a 40-byte blob, 2,500 in all.
    if (i % 4 == 0) t.DefinirValor("ICONE", tabelas::Valor(std::string(40, 'x')));
    t.DefinirValor("APAGADO", tabelas::Valor("F"));
    t.DefinirValor("POSICAO", tabelas::Valor(i % 100));
    t.Gravar();
  }
  t.ConfirmarAlteracoes();

  // The baseline's values: each row's texts already made, as the export writes them.
  const QStringList referencia = cliente::ScriptInsercao(t);
  std::vector<std::vector<std::string>> textos;
  textos.reserve(kLinhas);
  // Must match the start of the lines from ScriptInsercao character for character. Its length
  // decides where the values are cut out below, and the plain loop writes it back, so a column
  // added to the table has to be added here too.
  const std::string cabecalho =
      "INSERT INTO -- (CODIGO,CODIGOEMPRESA,PLACA,DESCRICAO,HODOMETRO,LATITUDE,DATAHORA,"
      "ICONE,APAGADO,POSICAO) VALUES ";
  for (const QString& l : referencia) {
    const std::string s = l.toStdString();
    // Drops the opening parenthesis after the prefix and the closing ");", three characters in
    // total: from "(1,2);" remains "1,2".
    const std::string valores = s.substr(cabecalho.size() + 1, s.size() - cabecalho.size() - 3);
    std::vector<std::string> v;
    size_t i = 0;
    // Split at commas outside quotes.
    std::string atual;
    bool aspas = false;
    for (; i < valores.size(); ++i) {
      const char c = valores[i];
      // The quotes stay in the value, because the plain loop must reproduce them. A doubled quote
      // inside a text flips the flag twice and leaves it as it was.
      if (c == '\'') aspas = !aspas;
      if (c == ',' && !aspas) {
        v.push_back(atual);
        atual.clear();
      } else {
        atual += c;
      }
    }
    // No comma follows the last value, so it is added after the loop.
    v.push_back(atual);
    textos.push_back(std::move(v));
  }

  std::vector<double> lpsExportacao, lpsSimples, razoes;
  for (int r = 0; r < rodadas; ++r) {
    long long t0 = bench::AgoraNs();
    const QStringList linhas = cliente::ScriptInsercao(t);
    const double sExportacao = (bench::AgoraNs() - t0) / 1e9;
    t0 = bench::AgoraNs();
    QStringList simples;
    simples.reserve(kLinhas);
    std::string linha;
    for (const auto& v : textos) {
      linha = cabecalho;
      linha += '(';
      for (size_t i = 0; i < v.size(); ++i) {
        if (i) linha += ',';
        linha += v[i];
      }
      linha += ");";
      // The conversion to QString belongs in the timed loop, since the export delivers a
      // QStringList as well.
      simples << QString::fromStdString(linha);
    }
    const double sSimples = (bench::AgoraNs() - t0) / 1e9;
    // Checked outside both timed spans. Speeds are comparable only if both sides produce the same
    // lines, so any difference ends the program with exit code 1 and no figure.
    if (linhas != referencia || simples != referencia) {
      fmt::print(stderr, "the two ways wrote different lines\n");
      return 1;
    }
    lpsExportacao.push_back(kLinhas / sExportacao);
    lpsSimples.push_back(kLinhas / sSimples);
    // The row count cancels out, leaving the plain time over the export time: 10 ms against 20 ms
    // gives 50%.
    razoes.push_back((kLinhas / sExportacao) / (kLinhas / sSimples));
  }
  fmt::print(
      "Console export ({} rows x 10 columns): median {:.0f} lines/s; plain loop over the same texts {:.0f} "
      "lines/s; ratio {:.0f}% (goal >= 50%), {} runs\n",
      kLinhas, bench::Mediana(lpsExportacao), bench::Mediana(lpsSimples), 100 * bench::Mediana(razoes), rodadas);
  return 0;
}
