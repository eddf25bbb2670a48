// The road-show file and its import's matching, without the screen: the columns as the file
// writes them, times, plates without their hyphen, the itinerary per plate, positions, one
// divergence per plate or key, and lines that cannot be read.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>

#include "cliente/roteirizacao/uArquivoRoadShow.h"

namespace {

using namespace cliente::roteirizacao;

// key (9), position (2), plate (7), a blank, start and end as HHMM.
std::string Linha(const std::string& chave, int posicao, const std::string& placa, const char* inicio = "0800",
                  const char* termino = "0930") {
  return fmt::format("{:<9}{:02}{:<7} {}{}", chave, posicao, placa, inicio, termino);
}

// Vehicles registered with their plates as the registry writes them; the matching table holds
// them without the hyphen.
struct Cadastro {
  std::map<std::string, int> veiculos{{PlacaSemHifen("ABC-1234"), 12}, {PlacaSemHifen("XYZ9876"), 45}};
  std::map<std::string, TPontoRoadShow> pontos{{"000123456", {501, false, "MERCADO A"}},
                                               {"000000777", {9, true, "DEPOSITO"}},
                                               {"000000888", {502, false, "PADARIA B"}}};
  TResultadoRoadShow Importar(const std::vector<std::string>& linhas) {
    return ImportarRoadShow(
        linhas, [&](const std::string& p) { return veiculos.count(p) ? veiculos[p] : -1; },
        [&](const std::string& k) -> const TPontoRoadShow* {
          const auto i = pontos.find(k);
          return i == pontos.end() ? nullptr : &i->second;
        });
  }
};

TEST(ArquivoRoadShow, ColunasHorasEPlacas) {
  const TLinhaRoadShow l = LerLinhaRoadShow("00012345603ABC1234 08000930", 1);
  EXPECT_EQ(l.Chave, "000123456");
  EXPECT_EQ(l.Posicao, 3);
  EXPECT_EQ(l.Placa, "ABC1234");
  EXPECT_DOUBLE_EQ(l.Inicio * 1440, 8 * 60);
  EXPECT_DOUBLE_EQ(l.Termino * 1440, 9 * 60 + 30);
  EXPECT_EQ(PlacaSemHifen("ABC-1234"), "ABC1234");
  EXPECT_EQ(PlacaSemHifen("AB-12-34"), "AB12-34");
  // 22:00 to 02:00 ends the next day; 08:00 to 09:30 the same day.
  EXPECT_DOUBLE_EQ(TerminoItinerario(100, 22 / 24.0, 2 / 24.0), 101 + 2 / 24.0);
  EXPECT_DOUBLE_EQ(TerminoItinerario(100, 8 / 24.0, 9.5 / 24.0), 100 + 9.5 / 24.0);
  // Windows-1252, CR LF or LF, the last line without its end.
  EXPECT_EQ(LinhasRoadShow("A\r\nJos\xe9\nC"), (std::vector<std::string>{"A", "José", "C"}));
}

TEST(ArquivoRoadShow, LinhasQueNaoSeLeem) {
  struct Caso {
    const char* linha;
    const char* trecho;  // what the message names
  };
  const Caso casos[] = {
      {"ABC", "3 caracteres"},
      {"000123456XXABC1234 08000930", "posição \"XX\""},
      {"00012345603ABC1234 08x00930", "início"},
      {"00012345603ABC1234 08002560", "término \"2560\""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.linha);
    Cadastro k;
    const auto r = k.Importar({Linha("000123456", 1, "ABC1234"), c.linha, Linha("000000888", 2, "ABC1234")});
    EXPECT_EQ(r.LinhaErro, 2);
    EXPECT_NE(r.Erro.find("Linha 2"), std::string::npos) << r.Erro;
    EXPECT_NE(r.Erro.find(c.trecho), std::string::npos) << r.Erro;
    // What came before is kept; nothing after it.
    EXPECT_EQ(r.Linhas, 2);
    EXPECT_EQ(r.Paradas, 1);
  }
}

TEST(ArquivoRoadShow, ItinerariosParadasEDivergencias) {
  struct Caso {
    const char* nome;
    std::vector<std::string> linhas;
    std::vector<std::pair<std::string, std::vector<int>>> itinerarios;  // plate, stop positions
    std::vector<std::string> divergencias;
    int paradas;
  };
  std::vector<std::string> vinte;
  for (int i = 0; i < 20; ++i) vinte.push_back(Linha("000123456", 1, "NAO0001"));
  std::vector<std::string> cem;
  for (int i = 0; i < 100; ++i) cem.push_back(Linha(fmt::format("{:09}", i), i % 99, "ABC1234"));
  const Caso casos[] = {
      {"a vehicle registered ABC-1234", {Linha("000123456", 3, "ABC1234")}, {{"ABC1234", {3}}}, {}, 1},
      {"the same position twice",
       {Linha("000123456", 3, "ABC1234"), Linha("000000888", 3, "ABC1234")},
       {{"ABC1234", {3, 4}}},
       {},
       2},
      {"the same customer twice is one stop",
       {Linha("000123456", 1, "ABC1234"), Linha("000123456", 2, "ABC1234")},
       {{"ABC1234", {1}}},
       {},
       1},
      {"a new plate, a new itinerary",
       {Linha("000123456", 1, "ABC1234"), Linha("000000777", 1, "XYZ9876"), Linha("000000888", 2, "XYZ9876")},
       {{"ABC1234", {1}}, {"XYZ9876", {1, 2}}},
       {},
       3},
      {"one unknown plate on 20 lines", vinte, {}, {"NAO0001"}, 0},
      {"an unknown plate and an unknown key", {Linha("999999999", 1, "NAO0001")}, {}, {"NAO0001", "999999999"}, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Cadastro k;
    const auto r = k.Importar(c.linhas);
    EXPECT_EQ(r.Linhas, static_cast<int>(c.linhas.size()));
    EXPECT_EQ(r.Paradas, c.paradas);
    EXPECT_TRUE(r.Erro.empty()) << r.Erro;
    std::vector<std::pair<std::string, std::vector<int>>> itinerarios;
    for (const auto& i : r.Itinerarios) {
      std::vector<int> posicoes;
      for (const auto& s : i.Paradas) posicoes.push_back(s.Posicao);
      itinerarios.emplace_back(i.Placa, posicoes);
    }
    EXPECT_EQ(itinerarios, c.itinerarios);
    std::vector<std::string> divergencias;
    for (const auto& d : r.Divergencias) divergencias.push_back(d.Codigo);
    EXPECT_EQ(divergencias, c.divergencias);
  }
  // A stop: its point, its window and its stay.
  Cadastro k;
  const auto r = k.Importar({Linha("000000777", 3, "ABC1234")});
  ASSERT_EQ(r.Itinerarios.size(), 1u);
  EXPECT_EQ(r.Itinerarios[0].CodigoVeiculo, 12);
  const auto& s = r.Itinerarios[0].Paradas.at(0);
  EXPECT_EQ(s.Codigo, 9);
  EXPECT_TRUE(s.Referencia);
  EXPECT_EQ(s.Descricao, "DEPOSITO");
  EXPECT_DOUBLE_EQ(s.Permanencia * 1440, 90);
  // A file of 100 lines is 100 lines read.
  Cadastro todos;
  for (int i = 0; i < 100; ++i) todos.pontos[fmt::format("{:09}", i)] = {1000 + i, false, "C"};
  const auto grande = todos.Importar(cem);
  EXPECT_EQ(grande.Linhas, 100);
  EXPECT_EQ(grande.Paradas, 100);
  const auto& dv = k.Importar({Linha("000000777", 1, "NAO0001")}).Divergencias;
  ASSERT_EQ(dv.size(), 1u);
  EXPECT_EQ(dv[0].Descricao, "Veículo Não Encontrado");
}

}  // namespace
