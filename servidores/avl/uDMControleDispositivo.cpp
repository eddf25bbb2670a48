#include "servidores/avl/uDMControleDispositivo.h"

#include <asio/post.hpp>

#include <algorithm>
#include <cmath>
#include <random>

#include <fmt/format.h>

#include "componentes/Utils/uConexaoStomp.h"
#include "componentes/Utils/uConfiguracoesGerais.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/texto.h"
#include "plataforma/config/ini.h"
#include "servidores/avl/GPSUtils.h"
#include "servidores/avl/uFuncoesDBD.h"

using namespace DBDispositivos_Intf;
using plataforma::Agora;

namespace {
std::atomic<TDMControleDispositivo*> gDM{nullptr};
constexpr double kSegundo = 1.0 / 86400.0;

std::unique_ptr<TNorvaleLogger> NovoLogger(const std::filesystem::path& base, const std::string& pasta,
                                           const std::string& prefixo, TLogLevel nivel, int dias) {
  auto l = std::make_unique<TNorvaleLogger>();
  (void)base;
  l->SetDiretorio(pasta);  // below the program folder
  l->SetPrefixo(prefixo);
  l->SetLogLevel(nivel);
  l->SetMaximoDias(dias);
  l->SetMultiThread(true);  // handler, processing, command and timer threads write to every logger
  return l;
}

// A time setting, "hh:nn:ss" or "hh:nn", in days. A plain number is a fraction of a day (as earlier
// builds of this program wrote it); anything else gives the default.
double LerTempoIni(plataforma::config::ArquivoIni& ini, const char* secao, const char* chave, double padrao) {
  const auto valor = ini.Valor(secao, chave);
  if (!valor) return padrao;
  const std::string t = plataforma::Aparar(*valor);
  if (t.find(':') != std::string::npos) {
    const auto partes = plataforma::Dividir(t, ':');
    if (partes.size() > 3) return padrao;
    long long h = 0, m = 0, seg = 0;
    if (!plataforma::LerInteiro(partes[0], h) || !plataforma::LerInteiro(partes[1], m) ||
        (partes.size() == 3 && !plataforma::LerInteiro(partes[2], seg)))
      return padrao;
    if (h < 0 || m < 0 || m > 59 || seg < 0 || seg > 59) return padrao;
    return static_cast<double>(h * 3600 + m * 60 + seg) / 86400.0;
  }
  const double d = ini.LerReal(secao, chave, -1);
  return std::isfinite(d) && d >= 0 ? d : padrao;
}

std::string TextoTempo(double dias) {
  const long long s = std::llround(dias * 86400.0);
  return fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}
}  // namespace

TDMControleDispositivo* DMControleDispositivo() { return gDM.load(); }

// ---------------------------------------------------------------------------------------------
TDMControleDispositivo::TDMControleDispositivo(TOpcoesDM opcoes)
    : fOpcoes(std::move(opcoes)), fGerente(std::make_unique<TGerenteComunicacao>()) {
  gDM = this;
  const auto base = fOpcoes.ArquivoDat.parent_path();
  Logger = NovoLogger(base, "Logs/Dispositivos", "DMControleDispositivo_", stWarning, 60);
  LogProcessar = NovoLogger(base, "Logs/Quorel/ZORO", "LogProcessar_", stWarning, 60);
  logActiveMQLeitor = NovoLogger(base, "Logs/ActiveMQ/Leitor", "log_", stDebug, 15);
  logActiveMQEscritor = NovoLogger(base, "Logs/ActiveMQ/Escritor", "log_", stDebug, 15);
}

TDMControleDispositivo::~TDMControleDispositivo() {
  if (!finalizando) DataModuleDestroy();
  TDMControleDispositivo* eu = this;
  gDM.compare_exchange_strong(eu, nullptr);
}

void TDMControleDispositivo::DataModuleCreate() {
  listaAVL = std::make_unique<TThreadListaAVL>();
  proximoPedidoGMT = Agora() - 1.0 / 1440;
  fIni = std::make_unique<plataforma::config::ArquivoIni>(fOpcoes.ArquivoDat);
  auto& ini = *fIni;
  TLogLevel nivel = LeitorNivelLog(ini.LerTexto("Log", "Level", "stDebug", true));
  Logger->SetLogLevel(nivel);
  LogProcessar->SetLogLevel(nivel);
  Logger->Adicionar("-> Configurando servidor do Dispositivo", false);
  timeOutDB = std::min(LerTempoIni(ini, "Configuracao", "TimeOutDB", 1.0 / 1440), 5.0 / 1440);
  long long fuso = ini.LerInteiro("Configuracao", "FusoHorarioPadrao", 99);
  if (fuso < -12 || fuso > 12) {
    fuso = -3;
    ini.GravarInteiro("Configuracao", "FusoHorarioPadrao", -3);
  }
  fusoHorarioPadrao = static_cast<int16_t>(fuso);
  double to = LerTempoIni(ini, "Configuracao", "TimeOut", 5.0 / 1440);
  if (to > 30.0 / 1440)
    to = 30.0 / 1440;
  else
    ini.GravarTexto("Configuracao", "TimeOut", TextoTempo(to));
  timeOut = to;
  long long tc = ini.LerInteiro("HorarioVerao", "TempoConsulta", 1);
  tempoConsulta = tc < 2 ? 1 : tc > 48 ? 48 : static_cast<int>(tc);
  configuracaoMQ.IdentificadorDestinatario = ini.LerTexto("ActiveMQ", "Identificador", fOpcoes.TituloAplicacao, true);
  configuracaoMQ.Ip = ini.LerTexto("ActiveMQ", "IP", "127.0.0.1", true);
  configuracaoMQ.Porta = static_cast<int32_t>(ini.LerInteiro("ActiveMQ", "Porta", 61613, true));
  configuracaoMQ.TempoEspera = 60000;
  configuracaoMQ.Aplicacao = TopicoLeitura();
  configuracaoMQ.LoteTransacao = kLoteTransacaoEstrada;  // unit data: grouped sends unless set otherwise
  LerConfiguracaoActiveMQ(ini, configuracaoMQ);
  // The units' messages come through a durable subscription unless the settings say otherwise:
  // what the tunnel posts while the server is down or restarting waits on the broker.
  configuracaoMQ.AssinaturaDuravel =
      !plataforma::IgualSemCaixa(plataforma::Aparar(ini.LerTexto("ActiveMQ", "AssinaturaDuravel", "T", true)), "F");
  UsuariosComandos =
      ListaUsuariosBroker(ini.LerTexto("ActiveMQ", "UsuariosComandos", std::string(kUsuariosComandosPortas), true));
  soUnidadesDoTrecho =
      plataforma::IgualSemCaixa(plataforma::Aparar(ini.LerTexto("Configuracao", "SoUnidadesDoTrecho", "F", true)), "T");
  TLogLevel nivelMQ = LeitorNivelLog(ini.LerTexto("ActiveMQ", "LogLevel", "stDebug", true));
  logActiveMQLeitor->SetLogLevel(nivelMQ);
  logActiveMQEscritor->SetLogLevel(nivelMQ);
  configuracaoMQ.LogEscritor = logActiveMQEscritor.get();
  configuracaoMQ.LogLeitor = logActiveMQLeitor.get();
  configuracaoMQ.ClasseProcessarLeitura = ClasseProcessarSolicitacoes();
  Logger->Adicionar("<- Configurando servidor do Dispositivo", false);
}

