/*
 * Turns messages into checksummed records, appends them to numbered segment files and deletes each
 * file once nothing in it is pending. Gravar returns the segment number that Concluir and
 * Conclusao later take to lower that segment's pending count, and Colher lowers it for confirmed
 * tokens. The segment map, the open descriptor and the counts are shared under fTrava, while the
 * confirmation controls have their own lock, fTravaControle; the two are not held together.
 * Recuperar must run before the first Gravar, because it raises fProximo past the files already on
 * disk.
 */
#include "servidores/tunel/diario.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/guid.h"

namespace tunel {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMarca = "NDia";
// The payload starts at offset 12: mark at 0, length at 4, checksum at 8.
constexpr size_t kCabecalho = 12;  // mark, length, checksum
// No device message comes near this: a larger length is damage, not a record.
constexpr uint32_t kMaiorRegistro = 1u << 20;
constexpr std::string_view kExtensao = ".dia";

// CRC-32C (Castagnoli), reflected, table-driven.
const std::array<uint32_t, 256>& TabelaCrc() {
  // A function-local static is built once even when several threads arrive together, which matters
  // because Gravar computes checksums before taking its lock.
  static const std::array<uint32_t, 256> t = [] {
    std::array<uint32_t, 256> r{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
      r[i] = c;
    }
    return r;
  }();
  return t;
}
// The two pieces are fed through one running value, so the result equals the checksum of their
// concatenation without building a joined copy.
uint32_t Crc32c(std::string_view a, std::string_view b) {
  const auto& t = TabelaCrc();
  uint32_t c = 0xFFFFFFFFu;
  for (auto s : {a, b})
    for (unsigned char x : s) c = t[(c ^ x) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Shifting instead of copying memory keeps the file format independent of the machine's byte
// order: 300 is stored as 2C 01 00 00.
void Poe32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Poe64(std::string& s, uint64_t v) {
  for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PoeTexto(std::string& s, std::string_view t) {
  Poe32(s, static_cast<uint32_t>(t.size()));
  s.append(t);
}
// The caller must already know that four bytes exist at p. The cast to unsigned char stops a byte
// such as 0xF0 from being sign-extended over the higher bits.
uint32_t Le32(std::string_view s, size_t p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(s[p + i])) << (8 * i);
  return v;
}

// Reads the payload's fields in order; false when they do not fill it exactly.
bool DecodificarRegistro(std::string_view s, TEnviaServidores& e) {
  // p never passes s.size(), so the unsigned subtraction s.size() - p used by the readers below
  // cannot wrap.
  size_t p = 0;
  auto n32 = [&](uint32_t& v) {
    if (s.size() - p < 4) return false;
    v = Le32(s, p);
    p += 4;
    return true;
  };
  auto texto = [&](std::string& t) {
    uint32_t n;
    // The length is checked against what is left before anything is copied, so a wrong length ends
    // the decoding instead of returning a shortened text.
    if (!n32(n) || s.size() - p < n) return false;
    t.assign(s.substr(p, n));
    p += n;
    return true;
  };
  auto n64 = [&](uint64_t& v) {
    uint32_t baixo, alto;
    if (!n32(baixo) || !n32(alto)) return false;
    v = (static_cast<uint64_t>(alto) << 32) | baixo;
    return true;
  };
  uint64_t id, cmd;
  uint32_t rem;
  if (!n64(id) || !n32(rem) || !n64(cmd) || s.size() - p < 1) return false;
  // Clears whatever the caller's object held, so a record without the last field leaves
  // IdentificadorEnvio empty. The fixed part checked above is 8 + 4 + 8 + 1 = 21 bytes.
  e = {};
  e.IDThread = static_cast<int64_t>(id);
  e.Rem = static_cast<int32_t>(rem);
  e.CodigoComando = static_cast<int64_t>(cmd);
  e.Tipo = static_cast<uint8_t>(s[p++]);
  if (!(texto(e.NumeroSerie) && texto(e.Informacao) && texto(e.InicioMensagem) && texto(e.Mensagem))) return false;
  // A record of an earlier release ends here, without the message's name.
  return p == s.size() || (texto(e.IdentificadorEnvio) && p == s.size());
}

}  // namespace

std::string CodificarRegistroDiario(const TEnviaServidores& e) {
  std::string s;
  // 41 is the 21 fixed bytes plus five text lengths of 4 bytes each.
  s.reserve(41 + e.NumeroSerie.size() + e.Informacao.size() + e.InicioMensagem.size() + e.Mensagem.size() +
            e.IdentificadorEnvio.size());
  // The order here must match DecodificarRegistro field by field. The reader accepts an absent
  // last field only, so moving or inserting one makes segments already on disk unreadable.
  Poe64(s, static_cast<uint64_t>(e.IDThread));
  Poe32(s, static_cast<uint32_t>(e.Rem));
  Poe64(s, static_cast<uint64_t>(e.CodigoComando));
  s.push_back(static_cast<char>(e.Tipo));
  PoeTexto(s, e.NumeroSerie);
  PoeTexto(s, e.Informacao);
  PoeTexto(s, e.InicioMensagem);
  PoeTexto(s, e.Mensagem);
  PoeTexto(s, e.IdentificadorEnvio);
  return s;
}

std::string RegistroDiario(const TEnviaServidores& e) { return RegistroDiarioDeCarga(CodificarRegistroDiario(e)); }

// A message whose five texts are empty has a 41-byte payload and so gives a 53-byte record.
std::string RegistroDiarioDeCarga(std::string_view carga) {
  std::string tamanho;
  Poe32(tamanho, static_cast<uint32_t>(carga.size()));
  std::string r;
  r.reserve(kCabecalho + carga.size());
  r.append(kMarca);
  r.append(tamanho);
  // The length goes into the checksum too, so a changed length is caught even when the payload
  // bytes are intact.
  Poe32(r, Crc32c(tamanho, carga));
  r.append(carga);
  return r;
}

TLeituraDiario LerSegmentoDiario(std::string_view b) {
  TLeituraDiario r;
  size_t p = 0;
  bool perdido = false;  // between a damaged record and the next sound one
  // Each pass either stops or moves p forward by at least one byte, so the loop ends on any input.
  while (p < b.size()) {
    const size_t resto = b.size() - p;
    // Near the end fewer than four bytes may remain, so only that much of the mark is compared: a
    // file ending in "ND" counts as a cut record, not as damage.
    const size_t m = std::min(resto, kMarca.size());
    if (b.substr(p, m) == kMarca.substr(0, m)) {
      // A record that starts here and runs past the end of the file, with no mark after it, is
      // what a crash leaves in the middle of a write: the rest of the file goes.
      const uint32_t n = resto < kCabecalho ? 0 : Le32(b, p + 4);
      // With a length of 100 and only 50 payload bytes left, the record is cut if no other mark
      // follows. If one does follow, the length itself is suspect and the code below resumes at
      // that mark. Testing resto first also keeps resto - kCabecalho from wrapping.
      if (resto < kCabecalho ||
          (n <= kMaiorRegistro && resto - kCabecalho < n && b.find(kMarca, p + 1) == std::string_view::npos)) {
        r.Cortado = true;
        r.BytesDescartados += resto;
        break;
      }
      TEnviaServidores e;
      // The length is tested first because the substr calls and the checksum depend on it; the
      // fields are decoded only from a payload whose checksum matches.
      if (n <= kMaiorRegistro && resto - kCabecalho >= n &&
          Crc32c(b.substr(p + 4, 4), b.substr(p + kCabecalho, n)) == Le32(b, p + 8) &&
          DecodificarRegistro(b.substr(p + kCabecalho, n), e)) {
        r.Mensagens.push_back(std::move(e));
        p += kCabecalho + n;
        perdido = false;
        continue;
      }
    }
    // Damaged (mark, length, checksum or fields): its bytes go, up to the next mark, where the
    // reader tries again.
    if (!perdido) ++r.Danificados;
    perdido = true;
    // Searching from p + 1 steps over the mark that just failed. A mark found inside a damaged
    // payload is tried as well; if it fails, its bytes are added to the discarded total but
    // Danificados does not grow again.
    const size_t q = b.find(kMarca, p + 1);
    const size_t ate = q == std::string_view::npos ? b.size() : q;
    r.BytesDescartados += ate - p;
    p = ate;
  }
  return r;
}

// ---------------------------------------------------------------------------------------------

TDiarioEnvio::TDiarioEnvio(TOpcoesDiario opcoes, TNorvaleLogger* log)
    : fOpcoes(std::move(opcoes)), fLog(log), fControle(std::make_shared<TControleConfirmacao>()) {
  std::error_code ec;
  fs::create_directories(fOpcoes.Pasta, ec);
  if (ec) throw Exception(fmt::format("Diário de envio: pasta {} -> {}", fOpcoes.Pasta.string(), ec.message()));
  // Random per run rather than a number kept on disk: a folder copied to another machine, or a
  // number file lost with the disk, would give two messages one name.
  fExecucao = plataforma::NovoGuid();
  // Started at the end of the constructor, since Executar uses the options, the locks and the
  // control at once.
  fThread = std::jthread([this](std::stop_token parar) { Executar(parar); });
}

TDiarioEnvio::~TDiarioEnvio() {
  fThread.request_stop();
  if (fThread.joinable()) fThread.join();
  // Runs after the thread has ended, to pick up confirmations that came since its last cycle, and
  // before fTrava is taken below, because Colher locks that same non-recursive mutex.
  Colher();
  std::lock_guard g(fTrava);
  FecharAtual();
}

void TDiarioEnvio::Log(const std::string& texto, TLogLevel nivel) {
  if (fLog) fLog->Adicionar(texto, false, {}, nivel);
}

// Segment 7 becomes 000000000007.dia. Recuperar accepts only names of this shape, so the width
// here and its 12 must change together.
fs::path TDiarioEnvio::Caminho(uint64_t segmento) const {
  return fOpcoes.Pasta / fmt::format("{:012d}{}", segmento, kExtensao);
}

std::vector<TEnviaServidores> TDiarioEnvio::Recuperar() {
  // Keyed by number, so the files are replayed in segment order whatever order the directory lists
  // them in.
  std::map<uint64_t, fs::path> arquivos;
  std::error_code ec;
  for (auto& d : fs::directory_iterator(fOpcoes.Pasta, ec)) {
    const auto nome = d.path().filename().string();
    if (d.path().extension() != kExtensao || nome.size() != 12 + kExtensao.size()) continue;
    uint64_t n = 0;
    bool ok = true;
    for (size_t i = 0; i < 12; ++i) {
      if (nome[i] < '0' || nome[i] > '9') ok = false;
      n = n * 10 + static_cast<uint64_t>(nome[i] - '0');
    }
    // Zero is excluded because a segment number of 0 means "not in the journal" everywhere else.
    if (ok && n > 0) arquivos[n] = d.path();
  }
  std::vector<TEnviaServidores> r;
  std::lock_guard g(fTrava);
  for (auto& [n, caminho] : arquivos) {
    // Done before the file is read, so even a file that is skipped or removed below keeps its
    // number from being used again in this run.
    fProximo = std::max(fProximo, n + 1);
    std::string bytes;
    {
      std::ifstream f(caminho, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(f), {});
      if (!f.eof() && f.fail()) {
        Log(fmt::format("Diário de envio: não foi possível ler {}; fica para a próxima partida", caminho.string()));
        continue;
      }
    }
    auto l = LerSegmentoDiario(bytes);
    if (l.Cortado)
      Log(
          fmt::format("Diário de envio: {} termina no meio de um registro (queda do programa): {} bytes finais "
                      "descartados",
                      caminho.filename().string(), l.BytesDescartados));
    if (l.Danificados > 0)
      Log(fmt::format("Diário de envio: {} tem {} trecho(s) danificado(s): {} bytes descartados, {} registros lidos",
                      caminho.filename().string(), l.Danificados, l.BytesDescartados, l.Mensagens.size()));
    if (l.Mensagens.empty()) {
      // With no message to settle, no later call would ever bring this file to removal.
      fs::remove(caminho, ec);
      continue;
    }
    auto& s = fSegmentos[n];
    // The whole file size, damaged bytes included, since that is what its removal gives back.
    s.Tamanho = bytes.size();
    s.Pendentes = l.Mensagens.size();
    fTamanho += s.Tamanho;
    for (auto& e : l.Mensagens) {
      e.Diario = n;
      r.push_back(std::move(e));
    }
  }
  if (!r.empty())
    Log(
        fmt::format("Diário de envio: {} mensagens de uma execução anterior em {} arquivo(s) ({} bytes) enviadas "
                    "de novo",
                    r.size(), fSegmentos.size(), fTamanho.load()));
  // What was recovered may already reach the limit, in which case the journal starts out full.
  AtualizarCheio();
  return r;
}

void TDiarioEnvio::Abrir() {
  const uint64_t n = fProximo++;
  const auto caminho = Caminho(n);
  // O_APPEND makes every write land at the current end, so after Gravar truncates a partial record
  // the next one follows the last whole record and leaves no gap.
  fArquivo = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fArquivo < 0) throw Exception(fmt::format("abrir {} -> {}", caminho.string(), std::strerror(errno)));
  // Set only after the open succeeded, so a failed attempt leaves no current segment; it just uses
  // up a number.
  fAtual = n;
  fSegmentos[n] = {};
  fAberturaAtual = std::chrono::steady_clock::now();
  if (fOpcoes.Sincronizar.count() > 0) {
    // The new name itself must survive the machine's crash too.
    const int d = ::open(fOpcoes.Pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
      ::fsync(d);
      ::close(d);
    }
  }
}

void TDiarioEnvio::FecharAtual() {
  if (fArquivo < 0) return;
  if (fSujo && fOpcoes.Sincronizar.count() > 0) ::fdatasync(fArquivo);
  ::close(fArquivo);
  fArquivo = -1;
  fSujo = false;
  const uint64_t n = fAtual;
  fAtual = 0;
  // Concluir and Colher leave the open segment alone when its count reaches zero, so a segment
  // settled while open is removed here.
  if (auto it = fSegmentos.find(n); it != fSegmentos.end() && it->second.Pendentes == 0) Remover(n);
}

// Erases the map entry, so a caller's iterator or reference to that segment is invalid afterwards.
void TDiarioEnvio::Remover(uint64_t segmento) {
  auto it = fSegmentos.find(segmento);
  if (it == fSegmentos.end()) return;
  std::error_code ec;
  fs::remove(Caminho(segmento), ec);
  if (ec) Log(fmt::format("Diário de envio: remover {} -> {}", Caminho(segmento).string(), ec.message()));
  fTamanho -= it->second.Tamanho;
  fSegmentos.erase(it);
  AtualizarCheio();
}

void TDiarioEnvio::AtualizarCheio() {
  const bool cheio = fTamanho.load() >= fOpcoes.TamanhoMaximo;
  // Only a change of state goes on, so the log gets one line per crossing and not one per message.
  // A size equal to the limit already counts as full.
  if (cheio == fCheio.load()) return;
  fCheio = cheio;
  if (cheio)
    Log(
        fmt::format("Diário de envio cheio: {} bytes em {} arquivo(s), limite {} bytes (TamanhoMaximoDiario): a "
                    "leitura das unidades fica suspensa até o ActiveMQ confirmar o que está pendente",
                    fTamanho.load(), fSegmentos.size(), fOpcoes.TamanhoMaximo));
  else
    Log(fmt::format("Diário de envio abaixo do limite: {} bytes em {} arquivo(s): leitura das unidades retomada",
                    fTamanho.load(), fSegmentos.size()));
}

// The counter is atomic, so link threads calling together get different names without a lock; the
// first name of a run ends in ":1".
std::string TDiarioEnvio::NovoIdentificador() { return fmt::format("diario:{}:{}", fExecucao, ++fSequencia); }

uint64_t TDiarioEnvio::Gravar(const TEnviaServidores& e) {
  // Encoded before the lock, so threads wait for each other only during the write itself.
  const std::string r = RegistroDiario(e);
  std::lock_guard g(fTrava);
  try {
    // Size and age are tested before the write and a record is never split, so a segment can end
    // up larger than TamanhoSegmento by part of its last record.
    if (fArquivo >= 0 && (fSegmentos[fAtual].Tamanho >= fOpcoes.TamanhoSegmento ||
                          std::chrono::steady_clock::now() - fAberturaAtual >= fOpcoes.DuracaoSegmento))
      FecharAtual();
    if (fArquivo < 0) Abrir();
    auto& s = fSegmentos[fAtual];
    size_t feito = 0;
    while (feito < r.size()) {
      const ssize_t k = ::write(fArquivo, r.data() + feito, r.size() - feito);
      // Interrupted by a signal before anything was written: the same bytes are tried again.
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) {
        // The error text and the path are taken first, because ftruncate can change errno and
        // FecharAtual resets fAtual.
        const std::string erro = k < 0 ? std::strerror(errno) : "nada gravado";
        const auto caminho = Caminho(fAtual);
        // A record cut here would stand in front of the next ones: it goes.
        if (feito > 0 && ::ftruncate(fArquivo, static_cast<off_t>(s.Tamanho)) != 0) FecharAtual();
        throw Exception(fmt::format("gravar {} -> {}", caminho.string(), erro));
      }
      // A write may take only part of the data; the loop continues from there.
      feito += static_cast<size_t>(k);
    }
    // Advanced only once the record is complete, so s.Tamanho is always the end of the last whole
    // record, the length the truncation above returns to.
    s.Tamanho += r.size();
    ++s.Pendentes;
    fTamanho += r.size();
    fSujo = true;
    AtualizarCheio();
    if (fFalhaGravacao) {
      fFalhaGravacao = false;
      Log("Diário de envio: gravação normalizada");
    }
    return fAtual;
  } catch (const std::exception& x) {
    if (!fFalhaGravacao)
      Log(fmt::format("Diário de envio: mensagem de [{}] segue sem cópia no diário: {}", e.NumeroSerie, x.what()));
    fFalhaGravacao = true;
    // Concluir ignores 0, and the sending side posts such a message without a completion token.
    return 0;
  }
}

