#pragma once
// Frames of the remote-call channel (see README.md): a 32-bit little-endian length, then a
// version byte, a kind byte, a 32-bit call id and the kind's fields; the values of a call,
// answer or event follow in the contract's binary sorted-order encoding.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/contrato_base/binario.h"
#include "plataforma/base/excecoes.h"

// A transport failure: no connection, a lost connection, a call that timed out.
NORVALE_EXCECAO(ERONetworkError, EROException);
// A call without a live session (unknown client id, expired, or removed by the server).
NORVALE_EXCECAO(EROSessionNotFound, EROException);
// A frame that does not follow the format; the connection that sent it is closed.
NORVALE_EXCECAO(EQuadroInvalido, EROException);
// A message that cannot be written (a value or the whole past what a frame carries): the server
// answers the call with it and tells its owner (ConfigServidor::AoErroEscritaMensagem).
NORVALE_EXCECAO(EROMessageWriteException, EROException);

// An error the server carried back whose class this program does not know: keeps the class name.
class EROServerException : public EROException {
public:
  EROServerException(std::string classe, const std::string& mensagem)
      : EROException(mensagem), fClasse(std::move(classe)) {}
  const char* ClassName() const noexcept override { return "EROServerException"; }
  const std::string& Classe() const { return fClasse; }

private:
  std::string fClasse;
};

namespace remoto {

inline constexpr uint8_t kVersao = 1;
inline constexpr size_t kTamanhoPrefixo = 4;
inline constexpr size_t kCabecalhoMinimo = 6;  // version, kind, call id
inline constexpr size_t kMaximoNome = 1024;    // library, interface, operation, client id
inline constexpr uint32_t kTamanhoMaximoPadrao = 64u << 20;

enum class TipoQuadro : uint8_t {
  Requisicao = 1,       // client -> server: a call
  Resposta = 2,         // server -> client: "Result" and Out values
  Erro = 3,             // server -> client: error class and message
  Evento = 4,           // server -> client: one event of a sink
  RegistroEventos = 5,  // client -> server: the sinks this session wants (answered by Resposta)
  Vincular = 6,         // client -> server: binds the connection to its session for events
};

struct Quadro {
  TipoQuadro Tipo = TipoQuadro::Requisicao;
  uint32_t Id = 0;
  std::string ClientId;            // Requisicao, RegistroEventos, Vincular
  std::string Biblioteca;          // Requisicao, Resposta, Evento
  std::string Interface;           // Requisicao, Resposta; the sink's name for Evento
  std::string Nome;                // operation, response name ("<Op>Response") or event name
  std::string ClasseErro;          // Erro
  std::string MensagemErro;        // Erro
  std::vector<std::string> Sinks;  // RegistroEventos
  std::string Valores;             // the values in the binary encoding
};

// Length of the body announced by a 4-byte prefix; EQuadroInvalido when it cannot be a frame
// (shorter than a header or above the limit), before anything is allocated for it.
uint32_t LerPrefixo(const unsigned char* prefixo, uint32_t limite);
// Decodes one body (the bytes after the prefix). EQuadroInvalido when malformed.
Quadro DecodificarCorpo(std::string_view corpo);
// The same without copying the values: every field but Valores is filled, and the answer is
// where the values begin in `corpo` (its size for kinds without values). A large answer is
// then read in place instead of being copied once more on arrival.
Quadro DecodificarCabecalho(std::string_view corpo, size_t& inicioValores);
// Encodes a whole frame, prefix included.
std::string Codificar(const Quadro& q);
// Everything of a frame but its values, prefix included, the prefix counting `tamanhoValores`
// bytes of values to follow: a large answer goes out as this header and its values as they
// stand, never copied into one buffer.
std::string CodificarCabecalho(const Quadro& q, size_t tamanhoValores);

// Fixed part of a frame body: version, kind and call id, enough to tell whose answer a frame
// is without reading the rest of it.
struct Identificacao {
  uint8_t Versao = 0;
  uint8_t Tipo = 0;
  uint32_t Id = 0;
};
Identificacao LerIdentificacao(const unsigned char* inicio);

// The text both sides give for an answer larger than the receiver takes (n: the frame's bytes
// after the prefix; limite: the largest it takes).
std::string TextoRespostaAcimaDoLimite(uint64_t n, uint64_t limite);
// A largest-answer setting as a settings file holds it: zero, a negative number or no number
// gives kTamanhoMaximoPadrao, a value past what a prefix can announce gives that.
uint32_t LimiteDeConfiguracao(long long lido);

// A piece of a message's bytes: `tamanho` bytes of `dono` from `inicio`.
struct Fatia {
  std::shared_ptr<const std::string> dono;
  size_t inicio = 0, tamanho = 0;
};

// Values of one message, written in declared order.
class EscritorValores {
public:
  // Texts and binaries handed over whole from this size up are kept as they came, beside the
  // bytes written around them, instead of being copied in (see Fatias).
  static constexpr size_t kMinimoGuardado = 64 * 1024;