void TDMControleDispositivo::Agendar(asio::steady_timer& t, std::chrono::milliseconds ms, std::function<void()> f) {
  t.expires_after(ms);
  t.async_wait([this, f = std::move(f)](const std::error_code& ec) {
    if (ec || finalizando) return;
    f();
  });
}

void TDMControleDispositivo::IniciarTimers() {
  if (fIni) fIni->SalvarSeModificado();
  auto& io = *fOpcoes.Io;
  fGerente->DefinirLacoPrincipal(&io);
  tmrRegistrarServidorMQ = std::make_unique<asio::steady_timer>(io);
  tmrVerificarTimeOut = std::make_unique<asio::steady_timer>(io);
  tmrSincronizarAVL = std::make_unique<asio::steady_timer>(io);
  tmrAtualizarInfo = std::make_unique<asio::steady_timer>(io);
  Agendar(*tmrRegistrarServidorMQ, std::chrono::milliseconds(1250), [this] { TickRegistrar(); });
  Agendar(*tmrVerificarTimeOut, std::chrono::milliseconds(5000), [this] { VerificarTimeOut(); });
  Agendar(*tmrSincronizarAVL, std::chrono::milliseconds(1500), [this] { TickSincronizar(); });
}

void TDMControleDispositivo::TickRegistrar() {
  bool falhou = false;
  try {
    if (!fGerente->GerenciamentoIniciado()) {
      Logger->Adicionar("Iniciando gerenciamento ActiveMQ", false);
      fGerente->IniciarGerenciamentoComunicacao(ConfiguracaoMQ());
      Logger->Adicionar(
          fmt::format("Gerenciamento de ActiveMQ {}", fGerente->GerenciamentoIniciado() ? "OK" : "FALHOU"), false);
    }
    PedirHorarioGMT();
    if (!listaIgnoradosRecebida) uFuncoesDBD::SolicitarListaIgnorados(Canal());
  } catch (const std::exception& e) {
    falhou = true;
    Logger->AdicionarErroCritico(&e, "Iniciar comunicação com o ActiveMQ", false);
  }
  Agendar(*tmrRegistrarServidorMQ, std::chrono::milliseconds(falhou ? 3000 : 10000), [this] { TickRegistrar(); });
}

void TDMControleDispositivo::PedirHorarioGMT() {
  // Asynchronous: the request goes out now, the answer installs the table when it comes, and a
  // missed deadline is noticed by the next registration tick.
  const double agora = Agora();
  if (pedidoGMTPendente) {
    if (agora < prazoRespostaGMT) return;
    pedidoGMTPendente = false;
    const bool tem = TabelaFusos() != nullptr;
    Logger->Adicionar(fmt::format("PedirHorarioGMT Timeout ao aguardar resposta da lista de horário GMT! - Recarregar "
                                  "lista de horário GMT - Próxima tentativa de carga: {} min.",
                                  tem ? 5 : 0),
                      false, {}, stError);
    proximoPedidoGMT = tem ? agora + 5.0 / 1440 : agora - 1.0 / 1440;
  }
  if (agora <= proximoPedidoGMT) return;
  prazoRespostaGMT = agora + timeOutDB;
  pedidoGMTPendente = true;
  Logger->Adicionar("PedirHorarioGMT - Consultar lista de horário de verão - TimeOut: " +
                        plataforma::FormatarDataHora("dd.mm hh:nn:ss", prazoRespostaGMT),
                    false);
  uFuncoesDBD::getListaHorarioGMT(Canal());
}

void TDMControleDispositivo::InstalarTabelaFusos(const TGMT& gmt) {
  auto nova = std::make_shared<const THorarioGMTArea>(gmt, Logger.get(), fusoHorarioPadrao);
  tabelaFusos.store(nova);
  Logger->Adicionar("PedirHorarioGMT - Lista de horário de GMT OK [" + nova->Resumo() + "]", false);
}

void TDMControleDispositivo::InformarListaHorarioGMT(const TGMT& gmt) {
  Logger->Adicionar("INFORMANDO LISTA HORÁRIO GMT", false);
  if (!pedidoGMTPendente.exchange(false)) return;  // no request waiting: ignored
  try {
    const bool vazia = (!gmt.ListaEmpresas || gmt.ListaEmpresas->GetCount() == 0) &&
                       (!gmt.ListaVeiculos || gmt.ListaVeiculos->GetCount() == 0);
    if (vazia) {
      Logger->Adicionar("PedirHorarioGMT - Lista de horário GMT retornou vazia e deve ser recarregada!", false);
      proximoPedidoGMT = Agora() - 1.0 / 1440;
      return;
    }
    Logger->Adicionar("Processar Resposta GMT", false);
    InstalarTabelaFusos(gmt);
    proximoPedidoGMT = Agora() + tempoConsulta / 24.0;
  } catch (const std::exception& e) {
    Logger->AdicionarErroCritico(&e, "ProcessarRespostaHorarioVerao", false);
    proximoPedidoGMT = TabelaFusos() ? Agora() + 5.0 / 1440 : Agora() - 1.0 / 1440;
  }
}

int TDMControleDispositivo::RetornaFusoServidor(const std::string& serie, int32_t lat, int32_t lon, TDateTime dh,
                                                int tipo) {
  int r = -99;
  try {
    TTabelaFusos t = tabelaFusos.load();  // the shared snapshot: no copy per position
    if (t) r = t->GMTAplicado(serie, lat, lon, tipo, dh);
  } catch (const std::exception& e) {
    Logger->AdicionarErroCritico(&e,
                                 fmt::format("TDMControleDispositivo.RetornaFusoServidor[{}].ProcurarGMT às {}", serie,
                                             plataforma::FormatarDataHora("dd.mm hh:nn:ss", dh)),
                                 false);
  }
  if (r < -12 || r > 12) r = fusoHorarioPadrao;
  return r;
}

