// The fleet panel's tables through the client's own module against the real PonteCliente (demo
// seed, loopback): the day's schedule of the user's sector groups loaded as the panel loads it
// (vehicles at work on the weekday, one row per sector, operation and vehicle), its four totals
// each adding up to the vehicles at work, and a run finished on the server leaving the count.
#include <gtest/gtest.h>

#include <QDate>

#include <cmath>
#include <set>
#include <tuple>

#include "cliente/rastreamento/uPainelFrotasRegra.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/cliente_adaptador.h"
#include "plataforma/tabelas/tabela.h"
#include "tests/cliente/base/qt_suporte.h"
#include "tests/cliente/nucleo/suporte_nucleo.h"

namespace {

using namespace cliente::rastreamento;

class PainelFrotasTabelas : public teste_cli::Nucleo {
protected:
  const char* Nome() const override { return "cli_painel_frotas"; }
  bool PonteCompartilhada() const override { return true; }

  // The load: the vehicles at work on the date's weekday, once per sector, operation and vehicle.
  int Carregar(tabelas::Tabela& cds) {
    static const char* kDias[] = {"SEGUNDA", "TERCA", "QUARTA", "QUINTA", "SEXTA", "SABADO", "DOMINGO"};
    tabelas::Tabela q("PainelFrotas.Setores", dm->RemoteAdapterDB());
    q.DefinirParametro("CODIGOUSUARIO", 0);
    q.DefinirParametro("CODIGOEMPRESA", 9004);  // the session's company answers
    const QDate dia = teste_cliente::DiaDemonstracao();
    q.DefinirParametro("DATA", plataforma::CodificarData(dia.year(), dia.month(), dia.day()));
    q.Abrir();
    q.DefinirFiltro(std::string("CODIGOVEICULO > 0 AND ") + kDias[dia.dayOfWeek() - 1] + "='T'");
    q.DefinirFiltrado(true);
    if (cds.Campos().empty()) cds.CriarLocal(q.Campos());
    std::set<std::tuple<int64_t, int64_t, int64_t>> vistos;
    int linhas = 0;
    for (q.Primeiro(); !q.Eof(); q.Proximo()) {
      const auto k =
          std::make_tuple(q.ValorCampo("CODIGOSETOR").ComoInteiro(), q.ValorCampo("CODIGOOPERACAO").ComoInteiro(),
                          q.ValorCampo("CODIGOVEICULO").ComoInteiro());
      if (!vistos.insert(k).second) continue;
      cds.Acrescentar();
      for (const auto& c : q.Campos()) cds.DefinirValor(c.Nome, q.ValorCampo(c.Nome));
      cds.Gravar();
      ++linhas;
    }
    return linhas;
  }
};
TESTE_CLI_COMPARTILHADA(PainelFrotasTabelas);

int Soma(const std::vector<TTotalPainel>& t) {
  int s = 0;
  for (const auto& x : t) s += x.Total;
  return s;
}

TEST_F(PainelFrotasTabelas, TotaisDoDiaSeguemAsCorridasDoServidor) {
  ASSERT_TRUE(EntrarComo("ADMIN"));
  tabelas::Tabela cds;
  ASSERT_GT(Carregar(cds), 0);
  tabelas::Tabela permitidos("PainelFrotas.SetoresPermitidos", dm->RemoteAdapterDB());
  permitidos.Abrir();
  int ativos = 0;
  int64_t umAtivo = 0;
  for (cds.Primeiro(); !cds.Eof(); cds.Proximo()) {
    EXPECT_TRUE(permitidos.Localizar("CODIGOSETOR", {cds.ValorCampo("CODIGOSETOR")}));
    const std::string situacao = cds.ValorCampo("SITUACAO").ComoTexto();
    EXPECT_TRUE(situacao == "ATIVO" || situacao == kSituacaoExecutado) << "[" << situacao << "]";
    if (situacao == "ATIVO") {
      ++ativos;
      umAtivo = cds.ValorCampo("CODIGOVEICULO").ComoInteiro();
    }
  }
  ASSERT_GT(ativos, 0);
  const auto totais = CalcularQuatroTotais(cds, "");
  EXPECT_EQ(totais.EmOperacao, ativos);
  for (const auto* t : {&totais.Operacao, &totais.Status, &totais.SubPrefeitura, &totais.GrupoControle})
    EXPECT_EQ(Soma(*t), ativos);

  // The server finishes one vehicle's run: reloaded, the panel counts one less.
  Executar(
      fmt::format("UPDATE SETORES_REALIZADOS SET DATAHORA_FIM = DATAHORA_INICIO + 0.01 WHERE CODIGOVEICULO = {} "
                  "AND DATA_EXECUCAO = CAST('{}' AS TIMESTAMP) AND DATAHORA_FIM IS NULL",
                  umAtivo, teste::HojeDemonstracao()));
  tabelas::Tabela depois;
  Carregar(depois);
  EXPECT_EQ(CalcularQuatroTotais(depois, "").EmOperacao, ativos - 1);
}

}  // namespace
