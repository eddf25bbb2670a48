// The garage entry and exit screen's tables through the client's own module against the real
// PonteCliente (demo seed plus a small fixture, loopback): the garage list built as the refresh
// builds it (a circle garage and an area garage made of its sector's area), the vehicles with the
// day's run, its start kept on the run and its finish from the run's last macro answer, and each
// vehicle's garage situation; another company's garage and sector never come.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "cliente/rastreamento/uEntradaSaidaGaragemRegra.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace cliente::rastreamento;

// Start and finish of the fixture's runs (millionths of a degree).
constexpr int32_t kCirculoLat = -23555000, kCirculoLon = -46670000;  // the circle garage's centre
constexpr int32_t kAreaLat = -23600000, kAreaLon = -46700000;        // inside the area garage's square
constexpr int32_t kForaLat = -23700000, kForaLon = -46800000;

class EntradaSaidaGaragemTabelas : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_garagem"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    // The garage category's type, a circle garage, an area garage (its reference far from its
    // sector's area, so only the area can hold a point) and another company's garage.
    Executar("UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO) VALUES (9004, 'OUTRA GARAGEM') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, CATEGORIA, APAGADO) "
        "VALUES (97101, 'GARAGEM TESTE', 1, 4, 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, CATEGORIA, APAGADO) "
        "VALUES (97102, 'GARAGEM OUTRA', 9004, 4, 'F') MATCHING (CODIGO)");
    const auto referencia = [&](int codigo, int empresa, int tipo, const char* nome, int32_t lat, int32_t lon) {
      Executar(fmt::format(
          "UPDATE OR INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, DESCRICAO, LATITUDE, "
          "LONGITUDE, RAIO, APAGADO) VALUES ({}, {}, {}, '{}', {}, {}, 150, 'F') MATCHING (CODIGO)",
          codigo, empresa, tipo, nome, lat, lon));
    };
    referencia(97101, 1, 97101, "GARAGEM TESTE CIRCULO", kCirculoLat, kCirculoLon);
    referencia(97102, 1, 97101, "GARAGEM TESTE AREA", kForaLat + 500000, kForaLon);
    referencia(97103, 9004, 97102, "GARAGEM DA OUTRA", kForaLat, kForaLon);
    Executar(
        "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
        "VALUES (97101, 1, 'MACRO GARAGEM TESTE', 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
        "VALUES (97102, 9004, 'MACRO DA OUTRA', 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) "
        "VALUES (97101, 97101, 20001, 'SETOR GARAGEM TESTE', 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) "
        "VALUES (97102, 97102, 20001, 'SETOR DA OUTRA', 'F') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (97101, 97101, 'PATIO TESTE') "
        "MATCHING (CODIGO)");
    const int32_t d = 1000;
    const int32_t cantos[][2] = {{kAreaLat - d, kAreaLon - d},
                                 {kAreaLat - d, kAreaLon + d},
                                 {kAreaLat + d, kAreaLon + d},
                                 {kAreaLat + d, kAreaLon - d}};
    for (int i = 0; i < 4; ++i)
      Executar(
          fmt::format("UPDATE OR INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) "
                      "VALUES ({}, 97101, {}, {}) MATCHING (CODIGO)",
                      97101 + i, cantos[i][0], cantos[i][1]));
    Executar(
        "UPDATE OR INSERT INTO REFERENCIAS_AREAS (CODIGO, CODIGOREFERENCIA, CODIGOSETOR, CODIGOMACROSETOR, APAGADO) "
        "VALUES (97101, 97102, 97101, 0, 'F') MATCHING (CODIGO)");
    // Today's runs of vehicles 41 to 45 (46 has none): start on the run, finish from the run's
    // last macro answer (an earlier answer of the run elsewhere).
    Executar("DELETE FROM SETORES_REALIZADOS WHERE CODIGOVEICULO BETWEEN 41 AND 46 AND DATA_EXECUCAO >= CURRENT_DATE");
    const struct {
      int Veiculo;
      int32_t LatIni, LonIni, LatFim, LonFim;
    } corridas[] = {{41, kForaLat, kForaLon, kForaLat, kForaLon},
                    {42, kCirculoLat, kCirculoLon, kCirculoLat, kCirculoLon},
                    {43, kForaLat, kForaLon, kCirculoLat, kCirculoLon},
                    {44, kCirculoLat, kCirculoLon, kForaLat, kForaLon},
                    {45, kAreaLat, kAreaLon, kForaLat, kForaLon}};
    for (const auto& c : corridas) {
      Executar(
          fmt::format("INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
                      "DATAHORA_INICIO, DATAHORA_FIM, LATITUDE, LONGITUDE) VALUES ({0}, 97101, {1}, {0}, "
                      "CAST(CURRENT_DATE AS TIMESTAMP), CAST(CURRENT_DATE AS TIMESTAMP) + 0.25, "
                      "CAST(CURRENT_DATE AS TIMESTAMP) + 0.5, {2}, {3})",
                      97000 + c.Veiculo, c.Veiculo, c.LatIni, c.LonIni));
      Executar(fmt::format(
          "UPDATE OR INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, "
          "CHAVE_ESTRANGEIRA) VALUES ({0}, {1}, CAST(CURRENT_DATE AS TIMESTAMP) + 0.3, 1, 1, '{2}') MATCHING (CODIGO)",
          970000 + c.Veiculo * 10, c.Veiculo, 97000 + c.Veiculo));
      Executar(
          fmt::format("UPDATE OR INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, "
                      "CHAVE_ESTRANGEIRA) VALUES ({0}, {1}, CAST(CURRENT_DATE AS TIMESTAMP) + 0.45, {3}, {4}, '{2}') "
                      "MATCHING (CODIGO)",
                      970001 + c.Veiculo * 10, c.Veiculo, 97000 + c.Veiculo, c.LatFim, c.LonFim));
    }
  }

  std::unique_ptr<tabelas::Tabela> Abrir(const std::string& nome,
                                         std::initializer_list<std::pair<const char*, tabelas::Valor>> p) {
    auto t = std::make_unique<tabelas::Tabela>(nome, dm->RemoteAdapterDB());
    for (const auto& [n, v] : p) t->DefinirParametro(n, v);
    t->Abrir();
    return t;
  }

  // Step 1 of the refresh: the garages, each with its area's polygon when it has one.
  TListaGaragem Garagens() {
    TListaGaragem l;
    // The company comes from the session, whatever the client sends.
    auto g = Abrir("EntradaSaidaGaragem.Garagens", {{"CODIGOEMPRESA", 9004}});
    for (g->Primeiro(); !g->Eof(); g->Proximo()) {
      auto garagem = std::make_unique<TGaragem>();
      garagem->Codigo = static_cast<int32_t>(g->ValorCampo("CODIGO").ComoInteiro());
      garagem->Nome = g->ValorCampo("DESCRICAO").ComoTexto();
      garagem->Latitude = static_cast<double>(g->ValorCampo("LATITUDE").ComoInteiro());
      garagem->Longitude = static_cast<double>(g->ValorCampo("LONGITUDE").ComoInteiro());
      garagem->Raio = static_cast<int32_t>(g->ValorCampo("RAIO").ComoInteiro());
      auto area = Abrir("EntradaSaidaGaragem.AreaGaragem", {{"CODIGOREFERENCIA", garagem->Codigo}});
      if (!area->Vazia() && area->ValorCampo("CODIGOSETOR").ComoInteiro() != 0) {
        auto setor = Abrir("EntradaSaidaGaragem.AreaSetor", {{"CODIGOSETOR", area->ValorCampo("CODIGOSETOR")}});
        for (setor->Primeiro(); !setor->Eof(); setor->Proximo()) {
          auto coordenadas =
              Abrir("EntradaSaidaGaragem.CoordenadasSetor", {{"CODIGOAREA", setor->ValorCampo("CODIGO")}});
          if (coordenadas->Vazia()) continue;
          garagem->Poligonos.Add(
              std::make_unique<cliente::web::GPolygon>(cliente::web::GArrayLatLng(*coordenadas), "{}"));
          garagem->Codigo = static_cast<int32_t>(setor->ValorCampo("CODIGOREFERENCIA").ComoInteiro());
          garagem->Nome = setor->ValorCampo("DESCRICAO").ComoTexto();
        }
      }
      l.Add(std::move(garagem));
    }
    return l;
  }
};
TESTE_CLI_COMPARTILHADA(EntradaSaidaGaragemTabelas);

