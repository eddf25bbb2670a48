#pragma once
// TProcessarSetores: the application server's single worker for collection sectors. It turns the
// drivers' sector events (from the sector buffer table and from "ProcessarSetores") into realized,
// active and collection rows, identifies the sector and its opening state, recomposes sectorless
// executions (with the customer integration service when it answers), and on every cycle pushes
// what changed to the entitled sessions and to the bridge destination "DBClient.Bridge.Setores".
//
// Locks: fSecao (the sector lock, re-entrant) guards the queues and every database step on the
// thread's connection; the logs of the units have their own lock, always taken inside the sector
// lock. A broadcast moves the queues out under the sector lock and writes the events and the
// bridge messages outside it, so producers never wait for the sessions.
//
// Who receives a sector's news: a session valid for events whose company ("CODIGOEMPRESA") is the
// company of the sector's vehicle and which holds that vehicle ("CODIGOVEICULO_" + vehicle, written
// when the session loaded its operations).
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "contrato/DataAbstract_Intf.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "servidores/dbclient/host/Processar.h"
#include "servidores/dbclient/host/uPoolConexoes.h"
#include "servidores/dbclient/host/uTrabalhadores.h"

class TNorvaleLogger;

namespace remoto {
class Canal;
}

namespace dbclient {

inline constexpr const char* kDestinoBridgeSetores = "DBClient.Bridge.Setores";

// A unit's serial number may name its log folder: not empty, no separators, no "..", no control
// characters.
bool NumeroSerieSeguro(const std::string& numeroSerie);

// Shift rules of the route sheets: "N" before 04:00, "D" from 04:00 to 17:00 inclusive, "N" after.
std::string PeriodoDoHorario(TDateTime dataHora);
// "DIURNO" for "D", "NOTURNO" otherwise.
std::string TurnoDoHorario(TDateTime dataHora);

class TProcessarSetores : public TProcessar, public IThreadSetores {
public:
  using TSetor = ServidorDataBase_Intf::TSetor;
  using TListaSetores = ServidorDataBase_Intf::TListaSetores;

  struct TOpcoes {
    // The customer integration service (loopback); 0: none.
    uint16_t PortaIntegrador = 0;
    std::chrono::milliseconds TempoLimiteIntegrador{10000};
    // Tries to reach a silent integration service again after this long.
    std::chrono::milliseconds ReconexaoIntegrador{30000};
    // The company of a vehicle (none: unknown). Empty: read from the database.
    std::function<std::optional<int32_t>(int32_t veiculo)> EmpresaVeiculo;
  };

  explicit TProcessarSetores(TdmPrincipal& dm);
  TProcessarSetores(TdmPrincipal& dm, TOpcoes opcoes);
  ~TProcessarSetores() override;
  std::string NomeClasse() const override { return "TProcessarSetores"; }

  // ---- Queue operations (any thread) ----
  void AdicionarSetoresProcessar(const TListaSetores& lista);
  void AdicionarMsgTratada(const std::string& id);
  void AtualizarCumprimentoSetores(const ServidorDataBase_Intf::TSetorCumprimentoPacman& item);
  void AtualizarParciaisSetores(const ServidorDataBase_Intf::TParciais& item);
  void IniciarSetor(const TSetor& setor, int32_t empresa, bool sinalizar);
  void AbrirSetor(const TSetor& setor, bool sinalizar);
  void AtualizarSetor(const TSetor& setor, bool sinalizar);
  void FinalizarSetor(const TSetor& setor, bool sinalizar);

  // ---- The host's hand-over (IThreadSetores) ----
  void ProcessarSetores(const TListaSetores& lista) override { AdicionarSetoresProcessar(lista); }
  void TratarMsgSetores(const std::string& texto) override { AdicionarMsgTratada(texto); }
  void UpdateInconformidadeApoio(const TSetor& setor) override { AbrirSetor(setor, true); }
  void UpdateInconformidadeSetor(const TSetor& setor, int32_t valor) override {
    AbrirSetor(setor, true);
    IniciarSetor(setor, valor, true);
  }
  void InformaCumprimentoSetor(const ServidorDataBase_Intf::TSetorCumprimentoPacman& item) override {
    AtualizarCumprimentoSetores(item);
  }
  void AtualizarParciais(const ServidorDataBase_Intf::TParciais& item) override { AtualizarParciaisSetores(item); }
  std::unique_ptr<TListaSetores> GetSetoresAtivosPorEmpresa(int32_t empresa) override;

  // The log of a unit ("Logs/DBClient/ProcessarSetor/<serial>/"); the sector log for an empty or
  // unsafe serial (the refusal is logged once per serial).
  TNorvaleLogger& LogDispositivo(const std::string& numeroSerie);

