#include "servidores/avl/DataModulePrincipal.h"

#include <fmt/format.h>

#include <asio/post.hpp>

#include <algorithm>
#include <thread>

#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "componentes/Utils/uTradutorMQ.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/base/texto.h"
#include "plataforma/config/ini.h"
#include "servidores/avl/ControleTrajeto.h"
#include "servidores/avl/GPSUtils.h"
#include "servidores/avl/uComandoDispositivo.h"
#include "servidores/avl/uFuncoesDBD.h"

using namespace DBDispositivos_Intf;
using namespace plataforma::json;
namespace dbd = uFuncoesDBD;

bool VerificarTipoResposta(const std::string& id, int codigo, std::string& texto) {
  int esperado = 255;
  bool ok = false;
  if (id == "245" || id == "246")
    esperado = 102, ok = codigo == 102 || codigo == 103;
  else if (id == "220")
    esperado = 8, ok = codigo == 8 || codigo == 24;
  else if (id == "244")
    esperado = 101, ok = codigo == 101;
  texto = ok ? fmt::format("Resposta do Comando IGUAL ao Tipo Esperado [{}] Chegou [{}]", esperado, codigo)
             : fmt::format("ALERTA : Resposta do Comando DIFERENTE do Tipo Esperado/Procurado [{}/{}]  Chegou [{}]",
                           esperado, id, codigo);
  return ok;
}

namespace {
void LerInformacao(const std::string& info, int32_t& atual, int32_t& total) {
  atual = total = 0;
  auto p = info.find("de");
  if (p == std::string::npos) return;
  long long a = 0, b = 0;
  if (plataforma::LerInteiro(plataforma::Aparar(info.substr(0, p)), a)) atual = static_cast<int32_t>(a);
  if (plataforma::LerInteiro(plataforma::Aparar(info.substr(p + 2)), b)) total = static_cast<int32_t>(b);
}

int64_t LerIDThread(const Json& c) { return plataforma::json::LerInteiroOuTexto(c, "IDThread"); }

int32_t LerInt(const Json& c, const char* nome) {
  return static_cast<int32_t>(plataforma::json::LerInteiroOuTexto(c, nome));
}

// A command key: the application server's BIGINT.
int64_t LerChave(const Json& c, const char* nome) { return plataforma::json::LerInteiroOuTexto(c, nome); }

std::string LerTx(const Json& c, const char* nome) {
  const Json* v = Membro(c, nome);
  if (!v || v->is_null()) return {};
  if (v->is_string()) return v->get<std::string>();
  return v->dump();
}
}  // namespace

// --- TDMPrincipal ------------------------------------------------------------------------------
TDMPrincipal::TDMPrincipal(TOpcoesDM opcoes) : TDMControleDispositivo(std::move(opcoes)) {
  Logger->SetDiretorio("Logs/Quorel/ZORO");
  Logger->SetPrefixo("logDMControleDispositivo");
  Logger->SetLogLevel(stDebug);
  LogOV = std::make_unique<TNorvaleLogger>();
  LogOV->SetDiretorio("Logs/Quorel/ZORO");
  LogOV->SetPrefixo("logOV_");
  LogOV->SetMaximoDias(60);
  LogOV->SetMultiThread(true);
  // Made here, on the main thread: handler threads only ever post to it.
  if (fOpcoes.Io) tmrProcessarCmd = std::make_unique<asio::steady_timer>(*fOpcoes.Io);
}

TDMPrincipal::~TDMPrincipal() { DataModuleDestroy(); }

