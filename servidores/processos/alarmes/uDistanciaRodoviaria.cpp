/*
 * Asks a web service for the road distance between two points without making the caller wait past
 * a limit. Calcular queues a request and waits on its future, while one worker thread takes
 * requests in order, does the HTTP exchange in Perguntar and fulfils the promise. fMutex guards
 * the queue, and both sides share ownership of a request, so it outlives a caller that gave up.
 */
#include "servidores/processos/alarmes/uDistanciaRodoviaria.h"

#include <curl/curl.h>

#include <atomic>
#include <cstdlib>
#include <future>

#include <fmt/format.h>

#include "servidores/processos/alarmes/uRegrasAlarme.h"

namespace processos::regras {

struct TDistanciaRodoviaria::TPedido {
  GLatLng Origem, Destino;
  std::promise<std::optional<double>> Resposta;
  std::atomic<bool> Abandonado{false};  // the caller stopped waiting: not worth asking any more
};

namespace {

// Returning a count other than the one offered makes curl end the transfer with a write error, so
// Perguntar reports a failure instead of parsing a cut answer.
size_t AoReceber(char* dados, size_t tamanho, size_t n, void* destino) {
  auto* s = static_cast<std::string*>(destino);
  // An answer this long is not a directions answer: stop reading.
  if (s->size() + tamanho * n > (1u << 20)) return 0;
  s->append(dados, tamanho * n);
  return tamanho * n;
}

std::string Escapar(CURL* c, const std::string& s) {
  char* e = curl_easy_escape(c, s.c_str(), static_cast<int>(s.size()));
  std::string r = e ? e : "";
  // The escaped text is curl's own allocation, so it is copied first and released here; curl_free
  // accepts null.
  curl_free(e);
  return r;
}

}  // namespace

TDistanciaRodoviaria::TDistanciaRodoviaria(TNorvaleLogger& log, TOpcoesDistanciaRodoviaria opcoes)
    : fLog(&log), fOpcoes(std::move(opcoes)) {
  fThread = std::jthread([this](std::stop_token t) { Executar(t); });
}

TDistanciaRodoviaria::~TDistanciaRodoviaria() {
  // The jthread member joins when it is destroyed. It is declared last, so that happens while the
  // queue, mutex and options the worker uses still exist.
  fThread.request_stop();
  fCv.notify_all();
}

std::optional<double> TDistanciaRodoviaria::Calcular(const GLatLng& origem, const GLatLng& destino) {
  if (fOpcoes.Url.empty()) return std::nullopt;
  auto pedido = std::make_shared<TPedido>();
  pedido->Origem = origem;
  pedido->Destino = destino;
  auto futuro = pedido->Resposta.get_future();
  {
    std::lock_guard g(fMutex);
    fFila.push_back(pedido);
  }
  fCv.notify_one();
  // The limit also covers time spent in the queue, so a request stuck behind a slow one can expire
  // before it is ever sent.
  if (futuro.wait_for(fOpcoes.TempoLimite) != std::future_status::ready) {
    pedido->Abandonado.store(true);
    fLog->Adicionar(fmt::format("TOperacao.CalcularDistancia -> sem resposta em {} ms", fOpcoes.TempoLimite.count()));
    return std::nullopt;
  }
  return futuro.get();
}

void TDistanciaRodoviaria::Executar(std::stop_token parar) {
  while (!parar.stop_requested()) {
    std::shared_ptr<TPedido> pedido;
    {
      std::unique_lock l(fMutex);
      if (!fCv.wait(l, parar, [&] { return !fFila.empty(); })) return;
      // Taken out under the lock, so the exchange below runs without it and callers can go on
      // queuing.
      pedido = std::move(fFila.front());
      fFila.pop_front();
    }
    std::optional<double> r;
    if (!pedido->Abandonado.load()) {
      try {
        r = Perguntar(pedido->Origem, pedido->Destino);
      } catch (const std::exception& e) {
        fLog->AdicionarErroCritico(&e, "TOperacao.CalcularDistancia");
      }
    }
    // Set even after a failure or a skipped request, so a caller still waiting gets an empty
    // result at once rather than at the time-out.
    pedido->Resposta.set_value(r);
  }
}

std::optional<double> TDistanciaRodoviaria::Perguntar(const GLatLng& origem, const GLatLng& destino) {
  CURL* c = curl_easy_init();
  if (!c) return std::nullopt;
  std::string corpo;
  char erro[CURL_ERROR_SIZE] = {};
  const std::string url = fmt::format("{}{}f=d&hl=pt-BR&saddr={}&daddr={}&output=js", fOpcoes.Url,
                                      fOpcoes.Url.find('?') == std::string::npos ? "?" : "&",
                                      Escapar(c, GLatLngToString(origem)), Escapar(c, GLatLngToString(destino)));
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  // Keeps curl from using signals for its time-outs, which does not suit a process with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!fOpcoes.Autoridades.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, fOpcoes.Autoridades.c_str());
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(fOpcoes.TempoLimite.count()));
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &AoReceber);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &corpo);
  const CURLcode rc = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(c);
  // Any failure, a date-decoding one included, is no distance: the spatial estimate stands.
  if (rc != CURLE_OK) {
    fLog->Adicionar(fmt::format("TOperacao.CalcularDistancia -> {}", erro[0] ? erro : curl_easy_strerror(rc)));
    return std::nullopt;
  }
  // Redirects are not followed, so a 3xx answer ends here too.
  if (status != 200) {
    fLog->Adicionar(fmt::format("TOperacao.CalcularDistancia -> HTTP {}", status));
    return std::nullopt;
  }
  return DistanciaDaResposta(corpo);
}

}  // namespace processos::regras
