#include "servidores/dbclient/comandos/uOpcoesComandos.h"

namespace dbclient {

void TTrabalhadorComandos::Iniciar() {
  if (fThread.joinable()) {
    if (fAtivo) return;
    fThread.request_stop();
    fThread.join();
  }
  fAtivo = true;
  fThread = std::jthread([this](std::stop_token t) { Executar(std::move(t)); });
}

void TTrabalhadorComandos::Parar() {
  if (!fThread.joinable()) return;
  fThread.request_stop();
  fSinal.notify_all();
  fThread.join();
}

void TTrabalhadorComandos::Acordar() {
  {
    std::lock_guard g(fTravaSinal);
    fAcordado = true;
  }
  fSinal.notify_all();
}

bool TTrabalhadorComandos::Dormir(std::chrono::milliseconds tempo) {
  auto token = fThread.get_stop_token();
  std::unique_lock l(fTravaSinal);
  fSinal.wait_for(l, token, tempo, [] { return false; });
  return !token.stop_requested();
}

void TTrabalhadorComandos::Executar(std::stop_token token) {
  try {
    Inicializar();
  } catch (const std::exception& e) {
    fOpcoes.LogComandos->AdicionarErroCritico(&e, fNome + ".InicializarVariaveis", false);
  }
  while (!token.stop_requested()) {
    {
      std::unique_lock l(fTravaSinal);
      fSinal.wait_for(l, token, fOpcoes.Intervalo, [this] { return fAcordado; });
      fAcordado = false;
    }
    if (token.stop_requested()) break;
    const auto inicio = std::chrono::steady_clock::now();
    try {
      ProcessarTimeOut();
    } catch (const std::exception& e) {
      fOpcoes.LogComandos->AdicionarErroCritico(&e, fNome + ".ProcessarTimeOut", false);
    }
    if (token.stop_requested()) break;
    try {
      Processar();
    } catch (const std::exception& e) {
      fOpcoes.LogComandos->AdicionarErroCritico(&e, fNome + ".Processar", false);
    }
    if (fOpcoes.AoMedirPassagem) fOpcoes.AoMedirPassagem(fNome, std::chrono::steady_clock::now() - inicio);
    ++fPassagens;
  }
  fAtivo = false;
}

}  // namespace dbclient
