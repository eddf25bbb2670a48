#include "servidores/tunel/conexoes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <fcntl.h>

#include <fmt/format.h>

#include "plataforma/config/pasta_programa.h"

namespace tunel {

using Relogio = std::chrono::steady_clock;

namespace {
bool Registra(const TNorvaleLogger* log, TLogLevel nivel) {
  if (!log) return false;
  switch (log->LogLevel()) {
    case stError: return nivel == stError;
    case stWarning: return nivel != stDebug;
    default: return true;
  }
}
int64_t AgoraMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now().time_since_epoch()).count();
}
std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}
}  // namespace

// ---------------------------------------------------------------------------------------------

TPalvoxCriticalSection::TPalvoxCriticalSection(int s) : fLimite(std::clamp(s, 60, 7200)) {}

void TPalvoxCriticalSection::Entrar() {
  std::unique_lock g(fTrava);
  for (;;) {
    if (!fOcupada) {
      fOcupada = true;
      fInicioPosse = Relogio::now();
      return;
    }
    if (Relogio::now() - fInicioPosse > std::chrono::seconds(fLimite))
      throw EExternalException("TimeOut Enter CriticalSection");
    fCv.wait_for(g, std::chrono::milliseconds(100));
  }
}

void TPalvoxCriticalSection::Sair() {
  {
    std::lock_guard g(fTrava);
    fOcupada = false;
  }
  fCv.notify_one();
}

// ---------------------------------------------------------------------------------------------

TAVLConexao::TAVLConexao(TServidorTunel& s, asio::ip::tcp::socket socket, int64_t id)
    : fServidor(s), fSocket(std::move(socket)), fStrand(asio::make_strand(s.fIo)), fTimer(s.fIo), fId(id) {
  TLeitorQuadros::TEventos ev;
  ev.Ping = [this] {
    if (!LoginEfetuado) {
      Desconectar("Login cabecalho invalido", false);
      return;
    }
    if (Registra(fServidor.fLog, stDebug)) Log(fmt::format("AVL [{}.{:06x}] - PING", NumeroSerie(), fId));
    if (fServidor.fOpcoes.LogUnidades) LogUnidade(fmt::format("({:06X} ) PING", fId));
  };
  ev.Cabecalho = [this](uint8_t r, uint8_t d, uint16_t t) { AoCabecalho(r, d, t); };
  ev.Parte = [this](std::string_view p, int n, int t) { AoParte(p, n, t); };
  ev.Erro = [this](TLeitorQuadros::TErro, uint8_t) {
    if (!LoginEfetuado) {
      Desconectar("Login cabecalho invalido", false);
    } else {
      Log(fmt::format("AVL [{}.{:06x}] - ReceberComando cabecalho invalido", NumeroSerie(), fId), stError);
      Desconectar("ReceberComando cabecalho invalido");
    }
  };
  fLeitor = std::make_unique<TLeitorQuadros>(std::move(ev));
  TravaRespostaServidor = std::make_unique<TPalvoxCriticalSection>(s.fOpcoes.SegundosMaximoEspera);
  TravaTempoReal = std::make_unique<TPalvoxCriticalSection>(s.fOpcoes.SegundosMaximoEspera);
  fTimeOutPing = s.fOpcoes.DeltaTimeOutPing;
  TimeOutComando = s.fOpcoes.TimeOutResposta;
  UltimaAtividade = Relogio::now();
}

TAVLConexao::~TAVLConexao() = default;

std::string TAVLConexao::NumeroSerie() const {
  std::lock_guard g(fTrava);
  return fNumeroSerie;
}

void TAVLConexao::Log(const std::string& texto, TLogLevel nivel) {
  if (Registra(fServidor.fLog, nivel)) fServidor.fLog->Adicionar(texto, false, {}, nivel);
}

void TAVLConexao::Iniciar() {
  asio::error_code ec;
  fSocket.set_option(asio::socket_base::keep_alive(true), ec);
  fSocket.set_option(asio::ip::tcp::no_delay(true), ec);
  fUltimaLeituraMs = AgoraMs();
  asio::post(fStrand, [self = shared_from_this()] {
    self->ArmarTimer();
    self->Ler();
  });
}

void TAVLConexao::Ler() {
  // The sending journal at its limit: nothing more is read until the broker has confirmed
  // enough. The unit's frames wait in its own TCP window meanwhile; none is read and lost.
  if (fServidor.fEnvio.DiarioCheio()) {
    fServidor.Suspender(shared_from_this());
    return;
  }
  fSocket.async_read_some(asio::buffer(fBuf),
                          asio::bind_executor(fStrand, [self = shared_from_this()](asio::error_code ec, size_t n) {
                            if (self->fTerminada) return;
                            if (ec) {
                              self->FimDaLeitura(ec);
                              return;
                            }
                            self->fUltimaLeituraMs = AgoraMs();
                            self->Dados(std::string_view(self->fBuf.data(), n));
                            if (!self->fTerminada) self->Ler();
                          }));
}

