#pragma once
// The history store's command builder: turns download requests into "BHR" commands from the
// technology's template and hands them to the command sender towards the application server.
// At most one command per vehicle within the template's reconnection time-out, unless the unit
// reported the previous one finished ("NotificarFinalizacaoBHR") or another start date is asked.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "contrato/DBDispositivos_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "servidores/dbdispositivos/uProcessar.h"

namespace hist {

class TTemposComandosBaixaHistorico {
public:
  TTemposComandosBaixaHistorico(int64_t codigo, TDateTime timeOut, TDateTime dataInicial) {
    Inicializar(codigo, timeOut, dataInicial);
  }
  void Inicializar(int64_t codigo, TDateTime timeOut, TDateTime dataInicial);
  // A finished command whose code is at least the recorded one opens the gate at once.
  void AtualizarPacote(int64_t codigo);
  int64_t CodigoComando = 0;
  TDateTime TimeOut = 0, DataInicial = 0, Prazo = 0;
};

class TProcessarEnvioComandos : public dbd::TProcessar {
public:
  using TEnviar = std::function<void(const TipoGeoReferenciamento_Intf::TComandoDispositivo&)>;
  TProcessarEnvioComandos(dbd::TContextoProcessar contexto, TEnviar enviar, uint32_t tempoEspera = 0);
  ~TProcessarEnvioComandos() override;

  void ProcessarComando(const DBDispositivos_Intf::TEnvioComandos& entrada);
  void RegistrarFinalizacaoBHR(const std::string& numeroSerie, int64_t codigoComando);
  // Commands built so far (tests wait on it).
  uint64_t ComandosGerados() const { return gerados_.load(); }

protected:
  void Processar() override;
  void AoPerderConexao() override {}

private:
  // On the worker's own transaction: only from its thread.
  int64_t getCodigoComandoDispositivo();
  void BaixaHistorico(const DBDispositivos_Intf::TEnvioComandos& e);
  bool PodeGerarComandoBHR(const std::string& ns, int64_t codigo, TDateTime timeOut, TDateTime dataInicial);

  TEnviar enviar_;
  std::vector<std::unique_ptr<DBDispositivos_Intf::TEnvioComandos>> listaComandos_;  // under SecaoCritica
  std::map<std::string, std::unique_ptr<TTemposComandosBaixaHistorico>> listaTemposComandos_;
  std::mutex mFinalizacoes_;
  std::vector<std::pair<std::string, int64_t>> listaFinalizacoesBHR_;
  std::map<std::string, std::unique_ptr<TipoGeoReferenciamento_Intf::TComandoDispositivo>> listaComandosBHR_;
  std::atomic<uint64_t> gerados_{0};
};

// The command sender towards the application server: the commands built are sent once a second
// as one "EnviarComandosDispositivo" to "DBClient".
class TProcessarCMD_DBC : public dbd::TProcessar {
public:
  TProcessarCMD_DBC(dbd::TContextoProcessar contexto, uint32_t tempoEspera = 1000);
  ~TProcessarCMD_DBC() override;
  void EnviarComandoDBC(const TipoGeoReferenciamento_Intf::TComandoDispositivo& comando);
  uint64_t Enviados() const { return enviados_.load(); }

protected:
  void InicializarVariaveisBD() override {}  // no database work
  void Processar() override;

private:
  TipoGeoReferenciamento_Intf::ListaComandoDispositivo comandos_;  // under SecaoCritica
  std::atomic<uint64_t> enviados_{0};
};

}  // namespace hist
