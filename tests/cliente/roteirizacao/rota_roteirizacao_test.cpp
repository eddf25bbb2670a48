// The routing run on the route: one leg asked at a time between in-route stops, each leg the page
// gives back put in place, the conclusion (numbers, totals, names, times, a road itinerary's rest
// stops), a failed leg, the time-out, and answers of a run that has ended left unread.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cliente/roteirizacao/unRoteirizadorMapa.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/roteirizacao/tela_rota_teste.h"

using namespace cliente::roteirizacao;
using teste_rota::TelaTeste;
using json = nlohmann::json;
using A = TRota::TAndamento;

namespace {

// A leg of one step of `km` in `min` minutes from the stop's position.
std::string Trecho(double km, int min) {
  return "Siga#@$#R#@$#" + std::to_string(static_cast<int>(km * 1000)) + "#@$#" + std::to_string(min * 60) +
         "#@$#-23.5#@$#-46.6#@$#abc#@$#BB@#$@";
}

// Seven stops, those in `fora` out of the route, none routed.
void Montar(TRota& rota, std::vector<int> fora = {}) {
  for (int i = 0; i < 7; ++i) {
    auto p = std::make_unique<TPontoParadaRota>();
    p->Codigo = 100 + i;
    p->PosicaoRota = std::find(fora.begin(), fora.end(), i) != fora.end() ? -2 : -1;
    p->Latitude = p->LatitudeRoteirizacao = -23.5 - i * 0.01;
    p->Longitude = p->LongitudeRoteirizacao = -46.6;
    rota.AdicionarParada(std::move(p));
  }
  rota.Parada(0).DataHoraSaida = 46000 + 8.0 / 24;
}

// The legs asked, as [from, to], and the last request's run number.
std::vector<std::pair<int, int>> Pedidos(const TelaTeste& tela) {
  std::vector<std::pair<int, int>> r;
  for (const auto& c : tela.Chamadas)
    if (c.Funcao == "roteirizar") r.emplace_back(c.Lista[0].get<int>(), c.Lista[1].get<int>());
  return r;
}
const TelaTeste::Chamada& UltimoPedido(const TelaTeste& tela) {
  for (auto it = tela.Chamadas.rbegin(); it != tela.Chamadas.rend(); ++it)
    if (it->Funcao == "roteirizar") return *it;
  throw std::runtime_error("no request");
}
// Answers every request with the leg `responder` gives, until the run ends.
A Responder(TRota& rota, TelaTeste& tela, const std::function<std::string(int)>& responder) {
  A a = A::Pedido;
  while (a == A::Pedido) {
    const auto& p = UltimoPedido(tela).Lista;
    a = rota.ReceberRoteirizacao(p[0].get<int>(), p[5].get<int>(), p[2].get<int>(), responder(p[0].get<int>()));
  }
  return a;
}

}  // namespace

TEST(RotaRoteirizacao, TrechosEntreAsParadasNaRota) {
  struct Caso {
    const char* nome;
    std::vector<int> fora;
    std::vector<std::pair<int, int>> pedidos;
  } casos[] = {
      {"all in the route", {}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}}},
      {"stops 2 and 5 out of the route", {2, 5}, {{0, 1}, {1, 3}, {3, 4}, {4, 6}}},
  };
  for (const auto& c : casos) {
    TelaTeste tela;
    TRota rota(tela);
    Montar(rota, c.fora);
    ASSERT_EQ(rota.Roteirizar(nullptr), A::Pedido) << c.nome;
    EXPECT_EQ(Responder(rota, tela, [](int) { return Trecho(2, 3); }), A::Concluido) << c.nome;
    EXPECT_EQ(Pedidos(tela), c.pedidos) << c.nome;
    EXPECT_TRUE(rota.Roteirizado) << c.nome;
    EXPECT_TRUE(rota.RoteirizacaoEncerrada()) << c.nome;
    // Numbered in route order, totals of this routing, names and times.
    int n = 0;
    for (int i = 0; i < rota.Quantidade(); ++i) {
      const auto& p = rota.Parada(i);
      if (!p.NaRota()) continue;
      EXPECT_EQ(p.PosicaoRota, n++) << c.nome << i;
      EXPECT_TRUE(p.Roteirizado) << c.nome << i;
    }
    EXPECT_DOUBLE_EQ(rota.DistanciaTotal, 2.0 * c.pedidos.size()) << c.nome;
    EXPECT_NEAR(rota.UltimaParada().DataHoraChegada, 46000 + 8.0 / 24 + c.pedidos.size() * 3 / 1440.0, 1e-9) << c.nome;
    EXPECT_EQ(rota.UltimaParada().TipoParada, "Fim da Rota") << c.nome;
    EXPECT_EQ(tela.Funcoes().back(), "mapearpixel") << c.nome;
    // The request carries both routing positions and the run's number.
    const auto& p = tela.Chamadas[0];
    EXPECT_EQ(p.Lista, json::parse(R"([0, 1, 0, [-23.5, -46.6], [-23.51, -46.6], 1])")) << c.nome;
  }
}

