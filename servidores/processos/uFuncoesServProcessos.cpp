/*
 * Turns calls from the processing workers into named messages on one shared broker channel. The
 * host places the channel in gCanal through DefinirCanal, and each sender loads that pointer once,
 * then passes a destination, a message name and parallel lists of parameter names and values.
 * Plain values travel as Variants, while contract objects are passed by address. With no channel
 * set, most senders return silently, InformarNovosPeriodicos answers false and
 * EnviarComandosDispositivo raises.
 */
#include "servidores/processos/uFuncoesServProcessos.h"

#include <atomic>

#include <fmt/format.h>

#include "plataforma/base/excecoes.h"

#include "componentes/Utils/uConexaoStomp.h"
#include "componentes/Utils/uGerenteComunicacao.h"

namespace processos {

namespace {
// Not owned here. Senders copy the pointer into a local before testing it, so a
// DefinirCanal(nullptr) between the test and the call cannot turn the tested pointer into null.
std::atomic<TCanalComunicacao*> gCanal{nullptr};

constexpr const char* kDBClient = "DBClient";
}  // namespace

void DefinirCanal(TCanalComunicacao* canal) { gCanal = canal; }
bool CanalDefinido() { return gCanal.load() != nullptr; }

void InformarNovosAlarmes(const ServidorDataBase_Intf::ListaAvisoNovosAlarmes& lista) {
  if (auto* c = gCanal.load())
    c->SolicitarInformacaoObjetosRO("", kDBClient, "InformarNovosAlarmes", {"Lista"}, {&lista});
}

bool InformarNovosPeriodicos(const TipoGeoReferenciamento_Intf::ListaPontoPeriodico& lista,
                             std::shared_ptr<TConclusaoMensagem> conclusao) {
  auto* c = gCanal.load();
  if (!c) return false;
  // Built only once a channel is known, so on a false return the token was never handed to the
  // send scope. It is a named local because it has to stay in force while the next line sends.
  TEscopoEnvio escopo(std::move(conclusao), true);
  c->SolicitarInformacaoObjetosRO("", kDBClient, "InformarNovosPeriodicos", {"Lista"}, {&lista});
  return true;
}

// Names and values are matched by position, so both lists must change together. The date goes
// through DeDataHora, unlike the percentage, which uses the plain constructor.
void InformaCumprimentoSetor(double porcentagem, int32_t codigoSetor, TDateTime dataHora,
                             const std::string& descricao) {
  if (auto* c = gCanal.load())
    c->SolicitarInformacao("", kDBClient, "InformaCumprimentoSetor",
                           {"Porcentagem", "CodigoSetor", "DataHora", "Descricao"},
                           {contrato::Variant(porcentagem), contrato::Variant(codigoSetor),
                            contrato::Variant::DeDataHora(dataHora), contrato::Variant(descricao)});
}

// This one goes to its own destination, and its message name and its parameter "Mensagem" differ
// from the function's name. The receiver sees those strings, so renaming the function must not
// alter them.
void InformarReprocessamentoAlarmes(const ServidorDataBase_Intf::ListaInteiro& lista) {
  if (auto* c = gCanal.load())
    c->SolicitarInformacaoObjetosRO("", "DBClient.Bridge.Reprocessamento", "InformarReprocessamento", {"Mensagem"},
                                    {&lista});
}

void AtualizarParciais(const ServidorDataBase_Intf::TParciais& item) {
  if (auto* c = gCanal.load()) c->SolicitarInformacaoObjetosRO("", kDBClient, "AtualizarParciais", {"Item"}, {&item});
}

void EnviarComandosDispositivo(const TipoGeoReferenciamento_Intf::ListaComandoDispositivo& lista) {
  // Driver alerts: without the broker link they cannot go, and the caller logs them as lost.
  auto* c = gCanal.load();
  if (!c)
    throw Exception(
        fmt::format("Sem canal com o ActiveMQ: {} comando(s) ao motorista não enviado(s)", lista.GetCount()));
  c->SolicitarInformacaoObjetosRO("", kDBClient, "EnviarComandosDispositivo", {"Lista"}, {&lista});
}

void BuscarEnderecoObjetoDBC(double lat, double lon, const std::string& guid) {
  if (auto* c = gCanal.load())
    c->SolicitarInformacao("", kDBClient, "BuscarEnderecoObjeto", {"Lat", "Lon", "GUID"},
                           {contrato::Variant(lat), contrato::Variant(lon), contrato::Variant(guid)});
}

// Mixes both kinds of parameter in one request: four texts as Variants, then the position as an
// object under its own name list.
void InserirPendenciaBaixaHistorico(const std::string& numeroSerie, const std::string& identificadorDispositivo,
                                    const std::string& identificadorTecnologia, const std::string& descricao,
                                    const DBDispositivos_Intf::TLocalizacaoZORO& ultimaPosicao) {
  if (auto* c = gCanal.load())
    c->SolicitarInformacao("", "DBDispositivosHistorico", "InserirPendenciaBaixaHistorico",
                           {"NumeroSerie", "IdentificadorDispositivo", "IdentificadorTecnologia", "Descricao"},
                           {contrato::Variant(numeroSerie), contrato::Variant(identificadorDispositivo),
                            contrato::Variant(identificadorTecnologia), contrato::Variant(descricao)},
                           {"UltimaPosicaoConhecida"}, {&ultimaPosicao});
}

void InserirPendenciaBaixaHistorico(const std::string& numeroSerie, const std::string& identificadorDispositivo,
                                    const std::string& identificadorTecnologia, const std::string& descricao) {
  DBDispositivos_Intf::TLocalizacaoZORO vazia;
  // Set explicitly because DataHora 0 is what marks the position as empty. The channel test is
  // left to the full form called next.
  vazia.DataHora = 0;
  InserirPendenciaBaixaHistorico(numeroSerie, identificadorDispositivo, identificadorTecnologia, descricao, vazia);
}

}  // namespace processos
