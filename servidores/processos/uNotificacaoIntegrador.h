#pragma once
// TNotificacaoIntegrador: for every vehicle working a sector, a buffer of the vehicle's history
// points since the sector started. The sector thread reads the buffer to burn pacman points; with
// the integration switch on, each batch of new points also goes to the integration bridge
// ("recebeHistoricos" on "Bridge.HistoricosRastreamentoSetores").
//
// Every operation runs on the caller's thread (the sector thread) on the notifier's own database
// connection; the notifier's own thread only waits on its own wake-up event, never the sector
// thread's. Reads are due 90 seconds after the previous one; the clock and the interval are
// settable so that tests never sleep.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorTramix_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/bd/reconexao.h"
#include "servidores/processos/FuncoesComunsDB.h"
#include "servidores/processos/uProcessar.h"
#include "servidores/processos/uProcessarSetores.h"

namespace processos {

// Rows of one history read at most; a read that reaches it is followed by another at once.
inline constexpr int kLimiteCargaHistorico = 1500;
inline constexpr const char* kDestinoIntegrador = "Bridge.HistoricosRastreamentoSetores";
inline constexpr const char* kFuncaoIntegrador = "recebeHistoricos";
// Vehicles whose statuses one read-ahead statement fetches.
inline constexpr size_t kLoteStatus = 50;

// Key of a vehicle's buffer: the vehicle code in nine digits and the sector start,
// "000004711_20240131_0745".
std::string Mascara(int32_t codigoVeiculo, TDateTime inicioSetor);

struct TOpcoesNotificacao {
  bool Integracao = false;  // [Integracao] KRD: send new points to the bridge
  // Hours added to a history row's local time when it has no GMT time ([Integracao]
  // HorasGMTSemHorario).
  double HorasGMTSemHorario = 3;
  std::chrono::seconds IntervaloLeitura{90};
  std::function<TDateTime()> Agora = [] { return plataforma::Agora(); };
  // Sends the vehicle array to the bridge; none: nothing is sent. The host's checks that its broker
  // link is up.
  std::function<void(const ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp&)> Enviar;
};

// One vehicle's buffer in one fulfilled sector's run.
class THistoricoSetores {
public:
  THistoricoSetores(const ServidorTramix_Intf::VeiculoTramix_dbDisp& veiculo, TDateTime inicioSetor,
                    TDateTime ultimoPonto, std::function<TDateTime()> agora, std::chrono::seconds intervalo);

  // Appends the points later than the newest buffered one (each compared with the one before it);
  // records the number given as the last load. Returns how many were appended (the newest ones).
  int32_t AddHistorico(const ServidorTramix_Intf::ArrayOfHistoricoTramix_dbDisp& pontos);
  ServidorTramix_Intf::ArrayOfHistoricoTramix_dbDisp& getListaHistorico();
  // With limpar, keeps only the 10 newest points (none once removed). True when the last load
  // reached the row limit.
  bool RealizarNovaBaixa(bool limpar);
  // Brings the next read one interval closer.
  void ResetarTimeout();
  void Remover() { fRemovido = true; }
  // A read is due: more than the interval since the last one.
  bool TimeOutLeitura();

  bool Removido() const { return fRemovido; }
  const std::string& MotivoTimeout() const { return fMotivoTimeout; }
  TDateTime InicioSetor() const { return fInicioSetor; }
  TDateTime UltimoPonto() const { return fUltimoPonto; }
  int16_t UltimaCarga() const { return fUltimaCarga; }
  ServidorTramix_Intf::VeiculoTramix_dbDisp& Veiculo() { return *fVeiculo; }

private:
  std::unique_ptr<ServidorTramix_Intf::VeiculoTramix_dbDisp> fVeiculo;
  TDateTime fInicioSetor;
  TDateTime fUltimoPonto;
  std::function<TDateTime()> fAgora;
  std::chrono::seconds fIntervalo;
  TDateTime fUltimaLeitura;
  int16_t fUltimaCarga;
  std::string fMotivoTimeout;
  bool fRemovido = false;
};

class TNotificacaoIntegrador : public IHistoricoSetores {
public:
  // The thread starts at once and waits on its own event until Finalizar.
  TNotificacaoIntegrador(TNorvaleLogger& log, TContextoProcessar contexto, TOpcoesNotificacao opcoes);
  ~TNotificacaoIntegrador() override;
  TNotificacaoIntegrador(const TNotificacaoIntegrador&) = delete;
  TNotificacaoIntegrador& operator=(const TNotificacaoIntegrador&) = delete;

