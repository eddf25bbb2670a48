#include "componentes/Utils/uLeitorStomp.h"

#include <algorithm>
#include <asio/post.hpp>
#include <fmt/format.h>
#include <fmt/printf.h>

#include "componentes/Utils/uConexaoStomp.h"
#include "componentes/Utils/uLacoPrincipal.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/texto.h"
#include "plataforma/stomp/cliente_stomp.h"

using namespace std::chrono_literals;
using plataforma::stomp::ClienteStomp;
using plataforma::stomp::Quadro;
using Relogio = std::chrono::steady_clock;

// ---------------------------------------------------------------------------------------------
// TRegistroRespostas

TRegistroRespostas::TRegistroRespostas() = default;

void TRegistroRespostas::LogSemaforo(const char* seta, const char* nome) {
  TNorvaleLogger* log = fLog.load();
  if (NivelRegistrado(log, stWarning)) log->AdicionarFmt("%s %s <SEMAFORO>", false, stWarning, seta, nome);
}

namespace {
struct Entrar {
  TNorvaleSemaphore& s;
  explicit Entrar(TNorvaleSemaphore& sem) : s(sem) { s.Enter(); }
  ~Entrar() { s.Leave(); }
};
}  // namespace

void TRegistroRespostas::AssociaThreadAguardaResposta(const std::string& guid,
                                                      std::weak_ptr<TdmProcessarSolicitacoes> objeto) {
  LogSemaforo("->", "AssociaThreadAguardaResposta");
  {
    Entrar e(smListaThreadAguardaReposta);
    fListaThreadAguardaResposta.emplace(guid, std::move(objeto));  // the first registration stays
  }
  LogSemaforo("<-", "AssociaThreadAguardaResposta");
}

void TRegistroRespostas::DesassociaThreadAguardaResposta(const std::string& guid) {
  LogSemaforo("->", "DesassociaThreadAguardaResposta");
  {
    Entrar e(smListaThreadAguardaReposta);
    fListaThreadAguardaResposta.erase(guid);
  }
  LogSemaforo("<-", "DesassociaThreadAguardaResposta");
}

void TRegistroRespostas::InformarThreadAguardaResposta(const std::string& guid,
                                                       const contrato::TROComplexType* resposta) {
  LogSemaforo("->", "InformarThreadAguardaResposta");
  {
    Entrar e(smListaThreadAguardaReposta);
    auto it = fListaThreadAguardaResposta.find(guid);
    if (it != fListaThreadAguardaResposta.end()) {
      // Locked for the call: the waiting object cannot be destroyed while it takes the reply.
      if (auto objeto = it->second.lock()) objeto->Entregar(resposta);
      fListaThreadAguardaResposta.erase(it);
    }
  }
  LogSemaforo("<-", "InformarThreadAguardaResposta");
}

size_t TRegistroRespostas::Tamanho() {
  Entrar e(smListaThreadAguardaReposta);
  return fListaThreadAguardaResposta.size();
}

void TRegistroRespostas::Limpar() {
  Entrar e(smListaThreadAguardaReposta);
  fListaThreadAguardaResposta.clear();
}

TOperacoesRegistro TRegistroRespostas::Operacoes() {
  auto eu = shared_from_this();
  return TOperacoesRegistro{
      [eu](const std::string& guid, std::weak_ptr<TdmProcessarSolicitacoes> o) {
        eu->AssociaThreadAguardaResposta(guid, std::move(o));
      },
      [eu](const std::string& guid) { eu->DesassociaThreadAguardaResposta(guid); },
      [eu](const std::string& guid, const contrato::TROComplexType* r) { eu->InformarThreadAguardaResposta(guid, r); }};
}

// ---------------------------------------------------------------------------------------------
// TLeitorStomp

