#pragma once
// The logged-user cache: a user is read from the database once a day (or after the users table
// changed, MarcarRecargaUsuarios) and later logins of the same company nickname and user name
// check the password in memory. Passwords are the stored salted hashes; the check is
// case-sensitive and an unknown user leaves an entry that no password matches.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/base/datahora.h"
#include "servidores/dbclient/host/uPoolConexoes.h"

namespace dbclient {

class TGerenciaUsuarioLogado {
public:
  using TRelogio = std::function<TDateTime()>;
  // pool: where the query runs (none: every lookup answers none). relogio: today's date.
  TGerenciaUsuarioLogado(std::function<TPoolConexoes*()> pool, TNorvaleLogger& log, TRelogio relogio = {});

  // A new record (the caller owns it), or none when the user is unknown or the password differs.
  // A database error reaches the caller.
  std::unique_ptr<ServidorDataBase_Intf::TUsuarioLogado> RetornarUsuarioLogado(const std::string& usuario,
                                                                               const std::string& senha,
                                                                               const std::string& apelido);
  void MarcarRecargaUsuarios();
  // Entries held (tests).
  size_t Quantidade() const;

private:
  struct TUsuarioLogadoNorvale {
    ServidorDataBase_Intf::TUsuarioLogado Usuario;
    std::string Senha;  // the stored hash
  };
  struct MenorSemCaixa {
    bool operator()(const std::string& a, const std::string& b) const;
  };

  std::function<TPoolConexoes*()> pool_;
  TNorvaleLogger& log_;
  TRelogio relogio_;
  mutable std::mutex m_;  // "ListaUsarios"
  std::map<std::string, std::unique_ptr<TUsuarioLogadoNorvale>, MenorSemCaixa> lista_;
  bool recarregar_ = true;
  int ultimaLimpeza_ = 0;  // day number
};

}  // namespace dbclient
