/*
 * Builds the dynamic tables a macro answer asks for, as lines of "key=value" text, and queues them
 * as a command for the unit. MontarTabelasDinamicas picks one of two paths by the marker in the
 * function's script: ordinary tables, whose records are stored and sent, or itineraries, whose
 * rows already exist and are activated. Both read their definitions from the macro tree, bind the
 * answer's typed values and run one checked SELECT. TContextoTabelaDinamica carries the
 * transaction, the answer and the logs through every step. EnviarTabelasDinamicas sends the
 * result, and ResolverCampoTabelaDinamica later turns a chosen record's key back into its value.
 */
#include "servidores/dbdispositivos/uTabelaDinamica.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"
#include "plataforma/base/texto.h"
#include "servidores/dbdispositivos/FuncoesComunsDB.h"
#include "servidores/dbdispositivos/uProcessadores.h"

namespace dbd {

using plataforma::bd::TComando;

namespace {

// The in-memory table keeps at most this many characters of a value and of a column name.
constexpr size_t kTamanhoTextoVertical = 20;
// Record rows per round trip when storing a table.
constexpr int kRegistrosPorBloco = 25;

std::string SemBrancos(std::string_view s) {
  std::string r;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') r += c;
  return r;
}

std::string Aparado(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
  return std::string(s.substr(a, b - a));
}

// Only ASCII letters change, so an offset found in the result also holds in the source text;
// AcharPalavra depends on this.
std::string Maiusculas(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The first `n` characters of a UTF-8 text.
std::string Caracteres(const std::string& s, size_t n) {
  // A byte whose top two bits are 10 continues a UTF-8 character and is not counted. The cut falls
  // just before character n + 1: the first 2 characters of "ação" are 3 bytes, and no letter is
  // split.
  size_t i = 0, k = 0;
  while (i < s.size()) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (k == n) break;
      ++k;
    }
    ++i;
  }
  return s.substr(0, i);
}

// Splits at commas outside parentheses and quotes: "1, PK(2,3)" gives two parts, blanks kept.
// There is at least one part, so an empty text gives one empty argument, and a trailing comma adds
// an empty last one.
std::vector<std::string> SepararArgumentos(std::string_view s) {
  std::vector<std::string> r(1);
  int nivel = 0;
  bool literal = false;
  for (char c : s) {
    if (c == '\'') literal = !literal;
    if (!literal) {
      if (c == '(') ++nivel;
      if (c == ')') --nivel;
      if (c == ',' && nivel == 0) {
        r.emplace_back();
        continue;
      }
    }
    r.back() += c;
  }
  return r;
}

// Position of the ")" closing the "(" just before `inicio`; npos when none.
size_t FechaParentese(const std::string& s, size_t inicio) {
  // The opening parenthesis is already behind `inicio`, hence level 1. Parentheses inside quoted
  // text do not count.
  int nivel = 1;
  bool literal = false;
  for (size_t i = inicio; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'') literal = !literal;
    if (literal) continue;
    if (c == '(') ++nivel;
    if (c == ')' && --nivel == 0) return i;
  }
  return std::string::npos;
}

