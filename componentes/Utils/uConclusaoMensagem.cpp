/*
 * Keeps track of the messages of one connection from delivery to acknowledgement, behind a single
 * mutex. Registrar numbers a message, Concluir takes that number back and queues its message-id,
 * and ParaConfirmar hands the queued ids out in the order they were completed. Falhar puts a
 * barrier at the earliest failed number, which clears queued ids from there on and keeps later
 * completions out.
 */
#include "componentes/Utils/uConclusaoMensagem.h"

#include <algorithm>

uint64_t TControleConfirmacao::Registrar(std::string messageId) {
  std::lock_guard g(fTrava);
  fMensagens.push_back({std::move(messageId), false, std::chrono::steady_clock::now()});
  ++fNaoConcluidas;
  return fPrimeira + fMensagens.size() - 1;
}

void TControleConfirmacao::Concluir(uint64_t sequencia) {
  std::lock_guard g(fTrava);
  // A sequence is found by its distance from fPrimeira: with fPrimeira 5 and three entries, 6 is
  // index 1, while 4 and 8 are ignored.
  if (sequencia < fPrimeira || sequencia - fPrimeira >= fMensagens.size()) return;
  auto& r = fMensagens[sequencia - fPrimeira];
  if (r.Concluida) return;
  r.Concluida = true;
  --fNaoConcluidas;
  if (!(fFalha && sequencia >= *fFalha)) fConfirmar.emplace_back(sequencia, r.MessageId);
  // Entries completed out of order stay until those before them are done, so the front is
  // unfinished, as MaisAntiga needs.
  while (!fMensagens.empty() && fMensagens.front().Concluida) {
    fMensagens.pop_front();
    ++fPrimeira;
  }
}

std::optional<std::string> TControleConfirmacao::ParaConfirmar() {
  std::lock_guard g(fTrava);
  if (fConfirmar.empty()) return std::nullopt;
  auto id = std::move(fConfirmar.front().second);
  fConfirmar.pop_front();
  return id;
}

void TControleConfirmacao::Falhar(uint64_t sequencia) {
  std::lock_guard g(fTrava);
  // A message already done was (or is about to be) acknowledged: nothing can take it back.
  if (sequencia < fPrimeira ||
      (sequencia - fPrimeira < fMensagens.size() && fMensagens[sequencia - fPrimeira].Concluida))
    return;
  if (!fFalha || sequencia < *fFalha) fFalha = sequencia;
  std::erase_if(fConfirmar, [&](const auto& c) { return c.first >= *fFalha; });
}

void TConclusaoMensagem::MarcarFalha() {
  if (fControle) fControle->Falhar(fSequencia);
  if (!fJuntas) return;
  // Working on a copy lets each token's MarcarFalha run without this lock held.
  std::vector<std::shared_ptr<TConclusaoMensagem>> juntas;
  {
    std::lock_guard g(fJuntas->Trava);
    juntas = fJuntas->Lista;
  }
  for (auto& j : juntas) j->MarcarFalha();
}

void TConclusaoMensagem::Juntar(std::shared_ptr<TConclusaoMensagem> conclusao) {
  if (!fJuntas || !conclusao) return;
  std::lock_guard g(fJuntas->Trava);
  fJuntas->Lista.push_back(std::move(conclusao));
}

bool TControleConfirmacao::Falhou() {
  std::lock_guard g(fTrava);
  return fFalha.has_value();
}

size_t TControleConfirmacao::Pendentes() {
  std::lock_guard g(fTrava);
  return fNaoConcluidas;
}

std::optional<TControleConfirmacao::TMaisAntiga> TControleConfirmacao::MaisAntiga() {
  std::lock_guard g(fTrava);
  if (fMensagens.empty()) return std::nullopt;
  return TMaisAntiga{fMensagens.front().MessageId, std::chrono::steady_clock::now() - fMensagens.front().Entrega};
}
