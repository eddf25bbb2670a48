#pragma once
// The fleet panel's counting apart from its widgets: the filter its four combos make, the four
// totals over the day's rows that are not finished, the date rule of the pushed sectors and the
// schedule row a started sector takes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/tabelas/tabela.h"

namespace cliente::rastreamento {

inline constexpr const char* kSituacaoExecutado = "EXECUTADO";

// The combos' filter: each combo that does not show "TODOS" (nullopt), in the order operation,
// agenda, shift, macro-sector, joined by " and "; texts quoted. All "TODOS": "".
std::string FiltroPainelFrotas(std::optional<int64_t> operacao, const std::optional<std::string>& agenda,
                               const std::optional<std::string>& turno, std::optional<int64_t> macroSetor);

struct TTotalPainel {
  int64_t Codigo = 0;
  int64_t CodigoOperacao = 0;
  std::string Descricao;
  int Total = 0;
};

// One of the four totals ('O' operation, 'S' status, 'P' sub-prefecture, 'G' control group) over
// the rows of `setores` that pass `filtro` and are not "EXECUTADO", in the order their keys are
// first met. The table's filter is off afterwards.
std::vector<TTotalPainel> CalcularTotaisPainel(tabelas::Tabela& setores, char tipo, const std::string& filtro);

// The four totals and the rows they count, in one walk over the table (what one pushed event
// recomputes).
struct TTotaisPainel {
  std::vector<TTotalPainel> Operacao, Status, SubPrefeitura, GrupoControle;
  int EmOperacao = 0;
};
TTotaisPainel CalcularQuatroTotais(tabelas::Tabela& setores, const std::string& filtro);

// The rows `CalcularTotaisPainel` counts (the panel's "Veículos em Operação").
int ContarEmOperacao(tabelas::Tabela& setores, const std::string& filtro);

// A pushed sector applies when its planned date is the panel's date; without a planned date (0),
// when today is the panel's date.
bool SetorNaDataDoPainel(double dataHoraPrevisto, double dataPainel, double hoje);

// Positions the reopened schedule on the row of the started sector and its vehicle, else on the
// sector's first row; false when the schedule has neither.
bool LocalizarSetorIniciado(tabelas::Tabela& programacao, int64_t codigoSetor, int64_t codigoVeiculo);

}  // namespace cliente::rastreamento
