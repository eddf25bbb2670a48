// The application server's settings: defaults written back, clamps, level texts, and the list
// time-out turned into a time text.
#include <gtest/gtest.h>

#include "plataforma/config/ini.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "tests/suporte/tabela_configuracao.h"

using namespace dbclient;
using plataforma::config::ArquivoIni;

namespace {

using CasoConfig = teste::CasoConfiguracao<TConfiguracoesDBClient>;
using teste::V;

class Configuracao : public ::testing::TestWithParam<CasoConfig> {};

TEST_P(Configuracao, LeCorrigeEGravaComoAsRegrasDizem) {
  teste::VerificarCaso(GetParam(), "dbc_config", [](ArquivoIni& ini) { return LerConfiguracoes(ini, "PonteCliente"); });
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Configuracao,
    ::testing::Values(
        CasoConfig{"ArquivoVazioGravaOsPadroes", "",
                   [](auto& c, auto& i) {
                     EXPECT_EQ(c.PortaServer, 10103);
                     EXPECT_EQ(V(i, "Servidor", "PortaServer"), "10103");
                     EXPECT_EQ(c.NumeroComandos, 15);
                     EXPECT_EQ(c.TimeOutListaComando, "00:00:55");
                     EXPECT_EQ(c.DeltaTimeOutComando, "00:03");
                     EXPECT_EQ(c.DuracaoSessao, 15);
                     EXPECT_EQ(V(i, "Sessao", "Duracao"), "15");
                     EXPECT_EQ(c.NivelLog, stError);
                     EXPECT_EQ(c.NivelLogAMQ, stDebug);
                     EXPECT_EQ(c.IdentificadorAMQ, "PonteCliente");
                     EXPECT_EQ(c.PortaAMQ, 61613);
                     EXPECT_TRUE(c.GeoCodeZenthar);
                     EXPECT_FALSE(c.GeoCodeAMQ);
                     EXPECT_TRUE(V(i, "GeoCode", "Zenthar").has_value());
                     EXPECT_TRUE(V(i, "GeoCode", "AMQ").has_value());
                     EXPECT_EQ(c.RoleBD, "tervia");
                     EXPECT_EQ(V(i, "BancoDados", "RoleBD"), "tervia");
                     EXPECT_EQ(c.PortaTramix, 11199);
                     EXPECT_EQ(c.InterfaceUtilizar, "True");
                     EXPECT_EQ(c.TamanhoMaximoResposta, 67108864u);
                     EXPECT_EQ(V(i, "Servidor", "TamanhoMaximoResposta"), "67108864");
                   }},
        CasoConfig{"PortaMenosUmGravaOPadrao", "[Servidor]\nPortaServer=-1\n",
                   [](auto& c, auto& i) {
                     EXPECT_EQ(c.PortaServer, 10103);
                     EXPECT_EQ(V(i, "Servidor", "PortaServer"), "10103");
                   }},
        CasoConfig{"PortaPresenteFicaComoEsta", "[Servidor]\nPortaServer=12345\n",
                   [](auto& c, auto& i) {
                     EXPECT_EQ(c.PortaServer, 12345);
                     EXPECT_EQ(V(i, "Servidor", "PortaServer"), "12345");
                   }},
        CasoConfig{"NumeroComandosAbaixoDe10", "[Comandos]\nNumeroComandos=5\n",
                   [](auto& c, auto&) { EXPECT_EQ(c.NumeroComandos, 10); }},
        CasoConfig{"NumeroComandosAcimaDe200", "[Comandos]\nNumeroComandos=500\n",
                   [](auto& c, auto&) { EXPECT_EQ(c.NumeroComandos, 200); }},
        CasoConfig{"NivelEmOutraCaixaNaoValeNada", "[Log]\nLevel=stdebug\n",
                   [](auto& c, auto&) { EXPECT_FALSE(c.NivelLog.has_value()); }},
        CasoConfig{"NivelDebugExato", "[Log]\nLevel=stDebug\n", [](auto& c, auto&) { EXPECT_EQ(c.NivelLog, stDebug); }},
        CasoConfig{"NivelDoBrokerEmQualquerCaixa", "[ActiveMQ]\nLogLevel=STWARNING\n",
                   [](auto& c, auto&) { EXPECT_EQ(c.NivelLogAMQ, stWarning); }},
        CasoConfig{"SecaoGeoCodePresenteNaoRecebeChaves", "[GeoCode]\nZenthar=0\n",
                   [](auto& c, auto& i) {
                     EXPECT_FALSE(c.GeoCodeZenthar);
                     EXPECT_FALSE(c.GeoCodeAMQ);
                     EXPECT_FALSE(V(i, "GeoCode", "AMQ").has_value());
                   }},
        CasoConfig{"TimeOutDaListaEmSegundos", "[TimeOutListaComando]\nTimeOut=125\n",
                   [](auto& c, auto&) { EXPECT_EQ(c.TimeOutListaComando, "00:02:05"); }},
        CasoConfig{"RoleDoBancoComoSetting", "[BancoDados]\nRoleBD=outra\n",
                   [](auto& c, auto&) { EXPECT_EQ(c.RoleBD, "outra"); }},
        CasoConfig{"TamanhoMaximoRespostaLido", "[Servidor]\nTamanhoMaximoResposta=1048576\n",
                   [](auto& c, auto& i) {
                     EXPECT_EQ(c.TamanhoMaximoResposta, 1048576u);
                     EXPECT_EQ(V(i, "Servidor", "TamanhoMaximoResposta"), "1048576");
                   }},
        CasoConfig{"TamanhoMaximoRespostaZeroDaOPadrao", "[Servidor]\nTamanhoMaximoResposta=0\n",
                   [](auto& c, auto&) { EXPECT_EQ(c.TamanhoMaximoResposta, 67108864u); }},
        CasoConfig{"TamanhoMaximoRespostaSemNumeroDaOPadrao", "[Servidor]\nTamanhoMaximoResposta=muito\n",
                   [](auto& c, auto&) { EXPECT_EQ(c.TamanhoMaximoResposta, 67108864u); }},
        CasoConfig{"TamanhoMaximoRespostaAlemDoQueUmQuadroAnuncia", "[Servidor]\nTamanhoMaximoResposta=99999999999\n",
                   [](auto& c, auto&) { EXPECT_EQ(c.TamanhoMaximoResposta, 4294967295u); }}),
    teste::NomeDoCaso());

TEST(TimeOutListaComando, SegundosViramTextoDeHora) {
  const std::pair<int, const char*> casos[] = {{55, "00:00:55"},   {60, "00:00:59"},  {61, "00:01:01"},
                                               {120, "00:01:59"},  {125, "00:02:05"}, {3599, "00:59:59"},
                                               {7200, "00:59:59"}, {0, "00:00:00"}};
  for (const auto& [segundos, texto] : casos) EXPECT_EQ(TextoTimeOutListaComando(segundos), texto) << segundos;
}

TEST(NumeroComandos, FicaEntre10e200) {
  EXPECT_EQ(LimitarNumeroComandos(-3), 10);
  EXPECT_EQ(LimitarNumeroComandos(10), 10);
  EXPECT_EQ(LimitarNumeroComandos(150), 150);
  EXPECT_EQ(LimitarNumeroComandos(201), 200);
}

}  // namespace
