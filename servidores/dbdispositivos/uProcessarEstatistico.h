#pragma once
// The store's statistics workers.
//
// TProcessarEstatistico writes the units' telemetry packets ("InformarDadosEstatisticos") into
// ESTATISTICOS_ZORO and its band and event rows, checked against the packet sequence (newer
// firmware) or the time sequence (firmware "h77" and older) kept per unit in
// DISPOSITIVOS_INFO_ESTATISTICOS; it flags odometer regressions, marks the packets of real-time
// operations for TProcessarEstatisticoOpTempoReal and asks the unit for a download ("BEST"
// through the command builder) when packets are missing or have not come for long. It also
// queues the operators' download requests ("InserirComandoEstatistico").
//
// TProcessarEstatisticoOpTempoReal has no queue: each step runs REPROCESSAR_TELE, then gives
// the statistics rows pending in ESTAT_ZORO_OPTEMPOREAL the operation the vehicle was carrying
// out at the packet's time, and removes the pending rows.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "contrato/DBDispositivos_Intf.h"
#include "servidores/dbdispositivos/uProcessar.h"

namespace dbd {

// A unit as the statistics worker keeps it (loaded from the registry and the counters table,
// then following what the worker writes).
struct TVeiculoEstatistico {
  std::string NumeroSerie;
  int32_t CodigoDispositivo = 0, CodigoVeiculo = 0;
  int32_t IDPacote = -1;  // last stored packet; 800 after an operator's request, 99999 after a "BEST"
  std::string VersaoFW, VersaoHW, Versao_FW_KEY;
  std::string Identificador_Veiculo, Empresa, Chave_Estrangeira;
  TDateTime DataHoraBaixaHistorico = 0;  // GMT time of the last stored packet; 0 when none
  // Whether the last stored packet was partial ("T") or final ("F"); "" when unknown. A packet
  // at the same GMT second as the stored one is taken only when it is partial after a final one.
  std::string EstatisticoParcial;
  int32_t CodigoOperacao = 0;
  TDateTime DataHora_UltimaInconformidade = 0;  // start of the primary operation
  int64_t HodometroAnterior = 0;
  int32_t HodometroAnteriorSobra = 0;
  int32_t ConsumoAbsolutoAnterior = 0;
  std::string EmpresaOperacaoTempoReal, VeiculoOperacaoTempoReal;
  std::string Calibracao_HodometroCalibrado;
  double Calibracao_FatorCalibragem = 0;
  int64_t Calibracao_Hodometro = 0;
  int32_t Calibracao_PulsosAcumulados = 0;
  TDateTime DataHoraUltimaInformacao = 0;
  std::string IdentificadorTipoDispositivo;
};

class TBlocoEstatistico;

class TProcessarEstatistico : public TProcessar {
public:
  // The company (nickname) whose vehicles with a foreign key get a production record per packet.
  static constexpr const char* kEmpresaRegistroCliente = "MIRALD";
  // Packets written before the uploads' transaction is committed (uploads are never split).
  static constexpr int kPacotesPorCommit = 500;
  // Packets written per round trip (one EXECUTE BLOCK).
  static constexpr int kPacotesPorBloco = 8;
  // Packets of an upload written on its own in one round trip: one statement is undone whole by
  // itself, so an upload up to this size needs no savepoint around its blocks.
  static constexpr int kPacotesPorBlocoIsolado = 16;

