/*
 * Queues requests to send a macro tree to a terminal and works them off on a worker, one
 * transaction per request. Callers only append to fFila under TravaFila() and wake the worker;
 * Processar swaps the whole queue out, so the lock is free while the database is in use.
 * Identification fills fIdentificacao and yields a TEnvio or nothing; EnviarMacro then reads the
 * tree, has TProcessarMacros build the records and sends a transfer command followed by a closing
 * one. The pooled connection and its statements are kept between passes. A lost connection puts
 * unfinished requests back in the queue.
 */
#include "servidores/dbclient/host/uProcessarEnvioMacros.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>

#include "componentes/norvale/NorvaleLogger.h"
#include "plataforma/base/cp1252.h"
#include "plataforma/base/texto.h"
#include "plataforma/bd/reconexao.h"
#include "servidores/dbclient/comandos/uOpcoesComandos.h"
#include "servidores/dbclient/host/unDMPrincipal.h"

namespace dbclient {

using namespace plataforma::bd;
using TipoGeoReferenciamento_Intf::TComandoDispositivo;

// The macro sending's own statements, under the names its routines know them by.
namespace sql {
// Items of the first macro (neither deleted nor altered) of that version and CRC, with the type
// of the table field each one fills.
inline constexpr const char* Macros2_Enviar_Arvore =
    "SELECT MA.POSICAO, MA.TIPO, MA.DESCRICAO, MA.DESCRICAO_ATIVIDADE, TT.DESCRICAO AS TIPO_DADO, MA.MASCARA, "
    "MA.VALOR_DEFAULT, MA.TAMANHO_MINIMO, MA.VALOR, MA.STATUS FROM MACROS_ARVORE MA "
    "LEFT JOIN TAB_VERT_CAMPOS TC ON TC.CODIGO = MA.CAMPO_TABELA "
    "LEFT JOIN TAB_VERT_CAMPOS_TIPOS TT ON TT.CODIGO = TC.CODIGO_CAMPO_TIPO "
    "WHERE MA.APAGADO = 'F' AND MA.CODIGO_MACRO = (SELECT FIRST 1 M.CODIGO FROM MACROS M WHERE M.VERSAO = :VERSAO "
    "AND M.CRC = :CRC AND M.APAGADO = 'F' AND COALESCE(M.ALTERADO, 'F') <> 'T' ORDER BY M.CODIGO) "
    "ORDER BY MA.POSICAO";
// The equipment flags of a sector status.
inline constexpr const char* Macros2_Enviar_Arvore_Status =
    "SELECT FT.POSICAO_VETOR FROM OPERACOES_STATUS_SETORES OS "
    "JOIN FLAGS_STATUS FS ON FS.CODIGO_STATUS = OS.CODIGO AND FS.APAGADO = 'F' "
    "JOIN FLAGS_TECNOLOGIA FT ON FT.CODIGO = FS.CODIGO_FLAG AND FT.APAGADO = 'F' AND FT.FLAG_EQUIPAMENTO = 'T' "
    "WHERE OS.CODIGO = :CODIGO_STATUS ORDER BY FT.POSICAO_VETOR";
// Items with visibility targets that exist in the same macro, and those that save, restore or
// complement visibility without targets.
inline constexpr const char* Macros2_Enviar_Visibilidade =
    "SELECT MA.POSICAO, MA.NOVA_VISIBILIDADE, MA.SALVAR_VISIBILIDADE_ATUAL, MA.RESTAURAR_VISIBILIDADE_ANTERIOR "
    "FROM MACROS_ARVORE MA WHERE MA.APAGADO = 'F' AND MA.CODIGO_MACRO = (SELECT FIRST 1 M.CODIGO FROM MACROS M "
    "WHERE M.VERSAO = :VERSAO AND M.CRC = :CRC AND M.APAGADO = 'F' AND COALESCE(M.ALTERADO, 'F') <> 'T' "
    "ORDER BY M.CODIGO) AND (EXISTS (SELECT 1 FROM MACROS_VISIBILIDADE MV JOIN MACROS_ARVORE A ON "
    "A.CODIGO_MACRO = MA.CODIGO_MACRO AND A.POSICAO = MV.POSICAO_MACRO_ARVOREVISIVEL AND A.APAGADO = 'F' "
    "WHERE MV.CODIGO_MACRO_ARVORE = MA.CODIGO) OR MA.SALVAR_VISIBILIDADE_ATUAL = 'T' OR "
    "MA.RESTAURAR_VISIBILIDADE_ANTERIOR = 'T' OR MA.VISIBILIDADE_COMPLEMENTAR = 'T') ORDER BY MA.POSICAO";
// One row per item and target: an item at position 3 that acts on 5 and 7 gives (3, 5) and (3, 7).
// DISTINCT drops repeated rows, and the EXISTS leaves out a target position that has no undeleted
// item in the same macro.
inline constexpr const char* Macros2_Enviar_VisibilidadeRegras =
    "SELECT DISTINCT MA.POSICAO, MV.POSICAO_MACRO_ARVOREVISIVEL, MV.INVISIVEL FROM MACROS_ARVORE MA "
    "JOIN MACROS_VISIBILIDADE MV ON MV.CODIGO_MACRO_ARVORE = MA.CODIGO "
    "WHERE MA.APAGADO = 'F' AND MA.CODIGO_MACRO = (SELECT FIRST 1 M.CODIGO FROM MACROS M WHERE M.VERSAO = :VERSAO "
    "AND M.CRC = :CRC AND M.APAGADO = 'F' AND COALESCE(M.ALTERADO, 'F') <> 'T' ORDER BY M.CODIGO) "
    "AND EXISTS (SELECT 1 FROM MACROS_ARVORE A WHERE A.CODIGO_MACRO = MA.CODIGO_MACRO AND "
    "A.POSICAO = MV.POSICAO_MACRO_ARVOREVISIVEL AND A.APAGADO = 'F') ORDER BY 1, 2";
// The transfer command of the device type with that identifier.
inline constexpr const char* Macros2_Enviar_Comando =
    "SELECT FIRST 1 DC.CODIGO, DC.DESCRICAO, DC.IDENTIFICADOR, DC.TIMEOUT_RECONEXAO FROM DISPOSITIVOS_COMANDOS DC "
    "JOIN TIPOS_DISPOSITIVOS TD ON TD.CODIGO = DC.CODIGOTIPODISPOSITIVO AND TD.APAGADO = 'F' "
    "WHERE TD.IDENTIFICADOR = :CODIGOTIPODISPOSITIVO AND DC.IDENTIFICADOR = '296' AND DC.RESPOSTACOMANDO = 'EMC' "
    "AND DC.APAGADO = 'F' ORDER BY DC.CODIGO";
// The closing command of the device type with that code.
inline constexpr const char* Macros_Envio_ComandoFim =
    "SELECT FIRST 1 DC.CODIGO, DC.DESCRICAO, DC.IDENTIFICADOR, DC.TIMEOUT_RECONEXAO FROM DISPOSITIVOS_COMANDOS DC "
    "WHERE DC.CODIGOTIPODISPOSITIVO = :CODIGOTIPODISPOSITIVO AND DC.IDENTIFICADOR = '285' AND DC.APAGADO = 'F' "
    "ORDER BY DC.CODIGO";
// The active parameters of a command, in order.
inline constexpr const char* Macros_Envio_ComandoParametros =
    "SELECT P.ESCALA, P.ARREDONDAMENTO, P.TAMANHOBYTES, P.TIPO_CAMPO, P.VALORFIXO FROM DISPOSITIVOS_COMANDOS_PARAM P "
    "WHERE P.CODIGODISPOSITIVOCOMANDO = :CODIGO AND P.APAGADO = 'F' AND COALESCE(P.INATIVO, 'F') <> 'T' "
    "ORDER BY P.POSICAO";
// Finds the terminal by its serial number, with the version and CRC the database holds for it. The
// serial number is not among the columns, so the caller has to keep the one it asked with.
inline constexpr const char* Macros2_Enviar_IdentificaVeiculoKBD =
    "SELECT CODIGOVEICULO, CODIGO_DISPOSITIVO, IDENTIFICADOR_DISPOSITIVO, IDENTIFICADOR_TECNOLOGIA, CODIGO_OPERACAO, "
    "VERSAO_ARVORE, CRC FROM IDENTIFICAR_DISPOSITIVO_MACRO(:NUMERO_SERIE)";
// The LEFT JOIN keeps the vehicle's row when the macro code names no undeleted macro;
// VERSAO_MACRO_ATUAL and CRC_MACRO_ATUAL are then null. That lets the caller tell an unknown
// vehicle (no row) from an unknown macro (a row with nulls).
inline constexpr const char* Macros2_Enviar_IdentificaVeiculoDBC =
    "SELECT I.CODIGOVEICULO, I.CODIGO_DISPOSITIVO, I.IDENTIFICADOR_DISPOSITIVO, I.IDENTIFICADOR_TECNOLOGIA, "
    "I.CODIGO_OPERACAO, I.VERSAO_ARVORE, I.CRC, I.NUMERO_SERIE, M.VERSAO AS VERSAO_MACRO_ATUAL, "
    "M.CRC AS CRC_MACRO_ATUAL FROM IDENTIFICAR_MACRO_DISPOSITIVO(:CODIGOVEICULO) I "
    "LEFT JOIN MACROS M ON M.CODIGO = :CODIGOMACRO AND M.APAGADO = 'F'";
}  // namespace sql

// ------------------------------------------------------------------------------------------------
// Worker

namespace {
// A null field becomes empty text, so null and empty look the same to whoever uses the result.
std::string Texto(const TComando& q, const char* campo) {
  auto f = q.Campo(campo);
  return f.IsNull() ? std::string() : f.AsString();
}
// Keeps null apart from 0, which matters where a missing version, CRC or status means something
// other than the number zero.
std::optional<int32_t> Opcional(const TComando& q, const char* campo) {
  auto f = q.Campo(campo);
  return f.IsNull() ? std::nullopt : std::optional<int32_t>(f.AsInteger());
}
// For log lines and the like: a missing value shows as nothing between the brackets instead of as
// 0.
std::string TextoOpcional(const std::optional<int32_t>& v) { return v ? std::to_string(*v) : std::string(); }

// The stored additional information travels as Windows-1252 text; the five bytes that
// Windows-1252 leaves undefined cannot be kept by the command table and would stop one of the
// two commands alone.
void VerificarGravavel(const std::string& bytes, const char* comando) {
  // The loop variable is unsigned on purpose: where plain char is signed, byte 0x81 would read as
  // -127 and match none of these values.
  for (unsigned char c : bytes)
    if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)
      throw EMacroInvalida(fmt::format("Comando {}: o byte {:02X} não pode ser gravado na pendência", comando, c));
}
}  // namespace

