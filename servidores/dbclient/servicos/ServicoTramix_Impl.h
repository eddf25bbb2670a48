#pragma once
// TServicoTramix: device commands from the partner bus system, queued for dispatch like a
// dispatcher's commands. They come mainly as SOAP messages on the program's HTTP listener
// ([ServidorTramix] Porta, path "/WSServidorTramix"); the remote-call channel serves them only
// when [ServidorTramix] ChamadaRemota allows it, and then only to a session logged in as one of
// the server accounts of [ChamadaRemota] ContasServidor.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/http/ouvinte_http.h"

namespace remoto {
class Servidor;
class Sessao;
}  // namespace remoto

namespace dbclient {

class TdmPrincipal;

// Who may hand news over the remote-call channel without being a desktop client: off by default
// (the broker carries the same news); allowed, a session logged in as a server account.
struct TOpcoesChamadaServidor {
  bool Permitida = false;
  std::vector<std::string> Contas;  // user names, compared without regard to case
  // True when the session is logged in as one of the accounts.
  bool ContaServidor(TdmPrincipal& dm, const remoto::Sessao* sessao) const;
};

// The settings "[ChamadaRemota] ContasServidor" (commas) with `secao`'s ChamadaRemota switch.
TOpcoesChamadaServidor LerOpcoesChamadaServidor(TdmPrincipal& dm, const char* secao);

struct TOpcoesSoapTramix {
  std::string Endereco = "127.0.0.1";             // [ServidorTramix] Endereco: the address bound
  uint16_t Porta = 11199;                         // [ServidorTramix] Porta
  std::vector<std::string> Origens{"127.0.0.1"};  // [ServidorTramix] Origens (commas): peers served
  // [ServidorTramix] Usuario and SenhaHash (pbkdf2_sha256$...): HTTP Basic credentials, required
  // when Usuario is set.
  std::string Usuario;
  std::string SenhaHash;
  std::chrono::milliseconds TempoLimite{15000};
  size_t TamanhoMaximo = 2u << 20;
};

class TServicoTramix : public ServidorDataBase_Intf::TServicoTramix_Base {
public:
  // `identificador`: stands for the session of the commands this instance queues.
  TServicoTramix(TdmPrincipal& dm, std::string identificador);
  void EnviarComandoBus(const ServidorDataBase_Intf::ListaComandoBus* LComandos) override;
  const std::string& Identificador() const { return fIdentificador; }

  // The queued form of a bus command: Parametros from ParametrosList (each entry followed by a
  // carriage return), only the time of day of DataHoraTimeOut.
  static std::unique_ptr<TipoGeoReferenciamento_Intf::TComandoDispositivo> Converter(
      const ServidorDataBase_Intf::TComandoDispositivoBus& b);

private:
  // A code that names a command row of another device, or one that is no longer pending, would let
  // the unit's status reports finish someone else's command: refused.
  bool CodigoAceito(const ServidorDataBase_Intf::TComandoDispositivoBus& b,
                    const std::map<int64_t, std::pair<int32_t, std::string>>& linhas);
  // The command rows named by the list's codes: code -> (device, status), read at once.
  std::map<int64_t, std::pair<int32_t, std::string>> LerLinhas(const ServidorDataBase_Intf::ListaComandoBus& l);

  TdmPrincipal& fDM;
  std::string fIdentificador;
};

// The SOAP face of ServicoTramix on the HTTP listener.
class TServidorSoapTramix {
public:
  TServidorSoapTramix(TdmPrincipal& dm, TOpcoesSoapTramix opcoes);
  ~TServidorSoapTramix();
  void Iniciar();
  void Parar();
  uint16_t Porta() const { return fOuvinte.Porta(); }
  // One request (the listener's handler; open to tests).
  plataforma::http::RespostaHttp Tratar(const plataforma::http::RequisicaoHttp& r);

private:
  TdmPrincipal& fDM;
  TOpcoesSoapTramix fOpcoes;
  plataforma::http::OuvinteHttp fOuvinte;
};

// Writes the customer's field-service web service WsTamuk into the process's list of SOAP services
// ("Wsdl", "TargetNamespace", "Type", "Location" and the 19 "remap_" actions = namespace + operation).
void RegistrarWsTamuk(const std::string& wsdl, const std::string& location, const std::string& ns);

// Registers "ServicoTramix" on the remote-call server and starts its SOAP listener (one per
// program: a new registration stops the previous listener); the first form also registers WsTamuk
// from the settings.
void RegistrarServicoTramix(remoto::Servidor& servidor, TdmPrincipal& dm);
void RegistrarServicoTramix(remoto::Servidor& servidor, TdmPrincipal& dm, TOpcoesChamadaServidor remota,
                            TOpcoesSoapTramix soap);

}  // namespace dbclient
