/*
 * Runs SQL on a data source through the ODBC driver manager. A connection logs in with a text
 * built from the source and the credentials; a command borrows that connection, prepares its
 * statement once and can then be executed repeatedly with the parameter values it stores.
 * Executing records the names and types of the result's columns, and each fetch copies the whole
 * row into memory, from which the column reads are served. The checked calls on a statement go
 * through one method, which turns a failure's diagnostics into an EOdbc.
 */
#include "plataforma/odbc/odbc.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

namespace plataforma::odbc {

namespace {

// The casts are needed because tolower is undefined for negative values, which bytes above 127 are
// where char is signed.
bool IguaisSemCaixa(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Aparar(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// An attribute value in braces: a user or password holding ";" or "=" stays one value. A "}" inside
// is refused before it gets here.
std::string ValorEntreChaves(std::string_view v) { return "{" + std::string(v) + "}"; }

// ODBC does not allow "=" in a DSN name, so a single one is enough to tell the two forms apart.
bool EhTextoDeConexao(std::string_view fonte) { return fonte.find('=') != std::string_view::npos; }

// The diagnostics of a handle, "[SQLSTATE] message" each, with the password blotted out in case a
// driver echoes the connection text.
std::string Diagnosticos(SQLSMALLINT tipo, SQLHANDLE h, const std::string& senha, std::string* estado = nullptr) {
  std::string r;
  // A handle can hold several diagnostic records, numbered from 1; the loop ends when there is
  // none with the next number. Only the first SQLSTATE goes to estado, so later records do not
  // replace it.
  for (SQLSMALLINT i = 1;; ++i) {
    SQLCHAR sqlstate[6] = {};
    SQLINTEGER nativo = 0;
    SQLCHAR msg[1024] = {};
    SQLSMALLINT n = 0;
    const SQLRETURN rc = SQLGetDiagRec(tipo, h, i, sqlstate, &nativo, msg, sizeof msg, &n);
    if (!SQL_SUCCEEDED(rc)) break;
    if (estado && estado->empty()) *estado = reinterpret_cast<char*>(sqlstate);
    if (!r.empty()) r += "; ";
    r += fmt::format("[{}] {}", reinterpret_cast<char*>(sqlstate), reinterpret_cast<char*>(msg));
  }
  if (!senha.empty())
    for (size_t p; (p = r.find(senha)) != std::string::npos;) r.replace(p, senha.size(), "***");
  return r.empty() ? "sem diagnóstico do driver" : r;
}

// In ODBC, HYT00 means that a time-out expired and HYT01 that the connection time-out did.
bool EstadoDeTempoEsgotado(const std::string& estado) { return estado == "HYT00" || estado == "HYT01"; }

}  // namespace

// For "DRIVER=X; UID=a; PWD=b" the answer is "DRIVER=X;UID=a": blanks around each attribute go,
// and so does the password attribute.
std::string DescricaoFonte(std::string_view fonteDados) {
  if (!EhTextoDeConexao(fonteDados)) return std::string(Aparar(fonteDados));
  // Attribute by attribute; a password given inside the text itself is left out.
  std::string r;
  size_t i = 0;
  while (i < fonteDados.size()) {
    size_t fim = i;
    bool chaves = false;
    for (; fim < fonteDados.size(); ++fim) {
      const char c = fonteDados[fim];
      if (c == '{')
        chaves = true;
      else if (c == '}' && chaves) {
        // Inside braces a doubled "}" stands for one literal brace and does not end the value, so
        // "{a}};b}" stays one attribute although it holds a semicolon.
        if (fim + 1 < fonteDados.size() && fonteDados[fim + 1] == '}')
          ++fim;
        else
          chaves = false;
      } else if (c == ';' && !chaves)
        break;
    }
    const std::string_view atributo = Aparar(fonteDados.substr(i, fim - i));
    // Without an "=" find answers npos, and the whole attribute then counts as the name.
    const std::string_view nome = Aparar(atributo.substr(0, atributo.find('=')));
    if (!atributo.empty() && !IguaisSemCaixa(nome, "PWD") && !IguaisSemCaixa(nome, "PASSWORD")) {
      if (!r.empty()) r += ';';
      r += atributo;
    }
    i = fim + 1;
  }
  return r;
}

TConexaoOdbc::TConexaoOdbc(const FonteOdbc& fonte)
    : descricao_(DescricaoFonte(fonte.FonteDados)), senha_(fonte.Senha), tempoLimite_(fonte.TempoLimite) {
  // Only builds the exception; the call sites throw it. It can be used from the first line of the
  // body because the initializer list has already set the members it reads.
  const auto falha = [&](const std::string& motivo) {
    return EOdbc(fmt::format("Fonte de dados ODBC \"{}\" não pôde ser alcançada (tempo limite {} s): {}", descricao_,
                             tempoLimite_.count(), motivo));
  };
  if (Aparar(fonte.FonteDados).empty()) throw falha("nenhuma fonte de dados configurada");
  // Not every driver reads a doubled "}" inside braces (FreeTDS ends the value at the first one), so
  // a "}" could end the value early and let the rest through as attributes: refused, unnamed.
  for (const auto& [campo, valor] : {std::pair{"o usuário", &fonte.Usuario}, {"a senha", &fonte.Senha}})
    if (valor->find_first_of(std::string_view("}\0", 2)) != std::string::npos)
      throw falha(fmt::format("{} contém um caractere que o texto de conexão não transporta (\"}}\")", campo));
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &ambiente_)))
    throw falha("o gerenciador ODBC não criou um ambiente");
  // The driver manager refuses to allocate a connection handle until the environment has its ODBC
  // version, so this comes first. Version 3 also selects the SQLSTATEs that EstadoDeTempoEsgotado
  // compares.
  SQLSetEnvAttr(ambiente_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, ambiente_, &conexao_))) {
    const std::string d = Diagnosticos(SQL_HANDLE_ENV, ambiente_, senha_);
    // The destructor does not run when a constructor throws, so the environment is freed here,
    // after its diagnostics have been read.
    SQLFreeHandle(SQL_HANDLE_ENV, ambiente_);
    throw falha(d);
  }
  // ODBC takes 0 as "wait without limit", so the least value passed is 1 second. The number itself
  // travels in the pointer argument and is not an address.
  const auto segundos =
      reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(std::max<long long>(1, tempoLimite_.count())));
  // The login time-out has to be set before connecting to have an effect.
  SQLSetConnectAttr(conexao_, SQL_ATTR_LOGIN_TIMEOUT, segundos, 0);
  SQLSetConnectAttr(conexao_, SQL_ATTR_CONNECTION_TIMEOUT, segundos, 0);

  std::string texto(Aparar(fonte.FonteDados));
  if (!EhTextoDeConexao(texto)) {
    // Drivers look a DSN up by the text as given (braces and all), so it goes bare; the
    // characters ODBC forbids in DSN names would let it carry attributes and are refused.
    if (texto.find_first_of("[]{}(),;?*=!@\\") != std::string::npos)
      throw falha("nome de fonte de dados com caracteres que o ODBC não aceita em nomes");
    // From here on both forms of source are one connection text.
    texto = "DSN=" + texto;
  }
  while (!texto.empty() && texto.back() == ';') texto.pop_back();
  // Trailing semicolons are gone by now, so this separator leaves no empty attribute. Source
  // vendas with user ana gives "DSN=vendas;UID={ana}".
  if (!fonte.Usuario.empty()) texto += ";UID=" + ValorEntreChaves(fonte.Usuario);
  if (!fonte.Senha.empty()) texto += ";PWD=" + ValorEntreChaves(fonte.Senha);
  SQLCHAR saida[1024];
  SQLSMALLINT nSaida = 0;
  // With SQL_DRIVER_NOPROMPT the driver fails when something is missing from the text, instead of
  // opening a dialog to ask for it.
  const SQLRETURN rc =
      SQLDriverConnect(conexao_, nullptr, reinterpret_cast<SQLCHAR*>(texto.data()),
                       static_cast<SQLSMALLINT>(texto.size()), saida, sizeof saida, &nSaida, SQL_DRIVER_NOPROMPT);
  std::fill(texto.begin(), texto.end(), '\0');
  std::fill(std::begin(saida), std::end(saida), 0);
  if (!SQL_SUCCEEDED(rc)) {
    const std::string d = Diagnosticos(SQL_HANDLE_DBC, conexao_, senha_);
    // The diagnostics belong to the handle, so they are read before it is freed; the connection
    // handle then goes before the environment it was allocated from.
    SQLFreeHandle(SQL_HANDLE_DBC, conexao_);
    SQLFreeHandle(SQL_HANDLE_ENV, ambiente_);
    throw falha(d);
  }
}

