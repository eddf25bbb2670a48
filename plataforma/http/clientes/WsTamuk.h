#pragma once
// Client of the customer's field-service web service WsTamuk: 19 operations, each sending one
// request struct as "pObj" and reading one response struct from the "<Operation>Result" element.
// A proxy, its message and its channel serve one call at a time.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contrato/NewLibrary_Intf.h"
#include "plataforma/http/soap.h"

namespace plataforma::config {
class ArquivoIni;
}

namespace NewLibrary_Intf {

// The service fixes the port and the path; its host and namespace are the installation's, and the
// channel's time-out is a setting of ours (the service sets none).
struct ConfiguracaoWsTamuk {
  std::string Host = "localhost";
  std::string Namespace = "http://tempuri.org/";  // ends in "/"; the actions are it + the operation
  std::chrono::milliseconds TempoLimite{30000};
  // Section "WsTamuk": keys "Host", "Namespace" and "TempoLimite" (milliseconds).
  static ConfiguracaoWsTamuk Ler(plataforma::config::ArquivoIni& ini);

  std::string Location() const;  // http://<host>:10230/WsTamuk.asmx
  std::string Wsdl() const;      // the location followed by "?WSDL"
};

class IWsTamuk {
public:
  static constexpr std::string_view kIdentidade = "{8B5DA245-5771-46BD-A11E-B93D0E8868E3}";
  virtual ~IWsTamuk() = default;
  // The request stays the caller's; the response is a new object, or none when the answer has
  // no result element.
  virtual std::unique_ptr<TRespConsCombustivel> ConsCombustivel(const TReqConsCombustivel& pObj) = 0;
  virtual std::unique_ptr<TRespFinalizarAtendimento> FinalizarAtendimento(const TReqFinalizarAtendimento& pObj) = 0;
  virtual std::unique_ptr<TRespIniciarAtendimento> IniciarAtendimento(const TReqIniciarAtendimento& pObj) = 0;
  virtual std::unique_ptr<TRespIniciarAtividade> IniciarAtividade(const TReqIniciarAtividade& pObj) = 0;
  virtual std::unique_ptr<TRespFinalizarAtividade> FinalizarAtividade(const TReqFinalizarAtividade& pObj) = 0;
  virtual std::unique_ptr<TRespLogin> Login(const TReqLogin& pObj) = 0;
  virtual std::unique_ptr<TRespLogout> Logout(const TReqLogout& pObj) = 0;
  virtual std::unique_ptr<TRespPausa> Pausa(const TReqPausa& pObj) = 0;
  virtual std::unique_ptr<TRespSolCombustivel> SolCombustivel(const TReqSolCombustivel& pObj) = 0;
  virtual std::unique_ptr<TRespEnvioKM> EnvioKM(const TReqEnvioKM& pObj) = 0;
  virtual std::unique_ptr<TRespSelecaoOS> SelecaoOS(const TReqSelecaoOS& pObj) = 0;
  virtual std::unique_ptr<TRespConfirmaCombustivel> ConfimacaoCombustivel(const TReqConfirmaCombustivel& pObj) = 0;
  virtual std::unique_ptr<TRespIntegraPontoEncontro> IntegraPontoEncontro(const TReqIntegraPontoEncontro& pObj) = 0;
  virtual std::unique_ptr<TRespCargaColaborador> CargaColaborador(const TReqCargaColaborador& pObj) = 0;
  virtual std::unique_ptr<TRespServicoRoteirizados> ServicosRoteirados(const TReqServicosRoteirizados& pObj) = 0;
  virtual std::unique_ptr<TRespTransfEstoque> TransfEstoque(const TReqTransfEstoque& pObj) = 0;
  virtual std::unique_ptr<TRespIntegraMacroArea> IntegraMacroArea(const TReqIntegraMacroArea& pObj) = 0;
  virtual std::unique_ptr<TRespIntegraTecnico> IntegraTecnico(const TReqIntegraTecnico& pObj) = 0;
  virtual std::unique_ptr<TRespIntegraVeiculo> IntegraVeiculo(const TReqIntegraVeiculo& pObj) = 0;
};

class TWsTamuk_Proxy : public IWsTamuk {
public:
  // The message and the channel are the caller's and outlive the proxy. registro receives the
  // warnings (and, when LogEnvelopes, each request with its passwords masked). A proxy whose
  // address is plain HTTP warns here: Login and TransfEstoque carry passwords.
  TWsTamuk_Proxy(plataforma::http::MensagemSoap& mensagem, plataforma::http::CanalHttp& canal,
                 ConfiguracaoWsTamuk configuracao = {}, std::string interfaceName = {},
                 plataforma::http::RegistroSoap registro = {});
  std::string_view __GetInterfaceName() const { return fInterface; }
  bool LogEnvelopes = false;