TLeitorStomp::TLeitorStomp(TClasseProcessarSolicitacoes processarSolicitacoes, const std::string& identificador,
                           const std::string& aplicacao, const std::string& ip, int32_t porta, int32_t tempoEspera,
                           TNorvaleLogger* log, TProcedimentoFinalizacao aoTerminar, TAmbienteLeitor ambiente)
    : fPorta(porta), fLog(log), fAmbiente(std::move(ambiente)) {
  std::string passo = "Log";
  try {
    if (fLog) fLog->SetPrefixo(fmt::sprintf("logLeitor%s_", identificador));
    passo = "Info";
    passo = "ProcedimentoFinalizacao";
    if (aoTerminar) FAoTerminarProcedure = std::move(aoTerminar);
    passo = "Configs";
    fReceiver = identificador;
    fAplicacao = aplicacao;
    fTopico = "/topic/norvale." + aplicacao;
    fIP = ip;
    fTempoEspera = 1200;  // the wait given is applied only through a change of settings
    passo = "fProcessarSolicitacoes";
    fProcessarSolicitacoes = std::move(processarSolicitacoes);
    passo = "fListaThreadAguardaResposta";
    if (!fAmbiente.Registro) fAmbiente.Registro = std::make_shared<TRegistroRespostas>();
    fAmbiente.Registro->DefinirLog(fLog);
    if (!fAmbiente.Conclusao) fAmbiente.Conclusao = std::make_shared<TPortaConclusao>();
    passo = "CriarServico";
    CriarServico();
    passo = "Resume";
    fThread = std::jthread([this](std::stop_token parar) { Execute(std::move(parar)); });
  } catch (...) {
    if (fLog) fLog->Adicionar("CREATE: " + passo, true, {}, stError);
    throw;
  }
}

TLeitorStomp::~TLeitorStomp() {
  if (fThread.joinable()) {
    fThread.request_stop();
    fThread.join();
  }
}

void TLeitorStomp::PedirParada() {
  if (fThread.joinable())
    fThread.request_stop();
  else
    fParadaAntecipada.request_stop();
}

size_t TLeitorStomp::HandlersAtivos() {
  std::lock_guard g(fTravaListas);
  return fListas.size();
}

void TLeitorStomp::AlterarConfiguracao(const TConfigServidoresStomp& config, TLogLevel nivel) {
  {
    std::lock_guard g(fTravaConfig);
    if (AtualizarConexaoStomp(ConfiguracaoAtual, config)) fNovaConfiguracao = true;
  }
  if (fLog && fLog->LogLevel() != nivel) fLog->SetLogLevel(nivel);
}

void TLeitorStomp::ForcarTerminate() {
  if (fLog) fLog->Adicionar("Término forçado pelo Gerenciador de Comunicação", true, {}, stError);
  PedirParada();
}

void TLeitorStomp::CriarServico() {
  if (fParadaAntecipada.stop_requested() || (fThread.joinable() && fThread.get_stop_token().stop_requested())) return;
  std::this_thread::sleep_for(100ms);
  if (fStompReceber && fStompReceber->EstaConectado()) {
    if (fLog) fLog->Adicionar("Não recriado o serviço! - TERMINATE", false, {}, stError);
    PedirParada();
    return;
  }
  std::string ip;
  int32_t porta;
  {
    std::lock_guard g(fTravaConfig);
    ip = fIP;
    porta = fPorta;
  }
  try {
    if (fLog)
      fLog->AdicionarFmt("Tentar conexão com ActiveMQ [%s:%d] - Tópico: %s%s", true, stError, ip, porta, fTopico,
                         fAmbiente.AssinaturaDuravel ? " - Assinatura durável" : "");
    auto cliente = std::make_unique<ClienteStomp>();
    if (fAmbiente.AssinaturaDuravel) {
      std::string nome;
      {
        std::lock_guard g(fTravaConfig);
        nome = fReceiver.empty() ? fAplicacao : fReceiver;
      }
      cliente->Conectar(ip, porta, fAmbiente.Login, fAmbiente.Senha, 10s, nome);
      cliente->InscreverDuravel(fTopico, nome, fAmbiente.PrefetchDuravel, 5000ms);
      fConfirmacoes = std::make_shared<TControleConfirmacao>();
    } else {
      cliente->Conectar(ip, porta, fAmbiente.Login, fAmbiente.Senha);
      // With a receipt, so that the subscription is active when this returns.
      cliente->Inscrever(fTopico, 5000ms);
    }
    fStompReceber = std::move(cliente);
    if (fLog) fLog->Adicionar("Conexão estabelecida com sucesso!", true, {}, stDebug);
  } catch (const std::exception& e) {
    if (fLog) fLog->AdicionarErroCritico(&e, "CriarServico", true);
    PedirParada();
    throw;
  }
}

