#pragma once
// TProcessarHistorico: the history store's worker. It takes the history packets of the vehicles
// the distributor gives it, checks each against the unit's packet sequence, drops the points
// already stored, writes the rest with their side rows and the device state, and tells the
// processing server which vehicles got history. It also keeps every vehicle's state in memory
// and asks a unit for a history download (a "BHR" command) when its history has a gap or it went
// silent.
//
// Nothing is lost: a packet's broker message is acknowledged only after its rows are committed
// (or it was refused for good). The packets a cycle takes share one transaction, each under a
// savepoint of its own: one commit (one disk flush) for up to 150 packets, where a commit per
// packet bound a fleet sending one-point packets to the disk's flush rate. Over TCP every
// statement is a round trip: a small packet's writes (history rows, side rows, device row, running
// number) go as one statement, which needs no savepoint, the statements of up to 16 small packets
// of different vehicles go together, and the keys of the history rows are drawn once per cycle.
// While the database is
// away the packets wait in the queue. Every commit, the intermediate ones of a long download
// included, also writes the device's last stored time and the vehicle's running number, so that a
// download delivered again after a crash finds the rows it already stored and stores none of them
// twice.
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "contrato/DBDispositivos_Intf.h"
#include "servidores/dbdispositivos/uProcessar.h"

namespace hist {

// What a worker took from its queue and could not finish goes back ahead of what came meanwhile
// (`itens[desde..]`), so that the order of arrival holds.
template <class T>
void DevolverAFrente(std::vector<T>& fila, std::vector<T>& itens, size_t desde = 0) {
  std::vector<T> r;
  for (size_t i = desde; i < itens.size(); ++i) r.push_back(std::move(itens[i]));
  for (auto& x : fila) r.push_back(std::move(x));
  fila.swap(r);
  itens.clear();
}

inline constexpr int32_t ConstanteBaixaHistorico = 99999;
// The program's log folder, as the loggers write it.
inline constexpr const char* kPastaLogs = ".\\Logs\\DBDispositivosHistorico\\";

// A packet as the handler received it.
struct TPacoteHistorico {
  std::unique_ptr<DBDispositivos_Intf::THistoricoRastreamento> Pacote;
  std::shared_ptr<void> Conclusao;  // the broker message's completion token
};

// An explicit download request ("InserirPendenciaBaixaHistorico").
struct TSolicitacaoBaixaHist {
  std::string NumeroSerie, IdentificadorDispositivo, IdentificadorTecnologia, Descricao;
  std::unique_ptr<DBDispositivos_Intf::TLocalizacaoZORO> UltimaPosicaoConhecida;
};

struct TNotificacaoBaixaHistorico {
  int32_t CodigoVeiculo = 0, CodigoDispositivo = 0;
  TDateTime DataHora = 0;
};

struct TInfoVeiculo {
  int32_t CodigoVeiculo = 0, CodigoDispositivo = 0, CodigoEmpresa = 0;
  std::string NumeroSerie;
};

// What the worker uses of the rest of the program.
struct TServicosHistorico {
  int32_t KMCorteHistorico = 2000;
  std::function<bool()> ModoDepuracao;
  std::function<bool(const std::string&)> VerificarReplicado;
  std::function<bool()> InserirComandoHistorico;
  // Hands a download request to the command-building worker; false when there is none.
  std::function<bool(const DBDispositivos_Intf::TEnvioComandos&)> ProcessarComando;
  std::function<void(const TNotificacaoBaixaHistorico&)> NotificarTerminoComandoBaixaHistorico;
  // "UltimoValorTrena": vehicle, device, local time, GMT time, value.
  std::function<void(int32_t, int32_t, TDateTime, TDateTime, int32_t)> NotificarTrena;
  std::function<bool()> ServidorTramixLigado;
  // Hands the stored points to the forwarding thread; false when it does not exist.
  std::function<bool(const TInfoVeiculo&, const DBDispositivos_Intf::ListaPontosBaixaHistorico&,
                     const DBDispositivos_Intf::TLocalizacaoZORO&)>
      RecebeHistorico;
};

struct TUltimaTrena {
  int64_t Codigo = 0;
  int32_t Valor = 0;
  TDateTime DataHora = 0, DataHoraGMT = 0;
};

// A vehicle's history state.
struct TVeiculoBaixaHistoricoLog {
  std::string NumeroSerie;
  int32_t CodigoVeiculo = 0, CodigoDispositivo = 0, CodigoEmpresa = 0;
  int32_t IDPacote = ConstanteBaixaHistorico;
  TDateTime DataHoraBaixaHistorico = 0;
  TDateTime DataHoraUltimaInformacao = 0;
  bool EmColeta = false, Ignicao = false;
  int64_t Hodometro = 0;
  int32_t HodometroSobra = 0;
  int32_t Horimetro = 0;  // seconds
  int32_t Latitude = 0, Longitude = 0;
  int32_t ConsumoAbsolutoAnterior = 0;
  std::string IdentificadorTipoDispositivo = "00";
  int32_t CodigoTipoDispositivo = 0, CodigoGrupoCgVeiculo = 0, CgVeiculoCrc = 0;
  DBDispositivos_Intf::TLocalizacaoZORO UltimoPeriodicoConhecido;
  std::unique_ptr<TNorvaleLogger> Log;
  bool LogEmUso = false;  // in the worker's list of vehicle logs that may hold their file open
  TUltimaTrena UltimaTrena;
  int64_t TrenaCodigoAnterior = 0;
  int32_t SequencialControle = 0;
  int32_t HorimetroReferenciaSegundos = 0;
  TDateTime HorimetroReferenciaData = 0;
  bool HodometroDoDispositivo = false;
  int64_t HodometroBase = 0;  // metres