bool TDMControleDispositivo::VerificarReplicado(const std::string& serie) {
  if (!replicado) return false;
  std::lock_guard g(semaforoReplica);
  if (!listaReplica || listaReplica->GetCount() == 0) return true;
  for (int i = 0; i < listaReplica->GetCount(); ++i)
    if (auto* v = listaReplica->GetItems(i); v && v->NumeroSerie == serie) return false;
  return true;
}

void TDMControleDispositivo::ReceberListaIgnorados(const ListaVeiculoCRC& lista) {
  listaIgnoradosRecebida = true;
  std::lock_guard g(semaforoReplica);
  listaReplica = std::make_unique<ListaVeiculoCRC>();
  listaReplica->Assign(lista);
  for (int i = 0; i < lista.GetCount(); ++i)
    if (auto* v = lista.GetItems(i))
      Logger->Adicionar("Adicionando Número Série para Lista de Ignorados: " + v->NumeroSerie, false);
}

size_t TDMControleDispositivo::TuneisConhecidos() {
  std::lock_guard g(semaforoListaAVL);
  return listaAVL ? listaAVL->TuneisComUnidades() : 0;
}

std::string TDMControleDispositivo::getTunelDispositivo(const std::string& serie) {
  return listaAVL ? listaAVL->getTunel(serie) : std::string();
}

void TDMControleDispositivo::AdicionarAVL(const std::string& tunel, const std::string& serie) {
  std::lock_guard g(semaforoListaAVL);
  if (!listaAVL) listaAVL = std::make_unique<TThreadListaAVL>();
  Logger->Adicionar(fmt::format("AdicionarAVLLista[{}, {}]", tunel, serie), false);
  listaAVL->AdicionarListaConectados(tunel, serie);
}

void TDMControleDispositivo::RemoverAVL(const std::string& tunel, const std::string& serie) {
  std::lock_guard g(semaforoListaAVL);
  if (!listaAVL) listaAVL = std::make_unique<TThreadListaAVL>();
  Logger->Adicionar(fmt::format("RemoverAVLLista[{}]", serie), false);
  listaAVL->RemoverListaConectados(tunel, serie);
}

void TDMControleDispositivo::TestarConexao() {
  Logger->Adicionar(
      "Conexão vinda do DBDispositivos as " + plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", Agora()) + " - Ok",
      false);
}

void TDMControleDispositivo::TickSincronizar() {
  try {
    if (fGerente->GerenciamentoIniciado()) {
      AtualizarListaAVL();
      return;
    }
    Agendar(*tmrSincronizarAVL, std::chrono::milliseconds(1500), [this] { TickSincronizar(); });
  } catch (const std::exception& e) {
    Logger->AdicionarErroCritico(&e, "tmrSincronizarAVLTimer", false);
    Agendar(*tmrSincronizarAVL, std::chrono::milliseconds(1000), [this] { TickSincronizar(); });
  }
}

void TDMControleDispositivo::LigarAtualizarInfo() {
  // The timer belongs to the main loop: armed there, whichever thread asks, and only when idle.
  if (!fOpcoes.Io || !tmrAtualizarInfo) return;
  asio::post(*fOpcoes.Io, [this] {
    if (finalizando || atualizarInfoAtivo) return;
    atualizarInfoAtivo = true;
    Agendar(*tmrAtualizarInfo, std::chrono::milliseconds(1000), [this] { TickAtualizarInfo(); });
  });
}

void TDMControleDispositivo::AtualizarListaAVL() {
  {
    std::lock_guard g(csColeta);
    if (coletaConectados) {
      LigarAtualizarInfo();
      throw EExternalException("Já existe um processo de atualização em andamento");
    }
    prazoColeta = Agora() + 30 * kSegundo;
    // Set before the request leaves, so that the quickest answer finds it pending.
    prazoListaConectados = Agora() + timeOut;
  }
  Canal().SolicitarInformacao("", "TunelQuorel", "PedirListaAVLConectado", std::string());
  botaoAtualizar = false;
  LigarAtualizarInfo();
}

void TDMControleDispositivo::ReceberListaAVLConectado(const TunelZoro_Intf::ListaAVLConectado& lista,
                                                      const std::string& tunel) {
  std::lock_guard g(csColeta);
  // An answer once the request's deadline has passed (or to no request) joins nothing: taken, it
  // would open a collection that no timer ends, and every later request would be refused.
  if (prazoListaConectados == 0 || Agora() > prazoListaConectados) {
    Logger->Adicionar(fmt::format("PedirListaAVLConectado[{}] - resposta fora do prazo, descartada ({} dispositivos)",
                                  tunel, lista.GetCount()),
                      false, {}, stError);
    return;
  }
  if (!coletaConectados) coletaConectados = std::make_unique<TunelZoro_Intf::ListaTunelZoroConectados>();
  for (int i = 0; i < coletaConectados->GetCount(); ++i)
    if (auto* e = coletaConectados->GetItems(i); e && e->Tunel == tunel) return;  // second answer: ignored
  auto& e = coletaConectados->Add();
  e.Tunel = tunel;
  e.GetZoroConectados().Assign(lista);
  prazoColeta = Agora() + 5 * kSegundo;
  LigarAtualizarInfo();
}

void TDMControleDispositivo::ReceberListaAVLBD(const ListaAVLBD& lista) {
  std::lock_guard g(csColeta);
  // Only while a synchronisation waits for it: a late one would stand for the store's list in
  // the next synchronisation.
  if (prazoListaBD == 0) {
    Logger->Adicionar(
        fmt::format("ListaNumeroSerieAVL - resposta fora do prazo, descartada ({} dispositivos)", lista.GetCount()),
        false, {}, stError);
    return;
  }
  if (listaAVLBD) return;
  listaAVLBD = std::make_unique<ListaAVLBD>();
  listaAVLBD->Assign(lista);
}

void TDMControleDispositivo::TickAtualizarInfo() {
  // Collecting the tunnels' answers, then the store's list; nothing here blocks the loop.
  const double agora = Agora();
  bool coleta;
  double prazo;
  {
    std::lock_guard g(csColeta);
    coleta = coletaConectados != nullptr;
    prazo = prazoListaConectados;
  }
  if (coleta) {
    ProcessarListaAVLConectado();
    return;
  }
  if (prazo == 0) {
    atualizarInfoAtivo = false;
    return;
  }
  if (agora >= prazo) {
    // No tunnel answered in time: nothing changes, the window may ask again.
    {
      std::lock_guard g(csColeta);
      prazoListaConectados = 0;
    }
    botaoAtualizar = true;
  }
  Agendar(*tmrAtualizarInfo, std::chrono::milliseconds(1000), [this] { TickAtualizarInfo(); });
}

