#include "plataforma/base/excecoes.h"
#include "plataforma/tabelas/servidor_direitos.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

#include "plataforma/json/leitor.h"

namespace tabelas {

using plataforma::json::Json;

namespace {

std::optional<int64_t> Numero(std::string_view t) {
  int64_t v = 0;
  if (t.empty()) return std::nullopt;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

Direito LerDireito(const Json& v, const std::string& onde) {
  Direito d;
  if (v.is_string()) {
    const std::string t = v.get<std::string>();
    if (t == "livre")
      d.Tipo = TipoDireito::Livre;
    else if (t == "sessao")
      d.Tipo = TipoDireito::Sessao;
    else if (t == "servidor")
      d.Tipo = TipoDireito::Servidor;
    else if (t == "administrador")
      d.Tipo = TipoDireito::Administrador;
    else if (t == "administrador-operadora")
      d.Tipo = TipoDireito::AdministradorOperadora;
    else
      throw Exception(fmt::format("{}: unknown right \"{}\"", onde, t));
    return d;
  }
  if (!v.is_array()) throw Exception(fmt::format("{}: a right is a text or a list of codes", onde));
  for (const auto& c : v) {
    if (!c.is_string() || !CodigoFuncionalidade::Ler(c.get<std::string>()))
      throw Exception(fmt::format("{}: {} is not a functionality code (\"138\" or \"4.2\")", onde, c.dump()));
    d.Codigos.push_back(c.get<std::string>());
  }
  return d;
}

}  // namespace

std::optional<CodigoFuncionalidade> CodigoFuncionalidade::Ler(std::string_view texto) {
  CodigoFuncionalidade c;
  const auto ponto = texto.find('.');
  auto menu = Numero(texto.substr(0, ponto));
  if (!menu) return std::nullopt;
  c.Menu = *menu;
  if (ponto != std::string_view::npos) {
    c.Botao = Numero(texto.substr(ponto + 1));
    if (!c.Botao) return std::nullopt;
  }
  return c;
}

void PermissoesTipo::Adicionar(int64_t tag, bool menu, std::optional<int64_t> tagPai, bool paiMenu) {
  if (menu) menus_.insert(tag);
  // The client reads a screen's buttons as the children of its menu item (TagsFilhas), whatever
  // their own kind; a button counts only where its menu item is held too (Possui).
  if (tagPai && paiMenu) botoes_.emplace(*tagPai, tag);
}

bool PermissoesTipo::Possui(const CodigoFuncionalidade& c) const {
  if (!menus_.count(c.Menu)) return false;
  return !c.Botao || botoes_.count({c.Menu, *c.Botao}) > 0;
}

bool PermissoesTipo::PossuiAlgum(const std::vector<std::string>& codigos) const {
  for (const auto& t : codigos)
    if (auto c = CodigoFuncionalidade::Ler(t); c && Possui(*c)) return true;
  return false;
}

MapaDireitos MapaDireitos::Ler(std::string_view json) {
  Json raiz;
  try {
    raiz = Json::parse(json);
  } catch (const std::exception& e) {
    throw Exception(fmt::format("rights map: {}", e.what()));
  }
  MapaDireitos m;
  auto ler = [&m](const Json& o) {
    if (!o.is_object() || !o.contains("servicos") || !o["servicos"].is_object())
      throw Exception("rights map: an object with \"servicos\" expected");
    for (const auto& [servico, ops] : o["servicos"].items()) {
      if (!ops.is_object()) throw Exception(fmt::format("rights map: {} is not an object", servico));
      auto& s = m.servicos_[servico];
      for (const auto& [op, v] : ops.items()) {
        const std::string onde = servico + "." + op;
        Direito d = LerDireito(v, onde);
        if (!s.emplace(op, std::move(d)).second) m.duplicados_.push_back(onde);
      }
    }
  };
  if (raiz.is_array()) {
    for (const auto& o : raiz) ler(o);
  } else {
    ler(raiz);
  }
  return m;
}

MapaDireitos MapaDireitos::LerArquivo(const std::filesystem::path& arquivo) {
  std::ifstream f(arquivo);
  if (!f) throw Exception(fmt::format("cannot read {}", arquivo.string()));
  std::stringstream s;
  s << f.rdbuf();
  return Ler(s.str());
}

const MapaDireitos& MapaDireitos::Embutido() {
  static const MapaDireitos m = Ler(TextoDireitosEmbutido());
  return m;
}

const Direito* MapaDireitos::Procurar(std::string_view servico, std::string_view operacao,
                                      std::string_view ancestral) const {
  auto procurar = [&](std::string_view s) -> const Direito* {
    auto i = servicos_.find(s);
    if (i == servicos_.end()) return nullptr;
    auto o = i->second.find(operacao);
    return o == i->second.end() ? nullptr : &o->second;
  };
  if (auto d = procurar(servico)) return d;
  return ancestral.empty() ? nullptr : procurar(ancestral);
}

std::map<std::string, std::vector<std::string>, std::less<>> OperacoesContrato(std::string_view contrato) {
  std::map<std::string, std::vector<std::string>, std::less<>> r;
  std::string servico;
  bool dentro = false;
  std::istringstream in{std::string(contrato)};
  std::string linha;
  auto palavra = [](const std::string& l, size_t i) {
    size_t f = i;
    while (f < l.size() && (std::isalnum(static_cast<unsigned char>(l[f])) || l[f] == '_')) ++f;
    return l.substr(i, f - i);
  };
  while (std::getline(in, linha)) {
    if (linha.rfind("service ", 0) == 0) {
      servico = palavra(linha, 8);
      r[servico];
      dentro = true;
      continue;
    }
    if (!dentro) continue;
    const size_t i = linha.find_first_not_of(" \t");
    if (i == std::string::npos) continue;
    if (i == 0 && linha.rfind("end", 0) == 0) {
      dentro = false;
      continue;
    }
    for (const char* k : {"function ", "procedure "}) {
      const std::string_view chave(k);
      if (linha.compare(i, chave.size(), chave) == 0) r[servico].push_back(palavra(linha, i + chave.size()));
    }
  }
  return r;
}

}  // namespace tabelas
