#pragma once
// The two lists the server window shows and the rest of the server uses: the commands in flight
// with their executing keys (serial number-device identifier-response type), which the command
// preparation reads so the same command is not sent twice, and the logged-in users. They live in
// the daemon core; a window only draws them. Every operation may be called from any thread.
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"

namespace dbclient {

// The executing key of a command.
std::string ChaveComando(const std::string& numeroSerie, const std::string& identificadorDispositivo,
                         const std::string& respostaComando);

class TListaComandosServidor {
public:
  struct TListaComandos {
    std::string Codigo, Descricao, NumeroSerie, IdentificadorDispositivo;
    TDateTime TimeOut = 0;
    std::string Status, RespostaComando;
  };

  // AdicionarComandoLista: an entry and its executing key.
  void Adicionar(TListaComandos entrada);
  // AtualizarStatusComandoLista: the first entry with the code.
  void AtualizarStatus(const std::string& codigo, const std::string& status);
  // RemoverComandoLista: the first entry with the code and one executing key equal to its key.
  void Remover(const std::string& codigo);
  // LimparListaComandos: the entries and their executing keys, both (a new dispatch worker
  // starts from an empty list; keys left behind would drop its commands as duplicates).
  void Limpar();

  // ListaComandosExecutando: the executing keys (sorted, one per distinct key).
  std::set<std::string> ChavesExecutando() const;
  std::vector<TListaComandos> Entradas() const;
  size_t Quantidade() const;

  // InformarLeituraBanco: the dispatch worker is reading the open commands from the database
  // (the window shows "Lendo Dados BD" until it has read them).
  void InformarLeituraBanco(bool lendo) { fLendoBanco = lendo; }
  bool LendoBanco() const { return fLendoBanco; }

private:
  std::atomic<bool> fLendoBanco{false};
  mutable std::mutex fTrava;
  std::vector<TListaComandos> fEntradas;  // arrival order, duplicates allowed
  std::multiset<std::string> fChaves;     // one per entry
};

class TListaUsuariosLogados {
public:
  struct TUsuarioLogado {
    std::string Codigo;
    TDateTime ConectadoDesde = 0;
    std::string Empresa;
    bool RecebeEventos = false;
    std::string Usuario;
  };

  // AdicionarUsuarioLogado: one entry per user; a user already listed gets a new connected-since.
  void Adicionar(const std::string& codigo, const std::string& empresa, const std::string& usuario, TDateTime agora);
  // RemoverUsuarioLogado.
  void Remover(const std::string& codigo);
  // AtualizarUsuarioLogado: the receives-events flag.
  void Atualizar(const std::string& codigo, bool recebeEventos);
  std::vector<TUsuarioLogado> Copia() const;

private:
  mutable std::mutex fTrava;  // ThreadGerenciarUsuarioLogado
  std::map<std::string, TUsuarioLogado> fUsuarios;
};

}  // namespace dbclient