void TDMControleDispositivo::LimparListaAVLConectados() {
  try {
    std::lock_guard g(semaforoListaAVL);
    if (!listaAVL) listaAVL = std::make_unique<TThreadListaAVL>();
    listaAVL->LimparListaConectados();
  } catch (const std::exception& e) {
    Logger->AdicionarErroCritico(&e, "DMPrincipal.LimparListaAVLConectados ", false);
  }
}

void TDMControleDispositivo::ProcessarListaAVLConectado() {
  try {
    Reconciliar();
  } catch (const std::exception& e) {
    // The synchronisation ends here: its answers go, the list stays, the window may ask again.
    {
      std::lock_guard g(csColeta);
      coletaConectados.reset();
      listaAVLBD.reset();
      prazoListaBD = prazoColeta = prazoListaConectados = 0;
    }
    botaoAtualizar = true;
    atualizarInfoAtivo = false;
    Logger->AdicionarErroCritico(
        &e, std::string("TDMControleDispositivo.ProcessarListaAVLConectado.") + NomeClasseExcecao(e), false);
  }
}

void TDMControleDispositivo::Reconciliar() {
  const bool avl = GetIdentificadorDispositivo() == "00";
  std::unique_ptr<TunelZoro_Intf::ListaTunelZoroConectados> coleta;
  std::unique_ptr<ListaAVLBD> bd;
  {
    std::lock_guard g(csColeta);
    if (coletaConectados) {
      // The collection ends 5 s after the last new tunnel answered.
      if (Agora() < prazoColeta) {
        Agendar(*tmrAtualizarInfo, std::chrono::milliseconds(100), [this] { ProcessarListaAVLConectado(); });
        return;
      }
      if (avl && !listaAVLBD) {
        if (prazoListaBD == 0) {
          Logger->Adicionar("Pedir Lista Dispositivos Conhecidos para DBDispositivos:", false);
          prazoListaBD = Agora() + timeOutDB;
          uFuncoesDBD::ListaNumeroSerieAVL(Canal(), "00");
        }
        if (Agora() < prazoListaBD) {
          Agendar(*tmrAtualizarInfo, std::chrono::milliseconds(100), [this] { ProcessarListaAVLConectado(); });
          return;
        }
      }
    }
    coleta = std::move(coletaConectados);
    bd = std::move(listaAVLBD);
    prazoListaBD = 0;
    prazoColeta = 0;
    prazoListaConectados = 0;
  }
  // Ended, whatever follows: the window may ask again and the timer rests.
  botaoAtualizar = true;
  atualizarInfoAtivo = false;
  if (!coleta) return;
  if (avl && !bd) {
    // The collected answers go; the list stays as it was.
    Logger->Adicionar(
        "TDMControleDispositivo.ProcessarListaAVLConectado.EExternalException.ListaNumeroSerieAVL - Timeout ao "
        "aguardar Lista de Dispositivos",
        false, {}, stError);
    return;
  }
  // A new list arrived: it replaces the old one (the clear is applied before the serials below).
  LimparListaAVLConectados();
  for (int i = 0; i < coleta->GetCount(); ++i) {
    auto* e = coleta->GetItems(i);
    auto& l = e->GetZoroConectados();
    if (avl)
      Logger->Adicionar(fmt::format("Verificando {} veículos logados tunel [{}]", l.GetCount(), e->Tunel), false);
    for (int k = 0; k < l.GetCount(); ++k) {
      std::string s = l.GetItems(k);
      if (avl) {
        int p = -1;
        for (int j = 0; j < bd->GetCount(); ++j)
          if (bd->GetItems(j) == s) {
            p = j;
            break;
          }
        if (p >= 0) {
          uFuncoesDBD::SetarVeiculoLogado(Canal(), s, "", "", "", "10", "", true);
          bd->Delete(p);
        }
      }
      AdicionarAVL(e->Tunel, s);
    }
  }
  if (avl) {
    Logger->Adicionar(fmt::format("Verificando {} veículos desconectados", bd->GetCount()), false);
    for (int j = 0; j < bd->GetCount(); ++j)
      uFuncoesDBD::SetarVeiculoLogado(Canal(), bd->GetItems(j), "", "", "", "10", "", false);
  }
}

void TDMControleDispositivo::AplicarConfiguracoesGerais() {
  // On a broker handler thread, while the main loop's watchdog may read the settings.
  TConfigServidoresStomp config;
  std::optional<TConfigGeral::TValores> v;
  {
    std::lock_guard g(fTravaConfiguracaoMQ);
    v = TomarConfiguracoesGerais({Logger.get(), LogProcessar.get()}, configuracaoMQ);
    config = configuracaoMQ;
  }
  if (!v) return;
  replicado = v->Replicado;
  fGerente->AplicarAlteracaoGerenteComunicacao(config, v->LogAMQ);
}

// --- Command registry --------------------------------------------------------------------------
std::unique_ptr<TThreadProcessador> TDMControleDispositivo::ClasseThreadProcessador() {
  return std::make_unique<TThreadProcessador>(*this);
}

std::shared_ptr<TThreadProcessador> TDMControleDispositivo::CriarThread() {
  return std::shared_ptr<TThreadProcessador>(ClasseThreadProcessador().release());
}

void TDMControleDispositivo::PreencherThread(TThreadProcessador& t, int64_t codigo, int32_t codigoZORO,
                                             int32_t codigoDispositivo, int32_t codigoUsuario, const std::string& idCmd,
                                             const std::string& idDisp, const std::string& info,
                                             const std::string& serie, const std::string& parametros,
                                             const std::string& tunelOrigem, TDateTime prazo) {
  t.CodigoComando = codigo;
  t.CodigoZORO = codigoZORO;
  t.CodigoDispositivo = codigoDispositivo;
  t.CodigoUsuario = codigoUsuario;
  t.IdentificadorComando = idCmd;
  t.IdentificadorDispositivo = idDisp;
  long long d = 0;
  t.Destinatario = plataforma::LerInteiro(idDisp, d) ? static_cast<int32_t>(d) : 0;
  t.InformacaoAdicional = info;
  t.NumeroSerie = serie;
  t.Parametros = parametros;
  t.TunelOrigem = tunelOrigem.empty() ? "00" : tunelOrigem;
  t.IdentificadorServidor = configuracaoMQ.IdentificadorDestinatario;
  t.TimeOutComando = timeOut;
  t.PrazoTimeOut = prazo == 0 ? Agora() + timeOut : prazo;
}

