// TServidorQuorel and the registration of the small session services.
#include "servidores/dbclient/servicos/ServidorQuorel_Impl.h"

#include <fmt/format.h>

#include "contrato/ServidorDataBase_Invk.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/ServicoQuorel_Impl.h"
#include "servidores/dbclient/servicos/ServidorRelatorio2_Impl.h"

namespace dbclient {

namespace sdb = ServidorDataBase_Intf;
namespace tgr = TipoGeoReferenciamento_Intf;

// The host's routines copy what their workers keep: the call's objects go when it returns.

void TServidorQuorel::AtualizarParciais(const sdb::TParciais* Parciais) {
  if (Parciais) fDM.AtualizarParciais(*Parciais);
}

void TServidorQuorel::AtualizarParciaisLista(const sdb::TListaParciais* Lista) {
  for (int32_t i = 0; Lista && i < Lista->GetCount(); ++i)
    if (const auto* p = Lista->GetItems(i)) fDM.AtualizarParciais(*p);
}

void TServidorQuorel::AtualizarStatusComando(const tgr::ListaStatusComando* Lista) {
  if (Lista) fDM.AtualizarStatusCliente(*Lista);
}

void TServidorQuorel::EnviarComandosDispositivo(const tgr::ListaComandoDispositivo* Lista) {
  // Command preparation gets no client session: the caller is a server.
  if (Lista) fDM.EnviarComandosDispositivos(*Lista, nullptr);
}

void TServidorQuorel::InformaCumprimentoSetor(double Porcentagem, int32_t CodigoSetor, TDateTime DataHora,
                                              const std::string& Descricao) {
  std::string passo = "Criar TSetorPacman";
  try {
    sdb::TSetorCumprimentoPacman s;
    s.Porcentagem = Porcentagem;
    s.CodigoSetor = CodigoSetor;
    s.DataHora = DataHora;
    s.Descricao = Descricao;
    passo = "InformaCumprimentoSetor";
    fDM.InformaCumprimentoSetor(s);
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "TServidorDB.InformaCumprimentoSetor (" + passo + ")", false);
  }
}

void TServidorQuorel::InformaCumprimentoSetorLista(const sdb::TListaSetoresCumprimentoPacman* Lista) {
  for (int32_t i = 0; Lista && i < Lista->GetCount(); ++i) {
    try {
      const auto* s = Lista->GetItems(i);
      if (!s) throw EROException(fmt::format("Elemento {} vazio", i));
      fDM.InformaCumprimentoSetor(*s);
    } catch (const std::exception& e) {
      // One element's failure leaves the next ones their turn.
      fDM.Log().AdicionarErroCritico(&e, "InformaCumprimentoSetorLista", false);
    }
  }
}

void TServidorQuorel::InformarNovasMensagens(const sdb::ListaMensagens* Lista) {
  if (Lista) fDM.InformarNovasMensagens(*Lista);
}

void TServidorQuorel::InformarNovosAlarmes(const sdb::ListaAvisoNovosAlarmes* ListaNovos) {
  auto& log = fDM.Log();
  log.InicioProcedimento(fmt::format("Informar Alarmes ({})", ListaNovos ? ListaNovos->GetCount() : 0), false, true,
                         stDebug);
  try {
    if (ListaNovos) fDM.AvisarNovoAlarme(*ListaNovos);
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "Erro em TServidorAlarme.InformarNovosAlarmes", false);
  }
  log.TerminoProcedimento(false, stDebug);
}

void TServidorQuorel::InformarNovosPeriodicos(const tgr::ListaPontoPeriodico* Lista) {
  if (Lista) fDM.InformarNovosPeriodicos(*Lista);
}

void TServidorQuorel::InformarNovoStatusVeiculo(const sdb::ListaStatusVeiculo* ListaStatus) {
  if (ListaStatus) fDM.InformarNovoStatusVeiculo(*ListaStatus);
}

void TServidorQuorel::ProcessarSetores(const sdb::TListaSetores* Setores) {
  auto& log = fDM.Log();
  log.InicioProcedimento(fmt::format("Recebimento Evento de Macro ({})", Setores ? Setores->GetCount() : 0), false,
                         true, stDebug);
  try {
    if (Setores) fDM.ProcessarSetores(*Setores);
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "TServidorDB.ProcessarSetores", false);
  }
  log.TerminoProcedimento(false, stDebug);
}

// A store's connection test: logged here by the connection-test timer (the test this server sends
// the stores is the window's and the command thread's, TestarConexaoDBC).
void TServidorQuorel::TestarConexaoDB() { fDM.TestarConexao(); }

// ---- Registration ----

void RegistrarServicosQuorel(remoto::Servidor& servidor, TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado) {
  auto op = std::make_shared<const TOpcoesChamadaServidor>(LerOpcoesChamadaServidor(dm, "ServidorQuorel"));
  auto s = sdb::TServidorQuorel_Invoker::Servico([&dm, op](remoto::Chamada& c) {
    if (!op->Permitida) {
      dm.Log().Adicionar("ServidorQuorel: chamada remota recusada ([ServidorQuorel] ChamadaRemota desligado)", false,
                         {}, stError);
      throw EROException("ServidorQuorel não atende chamadas remotas");
    }
    if (!op->ContaServidor(dm, c.SessaoAtual())) {
      dm.Log().Adicionar(
          fmt::format("ServidorQuorel.{}: chamada remota recusada (sessão sem conta de servidor)", c.Operacao()), false,
          {}, stError);
      throw sdb::ExceptionSession(kSessaoReiniciada);
    }
    return std::make_shared<TServidorQuorel>(dm);
  });
  // The caller must be a logged server account: its session is checked before any hand-over.
  s.Padrao = remoto::PoliticaSessao::Exige;
  servidor.RegistrarServico(std::move(s));
  sdb::TServicoQuorel_Invoker::Registrar(
      servidor, [&dm, estado](remoto::Chamada& c) { return std::make_shared<TServicoQuorel>(dm, estado, c); });
  sdb::TServidorRelatorio2_Invoker::Registrar(servidor, [] { return std::make_shared<TServidorRelatorio2>(); });
}

}  // namespace dbclient
