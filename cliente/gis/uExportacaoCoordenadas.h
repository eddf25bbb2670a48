#pragma once
// The customer coordinate export run without its screen: the layout's items, the period a
// customer's last change must fall in, and the fixed-width text file written from the customer
// table ("ExportaClientes.Campos"): one line per customer, the items in order, Windows-1252
// bytes without a BOM, lines ending CR LF.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tabelas {
class Tabela;
}

namespace cliente::gis {

// One item of a stored layout: a fixed value or a customer column, at its width.
struct TCampoExportacao {
  int Codigo = 0;
  std::string Label, NomeColuna;
  bool Fixo = false;
  int Tamanho = 0, Ordem = 0;
  std::string Valor;
};

// The layout's items as "ExportaClientes.Itens" holds them, in the table's order.
std::vector<TCampoExportacao> CamposLayout(tabelas::Tabela& itens);

// The period: a start date (taken from 00:00:00) and an end date (up to 23:59:59), each may be
// absent. With a side set, a customer without a last-change time is left out.
struct PeriodoExportacao {
  std::optional<double> Inicio, Fim;  // dates (days), the time part ignored
  bool Contem(const std::optional<double>& alteracao) const;
};

// The line of the table's current customer, in Windows-1252 and without its line end. A column
// the table lacks raises std::runtime_error.
std::string LinhaExportacao(const std::vector<TCampoExportacao>& layout, const tabelas::Tabela& clientes);

enum class ResultadoExportacao { Exportado, SemRegistros };
// Writes every customer of the open table inside the period. No customer: no file. A failure
// (a missing column, the file) raises, and the lines written so far stay in the file.
ResultadoExportacao ExportarClientes(const std::vector<TCampoExportacao>& layout, tabelas::Tabela& clientes,
                                     const PeriodoExportacao& periodo, const std::filesystem::path& arquivo);

// The message the run ends with, for a result or a failure.
inline constexpr const char* kExportacaoSucesso = "Coordenadas de clientes exportadas com sucesso";
inline constexpr const char* kExportacaoSemRegistros = "Não há registros para exportar";
inline constexpr const char* kExportacaoErro = "Houve erro na exportação das coordenadas";

}  // namespace cliente::gis
