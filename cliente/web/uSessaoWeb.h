#pragma once
// What the web page screens (the browser pages, the Datasul login, the correction areas) take of
// the session: the settings, the log, the logged user and company, the page addresses and the
// pages' token, the remote tables and the database service. The main data module implements it
// (nucleo/uDMPrincipal.h), one layer above, so the screens here never name the module.
#include <QObject>

#include <memory>
#include <string>

#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/config/ini.h"
#include "plataforma/tabelas/cliente_adaptador.h"

namespace cliente {

// The web pages' token of the session: the braced GUID the first page screen stored in
// "Usuarios.URL" for this user and company (empty until then; another login makes a new one).
struct TTokenWeb {
  int Usuario = 0, Empresa = 0;
  std::string Texto;
};

class ISessaoWeb {
public:
  virtual ~ISessaoWeb() = default;
  // A new settings object on the program's file; the caller saves it when it wrote.
  virtual std::unique_ptr<plataforma::config::ArquivoIni> AbrirArquivoConfiguracao() const = 0;
  virtual TNorvaleLogger& Log() = 0;
  // The logged user (null before the login).
  virtual const ServidorDataBase_Intf::TUsuarioLogado* UsuarioLogado() const = 0;
  virtual bool Logado() const = 0;
  virtual int CodigoUsuario() const = 0;
  virtual int CodigoEmpresa() const = 0;
  // The folder or address of the map pages, and "http://..." of a [Webservice] key.
  virtual std::string GetUrlPaginasWeb() = 0;
  virtual std::string UrlPagina(const std::string& chave) const = 0;
  virtual TTokenWeb& TokenSessaoWeb() = 0;
  virtual std::shared_ptr<tabelas::RemoteAdapterDB> RemoteAdapterDB() = 0;
  virtual ServidorDataBase_Intf::TServidorDB_Proxy& ServidorDB() = 0;
  // The correction areas the server answered at login (null before).
  virtual const ServidorDataBase_Intf::ListaGoogle* ListaGoogle() const = 0;
  // The object whose end ends the session (screen factories made on it stop making screens).
  virtual QObject* ObjetoSessao() = 0;
};

}  // namespace cliente
