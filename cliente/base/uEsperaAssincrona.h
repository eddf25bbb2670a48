#pragma once
// The one wait the client's callers of the asynchronous proxies share: ask AnswerReceived every
// `intervalo` (letting the main window process its pending messages in between when asked),
// and stop asking once the proxy's request time-out has passed since the wait began.
#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <thread>
#include <utility>

namespace cliente {

enum class EsperaMensagens { Sem, Com };

// True when the answer came within the request time-out; false when the wait gave up.
template <class Proxy>
bool AguardarResposta(const Proxy& proxy, std::chrono::milliseconds intervalo,
                      EsperaMensagens mensagens = EsperaMensagens::Sem) {
  const auto limite = std::chrono::steady_clock::now() + proxy.RequestTimeout();
  while (!proxy.AnswerReceived()) {
    if (std::chrono::steady_clock::now() >= limite) return false;
    if (mensagens == EsperaMensagens::Com && QCoreApplication::instance()) {
      const auto ate = std::chrono::steady_clock::now() + intervalo;
      QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(intervalo.count()));
      if (proxy.AnswerReceived()) break;
      std::this_thread::sleep_until(ate);
    } else {
      std::this_thread::sleep_for(intervalo);
    }
  }
  return true;
}

// Waits as above and reads the answer with `retrieve` (the operation's Retrieve_): after a
// wait that gave up, Retrieve_ reports the time-out or takes an answer that came meanwhile.
template <class Proxy, class Retrieve>
auto AguardarERecuperar(Proxy& proxy, std::chrono::milliseconds intervalo, EsperaMensagens mensagens,
                        Retrieve&& retrieve) {
  AguardarResposta(proxy, intervalo, mensagens);
  return std::forward<Retrieve>(retrieve)(proxy);
}

}  // namespace cliente
