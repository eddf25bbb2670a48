#pragma once
// TProcessarMacrosInserirBaixa: the macros a tracking unit downloads from its keypad in packets
// (first-generation macro sets). Each download is checked against the last packet stored; a
// download out of sequence is refused and the unit asked for its macros again ("MC1"), and the
// device's count is then held at 800, outside 0..255, so that every later download is refused
// too until the unit sends them all again (a forced download, packet 0, or a replicated serial).
// An accepted download's macros go into MCR_FUNCOES, their fields into the customer tables
// (uArmazenarCamposMacro.h), their collection events to the processing server.
//
// Each macro is committed with its collection events, its sector news (MACROS_SETORES_PENDENTES,
// sent after the commit and dropped once the broker has them) and the device's last packet. A
// macro already stored (same unit, function, time, place and key) is not stored again: a download
// the broker brings again sends what of its news the broker never confirmed, and when all its
// macros are stored it is discarded as a copy instead of refused as a repeat.
//
// A macro whose function position is not one of its set's functions is logged and not stored:
// storing it under some other function of the set would file the driver's answer wrongly.
//
// Download requests by message ("InserirComandoMacros") become "OBM" commands at the next cycle;
// keypad firmware versions learnt at login are taken into the vehicle records at the next cycle.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "contrato/DBDispositivos_Intf.h"
#include "servidores/dbdispositivos/uArmazenarCamposMacro.h"
#include "servidores/dbdispositivos/uProcessarMacros.h"

namespace dbd {

class TProcessarMacrosInserirBaixa : public TProcessarMacros {
public:
  TProcessarMacrosInserirBaixa(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarMacrosInserirBaixa() override;

  // "InserirBaixaMacros": queued and the worker woken. `conclusao` is released when the download
  // is done with (stored, refused or dropped), never before its rows are committed.
  void AdicionarBaixaMacros(const DBDispositivos_Intf::ListaFuncoes& macros, const std::string& numeroSerie,
                            bool tipoBaixa, const std::string& tecnologia, const std::string& identificadorDispositivo,
                            std::shared_ptr<void> conclusao = {});
  // "InserirComandoMacros": queued for the next cycle, without waking the worker.
  void AdicionarComandoMacros(const std::string& numeroSerie, const std::string& identificadorDispositivo,
                              const std::string& identificadorTecnologia, const std::string& descricao,
                              const std::string& tunelOrigem);
  // A keypad firmware version learnt at login, for the next cycle.
  void AdicionarFirmwareTeclado(const std::string& numeroSerie, const std::string& versao);

  // [Configuracoes] ProcessaMacrosDataAnterior: store macros not later than the last one stored.
  std::atomic<bool> ProcessaMacrosDataAnterior{false};
  // Whether a serial counts as replicated (its downloads are always accepted); default: the data
  // module's answer, false without one.
  void DefinirReplicado(std::function<bool(const std::string&)> f);

  // Downloads handled (stored or refused), for tests and status.
  uint64_t BaixasProcessadas() const { return baixasProcessadas_.load(); }
  // The in-memory packet count of a serial's device; -1 when unknown.
  int32_t IDPacote(const std::string& numeroSerie) const;

protected:
  void InicializarVariaveisBD() override;
  void Processar() override;
  std::vector<PVeiculo> CarregarVeiculos() override;

private:
  struct TBaixa {
    std::unique_ptr<DBDispositivos_Intf::TBaixaMacros> Baixa;
    std::shared_ptr<void> Conclusao;
  };
  struct TPedido {
    std::string NumeroSerie, IdentificadorDispositivo, IdentificadorTecnologia, Descricao, TunelOrigem;
  };
  void ProcessarComandosPendentes();
  void ProcessarBaixa(TBaixa& b, TipoGeoReferenciamento_Intf::ListaNotificacaoColetor& eventos, std::string& passo,
                      PVeiculo& veiculoAtual);
  bool AceitarPacote(const DBDispositivos_Intf::TBaixaMacros& b, DBDispositivos_Intf::TVeiculoBaixaHistorico& v,
                     int32_t ultimoBanco);
  // Stores each macro of an accepted download but those marked in `jaGravadas`, each in its own
  // commit with its collection events, its sector news (sent after the commit) and the device's
  // last packet.
  void ArmazenarMacros(const DBDispositivos_Intf::TBaixaMacros& b, DBDispositivos_Intf::TVeiculoBaixaHistorico& v,
                       int32_t codigoMacro, TipoGeoReferenciamento_Intf::ListaNotificacaoColetor& eventos,
                       const std::vector<bool>& jaGravadas);
  static TOrigemAvisos OrigemAvisos(const DBDispositivos_Intf::TVeiculoBaixaHistorico& v,
                                    const DBDispositivos_Intf::TMacros_Funcoes& m);
  // The download's macros already stored (marked); the sector news of those still waiting for
  // the broker's confirmation are sent.
  std::vector<bool> MacrosJaGravadas(const DBDispositivos_Intf::TBaixaMacros& b,
                                     const DBDispositivos_Intf::TVeiculoBaixaHistorico& v, int32_t codigoMacro);
  bool MacroGravada(int32_t codigoMacro, const DBDispositivos_Intf::TVeiculoBaixaHistorico& v,
                    const DBDispositivos_Intf::TMacros_Funcoes& m);
  void ZerarIdPacoteMacro(const std::string& numeroSerie);
  void EnviarComando(const DBDispositivos_Intf::TVeiculoBaixaHistorico& v, const std::string& tipo,
                     const std::string& descricao, const std::string& tecnologia, const std::string& dispositivo,
                     bool firmware);
  void Log(const std::string& texto, TLogLevel nivel = stDebug);

  std::vector<TBaixa> baixas_;  // SecaoCritica
  std::mutex mPedidos_;
  std::vector<TPedido> pedidos_;
  std::mutex mFirmware_;
  std::vector<std::pair<std::string, std::string>> firmwares_;
  std::mutex mReplicado_;
  std::function<bool(const std::string&)> replicado_;
  std::unique_ptr<TArmazenarCamposMacro> campos_;
  // The token of the download being stored: the sector starts it reports hold it (worker thread).
  std::shared_ptr<void> conclusaoAtual_;
  // The sector news of the macro being stored (worker thread).
  std::vector<TAvisoSetor> avisosMacro_;
  std::atomic<uint64_t> baixasProcessadas_{0};
};

}  // namespace dbd
