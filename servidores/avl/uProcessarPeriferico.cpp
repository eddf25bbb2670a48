#include "servidores/avl/uProcessarPeriferico.h"

#include <fmt/format.h>

#include "componentes/Utils/uConexaoStomp.h"
#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "plataforma/base/cp1252.h"
#include "servidores/avl/uDMControleDispositivo.h"

// --- TFilaProcessar ------------------------------------------------------------------------------
TFilaProcessar::~TFilaProcessar() { Descartar(); }

void TFilaProcessar::Adicionar(TItemProcessar item) {
  {
    std::lock_guard g(fTrava);
    fEntrada.push_back(std::move(item));
    fTamanho.store(fEntrada.size(), std::memory_order_relaxed);
  }
  fCv.notify_one();
}

bool TFilaProcessar::Retirar(std::vector<TItemProcessar>& lote, std::chrono::milliseconds espera,
                             const std::atomic<bool>& parar) {
  std::unique_lock g(fTrava);
  fCv.wait_for(g, espera, [&] { return parar.load() || !fEntrada.empty(); });
  if (parar) return false;
  if (lote.empty())
    lote.swap(fEntrada);
  else
    lote.insert(lote.end(), std::make_move_iterator(fEntrada.begin()), std::make_move_iterator(fEntrada.end()));
  fEntrada.clear();
  fTamanho.store(0, std::memory_order_relaxed);
  return true;
}

void TFilaProcessar::Acordar() {
  { std::lock_guard g(fTrava); }
  fCv.notify_all();
}

size_t TFilaProcessar::Descartar() {
  std::vector<TItemProcessar> itens;
  {
    std::lock_guard g(fTrava);
    itens.swap(fEntrada);
    fTamanho.store(0, std::memory_order_relaxed);
  }
  for (auto& it : itens)
    if (it.Conclusao) it.Conclusao->MarcarFalha();
  return itens.size();
}

// --- TProcessarPeriferico -------------------------------------------------------------------------
TProcessarPeriferico::TProcessarPeriferico(std::shared_ptr<TFilaProcessar> fila)
    : fFila(fila ? std::move(fila) : std::make_shared<TFilaProcessar>()) {
  fUltimoLote = plataforma::Agora();
}

TProcessarPeriferico::~TProcessarPeriferico() { Parar(); }

void TProcessarPeriferico::Iniciar() {
  fThread = std::thread([this] { Execute(); });
}

void TProcessarPeriferico::Terminate() {
  fTerminado = true;
  fFila->Acordar();
}

void TProcessarPeriferico::Parar() {
  Terminate();
  if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id()) fThread.join();
}

void TProcessarPeriferico::AdicionarInfoTunel(TItemProcessar item) { fFila->Adicionar(std::move(item)); }

bool TProcessarPeriferico::Ativo() {
  if (fTerminado) return false;
  const size_t n = fFila->Tamanho();
  if (n <= 100) return true;
  const int minutos = static_cast<int>((plataforma::Agora() - fUltimoLote) * 1440);
  auto* dm = DMControleDispositivo();
  if (minutos < 3) {
    // Under load a lane holds more than 100 messages between two batches as a rule: one line a
    // second per thread says it, one per message would be the heaviest log of the server.
    const int64_t agora =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    int64_t ultimo = fUltimoAviso.load();
    if (dm && agora != ultimo && fUltimoAviso.compare_exchange_strong(ultimo, agora))
      dm->LogProcessar->Adicionar(
          fmt::format("LISTA INCHANDO Thread Processar Tempo[{}] Total Registros[P:{} | E:{}] - "
                      "Total de Quebras[-1]",
                      minutos, n, fEmProcesso.load()),
          false);
    return true;
  }
  if (fTerminado.exchange(true)) return false;
  fFila->Acordar();
  if (dm)
    dm->LogProcessar->Adicionar(fmt::format("Descartando Thread Processar Tempo[{}] Total Registros[P:{} | E:{}] - "
                                            "Total de Quebras[-1]",
                                            minutos, n, fEmProcesso.load()),
                                false, {}, stError);
  return false;
}

