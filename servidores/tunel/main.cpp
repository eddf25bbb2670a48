// EnlaceTunel: the tracking units' door into the system. Holds every unit's TCP link, posts
// their messages to the device servers' topics and writes the servers' commands back.
//
//   EnlaceTunel [--config-dir <dir>] [--daemon] [--status] [--stop]
// Settings: <dir>/EnlaceTunel.dat (written back with the defaults at the first start).
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

#include <memory>
#include <optional>

#include <fmt/format.h>

#include "componentes/Utils/uConfiguracoesGerais.h"
#include "componentes/Utils/uGerenteComunicacao.h"
#include "contrato/TunelZoro_Intf.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/servico/servico.h"
#include "servidores/tunel/comandos.h"
#include "servidores/tunel/configuracao.h"
#include "servidores/tunel/conexoes.h"
#include "servidores/tunel/diario.h"
#include "servidores/tunel/envio.h"
#include "servidores/tunel/replicacao.h"
#include "plataforma/janela/senha_painel.h"
#if NORVALE_JANELA
#include "plataforma/janela/janela.h"
#include "servidores/tunel/janela/JanelaTunel.h"
#endif
#if NORVALE_JANELA_ROTEIRO
#include "plataforma/janela/roteiro.h"
#endif

namespace {

using namespace tunel;

struct Programa {
  TConfiguracaoTunel cfg;
  std::unique_ptr<TNorvaleLogger> log, logLeitor, logEscritor, logEnvio, logComandos, logReplica;
  std::unique_ptr<TLogDiarioUnidades> logUnidades;
  std::unique_ptr<TPublicadorTunel> publicador;
  std::unique_ptr<TDiarioEnvio> diario;
  std::unique_ptr<TAVLThreadEnvio> envio;
  std::unique_ptr<TServidorTunel> servidor;
  TContextoTunel ctx;
  std::unique_ptr<TGerenciadorIntegracaoTunelStomp> gerenciador;
  TConfigServidoresStomp broker;
  std::unique_ptr<asio::steady_timer> tmrAtivacao, tmrBuffer;
  bool brokerEstavaFora = false;
};
std::unique_ptr<Programa> gP;

std::unique_ptr<TNorvaleLogger> Logger(const char* pasta, const char* prefixo, int dias, TLogLevel nivel) {
  std::string passo;
  auto l = CriarLogger(pasta, prefixo, passo);
  l->SetMaximoDias(dias);
  l->SetLogLevel(nivel);
  return l;
}

// The 10-minute re-import. The run itself is on the sending side's own thread: the main loop
// only asks for it (serving the broker watchdog, the handlers and SIGTERM is its job).
void AgendarImportacao() {
  auto& p = *gP;
  p.tmrBuffer->expires_after(std::chrono::milliseconds(600000));
  p.tmrBuffer->async_wait([](asio::error_code ec) {
    if (ec || !gP) return;
    gP->envio->SolicitarImportacao();
    AgendarImportacao();
  });
}

// Start and watchdog: the TCP server (also while the broker is down: messages then go to the
// buffer), the replicas, and a re-import as soon as the broker is back.
void Ativacao() {
  auto& p = *gP;
  bool falhou = false;
  try {
    if (!p.servidor->Ativo()) p.servidor->Iniciar();
  } catch (const std::exception& e) {
    falhou = true;
    p.log->Adicionar(std::string("AtivarTimer.Ativando tcpsAVL: ") + e.what(), false, {}, stError);
  }
  const bool conectado = GerenteComunicacao().GerenciamentoIniciado();
  if (conectado && p.brokerEstavaFora) p.envio->SolicitarImportacao();
  p.brokerEstavaFora = !conectado;
  if (conectado && !p.publicador->ManterReplicas(p.cfg.Replicas)) falhou = true;
  p.tmrAtivacao->expires_after(std::chrono::seconds(falhou || !conectado ? 3 : 10));
  p.tmrAtivacao->async_wait([](asio::error_code ec) {
    if (!ec && gP) Ativacao();
  });
}

// A changed general configuration received over the broker (the supervision keeps the shared
// settings in step): the general level for the main and sending logs, the broker's level for its
// logs, its host and port for the link, which is remade; the activation timer is stopped meanwhile
// and started again after. Runs on the main loop, where the timer and the broker settings live.
void AplicarConfiguracoesGerais() {
  auto& p = *gP;
  auto v = TomarConfiguracoesGerais({p.log.get()}, p.broker);
  if (!v) return;
  p.tmrAtivacao->cancel();
  p.envio->DefinirNivelLog(v->LogGeral);
  for (auto* l : {p.logLeitor.get(), p.logEscritor.get(), p.logReplica.get()}) l->SetLogLevel(v->LogAMQ);
  p.cfg.IP = p.broker.Ip;
  p.cfg.Porta = p.broker.Porta;
  GerenteComunicacao().AplicarAlteracaoGerenteComunicacao(p.broker, v->LogAMQ);
  p.log->Adicionar(fmt::format("Configurações gerais aplicadas: ActiveMQ [{}:{}] Log [{}] LogActiveMQ [{}]",
                               p.broker.Ip, p.broker.Porta, NomeLogLevel(v->LogGeral), NomeLogLevel(v->LogAMQ)),
                   false, {}, stError);
  Ativacao();
}

void Iniciar(plataforma::servico::Contexto& c) {
  gP = std::make_unique<Programa>();
  auto& p = *gP;
  plataforma::config::DefinirPastaPrograma(c.PastaConfig());
  plataforma::config::ArquivoIni ini(c.ArquivoDat());
  p.cfg = LerConfiguracoes(ini, c.Programa());
  // The log panel's password stays in the settings only as its salted hash.
  p.cfg.SenhaLog = plataforma::janela::SenhaEmHash(ini, "Interface", "SenhaPainelLog", "RatOnPemu");
  ini.SalvarSeModificado();
  TunelZoro_Intf::Registrar();

  p.log = Logger("Logs\\", "log_", 60, LeitorNivelLog(p.cfg.LogLevel));
  p.logLeitor = Logger("Logs\\ActiveMQ\\Leitor\\", "logLeitor", 15, LeitorNivelLog(p.cfg.NivelLogActiveMQ));
  p.logEscritor = Logger("Logs\\ActiveMQ\\Escritor\\", "logEscritor", 15, LeitorNivelLog(p.cfg.NivelLogActiveMQ));
  p.logEnvio = Logger("Logs\\EnviarThreadServidores", "logThreadEnvio_", 60, LeitorNivelLog(p.cfg.NivelLogEnvio));
  p.logComandos = Logger("Logs\\ThreadsComandos", "GerenciadorIntegracaoTunelStomp", 60, stDebug);
  p.logReplica = Logger(("Logs\\ActiveMQ\\Replicacao\\Escritor\\" + SerialParaCaminho(p.cfg.Identificador)).c_str(),
                        "logEscritor", 15, LeitorNivelLog(p.cfg.NivelLogActiveMQ));
  p.log->Adicionar(std::string(51, '-'), false);
  p.log->Adicionar("Servidor Iniciado em " + plataforma::FormatarDataHora("dd/mm/yy hh:nn", plataforma::Agora()),
                   false);
  p.log->Adicionar(std::string(51, '-'), false);

  p.publicador = std::make_unique<TPublicadorTunel>(GerenteComunicacao(), p.cfg.Identificador, p.cfg.Broker.Login,
                                                    p.cfg.Broker.Senha, p.logReplica.get());
  TOpcoesEnvio oe;
  oe.PastaBuffer = c.PastaConfig() / "buffer";
  oe.StringComandosBuffer = p.cfg.StringComandosBuffer;
  oe.DelayBuffer = std::chrono::milliseconds(std::max(0, p.cfg.DelayBuffer));
  TOpcoesDiario od;
  od.Pasta = c.PastaConfig() / "diario";
  od.TamanhoMaximo = static_cast<uint64_t>(p.cfg.TamanhoMaximoDiario) << 20;
  od.Sincronizar = std::chrono::milliseconds(p.cfg.SincronizarDiario);
  p.diario = std::make_unique<TDiarioEnvio>(od, p.log.get());
  oe.Diario = p.diario.get();
  p.envio = std::make_unique<TAVLThreadEnvio>(*p.publicador, oe, p.logEnvio.get());
  // What an earlier run had read from the units and the broker had not confirmed goes first,
  // before any unit is taken again.
  p.envio->RetomarDiario();

  TOpcoesServidor os;
  os.Porta = static_cast<uint16_t>(p.cfg.Port);
  os.DeltaTimeOutPing = p.cfg.DeltaTimeOutPing;
  os.TimeOutResposta = p.cfg.TimeOutResposta;
  os.DesconectAoReceberMsgmZerada = p.cfg.DesconectAoReceberMsgmZerada;
  os.Token = p.cfg.TokenLogin;
  os.SegundosMaximoEspera = p.cfg.SegundosMaximoEspera;
  os.VeraoInicio = p.cfg.VeraoInicio;
  os.VeraoFim = p.cfg.VeraoFim;
  // One day file per unit beside the main log, kept as long as the main log's files.
  p.logUnidades = std::make_unique<TLogDiarioUnidades>(plataforma::config::PastaPrograma() / "Logs", 256, 60);
  os.LogUnidades = p.logUnidades.get();
  p.servidor = std::make_unique<TServidorTunel>(os, *p.envio, p.log.get());

  p.ctx.Servidor = p.servidor.get();
  p.ctx.Publicador = p.publicador.get();
  p.ctx.Log = p.logComandos.get();
  p.ctx.UsuariosComandos = p.cfg.UsuariosComandos;
  p.ctx.AplicarConfiguracoesGerais = [&io = c.Io()] {
    asio::post(io, [] {
      if (gP) AplicarConfiguracoesGerais();
    });
  };
  p.gerenciador = std::make_unique<TGerenciadorIntegracaoTunelStomp>(p.ctx);
  p.ctx.Gerenciador = p.gerenciador.get();

  p.broker = p.cfg.Broker;
  p.broker.ClasseProcessarLeitura = ClasseTunel(p.ctx);
  p.broker.Aplicacao = "TunelQuorel";
  p.broker.IdentificadorDestinatario = p.cfg.Identificador;
  p.broker.Ip = p.cfg.IP;
  p.broker.Porta = p.cfg.Porta;
  p.broker.TempoEspera = 60000;
  p.broker.LogEscritor = p.logEscritor.get();
  p.broker.LogLeitor = p.logLeitor.get();

  p.tmrAtivacao = std::make_unique<asio::steady_timer>(c.Io());
  p.tmrBuffer = std::make_unique<asio::steady_timer>(c.Io());
  p.servidor->Iniciar();  // a port that cannot be taken ends the start
  p.log->Adicionar(fmt::format("tcpsAVL ativo na porta {}", p.servidor->PortaLocal()), false, {}, stError);
  GerenteComunicacao().DefinirLacoPrincipal(&c.Io());
  try {
    GerenteComunicacao().IniciarVigia(c.Io(), p.broker);
  } catch (const std::exception& e) {
    p.log->Adicionar(std::string("Gerenciamento ActiveMQ Falhou: ") + e.what(), false, {}, stError);
  }
  p.brokerEstavaFora = true;  // a buffer left by an earlier run goes out once the broker is up
  Ativacao();
  AgendarImportacao();
}

void Parar(plataforma::servico::Contexto&) {
  if (!gP) return;
  auto& p = *gP;
  p.log->Adicionar("<>             Tunel Encerrado por pedido do usuario              <>", false, {}, stError);
  p.tmrAtivacao->cancel();
  p.tmrBuffer->cancel();
  p.servidor->Parar();    // links closed, their notices queued
  p.gerenciador.reset();  // exchanges end with their links
  p.envio.reset();        // a re-import stops at its next line; the queue goes out, or to the buffer
  GerenteComunicacao().Encerrar();
  p.publicador->Encerrar();
  p.diario.reset();  // the last confirmations settle; what is unconfirmed stays for the next start
  p.servidor.reset();
  p.logUnidades.reset();
  gP.reset();
}

}  // namespace

int main(int argc, char** argv) {
  plataforma::servico::DefinicaoServico d;
  d.nome = "EnlaceTunel";
  d.nomeExibicao = "Norvale - Servidor Tunel";
  d.iniciar = Iniciar;
  d.parar = Parar;
  d.comJanela = true;
#if NORVALE_JANELA
  plataforma::janela::InstalarModoJanela();
#if NORVALE_JANELA_ROTEIRO
  plataforma::janela::DefinirAoCriarJanela(plataforma::janela::InstalarRoteiro);
#endif
  d.criarJanela = [](plataforma::servico::Contexto& c) {
    auto& p = *gP;
    return tunel::janela::CriarJanela(c, {&p.cfg, &p.broker, p.servidor.get(), p.envio.get(), p.gerenciador.get(),
                                          p.publicador.get(), p.log.get(), p.logLeitor.get(), p.logEscritor.get()});
  };
#endif
  return plataforma::servico::ExecutarServico(argc, argv, d);
}
