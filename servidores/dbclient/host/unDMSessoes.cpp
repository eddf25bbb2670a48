// TdmPrincipal: sessions, their end (logout row, alarms handed back) and the time-out rule.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "contrato/ServidorDataBase_Intf_Remoto.h"
#include "plataforma/config/ini.h"
#include "servidores/dbclient/host/uComandosBD.h"
#include "servidores/dbclient/host/unDMPrincipal.h"

namespace dbclient {

using namespace plataforma::bd;

namespace {
constexpr double kSegundo = 1.0 / 86400.0;
constexpr double kMinuto = 1.0 / 1440.0;

bool ComoData(const contrato::Variant& v, TDateTime& d) {
  double x = 0;
  if (v.SemValor() || !v.ComoNumero(x)) return false;
  d = x;
  return true;
}

std::string HoraCurta(TDateTime d) { return plataforma::FormatarDataHora("hh:nn dd/mm", d); }
}  // namespace

void TdmPrincipal::SessaoCriada(remoto::Sessao& sessao) {
  try {
    sessao.DefinirValor("LOGIN", contrato::Variant(false));
    sessao.DefinirValor("TIMEOUT", contrato::Variant::DeDataHora(Agora()));
    LogLogin_->Adicionar(fmt::format("Criando Sessão: {}", sessao.Id()), false, {}, stDebug);
  } catch (const std::exception& e) {
    LogLogin_->AdicionarErroCritico(&e, "Criar sessão: " + sessao.Id(), false);
  }
}

bool TdmPrincipal::ValidarSessao(const remoto::Sessao* sessao) {
  if (!sessao) return false;
  const auto v = sessao->Valor("LOGIN");
  if (v.SemValor()) return false;
  if (v.tipo() == contrato::Variant::Tipo::Booleano) return v.Booleano();
  const std::string t = v.Texto();
  return t == "True" || t == "true" || t == "TRUE" || t == "-1" || t == "1";
}

std::string TdmPrincipal::LerSessao(const remoto::Sessao* sessao, const std::string& nome) {
  if (!ValidarSessao(sessao)) return {};
  return sessao->Valor(nome).Texto();
}

int TdmPrincipal::LerSessaoInteiro(const remoto::Sessao* sessao, const std::string& nome, int padrao) {
  double x = 0;
  const std::string t = LerSessao(sessao, nome);
  if (t.empty() || !contrato::Variant(t).ComoNumero(x) || x != std::trunc(x)) return padrao;
  return static_cast<int>(x);
}

void TdmPrincipal::InserirLogout(TPoolConexoes::TConexaoPool& c, int codigo, TDateTime login) {
  TComando cmd(c.Transacao(), sql::Inserir_Logout_Usuarios);
  cmd.SetInteger("CODIGO_USUARIO", codigo);
  if (login > 0)
    cmd.SetDateTime("DATAHORA_LOGIN", login);
  else
    cmd.SetNull("DATAHORA_LOGIN");
  cmd.SetDateTime("DATAHORA_LOGOUT", Agora());
  cmd.Executar();
  c.Commit();
}

void TdmPrincipal::SessionManagerBeforeDeleteSession(remoto::Sessao& sessao, bool expirada) {
  std::lock_guard remover(mRemovendoUsuario_);
  static thread_local std::mt19937 gerador{std::random_device{}()};
  const int marca = std::uniform_int_distribution<int>(0, 9999)(gerador);
  LogLogin_->InicioProcedimento(fmt::format("[{}] SessionManagerBeforeDeleteSession ({:04})", sessao.Id(), marca),
                                false, true, stDebug);
  int codigo = -1;
  std::string passo = "Ler CODIGOUSUARIO";
  try {
    double x = 0;
    const auto v = sessao.Valor("CODIGOUSUARIO");
    if (!v.SemValor() && v.ComoNumero(x)) codigo = static_cast<int>(x);
    if (codigo < 0) {
      LogLogin_->Adicionar(fmt::format("Não foi possível identificar sessão [{}] com o usuário [{}]! Expirada = {}",
                                       sessao.Id(), codigo, expirada ? "true" : "false"),
                           false, {}, stDebug);
    } else {
      TDateTime login = 0;
      ComoData(sessao.Valor("DATAHORA_LOGIN"), login);
      LogLogin_->Adicionar(fmt::format("Liberar pendencias do Usuário [{}]", codigo), false, {}, stDebug);
      std::lock_guard lista(mAlarmesPresos_);
      fListaAlarmesPresos.push_back(std::to_string(codigo));
      const TDateTime agora = Agora();
      LogLogin_->Adicionar(
          login > 0 ? fmt::format("Instancia Command Inserir_Logout_Usuarios [{}] DataLogin[{}] DataLogout[{}]", codigo,
                                  HoraCurta(login), HoraCurta(agora))
                    : fmt::format("Instancia Command Inserir_Logout_Usuarios [{}] DataLogin[Null] DataLogout[{}]",
                                  codigo, HoraCurta(agora)),
          false, {}, stDebug);
      passo = "Inserir_Logout_Usuarios";
      TPoolConexoes::TConexaoPool c;
      try {
        if (!pool_) throw EBancoDados("Nenhum banco de dados foi configurado");
        c = pool_->Obter();
        InserirLogout(c, codigo, login);
      } catch (const std::exception& e) {
        if (c && ErroDeConexao(e)) c.Perdida(e);
        throw;
      }
      LogLogin_->Adicionar(fmt::format("Sessão [{}] do Usuário [{}] foi Apagada - Expirada [{}]", sessao.Id(), codigo,
                                       expirada ? "true" : "false"),
                           false, {}, stDebug);
      LogLogin_->Adicionar("--- SCAlarmesPresos.Leave", false, {}, stDebug);
    }
  } catch (const std::exception& e) {
    // The session goes all the same; the row is left open.
    LogLogin_->AdicionarErroCritico(
        &e,
        fmt::format("[{}] TdmPrincipal.SessionManagerBeforeDeleteSession (Cód. Usuário: {}) => {}", sessao.Id(), codigo,
                    passo),
        false);
  }
  LogLogin_->TerminoProcedimento(false, stDebug);
}

void TdmPrincipal::RemoverSessao(const std::string& id, bool expirada) {
  if (!servidor_) return;
  if (expirada) {
    std::lock_guard g(mExpirando_);
    expirando_.push_back(id);
  }
  servidor_->Sessoes().Remover(id);
  if (expirada) {  // a session already gone leaves no mark behind
    std::lock_guard g(mExpirando_);
    if (auto it = std::find(expirando_.begin(), expirando_.end(), id); it != expirando_.end()) expirando_.erase(it);
  }
}

void TdmPrincipal::DesconectarUsuario(const std::string& mensagem, int codigoUsuario) {
  // Before the sessions go: a client that lost its connection holds a proof but no session.
  if (AoDesconectarUsuario) AoDesconectarUsuario(codigoUsuario);
  if (!servidor_) return;
  for (const auto& s : servidor_->Sessoes().Lista()) {
    double x = -1;
    const auto v = s->Valor("CODIGOUSUARIO");
    if (v.SemValor() || !v.ComoNumero(x) || static_cast<int>(x) != codigoUsuario) continue;
    TDateTime login = 0;
    ComoData(s->Valor("DATAHORA_LOGIN"), login);
    LogLogin_->Adicionar(fmt::format("DesconectarUsuario ({}, {}) - Logado desde {}", codigoUsuario, mensagem,
                                     plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", login)),
                         false, {}, stError);
    try {
      ServidorDataBase_Intf::TEventoLogin_Writer w(servidor_->Eventos());
      w.SessionList = {s->Id()};
      w.AoDestruirSessao(s->Id(), mensagem);
    } catch (const std::exception& e) {
      LogLogin_->AdicionarErroCritico(&e, "DesconectarUsuario", false);
    }
    // The deletion writes the logout row and queues the user's alarms for release.
    RemoverSessao(s->Id(), false);
  }
}

void TdmPrincipal::LiberarListaAlarmesPresos(const std::string& codigoUsuario) {
  try {
    std::lock_guard g(mAlarmesPresos_);
    std::erase(fListaAlarmesPresos, codigoUsuario);
  } catch (const std::exception& e) {
    LogLogin_->AdicionarErroCritico(&e, "LiberarListaAlarmesPresos", false);
  }
}

std::vector<std::string> TdmPrincipal::ListaAlarmesPresos() const {
  std::lock_guard g(mAlarmesPresos_);
  return fListaAlarmesPresos;
}

void TdmPrincipal::LimpaUsuario(const std::string& codigoUsuario) {
  if (!codigoUsuario.empty()) {
    std::lock_guard g(mLimpaUsuario_);
    LogLogin_->InicioProcedimento(fmt::format("LimpaUsuario: {}", codigoUsuario), false, true, stDebug);
    TPoolConexoes::TConexaoPool c;
    try {
      if (!pool_) throw EBancoDados("Nenhum banco de dados foi configurado");
      c = pool_->Obter();
      TComando cmd(c.Transacao(), sql::LiberarAlarmesUsuario);
      cmd.SetInteger("CODIGOUSUARIO", std::stoi(codigoUsuario));
      cmd.Executar();
      c.Commit();
    } catch (const std::exception& e) {
      if (c && ErroDeConexao(e)) c.Perdida(e);
      LogLogin_->AdicionarErroCritico(&e, "LimpaUsuario", false);
    }
    LogLogin_->TerminoProcedimento(false, stDebug);
  }
  VerificarListaSessoesPresas();
}

void TdmPrincipal::VerificarListaSessoesPresas() {
  std::lock_guard unico(mVerificacao_);
  if (!servidor_) return;
  const TDateTime agora = Agora();
  if (std::fabs(agora - fReferenciaVerificacao) < 60 * kSegundo - 1e-9) return;
  try {
    int duracao = 15;
    {
      plataforma::config::ArquivoIni ini(opcoes_.Pasta / (opcoes_.Programa + ".dat"));
      const long long d = ini.LerInteiro("Sessao", "Duracao", 15, true);
      duracao = static_cast<int>(std::clamp<long long>(d, 1, 24 * 60));
      ini.SalvarSeModificado();
    }
    bool avisou = false;
    auto sessoes = servidor_->Sessoes().Lista();
    const int ultima = static_cast<int>(sessoes.size()) - 1;
    for (int i = ultima; i >= 0; --i) {
      const auto& s = sessoes[i];
      if (!servidor_->Sessoes().Procurar(s->Id())) continue;  // gone meanwhile
      if (s->Valor("LOGIN").SemValor()) {
        SessaoCriada(*s);  // first seen here: counted from now
        continue;
      }
      TDateTime t = 0;
      const bool temTimeOut = ComoData(s->Valor("TimeOut"), t);
      if (!ValidarSessao(s.get())) {
        // Never logged in: more than 5 whole minutes.
        if (temTimeOut && std::floor((agora - t) / kMinuto + 1e-9) > 5) {
          LogLogin_->Adicionar(fmt::format("[{}] Expirou: {}", s->Id(), s->Valor("TimeOut").Texto()), false, {},
                               stError);
          RemoverSessao(s->Id(), true);
        }
        continue;
      }
      if (!temTimeOut) continue;
      const std::string nome =
          s->Valor("NomeUsuario").SemValor() ? "<NãoIdentificado>" : s->Valor("NomeUsuario").Texto();
      if (agora > t + (duracao + 1) * kMinuto + 1e-9) {
        LogLogin_->Adicionar(
            fmt::format("[{}] VerificarListaSessoesPresas.Deletando Sessão [{} de {}]", s->Id(), i, ultima), false, {},
            stError);
        Log_->Adicionar(
            fmt::format("* * * TdmPrincipal.VerificarListaSessoesPresas: Apagando Sessão por TimeOut [{}]: {}", nome,
                        plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", t)),
            false, {}, stError);
        RemoverSessao(s->Id(), true);
      } else if (agora >= t + duracao * kMinuto - 1e-9) {
        LogLogin_->Adicionar(fmt::format("[{}] VerificarListaSessoesPresas.AoVerificarTimeOutSessao", s->Id()), false,
                             {}, stError);
        Log_->Adicionar(
            fmt::format("* * * TdmPrincipal.VerificarListaSessoesPresas: Informando Sessão por TimeOut [{}]: {}", nome,
                        plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", t)),
            false, {}, stError);
        ServidorDataBase_Intf::TEventoLogin_Writer w(servidor_->Eventos());
        w.SessionList = {s->Id()};
        w.AoVerificarTimeOutSessao(s->Id());
        avisou = true;
      }
    }
    // Next check a minute from now, or in 15 s while a warning is due. (Counting from the day's
    // midnight instead would run the check at every tick until the reference caught up.)
    fReferenciaVerificacao = agora - (avisou ? 45 : 0) * kSegundo;
  } catch (const std::exception& e) {
    Log_->AdicionarErroCritico(&e, "TdmPrincipal.VerificarListaSessoesPresas", false);
  }
}

void TdmPrincipal::AgendarEventosClient() {
  tmrEventosClient.expires_after(opcoes_.IntervaloEventosClient);
  tmrEventosClient.async_wait([this](const std::error_code& ec) {
    if (!ec && !fTerminarExecucao) tmrEventosClientTimer();
  });
}

void TdmPrincipal::tmrEventosClientTimer() {
  if (!fServidoresAtivos) return;  // stays off
  std::string codigo;
  {
    std::lock_guard g(mAlarmesPresos_);
    if (!fListaAlarmesPresos.empty()) {
      codigo = fListaAlarmesPresos.front();
      fListaAlarmesPresos.erase(fListaAlarmesPresos.begin());
    }
  }
  try {
    LimpaUsuario(codigo);
  } catch (const std::exception& e) {
    Log_->AdicionarErroCritico(&e, "tmrEventosClientTimer", false);
  }
  AgendarEventosClient();
}

}  // namespace dbclient
