// The fleet release panel's tables through the client's own module against the real PonteCliente
// (demo seed, loopback): the agenda waiting for a truck is the user's sectors scheduled for the
// weekday asked and not run today, disjoint from today's openings; a weekday flag is a value,
// never text of the statement.
#include <gtest/gtest.h>

#include <QDate>

#include <cmath>
#include <set>
#include <string>

#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

const char* const kDias[] = {"SEGUNDA", "TERCA", "QUARTA", "QUINTA", "SEXTA", "SABADO", "DOMINGO"};

class PainelAberturaTabelas : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_painel_abertura"; }
  bool PonteCompartilhada() const override { return true; }

  // The pending agenda with the given flag for today's weekday (the others "F").
  std::set<int64_t> Pendentes(const std::string& flagHoje) {
    tabelas::Tabela t("PainelAbertura.SetoresPendentes", dm->RemoteAdapterDB());
    const int hoje = QDate::currentDate().dayOfWeek() - 1;
    for (int i = 0; i < 7; ++i) t.DefinirParametro(kDias[i], i == hoje ? flagHoje : std::string("F"));
    t.Abrir();
    std::set<int64_t> r;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
      EXPECT_EQ(t.ValorCampo(kDias[hoje]).ComoTexto(), "T");
      r.insert(t.ValorCampo("CODIGOSETOR").ComoInteiro());
    }
    return r;
  }
};
TESTE_CLI_COMPARTILHADA(PainelAberturaTabelas);

TEST_F(PainelAberturaTabelas, AgendaPendenteDoDiaSemOsSetoresAbertos) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  const auto pendentes = Pendentes("T");
  EXPECT_TRUE(Pendentes("F").empty());
  // Bound, never joined to the statement: a quote is just a flag that is not "T", a longer text is
  // refused.
  EXPECT_TRUE(Pendentes("'").empty());
  EXPECT_ANY_THROW(Pendentes("T' OR '1' = '1"));

  tabelas::Tabela abertos("PainelAbertura.SetoresAbertos", dm->RemoteAdapterDB());
  abertos.DefinirParametro("DATA", std::floor(plataforma::Agora()));
  abertos.Abrir();
  ASSERT_FALSE(abertos.Vazia());
  for (abertos.Primeiro(); !abertos.Eof(); abertos.Proximo()) {
    EXPECT_EQ(pendentes.count(abertos.ValorCampo("CODIGOSETOR").ComoInteiro()), 0u);
    EXPECT_FALSE(abertos.ValorCampo("VEICULO").ComoTexto().empty());
  }
  // A sector opened today leaves the agenda.
  Executar("DELETE FROM SETORES_REALIZADOS WHERE CODIGO = 97990");
  ASSERT_FALSE(pendentes.empty());
  const int64_t setor = *pendentes.begin();
  Executar(fmt::format(
      "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, DATAHORA_INICIO, "
      "STATUS_ABERTURA) VALUES (97990, {}, 47, 97990, CAST(CURRENT_DATE AS TIMESTAMP), CURRENT_TIMESTAMP, '0')",
      setor));
  EXPECT_EQ(Pendentes("T").count(setor), 0u);
  abertos.Reabrir();
  EXPECT_TRUE(abertos.Localizar("CODIGOSETOR;CODIGOVEICULO", {setor, 47}));
}

}  // namespace
