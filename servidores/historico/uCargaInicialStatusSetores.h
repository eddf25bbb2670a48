#pragma once
// TCargaInicialStatusSetores: the collection-status feeder's only way into the database. One per
// vehicle object (on its worker's connection, with a transaction of its own), one for the status
// table and a short-lived one for the start-up read. Connection requests nest by a counter; every
// database failure is logged, rolled back and the connection state reset before it is passed on.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorTramix_Intf.h"
#include "plataforma/base/datahora.h"
#include "plataforma/bd/banco.h"
#include "servidores/dbdispositivos/FuncoesComunsDB.h"

namespace alim {

// A debug line, built only when the logger writes debug lines: the classifier has several for
// every point, and formatting them would cost more than the work.
template <class F>
void Depurar(TNorvaleLogger* log, F&& texto) {
  if (log && log->LogLevel() == stDebug) log->Adicionar(texto(), false, {}, stDebug);
}
template <class F>
void Depurar(TNorvaleLogger& log, F&& texto) {
  Depurar(&log, std::forward<F>(texto));
}
template <class F>
void Depurar(const std::unique_ptr<TNorvaleLogger>& log, F&& texto) {
  Depurar(log.get(), std::forward<F>(texto));
}

struct TSetorColeta {
  int64_t Codigo = 0;
  TDateTime DataInicio = 0;
  TDateTime DataFim = 0;  // 0: open
  TDateTime DataHistorico = 0;
};

// One row of SETOR_REALIZADO_CONTROLE_ATIVO.
struct TLinhaSetorRealizado {
  int64_t CodigoRealizado = 0;
  std::string EmColeta;
  int32_t CodigoSetor = 0;
  std::string Controle;
  int32_t CodigoDispositivoMobile = 0;
  TDateTime DataHoraGMTHistorico = 0;
  TDateTime DataHoraGMTStatusMobile = 0;
  int32_t CodigoVeiculo = 0;
  std::string Placa, IdentificadorVeiculo, NumeroSerie;
  int32_t CodigoEmpresa = 0;
  int32_t CodigoDispositivo = 0;
  TDateTime DataExecucao = 0, DataHoraInicio = 0, DataHoraFim = 0;
  std::string ChaveEstrangeira, Apelido;
};

// One row of the status table's read.
struct TLinhaStatusSetor {
  int32_t Codigo = 0;
  std::string FinalizaSetor, IniciaColeta, IniciaSetor, Identificador;
};

struct TNotificacaoSetorRealizadoHistoricos {
  int32_t CodigoVeiculo = 0;
  std::string NumeroSerie;
};

// What CargaInicialControle fills (null columns read as 0).
struct TControleVeiculo {
  int32_t Codigo = 0;
  int32_t CodigoDispositivoAVL = 0;
  int32_t CodigoEmpresa = 0;
  int64_t CodigoUltimoHistorico = 0;
  TDateTime DataHoraGMT = 0;
  TDateTime DataHora = 0;
  TDateTime DataHoraUltimoEnvio = 0;
  int32_t SequencialControleVeiculo = 0;
};

class TCargaInicialStatusSetores {
public:
  // banco: the worker's connection (not owned), or none: one of its own is made from `config`
  // on first use.
  // compartilhada: a transaction of the worker's that this object works in without committing
  // it (the worker commits once for all its vehicles of a cycle); none: the object's own.
  TCargaInicialStatusSetores(TNorvaleLogger* log, plataforma::bd::TBancoDados* banco, std::string numeroSerie,
                             int32_t codigoVeiculo, const dbd::TConfigBanco* config = nullptr,
                             plataforma::bd::TTransacao* compartilhada = nullptr);
  ~TCargaInicialStatusSetores();
  TCargaInicialStatusSetores(const TCargaInicialStatusSetores&) = delete;
  TCargaInicialStatusSetores& operator=(const TCargaInicialStatusSetores&) = delete;

  void CriarConexao(std::string& passo);
  void Commit();
  void ConfirmarTodas();
  void Rollback();
  int Niveis() const { return niveis_; }
  bool TemTransacao() const { return Tra() != nullptr; }

  void InicializarControleVeiculo();
  void MarcarReprocessamento(int64_t setorRealizado);
  void FinalizarControle(int64_t setorRealizado, bool emColeta, bool processado, TDateTime ultimoStatus,
                         TDateTime ultimoHistorico);
  void AtualizarEnvioUltimoHistorico(int32_t codigoControle, int64_t codigoUltimoHistorico, TDateTime envio);
  std::vector<TSetorColeta> CargaInicialSetoresColeta(int64_t setorRealizado);
  void CargaInicialStatusSetores(const std::function<void(const TLinhaStatusSetor&)>& linha);
  void CargaInicialControle(TControleVeiculo& saida);
  // Per vehicle or all; with a start time later than zero only the sectors starting then.
  int BuscarSetoresRealizadosAbertos(bool porVeiculo, TDateTime inicio,
                                     const std::function<void(const TLinhaSetorRealizado&)>& linha);
  std::vector<TNotificacaoSetorRealizadoHistoricos> CargaInicialSetoresRealizadosAbertos();
  std::vector<std::unique_ptr<ServidorTramix_Intf::HistoricoTramix_dbDisp>> CargaInicialHistorico(TDateTime desde);
  void BuscarReferenciaHistorico(ServidorTramix_Intf::HistoricoTramix_dbDisp& ponto, TDateTime local);

  // The WHERE part of BuscarSetoresRealizadosAbertos.
  static std::string MontarFiltro(bool porVeiculo, int32_t codigoVeiculo, TDateTime inicio);

private:
  // A database failure: logged (prefix + "[NS:%s | V:%d] step"), rolled back, state reset, raised again.
  [[noreturn]] void Falhar(const std::string& prefixo, const std::string& passo, const std::exception& e);
  void TratarErroConexao(const std::string& passo, const std::exception& e);
  plataforma::bd::TBancoDados& Banco();
  TNorvaleLogger& Log() { return *log_; }
  // The statement of `sql` on this object's transaction, prepared once and kept (a vehicle runs
  // the same few statements on every pass).
  plataforma::bd::TComando& Comando(const std::string& sql);
  void EsquecerTransacao();

  TNorvaleLogger* log_;
  plataforma::bd::TBancoDados* banco_;
  std::unique_ptr<plataforma::bd::TBancoDados> bancoProprio_;
  dbd::TConfigBanco config_;
  bool temConfig_ = false;
  std::string numeroSerie_;
  int32_t codigoVeiculo_;
  std::unique_ptr<plataforma::bd::TTransacao> transacao_;
  plataforma::bd::TTransacao* compartilhada_ = nullptr;
  plataforma::bd::TTransacao* Tra() const { return compartilhada_ ? compartilhada_ : transacao_.get(); }
  std::map<std::string, std::unique_ptr<plataforma::bd::TComando>> comandos_;  // before transacao_ goes
  int niveis_ = 0;
};

}  // namespace alim
