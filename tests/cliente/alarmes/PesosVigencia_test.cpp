// The weights with their validity on a local table shaped as "OperacoesAlarmes.AlarmePesoVigente":
// a new weight closes the open one before it, replaces the one of its own day only when the user
// agrees, and either deactivates the later ones or fits between them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cliente/alarmes/regras/uPesosVigencia.h"
#include "plataforma/base/datahora.h"

namespace {

using namespace cliente::alarmes;
using tabelas::DefCampo;
using tabelas::TipoCampo;
using tabelas::Valor;

double Data(int a, int m, int d) { return plataforma::CodificarData(a, m, d); }

// Each test gets its own fixture, so the table and the log of texts start empty. The answers to
// the prompts are fixed beforehand, and every text shown goes to `perguntas`, where a test can
// check both what was asked and that nothing else was.
class PesosVigencia : public ::testing::Test {
protected:
  // Also called by hand between the cases of a loop, which counts on `CriarLocal` leaving no rows
  // from the case before.
  void SetUp() override {
    const auto campo = [](const char* nome, TipoCampo tipo) {
      DefCampo c;
      c.Nome = nome;
      c.Tipo = tipo;
      c.Chave = c.Nome == "CODIGO";
      return c;
    };
    t.CriarLocal({campo("CODIGO", TipoCampo::Inteiro), campo("CODIGOEVENTO", TipoCampo::Inteiro),
                  campo("DATA_CADASTRO", TipoCampo::DataHora), campo("DATA_VIGENCIA", TipoCampo::DataHora),
                  campo("DATA_FIM", TipoCampo::DataHora), campo("PESO", TipoCampo::Inteiro),
                  campo("ATIVO", TipoCampo::Texto), campo("PERMITIDO", TipoCampo::Decimal)});
  }
  // Event 7 is the one the tests pass to `AdicionarPeso`. Without `fim`, DATA_FIM is not set and
  // the row counts as open, which `Linhas` prints as "aberto".
  void Linha(int codigo, double vigencia, std::optional<double> fim, int peso, const char* ativo = "T") {
    t.Acrescentar();
    t.DefinirValor("CODIGO", Valor(codigo));
    t.DefinirValor("CODIGOEVENTO", Valor(7));
    t.DefinirValor("DATA_VIGENCIA", Valor(vigencia));
    if (fim) t.DefinirValor("DATA_FIM", Valor(*fim));
    t.DefinirValor("PESO", Valor(peso));
    t.DefinirValor("ATIVO", Valor(ativo));
    t.Gravar();
  }
  // Every row (filter off), newest validity first: "peso:ativo:vigência-fim".
  std::vector<std::string> Linhas() {
    // `AdicionarPeso` leaves the table filtered, so the filter is lifted to read the inactive rows
    // too and then put back as found. The sort order set below is not put back.
    const bool filtrado = t.Filtrado();
    t.DefinirFiltrado(false);
    // ATIVO breaks ties between rows of the same day: "F" sorts before "T", so a replaced weight
    // comes just before the one that took its place.
    t.OrdenarPor({{.Campo = "DATA_VIGENCIA", .Descendente = true}, {.Campo = "ATIVO"}});
    std::vector<std::string> r;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      const Valor& fim = t.ValorCampo("DATA_FIM");
      r.push_back(std::to_string(t.ValorCampo("PESO").ComoInteiro()) + ":" + t.ValorCampo("ATIVO").ComoTexto() + ":" +
                  plataforma::FormatarDataHora("yyyy-mm-dd", t.ValorCampo("DATA_VIGENCIA").ComoDecimal()) + "-" +
                  (fim.Nulo() ? std::string("aberto") : plataforma::FormatarDataHora("yyyy-mm-dd", fim.ComoDecimal())));
    }
    t.DefinirFiltrado(filtrado);
    return r;
  }
  // The callbacks write to the fixture through `this`, so they must not outlive it; the answers
  // are captured by value because the parameters end with this call.
  TPerguntasPeso Respostas(bool dia, TRespostaPosteriores posteriores) {
    TPerguntasPeso p;
    p.SubstituirDia = [this, dia](const std::string& texto) {
      perguntas.push_back(texto);
      return dia;
    };
    p.SubstituirPosteriores = [this, posteriores](const std::string& texto) {
      perguntas.push_back(texto);
      return posteriores;
    };
    p.Mensagem = [this](const std::string& texto) { perguntas.push_back(texto); };
    return p;
  }

  tabelas::Tabela t;
  std::vector<std::string> perguntas;
};

