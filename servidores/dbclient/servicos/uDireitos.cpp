/*
 * Decides for each remote call whether the session's user may make it, by looking up the
 * operation's entry in the rights map and testing the session against it. Functionality rights go
 * from the session's user type to a per-type cache, and on a miss to a query on a connection this
 * object keeps for itself. A failed reading or an operation without an entry ends in refusal. One
 * mutex guards the cache and another the connection, so cached answers don't wait for a query.
 * Calls that may change permissions empty the cache as they are let through. A process-wide
 * registry gives the rights object of a server.
 */
#include "servidores/dbclient/servicos/uDireitos.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/dbclient/host/unDMPrincipal.h"

namespace dbclient {

namespace bd = plataforma::bd;
using tabelas::TipoDireito;

namespace {

// Converts byte by byte; the cast matters because toupper is undefined for negative char values,
// which non-ASCII bytes can be.
std::string Maiusculas(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A call that may change permissions: what is kept is read again afterwards.
bool MudaPermissoes(const std::string& op) {
  return op == "IncluirPermissao" || op == "ExcluirPermissao" || op == "AtualizarPermissoesAdmin" || op == "UpdateData";
}

std::mutex& MutexRegistro() {
  static std::mutex m;
  return m;
}
// Callers hold MutexRegistro for the whole access, since the map itself has no locking.
std::map<const remoto::Servidor*, std::shared_ptr<TDireitos>>& Registro() {
  static std::map<const remoto::Servidor*, std::shared_ptr<TDireitos>> r;
  return r;
}

}  // namespace

std::vector<std::string> LerContasServidor(TdmPrincipal& dm) {
  std::vector<std::string> contas;
  try {
    plataforma::config::ArquivoIni ini(plataforma::config::PastaPrograma() / "PonteCliente.dat");
    const std::string texto = ini.LerTexto("ChamadaRemota", "ContasServidor", "", true);
    ini.SalvarSeModificado();
    size_t i = 0;
    // Using <= lets the last piece be handled: with "a, b" the pieces are "a" and " b", then i
    // becomes 5, past the size of 4, and the loop ends.
    while (i <= texto.size()) {
      const size_t f = std::min(texto.find(',', i), texto.size());
      std::string n = texto.substr(i, f - i);
      // On an all-blank piece find_first_not_of gives npos, so everything is erased; the next line
      // then computes npos + 1 = 0 on an empty string, and the piece is dropped.
      n.erase(0, n.find_first_not_of(" \t"));
      n.erase(n.find_last_not_of(" \t") + 1);
      if (!n.empty()) contas.push_back(n);
      i = f + 1;
    }
  } catch (const std::exception& e) {
    dm.Log().AdicionarErroCritico(&e, "LerContasServidor [ChamadaRemota] ContasServidor", false);
  }
  return contas;
}

// An empty name matches no account, so a session without a user name is not taken for a server
// account.
bool EhContaServidor(const std::vector<std::string>& contas, const std::string& nome) {
  const std::string n = Maiusculas(nome);
  return !n.empty() &&
         std::any_of(contas.begin(), contas.end(), [&](const std::string& c) { return Maiusculas(c) == n; });
}

// The map is kept by reference and must outlive this object.
TDireitos::TDireitos(TdmPrincipal& dm, TOpcoesDireitos opcoes, const tabelas::MapaDireitos& mapa)
    : fDM(dm), fOpcoes(std::move(opcoes)), fMapa(mapa) {}

// The caller receives shared ownership, so the object stays alive even if Registrar replaces the
// entry meanwhile.
std::shared_ptr<TDireitos> TDireitos::DoServidor(const remoto::Servidor& servidor) {
  std::lock_guard g(MutexRegistro());
  auto i = Registro().find(&servidor);
  return i == Registro().end() ? nullptr : i->second;
}

void TDireitos::Registrar(const remoto::Servidor& servidor, std::shared_ptr<TDireitos> direitos) {
  std::lock_guard g(MutexRegistro());
  Registro()[&servidor] = std::move(direitos);
}

void TDireitos::Verificar(remoto::Sessao& sessao, const remoto::Chamada& chamada) {
  const tabelas::Direito* d = fMapa.Procurar(chamada.Interface(), chamada.Operacao());
  bool ok = false;
  if (d) {
    // There is no default branch: a type not listed leaves ok false and is refused.
    switch (d->Tipo) {
      case TipoDireito::Livre:
      case TipoDireito::Sessao: ok = true; break;
      case TipoDireito::Servidor: ok = ContaServidor(&sessao); break;
      // Level 0 is the administrator, so a missing value reads as -1 and can't pass for one.
      case TipoDireito::Administrador: ok = fDM.LerSessaoInteiro(&sessao, "NIVELACESSO", -1) == 0; break;
      case TipoDireito::AdministradorOperadora: ok = AdministradorOperadora(&sessao); break;
      case TipoDireito::Funcionalidades: ok = PossuiFuncionalidade(&sessao, d->Codigos); break;
    }
  }
  if (!ok) {
    fDM.Log().Adicionar(
        fmt::format("T{}.{}: usuário [{}] sem permissão{}", chamada.Interface(), chamada.Operacao(),
                    fDM.LerSessaoInteiro(&sessao, "CODIGOUSUARIO", 0), d ? "" : " (operação fora do mapa de direitos)"),
        false, {}, stError);
    throw EROException(kSemPermissao);
  }
  // Runs before the operation itself, so a reading may still see the old rows; Permissoes allows
  // for that with a short expiry.
  if (MudaPermissoes(chamada.Operacao())) Invalidar();
}

bool TDireitos::SemSessao(const remoto::Chamada& chamada) const {
  const tabelas::Direito* d = fMapa.Procurar(chamada.Interface(), chamada.Operacao());
  return d && d->Tipo == TipoDireito::Livre;
}

// One matching entry is enough. The special words are tried first, then the whole list goes to
// PossuiFuncionalidade; an empty list gives false.
bool TDireitos::Permitido(const remoto::Sessao* sessao, const std::vector<std::string>& funcionalidades) {
  for (const auto& f : funcionalidades) {
    if (f == "*") return true;
    if (f == "administrador-operadora" && AdministradorOperadora(sessao)) return true;
    if (f == "administrador" && sessao && fDM.LerSessaoInteiro(sessao, "NIVELACESSO", -1) == 0) return true;
  }
  return PossuiFuncionalidade(sessao, funcionalidades);
}

bool TDireitos::PossuiFuncionalidade(const remoto::Sessao* sessao, const std::vector<std::string>& codigos) {
  if (!sessao || codigos.empty()) return false;
  const int tipo = fDM.LerSessaoInteiro(sessao, "CODIGOTIPOUSUARIO", 0);
  // A session without a user type reads as 0 and is refused without a query.
  if (tipo <= 0) return false;
  auto p = Permissoes(tipo);
  return p && p->PossuiAlgum(codigos);
}

bool TDireitos::AdministradorOperadora(const remoto::Sessao* sessao) {
  return sessao && fDM.LerSessaoInteiro(sessao, "NIVELACESSO", -1) == 0 &&
         fDM.LerSessaoInteiro(sessao, "CODIGOEMPRESA", -1) == fOpcoes.EmpresaOperadora;
}

bool TDireitos::ContaServidor(const remoto::Sessao* sessao) {
  return sessao && EhContaServidor(fOpcoes.ContasServidor, fDM.LerSessao(sessao, "NomeUsuario"));
}

void TDireitos::Invalidar() {
  std::lock_guard g(fMutex);
  fLidos.clear();
  fUltimaInvalidacao = std::chrono::steady_clock::now();
}

// fMutex is released during the query, so two threads may read the same type at once; the later
// one overwrites the entry.
std::shared_ptr<const tabelas::PermissoesTipo> TDireitos::Permissoes(int tipoUsuario) {
  const auto agora = std::chrono::steady_clock::now();
  {
    std::lock_guard g(fMutex);
    auto i = fLidos.find(tipoUsuario);
    if (i != fLidos.end() && agora < i->second.Vence) return i->second.Permissoes;
  }
  auto p = LerPermissoes(tipoUsuario);
  // A failed reading is not kept, so the next call tries again.
  if (!p) return p;
  std::lock_guard g(fMutex);
  // Read just after a change was let through: that change may not have committed yet.
  const bool logoAposMudanca = agora - fUltimaInvalidacao < fOpcoes.Validade;
  // With a Validade of 30 s and a change at 0 s, a reading at 10 s expires at 11 s, while one at
  // 31 s expires at 61 s. A change during the reading makes the difference negative, which also
  // selects the short expiry.
  fLidos[tipoUsuario] = {p, agora + (logoAposMudanca ? std::chrono::milliseconds(1000) : fOpcoes.Validade)};
  return p;
}

std::shared_ptr<const tabelas::PermissoesTipo> TDireitos::LerPermissoes(int tipoUsuario) {
  std::lock_guard g(fMutexBanco);
  for (int tentativa = 0; tentativa < 2; ++tentativa) {
    try {
      if (!fBanco) {
        if (!fDM.Pool()) return nullptr;
        // The pool's role: without it an installation's own database user reads no permission
        // and every user would be refused everything.
        fBanco = fDM.Pool()->AbrirPropria();
      }
      // Created anew on each attempt, so rows from a failed first attempt are not carried over.
      auto p = std::make_shared<tabelas::PermissoesTipo>();
      bd::TTransacao t(*fBanco, {.SomenteLeitura = true});
      // The rows the client's menu is built from (its "Permissoes" table): entries of the type,
      // neither the type nor the entry deleted.
      bd::TComando q(
          t,
          "SELECT P.TAG, P.TIPOMENU, PAI.TAG, PAI.TIPOMENU FROM TIPOS_USUARIOS T "
          "JOIN PERMISSOES PM ON PM.CODIGOTIPOUSUARIO = T.CODIGO JOIN PERFIL P ON P.CODIGO = PM.CODIGOPERFIL "
          "LEFT JOIN PERFIL PAI ON PAI.CODIGO = P.CODIGOPAI WHERE T.CODIGO = :T "
          "AND COALESCE(T.APAGADO, 'F') = 'F' AND COALESCE(P.APAGADO, 'F') = 'F'");
      q.SetInteger("T", tipoUsuario);
      q.Executar();
      while (q.Proximo()) {
        if (q.Campo(0u).IsNull()) continue;
        const bool menu = !q.Campo(1u).IsNull() && q.Campo(1u).AsString() == "T";
        // The LEFT JOIN gives nulls for an entry without a parent: pai stays empty and paiMenu
        // false.
        std::optional<int64_t> pai;
        if (!q.Campo(2u).IsNull()) pai = q.Campo(2u).AsInt64();
        const bool paiMenu = !q.Campo(3u).IsNull() && q.Campo(3u).AsString() == "T";
        p->Adicionar(q.Campo(0u).AsInt64(), menu, pai, paiMenu);
      }
      t.Commit();
      return p;
    } catch (const std::exception& e) {
      // A broken connection is opened again once; otherwise the call is refused (nothing is
      // granted on a failed reading).
      fBanco.reset();
      if (tentativa == 1) fDM.Log().AdicionarErroCritico(&e, "TDireitos.LerPermissoes", false);
    }
  }
  return nullptr;
}

}  // namespace dbclient
