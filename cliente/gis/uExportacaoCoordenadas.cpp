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

std::string LinhaExportacao(const std::vector<TCampoExportacao>& layout, const tabelas::Tabela& clientes) {
  std::string linha;
  for (const auto& c : layout) {
    const size_t tamanho = c.Tamanho > 0 ? static_cast<size_t>(c.Tamanho) : 0;
    if (c.Fixo) {
      linha += AjustarTamanho(plataforma::Utf8ParaCp1252(c.Valor), tamanho);
      continue;
    }
    const std::string coluna = MaiusculasAZ(c.NomeColuna);
    const int i = clientes.IndiceCampo(coluna);
    if (i < 0) throw std::runtime_error(fmt::format("a coluna {} não existe nos clientes", c.NomeColuna));
    const auto& v = clientes.ValorCampo(i);
    std::string texto;
    if (coluna == "LATITUDE" || coluna == "LONGITUDE")
      texto = TextoCoordenadaExportacao(Numero(v), coluna == "LATITUDE");
    else
      texto = plataforma::Utf8ParaCp1252(TextoColuna(v, clientes.Campos()[static_cast<size_t>(i)]));
    linha += AjustarTamanho(texto, tamanho);
  }
  return linha;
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
  for (clientes.Primeiro(); !clientes.Eof(); clientes.Proximo()) {
    if (!dentro()) continue;
    f << LinhaExportacao(layout, clientes) << "\r\n";
    f.flush();
    if (!f) throw std::runtime_error("não foi possível gravar o arquivo " + arquivo.string());
  }
  return ResultadoExportacao::Exportado;
}

}  // namespace cliente::gis
