// The settings page and test page of PortaCAN, PortaRFID and PortaMifare over their shared data
// module.
#include <QDateTime>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/janela/janela.h"
#include "servidores/avl/uFuncoesDBD.h"
#include "servidores/perifericos/janela/JanelaPerifericos.h"
#include "servidores/perifericos/janela/uJanelaPeriferico.h"
#include "servidores/perifericos/uDMPrincipalLeitor.h"
#include "servidores/perifericos/uServicoPeriferico.h"

namespace janela_servidores {

namespace {

TConfigPeriferico DeLeitor(const perifericos::TConfiguracoesLeitor& c) {
  TConfigPeriferico r;
  r.Host = c.Host;
  r.Identificador = c.Identificador;
  r.Porta = c.Porta;
  r.NivelLogMQ = c.NivelLogMQ;
  r.NivelLog = c.NivelLog;
  r.TimeOutTunelMinutos = c.TimeOutTunelMinutos;
  r.TimeOutDBMinutos = c.TimeOutDBMinutos;
  r.Replicado = c.Replicado;
  r.TempoConsulta = c.TempoConsulta;
  return r;
}

perifericos::TConfiguracoesLeitor ParaLeitor(const TConfigPeriferico& c) {
  perifericos::TConfiguracoesLeitor r;
  r.Host = c.Host;
  r.Identificador = c.Identificador;
  r.Porta = c.Porta;
  r.NivelLogMQ = c.NivelLogMQ;
  r.NivelLog = c.NivelLog;
  r.TimeOutTunelMinutos = c.TimeOutTunelMinutos;
  r.TimeOutDBMinutos = c.TimeOutDBMinutos;
  r.Replicado = c.Replicado;
  r.TempoConsulta = c.TempoConsulta;
  return r;
}

}  // namespace

TPerfilPeriferico PerfilPeriferico(TProgramaPeriferico programa) {
  const QString versao = QString::fromStdString(GetBuildInfo());
  const QDateTime agora = QDateTime::currentDateTime();
  const QString status = "Conectado desde " + agora.toString("dd.MM.yy") + " às " + agora.toString("hh:mm:ss");
  TPerfilPeriferico p;
  p.TextoStatus = status;
  switch (programa) {
    case TProgramaPeriferico::CAN:
      p.Legenda = QString("GPS_QuorelCAN - %1 %2").arg("Versão", versao);
      p.Topico = "CanQuorel";
      p.Dispositivo = "12";
      p.MaximoTunel = 30;
      p.Sincronizacao = false;
      p.TempoComPrefixo = true;
      p.ErroTunel = "Tempo de TimeOut Túnel é inválido";
      break;
    case TProgramaPeriferico::RFID:
      p.Legenda = QString("GPS_QuorelRFID - %1 %2").arg("Versão", versao);
      p.Topico = "RfidQuorel";
      p.Dispositivo = "13";
      break;
    case TProgramaPeriferico::Mifare:
      p.Legenda = QString("GPS_QuorelMifare - %1 %2").arg("Versão", versao);
      p.Topico = "MifareQuorel";
      p.Dispositivo = "31";
      break;
    case TProgramaPeriferico::Teclado:
      p.Legenda = QString("GPS_QuorelKBD - Versão %1").arg(versao);
      p.TextoStatus = "Conectado desde : " + agora.toString("dd.MM.yy hh:mm:ss");
      p.Topico = "TecladoQuorel";
      p.Dispositivo = "10";
      p.MaximoTunel = 15;
      p.BotaoComando = "Enviar Comando sem p";
      p.ComandoInicial = "01";
      break;
  }
  return p;
}

std::unique_ptr<TfrmPeriferico> NovaJanelaLeitor(perifericos::TDMPrincipalLeitor& dm, TProgramaPeriferico programa,
                                                 const std::filesystem::path& arquivoDat) {
  TOperacoesPeriferico op;
  op.ArquivoDat = arquivoDat;
  op.Log = dm.Logger.get();
  op.Mostrar = [&dm] { return DeLeitor(dm.MostrarConfiguracoes()); };
  op.Aplicar = [&dm](const TConfigPeriferico& c, const std::function<void(const std::string&)>& aviso) {
    return dm.AplicarConfiguracoes(ParaLeitor(c), aviso);
  };
  op.ForcarPedidoHorarioGMT = [&dm] { dm.ForcarPedidoHorarioGMT(); };
  op.InserirPendencia = [&dm](const std::string& serial, const std::string& dispositivo, const std::string& tecnologia,
                              const std::string& comando, const std::string& parametros) {
    uFuncoesDBD::InserirPendencia(dm.Canal(), serial, dispositivo, tecnologia, comando, parametros);
  };
  if (programa == TProgramaPeriferico::Mifare)
    op.EnviarListaMotoristas = [&dm](const std::string& serial) {
      perifericos::EnviarListaMotoristas(dm.Canal(), serial);
    };
  return std::make_unique<TfrmPeriferico>(PerfilPeriferico(programa), std::move(op));
}

std::unique_ptr<plataforma::servico::IJanela> CriarJanelaLeitor(plataforma::servico::Contexto& ctx,
                                                                perifericos::TDMPrincipalLeitor& dm,
                                                                TProgramaPeriferico programa) {
  auto janela = NovaJanelaLeitor(dm, programa, ctx.ArquivoDat());
  janela->DefinirAoFechar([&ctx] { ctx.SolicitarParada(); });
  janela->show();
  plataforma::janela::JanelaCriada(janela.get());
  return std::make_unique<TJanelaHospedada>(std::move(janela));
}

}  // namespace janela_servidores
