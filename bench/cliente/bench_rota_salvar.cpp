// The route map's saving: a route of 100 stops of 50 steps each written into the planner's
// itinerary, stop and instruction tables (Salvar) and read back into a new route, beside the same
// row edits made directly on the table engine in the same run, in the same order (every stop
// row's instruction rows deleted, then each row's fields written and its header and step rows
// appended, then every value read back). Tables in memory, no server.
//
//   bench_rota_salvar [runs=7]
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bench/comum/medidas.h"
#include "cliente/roteirizacao/unRoteirizadorMapa.h"
#include "tests/cliente/roteirizacao/tabelas_rota.h"

using namespace cliente::roteirizacao;

namespace {

constexpr int kParadas = 100;
constexpr int kPassos = 50;

// No page: the route's drawing goes nowhere.
struct TelaSemPagina : ITelaRota {
  std::optional<std::string> Chamar(const std::string&, const std::string&) override { return std::nullopt; }
};

void Preencher(teste_rota::Tabelas& t) {
  for (int i = 0; i < kParadas; ++i) t.Parada(i + 1, i, -23500000 - i * 1000, -46600000);
}

void Rotear(TRota& rota) {
  for (int i = 0; i + 1 < rota.Quantidade(); ++i) {
    auto s = std::make_unique<TSegmentoRota>();
    for (int j = 0; j < kPassos; ++j) {
      TPontoRota p;
      p.Instrucao = fmt::format("Siga pela Rua {} por {} m", j, 100 + j);
      p.TipoPonto = "R";
      p.Distancia = 0.25;
      p.Tempo = 30.0 / 86400;
      p.Latitude = -23.5 - i * 0.001 - j * 0.00001;
      p.Longitude = -46.6;
      p.Polyline = "_p~iF~ps|U_ulLnnqC_mqNvxq`@";
      p.Levels = "PPP";
      s->Adicionar(std::move(p));
    }
    rota.Parada(i).Segmento = std::move(s);
    rota.Parada(i).Roteirizado = true;
  }
  rota.Roteirizado = rota.Calculado = true;
  rota.RecalcularHorarios();
}

// The same rows written straight on the tables: what Salvar's own work adds is the rest.
double Direto(teste_rota::Tabelas& t, const TRota& rota) {
  const auto inicio = bench::AgoraNs();
  auto& it = t.itinerario;
  if (it.Estado() == tabelas::EstadoTabela::Navegacao) it.Editar();
  for (const char* c : {"TEMPO_TOTAL", "CUSTO_TOTAL", "DISTANCIA_TOTAL", "CUSTO_COMBUSTIVEL", "CONSUMO_COMBUSTIVEL",
                        "CUSTO_PEDAGIO", "PRECO_COMBUSTIVEL", "TEMPO_TOTAL_SIMULADO", "TEMPO_TOTAL_CALIBRADOR"})
    it.DefinirValor(c, 1.0);
  it.Gravar();
  for (t.paradas.Primeiro(); !t.paradas.Eof(); t.paradas.Proximo())
    while (!t.instrucoes.Vazia()) {
      t.instrucoes.Primeiro();
      t.instrucoes.Excluir();
    }
  for (int i = 0; i < rota.Quantidade(); ++i) {
    const auto& p = rota.Parada(i);
    t.paradas.Localizar("CODIGO", {tabelas::Valor(p.Codigo)});
    t.paradas.Editar();
    t.paradas.DefinirValor("POSICAO", i);
    t.paradas.DefinirValor("POSICAO_ROTA", p.PosicaoRota);
    for (const char* c : {"DESCRICAO", "ENDERECO", "CIDADE_ESTADO", "COR", "TIPO_PONTO", "ROTEIRIZADO", "SELECIONADO"})
      t.paradas.DefinirValor(c, p.Descricao);
    for (const char* c : {"DATAHORA_CHEGADA", "DATAHORA_SAIDA", "DISTANCIA_ACUMULADA", "TEMPO_ACUMULADO",
                          "JANELA_INICIO", "JANELA_TERMINO", "PERMANENCIA"})
      t.paradas.DefinirValor(c, p.DataHoraChegada);
    for (const char* c : {"RAIO", "LATITUDE", "LONGITUDE", "LATITUDE_ROTEIRIZACAO", "LONGITUDE_ROTEIRIZACAO"})
      t.paradas.DefinirValor(c, p.Raio);
    t.paradas.Gravar();
    const int passos = p.Segmento ? p.Segmento->Quantidade() : 0;
    for (int j = 0; j <= passos; ++j) {
      const TPontoRota pt = j == 0 ? TPontoRota{} : p.Segmento->Ponto(j - 1);
      t.instrucoes.Acrescentar();
      t.instrucoes.DefinirValor("POSICAO", j);
      for (const char* c : {"INSTRUCAO", "CIDADE_ESTADO", "TIPO_PONTO", "SELECIONADO", "POLYLINE", "LEVELS"})
        t.instrucoes.DefinirValor(c, pt.Instrucao);
      for (const char* c : {"DISTANCIA_TRECHO", "TEMPO_TRECHO"}) t.instrucoes.DefinirValor(c, pt.Distancia);
      for (const char* c : {"LATITUDE", "LONGITUDE"}) t.instrucoes.DefinirValor(c, 1);
      t.instrucoes.Gravar();
    }
  }
  // Read back: every stop row's values and its instruction rows'.
  double soma = 0;
  const int camposParada = static_cast<int>(t.paradas.Campos().size());
  const int camposInstrucao = static_cast<int>(t.instrucoes.Campos().size());
  for (t.paradas.Primeiro(); !t.paradas.Eof(); t.paradas.Proximo()) {
    for (int c = 0; c < camposParada; ++c) soma += t.paradas.ValorCampo(c).Nulo() ? 0 : 1;
    for (t.instrucoes.Primeiro(); !t.instrucoes.Eof(); t.instrucoes.Proximo())
      for (int c = 0; c < camposInstrucao; ++c) soma += t.instrucoes.ValorCampo(c).Nulo() ? 0 : 1;
  }
  const auto fim = bench::AgoraNs();
  if (soma < 0) std::abort();
  return (fim - inicio) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const int rodadas = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  TelaSemPagina tela;
  teste_rota::Tabelas deRota, diretas;
  Preencher(deRota);
  Preencher(diretas);
  TRota rota(tela, deRota.paradas, 6.0 / 24, 19.0 / 24, 46000 + 8.0 / 24);
  Rotear(rota);
  // One write first, so every run replaces rows already there, as a saved itinerary does.
  rota.Salvar(deRota.itinerario, deRota.instrucoes, deRota.paradas);
  deRota.itinerario.Gravar();
  Direto(diretas, rota);
  std::vector<double> tempos, bases, razoes;
  for (int r = 0; r < rodadas; ++r) {
    const auto inicio = bench::AgoraNs();
    rota.Salvar(deRota.itinerario, deRota.instrucoes, deRota.paradas);
    deRota.itinerario.Gravar();
    TRota lida(tela, deRota.paradas, deRota.instrucoes, deRota.itinerario);
    const auto fim = bench::AgoraNs();
    if (lida.Quantidade() != kParadas) return 1;
    const double ms = (fim - inicio) / 1e6;
    const double base = Direto(diretas, rota);
    tempos.push_back(ms);
    bases.push_back(base);
    razoes.push_back(ms / base);
  }
  fmt::print(
      "route of {} stops x {} steps: Salvar + reload median {:.1f} ms, direct row edits median {:.1f} ms, "
      "ratio median {:.2f} (goal <= 2)\n",
      kParadas, kPassos, bench::Mediana(tempos), bench::Mediana(bases), bench::Mediana(razoes));
  return 0;
}
