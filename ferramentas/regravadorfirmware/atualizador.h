#pragma once
// RegravadorFirmware's core, without the toolkit: the device entries and their statuses, the
// firmware commands, the per-device transfer (TThreadAtualizador) and the scheduler that starts
// the transfers inside the sending window and retries failures (TAtualizadorFirmware). What they
// need of the program (broker sends, database checks, time-outs, logs) comes through
// IServicosFirmware, which the data module implements.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"

namespace firmware {

// ------------------------------------------------------------------------------------------------
// Device entries

enum TStatus : uint8_t {
  stProcessando = 0,
  stDesconectado = 1,
  stIgnicaoLigada = 2,
  stSolicitandoBaixa = 3,
  stAguardandoHistorico = 4,
  stAguardandoTelemetria = 5,
  stEnviando = 6,
  stLimpandoTelemetria = 8,
  stOk = 9,
  stTimeOutEnvio = 10,
  stCancelado = 11,
  stFalhaHistorico = 12,
  stFalhaTelemetria = 13,
  stFalhaDBDispositivos = 14,
  stMaximoTentativas = 15,
  stFalhaEnvio = 16,
};

// A startable status: 0, 1, 2, 10, 12, 13, 14, 16.
bool StatusIniciavel(int status);

class TInterface {
public:
  TInterface(int32_t codigo, std::string numeroSerie, std::string identificador, std::string descricao);
  virtual ~TInterface() = default;

  int32_t Codigo;
  std::string NumeroSerie;
  std::string Identificador;
  std::string Descricao;

  int Status() const { return status_.load(); }
  int Tentativas() const { return tentativas_.load(); }
  TDateTime DataHoraStatus() const { return dataHoraStatus_.load(); }
  TDateTime PausaAte() const { return pausaAte_.load(); }
  void DefinirPausaAte(TDateTime t) { pausaAte_ = t; }
  // Sets the status and its time; a failure to retry later (1, 2, 10, 12, 13, 14, 16) pauses
  // the entry for `Pausa`.
  void SetStatus(int status);
  void AdicionarTentativa() { ++tentativas_; }
  void ZerarTentativas() { tentativas_ = 0; }
  // Back to a fresh entry (status 0, no tries, no pause): moved between the window's trees.
  void Reiniciar() {
    status_ = stProcessando;
    tentativas_ = 0;
    pausaAte_ = 0;
  }
  // Status 11 unless the entry is busy or done; answers whether it did.
  bool Cancelar();
  std::string DescricaoStatus() const;
  // The AVL unit's code: its own for an AVL entry, the carrier's for a peripheral.
  virtual int32_t CodigoAVLPortador() const { return Codigo; }

