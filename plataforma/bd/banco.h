#pragma once
// Thin layer over the Firebird OO API: a connection, transactions with the programs' options,
// and prepared statements with :NAMED parameters and fields read by name.
//
// Ownership: the caller owns every object; a TTransacao must outlive the TComando objects made
// on it, and a TBancoDados the transactions. Each object belongs to one thread at a time.
// Text is UTF-8 in both directions (the connection character set is always UTF8).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/parametros_sql.h"
#include "plataforma/bd/texto_conexao.h"

namespace Firebird {
class IAttachment;
class ITransaction;
class IStatement;
class IResultSet;
class IMessageMetadata;
class IStatus;
}  // namespace Firebird

namespace plataforma::bd {

// A database error: Firebird's own formatted message, its SQLCODE and the first GDS code.
class EBancoDados : public Exception {
public:
  explicit EBancoDados(const std::string& mensagem, int codigoSql = 0, long codigoGds = 0)
      : Exception(mensagem), codigoSql_(codigoSql), codigoGds_(codigoGds) {
    if (codigoGds) codigosGds_.push_back(codigoGds);
  }
  // Every GDS code of the status vector, the first one first.
  EBancoDados(const std::string& mensagem, int codigoSql, std::vector<long> codigosGds)
      : Exception(mensagem),
        codigoSql_(codigoSql),
        codigoGds_(codigosGds.empty() ? 0 : codigosGds.front()),
        codigosGds_(std::move(codigosGds)) {}
  const char* ClassName() const noexcept override { return "EBancoDados"; }
  int CodigoSql() const noexcept { return codigoSql_; }
  long CodigoGds() const noexcept { return codigoGds_; }
  const std::vector<long>& CodigosGds() const noexcept { return codigosGds_; }
  // Another transaction holds the row (lock conflict, update conflict or deadlock).
  bool ConflitoBloqueio() const noexcept;
  // The attachment is gone or the database cannot be reached (see ErroDeConexao, reconexao.h).
  bool ConexaoPerdida() const noexcept;

private:
  int codigoSql_;
  long codigoGds_;
  std::vector<long> codigosGds_;
};

struct ParametrosConexao {
  // "/abs/path.fdb" opens the file in this process (embedded engine only);
  // "host:/path" or "host/port:/path" goes through a server.
  std::string Banco;
  std::string Usuario = "SYSDBA";
  std::string Senha;  // never logged, never part of an error message
  std::string Role;   // empty: none
  int TempoLimiteConexaoSeg = 10;
};

// Parameters from a ".con" text; `role` is used when the text asks for one.
ParametrosConexao ParametrosDeTextoConexao(const DadosTextoConexao& dados, std::string_view role = kRolePadrao);
// True when the database name means embedded access (no "host:" in front).
bool BancoEmbarcado(std::string_view banco);

class TTransacao;

class TBancoDados {
public:
  explicit TBancoDados(const ParametrosConexao& parametros);  // connects or throws EBancoDados
  ~TBancoDados();
  TBancoDados(const TBancoDados&) = delete;
  TBancoDados& operator=(const TBancoDados&) = delete;

  const std::string& Banco() const { return banco_; }
  bool Embarcado() const { return BancoEmbarcado(banco_); }
  // Next value of a generator: SELECT GEN_ID(nome, incremento). The name must be a plain
  // identifier (letters, digits, "_", "$"); anything else is refused before it reaches SQL.
  int64_t ProximoValorGerador(TTransacao& transacao, std::string_view nome, int64_t incremento = 1);
  // Runs a statement without parameters or result (DDL of the program's own).
  void ExecutarDireto(TTransacao& transacao, std::string_view sql);

  Firebird::IAttachment* Anexo() const { return anexo_; }

private:
  std::string banco_;
  Firebird::IAttachment* anexo_ = nullptr;
};

struct OpcoesTransacao {
  bool SomenteLeitura = false;
  bool Esperar = false;            // false: no wait (the programs' default)
  int TempoLimiteBloqueioSeg = 0;  // with Esperar: seconds to wait for a lock; 0 waits without limit
  // read committed + record version always: the programs read what others committed.
};

class TTransacao {
public:
  explicit TTransacao(TBancoDados& banco, const OpcoesTransacao& opcoes = {});  // started
  ~TTransacao();                                                                // rolls back when still active
  TTransacao(const TTransacao&) = delete;
  TTransacao& operator=(const TTransacao&) = delete;

  void Iniciar();  // again, after Commit or Rollback
  void Commit();
  void CommitRetaining();
  void Rollback();
  bool Ativa() const { return tra_ != nullptr; }

