// TServiceLogin: the session's birth (Login, ReCriaSessao), life (EventoRastreamento, TimeOutSessao,
// Ping) and end (Logout, a newer login of the same user), and the permission edits.
#include "servidores/dbclient/servicos/ServiceLogin_Impl.h"

#include <fmt/format.h>

#include <cmath>
#include <thread>

#include "plataforma/base/texto.h"
#include "plataforma/bd/banco.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uComandosServicos.h"
#include "servidores/dbclient/servicos/uDireitos.h"

namespace dbclient {

using plataforma::bd::TComando;
namespace sqs = sql::servicos;
using contrato::Variant;

void SepararUsuario(const std::string& texto, std::string& nome, std::string& informacoes) {
  const auto p = texto.find('%');
  if (p == std::string::npos) {
    nome.clear();
    informacoes.clear();
    return;
  }
  nome = texto.substr(0, p);
  informacoes = texto.substr(p + 1);
}

std::string LinhaSegura(const std::string& texto, size_t maximo) {
  std::string r;
  size_t caracteres = 0;
  for (size_t i = 0; i < texto.size() && caracteres < maximo;) {
    const auto c = static_cast<unsigned char>(texto[i]);
    // A whole UTF-8 sequence counts as one character and is never cut in the middle.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (i + n > texto.size()) n = 1;
    if (n == 1 && (c < 0x20 || c == 0x7F))
      r += ' ';
    else if (n == 1 && c >= 0x80)
      r += '?';  // a stray byte of no sequence
    else
      r.append(texto, i, n);
    i += n;
    ++caracteres;
  }
  return r;
}

namespace {
bool ComoData(const Variant& v, TDateTime& d) {
  double x = 0;
  if (v.SemValor() || !v.ComoNumero(x)) return false;
  d = x;
  return true;
}
}  // namespace

void TServiceLogin::DestruirSessao() {
  // The session is removed at once: its values were read already, and the caller's own call
  // keeps the object alive until it returns.
  fEstado->RevogarRetomada(fClientId);
  if (fSessao) fServidor.Sessoes().Remover(fSessao->Id());
}

void TServiceLogin::InserirLogin(TConexaoServico& c, int32_t codigo, const std::string& informacoes) {
  TDateTime login = 0;
  ComoData(fSessao->Valor("DATAHORA_LOGIN"), login);
  TComando cmd(c.Transacao(), sqs::Inserir_Login_Usuario);
  cmd.SetInteger("CODIGO_USUARIO", codigo);
  cmd.SetDateTime("DATAHORA_LOGIN", login);
  cmd.SetString("INFORMACOES_ACESSO", informacoes);
  cmd.Executar();
}

std::unique_ptr<ServidorDataBase_Intf::TUsuarioLogado> TServiceLogin::Login(const std::string& Usuario,
                                                                            const std::string& Senha,
                                                                            const std::string& Apelido) {
  auto& log = fDM.LogLogin();
  std::string nome, informacoes;
  SepararUsuario(Usuario, nome, informacoes);
  const std::string id = fSessao ? fSessao->Id() : std::string();
  const std::string procedimento =
      fmt::format("Login User [{}] : {}.{}", id, LinhaSegura(Apelido, 64), LinhaSegura(nome, 64));
  log.Adicionar(procedimento, false, {}, stDebug);
  auto passo = [&](const std::string& rotulo) {
    log.Adicionar(fmt::format("LOGIN[{}.{}].{}", LinhaSegura(Apelido, 64), LinhaSegura(nome, 64), rotulo), false, {},
                  stDebug);
  };
  if (!fSessao) return nullptr;
  if (nome.empty() || Senha.empty() || Apelido.empty()) {
    log.Adicionar("Algum dos parametro obrigatórios esta em branco - Destruindo a Sessao", false, {}, stError);
    DestruirSessao();
    return nullptr;
  }
  // Password guessing: after a run of failures of this user (company and name, as the user
  // cache keys them) or of this address, the try waits before its password is even looked at.
  const auto& cfg = fDM.Configuracoes();
  const TFreioLogin::Limites limites{.FalhasUsuario = cfg.FalhasLogin,
                                     .FalhasEndereco = cfg.FalhasLoginEndereco,
                                     .Espera = std::chrono::milliseconds(cfg.EsperaLogin)};
  const std::string chave =
      plataforma::MaiusculasPt(plataforma::Aparar(Apelido)) + "_" + plataforma::MaiusculasPt(plataforma::Aparar(nome));
  auto& freio = fEstado->FreioLogin;
  if (const auto espera = freio.Reservar(chave, fEndereco, limites); espera.count() != 0) {
    if (freio.Registrar(chave, fEndereco, limites))
      log.Adicionar(fmt::format("Login [{}] de {} {}: {} falhas seguidas do usuário, {} do endereço",
                                LinhaSegura(chave, 130), fEndereco,
                                espera.count() < 0 ? std::string("recusado sem verificar, tentativas demais na fila")
                                                   : fmt::format("retido {} ms", espera.count()),
                                freio.Falhas("u:" + chave), freio.Falhas("e:" + fEndereco)),
                    false, {}, stError);
    if (espera.count() < 0) {
      DestruirSessao();
      return nullptr;
    }
    std::this_thread::sleep_for(espera);
  }
  std::string rotulo = "RetornarUsuarioLogado";
  TConexaoServico c(fDM);
  try {
    auto usuario = fDM.UsuariosLogados().RetornarUsuarioLogado(nome, Senha, Apelido);
    if (!usuario) {
      freio.Falhou(chave, fEndereco, limites);
      log.Adicionar(fmt::format("{} SENHA/USUARIO/APELIDO - Falso - Destruindo a Sessao", procedimento), false, {},
                    stError);
      DestruirSessao();
      return nullptr;
    }
    freio.Acertou(chave, fEndereco);
    const int32_t codigo = usuario->CodigoUsuario;
    rotulo = fmt::format("SenhaOK - LimpaUsuario UsuarioLogado [Usuario.{:04} | {}]", codigo, usuario->NomeUsuario);
    passo(rotulo);
    fDM.LimpaUsuario(std::to_string(codigo));

    rotulo = "CriarSessao - Verificando Login Duplicado";
    passo(rotulo);
    VerificaLoginDuplicado(codigo);

    rotulo = fmt::format("CriarSessao - SessionRO [Usuario.{:04} | {}]", codigo, usuario->NomeUsuario);
    passo(rotulo);
    const TDateTime agora = fDM.Agora();
    fSessao->DefinirValor("CODIGOEMPRESA", Variant(usuario->CodigoEmpresa));
    fSessao->DefinirValor("CODIGOUSUARIO", Variant(codigo));
    fSessao->DefinirValor("NomeEmpresa", Variant(usuario->NomeEmpresa));
    fSessao->DefinirValor("NomeUsuario", Variant(usuario->NomeUsuario));
    fSessao->DefinirValor("CODIGOTIPOUSUARIO", Variant(usuario->CodigoTipoUsuario));
    fSessao->DefinirValor("NIVELACESSO", Variant(usuario->NivelAcesso));
    fSessao->DefinirValor("EventoRastreamento", Variant(false));
    fSessao->DefinirValor("DATAHORA_LOGIN", Variant::DeDataHora(agora));
    fSessao->DefinirValor("LOGIN", Variant(true));

    rotulo = "CriarSessao - LiberarListaAlarmesPresos";
    passo(rotulo);
    fDM.LiberarListaAlarmesPresos(std::to_string(codigo));

    fSessao->DefinirValor("TimeOut", Variant::DeDataHora(agora));
    rotulo = "CriarSessao - Logar Usuario no BD - Executar";
    passo(fmt::format("CriarSessao - Logar Usuario ({}) no BD - Criar Command [{}] ", codigo,
                      plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", agora)));
    InserirLogin(c, codigo, informacoes);
    rotulo = "CriarSessao - Logar Usuario no BD - Commitar";
    c.Commit();

    // The proof that lets this client re-create its session later; older ones of the user go.
    fEstado->RevogarRetomadasUsuario(codigo, fClientId);
    fEstado->RegistrarRetomada(fClientId, codigo, usuario->CodigoEmpresa);
    // The ERP password is the user's secret: it is never sent back.
    usuario->SenhaDatasul.clear();
    // What the client keeps for the operating company follows the server's setting, never the
    // company's name.
    usuario->EmpresaOperadora = usuario->CodigoEmpresa == LerEmpresaOperadora(fDM);
    return usuario;
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, fmt::format("{} -> {}.{}", rotulo, LinhaSegura(nome, 64), LinhaSegura(Apelido, 64)),
                             false);
    c.Falhou(e);
    for (const char* n : {"LOGIN", "CODIGOUSUARIO", "CODIGOEMPRESA", "NIVELACESSO", "DATAHORA_LOGIN"})
      fSessao->RemoverValor(n);
    DestruirSessao();
    return nullptr;
  }
}

void TServiceLogin::VerificaLoginDuplicado(int32_t codigoUsuario) {
  auto& log = fDM.LogLogin();
  log.Adicionar(fmt::format("VerificaLoginDuplicado[{}]", codigoUsuario), false, {}, stDebug);
  try {
    auto sessoes = fServidor.Sessoes().Lista();
    log.Adicionar(fmt::format("Contagem de Sessões ({})", sessoes.size()), false, {}, stDebug);
    const std::string propria = fSessao ? fSessao->Id() : std::string();
    for (auto it = sessoes.rbegin(); it != sessoes.rend(); ++it) {
      if (!fServidor.Sessoes().Procurar(propria, false)) break;  // the caller's own session is gone
      const auto& s = *it;
      if (!fServidor.Sessoes().Procurar(s->Id(), false)) continue;
      double x = 0;
      const auto v = s->Valor("CODIGOUSUARIO");
      const int outro = (!v.SemValor() && v.ComoNumero(x)) ? static_cast<int>(x) : 0;
      if (outro != codigoUsuario || s->Id() == propria) {
        log.Adicionar(fmt::format("UsuariosDiferentes [{}<>{}] ou GUIDs Diferentes ({}<>{})", outro, codigoUsuario,
                                  s->Id(), propria),
                      false, {}, stDebug);
        continue;
      }
      ServidorDataBase_Intf::TEventoLogin_Writer w(fServidor.Eventos());
      w.ExcludeSender = false;
      w.SessionList = {s->Id()};
      w.AoDesconectar(propria);
      fEstado->RevogarRetomada(s->Id());
      fServidor.Sessoes().Remover(s->Id());
      log.Adicionar(fmt::format("LoginDuplicado [{}] Removido do usuário [{}]", s->Id(), codigoUsuario), false, {},
                    stError);
    }
  } catch (const std::exception& e) {
    // The login goes on: the older session stays until its own time-out.
    log.AdicionarErroCritico(&e, fmt::format("VerificaLoginDuplicado[{}]", codigoUsuario), false);
  }
}

bool TServiceLogin::ReCriaSessao(const ServidorDataBase_Intf::TUsuarioLogado* Usuario) {
  auto& log = fDM.LogLogin();
  if (!Usuario) {
    log.Adicionar("* * * TENTAR RECRICAR SESSAO COM INFORMACAO DE USUARIOLOGADO NULO", false, {}, stError);
    return false;
  }
  if (!fSessao) return false;
  const int32_t codigo = Usuario->CodigoUsuario;
  std::string nome, informacoes;
  SepararUsuario(Usuario->NomeUsuario, nome, informacoes);
  log.Adicionar(fmt::format("ReCriaSessao({}) - {}", codigo, LinhaSegura(nome, 64)), false, {}, stDebug);
  // A user record alone proves nothing: the client must be the one that logged in as that user.
  if (!fEstado->RetomadaValida(fClientId, codigo, Usuario->CodigoEmpresa)) {
    log.Adicionar(fmt::format("ReCriaSessao[{}] - Sem login anterior deste cliente para o usuário", codigo), false, {},
                  stError);
    return false;
  }
  std::string rotulo = "ConfirmarUsuario";
  TConexaoServico c(fDM);
  try {
    int32_t tipo = 0, nivel = 0;
    std::string nomeEmpresa;
    {
      TComando q(c.Transacao(), sqs::ConfirmarUsuario);
      q.SetInteger("CODIGO", codigo);
      q.SetInteger("CODIGOEMPRESA", Usuario->CodigoEmpresa);
      q.Executar();
      if (!q.Proximo()) {
        log.Adicionar(fmt::format("ReCriaSessao[{}] - Usuário ou empresa inexistente ou apagado", codigo), false, {},
                      stError);
        c.Desfazer();
        fEstado->RevogarRetomada(fClientId);
        return false;
      }
      tipo = q.Campo("CODIGOTIPOUSUARIO").AsInteger();
      nivel = q.Campo("NIVEL_ACESSO").AsInteger();
      nomeEmpresa = q.Campo("NOMEEMPRESA").AsString();
      q.Fechar();
    }
    if (tipo != Usuario->CodigoTipoUsuario) {
      log.Adicionar(fmt::format("ReCriaSessao[{}] - Tipo de usuário diferente do cadastro", codigo), false, {},
                    stError);
      c.Desfazer();
      return false;
    }
    rotulo = "VerificaLoginDuplicado";
    VerificaLoginDuplicado(codigo);
    rotulo = "PopularNovoSessao";
    const TDateTime agora = fDM.Agora();
    fSessao->DefinirValor("CODIGOEMPRESA", Variant(Usuario->CodigoEmpresa));
    fSessao->DefinirValor("CODIGOUSUARIO", Variant(codigo));
    fSessao->DefinirValor("NomeEmpresa", Variant(nomeEmpresa));
    fSessao->DefinirValor("NomeUsuario", Variant(Usuario->NomeUsuario));
    fSessao->DefinirValor("CODIGOTIPOUSUARIO", Variant(tipo));
    fSessao->DefinirValor("NIVELACESSO", Variant(nivel));
    fSessao->DefinirValor("EventoRastreamento", Variant(false));
    fSessao->DefinirValor("DATAHORA_LOGIN", Variant::DeDataHora(agora));
    fSessao->DefinirValor("TimeOut", Variant::DeDataHora(agora));
    fSessao->DefinirValor("LOGIN", Variant(true));
    rotulo = "Executar Commando";
    InserirLogin(c, codigo, informacoes);
    rotulo = "Commit";
    c.Commit();
    return true;
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, fmt::format("ReCriaSessao[{}].{}", codigo, rotulo), false);
    c.Falhou(e);
    fSessao->RemoverValor("LOGIN");
    return false;
  }
}

void TServiceLogin::Logout() {
  auto& log = fDM.LogLogin();
  if (!fSessao) return;
  double x = 0;
  const auto v = fSessao->Valor("CODIGOUSUARIO");
  const int codigo = (!v.SemValor() && v.ComoNumero(x)) ? static_cast<int>(x) : 0;
  TDateTime login = 0;
  ComoData(fSessao->Valor("DATAHORA_LOGIN"), login);
  const std::string nome = codigo > 0 ? std::to_string(codigo) : "<nulo>";
  log.Adicionar(fmt::format("LOGOUT - Destruir sessão do usuário ({})", nome), false, {}, stDebug);
  TConexaoServico c(fDM);
  std::string rotulo = "DestroySession";
  try {
    if (codigo > 0 && login > 0) {
      rotulo = "Executar";
      TComando cmd(c.Transacao(), sqs::Inserir_Logout_Usuario);
      cmd.SetInteger("CODIGO_USUARIO", codigo);
      cmd.SetDateTime("DATAHORA_LOGIN", login);
      cmd.SetDateTime("DATAHORA_LOGOUT", fDM.Agora());
      cmd.Executar();
      rotulo = "Commitar";
      c.Commit();
    } else {
      log.Adicionar(fmt::format("Sessao Zerada - Usuário não identificado [{}] ou HorarioLogin Zerado [{}]", nome,
                                login > 0 ? plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", login) : "0"),
                    false, {}, stError);
    }
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, fmt::format("LOGOUT[{}].{}", nome, rotulo), false);
    c.Falhou(e);
  }
  // After the row: the deletion's own logout write then finds it closed.
  DestruirSessao();
}

void TServiceLogin::EventoRastreamento(bool Registar) {
  auto& log = fDM.LogLogin();
  const std::string nome = SessaoValida() ? fSessao->Valor("NomeUsuario").Texto() : "<NãoIdentificado>";
  log.Adicionar(fmt::format("EventoRastreamento({})={}", LinhaSegura(nome, 64), Registar ? "Sim" : "Não"), false, {},
                stDebug);
  try {
    if (fDM.LerSessao(fSessao.get(), "CODIGOUSUARIO").empty()) {
      log.Adicionar("TServiceLogin.EventoRastreamento: Sessão não reconheceu Usuário", false, {}, stError);
      return;
    }
    fSessao->DefinirValor("EventoRastreamento", Variant(Registar));
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "EventoRastreamento", false);
    fDM.Log().AdicionarErroCritico(&e, "EventoRastreamento", false);
  }
}

