// The calculation window's steps without its widgets: the stops it offers, the search it builds,
// the distance phase over the server's matrix (earlier matrix, page and service answers, cache
// rows) and the travel times from the speed table.
#include "cliente/roteirizacao/uRoteirizadorCalculo.h"

#include <gtest/gtest.h>

namespace {

using namespace cliente::roteirizacao::uRoteirizadorCalculo;
using cliente::roteirizacao::unPathFinder::FormatarCusto;

constexpr double kMinuto = 1.0 / 1440;
const TDateTime kDia = plataforma::CodificarData(2026, 12, 21);

TLinhaParada Linha(int codigo, int posicao, std::string tipo, int32_t lat, int32_t lng, std::optional<int> cliente = {},
                   std::optional<int> referencia = {}) {
  TLinhaParada l;
  l.Codigo = codigo;
  l.Posicao = posicao;
  l.TipoPonto = std::move(tipo);
  l.Descricao = "PARADA " + std::to_string(codigo);
  l.CodigoCliente = cliente;
  l.CodigoReferencia = referencia;
  l.Latitude = lat;
  l.Longitude = lng;
  l.JanelaInicio = plataforma::CodificarHora(0, 0, 0);
  l.JanelaTermino = plataforma::CodificarHora(23, 59, 0);
  return l;
}

// The server's answer for the points asked: every ordered pair, the distances of `km` (by the
// points' places in the request; 0 where unknown) and their times.
std::unique_ptr<sdb::ListaPontosRoterizado> Matriz(const sdb::ListaPontos& consulta,
                                                   const std::vector<std::vector<double>>& km,
                                                   const std::vector<std::vector<int>>& seg) {
  auto mm = std::make_unique<sdb::ListaPontosRoterizado>();
  auto& m = *mm;
  for (int32_t i = 0; i < consulta.GetCount(); ++i) {
    const sdb::TmplPonto* a = consulta.GetItems(i);
    auto& l = m.Add();
    l.Chave = a->Chave;
    l.Codigo = a->Codigo;
    l.Tipo = a->Tipo;
    l.Latitude = a->Latitude;
    l.Longitude = a->Longitude;
    for (int32_t j = 0; j < consulta.GetCount(); ++j) {
      if (i == j) continue;
      const sdb::TmplPonto* b = consulta.GetItems(j);
      auto& v = l.GetListaVizinhos().Add();
      v.Chave = b->Chave;
      v.Codigo = b->Codigo;
      v.Tipo = b->Tipo;
      v.Latitude = b->Latitude;
      v.Longitude = b->Longitude;
      v.Distancia = km[i][j];
      v.Tempo = seg[i][j];
    }
  }
  return mm;
}

const sdb::TmplPontosDistancia& Par(const sdb::ListaPontosRoterizado& m, int a, int b) {
  for (int32_t i = 0; i < m.GetCount(); ++i)
    if (m.GetItems(i)->Chave == a)
      for (int32_t j = 0; j < m.GetItems(i)->GetListaVizinhos().GetCount(); ++j)
        if (m.GetItems(i)->GetListaVizinhos().GetItems(j)->Chave == b)
          return *m.GetItems(i)->GetListaVizinhos().GetItems(j);
  throw std::out_of_range("pair");
}

TEST(RoteirizadorCalculo, TiposDerivados) {
  for (const char* t : {"DD", "DN", "DE"}) EXPECT_TRUE(TipoDerivado(t)) << t;
  for (const char* t : {"", "D", "C", "R", "L", "DX"}) EXPECT_FALSE(TipoDerivado(t)) << t;
}

// Wait points at the end of the table (and between stops) never reach the lists; the bases are
// the first and last rows that are not derived; the lists offer neither base nor a fixed stop.
TEST(RoteirizadorCalculo, ParadasOferecidas) {
  const std::vector<TLinhaParada> tabela = {Linha(15, 0, "P", 0, 0),       Linha(40, 1, "DD", 0, 0),
                                            Linha(22, 2, "C", 1000, 0, 7), Linha(31, 3, "R", 2000, 0, {}, 9),
                                            Linha(33, 4, "L", 3000, 0),    Linha(16, 5, "C", 0, 0),
                                            Linha(41, 6, "DN", 0, 0)};
  const TSelecao s = SelecionarParadas(tabela);
  EXPECT_EQ(s.ChaveInicio, 15);
  EXPECT_EQ(s.ChaveFim, 16);
  std::vector<int> codigos;
  for (const auto& l : s.Linhas) codigos.push_back(l.Codigo);
  EXPECT_EQ(codigos, (std::vector<int>{15, 22, 31, 33, 16}));
  std::vector<int> livres;
  for (const auto* l : s.Disponiveis({31})) livres.push_back(l->Codigo);
  EXPECT_EQ(livres, (std::vector<int>{22, 33}));
}

// The search built from the lists: points asked end base first, then the start base and the stops
// (customer, reference or locality), windows placed on the departure's day (22:00-02:00 ends the
// next day), the end list read from its highest position down, the start list ascending.
TEST(RoteirizadorCalculo, MontarBusca) {
  std::vector<TLinhaParada> tabela = {
      Linha(15, 0, "P", 0, 0),     Linha(22, 1, "C", 10000, 0, 7), Linha(31, 2, "R", 20000, 0, {}, 9),
      Linha(33, 3, "L", 30000, 0), Linha(34, 4, "C", 40000, 0, 8), Linha(16, 5, "C", 0, 0, 5)};
  tabela[3].JanelaInicio = plataforma::CodificarHora(22, 0, 0);
  tabela[3].JanelaTermino = plataforma::CodificarHora(2, 0, 0);
  const TSelecao s = SelecionarParadas(tabela);
  TConfiguracao cfg;
  cfg.Partida = kDia + plataforma::CodificarHora(21, 0, 0);
  cfg.RetornoMaximo = cfg.Partida;  // not later: one day more
  cfg.TempoTolerancia = 5 * kMinuto;
  cfg.TempoMaximoEspera = 12 * 60 * kMinuto;
  TBuscaMontada m = MontarBusca(s, {{31, 1}}, {{22, 1}, {34, 2}}, cfg, nullptr);

  struct {
    int chave, codigo;
    sdb::TipoPontoRoterizacao tipo;
  } esperados[] = {{16, 5, sdb::TipoPontoRoterizacao_Cliente},    {15, 0, sdb::TipoPontoRoterizacao_Localidade},
                   {22, 7, sdb::TipoPontoRoterizacao_Cliente},    {31, 9, sdb::TipoPontoRoterizacao_Referencia},
                   {33, 0, sdb::TipoPontoRoterizacao_Localidade}, {34, 8, sdb::TipoPontoRoterizacao_Cliente}};
  ASSERT_EQ(m.Consulta->GetCount(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(m.Consulta->GetItems(i)->Chave, esperados[i].chave) << i;
    EXPECT_EQ(m.Consulta->GetItems(i)->Codigo, esperados[i].codigo) << i;
    EXPECT_EQ(m.Consulta->GetItems(i)->Tipo, esperados[i].tipo) << i;
  }
  auto& busca = *m.Busca;
  EXPECT_EQ(busca.Inicio->Chave, 15);
  EXPECT_EQ(busca.Fim->Chave, 16);
  EXPECT_DOUBLE_EQ(busca.Inicio->JanelaTermino, cfg.Partida + 1);
  EXPECT_EQ(busca.Inicio->ChavesFinais, (std::vector<int>{34, 22}));
  EXPECT_EQ(busca.PosicoesIniciais, (std::vector<int>{31}));
  const auto* noite = busca.LocalizarPonto(33);
  ASSERT_NE(noite, nullptr);
  EXPECT_DOUBLE_EQ(noite->JanelaInicio, kDia + plataforma::CodificarHora(22, 0, 0));
  EXPECT_DOUBLE_EQ(noite->JanelaTermino, kDia + 1 + plataforma::CodificarHora(2, 0, 0));

  // With a matrix for it the search runs through the fixed stops: 31 first, 34 and 22 last; 33
  // opens at 22:00, half an hour after the vehicle gets there, and the stops fixed before the
  // destination carry its wait.
  std::vector<std::vector<double>> km(6, std::vector<double>(6));
  std::vector<std::vector<int>> seg(6, std::vector<int>(6));
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      const auto* a = m.Consulta->GetItems(i);
      const auto* b = m.Consulta->GetItems(j);
      km[i][j] = std::abs(a->Latitude - b->Latitude) / 1000.0;
      seg[i][j] = static_cast<int>(km[i][j] * 60);
    }
  busca.Matriz.Assign(*Matriz(*m.Consulta, km, seg));
  busca.Executar();
  EXPECT_EQ(busca.TextoRota(), "15*0;31*0;33*31;34*31;22*31;16*0");
}

// Pairs the server had no distance for take the planner's earlier matrix's.
TEST(RoteirizadorCalculo, AproveitarDistancias) {
  sdb::ListaPontos c;
  for (int k : {1, 2, 3}) {
    auto& p = c.Add();
    p.Chave = k;
    p.Codigo = 100 + k;
    p.Latitude = k * 1000;
  }
  auto novaM = Matriz(c, {{0, 0, 5}, {0, 0, 0}, {5, 0, 0}}, {{0, 0, 300}, {0, 0, 0}, {300, 0, 0}});
  auto& nova = *novaM;
  const auto anterior = Matriz(c, {{0, 7, 9}, {7, 0, 0}, {9, 0, 0}}, {{0, 420, 540}, {420, 0, 0}, {540, 0, 0}});
  AproveitarDistancias(nova, *anterior);
  EXPECT_DOUBLE_EQ(Par(nova, 1, 2).Distancia, 7);
  EXPECT_EQ(Par(nova, 1, 2).Tempo, 420);
  EXPECT_DOUBLE_EQ(Par(nova, 1, 3).Distancia, 5);  // the server's stays
  EXPECT_EQ(Par(nova, 1, 3).Tempo, 300);
  EXPECT_DOUBLE_EQ(Par(nova, 2, 3).Distancia, 0);  // unknown to both
  sdb::ListaPontosRoterizado copia;
  CopiarMatriz(nova, copia);
  EXPECT_DOUBLE_EQ(Par(copia, 1, 2).Distancia, 7);
}

// Three points: 1 a customer, 2 a reference, 3 a locality at 1's very place.
std::unique_ptr<sdb::ListaPontos> TresPontos() {
  auto cc = std::make_unique<sdb::ListaPontos>();
  auto& c = *cc;
  const struct {
    int chave, codigo;
    sdb::TipoPontoRoterizacao tipo;
    int32_t lat;
  } pontos[] = {{1, 101, sdb::TipoPontoRoterizacao_Cliente, 1000},
                {2, 202, sdb::TipoPontoRoterizacao_Referencia, 2000},
                {3, 0, sdb::TipoPontoRoterizacao_Localidade, 1000}};
  for (const auto& d : pontos) {
    auto& p = c.Add();
    p.Chave = d.chave;
    p.Codigo = d.codigo;
    p.Tipo = d.tipo;
    p.Latitude = d.lat;
  }
  return cc;
}

TEST(RoteirizadorCalculo, FaseDaPagina) {
  // 1->2 known in full; 2->1 with a distance but no time (its cache row goes); the rest missing.
  auto mm = Matriz(*TresPontos(), {{0, 4, 0}, {4, 0, 0}, {0, 0, 0}}, {{0, 240, 0}, {0, 0, 0}, {0, 0, 0}});
  auto& m = *mm;
  TFaseDistancias fase(m, true);
  EXPECT_EQ(fase.Total(), 5u);
  ASSERT_EQ(fase.Apagar.size(), 1u);
  EXPECT_EQ(fase.Apagar[0].CodigoOrigem, 202);
  EXPECT_EQ(fase.Apagar[0].TipoOrigem, "R");
  EXPECT_EQ(fase.Apagar[0].CodigoDestino, 101);
  EXPECT_EQ(fase.Apagar[0].TipoDestino, "C");

  auto proximo = fase.Proximo();
  ASSERT_TRUE(proximo);
  EXPECT_EQ(proximo->Linha->Chave, 1);
  EXPECT_EQ(proximo->Vizinho->Chave, 3);
  EXPECT_EQ(ChamadaRoteirizarResumo(*proximo), "roteirizarResumo(1,3,[0.001,0.0],[0.001,0.0])");

  struct {
    const char* nome;
    int de, para;
    const char* resposta;
    bool falha;
    const char* mensagem;
  } recusadas[] = {
      {"page error", 2, 1, "erro:ZERO_RESULTS", true, "Houve uma falha na roteirização do trecho!\nZERO_RESULTS"},
      {"0 m between two places", 2, 1, "0;120", true, "Houve uma falha na roteirização do trecho!"},
      {"0 s between two places", 2, 1, "4100;0", true, "Houve uma falha na roteirização do trecho!"},
      {"not two integers", 2, 1, "4100;12.5", true, nullptr},
      {"script text", 2, 1, "alert(1);2", true, nullptr},
      {"negative", 2, 1, "-5;20", true, nullptr},
      {"a pair not asked", 1, 2, "9999;999", false, nullptr},
  };
  for (const auto& c : recusadas) {
    const TResposta r = fase.ResponderPagina(c.de, c.para, c.resposta);
    EXPECT_EQ(r.Tipo == TResposta::Falha, c.falha) << c.nome;
    if (c.mensagem) {
      EXPECT_EQ(r.Mensagem, c.mensagem) << c.nome;
    }
    EXPECT_FALSE(r.Gravar) << c.nome;
  }
  EXPECT_EQ(fase.Respondidos(), 0u);
  EXPECT_DOUBLE_EQ(Par(m, 1, 2).Distancia, 4);  // the known pair untouched
  EXPECT_EQ(Par(m, 1, 2).Tempo, 240);

  // 2->1 answered: stored with its types.
  TResposta r = fase.ResponderPagina(2, 1, "4100;250");
  ASSERT_EQ(r.Tipo, TResposta::Aceita);
  ASSERT_TRUE(r.Gravar);
  EXPECT_EQ(r.Gravar->CodigoOrigem, 202);
  EXPECT_EQ(r.Gravar->TipoDestino, "C");
  EXPECT_DOUBLE_EQ(r.Gravar->Distancia, 4.1);
  EXPECT_EQ(r.Gravar->Tempo, 250);
  EXPECT_DOUBLE_EQ(Par(m, 2, 1).Distancia, 4.1);
  // 1->3 at the same place: 0 is its distance, complete, nothing to store.
  r = fase.ResponderPagina(1, 3, "0;0");
  EXPECT_EQ(r.Tipo, TResposta::Aceita);
  EXPECT_FALSE(r.Gravar);
  // 2->3 involves the locality: learnt, never stored.
  r = fase.ResponderPagina(2, 3, "4000;240");
  EXPECT_EQ(r.Tipo, TResposta::Aceita);
  EXPECT_FALSE(r.Gravar);
  EXPECT_FALSE(fase.Completa());
  // The same answer again changes nothing and counts nothing.
  fase.ResponderPagina(2, 3, "5000;300");
  EXPECT_DOUBLE_EQ(Par(m, 2, 3).Distancia, 4);
  EXPECT_EQ(fase.Respondidos(), 3u);
  proximo = fase.Proximo();
  ASSERT_TRUE(proximo);
  EXPECT_EQ(proximo->Linha->Chave, 3);
  EXPECT_EQ(proximo->Vizinho->Chave, 1);
  fase.ResponderPagina(3, 1, "0;0");
  fase.ResponderPagina(3, 2, "4000;240");
  EXPECT_TRUE(fase.Completa());
  EXPECT_FALSE(fase.Proximo());
}

TEST(RoteirizadorCalculo, FaseDoServico) {
  // Only pairs without a distance are asked; 1<->3 share a place: 0 km without a request.
  auto mm = Matriz(*TresPontos(), {{0, 4, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
  auto& m = *mm;
  TFaseDistancias fase(m, false);
  EXPECT_EQ(fase.Total(), 5u);
  EXPECT_TRUE(fase.Apagar.empty());
  fase.ResolverMesmoLugar();
  auto p = fase.Proximo();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Linha->Chave, 2);
  EXPECT_EQ(p->Vizinho->Chave, 1);
  for (const char* ruim : {"E:Gateway fora do ar.", "", "abc", "0", "12.5E:"}) {
    const TResposta r = fase.ResponderServico(*p, ruim);
    EXPECT_EQ(r.Tipo, TResposta::Falha) << ruim;
    EXPECT_EQ(r.Mensagem, "Houve uma falha na roteirização. Por favor tente novamente.") << ruim;
  }
  TResposta r = fase.ResponderServico(*p, "12.5");
  ASSERT_EQ(r.Tipo, TResposta::Aceita);
  ASSERT_TRUE(r.Gravar);
  EXPECT_DOUBLE_EQ(r.Gravar->Distancia, 12.5);
  EXPECT_EQ(r.Gravar->Tempo, 0);
  p = fase.Proximo();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Linha->Chave, 2);
  EXPECT_EQ(p->Vizinho->Chave, 3);
  r = fase.ResponderServico(*p, "11,5");
  EXPECT_EQ(r.Tipo, TResposta::Aceita);
  EXPECT_FALSE(r.Gravar);  // a locality
  p = fase.Proximo();
  ASSERT_TRUE(p);
  fase.ResponderServico(*p, "11.5");
  EXPECT_TRUE(fase.Completa());
  EXPECT_DOUBLE_EQ(Par(m, 1, 3).Distancia, 0);
}

TEST(RoteirizadorCalculo, TemposDaTabelaDeVelocidades) {
  sdb::ListaPontos c;
  for (int k : {1, 2, 3, 4, 5}) {
    auto& p = c.Add();
    p.Chave = k;
  }
  // From point 1: 3 km, 7 km, 30 km, 2.5 km (rounds to 2); 2 km with a time already.
  std::vector<std::vector<double>> km(5, std::vector<double>(5, 1));
  std::vector<std::vector<int>> seg(5, std::vector<int>(5, 60));
  km[0] = {0, 3, 7, 30, 2.5};
  seg[0] = {0, 0, 0, 0, 0};
  km[1][0] = 2;
  seg[1][0] = 77;
  auto mm = Matriz(c, km, seg);
  auto& m = *mm;
  const std::vector<TFaixaVelocidade> faixas = {{5, 20}, {10, 0}, {20, 40}};
  EXPECT_EQ(AtualizarTempos(m, faixas), "");
  EXPECT_EQ(Par(m, 1, 2).Tempo, 540);   // 3 km at 20 km/h
  EXPECT_EQ(Par(m, 1, 3).Tempo, 630);   // 7 km: the 10 km row has no speed, the 20 km row's 40
  EXPECT_EQ(Par(m, 1, 4).Tempo, 2700);  // longer than every row: the last
  EXPECT_EQ(Par(m, 1, 5).Tempo, 450);   // 2.5 km at 20 km/h
  EXPECT_EQ(Par(m, 2, 1).Tempo, 77);

  // No usable row: a message while a pair needs a time, none when every pair has one.
  auto semM = Matriz(c, km, seg);
  auto& sem = *semM;
  EXPECT_NE(AtualizarTempos(sem, {{5, 0}, {10, 0}}), "");
  EXPECT_EQ(Par(sem, 1, 2).Tempo, 0);
  EXPECT_EQ(AtualizarTempos(m, {}), "");
}

TEST(RoteirizadorCalculo, TempoDeCalculo) {
  EXPECT_EQ(TextoTempoCalculo(65432), "Tempo de cálculo: 01.05.432");
  EXPECT_EQ(TextoTempoCalculo(999), "Tempo de cálculo: 00.00.999");
}

}  // namespace