void TAVLConexao::FimDaLeitura(const asio::error_code& ec) {
  const std::string serial = NumeroSerie();
  if (ec == asio::error::eof) {
    // A read of nothing: on a TCP link that is the unit's own close, so the link always ends,
    // and its reason says so; DesconectAoReceberMsgmZerada names it as the unit's empty message.
    Log(fmt::format("AVL [{}.{:06x}] - Equipamento enviou mensagem zerada ou queda de conexão", serial, fId));
    Desconectar(fServidor.fOpcoes.DesconectAoReceberMsgmZerada ? "Desconectada por Receber Mensagem Zerada"
                                                               : "Conexão encerrada pelo equipamento",
                true);
    return;
  }
  if (ec == asio::error::connection_reset) {
    // The unit (or the network in between) reset the link: a known end, not an unknown one.
    Log(fmt::format("AVL [{}.{:06x}] Thread desconectada: {}", serial, fId, ec.message()));
    Desconectar("Conexão reiniciada pelo equipamento", true);
    return;
  }
  Log(fmt::format("AVL [{}.{:06x}] Thread desconectada: {}", serial, fId, ec.message()));
  Desconectar("Exceção - Motivo Desconhecido", true);
}

void TAVLConexao::ArmarTimer() {
  const auto limite = fServidor.fOpcoes.Minuto * std::max(1, fTimeOutPing);
  const auto desde = std::chrono::milliseconds(AgoraMs() - fUltimaLeituraMs.load());
  fTimer.expires_after(std::max(std::chrono::milliseconds(1), limite - desde));
  fTimer.async_wait(asio::bind_executor(fStrand, [self = shared_from_this()](asio::error_code ec) {
    if (!ec) self->AoTimer();
  }));
}

void TAVLConexao::AoTimer() {
  if (fTerminada) return;
  // A link the tunnel itself stopped reading has not gone quiet.
  if (fSuspensa) {
    fUltimaLeituraMs = AgoraMs();
    ArmarTimer();
    return;
  }
  const auto limite = fServidor.fOpcoes.Minuto * std::max(1, fTimeOutPing);
  if (std::chrono::milliseconds(AgoraMs() - fUltimaLeituraMs.load()) < limite && !fServidor.EmShutdown()) {
    ArmarTimer();
    return;
  }
  int contador;
  {
    std::lock_guard g(fTrava);
    contador = ++ContadorTimeOut;
  }
  const std::string serial = NumeroSerie();
  if (fLeitor->NoMeioDeQuadro())
    Log(fmt::format("AVL [{}.{:06x}] quadro incompleto ao fim do tempo de espera", serial, fId), stError);
  Log(fmt::format("AVL [{}.{:06x}] desconectado por TimeOut ping [{} {}]", serial, fId, fTimeOutPing, contador),
      stError);
  Desconectar(fmt::format("Desconectado por TimeOut ping [{} {}]", fTimeOutPing, contador));
}

void TAVLConexao::Dados(std::string_view bytes) { fLeitor->Alimentar(bytes); }

void TAVLConexao::AoCabecalho(uint8_t rem, uint8_t dest, uint16_t tamanho) {
  if (fTerminada) return;
  fRem = rem;
  fDest = dest;
  fTamanho = tamanho;
  if (!LoginEfetuado) {
    if (tamanho == 0) Desconectar("Login sem dados de login", false);
    fLogin.clear();
    return;
  }
  if (tamanho == 0) {
    LogUnidade(fmt::format("IN({:06X} 00 00 0000) 0/0 ()", fId));
    Log(fmt::format("AVL [{}.{:06x}] - ReceberComando sem dados", NumeroSerie(), fId));
    return;
  }
  if (Registra(fServidor.fLog, stDebug))
    Log(fmt::format("AVL [{}.{:06x}] - Mensagem recebida (Dest {}, Rem {}, Tam {:04x})", NumeroSerie(), fId, dest, rem,
                    tamanho));
}

void TAVLConexao::AoParte(std::string_view parte, int numero, int total) {
  if (fTerminada) return;
  if (!LoginEfetuado) {
    fLogin.append(parte);
    if (numero == total) ProcessarLogin();
    return;
  }
  {
    std::lock_guard g(fTrava);
    UltimaAtividade = Relogio::now();
  }
  if (fServidor.fOpcoes.LogUnidades)
    LogUnidade(fmt::format("IN ({:06X} {:02X} {:02X} {:04X}) {}/{} ({})", fId, fRem, fDest, fTamanho, numero, total,
                           Hex(parte)));
  try {
    if (total == 1) {
      TMensagemTunel m;
      m.Rem = fRem;
      m.Dest = fDest;
      m.Interpretar(parte);
      m.NumeroSerie = NumeroSerie();
      m.IDThread = fId;
      if (Registra(fServidor.fLog, stDebug))
        Log(fmt::format("{} [{}.{:06x}] - IN ({:04x}) 1/1 ({})", RotuloComponente(fRem), m.NumeroSerie, fId,
                        parte.size(), Hex(parte)));
      Tela(m.NumeroSerie, [&] {
        return fmt::format("{} [{}.{:06x}] - IN ({:04x}) 1/1 ({})", RotuloComponente(fRem), m.NumeroSerie, fId,
                           parte.size(), Hex(parte));
      });
      ProcessarMensagem(m);
      return;
    }
    if (numero == 1) {
      fLonga = TMensagemTunel{};
      fLonga.Rem = fRem;
      fLonga.Dest = fDest;
      fLonga.Interpretar(parte);
      fInicioLonga = std::string(parte.substr(0, 2));
      fLonga.NumeroSerie = NumeroSerie();
      fLonga.IDThread = fId;
    } else {
      fLonga.Mensagem.assign(parte);
    }
    {
      std::lock_guard g(fTrava);
      if (fLonga.Tipo == tmBaixaLog)
        EstadoSessao = 5;
      else
        fLonga.Tipo = EstadoSessao == 5 ? tmBaixaLog : tmDadosLongos;
    }
    fLonga.Informacao = fmt::format("{} de {}", numero, total);
    TMensagemTunel copia = fLonga;
    ProcessarMensagem(copia);
  } catch (const std::exception& e) {
    Log(fmt::format("AVL [{}.{:06x}] - ProcessarMensagemLonga: {}", NumeroSerie(), fId, e.what()), stError);
    Desconectar(total > 1 ? "Erro em ProcessarMensagemLonga" : "Erro em ProcessarMensagem");
  }
}

