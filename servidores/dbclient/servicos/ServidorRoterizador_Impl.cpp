// TServidorRoterizador.
#include "servidores/dbclient/servicos/ServidorRoterizador_Impl.h"

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "plataforma/bd/banco.h"
#include "plataforma/tabelas/servidor_catalogo.h"
#include "servidores/dbclient/host/unDMPrincipal.h"

namespace dbclient {

using plataforma::bd::TComando;

namespace {

// The service's statements, from its own catalogue.
const std::string& Sql(std::string_view nome) {
  const auto& cat = tabelas::Catalogo::EmbutidoRoterizador();
  if (const auto* ds = cat.Dataset(nome)) return ds->Sql;
  if (const auto* cm = cat.Comando(nome)) return cm->Sql;
  throw EDatabaseError(fmt::format("Unknown dataset or command \"{}\"", nome));
}

}  // namespace

void TServidorRoterizador::InformarTempoPermanencia(const ServidorDataBase_Intf::ListaDadosPermanencia* Dados) {
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    if (Dados) {
      TComando vc(t, Sql("VerificarDadosClientes")), vr(t, Sql("VerificarDadosReferencias"));
      TComando ic(t, Sql("InserirDadosCliente")), ir(t, Sql("InserirDadosReferencia"));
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
