#pragma once
// The rights map of the remote operations (catalogo/direitos/*.json, built into the program):
// for every operation of every service the application server offers, who may call it. The
// remote tables and commands keep their rights in their own catalogue entries; both name
// functionalities the same way (CodigoFuncionalidade) and both are checked against the same
// permissions (PermissoesTipo), the rows that build the client's menu. SERVIDOR.md describes
// the form.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabelas {

// Who may call an operation.
enum class TipoDireito {
  Livre,                   // "livre": any caller, logged in or not (the calls that open a session)
  Sessao,                  // "sessao": any logged user of the company
  Servidor,                // "servidor": only the server accounts ([ChamadaRemota] ContasServidor)
  Funcionalidades,         // a list of functionality codes: the user's type holds one of them
  Administrador,           // "administrador": the company's level-0 user type
  AdministradorOperadora,  // "administrador-operadora": level 0 of the operating company
};

// A functionality as the client's menu tells it: a menu item by its tag ("138": PERFIL.TAG with
// TIPOMENU 'T'), or a button of a menu item ("4.2": the entry of tag 2 whose parent is the menu
// item of tag 4). A bare number never matches a button, whose tags (1 Novo, 2 Editar, ...) repeat
// under every screen.
struct CodigoFuncionalidade {
  int64_t Menu = 0;
  std::optional<int64_t> Botao;
  // Nothing when the text is not of that form.
  static std::optional<CodigoFuncionalidade> Ler(std::string_view texto);
};

// The permissions of one user type, read as the client's menu reads them.
class PermissoesTipo {
public:
  // One permission row: the entry's tag and kind (TIPOMENU), and its parent's tag and kind
  // (no parent: nullopt).
  void Adicionar(int64_t tag, bool menu, std::optional<int64_t> tagPai, bool paiMenu);
  bool Possui(const CodigoFuncionalidade& c) const;
  // One of the codes (texts as the catalogue writes them) is held; texts that are not codes
  // hold nothing.
  bool PossuiAlgum(const std::vector<std::string>& codigos) const;

private:
  std::set<int64_t> menus_;
  std::set<std::pair<int64_t, int64_t>> botoes_;  // (parent menu tag, button tag)
};

struct Direito {
  TipoDireito Tipo = TipoDireito::Funcionalidades;
  std::vector<std::string> Codigos;  // Funcionalidades only; empty: nobody (refused)
};

class MapaDireitos {
public:
  // Reads the map: {"servicos": {"<Service>": {"<Operation>": "livre" | "sessao" | "servidor" |
  // "administrador" | "administrador-operadora" | ["138", "4.2", ...]}}}, or an array of such
  // objects (the embedded form). A malformed entry or code throws std::runtime_error.
  static MapaDireitos Ler(std::string_view json);
  static MapaDireitos LerArquivo(const std::filesystem::path& arquivo);
  // The map the program was built with.
  static const MapaDireitos& Embutido();

  // The entry of the service's operation; for an operation the service inherits, the
  // ancestor's. None: the operation is not mapped (refuse it).
  const Direito* Procurar(std::string_view servico, std::string_view operacao,
                          std::string_view ancestral = "DataAbstractService") const;
  const std::map<std::string, std::map<std::string, Direito, std::less<>>, std::less<>>& Servicos() const {
    return servicos_;
  }
  // Entries read twice (the first one answers).
  const std::vector<std::string>& Duplicados() const { return duplicados_; }

private:
  std::map<std::string, std::map<std::string, Direito, std::less<>>, std::less<>> servicos_;
  std::vector<std::string> duplicados_;
};

// The operations of the services in a contract text (`service X` ... `end` blocks, their
// `function`/`procedure` lines), by service.
std::map<std::string, std::vector<std::string>, std::less<>> OperacoesContrato(std::string_view contrato);

// The operations every service inherits from the remote tables' ancestor ("DataAbstractService").
inline constexpr const char* kOperacoesAncestral[] = {"GetSchema",
                                                      "GetData",
                                                      "UpdateData",
                                                      "ExecuteCommand",
                                                      "ExecuteCommandEx",
                                                      "GetTableSchema",
                                                      "GetCommandSchema",
                                                      "SQLGetData",
                                                      "SQLExecuteCommand",
                                                      "GetDatasetScripts",
                                                      "RegisterForDataChangeNotification",
                                                      "UnregisterForDataChangeNotification"};

// The texts built into the program: the rights map and the contract of the services it covers.
std::string_view TextoDireitosEmbutido();
std::string_view TextoContratoServicosEmbutido();

}  // namespace tabelas
