#include "servidores/tunel/configuracao.h"

#include <algorithm>

#include "plataforma/base/texto.h"

#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/config/ini.h"
#include "servidores/tunel/protocolo.h"

namespace tunel {

namespace {
TDateTime LerMomento(plataforma::config::ArquivoIni& ini, const char* chaveData, const char* chaveHora) {
  const TDateTime hoje = std::floor(plataforma::Agora());
  std::string d = ini.LerTexto("HorarioVeraoGMT", chaveData, plataforma::FormatarDataHora("dd/mm/yyyy", hoje), true);
  std::string h = ini.LerTexto("HorarioVeraoGMT", chaveHora, "00:00", true);
  auto data = plataforma::LerDataHora("dd/mm/yyyy", d);
  auto hora = plataforma::LerDataHora("hh:nn", h);
  double frac = hora ? *hora - std::floor(*hora) : 0;
  return (data ? std::floor(*data) : hoje) + frac;
}
}  // namespace

TConfiguracaoTunel LerConfiguracoes(plataforma::config::ArquivoIni& ini, const std::string& programa) {
  TConfiguracaoTunel c;
  const bool semSecao = !ini.ExisteSecao("Configuracoes");
  c.Port = static_cast<int>(ini.LerInteiro("Configuracoes", "Port", 739, true));
  c.DeltaTimeOutPing = static_cast<int>(ini.LerInteiro("Configuracoes", "DeltaTimeOutPing", 10, true));
  c.TimeOutResposta = static_cast<int>(ini.LerInteiro("Configuracoes", "TimeOutResposta", 2, true));
  c.DesconectAoReceberMsgmZerada = ini.LerBooleano("Configuracoes", "DesconectAoReceberMsgmZerada", false);
  c.StringComandosBuffer = ini.LerTexto("Configuracoes", "StringComandosBuffer", "5B61; 5B5C; 5B40", true);
  c.DelayBuffer = static_cast<int>(ini.LerInteiro("Configuracoes", "DelayBuffer", 500, true));
  c.SincronizarDiario = static_cast<int>(std::max(0LL, ini.LerInteiro("Configuracoes", "SincronizarDiario", 0, true)));
  c.TamanhoMaximoDiario =
      static_cast<int>(std::max(1LL, ini.LerInteiro("Configuracoes", "TamanhoMaximoDiario", 256, true)));
  // The unit firmware's fixed login token (16 hexadecimal digits); never logged.
  std::string token = ini.LerTexto("Configuracoes", "TokenLogin", "4E6F7276616C6531", true);
  std::string bytes;
  if (DeHex(token, bytes) && bytes.size() == 8)
    for (size_t i = 0; i < 8; ++i) c.TokenLogin[i] = static_cast<uint8_t>(bytes[i]);
  if (semSecao) ini.GravarTexto("Log", "Level", "stDebug");
  c.LogLevel = ini.LerTexto("Log", "Level", "stError");
  c.Identificador = ini.LerTexto("ActiveMQ", "Identificador", programa, true);
  c.IP = ini.LerTexto("ActiveMQ", "IP", "127.0.0.1", true);
  c.Porta = static_cast<int>(ini.LerInteiro("ActiveMQ", "Porta", 61613, true));
  c.NivelLogActiveMQ = ini.LerTexto("ActiveMQ", "NivelLog", "stDebug", true);
  c.Broker.LoteTransacao = kLoteTransacaoEstrada;  // unit data: grouped sends unless set otherwise
  LerConfiguracaoActiveMQ(ini, c.Broker);
  c.UsuariosComandos =
      ListaUsuariosBroker(ini.LerTexto("ActiveMQ", "UsuariosComandos", std::string(kUsuariosComandosTunel), true));
  c.NivelLogEnvio = ini.LerTexto("EnvioMsg", "NivelLog", "stError", true);
  c.VeraoInicio = LerMomento(ini, "DataIni", "HoraIni");
  c.VeraoFim = LerMomento(ini, "DataFim", "HoraFim");
  c.SegundosMaximoEspera = static_cast<int>(ini.LerInteiro("CriticalSection", "SegundosMaximoEspera", 2400, true));
  // Password of the per-device log panel: a setting, same default as the panel always had.
  c.SenhaLog = ini.LerTexto("Interface", "SenhaPainelLog", "RatOnPemu", true);
  const int total = static_cast<int>(ini.LerInteiro("ReplicacaoAMQ", "TOTAL", 0, true));
  for (int i = 0; i < total; ++i) {
    TConfigReplica r;
    r.Porta = static_cast<int32_t>(ini.LerInteiro("ReplicacaoAMQ", "PORTA_" + std::to_string(i), 0));
    r.Host = ini.LerTexto("ReplicacaoAMQ", "HOST_" + std::to_string(i), "");
    r.Nome = ini.LerTexto("ReplicacaoAMQ", "NOME_" + std::to_string(i), "Servidor_" + std::to_string(i));
    if (r.Porta > 0 && !r.Host.empty()) c.Replicas.push_back(r);
  }
  ini.SalvarSeModificado();
  return c;
}

}  // namespace tunel
