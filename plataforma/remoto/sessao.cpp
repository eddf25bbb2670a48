#include "plataforma/remoto/sessao.h"

#include <strings.h>

#include "plataforma/base/texto.h"

namespace remoto {

bool Sessao::Menor::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

contrato::Variant Sessao::Valor(const std::string& nome) const {
  std::lock_guard l(fMutex);
  auto it = fValores.find(nome);
  return it == fValores.end() ? contrato::Variant() : it->second;
}
void Sessao::DefinirValor(const std::string& nome, contrato::Variant v) {
  std::lock_guard l(fMutex);
  fValores[nome] = std::move(v);
}
bool Sessao::TemValor(const std::string& nome) const {
  std::lock_guard l(fMutex);
  return fValores.count(nome) != 0;
}
void Sessao::RemoverValor(const std::string& nome) {
  std::lock_guard l(fMutex);
  fValores.erase(nome);
}
std::vector<std::string> Sessao::NomesValores() const {
  std::lock_guard l(fMutex);
  std::vector<std::string> r;
  for (auto& [n, v] : fValores) r.push_back(n);
  return r;
}
bool Sessao::RegistradoPara(const std::string& sink) const {
  std::lock_guard l(fMutex);
  return fSinks.count(sink) != 0;
}
void Sessao::DefinirSinks(std::vector<std::string> sinks) {
  std::lock_guard l(fMutex);
  fSinks = std::set<std::string>(sinks.begin(), sinks.end());
}

void Sessao::Vincular(const std::shared_ptr<Conexao>& c) {
  std::deque<std::shared_ptr<const std::string>> pendentes;
  {
    std::lock_guard l(fMutex);
    if (fConexao.lock() == c) return;
    fConexao = c;
    pendentes.swap(fPendentes);
  }
  for (auto& q : pendentes) c->Enviar(q);
}

void Sessao::Desvincular() {
  std::lock_guard l(fMutex);
  fConexao.reset();
}

void Sessao::Entregar(const std::shared_ptr<const std::string>& quadro) {
  std::shared_ptr<Conexao> c;
  {
    std::lock_guard l(fMutex);
    c = fConexao.lock();
    if (!c) {
      if (fPendentes.size() >= kMaximoPendentes) fPendentes.pop_front();
      fPendentes.push_back(quadro);
      return;
    }
  }
  c->Enviar(quadro);
}

std::shared_ptr<Sessao> GerenteSessoes::Procurar(const std::string& id, bool renovar) {
  std::shared_ptr<Sessao> s, vencida;
  {
    std::lock_guard l(fMutex);
    auto it = fSessoes.find(id);
    if (it == fSessoes.end()) return nullptr;
    s = it->second;
    if (Vencida(*s, Sessao::Relogio::now())) {
      fSessoes.erase(it);
      vencida = std::move(s);
    }
  }
  if (vencida) {
    Avisar(*vencida, MotivoRemocao::Expirada);
    return nullptr;
  }
  if (renovar) s->Renovar();
  return s;
}

std::shared_ptr<Sessao> GerenteSessoes::ProcurarOuCriar(const std::string& id) {
  if (auto s = Procurar(id)) return s;
  std::lock_guard l(fMutex);
  auto& s = fSessoes[id];
  if (!s) s = std::make_shared<Sessao>(id);
  return s;
}

void GerenteSessoes::Remover(const std::string& id) {
  std::shared_ptr<Sessao> s;
  {
    std::lock_guard l(fMutex);
    auto it = fSessoes.find(id);
    if (it == fSessoes.end()) return;
    s = std::move(it->second);
    fSessoes.erase(it);
  }
  Avisar(*s, MotivoRemocao::Removida);
}

std::vector<std::shared_ptr<Sessao>> GerenteSessoes::Lista() const {
  std::lock_guard l(fMutex);
  std::vector<std::shared_ptr<Sessao>> r;
  r.reserve(fSessoes.size());
  for (auto& [id, s] : fSessoes) r.push_back(s);
  return r;
}

size_t GerenteSessoes::Quantidade() const {
  std::lock_guard l(fMutex);
  return fSessoes.size();
}

size_t GerenteSessoes::Expirar() {
  if (!ExpiraPorInatividade()) return 0;
  std::vector<std::shared_ptr<Sessao>> removidas;
  {
    std::lock_guard l(fMutex);
    const auto agora = Sessao::Relogio::now();
    for (auto it = fSessoes.begin(); it != fSessoes.end();) {
      if (Vencida(*it->second, agora)) {
        removidas.push_back(std::move(it->second));
        it = fSessoes.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& s : removidas) Avisar(*s, MotivoRemocao::Expirada);
  return removidas.size();
}

size_t RepositorioEventos::Armazenar(const std::string& remetente, const std::string& sink, std::string quadro,
                                     bool excluirRemetente, bool excluirListaSessoes, const std::string& sessoes) {
  std::set<std::string> lista;
  size_t ini = 0;
  while (ini <= sessoes.size()) {
    size_t fim = sessoes.find(',', ini);
    if (fim == std::string::npos) fim = sessoes.size();
    std::string id = sessoes.substr(ini, fim - ini);
    while (!id.empty() && id.front() == ' ') id.erase(0, 1);
    while (!id.empty() && id.back() == ' ') id.pop_back();
    if (!id.empty()) lista.insert(id);
    ini = fim + 1;
  }
  auto dados = std::make_shared<const std::string>(std::move(quadro));
  size_t n = 0;
  auto entregar = [&](const std::shared_ptr<Sessao>& s) {
    if (!s || (excluirRemetente && s->Id() == remetente) || !s->RegistradoPara(sink)) return;
    s->Entregar(dados);
    ++n;
  };
  if (!excluirListaSessoes) {
    // Only the listed sessions (the usual case: one session per writer).
    for (auto& id : lista) entregar(fSessoes.Procurar(id, false));
  } else {
    for (auto& s : fSessoes.Lista())
      if (!lista.count(s->Id())) entregar(s);
  }
  return n;
}

}  // namespace remoto
