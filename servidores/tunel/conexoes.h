#pragma once
// The units' TCP server: one TAVLConexao per accepted socket, served on a few Asio threads
// (one strand per link), with the login exchange, the time-outs, the duplicate-login drop, the
// hand-over of every device message to the sending thread, and the command path that the
// broker side's exchange threads use (one command in flight per unit).
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <asio.hpp>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/base/datahora.h"
#include "servidores/tunel/envio.h"
#include "servidores/tunel/log_unidades.h"
#include "servidores/tunel/protocolo.h"

namespace tunel {

struct TOpcoesServidor {
  uint16_t Porta = 739;
  std::string Endereco = "0.0.0.0";
  int DeltaTimeOutPing = 10;  // minutes
  int TimeOutResposta = 2;    // minutes
  bool DesconectAoReceberMsgmZerada = false;
  std::array<uint8_t, 8> Token{};
  int SegundosMaximoEspera = 2400;
  TDateTime VeraoInicio = 0, VeraoFim = 0;
  // Length of the "minute" of every minute-based time-out (tests shorten it).
  std::chrono::milliseconds Minuto{60000};
  int Threads = 0;  // 0: the number of processors, at most 8
  // The units' day logs (the login, "IN (...)" and "OUT(...)" lines); none: not written.
  TLogDiarioUnidades* LogUnidades = nullptr;
};

// The window's per-device log panel ("LogTela"): screen lines are built only while it is shown.
class ILogTela {
public:
  virtual ~ILogTela() = default;
  virtual bool Ativo() const = 0;
  virtual void LogTela(const std::string& numeroSerie, const std::string& texto) = 0;
};

// A lock with a maximum hold time: a waiter raises once the holder kept it longer than the limit.
class TPalvoxCriticalSection {
public:
  explicit TPalvoxCriticalSection(int segundosMaximoEspera);
  void Entrar();
  void Sair();
  int SegundosMaximoEspera() const { return fLimite; }

private:
  std::mutex fTrava;
  std::condition_variable fCv;
  bool fOcupada = false;
  std::chrono::steady_clock::time_point fInicioPosse;
  int fLimite;
};

class TServidorTunel;

class TAVLConexao : public std::enable_shared_from_this<TAVLConexao> {
public:
  TAVLConexao(TServidorTunel& servidor, asio::ip::tcp::socket socket, int64_t id);
  ~TAVLConexao();

  int64_t IDThread() const { return fId; }
  std::string NumeroSerie() const;
  bool Terminada() const { return fTerminada.load(); }

  // Command path (exchange threads).
  int Escrever(const std::string& dados, int destinatario, int64_t codigoComando);
  int EscreverRegiaoDispositivo(int destinatario, const std::string& dados, int64_t codigoComando);
  void TimeOutServidor(int64_t codigoComando);
  // Solicitar's look-up: fills the outputs and answers whether no long write runs.
  bool Consultar(bool& escritaOcupada, bool& rollover, int& timeOut);
  bool TempoReal(bool parar, const std::string& identificador);
  // The unit's command expired: more than TimeOutComando minutes since its last activity.
  bool ComandoExpirou() const;

  void Desconectar(const std::string& motivo, bool avisar = true);

private:
  friend class TServidorTunel;
  void Iniciar();
  void Ler();
  // The read ended: the unit closed the link or the socket failed.
  void FimDaLeitura(const asio::error_code& ec);
  void ArmarTimer();
  void AoTimer();
  void Dados(std::string_view bytes);
  void AoCabecalho(uint8_t rem, uint8_t dest, uint16_t tamanho);
  void AoParte(std::string_view parte, int numero, int total);
  void ProcessarLogin();
  void ContinuarLogin();
  void ProcessarMensagem(TMensagemTunel& m);
  void EnviarServidor(const TMensagemTunel& m);
  void EnviarMensagem(std::string quadro, bool respostaLogin = false);  // any thread
  // The unit's day log (when the server keeps one and the unit logged in with a serial).
  void LogUnidade(std::string_view texto);
  void LogSaida(std::string_view quadro, bool respostaLogin);
  // The window's screen line, when its log panel is shown.
  template <class Texto>
  void Tela(const std::string& serial, Texto&& texto);
  void Escrever_();  // strand: the next queued frame
  void Fechar();     // strand
  void Acordar();    // with fTrava held
  bool PermissaoParaEscrever(int64_t codigo);
  void LiberarEscrita(int64_t codigo);
  void Log(const std::string& texto, TLogLevel nivel = stDebug);

  TServidorTunel& fServidor;
  asio::ip::tcp::socket fSocket;
  asio::strand<asio::io_context::executor_type> fStrand;
  asio::steady_timer fTimer;
  const int64_t fId;
  std::array<char, 2048> fBuf{};
  std::unique_ptr<TLeitorQuadros> fLeitor;
  std::deque<std::string> fSaida;   // strand
  bool fEscrevendo = false;         // strand
  bool fFecharAposEscrita = false;  // strand
  std::atomic<bool> fTerminada{false};
  std::atomic<bool> fSuspensa{false};  // not read while the sending journal is full
  std::atomic<int64_t> fUltimaLeituraMs{0};

