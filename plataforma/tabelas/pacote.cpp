#include "plataforma/tabelas/pacote.h"

#include <bit>
#include <cstring>

#include <fmt/format.h>

namespace tabelas {
namespace {

constexpr uint8_t kVersao = 1;
constexpr size_t kMaxNome = 1024;     // names: tables, fields, parameters
constexpr size_t kMaxCampos = 4096;   // fields of one table
constexpr size_t kMaxTabelas = 1024;  // tables of one packet
constexpr size_t kMaxLista = 65535;   // parameters, conditions, details

enum Bandeira : uint8_t {
  kChave = 1,
  kObrigatorio = 2,
  kSomenteExibicao = 4,
  kRegistrarAlteracao = 8,
  kSomenteLeitura = 16,
};

class Escritor {
public:
  std::string s;

  void U8(uint8_t v) { s.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) { Bytes(&v, 2); }
  void U32(uint32_t v) { Bytes(&v, 4); }
  void I32(int32_t v) { Bytes(&v, 4); }
  void I64(int64_t v) { Bytes(&v, 8); }
  void F64(double v) { Bytes(&v, 8); }
  void Texto(std::string_view t) {
    if (t.size() > 0xFFFFFFFFu) throw EPacoteInvalido("text too long for a packet");
    U32(static_cast<uint32_t>(t.size()));
    s.append(t);
  }
  void Nome(std::string_view t) {
    if (t.size() > kMaxNome) throw EPacoteInvalido(fmt::format("name longer than {} bytes", kMaxNome));
    Texto(t);
  }
  void Contagem(size_t n, size_t max, const char* oque) {
    if (n > max) throw EPacoteInvalido(fmt::format("too many {} ({}, at most {})", oque, n, max));
    U16(static_cast<uint16_t>(n));
  }
  void Magica(const char* m) {
    s.append(m, 4);
    U8(kVersao);
  }

  void Marcado(const Valor& v) {
    if (v.Nulo()) {
      U8(0);
    } else if (v.EBooleano()) {
      U8(1), U8(v.B() ? 1 : 0);
    } else if (v.EInteiro()) {
      U8(2), I64(v.I());
    } else if (v.EDecimal()) {
      U8(3), F64(v.D());
    } else {
      U8(4), Texto(v.T());
    }
  }

  void Campos(const std::vector<DefCampo>& campos) {
    Contagem(campos.size(), kMaxCampos, "fields");
    for (const DefCampo& c : campos) {
      Nome(c.Nome);
      U8(static_cast<uint8_t>(c.Tipo));
      I32(c.Tamanho);
      U8(static_cast<uint8_t>(
          (c.Chave ? kChave : 0) | (c.Obrigatorio ? kObrigatorio : 0) | (c.SomenteExibicao ? kSomenteExibicao : 0) |
          (c.RegistrarAlteracao ? kRegistrarAlteracao : 0) | (c.SomenteLeitura ? kSomenteLeitura : 0)));
      Texto(c.Rotulo);
      I32(c.Largura);
      Texto(c.Formato);
    }
  }

  // A row: the null bitmap, then each non-null value in the form its field's type gives.
  void Linha(const std::vector<DefCampo>& campos, const std::vector<Valor>& valores) {
    if (valores.size() != campos.size())
      throw EPacoteInvalido(fmt::format("a row has {} values for {} fields", valores.size(), campos.size()));
    const size_t inicio = s.size();
    s.append((campos.size() + 7) / 8, '\0');
    for (size_t i = 0; i < campos.size(); ++i)
      if (valores[i].Nulo()) s[inicio + i / 8] = static_cast<char>(s[inicio + i / 8] | (1 << (i % 8)));
    for (size_t i = 0; i < campos.size(); ++i) {
      const Valor& v = valores[i];
      if (v.Nulo()) continue;
      switch (campos[i].Tipo) {
        case TipoCampo::Inteiro: I64(v.ComoInteiro()); break;
        case TipoCampo::Decimal:
        case TipoCampo::DataHora: F64(v.ComoDecimal()); break;
        case TipoCampo::Booleano: U8(v.ComoBooleano() ? 1 : 0); break;
        case TipoCampo::Texto:
        case TipoCampo::Blob: Texto(v.ETexto() ? v.T() : v.ComoTexto()); break;
      }
    }
  }

private:
  void Bytes(const void* p, size_t n) {
    static_assert(std::endian::native == std::endian::little, "packets are little-endian");
    s.append(static_cast<const char*>(p), n);
  }
};

class Leitor {
public:
  explicit Leitor(std::string_view d) : d_(d) {}

