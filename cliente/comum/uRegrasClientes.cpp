/*
 * Turns typed documents, map service replies and fixed-width import lines into checked values, and
 * builds search conditions and address texts from them. It touches no screen or table. Bad input
 * is reported through the result: false, an empty optional, Falha, Motivo or Problema. The helpers
 * at the top do the cutting and strict parsing that the public functions rely on.
 */
#include "cliente/comum/uRegrasClientes.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "cliente/base/uDocumentos.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/base/texto.h"

namespace cliente {
namespace {

// Only digits, the mask's separators and blanks: a pasted text with letters is no document.
bool SoCaracteresDeDocumento(std::string_view t) {
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '/' || c == ' ')) return false;
  return true;
}

// Expects a non-empty text; both callers test for empty first.
bool TodosIguais(const std::string& t) { return t.find_first_not_of(t[0]) == std::string::npos; }

bool SoDigitos(std::string_view t) {
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

// Delphi's Copy(s, inicio, n) with 1-based `inicio`: what of the range exists.
std::string_view Copiar(std::string_view s, size_t inicio, size_t n) {
  if (inicio < 1 || inicio > s.size()) return {};
  return s.substr(inicio - 1, n);
}

// Columns are 1-based and inclusive, so 2 to 9 is eight bytes. The cut is made on the CP1252
// bytes, before the conversion to UTF-8, because accented letters then take more than one byte and
// would shift the columns.
std::string Coluna(std::string_view linha, size_t de, size_t ate) {
  return plataforma::Aparar(plataforma::Cp1252ParaUtf8(Copiar(linha, de, ate - de + 1)));
}

std::optional<double> LerDecimal(std::string_view t) {
  auto s = plataforma::Aparar(t);
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be consumed, so "12.5x" is rejected. from_chars also accepts "inf" and
  // "nan", which isfinite refuses. The decimal separator is a point whatever the locale.
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

bool ValidarCPFCliente(std::string_view texto) {
  if (!SoCaracteresDeDocumento(texto)) return false;
  const std::string cpf = LimparDocumento(texto);
  // An empty document is valid here; whether one is required is not decided by this check.
  if (cpf.empty()) return true;
  // Repeated digits such as 111.111.111-11 satisfy the check-digit arithmetic, so they are refused
  // separately.
  if (TodosIguais(cpf)) return false;
  return DigitosCPFValidos(cpf);
}

bool ValidarCNPJCliente(std::string_view texto) {
  if (!SoCaracteresDeDocumento(texto)) return false;
  std::string cnpj = LimparDocumento(texto);
  // A 15-character form loses its first character, leaving the 14 of a CNPJ.
  if (cnpj.size() == 15) cnpj.erase(0, 1);
  if (cnpj.empty()) return true;
  if (TodosIguais(cnpj)) return false;
  return DigitosCNPJValidos(cnpj);
}

// "01310100" becomes "01.310-100". A text that already has a point is returned unchanged, so
// formatting twice does no harm.
std::string CEPExibicao(std::string_view cep) {
  if (cep.empty() || cep.find('.') != std::string_view::npos) return std::string(cep);
  return fmt::format("{}.{}-{}", Copiar(cep, 1, 2), Copiar(cep, 3, 3), Copiar(cep, 6, 3));
}

std::optional<std::string> CEPGeocoder(std::string_view cep) {
  if (cep.empty()) return std::nullopt;
  // The service's text brings its own hyphen: from "01310-100" the last four characters are
  // "-100", giving "01.310-100".
  return fmt::format("{}.{}{}", Copiar(cep, 1, 2), Copiar(cep, 3, 3), Copiar(cep, 6, 4));
}

TNumeroGeocoder NumeroGeocoder(std::string_view numero) {
  TNumeroGeocoder r;
  const auto t = plataforma::Aparar(numero);
  if (t.empty()) return r;
  r.Presente = true;
  long long v = 0;
  // A range such as "100-200", a text with letters or a number too large for int stays Presente
  // with no Valor, which tells the caller to clear the number instead of keeping it.
  if (t.find('-') == std::string::npos && SoDigitos(t) && plataforma::LerInteiro(t, v) &&
      v <= std::numeric_limits<int>::max())
    r.Valor = static_cast<int>(v);
  return r;
}

// The two conversions differ in the last unit: -23.5505199 gives -23550519 truncated and -23550520
// rounded.
int32_t MicroGrausTruncados(double graus) { return static_cast<int32_t>(std::trunc(graus * 1000000.0)); }
int32_t MicroGrausArredondados(double graus) { return static_cast<int32_t>(std::llround(graus * 1000000.0)); }

TLeituraLinhaImportacao LerLinhaImportacao(std::string_view linha) {
  // Lines split at the line feed may still end in a carriage return.
  if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
  TLeituraLinhaImportacao r;
  TLinhaImportacaoCliente l;
  l.TipoCadastro = Coluna(linha, 1, 1);
  l.ChaveEstrangeira = Coluna(linha, 2, 9);
  l.Descricao = Coluna(linha, 10, 29);
  l.Endereco = Coluna(linha, 30, 63);
  const auto numero = Coluna(linha, 64, 84);
  l.Bairro = Coluna(linha, 85, 113);
  l.Cep = Coluna(linha, 114, 121);
  l.Contato = Coluna(linha, 122, 146);
  l.Cidade = Coluna(linha, 147, 161);
  l.Uf = Coluna(linha, 162, 164);
  if (l.ChaveEstrangeira.empty()) {
    r.Motivo = "linha sem chave estrangeira (colunas 2-9)";
    return r;
  }
  // A number with other characters, such as "S/N", leaves Numero unset and the line is still
  // accepted. Only an all-digit value beyond int rejects the line.
  if (!numero.empty() && SoDigitos(numero)) {
    long long v = 0;
    if (!plataforma::LerInteiro(numero, v) || v > std::numeric_limits<int>::max()) {
      r.Motivo = fmt::format("número \"{}\" fora do limite (colunas 64-84)", numero);
      return r;
    }
    l.Numero = static_cast<int>(v);
  }
  r.Linha = std::move(l);
  return r;
}

// True only when the address can be used without asking the user: one candidate, with text and
// both coordinates.
bool TRespostaGeocode::Unico() const {
  return !Falha && Candidatos.size() == 1 && !Candidatos[0].Texto.empty() && Candidatos[0].Longitude &&
         Candidatos[0].Latitude;
}

TRespostaGeocode LerRespostaGeocode(std::string_view resposta) {
  TRespostaGeocode r;
  std::string_view t = resposta;
  // The last character is a terminator and is dropped unread: "A;B;" becomes "A;B" and gives two
  // candidates.
  if (!t.empty()) t.remove_suffix(1);
  // The server's own failures come as "E:<message>."; the vendor's as " Error ".
  if (t.find(" Error ") != std::string_view::npos || plataforma::ComecaCom(t, "E:")) {
    r.Falha = true;
    return r;
  }
  std::vector<std::string_view> textos;
  for (auto p = t.find(';'); p != std::string_view::npos && p >= 1; p = t.find(';')) {
    textos.push_back(t.substr(0, p));
    t.remove_prefix(p + 1);
  }
  // The remainder is added even when empty, so an empty reply yields one candidate with no text,
  // which Unico refuses.
  textos.push_back(t);
  for (auto texto : textos) {
    TCandidatoGeocode c;
    c.Texto = std::string(texto);
    const auto f = plataforma::Dividir(texto, ',');
    // Missing fields read as empty, so a short candidate is kept, with its coordinates unset.
    auto campo = [&](size_t i) -> std::string { return i < f.size() ? f[i] : std::string(); };
    c.Descricao = campo(0) + ", " + campo(1) + " " + campo(5) + "-" + campo(6);
    c.Longitude = LerDecimal(campo(2));
    c.Latitude = LerDecimal(campo(3));
    r.Candidatos.push_back(std::move(c));
  }
  return r;
}

// Reports only the first problem found, entry flags before exit flags. Duplicates in both groups
// are checked before gaps in either. Values of zero or less are empty slots, and positions are
// reported from 1.
TProblemaFlags VerificarFlags(const TSlotsFlags& entrada, const TSlotsFlags& saida) {
  static constexpr std::pair<int, int> kPares[] = {{0, 1}, {0, 2}, {1, 2}};
  TProblemaFlags p;
  for (bool ehEntrada : {true, false}) {
    const auto& g = ehEntrada ? entrada : saida;
    for (auto [a, b] : kPares) {
      if (g[a] > 0 && g[b] > 0 && g[a] == g[b]) {
        p.Problema = TProblemaFlags::Tipo::Duplicado;
        p.Entrada = ehEntrada;
        p.Primeira = a + 1;
        p.Segunda = b + 1;
        p.Mensagem = fmt::format("Flags de {} {:02d}ª e {:02d}ª estão duplicados", ehEntrada ? "Entrada" : "Saida",
                                 a + 1, b + 1);
        return p;
      }
    }
  }
  for (bool ehEntrada : {true, false}) {
    const auto& g = ehEntrada ? entrada : saida;
    for (int i = 1; i < 3; ++i) {
      // For {5, 0, 7} the third slot is filled after an empty one, so Primeira is 3.
      if (g[i] > 0 && g[i - 1] <= 0) {
        p.Problema = TProblemaFlags::Tipo::Buraco;
        p.Entrada = ehEntrada;
        p.Primeira = i + 1;
        p.Mensagem = "Existem buracos entre as ordens dos scripts.\rDeseja que o sistema ajuste automaticamente?";
        return p;
      }
    }
  }
  return p;
}

// Keeps the order while dropping empty slots: {5, 0, 7} becomes {5, 7}, which closes the gap.
std::vector<int64_t> FlagsPreenchidas(const TSlotsFlags& slots) {
  std::vector<int64_t> r;
  for (auto v : slots)
    if (v > 0) r.push_back(v);
  return r;
}

// Blank fields add no condition, so blank input everywhere returns an empty list. The code must
// match exactly, while the other fields match by containment.
std::vector<tabelas::CondicaoWhere> CondicoesBuscaLocalizacao(std::string_view codigo, std::string_view descricao,
                                                              std::string_view contato, std::string_view telefone) {
  using tabelas::OperadorWhere;
  std::vector<tabelas::CondicaoWhere> r;
  if (auto c = plataforma::Aparar(codigo); !c.empty()) r.push_back({"CODIGOSISTEMA", OperadorWhere::Igual, c});
  if (auto d = plataforma::Aparar(descricao); !d.empty())
    r.push_back({"DESCRICAO", OperadorWhere::Contem, plataforma::MaiusculasPt(d)});
  if (auto c = plataforma::Aparar(contato); !c.empty())
    r.push_back({"CONTATO", OperadorWhere::Contem, plataforma::MaiusculasPt(c)});
  // The phone's mask leaves "(  )     " in an untouched edit: that is no condition.
  if (std::string(telefone).find_first_not_of("() ") != std::string::npos)
    r.push_back({"TELEFONE", OperadorWhere::Contem, std::string(telefone)});
  return r;
}

// Each separator comes with its part, so a null part leaves none behind: "Rua A", "10", null,
// "Santos", "SP" gives "Rua A, 10 Santos - SP".
std::string EnderecoCompleto(const std::optional<std::string>& endereco, const std::optional<std::string>& numero,
                             const std::optional<std::string>& bairro, const std::optional<std::string>& cidade,
                             const std::optional<std::string>& uf) {
  std::string r = endereco.value_or("");
  if (numero) r += ", " + *numero;
  if (bairro) r += " " + *bairro;
  if (cidade) r += " " + *cidade;
  if (uf) r += " - " + *uf;
  return r;
}

}  // namespace cliente
