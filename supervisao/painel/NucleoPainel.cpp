/*
 * Translates the window's settings records to and from message members through tables of names and
 * field pointers, paces the repeated requests, and passes decoded states from the broker's threads
 * to the window in ticket order. A handler takes its ticket when it is built, decodes the body on
 * its own thread and then blocks until the window has called Retirar and Concluir for that ticket,
 * the hand-over closes or a stop is requested. Release halts at the first ticket not accounted
 * for, so a ticket has to end in either a delivery or a drop. The counters, maps and queues of the
 * hand-over share one mutex. The settings file is read in one function and updated at close in
 * another.
 */
#include "supervisao/painel/NucleoPainel.h"

#include <algorithm>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "plataforma/base/texto.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"

namespace supervisao::painel {
namespace fs = std::filesystem;
using plataforma::config::ArquivoIni;

namespace {

// Ties a member name in the message to a boolean field of R, so one loop can serve a whole record.
// A null Campo is allowed only in kHabilitar and kDisponiveisEnvio, whose loops test for it; the
// other loops dereference the pointer directly.
template <class R>
struct TMembro {
  const char* Nome;
  bool R::*Campo;
};

// The members are added in row order. The AVL row reads the ZORO field, which the received state
// carries under the name ZORO, so this table and kLigados cannot be merged. A null pointer gives
// false whatever the record holds: BUS goes as false even when r.BUS is true.
const TMembro<TConfigExecuteServers> kHabilitar[] = {
    {"APC", &TConfigExecuteServers::APC},
    {"AVL", &TConfigExecuteServers::ZORO},
    {"BUS", nullptr},
    {"CAN", &TConfigExecuteServers::CAN},
    {"DBClient", &TConfigExecuteServers::DBClient},
    {"DBClientWeb", &TConfigExecuteServers::DBClientWeb},
    {"DBDispositivos", &TConfigExecuteServers::DBDispositivos},
    {"DBDispositivosHistorico", &TConfigExecuteServers::DBDispositivosHistorico},
    {"HistoricoStatusColeta", &TConfigExecuteServers::HistoricoStatusColeta},
    {"IntegradorMacros", &TConfigExecuteServers::IntegradorMacros},
    {"MapLink", &TConfigExecuteServers::MapLink},
    {"Mifare", &TConfigExecuteServers::Mifare},
    {"Minerador", &TConfigExecuteServers::Minerador},
    {"RFID", &TConfigExecuteServers::RFID},
    {"Serial", &TConfigExecuteServers::Serial},
    {"ServidorProcessos", &TConfigExecuteServers::ServidorProcessos},
    {"RidurUdura", &TConfigExecuteServers::RidurUdura},
    {"Teclado", &TConfigExecuteServers::Teclado},
    {"Tunel", &TConfigExecuteServers::Tunel},
};

// The running state as the watchdog broadcasts it.
const TMembro<TConfigExecuteServers> kLigados[] = {
    {"APC", &TConfigExecuteServers::APC},
    {"ZORO", &TConfigExecuteServers::ZORO},
    {"BUS", &TConfigExecuteServers::BUS},
    {"CAN", &TConfigExecuteServers::CAN},
    {"DBClient", &TConfigExecuteServers::DBClient},
    {"DBClientWeb", &TConfigExecuteServers::DBClientWeb},
    {"DBDispositivos", &TConfigExecuteServers::DBDispositivos},
    {"DBDispositivosHistorico", &TConfigExecuteServers::DBDispositivosHistorico},
    {"HistoricoStatusColeta", &TConfigExecuteServers::HistoricoStatusColeta},
    {"IntegradorMacros", &TConfigExecuteServers::IntegradorMacros},
    {"MapLink", &TConfigExecuteServers::MapLink},
    {"Mifare", &TConfigExecuteServers::Mifare},
    {"Minerador", &TConfigExecuteServers::Minerador},
    {"RFID", &TConfigExecuteServers::RFID},
    {"Serial", &TConfigExecuteServers::Serial},
    {"ServidorProcessos", &TConfigExecuteServers::ServidorProcessos},
    {"RidurUdura", &TConfigExecuteServers::RidurUdura},
    {"Teclado", &TConfigExecuteServers::Teclado},
    {"Tunel", &TConfigExecuteServers::Tunel},
};

// nullptr: withdrawn, always sent as false.
const TMembro<TConfigNorvaleServers> kDisponiveisEnvio[] = {
    {"APC", &TConfigNorvaleServers::APC},
    {"BUS", nullptr},
    {"CAN", &TConfigNorvaleServers::CAN},
    {"DBD_AlarmeV1", nullptr},
    {"DBD_EstatisticoTR", &TConfigNorvaleServers::DBD_EstatisticoTR},
    {"DBD_MacroV1", nullptr},
    {"DBD_MacroMobile", &TConfigNorvaleServers::DBD_MacroMobile},
    {"EnvioHistoricos", &TConfigNorvaleServers::EnvioHistoricos},
    {"HistoricoStatusColeta", &TConfigNorvaleServers::HistoricoStatusColeta},
    {"IntegradorMacros", &TConfigNorvaleServers::IntegradorMacros},
    {"MapLink", &TConfigNorvaleServers::MapLink},
    {"Mifare", &TConfigNorvaleServers::Mifare},
    {"Minerador", &TConfigNorvaleServers::Minerador},
    {"RFID", &TConfigNorvaleServers::RFID},
    {"Rotas", &TConfigNorvaleServers::Rotas},
    {"Setores", &TConfigNorvaleServers::Setores},
    {"Serial", &TConfigNorvaleServers::Serial},
    {"RidurUdura", &TConfigNorvaleServers::RidurUdura},
    {"Teclado", &TConfigNorvaleServers::Teclado},
    {"Tunel", &TConfigNorvaleServers::Tunel},
};

// Has no null rows: a value received for BUS, DBD_AlarmeV1 or DBD_MacroV1 is kept in the record,
// although the sending table replaces it with false. Row order has no effect here, since members
// are looked up by name.
const TMembro<TConfigNorvaleServers> kDisponiveisLeitura[] = {
    {"APC", &TConfigNorvaleServers::APC},
    {"BUS", &TConfigNorvaleServers::BUS},
    {"CAN", &TConfigNorvaleServers::CAN},
    {"EnvioHistoricos", &TConfigNorvaleServers::EnvioHistoricos},
    {"HistoricoStatusColeta", &TConfigNorvaleServers::HistoricoStatusColeta},
    {"DBD_AlarmeV1", &TConfigNorvaleServers::DBD_AlarmeV1},
    {"DBD_EstatisticoTR", &TConfigNorvaleServers::DBD_EstatisticoTR},
    {"DBD_MacroV1", &TConfigNorvaleServers::DBD_MacroV1},
    {"DBD_MacroMobile", &TConfigNorvaleServers::DBD_MacroMobile},
    {"IntegradorMacros", &TConfigNorvaleServers::IntegradorMacros},
    {"MapLink", &TConfigNorvaleServers::MapLink},
    {"Mifare", &TConfigNorvaleServers::Mifare},
    {"Minerador", &TConfigNorvaleServers::Minerador},
    {"RFID", &TConfigNorvaleServers::RFID},
    {"Rotas", &TConfigNorvaleServers::Rotas},
    {"Setores", &TConfigNorvaleServers::Setores},
    {"Serial", &TConfigNorvaleServers::Serial},
    {"RidurUdura", &TConfigNorvaleServers::RidurUdura},
    {"Teclado", &TConfigNorvaleServers::Teclado},
    {"Tunel", &TConfigNorvaleServers::Tunel},
};

// Serves both directions, so renaming a row changes the body sent and the state decoded together.
const TMembro<TConfigRestartServers> kRestart[] = {
    {"APC", &TConfigRestartServers::APC},
    {"AVL", &TConfigRestartServers::AVL},
    {"CAN", &TConfigRestartServers::CAN},
    {"DBClient", &TConfigRestartServers::DBClient},
    {"DBDispositivos", &TConfigRestartServers::DBDispositivos},
    {"DBDispositivosHistorico", &TConfigRestartServers::DBDispositivosHistorico},
    {"HistoricoStatusColeta", &TConfigRestartServers::HistoricoStatusColeta},
    {"MapLink", &TConfigRestartServers::MapLink},
    {"Mifare", &TConfigRestartServers::Mifare},
    {"RFID", &TConfigRestartServers::RFID},
    {"Serial", &TConfigRestartServers::Serial},
    {"ServidorNome", &TConfigRestartServers::ServidorNome},
    {"ServidorProcessos", &TConfigRestartServers::ServidorProcessos},
    {"RidurUdura", &TConfigRestartServers::RidurUdura},
    {"Teclado", &TConfigRestartServers::Teclado},
};

// The index is the position in DiasSemana. When reading, the dot is part of a flat member name and
// not a path: a body with a nested DiasSemana object would leave all seven times at 0.
const char* const kDias[7] = {"DiasSemana.Domingo", "DiasSemana.Segunda", "DiasSemana.Terca", "DiasSemana.Quarta",
                              "DiasSemana.Quinta",  "DiasSemana.Sexta",   "DiasSemana.Sabado"};

// A missing member reads as false; one that is there must be a Boolean.
bool Booleano(const nlohmann::ordered_json& j, const char* nome) {
  auto it = j.find(nome);
  if (it == j.end() || it->is_null()) return false;
  // Nothing is converted: 1 or the text "true" raises just as any other wrong type does, and the
  // caller's whole decode is abandoned.
  if (!it->is_boolean()) throw EConvertError(std::string("Membro [") + nome + "] não é um valor lógico");
  return it->get<bool>();
}

// Accepts integers as well as fractions. Date-times count in days, so 0.25 in a weekday member is
// 06:00, and a missing or null member gives 0, which is midnight.
double Numero(const nlohmann::ordered_json& j, const char* nome) {
  auto it = j.find(nome);
  if (it == j.end() || it->is_null()) return 0;
  if (!it->is_number()) throw EConvertError(std::string("Membro [") + nome + "] não é um número");
  return it->get<double>();
}

// Has to run before any member is read. A lookup by name in a JSON array or plain value finds
// nothing, so without this check such a body would decode as a valid state with everything off.
void ExigirObjeto(const nlohmann::ordered_json& corpo) {
  if (!corpo.is_object()) throw EInvalidCast("Invalid class typecast: o corpo da mensagem não é um objeto JSON");
}

// Empty pieces are dropped after trimming, so "a,,b" gives two names. A text without any name
// gives an empty list, and with an empty list DaSupervisao refuses every user.
std::vector<std::string> Lista(const std::string& texto) {
  std::vector<std::string> r;
  for (const auto& u : plataforma::Dividir(texto, ','))
    if (auto t = plataforma::Aparar(u); !t.empty()) r.push_back(t);
  return r;
}

}  // namespace

// ---- bodies ------------------------------------------------------------------------------------

TMembros MembrosHabilitarServicos(const TConfigExecuteServers& r) {
  TMembros m;
  for (const auto& c : kHabilitar) m.Add(c.Nome, c.Campo ? r.*c.Campo : false);
  return m;
}

TMembros MembrosInformarReiniciarServicos(const TConfigRestartServers& r) {
  TMembros m;
  // The times use the same kDias names that LerEstadoRestartServicos reads, so a schedule sent and
  // one received have the same shape.
  for (int d = 0; d < 7; ++d) m.Add(kDias[d], r.DiasSemana[d]);
  for (const auto& c : kRestart) m.Add(c.Nome, r.*c.Campo);
  return m;
}

TMembros MembrosInformarServicosDisponiveis(const TConfigNorvaleServers& r) {
  TMembros m;
  for (const auto& c : kDisponiveisEnvio) m.Add(c.Nome, c.Campo ? r.*c.Campo : false);
  return m;
}

TMembros MembrosInformarConfiguracoesGerais(int log, const std::string& hostAMQ, int portaAMQ, int logAMQ,
                                            bool replicado) {
  // Apart from the 32-bit casts the values go in as given; the ranges of the port and the two log
  // levels are the caller's concern.
  TMembros m;
  m.Add("Log", static_cast<int32_t>(log));
  m.Add("HostAMQ", hostAMQ);
  m.Add("PortaAMQ", static_cast<int32_t>(portaAMQ));
  m.Add("LogAMQ", static_cast<int32_t>(logAMQ));
  m.Add("Replicado", replicado);
  return m;
}

// ---- states --------------------------------------------------------------------------------------

TConfigNorvaleServers LerEstadoServicosDisponiveis(const nlohmann::ordered_json& corpo) {
  ExigirObjeto(corpo);
  TConfigNorvaleServers r;
  // A member of the wrong type raises out of the loop and the partly filled record is lost with
  // it, so the window never receives half a state.
  for (const auto& c : kDisponiveisLeitura) r.*c.Campo = Booleano(corpo, c.Nome);
  return r;
}

TConfigExecuteServers LerEstadoServidorLigado(const nlohmann::ordered_json& corpo) {
  ExigirObjeto(corpo);
  TConfigExecuteServers r;
  for (const auto& c : kLigados) r.*c.Campo = Booleano(corpo, c.Nome);
  return r;
}

TConfigRestartServers LerEstadoRestartServicos(const nlohmann::ordered_json& corpo) {
  ExigirObjeto(corpo);
  TConfigRestartServers r;
  // Travels one way only: the last restart is read from the state but is not among the members
  // sent back with the schedule.
  r.DataHoraUltimoReinicio = Numero(corpo, "DataHoraUltimoReinicio");
  for (int d = 0; d < 7; ++d) r.DiasSemana[d] = Numero(corpo, kDias[d]);
  for (const auto& c : kRestart) r.*c.Campo = Booleano(corpo, c.Nome);
  return r;
}

// ---- paced requests ------------------------------------------------------------------------------

const char* FuncaoPedido(TPedido pedido) {
  // Verificar casts 0 to 3 to TPedido and uses the same number as the index into fProximo, so a
  // new request needs the next number here, a larger array and a higher loop limit.
  switch (pedido) {
    case TPedido::ServicosDisponiveis: return "LerServicosDisponiveis";
    case TPedido::ServidorLigado: return "SetarServidorLigado";
    case TPedido::RestartServicos: return "LerRestartServicos";
    case TPedido::ConfigGerais: return "LerConfiguracoesGerais";
  }
  return "";
}

// The comparison in Verificar is strict, so a pass at this very instant sends nothing; the first
// later pass sends all four.
TPedidosPainel::TPedidosPainel(TDateTime agora) { fProximo.fill(agora); }

// For example, with a start at 10:00:00 the pass at 10:00:01 sends all four and makes them due at
// 10:02:01. If a running state then arrives at 10:00:05, Adiar moves that one request to 10:59:05
// while the others keep their time.
void TPedidosPainel::Verificar(TDateTime agora, const std::function<void(const std::string&)>& enviar) {
  for (int i = 0; i < 4; ++i) {
    if (!(agora > fProximo[i])) continue;
    try {
      enviar(FuncaoPedido(static_cast<TPedido>(i)));
    } catch (const std::exception&) {
      // No writer yet: the request is simply made again at its next time.
    }
    // Counted from now and not from the missed due time, so after a long pause each request goes
    // out once instead of catching up. It stands after the try block so that a failed send also
    // waits the full interval instead of being retried on every pass.
    fProximo[i] = agora + kRepetir;
  }
}

// ---- hand-over -------------------------------------------------------------------------------------

TEntregaOrdenada::TEntregaOrdenada(std::function<void()> avisar) : fAvisar(std::move(avisar)) {}

// Numbers start at 0, where fProximo also starts. A ticket that is taken and then forgotten would
// hold back every later state.
uint64_t TEntregaOrdenada::Bilhete() {
  std::lock_guard g(fTrava);
  return fEmitidos++;
}

// With tickets 0, 1 and 2 out, the arrival of 1 and 2 moves nothing because 0 is not found; once 0
// arrives, one call moves all three in order. The result tells the caller whether the window needs
// a notice.
bool TEntregaOrdenada::Avancar() {
  bool moveu = false;
  for (auto it = fChegados.find(fProximo); it != fChegados.end(); it = fChegados.find(fProximo)) {
    // A dropped ticket has no state: its number is used up so the line can advance, but nothing is
    // queued. After closing, real states are treated the same way.
    if (it->second && !fFechada) {
      fProntos.emplace_back(it->first, std::move(*it->second));
      moveu = true;
    }
    fChegados.erase(it);
    ++fProximo;
  }
  return moveu;
}

// Blocks the calling handler's thread, so the window's thread must not call it: it would wait for
// a Concluir that only that thread makes.
bool TEntregaOrdenada::Entregar(uint64_t bilhete, TEstado estado, std::stop_token parada) {
  bool avisar;
  {
    std::lock_guard g(fTrava);
    if (fFechada) return false;
    fChegados[bilhete] = std::move(estado);
    avisar = Avancar();
  }
  // Called after the lock is released because the callback may lead straight to Retirar, which
  // takes the same non-recursive mutex.
  if (avisar && fAvisar) fAvisar();
  std::unique_lock l(fTrava);
  // The window may already have finished this ticket between the notice and this line. That is not
  // missed, because the condition is tested before sleeping and Concluir leaves the number in
  // fConcluidos. A stop request ends the wait even while the condition is false.
  fMudou.wait(l, parada, [&] { return fFechada || fConcluidos.count(bilhete) > 0; });
  // Erasing both cleans up and answers: one entry removed means the state was applied, none means
  // the wait ended by closing or by a stop request.
  return fConcluidos.erase(bilhete) > 0;
}

// Does not wait, but may release others: if ticket 1 has arrived and 0 is dropped here, 1 becomes
// ready and the window must be told.
void TEntregaOrdenada::Descartar(uint64_t bilhete) {
  bool avisar;
  {
    std::lock_guard g(fTrava);
    fChegados[bilhete] = std::nullopt;
    avisar = Avancar();
  }
  if (avisar && fAvisar) fAvisar();
}

// Moves the state out and gives nothing when the queue is empty, so it can be called until it
// does. The ticket returned with it has to go to Concluir, otherwise its handler stays blocked
// until closing or a stop request.
std::optional<std::pair<uint64_t, TEstado>> TEntregaOrdenada::Retirar() {
  std::lock_guard g(fTrava);
  if (fProntos.empty()) return std::nullopt;
  auto r = std::move(fProntos.front());
  fProntos.pop_front();
  return r;
}

void TEntregaOrdenada::Concluir(uint64_t bilhete) {
  {
    std::lock_guard g(fTrava);
    fConcluidos.insert(bilhete);
  }
  // Wakes all waiters because each waits for its own number; waking a single one could pick a
  // handler whose ticket is not finished and leave the right one asleep.
  fMudou.notify_all();
}

// Final, as nothing sets fFechada back. Ready states are discarded, but one already taken by
// Retirar can still be concluded, and its handler then gets true if it has not yet stopped
// waiting.
void TEntregaOrdenada::Fechar() {
  {
    std::lock_guard g(fTrava);
    fFechada = true;
    fProntos.clear();
  }
  fMudou.notify_all();
}

bool TEntregaOrdenada::Fechada() {
  std::lock_guard g(fTrava);
  return fFechada;
}

// ---- broker handler --------------------------------------------------------------------------------

TProcessarSolicitacoesGS::TProcessarSolicitacoesGS(const TParametrosProcessarSolicitacoes& p,
                                                   std::shared_ptr<TEntregaOrdenada> entrega,
                                                   std::vector<std::string> usuariosSupervisao)
    : TProcessarSolicitacoes(p),
      fEntrega(std::move(entrega)),
      fUsuariosSupervisao(std::move(usuariosSupervisao)),
      fBilhete(fEntrega->Bilhete()) {}

// The flag keeps a ticket from being closed twice: a second drop would put a number that fProximo
// has already passed into fChegados, where it would never be removed.
TProcessarSolicitacoesGS::~TProcessarSolicitacoesGS() {
  // A handler that never ran (the pool stopped) must not hold back the states after it.
  if (!fTratado) fEntrega->Descartar(fBilhete);
}

// The returned factory keeps its own copy of the shared pointer and of the user list, so the
// hand-over lives as long as the factory or any handler made by it.
TClasseProcessarSolicitacoes TProcessarSolicitacoesGS::Classe(std::shared_ptr<TEntregaOrdenada> entrega,
                                                              std::vector<std::string> usuariosSupervisao) {
  return [entrega,
          usuariosSupervisao](const TParametrosProcessarSolicitacoes& p) -> std::unique_ptr<TProcessarSolicitacoes> {
    return std::make_unique<TProcessarSolicitacoesGS>(p, entrega, usuariosSupervisao);
  };
}

// An empty broker user is refused before the list is consulted. Names must match exactly,
// including upper and lower case.
bool TProcessarSolicitacoesGS::DaSupervisao() const {
  return !UsuarioBroker().empty() && std::find(fUsuariosSupervisao.begin(), fUsuariosSupervisao.end(),
                                               UsuarioBroker()) != fUsuariosSupervisao.end();
}

void TProcessarSolicitacoesGS::Entregar(TEstado estado) {
  // Set before the blocking call: from here on the ticket belongs to the hand-over, and neither
  // the error path nor the destructor may drop it, even if the wait ends without the state being
  // applied.
  fTratado = true;
  fEntrega->Entregar(fBilhete, std::move(estado), TokenParada());
}

// Every way out closes the ticket: a decoded state through Entregar, an error in the catch block,
// and a refused message or a function without a state in the last check.
void TProcessarSolicitacoesGS::ProcessarRespostaComando() {
  try {
    // The sender is checked before the body is decoded, and only for these three functions;
    // anything else goes to the base class without this check.
    const bool estado = FuncaoAtual("LerServicosDisponiveis") || FuncaoAtual("SetarServidorLigado") ||
                        FuncaoAtual("LerRestartServicos");
    if (estado && !DaSupervisao()) {
      if (Log())
        Log()->AdicionarFmt("[%s] Função [%s] vinda de [%s] recusada: usuário do ActiveMQ [%s] não autorizado", false,
                            stError, Identificador(), Funcao(), Sender(), UsuarioBroker());
    } else if (FuncaoAtual("LerServicosDisponiveis")) {
      LerServicosDisponiveis();
    } else if (FuncaoAtual("SetarServidorLigado")) {
      SetarServidorLigado();
    } else if (FuncaoAtual("LerRestartServicos")) {
      LerRestartServicos();
    } else {
      TProcessarSolicitacoes::ProcessarRespostaComando();
    }
  } catch (...) {
    // A body that fails to decode arrives here with the flag still false, because decoding
    // finishes before Entregar is entered. Dropping the ticket now, before the error travels on,
    // lets later states through without waiting for this handler to be destroyed.
    if (!fTratado) {
      fTratado = true;
      fEntrega->Descartar(fBilhete);
    }
    throw;
  }
  if (!fTratado) {
    fTratado = true;
    fEntrega->Descartar(fBilhete);
  }
}

// The base class runs first and the empty marker follows, so the window is told only after that
// work is done. If the base raises, no marker is sent.
void TProcessarSolicitacoesGS::InformarConfiguracoesGerais() {
  TProcessarSolicitacoes::InformarConfiguracoesGerais();
  Entregar(TConfiguracoesRecebidas{});
}

void TProcessarSolicitacoesGS::LerServicosDisponiveis() { Entregar(LerEstadoServicosDisponiveis(CorpoJSon())); }
void TProcessarSolicitacoesGS::SetarServidorLigado() { Entregar(LerEstadoServidorLigado(CorpoJSon())); }
void TProcessarSolicitacoesGS::LerRestartServicos() { Entregar(LerEstadoRestartServicos(CorpoJSon())); }

// ---- settings file ----------------------------------------------------------------------------------

const std::array<TChaveLegada, 18> kChavesLegadas = {{
    {"ZORO", &TConfigExecuteServers::ZORO},
    {"DBC", &TConfigExecuteServers::DBClient},
    {"DB", &TConfigExecuteServers::DBDispositivos},
    {"DBH", &TConfigExecuteServers::DBDispositivosHistorico},
    {"HSC", &TConfigExecuteServers::HistoricoStatusColeta},
    {"DBCWEB", &TConfigExecuteServers::DBClientWeb},
    {"PROC", &TConfigExecuteServers::ServidorProcessos},
    {"CAN", &TConfigExecuteServers::CAN},
    {"RFID", &TConfigExecuteServers::RFID},
    {"KEYB", &TConfigExecuteServers::Teclado},
    {"TUNEL", &TConfigExecuteServers::Tunel},
    {"MAPLINK", &TConfigExecuteServers::MapLink},
    {"MACROS", &TConfigExecuteServers::IntegradorMacros},
    {"SERIAL", &TConfigExecuteServers::Serial},
    {"MIFARE", &TConfigExecuteServers::Mifare},
    {"APC", &TConfigExecuteServers::APC},
    {"MINERADOR", &TConfigExecuteServers::Minerador},
    {"RIDURUDURA", &TConfigExecuteServers::RidurUdura},
}};

fs::path ArquivoPainel() { return plataforma::config::PastaPrograma() / "PainelServicos.dat"; }

TConfigPainel LerConfigPainel(const fs::path& arquivo) {
  // Read only: nothing of what is missing is written back.
  ArquivoIni ini(arquivo);
  // Each field is assigned below, so the defaults passed to the reads are the ones that count, not
  // the initialisers in the struct; a changed default has to be changed in both places.
  TConfigPainel c;
  c.Esquerda = static_cast<int>(ini.LerInteiro("POSICIONAMENTO", "LEFT", -1));
  c.Topo = static_cast<int>(ini.LerInteiro("POSICIONAMENTO", "TOP", -1));
  c.Identificador = ini.LerTexto("ActiveMQ", "Identificador", kAplicacaoJanela);
  c.Ip = ini.LerTexto("ActiveMQ", "IP", "127.0.0.1");
  c.Porta = static_cast<int>(ini.LerInteiro("ActiveMQ", "Porta", 61613));
  c.NivelLogBroker = LeitorNivelLog(ini.LerTexto("ActiveMQ", "LogLevel", "stDebug"));
  c.Login = ini.LerTexto("ActiveMQ", "Login");
  c.Senha = ini.LerTexto("ActiveMQ", "Senha");
  c.UsuariosSupervisao = Lista(ini.LerTexto("ActiveMQ", "UsuariosSupervisao", "supervisao"));
  c.UsuariosConfiguracao = Lista(ini.LerTexto("ActiveMQ", "UsuariosConfiguracao", std::string(kUsuariosServidores)));
  return c;
}

void GravarFechamento(const fs::path& arquivo, const TConfigExecuteServers& marcados, int topo, int esquerda) {
  ArquivoIni ini(arquivo);
  // Looks beside the given file, not in the program's folder, so a path elsewhere is judged by its
  // own folder. A bare file name has an empty parent and is checked against the current directory.
  if (fs::exists(arquivo.parent_path() / kArquivoVigia)) {
    if (ini.ExisteSecao("Conexao")) {
      ini.ApagarSecao("Conexao");
      ini.ApagarSecao("Restart");
    }
  } else {
    // Writes all eighteen keys, unticked ones as false, so a tick removed since the last close
    // does not survive in the file.
    for (const auto& c : kChavesLegadas) ini.GravarBooleano("Conexao", c.Chave, marcados.*c.Campo);
  }
  ini.GravarInteiro("POSICIONAMENTO", "TOP", topo);
  ini.GravarInteiro("POSICIONAMENTO", "LEFT", esquerda);
  // One save after both branches covers the erased sections or the ticks together with the
  // position.
  ini.Salvar();
}

}  // namespace supervisao::painel
