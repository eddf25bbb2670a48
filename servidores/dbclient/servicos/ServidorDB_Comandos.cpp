// TServidorDB: device commands, sector operations and configuration groups.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "plataforma/base/excecoes.h"
#include "plataforma/base/texto.h"
#include "plataforma/bd/banco.h"
#include "servidores/dbclient/comandos/uComandosSQL.h"
#include "servidores/dbclient/host/uCarregadorOperacoes.h"
#include "contrato/IntegradorVarrel_Intf_Remoto.h"
#include "plataforma/remoto/canal.h"
#include "plataforma/remoto/sessao.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/ServidorDB_Impl.h"
#include "servidores/dbclient/servicos/uComandosPlanoViagem.h"

namespace dbclient {

using plataforma::bd::TComando;
namespace sdb = ServidorDataBase_Intf;
namespace tgr = TipoGeoReferenciamento_Intf;
namespace scs = sql::comandos_servicos;

// ---- The check of a client's commands ----

bool SessaoDetemVeiculo(const remoto::Sessao& sessao, int32_t codigoVeiculo) {
  // Each vehicle has its own session key: vehicle 42 is looked up as "CODIGOVEICULO_42". A missing
  // value and a stored false both mean the vehicle is not held.
  const auto v = sessao.Valor(fmt::format("CODIGOVEICULO_{}", codigoVeiculo));
  return !v.SemValor() && v.Booleano();
}

// Returns true only when motivo ends up empty, so the text is both the reason for the log and the
// verdict itself. The two early exits set a reason before returning false, which lets a caller log
// the refusal without testing which check failed. The session must be a live one, since it is read
// here without any check of its own.
bool ComandoAdmitido(TdmPrincipal& dm, const remoto::Sessao& sessao, const tgr::TComandoDispositivo& cmd,
                     std::string& motivo, bool conferirSerie) {
  // Without a level of its own the session may send nothing.
  const auto nivel = sessao.Valor("NIVELACESSO");
  // A missing level is refused here rather than read as a number, so it can never reach the level
  // comparison as some default value.
  if (nivel.SemValor()) {
    motivo = "sessão sem nível de acesso";
    return false;
  }
  auto carregador = dm.CarregadorOperacoes();
  if (!carregador) {
    motivo = "operações ainda não carregadas";
    return false;
  }
  // The rule itself lives in RecusaComando, which answers with an empty text when the command may
  // go. The lambda lets it ask about vehicles without knowing the session, and conferirSerie is
  // passed on for callers whose command carries no serial number.
  motivo = carregador->RecusaComando(
      cmd, static_cast<int>(nivel.Inteiro()), [&](int32_t veiculo) { return SessaoDetemVeiculo(sessao, veiculo); },
      conferirSerie);
  return motivo.empty();
}

// ---- Device commands ----

void TServidorDB::EnviarComandosDispositivo(const tgr::ListaComandoDispositivo* Lista) {
  // Filters the list first and hands on only the copies that passed. One refused command is logged
  // and dropped, and the others still go. Nothing is returned, so a refusal shows only in the log.
  ExigirSessao();
  auto& log = fDM.LogComandos();
  log.InicioProcedimento("EnviarComandosDispositivo", false);
  const int usuario = LerSessaoInteiro("CODIGOUSUARIO", 0);
  tgr::ListaComandoDispositivo admitidos;
  try {
    // A null Lista makes the condition false at once, so admitidos stays empty and the method ends
    // without a dispatch. Null items are skipped in the same quiet way.
    for (int32_t i = 0; Lista && i < Lista->GetCount(); ++i) {
      const auto* k = Lista->GetItems(i);
      if (!k) continue;
      // Declared inside the loop so that the reason of one refused command cannot linger into the
      // check of the next.
      std::string motivo;
      if (ComandoAdmitido(fDM, *fSessao, *k, motivo)) {
        admitidos.Add().Assign(*k);
        continue;
      }
      log.Adicionar(fmt::format("EnviarComandosDispositivo » Comando recusado [{}] Dispositivo[{}] Comando[{}] "
                                "Usuario[{}]: {}",
                                k->NumeroSerie, k->CodigoDispositivo, k->CodigoComando, usuario, motivo),
                    false, {}, stError);
    }
  } catch (const std::exception& e) {
    // Nothing is handed on when the list could not be checked whole.
    log.AdicionarErroCritico(&e, "EnviarComandosDispositivo", false);
    // This early exit closes the log procedure opened above, just as the normal end does. A new
    // exit after InicioProcedimento needs the same call, or the log is left with an open entry.
    log.TerminoProcedimento(false, stDebug);
    return;
  }
  // An empty admitted list is not dispatched. The call stands after the try, so an exception
  // raised by the dispatch is not taken for a failed check of the list.
  if (admitidos.GetCount() > 0) fDM.EnviarComandosDispositivos(admitidos, fSessao);
  log.TerminoProcedimento(false, stDebug);
}

namespace {

// The next pendency key.
int64_t NovaChavePendencia(plataforma::bd::TTransacao& t) {
  // Runs in the caller's transaction and reads one row. No row is mapped to -1, and any negative
  // key throws, so the caller's catch takes over before an insert is tried with an unusable key.
  TComando q(t, sql::Comandos_GetCodigoComandoDispositivo);
  q.Executar();
  const int64_t codigo = q.Proximo() ? q.Campo("CODIGO").AsInt64() : -1;
  q.Fechar();
  if (codigo < 0) throw Exception("Codigo de Pendencia não foi gerada com sucesso");
  return codigo;
}

}  // namespace

// Writes only the log entry, with the name of the calling operation in front. The caller still has
// to leave with its own refusal value.
void TServidorDB::RecusarComando(const char* operacao, const tgr::TComandoDispositivo& k, const std::string& motivo) {
  fDM.LogComandos().Adicionar(
      fmt::format("{} » Comando recusado [{}] Dispositivo[{}] Comando[{}] Usuario[{}]: {}", operacao, k.NumeroSerie,
                  k.CodigoDispositivo, k.CodigoComando, LerSessaoInteiro("CODIGOUSUARIO", 0), motivo),
      false, {}, stError);
}

// The result tells three cases apart: the new pendency key on success, 0 when the command list has
// no room, and -1 for a null command, a refusal or a failed database step. The command is checked
// first, then stored, then committed, and only then handed to the dispatch.
int64_t TServidorDB::EnviarComandoDispositivo(const tgr::TComandoDispositivo* Comando) {
  ExigirSessao();
  if (!Comando) return -1;
  auto& log = fDM.LogComandos();
  std::string motivo;
  if (!ComandoAdmitido(fDM, *fSessao, *Comando, motivo)) {
    RecusarComando("EnviarComandoDispositivo", *Comando, motivo);
    return -1;
  }
  // Asked after the admission check and before the connection is opened, so a full list costs
  // neither a pendency key nor a transaction. The 0 lets the client tell this case from an error.
  if (!fDM.TamanhoListaComandosOk()) return 0;
  tgr::TComandoDispositivo k;
  // The work goes on in a copy because the input is const, while the user, key and status are
  // replaced below. The same copy is later given to the dispatch, so it sees the values that were
  // stored.
  k.Assign(*Comando);
  // The user is the session's, whatever the client named: rights and the capacity rule follow the
  // person who asked.
  k.CodigoUsuario = LerSessaoInteiro("CODIGOUSUARIO", 0);
  // passo is moved forward before each step, so the catch can log where the work stopped. The
  // three texts below stay empty until the parameters are set: a failure while fetching the key is
  // logged as "Codigo[]".
  std::string passo = "Identificar o Dispositivo";
  std::string pCodigo, pComando, pDispositivo;
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    // Kept in k because the same key links the two inserted rows, travels to the dispatch and is
    // the return value.
    k.Codigo = NovaChavePendencia(t);
    passo = "CriarComando";
    TComando ins(t, sql::Comandos_InserirPendencias);
    passo = "Parametrizar";
    ins.SetInt64("CODIGO", k.Codigo);
    ins.SetInteger("CODIGOCOMANDO", k.CodigoComando);
    ins.SetInteger("CODIGODISPOSITIVO", k.CodigoDispositivo);
    pCodigo = std::to_string(k.Codigo);
    pComando = std::to_string(k.CodigoComando);
    pDispositivo = std::to_string(k.CodigoDispositivo);
    passo = "ParametrizarSessao";
    // User 0 means the session named none. The parameter is then left unset instead of storing 0
    // as if it were a user, although the description below still gets the number.
    if (k.CodigoUsuario != 0) ins.SetInteger("CODIGOUSUARIO", k.CodigoUsuario);
    // The user is appended to the description: "Teste" sent by user 7 is stored as "Teste | 7",
    // and without a user as "Teste | 0".
    ins.SetString("DESCRICAO", k.Descricao + " | " + std::to_string(k.CodigoUsuario));
    ins.SetString("IDENTIFICADOR_COMANDO", k.IdentificadorComando);
    ins.SetString("IDENTIFICADOR_DISPOSITIVO", k.IdentificadorDispositivo);
    ins.SetString("IDENTIFICADOR_TECNOLOGIA", k.IdentificadorTecnologia);
    if (!k.PacoteDados.empty()) ins.SetString("PACOTES_RECEBIDOS", k.PacoteDados);
    ins.SetString("PARAMETROS", k.Parametros);
    ins.SetString("RESPOSTACOMANDO", k.RespostaComando);
    // An empty status becomes "P" in k itself, not just in the parameter, so the row and the
    // dispatched command agree. A status sent by the client is kept.
    if (k.Status.empty()) k.Status = "P";
    ins.SetString("STATUS", k.Status);
    ins.SetDateTime("DATAHORA_PEDIDO", fDM.Agora());
    std::unique_ptr<TComando> cmd;
    // The second row exists only when there is additional information. Its command is prepared
    // here but executed after the main insert, and it stays null otherwise, which is what the
    // later test relies on.
    if (!k.InformacaoAdicional.empty()) {
      passo = "CriarComandoCMD";
      cmd = std::make_unique<TComando>(t, sql::Comandos_InserirPendenciasCMD);
      cmd->SetInt64("CODIGO", k.Codigo);
      cmd->SetString("PARAMETROS_PV", k.InformacaoAdicional);
    }
    log.Adicionar(fmt::format("EnviarComandoDispositivo [Dispositivo: {} - {}] [Comando: {}]", k.NumeroSerie,
                              k.CodigoDispositivo, k.CodigoComando),
                  true, {}, stDebug);
    // The device number is padded to three digits: device 7 with serial "A1" gives "Execute - [007
    // - A1]". Longer numbers are not cut.
    passo = fmt::format("Execute - [{:03} - {}]", k.CodigoDispositivo, k.NumeroSerie);
    ins.Executar();
    if (cmd) {
      passo = "ExecuteCMD";
      cmd->Executar();
    }
    passo = "Commit";
    // Both rows share this one commit, so a pendency with additional information is not stored
    // without it.
    c.Commit();
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e,
                             fmt::format("TServidorDB.EnviarComandoDispositivo - [{}] Codigo[{}] CodigoComando[{}] "
                                         "CodigoDispositivos[{}]",
                                         passo, pCodigo, pComando, pDispositivo),
                             false);
    c.Falhou(e);
    return -1;
  }
  // The row is committed before the dispatch hears of it, so the dispatch always finds it.
  fDM.AdicionarComando(k, fSessao->Id());
  return k.Codigo;
}

