#include "servidores/perifericos/uDMPrincipalTeclado.h"

#include <cmath>

#include <fmt/format.h>

#include "componentes/Utils/uTradutorMQ.h"
#include "componentes/norvale/RelatorioFalhas.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/base/texto.h"
#include "plataforma/config/ini.h"
#include "servidores/avl/GPSUtils.h"
#include "servidores/perifericos/uDMTunelMQ.h"
#include "servidores/perifericos/uThreadKEYB.h"

using namespace DBDispositivos_Intf;
using namespace plataforma::json;

namespace teclado {

namespace {
int32_t LerInt(const Json& c, const char* nome) {
  return static_cast<int32_t>(plataforma::json::LerInteiroOuTexto(c, nome));
}

int64_t LerIDThread(const Json& c) { return plataforma::json::LerInteiroOuTexto(c, "IDThread"); }

// A command key: the application server's BIGINT.
int64_t LerChave(const Json& c, const char* nome) { return plataforma::json::LerInteiroOuTexto(c, nome); }

std::string LerTx(const Json& c, const char* nome) {
  const Json* v = Membro(c, nome);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

std::string NomeNivelLog(TLogLevel n) { return n == stWarning ? "stWarning" : n == stError ? "stError" : "stDebug"; }

std::string TextoTempo(double dias) {
  const long long s = std::llround(dias * 86400.0);
  return fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}
}  // namespace

// --- Handler -------------------------------------------------------------------------------------
void TProcessarSolicitacoesTeclado::ProcessarRespostaComando() {
  auto* dm = static_cast<TDMPrincipal*>(DMControleDispositivo());
  if (!dm) return;
  if (FuncaoAtual("IdentificarDispositivoMacro")) {
    Json c = Corpo();
    auto v = JsonToObjetoRO<TVeiculoBaixaHistorico>(Membro(c, "Veiculo"));
    if (v) dm->InformarIdentificacao(LerTx(c, "GUID"), *v);
  } else if (FuncaoAtual("ChecarCRCMacro")) {
    Json c = Corpo();
    auto p = JsonToObjetoRO<ParametroRetorno>(Membro(c, "Mensagem"));
    if (p && fFuncaoInformar) fFuncaoInformar(p->GUID, p.get());
  } else if (FuncaoAtual("BuscaVeiculoMacro")) {
    Json c = Corpo();
    auto v = JsonToObjetoRO<TMacros_Veiculo>(Membro(c, "Result"));
    if (!v) v = std::make_unique<TMacros_Veiculo>();  // no vehicle: the waiter sees a code of 0
    if (fFuncaoInformar) fFuncaoInformar(LerTx(c, "GUID"), v.get());
  } else if (FuncaoAtual("GerarQrysEnvioMacros")) {
    Json c = Corpo();
    auto l = JsonToObjetoRO<ListaResultadoQuery>(Membro(c, "Result"));
    if (l && fFuncaoInformar) fFuncaoInformar(LerTx(c, "GUID"), l.get());
  } else {
    TProcessarSolicitacoesPeriferico::ProcessarRespostaComando();
  }
}

void TProcessarSolicitacoesTeclado::Processar(const Json& c) {
  auto* dm = static_cast<TDMPrincipal*>(DMControleDispositivo());
  // The tunnel names each frame it journals (the message's IdentificadorEnvio header), and a
  // replay after its crash carries that name in a new broker message; a frame without one is
  // named by its broker message, the same on every redelivery.
  std::string envio = IdentificadorEnvio();
  if (envio.empty()) envio = IdBroker();
  dm->ProcessarQuadro(Sender(), LerIDThread(c), LerTx(c, "NumeroSerieAVL"),
                      plataforma::Utf8ParaCp1252(LerTx(c, "Mensagem")), LerTx(c, "TunelOrigem"), envio);
}

void TProcessarSolicitacoesTeclado::Acumular(const Json& c) {
  auto* dm = static_cast<TDMPrincipal*>(DMControleDispositivo());
  dm->AcumularTunel(LerTx(c, "NumeroSerie"), LerTx(c, "TunelOrigem"),
                    plataforma::Utf8ParaCp1252(LerTx(c, "Informacao")), LerChave(c, "CodigoComando"),
                    plataforma::Utf8ParaCp1252(LerTx(c, "Mensagem")), LerInt(c, "Periferico"));
}

void TProcessarSolicitacoesTeclado::InformarPacotesEnviados(const Json& c) {
  DMControleDispositivo()->InformarPacotesEnviados(LerChave(c, "CodigoComando"), LerTx(c, "Pacotes"));
}

// --- Data module ---------------------------------------------------------------------------------
TDMPrincipal::TDMPrincipal(TOpcoesDM opcoes) : TDMControleDispositivo(std::move(opcoes)) {
  Logger->SetDiretorio("Logs/Quorel/Teclado");
  Logger->SetPrefixo("logDMPrincipal_");
  LogProcessar->SetDiretorio("Logs/Quorel/Teclado");
}

TDMPrincipal::~TDMPrincipal() {
  if (!finalizando) DataModuleDestroy();
}

std::unique_ptr<TThreadProcessador> TDMPrincipal::ClasseThreadProcessador() {
  return std::make_unique<TThreadKEYB>(*this);
}

void TDMPrincipal::DataModuleCreate() {
  TDMControleDispositivo::DataModuleCreate();
  auto& ini = *fIni;
  EnvioAutomatico = ini.LerBooleano("EnvioAutomatico", "Status", false, true);
  CalibracaoManual = ini.LerBooleano("CalibracaoManual", "Status", false, true);
  PortaOlhoVivo = static_cast<int>(ini.LerInteiro("Configuracao", "PortaOlhoVivo", 15000, true));
  HostOlhoVivo = ini.LerTexto("Configuracao", "HostOlhoVivo", "127.0.0.1", true);
  // The relay waits at most this long for the endpoint (milliseconds).
  TempoLimiteOlhoVivoMs = static_cast<int>(ini.LerInteiro("Configuracao", "TempoLimiteOlhoVivo", 5000, true));
  if (TempoLimiteOlhoVivoMs <= 0) TempoLimiteOlhoVivoMs = 5000;
  replicado = ini.LerBooleano("Configuracao", "Replicado", false, true);
  ConfigurarRelatorioFalhas(ini, fOpcoes.ArquivoDat.parent_path() / "Logs", Logger.get(), "PortaTeclado");
}

void TDMPrincipal::ProcessarQuadro(const std::string& sender, int64_t idThread, const std::string& ns,
                                   const std::string& payload, const std::string& tunelOrigem,
                                   const std::string& idBroker) {
  Logger->Adicionar(
      fmt::format("Processar({:08x}, {}, {})", static_cast<uint64_t>(idThread), ns, BytesParaHex(payload)), false, {},
      stDebug);
  if (payload.size() <= 1 || payload[0] != '[') return;
  try {
    auto t = std::make_shared<TdmTunelMQ>(*this, sender);
    const int codigo = static_cast<uint8_t>(payload[1]);
    switch (codigo) {
      case 0x01: AdicionarAVL(sender, ns); break;
      case 0x03: t->ProcessarPeriodico(ns, payload, tunelOrigem); break;
      case 0x0A: t->InformarStatus(ns, payload); break;
      case 0x1A: t->InformarStatusNovo(ns, payload, codigo, tunelOrigem); break;
      case 0x20:
        if (EnvioAutomatico) t->ProcessarSincronizacaoMacros(ns, payload, codigo, tunelOrigem);
        break;
      case 0x21: t->ProcessarMacros(ns, payload, codigo, tunelOrigem); break;
      case 0x22: t->ProcessarConsulta(ns, payload, codigo, tunelOrigem); break;
      case 0x23:
      case 0xD0:
      case 0x90: t->AcumularMacros(ns, payload, codigo); break;
      case 0x31:
      case 0x32: t->ReceberOlhoVivo(ns, payload); break;
      case 0x40:
      case 0x5E: t->CadastrarLocalizacao(ns, payload); break;
      case 0x42:
        if (CalibracaoManual) t->CalibrarHodometro(ns, payload);
        break;
      case 0x5C: t->EscreverMensagem(ns, payload, idBroker); break;
      case 0x61: t->ReceberAlarme(ns, payload); break;
      case 0x63: DesconectarComando(ns); break;
      case 0x71: t->ProcessarMacro(ns, payload); break;
      case 0x74: t->ReceberCalibracaoHodometro(ns, payload); break;
      case 0x88: t->ProcessarLoginRFID(ns, payload); break;
      case 0x9A: t->LoginTeclado(ns, payload); break;
      default: Logger->Adicionar(fmt::format("Mensagem não processada [{}] [{}]", ns, codigo), false, {}, stWarning);
    }
  } catch (const std::exception& e) {
    Logger->AdicionarErroCritico(&e, "TTunelDispositivo.Processar", false);
  }
}

void TDMPrincipal::AcumularTunel(const std::string& ns, const std::string& tunelOrigem, const std::string& informacao,
                                 int64_t codigo, const std::string& mensagem, int32_t periferico) {
  auto t = std::make_shared<TdmTunelMQ>(*this, std::string());
  t->Acumular(ns, tunelOrigem, informacao, codigo, mensagem, periferico);
}

void TDMPrincipal::RegistrarIdentificacao(const std::string& guid, std::weak_ptr<TdmTunelMQ> espera) {
  std::lock_guard g(fSemaforoIdentificacao);
  fListaIdentificacao.emplace(guid, std::move(espera));  // a GUID already there keeps its waiter
}

void TDMPrincipal::InformarIdentificacao(const std::string& guid, const TVeiculoBaixaHistorico& veiculo) {
  std::lock_guard g(fSemaforoIdentificacao);
  auto it = fListaIdentificacao.find(guid);
  if (it == fListaIdentificacao.end()) return;
  if (auto w = it->second.lock()) w->GuardarVeiculoIdentificado(veiculo);
  fListaIdentificacao.erase(it);
}

void TDMPrincipal::RemoverIdentificacao(const std::string& guid) {
  std::lock_guard g(fSemaforoIdentificacao);
  fListaIdentificacao.erase(guid);
}

size_t TDMPrincipal::IdentificacoesRegistradas() {
  std::lock_guard g(fSemaforoIdentificacao);
  return fListaIdentificacao.size();
}

// --- Settings page -------------------------------------------------------------------------------
bool TDMPrincipal::ValidarConfiguracaoServidor(const std::string& identificador, const std::string& endereco, int porta,
                                               const std::function<void(const std::string&)>& aviso,
                                               const std::function<bool(const std::string&)>& confirmar) const {
  const auto avisar = [&](const std::string& t) {
    if (aviso) aviso(t);
  };
  if (porta < 1024) {
    avisar("Favor informar uma porta maior do que 1024!");
    return false;
  }
  if (plataforma::Aparar(identificador).empty()) {
    avisar("A informação de um identificador para o servidor é obrigatório!");
    return false;
  }
  if (plataforma::Aparar(endereco).empty()) {
    avisar("A informação de um endereço para o servidor é obrigatório!");
    return false;
  }
  const auto atual = ConfiguracaoMQ();
  if (identificador != atual.IdentificadorDestinatario)
    return confirmar ? confirmar("Confirma a alteração do identificador do servidor?") : true;
  if (endereco != atual.Ip || porta != atual.Porta)
    return confirmar ? confirmar("Confirma a alteração do endereço do servidor ActiveMQ?") : true;
  return true;
}

bool TDMPrincipal::AplicarConfiguracoes(const TConfiguracoesJanela& c,
                                        const std::function<void(const std::string&)>& aviso,
                                        const std::function<bool(const std::string&)>& confirmar) {
  if (!ValidarConfiguracaoServidor(c.Identificador, c.Host, c.Porta, aviso, confirmar)) return false;
  timeOutDB = c.TimeOutDBMinutos / 1440.0;
  timeOut = c.TimeOutTunelMinutos / 1440.0;
  replicado = c.Replicado;
  const TLogLevel nivelMQ = c.NivelLogMQ == 1 ? stWarning : c.NivelLogMQ == 2 ? stDebug : stError;
  if (!fIni) fIni = std::make_unique<plataforma::config::ArquivoIni>(fOpcoes.ArquivoDat);
  auto& ini = *fIni;
  ini.GravarTexto("Configuracao", "TimeOutDB", TextoTempo(timeOutDB));
  ini.GravarTexto("Configuracao", "TimeOut", TextoTempo(timeOut));
  ini.GravarBooleano("Configuracao", "Replicado", c.Replicado);
  ini.GravarTexto("ActiveMQ", "IP", c.Host);
  ini.GravarInteiro("ActiveMQ", "Porta", c.Porta);
  ini.GravarTexto("ActiveMQ", "Identificador", plataforma::Aparar(c.Identificador));
  ini.GravarTexto("ActiveMQ", "LogLevel", NomeNivelLog(nivelMQ));
  ini.GravarTexto("Log", "Level", NomeNivelLog(c.NivelLog));
  tempoConsulta = static_cast<int>(c.TempoConsulta);
  ini.GravarInteiro("HorarioVerao", "TempoConsulta", tempoConsulta);
  ini.SalvarSeModificado();
  Logger->SetLogLevel(c.NivelLog);
  LogProcessar->SetLogLevel(c.NivelLog);
  TConfigServidoresStomp novo;
  {
    std::lock_guard g(fTravaConfiguracaoMQ);
    configuracaoMQ.Ip = c.Host;
    configuracaoMQ.Porta = c.Porta;
    configuracaoMQ.IdentificadorDestinatario = plataforma::Aparar(c.Identificador);
    novo = configuracaoMQ;
  }
  Gerente().AplicarAlteracaoGerenteComunicacao(novo, nivelMQ);
  return true;
}

TConfiguracoesJanela TDMPrincipal::MostrarConfiguracoes() const {
  TConfiguracoesJanela c;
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

}  // namespace teclado