// Position of `palavra` (upper case) as a whole word outside literals, from `de`; npos when none.
size_t AcharPalavra(const std::string& s, const std::string& palavra, size_t de = 0) {
  // The scan starts at 0 even when `de` is larger, because whether `de` lies inside quoted text
  // depends on all the quotes before it; `de` only holds back matches.
  const std::string m = Maiusculas(s);
  bool literal = false;
  for (size_t i = 0; i + palavra.size() <= m.size(); ++i) {
    if (m[i] == '\'') literal = !literal;
    if (literal || i < de) continue;
    if (m.compare(i, palavra.size(), palavra) != 0) continue;
    // "_" and "$" count as part of a word, so FROM is not found inside DATA_FROM.
    auto separa = [](char c) { return !(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'); };
    if ((i == 0 || separa(m[i - 1])) && (i + palavra.size() == m.size() || separa(m[i + palavra.size()]))) return i;
  }
  return std::string::npos;
}

// One SELECT and nothing more: no second statement, no comment that could hide one.
void VerificarSomenteSelect(const std::string& sql) {
  const std::string t = Aparado(sql);
  // Position 0 of the trimmed text is required, so a script with words before its SELECT, which
  // LerLayoutTabelaDinamica would keep, is refused here.
  if (AcharPalavra(t, "SELECT") != 0) throw EConvertError("Script de tabela dinâmica recusado: não é um SELECT");
  bool literal = false;
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    // Quoted text is skipped, so a ";" or "--" inside a literal does not refuse the script.
    if (c == '\'') literal = !literal;
    if (literal) continue;
    if (c == ';' || (c == '-' && i + 1 < t.size() && t[i + 1] == '-') ||
        (c == '/' && i + 1 < t.size() && t[i + 1] == '*'))
      throw EConvertError("Script de tabela dinâmica recusado: mais de um comando ou comentário");
  }
}

// A script made ready to run: its text and the values bound to it.
struct TScript {
  // Names its parameters as :TD_1, :TD_2 and so on; each name must have its entry in Parametros
  // before Vincular is called.
  std::string Sql;
  std::vector<std::pair<std::string, std::string>> Parametros;  // name -> text
};

// Each value is bound as text; the CAST written around a marker gives the server its type.
void Vincular(TComando& q, const TScript& s) {
  for (const auto& [nome, valor] : s.Parametros) q.SetString(nome, valor);
}

// Either log may be missing, and the line goes to those that are there.
void Logar(const TContextoTabelaDinamica& c, const std::string& texto, TLogLevel nivel = stDebug) {
  if (c.Log) c.Log->Adicionar(texto, false, {}, nivel);
  if (c.LogVeiculo) c.LogVeiculo->Adicionar(texto, false, {}, nivel);
}

void LogarErro(const TContextoTabelaDinamica& c, const std::string& onde, const std::exception& e) {
  if (c.Log) c.Log->AdicionarErroCritico(&e, onde, false);
  if (c.LogVeiculo) c.LogVeiculo->AdicionarErroCritico(&e, onde, false);
}

// The whole trimmed text must be a number that fits in 32 bits. " 12 " gives 12, while "12a", an
// empty text and 3000000000 all give `seNao`.
int32_t Inteiro(const std::string& s, int32_t seNao = 0) {
  const std::string t = Aparado(s);
  if (t.empty()) return seNao;
  size_t fim = 0;
  try {
    const long long v = std::stoll(t, &fim);
    if (fim == t.size() && v >= INT32_MIN && v <= INT32_MAX) return static_cast<int32_t>(v);
  } catch (const std::exception&) {
  }
  return seNao;
}

// The typed value of a field named in MACRO(...): the tree row of the answer's version and CRC
// whose description without blanks is the name gives the position; the answer's field of that
// position gives the value (empty when absent).
class TValoresCampos {
public:
  // Keeps references only, so the transaction and the answer must outlive this object.
  TValoresCampos(plataforma::bd::TTransacao& t, const Mobile_Intf::TMobile& r) : t_(t), r_(r) {}
  std::string Valor(const std::string& nome) {
    // A name the tree does not have and a field the terminal did not send both end as an empty
    // text, which is then bound like any other value.
    const std::string posicao = Posicao(nome);
    if (posicao.empty()) return {};
    const auto& campos = r_.GetListaCampos();
    for (int32_t i = 0; i < campos.GetCount(); ++i)
      if (campos[i] && campos[i]->IdCampo == posicao) return campos[i]->ValorCampo;
    return {};
  }

private:
  std::string Posicao(const std::string& nome) {
    // The tree is read on the first name asked for and kept, so a script with many macros costs
    // one query. A later change of version or CRC in the answer would not be seen.
    if (!q_) {
      q_ = std::make_unique<TComando>(t_,
                                      "SELECT MA.POSICAO, MA.DESCRICAO FROM MACROS M JOIN MACROS_ARVORE MA ON "
                                      "MA.CODIGO_MACRO = M.CODIGO AND MA.APAGADO = 'F' WHERE M.VERSAO = :VERSAO AND "
                                      "M.CRC = :CRC AND M.APAGADO = 'F' ORDER BY MA.CODIGO");
      // A version that is not a number is searched as -1.
      q_->SetInteger("VERSAO", Inteiro(r_.VersaoArvore, -1));
      q_->SetInteger("CRC", r_.CRC);
      q_->Executar();
      while (q_->Proximo()) {
        const std::string d = SemBrancos(q_->Campo(1u).AsString());
        // The rows come ordered by code, and the first one with a given description keeps the
        // name.
        if (!posicoes_.count(d)) posicoes_[d] = q_->Campo(0u).AsString();
      }
    }
    auto it = posicoes_.find(SemBrancos(nome));
    return it == posicoes_.end() ? std::string() : it->second;
  }
  plataforma::bd::TTransacao& t_;
  const Mobile_Intf::TMobile& r_;
  std::unique_ptr<TComando> q_;
  std::map<std::string, std::string> posicoes_;
};

// MACRO(a) / MACRO(a + b): the typed values joined, as one bound text.
void TrocarMacros(std::string& s, TScript& r, TValoresCampos& valores) {
  // Search goes on after each inserted marker. The values stay out of `s`, so a typed value that
  // itself holds "MACRO(" is not expanded.
  for (size_t p = s.find("MACRO("); p != std::string::npos; p = s.find("MACRO(", p)) {
    const size_t fim = s.find(')', p + 6);
    if (fim == std::string::npos) throw EConvertError("MACRO( sem fechamento no script");
    const std::string dentro = s.substr(p + 6, fim - p - 6);
    std::string valor;
    size_t a = 0;
    for (;;) {
      // Each part between "+" signs is one field name: MACRO(A + B) with the values 12 and 34
      // becomes the single parameter value 1234.
      const size_t b = dentro.find('+', a);
      valor += valores.Valor(SemBrancos(dentro.substr(a, b == std::string::npos ? std::string::npos : b - a)));
      if (b == std::string::npos) break;
      a = b + 1;
    }
    // Numbered from the parameters already present, so MontarItinerarios can go on with the next
    // number for its own.
    const std::string nome = fmt::format("TD_{}", r.Parametros.size() + 1);
    r.Parametros.emplace_back(nome, valor);
    // A text, as the quoted literal it stands for would be, whatever the column beside it.
    const std::string marca = fmt::format(" CAST(:{} AS VARCHAR(1024)) ", nome);
    s.replace(p, fim - p + 1, marca);
    p += marca.size();
  }
}

// Resumes after the replacement, so the loop ends even if `para` contains `de`.
void Trocar(std::string& s, const std::string& de, const std::string& para) {
  for (size_t p = s.find(de); p != std::string::npos; p = s.find(de, p + para.size())) s.replace(p, de.size(), para);
}

// One dynamic-table definition of the tree version.
struct TDefinicao {
  // The field order is that of the SELECT in Definicoes, which fills this struct by position; a
  // column added there needs its field at the same place.
  int32_t CodigoArvore = 0;
  std::string Posicao, Script, Modelo, Tipo, Nivel, Circular, Imediata, Sequencia;
};

std::vector<TDefinicao> Definicoes(plataforma::bd::TTransacao& t, const Mobile_Intf::TMobile& r) {
  std::vector<TDefinicao> d;
  // The join to MACROS_TABELA_DINAMICA leaves out tree rows without a script. The order by
  // position, then definition code, decides the order of the tables sent and which definition
  // MontarItinerarios takes as the first.
  TComando q(t,
             "SELECT MA.CODIGO, MA.POSICAO, MTD.SCRIPT_SQL_TECLADO, MTD.MODELO, MTD.TIPO, MTD.NIVEL, "
             "MTD.VISUALIZACAO_CIRCULAR, MTD.EXECUCAO_IMEDIATA, MTD.EXIGE_SEQUENCIA FROM MACROS M JOIN MACROS_ARVORE "
             "MA ON MA.CODIGO_MACRO = M.CODIGO AND MA.TIPO = 'C' AND MA.APAGADO = 'F' JOIN MACROS_TABELA_DINAMICA "
             "MTD ON MTD.CODIGO_MACRO_ARVORE = MA.CODIGO WHERE M.VERSAO = :VERSAO AND M.CRC = :CRC AND M.APAGADO = "
             "'F' ORDER BY MA.POSICAO, MTD.CODIGO");
  q.SetInteger("VERSAO", Inteiro(r.VersaoArvore, -1));
  q.SetInteger("CRC", r.CRC);
  q.Executar();
  while (q.Proximo()) {
    // NULL columns are read as empty text.
    auto texto = [&](unsigned i) { return q.Campo(i).IsNull() ? std::string() : q.Campo(i).AsString(); };
    d.push_back(
        {q.Campo(0u).AsInteger(), texto(1), texto(2), texto(3), texto(4), texto(5), texto(6), texto(7), texto(8)});
  }
  return d;
}

// The head of one table: its lines come before the records and name, by position, the field of the
// tree the table belongs to.
std::string MetaDados(const TDefinicao& d) {
  return LinhaTabelaDinamica("IDENTIFICADORCAMPOMETADADOS", d.Posicao) + LinhaTabelaDinamica("TIPOTABELA", d.Tipo) +
         LinhaTabelaDinamica("MODELO", d.Modelo) + LinhaTabelaDinamica("SEQUENCIAL", d.Sequencia) +
         LinhaTabelaDinamica("VISUALIZA_CIRCULAR", d.Circular) +
         LinhaTabelaDinamica("VISIBILIDADE_IMEDIATA", d.Imediata) + LinhaTabelaDinamica("NIVEL", d.Nivel);
}

// One record as the keypad gets it. Parent, child and coordinates are written as the text
// received, not as the numbers stored in the database, so a code that is not a number still goes
// out as written.
std::string LinhasRegistro(const std::string& posicao, const std::string& pai, const std::string& filho,
                           const std::string& lat, const std::string& lon, int indice, const std::string& retorno,
                           const std::string& texto) {
  return LinhaTabelaDinamica("IDENTIFICADORCAMPODINAMICO", posicao) + LinhaTabelaDinamica("CODIGOPAI", pai) +
         LinhaTabelaDinamica("CODIGOFILHO", filho) + LinhaTabelaDinamica("LATITUDE", lat) +
         LinhaTabelaDinamica("LONGITUDE", lon) + LinhaTabelaDinamica("INDICEVISUALIZACAO", std::to_string(indice)) +
         LinhaTabelaDinamica("INDICEEXECUCAO", "0") + LinhaTabelaDinamica("SELECIONADO", "0") +
         LinhaTabelaDinamica("VALORRETORNO", retorno) + LinhaTabelaDinamica("TEXTOEXIBICAO", texto);
}

// The table's own row, in a transaction of its own so that its key is kept whatever becomes of
// the answer's.
int32_t InserirMetaDados(const TDefinicao& d, const TContextoTabelaDinamica& c) {
  plataforma::bd::TTransacao t(*c.Banco);
  const int64_t chave = c.Banco->ProximoValorGerador(t, "GEN_TABELAS_DINAMICAS");
  TComando q(t,
             "INSERT INTO TABELAS_DINAMICAS (CODIGO, CODIGO_VEICULO, CODIGO_DISPOSITIVO, POSICAO, TIPO, MODELO, NIVEL, "
             "DATAHORA_GERACAO) VALUES (:CODIGO, :CODIGO_VEICULO, :CODIGO_DISPOSITIVO, :POSICAO, :TIPO, :MODELO, "
             ":NIVEL, :DATAHORA_GERACAO)");
  q.SetInt64("CODIGO", chave);
  q.SetInteger("CODIGO_VEICULO", c.CodigoVeiculo);
  q.SetInteger("CODIGO_DISPOSITIVO", c.CodigoDispositivo);
  // A position or level that is not a number is stored as 0.
  q.SetInteger("POSICAO", Inteiro(d.Posicao));
  // Cut by characters, not bytes, so an accented letter at the limit is not split.
  q.SetString("TIPO", Caracteres(d.Tipo, 10));
  q.SetString("MODELO", Caracteres(d.Modelo, 1));
  q.SetInteger("NIVEL", Inteiro(d.Nivel));
  q.SetDateTime("DATAHORA_GERACAO", c.Agora);
  q.Executar();
  // Committed before any record is written: the records, stored in the answer's transaction, carry
  // this key.
  t.Commit();
  return static_cast<int32_t>(chave);
}

// One row of TABELAS_DINAMICAS_REGISTROS; GravarRegistros adds the table's key.
struct TRegistro {
  int64_t Codigo = 0;
  int32_t Pai = 0, Filho = 0, Latitude = 0, Longitude = 0, Grupo = 0, Campo = 0;
  std::string Retorno, Texto;
};

// Builds one EXECUTE BLOCK with `n` inserts, so a whole block of records goes in one execution.
// Value k of record r is named Pk_r, which is the naming GravarRegistros must follow when it
// binds.
std::string SqlBloco(int n) {
  std::string cab = "EXECUTE BLOCK (", corpo;
  // Entry k is the type of column k in the INSERT below; both lists and the bindings in
  // GravarRegistros must change together.
  static const char* const kTipos[] = {"BIGINT",  "INTEGER", "INTEGER", "INTEGER",      "INTEGER",
                                       "INTEGER", "INTEGER", "INTEGER", "VARCHAR(250)", "VARCHAR(250)"};
  for (int r = 0; r < n; ++r) {
    corpo +=
        "INSERT INTO TABELAS_DINAMICAS_REGISTROS (CODIGO, CODIGO_TABELAS_DINAMICAS, CODIGO_PAI, CODIGO_FILHO, "
        "LATITUDE, LONGITUDE, CODIGO_GRUPO, CODIGO_CAMPO, VALOR_RETORNO, TEXTO_EXIBICAO) VALUES (";
    for (int k = 0; k < 10; ++k) {
      // Every declaration but the very first is preceded by a comma: for one record the head reads
      // P0_0 BIGINT = :P0_0,P1_0 INTEGER = :P1_0 and so on.
      cab += fmt::format("{}P{}_{} {} = :P{}_{}", (r || k) ? "," : "", k, r, kTipos[k], k, r);
      corpo += fmt::format("{}:P{}_{}", k ? "," : "", k, r);
    }
    corpo += ");\n";
  }
  return cab + ") AS BEGIN\n" + corpo + "END";
}

void GravarRegistros(plataforma::bd::TTransacao& t, int32_t tabela, const std::vector<TRegistro>& regs) {
  // Prepared blocks are kept by their number of records. 60 records run as 25, 25 and 10, with
  // only two statements prepared.
  std::map<int, std::unique_ptr<TComando>> blocos;
  for (size_t i = 0; i < regs.size(); i += kRegistrosPorBloco) {
    const int n = static_cast<int>(std::min<size_t>(kRegistrosPorBloco, regs.size() - i));
    auto& q = blocos[n];
    if (!q) q = std::make_unique<TComando>(t, SqlBloco(n));
    for (int r = 0; r < n; ++r) {
      const auto& g = regs[i + static_cast<size_t>(r)];
      auto p = [&](int k) { return fmt::format("P{}_{}", k, r); };
      q->SetInt64(p(0), g.Codigo);
      q->SetInteger(p(1), tabela);
      q->SetInteger(p(2), g.Pai);
      q->SetInteger(p(3), g.Filho);
      q->SetInteger(p(4), g.Latitude);
      q->SetInteger(p(5), g.Longitude);
      q->SetInteger(p(6), g.Grupo);
      q->SetInteger(p(7), g.Campo);
      // 250 matches the VARCHAR(250) declared in SqlBloco; a longer text would not fit the
      // parameter.
      q->SetString(p(8), Caracteres(g.Retorno, 250));
      q->SetString(p(9), Caracteres(g.Texto, 250));
    }
    q->Executar();
  }
}

// The record lines of one table from its vertical rows, its records stored under `tabela`.
std::string MontarComandoTabelaDinamica(std::vector<TLinhaVertical> linhas, const TLayoutTabelaDinamica& l,
                                        const TDefinicao& d, int32_t tabela, const TContextoTabelaDinamica& c,
                                        int& quantidade) {
  // Cut before anything is compared, so the mask names further down meet descriptions of at most
  // 20 characters.
  for (auto& v : linhas) {
    v.Valor = Caracteres(v.Valor, kTamanhoTextoVertical);
    v.Descricao = Caracteres(v.Descricao, kTamanhoTextoVertical);
  }
  const auto ordem = OrdemGrupos(linhas);
  // No group to send: nothing is stored, no keys are drawn and `quantidade` stays as it was.
  if (ordem.empty()) return {};
  std::map<int32_t, std::vector<const TLinhaVertical*>> porGrupo;
  // Holds pointers into `linhas`, which must not grow or be reordered from here on.
  for (const auto& v : linhas) porGrupo[v.Grupo].push_back(&v);
  // The layout gives the field codes under which latitude, longitude and return value are found
  // among a group's rows.
  const int32_t campoLat = Inteiro(l.Latitude), campoLon = Inteiro(l.Longitude), campoRet = Inteiro(l.Retorno);
  // Keys drawn at once: one round trip for the whole table.
  const int64_t ultima =
      c.Banco->ProximoValorGerador(*c.Transacao, "GEN_TABELAS_DINAMICAS_REGISTROS", static_cast<int64_t>(ordem.size()));
  // The generator moves by the number of groups and returns the last key of the range. With 3
  // groups and 110 returned, the start is 107 and the records get 108, 109 and 110.
  int64_t chave = ultima - static_cast<int64_t>(ordem.size());
  std::string texto;
  std::vector<TRegistro> regs;
  regs.reserve(ordem.size());
  int indice = 0;
  for (int32_t grupo : ordem) {
    const auto& doGrupo = porGrupo[grupo];
    // The first row of the group with that field code wins; `seNao` stands in when the group has
    // none.
    auto valor = [&](int32_t campo, const char* seNao) {
      for (const auto* v : doGrupo)
        if (v->Campo == campo) return v->Valor;
      return std::string(seNao);
    };
    TRegistro r;
    r.Codigo = ++chave;
    r.Grupo = grupo;
    r.Campo = campoRet;
    const std::string lat = valor(campoLat, "0"), lon = valor(campoLon, "0");
    r.Latitude = Inteiro(lat);
    r.Longitude = Inteiro(lon);
    r.Pai = Inteiro(l.CodigoPai);
    r.Filho = Inteiro(l.CodigoFilho);
    r.Retorno = valor(campoRet, "");
    // With PK(...) the keypad gets the record's key in place of the value, and sends it back when
    // the driver picks the record. The value itself is stored in VALOR_RETORNO, where
    // ResolverCampoTabelaDinamica reads it.
    const std::string retornoDispositivo = l.RetornoPK ? std::to_string(r.Codigo) : r.Retorno;
    // The shown text is the masked values joined in the order of the masks, with nothing between
    // them. A mask whose name is not in the group adds nothing, and of several rows with the same
    // description only the first is used.
    for (const auto& m : l.Mascaras) {
      for (const auto* v : doGrupo)
        if (v->Descricao == m.Nome) {
          // The size limit applies to the raw value, before the mask adds its literals; 0 or less
          // means no limit.
          const std::string bruto =
              m.TamanhoMaximo > 0 ? Caracteres(v->Valor, static_cast<size_t>(m.TamanhoMaximo)) : v->Valor;
          r.Texto += FormatarMascara(m.Mascara, bruto);
          break;
        }
    }
    texto += LinhasRegistro(d.Posicao, l.CodigoPai, l.CodigoFilho, lat, lon, ++indice, retornoDispositivo, r.Texto);
    regs.push_back(std::move(r));
  }
  // Stored before the text is returned, so a failed insert leaves this method by exception and no
  // lines go out for records that were not written.
  GravarRegistros(*c.Transacao, tabela, regs);
  quantidade += indice;
  return texto;
}

void MontarTabelas(TTabelasDinamicasMontadas& m, TContextoTabelaDinamica& c) {
  Logar(c, "TABELAS_DINAMICAS");
  const auto defs = Definicoes(*c.Transacao, *c.Resposta);
  // Shared by the definitions, so the tree's field names are read once for all the tables.
  TValoresCampos valores(*c.Transacao, *c.Resposta);
  for (const auto& d : defs) {
    // Each definition collects into its own variables and is added to `m` only at the end, so a
    // failed table leaves nothing of itself in the text and the tables after it are still built.
    std::string meta, registros;
    int quantidade = 0;
    std::vector<int32_t> tabelas;
    try {
      const auto layout = LerLayoutTabelaDinamica(d.Script);
      TScript s;
      s.Sql = layout.Sql;
      // Works on the rebuilt SQL, so a MACRO in the replaced column list is no longer there to be
      // bound.
      TrocarMacros(s.Sql, s, valores);
      // Must come after the replacement and before the query is prepared: this is the text that
      // will run.
      VerificarSomenteSelect(s.Sql);
      Logar(c, "TABELAS_DINAMICAS = " + d.Script);
      Logar(c, fmt::format("SELECT = {}", s.Sql));
      std::vector<TLinhaVertical> linhas;
      {
        TComando q(*c.Transacao, s.Sql);
        Vincular(q, s);
        q.Executar();
        const int iCodigo = q.IndiceCampo("CODIGO"), iGrupo = q.IndiceCampo("CODIGO_GRUPO"),
                  iCampo = q.IndiceCampo("CODIGO_CAMPO"), iValor = q.IndiceCampo("VALOR"),
                  iDescricao = q.IndiceCampo("DESCRICAO");
        // These four columns are needed to form groups and values, while CODIGO is optional and
        // read as 0 when absent.
        if (iGrupo < 0 || iCampo < 0 || iValor < 0 || iDescricao < 0)
          throw EConvertError("Consulta da tabela dinâmica sem CODIGO_GRUPO, CODIGO_CAMPO, VALOR ou DESCRICAO");
        auto texto = [&](int i) {
          return q.Campo(static_cast<unsigned>(i)).IsNull() ? std::string()
                                                            : q.Campo(static_cast<unsigned>(i)).AsString();
        };
        while (q.Proximo()) {
          TLinhaVertical v;
          v.Codigo = iCodigo >= 0 ? q.Campo(static_cast<unsigned>(iCodigo)).AsInt64() : 0;
          v.Grupo = q.Campo(static_cast<unsigned>(iGrupo)).AsInteger();
          v.Campo = q.Campo(static_cast<unsigned>(iCampo)).AsInteger();
          v.Valor = texto(iValor);
          v.Descricao = texto(iDescricao);
          linhas.push_back(std::move(v));
        }
      }
      int32_t tabela = 0;
      try {
        // The table gets its row even when the query returned nothing; its head is then sent with
        // no records.
        tabela = InserirMetaDados(d, c);
        meta = MetaDados(d);
        tabelas.push_back(tabela);
      } catch (const std::exception& e) {
        LogarErro(c, "TProcessarMacrosInformarDados.MontarComandoMetaDadosTabelaDinamica", e);
        // Without a table key its records could not be stored, so the whole definition is skipped.
        continue;
      }
      if (linhas.empty()) {
        Logar(c, "NÃO MONTAR COMANDO TABELA DINAMICA");
      } else {
        Logar(c, "MONTAR REGISTROS");
        try {
          registros = MontarComandoTabelaDinamica(std::move(linhas), layout, d, tabela, c, quantidade);
        } catch (const std::exception& e) {
          LogarErro(c, "TProcessarMacrosInformarDados.MontarComandoTabelaDinamica", e);
          // The head stays: the keypad gets the table empty rather than with part of its records.
          registros.clear();
          quantidade = 0;
        }
      }
    } catch (const std::exception& e) {
      LogarErro(c, "TProcessarMacrosInformarDados.MontarTabelasDinamicas", e);
      continue;
    }
    m.MetaDados += meta;
    m.Registros += registros;
    m.QuantidadeRegistros += quantidade;
    m.Tabelas.insert(m.Tabelas.end(), tabelas.begin(), tabelas.end());
  }
}

// The answer's fields as last stored for the same vehicle, device, session and function: a
// request for the rest of a table names none of its own.
void CamposDaRespostaGuardada(const TContextoTabelaDinamica& c, Mobile_Intf::TMobile& r) {
  // Takes the highest repository code for this vehicle, device, session and function. When nothing
  // is stored the subquery is null, no row comes back and the field list ends empty.
  TComando q(*c.Transacao,
             "SELECT MA.POSICAO, TVCT.DESCRICAO, TRC.VALOR_STRING, TRC.VALOR_INTEIRO, TRC.VALOR_FLOAT, "
             "TRC.CODIGO_MACROS_VALORVALIDO, TRC.STATUS, (SELECT FIRST 1 MV.POSICAO FROM MACROS_ARVORE MV WHERE "
             "MV.CODIGO = TRC.CODIGO_MACROS_VALORVALIDO) FROM TABELAS_REPOSITORIO_CAMPOS TRC JOIN MACROS_ARVORE MA ON "
             "MA.CODIGO = TRC.CODIGO_MACROS_ARVORE LEFT JOIN TAB_VERT_CAMPOS TVC ON TVC.CODIGO = MA.CAMPO_TABELA LEFT "
             "JOIN TAB_VERT_CAMPOS_TIPOS TVCT ON TVCT.CODIGO = TVC.CODIGO_CAMPO_TIPO WHERE "
             "TRC.CODIGO_TABELAS_REPOSITORIO = (SELECT MAX(TR.CODIGO) FROM TABELAS_REPOSITORIO TR WHERE "
             "TR.CODIGOVEICULO = :VEICULO AND TR.CODIGODISPOSITIVO = :DISPOSITIVO AND TR.SESSAO = :SESSAO AND "
             "TR.ID_FUNCAO = :FUNCAO)");
  q.SetInteger("VEICULO", c.CodigoVeiculo);
  q.SetInteger("DISPOSITIVO", c.CodigoDispositivo);
  q.SetString("SESSAO", Caracteres(r.Sessao, 64));
  q.SetInteger("FUNCAO", Inteiro(r.IDFuncao));
  q.Executar();
  auto& campos = r.GetListaCampos();
  // Replaces the fields of `r`, so the caller passes a copy of the answer and not the answer
  // itself.
  campos.Clear();
  while (q.Proximo()) {
    auto& f = campos.Add();
    f.IdCampo = q.Campo(0u).AsString();
    const std::string tipo = Maiusculas(q.Campo(1u).IsNull() ? std::string() : q.Campo(1u).AsString());
    // The value lives in a column chosen by the field's type: INTEGER in VALOR_INTEIRO, DECIMAL in
    // VALOR_FLOAT, any other type, or none, in VALOR_STRING.
    const unsigned coluna = tipo == "INTEGER" ? 3u : tipo == "DECIMAL" ? 4u : 2u;
    f.ValorCampo = q.Campo(coluna).IsNull() ? std::string() : q.Campo(coluna).AsString();
    // Column 7 is the tree position of the valid value, looked up from its code in column 5.
    f.IdValorValido = q.Campo(7u).IsNull() ? std::string() : q.Campo(7u).AsString();
    f.Status = q.Campo(6u).IsNull() ? 0 : Inteiro(q.Campo(6u).AsString());
  }
}

// Both updates run in the answer's transaction, so the vehicle link and the itinerary change
// together or not at all.
void AtivarItinerario(const TContextoTabelaDinamica& c, int32_t itinerario, int32_t dinVeiculo) {
  TComando v(*c.Transacao,
             "UPDATE TABELAS_DINAMICAS_VEICULOS SET CODIGO_VEICULO = :VEICULO, CODIGO_DISPOSITIVO = :DISPOSITIVO, "
             "ATIVO = 'T', DATA_HORA = :AGORA WHERE CODIGO_DIN_VEICULO = :CODIGO");
  v.SetInteger("VEICULO", c.CodigoVeiculo);
  v.SetInteger("DISPOSITIVO", c.CodigoDispositivo);
  v.SetDateTime("AGORA", c.Agora);
  v.SetInteger("CODIGO", dinVeiculo);
  v.Executar();
  TComando i(*c.Transacao,
             "UPDATE TABELAS_DINAMICAS_ITINERARIO SET STATUS = 'INI', DATAHORA_ATIVACAO = :AGORA, SITUACAO_ATUAL = "
             "'ATI', SESSAO = :SESSAO, HODOMETRO = :HODOMETRO WHERE CODIGO_ITINERARIO = :CODIGO");
  i.SetDateTime("AGORA", c.Agora);
  i.SetString("SESSAO", Caracteres(Aparado(c.Resposta->Sessao), 64));
  // Keeps the low 32 bits of the odometer, the width of the integer parameter.
  i.SetInteger("HODOMETRO", static_cast<int32_t>(static_cast<uint32_t>(c.Resposta->Hodometro & 0xFFFFFFFF)));
  i.SetInteger("CODIGO", itinerario);
  i.Executar();
}

// The itinerary table. Several dynamic tables in the script's rows are sent as one list under
// the first definition's metadata, in the order the script returns them, numbered on across
// tables; every itinerary among the rows sent is activated.
void MontarItinerarios(TTabelasDinamicasMontadas& m, TContextoTabelaDinamica& c) {
  Logar(c, "TABELAS_DINAMICAS_ITINERARIOS");
  const auto defs = Definicoes(*c.Transacao, *c.Resposta);
  if (defs.empty()) return;
  const auto& d = defs.front();
  // How many rows the keypad already has: 0 on a first request, and a negative number counts as 0.
  const int seq = std::max(0, c.Resposta->SeqTabelaDinamica);
  try {
    Mobile_Intf::TMobile resposta;
    // Works on a copy, since a request for the rest of the table has its fields replaced by the
    // stored ones.
    resposta.Assign(*c.Resposta);
    if (seq > 0) CamposDaRespostaGuardada(c, resposta);
    TValoresCampos valores(*c.Transacao, resposta);
    TScript s;
    s.Sql = d.Script;
    TrocarMacros(s.Sql, s, valores);
    const std::string kIdentificador = "CAMPO_FIXO(IDENTIFICADOR_VEICULO)";
    // The identifier is text from outside, so it is bound like a macro value. Its parameters go on
    // from the macros' numbers: after TD_1 and TD_2 comes TD_3.
    for (size_t p = s.Sql.find(kIdentificador); p != std::string::npos; p = s.Sql.find(kIdentificador, p)) {
      const std::string nome = fmt::format("TD_{}", s.Parametros.size() + 1);
      s.Parametros.emplace_back(nome, c.IdentificadorVeiculo);
      const std::string marca = fmt::format(" CAST(:{} AS VARCHAR(64)) ", nome);
      s.Sql.replace(p, kIdentificador.size(), marca);
      p += marca.size();
    }
    // The program's own values: a number and a date it writes itself.
    Trocar(s.Sql, "CAMPO_FIXO(CODIGO_VEICULO)", std::to_string(c.CodigoVeiculo));
    Trocar(s.Sql, "CAMPO_FIXO(DATA_EXECUCAO)", "'" + plataforma::FormatarDataHora("dd.mm.yyyy", c.Agora) + "'");
    // Runs after the last replacement, so it also covers the values written straight into the
    // text.
    VerificarSomenteSelect(s.Sql);
    Logar(c, fmt::format("SELECT = {}", s.Sql));
    struct TLinhaItinerario {
      int32_t Tabela, Itinerario, DinVeiculo;
      std::string Pai, Filho, Lat, Lon, Codigo, Texto;
    };
    std::vector<TLinhaItinerario> linhas;
    int total = 0;
    {
      TComando q(*c.Transacao, s.Sql);
      Vincular(q, s);
      q.Executar();
      auto texto = [&](const char* nome) {
        // A column the script does not return reads as empty text, the same as NULL.
        const int i = q.IndiceCampo(nome);
        return i < 0 || q.Campo(static_cast<unsigned>(i)).IsNull() ? std::string()
                                                                   : q.Campo(static_cast<unsigned>(i)).AsString();
      };
      while (q.Proximo()) {
        ++total;
        // Only rows marked F go on. A script without the EXECUTADO column therefore yields no rows
        // to send.
        if (Aparado(texto("EXECUTADO")) != "F") continue;
        linhas.push_back({Inteiro(texto("CODIGO_TABELAS_DINAMICAS")), Inteiro(texto("CODIGO_ITINERARIO")),
                          Inteiro(texto("CODIGO_DIN_VEICULO")), texto("CODIGO_PAI"), texto("CODIGO_FILHO"),
                          texto("LATITUDE"), texto("LONGITUDE"), texto("CODIGO"), texto("TEXTO_EXIBICAO")});
      }
    }
    Logar(c, fmt::format("Qtde de registros: {}", total));
    Logar(c, fmt::format("Qtde de registros não executados: {}", linhas.size()));
    std::vector<int32_t> tabelas;
    // Keeps each table code once, in the order it first appears.
    for (const auto& l : linhas)
      if (std::find(tabelas.begin(), tabelas.end(), l.Tabela) == tabelas.end()) tabelas.push_back(l.Tabela);
    Logar(c, fmt::format("MONTAR METADADOS - codigosTabelasDinamicas.Count [{}]", tabelas.size()));
    // With no row left to run, `m` stays without metadata or records.
    if (tabelas.empty()) return;
    std::string meta = MetaDados(d);
    if (seq == 0) {
      // Done on the first request only: running it again for the rest of the list would overwrite
      // the activation time and odometer. Several rows of one itinerary and vehicle link activate
      // it once.
      std::set<std::pair<int32_t, int32_t>> ativados;
      for (const auto& l : linhas)
        if (ativados.insert({l.Itinerario, l.DinVeiculo}).second) {
          Logar(c, fmt::format("INICIAR ITINERARIO - {} - {} - {} - {} - {} - {}", c.CodigoVeiculo, c.CodigoDispositivo,
                               l.Itinerario, l.DinVeiculo, c.Resposta->Hodometro, c.Resposta->Sessao));
          AtivarItinerario(c, l.Itinerario, l.DinVeiculo);
        }
    }
    Logar(c, fmt::format("MONTAR REGISTROS - qrySelectDinamico.RecordCount [{}]", linhas.size()));
    std::string registros;
    int quantidade = 0;
    // Skips the rows already sent but keeps their numbering. With 10 rows and seq 4, rows 5 to 10
    // go out numbered 5 to 10 and `quantidade` is 6. A seq past the end sends the head alone.
    for (size_t i = static_cast<size_t>(seq); i < linhas.size(); ++i) {
      const auto& l = linhas[i];
      Logar(c, fmt::format("Registro: {} Descrição: {}", i + 1, l.Texto));
      // The record's existing CODIGO goes out as the return value; no new records are stored on
      // this path.
      registros += LinhasRegistro(d.Posicao, l.Pai, l.Filho, l.Lat.empty() ? "0" : l.Lat, l.Lon.empty() ? "0" : l.Lon,
                                  static_cast<int>(i) + 1, l.Codigo, l.Texto);
      ++quantidade;
    }
    // Filled only once everything above has worked, so an exception leaves `m` without half a
    // list.
    m.MetaDados += meta;
    m.Registros += registros;
    m.QuantidadeRegistros += quantidade;
    m.Tabelas = tabelas;
  } catch (const std::exception& e) {
    LogarErro(c, "TProcessarMacrosInformarDados.MontarTabelasDinamicasItinerario", e);
  }
}

}  // namespace