// Stores a pendency and returns its key, or -1 on any refusal or failure. Unlike
// EnviarComandoDispositivo it does not pass the command to the dispatch or ask whether the command
// list has room, and it accepts a plan code.
int64_t TServidorDB::InserirPendenciaDispositivo(int32_t CodigoDispositivo, int32_t CodigoComando, int32_t CodigoPlano,
                                                 const std::string& DescricaoComando,
                                                 const std::string& IdentificadorComando,
                                                 const std::string& IdentificadorDispositivo,
                                                 const std::string& IdentificadortTecnologia,
                                                 const std::string& Parametros, const std::string& ResultadoComando,
                                                 const std::string& PacoteDados) {
  auto& log = fDM.LogComandos();
  const int32_t usuario = LerSessaoInteiro("CODIGOUSUARIO", 0);
  log.InicioProcedimento(
      fmt::format("InserirPendenciaDispositivo [{}, {}, {}]", CodigoDispositivo, DescricaoComando, usuario), false);
  std::string passo = "ValidarSessao";
  // An invalid session is tested for here instead of through ExigirSessao, so that the case can be
  // logged and answered with -1 like the other refusals.
  if (!SessaoValida()) {
    log.Adicionar("TServidorDB.InserirPendenciaDispositivo -> A Sessão do usuário não foi encontrada", true, {},
                  stDebug);
    log.TerminoProcedimento(false, stDebug);
    return -1;
  }
  // The row names no serial number: the rest must be what the session may send.
  tgr::TComandoDispositivo k;
  // k serves the admission check and its log entry only. The insert below reads the parameters
  // directly, so a field added to the check must be copied here as well.
  k.CodigoDispositivo = CodigoDispositivo;
  k.CodigoComando = CodigoComando;
  k.IdentificadorComando = IdentificadorComando;
  k.IdentificadorDispositivo = IdentificadorDispositivo;
  k.IdentificadorTecnologia = IdentificadortTecnologia;
  // The final false is conferirSerie: k has no serial number filled in, so that comparison is
  // switched off while the level and the other rules still apply.
  if (std::string motivo; !ComandoAdmitido(fDM, *fSessao, k, motivo, false)) {
    RecusarComando("InserirPendenciaDispositivo", k, motivo);
    log.TerminoProcedimento(false, stDebug);
    return -1;
  }
  // Declared outside the try because both the catch and the final return use it.
  int64_t codigo = -1;
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    passo = "Identificar o Dispositivo";
    codigo = NovaChavePendencia(t);
    passo = "CriarComando";
    TComando ins(t, sql::Comandos_InserirPendencias);
    passo = "Parametrizar";
    ins.SetInt64("CODIGO", codigo);
    ins.SetInteger("CODIGODISPOSITIVO", CodigoDispositivo);
    ins.SetInteger("CODIGOCOMANDO", CodigoComando);
    // Plan 0 stands for no plan, and the parameter is then left unset rather than stored as 0.
    if (CodigoPlano != 0) ins.SetInteger("CODIGOPLANO", CodigoPlano);
    ins.SetString("PARAMETROS", Parametros);
    ins.SetString("RESPOSTACOMANDO", ResultadoComando);
    ins.SetString("IDENTIFICADOR_COMANDO", IdentificadorComando);
    ins.SetString("IDENTIFICADOR_DISPOSITIVO", IdentificadorDispositivo);
    ins.SetString("IDENTIFICADOR_TECNOLOGIA", IdentificadortTecnologia);
    ins.SetDateTime("DATAHORA_PEDIDO", fDM.Agora());
    passo = "ParametrizarSessao";
    ins.SetInteger("CODIGOUSUARIO", usuario);
    ins.SetString("DESCRICAO", DescricaoComando + " | " + std::to_string(usuario));
    std::unique_ptr<TComando> cmd;
    // The packet goes to PARAMETROS_PV of the second row. EnviarComandoDispositivo fills that
    // column from InformacaoAdicional and puts its own packet in PACOTES_RECEBIDOS, so the two
    // methods cannot be merged field by field.
    if (!PacoteDados.empty()) {
      passo = "CriarComandoCMD";
      cmd = std::make_unique<TComando>(t, sql::Comandos_InserirPendenciasCMD);
      cmd->SetInt64("CODIGO", codigo);
      cmd->SetString("PARAMETROS_PV", PacoteDados);
    }
    passo = "Execute";
    ins.Executar();
    if (cmd) {
      passo = "ExecuteCMD";
      cmd->Executar();
    }
    passo = "Commit";
    c.Commit();
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(
        &e, fmt::format("InserirPendenciaDispositivo [{} -  {}] » {}", DescricaoComando, CodigoDispositivo, passo),
        false);
    c.Falhou(e);
    // The key may already have been drawn when a later step failed. Resetting it keeps the caller
    // from receiving the key of a row that was not committed.
    codigo = -1;
  }
  log.TerminoProcedimento(false, stDebug);
  return codigo;
}