// Iniciar is called in the body, when the queue, the connection holder and the statement pointers
// that Processar uses have already been constructed.
TProcessarEnvioMacros::TProcessarEnvioMacros(TdmPrincipal& dm) : TProcessar(dm, true), fLog(dm.logEnvioMacro()) {
  Iniciar();
}

// Parar has to come here and not be left to the base class: by the time a base destructor runs,
// the queue, the statements and this class's Processar are already gone.
TProcessarEnvioMacros::~TProcessarEnvioMacros() { Parar(); }

// The one way in for single requests, called by both public notifications. It runs on the caller's
// side and touches no database.
void TProcessarEnvioMacros::Adicionar(TSolicitacaoEnvioMacro s) {
  {
    std::lock_guard g(TravaFila());
    // The description is taken before the move two lines down, which leaves `s` without its
    // contents.
    fLog.Adicionar("thr.InformarEnvioMacro " + DescreverSolicitacao(s), false, {}, stDebug);
    fFila.push_back(std::move(s));
  }
  // Called after the lock is released, so that a worker woken by it does not run straight into a
  // mutex still held here.
  Acordar();
}

// Only queues the report; whether the terminal needs a tree is decided later by
// IdentificarSolicitacaoKBD. The private overload taking a TEnvio is the one that sends.
void TProcessarEnvioMacros::EnviarMacro(const std::string& origem, const std::string& dispositivo, int32_t crc,
                                        const std::string& versao) {
  TTipoSolicitacaoEnvioMacro s;
  s.NumeroSerie = dispositivo;
  s.Versao = versao;
  s.Origem = origem;
  s.CRC = crc;
  Adicionar(std::move(s));
}

