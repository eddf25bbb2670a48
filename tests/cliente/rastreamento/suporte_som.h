#pragma once
// What the tracking screens' sound tests share: an output that records the samples played instead
// of the sound card, and a small WAV to store as an alarm's or an operation's sound.
#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

#include "cliente/som/uSom.h"

namespace teste_rastreamento {

struct TSaidaGravada : cliente::som::ISaidaSom {
  std::vector<QByteArray>* tocados;
  explicit TSaidaGravada(std::vector<QByteArray>* t) : tocados(t) {}
  bool Tocar(const cliente::som::TWav& wav, std::string&) override {
    tocados->push_back(wav.Pcm);
    return true;
  }
};

// A mono 8-bit WAV at 8 kHz holding the samples.
inline QByteArray WavMono8(const QByteArray& pcm) {
  QByteArray wav("RIFF");
  const auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) wav.append(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  const auto u16 = [&](uint16_t v) {
    for (int i = 0; i < 2; ++i) wav.append(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  u32(36 + static_cast<uint32_t>(pcm.size()));
  wav.append("WAVEfmt ");
  u32(16), u16(1), u16(1), u32(8000), u32(8000), u16(1), u16(8);
  wav.append("data");
  u32(static_cast<uint32_t>(pcm.size()));
  wav.append(pcm);
  return wav;
}

}  // namespace teste_rastreamento