void TDMControleDispositivo::ProcessarComandoACT_MQ(const TipoGeoReferenciamento_Intf::ListaComandoDispositivo& lista,
                                                    bool iniciar) {
  for (int i = 0; i < lista.GetCount(); ++i) {
    const auto* c = lista.GetItems(i);
    if (!c) continue;
    std::shared_ptr<TThreadProcessador> t;
    std::string passo = "Verificar comandos que podem gerar thread, mesmo se houver outro executando";
    try {
      Logger->Adicionar(fmt::format("ProcessarComandoACT_MQ.VerificarThread [{}]: {} - {}", c->NumeroSerie, c->Codigo,
                                    c->IdentificadorComando),
                        false);
      std::lock_guard g(fTravaRegistro);  // check and register as one step: one running command per unit
      bool permitido = plataforma::IgualAsciiSemCaixa(c->IdentificadorComando, "246") ||
                       plataforma::IgualAsciiSemCaixa(c->IdentificadorComando, "247");
      if (!permitido && VerificarReplicado(c->NumeroSerie) && c->Codigo == 0 &&
          (c->IdentificadorComando == "244" || c->IdentificadorComando == "220" || c->IdentificadorComando == "280" ||
           c->IdentificadorComando == "359"))
        permitido = true;
      passo = "VerificarThreadExecutando";
      int64_t cod = -1;
      if (!permitido && ExisteThreadExecutando(c->NumeroSerie, cod)) {
        Logger->Adicionar(
            fmt::format("* * * TDMControleDispositivo.ProcessarComando.Thread já executando [{}.{}.{}] -> "
                        "Não foi adicionado para envio",
                        c->NumeroSerie, c->Codigo, c->IdentificadorComando),
            false);
        if (cod > 0)
          uFuncoesDBD::AtualizarStatusPendencia(Canal(), cod, "E", configuracaoMQ.IdentificadorDestinatario, 0,
                                                c->NumeroSerie, c->IdentificadorDispositivo, "10");
        continue;
      }
      passo = "Criar Thread";
      t = CriarThread();
      passo = "Popular Thread";
      PreencherThread(*t, c->Codigo, c->CodigoAVL, c->CodigoDispositivo, c->CodigoUsuario, c->IdentificadorComando,
                      c->IdentificadorDispositivo, c->InformacaoAdicional, c->NumeroSerie, c->Parametros,
                      c->TunelOrigem, 0);
      Logger->Adicionar(fmt::format("ProcessarComandoACT_MQ.CriarThread [{}]: {} - {} [IniciarThread={}]",
                                    c->NumeroSerie, c->Codigo, c->IdentificadorComando, iniciar ? "True" : "False"),
                        false);
      if (VerificarReplicado(c->NumeroSerie) && iniciar) {
        Logger->Adicionar(fmt::format("ProcessarComandoACT_MQ.Thread Terminada por Replicação: Dispositivo [{}] - "
                                      "Comandos [{}] Adicionada",
                                      c->NumeroSerie, c->Codigo),
                          false);
        t->Status = 0;
        t->AtualizarStatus(3);
        // ended at once: it still runs (sending nothing) and is collected by the sweep
        t->Terminate();
        fFinalizadas.push_back(t);
        t->Iniciar(false);
        continue;
      }
      passo = "AdicionarThread";
      threadsEmExecucao.push_back(t);
      fQtdeRegistradas = threadsEmExecucao.size();
      Logger->Adicionar(fmt::format("TDMControleDispositivo.AdicionadaThread [{}.{}] na posição: {}", c->NumeroSerie,
                                    c->Codigo, threadsEmExecucao.size() - 1),
                        false);
      passo = std::string("IniciarThread = ") + (iniciar ? "True" : "False");
      t->Iniciar(!iniciar);
      Logger->Adicionar(
          fmt::format("ProcessarComandoACT_MQ.Dispositivo [{}] - Comandos [{}] Adicionada", c->NumeroSerie, c->Codigo),
          false);
    } catch (const std::exception& e) {
      Logger->Adicionar(fmt::format("ProcessarComandoACT_MQ.Não foi possivel criar thread para a pendência {} do "
                                    "dispositivo {} -> {}: {}",
                                    c->Codigo, c->NumeroSerie, passo, e.what()),
                        false, {}, stError);
      if (t) t->Terminate();
    }
  }
}

void TDMControleDispositivo::ProcessarComando(const ListaNovasPendenciasDispositivos& lista, bool iniciar) {
  for (int i = 0; i < lista.GetCount(); ++i) {
    const auto* c = lista.GetItems(i);
    if (!c) continue;
    try {
      std::lock_guard g(fTravaRegistro);
      bool permitido = plataforma::IgualAsciiSemCaixa(c->IdentificadorComando, "246") ||
                       plataforma::IgualAsciiSemCaixa(c->IdentificadorComando, "247") ||
                       (VerificarReplicado(c->NumeroSerie) && c->Codigo == 0 &&
                        (c->IdentificadorComando == "244" || c->IdentificadorComando == "220" ||
                         c->IdentificadorComando == "280" || c->IdentificadorComando == "359"));
      int64_t cod = -1;
      if (!permitido && ExisteThreadExecutando(c->NumeroSerie, cod)) {
        Logger->Adicionar(
            fmt::format("* * * TDMControleDispositivo.ProcessarComando.Thread já executando [{}.{}.{}] -> "
                        "Não foi adicionado para envio",
                        c->NumeroSerie, c->Codigo, c->IdentificadorComando),
            false);
        // As for commands from the broker: the running command is reported as still running.
        if (cod > 0)
          uFuncoesDBD::AtualizarStatusPendencia(Canal(), cod, "E", configuracaoMQ.IdentificadorDestinatario, 0,
                                                c->NumeroSerie, c->IdentificadorDispositivo, "10");
        continue;
      }
      auto t = CriarThread();
      PreencherThread(*t, c->Codigo, c->CodigoZORO, c->CodigoDispositivo, c->CodigoUsuario, c->IdentificadorComando,
                      c->IdentificadorDispositivo, c->InformacaoAdicional, c->NumeroSerie, c->Parametros,
                      c->TunelOrigem, c->DataHora_TimeOut);
      threadsEmExecucao.push_back(t);
      fQtdeRegistradas = threadsEmExecucao.size();
      if (!iniciar)
        Logger->Adicionar(fmt::format("TDMControleDispositivo.ProcessarComando.Thread não iniciada: Dispositivo [{}] - "
                                      "Comandos [{}] Adicionada - IdCmd[{}]",
                                      c->NumeroSerie, c->Codigo, c->IdentificadorComando),
                          false);
      t->Iniciar(!iniciar);
    } catch (const std::exception& e) {
      Logger->Adicionar(fmt::format("TDMControleDispositivo.ProcessarComando.Não foi possivel criar thread para a "
                                    "pendência {} do dispositivo {} -> {}",
                                    c->Codigo, c->NumeroSerie, e.what()),
                        false, {}, stError);
    }
  }
}

