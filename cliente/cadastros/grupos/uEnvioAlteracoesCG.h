#pragma once
// What the units learn when a control group or a device batch is saved: the group's member rows
// whose operation, alarm pattern, primary operation or macro changed, and the batch's devices
// whose serial changed. Both are read from the detail list's change log before the store (no
// server call) and sent only once the store went through, so a failed store sends nothing.
#include <functional>
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

namespace TipoGeoReferenciamento_Intf {
class ListaVeiculosAtualizarCG;
}

namespace cliente {

// One field of a pending change: its value as read and its value to be written. A field an edit
// left alone has both equal to the row's value; an inserted row has no old values, a deleted one
// no new ones.
struct TValoresAlteracao {
  tabelas::TipoAlteracao Tipo{};
  std::vector<std::string> Campos;
  std::vector<tabelas::Valor> Antigos, Novos;
  const tabelas::Valor& Antigo(std::string_view campo) const;
  const tabelas::Valor& Novo(std::string_view campo) const;
};
// Every pending change of the table, in log order, with the fields named.
std::vector<TValoresAlteracao> LerAlteracoes(tabelas::Tabela& t, const std::vector<std::string>& campos);

// A group member's change, as the save sends it.
struct TAlteracaoMembroGrupo {
  int32_t Veiculo = 0, Dispositivo = 0;
  std::string OperacoesNova, OperacoesAntiga, AlarmesNovo, AlarmesAntigo;
  int32_t PrimariaNova = 0, PrimariaAntiga = 0, MacroNova = 0, MacroAntiga = 0;
  TDateTime InicioNovo = 0, InicioAntigo = 0;
};
std::vector<TAlteracaoMembroGrupo> ColetarAlteracoesGrupo(tabelas::Tabela& veiculos);

// A batch device whose serial changed.
struct TAlteracaoSerie {
  std::string Antiga, Nova;
};
std::vector<TAlteracaoSerie> ColetarAlteracoesSeries(tabelas::Tabela& dispositivos);

// The seconds of a primary operation's start, which the units do not keep, set to zero.
TDateTime SemSegundos(TDateTime t);

// The server's side of the sends, through the data module by default.
struct TEnvioCG {
  std::function<void(int32_t veiculo, int32_t crc, const std::string& identificador)> AlterarCRC;
  std::function<bool(const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG&)> AtualizarVeiculos;
  std::function<void(int32_t, int32_t, int32_t, TDateTime, TDateTime, int32_t)> AtualizarOperacaoPrimaria;
  std::function<void(int32_t, int32_t)> AtualizarMacro;
  std::function<void(const std::string& contexto, const std::exception& e)> Logar;
  static TEnvioCG DoModulo();
};

// A new configuration version, from the one generator of the process (seeded once).
int32_t NovoCRC();

inline constexpr const char* kEnvioCGFalhou =
    "Não foi possível o envio da CG. O envio acontecerá no próximo recebimento de periódico de cada Veículo.";

}  // namespace cliente
