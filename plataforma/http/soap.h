#pragma once
// SOAP 1.1 client core: an HTTP channel on libcurl and a document/literal message on pugixml.
//
// A call (ChamadaSoap) hands the message its call attributes ("Action", "Location",
// "SOAPInputNameOverride", "SOAPOutputNameOverride", "TargetNamespace", ...), builds the request
// envelope, posts it through the channel and reads the answer's body element. Whatever happens,
// the call leaves the message without attributes, frees its buffers and, when "Location"
// supplied the channel's target address, takes that address away again: the next call starts
// from the same state as the first. A channel, a message and a call serve one thread at a time.
#include <pugixml.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plataforma/base/excecoes.h"
#include "plataforma/contrato_base/contrato.h"

// The channel could not deliver the request or bring an answer back: no connection, a time-out,
// a certificate that is not trusted, an HTTP error status without a SOAP fault.
NORVALE_EXCECAO(ECanalHttp, EROException);
// A SOAP fault whose code names no exception class known here.
NORVALE_EXCECAO(EROUnregisteredServerException, EROException);

namespace plataforma::http {

inline constexpr const char* kNsEnvelope = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kNsCodificacao = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr const char* kNsXsd = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* kNsXsi = "http://www.w3.org/2001/XMLSchema-instance";

// Log sink of the SOAP layer (warnings, the envelopes when asked for).
using RegistroSoap = std::function<void(std::string_view linha)>;

class CanalHttp {
public:
  struct Resposta {
    long Status = 0;
    std::string Corpo;
  };

  CanalHttp();
  ~CanalHttp();
  CanalHttp(const CanalHttp&) = delete;
  CanalHttp& operator=(const CanalHttp&) = delete;

  // Target address; empty: none (a call's "Location" supplies one). HTTPS when it says so,
  // with the peer's certificate and name verified.
  std::string TargetUrl;
  // Connecting and sending, and waiting for the answer (no byte for that long ends the call).
  std::chrono::milliseconds TempoEnvio{5000};
  std::chrono::milliseconds TempoRecebimento{5000};
  // PEM file of trusted certificate authorities; empty: the system's.
  std::string Autoridades;

  // POST of a SOAP 1.1 request to TargetUrl: text/xml; charset="utf-8" and the quoted SOAPAction.
  // ECanalHttp when nothing came back; any HTTP status is answered.
  Resposta Postar(std::string_view corpo, std::string_view acao);

private:
  void* fCurl;  // kept between calls: the connection stays open for the next one
  std::string fErro;
};

// Message of the document/literal calls: the envelope of the request, the parsed answer and the
// attributes of the call in progress.
class MensagemSoap {
public:
  MensagemSoap();

  // The call's attributes, in the order given (set and withdrawn by ChamadaSoap).
  std::vector<std::pair<std::string, std::string>> Atributos;
  std::string Atributo(std::string_view nome) const;

  // Options.
  bool OrdemEstrita = true;
  // "An exception of type <code> was raised on the server: <text>" (on) or the text alone.
  bool PrefixoServidor = true;
  // Header: empty, or holding ROClientIDHeader with the client identifier (in urn:<library>).
  bool CabecalhoClientID = false;
  std::string ClientID;  // braced GUID, made with the message

  // Request building: the envelope with its namespaces, the header and the body holding one
  // element named after "SOAPInputNameOverride" (else the operation) in "TargetNamespace".
  void Inicializar(std::string_view biblioteca, std::string_view interface, std::string_view operacao);
  pugi::xml_node Requisicao() const { return fRequisicao; }
  // A parameter of the request written straight as text after the request element's children
  // (faster than the element tree for the large bodies that only go out).
  void EscreverParametro(std::string_view nome, const contrato::TROComplexType& valor);
  static constexpr const char* kPrefixoServico = "HNS";
  std::string Finalizar() const;
  const pugi::xml_document& Documento() const { return fPedido; }

  // Answer reading: the body's first element (EROException for an answer that is not an
  // envelope, the fault's exception for a SOAP fault).
  void LerResposta(std::string_view corpo);
  pugi::xml_node Resposta() const { return fResposta; }
  // The last answer read was a SOAP fault (its error was raised).
  bool RespostaFalha() const { return fFalha; }

  // Frees the request and the answer.
  void Liberar();

private:
  pugi::xml_document fPedido;
  pugi::xml_document fDocResposta;
  pugi::xml_node fRequisicao;
  pugi::xml_node fResposta;
  std::string fConteudo;  // parameters written as text
  bool fFalha = false;
};

// The envelope as text with the given elements' values (by local name) masked, for a log line.
std::string EnvelopeParaLog(const pugi::xml_document& doc, const std::vector<std::string_view>& mascarados);

// One call: sets the attributes and, when the channel has no target address, the "Location";
// the destructor withdraws both and frees the message's buffers.
class ChamadaSoap {
public:
  ChamadaSoap(MensagemSoap& mensagem, CanalHttp& canal, std::vector<std::pair<std::string, std::string>> atributos);
  ~ChamadaSoap();
  ChamadaSoap(const ChamadaSoap&) = delete;
  ChamadaSoap& operator=(const ChamadaSoap&) = delete;

  // Posts the finished request with the "Action" header and reads the answer into the message.
  // A SOAP fault, an answer that is not an envelope or a channel failure raise.
  void Despachar(const RegistroSoap& registro = {}, const std::vector<std::string_view>& mascarados = {});

private:
  MensagemSoap& fMensagem;
  CanalHttp& fCanal;
  bool fLocalizou = false;
};

// "http://host:port/path" -> true when plain HTTP (no TLS).
bool EnderecoSemTls(std::string_view url);

}  // namespace plataforma::http
