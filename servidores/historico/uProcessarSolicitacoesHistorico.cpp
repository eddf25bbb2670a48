/*
 * Turns one received message into work on the history database module. The constructor reserves a
 * delivery turn for the two packet functions, and ProcessarRespostaComando later checks the size,
 * picks the handler by function name and asks for an authorized broker user where data changes.
 * Handlers read the JSON body strictly, so a bad member throws and ends in one log line. Packet
 * records go through vez_ to ProcessarHistorico, while the other handlers call the module
 * directly. Only the pending-download handler may answer the sender.
 */
#include "servidores/historico/uProcessarSolicitacoesHistorico.h"

#include <cmath>
#include <limits>

#include "componentes/Utils/uGerenteComunicacao.h"
#include "componentes/Utils/uTradutorMQ.h"
#include "plataforma/json/leitor.h"
#include "servidores/historico/uDMPrincipal.h"

namespace hist {

using namespace plataforma::json;
using DBDispositivos_Intf::TLocalizacaoZORO;

namespace {
// A JSON number truncated toward zero; anything else (a text, a value out of range) fails the
// message with one log line. Keys of growing tables (command codes) are read as int64_t, taken
// whole from an integer member: a double would lose the last digits past 2^53.
template <typename T = int32_t>
T Inteiro(const Json& o, const char* nome) {
  const Json* m = Membro(o, nome);
  if (m && !m->is_number()) throw EConvertError(fmt::format("Membro {} não é um número", nome));
  const auto foraDaFaixa = [&](const auto& v) {
    return EConvertError(fmt::format("Membro {} fora da faixa de um inteiro: {}", nome, v));
  };
  // The JSON library keeps a parsed non-negative integer as unsigned, so it is compared as
  // uint64_t: 18446744073709551615 is refused instead of wrapping to -1. Negative integers take
  // the next branch.
  if (m && m->is_number_unsigned()) {
    const auto v = m->get<uint64_t>();
    if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) throw foraDaFaixa(v);
    return static_cast<T>(v);
  }
  if (m && m->is_number_integer()) {
    const auto v = m->get<int64_t>();
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) throw foraDaFaixa(v);
    return static_cast<T>(v);
  }
  // -min is a power of two, exact as a double, where max may not be.
  const double v = std::trunc(LerNumero(o, nome));
  // Written as a negated range test so that NaN, which fails every comparison, is refused too. For
  // int32_t, 2147483647.9 was truncated to 2147483647 and passes, while 2147483648.0 is refused.
  if (!(v >= static_cast<double>(std::numeric_limits<T>::min()) &&
        v < -static_cast<double>(std::numeric_limits<T>::min())))
    throw foraDaFaixa(v);
  return static_cast<T>(v);
}

// Gives back an empty position when the member yields none, so callers can dereference the result
// without a test.
std::unique_ptr<TLocalizacaoZORO> Posicao(const Json& o) {
  auto p = JsonToObjetoRO<TLocalizacaoZORO>(Membro(o, "UltimaPosicaoConhecida"));
  return p ? std::move(p) : std::make_unique<TLocalizacaoZORO>();
}
}  // namespace

TProcessarSolicitacoesDBD::TProcessarSolicitacoesDBD(const TParametrosProcessarSolicitacoes& p)
    : TProcessarSolicitacoes(p) {
  // Made on the reader's thread in delivery order: the packet functions take their turn now.
  if (StringsIguais(p.Funcao, "InserirBaixaRastreamento") || StringsIguais(p.Funcao, "AtualizarIDPacote"))
    if (auto* dm = dmPrincipal()) vez_.Tomar(dm->Sequenciador());
}

TProcessarSolicitacoesDBD::~TProcessarSolicitacoesDBD() = default;

// The base class runs first, and the database module applies the settings after it. Without a
// module only the base part happens.
void TProcessarSolicitacoesDBD::InformarConfiguracoesGerais() {
  TProcessarSolicitacoes::InformarConfiguracoesGerais();
  if (auto* dm = dmPrincipal()) dm->AplicarConfiguracoesGerais();
}

