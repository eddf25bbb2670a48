// The route and the planner's tables in memory: a new route of the stop rows, saving into the
// itinerary, stop and instruction rows, loading a saved itinerary back, and bringing a route in
// line with stop rows the planner changed.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cliente/roteirizacao/unRoteirizadorMapa.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/roteirizacao/tabelas_rota.h"

using namespace cliente::roteirizacao;
using tabelas::Tabela;
using tabelas::Valor;

namespace {

// Times here are fractions of a day, so 90 * kSegundo is a minute and a half and can be added
// straight to a date such as 46000 + 8.0 / 24.
constexpr double kSegundo = teste_rota::kSegundoDia;
using teste_rota::Tabelas;

// Keeps only the names of the page calls, in order, and answers none of them. That is enough here
// because these tests fill the legs in by hand instead of waiting for the page to return them.
struct TelaTabelas : ITelaRota {
  std::vector<std::string> Funcoes;
  std::optional<std::string> Chamar(const std::string& funcao, const std::string&) override {
    Funcoes.push_back(funcao);
    return std::nullopt;
  }
};

// Four stops; the route routed with three steps per leg (1.5 km and 90 s each), one toll.
void Rotear(TRota& rota) {
  // Stops one short of the end, because a leg belongs to the stop it leaves from and the last stop
  // has none. Four stops give three legs of 4.5 km and 270 s, 13.5 km and 810 s in all.
  for (int i = 0; i + 1 < rota.Quantidade(); ++i) {
    auto s = std::make_unique<TSegmentoRota>();
    for (int j = 0; j < 3; ++j) {
      TPontoRota p;
      // The first number is the stop's index, not its code: with the rows of QuatroParadas, "Passo
      // 1.2" is the last step of stop 2.
      p.Instrucao = "Passo " + std::to_string(i) + "." + std::to_string(j);
      p.TipoPonto = "R";
      p.Distancia = 1.5;
      p.Tempo = 90 * kSegundo;
      p.Latitude = -23.5 - i * 0.01 - j * 0.001;
      p.Longitude = -46.6;
      // The text holds a single backslash, so the saving test also shows that the polyline reaches
      // its row with that character unchanged.
      p.Polyline = "poly\\" + std::to_string(j);
      p.Levels = "PPP";
      p.Selecionado = j == 1;
      // The one toll sits on the last step of the second leg. Its cost has to agree with the route
      // totals set by hand below, since no routing run adds them up here.
      if (i == 1 && j == 2) {
        p.Pedagio = true;
        p.PedagioDescricao = "PRACA 1";
        p.PedagioCusto = 6.25;
      }
      s->Adicionar(std::move(p));
    }
    rota.Parada(i).Segmento = std::move(s);
    rota.Parada(i).Roteirizado = true;
  }
  rota.Roteirizado = true;
  rota.Calculado = true;
  rota.NumeroPedagios = 1;
  rota.CustoPedagio = 6.25;
  // Has to come after the segments are in place, as the arrival times the tests compare are worked
  // out from the step times and the stays.
  rota.RecalcularHorarios();
}

// Stops 1 to 4 at positions 0 to 3, so a code is always its index plus one. Coordinates are in
// millionths of a degree: -23510000 is -23.51, and neighbours are 0.01 degree apart, matching the
// step positions in Rotear.
void QuatroParadas(Tabelas& t) {
  t.Parada(1, 0, -23500000, -46600000, "O");
  t.Parada(2, 1, -23510000, -46600000);
  t.Parada(3, 2, -23520000, -46600000);
  t.Parada(4, 3, -23530000, -46600000, "D");
}

}  // namespace

