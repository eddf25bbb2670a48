// The settings page's apply of PortaCAN, PortaRFID and PortaMifare: broker settings the core
// refuses change nothing; accepted ones are written to each program's settings file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/perifericos/uCan.h"
#include "servidores/perifericos/uCartoes.h"
#include "tests/suporte/ambiente.h"
#include "tests/suporte/laco_principal.h"

namespace {
struct Caso {
  const char* programa;
  std::function<std::unique_ptr<perifericos::TDMPrincipalLeitor>(TOpcoesDM)> criar;
};
}  // namespace

TEST(ConfiguracoesLeitores, RecusadasNaoGravamAceitasGravamOTempoDoTunel) {
  const auto pasta = teste::PastaTemporaria("leitores_configuracoes");
  plataforma::config::DefinirPastaPrograma(pasta);
  teste::LacoPrincipal laco;
  const Caso casos[] = {
      {"PortaCAN", [](TOpcoesDM o) { return std::make_unique<can::TDMPrincipal>(o); }},
      {"PortaRFID", [](TOpcoesDM o) { return std::make_unique<cartoes::TDMPrincipal>(o, cartoes::TTipoLeitor::RFID); }},
      {"PortaMifare",
       [](TOpcoesDM o) { return std::make_unique<cartoes::TDMPrincipal>(o, cartoes::TTipoLeitor::Mifare); }},
  };
  for (const auto& caso : casos) {
    TOpcoesDM o;
    o.ArquivoDat = pasta / (std::string(caso.programa) + ".dat");
    o.Io = &laco.Io();
    o.TituloAplicacao = caso.programa;
    auto dm = caso.criar(o);
    dm->DataModuleCreate();
    auto c = dm->MostrarConfiguracoes();
    const std::string timeOutAntes = plataforma::config::ArquivoIni(o.ArquivoDat).LerTexto("Configuracao", "TimeOut");
    std::string aviso;
    c.TimeOutTunelMinutos = 3;
    auto porta80 = c;
    porta80.Porta = 80;
    EXPECT_FALSE(dm->AplicarConfiguracoes(porta80, [&](const std::string& t) { aviso = t; })) << caso.programa;
    EXPECT_EQ(aviso, "Favor informar uma porta maior do que 1024!");
    auto semIdentificador = c;
    semIdentificador.Identificador = "  ";
    EXPECT_FALSE(dm->AplicarConfiguracoes(semIdentificador)) << caso.programa;
    EXPECT_EQ(plataforma::config::ArquivoIni(o.ArquivoDat).LerTexto("Configuracao", "TimeOut"), timeOutAntes);
    EXPECT_NE(timeOutAntes, "00:03:00");

    c.Replicado = true;
    ASSERT_TRUE(dm->AplicarConfiguracoes(c)) << caso.programa;
    plataforma::config::ArquivoIni dat(o.ArquivoDat);
    EXPECT_EQ(dat.LerTexto("Configuracao", "TimeOut"), "00:03:00") << caso.programa;
    EXPECT_TRUE(dat.LerBooleano("Configuracao", "Replicado", false));
    EXPECT_TRUE(dm->replicado);
    EXPECT_DOUBLE_EQ(dm->MostrarConfiguracoes().TimeOutTunelMinutos, 3);
    laco.Executar([&] { dm.reset(); });
  }
}