void TProcessarPeriferico::AbandonarLote() {
  std::lock_guard g(fTravaLote);
  for (size_t i = fIndice; i < fTrabalho.size(); ++i)
    if (fTrabalho[i].Conclusao) fTrabalho[i].Conclusao->MarcarFalha();
}

std::string TProcessarPeriferico::Resumo() {
  return fmt::format("W[{:03d}] X[{:03d}]", fFila->Tamanho(), fEmProcesso.load());
}

void TProcessarPeriferico::Execute() {
  while (!fTerminado) {
    std::vector<TItemProcessar> lote;
    if (!fFila->Retirar(lote, std::chrono::milliseconds(333), fTerminado)) break;
    if (lote.empty()) {
      // Idle is not stuck: a burst after a quiet spell (a redelivery after an outage) must not
      // look like a batch that has run for minutes.
      fUltimoLote = plataforma::Agora();
      continue;
    }
    auto* dm = DMControleDispositivo();
    if (lote.size() > 10 && dm && dm->LogProcessar->LogLevel() == stDebug)
      dm->LogProcessar->Adicionar(fmt::format(" * * * * Lista de Processamento com {:03d} registros", lote.size()),
                                  false);
    {
      std::lock_guard g(fTravaLote);
      fTrabalho.swap(lote);
      fIndice = 0;
    }
    fEmProcesso = fTrabalho.size();
    try {
      Processar();
    } catch (const std::exception& e) {
      if (dm) dm->LogProcessar->AdicionarErroCritico(&e, "Processar.Processar", false);
    }
    // Whatever of the batch was not worked (the thread was told to end) comes again.
    AbandonarLote();
    {
      std::lock_guard g(fTravaLote);
      lote.swap(fTrabalho);
      fIndice = 0;
    }
    lote.clear();
    fEmProcesso = 0;
    if (!fTerminado) fUltimoLote = plataforma::Agora();
  }
  if (auto* dm = DMControleDispositivo()) dm->LogProcessar->Adicionar("Destroy Thread PROCESSAR", false);
  fFinalizada = true;
}

void TProcessarPeriferico::Processar() {
  for (size_t i = 0; i < fTrabalho.size() && !fTerminado; ++i) {
    TItemProcessar& item = fTrabalho[i];
    {
      // What the item of a durably delivered message sends is persistent and holds the message
      // until the broker has it (as the handler's own sends do).
      TEscopoEnvio escopo(item.Conclusao, item.Conclusao != nullptr);
      try {
        ProcessarItem(item);
      } catch (const std::exception& e) {
        if (auto* dm = DMControleDispositivo())
          dm->LogProcessar->AdicionarErroCritico(&e, "Processar.ProcessarItem[" + item.NumeroSerie + "]", false);
      }
    }
    // Worked (or failed for good): the item's part of the message is done.
    std::lock_guard g(fTravaLote);
    item.Conclusao.reset();
    fIndice = i + 1;
    fEmProcesso = fTrabalho.size() - fIndice;
  }
}

void TProcessarPeriferico::Login(const TItemProcessar& item) {
  const std::string& m = item.Mensagem;
  // The record's texts are the unit's bytes: each maps to its Windows-1252 character before it
  // becomes a text of the system (a firmware version or IMEI byte above 0x7F stays one character).
  auto campo = [&](size_t pos1, size_t n) {
    return pos1 - 1 < m.size() ? plataforma::Cp1252ParaUtf8(m.substr(pos1 - 1, n)) : std::string();
  };
  const std::string serie = campo(3, 8);
  int ping = 5;
  if (m.size() >= 11 && m[10] >= '0' && m[10] <= '9') ping = m[10] - '0';
  ProcessarLogin(item.Sender, serie, campo(53, 15), ping, item.IDThread, campo(25, 20), campo(17, 5), campo(12, 4));
}

void TProcessarPeriferico::ProcessarLogin(const std::string& sender, const std::string& serie, const std::string&, int,
                                          int64_t, const std::string&, const std::string&, const std::string&) {
  if (auto* dm = DMControleDispositivo()) dm->AdicionarAVL(sender, serie);
}
