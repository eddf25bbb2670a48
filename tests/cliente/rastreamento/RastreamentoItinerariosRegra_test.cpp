// The itinerary refresh: the screen's rows take the server's fresh rows paired by key, whatever
// order the server answers in and whichever rows come or go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cliente/rastreamento/uRastreamentoItinerariosRegra.h"

namespace {

using tabelas::TipoCampo;
using tabelas::Valor;

tabelas::DefCampo Campo(const char* nome, TipoCampo tipo) {
  tabelas::DefCampo c;
  c.Nome = nome;
  c.Tipo = tipo;
  c.Chave = std::string(nome) == "CODIGO";
  return c;
}

struct Linha {
  int Codigo;
  const char* Nome;
  const char* Fim;  // "" null
  const char* Situacao;
};

// The server's copy may have a column the screen lacks (CODIGO_EXTRA): it is left out.
void Preencher(tabelas::Tabela& t, const std::vector<Linha>& linhas, bool servidor) {
  std::vector<tabelas::DefCampo> campos{Campo("CODIGO", TipoCampo::Inteiro), Campo("NOME", TipoCampo::Texto),
                                        Campo("DATAHORA_FIM", TipoCampo::Texto), Campo("SITUACAO", TipoCampo::Texto)};
  if (servidor) campos.push_back(Campo("CODIGO_EXTRA", TipoCampo::Inteiro));
  t.CriarLocal(campos);
  for (const auto& l : linhas) {
    t.Acrescentar();
    t.DefinirValor("CODIGO", l.Codigo);
    t.DefinirValor("NOME", l.Nome);
    t.DefinirValor("DATAHORA_FIM", *l.Fim ? Valor(l.Fim) : Valor());
    t.DefinirValor("SITUACAO", l.Situacao);
    if (servidor) t.DefinirValor("CODIGO_EXTRA", 99);
    t.Gravar();
  }
}

std::vector<std::string> Linhas(tabelas::Tabela& t) {
  std::vector<std::string> r;
  for (t.Primeiro(); !t.Eof(); t.Proximo())
    r.push_back(t.ValorCampo("CODIGO").ComoTexto() + " " + t.ValorCampo("NOME").ComoTexto() + " " +
                t.ValorCampo("DATAHORA_FIM").ComoTexto() + " " + t.ValorCampo("SITUACAO").ComoTexto());
  return r;
}

// The screen sorted by a column the refresh changes: each row still takes its own key's values,
// and the screen's order holds afterwards.
TEST(RastreamentoItinerariosRegra, TelaOrdenadaPelaColunaQueMuda) {
  tabelas::Tabela tela, servidor;
  Preencher(tela, {{1, "ANA", "", "C"}, {2, "BRUNO", "", "B"}, {3, "CARLA", "", "A"}}, false);
  Preencher(servidor, {{1, "ANA", "", "A"}, {2, "BRUNO", "", "C"}, {3, "CARLA", "", "B"}, {4, "DIEGO", "", "D"}}, true);
  tela.OrdenarPor("SITUACAO");
  cliente::rastreamento::AtualizarPorChave(tela, servidor, "CODIGO");
  EXPECT_EQ(tela.Ordenacao().size(), 1u);
  EXPECT_EQ(Linhas(tela), (std::vector<std::string>{"1 ANA  A", "3 CARLA  B", "2 BRUNO  C", "4 DIEGO  D"}));
}

TEST(RastreamentoItinerariosRegra, ParesPelaChaveLinhasNovasAcrescentadasESumidasFicam) {
  tabelas::Tabela tela, servidor;
  Preencher(tela, {{1, "ANA", "", "ATIVO"}, {2, "BRUNO", "", "ATIVO"}, {3, "CARLA", "", "AGUARDANDO"}}, false);
  // Another order, 2 gone, 1 finished, 4 new.
  Preencher(servidor,
            {{3, "CARLA", "", "AGUARDANDO"}, {4, "DIEGO", "", "ATIVO"}, {1, "ANA", "20/12/2026 10:00:00", "EXECUTADO"}},
            true);
  tela.DefinirFiltro("SITUACAO = 'ATIVO'");
  tela.DefinirFiltrado(true);
  tela.Primeiro();
  tela.Proximo();  // on 2
  std::vector<int> novos;
  const auto r = cliente::rastreamento::AtualizarPorChave(tela, servidor, "CODIGO", [&](tabelas::Tabela& t) {
    novos.push_back(static_cast<int>(t.ValorCampo("CODIGO").ComoInteiro()));
  });
  EXPECT_EQ(r.Alteradas, 1);
  EXPECT_EQ(r.Novas, 1);
  EXPECT_EQ(novos, std::vector<int>{4});
  // The filter and the current row are the screen's again.
  EXPECT_TRUE(tela.Filtrado());
  EXPECT_EQ(tela.ValorCampo("CODIGO").ComoInteiro(), 2);
  EXPECT_EQ(Linhas(tela), (std::vector<std::string>{"2 BRUNO  ATIVO", "4 DIEGO  ATIVO"}));
  tela.DefinirFiltrado(false);
  EXPECT_EQ(Linhas(tela), (std::vector<std::string>{"1 ANA 20/12/2026 10:00:00 EXECUTADO", "2 BRUNO  ATIVO",
                                                    "3 CARLA  AGUARDANDO", "4 DIEGO  ATIVO"}));
  // A second pass over the same answer changes nothing.
  const auto r2 = cliente::rastreamento::AtualizarPorChave(tela, servidor, "CODIGO");
  EXPECT_EQ(r2.Alteradas, 0);
  EXPECT_EQ(r2.Novas, 0);
}

// Only one result with both numbers is written back; the server's failure text counts as not found.
TEST(RastreamentoItinerariosRegra, PosicaoDoGeocodeSoComUmResultadoNumerico) {
  const struct {
    const char* Resposta;
    bool Achou;
    int32_t Latitude, Longitude;
  } casos[] = {{"RUA A,10,-46.6333337,-23.5505199,,SAO PAULO,SP;", true, -23550519, -46633333},
               {"", false, 0, 0},
               {"null", false, 0, 0},
               {"RUA A,10,-46.6,-23.5,,X,SP;RUA B,12,-46.7,-23.6,,X,SP;", false, 0, 0},
               {"RUA A,10,abc,-23.5,,X,SP;", false, 0, 0},
               {"E:timeout.", false, 0, 0},
               {"E:falha em RUA A,10,-46.6,-23.5,,X,SP.", false, 0, 0}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.Resposta);
    const auto p = cliente::rastreamento::PosicaoDoGeocode(c.Resposta);
    ASSERT_EQ(p.has_value(), c.Achou);
    if (!p) continue;
    EXPECT_EQ(p->Latitude, c.Latitude);
    EXPECT_EQ(p->Longitude, c.Longitude);
  }
}

}  // namespace
