/*
 * Turns one broker message into work. The constructor takes the message's turn where order per
 * unit matters, then ProcessarRespostaComando checks size and sender, finds the handler in a table
 * of lower-cased function names and runs it. Handlers read the JSON body and then answer the
 * asker, call the data module, or hand a job with its own copies of the data to a worker. A
 * conclusion token can travel with the job, and marking it failed makes the broker deliver the
 * message again. The sequencers are shared between handler objects, so a turn once taken has to be
 * given back on every way out.
 */
#include "servidores/dbdispositivos/uProcessarSolicitacoesDBD.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <unordered_map>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "componentes/Utils/uTradutorMQ.h"
#include "plataforma/bd/reconexao.h"
#include "plataforma/json/leitor.h"
#include "servidores/dbdispositivos/uDMPrincipal.h"
#include "servidores/dbdispositivos/uProcessadores.h"
#include "servidores/dbdispositivos/uProcessarAlarmes.h"
#include "servidores/dbdispositivos/uProcessarMensagens.h"
#include "servidores/dbdispositivos/uProcessarEstatistico.h"
#include "servidores/dbdispositivos/uRespostasMobile.h"
#include "servidores/dbdispositivos/uProcessarMacrosConsulta.h"
#include "servidores/dbdispositivos/uProcessarMacrosInformarDados.h"
#include "servidores/dbdispositivos/uProcessarMacrosInserirBaixa.h"
#include "servidores/dbdispositivos/uProcessarAPC.h"
#include "servidores/dbdispositivos/uProcessarCAN.h"
#include "servidores/dbdispositivos/uProcessarIgnicao.h"
#include "servidores/dbdispositivos/uProcessarMifare.h"
#include "servidores/dbdispositivos/uProcessarRFID.h"
#include "servidores/dbdispositivos/uProcessarSerial.h"

namespace dbd {

using namespace plataforma::json;
using DBDispositivos_Intf::TLocalizacaoZORO;

// TDateTime counts days from 1899-12-30, which makes 29221 the first day of 1980 and 73051 the
// first day of 2100. The upper end is excluded: 73050.99 passes and 73051.0 does not. Infinities
// and NaN are refused too.
bool DataHoraPosicaoValida(TDateTime dataHora) {
  // 1980-01-01 .. 2100-01-01: GPS time starts in 1980; anything else is a decoding fault.
  return std::isfinite(dataHora) && dataHora >= 29221.0 && dataHora < 73051.0;
}

namespace {
// A JSON number truncated toward zero; one that does not fit an integer is an error of the
// message (the handler stops and the framework logs it), never a wrapped value.
int32_t Inteiro(const Json& o, const char* nome) {
  const double v = std::trunc(LerNumero(o, nome));
  // Written as "not inside the range" so that NaN, for which both comparisons are false, is
  // refused as well. The check has to come before the cast, which is undefined in C++ for a value
  // that does not fit. For example 2147483647.9 has been truncated to 2147483647 and passes, while
  // 2147483648 raises.
  if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()))
    throw EConvertError(fmt::format("Membro {} fora da faixa de um inteiro: {}", nome, v));
  return static_cast<int32_t>(v);
}

// The same for a 64-bit key (command codes): exact up to 2^53, as a JSON number is.
int64_t Inteiro64(const Json& o, const char* nome) {
  const double v = std::trunc(LerNumero(o, nome));
  // Beyond 2^53 a double can no longer tell neighbouring integers apart, so larger magnitudes are
  // refused instead of being used as a key. NaN fails this test as well.
  if (!(v >= -9007199254740992.0 && v <= 9007199254740992.0))
    throw EConvertError(fmt::format("Membro {} fora da faixa de um inteiro de 64 bits: {}", nome, v));
  return static_cast<int64_t>(v);
}

// Builds the nested object from the named member and gives the caller ownership of it. Callers
// test the result for null before using it, and decide themselves whether a missing object drops
// the message or stands for an empty list.
template <class T>
std::unique_ptr<T> Objeto(const Json& o, const char* nome) {
  return JsonToObjetoRO<T>(Membro(o, nome));
}

// Folds the ASCII letters alone and does not depend on the locale; bytes of accented letters pass
// unchanged. Table keys and looked-up names both go through here, which is what lets
// "inserirevento" find "InserirEvento".
std::string Minusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

}  // namespace

using T = TProcessarSolicitacoesDBD;

// The table is built on the first call, under the language's guarantee that a local static is
// initialised once even with several threads, and is constant afterwards. Lookups from concurrent
// messages therefore need no lock.
const std::unordered_map<std::string, T::Tratador>& TProcessarSolicitacoesDBD::Tabela() {
  static const auto tabela = [] {
    std::unordered_map<std::string, T::Tratador> t;
    // emplace keeps an existing entry: if two names fold to the same lower-case key, the first
    // definition stands and the second is ignored without a sign.
    auto def = [&](std::string_view nome, T::Tratador f) { t.emplace(Minusculas(nome), f); };
    def("InformarDadosPeriodico", &T::InformarDadosPeriodico);
    def("InformarDadosTempoReal", &T::InformarDadosTempoReal);
    def("CadastrarLocalizacao", &T::CadastrarLocalizacao);
    def("CalibrarHodometro", &T::CalibrarHodometro);
    def("CalibracaoHodometro", &T::CalibracaoHodometro);
    // Some handlers serve two names, here odometer and hour meter. The handler asks for the
    // current function name again to choose the body members and the worker call, so a new alias
    // needs a look inside the handler as well.
    def("CalibrarHodometroMobile", &T::CalibrarMobile);
    def("CalibrarHorimetroMobile", &T::CalibrarMobile);
    def("EnviarComandoAtualizarArvoreMacro", &T::EnviarComandoAtualizarArvoreMacro);
    def("InformarNovoStatusMobile", &T::InformarNovoStatusMobile);
    def("InserirPendencia", &T::InserirPendencia);
    def("InserirComandoCalibracao", &T::InserirComandoCalibracao);
    def("InserirComandoEstatistico", &T::InserirComandoEstatistico);
    def("StatusBaixaEnvioFirmware", &T::StatusBaixaEnvioFirmware);
    def("BuscaVeiculoMacro", &T::BuscaVeiculoMacro);
    def("IdentificarDispositivoMacro", &T::IdentificarDispositivoMacro);
    def("getListaHorarioGMT", &T::getListaHorarioGMT);
    def("ListaNumeroSerieAVL", &T::ListaNumeroSerieAVL);
    def("SolicitarListaIgnorados", &T::SolicitarListaIgnorados);
    def("AtualizarListaCRC", &T::AtualizarVeiculos);
    def("AtualizarVeiculo", &T::AtualizarVeiculos);
    def("AtualizarVeiculosCG", &T::AtualizarVeiculosCG);
    def("LerConfiguracoesGerais", &T::LerConfiguracoesGerais);
    def("TestarConexao", &T::TestarConexao);
    def("TestarConexaoDB", &T::TestarConexaoDB);
    def("PingDBClient", &T::PingDBClient);
    def("InserirComandoCD", &T::InserirComandoCD);
    def("InformarConfiguracoesGerais", &T::InformarConfiguracoesGeraisMensagem);
    def("InformarDadosEstatisticos", &T::InformarDadosEstatisticos);
    def("InserirEvento", &T::InserirEvento);
    def("InserirBaixaAlarmes", &T::InserirBaixaAlarmes);
    def("AtualizarTecnologia", &T::AtualizarTecnologia);
    def("AdicionarMensagemHistorico", &T::AdicionarMensagemHistorico);
    def("GerarQrysEnvioMacros", &T::GerarQrysEnvioMacros);
    def("ConsultaMacros", &T::ConsultaMacros);
    def("ConsultaMacrosMobile", &T::ConsultaMacros);
    def("InformarDadosMobile", &T::InformarDadosMobile);
    def("ChecarCRCMacro", &T::ChecarCRCMacro);
    def("IdentificaVeiculoMobile", &T::IdentificaVeiculoMobile);
    def("getDadosMensagem", &T::getDadosMensagem);
    def("ZerarPacoteMobile", &T::ZerarPacoteMobile);
    def("InformarDadosMacro", &T::InformarDadosMacro);
    def("InformarListaDadosMacro", &T::InformarDadosMacro);
    def("StatusMobile", &T::StatusMobile);
    def("InformarBaixaZerada", &T::InformarBaixaZerada);
    def("InserirComandoMacros2", &T::InserirComandoMacros2);
    def("MacrosVerificarCRCCG", &T::MacrosVerificarCRCCG);
    def("EnviarListaCGTeclado", &T::EnviarListaCGTeclado);
    def("InserirBaixaMacros", &T::InserirBaixaMacros);
    def("InserirComandoMacros", &T::InserirComandoMacros);
    def("AtualizarStatusIgnicao", &T::AtualizarStatusIgnicao);
    def("SetarVeiculoLogado", &T::SetarVeiculoLogado);
    def("DesconectarTodosVeiculos", &T::DesconectarTodosVeiculos);
    def("AtualizarFatorCalibragem", &T::AtualizarFatorCalibragem);
    def("LoginTeclado", &T::LoginTeclado);
    def("LoginUBT", &T::LoginTeclado);
    // These names share one handler that recognises the device by the start of the name, with
    // "InserirEventoRFID" as an exception. A name added here that fits none of those tests would
    // be treated as a CAN function.
    for (const char* f :
         {"CanAtualizarVersaoFirmware", "CanVerificarCRCCG", "InserirEventoRFID", "RFIDAtualizarVersaoFirmware",
          "RFIDVerificarCRCCG", "RFIDVerificarLote", "MifareInserirAlarme", "MifareAtualizarVersaoFirmware",
          "MifareVerificarCRCCG", "MifareVerificarListaMotoristas", "APCInserirEventos", "APCAtualizarVersaoFirmware",
          "APCVerificarCRCCG", "SerialAtualizarVersaoFirmware", "SerialVerificarCRCCG"})
      def(f, &T::Perifericos);
    return t;
  }();
  return tabela;
}