  // How long a failed entry waits (one minute; tests shorten it).
  static std::atomic<int64_t> PausaMs;

private:
  std::atomic<int> status_{stProcessando};
  std::atomic<int> tentativas_{0};
  std::atomic<TDateTime> dataHoraStatus_{0};
  std::atomic<TDateTime> pausaAte_{0};
};

class TAVL : public TInterface {
public:
  using TInterface::TInterface;
};

class TDispositivo : public TInterface {
public:
  TDispositivo(int32_t codigo, std::string numeroSerie, std::string identificador, std::string descricao,
               int32_t codigoAVL)
      : TInterface(codigo, std::move(numeroSerie), std::move(identificador), std::move(descricao)),
        CodigoAVL(codigoAVL) {}
  int32_t CodigoAVL;
  int32_t CodigoAVLPortador() const override { return CodigoAVL; }
};

// ------------------------------------------------------------------------------------------------
// Commands (multi-byte numbers big-endian)

NORVALE_EXCECAO(EImagemGrande, Exception);

std::string ComandoLimparTelemetria();                                                // "k" 1B
std::string ComandoRegiaoAVL(uint8_t regiao, const std::string& imagem, bool avl30);  // "k" 07 ...
std::string ComandoEntrarPLV();                                                       // "k" 06 00
std::string ComandoRegiaoDispositivo(uint8_t regiao, const std::string& imagem);      // "p" 07 ...
std::string ComandoFimRegiao(const std::string& imagem);                              // "p" 05 len
std::string ComandoSairPLV();                                                         // "k" 06 01
// Raises EImagemGrande when the image cannot go whole: its length does not fit the region
// command's length field, or the command would not fit the tunnel's 65,535-byte frame.
void VerificarTamanhoImagem(size_t tamanho, bool avl, bool avl30);
// "EscreverRegiaoDispositivo" for a region write ("PRG") to a peripheral, else "Escrever".
std::string FuncaoEscrita(const std::string& tipoEnvio, int destinatario);

// ------------------------------------------------------------------------------------------------
// What the transfers and the scheduler use of the program.

struct TTempos {
  std::chrono::milliseconds PausaPassoAVL{15000};
  std::chrono::milliseconds IntervaloBaixa{5000};
  std::chrono::milliseconds EsperaStatusBaixa{1500};
  std::chrono::milliseconds Verificacao{100};
  std::chrono::milliseconds VerificacaoTunel{500};
  std::chrono::milliseconds IntervaloPasse{20000};
  std::chrono::milliseconds EsperaAposCodigo{1000};
};

class IServicosFirmware {
public:
  virtual ~IServicosFirmware() = default;
  // Fire-and-forget sends.
  virtual void EnviarTunel(const std::string& receiver, const std::string& funcao, const std::string& numeroSerie,
                           int64_t codigoComando, int destinatario, const std::string& mensagem) = 0;
  virtual void SolicitarTunel(const std::string& receiver, const std::string& numeroSerie, int64_t codigoComando) = 0;
  virtual void SolicitarTunelDestino(const std::string& numeroSerie) = 0;
  virtual void StatusBaixaEnvioFirmware(int64_t codigoBaixa, int32_t codigoAVL, const std::string& tipo) = 0;
  virtual void InserirComandoEstatistico(const std::string& numeroSerie) = 0;
  virtual void InserirPendenciaBaixaHistorico(const std::string& numeroSerie, const std::string& tipoDispositivo) = 0;
  // Database checks.
  virtual bool Conectado(int32_t codigo) = 0;
  virtual bool IgnicaoDesligada(int32_t codigo) = 0;
  // The stores' and the tunnel's answer times.
  virtual std::chrono::milliseconds TimeOut() const = 0;
  virtual std::chrono::milliseconds TimeOutTunel() const = 0;
  virtual TNorvaleLogger& Log() = 0;
  // A transfer's own logger (sub-folder of the serial, debug level).
  virtual std::unique_ptr<TNorvaleLogger> CriarLogTransferencia(const std::string& numeroSerie) = 0;
};

class TAtualizadorFirmware;

// ------------------------------------------------------------------------------------------------
// One device's transfer.

class TThreadAtualizador {
public:
  struct TParametros {
    bool AVL30 = false, BaixarTelemetria = false;
    std::string Regiao;
    std::shared_ptr<const std::string> Firmware;
    std::string NumeroSerie;
    // The command keys are BIGINT (the download's pending command, the transfer's own command).
    int64_t CodigoBaixa = 0, CodigoComando = 0;
    int32_t CodigoAVL = 0, CodigoDispositivo = 0, Destinatario = 0;
  };
  TThreadAtualizador(TAtualizadorFirmware& dono, std::shared_ptr<TInterface> entrada, TParametros p);
  ~TThreadAtualizador();
  void Iniciar();
  void Terminar();
  bool Terminada() const { return terminada_.load(); }
  void Juntar();

  // Answers (broker handler threads).
  void InformarResultadoSolicitacao(const std::string& tunel, int resultado);
  void InformarResultadoEnvio(int resultado);
  void InformarStatusBaixa(int status);
  void InformarCodigoBaixaEstatistico(int64_t codigo);
  void InformarTunelDestino(const std::string& topico);

  bool EnvioSucesso() const { return resultadoEnvio_ == 0; }
  bool EnvioFalha() const { return resultadoEnvio_ == 1; }
  bool EnvioQuedaConexao() const { return resultadoEnvio_ == 3; }
  bool EnvioDesconectado() const { return resultadoEnvio_ == 4; }
  bool TimeOutEnvio() const { return timeOutEnvio_.load(); }

  const std::string& NumeroSerie() const { return p_.NumeroSerie; }
  int64_t CodigoComando() const { return p_.CodigoComando; }
  int32_t CodigoDispositivo() const { return p_.CodigoDispositivo; }
  std::string Tunel() const;

private:
  void Executar();
  void Passe();
  void EnviarComandoParaTunel(int destinatario);
  bool AguardarResposta(std::chrono::milliseconds limite);
  bool AguardandoBaixa();
  void AguardarTunelDestino();
  // Waits up to `tempo` or until terminated (true: terminated).
  bool Esperar(std::chrono::milliseconds tempo);
  void LogT(const std::string& texto);

