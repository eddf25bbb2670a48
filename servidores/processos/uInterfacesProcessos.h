#pragma once
// What the host, the dispatcher and the position mover call on the workers that plug into this
// server later (alarm processor, sector coverage thread, e-mail sender, alarm rule engine). A
// worker that does not exist yet is an empty reference: its callers take the missing-worker path.
// Every entry point is a thread-safe hand-over: the receiver copies what it keeps.
#include <cstdint>
#include <memory>
#include <string>

#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/base/datahora.h"

class TConclusaoMensagem;

namespace processos {

class IProcessarAlarme {
public:
  virtual ~IProcessarAlarme() = default;
  virtual void AdicionarAlarmeLista() = 0;
  virtual void AdicionarEventosColetor(const TipoGeoReferenciamento_Intf::ListaNotificacaoColetor& lista) = 0;
  virtual void NotificarHistorico(int32_t codigoVeiculo, int32_t codigoDispositivo, TDateTime dataHora) = 0;
  virtual void GerarAlarmesPeriodico(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico& lista) = 0;
  virtual void RecarregarOperacoes() = 0;
  virtual void RecarregarConfigAlarmesOperacao(int32_t codigoOperacao) = 0;
  virtual void RecarregarCercasOperacao(int32_t codigoOperacao) = 0;
  virtual void RecarregarCerca(int32_t codigoCerca) = 0;
  virtual void RecarregarSetor(int32_t codigoSetor) = 0;
  virtual void RecarregarMacroSetor(int32_t codigoMacroSetor) = 0;
  virtual void Finalizar() = 0;
  virtual bool Encerrado() const = 0;
};

class IProcessarSetores {
public:
  virtual ~IProcessarSetores() = default;
  // The sector macros of one received message. `conclusao` is that message's completion token
  // (null outside a durable subscription): the receiver keeps it until the macros' work is
  // committed, and marks it failed when they cannot be worked, so that the broker delivers the
  // message again.
  virtual void AdicionarMacro(const ServidorDataBase_Intf::TListaSetores& lista,
                              std::shared_ptr<TConclusaoMensagem> conclusao = {}) = 0;
  virtual void AdicionarPeriodico(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico& lista) = 0;
  // A driver alert command for the application server (from the alarm rules).
  virtual void EnviarAlertaMotorista(const TipoGeoReferenciamento_Intf::TComandoDispositivo& comando) { (void)comando; }
  virtual void Finalizar() = 0;
  virtual bool Encerrado() const = 0;
};

class IEnviadorEmail {
public:
  virtual ~IEnviadorEmail() = default;
  virtual void AtualizarListaEmail() = 0;
  virtual void Finalizar() = 0;
  virtual bool Encerrado() const = 0;
};

}  // namespace processos