void TLeitorStomp::AplicarAtualizacao() {
  if (!fNovaConfiguracao.load()) return;
  if (fLog) fLog->Adicionar("Aplicar atualização", false, {}, stError);
  if (fStompReceber) fStompReceber->Desconectar();
  fStompReceber.reset();
  {
    std::lock_guard g(fTravaConfig);
    if (!plataforma::IgualSemCaixa(ConfiguracaoAtual.IdentificadorDestinatario, fReceiver)) {
      fReceiver = ConfiguracaoAtual.IdentificadorDestinatario;
      if (fLog) fLog->SetPrefixo(fmt::sprintf("logLeitor%s_", fReceiver));
    }
    fIP = ConfiguracaoAtual.Ip;
    fPorta = ConfiguracaoAtual.Porta;
    fTempoEspera = ConfiguracaoAtual.TempoEspera;
  }
  CriarServico();
  fNovaConfiguracao = false;
}

TDateTime TLeitorStomp::DataHoraParaDateTime(const std::string& texto) {
  const TDateTime agora = plataforma::Agora();
  if (texto.size() < 7) {
    if (fLog)
      fLog->Adicionar("NÃO FOI POSSÍVEL - Converter DataHora Servidor para DateTime: \"" + texto + "\" - Utilizado:\"" +
                          plataforma::FormatarDataHora("dd.mm.yy hh:nn:ss", agora) + "\"",
                      true, {}, stDebug);
    return agora;
  }
  if (auto v = plataforma::LerDataHora("dd.mm.yyyy hh:nn:ss.zzz", texto)) return *v;
  if (fLog) {
    const Exception e("Conversão inválida: " + texto);
    fLog->AdicionarErroCritico(&e, "Converter DataHora Servidor para DateTime: " + texto, true);
  }
  return agora;
}

void TLeitorStomp::VerificarThreadsPresas() {
  const auto agora = Relogio::now();
  if (agora - fTempoVerificacaoThreads <= 1000ms) return;
  size_t removidas = 0;
  {
    // One pass that keeps the live entries in order: erasing one by one from the middle made
    // the check quadratic, and at thousands of messages a second it took the reader's thread.
    std::lock_guard g(fTravaListas);
    const int total = static_cast<int>(fListas.size());
    size_t destino = 0;
    for (size_t i = 0; i < fListas.size(); ++i) {
      auto& h = fListas[i];
      const auto idade = std::chrono::duration_cast<std::chrono::seconds>(agora - h->Criacao());
      bool manter = true;
      if (h->Finalizado()) {
        if (NivelRegistrado(fLog, stDebug))
          fLog->AdicionarFmt("[%s] Removendo item EXECUTADO %.2d de %.2d", true, stDebug, h->Identificador(),
                             static_cast<int>(i), total);
        manter = false;
      } else {
        if (idade > fAmbiente.PedirParada && !h->Interrompido()) {
          if (fLog)
            fLog->AdicionarFmt("[%s] Setando TERMINATE por TIMEOUT %.2d de %.2d - Criado em [%s] %s", true, stError,
                               h->Identificador(), static_cast<int>(i), total,
                               plataforma::FormatarDataHora("hh:nn:ss", h->DataHoraCriacao()), h->ultimoStatus());
          h->Finalizar();
        }
        if (idade > fAmbiente.Esquecer) {
          if (fLog)
            fLog->AdicionarFmt("[%s] FORÇAR TERMINO item TIMEOUT %.2d de %.2d - Criado em [%s] %s", true, stError,
                               h->Identificador(), static_cast<int>(i), total,
                               plataforma::FormatarDataHora("hh:nn:ss", h->DataHoraCriacao()), h->ultimoStatus());
          // Forgotten, not freed: the pool still holds it until its work returns.
          manter = false;
        }
      }
      if (manter) {
        if (destino != i) fListas[destino] = std::move(h);
        ++destino;
      } else {
        ++removidas;
      }
    }
    fListas.resize(destino);
  }
  fTempoVerificacaoThreads = Relogio::now();
  if (removidas > 0 && NivelRegistrado(fLog, stWarning)) {
    std::lock_guard g(fTravaListas);
    fLog->AdicionarFmt(
        "%.2d Threads removidas em %.3d milisegundos - restam: %.2d", true, stWarning, static_cast<int>(removidas),
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(fTempoVerificacaoThreads - agora).count()),
        static_cast<int>(fListas.size()));
  }
}

