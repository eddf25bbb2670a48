#include "plataforma/base/formatos.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "plataforma/base/excecoes.h"

namespace plataforma {

const ConfiguracaoFormatos& FormatosPadrao() {
  static const ConfiguracaoFormatos f;
  return f;
}

namespace {

// |valor| rounded to `casas` decimals (a half away from zero) on its 15 significant digits, the
// precision the number carries: 2.675 is 2.68 and 59.6 with no decimals is 60.
struct Decimal {
  std::string inteiro;  // no leading zeros ("" for zero)
  std::string fracao;   // exactly `casas` digits
  bool Zero() const { return inteiro.empty() && fracao.find_first_not_of('0') == std::string::npos; }
};

Decimal Decompor(double valor, int casas) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(valor));
  std::string digitos(1, buf[0]);
  digitos.append(buf + 2, 14);
  const int expoente = std::atoi(std::strchr(buf, 'e') + 1);
  std::string s;
  int ponto = expoente + 1;  // digits before the decimal point
  if (ponto <= 0) {
    s = std::string(static_cast<size_t>(-ponto), '0') + digitos;
    ponto = 0;
  } else {
    s = digitos;
    if (static_cast<int>(s.size()) < ponto) s.append(static_cast<size_t>(ponto) - s.size(), '0');
  }
  const size_t manter = static_cast<size_t>(ponto + casas);
  if (s.size() > manter) {
    const bool sobe = s[manter] >= '5';
    s.resize(manter);
    if (sobe) {
      size_t i = manter;
      while (i > 0 && s[i - 1] == '9') s[--i] = '0';
      if (i == 0) {
        s.insert(s.begin(), '1');
        ++ponto;
      } else {
        ++s[i - 1];
      }
    }
  } else {
    s.append(manter - s.size(), '0');
  }
  Decimal d;
  d.inteiro = s.substr(0, static_cast<size_t>(ponto));
  d.fracao = s.substr(static_cast<size_t>(ponto));
  d.inteiro.erase(
      0, d.inteiro.find_first_not_of('0') == std::string::npos ? d.inteiro.size() : d.inteiro.find_first_not_of('0'));
  return d;
}

// The sections of a picture, split at the semicolons outside quotes.
std::vector<std::string_view> Secoes(std::string_view formato) {
  std::vector<std::string_view> secoes;
  size_t inicio = 0;
  char aspas = 0;
  for (size_t i = 0; i < formato.size(); ++i) {
    const char c = formato[i];
    if (aspas) {
      if (c == aspas) aspas = 0;
    } else if (c == '"' || c == '\'') {
      aspas = c;
    } else if (c == ';') {
      secoes.push_back(formato.substr(inicio, i - inicio));
      inicio = i + 1;
    }
  }
  secoes.push_back(formato.substr(inicio));
  return secoes;
}

// What a section asks of the number.
struct Mascara {
  int digitosInteiros = 0;  // placeholders before the decimal point
  int minimoInteiros = 0;   // from the first 0 on
  int digitosFracao = 0;    // placeholders after it
  int minimoFracao = 0;     // up to the last 0
  bool milhares = false;
};

Mascara Ler(std::string_view secao) {
  Mascara m;
  bool fracao = false;
  char aspas = 0;
  int primeiroZero = -1;
  for (const char c : secao) {
    if (aspas) {
      if (c == aspas) aspas = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      aspas = c;
    } else if (c == '.') {
      fracao = true;
    } else if (c == ',' && !fracao) {
      m.milhares = true;
    } else if (c == '0' || c == '#') {
      if (fracao) {
        ++m.digitosFracao;
        if (c == '0') m.minimoFracao = m.digitosFracao;
      } else {
        if (c == '0' && primeiroZero < 0) primeiroZero = m.digitosInteiros;
        ++m.digitosInteiros;
      }
    }
  }
  if (primeiroZero >= 0) m.minimoInteiros = m.digitosInteiros - primeiroZero;
  return m;
}

