#include "servidores/processos/uProcessarSetores.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <unordered_set>

#include "componentes/Utils/uConclusaoMensagem.h"
#include "servidores/processos/uQueimaPacman.h"
#include "plataforma/base/texto.h"
#include "plataforma/config/ini.h"
#include "servidores/processos/uFuncoesServProcessos.h"

namespace processos {

using namespace plataforma::bd;
using ServidorDataBase_Intf::TSetor;
using TipoGeoReferenciamento_Intf::ListaComandoDispositivo;
using TipoGeoReferenciamento_Intf::ListaPontoPeriodico;
using TipoGeoReferenciamento_Intf::TComandoDispositivo;
using TipoGeoReferenciamento_Intf::TPontoPeriodico;

namespace {
constexpr double kSegundo = 1.0 / 86400.0;
constexpr size_t kLote = 100;
constexpr int kLoteInicial = 50;

std::string DH(TDateTime t) { return plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", t); }
std::string TF(bool b) { return b ? "T" : "F"; }
bool Flag(const TComando& q, const char* campo) { return q.Campo(campo).AsString() == "T"; }
}  // namespace

// One row of the start-up load or of a vehicle's search.
struct TProcessarSetores::TLinhaSetor {
  std::string Descricao, Apelido, IdentificadorVeiculo, Placa, ChaveEstrangeira, Controle, NumeroSerie;
  double ToleranciaDistMin = 0, ToleranciaDistMax = 0, ToleranciaTempoMin = 0, ToleranciaTempoMax = 0;
  bool VerificaInconformidade = false, FimNulo = true;
  TDateTime Fim = 0, Inicio = 0, DataExecucao = 0;
  int32_t CodigoRota = 0, CodigoDispositivo = 0, CodigoVeiculo = 0, CodigoSetor = 0;
  int64_t CodigoRealizado = 0;
};

// ------------------------------------------------------------------------------------------------

TIgnoradosProcessamentoSetores::TIgnoradosProcessamentoSetores(std::filesystem::path arquivo,
                                                               std::function<TDateTime()> agora)
    : fArquivo(std::move(arquivo)), fAgora(std::move(agora)), fDataHora(fAgora() - 2.0 / 1440.0) {}

void TIgnoradosProcessamentoSetores::CarregarIgnorados() {
  const TDateTime agora = fAgora();
  if (fArquivo.empty() || !(agora > fDataHora)) return;
  try {
    plataforma::config::ArquivoIni ini(fArquivo);
    if (!ini.ExisteSecao("ListaIgnoradosVeiculos")) {
      ini.GravarInteiro("ListaIgnoradosVeiculos", "Total", 0);
      ini.GravarTexto("ListaIgnoradosVeiculos", "NumeroSerie_0", "");
      ini.SalvarSeModificado();
    }
    const long long total = ini.LerInteiro("ListaIgnoradosVeiculos", "Total", 0);
    fListaIgnoraProcessamento.clear();
    for (long long i = 0; i < total; ++i)
      fListaIgnoraProcessamento.insert(ini.LerTexto("ListaIgnoradosVeiculos", fmt::format("NumeroSerie_{}", i), ""));
  } catch (...) {
    fDataHora = agora + 1.0 / 1440.0;
    throw;
  }
  fDataHora = agora + 1.0 / 1440.0;
}

bool TIgnoradosProcessamentoSetores::VeiculoIgnorado(const std::string& numeroSerie) {
  CarregarIgnorados();
  return fListaIgnoraProcessamento.count(numeroSerie) > 0;
}

TAguardoColeta::TAguardoColeta() : fProximaTentativa(plataforma::ContadorMs() + 250) {}

bool TAguardoColeta::LiberarTentativa() {
  const uint64_t agora = plataforma::ContadorMs();
  if (fProximaTentativa < agora) {
    ++fTentativas;
    fProximaTentativa = agora + 250;
    return true;
  }
  return false;
}

// ------------------------------------------------------------------------------------------------

TProcessarSetores::TProcessarSetores(TNorvaleLogger& log, TContextoProcessar contexto, THostSetores host)
    : TProcessar("TProcessarSetores", log, std::move(contexto)), host_(std::move(host)) {
  if (!host_.InformaCumprimentoSetor) host_.InformaCumprimentoSetor = processos::InformaCumprimentoSetor;
  if (!host_.AtualizarParciais) host_.AtualizarParciais = processos::AtualizarParciais;
  if (!host_.EnviarComandosDispositivo) host_.EnviarComandosDispositivo = processos::EnviarComandosDispositivo;
  ListaIgnoraProcessamento = std::make_unique<TIgnoradosProcessamentoSetores>(host_.ArquivoConfiguracao, host_.Agora);
  TProcessar::Log().InicioProcedimento("Criando TProcessarSetores", false, true, stDebug);
  TProcessar::Log().TerminoProcedimento(false, stDebug);
  TProcessar::Iniciar();
}

TProcessarSetores::~TProcessarSetores() {
  PararEAguardar();
  // Macros never worked are not acknowledged: the broker delivers their messages again, to the
  // thread the host makes next or to the program's next run.
  std::lock_guard g(scMacro);
  for (auto& m : ListaMacrosRecebidas)
    if (m.Conclusao) m.Conclusao->MarcarFalha();
}

void TProcessarSetores::Registrar(TLogLevel nivel, const std::string& texto) {
  TProcessar::Log().Adicionar(texto, false, {}, nivel);
}

void TProcessarSetores::ErroCritico(const std::exception& e, const std::string& onde, bool programa) {
  TProcessar::Log().AdicionarErroCritico(&e, onde, false);
  if (programa && &LogPrincipal() != &TProcessar::Log()) LogPrincipal().AdicionarErroCritico(&e, onde, false);
}

TComando& TProcessarSetores::Q(const std::string& nome, const std::string& sql) {
  auto& c = comandos_[nome];
  if (!c) c = std::make_unique<TComando>(Conexao().Transacao(), sql);
  c->Fechar();
  c->LimparParametros();
  return *c;
}

void TProcessarSetores::AoPerderConexao() { comandos_.clear(); }

std::chrono::milliseconds TProcessarSetores::TempoEspera() {
  if (fInicializando) return std::chrono::milliseconds(0);
  {
    std::lock_guard g(mTestes_);
    if (!testes_.empty()) return std::chrono::milliseconds(0);
  }
  {
    std::lock_guard g(scPeriodico);
    if (!ListaPeriodicoRecebido.empty()) return std::chrono::milliseconds(0);
  }
  {
    std::lock_guard g(scMacro);
    if (!ListaMacrosRecebidas.empty()) return std::chrono::milliseconds(0);
  }
  return host_.Espera;
}

// ------------------------------------------------------------------------------------------------
// Queues (callers' threads)

void TProcessarSetores::AdicionarMacro(const ServidorDataBase_Intf::TListaSetores& lista,
                                       std::shared_ptr<TConclusaoMensagem> conclusao) {
  try {
    {
      std::lock_guard g(scMacro);
      // Also while the start-up load runs: what arrives then is worked once it has finished.
      for (int32_t i = 0; i < lista.GetCount(); ++i) {
        if (const auto* s = lista.GetItems(i)) {
          std::string chave = ChaveMacro(*s);
          if (fChavesMacros.count(chave)) {
            // The same macro waits already: the newest delivery's token stands for it.
            for (auto& m : ListaMacrosRecebidas)
              if (ChaveMacro(*m.Macro) == chave) {
                if (conclusao) m.Conclusao = conclusao;
                break;
              }
            continue;
          }
          auto c = std::make_unique<TSetor>();
          c->Assign(*s);
          ListaMacrosRecebidas.push_back({std::move(c), conclusao});
          fChavesMacros.insert(std::move(chave));
        }
      }
      FDebugMacros.TotalEspera = static_cast<int>(ListaMacrosRecebidas.size());
    }
    if (lista.GetCount() > 0) ProcessarSetores();
  } catch (const std::exception& e) {
    // Not queued: the message must come again.
    if (conclusao) conclusao->MarcarFalha();
    ErroCritico(e, "ProcessarSetores.AdicionarMacro");
  }
}

void TProcessarSetores::AdicionarPeriodico(const ListaPontoPeriodico& lista) {
  try {
    {
      std::lock_guard g(scPeriodico);
      for (int32_t i = 0; i < lista.GetCount(); ++i) {
        const auto* p = lista.GetItems(i);
        if (!p) {
          Registrar(stDebug, fmt::format("Item {} is Nil", i));
          continue;
        }
        // Only the newest position of a serial number waits: a busy vehicle costs one search a pass.
        auto it = std::find_if(ListaPeriodicoRecebido.begin(), ListaPeriodicoRecebido.end(),
                               [&](const auto& q) { return q->NumeroSerie == p->NumeroSerie; });
        if (it != ListaPeriodicoRecebido.end()) {
          (*it)->Assign(*p);
        } else {
          auto c = std::make_unique<TPontoPeriodico>();
          c->Assign(*p);
          ListaPeriodicoRecebido.push_back(std::move(c));
        }
      }
      FDebugPeriodicos.TotalEspera = static_cast<int>(ListaPeriodicoRecebido.size());
    }
    if (lista.GetCount() > 0) ProcessarSetores();
  } catch (const std::exception& e) {
    ErroCritico(e, "ProcessarSetores.AdicionarPeriodico");
  }
}

void TProcessarSetores::EnviarAlertaMotorista(const TComandoDispositivo& comando) {
  try {
    {
      std::lock_guard g(scEnvioMsgMotorista);
      auto c = std::make_unique<TComandoDispositivo>();
      c->Assign(comando);
      ListaComandosMotorista.push_back(std::move(c));
      FDebugCmdMotorista.TotalEspera = static_cast<int>(ListaComandosMotorista.size());
    }
    ProcessarSetores();
  } catch (const std::exception& e) {
    ErroCritico(e, "ProcessarSetores.EnviarMsgMotorista");
  }
}

size_t TProcessarSetores::PeriodicosEmEspera() {
  std::lock_guard g(scPeriodico);
  return ListaPeriodicoRecebido.size();
}

std::string TProcessarSetores::ResumoMacros() const {
  return fmt::sprintf("%s: %.3d [X]; %.3d [W]", CompletarNome(NomeClasse() + ".Macros"),
                      FDebugMacros.TotalExecutando.load(), FDebugMacros.TotalEspera.load());
}
std::string TProcessarSetores::ResumoPeriodicos() const {
  return fmt::sprintf("%s: %.3d [X]; %.3d [W]", CompletarNome(NomeClasse() + ".Periodicos"),
                      FDebugPeriodicos.TotalExecutando.load(), FDebugPeriodicos.TotalEspera.load());
}
std::string TProcessarSetores::ResumoCmdMotoristas() const {
  return fmt::sprintf("%s: %.3d [X]; %.3d [W]", CompletarNome(NomeClasse() + ".CmdMotorista"),
                      FDebugCmdMotorista.TotalExecutando.load(), FDebugCmdMotorista.TotalEspera.load());
}

void TProcessarSetores::Testar(const std::function<void(TProcessarSetores&)>& f) {
  auto feito = std::make_shared<std::promise<void>>();
  auto futuro = feito->get_future();
  {
    std::lock_guard g(mTestes_);
    testes_.push_back([f, feito](TProcessarSetores& t) {
      try {
        f(t);
        feito->set_value();
      } catch (...) {
        feito->set_exception(std::current_exception());
      }
    });
  }
  Acordar();
  futuro.get();
}

// ------------------------------------------------------------------------------------------------
// The pass

void TProcessarSetores::Ciclo() {
  {
    std::vector<std::function<void(TProcessarSetores&)>> testes;
    {
      std::lock_guard g(mTestes_);
      testes.swap(testes_);
    }
    for (auto& t : testes) t(*this);
  }
  if (!statusCarregados_) {
    CarregarStatus();
    statusCarregados_ = true;
  }
  if (fInicializando) {
    Inicializar();
    fInicializando = false;
  }
  std::string passo = "Mensagens enviadas para o Motorista";
  EnviarMsgMotoristaDBC();
  std::vector<TMacroRecebida> macros;
  std::vector<std::unique_ptr<TPontoPeriodico>> periodicos;
  {
    std::lock_guard g(scMacro);
    while (macros.size() < kLote && !ListaMacrosRecebidas.empty()) {
      macros.push_back(std::move(ListaMacrosRecebidas.front()));
      ListaMacrosRecebidas.pop_front();
      fChavesMacros.erase(ChaveMacro(*macros.back().Macro));
    }
    FDebugMacros.TotalEspera = static_cast<int>(ListaMacrosRecebidas.size());
    FDebugMacros.TotalExecutando = static_cast<int>(macros.size());
  }
  {
    std::lock_guard g(scPeriodico);
    while (periodicos.size() < kLote && !ListaPeriodicoRecebido.empty()) {
      periodicos.push_back(std::move(ListaPeriodicoRecebido.front()));
      ListaPeriodicoRecebido.pop_front();
    }
    FDebugPeriodicos.TotalEspera = static_cast<int>(ListaPeriodicoRecebido.size());
    FDebugPeriodicos.TotalExecutando = static_cast<int>(periodicos.size());
  }
  try {
    if (Terminada())
      DevolverMacros(macros, 0);
    else if (!macros.empty())
      ProcessarMacros(macros);
    if (!Terminada() && !periodicos.empty()) ProcessarPeriodicos(periodicos);
    if (Conexao().Ativa()) Conexao().Commit();
  } catch (...) {
    FDebugMacros.TotalExecutando = 0;
    FDebugPeriodicos.TotalExecutando = 0;
    throw;
  }
  FDebugMacros.TotalExecutando = 0;
  FDebugPeriodicos.TotalExecutando = 0;
  setoresEmMemoria_ = ListaSetores_.size();
}

void TProcessarSetores::EnviarMsgMotoristaDBC() {
  std::vector<std::unique_ptr<TComandoDispositivo>> locais;
  {
    std::lock_guard g(scEnvioMsgMotorista);
    if (ListaComandosMotorista.empty()) return;
    locais.swap(ListaComandosMotorista);
    FDebugCmdMotorista.TotalEspera = 0;
    FDebugCmdMotorista.TotalExecutando = static_cast<int>(locais.size());
  }
  try {
    const auto& c = *locais.front();
    Registrar(stDebug,
              fmt::sprintf("EnviandoAlertaMotorista CodigoVeiculo(%d) CodigoDispositivo(%d) CodigoVisor(%d) "
                           "NumeroSerie(%s) Msg(%s)",
                           c.CodigoVeiculo, c.CodigoDispositivo, c.CodigoAVL, c.NumeroSerie, c.InformacaoAdicional));
    ListaComandoDispositivo lista;
    for (auto& l : locais) lista.Add(std::move(l));
    host_.EnviarComandosDispositivo(lista);
  } catch (const std::exception& e) {
    ErroCritico(e, "EnviarMsgMotoristaDBC");
  }
  FDebugCmdMotorista.TotalExecutando = 0;
}

void TProcessarSetores::RemoverDaMemoria(size_t indice) {
  auto& sr = *ListaSetores_[indice];
  Registrar(stWarning, fmt::sprintf("Deletando setor([%d] %s) Cumpr(%d) Veículo (%d) já finalizado!", sr.CodigoSetor,
                                    sr.Descricao, sr.CodigoSetorCumprimento, sr.CodigoVeiculo));
  if (auto* h = host_.Historico()) h->RemoverSetorRealizado(sr);
  ListaSetores_.erase(ListaSetores_.begin() + static_cast<std::ptrdiff_t>(indice));
  setoresEmMemoria_ = ListaSetores_.size();
}

std::string TProcessarSetores::ChaveMacro(const TSetor& m) {
  const auto& v = m.GetVeiculo();
  const auto& st = m.GetStatus();
  return fmt::format("{}|{}|{}|{:.9f}|{}", m.Codigo, v.Codigo, st.Codigo, v.DataHora, m.Controle);
}

void TProcessarSetores::DevolverMacros(std::vector<TMacroRecebida>& lote, size_t desde) {
  if (desde >= lote.size()) return;
  std::lock_guard g(scMacro);
  for (size_t i = lote.size(); i > desde; --i) {
    auto& m = lote[i - 1];
    if (!fChavesMacros.insert(ChaveMacro(*m.Macro)).second) {
      // A copy came meanwhile and waits with its own token: this one is delivered again.
      if (m.Conclusao) m.Conclusao->MarcarFalha();
      continue;
    }
    ListaMacrosRecebidas.push_front(std::move(m));
  }
  lote.resize(desde);
  FDebugMacros.TotalEspera = static_cast<int>(ListaMacrosRecebidas.size());
}

void TProcessarSetores::ProcessarMacros(std::vector<TMacroRecebida>& lote) {
  Registrar(stDebug, fmt::sprintf("Processando Macros[%d]", static_cast<int>(lote.size())));
  for (size_t i = 0; i < lote.size(); ++i) {
    if (Terminada()) {
      DevolverMacros(lote, i);
      break;
    }
    auto& m = lote[i].Macro;
    auto& veiculo = m->GetVeiculo();
    try {
      if (ListaIgnoraProcessamento->VeiculoIgnorado(veiculo.NumeroSerie)) continue;
      Registrar(stDebug,
                fmt::sprintf("Localizando(Macro) Setor(%d) Chave Estrangeira Setor(%s) Controle(%s) Veiculo(%d)(%s) "
                             "DataHora(%s)",
                             m->Codigo, m->Descricao, m->Controle, veiculo.Codigo, veiculo.Identificador,
                             plataforma::FormatarDataHora("dd/mm hh:nn:ss", veiculo.DataHora)));
      bool achou = false;
      for (size_t j = 0; j < ListaSetores_.size() && !Terminada();) {
        auto& sr = *ListaSetores_[j];
        if (sr.CodigoVeiculo != veiculo.Codigo) {
          ++j;
          continue;
        }
        Registrar(stDebug, fmt::sprintf("<MACROS>: Veiculo(%d) encontrado em memória - Setor(%d) Rota(%d) "
                                        "Realizado(%d) Controle(%s) Status Setor(%s)",
                                        sr.CodigoVeiculo, sr.CodigoSetor, sr.CodigoRota, sr.CodigoSetorRealizado,
                                        sr.Controle, sr.Ativo ? "True" : "False"));
        Conexao().Iniciar();
        if (m->Controle == sr.Controle && sr.Ativo) {
          Registrar(stDebug, "Setor encontrado para o controle e ativo!");
          achou = true;
          ++TotalExecutando;
          const bool fim = AtualizarSetor(j, *m);
          --TotalExecutando;
          if (fim) {
            sr.ListaColeta.clear();
            RemoverDaMemoria(j);
          } else {
            ++j;
          }
          Conexao().CommitRetaining();
        } else {
          Registrar(stDebug, sr.Ativo ? "Controle diferente do informado pela macro!" : "Setor inativo!");
          Conexao().Commit();
          ++j;
        }
      }
      Registrar(stDebug, achou ? "Encontrou Setor" : "Não Encontrou Setor");
      if (!achou && VerificaStatus(m->GetStatus().Codigo) != 1)
        LocalizarSetor(m->Codigo, veiculo.Codigo, "M", m->Controle, veiculo.DataHora);
    } catch (const std::exception& e) {
      ReverterTransacao(&Conexao());
      if (ErroDeConexao(e)) {
        // The database is away: this macro and the rest wait for the reconnection.
        DevolverMacros(lote, i);
        throw;
      }
      // One macro's failure is logged and the batch goes on with the next one.
      ErroCritico(e, "ProcessarSetores.Execute.ProcessarMacros(" + Erro + ")");
    }
    --FDebugMacros.TotalExecutando;
  }
  if (Conexao().Ativa()) Conexao().CommitRetaining();
}

void TProcessarSetores::ProcessarPeriodicos(std::vector<std::unique_ptr<TPontoPeriodico>>& lote) {
  Registrar(stDebug, fmt::sprintf("Processando Periodicos[%d]", static_cast<int>(lote.size())));
  try {
    // Every sector of the batch's vehicles refreshes its history, which starts with the vehicle's
    // last status: the source reads those statuses in one go instead of one statement each.
    if (auto* h = host_.Historico()) {
      std::unordered_set<int32_t> veiculos;
      for (auto& p : lote) veiculos.insert(p->CodigoVeiculo);
      std::vector<TSetorRealizado*> setores;
      for (auto& sr : ListaSetores_)
        if (veiculos.count(sr->CodigoVeiculo)) setores.push_back(sr.get());
      h->AnteciparStatus(setores);
    }
    for (auto& p : lote) {
      if (Terminada()) break;
      try {
        if (ListaIgnoraProcessamento->VeiculoIgnorado(p->NumeroSerie)) continue;
        Registrar(stDebug, fmt::sprintf("Localizando(Periódico) Veiculo (%d)(%s) DataHora(%s)", p->CodigoVeiculo,
                                        p->Identificador, plataforma::FormatarDataHora("dd/mm hh:nn:ss", p->DataHora)));
        bool achou = false;
        for (size_t j = 0; j < ListaSetores_.size() && !Terminada();) {
          auto& sr = *ListaSetores_[j];
          if (sr.CodigoVeiculo != p->CodigoVeiculo) {
            ++j;
            continue;
          }
          achou = true;
          Registrar(stDebug, fmt::sprintf("Veiculo(%d) encontrado em memória - Setor(%d) Rota(%d) Realizado(%d) "
                                          "Status Setor(%s)",
                                          sr.CodigoVeiculo, sr.CodigoSetor, sr.CodigoRota, sr.CodigoSetorRealizado,
                                          sr.Ativo ? "True" : "False"));
          // The transaction is started by the first step that reads or writes and ended after the
          // sector: a position that brings nothing new costs no round trip to the database.
          Erro = fmt::format("ProcessarSetor({})", j);
          ++TotalExecutando;
          const bool fim = ProcessarSetor(j);
          --TotalExecutando;
          if (fim) {
            Registrar(stDebug, "Remover agendamento de coleta após processar setor");
            RemoverTentativaCarregarColetas(sr.CodigoSetorRealizado, true);
            Registrar(stDebug, "Encerrando Cumprimento");
            EncerraSetorCumprimento(sr.CodigoSetorCumprimento, sr.CodigoSetorRealizado, true);
            sr.ListaColeta.clear();
            sr.ListaColetaProcessada.clear();
            RemoverDaMemoria(j);
          } else {
            ++j;
          }
          if (Conexao().Ativa()) Conexao().Commit();
        }
        Registrar(stDebug, achou ? "Encontrou Setor" : "Não Encontrou Setor");
        if (!achou && !Terminada()) LocalizarSetor(0, p->CodigoVeiculo, "P", "", p->DataHora);
      } catch (const std::exception& e) {
        ReverterTransacao(&Conexao());
        if (ErroDeConexao(e)) throw;
        // This vehicle's failure is logged; the other vehicles of the batch go on.
        ErroCritico(e, "ProcessarSetores.Execute.ProcessarSetores(" + Erro + ")");
      }
      ++periodicosProcessados_;
      --FDebugPeriodicos.TotalExecutando;
    }
  } catch (...) {
    LimparHistoricos();
    throw;
  }
  LimparHistoricos();
}

// ------------------------------------------------------------------------------------------------
// Start-up

void TProcessarSetores::CarregarStatus() {
  Conexao().Iniciar();
  Erro = "Criar qryListaStatusSetores";
  auto& q = Q("qryListaStatusSetores",
              "SELECT OSS.CODIGO, OSS.FINALIZA_SETOR, OSS.INICIA_COLETA, OSS.INICIA_SETOR, FT2.IDENTIFICADOR "
              "FROM OPERACOES_STATUS_SETORES OSS "
              "LEFT JOIN FLAGS_STATUS FS ON FS.CODIGO_STATUS = OSS.CODIGO AND FS.APAGADO = 'F' "
              "LEFT JOIN FLAGS_TECNOLOGIA FT ON FT.CODIGO = FS.CODIGO_FLAG "
              "LEFT JOIN FLAGS_TIPOS FT2 ON FT2.CODIGO = FT.TIPO "
              "ORDER BY OSS.CODIGO");
  q.Executar();
  Erro = "Criar Lista de Status";
  StatusList_.clear();
  while (q.Proximo()) {
    const std::string id = q.Campo("IDENTIFICADOR").AsString();
    TStatus s;
    s.CodigoStatus = q.Campo("CODIGO").AsInteger();
    s.Inicia = id == "COL" || Flag(q, "INICIA_COLETA");
    s.Finaliza = id == "FIM" || Flag(q, "FINALIZA_SETOR");
    s.IniciaSetor = id == "INI" || Flag(q, "INICIA_SETOR");
    StatusList_.push_back(s);
  }
  Registrar(stDebug, fmt::sprintf("%d Status Carregados", static_cast<int>(StatusList_.size())));
  Conexao().Commit();
}

namespace {
const char* kColunasSetor =
    "S.CODIGO AS CODIGOSETOR, S.CHAVE_ESTRANGEIRA, S.DESCRICAO, S.APELIDO, V.PLACA, "
    "V.IDENTIFICADOR AS IDENTIFICADOR_VEICULO, SR.CODIGO AS CODIGOREALIZADO, SR.CODIGOVEICULO, SR.DATA_EXECUCAO, "
    "SR.DATAHORA_INICIO, SR.DATAHORA_FIM, SR.CONTROLE, VD.CODIGODISPOSITIVO, D.NUMERO_SERIE, R.CODIGO AS CODIGOROTA, "
    "S.VERIFICA_INCONFORMIDADE, S.TOLERANCIA_TPO_MIN, S.TOLERANCIA_TPO_MAX, S.TOLERANCIA_DIST_MIN, "
    "S.TOLERANCIA_DIST_MAX ";
const char* kJuncoesSetor =
    "FROM SETORES_REALIZADOS SR "
    "JOIN SETORES S ON S.CODIGO = SR.CODIGOSETOR AND S.VERIFICA_PACMAN = 'T' "
    "JOIN SETORES_ROTAS R ON R.CODIGOSETOR = SR.CODIGOSETOR AND R.APAGADO = 'F' AND R.ATIVO = 'T' "
    "JOIN VEICULOS_DISPOSITIVOS VD ON VD.CODIGOVEICULO = SR.CODIGOVEICULO AND VD.CODIGOAVLS = 0 AND "
    "VD.REMOVIDO = 'F' "
    "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO "
    "JOIN VEICULOS V ON V.CODIGO = SR.CODIGOVEICULO ";
const char* kCondicoesSetor =
    "SR.CODIGOSETOR IS NOT NULL AND SR.PROCESSADO IN ('T', 'F') AND SR.DATA_EXECUCAO > :DATALIMITE AND "
    "EXISTS (SELECT 1 FROM SETORES_ROTAS_PACMAN RP WHERE RP.CODIGOROTA = R.CODIGO) ";

void LerLinha(const TComando& q, auto& l) {
  l.CodigoSetor = q.Campo("CODIGOSETOR").AsInteger();
  l.ChaveEstrangeira = q.Campo("CHAVE_ESTRANGEIRA").AsString();
  l.Descricao = q.Campo("DESCRICAO").AsString();
  l.Apelido = q.Campo("APELIDO").AsString();
  l.Placa = q.Campo("PLACA").AsString();
  l.IdentificadorVeiculo = q.Campo("IDENTIFICADOR_VEICULO").AsString();
  l.CodigoRealizado = q.Campo("CODIGOREALIZADO").AsInt64();
  l.CodigoVeiculo = q.Campo("CODIGOVEICULO").AsInteger();
  l.DataExecucao = q.Campo("DATA_EXECUCAO").AsDateTime();
  l.Inicio = q.Campo("DATAHORA_INICIO").AsDateTime();
  l.FimNulo = q.Campo("DATAHORA_FIM").IsNull();
  l.Fim = q.Campo("DATAHORA_FIM").AsDateTime();
  l.Controle = q.Campo("CONTROLE").AsString();
  l.CodigoDispositivo = q.Campo("CODIGODISPOSITIVO").AsInteger();
  l.NumeroSerie = q.Campo("NUMERO_SERIE").AsString();
  l.CodigoRota = q.Campo("CODIGOROTA").AsInteger();
  l.VerificaInconformidade = Flag(q, "VERIFICA_INCONFORMIDADE");
  l.ToleranciaTempoMin = q.Campo("TOLERANCIA_TPO_MIN").AsDouble();
  l.ToleranciaTempoMax = q.Campo("TOLERANCIA_TPO_MAX").AsDouble();
  l.ToleranciaDistMin = q.Campo("TOLERANCIA_DIST_MIN").AsDouble();
  l.ToleranciaDistMax = q.Campo("TOLERANCIA_DIST_MAX").AsDouble();
}
}  // namespace

void TProcessarSetores::Inicializar() {
  const int maxDias = host_.MaxDiasSetoresAntigos();
  TProcessar::Log().InicioProcedimento(
      fmt::sprintf("Inicializar - Verificar setores antigos em aberto [Últimos %d dias]", maxDias), false, true,
      stDebug);
  const TDateTime limite = maxDias > 0 ? std::floor(host_.Agora()) - maxDias : -1e6;
  int novos = 0;
  do {
    novos = 0;
    TotalExecutando = 999;
    TotalEspera = static_cast<int>(ListaSetores_.size());
    Conexao().Iniciar();
    Erro = "Procurando setores";
    auto& q = Q("qrySetoresRealizados", std::string("SELECT DISTINCT ") + kColunasSetor + kJuncoesSetor +
                                            "JOIN SETORES_COLETA SC ON SC.CODIGOSETORREALIZADO = SR.CODIGO AND "
                                            "SC.PROCESSADO = 'F' WHERE " +
                                            kCondicoesSetor +
                                            "ORDER BY SR.DATA_EXECUCAO, SR.CODIGOSETOR, SR.DATAHORA_INICIO, "
                                            "SR.CODIGO, R.CODIGO");
    q.SetDateTime("DATALIMITE", limite);
    q.Executar();
    // The batch is read first and started afterwards, so that no open cursor meets a rollback.
    std::vector<TLinhaSetor> linhas;
    int32_t ultimoSetor = -1;
    TDateTime ultimaData = 0;
    int aIniciar = 0;
    std::set<std::pair<int64_t, int32_t>> vistos;
    while (q.Proximo()) {
      TLinhaSetor l;
      LerLinha(q, l);
      const bool emMemoria =
          std::any_of(ListaSetores_.begin(), ListaSetores_.end(),
                      [&](const auto& s) {
                        return s->CodigoSetorRealizado == l.CodigoRealizado && s->CodigoRota == l.CodigoRota;
                      }) ||
          !vistos.insert({l.CodigoRealizado, l.CodigoRota}).second;
      // An excluded vehicle's run is never started: it does not count towards the batch, so a
      // batch of them does not end the load before the runs behind them.
      if (emMemoria || ListaIgnoraProcessamento->VeiculoIgnorado(l.NumeroSerie)) continue;
      // A batch ends only at a change of sector or date, so every route of one execution starts together.
      if (aIniciar > kLoteInicial && (l.CodigoSetor != ultimoSetor || l.DataExecucao != ultimaData)) break;
      ++aIniciar;
      ultimoSetor = l.CodigoSetor;
      ultimaData = l.DataExecucao;
      linhas.push_back(std::move(l));
    }
    q.Fechar();
    Registrar(stWarning,
              fmt::sprintf("Carregando %d setores encontrado em %d dias - %d já estão na lista",
                           static_cast<int>(linhas.size()), maxDias, static_cast<int>(ListaSetores_.size())));
    TotalExecutando = 0;
    TotalEspera = static_cast<int>(ListaSetores_.size() + linhas.size());
    for (auto& l : linhas) {
      if (Terminada()) break;
      ++TotalExecutando;
      IniciarSetor(l);
      ++novos;
      TotalEspera = std::max(0, TotalEspera - 1);
    }
    TotalEspera = 0;
    TotalExecutando = static_cast<int>(ListaSetores_.size());
    Erro = "Commit antes Processo";
    if (Conexao().Ativa()) Conexao().Commit();
    Registrar(stDebug,
              fmt::sprintf("Processando %d Setores - %d novos", static_cast<int>(ListaSetores_.size()), novos));
    try {
      for (size_t i = 0; i < ListaSetores_.size() && !Terminada();) {
        auto& sr = *ListaSetores_[i];
        Registrar(stWarning, fmt::sprintf("Posição %d de %d - %d processados", static_cast<int>(i),
                                          static_cast<int>(ListaSetores_.size()), static_cast<int>(i)));
        QuantidadesPacman(sr);
        if (sr.Ativo) CarregarPrevisao(sr);
        if (ProcessarSetor(i)) {
          EncerraSetorCumprimento(sr.CodigoSetorCumprimento, sr.CodigoSetorRealizado, true);
          sr.ListaColeta.clear();
          sr.ListaColetaProcessada.clear();
          RemoverDaMemoria(i);
        } else {
          ++i;
        }
        if (Conexao().Ativa()) Conexao().Commit();
      }
    } catch (...) {
      LimparHistoricos();
      throw;
    }
    LimparHistoricos();
    if (Conexao().Ativa()) Conexao().Commit();
  } while (novos >= kLoteInicial && !Terminada());
  const std::string total = fmt::format("Total de Setores em aberto: {}", ListaSetores_.size());
  Registrar(stWarning, total);
  LogPrincipal().Adicionar(total, false, {}, stWarning);
  TProcessar::Log().TerminoProcedimento(false, stDebug);
  setoresEmMemoria_ = ListaSetores_.size();
}

void TProcessarSetores::LocalizarSetor(int32_t codigoSetor, int32_t codigoVeiculo, const std::string& tipo,
                                       const std::string& controle, TDateTime dataHora) {
  Registrar(stDebug, fmt::sprintf("LocalizarSetor (qryVerificarSetor) - CodigoSetor(%d) CodigoVeiculo(%d) "
                                  "Controle(%s) Tipo Entrada(%s) DataHora(%s)",
                                  codigoSetor, codigoVeiculo, controle, tipo, DH(dataHora)));
  try {
    Erro = "Iniciar FConexao";
    Conexao().Iniciar();
    Erro = "Criar qryVerificarSetor";
    const std::string base = std::string("SELECT DISTINCT ") + kColunasSetor + kJuncoesSetor +
                             "WHERE SR.CODIGOVEICULO = :CODIGOVEICULO AND " + kCondicoesSetor;
    const int maxDias = host_.MaxDiasSetoresAntigos();
    const TDateTime limite = maxDias > 0 ? std::floor(host_.Agora()) - maxDias : -1e6;
    TComando* q;
    if (tipo == "M") {
      q = &Q("qryVerificarSetorM", base + "AND CAST(SR.CONTROLE AS VARCHAR(64)) = :CONTROLE");
      q->SetString("CONTROLE", controle);
    } else {
      q = &Q("qryVerificarSetorP", base +
                                       "AND ((SR.DATAHORA_INICIO <= :DATA_EXECUCAO AND SR.DATAHORA_FIM IS NULL) OR "
                                       "(:DATA_EXECUCAO BETWEEN SR.DATAHORA_INICIO AND SR.DATAHORA_FIM))");
      q->SetDateTime("DATA_EXECUCAO", dataHora);
    }
    q->SetInteger("CODIGOVEICULO", codigoVeiculo);
    q->SetDateTime("DATALIMITE", limite);
    q->Executar();
    std::vector<TLinhaSetor> linhas;
    while (q->Proximo()) {
      TLinhaSetor l;
      LerLinha(*q, l);
      l.CodigoVeiculo = codigoVeiculo;
      const bool emMemoria = std::any_of(ListaSetores_.begin(), ListaSetores_.end(), [&](const auto& s) {
        return s->CodigoSetorRealizado == l.CodigoRealizado && s->CodigoRota == l.CodigoRota;
      });
      if (!emMemoria) linhas.push_back(std::move(l));
    }
    q->Fechar();
    if (linhas.empty()) {
      Registrar(stDebug, "Não encontrou setor para o veiculo!");
    } else {
      Registrar(stDebug, fmt::sprintf("Foram encontrados %d setores", static_cast<int>(linhas.size())));
      const size_t inicio = ListaSetores_.size();
      for (auto& l : linhas) {
        if (Terminada()) break;
        Registrar(stDebug, fmt::sprintf("Iniciando Setor: [%d] %s", l.CodigoSetor, l.Descricao));
        IniciarSetor(l);
      }
      for (size_t i = inicio; i < ListaSetores_.size(); ++i) {
        auto& sr = *ListaSetores_[i];
        QuantidadesPacman(sr);
        CarregarPrevisao(sr);
      }
    }
    if (Conexao().Ativa()) Conexao().CommitRetaining();
  } catch (const std::exception& e) {
    ReverterTransacao(&Conexao());
    if (ErroDeConexao(e)) throw;
    ErroCritico(e, "TProcessarSetores.LocalizarSetor(" + Erro + ")");
  }
  setoresEmMemoria_ = ListaSetores_.size();
}

// ------------------------------------------------------------------------------------------------
// One fulfilled sector

void TProcessarSetores::IniciarSetor(const TLinhaSetor& l) {
  auto passo = [&](const std::string& t) { Erro = "IniciarSetor - " + t; };
  auto sr = std::make_unique<TSetorRealizado>();
  try {
    passo("Alimentar SetorRealizado");
    sr->Descricao = l.Descricao;
    sr->Apelido = l.Apelido;
    sr->CodigoSetor = l.CodigoSetor;
    sr->CodigoRota = l.CodigoRota;
    sr->CodigoSetorRealizado = l.CodigoRealizado;
    sr->CodigoVeiculo = l.CodigoVeiculo;
    sr->CodigoDispositivo = l.CodigoDispositivo;
    sr->DataExecucao = l.DataExecucao;
    sr->DataHoraSetorInicio = l.Inicio;
    sr->DataHoraUltimoHistoricoConhecido = l.Inicio;
    sr->DataHoraUltimoStatusValido = l.Inicio;
    sr->DataHoraSetorFim = l.FimNulo ? 0 : l.Fim;
    sr->Ativo = l.FimNulo;
    sr->VerificaInconformidade = l.VerificaInconformidade;
    sr->ToleranciaTempoMin = l.ToleranciaTempoMin - 1.0;
    sr->ToleranciaTempoMax = l.ToleranciaTempoMax - 1.0;
    sr->ToleranciaDistMin = l.ToleranciaDistMin;
    sr->ToleranciaDistMax = l.ToleranciaDistMax;
    sr->Placa = l.Placa;
    sr->IdentificadorVeiculo = l.IdentificadorVeiculo;
    sr->Controle = l.Controle;
    sr->ChaveEstrangeira = l.ChaveEstrangeira;
    sr->NumeroSerie = l.NumeroSerie;
    Registrar(stDebug, "IniciarSetor - " + fmt::sprintf("Iniciando setor(%s) DataExecucao(%s) Ativo(%s)", sr->Descricao,
                                                        plataforma::FormatarDataHora("dd/mm/yyyy", sr->DataExecucao),
                                                        sr->Ativo ? "True" : "False"));
    CriarSetorCumprimento(*sr);
    Registrar(stError,
              "IniciarSetor - " + fmt::sprintf("IniciarSetor(%d: %s) %sAtivo Rota(%d): Veículo(%d) SetorRealz(%d) "
                                               "SetorCumpr(%d) DtIni(%s) DtFim(%s)",
                                               sr->CodigoSetor, sr->Descricao, sr->Ativo ? "" : "In", sr->CodigoRota,
                                               sr->CodigoVeiculo, sr->CodigoSetorRealizado, sr->CodigoSetorCumprimento,
                                               DH(sr->DataHoraSetorInicio), DH(sr->DataHoraSetorFim)));
    passo("Abrir qrySetoresColeta");
    Conexao().Iniciar();
    auto& q = Q("qryTodasColetas",
                "SELECT CODIGO, DATAHORA_INICIO, DATAHORA_FIM, DATAHORA_HISTORICO, PROCESSADO FROM SETORES_COLETA "
                "WHERE CODIGOSETORREALIZADO = :CODIGOSETORREALIZADO ORDER BY CODIGO");
    q.SetInt64("CODIGOSETORREALIZADO", sr->CodigoSetorRealizado);
    q.Executar();
    passo("Adicionar SetorColeta");
    bool algum = false;
    TDateTime ultimoHistorico = 0;
    while (q.Proximo()) {
      TSetorColeta c;
      c.Codigo = q.Campo("CODIGO").AsInt64();
      c.DataInicio = q.Campo("DATAHORA_INICIO").AsDateTime();
      c.DataFim = q.Campo("DATAHORA_FIM").AsDateTime();
      c.DataHistorico = q.Campo("DATAHORA_HISTORICO").AsDateTime();
      const bool processado = Flag(q, "PROCESSADO");
      if (!algum) sr->InicioColetas = c.DataInicio;
      algum = true;
      if (!sr->Ativo && c.DataFim > sr->FimColetas) sr->FimColetas = c.DataFim;
      if (processado && !q.Campo("DATAHORA_HISTORICO").IsNull()) sr->DataHoraUltimoHistoricoConhecido = c.DataHistorico;
      ultimoHistorico = c.DataHistorico;
      (processado ? sr->ListaColetaProcessada : sr->ListaColeta).push_back(c);
    }
    if (!algum) {
      Registrar(stError, "IniciarSetor - Não encontrou coletas --> Agendando proxima tentativa");
      AgendarTentativasCarregarColetas(sr->CodigoSetorRealizado);
    } else {
      if (ultimoHistorico > sr->DataHoraUltimoHistoricoConhecido && ultimoHistorico < sr->DataHoraSetorFim)
        sr->DataHoraUltimoHistoricoConhecido = ultimoHistorico;
      Registrar(stError, "IniciarSetor - " + fmt::sprintf("Coletas em memória(%s). Abertas (%d) e Processadas (%d) - "
                                                          "UltimoHistorico (%s)",
                                                          "T", static_cast<int>(sr->ListaColeta.size()),
                                                          static_cast<int>(sr->ListaColetaProcessada.size()),
                                                          DH(sr->DataHoraUltimoHistoricoConhecido)));
    }
    ListaSetores_.push_back(std::move(sr));
    setoresEmMemoria_ = ListaSetores_.size();
  } catch (const std::exception& e) {
    ReverterTransacao(&Conexao());
    if (ErroDeConexao(e)) throw;
    ErroCritico(e, "TPrcessarSetores.IniciarSetor(" + Erro + ")");
  }
}

bool TProcessarSetores::VerificarSetorCumprimento(TSetorRealizado& sr) {
  if (sr.CodigoSetorCumprimento != 0) return sr.CodigoSetorCumprimento > 0;
  Erro = "Criar qrySetorCumprimentoOperacao";
  auto& qo = Q("qrySetorCumprimentoOperacao",
               "SELECT FIRST 1 O.VISITAS_DISTINTAS FROM SETORES_CUMPRIMENTO SC "
               "JOIN SETORES_REALIZADOS SR ON SR.CODIGOSETOR = SC.CODIGOSETOR AND SR.DATA_EXECUCAO = "
               "SC.DATA_CUMPRIMENTO "
               "JOIN GRUPOSCONTROLE_VEICULOS GCV ON GCV.CODIGOVEICULO = SR.CODIGOVEICULO "
               "JOIN OPERACOES_TECNOLOGIA OT ON OT.CODIGO = GCV.CODIGOOPERACOES "
               "JOIN OPERACOES O ON O.CODIGO = OT.CODIGOOPERACOES AND O.APAGADO = 'F' "
               "WHERE SC.CODIGOSETOR = :CODIGOSETOR AND SC.CODIGOROTA = :CODIGOROTA AND SC.DATA_CUMPRIMENTO = "
               ":DATA_CUMPRIMENTO");
  qo.SetInteger("CODIGOSETOR", sr.CodigoSetor);
  qo.SetInteger("CODIGOROTA", sr.CodigoRota);
  qo.SetDateTime("DATA_CUMPRIMENTO", sr.DataExecucao);
  qo.Executar();
  std::string visitas = "F";
  if (qo.Proximo()) {
    visitas = qo.Campo("VISITAS_DISTINTAS").AsString();
    if (visitas.empty()) visitas = "F";
  }
  qo.Fechar();
  Erro = "Criar qrySetoresCumprimento";
  auto& q = Q("qrySetorCumprimento",
              "SELECT MAX(CODIGO) AS CODIGO FROM SETORES_CUMPRIMENTO WHERE CODIGOSETOR = :CODIGOSETOR AND "
              "DATA_CUMPRIMENTO = :DATA_CUMPRIMENTO AND CODIGOROTA = :CODIGOROTA AND (:VISITAS_DISTINTAS = 'F' OR "
              "ENCERRADO = 'F')");
  q.SetInteger("CODIGOSETOR", sr.CodigoSetor);
  q.SetInteger("CODIGOROTA", sr.CodigoRota);
  q.SetDateTime("DATA_CUMPRIMENTO", sr.DataExecucao);
  q.SetString("VISITAS_DISTINTAS", visitas);
  q.Executar();
  int32_t codigo = q.Proximo() ? q.Campo("CODIGO").AsInteger() : 0;
  q.Fechar();
  Erro = "Verificar CodigoSetorCumprimento";
  if (codigo > 0) {
    sr.CodigoSetorCumprimento = codigo;
    Registrar(stDebug, fmt::sprintf("SincronizarRealizadoCumprimento(%d, %d)", sr.CodigoSetorRealizado, codigo));
    Conexao().Iniciar();
    Erro = fmt::sprintf("Executar cmdAtualizarSetorCumprimentoRealizado Cod=%d;SetCump=%d", sr.CodigoSetorRealizado,
                        codigo);
    auto& c = Q("cmdAtualizarSetorCumprimentoRealizado",
                "UPDATE SETORES_REALIZADOS SET CODIGO_SETORES_CUMPRIMENTO = :CUMPRIMENTO WHERE CODIGO = :CODIGO");
    c.SetInteger("CUMPRIMENTO", codigo);
    c.SetInt64("CODIGO", sr.CodigoSetorRealizado);
    c.Executar();
    Conexao().CommitRetaining();
  }
  return sr.CodigoSetorCumprimento > 0;
}

void TProcessarSetores::CriarSetorCumprimento(TSetorRealizado& sr) {
  TProcessar::Log().InicioProcedimento(fmt::sprintf("CriarSetorCumprimento(%d)", sr.CodigoSetorRealizado), false, true,
                                       stDebug);
  try {
    Conexao().Iniciar();
    if (VerificarSetorCumprimento(sr)) {
      Registrar(stDebug, fmt::sprintf("CriarSetorCumprimento(%d).Achou (%d)", sr.CodigoSetorRealizado,
                                      sr.CodigoSetorCumprimento));
      EncerraSetorCumprimento(sr.CodigoSetorCumprimento, -1, false);
    } else {
      Registrar(stDebug, fmt::sprintf("CriarSetorCumprimento(%d).CriarNovo", sr.CodigoSetorRealizado));
      Erro = "cmdInserirSetorCumprimento";
      auto& ins = Q("cmdInserirSetorCumprimento",
                    "INSERT INTO SETORES_CUMPRIMENTO (CODIGOSETOR, CODIGOROTA, DATA_CUMPRIMENTO, DIA_SEMANA, ATIVO) "
                    "VALUES (:CODIGOSETOR, :CODIGOROTA, :DATA_CUMPRIMENTO, :DIA_SEMANA, :ATIVO)");
      ins.SetInteger("CODIGOSETOR", sr.CodigoSetor);
      ins.SetInteger("CODIGOROTA", sr.CodigoRota);
      ins.SetDateTime("DATA_CUMPRIMENTO", sr.DataExecucao);
      ins.SetInteger("DIA_SEMANA", plataforma::DiaDaSemana(sr.DataExecucao));
      ins.SetString("ATIVO", TF(sr.Ativo));
      ins.Executar();
      Conexao().CommitRetaining();
      Conexao().Iniciar();
      VerificarSetorCumprimento(sr);
      Registrar(stDebug, fmt::sprintf("CriarSetorCumprimento(%d).Criou (%d)", sr.CodigoSetorRealizado,
                                      sr.CodigoSetorCumprimento));
      auto& q = Q("qrySetorCumprimentoPacman",
                  "SELECT CODIGO AS CODIGOPACMAN, SEQUENCIA AS ORDEM_ESPERADO, LATITUDE, LONGITUDE FROM "
                  "SETORES_ROTAS_PACMAN WHERE CODIGOROTA = :CODIGOROTA AND TIPO = 'DS' AND ATIVO = 'T' "
                  "ORDER BY SEQUENCIA");
      q.SetInteger("CODIGOROTA", sr.CodigoRota);
      q.Executar();
      struct P {
        int32_t c, o, la, lo;
      };
      std::vector<P> pontos;
      while (q.Proximo())
        pontos.push_back({q.Campo("CODIGOPACMAN").AsInteger(), q.Campo("ORDEM_ESPERADO").AsInteger(),
                          q.Campo("LATITUDE").AsInteger(), q.Campo("LONGITUDE").AsInteger()});
      Registrar(stDebug, fmt::sprintf("CriarSetorCumprimento(%d).Encontrado %d pacmans na rota %d)",
                                      sr.CodigoSetorRealizado, static_cast<int>(pontos.size()), sr.CodigoRota));
      // The burn flags are written 'F' here: a NULL would never match the burn's filters.
      auto& c = Q("cmdInserirSetorCumprimentoPacman",
                  "INSERT INTO SETORES_CUMPRIMENTO_PACMAN (CODIGOCUMPRIMENTO, CODIGOPACMAN, LATITUDE, LONGITUDE, "
                  "ORDEM_ESPERADO, CUMPRIDO, PROCESSADO) VALUES (:CODIGOCUMPRIMENTO, :CODIGOPACMAN, :LATITUDE, "
                  ":LONGITUDE, :ORDEM_ESPERADO, 'F', 'F')");
      for (auto& p : pontos) {
        Erro = fmt::sprintf("Salvando pontos pacman [%d, %d]", sr.CodigoSetorCumprimento, p.c);
        c.LimparParametros();
        c.SetInteger("CODIGOCUMPRIMENTO", sr.CodigoSetorCumprimento);
        c.SetInteger("CODIGOPACMAN", p.c);
        c.SetInteger("LATITUDE", p.la);
        c.SetInteger("LONGITUDE", p.lo);
        c.SetInteger("ORDEM_ESPERADO", p.o);
        c.Executar();
      }
      Registrar(stWarning, fmt::sprintf("CriarSetorCumprimento: Veículo(%d) SetorRealz(%d) - Gerou SetorCumpr(%d) "
                                        "com %d Pacmans",
                                        sr.CodigoVeiculo, sr.CodigoSetorRealizado, sr.CodigoSetorCumprimento,
                                        static_cast<int>(pontos.size())));
    }
    Conexao().CommitRetaining();
  } catch (const std::exception& e) {
    ReverterTransacao(&Conexao());
    if (ErroDeConexao(e)) throw;
    ErroCritico(e, fmt::sprintf("ProcessarSetores.CriarSetorCumprimento(%d.%s)", sr.CodigoSetorRealizado, Erro));
  }
  TProcessar::Log().TerminoProcedimento(false, stDebug);
}

void TProcessarSetores::EncerraSetorCumprimento(int32_t k, int64_t r, bool fechar) {
  bool processado = true;
  if (fechar) {
    // Closed only when no other fulfilled sector in memory still shares the compliance.
    for (auto& s : ListaSetores_) {
      if (s->CodigoSetorCumprimento != k) continue;
      processado = s->CodigoSetorRealizado == r;
      if (!processado) break;
    }
  }
  Registrar(stWarning, fmt::sprintf("EncerraSetorCumprimento(%d, %s) - %sProcessado", k,
                                    fechar ? "FecharSetor" : "Reabrir", processado ? "" : "NÃO "));
  if (!processado) return;
  Conexao().Iniciar();
  auto& c =
      Q("cmdUpdateSetorCumprimento", "UPDATE SETORES_CUMPRIMENTO SET ENCERRADO = :ENCERRADO WHERE CODIGO = :CODIGO");
  c.SetString("ENCERRADO", TF(fechar));
  c.SetInteger("CODIGO", k);
  c.Executar();
}

void TProcessarSetores::AgendarTentativasCarregarColetas(int64_t codigo) {
  const std::string chave = fmt::sprintf("%9d", codigo);
  if (!fTentativasCarregarColetas.count(chave)) fTentativasCarregarColetas.emplace(chave, TAguardoColeta());
}

bool TProcessarSetores::RemoverTentativaCarregarColetas(int64_t codigo, bool forcar) {
  auto it = fTentativasCarregarColetas.find(fmt::sprintf("%9d", codigo));
  if (it == fTentativasCarregarColetas.end()) return false;
  if (!forcar && it->second.TentativasExecutadas() != 2) return false;
  fTentativasCarregarColetas.erase(it);
  return true;
}

TAguardoColeta* TProcessarSetores::EncontrouAgenda(int64_t codigo) {
  auto it = fTentativasCarregarColetas.find(fmt::sprintf("%9d", codigo));
  return it == fTentativasCarregarColetas.end() ? nullptr : &it->second;
}

bool TProcessarSetores::AdicionarColeta(TSetorRealizado& sr, bool agendar) {
  Erro = "TProcessarSetores.AdicionarColeta.Criar qryLocalizarColeta";
  Conexao().Iniciar();
  auto& q = Q("qryLocalizarColeta",
              "SELECT CODIGO, DATAHORA_INICIO, DATAHORA_FIM, DATAHORA_HISTORICO FROM SETORES_COLETA WHERE "
              "CODIGOSETORREALIZADO = :CODIGOSETORREALIZADO AND PROCESSADO = 'F' ORDER BY DATAHORA_INICIO");
  q.SetInt64("CODIGOSETORREALIZADO", sr.CodigoSetorRealizado);
  q.Executar();
  bool adicionou = false, linhas = false;
  while (q.Proximo()) {
    linhas = true;
    TSetorColeta c;
    c.Codigo = q.Campo("CODIGO").AsInt64();
    c.DataInicio = q.Campo("DATAHORA_INICIO").AsDateTime();
    c.DataFim = q.Campo("DATAHORA_FIM").AsDateTime();
    c.DataHistorico = q.Campo("DATAHORA_HISTORICO").AsDateTime();
    if (std::any_of(sr.ListaColeta.begin(), sr.ListaColeta.end(), [&](auto& x) { return x.Codigo == c.Codigo; }))
      continue;
    sr.ListaColeta.push_back(c);
    if (sr.InicioColetas == 0) sr.InicioColetas = c.DataInicio;
    adicionou = true;
    Registrar(stDebug, fmt::sprintf("Iniciando Coleta(%d) Cumpr(%d) Veículo(%d) Início (%s) Fim (%s)", c.Codigo,
                                    sr.CodigoSetorCumprimento, sr.CodigoVeiculo, DH(c.DataInicio), DH(c.DataFim)));
  }
  if (!linhas) {
    if (agendar) {
      Registrar(stDebug, "Não encontrou coletas (T) --> Agendando proxima tentativa");
      AgendarTentativasCarregarColetas(sr.CodigoSetorRealizado);
    } else {
      RemoverTentativaCarregarColetas(sr.CodigoSetorRealizado, false);
    }
  } else {
    RemoverTentativaCarregarColetas(sr.CodigoSetorRealizado, true);
  }
  return adicionou;
}

void TProcessarSetores::NovoPeriodicoFake(TSetorRealizado& sr) {
  {
    std::lock_guard g(scPeriodico);
    const bool existe = std::any_of(ListaPeriodicoRecebido.begin(), ListaPeriodicoRecebido.end(),
                                    [&](auto& p) { return p->CodigoVeiculo == sr.CodigoVeiculo; });
    if (!existe) {
      auto p = std::make_unique<TPontoPeriodico>();
      p->CodigoVeiculo = sr.CodigoVeiculo;
      p->DataHora = sr.DataHoraUltimoHistoricoConhecido;
      p->Identificador = sr.IdentificadorVeiculo;
      p->NumeroSerie = sr.NumeroSerie;
      ListaPeriodicoRecebido.push_back(std::move(p));
    }
    FDebugPeriodicos.TotalEspera = static_cast<int>(ListaPeriodicoRecebido.size());
  }
  ProcessarSetores();
}

bool TProcessarSetores::ProcessarSetor(size_t indice) {
  auto& sr = *ListaSetores_[indice];
  bool fim = false;
  Erro = fmt::sprintf(
      "ProcessarSetor(%d: %s) [%s] [%sAtivo] Rota [%d] SetorRealz(%d) SetorCumpr(%d) do veículo [%d] "
      "dispositivo [%d] » %d Coletas",
      sr.CodigoSetor, sr.Descricao, plataforma::FormatarDataHora("dd/mm/yy", sr.DataExecucao), sr.Ativo ? "" : "In",
      sr.CodigoRota, sr.CodigoSetorRealizado, sr.CodigoSetorCumprimento, sr.CodigoVeiculo, sr.CodigoDispositivo,
      static_cast<int>(sr.ListaColeta.size()));
  TProcessar::Log().InicioProcedimento(Erro, false, true, stWarning);
  try {
    Erro = "Verificar Coletas a Processar";
    TAguardoColeta* agenda = EncontrouAgenda(sr.CodigoSetorRealizado);
    if (agenda) {
      Erro = "Comparar";
      Registrar(stDebug,
                fmt::sprintf("Nova tentativa de carregar coletas do setor realizado %d", sr.CodigoSetorRealizado));
      if (agenda->LiberarTentativa()) {
        Erro = "AdicionarColeta";
        if (AdicionarColeta(sr, false))
          agenda = nullptr;
        else
          agenda = EncontrouAgenda(sr.CodigoSetorRealizado);
      } else if (RemoverTentativaCarregarColetas(sr.CodigoSetorRealizado, false)) {
        agenda = nullptr;
      }
    }
    Erro = "IdentificarUltimoPontoValido";
    if (agenda) {
      Registrar(stWarning, "Sem processar por possuir agenda de carga de Coleta");
    } else {
      AtualizarListaHistorico(sr);
      Registrar(stWarning, fmt::sprintf("Informações datas do Setor: Inicio [%s] UltimoHistoricoConhecido [%s] "
                                        "UltimoStatusValido [%s] Fim [%s]",
                                        DH(sr.DataHoraSetorInicio), DH(sr.DataHoraUltimoHistoricoConhecido),
                                        DH(sr.DataHoraUltimoStatusValido), DH(sr.DataHoraSetorFim)));
      Erro = "Verificar se possui Coletas";
      if (sr.ListaColeta.empty()) {
        Registrar(stDebug, "Lista de coleta está vazia!");
      } else {
        Erro = "Tratando SetorRealizado com ListaColeta > 0";
        while (!Terminada() && !sr.ListaColeta.empty()) {
          if (!VerificarPacman(sr, sr.ListaColeta.front())) break;
          const int64_t codigo = sr.ListaColeta.front().Codigo;
          Registrar(stWarning, fmt::sprintf(" * * * Marcando Coleta PROCESSADO CodigoColeta(%d)", codigo));
          try {
            Conexao().Iniciar();
            Erro = "Executar cmdUpdateSetorColeta";
            auto& c = Q("cmdUpdateSetorColeta", "UPDATE SETORES_COLETA SET PROCESSADO = 'T' WHERE CODIGO = :CODIGO");
            c.SetInt64("CODIGO", codigo);
            c.Executar();
            Erro = "Commita";
            Conexao().CommitRetaining();
          } catch (...) {
            // The period leaves memory either way; it is read again as open at the next start.
            sr.ListaColetaProcessada.push_back(sr.ListaColeta.front());
            sr.ListaColeta.erase(sr.ListaColeta.begin());
            throw;
          }
          Erro = "Excluir setor coleta";
          sr.ListaColetaProcessada.push_back(sr.ListaColeta.front());
          sr.ListaColeta.erase(sr.ListaColeta.begin());
        }
        if (auto* h = host_.Historico(); h && h->RealizarNovaBaixa(sr) && !sr.ListaColeta.empty()) {
          Registrar(stWarning,
                    fmt::sprintf("* * ADICIONANDO NovoPeriodicoFake [%s]", DH(sr.DataHoraUltimoHistoricoConhecido)));
          Erro += "NovoPeriodicoFake";
          NovoPeriodicoFake(sr);
        }
      }
    }
    Erro = "Verificar Parciais Executadas";
    if (sr.Ativo && !sr.ParciaisExecutadas.FECHADA[3]) {
      Erro = "VerificarPrevisao";
      VerificarPrevisao(sr);
    }
    Erro = "Verificar Se Setor foi Finalizado";
    fim = sr.ListaColeta.empty() && !sr.Ativo;
    Registrar(fim ? stError : stDebug,
              fmt::sprintf("ProcessarSetor(%s) CodigoRealizado(%d) CodigoCumprimento(%d) CodigoVeiculo(%d) "
                           "CodigoDispositivo(%d) Result => [TotalColeta(%d) = 0] and [Ativo(%s) = F] => %s",
                           sr.Descricao, sr.CodigoSetorRealizado, sr.CodigoSetorCumprimento, sr.CodigoVeiculo,
                           sr.CodigoDispositivo, static_cast<int>(sr.ListaColeta.size()), TF(sr.Ativo), TF(fim)));
  } catch (const std::exception& e) {
    // This sector's pass ends here; the thread and the other sectors go on, and the sector is
    // tried again on its vehicle's next position.
    ReverterTransacao(&Conexao());
    TProcessar::Log().TerminoProcedimento(false, stWarning);
    if (ErroDeConexao(e)) throw;
    ErroCritico(e, "TProcessarSetores.ProcessarSetor(" + Erro + ")");
    return false;
  }
  TProcessar::Log().TerminoProcedimento(false, stWarning);
  return fim;
}

// ------------------------------------------------------------------------------------------------
// History (the plugged source, or the vehicle's history table read directly)

void TProcessarSetores::AtualizarListaHistorico(TSetorRealizado& sr) {
  if (auto* h = host_.Historico()) return h->AtualizarListaHistorico(sr);
  // Without the notifier the newest history point of the sector's span is both the last known
  // history and the last valid status.
  auto& q = Q("qryUltimoHistoricoSetor",
              "SELECT MAX(DATAHORA) AS DATAHORA FROM RASTREAMENTO_HISTORICO WHERE CODIGOVEICULO = :CODIGOVEICULO AND "
              "DATAHORA >= :INICIO AND DATAHORA <= :FIM");
  q.SetInteger("CODIGOVEICULO", sr.CodigoVeiculo);
  q.SetDateTime("INICIO", sr.DataHoraSetorInicio);
  q.SetDateTime("FIM", sr.DataHoraSetorFim > 0 ? sr.DataHoraSetorFim : 1e6);
  Conexao().Iniciar();
  q.Executar();
  const TDateTime ultimo = q.Proximo() ? q.Campo("DATAHORA").AsDateTime() : 0;
  q.Fechar();
  if (ultimo > sr.DataHoraUltimoHistoricoConhecido) sr.DataHoraUltimoHistoricoConhecido = ultimo;
  if (ultimo > sr.DataHoraUltimoStatusValido) sr.DataHoraUltimoStatusValido = ultimo;
}

TDateTime TProcessarSetores::UltimoHistoricoConhecidoBase(TSetorRealizado& sr) {
  if (auto* h = host_.Historico()) return h->UltimoHistoricoConhecidoBase(sr);
  auto& q = Q("qryUltimoHistoricoBase",
              "SELECT MAX(DATAHORA) AS DATAHORA FROM RASTREAMENTO_HISTORICO WHERE CODIGOVEICULO = :CODIGOVEICULO");
  q.SetInteger("CODIGOVEICULO", sr.CodigoVeiculo);
  Conexao().Iniciar();
  q.Executar();
  const TDateTime ultimo = q.Proximo() ? q.Campo("DATAHORA").AsDateTime() : 0;
  q.Fechar();
  return std::max(ultimo, sr.DataHoraUltimoHistoricoConhecido);
}

std::vector<TPontoHistorico> TProcessarSetores::BuscarHistoricoVeiculo(TSetorRealizado& sr, TDateTime a, TDateTime b) {
  if (auto* h = host_.Historico()) return h->BuscarHistoricoVeiculo(sr, a, b);
  auto& q = Q("qryHistoricoVeiculo",
              "SELECT CODIGO, DATAHORA, DATAHORA_GMT, LATITUDE, LONGITUDE, TRENA, EM_COLETA FROM "
              "RASTREAMENTO_HISTORICO WHERE CODIGOVEICULO = :CODIGOVEICULO AND DATAHORA BETWEEN :INICIO AND :FIM "
              "ORDER BY DATAHORA_GMT, CODIGO");
  q.SetInteger("CODIGOVEICULO", sr.CodigoVeiculo);
  q.SetDateTime("INICIO", a);
  q.SetDateTime("FIM", b);
  Conexao().Iniciar();
  q.Executar();
  std::vector<TPontoHistorico> pontos;
  while (q.Proximo()) {
    TPontoHistorico p;
    p.Codigo = q.Campo("CODIGO").AsInt64();
    p.DataHora = q.Campo("DATAHORA").AsDateTime();
    p.DataHoraGMT = q.Campo("DATAHORA_GMT").IsNull() ? p.DataHora : q.Campo("DATAHORA_GMT").AsDateTime();
    p.Latitude = q.Campo("LATITUDE").AsInteger();
    p.Longitude = q.Campo("LONGITUDE").AsInteger();
    p.Trena = q.Campo("TRENA").IsNull() ? -1 : q.Campo("TRENA").AsInteger();
    p.EmColeta = q.Campo("EM_COLETA").AsString() == "T" ? "T" : "F";
    pontos.push_back(std::move(p));
  }
  // The vehicle went on past the window: the window closes at its end, on the last point in it.
  if (!pontos.empty() && pontos.back().DataHora < b && UltimoHistoricoConhecidoBase(sr) > b) {
    TPontoHistorico fimJanela = pontos.back();
    fimJanela.DataHoraGMT += b - fimJanela.DataHora;
    fimJanela.DataHora = b;
    pontos.push_back(fimJanela);
  }
  return pontos;
}

void TProcessarSetores::LimparHistoricos() {
  if (auto* h = host_.Historico()) h->LimparHistoricos();
}

// ------------------------------------------------------------------------------------------------
// The burn

bool TProcessarSetores::VerificarPacman(TSetorRealizado& sr, TSetorColeta& p) {
  const double delta = host_.DeltaFimColeta() * kSegundo;
  TDateTime u = 0;
  bool r = false;
  const TDateTime uh = sr.DataHoraUltimoHistoricoConhecido, us = sr.DataHoraUltimoStatusValido,
                  sf = sr.DataHoraSetorFim, i = p.DataInicio;
  TProcessar::Log().InicioProcedimento(
      fmt::sprintf("VerificarPacman Coleta[[%d] Ini(%s) Hist(%s) Fim(%s) DeltaFimColeta(%d) | [UltStatus(%s) "
                   "UltHist(%s)]",
                   p.Codigo, DH(i), DH(p.DataHistorico), DH(p.DataFim), host_.DeltaFimColeta(), DH(us), DH(uh)),
      false, true, stWarning);
  auto salvar = [&] {
    Registrar(stDebug,
              fmt::sprintf("AtualizandoDataHistorico da Coleta de (%s) para (%s)", DH(p.DataHistorico), DH(u)));
    Erro = "AtualizarDataHistorico";
    p.DataHistorico = u;
    Conexao().Iniciar();
    auto& c = Q("cmdAtualizarDataHistorico",
                "UPDATE SETORES_COLETA SET DATAHORA_HISTORICO = :DATAHORA_HISTORICO WHERE CODIGO = :CODIGO");
    c.SetDateTime("DATAHORA_HISTORICO", u);
    c.SetInt64("CODIGO", p.Codigo);
    c.Executar();
    Erro = "Commit";
    Conexao().CommitRetaining();
  };
  auto queimar = [&](TDateTime a, TDateTime b) {
    Erro = fmt::sprintf("QueimarPacman(DataInicio[%s], DataFim[%s], DataUltimo[%s])", DH(a), DH(b), DH(u));
    const bool q = QueimarPacman(sr, u, a, b);
    const bool pendente = b > u;
    Registrar(stWarning, fmt::sprintf("QueimarPacman[%s] AND NOT [Possui Queima Pendente[(%s) < (%s) = %s] => "
                                      "Finalizar [%s]",
                                      TF(q), DH(u), DH(b), TF(pendente), TF(q && !pendente)));
    return std::pair{q, pendente};
  };
  try {
    if (uh >= i) {
      TDateTime e = p.DataFim;
      if (sf != 0 && us == sf && e == 0) {
        e = sf - kSegundo;
        if (sr.ListaColeta.size() > 1) e = std::min(e + delta, sr.ListaColeta[1].DataInicio - kSegundo);
        p.DataFim = e;
        Registrar(stWarning, fmt::sprintf("Coleta aberta alterado FIM para [%s] por identificar fim de Setor", DH(e)));
      }
      // Each burn and each history mark starts the transaction it needs.
      Erro = "Verificando Ultimo Historico";
      u = us >= uh ? us : 0;
      if (u == 0) {
        TProcessar::Log().TerminoProcedimento(false, stWarning);
        return false;
      }
      Registrar(stDebug, fmt::sprintf("PROCESSAR CodigoVeiculo(%d) CodigoDispositivo(%d) DataUltimo(%s) StReal(%d) "
                                      "StCump(%d)",
                                      sr.CodigoVeiculo, sr.CodigoDispositivo, DH(u), sr.CodigoSetorRealizado,
                                      sr.CodigoSetorCumprimento));
      const TDateTime e2 = e + delta, h = p.DataHistorico;
      bool logVerificar = true;
      if (e > 0) {
        if (h > 0) {
          if (e2 >= u && u > h) {
            Registrar(stWarning, "Coleta Finalizada");
            Registrar(stWarning, "Data Historico Veiculo maior que histórico coleta");
            if (queimar(h, u).first) salvar();
          } else if (e2 >= u) {
            Registrar(stWarning, "Coleta Finalizada");
            r = e2 == h;
          } else {
            Registrar(stWarning, "Coleta Finalizada");
            Registrar(stWarning, "Data Historico Veiculo maior que fim da coleta");
            auto [q, pendente] = queimar(h, e2);
            if (q && !pendente) salvar();
            r = q && !pendente;
            logVerificar = false;
          }
        } else if (e2 < u) {
          Registrar(stWarning, "Data Historico Veiculo maior que fim da coleta");
          auto [q, pendente] = queimar(i, e2);
          if (q && !pendente) salvar();
          r = q && !pendente;
          logVerificar = false;
        } else if (u > i) {
          Registrar(stWarning, "Data Historico Veiculo maior que Inicio da coleta");
          if (queimar(i, u).first) salvar();
        }
      } else if (h > 0) {
        if (u > h) {
          Registrar(stWarning, "Historico Veiculo maior que Historico Coleta");
          if (queimar(h, u).first) salvar();
        }
      } else if (u > i) {
        Registrar(stWarning, "Histórico Veiculo maior que inicio coleta");
        if (queimar(i, u).first) salvar();
      } else {
        Registrar(stWarning, "Histórico Veiculo menor que inicio da coleta");
      }
      if (logVerificar) Registrar(stDebug, std::string("VerificarPacman = ") + (r ? "true" : "false"));
    } else {
      const TDateTime e = p.DataFim, e2 = e + delta;
      std::string texto;
      if (e > 0 && e2 <= us) {
        u = UltimoHistoricoConhecidoBase(sr);
        r = e2 < u;
        texto = r ? fmt::sprintf(
                        "Finalizado por não possuir histórico [%s] até início coleta [%s] e já existe "
                        "histórico [%s] e Status [%s] posterior ao fim coleta [%s]",
                        DH(uh), DH(i), DH(u), DH(us), DH(e2))
                  : fmt::sprintf(
                        "Aguardando Histórico [%s] anterior ao início da coleta [%s] e não possuir "
                        "histórico [%s] até o fim da coleta ou posterior [%s] => Result := False",
                        DH(uh), DH(i), DH(u), DH(e2));
      } else {
        if (e != 0 && sf != 0) {
          u = UltimoHistoricoConhecidoBase(sr);
          r = e2 < u && e2 > sf;
        }
        const std::string t =
            r ? fmt::sprintf("Fechado por Fim da Coleta ser posterior ao Fim do Setor [%s] - ", DH(sf))
              : std::string("Aguardando");
        texto = fmt::sprintf(
            "%s Histórico [%s] Anterior ao Início da Coleta [%s] E  Fim Coleta [%s] = 0 OU "
            "DataHoraUltimoStatusValido [%s] inferior ao fim da coleta",
            t, DH(uh), DH(i), DH(e2), DH(us));
      }
      Registrar(stWarning, texto);
      if (r) {
        u = e2;
        salvar();
      }
    }
  } catch (const std::exception& ex) {
    ReverterTransacao(&Conexao());
    TProcessar::Log().TerminoProcedimento(false, stWarning);
    if (ErroDeConexao(ex)) throw;
    LogPrincipal().AdicionarErroCritico(&ex, "TProcessarSetores.VerificarPacman(" + Erro + ")", false);
    TProcessar::Log().AdicionarErroCritico(
        &ex, "TProcessarSetores.VerificarPacman(" + Erro + ") = " + (r ? "true" : "false"), false);
    return r;
  }
  TProcessar::Log().TerminoProcedimento(false, stWarning);
  return r;
}

std::vector<TLinhaPacman> TProcessarSetores::CarregarPacman(int32_t codigoCumprimento) {
  Conexao().Iniciar();
  auto& q = Q("qryPacman",
              "SELECT SCP.CODIGOPACMAN AS CODIGO, SCP.DATAHORA, P.RAIO, P.LATITUDE, P.LONGITUDE, "
              "SCP.CUMPRIDO AS CUMP_REAL, T.DISTANCIA, P.SEQUENCIA AS SEQ_ROTA, SCP.PROCESSADO, P.RUA, P.ATIVO "
              "FROM SETORES_CUMPRIMENTO_PACMAN SCP JOIN SETORES_ROTAS_PACMAN P ON P.CODIGO = SCP.CODIGOPACMAN "
              "LEFT JOIN SETORES_ROTAS_TRECHOS T ON T.CODIGO = P.CODIGOTRECHO "
              "WHERE SCP.CODIGOCUMPRIMENTO = :CODIGOCUMPRIMENTO AND P.TIPO = 'DS' ORDER BY P.SEQUENCIA, P.CODIGO");
  q.SetInteger("CODIGOCUMPRIMENTO", codigoCumprimento);
  q.Executar();
  std::vector<TLinhaPacman> t;
  int32_t seq = 0;
  while (q.Proximo()) {
    TLinhaPacman l;
    l.CODIGO = q.Campo("CODIGO").AsInteger();
    l.DATAHORA = q.Campo("DATAHORA").AsDateTime();
    l.RAIO = q.Campo("RAIO").AsInteger();
    l.LATITUDE = q.Campo("LATITUDE").AsInteger();
    l.LONGITUDE = q.Campo("LONGITUDE").AsInteger();
    l.CUMP_REAL = Flag(q, "CUMP_REAL");
    l.DISTANCIA = q.Campo("DISTANCIA").AsInteger();
    l.SEQ_ROTA = q.Campo("SEQ_ROTA").AsInteger();
    l.PROCESSADO = Flag(q, "PROCESSADO");
    l.RUA = q.Campo("RUA").AsString();
    l.ATIVO = q.Campo("ATIVO").IsNull() || Flag(q, "ATIVO");
    if (l.ATIVO) l.SEQUENCIA = ++seq;
    t.push_back(std::move(l));
  }
  return t;
}

bool TProcessarSetores::QueimarPacman(TSetorRealizado& sr, TDateTime& u, TDateTime a, TDateTime b) {
  TProcessar::Log().InicioProcedimento(fmt::sprintf("QueimarPacman CodigoCumprimento(%d) DataInicio(%s) DataFim(%s) "
                                                    "DataUltimo(%s)",
                                                    sr.CodigoSetorCumprimento, DH(a), DH(b), DH(u)),
                                       false, true, stDebug);
  bool r = false;
  try {
    if (a == 0) {
      Registrar(stDebug, "Erro: DataInicio = 0");
      if (sr.InicioColetas > 0) Registrar(stDebug, "Alterando DataInicio para " + DH(sr.InicioColetas));
    } else {
      Erro = "StartTransaction";
      Conexao().Iniciar();
      Erro = fmt::sprintf("Buscar Histórico Periodo: De[%s] a [%s]", DH(a), DH(b));
      const auto pontos = BuscarHistoricoVeiculo(sr, a, b);
      Erro = "Processar Histórico";
      if (pontos.empty()) {
        r = u >= b && UltimoHistoricoConhecidoBase(sr) > b;
        Registrar(r ? stWarning : stDebug, fmt::sprintf("HistoricoVazio [Result = %s]", TF(r)));
      } else if (pontos.size() == 1) {
        std::string texto = "Apenas 1 histórico encontrado; Necessitam pelo menos 2 - ";
        if (pontos[0].DataHora == b) {
          texto += "Fechado por ponto ser igual ao fechamento da Coleta";
          r = true;
        } else if (UltimoHistoricoConhecidoBase(sr) > b) {
          texto += "Fechado por existir pontos futuro na base";
          r = true;
        }
        if (r) {
          u = b;
          Registrar(stWarning, fmt::sprintf("%s [Result = %s]", texto, "T"));
        }
      } else {
        Erro = "Abrir qryPacman -> Setando Sequencia";
        auto tabela = CarregarPacman(sr.CodigoSetorCumprimento);
        Registrar(stDebug, fmt::sprintf("Proximo a Cumprir (%d)", sr.UltimaSequencia));
        int32_t n = sr.UltimaSequencia ? sr.UltimaSequencia : 1;
        Erro = "Criar AreaPontos";
        // Points burnt already (here or by a vehicle sharing the compliance) never burn again.
        std::vector<TQueimaPacman::TPontoPacman> candidatos;
        candidatos.reserve(tabela.size());
        for (auto& l : tabela) candidatos.push_back({l.CODIGO, l.LATITUDE, l.LONGITUDE, l.RAIO, l.ATIVO, l.PROCESSADO});
        TQueimaPacman queima(std::move(candidatos));
        std::vector<TQueimaPacman::TQueimado> queimados;
        Erro = "Correndo qryHistorico";
        for (size_t k = 1; k < pontos.size(); ++k) {
          Erro = fmt::sprintf("[%.3d] EmColeta[%s] Calcular distância P1 [%d, %s] a P2 [%d, %s]", static_cast<int>(k),
                              pontos[k].EmColeta, pontos[k - 1].Codigo, DH(pontos[k - 1].DataHora), pontos[k].Codigo,
                              DH(pontos[k].DataHora));
          queima.QueimarTrecho({pontos[k - 1].Latitude, pontos[k - 1].Longitude, pontos[k - 1].DataHora},
                               {pontos[k].Latitude, pontos[k].Longitude, pontos[k].DataHora}, n, queimados);
          sr.UltimaSequencia = n;
        }
        Erro = "AreaPontos.Queimar - Alterar QryPacman";
        for (auto& q : queimados) {
          auto& l = tabela[q.Indice];
          l.CUMPRIDO = true;
          l.ORDEM_QUEIMADO = q.OrdemQueimado;
          l.DATAHORA = q.DataHora;
        }
        if (pontos.back().DataHora > 0) u = pontos.back().DataHora;
        Registrar(stWarning,
                  fmt::sprintf("%d PontosHistorico - UltimoProcessado = %s", static_cast<int>(pontos.size()), DH(u)));
        Erro = "Filtrar UltimaSequencia";
        const int novos = static_cast<int>(std::count_if(tabela.begin(), tabela.end(), [](const TLinhaPacman& l) {
          return l.CUMPRIDO && !l.PROCESSADO && l.ATIVO;
        }));
        sr.TotalCumprido += novos;
        if (sr.TotalPacman > 0) sr.PorcentagemCumprido = 100.0 * sr.TotalCumprido / sr.TotalPacman;
        Registrar(stWarning, fmt::sprintf("%d PacmanCumpridos (%f)", novos, sr.PorcentagemCumprido));
        Erro = "AtualizarPacmanCumprido";
        const int32_t trena = pontos.back().Trena;
        for (auto& l : tabela) {
          if (!l.CUMPRIDO || l.PROCESSADO) continue;
          sr.DistanciaPercorrida += l.DISTANCIA;
          Erro = fmt::sprintf(
              "PacmanQueimado (%d) SequenciaInterna(%.3d) OrdemQueimado(%.3d) SequenciaExterna(%.3d) "
              "CodigoVeiculo (%d)",
              l.CODIGO, l.SEQUENCIA, l.ORDEM_QUEIMADO, l.SEQ_ROTA, sr.CodigoVeiculo);
          Registrar(stDebug, Erro);
          auto& c = Q("cmdAtualizarPacman",
                      "UPDATE SETORES_CUMPRIMENTO_PACMAN SET CUMPRIDO = 'T', DATAHORA = :DATAHORA, ORDEM_CUMPRIDO = "
                      ":ORDEM, PROCESSADO = 'T', CODIGOVEICULO = :CODIGOVEICULO, TRENA = :TRENA WHERE "
                      "CODIGOCUMPRIMENTO = :CODIGOCUMPRIMENTO AND CODIGOPACMAN = :CODIGOPACMAN AND "
                      "COALESCE(PROCESSADO, 'F') = 'F'");
          c.SetDateTime("DATAHORA", l.DATAHORA);
          c.SetInteger("ORDEM", l.ORDEM_QUEIMADO);
          c.SetInteger("CODIGOVEICULO", sr.CodigoVeiculo);
          if (trena >= 0)
            c.SetInteger("TRENA", static_cast<int16_t>(trena));
          else
            c.SetNull("TRENA");
          c.SetInteger("CODIGOCUMPRIMENTO", sr.CodigoSetorCumprimento);
          c.SetInteger("CODIGOPACMAN", l.CODIGO);
          Erro = "Executar cmdAtualizarPacman";
          c.Executar();
        }
        double porcentagem = 0;
        int totalPontos = 0;
        CalcularPercentagemPacman(sr, porcentagem, totalPontos);
        if (novos > 0) {
          if (totalPontos > 0) {
            Registrar(stDebug,
                      fmt::sprintf("Enviar Porcentagem - Setor(%d) Porcentagem(%f)", sr.CodigoSetor, porcentagem));
            EnviarPorcentagemCumprimento(sr.CodigoSetor, sr.Descricao, porcentagem, sr.DataExecucao);
          } else {
            Registrar(stDebug, fmt::sprintf("Falha no cálculo do total de pacmans - Setor(%d)", sr.CodigoSetor));
          }
          Registrar(stDebug, std::string("SetorRealizado.VerificaInconformidade = ") +
                                 (sr.VerificaInconformidade ? "True" : "False"));
          if (sr.VerificaInconformidade) {
            Erro = "VerificarInconformidades";
            VerificarInconformidades(sr, tabela, a, b);
          }
        }
        Erro = "Retornar Verdadeiro";
        r = true;
      }
    }
    Erro = "Commitar Transação";
    if (Conexao().Ativa()) Conexao().CommitRetaining();
  } catch (const std::exception& e) {
    ReverterTransacao(&Conexao());
    TProcessar::Log().TerminoProcedimento(false, stDebug);
    if (!ErroDeConexao(e)) {
      LogPrincipal().AdicionarErroCritico(&e, "TProcessarSetores.QueimarPacman(" + Erro + ")", false);
      TProcessar::Log().AdicionarErroCritico(&e, "TProcessarSetores.QueimarPacman(" + Erro + ")", false);
    }
    throw;
  }
  TProcessar::Log().TerminoProcedimento(false, stDebug);
  return r;
}

void TProcessarSetores::CalcularPercentagemPacman(TSetorRealizado& sr, double& porcentagem, int& totalPontos) {
  Erro = "Calculando Total/Porcentagem";
  std::set<std::string> chaves;
  int totalCumprido = 0;
  totalPontos = 0;
  const int quantos = static_cast<int>(ListaSetores_.size());
  int pos = 0;
  for (auto& s : ListaSetores_) {
    ++pos;
    if (s->CodigoSetor != sr.CodigoSetor || s->DataExecucao != sr.DataExecucao) continue;
    if (s->CodigoRota == sr.CodigoRota && s.get() != &sr) s->TotalCumprido = sr.TotalCumprido;
    const std::string chave = fmt::sprintf("_%.4d_", s->CodigoRota);
    if (!chaves.insert(chave).second) continue;
    totalCumprido += s->TotalCumprido;
    totalPontos += s->TotalPacman;
    Registrar(stDebug,
              fmt::sprintf(" -> [%.3d de %.3d] - Setor(%.4d) Rota(%.4d) Total Cumprido(%.3d)/Total Pacman(%.3d)", pos,
                           quantos, s->CodigoSetor, s->CodigoRota, s->TotalCumprido, s->TotalPacman));
  }
  // The sector itself may not be in the list yet (tests drive a copy).
  if (chaves.empty()) {
    totalCumprido = sr.TotalCumprido;
    totalPontos = sr.TotalPacman;
  }
  porcentagem = totalPontos < 1 ? 0 : 100.0 * totalCumprido / totalPontos;
  Registrar(stWarning,
            fmt::sprintf("Totais encontrados - Setor(%.4d) Total Cumprido(%.3d)/Total Pacman(%.3d) = (%3.2f)",
                         sr.CodigoSetor, totalCumprido, totalPontos, porcentagem));
}

void TProcessarSetores::EnviarPorcentagemCumprimento(int32_t codigoSetor, const std::string& descricao,
                                                     double porcentagem, TDateTime data) {
  try {
    Registrar(stDebug, fmt::sprintf("EnviandoPorcentagemCumprimento(%f) Setor(%s) CodigoSetor(%d)", porcentagem,
                                    descricao, codigoSetor));
    host_.InformaCumprimentoSetor(porcentagem, codigoSetor, data, descricao);
  } catch (const std::exception& e) {
    ErroCritico(e, "ProcessarSetores.EnviarPorcentagemCumprimento");
  }
}

// ------------------------------------------------------------------------------------------------
// Statuses

int TProcessarSetores::VerificaStatus(int32_t codigo) {
  int r = 2;
  for (auto& s : StatusList_) {
    if (s.CodigoStatus != codigo || !(s.Inicia || s.Finaliza || s.IniciaSetor)) continue;
    r = s.Inicia ? 0 : s.Finaliza ? 1 : 3;
    break;
  }
  Registrar(stDebug, fmt::sprintf("VerificaStatus(%d).Result: %d", codigo, r));
  return r;
}

bool TProcessarSetores::AtualizarSetor(size_t indice, const TSetor& macro) {
  bool r = false;
  int papel = -1;
  std::string passo;
  auto& sr = *ListaSetores_[indice];
  try {
    Conexao().Iniciar();
    Registrar(stDebug, fmt::sprintf("AtualizarMacro Setor(%d.%s)", sr.CodigoSetor, sr.Descricao));
    Erro = "Verificar Status";
    papel = VerificaStatus(macro.GetStatus().Codigo);
    const TDateTime t = macro.GetVeiculo().DataHora;
    switch (papel) {
      case 0:
        passo = "Início Coleta";
        if (sr.ListaColeta.empty() || sr.ListaColeta.back().DataFim > 0) AdicionarColeta(sr, true);
        if (sr.InicioColetas == 0) sr.InicioColetas = t;
        break;
      case 1:
        passo = "Finalizar Setor";
        sr.DataHoraSetorFim = t;
        if (!sr.ListaColeta.empty() || !sr.ListaColetaProcessada.empty()) {
          passo = "FimSetor - ComColetas";
          sr.Ativo = false;
        } else {
          passo = "FimSetor - SemColetas";
          r = true;
        }
        EncerraSetorCumprimento(sr.CodigoSetorCumprimento, sr.CodigoSetorRealizado, true);
        break;
      case 2:
        passo = "Fim Coleta";
        if (!sr.ListaColeta.empty()) {
          auto& c = sr.ListaColeta.back();
          if (c.DataFim == 0 && c.DataInicio > 0 && c.DataInicio < t) {
            Registrar(stDebug,
                      fmt::sprintf("Fechando Coleta (%d) Cumpr (%d) Veiculo (%d): Status[%d] Período[%s-%s] "
                                   "Hist [%s] Stats [%s]",
                                   c.Codigo, sr.CodigoSetorCumprimento, sr.CodigoVeiculo, macro.GetStatus().Codigo,
                                   DH(c.DataInicio), DH(t), DH(c.DataHistorico), DH(sr.DataHoraUltimoStatusValido)));
            c.DataFim = t;
          }
        }
        sr.FimColetas = t;
        break;
      default: passo = "Inicio de setor"; Registrar(stDebug, passo);
    }
    if (r) RemoverTentativaCarregarColetas(sr.CodigoSetorRealizado, true);
  } catch (const std::exception& e) {
    if (ErroDeConexao(e)) throw;
    ErroCritico(e, "TProcessarSetores.AtualizarSetor(" + Erro + ")");
  }
  Registrar(stDebug, fmt::sprintf("AtualizarSetor (SR[%d] SC[%d] [Status=%d%s; TotalColeta=%d].Result = %s",
                                  sr.CodigoSetorRealizado, sr.CodigoSetorCumprimento, papel,
                                  passo.empty() ? "" : " - " + passo, static_cast<int>(sr.ListaColeta.size()), TF(r)));
  return r;
}

}  // namespace processos
