#pragma once
// LeitorLogs' run (the worker behind the window, without Qt): for each chosen unit folder the
// archived days are unpacked, the day logs of the file window are read under the registration
// (vehicle and device) that covers their day, their packets decoded into the store, and each
// selected kind rebuilt into its command file. A unit moved between vehicles is walked once per
// registration. Progress goes out through callbacks; `Cancelar` stops the walk between files,
// records and units. The run refuses to start while the device-data store runs.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ferramentas/leitorlogs/alarmes.h"
#include "ferramentas/leitorlogs/armazem.h"
#include "ferramentas/leitorlogs/descompactador.h"
#include "ferramentas/leitorlogs/historico.h"
#include "ferramentas/leitorlogs/leitor_linhas.h"
#include "ferramentas/leitorlogs/telemetria.h"
#include "plataforma/bd/banco.h"

namespace leitorlogs {

struct TParametrosExecucao {
  std::filesystem::path CaminhoLogs;
  double DataInicio = 0, DataFim = 0;                // record window
  double DataArquivoInicio = 0, DataArquivoFim = 0;  // file window; both 0: off
  std::vector<std::string> Arquivos;                 // unit folders (serials), in order
  std::vector<TTipoPacote> TiposPacote;
  bool HodometroMetros = false, OrdenarHistorico = false, ExecutarScript = false;
  bool VerificaServicos = true;          // refuse to run beside the device-data store
  std::string SeparadorDecimal = ",";    // of scaled alarm values
  std::filesystem::path TabelaServicos;  // installed-services table; empty: the program folder's
  TOpcoes7z Opcoes7z;
};

struct TEventosExecucao {
  std::function<void(const std::string&)> Log;
  // Overall bar (value, maximum, text) and unit bar (value, maximum).
  std::function<void(int, int, const std::string&)> Geral;
  std::function<void(int, int)> Dispositivo;
  // Offset in hours added to a GMT time (serial, latitude, longitude, GMT, origin code).
  std::function<int(const std::string&, int32_t, int32_t, double, int)> RetornaFusoServidor;
  // Whether the device-data store runs (default: a process named GravadorDispositivos).
  std::function<bool()> ServicoGravadorEmExecucao;
  std::function<double()> Agora;
};

class TReprocessamento {
public:
  TReprocessamento(plataforma::bd::TBancoDados& banco, TParametrosExecucao parametros, TEventosExecucao eventos);
  ~TReprocessamento();

  // The whole run, on the calling thread. Returns false when it was refused.
  bool Executar();

  std::atomic<bool> Cancelar{false};
  int TotalProcessados() const { return fTotal; }
  const std::vector<std::filesystem::path>& ArquivosGerados() const { return fGerados; }

  // Parts, for tests.
  bool EstaNoPeriodo(int modo, double dataHora) const;
  bool LogEstaDentroDoPeriodo(const std::string& serial, const std::string& arquivo, double& dia) const;
  void CarregarListaFusosVeiculos();
  TVeiculo* BuscarVeiculo(const std::string& serial, double dia);
  int FusoHorario(const std::string& serial, double dataHora);
  int64_t CalcularHodometro(const TVeiculo& v, int64_t pulsos) const;

private:
  bool ProcessarPastaDispositivo(const std::string& serial, bool primeira);
  void Log(const std::string& s) const {
    if (fEv.Log) fEv.Log(s);
  }
  plataforma::bd::TBancoDados& fBanco;
  TParametrosExecucao fP;
  TEventosExecucao fEv;
  double fInicioRegistro, fFimRegistro;
  std::vector<TVeiculo> fVeiculos;  // by serial, ascending activation within a serial
  bool fVeiculosCarregados = false;
  TContextoDecodificacao fCtx;
  std::unique_ptr<TArmazemPacotes> fArmazem;
  std::unique_ptr<TLeitorLinhas> fLeitor;
  std::unique_ptr<TReconstrucaoHistorico> fHistorico;
  std::unique_ptr<TReconstrucaoAlarmes> fAlarmes;
  std::unique_ptr<TReconstrucaoTelemetria> fTelemetria;
  std::unique_ptr<TReconstrucaoMacros> fMacros;
  int fTotal = 0;
  std::vector<std::filesystem::path> fGerados;
};

// A process whose executable (name or full path) has this name runs on this host.
bool ProcessoEmExecucao(const std::string& nome);
// The device-data store's service ("PalvoxDBDispositivos") in the installed-services table: a
// service that cannot be opened counts as running; otherwise it runs when its program does.
bool ServicoGravadorEmExecucao(const std::filesystem::path& tabelaServicos);

}  // namespace leitorlogs