void TDiarioEnvio::Concluir(uint64_t segmento) {
  if (segmento == 0) return;
  std::lock_guard g(fTrava);
  auto it = fSegmentos.find(segmento);
  // The zero test keeps the unsigned count from wrapping when a segment is settled more often than
  // it has messages.
  if (it == fSegmentos.end() || it->second.Pendentes == 0) return;
  if (--it->second.Pendentes == 0 && segmento != fAtual) Remover(segmento);
}

std::shared_ptr<TConclusaoMensagem> TDiarioEnvio::Conclusao(uint64_t segmento) {
  std::lock_guard g(fTravaControle);
  // The segment number travels as the token's text id, and Colher converts it back. Registering
  // does not touch the pending count, which drops only on confirmation or through Concluir.
  const uint64_t seq = fControle->Registrar(std::to_string(segmento));
  return std::make_shared<TConclusaoMensagem>(fControle, seq);
}

void TDiarioEnvio::Falhou(const std::shared_ptr<TConclusaoMensagem>& conclusao) {
  if (!conclusao) return;
  conclusao->MarcarFalha();
  // A failed control confirms nothing registered after the failure: later messages get a new one.
  std::lock_guard g(fTravaControle);
  // The old control is kept because tokens given out before the failure may still be confirmed;
  // Colher goes on reading it until nothing is pending. Both steps share one lock, so no other
  // thread sees fControle empty.
  fAntigos.push_back(std::move(fControle));
  fControle = std::make_shared<TControleConfirmacao>();
}

