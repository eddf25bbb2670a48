/*
 * Points the browse lists' hooks at one data module: the hooks are lambdas that capture the module
 * by reference and forward to it when a list calls them. Wiring stores just the module's address,
 * so the user code, the permissions and the adapter are the ones current at the time of the call.
 */
#include "cliente/nucleo/unFormSkinBrowse_Sessao.h"

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/nucleo/uDMPrincipal.h"
#include "contrato/ServidorDataBase_AsyncCliente.h"

namespace cliente {

void ConectarListas(TdmPrincipal& dm) {
  auto& s = ServicosListas();
  s.Modulo = &dm;
  // The module makes its adapter when it starts, which may come after this call.
  s.ObterFonte = [&dm]() -> std::shared_ptr<tabelas::FonteDados> { return dm.RemoteAdapterDB(); };
  s.CodigoUsuario = [&dm] { return dm.CodigoUsuario(); };
  s.TagsFilhas = [&dm](int tag) { return dm.TagsFilhas(tag); };
  s.TagsFuncionalidades = [&dm](int pai) { return dm.TagsFuncionalidades(pai); };
  s.ParamConsultas = [&dm](const std::string& tabela, const std::string& palavra, const std::string& valor,
                           const std::string& campo) { dm.ServidorDB().ParamConsultas(tabela, palavra, valor, campo); };
  // One proxy for every layout: an operation without an answer, so nothing waits.
  auto proxy = std::make_shared<std::shared_ptr<ServidorDataBase_Async::IServidorDB_Async>>();
  // The outer pointer is copied into the lambda, so copies of this hook share one slot. The inner
  // pointer stays empty until the first layout is sent, which creates the proxy; later layouts
  // reuse it.
  s.GravarUsuariosFormularios = [&dm, proxy](int usuario, const std::string& formulario, const std::string& campos,
                                             const std::string& larguras) {
    if (!*proxy) *proxy = ServidorDataBase_Async::CoServidorDB_Async::Create(dm.CanalTCP_DB());
    ServidorDataBase_Intf::TUsuarios_Formularios p;
    p.Codigo_Usuario = usuario;
    p.Nome_Formulario = formulario;
    p.Descricao_Campos = campos;
    p.Tamanho_Campos = larguras;
    (*proxy)->Invoke_Usuarios_Formularios(&p);
  };
  s.CarregarLogoEmpresa = [&dm] { return dm.CarregarLogoEmpresa(); };
  // A null exception marks a plain message; otherwise the text goes with the error as a critical
  // entry.
  s.Log = [&dm](const std::string& texto, const std::exception* e) {
    if (e)
      dm.Log().AdicionarErroCritico(e, texto, false);
    else
      dm.Log().Adicionar(texto, false);
  };
}

}  // namespace cliente
