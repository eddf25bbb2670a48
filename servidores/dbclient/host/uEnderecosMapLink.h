#pragma once
// TProcessarRequisicaoMapLink: the address of a point for the other server programs, asked over
// the broker ("BuscarEnderecoObjeto", "BuscarEnderecoGoogle") and answered by the map gateway.
// One object per request; it opens one gateway connection and holds no state between requests.
// The requests are served only while [GeoCode] AMQ is on; with it off no connection is opened and
// the answers are empty.
#include <string>

#include "contrato/ServidorDataBase_Intf.h"
#include "servidores/dbclient/host/uClienteGateway.h"

class TNorvaleLogger;

namespace dbclient {

struct TOpcoesEnderecos {
  bool Ativo = false;  // [GeoCode] AMQ
  TConfigGateway Gateway;
  TNorvaleLogger* Log = nullptr;             // the general log
  TNorvaleLogger* LogRoterizacao = nullptr;  // the routing log
};

class TProcessarRequisicaoMapLink {
public:
  explicit TProcessarRequisicaoMapLink(TOpcoesEnderecos opcoes);

  // The address object of the point; empty on failure (the fields read so far stay).
  std::unique_ptr<ServidorDataBase_Intf::TEndereco> BuscarEnderecoObjeto(double lat, double lon);
  // The gateway's address text; "E:" + the error + "." on failure; empty with AMQ off.
  std::string BuscarEnderecoGoogle(bool rua, double lat, double lon);

  // Fills Endereco, Numero, Cep, Cidade, Estado and Bairro from a reply of named values
  // ("}" and double quotes dropped, pieces split at ",", each value after its first ":").
  static void PreencherEndereco(const std::string& resposta, ServidorDataBase_Intf::TEndereco& e);

private:
  void Logar(TNorvaleLogger* log, const std::string& texto);

  TOpcoesEnderecos fOpcoes;
};

}  // namespace dbclient