void TLeitorStomp::Confirmar(bool forcar) {
  if (!fConfirmacoes || !fStompReceber) return;
  // The broker goes on after refusing an ACK, and so does the reader: reconnecting would bring
  // back everything not yet acknowledged. What it refused and still keeps comes again later.
  if (const auto recusadas = fStompReceber->ConfirmacoesRecusadas(); !recusadas.empty() && fLog)
    fLog->AdicionarFmt(
        "ActiveMQ recusou o ACK de %d mensagem(ns) que não tem nesta conexão [%s .. %s]: a conexão segue", true,
        stError, static_cast<int>(recusadas.size()), recusadas.front(), recusadas.back());
  const auto agora = Relogio::now();
  if (!forcar && agora - fUltimaConfirmacao < fAmbiente.IntervaloConfirmacao) return;
  fAConfirmar.clear();
  while (auto id = fConfirmacoes->ParaConfirmar()) fAConfirmar.push_back(std::move(*id));
  if (fAConfirmar.empty()) return;
  fStompReceber->Confirmar(fAConfirmar);
  fUltimaConfirmacao = agora;
  // A message the broker delivered twice on this connection is acknowledged once; the client
  // does not send the second ACK (the broker's refusal could damage a delivery in progress).
  if (const auto ignoradas = fStompReceber->ConfirmacoesIgnoradas(); !ignoradas.empty() && fLog)
    fLog->AdicionarFmt(
        "ACK não enviado de %d mensagem(ns) já confirmada(s) ou de outra conexão [%s .. %s]: entregue(s) de novo "
        "pelo ActiveMQ nesta conexão",
        true, stError, static_cast<int>(ignoradas.size()), ignoradas.front(), ignoradas.back());
  if (NivelRegistrado(fLog, stDebug))
    fLog->AdicionarFmt("ACK %d [%s .. %s] - pendentes: %d", false, stDebug, static_cast<int>(fAConfirmar.size()),
                       fAConfirmar.front(), fAConfirmar.back(), static_cast<int>(fConfirmacoes->Pendentes()));
}

bool TLeitorStomp::ReconectarSePreso() {
  if (!fConfirmacoes) return false;
  if (fConfirmacoes->Falhou()) {
    // Some work could not be finished: the broker delivers again everything from it on when
    // this connection goes (the writes are idempotent, duplicates do no harm).
    if (fLog)
      fLog->AdicionarFmt("Mensagem não concluída (%d pendentes): reconectando para que o ActiveMQ a entregue de novo",
                         true, stError, static_cast<int>(fConfirmacoes->Pendentes()));
  } else {
    // A handler or worker that never finishes would hold back every later acknowledgement,
    // and once the prefetch is used up the broker delivers nothing more: the program would go
    // quiet without an error. Checked once a second.
    const auto agora = Relogio::now();
    if (agora - fUltimaVerificacaoPendente < 1s) return false;
    fUltimaVerificacaoPendente = agora;
    const auto antiga = fConfirmacoes->MaisAntiga();
    if (!antiga || antiga->Idade <= fAmbiente.LimitePendente) return false;
    if (fLog)
      fLog->AdicionarFmt(
          "Mensagem [%s] sem conclusão há %d s (limite %d s, %d pendentes): reconectando para que o "
          "ActiveMQ a entregue de novo",
          true, stError, antiga->MessageId,
          static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(antiga->Idade).count()),
          static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(fAmbiente.LimitePendente).count()),
          static_cast<int>(fConfirmacoes->Pendentes()));
  }
  fStompReceber->Desconectar();
  fStompReceber.reset();
  fConfirmacoes.reset();
  CriarServico();
  return true;
}