void TDiarioEnvio::Colher() {
  // Collected under one lock and applied under the other, so Conclusao does not wait while files
  // are removed. A segment appears here once for each confirmed message.
  std::vector<uint64_t> confirmados;
  {
    std::lock_guard g(fTravaControle);
    auto colher = [&](TControleConfirmacao& c) {
      while (auto id = c.ParaConfirmar()) confirmados.push_back(std::stoull(*id));
    };
    colher(*fControle);
    for (auto& c : fAntigos) colher(*c);
    std::erase_if(fAntigos, [](const auto& c) { return c->Pendentes() == 0; });
  }
  std::lock_guard g(fTrava);
  for (uint64_t n : confirmados) {
    auto it = fSegmentos.find(n);
    if (it == fSegmentos.end() || it->second.Pendentes == 0) continue;
    if (--it->second.Pendentes == 0 && n != fAtual) Remover(n);
  }
  // Nor is it kept open past its age when nothing is written: in a quiet hour the journal empties.
  if (fArquivo >= 0 && std::chrono::steady_clock::now() - fAberturaAtual >= fOpcoes.DuracaoSegmento) FecharAtual();
}

void TDiarioEnvio::Sincronizar() {
  int f = -1;
  {
    std::lock_guard g(fTrava);
    if (fArquivo < 0 || !fSujo) return;
    // The duplicate descriptor lets the slow sync run without the lock: writers carry on, and
    // FecharAtual may close the original meanwhile.
    f = ::dup(fArquivo);
    // Cleared before the sync, so a record written while it runs marks the file again and is
    // covered by the next one.
    fSujo = false;
  }
  if (f < 0) return;
  ::fdatasync(f);
  ::close(f);
}

