#pragma once
// The server half of the remote tables: opens a catalogued table on a Firebird transaction
// (parameters bound, company and user forced from the session, where expressions built from
// checked field names with bound values at the statement's "{Where}" mark), applies deltas
// through business processors in the caller's transaction, and runs catalogued commands by
// name. SERVIDOR.md describes the behaviour.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/bd/banco.h"
#include "plataforma/tabelas/fonte.h"
#include "plataforma/tabelas/servidor_catalogo.h"

namespace tabelas {

// The access level of a caller whose session gives none: every level filter ("level not below
// the caller's") leaves it nothing.
inline constexpr int64_t kNivelSemAcesso = 2147483647;

// Who calls: company, user and access level come from the session, never from the request.
struct ContextoServidor {
  int64_t CodigoEmpresa = 0;
  int64_t CodigoUsuario = 0;
  // The user type's access level (0 the most privileged).
  int64_t NivelAcesso = kNivelSemAcesso;
  // A level-0 user of the operating company: the listings that span companies show him every
  // company's rows and everyone else only his own.
  bool AdministradorOperadora = false;
  std::string Sessao;  // the session's id, for messages
  // The search words kept for a table ("Filtro" + table name); empty: none.
  std::function<std::string(const std::string& tabela)> PalavrasBusca;
  // True when the caller's user type holds one of the functionalities (the rights map). Unset:
  // everything is allowed (the server's own operations).
  std::function<bool(const std::vector<std::string>& funcionalidades)> Permitido;
};

// One change as a processor's handlers see it: old and new values by field name; the new
// values may be changed before the write.
class Alteracao {
public:
  Alteracao(TipoAlteracao tipo, const DefDataset& ds, std::vector<DefCampo> campos)
      : Tipo(tipo), Dataset(ds), campos_(std::move(campos)) {}
  const TipoAlteracao Tipo;
  const DefDataset& Dataset;
  // EDatabaseError "Field 'X' not found" when the change does not carry the field.
  const Valor& Antigo(std::string_view campo) const;
  const Valor& Novo(std::string_view campo) const;
  void DefinirNovo(std::string_view campo, Valor v);
  bool TemCampo(std::string_view campo) const { return IndiceCampo(campos_, campo) >= 0; }

  const std::vector<DefCampo>& Campos() const { return campos_; }
  std::vector<Valor> Antigos, Novos;

private:
  int Indice(std::string_view campo) const;
  std::vector<DefCampo> campos_;
};

class MotorServidor;

// How the changes of one remote table are written. Inserts and updates are generated from the
// dataset's target table; a delete runs the named command (almost always a soft delete) with
// OLD_<field> parameters; without one, a delete fails.
struct Processador {
  std::string Nome;
  bool Insere = true, Altera = true;
  std::string ComandoExclusao;
  std::function<void(MotorServidor&, Alteracao&)> Antes, Depois;
};

class MotorServidor {
public:
  MotorServidor(const Catalogo& catalogo, plataforma::bd::TTransacao& transacao, ContextoServidor contexto);

  // The table asked for, then the details asked for that a relationship links to it.
  std::vector<Pacote> Abrir(const PedidoAbertura& pedido);
  // Every delta of one call in the caller's transaction (the caller commits or rolls back);
  // processors by dataset name. Answers the inserted and updated rows as the database holds them.
  std::vector<RespostaTabela> Aplicar(const std::vector<Delta>& deltas,
                                      const std::map<std::string, Processador, std::less<>>& processadores);
  // A catalogued command; doCliente: asked by a client (only commands marked for clients, and
  // under the rights map). Company, user and access level come from the session, as when a
  // table opens. Rows affected.
  uint64_t ExecutarComando(std::string_view nome, const std::vector<Parametro>& parametros, bool doCliente);

  const ContextoServidor& Contexto() const { return contexto_; }
  plataforma::bd::TTransacao& Transacao() { return transacao_; }
  const Catalogo& Cat() const { return catalogo_; }

private:
  const DefDataset& DatasetDe(std::string_view nome) const;
  void ExigirDireito(const std::vector<std::string>& funcionalidades, std::string_view nome) const;
  void ExigirConexao(const std::string& conexao, std::string_view nome) const;
  // The session's company, user and access level over whatever the request sent.
  void PreencherDaSessao(const std::vector<DefParametroCatalogo>& parametros, std::vector<Valor>& valores) const;

  const Catalogo& catalogo_;
  plataforma::bd::TTransacao& transacao_;
  ContextoServidor contexto_;
};

// ---- Pieces open to tests and to the service ----

struct WhereMontado {
  std::string Sql;                                     // "(...)" or the always-true condition
  std::vector<std::pair<std::string, Valor>> Valores;  // parameter name, value (already in the field's type)
};
// Conditions joined by AND (ou = false) or OR; every field checked against the dataset (a field
// name, or "alias.column" equal to a field's origin); values converted to the field's type and
// bound; LIKE values escaped so that the client's text is matched as typed.
WhereMontado MontarWhere(const DefDataset& ds, const std::vector<CondicaoWhere>& condicoes, bool ou);
// The search words of a session for a table turned into conditions (joined by OR).
std::vector<CondicaoWhere> CondicoesBusca(const DefDataset& ds, std::string_view palavras);
// Comma text: items separated by commas or blanks; a double-quoted item keeps them.
std::vector<std::string> SepararTextoVirgulas(std::string_view texto);
// The statement with its "{Where}" mark replaced (a statement without the mark is left as it is).
std::string InserirWhere(std::string_view sql, std::string_view where);
// Binds a value of the given type to a named parameter (null: NULL).
void Vincular(plataforma::bd::TComando& q, std::string_view nome, const Valor& v, TipoCampo tipo);
// Reads the current row's column as a value of the field's type.
Valor LerCampo(const plataforma::bd::TCampo& c, TipoCampo tipo);

// The connection of the system's Firebird database, the only one the engine serves.
inline constexpr const char* kConexaoPrincipal = "GPS";
// The equipment-log database, read only by the report service's own operation.
inline constexpr const char* kConexaoLogs = "CON_BDLOGS";
// The customer's driver-integration SQL Server: never reachable from this server.
inline constexpr const char* kConexaoSqlServerCliente = "SQLSERVER_FORTEZA";
inline constexpr const char* kWhereSempreVerdadeiro = "(1 = 1)";
// Longest text a where value may carry (characters of the bound VARCHAR).
inline constexpr size_t kTamanhoMaximoValorTexto = 8191;

}  // namespace tabelas