// ("NIVEL", "2") gives NIVEL=2 and a carriage return. Line ends in the value become blanks one for
// one, so the reserved size is exact.
std::string LinhaTabelaDinamica(const std::string& chave, const std::string& valor) {
  std::string r;
  r.reserve(chave.size() + valor.size() + 2);
  r += chave;
  r += '=';
  // A value never breaks its line: the keypad reads one line per carriage return.
  for (char ch : valor) r += (ch == '\r' || ch == '\n') ? ' ' : ch;
  r += '\r';
  return r;
}

// The itinerary marker wins when a script has both. Only the marker is looked at; the SQL that
// runs comes from the definitions in the tree.
TMarcaTabelaDinamica MarcaTabelaDinamica(const std::string& scriptFuncao) {
  if (scriptFuncao.find("TABELAS_DINAMICAS_ITINERARIOS(") != std::string::npos)
    return TMarcaTabelaDinamica::Itinerarios;
  if (scriptFuncao.find("TABELAS_DINAMICAS(") != std::string::npos) return TMarcaTabelaDinamica::Tabelas;
  return TMarcaTabelaDinamica::Nenhuma;
}

// With mask "00/00;0;_" the value 1234 gives 12/34. A mask position left without a character shows
// a blank, and characters of the value beyond the last position are dropped. An empty mask returns
// the value as it is.
std::string FormatarMascara(const std::string& mascaraCompleta, const std::string& valor) {
  if (mascaraCompleta.empty()) return valor;
  // "mask;save literals;blank": the ";" that separate the fields are the last two unescaped ones.
  std::string mascara = mascaraCompleta;
  // True means the value already carries the mask's literals, so they are consumed along with it.
  // It becomes false only when that part of the mask is exactly "0".
  bool salvaLiterais = true;
  std::vector<size_t> separadores;
  for (size_t i = 0; i < mascara.size(); ++i) {
    // An escaped character is stepped over, so "\;" stays in the mask as a literal.
    if (mascara[i] == '\\') {
      ++i;
      continue;
    }
    if (mascara[i] == ';') separadores.push_back(i);
  }
  if (separadores.size() >= 2) {
    // Taking the last two leaves any earlier ";" in the mask, where it is shown as a literal.
    const size_t a = separadores[separadores.size() - 2], b = separadores.back();
    salvaLiterais = mascara.substr(a + 1, b - a - 1) != "0";
    mascara = mascara.substr(0, a);
  } else if (separadores.size() == 1) {
    salvaLiterais = mascara.substr(separadores[0] + 1) != "0";
    mascara = mascara.substr(0, separadores[0]);
  }
  std::string r;
  size_t v = 0;
  int caixa = 0;  // 1 upper, -1 lower
  // Judges a character by its first byte. From 0x80 up it starts a non-ASCII UTF-8 character,
  // which passes as a letter.
  auto aceita = [](char tipo, unsigned char ch) {
    switch (tipo) {
      case '0':
      case '9': return std::isdigit(ch) != 0;
      case '#': return std::isdigit(ch) != 0 || ch == '+' || ch == '-';
      case 'L':
      case 'l': return std::isalpha(ch) != 0 || ch >= 0x80;
      case 'A':
      case 'a': return std::isalnum(ch) != 0 || ch >= 0x80;
      default: return true;  // C, c
    }
  };
  for (size_t i = 0; i < mascara.size(); ++i) {
    const char m = mascara[i];
    if (m == '!') continue;
    if (m == '>') {
      if (i + 1 < mascara.size() && mascara[i + 1] == '<') {
        caixa = 0;
        ++i;
      } else {
        caixa = 1;
      }
      continue;
    }
    if (m == '<') {
      caixa = -1;
      continue;
    }
    if (std::string_view("09#LlAaCc").find(m) != std::string_view::npos) {
      if (v >= valor.size()) {
        r += ' ';
        continue;
      }
      // One character of the value (a UTF-8 sequence counts as one).
      size_t n = 1;
      while (v + n < valor.size() && (static_cast<unsigned char>(valor[v + n]) & 0xC0) == 0x80) ++n;
      const std::string ch = valor.substr(v, n);
      v += n;
      // A character that does not fit is used up and shown as a blank: mask "00" with the value a5
      // gives a blank and then 5.
      if (!aceita(m, static_cast<unsigned char>(ch[0]))) {
        r += ' ';
        continue;
      }
      // An accented letter changes case whole ("í" -> "Í"), not left small inside a capital word.
      if (caixa == 1)
        r += plataforma::MaiusculasPt(ch);
      else if (caixa == -1)
        r += plataforma::MinusculasPt(ch);
      else
        r += ch;
      continue;
    }
    // A literal (escaped or not; "_" shows a blank).
    char literal = m;
    if (m == '\\' && i + 1 < mascara.size()) literal = mascara[++i];
    // The test looks at the mask character itself, so a plain "_" shows a blank while "\_" shows
    // the underscore.
    const char mostrado = (m == '_') ? ' ' : (m == ':' || m == '/') ? m : literal;
    r += mostrado;
    // With literals saved, mask "00/00" and the value 12/34 consume the "/" here. If the value
    // lacks the literal nothing is skipped, so 1234 gives 12/34 as well.
    if (salvaLiterais && v < valor.size() && valor[v] == mostrado) ++v;
  }
  return r;
}

