#pragma once
// TDireitos: who may call each remote operation, checked before the operation runs or takes a
// connection (the rights map, plataforma/tabelas/servidor_direitos.h), and the one reading of a
// user type's functionality permissions that the remote tables, the report commands and the
// operations share, made as the client's menu makes it (menu items and their buttons told apart).
//
// A user type's permissions are read on a connection of the object's own (never the pool's, so a
// refused call takes no pooled connection) and kept for `Validade`; any call that may change
// permissions (IncluirPermissao, ExcluirPermissao, AtualizarPermissoesAdmin, UpdateData) drops
// what is kept, and a reading made within `Validade` of such a call is kept only briefly, since
// the change may commit after it. Thread-safe.
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plataforma/bd/banco.h"
#include "plataforma/remoto/servidor.h"
#include "plataforma/tabelas/servidor_direitos.h"

namespace dbclient {

class TdmPrincipal;

// The refusal a client shows.
inline constexpr const char* kSemPermissao = "Usuário sem permissão para esta operação.";

struct TOpcoesDireitos {
  int EmpresaOperadora = 1;                   // [ConsultaSQL] EmpresaOperadora
  std::vector<std::string> ContasServidor;    // [ChamadaRemota] ContasServidor
  std::chrono::milliseconds Validade{30000};  // how long a user type's permissions are kept
};

// The server accounts of "[ChamadaRemota] ContasServidor" (user names, commas), read from
// PonteCliente.dat; none when it cannot be read (logged).
std::vector<std::string> LerContasServidor(TdmPrincipal& dm);
// `nome` is one of the accounts, without regard to case.
bool EhContaServidor(const std::vector<std::string>& contas, const std::string& nome);

class TDireitos {
public:
  TDireitos(TdmPrincipal& dm, TOpcoesDireitos opcoes,
            const tabelas::MapaDireitos& mapa = tabelas::MapaDireitos::Embutido());
  // The map's entry for the call: refused (EROException kSemPermissao, with a log line) when the
  // session's user may not call it or the operation has no entry. The session is logged in.
  void Verificar(remoto::Sessao& sessao, const remoto::Chamada& chamada);
  // The map lets the call through without a logged session ("livre": the calls that open one).
  bool SemSessao(const remoto::Chamada& chamada) const;
  // A table's or command's rights ("*", "administrador-operadora" or functionality codes): one
  // of them is the session user's.
  bool Permitido(const remoto::Sessao* sessao, const std::vector<std::string>& funcionalidades);
  // The user type of the session holds one of the codes.
  bool PossuiFuncionalidade(const remoto::Sessao* sessao, const std::vector<std::string>& codigos);
  bool AdministradorOperadora(const remoto::Sessao* sessao);
  bool ContaServidor(const remoto::Sessao* sessao);
  // Permissions may have changed: read them again.
  void Invalidar();

  // The rights object of a server that registered one (RegistrarServicosCliente); none otherwise.
  static std::shared_ptr<TDireitos> DoServidor(const remoto::Servidor& servidor);
  static void Registrar(const remoto::Servidor& servidor, std::shared_ptr<TDireitos> direitos);

private:
  struct Lido {
    std::shared_ptr<const tabelas::PermissoesTipo> Permissoes;
    std::chrono::steady_clock::time_point Vence;
  };
  std::shared_ptr<const tabelas::PermissoesTipo> Permissoes(int tipoUsuario);
  std::shared_ptr<const tabelas::PermissoesTipo> LerPermissoes(int tipoUsuario);

  TdmPrincipal& fDM;
  TOpcoesDireitos fOpcoes;
  const tabelas::MapaDireitos& fMapa;
  std::mutex fMutex;
  std::map<int, Lido> fLidos;
  std::chrono::steady_clock::time_point fUltimaInvalidacao{};
  std::mutex fMutexBanco;  // the connection below, one reading at a time
  std::unique_ptr<plataforma::bd::TBancoDados> fBanco;
};

}  // namespace dbclient
