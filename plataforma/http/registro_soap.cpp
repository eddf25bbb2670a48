#include "plataforma/http/registro_soap.h"

namespace plataforma::http {

namespace {
std::string Chave(std::string_view biblioteca, std::string_view servico) {
  return std::string(biblioteca) + "/" + std::string(servico);
}
}  // namespace

RegistroServicosSoap& RegistroServicosSoap::Global() {
  static RegistroServicosSoap r;
  return r;
}

void RegistroServicosSoap::Definir(std::string_view biblioteca, std::string_view servico, std::string_view nome,
                                   std::string valor) {
  std::lock_guard g(fTrava);
  fEntradas[Chave(biblioteca, servico)][std::string(nome)] = std::move(valor);
}

std::string RegistroServicosSoap::Valor(std::string_view biblioteca, std::string_view servico,
                                        std::string_view nome) const {
  std::lock_guard g(fTrava);
  auto s = fEntradas.find(Chave(biblioteca, servico));
  if (s == fEntradas.end()) return {};
  auto v = s->second.find(std::string(nome));
  return v == s->second.end() ? std::string() : v->second;
}

std::vector<std::pair<std::string, std::string>> RegistroServicosSoap::Entradas(std::string_view biblioteca,
                                                                                std::string_view servico) const {
  std::lock_guard g(fTrava);
  std::vector<std::pair<std::string, std::string>> r;
  auto s = fEntradas.find(Chave(biblioteca, servico));
  if (s != fEntradas.end()) r.assign(s->second.begin(), s->second.end());
  return r;
}

void RegistroServicosSoap::Limpar() {
  std::lock_guard g(fTrava);
  fEntradas.clear();
}

}  // namespace plataforma::http
