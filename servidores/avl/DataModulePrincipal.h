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

  // Every "Processar" message: queued on the processing thread, or dropped while none runs
  // (one is made within a second).
  void AdicionarInfoTunel(TItemProcessar item);
  // Makes the processing thread when none runs (the 1 s timer; tests call it).
  void VerificarThreadProcessar();
  // Answers "SolicitarTunelDestino".
  std::string TunelDestino(const std::string& numeroSerie) { return getTunelDispositivo(numeroSerie); }
  // "Acumular" of a download packet: find the waiting command (or make a local one), store it.
  void AcumularTunel(const std::string& numeroSerie, const std::string& tunelOrigem, const std::string& informacao,
                     int32_t codigoComando, const std::string& mensagem, int32_t periferico);

  std::unique_ptr<TNorvaleLogger> LogOV;
  int TamanhoMinimoBaixaHistorico = 1;
  std::atomic<bool> UsarSincronizacaoHistoricoPeriodico{true};
  bool UsarStatusComoPeriodicoParaThreadHistorico = false;
  bool OlhoVivoHabilitado = false;
  std::string HostOlhoVivo = "127.0.0.1";
  int PortaOlhoVivo = 15000;
  bool DesconectarAoFechar = false;

private:
  std::mutex fTravaProcessar;
  std::unique_ptr<TProcessar> processar;
  std::unique_ptr<asio::steady_timer> tmrProcessarCmd;
};

// The header code a command expects for its answer packets; the alert text on a mismatch.
bool VerificarTipoResposta(const std::string& identificadorComando, int codigo, std::string& texto);