std::string Escrever(std::string_view secao, const Mascara& m, Decimal d, const ConfiguracaoFormatos& f) {
  std::string inteiro = d.inteiro;
  if (static_cast<int>(inteiro.size()) < m.minimoInteiros)
    inteiro.insert(0, static_cast<size_t>(m.minimoInteiros) - inteiro.size(), '0');
  std::string fracao = d.fracao;
  while (static_cast<int>(fracao.size()) > m.minimoFracao && fracao.back() == '0') fracao.pop_back();
  const int L = static_cast<int>(inteiro.size());
  std::string r;
  // The digit at `pos` places from the right of the integer part, then its thousands mark.
  auto digito = [&](int pos) {
    r += inteiro[static_cast<size_t>(L - 1 - pos)];
    if (m.milhares && pos > 0 && pos % 3 == 0) r += f.SeparadorMilhar;
  };
  auto excedentes = [&](int alem) {  // the digits no placeholder holds, before the first one
    for (int pos = L - 1; pos >= alem; --pos) digito(pos);
  };
  bool fracaoAberta = false;
  int i = 0, j = 0;  // integer and fraction placeholders written so far
  char aspas = 0;
  for (const char c : secao) {
    if (aspas) {
      if (c == aspas)
        aspas = 0;
      else
        r += c;
      continue;
    }
    if (c == '"' || c == '\'') {
      aspas = c;
    } else if (c == '.') {
      if (fracaoAberta) continue;  // only the first point is the decimal separator
      fracaoAberta = true;
      if (m.digitosInteiros == 0) excedentes(0);
      if (!fracao.empty()) r += f.SeparadorDecimal;
    } else if (c == ',') {
      // marks the grouping; writes nothing itself
    } else if (c == '0' || c == '#') {
      if (fracaoAberta) {
        if (j < static_cast<int>(fracao.size())) r += fracao[static_cast<size_t>(j)];
        ++j;
      } else {
        if (i == 0) excedentes(m.digitosInteiros);
        const int pos = m.digitosInteiros - 1 - i;
        if (pos < L) digito(pos);
        ++i;
      }
    } else {
      r += c;
    }
  }
  return r;
}

std::string Geral(double valor, const ConfiguracaoFormatos& f) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", valor);
  std::string r(buf);
  for (auto& c : r)
    if (c == '.') c = f.SeparadorDecimal;
  return r;
}

}  // namespace

std::string FormatFloat(std::string_view formato, double valor, const ConfiguracaoFormatos& f) {
  if (formato.empty() || !std::isfinite(valor)) return Geral(valor, f);
  const auto secoes = Secoes(formato);
  std::string_view secao = secoes[0];
  bool sinal = false;
  if (valor < 0 && secoes.size() >= 2 && !secoes[1].empty())
    secao = secoes[1];
  else if (valor < 0)
    sinal = true;
  Mascara m = Ler(secao);
  Decimal d = Decompor(valor, m.digitosFracao);
  if (d.Zero()) {
    sinal = false;
    if (secoes.size() >= 3 && !secoes[2].empty()) {
      secao = secoes[2];
      m = Ler(secao);
      d = Decompor(0, m.digitosFracao);
    }
  }
  return (sinal ? "-" : "") + Escrever(secao, m, d, f);
}

// ---- dates and times ------------------------------------------------------------------------

namespace {

constexpr const char* kDiasCurtos[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
constexpr const char* kDiasLongos[] = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                       "quinta-feira", "sexta-feira",   "sábado"};
constexpr const char* kMesesCurtos[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                        "jul", "ago", "set", "out", "nov", "dez"};
constexpr const char* kMesesLongos[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                        "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};

void Numero(std::string& r, int v, int largura) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", largura, v);
  r += buf;
}

void Formatar(std::string& r, std::string_view formato, TDateTime valor, const PartesDataHora& p,
              const ConfiguracaoFormatos& f, int profundidade) {
  char ultima = 0;  // the last letter read: an m right after an h is minutes
  size_t i = 0;
  while (i < formato.size()) {
    const char c = formato[i];
    if (c == '"' || c == '\'') {
      const size_t fim = formato.find(c, i + 1);
      r.append(formato.substr(i + 1, (fim == std::string_view::npos ? formato.size() : fim) - i - 1));
      i = fim == std::string_view::npos ? formato.size() : fim + 1;
      continue;
    }
    const char letra = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t n = 1;
    while (i + n < formato.size() && std::tolower(static_cast<unsigned char>(formato[i + n])) == letra &&
           std::isalpha(static_cast<unsigned char>(letra)))
      ++n;
    const int k = static_cast<int>(n);
    switch (letra) {
      case 'd':
        if (k <= 2)
          Numero(r, p.dia, k);
        else if (k == 3)
          r += kDiasCurtos[DiaDaSemana(valor) - 1];
        else if (k == 4)
          r += kDiasLongos[DiaDaSemana(valor) - 1];
        else if (profundidade == 0)
          Formatar(r, f.DataCurta, valor, p, f, 1);
        break;
      case 'm':
        if (ultima == 'h' && k <= 2)
          Numero(r, p.minuto, k);
        else if (k <= 2)
          Numero(r, p.mes, k);
        else
          r += (k == 3 ? kMesesCurtos : kMesesLongos)[p.mes - 1];
        break;
      case 'y':
        if (k <= 2)
          Numero(r, p.ano % 100, 2);
        else
          Numero(r, p.ano, 4);
        break;
      case 'h': Numero(r, p.hora, std::min(k, 2)); break;
      case 'n': Numero(r, p.minuto, std::min(k, 2)); break;
      case 's': Numero(r, p.segundo, std::min(k, 2)); break;
      case 'z': Numero(r, p.milissegundo, k == 1 ? 1 : 3); break;
      case 't':
        if (profundidade == 0) Formatar(r, k == 1 ? std::string_view("hh:nn") : f.HoraLonga, valor, p, f, 1);
        break;
      case 'c':
        if (profundidade == 0) {
          Formatar(r, f.DataCurta, valor, p, f, 1);
          if (p.hora || p.minuto || p.segundo || p.milissegundo) {
            r += ' ';
            Formatar(r, f.HoraLonga, valor, p, f, 1);
          }
        }
        break;
      case '/': r.append(n, f.SeparadorData); break;
      case ':': r.append(n, f.SeparadorHora); break;
      default: r.append(formato.substr(i, n)); break;
    }
    if (std::isalpha(static_cast<unsigned char>(letra))) ultima = letra == 'm' && ultima == 'h' ? 'n' : letra;
    i += n;
  }
}

// Unsigned decimal digits from `i`; false when none.
bool LerInteiro(std::string_view t, size_t& i, int& v, int maximoDigitos = 9) {
  const size_t inicio = i;
  v = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && static_cast<int>(i - inicio) < maximoDigitos)
    v = v * 10 + (t[i++] - '0');
  return i > inicio;
}

}  // namespace

