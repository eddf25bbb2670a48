#pragma once
// Thin layer over unixODBC for the customers' own databases: a connection opened within a
// time-out, prepared statements with bound "?" parameters and a per-statement time-out, and the
// columns of each fetched row read by name.
//
// Ownership: the caller owns every object; a TConexaoOdbc must outlive the TComandoOdbc objects
// made on it. Each object belongs to one thread at a time. Text is UTF-8 as the driver gives it.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"

namespace plataforma::odbc {

// An error of the driver manager or of the driver: its diagnostics, the SQLSTATE first.
NORVALE_EXCECAO(EOdbc, Exception);

// Where the data source is and who logs in. `FonteDados` is a DSN name or a DSN-less
// connection text ("DRIVER=FreeTDS;SERVER=...;PORT=..."); the user and password are appended
// in braces, so neither can add attributes of its own (one holding "}" is refused). The password is
// never part of a message.
struct FonteOdbc {
  std::string FonteDados;
  std::string Usuario;
  std::string Senha;
  // Bounds the login and every statement.
  std::chrono::seconds TempoLimite{15};
};

// The data source as messages name it: the DSN, or the connection text without any password.
std::string DescricaoFonte(std::string_view fonteDados);

// Parameter values. A date goes as an SQL DATE, a moment as an SQL TIMESTAMP.
struct DataOdbc {
  TDateTime Valor;
};
struct DataHoraOdbc {
  TDateTime Valor;
};
using ValorOdbc = std::variant<std::monostate, long long, double, std::string, DataOdbc, DataHoraOdbc>;

class TConexaoOdbc {
public:
  // Connects or raises EOdbc naming the data source ("... não pôde ser alcançada ...").
  explicit TConexaoOdbc(const FonteOdbc& fonte);
  ~TConexaoOdbc();
  TConexaoOdbc(const TConexaoOdbc&) = delete;
  TConexaoOdbc& operator=(const TConexaoOdbc&) = delete;

  const std::string& Descricao() const { return descricao_; }
  std::chrono::seconds TempoLimite() const { return tempoLimite_; }

private:
  friend class TComandoOdbc;
  void* ambiente_ = nullptr;
  void* conexao_ = nullptr;
  std::string descricao_;
  std::string senha_;
  std::chrono::seconds tempoLimite_;
};

class TComandoOdbc {
public:
  // Prepares the statement; its "?" markers are numbered from 1.
  TComandoOdbc(TConexaoOdbc& conexao, const std::string& sql);
  ~TComandoOdbc();
  TComandoOdbc(const TComandoOdbc&) = delete;
  TComandoOdbc& operator=(const TComandoOdbc&) = delete;

  void Parametro(size_t numero, ValorOdbc valor);
  // Runs the statement with the bound values; rows are then read with Proximo().
  void Executar();
  // Fetches the next row; false after the last (and for a statement without result).
  bool Proximo();

  // The fetched row's columns, by name (case-insensitive). A null reads as empty / 0.
  bool Nulo(std::string_view coluna) const;
  std::string Texto(std::string_view coluna) const;
  long long Inteiro(std::string_view coluna) const;
  TDateTime DataHora(std::string_view coluna) const;

private:
  struct Celula {
    bool Nulo = true;
    std::string Texto;
    std::optional<TDateTime> Momento;
  };
  const Celula& CelulaDe(std::string_view coluna) const;
  void Verificar(short retorno, const char* passo);

  TConexaoOdbc& conexao_;
  void* comando_ = nullptr;
  std::vector<ValorOdbc> parametros_;
  std::vector<std::string> colunas_;
  std::vector<short> tipos_;
  std::vector<Celula> linha_;
  bool aberto_ = false;
};

}  // namespace plataforma::odbc
