#include "plataforma/config/ini.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "plataforma/base/cp1252.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/texto.h"

namespace plataforma::config {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool Utf8MultiByteValido(std::string_view s) {
  bool multi = false;
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    if (ProximoCodigoUtf8(s, i) < 0) return false;
    multi = true;
  }
  return multi;
}

bool Comentario(std::string_view aparada) { return !aparada.empty() && (aparada[0] == ';' || aparada[0] == '#'); }

std::string TirarAspas(std::string v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// A value, key or section name that would break the line structure of the file.
void ValidarTexto(std::string_view oque, std::string_view texto, std::string_view proibidos) {
  if (texto.find_first_of(proibidos) != std::string_view::npos)
    throw Exception(fmt::format("Texto inválido para {} do arquivo de configuração: [{}]", oque, texto));
}

void ValidarNomes(std::string_view secao, std::string_view chave) {
  ValidarTexto("seção", secao, std::string_view("\r\n]\0", 4));
  ValidarTexto("chave", chave, std::string_view("\r\n=\0", 4));
  if (Aparar(chave).empty()) throw Exception("Chave vazia no arquivo de configuração");
}

bool LerInteiroIni(std::string_view texto, long long& v) {
  std::string t = Aparar(texto);
  if (t.empty()) return false;
  bool negativo = false;
  std::string_view s = t;
  if (s[0] == '-' || s[0] == '+') {
    negativo = s[0] == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s[0] == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  unsigned long long u = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), u, base);
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  if (u > static_cast<unsigned long long>(INT64_MAX) + (negativo ? 1 : 0)) return false;
  v = negativo ? static_cast<long long>(0 - u) : static_cast<long long>(u);
  return true;
}

}  // namespace

ArquivoIni::ArquivoIni(fs::path arquivo) : fArquivo(std::move(arquivo)) {
  std::error_code ec;
  if (!fs::exists(fArquivo, ec)) return;
  std::ifstream in(fArquivo, std::ios::binary);
  if (!in) throw Exception(fmt::format("Não foi possível ler o arquivo de configuração {}", fArquivo.string()));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Exception(fmt::format("Erro ao ler o arquivo de configuração {}", fArquivo.string()));
  CarregarBytes(bytes);
}

void ArquivoIni::CarregarBytes(std::string_view bytes) {
  fSecoes.clear();
  fModificado = false;
  std::string texto;
  if (bytes.substr(0, kBom.size()) == kBom) {
    fCodificacao = Codificacao::Utf8ComBom;
    texto = bytes.substr(kBom.size());
  } else if (Utf8MultiByteValido(bytes)) {
    fCodificacao = Codificacao::Utf8;
    texto = bytes;
  } else {
    fCodificacao = Codificacao::Cp1252;
    texto = Cp1252ParaUtf8(bytes);
  }
  const bool temLf = texto.find('\n') != std::string::npos;
  fCrLf = !temLf || texto.find("\r\n") != std::string::npos;

  fSecoes.push_back(Secao{});
  size_t inicio = 0;
  while (inicio < texto.size()) {
    size_t fim = texto.find('\n', inicio);
    if (fim == std::string::npos) fim = texto.size();
    std::string linha = texto.substr(inicio, fim - inicio);
    inicio = fim + 1;
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();

    const std::string aparada = Aparar(linha);
    if (!aparada.empty() && aparada[0] == '[' && aparada.find(']') != std::string::npos) {
      Secao s;
      s.nome = Aparar(std::string_view(aparada).substr(1, aparada.find(']') - 1));
      s.cabecalho = true;
      s.linhaCabecalho = linha;
      fSecoes.push_back(std::move(s));
      continue;
    }
    Linha l;
    l.bruta = linha;
    const size_t igual = linha.find('=');
    if (!Comentario(aparada) && igual != std::string::npos) {
      std::string chave = Aparar(std::string_view(linha).substr(0, igual));
      if (!chave.empty()) {
        l.chave = std::move(chave);
        l.valor = TirarAspas(Aparar(std::string_view(linha).substr(igual + 1)));
      }
    }
    fSecoes.back().linhas.push_back(std::move(l));
  }
}

