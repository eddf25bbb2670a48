#pragma once
// The result of one query of a "GerarQrysEnvioMacros" batch travels as the XML data packet of an
// in-memory dataset: its columns (METADATA/FIELDS) and its rows (ROWDATA/ROW, one attribute
// per non-null value). A query without rows still yields a packet with all its columns, so the
// requester can open it as an empty table.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "contrato/DBDispositivos_Intf.h"

namespace DBDispositivos_Intf {

enum class TipoColunaPacote {
  Inteiro,    // "i4"
  Inteiro64,  // "i8"
  Real,       // "r8"
  Texto,      // "string", with WIDTH
  Memo,       // "bin.hex", SUBTYPE "Text"
  DataHora,   // "dateTime"
  Data,       // "date"
  Hora,       // "time"
  Booleano    // "boolean"
};

struct ColunaPacote {
  std::string Nome;
  TipoColunaPacote Tipo = TipoColunaPacote::Texto;
  int Tamanho = 0;  // width of a Texto column
  bool operator==(const ColunaPacote&) const = default;
};

// A cell: null, an integer (Inteiro, Inteiro64), a double (Real; a TDateTime for DataHora,
// Data, Hora), a text (Texto, Memo) or a Boolean.
using ValorPacote = std::variant<std::monostate, int64_t, double, std::string, bool>;

class TPacoteDados {
public:
  void AdicionarColuna(std::string nome, TipoColunaPacote tipo, int tamanho = 0);
  // Values in column order; fails with EConvertError on a count or kind that does not fit.
  void AdicionarLinha(std::vector<ValorPacote> valores);

  const std::vector<ColunaPacote>& Colunas() const { return colunas_; }
  const std::vector<std::vector<ValorPacote>>& Linhas() const { return linhas_; }

  std::string ParaXML() const;
  // Fails with EConvertError on text that is not a data packet or a value its column cannot hold.
  static TPacoteDados DeXML(std::string_view xml);

  bool operator==(const TPacoteDados&) const = default;

private:
  std::vector<ColunaPacote> colunas_;
  std::vector<std::vector<ValorPacote>> linhas_;
};

// The batch answer entry for one query.
void PreencherResultadoQuery(TResultadoQuery& resultado, std::string_view nomeQuery, const TPacoteDados& pacote);

}  // namespace DBDispositivos_Intf