void TProcessarEnvioMacros::InformarEnvioMacro(const std::string& origem, int32_t veiculo, int32_t macro) {
  if (macro <= 0) return;
  TTipoSolicitacaoEnvioMacroClient s;
  s.Origem = origem;
  s.CodigoVeiculo = veiculo;
  s.CodigoMacro = macro;
  Adicionar(std::move(s));
}

// Order within the list is kept. With three requests of which the second is a vehicle change with
// macro code 0, the first and third are queued. The worker is woken even if nothing was added;
// Processar then finds an empty queue and returns.
void TProcessarEnvioMacros::InformarEnvioMacros(std::vector<TSolicitacaoEnvioMacro> lista) {
  {
    std::lock_guard g(TravaFila());
    for (auto& s : lista) {
      // Repeats the check of InformarEnvioMacro, since this path does not pass through it.
      // Terminal reports carry no macro code, so get_if gives null for them and they are always
      // queued.
      if (auto* c = std::get_if<TTipoSolicitacaoEnvioMacroClient>(&s); c && c->CodigoMacro <= 0) continue;
      fLog.Adicionar("thr.InformarEnvioMacro " + DescreverSolicitacao(s), false, {}, stDebug);
      fFila.push_back(std::move(s));
    }
  }
  Acordar();
}

