#include "plataforma/remoto/quadro.h"

#include <cstring>

#include <fmt/format.h>

namespace remoto {

namespace {

[[noreturn]] void Invalido(std::string_view motivo) {
  throw EQuadroInvalido(fmt::format("Malformed frame: {}", motivo));
}

class Cursor {
public:
  explicit Cursor(std::string_view d) : fD(d) {}
  const char* Tomar(size_t n) {
    if (fD.size() - fPos < n) Invalido("truncated");
    const char* p = fD.data() + fPos;
    fPos += n;
    return p;
  }
  uint8_t U8() { return static_cast<uint8_t>(*Tomar(1)); }
  uint32_t U32() {
    const auto* p = reinterpret_cast<const unsigned char*>(Tomar(4));
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  std::string Nome() {
    uint32_t n = U32();
    if (n > kMaximoNome) Invalido("name too long");
    return std::string(Tomar(n), n);
  }
  std::string_view Resto() { return fD.substr(fPos); }
  bool Fim() const { return fPos == fD.size(); }

private:
  std::string_view fD;
  size_t fPos = 0;
};

void U32(std::string& s, uint32_t v) {
  const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
  s.append(b, 4);
}
void Nome(std::string& s, std::string_view v) {
  if (v.size() > kMaximoNome) throw EROException(fmt::format("Name too long for a frame: {}", v.substr(0, 64)));
  U32(s, static_cast<uint32_t>(v.size()));
  s.append(v);
}

}  // namespace

uint32_t LerPrefixo(const unsigned char* p, uint32_t limite) {
  uint32_t n = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  if (n < kCabecalhoMinimo) Invalido(fmt::format("length {} below a header", n));
  if (n > limite) Invalido(fmt::format("length {} above the limit of {} bytes", n, limite));
  return n;
}

Quadro DecodificarCabecalho(std::string_view corpo, size_t& inicioValores) {
  Cursor c(corpo);
  const uint8_t versao = c.U8();
  if (versao != kVersao) Invalido(fmt::format("version {}", versao));
  Quadro q;
  const uint8_t tipo = c.U8();
  q.Id = c.U32();
  switch (tipo) {
    case uint8_t(TipoQuadro::Requisicao):
      q.ClientId = c.Nome();
      q.Biblioteca = c.Nome();
      q.Interface = c.Nome();
      q.Nome = c.Nome();
      break;
    case uint8_t(TipoQuadro::Resposta):
    case uint8_t(TipoQuadro::Evento):
      q.Biblioteca = c.Nome();
      q.Interface = c.Nome();
      q.Nome = c.Nome();
      break;
    case uint8_t(TipoQuadro::Erro):
      q.ClasseErro = c.Nome();
      {
        uint32_t n = c.U32();
        q.MensagemErro = std::string(c.Tomar(n), n);
      }
      if (!c.Fim()) Invalido("trailing bytes");
      break;
    case uint8_t(TipoQuadro::RegistroEventos): {
      q.ClientId = c.Nome();
      uint32_t n = c.U32();
      if (n > 256) Invalido("too many sinks");
      for (uint32_t i = 0; i < n; ++i) q.Sinks.push_back(c.Nome());
      if (!c.Fim()) Invalido("trailing bytes");
      break;
    }
    case uint8_t(TipoQuadro::Vincular):
      q.ClientId = c.Nome();
      if (!c.Fim()) Invalido("trailing bytes");
      break;
    default: Invalido(fmt::format("unknown kind {}", tipo));
  }
  q.Tipo = static_cast<TipoQuadro>(tipo);
  inicioValores = corpo.size() - c.Resto().size();
  return q;
}

Quadro DecodificarCorpo(std::string_view corpo) {
  size_t inicio = 0;
  Quadro q = DecodificarCabecalho(corpo, inicio);
  q.Valores = std::string(corpo.substr(inicio));
  return q;
}

std::string CodificarCabecalho(const Quadro& q, size_t tamanhoValores) {
  std::string s;
  s.reserve(64);
  U32(s, 0);  // length, filled below
  s.push_back(static_cast<char>(kVersao));
  s.push_back(static_cast<char>(q.Tipo));
  U32(s, q.Id);
  switch (q.Tipo) {
    case TipoQuadro::Requisicao:
      Nome(s, q.ClientId);
      Nome(s, q.Biblioteca);
      Nome(s, q.Interface);
      Nome(s, q.Nome);
      break;
    case TipoQuadro::Resposta:
    case TipoQuadro::Evento:
      Nome(s, q.Biblioteca);
      Nome(s, q.Interface);
      Nome(s, q.Nome);
      break;
    case TipoQuadro::Erro:
      Nome(s, q.ClasseErro);
      U32(s, static_cast<uint32_t>(q.MensagemErro.size()));
      s.append(q.MensagemErro);
      break;
    case TipoQuadro::RegistroEventos:
      Nome(s, q.ClientId);
      U32(s, static_cast<uint32_t>(q.Sinks.size()));
      for (auto& n : q.Sinks) Nome(s, n);
      break;
    case TipoQuadro::Vincular: Nome(s, q.ClientId); break;
  }
  const uint64_t n = uint64_t(s.size() - kTamanhoPrefixo) + tamanhoValores;
  if (n > UINT32_MAX) throw EROMessageWriteException("Message too large for a frame");
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return s;
}

std::string Codificar(const Quadro& q) {
  const bool comValores =
      q.Tipo == TipoQuadro::Requisicao || q.Tipo == TipoQuadro::Resposta || q.Tipo == TipoQuadro::Evento;
  if (!comValores) return CodificarCabecalho(q, 0);
  std::string s = CodificarCabecalho(q, q.Valores.size());
  s.reserve(s.size() + q.Valores.size());
  s.append(q.Valores);
  return s;
}

Identificacao LerIdentificacao(const unsigned char* p) {
  return {p[0], p[1], uint32_t(p[2]) | uint32_t(p[3]) << 8 | uint32_t(p[4]) << 16 | uint32_t(p[5]) << 24};
}

std::string TextoRespostaAcimaDoLimite(uint64_t n, uint64_t limite) {
  return fmt::format("the answer has {} bytes, over the limit of {}; narrow the period or the vehicles", n, limite);
}

uint32_t LimiteDeConfiguracao(long long lido) {
  if (lido <= 0) return kTamanhoMaximoPadrao;
  return lido > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(lido);
}

void EscritorValores::Binario(const std::optional<std::string>& v) {
  Booleano(v.has_value());
  if (v) fEscritor.EscreverTexto({}, contrato::Tipo::Bytes, *v, -1);
}

void EscritorValores::Texto(std::string&& v) {
  if (v.size() < kMinimoGuardado) return Texto(std::string_view(v));
  Guardar(std::move(v));
}

void EscritorValores::Binario(std::optional<std::string>&& v) {
  if (!v || v->size() < kMinimoGuardado) return Binario(static_cast<const std::optional<std::string>&>(v));
  Booleano(true);
  Guardar(std::move(*v));
}

void EscritorValores::Guardar(std::string&& v) {
  if (v.size() > static_cast<size_t>(INT32_MAX)) throw EROMessageWriteException("Text too large for a message");
  fEscritor.EscreverInteiro({}, static_cast<int32_t>(v.size()), -1);  // the text's length, as a text carries it
  fGuardados.push_back({fDados.size(), std::make_shared<const std::string>(std::move(v))});
}

std::string& EscritorValores::Dados() {
  if (fGuardados.empty()) return fDados;
  std::string junto;
  junto.reserve(Tamanho());
  size_t de = 0;
  for (const auto& g : fGuardados) {
    junto.append(fDados, de, g.posicao - de);
    junto.append(*g.texto);
    de = g.posicao;
  }
  junto.append(fDados, de);
  fGuardados.clear();
  fDados = std::move(junto);
  return fDados;
}

std::vector<Fatia> EscritorValores::Fatias() {
  std::vector<Fatia> f;
  auto escritos = std::make_shared<const std::string>(std::move(fDados));
  fDados.clear();
  size_t de = 0;
  for (auto& g : fGuardados) {
    if (g.posicao > de) f.push_back({escritos, de, g.posicao - de});
    f.push_back({g.texto, 0, g.texto->size()});
    de = g.posicao;
  }
  if (escritos->size() > de) f.push_back({escritos, de, escritos->size() - de});
  fGuardados.clear();
  return f;
}

size_t EscritorValores::Tamanho() const {
  size_t n = fDados.size();
  for (const auto& g : fGuardados) n += g.texto->size();
  return n;
}

int32_t LeitorValores::Inteiro() {
  int32_t v = 0;
  fLeitor.LerInteiro({}, v, -1);
  return v;
}
int64_t LeitorValores::Int64() {
  int64_t v = 0;
  fLeitor.LerInt64({}, v, -1);
  return v;
}
double LeitorValores::Double() {
  double v = 0;
  fLeitor.LerDouble({}, v, -1);
  return v;
}
double LeitorValores::DataHora() {
  double v = 0;
  fLeitor.LerDataHora({}, v, -1);
  return v;
}
std::optional<std::string> LeitorValores::TomarUltimo() {
  if (!fDono) return std::nullopt;
  const std::string_view resto = fLeitor.Resto();
  int32_t n = 0;
  if (resto.size() < sizeof n + kMinimoTomado) return std::nullopt;
  std::memcpy(&n, resto.data(), sizeof n);
  if (n < 0 || static_cast<size_t>(n) != resto.size() - sizeof n) return std::nullopt;
  const char* inicio = resto.data() + sizeof n;
  if (inicio < fDono->data() || inicio + n != fDono->data() + fDono->size()) return std::nullopt;
  fDono->erase(0, static_cast<size_t>(inicio - fDono->data()));
  std::string v = std::move(*fDono);
  fDono->clear();
  fDono = nullptr;
  fLeitor = contrato::LeitorBinario(std::string_view());  // everything was read
  return v;
}

std::string LeitorValores::Texto() {
  if (auto v = TomarUltimo()) return std::move(*v);
  std::string v;
  fLeitor.LerTexto({}, contrato::Tipo::String, v, -1);
  return v;
}
bool LeitorValores::Booleano() {
  uint8_t v = 0;
  fLeitor.LerEnum({}, contrato::kTipoBoolean, v, -1);
  return v != 0;
}
uint8_t LeitorValores::Enum(const contrato::TipoEnum& t) {
  uint8_t v = 0;
  fLeitor.LerEnum({}, t, v, -1);
  return v;
}
contrato::Variant LeitorValores::Variant() {
  contrato::Variant v;
  fLeitor.LerVariant({}, v, -1);
  return v;
}
std::unique_ptr<contrato::TROComplexType> LeitorValores::Objeto(const contrato::ClasseInfo& c) {
  std::unique_ptr<contrato::TROComplexType> o;
  fLeitor.LerObjeto({}, c, o, -1);
  return o;
}
std::optional<std::string> LeitorValores::Binario() {
  if (!Booleano()) return std::nullopt;
  if (auto v = TomarUltimo()) return v;
  std::string v;
  fLeitor.LerTexto({}, contrato::Tipo::Bytes, v, -1);
  return v;
}
void LeitorValores::Fim() {
  if (!fLeitor.Fim()) throw EQuadroInvalido("Malformed message: trailing bytes after the last value");
}

}  // namespace remoto
