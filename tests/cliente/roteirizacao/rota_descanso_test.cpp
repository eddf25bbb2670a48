// Rest stops of a road itinerary: where the driving period ends the route gets a "DN" stop at the
// point reached (cut by the page when the step is long), its address and city, its stay until the
// next day's driving, the times after it, its stop row; a second calculation gives the same.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cliente/roteirizacao/unRoteirizadorMapa.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/roteirizacao/tela_rota_teste.h"

using namespace cliente::roteirizacao;
using teste_rota::TelaTeste;
using json = nlohmann::json;

namespace {

constexpr double kMinuto = 1.0 / 1440;
constexpr double kDia = 46000;  // the departure's date

struct Perna {
  int passos;          // steps of 60 km in one hour each
  std::string levels;  // of every step
  double permanencia;  // at the stop the leg starts from, minutes
};

// A road route of one stop per leg and an arrival, departing at `partida` (minutes after
// midnight), driving from 06:00 to 19:00.
void Montar(TRota& rota, double partida, const std::vector<Perna>& pernas) {
  rota.InicioDeslocamento = 6.0 / 24;
  rota.FimDeslocamento = 19.0 / 24;
  for (size_t i = 0; i <= pernas.size(); ++i) {
    auto p = std::make_unique<TPontoParadaRota>();
    p->Codigo = static_cast<int32_t>(i + 1);
    p->PosicaoRota = static_cast<int32_t>(i);
    p->TipoPonto = i == 0 ? "O" : i == pernas.size() ? "D" : "S";
    p->Latitude = p->LatitudeRoteirizacao = -23 - static_cast<double>(i);
    p->Longitude = p->LongitudeRoteirizacao = -46;
    if (i < pernas.size()) {
      p->Permanencia = pernas[i].permanencia * kMinuto;
      p->Segmento = std::make_unique<TSegmentoRota>();
      for (int j = 0; j < pernas[i].passos; ++j) {
        TPontoRota pt;
        pt.Instrucao = "Passo " + std::to_string(j);
        pt.TipoPonto = "R";
        pt.Distancia = 60;
        pt.Tempo = 1.0 / 24;
        pt.Latitude = p->Latitude - j * 0.01;
        pt.Longitude = -46;
        pt.Polyline = "poly" + std::to_string(j);
        pt.Levels = pernas[i].levels;
        p->Segmento->Adicionar(pt);
      }
    }
    rota.AdicionarParada(std::move(p));
  }
  rota.Parada(0).DataHoraSaida = kDia + partida * kMinuto;
  rota.Roteirizado = true;
  rota.RecalcularHorarios();
}

void CriarParadas(tabelas::Tabela& t) {
  tabelas::DefCampo codigo;
  codigo.Nome = "CODIGO";
  codigo.Tipo = tabelas::TipoCampo::Inteiro;
  codigo.Chave = true;
  t.CriarLocal({codigo});
}

std::vector<int> Descansos(const TRota& rota) {
  std::vector<int> r;
  for (int i = 0; i < rota.Quantidade(); ++i)
    if (rota.Parada(i).TipoPonto == "DN") r.push_back(i);
  return r;
}

// The page's cut answers: the cut point at (-30, -50), 57 km before it and 3 km after.
std::optional<std::string> Pagina(const std::string& f, const json&) {
  if (f.rfind("encontrar", 0) == 0) return json("-30;-50;57;3;ANTES;LA;DEPOIS;LD").dump();
  if (f == "unirPolylines") return json("JUNTA;LJJ").dump();
  return std::nullopt;
}

}  // namespace