// Counts only what no pass has taken yet. Requests Processar has swapped out are not included, so
// 0 can be returned while a batch is still being worked on.
size_t TProcessarEnvioMacros::Pendentes() {
  std::lock_guard g(TravaFila());
  return fFila.size();
}

// Takes a connection and creates all statements on its transaction, or leaves nothing behind and
// returns false. Processar relies on this all-or-nothing result: it tests only fConexao and then
// uses the statements without checking them.
bool TProcessarEnvioMacros::InicializarDataSets() {
  std::string nome = "GPS";
  try {
    auto* pool = DM().Pool();
    if (!pool) throw EBancoDados("Nenhum banco de dados foi configurado");
    // May wait for a free connection up to the pool's Espera (5 seconds unless configured
    // otherwise) and raises EBancoDados when none comes; the catch below turns that into false.
    fConexao = pool->Obter();
    auto& t = fConexao.Transacao();
    struct {
      std::unique_ptr<TComando>& q;
      const char* nome;
      const char* sql;
    } const lista[] = {
        {qryArvore, "Macros2.Enviar_Arvore", sql::Macros2_Enviar_Arvore},
        {qryArvoreStatus, "Macros2.Enviar_Arvore_Status", sql::Macros2_Enviar_Arvore_Status},
        {qryComando, "Macros2.Enviar_Comando", sql::Macros2_Enviar_Comando},
        {qryComandoParametros, "Macros.Envio.ComandoParametros", sql::Macros_Envio_ComandoParametros},
        {qryIdentificaKBD, "Macros2.Enviar_IdentificaVeiculoKBD", sql::Macros2_Enviar_IdentificaVeiculoKBD},
        {qryIdentificaDBC, "Macros2.Enviar_IdentificaVeiculoDBC", sql::Macros2_Enviar_IdentificaVeiculoDBC},
        {qryVisibilidade, "Macros2.Enviar_Visibilidade", sql::Macros2_Enviar_Visibilidade},
        {qryVisibilidadeRegras, "Macros2.Enviar_VisibilidadeRegras", sql::Macros2_Enviar_VisibilidadeRegras},
        {qryComandoFim, "Macros.Envio.ComandoFim", sql::Macros_Envio_ComandoFim},
    };
    for (const auto& d : lista) {
      // Set before the statement is created, so the log names the one that failed. A failure
      // logged under the initial "GPS" came from the pool or the connection, before any statement
      // was tried.
      nome = d.nome;
      d.q = std::make_unique<TComando>(t, d.sql);
    }
    return true;
  } catch (const std::exception& e) {
    fLog.AdicionarErroCritico(&e, "TProcessarEnvioMacros.InicializarDataSets(" + nome + ")", false);
    // Some statements may already exist here. Giving the connection back makes fConexao test
    // false, so the next pass starts over instead of running with a partial set.
    Desfazer();
    return false;
  }
}

// Also works on a partly filled set, since resetting an empty pointer does nothing. A new
// statement member must be added to this list as well as to the one in InicializarDataSets, or it
// would outlive its connection.
void TProcessarEnvioMacros::Desfazer() {
  // The statements go before the connection they were prepared on.
  for (auto* q : {&qryArvore, &qryArvoreStatus, &qryComando, &qryComandoParametros, &qryIdentificaKBD,
                  &qryIdentificaDBC, &qryVisibilidade, &qryVisibilidadeRegras, &qryComandoFim})
    q->reset();
  fConexao.Devolver();
}

