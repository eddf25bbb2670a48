// TServidorRoterizador.
#include "servidores/dbclient/servicos/ServidorRoterizador_Impl.h"

#include "plataforma/bd/banco.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uComandosClientes.h"

namespace dbclient {

using plataforma::bd::TComando;
namespace sqc = sql::clientes;

void TServidorRoterizador::InformarTempoPermanencia(const ServidorDataBase_Intf::ListaDadosPermanencia* Dados) {
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    if (Dados) {
      TComando vc(t, sqc::VerificarDadosClientes), vr(t, sqc::VerificarDadosReferencias);
      TComando ic(t, sqc::InserirDadosCliente), ir(t, sqc::InserirDadosReferencia);
      for (int32_t i = 0; i < Dados->GetCount(); ++i) {
        const auto* d = Dados->GetItems(i);
        if (!d) continue;
        const bool cliente = d->Tipo == "C";
        TComando& v = cliente ? vc : vr;
        v.SetInteger("CODIGO", d->Codigo);
        v.SetDateTime("DATAHORA", d->DataHoraChegada);
        v.Executar();
        const bool existe = v.Proximo();
        v.Fechar();
        if (existe) continue;
        TComando& ins = cliente ? ic : ir;
        ins.SetInteger("CODIGO", d->Codigo);
        ins.SetDateTime("DATAHORA", d->DataHoraChegada);
        ins.SetDouble("PERMANENCIA", d->TempoPermanencia);
        ins.Executar();
      }
    }
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "Erro ao executar InformarTempoPermanencia", false);
    c.Falhou(e);
  }
}

}  // namespace dbclient