  // Tests: how many items wait in each outgoing queue (start, fulfilment, partials, update,
  // finish, opened, treated messages, to process).
  std::vector<size_t> TamanhoFilas();

protected:
  void ProcessarTimeOut() override;
  void Processar() override;

private:
  // What one event carries through its steps.
  struct TEvento {
    TSetor& Setor;
    TNorvaleLogger* Log = nullptr;
    bool IniciaSetor = false, IniciaColeta = false, FinalizaSetor = false;
    // A step failed with an error: the event is not marked processed, so it comes back.
    bool Falha = false;
    int64_t CodigoRealizado = 0;
    int32_t Empresa = 0;
    std::unique_ptr<TSetor> Novo;  // the outgoing sector, from the active row
    explicit TEvento(TSetor& s) : Setor(s) {}
  };

  // Who may see an outgoing item: sessions of that company holding one of those vehicles.
  struct TAlvoDifusao {
    std::optional<int32_t> Empresa;
    std::vector<int32_t> Veiculos;
  };

  // ---- Thread and broadcasts ----
  bool ObterConexao();
  void DescartarConexao(const std::exception* causa);
  plataforma::bd::TTransacao& Transacao();
  void Commit();
  void Rollback() noexcept;
  void InformarRecarregarSetores();
  bool IntegradorConectado();
  void VerificarNovaExportacao(bool porSessao);
  void Difundir();
  bool EnviarBridge(const std::string& funcao, const contrato::TROComplexType& lista, bool comVerificacao);
  std::optional<int32_t> EmpresaDoVeiculo(int32_t veiculo, std::map<int32_t, std::optional<int32_t>>& cache);
  std::string TextoSetor(const TSetor& s, bool sinalizar) const;

  // ---- Events ----
  void CarregarBufferSetores();
  void ProcessarListaSetores(TListaSetores& lista);
  // False when a step failed with an error.
  bool ProcessarSetor(TSetor& setor, bool sinalizar);
  void VerificarStatus(TEvento& ev);
  void VerificarColeta(TEvento& ev);
  bool VerificarFinalizaSetor(TEvento& ev, bool sinalizar);
  void RegistrarSetorRealizado(TEvento& ev, int32_t codigoSetor);
  void RegistrarSetorAtivo(TEvento& ev, int32_t codigoSetor);
  bool CarregarSetorAtivo(TEvento& ev);
  void CarregarDadosNovoSetor(TEvento& ev, const plataforma::bd::TComando& q);
  void FecharSetoresAtivos(TEvento& ev, bool sinalizar);
  void AtualizarBuffer(TEvento& ev);

  // ---- Identification ----
  bool IdentificarSetor(TEvento& ev);
  TDateTime VerificarDataHora(TEvento& ev, int32_t codigoSetor, TDateTime dataHora, int32_t status);
  int ValidarAberturaRepetida(TEvento& ev, int32_t codigoSetor, int32_t veiculo);
  void FinalizarSetoresInativos();
  void VerificarForaGaragem();

  // ---- Recomposition and integration ----
  bool BuscarSetorIntegracao(TEvento& ev);
  int TratarInconformidadeVarrel(TEvento& ev, const std::string& controle, const std::string& veiculo,
                                 TDateTime dataHora);
  void RecomporSetores();
  std::unique_ptr<TSetor> GetSetor(int32_t status, int32_t empresa, TDateTime data, const std::string& veiculo,
                                   const std::string& controle, const std::string& chave);

  TOpcoes fOpcoes;
  std::recursive_mutex fSecao;
  std::vector<std::unique_ptr<TSetor>> ListaSetoresIniciar, ListaSetoresAtualizar, ListaSetoresFinalizar,
      ListaSetoresProcessar, ListaSetoresAbertos;
  std::vector<std::unique_ptr<ServidorDataBase_Intf::TParciais>> ListaParciais;
  std::vector<std::unique_ptr<ServidorDataBase_Intf::TSetorCumprimentoPacman>> ListaCumprimentoSetores;
  std::vector<std::string> ListaMsgTratadas;
  // A treated message names the sector update it answers by that update's GUID: the updates sent
  // (the newest kMaxAlvosMsg) keep who may see them, and so who may see their treatment.
  static constexpr size_t kMaxAlvosMsg = 200000;
  std::unordered_map<std::string, TAlvoDifusao> fAlvosMsg;
  std::deque<std::string> fOrdemAlvosMsg;
  uint64_t UltimaRecomposicao = 0;
  bool RecarregarInformado = false;
  bool PrimeiraExecucao = true;
  TPoolConexoes::TConexaoPool Conexao;

  std::mutex SecaoLogs;
  std::map<std::string, std::unique_ptr<TNorvaleLogger>> ListaLogs;
  std::map<std::string, bool> fSeriesRecusadas;

  std::unique_ptr<remoto::Canal> fCanalIntegrador;
  bool fIntegradorNoAr = false;
  bool fIntegradorAvisado = false;  // the "down" line was written for this outage
  uint64_t fUltimaTentativaIntegrador = 0;
};

}  // namespace dbclient
