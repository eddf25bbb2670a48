// TServicoTramix and its SOAP listener.
#include "servidores/dbclient/servicos/ServicoTramix_Impl.h"
#include "servidores/dbclient/servicos/uDireitos.h"

#include <fmt/format.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "contrato/ServidorDataBase_Invk.h"
#include "plataforma/bd/banco.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/http/registro_soap.h"
#include "plataforma/http/xml_soap.h"
#include "servidores/dbclient/host/GUIDUtils.h"
#include "plataforma/base/senha.h"
#include "servidores/dbclient/host/unDMPrincipal.h"
#include "servidores/dbclient/servicos/uServicosCliente.h"

namespace dbclient {

namespace sdb = ServidorDataBase_Intf;
namespace tgr = TipoGeoReferenciamento_Intf;
namespace http = plataforma::http;

namespace {

std::vector<std::string> Lista(const std::string& texto) {
  std::vector<std::string> r;
  size_t ini = 0;
  while (ini <= texto.size()) {
    size_t fim = texto.find(',', ini);
    if (fim == std::string::npos) fim = texto.size();
    std::string p = texto.substr(ini, fim - ini);
    p.erase(0, p.find_first_not_of(" \t"));
    p.erase(p.find_last_not_of(" \t") + 1);
    if (!p.empty()) r.push_back(p);
    ini = fim + 1;
  }
  return r;
}

std::string Envelope(const std::string& corpo) {
  return R"(<?xml version="1.0" encoding="utf-8"?>)"
         R"(<SOAP-ENV:Envelope xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/">)"
         "<SOAP-ENV:Body>" +
         corpo + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

std::string EscaparXml(std::string_view s) {
  std::string r;
  for (char c : s) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      default: r += c;
    }
  }
  return r;
}

http::RespostaHttp Falha(int status, const std::string& codigo, const std::string& texto) {
  http::RespostaHttp r;
  r.Status = status;
  r.Corpo =
      Envelope(fmt::format("<SOAP-ENV:Fault><faultcode>SOAP-ENV:{}</faultcode><faultstring>{}</faultstring>"
                           "</SOAP-ENV:Fault>",
                           codigo, EscaparXml(texto)));
  return r;
}

http::RespostaHttp Recusa(int status) {
  http::RespostaHttp r;
  r.Status = status;
  r.Tipo = "text/plain";
  r.Corpo = http::TextoStatusHttp(status);
  if (status == 401) r.Cabecalhos.emplace_back("WWW-Authenticate", "Basic realm=\"ServidorTramix\"");
  return r;
}

}  // namespace

// ---- Server accounts ----

bool TOpcoesChamadaServidor::ContaServidor(TdmPrincipal& dm, const remoto::Sessao* sessao) const {
  return sessao && dm.ValidarSessao(sessao) && EhContaServidor(Contas, dm.LerSessao(sessao, "NomeUsuario"));
}

TOpcoesChamadaServidor LerOpcoesChamadaServidor(TdmPrincipal& dm, const char* secao) {
  TOpcoesChamadaServidor o;
  try {
    plataforma::config::ArquivoIni ini(plataforma::config::PastaPrograma() / "PonteCliente.dat");
    o.Permitida = ini.LerBooleano(secao, "ChamadaRemota", false, true);
    ini.SalvarSeModificado();
  } catch (const std::exception& e) {
    dm.Log().AdicionarErroCritico(&e, fmt::format("LerOpcoesChamadaServidor [{}]", secao), false);
  }
  o.Contas = LerContasServidor(dm);
  return o;
}

// ---- TServicoTramix ----

TServicoTramix::TServicoTramix(TdmPrincipal& dm, std::string identificador)
    : fDM(dm), fIdentificador(std::move(identificador)) {}

