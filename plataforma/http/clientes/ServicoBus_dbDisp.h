#pragma once
// Client of the partner bus system's history service (ServicoBus_dbDisp): one operation,
// recebeHistoricos, that hands over per vehicle the history points stored since the last
// delivery. One thread at a time uses a client (the history store's partner-bus thread).
#include <string>
#include <string_view>

#include "contrato/ServidorTramix_Intf.h"
#include "plataforma/http/soap.h"

namespace plataforma::config {
class ArquivoIni;
}

namespace ServidorTramix_Intf {

// What the partner's service fixes is only the port and the path; its host and its namespace
// are the installation's.
struct ConfiguracaoServicoBus {
  std::string Host = "localhost";
  std::string Namespace = "http://tempuri.org/";  // target namespace and the actions' start
  // Section "ServidorProcessosTramix", keys "Host" and "Namespace" (absent: the defaults above).
  static ConfiguracaoServicoBus Ler(plataforma::config::ArquivoIni& ini);

  std::string Location() const;  // http://<host>:13101/servicoDbDisp
  std::string Wsdl() const;      // the same with the query "wsdl"
};

class IServicoBus_dbDisp {
public:
  static constexpr std::string_view kIdentidade = "{026E3519-8A8E-45F3-AEB7-EC69C21F42C6}";
  virtual ~IServicoBus_dbDisp() = default;
  // The list stays the caller's. Any failure (connection, time-out, HTTP error, SOAP fault) is
  // raised after the message and the channel are clean again; nothing is retried.
  virtual void recebeHistoricos(const ArrayOfVeiculoTramix_dbDisp& ListaVeiculosTramix) = 0;
};

class TServicoBus_dbDisp_Proxy : public IServicoBus_dbDisp {
public:
  // The message and the channel are the caller's and outlive the proxy. The caller sets them up:
  // strict field order, document style; the channel's time-outs (5000 ms) and its target address
  // (the setting url; empty: the built-in location for each call).
  TServicoBus_dbDisp_Proxy(plataforma::http::MensagemSoap& mensagem, plataforma::http::CanalHttp& canal,
                           ConfiguracaoServicoBus configuracao = {});
  std::string_view __GetInterfaceName() const { return "ServicoBus_dbDisp"; }

  void recebeHistoricos(const ArrayOfVeiculoTramix_dbDisp& ListaVeiculosTramix) override;

  // Where request envelopes are logged (debug); none by default.
  plataforma::http::RegistroSoap Registro;

private:
  plataforma::http::MensagemSoap& fMensagem;
  plataforma::http::CanalHttp& fCanal;
  ConfiguracaoServicoBus fConfiguracao;
};

// The channel and message as the history store sets them up: time-outs of 5000 ms, the target
// address from url (empty: none).
void ConfigurarCanalServicoBus(plataforma::http::CanalHttp& canal, std::string_view url);

}  // namespace ServidorTramix_Intf
