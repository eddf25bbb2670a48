#include "servidores/dbclient/host/uNotificadores.h"

#include <fmt/format.h>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/base/datahora.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "plataforma/bd/reconexao.h"
#include "plataforma/remoto/sessao.h"
#include "servidores/dbclient/host/unDMPrincipal.h"

namespace dbclient {

using plataforma::bd::TComando;
using TipoGeoReferenciamento_Intf::ListaPontoPeriodico;
using TipoGeoReferenciamento_Intf::TPontoPeriodico;
namespace sdb = ServidorDataBase_Intf;

namespace sql {

// The vehicle's identifier and the alarm event's configuration, for a new alarm.
inline constexpr const char* Alarmes_Veiculo = "SELECT IDENTIFICADOR FROM VEICULOS WHERE CODIGO = :CODIGOVEICULO";
inline constexpr const char* Alarmes_ConfigAlarme =
    "SELECT CASE WHEN AE.DESCRICAO_USUARIO IS NOT NULL AND AE.DESCRICAO_USUARIO <> '' THEN AE.DESCRICAO_USUARIO "
    "ELSE DE.DESCRICAO END AS DESCRICAO, AE.ALARME AS PRIORIDADE, AE.ALERTAR, AE.RINGAR, AE.NOTIFICAR_RAST_GERAL, "
    "AE.NOTIFICAR_RAST_SETORES, AE.NOTIFICAR_RAST_ALARMES FROM ALARMES_EVENTOS AE "
    "LEFT JOIN DISPOSITIVOS_EVENTOS DE ON DE.CODIGO = AE.CODIGOEVENTO WHERE AE.CODIGO = :CODIGOALARMEEVENTO";

}  // namespace sql

namespace {

bool BrokerAtivo(TdmPrincipal& dm) { return dm.Gerente().GerenciamentoIniciado(); }

std::string SemQuebras(std::string t) {
  for (auto& c : t)
    if (c == '\r' || c == '\n') c = ' ';
  return t;
}

// A session of the pass's snapshot that may receive events, resolved once per pass.
struct TAlvo {
  std::shared_ptr<remoto::Sessao> Sessao;
  bool Tem(const std::string& nome) const { return !Sessao->Valor(nome).SemValor(); }
  bool Verdadeiro(const std::string& nome) const {
    const auto v = Sessao->Valor(nome);
    if (v.SemValor()) return false;
    if (v.tipo() == contrato::Variant::Tipo::Booleano) return v.Booleano();
    const std::string t = v.Texto();
    return t == "True" || t == "true" || t == "TRUE" || t == "-1" || t == "1";
  }
};

}  // namespace

// Resolves the snapshot's sessions that may receive events (a session gone meanwhile, or not
// registered for tracking events, receives nothing).
#define NORVALE_ALVOS(alvos)                                         \
  std::vector<TAlvo> alvos;                                          \
  for (size_t i = 0; i < ListaSessao().size(); ++i) {                \
    auto s = RetornarSessao(i);                                      \
    if (s && SessaoValida(s.get())) alvos.push_back({std::move(s)}); \
  }

// ---- Positions ----

TProcessarPeriodico::TProcessarPeriodico(TdmPrincipal& dm) : TProcessar(dm, true) { Iniciar(); }
TProcessarPeriodico::~TProcessarPeriodico() { Parar(); }

void TProcessarPeriodico::Inicializar() { fFila = std::make_unique<ListaPontoPeriodico>(); }

void TProcessarPeriodico::Adicionar(const ListaPontoPeriodico& lista) {
  {
    std::lock_guard g(TravaFila());
    for (int32_t i = 0; i < lista.GetCount(); ++i)
      if (const auto* p = lista.GetItems(i)) fFila->Add().Assign(*p);
  }
  Acordar();
}

void TProcessarPeriodico::Processar() {
  auto& log = DM().LogPeriodico();
  const std::string pre = "TProcessarPeriodico.Processar.";
  std::string passo = pre + "getTotalPeriodicos";
  try {
    std::unique_ptr<ListaPontoPeriodico> lote;
    {
      std::lock_guard g(TravaFila());
      if (fFila->GetCount() > 0) lote = std::exchange(fFila, std::make_unique<ListaPontoPeriodico>());
    }
    if (!BrokerAtivo(DM())) {
      log.Adicionar(pre + "ActiveMQ [Periódico]: Gerenciamento não iniciado", false, {}, stDebug);
    } else if (lote) {
      passo = pre + "ActiveMQ [Periódico]: AtualizarPosicaoVeiculos";
      log.Adicionar(pre + "ActiveMQ [Periódico]: Copiar Lista", false, {}, stDebug);
      log.Adicionar(pre + "ActiveMQ [Periódico]: AtualizarPosicaoVeiculos", false, {}, stDebug);
      try {
        DM().Gerente().Canal().SolicitarInformacao("", "DBClient.Bridge.Periodicos", "AtualizarPosicaoVeiculos", *lote);
      } catch (const std::exception& e) {
        // The clients are served all the same; this batch does not reach the bridge.
        log.AdicionarErroCritico(&e, pre + "ActiveMQ [Periódico]: AtualizarPosicaoVeiculos", false);
      }
      log.Adicionar(pre + "ActiveMQ [Periódico]: Finally", false, {}, stDebug);
    }
    if (!lote) return;

    passo = pre + "Processar RO";
    NORVALE_ALVOS(alvos);
    const bool depurar = log.LogLevel() >= stDebug;
    std::vector<std::string> semSessao;
    for (int32_t i = 0; i < lote->GetCount(); ++i) {
      const TPontoPeriodico* p = lote->GetItems(i);
      if (!p) continue;
      const std::string nome = fmt::format("PERIODICO_{}_{}", p->CodigoVeiculo, p->CodigoAVL);
      int notificados = 0;
      for (const auto& a : alvos) {
        if (!a.Tem(nome)) {
          if (depurar) log.Adicionar(pre + "ProcessarAoReceberPeriodicos: Usuário NÃO Notificado", false, {}, stDebug);
          continue;
        }
        if (depurar) {
          const auto u = a.Sessao->Valor("NomeUsuario");
          log.Adicionar(fmt::format("{}AoReceberPeriodicos: Notificando Usuário [{}]", pre,
                                    u.SemValor() ? "<NãoIdentificado>" : u.Texto()),
                        false, {}, stDebug);
        }
        if (auto w = PrepararEventos(*a.Sessao)) {
          w->AoReceberPeriodicos(a.Sessao->Id(), p);
          ++fEventos;
          ++notificados;
        }
      }
      if (notificados == 0) semSessao.push_back(fmt::format("{}/{}", p->CodigoVeiculo, p->CodigoAVL));
      if (depurar) log.Adicionar(pre + "Atualizar ListaPeriodicos", false, {}, stDebug);
    }
    if (!semSessao.empty()) {
      std::string lista;
      for (size_t i = 0; i < semSessao.size() && i < 10; ++i) lista += (i ? ", " : "") + semSessao[i];
      if (semSessao.size() > 10) lista += ", ...";
      log.Adicionar(fmt::format("{}{} posição(ões) sem sessão que as receba (veículo/dispositivo: {})", pre,
                                semSessao.size(), lista),
                    false, {}, stWarning);
    }
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, passo, false);
    std::lock_guard g(TravaFila());
    if (fFila->GetCount() > 0) Acordar();
  }
}

