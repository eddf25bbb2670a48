/*
 * Runs the rebuild for a list of unit serials. Executar clears the per-unit state and calls
 * ProcessarPastaDispositivo until it returns true, one pass per registration found. In a pass the
 * reader takes the day logs in order and hands their packets through a callback to the store,
 * whose lists the rebuilders then turn into command files, adding to fTotal and fGerados. The
 * passes are tied together by shared state: fInicioRegistro and fFimRegistro narrow the accepted
 * times to the current registration, and UltimoArquivo in each vehicle records how far its days
 * were walked.
 */
#include "ferramentas/leitorlogs/reprocessamento.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"
#include "componentes/Utils/uFatorCalibragem.h"
#include "componentes/Utils/ServiceManager.h"

namespace fs = std::filesystem;
namespace bd = plataforma::bd;

namespace leitorlogs {

namespace {
// Date-times count days, with the time as the fraction, so the floor is midnight: 45000.75 gives
// 45000.
double Dia(double t) { return std::floor(t); }
std::string Texto(double t) { return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", t); }
}  // namespace

// Each process is tested first by its exe link and then by its comm text, which still answers when
// the link cannot be read. For "GravadorDispositivos" (20 characters) comm holds
// "GravadorDisposi", so a prefix of 15 characters is enough to match.
bool ProcessoEmExecucao(const std::string& nome) {
  std::error_code ec;
  for (auto it = fs::directory_iterator("/proc", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string pid = it->path().filename().string();
    // Only the all-digit entries of /proc are processes.
    if (pid.empty() || !std::all_of(pid.begin(), pid.end(), ::isdigit)) continue;
    // The link has its own error code because the loop condition tests ec: one unreadable process
    // must not end the scan.
    std::error_code e2;
    const fs::path exe = fs::read_symlink(it->path() / "exe", e2);
    if (!e2 && exe.filename() == nome) return true;
    std::ifstream comm(it->path() / "comm");
    std::string c;
    std::getline(comm, c);
    // comm holds at most 15 characters of the name.
    if (!c.empty() && nome.compare(0, c.size(), c) == 0 && c.size() >= std::min<size_t>(15, nome.size())) return true;
  }
  return false;
}

// A table that cannot be connected to also answers true, so the run is refused when the state of
// the service is unknown.
bool ServicoGravadorEmExecucao(const fs::path& tabela) {
  supervisao::TServiceManager sm;
  if (!sm.Connect({}, tabela.string()) || !sm.OpenServiceConnection("PalvoxDBDispositivos")) return true;
  const auto s = sm.ServicoAberto();
  // Without a service record the fixed program name is looked for instead.
  return ProcessoEmExecucao(s ? s->Programa() : std::string("GravadorDispositivos"));
}

// fInicioRegistro and fFimRegistro are read from fP, not from the moved parameter; this relies on
// fP being declared before them in the class, since members are initialized in declaration order.
TReprocessamento::TReprocessamento(bd::TBancoDados& banco, TParametrosExecucao p, TEventosExecucao ev)
    : fBanco(banco), fP(std::move(p)), fEv(std::move(ev)), fInicioRegistro(fP.DataInicio), fFimRegistro(fP.DataFim) {
  // After these defaults Agora and ServicoGravadorEmExecucao can be called without a test. The
  // other callbacks may stay empty and are tested at each use in this class.
  if (!fEv.Agora) fEv.Agora = [] { return plataforma::Agora(); };
  if (!fEv.ServicoGravadorEmExecucao)
    fEv.ServicoGravadorEmExecucao = [] { return ProcessoEmExecucao("GravadorDispositivos"); };
  fCtx.RetornaFusoServidor = fEv.RetornaFusoServidor;
  fCtx.Agora = fEv.Agora;
  // The store filters by record time (mode 1) and the reader below by the file window (mode 0).
  // Both lambdas capture this and read the limits at the moment of the call, so a change of
  // registration takes effect without rebuilding either object.
  fArmazem = std::make_unique<TArmazemPacotes>(
      fCtx, [this](double t) { return EstaNoPeriodo(1, t); }, fEv.Log);
  fLeitor = std::make_unique<TLeitorLinhas>(
      fP.TiposPacote,
      TLeitorLinhas::TEventos{[this](double t) { return EstaNoPeriodo(0, t); },
                              [this](const std::string& s, const std::string& h, bool m, const TTipoPacote& t) {
                                fArmazem->AdicionarPacoteEquipamento(s, h, m, t);
                              },
                              fEv.Log,
                              [this](int i, int n) {
                                if (fEv.Dispositivo) fEv.Dispositivo(i, n);
                              }});
  TOpcoesReprocessamento o;
  o.DataInicio = fP.DataInicio;
  o.DataFim = fP.DataFim;
  o.HodometroMetros = fP.HodometroMetros;
  o.OrdenarHistorico = fP.OrdenarHistorico;
  o.ExecutarScript = fP.ExecutarScript;
  o.CaminhoLogs = fP.CaminhoLogs;
  fHistorico = std::make_unique<TReconstrucaoHistorico>(fBanco, o, fEv.Log, Cancelar, fEv.Agora);
  fAlarmes = std::make_unique<TReconstrucaoAlarmes>(fBanco, o, fEv.Log, Cancelar, fEv.Agora, fP.SeparadorDecimal);
  fTelemetria = std::make_unique<TReconstrucaoTelemetria>(fBanco, o, fEv.Log, Cancelar, fEv.Agora);
  fMacros = std::make_unique<TReconstrucaoMacros>(fBanco, o, fEv.Log, Cancelar, fEv.Agora);
  Log("Período Avaliação LOGS: De " + Texto(fP.DataInicio) + " até " + Texto(fP.DataFim));
}

TReprocessamento::~TReprocessamento() { Log("Destruindo TThreadLeitorLogs!"); }

// Mode 1 accepts the overlap of the registration and the record window, both ends included. Any
// other mode uses the file window, where a limit of 0 falls back to the record window and the end
// is stretched to 23:59:59 of its day: an end of 45000.5 accepts times up to 45000 + 86399/86400.
bool TReprocessamento::EstaNoPeriodo(int modo, double t) const {
  if (modo == 1) return std::max(fInicioRegistro, fP.DataInicio) <= t && t <= std::min(fFimRegistro, fP.DataFim);
  const double ini = fP.DataArquivoInicio != 0 ? fP.DataArquivoInicio : Dia(fP.DataInicio);
  const double fim = Dia(fP.DataArquivoFim != 0 ? fP.DataArquivoFim : fP.DataFim) + 86399.0 / 86400.0;
  return ini <= t && t <= fim;
}

// The day comes from the six digits between the prefix and ".log": for serial 123,
// "avl_123_240315.log" gives 15 March 2024. `dia` is written for any valid date, even when the
// answer is false; the caller uses this to tell a file outside the window from a name without a
// date.
bool TReprocessamento::LogEstaDentroDoPeriodo(const std::string& serial, const std::string& arquivo,
                                              double& dia) const {
  if (arquivo.find("proc") != std::string::npos) return false;
  const std::string prefixo = "avl_" + serial + "_";
  const size_t p = arquivo.find(prefixo), q = arquivo.rfind(".log");
  std::string data = p == std::string::npos || q == std::string::npos || q < p + prefixo.size()
                         ? std::string()
                         : arquivo.substr(p + prefixo.size(), q - p - prefixo.size());
  // The digit test comes first in the condition, so std::stoi only ever sees two digits and cannot
  // throw.
  if (data.size() != 6 || !std::all_of(data.begin(), data.end(), ::isdigit) ||
      !plataforma::DataValida(2000 + std::stoi(data.substr(0, 2)), std::stoi(data.substr(2, 2)),
                              std::stoi(data.substr(4, 2)))) {
    Log("LogEstaDentroDoPeriodo. Analisando arquivo:" + arquivo + ": data inválida no nome");
    return false;
  }
  dia = plataforma::CodificarData(2000 + std::stoi(data.substr(0, 2)), std::stoi(data.substr(2, 2)),
                                  std::stoi(data.substr(4, 2)));
  // With no file window, the whole days of the record window decide: a start at 14:00 still admits
  // that day's file.
  if (fP.DataArquivoInicio == 0 && fP.DataArquivoFim == 0) return Dia(fP.DataInicio) <= dia && dia <= Dia(fP.DataFim);
  return Dia(fP.DataArquivoInicio) <= dia && dia <= Dia(fP.DataArquivoFim);
}

// Refills fVeiculos, so pointers returned earlier by BuscarVeiculo become invalid. The loaded flag
// is set before the query: a failure is logged once and later lookups work with the rows read
// until then, without querying again.
void TReprocessamento::CarregarListaFusosVeiculos() {
  fVeiculos.clear();
  fVeiculosCarregados = true;
  try {
    bd::TTransacao t(fBanco, {.SomenteLeitura = true});
    // The calibration factor is read as the store reads it, so that rebuilt odometers match the
    // ones it stores.
    bd::TComando q(t, R"(
SELECT VD.CODIGOVEICULO, VD.CODIGODISPOSITIVO, D.NUMERO_SERIE, V.IDENTIFICADOR, VD.DATAHORA_ATIVACAO,
       COALESCE(VD.DATAHORA_REMOCAO, CURRENT_TIMESTAMP + 1) AS DATAHORA_REMOCAO, D.HODOMETROCALIBRADO,
       )" + dbd::SqlValorFatorCalibragem("V.CODIGO", "D.CODIGOTIPODISPOSITIVO") +
                          R"( AS FATORCALIBRAGEM,
       IIF(E.UTILIZA_OPERACAO_TEMPOREAL = 'T' AND V.UTILIZA_OPERACAO_TEMPOREAL = 'T', 'T', 'F') AS TEMPOREAL,
       (SELECT FIRST 1 H.HODOMETRO FROM VEICULOS_HODOMETRO H WHERE H.CODIGOVEICULO = V.CODIGO
         ORDER BY H.DATAHORA DESC) AS HODOMETRO,
       (SELECT FIRST 1 H.PULSOS_ACUMULADOS FROM VEICULOS_HODOMETRO H WHERE H.CODIGOVEICULO = V.CODIGO
         ORDER BY H.DATAHORA DESC) AS PULSOS_ACUMULADOS,
       O.CODIGO AS CODIGO_OPERACAO, O.HORARIOVERAO_AVL_INICIO, O.HORARIOVERAO_AVL_FIM, O.FUSOHORARIO_VERAO,
       O.FUSOHORARIO_OFICIAL
  FROM VEICULOS_DISPOSITIVOS VD
  JOIN VEICULOS V ON V.CODIGO = VD.CODIGOVEICULO
  JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO
  JOIN EMPRESAS E ON E.CODIGO = V.CODIGOEMPRESA
  LEFT JOIN OPERACOES O ON O.CODIGO = COALESCE(
       (SELECT FIRST 1 OT.CODIGOOPERACOES FROM GRUPOSCONTROLE_VEICULOS G
          JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = G.CODIGOOPERACOES
         WHERE G.CODIGOVEICULO = VD.CODIGOVEICULO AND G.CODIGODISPOSITIVO = VD.CODIGODISPOSITIVO),
       E.CODIGO_OPERACAO_DESLOCAMENTO)
 WHERE COALESCE(VD.CODIGOAVLS, 0) = 0
   AND (VD.REMOVIDO = 'F' OR VD.DATAHORA_REMOCAO >= '01.01.2020')
 ORDER BY D.NUMERO_SERIE, VD.DATAHORA_ATIVACAO DESC, 6)");
    // A registration with no removal date gets tomorrow as its end, so it still covers today's
    // log. The operation comes from the vehicle's control group or else from its company, and the
    // LEFT JOIN keeps vehicles that have neither.
    q.Executar();
    while (q.Proximo()) {
      TVeiculo v;
      v.CodigoVeiculo = q.Campo("CODIGOVEICULO").AsInteger();
      v.CodigoDispositivo = q.Campo("CODIGODISPOSITIVO").AsInteger();
      v.NumeroSerie = q.Campo("NUMERO_SERIE").AsString();
      v.Identificador = q.Campo("IDENTIFICADOR").AsString();
      v.DataHoraAtivacao = q.Campo("DATAHORA_ATIVACAO").AsDateTime();
      v.DataHoraRemocao = q.Campo("DATAHORA_REMOCAO").AsDateTime();
      v.HodometroCalibrado = q.Campo("HODOMETROCALIBRADO").AsInteger() == 1 ? "T" : "F";
      v.UtilizaOperacaoTempoReal = q.Campo("TEMPOREAL").AsString() == "T";
      v.FatorCalibragem = dbd::FatorCalibragem(q.Campo("FATORCALIBRAGEM").AsString());
      v.Hodometro = q.Campo("HODOMETRO").AsInt64();
      v.PulsosAcumulados = q.Campo("PULSOS_ACUMULADOS").AsInt64();
      v.CodigoOperacao = q.Campo("CODIGO_OPERACAO").AsInteger();
      v.HorarioVeraoAvlInicio = q.Campo("HORARIOVERAO_AVL_INICIO").AsDateTime();
      v.HorarioVeraoAvlFim = q.Campo("HORARIOVERAO_AVL_FIM").AsDateTime();
      v.FusoHorarioVerao = q.Campo("FUSOHORARIO_VERAO").AsInteger();
      v.FusoHorarioOficial = q.Campo("FUSOHORARIO_OFICIAL").AsInteger();
      // Each row goes before the rows of its serial already read: ascending activation.
      auto pos = std::find_if(fVeiculos.begin(), fVeiculos.end(),
                              [&](const TVeiculo& x) { return x.NumeroSerie == v.NumeroSerie; });
      // For the first row of a serial pos is the end of the list and the row is appended.
      // Activations read as 300, 200, 100 end up stored as 100, 200, 300.
      fVeiculos.insert(pos, std::move(v));
    }
    t.Commit();
  } catch (const std::exception& e) {
    Log(std::string("CarregarListaFusosVeiculos: ") + e.what());
  }
}

// Takes the earliest registration that covers the day and has not yet reached it. On a handover
// day, with one vehicle removed at 10.4 and the next activated at 10.6, day 10 matches both: the
// first pass gets the older one, and once its UltimoArquivo is 10 a following pass gets the newer
// one. The pointer goes into fVeiculos and lasts until the list is reloaded.
TVeiculo* TReprocessamento::BuscarVeiculo(const std::string& serial, double dia) {
  if (!fVeiculosCarregados) CarregarListaFusosVeiculos();
  for (auto& v : fVeiculos)
    if (v.NumeroSerie == serial && Dia(v.DataHoraAtivacao) <= dia && dia <= Dia(v.DataHoraRemocao) &&
        v.UltimoArquivo < dia)
      return &v;
  return nullptr;
}

// The result has the opposite sign of the callback's offset: -3 hours added to GMT is returned as
// 3. The summer limits are exclusive, and when both are 0 the official offset applies to
// present-day times.
int TReprocessamento::FusoHorario(const std::string& serial, double t) {
  if (!fVeiculosCarregados) CarregarListaFusosVeiculos();
  for (auto& v : fVeiculos)
    if (v.NumeroSerie == serial)
      return v.HorarioVeraoAvlInicio < t && t < v.HorarioVeraoAvlFim ? v.FusoHorarioVerao : v.FusoHorarioOficial;
  // A serial without registration: the default offset of the area rule.
  return fEv.RetornaFusoServidor ? -fEv.RetornaFusoServidor(serial, 0, 0, t, 3) : 3;
}

// A calibrated unit's count passes unchanged. Otherwise the pulses since the stored reading are
// divided by the factor, added to the stored odometer and multiplied by 1000: with 10000 pulses
// stored at odometer 200 and a factor of 500, a count of 11000 gives (1000 / 500 + 200) * 1000 =
// 202000. Without a positive factor the result is 0 and a log line.
int64_t TReprocessamento::CalcularHodometro(const TVeiculo& v, int64_t pulsos) const {
  if (v.HodometroCalibrado == "T") return pulsos;
  if (v.FatorCalibragem > 0)
    return static_cast<int64_t>(((pulsos - v.PulsosAcumulados) / v.FatorCalibragem + v.Hodometro) * 1000);
  Log("FatorK não definido!");
  return 0;
}

// One pass over the folder under a single registration. Returns false when a file lies beyond that
// registration, which asks the caller for another pass. The passes come to an end because each one
// that finds a vehicle moves its UltimoArquivo forward, and one that finds none returns true.
bool TReprocessamento::ProcessarPastaDispositivo(const std::string& serial, bool primeira) {
  const fs::path pasta = fP.CaminhoLogs / serial;
  // Later passes read the same folder, so unpacking is needed only once.
  if (primeira) {
    if (fEv.Geral) fEv.Geral(-1, -1, "Descompactando arquivos: " + serial + " ...");
    const double ini = fP.DataArquivoInicio != 0 ? fP.DataArquivoInicio : fP.DataInicio;
    const double fim = fP.DataArquivoFim != 0 ? fP.DataArquivoFim : fP.DataFim;
    Log(fmt::format("Descompatando arquivo{}\\{} no período de {} a {}", pasta.string(), serial, Texto(ini),
                    Texto(fim)));
    DescompactarLogsPeriodo(pasta, serial, ini, fim, fP.Opcoes7z, fEv.Log);
  }
  std::vector<fs::path> arquivos;
  std::error_code ec;
  for (auto it = fs::directory_iterator(pasta, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->path().extension() == ".log" && it->is_regular_file()) arquivos.push_back(it->path());
  // Directory order is unspecified. The names differ in their yymmdd part, so sorting them puts
  // the days in ascending order, which UltimoArquivo and the break below depend on.
  std::sort(arquivos.begin(), arquivos.end());
  TVeiculo* veiculo = nullptr;
  bool feita = true, modoParcial = false;
  for (size_t i = 0; i < arquivos.size() && !Cancelar; ++i) {
    if (fEv.Geral) fEv.Geral(-1, -1, fmt::format("Processando Log {:02} de {:02} : ", i + 1, arquivos.size()));
    double dia = 0;
    const std::string nome = arquivos[i].filename().string();
    if (!LogEstaDentroDoPeriodo(serial, nome, dia)) {
      // A positive day here means a valid date outside the window. It is marked as passed for the
      // current vehicle, so that BuscarVeiculo will not offer this registration for it again.
      if (veiculo && !nome.empty() && nome.find("proc") == std::string::npos && dia > 0)
        veiculo->UltimoArquivo = std::max(veiculo->UltimoArquivo, dia);
      continue;
    }
    // The first file in the window that has a registration fixes the vehicle for the whole pass;
    // earlier files without one are skipped. Its activation and removal times then limit the
    // packets the store accepts.
    if (!veiculo) {
      veiculo = BuscarVeiculo(serial, dia);
      if (!veiculo) continue;
      fInicioRegistro = veiculo->DataHoraAtivacao;
      fFimRegistro = veiculo->DataHoraRemocao;
    } else if (dia < veiculo->UltimoArquivo) {
      continue;
    }
    // This day belongs to another registration. The files read so far are rebuilt first, and the
    // next pass resumes from here.
    if (dia < Dia(veiculo->DataHoraAtivacao) || dia > Dia(veiculo->DataHoraRemocao)) {
      feita = false;
      break;
    }
    veiculo->UltimoArquivo = std::max(veiculo->UltimoArquivo, dia);
    // The returned mode is handed to the next file, so the reader's state carries over from one
    // day to the following one.
    modoParcial = fLeitor->VerificarAdicionarArquivo(serial, arquivos[i], modoParcial);
  }
  if (!veiculo) {
    Log("Dispositivo não encontrado, verifique o cadastro [" + serial + "]");
  } else {
    // "5B08" and "5B62" share the list Historico, so it is rebuilt once even when both kinds are
    // selected.
    bool historicoFeito = false;
    for (auto& tipo : fP.TiposPacote) {
      if (Cancelar) break;
      if ((tipo.Codigo == "5B08" || tipo.Codigo == "5B62") && !historicoFeito) {
        historicoFeito = true;
        if (fEv.Geral) fEv.Geral(-1, -1, "Processando Histórico: " + serial + " ...");
        if (auto* u = fArmazem->Unidade(serial)) {
          if (auto f = fHistorico->Processar(*veiculo, u->Historico, fTotal)) fGerados.push_back(*f);
          // Emptied after use, so the next pass does not rebuild these packets under another
          // vehicle.
          u->Historico.clear();
        } else {
          Log("Dispositivo sem pacotes pendentes [" + serial + "]");
        }
      } else if (tipo.Codigo == "5B67") {
        if (fEv.Geral) fEv.Geral(-1, -1, "Processando Eventos Alarmes: " + serial + " ...");
        if (auto* u = fArmazem->Unidade(serial)) {
          // The conversion is bound to this pass's registration, because the factor and the
          // starting odometer belong to the vehicle and change when the unit is moved.
          const TVeiculo& reg = *veiculo;
          if (auto f = fAlarmes->Processar(reg, u->Alarmes, fTotal,
                                           [this, &reg](int64_t n) { return CalcularHodometro(reg, n); }))
            fGerados.push_back(*f);
          u->Alarmes.clear();
        } else {
          Log("Lista de eventos não encontrada!");
        }
      } else if (tipo.Codigo == "5B21") {
        if (fEv.Geral) fEv.Geral(-1, -1, "Processando Macros: " + serial + " ...");
        if (auto* u = fArmazem->Unidade(serial)) {
          const TVeiculo& reg = *veiculo;
          if (auto f = fMacros->Processar(reg, u->Macros, fTotal,
                                          [this, &reg](int64_t n) { return CalcularHodometro(reg, n); }))
            fGerados.push_back(*f);
          u->Macros.clear();
        } else {
          Log("Dispositivo sem pacotes pendentes [" + serial + "]");
        }
      } else if (tipo.Codigo == "5B64") {
        if (fEv.Geral) fEv.Geral(-1, -1, "Processando Telemetria: " + serial + " ...");
        if (auto* u = fArmazem->Unidade(serial)) {
          if (auto f = fTelemetria->Processar(*veiculo, u->Telemetria, fTotal)) fGerados.push_back(*f);
          u->Telemetria.clear();
        } else {
          Log("Lista de Telemetria não encontrada!");
        }
      }
    }
    // Kinds not rebuilt here are not kept for a later registration of the unit.
    fArmazem->Liberar(serial);
  }
  // Back to the run's own window, so the limits of this registration do not filter the next pass
  // or unit.
  fInicioRegistro = fP.DataInicio;
  fFimRegistro = fP.DataFim;
  // A cancelled pass counts as done, which ends the caller's loop.
  return feita || Cancelar;
}

// Handles the units in the given order. A cancelled run also returns true; files already generated
// remain listed in fGerados.
bool TReprocessamento::Executar() {
  if (fP.VerificaServicos && fEv.ServicoGravadorEmExecucao()) {
    Log("Processo não realizado, serviço DBDispositivo em execução!");
    return false;
  }
  const int total = static_cast<int>(fP.Arquivos.size());
  for (int i = 0; i < total && !Cancelar; ++i) {
    const std::string& serial = fP.Arquivos[static_cast<size_t>(i)];
    // The serial becomes part of a path, and an absolute one would replace CaminhoLogs when joined
    // to it, so the name is tested before any folder is touched.
    if (!NomeSeguro(serial)) {
      Log("Pasta de dispositivo recusada: " + serial);
      if (fEv.Geral) fEv.Geral(i + 1, total, {});
      continue;
    }
    // Reader and macro state belong to one unit: a partial macro left by the previous unit must
    // not be completed with this one's packets. Between passes of the same unit only the reader is
    // cleared.
    fLeitor->Limpar();
    fArmazem->LimparMacros();
    if (fEv.Geral) fEv.Geral(i, total, "Processando logs do dispositivo: " + serial + " ...");
    if (fEv.Dispositivo) fEv.Dispositivo(0, 0);
    for (bool primeira = true; !ProcessarPastaDispositivo(serial, primeira); primeira = false) {
      fLeitor->Limpar();
    }
    if (fEv.Geral) fEv.Geral(i + 1, total, {});
  }
  return true;
}

}  // namespace leitorlogs
