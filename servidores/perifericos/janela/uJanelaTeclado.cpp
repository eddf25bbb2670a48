// The settings page and test page of PortaTeclado over its data module.
#include "plataforma/janela/janela.h"
#include "servidores/avl/uFuncoesDBD.h"
#include "servidores/perifericos/janela/JanelaPerifericos.h"
#include "servidores/perifericos/janela/uJanelaPeriferico.h"
#include "servidores/perifericos/uDMPrincipalTeclado.h"
#include "servidores/perifericos/uServicoPeriferico.h"

#include <cmath>

namespace janela_servidores {

std::unique_ptr<TfrmPeriferico> NovaJanelaTeclado(teclado::TDMPrincipal& dm, const std::filesystem::path& arquivoDat) {
  TOperacoesPeriferico op;
  op.ArquivoDat = arquivoDat;
  op.Log = dm.Logger.get();
  op.Mostrar = [&dm] {
    const auto c = dm.MostrarConfiguracoes();
    TConfigPeriferico r;
    r.Host = c.Host;
    r.Identificador = c.Identificador;
    r.Porta = c.Porta;
    r.NivelLogMQ = c.NivelLogMQ;
    r.NivelLog = c.NivelLog;
    r.TimeOutTunelMinutos = c.TimeOutTunelMinutos;
    r.TimeOutDBMinutos = c.TimeOutDBMinutos;
    r.Replicado = c.Replicado;
    r.TempoConsulta = static_cast<int>(std::lround(c.TempoConsulta));
    return r;
  };
  op.Aplicar = [&dm](const TConfigPeriferico& c, const std::function<void(const std::string&)>& aviso) {
    teclado::TConfiguracoesJanela r;
    r.Host = c.Host;
    r.Identificador = c.Identificador;
    r.Porta = c.Porta;
    r.NivelLogMQ = c.NivelLogMQ;
    r.NivelLog = c.NivelLog;
    r.TimeOutTunelMinutos = c.TimeOutTunelMinutos;
    r.TimeOutDBMinutos = c.TimeOutDBMinutos;
    r.Replicado = c.Replicado;
    r.TempoConsulta = c.TempoConsulta;
    // A changed identifier or broker address is taken as confirmed: the operator typed it.
    return dm.AplicarConfiguracoes(r, aviso, [](const std::string&) { return true; });
  };
  op.ForcarPedidoHorarioGMT = [&dm] { dm.ForcarPedidoHorarioGMT(); };
  op.InserirPendencia = [&dm](const std::string& serial, const std::string& dispositivo, const std::string& tecnologia,
                              const std::string& comando, const std::string& parametros) {
    uFuncoesDBD::InserirPendencia(dm.Canal(), serial, dispositivo, tecnologia, comando, parametros);
  };
  op.EnviarMensagem = [&dm](const std::string& serial, const std::string& m) {
    perifericos::EnviarMensagem(dm.Canal(), serial, m);
  };
  op.EnviarAviso = [&dm](const std::string& serial, const std::string& m) {
    perifericos::EnviarAviso(dm.Canal(), serial, m);
  };
  op.EnviarRegiao = [&dm](const std::string& serial, const std::filesystem::path& arquivo, int regiao,
                          const std::string& offset) {
    return perifericos::EnviarRegiao(dm.Canal(), serial, arquivo, regiao, offset);
  };
  op.EnviarListaCG = [&dm] { perifericos::EnviarListaCG(dm.Canal()); };
  op.EnviarCGDispositivo = [&dm](const std::string& serial) { perifericos::EnviarCGDispositivo(dm.Canal(), serial); };
  op.ConfirmarFechamento = true;
  return std::make_unique<TfrmPeriferico>(PerfilPeriferico(TProgramaPeriferico::Teclado), std::move(op));
}

std::unique_ptr<plataforma::servico::IJanela> CriarJanelaTeclado(plataforma::servico::Contexto& ctx,
                                                                 teclado::TDMPrincipal& dm) {
  auto janela = NovaJanelaTeclado(dm, ctx.ArquivoDat());
  janela->DefinirAoFechar([&ctx] { ctx.SolicitarParada(); });
  janela->show();
  plataforma::janela::JanelaCriada(janela.get());
  return std::make_unique<TJanelaHospedada>(std::move(janela));
}

}  // namespace janela_servidores
