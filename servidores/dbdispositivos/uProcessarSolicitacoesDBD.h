#pragma once
// The store's request handler: one per received message, dispatching on "Funcao".
#include "componentes/Utils/uProcessarSolicitacoes.h"

namespace dbd {

class TProcessarSolicitacoesDBD : public TProcessarSolicitacoes {
public:
  using TProcessarSolicitacoes::TProcessarSolicitacoes;

protected:
  void ProcessarRespostaComando() override;
  void InformarConfiguracoesGerais() override;
};

// Functions of the store's contract whose processors this program does not have yet: they are
// answered as unknown functions ("WARNING Função não identificada: [...]").
const std::vector<std::string>& FuncoesSemProcessador();

// A position date that the database cannot hold, or that no unit can have sent.
bool DataHoraPosicaoValida(TDateTime dataHora);

}  // namespace dbd
