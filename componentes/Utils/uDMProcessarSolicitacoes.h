#pragma once
// The reply registry's operations and TdmProcessarSolicitacoes, the base of the requester-side
// objects that wait for a reply matched by GUID.
//
// A waiting object is registered by a weak reference: the registry can never call an object
// that is being destroyed (it locks the reference for the length of the call), so a requester
// that gives up and goes away while its reply is being delivered is safe. Waiting objects are
// therefore made with std::make_shared.
//
//   auto espera = std::make_shared<TMinhaEspera>(gerente.OperacoesRegistro());
//   espera->AssociarResposta();
//   canal.SolicitarInformacao(destinatario, "DBDispositivos", "BuscaVeiculo", {"GUID"}, {espera->GUID()});
//   espera->AguardarResposta("TDMTunelMQ.IdentificarVeiculo");   // raises at the deadline
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace contrato {
class TROComplexType;
}
class TdmProcessarSolicitacoes;

// Registers a waiting object under a GUID (the first registration of a GUID stays).
using TAssociaThreadAguardaResposta =
    std::function<void(const std::string& guid, std::weak_ptr<TdmProcessarSolicitacoes> objeto)>;
// Removes a GUID without calling anything.
using TDesassociaThreadAguardaResposta = std::function<void(const std::string& guid)>;
// Hands a decoded reply to the object waiting under the GUID, then removes the GUID.
using TInformarThreadAguardaResposta =
    std::function<void(const std::string& guid, const contrato::TROComplexType* resposta)>;

struct TOperacoesRegistro {
  TAssociaThreadAguardaResposta Associar;
  TDesassociaThreadAguardaResposta Desassociar;
  TInformarThreadAguardaResposta Informar;
};

class TdmProcessarSolicitacoes : public std::enable_shared_from_this<TdmProcessarSolicitacoes> {
public:
  static constexpr std::chrono::milliseconds kIntervaloPadrao{90000};  // "00:01:30"
  static constexpr std::chrono::milliseconds kIntervaloConsulta{100};

  explicit TdmProcessarSolicitacoes(TOperacoesRegistro registro,
                                    std::chrono::milliseconds intervalo = kIntervaloPadrao);
  virtual ~TdmProcessarSolicitacoes();
  TdmProcessarSolicitacoes(const TdmProcessarSolicitacoes&) = delete;
  TdmProcessarSolicitacoes& operator=(const TdmProcessarSolicitacoes&) = delete;

  // Receives the reply while the registry's lock is held: copy what is kept (the reply belongs
  // to the handler that decoded it) and return quickly, without calling the registry.
  virtual void ProcessarRespostaRO(const contrato::TROComplexType* resposta) {}

  // The request's GUID, made on first use.
  const std::string& GUID();
  // Registers under the GUID; the deadline is now plus the wait interval.
  void AssociarResposta();
  void DesassociarResposta();
  // Polls every 100 ms until the reply has been handed over or the deadline has passed; at the
  // deadline unregisters and raises EExternalException with `operacao` as its text.
  void AguardarResposta(const std::string& operacao);

  bool TempoEsgotado() const;
  bool Respondido() const { return fRespondido.load(); }
  std::chrono::milliseconds Intervalo() const { return fIntervalo; }

  // Called by the registry: ProcessarRespostaRO, then the answered mark.
  void Entregar(const contrato::TROComplexType* resposta);

private:
  TOperacoesRegistro fRegistro;
  std::chrono::milliseconds fIntervalo;
  std::string fGUID;
  std::chrono::steady_clock::time_point fPrazo{};
  std::atomic<bool> fAssociado{false};
  std::atomic<bool> fRespondido{false};
  std::mutex fTrava;
  std::condition_variable fAviso;
};

// Raises EExternalException with the text.
[[noreturn]] void GerarExcecaoTimeoutResposta(const std::string& texto);
