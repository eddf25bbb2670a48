#pragma once
// Start and end events that come in pairs. A start alarm waits here (and in the control table
// VEICULOS_ALARMES_CTRL_SINCR, so that it survives a restart) until its end event arrives; the end
// then writes its position, times and odometer into the start alarm's row instead of becoming an
// alarm of its own. Used only on the alarm worker's thread, on its transaction.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "componentes/norvale/NorvaleLogger.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/bd/banco.h"
#include "servidores/processos/FuncoesComunsDB.h"

namespace processos {

// "vehicle-device type-operation-X-synchronizer", X being the concatenated (end) event's
// identifier when the alarm names one, else its own event; empty when neither exists.
std::string IdentificadorSincronizado(const ServidorDataBase_Intf::TAvisoNovosAlarmes& a);

class TEventosSincronizados {
public:
  // temEventoFim: whether an operation has a configuration for that end event.
  TEventosSincronizados(TNorvaleLogger& log, std::function<bool(int32_t, const std::string&)> temEventoFim);

  void DefinirConexao(TConexao* conexao);
  size_t TotalEventosConcatenados() const { return fLista.size(); }
  // A start alarm now in VEICULOS_ALARMES (deDoBanco: read back from the control table).
  void AdicionarEventoListaEsperaConcatenado(const ServidorDataBase_Intf::TAvisoNovosAlarmes& a, bool deDoBanco);
  // Closes the start alarm of an end alarm; on success the end alarm takes the start's code.
  bool VerificaEventoConcatenado(ServidorDataBase_Intf::TAvisoNovosAlarmes& e);
  // Once a day (the first call at once): drops control rows older than ten days and rebuilds.
  void VerificarLimpezaConcatenado(TDateTime agora);
  void LimparListaEspera() { fLista.clear(); }
  void MontarListaEspera();

private:
  struct TEntrada {
    int64_t CodigoAlarmeVeiculo;
    int32_t SincronizadorEvento;
    std::string OrigemEvento;
  };
  plataforma::bd::TComando& Cmd(const char* sql);
  void RemoverBD(int64_t codigoAlarme);

  TNorvaleLogger* fLog;
  std::function<bool(int32_t, const std::string&)> fTemEventoFim;
  TConexao* fConexao = nullptr;
  std::map<std::string, std::unique_ptr<plataforma::bd::TComando>> fComandos;
  std::multimap<std::string, TEntrada> fLista;
  TDateTime fProximaLimpeza = 0;
};

}  // namespace processos
