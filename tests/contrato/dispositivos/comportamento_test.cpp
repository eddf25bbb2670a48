// Behaviour of the device-contract types beyond their fields: the alarm interpretation tree,
// macro paths, query-result data packets and the key lookups.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "contrato/DBDispositivos_Intf/ArvoreAlarmes.h"
#include "contrato/DBDispositivos_Intf/Consultas.h"
#include "contrato/DBDispositivos_Intf/PacoteDados.h"
#include "contrato/Mobile_Intf/IdentificadorMacro.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"

namespace db = DBDispositivos_Intf;

namespace {

// ---- Alarm interpretation tree ------------------------------------------------------------------

struct Parametro {
  double escala;
  bool tempoValidacao;
};

// Technology "10", device type "00", event "7" with the given parameters (positions from 1).
void MontarArvore(db::ListaAlarmesTecnologia& arvore, const std::vector<Parametro>& parametros) {
  auto& outra = arvore.Add();
  outra.Identificador = "12";
  auto& tec = arvore.Add();
  tec.Identificador = "10";
  auto& tipo = tec.GetDispositivos().Add();
  tipo.Identificador = "00";
  auto& evento = tipo.GetEventos().Add();
  evento.Identificador = "7";
  int posicao = 1;
  for (const auto& p : parametros) {
    auto& par = evento.GetParametros().Add();
    par.Posicao = posicao++;
    par.Escala = p.escala;
    par.TempoValidacao = p.tempoValidacao;
  }
}

std::vector<std::string> Valores(db::TAlarmesV2& alarme) {
  std::vector<std::string> r;
  auto& lista = alarme.GetInformacoes_Dinamicas();
  for (int i = 0; i < lista.GetCount(); ++i) r.push_back(lista.GetItems(i));
  return r;
}

struct CasoArvore {
  const char* nome;
  std::vector<Parametro> parametros;
  int evento;
  char separador;
  std::vector<std::string> valores;
  std::vector<std::string> esperados;
  int tempoValidacao;
};

void PrintTo(const CasoArvore& c, std::ostream* os) { *os << c.nome; }

class ArvoreAlarmes : public ::testing::TestWithParam<CasoArvore> {};

TEST_P(ArvoreAlarmes, AplicaEscalaEValidacaoPorPosicao) {
  const CasoArvore& c = GetParam();
  db::ListaAlarmesTecnologia arvore;
  MontarArvore(arvore, c.parametros);
  db::TAlarmesV2 alarme;
  alarme.Evento = c.evento;
  for (const auto& v : c.valores) alarme.GetInformacoes_Dinamicas().Add(v);
  EXPECT_EQ(db::AplicarParametrosAlarme(arvore, "10", "00", alarme, c.separador), c.tempoValidacao);
  EXPECT_EQ(Valores(alarme), c.esperados);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, ArvoreAlarmes,
    ::testing::Values(
        CasoArvore{"EscalaUmNaoMexe", {{1, false}, {1, false}}, 7, ',', {"1,5", "abc"}, {"1,5", "abc"}, 0},
        CasoArvore{"EscalaDoisComVirgula", {{2, false}}, 7, ',', {"1,5"}, {"3,00"}, 0},
        CasoArvore{"EscalaComPonto", {{0.1, false}}, 7, '.', {"250"}, {"25.00"}, 0},
        CasoArvore{"PontoNaoESeparadorSobVirgula", {{2, false}}, 7, ',', {"1.5"}, {"1.5"}, 0},
        CasoArvore{"TextoNaoNumericoFica", {{2, false}}, 7, ',', {"ABC"}, {"ABC"}, 0},
        CasoArvore{"SobraDeValoresMantida", {{2, false}}, 7, ',', {"2", "5", "x"}, {"4,00", "5", "x"}, 0},
        CasoArvore{"VazioMantemPosicao", {{2, false}, {1, true}}, 7, ',', {"", "30"}, {"", "30"}, 30},
        CasoArvore{"TempoValidacaoInteiro", {{1, false}, {1, true}}, 7, ',', {"9", "45"}, {"9", "45"}, 45},
        CasoArvore{"TempoValidacaoNaoInteiroDaZero", {{1, true}}, 7, ',', {"4x"}, {"4x"}, 0},
        CasoArvore{"TempoValidacaoDepoisDaEscala", {{2, true}}, 7, ',', {"15"}, {"30,00"}, 0},
        CasoArvore{"NegativoEscalado", {{3, false}}, 7, ',', {"-0,5"}, {"-1,50"}, 0},
        CasoArvore{"EventoDesconhecidoNaoMexe", {{2, true}}, 8, ',', {"15"}, {"15"}, 0}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(ArvoreAlarmesBusca, NivelAusenteNaoMexeNosValores) {
  db::ListaAlarmesTecnologia arvore;
  MontarArvore(arvore, {{2, true}});
  db::TAlarmesV2 alarme;
  alarme.Evento = 7;
  alarme.GetInformacoes_Dinamicas().Add("15");
  EXPECT_EQ(db::AplicarParametrosAlarme(arvore, "99", "00", alarme, ','), 0);
  EXPECT_EQ(db::AplicarParametrosAlarme(arvore, "10", "13", alarme, ','), 0);
  EXPECT_EQ(Valores(alarme), std::vector<std::string>{"15"});
  EXPECT_EQ(db::LocalizarEventoAlarme(arvore, "12", "00", 7), nullptr);
  ASSERT_NE(db::LocalizarEventoAlarme(arvore, "10", "00", 7), nullptr);
  EXPECT_EQ(db::LocalizarEventoAlarme(arvore, "10", "00", 7)->GetParametros().GetCount(), 1);
}

// ---- Macro paths --------------------------------------------------------------------------------

TEST(IdentificadorMacro, DoisDigitosPorNivel) {
  EXPECT_EQ(Mobile_Intf::MontarIdentificadorMacro({1, 12, 3}), "011203");
  EXPECT_EQ(Mobile_Intf::MontarIdentificadorMacro({}), "");
  EXPECT_EQ(Mobile_Intf::MontarIdentificadorMacro({0, 99}), "0099");
  EXPECT_EQ(Mobile_Intf::NiveisIdentificadorMacro("011203"), (std::vector<int>{1, 12, 3}));
}

TEST(IdentificadorMacro, ForaDaFaixaOuMalFormadoFalha) {
  EXPECT_THROW(Mobile_Intf::MontarIdentificadorMacro({1, 100}), EConvertError);
  EXPECT_THROW(Mobile_Intf::MontarIdentificadorMacro({-1}), EConvertError);
  EXPECT_THROW(Mobile_Intf::NiveisIdentificadorMacro("0112A"), EConvertError);
  EXPECT_THROW(Mobile_Intf::NiveisIdentificadorMacro("01x2"), EConvertError);
}

// ---- Query results as data packets ---------------------------------------------------------------

db::TPacoteDados PacoteDeMacros() {
  db::TPacoteDados p;
  p.AdicionarColuna("CODIGO", db::TipoColunaPacote::Inteiro);
  p.AdicionarColuna("HODOMETRO", db::TipoColunaPacote::Inteiro64);
  p.AdicionarColuna("VALOR", db::TipoColunaPacote::Real);
  p.AdicionarColuna("NOME", db::TipoColunaPacote::Texto, 40);
  p.AdicionarColuna("OBS", db::TipoColunaPacote::Memo);
  p.AdicionarColuna("DATAHORA", db::TipoColunaPacote::DataHora);
  p.AdicionarColuna("DIA", db::TipoColunaPacote::Data);
  p.AdicionarColuna("HORA", db::TipoColunaPacote::Hora);
  p.AdicionarColuna("ATIVO", db::TipoColunaPacote::Booleano);
  return p;
}

TEST(PacoteDados, ResultadoVazioTrazAsColunas) {
  db::TResultadoQuery resultado;
  db::PreencherResultadoQuery(resultado, "MACROS", PacoteDeMacros());
  EXPECT_EQ(resultado.NomeQuery, "MACROS");
  EXPECT_NE(resultado.XML.find("<DATAPACKET Version=\"2.0\">"), std::string::npos);
  EXPECT_NE(resultado.XML.find("<FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"40\""), std::string::npos);
  EXPECT_NE(resultado.XML.find("<ROWDATA"), std::string::npos);
  EXPECT_EQ(resultado.XML.find("<ROW "), std::string::npos);
  auto lido = db::TPacoteDados::DeXML(resultado.XML);
  EXPECT_EQ(lido.Colunas(), PacoteDeMacros().Colunas());
  EXPECT_TRUE(lido.Linhas().empty());
}

TEST(PacoteDados, LinhasComNulosVoltamIguais) {
  auto p = PacoteDeMacros();
  const TDateTime quando = plataforma::CodificarDataHora(2024, 1, 31, 12, 34, 56, 789);
  p.AdicionarLinha({int64_t{7}, int64_t{5'000'000'000LL}, 1.5, std::string("Ação <\"&'>"),
                    std::string("linha1\nlinha2"), quando, plataforma::CodificarData(2024, 2, 29),
                    plataforma::CodificarHora(23, 59, 58, 1), true});
  p.AdicionarLinha({int64_t{-1}, {}, {}, {}, {}, {}, {}, {}, false});
  const std::string xml = p.ParaXML();
  EXPECT_NE(xml.find("DATAHORA=\"20240131T12:34:56789\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("DIA=\"20240229\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("ATIVO=\"TRUE\""), std::string::npos) << xml;
  EXPECT_EQ(db::TPacoteDados::DeXML(xml), p);
}

TEST(PacoteDados, ErrosDeUsoEDeTexto) {
  auto p = PacoteDeMacros();
  EXPECT_THROW(p.AdicionarLinha({int64_t{1}}), EConvertError);
  std::vector<db::ValorPacote> errada(9);
  errada[0] = std::string("7");
  EXPECT_THROW(p.AdicionarLinha(errada), EConvertError);
  errada[0] = int64_t{5'000'000'000LL};  // beyond an i4 column
  EXPECT_THROW(p.AdicionarLinha(errada), EConvertError);
  EXPECT_THROW(p.AdicionarColuna("codigo", db::TipoColunaPacote::Texto), EConvertError);
  EXPECT_THROW(db::TPacoteDados::DeXML("<nada/>"), EConvertError);
  EXPECT_THROW(db::TPacoteDados::DeXML("<DATAPACKET"), EConvertError);
  EXPECT_THROW(
      db::TPacoteDados::DeXML("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/>"
                              "</FIELDS></METADATA><ROWDATA><ROW A=\"x\"/></ROWDATA></DATAPACKET>"),
      EConvertError);
}

// ---- Key lookups ----------------------------------------------------------------------------------

TEST(Consultas, IgnoradosSemRepeticao) {
  db::ListaVeiculoCRC ignorados;
  EXPECT_TRUE(db::AdicionarIgnorado(ignorados, "123456"));
  EXPECT_TRUE(db::AdicionarIgnorado(ignorados, "ABC"));
  EXPECT_FALSE(db::AdicionarIgnorado(ignorados, "123456"));
  EXPECT_TRUE(db::AdicionarIgnorado(ignorados, "abc"));  // serial numbers compare exactly
  ASSERT_EQ(ignorados.GetCount(), 3);
  EXPECT_EQ(ignorados.GetItems(1)->NumeroSerie, "ABC");
  EXPECT_EQ(ignorados.GetItems(1)->CodigoVeiculo, 0);
}

TEST(Consultas, VeiculoPorNumeroDeSerie) {
  db::ListaVeiculoBaixaHistorico lista;
  lista.Add().NumeroSerie = "0042";
  lista.Add().NumeroSerie = "42";
  EXPECT_EQ(db::LocalizarVeiculo(lista, "42"), lista.GetItems(1));
  EXPECT_EQ(db::LocalizarVeiculo(lista, "0042"), lista.GetItems(0));
  EXPECT_EQ(db::LocalizarVeiculo(lista, "43"), nullptr);
  db::ListaVeiculoBaixaHistorico vazia;
  EXPECT_EQ(db::LocalizarVeiculo(vazia, "42"), nullptr);
}

}  // namespace
