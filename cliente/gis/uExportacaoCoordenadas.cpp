#include "cliente/gis/uExportacaoCoordenadas.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>
#include <fstream>
#include <stdexcept>

#include "cliente/gis/uRegrasGis.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::gis {

namespace {

constexpr const char* kColunaAlteracao = "DATAHORA_ULTIMA_ALTERACAO";

std::optional<double> Numero(const tabelas::Valor& v) {
  if (v.Nulo()) return std::nullopt;
  try {
    return v.ComoDecimal();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// A column's value as the file writes it: integers in decimal, numbers with "." whatever the
// process's locale, the change time as dd/mm/yyyy and hh:nn:ss (no time at midnight).
std::string TextoColuna(const tabelas::Valor& v, const tabelas::DefCampo& campo) {
  if (v.Nulo()) return {};
  if (campo.Tipo == tabelas::TipoCampo::DataHora) {
    const double dt = v.ComoDecimal();
    const bool meiaNoite = std::fabs(dt - std::floor(dt)) * 86400.0 < 0.5;
    return plataforma::FormatarDataHora(meiaNoite ? "dd/mm/yyyy" : "dd/mm/yyyy hh:nn:ss", dt);
  }
  if (v.EInteiro()) return std::to_string(v.I());
  if (v.EDecimal()) return fmt::format("{}", v.D());
  return v.ComoTexto();
}

}  // namespace

std::vector<TCampoExportacao> CamposLayout(tabelas::Tabela& itens) {
  std::vector<TCampoExportacao> r;
  const auto inteiro = [&](const char* n) {
    const auto& v = itens.ValorCampo(n);
    return v.Nulo() ? 0 : static_cast<int>(v.ComoInteiro());
  };
  for (itens.Primeiro(); !itens.Eof(); itens.Proximo())
    r.push_back({.Codigo = inteiro("CODIGO"),
                 .Label = itens.ValorCampo("LABEL").ComoTexto(),
                 .NomeColuna = itens.ValorCampo("NOME_COLUNA").ComoTexto(),
                 .Fixo = itens.ValorCampo("FIXO").ComoTexto() == "T",
                 .Tamanho = inteiro("TAMANHO"),
                 .Ordem = inteiro("ORDEM"),
                 .Valor = itens.ValorCampo("VALOR").ComoTexto()});
  return r;
}

bool PeriodoExportacao::Contem(const std::optional<double>& alteracao) const {
  if (!Inicio && !Fim) return true;
  if (!alteracao) return false;
  if (Inicio && *alteracao < std::floor(*Inicio)) return false;
  if (Fim && *alteracao >= std::floor(*Fim) + 1) return false;
  return true;
}

namespace {

// A layout item resolved against the customer table once per run.
struct TItemResolvido {
  size_t Tamanho = 0;
  bool Fixo = false;
  std::string TextoFixo;  // Windows-1252, fitted
  int Indice = -1;
  int Coordenada = 0;  // 1 latitude, 2 longitude
};

std::vector<TItemResolvido> Resolver(const std::vector<TCampoExportacao>& layout, const tabelas::Tabela& clientes) {
  std::vector<TItemResolvido> r;
  for (const auto& c : layout) {
    TItemResolvido item;
    item.Tamanho = c.Tamanho > 0 ? static_cast<size_t>(c.Tamanho) : 0;
    if (c.Fixo) {
      item.Fixo = true;
      item.TextoFixo = AjustarTamanho(plataforma::Utf8ParaCp1252(c.Valor), item.Tamanho);
    } else {
      const std::string coluna = MaiusculasAZ(c.NomeColuna);
      item.Indice = clientes.IndiceCampo(coluna);
      if (item.Indice < 0) throw Exception(fmt::format("a coluna {} não existe nos clientes", c.NomeColuna));
      item.Coordenada = coluna == "LATITUDE" ? 1 : coluna == "LONGITUDE" ? 2 : 0;
    }
    r.push_back(std::move(item));
  }
  return r;
}

// `texto` fitted to `tamanho` columns (cut, or padded with blanks), appended without a copy of its own.
void AnexarAjustado(std::string& linha, std::string_view texto, size_t tamanho) {
  const size_t n = std::min(texto.size(), tamanho);
  linha.append(texto.data(), n);
  linha.append(tamanho - n, ' ');
}

// A UTF-8 text in Windows-1252, fitted. The columns a plain ASCII start fills are the same bytes in
// both, so the common all-ASCII value is copied as it stands; anything else goes through the converter.
void AnexarCp1252Ajustado(std::string& linha, std::string_view utf8, size_t tamanho) {
  const size_t limite = std::min(utf8.size(), tamanho);
  size_t ascii = 0;
  while (ascii < limite && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
  if (ascii == limite)
    AnexarAjustado(linha, utf8.substr(0, limite), tamanho);
  else
    AnexarAjustado(linha, plataforma::Utf8ParaCp1252(utf8), tamanho);
}

// The change time as TextoColuna writes it, digit by digit from the decoded parts (the general
// date formatter reads its pattern for every value, which costs more than the rest of a line).
void AnexarDataHora(std::string& linha, const tabelas::Valor& v, const tabelas::DefCampo& campo, size_t tamanho) {
  const double dt = v.ComoDecimal();
  const plataforma::PartesDataHora p = plataforma::Decodificar(dt);
  if (p.ano < 0 || p.ano > 9999) {
    AnexarAjustado(linha, TextoColuna(v, campo), tamanho);
    return;
  }
  const bool meiaNoite = std::fabs(dt - std::floor(dt)) * 86400.0 < 0.5;
  char b[19];
  const auto dois = [&](int pos, int x) {
    b[pos] = static_cast<char>('0' + x / 10 % 10);
    b[pos + 1] = static_cast<char>('0' + x % 10);
  };
  dois(0, p.dia);
  b[2] = '/';
  dois(3, p.mes);
  b[5] = '/';
  dois(6, p.ano / 100);
  dois(8, p.ano % 100);
  if (!meiaNoite) {
    b[10] = ' ';
    dois(11, p.hora);
    b[13] = ':';
    dois(14, p.minuto);
    b[16] = ':';
    dois(17, p.segundo);
  }
  AnexarAjustado(linha, std::string_view(b, meiaNoite ? 10 : 19), tamanho);
}

// One column's value as TextoColuna writes it, in Windows-1252, fitted.
void AnexarColuna(std::string& linha, const TItemResolvido& item, const tabelas::Valor& v,
                  const tabelas::DefCampo& campo) {
  if (v.Nulo()) {
    linha.append(item.Tamanho, ' ');
    return;
  }
  if (campo.Tipo == tabelas::TipoCampo::DataHora) {
    AnexarDataHora(linha, v, campo, item.Tamanho);
    return;
  }
  if (const int64_t* i = v.PI()) {
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, *i);
    AnexarAjustado(linha, std::string_view(b, static_cast<size_t>(r.ptr - b)), item.Tamanho);
    return;
  }
  if (const double* d = v.PD()) {
    fmt::memory_buffer b;
    fmt::format_to(std::back_inserter(b), "{}", *d);
    AnexarAjustado(linha, std::string_view(b.data(), b.size()), item.Tamanho);
    return;
  }
  if (const std::string* t = v.PT()) {
    AnexarCp1252Ajustado(linha, *t, item.Tamanho);
    return;
  }
  AnexarCp1252Ajustado(linha, TextoColuna(v, campo), item.Tamanho);
}

void AnexarLinha(std::string& linha, const std::vector<TItemResolvido>& itens, const tabelas::Tabela& clientes) {
  for (const auto& item : itens) {
    if (item.Fixo) {
      linha += item.TextoFixo;
      continue;
    }
    const auto& v = clientes.ValorCampo(item.Indice);
    if (item.Coordenada)
      AnexarAjustado(linha, TextoCoordenadaExportacao(Numero(v), item.Coordenada == 1), item.Tamanho);
    else
      AnexarColuna(linha, item, v, clientes.Campos()[static_cast<size_t>(item.Indice)]);
  }
}

std::string Linha(const std::vector<TItemResolvido>& itens, const tabelas::Tabela& clientes) {
  std::string linha;
  AnexarLinha(linha, itens, clientes);
  return linha;
}

}  // namespace

std::string LinhaExportacao(const std::vector<TCampoExportacao>& layout, const tabelas::Tabela& clientes) {
  return Linha(Resolver(layout, clientes), clientes);
}

ResultadoExportacao ExportarClientes(const std::vector<TCampoExportacao>& layout, tabelas::Tabela& clientes,
                                     const PeriodoExportacao& periodo, const std::filesystem::path& arquivo) {
  const int alteracao = clientes.IndiceCampo(kColunaAlteracao);
  const auto dentro = [&] {
    return periodo.Contem(alteracao < 0 ? std::nullopt : Numero(clientes.ValorCampo(alteracao)));
  };
  bool algum = false;
  for (clientes.Primeiro(); !clientes.Eof() && !algum; clientes.Proximo()) algum = dentro();
  if (!algum) return ResultadoExportacao::SemRegistros;
  std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
  if (!f) throw Exception("não foi possível criar o arquivo " + arquivo.string());
  // The stream's buffer reaches the file when it closes, also when a line raises: the lines
  // written so far stay without a flush per line.
  const auto itens = Resolver(layout, clientes);
  std::string linha;
  for (clientes.Primeiro(); !clientes.Eof(); clientes.Proximo()) {
    if (!dentro()) continue;
    linha.clear();
    AnexarLinha(linha, itens, clientes);
    linha += "\r\n";
    f.write(linha.data(), static_cast<std::streamsize>(linha.size()));
    if (!f) throw Exception("não foi possível gravar o arquivo " + arquivo.string());
  }
  f.flush();
  if (!f) throw Exception("não foi possível gravar o arquivo " + arquivo.string());
  return ResultadoExportacao::Exportado;
}

}  // namespace cliente::gis