TEST_F(EntradaSaidaGaragemTabelas, VeiculosDoDiaContraGaragensCircularEDeArea) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  const auto garagens = Garagens();
  std::map<int, std::string> nomes;
  for (const auto& g : garagens.Itens) nomes[g->Codigo] = g->Nome;
  EXPECT_EQ(nomes.count(97101), 1u);
  ASSERT_EQ(nomes.count(97102), 1u);
  EXPECT_EQ(nomes[97102], "PATIO TESTE");
  EXPECT_EQ(nomes.count(97103), 0u);
  // Only the session company's sectors, whatever the client sends.
  auto setores = Abrir("EntradaSaidaGaragem.Setores", {{"CODIGOEMPRESA", 9004}});
  EXPECT_TRUE(setores->Localizar("CODIGO", {97101}));
  EXPECT_FALSE(setores->Localizar("CODIGO", {97102}));

  auto veiculos = Abrir("EntradaSaidaGaragem.Veiculos", {{"CODIGOUSUARIO", 0}, {"DATA", plataforma::Agora()}});
  const struct {
    int Veiculo;
    bool Classificado, EmGaragem;
    const char *Garagem, *Incoformidade;
  } casos[] = {{41, true, false, "", "Inicio fora da garagem"},
               {42, true, true, "GARAGEM TESTE CIRCULO", "Fim dentro da garagem"},
               {43, true, false, "GARAGEM TESTE CIRCULO", "Inicio fora da garagem / Fim dentro da garagem"},
               {44, true, true, "GARAGEM TESTE CIRCULO", ""},
               {45, true, true, "PATIO TESTE", ""},
               {46, false, false, "", ""}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Veiculo);
    ASSERT_TRUE(veiculos->Localizar("CODIGO", {c.Veiculo}));
    const auto inteiro = [&](const char* campo) {
      return static_cast<int32_t>(veiculos->ValorCampo(campo).ComoInteiro());
    };
    const std::string setor =
        veiculos->ValorCampo("DESCRICAOSETOR").Nulo() ? "" : veiculos->ValorCampo("DESCRICAOSETOR").ComoTexto();
    if (c.Classificado) EXPECT_EQ(setor, "SETOR GARAGEM TESTE");
    const auto s = SituacaoGaragem(garagens, inteiro("LATITUDE_INI"), inteiro("LONGITUDE_INI"), inteiro("LATITUDE_FIM"),
                                   inteiro("LONGITUDE_FIM"), c.Classificado ? setor : std::string());
    ASSERT_EQ(s.has_value(), c.Classificado);
    if (!s) continue;
    EXPECT_EQ(s->EmGaragem, c.EmGaragem);
    EXPECT_EQ(s->NomeGaragem, c.Garagem);
    EXPECT_EQ(s->Incoformidade, c.Incoformidade);
  }
}

}  // namespace