void TDiarioEnvio::Executar(std::stop_token parar) {
  auto ultimaSincronia = std::chrono::steady_clock::now();
  // The wait is the shorter of the two periods. With Ciclo 50 ms and Sincronizar 20 ms it wakes
  // every 20 ms; with Sincronizar 200 ms it wakes every 50 ms and syncs once 200 ms have passed.
  const auto ciclo = fOpcoes.Sincronizar.count() > 0 ? std::min(fOpcoes.Ciclo, fOpcoes.Sincronizar) : fOpcoes.Ciclo;
  while (!parar.stop_requested()) {
    {
      std::unique_lock l(fTravaCiclo);
      // The predicate is always false, so only the timeout or a stop request ends the wait; the
      // stop is what lets the destructor join quickly.
      fCv.wait_for(l, parar, ciclo, [] { return false; });
    }
    if (parar.stop_requested()) break;
    // An exception leaving the thread function would end the program, so it is logged and the next
    // cycle tries again.
    try {
      Colher();
      if (fOpcoes.Sincronizar.count() > 0 &&
          std::chrono::steady_clock::now() - ultimaSincronia >= fOpcoes.Sincronizar) {
        Sincronizar();
        ultimaSincronia = std::chrono::steady_clock::now();
      }
    } catch (const std::exception& x) {
      Log(std::string("Diário de envio: ") + x.what());
    }
  }
}

// Includes the open segment and those recovered from an earlier run.
size_t TDiarioEnvio::Segmentos() {
  std::lock_guard g(fTrava);
  return fSegmentos.size();
}

uint64_t TDiarioEnvio::Pendentes() {
  std::lock_guard g(fTrava);
  uint64_t n = 0;
  for (auto& [k, s] : fSegmentos) n += s.Pendentes;
  return n;
}

}  // namespace tunel
