#include "cliente/gis/uExportacaoCoordenadas.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "cliente/gis/uRegrasGis.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/base/datahora.h"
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
      if (item.Indice < 0) throw std::runtime_error(fmt::format("a coluna {} não existe nos clientes", c.NomeColuna));
      item.Coordenada = coluna == "LATITUDE" ? 1 : coluna == "LONGITUDE" ? 2 : 0;
    }
    r.push_back(std::move(item));
  }
  return r;
}

std::string Linha(const std::vector<TItemResolvido>& itens, const tabelas::Tabela& clientes) {
  std::string linha;
  for (const auto& item : itens) {
    if (item.Fixo) {
      linha += item.TextoFixo;
      continue;
    }
    const auto& v = clientes.ValorCampo(item.Indice);
    const std::string texto =
        item.Coordenada
            ? TextoCoordenadaExportacao(Numero(v), item.Coordenada == 1)
            : plataforma::Utf8ParaCp1252(TextoColuna(v, clientes.Campos()[static_cast<size_t>(item.Indice)]));
    linha += AjustarTamanho(texto, item.Tamanho);
  }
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
  if (!f) throw std::runtime_error("não foi possível criar o arquivo " + arquivo.string());
  // The stream's buffer reaches the file when it closes, also when a line raises: the lines
  // written so far stay without a flush per line.
  const auto itens = Resolver(layout, clientes);
  for (clientes.Primeiro(); !clientes.Eof(); clientes.Proximo()) {
    if (!dentro()) continue;
    f << Linha(itens, clientes) << "\r\n";
    if (!f) throw std::runtime_error("não foi possível gravar o arquivo " + arquivo.string());
  }
  f.flush();
  if (!f) throw std::runtime_error("não foi possível gravar o arquivo " + arquivo.string());
  return ResultadoExportacao::Exportado;
}

}  // namespace cliente::gis
