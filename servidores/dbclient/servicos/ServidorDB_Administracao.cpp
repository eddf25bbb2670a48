// TServidorDB: administration — connected users and their disconnection, the notice board, the
// administrator permissions of a company, files under the configured roots, the query console and
// the retired service-control operations.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "plataforma/base/excecoes.h"
#include "plataforma/bd/banco.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/ServidorDB_Impl.h"
#include "servidores/dbclient/servicos/uComandosAdministracao.h"
#include "servidores/dbclient/servicos/uDadosRemotos.h"

namespace dbclient {

using plataforma::bd::TComando;
namespace sdb = ServidorDataBase_Intf;
namespace sqa = sql::administracao;
namespace fs = std::filesystem;

namespace {

// The largest file AbrirArquivo hands back: the answer must fit in one call of the remote-call
// server (2 MB frames), with room for the frame's own fields.
constexpr uintmax_t kLimiteArquivo = 2000000;

bool Inteiro(const contrato::Variant& v, int& x) {
  double d = 0;
  if (v.SemValor() || !v.ComoNumero(d) || d != std::trunc(d)) return false;
  x = static_cast<int>(d);
  return true;
}

// Inside `raiz` (both canonical): the root itself or below it.
bool Dentro(const fs::path& p, const fs::path& raiz) {
  auto r = raiz.begin();
  auto q = p.begin();
  for (; r != raiz.end(); ++r, ++q) {
    if (r->empty()) continue;  // the trailing element of a root written with a final separator
    if (q == p.end() || *q != *r) return false;
  }
  return true;
}

}  // namespace

// ---- Settings ----

std::vector<std::string> TServidorDB::RaizesArquivos() {
  // [Arquivos] Raizes: folders separated by ";" (none by default: no file is served). A root that
  // holds the settings folder would hand out the database password and the broker credentials:
  // it is refused.
  std::vector<std::string> raizes;
  std::string texto;
  try {
    plataforma::config::ArquivoIni ini(plataforma::config::PastaPrograma() / "PonteCliente.dat");
    texto = ini.LerTexto("Arquivos", "Raizes", "", true);
    ini.SalvarSeModificado();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "TServidorDB.RaizesArquivos", false);
    return raizes;
  }
  std::error_code ec;
  const fs::path config = fs::weakly_canonical(plataforma::config::PastaPrograma(), ec);
  size_t i = 0;
  while (i <= texto.size()) {
    size_t f = texto.find(';', i);
    if (f == std::string::npos) f = texto.size();
    std::string r = texto.substr(i, f - i);
    r.erase(0, r.find_first_not_of(" \t"));
    r.erase(r.find_last_not_of(" \t") + 1);
    i = f + 1;
    if (r.empty()) continue;
    std::replace(r.begin(), r.end(), '\\', '/');
    const fs::path raiz = fs::weakly_canonical(fs::path(r), ec);
    if (ec || !raiz.is_absolute() || !fs::is_directory(raiz, ec)) {
      fDM.Log().Adicionar(fmt::format("Arquivos: raiz [{}] não é uma pasta e foi ignorada", r), false, {}, stError);
      continue;
    }
    if (!config.empty() && Dentro(config, raiz)) {
      fDM.Log().Adicionar(fmt::format("Arquivos: raiz [{}] contém a pasta de configurações e foi recusada", r), false,
                          {}, stError);
      continue;
    }
    raizes.push_back(raiz.string());
  }
  return raizes;
}

int TServidorDB::EmpresaOperadora() { return LerEmpresaOperadora(fDM); }

// ---- Rights ----

bool TServidorDB::EhAdministradorOperadora() {
  return Administrador() && LerSessaoInteiro("CODIGOEMPRESA", -1) == EmpresaOperadora();
}

bool TServidorDB::AdministradorOperadora(const char* nome) {
  ExigirSessao();
  if (EhAdministradorOperadora()) return true;
  fDM.Log().Adicionar(fmt::format("{}: usuário [{}] não é administrador da empresa operadora", nome,
                                  LerSessaoInteiro("CODIGOUSUARIO", 0)),
                      false, {}, stError);
  return false;
}

std::set<int> TServidorDB::EmpresasAlcancadas() {
  std::set<int> r;
  TConexaoServico c(fDM);
  try {
    TComando q(c.Transacao(), sqa::EmpresasAlcancadas);
    q.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", -1));
    q.Executar();
    while (q.Proximo()) r.insert(q.Campo(0u).AsInteger());
    c.Commit();
  } catch (const std::exception& e) {
    c.Falhou(e);
    throw;
  }
  r.insert(LerSessaoInteiro("CODIGOEMPRESA", -1));
  return r;
}

// ---- Users and notices ----

