#pragma once
// The client's sounds on Qt Multimedia: a WAV image from memory (the operations' alarm sounds
// stored in the database), a file, and the built-in alarm sound. Nothing blocks the main thread:
// a play starts and returns. Without an audio device a play fails with one log line and the
// caller's fallback applies.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace cliente::som {

// The PCM sound of a WAV image.
struct TWav {
  int Canais = 0;
  int Taxa = 0;  // samples per second
  int Bits = 0;  // 8, 16 or 32 per sample
  QByteArray Pcm;
};

// Reads a RIFF/WAVE image of PCM data; none (with the reason in `erro`) when its header or a
// chunk is malformed, cut short or claims more bytes than it holds. Nothing is read past the
// buffer.
std::optional<TWav> LerWav(const QByteArray& imagem, std::string* erro = nullptr);

// Where a play goes: the audio device, or a recording in tests.
class ISaidaSom {
public:
  virtual ~ISaidaSom() = default;
  // Starts playing; false with the reason when it cannot.
  virtual bool Tocar(const TWav& wav, std::string& erro) = 0;
};

// The system's default audio output (QAudioSink); each play keeps its sink until it ends.
std::unique_ptr<ISaidaSom> SaidaDispositivo();

class TReprodutorSom {
public:
  explicit TReprodutorSom(std::unique_ptr<ISaidaSom> saida = SaidaDispositivo());
  ~TReprodutorSom();

  // Where a failed play is told (one line each); nothing when unset.
  std::function<void(const std::string&)> Log;

  bool TocarMemoria(const QByteArray& imagem);
  // Read and started; the call does not wait for the sound.
  bool TocarArquivo(const QString& caminho);
  // The built-in alarm sound.
  bool TocarAlarme();
  // The sound, or the built-in alarm when it cannot be played.
  bool TocarOuAlarme(const QByteArray& imagem);

  ISaidaSom& Saida() { return *fSaida; }

private:
  bool Tocar(const QByteArray& imagem, const std::string& origem);
  std::unique_ptr<ISaidaSom> fSaida;
};

// The built-in alarm sound's WAV image.
QByteArray SomAlarme();

}  // namespace cliente::som