std::unique_ptr<tgr::TComandoDispositivo> TServicoTramix::Converter(const sdb::TComandoDispositivoBus& b) {
  auto p = std::make_unique<tgr::TComandoDispositivo>();
  auto& c = *p;
  c.Codigo = b.Codigo;
  c.CodigoAVL = b.CodigoAVL;
  c.CodigoComando = b.CodigoComando;
  c.CodigoDispositivo = b.CodigoDispositivo;
  c.CodigoUsuario = b.CodigoUsuario;
  c.CodigoVeiculo = b.CodigoVeiculo;
  c.AguardarReconexao = b.AguardarReconexao;
  c.Descricao = b.Descricao;
  c.IdentificadorComando = b.IdentificadorComando;
  c.IdentificadorDispositivo = b.IdentificadorDispositivo;
  c.IdentificadorTecnologia = b.IdentificadorTecnologia;
  c.InformacaoAdicional = b.InformacaoAdicional;
  c.Mensagem = b.Mensagem;
  c.NumeroSerie = b.NumeroSerie;
  c.PacoteDados = b.PacoteDados;
  c.RespostaComando = b.RespostaComando;
  c.Resultado = b.Resultado;
  c.Status = b.Status;
  c.DataHoraTimeOut = b.DataHoraTimeOut - std::floor(b.DataHoraTimeOut);
  if (b.ParametrosList)
    for (int32_t i = 0; i < b.ParametrosList->GetCount(); ++i) c.Parametros += b.ParametrosList->GetItems(i) + "\r";
  return p;
}

std::map<int64_t, std::pair<int32_t, std::string>> TServicoTramix::LerLinhas(const sdb::ListaComandoBus& l) {
  std::vector<int64_t> codigos;
  for (int32_t i = 0; i < l.GetCount(); ++i)
    if (const auto* b = l.GetItems(i); b && b->Codigo > 0) codigos.push_back(b->Codigo);
  std::sort(codigos.begin(), codigos.end());
  codigos.erase(std::unique(codigos.begin(), codigos.end()), codigos.end());
  std::map<int64_t, std::pair<int32_t, std::string>> r;
  if (codigos.empty()) return r;
  TConexaoServico c(fDM);
  // One query for the request's codes (Firebird takes at most 1500 values in an IN list).
  constexpr size_t kBloco = 1000;
  for (size_t ini = 0; ini < codigos.size(); ini += kBloco) {
    const size_t fim = std::min(codigos.size(), ini + kBloco);
    std::string sql = "SELECT CODIGO, CODIGODISPOSITIVO, STATUS FROM COMANDOS_DISPOSITIVOS WHERE CODIGO IN (";
    for (size_t k = ini; k < fim; ++k) sql += fmt::format("{}:C{}", k == ini ? "" : ",", k - ini);
    sql += ")";
    plataforma::bd::TComando q(c.Transacao(), sql);
    for (size_t k = ini; k < fim; ++k) q.SetInt64(fmt::format("C{}", k - ini), codigos[k]);
    q.Executar();
    while (q.Proximo()) r[q.Campo(0u).AsInt64()] = {q.Campo(1u).AsInteger(), q.Campo(2u).AsString()};
  }
  c.Commit();
  return r;
}

bool TServicoTramix::CodigoAceito(const sdb::TComandoDispositivoBus& b,
                                  const std::map<int64_t, std::pair<int32_t, std::string>>& linhas) {
  auto it = linhas.find(b.Codigo);
  if (it == linhas.end()) return true;
  std::string motivo;
  if (it->second.first != b.CodigoDispositivo)
    motivo = fmt::format("é do dispositivo {}", it->second.first);
  else if (it->second.second != "P")
    motivo = fmt::format("não está pendente (status {})", it->second.second);
  else
    return true;
  fDM.LogComandos().Adicionar(
      fmt::format("TServicoTramix.EnviarComandoBus: comando {} do dispositivo {} recusado: o comando {}", b.Codigo,
                  b.CodigoDispositivo, motivo),
      false, {}, stError);
  return false;
}

void TServicoTramix::EnviarComandoBus(const sdb::ListaComandoBus* LComandos) {
  std::string passo;
  try {
    if (!LComandos) return;
    const auto linhas = LerLinhas(*LComandos);
    for (int32_t i = 0; i < LComandos->GetCount(); ++i) {
      const auto* b = LComandos->GetItems(i);
      if (!b) continue;
      const auto c = Converter(*b);
      passo = "ValidarSessao";
      if (c->Codigo <= 0 || !CodigoAceito(*b, linhas)) continue;
      fDM.AdicionarComando(*c, fIdentificador);
    }
  } catch (const std::exception& e) {
    fDM.Log().AdicionarErroCritico(&e, "TServicoTramix.EnviarComando - " + passo, false);
  }
}

// ---- SOAP ----

TServidorSoapTramix::TServidorSoapTramix(TdmPrincipal& dm, TOpcoesSoapTramix opcoes)
    : fDM(dm),
      fOpcoes(std::move(opcoes)),
      fOuvinte(
          [&] {
            http::ConfigOuvinteHttp c;
            c.Endereco = fOpcoes.Endereco;
            c.Porta = fOpcoes.Porta;
            c.TempoLimite = fOpcoes.TempoLimite;
            c.TamanhoMaximoCorpo = fOpcoes.TamanhoMaximo;
            // Each request reads its command rows: a few threads keep posters from queuing
            // behind one database round trip.
            c.Threads = 8;
            return c;
          }(),
          [this](const http::RequisicaoHttp& r) { return Tratar(r); }) {}

