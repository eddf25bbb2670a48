#include "plataforma/tabelas/servidor_catalogo.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "plataforma/json/leitor.h"

namespace tabelas {

namespace {

using plataforma::json::Json;

std::string Maiusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool MesmoNome(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::string Texto(const Json& o, const char* nome) {
  auto it = o.find(nome);
  if (it == o.end() || it->is_null()) return {};
  if (!it->is_string()) throw EDatabaseError(fmt::format("catalogue: member \"{}\" must be a text", nome));
  return it->get<std::string>();
}
bool Booleano(const Json& o, const char* nome, bool padrao = false) {
  auto it = o.find(nome);
  if (it == o.end()) return padrao;
  if (!it->is_boolean()) throw EDatabaseError(fmt::format("catalogue: member \"{}\" must be true or false", nome));
  return it->get<bool>();
}
int Inteiro(const Json& o, const char* nome, int padrao) {
  auto it = o.find(nome);
  if (it == o.end()) return padrao;
  if (!it->is_number_integer()) throw EDatabaseError(fmt::format("catalogue: member \"{}\" must be an integer", nome));
  return it->get<int>();
}
std::vector<std::string> Lista(const Json& o, const char* nome) {
  std::vector<std::string> r;
  auto it = o.find(nome);
  if (it == o.end()) return r;
  if (!it->is_array()) throw EDatabaseError(fmt::format("catalogue: member \"{}\" must be a list", nome));
  for (const auto& e : *it) {
    if (!e.is_string()) throw EDatabaseError(fmt::format("catalogue: \"{}\" holds a non-text item", nome));
    r.push_back(e.get<std::string>());
  }
  return r;
}
const Json& Array(const Json& o, const char* nome) {
  static const Json vazio = Json::array();
  auto it = o.find(nome);
  if (it == o.end()) return vazio;
  if (!it->is_array()) throw EDatabaseError(fmt::format("catalogue: member \"{}\" must be a list", nome));
  return *it;
}

Valor ValorJson(const Json& v) {
  if (v.is_null()) return {};
  if (v.is_boolean()) return Valor(v.get<bool>());
  if (v.is_number_integer()) return Valor(static_cast<long long>(v.get<int64_t>()));
  if (v.is_number()) return Valor(v.get<double>());
  if (v.is_string()) return Valor(v.get<std::string>());
  throw EDatabaseError("catalogue: a default value must be null, a Boolean, a number or a text");
}

std::vector<DefParametroCatalogo> Parametros(const Json& o) {
  std::vector<DefParametroCatalogo> r;
  for (const auto& p : Array(o, "parametros")) {
    DefParametroCatalogo d;
    d.Nome = Maiusculas(Texto(p, "nome"));
    if (d.Nome.empty()) throw EDatabaseError("catalogue: a parameter without a name");
    d.Tipo = TipoDoCatalogo(Texto(p, "tipo"));
    if (auto it = p.find("padrao"); it != p.end()) d.Padrao = Converter(ValorJson(*it), d.Tipo);
    // A misspelt mark would let the client's value through: only the marks known here are read.
    if (const std::string origem = Texto(p, "origem"); origem == kOrigemSessaoNivel)
      d.Origem = OrigemParametro::SessaoNivel;
    else if (origem == kOrigemHojeEmpresa)
      d.Origem = OrigemParametro::HojeEmpresa;
    else if (origem == kOrigemAgoraEmpresa)
      d.Origem = OrigemParametro::AgoraEmpresa;
    else if (!origem.empty())
      throw EDatabaseError(fmt::format("catalogue: parameter {} has an unknown origin \"{}\"", d.Nome, origem));
    r.push_back(std::move(d));
  }
  return r;
}

DefCampoCatalogo Campo(const Json& c) {
  DefCampoCatalogo d;
  d.Campo.Nome = Texto(c, "nome");
  if (d.Campo.Nome.empty()) throw EDatabaseError("catalogue: a field without a name");
  const std::string tipo = Texto(c, "tipo");
  d.Campo.Tipo = TipoDoCatalogo(tipo);
  d.Campo.Tamanho = Inteiro(c, "tamanho", 0);
  d.Campo.Chave = Booleano(c, "chave");
  d.Campo.Obrigatorio = Booleano(c, "obrigatorio");
  d.Campo.SomenteLeitura = Booleano(c, "somenteLeitura");
  d.Campo.Calculado = Booleano(c, "calculado");
  d.Campo.RegistrarAlteracao = Booleano(c, "registrarAlteracao", true);
  d.Campo.Rotulo = Texto(c, "rotulo");
  d.Campo.Formato = Texto(c, "formato");
  d.Visivel = Booleano(c, "visivel", true);
  d.Campo.Largura = d.Visivel ? Inteiro(c, "largura", -1) : 0;
  d.Mascara = Texto(c, "mascara");
  d.Origem = Texto(c, "origem");
  d.Coluna = Texto(c, "coluna");
  d.Gerador = Texto(c, "gerador");
  d.Segredo = Booleano(c, "segredo");
  if (tipo == "autoinc" && d.Gerador.empty())
    throw EDatabaseError(fmt::format("catalogue: auto-increment field {} names no generator", d.Campo.Nome));
  // A field the target table does not hold is shown, never written back.
  return d;
}

}  // namespace

TipoCampo TipoDoCatalogo(std::string_view nome) {
  if (nome == "integer" || nome == "autoinc" || nome == "largeint") return TipoCampo::Inteiro;
  if (nome == "string" || nome == "memo") return TipoCampo::Texto;
  if (nome == "datetime") return TipoCampo::DataHora;
  if (nome == "float" || nome == "decimal") return TipoCampo::Decimal;
  if (nome == "boolean") return TipoCampo::Booleano;
  if (nome == "blob") return TipoCampo::Blob;
  throw EDatabaseError(fmt::format("catalogue: unknown data type \"{}\"", nome));
}

const DefParametroCatalogo* DefDataset::Parametro(std::string_view nome) const {
  for (const auto& p : Parametros)
    if (MesmoNome(p.Nome, nome)) return &p;
  return nullptr;
}
const DefCampoCatalogo* DefDataset::Campo(std::string_view nome) const {
  for (const auto& c : Campos)
    if (MesmoNome(c.Campo.Nome, nome)) return &c;
  return nullptr;
}
std::vector<DefCampo> DefDataset::CamposPacote() const {
  std::vector<DefCampo> r;
  r.reserve(Campos.size());
  for (const auto& c : Campos)
    if (!c.Campo.Calculado) r.push_back(c.Campo);
  return r;
}
const DefParametroCatalogo* DefComando::Parametro(std::string_view nome) const {
  for (const auto& p : Parametros)
    if (MesmoNome(p.Nome, nome)) return &p;
  return nullptr;
}

struct LeitorCatalogo {
  static void Acrescentar(Catalogo& c, const Json& raiz);
  static void ResolverApelidos(Catalogo& c);
};

Catalogo Catalogo::Ler(std::string_view texto) {
  Json raiz;
  try {
    raiz = Json::parse(texto);
  } catch (const std::exception& e) {
    throw EDatabaseError(fmt::format("catalogue: malformed JSON: {}", e.what()));
  }
  // The built-in catalogue is kept in several files, one per area; it arrives as an array of them.
  Catalogo c;
  if (raiz.is_array()) {
    for (const auto& parte : raiz) LeitorCatalogo::Acrescentar(c, parte);
  } else {
    LeitorCatalogo::Acrescentar(c, raiz);
  }
  LeitorCatalogo::ResolverApelidos(c);
  return c;
}

// An alias (a name of the schema whose table is another name's, read in whichever file) answers
// with that dataset; it comes after every part is read, so the files' order does not matter.
void LeitorCatalogo::ResolverApelidos(Catalogo& c) {
  for (const auto& [nome, dataset] : c.apelidos_) {
    const auto alvo = c.indiceDatasets_.find(dataset);
    if (alvo == c.indiceDatasets_.end())
      throw EDatabaseError(fmt::format("catalogue, alias \"{}\": names no dataset (\"{}\")", nome, dataset));
    if (!c.indiceDatasets_.emplace(nome, alvo->second).second) c.duplicados_.push_back(nome);
  }
}

void LeitorCatalogo::Acrescentar(Catalogo& c, const Json& raiz) {
  if (!raiz.is_object()) throw EDatabaseError("catalogue: the root must be an object");
  for (const auto& d : Array(raiz, "datasets")) {
    DefDataset ds;
    ds.Nome = Texto(d, "nome");
    try {
      if (ds.Nome.empty()) throw EDatabaseError("a dataset without a name");
      if (auto cx = Texto(d, "conexao"); !cx.empty()) ds.Conexao = cx;
      ds.Parametros = Parametros(d);
      ds.Sql = Texto(d, "sql");
      ds.TabelaDestino = Texto(d, "tabelaDestino");
      ds.SqlEmpresa = Texto(d, "sqlEmpresa");
      for (const auto& f : Array(d, "campos")) ds.Campos.push_back(Campo(f));
      ds.Funcionalidades = Lista(d, "funcionalidades");
      ds.FuncionalidadesEscrita = Lista(d, "funcionalidadesEscrita");
    } catch (const EDatabaseError& e) {
      throw EDatabaseError(fmt::format("catalogue, dataset \"{}\": {}", ds.Nome, e.what()));
    }
    if (c.indiceDatasets_.count(ds.Nome)) {
      c.duplicados_.push_back(ds.Nome);
      continue;
    }
    c.indiceDatasets_.emplace(ds.Nome, c.datasets_.size());
    // Another spelling a caller still asks for answers with the same definition (and its name).
    for (const auto& outro : Lista(d, "outrosNomes"))
      if (!c.indiceDatasets_.emplace(outro, c.datasets_.size()).second) c.duplicados_.push_back(outro);
    c.datasets_.push_back(std::move(ds));
  }
  for (const auto& d : Array(raiz, "comandos")) {
    DefComando cm;
    cm.Nome = Texto(d, "nome");
    try {
      if (cm.Nome.empty()) throw EDatabaseError("a command without a name");
      if (auto cx = Texto(d, "conexao"); !cx.empty()) cm.Conexao = cx;
      cm.Parametros = Parametros(d);
      cm.Sql = Texto(d, "sql");
      cm.TabelaDestino = Texto(d, "tabelaDestino");
      cm.ClientePode = Booleano(d, "clientePode");
      cm.Funcionalidades = Lista(d, "funcionalidades");
    } catch (const EDatabaseError& e) {
      throw EDatabaseError(fmt::format("catalogue, command \"{}\": {}", cm.Nome, e.what()));
    }
    if (c.indiceComandos_.count(cm.Nome)) {
      c.duplicados_.push_back(cm.Nome);
      continue;
    }
    c.indiceComandos_.emplace(cm.Nome, c.comandos_.size());
    c.comandos_.push_back(std::move(cm));
  }
  for (const auto& r : Array(raiz, "relacoes")) {
    DefRelacao rel{Texto(r, "nome"), Texto(r, "mestre"), Texto(r, "detalhe"), Lista(r, "camposMestre"),
                   Lista(r, "camposDetalhe")};
    if (rel.CamposMestre.size() != rel.CamposDetalhe.size())
      throw EDatabaseError(fmt::format("catalogue, relationship \"{}\": field lists differ in length", rel.Nome));
    c.relacoes_.push_back(std::move(rel));
  }
  for (const auto& r : Array(raiz, "regrasAtualizacao")) c.regras_.push_back({Texto(r, "nome"), Texto(r, "dataset")});
  for (const auto& a : Array(raiz, "apelidos")) {
    const std::string nome = Texto(a, "nome"), dataset = Texto(a, "dataset");
    if (nome.empty() || dataset.empty()) throw EDatabaseError("catalogue: an alias needs \"nome\" and \"dataset\"");
    c.apelidos_.emplace_back(nome, dataset);
  }
}

Catalogo Catalogo::LerArquivo(const std::filesystem::path& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  if (!f) throw EDatabaseError(fmt::format("catalogue: cannot read {}", arquivo.string()));
  std::ostringstream s;
  s << f.rdbuf();
  return Ler(s.str());
}

const Catalogo& Catalogo::Embutido() {
  static const Catalogo c = Ler(TextoCatalogoEmbutido());
  return c;
}

const Catalogo& Catalogo::EmbutidoRelatorio() {
  static const Catalogo c = [] {
    auto r = Ler(TextoCatalogoRelatorioEmbutido());
    r.AceitarNomesSemCaixa();
    return r;
  }();
  return c;
}

const Catalogo& Catalogo::EmbutidoAlarme() {
  static const Catalogo c = Ler(TextoCatalogoAlarmeEmbutido());
  return c;
}

const Catalogo& Catalogo::EmbutidoPlanoViagem() {
  static const Catalogo c = Ler(TextoCatalogoPlanoViagemEmbutido());
  return c;
}

const Catalogo& Catalogo::EmbutidoTecnologias() {
  static const Catalogo c = Ler(TextoCatalogoTecnologiasEmbutido());
  return c;
}

const Catalogo& Catalogo::EmbutidoRoterizador() {
  static const Catalogo c = Ler(TextoCatalogoRoterizadorEmbutido());
  return c;
}

namespace {
std::string Minusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

template <typename Indice>
const size_t* Procurar(const Indice& exato, const Indice& semCaixa, std::string_view nome) {
  if (auto it = exato.find(nome); it != exato.end()) return &it->second;
  if (semCaixa.empty()) return nullptr;
  auto it = semCaixa.find(Minusculas(nome));
  return it == semCaixa.end() ? nullptr : &it->second;
}
}  // namespace

void Catalogo::AceitarNomesSemCaixa() {
  for (size_t i = 0; i < datasets_.size(); ++i) semCaixaDatasets_.emplace(Minusculas(datasets_[i].Nome), i);
  for (size_t i = 0; i < comandos_.size(); ++i) semCaixaComandos_.emplace(Minusculas(comandos_[i].Nome), i);
}

const DefDataset* Catalogo::Dataset(std::string_view nome) const {
  const size_t* i = Procurar(indiceDatasets_, semCaixaDatasets_, nome);
  return i ? &datasets_[*i] : nullptr;
}
const DefComando* Catalogo::Comando(std::string_view nome) const {
  const size_t* i = Procurar(indiceComandos_, semCaixaComandos_, nome);
  return i ? &comandos_[*i] : nullptr;
}

}  // namespace tabelas