// The decision rests on the broker's user, not on the sender name in the message, which is only
// logged. A false result means the caller drops the message.
bool TProcessarSolicitacoesDBD::RemetenteAutorizado(TdmPrincipal& dm) {
  if (dm.UsuarioComandosAutorizado(UsuarioBroker())) return true;
  dm.Log().Adicionar(fmt::sprintf("[%s] Função [%s] vinda de [%s] recusada: usuário do ActiveMQ [%s] não autorizado",
                                  Identificador(), Funcao(), Sender(), UsuarioBroker()),
                     false, {}, stError);
  return false;
}

void TProcessarSolicitacoesDBD::ProcessarRespostaComando() {
  TdmPrincipal* dm = dmPrincipal();
  if (!dm) return;
  // The size is tested before any handler parses the body, so an oversized message costs one log
  // line and no JSON tree.
  if (Mensagem().size() > dm->TamanhoMaximoMensagem()) {
    dm->Log().Adicionar(fmt::format("Mensagem [{}] de {} recusada: {} bytes (máximo {})", Funcao(), Sender(),
                                    Mensagem().size(), dm->TamanhoMaximoMensagem()),
                        false, {}, stError);
    return;
  }
  try {
    // Names are tried in order and the first match wins. PingDBClient has an empty branch on
    // purpose of matching: it does nothing, yet stays out of the unknown-function warning at the
    // end.
    if (FuncaoAtual("AtualizarIDPacote")) {
      if (RemetenteAutorizado(*dm)) AtualizarIDPacote(*dm);
    } else if (FuncaoAtual("InserirBaixaRastreamento")) {
      if (RemetenteAutorizado(*dm)) InserirBaixaRastreamento(*dm);
    } else if (FuncaoAtual("InserirPendenciaBaixaHistorico")) {
      if (RemetenteAutorizado(*dm)) InserirPendenciaBaixaHistorico(*dm);
    } else if (FuncaoAtual("NotificarFinalizacaoBHR")) {
      if (RemetenteAutorizado(*dm)) NotificarFinalizacaoBHR(*dm);
    } else if (FuncaoAtual("AtualizarListaCRC") || FuncaoAtual("AtualizarVeiculo")) {
      if (RemetenteAutorizado(*dm)) dm->AtualizarVeiculos();
    } else if (FuncaoAtual("PingDBClient")) {
    } else if (FuncaoAtual("TestarConexaoDB")) {
      dm->TestarConexao(2);
    } else if (FuncaoAtual("TestarConexao")) {
      dm->TestarConexao(1);
    } else if (FuncaoAtual("InformarConfiguracoesGerais")) {
      TProcessarSolicitacoes::ProcessarRespostaComando();
    } else {
      dm->Log().Adicionar(fmt::format("WARNING Função não identificada: [{}]", Funcao()), false, {}, stWarning);
    }
  } catch (const std::exception& e) {
    // A message that cannot be read is refused for good: one line, nothing stored.
    dm->Log().Adicionar(
        fmt::format("TProcessarSolicitacoesDBD.{} [{}]: {} - {}", Funcao(), Sender(), NomeClasseExcecao(e), e.what()),
        false, {}, stError);
  }
}

