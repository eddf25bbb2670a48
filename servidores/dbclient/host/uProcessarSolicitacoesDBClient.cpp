#include "servidores/dbclient/host/uProcessarSolicitacoesDBClient.h"

#include "servidores/dbclient/host/unDMPrincipal.h"

namespace dbclient {

void TProcessarSolicitacoesDBClient::InformarConfiguracoesGerais() {
  TProcessarSolicitacoes::InformarConfiguracoesGerais();
  if (auto* dm = dmPrincipal()) dm->AplicarConfiguracoesGerais();
}

}  // namespace dbclient
