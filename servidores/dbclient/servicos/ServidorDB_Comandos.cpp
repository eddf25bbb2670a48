// TServidorDB: device commands, sector operations and configuration groups.
#include <fmt/format.h>

#include <climits>
#include <string>

#include "plataforma/base/texto.h"
#include "plataforma/bd/banco.h"
#include "plataforma/remoto/sessao.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/ServidorDB_Impl.h"
#include "servidores/dbclient/servicos/uComandosPlanoViagem.h"

namespace dbclient {

using plataforma::bd::TComando;
namespace sdb = ServidorDataBase_Intf;
namespace tgr = TipoGeoReferenciamento_Intf;
namespace scs = sql::comandos_servicos;

// ---- The check of a client's commands ----

bool SessaoDetemVeiculo(const remoto::Sessao& sessao, int32_t codigoVeiculo) {
  const auto v = sessao.Valor(fmt::format("CODIGOVEICULO_{}", codigoVeiculo));
  return !v.SemValor() && v.Booleano();
}

bool ComandoAdmitido(plataforma::bd::TTransacao& t, const remoto::Sessao& sessao, const tgr::TComandoDispositivo& cmd,
                     std::string& motivo) {
  // Without a level of its own the session may send nothing.
  const auto nivel = sessao.Valor("NIVELACESSO");
  if (nivel.SemValor()) {
    motivo = "sessão sem nível de acesso";
    return false;
  }
  TComando q(t, scs::VerificarComando);
  q.SetInteger("CODIGODISPOSITIVO", cmd.CodigoDispositivo);
  q.SetInteger("CODIGOCOMANDO", cmd.CodigoComando);
  q.SetInteger("NIVEL", static_cast<int32_t>(nivel.Inteiro()));
  q.Executar();
  bool dispositivo = false, veiculo = false, identificadores = false;
  bool admitido = false;
  while (!admitido && q.Proximo()) {
    dispositivo = true;
    if (!SessaoDetemVeiculo(sessao, q.Campo("CODIGOVEICULO").AsInteger())) continue;
    veiculo = true;
    const auto igual = [&](const char* campo, const std::string& valor) {
      return !q.Campo(campo).IsNull() && plataforma::Aparar(q.Campo(campo).AsString()) == plataforma::Aparar(valor);
    };
    if (!igual("NUMERO_SERIE", cmd.NumeroSerie) || !igual("ID_DISPOSITIVO", cmd.IdentificadorDispositivo) ||
        !igual("ID_TECNOLOGIA", cmd.IdentificadorTecnologia))
      continue;
    identificadores = true;
    if (q.Campo("ID_COMANDO").IsNull()) continue;
    admitido = igual("ID_COMANDO", cmd.IdentificadorComando);
  }
  q.Fechar();
  if (!admitido) {
    motivo = !dispositivo       ? "dispositivo inexistente ou não instalado"
             : !veiculo         ? "veículo não pertence à sessão"
             : !identificadores ? "número de série ou identificadores não são do dispositivo"
                                : "comando não permitido ao usuário neste veículo";
  }
  return admitido;
}

// ---- Device commands ----

void TServidorDB::EnviarComandosDispositivo(const tgr::ListaComandoDispositivo* Lista) {
  ExigirSessao();
  auto& log = fDM.LogComandos();
  log.InicioProcedimento("EnviarComandosDispositivo", false);
  const int usuario = LerSessaoInteiro("CODIGOUSUARIO", 0);
  tgr::ListaComandoDispositivo admitidos;
  TConexaoServico c(fDM);
  try {
    for (int32_t i = 0; Lista && i < Lista->GetCount(); ++i) {
      const auto* k = Lista->GetItems(i);
      if (!k) continue;
      std::string motivo;
      if (ComandoAdmitido(c.Transacao(), *fSessao, *k, motivo)) {
        admitidos.Add().Assign(*k);
        continue;
      }
      log.Adicionar(fmt::format("EnviarComandosDispositivo » Comando recusado [{}] Dispositivo[{}] Comando[{}] "
                                "Usuario[{}]: {}",
                                k->NumeroSerie, k->CodigoDispositivo, k->CodigoComando, usuario, motivo),
                    false, {}, stError);
    }
    c.Commit();
  } catch (const std::exception& e) {
    // Nothing is handed on when the list could not be checked whole.
    log.AdicionarErroCritico(&e, "EnviarComandosDispositivo", false);
    c.Falhou(e);
    log.TerminoProcedimento(false, stDebug);
    return;
  }
  if (admitidos.GetCount() > 0) fDM.EnviarComandosDispositivos(admitidos, fSessao);
  log.TerminoProcedimento(false, stDebug);
}

}  // namespace dbclient
