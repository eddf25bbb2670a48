// The client services' shared state, call frame and registration.
#include "servidores/dbclient/servicos/uServicosCliente.h"
#include "servidores/dbclient/servicos/uDadosRemotos.h"
#include "servidores/dbclient/servicos/uDireitos.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iostream>

#include "contrato/ServidorDataBase_Invk.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/reconexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/base/senha.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/relatorios/ServidorRelatorio_Impl.h"
#include "servidores/dbclient/servicos/ServiceLogin_Impl.h"
#include "servidores/dbclient/servicos/ServidorAlarme_Impl.h"
#include "servidores/dbclient/servicos/ServidorDB_Impl.h"
#include "servidores/dbclient/servicos/ServidorPlanoViagem_Impl.h"
#include "servidores/dbclient/servicos/ServiceTecnologias_Impl.h"
#include "servidores/dbclient/servicos/ServidorRoterizador_Impl.h"
#include "servidores/dbclient/servicos/ServidorMapLink_Impl.h"
#include "servidores/dbclient/servicos/ServicoTramix_Impl.h"
#include "servidores/dbclient/servicos/ServidorQuorel_Impl.h"

namespace dbclient {

// ---- TEstadoServicos ----

namespace {

std::string ChaveRetomada(const std::string& clientId) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string r;
  for (uint8_t b : plataforma::Sha256(clientId)) {
    r += kHex[b >> 4];
    r += kHex[b & 15];
  }
  return r;
}

}  // namespace

TEstadoServicos::TEstadoServicos(TOpcoesServicos opcoes) : fOpcoes(std::move(opcoes)) {
  if (fOpcoes.ArquivoRetomadas.empty()) return;
  std::ifstream in(fOpcoes.ArquivoRetomadas);
  const auto agora = std::chrono::system_clock::now();
  std::string chave;
  long long usuario, empresa, validade;
  // One proof a line: digest, user, company, end (seconds since the epoch). A damaged line is
  // skipped: its client logs in again.
  while (in >> chave >> usuario >> empresa >> validade) {
    const std::chrono::system_clock::time_point fim{std::chrono::seconds(validade)};
    if (chave.size() != 64 || fim <= agora) continue;
    fRetomadas[chave] = {static_cast<int32_t>(usuario), static_cast<int32_t>(empresa), fim};
  }
}

void TEstadoServicos::GravarRetomadas() noexcept {
  if (fOpcoes.ArquivoRetomadas.empty()) return;
  // A proof that cannot be written still holds in memory: only a restart would lose it.
  try {
    const auto novo = std::filesystem::path(fOpcoes.ArquivoRetomadas.string() + ".novo");
    {
      std::ofstream out(novo, std::ios::trunc);
      std::filesystem::permissions(novo, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                   std::filesystem::perm_options::replace);
      for (const auto& [chave, r] : fRetomadas)
        out << chave << ' ' << r.CodigoUsuario << ' ' << r.CodigoEmpresa << ' '
            << std::chrono::duration_cast<std::chrono::seconds>(r.Validade.time_since_epoch()).count() << '\n';
      out.flush();
      if (!out) throw Exception("não foi possível gravar " + novo.string());
    }
    std::filesystem::rename(novo, fOpcoes.ArquivoRetomadas);
  } catch (const std::exception& e) {
    std::cerr << "PonteCliente: provas de retomada de sessão não gravadas: " << e.what() << std::endl;
  }
}

void TEstadoServicos::RegistrarRetomada(const std::string& clientId, int32_t usuario, int32_t empresa) {
  std::lock_guard g(fMutex);
  const auto agora = std::chrono::system_clock::now();
  std::erase_if(fRetomadas, [&](const auto& r) { return r.second.Validade <= agora; });
  fRetomadas[ChaveRetomada(clientId)] = {usuario, empresa, agora + fOpcoes.ValidadeRetomada};
  GravarRetomadas();
}