  TProcessarEstatistico(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarEstatistico() override;

  // An upload; `conclusao` (the broker message's token) is released once the upload is
  // committed or refused for good.
  void AdicionarEstatistico(const DBDispositivos_Intf::ListaEstatisticosZORO& estatistico,
                            const std::string& numeroSerie, DBDispositivos_Intf::TTipoBaixa tipoBaixa,
                            const std::string& tecnologia, const std::string& identificadorDispositivo,
                            std::shared_ptr<void> conclusao = {});
  // An operator's download request; returns the command code reserved for it (-1 when the
  // reservation failed). Runs on the dispatcher's thread.
  int64_t InserirBaixaEstatistico(const std::string& numeroSerie, const std::string& identificadorDispositivo,
                                  const std::string& descricao, const std::string& identificadorTecnologia);
  void AtualizarVersaoFW(const std::string& numeroSerie, const std::string& versao);
  void AtualizarVersaoFW_Key(const std::string& numeroSerie, const std::string& versao);
  void AtualizarVeiculos() { RecarregarVeiculos = true; }
  // Units loaded by the last load (tests).
  size_t VeiculosCarregados() const { return qtdeVeiculos_.load(); }
  // Uploads handled (written, refused or dropped) since the start (tests).
  uint64_t EnviosTratados() const { return enviosTratados_.load(); }
  // Where the replication check comes from; default: the running data module (none: false).
  void DefinirVerificarReplicado(std::function<bool(const std::string&)> f);

protected:
  void InicializarVariaveisBD() override;
  void Processar() override;
  void VerificarBaixasAtrasadas() override;
  void AoTerminarCiclo() override;
  void AoPerderConexao() override;

private:
  struct TEnvio {
    std::unique_ptr<DBDispositivos_Intf::TEstatistico> Dados;
    std::shared_ptr<void> Conclusao;
  };
  struct TPedidoBaixa {
    std::string NumeroSerie, IdentificadorDispositivo, IdentificadorTecnologia, Descricao;
  };
  struct TComandos;
  struct TPeriodoOperacao {
    int32_t CodigoOperacao = 0;
    bool OperacaoNula = true;
    TDateTime Inicio = 0, Fim = 0;
  };
  struct THistoricoOperacao {
    TDateTime Desde = 0;
    std::vector<TPeriodoOperacao> Periodos;
  };

  void CarregarVeiculos();
  TVeiculoEstatistico* BuscarVeiculo(const std::string& numeroSerie);
  bool Replicado(const std::string& numeroSerie);
  // Whether the upload follows what is stored for the unit.
  bool DecidirProcessar(TVeiculoEstatistico& v, const DBDispositivos_Intf::TEstatistico& e);
  // Writes the upload's packets; returns how many were written.
  // `isolado`: the upload's rows go to the database before this returns (inside a savepoint when
  // they need more than one block); otherwise they are left in the shared block, which the caller
  // sends (the upload then fits in what the block has left).
  int ProcessarPacotes(TVeiculoEstatistico& v, const DBDispositivos_Intf::TEstatistico& e, bool& processado,
                       std::string& passo, bool isolado);
  // Sends the shared block of several uploads; when the database refuses it, the uploads are
  // written again one by one, so that only the one it refuses is lost.
  struct TNoBloco {
    const DBDispositivos_Intf::TEstatistico* Envio;
    TVeiculoEstatistico* Veiculo;
    TVeiculoEstatistico Antes;
  };
  void EnviarBloco(std::vector<TNoBloco>& noBloco);
  void ReenviarIsolados(std::vector<TNoBloco>& noBloco);
  std::optional<int32_t> AtualizaOperacao(TVeiculoEstatistico& v, TDateTime dataHora);
  void RegistroCliente(TBlocoEstatistico& b, const TVeiculoEstatistico& v,
                       const DBDispositivos_Intf::TEstatisticoZORO& p);
  void ProcessarComandosPendentes();
  void InserirComandoBaixaEstatistico(TVeiculoEstatistico& v, std::string descricao, const std::string& tecnologia,
                                      std::string identificador);
  void EnviarBest(const TVeiculoEstatistico& v, const std::string& descricao, const std::string& tecnologia,
                  const std::string& identificador);
  int64_t getCodigoComandoDispositivo();
  // The per-packet debug lines are formatted only when the log would keep them.
  bool Depurando() { return LogProcessador().LogLevel() >= stDebug; }
  void LogPasso(const std::string& serial, const std::string& passo);

  std::vector<TEnvio> ListaEstatisticos;  // SecaoCritica
  size_t pacotesNaFila_ = 0;              // SecaoCritica: packets of ListaEstatisticos
  std::mutex SecaoCriticaVersoes;
  std::map<std::string, std::string> ListaVersaoFW, ListaVersaoFW_Key;
  std::mutex SecaoCriticaComandos;
  std::vector<TPedidoBaixa> ListaComandosPendentes;
  std::atomic<bool> RecarregarVeiculos{true};
  TDateTime UltimaCargaVeiculos = 0;
  std::vector<TVeiculoEstatistico> ListaVeiculos;
  std::unordered_map<std::string, size_t> indiceVeiculos_;
  std::unordered_map<std::string, THistoricoOperacao> ListaHistoricoOperacao;
  std::atomic<size_t> qtdeVeiculos_{0};
  std::atomic<uint64_t> enviosTratados_{0};
  std::unique_ptr<TComandos> comandos_;  // the worker's prepared statements
  // Command codes are drawn on a connection of their own: the dispatcher's thread asks for
  // one while the worker's transaction may be busy.
  std::mutex mChaves_;
  std::unique_ptr<plataforma::bd::TConexaoResiliente> conexaoChaves_;
  std::mutex mReplicado_;
  std::function<bool(const std::string&)> verificarReplicado_;
};

class TProcessarEstatisticoOpTempoReal : public TProcessar {
public:
  // Most pending rows one step takes, rows per commit, and the count above which the next
  // step follows at once.
  static constexpr int kLinhasPorPasso = 5000;
  static constexpr int kLinhasPorCommit = 500;
  static constexpr int kLimiteProximoPasso = 4000;

  TProcessarEstatisticoOpTempoReal(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarEstatisticoOpTempoReal() override;
  // Rows of the last step (tests and the summary).
  int LinhasUltimoPasso() const { return linhasUltimoPasso_.load(); }

protected:
  void InicializarVariaveisBD() override;
  void Processar() override;
  void AoPerderConexao() override;

private:
  struct TPendente {
    int64_t Codigo = 0, CodigoEstatistico = 0;
    int32_t CodigoVeiculo = 0;
    TDateTime DataHora = 0;
    std::string EmpresaOperacaoTempoReal, VeiculoOperacaoTempoReal, TipoInsercao;
  };
  void ReprocessarTelemetria();
  void Progresso(const std::string& texto);

  std::unique_ptr<plataforma::bd::TTransacao> transacaoProcedimento_;
  std::unique_ptr<plataforma::bd::TComando> qryOperacaoVeiculo, qryOPTempoRealPendentes, qryAtualizarOperacao,
      qryApagarPendente;
  std::vector<TPendente> cdsOPTempoRealPendentes;
  std::string etapa_;
  std::string ultimaFalhaProcedimento_;
  std::atomic<int> linhasUltimoPasso_{0};
};

}  // namespace dbd