  TBancoDados& Banco() const { return banco_; }
  Firebird::ITransaction* Handle() const;  // throws when not active

private:
  TBancoDados& banco_;
  std::vector<unsigned char> tpb_;  // built once from the options
  Firebird::ITransaction* tra_ = nullptr;
};

// A parameter resolved once by name; setting through it costs no name lookup.
struct TParametro {
  uint16_t Indice = 0;
};

class TComando;

// One field of the current row. Numeric conversions follow the column's scale
// (NUMERIC(15,2) 12.34 reads as 12.34 double, 12 integer). CHAR values lose their trailing pad
// blanks (VARCHAR values are kept as stored). A NULL reads as 0, "" or 0.0.
class TCampo {
public:
  bool IsNull() const;
  int32_t AsInteger() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  std::string AsString() const;  // text, text BLOB, numbers and dates as text
  TDateTime AsDateTime() const;  // TIMESTAMP, DATE (time 0) or TIME (date 0)
  std::string Nome() const;

private:
  friend class TComando;
  TCampo(const TComando& c, unsigned i) : c_(&c), i_(i) {}
  const TComando* c_;
  unsigned i_;
};

class TComando {
public:
  TComando(TTransacao& transacao, std::string_view sql);  // prepares
  ~TComando();
  TComando(const TComando&) = delete;
  TComando& operator=(const TComando&) = delete;

  // Parameters. Names are case-insensitive; a name written twice is set at both places.
  TParametro Parametro(std::string_view nome) const;  // throws when the statement has no such name
  size_t QuantidadeParametros() const { return params_.size(); }
  void SetInteger(TParametro p, int32_t v);
  void SetInt64(TParametro p, int64_t v);
  void SetDouble(TParametro p, double v);
  void SetString(TParametro p, std::string_view v);  // also fills text BLOB parameters
  void SetDateTime(TParametro p, TDateTime v);
  void SetNull(TParametro p);
  void SetInteger(std::string_view nome, int32_t v) { SetInteger(Parametro(nome), v); }
  void SetInt64(std::string_view nome, int64_t v) { SetInt64(Parametro(nome), v); }
  void SetDouble(std::string_view nome, double v) { SetDouble(Parametro(nome), v); }
  void SetString(std::string_view nome, std::string_view v) { SetString(Parametro(nome), v); }
  void SetDateTime(std::string_view nome, TDateTime v) { SetDateTime(Parametro(nome), v); }
  void SetNull(std::string_view nome) { SetNull(Parametro(nome)); }
  void LimparParametros();  // every parameter NULL

  // Runs the statement in its transaction. A statement with a cursor (SELECT, selectable
  // procedures, EXECUTE BLOCK with SUSPEND) is opened: read its rows with Proximo(). A statement
  // returning one row (EXECUTE PROCEDURE with outputs, INSERT ... RETURNING) has it ready at once.
  void Executar();
  // Runs a statement that gives exactly one row (a singleton SELECT, an EXECUTE BLOCK that
  // suspends once) and has it ready for Proximo(): one round trip to a server, where opening a
  // cursor and fetching take two. More than one row is an error.
  void ExecutarLinhaUnica();
  bool Proximo();             // the next row; false after the last one (the cursor is then closed)
  void Fechar();              // closes an open cursor
  uint64_t LinhasAfetadas();  // rows inserted, updated or deleted by the last Executar

  unsigned QuantidadeCampos() const { return static_cast<unsigned>(campos_.size()); }
  int IndiceCampo(std::string_view nome) const;  // -1 when there is none
  TCampo Campo(std::string_view nome) const;     // throws when there is none
  TCampo Campo(unsigned indice) const;

  const std::string& Sql() const { return sqlOriginal_; }

  // Where a value lives in a message buffer, from the statement's metadata.
  struct Posicao {
    unsigned Tipo = 0;  // SQL_* without the nullable bit
    int Escala = 0;
    int SubTipo = 0;
    unsigned Tamanho = 0;
    unsigned Deslocamento = 0;
    unsigned DeslocamentoNulo = 0;
    unsigned CharSet = 0;
    std::string Nome;  // fields only
  };

private:
  friend class TCampo;
  struct ParametroNomeado {
    std::string Nome;
    std::vector<uint16_t> Posicoes;
  };
  template <class Escritor>
  void ParaCada(TParametro p, Escritor&& escrever);
  void EscreverBlobsPendentes();
  void AntesDeExecutar();  // closes an open cursor, forgets the last row, writes pending blobs
  void Liberar() noexcept;
  const Posicao& CampoComLinha(unsigned i) const;
  std::string LerBlob(const unsigned char* id) const;

  TTransacao& tra_;
  std::string sqlOriginal_;
  Firebird::IStatus* status_ = nullptr;
  Firebird::IStatement* stmt_ = nullptr;
  Firebird::IMessageMetadata* metaEntrada_ = nullptr;
  Firebird::IMessageMetadata* metaSaida_ = nullptr;
  Firebird::IResultSet* cursor_ = nullptr;
  bool temCursor_ = false;
  bool temLinha_ = false;
  bool linhaPendente_ = false;
  std::vector<unsigned char> bufEntrada_;
  std::vector<unsigned char> bufSaida_;
  std::vector<Posicao> entradas_;
  std::vector<Posicao> campos_;
  std::vector<ParametroNomeado> params_;
  std::vector<std::string> blobsPendentes_;  // per input position: text for a BLOB parameter
  std::vector<uint16_t> posicoesBlob_;
  bool haBlobPendente_ = false;
};

// Formats an OO API status as EBancoDados (used by the layer and its benchmark).
[[noreturn]] void LancarErro(Firebird::IStatus* status, std::string_view contexto = {});

}  // namespace plataforma::bd