  TAtualizadorFirmware& dono_;
  std::shared_ptr<TInterface> entrada_;
  TParametros p_;
  std::unique_ptr<TNorvaleLogger> log_;
  std::thread thread_;
  std::atomic<bool> terminada_{false};
  std::mutex m_;
  std::condition_variable cv_;
  std::string tunel_ = "NONE";  // under m_
  std::string tipoEnvio_, tipoBaixa_, mensagem_;
  std::atomic<int> resultadoSolicitacao_{3}, resultadoEnvio_{5}, statusBaixa_{0};
  std::atomic<int> falhasBaixa_{0}, tentativasBaixa_{0};
  std::atomic<int64_t> codigoBaixa_{0};
  std::atomic<TDateTime> prazoBaixa_{0};
  std::atomic<bool> timeOutEnvio_{false};
};

// ------------------------------------------------------------------------------------------------
// The scheduler.

class TAtualizadorFirmware {
public:
  struct TParametros {
    int MaxTentativas = 2;
    bool AVL30 = false, BaixarTelemetria = false, ChecarIgnicao = true;
    std::vector<std::shared_ptr<TInterface>> Entradas;
    std::string TipoDispositivo = "00";
    TDateTime DataInicio = 0, DataFim = 0;
    std::string Regiao = "6";
    std::string Firmware;
    int MaxEnvio = 5;
  };
  // Starts at once. Raises EImagemGrande before anything is sent when the image cannot go.
  TAtualizadorFirmware(IServicosFirmware& servicos, TParametros p, TTempos tempos = {});
  // Terminates, wakes and waits for the body and the transfers.
  ~TAtualizadorFirmware();

  bool Ativo() const { return !terminado_.load(); }
  std::string TextoStatus();
  IServicosFirmware& Servicos() { return servicos_; }
  const TTempos& Tempos() const { return tempos_; }
  bool ChecarIgnicao() const { return p_.ChecarIgnicao; }
  int MaxEnvio() const { return p_.MaxEnvio; }
  int MaxTentativas() const { return p_.MaxTentativas; }
  size_t EntradasPendentes();
  size_t Executando();

  // Called by each transfer at its end.
  void FinalizarEnvio(TThreadAtualizador& t);

  // Answer routing.
  void ProcessarSolicitar(int64_t codigoComando, const std::string& numeroSerie, int resultado,
                          const std::string& tunel);
  void ProcessarEscrever(int64_t codigoComando, const std::string& numeroSerie, int resultado);
  void InformarChegadaStatusBaixaHistorico(int32_t codigoAVL, int status);
  void ProcessarInserirPendenciaBaixaEstatistico(const std::string& numeroSerie, int64_t resultado);
  void NotificarTunelDestino(const std::string& numeroSerie, const std::string& topico);
  void ProcessarInserirPendenciaBaixa(const std::string& numeroSerie, int64_t resultado);
  void InformarPendencia(const std::string& numeroSerie, bool enviar);
  // The device code of the running transfer with that command code (0: none): packet counts
  // come with the transfer's command code.
  int32_t CodigoDispositivoDoComando(int64_t codigoComando);

private:
  void Executar();
  void Passe();
  void DefinirTexto(const std::string& texto);
  // The first running transfer for which `f` holds, under the running-list lock.
  template <class F>
  std::shared_ptr<TThreadAtualizador> Buscar(F&& f);
  void JuntarEncerradas();

  IServicosFirmware& servicos_;
  TParametros p_;
  TTempos tempos_;
  std::shared_ptr<const std::string> firmware_;
  std::recursive_mutex trava_;  // the entry list (a pass, the end-of-transfer bookkeeping)
  std::list<std::shared_ptr<TInterface>> entradas_;
  std::mutex travaExecucao_;  // running and ended transfers
  std::list<std::shared_ptr<TThreadAtualizador>> executando_, encerradas_;
  std::mutex travaTexto_;
  std::string texto_ = "Inicializando";
  std::mutex mEvento_;
  std::condition_variable cvEvento_;
  bool evento_ = false;
  std::mutex mPendente_;
  std::string seriePendente_;  // the serial whose history-download code is awaited
  std::atomic<int64_t> codigoBaixaPendente_{-1};
  int64_t ultimoCodigoComando_ = 0;
  std::atomic<bool> terminado_{false}, parar_{false};
  std::thread thread_;
};

}  // namespace firmware
