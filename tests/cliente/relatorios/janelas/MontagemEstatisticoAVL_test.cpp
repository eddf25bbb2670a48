// The fleet statistics' local tables from an answer: entries without details left out, the
// period less a sixtieth of a second, the events by class, the blank excess row, the score, the
// by-events columns of the chosen events only, the hour bands from the start hour, the analytic
// layout's labels and cells, and the ordering value.
#include <gtest/gtest.h>

#include <string>

#include "cliente/relatorios/estatisticos/uLoteTabela.h"
#include "cliente/relatorios/estatisticos/uMontagemEstatisticoAVL.h"
#include "contrato/ServidorDataBase_Intf.h"

namespace {

namespace sdb = ServidorDataBase_Intf;
using cliente::TMontagemEstatisticoAVL;
using cliente::TVarianteEstatisticoAVL;

constexpr double kHora = 1.0 / 24;
constexpr double kDia = 46152;  // 10/05/2026

void Evento(sdb::TEstatisticoDetalhes& d, const char* id, double tempo, int total, double percentual = 0,
            int peso = 0) {
  auto& e = d.GetEventos().Add();
  e.Identificador = id;
  e.Descricao = std::string("Evento ") + id;
  e.Abreviatura = std::string("Abrev ") + id;
  e.TempoTotal = tempo;
  e.Total = total;
  e.Percentual = percentual;
  e.Peso = peso;
  e.Posicao = total;
}

// Vehicle 15 with one detail: 10 h analysed, 8 h inside (PFV 80), engine 5 h, 3 h 30 in motion,
// an excess "50" of 2 h at 10 % weight 1 (discount 10), sensor "28", "20" ignored; vehicle 16
// without details; vehicle 17 with one detail without events.
std::unique_ptr<sdb::ListaEstatisticos> Resposta() {
  auto r = std::make_unique<sdb::ListaEstatisticos>();
  auto& a = r->Add();
  a.CodigoVeiculo = 15;
  a.Placa = "NVD0015";
  a.Veiculo = "CAMINHAO 15";
  a.Identificador = "015";
  a.DataHoraInicio = kDia + 7.5 * kHora;
  a.DataHoraTermino = kDia + 1;
  auto& d = a.GetEstatisticos().Add();
  d.Codigo = 501;
  d.KmTotal = 120.5;
  d.HodometroTotal = 1234567;
  d.VelocidadeMaxima = 88;
  d.NumeroFrenagem = 7;
  d.TempoTotalMovimento = 3.5 * kHora;
  d.TempoTotalPeriodo = 1.5;
  Evento(d, "50", 2 * kHora, 3, 10, 1);
  Evento(d, "46", 10 * kHora, 0);
  Evento(d, "48", 8 * kHora, 0);
  Evento(d, "16", 5 * kHora, 0);
  Evento(d, "36", 0, 4);
  Evento(d, "28", 1 * kHora, 2);
  Evento(d, "20", 9 * kHora, 9);
  for (double m : {0.0, 6 * kHora, 12 * kHora, 18 * kHora}) {
    auto& f = d.GetFaixaHorarioMov().Add();
    f.Minimo = m;
    f.Maximo = m + 6 * kHora;
    f.TempoTotal = kHora;
  }
  auto& g = d.GetFaixaGiroMotor().Add();
  g.Minimo = 1500;
  g.Maximo = 2000;
  auto& b = r->Add();
  b.CodigoVeiculo = 16;
  auto& c = r->Add();
  c.CodigoVeiculo = 17;
  c.Identificador = "017";
  auto& dc = c.GetEstatisticos().Add();
  dc.Codigo = 701;
  return r;
}

std::string Texto(tabelas::Tabela& t, const char* campo) { return t.ValorCampo(campo).ComoTexto(); }
double Numero(tabelas::Tabela& t, const char* campo) { return t.ValorCampo(campo).ComoDecimal(); }

TEST(MontagemEstatisticoAVL, SinteticoEventosPontuacaoEFaixas) {
  TMontagemEstatisticoAVL m;
  std::vector<std::string> avisos;
  const auto r = Resposta();
  ASSERT_TRUE(
      m.Montar(*r, TVarianteEstatisticoAVL::Sintetico, {}, "", [&](const std::string& a) { avisos.push_back(a); }));
  EXPECT_TRUE(avisos.empty());
  // Vehicle 16 has no details: no row.
  ASSERT_EQ(m.cdsVeiculos.QuantidadeRegistros(), 2);
  m.cdsVeiculos.Primeiro();
  EXPECT_EQ(Texto(m.cdsVeiculos, "DESCRICAO"), "015 - NVD0015 - CAMINHAO 15");
  EXPECT_EQ(m.cdsVeiculos.ValorCampo("PK").ComoInteiro(), 0);
  m.cdsVeiculos.Proximo();
  EXPECT_EQ(m.cdsVeiculos.ValorCampo("PK").ComoInteiro(), 2);

  ASSERT_TRUE(m.cdsEstatisticos.Localizar("CODIGO", {501}));
  EXPECT_NEAR(Numero(m.cdsEstatisticos, "TEMPOTOTAL_PERIODO"), 1.5 - 1.0 / 5184000, 1e-12);
  EXPECT_NEAR(Numero(m.cdsEstatisticos, "PFV"), 80, 1e-9);
  EXPECT_NEAR(Numero(m.cdsEstatisticos, "PFO"), 200, 1e-9);
  EXPECT_NEAR(Numero(m.cdsEstatisticos, "PONTUACAO"), 70, 1e-9);
  EXPECT_NEAR(Numero(m.cdsEstatisticos, "TEMPOTOTAL_PARADOPERIODO"), 1.5 * kHora, 1e-12);
  EXPECT_NEAR(Numero(m.cdsEstatisticos, "PERCENTUAL_MOVIMENTO"), 70, 1e-9);
  EXPECT_EQ(m.cdsEstatisticos.ValorCampo("NUMERO_PARKING").ComoInteiro(), 4);
  // The sensor "28" at place 1, the excess "50" with its discount; "20" nowhere.
  m.cdsEventos.DefinirFiltro("CODIGOESTATISTICO = 501");
  m.cdsEventos.DefinirFiltrado(true);
  ASSERT_EQ(m.cdsEventos.QuantidadeRegistros(), 1);
  EXPECT_EQ(m.cdsEventos.ValorCampo("POSICAO").ComoInteiro(), 1);
  m.cdsExcessos.DefinirFiltro("CODIGOESTATISTICO = 501");
  m.cdsExcessos.DefinirFiltrado(true);
  ASSERT_EQ(m.cdsExcessos.QuantidadeRegistros(), 1);
  m.cdsExcessos.Primeiro();
  EXPECT_EQ(Texto(m.cdsExcessos, "IDENTIFICADOR"), "Evento 50");
  EXPECT_NEAR(Numero(m.cdsExcessos, "PERMITIDO"), kHora, 1e-12);
  EXPECT_NEAR(Numero(m.cdsExcessos, "DESCONTO"), 10, 1e-9);
  // A detail without events: one blank excess row and the score PFV (0).
  m.cdsExcessos.DefinirFiltro("CODIGOESTATISTICO = 701");
  ASSERT_EQ(m.cdsExcessos.QuantidadeRegistros(), 1);
  m.cdsExcessos.Primeiro();
  EXPECT_EQ(Texto(m.cdsExcessos, "IDENTIFICADOR"), "");
  EXPECT_EQ(m.cdsExcessos.ValorCampo("TOTAL").ComoInteiro(), 0);
  // The movement hours from 07:30: 12:00, 18:00, then 00:00 and 06:00.
  std::vector<double> minimos;
  for (m.cdsFaixaHorarioMov.Primeiro(); !m.cdsFaixaHorarioMov.Eof(); m.cdsFaixaHorarioMov.Proximo())
    minimos.push_back(std::round(Numero(m.cdsFaixaHorarioMov, "MINIMO") * 24));
  EXPECT_EQ(minimos, (std::vector<double>{12, 18, 0, 6}));
}

TEST(MontagemEstatisticoAVL, PorEventosSoOsEscolhidosEmColunas) {
  TMontagemEstatisticoAVL m;
  const auto r = Resposta();
  ASSERT_TRUE(m.Montar(*r, TVarianteEstatisticoAVL::SinteticoPorEventos, {"28"}, "", [](const std::string&) {}));
  ASSERT_TRUE(m.cdsEstatisticos.Localizar("CODIGO", {501}));
  EXPECT_EQ(Texto(m.cdsEstatisticos, "EVENTO_1_DESCRICAO"), "Abrev 28");
  EXPECT_EQ(Texto(m.cdsEstatisticos, "EVENTO_1_VALOR"), "2");
  EXPECT_EQ(Texto(m.cdsEstatisticos, "EVENTO_2_DESCRICAO"), "");
  EXPECT_EQ(Texto(m.cdsEstatisticos, "VEICULO_DESCRICAO"), "015");
  // The excess not chosen is not built, so nothing is discounted.
  EXPECT_NEAR(Numero(m.cdsEstatisticos, "PONTUACAO"), 80, 1e-9);
  m.cdsExcessos.DefinirFiltro("CODIGOESTATISTICO = 501");
  m.cdsExcessos.DefinirFiltrado(true);
  EXPECT_EQ(m.cdsExcessos.QuantidadeRegistros(), 0);

  // Sixteen chosen events fill the fifteen columns; the sixteenth gets none.
  auto muitos = std::make_unique<sdb::ListaEstatisticos>();
  auto& a = muitos->Add();
  a.CodigoVeiculo = 20;
  auto& d = a.GetEstatisticos().Add();
  d.Codigo = 900;
  std::set<std::string> escolhidos;
  for (int i = 0; i < 16; ++i) {
    const std::string id = std::to_string(60 + i);
    Evento(d, id.c_str(), kHora, i);
    escolhidos.insert(id);
  }
  ASSERT_TRUE(
      m.Montar(*muitos, TVarianteEstatisticoAVL::SinteticoPorEventos, escolhidos, "", [](const std::string&) {}));
  m.cdsEstatisticos.Primeiro();
  EXPECT_EQ(Texto(m.cdsEstatisticos, "EVENTO_15_DESCRICAO"), "Abrev 74");
  // A chosen identifier kept as its integer value matches the answer's two-digit text.
  auto curto = std::make_unique<sdb::ListaEstatisticos>();
  auto& c = curto->Add();
  c.CodigoVeiculo = 21;
  Evento(c.GetEstatisticos().Add(), "04", kHora, 1);
  ASSERT_TRUE(m.Montar(*curto, TVarianteEstatisticoAVL::SinteticoPorEventos, {"4"}, "", [](const std::string&) {}));
  m.cdsEstatisticos.Primeiro();
  EXPECT_EQ(Texto(m.cdsEstatisticos, "EVENTO_1_DESCRICAO"), "Abrev 04");
}

TEST(MontagemEstatisticoAVL, AnaliticoRotulosCelulasEOrdenacao) {
  TMontagemEstatisticoAVL m;
  std::vector<std::string> avisos;
  const auto r = Resposta();
  ASSERT_TRUE(m.Montar(*r, TVarianteEstatisticoAVL::Analitico, {}, "KMTOTAL",
                       [&](const std::string& a) { avisos.push_back(a); }));
  EXPECT_TRUE(avisos.empty());
  struct Caso {
    const char* rotulo;
    const char* geral;
  } casos[] = {{"Hodômetro", "120,5 Km"},
               {"Hodômetro Total", "1.234.567 Km"},
               {"Vel. Máxima", "88,0 Km/h"},
               {"Horímetro", "05:00:00"},
               {"Freio de Pé", "7 x"},
               {"Pontuação Final", "70,00"},
               {"Evento 28 - Nr de Vezes", "2 x"},
               {"Evento 28 - Horímetro Período", "01:00:00"},
               {"Evento 50 - Nr Vezes", "3 x"}};
  for (const auto& c : casos) {
    ASSERT_TRUE(m.cdsMontaItens.Localizar("DESCRICAO;CODIGO", {c.rotulo, 15})) << c.rotulo;
    EXPECT_EQ(Texto(m.cdsMontaItens, "GERAL"), c.geral) << c.rotulo;
    EXPECT_NEAR(Numero(m.cdsMontaItens, "ORDENACAO"), 120.5, 1e-9);
    EXPECT_TRUE(m.cdsDescricao.Localizar("DESCRICAO;CODIGO", {c.rotulo, 15})) << c.rotulo;
  }
  EXPECT_EQ(TMontagemEstatisticoAVL::TextoDuracao(1.5), "1d 12:00:00");
  EXPECT_EQ(TMontagemEstatisticoAVL::TextoDuracao(1.5, true), "1d 12:00");
  EXPECT_EQ(TMontagemEstatisticoAVL::TextoDuracao(0.25), "06:00:00");
  // Ordered by distance: vehicle 17 (0 km) before vehicle 15.
  m.cdsVeiculos.Primeiro();
  EXPECT_EQ(m.cdsVeiculos.ValorCampo("CODIGO").ComoInteiro(), 17);
  // Nothing to print when no entry has a detail.
  auto vazia = std::make_unique<sdb::ListaEstatisticos>();
  vazia->Add().CodigoVeiculo = 3;
  EXPECT_FALSE(m.Montar(*vazia, TVarianteEstatisticoAVL::Sintetico, {}, "", [](const std::string&) {}));
  EXPECT_TRUE(m.cdsVeiculos.Vazia());
  EXPECT_TRUE(m.cdsEstatisticos.Vazia());
}

TEST(MontagemEstatisticoAVL, TextosDosModelos) {
  using M = TMontagemEstatisticoAVL;
  EXPECT_EQ(M::TextoDuracao(1.5), "1d 12:00:00");
  EXPECT_EQ(M::TextoVelocidade(61.25), "61,3 Km/h");
  EXPECT_EQ(M::TextoVelocidade(61.25, true), "61,3");
  EXPECT_EQ(M::TextoVezes("4"), "4 x");
  EXPECT_EQ(M::TextoPercentual(10), "10,0 %");
  EXPECT_EQ(M::TextoPercentualEficiencia(61.666), "61,67 %");
  EXPECT_EQ(M::TextoPercentualTempo(70), "(70,0 %)");
  EXPECT_EQ(M::TextoDecimal(7.5), "7,50");
  const auto [ef, inef] = M::FatiasEficiencia(61.666);
  EXPECT_NEAR(ef, 61.67, 1e-9);
  EXPECT_NEAR(inef, 38.33, 1e-9);
  EXPECT_NEAR(M::FatiasEficiencia(0.125).first, 0.12, 1e-9);
  EXPECT_NEAR(M::FatiasEficiencia(0).second, 100, 1e-9);
  EXPECT_EQ(M::RotuloFaixaHorario(6 * kHora, 7 * kHora), "06h - 07h");
  EXPECT_EQ(M::RotuloFaixaVelocidade(40, 60), "40 - 60");
  EXPECT_EQ(M::RotuloFaixaGiro(1500, 2000), "15-20");
  EXPECT_EQ(M::RotuloFaixaGiro(1550, 1999), "15-19");
  struct Caso {
    const char* texto;
    const char* linha1;
    const char* linha2;
  } titulos[] = {{"Excesso Velocidade", "excesso ve", "locidade"},
                 {"Freio", "freio", ""},
                 {"Rotação Máxima Motor", "rotação má", "xima motor"}};
  for (const auto& c : titulos) {
    const auto [a, b] = M::SplitarLabels(c.texto);
    EXPECT_EQ(a, c.linha1) << c.texto;
    EXPECT_EQ(b, c.linha2) << c.texto;
  }
}

}  // namespace

