#pragma once
// What the services window does apart from drawing: the bodies it sends the watchdog, the
// states it decodes, the four requests it repeats on a timetable, the hand-over of decoded
// states to the window's thread in the order the broker delivered them, the broker handler and
// the window's settings file. No toolkit here, so the tests drive all of it without a screen.
//
// The window talks only through the broker: it sends to "GerenciadorServicoService" (the
// watchdog) and listens as "GerenciadorServicoApp". The states come from the watchdog and are
// taken only from the broker users of [ActiveMQ] UsuariosSupervisao (default "supervisao"); the
// general settings come from the device-data store and are taken only from the users of
// [ActiveMQ] UsuariosConfiguracao (default kUsuariosServidores, the servers' users). The broker itself
// names the sender of each frame (JMSXUserID); the Sender header proves nothing.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "componentes/Utils/FuncoesComuns.h"
#include "componentes/Utils/uProcessarSolicitacoes.h"
#include "plataforma/base/datahora.h"
#include "supervisao/ControleServicos.h"

namespace supervisao::painel {

inline constexpr const char* kAplicacaoJanela = "GerenciadorServicoApp";
inline constexpr const char* kAplicacaoVigia = "GerenciadorServicoService";
inline constexpr const char* kTituloJanela = "Gerenciador de Servidores";
inline constexpr const char* kArquivoVigia = "VigiaServicos.dat";

// ---- bodies sent -----------------------------------------------------------------------------

// "HabilitarServicos": the AVL flag goes as "AVL"; "BUS" is always false.
TMembros MembrosHabilitarServicos(const TConfigExecuteServers& r);
// "InformarReiniciarServicos": the seven times Sunday first, then the fifteen switches.
TMembros MembrosInformarReiniciarServicos(const TConfigRestartServers& r);
// "InformarServicosDisponiveis": "BUS", "DBD_AlarmeV1" and "DBD_MacroV1" are withdrawn and
// always go as false.
TMembros MembrosInformarServicosDisponiveis(const TConfigNorvaleServers& r);
// "InformarConfiguracoesGerais".
TMembros MembrosInformarConfiguracoesGerais(int log, const std::string& hostAMQ, int portaAMQ, int logAMQ,
                                            bool replicado);

// ---- states received ---------------------------------------------------------------------------
// A missing member reads as false (0 for a date-time); a body that is no JSON object raises.

TConfigNorvaleServers LerEstadoServicosDisponiveis(const nlohmann::ordered_json& corpo);
// The running state names the AVL server "ZORO".
TConfigExecuteServers LerEstadoServidorLigado(const nlohmann::ordered_json& corpo);
TConfigRestartServers LerEstadoRestartServicos(const nlohmann::ordered_json& corpo);

// The general settings arrived (they are in ConfigGeral()): page 3 is shown enabled.
struct TConfiguracoesRecebidas {};
using TEstado =
    std::variant<TConfigNorvaleServers, TConfigExecuteServers, TConfigRestartServers, TConfiguracoesRecebidas>;

// ---- paced requests ----------------------------------------------------------------------------

enum class TPedido { ServicosDisponiveis = 0, ServidorLigado = 1, RestartServicos = 2, ConfigGerais = 3 };
// "LerServicosDisponiveis", "SetarServidorLigado", "LerRestartServicos", "LerConfiguracoesGerais".
const char* FuncaoPedido(TPedido pedido);

// The four bodiless requests: each is made when its time passed and is then due again two
// minutes later, sent or not; a state of its kind that arrives (asked for or not) moves it 59
// minutes ahead of the arrival.
class TPedidosPainel {
public:
  static constexpr double kRepetir = 2.0 / (24 * 60);
  static constexpr double kAposEstado = 59.0 / (24 * 60);