// A database error is logged and goes no further, and the method returns nothing, so the client
// cannot tell from the call whether the priority changed.
void TServidorDB::AlterarPrioridadePendencia(int64_t CodigoPendencia, int32_t NivelPrioridade) {
  ExigirSessao();
  fDM.Log().InicioProcedimento("AlterarPrioridadeAlarme", false);
  TConexaoServico c(fDM);
  try {
    TComando cmd(c.Transacao(), scs::AlterarPrioridadePendencia);
    cmd.SetInt64("CODIGOPENDENCIA", CodigoPendencia);
    cmd.SetInteger("PRIORIDADE", NivelPrioridade);
    // The company comes from the session and goes to the statement beside the client's key. When
    // the session has none, -1 is sent.
    cmd.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", -1));
    cmd.Executar();
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().Adicionar(
        fmt::format("Erro ao tentar alterar a prioridade da pendência {} para {}", CodigoPendencia, NivelPrioridade),
        true, {}, stDebug);
    fDM.Log().AdicionarErroCritico(&e, "AlterarPrioridadeAlarme", false);
    c.Falhou(e);
  }
  fDM.Log().TerminoProcedimento(false, stDebug);
}

// The registry screens' checks pass their errors to the client.
bool TServidorDB::TemLinha(const char* sqlTexto, int32_t codigo) {
  // Answers only whether the statement yields a first row; its columns are not read. The statement
  // passed in must take the single parameter CODIGO.
  ExigirSessao();
  TConexaoServico c(fDM);
  try {
    TComando q(c.Transacao(), sqlTexto);
    q.SetInteger("CODIGO", codigo);
    q.Executar();
    const bool tem = q.Proximo();
    q.Fechar();
    c.Commit();
    return tem;
  } catch (const std::exception& e) {
    c.Falhou(e);
    // Rethrown after the connection object has been told, so an error does not look like "no
    // dependency" to a screen that is about to delete a record.
    throw;
  }
}

// Differs from PossuiDependenciaEvento only in the statement. True means that at least one
// dependent row was found.
bool TServidorDB::PossuiDependenciaDispositivo(int32_t Codigo) {
  return TemLinha(scs::VerificarTiposDispositivos, Codigo);
}

bool TServidorDB::PossuiDependenciaEvento(int32_t Codigo) { return TemLinha(scs::VerificarEventos, Codigo); }

int32_t TServidorDB::TotalTecnologias() {
  ExigirSessao();
  TConexaoServico c(fDM);
  try {
    TComando q(c.Transacao(), scs::TotalTecnologiasCadastradas);
    q.Executar();
    int32_t total = 0;
    // Both a missing row and a NULL total leave the count at 0, so the client gets a number in
    // those cases and an exception only when the query fails.
    if (q.Proximo() && !q.Campo("TOTAL").IsNull()) total = static_cast<int32_t>(q.Campo("TOTAL").AsInt64());
    q.Fechar();
    c.Commit();
    return total;
  } catch (const std::exception& e) {
    c.Falhou(e);
    throw;
  }
}

// ---- Sectors ----

void TServidorDB::ProcessarSetores(const sdb::TListaSetores* Setores) {
  // A null list is accepted: it is logged with count 0 and nothing is processed. Errors in the
  // processing are logged and not passed to the client.
  ExigirSessao();
  auto& log = fDM.Log();
  log.InicioProcedimento(fmt::format("Recebimento Evento de Macro ({})", Setores ? Setores->GetCount() : 0), false);
  try {
    if (Setores) fDM.ProcessarSetores(*Setores);
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "TServidorDB.ProcessarSetores", false);
  }
  log.TerminoProcedimento(false, stDebug);
}

void TServidorDB::TratarMsgSetores(const std::string& GUID) {
  ExigirSessao();
  auto& log = fDM.Log();
  log.InicioProcedimento("TratarMsgSetores -> " + GUID, false);
  try {
    // An exception ends in the log, so the client gets a normal return whether or not the message
    // could be treated.
    fDM.TratarMsgSetores(GUID);
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "TServidorDB.TratarMsgSetores.", false);
  }
  log.TerminoProcedimento(false, stDebug);
}

std::unique_ptr<sdb::TListaSetores> TServidorDB::GetSetoresAtivos(int32_t /*CodigoEmpresa*/) {
  // The company is the caller's own, whatever the call names.
  ExigirSessao();
  // A session without a company asks with -1 instead of failing.
  return fDM.RetornarListaSetores(LerSessaoInteiro("CODIGOEMPRESA", -1));
}

namespace {

// The sector handed to the sector worker, from the active-sector query (fields at their defaults
// when it found no row).
void LerSetorAtivo(plataforma::bd::TTransacao& t, int32_t setor, int32_t veiculo, sdb::TSetor& s) {
  // Works in the caller's transaction, which lets it see rows the caller has just written and not
  // yet committed. Both callers run it before their commit for that reason, and an error here
  // undoes their work with them.
  TComando q(t, scs::RastreamentoSetores_SetorAtivo2);
  q.SetInteger("CODIGOSETOR", setor);
  q.SetInteger("CODIGOVEICULO", veiculo);
  q.Executar();
  s.GetStatus();
  auto& v = s.GetVeiculo();
  if (q.Proximo()) {
    // These two helpers turn NULL into an empty text or 0, so one empty column does not make the
    // whole read fail.
    const auto texto = [&](const char* c) { return q.Campo(c).IsNull() ? std::string() : q.Campo(c).AsString(); };
    const auto inteiro = [&](const char* c) { return q.Campo(c).IsNull() ? 0 : q.Campo(c).AsInteger(); };
    s.Codigo = inteiro("CODIGOSETOR");
    s.CodigoEmpresa = inteiro("CODIGOEMPRESA");
    s.Controle = texto("CONTROLE");
    s.CodigoTipo = inteiro("CODIGOTIPO");
    s.Tipo = texto("TIPO");
    s.Apelido = texto("APELIDO");
    s.Descricao = texto("DESCRICAO");
    s.MacroSetor = texto("MACROSETOR");
    s.CodigoOperacao = inteiro("CODIGOOPERACAO");
    s.Operacao = texto("OPERACAO");
    // The date has no neutral value to put in place of NULL, so the field is simply left as it
    // was.
    if (!q.Campo("DATA_EXECUCAO").IsNull()) s.DataHoraPrevisto = q.Campo("DATA_EXECUCAO").AsDateTime();
    v.Codigo = inteiro("CODIGOVEICULO");
    v.Identificador = texto("IDENTIFICADOR");
    v.Placa = texto("PLACA");
    v.NumeroSerie = texto("NUMERO_SERIE");
    v.Velocidade = inteiro("VELOCIDADE");
    v.Logradouro = texto("LOGRADOURO");
    // Only the exact text "L" gives true. NULL arrives here as an empty text and so counts as
    // false.
    v.Ignicao = texto("STATUS_IGNICAO") == "L";
  }
  q.Fechar();
}

}  // namespace

