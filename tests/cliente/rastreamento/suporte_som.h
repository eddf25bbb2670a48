#pragma once
// What the tracking screens' sound tests share: an output that records the samples played instead
// of the sound card, and a small WAV to store as an alarm's or an operation's sound.
#include <QByteArray>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cliente/som/uSom.h"
#include "cliente/som/unThreadTocador.h"

namespace teste_rastreamento {

struct TSaidaGravada : cliente::som::ISaidaSom {
  std::vector<QByteArray>* tocados;
  explicit TSaidaGravada(std::vector<QByteArray>* t) : tocados(t) {}
  bool Tocar(const cliente::som::TWav& wav, std::string&) override {
    tocados->push_back(wav.Pcm);
    return true;
  }
};

// A clock the test moves: callbacks run when their time comes (the sound players' pauses).
class TRelogioTeste : public cliente::som::IRelogioSom {
public:
  int64_t AgoraMs() override { return agora; }
  std::shared_ptr<void> Agendar(int64_t ms, std::function<void()> acao) override {
    auto h = std::make_shared<std::function<void()>>(std::move(acao));
    agenda.emplace(agora + ms, h);
    return h;
  }
  void Avancar(int64_t ms) {
    const int64_t fim = agora + ms;
    while (!agenda.empty() && agenda.begin()->first <= fim) {
      auto [quando, fraco] = *agenda.begin();
      agenda.erase(agenda.begin());
      agora = quando;
      if (auto f = fraco.lock()) (*f)();
    }
    agora = fim;
  }
  int64_t agora = 1000;
  std::multimap<int64_t, std::weak_ptr<std::function<void()>>> agenda;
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