namespace {
// The functions whose event batches are numbered per unit (LotePerifericoEmSequencia).
bool LoteNumerado(std::string_view funcao) {
  // Of the names registered for Perifericos, these three are the ones that reach its last branch,
  // where the batch is handed over through the turn. A new batch function has to be added here
  // too, or its batches would go out without an order.
  const std::string f = Minusculas(funcao);
  return f == "inserireventorfid" || f == "mifareinseriralarme" || f == "apcinserireventos";
}
// The keypad answers, numbered per unit as well: one taken before an earlier one looks like a gap
// and asks the unit for a download it does not need.
bool RespostaMacro(std::string_view funcao) {
  const std::string f = Minusculas(funcao);
  return f == "informardadosmacro" || f == "informarlistadadosmacro";
}
// One sequencer serves both keypad functions, so a single answer and a list of answers keep their
// order relative to one another.
TSequenciador& SequenciaMacros() {
  static TSequenciador s;
  return s;
}
// The alarm downloads and the statistics uploads, numbered per unit by their packets too: taken
// out of order, a later one reads as a gap, is dropped and the unit is asked to send again what
// the store already had in hand (after a statistics gap every upload waits for that download).
TSequenciador* SequenciaPacotes(std::string_view funcao) {
  // Two separate sequencers: a slow alarm download does not hold back the statistics, and the
  // reverse. A null result means that the function has no packet order to keep.
  static TSequenciador alarmes, estatisticos;
  const std::string f = Minusculas(funcao);
  if (f == "inserirbaixaalarmes") return &alarmes;
  if (f == "informardadosestatisticos") return &estatisticos;
  return nullptr;
}
}  // namespace

// The turn is taken at construction and not when the handler runs, so the order in which messages
// are built decides the order of the hand-over. Taken later, the turn would go to whichever thread
// got there first. The three groups of names do not overlap, so a message takes one turn at most.
TProcessarSolicitacoesDBD::TProcessarSolicitacoesDBD(const TParametrosProcessarSolicitacoes& p)
    : TProcessarSolicitacoes(p) {
  if (LoteNumerado(p.Funcao)) vez_.Tomar(dbd::Perifericos().Lotes());
  if (RespostaMacro(p.Funcao)) vez_.Tomar(SequenciaMacros());
  if (auto* s = SequenciaPacotes(p.Funcao)) vez_.Tomar(*s);
}

// An unknown name yields a null handler, which ProcessarRespostaComando turns into a warning in
// the log. The lookup folds case, so the spelling of the sender does not matter.
TProcessarSolicitacoesDBD::Tratador TProcessarSolicitacoesDBD::BuscarTratador(std::string_view funcao) {
  const auto& t = Tabela();
  auto it = t.find(Minusculas(funcao));
  return it == t.end() ? nullptr : it->second;
}

// W names the worker type and so selects the queue in the registry. The job is called later with
// that worker and the conclusion token, so it must hold copies or shared pointers and no reference
// to the handler or to the JSON body.
template <class W, class F>
void TProcessarSolicitacoesDBD::Entregar(F&& trabalho) {
  dbd::Registro().Entregar<W>(Funcao(), TokenConclusao(), TTrabalho<W>(std::forward<F>(trabalho)));
}

// Like Entregar, but the registry is not called until the turn of this message comes. Used for
// numbered packets, where a later one that overtook an earlier one would look like a gap to the
// worker.
template <class W, class F>
void TProcessarSolicitacoesDBD::EntregarNaVez(F&& trabalho) {
  // The hand-over may run later on the thread of an earlier message: it holds its own copies.
  vez_.Entregar(
      [funcao = Funcao(), conclusao = TokenConclusao(), t = TTrabalho<W>(std::forward<F>(trabalho))]() mutable {
        // The token and the job are moved out, so the closure is good for a single call; that is
        // also why it is marked mutable.
        dbd::Registro().Entregar<W>(funcao, std::move(conclusao), std::move(t));
      });
}

void TProcessarSolicitacoesDBD::InformarConfiguracoesGerais() {
  // The base class goes first and the data module applies its settings afterwards. In the other
  // order the data module would work with the values from before the message. Without a data
  // module the second step is skipped.
  TProcessarSolicitacoes::InformarConfiguracoesGerais();
  if (auto* dm = dmPrincipal()) dm->AplicarConfiguracoesGerais();
}

void TProcessarSolicitacoesDBD::LogErro(TdmPrincipal& dm, const std::string& texto, TLogLevel nivel) {
  dm.Log().Adicionar(texto, false, {}, nivel);
}

// The checks run from cheap to costly: data module present, size, sender, function name. The body
// is parsed inside the handlers, so an oversized message is turned away before its JSON is read.
// An exception from a handler passes through to the framework, after the turn has been given back.
void TProcessarSolicitacoesDBD::ProcessarRespostaComando() {
  // However the work ends (refused, raised, handed over), the turn goes before the handler.
  struct TDevolverVez {
    TVezEntrega& Vez;
    // An empty job gives up the turn without delivering anything; otherwise a refused message
    // would hold back the later ones in its sequence. The destructor also runs after a handler
    // that has already delivered through vez_, so Entregar has to accept this second call.
    ~TDevolverVez() { Vez.Entregar({}); }
  } devolver{vez_};
  TdmPrincipal* dm = dmPrincipal();
  if (!dm) return;
  // A message of exactly the maximum size still passes. A refused one is logged and not marked as
  // failed, so this path does not ask the broker for another delivery.
  if (Mensagem().size() > dm->TamanhoMaximoMensagem()) {
    LogErro(*dm, fmt::format("Mensagem [{}] de {} recusada: {} bytes (máximo {})", Funcao(), Sender(),
                             Mensagem().size(), dm->TamanhoMaximoMensagem()));
    return;
  }
  // Download requests and registry reloads are taken only from the broker users the settings
  // name ([ActiveMQ] UsuariosComandos): the broker stamps each message with its sender's user.
  if ((FuncaoAtual("InserirComandoEstatistico") || FuncaoAtual("AtualizarTecnologia")) &&
      !dm->UsuarioComandosAutorizado(UsuarioBroker())) {
    LogErro(*dm, fmt::sprintf("[%s] Função [%s] vinda de [%s] recusada: usuário do ActiveMQ [%s] não autorizado",
                              Identificador(), Funcao(), Sender(), UsuarioBroker()));
    return;
  }
  if (const Tratador f = BuscarTratador(Funcao()))
    (this->*f)(*dm);
  else
    LogErro(*dm, fmt::format("WARNING Função não identificada: [{}]", Funcao()), stWarning);
}

// Has three outcomes. A running worker is returned, and the shared pointer keeps it alive while
// the handler uses it. With a non-empty motivo the worker is switched off in the settings and the
// message is discarded with that reason. With an empty motivo the worker is expected to run, so
// its absence is temporary and the message is marked for another delivery. Callers get null in the
// last two cases and have nothing left to do but return.
template <class F>
auto TProcessarSolicitacoesDBD::ProcessadorPeriferico(TdmPrincipal& dm, const std::string& motivo, F obter)
    -> decltype(obter()) {
  // A worker asked to end takes nothing more: what its queue holds comes again (Vincular).
  auto w = obter();
  if (w && !w->getTerminated()) return w;
  if (!motivo.empty()) {
    dbd::Registro().Descartar(Funcao(), motivo);
    return nullptr;
  }
  // Being made: the message is not taken. Failed, it comes again from the broker in its order
  // with those after it once the reader has its connection back (waiting here instead would hand
  // the waiting batches to the new worker in whatever order their threads woke).
  if (auto c = TokenConclusao()) {
    c->MarcarFalha();
    LogErro(dm,
            fmt::format("Função [{}] de [{}]: processador sendo criado, mensagem será entregue de novo", Funcao(),
                        Sender()),
            stWarning);
  } else {
    // Without a token there is no way to ask for another delivery, so the loss is logged at the
    // default level and not as a warning.
    LogErro(dm, fmt::format("Função [{}] de [{}]: processador sendo criado, descartada", Funcao(), Sender()));
  }
  return nullptr;
}

