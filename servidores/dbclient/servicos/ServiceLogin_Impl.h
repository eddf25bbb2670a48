#pragma once
// TServiceLogin: log in, keep and re-create the session, tracking events on and off, log out, and
// the permission edits of user types.
#include <memory>
#include <string>

#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"

namespace dbclient {

class TServiceLogin : public ServidorDataBase_Intf::TServiceLogin_Base, protected TServicoBase {
public:
  TServiceLogin(TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado, remoto::Chamada& chamada)
      : TServicoBase(dm, std::move(estado), chamada) {}

  void EventoRastreamento(bool Registar) override;
  void ExcluirPermissao(int32_t CODIGOPERFIL, int32_t CODIGOTIPOUSUARIO) override;
  bool GravarIP(const std::string& TextoIP) override;
  void IncluirPermissao(int32_t CODIGOPERFIL, int32_t CODIGOTIPOUSUARIO) override;
  std::unique_ptr<ServidorDataBase_Intf::TUsuarioLogado> Login(const std::string& Usuario, const std::string& Senha,
                                                               const std::string& Apelido) override;
  void Logout() override;
  TDateTime Ping() override;
  bool ReCriaSessao(const ServidorDataBase_Intf::TUsuarioLogado* Usuario) override;
  void TimeOutSessao() override;

  // Every other session of the user is told AoDesconectar and removed (a newer login wins).
  void VerificaLoginDuplicado(int32_t codigoUsuario);

private:
  void EditarPermissao(const char* nome, const char* sql, int32_t perfil, int32_t tipoUsuario);
  void InserirLogin(TConexaoServico& c, int32_t codigo, const std::string& informacoes);
  void DestruirSessao();
};

// The user name and the access information of a login text "NAME%information" (no "%": no name).
void SepararUsuario(const std::string& texto, std::string& nome, std::string& informacoes);
// A client's text as one log line: control characters become blanks, at most 200 characters.
std::string LinhaSegura(const std::string& texto, size_t maximo = 200);

}  // namespace dbclient