// ---- Vehicle statuses ----

TProcessarStatus::TProcessarStatus(TdmPrincipal& dm) : TProcessar(dm, true) { Iniciar(); }
TProcessarStatus::~TProcessarStatus() { Parar(); }

void TProcessarStatus::Inicializar() { fFila = std::make_unique<sdb::ListaStatusVeiculo>(); }

void TProcessarStatus::Adicionar(const sdb::ListaStatusVeiculo& lista) {
  {
    std::lock_guard g(TravaFila());
    DM().LogComandos().Adicionar(fmt::format("Adicionado {} itens de status", lista.GetCount()), false, {}, stDebug);
    for (int32_t i = 0; i < lista.GetCount(); ++i)
      if (const auto* s = lista.GetItems(i)) fFila->Add().Assign(*s);
  }
  Acordar();
}

void TProcessarStatus::Processar() {
  std::string passo = "Copiar lista";
  try {
    std::unique_ptr<sdb::ListaStatusVeiculo> lote;
    {
      std::lock_guard g(TravaFila());
      if (fFila->GetCount() > 0) lote = std::exchange(fFila, std::make_unique<sdb::ListaStatusVeiculo>());
    }
    auto& log = DM().Log();
    if (!BrokerAtivo(DM())) {
      log.Adicionar("ActiveMQ [Status]: Gerenciamento não iniciado", false, {}, stDebug);
    } else if (lote) {
      passo = "ActiveMQ [Status]: AtualizarStatusVeiculos";
      log.Adicionar("ActiveMQ [Status]: AtualizarStatusVeiculos", false, {}, stDebug);
      try {
        DM().Gerente().Canal().SolicitarInformacao("", "DBClient.Bridge.Status", "AtualizarStatusVeiculos", *lote);
      } catch (const std::exception& e) {
        log.AdicionarErroCritico(&e, "ActiveMQ [Status]: AtualizarStatusVeiculos", false);
      }
    }
    if (!lote) return;
    passo = "Processar RO";
    NORVALE_ALVOS(alvos);
    for (int32_t i = 0; i < lote->GetCount(); ++i) {
      const auto* st = lote->GetItems(i);
      if (!st) continue;
      const std::string nome = fmt::format("CODIGOVEICULO_{}", st->CodigoVeiculo);
      for (const auto& a : alvos) {
        try {
          if (!a.Verdadeiro(nome)) continue;
          passo = fmt::format("Atualizando Status Veiculo [{}] para usuário [{}]", st->CodigoVeiculo,
                              a.Sessao->Valor("CODIGOUSUARIO").Texto());
          if (auto w = PrepararEventos(*a.Sessao)) w->AoAtualizarStatusVeiculo(a.Sessao->Id(), st);
        } catch (const std::exception& e) {
          RegistrarErro(
              fmt::format("Erro ao enviar status para o Client[{} » {}]", NomeClasseExcecao(e), SemQuebras(e.what())));
        }
      }
    }
  } catch (const std::exception& e) {
    RegistrarErro(fmt::format("Erro em (ProcessarStatus.Processar » {}) = ({}) : {}", passo, NomeClasseExcecao(e),
                              SemQuebras(e.what())));
    std::lock_guard g(TravaFila());
    if (fFila->GetCount() > 0) Acordar();
  }
}

