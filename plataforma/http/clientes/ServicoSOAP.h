#pragma once
// Client of the service-order SOAP service (ServicoSOAP): ten operations that carry one
// customer's field-service data. Nothing fixes its message beyond names and types; it goes out
// as a document/literal SOAP 1.1 request to the channel's target address, the parameter under
// its name and the answer's "Result" element read back. One call at a time per proxy.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "contrato/SOAP_Intf.h"
#include "plataforma/http/soap.h"

namespace plataforma::config {
class ArquivoIni;
}

namespace SOAP_Intf {

struct ConfiguracaoServicoSOAP {
  std::string Namespace = "http://tempuri.org/";
  // The description recorded with each call: the customer's field-service service's.
  std::string Wsdl = "http://localhost:10230/WsTamuk.asmx?WSDL";
  // Section "ServicoSOAP", keys "Namespace" and "Wsdl".
  static ConfiguracaoServicoSOAP Ler(plataforma::config::ArquivoIni& ini);
};

class IServicoSOAP {
public:
  static constexpr std::string_view kIdentidade = "{948708EF-286E-4933-A9BE-EA2EA68A1D5D}";
  virtual ~IServicoSOAP() = default;
  virtual std::unique_ptr<TRespEnvioOS> EnvioOS(const TReqEnvioOS& Log) = 0;
  virtual std::unique_ptr<TRespEnvioRSR> EnvioRSR(const TReqEnvioRSR& Log) = 0;
  virtual std::unique_ptr<TRespMSG> EnviarMSG(const TReqMSG& Log) = 0;
  virtual std::unique_ptr<TRespEnvioEstoque> EnvioEstoque(const TReqEnvioEstoque& Log) = 0;
  virtual void SetarEventoThreadEnvioTamuk() = 0;
  virtual bool EnivoArvoreTr(const Mobile_Intf::TMobile& PacoteMobile) = 0;
  virtual bool GetColaboradores(TDateTime DataProgramacao) = 0;
  virtual std::unique_ptr<TRespCargaServico> CargaServico(const TReqCargaServico& Log) = 0;
  virtual bool EnviarOSRoterizada() = 0;
  virtual bool Ping() = 0;
};

class TServicoSOAP_Proxy : public IServicoSOAP {
public:
  // The message and the channel (its target address set) are the caller's and outlive the proxy.
  // A plain-HTTP address warns here through registro: EnvioEstoque carries passwords.
  TServicoSOAP_Proxy(plataforma::http::MensagemSoap& mensagem, plataforma::http::CanalHttp& canal,
                     ConfiguracaoServicoSOAP configuracao = {}, plataforma::http::RegistroSoap registro = {});
  std::string_view __GetInterfaceName() const { return "ServicoSOAP"; }
  bool LogEnvelopes = false;  // each request through registro, passwords masked

  std::unique_ptr<TRespEnvioOS> EnvioOS(const TReqEnvioOS& Log) override;
  std::unique_ptr<TRespEnvioRSR> EnvioRSR(const TReqEnvioRSR& Log) override;
  std::unique_ptr<TRespMSG> EnviarMSG(const TReqMSG& Log) override;
  std::unique_ptr<TRespEnvioEstoque> EnvioEstoque(const TReqEnvioEstoque& Log) override;
  void SetarEventoThreadEnvioTamuk() override;
  bool EnivoArvoreTr(const Mobile_Intf::TMobile& PacoteMobile) override;
  bool GetColaboradores(TDateTime DataProgramacao) override;
  std::unique_ptr<TRespCargaServico> CargaServico(const TReqCargaServico& Log) override;
  bool EnviarOSRoterizada() override;
  bool Ping() override;

private:
  // One call: the parameter is written by escrever (may be empty); answers the "Result" element
  // as an object of the class (classe not null) or, for Boolean results, through logico.
  std::unique_ptr<contrato::TROComplexType> Chamar(std::string_view operacao,
                                                   const std::function<void(pugi::xml_node)>& escrever,
                                                   const contrato::ClasseInfo* classe, bool* logico);
  template <class R>
  std::unique_ptr<R> ChamarStruct(std::string_view operacao, std::string_view parametro,
                                  const contrato::TROComplexType& valor);

  plataforma::http::MensagemSoap& fMensagem;
  plataforma::http::CanalHttp& fCanal;
  ConfiguracaoServicoSOAP fConfiguracao;
  plataforma::http::RegistroSoap fRegistro;
};

}  // namespace SOAP_Intf
