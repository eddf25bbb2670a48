#pragma once
// What a table asks of the side that holds its data (the application server through the remote
// adapter, or anything else that can answer): open a named table with parameters and where
// conditions, and apply the changes of one or more tables in one step. The packet format that
// carries these over the wire is in pacote.h (FORMATO.md).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plataforma/tabelas/valor.h"

namespace tabelas {

// A condition the server puts in the table's statement, its value always bound.
enum class OperadorWhere : uint8_t { Igual = 1, Diferente = 2, Contem = 3, ComecaCom = 4 };

struct CondicaoWhere {
  std::string Campo;  // a field of the table, or "alias.column"
  OperadorWhere Operador = OperadorWhere::Igual;
  Valor Conteudo;
};

struct Parametro {
  std::string Nome;
  Valor Conteudo;
};

struct PedidoAbertura {
  std::string Tabela;
  std::vector<Parametro> Parametros;
  std::vector<CondicaoWhere> Condicoes;  // joined by AND
  std::vector<std::string> Detalhes;     // detail tables wanted in the same answer
};

// A table's fields and rows (each row one value per field, in the fields' order).
struct Pacote {
  std::string Nome;
  std::vector<DefCampo> Campos;
  std::vector<std::vector<Valor>> Linhas;
};

enum class TipoAlteracao : uint8_t { Insercao = 1, Alteracao = 2, Exclusao = 3 };

struct LinhaDelta {
  int64_t Id = 0;  // the row's mark on the sending side; the answer names rows by it
  TipoAlteracao Tipo = TipoAlteracao::Insercao;
  std::vector<Valor> Antigos;  // updates and deletes: the values as read
  std::vector<Valor> Novos;    // inserts and updates: the values to write
};

// The pending changes of one table: only fields that are written back (not calculated, not
// display-only).
struct Delta {
  std::string Nome;
  std::vector<DefCampo> Campos;
  std::vector<LinhaDelta> Linhas;
  // A detail names its master (a delta earlier in the same call) and the link: a link field
  // holding a temporary key (negative) of a row inserted in the master takes the key the
  // source gave that row.
  std::string Mestre;
  std::vector<std::string> CamposMestre, CamposDetalhe;
};

// The rows as the server left them after an apply (inserted and updated rows, read again):
// the client takes their values, server keys included.
struct RespostaTabela {
  std::string Nome;
  std::vector<std::string> Campos;
  std::vector<std::pair<int64_t, std::vector<Valor>>> Linhas;
};

class FonteDados {
public:
  virtual ~FonteDados() = default;
  // The table first, then the details asked for (a detail may be missing from the answer).
  virtual std::vector<Pacote> Abrir(const PedidoAbertura& pedido) = 0;
  // Master first, details after; all or nothing. What it throws reaches the caller and the
  // tables keep their pending changes.
  virtual std::vector<RespostaTabela> Aplicar(const std::vector<Delta>& deltas) = 0;
};

}  // namespace tabelas