namespace {
// An empty string is a signal and not a missing text: ProcessadorPeriferico reads it as "switched
// on, but not ready yet". With CAN switched off the result is "processador thrProcessarCAN
// desligado ([HABILITADO] CAN = F)".
std::string MotivoPeriferico(bool ligado, const char* processador, const char* chave) {
  return ligado ? std::string() : fmt::format("processador {} desligado ([HABILITADO] {} = F)", processador, chave);
}
}  // namespace

// Checks the position here and passes it to the registry together with the token. A position that
// is missing or carries a date out of range is logged and dropped without marking a failure, since
// another delivery would bring the same body.
void TProcessarSolicitacoesDBD::InformarDadosPeriodico(TdmPrincipal& dm) {
  const Json o = CorpoJSon();
  const std::string ns = LerTexto(o, "NumeroSerie"), tec = LerTexto(o, "Tecnologia");
  const bool parado = LerBooleano(o, "Parado"), status = LerBooleano(o, "Status");
  (void)tec;
  (void)LerBooleano(o, "PossuiHistorico");  // read for its kind: a wrong one fails the message
  auto p = Objeto<TLocalizacaoZORO>(o, "Posicao");
  if (!p) {
    LogErro(dm, fmt::format("InformarDadosPeriodico [{}] sem Posicao: descartado", ns));
    return;
  }
  // Both the local and the GMT stamp have to be in range. One bad stamp drops the whole position,
  // and the log shows the two raw numbers so that it can be seen which one it was.
  if (!DataHoraPosicaoValida(p->DataHora) || !DataHoraPosicaoValida(p->DataHoraGMT)) {
    LogErro(dm, fmt::format("InformarDadosPeriodico [{}] com data inválida ({}, {}): descartado", ns, p->DataHora,
                            p->DataHoraGMT));
    return;
  }
  // Also while the periodic worker is being made (again): the position waits for it, its
  // message unacknowledged.
  dbd::Registro().EntregarPeriodico(MontarPeriodico(ns, status, parado, *p, TokenConclusao()), TokenParada());
}

void TProcessarSolicitacoesDBD::InformarDadosTempoReal(TdmPrincipal& dm) {
  const Json o = CorpoJSon();
  const std::string ns = LerTexto(o, "NumeroSerie"), tec = LerTexto(o, "Tecnologia"),
                    idc = LerTexto(o, "IdentificadorComando");
  auto p = Objeto<TLocalizacaoZORO>(o, "Posicao");
  if (!p) {
    LogErro(dm, fmt::format("InformarDadosTempoReal [{}] sem Posicao: descartado", ns));
    return;
  }
  // The position moves from a unique_ptr into a shared_ptr so that the closure can be copied; a
  // captured unique_ptr would make it move-only. The strings are captured by value, because the
  // JSON body is gone when the worker runs the job.
  Entregar<TProcessarDadosTempoReal>(
      [=, p = std::shared_ptr<TLocalizacaoZORO>(std::move(p))](TProcessarDadosTempoReal& w, std::shared_ptr<void> c) {
        w.InformarDadosTempoReal(ns, tec, idc, *p, std::move(c));
      });
}

void TProcessarSolicitacoesDBD::CadastrarLocalizacao(TdmPrincipal& dm) {
  const Json o = CorpoJSon();
  const std::string ns = LerTexto(o, "NumeroSerie"), tec = LerTexto(o, "Tecnologia"),
                    cli = LerTexto(o, "CodigoCliente"), desc = LerTexto(o, "Descricao");
  auto p = Objeto<TLocalizacaoZORO>(o, "PontoAVL");
  if (!p) {
    LogErro(dm, fmt::format("CadastrarLocalizacao [{}] sem PontoAVL: descartado", ns));
    return;
  }
  // The texts and the point travel inside the job, as in InformarDadosTempoReal; capturing by
  // reference would leave the worker with dangling data once this handler returns.
  Entregar<TProcessarLocalizacao>(
      [=, p = std::shared_ptr<TLocalizacaoZORO>(std::move(p))](TProcessarLocalizacao& w, std::shared_ptr<void> c) {
        w.CadastrarLocalizacao(ns, tec, cli, desc, *p, std::move(c));
      });
}

void TProcessarSolicitacoesDBD::CalibrarHodometro(TdmPrincipal&) {
  const Json o = CorpoJSon();
  const std::string ns = LerTexto(o, "NumeroSerie"), disp = LerTexto(o, "IdentificadorDispositivo"),
                    tec = LerTexto(o, "Tecnologia");
  const TDateTime dh = LerNumero(o, "DataHora");
  const int32_t lat = Inteiro(o, "Latitude"), lon = Inteiro(o, "Longitude"), acum = Inteiro(o, "HodometroAcumulado"),
                km = Inteiro(o, "KM");
  // The order of the arguments is that of the worker, with the date between latitude and
  // longitude, and not the order in which they are read. Latitude, longitude, accumulated value
  // and KM are integers of one type, so swapping two of them would still compile.
  Entregar<TProcessarCalibrarHodometro>([=](TProcessarCalibrarHodometro& w, std::shared_ptr<void> c) {
    w.CalibrarHodometro(ns, lat, dh, lon, acum, km, disp, tec, std::move(c));
  });
}

void TProcessarSolicitacoesDBD::CalibracaoHodometro(TdmPrincipal&) {
  const Json o = CorpoJSon();
  const std::string ns = LerTexto(o, "NumeroSerie"), eq = LerTexto(o, "Equipamento");
  const int32_t hor = Inteiro(o, "Horimetro"), hod = Inteiro(o, "Hodometro");
  // Hour meter comes before odometer in the call. Both are plain integers, so the compiler would
  // not notice an exchange.
  Entregar<TProcessarCalibrarHodometro>([=](TProcessarCalibrarHodometro& w, std::shared_ptr<void> c) {
    w.CalibracaoHodometro(ns, eq, hor, hod, std::move(c));
  });
}

// The function name picks both the body member and the worker call: "CalibrarHodometroMobile"
// reads DeltaHodometro, and the other name reads DeltaHorimetro. The body is read before the
// worker is looked for, so a malformed request raises even while the periodic worker is away.
void TProcessarSolicitacoesDBD::CalibrarMobile(TdmPrincipal& dm) {
  const Json o = CorpoJSon();
  const bool hodometro = FuncaoAtual("CalibrarHodometroMobile");
  const int32_t veic = Inteiro(o, "CodigoVeiculo"), delta = Inteiro(o, hodometro ? "DeltaHodometro" : "DeltaHorimetro");
  if (auto w = dbd::Registro().Periodico()) {
    if (hodometro)
      w->CalibrarHodometroMobile(veic, delta, dm.LogCalibracaoMobile(), w->Vincular(TokenConclusao()));
    else
      w->CalibrarHorimetroMobile(veic, delta, dm.LogCalibracaoMobile(), w->Vincular(TokenConclusao()));
  } else if (auto c = TokenConclusao()) {
    // The periodic worker is being made again: the broker delivers the request again.
    c->MarcarFalha();
  }
}

void TProcessarSolicitacoesDBD::EnviarComandoAtualizarArvoreMacro(TdmPrincipal&) {
  const Json o = CorpoJSon();
  auto c = Objeto<TipoGeoReferenciamento_Intf::TComandoDispositivo>(o, "Mensagem");
  // A message without a command is ignored without a log entry. The command is shared with the job
  // because it has to outlive this handler.
  if (c)
    Entregar<TProcessarCMD>(
        [c = std::shared_ptr<TipoGeoReferenciamento_Intf::TComandoDispositivo>(std::move(c))](
            TProcessarCMD& w, std::shared_ptr<void> conclusao) { w.EnviarComandoDBC(*c, std::move(conclusao)); });
}