// One pass over everything queued at its start. Requests that arrive meanwhile wait for the next
// pass.
void TProcessarEnvioMacros::Processar() {
  // Comes before the queue is taken: if the database cannot be reached, the requests stay in fFila
  // untouched.
  if (!fConexao && !InicializarDataSets()) return;
  std::vector<TSolicitacaoEnvioMacro> lista;
  {
    std::lock_guard g(TravaFila());
    // The swap empties the shared queue in constant time, so callers are blocked only for this
    // moment and not while the requests are processed.
    lista.swap(fFila);
  }
  if (lista.empty()) return;
  for (size_t i = 0; i < lista.size(); ++i) {
    fLog.InicioProcedimento(fmt::format("Processando Logs {} de {}", i + 1, lista.size()), false, true, stDebug);
    try {
      fConexao.Transacao();  // started when none is open
      std::optional<TEnvio> envio;
      if (const auto* r = std::get_if<TTipoSolicitacaoEnvioMacro>(&lista[i]))
        envio = IdentificarSolicitacaoKBD(*r);
      else
        envio = IdentificarSolicitacaoGIS(std::get<TTipoSolicitacaoEnvioMacroClient>(lista[i]));
      // No value means the request is finished without sending: unknown terminal or vehicle,
      // unknown macro, or a terminal that needs nothing.
      if (envio) {
        fLog.Adicionar("Enviar Macro solicitação origem: " + envio->Origem, false, {}, stDebug);
        EnviarMacro(*envio);
      }
      // Reached also when nothing was sent, and when EnviarMacro logged a failure and returned
      // normally. It closes this request's transaction so the next one begins its own.
      fConexao.Commit();
      fLog.TerminoProcedimento(false, stDebug);
    } catch (const std::exception& e) {
      fLog.AdicionarErroCritico(&e, "TProcessarEnvioMacros.Processar", false);
      fLog.TerminoProcedimento(false, stDebug);
      // The requests not handled yet wait for the next pass, ahead of newer ones. The failing
      // one waits too when the database went away; otherwise it is dropped (logged above), so
      // that one bad request cannot hold the others for ever.
      const bool conexao = ErroDeConexao(e);
      // With five requests and a failure at index 2, a lost connection gives 2 and puts back
      // requests 2, 3 and 4; another error gives 3 and puts back only 3 and 4.
      const size_t resto = conexao ? i : i + 1;
      {
        std::lock_guard g(TravaFila());
        // Inserting at the front keeps the original order ahead of requests queued during this
        // pass. The failing request is still intact, because it was only read by reference. If the
        // last one failed on its own account, the range is empty.
        fFila.insert(fFila.begin(), std::make_move_iterator(lista.begin() + static_cast<std::ptrdiff_t>(resto)),
                     std::make_move_iterator(lista.end()));
      }
      if (conexao) {
        fConexao.Perdida(e);
        // The statements belong to the lost connection, so they are cleared too and
        // InicializarDataSets builds them again on the new one.
        Desfazer();
        return;  // the next pass (within 500 ms) takes a new connection
      }
      try {
        // Ends the failed request's transaction but keeps the connection and its statements for
        // the next pass.
        fConexao.Transacao().Rollback();
      } catch (const std::exception&) {
        Desfazer();  // a connection that cannot even roll back is not kept
      }
      // Rethrows the request's own error: a rollback failure has already been handled and left
      // behind in the inner catch.
      throw;  // the pass ends; the worker starts the next one at once
    }
  }
}

// Reads the current row, so the caller must have had a successful Proximo() and must not have
// called Fechar() yet. Pass comSerie only for a statement that selects NUMERO_SERIE, which the
// terminal report's statement does not.
TProcessarEnvioMacros::TIdentificacao TProcessarEnvioMacros::LerIdentificacao(TComando& q, bool comSerie) {
  TIdentificacao r;
  r.CodigoVeiculo = q.Campo("CODIGOVEICULO").AsInteger();
  r.CodigoDispositivo = q.Campo("CODIGO_DISPOSITIVO").AsInteger();
  r.CodigoOperacao = q.Campo("CODIGO_OPERACAO").AsInteger();
  r.IdentificadorDispositivo = Texto(q, "IDENTIFICADOR_DISPOSITIVO");
  r.IdentificadorTecnologia = Texto(q, "IDENTIFICADOR_TECNOLOGIA");
  // Version and CRC stay optional, because IdentificarSolicitacaoKBD treats a null as nothing to
  // compare with.
  r.VersaoArvore = Opcional(q, "VERSAO_ARVORE");
  r.CRC = Opcional(q, "CRC");
  if (comSerie) r.NumeroSerie = Texto(q, "NUMERO_SERIE");
  return r;
}

