#include "servidores/dbclient/servicos/uProcessadoresUsuarios.h"

#include <fmt/format.h>

#include "plataforma/bd/banco.h"
#include "plataforma/base/senha.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uDadosRemotos.h"

namespace dbclient {

namespace bd = plataforma::bd;
using tabelas::Alteracao;
using tabelas::MotorServidor;
using tabelas::TipoAlteracao;
using tabelas::Valor;

namespace {

// The type that the administrator users have; no one creates, gives, changes or deletes it here.
constexpr const char* kAdministrador = "ADMINISTRADOR";

std::string Normalizado(std::string s) {
  const auto i = s.find_first_not_of(' ');
  if (i == std::string::npos) return {};
  s = s.substr(i, s.find_last_not_of(' ') - i + 1);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A password already in the stored form (the client's settings may keep the initial password
// only as such a hash): pbkdf2_sha256$<iterations>$<salt>$<32-byte hash>, both in Base64.
bool EhHashSenha(const std::string& s) {
  std::vector<std::string> partes;
  size_t inicio = 0;
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == '$') {
      partes.push_back(s.substr(inicio, i - inicio));
      inicio = i + 1;
    }
  if (partes.size() != 4 || partes[0] != "pbkdf2_sha256" || partes[1].empty() || partes[1].size() > 9) return false;
  for (char c : partes[1])
    if (c < '0' || c > '9') return false;
  std::string sal, hash;
  return std::stoul(partes[1]) >= 1000 && plataforma::DecodificarBase64(partes[2], sal) && !sal.empty() &&
         plataforma::DecodificarBase64(partes[3], hash) && hash.size() == 32;
}

// The caller's access level (a smaller number is more privileged).
int64_t NivelDoChamador(MotorServidor& m) {
  bd::TComando q(m.Transacao(),
                 "SELECT T.NIVEL_ACESSO FROM USUARIOS U JOIN TIPOS_USUARIOS T ON T.CODIGO = U.CODIGOTIPOUSUARIO "
                 "WHERE U.CODIGO = :U");
  q.SetInt64("U", m.Contexto().CodigoUsuario);
  q.Executar();
  if (!q.Proximo() || q.Campo(0u).IsNull()) throw EDatabaseError("the caller has no user type");
  return q.Campo(0u).AsInt64();
}

void ExigirNivel(MotorServidor& m, int64_t nivel) {
  const int64_t meu = NivelDoChamador(m);
  if (nivel < meu)
    throw EDatabaseError(fmt::format("Só é possível criar usuários com nível igual ou superior à {}", meu));
}

struct TipoGuardado {
  bool existe = false;
  int64_t nivel = 0, empresa = -1;
  std::string descricao;
  bool apagado = false;
};

TipoGuardado LerTipo(MotorServidor& m, const Valor& codigo) {
  TipoGuardado t;
  if (codigo.Nulo()) return t;
  bd::TComando q(m.Transacao(),
                 "SELECT NIVEL_ACESSO, DESCRICAO, CODIGOEMPRESA, APAGADO FROM TIPOS_USUARIOS WHERE CODIGO = :C");
  q.SetInt64("C", codigo.ComoInteiro());
  q.Executar();
  if (!q.Proximo()) return t;
  t.existe = true;
  t.nivel = q.Campo(0u).IsNull() ? 0 : q.Campo(0u).AsInt64();
  t.descricao = q.Campo(1u).IsNull() ? "" : Normalizado(q.Campo(1u).AsString());
  t.empresa = q.Campo(2u).IsNull() ? -1 : q.Campo(2u).AsInt64();
  t.apagado = !q.Campo(3u).IsNull() && q.Campo(3u).AsString() == "T";
  return t;
}

// A type given to a user: of the caller's company, in use, not the administrator type, and not
// more privileged than the caller's own.
void ConferirTipoDado(MotorServidor& m, const Valor& codigo) {
  const TipoGuardado t = LerTipo(m, codigo);
  if (!t.existe || t.apagado || t.empresa != m.Contexto().CodigoEmpresa)
    throw EDatabaseError("Usuarios.Edita: the user type is not one of the company's");
  if (t.descricao == kAdministrador) throw EDatabaseError("Usuarios.Edita: the administrator type cannot be given");
  ExigirNivel(m, t.nivel);
}

// A user the caller changes or deletes: the caller himself, or one whose type is not more
// privileged than the caller's.
void ConferirUsuarioAlvo(MotorServidor& m, const Valor& codigo, const char* tabela) {
  if (codigo.ComoInteiro() == m.Contexto().CodigoUsuario) return;
  bd::TComando q(m.Transacao(),
                 "SELECT T.NIVEL_ACESSO FROM USUARIOS U LEFT JOIN TIPOS_USUARIOS T ON T.CODIGO = U.CODIGOTIPOUSUARIO "
                 "WHERE U.CODIGO = :U AND U.CODIGOEMPRESA = :E");
  q.SetInt64("U", codigo.ComoInteiro());
  q.SetInt64("E", m.Contexto().CodigoEmpresa);
  q.Executar();
  if (!q.Proximo())
    throw EDatabaseError(fmt::format("{}: the row was not found or belongs to another company", tabela));
  const int64_t nivel = q.Campo(0u).IsNull() ? 0 : q.Campo(0u).AsInt64();
  q.Fechar();
  if (nivel < NivelDoChamador(m))
    throw EDatabaseError(fmt::format("{}: a user more privileged than the caller cannot be changed", tabela));
}

void ConferirNomeUnico(MotorServidor& m, const std::string& nome, int64_t codigo) {
  bd::TComando q(
      m.Transacao(),
      "SELECT COUNT(*) FROM USUARIOS WHERE UPPER(NOME) = UPPER(CAST(:N AS VARCHAR(250))) AND CODIGOEMPRESA = :E "
      "AND COALESCE(APAGADO, 'F') = 'F' AND CODIGO <> :C");
  q.SetString("N", nome);
  q.SetInt64("E", m.Contexto().CodigoEmpresa);
  q.SetInt64("C", codigo);
  q.Executar();
  if (q.Proximo() && q.Campo(0u).AsInt64() > 0) throw EDatabaseError("Usuário já cadastrado para a empresa!");
}

void ProcessarUsuario(TdmPrincipal& dm, MotorServidor& m, Alteracao& a) {
  (void)dm;
  if (a.Tipo == TipoAlteracao::Exclusao) return;
  const std::string nome = Normalizado(a.Novo("NOME").ComoTexto());
  if (nome.empty()) throw EDatabaseError("O campo \"Nome\" deve ser preenchido");
  const std::string senha = a.TemCampo("SENHA") ? a.Novo("SENHA").ComoTexto() : std::string();
  if (a.Tipo == TipoAlteracao::Insercao) {
    // A new user gets the initial password; a user without one could never log in.
    if (senha.empty()) throw EDatabaseError("Usuarios.Edita: a new user needs the initial password");
    ConferirNomeUnico(m, nome, -1);
    ConferirTipoDado(m, a.Novo("CODIGOTIPOUSUARIO"));
  } else {
    ConferirUsuarioAlvo(m, a.Antigo("CODIGO"), "Usuarios.Edita");
    if (Normalizado(a.Antigo("NOME").ComoTexto()) != nome) ConferirNomeUnico(m, nome, a.Antigo("CODIGO").ComoInteiro());
    if (!(a.Novo("CODIGOTIPOUSUARIO") == a.Antigo("CODIGOTIPOUSUARIO")))
      ConferirTipoDado(m, a.Novo("CODIGOTIPOUSUARIO"));
  }
  // Stored only as a hash; the audit row shows it as "*****" and no answer carries it back.
  if (!senha.empty() && !EhHashSenha(senha)) a.DefinirNovo("SENHA", Valor(HashSenha(senha)));
}

// A user type written by the caller: not more privileged than his own, never the administrator
// type; an existing one only when it is neither.
void ProcessarTipo(MotorServidor& m, Alteracao& a, const char* tabela) {
  if (a.Tipo != TipoAlteracao::Insercao) {
    const TipoGuardado t = LerTipo(m, a.Antigo("CODIGO"));
    if (!t.existe) throw EDatabaseError(fmt::format("{}: the row was not found", tabela));
    if (t.descricao == kAdministrador)
      throw EDatabaseError(fmt::format("{}: the administrator type cannot be changed", tabela));
    ExigirNivel(m, t.nivel);
  }
  if (a.Tipo == TipoAlteracao::Exclusao) {
    bd::TComando q(m.Transacao(),
                   "SELECT COUNT(*) FROM USUARIOS WHERE CODIGOTIPOUSUARIO = :C AND COALESCE(APAGADO, 'F') = 'F'");
    q.SetInt64("C", a.Antigo("CODIGO").ComoInteiro());
    q.Executar();
    if (q.Proximo() && q.Campo(0u).AsInt64() > 0)
      throw EDatabaseError(
          "Não é possível efetuar a exclusão! Existem usuários associados a este \"Tipo de Usuário\"!");
    return;
  }
  if (Normalizado(a.Novo("DESCRICAO").ComoTexto()) == kAdministrador)
    throw EDatabaseError(fmt::format("{}: the administrator type cannot be created", tabela));
  const Valor& nivel = a.Novo("NIVEL_ACESSO");
  if (nivel.Nulo()) throw EDatabaseError("Campo \"Nível de Acesso\" deve conter um valor numérico");
  ExigirNivel(m, nivel.ComoInteiro());
  if (a.Tipo == TipoAlteracao::Insercao && a.TemCampo("CODIGOUSUARIO"))
    a.DefinirNovo("CODIGOUSUARIO", Valor(static_cast<long long>(m.Contexto().CodigoUsuario)));
}

// A new link row: its user and its group both of the caller's company.
void ConferirLigacao(MotorServidor& m, Alteracao& a, const char* campoGrupo, const char* tabelaGrupo,
                     const char* tabela) {
  const auto empresaDe = [&](const std::string& sql, const Valor& codigo) -> int64_t {
    if (codigo.Nulo()) return -1;
    bd::TComando q(m.Transacao(), sql);
    q.SetInt64("C", codigo.ComoInteiro());
    q.Executar();
    if (!q.Proximo() || q.Campo(0u).IsNull()) return -1;
    return q.Campo(0u).AsInt64();
  };
  const int64_t empresa = m.Contexto().CodigoEmpresa;
  if (empresaDe("SELECT CODIGOEMPRESA FROM USUARIOS WHERE CODIGO = :C", a.Novo("CODIGOUSUARIO")) != empresa)
    throw EDatabaseError(fmt::format("{}: the user is not one of the company's", tabela));
  // The group table's name is one of this file's constants, never the client's.
  if (empresaDe(fmt::format("SELECT CODIGOEMPRESA FROM {} WHERE CODIGO = :C", tabelaGrupo), a.Novo(campoGrupo)) !=
      empresa)
    throw EDatabaseError(fmt::format("{}: the group is not one of the company's", tabela));
}

void ApagarAbaixo(MotorServidor& m, const char* sql, const Valor& codigo) {
  bd::TComando q(m.Transacao(), sql);
  q.SetInt64("C", codigo.ComoInteiro());
  q.Executar();
}

}  // namespace

void AdicionarProcessadoresUsuarios(std::map<std::string, tabelas::Processador, std::less<>>& p, TdmPrincipal& dm) {
  // The permission editor's audit row: written once, never changed or deleted, and always in
  // the name of the session's user, whatever the client sent.
  p["Logs.Sistema"] = {.Nome = "bp_LogsSistema",
                       .Insere = true,
                       .Altera = false,
                       .ComandoExclusao = {},
                       .Antes =
                           [](MotorServidor& m, Alteracao& a) {
                             if (a.Tipo != TipoAlteracao::Insercao) return;
                             a.DefinirNovo("CODIGOUSUARIO", Valor(static_cast<long long>(m.Contexto().CodigoUsuario)));
                           },
                       .Depois = {}};
  // Users: the list deletes (soft), the editor writes. The server reads its users once a day for
  // the logins, so every change of a user, or of a user type (the level the login hands out), is
  // marked for the next login's reading: a new password takes effect, a deleted user logs in no
  // more, a type's new level is the one the next login gets.
  const auto recarregar = [&dm](MotorServidor&, Alteracao&) { dm.UsuariosLogados().MarcarRecargaUsuarios(); };
  p["Usuarios.Browse"] = {
      .Nome = "bp_Usuarios",
      .Insere = false,
      .Altera = false,
      .ComandoExclusao = "bp.Usuarios.Delete",
      .Antes = [](MotorServidor& m, Alteracao& a) { ConferirUsuarioAlvo(m, a.Antigo("CODIGO"), "Usuarios.Browse"); },
      .Depois = recarregar};
  p["Usuarios.Edita"] = {.Nome = "bp_Usuarios",
                         .ComandoExclusao = "bp.Usuarios.Delete",
                         .Antes =
                             [&dm](MotorServidor& m, Alteracao& a) {
                               if (a.Tipo == TipoAlteracao::Exclusao)
                                 ConferirUsuarioAlvo(m, a.Antigo("CODIGO"), "Usuarios.Edita");
                               ProcessarUsuario(dm, m, a);
                             },
                         .Depois = recarregar};
  // A user's control groups and sector groups: links of a user of the caller's company to a group
  // of the caller's company only (the update and delete of an existing link are checked by the
  // table's company statement; a new link is checked here).
  p["Usuarios.GruposControle"] = {.Nome = "bp_UsuariosGruposControle",
                                  .ComandoExclusao = "bp.UsuariosGruposControle.Delete",
                                  .Antes =
                                      [](MotorServidor& m, Alteracao& a) {
                                        if (a.Tipo == TipoAlteracao::Exclusao) return;
                                        ConferirLigacao(m, a, "CODIGOGRUPOCONTROLE", "GRUPOSCONTROLE",
                                                        "Usuarios.GruposControle");
                                      },
                                  .Depois = {}};
  p["Usuarios.GruposSetoresSelecionados"] = {.Nome = "bp_UsuariosGruposSetor",
                                             .ComandoExclusao = "bp.UsuariosGruposSetor.Delete",
                                             .Antes =
                                                 [](MotorServidor& m, Alteracao& a) {
                                                   if (a.Tipo == TipoAlteracao::Exclusao) return;
                                                   ConferirLigacao(m, a, "CODIGOGRUPO", "SETORES_GRUPOS",
                                                                   "Usuarios.GruposSetoresSelecionados");
                                                 },
                                             .Depois = {}};
  const struct {
    const char* tabela;
    const char* exclusao;
  } tipos[] = {{"UsuariosTipos.Browse", "bp.UsuariosTipos.Delete"},
               {"UsuariosTipos.Edita", "bp.UsuariosTipos.Delete"},
               {"UsuariosEmpresaTipos.Browse", "bp.UsuariosEmpresaTipos.Delete"},
               {"UsuariosEmpresaTipos.Edita", "bp.UsuariosEmpresaTipos.Delete"}};
  for (const auto& t : tipos) {
    const bool lista = std::string_view(t.tabela).ends_with(".Browse");
    p[t.tabela] = {.Nome = "bp_TiposUsuarios",
                   .Insere = !lista,
                   .Altera = !lista,
                   .ComandoExclusao = t.exclusao,
                   .Antes = [nome = t.tabela](MotorServidor& m, Alteracao& a) { ProcessarTipo(m, a, nome); },
                   .Depois = recarregar};
  }
  // The menu hierarchy: renames, parents, positions and deletion marks go through the list; a
  // deleted item is only marked, never removed, as permissions still name it.
  p["Menu.Perfil.Browse"] = {.Nome = "bp_Perfil", .Insere = false, .ComandoExclusao = "bp.Perfil.Delete"};
  p["Menu.Perfil.Edit"] = {.Nome = "bp_Perfil", .ComandoExclusao = "bp.Perfil.Delete"};
  // The functionality catalogue: a menu or module deleted takes its modules and functionalities
  // with it, which the client drops only locally.
  p["Funcionalidades.Edita"] = {.Nome = "bp_Menu",
                                .ComandoExclusao = "bp.Funcionalidades.Menu.Delete",
                                .Antes =
                                    [](MotorServidor& m, Alteracao& a) {
                                      if (a.Tipo != TipoAlteracao::Exclusao) return;
                                      ApagarAbaixo(m,
                                                   "DELETE FROM FUNCIONALIDADES WHERE CODIGOMODULO IN "
                                                   "(SELECT CODIGO FROM MODULOS WHERE CODIGOMENU = :C)",
                                                   a.Antigo("CODIGO"));
                                      ApagarAbaixo(m, "DELETE FROM MODULOS WHERE CODIGOMENU = :C", a.Antigo("CODIGO"));
                                    },
                                .Depois = {}};
  p["Funcionalidades.Modulos"] = {.Nome = "bp_Modulos",
                                  .ComandoExclusao = "bp.Funcionalidades.Modulos.Delete",
                                  .Antes =
                                      [](MotorServidor& m, Alteracao& a) {
                                        if (a.Tipo != TipoAlteracao::Exclusao) return;
                                        ApagarAbaixo(m, "DELETE FROM FUNCIONALIDADES WHERE CODIGOMODULO = :C",
                                                     a.Antigo("CODIGO"));
                                      },
                                  .Depois = {}};
  p["Funcionalidades.ListaFuncionalidades"] = {.Nome = "bp_Funcionalidades",
                                               .ComandoExclusao = "bp.Funcionalidades.Delete"};
}

}  // namespace dbclient
