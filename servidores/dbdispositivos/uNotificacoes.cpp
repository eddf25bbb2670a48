/*
 * Sends this program's notifications to the other servers through one shared broker channel, most
 * of them as a list object under a function name. With no channel set, a notification is dropped
 * without an error, and callers are not told whether it was delivered. The collector events also
 * touch the database: they are numbered, stored and committed first, and announced afterwards.
 */
#include "servidores/dbdispositivos/uNotificacoes.h"

#include <atomic>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "servidores/dbdispositivos/FuncoesComunsDB.h"

namespace dbd {

namespace {
// Not owned here. Senders load the pointer and then use it without a lock, so the channel must
// outlive calls already under way; setting null stops only later ones.
std::atomic<TCanalComunicacao*> gCanal{nullptr};

// nome is the parameter name the object travels under: the callers use "Lista" towards DBClient
// and "Mensagem" towards ServidorProcessos and HistoricoStatusColeta.
void EnviarLista(const std::string& destino, const std::string& funcao, const std::string& nome,
                 const contrato::TROComplexType& lista) {
  if (auto* c = gCanal.load()) c->SolicitarInformacaoObjetosRO("", destino, funcao, {nome}, {&lista});
}
}  // namespace

void DefinirCanalNotificacoes(TCanalComunicacao* canal) { gCanal = canal; }
TCanalComunicacao* CanalNotificacoes() { return gCanal.load(); }

namespace uFuncoesDBClient {
void EnviarComandosDispositivo(const TipoGeoReferenciamento_Intf::ListaComandoDispositivo& lista) {
  EnviarLista("DBClient", "EnviarComandosDispositivo", "Lista", lista);
}
void ProcessarSetores(const contrato::TROArray& lista) { EnviarLista("DBClient", "ProcessarSetores", "Lista", lista); }
void InformarNovoStatusVeiculo(const ServidorDataBase_Intf::ListaStatusVeiculo& lista) {
  EnviarLista("DBClient", "InformarNovoStatusVeiculo", "Lista", lista);
}
void AtualizarStatusComandoListaDBC(const TipoGeoReferenciamento_Intf::ListaStatusComando& lista) {
  EnviarLista("DBClient", "AtualizarStatusComandoListaDBC", "Lista", lista);
}
void InformarNovasMensagens(const contrato::TROArray& lista) {
  EnviarLista("DBClient", "InformarNovasMensagens", "Lista", lista);
}
void TestarConexaoDB() {
  if (auto* c = gCanal.load()) c->EnviarMensagemServidores("", "DBClient", "TestarConexaoDB", "");
}
}  // namespace uFuncoesDBClient

namespace uFuncoesServProcessos {
void NovosAlarmes() {
  if (auto* c = gCanal.load()) c->EnviarMensagemServidores("", "ServidorProcessos", "NovosAlarmes", "");
}
void NotificarMacros(const contrato::TROArray& lista) {
  EnviarLista("ServidorProcessos", "NotificarMacros", "Mensagem", lista);
  EnviarLista("HistoricoStatusColeta", "NotificarMacros", "Mensagem", lista);
}
// Names and values are two parallel lists matched by position, so a new field has to go into both
// at the same place.
void NotificarStatusMacro(const std::string& numeroSerie, int codigoVeiculo, int codigoDispositivoApontamento,
                          TDateTime dataHoraGMT, bool origemMobile, int statusColeta) {
  if (auto* c = gCanal.load())
    c->SolicitarInformacao(
        "", "HistoricoStatusColeta", "NotificarStatusMacro",
        {"NumeroSerie", "CodigoVeiculo", "CodigoDispositivoApontamento", "DataHoraGMT", "OrigemMobile", "StatusColeta"},
        {contrato::Variant(numeroSerie), contrato::Variant(codigoVeiculo),
         contrato::Variant(codigoDispositivoApontamento), contrato::Variant(dataHoraGMT),
         contrato::Variant(origemMobile), contrato::Variant(statusColeta)});
}

// Stores the events inside the caller's transaction and leaves commit or rollback to the caller.
// It also writes the new codes into the list, so the notification sent later carries the codes of
// the stored rows.
void GravarEventosColetor(plataforma::bd::TTransacao& tra,
                          TipoGeoReferenciamento_Intf::ListaNotificacaoColetor& lista) {
  using namespace plataforma::bd;
  const int n = lista.GetCount();
  if (n == 0) return;
  // Reserves n codes in one call and gets the last of them: with n = 3 and ultimo = 107, the
  // events receive 105, 106 and 107 in list order.
  const int64_t ultimo = tra.Banco().ProximoValorGerador(tra, "GEN_TABELAS_BUFFER_PROCESSOS", n);
  TComando ins(tra,
               "INSERT INTO TABELAS_BUFFER_PROCESSOS (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, "
               "LATITUDE, LONGITUDE, CODIGOFUNCAO, CODIGOCAMPO, CODIGOVALORVALIDO, TEMPOSLA, MATRICULA, SETOR, "
               "CODIGOTR, VALOR, CODIGO_OS, TIPO_FUNCAO, CODIGO_DISPOSITIVO_MOBILE) VALUES (:CODIGO, "
               ":CODIGOVEICULO, :CODIGODISPOSITIVO, :DATAHORA, :LATITUDE, :LONGITUDE, :CODIGOFUNCAO, "
               ":CODIGOCAMPO, :CODIGOVALORVALIDO, :TEMPOSLA, :MATRICULA, :SETOR, :CODIGOTR, :VALOR, :CODIGO_OS, "
               ":TIPO_FUNCAO, :CODIGO_DISPOSITIVO_MOBILE)");
  // One command serves all rows, so every parameter is set again on each turn, including the NULL
  // for an event without a service order.
  for (int i = 0; i < n; ++i) {
    auto& it = *lista.GetItems(i);
    it.Codigo = ultimo - n + 1 + i;
    ins.SetInt64("CODIGO", it.Codigo);
    ins.SetInteger("CODIGOVEICULO", it.CodigoVeiculo);
    ins.SetInteger("CODIGODISPOSITIVO", it.CodigoDispositivo);
    ins.SetDateTime("DATAHORA", it.DataHora);
    ins.SetInteger("LATITUDE", it.Latitude);
    ins.SetInteger("LONGITUDE", it.Longitude);
    ins.SetInteger("CODIGOFUNCAO", it.CodigoFuncao);
    ins.SetInteger("CODIGOCAMPO", it.CodigoCampo);
    ins.SetInteger("CODIGOVALORVALIDO", it.CodigoValorValido);
    ins.SetDouble("TEMPOSLA", it.TempoSLA);
    ins.SetString("MATRICULA", it.Matricula);
    ins.SetString("SETOR", it.Setor);
    ins.SetInteger("CODIGOTR", it.CodigoTR);
    ins.SetString("VALOR", it.Valor);
    // A service-order number is text ("12A"): stored as it came.
    if (it.CodigoOS.empty())
      ins.SetNull("CODIGO_OS");
    else
      ins.SetString("CODIGO_OS", it.CodigoOS);
    ins.SetString("TIPO_FUNCAO", std::to_string(it.TipoFuncao));
    ins.SetInteger("CODIGO_DISPOSITIVO_MOBILE", it.CodigoMobile);
    ins.Executar();
  }
}

// Announces without storing; the codes in the list are sent as they stand.
void EnviarEventosColetor(const TipoGeoReferenciamento_Intf::ListaNotificacaoColetor& lista) {
  EnviarLista("ServidorProcessos", "NotificarEventosColetor", "Mensagem", lista);
}

// Commits before announcing, so a server that reacts at once can already read the rows. An empty
// list skips the database but is still announced. False means nothing was stored or announced;
// true means the rows were stored, if there were any, and the send was called.
bool NotificarEventosColetor(
    plataforma::bd::TBancoDados& banco, TipoGeoReferenciamento_Intf::ListaNotificacaoColetor& lista,
    TNorvaleLogger* log,
    const std::function<void(const TipoGeoReferenciamento_Intf::ListaNotificacaoColetor&)>& enviar) {
  const int n = lista.GetCount();
  if (n > 0) {
    std::unique_ptr<plataforma::bd::TTransacao> tra;
    std::string passo = "Iniciar Transação";
    try {
      tra = CriarConexao(banco);
      passo = "Gravar";
      GravarEventosColetor(*tra, lista);
      passo = "Commit";
      tra->Commit();
    } catch (const std::exception& e) {
      // tra is still null here when CriarConexao itself failed. Codes already written into the
      // list are not reset by the rollback.
      ReverterTransacao(tra.get());
      if (log)
        log->Adicionar(fmt::format("NotificarEventosColetor.{}: {} - {} eventos desfeitos, processos não notificado",
                                   passo, e.what(), n),
                       false, {}, stError);
      return false;
    }
  }
  // Outside the try: an exception from the send reaches the caller with the rows already
  // committed, so repeating the whole call would store them a second time under new codes.
  if (enviar)
    enviar(lista);
  else
    EnviarEventosColetor(lista);
  return true;
}
}  // namespace uFuncoesServProcessos

}  // namespace dbd
