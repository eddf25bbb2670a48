// TServidorDB: device commands, sector operations and configuration groups.
#include <fmt/format.h>

#include <string>

#include "plataforma/base/texto.h"
#include "plataforma/bd/banco.h"
#include "servidores/dbclient/host/uCarregadorOperacoes.h"
#include "plataforma/remoto/sessao.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/ServidorDB_Impl.h"
#include "servidores/dbclient/servicos/uComandosPlanoViagem.h"

namespace dbclient {

using plataforma::bd::TComando;
namespace sdb = ServidorDataBase_Intf;
namespace tgr = TipoGeoReferenciamento_Intf;

// ---- The check of a client's commands ----

bool SessaoDetemVeiculo(const remoto::Sessao& sessao, int32_t codigoVeiculo) {
  const auto v = sessao.Valor(fmt::format("CODIGOVEICULO_{}", codigoVeiculo));
  return !v.SemValor() && v.Booleano();
}

bool ComandoAdmitido(TdmPrincipal& dm, const remoto::Sessao& sessao, const tgr::TComandoDispositivo& cmd,
                     std::string& motivo) {
  // Without a level of its own the session may send nothing.
  const auto nivel = sessao.Valor("NIVELACESSO");
  if (nivel.SemValor()) {
    motivo = "sessão sem nível de acesso";
    return false;
  }
  auto carregador = dm.CarregadorOperacoes();
  if (!carregador) {
    motivo = "operações ainda não carregadas";
    return false;
  }
  motivo = carregador->RecusaComando(cmd, static_cast<int>(nivel.Inteiro()),
                                     [&](int32_t veiculo) { return SessaoDetemVeiculo(sessao, veiculo); });
  return motivo.empty();
}

// ---- Device commands ----

void TServidorDB::EnviarComandosDispositivo(const tgr::ListaComandoDispositivo* Lista) {
  ExigirSessao();
  auto& log = fDM.LogComandos();
  log.InicioProcedimento("EnviarComandosDispositivo", false);
  const int usuario = LerSessaoInteiro("CODIGOUSUARIO", 0);
  tgr::ListaComandoDispositivo admitidos;
  try {
    for (int32_t i = 0; Lista && i < Lista->GetCount(); ++i) {
      const auto* k = Lista->GetItems(i);
      if (!k) continue;
      std::string motivo;
      if (ComandoAdmitido(fDM, *fSessao, *k, motivo)) {
        admitidos.Add().Assign(*k);
        continue;
      }
      log.Adicionar(fmt::format("EnviarComandosDispositivo » Comando recusado [{}] Dispositivo[{}] Comando[{}] "
                                "Usuario[{}]: {}",
                                k->NumeroSerie, k->CodigoDispositivo, k->CodigoComando, usuario, motivo),
                    false, {}, stError);
    }
  } catch (const std::exception& e) {
    // Nothing is handed on when the list could not be checked whole.
    log.AdicionarErroCritico(&e, "EnviarComandosDispositivo", false);
    log.TerminoProcedimento(false, stDebug);
    return;
  }
  if (admitidos.GetCount() > 0) fDM.EnviarComandosDispositivos(admitidos, fSessao);
  log.TerminoProcedimento(false, stDebug);
}

}  // namespace dbclient