// ---- Messages ----

TProcessarMensagens::TProcessarMensagens(TdmPrincipal& dm) : TProcessar(dm, true) { Iniciar(); }
TProcessarMensagens::~TProcessarMensagens() { Parar(); }

void TProcessarMensagens::Inicializar() { fFila = std::make_unique<sdb::ListaMensagens>(); }

void TProcessarMensagens::Adicionar(const sdb::ListaMensagens& lista) {
  {
    std::lock_guard g(TravaFila());
    DM().Log().Adicionar(fmt::format("TProcessarMensagens: {} mensagens recebidas", lista.GetCount()), false, {},
                         stDebug);
    for (int32_t i = 0; i < lista.GetCount(); ++i)
      if (const auto* m = lista.GetItems(i)) fFila->Add().Assign(*m);
  }
  Acordar();
}

void TProcessarMensagens::Processar() {
  std::string passo = "LerListaMensagensNovas";
  try {
    std::unique_ptr<sdb::ListaMensagens> lote;
    {
      std::lock_guard g(TravaFila());
      if (fFila->GetCount() > 0) lote = std::exchange(fFila, std::make_unique<sdb::ListaMensagens>());
    }
    if (!lote) return;
    NORVALE_ALVOS(alvos);
    for (int32_t i = 0; i < lote->GetCount(); ++i) {
      const auto* m = lote->GetItems(i);
      if (!m) continue;
      const std::string nome = fmt::format("CODIGOVEICULO_{}", m->CodigoVeiculo);
      passo = "Verificar Usuario x Mensagem";
      for (const auto& a : alvos) {
        if (!a.Verdadeiro(nome)) continue;
        try {
          passo = "Enviando Mensagens";
          sdb::ListaMensagens uma;
          uma.Add().Assign(*m);
          const auto u = a.Sessao->Valor("NomeUsuario");
          DM().Log().Adicionar(
              fmt::format("TProcessarMensagens.ProcessarNovasMensagens.AoReceberMensagem: Notificando Usuário [{}] -> "
                          "{} Registros",
                          u.SemValor() ? "<NãoIdentificado>" : u.Texto(), uma.GetCount()),
              false, {}, stDebug);
          if (auto w = PrepararEventos(*a.Sessao)) w->AoReceberMensagem(a.Sessao->Id(), &uma);
        } catch (const std::exception& e) {
          RegistrarErro(fmt::format("Erro ao ProcessarNovasMensagens em {} [{} » {}]", passo, NomeClasseExcecao(e),
                                    SemQuebras(e.what())));
        }
      }
    }
  } catch (const std::exception& e) {
    RegistrarErro(fmt::format("Erro em (ProcessarMensagens.Processar » {}) = ({}) : {}", passo, NomeClasseExcecao(e),
                              SemQuebras(e.what())));
    std::lock_guard g(TravaFila());
    if (fFila->GetCount() > 0) Acordar();
  }
}

