#pragma once
// TRotaComandos: the command road of the application server, and the one interface the rest of
// the program uses to reach it. The data module creates it in its start-up pass, keeps it and
// stops it; its facade operations and the broker handler call the operations below from any
// thread (each copies what it is given; the caller keeps its own).
//
//   broker "EnviarComandosDispositivo", remote EnviarComandosDispositivo -> EnviarComandosDispositivos
//   broker "ComandosTempoReal"                                            -> AdicionarPedidoTempoReal
//   broker "AtualizarStatusComandoListaDBC", remote status lists          -> AtualizarStatusCliente(lista)
//   broker "AtualizarStatusPendencia"                                     -> AtualizarStatusCliente(codigo, ...)
//   broker "Acumular"                                                     -> Acumular
//   status lists of "InformarNovoStatusVeiculo"                           -> ProcessarLoginAVL
//   single commands and travel plans already written as pending rows      -> AdicionarComando
//   the window's cancel button, its "Recriar Client"                      -> CancelarComandos, RecriarThreadComandos
//   the login service                                                     -> UsuariosLogados()
#include <atomic>
#include <memory>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "servidores/dbclient/comandos/uListasServidor.h"
#include "servidores/dbclient/comandos/uOpcoesComandos.h"

namespace remoto {
class Sessao;
}

namespace dbclient {

class TProcessarComandos;
class TProcessarPrepararComandos;

class TRotaComandos {
public:
  explicit TRotaComandos(TOpcoesComandos opcoes);
  ~TRotaComandos();
  TRotaComandos(const TRotaComandos&) = delete;
  TRotaComandos& operator=(const TRotaComandos&) = delete;

  // Creates and starts the dispatch worker (with its server list) and the preparation worker;
  // after Parar, starts them again.
  void Iniciar();
  // Stops both and waits for them.
  void Parar();
  // The watchdog: a worker whose thread ended is made again. Answers whether one was.
  bool Vigiar();

  // ---- commands ----
  // A command list from a session (none: the broker, a worker or a session-less service).
  void EnviarComandosDispositivos(const remoto::Sessao* sessao,
                                  const TipoGeoReferenciamento_Intf::ListaComandoDispositivo& lista);
  // "ComandosTempoReal": start (true) or stop real-time tracking of a vehicle.
  void AdicionarPedidoTempoReal(int codigoVeiculo, bool status);
  // A command whose pending row is written already joins the list in flight.
  void AdicionarComando(const TipoGeoReferenciamento_Intf::TComandoDispositivo& comando, const std::string& idSessao);
  void CancelarComandos(const std::vector<int64_t>& codigos);
  // At once, unlike the cancel: the command leaves the list unless a device server was handed
  // it already (then false). Without a dispatch worker nothing holds it: true.
  bool RetirarNaoEntregue(int64_t codigo);
  // Stops the dispatch worker, empties the list of commands in flight (entries and executing
  // keys) and starts a new worker, which reads the open commands back from the database.
  void RecriarThreadComandos();

  // ---- status reports of the device servers ----
  void AtualizarStatusCliente(const TipoGeoReferenciamento_Intf::ListaStatusComando& lista);
  // `reconexao`: see TProcessarComandos::AtualizarStatusCliente.
  void AtualizarStatusCliente(int64_t codigo, const std::string& status, const std::string& tecnologia,
                              const std::string& dispositivo, const std::string& numeroSerie, TDateTime reconexao = 0);
  // "Acumular": the packets a command transferred so far.
  void Acumular(int64_t codigo, const std::string& informacao);
  // Units that reported their status ("InformarNovoStatusVeiculo").
  void ProcessarLoginAVL(const ServidorDataBase_Intf::ListaStatusVeiculo& lista);

  // ---- counters and lists ----
  size_t QuantidadeComandos();
  int NumeroComandos() const;
  // Fewer commands in flight than the maximum.
  bool TamanhoListaComandosOk();
  // At least 75 % of the maximum in flight.
  bool ListaComandosExcedeu75();
  std::set<std::string> ListaComandosExecutando() const { return fJanela.ChavesExecutando(); }
  TListaComandosServidor& ListaComandos() { return fJanela; }
  TListaUsuariosLogados& UsuariosLogados() { return fUsuarios; }

  // The workers (tests and the benchmark look at them; they change on RecriarThreadComandos).
  TProcessarComandos* ThreadComandos();
  TProcessarPrepararComandos* ThreadPrepararComandos() { return fPreparar.get(); }
  const TOpcoesComandos& Opcoes() const { return fOpcoes; }

private:
  void CriarThreadComandos();
  void ThreadNaoEncontrada(const char* nome);

  TOpcoesComandos fOpcoes;
  TListaComandosServidor fJanela;
  TListaUsuariosLogados fUsuarios;
  mutable std::shared_mutex fTravaThreads;
  std::atomic<bool> fParado{false};
  std::unique_ptr<TProcessarComandos> fComandos;
  std::unique_ptr<TProcessarPrepararComandos> fPreparar;
};

}  // namespace dbclient
