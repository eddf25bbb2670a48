#pragma once
// Dynamic tables: lists of records (customers, points, itinerary stops) that the store builds
// from a macro answer, keeps in TABELAS_DINAMICAS / TABELAS_DINAMICAS_REGISTROS and sends to the
// keypad as one "TDI" device command, from which the driver later picks a record.
//
// For the macro answers worker, two calls, both on its thread and its transaction:
//
//   1. MontarTabelasDinamicas(scriptDaFuncao, contexto): when the function's script holds
//      "TABELAS_DINAMICAS(" or "TABELAS_DINAMICAS_ITINERARIOS(", builds (and stores) the tables of
//      the answer's tree version; a script with neither marker builds nothing (Marca() Nenhuma).
//   2. EnviarTabelasDinamicas(montadas, contexto): hands the text built to the command builder
//      as one "TDI" command (nothing when the builder does not run).
//
// The command text is lines "KEY=value", each ended by one carriage return and no line feed:
// every table's seven metadata lines first, then ten lines per record.
//
// Values a terminal sends (the typed fields of MACRO(...), the vehicle identifier, the date)
// reach the scripts as bound parameters, never as SQL text; a script runs only as one SELECT.
// A script that breaks this, or any failure while building, is logged (worker log and vehicle
// log) and leaves that table unbuilt; the answer goes on.
#include <functional>
#include <string>
#include <vector>

#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/Mobile_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/bd/banco.h"

namespace dbd {

// What the dynamic tables of one answer need from the answer being stored.
struct TContextoTabelaDinamica {
  plataforma::bd::TBancoDados* Banco = nullptr;     // the worker's connection
  plataforma::bd::TTransacao* Transacao = nullptr;  // the answer's transaction (records, queries)
  const Mobile_Intf::TMobile* Resposta = nullptr;   // the answer (tree version, CRC, fields, session)
  // The vehicle of the answer.
  int32_t CodigoVeiculo = 0;
  int32_t CodigoDispositivo = 0;
  std::string IdentificadorVeiculo;
  TDateTime DataHoraBaixaHistorico = 0;
  int32_t CgVeiculoCrc = -1;
  int32_t CodigoGrupoCgVeiculo = 0;
  // The answer's device-type identifier and tunnel, for the command.
  std::string Dispositivo;
  std::string TunelOrigem;
  TNorvaleLogger* Log = nullptr;         // the worker's log
  TNorvaleLogger* LogVeiculo = nullptr;  // the vehicle's log (may be none)
  // Now, in the server's local time (generation and activation times, today's date).
  TDateTime Agora = 0;
};

enum class TMarcaTabelaDinamica { Nenhuma, Tabelas, Itinerarios };

// Which marker a function script holds ("TABELAS_DINAMICAS_ITINERARIOS(" wins when it has both).
TMarcaTabelaDinamica MarcaTabelaDinamica(const std::string& scriptFuncao);

// What was built for one answer.
struct TTabelasDinamicasMontadas {
  TMarcaTabelaDinamica Marca = TMarcaTabelaDinamica::Nenhuma;
  std::string MetaDados;  // the metadata lines of every table built
  std::string Registros;  // the record lines
  int QuantidadeRegistros = 0;
  std::vector<int32_t> Tabelas;  // TABELAS_DINAMICAS keys made (itineraries: the ones sent)
  bool Vazio() const { return QuantidadeRegistros == 0; }
  std::string Texto() const { return MetaDados + Registros; }
};

TTabelasDinamicasMontadas MontarTabelasDinamicas(const std::string& scriptFuncao, TContextoTabelaDinamica& c);

// One "TDI" command ("Envio Tabelas Dinamicas", technology "10") with the text built; false when
// the command builder does not run.
bool EnviarTabelasDinamicas(const TTabelasDinamicasMontadas& m, const TContextoTabelaDinamica& c);

// A field answered in a dynamic-table column carries the code of the record picked: its return
// value (when the record has one) is what is stored, and the record is linked to the stored
// answer `codigoRepositorio` (TABELAS_DINAMICAS_MACROS). `valor` unchanged when the field is not a
// dynamic-table column of the tree version or the code names no record. True when it was one.
bool ResolverCampoTabelaDinamica(plataforma::bd::TTransacao& t, const Mobile_Intf::TMobile& resposta,
                                 const std::string& idCampo, std::string& valor, int64_t codigoRepositorio);

// ---- pieces, for the tests -----------------------------------------------------------------

// "KEY=value" + CR.
std::string LinhaTabelaDinamica(const std::string& chave, const std::string& valor);

// The text a masked edit shows for `valor` under the edit mask `mascara` ("mask;save
// literals;blank"): value characters fill the mask's places in order ('0' '9' '#' digits, 'L' 'l'
// letters, 'A' 'a' letters or digits, 'C' 'c' any), literals are shown where the mask has them
// (taken from the value too when the mask saves them), '>' '<' change letter case, '\' makes the
// next character literal; an empty place, or a character its place does not take, shows a blank.
// An empty mask shows the value as it is.
std::string FormatarMascara(const std::string& mascara, const std::string& valor);

// The layout of a dynamic-table script: TABELA_DINAMICA(p, f, lat, lon, ret, x)[(name, size,
// mask), ...] between SELECT and FROM.
struct TMascaraTabelaDinamica {
  std::string Nome;
  int TamanhoMaximo = 0;
  std::string Mascara;
};
struct TLayoutTabelaDinamica {
  std::string CodigoPai, CodigoFilho, Latitude, Longitude, Retorno, Extra;
  bool RetornoPK = false;  // ret is PK(column): the record's new key is what the device returns
  std::vector<TMascaraTabelaDinamica> Mascaras;
  std::string Sql;  // the script with the select list " distinct I.*, TCC.* "
};
// Raises EConvertError when the layout cannot be read.
TLayoutTabelaDinamica LerLayoutTabelaDinamica(const std::string& script);

// One vertical row of a dynamic-table query.
struct TLinhaVertical {
  int64_t Codigo = 0;
  int32_t Grupo = 0, Campo = 0;
  std::string Valor, Descricao;
};
// The groups in the order their records are written: the first row's group, then, after each
// group, the group of the last row left; stops at group 0.
std::vector<int32_t> OrdemGrupos(const std::vector<TLinhaVertical>& linhas);

}  // namespace dbd
