#include "servidores/avl/DataModulePrincipal.h"

#include <fmt/format.h>

#include <asio/post.hpp>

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
  if (id == "245" || id == "246") esperado = 102, ok = codigo == 102 || codigo == 103;
  else if (id == "220") esperado = 8, ok = codigo == 8 || codigo == 24;
  else if (id == "244") esperado = 101, ok = codigo == 101;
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

int64_t LerIDThread(const Json& c) {
  const Json* v = Membro(c, "IDThread");
  if (!v) return 0;
  if (v->is_number()) return v->get<int64_t>();
  long long r = 0;
  if (v->is_string()) plataforma::LerInteiro(v->get<std::string>(), r);
  return r;
}

int32_t LerInt(const Json& c, const char* nome) {
  const Json* v = Membro(c, nome);
  if (!v) return 0;
  if (v->is_number()) return static_cast<int32_t>(v->get<double>());
  long long r = 0;
  if (v->is_string()) plataforma::LerInteiro(v->get<std::string>(), r);
  return static_cast<int32_t>(r);
}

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
  if (v && !v->empty()) UsarStatusComoPeriodicoParaThreadHistorico = *v == "T";
  else {
    UsarStatusComoPeriodicoParaThreadHistorico = false;
    ini.GravarTexto("CONFIGURACAO", "UsarStatusComoPeriodicoParaThreadHistorico", "F");
  }
  ini.GravarInteiro("Configuracao", "TamanhoMinimoBaixaHistorico", TamanhoMinimoBaixaHistorico);
  DesconectarAoFechar = ini.LerBooleano("Configuracao", "DesconectarAoFechar", false, true);
  ini.SalvarSeModificado();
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
  if (tmrProcessarCmd) tmrProcessarCmd->cancel();
  {
    std::lock_guard g(fTravaProcessar);
    finalizando = true;  // no new processing thread from here on
  }
  finalizando = false;
  TDMControleDispositivo::DataModuleDestroy();
  std::lock_guard g(fTravaProcessar);
  processar.reset();
}

void TDMPrincipal::VerificarThreadProcessar() {
  std::lock_guard g(fTravaProcessar);
  if (finalizando) return;
  if (processar && processar->Ativo()) return;
  try {
    processar.reset();
    processar = std::make_unique<TProcessar>(*this);
    processar->Iniciar();
  } catch (const std::exception& e) {
    Logger->AdicionarErroCritico(&e, "Iniciar Thread Processar Comandos", false);
  }
}

void TDMPrincipal::AdicionarInfoTunel(TItemProcessar item) {
  if (auto* l = ListaAVL()) l->AddThreadAtiva();
  {
    std::lock_guard g(fTravaProcessar);
    if (processar && processar->Ativo()) {
      processar->AdicionarInfoTunel(std::move(item));
      if (auto* l = ListaAVL()) l->DelThreadAtiva();
      return;
    }
  }
  if (auto* l = ListaAVL()) l->DelThreadAtiva();
  // No running thread: the message is dropped and a new thread is made within a second.
  if (fOpcoes.Io) {
    if (!tmrProcessarCmd) tmrProcessarCmd = std::make_unique<asio::steady_timer>(*fOpcoes.Io);
    asio::post(*fOpcoes.Io, [this] {
      Agendar(*tmrProcessarCmd, std::chrono::milliseconds(1000), [this] { VerificarThreadProcessar(); });
    });
  }
}

