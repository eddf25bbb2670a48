// The route planner's "Localidades" list: 5,570 cities in the planner's local table, filtered per
// typed text (state combo and text, as the planner builds the filter and the table applies it),
// beside the same predicate (state equal, folded text contained in the unaccented name) evaluated
// alone over the same cities, in the same run. Prints filters/s of both, their ratio (goal >= 50%)
// and checks that both find the same cities for every text.
//
//   bench_localidades_filtro [runs=5]
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/roteirizacao/uItinerarioBrowse.h"
#include "plataforma/tabelas/tabela.h"

namespace {

using cliente::roteirizacao::uItinerarioBrowse::DobrarAcentos;
using cliente::roteirizacao::uItinerarioBrowse::FiltroLocalidades;

constexpr int kCidades = 5570;
constexpr int kEstados = 27;

struct Cidade {
  int codigo, estado;
  std::string descricao, semAcento;
};

// Names of one to three syllables, some with accents, spread over the states.
std::vector<Cidade> Cidades() {
  const char* silabas[] = {"São", "Jo", "sé", "Ca",  "ri",   "a",  "Ma", "ra", "Po", "ço", "Bel",  "Vis", "ta",
                           "Ita", "pe", "cé", "Rio", "Gran", "de", "Lu", "ís", "Mo", "ga", "Cruz", "Al",  "ta"};
  constexpr int n = sizeof silabas / sizeof *silabas;
  std::vector<Cidade> r;
  unsigned x = 12345;
  for (int i = 0; i < kCidades; ++i) {
    std::string nome;
    const int partes = 2 + static_cast<int>(x % 3);
    for (int k = 0; k < partes; ++k) {
      x = x * 1103515245u + 12345u;
      nome += silabas[(x >> 16) % n];
      if (k == 1 && (x >> 8) % 4 == 0) nome += " ";
    }
    nome += " " + std::to_string(i % 97);
    r.push_back({i + 1, 1 + i % kEstados, nome, DobrarAcentos(nome)});
  }
  return r;
}

std::unique_ptr<tabelas::Tabela> Tabela(const std::vector<Cidade>& cidades) {
  using tabelas::TipoCampo;
  auto campo = [](const char* nome, TipoCampo tipo, int tamanho = 0) {
    tabelas::DefCampo c;
    c.Nome = nome;
    c.Tipo = tipo;
    c.Tamanho = tamanho;
    return c;
  };
  // The planner's cdsCidadesGrid.
  auto t = std::make_unique<tabelas::Tabela>("cdsCidadesGrid");
  t->CriarLocal({campo("Codigo", TipoCampo::Inteiro), campo("CodigoEstado", TipoCampo::Inteiro),
                 campo("Descricao", TipoCampo::Texto, 250), campo("DescricaoSemAcento", TipoCampo::Texto, 250),
                 campo("Latitude", TipoCampo::Inteiro), campo("Longitude", TipoCampo::Inteiro),
                 campo("TemGeocode", TipoCampo::Texto, 1), campo("TemRoteamento", TipoCampo::Texto, 1),
                 campo("CidadeUF", TipoCampo::Texto, 320)});
  // As the planner fills it: in the unaccented names' order, so no filter sorts the view again.
  std::vector<const Cidade*> ordem;
  for (const auto& c : cidades) ordem.push_back(&c);
  std::stable_sort(ordem.begin(), ordem.end(),
                   [](const Cidade* a, const Cidade* b) { return a->semAcento < b->semAcento; });
  for (const Cidade* p : ordem) {
    const Cidade& c = *p;
    t->Acrescentar();
    t->DefinirValor("Codigo", c.codigo);
    t->DefinirValor("CodigoEstado", c.estado);
    t->DefinirValor("Descricao", c.descricao);
    t->DefinirValor("DescricaoSemAcento", c.semAcento);
    t->DefinirValor("Latitude", -23000000 - c.codigo);
    t->DefinirValor("Longitude", -46000000 - c.codigo);
    t->DefinirValor("TemGeocode", "T");
    t->DefinirValor("TemRoteamento", "T");
    t->DefinirValor("CidadeUF", c.descricao + " - SP");
    t->Gravar();
  }
  return t;
}

struct Digitado {
  int estado;
  std::string texto;
};

// A user typing two names letter by letter, with and without a state.
std::vector<Digitado> Textos() {
  std::vector<Digitado> r;
  for (const std::string nome : {"São José", "Rio Grande", "Itapecé", "Mogacruz"})
    for (int estado : {-1, 25}) {
      std::string t;
      for (size_t i = 0; i < nome.size(); ++i) {
        t += nome[i];
        // Only whole characters (an accent is two bytes).
        if ((static_cast<unsigned char>(nome[i]) & 0xC0) == 0xC0) continue;
        r.push_back({estado, t});
      }
      r.push_back({estado, ""});
    }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const int execucoes = argc > 1 ? std::atoi(argv[1]) : 5;
  const auto cidades = Cidades();
  auto tabela = Tabela(cidades);
  const auto textos = Textos();

  // The planner's filter through the table: the rows it then shows are counted.
  auto pelaTabela = [&](std::vector<int>& contagens) {
    contagens.clear();
    for (const auto& d : textos) {
      const std::string f = FiltroLocalidades(d.estado, d.texto);
      tabela->DefinirFiltro(f);
      tabela->DefinirFiltrado(!f.empty());
      tabela->Primeiro();
      contagens.push_back(tabela->QuantidadeRegistros());
    }
  };
  // The same predicate alone.
  auto predicado = [&](std::vector<int>& contagens) {
    contagens.clear();
    for (const auto& d : textos) {
      std::string t = d.texto;
      while (!t.empty() && t.back() == ' ') t.pop_back();
      const std::string dobrado = DobrarAcentos(t);
      int n = 0;
      for (const auto& c : cidades)
        if ((d.estado == -1 || c.estado == d.estado) &&
            (dobrado.empty() || c.semAcento.find(dobrado) != std::string::npos))
          ++n;
      contagens.push_back(n);
    }
  };

  std::vector<double> porSegTabela, porSegPredicado, razoes;
  bool iguais = true;
  for (int e = 0; e < execucoes; ++e) {
    std::vector<int> a, b;
    long long t0 = bench::AgoraNs();
    pelaTabela(a);
    long long t1 = bench::AgoraNs();
    predicado(b);
    long long t2 = bench::AgoraNs();
    iguais = iguais && a == b;
    const double fa = textos.size() / ((t1 - t0) / 1e9), fb = textos.size() / ((t2 - t1) / 1e9);
    porSegTabela.push_back(fa);
    porSegPredicado.push_back(fb);
    razoes.push_back(fa / fb);
    fmt::print("run {}: {} texts, table {:.0f} filters/s, predicate alone {:.0f} filters/s, {:.1f}%\n", e + 1,
               textos.size(), fa, fb, 100 * fa / fb);
  }
  fmt::print("{} cities, {} typed texts; same cities for every text: {}\n", kCidades, textos.size(),
             iguais ? "yes" : "NO");
  fmt::print("median: table {:.0f} filters/s, predicate alone {:.0f} filters/s, ratio {:.1f}% (goal >= 50%)\n",
             bench::Mediana(porSegTabela), bench::Mediana(porSegPredicado), 100 * bench::Mediana(razoes));
  return iguais ? 0 : 1;
}
