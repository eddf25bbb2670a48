// Behaviour of the application-server and geo-reference contract types beyond their fields.
#include <gtest/gtest.h>

#include <clocale>
#include <numbers>
#include <cmath>
#include <tuple>

#include "contrato/ServidorDataBase_Intf/Comportamento.h"
#include "contrato/TipoGeoReferenciamento_Intf/Periodico.h"
#include "plataforma/base/datahora.h"

namespace sdb = ServidorDataBase_Intf;
namespace geo = TipoGeoReferenciamento_Intf;

// ---- Fences -------------------------------------------------------------------------------------

TEST(CercaEletronica, TresPontosDaoReferenciaCantoEVertices) {
  sdb::TCercaEletronica cerca;
  sdb::PreencherGeometriaCerca(cerca, {{-10, -20}, {-30, -40}, {-50, -5}});
  EXPECT_EQ(cerca.GetAbsolutoReferencia().Longitude, 10);
  EXPECT_EQ(cerca.GetAbsolutoReferencia().Latitude, 5);
  EXPECT_EQ(cerca.GetMaiorAbsoluto().Longitude, 50);
  EXPECT_EQ(cerca.GetMaiorAbsoluto().Latitude, 40);
  EXPECT_EQ(cerca.NumeroLados, 2);
  const std::tuple<int, int> esperados[] = {{0, 15}, {20, 35}, {40, 0}};  // (Longitude, Latitude)
  auto& v = cerca.GetPontos();
  ASSERT_EQ(v.GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(v.GetItems(i)->Longitude, std::get<0>(esperados[i])) << i;
    EXPECT_EQ(v.GetItems(i)->Latitude, std::get<1>(esperados[i])) << i;
  }
}

TEST(CercaEletronica, SemPontosFicaComLimitesIniciais) {
  sdb::TCercaEletronica cerca;
  sdb::PreencherGeometriaCerca(cerca, {});
  EXPECT_EQ(cerca.GetPontos().GetCount(), 0);
  EXPECT_EQ(cerca.GetAbsolutoReferencia().Longitude, 100000000);
  EXPECT_EQ(cerca.GetAbsolutoReferencia().Latitude, 100000000);
  EXPECT_EQ(cerca.GetMaiorAbsoluto().Longitude, 0);
  EXPECT_EQ(cerca.GetMaiorAbsoluto().Latitude, 0);
  EXPECT_EQ(cerca.NumeroLados, -1);
}

TEST(CercaEletronica, CoordenadasNegadasNegativasDeixamCantoOpostoEmZero) {
  sdb::TCercaEletronica cerca;
  sdb::PreencherGeometriaCerca(cerca, {{10, 20}, {30, 5}});
  EXPECT_EQ(cerca.GetMaiorAbsoluto().Longitude, 0);
  EXPECT_EQ(cerca.GetMaiorAbsoluto().Latitude, 0);
  EXPECT_EQ(cerca.GetAbsolutoReferencia().Longitude, -30);
  EXPECT_EQ(cerca.GetAbsolutoReferencia().Latitude, -20);
}

// ---- Letters ------------------------------------------------------------------------------------

TEST(LetrasPendencia, ResultadoDoComandoEDaMensagem) {
  struct Caso {
    const char* letra;
    sdb::ResultadoPendencia comando, mensagem;
  };
  const Caso casos[] = {
      {"S", sdb::ResultadoPendencia_rpSucesso, sdb::ResultadoPendencia_rpSucesso},
      {"F", sdb::ResultadoPendencia_rpFalha, sdb::ResultadoPendencia_rpFalha},
      {"C", sdb::ResultadoPendencia_rpCancelada, sdb::ResultadoPendencia_rpCancelada},
      {"D", sdb::ResultadoPendencia_rpDesconectado, sdb::ResultadoPendencia_rpDesconectado},
      {"X", sdb::ResultadoPendencia_rpSucesso, sdb::ResultadoPendencia_rpDesconectado},
      {"Z", sdb::ResultadoPendencia_rpSucesso, sdb::ResultadoPendencia_rpDesconectado},
      {"", sdb::ResultadoPendencia_rpSucesso, sdb::ResultadoPendencia_rpDesconectado},
      {"s", sdb::ResultadoPendencia_rpSucesso, sdb::ResultadoPendencia_rpDesconectado},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(sdb::ResultadoPendenciaDaLetra(c.letra), c.comando) << c.letra;
    EXPECT_EQ(sdb::ResultadoMensagemDaLetra(c.letra), c.mensagem) << c.letra;
  }
}