// True means at least one row was changed and committed. A sector that matched nothing and a
// failed statement both give false; only the failure leaves a log entry.
bool TServidorDB::UpdateInconformidadeApoio(int32_t CodigoSetor, int32_t CodigoVeiculo, TDateTime Data) {
  ExigirSessao();
  TConexaoServico c(fDM);
  sdb::TSetor setor;
  bool alterou = false;
  try {
    auto& t = c.Transacao();
    TComando u(t, scs::PainelAbertura_UpdateInconformidadeApoio);
    u.SetInteger("CODIGOSETOR", CodigoSetor);
    u.SetInteger("CODIGOVEICULO", CodigoVeiculo);
    // TDateTime counts days, with the time of day as the fraction, so floor leaves midnight:
    // 45000.75 becomes 45000.0. The statement is thus given the day whatever hour the client sent.
    u.SetDateTime("DATA", std::floor(Data));
    u.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", -1));
    u.Executar();
    alterou = u.LinhasAfetadas() > 0;
    // Read before the commit, while the transaction is still open, and only when a row changed.
    // Without a change the sector stays empty and is not handed on.
    if (alterou) LerSetorAtivo(t, CodigoSetor, CodigoVeiculo, setor);
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().Adicionar(std::string("Erro em TServidorDB.UpdateInconformidadeApoio -> ") + e.what(), true, {}, stDebug);
    c.Falhou(e);
    return false;
  }
  // Handed on only once committed.
  if (alterou) fDM.UpdateInconformidadeApoio(setor);
  return alterou;
}

bool TServidorDB::UpdateInconformidadeSetor(int32_t CodigoSetor, const std::string& InformacaoAdicional,
                                            int32_t CodigoVeiculo, const std::string& Controle, TDateTime Data,
                                            bool Sinalizar, bool Macro2) {
  // The return value tells whether realized rows changed, not whether the sector was signalled.
  // With Sinalizar false the rows can change and the result is true, yet no active sector is
  // written or handed on.
  ExigirSessao();
  // One transaction: the realized rows, the macro answer and the new active sector are written
  // together or not at all, and the sector is handed on only after they are committed.
  TConexaoServico c(fDM);
  sdb::TSetor setor;
  int32_t empresa = 0;
  bool alterou = false, sinalizar = false;
  // Computed once and used for the update, the lookup and the insert, so the three cannot end up
  // on different days.
  const TDateTime dia = std::floor(Data);
  try {
    auto& t = c.Transacao();
    {
      // Each statement lives in its own block, so its command object is gone before the next one
      // is created on the same transaction.
      TComando u(t, scs::PainelAbertura_UpdateInconformidadeSetor);
      u.SetInteger("CODIGOSETOR", CodigoSetor);
      u.SetInteger("CODIGOVEICULO", CodigoVeiculo);
      u.SetString("CONTROLE", Controle);
      u.SetDateTime("DATA", dia);
      u.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", -1));
      u.Executar();
      alterou = u.LinhasAfetadas() > 0;
    }
    // The macro answer is skipped when Macro2 is set. Otherwise it is written whether or not the
    // update above changed a row, with Controle as the key that ties it to the sector.
    if (!Macro2) {
      TComando m(t, scs::PainelAbertura_UpdateMCRSetor);
      m.SetString("DESCRICAO", InformacaoAdicional);
      m.SetString("CHAVE_ESTRANGEIRA", Controle);
      m.SetInteger("CODIGOVEICULO", CodigoVeiculo);
      m.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", -1));
      m.Executar();
    }
    // Asking for the signal is not enough: without a changed row there is nothing to activate, so
    // the lookup, the insert and the hand-over are all skipped.
    if (Sinalizar && alterou) {
      int32_t status = 0;
      int64_t realizado = 0;
      {
        TComando q(t, scs::PainelAbertura_SetorRealizado);
        q.SetInteger("CODIGOVEICULO", CodigoVeiculo);
        q.SetString("CONTROLE", Controle);
        q.SetDateTime("DATA", dia);
        q.Executar();
        // The company, status and realized key for the new active row come from here. NULL columns
        // give 0, which is also where the variables start.
        if (q.Proximo()) {
          empresa = q.Campo("CODIGOEMPRESA").IsNull() ? 0 : q.Campo("CODIGOEMPRESA").AsInteger();
          status = q.Campo("CODIGOSTATUS").IsNull() ? 0 : q.Campo("CODIGOSTATUS").AsInteger();
          realizado = q.Campo("CODIGO").IsNull() ? 0 : q.Campo("CODIGO").AsInt64();
        }
        q.Fechar();
      }
      {
        TComando i(t, scs::SetorAtivo_Insert);
        i.SetInteger("CODIGOEMPRESA", empresa);
        i.SetInteger("CODIGOSETOR", CodigoSetor);
        i.SetInteger("CODIGOVEICULO", CodigoVeiculo);
        i.SetInteger("CODIGOSTATUS", status);
        i.SetString("CONTROLE", Controle);
        i.SetDateTime("DATA_EXECUCAO", dia);
        i.SetDateTime("DATAHORA_ATIVACAO", fDM.Agora());
        i.SetInt64("CODIGOSETOR_REALIZADO", realizado);
        i.Executar();
      }
      // Must follow the insert: the query then runs with the new active row already in the
      // transaction, and the sector handed on reflects it.
      LerSetorAtivo(t, CodigoSetor, CodigoVeiculo, setor);
      // Set as the last step before the commit. If anything throws, the commit included, the catch
      // returns before this flag is looked at.
      sinalizar = true;
    }
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().Adicionar(std::string("Erro em TServidorDB.UpdateInconformidadeSetor -> ") + e.what(), true, {}, stDebug);
    c.Falhou(e);
    return false;
  }
  if (sinalizar) fDM.UpdateInconformidadeSetor(setor, empresa);
  return alterou;
}