void TDMControleDispositivo::RemoverThread(TThreadProcessador* t) {
  std::lock_guard g(fTravaRegistro);
  auto it = std::find_if(threadsEmExecucao.begin(), threadsEmExecucao.end(), [t](auto& p) { return p.get() == t; });
  if (it == threadsEmExecucao.end()) {
    Logger->Adicionar(
        fmt::format("* * * TDMControleDispositivo.RemoverThread - [{}] Thread NÃO localizada", t->NumeroSerie), false);
    return;
  }
  if (t->IdentificadorComando == "220") AoRemoverComando220();
  Logger->Adicionar(fmt::format("TDMControleDispositivo.RemoverThread - [{}.{}] removida da posição: {}",
                                t->NumeroSerie, t->CodigoComando, it - threadsEmExecucao.begin()),
                    false);
  fFinalizadas.push_back(std::move(*it));  // joined by the sweep, never by itself
  threadsEmExecucao.erase(it);
  fQtdeRegistradas = threadsEmExecucao.size();
}

void TDMControleDispositivo::RecolherFinalizadas() {
  std::vector<std::shared_ptr<TThreadProcessador>> prontas;
  {
    std::lock_guard g(fTravaRegistro);
    auto it = std::stable_partition(fFinalizadas.begin(), fFinalizadas.end(), [](auto& t) { return !t->Finalizada(); });
    prontas.assign(std::make_move_iterator(it), std::make_move_iterator(fFinalizadas.end()));
    fFinalizadas.erase(it, fFinalizadas.end());
  }
  for (auto& t : prontas) t->Join();
}

bool TDMControleDispositivo::AcordarThread(int64_t codigo, uint8_t valor) {
  std::shared_ptr<TThreadProcessador> t;
  {
    std::lock_guard g(fTravaRegistro);
    for (auto& p : threadsEmExecucao)
      if (p->CodigoComando == codigo) {
        t = p;
        break;
      }
  }
  if (!t) return false;
  t->ValorAcordar = valor;
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (t->Suspended()) {
      t->Resume();
      return true;
    }
  }
  t->Terminate();
  return false;
}

bool TDMControleDispositivo::ReiniciarTimeOutComando(int64_t codigo, int32_t codigoDispositivo) {
  // Every unit message passes here, from every processing thread: with no command running (the
  // usual case) the registry's lock is not taken at all.
  if (fQtdeRegistradas.load(std::memory_order_relaxed) == 0) return false;
  std::lock_guard g(fTravaRegistro);
  for (auto& t : threadsEmExecucao) {
    if (t->Terminated() || t->PrazoTimeOut == 0 || t->CancelarAcumular || t->CodigoComando != codigo) continue;
    if (codigoDispositivo != 0 && (t->CodigoDispositivo != codigoDispositivo || t->IdentificadorComando != "220"))
      continue;
    t->ReiniciarTimeOut();
    return true;
  }
  return false;
}

std::shared_ptr<TThreadProcessador> TDMControleDispositivo::ExisteComando(int64_t codigo, const std::string& serie) {
  std::lock_guard g(fTravaRegistro);
  std::shared_ptr<TThreadProcessador> r;
  for (auto& t : threadsEmExecucao) {
    if (t->Terminated() || t->NumeroSerie != serie || t->CodigoComando != codigo) continue;
    if (t->CancelarAcumular) break;
    r = t;
    t->ReiniciarTimeOut();
    if (t->IdentificadorComando == "245") break;
  }
  return r;
}

std::shared_ptr<TThreadProcessador> TDMControleDispositivo::ExisteComandoAlarme(const std::string& serie) {
  std::lock_guard g(fTravaRegistro);
  for (auto& t : threadsEmExecucao)
    if (!t->Terminated() && t->NumeroSerie == serie &&
        (t->IdentificadorComando == "245" || t->IdentificadorComando == "246" || t->IdentificadorComando == "247")) {
      t->ReiniciarTimeOut();
      return t;
    }
  return nullptr;
}

std::shared_ptr<TThreadProcessador> TDMControleDispositivo::ComandoAlarmeOuNovo(
    const std::string& serie, const std::function<std::shared_ptr<TThreadProcessador>()>& criar) {
  std::lock_guard g(fTravaRegistro);
  if (auto t = ExisteComandoAlarme(serie)) return t;
  return criar();
}

bool TDMControleDispositivo::ExisteThreadExecutando(const std::string& serie, int64_t& codigo) {
  std::lock_guard g(fTravaRegistro);
  const double agora = Agora();
  for (auto& t : threadsEmExecucao)
    if (!t->Terminated() && t->PrazoTimeOut > agora && t->NumeroSerie == serie && !t->Suspended()) {
      codigo = t->CodigoComando;
      Logger->Adicionar(fmt::format("* * * [{}] Thread Em Execução => IdentificadorComando[{}]; CodigoComando[{}]",
                                    serie, t->IdentificadorComando, t->CodigoComando),
                        false);
      return true;
    }
  codigo = -1;
  return false;
}

namespace {
// A packet kept in a command thread's buffer is handed on only with the whole download: the
// message that brought it (the one whose work runs on this thread, its handler or its
// processing lane) stays unacknowledged with the thread until then, so a program killed in
// between has the broker deliver it again.
void ReterMensagemDoPacote(TThreadProcessador& t) {
  if (const TEscopoEnvio* e = TEscopoEnvio::Atual(); e && e->Conclusao()) t.ReterConclusao(e->Conclusao());
}
}  // namespace

