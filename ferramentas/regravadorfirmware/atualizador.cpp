/*
 * Sends a firmware image to a list of units through a remote tunnel, with a scheduler thread and
 * one thread per transfer. TAtualizadorFirmware walks its entries, checks ignition and connection,
 * obtains a download code where one is needed, and starts up to MaxEnvio transfers. Each
 * TThreadAtualizador waits for the downloads, builds the byte commands and sends them, blocking on
 * a condition variable until an answer or a timeout. Answers enter through the scheduler's
 * Processar, Informar and Notificar methods, which find the running transfer and wake it. A
 * finished transfer calls FinalizarEnvio, which updates the entry and leaves the thread for the
 * scheduler to join.
 */
#include "ferramentas/regravadorfirmware/atualizador.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

namespace firmware {

namespace {
using Relogio = std::chrono::steady_clock;
// Milliseconds in a day: date-times here are doubles counted in days, so 60000 ms adds 60000 /
// 86400000, about 0.00069.
constexpr double kMsDia = 86400000.0;

TDateTime Depois(std::chrono::milliseconds t) { return plataforma::Agora() + t.count() / kMsDia; }
std::string Hora(TDateTime t) { return plataforma::FormatarDataHora("hh:nn:ss", t); }
const char* VF(bool b) { return b ? "True" : "False"; }
// Download status as used throughout: 0 is waiting, 1 success, and 2 failure; any other value also
// prints as failure.
const char* NomeStatusBaixa(int s) { return s == 0 ? "Aguardando" : s == 1 ? "Sucesso" : "Falha"; }

// Appends the low 16 bits, high byte first: 0x1234 becomes 12 34. Higher bits are dropped without
// notice, so the command builders check the image size before calling it.
void Num16(std::string& s, size_t v) {
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
  s.push_back(static_cast<char>(v & 0xFF));
}
// Same order in four bytes, the lower two left to Num16: 0x00012345 becomes 00 01 23 45.
void Num32(std::string& s, size_t v) {
  s.push_back(static_cast<char>((v >> 24) & 0xFF));
  s.push_back(static_cast<char>((v >> 16) & 0xFF));
  Num16(s, v);
}
}  // namespace

// ------------------------------------------------------------------------------------------------

std::atomic<int64_t> TInterface::PausaMs{60000};

// Tells whether the scheduler may start an entry in this status: not yet sent, waiting for
// connection or ignition, or failed in a way that allows another try. Statuses of a transfer in
// progress, success (9), cancellation (11) and exhausted attempts (15) give false. A new retryable
// status has to be added here and in SetStatus, or it is never picked up or gets no pause.
bool StatusIniciavel(int s) {
  switch (s) {
    case 0:
    case 1:
    case 2:
    case 10:
    case 12:
    case 13:
    case 14:
    case 16: return true;
    default: return false;
  }
}

TInterface::TInterface(int32_t codigo, std::string numeroSerie, std::string identificador, std::string descricao)
    : Codigo(codigo),
      NumeroSerie(std::move(numeroSerie)),
      Identificador(std::move(identificador)),
      Descricao(std::move(descricao)) {}

// Besides recording the time, the statuses that lead to another try also set the pause before it:
// with PausaMs at 60000 the entry is left alone for a minute. Other statuses leave the earlier
// pause as it was.
void TInterface::SetStatus(int status) {
  status_ = status;
  dataHoraStatus_ = plataforma::Agora();
  switch (status) {
    case 1:
    case 2:
    case 10:
    case 12:
    case 13:
    case 14:
    case 16: pausaAte_ = Depois(std::chrono::milliseconds(PausaMs.load())); break;
    default: break;
  }
}

// Works only while the entry is waiting for a start; once a transfer has moved it to a status such
// as 6 it returns false and changes nothing. The entry itself is removed by the scheduler's next
// pass.
bool TInterface::Cancelar() {
  if (!StatusIniciavel(Status())) return false;
  SetStatus(stCancelado);
  return true;
}

std::string TInterface::DescricaoStatus() const {
  switch (Status()) {
    case 1: return "Veículo Desconectado";
    case 2: return "Aguardando desligar ignição";
    case 3: return "Solicitando envio comando baixa";
    case 4: return "Aguardando baixa de histórico";
    case 5: return "Aguardando baixa de telemetria";
    case 6: return "ENVIANDO...";
    case 8: return "Limpando Memória Telemetria";
    case 9: return "OK";
    case 10: return "Timeout de tempo de envio";
    case 11: return "Cancelado por usuário ou timeout de agendamento";
    case 12: return "Falha Baixa Histórico";
    case 13: return "Falha Baixa Telemetria";
    case 14: return "Falha de comunicação com DBDispositivos";
    case 15: return fmt::sprintf("Falha: Numero máximo de tentativas Excedido [%d]", Tentativas());
    case 16: return "Falha ao enviar atualização";
    // Status 0 and any code without a text of its own end up here.
    default: return "Processando";
  }
}

// ------------------------------------------------------------------------------------------------

std::string ComandoLimparTelemetria() { return std::string("k\x1B", 2); }

// Builds the command as 'k', 07, region, a two-byte offset of zero, the image length and the
// image. The length takes four bytes for avl30 and two otherwise: 258 bytes are written as 00 00
// 01 02 or as 01 02. Raises EImagemGrande before building anything if the image does not fit.
std::string ComandoRegiaoAVL(uint8_t regiao, const std::string& imagem, bool avl30) {
  VerificarTamanhoImagem(imagem.size(), true, avl30);
  std::string s("k\x07", 2);
  s.push_back(static_cast<char>(regiao));
  Num16(s, 0);
  avl30 ? Num32(s, imagem.size()) : Num16(s, imagem.size());
  return s + imagem;
}

// The explicit length is required: the last byte is zero, and a string built from the bare literal
// would stop after two bytes.
std::string ComandoEntrarPLV() { return std::string("k\x06\x00", 3); }
std::string ComandoSairPLV() { return std::string("k\x06\x01", 3); }

// The peripheral's counterpart of ComandoRegiaoAVL: it starts with 'p' and its length field has
// two bytes in every case.
std::string ComandoRegiaoDispositivo(uint8_t regiao, const std::string& imagem) {
  VerificarTamanhoImagem(imagem.size(), false, false);
  std::string s("p\x07", 2);
  s.push_back(static_cast<char>(regiao));
  Num16(s, 0);
  Num16(s, imagem.size());
  return s + imagem;
}

// Carries only the image size, which must be that of the image sent just before; the image itself
// is not repeated.
std::string ComandoFimRegiao(const std::string& imagem) {
  VerificarTamanhoImagem(imagem.size(), false, false);
  std::string s("p\x05", 2);
  Num16(s, imagem.size());
  return s;
}

void VerificarTamanhoImagem(size_t tamanho, bool avl, bool avl30) {
  // The peripheral's region is cut into pieces by the tunnel, but its length field has 2 bytes;
  // the AVL unit's command goes as one frame, whose length field has 2 bytes too.
  const size_t cabecalho = avl ? (avl30 ? 9 : 7) : 0;
  // Gives 65535 bytes for a peripheral, 65535 - 7 = 65528 for an AVL unit and 65535 - 9 = 65526
  // with avl30; an image of exactly the limit is accepted. The 7 and 9 are the bytes
  // ComandoRegiaoAVL puts before the image, so a change to that layout must be repeated here.
  const size_t limite = 0xFFFF - cabecalho;
  if (tamanho > limite)
    throw EImagemGrande(fmt::format("Arquivo de firmware de {} bytes não cabe no comando de região (máximo {} bytes)",
                                    tamanho, limite));
}

// Only the image block for a peripheral uses the region function; the mode, end-of-region and AVL
// commands are plain writes.
std::string FuncaoEscrita(const std::string& tipoEnvio, int destinatario) {
  return tipoEnvio == "PRG" && destinatario != 0 ? "EscreverRegiaoDispositivo" : "Escrever";
}

// ------------------------------------------------------------------------------------------------
// Transfer

TThreadAtualizador::TThreadAtualizador(TAtualizadorFirmware& dono, std::shared_ptr<TInterface> entrada, TParametros p)
    : dono_(dono), entrada_(std::move(entrada)), p_(std::move(p)) {
  codigoBaixa_ = p_.CodigoBaixa;
}

TThreadAtualizador::~TThreadAtualizador() {
  Terminar();
  Juntar();
}

// Starting is separate from construction so that the scheduler can list the transfer in
// executando_ first; answers and FinalizarEnvio look for it there.
void TThreadAtualizador::Iniciar() {
  thread_ = std::thread([this] { Executar(); });
}

// Only asks the thread to stop: it ends at its next test or wait. The flag is set under m_ so that
// a waiter cannot miss the notification between testing its condition and going to sleep. Passe
// calls this too, to end its own loop after a failure.
void TThreadAtualizador::Terminar() {
  {
    std::lock_guard g(m_);
    terminada_ = true;
  }
  cv_.notify_all();
}

// A thread cannot join itself, hence the id test; a thread never started or already joined is
// skipped, so repeated calls do no harm.
void TThreadAtualizador::Juntar() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

// Returns a copy, because answers change tunel_ from other threads. It locks m_, which is not
// recursive, so it must not be called with m_ held.
std::string TThreadAtualizador::Tunel() const {
  std::lock_guard g(const_cast<std::mutex&>(m_));
  return tunel_;
}

// A sleep that Terminar can interrupt. True means the thread has to stop, and it returns at once
// if that was already asked.
bool TThreadAtualizador::Esperar(std::chrono::milliseconds tempo) {
  std::unique_lock l(m_);
  cv_.wait_for(l, tempo, [&] { return terminada_.load(); });
  return terminada_.load();
}

void TThreadAtualizador::LogT(const std::string& texto) {
  if (log_) log_->Adicionar(texto, false, {}, stDebug);
}

// The tunnel that answered replaces the stored one, so the write that follows goes to it. A
// resultado of 0 means the request was accepted.
void TThreadAtualizador::InformarResultadoSolicitacao(const std::string& tunel, int resultado) {
  {
    std::lock_guard g(m_);
    tunel_ = tunel;
    resultadoSolicitacao_ = resultado;
  }
  cv_.notify_all();
}

void TThreadAtualizador::InformarResultadoEnvio(int resultado) {
  {
    std::lock_guard g(m_);
    resultadoEnvio_ = resultado;
  }
  cv_.notify_all();
}

// Tolerates five failures: counting from zero, the first five are turned into 0 (waiting) and the
// sixth is passed on as 2, which also resets the counter. A waiting status clears prazoBaixa_,
// which makes the next AguardandoBaixa ask again with a new deadline.
void TThreadAtualizador::InformarStatusBaixa(int status) {
  if (status == 2) {
    if (falhasBaixa_ < 5) {
      LogT("* * * Informado status retorno comando baixa \"Falha\" trocado para \"AguardandoResultado\"");
      ++falhasBaixa_;
      status = 0;
    } else {
      falhasBaixa_ = 0;
      LogT("* * * Estourou o máximo de falha tolerável!");
    }
  }
  {
    std::lock_guard g(m_);
    statusBaixa_ = status;
    if (status == 0) prazoBaixa_ = 0;
  }
  LogT(fmt::format("Informado status retorno comando baixa: {}", NomeStatusBaixa(status)));
  cv_.notify_all();
}

// Replaces the -1 that Passe set before asking for the telemetry download. The cleared deadline
// ends that wait even if the code received is negative.
void TThreadAtualizador::InformarCodigoBaixaEstatistico(int64_t codigo) {
  {
    std::lock_guard g(m_);
    codigoBaixa_ = codigo;
    prazoBaixa_ = 0;
  }
  cv_.notify_all();
}

void TThreadAtualizador::InformarTunelDestino(const std::string& topico) {
  {
    std::lock_guard g(m_);
    // "NONE" marks a destination still unknown. The first topic wins; later ones are ignored.
    if (tunel_ != "NONE") return;
    tunel_ = topico;
  }
  LogT(fmt::format("Túnel de resposta:{}", topico));
  cv_.notify_all();
}

// Asks for the destination only while it is "NONE". If nobody answers in time, tunel_ becomes
// empty, which stands for sending to all; Executar turns it back to "NONE" before another pass, so
// the question is asked again.
void TThreadAtualizador::AguardarTunelDestino() {
  if (Tunel() != "NONE") return;
  auto& s = dono_.Servicos();
  s.SolicitarTunelDestino(p_.NumeroSerie);
  const auto prazo = Relogio::now() + s.TimeOut();
  LogT(fmt::format("Solicitar túnel de destino [{}] - Timeout: {}", p_.NumeroSerie,
                   plataforma::FormatarDataHora("dd.mm hh:nn:ss", Depois(s.TimeOut()))));
  std::unique_lock l(m_);
  cv_.wait_until(l, prazo, [&] { return terminada_.load() || tunel_ != "NONE"; });
  if (tunel_ == "NONE") {
    // The lock is released while logging so that answers arriving on other threads are not held up
    // by it.
    l.unlock();
    LogT("Túnel não identificado -> Mandar para todos");
    l.lock();
    tunel_.clear();
  }
}

// Waits until either result leaves its "no answer yet" value, 3 for the request and 5 for the
// write, and returns true only if both are still there. Those values are then turned into 1, a
// failure, so that the caller sees no pending state: an accepted request leaves 0 for the request,
// 1 for the write, and returns false.
bool TThreadAtualizador::AguardarResposta(std::chrono::milliseconds limite) {
  std::unique_lock l(m_);
  cv_.wait_for(l, limite, [&] { return terminada_.load() || resultadoSolicitacao_ != 3 || resultadoEnvio_ != 5; });
  const bool semResposta = resultadoSolicitacao_ == 3 && resultadoEnvio_ == 5;
  if (resultadoSolicitacao_ == 3) resultadoSolicitacao_ = 1;
  if (resultadoEnvio_ == 5) resultadoEnvio_ = 1;
  return semResposta;
}

// Sends mensagem_ in two steps: ask for the tunnel and, if accepted, write through it. It does not
// throw for standard exceptions; the outcome is left in resultadoEnvio_ (0 is success) and
// timeOutEnvio_, which Passe reads after each command.
void TThreadAtualizador::EnviarComandoParaTunel(int destinatario) {
  auto& s = dono_.Servicos();
  if (log_) log_->InicioProcedimento("EnviarComandoParaTunel", false, true, stDebug);
  resultadoEnvio_ = 4;
  try {
    AguardarTunelDestino();
    // Both results are reset before the request goes out: an answer can arrive before the wait
    // begins, and a later reset would erase it.
    resultadoSolicitacao_ = 3;
    resultadoEnvio_ = 5;
    LogT(fmt::format("Enviar Comando Solicitar Túnel: {}", Tunel()));
    s.SolicitarTunel(Tunel(), p_.NumeroSerie, p_.CodigoComando);
    timeOutEnvio_ = AguardarResposta(s.TimeOut());
    // On refusal or silence nothing is written, and AguardarResposta has already turned an
    // unanswered write result into 1.
    if (resultadoSolicitacao_ != 0) {
      LogT("Timeout ou recusa ao solicitar envio para o túnel");
    } else {
      LogT(fmt::format("Solicitação Ok [{}, {}]", p_.NumeroSerie, p_.CodigoComando));
      if (terminada_) {
        LogT(fmt::format("Thread Terminada não executada [{}, {}]", p_.NumeroSerie, p_.CodigoComando));
      } else {
        LogT(fmt::format("Enviar Atualização para o Tunel [{}, {}]", p_.NumeroSerie, p_.CodigoComando));
        const std::string funcao = FuncaoEscrita(tipoEnvio_, destinatario);
        // Same reset for the write; it also discards the 1 left over from the request step.
        resultadoSolicitacao_ = 3;
        resultadoEnvio_ = 5;
        LogT(fmt::format("Enviar Comando {} Túnel: {}", funcao, Tunel()));
        s.EnviarTunel(Tunel(), funcao, p_.NumeroSerie, p_.CodigoComando, destinatario, mensagem_);
        timeOutEnvio_ = AguardarResposta(s.TimeOutTunel());
      }
    }
    static const char* nomes[] = {"Sucesso", "Falha", "Erro", "Queda Conexão", "Desconectado"};
    const int r = resultadoEnvio_;
    // The value comes from an answer, so it is checked before it indexes the table.
    if (r >= 0 && r <= 4) LogT(fmt::format("Resultado = {}", nomes[r]));
  } catch (const std::exception& e) {
    resultadoEnvio_ = 1;
    if (log_) log_->AdicionarErroCritico(&e, "Erro ao enviar comando para o Tunel", false);
  }
  if (log_) log_->TerminoProcedimento(false, stDebug);
}

// Returns true while the download is still pending; false means success or failure, and the caller
// has to read statusBaixa_. A zero prazoBaixa_ makes it ask for the status and set a deadline,
// later calls just watch that deadline, and passing it gives status 2. A zero code means there is
// no download to wait for and counts as success.
bool TThreadAtualizador::AguardandoBaixa() {
  if (codigoBaixa_ == 0) {
    statusBaixa_ = 1;
    return false;
  }
  const int n = ++tentativasBaixa_;
  try {
    if (prazoBaixa_ == 0) {
      prazoBaixa_ = Depois(dono_.Servicos().TimeOut());
      dono_.Servicos().StatusBaixaEnvioFirmware(codigoBaixa_, p_.CodigoAVL, tipoBaixa_);
      std::unique_lock l(m_);
      cv_.wait_for(l, dono_.Tempos().EsperaStatusBaixa, [&] { return terminada_.load() || statusBaixa_ != 0; });
    } else if (plataforma::Agora() > prazoBaixa_) {
      statusBaixa_ = 2;
    }
  } catch (const std::exception& e) {
    // Passe keeps this entry status instead of replacing it with a download failure.
    entrada_->SetStatus(stFalhaDBDispositivos);
    statusBaixa_ = 2;
    if (log_) log_->AdicionarErroCritico(&e, "getStatusBaixaHistorico", false);
  }
  LogT(fmt::format("Resultado {} Tentativa baixa [{}, {}]: {}", n, codigoBaixa_.load(), p_.CodigoAVL,
                   NomeStatusBaixa(statusBaixa_)));
  return statusBaixa_ == 0;
}

// One complete attempt. Destinatario 0 updates the AVL unit itself, after its downloads; any other
// value updates a peripheral through it. The outcome stays in resultadoEnvio_: 0 ends the loop in
// Executar, and the failures handled here call Terminar to end it.
void TThreadAtualizador::Passe() {
  auto& s = dono_.Servicos();
  const auto& t = dono_.Tempos();
  const uint8_t regiao = static_cast<uint8_t>(std::atoi(p_.Regiao.c_str()));
  if (p_.Destinatario == 0) {
    LogT("Verifica se pode enviar firmware para o dispositivo");
    if (Esperar(t.PausaPassoAVL)) return;
    tipoBaixa_ = "BHR";
    // The first check is outside the loop so that the entry shows as waiting only if the history
    // is not already there.
    if (AguardandoBaixa()) {
      LogT(fmt::format("Aguardando baixa do historico [{}, {}]", codigoBaixa_.load(), p_.CodigoAVL));
      entrada_->SetStatus(stAguardandoHistorico);
      while (!Esperar(t.IntervaloBaixa) && AguardandoBaixa()) {
      }
    }
    if (terminada_) return;
    if (statusBaixa_ == 1 && p_.BaixarTelemetria) {
      // The telemetry download reuses the counter and the status of the history download, so both
      // start over; a status left at 1 would pass for telemetry already downloaded.
      falhasBaixa_ = 0;
      statusBaixa_ = 0;
      LogT("Sucesso na baixa baixa do histórico, aguardando baixa telemetria - threadatualizador");
      tipoBaixa_ = "EST";
      entrada_->SetStatus(stSolicitandoBaixa);
      // -1 means no code yet. It has to be set before the request, whose answer overwrites it from
      // another thread.
      codigoBaixa_ = -1;
      s.InserirComandoEstatistico(p_.NumeroSerie);
      prazoBaixa_ = Depois(s.TimeOut());
      Esperar(t.EsperaStatusBaixa);
      {
        // Wakes at every Verificacao interval to compare the clock with the deadline, and leaves
        // early on a code, on a cleared deadline or when the thread is told to stop.
        std::unique_lock l(m_);
        while (!terminada_ && codigoBaixa_ < 0 && plataforma::Agora() <= prazoBaixa_) cv_.wait_for(l, t.Verificacao);
      }
      if (codigoBaixa_ > 0) {
        LogT(fmt::format("Aguardando baixa de telemetria [{}, {}]", codigoBaixa_.load(), p_.CodigoAVL));
        // A zero deadline makes the next AguardandoBaixa ask for the status of the new code.
        prazoBaixa_ = 0;
        if (AguardandoBaixa()) {
          entrada_->SetStatus(stAguardandoTelemetria);
          while (!Esperar(t.IntervaloBaixa) && AguardandoBaixa()) {
          }
        }
      } else {
        LogT(fmt::format("Código de baixa de telemetria não foi gerado ou TIMEOUT [{}, {}] - {}", codigoBaixa_.load(),
                         p_.CodigoAVL, plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", prazoBaixa_)));
        statusBaixa_ = 2;
      }
    }
    if (terminada_) return;
    if (statusBaixa_ == 2) {
      LogT(fmt::format("Falha na solicitação baixa de {} - threadatualizador",
                       tipoBaixa_ == "BHR" ? "histórico" : "telemetria"));
      resultadoEnvio_ = 2;
      if (entrada_->Status() != stFalhaDBDispositivos)
        entrada_->SetStatus(entrada_->Status() == stAguardandoTelemetria ? stFalhaTelemetria : stFalhaHistorico);
      // The result 2 set above is not zero, so without this the loop in Executar would run another
      // pass.
      Terminar();
      return;
    }
    if (statusBaixa_ == 1) {
      LogT(fmt::format("Sucesso na baixa baixa do {} - threadatualizador",
                       tipoBaixa_ == "BHR" ? "histórico" : "telmetria"));
      // Ignition is checked again here because the scheduler's check came before the downloads,
      // which may have taken long.
      if (!dono_.ChecarIgnicao()) {
        LogT("Não precisa verificar Ignicao");
      } else {
        LogT("Verificando ignicao");
        if (!s.IgnicaoDesligada(p_.CodigoAVL)) {
          entrada_->SetStatus(stIgnicaoLigada);
          LogT("Ignicao Ligada - Falha");
          // Keeps the block below from sending anything in this pass.
          statusBaixa_ = 2;
        }
      }
      if (statusBaixa_ != 2) {
        entrada_->SetStatus(stEnviando);
        LogT("Montar Comando Offset=0");
        // Zero stands for "no failure so far": without a telemetry step, the test before the
        // region command must still pass.
        resultadoEnvio_ = 0;
        // The memory is cleared only once the telemetry download has succeeded; clearing it
        // earlier would lose records not yet downloaded.
        if (p_.BaixarTelemetria) {
          LogT("Preparando comando para limpar memória telemetria");
          entrada_->SetStatus(stLimpandoTelemetria);
          mensagem_ = ComandoLimparTelemetria();
          EnviarComandoParaTunel(0);
        }
        if (resultadoEnvio_ == 0) {
          entrada_->SetStatus(stEnviando);
          LogT("Montando comando de Programar Região AVL");
          tipoEnvio_ = "PRG";
          mensagem_ = ComandoRegiaoAVL(regiao, *p_.Firmware, p_.AVL30);
          LogT("Atualizando o firmware para o dispositivo - threadatualizador");
          EnviarComandoParaTunel(0);
        }
      }
    }
  } else {
    LogT("Montando comando de programar Região Dispositivos");
    entrada_->SetStatus(stEnviando);
    LogT("Coloca equipamento em modo PLV - threadatualizador");
    // Four commands in fixed order: enter PLV mode, image, end of region, leave PLV mode. Each
    // goes out only if the one before gave 0. The mode commands address the unit (0), the two in
    // between the peripheral.
    tipoEnvio_ = "INI";
    mensagem_ = ComandoEntrarPLV();
    EnviarComandoParaTunel(0);
    if (resultadoEnvio_ == 0) {
      LogT("Atualizando o firmware para o dispositivo - threadatualizador");
      tipoEnvio_ = "PRG";
      mensagem_ = ComandoRegiaoDispositivo(regiao, *p_.Firmware);
      EnviarComandoParaTunel(p_.Destinatario);
    }
    if (resultadoEnvio_ == 0) {
      LogT("Finalizando o firmware para o dispositivo - threadatualizador");
      tipoEnvio_ = "FIM";
      mensagem_ = ComandoFimRegiao(*p_.Firmware);
      EnviarComandoParaTunel(p_.Destinatario);
    }
    if (resultadoEnvio_ == 0) {
      LogT("Tira equipamento em modo PLV - threadatualizador");
      mensagem_ = ComandoSairPLV();
      EnviarComandoParaTunel(0);
    }
  }
  // End of the pass.
  const int r = resultadoEnvio_;
  // The order of the tests matters: silence reaches this point as r == 1 with timeOutEnvio_ set,
  // so testing r == 1 first would record every timeout as a failed send.
  if (r == 3 || r == 4) {
    LogT("Queda na conexao firmware nao enviar aguardando - threadatualizador");
    entrada_->SetStatus(r == 3 ? stTimeOutEnvio : stDesconectado);
    Terminar();
  } else if (timeOutEnvio_) {
    entrada_->SetStatus(stTimeOutEnvio);
    LogT("Timeout no envio do comando - threadatualizador");
    Terminar();
  } else if (r == 1) {
    entrada_->SetStatus(stFalhaEnvio);
    LogT("Falha no envio do comando - threadatualizador");
    Terminar();
  }
}

// Body of the transfer thread: repeats Passe until the send succeeds or the thread is told to
// stop, then reports to the scheduler. A log that cannot be created leaves log_ empty, and the
// transfer goes on without it.
void TThreadAtualizador::Executar() {
  try {
    log_ = dono_.Servicos().CriarLogTransferencia(p_.NumeroSerie);
  } catch (...) {
  }
  resultadoEnvio_ = 5;
  resultadoSolicitacao_ = 3;
  prazoBaixa_ = 0;
  if (log_) log_->InicioProcedimento("Tentar Enviar", false, true, stDebug);
  {
    std::lock_guard g(m_);
    tunel_ = "NONE";
  }
  try {
    while (resultadoEnvio_ != 0 && !terminada_) {
      {
        std::lock_guard g(m_);
        if (tunel_.empty()) tunel_ = "NONE";
      }
      timeOutEnvio_ = false;
      Passe();
    }
  } catch (const std::exception& e) {
    if (log_) log_->AdicionarErroCritico(&e, "TThreadAtualizador.Execute", false);
    // An exception can arrive with the provisional 0 set in Passe, for instance while the region
    // command is being built; left alone, it would be reported as success.
    if (resultadoEnvio_ == 0 || resultadoEnvio_ == 5) resultadoEnvio_ = 1;
  }
  LogT(resultadoEnvio_ == 0 ? "Ok" : "Falha no envio");
  LogT("Finalizou envio do firmeware - threadatualizador");
  if (log_) log_->TerminoProcedimento(false, stDebug);
  // Must stay last: once it has run, the scheduler may join this thread and release the object.
  dono_.FinalizarEnvio(*this);
}

// ------------------------------------------------------------------------------------------------
// Scheduler

TAtualizadorFirmware::TAtualizadorFirmware(IServicosFirmware& servicos, TParametros p, TTempos tempos)
    : servicos_(servicos), p_(std::move(p)), tempos_(tempos) {
  // At least one transfer at a time: with none the entries would wait for ever.
  p_.MaxEnvio = std::max(1, p_.MaxEnvio);
  // Values outside the range are moved to its ends: 0 becomes 1 and 25 becomes 10.
  p_.MaxTentativas = std::clamp(p_.MaxTentativas, 1, 10);
  // An image that cannot go whole is refused before anything is sent.
  VerificarTamanhoImagem(p_.Firmware.size(), p_.TipoDispositivo == "00", p_.AVL30);
  // The image moves into one shared, constant buffer used by all transfers. The size check needs
  // p_.Firmware and so comes first; nothing may read it after this.
  firmware_ = std::make_shared<const std::string>(std::move(p_.Firmware));
  for (auto& e : p_.Entradas)
    if (e) entradas_.push_back(e);
  // Started last, because the thread uses the members prepared above.
  thread_ = std::thread([this] { Executar(); });
}

// The scheduler is joined first, so that no new transfer can appear while the running ones are
// being stopped. The transfers are joined from a copy of the list and without the lock, because
// each one needs travaExecucao_ in FinalizarEnvio before it can end.
TAtualizadorFirmware::~TAtualizadorFirmware() {
  parar_ = true;
  {
    std::lock_guard g(mEvento_);
    evento_ = true;
  }
  cvEvento_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::list<std::shared_ptr<TThreadAtualizador>> todas;
  {
    std::lock_guard g(travaExecucao_);
    for (auto& t : executando_) t->Terminar();
    todas = executando_;
  }
  for (auto& t : todas) t->Juntar();
  JuntarEncerradas();
}

void TAtualizadorFirmware::DefinirTexto(const std::string& texto) {
  std::lock_guard g(travaTexto_);
  texto_ = texto;
}

std::string TAtualizadorFirmware::TextoStatus() {
  // Counted before travaTexto_ is taken, so the two locks are not held together.
  const size_t n = Executando();
  std::lock_guard g(travaTexto_);
  return fmt::sprintf("[Em Execução %d de %d] - %s", static_cast<int>(n), p_.MaxEnvio, texto_);
}

size_t TAtualizadorFirmware::EntradasPendentes() {
  std::lock_guard g(trava_);
  return entradas_.size();
}

size_t TAtualizadorFirmware::Executando() {
  std::lock_guard g(travaExecucao_);
  return executando_.size();
}

// Takes the finished threads out under the lock and joins them outside it, so that other transfers
// can finish meanwhile. The local list keeps each object alive until its thread has ended.
void TAtualizadorFirmware::JuntarEncerradas() {
  std::list<std::shared_ptr<TThreadAtualizador>> l;
  {
    std::lock_guard g(travaExecucao_);
    l.swap(encerradas_);
  }
  for (auto& t : l) t->Juntar();
}

void TAtualizadorFirmware::Executar() {
  auto& log = servicos_.Log();
  auto espera = std::chrono::milliseconds(0);
  // A future start time becomes the first wait, cut to whole seconds: 0.0625 of a day is 5400 s,
  // or 5400000 ms. Later waits last IntervaloPasse, or less when evento_ is set.
  if (p_.DataInicio > plataforma::Agora())
    espera = std::chrono::milliseconds(
        static_cast<int64_t>(std::floor((p_.DataInicio - plataforma::Agora()) * 86400.0)) * 1000);
  {
    std::lock_guard g(mEvento_);
    evento_ = false;
  }
  try {
    while (!parar_) {
      DefinirTexto("Aguardando");
      {
        std::unique_lock l(mEvento_);
        cvEvento_.wait_for(l, espera, [&] { return evento_; });
        evento_ = false;
      }
      espera = tempos_.IntervaloPasse;
      if (parar_) break;
      log.InicioProcedimento("Executando Thread AtualizadorFirmware", false, true, stDebug);
      JuntarEncerradas();
      Passe();
      log.TerminoProcedimento(false, stDebug);
      // An entry stays in the list during its transfer and leaves it on success, cancellation or
      // too many attempts, so the scheduler keeps running while transfers are open.
      if (EntradasPendentes() == 0) break;
    }
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "TAtualizadorFirmware.Execute", false);
  }
  log.Adicionar(" * * * * ENCERRANDO * * * * *", false, {}, stDebug);
  terminado_ = true;
}

// Walks the entries and starts transfers while there is a free slot. trava_ is held for the whole
// walk, including the waits for a download code, so the method that delivers that code must not
// take it; a transfer that ends meanwhile waits in FinalizarEnvio.
void TAtualizadorFirmware::Passe() {
  auto& log = servicos_.Log();
  auto L = [&](const std::string& s) { log.Adicionar(s, false, {}, stDebug); };
  size_t contador = Executando();
  std::lock_guard g(trava_);
  L(fmt::sprintf("While (Contador[%d] < MaxEnvio [%d]) AND (FListaNSAVL.Count[%d] > i [%d])",
                 static_cast<int>(contador), p_.MaxEnvio, static_cast<int>(entradas_.size()), 0));
  for (auto it = entradas_.begin(); it != entradas_.end() && static_cast<int>(contador) < p_.MaxEnvio && !parar_;) {
    // The copied pointer keeps the entry, and the reference ns into it, alive after the erase
    // below.
    auto e = *it;
    const std::string& ns = e->NumeroSerie;
    DefinirTexto("Processando: " + ns);
    L(fmt::sprintf("Execute[%s - %d] - Verifica se deve mandar o firmware", ns, e->Codigo));
    if (e->PausaAte() != 0)
      L(fmt::sprintf("Execute[%s - %d] - Firmware pausa ate [%s] data atual [%s] : %s", ns, e->Codigo,
                     Hora(e->PausaAte()), Hora(plataforma::Agora()), VF(StatusIniciavel(e->Status()))));
    // A pause of 0 means none was set; otherwise it must have run out.
    if (StatusIniciavel(e->Status()) && (e->PausaAte() == 0 || e->PausaAte() <= plataforma::Agora())) {
      // Past the end of the schedule the entry is cancelled instead of started, and the removal at
      // the bottom of the loop takes it out in the same pass.
      if (plataforma::Agora() >= p_.DataFim) {
        L(fmt::sprintf("Execute[%s - %d] - FalhaTimeOut", ns, e->Codigo));
        e->SetStatus(stCancelado);
      } else {
        L(fmt::sprintf("Execute[%s - %d] - Tenta enviar o firmware", ns, e->Codigo));
        {
          std::lock_guard gp(mPendente_);
          seriePendente_.clear();
          codigoBaixaPendente_ = -1;
        }
        if (p_.TipoDispositivo == "00") {
          L(fmt::sprintf("Execute[%s - %d] - Envio para ZORO -> (Checar ignicao [%s] ou IgnicaoDesligada)", ns,
                         e->Codigo, VF(p_.ChecarIgnicao)));
          // Without ChecarIgnicao the ignition query is not made at all.
          if (!p_.ChecarIgnicao || servicos_.IgnicaoDesligada(e->Codigo)) {
            if (servicos_.Conectado(e->Codigo)) {
              L(fmt::sprintf("Execute[%s - %d] - Manda o comando de baixa de historico para atualizar o firmware", ns,
                             e->Codigo));
              e->SetStatus(stSolicitandoBaixa);
              {
                // Set before the request, because the answer may come before the call returns and
                // is dropped when no serial is pending.
                std::lock_guard gp(mPendente_);
                seriePendente_ = ns;
              }
              servicos_.InserirPendenciaBaixaHistorico(ns, p_.TipoDispositivo);
              const auto prazo = Relogio::now() + servicos_.TimeOut();
              {
                std::unique_lock l(mEvento_);
                cvEvento_.wait_until(l, prazo, [&] { return parar_.load() || codigoBaixaPendente_ >= 0; });
              }
              {
                // From here on, a late answer for this serial is discarded.
                std::lock_guard gp(mPendente_);
                seriePendente_.clear();
              }
              // Only a positive code starts a transfer. A zero answer is turned into -1, like a
              // timeout, and the entry is tried again after its pause.
              if (codigoBaixaPendente_ > 0) {
                e->SetStatus(stAguardandoHistorico);
              } else {
                codigoBaixaPendente_ = -1;
                e->SetStatus(stFalhaDBDispositivos);
              }
              L(fmt::sprintf("Execute[%s - %d] - Codigo Baixa Recebido = %d", ns, e->Codigo,
                             codigoBaixaPendente_.load()));
              std::unique_lock l(mEvento_);
              // A fixed pause after the answer; only shutdown shortens it.
              cvEvento_.wait_for(l, tempos_.EsperaAposCodigo, [&] { return parar_.load(); });
            } else {
              e->SetStatus(stDesconectado);
              L(fmt::sprintf("Execute[%s - %d] - Veículo não conectado", ns, e->Codigo));
            }
          } else {
            e->SetStatus(stIgnicaoLigada);
            L(fmt::sprintf("Execute[%s - %d] - Ignição não Ok", ns, e->Codigo));
          }
        } else {
          L(fmt::sprintf("Execute[%s - %d] - Outro Dispositivo", ns, e->Codigo));
          // For a peripheral, ignition and connection are those of the AVL unit that carries it.
          const int32_t avl = e->CodigoAVLPortador();
          if (!p_.ChecarIgnicao || servicos_.IgnicaoDesligada(avl)) {
            if (servicos_.Conectado(avl)) {
              // Zero lets the transfer start without a download, which the peripheral's path does
              // not wait for.
              codigoBaixaPendente_ = 0;
            } else {
              codigoBaixaPendente_ = -1;
              e->SetStatus(stDesconectado);
            }
            L(fmt::sprintf("Execute[%s - %d] - CodigoComandoBHR=%d", ns, e->Codigo, codigoBaixaPendente_.load()));
          } else {
            e->SetStatus(stIgnicaoLigada);
            L(fmt::sprintf("Execute[%s - %d] - Falhou Ignição", ns, e->Codigo));
          }
        }
        // Still -1 from the reset above when ignition, connection or the download request failed.
        if (codigoBaixaPendente_ < 0) {
          L(fmt::sprintf("Execute[%s - %d] - Não gerou comando de baixa", ns, e->Codigo));
          if (e->Status() == stProcessando) e->SetStatus(stDesconectado);
        } else {
          L(fmt::sprintf("Execute[%s - %d] - Cria a thread de envio do firmware", ns, e->Codigo));
          // Each transfer gets a code of its own, so a late answer meant for an earlier transfer
          // of the same serial matches nothing.
          --ultimoCodigoComando_;
          TThreadAtualizador::TParametros tp;
          tp.AVL30 = p_.AVL30;
          tp.BaixarTelemetria = p_.BaixarTelemetria;
          tp.Regiao = p_.Regiao;
          tp.Firmware = firmware_;
          tp.NumeroSerie = ns;
          tp.CodigoBaixa = codigoBaixaPendente_;
          tp.CodigoAVL = p_.TipoDispositivo == "00" ? e->Codigo : e->CodigoAVLPortador();
          tp.CodigoDispositivo = e->Codigo;
          // "00" becomes 0 and selects the AVL path in the transfer; "03" would become 3, the
          // peripheral's address.
          tp.Destinatario = std::atoi(p_.TipoDispositivo.c_str());
          tp.CodigoComando = ultimoCodigoComando_;
          auto t = std::make_shared<TThreadAtualizador>(*this, e, tp);
          {
            // Listed before it starts: a thread that ended at once would otherwise not be found by
            // FinalizarEnvio, nor would its answers find it.
            std::lock_guard ge(travaExecucao_);
            executando_.push_back(t);
            contador = executando_.size();
          }
          t->Iniciar();
        }
      }
    }
    // Entries that used up their attempts were marked by FinalizarEnvio and leave the list here.
    // erase supplies the next position, which is why the loop header has no increment.
    if (e->Status() == stCancelado || e->Status() == stMaximoTentativas) {
      L(fmt::sprintf("Execute[%s - %d] - Remover de FListaNSAVL[%d]", ns, e->Codigo,
                     static_cast<int>(entradas_.size())));
      it = entradas_.erase(it);
    } else {
      ++it;
    }
  }
}

// Runs on the thread of the transfer that ended: it settles the entry, frees the slot and wakes
// the scheduler. trava_ and travaExecucao_ are taken one after the other and never nested here,
// while Passe takes the second inside the first.
void TAtualizadorFirmware::FinalizarEnvio(TThreadAtualizador& t) {
  auto& log = servicos_.Log();
  auto L = [&](const std::string& s) { log.Adicionar(s, false, {}, stDebug); };
  {
    std::lock_guard g(trava_);
    for (auto it = entradas_.begin(); it != entradas_.end(); ++it) {
      auto& e = **it;
      if (e.Codigo != t.CodigoDispositivo()) continue;
      if (t.EnvioSucesso()) {
        L(fmt::format("[{}] Sucesso", e.NumeroSerie));
        e.SetStatus(stOk);
        // The iterator and e are invalid after this; the break below leaves the loop before either
        // is used again.
        entradas_.erase(it);
      } else {
        e.AdicionarTentativa();
        // The limit is exceeded, not reached: with MaxTentativas 3, a count of 3 still goes back
        // to waiting and 4 ends the entry.
        if (e.Tentativas() > p_.MaxTentativas) {
          L(fmt::format("[{}] Excedeu Tentativas", e.NumeroSerie));
          e.SetStatus(stMaximoTentativas);
        } else if (t.TimeOutEnvio()) {
          L(fmt::format("[{}] Aguardando - TimeOut", e.NumeroSerie));
          e.SetStatus(stTimeOutEnvio);
        } else if (t.EnvioFalha()) {
          L(fmt::format("[{}] Aguardando - Falha Envio", e.NumeroSerie));
          e.SetStatus(stFalhaEnvio);
        } else if (t.EnvioQuedaConexao() || t.EnvioDesconectado()) {
          L(fmt::format("[{}] Aguardando - Queda ou Desconectado", e.NumeroSerie));
          e.SetStatus(stDesconectado);
        } else {
          L(fmt::format("[{}] Aguardando - Desconhecido", e.NumeroSerie));
          // An outcome none of the tests above covers keeps the status its pass gave it and only
          // has its pause renewed.
          e.DefinirPausaAte(Depois(std::chrono::milliseconds(TInterface::PausaMs.load())));
          if (e.Status() == stProcessando) e.SetStatus(stFalhaHistorico);
        }
      }
      break;
    }
  }
  size_t n = 0;
  {
    std::lock_guard g(travaExecucao_);
    for (auto it = executando_.begin(); it != executando_.end(); ++it)
      if (it->get() == &t) {
        // Moving the pointer to encerradas_ keeps the object alive while its own thread is still
        // inside this call.
        encerradas_.push_back(*it);
        executando_.erase(it);
        break;
      }
    n = executando_.size();
  }
  DefinirTexto("Aguardando");
  // With a slot free, the scheduler starts its next pass now instead of waiting for the interval.
  if (static_cast<int>(n) < p_.MaxEnvio) {
    {
      std::lock_guard g(mEvento_);
      evento_ = true;
    }
    cvEvento_.notify_all();
  }
}

// Returns the first running transfer that f accepts, or null. The shared pointer keeps it alive
// after the lock is released, so the caller can notify it without holding travaExecucao_.
template <class F>
std::shared_ptr<TThreadAtualizador> TAtualizadorFirmware::Buscar(F&& f) {
  std::lock_guard g(travaExecucao_);
  for (auto& t : executando_)
    if (f(*t)) return t;
  return nullptr;
}

void TAtualizadorFirmware::ProcessarSolicitar(int64_t codigo, const std::string& ns, int resultado,
                                              const std::string& tunel) {
  servicos_.Log().Adicionar(fmt::sprintf("ProcessarSolicitar [%s.%d]", ns, codigo), false, {}, stDebug);
  // Serial and command code must both match; an answer for a transfer no longer running is
  // dropped.
  if (auto t = Buscar([&](auto& x) { return x.NumeroSerie() == ns && x.CodigoComando() == codigo; }))
    t->InformarResultadoSolicitacao(tunel, resultado);
}

void TAtualizadorFirmware::ProcessarEscrever(int64_t codigo, const std::string& ns, int resultado) {
  servicos_.Log().Adicionar(fmt::sprintf("ProcessarEscrever [%s.%d]", ns, codigo), false, {}, stDebug);
  if (auto t = Buscar([&](auto& x) { return x.NumeroSerie() == ns && x.CodigoComando() == codigo; }))
    t->InformarResultadoEnvio(resultado);
}

void TAtualizadorFirmware::InformarChegadaStatusBaixaHistorico(int32_t codigoAVL, int status) {
  servicos_.Log().Adicionar(fmt::sprintf("ProcessarSolicitar [%d.]", codigoAVL), false, {}, stDebug);
  // The code received is the AVL unit's, and it finds the transfer because for such a unit the
  // device code is the same one.
  if (auto t = Buscar([&](auto& x) { return x.CodigoDispositivo() == codigoAVL; }))
    t->InformarStatusBaixa(status);
  else
    servicos_.Log().Adicionar(
        fmt::sprintf("Não encontrado Dispositivo [%d] para notificar sobre retorno de baixa", codigoAVL), false, {},
        stWarning);
}

void TAtualizadorFirmware::ProcessarInserirPendenciaBaixaEstatistico(const std::string& ns, int64_t resultado) {
  servicos_.Log().Adicionar(fmt::sprintf("ProcessarInserirPendenciaBaixaEstatistico [%s]", ns), false, {}, stDebug);
  // This answer carries no command code, so the serial alone identifies the transfer.
  if (auto t = Buscar([&](auto& x) { return x.NumeroSerie() == ns; }))
    t->InformarCodigoBaixaEstatistico(resultado);
  else
    servicos_.Log().Adicionar(
        fmt::sprintf("Não encontrado Dispositivo [%s] para notificar sobre geração comando Estatistico", ns), false, {},
        stWarning);
}

void TAtualizadorFirmware::NotificarTunelDestino(const std::string& ns, const std::string& topico) {
  servicos_.Log().Adicionar(fmt::sprintf("TAtualizadorFirmware.NotificarTunelDestino [%s.%s]", ns, topico), false, {},
                            stDebug);
  if (auto t = Buscar([&](auto& x) { return x.NumeroSerie() == ns; })) t->InformarTunelDestino(topico);
}

void TAtualizadorFirmware::ProcessarInserirPendenciaBaixa(const std::string& ns, int64_t resultado) {
  // Only the answer for the entry being started fills the code: another serial's answer (a late
  // one of an earlier entry) would start this entry's transfer on the wrong download.
  {
    std::lock_guard g(mPendente_);
    if (seriePendente_.empty() || seriePendente_ != ns) {
      servicos_.Log().Adicionar(
          fmt::sprintf("InserirPendenciaBaixaHistorico [%s] sem envio aguardando: descartado", ns), false, {},
          stWarning);
      return;
    }
    codigoBaixaPendente_ = resultado;
  }
  { std::lock_guard g(mEvento_); }
  // The code was stored under mPendente_, but the scheduler waits on mEvento_. Locking and
  // releasing mEvento_ just before ensures that the scheduler either sees the code or is already
  // asleep, so this notification is not lost.
  cvEvento_.notify_all();
}

void TAtualizadorFirmware::InformarPendencia(const std::string&, bool) {}

// Searches the running transfers only: 0 means the command is unknown or its transfer has already
// ended.
int32_t TAtualizadorFirmware::CodigoDispositivoDoComando(int64_t codigoComando) {
  auto t = Buscar([&](auto& x) { return x.CodigoComando() == codigoComando; });
  return t ? t->CodigoDispositivo() : 0;
}

}  // namespace firmware