// Reads the column list between SELECT and FROM as a layout, not as SQL: TABELA_DINAMICA(parent,
// child, latitude, longitude, return, extra), then optional masks in brackets. The list is
// replaced in Sql by real columns, and a missing or unreadable part raises EConvertError.
TLayoutTabelaDinamica LerLayoutTabelaDinamica(const std::string& script) {
  TLayoutTabelaDinamica l;
  const size_t select = AcharPalavra(script, "SELECT");
  if (select == std::string::npos) throw EConvertError("Script de tabela dinâmica sem SELECT");
  // The search starts after the 6 letters of SELECT and takes the first FROM that stands as a
  // whole word outside quotes.
  const size_t from = AcharPalavra(script, "FROM", select + 6);
  if (from == std::string::npos) throw EConvertError("Script de tabela dinâmica sem FROM");
  const std::string lista = script.substr(select + 6, from - select - 6);
  const size_t td = lista.find("TABELA_DINAMICA");
  if (td == std::string::npos) throw EConvertError("Script de tabela dinâmica sem TABELA_DINAMICA(");
  const size_t abre = lista.find('(', td);
  if (abre == std::string::npos) throw EConvertError("TABELA_DINAMICA sem argumentos");
  const size_t fecha = FechaParentese(lista, abre + 1);
  if (fecha == std::string::npos) throw EConvertError("TABELA_DINAMICA( sem fechamento");
  auto args = SepararArgumentos(lista.substr(abre + 1, fecha - abre - 1));
  if (args.size() != 6)
    throw EConvertError(fmt::format("TABELA_DINAMICA com {} argumentos (esperados 6)", args.size()));
  for (auto& a : args) a = Aparado(a);
  l.CodigoPai = args[0];
  l.CodigoFilho = args[1];
  l.Latitude = args[2];
  l.Longitude = args[3];
  l.Extra = args[5];
  const std::string ret = SemBrancos(args[4]);
  // "PK(7)" sets RetornoPK and leaves Retorno as 7: the text after the 3 characters "PK(", without
  // the closing parenthesis. The prefix test comes first, so back() is not called on an empty
  // text.
  if (Maiusculas(ret).rfind("PK(", 0) == 0 && ret.back() == ')') {
    l.RetornoPK = true;
    l.Retorno = ret.substr(3, ret.size() - 4);
  } else {
    l.Retorno = ret;
  }
  // Searched from the closing parenthesis on, so a bracket inside the arguments is not taken for
  // the mask list.
  const size_t colchete = lista.find('[', fecha);
  if (colchete != std::string::npos) {
    const size_t fim = lista.find(']', colchete);
    if (fim == std::string::npos) throw EConvertError("Lista de máscaras sem ']'");
    // Each mask is in parentheses, so the commas inside one do not split the list. ('PLACA', 8,
    // 'LLL-0000') gives the name PLACA, the size 8 and the mask LLL-0000.
    for (auto& m : SepararArgumentos(lista.substr(colchete + 1, fim - colchete - 1))) {
      std::string t = Aparado(m);
      if (t.empty()) continue;
      if (t.front() != '(' || t.back() != ')') throw EConvertError(fmt::format("Máscara ilegível: {}", t));
      // The mask itself may hold commas: the name and the size are the first two parts.
      const std::string dentro = t.substr(1, t.size() - 2);
      const size_t v1 = dentro.find(','), v2 = v1 == std::string::npos ? v1 : dentro.find(',', v1 + 1);
      if (v2 == std::string::npos) throw EConvertError(fmt::format("Máscara ilegível: {}", t));
      TMascaraTabelaDinamica mk;
      mk.Nome = Aparado(dentro.substr(0, v1));
      if (mk.Nome.size() >= 2 && mk.Nome.front() == '\'' && mk.Nome.back() == '\'')
        mk.Nome = mk.Nome.substr(1, mk.Nome.size() - 2);
      // A size that is not a number becomes 0, which means no limit.
      mk.TamanhoMaximo = Inteiro(dentro.substr(v1 + 1, v2 - v1 - 1));
      mk.Mascara = Aparado(dentro.substr(v2 + 1));
      if (mk.Mascara.size() >= 2 && mk.Mascara.front() == '\'' && mk.Mascara.back() == '\'')
        mk.Mascara = mk.Mascara.substr(1, mk.Mascara.size() - 2);
      l.Mascaras.push_back(std::move(mk));
    }
  }
  l.Sql = script.substr(0, select + 6) + " distinct I.*, TCC.* " + script.substr(from);
  return l;
}