TEST(RotaDescanso, OndeOPeriodoDeDirecaoTermina) {
  struct Caso {
    const char* nome;
    double partida;  // minutes after midnight
    std::vector<Perna> pernas;
    std::vector<int> descansos;        // indexes of the rest stops
    std::vector<std::string> pedidos;  // page functions asked for a cut
    double chegadaDescanso;            // minutes after midnight of the first rest stop's arrival
    double passosAntes, passosDescanso;
    double latitude;  // of the rest stop
  } casos[] = {
      {"a one-day route that ends before the end of driving",
       8 * 60,
       {{3, "PPP", 0}, {3, "PPP", 0}},
       {},
       {},
       0,
       0,
       0,
       0},
      {"a middle point reached 1 minute after the end: rest on it, no page",
       8 * 60 + 1,
       {{13, "PP", 0}},
       {1},
       {},
       19 * 60 + 1,
       11,
       2,
       -23.11},
      {"1 minute after the end with long levels: still no page",
       8 * 60 + 1,
       {{13, "PPP", 0}},
       {1},
       {},
       19 * 60 + 1,
       11,
       2,
       -23.11},
      {"3 minutes after the end: the page cuts the step before",
       8 * 60 + 3,
       {{13, "PPP", 0}},
       {1},
       {"encontrarPontoDescanso"},
       19 * 60,
       11,
       3,
       -30},
      {"3 minutes after, short levels: the rest stop on the step before",
       8 * 60 + 3,
       {{13, "PP", 0}},
       {1},
       {},
       18 * 60 + 3,
       10,
       3,
       -23.10},
      {"the last point late: the page cuts it",
       8 * 60 + 30,
       {{12, "PPP", 0}},
       {1},
       {"encontrarUltimoPonto"},
       19 * 60 + 30 + 57,
       12,
       1,
       -30},
      {"the first point late",
       19 * 60 + 30,
       {{3, "PPP", 0}},
       {1},
       {"encontrarPrimeiroPonto"},
       19 * 60 + 30 + 57,
       1,
       3,
       -30},
      {"the first point late, short levels: the rest stop at the second",
       19 * 60 + 30,
       {{3, "PP", 0}},
       {1},
       {},
       20 * 60 + 30,
       1,
       2,
       -23.01},
  };
  for (const auto& c : casos) {
    TelaTeste tela;
    tela.Responder = Pagina;
    TRota rota(tela);
    Montar(rota, c.partida, c.pernas);
    tabelas::Tabela paradas("Roteirizador.Clientes");
    CriarParadas(paradas);
    ASSERT_TRUE(rota.CalcularPontosDescanso(paradas, 0)) << c.nome;
    EXPECT_EQ(Descansos(rota), c.descansos) << c.nome;
    std::vector<std::string> pedidos;
    for (const auto& ch : tela.Chamadas)
      if (ch.Funcao.rfind("encontrar", 0) == 0) pedidos.push_back(ch.Funcao);
    EXPECT_EQ(pedidos, c.pedidos) << c.nome;
    EXPECT_TRUE(rota.Roteirizado) << c.nome;
    if (c.descansos.empty()) continue;
    const auto& r = rota.Parada(c.descansos[0]);
    EXPECT_EQ(r.Descricao, "DESCANSO 1") << c.nome;
    EXPECT_EQ(r.Cor, "sleep") << c.nome;
    EXPECT_EQ(r.Raio, 100) << c.nome;
    EXPECT_TRUE(r.Roteirizado) << c.nome;
    EXPECT_EQ(r.PosicaoRota, 1) << c.nome;
    EXPECT_NEAR(r.DataHoraChegada, kDia + c.chegadaDescanso * kMinuto, 1e-9) << c.nome;
    // It leaves when the next day's driving starts.
    EXPECT_NEAR(r.DataHoraSaida, std::floor(r.DataHoraChegada) + 1 + 6.0 / 24, 1e-9) << c.nome;
    EXPECT_NEAR(r.Permanencia, r.DataHoraSaida - r.DataHoraChegada, 1e-9) << c.nome;
    EXPECT_NEAR(r.Latitude, c.latitude, 1e-9) << c.nome;
    EXPECT_DOUBLE_EQ(r.LatitudeRoteirizacao, r.Latitude) << c.nome;
    EXPECT_EQ(rota.Parada(0).Segmento->Quantidade(), c.passosAntes) << c.nome;
    EXPECT_EQ(r.Segmento->Quantidade(), c.passosDescanso) << c.nome;
    // Nothing of the leg is lost in the cut.
    EXPECT_NEAR(rota.Parada(0).Segmento->Distancia() + r.Segmento->Distancia(), 60.0 * c.pernas[0].passos, 1e-9)
        << c.nome;
    // The arrival after it runs from the rest stop's departure.
    const auto& depois = rota.Parada(c.descansos[0] + 1);
    EXPECT_NEAR(depois.DataHoraChegada, r.DataHoraSaida + r.Segmento->Tempo(), 1e-9) << c.nome;
    // Its row, its code.
    ASSERT_EQ(paradas.QuantidadeRegistros(), 1) << c.nome;
    paradas.Primeiro();
    EXPECT_EQ(paradas.ValorCampo("CODIGO").ComoInteiro(), r.Codigo) << c.nome;
    EXPECT_NE(r.Codigo, 0) << c.nome;
  }
}

