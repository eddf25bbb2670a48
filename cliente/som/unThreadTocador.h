#pragma once
// The sound of a sector message played over and over with a minute between plays, until its
// owner stops it, until its time limit has passed or until a play fails. A timer of the main
// thread stands for the thread: plays never block it.
#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

namespace cliente::som {

class TReprodutorSom;

// The time the player waits on (the clock of the program, or a test's).
class IRelogioSom {
public:
  virtual ~IRelogioSom() = default;
  virtual int64_t AgoraMs() = 0;
  // Calls `acao` once after `ms`; the callback goes when the returned handle does.
  virtual std::shared_ptr<void> Agendar(int64_t ms, std::function<void()> acao) = 0;
};
std::shared_ptr<IRelogioSom> RelogioSistema();

class TTocadorSom : public QObject {
  Q_OBJECT

public:
  static constexpr int64_t kPausaMs = 60000;

  // Plays at once. Segundos <= 0: no time limit. The sound is the caller's, read while playing.
  TTocadorSom(const QByteArray& Som, int Segundos, TReprodutorSom& reprodutor,
              std::shared_ptr<IRelogioSom> relogio = RelogioSistema());
  ~TTocadorSom() override;

  // Stops at once: no play or pause follows.
  void Terminate();
  bool Terminado() const { return fTerminado; }
  int Tocadas() const { return fTocadas; }

signals:
  void Terminou();

private:
  void Passo();
  void Encerrar();

  const QByteArray fSom;
  const int fSegundos;
  TReprodutorSom& fReprodutor;
  std::shared_ptr<IRelogioSom> fRelogio;
  const int64_t fInicio;
  std::shared_ptr<void> fAgenda;
  bool fTerminado = false;
  int fTocadas = 0;
};

}  // namespace cliente::som
