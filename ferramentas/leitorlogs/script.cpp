/*
 * Builds database commands with named parameters and delivers them in two forms: as text in a
 * command file, or executed through prepared statements. A TComandoSQL is created by Procedimento
 * or Upsert, filled with Set and copied into a TListaComandos by Gerar. From that list
 * GravarArquivoComandos writes the rendered texts, while SalvarEmBanco binds the stored values, so
 * the two outputs come from the same snapshot.
 */
#include "ferramentas/leitorlogs/script.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

#include "plataforma/base/cp1252.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/excecoes_logicas.h"

namespace leitorlogs {

namespace {
// The parameter is unsigned because std::toupper is undefined for negative char values, which
// accented bytes can be.
std::string Maiusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}
// The prefix goes before each item: A and B with ", " and ":" give ":A, :B".
std::string Juntar(const std::vector<std::string>& v, const std::string& sep, const std::string& prefixo = "") {
  std::string r;
  for (size_t i = 0; i < v.size(); ++i) r += (i ? sep : "") + prefixo + v[i];
  return r;
}
// Inner quotes are doubled so they do not end the literal: D'AGUA becomes 'D''AGUA'.
std::string Aspas(const std::string& t) {
  std::string r = "'";
  for (char c : t) {
    r += c;
    if (c == '\'') r += '\'';
  }
  return r + "'";
}
}  // namespace

// Every value except NULL is quoted, numbers included, leaving the conversion to the database.
std::string LiteralSQL(const TValorSQL& v) {
  if (std::holds_alternative<std::monostate>(v)) return "NULL";
  if (auto* i = std::get_if<int64_t>(&v)) return Aspas(std::to_string(*i));
  if (auto* d = std::get_if<double>(&v)) return Aspas(fmt::format("{}", *d));
  if (auto* d = std::get_if<TDataHoraSQL>(&v)) {
    const double x = d->Valor;
    if (x == 0) return "'00:00'";
    const auto p = plataforma::Decodificar(x);
    // Day zero means a time without a date, so 0.75 gives '18:00:00'.
    if (std::floor(x) == 0) return Aspas(fmt::format("{:02}:{:02}:{:02}", p.hora, p.minuto, p.segundo));
    return Aspas(fmt::format("{:02}.{:02}.{:04} {:02}:{:02}:{:02}", p.dia, p.mes, p.ano, p.hora, p.minuto, p.segundo));
  }
  // Texts are never read as dates: only date-time parameters are rendered as dates.
  std::string t = std::get<std::string>(v);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.pop_back();
  // Blanks and control characters are cut at both ends; a text made only of them becomes '' and
  // not NULL.
  size_t i = 0;
  while (i < t.size() && static_cast<unsigned char>(t[i]) <= ' ') ++i;
  return Aspas(t.substr(i));
}

TComandoSQL TComandoSQL::Procedimento(const std::string& nome, const std::vector<std::string>& parametros) {
  TComandoSQL c;
  c.fProcedimento = true;
  c.fNome = nome;
  c.fSql = "EXECUTE PROCEDURE " + nome + " (" + Juntar(parametros, ", ", ":") + ")";
  for (auto& p : parametros) c.fParametros.emplace_back(p, std::monostate{});
  return c;
}

// The first "%s" found after the first character of `matching` stands for the column list:
// "MATCHING (%s)" with A and B becomes "MATCHING (A, B)". The unexpanded text is kept because
// Renderizar expands it with its own line breaks.
TComandoSQL TComandoSQL::Upsert(const std::string& tabela, const std::vector<std::string>& colunas,
                                const std::string& matching) {
  TComandoSQL c;
  c.fNome = tabela;
  c.fMatching = matching;
  std::string m = matching;
  if (auto p = m.find("%s", 1); p != std::string::npos) m.replace(p, 2, Juntar(colunas, ", "));
  c.fSql = "UPDATE OR INSERT INTO " + tabela + " (" + Juntar(colunas, ", ") + ") VALUES (" +
           Juntar(colunas, ", ", ":") + ") " + m;
  for (auto& p : colunas) c.fParametros.emplace_back(p, std::monostate{});
  return c;
}

// Only names given at creation are accepted, so a misspelt column raises an error instead of
// staying NULL unnoticed. Values remain until replaced or until Limpar.
void TComandoSQL::Set(const std::string& nome, TValorSQL v) {
  for (auto& [n, valor] : fParametros)
    if (n == nome) {
      valor = std::move(v);
      return;
    }
  throw EArgumentException("parâmetro desconhecido: " + nome);
}

void TComandoSQL::Limpar() {
  for (auto& p : fParametros) p.second = std::monostate{};
}