void TLeitorStomp::Despachar(std::string sender, std::string identificador, std::string topicoResposta,
                             std::string funcao, std::string corpo, std::string usuario, std::string idBroker,
                             std::string identificadorEnvio, std::shared_ptr<TConclusaoMensagem> conclusao) {
  TParametrosProcessarSolicitacoes p;
  p.Sender = std::move(sender);
  p.Identificador = std::move(identificador);
  p.TopicoResposta = std::move(topicoResposta);
  p.Funcao = std::move(funcao);
  p.Mensagem = std::move(corpo);
  p.UsuarioBroker = std::move(usuario);
  p.IdBroker = std::move(idBroker);
  p.IdentificadorEnvio = std::move(identificadorEnvio);
  p.Log = fLog;
  p.Registro = fAmbiente.Registro->Operacoes();
  p.UsuariosConfiguracao = fAmbiente.UsuariosConfiguracao;
  p.Canal = fAmbiente.Canal;
  p.Conclusao = std::move(conclusao);
  std::shared_ptr<TProcessarSolicitacoes> h = fProcessarSolicitacoes(p);
  {
    std::lock_guard g(fTravaListas);
    fListas.push_back(h);
  }
  fAmbiente.Pool->Submeter([h, porta = fAmbiente.Conclusao] {
    h->Execute();
    auto concluir = [h, porta] {
      std::lock_guard g(porta->Trava);
      if (porta->Aberta) h->AoTerminarThread();
    };
    if (porta->Io)
      asio::post(*porta->Io, std::move(concluir));
    else
      concluir();
  });
}