TEST(RotaTabelas, SalvarEscreveCabecalhoEPassosETotais) {
  Tabelas t;
  QuatroParadas(t);
  TelaTabelas tela;
  TRota rota(tela, t.paradas, 7.0 / 24, 19.0 / 24, 46000 + 8.0 / 24);
  ASSERT_EQ(rota.Quantidade(), 4);
  // A route built from the stop rows alone already has a segment on its first stop, holding a
  // placeholder instruction until a real leg replaces it.
  EXPECT_EQ(rota.Parada(0).Segmento->Ponto(0).Instrucao, "Segmento não roteirizado");
  EXPECT_FALSE(rota.Parada(3).Segmento);
  EXPECT_DOUBLE_EQ(rota.Parada(0).DataHoraSaida, 46000 + 8.0 / 24);
  Rotear(rota);
  // With these figures 13.5 km at 9 km per unit of fuel uses 1.5 units, which at a price of 6
  // costs 9. Adding the 6.25 toll gives the total of 15.25 checked below.
  rota.Veiculo().ConsumoMedio = 9;
  rota.Veiculo().PrecoCombustivel = 6;
  rota.Veiculo().VelocidadeMedia = 55;

  rota.Salvar(t.itinerario, t.instrucoes, t.paradas);

  EXPECT_EQ(t.itinerario.Estado(), tabelas::EstadoTabela::Edicao);  // left for the planner to post
  EXPECT_EQ(t.itinerario.ValorCampo("ROTEIRIZADO").ComoTexto(), "T");
  EXPECT_DOUBLE_EQ(t.itinerario.ValorCampo("DISTANCIA_TOTAL").ComoDecimal(), 13.5);
  EXPECT_DOUBLE_EQ(t.itinerario.ValorCampo("CONSUMO_COMBUSTIVEL").ComoDecimal(), 1.5);
  EXPECT_DOUBLE_EQ(t.itinerario.ValorCampo("CUSTO_TOTAL").ComoDecimal(), 6.25 + 9);
  EXPECT_EQ(t.itinerario.ValorCampo("NUMERO_PEDAGIOS").ComoInteiro(), 1);
  EXPECT_EQ(t.itinerario.ValorCampo("VELOCIDADE_MEDIA").ComoInteiro(), 55);
  EXPECT_NEAR(t.itinerario.ValorCampo("DATAHORA_TERMINO").ComoDecimal(), rota.UltimaParada().DataHoraChegada, 1e-9);
  // Three legs of 270 s plus the 600 s stays of the two middle stops make 2010 s, so a departure
  // at 08:00:00 ends at 08:33:30. The stays of the first and last stops do not count.
  EXPECT_NEAR(t.itinerario.ValorCampo("DATAHORA_TERMINO").ComoDecimal(),
              46000 + 8.0 / 24 + 3 * 270 * kSegundo + 2 * 600 * kSegundo, 1e-9);
  t.itinerario.Gravar();

  const auto linhas = t.Instrucoes();
  // Each stop opens with a header row at position 0 and distance 0, and its steps follow from
  // position 1. The last stop has the header alone. The text is compared byte for byte, including
  // the lowercase accented letter among the capitals.
  const std::vector<std::string> esperado = {
      "1:0:INíCIO DA ROTA : CLIENTE 1:0", "1:1:Passo 0.0:1.5", "1:2:Passo 0.1:1.5", "1:3:Passo 0.2:1.5",
      "2:0:Parada 1 : CLIENTE 2:0",       "2:1:Passo 1.0:1.5", "2:2:Passo 1.1:1.5", "2:3:Passo 1.2:1.5",
      "3:0:Parada 2 : CLIENTE 3:0",       "3:1:Passo 2.0:1.5", "3:2:Passo 2.1:1.5", "3:3:Passo 2.2:1.5",
      "4:0:Fim da Rota : CLIENTE 4:0"};
  EXPECT_EQ(linhas, esperado);
  // Instrucoes() leaves the stop table at its end, so a stop has to be located again before its
  // detail rows are read. On stop 2 the last row is "Passo 1.2", the toll step, and the one before
  // it is the selected step.
  t.paradas.Localizar("CODIGO", {Valor(2)});
  t.instrucoes.Ultimo();
  EXPECT_EQ(t.instrucoes.ValorCampo("PEDAGIO_DESCRICAO").ComoTexto(), "PRACA 1");
  EXPECT_DOUBLE_EQ(t.instrucoes.ValorCampo("PEDAGIO_CUSTO").ComoDecimal(), 6.25);
  EXPECT_EQ(t.instrucoes.ValorCampo("POLYLINE").ComoTexto(), "poly\\2");
  t.instrucoes.Anterior();
  EXPECT_EQ(t.instrucoes.ValorCampo("SELECIONADO").ComoTexto(), "T");
  EXPECT_EQ(t.paradas.ValorCampo("ROTEIRIZADO").ComoTexto(), "T");
  EXPECT_EQ(t.paradas.ValorCampo("LATITUDE").ComoInteiro(), -23510000);
}

