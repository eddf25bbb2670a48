// The tunnel's settings as its settings file gives them, and what it writes back when missing.
#include <gtest/gtest.h>

#include "plataforma/config/ini.h"
#include "servidores/tunel/configuracao.h"
#include "tests/suporte/ambiente.h"

namespace {

// The tunnel forwards every unit frame: it sends in groups unless its settings turn them off.
TEST(ConfiguracaoTunel, EnvioEmGruposSalvoSeAConfiguracaoDisserOutraCoisa) {
  const auto pasta = teste::PastaTemporaria("tunel_config");
  struct Caso {
    const char* valor;  // nullptr: absent
    int esperado;
  };
  for (const Caso& c : {Caso{nullptr, 50}, Caso{"0", 0}, Caso{"1", 1}, Caso{"120", 120}}) {
    SCOPED_TRACE(c.valor ? c.valor : "(ausente)");
    plataforma::config::ArquivoIni ini(pasta / (std::string("t") + (c.valor ? c.valor : "_") + ".dat"));
    if (c.valor) ini.GravarTexto("ActiveMQ", "LoteTransacao", c.valor);
    const auto cfg = tunel::LerConfiguracoes(ini, "EnlaceTunel");
    EXPECT_EQ(cfg.Broker.LoteTransacao, c.esperado);
    EXPECT_EQ(ini.Valor("ActiveMQ", "LoteTransacao").value_or(""), c.valor ? c.valor : "50");
  }
}

}  // namespace
