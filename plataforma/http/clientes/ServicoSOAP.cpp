#include "plataforma/http/clientes/ServicoSOAP.h"

#include <fmt/format.h>

#include "plataforma/config/ini.h"
#include "plataforma/http/xml_soap.h"

namespace SOAP_Intf {

using namespace plataforma::http;

namespace {
const std::vector<std::string_view> kSenhas = {"Senha"};
}

ConfiguracaoServicoSOAP ConfiguracaoServicoSOAP::Ler(plataforma::config::ArquivoIni& ini) {
  ConfiguracaoServicoSOAP c;
  c.Namespace = ini.LerTexto("ServicoSOAP", "Namespace", c.Namespace);
  c.Wsdl = ini.LerTexto("ServicoSOAP", "Wsdl", c.Wsdl);
  return c;
}

TServicoSOAP_Proxy::TServicoSOAP_Proxy(MensagemSoap& mensagem, CanalHttp& canal, ConfiguracaoServicoSOAP configuracao,
                                       RegistroSoap registro)
    : fMensagem(mensagem), fCanal(canal), fConfiguracao(std::move(configuracao)), fRegistro(std::move(registro)) {
  if (fRegistro && EnderecoSemTls(fCanal.TargetUrl))
    fRegistro(fmt::format(
        "Warning: the service-order address {} is plain HTTP; EnvioEstoque would send passwords unencrypted",
        fCanal.TargetUrl));
}

std::unique_ptr<contrato::TROComplexType> TServicoSOAP_Proxy::Chamar(
    std::string_view operacao, const std::function<void(pugi::xml_node)>& escrever, const contrato::ClasseInfo* classe,
    bool* logico) {
  ChamadaSoap chamada(fMensagem, fCanal, {{"TargetNamespace", fConfiguracao.Namespace}, {"Wsdl", fConfiguracao.Wsdl}});
  fMensagem.Inicializar("SOAP", __GetInterfaceName(), operacao);
  if (escrever) escrever(fMensagem.Requisicao());
  chamada.Despachar(LogEnvelopes ? fRegistro : RegistroSoap{}, kSenhas);
  std::unique_ptr<contrato::TROComplexType> resultado;
  pugi::xml_node n = LeitorXml::Procurar(fMensagem.Resposta(), "Result");
  if (classe && n) resultado = LeitorXml::Ler(n, *classe, fMensagem.OrdemEstrita);
  if (logico) {
    // A missing result reads as false, as any missing Boolean element.
    std::string_view t = n ? n.child_value() : "";
    *logico = t == "true" || t == "1" || t == "True";
  }
  return resultado;
}

template <class R>
std::unique_ptr<R> TServicoSOAP_Proxy::ChamarStruct(std::string_view operacao, std::string_view parametro,
                                                    const contrato::TROComplexType& valor) {
  auto r = Chamar(
      operacao, [&](pugi::xml_node) { fMensagem.EscreverParametro(parametro, valor); }, &R::StaticClassInfo(), nullptr);
  return std::unique_ptr<R>(static_cast<R*>(r.release()));
}

std::unique_ptr<TRespEnvioOS> TServicoSOAP_Proxy::EnvioOS(const TReqEnvioOS& Log) {
  return ChamarStruct<TRespEnvioOS>("EnvioOS", "Log", Log);
}
std::unique_ptr<TRespEnvioRSR> TServicoSOAP_Proxy::EnvioRSR(const TReqEnvioRSR& Log) {
  return ChamarStruct<TRespEnvioRSR>("EnvioRSR", "Log", Log);
}
std::unique_ptr<TRespMSG> TServicoSOAP_Proxy::EnviarMSG(const TReqMSG& Log) {
  return ChamarStruct<TRespMSG>("EnviarMSG", "Log", Log);
}
std::unique_ptr<TRespEnvioEstoque> TServicoSOAP_Proxy::EnvioEstoque(const TReqEnvioEstoque& Log) {
  return ChamarStruct<TRespEnvioEstoque>("EnvioEstoque", "Log", Log);
}
std::unique_ptr<TRespCargaServico> TServicoSOAP_Proxy::CargaServico(const TReqCargaServico& Log) {
  return ChamarStruct<TRespCargaServico>("CargaServico", "Log", Log);
}

void TServicoSOAP_Proxy::SetarEventoThreadEnvioTamuk() { Chamar("SetarEventoThreadEnvioTamuk", {}, nullptr, nullptr); }

bool TServicoSOAP_Proxy::EnivoArvoreTr(const Mobile_Intf::TMobile& PacoteMobile) {
  bool r = false;
  Chamar(
      "EnivoArvoreTr", [&](pugi::xml_node) { fMensagem.EscreverParametro("PacoteMobile", PacoteMobile); }, nullptr, &r);
  return r;
}

bool TServicoSOAP_Proxy::GetColaboradores(TDateTime DataProgramacao) {
  bool r = false;
  Chamar(
      "GetColaboradores",
      [&](pugi::xml_node no) {
        EscritorXml(no, MensagemSoap::kPrefixoServico).EscreverDataHora("DataProgramacao", DataProgramacao, -1);
      },
      nullptr, &r);
  return r;
}

bool TServicoSOAP_Proxy::EnviarOSRoterizada() {
  bool r = false;
  Chamar("EnviarOSRoterizada", {}, nullptr, &r);
  return r;
}

bool TServicoSOAP_Proxy::Ping() {
  bool r = false;
  Chamar("Ping", {}, nullptr, &r);
  return r;
}

}  // namespace SOAP_Intf