  // All four due at `agora`.
  explicit TPedidosPainel(TDateTime agora);
  // In the order availability, running state, restart schedule, general settings. `enviar`
  // may raise (no broker writer yet): the request is moved ahead all the same.
  void Verificar(TDateTime agora, const std::function<void(const std::string& funcao)>& enviar);
  void Adiar(TPedido pedido, TDateTime agora) { fProximo[static_cast<int>(pedido)] = agora + kAposEstado; }
  TDateTime Proximo(TPedido pedido) const { return fProximo[static_cast<int>(pedido)]; }

private:
  std::array<TDateTime, 4> fProximo{};
};

// ---- hand-over to the window's thread -----------------------------------------------------------

// The broker's reader makes the handlers in delivery order, each takes a ticket then, and the
// handlers decode side by side on their own threads. A decoded state is released to the window
// only after every earlier ticket was delivered or dropped, so the window applies the states in
// delivery order and one at a time. A handler waits until its state was applied, the hand-over
// was closed (the window is closing) or the handler is asked to stop.
class TEntregaOrdenada {
public:
  // `avisar` is called (on any thread, never under the lock) when states became ready.
  explicit TEntregaOrdenada(std::function<void()> avisar = {});

  uint64_t Bilhete();
  // Hands the state over and waits; true when the window applied it.
  bool Entregar(uint64_t bilhete, TEstado estado, std::stop_token parada = {});
  // The ticket's message carried no state.
  void Descartar(uint64_t bilhete);

  // Window's thread: the next ready state, in delivery order; Concluir after applying it.
  std::optional<std::pair<uint64_t, TEstado>> Retirar();
  void Concluir(uint64_t bilhete);

  // Releases every wait; later states are dropped.
  void Fechar();
  bool Fechada();

private:
  // With fTrava held: moves what is next in line to the ready queue; true when anything moved.
  bool Avancar();

  std::mutex fTrava;
  std::condition_variable_any fMudou;
  std::function<void()> fAvisar;
  uint64_t fEmitidos = 0;
  uint64_t fProximo = 0;  // the first ticket not released yet
  std::map<uint64_t, std::optional<TEstado>> fChegados;
  std::deque<std::pair<uint64_t, TEstado>> fProntos;
  std::set<uint64_t> fConcluidos;
  bool fFechada = false;
};

// ---- broker handler --------------------------------------------------------------------------

class TProcessarSolicitacoesGS : public TProcessarSolicitacoes {
public:
  TProcessarSolicitacoesGS(const TParametrosProcessarSolicitacoes& p, std::shared_ptr<TEntregaOrdenada> entrega,
                           std::vector<std::string> usuariosSupervisao);
  ~TProcessarSolicitacoesGS() override;

  // The handler class for the reader.
  static TClasseProcessarSolicitacoes Classe(std::shared_ptr<TEntregaOrdenada> entrega,
                                             std::vector<std::string> usuariosSupervisao);

protected:
  void ProcessarRespostaComando() override;
  void InformarConfiguracoesGerais() override;

private:
  bool DaSupervisao() const;
  void Entregar(TEstado estado);
  void LerServicosDisponiveis();
  void SetarServidorLigado();
  void LerRestartServicos();

  std::shared_ptr<TEntregaOrdenada> fEntrega;
  std::vector<std::string> fUsuariosSupervisao;
  uint64_t fBilhete;
  bool fTratado = false;
};

// ---- settings file ---------------------------------------------------------------------------

// "PainelServicos.dat" in the program's folder. The window reads it and writes only
// [POSICIONAMENTO] and the legacy [Conexao] keys, never [ActiveMQ].
struct TConfigPainel {
  int Esquerda = -1, Topo = -1;
  std::string Identificador = kAplicacaoJanela;
  std::string Ip = "127.0.0.1";
  int Porta = 61613;
  TLogLevel NivelLogBroker = stDebug;
  std::string Login, Senha;
  std::vector<std::string> UsuariosSupervisao{"supervisao"};
  std::vector<std::string> UsuariosConfiguracao = ListaUsuariosBroker(kUsuariosServidores);
};
std::filesystem::path ArquivoPainel();
TConfigPainel LerConfigPainel(const std::filesystem::path& arquivo);

// The eighteen page-0 ticks under their legacy keys, in the order they are written.
struct TChaveLegada {
  const char* Chave;
  bool TConfigExecuteServers::*Campo;
};
extern const std::array<TChaveLegada, 18> kChavesLegadas;

// At close: while the watchdog's "VigiaServicos.dat" is missing from the folder, the ticks go
// under the legacy keys of [Conexao] (the watchdog copies this file on its first start); once it
// exists, [Conexao] and [Restart] are erased. Then the window's position.
void GravarFechamento(const std::filesystem::path& arquivo, const TConfigExecuteServers& marcados, int topo,
                      int esquerda);

}  // namespace supervisao::painel