std::unique_ptr<sdb::ListaAdmUsuarios> TServidorDB::GetUsuarios() {
  ExigirAdministrador("GetUsuarios");
  auto lista = std::make_unique<sdb::ListaAdmUsuarios>();
  try {
    const auto empresas = EmpresasAlcancadas();
    for (const auto& s : fServidor.Sessoes().Lista()) {
      if (!fServidor.Sessoes().Procurar(s->Id(), false)) continue;  // gone meanwhile
      int empresa = 0;
      if (!Inteiro(s->Valor("CODIGOEMPRESA"), empresa) || !empresas.count(empresa)) continue;
      auto& u = lista->Add();
      Inteiro(s->Valor("CODIGOUSUARIO"), u.Codigo);
      u.Empresa = s->Valor("NOMEEMPRESA").Texto();
      u.Usuario = s->Valor("NOMEUSUARIO").Texto();
      double d = 0;
      const auto login = s->Valor("DATAHORA_LOGIN");
      if (!login.SemValor() && login.ComoNumero(d)) u.Conectado = d;
      u.Eventos = s->Valor("EVENTORASTREAMENTO").Texto();
    }
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "TServidorDB.GetUsuarios", false);
  }
  return lista;
}

bool TServidorDB::DesconectarUsuario(const std::string& Mensagem, int32_t CodigoUsuario) {
  ExigirAdministrador("DesconectarUsuario");
  // Only a user of a company the caller reaches; the answer tells whether a session was ended
  // (the client drops the user's row on true).
  int empresa = -1;
  {
    TConexaoServico c(fDM);
    try {
      TComando q(c.Transacao(), sqa::EmpresaUsuario);
      q.SetInteger("CODIGOUSUARIO", CodigoUsuario);
      q.Executar();
      if (q.Proximo() && !q.Campo(0u).IsNull()) empresa = q.Campo(0u).AsInteger();
      q.Fechar();
      c.Commit();
    } catch (const std::exception& e) {
      fDM.Log().AdicionarErroCritico(&e, "TServidorDB.DesconectarUsuario", false);
      c.Falhou(e);
      return false;
    }
  }
  if (empresa < 0 || !EmpresasAlcancadas().count(empresa)) {
    fDM.Log().Adicionar(fmt::format("DesconectarUsuario: usuário [{}] fora das empresas do usuário [{}]", CodigoUsuario,
                                    LerSessaoInteiro("CODIGOUSUARIO", 0)),
                        false, {}, stError);
    return false;
  }
  size_t sessoes = 0;
  for (const auto& s : fServidor.Sessoes().Lista()) {
    int u = 0;
    if (Inteiro(s->Valor("CODIGOUSUARIO"), u) && u == CodigoUsuario) ++sessoes;
  }
  fDM.DesconectarUsuario(Mensagem, CodigoUsuario);
  return sessoes > 0;
}

void TServidorDB::ProcessarInformativos(const sdb::TInformativos* Informativos) {
  ExigirAdministrador("ProcessarInformativos");
  if (!Informativos) return;
  // Each logged-in session of the companies the caller reaches is told once: every one when the
  // notice does not start today, otherwise only those of the companies listed.
  const auto alcancadas = EmpresasAlcancadas();
  std::set<int> listadas;
  if (Informativos->Empresas)
    for (int32_t i = 0; i < Informativos->Empresas->GetCount(); ++i)
      listadas.insert(Informativos->Empresas->GetItems(i));
  const bool hoje = std::floor(Informativos->DataHoraIni) == std::floor(fDM.Agora());
  for (const auto& s : fServidor.Sessoes().Lista()) {
    if (!fServidor.Sessoes().Procurar(s->Id(), false)) continue;
    const auto login = s->Valor("LOGIN");
    double l = 0;
    if (login.SemValor() || !login.ComoNumero(l) || l == 0) continue;
    int empresa = 0;
    if (!Inteiro(s->Valor("CODIGOEMPRESA"), empresa) || !alcancadas.count(empresa)) continue;
    if (hoje && !listadas.count(empresa)) continue;
    try {
      sdb::TEventoLogin_Writer w(fServidor.Eventos());
      w.SessionList = {s->Id()};
      w.AoSalvarInformativo(fSessao ? fSessao->Id() : std::string());
    } catch (const std::exception& e) {
      fDM.Log().Adicionar(std::string("Erro ao ProcessarInformativos -> ") + e.what(), false, {}, stError);
    }
  }
}

void TServidorDB::AtualizarPermissoesAdmin(const std::string& ApelidoEmpresa) {
  ExigirAdministrador("AtualizarPermissoesAdmin");
  TConexaoServico c(fDM);
  try {
    int empresa = -1;
    {
      TComando q(c.Transacao(), sqa::EmpresaPorApelido);
      q.SetString("APELIDOEMPRESA", ApelidoEmpresa);
      q.Executar();
      if (q.Proximo()) empresa = q.Campo(0u).AsInteger();
      q.Fechar();
    }
    // An unknown nickname changes nothing; a company the caller does not reach is refused.
    if (empresa >= 0 && !EmpresasAlcancadas().count(empresa)) {
      fDM.Log().Adicionar(fmt::format("AtualizarPermissoesAdmin: empresa [{}] fora das empresas do usuário [{}]",
                                      ApelidoEmpresa, LerSessaoInteiro("CODIGOUSUARIO", 0)),
                          false, {}, stError);
      c.Desfazer();
      return;
    }
    TComando cmd(c.Transacao(), sqa::InserirPermissoesAdministrador);
    cmd.SetString("APELIDOEMPRESA", ApelidoEmpresa);
    cmd.Executar();
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "TServidorDB.AtualizarPermissoesAdmin", false);
    c.Falhou(e);
  }
}