bool TDMControleDispositivo::AcumularBaixaHistorico(int64_t codigo, TThreadProcessador& t, const std::string& serie,
                                                    const std::string& pacote, int32_t total, int32_t atual) {
  try {
    t.ReiniciarTimeOut();
    if (atual > 1)
      for (int i = 0; i < 6 && t.PacoteTotal < atual; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(75));
    bool guardado = false;
    bool retomar = false;
    {
      std::lock_guard g(fTravaRegistro);
      if (atual == 1) {
        t.NumeroSerie = serie;
        if (total > t.PacoteTotal) t.PacoteTotal = total;
        // The slots go by the count of the slots themselves: a caller that set PacoteTotal
        // already (the alarm download's internal command) must still get them, or every packet
        // of the download is discarded.
        while (t.Pacotes.GetCount() < total) t.Pacotes.Add();
      }
      if (atual >= 1 && atual <= t.Pacotes.GetCount()) {
        t.PacoteAtual = atual;
        auto* slot = t.Pacotes.GetItems(atual - 1);
        if (slot->Buffer.empty() || slot->PacoteTotal == 0) ++t.PacotesRecebidos;
        slot->Buffer = pacote;
        slot->PacoteAtual = atual;
        slot->PacoteTotal = total;
        t.UltimoPacote = Agora();
        guardado = true;
        retomar = (VerificarReplicado(serie) || t.IdentificadorComando == "246" || t.IdentificadorComando == "247") &&
                  t.PacotesRecebidos == t.PacoteTotal;
      }
    }
    if (guardado) {
      ReterMensagemDoPacote(t);
      Logger->Adicionar(fmt::format("INSERIR Identificador Comando = {} - Codigo Comando Informado = {} - Posição "
                                    "Informada = {} - Codigo Usuario = {}",
                                    t.IdentificadorComando, codigo, atual, t.CodigoUsuario),
                        false);
      if (retomar) {
        Logger->Adicionar("*** RESUME *** Pacote atual = Pacote Total", false);
        t.Resume();
      }
    } else {
      Logger->Adicionar(fmt::format("DESCARTADO Identificador Comando = {} - Codigo Comando Informado = {} - "
                                    "PacotesRecebidos = {} de {} - Posição Informada = {} - Codigo Usuario = {}",
                                    t.IdentificadorComando, codigo, t.PacotesRecebidos.load(), t.PacoteTotal.load(),
                                    atual, t.CodigoUsuario),
                        false);
    }
    return guardado;
  } catch (const std::exception& e) {
    Logger->AdicionarErroCritico(&e, "DMControleDispositivo.AcumularBaixaHistorico", false);
    CancelaAcumular(codigo);
    return false;
  }
}

void TDMControleDispositivo::DesconectarComando(const std::string& serie) {
  try {
    std::lock_guard g(fTravaRegistro);
    for (auto& t : threadsEmExecucao)
      if (!t->Terminated() && !t->Finalizada() && t->NumeroSerie == serie) {
        // The device is gone: a command waiting for the tunnel's answer stops waiting too.
        t->TimeOutExpirado = true;
        t->Terminate();
      }
  } catch (const std::exception& e) {
    Logger->AdicionarErroCritico(&e, "DMControleDispositivo.DesconectarComando", false);
  }
}

std::shared_ptr<TThreadProcessador> TDMControleDispositivo::ExisteComandoTeclado(int64_t codigo,
                                                                                 const std::string& serie) {
  std::string passo = "Travar";
  try {
    std::lock_guard g(fTravaRegistro);
    std::shared_ptr<TThreadProcessador> r;
    passo = "Procurar";
    for (auto& t : threadsEmExecucao) {
      if (t->Terminated() || t->Finalizada() || t->NumeroSerie != serie || t->CodigoComando != codigo) continue;
      if (t->CancelarAcumular) break;
      r = t;
      t->ReiniciarTimeOut();
      if (t->IdentificadorComando == "245") break;
    }
    return r;
  } catch (const std::exception& e) {
    Logger->AdicionarErroCritico(&e, "DMControleDispositivo.ExisteComando." + passo, false);
    CancelaAcumular(codigo);
    return nullptr;
  }
}

std::shared_ptr<TThreadProcessador> TDMControleDispositivo::ExisteComandoMacros(const std::string& serie) {
  try {
    std::lock_guard g(fTravaRegistro);
    std::shared_ptr<TThreadProcessador> r;
    for (auto& t : threadsEmExecucao)
      if (!t->Terminated() && !t->Finalizada() && !t->CancelarAcumular && t->NumeroSerie == serie &&
          (t->IdentificadorComando == "280" || t->IdentificadorComando == "359" || t->IdentificadorComando == "291"))
        r = t;
    if (r) r->ReiniciarTimeOut();
    return r;
  } catch (const std::exception& e) {
    Logger->AdicionarErroCritico(&e, "Erro em DMControleDispositivo.ExisteComando", false);
    return nullptr;
  }
}

std::shared_ptr<TThreadProcessador> TDMControleDispositivo::ExisteComando(const std::string& serie) {
  std::lock_guard g(fTravaRegistro);
  for (auto& t : threadsEmExecucao)
    if (!t->Terminated() && !t->Finalizada() && !t->CancelarAcumular && t->NumeroSerie == serie &&
        t->IdentificadorComando == "244") {
      t->ReiniciarTimeOut();
      return t;
    }
  return nullptr;
}

bool TDMControleDispositivo::AcumularBaixaMacros(TThreadProcessador& t, const std::string& serie, int32_t sq,
                                                 int32_t pcAt, int32_t pcTt, const std::string& dados) {
  try {
    if (t.NumeroSerie != serie) return false;
    t.ReiniciarTimeOut();
    const auto slotsDe = [](int32_t total) { return std::max<int32_t>(1, (std::max<int32_t>(total, 0) + 199) / 200); };
    if (sq > 0) {
      // The first packet sizes the slots: a later one that overtook it waits a little for it.
      for (int i = 0; i < 6; ++i) {
        {
          std::lock_guard g(fTravaRegistro);
          if (t.Pacotes.GetCount() >= sq) break;
        }
        if (i == 0)
          Logger->Adicionar(fmt::format("* * * * TDMControleDispositivo.AcumularBaixaMacros[{}.{}] -> AGUARDA "
                                        "Atual[{}] Informado[{}]",
                                        serie, t.CodigoComando, t.Pacotes.GetCount(), sq),
                            false);
        std::this_thread::sleep_for(std::chrono::milliseconds(75));
      }
    }
    bool guardado = false, liberar = false;
    {
      std::lock_guard g(fTravaRegistro);
      if (sq == 0) {
        const int32_t n = slotsDe(pcTt);
        while (t.Pacotes.GetCount() < n) t.Pacotes.Add();
        t.PacoteTotal = std::max<int32_t>(t.PacoteTotal, t.Pacotes.GetCount());
      }
      if (sq >= 0 && sq < t.Pacotes.GetCount()) {
        auto* slot = t.Pacotes.GetItems(sq);
        if (slot->Buffer.empty() || slot->PacoteTotal == 0) ++t.PacotesRecebidos;
        slot->Sequencial = sq;
        slot->PacoteAtual = pcAt;
        slot->PacoteTotal = pcTt;
        slot->Buffer = dados;
        t.PacoteAtual = sq + 1;
        t.UltimoPacote = Agora();
        guardado = true;
        liberar = VerificarReplicado(serie) && slotsDe(pcTt) == t.PacotesRecebidos;
      }
    }
    if (guardado) ReterMensagemDoPacote(t);
    if (liberar) {
      Logger->Adicionar(fmt::format("TDMControleDispositivo.AcumularBaixaMacros[{}] - Liberando Processamento: "
                                    "[Sequêncial [{}] Pct Atual [{}] Pct Total [{}, {}]]",
                                    serie, sq, pcAt, pcTt, slotsDe(pcTt)),
                        false);
      t.Resume();
    }
    return guardado;
  } catch (const std::exception& e) {
    Logger->AdicionarErroCritico(&e, "Erro em DMControleDispositivo.AcumularBaixaMacros", false);
    return false;
  }
}