namespace {

// A channel to the customer integration service on this machine; none when the settings switch
// it off. Connected for the call, or none when the service does not answer.
std::unique_ptr<remoto::Canal> CanalIntegrador(TdmPrincipal& dm) {
  // Gives null in four cases: the setting is off, the port is not positive, connecting throws, or
  // the channel does not report itself connected. The reason is not logged here, and callers only
  // need to test for null.
  const auto& cfg = dm.Configuracoes();
  if (!cfg.Integrador || cfg.PortaIntegrador <= 0) return nullptr;
  remoto::ConfigCanal cc;
  cc.Host = "127.0.0.1";
  cc.Porta = static_cast<uint16_t>(cfg.PortaIntegrador);
  cc.TempoLimite = std::chrono::milliseconds(10000);
  cc.TempoConexao = std::chrono::milliseconds(2000);
  // The channel serves one call and is destroyed with the caller's pointer, so there is no later
  // use that a reconnection would help.
  cc.ReconexaoAutomatica = false;
  auto canal = std::make_unique<remoto::Canal>(cc);
  try {
    canal->Conectar();
  } catch (const std::exception&) {
    return nullptr;
  }
  // The move is required: canal is an operand of the conditional here, not the plain returned
  // name, so it would otherwise be copied, which unique_ptr does not allow.
  return canal->Conectado() ? std::move(canal) : nullptr;
}

}  // namespace

