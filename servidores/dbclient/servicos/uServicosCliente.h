#pragma once
// The client services of the application server (login, database service, alarm service): what
// they share across calls, the frame every call runs in, and their registration on the
// remote-call server.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "plataforma/base/datahora.h"
#include "plataforma/bd/banco.h"
#include "plataforma/remoto/servidor.h"
#include "servidores/dbclient/host/uPoolConexoes.h"

namespace dbclient {

class TdmPrincipal;

struct TOpcoesServicos {
  // How long the proof of a login may re-create its session after the session was lost
  // ([Sessao] ValidadeRetomada, hours).
  std::chrono::minutes ValidadeRetomada{24 * 60};
  // Where the proofs outlive a restart of the server (empty: kept in memory only). The file holds
  // a digest of each client id, never the id itself.
  std::filesystem::path ArquivoRetomadas;
};

// The proof a login leaves for a later re-creation of its session: which user of which company
// logged in from that client (the client id: a random GUID the client's channel draws and keeps
// across reconnections), until when.
struct TRetomadaSessao {
  int32_t CodigoUsuario = 0;
  int32_t CodigoEmpresa = 0;
  // Wall-clock time, so a proof read back after a restart keeps its end.
  std::chrono::system_clock::time_point Validade;
};

// Failed logins in a row, by user and by address: from the limit on, each further try of that
// user or address is held before its password is checked, for a time that doubles with each
// failure up to a minute; a right password after the wait gets in and clears the user's and the
// address's count. Tries that arrive together queue behind one another, so parallel guesses gain
// nothing. Thread-safe.
class TFreioLogin {
public:
  struct Limites {
    int FalhasUsuario = 5, FalhasEndereco = 5;
    std::chrono::milliseconds Espera{1000};
    std::chrono::milliseconds EsperaMaxima{60000};
  };
  // How long this try must wait (zero: none), its place in the queue taken; negative: so many
  // tries wait already that this one is refused without a check.
  std::chrono::milliseconds Reservar(const std::string& usuario, const std::string& endereco, const Limites& l);
  void Falhou(const std::string& usuario, const std::string& endereco, const Limites& l);
  void Acertou(const std::string& usuario, const std::string& endereco);
  // True at most once a minute per holding key: when a hold is worth a log line.
  bool Registrar(const std::string& usuario, const std::string& endereco, const Limites& l);
  // Failures in a row of a key ("u:" user, "e:" address), for the log line.
  int Falhas(const std::string& chave);

private:
  using Relogio = std::chrono::steady_clock;
  struct Estado {
    int Falhas = 0;
    Relogio::time_point Proxima{};   // the next try is checked from then on
    Relogio::time_point Ultima{};    // the last failure
    Relogio::time_point Registro{};  // the last log line
  };
  static std::chrono::milliseconds Atraso(int falhas, int limite, const Limites& l);
  std::mutex fMutex;
  std::map<std::string, Estado> fEstados;
};

// What the services keep between calls; one per remote-call server, owned by its factories.
class TEstadoServicos {
public:
  // Reads the proofs a previous run left in `opcoes.ArquivoRetomadas` (expired ones dropped).
  explicit TEstadoServicos(TOpcoesServicos opcoes);

  // ---- Re-creation proofs ----
  void RegistrarRetomada(const std::string& clientId, int32_t usuario, int32_t empresa);
  // True when the client logged in as that user of that company and the proof has not expired.
  bool RetomadaValida(const std::string& clientId, int32_t usuario, int32_t empresa);
  void RevogarRetomada(const std::string& clientId);
  // Every proof of the user but the one of `exceto` (a newer login wins).
  void RevogarRetomadasUsuario(int32_t usuario, const std::string& exceto);
  // Every proof of the user (the administrator disconnected him).
  void RevogarRetomadasUsuario(int32_t usuario);

  TFreioLogin FreioLogin;

  // The process-wide locks of the alarm counters, taken in this order only.
  std::mutex FinalizarAlarmesTodos, FinalizarAlarmesTipo, AtualizarVeiculosAlarmesResumo;

private:
  // With fMutex held: the proofs written whole to their file (a new file renamed over the old).
  void GravarRetomadas() noexcept;

  TOpcoesServicos fOpcoes;
  std::mutex fMutex;
  // Keyed by the digest of the client id.
  std::map<std::string, TRetomadaSessao> fRetomadas;
};

// One call's database connection (the instance's connection of the original): a transaction is
// begun on the first use, Commit ends it, Desfazer rolls back what is open; what is still open
// when the call ends is rolled back by the pool.
class TConexaoServico {
public:
  explicit TConexaoServico(TdmPrincipal& dm) : fDM(dm) {}
  plataforma::bd::TTransacao& Transacao();
  void Commit();
  void Desfazer() noexcept;
  // An error of the call: a broken attachment is dropped from the pool.
  void Falhou(const std::exception& e) noexcept;
  bool Aberta() const { return fAberta; }

private:
  TdmPrincipal& fDM;
  TPoolConexoes::TConexaoPool fConexao;
  bool fAberta = false;
};

// What every service instance holds: the host, the shared state and the caller.
class TServicoBase {
public:
  TServicoBase(TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado, remoto::Chamada& chamada);
  virtual ~TServicoBase() = default;

protected:
  remoto::Sessao* Sessao() const { return fSessao.get(); }
  bool SessaoValida() const;
  int LerSessaoInteiro(const std::string& nome, int padrao) const;

  TdmPrincipal& fDM;
  std::shared_ptr<TEstadoServicos> fEstado;
  std::shared_ptr<remoto::Sessao> fSessao;
  remoto::Servidor& fServidor;
  std::string fClientId;
  std::string fEndereco;  // the caller's network address
};

// Registers ServiceLogin, ServidorDB and ServidorAlarme, and the session check of the services
// that need a logged session, on the host's remote-call server (TdmPrincipal::RegistrarServicos).
void RegistrarServicosCliente(remoto::Servidor& servidor, TdmPrincipal& dm, TOpcoesServicos opcoes);
// The same with the options of the program's settings.
void RegistrarServicosCliente(remoto::Servidor& servidor, TdmPrincipal& dm);

// The operating company ([ConsultaSQL] EmpresaOperadora of PonteCliente.dat, default 1, read at
// each call): its administrators reach every company's data, and its users alone see what the
// system keeps for that company. A settings file that cannot be read gives the default, with a
// log line.
int LerEmpresaOperadora(TdmPrincipal& dm);

// The message a call without a valid session is refused with.
inline constexpr const char* kSessaoReiniciada = "A conexão com o servidor foi reiniciada! Realize uma nova tentativa";

// "hh:nn:ss" of an elapsed time.
std::string TempoDecorrido(std::chrono::steady_clock::time_point inicio);

}  // namespace dbclient
