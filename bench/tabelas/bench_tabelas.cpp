// The table engine's speed: a six-term filter expression over 100,000 rows beside the same
// predicate written as a C++ lambda over the same rows (same run), the same expression as a
// table's filtered view, and a named descending index over 10,000 rows. Each figure is the
// median of 5 passes; run the program 3 times and quote the medians.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/comum/medidas.h"
#include "plataforma/tabelas/filtro.h"
#include "plataforma/tabelas/pacote.h"
#include "plataforma/tabelas/tabela.h"

using namespace tabelas;

namespace {

DefCampo Campo(const char* nome, TipoCampo tipo) {
  DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  return c;
}

const std::vector<DefCampo> kCampos = {
    Campo("CODIGO", TipoCampo::Inteiro),   Campo("CODIGOOPERACAO", TipoCampo::Inteiro),
    Campo("AGENDA", TipoCampo::Texto),     Campo("TURNO", TipoCampo::Texto),
    Campo("LATITUDE", TipoCampo::Decimal), Campo("MOSTRAR", TipoCampo::Booleano),
    Campo("DESCRICAO", TipoCampo::Texto),  Campo("SETOR", TipoCampo::Inteiro),
    Campo("PLACA", TipoCampo::Texto),      Campo("QUANDO", TipoCampo::DataHora),
    Campo("VALOR", TipoCampo::Decimal),    Campo("ATIVO", TipoCampo::Booleano)};

const char* kExpressao =
    "CODIGOOPERACAO = 4 AND AGENDA = 'A1' AND TURNO <> 'N' AND LATITUDE < -23.5 AND (MOSTRAR = TRUE OR DESCRICAO LIKE "
    "'%xis%')";

std::vector<std::vector<Valor>> Linhas(size_t n) {
  std::mt19937 r(26);
  const char* agendas[] = {"A1", "A2", "B1"};
  const char* turnos[] = {"N", "D", "V"};
  const char* descricoes[] = {"Coleta xis", "Varrição", "Caçamba norte", "Coleta sul"};
  std::vector<std::vector<Valor>> v;
  v.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    std::string placa = "ABC" + std::to_string(1000 + r() % 9000);
    if (r() % 2) placa[0] = 'a';
    v.push_back({static_cast<long long>(i), static_cast<long long>(r() % 6), agendas[r() % 3], turnos[r() % 3],
                 -23.0 - (r() % 1000) / 1000.0, r() % 2 == 0, descricoes[r() % 4], static_cast<long long>(r() % 50),
                 placa, 45000.0 + r() % 1000, (r() % 100000) / 100.0, r() % 3 != 0});
  }
  return v;
}

template <typename F>
double Mediana5(F f) {
  std::vector<double> v;
  for (int i = 0; i < 5; ++i) v.push_back(f());
  return bench::Mediana(v);
}

}  // namespace