  ~TVeiculoBaixaHistoricoLog();
  void RegistrarTrena(int64_t codigo, int32_t valor, TDateTime local, TDateTime gmt);
  bool TrenaAlterada() const { return UltimaTrena.Codigo != TrenaCodigoAnterior; }
  void AlterarHodometro(int64_t metros);
};

// A write of a packet (its statement and the values of its parameters), kept until the packet's
// writes go to the database together.
struct TDefEscrita;
class TValoresEscrita;

// Whether a packet with points continues the unit's sequence (the replicated and download cases
// aside): numbering scheme, number stored, number received.
bool PacoteEmSequencia(int32_t versao, int32_t armazenado, int32_t recebido);

class TProcessarHistorico : public dbd::TProcessar {
public:
  TProcessarHistorico(int32_t numeroThread, dbd::TContextoProcessar contexto, TServicosHistorico servicos,
                      uint32_t tempoEspera = 333);
  ~TProcessarHistorico() override;

  // Queues a packet (the distributor's thread); the worker takes it within 333 ms, or at once
  // when a whole cycle's worth is queued.
  void ProcessarHistorico(TPacoteHistorico pacote);
  void AdicionarComandoPendente(TSolicitacaoBaixaHist solicitacao);
  void AdicionarListaControle(const std::string& numeroSerie, TDateTime referencia);
  void AtualizarListaVeiculos() { RecarregarVeiculos = true; }
  int32_t NumeroThread() const { return numeroThread_; }
  int TotalEspera() const { return totalEspera_.load(); }
  int TotalExecucao() const { return totalExecucao_.load(); }
  // Packets taken off the queue and finished (stored, refused or dropped): tests wait on it.
  uint64_t PacotesConcluidos() const { return concluidos_.load(); }
  // Packets whose writes went to the database as one statement.
  uint64_t PacotesEmUmComando() const { return emUmComando_.load(); }
  // Of those, the packets whose statement carried other vehicles' packets too.
  uint64_t PacotesAgrupados() const { return agrupados_.load(); }