void TProcessarSolicitacoesDBD::InformarNovoStatusMobile(TdmPrincipal&) {
  const Json o = CorpoJSon();
  auto s = std::make_shared<ServidorDataBase_Intf::TStatusVeiculo>();
  s->CodigoVeiculo = Inteiro(o, "CodigoVeiculo");
  s->CodigoAVL = Inteiro(o, "CodigoDispositivo");
  s->Conectado = LerTexto(o, "Conectado");
  s->NumeroSerie = LerTexto(o, "NumeroSerieMobile");
  s->Tecnologia = LerTexto(o, "Tecnologia");
  // This message brings no ignition state that is read here, so the record always goes on with
  // "F". Conectado is passed on as the text that came in.
  s->Ignicao = "F";
  Entregar<TProcessarCMD>([s](TProcessarCMD& w, std::shared_ptr<void> c) { w.ProcessarStatus(*s, std::move(c)); });
}

void TProcessarSolicitacoesDBD::InserirPendencia(TdmPrincipal&) {
  const Json o = CorpoJSon();
  const std::string ns = LerTexto(o, "NumeroSerie"), disp = LerTexto(o, "IdentificadorDispositivo"),
                    tec = LerTexto(o, "Tecnologia"), cmd = LerTexto(o, "Comando"), par = LerTexto(o, "Parametros");
  Entregar<TProcessarEnvioComandos>([=](TProcessarEnvioComandos& w, std::shared_ptr<void> c) {
    w.InserirPendencia(ns, disp, tec, cmd, par, std::move(c));
  });
}

void TProcessarSolicitacoesDBD::InserirComandoCalibracao(TdmPrincipal&) {
  const Json o = CorpoJSon();
  auto c = std::make_shared<DBDispositivos_Intf::TEnvioComandos>();
  c->NumeroSerie = LerTexto(o, "NumeroSerie");
  c->IdentificadorDispositivo = LerTexto(o, "IdentificadorDispositivo");
  c->IdentificadorTecnologia = LerTexto(o, "IdentificadorTecnologia");
  c->Descricao = LerTexto(o, "Descricao");
  // The odometer value of the body travels in UltimoSerial; whoever reads a "CAL" command has to
  // look for it there. Inteiro drops decimals first, so 1234.9 becomes 1234.
  c->UltimoSerial = Inteiro(o, "Hodometro");
  c->TipoComando = "CAL";
  c->TunelOrigem = "00";
  Entregar<TProcessarEnvioComandos>([c](TProcessarEnvioComandos& w, std::shared_ptr<void> conclusao) {
    w.AdicionarComando(*c, std::move(conclusao));
  });
}

// Runs on the thread of the message instead of being queued, because the code of the new request
// goes into the answer. An exception is logged with the name of the step it happened in and turns
// the code into 0, after which the answer is still considered. If the body fails before Descricao
// has been read, desc is empty and no answer is sent.
void TProcessarSolicitacoesDBD::InserirComandoEstatistico(TdmPrincipal& dm) {
  std::string passo = "Criar JSOBjt";
  std::string ns, desc;
  int64_t codigo = 0;
  try {
    const Json o = CorpoJSon();
    ns = LerTexto(o, "NumeroSerie");
    desc = LerTexto(o, "Descricao");
    const std::string disp = LerTexto(o, "IdentificadorDispositivo"), tec = LerTexto(o, "IdentificadorTecnologia");
    passo = "Verificar thrProcessarEstatistico";
    // While the statistics worker does not run, the code stays 0, and an asker that is due an
    // answer receives that 0.
    if (auto w = dbd::Registro().Estatistico()) {
      passo = "InserirBaixaEstatistico";
      codigo = w->InserirBaixaEstatistico(ns, disp, desc, tec);
    }
  } catch (const std::exception& e) {
    dm.Log().AdicionarErroCritico(&e, fmt::sprintf("TProcessarSolicitacoesDBD.InserirComandoEstatistico [%s]", passo),
                                  false);
    codigo = 0;
  }
  // Upper-cases a copy so that the search below ignores case: "Baixa Firmware 2" matches, "Baixa
  // normal" does not and gets no answer. The folding covers ASCII letters, which is enough for the
  // word looked for.
  std::string maiusculas = desc;
  for (char& ch : maiusculas)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  // A firmware updater waits for the code of its download request.
  if (maiusculas.find("FIRMWARE") != std::string::npos)
    Canal().SolicitarInformacao(Sender(), TopicoOrigem(), Funcao(), {"NumeroSerie", "Resultado"},
                                {contrato::Variant(ns), contrato::Variant(codigo)});
}

// Validates the complete upload before anything is handed over, so the worker does not receive
// half of one. The early returns need no care for the sequence: the guard in
// ProcessarRespostaComando gives the turn back.
void TProcessarSolicitacoesDBD::InformarDadosEstatisticos(TdmPrincipal& dm) {
  const Json o = CorpoJSon();
  const std::string ns = LerTexto(o, "NumeroSerie"), disp = LerTexto(o, "IdentificadorDispositivo"),
                    tec = LerTexto(o, "Tecnologia");
  const int32_t tipo = Inteiro(o, "TipoBaixa");
  // Guards the cast to TTipoBaixa in the job below: without it, a number outside the enumeration
  // would reach the worker as a value that its branches do not know.
  if (tipo < DBDispositivos_Intf::TTipoBaixa_Normal || tipo > DBDispositivos_Intf::TTipoBaixa_BaixaParcial) {
    LogErro(dm, fmt::format("InformarDadosEstatisticos [{}] com TipoBaixa {}: descartado", ns, tipo));
    return;
  }
  auto lista = Objeto<DBDispositivos_Intf::ListaEstatisticosZORO>(o, "Estatistico");
  if (!lista) {
    LogErro(dm, fmt::format("InformarDadosEstatisticos [{}] sem Estatistico: descartado", ns));
    return;
  }
  // One null packet or one bad date rejects the whole list, not just that packet. The index in the
  // log counts from 0, so "pacote 2" is the third one.
  for (int32_t i = 0; i < lista->GetCount(); ++i) {
    const auto* p = (*lista)[i];
    if (!p || !DataHoraPosicaoValida(p->DataHora) || !DataHoraPosicaoValida(p->DataHoraGMT)) {
      LogErro(dm, fmt::format("InformarDadosEstatisticos [{}] com pacote {} inválido: descartado", ns, i));
      return;
    }
  }
  EntregarNaVez<TProcessarEstatistico>([=, lista = std::shared_ptr<DBDispositivos_Intf::ListaEstatisticosZORO>(
                                               std::move(lista))](TProcessarEstatistico& w, std::shared_ptr<void> c) {
    w.AdicionarEstatistico(*lista, ns, static_cast<DBDispositivos_Intf::TTipoBaixa>(tipo), tec, disp, std::move(c));
  });
}

// Answers at once with the state of a download command. The command code is read as a 64-bit key
// while the unit code is a 32-bit number, and CodigoAVL goes back unchanged so that the asker can
// match the answer to its question.
void TProcessarSolicitacoesDBD::StatusBaixaEnvioFirmware(TdmPrincipal& dm) {
  const Json o = CorpoJSon();
  const int64_t cod = Inteiro64(o, "CodigoBaixaRastreamento");
  const int32_t avl = Inteiro(o, "AVL");
  const std::string tipo = LerTexto(o, "TipoComando");
  const int st = dm.StatusComandoBaixa(cod, avl, tipo);
  Canal().SolicitarInformacao(Sender(), TopicoOrigem(), Funcao(), {"CodigoAVL", "Status"},
                              {contrato::Variant(avl), contrato::Variant(static_cast<int32_t>(st))});
}

// The GUID is echoed so that the asker can pair the answer with its request. v keeps ownership of
// the vehicle, and the channel gets a plain pointer that is valid until this function returns.
void TProcessarSolicitacoesDBD::BuscaVeiculoMacro(TdmPrincipal& dm) {
  const Json o = CorpoJSon();
  const std::string guid = LerTexto(o, "GUID"), ns = LerTexto(o, "NumeroSerie");
  auto v = dm.BuscaVeiculoMacro(ns);
  Canal().SolicitarInformacao(Sender(), TopicoOrigem(), Funcao(), {"GUID"}, {contrato::Variant(guid)}, {"Result"},
                              {v.get()});
}

void TProcessarSolicitacoesDBD::IdentificarDispositivoMacro(TdmPrincipal& dm) {
  // The macro-data processor is not part of this program: the vehicle is not identified, and
  // the keypad server is still answered (an empty vehicle under its GUID) so that it does not
  // wait out its time-out.
  const Json o = CorpoJSon();
  const std::string guid = LerTexto(o, "GUID"), ns = LerTexto(o, "NumeroSerie"),
                    disp = LerTexto(o, "IdentificadorDispositivo"), tec = LerTexto(o, "IdentificadorTecnologia");
  LogErro(dm, fmt::format("[WARNING] VEÍCULO NÃO IDENTIFICADO {}, Tipo {}, Tecno {}", ns, disp, tec), stWarning);
  // A default-built vehicle on the stack is enough here, since the pointer to it is used within
  // the call below.
  DBDispositivos_Intf::TVeiculoBaixaHistorico vazio;
  Canal().SolicitarInformacao(Sender(), TopicoOrigem(), Funcao(), {"GUID"}, {contrato::Variant(guid)}, {"Veiculo"},
                              {&vazio});
}