// ---- Files ----

std::unique_ptr<sdb::ListaDrivers> TServidorDB::GetDriver() {
  auto lista = std::make_unique<sdb::ListaDrivers>();
  if (!AdministradorOperadora("GetDriver")) return lista;
  for (const auto& r : RaizesArquivos()) lista->Add(r);
  return lista;
}

std::string TServidorDB::CaminhoPermitido(const char* nome, const std::string& caminho) {
  if (!AdministradorOperadora(nome)) return {};
  const auto raizes = RaizesArquivos();
  if (raizes.empty() || caminho.empty()) return {};
  std::string t = caminho;
  std::replace(t.begin(), t.end(), '\\', '/');
  fs::path p(t);
  // A relative path is taken from the first root.
  if (!p.is_absolute()) p = fs::path(raizes.front()) / p;
  std::error_code ec;
  // Links are resolved before the check: one pointing out of a root leads out of it.
  const fs::path real = fs::weakly_canonical(p, ec);
  if (ec) return {};
  for (const auto& r : raizes)
    if (Dentro(real, fs::path(r))) return real.string();
  fDM.Log().Adicionar(fmt::format("{}: caminho [{}] fora das pastas permitidas", nome, caminho), false, {}, stError);
  return {};
}

std::unique_ptr<sdb::TListaCaminho> TServidorDB::ConsultarDiretorio(const std::string& Caminho, bool SubDiretorio) {
  auto r = std::make_unique<sdb::TListaCaminho>();
  r->GetArquivos();
  r->GetDiretorios();
  const std::string pasta = CaminhoPermitido("ConsultarDiretorio", Caminho);
  if (pasta.empty()) return r;
  try {
    for (const auto& e : fs::directory_iterator(pasta)) {
      const std::string n = e.path().filename().string();
      std::error_code ec;
      if (e.is_directory(ec)) {
        if (SubDiretorio) r->GetDiretorios().Add(n);
      } else {
        r->GetArquivos().Add(n);
      }
    }
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "TServidorDB.ConsultarDiretorio", false);
  }
  return r;
}

std::optional<std::string> TServidorDB::AbrirArquivo(const std::string& NomeArquivo) {
  const std::string nome = CaminhoPermitido("AbrirArquivo", NomeArquivo);
  if (nome.empty()) return std::nullopt;
  // Non-blocking open: a FIFO put in the file's place never holds the call; only a regular file
  // is read, and the check is made on what was opened.
  const int fd = ::open(nome.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct FecharFd {
    int fd;
    ~FecharFd() { ::close(fd); }
  } fechar{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    fDM.Log().Adicionar(fmt::format("AbrirArquivo: [{}] não é um arquivo comum", NomeArquivo), false, {}, stError);
    return std::nullopt;
  }
  if (static_cast<uintmax_t>(st.st_size) > kLimiteArquivo)
    throw Exception(fmt::format("AbrirArquivo: o arquivo [{}] tem {} bytes, mais que o limite de {} bytes", NomeArquivo,
                                static_cast<uintmax_t>(st.st_size), kLimiteArquivo));
  std::string conteudo;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    conteudo.append(buf, static_cast<size_t>(n));
    if (conteudo.size() > kLimiteArquivo)
      throw Exception(
          fmt::format("AbrirArquivo: o arquivo [{}] passa do limite de {} bytes", NomeArquivo, kLimiteArquivo));
  }
  return conteudo;
}

// ---- Query console ----

bool TServidorDB::ConsultaSQL(const std::string& StringSQL) {
  // The text runs later, read-only, under the console's role, when the client fetches
  // "SQL.Consulta"; it is kept only when it is one SELECT.
  if (!AdministradorOperadora("ConsultaSQL")) return false;
  if (!ConsultaUnicoSelect(StringSQL)) {
    fDM.Log().Adicionar("ConsultaSQL: o texto não é uma única consulta SELECT", false, {}, stError);
    return false;
  }
  fSessao->DefinirValor("Consulta_SQL", contrato::Variant(StringSQL));
  return true;
}

// ---- Retired and partner operations ----

bool TServidorDB::BaixarServicoDBC(const std::string&, const std::string&) {
  throw Exception("BaixarServicoDBC não deve ser mais chamada");
}

bool TServidorDB::SubirServicoDBC(const std::string&, const std::string&) {
  throw Exception("SubirServicoDBC não deve ser mais chamada");
}

bool TServidorDB::BaixarESubirServicoDBC(const std::string&, const std::string&) {
  throw Exception("BaixarESubirServicoDBC não deve ser mais chamada");
}

bool TServidorDB::GetColaboradoresVastor(TDateTime) {
  ExigirSessao();
  return false;
}

bool TServidorDB::EnviarOSRoterizadaVastor() {
  ExigirSessao();
  return false;
}

}  // namespace dbclient
