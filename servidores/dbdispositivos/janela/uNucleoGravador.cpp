#include "servidores/dbdispositivos/janela/uNucleoGravador.h"

#include "componentes/Utils/FuncoesComuns.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "servidores/dbdispositivos/uProcessarAlarmes.h"
#include "servidores/dbdispositivos/uProcessarEstatistico.h"
#include "servidores/dbdispositivos/uProcessarPerifericos.h"

namespace janela_servidores {

void TNucleoGravadorDispositivos::AplicarNivelLog(TLogLevel nivel) {
  // The workers copy the main log's level at their next cycle.
  dm_.Log().SetLogLevel(nivel);
  if (auto* l = dm_.LogCalibracaoMobile()) l->SetLogLevel(nivel);
}

bool TNucleoGravadorDispositivos::EnvioListaMotoristas() {
  return dbd::ConfigPerifericos().EnvioListaMotoristasMifareRFID.load();
}

void TNucleoGravadorDispositivos::DefinirEnvioListaMotoristas(bool v) {
  dbd::ConfigPerifericos().EnvioListaMotoristasMifareRFID = v;
}

void TNucleoGravadorDispositivos::TestarDBC() {
  if (auto cmd = dbd::Registro().CMD()) cmd->TestarConexaoDB();
}

void TNucleoGravadorDispositivos::AplicarConexao(const std::string& identificador, const std::string& ip, int porta,
                                                 TLogLevel nivel) {
  TConfigServidoresStomp c;
  c.IdentificadorDestinatario = identificador;
  c.Ip = ip;
  c.Porta = porta;
  c.TempoEspera = 300;
  dm_.Gerente().AplicarAlteracaoGerenteComunicacao(c, nivel);
}

void TNucleoGravadorDispositivos::DefinirNaoEnviarCG(bool v) {
  if (auto p = dbd::Registro().Periodico()) p->NaoEnviarCG = v;
}

std::array<std::optional<std::string>, rtTotalRotulos> TNucleoGravadorDispositivos::Resumos() {
  std::array<std::optional<std::string>, rtTotalRotulos> r;
  auto& reg = dbd::Registro();
  if (auto p = reg.Alarmes()) r[rtAlarmesV1] = p->Resumo();
  if (auto p = reg.AlarmesV2()) r[rtAlarmesV2] = p->Resumo();
  if (auto p = reg.Estatistico()) r[rtEstatistico] = p->Resumo();
  if (auto p = reg.Periodico()) r[rtPeriodico] = p->Resumo();
  if (auto p = reg.EnvioComandos()) r[rtComandoEnvio] = p->Resumo();
  if (auto p = reg.CMD()) {
    r[rtComandosDBC] = p->ResumoDBC();
    r[rtComandoStatus] = p->ResumoStatus();
  }
  return r;
}

std::unique_ptr<TfrmPrincipalServidorDB> CriarJanelaGravador(dbd::TdmPrincipal& dm,
                                                             const std::filesystem::path& arquivoDat,
                                                             std::unique_ptr<INucleoServidorDB>& nucleo) {
  nucleo = std::make_unique<TNucleoGravadorDispositivos>(dm, arquivoDat);
  const QString legenda =
      QString("GPS_NorvaleDBDispositivo%1 - Versão %2").arg("", QString::fromStdString(GetBuildInfo()));
  return std::make_unique<TfrmPrincipalServidorDB>(*nucleo, legenda);
}

}  // namespace janela_servidores

#include "plataforma/janela/janela.h"
#include "servidores/dbdispositivos/janela/JanelaGravador.h"

namespace janela_servidores {

std::unique_ptr<plataforma::servico::IJanela> CriarJanelaServidorDB(plataforma::servico::Contexto& ctx,
                                                                    dbd::TdmPrincipal& dm) {
  std::unique_ptr<INucleoServidorDB> nucleo;
  auto janela = CriarJanelaGravador(dm, ctx.ArquivoDat(), nucleo);
  janela->AoConfirmarFechamento = [&ctx] { ctx.SolicitarParada(); };
  janela->show();
  janela->FormShow();
  plataforma::janela::JanelaCriada(janela.get());
  return std::make_unique<TJanelaHospedada>(std::move(janela), std::shared_ptr<INucleoServidorDB>(std::move(nucleo)));
}

}  // namespace janela_servidores
