#include "componentes/Utils/uDMProcessarSolicitacoes.h"

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"
#include "plataforma/base/guid.h"

void GerarExcecaoTimeoutResposta(const std::string& texto) { throw EExternalException(texto); }

TdmProcessarSolicitacoes::TdmProcessarSolicitacoes(TOperacoesRegistro registro, std::chrono::milliseconds intervalo)
    : fRegistro(std::move(registro)), fIntervalo(intervalo.count() > 0 ? intervalo : kIntervaloPadrao) {}

TdmProcessarSolicitacoes::~TdmProcessarSolicitacoes() {
  // The registry holds only a weak reference, which can no longer be locked; the entry goes.
  try {
    DesassociarResposta();
  } catch (const std::exception& e) {
    // A destructor cannot fail, and the entry left behind is harmless (its weak reference can no
    // longer be locked); it is only said where someone can see it.
    fmt::print(stderr, "TdmProcessarSolicitacoes: {} ao desassociar {}: {}\n", NomeClasseExcecao(e), fGUID, e.what());
  }
}

const std::string& TdmProcessarSolicitacoes::GUID() {
  if (fGUID.empty()) fGUID = plataforma::NovoGuid();
  return fGUID;
}

void TdmProcessarSolicitacoes::AssociarResposta() {
  if (weak_from_this().expired())  // the registry could never reach it
    throw Exception("TdmProcessarSolicitacoes.AssociarResposta: objeto de espera não criado com std::make_shared");
  const std::string& guid = GUID();
  fRespondido = false;
  fPrazo = std::chrono::steady_clock::now() + fIntervalo;
  if (fRegistro.Associar) fRegistro.Associar(guid, weak_from_this());
  fAssociado = true;
}

void TdmProcessarSolicitacoes::DesassociarResposta() {
  if (!fAssociado.exchange(false)) return;
  if (fRegistro.Desassociar) fRegistro.Desassociar(fGUID);
}

bool TdmProcessarSolicitacoes::TempoEsgotado() const { return std::chrono::steady_clock::now() >= fPrazo; }

void TdmProcessarSolicitacoes::Entregar(const contrato::TROComplexType* resposta) {
  ProcessarRespostaRO(resposta);
  {
    std::lock_guard g(fTrava);
    fRespondido = true;
  }
  fAviso.notify_all();
}

void TdmProcessarSolicitacoes::AguardarResposta(const std::string& operacao) {
  std::unique_lock l(fTrava);
  while (!fRespondido.load()) {
    if (TempoEsgotado()) {
      l.unlock();
      DesassociarResposta();
      GerarExcecaoTimeoutResposta(operacao);
    }
    fAviso.wait_for(l, kIntervaloConsulta);
  }
  fAssociado = false;  // the registry removed the GUID when it delivered
}