TConexaoOdbc::~TConexaoOdbc() {
  // This order is required: a handle that is still connected cannot be freed, nor can an
  // environment that still has connections.
  SQLDisconnect(conexao_);
  SQLFreeHandle(SQL_HANDLE_DBC, conexao_);
  SQLFreeHandle(SQL_HANDLE_ENV, ambiente_);
}

TComandoOdbc::TComandoOdbc(TConexaoOdbc& conexao, const std::string& sql) : conexao_(conexao) {
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, conexao_.conexao_, &comando_)))
    throw EOdbc(
        fmt::format("{}: {}", conexao_.descricao_, Diagnosticos(SQL_HANDLE_DBC, conexao_.conexao_, conexao_.senha_)));
  // As with the login, 0 would mean no limit, hence the minimum of 1 second.
  SQLSetStmtAttr(
      comando_, SQL_ATTR_QUERY_TIMEOUT,
      reinterpret_cast<SQLPOINTER>(static_cast<uintptr_t>(std::max<long long>(1, conexao_.tempoLimite_.count()))), 0);
  // SQLPrepare takes a pointer to non-const text, so it gets a copy.
  std::string texto = sql;
  Verificar(SQLPrepare(comando_, reinterpret_cast<SQLCHAR*>(texto.data()), static_cast<SQLINTEGER>(texto.size())),
            "preparar");
}