void TAVLConexao::ProcessarLogin() {
  TDadosLogin d = LerLogin(fLogin);
  fTimeOutPing = fServidor.fOpcoes.DeltaTimeOutPing + d.PeriodoPing;
  {
    std::lock_guard g(fTrava);
    fNumeroSerie = d.NumeroSerie;
    WeekNumberRollover = d.WeekNumberRollover;
    TimeOutComando = fServidor.fOpcoes.TimeOutResposta;
  }
  LoginEfetuado = true;
  // The login record itself is not logged: it carries what the unit proves itself with.
  Log(fmt::format("AVL [{}.{:06x}] - ProcessarLogin - Nova Conexão", d.NumeroSerie, fId));
  if (!Trim(d.NumeroSerie).empty()) {
    fServidor.DefinirSerial(shared_from_this(), d.NumeroSerie);
    if (auto velho = fServidor.Duplicado(d.NumeroSerie, fId)) {
      Log(fmt::format("AVL [{}.{:06x}] Desconectado pois equipamento reconectou por queda GSM -> RECONECTOU [{:06x}]",
                      d.NumeroSerie, velho->fId, fId),
          stError);
      velho->Desconectar("Desconectado por identificar Reconexão", true);
    }
    if (fServidor.fOpcoes.LogUnidades) {
      LogUnidade(
          fmt::format("IN ({:06X} {:02X} {:02X} {:04X}) 1/1 ({})", fId, fRem, fDest, fLogin.size(), Hex(fLogin)));
      asio::error_code ec;
      const auto par = fSocket.remote_endpoint(ec);
      LogUnidade("IP = " + (ec ? std::string() : par.address().to_string()));
    }
  }
  ContinuarLogin();
}

void TAVLConexao::ContinuarLogin() {
  if (fTerminada) return;
  const auto& o = fServidor.fOpcoes;
  const TDateTime agora = plataforma::Agora();
  const bool verao = o.VeraoInicio < agora && agora < o.VeraoFim;
  bool rollover;
  std::string serial;
  {
    std::lock_guard g(fTrava);
    rollover = WeekNumberRollover;
    serial = fNumeroSerie;
    CodigoComando = -33;
    EstadoSessao = 1;
    AguardandoResposta = true;
    DadosLogin = fLogin;
  }
  auto hora = DecomporHora(HoraDispositivo(agora, verao, rollover));
  Log(fmt::format("AVL [{}.{:06x}] Logado com sucesso - TimeOut Ping [{}] TimeOut Comando [{}] WeekNumberRollover[{}]",
                  serial, fId, fTimeOutPing, o.TimeOutResposta + 1, rollover ? "True" : "False"));
  Tela(serial, [&] { return fmt::format("AVL [{}] ============ logado com sucesso ============", serial); });
  EnviarMensagem(RespostaLogin(fRem, o.Token, hora), true);
  Log(fmt::format("AVL [{}.{:06x}] envia senha de login para dispositivo", serial, fId));
  if (Trim(serial).empty()) {
    // No login record: the answer goes out, then the socket is closed without notices.
    fFecharAposEscrita = true;
    fTerminada = true;
    fServidor.Remover(this);
    {
      std::lock_guard g(fTrava);
      RespostaAVL = 4;
      Acordar();
    }
    if (!fEscrevendo && fSaida.empty()) Fechar();
  }
}

void TAVLConexao::Acordar() {
  if (EventoEmEspera) EventoEmEspera = false;
  ++fSinais;
  fCv.notify_all();
}