  std::unique_ptr<TRespConsCombustivel> ConsCombustivel(const TReqConsCombustivel& pObj) override;
  std::unique_ptr<TRespFinalizarAtendimento> FinalizarAtendimento(const TReqFinalizarAtendimento& pObj) override;
  std::unique_ptr<TRespIniciarAtendimento> IniciarAtendimento(const TReqIniciarAtendimento& pObj) override;
  std::unique_ptr<TRespIniciarAtividade> IniciarAtividade(const TReqIniciarAtividade& pObj) override;
  std::unique_ptr<TRespFinalizarAtividade> FinalizarAtividade(const TReqFinalizarAtividade& pObj) override;
  std::unique_ptr<TRespLogin> Login(const TReqLogin& pObj) override;
  std::unique_ptr<TRespLogout> Logout(const TReqLogout& pObj) override;
  std::unique_ptr<TRespPausa> Pausa(const TReqPausa& pObj) override;
  std::unique_ptr<TRespSolCombustivel> SolCombustivel(const TReqSolCombustivel& pObj) override;
  std::unique_ptr<TRespEnvioKM> EnvioKM(const TReqEnvioKM& pObj) override;
  std::unique_ptr<TRespSelecaoOS> SelecaoOS(const TReqSelecaoOS& pObj) override;
  std::unique_ptr<TRespConfirmaCombustivel> ConfimacaoCombustivel(const TReqConfirmaCombustivel& pObj) override;
  std::unique_ptr<TRespIntegraPontoEncontro> IntegraPontoEncontro(const TReqIntegraPontoEncontro& pObj) override;
  std::unique_ptr<TRespCargaColaborador> CargaColaborador(const TReqCargaColaborador& pObj) override;
  std::unique_ptr<TRespServicoRoteirizados> ServicosRoteirados(const TReqServicosRoteirizados& pObj) override;
  std::unique_ptr<TRespTransfEstoque> TransfEstoque(const TReqTransfEstoque& pObj) override;
  std::unique_ptr<TRespIntegraMacroArea> IntegraMacroArea(const TReqIntegraMacroArea& pObj) override;
  std::unique_ptr<TRespIntegraTecnico> IntegraTecnico(const TReqIntegraTecnico& pObj) override;
  std::unique_ptr<TRespIntegraVeiculo> IntegraVeiculo(const TReqIntegraVeiculo& pObj) override;

private:
  template <class R>
  std::unique_ptr<R> Chamar(std::string_view operacao, const contrato::TROComplexType& pedido);
  std::unique_ptr<contrato::TROComplexType> Despachar(std::string_view operacao, const contrato::TROComplexType& pedido,
                                                      const contrato::ClasseInfo& resposta);

  plataforma::http::MensagemSoap& fMensagem;
  plataforma::http::CanalHttp& fCanal;
  ConfiguracaoWsTamuk fConfiguracao;
  std::string fInterface;
  plataforma::http::RegistroSoap fRegistro;
};

// The channel as a caller sets it up: the configured time-out both ways; the target address is
// left to the caller (empty: the default location on each call).
void ConfigurarCanalWsTamuk(plataforma::http::CanalHttp& canal, const ConfiguracaoWsTamuk& configuracao);

// Element names whose values never reach a log line.
inline const std::vector<std::string_view> kCamposSenha = {"Senha", "SenhaTecnicoDestino"};

}  // namespace NewLibrary_Intf
