#pragma once
// TProcessarPeriodico: moves the positions the store buffered in RASTREAMENTO_PERIODICO_TEMP into
// the position table RASTREAMENTO_PERIODICO in batches, sends each batch to the application server
// ("InformarNovosPeriodicos") and hands it to the sector and alarm workers; between batches it
// cleans each vehicle's expired position rows on a randomised agenda.
//
// Nothing is lost or written twice: the buffer is read in CODIGO order; a buffered row leaves the
// buffer only in the transaction that wrote its position (each row by its own CODIGO, never "every
// row of the vehicle up to x", which would take rows still waiting in memory or committed late by
// the store); after an error or a kill, every unwritten row is still in the buffer and is read
// again. A position whose copy was already written (the store delivered it twice) lands on its
// first row. Leaving the buffer is what acknowledges a position, so a transaction commits only
// once the broker has confirmed the announcement of the positions it moves: a kill between the
// two finds them still buffered and they are announced again (the application server may see a
// position twice, never miss one), and while the broker cannot confirm, nothing leaves the buffer.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/base/datahora.h"
#include "servidores/processos/uInterfacesProcessos.h"
#include "servidores/processos/uProcessar.h"

namespace processos {

// What the mover reads from the host, each cycle.
struct THostPeriodico {
  std::function<int()> MaxPeriodicosProcessados = [] { return 1300; };
  std::function<int()> TempoMaximoEsperaPeriodico = [] { return 1; };         // minutes, 0: 15-second rule
  std::function<int()> TempoMinimoEsperaLimpezaPeriodico = [] { return 5; };  // minutes, 5..40
  // The workers that take each batch (null when absent or switched off).
  std::function<std::shared_ptr<IProcessarSetores>()> Setores = [] { return nullptr; };
  std::function<std::shared_ptr<IProcessarAlarme>()> Alarme = [] { return nullptr; };
  // Sends a batch, done when it returns, failed when it throws; default: InformarNovosPeriodicos,
  // done when the broker confirms it.
  std::function<void(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico&)> Enviar;
  // Whether the host talks to a broker at all: without one there is nobody to announce to, and
  // the positions are moved unannounced.
  std::function<bool()> ComBroker = [] { return true; };
  // The clock of the read rules and of the clean-up agenda (a benchmark moves it ahead to make
  // the agenda due without waiting minutes).
  std::function<TDateTime()> Agora = [] { return plataforma::Agora(); };
};

class TAgendaApagarPeriodico {
public:
  TAgendaApagarPeriodico(int32_t codigoVeiculo, int minutosLimpeza, TDateTime agora);
  int32_t CodigoVeiculo() const { return fCodigoVeiculo; }
  TDateTime ProximaAtualizacao() const { return fProximaAtualizacao; }
  std::string ProximaAtualizacaoStr() const;
  // agora + L minutes + a random 0..L-1 minutes (L = 5..40).
  void AgendarProximaAtualizacao(int minutosLimpeza, TDateTime agora);

private:
  int32_t fCodigoVeiculo;
  TDateTime fProximaAtualizacao = 0;
};

class TProcessarPeriodico : public TProcessar {
public:
  TProcessarPeriodico(TNorvaleLogger& log, TContextoProcessar contexto, THostPeriodico host);
  ~TProcessarPeriodico() override;

