/*
 * Turns each vehicle's stored points into a forwarding entry and hands the entries to a worker
 * thread that sends them in batches. Callers of RecebeHistorico only build an entry and append it
 * to pendentes_ under area_. Execute empties that list under the same lock and then sends with the
 * lock released, so a slow send does not hold callers up. Each batch takes one route, the SOAP
 * proxy when conexao_.RO is set and the broker otherwise. Both sides share the erros_ counter,
 * which can stop the thread.
 */
#include "servidores/historico/uThreadBus.h"

#include "componentes/Utils/uGerenteComunicacao.h"

namespace hist {

using namespace ServidorTramix_Intf;

// The result holds at least one point: with an empty pontos, the position p supplies a single
// entry marked PeriodicoSemHistoricoNet. The vehicle's last known periodic dates come from p in
// both cases, not from the last point.
std::unique_ptr<VeiculoTramix_dbDisp> MontaListaHistoricoTramix(
    const TInfoVeiculo& info, const DBDispositivos_Intf::ListaPontosBaixaHistorico& pontos,
    const DBDispositivos_Intf::TLocalizacaoZORO& p) {
  auto v = std::make_unique<VeiculoTramix_dbDisp>();
  v->Codigo = info.CodigoVeiculo;
  v->CodigoDispositivoAVL = info.CodigoDispositivo;
  v->CodigoEmpresa = info.CodigoEmpresa;
  v->NumeroSerieAVL = info.NumeroSerie;
  v->DataUltimoPeriodicoConhecido = p.DataHora;
  v->DataUltimoPeriodicoConhecidoGMT = p.DataHoraGMT;
  auto& l = v->GetListaHistoricosBus();
  if (pontos.GetCount() > 0) {
    v->HistoricoPeriodico = EHistoricoPeriodicoNet_dbDisp_HistoricoNet;
    for (int i = 0; i < pontos.GetCount(); ++i) {
      const auto& pt = *pontos.GetItems(i);
      auto& h = l.Add();
      h.Codigo = pt.Codigo;
      h.DataHora = pt.DataHora;
      h.DataHoraGMT = pt.DataHoraGMT;
      h.Latitude = pt.Latitude;
      h.Longitude = pt.Longitude;
      h.TempoMovimento = pt.TempoMovimento;
      h.Velocidade = pt.Velocidade;
      h.Parado = pt.Parado;
      h.Chuva = pt.Chuva;
      h.Consumo = pt.Consumo;
      h.SequencialControleVeiculo = pt.SequencialControleVeiculo;
      h.AberturaPorta = pt.AberturaPorta;
      h.FechamentoPorta = pt.FechamentoPorta;
      h.Hodometro = static_cast<int32_t>(pt.Hodometro);
      h.HodometroSobra = pt.HodometroSobra;
      h.Horimetro = pt.Horimetro;
      h.Ignicao = pt.Ignicao;
      // The contract carries this flag as text, and a status other than EmColeta becomes "F".
      h.EmColeta = pt.EmColeta == DBDispositivos_Intf::TInfoStatusColeta_EmColeta ? "T" : "F";
      h.Trena = pt.Trena;
      h.TrenaDelta = pt.TrenaDelta;
      h.ConsumoAbsoluto = pt.ConsumoAbsoluto;
      if (pt.RFIDs)
        for (int r = 0; r < pt.RFIDs->GetCount(); ++r) h.GetListaRFID().Add(pt.RFIDs->GetItems(r));
    }
  } else {
    v->HistoricoPeriodico = EHistoricoPeriodicoNet_dbDisp_PeriodicoSemHistoricoNet;
    auto& h = l.Add();
    // Code 0 marks a point that comes from the current position and not from a stored history row.
    h.Codigo = 0;
    h.DataHora = p.DataHora;
    h.DataHoraGMT = p.DataHoraGMT;
    h.Latitude = p.Latitude;
    h.Longitude = p.Longitude;
    h.Ignicao = p.Ignicao;
    if (p.Tipo == "S") {
      // The odometer is split into thousands and remainder: 123456 gives Hodometro 123 and
      // HodometroSobra 456. For other values of Tipo the three meter fields are left as Add
      // created them.
      h.Hodometro = static_cast<int32_t>(p.Hodometro / 1000);
      h.HodometroSobra = static_cast<int32_t>(p.Hodometro % 1000);
      h.Horimetro = p.Horimetro;
    }
  }
  return v;
}

ThreadBus::ThreadBus(TGerenteComunicacao& gerente, TNorvaleLogger& logPrincipal, std::function<bool()> ligado,
                     TConexaoSrvBus conexao)
    : gerente_(gerente), conexao_(std::move(conexao)), log_(logPrincipal), ligado_(std::move(ligado)) {
  // Started in the constructor body, when the members that Execute uses are already built.
  thread_ = std::jthread([this](std::stop_token st) { Execute(st); });
}

ThreadBus::~ThreadBus() {
  // The stop request also cuts short the wait in Execute. The join lets a pass already under way
  // finish before the members it uses are destroyed.
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

void ThreadBus::RegistrarErro() {
  // fetch_add returns the count before this failure, so old values 0, 1 and 2 let the thread go
  // on, and the fourth failure without a reset in between (old value 3) requests the stop.
  if (erros_.fetch_add(1) > 2) thread_.request_stop();
}

void ThreadBus::RecebeHistorico(const TInfoVeiculo& info, const DBDispositivos_Intf::ListaPontosBaixaHistorico& pontos,
                                const DBDispositivos_Intf::TLocalizacaoZORO& posicao) {
  try {
    std::lock_guard g(area_);
    // An empty ligado_ counts as off, and the entry is then not built. Two calls for the same
    // vehicle append two entries, with no merging.
    if (ligado_ && ligado_()) pendentes_.Add(MontaListaHistoricoTramix(info, pontos, posicao));
    erros_ = 0;
  } catch (const std::exception& e) {
    log_.AdicionarErroCritico(&e, "RecebeHistorico (ListaPontosBaixaHistorico) -> MontaListaHistoricoTramix", false);
    RegistrarErro();
  }
}

void ThreadBus::Execute(std::stop_token st) {
  std::mutex m;
  std::condition_variable_any cv;
  while (!st.stop_requested()) {
    {
      std::unique_lock l(m);
      // The predicate is constantly false, so the wait ends only on the timeout or a stop request;
      // new entries do not wake it. The mutex is local because it guards no data.
      cv.wait_for(l, st, std::chrono::milliseconds(500), [] { return false; });
    }
    // Entries still in pendentes_ at this point are not sent.
    if (st.stop_requested()) break;
    // Names the current step, so that the catch below can log where the pass failed.
    std::string passo = "Copiar Lista";
    try {
      ArrayOfVeiculoTramix_dbDisp envio;
      // While forwarding is off, entries gathered earlier stay in pendentes_ until it is on again.
      if (ligado_ && ligado_()) {
        std::lock_guard g(area_);
        if (pendentes_.GetCount() > 0) {
          envio.Assign(pendentes_);
          pendentes_.Clear();
        }
      }
      passo = "Verificar Conexão";
      if (envio.GetCount() > 0 && conexao_.RO) {
        passo = "Enviar RO";
        if (!servidorRemotoBus_) {
          log_.Adicionar("Criar Serviço: " + conexao_.Url, false, {}, stDebug);
          mensagem_ = std::make_unique<plataforma::http::MensagemSoap>();
          canal_ = std::make_unique<plataforma::http::CanalHttp>();
          ServidorTramix_Intf::ConfigurarCanalServicoBus(*canal_, conexao_.Url);
          // The proxy is assigned last, so if an earlier step throws, the pointer stays null and
          // the next batch repeats the setup.
          servidorRemotoBus_ =
              std::make_unique<ServidorTramix_Intf::TServicoBus_dbDisp_Proxy>(*mensagem_, *canal_, conexao_.Servico);
        }
        EnviaListaServidorTramix(envio);
      } else if (envio.GetCount() > 0) {
        passo = "Verificar AMQ Iniciado";
        if (gerente_.GerenciamentoIniciado()) {
          passo = "Enviar Histórico";
          gerente_.Canal().SolicitarInformacao("", "Bridge.HistoricosRastreamento", "recebeHistoricos", envio);
          gerente_.Canal().SolicitarInformacao("", "HistoricoStatusColeta", "ReceberHistoricos", envio);
          // Counts vehicle entries, not points, and only after both requests returned without
          // throwing.
          enviados_ += static_cast<uint64_t>(envio.GetCount());
        } else {
          log_.Adicionar("ThreadBus.EnviaListaServidorTramix_AMQ -> AMQ desconectado", false, {}, stError);
        }
      }
      erros_ = 0;
    } catch (const std::exception& e) {
      log_.AdicionarErroCritico(&e, "ThreadBus.Execute -> " + passo, false);
      RegistrarErro();
    }
  }
  log_.Adicionar("Finalizando ThreadBus", false, {}, stError);
  terminado_ = true;
}

void ThreadBus::EnviaListaServidorTramix(ArrayOfVeiculoTramix_dbDisp& envio) {
  try {
    servidorRemotoBus_->recebeHistoricos(envio);
    log_.AdicionarFmt("Enviado %.3d pontos para ServidorBus", false, stDebug, envio.GetCount());
    enviados_ += static_cast<uint64_t>(envio.GetCount());
  } catch (const std::exception& e) {
    // The partner did not take them: this batch is dropped, the next one is tried.
    RegistrarErro();
    log_.AdicionarErroCritico(&e, "ThreadBus.EnviaListaServidorTramix -> ServidorRemotoBus.recebeHistorico", false);
  }
  envio.Clear();
}

}  // namespace hist
