#pragma once
// The field storage of a first-generation macro (a keypad answer of a macro set): after the macro
// is in MCR_FUNCOES, its field values are spread into the customer tables its function's
// parameters name (one row per table, hung on CODIGOFUNCAO), values flagged for the ERP go to
// EXPORTA_MACROS_DATASUL, a field's valid value leads to its sub-fields and to a sector status,
// key fields and three customer rules start sectors, and one collection event per table row is
// gathered for the processing server.
//
// Table and column names come from the configuration (EMPRESAS_ALIASTABELAS,
// OPERACOESMACROS_PARAMETROS.CAMPOTABELA); they are looked up in the schema catalogue
// (RDB$RELATION_FIELDS) and written quoted, as the catalogue spells them. A name the schema does
// not have refuses that table's row (logged); the macro stays stored. Values are always bound.
//
// Parameter types: "INTEGER" and "DECIMAL" values are bound as received (the column converts
// them), "VARCHAR" as plain text. Any other type stores NULL in its column, with a line in the
// worker's log naming the parameter and its type: a value the storage cannot type is not
// guessed into the customer's table.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/DBDispositivos_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/bd/banco.h"

namespace dbd {

// One macro to store, with what its download knows.
struct TMacroArmazenar {
  const DBDispositivos_Intf::TMacros_Funcoes* Macro = nullptr;
  int32_t CodigoFuncao = 0;      // OPERACOESMACROS_FUNCOES.CODIGO
  int64_t CodigoMcrFuncoes = 0;  // the MCR_FUNCOES key of the macro
  int32_t CodigoMacro = 0;       // the macro set (OPERACOESMACROS.CODIGO)
  int32_t CodigoVeiculo = 0;
  int32_t CodigoDispositivo = 0;
  std::string IdentificadorVeiculo;
  std::string NumeroSerie;
};

class TArmazenarCamposMacro {
public:
  TArmazenarCamposMacro(TNorvaleLogger& log, TNorvaleLogger& logPrincipal) : log_(log), logPrincipal_(logPrincipal) {}

  // Reports a sector with status `status` (vehicle, device, status, latitude, longitude, time,
  // GMT time, serial, control, vehicle identifier, description, type).
  std::function<void(int32_t, int32_t, int32_t, int32_t, int32_t, TDateTime, TDateTime, const std::string&,
                     const std::string&, const std::string&, const std::string&, const std::string&)>
      InformarSetor;

  // Clears the captures of one download (all but "CD RESIDUO", which lives for the cycle).
  void NovaBaixa();
  // Clears every capture (start of a cycle).
  void NovoCiclo();

  // Stores the macro's fields on `t`. Events of the table rows written are appended to
  // `eventos`. Called for every field group: `aoCampo` (the vehicle's packet and time follow the
  // macro). Raises for what ends the download cycle (a parameter whose position has no field, a
  // failing customer-rule sector start, a failing ERP export); a failing customer-table row or
  // valid-value lookup is logged and the macro goes on.
  void Armazenar(plataforma::bd::TTransacao& t, const TMacroArmazenar& m,
                 TipoGeoReferenciamento_Intf::ListaNotificacaoColetor& eventos, const std::function<void()>& aoCampo);

  // The schema's own spelling of a table and its columns; none when the table or a column is not
  // in the catalogue. Kept per table for the worker's life.
  std::optional<std::string> NomeTabelaEsquema(plataforma::bd::TTransacao& t, const std::string& tabela);
  std::optional<std::string> NomeColunaEsquema(plataforma::bd::TTransacao& t, const std::string& tabela,
                                               const std::string& coluna);

private:
  struct TParametro {
    int32_t Codigo = 0;
    std::string Tabela, Campo, Tipo, ChaveEstrangeira, EnviarDatasul, Apelido, Descricao;
    bool Chave = false;
    bool Inserido = false;
  };
  std::vector<TParametro> Parametros(plataforma::bd::TTransacao& t, const TMacroArmazenar& m,
                                     std::optional<int32_t> valorValido);
  // A table's row: its columns (in the order taken), each parameter's type and the value as
  // received.
  struct TGrupoCampos {
    DBDispositivos_Intf::ListaSTR_BD Colunas;
    std::vector<std::string> Tipos, Valores;
    std::string Tabela, Apelido;
  };
  // The group of `params[i]`: it and every later unmarked parameter of the same table, each with
  // the field at its own place (ERP export, key flag, captures, mark). `subGrupo`: only the
  // first row's "CD SETOR" is captured.
  void AgruparGrupo(plataforma::bd::TTransacao& t, const TMacroArmazenar& m, std::vector<TParametro>& params, size_t i,
                    const DBDispositivos_Intf::ListaCampos& campos, bool subGrupo, TGrupoCampos& g);
  // Writes the group's row and follows its columns (key sectors, the event, valid values);
  // false when the row was refused or failed (logged with its stage).
  bool InserirGrupo(plataforma::bd::TTransacao& t, const TMacroArmazenar& m,
                    TipoGeoReferenciamento_Intf::TNotificacaoColetor& evento,
                    const DBDispositivos_Intf::ListaCampos& campos, const TGrupoCampos& g);
  void ProcurarValorValido(plataforma::bd::TTransacao& t, const TMacroArmazenar& m,
                           TipoGeoReferenciamento_Intf::TNotificacaoColetor& evento, int32_t codigoParametro,
                           const DBDispositivos_Intf::TMacros_Campos& campo);
  void IniciarSetor(plataforma::bd::TTransacao& t, const TMacroArmazenar& m, const std::string& controle,
                    const std::optional<std::string>& setor, const std::optional<std::string>& tipo,
                    bool comIdentificador);
  void VerificarSetoresClientes(plataforma::bd::TTransacao& t, const TMacroArmazenar& m);
  void Capturar(const std::string& descricao, const std::string& valor, bool somenteSetor);
  void Log(const std::string& texto, TLogLevel nivel = stDebug);

  TNorvaleLogger& log_;
  TNorvaleLogger& logPrincipal_;
  std::map<std::string, std::string> capturas_;  // "CD SETOR", "CD REGIONAL", ...
  std::map<std::string, std::string> tabelasEsquema_;
  std::map<std::string, std::map<std::string, std::string>> colunasEsquema_;  // by schema table
};

// The value text of a parameter type: "INTEGER" and "DECIMAL" as received, "VARCHAR" as a quoted
// SQL literal with inner quotes doubled (the form the ERP export keeps), any other type empty.
std::string TextoValorParametro(const std::string& tipo, const std::string& valor);

}  // namespace dbd