TEST(RotaRoteirizacao, SoOQueFaltaEPedidoEUmTrechoTrueFicaVazio) {
  TelaTeste tela;
  TRota rota(tela);
  Montar(rota);
  ASSERT_EQ(rota.Roteirizar(nullptr), A::Pedido);
  ASSERT_EQ(Responder(rota, tela, [](int i) { return i == 2 ? std::string("true") : Trecho(1, 1); }), A::Concluido);
  EXPECT_EQ(rota.Parada(2).Segmento->Quantidade(), 0);
  EXPECT_TRUE(rota.Parada(2).Roteirizado);
  // The last stop moved: one leg asked again, then the run concludes.
  rota.ReposicionarParada(6, -23.7, -46.7);
  tela.Chamadas.clear();
  ASSERT_EQ(rota.Roteirizar(nullptr), A::Pedido);
  EXPECT_EQ(Responder(rota, tela, [](int) { return Trecho(1, 1); }), A::Concluido);
  EXPECT_EQ(Pedidos(tela), (std::vector<std::pair<int, int>>{{5, 6}}));
  // Nothing left to route: drawn, no request.
  tela.Chamadas.clear();
  EXPECT_EQ(rota.Roteirizar(nullptr), A::Concluido);
  EXPECT_TRUE(Pedidos(tela).empty());
}

TEST(RotaRoteirizacao, TrechoIlegivelOuTempoEsgotadoEncerramARodada) {
  struct Caso {
    const char* nome;
    bool tempoEsgotado;  // else an unreadable leg
  } casos[] = {{"a leg without seconds", false}, {"no answer in time", true}};
  for (const auto& c : casos) {
    TelaTeste tela;
    TRota rota(tela);
    Montar(rota);
    ASSERT_EQ(rota.Roteirizar(nullptr), A::Pedido);
    const int numero = rota.NumeroRoteirizacao();
    ASSERT_EQ(rota.ReceberRoteirizacao(0, numero, 0, Trecho(1, 1)), A::Pedido) << c.nome;
    if (c.tempoEsgotado) {
      EXPECT_TRUE(rota.TempoEsgotado(numero)) << c.nome;
      EXPECT_EQ(tela.Mensagens, std::vector<std::string>{kMensagemTempoEsgotado}) << c.nome;
      EXPECT_FALSE(rota.TempoEsgotado(numero)) << c.nome;  // once
    } else {
      const std::string ruim = "Siga#@$#R#@$#1000#@$##@$#-23.5#@$#-46.6#@$#abc#@$#BB@#$@";
      EXPECT_EQ(rota.ReceberRoteirizacao(1, numero, 1, ruim), A::Falhou) << c.nome;
      EXPECT_TRUE(tela.Mensagens.empty()) << c.nome;
    }
    EXPECT_TRUE(rota.RoteirizacaoEncerrada()) << c.nome;
    EXPECT_FALSE(rota.Roteirizado) << c.nome;
    // A late answer of the ended run changes nothing.
    const int passos = rota.Parada(1).Segmento ? rota.Parada(1).Segmento->Quantidade() : -1;
    EXPECT_EQ(rota.ReceberRoteirizacao(1, numero, 1, Trecho(5, 5)), A::Ignorado) << c.nome;
    EXPECT_EQ(rota.Parada(1).Segmento ? rota.Parada(1).Segmento->Quantidade() : -1, passos) << c.nome;
    EXPECT_FALSE(rota.Parada(1).Roteirizado) << c.nome;
    // Nor during the next run, whose own answers go on.
    ASSERT_EQ(rota.Roteirizar(nullptr), A::Pedido) << c.nome;
    EXPECT_NE(rota.NumeroRoteirizacao(), numero) << c.nome;
    EXPECT_EQ(Pedidos(tela).back(), std::make_pair(1, 2)) << c.nome;
    EXPECT_EQ(rota.ReceberRoteirizacao(1, numero, 1, Trecho(5, 5)), A::Ignorado) << c.nome;
    EXPECT_FALSE(rota.TempoEsgotado(numero)) << c.nome;
    EXPECT_EQ(Responder(rota, tela, [](int) { return Trecho(1, 1); }), A::Concluido) << c.nome;
    EXPECT_DOUBLE_EQ(rota.DistanciaTotal, 6) << c.nome;
  }
}

TEST(RotaRoteirizacao, ItinerarioRodoviarioConcluiComOsDescansos) {
  TelaTeste tela;
  tela.EstradaLigada = true;
  TRota rota(tela);
  Montar(rota);
  rota.InicioDeslocamento = 6.0 / 24;
  rota.FimDeslocamento = 19.0 / 24;
  tabelas::Tabela paradas("Roteirizador.Clientes");
  tabelas::DefCampo codigo;
  codigo.Nome = "CODIGO";
  codigo.Tipo = tabelas::TipoCampo::Inteiro;
  paradas.CriarLocal({codigo});
  ASSERT_EQ(rota.Roteirizar(&paradas), A::Pedido);
  // Six legs of three steps of two hours from 08:00: driving ends on the second leg.
  auto longo = [](int) {
    std::string t;
    for (int j = 0; j < 3; ++j) t += "Siga#@$#R#@$#100000#@$#7200#@$#-23.5#@$#-46.6#@$#abc#@$#BB@#$@";
    return t;
  };
  ASSERT_EQ(Responder(rota, tela, longo), A::Concluido);
  int descansos = 0;
  for (int i = 0; i < rota.Quantidade(); ++i) descansos += rota.Parada(i).TipoPonto == "DN";
  EXPECT_GE(descansos, 1);
  EXPECT_EQ(paradas.QuantidadeRegistros(), descansos);
  EXPECT_TRUE(rota.Roteirizado);
  // Numbered again after the rest stops went in.
  for (int i = 0; i < rota.Quantidade(); ++i) EXPECT_EQ(rota.Parada(i).PosicaoRota, i);
}