TEST(RotaDescanso, ParadoAsDezenoveSaiAsSeisDoDiaSeguinteDepoisDeOnzeHoras) {
  TelaTeste tela;
  tela.Responder = Pagina;
  TRota rota(tela);
  Montar(rota, 8 * 60 + 3, {{13, "PPP", 0}});
  tabelas::Tabela paradas("Roteirizador.Clientes");
  CriarParadas(paradas);
  ASSERT_TRUE(rota.CalcularPontosDescanso(paradas, 0));
  const auto& r = rota.Parada(1);
  EXPECT_NEAR(r.DataHoraChegada, kDia + 19.0 / 24, 1e-9);
  EXPECT_NEAR(r.DataHoraSaida, kDia + 1 + 6.0 / 24, 1e-9);
  EXPECT_NEAR(r.Permanencia, 11.0 / 24, 1e-9);
  // The metres the page was asked for: the driving left at the cut step's start (57 minutes at
  // 60 km/h), the stop and point indexes.
  for (const auto& ch : tela.Chamadas)
    if (ch.Funcao == "encontrarPontoDescanso") {
      EXPECT_EQ(ch.Lista, json::array({57000, 0, 11}));
    }
  // The step before keeps 57 km and 57 minutes; the cut point is the rest stop's first.
  const auto& antes = rota.Parada(0).Segmento->Ponto(10);
  EXPECT_DOUBLE_EQ(antes.Distancia, 57);
  EXPECT_NEAR(antes.Tempo, 57 * kMinuto, 1e-12);
  EXPECT_EQ(antes.Polyline, "ANTES");
  const auto& q = r.Segmento->Ponto(0);
  EXPECT_EQ(q.TipoPonto, "P");
  EXPECT_DOUBLE_EQ(q.Distancia, 3);
  EXPECT_EQ(q.Polyline, "DEPOIS");
  EXPECT_EQ(q.Levels, "LD");
  EXPECT_NEAR(q.DataHora, r.DataHoraSaida, 1e-9);
}

TEST(RotaDescanso, EnderecoECidadeDoDescanso) {
  struct Caso {
    const char* nome;
    std::string resposta;
    std::string endereco, cidade;
    std::vector<std::string> pedidas;  // what the stop editor was asked
  } casos[] = {
      {"street and city",
       R"({"rua":"sleep","numero":"10","bairro":"centro","cidade":"Campinas","estado":"SP"})",
       "SLEEP, Nº: 10",
       "CAMPINAS - SP",
       {"CAMPINAS - SP"}},
      {"no city: the editor looks the position up",
       R"({"rua":"sleep","numero":"10","bairro":"","cidade":"","estado":""})",
       "SLEEP, Nº: 10",
       "PELA POSICAO - XX",
       {""}},
      {"a failed search leaves it without address", "E:Falha na comunicação", "", "", {}},
  };
  for (const auto& c : casos) {
    TelaTeste tela;
    tela.Responder = Pagina;
    tela.RespostaEndereco = c.resposta;
    TRota rota(tela);
    Montar(rota, 8 * 60 + 1, {{13, "PP", 0}});
    tabelas::Tabela paradas("Roteirizador.Clientes");
    CriarParadas(paradas);
    ASSERT_TRUE(rota.CalcularPontosDescanso(paradas, 0)) << c.nome;
    const auto& r = rota.Parada(1);
    EXPECT_EQ(r.Endereco, c.endereco) << c.nome;
    EXPECT_EQ(r.CidadeEstado, c.cidade) << c.nome;
    EXPECT_EQ(tela.CidadesPedidas, c.pedidas) << c.nome;
    EXPECT_EQ(r.CodigoCidade, c.pedidas.empty() ? 0 : 77) << c.nome;
    EXPECT_EQ(tela.Enderecos, std::vector<std::string>{"TRota.CalcularPontosDescanso.AdicionarPontoDescanso"});
  }
}

