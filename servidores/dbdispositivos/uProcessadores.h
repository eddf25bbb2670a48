#pragma once
// The store's processors of the position road: periodic positions, real time, locations,
// odometer calibrations, the command-status outlet towards the application server and the
// device command builder; and the registry through which they and the dispatcher find each
// other (a worker that does not exist, or has ended, is simply not found).
#include <condition_variable>
#include <memory>
#include <mutex>
#include <functional>
#include <map>
#include <string_view>
#include <type_traits>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "contrato/DBDispositivos_Intf.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "servidores/dbdispositivos/uProcessar.h"
#include "servidores/dbdispositivos/uSolicitacaoBaixa.h"

namespace dbd {

// A worker that took its queue and could not finish it puts what is left (`itens[desde..]`) back
// ahead of what came meanwhile, so that the order of arrival holds; `itens` is then left empty.
template <class T>
void DevolverAFrente(std::vector<T>& fila, std::vector<T>& itens, size_t desde = 0) {
  if (desde >= itens.size()) return;
  std::vector<T> r;
  r.reserve(itens.size() - desde + fila.size());
  for (size_t i = desde; i < itens.size(); ++i) r.push_back(std::move(itens[i]));
  for (auto& x : fila) r.push_back(std::move(x));
  fila.swap(r);
  itens.clear();
}

class TProcessarPeriodico;
class TProcessarDadosTempoReal;
class TProcessarLocalizacao;
class TProcessarCalibrarHodometro;
class TProcessarCMD;
class TProcessarEnvioComandos;
class TProcessarAlarmes;
class TProcessarAlarmes_V2;
class TProcessarMensagens;
class TProcessarMacrosConsulta;
class TProcessarMacrosInformarDados;
class TProcessarMacrosInserirBaixa;
class TProcessarEstatistico;
class TProcessarEstatisticoOpTempoReal;

// Work a broker function hands a worker of kind W: it is given the worker and the message's
// completion token bound to that worker (TProcessar::Vincular), which it keeps with the work until
// the work is committed or its forward confirmed.
template <class W>
using TTrabalho = std::function<void(W&, std::shared_ptr<void> conclusao)>;

// One kind of worker in the registry: the running one, why the program does not make it at all
// (its setting), and the work that waits for it while it is being made (again).
template <class W>
struct TVaga {
  std::shared_ptr<W> Processador;
  std::string Desligado;  // empty: the program makes this worker
  struct TEspera {
    std::string Funcao;
    TTrabalho<W> Trabalho;
    std::shared_ptr<TConclusaoMensagem> Conclusao;
  };
  std::vector<TEspera> EmEspera;
  std::mutex Entrega;  // keeps the order of arrival between a delivery and the hand-over of what waited
};

// References to the running workers. Readers take a shared copy, so a worker that ends while a
// handler uses it stays alive until the handler is done.
//
// Broker functions reach their worker through Entregar, which makes the one rule of acknowledgement
// for all of them: with a running worker the work goes to it with the message's token; while the
// worker is being made (not made yet, or ended and not yet made again) the work waits here, its
// message unacknowledged (the subscription's prefetch bounds how many wait), and goes to the next
// worker in its order of arrival; a worker the settings switch off is a decision: its data is
// acknowledged and counted per function, and RelatarDescartados writes one line per function and
// interval saying how many were set aside and why.
class TRegistroProcessadores {
public:
#define DBD_REF(T, nome)                                                               \
  std::shared_ptr<T> nome() const {                                                    \
    std::lock_guard g(m_);                                                             \
    return nome##_.Processador;                                                        \
  }                                                                                    \
  /* the new worker takes the work that waited for it (defined where T is complete) */ \
  void Definir(std::shared_ptr<T> p);                                                  \
  TVaga<T>& Vaga(std::type_identity<T>) { return nome##_; }
  std::shared_ptr<TProcessarPeriodico> Periodico() const {
    std::lock_guard g(m_);
    return Periodico_;
  }
  // The periodic worker takes over the positions that waited for it.
  void Definir(std::shared_ptr<TProcessarPeriodico> p);
  // A position for the periodic worker; while there is none (not made yet, or ended and not yet
  // made again) it waits here, its message unacknowledged, and goes to the next one. `parar`
  // ends the wait of a full queue (the position is queued all the same).
  void EntregarPeriodico(TPeriodicoRecebido p, std::stop_token parar = {});
  size_t PeriodicosEmEspera() const;
  DBD_REF(TProcessarDadosTempoReal, TempoReal)
  DBD_REF(TProcessarLocalizacao, Localizacao)
  DBD_REF(TProcessarCalibrarHodometro, CalibrarHodometro)
  DBD_REF(TProcessarCMD, CMD)
  DBD_REF(TProcessarEnvioComandos, EnvioComandos)
  DBD_REF(TProcessarEstatistico, Estatistico)
  DBD_REF(TProcessarEstatisticoOpTempoReal, EstatisticoOpTempoReal)
  DBD_REF(TProcessarAlarmes, Alarmes)
  DBD_REF(TProcessarAlarmes_V2, AlarmesV2)
  DBD_REF(TProcessarMensagens, Mensagens)
  DBD_REF(TProcessarMacrosConsulta, MacrosConsulta)
  DBD_REF(TProcessarMacrosInformarDados, MacrosInformarDados)
  DBD_REF(TProcessarMacrosInserirBaixa, MacrosInserirBaixa)
#undef DBD_REF

  // The work of broker function `funcao` for the worker of kind W, under the rule above.
  template <class W>
  void Entregar(std::string_view funcao, std::shared_ptr<TConclusaoMensagem> conclusao, TTrabalho<W> trabalho);
  // The program does not make workers of kind W: `motivo` says why (the setting); empty: it makes
  // them. Work that waited for one is set aside as the next would be.
  template <class W>
  void DefinirDesligado(const std::string& motivo);
  // Work waiting for a worker of kind W.
  template <class W>
  size_t EmEspera() {
    auto& v = Vaga(std::type_identity<W>{});
    std::lock_guard g(m_);
    return v.EmEspera.size();
  }
  // One line in `log` for each function whose data was set aside, once `intervalo` has passed
  // since the first of them (all at once when `tudo`), with how many and why.
  void RelatarDescartados(TNorvaleLogger& log, std::chrono::steady_clock::duration intervalo, bool tudo = false);

  // Every worker, for stopping them all.
  std::vector<std::shared_ptr<TProcessar>> Todos() const;
  // The alarm and message workers (outside Todos): for stopping them, clearing the one that ended,
  // and emptying them all.
  std::vector<std::shared_ptr<TProcessar>> AlarmesEMensagens() const;
  void RemoverAlarmesEMensagens(const TProcessar* p);
  void LimparAlarmesEMensagens();
  // Clears the reference that points at this worker.
  void Remover(const TProcessar* p);
  // Drops every worker and setting; work still waiting is not done, and its messages are marked
  // failed so that the broker delivers them again.
  void Limpar();

  // Data of broker function `funcao` set aside because the settings switch its worker off: counted
  // for RelatarDescartados.
  void Descartar(std::string_view funcao, const std::string& motivo, size_t n = 1);

private:
  template <class W>
  void DefinirVaga(TVaga<W>& v, std::shared_ptr<W> p);
  struct TDescartes {
    uint64_t Quantidade = 0;
    std::string Motivo;
    std::chrono::steady_clock::time_point Desde;
    std::string Nome;  // the function as first spelled
  };

  mutable std::mutex m_;
  std::shared_ptr<TProcessarPeriodico> Periodico_;
  std::vector<TPeriodicoRecebido> periodicosEmEspera_;
  TVaga<TProcessarDadosTempoReal> TempoReal_;
  TVaga<TProcessarLocalizacao> Localizacao_;
  TVaga<TProcessarCalibrarHodometro> CalibrarHodometro_;
  TVaga<TProcessarCMD> CMD_;
  TVaga<TProcessarEnvioComandos> EnvioComandos_;
  TVaga<TProcessarAlarmes> Alarmes_;
  TVaga<TProcessarAlarmes_V2> AlarmesV2_;
  TVaga<TProcessarMensagens> Mensagens_;
  TVaga<TProcessarMacrosConsulta> MacrosConsulta_;
  TVaga<TProcessarMacrosInformarDados> MacrosInformarDados_;
  TVaga<TProcessarMacrosInserirBaixa> MacrosInserirBaixa_;
  TVaga<TProcessarEstatistico> Estatistico_;
  TVaga<TProcessarEstatisticoOpTempoReal> EstatisticoOpTempoReal_;
  std::mutex mDescartes_;
  std::map<std::string, TDescartes, std::less<>> descartes_;  // by function name in lower case
};

template <class W>
void TRegistroProcessadores::Entregar(std::string_view funcao, std::shared_ptr<TConclusaoMensagem> conclusao,
                                      TTrabalho<W> trabalho) {
  auto& v = Vaga(std::type_identity<W>{});
  std::lock_guard e(v.Entrega);
  std::shared_ptr<W> w;
  std::string desligado;
  {
    std::lock_guard g(m_);
    // A worker asked to end takes nothing more: what its queue holds comes again (Vincular).
    if (v.Processador && !v.Processador->getTerminated())
      w = v.Processador;
    else if (v.Desligado.empty()) {
      v.EmEspera.push_back({std::string(funcao), std::move(trabalho), std::move(conclusao)});
      return;
    } else
      desligado = v.Desligado;
  }
  if (!w) return Descartar(funcao, desligado);
  // Outside the registry's lock: the worker's own lock is taken, and its thread takes ours.
  trabalho(*w, w->Vincular(std::move(conclusao)));
}

template <class W>
void TRegistroProcessadores::DefinirVaga(TVaga<W>& v, std::shared_ptr<W> p) {
  std::lock_guard e(v.Entrega);
  decltype(v.EmEspera) espera;
  std::shared_ptr<W> antigo;  // the last reference may be this one: it goes after the lock
  {
    std::lock_guard g(m_);
    antigo = std::exchange(v.Processador, p);
    if (p) espera.swap(v.EmEspera);
  }
  for (auto& t : espera) {
    auto c = t.Conclusao;
    try {
      t.Trabalho(*p, p->Vincular(std::move(t.Conclusao)));
    } catch (...) {
      if (c) c->MarcarFalha();  // not taken: its message comes again
    }
  }
}

template <class W>
void TRegistroProcessadores::DefinirDesligado(const std::string& motivo) {
  auto& v = Vaga(std::type_identity<W>{});
  decltype(v.EmEspera) espera;
  {
    std::lock_guard g(m_);
    v.Desligado = motivo;
    if (!motivo.empty()) espera.swap(v.EmEspera);
  }
  for (const auto& t : espera) Descartar(t.Funcao, motivo);
}

// The process's registry (owned by the data module; a test may own its own).
TRegistroProcessadores& Registro();

// A vehicle as the processors' caches keep it.
struct TVeiculoCache {
  std::string NumeroSerie;
  int32_t CodigoVeiculo = 0;
  int32_t CodigoDispositivo = 0;
  int32_t CodigoEmpresa = 0;
  std::string Placa;
  int32_t CodigoTipoDispositivo = 0;
  int32_t CodigoGrupoCgVeiculo = 0;
  int32_t CgVeiculoCrc = 0;
  std::string IdentificadorTipoDispositivo;
  int32_t CRC_Hodometro = 0, CRC_HodometroDelta = 0, CRC_Horimetro = 0, CRC_HorimetroDelta = 0;
  TDateTime DataHoraBaixaHistorico = 0;
  int32_t IDPacote = -1;
};

// Vehicles by serial number; the first row of a serial wins, as a linear search would find it.
class TCacheVeiculos {
public:
  void Adicionar(TVeiculoCache v);
  const TVeiculoCache* Buscar(const std::string& numeroSerie) const;
  TVeiculoCache* BuscarPorCodigo(int32_t codigoVeiculo);
  size_t Tamanho() const { return lista_.size(); }
  void Limpar() {
    lista_.clear();
    indice_.clear();
  }

private:
  std::vector<TVeiculoCache> lista_;
  std::unordered_map<std::string, size_t> indice_;
};

// ------------------------------------------------------------------------------------------------
// Command-status outlet: five queues (device commands, real-time statuses, driver messages,
// sectors, vehicle statuses) sent once a second to "DBClient" as one list message each; the
// sectors also go to the processing server and the collection-status feeder (NotificarMacros).
class TProcessarCMD : public TProcessar {
public:
  TProcessarCMD(const std::string& nomeClasse, TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarCMD() override;
  // Each item may carry the completion token of the message it came from (`conclusao`): it is
  // released once the broker has confirmed the list message that carried the item on.
  void EnviarComandoDBC(const TipoGeoReferenciamento_Intf::TComandoDispositivo& comando,
                        std::shared_ptr<void> conclusao = {});
  void AdicionarTempoReal(const TipoGeoReferenciamento_Intf::TStatusComando& status,
                          std::shared_ptr<void> conclusao = {});
  void ProcessarStatus(const ServidorDataBase_Intf::TStatusVeiculo& status, std::shared_ptr<void> conclusao = {});
  void AdicionarMensagem(const ServidorDataBase_Intf::TMensagem& mensagem, std::shared_ptr<void> conclusao = {});
  void ProcessarSetores(const ServidorDataBase_Intf::TSetor& setor, std::shared_ptr<void> conclusao = {});
  std::string ResumoDBC() const;
  std::string ResumoStatus() const;
  void TestarConexaoDB();

protected:
  void InicializarVariaveisBD() override {}  // no database work
  void Processar() override;

private:
  void ProcessarComandosDBC();
  void ProcessarTempoReal();
  void ProcessarNovosStatus();
  void ProcessarMensagens();
  void ProcessarNovosSetores();
  std::mutex mCmd_, mTempoReal_, mStatus_, mMensagens_, mSetores_;
  TipoGeoReferenciamento_Intf::ListaComandoDispositivo comandos_;
  TipoGeoReferenciamento_Intf::ListaStatusComando tempoReal_;
  ServidorDataBase_Intf::ListaStatusVeiculo status_;
  ServidorDataBase_Intf::ListaMensagens mensagens_;
  ServidorDataBase_Intf::TListaSetores setores_;
  // The tokens of what each queue holds, under the queue's lock.
  std::vector<std::shared_ptr<void>> cComandos_, cTempoReal_, cStatus_, cMensagens_, cSetores_;
  std::atomic<int> qtdeEnviando_{0};
};

class TProcessarCMD_DBC : public TProcessarCMD {
public:
  TProcessarCMD_DBC(TContextoProcessar contexto, uint32_t tempoEspera)
      : TProcessarCMD("TProcessarCMD_DBC", std::move(contexto), tempoEspera) {}
};

// ------------------------------------------------------------------------------------------------
// Real-time positions to the application server; owner of the shared vehicle cache.
// Until its first vehicle load succeeds, what it was given waits (so do the location and
// odometer workers that identify vehicles through it); a load that fails for another reason than
// the database being away is tried again at 1, 2, 5, 10, 30 s, then every 30 s.
class TProcessarDadosTempoReal : public TProcessar {
public:
  TProcessarDadosTempoReal(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarDadosTempoReal() override;
  void InformarDadosTempoReal(const std::string& numeroSerie, const std::string& tecnologia,
                              const std::string& identificadorComando, const DBDispositivos_Intf::TLocalizacaoZORO& p,
                              std::shared_ptr<void> conclusao = {});
  void AtualizarVeiculos();
  // A copy of the entry, valid after reloads; none when unknown.
  std::optional<TVeiculoCache> BuscarVeiculo(const std::string& numeroSerie);
  // A vehicle list loaded at least once: a serial it does not hold is really unknown.
  bool VeiculosCarregados() const { return carregados_.load(); }

protected:
  void Processar() override;

private:
  void CarregarVeiculos();
  std::vector<TBaixaTempoReal> fila_;
  std::mutex scBuscarVeiculo_;
  TCacheVeiculos cache_;
  std::atomic<bool> recarregar_{true};
  std::atomic<bool> carregados_{false};
  const uint32_t esperaOriginal_;
  plataforma::bd::TEsperaProgressiva esperaCarga_;
  std::chrono::steady_clock::time_point proximaCarga_{};
};

// The worker that identifies vehicles for the location and odometer workers: the real-time one,
// when it exists and has its list; none otherwise (their work then waits).
std::shared_ptr<TProcessarDadosTempoReal> IdentificadorVeiculos();

// ------------------------------------------------------------------------------------------------
class TProcessarLocalizacao : public TProcessar {
public:
  TProcessarLocalizacao(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarLocalizacao() override;
  void CadastrarLocalizacao(const std::string& numeroSerie, const std::string& tecnologia,
                            const std::string& codigoCliente, const std::string& descricao,
                            const DBDispositivos_Intf::TLocalizacaoZORO& p, std::shared_ptr<void> conclusao = {});

protected:
  void Processar() override;

private:
  std::vector<TTipoLocalizacao> fila_;
};

// ------------------------------------------------------------------------------------------------
class TProcessarCalibrarHodometro : public TProcessar {
public:
  TProcessarCalibrarHodometro(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarCalibrarHodometro() override;
  void CalibrarHodometro(const std::string& numeroSerie, int32_t latitude, TDateTime dataHora, int32_t longitude,
                         int32_t hodometroAcumulado, int32_t km, const std::string& identificadorDispositivo,
                         const std::string& identificadorTecnologia, std::shared_ptr<void> conclusao = {});
  void CalibracaoHodometro(const std::string& numeroSerie, const std::string& equipamento, int32_t horimetro,
                           int32_t hodometro, std::shared_ptr<void> conclusao = {});

protected:
  void Processar() override;

private:
  std::vector<TInfoHodometro> pulsos_;
  std::mutex mCalibracao_;
  std::vector<TInfoCalibracaoHodometro> leituras_;
};

// ------------------------------------------------------------------------------------------------
// Device command builder: the pending-command road ("InserirPendencia") and the queue of typed
// requests, dispatched by TipoComando to the builder of each kind. The kinds that are built
// from a command template of the registry (DISPOSITIVOS_COMANDOS / _PARAM) share one procedure
// (MontarPorModelo) and are described to it by a TModeloComando; a kind with a procedure of its
// own (calibration, configuration group, driver lists) gives it in Construir. The program's kinds
// are registered when the builder is made (RegistrarComandos, uComandos.h).
//
// Requests of a known kind that has no builder registered are not dropped: they are kept, in
// memory and in the file Buffer/ComandosSemConstrutor.json of the program folder (so that a
// restart keeps them too), the main log names each such kind once and the builder's log each
// request; once the kind has a builder they are queued for it again (BuscarAguardando).
class TProcessarEnvioComandos;
class TConstrucaoComando;

struct TModeloComando {
  std::string Nome;                         // name in the log lines ("Criar Comando" of a cache miss ...)
  std::string Sufixo;                       // cache key: device-type identifier + Sufixo (+ kind, technology)
  std::string RespostaModelo;               // DISPOSITIVOS_COMANDOS.RESPOSTACOMANDO of the template (empty: any)
  std::string RespostaComando;              // RespostaComando of the command built
  bool IgnorarDispositivoNegativo = false;  // a request with CodigoDispositivo < 0 builds nothing
  bool FiltrarTipoDispositivo = false;      // the template's type must be the request's type
  std::string IdentificadorFixo;            // the template's IDENTIFICADOR, when not empty
  // The template's device type belongs to this technology code (TIPOS_DISPOSITIVOS.CODIGOTECNOLOGIA),
  // whatever the request's technology; 0: the technology whose identifier the request names.
  int32_t CodigoTecnologia = 0;
  // The description is the one of the request that made the template, not each request's.
  bool DescricaoDoModelo = false;
  // A missing template is an error of the registry (both logs), not only a skipped request.
  bool FaltaDeModeloEErro = false;
  // The kind's data in the command (InformacaoAdicional, TunelOrigem, ...), after the common fields.
  std::function<void(const DBDispositivos_Intf::TEnvioComandos&, TipoGeoReferenciamento_Intf::TComandoDispositivo&)>
      Completar;
  // A kind with its own procedure: the builder runs this instead of the template road.
  std::function<void(TConstrucaoComando&, const DBDispositivos_Intf::TEnvioComandos&)> Construir;
};

// What a kind's own procedure may use of the builder; valid only on the builder's thread, during
// the call of Construir.
class TConstrucaoComando {
public:
  explicit TConstrucaoComando(TProcessarEnvioComandos& w) : w_(w) {}
  plataforma::bd::TTransacao& Transacao();
  void AbrirTransacao();
  void Commitar();  // commits when active
  TNorvaleLogger& Log();
  TNorvaleLogger& LogPrincipal();
  // Next value of GEN_COMANDOS_DISPOSITIVOS; -1 when the draw failed (logged).
  int64_t GerarCodigo();
  void Entregar(const TipoGeoReferenciamento_Intf::TComandoDispositivo& comando);
  // The template road with `modelo`; true when a command was handed over.
  bool MontarPorModelo(const DBDispositivos_Intf::TEnvioComandos& pedido, const TModeloComando& modelo);
  // A statement of the builder's, prepared once per attachment under the name `papel`.
  plataforma::bd::TComando& Consulta(const std::string& papel, const std::string& sql);
  // The builder's template cache (keys compared without regard to case).
  const TipoGeoReferenciamento_Intf::TComandoDispositivo* BuscarModelo(const std::string& chave);
  void GuardarModelo(const std::string& chave, const TipoGeoReferenciamento_Intf::TComandoDispositivo& modelo);
  // Counts one query of a template (a cache miss).
  void ContarConsultaModelo();

private:
  TProcessarEnvioComandos& w_;
};

class TProcessarEnvioComandos : public TProcessar {
  friend class TConstrucaoComando;

public:
  // Kinds this program knows: kept while no builder is registered for them.
  static const std::vector<std::string>& TiposSemConstrutor();