// Compares what the terminal says it holds with what the database holds for it, and yields a
// sending only when they differ.
std::optional<TProcessarEnvioMacros::TEnvio> TProcessarEnvioMacros::IdentificarSolicitacaoKBD(
    const TTipoSolicitacaoEnvioMacro& r) {
  const std::string secao =
      fmt::format("IdentificarSolicitacaoKBD [{}] - Macro Versão[{}] CRC[{}]", r.NumeroSerie, r.Versao, r.CRC);
  fLog.InicioProcedimento(secao, false, true, stDebug);
  // Clears the previous request's terminal first, so that a failed identification cannot leave
  // EnviarMacro working with another vehicle's codes.
  fIdentificacao.reset();
  qryIdentificaKBD->SetString("NUMERO_SERIE", r.NumeroSerie);
  qryIdentificaKBD->Executar();
  if (!qryIdentificaKBD->Proximo()) {
    fLog.Adicionar(secao + " -> Veículo não identificado", false, {}, stError);
    fLog.TerminoProcedimento(false, stDebug);
    return std::nullopt;
  }
  fIdentificacao = LerIdentificacao(*qryIdentificaKBD, false);
  fIdentificacao->NumeroSerie = r.NumeroSerie;
  qryIdentificaKBD->Fechar();
  const auto& id = *fIdentificacao;
  // If the database has 13 and CRC 700, a report of "13" and 700 sends nothing, while "12" or
  // another CRC does. The version is compared as text. A null version or CRC in the database also
  // counts as ok, which is what allows both to be dereferenced in the return below.
  const bool ok = !id.VersaoArvore || !id.CRC || (std::to_string(*id.VersaoArvore) == r.Versao && *id.CRC == r.CRC);
  fLog.Adicionar(fmt::format("MacroOk Recebida([{}] CRC[{}]) = BD([{}] CRC[{}]) = [{}]", r.Versao, r.CRC,
                             TextoOpcional(id.VersaoArvore), id.CRC.value_or(0), ok ? "T" : "F"),
                 false, {}, stDebug);
  fLog.TerminoProcedimento(false, stDebug);
  if (ok) return std::nullopt;
  // The version and CRC sent are the database's, not the reported ones.
  return TEnvio{r.NumeroSerie, std::to_string(*id.VersaoArvore), r.Origem, *id.CRC};
}

// Makes no comparison with what the terminal holds; the tree's version and CRC come from the macro
// named in the request, and the serial number from the database.
std::optional<TProcessarEnvioMacros::TEnvio> TProcessarEnvioMacros::IdentificarSolicitacaoGIS(
    const TTipoSolicitacaoEnvioMacroClient& r) {
  fLog.InicioProcedimento(
      fmt::format("IdentificarSolicitacaoGIS Veículo [{}] - Código Macro [{}]", r.CodigoVeiculo, r.CodigoMacro), false,
      true, stDebug);
  fIdentificacao.reset();
  qryIdentificaDBC->SetInteger("CODIGOVEICULO", r.CodigoVeiculo);
  qryIdentificaDBC->SetInteger("CODIGOMACRO", r.CodigoMacro);
  qryIdentificaDBC->Executar();
  if (!qryIdentificaDBC->Proximo()) {
    fLog.Adicionar(fmt::format("IdentificarSolicitacaoDBC Veículo[{}] - Macro Versão[{}] -> Veículo não identificado",
                               r.CodigoVeiculo, r.CodigoMacro),
                   false, {}, stError);
    fLog.TerminoProcedimento(false, stDebug);
    return std::nullopt;
  }
  fIdentificacao = LerIdentificacao(*qryIdentificaDBC, true);
  // These two columns exist only in this statement, so they are read here and not in
  // LerIdentificacao, and before Fechar() ends the row.
  const auto versao = Opcional(*qryIdentificaDBC, "VERSAO_MACRO_ATUAL");
  const auto crc = Opcional(*qryIdentificaDBC, "CRC_MACRO_ATUAL");
  qryIdentificaDBC->Fechar();
  const auto& id = *fIdentificacao;
  fLog.Adicionar(
      fmt::format("Dispositivo Encontrado D[{}] VM[{}] CM[{}] = VMa[{}] CMa[{}]", id.NumeroSerie,
                  TextoOpcional(id.VersaoArvore), id.CRC.value_or(0), TextoOpcional(versao), crc.value_or(0)),
      false, {}, stDebug);
  fLog.TerminoProcedimento(false, stDebug);
  if (!versao || !crc) {
    // A macro code that names no macro (deleted or unknown): nothing to send.
    fLog.Adicionar(fmt::format("IdentificarSolicitacaoGIS Veículo[{}] - Macro [{}] não encontrada", r.CodigoVeiculo,
                               r.CodigoMacro),
                   false, {}, stError);
    return std::nullopt;
  }
  return TEnvio{id.NumeroSerie, std::to_string(*versao), r.Origem, *crc};
}

