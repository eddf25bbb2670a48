#include "cliente/rastreamento/uProcessarEventosVeiculos.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <fmt/format.h>

#include <exception>
#include <utility>

#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/base/formatos.h"

namespace cliente::rastreamento {

namespace {

// Appends a copy of every item of the event's list; the event's objects are never kept.
template <typename L>
void AnexarCopias(L& destino, const L* origem) {
  if (!origem) return;
  for (int32_t i = 0; i < origem->GetCount(); ++i) {
    const auto* item = origem->GetItems(i);
    if (item) destino.Add().Assign(*item);
  }
}

// The buffer's items moved into a new list; the buffer is left empty.
template <typename L>
std::unique_ptr<L> Retirar(L& lista) {
  auto copia = std::make_unique<L>();
  copia->Assign(lista);
  lista.Clear();
  return copia;
}

std::string ChavePeriodico(const tgr::TPontoPeriodico& p) { return fmt::format("{}_{}", p.CodigoVeiculo, p.CodigoAVL); }

}  // namespace

TProcessarEventosVeiculos::TProcessarEventosVeiculos(TdmPrincipal& dm, std::chrono::milliseconds Intervalo,
                                                     std::function<void(const std::string&)> Registrar)
    : fDm(dm), fIntervalo(Intervalo), fRegistrar(std::move(Registrar)), fPortador(std::make_unique<QObject>()) {
  if (!fRegistrar) fRegistrar = [&dm](const std::string& texto) { dm.Log().Adicionar(texto, false); };
  fThread = std::jthread([this](std::stop_token parar) { Execute(std::move(parar)); });
}

TProcessarEventosVeiculos::~TProcessarEventosVeiculos() {
  // A step queued for the main thread runs nothing from now on; the thread, waiting for one
  // (perhaps the very step that is ending the pump), gives it up at the stop.
  *fVivo = false;
  fThread.request_stop();
  fEspera.notify_all();
  if (fThread.joinable()) fThread.join();
  Log("Saindo de TProcessarEventosVeiculos");
  // The carrier may be delivering the step that ended the pump: it goes once that is over.
  fPortador.release()->deleteLater();
}

std::shared_ptr<IBombaEventosVeiculos> TProcessarEventosVeiculos::Criar(TdmPrincipal& dm) {
  return std::make_shared<TProcessarEventosVeiculos>(dm);
}

void TProcessarEventosVeiculos::Log(const std::string& texto) { fRegistrar(texto); }

void TProcessarEventosVeiculos::Acordar() {
  {
    std::lock_guard l(fMutexEspera);
    fAcordar = true;
  }
  fEspera.notify_all();
}

// ---------------------------------------------------------------- entries (event receiver's thread)

void TProcessarEventosVeiculos::AoAlterarDadosOperacao() {
  std::lock_guard l(SecaoDadosOperacao);
  DadosOperacaoAlterados = true;
}

void TProcessarEventosVeiculos::AoAtualizarPlanos() {
  std::lock_guard l(SecaoPlanos);
  PlanosAlterados = true;
}

void TProcessarEventosVeiculos::AoReceberNovaExportacao() { NovaExportacao = true; }

void TProcessarEventosVeiculos::AoAlterarStatusAlarme(const sdb::ListaAlarmesNovos* ListaAlarmes) {
  std::lock_guard l(SecaoAlarmesNovos);
  AnexarCopias(AlarmesNovos, ListaAlarmes);
}

void TProcessarEventosVeiculos::AoReceberAlarmes(const sdb::ListaAlarmesPendentes* ListaAlarmes) {
  std::lock_guard l(SecaoAlarmesPendentes);
  AnexarCopias(AlarmesPendentes, ListaAlarmes);
}

void TProcessarEventosVeiculos::AoAtualizarComandos(const sdb::ListaNovasPendencias* ListaPendencias) {
  std::lock_guard l(SecaoPendencias);
  if (ListaPendencias)
    for (int32_t i = 0; i < ListaPendencias->GetCount(); ++i) {
      const auto* p = ListaPendencias->GetItems(i);
      if (!p) continue;
      NovasPendencias.Add().Assign(*p);
      Log(fmt::format("Pendencia[{}].Pontos = {}", i, p->GetListaPosicoesZORO().GetCount()));
    }
  if (NovasPendencias.GetCount() > 0)
    Log(fmt::format("Tamanho Lista a Plotar [0]: {}", NovasPendencias.GetItems(0)->GetListaPosicoesZORO().GetCount()));
}

void TProcessarEventosVeiculos::AoReceberMensagem(const sdb::ListaMensagens* Lista) {
  std::lock_guard l(SecaoMensagens);
  AnexarCopias(Mensagens, Lista);
}

void TProcessarEventosVeiculos::MesclarPeriodico(const tgr::TPontoPeriodico& p) {
  auto copia = std::make_unique<tgr::TPontoPeriodico>();
  copia->Assign(p);
  const std::string chave = ChavePeriodico(p);
  if (auto it = fIndicePeriodicos.find(chave); it != fIndicePeriodicos.end()) Periodicos.erase(it->second);
  fIndicePeriodicos[chave] = Periodicos.insert(Periodicos.end(), std::move(copia));
}

void TProcessarEventosVeiculos::AoReceberListaPeriodicos(const tgr::ListaPontoPeriodico* Lista) {
  std::lock_guard l(SecaoPeriodicos);
  NovosPeriodicos = true;
  if (!Lista) return;
  for (int32_t i = 0; i < Lista->GetCount(); ++i)
    if (const auto* p = Lista->GetItems(i)) MesclarPeriodico(*p);
}

void TProcessarEventosVeiculos::AoReceberPeriodicos(const tgr::TPontoPeriodico* Periodico) {
  std::lock_guard l(SecaoPeriodicos);
  NovosPeriodicos = true;
  if (Periodico) MesclarPeriodico(*Periodico);
}

void TProcessarEventosVeiculos::AoAtualizarListaStatusVeiculo(const sdb::ListaStatusVeiculo* ListaStatus) {
  std::lock_guard l(SecaoStatus);
  AnexarCopias(StatusVeiculos, ListaStatus);
}

void TProcessarEventosVeiculos::AoAtualizarStatusVeiculo(const sdb::TStatusVeiculo* Status) {
  std::lock_guard l(SecaoStatus);
  if (Status) StatusVeiculos.Add().Assign(*Status);
}

// The sector family is buffered only while a screen that takes it is open.
bool TProcessarEventosVeiculos::SetoresAbertos(bool setores, bool painel, bool liberacao, bool garagem) const {
  return (setores && fDm.TelaRastreamentoSetoresAberta) || (painel && fDm.TelaPainelFrotasAberta) ||
         (liberacao && fDm.TelaLiberacaoFrotaAberta) || (garagem && fDm.TelaGaragemAberta);
}

void TProcessarEventosVeiculos::AoIniciarSetor(const sdb::TListaSetores* Setores) {
  std::lock_guard l(SecaoSetores);
  if (SetoresAbertos(true, true, false, true)) AnexarCopias(SetoresIniciados, Setores);
}

void TProcessarEventosVeiculos::AoAtualizarSetor(const sdb::TListaSetores* Setores) {
  std::lock_guard l(SecaoSetores);
  Log(std::string("Tela Rastreamento de Setores Aberta =") + (fDm.TelaRastreamentoSetoresAberta ? "-1" : "0"));
  if (SetoresAbertos(true, true, false, false)) AnexarCopias(SetoresAtualizados, Setores);
}

void TProcessarEventosVeiculos::AoFinalizarSetor(const sdb::TListaSetores* Setores) {
  std::lock_guard l(SecaoSetores);
  if (SetoresAbertos(true, true, true, true)) AnexarCopias(SetoresFinalizados, Setores);
}

void TProcessarEventosVeiculos::AoAbrirSetor(const sdb::TListaSetores* Setores) {
  std::lock_guard l(SecaoSetores);
  if (SetoresAbertos(false, false, true, false)) AnexarCopias(SetoresAbertosLista, Setores);
}

void TProcessarEventosVeiculos::AoTratarMsg(const DataAbstract_Intf::StringArray* ListaMsgTratada) {
  std::lock_guard l(SecaoSetores);
  if (!ListaMsgTratada || !SetoresAbertos(true, false, false, false)) return;
  for (int32_t i = 0; i < ListaMsgTratada->GetCount(); ++i) MensagensTratadas.Add(ListaMsgTratada->GetItems(i));
}

void TProcessarEventosVeiculos::AoAtualizarCumprimentoSetores(const sdb::TListaSetoresCumprimentoPacman* Lista) {
  std::lock_guard l(SecaoSetores);
  if (SetoresAbertos(true, false, false, false)) AnexarCopias(CumprimentoSetores, Lista);
}

void TProcessarEventosVeiculos::AoAtualizarParciaisSetores(const sdb::TListaParciais* ListaParciais) {
  std::lock_guard l(SecaoSetores);
  if (fDm.TelaPrevisaoAberta) AnexarCopias(Parciais, ListaParciais);
}

// ---------------------------------------------------------------- the thread

bool TProcessarEventosVeiculos::Sincronizar(const std::stop_token& parar, std::function<void()> passo) {
  struct TEstado {
    std::mutex m;
    std::condition_variable_any cv;
    bool feito = false;
    std::exception_ptr erro;
  };
  auto estado = std::make_shared<TEstado>();
  QMetaObject::invokeMethod(
      fPortador.get(),
      [estado, vivo = fVivo, passo = std::move(passo)] {
        std::exception_ptr erro;
        try {
          if (*vivo) passo();
        } catch (...) {
          erro = std::current_exception();
        }
        {
          std::lock_guard l(estado->m);
          estado->erro = erro;
          estado->feito = true;
        }
        estado->cv.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock l(estado->m);
  if (!estado->cv.wait(l, parar, [&] { return estado->feito; })) return false;
  if (estado->erro) std::rethrow_exception(estado->erro);
  return true;
}

void TProcessarEventosVeiculos::Execute(std::stop_token parar) {
  while (!parar.stop_requested()) {
    {
      std::unique_lock l(fMutexEspera);
      fEspera.wait_for(l, parar, fIntervalo, [&] { return fAcordar; });
      fAcordar = false;
    }
    if (parar.stop_requested()) break;
    try {
      Ciclo(parar);
    } catch (const std::exception& e) {
      Log(std::string("Erro em TProcessarEventosVeiculos.Execute -> ") + e.what());
    } catch (...) {
      Log("Erro em TProcessarEventosVeiculos.Execute -> erro desconhecido");
    }
    ++fCiclos;
  }
}

void TProcessarEventosVeiculos::Ciclo(const std::stop_token& parar) {
  ++Rodada;
  TdmPrincipal& dm = fDm;
  // A step on the main thread; false once the stop came, and the cycle ends there.
  auto passo = [&](void (TProcessarEventosVeiculos::*metodo)()) {
    return !parar.stop_requested() && Sincronizar(parar, [this, metodo] { (this->*metodo)(); });
  };
  auto naTela = [&](std::function<void()> f) { return !parar.stop_requested() && Sincronizar(parar, std::move(f)); };

  bool novidades = false, finalizados = false, parciais = false;
  {
    std::lock_guard l(SecaoSetores);
    novidades = MensagensTratadas.GetCount() > 0 || SetoresIniciados.GetCount() > 0 ||
                SetoresFinalizados.GetCount() > 0 || SetoresAtualizados.GetCount() > 0 ||
                CumprimentoSetores.GetCount() > 0;
    finalizados = SetoresFinalizados.GetCount() > 0;
    parciais = Parciais.GetCount() > 0;
  }
  if (novidades && dm.TelaPainelFrotasAberta && !passo(&TProcessarEventosVeiculos::AtualizarPainelFrotas)) return;
  if (novidades && dm.TelaGaragemAberta && !passo(&TProcessarEventosVeiculos::AtualizarEntradaGaragem)) return;
  if (finalizados && dm.TelaLiberacaoFrotaAberta && !passo(&TProcessarEventosVeiculos::AtualizarPainelLiberacaoFrotas))
    return;
  // The sector screen takes its news once its map is drawn; that flag is the screen's, read on
  // the main thread.
  if (novidades && dm.TelaRastreamentoSetoresAberta && !naTela([this] {
        if (fDm.TelasRastreamento.Setores && fDm.TelasRastreamento.Setores->MapaPronto())
          AtualizarRastreamentoSetores();
      }))
    return;
  if (parciais && dm.TelaPrevisaoAberta && !passo(&TProcessarEventosVeiculos::AtualizarTelaParciais)) return;
  {
    std::lock_guard l(SecaoSetores);
    finalizados = SetoresFinalizados.GetCount() > 0;
  }
  if (finalizados && dm.TelaPrevisaoAberta && !passo(&TProcessarEventosVeiculos::AtualizarPrevisaoSetoresFinalizados))
    return;

  bool abertosOuFinalizados = false;
  {
    std::lock_guard l(SecaoSetores);
    abertosOuFinalizados = SetoresAbertosLista.GetCount() > 0 || SetoresFinalizados.GetCount() > 0;
  }
  if (abertosOuFinalizados && dm.TelaLiberacaoFrotaAberta &&
      !passo(&TProcessarEventosVeiculos::AtualizarPainelLiberacaoFrotas))
    return;

  if (Rodada == 2) {
    Rodada = 0;
    bool novos = false, pendentes = false;
    {
      std::lock_guard l(SecaoAlarmesNovos);
      novos = AlarmesNovos.GetCount() > 0;
    }
    {
      std::lock_guard l(SecaoAlarmesPendentes);
      pendentes = AlarmesPendentes.GetCount() > 0;
    }
    if (novos &&
        (dm.TelaRastreamentoGeralAberta || dm.TelaRastreamentoSetoresAberta || dm.TelaRastreamentoAlarmesAberta ||
         dm.TelaPrevisaoAberta) &&
        !passo(&TProcessarEventosVeiculos::TratarAlarmesNovos))
      return;
    if (pendentes && (dm.TelaRastreamentoGeralAberta || dm.TelaPrevisaoAberta) &&
        !passo(&TProcessarEventosVeiculos::TratarAlarmesPendentes))
      return;
  }

  bool pendencias = false;
  {
    std::lock_guard l(SecaoPendencias);
    pendencias = NovasPendencias.GetCount() > 0;
  }
  if (pendencias && !passo(&TProcessarEventosVeiculos::TratarPendencias)) return;

  bool operacoes = false;
  {
    std::lock_guard l(SecaoDadosOperacao);
    operacoes = std::exchange(DadosOperacaoAlterados, false);
  }
  if (operacoes && dm.TelaRastreamentoGeralAberta && !naTela([this] {
        if (auto* f = fDm.TelasRastreamento.Frota) f->RecarregarOperacoes();
      }))
    return;

  bool novosPeriodicos = false;
  {
    std::lock_guard l(SecaoPeriodicos);
    novosPeriodicos = NovosPeriodicos;
  }
  if ((ForcarPeriodicos || (novosPeriodicos && (dm.TelaRastreamentoGeralAberta || dm.TelaRastreamentoSetoresAberta ||
                                                dm.TelaItinerariosAberta || dm.TelaPrevisaoAberta))) &&
      !passo(&TProcessarEventosVeiculos::AtualizarPeriodicos))
    return;

  bool status = false;
  {
    std::lock_guard l(SecaoStatus);
    status = StatusVeiculos.GetCount() > 0;
  }
  if (status && (dm.TelaRastreamentoGeralAberta || dm.TelaRastreamentoSetoresAberta) &&
      !passo(&TProcessarEventosVeiculos::TratarStatusVeiculos))
    return;

  ForcarPeriodicos = false;

  bool planos = false;
  {
    std::lock_guard l(SecaoPlanos);
    planos = std::exchange(PlanosAlterados, false);
  }
  if (planos && dm.TelaRastreamentoGeralAberta && !naTela([this] {
        if (auto* f = fDm.TelasRastreamento.Frota) f->AtualizarPlanosViagem();
      }))
    return;

  bool mensagens = false;
  {
    std::lock_guard l(SecaoMensagens);
    mensagens = Mensagens.GetCount() > 0;
  }
  if (mensagens && (dm.TelaRastreamentoGeralAberta || dm.TelaRastreamentoSetoresAberta) &&
      !passo(&TProcessarEventosVeiculos::TratarMensagens))
    return;

  // While the release panel is closed the flag stays set for the next time it opens.
  if (NovaExportacao && dm.TelaLiberacaoFrotaAberta) {
    NovaExportacao = false;
    naTela([this] {
      if (auto* t = fDm.TelasRastreamento.LiberacaoFrota) t->RecarregarSetoresExportacao();
    });
  }
}

// ---------------------------------------------------------------- delivery steps (main thread)

void TProcessarEventosVeiculos::AtualizarPeriodicos() {
  tgr::ListaPontoPeriodico copia;
  {
    std::lock_guard l(SecaoPeriodicos);
    if (Periodicos.empty()) return;
    NovosPeriodicos = false;
    for (auto& p : Periodicos) copia.Add(std::move(p));
    Periodicos.clear();
    fIndicePeriodicos.clear();
  }
  TTelasRastreamento& telas = fDm.TelasRastreamento;
  // One position at a time with the window messages served around each: the screen may close
  // meanwhile, so its place is read again every time.
  auto umAUm = [&](auto tela, const std::atomic<bool>& aberta) {
    for (int32_t i = 0; i < copia.GetCount(); ++i) {
      const auto* p = copia.GetItems(i);
      if (p->Latitude == 0 || p->Longitude == 0) continue;
      QCoreApplication::processEvents();
      if (!aberta || !(telas.*tela)) return;
      (telas.*tela)->AtualizarPosicaoVeiculo(*p);
      QCoreApplication::processEvents();
    }
  };
  if (fDm.TelaRastreamentoSetoresAberta) umAUm(&TTelasRastreamento::Setores, fDm.TelaRastreamentoSetoresAberta);
  if (fDm.TelaPrevisaoAberta) umAUm(&TTelasRastreamento::Previsao, fDm.TelaPrevisaoAberta);
  if (fDm.TelaRastreamentoGeralAberta && telas.Frota) telas.Frota->AdicionarPeriodicos(copia);
}

void TProcessarEventosVeiculos::TratarAlarmesNovos() {
  std::unique_ptr<sdb::ListaAlarmesNovos> copia;
  {
    std::lock_guard l(SecaoAlarmesNovos);
    copia = Retirar(AlarmesNovos);
  }
  Log("TratandoAlarmesNovos");
  TTelasRastreamento& telas = fDm.TelasRastreamento;
  if (fDm.TelaRastreamentoGeralAberta && telas.Frota) telas.Frota->AtualizacaoAlarmes(*copia);
  if (fDm.TelaRastreamentoSetoresAberta && telas.Setores) telas.Setores->AdicionarAlarmesNovos(*copia);
  if (fDm.TelaRastreamentoAlarmesAberta && telas.Alarmes) telas.Alarmes->AdicionarAlarmesNovos(*copia);
  if (fDm.TelaPrevisaoAberta && telas.Previsao) telas.Previsao->AdicionarAlarmesNovos(*copia);
}

void TProcessarEventosVeiculos::TratarAlarmesPendentes() {
  std::unique_ptr<sdb::ListaAlarmesPendentes> copia;
  {
    std::lock_guard l(SecaoAlarmesPendentes);
    copia = Retirar(AlarmesPendentes);
  }
  Log("TratandoAlarmesPendentes");
  TTelasRastreamento& telas = fDm.TelasRastreamento;
  for (int32_t i = 0; i < copia->GetCount(); ++i) {
    const sdb::TAlarme& a = *copia->GetItems(i);
    IRecebedorVeiculo* tela = nullptr;
    for (IRecebedorVeiculo* t : telas.Veiculos)
      if (t->CodigoVeiculo() == a.CodigoVeiculo && t->CodigoAVL() == a.CodigoAVL) {
        tela = t;
        break;
      }
    if (tela)
      tela->MontarAlarmes(a);
    else if (fDm.TelaPrevisaoAberta && telas.Previsao)
      telas.Previsao->MontarAlarmes(a);
  }
}

void TProcessarEventosVeiculos::PlotarTempoReal(IRecebedorVeiculo& Tela, const sdb::ListaPosicoesAVL& Posicoes) {
  // One page call for the whole answer: a call per point costs a round trip to the page each.
  web::Json pontos = web::Json::array();
  for (int32_t i = 0; i < Posicoes.GetCount(); ++i) {
    const sdb::TPosicaoZORO& p = *Posicoes.GetItems(i);
    const std::string velocidade = std::to_string(p.Velocidade);
    const std::string balao = "<b>Tempo Real</b><br/>Data e Hora: <b>" +
                              plataforma::FormatDateTime("dd/mm/yyyy hh:nn:ss", p.DataHora) +
                              "</b><br/>Velocidade: <b>" + velocidade + "Km/h</b>";
    const std::string rotulo = plataforma::FormatDateTime("hh:nn:ss", p.DataHora) + " " + velocidade + "Km/h";
    const web::Json posicao = web::PosicaoJSON(p.Latitude / 1000000.0, p.Longitude / 1000000.0);
    pontos.push_back(web::Json::array({posicao, posicao, balao, rotulo, p.Velocidade == 0}));
  }
  if (!pontos.empty()) Tela.ExecJSBrowser("atualizarTempoRealLista", web::Json::array({std::move(pontos)}));
}

void TProcessarEventosVeiculos::TratarPendencias() {
  std::unique_ptr<sdb::ListaNovasPendencias> copia;
  {
    std::lock_guard l(SecaoPendencias);
    copia = Retirar(NovasPendencias);
  }
  Log(fmt::format("Total Comandos Tratados : {}", copia->GetCount()));
  TTelasRastreamento& telas = fDm.TelasRastreamento;
  for (int32_t i = 0; i < copia->GetCount(); ++i) {
    const sdb::TNovaPendencia& p = *copia->GetItems(i);
    const sdb::ListaPosicoesAVL& posicoes = p.GetListaPosicoesZORO();
    Log(fmt::format("Total Pontos Comando [{}] : {}", i, posicoes.GetCount()));
    for (int32_t k = 0; k < posicoes.GetCount(); ++k)
      Log(fmt::format("TM {} {}", p.CodigoVeiculo,
                      plataforma::FormatDateTime("dd/mm/yyyy hh:nn:ss", posicoes.GetItems(k)->DataHora)));
    if (p.RespostaComando == "EPV") {
      fDm.AtualizarComandosEnvioPlanoViagem(p);
      continue;
    }
    if (!telas.Frota) continue;
    IRecebedorVeiculo* tela = telas.TelaRastreamentoVeiculo(p.CodigoVeiculo, p.CodigoDispositivo);
    if (!tela) continue;
    tela->AtualizarPendenciasInternas(p);
    if (p.RespostaComando == "BHR" && p.Resultado == sdb::ResultadoPendencia_rpSucesso &&
        p.Status == sdb::StatusPendencia_spExecutado)
      tela->RecarregarHistoricoBaixado();
    if (p.RespostaComando == "ITR" && p.Resultado == sdb::ResultadoPendencia_rpSucesso) {
      Log(fmt::format("Plotando os {} pontos", posicoes.GetCount()));
      PlotarTempoReal(*tela, posicoes);
    }
  }
  // The chat reads the command statuses of its texts from the whole list, once per delivery.
  if (telas.Chat) telas.Chat->AtualizarStatusMensagem(*copia);
}

void TProcessarEventosVeiculos::TratarStatusVeiculos() {
  std::unique_ptr<sdb::ListaStatusVeiculo> copia;
  {
    std::lock_guard l(SecaoStatus);
    copia = Retirar(StatusVeiculos);
  }
  TTelasRastreamento& telas = fDm.TelasRastreamento;
  if (fDm.TelaRastreamentoGeralAberta && telas.Frota) telas.Frota->AdicionarStatus(*copia);
  if (fDm.TelaRastreamentoSetoresAberta && telas.Setores) telas.Setores->AtualizarStatusVeiculos(*copia);
  if (fDm.TelaPrevisaoAberta && telas.Previsao) telas.Previsao->AtualizarStatusVeiculos(*copia);
}

void TProcessarEventosVeiculos::TratarMensagens() {
  std::unique_ptr<sdb::ListaMensagens> copia;
  {
    std::lock_guard l(SecaoMensagens);
    copia = Retirar(Mensagens);
  }
  if (auto* chat = fDm.TelasRastreamento.Chat) chat->ReceberMensagem(*copia);
}

// ---------------------------------------------------------------- sector steps (main thread,
// holding SecaoSetores while they call the screens)

namespace {

// Runs one part of a sector step; an error is logged with the step's prefix and the part's name
// and ends the step (false).
template <typename F>
bool Parte(const std::function<void(const std::string&)>& log, const char* prefixo, const char* nome, F&& corpo) {
  try {
    corpo();
    return true;
  } catch (const std::exception& e) {
    log(std::string(prefixo) + nome + " -> " + e.what());
    return false;
  }
}

template <typename L, typename F>
void ParaCada(const L& lista, F&& f) {
  for (int32_t i = 0; i < lista.GetCount(); ++i) f(*lista.GetItems(i));
}

}  // namespace

void TProcessarEventosVeiculos::AtualizarPainelFrotas() {
  static constexpr const char* kPrefixo = "Erro em TProcessarEventosVeiculos.AtualizarPainelFrotas.";
  std::lock_guard l(SecaoSetores);
  IRecebedorPainelFrotas* tela = fDm.TelasRastreamento.PainelFrotas;
  if (!tela) return;
  const bool outros = fDm.TelaGaragemAberta || fDm.TelaLiberacaoFrotaAberta || fDm.TelaRastreamentoSetoresAberta;
  Parte(fRegistrar, kPrefixo, "AdicionarSetor",
        [&] {
          ParaCada(SetoresIniciados, [&](const sdb::TSetor& s) { tela->AdicionarSetor(s); });
          if (!outros) SetoresIniciados.Clear();
        }) &&
      Parte(fRegistrar, kPrefixo, "AtualizarSetor",
            [&] {
              ParaCada(SetoresAtualizados, [&](const sdb::TSetor& s) { tela->AtualizarStatusSetor(s); });
              if (!fDm.TelaRastreamentoSetoresAberta) SetoresAtualizados.Clear();
            }) &&
      Parte(fRegistrar, kPrefixo, "FinalizarSetor", [&] {
        ParaCada(SetoresFinalizados, [&](const sdb::TSetor& s) { tela->RemoverSetor(s); });
        if (!outros) SetoresFinalizados.Clear();
      });
}

void TProcessarEventosVeiculos::AtualizarEntradaGaragem() {
  static constexpr const char* kPrefixo = "Erro em TProcessarEventosVeiculos.AtualizarEntradaGaragem.";
  std::lock_guard l(SecaoSetores);
  const bool outros = fDm.TelaLiberacaoFrotaAberta || fDm.TelaRastreamentoSetoresAberta;
  Parte(fRegistrar, kPrefixo, "AdicionarSetor",
        [&] {
          if (!outros) SetoresIniciados.Clear();
        }) &&
      Parte(fRegistrar, kPrefixo, "FinalizarSetor", [&] {
        if (!outros) SetoresFinalizados.Clear();
      });
}

void TProcessarEventosVeiculos::AtualizarPainelLiberacaoFrotas() {
  static constexpr const char* kPrefixo = "Erro em TProcessarEventosVeiculos.AtualizarPainelLiberacaoFrotas.";
  std::lock_guard l(SecaoSetores);
  IRecebedorLiberacaoFrota* tela = fDm.TelasRastreamento.LiberacaoFrota;
  if (!tela) return;
  Parte(fRegistrar, kPrefixo, "AtualizarPainelLiberacaoFrotas - ListaSetoresFinalizar",
        [&] {
          ParaCada(SetoresFinalizados, [&](const sdb::TSetor& s) { tela->ProcessarEventoFechamento(s); });
          if (!fDm.TelaRastreamentoSetoresAberta) SetoresFinalizados.Clear();
        }) &&
      Parte(fRegistrar, kPrefixo, "AtualizarPainelLiberacaoFrotas - ListaSetoresAbertos", [&] {
        ParaCada(SetoresAbertosLista, [&](const sdb::TSetor& s) { tela->ProcessarEventoAbertura(s); });
        SetoresAbertosLista.Clear();
      });
}

void TProcessarEventosVeiculos::AtualizarRastreamentoSetores() {
  static constexpr const char* kPrefixo = "Erro em TProcessarEventosVeiculos.AtualizarRastreamentoSetores.";
  std::lock_guard l(SecaoSetores);
  IRecebedorSetores* tela = fDm.TelasRastreamento.Setores;
  if (!tela) return;
  Parte(fRegistrar, kPrefixo, "TratarMsg",
        [&] {
          for (int32_t i = 0; i < MensagensTratadas.GetCount(); ++i)
            tela->RemoverMensagemSetor(MensagensTratadas.GetItems(i));
          MensagensTratadas.Clear();
        }) &&
      Parte(fRegistrar, kPrefixo, "AdicionarSetor",
            [&] {
              ParaCada(SetoresIniciados, [&](const sdb::TSetor& s) { tela->AdicionarSetor(s); });
              SetoresIniciados.Clear();
            }) &&
      Parte(fRegistrar, kPrefixo, "AtualizarSetor",
            [&] {
              ParaCada(SetoresAtualizados, [&](const sdb::TSetor& s) { tela->AtualizarStatusSetor(s); });
              SetoresAtualizados.Clear();
            }) &&
      Parte(fRegistrar, kPrefixo, "FinalizarSetor",
            [&] {
              ParaCada(SetoresFinalizados, [&](const sdb::TSetor& s) { tela->RemoverSetor(s); });
              SetoresFinalizados.Clear();
            }) &&
      Parte(fRegistrar, kPrefixo, "CumprimentoSetor", [&] {
        ParaCada(CumprimentoSetores, [&](const sdb::TSetorCumprimentoPacman& c) { tela->AtualizarCumprimento(c); });
        CumprimentoSetores.Clear();
      });
}

void TProcessarEventosVeiculos::AtualizarTelaParciais() {
  static constexpr const char* kPrefixo = "Erro em TProcessarEventosVeiculos.AtualizarTelaParciais.";
  std::lock_guard l(SecaoSetores);
  IRecebedorPrevisao* tela = fDm.TelasRastreamento.Previsao;
  if (!tela) return;
  Parte(fRegistrar, kPrefixo, "Parciais", [&] {
    ParaCada(Parciais, [&](const sdb::TParciais& p) { tela->AtualizarParciais(p); });
    Parciais.Clear();
  });
}

void TProcessarEventosVeiculos::AtualizarPrevisaoSetoresFinalizados() {
  std::lock_guard l(SecaoSetores);
  IRecebedorPrevisao* tela = fDm.TelasRastreamento.Previsao;
  if (!tela) return;
  ParaCada(SetoresFinalizados, [&](const sdb::TSetor& s) { tela->FinalizarSetor(s); });
  SetoresFinalizados.Clear();
}

}  // namespace cliente::rastreamento