// Gives each group once: the first row's group, then the group of the last row still left, again
// and again. Rows of groups 1, 1, 2, 2, 3, 3 give 1, 3, 2. Group 0 means none and ends the walk
// when it is reached.
std::vector<int32_t> OrdemGrupos(const std::vector<TLinhaVertical>& linhas) {
  std::vector<int32_t> ordem;
  std::vector<int32_t> restantes;
  restantes.reserve(linhas.size());
  for (const auto& l : linhas) restantes.push_back(l.Grupo);
  int32_t grupo = restantes.empty() ? 0 : restantes.front();
  while (grupo != 0) {
    ordem.push_back(grupo);
    // Removing every row of the group is what keeps it from coming up twice and makes the loop
    // end.
    restantes.erase(std::remove(restantes.begin(), restantes.end(), grupo), restantes.end());
    grupo = restantes.empty() ? 0 : restantes.back();
  }
  return ordem;
}

TTabelasDinamicasMontadas MontarTabelasDinamicas(const std::string& scriptFuncao, TContextoTabelaDinamica& c) {
  TTabelasDinamicasMontadas m;
  m.Marca = MarcaTabelaDinamica(scriptFuncao);
  // The marker is set even when the context lacks the bank, the transaction or the answer, so the
  // caller still sees what the script asked for.
  if (m.Marca == TMarcaTabelaDinamica::Nenhuma || !c.Banco || !c.Transacao || !c.Resposta) return m;
  try {
    if (m.Marca == TMarcaTabelaDinamica::Itinerarios)
      MontarItinerarios(m, c);
    else
      MontarTabelas(m, c);
  } catch (const std::exception& e) {
    // Errors stop here and are logged, such as a failed read of the definitions; the caller gets
    // what `m` held by then.
    LogarErro(c, "TProcessarMacrosInformarDados.MontarTabelasDinamicas", e);
  }
  return m;
}

