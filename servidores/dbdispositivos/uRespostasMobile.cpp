/*
 * Answers the requests of the mobile terminals and of the server that asks for the macro queries.
 * Query requests are matched against a fixed catalogue and run with the catalogue's own SQL, so a
 * caller chooses a name and values but never the text. A form from a terminal is tested against
 * the last packet number, stored with its fields and notices in one transaction, and its notices
 * are sent after the commit. Storing a form and resetting the packet count take the same lock per
 * terminal serial. The remaining methods are lookups that obtain their own database and
 * transaction for the call and log what goes wrong.
 */
#include "servidores/dbdispositivos/uRespostasMobile.h"

#include <cmath>
#include <optional>
#include <variant>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/reconexao.h"
#include "plataforma/base/excecoes.h"
#include "servidores/dbdispositivos/uNotificacoes.h"

#include <map>
#include <mutex>

namespace dbd {

using DBDispositivos_Intf::ColunaPacote;
using DBDispositivos_Intf::TipoColunaPacote;
using P = TConsultaEnvioMacros::TipoParametro;

namespace {

// The size of a text column is declared by hand in the catalogue; an integer column carries 0
// there.
ColunaPacote Texto(const char* nome, int tamanho) { return {nome, TipoColunaPacote::Texto, tamanho}; }
ColunaPacote Inteiro(const char* nome) { return {nome, TipoColunaPacote::Inteiro, 0}; }

// Folds the ASCII letters and nothing else, whatever the locale: the bytes of an accented UTF-8
// character lie outside A to Z and pass unchanged.
std::string Minusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

using ValorParametro = std::variant<int32_t, std::string>;

// A query the request may run: the store's statement and the values for its parameters.
struct ConsultaAceita {
  // Borrowed from the static list in ConsultasEnvioMacros, which lives until the program ends, so
  // it stays valid after Verificar returns.
  const TConsultaEnvioMacros* Definicao;
  std::vector<ValorParametro> Valores;  // in the order of Definicao->Parametros
};

// Why the request's query cannot run, or nothing when it can (its values then in `aceita`).
std::optional<std::string> Verificar(const DBDispositivos_Intf::TParametrosQuery& q, ConsultaAceita& aceita) {
  // The name picks the definition, and from here on the checks and the run use the definition, not
  // what the request says about itself.
  const TConsultaEnvioMacros* def = nullptr;
  // The keypad server names its queries in upper case and sends no text (the store runs its own);
  // a text, when one comes, must still be the store's.
  for (const auto& c : ConsultasEnvioMacros())
    if (Minusculas(c.Nome) == Minusculas(q.NomeTabela)) def = &c;
  if (!def) return std::string("nome desconhecido");
  // Both texts are normalised first, so a different line break or indentation is no reason to
  // refuse. Letter case still counts: "select" does not match "SELECT".
  if (!q.SQL.empty() && NormalizarSql(q.SQL) != NormalizarSql(def->Sql))
    return std::string("texto SQL diferente do da consulta");
  const auto& nomes = q.GetListaNomeParametros();
  const auto& valores = q.GetListaValorParametros();
  // Names and values are two parallel lists joined by index; with unequal counts a value could not
  // be assigned to its name.
  if (nomes.GetCount() != valores.GetCount()) return std::string("nomes e valores de parâmetros em número diferente");
  aceita.Definicao = def;
  // Sized by the definition, not by the request, so that values land in the definition's order
  // however the request orders them.
  aceita.Valores.assign(def->Parametros.size(), ValorParametro{});
  // Marks the parameters already received. With the refusal of repeats below and the final sweep
  // for gaps, each parameter ends up given exactly once.
  std::vector<bool> dado(def->Parametros.size(), false);
  for (int32_t i = 0; i < nomes.GetCount(); ++i) {
    const std::string nome = Minusculas(nomes[i]);
    // Linear search by name. For a query with VERSAO and CRC, a request sending "crc" first gives
    // k = 1, so the value goes to the second place; k = 2 means the name is not there.
    size_t k = 0;
    while (k < def->Parametros.size() && Minusculas(def->Parametros[k].Nome) != nome) ++k;
    if (k == def->Parametros.size()) return fmt::format("parâmetro [{}] desconhecido", nomes[i]);
    // With VERSAO sent twice, the counts of names and values still agree; this test is what stops
    // the second value from replacing the first.
    if (dado[k]) return fmt::format("parâmetro [{}] repetido", nomes[i]);
    dado[k] = true;
    const contrato::Variant v = valores[i];
    if (def->Parametros[k].Tipo == P::Inteiro) {
      double d = 0;
      // The range is tested before the cast, because casting a double that does not fit in int32_t
      // is undefined. 3.0 passes as 3, while 3.5 is refused; NaN differs from itself and fails the
      // second test, infinity fails the range.
      if (!v.ComoNumero(d) || d != std::trunc(d) || d < -2147483648.0 || d > 2147483647.0)
        return fmt::format("parâmetro [{}] não é um inteiro", nomes[i]);
      aceita.Valores[k] = static_cast<int32_t>(d);
    } else {
      aceita.Valores[k] = v.Texto();
    }
  }
  // A parameter left out would otherwise run with the default 0 set by the assign above, and the
  // query would answer for the wrong version or CRC.
  for (size_t k = 0; k < dado.size(); ++k)
    if (!dado[k]) return fmt::format("parâmetro [{}] ausente", def->Parametros[k].Nome);
  return std::nullopt;
}

// Runs one checked query and copies the result into a packet. An empty result still gives a packet
// with its columns, just without rows. Exceptions go up to GerarQuerys, which drops the whole
// answer.
DBDispositivos_Intf::TPacoteDados Executar(plataforma::bd::TTransacao& tra, const ConsultaAceita& c) {
  const auto& def = *c.Definicao;
  plataforma::bd::TComando q(tra, def.Sql);
  // The type held in the variant decides the setter. Verificar stored it according to the declared
  // type, so both agree here.
  for (size_t k = 0; k < def.Parametros.size(); ++k) {
    if (const auto* n = std::get_if<int32_t>(&c.Valores[k]))
      q.SetInteger(def.Parametros[k].Nome, *n);
    else
      q.SetString(def.Parametros[k].Nome, std::get<std::string>(c.Valores[k]));
  }
  DBDispositivos_Intf::TPacoteDados pacote;
  // Columns come from the definition and not from the result set, so the receiver sees the same
  // names, types and sizes whatever the database reports.
  for (const auto& col : def.Colunas) pacote.AdicionarColuna(col.Nome, col.Tipo, col.Tamanho);
  q.Executar();
  while (q.Proximo()) {
    std::vector<DBDispositivos_Intf::ValorPacote> linha;
    linha.reserve(def.Colunas.size());
    // Fields are read by position, so Colunas must list the columns in the order of the SELECT. In
    // ConQryMacros2_EnviarVisibilidadeRegras, index 2 is INVISIVEL in both.
    for (unsigned i = 0; i < def.Colunas.size(); ++i) {
      const auto campo = q.Campo(i);
      // Null travels as its own kind of value, distinct from 0 and from an empty text. It must be
      // tested before the field is read as a number or text.
      if (campo.IsNull())
        linha.emplace_back(std::monostate{});
      else if (def.Colunas[i].Tipo == TipoColunaPacote::Inteiro)
        linha.emplace_back(campo.AsInt64());
      else
        linha.emplace_back(campo.AsString());
    }
    pacote.AdicionarLinha(std::move(linha));
  }
  return pacote;
}

}  // namespace

// The catalogue of queries a request may name. A new entry needs its columns in SELECT order, each
// with the type it is to be read as, and one parameter entry for each distinct placeholder name;
// Verificar then demands exactly those parameters.
const std::vector<TConsultaEnvioMacros>& ConsultasEnvioMacros() {
  // Built once, on the first call; the language makes that first call safe between threads. The
  // list is const afterwards, which lets ConsultaAceita keep pointers into it.
  static const std::vector<TConsultaEnvioMacros> c = {
      {"ConQryMacros2_EnviarArvore",
       "SELECT MA.POSICAO, MA.TIPO, MA.DESCRICAO, MA.DESCRICAO_ATIVIDADE, TVCT.DESCRICAO AS TIPO_DADO, MA.MASCARA, "
       "MA.VALOR_DEFAULT,  MA.TAMANHO_MINIMO, MA.VALOR, MA.SALVAR_VISIBILIDADE_ATUAL, "
       "MA.RESTAURAR_VISIBILIDADE_ANTERIOR, MA.VISIBILIDADE_COMPLEMENTAR,  MA.STATUS FROM MACROS M INNER JOIN "
       "MACROS_ARVORE MA ON MA.CODIGO_MACRO = M.CODIGO LEFT JOIN TAB_VERT_CAMPOS TVC  ON TVC.CODIGO = "
       "MA.CAMPO_TABELA LEFT JOIN TAB_VERT_CAMPOS_TIPOS TVCT ON TVCT.CODIGO = TVC.CODIGO_CAMPO_TIPO WHERE M.VERSAO "
       "= :VERSAO  AND M.CRC = :CRC AND MA.APAGADO = 'F' AND M.ALTERADO = 'F' AND M.APAGADO = 'F' ORDER BY "
       "MA.POSICAO",
       {{"VERSAO", P::Inteiro}, {"CRC", P::Inteiro}},
       {Texto("POSICAO", 64), Texto("TIPO", 10), Texto("DESCRICAO", 250), Texto("DESCRICAO_ATIVIDADE", 250),
        Texto("TIPO_DADO", 250), Texto("MASCARA", 64), Texto("VALOR_DEFAULT", 64), Inteiro("TAMANHO_MINIMO"),
        Texto("VALOR", 64), Texto("SALVAR_VISIBILIDADE_ATUAL", 1), Texto("RESTAURAR_VISIBILIDADE_ANTERIOR", 1),
        Texto("VISIBILIDADE_COMPLEMENTAR", 1), Inteiro("STATUS")}},
      {"ConQryMacros2_EnviarVisibilidade",
       "SELECT POSICAO,   NOVA_VISIBILIDADE,   SALVAR_VISIBILIDADE_ATUAL,   RESTAURAR_VISIBILIDADE_ANTERIOR FROM (   "
       "SELECT DISTINCT MA.POSICAO,   MA.NOVA_VISIBILIDADE,   MA.SALVAR_VISIBILIDADE_ATUAL,   "
       "MA.RESTAURAR_VISIBILIDADE_ANTERIOR   FROM MACROS_VISIBILIDADE MV   INNER JOIN MACROS_ARVORE MA   ON "
       "MA.CODIGO = MV.CODIGO_MACRO_ARVORE   INNER JOIN MACROS M   ON M.CODIGO = MA.CODIGO_MACRO   WHERE MA.APAGADO "
       "= 'F' AND M.VERSAO = :VERSAO AND M.CRC = :CRC AND M.ALTERADO = 'F'   UNION ALL   SELECT DISTINCT "
       "MA.POSICAO,   MA.NOVA_VISIBILIDADE,   MA.SALVAR_VISIBILIDADE_ATUAL,   MA.RESTAURAR_VISIBILIDADE_ANTERIOR   "
       "FROM MACROS_ARVORE MA   INNER JOIN MACROS M   ON M.CODIGO = MA.CODIGO_MACRO   WHERE MA.APAGADO = 'F'   AND "
       "M.VERSAO = :VERSAO   AND M.CRC = :CRC   AND M.ALTERADO = 'F'   AND (MA.RESTAURAR_VISIBILIDADE_ANTERIOR = "
       "'T' OR MA.SALVAR_VISIBILIDADE_ATUAL = 'T' OR MA.VISIBILIDADE_COMPLEMENTAR = 'T')  AND MA.CODIGO NOT IN (   "
       "SELECT MV.CODIGO_MACRO_ARVORE   FROM MACROS_VISIBILIDADE MV   WHERE MV.CODIGO_MACRO_ARVORE = MA.CODIGO   )  "
       " )   ORDER BY POSICAO",
       {{"VERSAO", P::Inteiro}, {"CRC", P::Inteiro}},
       {Texto("POSICAO", 64), Texto("NOVA_VISIBILIDADE", 1), Texto("SALVAR_VISIBILIDADE_ATUAL", 1),
        Texto("RESTAURAR_VISIBILIDADE_ANTERIOR", 1)}},
      {"ConQryMacros2_EnviarVisibilidadeRegras",
       "SELECT DISTINCT MA.POSICAO, MV.POSICAO_MACRO_ARVOREVISIVEL, MV.INVISIVEL FROM MACROS_VISIBILIDADE MV  "
       "INNER JOIN MACROS_ARVORE MA ON MA.CODIGO = MV.CODIGO_MACRO_ARVORE AND MV.POSICAO_MACRO_ARVOREVISIVEL  IN "
       "(SELECT MA1.POSICAO FROM MACROS_ARVORE MA1 INNER JOIN MACROS M1 ON M1.CODIGO = MA1.CODIGO_MACRO WHERE  "
       "MA1.POSICAO = MV.POSICAO_MACRO_ARVOREVISIVEL AND MA1.APAGADO = 'F' AND M1.VERSAO = :VERSAO AND M1.CRC = "
       ":CRC)  INNER JOIN MACROS M ON M.CODIGO = MA.CODIGO_MACRO WHERE MA.APAGADO = 'F' AND M.VERSAO = :VERSAO "
       "AND M.CRC = :CRC AND  M.APAGADO = 'F' AND M.ALTERADO = 'F'",
       {{"VERSAO", P::Inteiro}, {"CRC", P::Inteiro}},
       {Texto("POSICAO", 64), Texto("POSICAO_MACRO_ARVOREVISIVEL", 64), Texto("INVISIVEL", 1)}},
      {"ConQryMacros2_EnviarComando",
       "SELECT DC.CODIGO AS CODIGOCOMANDO, DC.DESCRICAO, DC.IDENTIFICADOR, DC.TIMEOUT_RECONEXAO, "
       "DCP.ARREDONDAMENTO, DCP.ESCALA, DCP.MASCARA,  DCP.TAMANHOBYTES, DCP.TIPO_CAMPO, DCP.VALORFIXO FROM "
       "DISPOSITIVOS_COMANDOS DC INNER JOIN DISPOSITIVOS_COMANDOS_PARAM DCP ON  DCP.CODIGODISPOSITIVOCOMANDO = "
       "DC.CODIGO AND DCP.APAGADO = 'F' INNER JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO =  DC.CODIGOTIPODISPOSITIVO "
       "WHERE DC.RESPOSTACOMANDO = 'EMC' AND DC.APAGADO = 'F' AND TD.IDENTIFICADOR = :CODIGOTIPODISPOSITIVO  AND "
       "DCP.INATIVO = 'F' AND DC.IDENTIFICADOR = '296' ORDER BY DCP.POSICAO",
       {{"CODIGOTIPODISPOSITIVO", P::Texto}},
       {Inteiro("CODIGOCOMANDO"), Texto("DESCRICAO", 250), Texto("IDENTIFICADOR", 10), Texto("TIMEOUT_RECONEXAO", 5),
        Texto("ARREDONDAMENTO", 1), Texto("ESCALA", 10), Texto("MASCARA", 64), Inteiro("TAMANHOBYTES"),
        Texto("TIPO_CAMPO", 2), Texto("VALORFIXO", 20)}},
  };
  return c;
}

// Turns each run of spaces, tabs and line breaks into one space and drops those at both ends: "
// SELECT\r\n  A " becomes "SELECT A". It serves for comparison; the text that runs is the
// untouched one of the definition. Blanks inside quoted literals are joined too.
std::string NormalizarSql(std::string_view sql) {
  std::string r;
  r.reserve(sql.size());
  bool branco = false;
  for (char ch : sql) {
    if (ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n') {
      branco = true;
      continue;
    }
    // The space is written when the next visible character arrives, not when the blank is seen.
    // Blanks at the end therefore leave nothing, and the test on r drops those at the start.
    if (branco && !r.empty()) r += ' ';
    branco = false;
    r += ch;
  }
  return r;
}

TProcessarRequisicaoServidores::TProcessarRequisicaoServidores(const TConfigBanco& banco, TNorvaleLogger& logPrincipal)
    : configBanco_(banco), log_(logPrincipal) {}

TProcessarRequisicaoServidores::~TProcessarRequisicaoServidores() = default;

// The caller has to tell three outcomes apart: null means the request was refused before anything
// ran, an empty list means that the database work failed or that nothing was asked for, and
// otherwise there is one result per query, in the order of the request.
std::unique_ptr<DBDispositivos_Intf::ListaResultadoQuery> TProcessarRequisicaoServidores::GerarQuerys(
    const DBDispositivos_Intf::ListaParametrosQuery& consultas) {
  // Every query is checked before any runs: one that is not the store's refuses the request.
  std::vector<ConsultaAceita> aceitas(static_cast<size_t>(consultas.GetCount()));
  for (int32_t i = 0; i < consultas.GetCount(); ++i) {
    const auto* q = consultas[i];
    DBDispositivos_Intf::TParametrosQuery vazia;
    // A null entry is checked as a default-made query, so neither Verificar nor the log line needs
    // a case for null.
    const auto& consulta = q ? *q : vazia;
    if (auto motivo = Verificar(consulta, aceitas[static_cast<size_t>(i)])) {
      log_.Adicionar(fmt::format("Função [GerarQrysEnvioMacros] sem processador para a consulta [{}]: {}; pedido "
                                 "recusado, nada executado",
                                 consulta.NomeTabela, *motivo),
                     false, {}, stError);
      return nullptr;
    }
  }
  auto r = std::make_unique<DBDispositivos_Intf::ListaResultadoQuery>();
  // All the queries share one transaction, and an exception in any of them ends the batch.
  try {
    auto banco = CriarDatabase(configBanco_, &log_);
    auto tra = CriarConexao(*banco);
    // The result carries the name as the catalogue writes it, not the caller's spelling, which may
    // differ in case.
    for (const auto& c : aceitas)
      DBDispositivos_Intf::PreencherResultadoQuery(r->Add(), c.Definicao->Nome, Executar(*tra, c));
    tra->Commit();
  } catch (const std::exception& e) {
    log_.AdicionarErroCritico(&e, "TProcessarRequisicaoServidores.GerarQuerys", false);
    // Results of the queries that ran before the failure are thrown away, so the caller never
    // takes a partial answer for a full one.
    r->Clear();
  }
  return r;
}

namespace {

// One lock per mobile terminal: its packets are tested and stored one after the other.
std::shared_ptr<std::mutex> TravaTerminal(const std::string& numeroSerie) {
  // This mutex guards the map alone and is held just for the lookup, so a terminal busy with a
  // long transaction does not hold up the others.
  static std::mutex m;
  static std::map<std::string, std::shared_ptr<std::mutex>> travas;
  std::lock_guard g(m);
  // The entry stays in the map after use: later callers with the same serial must get the same
  // mutex, otherwise they would not exclude each other.
  auto& t = travas[numeroSerie];
  if (!t) t = std::make_shared<std::mutex>();
  return t;
}

// Accepts a text only when all of it is one 32-bit integer. For "12a", stoll returns 12 and sets
// fim to 2, which differs from the size 3, so it is refused. Errors of stoll itself, such as for
// an empty text, are turned into the same EConvertError.
int32_t LerInteiroCampo(const std::string& v) {
  size_t fim = 0;
  long long n = 0;
  try {
    n = std::stoll(v, &fim);
  } catch (const std::exception&) {
    throw EConvertError(fmt::format("'{}' is not a valid integer value", v));
  }
  if (fim != v.size() || n < INT32_MIN || n > INT32_MAX)
    throw EConvertError(fmt::format("'{}' is not a valid integer value", v));
  return static_cast<int32_t>(n);
}

// Takes a comma or a point as the decimal mark: "12,5" gives 12.5. With a thousands mark,
// "1.234,5" becomes "1.234.5", where stod stops after 5 of the 7 characters, and the text is
// refused.
double LerDecimalCampo(std::string v) {
  for (char& c : v)
    if (c == ',') c = '.';
  size_t fim = 0;
  double d = 0;
  try {
    d = std::stod(v, &fim);
  } catch (const std::exception&) {
    throw EConvertError(fmt::format("'{}' is not a valid floating point value", v));
  }
  // stod also reads words such as "inf" and "nan" to their end, so the length test alone would let
  // them through.
  if (fim != v.size() || !std::isfinite(d))
    throw EConvertError(fmt::format("'{}' is not a valid floating point value", v));
  return d;
}

std::string Aparar(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return std::string(s.substr(a, b - a));
}

}  // namespace

// Stores one form of a terminal. True means it was committed; false means it was refused by the
// tests or undone after an error. A lost connection is thrown instead, so the caller can tell "try
// again" from "refused". The object d is also an output: it receives the terminal's code, the
// repository code and trimmed field values.
bool TProcessarRequisicaoServidores::InformarDadosMobile(Mobile_Intf::TMobile& d, const std::string& tecnologia,
                                                         bool tipoBaixa) {
  using plataforma::bd::TComando;
  // Holds the name of the step under way. The lambda below updates it with each debug line, and
  // the catch adds it to the error, which shows how far the form got.
  std::string passo = "Iniciar";
  auto log = [&](const std::string& t) {
    passo = t;
    log_.Adicionar(fmt::format("InformarDadosMobile[{}].{}", d.NumeroSerieAVL, t), false, {}, stDebug);
  };
  log_.Adicionar(fmt::format("InformarDadosMobile [{}]", d.NumeroSerieAVL), false, {}, stDebug);
  // Held until the method returns, so reading the last packet number and writing the new one are
  // one step for this terminal. Without it, two copies of packet 8 could both read 7 and both be
  // stored. The pointer is declared before the guard so that the mutex outlives it.
  const auto trava = TravaTerminal(d.NumeroSerieMobile);
  std::lock_guard g(*trava);
  TipoGeoReferenciamento_Intf::ListaNotificacaoColetor avisos;
  // Declared outside the try so that the catch can still roll back with the database alive, and in
  // this order so that the transaction is destroyed before the database.
  std::unique_ptr<plataforma::bd::TBancoDados> banco;
  std::unique_ptr<plataforma::bd::TTransacao> tra;
  try {
    banco = CriarDatabase(configBanco_, &log_);
    tra = CriarConexao(*banco);
    log("Identificar");
    // The starting values are the answers for "not found": -1 for unit or vehicle refuses the
    // form, while an unknown terminal or one without a counter row simply counts as 0.
    int32_t veiculo = -1, avl = -1, mobile = 0, ultimo = 0;
    {
      // The inner joins demand a unit of this technology with a vehicle link that is not removed.
      // The terminal and its counter are left joins, so that an unknown terminal gives nulls
      // rather than no row at all.
      TComando q(*tra,
                 "SELECT FIRST 1 D.CODIGO, VD.CODIGOVEICULO, D1.CODIGO, DIM.ULTIMO_PACOTE_TR FROM DISPOSITIVOS D "
                 "JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGODISPOSITIVO = D.CODIGO AND VD.REMOVIDO = 'F' "
                 "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.IDENTIFICADOR = '00' "
                 "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA AND T.IDENTIFICADOR = :TECNOLOGIA "
                 "LEFT JOIN DISPOSITIVOS D1 ON D1.NUMERO_SERIE = :MOBILE AND D1.APAGADO = 'F' "
                 "LEFT JOIN DISPOSITIVOS_INFO_MACROS DIM ON DIM.CODIGODISPOSITIVO = D1.CODIGO "
                 "WHERE D.NUMERO_SERIE = :AVL AND D.APAGADO = 'F'");
      q.SetString("TECNOLOGIA", tecnologia);
      q.SetString("MOBILE", d.NumeroSerieMobile);
      q.SetString("AVL", d.NumeroSerieAVL);
      q.Executar();
      if (q.Proximo()) {
        avl = q.Campo(0u).AsInteger();
        veiculo = q.Campo(1u).AsInteger();
        mobile = q.Campo(2u).IsNull() ? 0 : q.Campo(2u).AsInteger();
        ultimo = q.Campo(3u).IsNull() ? 0 : q.Campo(3u).AsInteger();
        log("NotqryEmpty");
      } else {
        log("qryEmpty");
      }
      q.Fechar();
    }
    // Set before the acceptance test, so the caller receives the terminal's code for a refused
    // form too.
    d.CodigoDispositivo_Mobile = mobile;
    bool aceito;
    // Once the last number is 999, nothing is accepted unless tipoBaixa is set. Otherwise the next
    // number in sequence, 0 and 999 pass: after 7 these are 8, 0 and 999, and a repeated 7 is
    // refused. A terminal without a counter starts from 0, so its first number in sequence is 1.
    if (ultimo == 999 && !tipoBaixa)
      aceito = false;
    else
      aceito = d.IDPacote == ultimo + 1 || d.IDPacote == 0 || d.IDPacote == 999;
    log(std::string("Result = ") + (aceito ? "T" : "F"));
    // Nothing has been written yet; the commit just ends the transaction of the reads.
    if (veiculo == -1 || avl == -1 || !aceito) {
      tra->Commit();
      return false;
    }
    log("Funcao");
    // A function that is not found does not refuse the form: it is stored, and its notice made,
    // with 0 in both values.
    int32_t funcao = 0, tipoFuncao = 0;
    {
      TComando q(
          *tra,
          "SELECT FIRST 1 IMC.CODIGO, IMC.TIPO_FUNCAO FROM IMAGENS_TR_CONF IMC JOIN IMAGENS_TR IM ON IM.CODIGO = "
          "IMC.CODIGO_IMAGEM_TR AND IM.APAGADO = 'F' WHERE IMC.APAGADO = 'F' AND IM.VERSAO = :VERSAO AND "
          "IMC.POSICAO = :FUNCAO AND IMC.TIPO = 'FN'");
      q.SetString("VERSAO", d.VersaoArvore);
      q.SetString("FUNCAO", d.IDFuncao);
      q.Executar();
      if (q.Proximo()) {
        funcao = q.Campo(0u).AsInteger();
        tipoFuncao = q.Campo(1u).AsInteger();
      }
      q.Fechar();
    }
    log("Gerador");
    // The key is drawn before the insert because the buffer row, the field rows and the caller all
    // need it.
    const int64_t codigo = banco->ProximoValorGerador(*tra, "GEN_TABELAS_REPOSITORIO");
    d.Codigo_Repositorio = codigo;
    log("Inserir TABELAS_REPOSITORIO");
    {
      TComando q(*tra,
                 "INSERT INTO TABELAS_REPOSITORIO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGODISPOSITIVO_MOBILE, "
                 "CODIGO_CABECALHO, DATAHORA, LATITUDE, LONGITUDE, HODOMETRO, HORIMETRO, TEMPO_SLA, CODIGO_SETOR, "
                 "MATRICULA, VERSAO_ARVORE, ID_FUNCAO, ID_PACOTE, CODIGO_IMAGENS_TR_CONF, ORIGEM) VALUES (:CODIGO, "
                 ":VEICULO, :AVL, :MOBILE, :CABECALHO, :DATAHORA, :LATITUDE, :LONGITUDE, :HODOMETRO, :HORIMETRO, "
                 ":SLA, :SETOR, :MATRICULA, :VERSAO, :FUNCAO, :PACOTE, :CONF, 'E')");
      q.SetInt64("CODIGO", codigo);
      q.SetInteger("VEICULO", veiculo);
      q.SetInteger("AVL", avl);
      q.SetInteger("MOBILE", mobile);
      q.SetInteger("CABECALHO", d.CabecalhoPacote);
      q.SetDateTime("DATAHORA", d.DataHora);
      q.SetInteger("LATITUDE", d.Latitude);
      q.SetInteger("LONGITUDE", d.Longitude);
      // The low 32 bits are kept and reread as a signed number to fit the integer parameter:
      // 3,000,000,000 is stored as -1,294,967,296. A reader of the column has to undo this to get
      // the distance back.
      q.SetInteger("HODOMETRO", static_cast<int32_t>(static_cast<uint32_t>(d.Hodometro & 0xFFFFFFFF)));
      q.SetInteger("HORIMETRO", d.Horimetro);
      q.SetDouble("SLA", d.TempoSLA);
      // A missing sector is stored as null, not as an empty text.
      if (d.Codigo_Setor.empty())
        q.SetNull("SETOR");
      else
        q.SetString("SETOR", d.Codigo_Setor);
      q.SetString("MATRICULA", d.Matricula);
      // An empty version or function is stored as "0", whereas the lookup of the function above
      // used the value as it came.
      q.SetString("VERSAO", d.VersaoArvore.empty() ? std::string("0") : d.VersaoArvore);
      q.SetString("FUNCAO", d.IDFuncao.empty() ? std::string("0") : d.IDFuncao);
      q.SetInteger("PACOTE", d.IDPacote);
      q.SetInteger("CONF", funcao);
      q.Executar();
    }
    {
      TComando q(*tra, "INSERT INTO TABELAS_BUFFER_TAMUK (CODIGO_TABELAS_REPOSITORIO) VALUES (:C)");
      q.SetInt64("C", codigo);
      q.Executar();
    }
    // The first notice stands for the whole form. Those of the fields start as copies of it, so
    // what they have in common must be filled in before the loop.
    auto& aviso = avisos.Add();
    aviso.CodigoVeiculo = veiculo;
    aviso.CodigoDispositivo = avl;
    aviso.DataHora = d.DataHora;
    aviso.Latitude = d.Latitude;
    aviso.Longitude = d.Longitude;
    aviso.CodigoFuncao = funcao;
    aviso.CodigoTR = funcao;
    aviso.TipoFuncao = tipoFuncao;
    aviso.TempoSLA = d.TempoSLA;
    aviso.Matricula = d.Matricula;
    aviso.Setor = d.Codigo_Setor;
    aviso.CodigoMobile = mobile;
    aviso.SerieMobile = d.NumeroSerieMobile;
    // The three commands are made once and run again for each field; only their parameters change
    // in the loop.
    TComando campo(*tra,
                   "SELECT FIRST 1 IMC.CODIGO, TCC.CAMPO_OS, TCC.TIPO_DADO FROM IMAGENS_TR_CONF IMC JOIN IMAGENS_TR IM "
                   "ON IM.CODIGO = IMC.CODIGO_IMAGEM_TR AND IM.APAGADO = 'F' JOIN OPERACOES O ON O.CODIGO = "
                   "IM.CODIGO_OPERACAO AND O.APAGADO = 'F' JOIN TABELAS_CAD TC ON TC.CODIGO = IMC.TABELA AND "
                   "TC.APAGADO = 'F' JOIN TABELAS_CAD_CAMPOS TCC ON TCC.CODIGO = IMC.CAMPO_TABELA AND TCC.APAGADO = "
                   "'F' WHERE IM.VERSAO = :VERSAO AND IMC.POSICAO = :CAMPO AND IMC.TIPO = 'CP'");
    // Looks for a configured value under this field: its POSICAO begins with the field's id and
    // its VALOR equals the text sent, so for numeric fields the trimming must come first.
    TComando valido(*tra,
                    "SELECT FIRST 1 IMC.CODIGO FROM IMAGENS_TR_CONF IMC JOIN IMAGENS_TR IM ON IM.CODIGO = "
                    "IMC.CODIGO_IMAGEM_TR JOIN OPERACOES O ON O.CODIGO = IM.CODIGO_OPERACAO AND O.APAGADO = 'F' "
                    "WHERE IM.VERSAO = :VERSAO AND IMC.TIPO = 'VV' AND IMC.POSICAO STARTING WITH :CAMPO AND "
                    "IMC.VALOR = :VALOR");
    TComando insere(*tra,
                    "INSERT INTO TABELAS_REPOSITORIO_CAMPOS (CODIGO_TABELAS_REPOSITORIO, CODIGO_IMAGENS_TR_CONF, "
                    "VALOR_STRING, VALOR_INTEIRO, VALOR_FLOAT) VALUES (:R, :C, :S, :I, :F)");
    auto& campos = d.GetListaCampos();
    for (int32_t i = 0; i < campos.GetCount(); ++i) {
      auto* f = campos[i];
      // A null entry in the list is passed over without failing the form.
      if (!f) continue;
      log("Procurando campo = " + f->IdCampo);
      campo.SetString("VERSAO", d.VersaoArvore);
      campo.SetString("CAMPO", f->IdCampo);
      campo.Executar();
      // The values are copied out before the cursor is closed, since the same command runs again
      // for the next field.
      const bool achou = campo.Proximo();
      int32_t codigoCampo = 0;
      std::string campoOS, tipoDado;
      if (achou) {
        codigoCampo = campo.Campo(0u).AsInteger();
        campoOS = campo.Campo(1u).AsString();
        tipoDado = campo.Campo(2u).AsString();
      }
      campo.Fechar();
      // Blanks around a number would make the conversion below fail: "12 " reads as 12 but leaves
      // one character over. The trimmed value is written back, so the notice carries it as well,
      // and a numeric field of blanks alone becomes empty. Other types keep their blanks.
      if (tipoDado == "INTEGER" || tipoDado == "DECIMAL") f->ValorCampo = Aparar(f->ValorCampo);
      // An unknown or empty field is logged and left out, with neither row nor notice; the rest of
      // the form goes on.
      if (!achou || f->ValorCampo.empty()) {
        log("Campo Não Encontrado = " + f->IdCampo + " Valor = " + f->ValorCampo);
        continue;
      }
      log("Campo Encontrado = " + f->IdCampo + " Valor = " + f->ValorCampo);
      valido.SetString("VERSAO", d.VersaoArvore);
      valido.SetString("CAMPO", f->IdCampo);
      valido.SetString("VALOR", f->ValorCampo);
      valido.Executar();
      // 0 tells the receiver of the notice that the value matched no configured one.
      const int32_t codigoValido = valido.Proximo() ? valido.Campo(0u).AsInteger() : 0;
      valido.Fechar();
      auto& a = avisos.Add();
      a.Assign(aviso);
      // Function codes belong to the form's notice; a field's notice is told apart by having 0
      // here and its own field code.
      a.CodigoFuncao = 0;
      a.CodigoTR = 0;
      a.CodigoCampo = codigoCampo;
      a.Valor = f->ValorCampo;
      a.CodigoValorValido = codigoValido;
      // Goes to the form's notice at index 0, wherever in the list the field comes.
      if (campoOS == "T") avisos[0]->CodigoOS = f->ValorCampo;
      // Each type fills one of the three value columns. Clearing first keeps the previous field's
      // value out of the other two: after a VARCHAR field, an INTEGER one must not carry the old
      // text.
      insere.LimparParametros();
      insere.SetInt64("R", codigo);
      insere.SetInteger("C", codigoCampo);
      if (tipoDado == "VARCHAR")
        insere.SetString("S", f->ValorCampo);
      else if (tipoDado == "INTEGER")
        insere.SetInteger("I", LerInteiroCampo(f->ValorCampo));
      else if (tipoDado == "DECIMAL")
        insere.SetDouble("F", LerDecimalCampo(f->ValorCampo));
      insere.Executar();
    }
    // An unknown terminal has code 0 and no row to keep a count in, so its next form is again
    // tested against 0.
    if (mobile > 0) {
      log("Atualizar DISPOSITIVOS_INFO_MACROS");
      // Only the packet number and its time: the other columns of the row are left as they are.
      TComando q(*tra,
                 "UPDATE OR INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, ULTIMO_PACOTE_TR, "
                 "DATAHORA_ULTIMO_PACOTE_TR) VALUES (:D, :P, :H) MATCHING (CODIGODISPOSITIVO)");
      q.SetInteger("D", mobile);
      // The number received becomes the one the next form is tested against. After 8 the next is
      // 9; an accepted 0 restarts the sequence at 1; 999 closes it for calls without tipoBaixa
      // until the count is changed.
      q.SetInteger("P", d.IDPacote);
      q.SetDateTime("H", d.DataHora);
      q.Executar();
    }
    // The notices' buffer rows are committed with the form they speak of.
    log("ServicoGeoRef.SetarNovasMacros - Servidor Processos");
    uFuncoesServProcessos::GravarEventosColetor(*tra, avisos);
    log("Commit");
    tra->Commit();
  } catch (const std::exception& e) {
    log_.AdicionarErroCritico(&e, "TProcessarRequisicaoServidores." + passo, false);
    // The transaction is null when the failure came while obtaining the database or the
    // connection; there is nothing to undo then.
    if (tra) ReverterTransacao(tra.get());
    // A database out of reach refuses nothing: the form is stored when its message comes again.
    if (plataforma::bd::ErroDeConexao(e)) throw;
    // The notices speak of the form: none goes out for one that was not stored.
    return false;
  }
  // Sent after the commit, so no receiver hears of a form that could still be undone. A failure
  // here is logged and the result stays true, because the form is already stored.
  try {
    uFuncoesServProcessos::EnviarEventosColetor(avisos);
  } catch (const std::exception& e) {
    log_.AdicionarErroCritico(&e, "InformarDadosMobile", false);
  }
  return true;
}

// Gives the CRC of the macro in force for a version: valid, not deleted and with its activation
// time reached. With no such macro the answer is 0; with several it is the first one's CRC with
// the sign changed, so the caller must look at the sign.
int32_t TProcessarRequisicaoServidores::ChecarCRCMacro(const std::string& versao) {
  int32_t r = 0;
  std::unique_ptr<plataforma::bd::TTransacao> tra;
  try {
    auto banco = CriarDatabase(configBanco_, &log_);
    tra = CriarConexao(*banco);
    plataforma::bd::TComando q(
        *tra,
        "SELECT M.CRC, M.CODIGO_OPERACAO, O.DESCRICAO FROM MACROS M JOIN OPERACOES O ON O.CODIGO "
        "= M.CODIGO_OPERACAO AND O.APAGADO = 'F' WHERE M.VERSAO = :VERSAO AND M.STATUS = 'V' AND "
        "M.APAGADO = 'F' AND M.DATAHORA_ATIVACAO <= :AGORA ORDER BY M.CODIGO");
    q.SetString("VERSAO", versao);
    q.SetDateTime("AGORA", plataforma::Agora());
    q.Executar();
    int linhas = 0;
    int32_t operacao = 0;
    std::string descricao;
    // Every row is read in order to count them, but the values of the first are the ones kept. The
    // ORDER BY makes that the macro with the lowest code each time.
    while (q.Proximo())
      if (++linhas == 1) {
        r = q.Campo(0u).AsInteger();
        operacao = q.Campo(1u).AsInteger();
        descricao = q.Campo(2u).AsString();
      }
    if (linhas == 0) {
      log_.Adicionar(fmt::format("Versão da macro não encontrada: {}", versao), false, {}, stDebug);
    } else if (linhas == 1) {
      log_.Adicionar(fmt::format("CRC da macro vigênte [Versão: {}]: {}", versao, r), false, {}, stDebug);
    } else {
      log_.Adicionar(fmt::format("****** <ChecarCRCMacro> OPERAÇÃO[{} - {}] POSSUI MAIS DE UMA MACRO EM VIGENCIA "
                                 "VERSAO {}! ******",
                                 operacao, descricao, versao),
                     false, {}, stError);
      // With two macros in force, 1234 and then 5678, the answer is -1234.
      r = -r;
    }
    tra->Commit();
  } catch (const std::exception& e) {
    if (tra) ReverterTransacao(tra.get());
    log_.AdicionarErroCritico(&e, "TProcessarRequisicaoServidores.ChecarCRCMacro", false);
  }
  return r;
}

// Finds the vehicle by the unit's serial, type and technology. The result is never null: when no
// row matches, the fields stay as constructed, so an unknown unit shows as a vehicle without data.
std::unique_ptr<DBDispositivos_Intf::TDadosVeiculoQuorel> TProcessarRequisicaoServidores::IdentificaVeiculoMobile(
    const std::string& numeroSerieMobile, const std::string& numeroSerie, const std::string& identificadorDispositivo,
    const std::string& identificadorTecnologia) {
  (void)numeroSerieMobile;  // the terminal is not needed to find the unit's vehicle
  auto r = std::make_unique<DBDispositivos_Intf::TDadosVeiculoQuorel>();
  std::unique_ptr<plataforma::bd::TTransacao> tra;
  try {
    auto banco = CriarDatabase(configBanco_, &log_);
    tra = CriarConexao(*banco);
    // When several links match, the ORDER BY with FIRST 1 settles on the one with the lowest code.
    plataforma::bd::TComando q(
        *tra,
        "SELECT FIRST 1 V.MARCA, V.MODELO, V.COR, V.ANO_FABRICACAO, V.PLACA FROM VEICULOS_DISPOSITIVOS VD "
        "JOIN VEICULOS V ON V.CODIGO = VD.CODIGOVEICULO AND V.APAGADO = 'F' "
        "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO "
        "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO "
        "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA "
        "WHERE VD.REMOVIDO = 'F' AND D.NUMERO_SERIE = :SERIE AND TD.IDENTIFICADOR = :TIPO AND T.IDENTIFICADOR = :TEC "
        "ORDER BY VD.CODIGO");
    q.SetString("SERIE", numeroSerie);
    q.SetString("TIPO", identificadorDispositivo);
    q.SetString("TEC", identificadorTecnologia);
    q.Executar();
    if (q.Proximo()) {
      // A null column becomes an empty text, so one missing detail does not cost the others.
      auto texto = [&](unsigned i) { return q.Campo(i).IsNull() ? std::string() : q.Campo(i).AsString(); };
      r->Marca = texto(0);
      r->Modelo = texto(1);
      r->Cor = texto(2);
      r->Ano = texto(3);
      r->Placa = texto(4);
    }
    q.Fechar();
    tra->Commit();
  } catch (const std::exception& e) {
    if (tra) ReverterTransacao(tra.get());
    log_.AdicionarErroCritico(&e, "TProcessarRequisicaoServidores.IdentificaVeiculoMobile", false);
  }
  return r;
}

namespace {
// Characters of a UTF-8 text (the bytes that do not continue a character).
int64_t Caracteres(const std::string& s) {
  int64_t n = 0;
  // The bytes are taken as unsigned and tested on their top two bits, 10 marking a continuation.
  // "ação" has 6 bytes, of which 2 are continuations, and counts as 4.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

// Returns the parameters stored for a command and, in OffSet, how many characters of answers have
// already been saved for it. After an exception the object comes back with whatever was filled in
// before it.
std::unique_ptr<DBDispositivos_Intf::TDadosMensagem> TProcessarRequisicaoServidores::DadosMensagem(
    int64_t codigoComandoDispositivo) {
  std::string passo = "Result := TDadosMensagem.Create";
  auto r = std::make_unique<DBDispositivos_Intf::TDadosMensagem>();
  std::unique_ptr<plataforma::bd::TTransacao> tra;
  try {
    passo = "Result.CodigoComandoDispositivo := CodigoComandoDispositivo";
    r->CodigoComandoDispositivo = codigoComandoDispositivo;
    passo = "Conexao.StartTransaction";
    auto banco = CriarDatabase(configBanco_, &log_);
    tra = CriarConexao(*banco);
    passo = "qryDadosMensagem";
    {
      plataforma::bd::TComando q(*tra,
                                 "SELECT FIRST 1 PARAMETROS FROM COMANDOS_PLANOVIAGEM WHERE CODIGOCOMANDODISPOSITIVO = "
                                 ":CODIGO");
      q.SetInt64("CODIGO", codigoComandoDispositivo);
      q.Executar();
      // No row and a null column are treated alike: Dados stays as constructed.
      if (q.Proximo() && !q.Campo(0u).IsNull()) r->Dados = q.Campo(0u).AsString();
      q.Fechar();
    }
    passo = "qryComandosRetorno";
    {
      plataforma::bd::TComando q(*tra,
                                 "SELECT RETORNO FROM COMANDOS_RESPOSTAS WHERE CODIGOCOMANDODISPOSITIVO = :CODIGO "
                                 "ORDER BY PACOTEATUAL");
      q.SetInt64("CODIGO", codigoComandoDispositivo);
      q.Executar();
      // Counted in characters, not bytes, and in 64 bits so that the sum itself cannot wrap.
      // Answers of 100 and 40 characters give an OffSet of 140.
      int64_t total = 0;
      while (q.Proximo())
        if (!q.Campo(0u).IsNull()) total += Caracteres(q.Campo(0u).AsString());
      q.Fechar();
      // Tested before the narrowing cast, which would otherwise turn a too large total into a
      // wrong position. The exception is logged by the catch below.
      if (total > INT32_MAX) throw EConvertError(fmt::format("OffSet fora da faixa: {}", total));
      r->OffSet = static_cast<int32_t>(total);
    }
    passo = "Conexao.Commit";
    tra->Commit();
  } catch (const std::exception& e) {
    log_.AdicionarErroCritico(&e, "TProcessarRequisicaoServidores.DadosMensagem." + passo, false);
    if (tra) ReverterTransacao(tra.get());
  }
  return r;
}

// Sets the terminal's last packet number back to 0, so that InformarDadosMobile next accepts
// packet 1, also after a 999. True means that a row was changed and committed; an error of any
// kind, a lost connection included, is logged and gives false.
bool TProcessarRequisicaoServidores::ZerarPacoteMobile(const std::string& numeroSerie, const std::string& tecnologia) {
  // The same turn as the terminal's forms: a form being tested is not raced by the reset.
  const auto trava = TravaTerminal(numeroSerie);
  std::lock_guard g(*trava);
  std::unique_ptr<plataforma::bd::TTransacao> tra;
  try {
    auto banco = CriarDatabase(configBanco_, &log_);
    tra = CriarConexao(*banco);
    plataforma::bd::TComando q(
        *tra,
        "UPDATE DISPOSITIVOS_INFO_MACROS DIM SET DIM.ULTIMO_PACOTE_TR = 0 WHERE DIM.CODIGODISPOSITIVO IN (SELECT "
        "D.CODIGO FROM DISPOSITIVOS D JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO JOIN "
        "TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA WHERE D.NUMERO_SERIE = :SERIE AND D.APAGADO = 'F' AND "
        "T.IDENTIFICADOR = :TEC)");
    q.SetString("SERIE", numeroSerie);
    q.SetString("TEC", tecnologia);
    q.Executar();
    // Tells a real reset from an update that matched nothing, which the database does not treat as
    // an error: an unknown serial, another technology or a terminal without a counter row.
    const auto linhas = q.LinhasAfetadas();
    tra->Commit();
    if (linhas == 0) {
      log_.Adicionar(fmt::format("ZerarPacoteMobile [{}]: terminal sem linha de macros, nada alterado", numeroSerie),
                     false, {}, stWarning);
      return false;
    }
    log_.Adicionar(fmt::format("ZerarPacoteMobile [{}]: contagem de pacotes zerada", numeroSerie), false, {}, stDebug);
    return true;
  } catch (const std::exception& e) {
    if (tra) ReverterTransacao(tra.get());
    log_.AdicionarErroCritico(&e, "TProcessarRequisicaoServidores.ZerarPacoteMobile", false);
    return false;
  }
}

}  // namespace dbd