void TAVLConexao::ProcessarMensagem(TMensagemTunel& m) {
  switch (m.Tipo) {
    case tmRespostaOK: {
      int estado;
      {
        std::lock_guard g(fTrava);
        estado = EstadoSessao;
      }
      if (estado == 1) {
        std::string login;
        {
          std::lock_guard g(fTrava);
          AguardandoResposta = false;
          login = DadosLogin;
        }
        for (int rem : {0, 10, 12, 13, 31}) {
          TMensagemTunel l;
          l.Interpretar(login);
          l.Rem = rem;
          l.Dest = m.Dest;
          l.NumeroSerie = m.NumeroSerie;
          l.IDThread = fId;
          EnviarServidor(l);
        }
        LiberarEscrita(0);
        std::lock_guard g(fTrava);
        CodigoComando = 0;
        Log(fmt::format("AVL [{}.{:06x}] - Logado com sucesso senha aceita", m.NumeroSerie, fId));
      } else if (estado == 5) {
        std::lock_guard g(fTrava);
        RespostaAVL = 0;
        AguardandoResposta = false;
        InicioLog.clear();
        Acordar();
        Log(fmt::format("AVL [{}.{:06x}] - Log gravado com sucesso", m.NumeroSerie, fId));
      } else {
        {
          std::lock_guard g(fTrava);
          m.CodigoComando = CodigoComando;
          CodigoComando = 0;
          RespostaAVL = 0;
          AguardandoResposta = false;
          Acordar();
        }
        EnviarServidor(m);
      }
      break;
    }
    case tmBaixaLog: {
      if (InicioLog.empty()) InicioLog = plataforma::FormatarDataHora("hhnnss", plataforma::Agora());
      // Log download file: Logs/AVL/<day>/<serial>_<start>.log; the serial never leaves its folder.
      try {
        namespace fs = std::filesystem;
        auto pasta = plataforma::config::PastaPrograma() / "Logs" / "AVL" /
                     plataforma::FormatarDataHora("yyyy-mm-dd", plataforma::Agora());
        fs::create_directories(pasta);
        std::ofstream f(pasta / (SerialParaCaminho(m.NumeroSerie) + "_" + InicioLog + ".log"), std::ios::app);
        f << Hex(m.Mensagem) << "\r\n";
      } catch (const std::exception& e) {
        Log(std::string("LogDispositivo: ") + e.what(), stError);
      }
      break;
    }
    case tmRespostaErro:
    case tmRespostaInvalida: {
      bool liberar;
      {
        std::lock_guard g(fTrava);
        m.CodigoComando = CodigoComando;
        RespostaAVL = 1;
        AguardandoResposta = false;
        Acordar();
        liberar = CodigoComando < 0;
        CodigoComando = 0;
      }
      EnviarServidor(m);
      if (liberar) LiberarEscrita(0);
      break;
    }
    case tmRespostaDesconexao:
    case tmRespostaCRCERR: {
      {
        std::lock_guard g(fTrava);
        AguardandoResposta = false;
        CodigoComando = 0;
        RespostaAVL = 4;
      }
      Log(fmt::format("AVL [{}.{:06x}] - Pedido de desconexao", m.NumeroSerie, fId));
      if (m.Tipo == tmRespostaCRCERR) Desconectar("Mensagem.Tipo = tmRespostaCRCERR");
      break;
    }
    case tmDados:
    case tmDadosLongos:
    case tmPacotesEnviados: {
      {
        std::lock_guard g(fTrava);
        m.CodigoComando = CodigoComando;
      }
      EnviarServidor(m);
      break;
    }
    default:
      Log(fmt::format("AVL [{}.{:06x}] - Mensagem enviada pelo equipamento não identificado", m.NumeroSerie, fId));
      break;
  }
}

void TAVLConexao::EnviarServidor(const TMensagemTunel& m) {
  try {
    TEnviaServidores e;
    e.IDThread = fId;
    e.NumeroSerie = m.NumeroSerie;
    e.Rem = m.Rem;
    e.Mensagem = m.Mensagem;
    e.Tipo = m.Tipo;
    e.Informacao = m.Informacao;
    e.CodigoComando = m.CodigoComando;
    if (m.Tipo == tmDadosLongos) e.InicioMensagem = fInicioLonga;
    fServidor.fEnvio.AdicionarEnvio(std::move(e));
  } catch (const std::exception& x) {
    Log(fmt::format("AVL [{}.{:06x}] - EnviarServidor: {}", m.NumeroSerie, fId, x.what()), stError);
    Desconectar("Erro em EnviarServidor", false);
  }
}

template <class Texto>
void TAVLConexao::Tela(const std::string& serial, Texto&& texto) {
  ILogTela* t = fServidor.fLogTela.load(std::memory_order_relaxed);
  if (t && t->Ativo()) t->LogTela(serial, texto());
}

void TAVLConexao::LogUnidade(std::string_view texto) {
  auto* log = fServidor.fOpcoes.LogUnidades;
  if (!log) return;
  const std::string serial = NumeroSerie();
  if (Trim(serial).empty()) return;
  log->Adicionar(serial, texto);
}

// One "OUT" line per 512-byte piece of the frame, each with the payload bytes the piece carries
// (the frame header is in the line's own fields). The login answer's token is what the units
// take the tunnel for: it is never written, its bytes show as "*".
void TAVLConexao::LogSaida(std::string_view quadro, bool respostaLogin) {
  if (!fServidor.fOpcoes.LogUnidades || quadro.size() < kCabecalho || quadro[0] != kQuadroDados) return;
  const auto rem = static_cast<uint8_t>(quadro[1]), dest = static_cast<uint8_t>(quadro[2]);
  const size_t tamanho = quadro.size() - kCabecalho;
  // The header's own length field (the login answer's counts its token only).
  const unsigned campo = (static_cast<uint8_t>(quadro[3]) << 8) | static_cast<uint8_t>(quadro[4]);
  std::string hex = Hex(quadro.substr(kCabecalho));
  if (respostaLogin) hex.replace(0, std::min<size_t>(16, hex.size()), std::min<size_t>(16, hex.size()), '*');
  constexpr size_t kPedaco = 512;
  const size_t pedacos = (quadro.size() + kPedaco - 1) / kPedaco;
  for (size_t i = 0; i < pedacos; ++i) {
    const size_t ini = i == 0 ? 0 : i * kPedaco - kCabecalho;
    const size_t fim = std::min(tamanho, (i + 1) * kPedaco - kCabecalho);
    LogUnidade(fmt::format("OUT({:06X} {:02X} {:02X} {:04X}) {}/{}>({})", fId, rem, dest, campo, i + 1, pedacos,
                           std::string_view(hex).substr(ini * 2, (fim - ini) * 2)));
  }
}

