#pragma once
// PortaCAN: the CAN-reader server on the device-server core. Every "Processar" frame of a reader
// goes through one long-lived queue thread (TProcessar), made and remade by tmrProcessarCmd; its
// commands run in TThreadCan threads; downloads are collected by TdmTunelMQ.
#include <asio/steady_timer.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "servidores/avl/ProcessarPontoAVL.h"
#include "servidores/avl/uDMControleDispositivo.h"
#include "servidores/avl/uProcessarPeriferico.h"
#include "servidores/avl/uProcessarSolicitacoesPeriferico.h"
#include "servidores/perifericos/uDMPrincipalLeitor.h"
#include "servidores/perifericos/uThreadPeriferico.h"

namespace can {

class TDMCAN : public TDMDispositivo {
public:
  TDMCAN();
};

class TThreadCan : public TThreadPeriferico {
public:
  using TThreadPeriferico::TThreadPeriferico;

protected:
  void ProcessarComando() override;
  void ProcessarResposta() override;
  std::unique_ptr<TDMDispositivo> CriarDMDispositivo() override { return std::make_unique<TDMCAN>(); }

private:
  void ProcessarEstatistico();
  void ProcessarAlarme();
};

class TDMPrincipal;

// The decoder queue thread: one per process, working the module's queue.
class TProcessar : public TProcessarPeriferico {
public:
  TProcessar(TDMPrincipal& dm, std::shared_ptr<TFilaProcessar> fila);
  ~TProcessar() override;
  void ProcessarItem(const TItemProcessar& item) override;

private:
  void InformarLocalizacaoEStatus(const std::string& serie, const std::string& m);
  void InformarEstatistico(const std::string& serie, const std::string& m);
  void AcumularEstatistico(const std::string& serie, int32_t periferico, int64_t codigoComando, const std::string& m);
  bool ReceberDadosCan(const std::string& serie, const std::string& m, int codigo, int64_t codigoComando,
                       int32_t periferico);
  void Log(const std::string& texto, TLogLevel nivel = stDebug);
  TDMPrincipal& fDM;
  TContextoDecodificacao fCtx;
};

class TProcessarSolicitacoesCan : public TProcessarSolicitacoesPeriferico {
public:
  using TProcessarSolicitacoesPeriferico::TProcessarSolicitacoesPeriferico;

protected:
  void Acumular(const plataforma::json::Json& c) override;
  void InformarPacotesEnviados(const plataforma::json::Json& c) override;
  void Processar(const plataforma::json::Json& c) override;
};

class TDMPrincipal : public perifericos::TDMPrincipalLeitor {
public:
  explicit TDMPrincipal(TOpcoesDM opcoes);
  ~TDMPrincipal() override;
  void DataModuleCreate() override;
  void DataModuleDestroy() override;

  std::unique_ptr<TThreadProcessador> ClasseThreadProcessador() override { return std::make_unique<TThreadCan>(*this); }
  std::string GetIdentificadorDispositivo() const override { return "12"; }
  std::string GetIdentificadorTecnologia() const override { return "10"; }
  TClasseProcessarSolicitacoes ClasseProcessarSolicitacoes() override {
    return ::ClasseProcessarSolicitacoes<TProcessarSolicitacoesCan>();
  }
  std::string TopicoLeitura() const override { return "CanQuorel"; }

  // A reader's frame: queued for the decoder thread. Without a live thread the frame waits in
  // the queue (it is the broker's message, acknowledged only once worked) and the timer makes
  // a new thread within a second.
  void AdicionarInfoTunel(TItemProcessar item);
  // tmrProcessarCmd's work: makes the decoder thread when none lives, replacing one the backlog
  // rule ended. Never waits for a thread that has not ended.
  void tmrProcessarCmdTimer();
  TProcessar* ThreadProcessar();
  size_t Aposentadas();

private:
  void HabilitarTmrProcessarCmd();
  void RecolherAposentadas();
  struct TEstadoTimer {
    std::mutex trava;
    bool vivo = true;
  };
  std::shared_ptr<TFilaProcessar> fFila = std::make_shared<TFilaProcessar>();
  std::mutex fTravaProcessar;  // guards fProcessar and fAposentadas
  std::unique_ptr<TProcessar> fProcessar;
  std::vector<std::unique_ptr<TProcessar>> fAposentadas;
  std::atomic<bool> fTmrHabilitado{false};
  std::shared_ptr<TEstadoTimer> fEstadoTmr = std::make_shared<TEstadoTimer>();
  std::unique_ptr<asio::steady_timer> tmrProcessarCmd;
};

}  // namespace can