  // Positions read beyond the batch size, waiting in memory (they are still in the buffer).
  size_t EmEspera();
  size_t VeiculosAgendados();
  // Reads of the buffer (tests, status); a read of a long buffer is fetched in slices.
  uint64_t Leituras() const { return leituras_.load(); }
  uint64_t FatiasLidas() const { return fatiasLidas_.load(); }
  // Time spent reading the buffer and writing batches so far (benchmark), ms.
  double TempoLeituraMs() const { return tempoLeituraNs_.load() / 1e6; }
  double TempoEscritaMs() const { return tempoEscritaNs_.load() / 1e6; }
  uint64_t PassosLimpeza() const { return passosLimpeza_.load(); }
  // Last cycle's duration (benchmark), ms.
  double DuracaoUltimoCicloMs() const { return duracaoCicloMs_.load(); }
  // Vehicles cleaned so far and the longest clean-up step (benchmark), ms.
  uint64_t VeiculosLimpos() const { return veiculosLimpos_.load(); }
  double MaiorPassoLimpezaMs() const { return maiorPassoLimpezaMs_.load(); }

protected:
  std::chrono::milliseconds TempoEspera() override { return std::chrono::milliseconds(espera_.load()); }
  void Ciclo() override;
  void PrepararComandos() override;
  void AoPerderConexao() override;
  void AoEncerrar() override;

private:
  struct TItem {
    std::unique_ptr<TipoGeoReferenciamento_Intf::TPontoPeriodico> Ponto;
    int64_t CodigoBuffer = 0;
    bool HodometroNulo = false;
  };
  struct TContagem {
    int Inseridos = 0, Atualizados = 0, Apagados = 0;
  };
  struct TEscritor;  // a writer (or the reader) of its own attachment, beside the worker's
  struct TFatiaAntecipada {
    std::vector<TItem> Itens;
    std::exception_ptr Erro;
    int64_t DuracaoNs = 0;
    int64_t Limite = 0;    // the rows it could hold
    std::jthread Leitura;  // last: joined before the rest goes
  };
  void PrepararEscritores();
  // Writes the positions lote[indices[..]] in slices on `cx`, a transaction every 500, each
  // committed once its positions' announcement is confirmed; marks in `confirmado` each one whose
  // transaction committed. The last transaction is left open: returns how many of `indices` were
  // written, the caller announces the batch's rest and commits it. Runs on the worker's thread or
  // a writer's.
  size_t EscreverParte(TConexao& cx, plataforma::bd::TComando& cmd,
                       const std::vector<plataforma::bd::TParametro>& params, const std::vector<TItem>& lote,
                       const std::vector<size_t>& indices, std::vector<char>& confirmado, TContagem& contagem);
  TDateTime Agora() const { return host_.Agora(); }
  bool LeituraDevida();
  void ProcessarLote();
  // Reads a slice of the buffer on the worker's attachment: the batch `lote` (up to n), the rest
  // waiting in memory.
  void LerBuffer(std::vector<TItem>& lote, size_t n);
  // Fetches up to `limite` buffered rows after the key `ultimo`, in key order, in a transaction of
  // `cx` (the worker's or the reader's attachment).
  void BuscarFatia(TConexao& cx, plataforma::bd::TComando& q, int64_t ultimo, int64_t limite,
                   std::vector<TItem>& itens);
  // Takes a fetched slice into the batch and the waiting list, and what it says of the buffer.
  // `limite` is the rows the slice could hold: a full one says the buffer may hold more.
  void AceitarFatia(std::vector<TItem>&& itens, std::vector<TItem>& lote, size_t n, int64_t limite, bool continuacao,
                    int64_t duracaoNs);
  // The slice after the last one read, fetched in the background on the reader's attachment while
  // the worker writes; received when the waiting list runs out, dropped (its rows are still in
  // the buffer) on an error or a stop.
  void AnteciparLeitura(size_t n);
  void ReceberLeitura(std::vector<TItem>& lote, size_t n);
  void DescartarLeitura() noexcept;
  void AdicionarVeiculoLista(const std::string& numeroSerie, int32_t codigoVeiculo);
  void ApagarPeriodicos();
  // Announces the positions and waits until that is confirmed; false when it cannot be (no
  // broker channel yet, a refused send, the worker stopping): their transaction must not commit.
  bool Anunciar(const std::vector<const TipoGeoReferenciamento_Intf::TPontoPeriodico*>& pontos);
  void ReverterEscritores() noexcept;