void TProcessarSolicitacoesDBD::InserirBaixaRastreamento(TdmPrincipal& dm) {
  const Json o = CorpoJSon();
  auto p = std::make_unique<DBDispositivos_Intf::THistoricoRastreamento>();
  p->NumeroSerie = LerTexto(o, "NumeroSerie");
  p->Dispositivo = LerTexto(o, "Dispositivo");
  p->Tecnologia = LerTexto(o, "Tecnologia");
  p->IDPacotes = Inteiro(o, "IdPacotes");
  p->CodPendencia = Inteiro<int64_t>(o, "CodPendencia");
  p->Versao = Inteiro(o, "Versao");
  p->TipoBaixa = LerBooleano(o, "TipoBaixa");
  if (auto l = JsonToObjetoRO<DBDispositivos_Intf::ListaPontosBaixaHistorico>(Membro(o, "Pontos")))
    p->GetPontosLista().Assign(*l);
  p->GetUltimaPosicaoConhecida().Assign(*Posicao(o));
  // The packet owns its record through a unique_ptr and cannot be copied; holding it in a
  // shared_ptr keeps the lambda below copyable. The lambda refers to dm, which must therefore
  // outlive the delivery.
  auto pacote = std::make_shared<TPacoteHistorico>(TPacoteHistorico{std::move(p), TokenConclusao()});
  vez_.Entregar([&dm, pacote] { dm.ProcessarHistorico(std::move(*pacote)); });
}

// Sends a record down the same ordered path as InserirBaixaRastreamento, but fills neither points,
// pending code, version nor download type. The packet member is spelled "IDPacote" here and
// "IdPacotes" there.
void TProcessarSolicitacoesDBD::AtualizarIDPacote(TdmPrincipal& dm) {
  const Json o = CorpoJSon();
  auto p = std::make_unique<DBDispositivos_Intf::THistoricoRastreamento>();
  p->NumeroSerie = LerTexto(o, "NumeroSerie");
  p->IDPacotes = Inteiro(o, "IDPacote");
  p->Dispositivo = LerTexto(o, "Dispositivo");
  p->Tecnologia = LerTexto(o, "Tecnologia");
  p->GetUltimaPosicaoConhecida().Assign(*Posicao(o));
  auto pacote = std::make_shared<TPacoteHistorico>(TPacoteHistorico{std::move(p), TokenConclusao()});
  vez_.Entregar([&dm, pacote] { dm.ProcessarHistorico(std::move(*pacote)); });
}

// Catches its own errors so that a failed insert can still be answered, with Resultado 0. The
// serial and description live outside the try for that answer; a failure before Descricao is read
// leaves it empty, and no answer goes out.
void TProcessarSolicitacoesDBD::InserirPendenciaBaixaHistorico(TdmPrincipal& dm) {
  std::string ns;
  int64_t resultado = 0;
  std::string descricao;
  try {
    const Json o = CorpoJSon();
    TSolicitacaoBaixaHist s;
    s.NumeroSerie = ns = LerTexto(o, "NumeroSerie");
    s.IdentificadorDispositivo = LerTexto(o, "IdentificadorDispositivo");
    s.IdentificadorTecnologia = LerTexto(o, "IdentificadorTecnologia");
    s.Descricao = descricao = LerTexto(o, "Descricao");
    s.UltimaPosicaoConhecida = Posicao(o);
    resultado = dm.InserirBaixaHistorico(std::move(s));
  } catch (const std::exception& e) {
    dm.Log().AdicionarErroCritico(&e, "TProcessarSolicitacoesDBD.InserirPendenciaBaixaHistorico", false);
    resultado = 0;
  }
  std::string maiusc = descricao;
  // toupper needs a value in the unsigned char range; the bytes of accented UTF-8 letters may be
  // negative as plain char.
  for (auto& c : maiusc) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Only descriptions containing "firmware", in any case, are answered: "Novo Firmware 3" matches,
  // "Baixa manual" does not.
  if (maiusc.find("FIRMWARE") != std::string::npos)
    Canal().SolicitarInformacao(Sender(), TopicoOrigem(), Funcao(), {"NumeroSerie", "Resultado"},
                                {contrato::Variant(ns), contrato::Variant(resultado)});
}

// Has no try of its own: an unreadable member reaches the catch in ProcessarRespostaComando, and
// nothing is registered.
void TProcessarSolicitacoesDBD::NotificarFinalizacaoBHR(TdmPrincipal& dm) {
  const Json o = CorpoJSon();
  dm.RegistrarFinalizacaoBHR(LerTexto(o, "NumeroSerie"), Inteiro<int64_t>(o, "CodigoComando"));
}

}  // namespace hist