std::string FormatDateTime(std::string_view formato, TDateTime valor, const ConfiguracaoFormatos& f) {
  std::string r;
  const PartesDataHora p = Decodificar(valor);
  Formatar(r, formato.empty() ? std::string_view("c") : formato, valor, p, f, 0);
  return r;
}

TDateTime StrToDateTime(std::string_view texto, const ConfiguracaoFormatos& f) {
  const std::string original(texto);
  auto erro = [&]() -> EConvertError { return EConvertError("'" + original + "' não é uma data e hora válida"); };
  while (!texto.empty() && std::isspace(static_cast<unsigned char>(texto.front()))) texto.remove_prefix(1);
  while (!texto.empty() && std::isspace(static_cast<unsigned char>(texto.back()))) texto.remove_suffix(1);
  size_t i = 0;
  TDateTime data = 0;
  const bool temData = texto.find(f.SeparadorData) != std::string_view::npos;
  if (temData) {
    // The order of day, month and year as the short date writes them.
    std::string ordem;
    for (const char c : f.DataCurta) {
      const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if ((l == 'd' || l == 'm' || l == 'y') && ordem.find(l) == std::string::npos) ordem += l;
    }
    if (ordem.size() != 3) ordem = "dmy";
    int partes[3] = {};
    int digitosAno = 0;
    for (int k = 0; k < 3; ++k) {
      if (k > 0) {
        if (i >= texto.size() || texto[i] != f.SeparadorData) throw erro();
        ++i;
      }
      const size_t antes = i;
      if (!LerInteiro(texto, i, partes[k], 4)) throw erro();
      if (ordem[static_cast<size_t>(k)] == 'y') digitosAno = static_cast<int>(i - antes);
    }
    int dia = 0, mes = 0, ano = 0;
    for (int k = 0; k < 3; ++k)
      (ordem[static_cast<size_t>(k)] == 'd' ? dia : ordem[static_cast<size_t>(k)] == 'm' ? mes : ano) = partes[k];
    if (digitosAno <= 2) ano += ano < 50 ? 2000 : 1900;
    if (!DataValida(ano, mes, dia)) throw erro();
    data = CodificarData(ano, mes, dia);
    if (i < texto.size()) {
      if (!std::isspace(static_cast<unsigned char>(texto[i]))) throw erro();
      while (i < texto.size() && std::isspace(static_cast<unsigned char>(texto[i]))) ++i;
    }
  }
  if (i >= texto.size()) {
    if (!temData) throw erro();
    return data;
  }
  int hora = 0, minuto = 0, segundo = 0, ms = 0;
  if (!LerInteiro(texto, i, hora, 2) || i >= texto.size() || texto[i] != f.SeparadorHora) throw erro();
  ++i;
  if (!LerInteiro(texto, i, minuto, 2)) throw erro();
  if (i < texto.size() && texto[i] == f.SeparadorHora) {
    ++i;
    if (!LerInteiro(texto, i, segundo, 2)) throw erro();
    if (i < texto.size() && (texto[i] == '.' || texto[i] == f.SeparadorDecimal)) {
      ++i;
      if (!LerInteiro(texto, i, ms, 3)) throw erro();
    }
  }
  if (i != texto.size() || hora > 23 || minuto > 59 || segundo > 59) throw erro();
  const TDateTime tempo = CodificarHora(hora, minuto, segundo, ms);
  return data + tempo;
}

int64_t Round(double valor) {
  double inteiro = std::floor(valor);
  const double resto = valor - inteiro;
  if (resto > 0.5 || (resto == 0.5 && std::fmod(inteiro, 2.0) != 0)) inteiro += 1;
  return static_cast<int64_t>(inteiro);
}

double RoundTo(double valor, int digito) {
  const double fator = std::pow(10.0, digito);
  return static_cast<double>(Round(valor / fator)) * fator;
}

}  // namespace plataforma