  [[noreturn]] void Erro(const std::string& m) const {
    throw EPacoteInvalido(fmt::format("Invalid table packet at byte {}: {}", p_, m));
  }
  void Precisa(size_t n, const char* oque) const {
    if (n > d_.size() - p_) Erro(fmt::format("{} needs {} bytes, {} left", oque, n, d_.size() - p_));
  }
  uint8_t U8() {
    Precisa(1, "a byte");
    return static_cast<uint8_t>(d_[p_++]);
  }
  uint16_t U16() { return Ler<uint16_t>(); }
  uint32_t U32() { return Ler<uint32_t>(); }
  int32_t I32() { return Ler<int32_t>(); }
  int64_t I64() { return Ler<int64_t>(); }
  double F64() { return Ler<double>(); }
  std::string Texto() {
    const uint32_t n = U32();
    Precisa(n, "a text");
    std::string r(d_.substr(p_, n));
    p_ += n;
    return r;
  }
  std::string Nome() {
    const size_t antes = p_;
    const uint32_t n = U32();
    if (n > kMaxNome) {
      p_ = antes;
      Erro(fmt::format("a name of {} bytes (at most {})", n, kMaxNome));
    }
    p_ = antes;
    return Texto();
  }
  size_t Contagem(size_t max, const char* oque) {
    const uint16_t n = U16();
    if (n > max) Erro(fmt::format("{} {} (at most {})", n, oque, max));
    return n;
  }
  void Magica(const char* m) {
    Precisa(5, "the header");
    if (d_.substr(0, 4) != std::string_view(m, 4)) Erro(fmt::format("not a \"{}\" packet", std::string_view(m, 4)));
    p_ = 4;
    if (const uint8_t v = U8(); v != kVersao) Erro(fmt::format("version {} (this side reads {})", v, kVersao));
  }
  void Fim() const {
    if (p_ != d_.size()) Erro(fmt::format("{} bytes left over", d_.size() - p_));
  }

  Valor Marcado() {
    switch (const uint8_t t = U8()) {
      case 0: return {};
      case 1: return Valor(Booleano());
      case 2: return Valor(static_cast<long long>(I64()));
      case 3: return Valor(F64());
      case 4: return Valor(Texto());
      default: --p_, Erro(fmt::format("unknown value tag {}", t));
    }
  }

  bool Booleano() {
    const uint8_t b = U8();
    if (b > 1) --p_, Erro(fmt::format("Boolean byte {}", b));
    return b == 1;
  }

  std::vector<DefCampo> Campos() {
    const size_t n = Contagem(kMaxCampos, "fields");
    std::vector<DefCampo> r(n);
    for (DefCampo& c : r) {
      c.Nome = Nome();
      const uint8_t t = U8();
      if (t < 1 || t > 6) --p_, Erro(fmt::format("unknown field type {}", t));
      c.Tipo = static_cast<TipoCampo>(t);
      c.Tamanho = I32();
      const uint8_t b = U8();
      c.Chave = b & kChave;
      c.Obrigatorio = b & kObrigatorio;
      c.SomenteExibicao = b & kSomenteExibicao;
      c.RegistrarAlteracao = b & kRegistrarAlteracao;
      c.SomenteLeitura = b & kSomenteLeitura;
      c.Rotulo = Texto();
      c.Largura = I32();
      c.Formato = Texto();
    }
    return r;
  }

  std::vector<Valor> Linha(const std::vector<DefCampo>& campos) {
    const size_t nb = (campos.size() + 7) / 8;
    Precisa(nb, "a row's null bitmap");
    const std::string_view mapa = d_.substr(p_, nb);
    p_ += nb;
    std::vector<Valor> r(campos.size());
    for (size_t i = 0; i < campos.size(); ++i) {
      if (static_cast<uint8_t>(mapa[i / 8]) & (1 << (i % 8))) continue;
      switch (campos[i].Tipo) {
        case TipoCampo::Inteiro: r[i] = Valor(static_cast<long long>(I64())); break;
        case TipoCampo::Decimal:
        case TipoCampo::DataHora: r[i] = Valor(F64()); break;
        case TipoCampo::Booleano: r[i] = Valor(Booleano()); break;
        case TipoCampo::Texto:
        case TipoCampo::Blob: r[i] = Valor(Texto()); break;
      }
    }
    return r;
  }