void TServiceLogin::TimeOutSessao() {
  const std::string id = fSessao ? fSessao->Id() : std::string();
  try {
    if (SessaoValida()) {
      fSessao->DefinirValor("TimeOut", Variant::DeDataHora(fDM.Agora()));
      fDM.Log().Adicionar(fmt::format("* * * TServiceLogin.TimeOutSessao: Sessão Validada [{}]", id), false, {},
                          stWarning);
    } else {
      fDM.Log().Adicionar(fmt::format("* * * TServiceLogin.TimeOutSessao: Sessão NÃO Validada [{}]", id), false, {},
                          stError);
    }
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, fmt::format("* * * TServiceLogin.TimeOutSessao: [{}]", id), false);
  }
}

TDateTime TServiceLogin::Ping() { return fDM.Agora(); }

bool TServiceLogin::GravarIP(const std::string& TextoIP) {
  if (!SessaoValida()) {
    fDM.LogLogin().Adicionar("GravarIP: Sessão não validada", false, {}, stError);
    return false;
  }
  fDM.LogLogin().Adicionar(LinhaSegura(TextoIP), false, {}, stError);
  return true;
}

void TServiceLogin::IncluirPermissao(int32_t CODIGOPERFIL, int32_t CODIGOTIPOUSUARIO) {
  EditarPermissao("Permissao.Insert", sqs::Permissao_Insert, CODIGOPERFIL, CODIGOTIPOUSUARIO);
}

