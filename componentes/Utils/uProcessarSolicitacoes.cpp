/*
 * Runs one received message through a handler and records what happened. Execute calls the virtual
 * ProcessarRespostaComando, turns whatever it throws into a critical log entry, drops the
 * handler's completion token and then raises its own stop flag; AoTerminarThread comes afterwards,
 * empties the request's texts and marks the handler finished. The base dispatch knows one
 * function, a settings change, which it allows by broker user and reads through the typed JSON
 * helpers at the top. The last log line is shared between threads and kept under fTravaLog.
 */
#include "componentes/Utils/uProcessarSolicitacoes.h"

#include <algorithm>
#include <cmath>
#include <cxxabi.h>
#include <typeinfo>
#include <fmt/printf.h>

#include "componentes/Utils/uConexaoStomp.h"
#include "componentes/Utils/uConfiguracoesGerais.h"
#include "plataforma/base/excecoes.h"
#include "plataforma/base/texto.h"

namespace {

using Json = nlohmann::ordered_json;

const char* TextoBool(bool b) { return b ? "True" : "False"; }

// Typed reads of one member: nothing when it is missing, EInvalidCast when it holds another
// kind (null included).
const Json* Membro(const Json& obj, const char* nome) {
  // The pointer returned looks into obj and is good only while obj lives and stays unchanged.
  auto it = obj.find(nome);
  if (it == obj.end()) return nullptr;
  return &*it;
}
[[noreturn]] void ErroTipo() { throw EInvalidCast("Invalid class typecast"); }

// Accepts fractions and drops them toward zero: 61616.9 gives 61616, -3.9 gives -3. The range is
// tested on the double, before the cast, because converting an out-of-range double to int32_t is
// undefined behaviour.
std::optional<int32_t> LerInteiro(const Json& obj, const char* nome) {
  const Json* v = Membro(obj, nome);
  if (!v) return std::nullopt;
  if (!v->is_number()) ErroTipo();
  const double d = std::trunc(v->get<double>());
  if (d < INT32_MIN || d > INT32_MAX) throw Exception("Range check error");
  return static_cast<int32_t>(d);
}
std::optional<TLogLevel> LerNivel(const Json& obj, const char* nome) {
  auto n = LerInteiro(obj, nome);
  if (!n) return std::nullopt;
  // The test relies on stWarning and stDebug being the lowest and highest levels accepted here; a
  // level added outside that span would be refused.
  if (*n < stWarning || *n > stDebug) throw Exception("Range check error");
  return static_cast<TLogLevel>(*n);
}
std::optional<std::string> LerTexto(const Json& obj, const char* nome) {
  const Json* v = Membro(obj, nome);
  if (!v) return std::nullopt;
  if (!v->is_string()) ErroTipo();
  return v->get<std::string>();
}
std::optional<bool> LerBooleano(const Json& obj, const char* nome) {
  const Json* v = Membro(obj, nome);
  if (!v) return std::nullopt;
  if (!v->is_boolean()) ErroTipo();
  return v->get<bool>();
}

// Gives the bare class name for log lines: "a::TMeu" becomes "TMeu". If demangling fails, the raw
// type name is used instead.
std::string NomeClasse(const std::type_info& t) {
  int estado = 0;
  char* nome = abi::__cxa_demangle(t.name(), nullptr, nullptr, &estado);
  std::string r = estado == 0 && nome ? nome : t.name();
  // The demangler allocates its result with malloc, so it is released with free, which accepts the
  // null of a failed call.
  std::free(nome);
  if (auto p = r.rfind("::"); p != std::string::npos) r = r.substr(p + 2);
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TProcessarSolicitacoes

TProcessarSolicitacoes::TProcessarSolicitacoes(const TParametrosProcessarSolicitacoes& p)
    : fFuncaoAssociar(p.Registro.Associar),
      fFuncaoDesassociar(p.Registro.Desassociar),
      fFuncaoInformar(p.Registro.Informar),
      fIdentificador(p.Identificador),
      fSender(p.Sender),
      fTopicoOrigem(p.TopicoResposta),
      fMensagem(p.Mensagem),
      fFuncao(p.Funcao),
      fUsuarioBroker(p.UsuarioBroker),
      fIdBroker(p.IdBroker),
      fIdentificadorEnvio(p.IdentificadorEnvio),
      fDataHoraCriacao(plataforma::Agora()),
      fCriacao(std::chrono::steady_clock::now()),
      fLog(p.Log),
      fRegistro(p.Registro),
      fUsuariosConfiguracao(p.UsuariosConfiguracao),
      fCanal(p.Canal),
      fConclusao(p.Conclusao) {}

TProcessarSolicitacoes::~TProcessarSolicitacoes() = default;

bool TProcessarSolicitacoes::FuncaoAtual(std::string_view nome) const {
  return plataforma::IgualSemCaixa(fFuncao, nome);
}

// The text is formatted at every log level, since InformarLog keeps it for getUltimoLog even when
// debug lines are not written.
template <typename... A>
void TProcessarSolicitacoes::InformarLogFmt(std::string_view formato, const A&... args) {
  InformarLog(fmt::sprintf(formato, args...));
}

void TProcessarSolicitacoes::InformarLog(const std::string& texto) {
  {
    std::lock_guard g(fTravaLog);
    fUltimoLog = plataforma::FormatarDataHora("hh:nn:ss", plataforma::Agora()) + " - " + texto;
  }
  // Outside the lock, so a slow logger does not hold up a thread that is reading the last line.
  if (NivelRegistrado(fLog, stDebug)) fLog->Adicionar(texto, true, {}, stDebug);
}

// Copies the last line under the lock and formats after releasing it. The whole body goes into the
// result, hence the masking of passwords.
std::string TProcessarSolicitacoes::getUltimoLog() const {
  std::string ultimo;
  {
    std::lock_guard g(fTravaLog);
    ultimo = fUltimoLog;
  }
  return fmt::sprintf("TopicoOrigem[%s] Funcao[%s] UltimoLog[%s] - Texto [%s]", fTopicoOrigem, fFuncao, ultimo,
                      MascararSenhas(fMensagem));
}

void TProcessarSolicitacoes::Execute() {
  InformarLogFmt("[%s] IN ProcessarRespostaComando [Terminate=%s]", fIdentificador, TextoBool(Interrompido()));
  // What the handler sends while it works on a durably delivered message is persistent and
  // holds the message's acknowledgement until the broker has it.
  TEscopoEnvio escopo(fConclusao, fConclusao != nullptr);
  try {
    // The inner try exists so that the "POS TERMINATE" line is logged on failure too; it rethrows
    // the same exception for the outer handlers to report.
    try {
      ProcessarRespostaComando();
    } catch (...) {
      InformarLogFmt("[%s] POS TERMINATE ProcessarRespostaComando [Terminate=%s]", fIdentificador,
                     TextoBool(Interrompido()));
      throw;
    }
    InformarLogFmt("[%s] POS TERMINATE ProcessarRespostaComando [Terminate=%s]", fIdentificador,
                   TextoBool(Interrompido()));
  } catch (const std::exception& e) {
    if (fLog)
      fLog->AdicionarErroCritico(
          &e,
          fmt::sprintf("[%s] [%s.Execute]Processando Função[%s] Sender[%s] TopicoOrigem[%s]", fIdentificador,
                       NomeClasse(typeid(*this)), fFuncao, fSender, fTopicoOrigem),
          true);
  } catch (...) {
    if (fLog)
      fLog->AdicionarErroCritico(
          nullptr,
          fmt::sprintf("[%s] [%s.Execute]Processando Função[%s] Sender[%s] TopicoOrigem[%s]", fIdentificador,
                       NomeClasse(typeid(*this)), fFuncao, fSender, fTopicoOrigem),
          true);
  }
  // The handler's part of the message is done; copies handed on keep it open.
  fConclusao.reset();
  InformarLogFmt("* * * * * AVISO[%s]: Antes Terminate", fIdentificador);
  // Raised after every run, so from here on Interrompido() is true even for a handler nobody asked
  // to stop.
  fParar.request_stop();
  InformarLogFmt("* * * * * AVISO[%s]: Pós Terminate", fIdentificador);
}

void TProcessarSolicitacoes::AoTerminarThread() {
  try {
    InformarLogFmt("[%s] Finalizando Thread [Terminate=%s]", fIdentificador, TextoBool(Interrompido()));
    fSender.clear();
    fTopicoOrigem.clear();
    fMensagem.clear();
    fFuncao.clear();
  } catch (const std::exception& e) {
    if (fLog) fLog->AdicionarErroCritico(&e, fmt::sprintf("[%s] AoTerminar", fIdentificador), true);
  }
  // Set after the clearing and outside the try, so an exception caught above still leaves the
  // handler marked finished.
  fTerminado = true;
  InformarLogFmt("[%s] Finalizado Thread [Terminate=%s]", fIdentificador, TextoBool(Interrompido()));
}

void TProcessarSolicitacoes::ProcessarRespostaComando() {
  if (FuncaoAtual("InformarConfiguracoesGerais")) {
    const bool permitido = std::find(fUsuariosConfiguracao.begin(), fUsuariosConfiguracao.end(), fUsuarioBroker) !=
                           fUsuariosConfiguracao.end();
    // An empty user is refused even if the configured list holds an empty entry. With the list
    // {"supervisao"}, "outro" and "" are both turned away.
    if (!permitido || fUsuarioBroker.empty()) {
      if (fLog)
        fLog->AdicionarFmt("[%s] Função [%s] vinda de [%s] recusada: usuário do ActiveMQ [%s] não autorizado", false,
                           stError, fIdentificador, fFuncao, fSender, fUsuarioBroker);
      return;
    }
    InformarConfiguracoesGerais();
    return;
  }
  if (fLog)
    fLog->AdicionarFmt("[%s] WARNING Função [%s] vinda de [%s] no Tópico [%s] não foi identificada! Mensagem [%s]",
                       false, stError, fIdentificador, fFuncao, fSender, fTopicoOrigem, MascararSenhas(fMensagem));
}

void TProcessarSolicitacoes::InformarConfiguracoesGerais() {
  const Json corpo = CorpoJSon();
  // Everything is read before anything changes: a bad member changes nothing, and a member
  // that is not there keeps its value.
  TAlteracaoConfigGeral a;
  // Each read may throw, and Execute logs it. For {"HostAMQ": "x", "PortaAMQ": "61616"} the host
  // is read, the quoted port raises EInvalidCast, and the local record is discarded before
  // AlterarConfiguracoes is reached.
  a.LogGeral = LerNivel(corpo, "Log");
  a.HostAMQ = LerTexto(corpo, "HostAMQ");
  a.PortaAMQ = LerInteiro(corpo, "PortaAMQ");
  a.LogAMQ = LerNivel(corpo, "LogAMQ");
  a.Replicado = LerBooleano(corpo, "Replicado");
  // Set whatever the body held: {} also reaches AlterarConfiguracoes, with every optional empty.
  a.HouveAlteracao = true;
  ConfigGeral().AlterarConfiguracoes(a);
}

std::optional<nlohmann::ordered_json> TProcessarSolicitacoes::JSonToObject() const {
  // The false argument makes the parser return a discarded value instead of throwing. The text
  // null is valid JSON, so it passes this test and fails the object test below.
  Json j = Json::parse(fMensagem, nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  if (!j.is_object()) ErroTipo();
  return j;
}

nlohmann::ordered_json TProcessarSolicitacoes::CorpoJSon() const {
  Json j = Json::parse(fMensagem, nullptr, false);
  // The error tells an empty body from a malformed one but does not quote the body, which may
  // carry passwords and would otherwise reach the log unmasked.
  if (j.is_discarded())
    throw EConvertError(fMensagem.empty() ? std::string("Corpo da mensagem vazio: esperado um objeto JSON")
                                          : std::string("Corpo da mensagem não é JSON válido"));
  if (!j.is_object()) throw EInvalidCast("Invalid class typecast: o corpo da mensagem não é um objeto JSON");
  return j;
}
