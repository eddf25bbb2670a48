#include "servidores/processos/uProcessarSolicitacoesServProcessos.h"

#include <fmt/format.h>

#include <cmath>

#include "componentes/Utils/uConclusaoMensagem.h"
#include "componentes/Utils/uTradutorMQ.h"
#include "plataforma/json/leitor.h"
#include "servidores/processos/uDMPrincipal.h"

namespace processos {

using namespace plataforma::json;

namespace {
int32_t Inteiro(const Json& o, const char* nome) {
  const double v = LerNumero(o, nome);
  return std::isfinite(v) ? static_cast<int32_t>(std::trunc(v)) : 0;
}
}  // namespace

void TProcessarSolicitacoesServProcessos::InformarConfiguracoesGerais() {
  TProcessarSolicitacoes::InformarConfiguracoesGerais();
  if (auto* dm = dmPrincipal()) dm->InformarConfiguracoesGerais();
}

bool TProcessarSolicitacoesServProcessos::RemetenteAutorizado() {
  TdmPrincipal* dm = dmPrincipal();
  if (dm && dm->UsuarioAplicacao(UsuarioBroker())) return true;
  if (dm)
    dm->Logger().Adicionar(
        fmt::format("TProcessarSolicitacoesServProcessos.{} recusado: usuário do broker [{}] Sender [{}]", Funcao(),
                    UsuarioBroker(), Sender()),
        false, {}, stError);
  return false;
}

void TProcessarSolicitacoesServProcessos::ProcessarRespostaComando() {
  TdmPrincipal* dm = dmPrincipal();
  if (!dm) return;
  std::string passo;
  if (FuncaoAtual("NovosAlarmes")) {
    if (auto a = dm->ThrAlarmes()) a->AdicionarAlarmeLista();
  } else if (FuncaoAtual("NotificarMacros")) {
    try {
      passo = "Ler Mensagem";
      const Json o = CorpoJSon();
      auto l = JsonToObjetoRO<ServidorDataBase_Intf::TListaSetores>(Membro(o, "Mensagem"));
      if (l && l->GetCount() > 0 && dm->ServidorDisponivel().Setores) {
        passo = "ThrSetores.AdicionarMacro";
        if (auto s = dm->ThrSetores())
          s->AdicionarMacro(*l, TokenConclusao());
        else if (auto c = TokenConclusao())
          c->MarcarFalha();  // the host is making the thread again: the broker delivers these once more
      }
    } catch (const std::exception& e) {
      dm->LogSetores().AdicionarErroCritico(&e, "TProcessarSolicitacoesServProcessos.NotificarMacros » " + passo,
                                            false);
    }
  } else if (FuncaoAtual("NotificarEventosColetor")) {
    try {
      passo = "Ler Mensagem";
      const Json o = CorpoJSon();
      auto l = JsonToObjetoRO<TipoGeoReferenciamento_Intf::ListaNotificacaoColetor>(Membro(o, "Mensagem"));
      if (l && l->GetCount() > 0) {
        dm->LogAlarmes().Adicionar(fmt::format("Adicionando {} eventos coletor", l->GetCount()), false, {}, stWarning);
        passo = "ThrAlarmes.AdicionarEventosColetor";
        if (auto a = dm->ThrAlarmes()) a->AdicionarEventosColetor(*l);
        passo = "SetarProximaVerificacaoEventos";
        dm->SetarProximaVerificacaoEventos();
      }
    } catch (const std::exception& e) {
      dm->LogAlarmes().AdicionarErroCritico(
          &e, "TProcessarSolicitacoesServProcessos.NotificarEventosColetor » " + passo, false);
    }
  } else if (FuncaoAtual("NotificarTerminoComandoBaixaHistorico")) {
    try {
      passo = "Criando JSonObject";
      const Json o = CorpoJSon();
      passo = "Lendo CodigoVeiculo";
      const int32_t veiculo = Inteiro(o, "CodigoVeiculo");
      passo = "Lendo CodigoDispositivo";
      const int32_t dispositivo = Inteiro(o, "CodigoDispositivo");
      passo = "Lendo DataHora";
      const TDateTime dataHora = LerNumero(o, "DataHora");
      passo = "Verificando ThrAlarme";
      if (auto a = dm->ThrAlarmes()) {
        passo = "Notificando ThrAlarmes";
        a->NotificarHistorico(veiculo, dispositivo, dataHora);
      } else if (Log()) {
        Log()->Adicionar(
            "* * * * * TProcessarSolicitacoesServProcessos.NotificarTerminoComandoBaixaHistorico."
            "ThrAlarmes NÃO FOI ENCONTRADA",
            false, {}, stError);
      }
    } catch (const std::exception& e) {
      if (Log())
        Log()->AdicionarErroCritico(
            &e, "TProcessarSolicitacoesServProcessos.NotificarTerminoComandoBaixaHistorico." + passo, false);
    }
  } else if (FuncaoAtual("BuscarEnderecoGoogle") || FuncaoAtual("BuscarEnderecoObjeto")) {
    if (!RemetenteAutorizado()) return;
    const std::string nome = FuncaoAtual("BuscarEnderecoGoogle") ? "BuscarEnderecoGoogle" : "BuscarEnderecoObjeto";
    try {
      passo = "Ler Mensagem";
      const Json o = CorpoJSon();
      auto e = JsonToObjetoRO<ServidorDataBase_Intf::TEndereco>(Membro(o, "Mensagem"));
      if (e) {
        dm->LogSetores().Adicionar("dmPrincipal.ProcessarRespostaMapLink", false, {}, stWarning);
        passo = "ThrRotas.ProcessarRespostaMapLink";
        if (auto r = dm->ThrRotas()) r->ProcessarRespostaMapLink(*e, LerTexto(o, "GUID"));
      }
    } catch (const std::exception& e) {
      dm->LogSetores().AdicionarErroCritico(&e, "TProcessarSolicitacoesServProcessos." + nome + " » " + passo, false);
    }
  } else if (FuncaoAtual("RecarregarOperacoes")) {
    if (!RemetenteAutorizado()) return;
    if (auto a = dm->ThrAlarmes()) a->RecarregarOperacoes();
  } else if (FuncaoAtual("RecarregarConfigAlarmesOperacao")) {
    if (!RemetenteAutorizado()) return;
    const Json o = CorpoJSon();
    if (auto a = dm->ThrAlarmes()) a->RecarregarConfigAlarmesOperacao(Inteiro(o, "CodigoOperacao"));
  } else if (FuncaoAtual("RecarregarCercasOperacao")) {
    if (!RemetenteAutorizado()) return;
    const Json o = CorpoJSon();
    if (auto a = dm->ThrAlarmes()) a->RecarregarCercasOperacao(Inteiro(o, "CodigoOperacao"));
  } else if (FuncaoAtual("RecarregarCerca")) {
    if (!RemetenteAutorizado()) return;
    const Json o = CorpoJSon();
    if (auto a = dm->ThrAlarmes()) a->RecarregarCerca(Inteiro(o, "CodigoCerca"));
  } else if (FuncaoAtual("AtualizarEmails")) {
    if (!RemetenteAutorizado()) return;
    try {
      dm->LogEmails().Adicionar("AtualizarEmail", false, {}, stWarning);
      if (auto e = dm->ThrEmail()) e->AtualizarListaEmail();
    } catch (const std::exception& e) {
      dm->Logger().AdicionarErroCritico(&e, "AtualizarEmails", false);
      dm->LogEmails().AdicionarErroCritico(&e, "Solicitação para AtualizarEmails", false);
    }
  } else if (FuncaoAtual("RecarregarSetor")) {
    if (!RemetenteAutorizado()) return;
    const Json o = CorpoJSon();
    dm->LogAlarmes().Adicionar("RecarregarSetor", false, {}, stWarning);
    if (auto a = dm->ThrAlarmes()) a->RecarregarSetor(Inteiro(o, "CodigoSetor"));
  } else if (FuncaoAtual("RecarregarMacroSetor")) {
    if (!RemetenteAutorizado()) return;
    const Json o = CorpoJSon();
    dm->LogAlarmes().Adicionar("RecarregarMacroSetor", false, {}, stWarning);
    if (auto a = dm->ThrAlarmes()) a->RecarregarMacroSetor(Inteiro(o, "CodigoMacroSetor"));
  } else {
    TProcessarSolicitacoes::ProcessarRespostaComando();
  }
}

}  // namespace processos