void TProcessarSolicitacoesDBD::getListaHorarioGMT(TdmPrincipal& dm) {
  auto g = dm.getListaHorarioGMT();
  Canal().SolicitarInformacao(Sender(), TopicoOrigem(), Funcao(), *g);
}

void TProcessarSolicitacoesDBD::ListaNumeroSerieAVL(TdmPrincipal& dm) {
  const Json o = CorpoJSon();
  // Mensagem carries the device type to list, the same filter that DesconectarTodosVeiculos passes
  // on. The list is owned here and sent back from this thread.
  auto l = dm.ListaNumeroSerieAVL(LerTexto(o, "Mensagem"));
  Canal().SolicitarInformacao(Sender(), TopicoOrigem(), Funcao(), *l);
}

void TProcessarSolicitacoesDBD::SolicitarListaIgnorados(TdmPrincipal& dm) {
  dm.AtualizarListaIgnorados(dm.Replicado(), true);
}

void TProcessarSolicitacoesDBD::AtualizarVeiculos(TdmPrincipal& dm) { dm.AtualizarVeiculos(); }

void TProcessarSolicitacoesDBD::AtualizarVeiculosCG(TdmPrincipal& dm) {
  // The vehicle registry is reloaded before the body is parsed, so the reload takes place even if
  // the list is absent or malformed. The list itself reaches the periodic worker if one is running
  // and is left out otherwise.
  dm.AtualizarVeiculos();
  const Json o = CorpoJSon();
  auto l = Objeto<TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG>(o, "Mensagem");
  if (l)
    if (auto w = dbd::Registro().Periodico()) w->AtualizarVeiculosCG(*l);
}

void TProcessarSolicitacoesDBD::LerConfiguracoesGerais(TdmPrincipal& dm) { dm.EnviarConfiguracoesGerais(); }

void TProcessarSolicitacoesDBD::TestarConexao(TdmPrincipal& dm) { dm.TestarConexao(1); }

void TProcessarSolicitacoesDBD::TestarConexaoDB(TdmPrincipal& dm) { dm.TestarConexao(2); }

// Does nothing on purpose: being in the table is what matters, because an unlisted name would be
// logged as an unknown function at each ping.
void TProcessarSolicitacoesDBD::PingDBClient(TdmPrincipal&) {}

void TProcessarSolicitacoesDBD::InserirComandoCD(TdmPrincipal& dm) {
  LogErro(dm, "InserirComandoCD foi chamado e não está implementado", stWarning);
}

void TProcessarSolicitacoesDBD::InformarConfiguracoesGeraisMensagem(TdmPrincipal&) {
  // The framework checks the sender's broker user, applies the values and calls the override.
  TProcessarSolicitacoes::ProcessarRespostaComando();
}

// Alarms and driver messages: each goes to its worker under the registry's rule.
void TProcessarSolicitacoesDBD::InserirEvento(TdmPrincipal& dm) {
  const Json o = CorpoJSon();
  const std::string ns = LerTexto(o, "NumeroSerie"), tec = LerTexto(o, "Tecnologia"),
                    info = LerTexto(o, "InformacaoAdicional"), evento = LerTexto(o, "IdentificadorEvento"),
                    disp = LerTexto(o, "IdentificadorDispositivo");
  auto p = Objeto<TLocalizacaoZORO>(o, "Posicao");
  if (!p) {
    LogErro(dm, fmt::format("InserirEvento [{}] sem Posicao: descartado", ns));
    return;
  }
  // Single events go out without a turn, through Entregar; the numbered alarm downloads are the
  // ones that wait for each other, in InserirBaixaAlarmes.
  Entregar<TProcessarAlarmes>(
      [=, p = std::shared_ptr<TLocalizacaoZORO>(std::move(p))](TProcessarAlarmes& w, std::shared_ptr<void> c) {
        w.AdicionarEvento(ns, tec, info, *p, evento, disp, std::move(c));
      });
}

void TProcessarSolicitacoesDBD::InserirBaixaAlarmes(TdmPrincipal&) {
  const Json o = CorpoJSon();
  const std::string ns = LerTexto(o, "NumeroSerie"), tec = LerTexto(o, "Tecnologia"),
                    disp = LerTexto(o, "IdentificadorDispositivo");
  const bool tipoBaixa = LerBooleano(o, "TipoBaixa");
  auto lista = Objeto<DBDispositivos_Intf::Lista_AlarmesV2>(o, "ListaAlarmes");
  // A missing list is replaced by an empty one instead of dropping the message, so the worker
  // still learns that the unit answered the download. The copy is made here, before the wait for
  // the turn, so the job does not depend on the parsed body.
  auto baixa = std::make_shared<TEventosRecebidosV2>(
      lista ? CopiarBaixaAlarmes(ns, tec, tipoBaixa, *lista, disp)
            : CopiarBaixaAlarmes(ns, tec, tipoBaixa, DBDispositivos_Intf::Lista_AlarmesV2(), disp));
  EntregarNaVez<TProcessarAlarmes_V2>([baixa](TProcessarAlarmes_V2& w, std::shared_ptr<void> c) {
    // The token arrives when the job runs and is put into the record just before the record is
    // moved to the worker. After that baixa is an empty shell, so the job must not run twice.
    baixa->Conclusao = std::move(c);
    w.AdicionarBaixaAlarmes(std::move(*baixa));
  });
}

void TProcessarSolicitacoesDBD::AtualizarTecnologia(TdmPrincipal&) {
  // The dispatcher has already checked the sender for this function. Without the alarm worker
  // there is nothing to reload, and the request ends here.
  if (auto w = dbd::Registro().AlarmesV2()) w->AtualizarTecnologia();
}

void TProcessarSolicitacoesDBD::AdicionarMensagemHistorico(TdmPrincipal&) {
  const Json o = CorpoJSon();
  const int32_t usuario = Inteiro(o, "CodigoUsuario");
  const std::string ns = LerTexto(o, "NumeroSerie"), tec = LerTexto(o, "Tecnologia"), origem = LerTexto(o, "Origem"),
                    mensagem = LerTexto(o, "Mensagem"), resultado = LerTexto(o, "ResultadoComando");
  // What makes a copy of this send one row: the keypad server names the frame that brought the
  // text (the IdentificadorEnvio header; a body member where a keypad server of an earlier
  // release sent it, so its messages still on the broker at an upgrade keep their name);
  // without that, this message's own id, the same when the broker delivers it again.
  std::string envio = IdentificadorEnvio();
  if (envio.empty()) envio = LerTexto(o, "IdentificadorEnvio");
  if (envio.empty()) envio = IdBroker();
  Entregar<TProcessarMensagens>([=](TProcessarMensagens& w, std::shared_ptr<void> c) {
    w.AdicionarMensagemHistorico(ns, tec, origem, mensagem, resultado, usuario, std::move(c), envio);
  });
}

// The keypad server's macro-tree queries: only the store's own statements run, and the answer
// goes to the asker alone.
void TProcessarSolicitacoesDBD::GerarQrysEnvioMacros(TdmPrincipal& dm) {
  const Json o = CorpoJSon();
  const std::string guid = LerTexto(o, "GUID");
  auto consultas = Objeto<DBDispositivos_Intf::ListaParametrosQuery>(o, "Parametros");
  if (!consultas) return;
  // The queries run on this thread, on an object made for this one request from the configuration
  // and log of the data module. No answer is sent when the parameters are missing or the result is
  // null.
  TProcessarRequisicaoServidores r(dm.ConfigBanco(), dm.Log());
  auto resultado = r.GerarQuerys(*consultas);
  if (!resultado) return;
  Canal().SolicitarInformacao(Sender(), TopicoOrigem(), Funcao(), {"GUID"}, {contrato::Variant(guid)}, {"Result"},
                              {resultado.get()});
}

// Macro queries of a keypad ("ConsultaMacros", answered with a device command) or of a mobile
// terminal through its server ("ConsultaMacrosMobile", answered on the asker's topic under its
// GUID). Dropped while the query worker does not run.
void TProcessarSolicitacoesDBD::ConsultaMacros(TdmPrincipal& dm) {
  const Json o = CorpoJSon();
  const bool mobile = FuncaoAtual("ConsultaMacrosMobile");
  auto dados = Objeto<Mobile_Intf::TMobile>(o, mobile ? "Cabecalho" : "ListaDados");
  if (!dados) {
    LogErro(dm, fmt::format("{} sem {}: descartada", Funcao(), mobile ? "Cabecalho" : "ListaDados"));
    return;
  }
  // Tells the worker how to answer. Left empty, it stands for a keypad; filled, it holds the
  // sender, topic, function and GUID of the mobile asker. These are copied now because the answer
  // is produced after this message has been dealt with.
  std::optional<TSolicitanteConsulta> solicitante;
  if (mobile) solicitante = TSolicitanteConsulta{Sender(), TopicoOrigem(), Funcao(), LerTexto(o, "GUID")};
  if (auto w = dbd::Registro().MacrosConsulta())
    w->AdicionarConsulta(*dados, LerTexto(o, "Dispositivo"), LerTexto(o, "Tecnologia"), std::move(solicitante));
}