  std::atomic<bool> RecarregarVeiculos{true};
  // Vehicle logs whose file the worker keeps open at most (set before Iniciar): the oldest used
  // one's file is closed past it, and opened again by its next line.
  size_t MaximoLogsAbertos = 256;

protected:
  void InicializarVariaveisBD() override;
  void Processar() override;
  void VerificarBaixasAtrasadas() override;
  void AoPerderConexao() override;

private:
  // The vehicle of a serial into the control list once (scListaControle_ held).
  void PorNaListaControle(const std::string& numeroSerie, TDateTime referencia);
  struct TEstado;
  void CarregarVeiculos();
  TVeiculoBaixaHistoricoLog* BuscarVeiculo(const std::string& numeroSerie);
  TNorvaleLogger& LogVeiculo(TVeiculoBaixaHistoricoLog& v);
  void ProcessarComandosPendentes();
  // A packet stored in the cycle's transaction, waiting for its commit: then its points go on
  // and its message is acknowledged.
  struct TArmazenado {
    size_t Indice;
    TVeiculoBaixaHistoricoLog* Veiculo;  // null: refused or dropped, nothing to send on
    bool Aceito;
  };
  void ProcessarPacote(TPacoteHistorico& item, size_t indice, int n, TDateTime& limite);
  // A packet's end once its writes are done: its notice, its place among the cycle's stored
  // packets, its log block; or its refusal (logged, undone alone, acknowledged with the cycle).
  void ConcluirPacote(size_t indice, TVeiculoBaixaHistoricoLog* v, bool aceito,
                      const TNotificacaoBaixaHistorico& notificacao);
  void RecusarPacote(const std::exception& e, const std::string& passo, size_t indice, TVeiculoBaixaHistoricoLog* v);
  // Small packets of different vehicles go to the database together, one statement for up to 16
  // of them of the same shape: the database's work, not the round trips, then bounds the store. A
  // packet whose writes were all kept joins its shape's group (false: it writes now); a group is
  // written when full, every group before a packet of a vehicle in one of them or one that writes
  // as it goes, and before the cycle's commit. A group the database refuses is written again packet by packet,
  // as each went alone before, so that only the packet at fault is refused.
  bool AgruparPacote(size_t indice, TVeiculoBaixaHistoricoLog* v, bool aceito,
                     const TNotificacaoBaixaHistorico& notificacao, const std::string& passo);
  bool NoGrupo(const TVeiculoBaixaHistoricoLog* v) const;
  // Writes every group (oldest first), or group `indice` alone.
  void EscreverGrupos();
  void EscreverGrupo(size_t indice);
  // The writes listed for the next block as one EXECUTE BLOCK; false when the database refused it
  // (nothing of it is left).
  bool EscreverBloco();
  // A packet's own work in the cycle's transaction: marked when it starts, undone alone when it
  // fails. When undoing it alone is not possible the whole transaction is rolled back and
  // cicloDesfeito_ says so.
  void MarcarPacote();
  void DesfazerPacote();
  // A small packet's writes are kept and sent at its end as one statement, which the database
  // undoes whole when it fails: no savepoint, one round trip. Past what one statement carries, or
  // when an intermediate commit comes, the savepoint is placed and what was kept is written.
  void Escrever(std::unique_ptr<plataforma::bd::TComando>& comando, TValoresEscrita&& valores,
                std::shared_ptr<uint64_t> linhas = {});
  // Runs after the writes asked for before it have been done.
  void DepoisDasEscritas(std::function<void()> passo);
  void EscreverPendentes();
  void EscreverImediato();
  // What was kept goes one statement at a time, in its order.
  void EscreverUmAUm();
  // n consecutive keys of the history rows, drawn for the rest of the cycle at once.
  int64_t ReservarChaves(int n);
  // Commits the cycle's packets, sends their points on and acknowledges them.
  void ConcluirCiclo(std::vector<TPacoteHistorico>& interna);
  // The cycle's packets not acknowledged go back ahead of the queue.
  void DevolverCiclo(std::vector<TPacoteHistorico>& interna);
  // True when every point of the packet is at or before the last stored one (a redelivery).
  bool JaGravado(const TVeiculoBaixaHistoricoLog& v, DBDispositivos_Intf::THistoricoRastreamento& p);
  bool ValidarSequencia(TVeiculoBaixaHistoricoLog& v, const DBDispositivos_Intf::THistoricoRastreamento& p);
  void RemoverDuplicados(TVeiculoBaixaHistoricoLog& v, DBDispositivos_Intf::THistoricoRastreamento& p);
  int InserirPontos(TVeiculoBaixaHistoricoLog& v, DBDispositivos_Intf::THistoricoRastreamento& p, TDateTime limite);
  void AtualizarInfoPacote(TVeiculoBaixaHistoricoLog& v, const DBDispositivos_Intf::THistoricoRastreamento& p,
                           int pontos);
  void ValidarPacoteDispositivo(TVeiculoBaixaHistoricoLog& v, int32_t idPacote,
                                const DBDispositivos_Intf::TLocalizacaoZORO* posicao, const std::string& tecnologia,
                                const std::string& dispositivo);
  void GerarBaixaHistorico(TVeiculoBaixaHistoricoLog& v, const std::string& dispositivo, const std::string& motivo,
                           TDateTime recebido, const DBDispositivos_Intf::TLocalizacaoZORO* posicao,
                           const std::string& tecnologia);
  // False when no command-building worker took the request (none exists at the moment).
  bool ProcessarComando(TVeiculoBaixaHistoricoLog& v, const std::string& descricao, const std::string& tecnologia,
                        const std::string& dispositivo);
  void GravarControle(TVeiculoBaixaHistoricoLog& v);

public:
  // Writes the device state row (and the running number when points were stored).
  void AtualizarPacote(TVeiculoBaixaHistoricoLog& v, int32_t numero,
                       const DBDispositivos_Intf::TLocalizacaoZORO* posicao, int pontos);
  void RegistrarHorimetro(TVeiculoBaixaHistoricoLog& v, int32_t minutos, TDateTime gmt);

private:
  // Forwards the points (after storage) with the vehicle's last periodic position.
  void NotificarBus(TVeiculoBaixaHistoricoLog& v, bool aceito,
                    const DBDispositivos_Intf::ListaPontosBaixaHistorico& pontos);