  EscritorValores() : fEscritor(fDados) {}
  EscritorValores(const EscritorValores&) = delete;
  void Inteiro(int32_t v) { fEscritor.EscreverInteiro({}, v, -1); }
  void Int64(int64_t v) { fEscritor.EscreverInt64({}, v, -1); }
  void Double(double v) { fEscritor.EscreverDouble({}, v, -1); }
  void DataHora(double v) { fEscritor.EscreverDataHora({}, v, -1); }
  void Texto(std::string_view v) { fEscritor.EscreverTexto({}, contrato::Tipo::String, v, -1); }
  void Texto(const char* v) { Texto(std::string_view(v)); }
  void Texto(std::string&& v);
  void Booleano(bool v) { fEscritor.EscreverEnum({}, contrato::kTipoBoolean, v ? 1 : 0, -1); }
  void Enum(const contrato::TipoEnum& t, uint8_t v) { fEscritor.EscreverEnum({}, t, v, -1); }
  void Variant(const contrato::Variant& v) { fEscritor.EscreverVariant({}, v, -1); }
  void Objeto(const contrato::TROComplexType* o, const contrato::ClasseInfo& c) {
    fEscritor.EscreverObjeto({}, o, c, -1);
  }
  // Binary: a presence byte, then the bytes as a text.
  void Binario(const std::optional<std::string>& v);
  void Binario(std::optional<std::string>&& v);
  // All the values in one buffer (what was kept apart is copied in first).
  std::string& Dados();
  // All the values as pieces in order, nothing copied: the server sends an answer from these.
  // The writer is left empty.
  std::vector<Fatia> Fatias();
  size_t Tamanho() const;

private:
  void Guardar(std::string&& v);
  std::string fDados;
  contrato::EscritorBinario fEscritor;
  // Texts kept whole, each going right after the first `posicao` bytes of fDados.
  struct Guardado {
    size_t posicao;
    std::shared_ptr<const std::string> texto;
  };
  std::vector<Guardado> fGuardados;
};

class LeitorValores {
public:
  explicit LeitorValores(std::string_view dados) : fLeitor(dados) {}
  // `dados` lies in `dono`, which the reader may take over: when the last value is a text or a
  // binary of kMinimoTomado bytes or more, Texto or Binario answer `dono` itself with the bytes
  // before the value moved out (in place, in memory already touched) instead of a new copy.
  // `dono` is left empty.
  LeitorValores(std::string_view dados, std::string* dono) : fLeitor(dados), fDono(dono) {}
  static constexpr size_t kMinimoTomado = 64 * 1024;
  int32_t Inteiro();
  int64_t Int64();
  double Double();
  double DataHora();
  std::string Texto();
  bool Booleano();
  uint8_t Enum(const contrato::TipoEnum& t);
  contrato::Variant Variant();
  std::unique_ptr<contrato::TROComplexType> Objeto(const contrato::ClasseInfo& c);
  template <class T>
  std::unique_ptr<T> Objeto() {
    return std::unique_ptr<T>(static_cast<T*>(Objeto(T::StaticClassInfo()).release()));
  }
  std::optional<std::string> Binario();
  // Every value read: trailing bytes are a malformed message.
  void Fim();

private:
  std::optional<std::string> TomarUltimo();
  contrato::LeitorBinario fLeitor;
  std::string* fDono = nullptr;
};

}  // namespace remoto
