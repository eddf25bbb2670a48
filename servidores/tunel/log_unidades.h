#pragma once
// The tunnel's per-unit day logs: one file per unit and day, "Logs/<serial>/avl_<serial>_<yymmdd>.log"
// under the program's folder, each line "dd/mm/yy hh:nn:ss.zzz : <text>" in Windows-1252 with a
// CRLF end, written whole by one write(2) on an O_APPEND descriptor. These files are what the
// log reprocessor reads to rebuild rows the stores lost, so a unit's frames go there as the
// "IN (...)" and "OUT(...)" lines of the link.
//
// Thousands of units log at once: the links only queue their lines; one writer thread takes the
// queue every `Intervalo` (or sooner when it grows long), writes each unit's lines of the batch
// with one write, and keeps at most `MaximoAbertos` files open, the least recently written one
// closed first (a later batch opens it again and appends). A line is on disk at most about one
// interval after it was queued; what is queued when the writer is destroyed is written first.
//
// Old days are cleaned as the program's logger does: when a unit's file of a new day is opened,
// the unit's day files older than `MaximoDias` days are deleted. A failed file operation never
// raises: the line is lost and the file is tried again at the next line.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tunel {

class TLogDiarioUnidades {
public:
  // pasta: the logs folder (the units' folders go below it). agora: the server's local time
  // (TDateTime days); tests give their own clock.
  TLogDiarioUnidades(std::filesystem::path pasta, size_t maximoAbertos = 256, int maximoDias = 60,
                     std::function<double()> agora = {},
                     std::chrono::milliseconds intervalo = std::chrono::milliseconds(1000));
  ~TLogDiarioUnidades();
  TLogDiarioUnidades(const TLogDiarioUnidades&) = delete;
  TLogDiarioUnidades& operator=(const TLogDiarioUnidades&) = delete;

  // Queues one line (texto in UTF-8, stamped now) for the serial's file of today. The serial
  // names a folder and a file: it is made safe for that (no separator, no "..").
  void Adicionar(std::string_view numeroSerie, std::string_view texto);
  // Returns once every line queued before the call is written.
  void Descarregar();

  // The file a serial's lines of the given day go to.
  std::filesystem::path Arquivo(std::string_view numeroSerie, double dia) const;

  size_t ArquivosAbertos() const;
  // The most descriptors that were open at once since the start.
  size_t MaximoObservado() const { return fMaximoObservado.load(); }
  size_t MaximoAbertos() const { return fMaximoAbertos; }

private:
  struct TArquivo;
  struct TEntrada {
    std::shared_ptr<TArquivo> arquivo;
    int64_t dia = 0;
    std::list<std::string>::iterator posicao;  // in fUso
  };
  struct TLinha {
    std::string serial;
    int64_t dia;
    double agora;
    std::string texto;
  };
  std::shared_ptr<TArquivo> Abrir(const std::string& serial, int64_t dia, double agora);
  void Escritor();
  void Gravar(std::vector<TLinha>& lote);
  void LimparDiasAntigos(const std::string& serial, double agora);

  const std::filesystem::path fPasta;
  const size_t fMaximoAbertos;
  const int fMaximoDias;
  std::function<double()> fAgora;
  mutable std::mutex fTrava;
  std::unordered_map<std::string, TEntrada> fAbertos;
  std::list<std::string> fUso;                         // most recently written first
  std::unordered_map<std::string, int64_t> fDiaLimpo;  // serial -> day its old files were last cleaned
  std::atomic<size_t> fDescritores{0};  // descriptors open now, lines in flight on evicted files included
  std::atomic<size_t> fMaximoObservado{0};
  const std::chrono::milliseconds fIntervalo;
  std::mutex fTravaFila;
  std::condition_variable fCvFila, fCvGravado;
  std::vector<TLinha> fFila;
  uint64_t fEnfileiradas = 0, fGravadas = 0;
  int fPedidos = 0;  // Descarregar calls waiting: the writer writes at once
  bool fParar = false;
  std::thread fThread;
};

}  // namespace tunel