  int32_t numeroThread_;
  TServicosHistorico servicos_;
  std::vector<TPacoteHistorico> listaHistorico_;  // under SecaoCritica
  std::mutex scListaComandos_;
  std::vector<TSolicitacaoBaixaHist> listaComandosPendentes_;
  std::mutex scListaControle_;
  std::vector<std::unique_ptr<TVeiculoBaixaHistoricoLog>> listaVeiculos_;
  // The first vehicle of each serial in listaVeiculos_, and the vehicles listaControle_ holds:
  // looked up for every message, where a scan of a large fleet's lists cost more than the rest.
  std::unordered_map<std::string, TVeiculoBaixaHistoricoLog*> porSerie_;
  std::unordered_set<const TVeiculoBaixaHistoricoLog*> emControle_;
  std::vector<TVeiculoBaixaHistoricoLog*> listaControle_;
  // The vehicles whose log was used, oldest first: one file open per vehicle of a large fleet
  // came near the process's limit of open files.
  std::deque<TVeiculoBaixaHistoricoLog*> logsEmUso_;
  std::vector<TNotificacaoBaixaHistorico> listaEnvio_;
  std::unique_ptr<TEstado> bd_;
  std::vector<TArmazenado> armazenados_;
  bool pacoteMarcado_ = false, cicloDesfeito_ = false;
  int64_t pontosRestantesCiclo_ = 0;  // points of the cycle's packets from the current one on
  std::string* passo_ = nullptr;      // the current packet's step, for the message of a failure
  int tentativasExcecao_ = 0;
  std::atomic<int> totalEspera_{0}, totalExecucao_{0};
  std::atomic<uint64_t> concluidos_{0}, emUmComando_{0}, agrupados_{0};
};

}  // namespace hist