int main() {
  const auto linhas = Linhas(100000);
  const Filtro filtro = Filtro::Compilar(kExpressao, kCampos);
  // Both walk the same rows the way a table holds them: a pointer to each row's values.
  std::vector<const Valor*> ptrs;
  for (const auto& l : linhas) ptrs.push_back(l.data());
  // The same predicate by hand, over the same values.
  const auto lambda = [](const Valor* l) {
    return !l[1].Nulo() && l[1].I() == 4 && !l[2].Nulo() && l[2].T() == "A1" && !l[3].Nulo() && l[3].T() != "N" &&
           !l[4].Nulo() && l[4].D() < -23.5 &&
           ((!l[5].Nulo() && l[5].B()) || (!l[6].Nulo() && l[6].T().find("xis") != std::string::npos));
  };
  constexpr int kPassadas = 20;
  size_t aceitasF = 0, aceitasL = 0;
  std::vector<uint32_t> aceitas;
  aceitas.reserve(linhas.size());
  const auto porFiltro = [&] {
    const long long t0 = bench::AgoraNs();
    size_t n = 0;
    for (int p = 0; p < kPassadas; ++p) {
      aceitas.clear();
      filtro.Selecionar(ptrs.data(), ptrs.size(), aceitas);
      n += aceitas.size();
    }
    aceitasF = n / kPassadas;
    return kPassadas * linhas.size() / ((bench::AgoraNs() - t0) / 1e9);
  };
  const auto porLambda = [&] {
    const long long t0 = bench::AgoraNs();
    size_t n = 0;
    for (int p = 0; p < kPassadas; ++p) {
      aceitas.clear();
      for (size_t i = 0; i < ptrs.size(); ++i)
        if (lambda(ptrs[i])) aceitas.push_back(static_cast<uint32_t>(i));
      n += aceitas.size();
    }
    aceitasL = n / kPassadas;
    return kPassadas * linhas.size() / ((bench::AgoraNs() - t0) / 1e9);
  };
  // Alternated, so a busy machine weighs on both alike.
  std::vector<double> f, l, razao;
  for (int i = 0; i < 5; ++i) {
    f.push_back(porFiltro());
    l.push_back(porLambda());
    razao.push_back(f.back() / l.back());
  }
  const double filtroRps = bench::Mediana(f), lambdaRps = bench::Mediana(l);
  if (aceitasF != aceitasL) {
    std::fprintf(stderr, "filter and lambda disagree: %zu vs %zu rows\n", aceitasF, aceitasL);
    return 1;
  }
  std::printf(
      "filter expression, 6 terms, 100,000 rows: %.0f rows/s; C++ lambda: %.0f rows/s; ratio %.1f%% (median of 5 "
      "paired runs; %zu rows pass)\n",
      filtroRps, lambdaRps, 100.0 * bench::Mediana(razao), aceitasF);

  // The same expression as a table's filtered view (filter switched on, count read).
  Pacote p{"Bench", kCampos, linhas};
  Tabela t("Bench");
  t.CarregarPacote(p);
  t.DefinirFiltro(kExpressao);
  const double visaoRps = Mediana5([&] {
    const long long t0 = bench::AgoraNs();
    int n = 0;
    for (int k = 0; k < 5; ++k) {
      t.DefinirFiltrado(true);
      n = t.QuantidadeRegistros();
      t.DefinirFiltrado(false);
      t.QuantidadeRegistros();
    }
    (void)n;
    return 5 * linhas.size() / ((bench::AgoraNs() - t0) / 1e9);
  });
  std::printf("table filtered view (switch on, count, switch off), 100,000 rows: %.0f rows/s\n", visaoRps);

  // A named descending, case-insensitive index over 10,000 rows.
  Pacote q{"Bench10k", kCampos, std::vector<std::vector<Valor>>(linhas.begin(), linhas.begin() + 10000)};
  Tabela u("Bench10k");
  u.CarregarPacote(q);
  u.AdicionarIndice("SetorPlacaDesc", "SETOR;PLACA",
                    {.Descendente = true, .CamposDescendentes = "", .SemCaixa = true, .CamposSemCaixa = ""});
  const double ms = Mediana5([&] {
    u.DefinirIndice("");
    u.QuantidadeRegistros();
    const long long t0 = bench::AgoraNs();
    u.DefinirIndice("SetorPlacaDesc");
    u.Primeiro();
    return (bench::AgoraNs() - t0) / 1e6;
  });
  u.Primeiro();
  const long long primeiroSetor = u.ValorCampo("SETOR").I();
  std::printf(
      "named descending index (SETOR;PLACA, case-insensitive), 10,000 rows: %.2f ms (%.0f rows/s); first sector %lld\n",
      ms, 10000 / (ms / 1e3), primeiroSetor);

  // The engine's side of an open: a 10,000-row, 12-column packet encoded, then decoded and
  // loaded into a table (the server's side and the wire are not in this figure).
  std::string bytes;
  const std::vector<Pacote> pacotes{q};
  const double codificar = Mediana5([&] {
    const long long t0 = bench::AgoraNs();
    bytes = CodificarPacotes(pacotes);
    return 10000 / ((bench::AgoraNs() - t0) / 1e9);
  });
  const double carregar = Mediana5([&] {
    const long long t0 = bench::AgoraNs();
    Tabela v("Bench10k");
    v.CarregarPacote(std::move(DecodificarPacotes(bytes)[0]));
    return v.QuantidadeRegistros() / ((bench::AgoraNs() - t0) / 1e9);
  });
  std::printf("packet of 10,000 rows x 12 columns (%zu bytes): encode %.0f rows/s; decode and load %.0f rows/s\n",
              bytes.size(), codificar, carregar);
  return 0;
}
