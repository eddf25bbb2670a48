#pragma once
// Answers the store gives to other servers rather than storing unit data. Each answerer lives
// for one message, on the dispatcher's thread, with a connection and a transaction of its own.
//
// "GerarQrysEnvioMacros": the keypad server asks for the rows of the macro tree it sends to a
// keypad. The store runs only its own four statements, chosen by the request's name; the
// request's SQL text must be the one the store keeps for that name (blanks aside), and only the
// parameters that statement has are taken, bound as values. A request with any other name, text
// or parameter runs nothing: one line in the main log, no answer.
//
// "InformarDadosMobile": one filled form of a mobile terminal, stored when its packet number
// continues the terminal's sequence. The form, its fields, the terminal's packet number and the
// collection notices are one transaction: a field that does not read as its type stores nothing
// and sends no notice. Two packets of one terminal are handled one after the other.
//
// "IdentificaVeiculoMobile": which vehicle a tracking unit of a mobile terminal belongs to.
// "ZerarPacoteMobile": the mobile terminal's packet count starts again (its next packet is 1),
// under the same per-terminal turn as its forms. "getDadosMensagem": what a travel-plan command
// carries and how much of it the unit has answered.
#include <memory>
#include <string>
#include <vector>

#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/DBDispositivos_Intf.h"
#include "contrato/DBDispositivos_Intf/PacoteDados.h"
#include "contrato/Mobile_Intf.h"
#include "servidores/dbdispositivos/FuncoesComunsDB.h"

namespace dbd {

// One statement the keypad server may ask for by name.
struct TConsultaEnvioMacros {
  enum class TipoParametro { Inteiro, Texto };
  struct Parametro {
    std::string Nome;
    TipoParametro Tipo;
  };
  std::string Nome;  // the request's NomeTabela
  std::string Sql;
  std::vector<Parametro> Parametros;
  std::vector<DBDispositivos_Intf::ColunaPacote> Colunas;  // the result's columns, in order
};

// The four statements, in the order the keypad server sends them.
const std::vector<TConsultaEnvioMacros>& ConsultasEnvioMacros();

// Blanks (spaces, tabs, line ends) collapsed to one space and trimmed: the form in which a
// request's SQL text is compared with the store's own.
std::string NormalizarSql(std::string_view sql);

class TProcessarRequisicaoServidores {
public:
  TProcessarRequisicaoServidores(const TConfigBanco& banco, TNorvaleLogger& logPrincipal);
  ~TProcessarRequisicaoServidores();
  TProcessarRequisicaoServidores(const TProcessarRequisicaoServidores&) = delete;
  TProcessarRequisicaoServidores& operator=(const TProcessarRequisicaoServidores&) = delete;

  // One result per query, in order. None when the request was refused (logged); an empty list
  // when running the store's statements failed (logged).
  std::unique_ptr<DBDispositivos_Intf::ListaResultadoQuery> GerarQuerys(
      const DBDispositivos_Intf::ListaParametrosQuery& consultas);

  // The CRC of the macro tree in force for a version: 0 when none, the first one's negated when
  // two or more operations have one in force (logged as critical).
  int32_t ChecarCRCMacro(const std::string& versao);
  // Stores the packet; false when it was refused or failed (logged). `dados` gets the mobile
  // device code and the repository code. A database out of reach is raised (after the log and the
  // rollback): the caller has the packet come again.
  bool InformarDadosMobile(Mobile_Intf::TMobile& dados, const std::string& tecnologia, bool tipoBaixa);
  // The vehicle of the not removed link of the unit `numeroSerie` whose device type and
  // technology have these identifiers; empty texts when none (or on a failure, logged).
  std::unique_ptr<DBDispositivos_Intf::TDadosVeiculoQuorel> IdentificaVeiculoMobile(
      const std::string& numeroSerieMobile, const std::string& numeroSerie, const std::string& identificadorDispositivo,
      const std::string& identificadorTecnologia);
  // The command's travel-plan text and the length, in characters, of what the unit has answered
  // to it so far (0 when nothing). On a failure (logged) the record as far as it was filled.
  std::unique_ptr<DBDispositivos_Intf::TDadosMensagem> DadosMensagem(int64_t codigoComandoDispositivo);
  // Sets the packet count of the mobile terminal `numeroSerie` (of the technology whose
  // identifier is `tecnologia`) to 0; false when the terminal has no macro row or on a failure
  // (both logged).
  bool ZerarPacoteMobile(const std::string& numeroSerie, const std::string& tecnologia);

private:
  const TConfigBanco& configBanco_;
  TNorvaleLogger& log_;
};

}  // namespace dbd