  TProcessarEnvioComandos(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarEnvioComandos() override;
  // A request's token (`conclusao`) goes with the commands built from it to the command-status
  // outlet, and is released once the broker confirmed them (or once nothing was built).
  void AdicionarComando(const DBDispositivos_Intf::TEnvioComandos& pedido, std::shared_ptr<void> conclusao = {});
  void InserirPendencia(const std::string& numeroSerie, const std::string& identificadorDispositivo,
                        const std::string& tecnologia, const std::string& comando, const std::string& parametros,
                        std::shared_ptr<void> conclusao = {});
  // The kind `tipo` (exact letters) is built from its template as `modelo` says.
  void DefinirModelo(const std::string& tipo, TModeloComando modelo);
  // Where the commands built go; default: the command-status outlet (none there: dropped).
  void DefinirSaida(std::function<void(const TipoGeoReferenciamento_Intf::TComandoDispositivo&)> saida);
  // Kept requests of kind `tipo` (taken out of the list and its file).
  std::vector<std::unique_ptr<DBDispositivos_Intf::TEnvioComandos>> BuscarAguardando(const std::string& tipo);
  size_t QuantidadeAguardando();
  // Template queries run so far (cache misses); a cache hit runs none.
  uint64_t ConsultasModelo() const { return consultasModelo_.load(); }
  // Commands handed over so far.
  uint64_t ComandosEntregues() const { return comandosEntregues_.load(); }
  // The parameter text of a template: "TimeOut=" (00:05 when none), "TotalParametros=", then
  // ESCALA, ARREDONDAMENTO, TAMANHOBYTES, TIPO_CAMPO and VALOR of each parameter, CR between
  // lines and none after the last.
  struct TParametroModelo {
    std::string Escala, Arredondamento, TamanhoBytes, TipoCampo, Valor;
  };
  static std::string TextoParametros(const std::string& timeOut, const std::vector<TParametroModelo>& parametros);
  // "hh:mm" or "hh:mm:ss" as a fraction of a day; raises EConvertError for anything else.
  static TDateTime TextoParaHora(const std::string& texto);

protected:
  void InicializarVariaveisBD() override;
  void Processar() override;
  void AoPerderConexao() override;

private:
  // Queues again the kept requests of the kinds that now have a builder.
  void RetomarAguardando();
  void CarregarAguardando();
  void EnviarComandoDinamico();
  void GuardarSemConstrutor(const DBDispositivos_Intf::TEnvioComandos& pedido);
  void SalvarAguardando();  // mAguardando_ held
  int64_t getCodigoComandoDispositivo();
  bool MontarPorModelo(const DBDispositivos_Intf::TEnvioComandos& pedido, const TModeloComando& modelo);
  void Entregar(const TipoGeoReferenciamento_Intf::TComandoDispositivo& comando);
  void LogPasso(const std::string& serial, const std::string& passo);

  struct TPedido {
    std::unique_ptr<DBDispositivos_Intf::TEnvioComandos> Pedido;
    std::shared_ptr<void> Conclusao;
  };
  std::vector<TPedido> fila_;
  // The token of the request being built: the commands built from it carry it on (worker's thread).
  std::shared_ptr<void> conclusaoAtual_;
  std::mutex mPendencias_;
  std::vector<TSolicitacaoBaixa> pendencias_;
  std::mutex mModelos_;
  std::unordered_map<std::string, TModeloComando> modelos_;
  std::function<void(const TipoGeoReferenciamento_Intf::TComandoDispositivo&)> saida_;
  // Templates by lower-case key; the worker's thread alone uses it.
  std::unordered_map<std::string, std::unique_ptr<TipoGeoReferenciamento_Intf::TComandoDispositivo>> cacheModelos_;
  std::mutex mAguardando_;
  std::vector<std::unique_ptr<DBDispositivos_Intf::TEnvioComandos>> aguardando_;
  bool aguardandoCarregados_ = false;
  std::set<std::string> tiposAvisados_;
  std::unordered_map<std::string, std::unique_ptr<plataforma::bd::TComando>> consultas_;  // worker's thread
  std::atomic<uint64_t> consultasModelo_{0};
  std::atomic<uint64_t> comandosEntregues_{0};
};

// ------------------------------------------------------------------------------------------------
// Periodic positions into RASTREAMENTO_PERIODICO_TEMP, several rows per round trip.
class TProcessarPeriodico : public TProcessar {
public:
  // Rows per EXECUTE BLOCK: the statement text stays well under Firebird 3's 64 KB limit.
  static constexpr int kLinhasPorBloco = 64;
  // Rows per commit: a commit is a forced write of the database file, so one per block would
  // bound the road by the disk, not by the engine.
  static constexpr int kLinhasPorTransacao = 4096;