// Joins the sectors of the integration service with the user's vehicles from the database. An
// unavailable channel gives an empty list, while an error or a null answer from the service gives
// null, so a client can tell nothing to show from a failed query.
std::unique_ptr<sdb::TListaSetores> TServidorDB::GetSetoresExportadosPainel(int32_t /*CodigoEmpresa*/, TDateTime Data) {
  ExigirSessao();
  try {
    // The user's vehicles, with the operation each is followed in.
    struct TVeiculoUsuario {
      std::string identificador, operacao;
      int32_t codigoOperacao;
    };
    // Filled in a block of its own, so the connection object is released before the call over the
    // network, which may take seconds.
    std::vector<TVeiculoUsuario> veiculos;
    {
      TConexaoServico c(fDM);
      TComando q(c.Transacao(), scs::PainelAbertura_VeiculosUsuario);
      q.SetInteger("CODIGOUSUARIO", LerSessaoInteiro("CODIGOUSUARIO", -1));
      q.Executar();
      while (q.Proximo())
        veiculos.push_back({q.Campo("IDENTIFICADOR").IsNull() ? std::string() : q.Campo("IDENTIFICADOR").AsString(),
                            q.Campo("OPERACAO").IsNull() ? std::string() : q.Campo("OPERACAO").AsString(),
                            q.Campo("CODIGOOPERACAO").AsInteger()});
      q.Fechar();
      c.Commit();
    }
    std::unique_ptr<sdb::TListaSetores> lista;
    // The company is the caller's own, whatever the call names.
    if (auto canal = CanalIntegrador(fDM))
      lista = fDM.ChamarIntegrador([&] {
        return IntegradorVarrel_Intf::TServicoIntegrador_Proxy(*canal).GetSetoresPainel(
            LerSessaoInteiro("CODIGOEMPRESA", -1), Data);
      });
    else
      lista = std::make_unique<sdb::TListaSetores>();
    if (!lista) return nullptr;
    // Takes its text by value, so the originals keep their case. The cast to unsigned char is
    // needed because toupper is undefined for negative char values, which accented bytes can be.
    const auto maiusculas = [](std::string t) {
      for (auto& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return t;
    };
    // The loop header has no increment, since i moves only past an element that stays. With A, X,
    // B and X unknown: A stays, X is deleted at index 1, B slides into index 1 and is checked
    // there, and the loop ends with two elements.
    for (int32_t i = 0; i < lista->GetCount();) {
      auto* s = lista->GetItems(i);
      // The service's identifier is trimmed and put in capitals, the database's only in capitals:
      // " ab12 " matches "Ab12" as "AB12". A null element gets an empty id and is removed by the
      // test on s below.
      const std::string id = s ? maiusculas(plataforma::Aparar(s->GetVeiculo().Identificador)) : std::string();
      const auto v = std::find_if(veiculos.begin(), veiculos.end(),
                                  [&](const auto& x) { return maiusculas(x.identificador) == id; });
      if (!s || v == veiculos.end()) {
        lista->Delete(i);  // the element that takes its place is looked at next
        continue;
      }
      // The operation from the database wins over the one the service reported. Code and name are
      // replaced together, so they cannot describe different operations.
      if (v->codigoOperacao != s->CodigoOperacao) {
        s->CodigoOperacao = v->codigoOperacao;
        s->Operacao = v->operacao;
      }
      ++i;
    }
    return lista;
  } catch (const std::exception& e) {
    fDM.Log().Adicionar(std::string("Erro em GetSetoresExportadosPainel -> ") + e.what(), true, {}, stDebug);
    return nullptr;
  }
}

// Null covers three cases: no channel, no sector found, and a failed call. The client sees no
// difference, but each writes its own log text. Connection and call share the try, so a failure on
// either side ends here.
std::unique_ptr<sdb::TSetor> TServidorDB::GetSetorControle(const std::string& Controle, TDateTime Data) {
  ExigirSessao();
  auto& log = fDM.Log();
  log.InicioProcedimento("GetSetorControle", false);
  std::unique_ptr<sdb::TSetor> setor;
  try {
    auto canal = CanalIntegrador(fDM);
    if (!canal) {
      log.Adicionar("IntegradorVarrel sem comunicação", true, {}, stDebug);
    } else {
      setor = fDM.ChamarIntegrador(
          [&] { return IntegradorVarrel_Intf::TServicoIntegrador_Proxy(*canal).GetDadosSetor(Controle, Data); });
      if (!setor) log.Adicionar("Não encontrou a RD na tabela de integração", true, {}, stDebug);
    }
  } catch (const std::exception& e) {
    log.Adicionar(std::string("Falha na comunicação com o IntegradorVarrel -> ") + e.what(), true, {}, stDebug);
    setor.reset();
  }
  log.TerminoProcedimento(false, stDebug);
  return setor;
}

// True says only that the reload call returned. There is no catch, so an exception from it reaches
// the client instead of becoming false.
bool TServidorDB::RecarregarConfigAlarmesOperacao(int32_t CodigoOperacao) {
  ExigirSessao();
  fDM.RecarregarConfigAlarmesOperacao(CodigoOperacao);
  return true;
}

// This and the three reloads after it check the session and forward the code. They return nothing
// and catch nothing, so a failure shows up as an exception.
void TServidorDB::RecarregarCercasOperacao(int32_t CodigoOperacao) {
  ExigirSessao();
  fDM.RecarregarCercasOperacao(CodigoOperacao);
}

void TServidorDB::RecarregarCerca(int32_t CodigoCerca) {
  ExigirSessao();
  fDM.RecarregarCerca(CodigoCerca);
}

void TServidorDB::RecarregarSetor(int32_t CodigoSetor) {
  ExigirSessao();
  fDM.RecarregarSetor(CodigoSetor);
}

void TServidorDB::RecarregarMacroSetor(int32_t CodigoMacroSetor) {
  ExigirSessao();
  fDM.RecarregarMacroSetor(CodigoMacroSetor);
}

// ---- Configuration groups ----

int32_t NovoCRC() {
  // The number is drawn at random from 0 to 64999, both included, and is not computed from the
  // configuration, so it marks a change and cannot verify content. The generator is per thread: it
  // is seeded once for each thread and needs no lock.
  thread_local std::mt19937 gerador{std::random_device{}()};
  return std::uniform_int_distribution<int32_t>(0, 64999)(gerador);
}

// Callers ask this before opening a connection and leave when it is false. The refusal is already
// logged here under the operation's name, so they add no message of their own.
bool TServidorDB::DireitoCadastroCG(const char* operacao) {
  // Configuration groups change what every unit of a vehicle runs: the registry screens' right,
  // which only the company's administrator type holds for certain here.
  if (Administrador()) return true;
  fDM.Log().Adicionar(fmt::format("{}: usuário [{}] sem direito de cadastro de Grupos de CG", operacao,
                                  LerSessaoInteiro("CODIGOUSUARIO", 0)),
                      false, {}, stError);
  return false;
}

// The statement must take CODIGO and CODIGOEMPRESA and yield a row only for a match. It runs in
// the caller's transaction, next to the writes it guards, and it catches nothing: a failed query
// reaches the caller's catch instead of reading as "not ours".
bool TServidorDB::DaEmpresa(plataforma::bd::TTransacao& t, const char* sqlTexto, int32_t codigo) {
  TComando q(t, sqlTexto);
  q.SetInteger("CODIGO", codigo);
  q.SetInteger("CODIGOEMPRESA", LerSessaoInteiro("CODIGOEMPRESA", -1));
  q.Executar();
  const bool tem = q.Proximo();
  q.Fechar();
  return tem;
}

// The vehicle is optional: with nullopt only the operation is checked, and the log then shows
// vehicle 0. The vehicle is not queried when the operation already failed, so the message names
// both without saying which was refused.
bool TServidorDB::OperacaoDaEmpresa(plataforma::bd::TTransacao& t, const char* operacao, int32_t codigoOperacao,
                                    std::optional<int32_t> codigoVeiculo) {
  if (DaEmpresa(t, scs::CG_OperacaoDaEmpresa, codigoOperacao) &&
      (!codigoVeiculo || DaEmpresa(t, scs::CG_VeiculoDaEmpresa, *codigoVeiculo)))
    return true;
  fDM.Log().Adicionar(fmt::format("{}: operação [{}] ou veículo [{}] de outra empresa (usuário [{}])", operacao,
                                  codigoOperacao, codigoVeiculo.value_or(0), LerSessaoInteiro("CODIGOUSUARIO", 0)),
                      false, {}, stError);
  return false;
}

bool TServidorDB::ClonarGrupoCG(int32_t CodigoGrupoCGOriginal, const std::string& DescricaoNovoGrupoCG,
                                int32_t /*CodigoEmpresa*/) {
  // Copies a configuration group in one transaction: the group row, its CRC rows, its parameters,
  // then the tables listed in FaixasCG. The rows are inserted under the new code, so the group row
  // comes first, and any error leaves no partial copy.
  ExigirSessao();
  if (!DireitoCadastroCG("ClonarGrupoCG")) return false;
  // The copy belongs to the caller's company, whatever the call names, and so must the source.
  const int32_t empresa = LerSessaoInteiro("CODIGOEMPRESA", -1);
  std::string passo = "Verificando o Grupo de CG";
  // Kept outside the try because it decides, after the commit, whether the CRC list has to be
  // refreshed.
  bool comCRC = false;
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    // A foreign group is reported by throwing, so it takes the same way out as a database error:
    // logged with the current step, the connection told, and false returned.
    if (!DaEmpresa(t, scs::CG_GrupoDaEmpresa, CodigoGrupoCGOriginal))
      throw Exception(fmt::format("Grupo de CG {} não é da empresa {}", CodigoGrupoCGOriginal, empresa));
    passo = "Buscando próximo código do Grupo de CG";
    // The code is fetched once and used in the later inserts, which is what ties the copied rows
    // to the new group.
    int32_t novo = 0;
    {
      TComando q(t, scs::CG_Geral_Clone_ProximoCodigoCGGeral);
      q.Executar();
      if (q.Proximo()) novo = static_cast<int32_t>(q.Campo("CODIGO").AsInt64());
      q.Fechar();
    }
    passo = "Inserindo tabela CG_GERAL";
    {
      TComando i(t, scs::CloneGrupoCG_GrupoCG_Insert);
      i.SetInteger("CODIGO", novo);
      i.SetString("DESCRICAO", DescricaoNovoGrupoCG);
      i.SetInteger("CODIGO_EMPRESA", empresa);
      i.Executar();
    }
    passo = "Inserindo tabela CG_GRUPO_CRC";
    {
      // The source rows are read to the end and the query is closed before the first insert, so
      // reading and writing do not overlap on the transaction. The blocks below follow the same
      // order.
      std::vector<std::string> identificadores;
      TComando q(t, scs::CG_Geral_Clone_CRC);
      q.SetInteger("CODIGO", CodigoGrupoCGOriginal);
      q.Executar();
      while (q.Proximo()) identificadores.push_back(q.Campo("DISPOSITIVO_IDENTIFICADOR").AsString());
      q.Fechar();
      comCRC = !identificadores.empty();
      TComando i(t, scs::CloneGrupoCG_CRC_Insert);
      for (const auto& id : identificadores) {
        i.SetInteger("CODIGO", novo);
        i.SetString("DISPOSITIVO_IDENTIFICADOR", id);
        // The copy gets a fresh CRC for each device identifier instead of the source's number. All
        // three parameters are set on each pass, so this loop needs no clearing.
        i.SetInteger("CRC", NovoCRC());
        i.Executar();
      }
    }
    passo = "Buscando dados do Grupo de CG";
    {
      struct TLinha {
        std::string id, valor, ativo;
        // Optional so that a NULL device code stays NULL in the copy. The text columns do not keep
        // that difference: their NULL is copied as an empty text.
        std::optional<int32_t> dispositivo;
      };
      std::vector<TLinha> linhas;
      TComando q(t, scs::CG_Geral_Grupos_Clone);
      q.SetInteger("CODIGO", CodigoGrupoCGOriginal);
      q.Executar();
      while (q.Proximo()) {
        TLinha l;
        if (!q.Campo("DISPOSITIVO_IDENTIFICADOR").IsNull()) l.id = q.Campo("DISPOSITIVO_IDENTIFICADOR").AsString();
        if (!q.Campo("VALOR").IsNull()) l.valor = q.Campo("VALOR").AsString();
        if (!q.Campo("ATIVO").IsNull()) l.ativo = q.Campo("ATIVO").AsString();
        if (!q.Campo("CODIGO_CG_DISPOSITIVO").IsNull()) l.dispositivo = q.Campo("CODIGO_CG_DISPOSITIVO").AsInteger();
        linhas.push_back(std::move(l));
      }
      q.Fechar();
      TComando i(t, scs::CloneGrupoCG_GrupoCGParametros_Insert);
      for (const auto& l : linhas) {
        passo = "Inserindo tabela GEN_CG_GERAL_GRUPOS";
        // One command serves all rows, and the device code is set only for some of them. Without
        // clearing, a row with no device that follows one with device 5 could be stored with 5.
        i.LimparParametros();
        i.SetInteger("CODIGO", novo);
        i.SetString("DISPOSITIVO_IDENTIFICADOR", l.id);
        i.SetString("VALOR", l.valor);
        i.SetString("ATIVO", l.ativo);
        if (l.dispositivo) i.SetInteger("CODIGO_CG_DISPOSITIVO", *l.dispositivo);
        i.Executar();
      }
    }
    // The remaining tables differ only in their statements and step names, so each entry of
    // FaixasCG supplies both. Its read must yield DESCRICAO and VALOR, and its insert must take
    // those two and CODIGO.
    for (const auto& f : scs::FaixasCG) {
      passo = f.passoLeitura;
      // A NULL value is kept apart from an empty one through the optional, and the insert leaves
      // VALOR unset for it. A NULL description becomes an empty text.
      std::vector<std::pair<std::string, std::optional<std::string>>> linhas;
      TComando q(t, f.leitura);
      q.SetInteger("CODIGO", CodigoGrupoCGOriginal);
      q.Executar();
      while (q.Proximo())
        linhas.emplace_back(
            q.Campo("DESCRICAO").IsNull() ? std::string() : q.Campo("DESCRICAO").AsString(),
            q.Campo("VALOR").IsNull() ? std::nullopt : std::optional<std::string>(q.Campo("VALOR").AsString()));
      q.Fechar();
      TComando i(t, f.insercao);
      for (const auto& [descricao, valor] : linhas) {
        passo = f.passoInsercao;
        i.LimparParametros();
        i.SetInteger("CODIGO", novo);
        i.SetString("DESCRICAO", descricao);
        if (valor) i.SetString("VALOR", *valor);
        i.Executar();
      }
    }
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "ClonarGrupoCG » " + passo, false);
    c.Falhou(e);
    return false;
  }
  // Done only after the commit, so the refresh can find the new rows, and skipped when the source
  // group had no CRC rows to copy.
  if (comCRC) fDM.AtualizarListaCRC();
  return true;
}

