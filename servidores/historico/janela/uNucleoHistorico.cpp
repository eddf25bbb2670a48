/*
 * Joins the history store's data module to the shared store window. The adapter passes connection
 * changes to the module's broker manager and gathers the summaries the window shows. The factories
 * build the adapter before the window, which keeps a reference to it, and hand both to the service
 * host together.
 */
#include "servidores/historico/janela/uNucleoHistorico.h"

#include "servidores/dbdispositivos/uNotificacoes.h"

namespace janela_servidores {

void TNucleoGravadorHistorico::TestarDBC() { dbd::uFuncoesDBClient::TestarConexaoDB(); }

void TNucleoGravadorHistorico::AplicarConexao(const std::string& identificador, const std::string& ip, int porta,
                                              TLogLevel nivel) {
  TConfigServidoresStomp c;
  c.IdentificadorDestinatario = identificador;
  c.Ip = ip;
  c.Porta = porta;
  c.TempoEspera = 300;
  dm_.Gerente().AplicarAlteracaoGerenteComunicacao(c, nivel);
}

// Each component is fetched once and tested, as it may not exist yet. Its slot then stays an empty
// optional, which the window can tell apart from an empty text.
std::array<std::optional<std::string>, rtTotalRotulos> TNucleoGravadorHistorico::Resumos() {
  std::array<std::optional<std::string>, rtTotalRotulos> r;
  if (auto d = dm_.Distribuidor()) r[rtHistorico] = d->ResumoHistoricos();
  if (auto c = dm_.CMD()) r[rtComandosDBC] = c->Resumo();
  if (auto e = dm_.EnvioComandos()) r[rtComandoEnvio] = e->Resumo();
  return r;
}

// The window is given *nucleo by reference, so the caller must keep nucleo alive for as long as
// the window.
std::unique_ptr<TfrmPrincipalServidorDB> CriarJanelaGravadorHistorico(hist::TdmPrincipal& dm,
                                                                      const std::filesystem::path& arquivoDat,
                                                                      std::unique_ptr<INucleoServidorDB>& nucleo) {
  nucleo = std::make_unique<TNucleoGravadorHistorico>(dm, arquivoDat);
  return std::make_unique<TfrmPrincipalServidorDB>(*nucleo, "Servidor DB - Quorel");
}

}  // namespace janela_servidores

#include "plataforma/janela/janela.h"
#include "servidores/historico/janela/JanelaHistorico.h"

namespace janela_servidores {

std::unique_ptr<plataforma::servico::IJanela> CriarJanelaServidorDBHistorico(plataforma::servico::Contexto& ctx,
                                                                             hist::TdmPrincipal& dm) {
  std::unique_ptr<INucleoServidorDB> nucleo;
  auto janela = CriarJanelaGravadorHistorico(dm, ctx.ArquivoDat(), nucleo);
  janela->AoConfirmarFechamento = [&ctx] { ctx.SolicitarParada(); };
  janela->show();
  janela->FormShow();
  plataforma::janela::JanelaCriada(janela.get());
  // Moving the adapter into a shared_ptr changes its owner but not its address, so the reference
  // held by the window stays valid.
  return std::make_unique<TJanelaHospedada>(std::move(janela), std::shared_ptr<INucleoServidorDB>(std::move(nucleo)));
}

}  // namespace janela_servidores