TEST(LetrasPendencia, StatusDoComando) {
  const std::pair<const char*, sdb::StatusPendencia> casos[] = {
      {"A", sdb::StatusPendencia_spAguardando}, {"C", sdb::StatusPendencia_spCarregado},
      {"E", sdb::StatusPendencia_spExecutando}, {"X", sdb::StatusPendencia_spExecutado},
      {"P", sdb::StatusPendencia_spAguardando}, {"", sdb::StatusPendencia_spAguardando},
  };
  for (const auto& [letra, status] : casos) EXPECT_EQ(sdb::StatusPendenciaDaLetra(letra), status) << letra;
}

// ---- Web-map correction -------------------------------------------------------------------------

class CorrecaoMapa : public ::testing::Test {
protected:
  void SetUp() override {
    c.COS_BA = 1;
    c.COS_MENOSRELATIVO = 1;
    c.ESCALA_LONGITUDE = 1;
  }
  sdb::TGoogle_Correcoes_Coordenadas c;  // identity: base (0,0), no rotation, scale 1
};

TEST_F(CorrecaoMapa, IdentidadeDevolveAPosicao) {
  const auto r = sdb::AplicarCorrecao(c, 0, 10);
  EXPECT_DOUBLE_EQ(r.Latitude, 0);
  EXPECT_DOUBLE_EQ(r.Longitude, 10);
  const auto inv = sdb::AplicarCorrecaoInversa(c, 0, 10);
  EXPECT_DOUBLE_EQ(inv.Latitude, 0);
  EXPECT_DOUBLE_EQ(inv.Longitude, 10);
}

TEST_F(CorrecaoMapa, EscalaDeLongitudeZeroNaoDivide) {
  c.ESCALA_LONGITUDE = 0;
  const auto r = sdb::AplicarCorrecao(c, 0, 10);
  EXPECT_TRUE(std::isfinite(r.Longitude));
  EXPECT_DOUBLE_EQ(r.Longitude, 10);
}

TEST_F(CorrecaoMapa, DeslocamentoEInversoEspelhado) {
  c.B_LONGITUDE = 2;  // x = lon - 2
  c.M_LATITUDE = 0;
  c.ESCALA_LATITUDE = 0.5;                        // y -= 0.5 x
  const auto r = sdb::AplicarCorrecao(c, 0, 10);  // x = 8, y = 0 - 4 = -4 -> lat 4
  EXPECT_DOUBLE_EQ(r.Latitude, 4);
  EXPECT_DOUBLE_EQ(r.Longitude, 8 / std::cos(4 / 10800.0 * std::numbers::pi));
  const auto inv = sdb::AplicarCorrecaoInversa(c, 0, 10);
  EXPECT_DOUBLE_EQ(inv.Latitude, -4);
  EXPECT_DOUBLE_EQ(inv.Longitude, 20 - r.Longitude);
}

// ---- Sectors ------------------------------------------------------------------------------------

TEST(TurnoSetor, LimitesDoTurno) {
  const TDateTime dia = plataforma::CodificarData(2024, 3, 15);
  struct Caso {
    int h, m, s;
    const char* turno;
  };
  const Caso casos[] = {{0, 0, 0, "NOTURNO"},  {3, 59, 0, "NOTURNO"}, {3, 59, 59, "NOTURNO"},
                        {4, 0, 0, "DIURNO"},   {12, 0, 0, "DIURNO"},  {17, 0, 0, "DIURNO"},
                        {17, 0, 1, "NOTURNO"}, {17, 1, 0, "NOTURNO"}, {23, 59, 0, "NOTURNO"}};
  for (const auto& c : casos)
    EXPECT_EQ(sdb::TurnoDoHorario(dia + plataforma::CodificarHora(c.h, c.m, c.s)), c.turno)
        << c.h << ":" << c.m << ":" << c.s;
}

TEST(TurnoSetor, SemPrevisaoUsaAHoraAtual) {
  const TDateTime agora = plataforma::CodificarDataHora(2024, 3, 15, 18, 0);
  EXPECT_EQ(sdb::TurnoPrevisto(0, agora), "NOTURNO");
  EXPECT_EQ(sdb::TurnoPrevisto(plataforma::CodificarDataHora(2024, 3, 16, 8, 0), agora), "DIURNO");
}

TEST(TurnoSetor, TextoDoStatusDeAbertura) {
  EXPECT_EQ(sdb::TextoStatusAbertura(0), "Abertura com sucesso");
  EXPECT_EQ(sdb::TextoStatusAbertura(1), "RD digitada errada");
  EXPECT_EQ(sdb::TextoStatusAbertura(5), "Setor aberto fora da garagem");
  EXPECT_EQ(sdb::TextoStatusAbertura(6), "Abertura com sucesso");
  EXPECT_EQ(sdb::TextoStatusAbertura(-1), "Abertura com sucesso");
}

