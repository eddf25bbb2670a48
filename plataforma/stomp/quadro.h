#pragma once
// STOMP 1.0 frames as ActiveMQ 5.17 speaks them: building outgoing frames and cutting the
// incoming byte stream into frames. No I/O here; ClienteStomp does the socket work.
//
// What the broker does to frames (measured, and the reason for the rules below):
//  - it decodes `\\`, `\n`, `\c` in header values even on a 1.0 connection and does not encode
//    them back when it delivers to a 1.0 subscriber. So a backslash is sent as `\\` (it arrives
//    as one backslash), and CR/LF cannot be carried at all: they are refused, naming the header.
//  - received values are taken raw (no decoding), since the broker wrote them raw.
//  - a body without content-length ends at the first NUL, so content-length is written only
//    when the body holds a NUL; an incoming frame is read by its content-length when it has
//    one, else up to the NUL.
//  - values are trimmed, only the first of duplicate headers survives, and header order is not
//    kept: Quadro::Cabecalho returns the first header of a name, as the broker does.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plataforma::stomp {

// Named headers in the order they are written (sent) or were read (received).
using Cabecalhos = std::vector<std::pair<std::string, std::string>>;

// One received frame.
struct Quadro {
  std::string Comando;    // MESSAGE, RECEIPT, ERROR, CONNECTED...
  Cabecalhos cabecalhos;  // as received, raw
  std::string Corpo;

  // Value of the first header with that exact name; empty when absent.
  std::string Cabecalho(std::string_view nome) const;
  bool TemCabecalho(std::string_view nome) const;
  // Pointer to the first value with that name, or nullptr.
  const std::string* Procurar(std::string_view nome) const;
};

// Limits on what the broker may send, so that a broken stream cannot make us allocate without
// bound: one header block and one body. Far above any message of the system.
inline constexpr std::size_t kMaxBlocoCabecalhos = 1u << 20;
inline constexpr std::size_t kMaxCorpo = 100u << 20;

// Appends "nome:valor\n" with backslashes escaped. Throws EStompCabecalhoInvalido (naming the
// header, never showing its value, which may be a password) for an empty name, a ':' in the
// name, or CR, LF or NUL anywhere.
void AcrescentarCabecalho(std::string& quadro, std::string_view nome, std::string_view valor);

// Appends the blank line, the body, a content-length header first when the body holds a NUL,
// and the closing NUL. Call after the command line and the headers.
void FecharQuadro(std::string& quadro, std::string_view corpo);

// Cuts the incoming bytes into frames. Bytes are read straight into its buffer:
//   auto espaco = d.Reservar(n); ...read k <= espaco.size() bytes into it...; d.Confirmar(k);
//   while (auto q = d.Proximo()) ...
class DecodificadorQuadros {
public:
  // Room for at least `minimo` bytes at the end of the data.
  std::span<char> Reservar(std::size_t minimo);
  void Confirmar(std::size_t n);
  void Acrescentar(std::string_view dados);
  // The next complete frame, or nothing when more bytes are needed. Newlines between frames
  // (heart-beats) are skipped. Throws EStompProtocolo when the bytes are not a frame; the stream
  // cannot be resumed after that.
  std::optional<Quadro> Proximo();
  // Forgets everything (after a reconnection).
  void Limpar();
  // Bytes held that do not make a frame yet.
  std::size_t Pendentes() const { return fim_ - inicio_; }

private:
  bool LerCabecalhos();

  std::string buf_;
  std::size_t inicio_ = 0;  // first byte not consumed
  std::size_t fim_ = 0;     // end of the valid bytes
  // Frame in progress; positions are relative to inicio_, so compaction does not move them.
  bool temCabecalhos_ = false;
  std::size_t varrido_ = 0;  // bytes already searched (for the blank line or the NUL)
  std::size_t inicioCorpo_ = 0;
  std::optional<std::size_t> tamanhoCorpo_;
  Quadro atual_;
};

}  // namespace plataforma::stomp