// A filled form of a mobile terminal, from the mobile gateway: taken only from the broker users
// entitled to send unit data changes ([ActiveMQ] UsuariosComandos).
void TProcessarSolicitacoesDBD::InformarDadosMobile(TdmPrincipal& dm) {
  if (!dm.UsuarioComandosAutorizado(UsuarioBroker())) {
    LogErro(dm, fmt::sprintf("[%s] Função [%s] vinda de [%s] recusada: usuário do ActiveMQ [%s] não autorizado",
                             Identificador(), Funcao(), Sender(), UsuarioBroker()));
    return;
  }
  const Json o = CorpoJSon();
  auto dados = Objeto<Mobile_Intf::TMobile>(o, "ListaDados");
  if (!dados) {
    LogErro(dm, "InformarDadosMobile sem ListaDados: descartado");
    return;
  }
  TProcessarRequisicaoServidores r(dm.ConfigBanco(), dm.Log());
  // The form is written during this call, so returning normally means that it is done. A lost
  // connection is worth another attempt and leads to a new delivery; another exception would come
  // back with the same form, so it is passed on to the framework.
  try {
    r.InformarDadosMobile(*dados, LerTexto(o, "Tecnologia"), LerBooleano(o, "TipoBaixa"));
  } catch (const std::exception& e) {
    if (!plataforma::bd::ErroDeConexao(e)) throw;
    // The database is out of reach: the form is not acknowledged, the broker delivers it again.
    if (auto c = TokenConclusao()) {
      c->MarcarFalha();
      LogErro(dm,
              fmt::format("InformarDadosMobile [{}]: banco indisponível, mensagem será entregue de novo",
                          dados->NumeroSerieAVL),
              stWarning);
    } else {
      LogErro(dm, fmt::format("InformarDadosMobile [{}]: banco indisponível, descartado", dados->NumeroSerieAVL));
    }
  }
}

// Which CRC the macro tree of a version has, asked by the mobile gateway or the keypad server:
// taken only from entitled broker users.
void TProcessarSolicitacoesDBD::ChecarCRCMacro(TdmPrincipal& dm) {
  if (!dm.UsuarioComandosAutorizado(UsuarioBroker())) {
    LogErro(dm, fmt::sprintf("[%s] Função [%s] vinda de [%s] recusada: usuário do ActiveMQ [%s] não autorizado",
                             Identificador(), Funcao(), Sender(), UsuarioBroker()));
    return;
  }
  const Json o = CorpoJSon();
  TProcessarRequisicaoServidores r(dm.ConfigBanco(), dm.Log());
  // The answer is a name and value pair under the asker's GUID: Nome repeats the function name and
  // Valor holds the CRC found for the requested Versao.
  DBDispositivos_Intf::ParametroRetorno p;
  p.GUID = LerTexto(o, "GUID");
  p.Nome = Funcao();
  p.Valor = contrato::Variant(r.ChecarCRCMacro(LerTexto(o, "Versao")));
  Canal().SolicitarInformacao(Sender(), TopicoOrigem(), Funcao(), p);
}

// Decides by the broker user of the connection and not by Sender(), which appears in the log text
// alone. It logs the refusal itself, so callers just return on false. They call it before reading
// the body.
bool TProcessarSolicitacoesDBD::RemetenteAutorizado(TdmPrincipal& dm) {
  if (dm.UsuarioComandosAutorizado(UsuarioBroker())) return true;
  LogErro(dm, fmt::sprintf("[%s] Função [%s] vinda de [%s] recusada: usuário do ActiveMQ [%s] não autorizado",
                           Identificador(), Funcao(), Sender(), UsuarioBroker()));
  return false;
}

// Which vehicle a tracking unit paired with a mobile terminal belongs to, for the mobile gateway.
void TProcessarSolicitacoesDBD::IdentificaVeiculoMobile(TdmPrincipal& dm) {
  if (!RemetenteAutorizado(dm)) return;
  const Json o = CorpoJSon();
  const std::string mobile = LerTexto(o, "NumeroSerieMobile"), ns = LerTexto(o, "NumeroSerie"),
                    guid = LerTexto(o, "GUID"), disp = LerTexto(o, "IdentificadorDispositivo"),
                    tec = LerTexto(o, "IdentificadorTecnologia");
  // The lookup uses an object of its own for this request and runs on this thread, because the
  // answer goes out in the same call. The GUID is returned as it came.
  TProcessarRequisicaoServidores r(dm.ConfigBanco(), dm.Log());
  auto v = r.IdentificaVeiculoMobile(mobile, ns, disp, tec);
  Canal().SolicitarInformacao(Sender(), TopicoOrigem(), Funcao(), {"GUID"}, {contrato::Variant(guid)},
                              {"DadosVeiculoQuorel"}, {v.get()});
}

// A travel-plan command's text and how much of it was answered, for the device servers.
void TProcessarSolicitacoesDBD::getDadosMensagem(TdmPrincipal& dm) {
  if (!RemetenteAutorizado(dm)) return;
  // Names the step under way for the error log. A failure while command 42 is being read is logged
  // as "TProcessarSolicitacoesDBD.getDadosMensagem.DadosMensagem: 42". Exceptions end here, and
  // the asker then gets no answer.
  std::string passo = "Criar TProcessarRequisicaoServidores.Create";
  try {
    const Json o = CorpoJSon();
    const int64_t codigo = Inteiro64(o, "CodigoComandoDispositivo");
    TProcessarRequisicaoServidores r(dm.ConfigBanco(), dm.Log());
    passo = fmt::format("DadosMensagem: {}", codigo);
    auto m = r.DadosMensagem(codigo);
    passo = "Tentar ResponderServidor";
    Canal().SolicitarInformacao(Sender(), TopicoOrigem(), Funcao(), *m);
    passo = "ResponderServidor - Ok";
  } catch (const std::exception& e) {
    dm.Log().AdicionarErroCritico(&e, "TProcessarSolicitacoesDBD.getDadosMensagem." + passo, false);
  }
}

// The mobile gateway asks that a terminal's packet count start again.
void TProcessarSolicitacoesDBD::ZerarPacoteMobile(TdmPrincipal& dm) {
  if (!RemetenteAutorizado(dm)) return;
  const Json o = CorpoJSon();
  TProcessarRequisicaoServidores r(dm.ConfigBanco(), dm.Log());
  // The reset is done directly on this thread and sends no confirmation back to the gateway.
  r.ZerarPacoteMobile(LerTexto(o, "NumeroSerie"), LerTexto(o, "Tecnologia"));
}

// Macro answers and the devices' macro housekeeping come from the keypad and mobile device
// servers: taken only from the broker users entitled to send unit data changes ([ActiveMQ]
// UsuariosComandos). Each is dropped while the macro answers worker does not run.
bool TProcessarSolicitacoesDBD::MacrosAutorizado(TdmPrincipal& dm) {
  // The same test and log text as RemetenteAutorizado, used by the macro handlers. A change to the
  // rule for entitled users has to be made in both.
  if (dm.UsuarioComandosAutorizado(UsuarioBroker())) return true;
  LogErro(dm, fmt::sprintf("[%s] Função [%s] vinda de [%s] recusada: usuário do ActiveMQ [%s] não autorizado",
                           Identificador(), Funcao(), Sender(), UsuarioBroker()));
  return false;
}