void TAVLConexao::EnviarMensagem(std::string quadro, bool respostaLogin) {
  LogSaida(quadro, respostaLogin);
  if (quadro.size() >= kCabecalho && quadro[0] == kQuadroDados) {
    const std::string serial = NumeroSerie();
    Tela(serial, [&] {
      // The login answer's token never reaches the screen either.
      std::string hex = Hex(std::string_view(quadro).substr(kCabecalho, 512 - kCabecalho));
      if (respostaLogin) hex.replace(0, std::min<size_t>(16, hex.size()), std::min<size_t>(16, hex.size()), '*');
      return fmt::format("{} [{}] - OUT({:04x}) 1/{}>({})", RotuloComponente(static_cast<uint8_t>(quadro[1])), serial,
                         quadro.size() - kCabecalho, (quadro.size() + 511) / 512, hex);
    });
  }
  // The whole frame always goes out: a command longer than one piece is never cut short.
  asio::post(fStrand, [self = shared_from_this(), q = std::move(quadro)]() mutable {
    if (self->fTerminada && !self->fFecharAposEscrita) return;
    self->fSaida.push_back(std::move(q));
    if (!self->fEscrevendo) self->Escrever_();
  });
}

void TAVLConexao::Escrever_() {
  if (fSaida.empty()) {
    fEscrevendo = false;
    if (fFecharAposEscrita) Fechar();
    return;
  }
  fEscrevendo = true;
  asio::async_write(
      fSocket, asio::buffer(fSaida.front()),
      asio::bind_executor(fStrand, [self = shared_from_this()](asio::error_code ec, size_t) {
        self->fSaida.pop_front();
        if (ec) {
          self->fEscrevendo = false;
          self->fSaida.clear();
          if (!self->fTerminada) {
            self->Log(fmt::format("AVL [{}.{:06x}] - EnviarMensagem: {}", self->NumeroSerie(), self->fId, ec.message()),
                      stError);
            self->Desconectar("Erro Em EnviarMensagem");
          } else {
            self->Fechar();
          }
          return;
        }
        self->Escrever_();
      }));
}

void TAVLConexao::Fechar() {
  asio::error_code ec;
  fTimer.cancel();
  fSocket.shutdown(asio::socket_base::shutdown_both, ec);
  fSocket.close(ec);
}

void TAVLConexao::Desconectar(const std::string& motivo, bool avisar) {
  if (fTerminada.exchange(true)) return;
  std::string serial;
  {
    std::lock_guard g(fTrava);
    serial = fNumeroSerie;
    RespostaAVL = 4;
    Acordar();  // a command waiting on this link ends now
  }
  if (!Trim(serial).empty() && avisar) {
    Log(fmt::format("AVL [{}.{:06x}] {}", serial, fId, motivo.empty() ? "Desconectado" : motivo), stError);
    Tela(serial, [&] { return fmt::format("AVL [{}] ############ desconectado #############", serial); });
    LogUnidade(fmt::format("[{:06X}] - Equipamento desconectado{}", fId, motivo.empty() ? "" : ": " + motivo));
    for (int rem : {0, 12, 13, 31, 28}) {
      TEnviaServidores e;
      e.IDThread = fId;
      e.NumeroSerie = serial;
      e.Rem = rem;
      e.Mensagem = "[c";
      e.Tipo = tmRespostaDesconexao;
      try {
        fServidor.fEnvio.AdicionarEnvio(std::move(e));
      } catch (const std::exception& x) {
        // The sending thread is stopping: the servers learn of the disconnection when the
        // tunnel's own link to them ends.
        Log(fmt::format("AVL [{}.{:06x}] aviso de desconexão não enviado: {}", serial, fId, x.what()), stError);
      }
    }
  } else if (!motivo.empty()) {
    Log(fmt::format("AVL [{}.{:06x}] {}", serial, fId, motivo), stError);
  }
  fServidor.Remover(this);
  asio::post(fStrand, [self = shared_from_this()] {
    // What was queued before the close (an answer already on its way) is still written.
    if (self->fEscrevendo) {
      self->fFecharAposEscrita = true;
      return;
    }
    self->Fechar();
  });
}

// ---------------------------------------------------------------------------------------------
// Command path.

bool TAVLConexao::PermissaoParaEscrever(int64_t codigo) {
  // The wait gives up when the link ends, and after the command's own time-out: a unit that
  // never acknowledges its login answer must not hold a command forever.
  std::unique_lock g(fTrava);
  const auto limite = Relogio::now() + fServidor.fOpcoes.Minuto * std::max(1, TimeOutComando + 1);
  while (!(fPermissaoAberta && !EscritaOcupada)) {
    if (fTerminada) return false;
    if (fCv.wait_until(g, limite) == std::cv_status::timeout && !(fPermissaoAberta && !EscritaOcupada)) {
      Log(fmt::format("[{:06x}] PermissaoParaEscrever [Comando: {}]: TEMPO ESGOTADO", fId, codigo), stError);
      return false;
    }
  }
  EscritaOcupada = true;
  Log(fmt::format("[{:06x}] PermissaoParaEscrever [Comando: {}]: SUCESSO", fId, codigo));
  return true;
}

