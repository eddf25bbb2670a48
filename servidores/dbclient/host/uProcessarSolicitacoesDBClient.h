#pragma once
// The application server's broker handler: messages on the topic "DBClient" from the
// processing server, the device store and the device servers (new alarms, positions, messages,
// vehicle status, sector progress, command states, unit commands) and from supervision
// ("InformarConfiguracoesGerais"). Each function's content goes to the host's hand-over or
// database operation; function names are compared without regard to case.
//
// The functions that command units or touch data are obeyed only when the broker user that
// sent them (stamped by the broker) is one of the host's UsuariosComandos; the Sender header
// proves nothing. The address lookups and the ignored "AtualizarResultadoPendencia" are open
// to every sender.
#include "componentes/Utils/uProcessarSolicitacoes.h"

namespace dbclient {

class TdmPrincipal;

class TProcessarSolicitacoesDBClient : public TProcessarSolicitacoes {
public:
  using TProcessarSolicitacoes::TProcessarSolicitacoes;

protected:
  void ProcessarRespostaComando() override;
  void InformarConfiguracoesGerais() override;

private:
  bool RemetenteAutorizado(TdmPrincipal& dm);
};

}  // namespace dbclient
