/*
 * Input checks, duplicate checks, address lookups and text formatting for the client, written as
 * free functions that keep no state between calls. Duplicates are found in two ways: one sends a
 * JSON request to the server, while the description and nickname variants all go through one
 * helper that opens the remote table and filters it here. An address lookup runs as request,
 * bounded wait, retrieval, then a test of the answer before it becomes text. The flag choosing the
 * map vendor has to stay the same through that whole chain.
 */
#include "cliente/base/FuncoesAuxiliares.h"

#include <QLineEdit>
#include <QString>

#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cliente/base/uEsperaAssincrona.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"
#include "plataforma/tabelas/filtro.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente {

namespace {

// The search resumes after the inserted text, so a replacement that contains `de` is not replaced
// again. `de` must not be empty: an empty one matches at every position and the loop would not
// end.
void SubstituirTodos(std::string& s, std::string_view de, std::string_view para) {
  for (size_t p = s.find(de); p != std::string::npos; p = s.find(de, p + para.size())) s.replace(p, de.size(), para);
}

std::string SemBrancos(std::string_view t) {
  std::string r;
  for (char c : t)
    if (c != ' ') r += c;
  return r;
}

constexpr const char* kNaoLocalizado = "Endereço não localizado";

}  // namespace

std::string LimparTextoJS(std::string texto) {
  SubstituirTodos(texto, "\r\n", " ");
  SubstituirTodos(texto, "\"", "");
  return texto;
}

// Blanks go first, inner ones too, so "09 : 30" is read as "09:30". The length test then refuses
// short forms: "9:30" has 4 characters and fails before any parsing.
bool ValidaHora(std::string_view texto) {
  const std::string t = SemBrancos(texto);
  if (t.size() < 5) return false;
  return plataforma::LerDataHora("hh:nn:ss", t).has_value() || plataforma::LerDataHora("hh:nn", t).has_value();
}

// The 10-character minimum demands the padded form: "01/02/2024" goes on to the parser, "1/2/2024"
// with 8 does not.
bool ValidaData(std::string_view texto) {
  const std::string t = SemBrancos(texto);
  return t.size() >= 10 && plataforma::LerDataHora("dd/mm/yyyy", t).has_value();
}

bool ValidaCampoObrigatorio(QLineEdit* edit, const std::string& campo,
                            const std::function<void(const QString&)>& informar,
                            const std::function<void(const std::string&)>& logCritico) {
  try {
    // Text made only of whitespace counts as blank, because the test runs on the trimmed copy; the
    // edit itself is left unchanged.
    if (!edit->text().trimmed().isEmpty()) return true;
    if (informar) informar(QString("Informar valor para o campo: \"%1\"").arg(QString::fromStdString(campo)));
    edit->setFocus();
    return false;
  } catch (const std::exception& e) {
    if (logCritico) logCritico(std::string("FuncoesAuxiliares.ValidaCampoObrigatorio: ") + e.what());
    // An exception during the check lets the field pass, so the caller goes on as if it were
    // filled in.
    return true;
  }
}

bool VerificarDuplicidade(ServidorDataBase_Intf::IServidorDB& db, const std::string& tabela, const std::string& coluna,
                          const std::string& valor, int32_t codigoEmpresa, int32_t codigoProprio) {
  nlohmann::json j = {{"tipo", "duplicado"},
                      {"tabela", tabela},
                      {"valor", valor},
                      {"codigo", codigoProprio},
                      {"empresa", codigoEmpresa}};
  // A screen that compares the upper-case form names its column "UPPER(COLUNA)".
  if (coluna.size() > 7 && coluna.rfind("UPPER(", 0) == 0 && coluna.back() == ')') {
    // "UPPER(" takes 6 characters and ")" one more: "UPPER(NOME)" has 11, so 4 are taken from
    // position 6, giving "NOME". The size test above 7 guarantees at least one character between
    // the parentheses.
    j["coluna"] = coluna.substr(6, coluna.size() - 7);
    j["maiusculas"] = true;
  } else {
    j["coluna"] = coluna;
  }
  return db.VerificarCampoDuplicado(j.dump());
}

namespace {

// Shared by the four description and nickname checks, which differ only in column and parameters.
// The parameters are set before the table is opened; the filter then works on the rows that came
// back.
bool ValorDuplicado(std::shared_ptr<tabelas::FonteDados> db, const std::string& nome, const char* coluna,
                    const std::string& valor, int32_t codigoProprio,
                    const std::vector<std::pair<const char*, int32_t>>& parametros) {
  tabelas::Tabela t(nome, std::move(db));
  for (const auto& [p, v] : parametros) t.DefinirParametro(p, v);
  t.Abrir();
  // Leaving out the record's own code lets an existing record keep its text without being reported
  // as its own duplicate. `coluna` goes in unquoted, so it must be a fixed field name, as the
  // callers here pass.
  t.DefinirFiltro(std::string(coluna) + " = " + tabelas::Citar(valor) + " AND CODIGO <> " +
                  std::to_string(codigoProprio));
  t.DefinirFiltrado(true);
  // With the filter on, the table is empty exactly when no other row matches; the result has to be
  // read before the filter is removed.
  const bool duplicado = !t.Vazia();
  t.DefinirFiltrado(false);
  t.Fechar();
  return duplicado;
}

}  // namespace

bool DescricaoDuplicada(std::shared_ptr<tabelas::FonteDados> db, const std::string& tabela,
                        const std::string& descricao, int32_t codigoProprio, int32_t codigoEmpresa) {
  return ValorDuplicado(std::move(db), tabela, "DESCRICAO", descricao, codigoProprio,
                        {{"CODIGOEMPRESA", codigoEmpresa}});
}