void TAVLConexao::LiberarEscrita(int64_t codigo) {
  {
    std::lock_guard g(fTrava);
    EscritaOcupada = false;
    fPermissaoAberta = true;
  }
  fCv.notify_all();
  Log(fmt::format("[{:06x}] LiberarEscrita [Comando: {}]", fId, codigo));
}

bool TAVLConexao::ComandoExpirou() const {
  std::lock_guard g(fTrava);
  return Relogio::now() - UltimaAtividade > fServidor.fOpcoes.Minuto * TimeOutComando;
}

int TAVLConexao::Escrever(const std::string& dados, int destinatario, int64_t codigo) {
  Log(fmt::format("[{:06x}] Escrever [Comando: {}] => [Dest: {}]: {}", fId, codigo, destinatario,
                  Hex(std::string_view(dados).substr(0, 2))));
  // Too long for the 16-bit length: refused before anything is taken (never cut short).
  std::string quadro = MontarQuadro(kRemTunel, static_cast<uint8_t>(destinatario), dados);
  if (!PermissaoParaEscrever(codigo)) return 4;
  struct Liberar {
    TAVLConexao* c;
    int64_t codigo;
    ~Liberar() { c->LiberarEscrita(codigo); }
  } liberar{this, codigo};
  TravaRespostaServidor->Entrar();
  struct Sair {
    TPalvoxCriticalSection* t;
    ~Sair() { t->Sair(); }
  } sair{TravaRespostaServidor.get()};

  int resultado = 4;
  std::unique_lock g(fTrava);
  const int timeOutGuardado = TimeOutComando;
  if (fTerminada) {
    Log(fmt::format("[{:06x}] - TravaRespostaServidor: Não enviado pois thread está Terminada: {}", fId, codigo));
    return 4;
  }
  RespostaAVL = 5;
  CodigoComando = codigo;
  EstadoSessao = 2;
  AguardandoResposta = true;
  if (quadro.size() > 5000) TimeOutComando = 8;
  EventoEmEspera = true;
  // More than six 512-byte pieces is a long write: while it runs the unit counts as not
  // available to other commands ("Solicitar" answers 1, not "busy").
  if ((quadro.size() + 511) / 512 > 6) MensagemLonga = true;
  const uint64_t sinais = fSinais;
  ContadorTimeOut = 0;
  UltimaAtividade = Relogio::now();
  g.unlock();
  EnviarMensagem(std::move(quadro));
  g.lock();
  bool tempoEsgotado = false;
  for (;;) {
    if (fSinais != sinais) break;
    const auto expira = UltimaAtividade + fServidor.fOpcoes.Minuto * TimeOutComando;
    const auto fatia = std::min(Relogio::now() + fServidor.fOpcoes.Minuto, expira);
    if (fCv.wait_until(g, fatia) == std::cv_status::timeout && fSinais == sinais) {
      // A state changed without a wake-up ("[c": the unit announced it leaves) ends the wait at
      // its next turn; the unit's data keeps the command alive but must not keep it waiting.
      if (RespostaAVL != 5 || Relogio::now() >= UltimaAtividade + fServidor.fOpcoes.Minuto * TimeOutComando) {
        tempoEsgotado = true;
        break;
      }
    }
  }
  bool desconectar = false;
  if (RespostaAVL != 0 && tempoEsgotado) {
    resultado = RespostaAVL == 5 ? 1 : RespostaAVL;
  } else if (RespostaAVL == 1) {
    if (++FalhasComando > 9) desconectar = true;
    resultado = 4;
  } else if (RespostaAVL == 5) {
    resultado = 4;
  } else {
    resultado = RespostaAVL;
  }
  MensagemLonga = false;
  TimeOutComando = timeOutGuardado;
  const std::string serial = fNumeroSerie;
  g.unlock();
  if (desconectar) {
    Log(fmt::format("AVL [{}.{:06x}] - Desconectado por falha de comando: {} ", serial, fId, codigo), stError);
    Desconectar("Desconectado por falha de comando");
  }
  return resultado;
}

