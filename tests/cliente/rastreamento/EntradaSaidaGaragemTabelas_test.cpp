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
#include "tests/cliente/rastreamento/fixture_garagem.h"

namespace {

using namespace cliente::rastreamento;

using namespace teste_garagem;

class EntradaSaidaGaragemTabelas : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_garagem"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    PrepararGaragens([this](const std::string& sql) { Executar(sql); });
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
    MontarGaragens(l, *g, dm->RemoteAdapterDB(), 9004);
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