bool DescricaoDuplicadaOperacao(std::shared_ptr<tabelas::FonteDados> db, const std::string& tabela,
                                const std::string& descricao, int32_t codigoProprio, int32_t codigoOperacao,
                                int32_t codigoEmpresa) {
  return ValorDuplicado(std::move(db), tabela, "DESCRICAO", descricao, codigoProprio,
                        {{"CODIGOEMPRESA", codigoEmpresa}, {"CODIGOOPERACAO", codigoOperacao}});
}

bool ApelidoDuplicado(std::shared_ptr<tabelas::FonteDados> db, const std::string& tabela, const std::string& apelido,
                      int32_t codigoProprio) {
  // No parameters are set here, so neither company nor operation narrows the search.
  return ValorDuplicado(std::move(db), tabela, "APELIDO", apelido, codigoProprio, {});
}

bool ApelidoDuplicadoOperacao(std::shared_ptr<tabelas::FonteDados> db, const std::string& tabela,
                              const std::string& apelido, int32_t codigoProprio, int32_t codigoOperacao,
                              int32_t codigoEmpresa) {
  return ValorDuplicado(std::move(db), tabela, "APELIDO", apelido, codigoProprio,
                        {{"CODIGOEMPRESA", codigoEmpresa}, {"CODIGOOPERACAO", codigoOperacao}});
}

std::unique_ptr<ServidorDataBase_Intf::TEndereco> BuscarEnderecoCoordenadaObjeto(remoto::Canal& canal,
                                                                                 bool primeiroFornecedor,
                                                                                 const std::string& telaOrigem,
                                                                                 double latitude, double longitude) {
  auto proxy = ServidorDataBase_Async::CoServidorMapLink_Async::Create(canal);
  if (primeiroFornecedor)
    proxy->Invoke_BuscarEnderecoObjeto(latitude, longitude, telaOrigem);
  else
    proxy->Invoke_BuscarEnderecoObjetoGoogle(latitude, longitude, false, telaOrigem);
  // Bounded by the request time-out: past it Retrieve_ reports the time-out instead of the
  // screen waiting for ever.
  AguardarResposta(*proxy, std::chrono::milliseconds(100));
  // Invoke_ and Retrieve_ must belong to the same operation, hence the same flag picks both. The
  // caller owns the returned object.
  return primeiroFornecedor ? proxy->Retrieve_BuscarEnderecoObjeto() : proxy->Retrieve_BuscarEnderecoObjetoGoogle();
}

bool EnderecoEncontrado(const ServidorDataBase_Intf::TEndereco* e, bool primeiroFornecedor) {
  // A null answer is treated as an empty street and so ends as not found.
  const std::string endereco = e ? e->Endereco : std::string();
  if (primeiroFornecedor) {
    // Positions counted from 1, 0 when absent, as the vendor's error texts are told apart.
    auto pos = [&](std::string_view t) {
      const size_t p = endereco.find(t);
      return p == std::string::npos ? size_t{0} : p + 1;
    };
    // With neither text present both positions are 0 and the answer goes on to the last test.
    // "Error 5" gives 1 against 0 and is refused.
    if (pos("Error") > pos("E:Connection Closed Gracefully..")) return false;
  }
  return !endereco.empty() && endereco != "Sem nome";
}

std::string TextoEndereco(const ServidorDataBase_Intf::TEndereco* e, bool primeiroFornecedor,
                          const std::string& sufixo) {
  // `e` is dereferenced only once EnderecoEncontrado has accepted it, which rules out null. Street
  // "Rua A", number "10" and suffix "X" give "Rua A, 10 - X"; a failed lookup still carries the
  // suffix.
  const std::string parte =
      EnderecoEncontrado(e, primeiroFornecedor) ? e->Endereco + ", " + e->Numero : std::string(kNaoLocalizado);
  return parte + " - " + sufixo;
}

std::string BuscarEnderecoCoordenada(remoto::Canal& canal, bool primeiroFornecedor, const std::string& sufixo,
                                     const std::string& telaOrigem, double latitude, double longitude) {
  auto e = BuscarEnderecoCoordenadaObjeto(canal, primeiroFornecedor, telaOrigem, latitude, longitude);
  return TextoEndereco(e.get(), primeiroFornecedor, sufixo);
}

std::string SemHifen(const std::string& texto) { return texto.find('-') == std::string::npos ? texto : std::string(); }

std::string FormatarTempo(TDateTime hora) {
  // The fixed "hh:nn:ss" layout is what the offsets 0, 3 and 6 below rely on. 01:02:03 becomes
  // "01h 02m 03s" and 00:05:00 becomes "05m 00s"; the seconds are always written.
  const std::string t = plataforma::FormatarDataHora("hh:nn:ss", hora);
  std::string r;
  if (t.substr(0, 2) != "00") r += t.substr(0, 2) + "h ";
  if (t.substr(3, 2) != "00") r += t.substr(3, 2) + "m ";
  return r + t.substr(6, 2) + "s";
}

std::string FormatarDuracao(double dias) {
  // Only the fraction of the day goes to FormatarTempo. 2.5 splits into 2 days and 0.5, which is
  // 12:00:00, and gives "2d 12h 00s"; the time part is dropped when it is just "00s".
  const std::string tempo = FormatarTempo(dias - std::trunc(dias));
  if (dias > 1) return std::to_string(static_cast<int64_t>(std::trunc(dias))) + "d " + (tempo == "00s" ? "" : tempo);
  return tempo;
}

}  // namespace cliente
