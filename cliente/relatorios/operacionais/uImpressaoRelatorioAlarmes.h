#pragma once
// The alarm report's printout: the built rows copied into the template's two tables (entities,
// and their detail rows kept for printing, with the print-time totals over exactly those rows)
// and the template "pprRelatorioReferencia" bound to them with its handlers. Preview, printer,
// PDF and spreadsheets are the report engine's.
#include <QByteArray>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cliente/relatorios/operacionais/uMontagemRelatorioAlarmes.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {
class TRelatorioBandas;
}

namespace cliente::relalarmes {

// The report kind: by vehicle, by driver, by one of the two groupings, or through a link.
enum class TTipoImpressao { Veiculo, Motorista, Grupo1, Grupo2, Vinculacao };

struct TOpcoesImpressao {
  TTipoImpressao Tipo = TTipoImpressao::Veiculo;
  std::string DescricaoAgrupamento1, DescricaoAgrupamento2;  // the operation's grouping names
  std::string Pai, Filho;                                    // the link's tables
  TFiltroImpressao Filtro;
  // "Imprimir Selecionado": only this entity's rows print; the others keep their headers.
  std::optional<int32_t> SomenteEntidade;
  std::optional<QByteArray> Logo;
  std::string NomeDocumento;
  // A report of one visit day: the operation of each operation's first visit period (by the
  // operation's code; none: empty), shown after the period's end as "[OPERAÇÃO - <operation>]".
  std::optional<std::map<int32_t, std::string>> OperacoesPeriodoVisita;
};

// The title by kind: "ALARMES POR VEÍCULO", "ALARMES POR MOTORISTA", "ALARMES POR <GROUPING>",
// "ALARMES POR VINCULAÇÃO - <parent> x <child>".
std::string TituloRelatorio(const TOpcoesImpressao& o);

class TImpressaoAlarmes {
public:
  TImpressaoAlarmes(const TRelatorioAlarmesMontado& m, TOpcoesImpressao opcoes);
  ~TImpressaoAlarmes();
  // Whether any row prints ("Não há dados disponíveis para impressão" otherwise).
  bool TemDados() const;
  TRelatorioBandas& Relatorio() { return *relatorio_; }
  tabelas::Tabela& Veiculos() { return cdsVeiculo_; }
  tabelas::Tabela& Referencias() { return cdsReferencia_; }

private:
  TOpcoesImpressao opcoes_;
  bool distanciaIncompleta_ = false;
  bool mostrarNota_ = false;
  bool logoCarregado_ = false;
  tabelas::Tabela cdsVeiculo_, cdsReferencia_;
  std::unique_ptr<TRelatorioBandas> relatorio_;
};

}  // namespace cliente::relalarmes
