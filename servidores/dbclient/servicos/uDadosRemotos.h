#pragma once
// The database service's remote tables: the twelve data-access operations that ServidorDB
// inherits (plataforma/tabelas/SERVIDOR.md gives their wire form), the business processors
// that write the tables' changes, the search words of ParamConsultas and the query console.
#include <map>
#include <string>
#include <string_view>

#include "plataforma/remoto/servidor.h"
#include "plataforma/tabelas/servidor_motor.h"
#include "servidores/dbclient/servicos/uObservadorAberturas.h"

namespace dbclient {

class TdmPrincipal;
class TPoolConexoes;

struct TOpcoesDadosRemotos {
  // The company whose administrators may use the query console ([ConsultaSQL] EmpresaOperadora).
  int EmpresaOperadora = 1;
  // Rows the query console answers at most ([ConsultaSQL] LimiteLinhas).
  size_t LimiteLinhasConsulta = 10000;
};

// Plugs the data-access operations into the remote-call server (they answer for ServidorDB,
// and on their own read-only catalogues for ServidorRelatorio and ServidorAlarme; only a logged
// session).
void RegistrarDadosRemotos(remoto::Servidor& servidor, TdmPrincipal& dm, TOpcoesDadosRemotos opcoes);
// The same with the options of the program's settings.
void RegistrarDadosRemotos(remoto::Servidor& servidor, TdmPrincipal& dm);

// ParamConsultas: keeps the search words of one table for the session ("Filtro" + table);
// false (nothing kept) when the session is not logged in.
bool ParamConsultas(TdmPrincipal& dm, remoto::Sessao* sessao, const std::string& LogicalName,
                    const std::string& Palavra);

// The processors of the updatable tables, for the calling session.
std::map<std::string, tabelas::Processador, std::less<>> ProcessadoresServidorDB(TdmPrincipal& dm);

// A password as USUARIOS.SENHA stores it: pbkdf2_sha256$<iterations>$<salt>$<hash>, random
// 16-byte salt, Base64 with padding.
std::string HashSenha(std::string_view senha, uint32_t iteracoes = 210000);

// The role the query console runs under: it reads no password column, runs no procedure and
// draws no generator (bd/900_direitos.sql).
inline constexpr const char* kRoleConsultaSql = "CONSULTA_SQL";

// Runs a query console text (already checked to be one SELECT) on a connection of its own to the
// pool's database, under kRoleConsultaSql, in a read-only transaction: at most `limite` rows,
// every column as text; a text naming a password column is refused before it runs.
tabelas::Pacote ExecutarConsultaSql(TPoolConexoes& pool, const std::string& sql, size_t limite);

// The query console's text is one SELECT statement: after blanks and comments the word SELECT,
// and no ";" outside quotes and comments.
bool ConsultaUnicoSelect(std::string_view sql);

}  // namespace dbclient
