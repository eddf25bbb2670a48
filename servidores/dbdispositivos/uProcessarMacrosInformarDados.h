#pragma once
// TProcessarMacrosInformarDados: turns the drivers' macro answers (keypad and mobile terminal)
// into repository rows. Each answer is checked against the device's packet sequence, stored as
// one TABELAS_REPOSITORIO row with one TABELAS_REPOSITORIO_CAMPOS row per field, its function's
// script is run (sector start, option statements, dynamic tables), and the device's macro row
// advanced, all in one transaction per answer; the collection events go to the processing server
// and the sector statuses to the application server once it is committed. A missing packet asks
// the device for its macros again ("MC2"), at most once per device every two minutes.
//
// The worker also takes the devices' housekeeping before the answers of each cycle: pending
// download checks ("InserirComandoMacros2"), configuration checksum checks ("MacrosVerificarCRCCG",
// "EnviarListaCGTeclado") and counter resets ("InformarBaixaZerada").
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "contrato/Mobile_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "servidores/dbdispositivos/uProcessarMacros.h"

namespace dbd {

// A device as the macro answers worker keeps it: a tracking unit (with its keypad) or a mobile
// terminal.
struct TVeiculoBaixaMacro : DBDispositivos_Intf::TVeiculoBaixaHistorico {
  // When the last download command was made for the device (a new one only 2 minutes later).
  TDateTime UltimoComandoBaixa = 0;
  // A download was asked and no answer stored since: only download answers are taken.
  bool EmPedidoBaixa = false;
  // The device's own log (Logs/DBDispositivos/Macros/<serial>/), made at its first line; any
  // thread may write to it.
  void Log(const std::string& texto, TLogLevel nivel = stDebug);
  ~TVeiculoBaixaMacro() override;

private:
  std::mutex mLog_;
  std::unique_ptr<TNorvaleLogger> log_;
};

class TProcessarMacrosInformarDados : public TProcessarMacros {
public:
  TProcessarMacrosInformarDados(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarMacrosInformarDados() override;

  // "InformarDadosMacro": one answer. `conclusao` is kept until the answer is committed or
  // dropped.
  void AdicionarDadosMacro(const Mobile_Intf::TMobile& dados, const std::string& dispositivo,
                           const std::string& tecnologia, bool tipoBaixa, const std::string& tunelOrigem,
                           std::shared_ptr<void> conclusao = {});
  // "InformarListaDadosMacro": the answers in order.
  void AdicionarListaDadosMacro(const Mobile_Intf::ListaMobile& lista, const std::string& dispositivo,
                                const std::string& tecnologia, bool tipoBaixa, const std::string& tunelOrigem,
                                std::shared_ptr<void> conclusao = {});
  // "StatusMobile": a mobile terminal's status message (collecting or travelling).
  void ProcessarStatusMobile(const std::string& numeroSerieAVL, const std::string& numeroSerieMobile,
                             TDateTime dataHoraGMT, int32_t statusColeta, int32_t idPacote,
                             std::shared_ptr<void> conclusao = {});
  // "InformarBaixaZerada": the device numbers its packets from 1 again.
  void AdicionarBaixaZerada(const std::string& numeroSerie);
  // "InserirComandoMacros2": the device's server tells its last packet; a download is asked when
  // it is not the stored one.
  void AdicionarComandoMacros2(const std::string& numeroSerie, const std::string& numeroSerieMobile, int32_t idPacote,
                               const std::string& tunelOrigem, const std::string& descricao,
                               const std::string& identificadorTecnologia, const std::string& identificadorDispositivo);
  // "MacrosVerificarCRCCG": the configuration checksum a keypad or mobile reported.
  void AdicionarVerificacaoCG(const std::string& numeroSerie, const std::string& identificadorDispositivo,
                              TDateTime dataHoraGMT, int32_t codigoCRC, const std::string& tecnologia);
  // "EnviarListaCGTeclado": one check for every vehicle with a keypad.
  void EnviarListaCGTeclado();

  // The least time between two download commands of one device (default 2 minutes; tests).
  void DefinirIntervaloComandoBaixa(std::chrono::milliseconds intervalo) { intervaloBaixa_ = intervalo; }
  // Answers committed so far (tests, benchmarks).
  uint64_t RespostasGravadas() const { return gravadas_.load(); }
  size_t NaFila();
  // Whether the worker's transaction was left open after the last answer it handled (tests: an
  // answer that stores nothing must not keep one).
  bool TransacaoAbertaAposResposta() const { return transacaoAberta_.load(); }

protected:
  void InicializarVariaveisBD() override;
  void Processar() override;
  void AoPerderConexao() override;
  std::vector<PVeiculo> CarregarVeiculos() override;

private:
  struct TEntrada;
  struct TPedidoComando {
    std::string NumeroSerie, NumeroSerieMobile, TunelOrigem, Descricao, Tecnologia, Dispositivo;
    int32_t IDPacote = 0;
  };
  struct TVerificacaoCG {
    std::string NumeroSerie, Dispositivo, Tecnologia;
    TDateTime DataHoraGMT = 0;
    int32_t CRC = -1;
  };
  struct TFuncao;
  struct TCampoArvore;
  struct TValorValido;
  struct TContextoResposta;
  // A sector notice of a stored answer (its status, control, sector key and kind).
  using TNoticiaSetor = TAvisoSetor;
  enum class Resultado { Seguir, Recomposicao };
  using PMacro = std::shared_ptr<TVeiculoBaixaMacro>;

  PMacro Veiculo(const std::string& numeroSerie) const;
  PMacro BuscarMobile(const std::string& numeroSerie) const;
  void ProcessarComandosPendentes(std::vector<TPedidoComando>& lista);
  void ExecutarEnvioCG(std::vector<TVerificacaoCG>& lista);
  void ZerarContadores(std::vector<std::string>& lista);
  Resultado ProcessarResposta(TEntrada& e, TipoGeoReferenciamento_Intf::ListaNotificacaoColetor& eventos);
  static bool JaGravado(int32_t pacote, TDateTime dataPacote, int32_t pacoteBD, TDateTime dataBD);
  bool ValidarPacote(TVeiculoBaixaMacro& veiculo, TVeiculoBaixaMacro* mobile, TEntrada& e, int32_t& pacoteBD,
                     TDateTime& dataBD);
  void TrocaTeclado(TVeiculoBaixaMacro& veiculo, const std::string& novo, bool& aceito);
  void AtualizarHorarioStatus(const std::string& numeroSerie, int32_t codigoVeiculo, int32_t statusColeta,
                              bool origemMobile, TVeiculoBaixaMacro* logVeiculo, TDateTime dataHoraGMT,
                              int32_t codigoDispositivo);
  void PedirBaixa(TVeiculoBaixaMacro& veiculo, TVeiculoBaixaMacro* mobile, TEntrada& e, int32_t pacoteBD,
                  TDateTime dataBD);
  bool PodeComandoBaixa(const TVeiculoBaixaMacro& r) const;
  void MarcarPedidoBaixa(TVeiculoBaixaMacro& r);
  void LimparPedidoBaixa(TVeiculoBaixaMacro& r);
  void MontarIdentificadores();
  // Tree lookups, kept for one cycle (a tree version never changes under its checksum).
  const TFuncao* BuscarFuncao(int32_t versao, int32_t crc, const std::string& posicao);
  const TCampoArvore* BuscarCampo(int32_t versao, int32_t crc, const std::string& posicao);
  const TValorValido* BuscarValorValido(int32_t versao, int32_t crc, const std::string& posicao,
                                        const std::string& valor);
  std::string PosicaoPorDescricao(int32_t versao, int32_t crc, const std::string& nomeSemBrancos);
  void ExecutarScript(TContextoResposta& c);
  // Dynamic tables asked by a function script: built by the dynamic-table unit, sent as "TDI".
  // Returns the command text built (empty when none).
  std::string MontarTabelasDinamicasDoApontamento(TContextoResposta& c);
  void EnviarTabelasDinamicas(TContextoResposta& c, const std::string& texto);
  plataforma::bd::TComando& Comando(const std::string& papel, const std::string& sql);
  void LogPasso(TVeiculoBaixaMacro* v, const std::string& serial, const std::string& texto);
  // One field row of an answer, written with the others of the answer.
  struct TLinhaCampo {
    int32_t Arvore = 0;
    std::string Status;
    std::optional<int32_t> ValorValido, Inteiro;
    std::optional<std::string> Texto;
    std::optional<double> Decimal;
  };
  void GravarCampos(int64_t repositorio, const std::vector<TLinhaCampo>& linhas);
  // The sector notices of an answer being stored, written beside it (in its savepoint) until
  // the broker confirms their sends: the codes of the rows.
  std::vector<int64_t> GuardarNoticiasSetor(const TContextoResposta& c, int32_t dispositivo,
                                            const std::vector<TNoticiaSetor>& noticias);
  // Sends an answer's sector notices with a token that holds `conclusao` and, once the broker
  // has confirmed them, hands `codigos` to the deletion above.
  void EnviarNoticiasSetor(TVeiculoBaixaMacro& v, const Mobile_Intf::TMobile& d, int32_t dispositivoApontamento,
                           const std::vector<TNoticiaSetor>& noticias, std::vector<int64_t> codigos,
                           std::shared_ptr<void> conclusao);
  // An answer already stored, delivered again: the notices still waiting for the broker's
  // confirmation (the store stopped between its commit and that) are sent now. False when none
  // waits.
  bool ReenviarNoticiasSetor(TEntrada& e, TVeiculoBaixaMacro& v, TVeiculoBaixaMacro* mobile);
  bool ReenviarNoticiasSetorPendentes(TEntrada& e, TVeiculoBaixaMacro& v, TVeiculoBaixaMacro* mobile);
  // Commits the answers stored so far in this cycle and runs what waited for that.
  void ConfirmarLote();
  // Undoes the answer being stored (its savepoint), or the whole transaction when no stored
  // answer waits for a commit.
  void DesfazerResposta();

  // Input lists, each under its own lock (the answers under SecaoCritica).
  std::vector<std::unique_ptr<TEntrada>> fila_;
  std::mutex mZeradas_, mPendentes_, mCG_;
  std::vector<std::string> zeradas_;
  std::vector<TPedidoComando> pendentes_;
  std::vector<TVerificacaoCG> cg_;

  // Worker's thread only.
  std::unordered_map<std::string, PMacro> mobiles_;
  std::set<std::string> pedidosBaixa_;       // serials with a download asked; survives reloads
  std::map<int32_t, char> identificadores_;  // status -> 'I' (start) or 'F' (end)
  TDateTime proximaIdentificadores_ = 0;
  std::unordered_map<std::string, std::unique_ptr<plataforma::bd::TComando>> comandos_;
  std::map<std::string, std::unique_ptr<TFuncao>> cacheFuncoes_;
  std::map<std::string, std::unique_ptr<TCampoArvore>> cacheCampos_;
  std::map<std::string, std::unique_ptr<TValorValido>> cacheValores_;
  std::map<std::string, std::string> cacheDescricoes_;
  bool verificaTrocaTeclado_ = true;
  std::atomic<std::chrono::milliseconds> intervaloBaixa_{std::chrono::minutes(2)};
  std::atomic<uint64_t> gravadas_{0};
  // Answers of one cycle are committed together (each under a savepoint of its own, so that a
  // failing answer is undone alone): what follows a commit (notices, events, acknowledgements)
  // waits here for it. `loteInicio_` is the first answer of the cycle's list not yet committed,
  // `loteAtual_` the one being stored.
  std::vector<std::function<void()>> aoConfirmar_;
  size_t loteInicio_ = 0, loteAtual_ = 0;
  std::atomic<bool> transacaoAberta_{false};
};

}  // namespace dbd
