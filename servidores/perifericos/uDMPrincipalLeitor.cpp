#include "servidores/perifericos/uDMPrincipalLeitor.h"

#include <cmath>

#include <fmt/format.h>

#include "plataforma/base/texto.h"
#include "plataforma/config/ini.h"

namespace perifericos {

namespace {
std::string NomeNivel(TLogLevel n) { return n == stWarning ? "stWarning" : n == stError ? "stError" : "stDebug"; }

std::string TextoTempo(double dias) {
  const long long s = std::llround(dias * 86400.0);
  return fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}
}  // namespace

bool TDMPrincipalLeitor::AplicarConfiguracoes(const TConfiguracoesLeitor& c,
                                              const std::function<void(const std::string&)>& aviso) {
  const auto avisar = [&](const std::string& t) {
    if (aviso) aviso(t);
    Logger->Adicionar("AplicarConfiguracoes: " + t, false, {}, stError);
  };
  const std::string host = plataforma::Aparar(c.Host), ident = plataforma::Aparar(c.Identificador);
  if (c.Porta < 1024) {
    avisar("Favor informar uma porta maior do que 1024!");
    return false;
  }
  if (ident.empty()) {
    avisar("A informação de um identificador para o servidor é obrigatório!");
    return false;
  }
  if (host.empty()) {
    avisar("A informação de um endereço para o servidor é obrigatório!");
    return false;
  }
  timeOut = c.TimeOutTunelMinutos / 1440.0;
  timeOutDB = c.TimeOutDBMinutos / 1440.0;
  replicado = c.Replicado;
  const TLogLevel nivelMQ = c.NivelLogMQ == 1 ? stWarning : c.NivelLogMQ == 2 ? stDebug : stError;
  if (!fIni) fIni = std::make_unique<plataforma::config::ArquivoIni>(fOpcoes.ArquivoDat);
  auto& ini = *fIni;
  ini.GravarBooleano("Configuracao", "Replicado", c.Replicado);
  ini.GravarTexto("Configuracao", "TimeOutDB", TextoTempo(timeOutDB));
  ini.GravarTexto("Configuracao", "TimeOut", TextoTempo(timeOut));
  ini.GravarTexto("ActiveMQ", "IP", host);
  ini.GravarInteiro("ActiveMQ", "Porta", c.Porta);
  ini.GravarTexto("ActiveMQ", "Identificador", ident);
  ini.GravarTexto("ActiveMQ", "LogLevel", NomeNivel(nivelMQ));
  Logger->SetLogLevel(c.NivelLog);
  LogProcessar->SetLogLevel(c.NivelLog);
  ini.GravarTexto("Log", "Level", NomeNivel(c.NivelLog));
  tempoConsulta = c.TempoConsulta;
  ini.GravarInteiro("HorarioVerao", "TempoConsulta", tempoConsulta);
  ini.SalvarSeModificado();
  TConfigServidoresStomp novo;
  {
    std::lock_guard g(fTravaConfiguracaoMQ);
    configuracaoMQ.Ip = host;
    configuracaoMQ.Porta = c.Porta;
    configuracaoMQ.IdentificadorDestinatario = ident;
    novo = configuracaoMQ;
  }
  Gerente().AplicarAlteracaoGerenteComunicacao(novo, nivelMQ);
  return true;
}

TConfiguracoesLeitor TDMPrincipalLeitor::MostrarConfiguracoes() const {
  TConfiguracoesLeitor c;
  const auto mq = ConfiguracaoMQ();
  c.Host = mq.Ip;
  c.Porta = mq.Porta;
  c.Identificador = mq.IdentificadorDestinatario;
  const TLogLevel n = logActiveMQLeitor ? logActiveMQLeitor->LogLevel() : stError;
  c.NivelLogMQ = n == stWarning ? 1 : n == stDebug ? 2 : 0;
  c.NivelLog = Logger->LogLevel();
  c.TimeOutTunelMinutos = timeOut * 1440.0;
  c.TimeOutDBMinutos = timeOutDB * 1440.0;
  c.Replicado = replicado;
  c.TempoConsulta = tempoConsulta;
  return c;
}

}  // namespace perifericos