  // A batch whose parts each fit in one transaction is written into the writers' transactions left
  // open by the batch before, while that batch's announcement is on its way (one announcement at a
  // time, in the buffer's order); the transactions commit every few batches, or when no next batch
  // is in memory. Each batch starts at a savepoint of every writer's transaction: a refused
  // announcement undoes its batch and the ones after it, and what was confirmed before commits.
  // Nothing leaves the buffer before the broker confirmed it, and the sector and alarm workers
  // take each batch once, after its commit.
  struct TAnuncio;
  // The batch of an announcement on its way, with its own points.
  bool Anunciar(const TAnuncio& a);
  bool EmAberto() const;
  static void Aguardar(TAnuncio& a) noexcept;
  // Runs `sql` in the worker's and every writer's transaction (starting them when `iniciar`).
  void ExecutarNosEscritores(const std::string& sql, bool iniciar);
  // After the writers wrote `lote` (partes, escritos and erros per writer) from the savepoint
  // `ponto`: waits for the announcement before, then sends this batch's.
  void Encadear(std::vector<TItem>& lote, const std::vector<size_t>* partes, const size_t* escritos,
                const std::exception_ptr* erros, const std::string& ponto);
  // Waits for the announcement on its way and commits what the broker confirmed; raises
  // EAnuncioNaoConfirmado (after committing the rest) when it was refused.
  void ConcluirAbertos();
  // Drops the open batches (their transactions are rolled back by the caller, or went with the
  // attachment): they are still in the buffer.
  void AbandonarAbertos() noexcept;
  // Hands positions that moved to the sector and alarm workers.
  void Entregar(const std::vector<const TipoGeoReferenciamento_Intf::TPontoPeriodico*>& movidos);

  THostPeriodico host_;
  std::mutex SecaoCritica;
  std::deque<TItem> ListaEmEspera;
  TDateTime FUltimaVerificacao = 0;
  bool maisLinhas_ = true;
  bool leituraAberta_ = false;      // the read's last slice was full: the next one is fetched at once
  bool aguardandoAnuncio_ = false;  // the last batch stayed buffered for want of the broker
  int64_t ultimoLido_ = 0;          // key of the last row of the read so far
  int64_t ultimaFatia_ = 0;         // the rows the read's last slice could hold
  std::atomic<int> espera_{10};
  std::atomic<uint64_t> leituras_{0};
  std::atomic<uint64_t> fatiasLidas_{0};
  std::atomic<int64_t> tempoLeituraNs_{0};
  std::atomic<int64_t> tempoEscritaNs_{0};
  std::atomic<uint64_t> passosLimpeza_{0};
  std::atomic<double> duracaoCicloMs_{0};
  std::atomic<uint64_t> veiculosLimpos_{0};
  std::atomic<double> maiorPassoLimpezaMs_{0};

  std::unique_ptr<plataforma::bd::TComando> qryBuffer, qryApagarPeriodicosVencidos, cmdMoverFatia;
  std::vector<plataforma::bd::TParametro> parametrosFatia;
  std::vector<std::unique_ptr<TEscritor>> escritores_;
  std::unique_ptr<TEscritor> leitor_;
  std::unique_ptr<TFatiaAntecipada> antecipada_;

  size_t fListaAgendaPeriodicoUltimoLido = 0;
  TDateTime fUltimoReinicioLista = 0;
  TDateTime fProximaLimpezaPeriodicos = 0;
  std::map<std::string, TAgendaApagarPeriodico> ListaAgendaPeriodico;
  std::mutex mAgenda_;  // the agenda's size is read by other threads

  std::vector<TItem> abertos_;  // written in the open transactions, announced and confirmed
  int lotesAbertos_ = 0;
  uint64_t pontosSalvos_ = 0;
  std::chrono::steady_clock::time_point inicioAbertos_;
  std::unique_ptr<TAnuncio> anuncio_;  // last: its thread is joined before the rest goes
};

}  // namespace processos
