#pragma once
// TServidorMapLink: the map screens' addresses, geocodes, routes and distances through the map
// gateway (one TCP connection per request, see TClienteGateway), the map vendor's access token
// through its SOAP authentication service, and the neighbour lists of route optimisation from the
// database's distance cache. Calls need a logged session (the services' session check).
#include <memory>
#include <string>

#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "servidores/dbclient/host/uClienteGateway.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"

namespace dbclient {

struct TOpcoesMapLink {
  bool Zenthar = true;  // [GeoCode] Zenthar: the gateway operations and Roterizar
  TConfigGateway Gateway;
  // The vendor's authentication service ([MapLink] UrlAutenticacao, NamespaceAutenticacao): the
  // vendor's values, none built in; Autenticar fails while either is empty.
  std::string UrlAutenticacao;
  std::string NamespaceAutenticacao;
  std::chrono::milliseconds TempoAutenticacao{10000};
};

class TServidorMapLink : public ServidorDataBase_Intf::TServidorMapLink_Base, protected TServicoBase {
public:
  TServidorMapLink(TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado, remoto::Chamada& chamada,
                   std::shared_ptr<const TOpcoesMapLink> opcoes)
      : TServicoBase(dm, std::move(estado), chamada), fOpcoes(std::move(opcoes)) {}

  std::string Autenticar(const std::string& Usuario, const std::string& Senha) override;
  std::string BuscarDistanciaReal(double LatO, double LngO, double LatD, double LngD,
                                  const std::string& TelaOrigem) override;
  std::string BuscarEndereco(double Lat, double Lon, const std::string& TelaOrigem) override;
  std::string BuscarEnderecoGoogle(double lat, double lng, bool rua, const std::string& TelaOrigem) override;
  std::unique_ptr<ServidorDataBase_Intf::TEndereco> BuscarEnderecoObjeto(double Lat, double Lon,
                                                                         const std::string& TelaOrigem) override;
  std::unique_ptr<ServidorDataBase_Intf::TEndereco> BuscarEnderecoObjetoGoogle(double lat, double lng, bool rua,
                                                                               const std::string& TelaOrigem) override;
  std::string BuscarGeocode(const ServidorDataBase_Intf::TEndereco* ListaEnderecos, bool Rodovias,
                            const std::string& TelaOrigem) override;
  std::string BuscarGeocodeGoogle(const ServidorDataBase_Intf::TEndereco* ListaEnderecos, bool Rodovias,
                                  const std::string& TelaOrigem) override;
  std::string BuscarRota(double LatO, double LonO, double LatD, double LonD, const std::string& TelaOrigem) override;
  std::string BuscarRotaRodoviaria(const ServidorDataBase_Intf::TDadosVeiculo* DadosVeiculo,
                                   const ServidorDataBase_Intf::ListaCidades* Cidades,
                                   const std::string& TelaOrigem) override;
  std::unique_ptr<ServidorDataBase_Intf::ListaPontosRoterizado> Roterizar(
      const ServidorDataBase_Intf::ListaPontos* ListaReferencias, const std::string& TelaOrigem) override;

  // The payloads as the gateway gets them (tests).
  static std::string PayloadGeocode(const ServidorDataBase_Intf::TEndereco* e, bool rodovias);
  static std::string PayloadRotaRodoviaria(const ServidorDataBase_Intf::TDadosVeiculo* v,
                                           const ServidorDataBase_Intf::ListaCidades* cidades);
  // The caller's screen name for a log line: control characters dropped, at most 200 bytes.
  static std::string TelaParaLog(const std::string& tela);

private:
  // The session's user or company name for the request; `nulo` for a value the session lacks.
  std::string ValorSessao(const char* nome, const char* nulo) const;
  bool Desligado(const char* operacao);
  // Logs the request line and runs it; errors reach the caller.
  std::string Requisitar(const char* operacao, const char* codigo, int digitos, const std::string& payload,
                         const std::string& tela, const char* nulo = "");
  // The same, a failure answered as "E:<message>.".
  std::string RequisitarTexto(const char* operacao, const char* codigo, int digitos, const std::string& payload,
                              const std::string& tela, const char* nulo = "");

  std::shared_ptr<const TOpcoesMapLink> fOpcoes;
};

// Registers "ServidorMapLink" with the options given, or with those of the program's settings.
void RegistrarServidorMapLink(remoto::Servidor& servidor, TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado,
                              TOpcoesMapLink opcoes);
void RegistrarServidorMapLink(remoto::Servidor& servidor, TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado);

}  // namespace dbclient