  TProcessarPeriodico(TContextoProcessar contexto, uint32_t tempoEspera);
  ~TProcessarPeriodico() override;
  void AdicionarDadosPeriodico(const std::string& numeroSerie, const std::string& tecnologia, bool possuiHistorico,
                               bool status, bool parado, const DBDispositivos_Intf::TLocalizacaoZORO& posicao,
                               std::shared_ptr<void> conclusao = {});
  // Queues a position (moved from `p` only when taken). While the queue holds LimiteFila
  // positions the caller waits for the worker to take them, or for `parar` (then it queues all
  // the same). False when the queue was closed (Retirar): the caller keeps the position.
  bool Adicionar(TPeriodicoRecebido& p, std::stop_token parar = {});
  // Closes the queue and hands over what it holds (the worker's thread has ended).
  std::vector<TPeriodicoRecebido> Retirar();
  // Positions kept elsewhere, ahead of the queue.
  void Adotar(std::vector<TPeriodicoRecebido> itens);
  void AtualizarVeiculosCG(const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG& lista);
  // The request's message is acknowledged once the calibration is committed (`conclusao`).
  void CalibrarHodometroMobile(int32_t codigoVeiculo, int32_t delta, TNorvaleLogger* logCalibracao,
                               std::shared_ptr<void> conclusao = {});
  void CalibrarHorimetroMobile(int32_t codigoVeiculo, int32_t delta, TNorvaleLogger* logCalibracao,
                               std::shared_ptr<void> conclusao = {});
  void AtualizarVeiculos() { recarregar_ = true; }
  // Tests: replaces the vehicle query (a failing one shows that a failed reload keeps the cache);
  // an empty text puts the program's own back.
  void DefinirSqlVeiculos(std::string sql);
  size_t VeiculosEmCache();
  size_t NaFila();
  uint64_t LinhasGravadas() const { return linhasGravadas_.load(); }
  // Vehicle loads that failed (tests).
  uint64_t CargasFalhas() const { return cargasFalhas_.load(); }
  // Envio de CG switch of the window's debug tab.
  std::atomic<bool> NaoEnviarCG{false};

protected:
  void InicializarVariaveisBD() override;
  void Processar() override;
  void AoPerderConexao() override;

private:
  struct TLinha;
  void CarregarVeiculos();
  void ProcessarCalibracoes();
  void ProcessarCG();
  void EnviarCalibracao(const TVeiculoCache& v, const TPeriodicoRecebido* p, bool forcado);
  void VerificarStatus(const TVeiculoCache& v, const TPeriodicoRecebido& p);
  void GravarLinhas(std::vector<TLinha>& linhas, std::vector<char>& feito);
  void GravarLinhasPorBloco(TLinha* linhas, size_t n, std::vector<char>& feito);
  void GravarBloco(const TLinha* linhas, int n);
  // Puts back, ahead of what came meanwhile, the items of `local` not marked done.
  void Devolver(std::vector<TPeriodicoRecebido>& local, const std::vector<char>& feito);
  plataforma::bd::TComando& ComandoBloco(int n);
  static int32_t NovoCRCCalibracao(int32_t atual);