void TDMPrincipal::DataModuleCreate() {
  TDMControleDispositivo::DataModuleCreate();
  auto& ini = *fIni;
  replicado = ini.LerBooleano("Configuracao", "Replicado", false, true);
  LogOV->SetLogLevel(Logger->LogLevel());
  OlhoVivoHabilitado = ini.LerBooleano("OlhoVivo", "Habilitado", false, true);
  UsarSincronizacaoHistoricoPeriodico = true;
  PortaOlhoVivo = static_cast<int>(ini.LerInteiro("Configuracao", "PortaOlhoVivo", 15000, true));
  HostOlhoVivo = ini.LerTexto("Configuracao", "HostOlhoVivo", "127.0.0.1", true);
  auto v = ini.Valor("CONFIGURACAO", "UsarStatusComoPeriodicoParaThreadHistorico");
  if (v && !v->empty())
    UsarStatusComoPeriodicoParaThreadHistorico = *v == "T";
  else {
    UsarStatusComoPeriodicoParaThreadHistorico = false;
    ini.GravarTexto("CONFIGURACAO", "UsarStatusComoPeriodicoParaThreadHistorico", "F");
  }
  ini.GravarInteiro("Configuracao", "TamanhoMinimoBaixaHistorico", TamanhoMinimoBaixaHistorico);
  DesconectarAoFechar = ini.LerBooleano("Configuracao", "DesconectarAoFechar", false, true);
  // 0 (the default written back): one processing thread per core of the machine it runs on.
  long long threads = ini.LerInteiro("Configuracao", "ThreadsProcessar", 0, true);
  if (threads < 1) threads = std::max(1u, std::thread::hardware_concurrency());
  NumeroThreadsProcessar = static_cast<int>(std::min<long long>(threads, 256));
  ini.SalvarSeModificado();
  fRaias.clear();
  for (int i = 0; i < NumeroThreadsProcessar; ++i) fRaias.push_back(std::make_unique<TRaiaProcessar>());
}

void TDMPrincipal::DataModuleDestroy() {
  if (finalizando) return;
  if (DesconectarAoFechar) {
    try {
      dbd::DesconectarTodosVeiculos(Canal(), "00", "10");
    } catch (const std::exception& e) {
      Logger->AdicionarErroCritico(&e, "DMPrincipal.RemoverAVLConectado", false);
    }
  }
  if (finalizando.exchange(true)) return;  // no processing thread is made from here on
  {
    std::lock_guard g(fEstadoTmrProcessar->trava);
    fEstadoTmrProcessar->vivo = false;
    if (tmrProcessarCmd) tmrProcessarCmd->cancel();
  }
  EncerrarProcessamento();
  EncerrarNucleo();
  // The reader has gone: what still waits in the lanes was never worked, and comes again.
  size_t descartados = 0;
  for (auto& r : fRaias) descartados += r->fila->Descartar();
  if (descartados > 0)
    Logger->Adicionar(fmt::format("{} mensagens não processadas ficam para nova entrega do ActiveMQ", descartados),
                      false, {}, stError);
  std::lock_guard g(fTravaOV);
  fOV.reset();
}

void TDMPrincipal::EncerrarProcessamento() {
  std::vector<std::unique_ptr<TProcessar>> todas;
  for (auto& r : fRaias) {
    std::lock_guard g(r->trava);
    if (r->processar) todas.push_back(std::move(r->processar));
  }
  {
    std::lock_guard g(fTravaProcessar);
    for (auto& t : fAposentadas) todas.push_back(std::move(t));
    fAposentadas.clear();
  }
  for (auto& t : todas) t->Terminate();
  // Joined outside every lock the handlers take; each stops after the item in hand.
  for (auto& t : todas) t->Parar();
  todas.clear();
}

size_t TDMPrincipal::RaiaProcessar(const std::string& serie) const {
  return fRaias.empty() ? 0 : std::hash<std::string>{}(serie) % fRaias.size();
}

TProcessar* TDMPrincipal::ThreadProcessar(size_t raia) {
  if (raia >= fRaias.size()) return nullptr;
  std::lock_guard g(fRaias[raia]->trava);
  return fRaias[raia]->processar.get();
}

size_t TDMPrincipal::ThreadsProcessarAposentadas() {
  std::lock_guard g(fTravaProcessar);
  return fAposentadas.size();
}

