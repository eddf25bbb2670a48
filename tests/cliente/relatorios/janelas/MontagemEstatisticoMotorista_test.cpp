// The driver statistics' local tables from an answer: the caption, each statistics row scored and
// listing only its own excess rows, the allowed and exceeded times, engine hours, event columns of
// the chosen events across an entry's rows, the hour bands from the start hour, the ordering
// value, and the roster variant's keys, caption, itinerary hours, "54" in seconds and score text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cliente/impressao/motor/uRelatorioBandas.h"
#include "cliente/relatorios/estatisticos/uMontagemEstatisticoMotorista.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoAVL.h"
#include "cliente/relatorios/estatisticos/unRelatorioEstatisticoMotorista.h"
#include "contrato/ServidorDataBase_Intf.h"

namespace {

namespace sdb = ServidorDataBase_Intf;
using cliente::TMontagemEstatisticoMotorista;
using cliente::TOpcoesMontagemMotorista;

constexpr double kHora = 1.0 / 24;
constexpr double kDia = 45366;  // 15/03/2024

struct TEv {
  const char* id;
  double horas;
  int total = 1;
  double percentual = 0;
  int peso = 0;
};

sdb::TEstatisticoDetalhes& Detalhe(sdb::TEstatistico& e, int64_t codigo, const std::vector<TEv>& eventos) {
  auto& d = e.GetEstatisticos().Add();
  d.Codigo = codigo;
  d.KmTotal = 50;
  d.TempoTotalMovimento = 3.5 * kHora;
  for (const TEv& ev : eventos) {
    auto& x = d.GetEventos().Add();
    x.Identificador = ev.id;
    x.Descricao = std::string("Evento ") + ev.id;
    x.Abreviatura = std::string("Abrev ") + ev.id;
    x.TempoTotal = ev.horas * kHora;
    x.Total = ev.total;
    x.Percentual = ev.percentual;
    x.Peso = ev.peso;
  }
  return d;
}

sdb::TEstatistico& Entrada(sdb::ListaEstatisticos& r, const char* motorista, int32_t veiculo = 0) {
  auto& e = r.Add();
  e.Placa = motorista;
  e.Veiculo = "2 Veiculos";
  e.CodigoVeiculo = veiculo;
  e.DataHoraInicio = kDia + 6.5 * kHora;
  e.DataHoraTermino = kDia + (15 + 40.0 / 60) * kHora;
  return e;
}

double Campo(tabelas::Tabela& t, const char* chave, int64_t valor, const char* campo) {
  for (t.Primeiro(); !t.Eof(); t.Proximo())
    if (t.ValorCampo(chave).ComoInteiro() == valor) return t.ValorCampo(campo).ComoDecimal();
  ADD_FAILURE() << "no row " << chave << " = " << valor;
  return -1;
}

TEST(MontagemEstatisticoMotorista, PontuacaoDeCadaLinhaComSeusExcessos) {
  struct TCaso {
    const char* nome;
    std::vector<TEv> eventos;
    double pontos;
  } casos[] = {
      // PFV 80; 10 % of 10 h allowed, the rest of the registered time exceeded, weight 1.
      {"descontos 10 e 15", {{"46", 10}, {"48", 8}, {"40", 2, 1, 10, 1}, {"42", 2.5, 1, 10, 1}}, 55},
      {"descontos somando 90", {{"46", 10}, {"48", 8}, {"40", 5, 1, 10, 1}, {"42", 5, 1, 0, 1}}, 0},
      {"descontos de exatamente 80", {{"46", 10}, {"48", 8}, {"40", 4, 1, 0, 1}, {"42", 4, 1, 0, 1}}, 0},
      {"sem desconto", {{"46", 10}, {"48", 8}, {"28", 3}, {"20", 9}}, 80},
  };
  sdb::ListaEstatisticos r;
  int64_t codigo = 100;
  for (const auto& c : casos) Detalhe(Entrada(r, c.nome), ++codigo, c.eventos);
  // An analytic answer: one entry with two rows, the second with an excess of its own only.
  auto& analitica = Entrada(r, "77");
  Detalhe(analitica, 201, {{"46", 10}, {"48", 8}, {"40", 2, 1, 10, 1}});
  Detalhe(analitica, 202, {{"46", 10}, {"48", 8}, {"42", 2.5, 1, 10, 1}});
  TMontagemEstatisticoMotorista m;
  ASSERT_TRUE(m.Montar(r, {}, [](const std::string& t) { ADD_FAILURE() << t; }));
  codigo = 100;
  for (const auto& c : casos) EXPECT_NEAR(Campo(m.cdsEstatisticos, "CODIGO", ++codigo, "PONTUACAO"), c.pontos, 1e-9);
  EXPECT_NEAR(Campo(m.cdsEstatisticos, "CODIGO", 201, "PONTUACAO"), 70, 1e-9);
  EXPECT_NEAR(Campo(m.cdsEstatisticos, "CODIGO", 202, "PONTUACAO"), 65, 1e-9);
  std::vector<std::pair<int64_t, std::string>> excessos;
  auto& x = m.cdsExcessos;
  for (x.Primeiro(); !x.Eof(); x.Proximo())
    if (x.ValorCampo("PK").ComoInteiro() == 4)
      excessos.emplace_back(x.ValorCampo("CODIGOESTATISTICO").ComoInteiro(), x.ValorCampo("IDENTIFICADOR").ComoTexto());
  EXPECT_EQ(excessos, (std::vector<std::pair<int64_t, std::string>>{{201, "Evento 40"}, {202, "Evento 42"}}));
  // The caption: the driver code and what the server puts in the vehicle.
  m.cdsVeiculos.Primeiro();
  EXPECT_EQ(m.cdsVeiculos.ValorCampo("DESCRICAO").ComoTexto(), "descontos 10 e 15 - 2 Veiculos");
}

TEST(MontagemEstatisticoMotorista, PermitidoExcedidoHorimetroEColunas) {
  sdb::ListaEstatisticos r;
  auto& e = Entrada(r, "9");
  // 10 h analysed, 5 % allowed (30 min), 1 h registered, weight 2: discount 10. Engine 5 h, 3 h 30
  // moving.
  Detalhe(e, 1, {{"46", 10}, {"48", 8}, {"16", 5}, {"50", 1, 3, 5, 2}, {"28", 1, 4}, {"30", 1, 5}});
  // A second row: its chosen events take the next columns.
  Detalhe(e, 2, {{"14", 1, 6}, {"50", 0, 7}});
  TOpcoesMontagemMotorista o;
  o.PorEventos = true;
  o.Escolhidos = {"50", "28", "14"};
  TMontagemEstatisticoMotorista m;
  ASSERT_TRUE(m.Montar(r, o, [](const std::string& t) { ADD_FAILURE() << t; }));
  auto& x = m.cdsExcessos;
  x.Primeiro();
  EXPECT_NEAR(x.ValorCampo("PERMITIDO").ComoDecimal(), 0.5 * kHora, 1e-12);
  EXPECT_NEAR(x.ValorCampo("EXCEDIDO").ComoDecimal(), 0.5 * kHora, 1e-12);
  EXPECT_NEAR(x.ValorCampo("DESCONTO").ComoDecimal(), 10, 1e-9);
  auto& s = m.cdsEstatisticos;
  s.Primeiro();
  EXPECT_NEAR(s.ValorCampo("TEMPOTOTAL_PARADOPERIODO").ComoDecimal(), 1.5 * kHora, 1e-12);
  EXPECT_NEAR(s.ValorCampo("PERCENTUAL_MOVIMENTO").ComoDecimal(), 70, 1e-9);
  EXPECT_NEAR(s.ValorCampo("PERCENTUAL_PARADO").ComoDecimal(), 30, 1e-9);
  EXPECT_EQ(s.ValorCampo("EVENTO_1_DESCRICAO").ComoTexto(), "Abrev 50");
  EXPECT_EQ(s.ValorCampo("EVENTO_1_VALOR").ComoTexto(), "3");
  EXPECT_EQ(s.ValorCampo("EVENTO_2_DESCRICAO").ComoTexto(), "Abrev 28");
  EXPECT_TRUE(s.ValorCampo("EVENTO_3_DESCRICAO").Nulo());
  s.Proximo();
  // Without "16" the engine hours and their shares stay empty.
  EXPECT_TRUE(s.ValorCampo("TEMPOTOTAL_MOTORLIGADO").Nulo());
  EXPECT_TRUE(s.ValorCampo("PERCENTUAL_PARADO").Nulo());
  EXPECT_EQ(s.ValorCampo("EVENTO_3_DESCRICAO").ComoTexto(), "Abrev 14");
  EXPECT_EQ(s.ValorCampo("EVENTO_4_VALOR").ComoTexto(), "7");
}

// A row without any event prints one blank line in the excess section, not two.
TEST(MontagemEstatisticoMotorista, LinhaSemEventosUmaLinhaDeExcesso) {
  sdb::ListaEstatisticos r;
  auto& e = Entrada(r, "5");
  Detalhe(e, 31, {});
  Detalhe(e, 32, {{"46", 10}, {"48", 8}, {"40", 2, 1, 10, 1}});
  TMontagemEstatisticoMotorista m;
  ASSERT_TRUE(m.Montar(r, {}, [](const std::string& t) { ADD_FAILURE() << t; }));
  std::vector<std::pair<int64_t, std::string>> excessos;
  auto& x = m.cdsExcessos;
  for (x.Primeiro(); !x.Eof(); x.Proximo())
    excessos.emplace_back(x.ValorCampo("CODIGOESTATISTICO").ComoInteiro(), x.ValorCampo("IDENTIFICADOR").ComoTexto());
  EXPECT_EQ(excessos, (std::vector<std::pair<int64_t, std::string>>{{31, ""}, {32, "Evento 40"}}));
  x.Primeiro();
  EXPECT_EQ(x.ValorCampo("TOTAL").ComoInteiro(), 0);
  EXPECT_EQ(x.ValorCampo("PK").ComoInteiro(), 0);
}

// The per-driver page: a row without engine hours prints its three shares as 0.0 % in brackets,
// a row with them its own shares.
TEST(MontagemEstatisticoMotorista, PercentuaisSemHorimetroImpressosComoZero) {
  sdb::ListaEstatisticos r;
  auto& e = Entrada(r, "6");
  Detalhe(e, 41, {{"46", 10}, {"48", 8}, {"16", 5}});
  Detalhe(e, 42, {{"46", 10}, {"48", 8}});
  TMontagemEstatisticoMotorista m;
  ASSERT_TRUE(m.Montar(r, {}, [](const std::string& t) { ADD_FAILURE() << t; }));
  auto rel = cliente::TfrmRelatorioEstatisticoAVL::ModeloSintetico(
      "TfrmRelatorioEstatisticoMotorista", "pprRelatorioReferencia",
      {m.cdsVeiculos, m.cdsEstatisticos, m.cdsEventos, m.cdsExcessos, m.cdsFaixaGiroMotor, m.cdsFaixaVelocidade,
       m.cdsFaixaHorarioMov},
      false);
  for (const char* h : {"TituloGetText", "FormatarDistancia", "pprRelatorioReferenciaBeforePrint", "ppDBText28GetText"})
    rel->Registrar(h, [](cliente::TEvento&) {});
  cliente::TfrmRelatorioEstatisticoMotorista::PercentuaisHorimetroVazios(*rel, m.cdsEstatisticos);
  std::vector<std::string> percentuais;
  for (int p = 1; p <= rel->Paginas(); ++p)
    for (const auto& t : rel->Textos(p))
      if (t.Texto.startsWith('(') && t.Texto.endsWith("%)")) percentuais.push_back(t.Texto.toStdString());
  std::sort(percentuais.begin(), percentuais.end());
  EXPECT_EQ(percentuais,
            (std::vector<std::string>{"(0,0 %)", "(0,0 %)", "(0,0 %)", "(100,0 %)", "(30,0 %)", "(70,0 %)"}));
}

TEST(MontagemEstatisticoMotorista, FaixasHorariasDesdeOInicioEOrdenacao) {
  sdb::ListaEstatisticos r;
  for (const auto& [motorista, km] : {std::pair{"A", 90.0}, std::pair{"B", 10.0}, std::pair{"C", 50.0}}) {
    auto& d = Detalhe(Entrada(r, motorista), static_cast<int64_t>(km), {{"46", 10}});
    d.KmTotal = km;
    for (int h : {5, 6, 7, 8}) {
      auto& f = d.GetFaixaHorarioMov().Add();
      f.Minimo = h * kHora;
      f.Maximo = (h + 1) * kHora;
      f.TempoTotal = kHora / 2;
    }
  }
  TOpcoesMontagemMotorista o;
  o.Ordenacao = "KMTOTAL";
  TMontagemEstatisticoMotorista m;
  ASSERT_TRUE(m.Montar(r, o, [](const std::string& t) { ADD_FAILURE() << t; }));
  std::vector<std::string> ordem;
  for (m.cdsVeiculos.Primeiro(); !m.cdsVeiculos.Eof(); m.cdsVeiculos.Proximo())
    ordem.push_back(m.cdsVeiculos.ValorCampo("PLACA").ComoTexto());
  EXPECT_EQ(ordem, (std::vector<std::string>{"B", "C", "A"}));
  // Started at 06:30: the 07:00 band first, the 06:00 band last.
  std::vector<int> horas;
  auto& f = m.cdsFaixaHorarioMov;
  for (f.Primeiro(); !f.Eof(); f.Proximo())
    if (f.ValorCampo("PK").ComoInteiro() == 0)
      horas.push_back(static_cast<int>(f.ValorCampo("MINIMO").ComoDecimal() * 24 + 0.5));
  EXPECT_EQ(horas, (std::vector<int>{7, 8, 5, 6}));
}

// Ordering by a field a row leaves empty (engine hours without event "16") reads it as 0, as
// the fleet statistics do: no message, and that row sorts first.
TEST(MontagemEstatisticoMotorista, OrdenacaoPorCampoVazioLeZero) {
  for (const char* campo : {"TEMPOTOTAL_MOTORLIGADO", "TEMPOTOTAL_PARADOPERIODO", "NUMERO_PARKING"}) {
    sdb::ListaEstatisticos r;
    Detalhe(Entrada(r, "A"), 51, {{"46", 10}, {"16", 5}, {"36", 0, 4}});
    Detalhe(Entrada(r, "B"), 52, {{"46", 10}});
    TOpcoesMontagemMotorista o;
    o.Ordenacao = campo;
    TMontagemEstatisticoMotorista m;
    ASSERT_TRUE(m.Montar(r, o, [&](const std::string& t) { ADD_FAILURE() << campo << ": " << t; }));
    std::vector<std::string> ordem;
    for (m.cdsVeiculos.Primeiro(); !m.cdsVeiculos.Eof(); m.cdsVeiculos.Proximo())
      ordem.push_back(m.cdsVeiculos.ValorCampo("PLACA").ComoTexto());
    EXPECT_EQ(ordem, (std::vector<std::string>{"B", "A"})) << campo;
  }
}

TEST(MontagemEstatisticoMotorista, VarianteDaIntegracao) {
  sdb::ListaEstatisticos r;
  auto& a = Entrada(r, "123", 55);
  // "54" with a Total of 5,400 s registers 1 h 30; PFV 75.3 with no discount.
  Detalhe(a, 1, {{"46", 10}, {"48", 7.53}, {"54", 0, 5400, 100, 1}});
  auto& b = Entrada(r, "124", 56);
  b.DataHoraTermino = kDia + 1;  // a return in hour 0
  Detalhe(b, 2, {{"46", 10}});
  TOpcoesMontagemMotorista o;
  o.Integracao = true;
  o.PorEventos = true;
  o.Escolhidos = {"54"};
  o.NomeMotorista = [](const std::string& m) { return m == "123" ? "NOME CURTO" : "OUTRO"; };
  TMontagemEstatisticoMotorista m;
  ASSERT_TRUE(m.Montar(r, o, [](const std::string& t) { ADD_FAILURE() << t; }));
  auto& v = m.cdsVeiculos;
  v.Primeiro();
  EXPECT_EQ(v.ValorCampo("CODIGO").ComoInteiro(), 0);
  EXPECT_EQ(v.ValorCampo("DESCRICAO").ComoTexto(), "123 - NOME CURTO - 2 Veiculos");
  EXPECT_NEAR(v.ValorCampo("ITINERARIO_INICIO").ComoDecimal(), kDia + 6 * kHora, 1e-9);
  EXPECT_NEAR(v.ValorCampo("ITINERARIO_FIM").ComoDecimal(), kDia + 14 * kHora, 1e-9);
  v.Proximo();
  EXPECT_EQ(v.ValorCampo("CODIGO").ComoInteiro(), 1);
  EXPECT_NEAR(v.ValorCampo("ITINERARIO_FIM").ComoDecimal(), kDia + 23 * kHora, 1e-9);
  m.cdsExcessos.Primeiro();
  EXPECT_NEAR(m.cdsExcessos.ValorCampo("REGISTRADO").ComoDecimal(), 1.5 * kHora, 1e-12);
  m.cdsEstatisticos.Primeiro();
  EXPECT_TRUE(m.cdsEstatisticos.ValorCampo("EVENTO_1_DESCRICAO").Nulo());
  EXPECT_EQ(
      TMontagemEstatisticoMotorista::TextoPontuacaoIntegracao(m.cdsEstatisticos.ValorCampo("PONTUACAO").ComoDecimal()),
      "75,30");
  EXPECT_EQ(TMontagemEstatisticoMotorista::TextoPontuacaoIntegracao(7.53), "7,50");
}

}  // namespace