TEST(RotaTabelas, CarregarESalvarDeNovoDeixaAsMesmasLinhas) {
  Tabelas t;
  QuatroParadas(t);
  TelaTabelas tela;
  TRota rota(tela, t.paradas, 7.0 / 24, 19.0 / 24, 46000 + 8.0 / 24);
  Rotear(rota);
  rota.Salvar(t.itinerario, t.instrucoes, t.paradas);
  t.itinerario.Gravar();
  const auto primeira = t.Instrucoes();

  // This constructor reads the segments back from the instruction rows, whereas the one above
  // starts an unrouted route from the stop rows. The itinerary was posted first, so its totals and
  // flags are there to be read.
  TRota lida(tela, t.paradas, t.instrucoes, t.itinerario);
  ASSERT_EQ(lida.Quantidade(), 4);
  EXPECT_TRUE(lida.Roteirizado);
  EXPECT_TRUE(lida.Calculado);
  // The header rows of the stop kinds are skipped: each leg has its three steps again.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(lida.Parada(i).Segmento) << i;
    EXPECT_EQ(lida.Parada(i).Segmento->Quantidade(), 3) << i;
    // Distances can be compared exactly because 1.5 has an exact binary form. The step times, 90 /
    // 86400 of a day, do not, hence the small tolerance on the next check.
    EXPECT_DOUBLE_EQ(lida.Parada(i).Segmento->Distancia(), rota.Parada(i).Segmento->Distancia()) << i;
    EXPECT_NEAR(lida.Parada(i).Segmento->Tempo(), rota.Parada(i).Segmento->Tempo(), 1e-12) << i;
  }
  EXPECT_EQ(lida.Parada(1).Segmento->NumeroPedagios(), 1);
  EXPECT_TRUE(lida.Parada(0).Segmento->Ponto(1).Selecionado);
  EXPECT_NEAR(lida.UltimaParada().DataHoraChegada, rota.UltimaParada().DataHoraChegada, 1e-9);
  EXPECT_DOUBLE_EQ(lida.DistanciaTotal, 13.5);
  EXPECT_EQ(lida.NumeroPedagios, 1);
  EXPECT_EQ(lida.Parada(1).TipoParada, "Parada 1");

  lida.Salvar(t.itinerario, t.instrucoes, t.paradas);
  t.itinerario.Gravar();
  // Saving a loaded route must replace the rows rather than add to them, and must not count the
  // headers as steps. The comparison covers stop, position, text and distance, not the instruction
  // codes.
  EXPECT_EQ(t.Instrucoes(), primeira);
}

TEST(RotaTabelas, DescansoSalvoVoltaComSeuCabecalhoComoPrimeiroPasso) {
  Tabelas t;
  QuatroParadas(t);
  // The kind is changed before the route is built, so the route, the saved rows and the loaded
  // copy all see stop 3 as a rest stop.
  t.paradas.Localizar("CODIGO", {Valor(3)});
  t.paradas.Editar();
  t.paradas.DefinirValor("TIPO_PONTO", "DN");
  t.paradas.DefinirValor("DESCRICAO", "DESCANSO 1");
  t.paradas.Gravar();
  TelaTabelas tela;
  TRota rota(tela, t.paradas, 7.0 / 24, 19.0 / 24, 46000 + 8.0 / 24);
  Rotear(rota);
  rota.Salvar(t.itinerario, t.instrucoes, t.paradas);
  t.itinerario.Gravar();
  TRota lida(tela, t.paradas, t.instrucoes, t.itinerario);
  // Kept as it stands: "DN" does not occur in "ODSH", so its header row reads as a step.
  EXPECT_EQ(lida.Parada(2).Segmento->Quantidade(), 4);
  EXPECT_EQ(lida.Parada(2).Segmento->Ponto(0).Instrucao, "Parada 2 : DESCANSO 1");
  ASSERT_EQ(lida.DiasDescanso().size(), 1u);
  // The rest day is the whole part of the date: stop 3 is reached 1140 s after 08:00, at 08:19 of
  // day 46000.
  EXPECT_DOUBLE_EQ(lida.DiasDescanso()[0], 46000);
}