TEST(RotaDescanso, CalcularDuasVezesDaOsMesmosDescansos) {
  // Rest stops that cut their step (the removal joins the two parts again).
  for (const char* levels : {"PPP"}) {
    TelaTeste tela;
    tela.Responder = Pagina;
    TRota rota(tela);
    // Two days of driving: two rest stops.
    Montar(rota, 8 * 60 + 3, {{13, levels, 0}, {14, levels, 30}});
    tabelas::Tabela paradas("Roteirizador.Clientes");
    CriarParadas(paradas);
    ASSERT_TRUE(rota.CalcularPontosDescanso(paradas, 0)) << levels;
    struct Visto {
      std::string descricao;
      double chegada, latitude;
      int passos;
      bool operator==(const Visto&) const = default;
    };
    auto ver = [&] {
      std::vector<Visto> r;
      for (int i : Descansos(rota))
        r.push_back({rota.Parada(i).Descricao, rota.Parada(i).DataHoraChegada, rota.Parada(i).Latitude,
                     rota.Parada(i).Segmento->Quantidade()});
      return r;
    };
    const auto primeira = ver();
    ASSERT_EQ(primeira.size(), 2u) << levels;
    EXPECT_EQ(primeira[1].descricao, "DESCANSO 2") << levels;
    const int quantas = rota.Quantidade();
    ASSERT_TRUE(rota.CalcularPontosDescanso(paradas, 0)) << levels;
    const auto segunda = ver();
    ASSERT_EQ(segunda.size(), primeira.size()) << levels;
    for (size_t k = 0; k < primeira.size(); ++k) {
      EXPECT_EQ(segunda[k].descricao, primeira[k].descricao) << levels << k;
      EXPECT_NEAR(segunda[k].chegada, primeira[k].chegada, 1e-9) << levels << k;
      EXPECT_NEAR(segunda[k].latitude, primeira[k].latitude, 1e-9) << levels << k;
      EXPECT_EQ(segunda[k].passos, primeira[k].passos) << levels << k;
    }
    EXPECT_EQ(rota.Quantidade(), quantas) << levels;
    EXPECT_EQ(rota.DiasDescanso().size(), 2u) << levels;
    // Driving that ends an hour earlier moves the rest stops: the old ones go first.
    rota.FimDeslocamento = 18.0 / 24;
    ASSERT_TRUE(rota.CalcularPontosDescanso(paradas, 0)) << levels;
    const auto terceira = ver();
    ASSERT_EQ(terceira.size(), 2u) << levels;
    EXPECT_NEAR(terceira[0].chegada, kDia + 18.0 / 24, 1e-9) << levels;
    EXPECT_EQ(terceira[1].descricao, "DESCANSO 2") << levels;
    EXPECT_EQ(rota.Quantidade(), quantas) << levels;
  }
}

TEST(RotaDescanso, PaginaSemRespostaParaComAMensagemEGuardaOsDescansosJaPostos) {
  TelaTeste tela;
  // The page cuts nothing: only the first rest stop, which needs no cut, is placed.
  tela.Responder = [](const std::string&, const json&) { return std::optional<std::string>(); };
  TRota rota(tela);
  Montar(rota, 8 * 60 + 1, {{13, "PP", 0}, {12, "PPP", 30}});
  tabelas::Tabela paradas("Roteirizador.Clientes");
  CriarParadas(paradas);
  rota.Calculado = true;
  EXPECT_FALSE(rota.CalcularPontosDescanso(paradas, 0));
  EXPECT_EQ(Descansos(rota), std::vector<int>{1});
  EXPECT_EQ(tela.Mensagens, std::vector<std::string>{kMensagemTempoEsgotado});
  EXPECT_EQ(tela.Quantas("encontrarUltimoPonto"), 1);
  EXPECT_TRUE(rota.Roteirizado);
  EXPECT_TRUE(rota.Calculado);
}