TServidorSoapTramix::~TServidorSoapTramix() { Parar(); }

void TServidorSoapTramix::Iniciar() { fOuvinte.Iniciar(); }
void TServidorSoapTramix::Parar() { fOuvinte.Parar(); }

http::RespostaHttp TServidorSoapTramix::Tratar(const http::RequisicaoHttp& r) {
  auto& log = fDM.LogComandos();
  if (std::find(fOpcoes.Origens.begin(), fOpcoes.Origens.end(), r.EnderecoPar) == fOpcoes.Origens.end()) {
    log.Adicionar(fmt::format("ServidorTramix: pedido de {} recusado (origem não autorizada)", r.EnderecoPar), false,
                  {}, stError);
    return Recusa(403);
  }
  if (!fOpcoes.Usuario.empty()) {
    bool ok = false;
    if (auto it = r.Cabecalhos.find("authorization"); it != r.Cabecalhos.end() && it->second.rfind("Basic ", 0) == 0) {
      std::string par;
      if (plataforma::DecodificarBase64(it->second.substr(6), par)) {
        const size_t dp = par.find(':');
        ok = dp != std::string::npos && par.substr(0, dp) == fOpcoes.Usuario &&
             plataforma::VerificarSenha(par.substr(dp + 1), fOpcoes.SenhaHash);
      }
    }
    if (!ok) {
      log.Adicionar(fmt::format("ServidorTramix: pedido de {} recusado (credenciais)", r.EnderecoPar), false, {},
                    stError);
      return Recusa(401);
    }
  }
  if (r.Caminho != "/WSServidorTramix") return Recusa(404);
  if (r.Metodo != "POST") return Recusa(405);

  pugi::xml_document doc;
  // The document type node is read to be refused: no DTD is ever processed.
  const auto res = doc.load_buffer(r.Corpo.data(), r.Corpo.size(), pugi::parse_default | pugi::parse_doctype);
  if (!res) return Falha(500, "Client", fmt::format("Envelope inválido: {}", res.description()));
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_doctype) return Falha(500, "Client", "Envelope com DTD recusado");
  pugi::xml_node env = doc.document_element();
  pugi::xml_node corpo = http::LeitorXml::Procurar(env, "Body");
  pugi::xml_node op = corpo ? http::LeitorXml::Procurar(corpo, "EnviarComandoBus") : pugi::xml_node();
  if (!op) return Falha(500, "Client", "Operação EnviarComandoBus não encontrada");
  std::unique_ptr<contrato::TROComplexType> lido;
  try {
    if (pugi::xml_node l = http::LeitorXml::Procurar(op, "LComandos"))
      lido = http::LeitorXml::Ler(l, sdb::ListaComandoBus::StaticClassInfo(), false);
  } catch (const std::exception& e) {
    return Falha(500, "Client", fmt::format("Pedido inválido: {}", e.what()));
  }
  TServicoTramix servico(fDM, GerarGUID22());
  servico.EnviarComandoBus(dynamic_cast<const sdb::ListaComandoBus*>(lido.get()));
  http::RespostaHttp resp;
  resp.Corpo = Envelope(fmt::format(R"(<EnviarComandoBusResponse xmlns="urn:{}"/>)", sdb::kBiblioteca));
  return resp;
}

// ---- Registration ----

namespace {
std::mutex gTrava;
std::weak_ptr<TServidorSoapTramix> gAtivo;
}  // namespace

