#pragma once
// The AVL server (PortaAVL): its main data module on the device-server core, its command thread
// and its broker handler.
#include <memory>
#include <mutex>
#include <string>

#include "servidores/avl/uDMControleDispositivo.h"
#include "servidores/avl/uProcessar.h"
#include "servidores/avl/uProcessarSolicitacoesPeriferico.h"

class TDMAVLS : public TDMDispositivo {
public:
  TDMAVLS() : TDMDispositivo(stDebug) {}
};

class TThreadZORO : public TThreadProcessador {
public:
  using TThreadProcessador::TThreadProcessador;

protected:
  void ProcessarComando() override;
  void ProcessarResposta() override;
  std::unique_ptr<TDMDispositivo> CriarDMDispositivo() override { return std::make_unique<TDMAVLS>(); }

private:
  void ProcessarRastreamento();
  void GravarRastreamento(class TTrajetoGPS& trajeto, int32_t idPacote, int versao);
  void ProcessarEstatistico();
  void ProcessarAlarme();
  bool AguardarPacotes();
};

class TProcessarSolicitacoesZoro : public TProcessarSolicitacoesPeriferico {
public:
  using TProcessarSolicitacoesPeriferico::TProcessarSolicitacoesPeriferico;

protected:
  void ProcessarRespostaComando() override;
  void Acumular(const plataforma::json::Json& c) override;
  void InformarPacotesEnviados(const plataforma::json::Json& c) override;
  void Processar(const plataforma::json::Json& c) override;
};

class TDMPrincipal : public TDMControleDispositivo {
public:
  explicit TDMPrincipal(TOpcoesDM opcoes);
  ~TDMPrincipal() override;
  void DataModuleCreate() override;
  void DataModuleDestroy() override;

  std::unique_ptr<TThreadProcessador> ClasseThreadProcessador() override {
    return std::make_unique<TThreadZORO>(*this);
  }
  std::string GetIdentificadorDispositivo() const override { return "00"; }
  std::string GetIdentificadorTecnologia() const override { return "10"; }
  TClasseProcessarSolicitacoes ClasseProcessarSolicitacoes() override {
    return ::ClasseProcessarSolicitacoes<TProcessarSolicitacoesZoro>();
  }
  std::string TopicoLeitura() const override { return "AvlQuorel"; }

  // Every "Processar" message: queued on its unit's lane. When the lane's thread is missing or has
  // been ended by the backlog rule, the message waits in the queue and tmrProcessarCmd is enabled
  // (a new thread takes the queue over within a second).
  void AdicionarInfoTunel(TItemProcessar item);
  // Makes the processing thread of every lane that has none running, replacing one ended by the
  // backlog rule (the 1 s timer; tests call it). Never waits for a thread that has not ended.
  void VerificarThreadProcessar();
  // The lane of a unit's messages.
  size_t RaiaProcessar(const std::string& numeroSerie) const;
  size_t ThreadsProcessar() const { return fRaias.size(); }
  // The thread working a lane (null: none); for tests and the window's summary.
  TProcessar* ThreadProcessar(size_t raia);
  // Replaced threads that have not ended yet.
  size_t ThreadsProcessarAposentadas();
  // The Olho Vivo forwarder, made on first use.
  TProcessarOV& OlhoVivo();
  // Answers "SolicitarTunelDestino".
  std::string TunelDestino(const std::string& numeroSerie) { return getTunelDispositivo(numeroSerie); }
  // "Acumular" of a download packet: find the waiting command (or make a local one), store it.
  // pacoteDoDespachante: a history or statistics packet (codes 8, 24, 101) the dispatcher hands
  // over; it never goes to a running alarm download, and on a replica only the unit itself
  // (periferico 1) makes a local command.
  void AcumularTunel(const std::string& numeroSerie, const std::string& tunelOrigem, const std::string& informacao,
                     int64_t codigoComando, const std::string& mensagem, int32_t periferico,
                     bool pacoteDoDespachante = false);

  std::unique_ptr<TNorvaleLogger> LogOV;
  int TamanhoMinimoBaixaHistorico = 1;
  std::atomic<bool> UsarSincronizacaoHistoricoPeriodico{true};
  bool UsarStatusComoPeriodicoParaThreadHistorico = false;
  bool OlhoVivoHabilitado = false;
  std::string HostOlhoVivo = "127.0.0.1";
  int PortaOlhoVivo = 15000;
  bool DesconectarAoFechar = false;
  // Processing threads ([Configuracao] ThreadsProcessar; 0 or missing: one per core).
  int NumeroThreadsProcessar = 0;

protected:
  // A new processing thread for a lane (not started).
  virtual std::unique_ptr<TProcessar> CriarThreadProcessar(std::shared_ptr<TFilaProcessar> fila) {
    return std::make_unique<TProcessar>(*this, std::move(fila));
  }

private:
  // One lane of the processing: its queue lives as long as the module; the thread working it
  // is replaced when the backlog rule ends it.
  struct TRaiaProcessar {
    std::shared_ptr<TFilaProcessar> fila = std::make_shared<TFilaProcessar>();
    std::mutex trava;  // guards processar
    std::unique_ptr<TProcessar> processar;
  };
  // tmrProcessarCmd's "enabled": a tick is scheduled. Enabling it again before the tick does not
  // move the tick, so steady traffic cannot keep pushing the re-creation back.
  void HabilitarTmrProcessarCmd();
  // Joins and frees the replaced threads that have ended.
  void RecolherAposentadas();
  // Shut-down of the processing: no thread is made any more; every thread is ended and joined.
  void EncerrarProcessamento();

  struct TEstadoTimer {
    std::mutex trava;
    bool vivo = true;  // false once the module is going: a tick still queued does nothing
  };
  std::vector<std::unique_ptr<TRaiaProcessar>> fRaias;  // fixed by DataModuleCreate
  std::mutex fTravaProcessar;                           // guards fAposentadas
  std::vector<std::unique_ptr<TProcessar>> fAposentadas;
  std::atomic<bool> fTmrProcessarHabilitado{false};
  std::shared_ptr<TEstadoTimer> fEstadoTmrProcessar = std::make_shared<TEstadoTimer>();
  std::unique_ptr<asio::steady_timer> tmrProcessarCmd;
  std::mutex fTravaOV;
  std::unique_ptr<TProcessarOV> fOV;
};

// The header code a command expects for its answer packets; the alert text on a mismatch.
bool VerificarTipoResposta(const std::string& identificadorComando, int codigo, std::string& texto);