TProcessarOV& TDMPrincipal::OlhoVivo() {
  std::lock_guard g(fTravaOV);
  if (!fOV) fOV = std::make_unique<TProcessarOV>(HostOlhoVivo, PortaOlhoVivo, LogOV.get());
  return *fOV;
}

void TDMPrincipal::RecolherAposentadas() {
  std::vector<std::unique_ptr<TProcessar>> prontas;
  {
    std::lock_guard g(fTravaProcessar);
    auto it =
        std::stable_partition(fAposentadas.begin(), fAposentadas.end(), [](const auto& t) { return !t->Finalizada(); });
    prontas.assign(std::make_move_iterator(it), std::make_move_iterator(fAposentadas.end()));
    fAposentadas.erase(it, fAposentadas.end());
  }
  prontas.clear();  // each has returned: joining does not wait
}

void TDMPrincipal::VerificarThreadProcessar() {
  RecolherAposentadas();
  for (auto& r : fRaias) {
    std::unique_ptr<TProcessar> velha;
    {
      std::lock_guard g(r->trava);
      if (finalizando) return;
      if (r->processar && r->processar->Ativo()) continue;
      velha = std::move(r->processar);
      if (velha) {
        // Replaced, not waited for: it may be stuck in its batch. Its batch comes again through
        // the broker; what waits in the queue goes to the new thread.
        velha->Terminate();
        velha->AbandonarLote();
      }
      try {
        auto nova = CriarThreadProcessar(r->fila);
        nova->Iniciar();
        r->processar = std::move(nova);
      } catch (const std::exception& e) {
        Logger->AdicionarErroCritico(&e, "Iniciar Thread Processar Comandos", false);
        HabilitarTmrProcessarCmd();
      }
    }
    if (velha) {
      std::lock_guard g(fTravaProcessar);
      fAposentadas.push_back(std::move(velha));
    }
  }
}

void TDMPrincipal::HabilitarTmrProcessarCmd() {
  if (!tmrProcessarCmd || fTmrProcessarHabilitado.exchange(true)) return;
  asio::post(*fOpcoes.Io, [this, estado = fEstadoTmrProcessar] {
    std::lock_guard g(estado->trava);
    if (!estado->vivo) return;
    tmrProcessarCmd->expires_after(std::chrono::milliseconds(1000));
    tmrProcessarCmd->async_wait([this, estado](const std::error_code& ec) {
      if (ec) return;
      std::lock_guard g(estado->trava);
      if (!estado->vivo) return;
      fTmrProcessarHabilitado = false;  // the tick disables the timer
      try {
        VerificarThreadProcessar();
      } catch (const std::exception& e) {
        Logger->AdicionarErroCritico(&e, "Iniciar Thread Processar Comandos", false);
      }
    });
  });
}

void TDMPrincipal::AdicionarInfoTunel(TItemProcessar item) {
  if (fRaias.empty()) {  // before the start: nothing can work it, so it must come again
    if (item.Conclusao) item.Conclusao->MarcarFalha();
    return;
  }
  auto* lista = ListaAVL();
  if (lista) lista->AddThreadAtiva();
  auto& r = *fRaias[RaiaProcessar(item.NumeroSerie)];
  bool ativo;
  {
    std::lock_guard g(r.trava);
    ativo = r.processar && r.processar->Ativo();
  }
  // Queued in every case: without a working thread it waits for the next one.
  r.fila->Adicionar(std::move(item));
  if (lista) lista->DelThreadAtiva();
  if (!ativo) HabilitarTmrProcessarCmd();
}