TComandoOdbc::~TComandoOdbc() {
  // Closing when no cursor is open is an error in ODBC; aberto_ tells whether there is one.
  if (aberto_) SQLCloseCursor(comando_);
  SQLFreeHandle(SQL_HANDLE_STMT, comando_);
}

void TComandoOdbc::Verificar(short retorno, const char* passo) {
  // SQL_NO_DATA passes as success: in ODBC 3 an UPDATE or DELETE that touches no row answers it
  // from SQLExecute.
  if (SQL_SUCCEEDED(retorno) || retorno == SQL_NO_DATA) return;
  std::string estado;
  const std::string d = Diagnosticos(SQL_HANDLE_STMT, comando_, conexao_.senha_, &estado);
  if (EstadoDeTempoEsgotado(estado))
    throw EOdbc(fmt::format("{}: tempo limite de {} s esgotado ao {}: {}", conexao_.descricao_,
                            conexao_.tempoLimite_.count(), passo, d));
  throw EOdbc(fmt::format("{}: falha ao {}: {}", conexao_.descricao_, passo, d));
}

// Values are kept between runs, so a repeated Executar needs only those that change. Setting
// number 3 first leaves 1 and 2 as monostate, which is sent as NULL.
void TComandoOdbc::Parametro(size_t numero, ValorOdbc valor) {
  if (numero == 0) throw EOdbc("Parâmetros ODBC são numerados a partir de 1");
  if (parametros_.size() < numero) parametros_.resize(numero);
  parametros_[numero - 1] = std::move(valor);
}