// "InformarDadosMacro" (one answer in ListaDados) and "InformarListaDadosMacro" (a list).
void TProcessarSolicitacoesDBD::InformarDadosMacro(TdmPrincipal& dm) {
  if (!MacrosAutorizado(dm)) return;
  const Json o = CorpoJSon();
  const std::string dispositivo = LerTexto(o, "Dispositivo"), tecnologia = LerTexto(o, "Tecnologia"),
                    tunel = LerTexto(o, "TunelOrigem");
  const bool tipoBaixa = LerBooleano(o, "TipoBaixa");
  // Both functions use the member name ListaDados with different shapes, so the name has to decide
  // before the body is converted: a list for "InformarListaDadosMacro", a single object otherwise.
  // Either way the job goes through the turn of the keypad answers.
  if (FuncaoAtual("InformarListaDadosMacro")) {
    auto lista = Objeto<Mobile_Intf::ListaMobile>(o, "ListaDados");
    if (!lista) {
      LogErro(dm, "InformarListaDadosMacro sem ListaDados: descartado");
      return;
    }
    EntregarNaVez<TProcessarMacrosInformarDados>(
        [=, lista = std::shared_ptr<Mobile_Intf::ListaMobile>(std::move(lista))](TProcessarMacrosInformarDados& w,
                                                                                 std::shared_ptr<void> c) {
          w.AdicionarListaDadosMacro(*lista, dispositivo, tecnologia, tipoBaixa, tunel, std::move(c));
        });
    return;
  }
  auto dados = Objeto<Mobile_Intf::TMobile>(o, "ListaDados");
  if (!dados) {
    LogErro(dm, "InformarDadosMacro sem ListaDados: descartado");
    return;
  }
  EntregarNaVez<TProcessarMacrosInformarDados>([=, dados = std::shared_ptr<Mobile_Intf::TMobile>(std::move(dados))](
                                                   TProcessarMacrosInformarDados& w, std::shared_ptr<void> c) {
    w.AdicionarDadosMacro(*dados, dispositivo, tecnologia, tipoBaixa, tunel, std::move(c));
  });
}

void TProcessarSolicitacoesDBD::StatusMobile(TdmPrincipal& dm) {
  if (!MacrosAutorizado(dm)) return;
  const Json o = CorpoJSon();
  // The collection status travels as its name or as its number.
  int32_t statusColeta = 0;
  // The text "EmColeta" becomes 1 and other text becomes 0; the comparison is case-sensitive, so
  // "emcoleta" gives 0. Anything that is not a string, a missing member included, goes to Inteiro,
  // which keeps a number such as 1 as it is.
  if (const Json* s = Membro(o, "StatusColeta"); s && s->is_string())
    statusColeta = s->get<std::string>() == "EmColeta" ? 1 : 0;
  else
    statusColeta = Inteiro(o, "StatusColeta");
  const std::string avl = LerTexto(o, "NumeroSerieAVL"), mobile = LerTexto(o, "NumeroSerieMobile");
  const TDateTime gmt = LerNumero(o, "DataHoraGMT");
  const int32_t pacote = Inteiro(o, "IDPacote");
  Entregar<TProcessarMacrosInformarDados>([=](TProcessarMacrosInformarDados& w, std::shared_ptr<void> c) {
    w.ProcessarStatusMobile(avl, mobile, gmt, statusColeta, pacote, std::move(c));
  });
}

void TProcessarSolicitacoesDBD::InformarBaixaZerada(TdmPrincipal& dm) {
  if (!MacrosAutorizado(dm)) return;
  const Json o = CorpoJSon();
  // Talks to the worker directly instead of through Entregar, so NumeroSerie is read only when a
  // worker is there to take it.
  if (auto w = dbd::Registro().MacrosInformarDados()) w->AdicionarBaixaZerada(LerTexto(o, "NumeroSerie"));
}

void TProcessarSolicitacoesDBD::InserirComandoMacros2(TdmPrincipal& dm) {
  if (!MacrosAutorizado(dm)) return;
  const Json o = CorpoJSon();
  // The body members are read as arguments of the call, which means that a malformed number raises
  // before the worker is given anything. No token is passed along, so the queued command is not
  // tied to the acknowledgement of the message.
  if (auto w = dbd::Registro().MacrosInformarDados())
    w->AdicionarComandoMacros2(LerTexto(o, "NumeroSerie"), LerTexto(o, "NumeroSerieMobile"), Inteiro(o, "IDPacote"),
                               LerTexto(o, "TunelOrigem"), LerTexto(o, "Descricao"),
                               LerTexto(o, "IdentificadorTecnologia"), LerTexto(o, "IdentificadorDispositivo"));
}

void TProcessarSolicitacoesDBD::MacrosVerificarCRCCG(TdmPrincipal& dm) {
  if (!MacrosAutorizado(dm)) return;
  const Json o = CorpoJSon();
  // CodigoCRC passes through Inteiro and must fit a signed 32-bit number; a larger one raises and
  // the check is not queued.
  if (auto w = dbd::Registro().MacrosInformarDados())
    w->AdicionarVerificacaoCG(LerTexto(o, "NumeroSerie"), LerTexto(o, "IdentificadorDispositivo"),
                              LerNumero(o, "DataHoraGMT"), Inteiro(o, "CodigoCRC"), LerTexto(o, "Tecnologia"));
}

void TProcessarSolicitacoesDBD::EnviarListaCGTeclado(TdmPrincipal& dm) {
  if (!MacrosAutorizado(dm)) return;
  if (auto w = dbd::Registro().MacrosInformarDados()) w->EnviarListaCGTeclado();
}

// First-generation macro downloads of a unit ("InserirBaixaMacros") and download requests
// ("InserirComandoMacros") for the download worker; dropped while it does not run.
void TProcessarSolicitacoesDBD::InserirBaixaMacros(TdmPrincipal&) {
  const Json o = CorpoJSon();
  // The unique_ptr is turned into a shared_ptr at once, so the closure below can capture it by
  // value and stay copyable. A missing list counts as an empty download and still goes to the
  // worker.
  std::shared_ptr<DBDispositivos_Intf::ListaFuncoes> macros = Objeto<DBDispositivos_Intf::ListaFuncoes>(o, "Macros");
  if (!macros) macros = std::make_shared<DBDispositivos_Intf::ListaFuncoes>();
  const std::string ns = LerTexto(o, "NumeroSerie"), tec = LerTexto(o, "Tecnologia"),
                    disp = LerTexto(o, "IdentificadorDispositivo");
  const bool tipoBaixa = LerBooleano(o, "TipoBaixa");
  Entregar<TProcessarMacrosInserirBaixa>([=](TProcessarMacrosInserirBaixa& w, std::shared_ptr<void> c) {
    w.AdicionarBaixaMacros(*macros, ns, tipoBaixa, tec, disp, std::move(c));
  });
}

void TProcessarSolicitacoesDBD::InserirComandoMacros(TdmPrincipal&) {
  const Json o = CorpoJSon();
  // The request is dropped here if the download worker is not running, unlike InserirBaixaMacros,
  // which leaves that decision to the registry.
  if (auto w = dbd::Registro().MacrosInserirBaixa())
    w->AdicionarComandoMacros(LerTexto(o, "NumeroSerie"), LerTexto(o, "IdentificadorDispositivo"),
                              LerTexto(o, "IdentificadorTecnologia"), LerTexto(o, "Descricao"),
                              LerTexto(o, "TunelOrigem"));
}

// ------------------------------------------------------------------------------------------------
// Unit state and peripherals.

void TProcessarSolicitacoesDBD::AtualizarStatusIgnicao(TdmPrincipal& dm) {
  // The empty motivo says that no setting switches this worker off: if it is absent, it is taken
  // to be in the making and the message comes again. The body is parsed after this check, so it is
  // not read in vain.
  auto w = ProcessadorPeriferico(dm, {}, [] { return dbd::Perifericos().Ignicao(); });
  if (!w) return;
  const Json o = CorpoJSon();
  TVeiculoIgnicao v;
  v.NumeroSerie = LerTexto(o, "NumeroSerie");
  v.Tecnologia = LerTexto(o, "IdentificadorTecnologia");
  v.DataHora = LerNumero(o, "DataHora");
  v.DataHoraGMT = LerNumero(o, "DataHoraGMT");
  // Fills the positions 0 to 5 of the array from the members StatusSensor1 to StatusSensor6.
  for (int i = 0; i < 6; ++i) v.StatusSensor[i] = LerTexto(o, ("StatusSensor" + std::to_string(i + 1)).c_str());
  v.StatusIgnicao = static_cast<uint8_t>(Inteiro(o, "StatusIgnicao"));  // kept as one byte
  // A status left in an ended worker's queue comes again from the broker.
  v.Conclusao = w->Vincular(TokenConclusao());
  w->AdicionarStatusIgnicao(std::move(v));
}

void TProcessarSolicitacoesDBD::SetarVeiculoLogado(TdmPrincipal& dm) {
  auto w = ProcessadorPeriferico(dm, {}, [] { return dbd::Perifericos().Ignicao(); });
  if (!w) return;
  const Json o = CorpoJSon();
  TVeiculoIgnicao v;
  v.NumeroSerie = LerTexto(o, "NumeroSerie");
  v.VersaoFW = LerTexto(o, "Versao_FW");
  v.VersaoHW = LerTexto(o, "Versao_HW");
  v.SerialChipGSM = LerTexto(o, "Serial_Chip_GSM");
  v.Tecnologia = LerTexto(o, "Tecnologia");
  v.Imei = LerTexto(o, "Imei");
  v.Logado = LerBooleano(o, "Logado");
  // The token has to be in the record before the move below, because from then on the record
  // belongs to the worker.
  v.Conclusao = w->Vincular(TokenConclusao());
  w->AdicionarVeiculoLogado(std::move(v));
}