bool TEstadoServicos::RetomadaValida(const std::string& clientId, int32_t usuario, int32_t empresa) {
  std::lock_guard g(fMutex);
  auto it = fRetomadas.find(ChaveRetomada(clientId));
  if (it == fRetomadas.end()) return false;
  if (it->second.Validade <= std::chrono::system_clock::now()) {
    fRetomadas.erase(it);
    GravarRetomadas();
    return false;
  }
  return it->second.CodigoUsuario == usuario && it->second.CodigoEmpresa == empresa;
}

void TEstadoServicos::RevogarRetomada(const std::string& clientId) {
  std::lock_guard g(fMutex);
  if (fRetomadas.erase(ChaveRetomada(clientId))) GravarRetomadas();
}

void TEstadoServicos::RevogarRetomadasUsuario(int32_t usuario, const std::string& exceto) {
  std::lock_guard g(fMutex);
  const auto chaveExceto = ChaveRetomada(exceto);
  if (std::erase_if(fRetomadas,
                    [&](const auto& r) { return r.second.CodigoUsuario == usuario && r.first != chaveExceto; }))
    GravarRetomadas();
}

void TEstadoServicos::RevogarRetomadasUsuario(int32_t usuario) {
  std::lock_guard g(fMutex);
  if (std::erase_if(fRetomadas, [&](const auto& r) { return r.second.CodigoUsuario == usuario; })) GravarRetomadas();
}

// ---- TFreioLogin ----

std::chrono::milliseconds TFreioLogin::Atraso(int falhas, int limite, const Limites& l) {
  if (falhas < limite) return std::chrono::milliseconds(0);
  auto a = l.Espera;
  for (int i = limite; i < falhas && a < l.EsperaMaxima; ++i) a *= 2;
  return std::min(a, l.EsperaMaxima);
}

std::chrono::milliseconds TFreioLogin::Reservar(const std::string& usuario, const std::string& endereco,
                                                const Limites& l) {
  std::lock_guard g(fMutex);
  const auto agora = Relogio::now();
  Relogio::time_point vez = agora;
  for (const auto& [chave, limite] :
       {std::pair{"u:" + usuario, l.FalhasUsuario}, {"e:" + endereco, l.FalhasEndereco}}) {
    auto it = fEstados.find(chave);
    if (it == fEstados.end() || it->second.Falhas < limite) continue;
    vez = std::max(vez, it->second.Proxima);
  }
  // More queued than a minute's wait: refused unchecked rather than holding a worker longer.
  if (vez - agora > l.EsperaMaxima) return std::chrono::milliseconds(-1);
  // The next try of the same user or address queues behind this one.
  for (const auto& [chave, limite] :
       {std::pair{"u:" + usuario, l.FalhasUsuario}, {"e:" + endereco, l.FalhasEndereco}}) {
    auto it = fEstados.find(chave);
    if (it == fEstados.end() || it->second.Falhas < limite) continue;
    it->second.Proxima = vez + Atraso(it->second.Falhas, limite, l);
  }
  return std::chrono::ceil<std::chrono::milliseconds>(vez - agora);
}

void TFreioLogin::Falhou(const std::string& usuario, const std::string& endereco, const Limites& l) {
  std::lock_guard g(fMutex);
  const auto agora = Relogio::now();
  // Counts idle for a quarter of an hour are forgotten once many keys pile up, so guesses over
  // endless made-up names cannot fill the memory.
  if (fEstados.size() > 10000)
    std::erase_if(fEstados, [&](const auto& e) { return agora - e.second.Ultima > std::chrono::minutes(15); });
  for (const auto& [chave, limite] :
       {std::pair{"u:" + usuario, l.FalhasUsuario}, {"e:" + endereco, l.FalhasEndereco}}) {
    auto& e = fEstados[chave];
    ++e.Falhas;
    e.Ultima = agora;
    e.Proxima = std::max(e.Proxima, agora + Atraso(e.Falhas, limite, l));
  }
}

void TFreioLogin::Acertou(const std::string& usuario, const std::string& endereco) {
  std::lock_guard g(fMutex);
  fEstados.erase("u:" + usuario);
  fEstados.erase("e:" + endereco);
}