void TServiceLogin::ExcluirPermissao(int32_t CODIGOPERFIL, int32_t CODIGOTIPOUSUARIO) {
  EditarPermissao("Permissao.Delete", sqs::Permissao_Delete, CODIGOPERFIL, CODIGOTIPOUSUARIO);
}

void TServiceLogin::EditarPermissao(const char* nome, const char* sql, int32_t perfil, int32_t tipoUsuario) {
  auto& log = fDM.LogLogin();
  if (!SessaoValida()) {
    log.Adicionar(fmt::format("{}: Sessão não validada", nome), false, {}, stError);
    return;
  }
  // Permissions are administration: the company's administrator type (level 0) only, and only
  // on the user types of the caller's own company; the operating company's administrators keep
  // every company's types (the general user-type editor is theirs), as the rights of the remote
  // tables say (TDireitos: the same setting, read when the services started).
  const int nivel = LerSessaoInteiro("NIVELACESSO", -1);
  const int empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
  if (nivel != 0 || empresa < 0) {
    log.Adicionar(fmt::format("{} ({}, {}): usuário [{}] sem direito de administrador", nome, perfil, tipoUsuario,
                              LerSessaoInteiro("CODIGOUSUARIO", 0)),
                  false, {}, stError);
    return;
  }
  const auto direitos = TDireitos::DoServidor(fServidor);
  const bool todas = direitos && direitos->AdministradorOperadora(Sessao());
  TConexaoServico c(fDM);
  try {
    {
      TComando q(c.Transacao(), sqs::TipoUsuarioDaEmpresa);
      q.SetInteger("CODIGOTIPOUSUARIO", tipoUsuario);
      q.SetInteger("CODIGOEMPRESA", empresa);
      q.SetInteger("TODAS", todas ? 1 : 0);
      q.Executar();
      const bool daEmpresa = q.Proximo();
      q.Fechar();
      if (!daEmpresa) {
        log.Adicionar(fmt::format("{} ({}, {}): tipo de usuário de outra empresa", nome, perfil, tipoUsuario), false,
                      {}, stError);
        c.Desfazer();
        return;
      }
    }
    TComando cmd(c.Transacao(), sql);
    cmd.SetInteger("CODIGOTIPOUSUARIO", tipoUsuario);
    cmd.SetInteger("CODIGOPERFIL", perfil);
    cmd.Executar();
    c.Commit();
  } catch (const std::exception& e) {
    // The caller is not told: the client's permission screen re-reads the rows.
    log.AdicionarErroCritico(&e, nome, false);
    c.Falhou(e);
  }
}

}  // namespace dbclient
