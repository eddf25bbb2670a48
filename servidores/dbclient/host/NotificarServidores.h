#pragma once
// Notifications to the other servers: when registry data another program keeps in memory
// changes (operations, alarm settings, fences, sectors, e-mails, vehicles, technologies,
// control groups, the CRC list), the application server tells it over the broker; the sector
// news ("NotificarMacros") carry unit data and go persistent. Callers only
// queue (any thread, under the queue's lock); the whole queue leaves once per pass of the
// sending worker, in the order it was queued, nothing merged. Fire-and-forget: no reply.
//
// A notice the program's broker queue will not take (no writer has connected since the program
// started, or the queue is full) stays queued, with every notice after it, and goes at a later
// pass, in order: the sector news carry unit data, and a lost reload request leaves the other
// program working on old data. Of a notice for two programs, the one already sent is not sent
// again. The refusal is logged once, and the return once. A notice that can never go (no list)
// is logged and dropped, so that it does not hold up the rest.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plataforma/contrato_base/contrato.h"
#include "servidores/dbclient/host/Processar.h"

class TCanalComunicacao;
class TNorvaleLogger;

namespace dbclient {

// The kinds, in the order of their codes.
enum class TTipoNotificacao : uint8_t {
  Operacoes = 0,             // "RecarregarOperacoes" to "ServidorProcessos"
  AlarmesOperacao = 1,       // "RecarregarConfigAlarmesOperacao" {"CodigoOperacao"}
  CercasOperacao = 2,        // "RecarregarCercasOperacao" {"CodigoOperacao"}
  Cercas = 3,                // "RecarregarCerca" {"CodigoCerca"}
  Email = 4,                 // "AtualizarEmails"
  Setor = 5,                 // "RecarregarSetor" {"CodigoSetor"}
  MacroSetor = 6,            // "RecarregarMacroSetor" {"CodigoMacroSetor"}
  Macros = 7,                // "NotificarMacros" {"Mensagem": TListaSetores}
  AtualizarVeiculo = 8,      // "AtualizarVeiculo" to "DBDispositivos", then "DBDispositivosHistorico"
  AtualizarTecnologia = 9,   // "AtualizarTecnologia" to "DBDispositivos"
  TestarConexaoDB = 10,      // "TestarConexaoDB" to both stores
  Ping = 11,                 // "PingDBClient" to both stores
  AtualizarVeiculosCG = 12,  // "AtualizarVeiculosCG" {"Mensagem": ListaVeiculosAtualizarCG} to "DBDispositivos"
  AtualizarListaCRC = 13,    // "AtualizarListaCRC" to "DBDispositivos"
};

struct TNotificacao {
  uint8_t Tipo = 0;
  int32_t Valor = 0;
  std::unique_ptr<contrato::TROComplexType> Lista;  // a copy made when queued
  uint8_t DestinosEnviados = 0;                     // of its destinations, those already sent
};

// The name a kind has in the error lines ("" for a kind outside the table).
std::string NomeNotificacao(uint8_t tipo);

class TNotificarServidores {
public:
  // canal: the broker send routines (none: nothing can be sent yet, the items wait). log: the
  // command log.
  TNotificarServidores(std::function<TCanalComunicacao*()> canal, TNorvaleLogger& log);

  void Adicionar(uint8_t tipo, int32_t valor);
  // Queues a copy of the array: the caller may change or free it right after.
  void Adicionar(uint8_t tipo, const contrato::TROComplexType& lista);
  void Adicionar(TTipoNotificacao tipo, int32_t valor = 0) { Adicionar(static_cast<uint8_t>(tipo), valor); }
  void Adicionar(TTipoNotificacao tipo, const contrato::TROComplexType& lista) {
    Adicionar(static_cast<uint8_t>(tipo), lista);
  }
  // Sends the queue; what the broker queue refused stays, in front of what was queued meanwhile.
  // The lock is held only while the queue is moved.
  void Notificar();
  size_t Pendentes() const;

private:
  void Enviar(TCanalComunicacao& canal, TNotificacao& n);

  std::function<TCanalComunicacao*()> fCanal;
  TNorvaleLogger& fLog;
  mutable std::mutex fTrava;
  std::vector<TNotificacao> fFila;
  bool fRecusando = false;  // the last pass left notices queued (its sending thread only)
};

// The worker that sends the host's notification queue on every pass (at the latest 500 ms
// after a notification was queued).
class TProcessarNotificacoes : public TProcessar {
public:
  TProcessarNotificacoes(TdmPrincipal& dm, TNotificarServidores& fila);
  ~TProcessarNotificacoes() override;
  std::string NomeClasse() const override { return "TProcessarNotificacoes"; }

protected:
  void ProcessarTimeOut() override {}
  void Processar() override;

private:
  TNotificarServidores& fFila;
};

}  // namespace dbclient