void TComandoOdbc::Executar() {
  // A statement with an open cursor cannot be executed again, so rows still unread from the last
  // run are given up here.
  if (aberto_) {
    SQLCloseCursor(comando_);
    aberto_ = false;
  }
  // The bound buffers live until the statement has run; the bindings are dropped right after.
  const size_t n = parametros_.size();
  // Sized once and not resized afterwards: the driver keeps the addresses of these elements until
  // SQLExecute. For the fixed-size types the indicator stays 0, which just says that the value is
  // not null.
  std::vector<SQLLEN> indicadores(n);
  std::vector<SQL_DATE_STRUCT> datas(n);
  std::vector<SQL_TIMESTAMP_STRUCT> momentos(n);
  for (size_t i = 0; i < n; ++i) {
    const auto numero = static_cast<SQLUSMALLINT>(i + 1);
    auto& v = parametros_[i];
    SQLRETURN rc;
    if (auto* t = std::get_if<std::string>(&v)) {
      indicadores[i] = static_cast<SQLLEN>(t->size());
      // An empty string still declares a column size of 1, as some drivers refuse 0; the indicator
      // carries the true length.
      rc = SQLBindParameter(comando_, numero, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, std::max<size_t>(1, t->size()),
                            0, t->data(), static_cast<SQLLEN>(t->size()), &indicadores[i]);
    } else if (auto* l = std::get_if<long long>(&v)) {
      rc = SQLBindParameter(comando_, numero, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, l, 0, &indicadores[i]);
    } else if (auto* d = std::get_if<double>(&v)) {
      rc = SQLBindParameter(comando_, numero, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, d, 0, &indicadores[i]);
    } else if (auto* dt = std::get_if<DataOdbc>(&v)) {
      const auto p = Decodificar(dt->Valor);
      // The time of day in the value is left out.
      datas[i] = {static_cast<SQLSMALLINT>(p.ano), static_cast<SQLUSMALLINT>(p.mes), static_cast<SQLUSMALLINT>(p.dia)};
      rc = SQLBindParameter(comando_, numero, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &datas[i], 0,
                            &indicadores[i]);
    } else if (auto* m = std::get_if<DataHoraOdbc>(&v)) {
      const auto p = Decodificar(m->Valor);
      // The fraction field counts nanoseconds, so 250 ms becomes 250000000.
      momentos[i] = {static_cast<SQLSMALLINT>(p.ano),
                     static_cast<SQLUSMALLINT>(p.mes),
                     static_cast<SQLUSMALLINT>(p.dia),
                     static_cast<SQLUSMALLINT>(p.hora),
                     static_cast<SQLUSMALLINT>(p.minuto),
                     static_cast<SQLUSMALLINT>(p.segundo),
                     static_cast<SQLUINTEGER>(p.milissegundo) * 1000000u};
      // 23 characters with 3 decimals is the length of "yyyy-mm-dd hh:mm:ss.fff", which matches
      // the milliseconds filled in above.
      rc = SQLBindParameter(comando_, numero, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3,
                            &momentos[i], 0, &indicadores[i]);
    } else {
      // A null still needs a type for its binding; VARCHAR of size 1 is declared, and the
      // indicator makes it NULL.
      indicadores[i] = SQL_NULL_DATA;
      rc = SQLBindParameter(comando_, numero, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0, nullptr, 0,
                            &indicadores[i]);
    }
    Verificar(rc, "ligar um parâmetro");
  }
  const SQLRETURN rc = SQLExecute(comando_);
  SQLFreeStmt(comando_, SQL_RESET_PARAMS);
  Verificar(rc, "executar");
  SQLSMALLINT nColunas = 0;
  Verificar(SQLNumResultCols(comando_, &nColunas), "ler as colunas");
  // Replaces what an earlier run left. Until the first Proximo the cells exist but read as null.
  colunas_.assign(nColunas, {});
  tipos_.assign(nColunas, 0);
  linha_.assign(nColunas, {});
  for (SQLSMALLINT c = 0; c < nColunas; ++c) {
    SQLCHAR nome[256] = {};
    SQLSMALLINT nNome = 0, tipo = 0, decimais = 0, anulavel = 0;
    SQLULEN tamanho = 0;
    Verificar(SQLDescribeCol(comando_, static_cast<SQLUSMALLINT>(c + 1), nome, sizeof nome, &nNome, &tipo, &tamanho,
                             &decimais, &anulavel),
              "ler as colunas");
    colunas_[c] = reinterpret_cast<char*>(nome);
    tipos_[c] = tipo;
  }
  // A statement without result columns opens no cursor, and Proximo then answers false at once.
  aberto_ = nColunas > 0;
}