int TAVLConexao::EscreverRegiaoDispositivo(int destinatario, const std::string& dados, int64_t codigo) {
  Log(fmt::format("[{:06x}] EscreverRegiaoDispositivo [Comando: {}] => [Dest: {}]", fId, codigo, destinatario));
  if (!PermissaoParaEscrever(codigo)) return 4;
  try {
    TravaRespostaServidor->Entrar();
  } catch (...) {
    LiberarEscrita(codigo);
    throw;
  }
  int resultado = 5;
  {
    std::lock_guard g(fTrava);
    MensagemLonga = true;
  }
  try {
    std::unique_lock g(fTrava);
    ContadorTimeOut = 0;
    resultado = 4;
    RespostaAVL = 4;
    EstadoSessao = 2;
    AguardandoResposta = true;
    CodigoComando = codigo;
    const std::string cabeca = dados.substr(0, std::min<size_t>(3, dados.size()));
    const std::string regiao = dados.size() > 7 ? dados.substr(7) : std::string();
    const auto espera = fServidor.fOpcoes.Minuto * std::min(TimeOutComando, 10);
    for (size_t off = 0;; off += 200) {
      if (off >= regiao.size() && off > 0) break;
      if (regiao.empty()) break;
      std::string pedaco = regiao.substr(off, 200);
      std::string chunk = cabeca;
      chunk.push_back(static_cast<char>((off >> 8) & 0xFF));
      chunk.push_back(static_cast<char>(off & 0xFF));
      chunk.push_back(static_cast<char>((regiao.size() >> 8) & 0xFF));
      chunk.push_back(static_cast<char>(regiao.size() & 0xFF));
      chunk += pedaco;
      if (fTerminada) {
        resultado = 4;
        break;
      }
      EventoEmEspera = true;
      const uint64_t sinais = fSinais;
      g.unlock();
      EnviarMensagem(MontarQuadro(kRemTunel, static_cast<uint8_t>(destinatario), chunk));
      g.lock();
      if (!fCv.wait_for(g, espera, [&] { return fSinais != sinais; }))
        resultado = 3;
      else
        resultado = RespostaAVL;
      if (resultado == 4 || resultado == 3 || resultado == 1 || pedaco.size() < 200) break;
    }
    Log(fmt::format("AVL [{}.{:06x}] - Regiao Enviada para Dispositivo", fNumeroSerie, fId));
  } catch (const std::exception& e) {
    Log(fmt::format("AVL [{}.{:06x}] - Enviar Regiao: {}", NumeroSerie(), fId, e.what()), stError);
    Desconectar("Erro em Enviar Regiao");
  }
  {
    std::lock_guard g(fTrava);
    MensagemLonga = false;
  }
  LiberarEscrita(codigo);
  TravaRespostaServidor->Sair();
  return resultado;
}

void TAVLConexao::TimeOutServidor(int64_t codigo) {
  std::lock_guard g(fTrava);
  if (codigo == CodigoComando) {
    RespostaAVL = 1;
    Acordar();
    Log(fmt::format("[{:06x}] TimeOutServidor [Comando: {}]: SUCESSO", fId, codigo));
  } else {
    Log(fmt::format("[{:06x}] TimeOutServidor [ComandoEsperado: {}]: FALHA [ComandoEncontrado: {}]", fId, codigo,
                    CodigoComando));
  }
}

bool TAVLConexao::Consultar(bool& escritaOcupada, bool& rollover, int& timeOut) {
  std::lock_guard g(fTrava);
  escritaOcupada = EscritaOcupada;
  rollover = WeekNumberRollover;
  timeOut = TimeOutComando;
  return !MensagemLonga;
}

bool TAVLConexao::TempoReal(bool parar, const std::string& id) {
  TravaTempoReal->Entrar();
  struct Sair {
    TPalvoxCriticalSection* t;
    ~Sair() { t->Sair(); }
  } sair{TravaTempoReal.get()};
  std::lock_guard g(fTrava);
  // Only the first server that starts real time and the last one that stops it change the unit.
  if (parar) {
    if (!ListaTempoReal.erase(id)) return false;
    return ListaTempoReal.empty();
  }
  return ListaTempoReal.insert(id).second && ListaTempoReal.size() == 1;
}

// ---------------------------------------------------------------------------------------------

TServidorTunel::TServidorTunel(TOpcoesServidor opcoes, TAVLThreadEnvio& envio, TNorvaleLogger* log)
    : fOpcoes(std::move(opcoes)), fEnvio(envio), fLog(log), fAceitador(fIo), fTimerSuspensas(fIo) {}

void TServidorTunel::Suspender(std::shared_ptr<TAVLConexao> c) {
  c->fSuspensa = true;
  std::lock_guard g(fTravaSuspensas);
  fSuspensas.push_back(std::move(c));
  if (!fVigiandoSuspensas) {
    fVigiandoSuspensas = true;
    VigiarSuspensas();
  }
}

// With fTravaSuspensas held.
void TServidorTunel::VigiarSuspensas() {
  fTimerSuspensas.expires_after(std::chrono::milliseconds(20));
  fTimerSuspensas.async_wait([this](asio::error_code ec) {
    if (ec) return;
    std::vector<std::shared_ptr<TAVLConexao>> retomar;
    {
      std::lock_guard g(fTravaSuspensas);
      if (fEnvio.DiarioCheio() && !fShutdown) {
        VigiarSuspensas();
        return;
      }
      retomar.swap(fSuspensas);
      fVigiandoSuspensas = false;
    }
    for (auto& c : retomar)
      asio::post(c->fStrand, [c] {
        c->fSuspensa = false;
        c->fUltimaLeituraMs = AgoraMs();
        if (!c->fTerminada) c->Ler();
      });
  });
}

TServidorTunel::~TServidorTunel() { Parar(); }

