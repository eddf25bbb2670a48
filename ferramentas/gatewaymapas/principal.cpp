// GatewayMapas: the map gateway of the demonstration's installation, answering the application
// server's addresses, geocodes, routes and distances from the demo city's own streets (see
// gateway.h). A server program on the service frame (--daemon, --status, --stop, --config-dir).
// Settings in "GatewayMapas.dat" of its folder: [Gateway] Host (127.0.0.1; loopback only), Porta
// (11115, PonteCliente's [MapLink] Port) and Ruas (the streets file, see mapa_ruas.h; relative to
// the folder; "ruas.txt" by default).
#include <fstream>
#include <memory>

#include <fmt/format.h>

#include "ferramentas/gatewaymapas/gateway.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/config/ini.h"
#include "plataforma/servico/servico.h"

int main(int argc, char** argv) {
  std::unique_ptr<gatewaymapas::TGatewayMapas> gateway;
  plataforma::servico::DefinicaoServico def;
  def.nome = "GatewayMapas";
  def.nomeExibicao = "Norvale - Gateway de mapas da demonstração";
  def.iniciar = [&gateway](plataforma::servico::Contexto& ctx) {
    plataforma::config::ArquivoIni ini(ctx.ArquivoDat());
    const std::string host = ini.LerTexto("Gateway", "Host", "127.0.0.1", true);
    const long long porta = ini.LerInteiro("Gateway", "Porta", 11115, true);
    std::filesystem::path ruas = ini.LerTexto("Gateway", "Ruas", "ruas.txt", true);
    ini.SalvarSeModificado();
    if (porta <= 0 || porta > 65535) throw Exception(fmt::format("[Gateway] Porta {} inválida", porta));
    if (ruas.is_relative()) ruas = ctx.PastaConfig() / ruas;
    std::ifstream f(ruas);
    if (!f) throw Exception(fmt::format("arquivo de ruas {} não encontrado", ruas.string()));
    auto mapa = std::make_shared<const gatewaymapas::TMapaRuas>(gatewaymapas::TMapaRuas::Ler(f));
    if (mapa->Ruas() == 0) throw Exception(fmt::format("{}: nenhuma rua", ruas.string()));
    gateway = std::make_unique<gatewaymapas::TGatewayMapas>(mapa, host, static_cast<uint16_t>(porta));
  };
  def.parar = [&gateway](plataforma::servico::Contexto&) { gateway.reset(); };
  def.tolerancia_parada = std::chrono::seconds(10);
  return plataforma::servico::ExecutarServico(argc, argv, def);
}
