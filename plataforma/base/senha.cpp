#include "plataforma/base/senha.h"

#include <array>
#include <charconv>
#include <cstring>

namespace plataforma {

namespace {

constexpr std::array<uint32_t, 64> K = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

inline uint32_t Rot(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

class TSha256 {
public:
  TSha256() { Zerar(); }
  void Zerar() {
    h_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    usado_ = 0;
    total_ = 0;
  }
  void Adicionar(const uint8_t* p, size_t n) {
    total_ += n;
    while (n > 0) {
      const size_t k = std::min(n, size_t{64} - usado_);
      std::memcpy(bloco_.data() + usado_, p, k);
      usado_ += k;
      p += k;
      n -= k;
      if (usado_ == 64) {
        Comprimir(bloco_.data());
        usado_ = 0;
      }
    }
  }
  std::array<uint8_t, 32> Final() {
    const uint64_t bits = total_ * 8;
    bloco_[usado_++] = 0x80;
    if (usado_ > 56) {
      std::memset(bloco_.data() + usado_, 0, 64 - usado_);
      Comprimir(bloco_.data());
      usado_ = 0;
    }
    std::memset(bloco_.data() + usado_, 0, 56 - usado_);
    for (int i = 0; i < 8; ++i) bloco_[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Comprimir(bloco_.data());
    usado_ = 0;
    std::array<uint8_t, 32> r{};
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 4; ++j) r[4 * i + j] = static_cast<uint8_t>(h_[i] >> (24 - 8 * j));
    return r;
  }

private:
  void Comprimir(const uint8_t* b) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = (uint32_t{b[4 * i]} << 24) | (uint32_t{b[4 * i + 1]} << 16) | (uint32_t{b[4 * i + 2]} << 8) | b[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = Rot(w[i - 15], 7) ^ Rot(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = Rot(w[i - 2], 17) ^ Rot(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h_[0], bb = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
    for (int i = 0; i < 64; ++i) {
      const uint32_t S1 = Rot(e, 6) ^ Rot(e, 11) ^ Rot(e, 25);
      const uint32_t ch = (e & f) ^ (~e & g);
      const uint32_t t1 = h + S1 + ch + K[i] + w[i];
      const uint32_t S0 = Rot(a, 2) ^ Rot(a, 13) ^ Rot(a, 22);
      const uint32_t maj = (a & bb) ^ (a & c) ^ (bb & c);
      const uint32_t t2 = S0 + maj;
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = bb;
      bb = a;
      a = t1 + t2;
    }
    h_[0] += a;
    h_[1] += bb;
    h_[2] += c;
    h_[3] += d;
    h_[4] += e;
    h_[5] += f;
    h_[6] += g;
    h_[7] += h;
  }
  std::array<uint32_t, 8> h_{};
  std::array<uint8_t, 64> bloco_{};
  size_t usado_ = 0;
  uint64_t total_ = 0;
};

// HMAC-SHA256 with the key's inner and outer states computed once.
class THmac {
public:
  explicit THmac(std::string_view chave) {
    std::array<uint8_t, 64> k{};
    if (chave.size() > 64) {
      TSha256 s;
      s.Adicionar(reinterpret_cast<const uint8_t*>(chave.data()), chave.size());
      const auto d = s.Final();
      std::memcpy(k.data(), d.data(), d.size());
    } else {
      std::memcpy(k.data(), chave.data(), chave.size());
    }
    std::array<uint8_t, 64> ip{}, op{};
    for (size_t i = 0; i < 64; ++i) {
      ip[i] = k[i] ^ 0x36;
      op[i] = k[i] ^ 0x5c;
    }
    interno_.Adicionar(ip.data(), 64);
    externo_.Adicionar(op.data(), 64);
  }
  std::array<uint8_t, 32> Calcular(const uint8_t* p, size_t n) const {
    TSha256 i = interno_;
    i.Adicionar(p, n);
    const auto d = i.Final();
    TSha256 o = externo_;
    o.Adicionar(d.data(), d.size());
    return o.Final();
  }

private:
  TSha256 interno_, externo_;
};

int ValorBase64(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::vector<uint8_t> Sha256(std::string_view dados) {
  TSha256 s;
  s.Adicionar(reinterpret_cast<const uint8_t*>(dados.data()), dados.size());
  const auto d = s.Final();
  return {d.begin(), d.end()};
}

std::vector<uint8_t> Pbkdf2Sha256(std::string_view senha, std::string_view sal, uint32_t iteracoes, size_t tamanho) {
  const THmac hmac(senha);
  std::vector<uint8_t> saida;
  saida.reserve(tamanho);
  std::vector<uint8_t> entrada(sal.begin(), sal.end());
  entrada.resize(sal.size() + 4);
  for (uint32_t bloco = 1; saida.size() < tamanho; ++bloco) {
    for (int i = 0; i < 4; ++i) entrada[sal.size() + i] = static_cast<uint8_t>(bloco >> (24 - 8 * i));
    auto u = hmac.Calcular(entrada.data(), entrada.size());
    auto t = u;
    for (uint32_t i = 1; i < iteracoes; ++i) {
      u = hmac.Calcular(u.data(), u.size());
      for (size_t j = 0; j < t.size(); ++j) t[j] ^= u[j];
    }
    for (size_t j = 0; j < t.size() && saida.size() < tamanho; ++j) saida.push_back(t[j]);
  }
  return saida;
}

std::string CodificarBase64(std::string_view b) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string r;
  r.reserve((b.size() + 2) / 3 * 4);
  for (size_t i = 0; i < b.size(); i += 3) {
    uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(b[i])) << 16;
    if (i + 1 < b.size()) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[i + 1])) << 8;
    if (i + 2 < b.size()) v |= static_cast<uint8_t>(b[i + 2]);
    r += k[(v >> 18) & 63];
    r += k[(v >> 12) & 63];
    r += i + 1 < b.size() ? k[(v >> 6) & 63] : '=';
    r += i + 2 < b.size() ? k[v & 63] : '=';
  }
  return r;
}

std::string HashSenha(std::string_view senha, std::string_view sal, uint32_t iteracoes) {
  const auto h = Pbkdf2Sha256(senha, sal, iteracoes, 32);
  return "pbkdf2_sha256$" + std::to_string(iteracoes) + "$" + CodificarBase64(sal) + "$" +
         CodificarBase64(std::string_view(reinterpret_cast<const char*>(h.data()), h.size()));
}

bool DecodificarBase64(std::string_view texto, std::string& saida) {
  saida.clear();
  if (texto.size() % 4 != 0) return false;
  for (size_t i = 0; i < texto.size(); i += 4) {
    int v[4];
    int preenchimento = 0;
    for (int j = 0; j < 4; ++j) {
      const char c = texto[i + j];
      if (c == '=') {
        if (i + 4 != texto.size() || j < 2) return false;
        ++preenchimento;
        v[j] = 0;
      } else {
        if (preenchimento > 0) return false;
        v[j] = ValorBase64(c);
        if (v[j] < 0) return false;
      }
    }
    const uint32_t n = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
    saida.push_back(static_cast<char>(n >> 16));
    if (preenchimento < 2) saida.push_back(static_cast<char>((n >> 8) & 0xff));
    if (preenchimento < 1) saida.push_back(static_cast<char>(n & 0xff));
  }
  return true;
}

bool VerificarSenha(std::string_view senha, std::string_view armazenada) {
  constexpr std::string_view prefixo = "pbkdf2_sha256$";
  if (armazenada.substr(0, prefixo.size()) != prefixo) return false;
  std::string_view resto = armazenada.substr(prefixo.size());
  const size_t a = resto.find('$');
  if (a == std::string_view::npos) return false;
  const size_t b = resto.find('$', a + 1);
  if (b == std::string_view::npos) return false;
  uint32_t iteracoes = 0;
  const auto textoIter = resto.substr(0, a);
  const auto [fim, erro] = std::from_chars(textoIter.data(), textoIter.data() + textoIter.size(), iteracoes);
  // A count beyond ten million would let a planted row stall the login threads.
  if (erro != std::errc() || fim != textoIter.data() + textoIter.size() || iteracoes == 0 || iteracoes > 10'000'000)
    return false;
  std::string sal, esperado;
  if (!DecodificarBase64(resto.substr(a + 1, b - a - 1), sal) || !DecodificarBase64(resto.substr(b + 1), esperado))
    return false;
  if (esperado.empty() || esperado.size() > 64) return false;
  const auto obtido = Pbkdf2Sha256(senha, sal, iteracoes, esperado.size());
  uint8_t diferenca = 0;  // every byte compared, whatever the first difference
  for (size_t i = 0; i < esperado.size(); ++i) diferenca |= static_cast<uint8_t>(obtido[i] ^ uint8_t(esperado[i]));
  return diferenca == 0;
}

}  // namespace plataforma