TEST_F(PesosVigencia, NovoPesoFechaOAbertoAnterior) {
  Linha(1, Data(2024, 1, 1), std::nullopt, 2);
  ASSERT_TRUE(AdicionarPeso(t, 7, Data(2024, 3, 1) + 0.5, Data(2024, 3, 1) + 0.5, "3", "5",
                            Respostas(true, TRespostaPosteriores::Sim)));
  // The existing row starts on another day and none starts later, so there is nothing to ask.
  EXPECT_TRUE(perguntas.empty());
  EXPECT_EQ(Linhas(), (std::vector<std::string>{"3:T:2024-03-01-aberto", "2:T:2024-01-01-2024-03-01"}));
  EXPECT_TRUE(t.Filtrado());
}

TEST_F(PesosVigencia, MesmoDiaSoComConcordancia) {
  Linha(1, Data(2024, 3, 1), std::nullopt, 2);
  EXPECT_FALSE(
      AdicionarPeso(t, 7, Data(2024, 3, 1), Data(2024, 3, 1), "3", "5", Respostas(false, TRespostaPosteriores::Sim)));
  EXPECT_EQ(perguntas, std::vector<std::string>{" O peso já existe para o dia .01/03/2024\r\rDeseja substituir ?"});
  EXPECT_EQ(Linhas(), std::vector<std::string>{"2:T:2024-03-01-aberto"});
  // Same table as the refused attempt, which left it unchanged. The replaced weight is not
  // deleted: it stays as "F", closed on the day it began.
  ASSERT_TRUE(
      AdicionarPeso(t, 7, Data(2024, 3, 1), Data(2024, 3, 1), "3", "5", Respostas(true, TRespostaPosteriores::Sim)));
  EXPECT_EQ(Linhas(), (std::vector<std::string>{"2:F:2024-03-01-2024-03-01", "3:T:2024-03-01-aberto"}));
}

TEST_F(PesosVigencia, PesosPosterioresDesativadosOuMantidos) {
  struct Caso {
    TRespostaPosteriores resposta;
    bool adicionou;
    std::vector<std::string> linhas;
  };
  // From weight 2 (January to June) and weight 5 (June on), adding 4 in March. With `Nao`, 4 ends
  // on 1 June where 5 begins, and the end of 2 moves back from 1 June to 1 March. With `Cancelar`
  // both rows stay as they were.
  const Caso casos[] = {
      {TRespostaPosteriores::Sim,
       true,
       {"5:F:2024-06-01-2024-03-01", "4:T:2024-03-01-aberto", "2:T:2024-01-01-2024-06-01"}},
      {TRespostaPosteriores::Nao,
       true,
       {"5:T:2024-06-01-aberto", "4:T:2024-03-01-2024-06-01", "2:T:2024-01-01-2024-03-01"}},
      {TRespostaPosteriores::Cancelar, false, {"5:T:2024-06-01-aberto", "2:T:2024-01-01-2024-06-01"}},
  };
  for (const auto& c : casos) {
    // gtest runs `SetUp` once per test, not per case, and it does not touch `perguntas`, hence the
    // clear that follows.
    SetUp();
    perguntas.clear();
    Linha(1, Data(2024, 1, 1), Data(2024, 6, 1), 2);
    Linha(2, Data(2024, 6, 1), std::nullopt, 5);
    t.OrdenarPor("DATA_VIGENCIA", true);
    EXPECT_EQ(AdicionarPeso(t, 7, Data(2024, 3, 1), Data(2024, 3, 1), "4", "0", Respostas(true, c.resposta)),
              c.adicionou);
    // No row begins on 1 March, so the question about the same day is not asked and the only text
    // is the one about later weights. The assertion also guards the index below.
    ASSERT_EQ(perguntas.size(), 1u);
    EXPECT_NE(perguntas[0].find("Sim - Substitui todas as datas posteriores a 01/03/2024"), std::string::npos);
    EXPECT_EQ(Linhas(), c.linhas) << static_cast<int>(c.resposta);
  }
}

TEST_F(PesosVigencia, PesoInvalidoRecusado) {
  for (const char* peso : {"", "-1"}) {
    perguntas.clear();
    EXPECT_FALSE(
        AdicionarPeso(t, 7, Data(2024, 3, 1), Data(2024, 3, 1), peso, "0", Respostas(true, TRespostaPosteriores::Sim)));
    // Comparing the whole log shows that the refusal gives one message and asks neither question.
    EXPECT_EQ(perguntas, std::vector<std::string>{"Informe um valor válido !"}) << peso;
  }
  EXPECT_TRUE(Linhas().empty());
}

}  // namespace