  // Reader state (strand).
  bool LoginEfetuado = false;
  uint8_t fRem = 0, fDest = 0;
  uint16_t fTamanho = 0;  // payload length of the frame being read
  std::string fLogin;
  TMensagemTunel fLonga;
  std::string fInicioLonga;
  int fTimeOutPing = 0;
  std::string InicioLog;

  // Shared with the command path (fTrava).
  mutable std::mutex fTrava;
  std::condition_variable fCv;
  std::string fNumeroSerie;
  bool WeekNumberRollover = false;
  std::string DadosLogin;
  bool EscritaOcupada = true;
  bool fPermissaoAberta = false;  // the login answer was acknowledged once
  bool MensagemLonga = false;
  bool AguardandoResposta = false;
  bool EventoEmEspera = false;
  uint64_t fSinais = 0;  // RespostaServidor: every wake-up counts one
  int RespostaAVL = 4;
  int64_t CodigoComando = 0;
  int EstadoSessao = 0;
  int TimeOutComando = 0;
  int ContadorTimeOut = 0;
  int FalhasComando = 0;
  std::chrono::steady_clock::time_point UltimaAtividade;
  std::set<std::string> ListaTempoReal;
  std::unique_ptr<TPalvoxCriticalSection> TravaRespostaServidor;
  std::unique_ptr<TPalvoxCriticalSection> TravaTempoReal;
};

class TServidorTunel {
public:
  TServidorTunel(TOpcoesServidor opcoes, TAVLThreadEnvio& envio, TNorvaleLogger* log);
  ~TServidorTunel();

  // Listens and starts the threads; raises when the port cannot be taken.
  void Iniciar();
  // Shuts down: no new sockets, every link closed (with its notices), threads joined.
  void Parar();
  bool Ativo() const { return fAtivo.load(); }
  uint16_t PortaLocal() const { return fPortaLocal; }

  std::shared_ptr<TAVLConexao> getConexao(const std::string& numeroSerie);
  // The serial of every link in accept order, those not logged in as empty texts.
  std::vector<std::string> getListaConexao();
  size_t TotalConexoes();
  int64_t UltimoID() const { return fContador.load(); }
  bool AVLConectado(const std::string& numeroSerie, int64_t codigoComando, bool& escritaOcupada, bool& rollover,
                    int& timeOut);
  bool TempoReal(const std::string& numeroSerie, bool parar, const std::string& identificador);

  const TOpcoesServidor& Opcoes() const { return fOpcoes; }
  TAVLThreadEnvio& Envio() { return fEnvio; }
  TNorvaleLogger* Log() const { return fLog; }
  bool EmShutdown() const { return fShutdown.load(); }
  // The window's stop button: new sockets are refused and read time-outs close links at once,
  // while the links already up go on until the program ends.
  void SinalizarShutdown() { fShutdown = true; }
  // The window's log panel (none: no screen lines). The panel outlives no server.
  void DefinirLogTela(ILogTela* tela) { fLogTela = tela; }

private:
  friend class TAVLConexao;
  void Aceitar();
  void DefinirSerial(const std::shared_ptr<TAVLConexao>& c, const std::string& serial);
  void Remover(TAVLConexao* c);
  // The older link of the serial (not c itself), or none.
  std::shared_ptr<TAVLConexao> Duplicado(const std::string& serial, int64_t id);
  // The link stops reading while the sending journal is full; all suspended links read again
  // once it is not (checked every 20 ms).
  void Suspender(std::shared_ptr<TAVLConexao> c);
  void VigiarSuspensas();

  TOpcoesServidor fOpcoes;
  TAVLThreadEnvio& fEnvio;
  TNorvaleLogger* fLog;
  asio::io_context fIo;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> fTrabalho;
  asio::ip::tcp::acceptor fAceitador;
  std::vector<std::thread> fThreads;
  std::atomic<bool> fAtivo{false};
  std::atomic<bool> fShutdown{false};
  std::atomic<ILogTela*> fLogTela{nullptr};
  std::atomic<int64_t> fContador{0};
  uint16_t fPortaLocal = 0;
  std::mutex fTravaLista;  // the thread list: both maps
  std::map<int64_t, std::shared_ptr<TAVLConexao>> fLinks;
  std::unordered_map<std::string, std::map<int64_t, std::weak_ptr<TAVLConexao>>> fPorSerial;
  std::mutex fTravaSuspensas;
  std::vector<std::shared_ptr<TAVLConexao>> fSuspensas;
  bool fVigiandoSuspensas = false;
  asio::steady_timer fTimerSuspensas;
};

}  // namespace tunel