bool EnviarTabelasDinamicas(const TTabelasDinamicasMontadas& m, const TContextoTabelaDinamica& c) {
  auto w = Registro().EnvioComandos();
  // False means nothing was queued: no sending worker is registered, or the context has no answer
  // to take the serial numbers from.
  if (!w || !c.Resposta) return false;
  Logar(c, "ENVIANDO COMANDO DINÂMICO");
  DBDispositivos_Intf::TEnvioComandos p;
  p.CodigoDispositivo = c.CodigoDispositivo;
  p.CodigoVeiculo = c.CodigoVeiculo;
  p.UltimoSerial = 0;
  p.Ultima_DataHora = c.DataHoraBaixaHistorico;
  p.NumeroSerie = c.Resposta->NumeroSerieAVL;
  // The table text travels in the VersaoFW field. It is not checked for being empty here, so the
  // caller decides whether there is something to send.
  p.VersaoFW = m.Texto();
  p.IdentificadorDispositivo = c.Dispositivo;
  p.IdentificadorTecnologia = "10";
  p.Descricao = "Envio Tabelas Dinamicas";
  p.TipoComando = "TDI";
  p.CRC = c.CgVeiculoCrc;
  p.CodigoGrupoCRC = c.CodigoGrupoCgVeiculo;
  p.CodigoTipoDispositivo = 0;
  p.NumeroSerieMobile = c.Resposta->NumeroSerieMobile;
  p.TunelOrigem = c.TunelOrigem;
  w->AdicionarComando(p);
  // Says only that the command was handed to the worker, not that the unit received it.
  return true;
}

