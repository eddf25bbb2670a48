/*
 * Runs a catalogue's datasets and commands as parameterised SQL inside the one transaction handed
 * to the engine. Abrir builds the where text, prepares the statement, binds defaults, client
 * values and session values in that order, and gathers rows into packets, masters ahead of their
 * details. ExecutarComando binds a single command in the same order. Aplicar checks the deltas
 * first and then writes them row by row around their handlers, passing the server keys of new
 * master rows on to the details, so a master's delta must come before its details'. Failures are
 * thrown as EDatabaseError; no commit or rollback is issued here, so the caller ends the
 * transaction.
 */
#include "plataforma/tabelas/servidor_motor.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"

namespace tabelas {

namespace bd = plataforma::bd;

namespace {

// Compares byte by byte without regard to case. The sizes are compared first because std::equal
// would otherwise read past the end of a shorter b, and the casts keep toupper from receiving a
// negative char.
bool MesmoNome(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// A plain SQL identifier (letters, digits, "_", "$", not starting with a digit).
bool Identificador(std::string_view s) {
  // The empty test must come before s[0] is read. The limit of 63 counts bytes.
  if (s.empty() || s.size() > 63 || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; });
}
// "X" or "A.X" made only of identifiers: the only column references that reach SQL text.
bool ReferenciaColuna(std::string_view s) {
  // The split is at the first dot, so "A.B.C" leaves "B.C" for the second half and fails on its
  // dot; ".X" and "A." fail on their empty half.
  const auto p = s.find('.');
  if (p == std::string_view::npos) return Identificador(s);
  return Identificador(s.substr(0, p)) && Identificador(s.substr(p + 1));
}

// The first n characters of a UTF-8 text.
std::string CortarCaracteres(std::string_view s, size_t n) {
  size_t i = 0, chars = 0;
  while (i < s.size() && chars < n) {
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the sequence. With "ação" (6 bytes) and n = 2, i goes 0,
    // 1, 3 and the result is "aç", never half a character.
    i += c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    ++chars;
  }
  // A sequence cut short at the end of the text can carry i past the size, hence the minimum.
  return std::string(s.substr(0, std::min(i, s.size())));
}

// Makes the user's text literal inside a LIKE pattern. The backslash is escaped too because
// MontarWhere declares it as the ESCAPE character: "10%_a" becomes "10\%\_a".
std::string EscaparLike(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    if (c == '\\' || c == '%' || c == '_') r += '\\';
    r += c;
  }
  return r;
}

// Finds the field a condition may use: by its own name first, then by the column reference in
// Origem. Calculated fields are passed over in both searches. The pointer returned points into ds.
const DefCampoCatalogo* CampoDaCondicao(const DefDataset& ds, std::string_view nome) {
  if (auto* c = ds.Campo(nome); c && !c->Campo.Calculado) return c;
  for (const auto& c : ds.Campos)
    if (!c.Campo.Calculado && !c.Origem.empty() && MesmoNome(c.Origem, nome)) return &c;
  return nullptr;
}

// Normalises field names for the keys of chavesNovas in Aplicar, so that a master and a detail
// spelling the same field in different case still meet.
std::string Maiusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// ---- Pieces ----

std::vector<std::string> SepararTextoVirgulas(std::string_view t) {
  // Commas and white space both separate, and a run of them counts as one, so no empty items arise
  // between them. Example: ana, "rua 5" "a""b" gives three items: ana, rua 5 and a"b.
  std::vector<std::string> r;
  size_t i = 0;
  auto separador = [](char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (i < t.size()) {
    while (i < t.size() && separador(t[i])) ++i;
    if (i >= t.size()) break;
    std::string item;
    // A quote opens a quoted item only at the item's start; later in an unquoted item it is an
    // ordinary character. An unclosed quote takes everything up to the end of the text.
    if (t[i] == '"') {
      ++i;
      while (i < t.size()) {
        if (t[i] == '"') {
          if (i + 1 < t.size() && t[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          // The item ends at the closing quote even when no separator follows: "a"b gives the two
          // items a and b.
          ++i;
          break;
        }
        item += t[i++];
      }
    } else {
      while (i < t.size() && !separador(t[i])) item += t[i++];
    }
    // An empty pair of quotes is dropped; as a search word it would become the pattern "%%", which
    // matches every non-null text.
    if (!item.empty()) r.push_back(std::move(item));
  }
  return r;
}

std::string InserirWhere(std::string_view sql, std::string_view where) {
  std::string r(sql);
  // The search resumes after the inserted text, so a marker inside the where text itself is not
  // replaced again and cannot make the loop endless. A statement without the marker comes back
  // unchanged.
  for (size_t p = r.find("{Where}"); p != std::string::npos; p = r.find("{Where}", p + where.size()))
    r.replace(p, 7, where);
  return r;
}

// Builds the expression and the list of values to bind for it. The client's field name only
// selects a catalogue field; the text that reaches the SQL is that field's own reference. One bad
// condition throws, so a partial expression is never returned.
WhereMontado MontarWhere(const DefDataset& ds, const std::vector<CondicaoWhere>& condicoes, bool ou) {
  WhereMontado w;
  if (condicoes.empty()) {
    // With no conditions the text is a constant and Valores stays empty, which lets Abrir open
    // datasets whose statement has no {Where}.
    w.Sql = kWhereSempreVerdadeiro;
    return w;
  }
  std::string sql = "(";
  for (size_t i = 0; i < condicoes.size(); ++i) {
    const auto& c = condicoes[i];
    const DefCampoCatalogo* campo = CampoDaCondicao(ds, c.Campo);
    if (!campo) throw EDatabaseError(fmt::format("{}: unknown field \"{}\" in the where expression", ds.Nome, c.Campo));
    const std::string& ref = campo->Origem.empty() ? campo->Campo.Nome : campo->Origem;
    if (!ReferenciaColuna(ref))
      throw EDatabaseError(fmt::format("{}: field \"{}\" cannot be used in a where expression", ds.Nome, c.Campo));
    // The number is the condition's position, not a count of the values bound. If the first of two
    // conditions tests for null, W_1 is not used and the second still binds W_2.
    const std::string param = fmt::format("W_{}", i + 1);
    // A text value is compared as typed, whatever the column's size: the statement would
    // otherwise take the parameter at the column's size and fail on a longer value.
    const std::string marca = campo->Campo.Tipo == TipoCampo::Texto
                                  ? fmt::format("CAST(:{} AS VARCHAR({}))", param, kTamanhoMaximoValorTexto)
                                  : ":" + param;
    if (i) sql += ou ? " OR " : " AND ";
    Valor v;
    switch (c.Operador) {
      case OperadorWhere::Igual:
      case OperadorWhere::Diferente:
        // In SQL a comparison with NULL by = or <> is never true, so a null value has to become IS
        // NULL or IS NOT NULL, with no parameter to bind.
        if (c.Conteudo.Nulo()) {
          sql += fmt::format("{} IS {}NULL", ref, c.Operador == OperadorWhere::Igual ? "" : "NOT ");
          continue;
        }
        // The conversion happens here because Abrir later chooses how to bind from the value's own
        // type and no longer knows the field.
        v = Converter(c.Conteudo, campo->Campo.Tipo);
        if (v.ETexto() && v.T().size() > kTamanhoMaximoValorTexto)
          throw EDatabaseError(fmt::format("{}: the value for \"{}\" is too long", ds.Nome, c.Campo));
        sql += fmt::format("{} {} {}", ref, c.Operador == OperadorWhere::Igual ? "=" : "<>", marca);
        w.Valores.emplace_back(param, std::move(v));
        break;
      case OperadorWhere::Contem:
      case OperadorWhere::ComecaCom: {
        if (campo->Campo.Tipo != TipoCampo::Texto)
          throw EDatabaseError(fmt::format("{}: LIKE needs a text field, \"{}\" is not one", ds.Nome, c.Campo));
        const std::string t = EscaparLike(c.Conteudo.ComoTexto());
        // The length is measured after escaping, which can lengthen the text, and leaves room for
        // two wildcards even though ComecaCom adds one. For Contem, "50%" becomes "%50\%%".
        if (t.size() + 2 > kTamanhoMaximoValorTexto)
          throw EDatabaseError(fmt::format("{}: the value for \"{}\" is too long", ds.Nome, c.Campo));
        v = Valor(c.Operador == OperadorWhere::Contem ? "%" + t + "%" : t + "%");
        sql += fmt::format("{} LIKE {} ESCAPE '\\'", ref, marca);
        w.Valores.emplace_back(param, std::move(v));
        break;
      }
      default: throw EDatabaseError(fmt::format("{}: unknown where operator", ds.Nome));
    }
  }
  w.Sql = sql + ")";
  return w;
}

// Crosses each search word with each text field that may be searched; Abrir joins the result with
// OR, so a row matches when one word is found in one field. Two words over three fields give six
// conditions.
std::vector<CondicaoWhere> CondicoesBusca(const DefDataset& ds, std::string_view palavras) {
  std::vector<CondicaoWhere> r;
  for (const auto& item : SepararTextoVirgulas(palavras)) {
    for (const auto& c : ds.Campos) {
      if (c.Campo.Calculado || c.Campo.Tipo != TipoCampo::Texto) continue;
      // A hidden field is not searched, since the user could not see why the row matched; a text
      // key is searched even when hidden.
      if (!c.Visivel && !c.Campo.Chave) continue;
      // The word is cut to the field's size in characters, so "ABCDEF" looks for "ABCD" in a field
      // of size 4. A size of zero or less means no cut.
      std::string valor = c.Campo.Tamanho > 0 ? CortarCaracteres(item, static_cast<size_t>(c.Campo.Tamanho)) : item;
      r.push_back(
          {c.Campo.Nome, c.Campo.Chave ? OperadorWhere::Igual : OperadorWhere::Contem, Valor(std::move(valor))});
    }
  }
  return r;
}

// Binds one value by the type the catalogue declares, converting it first so that the accessor
// used below fits. Null is handled before the conversion and is bound without regard to the type.
void Vincular(bd::TComando& q, std::string_view nome, const Valor& v, TipoCampo tipo) {
  const bd::TParametro p = q.Parametro(nome);
  if (v.Nulo()) {
    q.SetNull(p);
    return;
  }
  const Valor c = Converter(v, tipo);
  switch (tipo) {
    case TipoCampo::Inteiro: q.SetInt64(p, c.I()); break;
    case TipoCampo::Decimal: q.SetDouble(p, c.D()); break;
    case TipoCampo::DataHora: q.SetDateTime(p, c.D()); break;
    // Booleans are sent as the text "T" or "F", a form LerCampo reads back.
    case TipoCampo::Booleano: q.SetString(p, c.B() ? "T" : "F"); break;
    case TipoCampo::Texto:
    case TipoCampo::Blob: q.SetString(p, c.T()); break;
  }
}

// Counterpart of Vincular for results: a null column gives an empty Valor whatever the type, so
// null stays distinct from zero and from an empty text.
Valor LerCampo(const bd::TCampo& c, TipoCampo tipo) {
  if (c.IsNull()) return {};
  switch (tipo) {
    case TipoCampo::Inteiro: return Valor(static_cast<long long>(c.AsInt64()));
    case TipoCampo::Decimal: return Valor(c.AsDouble());
    case TipoCampo::DataHora: return Valor(c.AsDateTime());
    case TipoCampo::Booleano: {
      const std::string s = c.AsString();
      // "T", "1" and "S" must match exactly, while "true" is accepted in any case. Every other
      // text, a lower-case "t" included, reads as false.
      return Valor(s == "T" || s == "1" || s == "S" || MesmoNome(s, "true"));
    }
    case TipoCampo::Texto:
    case TipoCampo::Blob: return Valor(c.AsString());
  }
  return {};
}

// ---- Alteracao ----

int Alteracao::Indice(std::string_view campo) const {
  // An unknown field is an error rather than a null value, so a handler that misspells a name
  // fails at once instead of working on nothing.
  const int i = IndiceCampo(campos_, campo);
  if (i < 0) throw EDatabaseError(fmt::format("Field '{}' not found", campo));
  return i;
}
const Valor& Alteracao::Antigo(std::string_view campo) const {
  const int i = Indice(campo);
  // The result is a reference, so the null value needs static storage to outlive the call. It is
  // returned when the row has no old side, as an inserted row may not.
  static const Valor nulo;
  return static_cast<size_t>(i) < Antigos.size() ? Antigos[i] : nulo;
}
const Valor& Alteracao::Novo(std::string_view campo) const {
  const int i = Indice(campo);
  static const Valor nulo;
  return static_cast<size_t>(i) < Novos.size() ? Novos[i] : nulo;
}
void Alteracao::DefinirNovo(std::string_view campo, Valor v) {
  const int i = Indice(campo);
  // A row that came without new values gets a full list of nulls first, so that the position is
  // valid.
  if (Novos.size() < campos_.size()) Novos.resize(campos_.size());
  // The value is converted to the field's type, as the writes in Aplicar bind by that type.
  Novos[i] = Converter(v, campos_[i].Tipo);
}

// ---- Motor ----

MotorServidor::MotorServidor(const Catalogo& catalogo, bd::TTransacao& transacao, ContextoServidor contexto)
    : catalogo_(catalogo), transacao_(transacao), contexto_(std::move(contexto)) {}

const DefDataset& MotorServidor::DatasetDe(std::string_view nome) const {
  const DefDataset* ds = catalogo_.Dataset(nome);
  if (!ds) throw EDatabaseError(fmt::format("Unknown dataset \"{}\"", nome));
  return *ds;
}

// The engine runs on the system's own database ("GPS"); a statement written for another
// connection (the logs database, the customer's SQL Server) is never run on this one.
void MotorServidor::ExigirConexao(const std::string& conexao, std::string_view nome) const {
  // The database service's tables all live in the system's database; the equipment-log
  // database and the customer's SQL Server belong to report tables, and that SQL Server is read
  // only by the report service's own operation over ODBC.
  if (conexao == kConexaoSqlServerCliente)
    throw EDatabaseError(
        fmt::format("{}: the customer's SQL Server (connection \"{}\") is read only by the report service over ODBC",
                    nome, conexao));
  if (conexao != kConexaoPrincipal)
    throw EDatabaseError(fmt::format("{}: connection \"{}\" is not served here", nome, conexao));
}

void MotorServidor::ExigirDireito(const std::vector<std::string>& funcionalidades, std::string_view nome) const {
  // Without the callback no right is checked here. With it, the whole list is handed over, an
  // empty one included, and the callback decides what that means.
  if (!contexto_.Permitido) return;
  if (!contexto_.Permitido(funcionalidades))
    throw EDatabaseError(fmt::format("{}: the user has no right to use it", nome));
}

// Overwrites the parameters that belong to the session. It must run after the client's values are
// in place, and valores must have one entry per parameter, in the same order. The name tests come
// before the origin tests, so a parameter that fits both is filled by its name.
void MotorServidor::PreencherDaSessao(const std::vector<DefParametroCatalogo>& parametros,
                                      std::vector<Valor>& valores) const {
  // HojeEmpresa keeps only the whole part of the current moment: 45000.75 becomes 45000, the start
  // of the day.
  for (size_t i = 0; i < parametros.size(); ++i) {
    const auto& p = parametros[i];
    if (p.Nome == "CODIGOEMPRESA" || p.Nome == "CODIGOEMPRESAATIVA")
      valores[i] = Valor(static_cast<long long>(contexto_.CodigoEmpresa));
    else if (p.Nome == "CODIGOUSUARIO")
      valores[i] = Valor(static_cast<long long>(contexto_.CodigoUsuario));
    else if (p.Nome == "ADMINISTRADOR_OPERADORA")
      valores[i] = Valor(static_cast<long long>(contexto_.AdministradorOperadora ? 1 : 0));
    else if (p.NivelDaSessao())
      valores[i] = Converter(Valor(static_cast<long long>(contexto_.NivelAcesso)), p.Tipo);
    else if (p.Origem == OrigemParametro::HojeEmpresa)
      valores[i] = Valor(std::floor(plataforma::Agora()));
    else if (p.Origem == OrigemParametro::AgoraEmpresa)
      valores[i] = Valor(plataforma::Agora());
  }
}

// The table's packet comes first and the details follow in the order requested. Because details
// that cannot be served are skipped, a packet's position says nothing certain about which detail
// it is; its Nome does.
std::vector<Pacote> MotorServidor::Abrir(const PedidoAbertura& pedido) {
  // A table's statement is prepared once and run for one set of parameters at a time: a
  // detail's statement runs once per master row, and preparing it for each of thousands of rows
  // cost more than running it.
  struct Consulta {
    const DefDataset* Ds = nullptr;
    WhereMontado W;
    std::unique_ptr<bd::TComando> Q;
    // For each packet field, its position in the statement's result. Empty until the first run,
    // then reused by the later runs of the same statement.
    std::vector<int> Colunas;
    std::vector<TipoCampo> Tipos;
  };
  const auto preparar = [this](const DefDataset& ds, const std::vector<CondicaoWhere>& condicoes) {
    ExigirDireito(ds.Funcionalidades, ds.Nome);
    if (ds.Sql.empty()) throw EDatabaseError(fmt::format("{}: the dataset has no statement", ds.Nome));
    ExigirConexao(ds.Conexao, ds.Nome);
    Consulta c;
    c.Ds = &ds;
    // Where: the session's search words for this table replace the client's conditions.
    const std::string palavras = contexto_.PalavrasBusca ? contexto_.PalavrasBusca(ds.Nome) : std::string();
    if (!palavras.empty()) {
      auto cond = CondicoesBusca(ds, palavras);
      c.W = MontarWhere(ds, cond, true);
    } else {
      c.W = MontarWhere(ds, condicoes, false);
    }
    // Without the marker the expression would be lost from the statement while its W_n values
    // still had to be bound to it.
    if (!c.W.Valores.empty() && ds.Sql.find("{Where}") == std::string::npos)
      throw EDatabaseError(fmt::format("{}: the dataset takes no where expression", ds.Nome));
    c.Q = std::make_unique<bd::TComando>(transacao_, InserirWhere(ds.Sql, c.W.Sql));
    return c;
  };
  const auto executar = [this](Consulta& c, const std::vector<Parametro>& parametros, Pacote& pac) {
    const DefDataset& ds = *c.Ds;
    // Parameters: the catalogue's defaults, the client's values for the declared ones, then the
    // session's company, user and access level over whatever the client sent.
    std::vector<Valor> valores;
    valores.reserve(ds.Parametros.size());
    for (const auto& p : ds.Parametros) valores.push_back(p.Padrao);
    for (const auto& p : parametros) {
      auto it = std::find_if(ds.Parametros.begin(), ds.Parametros.end(),
                             [&](const DefParametroCatalogo& d) { return MesmoNome(d.Nome, p.Nome); });
      if (it == ds.Parametros.end()) throw EDatabaseError(fmt::format("{}: unknown parameter \"{}\"", ds.Nome, p.Nome));
      valores[it - ds.Parametros.begin()] = Converter(p.Conteudo, it->Tipo);
    }
    PreencherDaSessao(ds.Parametros, valores);
    bd::TComando& q = *c.Q;
    // The same command serves one master row after another, so the values of the previous run are
    // cleared before new ones are bound.
    q.LimparParametros();
    for (size_t i = 0; i < ds.Parametros.size(); ++i)
      Vincular(q, ds.Parametros[i].Nome, valores[i], ds.Parametros[i].Tipo);
    // The where values do not change between runs, but they are bound again each time because the
    // clearing above covers them too.
    for (const auto& [nome, v] : c.W.Valores) {
      // The value is already in its field's type.
      TipoCampo t = v.EInteiro()    ? TipoCampo::Inteiro
                    : v.EDecimal()  ? TipoCampo::Decimal
                    : v.EBooleano() ? TipoCampo::Booleano
                                    : TipoCampo::Texto;
      Vincular(q, nome, v, t);
    }
    q.Executar();
    // Names are matched to result columns once, after the first execution. A packet field the
    // statement does not return stops the opening instead of arriving empty.
    if (c.Colunas.empty())
      for (const auto& campo : pac.Campos) {
        const int i = q.IndiceCampo(campo.Nome);
        if (i < 0)
          throw EDatabaseError(fmt::format("{}: field {} is not in the statement's result", ds.Nome, campo.Nome));
        c.Colunas.push_back(i);
        c.Tipos.push_back(campo.Tipo);
      }
    // Rows are appended to the packet, never replacing what it holds, so the runs for successive
    // master rows add up in one packet.
    while (q.Proximo()) {
      std::vector<Valor> linha;
      linha.reserve(c.Colunas.size());
      for (size_t k = 0; k < c.Colunas.size(); ++k)
        linha.push_back(LerCampo(q.Campo(static_cast<unsigned>(c.Colunas[k])), c.Tipos[k]));
      pac.Linhas.push_back(std::move(linha));
    }
  };

  const DefDataset& ds = DatasetDe(pedido.Tabela);
  Pacote pac;
  pac.Nome = ds.Nome;
  pac.Campos = ds.CamposPacote();
  {
    // The block ends the life of the main statement before the details prepare theirs.
    Consulta c = preparar(ds, pedido.Condicoes);
    executar(c, pedido.Parametros, pac);
  }
  std::vector<Pacote> r;
  r.push_back(std::move(pac));
  // Details asked for in the same answer: a relationship of the catalogue links them to the
  // table or to a detail already in the answer (a detail's own details), and the detail's
  // statement takes the link fields as parameters; it runs once per master row. A detail that
  // cannot be served so is left out (the client opens it on its own).
  for (const auto& nomeDetalhe : pedido.Detalhes) {
    // The first relation in catalogue order whose master is already in the answer is taken. The
    // order of the request therefore matters: if C is a detail of B, asking for B, C serves both,
    // while C, B leaves C out.
    const DefRelacao* rel = nullptr;
    size_t mestre = 0;
    for (const auto& x : catalogo_.Relacoes()) {
      if (x.Detalhe != nomeDetalhe) continue;
      for (size_t i = 0; i < r.size() && !rel; ++i)
        if ((i == 0 ? ds.Nome : r[i].Nome) == x.Mestre) {
          rel = &x;
          mestre = i;
        }
      if (rel) break;
    }
    const DefDataset* dd = rel ? catalogo_.Dataset(nomeDetalhe) : nullptr;
    // A relation without link fields would bring the same detail rows again for each master row,
    // so it is not served.
    if (!dd || rel->CamposDetalhe.empty()) continue;
    bool servivel = true;
    std::vector<int> indicesMestre;
    // The two field lists are read in parallel, so CamposMestre must be at least as long as
    // CamposDetalhe. One field missing on either side rules the detail out.
    for (size_t k = 0; k < rel->CamposDetalhe.size(); ++k) {
      indicesMestre.push_back(IndiceCampo(r[mestre].Campos, rel->CamposMestre[k]));
      if (indicesMestre.back() < 0 || !dd->Parametro(rel->CamposDetalhe[k])) servivel = false;
    }
    if (!servivel) continue;
    Pacote det;
    det.Nome = dd->Nome;
    det.Campos = dd->CamposPacote();
    const auto linhasMestre = r[mestre].Linhas;  // r grows below
    // With no master rows the detail still goes into the answer, with its fields and no rows, and
    // its statement is not prepared.
    if (!linhasMestre.empty()) {
      // No client conditions go to a detail, but search words the session holds for it still
      // apply. A refusal in here, such as a missing right, ends the whole opening rather than
      // leaving the detail out.
      Consulta c = preparar(*dd, {});
      std::vector<Parametro> ligacao(rel->CamposDetalhe.size());
      for (const auto& linhaMestre : linhasMestre) {
        for (size_t k = 0; k < rel->CamposDetalhe.size(); ++k)
          ligacao[k] = {rel->CamposDetalhe[k], linhaMestre[indicesMestre[k]]};
        // Master rows with 2, 0 and 4 details give one packet of 6 rows in master order; the link
        // fields must be among the detail's columns for the rows to be told apart.
        executar(c, ligacao, det);
      }
    }
    r.push_back(std::move(det));
  }
  return r;
}

uint64_t MotorServidor::ExecutarComando(std::string_view nome, const std::vector<Parametro>& parametros,
                                        bool doCliente) {
  const DefComando* cm = catalogo_.Comando(nome);
  if (!cm) throw EDatabaseError(fmt::format("Unknown command \"{}\"", nome));
  // Aplicar passes false when it deletes through a command, since it has already checked the write
  // right. The connection check and the session's values apply in both cases.
  if (doCliente) {
    if (!cm->ClientePode) throw EDatabaseError(fmt::format("{}: the command cannot be run by a client", cm->Nome));
    ExigirDireito(cm->Funcionalidades, cm->Nome);
  }
  ExigirConexao(cm->Conexao, cm->Nome);
  std::vector<Valor> valores;
  for (const auto& p : cm->Parametros) valores.push_back(p.Padrao);
  for (const auto& p : parametros) {
    auto it = std::find_if(cm->Parametros.begin(), cm->Parametros.end(),
                           [&](const DefParametroCatalogo& d) { return MesmoNome(d.Nome, p.Nome); });
    if (it == cm->Parametros.end()) throw EDatabaseError(fmt::format("{}: unknown parameter \"{}\"", cm->Nome, p.Nome));
    // A later entry for the same parameter replaces an earlier one, and a declared parameter not
    // sent keeps its catalogue default.
    valores[it - cm->Parametros.begin()] = Converter(p.Conteudo, it->Tipo);
  }
  PreencherDaSessao(cm->Parametros, valores);
  bd::TComando q(transacao_, cm->Sql);
  for (size_t i = 0; i < cm->Parametros.size(); ++i)
    Vincular(q, cm->Parametros[i].Nome, valores[i], cm->Parametros[i].Tipo);
  q.Executar();
  return q.LinhasAfetadas();
}

std::vector<RespostaTabela> MotorServidor::Aplicar(
    const std::vector<Delta>& deltas, const std::map<std::string, Processador, std::less<>>& processadores) {
  // Server keys given to inserted rows, per dataset and key field: temporary key -> new key.
  std::map<std::string, std::map<int64_t, int64_t>> chavesNovas;
  std::vector<RespostaTabela> respostas;
  // The call's statements, prepared once and run for every row that needs them.
  std::map<std::string, std::unique_ptr<bd::TComando>> preparados;
  // Keyed by the full SQL text, so rows that write the same columns share a command. The commands
  // sit behind pointers, which keeps a returned reference valid while others are added.
  auto preparar = [&](std::string sql) -> bd::TComando& {
    auto& c = preparados[sql];
    if (!c) c = std::make_unique<bd::TComando>(transacao_, sql);
    return *c;
  };

  // Every delta is checked before anything is written.
  struct Plano {
    // Pointers only: the deltas, the catalogue and the handlers all have to stay in place until
    // the call ends.
    const Delta* delta;
    const DefDataset* ds;
    const Processador* proc;
  };
  std::vector<Plano> planos;
  for (const auto& d : deltas) {
    const DefDataset& ds = DatasetDe(d.Nome);
    // A table can be written only if it has both an entry among the handlers and a target table in
    // the catalogue.
    auto p = processadores.find(d.Nome);
    if (p == processadores.end() || ds.TabelaDestino.empty())
      throw EDatabaseError(fmt::format("{}: the table cannot be updated", d.Nome));
    ExigirDireito(ds.FuncionalidadesEscrita, ds.Nome);
    // This check is what allows the later code to use the result of ds.Campo for a delta's field
    // without testing it for null.
    for (const auto& c : d.Campos)
      if (!ds.Campo(c.Nome))
        throw EDatabaseError(fmt::format("{}: unknown field \"{}\" in the changes", d.Nome, c.Nome));
    if (!Identificador(ds.TabelaDestino)) throw EDatabaseError(fmt::format("{}: bad target table", d.Nome));
    planos.push_back({&d, &ds, &p->second});
  }

  for (const auto& pl : planos) {
    const Delta& d = *pl.delta;
    const DefDataset& ds = *pl.ds;
    const Processador& proc = *pl.proc;
    RespostaTabela resp;
    resp.Nome = d.Nome;

    // The fields the target table holds, the keys among them and the company column.
    std::vector<size_t> gravaveis;
    std::vector<size_t> chaves;
    // Stays at -1 when the delta carries no writable CODIGOEMPRESA column; for a company table
    // that selects the check by SqlEmpresa.
    int empresa = -1;
    // The lists hold positions in d.Campos, and the same positions index Antigos and Novos. A key
    // counts only when it has a writable column of its own.
    for (size_t i = 0; i < d.Campos.size(); ++i) {
      const DefCampoCatalogo* c = ds.Campo(d.Campos[i].Nome);
      if (c->Coluna.empty() || c->Campo.Calculado || c->Campo.SomenteExibicao) continue;
      if (!Identificador(c->Coluna)) throw EDatabaseError(fmt::format("{}: bad column of {}", d.Nome, c->Campo.Nome));
      gravaveis.push_back(i);
      if (c->Campo.Chave) chaves.push_back(i);
      if (MesmoNome(c->Coluna, "CODIGOEMPRESA")) empresa = static_cast<int>(i);
    }
    const bool porEmpresa = ds.Parametro("CODIGOEMPRESA") != nullptr;
    auto coluna = [&](size_t i) { return ds.Campo(d.Campos[i].Nome)->Coluna; };
    auto tipo = [&](size_t i) { return d.Campos[i].Tipo; };
    auto segredo = [&](size_t i) { return ds.Campo(d.Campos[i].Nome)->Segredo; };
    // The K_ prefix keeps the stored key apart from the new value when a key itself changes, as in
    // SET CODIGO = :CODIGO WHERE CODIGO = :K_CODIGO. A table without keys is refused here, as the
    // condition would be empty.
    auto whereChave = [&]() {
      if (chaves.empty()) throw EDatabaseError(fmt::format("{}: the table has no key field", d.Nome));
      std::string w;
      for (size_t k : chaves) w += fmt::format("{}{} = :K_{}", w.empty() ? "" : " AND ", coluna(k), coluna(k));
      return w;
    };
    // A row of another company is neither changed nor deleted through a company table.
    // A company table whose rows carry no company column says how to find it; without that its
    // rows cannot be written at all.
    const bool porConsulta = porEmpresa && empresa < 0;
    if (porConsulta && ds.SqlEmpresa.empty())
      throw EDatabaseError(fmt::format("{}: the company of its rows cannot be checked; it cannot be updated", d.Nome));
    // Works with any full row of values, not just old ones: after the write it is called with the
    // new ones. SqlEmpresa must name the same K_ parameters as whereChave and return the company
    // in its first column.
    auto conferirEmpresa = [&](const std::vector<Valor>& antigos) {
      if (!porEmpresa) return;
      bd::TComando& q =
          preparar(porConsulta ? ds.SqlEmpresa
                               : fmt::format("SELECT CODIGOEMPRESA FROM {} WHERE {}", ds.TabelaDestino, whereChave()));
      for (size_t k : chaves) Vincular(q, "K_" + coluna(k), antigos[k], tipo(k));
      q.Executar();
      if (!q.Proximo()) throw EDatabaseError(fmt::format("{}: the row was not found", d.Nome));
      // A row without a company is treated as another company's.
      if (q.Campo(0u).IsNull() || q.Campo(0u).AsInt64() != contexto_.CodigoEmpresa)
        throw EDatabaseError(fmt::format("{}: the row belongs to another company", d.Nome));
      // The command stays in preparados for the next row, so its result is closed before it is
      // used again.
      q.Fechar();
    };

    for (const auto& linha : d.Linhas) {
      // Values are found by position from here on, so each side the change needs must have exactly
      // one value per field: new for an insertion, old for a deletion, both for a change.
      if ((linha.Tipo != TipoAlteracao::Insercao && linha.Antigos.size() != d.Campos.size()) ||
          (linha.Tipo != TipoAlteracao::Exclusao && linha.Novos.size() != d.Campos.size()))
        throw EDatabaseError(fmt::format("{}: a changed row does not match its fields", d.Nome));
      // The handlers work on copies, so what they alter reaches the statements but leaves the
      // delta as received.
      Alteracao alt(linha.Tipo, ds, d.Campos);
      alt.Antigos = linha.Antigos;
      alt.Novos = linha.Novos;
      // A detail's link field holding a temporary key of its master's new row takes the server key.
      if (!d.Mestre.empty() && linha.Tipo != TipoAlteracao::Exclusao) {
        for (size_t k = 0; k < d.CamposDetalhe.size() && k < d.CamposMestre.size(); ++k) {
          const int i = IndiceCampo(d.Campos, d.CamposDetalhe[k]);
          // Only negative integers are temporary keys; zero and above are left as real ones. If a
          // new master row sent -1 and received 57, a detail row holding -1 is written with 57.
          if (i < 0 || !alt.Novos[i].EInteiro() || alt.Novos[i].I() >= 0) continue;
          auto m = chavesNovas.find(d.Mestre + "\n" + Maiusculas(d.CamposMestre[k]));
          if (m == chavesNovas.end()) continue;
          if (auto n = m->second.find(alt.Novos[i].I()); n != m->second.end()) {
            // A detail of this row linked by the same field (a master's master key) finds it too.
            chavesNovas[d.Nome + "\n" + Maiusculas(d.CamposDetalhe[k])][alt.Novos[i].I()] = n->second;
            alt.Novos[i] = Valor(static_cast<long long>(n->second));
          }
        }
      }
      // Another company's row is refused before any handler runs: a handler's cascade or cache
      // invalidation never happens for a row the caller may not touch.
      if (linha.Tipo == TipoAlteracao::Alteracao && !proc.Altera)
        throw EDatabaseError(fmt::format("{}: rows cannot be changed", d.Nome));
      if (linha.Tipo == TipoAlteracao::Exclusao && proc.ComandoExclusao.empty())
        throw EDatabaseError(fmt::format("{}: rows of this table cannot be deleted", d.Nome));
      if (linha.Tipo != TipoAlteracao::Insercao) conferirEmpresa(alt.Antigos);
      // Antes runs ahead of key generation and of the statement, so the values it sets are the
      // ones written, apart from the company forced below.
      if (proc.Antes) proc.Antes(*this, alt);
      // Set after Antes, so that neither the client nor a handler chooses the company of the row.
      if (linha.Tipo != TipoAlteracao::Exclusao && porEmpresa && empresa >= 0)
        alt.Novos[empresa] = Valor(static_cast<long long>(contexto_.CodigoEmpresa));

      // The key under which the row is read back, in the same order as chaves.
      std::vector<Valor> chaveFinal;
      switch (linha.Tipo) {
        case TipoAlteracao::Insercao: {
          if (!proc.Insere) throw EDatabaseError(fmt::format("{}: rows cannot be inserted", d.Nome));
          for (size_t k : chaves) {
            const DefCampoCatalogo* c = ds.Campo(d.Campos[k].Nome);
            Valor& v = alt.Novos[k];
            // A generator fills only a null or temporary key; a real key from the client or from
            // Antes is kept.
            if (!c->Gerador.empty() && (v.Nulo() || (v.EInteiro() && v.I() < 0))) {
              if (!Identificador(c->Gerador)) throw EDatabaseError(fmt::format("{}: bad generator", d.Nome));
              const int64_t novo = transacao_.Banco().ProximoValorGerador(transacao_, c->Gerador);
              // The pair must be recorded before v is overwritten. A null key has no temporary
              // number for details to refer to, so nothing is recorded for it.
              if (v.EInteiro()) chavesNovas[d.Nome + "\n" + Maiusculas(c->Campo.Nome)][v.I()] = novo;
              v = Valor(static_cast<long long>(novo));
            }
          }
          std::string cols, vals;
          for (size_t i : gravaveis) {
            cols += (cols.empty() ? "" : ", ") + coluna(i);
            vals += (vals.empty() ? ":" : ", :") + coluna(i);
          }
          bd::TComando& q = preparar(fmt::format("INSERT INTO {} ({}) VALUES ({})", ds.TabelaDestino, cols, vals));
          for (size_t i : gravaveis) Vincular(q, coluna(i), alt.Novos[i], tipo(i));
          q.Executar();
          // Taken after the generators have run, so it holds the server's keys.
          for (size_t k : chaves) chaveFinal.push_back(alt.Novos[k]);
          break;
        }
        case TipoAlteracao::Alteracao: {
          // A secret left empty keeps what is stored (the client never holds it).
          std::vector<size_t> escritos;
          for (size_t i : gravaveis)
            if (!segredo(i) || !alt.Novos[i].ComoTexto().empty()) escritos.push_back(i);
          std::string sets;
          for (size_t i : escritos) sets += fmt::format("{}{} = :{}", sets.empty() ? "" : ", ", coluna(i), coluna(i));
          // Filled before the early break because the row is read back even when there is nothing
          // to set. It uses the new key, while the update finds the row by the old one.
          for (size_t k : chaves) chaveFinal.push_back(alt.Novos[k]);
          if (sets.empty()) break;
          // A row of another company is not changed through a company table: the update finds
          // only the caller's company's row.
          const bool soDaEmpresa = porEmpresa && empresa >= 0;
          bd::TComando& q = preparar(fmt::format("UPDATE {} SET {} WHERE {}{}", ds.TabelaDestino, sets, whereChave(),
                                                 soDaEmpresa ? " AND CODIGOEMPRESA = :E_EMPRESA" : ""));
          for (size_t i : escritos) Vincular(q, coluna(i), alt.Novos[i], tipo(i));
          for (size_t k : chaves) Vincular(q, "K_" + coluna(k), alt.Antigos[k], tipo(k));
          if (soDaEmpresa) q.SetInt64("E_EMPRESA", contexto_.CodigoEmpresa);
          q.Executar();
          // No row affected means the old key matched nothing, and the change is reported as an
          // error instead of being lost silently.
          if (q.LinhasAfetadas() == 0)
            throw EDatabaseError(fmt::format("{}: the row was not found{}", d.Nome,
                                             soDaEmpresa ? " or belongs to another company" : ""));
          break;
        }
        case TipoAlteracao::Exclusao: {
          const DefComando* cm = catalogo_.Comando(proc.ComandoExclusao);
          if (!cm) throw EDatabaseError(fmt::format("Unknown command \"{}\"", proc.ComandoExclusao));
          std::vector<Parametro> ps;
          for (const auto& p : cm->Parametros) {
            // Only parameters starting with OLD_ come from the row: OLD_CODIGO takes the old value
            // of CODIGO. The rest keep their defaults or the session's values.
            if (p.Nome.rfind("OLD_", 0) != 0) continue;
            const int i = IndiceCampo(d.Campos, p.Nome.substr(4));
            if (i < 0) throw EDatabaseError(fmt::format("Field '{}' not found", p.Nome.substr(4)));
            ps.push_back({p.Nome, alt.Antigos[i]});
          }
          ExecutarComando(cm->Nome, ps, false);
          break;
        }
      }
      // Runs before the row is read back, so what it changes in that row is part of the answer.
      if (proc.Depois) proc.Depois(*this, alt);
      // What was written must be the caller's company's too (a device moved into another
      // company's batch, say).
      if (porConsulta && linha.Tipo != TipoAlteracao::Exclusao) conferirEmpresa(alt.Novos);

      if (linha.Tipo == TipoAlteracao::Exclusao) continue;
      // Read the row again: what the database set comes back to the client.
      std::vector<size_t> lidos;
      std::string cols;
      // Secrets are left out of the reading, so a stored one does not travel to the client.
      for (size_t i : gravaveis)
        if (!segredo(i)) {
          lidos.push_back(i);
          cols += (cols.empty() ? "" : ", ") + coluna(i);
        }
      bd::TComando& q = preparar(fmt::format("SELECT {} FROM {} WHERE {}", cols, ds.TabelaDestino, whereChave()));
      for (size_t n = 0; n < chaves.size(); ++n) Vincular(q, "K_" + coluna(chaves[n]), chaveFinal[n], tipo(chaves[n]));
      q.Executar();
      // The list of fields read is the same for every row of the delta, so one list of names
      // serves all the answer's rows.
      if (resp.Campos.empty())
        for (size_t i : lidos) resp.Campos.push_back(d.Campos[i].Nome);
      // A row that can no longer be found under its key is left out of the answer without an
      // error.
      if (q.Proximo()) {
        std::vector<Valor> v;
        for (size_t n = 0; n < lidos.size(); ++n)
          v.push_back(LerCampo(q.Campo(static_cast<unsigned>(n)), tipo(lidos[n])));
        // The row's Id goes back with the values, so that the answer can be matched to the row
        // sent.
        resp.Linhas.emplace_back(linha.Id, std::move(v));
        q.Fechar();
      }
    }
    // A delta with nothing but deletions has no rows to return and so has no entry in the answer.
    if (!resp.Linhas.empty()) respostas.push_back(std::move(resp));
  }
  return respostas;
}

}  // namespace tabelas