TEST(RotaTabelas, SincronizarComAsLinhasDoPlanejador) {
  struct Caso {
    const char* nome;
    std::function<void(Tabelas&)> mudar;
    std::vector<int32_t> codigos;
    std::vector<int32_t> retos;  // stops whose segment is straight
    bool roteirizado;
  } casos[] = {
      {"nothing changed", [](Tabelas&) {}, {1, 2, 3, 4}, {}, true},
      {"a row deleted: the previous stop gets a straight segment",
       [](Tabelas& t) {
         t.paradas.Localizar("CODIGO", {Valor(3)});
         t.paradas.Excluir();
       },
       {1, 2, 4},
       {2},
       false},
      {"a row added", [](Tabelas& t) { t.Parada(9, 4, -23540000, -46600000); }, {1, 2, 3, 4, 9}, {4}, false},
      {"a routing position changed: out and back as a new, unrouted stop",
       [](Tabelas& t) {
         // Only the routing latitude changes; the stop's own position stays. Both legs touching
         // stop 2 become straight, the one arriving from stop 1 and the one leaving for stop 3.
         t.paradas.Localizar("CODIGO", {Valor(2)});
         t.paradas.Editar();
         t.paradas.DefinirValor("LATITUDE_ROTEIRIZACAO", -23515000);
         t.paradas.Gravar();
       },
       {1, 2, 3, 4},
       {1, 2},
       false},
      {"a stop moved down lands before the stop that held that position",
       [](Tabelas& t) {
         // The two edits leave stops 1, 3, 2, 4 at positions 0, 2, 3, 4. The gap at 1 is harmless,
         // since the order of the values decides the route, and saving closes it.
         t.paradas.Localizar("CODIGO", {Valor(2)});
         t.paradas.Editar();
         t.paradas.DefinirValor("POSICAO", 3);
         t.paradas.Gravar();
         t.paradas.Localizar("CODIGO", {Valor(4)});
         t.paradas.Editar();
         t.paradas.DefinirValor("POSICAO", 4);
         t.paradas.Gravar();
       },
       {1, 3, 2, 4},
       {1, 3, 2},
       true},
  };
  for (const auto& c : casos) {
    Tabelas t;
    QuatroParadas(t);
    TelaTabelas tela;
    TRota rota(tela, t.paradas, 7.0 / 24, 19.0 / 24, 46000 + 8.0 / 24);
    Rotear(rota);
    c.mudar(t);
    // The travel start and the departure differ from those the route was built with, so the checks
    // below prove they are taken over even when no row changed.
    rota.Sincronizar(t.paradas, 6.0 / 24, 20.0 / 24, 46000 + 9.0 / 24);
    std::vector<int32_t> codigos, retos;
    for (int i = 0; i < rota.Quantidade(); ++i) {
      codigos.push_back(rota.Parada(i).Codigo);
      const auto* s = rota.Parada(i).Segmento.get();
      // A straight segment is recognised by its two points, the first of kind "N". The legs made
      // by Rotear have three steps of kind "R" and cannot match, and the last stop has no segment
      // to test.
      if (s && s->Quantidade() == 2 && s->Ponto(0).TipoPonto == "N") retos.push_back(rota.Parada(i).Codigo);
    }
    EXPECT_EQ(codigos, c.codigos) << c.nome;
    EXPECT_EQ(retos, c.retos) << c.nome;
    EXPECT_EQ(rota.Roteirizado, c.roteirizado) << c.nome;
    EXPECT_DOUBLE_EQ(rota.PrimeiraParada().DataHoraSaida, 46000 + 9.0 / 24) << c.nome;
    EXPECT_DOUBLE_EQ(rota.InicioDeslocamento, 6.0 / 24) << c.nome;
    // The map is drawn again in every case, including the one where nothing changed.
    EXPECT_EQ(tela.Funcoes.back(), "mapearpixel") << c.nome;

    // Saved, the table holds only the route's stops, numbered in route order.
    rota.Salvar(t.itinerario, t.instrucoes, t.paradas);
    std::vector<std::pair<int, int>> esperado;
    // For the deleted row this gives stop 1 at 0, 2 at 1 and 4 at 2: positions are renumbered
    // without holes.
    for (size_t i = 0; i < c.codigos.size(); ++i) esperado.emplace_back(c.codigos[i], static_cast<int>(i));
    EXPECT_EQ(t.CodigosPosicoes(), esperado) << c.nome;
  }
}

