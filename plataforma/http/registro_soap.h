#pragma once
// The process's list of the outside SOAP services: for each library and service, the named
// entries a proxy reads to know where and how to call ("Wsdl", "TargetNamespace" for the whole
// library; "Type", "Location" and "remap_<Operation>" = the SOAP action for a service). Written
// at start, read by any thread.
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plataforma::http {

class RegistroServicosSoap {
public:
  static RegistroServicosSoap& Global();

  // `servico` empty: an entry of the whole library. A later value of the same name replaces.
  void Definir(std::string_view biblioteca, std::string_view servico, std::string_view nome, std::string valor);
  // Empty when there is none.
  std::string Valor(std::string_view biblioteca, std::string_view servico, std::string_view nome) const;
  // The entries of a service (or of the library), by name.
  std::vector<std::pair<std::string, std::string>> Entradas(std::string_view biblioteca,
                                                            std::string_view servico) const;
  void Limpar();

private:
  mutable std::mutex fTrava;
  std::map<std::string, std::map<std::string, std::string>, std::less<>> fEntradas;  // "lib/servico" -> name -> value
};

}  // namespace plataforma::http