void TDMPrincipal::AcumularTunel(const std::string& serie, const std::string& tunelOrigem, const std::string& info,
                                 int32_t codigoComando, const std::string& m, int32_t periferico) {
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
      t = ExisteComandoAlarme(serie);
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
      const int32_t cod = ProximoCodigoLocal();
      LogProcessar->Adicionar(fmt::format("Criando Thread Alarmes -> CodigoComando = [{}] -> Informação = {}", cod, info),
                              false);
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
    if (atual == 1 && VerificarReplicado(serie) && (codigo == 8 || codigo == 24 || codigo == 101)) {
      ListaNovasPendenciasDispositivos l;
      auto& p = l.Add();
      p.Codigo = codigoComando;
      p.NumeroSerie = serie;
      p.IdentificadorComando = codigo == 101 ? "244" : "220";
      p.IdentificadorTecnologia = "10";
      p.IdentificadorDispositivo = std::to_string(periferico);
      p.TunelOrigem = tunelOrigem;
      ProcessarComando(l, true);
      if (auto n = ExisteComando(codigoComando, serie)) AcumularBaixaHistorico(codigoComando, *n, serie, m, total, atual);
      return;
    }
    LogProcessar->Adicionar(fmt::format("[{}] Não acumulou informação do pacote {} - PacoteAtual [{}] - CodigoComando [{}]",
                                        serie, BytesParaHex(m.substr(0, 2)), atual, codigoComando),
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
  dm->AcumularTunel(LerTx(c, "NumeroSerie"), LerTx(c, "TunelOrigem"), plataforma::Utf8ParaCp1252(LerTx(c, "Informacao")),
                    LerInt(c, "CodigoComando"), plataforma::Utf8ParaCp1252(LerTx(c, "Mensagem")),
                    LerInt(c, "Periferico"));
}

void TProcessarSolicitacoesZoro::InformarPacotesEnviados(const Json& c) {
  DMControleDispositivo()->InformarPacotesEnviados(LerInt(c, "CodigoComando"), LerTx(c, "Pacotes"));
}

void TProcessarSolicitacoesZoro::Processar(const Json& c) {
  auto* dm = static_cast<TDMPrincipal*>(DMControleDispositivo());
  TItemProcessar it;
  it.Sender = Sender();
  it.IDThread = LerIDThread(c);
  it.NumeroSerie = LerTx(c, "NumeroSerieAVL");
  it.TunelOrigem = LerTx(c, "TunelOrigem");
  it.CodigoComando = LerInt(c, "CodigoComando");
  it.Mensagem = plataforma::Utf8ParaCp1252(LerTx(c, "Mensagem"));
  it.Periferico = LerInt(c, "Periferico");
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
                  st == 0 ? "S" : st == 2 ? "E" : st == 3 ? "Q" : st == 4 ? "D" : "F"));
  if (IdentificadorComando == "220" && st != 5) ProcessarRastreamento();
  else if (IdentificadorComando == "244" && st == 0) ProcessarEstatistico();
  else if ((IdentificadorComando == "245" || IdentificadorComando == "246") && st == 0) ProcessarAlarme();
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
  while (!TimeOutExpirado && plataforma::Agora() < limite &&
         (PacoteTotal == 0 || PacotesRecebidos < PacoteTotal) && !CancelarAcumular && Status == 0)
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
      if (versao == 0) stream = buffer;
      else if (versao == 1) stream = buffer.size() > 7 ? buffer.substr(7) : std::string();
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
      dbd::InserirBaixaRastreamento(fDM.Canal(), *lista, idPacote, CodigoComando, NumeroSerie, "00", "10", true, versao);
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
  if (!AguardarPacotes()) {
    Log(fmt::format("[{}.{}] ProcessarEstatistico(Baixa).Falha ao validar pacote", NumeroSerie, CodigoComando));
    return;
  }
  const std::string b = CopiarBuffer();
  if (b.size() < 5) return;
  const int32_t tamanho = BytesParaInteiro(b.substr(2, 2));
  if (tamanho == 0) return;
  const int tipo = static_cast<unsigned char>(b[4]) & 0x7F;
  TContextoDecodificacao ctx;
  ctx.Logger = fDM.Logger.get();
  ctx.RetornaFusoServidor = [this](const std::string& s, int32_t la, int32_t lo, TDateTime d, int t) {
    return fDM.RetornaFusoServidor(s, la, lo, d, t);
  };
  ListaEstatisticosZORO lista;
  int tipoBaixa = 1;
  if (tipo == 1) {
    if (tamanho % 64 != 0) {
      Log(fmt::format("[{}.{}] ProcessarEstatistico - Quebra de pacotes incorreta (64)!", NumeroSerie, CodigoComando));
      return;
    }
    for (int32_t p = 5; p < 5 + tamanho; p += 64) {
      if (static_cast<size_t>(p + 64) > b.size()) { tipoBaixa = 2; break; }
      auto e = ProcessarPontoEstatistico(ctx, NumeroSerie, b.substr(static_cast<size_t>(p) + 1, 63));
      if (!e->Processado) { tipoBaixa = 2; break; }
      lista.Add(std::move(e));
    }
  } else {
    size_t p = 4, soma = 0;
    bool primeiro = true;
    while (p < b.size() && soma < static_cast<size_t>(tamanho)) {
      const int v = static_cast<unsigned char>(b[p]) & 0x7F;
      const size_t len = v == 2 ? 80 : (v >= 3 && v <= 8) ? 96 : 103;
      auto e = ProcessarPontoEstatisticoParcial(ctx, NumeroSerie, b.substr(p, len), v);
      if (!e->Processado) { tipoBaixa = 2; break; }
      lista.Add(std::move(e));
      soma += len;
      p += len;
      if (primeiro && len == 80 && p + 16 < b.size() && static_cast<unsigned char>(b[p + 16]) == 3 &&
          (b.size() - (p + 16)) % 48 == 0) {
        p += 16;
        soma += 16;
      }
      primeiro = false;
    }
  }
  if (lista.GetCount() > 0)
    dbd::InformarDadosEstatisticos(fDM.Canal(), lista, NumeroSerie, "00", "10", tipoBaixa);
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
