// The address finder (Qt offscreen), two figures of one run each:
//  - a geocode answer of 500 candidates parsed and listed as the finder lists it (entries cut
//    from the answer, each line made of its street and number, added to the result list), beside
//    cutting the same text alone into entries and fields (every field a string); the figure is the cutting's time as a
//    share of the listing's (goal: at least 30 %);
//  - the nearest of 5,570 cities to the starting point as the finder finds it when it shows (over
//    the rows of the cities' table), beside a plain loop of the same distance over the same
//    coordinates in a vector; the figure is the finder's time over the loop's (goal: at most 2x).
//
//   bench_localizador [runs=5]
#include <QApplication>
#include <QListWidget>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/mapa/unLocalizarLogradouros.h"
#include "componentes/Geo/DistanciaGPS.h"

namespace {

using cliente::TfrmLocalizarLogradouros;
constexpr int kCandidatos = 500;
constexpr int kCidades = 5570;
constexpr int kRepeticoes = 200;  // answers listed per measure

tabelas::DefCampo Campo(const char* nome, tabelas::TipoCampo tipo) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  std::string resposta;
  for (int i = 0; i < kCandidatos; ++i)
    resposta += fmt::format("RUA DOS TESTES {},{},{:.6f},{:.6f},BAIRRO {},SAO PAULO,SP;", i, 10 + i, -46.6 - i * 1e-4,
                            -23.5 - i * 1e-4, i % 40);
  using tabelas::TipoCampo;
  tabelas::Tabela cidades("LocalizarLogradouros.Cidades");
  cidades.CriarLocal({Campo("CODIGO", TipoCampo::Inteiro), Campo("LATITUDE", TipoCampo::Inteiro),
                      Campo("LONGITUDE", TipoCampo::Inteiro)});
  std::vector<std::pair<double, double>> coordenadas;  // longitude, latitude
  std::mt19937 g(11);
  std::uniform_real_distribution<double> lat(-33.7, 5.2), lng(-73.9, -34.8);
  for (int i = 0; i < kCidades; ++i) {
    const int la = static_cast<int>(lat(g) * 1e6), lo = static_cast<int>(lng(g) * 1e6);
    cidades.Acrescentar();
    cidades.DefinirValor("CODIGO", i + 1);
    cidades.DefinirValor("LATITUDE", la);
    cidades.DefinirValor("LONGITUDE", lo);
    cidades.Gravar();
    coordenadas.emplace_back(lo / 1e6, la / 1e6);
  }
  const QPointF ponto(-46.63, -23.55);

  QListWidget lista;
  std::vector<double> msListar, msCortar, partes, msProxima, msLaco, vezes;
  for (int r = 0; r < rodadas; ++r) {
    long long t0 = bench::AgoraNs();
    int linhas = 0;
    for (int k = 0; k < kRepeticoes; ++k) {
      lista.clear();
      QStringList linhasLista;
      for (const auto& e : TfrmLocalizarLogradouros::Entradas(resposta))
        linhasLista << QString::fromStdString(TfrmLocalizarLogradouros::LinhaEntrada(e, false));
      lista.addItems(linhasLista);
      linhas += lista.count();
    }
    const long long t1 = bench::AgoraNs();
    size_t campos = 0;
    for (int k = 0; k < kRepeticoes; ++k) {
      size_t inicio = 0;
      for (size_t p; (p = resposta.find(';', inicio)) != std::string::npos; inicio = p + 1) {
        std::vector<std::string> f;
        for (size_t a = inicio, b; a <= p; a = b + 1) {
          b = std::min(resposta.find(',', a), p);
          f.push_back(resposta.substr(a, b - a));
        }
        campos += f.size();
      }
    }
    const long long t2 = bench::AgoraNs();
    if (linhas != kRepeticoes * kCandidatos || campos != static_cast<size_t>(kRepeticoes) * kCandidatos * 7) {
      fmt::print(stderr, "listed {} lines, cut {} fields\n", linhas, campos);
      return 1;
    }
    const int melhor = TfrmLocalizarLogradouros::CidadeMaisProxima(cidades, ponto);
    const long long t3 = bench::AgoraNs();
    int melhorLaco = -1;
    double menor = 0;
    for (size_t i = 0; i < coordenadas.size(); ++i) {
      const double d = DistanciaPontosGPS(coordenadas[i].first, coordenadas[i].second, ponto.x(), ponto.y());
      if (melhorLaco < 0 || d < menor) {
        melhorLaco = static_cast<int>(i);
        menor = d;
      }
    }
    const long long t4 = bench::AgoraNs();
    if (melhor != melhorLaco + 1) {
      fmt::print(stderr, "nearest city {} against {}\n", melhor, melhorLaco + 1);
      return 1;
    }
    msListar.push_back((t1 - t0) / 1e6 / kRepeticoes);
    msCortar.push_back((t2 - t1) / 1e6 / kRepeticoes);
    partes.push_back(100.0 * (t2 - t1) / static_cast<double>(t1 - t0));
    msProxima.push_back((t3 - t2) / 1e6);
    msLaco.push_back((t4 - t3) / 1e6);
    vezes.push_back(static_cast<double>(t3 - t2) / static_cast<double>(t4 - t3));
  }
  fmt::print(
      "answer of {} candidates: listed {:.3f} ms, cut alone {:.3f} ms, cutting {:.1f} % of listing "
      "(goal >= 30 %) (medians of {})\n",
      kCandidatos, bench::Mediana(msListar), bench::Mediana(msCortar), bench::Mediana(partes), rodadas);
  fmt::print("nearest of {} cities: finder {:.3f} ms, plain loop {:.3f} ms, {:.2f}x (goal <= 2x) (medians of {})\n",
             kCidades, bench::Mediana(msProxima), bench::Mediana(msLaco), bench::Mediana(vezes), rodadas);
  return 0;
}