  // A count of items that each take at least `minimo` bytes: checked against what is left
  // before anything is reserved for them.
  uint32_t Quantidade(size_t minimo, const char* oque) {
    const uint32_t n = U32();
    if (static_cast<uint64_t>(n) * std::max<size_t>(minimo, 1) > d_.size() - p_)
      p_ -= 4, Erro(fmt::format("{} {} cannot fit in the {} bytes left", n, oque, d_.size() - p_ - 4));
    return n;
  }

private:
  template <typename T>
  T Ler() {
    Precisa(sizeof(T), "a number");
    T v;
    std::memcpy(&v, d_.data() + p_, sizeof(T));
    p_ += sizeof(T);
    return v;
  }

  std::string_view d_;
  size_t p_ = 0;
};

}  // namespace

std::string CodificarPacotes(const std::vector<Pacote>& pacotes) {
  Escritor e;
  e.Magica("NTPA");
  e.Contagem(pacotes.size(), kMaxTabelas, "tables");
  for (const Pacote& p : pacotes) {
    e.Nome(p.Nome);
    e.Campos(p.Campos);
    e.U32(static_cast<uint32_t>(p.Linhas.size()));
    for (const auto& l : p.Linhas) e.Linha(p.Campos, l);
  }
  return std::move(e.s);
}

std::vector<Pacote> DecodificarPacotes(std::string_view dados) {
  Leitor l(dados);
  l.Magica("NTPA");
  std::vector<Pacote> r(l.Contagem(kMaxTabelas, "tables"));
  for (Pacote& p : r) {
    p.Nome = l.Nome();
    p.Campos = l.Campos();
    const uint32_t n = l.Quantidade((p.Campos.size() + 7) / 8, "rows");
    p.Linhas.reserve(n);
    for (uint32_t i = 0; i < n; ++i) p.Linhas.push_back(l.Linha(p.Campos));
  }
  l.Fim();
  return r;
}

std::string CodificarPedido(const PedidoAbertura& pedido) {
  Escritor e;
  e.Magica("NTPE");
  e.Nome(pedido.Tabela);
  e.Contagem(pedido.Parametros.size(), kMaxLista, "parameters");
  for (const Parametro& p : pedido.Parametros) e.Nome(p.Nome), e.Marcado(p.Conteudo);
  e.Contagem(pedido.Condicoes.size(), kMaxLista, "conditions");
  for (const CondicaoWhere& c : pedido.Condicoes)
    e.Nome(c.Campo), e.U8(static_cast<uint8_t>(c.Operador)), e.Marcado(c.Conteudo);
  e.Contagem(pedido.Detalhes.size(), kMaxLista, "details");
  for (const std::string& d : pedido.Detalhes) e.Nome(d);
  return std::move(e.s);
}

PedidoAbertura DecodificarPedido(std::string_view dados) {
  Leitor l(dados);
  l.Magica("NTPE");
  PedidoAbertura r;
  r.Tabela = l.Nome();
  r.Parametros.resize(l.Contagem(kMaxLista, "parameters"));
  for (Parametro& p : r.Parametros) p.Nome = l.Nome(), p.Conteudo = l.Marcado();
  r.Condicoes.resize(l.Contagem(kMaxLista, "conditions"));
  for (CondicaoWhere& c : r.Condicoes) {
    c.Campo = l.Nome();
    const uint8_t op = l.U8();
    if (op < 1 || op > 4) l.Erro(fmt::format("unknown where operator {}", op));
    c.Operador = static_cast<OperadorWhere>(op);
    c.Conteudo = l.Marcado();
  }
  r.Detalhes.resize(l.Contagem(kMaxLista, "details"));
  for (std::string& d : r.Detalhes) d = l.Nome();
  l.Fim();
  return r;
}

std::string CodificarDeltas(const std::vector<Delta>& deltas) {
  Escritor e;
  e.Magica("NTDE");
  e.Contagem(deltas.size(), kMaxTabelas, "tables");
  for (const Delta& d : deltas) {
    e.Nome(d.Nome);
    e.Nome(d.Mestre);
    if (d.CamposMestre.size() != d.CamposDetalhe.size())
      throw EPacoteInvalido("master and detail link fields do not pair");
    e.Contagem(d.CamposMestre.size(), kMaxCampos, "link fields");
    for (size_t i = 0; i < d.CamposMestre.size(); ++i) e.Nome(d.CamposMestre[i]), e.Nome(d.CamposDetalhe[i]);
    e.Campos(d.Campos);
    e.U32(static_cast<uint32_t>(d.Linhas.size()));
    for (const LinhaDelta& l : d.Linhas) {
      e.I64(l.Id);
      e.U8(static_cast<uint8_t>(l.Tipo));
      if (l.Tipo != TipoAlteracao::Insercao) e.Linha(d.Campos, l.Antigos);
      if (l.Tipo != TipoAlteracao::Exclusao) e.Linha(d.Campos, l.Novos);
    }
  }
  return std::move(e.s);
}

std::vector<Delta> DecodificarDeltas(std::string_view dados) {
  Leitor l(dados);
  l.Magica("NTDE");
  std::vector<Delta> r(l.Contagem(kMaxTabelas, "tables"));
  for (Delta& d : r) {
    d.Nome = l.Nome();
    d.Mestre = l.Nome();
    const size_t n = l.Contagem(kMaxCampos, "link fields");
    for (size_t i = 0; i < n; ++i) d.CamposMestre.push_back(l.Nome()), d.CamposDetalhe.push_back(l.Nome());
    d.Campos = l.Campos();
    const uint32_t linhas = l.Quantidade(9 + (d.Campos.size() + 7) / 8, "changed rows");
    d.Linhas.resize(linhas);
    for (LinhaDelta& x : d.Linhas) {
      x.Id = l.I64();
      const uint8_t t = l.U8();
      if (t < 1 || t > 3) l.Erro(fmt::format("unknown change kind {}", t));
      x.Tipo = static_cast<TipoAlteracao>(t);
      if (x.Tipo != TipoAlteracao::Insercao) x.Antigos = l.Linha(d.Campos);
      if (x.Tipo != TipoAlteracao::Exclusao) x.Novos = l.Linha(d.Campos);
    }
  }
  l.Fim();
  return r;
}

std::string CodificarResposta(const std::vector<RespostaTabela>& resposta) {
  Escritor e;
  e.Magica("NTRE");
  e.Contagem(resposta.size(), kMaxTabelas, "tables");
  for (const RespostaTabela& t : resposta) {
    e.Nome(t.Nome);
    e.Contagem(t.Campos.size(), kMaxCampos, "fields");
    for (const std::string& c : t.Campos) e.Nome(c);
    e.U32(static_cast<uint32_t>(t.Linhas.size()));
    for (const auto& [id, valores] : t.Linhas) {
      if (valores.size() != t.Campos.size())
        throw EPacoteInvalido(
            fmt::format("an answered row has {} values for {} fields", valores.size(), t.Campos.size()));
      e.I64(id);
      for (const Valor& v : valores) e.Marcado(v);
    }
  }
  return std::move(e.s);
}

std::vector<RespostaTabela> DecodificarResposta(std::string_view dados) {
  Leitor l(dados);
  l.Magica("NTRE");
  std::vector<RespostaTabela> r(l.Contagem(kMaxTabelas, "tables"));
  for (RespostaTabela& t : r) {
    t.Nome = l.Nome();
    t.Campos.resize(l.Contagem(kMaxCampos, "fields"));
    for (std::string& c : t.Campos) c = l.Nome();
    const uint32_t n = l.Quantidade(8 + t.Campos.size(), "answered rows");
    t.Linhas.resize(n);
    for (auto& [id, valores] : t.Linhas) {
      id = l.I64();
      valores.resize(t.Campos.size());
      for (Valor& v : valores) v = l.Marcado();
    }
  }
  l.Fim();
  return r;
}

}  // namespace tabelas
