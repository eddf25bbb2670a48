#pragma once
// The history store's request handler ("DBDispositivosHistorico"): one per received message.
#include "componentes/Utils/uProcessarSolicitacoes.h"

namespace hist {

class TdmPrincipal;

class TProcessarSolicitacoesDBD : public TProcessarSolicitacoes {
public:
  using TProcessarSolicitacoes::TProcessarSolicitacoes;

protected:
  void ProcessarRespostaComando() override;

private:
  bool RemetenteAutorizado(TdmPrincipal& dm);
  void InserirBaixaRastreamento(TdmPrincipal& dm);
  void AtualizarIDPacote(TdmPrincipal& dm);
  void InserirPendenciaBaixaHistorico(TdmPrincipal& dm);
  void NotificarFinalizacaoBHR(TdmPrincipal& dm);
};

}  // namespace hist
