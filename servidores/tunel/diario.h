#pragma once
// The sending journal: every device message a link hands on is appended here before it is
// queued, and stays until the main broker has confirmed it (or the sending side has put it in
// a buffer file, or dropped it as it always drops what has no server). A tunnel killed in
// between replays, at its next start and before it takes units again, what the journal still
// holds: nothing the units handed over is lost with the process. A message confirmed just
// before the kill may go out twice; the device servers and the store take a copy twice as once.
//
// Files: <folder>/<segment>.dia, segment numbers growing from 1 (12 decimal digits); a segment
// is written for a second at most. It is removed when every message in it is settled and it is
// no longer the one written to; a replay sends a whole segment again, so what it sends twice is
// about a second of traffic. A record is
//   "NDia" | payload length (4, little-endian) | CRC-32C of length and payload (4) | payload
// with the payload IDThread (8, little-endian), Rem (4), CodigoComando (8: the command key is a
// BIGINT), Tipo (1), then NumeroSerie, Informacao, InicioMensagem, Mensagem and
// IdentificadorEnvio, each with its length (4) before it (records of earlier releases end at
// Mensagem and are read without a name); so a reader finds a record cut by a crash (its length runs past the end of the file) and a
// damaged one (bad length or checksum), skips to the next "NDia" that starts a sound record and
// keeps going. Appends are plain writes: a killed process loses nothing the kernel has; the
// machine's own crash is covered only with the periodic sync (SincronizarDiario).
//
// Threads: Gravar from the link threads, Concluir/Conclusao/Falhou from the sending thread; a
// thread of its own gathers the broker's confirmations, removes settled segments and syncs. The
// journal owns its files and that thread; the completion tokens it hands out may outlive it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "componentes/norvale/NorvaleLogger.h"
#include "servidores/tunel/envio.h"

class TControleConfirmacao;
class TConclusaoMensagem;

namespace tunel {

struct TOpcoesDiario {
  std::filesystem::path Pasta;  // <program folder>/diario
  // Past this many bytes on disk the links stop reading from the units until the broker's
  // confirmations bring it down again; what was already read is still kept.
  uint64_t TamanhoMaximo = 256ull << 20;
  // A segment is closed for good past this size or this age, so that settled messages leave the
  // disk soon (a whole segment goes at once) and a replay sends little twice.
  uint64_t TamanhoSegmento = 4ull << 20;
  std::chrono::milliseconds DuracaoSegmento{1000};
  // fdatasync of the segment being written every so often (0: never; the kernel writes it).
  std::chrono::milliseconds Sincronizar{0};
  // How often confirmations are gathered and settled segments removed.
  std::chrono::milliseconds Ciclo{50};
};

// One record's payload, as written and as read back.
std::string CodificarRegistroDiario(const TEnviaServidores& e);
// The whole record (mark, length, checksum, payload), of a message or of a payload as it stands.
std::string RegistroDiario(const TEnviaServidores& e);
std::string RegistroDiarioDeCarga(std::string_view carga);
// What a reader found in one segment file's bytes: the sound records in order, and what it
// had to leave out.
struct TLeituraDiario {
  std::vector<TEnviaServidores> Mensagens;
  uint64_t BytesDescartados = 0;  // damaged records and the bytes skipped to the next sound one
  uint64_t Danificados = 0;       // places where the reader lost its step
  bool Cortado = false;           // the file ends in the middle of a record
};
TLeituraDiario LerSegmentoDiario(std::string_view bytes);

class TDiarioEnvio {
public:
  // Makes the folder when missing; raises when it cannot.
  TDiarioEnvio(TOpcoesDiario opcoes, TNorvaleLogger* log);
  // Gathers the last confirmations, then closes the files; what is still unsettled stays on
  // disk for the next start.
  ~TDiarioEnvio();
  TDiarioEnvio(const TDiarioEnvio&) = delete;
  TDiarioEnvio& operator=(const TDiarioEnvio&) = delete;

  // What an earlier run left unsettled, oldest first, each message carrying its segment
  // (Diario). Damaged or cut records are logged and left out; their segment stays until its
  // sound messages are settled. Called once, before the first Gravar.
  std::vector<TEnviaServidores> Recuperar();

  // A name for the next message, never given before by this folder's journal nor by another's: the
  // run's own random GUID and a count. It goes in the message's record, so a replay carries it.
  std::string NovoIdentificador();

  // Appends one message; answers its segment (0 when it could not be written: the failure is
  // logged, and the message goes on unprotected rather than not at all).
  uint64_t Gravar(const TEnviaServidores& e);
  // The message of that segment is settled: confirmed by the broker, kept in a buffer file, or
  // dropped on purpose.
  void Concluir(uint64_t segmento);
  // A completion token for the main broker's copy of a message of that segment: when the
  // broker has confirmed it, the message is settled.
  std::shared_ptr<TConclusaoMensagem> Conclusao(uint64_t segmento);
  // The post carrying that token failed: it settles nothing (the sending side retries, buffers
  // or drops the message and settles it then).
  void Falhou(const std::shared_ptr<TConclusaoMensagem>& conclusao);
  // Gathers the broker's confirmations now (the journal's thread does it every Ciclo).
  void Colher();

  // At or past TamanhoMaximo: the links do not read until it is below.
  bool Cheio() const { return fCheio.load(std::memory_order_relaxed); }
  uint64_t Tamanho() const { return fTamanho.load(); }
  size_t Segmentos();
  uint64_t Pendentes();

private:
  struct TSegmento {
    uint64_t Tamanho = 0;
    uint64_t Pendentes = 0;
  };
  std::filesystem::path Caminho(uint64_t segmento) const;
  // With fTrava held.
  void Abrir();
  void FecharAtual();
  void Remover(uint64_t segmento);
  void AtualizarCheio();
  void Executar(std::stop_token parar);
  void Sincronizar();
  void Log(const std::string& texto, TLogLevel nivel = stError);

  TOpcoesDiario fOpcoes;
  TNorvaleLogger* fLog;
  std::mutex fTrava;  // the segments and the file written to
  std::map<uint64_t, TSegmento> fSegmentos;
  uint64_t fProximo = 1;  // number of the next segment
  uint64_t fAtual = 0;    // segment written to (0: none open)
  int fArquivo = -1;
  std::chrono::steady_clock::time_point fAberturaAtual;
  bool fSujo = false;           // written since the last sync
  bool fFalhaGravacao = false;  // the last write failed (logged once per change)
  std::atomic<uint64_t> fTamanho{0};
  std::atomic<bool> fCheio{false};
  std::string fExecucao;  // this run's random part of the messages' names
  std::atomic<uint64_t> fSequencia{0};
  std::mutex fTravaControle;  // the confirmation controls
  std::shared_ptr<TControleConfirmacao> fControle;
  std::vector<std::shared_ptr<TControleConfirmacao>> fAntigos;  // replaced after a failure, draining
  std::mutex fTravaCiclo;
  std::condition_variable_any fCv;
  std::jthread fThread;  // last
};

}  // namespace tunel