// The caller sets the parameters of `q` beforehand. The result is empty when no command row
// matches; a command without active parameters still gives a model, with an empty list.
std::optional<TModeloComandoMacro> TProcessarEnvioMacros::LerModelo(TComando& q) {
  q.Executar();
  if (!q.Proximo()) return std::nullopt;
  TModeloComandoMacro m;
  // Kept in a local because `q` is closed before the code is used to look up the parameters.
  const int32_t codigo = q.Campo("CODIGO").AsInteger();
  m.Descricao = Texto(q, "DESCRICAO");
  m.Identificador = Texto(q, "IDENTIFICADOR");
  m.TimeOut = Texto(q, "TIMEOUT_RECONEXAO");
  q.Fechar();
  qryComandoParametros->SetInteger("CODIGO", codigo);
  qryComandoParametros->Executar();
  while (qryComandoParametros->Proximo()) {
    auto& p = qryComandoParametros;
    // A null TAMANHOBYTES becomes empty text instead of "0", so an unset size stays
    // distinguishable from a size of zero.
    m.Parametros.push_back(
        {Texto(*p, "ESCALA"), Texto(*p, "ARREDONDAMENTO"),
         p->Campo("TAMANHOBYTES").IsNull() ? std::string() : std::to_string(p->Campo("TAMANHOBYTES").AsInteger()),
         Texto(*p, "TIPO_CAMPO"), Texto(*p, "VALORFIXO")});
  }
  return m;
}