bool ResolverCampoTabelaDinamica(plataforma::bd::TTransacao& t, const Mobile_Intf::TMobile& resposta,
                                 const std::string& idCampo, std::string& valor, int64_t codigoRepositorio) {
  {
    // First makes sure that the position is a dynamic table in the answer's own version and CRC of
    // the tree; for any other field the value stays untouched and the result is false.
    TComando q(t,
               "SELECT FIRST 1 1 FROM MACROS M JOIN MACROS_ARVORE MA ON MA.CODIGO_MACRO = M.CODIGO AND MA.TIPO = 'C' "
               "AND MA.APAGADO = 'F' JOIN MACROS_TABELA_DINAMICA MTD ON MTD.CODIGO_MACRO_ARVORE = MA.CODIGO WHERE "
               "M.VERSAO = :VERSAO AND M.CRC = :CRC AND M.APAGADO = 'F' AND MA.POSICAO = :POSICAO");
    q.SetInteger("VERSAO", Inteiro(resposta.VersaoArvore, -1));
    q.SetInteger("CRC", resposta.CRC);
    q.SetString("POSICAO", Caracteres(idCampo, 64));
    q.Executar();
    if (!q.Proximo()) return false;
  }
  const int32_t registro = Inteiro(valor, 0);
  // Inteiro gives 0 both for "0" and for unreadable text, so the text itself settles it: "abc" and
  // an empty value stop here, "0" goes on to the lookup.
  if (registro == 0 && Aparado(valor) != "0") return false;
  TComando q(t, "SELECT VALOR_RETORNO FROM TABELAS_DINAMICAS_REGISTROS WHERE CODIGO = :CODIGO");
  q.SetInteger("CODIGO", registro);
  q.Executar();
  if (!q.Proximo()) return false;
  const std::string retorno = q.Campo(0u).IsNull() ? std::string() : q.Campo(0u).AsString();
  q.Fechar();
  // A record stored without a return value leaves the key in `valor`. Otherwise a value of 108,
  // whose record holds 55, becomes 55.
  if (!retorno.empty()) valor = retorno;
  // Links the chosen record to the repository row being stored, in the caller's transaction, so
  // the link goes if the answer is rolled back. It uses the key read earlier, since `valor` may
  // have been replaced by now.
  TComando l(t, "INSERT INTO TABELAS_DINAMICAS_MACROS (CODIGO_REGISTRO, CODIGO_MACRO) VALUES (:R, :M)");
  l.SetInteger("R", registro);
  l.SetInt64("M", codigoRepositorio);
  l.Executar();
  return true;
}

}  // namespace dbd
