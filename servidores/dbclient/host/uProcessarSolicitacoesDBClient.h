#pragma once
// The application server's broker handler: messages on the topic "DBClient". For now only the
// base's "InformarConfiguracoesGerais" (from supervision), applied by the host; every other
// function is logged as not identified.
#include "componentes/Utils/uProcessarSolicitacoes.h"

namespace dbclient {

class TProcessarSolicitacoesDBClient : public TProcessarSolicitacoes {
public:
  using TProcessarSolicitacoes::TProcessarSolicitacoes;

protected:
  void InformarConfiguracoesGerais() override;
};

}  // namespace dbclient
