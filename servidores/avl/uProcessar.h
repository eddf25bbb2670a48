#pragma once
// The AVL server's message dispatcher: each queued unit message is run through the handler of
// its header code (the byte after "["), decoded and handed on to the stores; downloads, alarms
// and logins drive the command registry. Olho Vivo packets go to the forwarder.
#include <asio/io_context.hpp>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "servidores/avl/ProcessarPontoAVL.h"
#include "servidores/avl/uProcessarPeriferico.h"

class TDMPrincipal;

// Forwards each Olho Vivo packet as one text line to a configured TCP endpoint. One per server,
// shared by the processing threads (Adicionar may be called from any thread).
class TProcessarOV {
public:
  TProcessarOV(std::string host, int porta, TNorvaleLogger* log);
  ~TProcessarOV();
  void Adicionar(const std::string& numeroSerie, const std::string& mensagem);

private:
  void Execute();
  std::string fHost;
  int fPorta;
  TNorvaleLogger* fLog;
  std::mutex fTrava;
  std::condition_variable fCv;
  std::deque<std::string> fFila;
  std::atomic<bool> fTerminado{false};
  std::thread fThread;
};

// One processing thread of the AVL server, working one lane's queue (its own when none is given).
class TProcessar : public TProcessarPeriferico {
public:
  explicit TProcessar(TDMPrincipal& dm, std::shared_ptr<TFilaProcessar> fila = nullptr);
  // Joins the thread before the members it uses go.
  ~TProcessar() override;
  // One message through the dispatcher (the thread calls it for each queued item).
  void ProcessarItem(const TItemProcessar& item) override;
  const TContextoDecodificacao& Contexto() const { return fCtx; }

protected:
  void ProcessarLogin(const std::string& sender, const std::string& serie, const std::string& imei, int tempoPing,
                      int64_t novoId, const std::string& serialChip, const std::string& versaoHW,
                      const std::string& versaoFW) override;

private:
  void InformarTR(const TItemProcessar& it);
  void ReceberAlarme(const TItemProcessar& it);
  void InformarPeriodico(const TItemProcessar& it);
  void InformarLocalizacaoEStatus(const TItemProcessar& it);
  void ReceberEstatistico(const TItemProcessar& it);
  void ReceberAlarmeV2(const TItemProcessar& it, int codigo);
  void Acumular(const TItemProcessar& it, const std::string& informacao);
  void ProcessarRegiao(const TItemProcessar& it);
  void ReceberOffSet(const TItemProcessar& it);
  void Desconectar(const TItemProcessar& it);
  void LogErro(const std::exception& e, const std::string& passo);

  TDMPrincipal& fDM;
  TContextoDecodificacao fCtx;
};
