#pragma once
// The processing server's request handler: dispatches each message on the topic
// "ServidorProcessos" to the worker that does the work, or to the host. Nothing is answered.
//
// Reloads, e-mail list updates and address answers are obeyed only from the broker users the
// settings name for the application server ([ActiveMQ] UsuariosAplicacao, as the broker vouches
// for the sender); "InformarConfiguracoesGerais" only from supervision (the base's rule).
#include "componentes/Utils/uProcessarSolicitacoes.h"

namespace processos {

class TProcessarSolicitacoesServProcessos : public TProcessarSolicitacoes {
public:
  using TProcessarSolicitacoes::TProcessarSolicitacoes;

protected:
  void ProcessarRespostaComando() override;
  void InformarConfiguracoesGerais() override;

private:
  // False (and one log line) when the sender is not entitled to the function.
  bool RemetenteAutorizado();
};

}  // namespace processos
