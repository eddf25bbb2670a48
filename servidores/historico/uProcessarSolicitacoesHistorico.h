#pragma once
// The history store's request handler ("DBDispositivosHistorico"): one per received message.
#include <functional>
#include <optional>

#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "componentes/Utils/uSequenciador.h"

namespace hist {

class TdmPrincipal;

class TProcessarSolicitacoesDBD : public TProcessarSolicitacoes {
public:
  explicit TProcessarSolicitacoesDBD(const TParametrosProcessarSolicitacoes& p);
  ~TProcessarSolicitacoesDBD() override;

protected:
  void ProcessarRespostaComando() override;
  void InformarConfiguracoesGerais() override;

private:
  bool RemetenteAutorizado(TdmPrincipal& dm);
  void InserirBaixaRastreamento(TdmPrincipal& dm);
  void AtualizarIDPacote(TdmPrincipal& dm);
  void InserirPendenciaBaixaHistorico(TdmPrincipal& dm);
  void NotificarFinalizacaoBHR(TdmPrincipal& dm);
  // The packet functions' turn, taken in delivery order.
  TVezEntrega vez_;
};

}  // namespace hist
