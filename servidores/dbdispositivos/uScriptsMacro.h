#pragma once
// The script of a macro function, as the macro answers worker runs it while it stores an answer.
// A script is split into pieces at ";" (outside quoted text); a piece may open a sector
// (INICIA_SETOR(key, type): the piece is a query whose first row names the sector) or run a
// statement when the driver chose an option (COMANDO(option, statement)).
//
// What a terminal sends (typed values of MACRO(...), the client code, the session, the vehicle
// identifier) never becomes SQL text: each becomes a named parameter bound by value. A sector
// query runs only as one SELECT and an option statement only as one INSERT, UPDATE or DELETE;
// anything else is refused with EConvertError (and the caller logs it and stores the answer).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plataforma/bd/banco.h"

namespace dbd {

struct TParametroScript {
  std::string Nome;
  std::string Texto;
  std::optional<int64_t> Numero;  // set: bound as a number, else as text
};

// The values a script may name with CAMPO_FIXO(...).
struct TValoresFixosScript {
  std::string CodigoCliente;         // CAMPO_FIXO(CODIGO_CLIENTE), text
  int64_t CodigoMacro = 0;           // CAMPO_FIXO(CODIGO_MACRO): the repository row being stored
  std::string Sessao;                // CAMPO_FIXO(SESSAO), trimmed, text
  int32_t CodigoVeiculo = 0;         // CAMPO_FIXO(CODIGO_VEICULO)
  std::string IdentificadorVeiculo;  // CAMPO_FIXO(IDENTIFICADOR_VEICULO), text
};

// The typed value of a field named in MACRO(...) (its description, blanks removed).
using TValorCampoScript = std::function<std::string(const std::string&)>;

// The pieces of a function script, in order, blank pieces left out.
std::vector<std::string> SepararPecasScript(const std::string& script);

// A sector query made ready: the SQL, its parameters, and the names the key and type columns are
// read back by (the second one with "1" added when both are the same name).
struct TSetorScript {
  std::string Sql;
  std::vector<TParametroScript> Parametros;
  std::string ColunaSetor, ColunaTipo;
};
bool PecaIniciaSetor(const std::string& peca);
// Raises EConvertError when the piece has no INICIA_SETOR(a, b) or is not one SELECT.
TSetorScript MontarSetorScript(const std::string& peca, const TValorCampoScript& valorCampo,
                               const TValoresFixosScript& fixos);

// An option statement made ready.
struct TComandoScript {
  std::string Opcao;  // the option's name as written
  std::string Sql;
  std::vector<TParametroScript> Parametros;
};
bool PecaComando(const std::string& peca);
// Raises EConvertError when the piece is not COMANDO(option, statement) with one INSERT, UPDATE
// or DELETE.
TComandoScript MontarComandoScript(const std::string& peca, const TValorCampoScript& valorCampo,
                                   const TValoresFixosScript& fixos);

// A script asks for dynamic tables.
bool ScriptTabelasDinamicas(const std::string& script);

// Binds the parameters on a prepared statement.
void VincularParametros(plataforma::bd::TComando& q, const std::vector<TParametroScript>& parametros);

// The index of the field read back by `nome`: "X" is the first field named X, "X1" the second
// when X is there twice; -1 when none.
int IndiceColunaScript(const plataforma::bd::TComando& q, const std::string& nome);

}  // namespace dbd
