#pragma once
// The notifier workers: news that reaches the application server becomes events for the
// logged-in clients and, for positions, statuses and new alarms, one message per pass to an
// outside consumer on the broker ("DBClient.Bridge.*" topics, dates as text).
//
// Who receives what: a session registered for tracking events receives a status or a message of
// a vehicle when it holds the vehicle's "CODIGOVEICULO_" value, a position when it holds the
// vehicle and device's "PERIODICO_" value (values the operation loader writes when the session
// asks for its operations, only for its own company's operations), and an alarm when the alarm
// belongs to the session's company and its level admits it.
//
// The bridge message and the events are independent: with the broker down (or a send that
// fails) the sessions are still served, and that pass's bridge batch is not sent later.
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "servidores/dbclient/host/Processar.h"
#include "servidores/dbclient/host/uPoolConexoes.h"

namespace dbclient {

// Positions: AoReceberPeriodicos per position and entitled session; "AtualizarPosicaoVeiculos"
// to "DBClient.Bridge.Periodicos" with the whole batch.
class TProcessarPeriodico : public TProcessar, public IProcessarNovosPeriodicos {
public:
  explicit TProcessarPeriodico(TdmPrincipal& dm);
  ~TProcessarPeriodico() override;
  std::string NomeClasse() const override { return "TProcessarPeriodico"; }
  void Adicionar(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico& lista) override;
  // Events written so far (benchmarks).
  uint64_t EventosEnviados() const { return fEventos.load(); }

protected:
  void Inicializar() override;
  void ProcessarTimeOut() override {}
  void Processar() override;

private:
  std::unique_ptr<TipoGeoReferenciamento_Intf::ListaPontoPeriodico> fFila;
  std::atomic<uint64_t> fEventos{0};
};

// Vehicle statuses: AoAtualizarStatusVeiculo per status and session holding the vehicle;
// "AtualizarStatusVeiculos" to "DBClient.Bridge.Status".
class TProcessarStatus : public TProcessar, public IProcessarNovosStatus {
public:
  explicit TProcessarStatus(TdmPrincipal& dm);
  ~TProcessarStatus() override;
  std::string NomeClasse() const override { return "TProcessarStatus"; }
  void Adicionar(const ServidorDataBase_Intf::ListaStatusVeiculo& lista) override;

protected:
  void Inicializar() override;
  void ProcessarTimeOut() override {}
  void Processar() override;

private:
  std::unique_ptr<ServidorDataBase_Intf::ListaStatusVeiculo> fFila;
};

// Terminal messages: AoReceberMensagem (a list of the one message) per message and session
// holding the vehicle; nothing to the broker.
class TProcessarMensagens : public TProcessar, public IProcessarNovasMensagens {
public:
  explicit TProcessarMensagens(TdmPrincipal& dm);
  ~TProcessarMensagens() override;
  std::string NomeClasse() const override { return "TProcessarMensagens"; }
  void Adicionar(const ServidorDataBase_Intf::ListaMensagens& lista) override;

protected:
  void Inicializar() override;
  void ProcessarTimeOut() override {}
  void Processar() override;

private:
  std::unique_ptr<ServidorDataBase_Intf::ListaMensagens> fFila;
};

// Alarms, grouped per vehicle, device and operation: new ones completed from the database
// (vehicle identifier, the alarm event's description, priority and flags) go to the bridge
// ("AtualizarAlarmes" to "DBClient.Bridge.Alarmes") and, with the finished ones, to each session
// of the alarm's company whose level admits them (AoAlterarStatusAlarme, one event per session
// and pass). A pass that fails keeps its notices for the next one: the bridge is not sent twice
// and sessions already served are not served again; a batch that fails for another reason than
// the database being out of reach is dropped, with a log line, after kTentativas passes.
class TProcessarAlarmes : public TProcessar, public IProcessarNovosAlarmes {
public:
  static constexpr int kTentativas = 5;

  explicit TProcessarAlarmes(TdmPrincipal& dm);
  ~TProcessarAlarmes() override;
  std::string NomeClasse() const override { return "TProcessarAlarmes"; }
  void AvisarNovoAlarme(const ServidorDataBase_Intf::ListaAvisoNovosAlarmes& lista) override;
  void AvisarNovoAlarme(const ServidorDataBase_Intf::TAvisoNovosAlarmes& alarme) override;
  void AvisarAlarmeFinalizado(const ServidorDataBase_Intf::ListaAvisoNovosAlarmes& lista) override;
  void AvisarAlarmeFinalizado(const ServidorDataBase_Intf::TAvisoNovosAlarmes& alarme) override;
  // Notices waiting (queued and kept from a failed pass; tests).
  size_t Pendentes();

protected:
  void Inicializar() override;
  void ProcessarTimeOut() override {}
  void Processar() override;

private:
  using TLista = ServidorDataBase_Intf::ListaAvisoNovosAlarmes;
  using TAviso = ServidorDataBase_Intf::TAvisoNovosAlarmes;

  // The group of the notice's vehicle, device and operation in `grupos`, made when missing.
  ServidorDataBase_Intf::TNovoAlarme& GetAvisoAlarme(ServidorDataBase_Intf::ListaAlarmesNovos& grupos,
                                                     const TAviso& aviso);
  // The alarm of a new notice, completed from the database (once per notice and pass).
  const ServidorDataBase_Intf::TAlarme& GerarAlarmePendente(size_t indice, const TAviso& aviso);
  void AdicionarNovo(ServidorDataBase_Intf::ListaAlarmesNovos& grupos, size_t indice, const TAviso& aviso);
  void AdicionarFinalizado(ServidorDataBase_Intf::ListaAlarmesNovos& grupos, const TAviso& aviso);
  void LinhaAlarme(const std::string& prefixo, const TAviso& aviso, bool comDispositivoEOperacao);

  // Queued by the producers (under the queue lock).
  std::unique_ptr<TLista> fChegada, fFinalizados;
  // The batch of the pass under way, kept when it fails.
  std::unique_ptr<TLista> fLoteChegada, fLoteFinalizados;
  std::vector<std::unique_ptr<ServidorDataBase_Intf::TAlarme>> fAlarmes;  // built, by arrival
  bool fPonteEnviada = false;
  std::set<std::string> fServidas;  // sessions served with the kept batch
  int fFalhas = 0;
  bool fFalhando = false;
  TPoolConexoes::TConexaoPool fConexao;
};

}  // namespace dbclient