void RegistrarServicoTramix(remoto::Servidor& servidor, TdmPrincipal& dm, TOpcoesChamadaServidor remota,
                            TOpcoesSoapTramix soap) {
  auto ouvinte = std::make_shared<TServidorSoapTramix>(dm, std::move(soap));
  {
    std::lock_guard g(gTrava);
    if (auto antigo = gAtivo.lock()) antigo->Parar();
    gAtivo = ouvinte;
  }
  try {
    ouvinte->Iniciar();
  } catch (const std::exception& e) {
    dm.Log().AdicionarErroCritico(&e, "ServidorTramix: servidor SOAP não iniciado", false);
  }
  auto op = std::make_shared<const TOpcoesChamadaServidor>(std::move(remota));
  // The listener lives as long as the registration (the factory holds it).
  auto s = sdb::TServicoTramix_Invoker::Servico([&dm, op, ouvinte](remoto::Chamada& c) {
    if (!op->Permitida) {
      dm.Log().Adicionar("ServicoTramix: chamada remota recusada ([ServidorTramix] ChamadaRemota desligado)", false, {},
                         stError);
      throw EROException("ServicoTramix não atende chamadas remotas");
    }
    if (!op->ContaServidor(dm, c.SessaoAtual())) {
      dm.Log().Adicionar("ServicoTramix: chamada remota recusada (sessão sem conta de servidor)", false, {}, stError);
      throw sdb::ExceptionSession(kSessaoReiniciada);
    }
    return std::make_shared<TServicoTramix>(dm, GerarGUID22());
  });
  // A session is needed: the call must come from a logged server account.
  s.Padrao = remoto::PoliticaSessao::Exige;
  servidor.RegistrarServico(std::move(s));
}

void RegistrarWsTamuk(const std::string& wsdl, const std::string& location, const std::string& ns) {
  static const char* const kOperacoes[] = {"ConsCombustivel",
                                           "FinalizarAtendimento",
                                           "IniciarAtendimento",
                                           "IniciarAtividade",
                                           "FinalizarAtividade",
                                           "Login",
                                           "Logout",
                                           "Pausa",
                                           "SolCombustivel",
                                           "EnvioKM",
                                           "SelecaoOS",
                                           "ConfimacaoCombustivel",
                                           "IntegraPontoEncontro",
                                           "CargaColaborador",
                                           "ServicosRoteirados",
                                           "TransfEstoque",
                                           "IntegraMacroArea",
                                           "IntegraTecnico",
                                           "IntegraVeiculo"};
  auto& r = http::RegistroServicosSoap::Global();
  r.Definir("NewLibrary", "", "Wsdl", wsdl);
  r.Definir("NewLibrary", "", "TargetNamespace", ns);
  r.Definir("NewLibrary", "WsTamuk", "Type", "SOAP");
  r.Definir("NewLibrary", "WsTamuk", "Location", location);
  for (const char* op : kOperacoes) r.Definir("NewLibrary", "WsTamuk", std::string("remap_") + op, ns + op);
}

void RegistrarServicoTramix(remoto::Servidor& servidor, TdmPrincipal& dm) {
  // The customer's field-service web service: its endpoints are the installation's (none built in).
  try {
    plataforma::config::ArquivoIni ini(plataforma::config::PastaPrograma() / "PonteCliente.dat");
    const std::string wsdl = ini.LerTexto("WsTamuk", "Wsdl", "", true);
    const std::string location = ini.LerTexto("WsTamuk", "Location", "", true);
    const std::string ns = ini.LerTexto("WsTamuk", "Namespace", "", true);
    ini.SalvarSeModificado();
    RegistrarWsTamuk(wsdl, location, ns);
    if (location.empty()) dm.Log().Adicionar("WsTamuk: [WsTamuk] Location não configurado", false, {}, stWarning);
  } catch (const std::exception& e) {
    dm.Log().AdicionarErroCritico(&e, "RegistrarServicoTramix [WsTamuk]", false);
  }
  TOpcoesSoapTramix soap;
  soap.Porta = static_cast<uint16_t>(dm.Configuracoes().PortaTramix);
  try {
    plataforma::config::ArquivoIni ini(plataforma::config::PastaPrograma() / "PonteCliente.dat");
    soap.Endereco = ini.LerTexto("ServidorTramix", "Endereco", "127.0.0.1", true);
    soap.Origens = Lista(ini.LerTexto("ServidorTramix", "Origens", "127.0.0.1", true));
    soap.Usuario = ini.LerTexto("ServidorTramix", "Usuario", "", true);
    soap.SenhaHash = ini.LerTexto("ServidorTramix", "SenhaHash", "", true);
    soap.TempoLimite = std::chrono::milliseconds(
        std::clamp<long long>(ini.LerInteiro("ServidorTramix", "TempoLimite", 15000, true), 100, 600000));
    ini.SalvarSeModificado();
  } catch (const std::exception& e) {
    dm.Log().AdicionarErroCritico(&e, "RegistrarServicoTramix [ServidorTramix]", false);
  }
  RegistrarServicoTramix(servidor, dm, LerOpcoesChamadaServidor(dm, "ServidorTramix"), std::move(soap));
}

}  // namespace dbclient