TEST(RotaTabelas, ParadaDescidaParaUmaPosicaoOcupadaFicaAntesDaQueAOcupa) {
  Tabelas t;
  // Rows written 1, 3, 2, 4: the stop table lists equal positions in that order.
  t.Parada(1, 0, -23500000, -46600000, "O");
  t.Parada(3, 2, -23520000, -46600000);
  t.Parada(2, 1, -23510000, -46600000);
  t.Parada(4, 3, -23530000, -46600000, "D");
  TelaTabelas tela;
  TRota rota(tela, t.paradas, 7.0 / 24, 19.0 / 24, 46000 + 8.0 / 24);
  // The route follows the positions, not the order in which the rows were written.
  ASSERT_EQ(rota.Parada(1).Codigo, 2);
  t.paradas.Localizar("CODIGO", {Valor(2)});
  t.paradas.Editar();
  // Stops 2 and 3 now share position 2. The table would list 3 first, yet the route must keep 2
  // ahead of it.
  t.paradas.DefinirValor("POSICAO", 2);
  t.paradas.Gravar();
  rota.Sincronizar(t.paradas, 7.0 / 24, 19.0 / 24, 46000 + 8.0 / 24);
  std::vector<int32_t> codigos;
  for (int i = 0; i < rota.Quantidade(); ++i) codigos.push_back(rota.Parada(i).Codigo);
  EXPECT_EQ(codigos, (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST(RotaTabelas, CalcularMelhorRotaGravaAsParadasNaTabelaDoPlanejador) {
  Tabelas t;
  QuatroParadas(t);
  t.Parada(8, 4, -23540000, -46600000, "DD");  // a moved rest stop the route no longer holds
  t.Parada(9, 5, -23550000, -46600000, "S");   // a row the route no longer holds
  TelaTabelas tela;
  TRota rota(tela, t.paradas, 7.0 / 24, 19.0 / 24, 46000 + 8.0 / 24);
  // The higher index goes first, so that removing stop 9 does not shift stop 8 away from index 4.
  rota.ExcluirParada(5);
  rota.ExcluirParada(4);
  Rotear(rota);
  rota.ReordenarParada(2, 1);  // stop 3 now follows stop 1
  rota.GravarNaTabelaParadas(t.paradas);
  // Stop 9 loses its row, while the "DD" row of stop 8 survives although the route does not hold
  // it, and it keeps position 4 behind the four stops of the route.
  EXPECT_EQ(t.CodigosPosicoes(), (std::vector<std::pair<int, int>>{{1, 0}, {3, 1}, {2, 2}, {4, 3}, {8, 4}}));
  t.paradas.Localizar("CODIGO", {Valor(2)});
  EXPECT_NEAR(t.paradas.ValorCampo("DATAHORA_CHEGADA").ComoDecimal(), rota.Parada(2).DataHoraChegada, 1e-9);
  EXPECT_EQ(t.paradas.ValorCampo("LATITUDE").ComoInteiro(), -23510000);
  EXPECT_EQ(t.instrucoes.QuantidadeRegistros(), 0);  // instructions are the saving's
}
