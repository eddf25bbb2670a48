#include "servidores/avl/uProcessarSolicitacoesPeriferico.h"

#include <algorithm>

#include "componentes/Utils/uTradutorMQ.h"
#include "servidores/avl/uDMControleDispositivo.h"

using namespace plataforma::json;

Json TProcessarSolicitacoesPeriferico::Corpo() const {
  auto j = JSonToObject();
  return j ? std::move(*j) : Json::object();
}

void TProcessarSolicitacoesPeriferico::InformarConfiguracoesGerais() {
  TProcessarSolicitacoes::InformarConfiguracoesGerais();
  if (auto* dm = DMControleDispositivo()) dm->AplicarConfiguracoesGerais();
}

void TProcessarSolicitacoesPeriferico::ProcessarRespostaComando() {
  TDMControleDispositivo* dm = DMControleDispositivo();
  if (!dm) return;
  if (FuncaoAtual("PedirListaAVLConectado")) {
    Json c = Corpo();
    auto l = JsonToObjetoRO<TunelZoro_Intf::ListaAVLConectado>(Membro(c, "Mensagem"));
    if (l) dm->ReceberListaAVLConectado(*l, Sender());
  } else if (FuncaoAtual("Acumular")) {
    Acumular(Corpo());
  } else if (FuncaoAtual("Processar")) {
    Processar(Corpo());
  } else if (FuncaoAtual("getListaHorarioGMT")) {
    Json c = Corpo();
    auto g = JsonToObjetoRO<DBDispositivos_Intf::TGMT>(Membro(c, "Mensagem"));
    if (g) dm->InformarListaHorarioGMT(*g);
  } else if (FuncaoAtual("PedirListaHorarioGMT")) {
    dm->ForcarPedidoHorarioGMT();
  } else if (FuncaoAtual("InformarPacotesEnviados")) {
    InformarPacotesEnviados(Corpo());
  } else if (FuncaoAtual("Solicitar")) {
    Json c = Corpo();
    dm->ProcessarSolicitar(static_cast<int64_t>(LerNumero(c, "CodigoComando")), LerTexto(c, "NumeroSerie"),
                           LerBooleano(c, "WeekNumberRollover"), static_cast<int>(LerNumero(c, "TimeOut")),
                           static_cast<int>(LerNumero(c, "Resultado")), Sender());
  } else if (FuncaoAtual("Escrever") || FuncaoAtual("EscreverRegiaoDispositivo")) {
    Json c = Corpo();
    dm->ProcessarEscrever(static_cast<int64_t>(LerNumero(c, "CodigoComando")), LerTexto(c, "NumeroSerie"),
                          static_cast<int>(LerNumero(c, "Resultado")));
  } else if (FuncaoAtual("ReceberComandos")) {
    const auto& u = dm->UsuariosComandos;
    if (std::find(u.begin(), u.end(), UsuarioBroker()) == u.end()) {
      dm->Logger->Adicionar("TProcessarSolicitacoesPeriferico.ReceberComandos recusado: usuário do broker [" +
                                UsuarioBroker() + "] Sender [" + Sender() + "]",
                            false, {}, stError);
      return;
    }
    try {
      Json c = Corpo();
      auto l = JsonToObjetoRO<TipoGeoReferenciamento_Intf::ListaComandoDispositivo>(Membro(c, "Comandos"));
      if (l) dm->ProcessarComandoACT_MQ(*l, true);
    } catch (const std::exception& e) {
      dm->Logger->AdicionarErroCritico(&e, "TProcessarSolicitacoesPeriferico.ReceberComandos", false);
    }
  } else if (FuncaoAtual("getDadosMensagem")) {
    Json c = Corpo();
    auto d = JsonToObjetoRO<DBDispositivos_Intf::TDadosMensagem>(Membro(c, "Mensagem"));
    if (d) dm->ReceberDadosMensagem(*d);
  } else if (FuncaoAtual("TestarConexao")) {
    dm->TestarConexao();
  } else if (FuncaoAtual("ListaIgnorados")) {
    Json c = Corpo();
    auto l = JsonToObjetoRO<DBDispositivos_Intf::ListaVeiculoCRC>(Membro(c, "Mensagem"));
    if (l) dm->ReceberListaIgnorados(*l);
  } else {
    TProcessarSolicitacoes::ProcessarRespostaComando();
  }
}
