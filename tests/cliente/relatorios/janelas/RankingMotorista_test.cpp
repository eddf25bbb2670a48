// The driver ranking's score and print: each driver scored from his own excess events through the
// shared score, ranked highest first with equal scores in the answer's order, the "Top" and zero
// rules, and the places of a ranking longer than a page running on across pages.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <string>
#include <vector>

#include "cliente/relatorios/estatisticos/uRankingMotorista.h"
#include "cliente/relatorios/estatisticos/unRelatorioRankingMotorista.h"
#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "contrato/ServidorDataBase_Intf.h"

namespace {

namespace sdb = ServidorDataBase_Intf;
using cliente::TMontagemRanking;

constexpr double kHora = 1.0 / 24;
constexpr double kDia = 46152;

struct TEvento {
  const char* id;
  double horas;
  double percentual = 0;
  int peso = 0;
};

void Motorista(sdb::ListaEstatisticos& r, const std::string& nome, const std::vector<TEvento>& eventos) {
  auto& e = r.Add();
  e.Motorista = nome;
  auto& d = e.GetEstatisticos().Add();
  for (const TEvento& ev : eventos) {
    auto& x = d.GetEventos().Add();
    x.Identificador = ev.id;
    x.Descricao = std::string("Evento ") + ev.id;
    x.TempoTotal = ev.horas * kHora;
    x.Total = 1;
    x.Percentual = ev.percentual;
    x.Peso = ev.peso;
  }
}

// 10 h analysed, `dentro` hours inside the green band, and the given excess events.
std::vector<TEvento> Faixa(double dentro, std::vector<TEvento> excessos = {}) {
  std::vector<TEvento> v{{"46", 10}, {"48", dentro}};
  v.insert(v.end(), excessos.begin(), excessos.end());
  return v;
}

double Pontuacao(TMontagemRanking& m, const std::string& motorista) {
  auto& t = m.cdsEstatisticos;
  for (t.Primeiro(); !t.Eof(); t.Proximo())
    if (t.ValorCampo("MOTORISTA").ComoTexto() == motorista) return t.ValorCampo("PONTUACAO").ComoDecimal();
  ADD_FAILURE() << "no row for " << motorista;
  return -1;
}

TEST(RankingMotorista, PontuacaoDeCadaMotorista) {
  struct TCaso {
    const char* nome;
    std::vector<TEvento> eventos;
    double pontos;
  } casos[] = {
      // 10 % of 10 h allowed (1 h), 1 h 30 registered, weight 2: 30 min exceeded, discount 10.
      {"excede meia hora", Faixa(8, {{"40", 1.5, 10, 2}}), 70},
      {"dentro do permitido", Faixa(8, {{"40", 0.75, 10, 2}}), 80},
      {"descontos abaixo de zero", Faixa(8, {{"40", 3, 0, 1}, {"42", 6, 0, 1}}), 0},
      // Discounts of exactly the efficiency: the score reached 0 and stays there.
      {"descontos chegam a zero", Faixa(8, {{"40", 3, 0, 1}, {"42", 5, 0, 1}}), 0},
      {"sem tempo analisado", {{"48", 8}, {"40", 3, 0, 1}}, 0},
      {"eventos sem efeito", Faixa(8, {{"14", 3, 0, 5}, {"28", 3, 0, 5}, {"30", 3, 0, 5}, {"20", 3, 0, 5}}), 80},
      {"sem eventos", {}, 0},
  };
  sdb::ListaEstatisticos r;
  for (const auto& c : casos) Motorista(r, c.nome, c.eventos);
  TMontagemRanking m;
  ASSERT_TRUE(m.MontarRanking(r, kDia, kDia + 1));
  ASSERT_EQ(m.cdsEstatisticos.QuantidadeRegistros(), static_cast<int>(std::size(casos)));
  for (const auto& c : casos) EXPECT_NEAR(Pontuacao(m, c.nome), c.pontos, 1e-9) << c.nome;
  // Each driver's excess rows are his own: the two excesses of the third driver alone.
  int linhas = 0;
  auto& x = m.cdsExcessos;
  for (x.Primeiro(); !x.Eof(); x.Proximo())
    if (x.ValorCampo("PK").ComoInteiro() == 2) ++linhas;
  EXPECT_EQ(linhas, 2);
  // The driver without events keeps a single blank excess row.
  linhas = 0;
  for (x.Primeiro(); !x.Eof(); x.Proximo())
    if (x.ValorCampo("PK").ComoInteiro() == 6) ++linhas;
  EXPECT_EQ(linhas, 1);
}

TEST(RankingMotorista, OrdemPorPontuacaoEmpatesNaOrdemDaResposta) {
  sdb::ListaEstatisticos r;
  const std::vector<std::pair<std::string, double>> dentro{{"A", 9}, {"B", 0}, {"C", 7}, {"D", 5}, {"E", 7}, {"F", 4}};
  for (const auto& [nome, horas] : dentro) Motorista(r, nome, Faixa(horas));
  TMontagemRanking m;
  ASSERT_TRUE(m.MontarRanking(r, kDia, kDia + 1));
  std::vector<std::string> ordem;
  std::vector<int> posicoes;
  auto& t = m.cdsEstatisticos;
  for (t.Primeiro(); !t.Eof(); t.Proximo()) {
    ordem.push_back(t.ValorCampo("MOTORISTA").ComoTexto());
    posicoes.push_back(static_cast<int>(t.ValorCampo("POSICAO").ComoInteiro()));
  }
  EXPECT_EQ(ordem, (std::vector<std::string>{"A", "C", "E", "D", "F", "B"}));
  EXPECT_EQ(posicoes, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(RankingMotorista, TopEZerados) {
  struct TCaso {
    int posicao;
    double pontos;
    int top;
    bool zerados;
    bool impressa;
  } casos[] = {
      {1, 90, 3, true, true},  {3, 50, 3, true, true},    {4, 40, 3, true, false},   {8, 0, 10, false, true},
      {8, 0, 10, true, false}, {7, 0.01, 10, true, true}, {11, 5, 10, false, false},
  };
  for (const auto& c : casos)
    EXPECT_EQ(TMontagemRanking::Impressa(c.posicao, c.pontos, c.top, c.zerados), c.impressa)
        << c.posicao << " " << c.pontos << " top " << c.top << " zerados " << c.zerados;
  EXPECT_EQ(TMontagemRanking::TextoPontuacao(7.5), "7,50");
  EXPECT_EQ(TMontagemRanking::TextoPontuacao(0), "0,00");
}

// The places printed on each page (the place column's texts), in print order.
std::vector<std::vector<int>> Posicoes(cliente::TRelatorioBandas& rel) {
  std::vector<std::vector<int>> paginas;
  const QRegularExpression numero("^\\d+$");
  const int n = rel.Paginas();
  for (int p = 1; p <= n; ++p) {
    std::vector<int> v;
    for (const auto& t : rel.Textos(p))
      if (std::abs(t.Retangulo.width() - 12) < 0.01 && numero.match(t.Texto).hasMatch()) v.push_back(t.Texto.toInt());
    std::sort(v.begin(), v.end());
    paginas.push_back(v);
  }
  return paginas;
}

TEST(RankingMotorista, PosicoesSeguemEntrePaginas) {
  // 150 drivers with falling scores, "Top" 200: two pages, the second goes on from the first.
  sdb::ListaEstatisticos r;
  for (int i = 1; i <= 150; ++i) Motorista(r, "MOT" + std::to_string(i), Faixa(10 - i / 20.0));
  TMontagemRanking m;
  ASSERT_TRUE(m.MontarRanking(r, kDia, kDia + 1));
  auto rel =
      cliente::TfrmRelatorioRankingMotorista::ModeloRanking(m, 200, true, "10/05/2026 0:00", "11/05/2026 00:00:00");
  const auto paginas = Posicoes(*rel);
  ASSERT_EQ(paginas.size(), 2u);
  ASSERT_FALSE(paginas[0].empty());
  ASSERT_FALSE(paginas[1].empty());
  EXPECT_EQ(paginas[0].front(), 1);
  EXPECT_EQ(paginas[1].front(), paginas[0].back() + 1);
  EXPECT_EQ(paginas[1].back(), 150);
  EXPECT_EQ(paginas[0].size() + paginas[1].size(), 150u);

  // "Top" 10 of twelve, five at zero: ten rows with three "0,00", seven leaving the zeros out.
  sdb::ListaEstatisticos doze;
  for (int i = 1; i <= 12; ++i) Motorista(doze, "Z" + std::to_string(i), Faixa(i <= 7 ? 10 - i / 2.0 : 0));
  ASSERT_TRUE(m.MontarRanking(doze, kDia, kDia + 1));
  for (const auto& [zerados, linhas, zeros] : {std::tuple{false, 10, 3}, std::tuple{true, 7, 0}}) {
    auto top = cliente::TfrmRelatorioRankingMotorista::ModeloRanking(m, 10, zerados, "", "");
    ASSERT_EQ(top->Paginas(), 1);
    int n = 0, z = 0;
    for (const auto& t : top->Textos(1)) {
      if (t.Texto.startsWith("Z")) ++n;
      if (t.Texto == "0,00") ++z;
    }
    EXPECT_EQ(n, linhas) << zerados;
    EXPECT_EQ(z, zeros) << zerados;
  }
}

}  // namespace
