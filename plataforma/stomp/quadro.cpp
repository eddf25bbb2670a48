#include "plataforma/stomp/quadro.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include <fmt/format.h>

#include "plataforma/stomp/excecoes_stomp.h"

namespace plataforma::stomp {

const std::string* Quadro::Procurar(std::string_view nome) const {
  for (const auto& [n, v] : cabecalhos)
    if (n == nome) return &v;
  return nullptr;
}

std::string Quadro::Cabecalho(std::string_view nome) const {
  const std::string* v = Procurar(nome);
  return v ? *v : std::string();
}

bool Quadro::TemCabecalho(std::string_view nome) const { return Procurar(nome) != nullptr; }

namespace {

// The header is named in the text; the value is not, since it may be a passcode.
void Recusar(std::string_view nome, std::string_view motivo) {
  throw EStompCabecalhoInvalido(fmt::format("STOMP header \"{}\" refused: {}", nome, motivo));
}

void ValidarTexto(std::string_view nome, std::string_view texto, std::string_view oque) {
  for (char c : texto) {
    if (c == '\r' || c == '\n')
      Recusar(nome, fmt::format("its {} holds a line break (CR or LF), which STOMP 1.0 cannot carry", oque));
    if (c == '\0') Recusar(nome, fmt::format("its {} holds a NUL byte", oque));
  }
}

void AcrescentarEscapado(std::string& quadro, std::string_view texto) {
  // ActiveMQ decodes `\\`, `\n`, `\c` even on 1.0; doubling every backslash makes it hand the
  // subscriber the original text.
  std::size_t de = 0;
  for (std::size_t p = texto.find('\\'); p != std::string_view::npos; p = texto.find('\\', de)) {
    quadro.append(texto.substr(de, p + 1 - de));
    quadro.push_back('\\');
    de = p + 1;
  }
  quadro.append(texto.substr(de));
}

}  // namespace

void AcrescentarCabecalho(std::string& quadro, std::string_view nome, std::string_view valor) {
  if (nome.empty()) Recusar(nome, "empty name");
  if (nome.find(':') != std::string_view::npos) Recusar(nome, "':' in the name");
  ValidarTexto(nome, nome, "name");
  ValidarTexto(nome, valor, "value");
  AcrescentarEscapado(quadro, nome);
  quadro.push_back(':');
  AcrescentarEscapado(quadro, valor);
  quadro.push_back('\n');
}

void FecharQuadro(std::string& quadro, std::string_view corpo) {
  if (corpo.find('\0') != std::string_view::npos) {
    quadro.append("content-length:");
    quadro.append(std::to_string(corpo.size()));
    quadro.push_back('\n');
  }
  quadro.push_back('\n');
  quadro.append(corpo);
  quadro.push_back('\0');
}

std::span<char> DecodificadorQuadros::Reservar(std::size_t minimo) {
  if (buf_.size() - fim_ < minimo) {
    if (inicio_ > 0) {  // move the unread tail to the front before growing
      std::memmove(buf_.data(), buf_.data() + inicio_, fim_ - inicio_);
      fim_ -= inicio_;
      inicio_ = 0;
    }
    if (buf_.size() - fim_ < minimo) buf_.resize(std::max(buf_.size() * 2, fim_ + minimo));
  }
  return {buf_.data() + fim_, buf_.size() - fim_};
}

void DecodificadorQuadros::Confirmar(std::size_t n) { fim_ += n; }

void DecodificadorQuadros::Acrescentar(std::string_view dados) {
  auto espaco = Reservar(dados.size());
  std::memcpy(espaco.data(), dados.data(), dados.size());
  Confirmar(dados.size());
}

void DecodificadorQuadros::Limpar() {
  inicio_ = fim_ = 0;
  temCabecalhos_ = false;
  varrido_ = inicioCorpo_ = 0;
  tamanhoCorpo_.reset();
  atual_ = Quadro{};
}

bool DecodificadorQuadros::LerCabecalhos() {
  // Newlines between frames are heart-beats (or the broker's trailing EOL): skip them.
  while (inicio_ < fim_ && (buf_[inicio_] == '\n' || buf_[inicio_] == '\r')) {
    ++inicio_;
    varrido_ = 0;
  }
  const char* base = buf_.data() + inicio_;
  const std::size_t n = fim_ - inicio_;

  // The header block ends at the first empty line ("\n\n", or "\n\r\n").
  std::size_t fimBloco = std::string::npos, corpo = 0, i = varrido_;
  while (i < n) {
    const void* achado = std::memchr(base + i, '\n', n - i);
    if (!achado) {
      i = n;
      break;
    }
    const std::size_t nl = static_cast<const char*>(achado) - base;
    if (nl + 1 < n && base[nl + 1] == '\n') {
      fimBloco = nl;
      corpo = nl + 2;
      break;
    }
    if (nl + 2 < n && base[nl + 1] == '\r' && base[nl + 2] == '\n') {
      fimBloco = nl;
      corpo = nl + 3;
      break;
    }
    if (nl + 1 >= n || (base[nl + 1] == '\r' && nl + 2 >= n)) {  // undecided until more bytes come
      i = nl;
      break;
    }
    i = nl + 1;
  }
  if (fimBloco == std::string::npos) {
    varrido_ = i;
    if (n > kMaxBlocoCabecalhos)
      throw EStompProtocolo(fmt::format("STOMP frame from the broker has no end of headers after {} bytes", n));
    return false;
  }

  Quadro q;
  std::string_view bloco(base, fimBloco);
  bool primeira = true;
  while (!bloco.empty() || primeira) {
    std::size_t p = bloco.find('\n');
    std::string_view linha = bloco.substr(0, p);
    bloco = p == std::string_view::npos ? std::string_view() : bloco.substr(p + 1);
    if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
    if (primeira) {
      q.Comando.assign(linha);
      primeira = false;
      continue;
    }
    const std::size_t dp = linha.find(':');
    if (dp == std::string_view::npos)
      throw EStompProtocolo(fmt::format("STOMP {} frame from the broker has a header line without ':'", q.Comando));
    q.cabecalhos.emplace_back(std::string(linha.substr(0, dp)), std::string(linha.substr(dp + 1)));
  }

  tamanhoCorpo_.reset();
  if (const std::string* cl = q.Procurar("content-length")) {
    std::string_view v(*cl);
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    std::size_t tamanho = 0;
    auto [fimNum, erro] = std::from_chars(v.data(), v.data() + v.size(), tamanho);
    if (erro != std::errc() || fimNum != v.data() + v.size() || v.empty())
      throw EStompProtocolo(fmt::format("STOMP {} frame from the broker has an invalid content-length", q.Comando));
    if (tamanho > kMaxCorpo)
      throw EStompProtocolo(fmt::format("STOMP {} frame from the broker announces {} bytes, over the limit of {}",
                                        q.Comando, tamanho, kMaxCorpo));
    tamanhoCorpo_ = tamanho;
  }
  atual_ = std::move(q);
  inicioCorpo_ = corpo;
  varrido_ = corpo;
  temCabecalhos_ = true;
  return true;
}

std::optional<Quadro> DecodificadorQuadros::Proximo() {
  if (!temCabecalhos_ && !LerCabecalhos()) return std::nullopt;
  const char* base = buf_.data() + inicio_;
  const std::size_t n = fim_ - inicio_;
  std::size_t fimCorpo;
  if (tamanhoCorpo_) {
    fimCorpo = inicioCorpo_ + *tamanhoCorpo_;
    if (n <= fimCorpo) return std::nullopt;
    if (base[fimCorpo] != '\0')
      throw EStompProtocolo(
          fmt::format("STOMP {} frame from the broker does not end where its content-length says", atual_.Comando));
  } else {
    const std::size_t de = std::max(varrido_, inicioCorpo_);
    const void* achado = std::memchr(base + de, '\0', n - de);
    if (!achado) {
      varrido_ = n;
      if (n - inicioCorpo_ > kMaxCorpo)
        throw EStompProtocolo(fmt::format("STOMP {} frame from the broker has no end after {} bytes of body",
                                          atual_.Comando, n - inicioCorpo_));
      return std::nullopt;
    }
    fimCorpo = static_cast<const char*>(achado) - base;
  }
  Quadro q = std::move(atual_);
  q.Corpo.assign(base + inicioCorpo_, fimCorpo - inicioCorpo_);
  inicio_ += fimCorpo + 1;
  if (inicio_ == fim_) inicio_ = fim_ = 0;
  temCabecalhos_ = false;
  varrido_ = inicioCorpo_ = 0;
  tamanhoCorpo_.reset();
  atual_ = Quadro{};
  return q;
}

}  // namespace plataforma::stomp