// ---- Alarms ----

TProcessarAlarmes::TProcessarAlarmes(TdmPrincipal& dm) : TProcessar(dm, true) { Iniciar(); }
TProcessarAlarmes::~TProcessarAlarmes() { Parar(); }

void TProcessarAlarmes::Inicializar() {
  fChegada = std::make_unique<TLista>();
  fFinalizados = std::make_unique<TLista>();
}

size_t TProcessarAlarmes::Pendentes() {
  std::lock_guard g(TravaFila());
  return static_cast<size_t>(fChegada->GetCount() + fFinalizados->GetCount()) +
         (fLoteChegada ? fLoteChegada->GetCount() : 0) + (fLoteFinalizados ? fLoteFinalizados->GetCount() : 0);
}

void TProcessarAlarmes::LinhaAlarme(const std::string& prefixo, const TAviso& a, bool comDispositivoEOperacao) {
  auto& log = DM().LogAlarmes();
  if (log.LogLevel() < stDebug) return;
  std::string t = fmt::format("{}{}", prefixo, a.CodigoVeiculo);
  t += fmt::format(" - CodigoDispositivo: {}", a.CodigoDispositivo);
  if (comDispositivoEOperacao) t += fmt::format(" - CodigoOperacao: {}", a.CodigoOperacao);
  t += fmt::format(" - CodigoAlarmeEvento: {} - Datahora: {}", a.CodigoAlarmeEvento,
                   plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", a.DataHora));
  log.Adicionar(t, false, {}, stDebug);
}

void TProcessarAlarmes::AvisarNovoAlarme(const TLista& lista) {
  {
    std::lock_guard g(TravaFila());
    DM().LogAlarmes().Adicionar(fmt::format("Avisando {} novos alarmes - TProcessarAlarmes", lista.GetCount()), false,
                                {}, stDebug);
    for (int32_t i = 0; i < lista.GetCount(); ++i)
      if (const auto* a = lista.GetItems(i)) {
        LinhaAlarme("AvisarNovoAlarme - Veículo: ", *a, false);
        fChegada->Add().Assign(*a);
      }
  }
  Acordar();
}

void TProcessarAlarmes::AvisarNovoAlarme(const TAviso& alarme) {
  {
    std::lock_guard g(TravaFila());
    DM().LogAlarmes().Adicionar("Avisando um novo alarme - TProcessarAlarmes", false, {}, stDebug);
    LinhaAlarme("AvisarNovoAlarme1 - Veículo: ", alarme, false);
    fChegada->Add().Assign(alarme);
  }
  Acordar();
}

void TProcessarAlarmes::AvisarAlarmeFinalizado(const TLista& lista) {
  try {
    std::lock_guard g(TravaFila());
    for (int32_t i = 0; i < lista.GetCount(); ++i)
      if (const auto* a = lista.GetItems(i)) {
        LinhaAlarme("AvisarAlarmeFinalizado - Veículo: ", *a, false);
        fFinalizados->Add().Assign(*a);
      }
  } catch (const std::exception& e) {
    DM().LogAlarmes().AdicionarErroCritico(&e, "TProcessarAlarmes.AvisarAlarmeFinalizado -> Lista", false);
  }
  Acordar();
}

void TProcessarAlarmes::AvisarAlarmeFinalizado(const TAviso& alarme) {
  try {
    std::lock_guard g(TravaFila());
    LinhaAlarme("AvisarAlarmeFinalizado1 - Veículo: ", alarme, false);
    fFinalizados->Add().Assign(alarme);
  } catch (const std::exception& e) {
    DM().LogAlarmes().AdicionarErroCritico(&e, "TProcessarAlarmes.AvisarAlarmeFinalizado -> Alarme", false);
  }
  Acordar();
}

sdb::TNovoAlarme& TProcessarAlarmes::GetAvisoAlarme(sdb::ListaAlarmesNovos& grupos, const TAviso& a) {
  LinhaAlarme("GetAvisoAlarme - Veículo: ", a, true);
  for (int32_t i = 0; i < grupos.GetCount(); ++i) {
    auto* g = grupos.GetItems(i);
    if (g && g->CodigoVeiculo == a.CodigoVeiculo && g->CodigoAVL == a.CodigoDispositivo &&
        g->CodigoOperacao == a.CodigoOperacao) {
      LinhaAlarme("GetAvisoAlarmeEncontrado - Veículo: ", a, true);
      return *g;
    }
  }
  auto& g = grupos.Add();
  g.CodigoVeiculo = a.CodigoVeiculo;
  g.CodigoAVL = a.CodigoDispositivo;
  g.CodigoOperacao = a.CodigoOperacao;
  LinhaAlarme("GetAvisoAlarmeNaoEncontrado - Veículo: ", a, true);
  return g;
}

const sdb::TAlarme& TProcessarAlarmes::GerarAlarmePendente(size_t indice, const TAviso& a) {
  if (indice < fAlarmes.size() && fAlarmes[indice]) return *fAlarmes[indice];
  LinhaAlarme("GerarAlarmePendente - Veículo: ", a, true);
  if (!fConexao) {
    if (!DM().Pool()) throw plataforma::bd::EBancoDados("Nenhum banco de dados foi configurado");
    fConexao = DM().Pool()->Obter();
  }
  auto al = std::make_unique<sdb::TAlarme>();
  al->Codigo = a.CodigoAlarmeVeiculo;
  al->CodigoAlarmeEvento = a.CodigoAlarmeEvento;
  al->CodigoVeiculo = a.CodigoVeiculo;
  al->CodigoOperacao = a.CodigoOperacao;
  al->Latitude = a.Latitude;
  al->Longitude = a.Longitude;
  al->DataHora = a.DataHora;
  al->Logradouro = a.Logradouro;
  al->AlarmePanico = a.AlarmePanico;
  al->CodigoSetorCumprimento = a.CodigoSetorCumprimento;
  al->TipoAtraso = a.TipoAtraso;
  al->CodigoAVL = a.CodigoDispositivo;
  al->Nivel = a.NivelAcesso;
  al->Prioridade = a.Prioridade;
  {
    TComando q(fConexao.Transacao(), sql::Alarmes_Veiculo);
    q.SetInteger("CODIGOVEICULO", a.CodigoVeiculo);
    q.Executar();
    if (q.Proximo() && !q.Campo("IDENTIFICADOR").IsNull()) al->Veiculo = q.Campo("IDENTIFICADOR").AsString();
  }
  {
    TComando q(fConexao.Transacao(), sql::Alarmes_ConfigAlarme);
    q.SetInteger("CODIGOALARMEEVENTO", a.CodigoAlarmeEvento);
    q.Executar();
    if (q.Proximo()) {
      auto texto = [&](const char* n) { return q.Campo(n).IsNull() ? std::string() : q.Campo(n).AsString(); };
      if (!q.Campo("PRIORIDADE").IsNull()) al->Prioridade = q.Campo("PRIORIDADE").AsInteger();
      al->Descricao = texto("DESCRICAO");
      al->Alerta = texto("ALERTAR") == "T";
      al->Ringar = texto("RINGAR") == "T";
      al->NotificarRastGeral = texto("NOTIFICAR_RAST_GERAL") == "T";
      al->NotificarRastSetores = texto("NOTIFICAR_RAST_SETORES") == "T";
      al->NotificarRastAlarmes = texto("NOTIFICAR_RAST_ALARMES") == "T";
    }
  }
  if (fAlarmes.size() <= indice) fAlarmes.resize(indice + 1);
  fAlarmes[indice] = std::move(al);
  return *fAlarmes[indice];
}

void TProcessarAlarmes::AdicionarNovo(sdb::ListaAlarmesNovos& grupos, size_t indice, const TAviso& a) {
  const auto& al = GerarAlarmePendente(indice, a);
  auto& g = GetAvisoAlarme(grupos, a);
  ++g.Alarmes_Novos;
  g.GetListaDeAlarmesNovos().Add().Assign(al);
}

void TProcessarAlarmes::AdicionarFinalizado(sdb::ListaAlarmesNovos& grupos, const TAviso& a) {
  auto& g = GetAvisoAlarme(grupos, a);
  ++g.Alarmes_Finalizados;
  g.GetListaDeAlarmesFinalizados().Add().Assign(a);
}

void TProcessarAlarmes::Processar() {
  {
    std::lock_guard g(TravaFila());
    if (!fLoteChegada && !fLoteFinalizados) {
      if (fChegada->GetCount() == 0 && fFinalizados->GetCount() == 0) return;
      // This pass's batch; what arrives meanwhile waits for the next pass.
      fLoteChegada = std::exchange(fChegada, std::make_unique<TLista>());
      fLoteFinalizados = std::exchange(fFinalizados, std::make_unique<TLista>());
      fAlarmes.clear();
      fPonteEnviada = false;
      fServidas.clear();
      fFalhas = 0;
    }
  }
  auto& log = DM().LogAlarmes();
  log.InicioProcedimento("TProcessarAlarmes.Processar", false, true, stDebug);
  const TLista& chegada = *fLoteChegada;
  const TLista& finalizados = *fLoteFinalizados;
  std::string passo = "Criar Conexão";
  try {
    if (!fConexao) {
      if (!DM().Pool()) throw plataforma::bd::EBancoDados("Nenhum banco de dados foi configurado");
      fConexao = DM().Pool()->Obter();
    }
    passo = "Connection.BeginTransaction";
    fConexao.Transacao();
    const std::string contagem = fmt::format("ListaAlarmesChegada.Count ({}) ListaAlarmesFinalizados.Count ({})",
                                             chegada.GetCount(), finalizados.GetCount());
    DM().Log().Adicionar(contagem, false, {}, stDebug);

    passo = "Processar AMQ";
    if (chegada.GetCount() > 0 && !fPonteEnviada) {
      if (BrokerAtivo(DM())) {
        log.Adicionar(fmt::format("Processando {} alarmes para envio ActiveMQ", chegada.GetCount()), false, {},
                      stDebug);
        sdb::ListaAlarmesNovos grupos;
        for (int32_t i = 0; i < chegada.GetCount(); ++i) {
          LinhaAlarme("ListaAlarmesChegadaACTMQ - Veículo: ", *chegada.GetItems(i), false);
          AdicionarNovo(grupos, static_cast<size_t>(i), *chegada.GetItems(i));
        }
        log.Adicionar(fmt::format("Enviando {} alarmes pelo ActiveMQ", grupos.GetCount()), false, {}, stDebug);
        try {
          DM().Gerente().Canal().SolicitarInformacao("", "DBClient.Bridge.Alarmes", "AtualizarAlarmes", grupos);
        } catch (const std::exception& e) {
          // The sessions are served all the same; this batch does not reach the bridge.
          log.AdicionarErroCritico(&e, "TProcessarAlarmes.Processar -> Enviar ActiveMQ", false);
        }
      } else {
        log.Adicionar("Envio Alarme ActiveMQ falhou: Gerenciamento não iniciado", false, {}, stWarning);
      }
      fPonteEnviada = true;  // never sent twice, nor later
    }

    passo = "Verificar RO";
    NORVALE_ALVOS(alvos);
    if (!alvos.empty()) log.Adicionar(contagem, false, {}, stDebug);
    for (const auto& a : alvos) {
      const auto& s = *a.Sessao;
      if (fServidas.count(s.Id())) continue;  // served before this batch's earlier pass failed
      const int empresa = LerSessaoInteiro(&s, "CodigoEmpresa", 0);
      const int nivel = LerSessaoInteiro(&s, "NIVELACESSO", 0);
      if (log.LogLevel() >= stDebug)
        log.Adicionar(fmt::format("VerificandoAlarmes Usuário({}) Código({}) NivelAcesso({}) Empresa({}) "
                                  "CodigoEmpresa({}) RecebeEventos(True)",
                                  LerSessao(&s, "NomeUsuario"), LerSessaoInteiro(&s, "CODIGOUSUARIO", 0), nivel,
                                  LerSessao(&s, "NomeEmpresa"), empresa),
                      false, {}, stDebug);
      sdb::ListaAlarmesNovos grupos;
      passo = "Correndo ListaAlarmesChegada";
      for (int32_t i = 0; i < chegada.GetCount(); ++i) {
        const auto& al = *chegada.GetItems(i);
        if (al.CodigoEmpresa != empresa || al.NivelAcesso < nivel) continue;
        LinhaAlarme("ListaAlarmesChegadaRO - Veículo: ", al, false);
        AdicionarNovo(grupos, static_cast<size_t>(i), al);
      }
      passo = "Correndo ListaAlarmesFinalizados";
      for (int32_t i = 0; i < finalizados.GetCount(); ++i) {
        const auto& al = *finalizados.GetItems(i);
        if (al.CodigoEmpresa != empresa || al.NivelAcesso < nivel) continue;
        LinhaAlarme("ListaAlarmesFinalizadosRO - Veículo: ", al, false);
        AdicionarFinalizado(grupos, al);
      }
      if (grupos.GetCount() > 0) {
        passo = "Enviar Notificação dos Alarmes";
        log.Adicionar(fmt::format("Enviando ListaAvisoAlarmes -> {} Registros", grupos.GetCount()), false, {}, stDebug);
        if (auto w = PrepararEventos(s)) w->AoAlterarStatusAlarme(s.Id(), &grupos);
      }
      fServidas.insert(s.Id());
    }
    passo = "Commitar Alteração";
    fConexao.Commit();
    if (fFalhando) log.Adicionar("TProcessarAlarmes.Processar: alarmes retomados", false, {}, stWarning);
    fFalhando = false;
    std::lock_guard g(TravaFila());
    fLoteChegada.reset();
    fLoteFinalizados.reset();
    fAlarmes.clear();
    fServidas.clear();
  } catch (const std::exception& e) {
    const bool conexao = plataforma::bd::ErroDeConexao(e) || !fConexao || passo == "Criar Conexão";
    if (fConexao && plataforma::bd::ErroDeConexao(e)) fConexao.Perdida(e);
    fConexao.Devolver();  // what was open goes back; the next pass takes a connection again
    // One line when the database goes; a batch that fails for another reason is tried a few
    // times and then dropped.
    if (!fFalhando || !conexao) log.AdicionarErroCritico(&e, "TProcessarAlarmes.Processar -> " + passo, false);
    fFalhando = true;
    if (!conexao && ++fFalhas >= kTentativas) {
      log.Adicionar(fmt::format("TProcessarAlarmes.Processar: {} avisos descartados após {} tentativas",
                                chegada.GetCount() + finalizados.GetCount(), fFalhas),
                    false, {}, stWarning);
      std::lock_guard g(TravaFila());
      fLoteChegada.reset();
      fLoteFinalizados.reset();
      fAlarmes.clear();
      fServidas.clear();
    }
  }
  log.TerminoProcedimento(false, stDebug);
}

#undef NORVALE_ALVOS

}  // namespace dbclient
