#pragma once
// The collection-status feeder's per-vehicle object: the vehicle's buffered history points, its
// open collection sectors with their collections, and what was already sent. Processar walks the
// points in time order against the sectors, stamps each with its sector, holds back what cannot
// be decided yet and sends the rest as "recebeHistoricos" to the outside coverage consumer; the
// vehicle's control rows then record what went. Apontamentos (sector status macros) and mobile
// statuses open and close sectors and collections and move the time up to which a mobile
// terminal's sector may be released. One worker thread owns each object.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/ServidorTramix_Intf.h"
#include "servidores/historico/uCargaInicialStatusSetores.h"

namespace alim {

using ServidorTramix_Intf::HistoricoTramix_dbDisp;
using ServidorTramix_Intf::VeiculoTramix_dbDisp;

inline constexpr int kLimiteBuffer = 1500;
inline constexpr int kPontosPorMensagem = 2500;
inline constexpr const char* kDestinoColeta = "Bridge.HistoricosRastreamentoSetoresColeta";

// 0 when a is earlier than b, 1 when less than a millisecond apart, 2 when a is later.
int CompararDatas(TDateTime a, TDateTime b);
inline bool Anterior(TDateTime a, TDateTime b) { return CompararDatas(a, b) == 0; }
inline bool Posterior(TDateTime a, TDateTime b) { return CompararDatas(a, b) == 2; }

enum class TAcaoStatusMacro { IniciarColeta = 0, FinalizarSetor = 1, FinalizarColeta = 2, IniciarSetor = 3 };

struct TStatusMacro {
  int32_t Codigo = 0;
  bool IniciaColeta = false, IniciaSetor = false, FinalizaSetor = false;
};

// What each sector status does; one per process, shared by the workers.
class TListaStatusMacro {
public:
  void Carregar(TCargaInicialStatusSetores& bd);
  TAcaoStatusMacro Classificar(int32_t codigo);
  size_t Quantidade();

private:
  std::mutex m_;
  std::map<int32_t, TStatusMacro> itens_;
};
TListaStatusMacro& ListaStatusMacro();

struct TNotificacaoStatusMacro {
  std::string NumeroSerie;
  int32_t CodigoVeiculo = 0;
  int32_t CodigoDispositivoApontamento = 0;
  TDateTime DataHoraGMT = 0;
  bool OrigemMobile = false;
  uint8_t StatusColeta = 0;  // 1: in collection, 0: travelling
};

struct TSetorRealizadoStatus {
  int64_t CodigoSetorRealizado = 0;
  int32_t CodigoSetor = 0, CodigoVeiculo = 0, CodigoDispositivo = 0;
  int32_t CodigoDispositivoMobile = 0, CodigoEmpresa = 0;
  std::string Controle, Apelido, ChaveEstrangeira, IdentificadorVeiculo, Placa, NumeroSerie;
  bool Ativo = false;
  TDateTime DataExecucao = 0, DataHoraSetorInicio = 0, DataHoraSetorFim = 0;
  TDateTime DataHoraUltimoHistoricoConhecido = 0, DataHoraUltimoStatusValido = 0;
  std::vector<TSetorColeta> ListaColeta;
  bool EmColeta = false;
  bool Processado = false;
};

// A keypad sector: its control does not begin with "MB" (a mobile terminal's).
bool SetorTeclado(const TSetorRealizadoStatus& s);

// Sends one message as "recebeHistoricos": an array of one vehicle whose points are in its
// ListaHistoricosBus.
using TEnviarHistoricos =
    std::function<void(const ServidorTramix_Intf::ArrayOfVeiculoTramix_dbDisp& mensagem, bool envioQueue)>;

class TSetorRealizadoHistoricos {
public:
  TSetorRealizadoHistoricos(int32_t codigoVeiculo, plataforma::bd::TBancoDados* banco, int32_t timeoutMacroSegundos,
                            std::string numeroSerie, TEnviarHistoricos enviar,
                            const dbd::TConfigBanco* config = nullptr,
                            plataforma::bd::TTransacao* transacaoWorker = nullptr);
  ~TSetorRealizadoHistoricos();

  void AddHistorico(const VeiculoTramix_dbDisp& v);
  // false: the database holds more history than one read gave; process the vehicle again soon.
  bool Processar(int32_t timeoutHistoricoSegundos);
  void CarregarSetoresRealizados(const TLinhaSetorRealizado& linha);
  bool AddApontamento(const ServidorDataBase_Intf::TSetor& a);
  void AddStatus(const TNotificacaoStatusMacro& n);
  bool VerificarSetorJaAberto(const ServidorDataBase_Intf::TSetor& a);
  void RecarregaSetoresRealizadosPendentes();

  bool EnvioQueue = false;
  int32_t TimeoutMacroSegundos;

  // State, read by tests and the summary.
  int32_t CodigoControle() const { return codigoControle_; }
  int32_t UltimoSequencial() const { return ultimoSequencial_; }
  TDateTime UltimoHistoricoGMT() const { return ultimoHistoricoGMT_; }
  bool BufferCheio() const { return bufferCheio_; }
  size_t TamanhoBuffer() const { return buffer_.size(); }
  bool ApontamentoPendente() const { return static_cast<bool>(pendente_); }
  const std::vector<TSetorRealizadoStatus>& SetoresRealizados() const { return setores_; }
  TNorvaleLogger& Log() { return *log_; }

private:
  using TPontos = std::vector<std::unique_ptr<HistoricoTramix_dbDisp>>;
  void CarregarHistoricos();
  bool ControlePacoteHistorico(const TPontos& r);
  void AcrescentarPontos(TPontos& r, bool comLimite);
  void EnviarHistoricos(TPontos& w);
  void ProcessarLimpeza();
  void CarregarColetas(TSetorRealizadoStatus& s);
  void BuscarSetores(TDateTime inicio);
  bool ValidoParaSetor(const TSetorRealizadoStatus& s, int32_t dispositivo) const {
    return s.CodigoDispositivoMobile == dispositivo;
  }
  static void ElevarStatus(TSetorRealizadoStatus& s, TDateTime t) {
    if (Anterior(s.DataHoraUltimoStatusValido, t)) s.DataHoraUltimoStatusValido = t;
  }

  std::unique_ptr<TNorvaleLogger> log_;
  std::unique_ptr<TCargaInicialStatusSetores> conexao_;
  TEnviarHistoricos enviar_;
  int32_t codigoControle_ = 0, codigoVeiculo_, codigoDispositivoAVL_ = 0, codigoEmpresa_ = 0;
  int64_t codigoUltimoHistorico_ = 0;
  int32_t ultimoSequencial_ = 0;
  std::string numeroSerie_;
  bool bufferCheio_ = true, carregadoDoBanco_ = false;
  TDateTime ultimoHistoricoGMT_ = 0, ultimoHistoricoLocal_ = 0, dataHoraUltimoEnvio_ = 0;
  std::unique_ptr<ServidorDataBase_Intf::TSetor> pendente_;
  std::vector<TSetorRealizadoStatus> setores_;
  VeiculoTramix_dbDisp veiculo_;  // the buffer's vehicle (its list unused)
  TPontos buffer_;
};

}  // namespace alim