  std::vector<TPeriodicoRecebido> fila_;  // SecaoCritica
  bool filaFechada_ = false;              // SecaoCritica
  std::condition_variable_any cvFila_;    // a full queue was taken
  std::vector<std::unique_ptr<TipoGeoReferenciamento_Intf::TVeiculosAtualizarCG>> listaCG_;
  std::mutex mCalibracoes_;
  struct TCalibracao {
    int32_t CodigoVeiculo, Delta, Tipo;
    int32_t CRC = 0;                  // drawn at the first try, so that a try again writes the same
    TNorvaleLogger* Log = nullptr;    // the program's calibration log (outlives the worker)
    std::shared_ptr<void> Conclusao;  // released once committed
  };
  // Where a calibration request's lines go: the calibration log, or the worker's own.
  TNorvaleLogger& LogCalibracao(const TCalibracao& c) { return c.Log ? *c.Log : LogProcessador(); }
  std::vector<TCalibracao> calibracoes_;
  std::atomic<bool> recarregar_{true};
  bool veiculosCarregados_ = false;  // a load succeeded once: an unknown serial is really unknown
  plataforma::bd::TEsperaProgressiva esperaCarga_;
  std::chrono::steady_clock::time_point proximaCarga_{};
  std::atomic<uint64_t> cargasFalhas_{0};
  TDateTime ultimaCarga_ = 0;
  std::mutex mCache_;  // the worker writes; VeiculosEmCache reads
  TCacheVeiculos cache_;
  std::string sqlVeiculos_;
  std::mutex mSql_;
  std::unordered_map<int, std::unique_ptr<plataforma::bd::TComando>> blocos_;
  std::unordered_map<int, std::vector<plataforma::bd::TParametro>> parametrosBloco_;
  std::atomic<uint64_t> linhasGravadas_{0};
};

}  // namespace dbd