// A batch of rows names its fields through texts that may lie where another name lay before (a
// name built per row): each value still reaches the field of its own name, in any letter case.
TEST(LoteTabela, CadaNomeNoSeuCampo) {
  tabelas::Tabela t("T");
  t.CriarLocal({{"AB1", tabelas::TipoCampo::Inteiro},
                {"AB2", tabelas::TipoCampo::Inteiro},
                {"CD3", tabelas::TipoCampo::Texto, 10}});
  cliente::TLote lote(t);
  std::string nome;
  for (int linha = 0; linha < 3; ++linha) {
    lote.Acrescentar();
    for (const char* campo : {"AB1", "ab2", "Cd3"}) {
      nome = campo;  // one buffer, a different name each time
      lote.DefinirValor(nome, nome[0] == 'C' ? tabelas::Valor("x" + std::to_string(linha))
                                             : tabelas::Valor(linha * 10 + (nome[2] - '0')));
    }
    lote.DefinirValor("AB2", lote.Atual() == 1 ? 99 : linha * 10 + 2);
  }
  // A name the table lacks is refused; it used to write past the row.
  EXPECT_THROW(lote.DefinirValor("AB9", 1), EDatabaseError);
  lote.Carregar();
  ASSERT_EQ(t.QuantidadeRegistros(), 3);
  for (int linha = 0; linha < 3; ++linha) {
    EXPECT_EQ(t.ValorNaLinha(linha + 1, 0), tabelas::Valor(linha * 10 + 1)) << linha;
    EXPECT_EQ(t.ValorNaLinha(linha + 1, 1), tabelas::Valor(linha == 1 ? 99 : linha * 10 + 2)) << linha;
    EXPECT_EQ(t.ValorNaLinha(linha + 1, 2), tabelas::Valor("x" + std::to_string(linha))) << linha;
  }
}
