#include "plataforma/http/clientes/WsTamuk.h"

#include <fmt/format.h>

#include "plataforma/config/ini.h"
#include "plataforma/http/xml_soap.h"

namespace NewLibrary_Intf {

using namespace plataforma::http;

ConfiguracaoWsTamuk ConfiguracaoWsTamuk::Ler(plataforma::config::ArquivoIni& ini) {
  ConfiguracaoWsTamuk c;
  c.Host = ini.LerTexto("WsTamuk", "Host", c.Host);
  c.Namespace = ini.LerTexto("WsTamuk", "Namespace", c.Namespace);
  c.TempoLimite = std::chrono::milliseconds(ini.LerInteiro("WsTamuk", "TempoLimite", c.TempoLimite.count()));
  return c;
}

std::string ConfiguracaoWsTamuk::Location() const { return fmt::format("http://{}:10230/WsTamuk.asmx", Host); }
std::string ConfiguracaoWsTamuk::Wsdl() const { return Location() + "?WSDL"; }

void ConfigurarCanalWsTamuk(CanalHttp& canal, const ConfiguracaoWsTamuk& configuracao) {
  canal.TempoEnvio = configuracao.TempoLimite;
  canal.TempoRecebimento = configuracao.TempoLimite;
}

TWsTamuk_Proxy::TWsTamuk_Proxy(MensagemSoap& mensagem, CanalHttp& canal, ConfiguracaoWsTamuk configuracao,
                               std::string interfaceName, RegistroSoap registro)
    : fMensagem(mensagem),
      fCanal(canal),
      fConfiguracao(std::move(configuracao)),
      fInterface(interfaceName.empty() ? "WsTamuk" : std::move(interfaceName)),
      fRegistro(std::move(registro)) {
  fMensagem.CabecalhoClientID = true;
  const std::string endereco = fCanal.TargetUrl.empty() ? fConfiguracao.Location() : fCanal.TargetUrl;
  if (fRegistro && EnderecoSemTls(endereco))
    fRegistro(
        fmt::format("Warning: the field-service address {} is plain HTTP; Login and TransfEstoque would send passwords "
                    "unencrypted",
                    endereco));
}

template <class R>
std::unique_ptr<R> TWsTamuk_Proxy::Chamar(std::string_view operacao, const contrato::TROComplexType& pedido) {
  auto r = Despachar(operacao, pedido, R::StaticClassInfo());
  return std::unique_ptr<R>(static_cast<R*>(r.release()));
}

std::unique_ptr<contrato::TROComplexType> TWsTamuk_Proxy::Despachar(std::string_view operacao,
                                                                    const contrato::TROComplexType& pedido,
                                                                    const contrato::ClasseInfo& resposta) {
  const std::string op(operacao);
  std::vector<std::pair<std::string, std::string>> a;
  a.reserve(28);
  a.emplace_back("Action", fConfiguracao.Namespace + op);
  a.emplace_back("Location", fConfiguracao.Location());
  a.emplace_back("remap_CargaColaborador", fConfiguracao.Namespace + "CargaColaborador");
  a.emplace_back("remap_ConfimacaoCombustivel", fConfiguracao.Namespace + "ConfimacaoCombustivel");
  a.emplace_back("remap_ConsCombustivel", fConfiguracao.Namespace + "ConsCombustivel");
  a.emplace_back("remap_EnvioKM", fConfiguracao.Namespace + "EnvioKM");
  a.emplace_back("remap_FinalizarAtendimento", fConfiguracao.Namespace + "FinalizarAtendimento");
  a.emplace_back("remap_FinalizarAtividade", fConfiguracao.Namespace + "FinalizarAtividade");
  a.emplace_back("remap_IniciarAtendimento", fConfiguracao.Namespace + "IniciarAtendimento");
  a.emplace_back("remap_IniciarAtividade", fConfiguracao.Namespace + "IniciarAtividade");
  a.emplace_back("remap_IntegraMacroArea", fConfiguracao.Namespace + "IntegraMacroArea");
  a.emplace_back("remap_IntegraPontoEncontro", fConfiguracao.Namespace + "IntegraPontoEncontro");
  a.emplace_back("remap_IntegraTecnico", fConfiguracao.Namespace + "IntegraTecnico");
  a.emplace_back("remap_IntegraVeiculo", fConfiguracao.Namespace + "IntegraVeiculo");
  a.emplace_back("remap_Login", fConfiguracao.Namespace + "Login");
  a.emplace_back("remap_Logout", fConfiguracao.Namespace + "Logout");
  a.emplace_back("remap_Pausa", fConfiguracao.Namespace + "Pausa");
  a.emplace_back("remap_SelecaoOS", fConfiguracao.Namespace + "SelecaoOS");
  a.emplace_back("remap_ServicosRoteirados", fConfiguracao.Namespace + "ServicosRoteirados");
  a.emplace_back("remap_SolCombustivel", fConfiguracao.Namespace + "SolCombustivel");
  a.emplace_back("remap_TransfEstoque", fConfiguracao.Namespace + "TransfEstoque");
  a.emplace_back("SOAPInputNameOverride", op);
  a.emplace_back("SOAPOutputNameOverride", op + "Response");
  a.emplace_back("Style", "document");
  a.emplace_back("TargetNamespace", fConfiguracao.Namespace);
  a.emplace_back("Type", "SOAP");
  a.emplace_back("Use", "literal");
  a.emplace_back("Wsdl", fConfiguracao.Wsdl());
  ChamadaSoap chamada(fMensagem, fCanal, std::move(a));
  std::unique_ptr<contrato::TROComplexType> resultado;
  fMensagem.Inicializar("NewLibrary", fInterface, op);
  fMensagem.EscreverParametro("pObj", pedido);
  chamada.Despachar(LogEnvelopes ? fRegistro : RegistroSoap{}, kCamposSenha);
  if (pugi::xml_node n = LeitorXml::Procurar(fMensagem.Resposta(), op + "Result"))
    resultado = LeitorXml::Ler(n, resposta, fMensagem.OrdemEstrita);
  return resultado;
}

std::unique_ptr<TRespConsCombustivel> TWsTamuk_Proxy::ConsCombustivel(const TReqConsCombustivel& pObj) {
  return Chamar<TRespConsCombustivel>("ConsCombustivel", pObj);
}
std::unique_ptr<TRespFinalizarAtendimento> TWsTamuk_Proxy::FinalizarAtendimento(const TReqFinalizarAtendimento& pObj) {
  return Chamar<TRespFinalizarAtendimento>("FinalizarAtendimento", pObj);
}
std::unique_ptr<TRespIniciarAtendimento> TWsTamuk_Proxy::IniciarAtendimento(const TReqIniciarAtendimento& pObj) {
  return Chamar<TRespIniciarAtendimento>("IniciarAtendimento", pObj);
}
std::unique_ptr<TRespIniciarAtividade> TWsTamuk_Proxy::IniciarAtividade(const TReqIniciarAtividade& pObj) {
  return Chamar<TRespIniciarAtividade>("IniciarAtividade", pObj);
}
std::unique_ptr<TRespFinalizarAtividade> TWsTamuk_Proxy::FinalizarAtividade(const TReqFinalizarAtividade& pObj) {
  return Chamar<TRespFinalizarAtividade>("FinalizarAtividade", pObj);
}
std::unique_ptr<TRespLogin> TWsTamuk_Proxy::Login(const TReqLogin& pObj) { return Chamar<TRespLogin>("Login", pObj); }
std::unique_ptr<TRespLogout> TWsTamuk_Proxy::Logout(const TReqLogout& pObj) {
  return Chamar<TRespLogout>("Logout", pObj);
}
std::unique_ptr<TRespPausa> TWsTamuk_Proxy::Pausa(const TReqPausa& pObj) { return Chamar<TRespPausa>("Pausa", pObj); }
std::unique_ptr<TRespSolCombustivel> TWsTamuk_Proxy::SolCombustivel(const TReqSolCombustivel& pObj) {
  return Chamar<TRespSolCombustivel>("SolCombustivel", pObj);
}
std::unique_ptr<TRespEnvioKM> TWsTamuk_Proxy::EnvioKM(const TReqEnvioKM& pObj) {
  return Chamar<TRespEnvioKM>("EnvioKM", pObj);
}
std::unique_ptr<TRespSelecaoOS> TWsTamuk_Proxy::SelecaoOS(const TReqSelecaoOS& pObj) {
  return Chamar<TRespSelecaoOS>("SelecaoOS", pObj);
}
std::unique_ptr<TRespConfirmaCombustivel> TWsTamuk_Proxy::ConfimacaoCombustivel(const TReqConfirmaCombustivel& pObj) {
  return Chamar<TRespConfirmaCombustivel>("ConfimacaoCombustivel", pObj);
}
std::unique_ptr<TRespIntegraPontoEncontro> TWsTamuk_Proxy::IntegraPontoEncontro(const TReqIntegraPontoEncontro& pObj) {
  return Chamar<TRespIntegraPontoEncontro>("IntegraPontoEncontro", pObj);
}
std::unique_ptr<TRespCargaColaborador> TWsTamuk_Proxy::CargaColaborador(const TReqCargaColaborador& pObj) {
  return Chamar<TRespCargaColaborador>("CargaColaborador", pObj);
}
std::unique_ptr<TRespServicoRoteirizados> TWsTamuk_Proxy::ServicosRoteirados(const TReqServicosRoteirizados& pObj) {
  return Chamar<TRespServicoRoteirizados>("ServicosRoteirados", pObj);
}
std::unique_ptr<TRespTransfEstoque> TWsTamuk_Proxy::TransfEstoque(const TReqTransfEstoque& pObj) {
  return Chamar<TRespTransfEstoque>("TransfEstoque", pObj);
}
std::unique_ptr<TRespIntegraMacroArea> TWsTamuk_Proxy::IntegraMacroArea(const TReqIntegraMacroArea& pObj) {
  return Chamar<TRespIntegraMacroArea>("IntegraMacroArea", pObj);
}
std::unique_ptr<TRespIntegraTecnico> TWsTamuk_Proxy::IntegraTecnico(const TReqIntegraTecnico& pObj) {
  return Chamar<TRespIntegraTecnico>("IntegraTecnico", pObj);
}
std::unique_ptr<TRespIntegraVeiculo> TWsTamuk_Proxy::IntegraVeiculo(const TReqIntegraVeiculo& pObj) {
  return Chamar<TRespIntegraVeiculo>("IntegraVeiculo", pObj);
}

}  // namespace NewLibrary_Intf