// Removes a vehicle's own configuration and renews the CRC of the devices found by
// VeiculosCG_VoltaGrupo. Deletes, renewal and the final delete share one transaction, so no CRC is
// renewed for a removal that failed.
bool TServidorDB::DeletarCGVeiculo(int32_t CodigoVeiculo) {
  ExigirSessao();
  if (!DireitoCadastroCG("DeletarCGVeiculo")) return false;
  std::string passo = "Verificando o veículo";
  bool renovou = false;
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    if (!DaEmpresa(t, scs::CG_VeiculoDaEmpresa, CodigoVeiculo))
      throw Exception(fmt::format("Veículo {} não é da empresa da sessão", CodigoVeiculo));
    // Each entry carries its statement and its step name. The name is set before the command is
    // built, so the log names the right table even when preparing it fails.
    for (const auto& d : scs::VeiculoCG_FaixasDelete) {
      passo = d.passo;
      TComando cmd(t, d.sql);
      cmd.SetInteger("CODIGOVEICULO", CodigoVeiculo);
      cmd.Executar();
    }
    std::vector<std::string> identificadores;
    {
      TComando q(t, scs::VeiculosCG_VoltaGrupo);
      q.SetInteger("CODIGOVEICULO", CodigoVeiculo);
      q.Executar();
      while (q.Proximo()) identificadores.push_back(q.Campo("DISPOSITIVO_IDENTIFICADOR").AsString());
      q.Fechar();
    }
    // False when no device was found; the CRC list is then not refreshed, although the deletes
    // still count and the method returns true.
    renovou = !identificadores.empty();
    passo = "Inserindo tabela CG_GRUPO_CRC";
    {
      TComando u(t, scs::Veiculo_CG_CRC_Update);
      for (const auto& id : identificadores) {
        // A separate draw for each device, so the devices of one vehicle do not share a number by
        // design.
        u.SetInteger("CRC", NovoCRC());
        u.SetInteger("CODIGOVEICULO", CodigoVeiculo);
        u.SetString("DISPOSITIVO_IDENTIFICADOR", id);
        u.Executar();
      }
    }
    // The vehicle's row in this last table goes after the CRC renewal, still inside the same
    // transaction.
    passo = scs::VeiculoCG_VeiculosCG_Delete.passo;
    {
      TComando cmd(t, scs::VeiculoCG_VeiculosCG_Delete.sql);
      cmd.SetInteger("CODIGOVEICULO", CodigoVeiculo);
      cmd.Executar();
    }
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "DeletarCGVeiculo » " + passo, false);
    c.Falhou(e);
    return false;
  }
  if (renovou) fDM.AtualizarListaCRC();
  return true;
}

// Runs the same deletes as DeletarCGVeiculo but renews no CRC and refreshes no list. It returns
// nothing, so a refusal or failure can be seen only in the log.
void TServidorDB::ApagaPersonalizaVeiculoCG(int32_t CodigoVeiculo) {
  ExigirSessao();
  if (!DireitoCadastroCG("ApagaPersonalizaVeiculoCG")) return;
  std::string passo;
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    if (!DaEmpresa(t, scs::CG_VeiculoDaEmpresa, CodigoVeiculo))
      throw Exception(fmt::format("Veículo {} não é da empresa da sessão", CodigoVeiculo));
    // The lambda holds passo by reference, so the catch logs the last table reached. The text
    // changes between preparing and executing: the one with "Executa" means the statement was
    // built and its execution failed.
    const auto executar = [&](const scs::TPassoCG& d) {
      passo = fmt::format("ApagaPersonalizaVeiculoCG Código Veículo: {} Erro {}", CodigoVeiculo, d.nome);
      TComando cmd(t, d.sql);
      cmd.SetInteger("CODIGOVEICULO", CodigoVeiculo);
      passo = fmt::format("ApagaPersonalizaVeiculoCG Código Veículo: {} Erro Executa {}", CodigoVeiculo, d.nome);
      cmd.Executar();
    };
    for (const auto& d : scs::VeiculoCG_FaixasDelete) executar(d);
    executar(scs::VeiculoCG_VeiculosCG_Delete);
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "Update CRC Veículos » " + passo, false);
    c.Falhou(e);
  }
}

// True means the statement was committed, not that a vehicle had the group: the number of changed
// rows is not looked at.
bool TServidorDB::RetirarGrupoCGVeiculos(int32_t CodigoGrupoCG) {
  ExigirSessao();
  if (!DireitoCadastroCG("RetirarGrupoCGVeiculos")) return false;
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    if (!DaEmpresa(t, scs::CG_GrupoDaEmpresa, CodigoGrupoCG))
      throw Exception(fmt::format("Grupo de CG {} não é da empresa da sessão", CodigoGrupoCG));
    TComando cmd(t, scs::Veiculo_CG_RetiraGrupoCGVeiculos);
    cmd.SetInteger("CODIGO", CodigoGrupoCG);
    cmd.Executar();
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "Update CG Veículos » Veiculo.CG.RetiraGrupoCGVeiculos", false);
    c.Falhou(e);
    return false;
  }
  return true;
}

