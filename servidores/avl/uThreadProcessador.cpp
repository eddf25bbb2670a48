#include "servidores/avl/uThreadProcessador.h"

#include <algorithm>

#include <fmt/format.h>

#include "componentes/Utils/uConexaoStomp.h"
#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/base/datahora.h"
#include "servidores/avl/GPSUtils.h"
#include "servidores/avl/uComandoDispositivo.h"
#include "servidores/avl/uFuncoesDBD.h"

using plataforma::Agora;

namespace {
constexpr double kSegundo = 1.0 / 86400.0;
}  // namespace

TDMDispositivo::TDMDispositivo(TLogLevel nivel) {
  Logger = std::make_unique<TNorvaleLogger>();
  Logger->SetDiretorio("Logs/DemetrixZORO");
  Logger->SetPrefixo("logDMDispositivo_");
  Logger->SetLogLevel(nivel);
  Logger->SetMaximoDias(60);
}

// ---------------------------------------------------------------------------------------------
TThreadProcessador::TThreadProcessador(TDMControleDispositivo& dm, IRegistroComandos& registro)
    : fDM(dm), fRegistro(registro), fPacotes(std::make_shared<TConclusaoMensagem>(TConclusaoMensagem::TConjunto{})) {
  UltimoPacote = Agora() + 90 * kSegundo;
}

TThreadProcessador::~TThreadProcessador() { Join(); }

void TThreadProcessador::Join() {
  if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id()) fThread.join();
}

TDMDispositivo& TThreadProcessador::DM() {
  if (!fDMDispositivo) fDMDispositivo = CriarDMDispositivo();
  return *fDMDispositivo;
}

std::unique_ptr<TDMDispositivo> TThreadProcessador::CriarDMDispositivo() {
  return std::make_unique<TDMDispositivo>(fRegistro.LoggerRegistro()->LogLevel());
}

void TThreadProcessador::Log(const std::string& texto, TLogLevel nivel) const {
  if (auto* l = fRegistro.LoggerRegistro()) l->Adicionar(texto, false, {}, nivel);
}