// Disconnects a whole device type: only from the entitled programs.
void TProcessarSolicitacoesDBD::DesconectarTodosVeiculos(TdmPrincipal& dm) {
  if (!RemetenteAutorizado(dm)) return;
  auto w = ProcessadorPeriferico(dm, {}, [] { return dbd::Perifericos().Ignicao(); });
  if (!w) return;
  const std::string tipo = LerTexto(CorpoJSon(), "Mensagem");
  // The device type is resolved to serial numbers here, from the state of the data module at this
  // moment. They are copied into a plain vector, so the worker does not depend on the lifetime of
  // the list object.
  auto lista = dm.ListaNumeroSerieAVL(tipo);
  std::vector<std::string> series;
  for (int i = 0; i < lista->GetCount(); ++i) series.push_back(lista->GetItems(i));
  w->DesconectarVeiculos(series, tipo);
}

// Marks a unit's odometer calibrated: only from the entitled programs.
void TProcessarSolicitacoesDBD::AtualizarFatorCalibragem(TdmPrincipal& dm) {
  // The sender is checked before the worker is looked for. In the other order, a message that is
  // going to be refused could first be sent back for another delivery.
  if (!RemetenteAutorizado(dm)) return;
  auto w = ProcessadorPeriferico(dm, {}, [] { return dbd::Perifericos().Ignicao(); });
  if (!w) return;
  // A calibration left in an ended worker's queue comes again from the broker.
  w->AdicionarFatorCalibragem(LerTexto(CorpoJSon(), "Mensagem"), w->Vincular(TokenConclusao()));
}

// "LoginTeclado" and "LoginUBT".
void TProcessarSolicitacoesDBD::LoginTeclado(TdmPrincipal& dm) {
  auto w = ProcessadorPeriferico(dm, {}, [] { return dbd::Perifericos().Ignicao(); });
  if (!w) return;
  const Json o = CorpoJSon();
  auto info = Objeto<DBDispositivos_Intf::TLoginTeclado>(o, "Info_Login");
  if (!info) {
    LogErro(dm, fmt::format("{} sem Info_Login: descartado", Funcao()));
    return;
  }
  // Copies the login data into a record that can sit in the worker's queue, since info is freed
  // when this handler returns. The two login functions differ just in the queueing call at the
  // end.
  auto l = CopiarLoginTeclado(LerTexto(o, "NumeroSerie"), LerTexto(o, "Tecnologia"), *info);
  l.Conclusao = w->Vincular(TokenConclusao());
  if (FuncaoAtual("LoginUBT"))
    w->AdicionarLoginUBT(std::move(l));
  else
    w->AdicionarLoginTeclado(std::move(l));
}

// The peripheral functions. The passenger-counter, serial and Mifare ones are taken only from the
// entitled programs ([ActiveMQ] UsuariosComandos).
void TProcessarSolicitacoesDBD::Perifericos(TdmPrincipal& dm) {
  // Finds the device from the lower-cased name, gets its worker, and then uses the rest of the
  // name to choose between firmware, checksum, batch number and event batch. The device flags
  // exclude one another because a name has one beginning. With none of them set, the function
  // belongs to CAN.
  const std::string f = Minusculas(Funcao());
  // rfind with position 0 can match at the start of the string alone, so this is a prefix test
  // that does not search the rest of the name.
  auto comeca = [&](const char* p) { return f.rfind(Minusculas(p), 0) == 0; };
  const bool apc = comeca("APC"), serial = comeca("Serial"), mifare = comeca("Mifare"),
             rfid = comeca("RFID") || f == "inserireventorfid";
  if ((apc || serial || mifare) && !RemetenteAutorizado(dm)) return;
  const auto& h = dm.Habilitado();
  // The same order of tests returns in the worker lookup and in the CRC member names below. A new
  // device needs its own branch in all three, or it would fall through to CAN.
  const std::string motivo = apc      ? MotivoPeriferico(h.APC, "thrProcessarAPC", "APC")
                             : serial ? MotivoPeriferico(h.Serial, "thrProcessarSerial", "Serial")
                             : mifare ? MotivoPeriferico(h.Mifare, "thrProcessarMifare", "Mifare")
                             : rfid   ? MotivoPeriferico(h.RFID, "thrProcessarRFID", "RFID")
                                      : MotivoPeriferico(h.CAN, "thrProcessarCAN", "CAN");
  // The spelled-out return type gives the branches one common base pointer, whatever type the
  // individual getters have. The lambda runs inside the call, so capturing the flags by reference
  // is fine.
  auto w = ProcessadorPeriferico(dm, motivo, [&]() -> std::shared_ptr<TProcessarPeriferico> {
    auto& r = dbd::Perifericos();
    if (apc) return r.APC();
    if (serial) return r.Serial();
    if (mifare) return r.Mifare();
    if (rfid) return r.RFID();
    return r.CAN();
  });
  if (!w) return;
  const Json o = CorpoJSon();
  const std::string ns = LerTexto(o, "NumeroSerie");
  // Searches inside the name and not at its start, so one branch covers the firmware functions of
  // the five devices, for example "apcatualizarversaofirmware". OrigemRFID is read for RFID
  // messages and left at its default for the others.
  if (f.find("atualizarversaofirmware") != std::string::npos) {
    TFirmwarePeriferico fw;
    fw.NumeroSerie = ns;
    fw.Versao = LerTexto(o, "Versao");
    fw.Serial = LerTexto(o, "Serial");
    if (rfid) fw.Origem = LerBooleano(o, "OrigemRFID");
    fw.Conclusao = w->Vincular(TokenConclusao());
    w->AdicionarFirmware(std::move(fw));
  } else if (f.find("verificarcrccg") != std::string::npos) {
    TVerificacaoCG c;
    c.NumeroSerie = ns;
    c.Tecnologia = LerTexto(o, "Tecnologia");
    // Each device sends its checksum under its own member name, hence the ladder. The value has to
    // fit a signed 32-bit number.
    c.CRC = Inteiro(o, apc ? "CRC_APC" : serial ? "CRC_Serial" : mifare ? "CRC_Mifare" : rfid ? "CRC_RFID" : "CRC_Can");
    w->AdicionarVerificacaoCG(std::move(c));
  } else if (f == "rfidverificarlote" || f == "mifareverificarlistamotoristas") {
    // Uses the same record and queue as the checksum test; VerificarLote = true is what tells the
    // worker to compare the batch number instead. RFID sends it as LOTE_RFID, Mifare as Lote.
    TVerificacaoCG c;
    c.NumeroSerie = ns;
    c.Lote = Inteiro(o, rfid ? "LOTE_RFID" : "Lote");
    c.VerificarLote = true;
    if (rfid) c.Tecnologia = LerTexto(o, "Tecnologia");
    w->AdicionarVerificacaoCG(std::move(c));
  } else {
    // A batch of events: its message is acknowledged once the batch is stored or refused.
    const std::string tec = LerTexto(o, "Tecnologia"), disp = LerTexto(o, "IdentificadorDispositivo");
    const bool tipoBaixa = LerBooleano(o, "TipoBaixa");
    TLotePeriferico lote;
    // A message without its list becomes an empty batch and is still queued, so the worker sees
    // that the unit has reported and the token is settled along with the batch. Passenger counters
    // have their own event type; the other devices that get here use the alarm list.
    if (apc) {
      auto eventos = Objeto<DBDispositivos_Intf::ListaAPCEventos>(o, "ListaEventos");
      if (!eventos) eventos = std::make_unique<DBDispositivos_Intf::ListaAPCEventos>();
      lote = CopiarLoteAPC(ns, tec, disp, tipoBaixa, *eventos);
    } else {
      auto alarmes = Objeto<DBDispositivos_Intf::Lista_AlarmesV2>(o, "ListaAlarmes");
      if (!alarmes) alarmes = std::make_unique<DBDispositivos_Intf::Lista_AlarmesV2>();
      lote = CopiarLoteAlarmes(ns, tec, disp, tipoBaixa, *alarmes);
    }
    // The token is set before the batch moves into a shared_ptr, which keeps the closure below
    // copyable. That closure also holds w, so the worker object stays alive until the turn comes,
    // even if the registry has replaced it by then.
    lote.Conclusao = w->Vincular(TokenConclusao());  // left in an ended worker's queue: comes again
    // The hand-over may run later, on the thread of the handler whose turn comes before.
    vez_.Entregar([w, l = std::make_shared<TLotePeriferico>(std::move(lote))] { w->AdicionarLote(std::move(*l)); });
  }
}

}  // namespace dbd
