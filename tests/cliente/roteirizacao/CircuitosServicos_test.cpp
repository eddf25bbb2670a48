// The cut of a sector's services into one circuit per collaborator: sizes, types, the eight-minute
// deadline spread, and that the cut ends with every service either in a circuit or left out.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "cliente/roteirizacao/uCircuitosServicos.h"

using namespace cliente::roteirizacao::distribuicao;

namespace {

const double kLat = -23.55, kLng = -46.63;
const double kDia = 46338;  // 12/11/2026

// A point `norte` and `leste` metres from the sector's reference.
TServicoCircuito Servico(int id, double norte, double leste, const std::string& tipo, double prazo) {
  TServicoCircuito s;
  s.Id = id;
  s.Lat = kLat + norte / 111195.0;
  s.Lng = kLng + leste / (111195.0 * std::cos(kLat * M_PI / 180));
  s.LatInt = static_cast<int>(std::lround(s.Lat * 1e6));
  s.LngInt = static_cast<int>(std::lround(s.Lng * 1e6));
  s.Servico = tipo;
  s.DataHoraIndicador = prazo;
  return s;
}

TColaboradorCircuito Colaborador(const std::string& matricula, double norte, double leste, int qtde,
                                 std::vector<TTipoQtde> tipos) {
  const auto p = Servico(0, norte, leste, "", 0);
  return {matricula, p.Lat, p.Lng, qtde, std::move(tipos)};
}

struct Rastro {
  std::vector<std::string> Linhas;
  std::function<void(const std::string&)> Sink() {
    return [this](const std::string& l) { Linhas.push_back(l); };
  }
  bool Tem(const std::string& t) const {
    for (const auto& l : Linhas)
      if (l.find(t) != std::string::npos) return true;
    return false;
  }
};

// Every service once: in one circuit or left out.
void CadaServicoUmaVez(const TResultadoCircuitos& r, const std::vector<TServicoCircuito>& servicos) {
  std::multiset<int> vistos;
  for (const auto& c : r.Circuitos)
    for (const auto& s : c.Servicos) vistos.insert(s.Servico.Id);
  for (const auto& s : r.ForaDosCircuitos) vistos.insert(s.Id);
  std::multiset<int> todos;
  for (const auto& s : servicos) todos.insert(s.Id);
  EXPECT_EQ(vistos, todos);
}

TEST(CircuitosServicos, UmCircuitoPorColaborador) {
  // Three groups of four services 3 km apart, each group beside one collaborator; deadlines 30
  // minutes apart.
  std::vector<TServicoCircuito> servicos;
  for (int g = 0; g < 3; ++g)
    for (int i = 0; i < 4; ++i)
      servicos.push_back(Servico(10 * g + i, 3000.0 * g + 100 * i, 50 * i, "1", kDia + (4 * g + i + 16) / 48.0));
  std::vector<TColaboradorCircuito> cols = {Colaborador("M1", 0, 0, 4, {{"1", 4}}),
                                            Colaborador("M2", 3000, 0, 4, {{"1", 4}}),
                                            Colaborador("M3", 6000, 0, 4, {{"1", 4}})};
  Rastro rastro;
  const auto r = MontarCircuitos(servicos, 1, "S01", cols, rastro.Sink());
  ASSERT_EQ(r.Circuitos.size(), 3u);
  EXPECT_TRUE(r.ForaDosCircuitos.empty());
  CadaServicoUmaVez(r, servicos);
  for (int g = 0; g < 3; ++g) {
    SCOPED_TRACE(g);
    const auto& c = r.Circuitos[g];
    EXPECT_EQ(c.Matricula, cols[g].Matricula);
    EXPECT_EQ(c.NrClientes, 4);
    EXPECT_EQ(c.CodigoArea, 1);
    EXPECT_EQ(c.Area, "S01");
    EXPECT_EQ(c.Cliente, c.Servicos.front().Servico.Id);
    double soma = 0;
    for (const auto& s : c.Servicos) {
      EXPECT_EQ(s.Servico.Id / 10, g) << "a service of another group";
      soma += s.Distancia;
    }
    EXPECT_NEAR(c.Distancia, soma / 1000, 1e-9);
  }
}

TEST(CircuitosServicos, TiposEPrazos) {
  const struct {
    const char* Caso;
    std::vector<TServicoCircuito> Servicos;
    std::vector<TColaboradorCircuito> Colaboradores;
    std::vector<std::vector<int>> Esperados;  // service ids per circuit, in circuit order
  } casos[] = {
      {"each its own types",
       {Servico(1, 0, 10, "1", kDia + 0.4), Servico(2, 0, 20, "2", kDia + 0.5), Servico(3, 0, 30, "1", kDia + 0.6),
        Servico(4, 0, 40, "2", kDia + 0.7)},
       {Colaborador("A", 0, 0, 2, {{"1", 2}}), Colaborador("B", 0, 0, 2, {{"2", 2}})},
       {{1, 3}, {2, 4}}},
      // 2 shares 1's deadline but 3 minutes later: A leaves it; B, the last, takes it.
      {"eight-minute spread",
       {Servico(1, 0, 10, "1", kDia + 0.4), Servico(2, 0, 20, "1", kDia + 0.4 + 3.0 / 1440),
        Servico(3, 0, 30, "1", kDia + 0.6), Servico(4, 0, 40, "1", kDia + 0.7)},
       {Colaborador("A", 0, 0, 2, {{"1", 2}}), Colaborador("B", 0, 0, 2, {{"1", 2}})},
       {{1, 3}, {2, 4}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Caso);
    auto cols = c.Colaboradores;
    const auto r = MontarCircuitos(c.Servicos, 1, "S01", cols);
    CadaServicoUmaVez(r, c.Servicos);
    ASSERT_EQ(r.Circuitos.size(), c.Esperados.size());
    for (size_t i = 0; i < c.Esperados.size(); ++i) {
      std::vector<int> ids;
      for (const auto& s : r.Circuitos[i].Servicos) ids.push_back(s.Servico.Id);
      EXPECT_EQ(ids, c.Esperados[i]) << i;
    }
  }
}

// 40 orders sharing one deadline over three collaborators. Without a deadline (the day's
// 23:59:59) there is nothing to spread: the three circuits take them all. Sharing a real one,
// only the last collaborator may put two of them together, so the others' circuits never grow:
// the cut must still end, every service accounted for and the ones left out traced.
TEST(CircuitosServicos, MesmoPrazoParaTodos) {
  const struct {
    const char* Caso;
    double Prazo;
    bool Todos;
  } casos[] = {{"no deadline, all 23:59:59", kDia + 86399.0 / 86400, true}, {"all at 12:00", kDia + 0.5, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Caso);
    std::vector<TServicoCircuito> servicos;
    for (int i = 0; i < 40; ++i) servicos.push_back(Servico(i + 1, 100.0 * (i % 8), 100.0 * (i / 8), "1", c.Prazo));
    std::vector<TColaboradorCircuito> cols = {Colaborador("A", 0, 0, 13, {{"1", 13}}),
                                              Colaborador("B", 400, 0, 13, {{"1", 13}}),
                                              Colaborador("C", 700, 400, 14, {{"1", 14}})};
    Rastro rastro;
    const auto r = MontarCircuitos(servicos, 3, "S03", cols, rastro.Sink());
    CadaServicoUmaVez(r, servicos);
    if (c.Todos) {
      EXPECT_TRUE(r.ForaDosCircuitos.empty());
      ASSERT_EQ(r.Circuitos.size(), 3u);
      EXPECT_EQ(r.Circuitos[0].Servicos.size(), 13u);
      EXPECT_EQ(r.Circuitos[1].Servicos.size(), 13u);
      EXPECT_EQ(r.Circuitos[2].Servicos.size(), 14u);
    } else {
      EXPECT_FALSE(r.ForaDosCircuitos.empty());
      EXPECT_TRUE(rastro.Tem("ficaram fora dos circuitos"));
    }
  }
}

TEST(CircuitosServicos, SemServicosOuSemColaboradores) {
  std::vector<TColaboradorCircuito> nenhum, um = {Colaborador("A", 0, 0, 2, {{"1", 2}})};
  EXPECT_EQ(MontarCircuitos({}, 1, "S01", um).Mensagem, "Não há clientes na área \"S01\"");
  EXPECT_EQ(MontarCircuitos({Servico(1, 0, 0, "1", kDia)}, 1, "S01", nenhum).Mensagem,
            "Não há colaboradores na área: S01");
}

}  // namespace