// Needs fIdentificacao from the identification just done. Only a connection error leaves this
// method; any other is logged here, so Processar commits and the request is not tried again.
void TProcessarEnvioMacros::EnviarMacro(const TEnvio& envio) {
  fLog.InicioProcedimento(
      fmt::format("Macro Versão[{}] CRC[{}] => Dispositivo[{}]", envio.Versao, envio.CRC, envio.NumeroSerie), false,
      true, stDebug);
  try {
    if (!fIdentificacao) throw Exception("Dispositivo não identificado");
    const auto& id = *fIdentificacao;
    int32_t versao = 0;
    const std::string v = plataforma::Aparar(envio.Versao);
    // from_chars skips no blanks, hence the trimming above. The whole text must be consumed: " 12
    // " gives 12, while "12a" stops at the letter and is refused, as are empty text and a number
    // too large for 32 bits.
    if (auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), versao);
        ec != std::errc() || p != v.data() + v.size())
      throw EConvertError(fmt::format("Versão [{}] não é um número", envio.Versao));

    TDadosMacro dados;
    // The three tree statements get the same version and CRC and pick the macro by the same
    // lowest-code rule, so items, rules and targets belong to one macro.
    qryArvore->SetInteger("VERSAO", versao);
    qryArvore->SetInteger("CRC", envio.CRC);
    qryArvore->Executar();
    while (qryArvore->Proximo()) {
      auto& q = *qryArvore;
      dados.Itens.push_back({Texto(q, "POSICAO"), Texto(q, "TIPO"), Texto(q, "DESCRICAO"),
                             Texto(q, "DESCRICAO_ATIVIDADE"), Texto(q, "TIPO_DADO"), Texto(q, "MASCARA"),
                             Texto(q, "VALOR_DEFAULT"), q.Campo("TAMANHO_MINIMO").AsInteger(), Texto(q, "VALOR"),
                             Opcional(q, "STATUS")});
    }
    qryVisibilidade->SetInteger("VERSAO", versao);
    qryVisibilidade->SetInteger("CRC", envio.CRC);
    qryVisibilidade->Executar();
    while (qryVisibilidade->Proximo()) {
      auto& q = *qryVisibilidade;
      dados.Regras.push_back({Texto(q, "POSICAO"), Texto(q, "NOVA_VISIBILIDADE"), Texto(q, "SALVAR_VISIBILIDADE_ATUAL"),
                              Texto(q, "RESTAURAR_VISIBILIDADE_ANTERIOR")});
    }
    qryVisibilidadeRegras->SetInteger("VERSAO", versao);
    qryVisibilidadeRegras->SetInteger("CRC", envio.CRC);
    qryVisibilidadeRegras->Executar();
    while (qryVisibilidadeRegras->Proximo()) {
      auto& q = *qryVisibilidadeRegras;
      dados.Alvos.push_back({Texto(q, "POSICAO"), Texto(q, "POSICAO_MACRO_ARVOREVISIVEL"), Texto(q, "INVISIVEL")});
    }
    fLog.Adicionar(fmt::format("qryMacros2_EnviarArvore.RecordCount = {}", dados.Itens.size()), false, {}, stDebug);
    fLog.Adicionar(fmt::format("qryMacros2_EnviarVisibilidade.RecordCount = {}", dados.Regras.size()), false, {},
                   stDebug);
    fLog.Adicionar(fmt::format("qryMacros2_EnviarVisibilidadeRegras.RecordCount = {}", dados.Alvos.size()), false, {},
                   stDebug);
    qryComando->SetString("CODIGOTIPODISPOSITIVO", id.IdentificadorDispositivo);
    dados.Transferencia = LerModelo(*qryComando);
    // The parameter has the same name as in qryComando but another meaning: there it is matched
    // with the device type's identifier as text, here with its numeric code. The closing command
    // is thus looked up under a fixed type, whatever the terminal.
    qryComandoFim->SetInteger("CODIGOTIPODISPOSITIVO", 2);
    dados.Finalizacao = LerModelo(*qryComandoFim);
    fLog.Adicionar(fmt::format("qryMacros2_EnviarComando.RecordCount = {}", dados.Transferencia ? 1 : 0), false, {},
                   stDebug);
    fLog.Adicionar(fmt::format("qryMacroComandoFim.RecordCount = {}", dados.Finalizacao ? 1 : 0), false, {}, stDebug);
    // Queried on demand, for a status the builder asks about. It captures `this` and uses
    // qryArvoreStatus, so it may only be called while the connection and its statements are in
    // place.
    dados.FlagsStatus = [this](int32_t status) {
      std::vector<int32_t> r;
      qryArvoreStatus->SetInteger("CODIGO_STATUS", status);
      qryArvoreStatus->Executar();
      while (qryArvoreStatus->Proximo()) r.push_back(qryArvoreStatus->Campo("POSICAO_VETOR").AsInteger());
      return r;
    };

    TProcessarMacros::TEntrada e;
    e.Versao = versao;
    e.CRC = envio.CRC;
    e.CodigoVeiculo = id.CodigoVeiculo;
    e.CodigoDispositivo = id.CodigoDispositivo;
    e.CodigoOperacao = id.CodigoOperacao;
    e.IdentificadorDispositivo = id.IdentificadorDispositivo;
    e.IdentificadorTecnologia = id.IdentificadorTecnologia;
    e.NumeroSerie = envio.NumeroSerie;
    TProcessarMacros construtor(e, dados, &fLog);
    // Everything is built before anything is queued: a macro that does not fit goes whole or not
    // at all.
    auto transferencia = construtor.MontarComandos();
    const std::string arvore = construtor.MontarMacro();
    const std::string visibilidade = construtor.MontarVisibilidade();
    const std::string payload =
        TProcessarMacros::MontarPayload(e.ByteExtra, construtor.Registros(), arvore, visibilidade);
    // The payload is put together after the tree and visibility texts exist, and handed to the
    // builder before the closing command is requested.
    construtor.DefinirPayload(payload);
    auto finalizacao = construtor.MontarComandoFinalizacao();
    // Both checks look at the raw bytes and must precede the conversion: in UTF-8 the letter Á
    // (C1) becomes C3 81, and its second byte would be refused by mistake. Checking both before
    // the list is filled keeps one command from going without the other.
    VerificarGravavel(payload, "EMC");
    VerificarGravavel(finalizacao->InformacaoAdicional, "DIN");
    // Bytes travel as the Windows-1252 characters they are (the device servers read them back).
    transferencia->InformacaoAdicional = plataforma::Cp1252ParaUtf8(payload);
    transferencia->TunelOrigem = id.IdentificadorDispositivo;
    finalizacao->InformacaoAdicional = plataforma::Cp1252ParaUtf8(finalizacao->InformacaoAdicional);

    // The transfer goes in ahead of the closing command, and both are handed over in a single
    // call.
    TipoGeoReferenciamento_Intf::ListaComandoDispositivo lista;
    lista.Add(std::move(transferencia));
    fLog.Adicionar("ADD Envio Comando Macro", false, {}, stDebug);
    lista.Add(std::move(finalizacao));
    fLog.Adicionar("ADD Envio Comando de Finalização", false, {}, stDebug);
    fLog.Adicionar("Enviar Comandos Macro", false, {}, stDebug);
    DM().EnviarComandosDispositivos(lista, nullptr);
  } catch (const std::exception& e) {
    if (ErroDeConexao(e)) {
      // The rethrow skips the closing line at the end of the method, so the log section is ended
      // here to keep each start paired with an end.
      fLog.TerminoProcedimento(false, stDebug);
      throw;  // the request waits for the database (Processar)
    }
    fLog.AdicionarErroCritico(&e,
                              fmt::format("TProcessarEnvioMacros.EnviarMacro: Versão[{}] CRC[{}] => Dispositivo[{}]",
                                          envio.Versao, envio.CRC, envio.NumeroSerie),
                              false);
  }
  fLog.TerminoProcedimento(false, stDebug);
}

}  // namespace dbclient