std::string ArquivoIni::ParaBytes() const {
  const char* fimLinha = fCrLf ? "\r\n" : "\n";
  std::string t;
  for (const Secao& s : fSecoes) {
    if (s.cabecalho) {
      t += s.linhaCabecalho.empty() ? "[" + s.nome + "]" : s.linhaCabecalho;
      t += fimLinha;
    }
    for (const Linha& l : s.linhas) {
      if (!l.bruta.empty() || !l.chave)
        t += l.bruta;
      else
        t += *l.chave + "=" + l.valor;
      t += fimLinha;
    }
  }
  switch (fCodificacao) {
    case Codificacao::Cp1252: return Utf8ParaCp1252(t);
    case Codificacao::Utf8: return t;
    case Codificacao::Utf8ComBom: return std::string(kBom) + t;
  }
  return t;
}

void ArquivoIni::Salvar() {
  if (fArquivo.empty()) throw Exception("Arquivo de configuração sem nome");
  static std::atomic<unsigned> seq{0};
  const fs::path temp = fArquivo.string() + fmt::format(".tmp{}_{}", ::getpid(), ++seq);
  const std::string bytes = ParaBytes();

  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw Exception(fmt::format("Não foi possível gravar {}: {}", fArquivo.string(), std::strerror(errno)));
  struct stat st {};
  if (::stat(fArquivo.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);  // keep the target's mode
  size_t feito = 0;
  bool ok = true;
  while (feito < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + feito, bytes.size() - feito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    feito += static_cast<size_t>(n);
  }
  const int erro = errno;
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(temp.c_str(), fArquivo.c_str()) != 0) {
    const int e = ok ? errno : erro;
    ::unlink(temp.c_str());
    throw Exception(fmt::format("Não foi possível gravar {}: {}", fArquivo.string(), std::strerror(e)));
  }
  fModificado = false;
}

bool ArquivoIni::SalvarSeModificado() {
  if (!fModificado) return false;
  Salvar();
  return true;
}

ArquivoIni::Secao* ArquivoIni::AcharSecao(std::string_view nome) {
  for (Secao& s : fSecoes)
    if (s.cabecalho && IgualSemCaixa(s.nome, nome)) return &s;
  return nullptr;
}
const ArquivoIni::Secao* ArquivoIni::AcharSecao(std::string_view nome) const {
  return const_cast<ArquivoIni*>(this)->AcharSecao(nome);
}
ArquivoIni::Linha* ArquivoIni::AcharChave(Secao& s, std::string_view chave) {
  for (Linha& l : s.linhas)
    if (l.chave && IgualSemCaixa(*l.chave, chave)) return &l;
  return nullptr;
}
const ArquivoIni::Linha* ArquivoIni::AcharChave(const Secao& s, std::string_view chave) {
  return AcharChave(const_cast<Secao&>(s), chave);
}

std::optional<std::string> ArquivoIni::Valor(std::string_view secao, std::string_view chave) const {
  const Secao* s = AcharSecao(secao);
  if (!s) return std::nullopt;
  const Linha* l = AcharChave(*s, chave);
  if (!l) return std::nullopt;
  return l->valor;
}

std::string ArquivoIni::LerTexto(std::string_view secao, std::string_view chave, std::string_view padrao,
                                 bool gravarSeFaltar) {
  if (auto v = Valor(secao, chave)) return *v;
  if (gravarSeFaltar) GravarTexto(secao, chave, padrao);
  return std::string(padrao);
}

long long ArquivoIni::LerInteiro(std::string_view secao, std::string_view chave, long long padrao,
                                 bool gravarSeFaltar) {
  if (auto v = Valor(secao, chave)) {
    long long r;
    return LerInteiroIni(*v, r) ? r : padrao;
  }
  if (gravarSeFaltar) GravarInteiro(secao, chave, padrao);
  return padrao;
}

bool ArquivoIni::LerBooleano(std::string_view secao, std::string_view chave, bool padrao, bool gravarSeFaltar) {
  if (auto v = Valor(secao, chave)) {
    long long n;
    if (LerInteiroIni(*v, n)) return n != 0;
    const std::string t = Aparar(*v);
    for (const char* s : {"T", "True", "S", "Sim"})
      if (IgualSemCaixa(t, s)) return true;
    for (const char* s : {"F", "False", "N", "Nao", "Não"})
      if (IgualSemCaixa(t, s)) return false;
    return padrao;
  }
  if (gravarSeFaltar) GravarBooleano(secao, chave, padrao);
  return padrao;
}