bool TFreioLogin::Registrar(const std::string& usuario, const std::string& endereco, const Limites& l) {
  std::lock_guard g(fMutex);
  const auto agora = Relogio::now();
  bool registrar = false;
  for (const auto& [chave, limite] :
       {std::pair{"u:" + usuario, l.FalhasUsuario}, {"e:" + endereco, l.FalhasEndereco}}) {
    auto it = fEstados.find(chave);
    if (it == fEstados.end() || it->second.Falhas < limite) continue;  // not what holds this try
    if (it->second.Registro == Relogio::time_point{} || agora - it->second.Registro >= std::chrono::minutes(1)) {
      it->second.Registro = agora;
      registrar = true;
    }
  }
  return registrar;
}

int TFreioLogin::Falhas(const std::string& chave) {
  std::lock_guard g(fMutex);
  auto it = fEstados.find(chave);
  return it == fEstados.end() ? 0 : it->second.Falhas;
}

// ---- TConexaoServico ----

plataforma::bd::TTransacao& TConexaoServico::Transacao() {
  if (!fConexao) {
    if (!fDM.Pool()) throw plataforma::bd::EBancoDados("Nenhum banco de dados foi configurado");
    fConexao = fDM.Pool()->Obter();
  }
  auto& t = fConexao.Transacao();
  fAberta = true;
  return t;
}

void TConexaoServico::Commit() {
  if (fConexao && fAberta) fConexao.Commit();
  fAberta = false;
}

void TConexaoServico::Desfazer() noexcept {
  if (!fConexao || !fAberta) return;
  fAberta = false;
  try {
    fConexao.Transacao().Rollback();
  } catch (const std::exception& e) {
    // A connection that cannot roll back is not handed to anyone else.
    fDM.Log().AdicionarErroCritico(&e, "TConexaoServico.Desfazer", false);
    fConexao.Perdida(e);
  }
}

void TConexaoServico::Falhou(const std::exception& e) noexcept {
  if (fConexao && plataforma::bd::ErroDeConexao(e)) {
    fAberta = false;
    fConexao.Perdida(e);
    return;
  }
  Desfazer();
}

// ---- TServicoBase ----

TServicoBase::TServicoBase(TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado, remoto::Chamada& chamada)
    : fDM(dm),
      fEstado(std::move(estado)),
      fSessao(chamada.SessaoCompartilhada()),
      fServidor(chamada.ServidorAtual()),
      fClientId(chamada.ClientId()),
      fEndereco(chamada.Endereco()) {}

bool TServicoBase::SessaoValida() const { return fDM.ValidarSessao(fSessao.get()); }

int TServicoBase::LerSessaoInteiro(const std::string& nome, int padrao) const {
  return fDM.LerSessaoInteiro(fSessao.get(), nome, padrao);
}

std::string TempoDecorrido(std::chrono::steady_clock::time_point inicio) {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - inicio).count();
  return fmt::format("{:02}:{:02}:{:02}", s / 3600, (s / 60) % 60, s % 60);
}

int LerEmpresaOperadora(TdmPrincipal& dm) {
  try {
    plataforma::config::ArquivoIni ini(plataforma::config::PastaPrograma() / "PonteCliente.dat");
    return static_cast<int>(ini.LerInteiro("ConsultaSQL", "EmpresaOperadora", 1));
  } catch (const std::exception& e) {
    dm.Log().AdicionarErroCritico(&e, "LerEmpresaOperadora", false);
    return 1;
  }
}

// ---- Registration ----

TOpcoesDireitos LerOpcoesDireitos(TdmPrincipal& dm) {
  TOpcoesDireitos o;
  o.EmpresaOperadora = LerEmpresaOperadora(dm);
  o.ContasServidor = LerContasServidor(dm);
  return o;
}

