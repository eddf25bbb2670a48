#pragma once
// The device server's one message-processing thread: handler threads queue the units' messages
// ("Processar") and return; the thread takes the whole queue in batches, in arrival order.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plataforma/base/datahora.h"

struct TItemProcessar {
  std::string Sender;
  int64_t IDThread = 0;
  std::string NumeroSerie;
  int32_t Periferico = 0;
  std::string Mensagem;  // payload bytes
  int32_t CodigoComando = 0;
  std::string TunelOrigem;
};

class TProcessarPeriferico {
public:
  TProcessarPeriferico();
  virtual ~TProcessarPeriferico();
  // Starts the thread (after the derived object is complete).
  void Iniciar();
  void Terminate();
  virtual void AdicionarInfoTunel(TItemProcessar item);
  // Whether new messages may be queued (the backlog rule).
  bool Ativo();
  std::string Resumo();

protected:
  virtual void Processar(std::vector<TItemProcessar>& lote) = 0;
  virtual void Login(const TItemProcessar& item);
  virtual void ProcessarLogin(const std::string& sender, const std::string& serie, const std::string& imei,
                              int tempoPing, int64_t novoId, const std::string& serialChip,
                              const std::string& versaoHW, const std::string& versaoFW);
  std::atomic<double> fUltimoLote{0};

private:
  void Execute();
  std::mutex fTrava;
  std::condition_variable fCv;
  std::vector<TItemProcessar> fEntrada;
  std::atomic<bool> fTerminado{false};
  std::atomic<size_t> fEmProcesso{0};
  std::thread fThread;
};
