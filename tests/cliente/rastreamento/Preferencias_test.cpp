// The company preferences the tracking screens read ("Empresa.Preferencias") through the client's
// own module against the real PonteCliente (demo seed, loopback): the operation's default city
// and country beside the company's, never those of another company's operation, and the automatic
// street names on by default.
#include <gtest/gtest.h>

#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

class PreferenciasEmpresa : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_preferencias"; }
  bool PonteCompartilhada() const override { return true; }
  void PrepararBanco() override {
    Executar("UPDATE EMPRESAS SET CIDADE_PADRAO = 4106902, CODIGOPAIS = 1058 WHERE CODIGO = 1");
    Executar("UPDATE OPERACOES SET CIDADE_PADRAO = 3550308, CODIGOPAIS = 1059 WHERE CODIGO = 2");
    Executar(
        "UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO) VALUES (9003, 'OUTRA PREFERENCIAS') MATCHING (CODIGO)");
    Executar(
        "UPDATE OR INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, CIDADE_PADRAO, CODIGOPAIS) "
        "VALUES (9503, 'OPERACAO DA OUTRA', 9003, 3304557, 1060) MATCHING (CODIGO)");
  }
};
TESTE_CLI_COMPARTILHADA(PreferenciasEmpresa);

TEST_F(PreferenciasEmpresa, CidadeEPaisDaOperacaoSoDaPropriaEmpresa) {
  ASSERT_TRUE(EntrarComo("OPERADOR"));
  struct Caso {
    int operacao;
    int64_t cidadeOperacao, paisOperacao;
  };
  const Caso casos[] = {{2, 3550308, 1059}, {0, 0, 0}, {9503, 0, 0}};
  for (const Caso& c : casos) {
    tabelas::Tabela t("Empresa.Preferencias", dm->RemoteAdapterDB());
    // The company comes from the session, whatever the client sends.
    t.DefinirParametro("CODIGOEMPRESA", 9003);
    t.DefinirParametro("CODIGO_OPERACAO", c.operacao);
    t.Abrir();
    ASSERT_FALSE(t.Vazia()) << c.operacao;
    EXPECT_EQ(t.ValorCampo("CIDADE_PADRAO").ComoInteiro(), 4106902) << c.operacao;
    EXPECT_EQ(t.ValorCampo("CODIGOPAIS").ComoInteiro(), 1058) << c.operacao;
    EXPECT_EQ(t.ValorCampo("CIDADE_PADRAO_OPERACAO").ComoInteiro(), c.cidadeOperacao) << c.operacao;
    EXPECT_EQ(t.ValorCampo("CODIGOPAIS_OPERACAO").ComoInteiro(), c.paisOperacao) << c.operacao;
    EXPECT_EQ(t.ValorCampo("GEOCODE_AUTOMATICO").ComoTexto(), "T") << c.operacao;
  }
}

}  // namespace