bool TComandoOdbc::Proximo() {
  if (!aberto_) return false;
  const SQLRETURN rc = SQLFetch(comando_);
  if (rc == SQL_NO_DATA) {
    SQLCloseCursor(comando_);
    aberto_ = false;
    return false;
  }
  Verificar(rc, "ler uma linha");
  // Columns are read once each from left to right, since many drivers refuse SQLGetData for an
  // earlier column. Copying them all here lets callers ask in any order and more than once.
  for (size_t c = 0; c < colunas_.size(); ++c) {
    const auto numero = static_cast<SQLUSMALLINT>(c + 1);
    Celula& cel = linha_[c];
    // Back to null, so nothing of the previous row shows through.
    cel = {};
    SQLLEN ind = 0;
    const short t = tipos_[c];
    // Drivers may report the ODBC 3 type codes or the older ones, so both are taken. A plain date
    // is converted by the driver with a time of midnight.
    if (t == SQL_TYPE_DATE || t == SQL_TYPE_TIMESTAMP || t == SQL_DATE || t == SQL_TIMESTAMP) {
      SQL_TIMESTAMP_STRUCT ts{};
      Verificar(SQLGetData(comando_, numero, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind), "ler uma coluna");
      if (ind == SQL_NULL_DATA) continue;
      cel.Nulo = false;
      cel.Momento = CodificarDataHora(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second,
                                      static_cast<int>(ts.fraction / 1000000u));
      cel.Texto =
          fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second);
      continue;
    }
    // Text a chunk at a time: a long value comes back truncated ("01004") until it is all read.
    char pedaco[512];
    for (;;) {
      const SQLRETURN g = SQLGetData(comando_, numero, SQL_C_CHAR, pedaco, sizeof pedaco, &ind);
      if (g == SQL_NO_DATA) break;
      Verificar(g, "ler uma coluna");
      if (ind == SQL_NULL_DATA) break;
      cel.Nulo = false;
      // ind is the length still left before this read, and one byte of the buffer goes to the
      // terminating zero. A 1000-byte value gives ind 1000 and 511 bytes, then ind 489 and the
      // last 489.
      const size_t veio = (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof pedaco)) ? sizeof pedaco - 1
                                                                                             : static_cast<size_t>(ind);
      cel.Texto.append(pedaco, veio);
      // SQL_SUCCESS marks the final piece; a truncated one answers SQL_SUCCESS_WITH_INFO and the
      // loop goes on.
      if (g == SQL_SUCCESS) break;
    }
  }
  return true;
}

const TComandoOdbc::Celula& TComandoOdbc::CelulaDe(std::string_view coluna) const {
  // When two columns share a name, the leftmost one answers.
  for (size_t c = 0; c < colunas_.size(); ++c)
    if (IguaisSemCaixa(colunas_[c], coluna)) return linha_[c];
  throw EOdbc(fmt::format("{}: a coluna \"{}\" não está no resultado", conexao_.descricao_, coluna));
}

bool TComandoOdbc::Nulo(std::string_view coluna) const { return CelulaDe(coluna).Nulo; }

std::string TComandoOdbc::Texto(std::string_view coluna) const { return CelulaDe(coluna).Texto; }

long long TComandoOdbc::Inteiro(std::string_view coluna) const {
  const Celula& c = CelulaDe(coluna);
  if (c.Nulo) return 0;
  const std::string_view t = Aparar(c.Texto);
  long long v = 0;
  const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
  // The whole trimmed text must be the number: " 42 " gives 42, while "42.0" stops at the point
  // and is refused, as is an empty text.
  if (erro != std::errc() || fim != t.data() + t.size() || t.empty())
    throw EConvertError(fmt::format("'{}' (coluna {}) não é um número inteiro válido", c.Texto, coluna));
  return v;
}

TDateTime TComandoOdbc::DataHora(std::string_view coluna) const {
  const Celula& c = CelulaDe(coluna);
  if (c.Nulo) return 0;
  if (c.Momento) return *c.Momento;
  // A driver that gives moments as text: "yyyy-mm-dd[ hh:nn[:ss]]".
  int a = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
  // With a date alone lidos is 3, and the time fields keep their zeros, which means midnight.
  const int lidos = std::sscanf(c.Texto.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &a, &m, &d, &h, &mi, &s);
  if (lidos < 3) throw EConvertError(fmt::format("'{}' (coluna {}) não é uma data válida", c.Texto, coluna));
  return CodificarDataHora(a, m, d, h, mi, s);
}

}  // namespace plataforma::odbc