std::vector<TPacoteAcumulado> TDMControleDispositivo::CopiarPacotes(const TThreadProcessador& t) {
  std::lock_guard g(fTravaRegistro);
  std::vector<TPacoteAcumulado> r;
  for (int i = 0; i < t.Pacotes.GetCount(); ++i)
    if (const auto* p = t.Pacotes.GetItems(i))
      r.push_back({p->Sequencial, p->PacoteAtual, p->PacoteTotal, p->Buffer});
    else
      r.emplace_back();
  return r;
}

void TDMControleDispositivo::CancelaAcumular(int64_t codigo) {
  std::lock_guard g(fTravaRegistro);
  for (auto& t : threadsEmExecucao)
    if (!t->Terminated() && t->CodigoComando == codigo) {
      Logger->Adicionar(fmt::format("TDMControleDispositivo.CancelaAcumular({}, {})", t->NumeroSerie, codigo), false);
      t->CancelarAcumular = true;
      return;
    }
}

void TDMControleDispositivo::RemoverThreadAlarmes(const std::string& serie) {
  std::lock_guard g(fTravaRegistro);
  for (auto& t : threadsEmExecucao)
    if (!t->Terminated() && t->NumeroSerie == serie &&
        (t->IdentificadorComando == "245" || t->IdentificadorComando == "246"))
      t->Terminate();
}

void TDMControleDispositivo::ProcessarSolicitar(int64_t codigo, const std::string& serie, bool wnr, int to,
                                                int resultado, const std::string& tunel) {
  std::lock_guard g(fTravaRegistro);
  for (auto& t : threadsEmExecucao)
    if (t->NumeroSerie == serie && t->CodigoComando == codigo) {
      t->InformarSolicitar(tunel, resultado, wnr, to);
      return;
    }
}

void TDMControleDispositivo::ProcessarEscrever(int64_t codigo, const std::string& serie, int resultado) {
  Logger->Adicionar(fmt::format("ProcessarEscrever [{}.{}]", serie, codigo), false);
  std::lock_guard g(fTravaRegistro);
  for (auto& t : threadsEmExecucao)
    if (t->NumeroSerie == serie && t->CodigoComando == codigo) {
      t->ReiniciarTimeOut();
      t->InformarEscrever(resultado);
      return;
    }
}

void TDMControleDispositivo::ReceberDadosMensagem(const TDadosMensagem& d) {
  std::lock_guard g(fTravaRegistro);
  for (auto& t : threadsEmExecucao)
    if (t->CodigoComando == d.CodigoComandoDispositivo) {
      std::lock_guard g2(t->TravaDadosMensagem);
      if (!t->DadosMensagem) {
        t->DadosMensagem.emplace();
        t->DadosMensagem->Assign(d);
      }
      return;
    }
}

void TDMControleDispositivo::VerificarTimeOut() {
  try {
    const double agora = Agora();
    std::lock_guard g(fTravaRegistro);
    for (auto& t : threadsEmExecucao) {
      if (t->Terminated()) continue;
      const bool expirou = agora > t->PrazoTimeOut ||
                           (t->IdentificadorDispositivo == "00" && agora > t->UltimoPacote + t->TimeOutComando);
      if (!expirou) continue;
      Logger->Adicionar(
          fmt::format("Finalizando por TimeOut Thread do Comando [{}, {}] - Dispositivo [{}] -> [{}]", t->NumeroSerie,
                      t->CodigoComando, t->IdentificadorDispositivo, t->IdentificadorComando),
          false);
      t->TimeOutExpirado = true;
      t->Terminate();
    }
  } catch (const std::exception& e) {
    Logger->AdicionarErroCritico(&e, "tmrVerificarTimeOut", false);
  }
  RecolherFinalizadas();
  if (tmrVerificarTimeOut)
    Agendar(*tmrVerificarTimeOut, std::chrono::milliseconds(5000), [this] { VerificarTimeOut(); });
}

size_t TDMControleDispositivo::ThreadsRegistradas() {
  std::lock_guard g(fTravaRegistro);
  return threadsEmExecucao.size();
}

void TDMControleDispositivo::DataModuleDestroy() {
  if (finalizando.exchange(true)) return;
  EncerrarNucleo();
}

void TDMControleDispositivo::EncerrarNucleo() {
  Logger->Adicionar("-> Aguardando finalização dos comandos", false);
  for (auto* t :
       {tmrRegistrarServidorMQ.get(), tmrVerificarTimeOut.get(), tmrSincronizarAVL.get(), tmrAtualizarInfo.get()})
    if (t) t->cancel();
  std::vector<std::shared_ptr<TThreadProcessador>> todas;
  {
    std::lock_guard g(fTravaRegistro);
    for (auto& t : threadsEmExecucao) {
      t->TimeOutExpirado = true;
      t->Terminate();
    }
    todas = threadsEmExecucao;
    todas.insert(todas.end(), fFinalizadas.begin(), fFinalizadas.end());
  }
  for (auto& t : todas) t->Join();
  {
    std::lock_guard g(fTravaRegistro);
    threadsEmExecucao.clear();
    fQtdeRegistradas = 0;
    fFinalizadas.clear();
  }
  fGerente->Encerrar();
  listaAVL.reset();
  Logger->Adicionar("<- Aguardando finalização dos comandos", false);
}
