#pragma once
// LeitorLogs' command files: each rebuilt row is one statement with its parameters set. It is
// rendered as SQL text into a ".sql" file (the artefact an operator can run by hand) and kept
// beside that line as the statement itself, so that applying the file from the program runs the
// prepared statement with bound parameters: SQL text built from values read in a device log is
// never run.
//
// Literals are rendered locale-free: numbers with ".", date-times "dd.mm.yyyy hh:nn:ss" (a time
// alone "hh:nn:ss", the zero date-time '00:00'), texts in single quotes with inner quotes
// doubled. Only date-time parameters are written as dates: a text that looks like one ("12/05")
// stays as it is.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "plataforma/bd/banco.h"

namespace leitorlogs {

struct TDataHoraSQL {
  double Valor = 0;
};
// A parameter's value: NULL, integer, real, text or date-time.
using TValorSQL = std::variant<std::monostate, int64_t, double, std::string, TDataHoraSQL>;

std::string LiteralSQL(const TValorSQL& valor);

// A statement being prepared: its SQL with :NAMED parameters, and the parameters in order.
class TComandoSQL {
public:
  // A procedure call "EXECUTE PROCEDURE NOME" with the parameters given in order.
  static TComandoSQL Procedimento(const std::string& nome, const std::vector<std::string>& parametros);
  // An upsert into a table with these columns and a MATCHING clause ("%s" after its first
  // character stands for every column).
  static TComandoSQL Upsert(const std::string& tabela, const std::vector<std::string>& colunas,
                            const std::string& matching);

  void Set(const std::string& nome, TValorSQL v);  // raises for a name the statement does not have
  void Limpar();                                   // every parameter NULL

  const std::string& Sql() const { return fSql; }
  // The statement as text, every parameter a literal.
  std::string Renderizar() const;
  const std::vector<std::pair<std::string, TValorSQL>>& Parametros() const { return fParametros; }
  bool EhProcedimento() const { return fProcedimento; }

private:
  std::string fSql, fNome, fMatching;
  bool fProcedimento = false;
  std::vector<std::pair<std::string, TValorSQL>> fParametros;
};

// One entry of a command list: a comment line ("--...") or a statement and its text.
struct TEntradaComando {
  std::string Texto;
  std::shared_ptr<const TComandoSQL> Comando;  // none for a comment
};

class TListaComandos {
public:
  // GerarComandoSQL: the statement's text, then a separator line.
  void Gerar(const TComandoSQL& comando);
  void Comentario(const std::string& texto) { fEntradas.push_back({texto, nullptr}); }
  const std::vector<TEntradaComando>& Entradas() const { return fEntradas; }
  bool Vazia() const { return fEntradas.empty(); }
  void Limpar() { fEntradas.clear(); }

private:
  std::vector<TEntradaComando> fEntradas;
};

// "<pasta>/<nome>_<serial>_<yymmdd>_<hhnn>.sql" of the given time.
std::filesystem::path NomeArquivoComandos(const std::filesystem::path& pasta, const std::string& nome,
                                          const std::string& serial, double agora);

// Writes the list (one entry a line, Windows-1252, CRLF); returns the file, or nothing when the
// list is empty. A file of that name is replaced.
std::optional<std::filesystem::path> GravarArquivoComandos(const TListaComandos& lista,
                                                           const std::filesystem::path& pasta, const std::string& nome,
                                                           const std::string& serial, double agora);

// Runs every statement of the list as its prepared statement with bound parameters, in the
// given transaction, then commits it; a failure rolls it back (the file is applied whole or not
// at all) and raises. Returns the rows inserted or updated.
uint64_t SalvarEmBanco(const TListaComandos& lista, plataforma::bd::TTransacao& transacao);

// Binds a statement's values to its prepared form (same parameter names).
void Vincular(const TComandoSQL& comando, plataforma::bd::TComando& preparado);

}  // namespace leitorlogs