std::string TComandoSQL::Renderizar() const {
  if (fProcedimento) {
    std::string linhas;
    for (size_t i = 0; i < fParametros.size(); ++i) {
      // The comma leads the line because the parameter name follows as a "--" comment, which would
      // swallow a trailing one. Short lines are padded to 50 columns to align the names; longer
      // values are not cut.
      std::string l = std::string(11, ' ') + (i ? ", " : "") + LiteralSQL(fParametros[i].second);
      if (l.size() < 50) l.resize(50, ' ');
      linhas += l + " --" + fParametros[i].first + "\r";
    }
    // Only the heading is put in upper case, so the values keep their case.
    return Maiusculas("EXECUTE PROCEDURE " + fNome + " (") + "\r" + linhas + ");";
  }
  std::vector<std::string> colunas, valores;
  for (auto& [n, v] : fParametros) {
    colunas.push_back(n + "\r");
    valores.push_back(LiteralSQL(v));
  }
  std::string m = fMatching;
  if (auto p = m.find("%s", 1); p != std::string::npos) m.replace(p, 2, Juntar(colunas, ", "));
  return fmt::format("UPDATE OR INSERT INTO {} ({}) VALUES ({}) {};", fNome, Juntar(colunas, ", "),
                     Juntar(valores, ", "), m);
}

// Stores a copy, so the caller may refill the same command for its next row. The separator entry
// has no command and appears only in the file.
void TListaComandos::Gerar(const TComandoSQL& comando) {
  fEntradas.push_back({comando.Renderizar(), std::make_shared<TComandoSQL>(comando)});
  std::string sep = "-- ";
  for (int i = 0; i < 50; ++i) sep += "- ";
  fEntradas.push_back({sep, nullptr});
}

std::filesystem::path NomeArquivoComandos(const std::filesystem::path& pasta, const std::string& nome,
                                          const std::string& serial, double agora) {
  return pasta / (nome + "_" + serial + "_" + plataforma::FormatarDataHora("yymmdd_hhnn", agora) + ".sql");
}

std::optional<std::filesystem::path> GravarArquivoComandos(const TListaComandos& lista,
                                                           const std::filesystem::path& pasta, const std::string& nome,
                                                           const std::string& serial, double agora) {
  // An empty list creates no file, and the caller sees nullopt.
  if (lista.Vazia()) return std::nullopt;
  const auto arquivo = NomeArquivoComandos(pasta, nome, serial, agora);
  std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
  if (!f) throw Exception("não foi possível criar " + arquivo.string());
  for (auto& e : lista.Entradas()) f << plataforma::Utf8ParaCp1252(e.Texto) << "\r\n";
  // Closing flushes the buffer, so the test after it also catches writes that fail late, as on a
  // full disk.
  f.close();
  if (!f) throw Exception("falha ao gravar " + arquivo.string());
  return arquivo;
}

// Binds every parameter, NULLs included, so a reused statement keeps no value from the previous
// entry.
void Vincular(const TComandoSQL& c, plataforma::bd::TComando& q) {
  for (auto& [nome, v] : c.Parametros()) {
    const auto p = q.Parametro(nome);
    if (std::holds_alternative<std::monostate>(v))
      q.SetNull(p);
    else if (auto* i = std::get_if<int64_t>(&v))
      q.SetInt64(p, *i);
    else if (auto* d = std::get_if<double>(&v))
      q.SetDouble(p, *d);
    else if (auto* d = std::get_if<TDataHoraSQL>(&v))
      q.SetDateTime(p, d->Valor);
    else
      q.SetString(p, std::get<std::string>(v));
  }
}

// All entries are committed together or, on any exception, rolled back together before it is
// rethrown. The total adds the affected rows of upserts, and 1 for each procedure whose first
// returned field is not null.
uint64_t SalvarEmBanco(const TListaComandos& lista, plataforma::bd::TTransacao& transacao) {
  if (!transacao.Ativa()) transacao.Iniciar();
  uint64_t total = 0;
  try {
    // One prepared statement per distinct SQL text, reused for every entry that has it.
    std::vector<std::pair<std::string, std::unique_ptr<plataforma::bd::TComando>>> preparados;
    for (auto& e : lista.Entradas()) {
      if (!e.Comando) continue;
      const auto& c = *e.Comando;
      auto it = std::find_if(preparados.begin(), preparados.end(), [&](auto& p) { return p.first == c.Sql(); });
      if (it == preparados.end()) {
        preparados.emplace_back(c.Sql(), std::make_unique<plataforma::bd::TComando>(transacao, c.Sql()));
        it = std::prev(preparados.end());
      }
      auto& q = *it->second;
      Vincular(c, q);
      q.Executar();
      if (c.EhProcedimento())
        total += q.QuantidadeCampos() > 0 && !q.Campo(0u).IsNull() ? 1 : 0;
      else
        total += q.LinhasAfetadas();
    }
    preparados.clear();
    transacao.Commit();
  } catch (...) {
    // A failed commit may already have ended the transaction, hence the test.
    if (transacao.Ativa()) transacao.Rollback();
    throw;
  }
  return total;
}

}  // namespace leitorlogs