void TServidorTunel::Iniciar() {
  if (fAtivo) return;
  asio::ip::tcp::endpoint ep(asio::ip::make_address(fOpcoes.Endereco), fOpcoes.Porta);
  try {
    fAceitador.open(ep.protocol());
    // A program started from here must not inherit the listener (it would keep the port taken).
    ::fcntl(fAceitador.native_handle(), F_SETFD, FD_CLOEXEC);
    fAceitador.set_option(asio::socket_base::reuse_address(true));
    fAceitador.bind(ep);
    fAceitador.listen(asio::socket_base::max_listen_connections);
  } catch (...) {
    asio::error_code ec;
    fAceitador.close(ec);  // the watchdog tries again later
    throw;
  }
  fPortaLocal = fAceitador.local_endpoint().port();
  fShutdown = false;
  fTrabalho.emplace(fIo.get_executor());
  if (fIo.stopped()) fIo.restart();
  Aceitar();
  int n = fOpcoes.Threads > 0 ? fOpcoes.Threads
                              : static_cast<int>(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
  for (int i = 0; i < n; ++i) fThreads.emplace_back([this] { fIo.run(); });
  fAtivo = true;
}

void TServidorTunel::Aceitar() {
  fAceitador.async_accept([this](asio::error_code ec, asio::ip::tcp::socket s) {
    if (ec == asio::error::operation_aborted || !fAceitador.is_open()) return;
    if (!ec) {
      if (fShutdown) {
        asio::error_code e2;
        s.close(e2);
      } else {
        ::fcntl(s.native_handle(), F_SETFD, FD_CLOEXEC);
        const int64_t id = ++fContador;
        auto c = std::make_shared<TAVLConexao>(*this, std::move(s), id);
        {
          std::lock_guard g(fTravaLista);
          fLinks.emplace(id, c);
        }
        c->Iniciar();
      }
    } else if (fLog) {
      // Out of descriptors and the like: logged, and the server keeps accepting.
      fLog->Adicionar("TCPServerTunelConnect: " + ec.message(), false, {}, stError);
    }
    Aceitar();
  });
}

void TServidorTunel::Parar() {
  if (!fAtivo.exchange(false)) return;
  fShutdown = true;
  asio::post(fIo, [this] {
    asio::error_code ec;
    fAceitador.close(ec);
  });
  std::vector<std::shared_ptr<TAVLConexao>> todos;
  {
    std::lock_guard g(fTravaLista);
    for (auto& [id, c] : fLinks) todos.push_back(c);
  }
  for (auto& c : todos) c->Desconectar("Servidor encerrado");
  {
    std::lock_guard g(fTravaSuspensas);
    fTimerSuspensas.cancel();
    fSuspensas.clear();
    fVigiandoSuspensas = false;
  }
  fTrabalho.reset();
  for (auto& t : fThreads) t.join();
  fThreads.clear();
  std::lock_guard g(fTravaLista);
  fLinks.clear();
  fPorSerial.clear();
}

void TServidorTunel::DefinirSerial(const std::shared_ptr<TAVLConexao>& c, const std::string& serial) {
  std::lock_guard g(fTravaLista);
  fPorSerial[serial].emplace(c->fId, c);
}

void TServidorTunel::Remover(TAVLConexao* c) {
  const std::string serial = c->NumeroSerie();
  std::lock_guard g(fTravaLista);
  fLinks.erase(c->fId);
  auto it = fPorSerial.find(serial);
  if (it != fPorSerial.end()) {
    it->second.erase(c->fId);
    if (it->second.empty()) fPorSerial.erase(it);
  }
}

std::shared_ptr<TAVLConexao> TServidorTunel::Duplicado(const std::string& serial, int64_t id) {
  std::lock_guard g(fTravaLista);
  auto it = fPorSerial.find(serial);
  if (it == fPorSerial.end()) return nullptr;
  for (auto& [outro, w] : it->second) {
    if (outro == id) continue;
    auto c = w.lock();
    if (c && !c->Terminada()) return c;
  }
  return nullptr;
}

std::shared_ptr<TAVLConexao> TServidorTunel::getConexao(const std::string& serial) {
  std::lock_guard g(fTravaLista);
  auto it = fPorSerial.find(serial);
  if (it == fPorSerial.end()) return nullptr;
  for (auto& [id, w] : it->second)
    if (auto c = w.lock(); c && !c->Terminada()) return c;
  return nullptr;
}

std::vector<std::string> TServidorTunel::getListaConexao() {
  std::vector<std::shared_ptr<TAVLConexao>> todos;
  {
    std::lock_guard g(fTravaLista);
    todos.reserve(fLinks.size());
    for (auto& [id, c] : fLinks) todos.push_back(c);
  }
  std::vector<std::string> r;
  r.reserve(todos.size());
  for (auto& c : todos) r.push_back(c->NumeroSerie());
  return r;
}

size_t TServidorTunel::TotalConexoes() {
  std::lock_guard g(fTravaLista);
  return fLinks.size();
}

bool TServidorTunel::AVLConectado(const std::string& serial, int64_t codigo, bool& ocupada, bool& rollover,
                                  int& timeOut) {
  if (fLog)
    fLog->Adicionar(fmt::format("Procurando Equipamento [{}] para envio de comando", serial), false, {}, stDebug);
  auto c = getConexao(serial);
  if (!c) return false;
  return c->Consultar(ocupada, rollover, timeOut);
}

bool TServidorTunel::TempoReal(const std::string& serial, bool parar, const std::string& id) {
  try {
    auto c = getConexao(serial);
    if (!c) return false;
    return c->TempoReal(parar, id);
  } catch (const std::exception& e) {
    if (fLog) fLog->Adicionar(std::string("TCPServerTunelTempoReal: ") + e.what(), false, {}, stError);
    return false;
  }
}

}  // namespace tunel