double ArquivoIni::LerReal(std::string_view secao, std::string_view chave, double padrao, bool gravarSeFaltar) {
  if (auto v = Valor(secao, chave)) {
    std::string t = Aparar(*v);
    std::replace(t.begin(), t.end(), ',', '.');
    const char* b = t.data();
    if (!t.empty() && t[0] == '+') ++b;
    double r = 0;
    auto [p, ec] = std::from_chars(b, t.data() + t.size(), r);
    return (t.empty() || ec != std::errc() || p != t.data() + t.size()) ? padrao : r;
  }
  if (gravarSeFaltar) GravarReal(secao, chave, padrao);
  return padrao;
}

void ArquivoIni::GravarTexto(std::string_view secao, std::string_view chave, std::string_view valor) {
  ValidarNomes(secao, chave);
  ValidarTexto("valor", valor, std::string_view("\r\n\0", 3));
  Secao* s = AcharSecao(secao);
  if (!s) {
    Secao nova;
    nova.nome = Aparar(secao);
    nova.cabecalho = true;
    fSecoes.push_back(std::move(nova));
    s = &fSecoes.back();
    fModificado = true;
  }
  if (Linha* l = AcharChave(*s, chave)) {
    if (l->valor == valor) return;
    l->valor = std::string(valor);
    l->bruta.clear();
    fModificado = true;
    return;
  }
  fModificado = true;
  // New keys go after the section's last non-blank line, so the blank line that separates it
  // from the next section stays in place.
  auto pos = s->linhas.end();
  while (pos != s->linhas.begin() && Aparar(std::prev(pos)->bruta).empty() && !std::prev(pos)->chave) --pos;
  Linha l;
  l.chave = Aparar(chave);
  l.valor = std::string(valor);
  s->linhas.insert(pos, std::move(l));
}

void ArquivoIni::GravarInteiro(std::string_view secao, std::string_view chave, long long valor) {
  GravarTexto(secao, chave, std::to_string(valor));
}
void ArquivoIni::GravarBooleano(std::string_view secao, std::string_view chave, bool valor) {
  GravarTexto(secao, chave, valor ? "1" : "0");
}
void ArquivoIni::GravarReal(std::string_view secao, std::string_view chave, double valor) {
  GravarTexto(secao, chave, fmt::format("{}", valor));
}

bool ArquivoIni::ExisteSecao(std::string_view secao) const { return AcharSecao(secao) != nullptr; }
bool ArquivoIni::ExisteChave(std::string_view secao, std::string_view chave) const {
  return Valor(secao, chave).has_value();
}

std::vector<std::string> ArquivoIni::Secoes() const {
  std::vector<std::string> r;
  for (const Secao& s : fSecoes)
    if (s.cabecalho && std::none_of(r.begin(), r.end(), [&](const std::string& n) { return IgualSemCaixa(n, s.nome); }))
      r.push_back(s.nome);
  return r;
}

std::vector<std::string> ArquivoIni::Chaves(std::string_view secao) const {
  std::vector<std::string> r;
  if (const Secao* s = AcharSecao(secao))
    for (const Linha& l : s->linhas)
      if (l.chave && std::none_of(r.begin(), r.end(), [&](const std::string& n) { return IgualSemCaixa(n, *l.chave); }))
        r.push_back(*l.chave);
  return r;
}

void ArquivoIni::ApagarChave(std::string_view secao, std::string_view chave) {
  Secao* s = AcharSecao(secao);
  if (!s) return;
  auto it = std::find_if(s->linhas.begin(), s->linhas.end(),
                         [&](const Linha& l) { return l.chave && IgualSemCaixa(*l.chave, chave); });
  if (it == s->linhas.end()) return;
  s->linhas.erase(it);
  fModificado = true;
}

void ArquivoIni::ApagarSecao(std::string_view secao) {
  auto it = std::find_if(fSecoes.begin(), fSecoes.end(),
                         [&](const Secao& s) { return s.cabecalho && IgualSemCaixa(s.nome, secao); });
  if (it == fSecoes.end()) return;
  fSecoes.erase(it);
  fModificado = true;
}

}  // namespace plataforma::config