// ---- Map-vendor texts ---------------------------------------------------------------------------

// Decimals must keep the point even where the machine's locale writes a comma.
class TextosMapLink : public ::testing::Test {
protected:
  void SetUp() override {
    anterior_ = std::setlocale(LC_ALL, nullptr);
    for (const char* l : {"pt_BR.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"})
      if (std::setlocale(LC_ALL, l)) break;
  }
  void TearDown() override { std::setlocale(LC_ALL, anterior_.c_str()); }
  std::string anterior_;
};

TEST_F(TextosMapLink, EnderecoDaResposta) {
  const char* resposta =
      "{\"logradouro\":\"Rua A\",\"numero\":\"10\",\"cep\":\"01000-000\","
      "\"cidade\":\"Sao Paulo\",\"estado\":\"SP\",\"bairro\":\"Centro\",\"pais\":\"Brasil\"}";
  sdb::TEndereco e;
  sdb::PreencherEnderecoDaResposta(e, resposta, false);
  EXPECT_EQ(e.Endereco, "Rua A");
  EXPECT_EQ(e.Numero, "10");
  EXPECT_EQ(e.Cep, "01000-000");
  EXPECT_EQ(e.Cidade, "Sao Paulo");
  EXPECT_EQ(e.Estado, "SP");
  EXPECT_EQ(e.Bairro, "Centro");
  EXPECT_EQ(e.Pais, "");
  sdb::PreencherEnderecoDaResposta(e, resposta, true);
  EXPECT_EQ(e.Pais, "Brasil");
}

TEST_F(TextosMapLink, RespostaCurtaDeixaCamposVazios) {
  sdb::TEndereco e;
  sdb::PreencherEnderecoDaResposta(e, "{\"logradouro\":\"Rua A\"}", true);
  EXPECT_EQ(e.Endereco, "Rua A");
  EXPECT_EQ(e.Numero, "");
  EXPECT_EQ(e.Pais, "");
}

TEST_F(TextosMapLink, TextosEnviados) {
  sdb::TEndereco e;
  e.Estado = "SP";
  e.Cidade = "Campinas";
  e.Endereco = "Av. Brasil";
  e.Numero = "100";
  EXPECT_EQ(sdb::TextoGeocode(e), "SP,Campinas,Av. Brasil,100");

  sdb::TDadosVeiculo d;
  d.Categoria = 2;
  d.ConsumoMedio = 3.456;
  d.VelocidadeMedia = 60;
  d.Otimizado = "false";
  d.PrecoCombustivel = 5.5;
  d.CapacidadeTanque = 100;
  EXPECT_EQ(sdb::TextoDadosVeiculo(d), "2,3.46,60,0,false,5.50,100;");

  sdb::TCidades c;
  c.Descricao = "Campinas, SP";
  c.Lat = -22905560;
  c.Lon = -47060830;
  EXPECT_EQ(sdb::TextoCidade(c), "Campinas SP,-22.90556,-47.06083;");

  sdb::ListaCidades lista;
  lista.Add().Descricao = "A";
  EXPECT_EQ(sdb::TextoRotaRodoviaria(d, lista), "2,3.46,60,0,false,5.50,100;A,0,0;");
}

TEST(TiposMapLink, LetraEGraus) {
  EXPECT_EQ(sdb::LetraTipoPonto(sdb::TipoPontoRoterizacao_Cliente), "C");
  EXPECT_EQ(sdb::LetraTipoPonto(sdb::TipoPontoRoterizacao_Referencia), "R");
  EXPECT_EQ(sdb::LetraTipoPonto(sdb::TipoPontoRoterizacao_Localidade), "R");
  EXPECT_EQ(sdb::MilionesimosDeGrau(-23.5), -23500000);
  EXPECT_EQ(sdb::MilionesimosDeGrau(-46.6333339), -46633334);
}

// ---- Geo-reference unit -------------------------------------------------------------------------

TEST(PontoPeriodico, IdentificadorEHodometro) {
  EXPECT_EQ(geo::IdentificadorPeriodico(12, 7), "12_7");
  const std::tuple<int64_t, double, int> casos[] = {{123456, 123, 456}, {999, 0, 999}, {1000, 1, 0}, {-5, 0, 0}};
  for (const auto& [metros, km, sobra] : casos) {
    geo::TPontoPeriodico p;
    p.Hodometro = 9;
    p.HodometroSobra = 9;
    geo::PreencherHodometro(p, metros);
    EXPECT_EQ(p.Hodometro, km) << metros;
    EXPECT_EQ(p.HodometroSobra, sobra) << metros;
  }
}