void TLeitorStomp::Execute(std::stop_token parar) {
  std::stop_callback antecipada(fParadaAntecipada.get_token(), [this] { fThread.request_stop(); });
  auto proximoPulso = Relogio::now();
  int falhas = 1;
  uint32_t quadros = 0;
  int contadorId = 0;
  bool temEstatistica = false;
  Relogio::time_point ultimaEstatistica{};
  fQtdePacotesLidos = 0;
  fTempoDiferencaLeituraPacote = 0;
  std::string passo;
  std::string idMensagem;

  while (!parar.stop_requested()) {
    try {
      idMensagem.clear();
      passo = "Ler Stomp";
      std::optional<Quadro> quadro;
      int tempoLeitura = 0;
      while (!quadro && !parar.stop_requested()) {
        try {
          AplicarAtualizacao();
          VerificarThreadsPresas();
          if (!fStompReceber) throw EInvalidOperation("Sem conexão com o ActiveMQ");
          int espera;
          {
            std::lock_guard g(fTravaConfig);
            // A stop, the acknowledgements due and the stuck-handler check all wait for the
            // receive to come back: a long wait (the settings may ask a minute) would hold a
            // program's shutdown that long, so no single wait is longer than a second.
            espera = std::min(fTempoEspera, kEsperaMaximaRecepcao);
          }
          const auto t0 = Relogio::now();
          quadro = fStompReceber->Receber(std::chrono::milliseconds(espera));
          Confirmar(!quadro);
          if (ReconectarSePreso()) {
            quadro.reset();
            continue;
          }
          tempoLeitura =
              static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - t0).count());
          if (Relogio::now() >= proximoPulso) {
            if (fLog) fLog->Adicionar("fStompReceber.Receive - OK", false, {}, stError);
            proximoPulso = Relogio::now() + 30min;
          }
        } catch (const std::exception& e) {
          quadro.reset();
          if (fLog) fLog->AdicionarErroCritico(&e, passo + " - Tentar Reconectar AMQ", true);
          passo = "TLeitorStomp.Execute.CriarServico";
          CriarServico();  // a failure here ends the receive loop as a failure of the pass
          passo = "Ler Stomp";
        }
      }
      if (quadro && !parar.stop_requested()) {
        // Every delivered message is registered, so that one for another receiver (done at
        // once, as the token goes out of scope) does not hold the acknowledgements back.
        std::shared_ptr<TConclusaoMensagem> conclusao;
        if (fConfirmacoes)
          conclusao = std::make_shared<TConclusaoMensagem>(fConfirmacoes,
                                                           fConfirmacoes->Registrar(quadro->Cabecalho("message-id")));
        const std::string& receiver = quadro->Cabecalho("Receiver");
        std::string meuId;
        {
          std::lock_guard g(fTravaConfig);
          meuId = fReceiver;
        }
        if (receiver.empty() || receiver == meuId) {
          passo = "ID Mensagem";
          const auto p = plataforma::Decodificar(plataforma::Agora());
          idMensagem = fmt::sprintf("%.2d/%.2d %2.d:%.2d:%.2d.%.3d %.4d", p.mes, p.dia, p.hora, p.minuto, p.segundo,
                                    p.milissegundo, contadorId);
          ++quadros;
          passo = "Ler Cabecalhos";
          std::string sender = quadro->Cabecalho("Sender");
          std::string funcao = quadro->Cabecalho("Funcao");
          std::string topicoResposta = quadro->Cabecalho("TopicoResposta");
          std::string dataHora = quadro->Cabecalho("DataHoraEnvio");
          std::string usuario = quadro->Cabecalho("JMSXUserID");
          passo = "Estatistica";
          bool estatistica = false;
          const auto agora = Relogio::now();
          if (!temEstatistica || agora - ultimaEstatistica >= 15s) {
            temEstatistica = true;
            estatistica = true;
            ultimaEstatistica = agora;
            fQtdePacotesLidos = quadros;
            const double dif = (plataforma::Agora() - DataHoraParaDateTime(dataHora)) * plataforma::kMsPorDia;
            fTempoDiferencaLeituraPacote = dif > 0 ? static_cast<uint32_t>(dif) : 0;
            quadros = 0;
          }
          passo = "Log";
          const TLogLevel nivel = estatistica ? stError : stWarning;
          if (NivelRegistrado(fLog, nivel))
            fLog->AdicionarFmt(
                "Msg: Sender[%s] ID[%s] TempoLeituraStomp[%.3d] TopicoResposta[%s] Funcao[%s] DataHora[%s] - Texto[%s]",
                false, nivel, sender, idMensagem, tempoLeitura, topicoResposta, funcao, dataHora,
                MascararSenhas(quadro->Corpo));
          passo = "Criar Processamento";
          Despachar(std::move(sender), idMensagem, std::move(topicoResposta), std::move(funcao),
                    std::move(quadro->Corpo), std::move(usuario), quadro->Cabecalho("message-id"),
                    quadro->Cabecalho(kCabecalhoIdentificadorEnvio), std::move(conclusao));
          contadorId = contadorId >= 9999 ? 0 : contadorId + 1;
        }
      }
      falhas = 1;
    } catch (const std::exception& e) {
      if (fLog)
        fLog->AdicionarErroCritico(
            &e, fmt::sprintf("TLeitorStomp.Execute.%s na tentativa: %d - ID[%s]", passo, falhas, idMensagem), true);
      if (falhas >= 3)
        fThread.request_stop();
      else
        ++falhas;
    }
  }
  if (fLog) fLog->Adicionar("* * * * Saindo função EXECUTE", true, {}, stError);
  if (fLog) fLog->AdicionarFmt("INICIANDO DESTROY - [%d] ITENS NA LISTA", true, stError, fAmbiente.Registro->Tamanho());
  if (fStompReceber) {
    try {
      Confirmar(true);  // what is done by now need not come again
    } catch (const std::exception& e) {
      // Leaving anyway: what could not be acknowledged is delivered again by the broker.
      if (fLog)
        fLog->Adicionar(fmt::format("Confirmar na saída: {} {}", NomeClasseExcecao(e), e.what()), true, {}, stError);
    }
    fStompReceber->Desconectar();
  }
  fStompReceber.reset();
  fTerminada = true;
  if (FAoTerminarProcedure) FAoTerminarProcedure(this);
  if (fLog) fLog->Adicionar("FINALIZADO DESTROY", true, {}, stError);
}
