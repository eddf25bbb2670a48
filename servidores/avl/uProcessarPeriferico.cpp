#include "servidores/avl/uProcessarPeriferico.h"

#include <fmt/format.h>

#include "servidores/avl/uDMControleDispositivo.h"

TProcessarPeriferico::TProcessarPeriferico() { fUltimoLote = plataforma::Agora(); }

TProcessarPeriferico::~TProcessarPeriferico() {
  Terminate();
  if (fThread.joinable()) fThread.join();
}

void TProcessarPeriferico::Iniciar() { fThread = std::thread([this] { Execute(); }); }

void TProcessarPeriferico::Terminate() {
  fTerminado = true;
  fCv.notify_all();
}

void TProcessarPeriferico::AdicionarInfoTunel(TItemProcessar item) {
  {
    std::lock_guard g(fTrava);
    fEntrada.push_back(std::move(item));
  }
  fCv.notify_one();
}

bool TProcessarPeriferico::Ativo() {
  if (fTerminado) return false;
  size_t n;
  {
    std::lock_guard g(fTrava);
    n = fEntrada.size();
  }
  if (n <= 100) return true;
  const int minutos = static_cast<int>((plataforma::Agora() - fUltimoLote) * 1440);
  auto* dm = DMControleDispositivo();
  if (minutos < 3) {
    if (dm)
      dm->LogProcessar->Adicionar(fmt::format("LISTA INCHANDO Thread Processar Tempo[{}] Total Registros[P:{} | E:{}] - "
                                              "Total de Quebras[-1]",
                                              minutos, n, fEmProcesso.load()),
                                  false);
    return true;
  }
  Terminate();
  if (dm)
    dm->LogProcessar->Adicionar(fmt::format("Descartando Thread Processar Tempo[{}] Total Registros[P:{} | E:{}] - "
                                            "Total de Quebras[-1]",
                                            minutos, n, fEmProcesso.load()),
                                false);
  return false;
}

std::string TProcessarPeriferico::Resumo() {
  std::lock_guard g(fTrava);
  return fmt::format("W[{:03d}] X[{:03d}]", fEntrada.size(), fEmProcesso.load());
}

void TProcessarPeriferico::Execute() {
  while (!fTerminado) {
    std::vector<TItemProcessar> lote;
    {
      std::unique_lock g(fTrava);
      fCv.wait_for(g, std::chrono::milliseconds(333), [this] { return fTerminado || !fEntrada.empty(); });
      if (fTerminado) break;
      lote.swap(fEntrada);
    }
    if (lote.empty()) continue;
    fEmProcesso = lote.size();
    auto* dm = DMControleDispositivo();
    if (lote.size() > 10 && dm)
      dm->LogProcessar->Adicionar(fmt::format(" * * * * Lista de Processamento com {:03d} registros", lote.size()),
                                  false);
    try {
      Processar(lote);
    } catch (const std::exception& e) {
      if (dm) dm->LogProcessar->AdicionarErroCritico(&e, "Processar.Processar", false);
    }
    fEmProcesso = 0;
    fUltimoLote = plataforma::Agora();
  }
  if (auto* dm = DMControleDispositivo()) dm->LogProcessar->Adicionar("Destroy Thread PROCESSAR", false);
}

void TProcessarPeriferico::Login(const TItemProcessar& item) {
  const std::string& m = item.Mensagem;
  auto campo = [&](size_t pos1, size_t n) { return pos1 - 1 < m.size() ? m.substr(pos1 - 1, n) : std::string(); };
  const std::string serie = campo(3, 8);
  int ping = 5;
  if (m.size() >= 11 && m[10] >= '0' && m[10] <= '9') ping = m[10] - '0';
  ProcessarLogin(item.Sender, serie, campo(53, 15), ping, item.IDThread, campo(25, 20), campo(17, 5), campo(12, 4));
}

void TProcessarPeriferico::ProcessarLogin(const std::string& sender, const std::string& serie, const std::string&,
                                          int, int64_t, const std::string&, const std::string&, const std::string&) {
  if (auto* dm = DMControleDispositivo()) dm->AdicionarAVL(sender, serie);
}