void TDMPrincipal::AcumularTunel(const std::string& serie, const std::string& tunelOrigem, const std::string& info,
                                 int64_t codigoComando, const std::string& m, int32_t periferico,
                                 bool pacoteDoDespachante) {
  const std::string pre = fmt::format("Acumular[{}, {}]", serie, codigoComando);
  try {
    LogProcessar->Adicionar(pre + " Comando: " + BytesParaHex(m), false);
    int32_t atual, total;
    LerInformacao(info, atual, total);
    const int codigo = m.size() > 1 ? static_cast<unsigned char>(m[1]) : 0;
    const bool alarme = codigo == 102 || codigo == 103;
    std::shared_ptr<TThreadProcessador> t;
    for (int tentativa = 0; tentativa < 15 && !t; ++tentativa) {
      if (tentativa > 0) {
        if (atual == 1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      // A download packet from the dispatcher belongs to the unit's history or statistics
      // command: a running alarm download is not its command (and must not be cancelled by it).
      if (!pacoteDoDespachante) t = ExisteComandoAlarme(serie);
      if (!t && !(atual == 1 && alarme)) t = ExisteComando(codigoComando, serie);
      if (t && atual == 1) {
        std::string texto;
        if (!VerificarTipoResposta(t->IdentificadorComando, codigo, texto)) {
          Logger->Adicionar(texto, false, {}, stError);
          CancelaAcumular(t->CodigoComando);
        }
      }
    }
    if (t) {
      if (t->CancelarAcumular) return;
      AcumularBaixaHistorico(t->CodigoComando, *t, serie, m, total, atual);
      if (codigoComando > 0 && t->CodigoUsuario != 0 && t->CodigoUsuario != 100)
        Canal().SolicitarInformacao("", "DBClient", "Acumular", {"CodigoComandosDispositivos", "Informacao"},
                                    {codigoComando, info});
      return;
    }
    if (atual == 1 && alarme) {
      const int64_t cod = ProximoCodigoLocal();
      LogProcessar->Adicionar(
          fmt::format("Criando Thread Alarmes -> CodigoComando = [{}] -> Informação = {}", cod, info), false);
      ListaNovasPendenciasDispositivos l;
      auto& p = l.Add();
      p.Codigo = cod;
      p.NumeroSerie = serie;
      p.IdentificadorComando = "246";
      p.IdentificadorTecnologia = "10";
      p.IdentificadorDispositivo = std::to_string(periferico);
      p.TunelOrigem = tunelOrigem;
      ProcessarComando(l, false);
      if (auto n = ExisteComando(cod, serie)) {
        n->PacoteTotal = total;
        AcumularBaixaHistorico(cod, *n, serie, m, total, atual);
      }
      return;
    }
    // The dispatcher's packets make a local download command only for the unit itself
    // (component 1), as its rule says.
    if (atual == 1 && VerificarReplicado(serie) && (codigo == 8 || codigo == 24 || codigo == 101) &&
        (!pacoteDoDespachante || periferico == 1)) {
      ListaNovasPendenciasDispositivos l;
      auto& p = l.Add();
      p.Codigo = codigoComando;
      p.NumeroSerie = serie;
      p.IdentificadorComando = codigo == 101 ? "244" : "220";
      p.IdentificadorTecnologia = "10";
      p.IdentificadorDispositivo = std::to_string(periferico);
      p.TunelOrigem = tunelOrigem;
      ProcessarComando(l, true);
      if (auto n = ExisteComando(codigoComando, serie))
        AcumularBaixaHistorico(codigoComando, *n, serie, m, total, atual);
      return;
    }
    LogProcessar->Adicionar(
        fmt::format("[{}] Não acumulou informação do pacote {} - PacoteAtual [{}] - CodigoComando [{}]", serie,
                    BytesParaHex(m.substr(0, 2)), atual, codigoComando),
        false, {}, stError);
  } catch (const std::exception& e) {
    LogProcessar->AdicionarErroCritico(&e, pre, false);
    CancelaAcumular(codigoComando);
  }
}

// --- Handler -----------------------------------------------------------------------------------
void TProcessarSolicitacoesZoro::ProcessarRespostaComando() {
  auto* dm = static_cast<TDMPrincipal*>(DMControleDispositivo());
  if (!dm) return;
  if (FuncaoAtual("ListaNumeroSerieAVL")) {
    Json c = Corpo();
    if (auto l = JsonToObjetoRO<ListaAVLBD>(Membro(c, "Mensagem"))) dm->ReceberListaAVLBD(*l);
  } else if (FuncaoAtual("SolicitarTunelDestino")) {
    Json c = Corpo();
    const std::string serie = LerTx(c, "NumeroSerie");
    Canal().SolicitarInformacao(Sender(), TopicoOrigem(), "SolicitarTunelDestino", {"NumeroSerie", "TopicoTunel"},
                                {serie, dm->TunelDestino(serie)});
  } else {
    TProcessarSolicitacoesPeriferico::ProcessarRespostaComando();
  }
}

void TProcessarSolicitacoesZoro::Acumular(const Json& c) {
  auto* dm = static_cast<TDMPrincipal*>(DMControleDispositivo());
  dm->AcumularTunel(LerTx(c, "NumeroSerie"), LerTx(c, "TunelOrigem"),
                    plataforma::Utf8ParaCp1252(LerTx(c, "Informacao")), LerChave(c, "CodigoComando"),
                    plataforma::Utf8ParaCp1252(LerTx(c, "Mensagem")), LerInt(c, "Periferico"));
}

void TProcessarSolicitacoesZoro::InformarPacotesEnviados(const Json& c) {
  DMControleDispositivo()->InformarPacotesEnviados(LerChave(c, "CodigoComando"), LerTx(c, "Pacotes"));
}

void TProcessarSolicitacoesZoro::Processar(const Json& c) {
  auto* dm = static_cast<TDMPrincipal*>(DMControleDispositivo());
  TItemProcessar it;
  it.Sender = Sender();
  it.IDThread = LerIDThread(c);
  it.NumeroSerie = LerTx(c, "NumeroSerieAVL");
  it.TunelOrigem = LerTx(c, "TunelOrigem");
  it.CodigoComando = LerChave(c, "CodigoComando");
  it.Mensagem = plataforma::Utf8ParaCp1252(LerTx(c, "Mensagem"));
  it.Periferico = LerInt(c, "Periferico");
  // The message is acknowledged once the processing thread has worked it and the broker has
  // what it forwarded.
  it.Conclusao = TokenConclusao();
  dm->AdicionarInfoTunel(std::move(it));
}

// --- TThreadZORO ---------------------------------------------------------------------------------
void TThreadZORO::ProcessarComando() {
  fConversaoFalhou = false;
  try {
    auto buscar = [this]() -> std::optional<TDadosMensagemComando> {
      {
        std::lock_guard g(TravaDadosMensagem);
        DadosMensagem.reset();
      }
      dbd::getDadosMensagem(fDM.Canal(), CodigoComando);
      const double prazo = plataforma::Agora() + fDM.timeOutDB;
      while (plataforma::Agora() < prazo && !Terminated()) {
        {
          std::lock_guard g(TravaDadosMensagem);
          if (DadosMensagem) return TDadosMensagemComando{DadosMensagem->Dados, DadosMensagem->OffSet};
        }
        Dormir(100);
      }
      DM().Logger->Adicionar("TThreadZORO.TransmitirRastreamento.Timeout na resposta da consulta de MensagemDados",
                             false);
      return std::nullopt;
    };
    TipoBaixa = IdentificadorComando == "245";
    TempoReconexao = LerTempoReconexao(Parametros);  // known even when the encoding fails
    auto r = CodificarComandoZORO(IdentificadorComando, Parametros, InformacaoAdicional, WeekNumberRollover, buscar);
    DadosComando = r.Dados;
    TempoReconexao = r.TempoReconexao;
    ReiniciarTimeOut();
  } catch (const std::exception& e) {
    // The parameters could not be converted: nothing is sent and the command is reported as
    // failed, not as done.
    fConversaoFalhou = true;
    DadosComando.clear();
    DM().Logger->Adicionar(fmt::format("Erro ao converter a pendencia {} » {}", CodigoComando, e.what()), false, {},
                           stError);
    Log("TThreadZORO.ProcessarComando.IdentificadorComando=" + IdentificadorComando + ": " + e.what(), stError);
  }
}

bool TThreadZORO::AguardarPacotes() {
  for (int i = 0; i < 4 && PacoteAtual != PacoteTotal; ++i) Dormir(500);
  return PacoteTotal > 0 && TodosPacotesRecebidos();
}

void TThreadZORO::ProcessarResposta() {
  for (int i = 0; i < 5 && fDM.naoRepassar; ++i) {
    Log("Aguardando para processar e repassar para DBD");
    ReiniciarTimeOut();
    Dormir(100);
  }
  const uint8_t st = Status;
  Log(fmt::format("TThreadZORO.ProcessarResposta[{}, {}] - ({}) = {}", NumeroSerie, CodigoComando,
                  BytesParaHex(DadosComando.substr(0, 2)),
                  st == 0   ? "S"
                  : st == 2 ? "E"
                  : st == 3 ? "Q"
                  : st == 4 ? "D"
                            : "F"));
  if (IdentificadorComando == "220" && st != 5)
    ProcessarRastreamento();
  else if (IdentificadorComando == "244" && st == 0)
    ProcessarEstatistico();
  else if ((IdentificadorComando == "245" || IdentificadorComando == "246") && st == 0)
    ProcessarAlarme();
  TThreadProcessador::ProcessarResposta();
}

void TThreadZORO::ProcessarRastreamento() {
  if (CancelarAcumular) {
    Log(fmt::format("[{}] Cancelar Acumular em ProcessarRastreamento : {}", NumeroSerie, CodigoComando));
    Status = 1;
    return;
  }
  // The unit's answer packets come after the write: wait for them (the deadline keeps moving
  // while packets arrive; the sweep ends the wait otherwise).
  const double limite = plataforma::Agora() + TimeOutComando;
  while (!TimeOutExpirado && plataforma::Agora() < limite && (PacoteTotal == 0 || PacotesRecebidos < PacoteTotal) &&
         !CancelarAcumular && Status == 0)
    Dormir(100);
  try {
    ReiniciarTimeOut();
    std::string buffer = CopiarBuffer();
    Log(fmt::format("[{}.{}] ProcessarRastreamento: Buffer:{:03d} Total Pacotes:{:03d}", NumeroSerie, CodigoComando,
                    PacotesRecebidos.load(), PacoteTotal.load()));
    if (buffer.empty()) {
      Log(fmt::format("[{}.{}] ProcessarRastreamento: Não processados", NumeroSerie, CodigoComando));
      if (Status == 0) Status = 1;  // a failed write keeps its failure
      return;
    }
    int versao = 0;
    int32_t idPacote = 0;
    std::string stream;
    if (buffer.size() > 1 && static_cast<unsigned char>(buffer[1]) == 24) {
      versao = buffer.size() > 2 ? static_cast<unsigned char>(buffer[2]) : -1;
      idPacote = buffer.size() > 4 ? BytesParaInteiro(buffer.substr(3, 2)) : 0;
      if (versao == 0)
        stream = buffer;
      else if (versao == 1)
        stream = buffer.size() > 7 ? buffer.substr(7) : std::string();
      else {
        Log(fmt::format("TThreadZORO.ProcessarRastreamento. Stream não incializado! Versão [{}]", versao));
        return;
      }
    } else {
      stream = buffer.size() > 4 ? buffer.substr(4) : std::string();
    }
    TContextoDecodificacao ctx;
    ctx.Logger = fDM.Logger.get();
    ctx.RetornaFusoServidor = [this](const std::string& s, int32_t la, int32_t lo, TDateTime d, int t) {
      return fDM.RetornaFusoServidor(s, la, lo, d, t);
    };
    TTrajetoGPS trajeto(ctx, NumeroSerie);
    trajeto.Decodificar(stream);
    GravarRastreamento(trajeto, PacotesRecebidos == PacoteTotal ? idPacote : 99999, versao);
  } catch (const std::exception& e) {
    Log(fmt::format("ProcessarRastreamento [{}]: {}", NumeroSerie, e.what()), stError);
    Status = 1;
  }
}

void TThreadZORO::GravarRastreamento(TTrajetoGPS& trajeto, int32_t idPacote, int versao) {
  DM().Logger->Adicionar(fmt::format("GravarRastreamento({}, {})", NumeroSerie, idPacote), false);
  try {
    if (trajeto.UltimoIndice() < 0) {
      ListaPontosBaixaHistorico vazia;
      dbd::InserirBaixaRastreamento(fDM.Canal(), vazia, versao == 0 ? 127 : idPacote, CodigoComando, NumeroSerie, "00",
                                    "10", true, versao);
      return;
    }
    auto lista = trajeto.getListaBaixaRastreamento();
    if (idPacote == 99999 && lista->GetCount() > 0) lista->Delete(lista->GetCount() - 1);
    if (lista->GetCount() == 0) {
      Log(fmt::format("[{}] Não possui histórico para ser enviado", NumeroSerie));
      return;
    }
    Log(fmt::format("[{}] Total Pontos de Rastreamento Processados: {}", NumeroSerie, lista->GetCount()));
    if (versao == 0)
      dbd::InserirBaixaRastreamento(fDM.Canal(), *lista, idPacote == 99999 ? 99999 : 127, CodigoComando, NumeroSerie,
                                    "00", "10", true, versao);
    else if (versao == 1)
      dbd::InserirBaixaRastreamento(fDM.Canal(), *lista, idPacote, CodigoComando, NumeroSerie, "00", "10", true,
                                    versao);
  } catch (const std::exception& e) {
    Log(fmt::format("[{}] Erro no modo de gravação de baixa de rastreamento: {}", NumeroSerie, e.what()), stError);
    Status = 1;
  }
}

void TThreadZORO::ProcessarEstatistico() {
  if (CancelarAcumular) {
    Log(fmt::format("ProcessarEstatistico[{}] - Cancelar Acumular Estatistico: {}", NumeroSerie, CodigoComando));
    Status = 1;
    return;
  }
  ReiniciarTimeOut();
  const std::string cab = fmt::format("[{}.{}] ProcessarEstatistico(Baixa).", NumeroSerie, CodigoComando);
  if (!AguardarPacotes()) {
    Log(cab + "Falha ao validar pacote");
    return;
  }
  TContextoDecodificacao ctx;
  ctx.Logger = fDM.Logger.get();
  ctx.RetornaFusoServidor = [this](const std::string& s, int32_t la, int32_t lo, TDateTime d, int t) {
    return fDM.RetornaFusoServidor(s, la, lo, d, t);
  };
  auto baixa =
      DecodificarBaixaEstatistico(ctx, NumeroSerie, CopiarBuffer(), [&](const std::string& t) { Log(cab + t); });
  if (baixa.Lista->GetCount() > 0)
    dbd::InformarDadosEstatisticos(fDM.Canal(), *baixa.Lista, NumeroSerie, "00", "10", baixa.TipoBaixa);
}

void TThreadZORO::ProcessarAlarme() {
  if (CancelarAcumular) {
    Log(fmt::format("ProcessarAlarme[{}] - Cancelar Acumular Alarme: {}", NumeroSerie, CodigoComando));
    Status = 1;
    return;
  }
  ReiniciarTimeOut();
  if (!AguardarPacotes()) return;
  TContextoDecodificacao ctx;
  ctx.Logger = fDM.Logger.get();
  ctx.RetornaFusoServidor = [this](const std::string& s, int32_t la, int32_t lo, TDateTime d, int t) {
    return fDM.RetornaFusoServidor(s, la, lo, d, t);
  };
  auto l = ProcessarAlarmeV2(ctx, NumeroSerie, CopiarBuffer());
  if (l->GetCount() > 0) dbd::InserirBaixaAlarmes(fDM.Canal(), NumeroSerie, "10", "00", *l, "", TipoBaixa);
}