void RegistrarServicosCliente(remoto::Servidor& servidor, TdmPrincipal& dm, TOpcoesServicos opcoes) {
  auto estado = std::make_shared<TEstadoServicos>(opcoes);
  namespace sdb = ServidorDataBase_Intf;
  sdb::TServiceLogin_Invoker::Registrar(
      servidor, [&dm, estado](remoto::Chamada& c) { return std::make_shared<TServiceLogin>(dm, estado, c); });
  sdb::TServidorDB_Invoker::Registrar(
      servidor, [&dm, estado](remoto::Chamada& c) { return std::make_shared<TServidorDB>(dm, estado, c); });
  sdb::TServidorAlarme_Invoker::Registrar(
      servidor, [&dm, estado](remoto::Chamada& c) { return std::make_shared<TServidorAlarme>(dm, estado, c); });
  sdb::TServidorPlanoViagem_Invoker::Registrar(
      servidor, [&dm, estado](remoto::Chamada& c) { return std::make_shared<TServidorPlanoViagem>(dm, estado, c); });
  // A new instance per call for the technologies; the stay times as the database service.
  sdb::TServiceTecnologias_Invoker::Registrar(
      servidor, [&dm, estado](remoto::Chamada& c) { return std::make_shared<TServiceTecnologias>(dm, estado, c); });
  sdb::TServidorRoterizador_Invoker::Registrar(
      servidor, [&dm, estado](remoto::Chamada& c) { return std::make_shared<TServidorRoterizador>(dm, estado, c); });
  // The report service: report operations and the tables of its own catalogue.
  RegistrarServidorRelatorio(servidor, dm, estado);
  // The map screens' gateway requests and route optimisation.
  RegistrarServidorMapLink(servidor, dm, estado);
  // The partner bus commands (SOAP listener; the remote-call channel only when allowed).
  RegistrarServicoTramix(servidor, dm);
  // News from other servers by remote call (only when allowed), device health, the second report service.
  RegistrarServicosQuorel(servidor, dm, estado);
  // The remote tables' data-access operations that ServidorDB inherits.
  RegistrarDadosRemotos(servidor, dm);
  // A user the administrator disconnected stays out: both ways of disconnecting pass here.
  dm.AoDesconectarUsuario = [estado](int usuario) { estado->RevogarRetomadasUsuario(usuario); };
  // A call of a session not logged in is refused here, before its operation runs or takes a
  // connection, unless the rights map lets it through without one ("livre": Login and the other
  // calls that open, re-create or close a session answer such sessions themselves).
  // For a logged session the rights map decides, before the operation runs or takes a connection.
  auto direitos = std::make_shared<TDireitos>(dm, LerOpcoesDireitos(dm));
  TDireitos::Registrar(servidor, direitos);
  servidor.DefinirVerificacaoSessao([&dm, direitos](remoto::Sessao& s, const remoto::Chamada& c) {
    if (dm.ValidarSessao(&s)) return direitos->Verificar(s, c);
    if (direitos->SemSessao(c)) return;
    dm.Log().Adicionar(
        fmt::format("T{}.DataAbstractServiceBeforeAcquireConnection -> {}", c.Interface(), kSessaoReiniciada), false,
        {}, stError);
    throw ServidorDataBase_Intf::ExceptionSession(kSessaoReiniciada);
  });
}

void RegistrarServicosCliente(remoto::Servidor& servidor, TdmPrincipal& dm) {
  TOpcoesServicos o;
  try {
    plataforma::config::ArquivoIni ini(plataforma::config::PastaPrograma() / "PonteCliente.dat");
    const long long horas = ini.LerInteiro("Sessao", "ValidadeRetomada", 24, true);
    o.ValidadeRetomada = std::chrono::minutes(60 * std::clamp<long long>(horas, 1, 24 * 30));
    ini.SalvarSeModificado();
  } catch (const std::exception& e) {
    dm.Log().AdicionarErroCritico(&e, "RegistrarServicosCliente [Sessao] ValidadeRetomada", false);
  }
  // A restart of the server must not end the clients' sessions for good: they re-create them.
  o.ArquivoRetomadas = plataforma::config::PastaPrograma() / "Retomadas.dat";
  RegistrarServicosCliente(servidor, dm, o);
}

}  // namespace dbclient