void TThreadProcessador::Dormir(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void TThreadProcessador::ReiniciarTimeOut() { PrazoTimeOut = Agora() + TimeOutComando; }

void TThreadProcessador::InformarSolicitar(const std::string& tunel, int resultado, bool wnr, int timeOutMin) {
  if (resultado == 1 && PerguntaATodos && EstadoSolicitar == 3) {
    // Every tunnel answers a request made to all of them, and only the unit's own says it holds
    // it: a "not here" must not end the wait for that one while other tunnels may still answer.
    std::lock_guard g(TravaRecusas);
    if (std::find(TuneisQueRecusaram.begin(), TuneisQueRecusaram.end(), tunel) == TuneisQueRecusaram.end())
      TuneisQueRecusaram.push_back(tunel);
    if (TuneisQueRecusaram.size() < std::max<size_t>(1, TuneisEsperados)) {
      if (PrazoRecusa == 0) PrazoRecusa = Agora() + kEsperaOutrosTuneisMs / 86400000.0;
      return;
    }
  }
  ReiniciarTimeOut();
  TunelDestino = tunel;
  TimeOutComando = std::max(TimeOutComando, timeOutMin / 1440.0);
  WeekNumberRollover = wnr;
  EstadoSolicitar = resultado;
}

std::string TThreadProcessador::CopiarBuffer() const {
  std::string r;
  for (int i = 0; i < Pacotes.GetCount(); ++i) {
    const auto* p = Pacotes.GetItems(i);
    if (!p || p->Buffer.empty()) break;
    r += p->Buffer;
  }
  return r;
}

bool TThreadProcessador::JuntarPacotes(std::string& dados) const {
  dados.clear();
  const auto slots = fRegistro.CopiarPacotes(*this);
  bool completo = false;
  for (size_t i = 0; i < slots.size(); ++i) {
    const auto& p = slots[i];
    if (p.Buffer.empty() || p.Sequencial != static_cast<int32_t>(i) ||
        static_cast<int64_t>(p.Buffer.size()) != p.PacoteAtual)
      break;
    dados += p.Buffer;
    if (static_cast<int64_t>(dados.size()) == p.PacoteTotal) completo = true;
  }
  return completo;
}

bool TThreadProcessador::ProcessarPacoteBaixaMacros(std::string& dados) const {
  dados.clear();
  auto slots = fRegistro.CopiarPacotes(*this);
  std::erase_if(slots, [](const auto& p) { return p.Buffer.empty() && p.PacoteTotal == 0; });
  std::stable_sort(slots.begin(), slots.end(),
                   [](const auto& a, const auto& b) { return a.Sequencial < b.Sequencial; });
  Log(fmt::format("TThreadProcessador.ProcessarPacoteBaixaMacros [{}] - Qtde de Itens em Lista de Buffer [{}]",
                  NumeroSerie, slots.size()));
  for (const auto& p : slots) dados += p.Buffer;
  const int32_t total = slots.empty() ? 0 : slots.back().PacoteTotal;
  Log(fmt::format("TThreadProcessador.ProcessarPacoteBaixaMacros [{}] - Tamanho Buffer [{}] Tamanho Informado [{}]",
                  NumeroSerie, dados.size(), total));
  return total == 0 || static_cast<int64_t>(dados.size()) == total;
}

bool TThreadProcessador::TodosPacotesRecebidos() const { return Pacotes.GetCount() == PacotesRecebidos.load(); }

void TThreadProcessador::Iniciar(bool suspenso) {
  fSuspenso = suspenso;
  fThread = std::thread([this] {
    AguardarSuspensao();
    {
      std::shared_ptr<TConclusaoMensagem> pacotes;
      {
        std::lock_guard g(fTravaPacotes);
        pacotes = fPacotes;
      }
      // What the thread sends goes persistent and, with a writer being made, waits for it; what
      // it forwards holds the packets' messages (also those that come while it waits for the
      // rest) until the broker has it, and a send that fails marks them all, so that the broker
      // delivers them again.
      TEscopoEnvio escopo(pacotes, true);
      try {
        Execute();
      } catch (const std::exception& e) {
        Log(fmt::format("ThreadProcessador.Execute[{}, {}] - {}", NumeroSerie, CodigoComando, e.what()), stError);
      }
    }
    {
      std::lock_guard g(fTravaPacotes);
      fPacotes.reset();  // a packet that comes now is let go at once
    }
    fFinalizada = true;
    fRegistro.RemoverThread(this);
  });
}

void TThreadProcessador::Resume() {
  {
    std::lock_guard g(fTravaSusp);
    fSuspenso = false;
  }
  fCvSusp.notify_all();
}

void TThreadProcessador::AguardarSuspensao() {
  std::unique_lock g(fTravaSusp);
  fCvSusp.wait(g, [this] { return !fSuspenso.load(); });
}

void TThreadProcessador::AguardarResposta() {
  while (EstadoSolicitar == 3 && EstadoEscrever == 5 && !TimeOutExpirado) {
    const double recusa = PrazoRecusa;
    if (recusa > 0 && Agora() >= recusa) break;  // no other tunnel holds the unit
    Dormir(100);
  }
  if (EstadoSolicitar == 3) EstadoSolicitar = 1;
  if (EstadoEscrever == 5) EstadoEscrever = 6;
}

void TThreadProcessador::Execute() {
  const std::string cab = fmt::format("ThreadProcessador.Execute[{}, {}]", NumeroSerie, CodigoComando);
  bool pular = false, execucaoAdiada = false;
  try {
    if (fRegistro.VerificarReplicado(NumeroSerie) && CodigoUsuario == 0) {
      bool completo;
      {
        // Looked at and suspended as one step: the last packet's Resume, which may come at any
        // moment (a burst delivered again), then either finds the thread suspended or was seen.
        std::lock_guard g(fTravaSusp);
        completo = PacotesRecebidos == PacoteTotal;
        if (!completo) fSuspenso = true;
      }
      Log(fmt::format("ThreadProcessador.Execute [{}, {}] - Replicado [{}] AND CodigoUsuario [{}] = 0 --> {}",
                      NumeroSerie, CodigoComando, "True", CodigoUsuario, completo ? "Sleep" : "Suspend"));
      if (CodigoComando > 0)
        uFuncoesDBD::AtualizarStatusPendencia(fRegistro.Canal(), CodigoComando, "E", IdentificadorServidor, 0,
                                              NumeroSerie, IdentificadorDispositivo, "10");
      if (completo)
        Dormir(1000);
      else
        AguardarSuspensao();
      Status = 0;
      pular = true;
    } else {
      Log(cab + " - Processar Comando");
      if (Parametros.empty())
        pular = true;
      else {
        Status = 0;
        // Read before the tunnel is asked: a unit no tunnel holds ends the command here, and the
        // application server must hear when to try again, not that it was done.
        TempoReconexao = LerTempoReconexao(Parametros);
        // A shard's server says the command runs only once one of its tunnels holds the unit.
        if (fRegistro.SoUnidadesDoTrecho())
          execucaoAdiada = true;
        else
          uFuncoesDBD::AtualizarStatusPendencia(fRegistro.Canal(), CodigoComando, "E", IdentificadorServidor, 0,
                                                NumeroSerie, IdentificadorDispositivo, "10");
        Log(fmt::format("{} - Solicitar Tunel [{}]", cab, IdentificadorServidor));
      }
    }
  } catch (const std::exception& e) {
    Status = 4;
    pular = true;
    Log(std::string("Erro ao enviar comando para o Tunel: ") + e.what(), stError);
  }
  if (!pular) {
    try {
      if (fRegistro.VerificarReplicado(NumeroSerie)) {
        ProcessarComando();
        Log(fmt::format("{} - FORJANDO Escrever - ({})", cab, BytesParaHex(DadosComando)));
        Dormir(1234);
        Status = 0;
      } else {
        const std::string topico = TunelOrigem == "11" ? "TunelMobileQuorel" : "TunelQuorel";
        TunelDestino = fRegistro.getTunelDispositivo(NumeroSerie);
        const int tipo = IdentificadorComando == "200" ? 0 : IdentificadorComando == "210" ? 1 : 2;
        do {
          if (EstadoSolicitar == 4) Dormir(300);
          EstadoSolicitar = 3;
          EstadoEscrever = 5;
          PerguntaATodos = TunelDestino.empty();
          TuneisEsperados = PerguntaATodos ? fRegistro.TuneisConhecidos() : 0;
          {
            std::lock_guard g(TravaRecusas);
            TuneisQueRecusaram.clear();
          }
          PrazoRecusa = 0;
          ReiniciarTimeOut();
          fRegistro.Canal().SolicitarInformacao(
              TunelDestino, topico, "Solicitar",
              {"NumeroSerie", "CodigoComando", "TipoComando", "IdentificadorServidor"},
              {NumeroSerie, CodigoComando, tipo, IdentificadorServidor});
          AguardarResposta();
        } while (EstadoSolicitar == 4 && !TimeOutExpirado);
        if (fRegistro.SoUnidadesDoTrecho() && EstadoSolicitar == 1) {
          // No tunel of this shard holds the unit (or none answered): the unit belongs to another
          // shard, whose server reports the command's true status, or to none yet, and then the
          // application server sends it again later. A status from here ("X", waiting for the
          // unit to reconnect) would finish the command before the unit's own shard ran it.
          Log(cab + " - Solicitar Tunel - unidade fora deste trecho: nenhum status informado");
          return;
        }
        if (execucaoAdiada)
          uFuncoesDBD::AtualizarStatusPendencia(fRegistro.Canal(), CodigoComando, "E", IdentificadorServidor, 0,
                                                NumeroSerie, IdentificadorDispositivo, "10");
        if (EstadoSolicitar == 1 || EstadoSolicitar == 4) {
          Log(cab + " - Solicitar Tunel - Recusado");
          Status = 4;
        } else if (EstadoSolicitar == 2) {
          Log(cab + " - Solicitar Tunel - Sucesso");
          Status = 0;
        } else if (Terminated()) {
          Log(cab + " - Thread Terminada não executada");
        } else {
          Log(fmt::format("{} - Solicitar Tunel - OK || WeekNumberRollover = {}", cab,
                          WeekNumberRollover ? "true" : "false"));
          ProcessarComando();
          if (fConversaoFalhou) {
            // Nothing is written: an empty command must not go out and count as done.
            Log(cab + " - Comando não enviado: falha na conversão dos parâmetros", stError);
            Status = 4;
          } else {
            Log(cab + " - Enviar Comando Tunel");
            ReiniciarTimeOut();
            const bool regiao = EscritaRegiao();
            EstadoSolicitar = 3;
            EstadoEscrever = 5;
            Log(fmt::format("{} - {} - ({})", cab, regiao ? "EscreverRegiaoDispositivo" : "Escrever",
                            BytesParaHex(DadosComando)));
            fRegistro.Canal().SolicitarInformacao(
                TunelDestino, topico, regiao ? "EscreverRegiaoDispositivo" : "Escrever",
                {"Destinatario", "NumeroSerie", "Mensagem", "CodigoComando"},
                {Destinatario, NumeroSerie, plataforma::Cp1252ParaUtf8(DadosComando), CodigoComando});
            AguardarResposta();
            if (EstadoEscrever != 6)
              Status = static_cast<uint8_t>(EstadoEscrever.load());
            else if (CodigoComando < 1)
              Status = 6;
            else {
              fRegistro.Canal().SolicitarInformacao(TunelDestino, topico, "InformarTimeOutServidor",
                                                    {"NumeroSerie", "CodigoComando"}, {NumeroSerie, CodigoComando});
              // The unit never answered: reported as failed, with the time to try again.
              Status = 4;
            }
          }
        }
      }
    } catch (const std::exception& e) {
      Status = 4;
      Log(fmt::format("TThreadProcessador.Execute[{}] - Codigo = {}, Comando = {}, Erro = {}", NumeroSerie,
                      CodigoComando, BytesParaHex(DadosComando), e.what()),
          stError);
    }
  }
  Log(cab + " - Processar Resposta");
  ProcessarResposta();
}

void TThreadProcessador::ReterConclusao(std::shared_ptr<TConclusaoMensagem> conclusao) {
  if (!conclusao) return;
  std::lock_guard g(fTravaPacotes);
  if (fPacotes) fPacotes->Juntar(std::move(conclusao));
}

bool TThreadProcessador::ComandoDeRegiao(const std::string& id) {
  return id == "PRG" || id == "272" || id == "296" || id == "298" || id == "257";
}

bool TThreadProcessador::EscritaRegiao() const {
  return (Destinatario == 0 || Destinatario == 11) && ComandoDeRegiao(IdentificadorComando);
}

void TThreadProcessador::ProcessarResposta() { AtualizarStatus(2); }

void TThreadProcessador::AtualizarStatus(int tipo) {
  Log(fmt::format("AtualizarStatus[{}, {}]", NumeroSerie, CodigoComando));
  if (Status != 0 && Status != 1) tipo = 4;
  if (CodigoComando <= 0) return;
  std::string st;
  TDateTime to = 0;
  switch (tipo) {
    case 0: st = "P"; break;
    case 1: st = "E"; break;
    case 4:
      st = "X";
      to = TempoReconexao == 0 ? 0 : Agora() + TempoReconexao;
      break;
    default: st = "X"; break;
  }
  Log(fmt::format("AtualizarStatusPendencia[{}, {}] - Status: {}", NumeroSerie, CodigoComando,
                  tipo == 4 ? "Aguardando Reconexao" : st));
  uFuncoesDBD::AtualizarStatusPendencia(fRegistro.Canal(), CodigoComando, st, IdentificadorServidor, to, NumeroSerie,
                                        IdentificadorDispositivo, "10");
  if (st == "X" && IdentificadorComando == "220")
    uFuncoesDBD::NotificarFinalizacaoBHR(fRegistro.Canal(), NumeroSerie, CodigoComando);
}

void TThreadProcessador::ProcessarComando() {
  // The generic parameters (S, B, W, DH, N); a device server with its own additions overrides
  // this (TThreadZORO for the AVL unit). The retry time is read first, so that a command whose
  // parameters cannot be converted still tells the application server when to try again.
  fConversaoFalhou = false;
  TempoReconexao = LerTempoReconexao(Parametros);
  ReiniciarTimeOut();
  try {
    DadosComando = CodificarParametros(Parametros, WeekNumberRollover).Dados;
  } catch (const std::exception& e) {
    fConversaoFalhou = true;
    DadosComando.clear();
    DM().Logger->Adicionar(fmt::format("Erro ao converter a pendencia {} » {}", CodigoComando, e.what()), false, {},
                           stError);
    Log(fmt::format("TThreadProcessador.ProcessarComando.IdentificadorComando={}: {}", IdentificadorComando, e.what()),
        stError);
  }
}
