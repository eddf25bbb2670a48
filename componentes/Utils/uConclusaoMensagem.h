#pragma once
// The acknowledgement of the messages of a durable subscription: the registry of one connection's
// messages in delivery order, and the completion token a handler holds while a message is in
// work. The connection and the request handlers both use them, so they stand apart from both.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Acknowledgements of a durable subscription (one per connection). The reader registers every
// message in delivery order; a message is done when its completion token is destroyed, and each
// done message is acknowledged on its own (the subscription acknowledges individually), so a
// message still in work holds back nothing but itself. After a failure, nothing delivered from
// the failed message on is acknowledged: the reader rebuilds the connection and the broker
// delivers them again in their order.
class TControleConfirmacao {
public:
  uint64_t Registrar(std::string messageId);
  void Concluir(uint64_t sequencia);
  // The next message-id to acknowledge, each done message once; nothing when none is waiting.
  std::optional<std::string> ParaConfirmar();
  // Messages registered and not yet done.
  size_t Pendentes();
  // The oldest message not done yet: its message-id and how long ago it was delivered.
  struct TMaisAntiga {
    std::string MessageId;
    std::chrono::steady_clock::duration Idade;
  };
  std::optional<TMaisAntiga> MaisAntiga();
  // A message whose work failed: neither it nor anything delivered after it is acknowledged on
  // this connection; the reader rebuilds the connection so that the broker delivers them again.
  void Falhar(uint64_t sequencia);
  bool Falhou();

private:
  std::mutex fTrava;
  std::optional<uint64_t> fFalha;  // the earliest failed sequence
  uint64_t fPrimeira = 0;          // sequence of fMensagens.front()
  size_t fNaoConcluidas = 0;
  struct TRegistro {
    std::string MessageId;
    bool Concluida = false;
    std::chrono::steady_clock::time_point Entrega;
  };
  std::deque<TRegistro> fMensagens;                         // from the oldest message not done yet
  std::deque<std::pair<uint64_t, std::string>> fConfirmar;  // done, not acknowledged yet
};

// The completion token of one received message: the handler holds it while it runs and may
// hand copies on to the work that finishes the message (a worker queue); the last copy to go
// marks the message done.
//
// A joint token (TConjunto) stands for several messages whose work ends together, as the packets
// of one download that a command thread gathers and forwards once whole: it holds their tokens,
// so that none is done before it goes, and a failure marked on it fails them all.
class TConclusaoMensagem {
public:
  struct TConjunto {};
  TConclusaoMensagem(std::shared_ptr<TControleConfirmacao> controle, uint64_t sequencia)
      : fControle(std::move(controle)), fSequencia(sequencia) {}
  explicit TConclusaoMensagem(TConjunto) : fJuntas(std::make_unique<TJuntas>()) {}
  ~TConclusaoMensagem() {
    if (fControle) fControle->Concluir(fSequencia);
  }
  TConclusaoMensagem(const TConclusaoMensagem&) = delete;
  TConclusaoMensagem& operator=(const TConclusaoMensagem&) = delete;
  // The work of this message (of each message of a joint token) could not be finished: it must
  // be delivered again.
  void MarcarFalha();
  // A joint token's one more message (ignored on a plain one).
  void Juntar(std::shared_ptr<TConclusaoMensagem> conclusao);

private:
  struct TJuntas {
    std::mutex Trava;
    std::vector<std::shared_ptr<TConclusaoMensagem>> Lista;
  };
  std::shared_ptr<TControleConfirmacao> fControle;
  uint64_t fSequencia = 0;
  std::unique_ptr<TJuntas> fJuntas;
};
