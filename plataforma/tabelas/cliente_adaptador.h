#pragma once
// The client's remote data adapters: the data-access operations of one service of the
// application server (open a named table, apply changes, run a command, read the schema) over
// the one remote-call channel of the main data module. Tables open through them:
//
//   auto db = std::make_shared<tabelas::RemoteAdapterDB>(canal);
//   tabelas::Tabela clientes("Clientes.Browse", db);
//   clientes.Abrir();
//   ... edit ...
//   clientes.AplicarAtualizacoes();
//   db->ExecutarComando("Norvale.AlgumComando", {{"CODIGO", 7}});
//
// Every packet is the engine's (FORMATO.md); the call carries it as a Binary value. What the
// server raises reaches the caller as the remote layer raises it, and its text stays readable
// in UltimoErro() for the screen that shows it later.
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "plataforma/tabelas/fonte.h"

namespace remoto {
class Canal;
class EscritorValores;
class Resposta;
}  // namespace remoto

namespace tabelas {

// Each table opened through an adapter of this process, with its call's time and the rows of its
// first table: for a measuring tool that attributes a screen's calls to its tables (bench_escala
// --perfil). Unset in the programs; set before the first call, never while calls are in flight.
using ObservadorAbertura =
    std::function<void(const std::string& tabela, std::chrono::nanoseconds tempo, size_t linhas)>;
void DefinirObservadorAbertura(ObservadorAbertura observador);

class AdaptadorRemoto : public FonteDados {
public:
  // `canal` outlives the adapter (the main data module owns both).
  AdaptadorRemoto(remoto::Canal& canal, std::string servico, std::string biblioteca = "ServidorDataBase");

  const std::string& Servico() const { return servico_; }

  // GetData: the table (and the details asked for) as the server read it.
  std::vector<Pacote> Abrir(const PedidoAbertura& pedido) override;
  // UpdateData: all tables' changes in one call, all or nothing; the rows as written.
  std::vector<RespostaTabela> Aplicar(const std::vector<Delta>& deltas) override;

  // ExecuteCommand: a catalogued command by name; answers the rows it affected.
  int ExecutarComando(std::string_view nome, const std::vector<Parametro>& parametros = {});
  // ExecuteCommandEx: the same, answered as a table named after the command.
  Pacote ExecutarComandoEx(std::string_view nome, const std::vector<Parametro>& parametros = {});
  // GetSchema: the names of the tables ("dataset X") and commands ("command Y") this user may
  // use, those starting with `prefixo` ("" all), one per item.
  std::vector<std::string> Esquema(std::string_view prefixo = {});
  // GetTableSchema / GetCommandSchema: each named table's fields (no rows), each command's
  // parameters as fields.
  std::vector<Pacote> EsquemaTabelas(const std::vector<std::string>& nomes);
  std::vector<Pacote> EsquemaComandos(const std::vector<std::string>& nomes);

  // The server's text of the last call that failed ("" when the last call went through).
  std::string UltimoErro() const;

private:
  remoto::Resposta Chamar(const char* operacao, remoto::EscritorValores& valores);
  std::string ChamarBinario(const char* operacao, const std::string& dados);
  std::string ChamarTexto(const char* operacao, std::string_view texto, bool binario);

  remoto::Canal& canal_;
  std::string servico_, biblioteca_;
  mutable std::mutex m_;
  std::string ultimoErro_;
};

// The five adapters of the client's main data module, each on the service of its name.
struct RemoteAdapterDB : AdaptadorRemoto {
  explicit RemoteAdapterDB(remoto::Canal& canal) : AdaptadorRemoto(canal, "ServidorDB") {}
};
struct RemoteAdapterLogin : AdaptadorRemoto {
  explicit RemoteAdapterLogin(remoto::Canal& canal) : AdaptadorRemoto(canal, "ServiceLogin") {}
};
struct RemoteAdapterAlarmes : AdaptadorRemoto {
  explicit RemoteAdapterAlarmes(remoto::Canal& canal) : AdaptadorRemoto(canal, "ServidorAlarme") {}
};
struct RemoteAdapterPlanoViagem : AdaptadorRemoto {
  explicit RemoteAdapterPlanoViagem(remoto::Canal& canal) : AdaptadorRemoto(canal, "ServidorPlanoViagem") {}
};
struct RemoteAdapterRelatorios : AdaptadorRemoto {
  explicit RemoteAdapterRelatorios(remoto::Canal& canal) : AdaptadorRemoto(canal, "ServidorRelatorio") {}
};

}  // namespace tabelas
