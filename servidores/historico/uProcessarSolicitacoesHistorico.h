#pragma once
// The history store's request handler ("DBDispositivosHistorico"): one per received message.
#include <functional>
#include <optional>

#include "componentes/Utils/uProcessarSolicitacoes.h"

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
  // Hands the packet over in delivery order (none: the ticket is given up).
  void Entregar(std::function<void()> acao);

  TdmPrincipal* dmTicket_ = nullptr;
  std::optional<uint64_t> ticket_;
};

}  // namespace hist
