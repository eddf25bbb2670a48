#include "plataforma/http/clientes/ServicoBus_dbDisp.h"

#include <fmt/format.h>

#include "plataforma/config/ini.h"
#include "plataforma/http/xml_soap.h"

namespace ServidorTramix_Intf {

using namespace plataforma::http;

ConfiguracaoServicoBus ConfiguracaoServicoBus::Ler(plataforma::config::ArquivoIni& ini) {
  ConfiguracaoServicoBus c;
  c.Host = ini.LerTexto("ServidorProcessosTramix", "Host", c.Host);
  c.Namespace = ini.LerTexto("ServidorProcessosTramix", "Namespace", c.Namespace);
  return c;
}

std::string ConfiguracaoServicoBus::Location() const { return fmt::format("http://{}:13101/servicoDbDisp", Host); }
std::string ConfiguracaoServicoBus::Wsdl() const { return Location() + "?wsdl"; }

TServicoBus_dbDisp_Proxy::TServicoBus_dbDisp_Proxy(MensagemSoap& mensagem, CanalHttp& canal,
                                                   ConfiguracaoServicoBus configuracao)
    : fMensagem(mensagem), fCanal(canal), fConfiguracao(std::move(configuracao)) {}

void TServicoBus_dbDisp_Proxy::recebeHistoricos(const ArrayOfVeiculoTramix_dbDisp& ListaVeiculosTramix) {
  const std::string acao = fConfiguracao.Namespace + "IServicoBus_dbDisp/recebeHistoricos";
  ChamadaSoap chamada(fMensagem, fCanal,
                      {{"Action", acao},
                       {"Location", fConfiguracao.Location()},
                       {"remap_recebeHistoricos", acao},
                       {"SOAPInputNameOverride", "recebeHistoricos"},
                       {"SOAPOutputNameOverride", "recebeHistoricosResponse"},
                       {"Style", "document"},
                       {"TargetNamespace", fConfiguracao.Namespace},
                       {"Type", "SOAP"},
                       {"Use", "literal"},
                       {"Wsdl", fConfiguracao.Wsdl()}});
  fMensagem.Inicializar("ServidorTramix", __GetInterfaceName(), "recebeHistoricos");
  fMensagem.EscreverParametro("ListaVeiculosTramix", ListaVeiculosTramix);
  chamada.Despachar(Registro);
  // The answer (recebeHistoricosResponse) carries nothing the caller needs.
}

void ConfigurarCanalServicoBus(CanalHttp& canal, std::string_view url) {
  canal.TempoEnvio = std::chrono::milliseconds(5000);
  canal.TempoRecebimento = std::chrono::milliseconds(5000);
  canal.TargetUrl.assign(url);
}

}  // namespace ServidorTramix_Intf
