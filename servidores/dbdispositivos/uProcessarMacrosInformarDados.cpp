/*
 * Takes macro answers, status reports and maintenance requests from other threads into queues, and
 * lets one worker turn them into database rows, notices and device commands. The queueing methods
 * append and wake the worker; Processar swaps the queues out and feeds the answers to
 * ProcessarResposta in order. An answer is compared with the packet number and time in the
 * device's in-memory record, stored inside a savepoint, and leaves an action in aoConfirmar_.
 * ConfirmarLote commits the group and then runs those actions, so other servers hear of an answer
 * after its rows exist. Tree caches and cached commands have no lock and rely on running on the
 * worker.
 */
#include "servidores/dbdispositivos/uProcessarMacrosInformarDados.h"

#include <fmt/format.h>
#include <fmt/printf.h>

#include <cmath>
#include <cstdlib>

#include "componentes/Utils/FuncoesComuns.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/bd/reconexao.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "componentes/Utils/uFatorCalibragem.h"
#include "servidores/dbdispositivos/uNotificacoes.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "servidores/dbdispositivos/uScriptsMacro.h"
#include "servidores/dbdispositivos/uTabelaDinamica.h"

namespace dbd {

using plataforma::bd::TComando;
using TipoGeoReferenciamento_Intf::ListaNotificacaoColetor;
using TipoGeoReferenciamento_Intf::TNotificacaoColetor;

namespace {

constexpr const char* kClasse = "TProcessarMacrosInformarDados";
// Times here count in days, so a minute is 1/1440 of one: 15 * kMinuto moves a time a quarter of
// an hour ahead.
constexpr double kMinuto = 1.0 / 1440.0;
// Answers committed together at most: bounds how long an answer waits for its commit (and its
// acknowledgement) in a long cycle.
constexpr size_t kRespostasPorCommit = 64;

bool Branco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Cuts blanks from both ends and returns a copy. Text made up of blanks alone ends with a == b and
// gives an empty string; blanks between words stay.
std::string Aparado(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && Branco(s[a])) ++a;
  while (b > a && Branco(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

std::string SemBrancos(std::string_view s) {
  std::string r;
  for (char c : s)
    if (!Branco(c)) r += c;
  return r;
}

// Changes just the letters a to z; bytes of accented letters pass through as they are. That is
// enough for the type names compared in ProcessarResposta, which are plain letters.
std::string Maiusculas(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// A whole number written as text; none for anything else.
std::optional<int64_t> Inteiro(std::string_view texto) {
  const std::string t = Aparado(texto);
  // The empty case needs its own exit: strtoll consumes nothing from an empty text, the end
  // pointer then equals the end of the text, and the test below would take it for a valid 0.
  if (t.empty()) return std::nullopt;
  char* fim = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so a value left over from an
  // earlier call would reject a good number.
  errno = 0;
  const long long v = std::strtoll(t.c_str(), &fim, 10);
  // The whole text has to be consumed: "42" gives 42, while "42a", "4 2" and a number beyond 64
  // bits give none. The result is 64 bits wide, so a caller that stores it in a 32-bit column has
  // a narrower range to check.
  if (errno != 0 || fim != t.c_str() + t.size()) return std::nullopt;
  return v;
}

// Whole seconds of a time. The message's time went through JSON (about 15 significant digits, so a
// few microseconds either side of its second) while the one read back from the database is not: the
// time is brought to the nearest millisecond, then cut, so both name the same second.
int64_t Segundos(TDateTime t) {
  // Half a day is 43,200,000 ms and gives 43200. A noisy 43,199,999.997 ms rounds back to the same
  // millisecond before the division, where plain truncation would name the second before. The
  // negative branch rounds down as well: -1 ms gives -(1000 / 1000) = -1, not 0.
  const auto ms = std::llround(t * 86400000.0);
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

// A keypad serial: "C" or "K" and seven decimal digits.
bool SerialTeclado(const std::string& s) {
  // "C0012345" passes; "C12345" fails on its length and "K12345A7" on its letter. TrocaTeclado
  // relies on this test before it renames devices by serial.
  if (s.size() != 8 || (s[0] != 'C' && s[0] != 'K')) return false;
  for (size_t i = 1; i < 8; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// A serial that may name a folder: no separator, no "..".
bool SerialParaPasta(const std::string& s) {
  // An empty serial is refused as well, since it would leave the path built in
  // TVeiculoBaixaMacro::Log without a folder of its own.
  return !s.empty() && s.find('/') == std::string::npos && s.find('\\') == std::string::npos &&
         s.find("..") == std::string::npos;
}

}  // namespace

// ------------------------------------------------------------------------------------------------

void TVeiculoBaixaMacro::Log(const std::string& texto, TLogLevel nivel) {
  // The logger is created when the first line arrives. mLog_ covers creation and writing together,
  // because a handler thread (ProcessarStatusMobile) and the worker may log to the same record. If
  // the serial cannot be a folder name or the creation throws, the line is dropped from this log
  // and log_ stays null, so the next line tries again.
  std::lock_guard g(mLog_);
  if (!log_) {
    if (!SerialParaPasta(NumeroSerie)) return;
    std::string passo;
    try {
      log_ = CriarLogger(fmt::format("Logs/DBDispositivos/Macros/{}/", NumeroSerie), std::string(kClasse) + "_", passo);
    } catch (const std::exception&) {
      return;  // a vehicle log that cannot be made leaves the worker's own
    }
  }
  log_->Adicionar(texto, false, {}, nivel);
}

// Records are held by shared_ptr, so this runs when the last holder lets go, which may be a
// handler thread that still had the vehicle during a reload. The lock is taken here for the same
// reason as in Log.
TVeiculoBaixaMacro::~TVeiculoBaixaMacro() {
  try {
    std::lock_guard g(mLog_);
    if (log_) log_->Adicionar(fmt::format("[{}] Finalizando Objeto", NumeroSerie), false, {}, stDebug);
  } catch (...) {
    // a destructor does not throw; a last debug line is no loss
  }
}

// ------------------------------------------------------------------------------------------------

struct TProcessarMacrosInformarDados::TEntrada {
  // One queued item: an answer or, when Status.InfoStatus is set, a terminal's status report with
  // no answer to store. Dados is filled for both kinds, because ProcessarResposta looks up the
  // vehicle and the mobile through it.
  std::unique_ptr<Mobile_Intf::TMobile> Dados;
  std::string Dispositivo, Tecnologia, TunelOrigem;
  bool TipoBaixa = false;
  struct {
    bool InfoStatus = false;
    std::string NumeroSerieAVL;
    int32_t IdPacote = 0, StatusColeta = 0;
    TDateTime DataHoraGMT = 0;
  } Status;
  // A token without a value of its own; what counts is when its last copy is released.
  // ProcessarResposta passes copies to the notices and table commands and drops this one
  // afterwards, so the token ends when those forwards have let go of theirs.
  std::shared_ptr<void> Conclusao;
};

// A function node of the macro tree as BuscarFuncao caches it. Existe false is a remembered miss:
// the query ran and found nothing, and further answers of the cycle with the same key do not ask
// again.
struct TProcessarMacrosInformarDados::TFuncao {
  bool Existe = false;
  int32_t Codigo = 0, Status = 0;
  std::string Script;
};

// A field node of the tree. Tipo decides which value column ProcessarResposta fills, with anything
// other than INTEGER or DECIMAL stored as text. TabelaDinamica says that the typed value is a
// record code and not the value itself.
struct TProcessarMacrosInformarDados::TCampoArvore {
  bool Existe = false;
  int32_t Codigo = 0;
  std::string Tipo;  // STRING, INTEGER or DECIMAL (upper case)
  bool TabelaDinamica = false;
};

// An accepted value of a field, found by position and value together. A nonzero Status here adds a
// notice of its own and can replace the answer's start or end mark.
struct TProcessarMacrosInformarDados::TValorValido {
  bool Existe = false;
  int32_t Codigo = 0, Status = 0;
};

// What storing one answer needs along its steps.
struct TProcessarMacrosInformarDados::TContextoResposta {
  // E, D and V are plain references, so a context must not outlive the handling of its answer. The
  // action that runs after the commit builds a new one from what it captured.
  TEntrada& E;
  Mobile_Intf::TMobile& D;
  TVeiculoBaixaMacro& V;
  // Null when no registered mobile matches the answer's serial; the vehicle's own record then
  // keeps the packet sequence.
  TVeiculoBaixaMacro* M;
  int32_t Versao = 0;
  const TFuncao* F = nullptr;
  // Key of the repository row. It stays 0 until that insert returns it, so the script, the field
  // rows and the notices have to come later.
  int64_t CodigoRepositorio = 0;
  std::string Sessao;
  // Set by ExecutarScript once the sector query has returned a row; SetorChave and SetorTipo are
  // used just in that case.
  bool AbreSetor = false;
  std::string SetorChave, SetorTipo;
};

TProcessarMacrosInformarDados::TProcessarMacrosInformarDados(TContextoProcessar contexto, uint32_t tempoEspera)
    : TProcessarMacros(kClasse, std::move(contexto), tempoEspera) {}

// The thread is ended here and not left to the base class: once this body returns, the queues and
// caches of this class are destroyed, and a worker still inside Processar would be using them.
TProcessarMacrosInformarDados::~TProcessarMacrosInformarDados() {
  SoltarAvisosSetor();
  EncerrarThread();
}

void TProcessarMacrosInformarDados::InicializarVariaveisBD() {
  TProcessarMacros::InicializarVariaveisBD();
  // A time in the past makes the first cycle with answers load the start and end marks;
  // MontarIdentificadores then sets the next load 15 minutes ahead.
  proximaIdentificadores_ = plataforma::Agora() - 2 * kMinuto;
  try {
    // True is both the default for a missing key and the result of a file that cannot be read.
    // With it on, an answer from a keypad other than the one on record makes ValidarPacote call
    // TrocaTeclado, which can rename devices.
    plataforma::config::ArquivoIni ini(plataforma::config::PastaPrograma() / "GravadorDispositivos.dat");
    verificaTrocaTeclado_ = ini.LerBooleano("Configuracoes", "VerificaTrocaTeclado", true);
  } catch (const std::exception&) {
    verificaTrocaTeclado_ = true;
  }
  LogProcessador().Adicionar(fmt::format("Verifica troca de teclado [{}]", verificaTrocaTeclado_ ? "T" : "F"), false,
                             {}, stDebug);
}

// The cached commands were made against the attachment that is gone. Comando makes them again on
// their next use; a reference it returned earlier must not be used after this call.
void TProcessarMacrosInformarDados::AoPerderConexao() { comandos_.clear(); }

// One command per role name, made on first use and kept. The SQL is read just at creation: a later
// call with the same role and another text gets the first command back, so a role must stand for
// one statement. Parameters set for an earlier run may still be there, which is why statements
// with optional parameters call LimparParametros first.
TComando& TProcessarMacrosInformarDados::Comando(const std::string& papel, const std::string& sql) {
  auto& c = comandos_[papel];
  if (!c) c = std::make_unique<TComando>(Transacao(), sql);
  return *c;
}

// Writes the step to the worker's log and, when that log is at debug level, to the vehicle's too.
// v may be null, as for an answer whose vehicle is not known.
void TProcessarMacrosInformarDados::LogPasso(TVeiculoBaixaMacro* v, const std::string& serial,
                                             const std::string& texto) {
  const std::string l = fmt::format("Processar[{}].{}", serial, texto);
  LogProcessador().Adicionar(l, false, {}, stDebug);
  if (v && LogProcessador().LogLevel() <= stDebug) v->Log(l);
}

// Counts the answers and status reports in fila_; pending commands, checksum checks and zeroing
// requests sit in other queues and are not included.
size_t TProcessarMacrosInformarDados::NaFila() {
  std::lock_guard g(SecaoCritica);
  return fila_.size();
}

// ------------------------------------------------------------------------------------------------
// Queues (message-handler threads)

void TProcessarMacrosInformarDados::AdicionarDadosMacro(const Mobile_Intf::TMobile& dados,
                                                        const std::string& dispositivo, const std::string& tecnologia,
                                                        bool tipoBaixa, const std::string& tunelOrigem,
                                                        std::shared_ptr<void> conclusao) {
  // The entry is filled before the lock is taken, so other threads wait just for the push. The
  // data goes into a TMobile owned by the entry, and the queue keeps no reference to the caller's
  // object.
  auto e = std::make_unique<TEntrada>();
  e->Dados = std::make_unique<Mobile_Intf::TMobile>();
  e->Dados->Assign(dados);
  e->Dispositivo = dispositivo;
  e->Tecnologia = tecnologia;
  e->TipoBaixa = tipoBaixa;
  e->TunelOrigem = tunelOrigem;
  e->Conclusao = std::move(conclusao);
  {
    std::lock_guard g(SecaoCritica);
    fila_.push_back(std::move(e));
    // Mirrors the queue's size and is written under the same lock, so two producers cannot leave
    // the older of their two counts behind.
    QtdeNaFila = static_cast<int>(fila_.size());
  }
  // Done after the lock is released, so the woken worker does not run straight into a mutex this
  // thread still holds.
  Acordar();
}

void TProcessarMacrosInformarDados::AdicionarListaDadosMacro(const Mobile_Intf::ListaMobile& lista,
                                                             const std::string& dispositivo,
                                                             const std::string& tecnologia, bool tipoBaixa,
                                                             const std::string& tunelOrigem,
                                                             std::shared_ptr<void> conclusao) {
  // Entries are built aside and appended under one lock, so an entry from another thread cannot
  // land in the middle of the list and its packet order is kept. Null items are skipped.
  std::vector<std::unique_ptr<TEntrada>> novas;
  for (int32_t i = 0; i < lista.GetCount(); ++i) {
    if (!lista[i]) continue;
    auto e = std::make_unique<TEntrada>();
    e->Dados = std::make_unique<Mobile_Intf::TMobile>();
    e->Dados->Assign(*lista[i]);
    e->Dispositivo = dispositivo;
    e->Tecnologia = tecnologia;
    e->TipoBaixa = tipoBaixa;
    e->TunelOrigem = tunelOrigem;
    // A copy for each entry, where the single-answer method moves its token. With three answers
    // queued, the token is released when the last of the three lets go, not the first.
    e->Conclusao = conclusao;
    novas.push_back(std::move(e));
  }
  {
    std::lock_guard g(SecaoCritica);
    for (auto& e : novas) fila_.push_back(std::move(e));
    QtdeNaFila = static_cast<int>(fila_.size());
  }
  Acordar();
}

void TProcessarMacrosInformarDados::ProcessarStatusMobile(const std::string& numeroSerieAVL,
                                                          const std::string& numeroSerieMobile, TDateTime dataHoraGMT,
                                                          int32_t statusColeta, int32_t idPacote,
                                                          std::shared_ptr<void> conclusao) {
  // The entry carries no answer. Tunnel "01" matters: with it ValidarPacote judges the report
  // against the mobile's record instead of the vehicle's. Serial and packet number are set in two
  // places because the vehicle lookup reads Dados, while ValidarPacote and PedirBaixa read Status.
  auto e = std::make_unique<TEntrada>();
  e->Dados = std::make_unique<Mobile_Intf::TMobile>();
  e->Dados->NumeroSerieAVL = numeroSerieAVL;
  e->Dados->NumeroSerieMobile = numeroSerieMobile;
  e->Dados->IDPacote = idPacote;
  e->Tecnologia = "10";
  e->Dispositivo = "11";
  e->TunelOrigem = "01";
  e->Status.InfoStatus = true;
  e->Status.NumeroSerieAVL = numeroSerieAVL;
  e->Status.IdPacote = idPacote;
  e->Status.StatusColeta = statusColeta;
  e->Status.DataHoraGMT = dataHoraGMT;
  e->Conclusao = std::move(conclusao);
  const std::string l = fmt::sprintf(
      "ProcessarStatusMobile[%s] IDPacote[%.3d] DataHoraGMT[%s] StatusColeta[%s]", numeroSerieAVL, idPacote,
      plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", dataHoraGMT), statusColeta != 0 ? "COL" : "DES");
  LogProcessador().Adicionar(l, false, {}, stDebug);
  // The record is shared: a reload on the worker meanwhile does not free it under this line.
  if (auto v = Veiculo(numeroSerieAVL)) v->Log(l);
  {
    std::lock_guard g(SecaoCritica);
    fila_.push_back(std::move(e));
    QtdeNaFila = static_cast<int>(fila_.size());
  }
  Acordar();
}

// Queued by serial alone; ZerarContadores looks the vehicle up on the worker, so an unknown serial
// is noticed there and not by the caller.
void TProcessarMacrosInformarDados::AdicionarBaixaZerada(const std::string& numeroSerie) {
  {
    std::lock_guard g(mZeradas_);
    zeradas_.push_back(numeroSerie);
  }
  Acordar();
}

void TProcessarMacrosInformarDados::AdicionarComandoMacros2(const std::string& numeroSerie,
                                                            const std::string& numeroSerieMobile, int32_t idPacote,
                                                            const std::string& tunelOrigem,
                                                            const std::string& descricao,
                                                            const std::string& identificadorTecnologia,
                                                            const std::string& identificadorDispositivo) {
  {
    std::lock_guard g(mPendentes_);
    // Positional initialisation: the order is that of TPedidoComando's fields, not of this
    // method's parameters, and idPacote comes last. The other six are strings, so two swapped by
    // mistake would still compile.
    pendentes_.push_back(TPedidoComando{numeroSerie, numeroSerieMobile, tunelOrigem, descricao, identificadorTecnologia,
                                        identificadorDispositivo, idPacote});
  }
  Acordar();
}

void TProcessarMacrosInformarDados::AdicionarVerificacaoCG(const std::string& numeroSerie,
                                                           const std::string& identificadorDispositivo,
                                                           TDateTime dataHoraGMT, int32_t codigoCRC,
                                                           const std::string& tecnologia) {
  {
    std::lock_guard g(mCG_);
    // A codigoCRC of -1 keeps ExecutarEnvioCG from touching the keypad's status time. With another
    // value, device "10" and a time above 0, the entry also renews that time.
    cg_.push_back(TVerificacaoCG{numeroSerie, identificadorDispositivo, tecnologia, dataHoraGMT, codigoCRC});
  }
  Acordar();
}

void TProcessarMacrosInformarDados::EnviarListaCGTeclado() {
  // Queues a checksum check for the vehicles that have a keypad. The -1 differs from a loaded
  // checksum such as 345, so ExecutarEnvioCG sends a command. A vehicle without a stored checksum
  // was itself loaded with -1, compares equal and gets none. The list is built first, so mCG_ is
  // not held while the vehicles are walked.
  std::vector<TVerificacaoCG> novas;
  for (const auto& v : Veiculos())
    if (v && !v->NumeroSerieKEYB.empty()) novas.push_back(TVerificacaoCG{v->NumeroSerie, "10", "10", 0, -1});
  {
    std::lock_guard g(mCG_);
    for (auto& n : novas) cg_.push_back(std::move(n));
  }
  Acordar();
}

// ------------------------------------------------------------------------------------------------
// Vehicles

TProcessarMacrosInformarDados::PMacro TProcessarMacrosInformarDados::Veiculo(const std::string& numeroSerie) const {
  // The cast holds because CarregarVeiculos fills the list with TVeiculoBaixaMacro objects. The
  // callers test the result for null, and holding the returned pointer keeps the record alive
  // across a reload.
  return std::static_pointer_cast<TVeiculoBaixaMacro>(BuscarVeiculo(numeroSerie));
}

TProcessarMacrosInformarDados::PMacro TProcessarMacrosInformarDados::BuscarMobile(
    const std::string& numeroSerie) const {
  // A miss is an ordinary result: the callers then fall back on the vehicle's record, except in
  // ValidarPacote, where tunnel "01" requires a mobile.
  const auto it = mobiles_.find(numeroSerie);
  return it == mobiles_.end() ? nullptr : it->second;
}

std::vector<TProcessarMacros::PVeiculo> TProcessarMacrosInformarDados::CarregarVeiculos() {
  std::string passo = "Limpar lista";
  auto log = [&](const std::string& t) {
    LogProcessador().Adicionar(fmt::format("{}.CarregarVeiculos [{}]", kClasse, t), false, {}, stDebug);
  };
  // Both lists are built aside. mobiles_ is replaced after the commit and the vehicles go back to
  // the caller, so a failure halfway leaves the mobiles known so far in place.
  std::vector<PVeiculo> lista;
  std::unordered_map<std::string, PMacro> mobiles;
  try {
    AbrirTransacao();
    passo = "Veiculos";
    log(passo);
    // Tracking units with a macro row, a technology, the odometer-factor parameter ('$51') of
    // their type and a configuration group; with their keypad, checksums and odometer state.
    TComando q(Transacao(),
               "SELECT D.NUMERO_SERIE, D.CODIGO AS CODIGODISPOSITIVO, V.CODIGO AS CODIGOVEICULO, D.VERSAO_FW_KEY, "
               "COALESCE((SELECT FIRST 1 C.CRC FROM VEICULOS_CG_CRC C WHERE C.CODIGO_VEICULO = V.CODIGO AND "
               "C.DISPOSITIVO_IDENTIFICADOR = '10' ORDER BY C.CODIGO DESC), -1) AS CRC, "
               "COALESCE((SELECT FIRST 1 C.CRC FROM VEICULOS_CG_CRC C WHERE C.CODIGO_VEICULO = V.CODIGO AND "
               "C.DISPOSITIVO_IDENTIFICADOR = '11' ORDER BY C.CODIGO DESC), -1) AS CRC_MOBILE, "
               "V.CODIGO_GRUPO_CG, "
               "(SELECT FIRST 1 DK.NUMERO_SERIE FROM VEICULOS_DISPOSITIVOS VK JOIN DISPOSITIVOS DK ON DK.CODIGO = "
               "VK.CODIGODISPOSITIVO AND DK.APAGADO = 'F' JOIN TIPOS_DISPOSITIVOS TK ON TK.CODIGO = "
               "DK.CODIGOTIPODISPOSITIVO AND TK.IDENTIFICADOR = '10' WHERE VK.CODIGOAVLS = D.CODIGO AND "
               "VK.REMOVIDO = 'F' ORDER BY VK.CODIGO) AS NUMEROSERIE_KEYB, "
               "V.IDENTIFICADOR AS IDENTIFICADOR_VEICULO, DIM.ULTIMO_PACOTE_TR, DIM.SEQUENCIAL_MACRO, "
               "DIM.SESSAO_MACRO, DIM.DATAHORA_ULTIMO_PACOTE_TR AS MAIOR_DATA, V.CODIGOEMPRESA, "
               "DIM.ULTIMO_PACOTE_MACRO, D.HODOMETROCALIBRADO, " +
                   SqlValorFatorCalibragem("V.CODIGO") +
                   " AS FATOR, "
                   "(SELECT FIRST 1 H.HODOMETRO FROM VEICULOS_HODOMETRO H WHERE H.CODIGOVEICULO = V.CODIGO ORDER BY "
                   "H.DATAHORA DESC, H.CODIGO DESC) AS HODOMETRO, "
                   "(SELECT FIRST 1 H.PULSOS_ACUMULADOS FROM VEICULOS_HODOMETRO H WHERE H.CODIGOVEICULO = V.CODIGO "
                   "ORDER BY H.DATAHORA DESC, H.CODIGO DESC) AS PULSOS_ACUMULADOS "
                   "FROM VEICULOS_DISPOSITIVOS VD "
                   "JOIN VEICULOS V ON V.CODIGO = VD.CODIGOVEICULO AND V.APAGADO = 'F' "
                   "JOIN DISPOSITIVOS D ON D.CODIGO = VD.CODIGODISPOSITIVO AND D.APAGADO = 'F' "
                   "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND TD.RASTREADOR = 'T' "
                   "JOIN TECNOLOGIAS T ON T.CODIGO = TD.CODIGOTECNOLOGIA "
                   "JOIN DISPOSITIVOS_INFO_MACROS DIM ON DIM.CODIGODISPOSITIVO = D.CODIGO "
                   "JOIN CG_GERAL G ON G.CODIGO = V.CODIGO_GRUPO_CG AND G.APAGADO = 'F' "
                   "WHERE VD.REMOVIDO = 'F' AND EXISTS (SELECT 1 FROM TIPOS_DISPOSITIVOS_CG TC WHERE "
                   "TC.CODIGOTIPO_DISPOSITIVO = TD.CODIGO AND TC.IDENTIFICAO = '$51') "
                   "ORDER BY D.NUMERO_SERIE");
    q.Executar();
    while (q.Proximo()) {
      auto v = std::make_shared<TVeiculoBaixaMacro>();
      v->NumeroSerie = q.Campo("NUMERO_SERIE").AsString();
      v->CodigoDispositivo = q.Campo("CODIGODISPOSITIVO").AsInteger();
      v->CodigoVeiculo = q.Campo("CODIGOVEICULO").AsInteger();
      v->Versao_FW_KEY = q.Campo("VERSAO_FW_KEY").AsString();
      v->CgVeiculoCrc = q.Campo("CRC").AsInteger();
      v->CgVeiculoCrc_Mobile = q.Campo("CRC_MOBILE").AsInteger();
      v->CodigoGrupoCgVeiculo = q.Campo("CODIGO_GRUPO_CG").AsInteger();
      v->NumeroSerieKEYB = q.Campo("NUMEROSERIE_KEYB").AsString();
      v->Identificador_Veiculo = q.Campo("IDENTIFICADOR_VEICULO").AsString();
      v->IDPacote = q.Campo("ULTIMO_PACOTE_TR").AsInteger();
      v->SequencialMacro = q.Campo("SEQUENCIAL_MACRO").AsInteger();
      v->SessaoMacro = q.Campo("SESSAO_MACRO").IsNull() ? std::string() : q.Campo("SESSAO_MACRO").AsString();
      v->DataHoraBaixaHistorico = q.Campo("MAIOR_DATA").IsNull() ? 0 : q.Campo("MAIOR_DATA").AsDateTime();
      v->Chave_Estrangeira = q.Campo("CODIGOEMPRESA").AsString();
      // Kept as the text T or F. A null or a 0 counts as not calibrated, and ProcessarResposta
      // then converts the odometer itself.
      const auto calibrado = q.Campo("HODOMETROCALIBRADO");
      v->Calibracao_HodometroCalibrado = !calibrado.IsNull() && calibrado.AsInteger() != 0 ? "T" : "F";
      // A value that does not read as a number leaves the vehicle without a factor (its odometer
      // failures are then recorded).
      v->Calibracao_FatorCalibragem = FatorCalibragem(q.Campo("FATOR").AsString());
      v->Calibracao_Hodometro = q.Campo("HODOMETRO").AsInt64();
      v->Calibracao_PulsosAcumulados = q.Campo("PULSOS_ACUMULADOS").AsInteger();
      // An open request survives a reload through pedidosBaixa_, which is kept by serial, apart
      // from the records. Without it a fresh record would accept the next number in sequence
      // although a download is still awaited.
      v->EmPedidoBaixa = pedidosBaixa_.count(v->NumeroSerie) > 0;
      // Three minutes back lies beyond the two-minute interval, so the first gap found after a
      // load may ask for a download at once.
      v->UltimoComandoBaixa = plataforma::Agora() - 3 * kMinuto;
      LogProcessador().AdicionarFmt("%s.CarregarVeiculos [Identificar Veiculo e Dispositivo [%.4d - %.4d] - [%s]]",
                                    false, stDebug, kClasse, v->CodigoVeiculo, v->CodigoDispositivo, v->NumeroSerie);
      lista.push_back(std::move(v));
    }
    passo = "CarregarMobile";
    log(passo);
    // The macro row is optional here (LEFT JOIN), where the vehicle query requires one: a mobile
    // that has stored nothing yet is loaded as well, with time 0. NumeroSerieKEYB stays empty for
    // mobiles, which keeps them out of the keypad test in ValidarPacote.
    TComando m(Transacao(),
               "SELECT D.CODIGO, D.NUMERO_SERIE, DIM.DATAHORA_ULTIMO_PACOTE_TR AS MAIOR_DATA, DIM.ULTIMO_PACOTE_TR "
               "FROM DISPOSITIVOS D JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND "
               "TD.IDENTIFICADOR = '11' LEFT JOIN DISPOSITIVOS_INFO_MACROS DIM ON DIM.CODIGODISPOSITIVO = D.CODIGO "
               "WHERE D.APAGADO = 'F' ORDER BY D.NUMERO_SERIE");
    m.Executar();
    while (m.Proximo()) {
      auto v = std::make_shared<TVeiculoBaixaMacro>();
      v->CodigoDispositivo = m.Campo(0u).AsInteger();
      v->NumeroSerie = m.Campo(1u).AsString();
      v->DataHoraBaixaHistorico = m.Campo(2u).IsNull() ? 0 : m.Campo(2u).AsDateTime();
      v->IDPacote = m.Campo(3u).AsInteger();
      v->EmPedidoBaixa = pedidosBaixa_.count(v->NumeroSerie) > 0;
      v->UltimoComandoBaixa = plataforma::Agora() - 3 * kMinuto;
      // emplace keeps the first record when two devices share a serial.
      mobiles.emplace(v->NumeroSerie, std::move(v));
    }
    passo = "Commit";
    Transacao().Commit();
  } catch (const std::exception& e) {
    LogPrincipal().AdicionarErroCritico(&e, std::string(kClasse) + "." + passo, false);
    ReverterTransacao(&Transacao());
    LogProcessador().AdicionarErroCritico(&e, std::string(kClasse) + ".CarregarVeiculos." + passo, false);
    // Thrown on after the rollback, so the caller does not take a half-read list for the real one.
    throw;
  }
  mobiles_.swap(mobiles);
  return lista;
}

// ------------------------------------------------------------------------------------------------
// The download-request rule: one command per device every 2 minutes.

bool TProcessarMacrosInformarDados::PodeComandoBaixa(const TVeiculoBaixaMacro& r) const {
  // Converts the interval to days, the unit of UltimoComandoBaixa: 120 s / 86400 is about 0.00139.
  // A request made 60 s ago gives false; at the interval or beyond it gives true.
  const double intervalo = std::chrono::duration<double>(intervaloBaixa_.load()).count() / 86400.0;
  return plataforma::Agora() - r.UltimoComandoBaixa >= intervalo;
}

void TProcessarMacrosInformarDados::MarcarPedidoBaixa(TVeiculoBaixaMacro& r) {
  // Opens a request. While EmPedidoBaixa is set, ValidarPacote's sequence test refuses even the
  // next number from this device, and answers marked TipoBaixa pass it by. LimparPedidoBaixa
  // closes the request when an answer is stored. Flag and pedidosBaixa_ must change together,
  // since a reload rebuilds the flag from the set.
  r.EmPedidoBaixa = true;
  r.UltimoComandoBaixa = plataforma::Agora();
  pedidosBaixa_.insert(r.NumeroSerie);
}

void TProcessarMacrosInformarDados::LimparPedidoBaixa(TVeiculoBaixaMacro& r) {
  // The time is moved back along with the flag, so a gap right after a stored answer may ask for a
  // new download without waiting out the interval.
  r.EmPedidoBaixa = false;
  r.UltimoComandoBaixa = plataforma::Agora() - 3 * kMinuto;
  pedidosBaixa_.erase(r.NumeroSerie);
}

// ------------------------------------------------------------------------------------------------
// The cycle

void TProcessarMacrosInformarDados::Processar() {
  // One cycle of the worker. Requests come before answers, in the order commands, checksums,
  // zeroing, so a counter reset is in force when the answers taken in the same cycle are compared
  // with it. Most trouble with a single answer ends inside ProcessarResposta; the catch below
  // deals with lost connections, failed commits and failures in the steps around the answers.
  std::string passo = "Iniciar Processar";
  std::vector<TPedidoComando> pendentes;
  std::vector<TVerificacaoCG> cg;
  std::vector<std::string> zeradas;
  std::vector<std::unique_ptr<TEntrada>> lista;
  ListaNotificacaoColetor eventos;
  // Index of the answer in hand, declared outside the try because the catch uses it to decide what
  // goes back to the queue.
  size_t atual = 0;
  // The events' buffer rows were committed with their answers: only the message is left.
  auto enviarEventos = [&] {
    if (eventos.GetCount() == 0) return;
    LogProcessador().Adicionar(fmt::format("NotificarEventosColetor[{}]", eventos.GetCount()), false, {}, stDebug);
    uFuncoesServProcessos::EnviarEventosColetor(eventos);
    eventos.Clear();
  };
  try {
    TProcessarMacros::Processar();
    passo = "Excluir avisos de setor confirmados";
    ExcluirAvisosSetorConfirmados([this] { ConfirmarLote(); });
    {
      std::lock_guard g(mPendentes_);
      // Swapping holds the lock for a moment: handler threads go on queueing into the emptied
      // container while this cycle works on its own list. The other three queues are taken the
      // same way.
      pendentes.swap(pendentes_);
    }
    {
      std::lock_guard g(mCG_);
      cg.swap(cg_);
    }
    {
      std::lock_guard g(mZeradas_);
      zeradas.swap(zeradas_);
    }
    {
      std::lock_guard g(SecaoCritica);
      lista.swap(fila_);
      QtdeNaFila = 0;
    }
    if (pendentes.empty() && cg.empty() && zeradas.empty() && lista.empty()) return;
    passo = fmt::format("Verificar comandos pendentes: {}", pendentes.size());
    if (!pendentes.empty()) ProcessarComandosPendentes(pendentes);
    passo = fmt::format("Verificar CG/ Atualizar data de Status: {}", cg.size());
    if (!cg.empty()) ExecutarEnvioCG(cg);
    passo = "Verificar baixas zeradas";
    if (!zeradas.empty()) ZerarContadores(zeradas);
    passo = fmt::format("Copiar lista de entrada de macros: {}", lista.size());
    if (lista.empty()) return;
    passo = "Instanciando DataSets";
    // Tree rows are looked up once per cycle: a tree version never changes under its checksum.
    cacheFuncoes_.clear();
    cacheCampos_.clear();
    cacheValores_.clear();
    cacheDescricoes_.clear();
    if (plataforma::Agora() > proximaIdentificadores_) {
      passo = "Montar Lista de Indetificadores";
      // Placed before the loop because it commits: no stored answer is waiting at this point, so
      // none is committed outside its batch.
      MontarIdentificadores();
    }
    passo = fmt::format("Correndo {} Macros", lista.size());
    LogProcessador().Adicionar(passo, false, {}, stDebug);
    QtdeEmProcessamento = static_cast<int>(lista.size());
    // loteInicio_ is the first answer not yet covered by a commit, and loteAtual_ the index up to
    // which a commit made now would reach. A commit inside answer 7 (AtualizarHorarioStatus,
    // TrocaTeclado) covers answers 0 to 6, so loteAtual_ is set to an answer's own index before it
    // runs and to the following one before a batch commit.
    loteInicio_ = 0;
    for (atual = 0; atual < lista.size(); ++atual) {
      auto& e = *lista[atual];
      passo = fmt::format("--> [{}] {} de {}", e.Dados->NumeroSerieAVL, atual + 1, lista.size());
      loteAtual_ = atual;
      const auto r = ProcessarResposta(e, eventos);
      // Counts the answers stored, not those handled: a refused answer leaves no action in
      // aoConfirmar_.
      if (aoConfirmar_.size() >= kRespostasPorCommit) {
        passo = "Commit - Por lote";
        loteAtual_ = atual + 1;
        ConfirmarLote();
      }
      if (r == Resultado::Recomposicao) {
        // The answers after a dynamic-table resend wait for the next cycle, ahead of what came.
        std::lock_guard g(SecaoCritica);
        fila_.insert(fila_.begin(), std::make_move_iterator(lista.begin() + atual + 1),
                     std::make_move_iterator(lista.end()));
        QtdeNaFila = static_cast<int>(fila_.size());
        // The finished answers stay in lista, since actions waiting in aoConfirmar_ still point at
        // them. The entries past them were moved to the queue and are null by now, so they are cut
        // off.
        lista.resize(atual + 1);
        Acordar();
        break;
      }
    }
    passo = "Commit - Por lote";
    // The list's current size, which a resend may have shortened: the last commit must not claim
    // answers that went back to the queue.
    loteAtual_ = lista.size();
    ConfirmarLote();
    transacaoAberta_ = Transacao().Ativa();
    QtdeEmProcessamento = 0;
    passo = "NotificarEventosColetor";
    enviarEventos();
  } catch (const std::exception& e) {
    QtdeEmProcessamento = 0;
    ReverterTransacao(&Transacao());
    transacaoAberta_ = false;
    // The answers stored since the last commit were undone with it: what waited for that commit
    // is dropped, the records in memory read again, and those answers wait for the next cycle.
    const bool lotePerdido = !aoConfirmar_.empty();
    aoConfirmar_.clear();
    if (lotePerdido) {
      // The records had already moved on to the undone packet numbers. Left that way, the same
      // answers would look like copies when they come round again.
      AtualizarVeiculos();
      std::lock_guard g(SecaoCritica);
      // A lost connection is left out of this insertion because the block for it further down puts
      // back the uncommitted range itself; doing both would queue those answers twice.
      const size_t ate = std::min(atual, lista.size());
      if (!plataforma::bd::ErroDeConexao(e) && loteInicio_ < ate)
        fila_.insert(fila_.begin(), std::make_move_iterator(lista.begin() + static_cast<std::ptrdiff_t>(loteInicio_)),
                     std::make_move_iterator(lista.begin() + static_cast<std::ptrdiff_t>(ate)));
      QtdeNaFila = static_cast<int>(fila_.size());
    }
    LogPrincipal().AdicionarErroCritico(&e, std::string(kClasse) + "." + passo, false);
    LogProcessador().AdicionarErroCritico(&e, std::string(kClasse) + ".Processar." + passo, false);
    if (plataforma::bd::ErroDeConexao(e)) {
      // What was not committed waits for the new attachment, ahead of what came meanwhile; the
      // events of what was committed go with the next batch.
      std::lock_guard g(SecaoCritica);
      // Take ten answers with the first four committed (loteInicio_ 4) and the connection lost in
      // the eighth (atual 7). If any of 4 to 6 was stored and not committed, 4 to 9 go back; if
      // those were refused, nothing of them was undone and 7 to 9 go back.
      const size_t desde = lotePerdido ? std::min(loteInicio_, atual) : atual;
      if (desde < lista.size())
        fila_.insert(fila_.begin(), std::make_move_iterator(lista.begin() + static_cast<std::ptrdiff_t>(desde)),
                     std::make_move_iterator(lista.end()));
      QtdeNaFila = static_cast<int>(fila_.size());
      // Taken while SecaoCritica is held. The queueing methods hold one of these locks at a time,
      // so this nesting cannot lock up with them; code that took mPendentes_ first and
      // SecaoCritica inside it could.
      std::lock_guard g2(mPendentes_);
      // ProcessarComandosPendentes empties the list when it finishes, so a failure later in the
      // cycle puts nothing back here and the commands are not sent twice.
      pendentes_.insert(pendentes_.begin(), pendentes.begin(), pendentes.end());
      throw;
    }
    try {
      // Answers committed before the failure keep their rows, so their events are still announced.
      enviarEventos();
    } catch (const std::exception& e2) {
      LogProcessador().AdicionarErroCritico(&e2, std::string(kClasse) + ".Processar.NotificarEventosColetor", false);
    }
  }
}

void TProcessarMacrosInformarDados::ConfirmarLote() {
  // Commit first, the rest after. If the commit throws, aoConfirmar_ is untouched and loteInicio_
  // has not moved, and Processar's catch relies on both to tell which answers were lost.
  if (Transacao().Ativa()) Transacao().Commit();
  loteInicio_ = loteAtual_;
  // Taken out of the member before running, so the batch counts as finished whatever its actions
  // do.
  auto acoes = std::move(aoConfirmar_);
  aoConfirmar_.clear();
  for (auto& a : acoes) {
    // The rows are committed by now and cannot be taken back. One action's failure is therefore
    // logged, and the remaining answers still get theirs run.
    try {
      a();
    } catch (const std::exception& e) {
      LogProcessador().AdicionarErroCritico(&e, std::string(kClasse) + ".ConfirmarLote", false);
    }
  }
}

void TProcessarMacrosInformarDados::DesfazerResposta() {
  // With no stored answer waiting, the whole transaction can go. Otherwise it also holds earlier
  // answers of the batch, whose packet numbers the records in memory already show, so just the
  // work since SAVEPOINT RESPOSTA is undone.
  if (aoConfirmar_.empty())
    ReverterTransacao(&Transacao());
  else
    Comando("desfazer", "ROLLBACK TO SAVEPOINT RESPOSTA").Executar();
}

void TProcessarMacrosInformarDados::MontarIdentificadores() {
  // Rebuilds the map from status code to 'I' or 'F' that marks an answer as a start or an end. The
  // query lets through INI and FIM alone, so whatever is not INI below is FIM. The new map is
  // swapped in after the commit and the next load time is set last: a failure leaves the previous
  // map in use and the following cycle with answers tries again.
  AbrirTransacao();
  TComando q(
      Transacao(),
      "SELECT DISTINCT OSS.CODIGO, UPPER(FT.IDENTIFICADOR) FROM OPERACOES_STATUS_SETORES OSS JOIN FLAGS_STATUS FS "
      "ON FS.CODIGO_STATUS = OSS.CODIGO AND FS.APAGADO = 'F' JOIN FLAGS_TECNOLOGIA FTE ON FTE.CODIGO = "
      "FS.CODIGO_FLAG AND FTE.APAGADO = 'F' JOIN FLAGS_TIPOS FT ON FT.CODIGO = FTE.TIPO AND FT.APAGADO = 'F' "
      "WHERE UPPER(FT.IDENTIFICADOR) IN ('INI', 'FIM')");
  q.Executar();
  std::map<int32_t, char> novos;
  while (q.Proximo()) novos[q.Campo(0u).AsInteger()] = q.Campo(1u).AsString() == "INI" ? 'I' : 'F';
  Transacao().Commit();
  identificadores_.swap(novos);
  proximaIdentificadores_ = plataforma::Agora() + 15 * kMinuto;
}

const TProcessarMacrosInformarDados::TFuncao* TProcessarMacrosInformarDados::BuscarFuncao(int32_t versao, int32_t crc,
                                                                                          const std::string& posicao) {
  const std::string chave = fmt::format("{}|{}|{}", versao, crc, posicao);
  // The map holds pointers, so a TFuncao handed out stays where it is while further entries are
  // added. It is valid until Processar clears the cache in the next cycle with answers;
  // ProcessarResposta keeps it in its context on that basis.
  auto& f = cacheFuncoes_[chave];
  if (f) return f.get();
  f = std::make_unique<TFuncao>();
  auto& q = Comando("funcao",
                    "SELECT FIRST 1 MA.CODIGO, OSS.CODIGO AS STATUS, MC.SCRIPT_SQL FROM MACROS M JOIN MACROS_ARVORE MA "
                    "ON MA.CODIGO_MACRO = M.CODIGO LEFT JOIN OPERACOES_STATUS_SETORES OSS ON OSS.CODIGO = MA.STATUS "
                    "AND OSS.NOTIFICAR_STATUS = 'T' LEFT JOIN MACROS_CONSULTA MC ON MC.CODIGO_MACRO_ARVORE = "
                    "MA.CODIGO WHERE M.VERSAO = :VERSAO AND M.CRC = :CRC AND MA.TIPO = 'F' AND MA.APAGADO = 'F' "
                    "AND MA.POSICAO = :POSICAO");
  q.SetInteger("VERSAO", versao);
  q.SetInteger("CRC", crc);
  q.SetString("POSICAO", posicao);
  q.Executar();
  if (q.Proximo()) {
    f->Existe = true;
    f->Codigo = q.Campo(0u).AsInteger();
    f->Status = q.Campo(1u).AsInteger();
    f->Script = q.Campo(2u).AsString();
  }
  // The command outlives this call in comandos_ and is executed again for other keys, so its
  // result is closed here. BuscarCampo, BuscarValorValido and PosicaoPorDescricao do the same.
  q.Fechar();
  return f.get();
}

const TProcessarMacrosInformarDados::TCampoArvore* TProcessarMacrosInformarDados::BuscarCampo(
    int32_t versao, int32_t crc, const std::string& posicao) {
  const std::string chave = fmt::format("{}|{}|{}", versao, crc, posicao);
  // Same scheme as BuscarFuncao, for field nodes. The result is not null even for an unknown
  // position, so callers test Existe and not the pointer.
  auto& c = cacheCampos_[chave];
  if (c) return c.get();
  c = std::make_unique<TCampoArvore>();
  auto& q = Comando("campo",
                    "SELECT FIRST 1 MA.CODIGO, TT.DESCRICAO, (SELECT COUNT(*) FROM MACROS_TABELA_DINAMICA MTD WHERE "
                    "MTD.CODIGO_MACRO_ARVORE = MA.CODIGO) FROM MACROS M JOIN MACROS_ARVORE MA ON MA.CODIGO_MACRO = "
                    "M.CODIGO LEFT JOIN TAB_VERT_CAMPOS TVC ON TVC.CODIGO = MA.CAMPO_TABELA LEFT JOIN "
                    "TAB_VERT_CAMPOS_TIPOS TT ON TT.CODIGO = TVC.CODIGO_CAMPO_TIPO WHERE M.VERSAO = :VERSAO AND "
                    "M.CRC = :CRC AND MA.TIPO = 'C' AND MA.APAGADO = 'F' AND MA.POSICAO = :POSICAO");
  q.SetInteger("VERSAO", versao);
  q.SetInteger("CRC", crc);
  q.SetString("POSICAO", posicao);
  q.Executar();
  if (q.Proximo()) {
    c->Existe = true;
    c->Codigo = q.Campo(0u).AsInteger();
    // Trimmed and put in upper case once here, so that the comparisons with INTEGER and DECIMAL in
    // ProcessarResposta can be exact.
    c->Tipo = Maiusculas(Aparado(q.Campo(1u).AsString()));
    c->TabelaDinamica = q.Campo(2u).AsInteger() > 0;
  }
  q.Fechar();
  return c.get();
}

const TProcessarMacrosInformarDados::TValorValido* TProcessarMacrosInformarDados::BuscarValorValido(
    int32_t versao, int32_t crc, const std::string& posicao, const std::string& valor) {
  const std::string chave = fmt::format("{}|{}|{}|{}", versao, crc, posicao, valor);
  // The typed value is part of the key, since drivers may answer the same position with different
  // values within one cycle.
  auto& v = cacheValores_[chave];
  if (v) return v.get();
  v = std::make_unique<TValorValido>();
  auto& q = Comando("valor",
                    "SELECT FIRST 1 MA.CODIGO, MA.STATUS FROM MACROS M JOIN MACROS_ARVORE MA ON MA.CODIGO_MACRO = "
                    "M.CODIGO WHERE M.VERSAO = :VERSAO AND M.CRC = :CRC AND MA.TIPO = 'V' AND MA.APAGADO = 'F' AND "
                    "MA.POSICAO = :POSICAO AND MA.VALOR = :VALOR");
  q.SetInteger("VERSAO", versao);
  q.SetInteger("CRC", crc);
  q.SetString("POSICAO", posicao);
  q.SetString("VALOR", valor.substr(0, 64));
  q.Executar();
  if (q.Proximo()) {
    v->Existe = true;
    v->Codigo = q.Campo(0u).AsInteger();
    v->Status = q.Campo(1u).AsInteger();
  }
  q.Fechar();
  return v.get();
}

std::string TProcessarMacrosInformarDados::PosicaoPorDescricao(int32_t versao, int32_t crc,
                                                               const std::string& nomeSemBrancos) {
  // Finds a tree position by its description, ignoring spaces: "Tipo Carga" in the tree matches
  // "TipoCarga" here. The query strips the tree's side, and the caller has to pass the name
  // already stripped. An empty result means not found and is cached like a hit.
  const std::string chave = fmt::format("{}|{}|{}", versao, crc, nomeSemBrancos);
  if (auto it = cacheDescricoes_.find(chave); it != cacheDescricoes_.end()) return it->second;
  auto& q = Comando("descricao",
                    "SELECT FIRST 1 MA.POSICAO FROM MACROS M JOIN MACROS_ARVORE MA ON MA.CODIGO_MACRO = M.CODIGO "
                    "WHERE M.VERSAO = :VERSAO AND M.CRC = :CRC AND M.APAGADO = 'F' AND MA.APAGADO = 'F' AND "
                    "REPLACE(MA.DESCRICAO, ' ', '') = :NOME");
  q.SetInteger("VERSAO", versao);
  q.SetInteger("CRC", crc);
  q.SetString("NOME", nomeSemBrancos.substr(0, 250));
  q.Executar();
  std::string posicao;
  if (q.Proximo()) posicao = q.Campo(0u).AsString();
  q.Fechar();
  cacheDescricoes_[chave] = posicao;
  return posicao;
}

// ------------------------------------------------------------------------------------------------
// One answer

// The field rows of one answer go in blocks of statements: one round trip per block rather than
// one per field.
namespace {
constexpr int kCamposPorBloco = 16;

std::string SqlBlocoCampos(int n) {
  // Parameters are named by column and row: for n = 2 they run from C0_0 to C6_0 and from C0_1 to
  // C6_1, 14 in all, and a full block of 16 rows has 112. The order of kTipos, of the INSERT
  // columns and of the indexes used in GravarCampos must agree, so a new column means changing the
  // three together.
  std::string cab = "EXECUTE BLOCK (", corpo;
  static const char* const kTipos[] = {"BIGINT",       "INTEGER", "VARCHAR(10)",     "INTEGER",
                                       "VARCHAR(250)", "INTEGER", "DOUBLE PRECISION"};
  for (int r = 0; r < n; ++r) {
    corpo +=
        "INSERT INTO TABELAS_REPOSITORIO_CAMPOS (CODIGO_TABELAS_REPOSITORIO, CODIGO_MACROS_ARVORE, STATUS, "
        "CODIGO_MACROS_VALORVALIDO, VALOR_STRING, VALOR_INTEIRO, VALOR_FLOAT) VALUES (";
    for (int k = 0; k < 7; ++k) {
      cab += fmt::format("{}C{}_{} {} = :C{}_{}", (r || k) ? "," : "", k, r, kTipos[k], k, r);
      corpo += fmt::format("{}:C{}_{}", k ? "," : "", k, r);
    }
    corpo += ");\n";
  }
  return cab + ") AS BEGIN\n" + corpo + "END";
}
}  // namespace

void TProcessarMacrosInformarDados::GravarCampos(int64_t repositorio, const std::vector<TLinhaCampo>& linhas) {
  for (size_t i = 0; i < linhas.size(); i += kCamposPorBloco) {
    // 35 rows go as blocks of 16, 16 and 3. The row count is part of the role name because Comando
    // keeps the first SQL it gets for a role, and this text depends on n.
    const int n = static_cast<int>(std::min<size_t>(kCamposPorBloco, linhas.size() - i));
    auto& q = Comando(fmt::format("campos{}", n), SqlBlocoCampos(n));
    // The four value columns are set just when the row has them. Without the clear, an unset one
    // could carry the value of the block before.
    q.LimparParametros();
    for (int r = 0; r < n; ++r) {
      const auto& l = linhas[i + static_cast<size_t>(r)];
      auto p = [&](int k) { return fmt::format("C{}_{}", k, r); };
      q.SetInt64(p(0), repositorio);
      q.SetInteger(p(1), l.Arvore);
      q.SetString(p(2), l.Status);
      if (l.ValorValido) q.SetInteger(p(3), *l.ValorValido);
      if (l.Texto) q.SetString(p(4), *l.Texto);
      if (l.Inteiro) q.SetInteger(p(5), *l.Inteiro);
      if (l.Decimal) q.SetDouble(p(6), *l.Decimal);
    }
    q.Executar();
  }
}

// Takes one answer through its stages: find the devices, check the sequence, decide whether to
// store, write the repository row, run the script, write fields, counters, notices and events, and
// queue the action for after the commit. Recomposicao is returned just for a dynamic-table resend,
// which makes Processar stop and requeue what follows; refused, stored and undone answers return
// Seguir.
TProcessarMacrosInformarDados::Resultado TProcessarMacrosInformarDados::ProcessarResposta(
    TEntrada& e, ListaNotificacaoColetor& eventosLote) {
  auto& d = *e.Dados;
  const std::string serial = d.NumeroSerieAVL;
  auto veiculo = Veiculo(serial);  // held for the whole answer: a reload cannot free it
  if (!veiculo) {
    LogPasso(nullptr, serial, "Veículo não encontrado");
    return Resultado::Seguir;
  }
  auto& v = *veiculo;
  std::string passo = "BuscarMobile(" + d.NumeroSerieMobile + ")";
  auto mobile = BuscarMobile(d.NumeroSerieMobile);
  // 0 stands for no registered mobile and keeps the MOBILE column unset further down.
  d.CodigoDispositivo_Mobile = mobile ? mobile->CodigoDispositivo : 0;
  auto* dm = dmPrincipal();
  // When this is true the answer passes even if ValidarPacote refused it, and it may be stored
  // although it is older than the last one.
  const bool replicado = dm && dm->VerificarReplicado(serial);
  LogPasso(&v, serial,
           mobile ? fmt::format("{} Mobile encontrado - IDPacote[{}] Pacote[{}] Replicado[{}]", passo, mobile->IDPacote,
                                d.IDPacote, replicado ? "T" : "F")
                  : fmt::format("{} AVL - IDPacote[{}] Pacote[{}] Replicado[{}]", passo, v.IDPacote, d.IDPacote,
                                replicado ? "T" : "F"));
  int32_t pacoteBD = 0;
  TDateTime dataBD = 0;
  const bool aceito = ValidarPacote(v, mobile.get(), e, pacoteBD, dataBD);
  LogPasso(&v, serial,
           fmt::sprintf("CodigoVeiculo [%d] CodigoDispositivo [%d] - [Resultado = %s] OR [Replicado = %s]",
                        v.CodigoVeiculo, v.CodigoDispositivo, aceito ? "True" : "False", replicado ? "True" : "False"));
  // A status report has no answer to store. If ValidarPacote accepted it, its time is already
  // recorded; if not, a download is asked for.
  if (e.Status.InfoStatus) {
    if (!aceito) PedirBaixa(v, mobile.get(), e, pacoteBD, dataBD);
    return Resultado::Seguir;
  }
  if (!aceito && !replicado) {
    // Looked at before the copy test: a redelivered answer whose notices were not confirmed would
    // otherwise be discarded, and the notices would stay unsent.
    if (ReenviarNoticiasSetor(e, v, mobile.get())) return Resultado::Seguir;
    if (JaGravado(d.IDPacote, d.DataHoraGMT, pacoteBD, dataBD)) {
      // The broker or the tunnel's journal brings a frame again after a restart: an answer behind
      // the stored one and no newer than it is that copy, not a gap, so it asks no download.
      LogPasso(&v, serial, fmt::format("Pacote[{}] atrás do gravado [{}]: cópia descartada", d.IDPacote, pacoteBD));
      return Resultado::Seguir;
    }
    PedirBaixa(v, mobile.get(), e, pacoteBD, dataBD);
    return Resultado::Seguir;
  }
  const int64_t sPct = Segundos(d.DataHoraGMT), sBD = Segundos(dataBD);
  LogPasso(&v, serial,
           fmt::sprintf("DataPCT [%s] / DataBD [%s] - SeqTabelaDinamica [%d]",
                        plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", d.DataHoraGMT),
                        plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", dataBD), d.SeqTabelaDinamica));
  const bool especial = d.SeqTabelaDinamica >= 1 || replicado;
  // A newer answer is stored. An older one is stored just for a resend or a replicated vehicle.
  // Within the same second the packet number decides: packet 8 after 7 is another answer, while 7
  // again is a copy unless it is one of those special cases.
  const bool gravar = sPct > sBD || (sPct < sBD && especial) || (sPct == sBD && (d.IDPacote != pacoteBD || especial));
  if (!gravar) {
    if (ReenviarNoticiasSetor(e, v, mobile.get())) return Resultado::Seguir;
    LogPasso(&v, serial, "Apontamento anterior ao último gravado: descartado");
    return Resultado::Seguir;
  }

  TContextoResposta c{e, d, v, mobile.get()};
  c.Sessao = Aparado(d.Sessao);
  try {
    AbrirTransacao();
    // The point DesfazerResposta returns to. It has to come before the first write, so that a
    // failure takes this answer's rows and leaves those of the earlier answers in the batch.
    Comando("savepoint", "SAVEPOINT RESPOSTA").Executar();
    const std::string idFuncao = Aparado(d.IDFuncao);
    passo = "Procurando Funcao - Versão Arvore = " + d.VersaoArvore + " - CRC = " + std::to_string(d.CRC) +
            " - Idfuncao = " + idFuncao;
    LogPasso(&v, serial, passo);
    // A version that is not a number cannot name a tree, so no function is looked up and the
    // answer ends in the branch for an unknown function.
    const auto versao = Inteiro(d.VersaoArvore);
    c.Versao = versao ? static_cast<int32_t>(*versao) : 0;
    c.F = versao ? BuscarFuncao(c.Versao, d.CRC, idFuncao) : nullptr;
    const bool existe = c.F && c.F->Existe;
    LogPasso(&v, serial, fmt::format("Função encontrada? [{}]", existe ? "SIM" : "NÃO"));
    if (!existe) {
      LogPrincipal().Adicionar(
          fmt::sprintf("InserirDadosTR[%s].Não existe macro/função[Versão Árvore = %s - CRC = %d - ID Função = %s] "
                       "para o apontamento!",
                       serial, d.VersaoArvore, d.CRC, idFuncao),
          false, {}, stError);
      // Nothing of it is kept: undone here, and the transaction ends here when no stored answer
      // waits for its commit.
      DesfazerResposta();
      return Resultado::Seguir;
    }

    std::string textoTabelas;
    if (ScriptTabelasDinamicas(c.F->Script)) {
      passo = "Montar tabelas dinâmicas";
      textoTabelas = MontarTabelasDinamicasDoApontamento(c);
      // A sequence number of 1 or more is treated as a request for the tables: the command goes
      // out at once and nothing of the answer is stored. For other answers the text waits and is
      // sent by the action that runs after the commit.
      if (d.SeqTabelaDinamica >= 1) {
        LogPasso(&v, serial, "Enviando - Recomposição de tabela dinâmica");
        EnviarTabelasDinamicas(c, textoTabelas);
        LogPasso(&v, serial, "Revertendo transação do apontamento - Recomposição Tabela Dinâmica");
        DesfazerResposta();
        return Resultado::Recomposicao;
      }
    }

    // Start or end mark of the answer; 0 leaves the column unset. The function's status gives the
    // first value, and the status of a field's accepted value may replace it.
    char identificador = 0;
    if (auto it = identificadores_.find(c.F->Status); it != identificadores_.end()) {
      identificador = it->second;
      LogPasso(&v, serial,
               fmt::sprintf("BUSCA FUNCAO Status [%d] Posicao[%s] IdtAtual[%c] Retorno[%c]", c.F->Status, idFuncao,
                            identificador, identificador));
    }

    // The repository row.
    passo = "Inserir TABELAS_REPOSITORIO";
    // The number follows the session, not the answer: further answers of the session in memory
    // keep it, and a new session takes the next one. 89 gives 90, and 90 gives 1. The record
    // itself changes after the answer is stored, so an undone answer uses up no number.
    int32_t sequencial = v.SequencialMacro;
    if (c.Sessao != v.SessaoMacro) sequencial = sequencial >= 90 ? 1 : sequencial + 1;
    int64_t hodometro = d.Hodometro;
    bool falhaHodometro = false;
    if (v.Calibracao_HodometroCalibrado != "T") {
      if (v.Calibracao_FatorCalibragem > 0) {
        // Pulses since the last odometer row, divided by the factor, are added to that row's
        // odometer, and the sum is kept in thousandths. With 15001 pulses, 5000 accumulated,
        // factor 4 and odometer 200: 10001 / 4 + 200 = 2700.25, which becomes 2700250.
        hodometro = static_cast<int64_t>(
            ((static_cast<double>(d.Hodometro) - v.Calibracao_PulsosAcumulados) / v.Calibracao_FatorCalibragem +
             static_cast<double>(v.Calibracao_Hodometro)) *
            1000.0);
        LogPasso(&v, serial,
                 fmt::sprintf("ZORO[%s] Hodômetro original[%d](Último hodômetro[%d] Pulsos acumulados[%d] Fator[%s]) "
                              "= Hodômetro convertido[%d]",
                              serial, d.Hodometro, v.Calibracao_Hodometro, v.Calibracao_PulsosAcumulados,
                              fmt::format("{:.3f}", v.Calibracao_FatorCalibragem), hodometro));
      } else {
        LogPasso(&v, serial, "FatorK não definido!");
        // Without a factor there is nothing to convert with, so 0 is stored. The flag adds a
        // HODOMETROFALHAS row after the repository insert.
        hodometro = 0;
        falhaHodometro = true;
      }
    }
    auto& rep = Comando(
        "repositorio",
        "INSERT INTO TABELAS_REPOSITORIO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, CODIGODISPOSITIVO_MOBILE, "
        "CODIGO_CABECALHO, DATAHORA, DATAHORA_GMT, LATITUDE, LONGITUDE, HODOMETRO, HODOMETRO_SOBRA, HODOMETRO_BK, "
        "HORIMETRO, ID_FUNCAO, VERSAO_ARVORE, CRC, ID_PACOTE, CODIGO_MACROS_ARVORE, SENHA, CODIGO_CLIENTE, "
        "CONSUMO_ABSOLUTO, SESSAO, ORIGEM, SEQUENCIAL) VALUES (NEXT VALUE FOR GEN_TABELAS_REPOSITORIO, :VEICULO, "
        ":DISPOSITIVO, :MOBILE, :CABECALHO, :DATAHORA, :DATAHORA_GMT, :LATITUDE, :LONGITUDE, :HODOMETRO, :SOBRA, "
        ":HODOMETRO_BK, :HORIMETRO, :ID_FUNCAO, :VERSAO, :CRC, :ID_PACOTE, :ARVORE, :SENHA, :CLIENTE, :CONSUMO, "
        ":SESSAO, 'E', :SEQUENCIAL) RETURNING CODIGO");
    // The command is reused, and MOBILE, HODOMETRO_BK, ID_FUNCAO and CLIENTE are set under a
    // condition; values of an earlier answer must not stay behind in them.
    rep.LimparParametros();
    rep.SetInteger("VEICULO", v.CodigoVeiculo);
    rep.SetInteger("DISPOSITIVO", v.CodigoDispositivo);
    if (d.CodigoDispositivo_Mobile >= 1) rep.SetInteger("MOBILE", d.CodigoDispositivo_Mobile);
    rep.SetInteger("CABECALHO", d.CabecalhoPacote);
    rep.SetDateTime("DATAHORA", d.DataHora);
    rep.SetDateTime("DATAHORA_GMT", d.DataHoraGMT);
    rep.SetInteger("LATITUDE", d.Latitude);
    rep.SetInteger("LONGITUDE", d.Longitude);
    // Splits the thousandths: 2700250 becomes HODOMETRO 2700 and, on the next line,
    // HODOMETRO_SOBRA 250.
    rep.SetInteger("HODOMETRO", static_cast<int32_t>(hodometro / 1000));
    rep.SetInteger("SOBRA", static_cast<int32_t>(hodometro % 1000));
    // Keeps the reading as the device sent it, since the conversion has replaced it in hodometro.
    if (v.Calibracao_HodometroCalibrado != "T") rep.SetInteger("HODOMETRO_BK", static_cast<int32_t>(d.Hodometro));
    rep.SetInteger("HORIMETRO", d.Horimetro);
    if (auto f = Inteiro(idFuncao)) rep.SetInt64("ID_FUNCAO", *f);
    rep.SetInteger("VERSAO", c.Versao);
    rep.SetInteger("CRC", d.CRC);
    rep.SetInteger("ID_PACOTE", d.IDPacote);
    rep.SetInteger("ARVORE", c.F->Codigo);
    rep.SetString("SENHA", d.Senha.substr(0, 128));
    if (auto cli = Inteiro(d.CodigoCliente)) rep.SetInt64("CLIENTE", *cli);
    rep.SetInteger("CONSUMO", d.Consumo_Absoluto);
    rep.SetString("SESSAO", c.Sessao.substr(0, 64));
    rep.SetInteger("SEQUENCIAL", sequencial);
    rep.Executar();
    // RETURNING hands back the generated key. Field rows, dynamic-table links, script values and
    // notices refer to it, which is why this row is written before them.
    c.CodigoRepositorio = rep.Campo(0u).AsInt64();
    d.Codigo_Repositorio = c.CodigoRepositorio;
    if (falhaHodometro) {
      auto& h = Comando("hodometrofalhas",
                        "INSERT INTO HODOMETROFALHAS (CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, MACRO) VALUES "
                        "(:VEICULO, :DISPOSITIVO, :DATAHORA, 'T')");
      h.SetInteger("VEICULO", v.CodigoVeiculo);
      h.SetInteger("DISPOSITIVO", v.CodigoDispositivo);
      h.SetDateTime("DATAHORA", d.DataHora);
      h.Executar();
    }

    // The function's script: sector start and option statements.
    passo = "Script";
    // Statuses to announce after the commit. The function's own status goes in here unless the
    // script opened a sector, in which case it travels in the sector notice instead. The script
    // therefore has to run before the list gets its first entry.
    std::vector<int32_t> notificar;
    if (!c.F->Script.empty()) ExecutarScript(c);
    if (!c.AbreSetor) {
      notificar.push_back(c.F->Status);
      LogPasso(&v, serial,
               fmt::format("Inserindo Status[{}] em lista de notificação - Não é inicio de setor", c.F->Status));
    }

    // Fields and collection events.
    const auto& campos = d.GetListaCampos();
    passo = fmt::format("Inserir campos [{}]", campos.GetCount());
    LogPasso(&v, serial, passo);
    ListaNotificacaoColetor eventos;
    TNotificacaoColetor cabecalho;
    cabecalho.CodigoVeiculo = v.CodigoVeiculo;
    cabecalho.CodigoDispositivo = v.CodigoDispositivo;
    cabecalho.DataHora = d.DataHora;
    cabecalho.DataHoraGMT = d.DataHoraGMT;
    cabecalho.Latitude = d.Latitude;
    cabecalho.Longitude = d.Longitude;
    cabecalho.CodigoFuncao = c.F->Codigo;
    // A keypad answer names no terminal screen: its events carry CodigoTR 0, so a terminal-screen
    // alarm rule ("TER") cannot match one by its repository key.
    cabecalho.CodigoTR = 0;
    cabecalho.CodigoMobile = d.CodigoDispositivo_Mobile;
    cabecalho.SerieMobile = d.NumeroSerieMobile;
    // The list starts with one header event, and the first known field fills that one rather than
    // adding another. An answer without known fields thus still reports one event, and one with
    // three known fields reports three.
    eventos.Add().Assign(cabecalho);
    std::vector<TLinhaCampo> linhasCampos;
    linhasCampos.reserve(static_cast<size_t>(campos.GetCount()));
    bool primeiro = true;
    for (int32_t i = 0; i < campos.GetCount(); ++i) {
      auto* f = campos[i];
      if (!f) continue;
      LogPasso(&v, serial, "Procurando campo = " + f->IdCampo);
      // The pointer is not null even for an unknown field, so Tipo may be read before Existe is
      // tested; it is empty then.
      const auto* campo = BuscarCampo(c.Versao, d.CRC, f->IdCampo);
      std::string valor = f->ValorCampo;
      if (campo->Tipo == "INTEGER" || campo->Tipo == "DECIMAL") valor = Aparado(valor);
      // A field the tree does not know is logged and left out, and the rest of the answer is still
      // stored.
      if (!campo->Existe) {
        LogPasso(&v, serial, "Campo Não Encontrado = " + f->IdCampo + " Valor = " + f->ValorCampo);
        continue;
      }
      // A dynamic-table column carries the code of the record the driver picked: the record's
      // return value is stored, and the record is linked to the answer.
      std::optional<int64_t> registroDinamico;
      if (!valor.empty() && campo->TabelaDinamica) {
        // Text that is not a whole number becomes code 0, and codes below 1 get no row in
        // TABELAS_DINAMICAS_MACROS further down.
        registroDinamico = Inteiro(valor).value_or(0);
        LogPasso(&v, serial, fmt::sprintf("TABELAS_DINAMICAS [%s - %d - %s]", f->IdCampo, *registroDinamico, valor));
        auto& r =
            Comando("registrodinamico", "SELECT VALOR_RETORNO FROM TABELAS_DINAMICAS_REGISTROS WHERE CODIGO = :CODIGO");
        r.SetInt64("CODIGO", *registroDinamico);
        r.Executar();
        // An unknown record or an empty return value leaves the typed code as the field's value.
        if (r.Proximo() && !r.Campo(0u).AsString().empty()) valor = r.Campo(0u).AsString();
        r.Fechar();
      }
      // Looked up after the replacement above, so accepted values are matched against the record's
      // return value and not against its code.
      const auto* vv = BuscarValorValido(c.Versao, d.CRC, f->IdValorValido, valor);
      if (!primeiro) eventos.Add().Assign(cabecalho);
      primeiro = false;
      auto& ev = *eventos[eventos.GetCount() - 1];
      ev.CodigoCampo = campo->Codigo;
      ev.CodigoValorValido = vv->Existe ? vv->Codigo : 0;
      ev.Valor = valor;
      auto& linha = linhasCampos.emplace_back();
      linha.Arvore = campo->Codigo;
      linha.Status = std::to_string(f->Status);
      if (vv->Existe) {
        linha.ValorValido = vv->Codigo;
        LogPasso(&v, serial, "ValorVálido Encontrado para: " + valor);
      } else {
        LogPasso(&v, serial, "Não encontrou valor válido!");
      }
      if (campo->Tipo == "INTEGER") {
        // A value that is not numeric or does not fit leaves the value column unset but keeps the
        // row, so the field still counts as answered. 2147483648, one above the 32-bit limit,
        // takes this path.
        if (auto n = Inteiro(valor); n && *n >= INT32_MIN && *n <= INT32_MAX)
          linha.Inteiro = static_cast<int32_t>(*n);
        else if (!valor.empty())
          LogPasso(&v, serial, fmt::format("Campo [{}]: valor [{}] não é um inteiro", f->IdCampo, valor));
      } else if (campo->Tipo == "DECIMAL") {
        if (auto n = Decimal(valor))
          linha.Decimal = *n;
        else if (!valor.empty())
          LogPasso(&v, serial, fmt::format("Campo [{}]: valor [{}] não é um número", f->IdCampo, valor));
      } else {
        // The cut matches the VARCHAR(250) declared in SqlBlocoCampos. The rows of a block go in
        // one statement, so a text too long for it could fail the other fields too.
        linha.Texto = valor.substr(0, 250);
      }
      LogPasso(&v, serial, fmt::format("Executar CmdCampos: Macro Árvore [{}]", campo->Codigo));
      if (vv->Existe && vv->Status != 0) {
        notificar.push_back(vv->Status);
        LogPasso(&v, serial,
                 fmt::format("Inserindo Status[{}] em lista de notificação - Por valor válido do campo", vv->Status));
        if (auto it = identificadores_.find(vv->Status); it != identificadores_.end()) {
          LogPasso(&v, serial,
                   fmt::sprintf("BUSCA VALOR_VALIDO: Status [%d] Posicao[%s] IdtAtual[%c] Retorno[%c]", vv->Status,
                                f->IdCampo, identificador ? identificador : ' ', it->second));
          // The last field with a marked status wins: a function marked 'I' whose field value
          // carries an end status is stored as 'F'.
          identificador = it->second;
        }
      }
      if (registroDinamico) {
        if (*registroDinamico < 1) {
          LogPasso(&v, serial, "Cliente de tabela dinâmica zerado!");
        } else {
          auto& l = Comando("tabeladinamicamacro",
                            "INSERT INTO TABELAS_DINAMICAS_MACROS (CODIGO_REGISTRO, CODIGO_MACRO) VALUES (:R, :M)");
          l.SetInt64("R", *registroDinamico);
          l.SetInt64("M", c.CodigoRepositorio);
          l.Executar();
        }
      }
    }

    GravarCampos(c.CodigoRepositorio, linhasCampos);

    // Closing the answer.
    if (identificador) {
      LogPasso(&v, serial, fmt::format("AtualizarIdentificador FINALBUSCA = {}", identificador));
      auto& q =
          Comando("identificador", "UPDATE TABELAS_REPOSITORIO SET IDENTIFICADOR_APONTAMENTO = :I WHERE CODIGO = :C");
      q.SetString("I", std::string(1, identificador));
      q.SetInt64("C", c.CodigoRepositorio);
      q.Executar();
    }
    // A downloaded answer is counted by IDBaixa instead of IDPacote, and the number chosen here is
    // the one the device's next answer is compared with.
    const int32_t pacote = e.TipoBaixa ? d.IDBaixa : d.IDPacote;
    passo = fmt::sprintf("Atualizar - Sequencial Veiculo [%d] Data [%s]", sequencial,
                         plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", d.DataHoraGMT));
    LogPasso(&v, serial, passo);
    // The vehicle's row is written even for a mobile's answer, because the macro sequence and
    // session are kept there. The mobile's own row, written next, gets just packet and time.
    auto& info = Comando("infomacros",
                         "UPDATE OR INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, ULTIMO_PACOTE_TR, "
                         "DATAHORA_ULTIMO_PACOTE_TR, SEQUENCIAL_MACRO, SESSAO_MACRO, VERSAO_ARVORE, CRC) VALUES (:D, "
                         ":P, :H, :S, :SESSAO, :VERSAO, :CRC) MATCHING (CODIGODISPOSITIVO)");
    info.LimparParametros();
    info.SetInteger("D", v.CodigoDispositivo);
    info.SetInteger("P", pacote);
    info.SetDateTime("H", d.DataHoraGMT);
    info.SetInteger("S", sequencial);
    // A session text that is not a 32-bit number leaves the column unset; the record in memory
    // keeps the text as it came.
    if (auto s = Inteiro(c.Sessao); s && *s >= INT32_MIN && *s <= INT32_MAX)
      info.SetInteger("SESSAO", static_cast<int32_t>(*s));
    info.SetInteger("VERSAO", c.Versao);
    info.SetInteger("CRC", d.CRC);
    info.Executar();
    if (c.M) {
      LogPasso(&v, serial,
               fmt::sprintf("Atualizar - Sequencial [%d] Data [%s]", pacote,
                            plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", d.DataHoraGMT)));
      auto& im = Comando("infomobile",
                         "UPDATE OR INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, ULTIMO_PACOTE_TR, "
                         "DATAHORA_ULTIMO_PACOTE_TR) VALUES (:D, :P, :H) MATCHING (CODIGODISPOSITIVO)");
      im.SetInteger("D", c.M->CodigoDispositivo);
      im.SetInteger("P", pacote);
      im.SetDateTime("H", d.DataHoraGMT);
      im.Executar();
    }
    // The device named in the sector row and in the stored notices. ReenviarNoticiasSetorPendentes
    // derives it the same way, and the two must agree for a redelivered answer to find its
    // notices.
    const int32_t dispositivoApontamento = c.M ? c.M->CodigoDispositivo : v.CodigoDispositivo;
    if (c.AbreSetor) {
      passo = fmt::format("Iniciar Setor: Chave Estrangeira[{}] SetorTipo[{}]", c.SetorChave, c.SetorTipo);
      LogPasso(&v, serial, passo);
      auto& s = Comando("setor",
                        "INSERT INTO SETORES_BUFFER (CODIGO_VEICULO, CODIGODISPOSITIVOAPONTAMENTO, CODIGO_STATUS, "
                        "CONTROLE, SETOR, TIPO, DATAHORA, DATAHORA_GMT, NUMERO_SERIE, LATITUDE, LONGITUDE) VALUES "
                        "(:VEICULO, :DISPOSITIVO, :STATUS, :CONTROLE, :SETOR, :TIPO, :DATAHORA, :GMT, :SERIE, "
                        ":LATITUDE, :LONGITUDE)");
      s.LimparParametros();
      s.SetInteger("VEICULO", v.CodigoVeiculo);
      s.SetInteger("DISPOSITIVO", dispositivoApontamento);
      s.SetInteger("STATUS", c.F->Status);
      if (auto ctl = Inteiro(d.Sessao); ctl && *ctl >= INT32_MIN && *ctl <= INT32_MAX)
        s.SetInteger("CONTROLE", static_cast<int32_t>(*ctl));
      s.SetString("SETOR", c.SetorChave.substr(0, 64));
      s.SetString("TIPO", c.SetorTipo.substr(0, 10));
      s.SetDateTime("DATAHORA", d.DataHora);
      s.SetDateTime("GMT", d.DataHoraGMT);
      s.SetString("SERIE", serial);
      s.SetInteger("LATITUDE", d.Latitude);
      s.SetInteger("LONGITUDE", d.Longitude);
      s.Executar();
    }
    // Its sector notices wait beside it until the broker has them: should the store stop before
    // that, the answer delivered again finds them and sends them.
    // (Without the command-status outlet nothing would send them, so nothing is kept.)
    std::vector<TNoticiaSetor> noticias;
    if (Registro().CMD()) {
      // The sector opening goes in first, since the action after the commit looks for it at the
      // front of the list. A status of 0 names nothing to announce and is skipped below.
      if (c.AbreSetor) noticias.push_back({c.F->Status, d.Sessao, c.SetorChave, c.SetorTipo, true, std::nullopt});
      for (int32_t st : notificar)
        if (st != 0) noticias.push_back({st, c.Sessao, "", "", false, std::nullopt});
    }
    passo = fmt::format("Guardar avisos de setor [{}]", noticias.size());
    std::vector<int64_t> codigosNoticias = GuardarNoticiasSetor(c, dispositivoApontamento, noticias);

    // Its collection events go into the processing server's buffer inside the answer's
    // savepoint: stored together with the answer or undone with it, never one without the other.
    passo = fmt::format("NotificarEventosColetor[{}]", eventos.GetCount());
    uFuncoesServProcessos::GravarEventosColetor(Transacao(), eventos);

    // The answer is whole: its savepoint is released and it is committed with the others of the
    // cycle (ConfirmarLote); what it tells other servers goes out after that commit.
    passo = "Commit - Por apontamento";
    LogPasso(&v, serial, passo);
    Comando("liberar", "RELEASE SAVEPOINT RESPOSTA").Executar();

    // The records in memory at once: the next answer of the same device in this cycle follows
    // this one. Should the commit fail, they are read again from the database.
    LogPasso(&v, serial, "Atualizar informação em memória (Veículos)");
    // Changed after the answer's last statement, so one that failed and was undone leaves the
    // records as they were.
    v.SessaoMacro = c.Sessao;
    v.SequencialMacro = sequencial;
    // The packet sequence belongs to the device that sent the answer: the mobile when there is
    // one, otherwise the vehicle. Session and macro sequence stay with the vehicle in both cases.
    auto& ref = c.M ? *c.M : v;
    ref.IDPacote = pacote;
    ref.DataHoraBaixaHistorico = d.DataHoraGMT;
    LimparPedidoBaixa(ref);
    // A copy, since eventos ends with this call while the action runs later, perhaps after many
    // more answers.
    auto eventosResposta = std::make_shared<ListaNotificacaoColetor>();
    for (int32_t i = 0; i < eventos.GetCount(); ++i) eventosResposta->Add().Assign(*eventos[i]);
    // The action holds a raw pointer to the entry and a reference to the cycle's event list, so it
    // must run or be discarded before Processar returns; the commit that closes the cycle and the
    // clear in its catch see to that. The entry does not move, as the list holds pointers. Vehicle
    // and mobile are captured as shared pointers because a reload may replace the lists in
    // between.
    aoConfirmar_.push_back([this, pe = &e, veiculo, mobile, dispositivoApontamento, abreSetor = c.AbreSetor,
                            notificar = notificar.size(), noticias = std::move(noticias),
                            codigosNoticias = std::move(codigosNoticias), eventosResposta,
                            textoTabelas = std::move(textoTabelas), &eventosLote]() mutable {
      auto& v = *veiculo;
      auto& d = *pe->Dados;
      const std::string& serial = d.NumeroSerieAVL;
      ++gravadas_;
      if (abreSetor && !noticias.empty() && noticias.front().Inicio)
        LogPasso(&v, serial,
                 fmt::sprintf("Avisa Servidor DBClient - Inicio de setor [Setor:%s - Veiculo [%d] - %s]",
                              noticias.front().Setor, v.CodigoVeiculo, serial));
      LogPasso(&v, serial, fmt::format("ListaStatusNotificacao.Count[{}]", notificar));
      EnviarNoticiasSetor(v, d, dispositivoApontamento, noticias, std::move(codigosNoticias), pe->Conclusao);
      // Joined to the cycle's events after the commit, so the events of an undone answer are not
      // announced.
      for (int32_t i = 0; i < eventosResposta->GetCount(); ++i) eventosLote.Add().Assign(*(*eventosResposta)[i]);
      if (!textoTabelas.empty()) {
        TContextoResposta c{*pe, d, v, mobile.get()};
        EnviarTabelasDinamicas(c, textoTabelas);
      }
      // The entry's own copy goes last, after the notices and the table command have been given
      // theirs.
      pe->Conclusao.reset();
    });
    return Resultado::Seguir;
  } catch (const std::exception& ex) {
    LogProcessador().AdicionarErroCritico(&ex, fmt::format("{}.Processar[{}].{}", kClasse, serial, passo), false);
    v.Log(fmt::format("Erro em {}: {}", passo, ex.what()), stError);
    // A lost attachment ends the cycle (the answers not committed wait for the next one); any
    // other failure undoes this answer alone.
    if (plataforma::bd::ErroDeConexao(ex)) throw;
    DesfazerResposta();
    LogPasso(&v, serial, "Revertendo transação do apontamento");
    // Opens a request without sending a command. While it is open, the device's next answers fail
    // the sequence test, and once the interval has passed PedirBaixa sends the command that can
    // bring the undone answer back. A resend is left out, since it is not meant to be stored.
    if (d.SeqTabelaDinamica < 1) MarcarPedidoBaixa(c.M ? *c.M : v);
    return Resultado::Seguir;
  }
}

// ------------------------------------------------------------------------------------------------
// Sector notices: kept beside the answer until the broker has them

std::vector<int64_t> TProcessarMacrosInformarDados::GuardarNoticiasSetor(const TContextoResposta& c,
                                                                         int32_t dispositivo,
                                                                         const std::vector<TNoticiaSetor>& noticias) {
  // The notices are kept under origin, vehicle, device, packet and GMT time.
  // ReenviarNoticiasSetorPendentes builds the same values from a redelivered answer, so a change
  // on one side has to be made on the other. Using Transacao() puts the rows inside the answer's
  // savepoint.
  TOrigemAvisos o;
  o.Origem = 'R';
  o.CodigoVeiculo = c.V.CodigoVeiculo;
  o.CodigoDispositivo = dispositivo;
  o.IDPacote = c.D.IDPacote;
  o.DataHora = c.D.DataHoraGMT;
  o.CodigoRepositorio = c.CodigoRepositorio;
  return GuardarAvisosSetor(Transacao(), o, noticias);
}

void TProcessarMacrosInformarDados::EnviarNoticiasSetor(TVeiculoBaixaMacro& v, const Mobile_Intf::TMobile& d,
                                                        int32_t dispositivoApontamento,
                                                        const std::vector<TNoticiaSetor>& noticias,
                                                        std::vector<int64_t> codigos, std::shared_ptr<void> conclusao) {
  // conclusao came by value, so returning here also lets go of this copy of the token.
  if (noticias.empty()) return;
  const std::string& serial = d.NumeroSerieAVL;
  for (const auto& n : noticias)
    if (!n.Inicio) LogPasso(&v, serial, fmt::format("Enviando para Notificação - Status[{}]", n.Status));
  EnviarAvisosSetor(v.CodigoVeiculo, dispositivoApontamento, d.Latitude, d.Longitude, d.DataHora, d.DataHoraGMT, serial,
                    v.Identificador_Veiculo, noticias, std::move(codigos), std::move(conclusao));
}

bool TProcessarMacrosInformarDados::ReenviarNoticiasSetor(TEntrada& e, TVeiculoBaixaMacro& v,
                                                          TVeiculoBaixaMacro* mobile) {
  auto& d = *e.Dados;
  try {
    // True tells the caller that the answer is already stored and its waiting notices are being
    // sent again; false lets it go on to the copy and gap tests.
    return ReenviarNoticiasSetorPendentes(e, v, mobile);
  } catch (const std::exception& ex) {
    // Without the look-up the answer is taken as before, for a copy or a gap.
    if (plataforma::bd::ErroDeConexao(ex)) throw;
    LogProcessador().AdicionarErroCritico(&ex, fmt::format("{}.ReenviarNoticiasSetor[{}]", kClasse, d.NumeroSerieAVL),
                                          false);
    return false;
  }
}

bool TProcessarMacrosInformarDados::ReenviarNoticiasSetorPendentes(TEntrada& e, TVeiculoBaixaMacro& v,
                                                                   TVeiculoBaixaMacro* mobile) {
  auto& d = *e.Dados;
  TOrigemAvisos o;
  o.Origem = 'R';
  o.CodigoVeiculo = v.CodigoVeiculo;
  o.CodigoDispositivo = mobile ? mobile->CodigoDispositivo : v.CodigoDispositivo;
  o.IDPacote = d.IDPacote;
  o.DataHora = d.DataHoraGMT;
  auto p = AvisosSetorPendentes(o);
  if (p.Avisos.empty()) return false;
  LogPasso(&v, d.NumeroSerieAVL,
           fmt::format("Pacote[{}] já gravado: reenviando {} aviso(s) de setor não confirmados", d.IDPacote,
                       p.Avisos.size()));
  EnviarNoticiasSetor(v, d, p.CodigoDispositivo, p.Avisos, std::move(p.Codigos), e.Conclusao);
  // The sending holds the token from here on; the entry's copy would otherwise live until the end
  // of the cycle.
  e.Conclusao.reset();
  return true;
}

// ------------------------------------------------------------------------------------------------
// Packet sequence, keypad swap, status times, download requests

// Packet numbers run 1..255 and then 1 again; a number up to half the ring behind the stored one,
// with a time no later than the stored answer's, is an answer already stored.
bool TProcessarMacrosInformarDados::JaGravado(int32_t pacote, TDateTime dataPacote, int32_t pacoteBD,
                                              TDateTime dataBD) {
  // Numbers outside 1 to 255 have no place on the ring, so a record zeroed to 0 matches nothing.
  // With 3 stored, packet 254 is (3 - 254 + 255) % 255 = 4 behind and counts as stored if it is no
  // newer. With 10 stored, packet 12 comes out as 253 behind, in fact two ahead, and is a gap. An
  // equal number gives 0 and is left to PedirBaixa, which compares number and second.
  if (pacoteBD < 1 || pacoteBD > 255 || pacote < 1 || pacote > 255) return false;
  const int32_t atras = (pacoteBD - pacote + 255) % 255;
  return atras >= 1 && atras <= 127 && Segundos(dataPacote) <= Segundos(dataBD);
}

// Decides whether an entry follows the last one stored, and hands back the stored number and time
// it was compared with. The mobile's record is the measure for tunnel "01", the vehicle's
// otherwise. It also has side effects: an accepted status report gets its time recorded and a
// changed keypad may be taken over, and both commit the answers stored so far in the cycle.
bool TProcessarMacrosInformarDados::ValidarPacote(TVeiculoBaixaMacro& veiculo, TVeiculoBaixaMacro* mobile, TEntrada& e,
                                                  int32_t& pacoteBD, TDateTime& dataBD) {
  auto& d = *e.Dados;
  auto log = [&](const std::string& t) {
    const std::string l = fmt::format("ValidarPacote[{}.{}].{}", d.NumeroSerieAVL, d.NumeroSerieMobile, t);
    LogProcessador().Adicionar(l, false, {}, stDebug);
    if (LogProcessador().LogLevel() <= stDebug) veiculo.Log(l);
  };
  // Answers that belong to a download skip the sequence test. Through tunnel "01" without a
  // registered mobile they are refused all the same.
  bool aceito = e.TipoBaixa;
  TVeiculoBaixaMacro* ref = &veiculo;
  if (e.TunelOrigem == "01") {
    ref = mobile;
    if (!mobile) {
      log("Mobile não cadastrado");
      aceito = false;
    }
  }
  if (!ref) {
    // A terminal not registered as a mobile device: the vehicle's numbers stand for it.
    pacoteBD = veiculo.IDPacote;
    dataBD = veiculo.DataHoraBaixaHistorico;
    return false;
  }
  pacoteBD = ref->IDPacote;
  dataBD = ref->DataHoraBaixaHistorico;
  // A report is accepted for a replicated vehicle, or when it has a time and its packet number
  // equals the mobile's stored one, which means the database is not behind the terminal. The
  // sequence and keypad tests below are for answers and are not reached.
  if (e.Status.InfoStatus) {
    auto* dm = dmPrincipal();
    if (dm && dm->VerificarReplicado(e.Status.NumeroSerieAVL))
      aceito = true;
    else if (mobile && e.Status.IdPacote == mobile->IDPacote && e.Status.DataHoraGMT > 0)
      aceito = true;
    if (aceito && mobile)
      AtualizarHorarioStatus(veiculo.NumeroSerie, veiculo.CodigoVeiculo, e.Status.StatusColeta, true, &veiculo,
                             e.Status.DataHoraGMT, mobile->CodigoDispositivo);
    return aceito;
  }
  if (!aceito) {
    // Stored 7 accepts 8, stored 255 accepts 1 as the ring restarts, and a record zeroed to 0
    // accepts 1. An open download request refuses these too: storing a newer answer would move the
    // record past those still being fetched.
    if (pacoteBD == 999 || ref->EmPedidoBaixa)
      aceito = false;
    else
      aceito = d.IDPacote == pacoteBD + 1 || (d.IDPacote == 1 && pacoteBD == 255);
  }
  log(fmt::format("Pacote[{}] Banco[{}] EmPedidoBaixa[{}] = {}", d.IDPacote, pacoteBD, ref->EmPedidoBaixa ? "T" : "F",
                  aceito ? "T" : "F"));
  // Mobiles are loaded without a keypad serial, so they stop here, and so does a vehicle with no
  // keypad linked.
  if (ref->NumeroSerieKEYB.empty()) {
    log("Apontamento validado por Mobile!");
  } else if (verificaTrocaTeclado_ && d.NumeroSerieMobile != ref->NumeroSerieKEYB) {
    TrocaTeclado(*ref, d.NumeroSerieMobile, aceito);
  }
  return aceito;
}

// Takes over a keypad whose serial differs from the one on record. A serial that does not look
// like a keypad's changes nothing. After a completed swap the answer in hand is accepted whatever
// its packet number; after a failure that is not a lost connection the changes are rolled back and
// aceito keeps its value.
void TProcessarMacrosInformarDados::TrocaTeclado(TVeiculoBaixaMacro& v, const std::string& novo, bool& aceito) {
  auto log = [&](const std::string& t, TLogLevel nivel = stDebug) {
    LogProcessador().Adicionar(t, false, {}, nivel);
    v.Log(t, nivel);
  };
  if (!SerialTeclado(novo)) {
    log(fmt::format("Apontamento com o NS [{}] de teclado fora do padrão!", novo));
    return;
  }
  ConfirmarLote();  // its commit is its own, as in AtualizarHorarioStatus
  try {
    AbrirTransacao();
    if (Aparado(v.NumeroSerieKEYB).empty()) {
      log(fmt::format("Dispositivo sem teclado vínculado [{}]!", novo));
      TComando q(Transacao(),
                 "UPDATE DISPOSITIVOS_INFO_MACROS SET NUMEROSERIE_KEYB = :NS WHERE CODIGODISPOSITIVO = :D");
      q.SetString("NS", novo);
      q.SetInteger("D", v.CodigoDispositivo);
      q.Executar();
      Transacao().Commit();
      return;
    }
    log(fmt::sprintf("Ocorreu troca de teclado: Veículo[%d] Antigo NumeroSerieKEYB[%s] Novo NumeroSerieKEYB[%s]",
                     v.CodigoVeiculo, v.NumeroSerieKEYB, novo),
        stWarning);
    log("Setando 99999999 número de série antigo");
    // Only keypad devices are renamed: a tracker or terminal that happens to carry the same
    // text keeps its serial.
    TComando antigo(Transacao(),
                    "UPDATE DISPOSITIVOS D SET D.NUMERO_SERIE = '99999999' WHERE D.NUMERO_SERIE = :NS AND EXISTS "
                    "(SELECT 1 FROM TIPOS_DISPOSITIVOS TD WHERE TD.CODIGO = D.CODIGOTIPODISPOSITIVO AND "
                    "TD.IDENTIFICADOR = '10')");
    // Has to run before the linked keypad gets the serial. In the other order this statement would
    // also match the keypad just renamed and take its new serial away.
    antigo.SetString("NS", novo);
    antigo.Executar();
    log("Atualizando número de série do teclado vinculado");
    TComando vinculado(Transacao(),
                       "UPDATE DISPOSITIVOS D SET D.NUMERO_SERIE = :NS WHERE D.APAGADO = 'F' AND "
                       "D.CODIGOTIPODISPOSITIVO = 2 AND D.CODIGO IN (SELECT VD.CODIGODISPOSITIVO FROM "
                       "VEICULOS_DISPOSITIVOS VD WHERE VD.CODIGOVEICULO = :V AND VD.REMOVIDO = 'F')");
    vinculado.SetString("NS", novo);
    vinculado.SetInteger("V", v.CodigoVeiculo);
    vinculado.Executar();
    TComando info(Transacao(),
                  "UPDATE DISPOSITIVOS_INFO_MACROS SET NUMEROSERIE_KEYB = :NS WHERE CODIGODISPOSITIVO = :D");
    info.SetString("NS", novo);
    info.SetInteger("D", v.CodigoDispositivo);
    info.Executar();
    Transacao().Commit();
    // Memory follows the commit, so a swap that failed is tried again with the next answer from
    // that keypad.
    v.NumeroSerieKEYB = novo;
    aceito = true;
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    LogProcessador().AdicionarErroCritico(&e, std::string(kClasse) + ".ValidarPacote.TrocaTeclado", false);
    if (plataforma::bd::ErroDeConexao(e)) throw;
  }
}

void TProcessarMacrosInformarDados::AtualizarHorarioStatus(const std::string& numeroSerie, int32_t codigoVeiculo,
                                                           int32_t statusColeta, bool origemMobile,
                                                           TVeiculoBaixaMacro* logVeiculo, TDateTime dataHoraGMT,
                                                           int32_t codigoDispositivo) {
  const std::string l =
      fmt::sprintf("AtualizarHorarioStatus(CodigoDispositivo: %d; DataHoraGMT : %s; Origem:%s)", codigoDispositivo,
                   plataforma::FormatarDataHora("dd.mm.yy hh:nn:ss", dataHoraGMT), origemMobile ? "Mobile" : "Kbd");
  LogProcessador().Adicionar(l, false, {}, stDebug);
  if (logVeiculo) logVeiculo->Log(l);
  // Its commit is its own: the answers stored before it in this cycle are committed first (a
  // failure there ends the cycle, which puts them back in the queue).
  ConfirmarLote();
  try {
    AbrirTransacao();
    // Terminals and keypads have a column each, and the two statements have separate role names
    // because Comando keeps one SQL text per role.
    auto& q = origemMobile ? Comando("statusmobile",
                                     "UPDATE OR INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, "
                                     "DATAHORA_STATUSMOBILE) VALUES (:D, :H) MATCHING (CODIGODISPOSITIVO)")
                           : Comando("statusteclado",
                                     "UPDATE OR INSERT INTO DISPOSITIVOS_INFO_MACROS (CODIGODISPOSITIVO, "
                                     "DATAHORA_STATUSTECLADO) VALUES (:D, :H) MATCHING (CODIGODISPOSITIVO)");
    q.SetInteger("D", codigoDispositivo);
    q.SetDateTime("H", dataHoraGMT);
    q.Executar();
    Transacao().Commit();
  } catch (const std::exception& e) {
    ReverterTransacao(&Transacao());
    LogProcessador().AdicionarErroCritico(&e, std::string(kClasse) + ".AtualizarHorarioStatus", false);
    if (logVeiculo) logVeiculo->Log(std::string("AtualizarHorarioStatus: ") + e.what(), stError);
    if (plataforma::bd::ErroDeConexao(e)) throw;
    return;
  }
  // Sent after the commit, so whoever is told of the new time can find it in the database. A
  // failed write leaves before this point and announces nothing.
  uFuncoesServProcessos::NotificarStatusMacro(numeroSerie, codigoVeiculo, codigoDispositivo, dataHoraGMT, origemMobile,
                                              statusColeta);
}

// Sends an MC2 command with the stored time when an entry does not follow the sequence. Two
// filters come first: an answer equal to the stored one in number and second is a repeat and asks
// for nothing, and a device asked within the interval is left alone. The request is marked on the
// mobile's record when there is one, otherwise on the vehicle's, so the two have separate
// intervals.
void TProcessarMacrosInformarDados::PedirBaixa(TVeiculoBaixaMacro& v, TVeiculoBaixaMacro* mobile, TEntrada& e,
                                               int32_t pacoteBD, TDateTime dataBD) {
  auto& d = *e.Dados;
  const std::string serialAVL = e.Status.InfoStatus ? e.Status.NumeroSerieAVL : d.NumeroSerieAVL;
  auto log = [&](const std::string& t) {
    LogProcessador().Adicionar(fmt::format("Inserir Comando Macro[{}].{}", serialAVL, t), false, {}, stDebug);
    if (LogProcessador().LogLevel() <= stDebug) v.Log(t);
  };
  if (!e.Status.InfoStatus && Segundos(d.DataHoraGMT) == Segundos(dataBD) && d.IDPacote == pacoteBD) {
    log(fmt::sprintf("Comando Baixa Macro já inserido [Dispositivo = %s - %d]", serialAVL, v.CodigoDispositivo));
    return;
  }
  auto& ref = mobile ? *mobile : v;
  const std::string serialMobile = mobile ? mobile->NumeroSerie : d.NumeroSerieMobile;
  const std::string ultimo = plataforma::FormatarDataHora("dd/mm/yyyy hh:nn:ss", ref.UltimoComandoBaixa);
  if (!PodeComandoBaixa(ref)) {
    log(mobile ? fmt::sprintf("Comando Baixa Macro Mobile NÃO GERADO - AVL[%s] - Mobile [%s] -> Último comando gerado: "
                              "[%s]",
                              serialAVL, serialMobile, ultimo)
               : fmt::sprintf("Comando Baixa Macro KBD NÃO GERADO - NumeroSerie [%s] -> Último comando gerado: [%s]",
                              serialAVL, ultimo));
    return;
  }
  log(mobile ? fmt::sprintf("Adicionando Comando Baixa Macro Mobile - AVL[%s] - Mobile [%s] -> Último comando gerado: "
                            "[%s]",
                            serialAVL, serialMobile, ultimo)
             : "Adicionando Comando Baixa Macro KBD - NumeroSerie = " + serialAVL);
  MarcarPedidoBaixa(ref);
  if (auto w = Registro().EnvioComandos()) {
    DBDispositivos_Intf::TEnvioComandos cmd;
    cmd.CodigoDispositivo = v.CodigoDispositivo;
    cmd.CodigoVeiculo = v.CodigoVeiculo;
    cmd.UltimoSerial = 0;
    cmd.Ultima_DataHora = dataBD;
    cmd.NumeroSerie = serialAVL;
    // In this command VersaoFW carries the mobile's serial. ExecutarEnvioCG puts the configuration
    // group there and EnviarTabelasDinamicas the table text, so its meaning depends on
    // TipoComando.
    cmd.VersaoFW = serialMobile;
    cmd.IdentificadorDispositivo = e.Dispositivo;
    cmd.IdentificadorTecnologia = e.Tecnologia;
    cmd.Descricao = "Inserir Comando Macro";
    cmd.TipoComando = "MC2";
    cmd.CRC = v.CgVeiculoCrc;
    cmd.CodigoGrupoCRC = v.CodigoGrupoCgVeiculo;
    cmd.CodigoTipoDispositivo = 0;
    cmd.NumeroSerieMobile = serialMobile;
    cmd.TunelOrigem = e.TunelOrigem;
    w->AdicionarComando(cmd);
  }
  log(fmt::sprintf("Adicionado Comando Baixa Macro [Dispositivo = %s - %d] %s =-> TunelOrigem = %s", serialAVL,
                   v.CodigoDispositivo, serialMobile, e.TunelOrigem == "01" ? "MOBI" : "AVL"));
}

// ------------------------------------------------------------------------------------------------
// Housekeeping

void TProcessarMacrosInformarDados::ProcessarComandosPendentes(std::vector<TPedidoComando>& lista) {
  // Compares the packet number in the request with the stored one: equal numbers need nothing,
  // while 12 stored against 15 reported gives a command. PodeComandoBaixa is not asked here, so
  // the interval does not hold these back, but marking the request starts that interval for
  // PedirBaixa.
  for (auto& p : lista) {
    auto log = [&](const std::string& t) {
      LogProcessador().Adicionar(fmt::format("{}.ProcessarComandosPendentes[{}].{}", kClasse, p.NumeroSerie, t), false,
                                 {}, stDebug);
    };
    auto veiculo = Veiculo(p.NumeroSerie);
    if (!veiculo) {
      log(fmt::format("[{}] Comando não foi inserido pois veículo não foi identificado", p.NumeroSerie));
      continue;
    }
    auto mobile = p.NumeroSerieMobile.empty() ? nullptr : BuscarMobile(p.NumeroSerieMobile);
    auto& ref = mobile ? *mobile : *veiculo;
    log(mobile ? "Mobile" : "AVL");
    if (p.IDPacote == ref.IDPacote) continue;
    log(fmt::sprintf("%s: IDPacote - Banco[%d] <> Pacote[%d]", ref.NumeroSerie, ref.IDPacote, p.IDPacote));
    MarcarPedidoBaixa(ref);
    if (auto w = Registro().EnvioComandos()) {
      DBDispositivos_Intf::TEnvioComandos cmd;
      cmd.CodigoDispositivo = veiculo->CodigoDispositivo;
      cmd.CodigoVeiculo = veiculo->CodigoVeiculo;
      cmd.UltimoSerial = 0;
      cmd.Ultima_DataHora = ref.DataHoraBaixaHistorico;
      cmd.NumeroSerie = veiculo->NumeroSerie;
      cmd.VersaoFW_Key = veiculo->Versao_FW_KEY;
      cmd.IdentificadorDispositivo = p.Dispositivo;
      cmd.IdentificadorTecnologia = p.Tecnologia;
      cmd.Descricao = p.Descricao;
      cmd.TipoComando = "MC2";
      cmd.CRC = veiculo->CgVeiculoCrc;
      cmd.CodigoGrupoCRC = veiculo->CodigoGrupoCgVeiculo;
      cmd.CodigoTipoDispositivo = 0;
      cmd.NumeroSerieMobile = p.NumeroSerieMobile;
      cmd.TunelOrigem = p.TunelOrigem;
      w->AdicionarComando(cmd);
    }
    log(fmt::sprintf("Adicionado Comando Baixa Macro por Status [Dispositivo = %s - %d] =-> TunelOrigem = %s",
                     veiculo->NumeroSerie, veiculo->CodigoDispositivo, p.TunelOrigem == "11" ? "MOBI" : "AVL"));
  }
  lista.clear();
}

// Compares the checksum of an entry with the one loaded for its vehicle and sends an ECG command
// when they differ. A keypad entry with a checksum and a time also renews the keypad's status
// time, whether or not the checksums agree.
void TProcessarMacrosInformarDados::ExecutarEnvioCG(std::vector<TVerificacaoCG>& lista) {
  LogProcessador().Adicionar("Processando verificação de CG(ExecutarEnvioCG)", false, {}, stDebug);
  std::string serial;
  auto log = [&](const std::string& t) {
    LogProcessador().Adicionar(fmt::sprintf("%s [%s] - %s", "ExecutarEnvioCG", serial, t), false, {}, stDebug);
  };
  try {
    log("Copiar Lista de ProcessarEnvioCG");
    for (size_t i = 0; i < lista.size(); ++i) {
      const auto& c = lista[i];
      serial = c.NumeroSerie;
      log(fmt::sprintf("Processando [%s] lista [%d/%d]", serial, int(i + 1), int(lista.size())));
      auto v = Veiculo(c.NumeroSerie);
      if (!v) {
        log("Veículo sem dispositivo Teclado/ Mobile vinculado.");
        continue;
      }
      if (c.Dispositivo == "10" && c.CRC != -1) {
        if (c.DataHoraGMT > 0) {
          log(fmt::format("Atualizando data/ hora de status de teclado: {} ", v->NumeroSerie));
          AtualizarHorarioStatus(v->NumeroSerie, v->CodigoVeiculo, 0, false, v.get(), c.DataHoraGMT,
                                 v->CodigoDispositivo);
        } else {
          log("Status não atualizado - DataHoraGMT ZERADO");
        }
      } else {
        log(fmt::sprintf("NÃO PROCESSADO - IdentificadorDispositivo [%s] = KEYB) and (CRC [%d] <> -1) ", c.Dispositivo,
                         c.CRC));
      }
      // A keypad is compared with CgVeiculoCrc, other devices with the mobile one. If a terminal
      // reports 120 and 345 is loaded, the command goes out with CRC 345; a report of 345 needs
      // none.
      const int32_t esperado = c.Dispositivo == "10" ? v->CgVeiculoCrc : v->CgVeiculoCrc_Mobile;
      const bool difere = c.CRC != esperado;
      log(fmt::sprintf("CRC Enviado (%d) <> CRC Novo (%d) = %s", c.CRC, esperado, difere ? "true" : "false"));
      if (!difere) continue;
      if (auto w = Registro().EnvioComandos()) {
        DBDispositivos_Intf::TEnvioComandos cmd;
        cmd.CodigoDispositivo = v->CodigoDispositivo;
        cmd.CodigoVeiculo = v->CodigoVeiculo;
        cmd.UltimoSerial = v->IDPacote;
        cmd.Ultima_DataHora = 0;
        cmd.NumeroSerie = v->NumeroSerie;
        cmd.VersaoFW = std::to_string(v->CodigoGrupoCgVeiculo);
        cmd.IdentificadorDispositivo = c.Dispositivo;
        cmd.IdentificadorTecnologia = "10";
        cmd.Descricao = "Macros 2 - EnvioCG";
        cmd.TipoComando = "ECG";
        cmd.CRC = esperado;
        cmd.CodigoGrupoCRC = v->CodigoGrupoCgVeiculo;
        cmd.CodigoTipoDispositivo = 0;
        cmd.TunelOrigem = "00";
        w->AdicionarComando(cmd);
      }
    }
  } catch (const std::exception& e) {
    LogProcessador().AdicionarErroCritico(&e, "ExecutarEnvioCG", false);
    if (plataforma::bd::ErroDeConexao(e)) throw;
  }
  lista.clear();
}

// Sets a vehicle's stored packet number to 0, so that packet 1 is the next in sequence. Time,
// macro sequence and session are written back from memory; tree version and checksum are cleared.
// Vehicles are committed one by one, and a failure on one does not stop the rest unless the
// connection is lost.
void TProcessarMacrosInformarDados::ZerarContadores(std::vector<std::string>& lista) {
  LogProcessador().Adicionar(fmt::format("Verificar baixas zeradas: {}", lista.size()), false, {}, stDebug);
  for (const auto& ns : lista) {
    auto v = Veiculo(ns);
    if (!v) {
      LogProcessador().Adicionar(fmt::format("[{}] Veículo não encontrado!", ns), false, {}, stDebug);
      continue;
    }
    LogProcessador().Adicionar(
        fmt::format("[{}] Veículo encontrado: {}; Dispositivo: {}", ns, v->CodigoVeiculo, v->CodigoDispositivo), false,
        {}, stDebug);
    try {
      AbrirTransacao();
      auto& q = Comando("zerar",
                        "UPDATE DISPOSITIVOS_INFO_MACROS SET ULTIMO_PACOTE_TR = 0, DATAHORA_ULTIMO_PACOTE_TR = :H, "
                        "SEQUENCIAL_MACRO = :S, SESSAO_MACRO = :SESSAO, VERSAO_ARVORE = NULL, CRC = 0 WHERE "
                        "CODIGODISPOSITIVO = :D");
      q.LimparParametros();
      q.SetDateTime("H", v->DataHoraBaixaHistorico);
      q.SetInteger("S", v->SequencialMacro);
      if (auto s = Inteiro(v->SessaoMacro); s && *s >= INT32_MIN && *s <= INT32_MAX)
        q.SetInteger("SESSAO", static_cast<int32_t>(*s));
      q.SetInteger("D", v->CodigoDispositivo);
      q.Executar();
      Transacao().Commit();
      LogProcessador().Adicionar("Atualizar informação em memória (Zerando contador)", false, {}, stDebug);
      // Changed after the commit, so memory and database do not part when the update fails.
      // Closing the request matters as well: with it open, ValidarPacote would refuse packet 1.
      v->IDPacote = 0;
      LimparPedidoBaixa(*v);
    } catch (const std::exception& e) {
      ReverterTransacao(&Transacao());
      LogProcessador().AdicionarErroCritico(&e, std::string(kClasse) + ".ZerarContadores[" + ns + "]", false);
      if (plataforma::bd::ErroDeConexao(e)) throw;
    }
  }
  lista.clear();
}

// ------------------------------------------------------------------------------------------------
// The function's script

void TProcessarMacrosInformarDados::ExecutarScript(TContextoResposta& c) {
  // Runs the pieces of the function's script in order. A sector piece fills c with the sector to
  // open; a command piece runs a statement inside the answer's transaction. A piece that fails is
  // logged and the next one still runs, so a faulty script does not cost the answer, while a lost
  // connection is thrown on.
  auto& d = c.D;
  const std::string serial = d.NumeroSerieAVL;
  // The value typed in the field named by its description, "" when absent.
  TValorCampoScript valorCampo = [&](const std::string& nome) -> std::string {
    // Two steps: the description gives a tree position, and the position finds the field among
    // those of the answer.
    const std::string posicao = PosicaoPorDescricao(c.Versao, d.CRC, nome);
    if (posicao.empty()) return {};
    const auto& campos = d.GetListaCampos();
    for (int32_t i = 0; i < campos.GetCount(); ++i)
      if (const auto* f = campos[i]; f && f->IdCampo == posicao) return f->ValorCampo;
    return {};
  };
  TValoresFixosScript fixos;
  fixos.CodigoCliente = d.CodigoCliente;
  fixos.CodigoMacro = c.CodigoRepositorio;
  fixos.Sessao = c.Sessao;
  fixos.CodigoVeiculo = c.V.CodigoVeiculo;
  fixos.IdentificadorVeiculo = c.V.Identificador_Veiculo;
  for (const auto& peca : SepararPecasScript(c.F->Script)) {
    if (PecaIniciaSetor(peca)) {
      LogPasso(&c.V, serial, "INICIA_SETOR");
      // An answer with a dynamic-table sequence number opens no sector; its command pieces are
      // still considered.
      if (d.SeqTabelaDinamica != 0) continue;
      try {
        const auto s = MontarSetorScript(peca, valorCampo, fixos);
        LogPasso(&c.V, serial, "IDENTIFICAÇÃO DO SETOR = " + s.Sql);
        bool vazia = true;
        // Without a status there is nothing to open the sector under, so the query is not run at
        // all; vazia stays true and the log line below tells the two cases apart.
        if (c.F->Status != 0) {
          // The query reads only: whatever it calls, it changes nothing of the answer's work.
          plataforma::bd::OpcoesTransacao somenteLeitura;
          somenteLeitura.SomenteLeitura = true;
          // Being a transaction of its own, it does not see rows that Transacao() has not
          // committed yet, this answer's repository row among them.
          plataforma::bd::TTransacao leitura(Banco(), somenteLeitura);
          TComando q(leitura, s.Sql);
          VincularParametros(q, s.Parametros);
          q.Executar();
          // Just the first row is read, so when several sectors match, the ordering in the
          // script's own query decides.
          if (q.Proximo()) {
            const int is = IndiceColunaScript(q, s.ColunaSetor), it = IndiceColunaScript(q, s.ColunaTipo);
            if (is < 0 || it < 0)
              throw EConvertError(
                  fmt::format("INICIA_SETOR: colunas [{}] e [{}] não lidas", s.ColunaSetor, s.ColunaTipo));
            c.SetorChave = q.Campo(static_cast<unsigned>(is)).AsString();
            c.SetorTipo = q.Campo(static_cast<unsigned>(it)).AsString();
            vazia = false;
          }
          q.Fechar();
          leitura.Commit();
        }
        if (c.F->Status == 0 || vazia) {
          LogPasso(&c.V, serial,
                   fmt::format("Não encontrou setor! [Definição de status = {} - Consulta Vazia = {}]",
                               c.F->Status != 0 ? "True" : "False", vazia ? "True" : "False"));
        } else {
          LogPasso(&c.V, serial,
                   fmt::format("Montando informações para AberturaCDSetor [{}] e AberturaTipo [{}]", c.SetorChave,
                               c.SetorTipo));
          c.AbreSetor = true;
        }
      } catch (const std::exception& e) {
        if (plataforma::bd::ErroDeConexao(e)) throw;
        const std::string l =
            fmt::format("Script da função [{}] recusado ou falhou (INICIA_SETOR): {}", Aparado(d.IDFuncao), e.what());
        LogProcessador().Adicionar(l, false, {}, stError);
        c.V.Log(l, stError);
      }
    } else if (PecaComando(peca)) {
      try {
        const auto s = MontarComandoScript(peca, valorCampo, fixos);
        // The option's name is stripped of blanks first, as PosicaoPorDescricao expects.
        const std::string posicao = PosicaoPorDescricao(c.Versao, d.CRC, [&] {
          std::string r;
          for (char ch : s.Opcao)
            if (!Branco(ch)) r += ch;
          return r;
        }());
        LogPasso(&c.V, serial, std::string("EXISTE O CAMPO NA ÁRVORE? = ") + (posicao.empty() ? "Não" : "Sim"));
        LogPasso(&c.V, serial, "COMANDO INICIAL = " + s.Sql);
        bool escolhida = false;
        const auto& campos = d.GetListaCampos();
        // The option was chosen if a field of the answer has this position as its accepted value.
        // An option missing from the tree skips the search, and its statement does not run.
        for (int32_t i = 0; i < campos.GetCount() && !posicao.empty(); ++i)
          if (const auto* f = campos[i]; f && f->IdValorValido == posicao) escolhida = true;
        if (!escolhida) continue;
        LogPasso(&c.V, serial, "COMANDO FINAL = " + s.Sql);
        // Runs on the answer's transaction, so its effect is undone together with the answer. It
        // does not go through Comando, whose role names stand for fixed texts, while this text
        // comes from the script.
        TComando q(Transacao(), s.Sql);
        VincularParametros(q, s.Parametros);
        q.Executar();
      } catch (const std::exception& e) {
        if (plataforma::bd::ErroDeConexao(e)) throw;
        const std::string l =
            fmt::format("Script da função [{}] recusado ou falhou (COMANDO): {}", Aparado(d.IDFuncao), e.what());
        LogProcessador().Adicionar(l, false, {}, stError);
        c.V.Log(l, stError);
      }
    }
  }
}

// ------------------------------------------------------------------------------------------------
// Dynamic tables

std::string TProcessarMacrosInformarDados::MontarTabelasDinamicasDoApontamento(TContextoResposta& c) {
  // Gathers what the script's tables may depend on. The context points at the worker's connection,
  // its transaction and this answer, so it is good for this call alone. Agora is read once, which
  // gives the tables of one answer the same instant.
  TContextoTabelaDinamica t;
  t.Banco = &Banco();
  t.Transacao = &Transacao();
  t.Resposta = &c.D;
  t.CodigoVeiculo = c.V.CodigoVeiculo;
  t.CodigoDispositivo = c.V.CodigoDispositivo;
  t.IdentificadorVeiculo = c.V.Identificador_Veiculo;
  t.DataHoraBaixaHistorico = c.V.DataHoraBaixaHistorico;
  t.CgVeiculoCrc = c.V.CgVeiculoCrc;
  t.CodigoGrupoCgVeiculo = c.V.CodigoGrupoCgVeiculo;
  t.Dispositivo = c.E.Dispositivo;
  t.TunelOrigem = c.E.TunelOrigem;
  t.Log = &LogProcessador();
  t.Agora = plataforma::Agora();
  const auto m = MontarTabelasDinamicas(c.F->Script, t);
  // Finding no data deserves a line when the tables were asked for. For an ordinary answer it is
  // not reported, and ProcessarResposta sends no command when the text is empty.
  if (m.Vazio() && c.D.SeqTabelaDinamica >= 1)
    LogPasso(&c.V, c.D.NumeroSerieAVL, "NÃO ENCONTRADOS DADOS PARA TABELA DINÂMICA!");
  return m.Texto();
}

// Called at two moments: inside the answer for a resend, and after the commit for a stored answer.
// In the second case the records have already been updated, so for an answer without a mobile
// Ultima_DataHora is that answer's own time. Without a command outlet nothing is sent.
void TProcessarMacrosInformarDados::EnviarTabelasDinamicas(TContextoResposta& c, const std::string& texto) {
  LogPasso(&c.V, c.D.NumeroSerieAVL, "ENVIANDO COMANDO DINÂMICO");
  auto w = Registro().EnvioComandos();
  if (!w) return;
  DBDispositivos_Intf::TEnvioComandos cmd;
  cmd.CodigoDispositivo = c.V.CodigoDispositivo;
  cmd.CodigoVeiculo = c.V.CodigoVeiculo;
  cmd.UltimoSerial = 0;
  cmd.Ultima_DataHora = c.V.DataHoraBaixaHistorico;
  cmd.NumeroSerie = c.D.NumeroSerieAVL;
  // The table text itself travels in this field for a TDI command.
  cmd.VersaoFW = texto;
  cmd.IdentificadorDispositivo = c.E.Dispositivo;
  cmd.IdentificadorTecnologia = "10";
  cmd.Descricao = "Envio Tabelas Dinamicas";
  cmd.TipoComando = "TDI";
  cmd.CRC = c.V.CgVeiculoCrc;
  cmd.CodigoGrupoCRC = c.V.CodigoGrupoCgVeiculo;
  cmd.CodigoTipoDispositivo = 0;
  cmd.NumeroSerieMobile = c.D.NumeroSerieMobile;
  cmd.TunelOrigem = c.E.TunelOrigem;
  // The answer is acknowledged only once its tables' command is on the broker, as its other
  // forwards are.
  w->AdicionarComando(cmd, c.E.Conclusao);
}

}  // namespace dbd