  void AtualizarListaHistorico(TSetorRealizado& sr) override;
  // The vehicle's buffer (made on first use), read again from the database when a read is due
  // (forcar: due now).
  THistoricoSetores& InicializarVeiculo(TSetorRealizado& sr, bool forcar);
  // The buffered points between inicio and fim, with the points just outside moved to the edges.
  std::vector<TPontoHistorico> BuscarHistoricoVeiculo(TSetorRealizado& sr, TDateTime inicio, TDateTime fim) override;
  TDateTime UltimoHistoricoConhecidoBase(TSetorRealizado& sr) override;
  bool RealizarNovaBaixa(TSetorRealizado& sr) override;
  void RemoverSetorRealizado(TSetorRealizado& sr) override;
  void LimparHistoricos() override;
  // The keypad statuses of the sectors' vehicles in one statement per kLoteStatus vehicles; each
  // sector's next status read takes its own from them (once) instead of a statement of its own.
  void AnteciparStatus(const std::vector<TSetorRealizado*>& setores) override;
  // Status reads made so far by statements of their own, and by the read-ahead (tests, benchmark).
  uint64_t LeiturasStatusIndividuais() const { return fLeiturasIndividuais.load(); }
  uint64_t LeiturasStatusAntecipadas() const { return fLeiturasAntecipadas.load(); }

  void Finalizar();
  // Wakes the notifier's thread (its own event).
  void Acordar();
  bool Integracao() const { return fOpcoes.Integracao; }
  size_t QuantidadeBuffers();

private:
  // One vehicle's keypad status as read: the status, the last package time and the repository
  // row's local and GMT times. Achou false: the read found no row.
  struct TStatusLido {
    bool Achou = false;
    TDateTime Status = 0, Pacote = 0, Local = 0, Gmt = 0;
  };
  void Execute(std::stop_token parar);
  void AplicarStatus(TSetorRealizado& sr, const TStatusLido& s);
  TConexao& Conexao();
  void ConexaoFalhou(const std::exception& e);
  plataforma::bd::TComando& Q(const std::string& nome, const std::string& sql);
  THistoricoSetores* Procurar(const std::string& chave);
  THistoricoSetores* Procurar(const TSetorRealizado& sr);
  std::unique_ptr<ServidorTramix_Intf::ArrayOfHistoricoTramix_dbDisp> MontarListaHistorico(TSetorRealizado& sr);
  void BuscarUltimoStatus(TSetorRealizado& sr);
  bool VerificarSeEmColeta(const TSetorRealizado& sr, TDateTime dataHora);
  void NotificarAMQ(const ServidorTramix_Intf::VeiculoTramix_dbDisp& veiculo);
  void NotificarNovosHistoricos(const ServidorTramix_Intf::VeiculoTramix_dbDisp& veiculo,
                                const ServidorTramix_Intf::ArrayOfHistoricoTramix_dbDisp& pontos);
  void Enviar(const ServidorTramix_Intf::VeiculoTramix_dbDisp& veiculo);
  TDateTime UltimoHistoricoConhecidoBaseSemTrava(TSetorRealizado& sr);
  THistoricoSetores& InicializarVeiculoSemTrava(TSetorRealizado& sr, bool forcar);

  TNorvaleLogger* fLog;
  TContextoProcessar fContexto;
  TOpcoesNotificacao fOpcoes;
  std::recursive_mutex fTrava;
  std::unique_ptr<plataforma::bd::TConexaoResiliente> fBanco;
  std::unique_ptr<TConexao> fConexao;
  std::unordered_map<std::string, std::unique_ptr<plataforma::bd::TComando>> fComandos;  // on fConexao
  std::chrono::steady_clock::time_point fUltimoCommitStatus{};
  // Buffers in insertion order.
  std::vector<std::pair<std::string, std::unique_ptr<THistoricoSetores>>> fListaBancoHorarios;
  // Statuses read ahead for the current batch, by device and vehicle (see AnteciparStatus).
  std::unordered_map<uint64_t, TStatusLido> fStatusAntecipados;
  std::atomic<uint64_t> fLeiturasIndividuais{0}, fLeiturasAntecipadas{0};

  std::mutex fMEvento;
  std::condition_variable fEventoNotificacao;
  bool fSinalizado = false;
  std::jthread fThread;
};

}  // namespace processos