// For each vehicle the first query returns and each device type in the list, renews the CRC and
// notes the matching device, then tells the units after the commit. Database errors are rethrown
// to the client here, unlike in the other group methods.
void TServidorDB::VerificarPadraoAlarmes(int32_t CodigoOperacao, const sdb::ListaTiposDispositivos* TiposDipositivos) {
  ExigirSessao();
  auto& log = fDM.Log();
  log.InicioProcedimento(fmt::format("VerificarPadraoAlarmes [Operacao : {}]", CodigoOperacao), false);
  // The right is tested first, so a user without it is logged even when the list is empty. A null
  // or empty list means there is nothing to renew, and no connection is opened.
  if (!DireitoCadastroCG("VerificarPadraoAlarmes") || !TiposDipositivos || TiposDipositivos->GetCount() == 0) {
    log.TerminoProcedimento(false, stDebug);
    return;
  }
  tgr::ListaVeiculosAtualizarCG lista;
  TConexaoServico c(fDM);
  try {
    auto& t = c.Transacao();
    if (!DaEmpresa(t, scs::CG_OperacaoDaEmpresa, CodigoOperacao)) {
      log.Adicionar(fmt::format("VerificarPadraoAlarmes: operação [{}] não é da empresa da sessão", CodigoOperacao),
                    false, {}, stError);
      // This path leaves the try normally, without reaching the commit or the catch, so the
      // transaction is ended explicitly before returning.
      c.Desfazer();
      log.TerminoProcedimento(false, stDebug);
      return;
    }
    std::vector<int32_t> veiculos;
    {
      TComando q(t, scs::CG_Geral_AlarmesPlanoAtivo);
      q.SetInteger("CODIGOOPERACAO", CodigoOperacao);
      q.Executar();
      while (q.Proximo()) veiculos.push_back(q.Campo("CODIGOVEICULO").AsInteger());
      q.Fechar();
    }
    // Both commands are created once and reused for all vehicles. The query is closed after each
    // vehicle before the CRC statement runs.
    TComando dispositivos(t, scs::OperacoesEdita_AtualizarVeiculosCG);
    TComando crc(t, scs::Veiculo_CG_CRC_Update);
    for (int32_t veiculo : veiculos) {
      struct TDispositivo {
        int32_t grupo, codigo, tipo;
        std::string zoro, identificador;
      };
      // Holds one vehicle's devices, read once and then searched for each type, so the query does
      // not run again per type.
      std::vector<TDispositivo> tabela;
      dispositivos.LimparParametros();
      dispositivos.SetInteger("CODIGO", veiculo);
      dispositivos.Executar();
      while (dispositivos.Proximo())
        tabela.push_back(
            {dispositivos.Campo("CODIGO_GRUPO_CG").IsNull() ? 0 : dispositivos.Campo("CODIGO_GRUPO_CG").AsInteger(),
             dispositivos.Campo("CODIGODISPOSITIVO").AsInteger(),
             dispositivos.Campo("CODIGOTIPODISPOSITIVO").AsInteger(), dispositivos.Campo("ZORO").AsString(),
             dispositivos.Campo("IDENTIFICADOR").AsString()});
      dispositivos.Fechar();
      for (int32_t i = 0; i < TiposDipositivos->GetCount(); ++i) {
        const std::string id = TiposDipositivos->GetItems(i);
        // The same draw goes to the CRC row and, as text, to the list entry, so the unit is told
        // exactly the number that was stored.
        const int32_t novo = NovoCRC();
        crc.SetInteger("CRC", novo);
        crc.SetInteger("CODIGOVEICULO", veiculo);
        crc.SetString("DISPOSITIVO_IDENTIFICADOR", id);
        crc.Executar();
        const auto d = std::find_if(tabela.begin(), tabela.end(), [&](const auto& x) { return x.identificador == id; });
        // The CRC statement has already run at this point; only the notice is skipped. For types A
        // and B and a vehicle that has only A, two updates are executed and one entry is added.
        if (d == tabela.end()) continue;
        auto& e = lista.Add();
        e.CodigoVeiculo = veiculo;
        e.CodigoGrupoCGVeiculo = d->grupo;
        e.CodigoDispositivo = d->codigo;
        e.CodigoTipoDispositivo = d->tipo;
        e.NumeroSerie = d->zoro;
        e.NovoCRC = std::to_string(novo);
        e.IdentificadorDispositivo = d->identificador;
      }
    }
    c.Commit();
  } catch (const std::exception& e) {
    // Nothing half done: the CRCs renewed so far go back, and no unit is told of them.
    log.AdicionarErroCritico(&e, "VerificarPadraoAlarmes", false);
    c.Falhou(e);
    log.TerminoProcedimento(false, stDebug);
    throw;
  }
  // The units are told only of CRCs that are committed.
  if (lista.GetCount() > 0) {
    fDM.AtualizarVeiculosCG(lista);
    fDM.AtualizarListaCRC();
  }
  log.TerminoProcedimento(false, stDebug);
}

// Refused vehicles are logged and left out while the rest go on. A null list, or one with nothing
// admitted, gives false; otherwise the answer is that of the call on fDM.
bool TServidorDB::AtualizarVeiculosCG(const tgr::ListaVeiculosAtualizarCG* ListaVeiculos) {
  ExigirSessao();
  if (!ListaVeiculos) return false;
  // Configuration goes to units only of vehicles the session holds. Technologies are every
  // company's, and so is the CG their editor renews: their keepers, the administrators of the
  // operating company, send it to any company's vehicles.
  const bool todas = EhAdministradorOperadora();
  tgr::ListaVeiculosAtualizarCG admitidos;
  for (int32_t i = 0; i < ListaVeiculos->GetCount(); ++i) {
    const auto* v = ListaVeiculos->GetItems(i);
    if (!v) continue;
    // For an operating-company administrator the first test settles it, and the session's vehicle
    // keys are not consulted.
    if (todas || SessaoDetemVeiculo(*fSessao, v->CodigoVeiculo)) {
      admitidos.Add().Assign(*v);
      continue;
    }
    fDM.LogComandos().Adicionar(fmt::format("AtualizarVeiculosCG » Veículo recusado [{}] Usuario[{}]", v->CodigoVeiculo,
                                            LerSessaoInteiro("CODIGOUSUARIO", 0)),
                                false, {}, stError);
  }
  if (admitidos.GetCount() == 0) return false;
  return fDM.AtualizarVeiculosCG(admitidos);
}

// Stores the CRC the client supplies; no number is drawn here. Ownership is settled first and the
// change is then made by fDM, so this method writes nothing itself. It returns nothing, and each
// refusal is visible only in the log.
void TServidorDB::AlteraCRCVeiculoCG(int32_t CodigoVeiculo, int32_t CodigoCRC,
                                     const std::string& IdentificadorDispositivo) {
  ExigirSessao();
  if (!DireitoCadastroCG("AlteraCRCVeiculoCG")) return;
  // The session's company's vehicles; any company's for the technologies' keepers (see
  // AtualizarVeiculosCG); the renewal of a vehicle that does not exist changes no row.
  if (EhAdministradorOperadora()) {
    fDM.AlteraCRCVeiculoCG(CodigoVeiculo, CodigoCRC, IdentificadorDispositivo);
    return;
  }
  // Stays false until the query has answered. A failed check leaves through the catch, so it is
  // logged as an error and not as a vehicle of another company.
  bool daEmpresa = false;
  TConexaoServico c(fDM);
  try {
    daEmpresa = DaEmpresa(c.Transacao(), scs::CG_VeiculoDaEmpresa, CodigoVeiculo);
    c.Commit();
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "AlteraCRCVeiculoCG", false);
    c.Falhou(e);
    return;
  }
  if (!daEmpresa) {
    fDM.Log().Adicionar(fmt::format("AlteraCRCVeiculoCG: veículo [{}] não é da empresa da sessão", CodigoVeiculo),
                        false, {}, stError);
    return;
  }
  fDM.AlteraCRCVeiculoCG(CodigoVeiculo, CodigoCRC, IdentificadorDispositivo);
}

// Accepted and not acted on: the vehicle's CRCs change through AlteraCRCVeiculoCG.
void TServidorDB::AlteraCRCVeiculo(const std::string& /*DispositivoIdentificador*/, int32_t /*CodigoVeiculo*/) {
  // The session is still required, so a call without one is treated as in the other methods even
  // though nothing follows.
  ExigirSessao();
}

}  // namespace dbclient
