// TServidorMapLink.
#include "servidores/dbclient/servicos/ServidorMapLink_Impl.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "contrato/ServidorDataBase_Invk.h"
#include "plataforma/bd/banco.h"
#include "plataforma/config/ini.h"
#include "plataforma/config/pasta_programa.h"
#include "plataforma/http/soap.h"
#include "plataforma/http/xml_soap.h"
#include "servidores/dbclient/host/unDMPrincipal.h"

namespace dbclient {

namespace sdb = ServidorDataBase_Intf;
using plataforma::bd::TComando;

namespace {
const char* const kNullSession = "NullSession";

std::string Maiusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

std::string TServidorMapLink::TelaParaLog(const std::string& tela) {
  std::string r;
  for (char c : tela) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) continue;
    r += c;
  }
  if (r.size() > 200) {
    size_t n = 200;
    // Never half a UTF-8 character.
    while (n > 0 && (static_cast<unsigned char>(r[n]) & 0xC0) == 0x80) --n;
    r.resize(n);
  }
  return r;
}

std::string TServidorMapLink::ValorSessao(const char* nome, const char* nulo) const {
  if (!fSessao || fSessao->Valor(nome).SemValor()) return nulo;
  return fSessao->Valor(nome).Texto();
}

bool TServidorMapLink::Desligado(const char* operacao) {
  if (fOpcoes->Zenthar) return false;
  fDM.logMapLink().Adicionar(fmt::format("TServidorMapLink.{} não executado!!", operacao), false, {}, stDebug);
  return true;
}

std::string TServidorMapLink::Requisitar(const char* operacao, const char* codigo, int digitos,
                                         const std::string& payload, const std::string& tela, const char* nulo) {
  const std::string usuario = ValorSessao("NomeUsuario", nulo);
  const std::string empresa = ValorSessao("NomeEmpresa", nulo);
  TClienteGateway g(fOpcoes->Gateway);
  g.Conectar();
  fDM.logMapLink().Adicionar(
      fmt::format("TServidorMapLink.{}[{}.{}.{}] => \"{}\"", operacao, TClienteGateway::Campo16(empresa),
                  TClienteGateway::Campo16(usuario), TelaParaLog(tela), Maiusculas(codigo)),
      false, {}, stDebug);
  g.Enviar(codigo, usuario, empresa, payload);
  std::string r = g.LerResposta(digitos);
  g.Fechar();
  return r;
}

std::string TServidorMapLink::RequisitarTexto(const char* operacao, const char* codigo, int digitos,
                                              const std::string& payload, const std::string& tela, const char* nulo) {
  try {
    return Requisitar(operacao, codigo, digitos, payload, tela, nulo);
  } catch (const std::exception& e) {
    return fmt::format("E:{}.", e.what());
  }
}

std::string TServidorMapLink::BuscarEndereco(double Lat, double Lon, const std::string& TelaOrigem) {
  if (Desligado("BuscarEndereco")) return {};
  return RequisitarTexto("BuscarEndereco", "End", 3, TClienteGateway::Numero(Lat) + "," + TClienteGateway::Numero(Lon),
                         TelaOrigem);
}

std::unique_ptr<sdb::TEndereco> TServidorMapLink::BuscarEnderecoObjeto(double Lat, double Lon,
                                                                       const std::string& TelaOrigem) {
  auto e = std::make_unique<sdb::TEndereco>();
  const char* etapa = "VerificarRequisiçãoGeoCode";
  TClienteGateway g(fOpcoes->Gateway);
  try {
    if (Desligado("BuscarEnderecoObjeto")) return e;
    etapa = "Criar Socket";
    const std::string usuario = ValorSessao("NomeUsuario", kNullSession);
    const std::string empresa = ValorSessao("NomeEmpresa", kNullSession);
    etapa = "Conectar";
    g.Conectar();
    etapa = "Montar MSG";
    const std::string payload = TClienteGateway::Numero(Lat) + "," + TClienteGateway::Numero(Lon);
    fDM.logMapLink().Adicionar(
        fmt::format("TServidorMapLink.BuscarEnderecoObjeto[{}.{}.{}] => \"END\"", TClienteGateway::Campo16(empresa),
                    TClienteGateway::Campo16(usuario), TelaParaLog(TelaOrigem)),
        false, {}, stDebug);
    etapa = "Enviar-MSG";
    g.Enviar("End", usuario, empresa, payload);
    etapa = "Aguardar-MSG";
    const std::string resposta = g.LerResposta(3);
    etapa = "Ler Resposta";
    if (resposta.empty()) {
      fDM.logMapLink().Adicionar(fmt::format("Retorno consulta zerada [{}]", payload), false, {}, stDebug);
    } else {
      etapa = "Popular Endereco Resposta";
      TClienteGateway::LerEndereco(resposta, *e, TFormatoEndereco::Gateway);
    }
    etapa = "Desconectar";
    g.Fechar();
  } catch (const std::exception& x) {
    fDM.logMapLink().AdicionarErroCritico(&x, std::string("TServidorMapLink.BuscarEnderecoObjeto.") + etapa, false);
  }
  return e;
}

std::string TServidorMapLink::BuscarEnderecoGoogle(double lat, double lng, bool rua, const std::string& TelaOrigem) {
  if (Desligado("BuscarEnderecoGoogle")) return {};
  return RequisitarTexto("BuscarEnderecoGoogle", "Goo", 3,
                         TClienteGateway::Numero(lat) + "," + TClienteGateway::Numero(lng) + (rua ? ",T" : ",F"),
                         TelaOrigem, kNullSession);
}

std::unique_ptr<sdb::TEndereco> TServidorMapLink::BuscarEnderecoObjetoGoogle(double lat, double lng, bool rua,
                                                                             const std::string& TelaOrigem) {
  auto e = std::make_unique<sdb::TEndereco>();
  if (Desligado("BuscarEnderecoObjetoGoogle")) return e;
  try {
    const std::string r =
        Requisitar("BuscarEnderecoObjetoGoogle", "Goo", 3,
                   TClienteGateway::Numero(lat) + "," + TClienteGateway::Numero(lng) + (rua ? ",T" : ",F"), TelaOrigem,
                   kNullSession);
    TClienteGateway::LerEndereco(r, *e, TFormatoEndereco::Google);
  } catch (const std::exception&) {
    // The address read so far (none) goes back; the client shows an empty address.
  }
  return e;
}

std::string TServidorMapLink::PayloadGeocode(const sdb::TEndereco* e, bool rodovias) {
  sdb::TEndereco vazio;
  if (!e) e = &vazio;
  // The gateway's format: the values go as they are, unescaped.
  return e->Estado + "," + e->Cidade + "," + e->Endereco + "," + e->Numero + "," + (rodovias ? "true" : "false");
}

std::string TServidorMapLink::BuscarGeocode(const sdb::TEndereco* ListaEnderecos, bool Rodovias,
                                            const std::string& TelaOrigem) {
  if (Desligado("BuscarGeocode")) return {};
  return RequisitarTexto("BuscarGeoCode", "Geo", 4, PayloadGeocode(ListaEnderecos, Rodovias), TelaOrigem);
}

std::string TServidorMapLink::BuscarGeocodeGoogle(const sdb::TEndereco* ListaEnderecos, bool Rodovias,
                                                  const std::string& TelaOrigem) {
  if (Desligado("BuscarGeocodeGoogle")) return {};
  return RequisitarTexto("BuscarGeocodeGoogle", "Gcg", 4, PayloadGeocode(ListaEnderecos, Rodovias), TelaOrigem);
}

std::string TServidorMapLink::BuscarRota(double LatO, double LonO, double LatD, double LonD,
                                         const std::string& TelaOrigem) {
  if (Desligado("BuscarRota")) return {};
  using G = TClienteGateway;
  // A failure reaches the client as a remote error.
  return Requisitar("BuscarRota", "Rot", 5,
                    G::Numero(LatO) + "," + G::Numero(LonO) + "," + G::Numero(LatD) + "," + G::Numero(LonD),
                    TelaOrigem);
}

std::string TServidorMapLink::BuscarDistanciaReal(double LatO, double LngO, double LatD, double LngD,
                                                  const std::string& TelaOrigem) {
  if (Desligado("BuscarDistanciaReal")) return {};
  using G = TClienteGateway;
  return RequisitarTexto("BuscarDistanciaReal", "Dis", 5,
                         G::Numero(LatO) + "," + G::Numero(LngO) + ";" + G::Numero(LatD) + "," + G::Numero(LngD),
                         TelaOrigem);
}

std::string TServidorMapLink::PayloadRotaRodoviaria(const sdb::TDadosVeiculo* v, const sdb::ListaCidades* cidades) {
  using G = TClienteGateway;
  sdb::TDadosVeiculo vazio;
  if (!v) v = &vazio;
  std::string p = fmt::format("{},{},{},{},{},{},{};", v->Categoria, G::Numero2(v->ConsumoMedio), v->VelocidadeMedia,
                              v->TipoRoterizacao, v->Otimizado, G::Numero2(v->PrecoCombustivel), v->CapacidadeTanque);
  for (int32_t i = 0; cidades && i < cidades->GetCount(); ++i) {
    const auto* c = cidades->GetItems(i);
    if (!c) continue;
    p += c->Descricao + "," + G::Numero(c->Lat / 1000000.0) + "," + G::Numero(c->Lon / 1000000.0) + ";";
  }
  return p;
}

std::string TServidorMapLink::BuscarRotaRodoviaria(const sdb::TDadosVeiculo* DadosVeiculo,
                                                   const sdb::ListaCidades* Cidades, const std::string& TelaOrigem) {
  if (Desligado("BuscarRotaRodoviaria")) return {};
  std::string payload;
  try {
    payload = PayloadRotaRodoviaria(DadosVeiculo, Cidades);
  } catch (const std::exception& e) {
    return fmt::format("E:{}.", e.what());
  }
  return RequisitarTexto("BuscarRotaRodoviaria", "Rod", 5, payload, TelaOrigem);
}

std::string TServidorMapLink::Autenticar(const std::string& Usuario, const std::string& Senha) {
  namespace http = plataforma::http;
  if (fOpcoes->UrlAutenticacao.empty() || fOpcoes->NamespaceAutenticacao.empty())
    throw EROException(
        "Serviço de autenticação do fornecedor de mapas não configurado ([MapLink] UrlAutenticacao e "
        "NamespaceAutenticacao)");
  std::string ns = fOpcoes->NamespaceAutenticacao;
  while (!ns.empty() && ns.back() == '/') ns.pop_back();
  http::CanalHttp canal;
  canal.TempoEnvio = fOpcoes->TempoAutenticacao;
  canal.TempoRecebimento = fOpcoes->TempoAutenticacao;
  http::MensagemSoap msg;
  std::vector<std::pair<std::string, std::string>> a;
  a.emplace_back("Action", ns + "/getToken");
  a.emplace_back("Location", fOpcoes->UrlAutenticacao);
  a.emplace_back("SOAPInputNameOverride", "getToken");
  a.emplace_back("SOAPOutputNameOverride", "getTokenResponse");
  a.emplace_back("Style", "document");
  a.emplace_back("TargetNamespace", ns + "/");
  a.emplace_back("Type", "SOAP");
  a.emplace_back("Use", "literal");
  http::ChamadaSoap chamada(msg, canal, std::move(a));
  msg.Inicializar("Authentication", "AuthenticationSoap", "getToken");
  msg.Requisicao().append_child("HNS:user").text().set(Usuario.c_str());
  msg.Requisicao().append_child("HNS:pwd").text().set(Senha.c_str());
  // The password is handed on only: no log of the envelope, nothing kept.
  chamada.Despachar();
  if (pugi::xml_node n = http::LeitorXml::Procurar(msg.Resposta(), "getTokenResult")) return n.text().get();
  return {};
}

std::unique_ptr<sdb::ListaPontosRoterizado> TServidorMapLink::Roterizar(const sdb::ListaPontos* ListaReferencias,
                                                                        const std::string& TelaOrigem) {
  auto lista = std::make_unique<sdb::ListaPontosRoterizado>();
  auto& log = fDM.logMapLink();
  log.InicioProcedimento(fmt::format("TServidorMapLink.Roterizar[{}.{}.{}] => \"XXX\"", ValorSessao("NomeEmpresa", ""),
                                     ValorSessao("NomeUsuario", ""), TelaParaLog(TelaOrigem)),
                         false, true, stDebug);
  if (!fOpcoes->Zenthar) {
    log.Adicionar("TServidorMapLink.Roterizar não executado!!", false, {}, stDebug);
    log.TerminoProcedimento(false, stDebug);
    return lista;
  }
  TConexaoServico c(fDM);
  try {
    const int32_t n = ListaReferencias ? ListaReferencias->GetCount() : 0;
    // The cached pairs among the request's points, read at once: one query over the origins'
    // codes, the destinations picked here.
    std::vector<int32_t> codigos;
    for (int32_t i = 0; i < n; ++i) {
      const auto* p = ListaReferencias->GetItems(i);
      if (p && p->Tipo != sdb::TipoPontoRoterizacao_Localidade) codigos.push_back(p->Codigo);
    }
    std::sort(codigos.begin(), codigos.end());
    codigos.erase(std::unique(codigos.begin(), codigos.end()), codigos.end());
    // A pair's key: origin and destination codes with their types ('R' or anything else).
    auto chave = [](int32_t o, bool oR, int32_t d, bool dR) {
      return (static_cast<uint64_t>(static_cast<uint32_t>(o)) << 32 | static_cast<uint32_t>(d)) ^
             (static_cast<uint64_t>(oR) << 63) ^ (static_cast<uint64_t>(dR) << 31);
    };
    struct Par {
      int32_t o, d;
      bool oR, dR;
      double distancia;
      int32_t tempo;
    };
    std::unordered_map<uint64_t, std::vector<Par>> cache;
    cache.reserve(codigos.size() * codigos.size());
    // The codes as ranges of near codes (a gap of up to 32 codes joins two): one query over the
    // ranges on the origin's index, the rows of codes outside the request dropped here. A long IN
    // list costs the database far more than the few extra rows.
    std::vector<std::pair<int32_t, int32_t>> faixas;
    for (int32_t cod : codigos) {
      if (!faixas.empty() && static_cast<int64_t>(cod) - faixas.back().second <= 32)
        faixas.back().second = cod;
      else
        faixas.emplace_back(cod, cod);
    }
    constexpr size_t kBloco = 500;
    for (size_t ini = 0; ini < faixas.size(); ini += kBloco) {
      const size_t fim = std::min(faixas.size(), ini + kBloco);
      std::string sql =
          "SELECT CODIGO_ORIGEM, TIPO_ORIGEM, CODIGO_DESTINO, TIPO_DESTINO, DISTANCIA, TEMPO FROM "
          "ROTERIZACAO_DISTANCIA WHERE ";
      for (size_t k = ini; k < fim; ++k)
        sql += fmt::format("{}CODIGO_ORIGEM BETWEEN :A{} AND :B{}", k == ini ? "" : " OR ", k - ini, k - ini);
      TComando q(c.Transacao(), sql);
      for (size_t k = ini; k < fim; ++k) {
        q.SetInteger(fmt::format("A{}", k - ini), faixas[k].first);
        q.SetInteger(fmt::format("B{}", k - ini), faixas[k].second);
      }
      q.Executar();
      while (q.Proximo()) {
        const int32_t origem = q.Campo(0u).AsInteger();
        const int32_t destino = q.Campo(2u).AsInteger();
        if (!std::binary_search(codigos.begin(), codigos.end(), origem) ||
            !std::binary_search(codigos.begin(), codigos.end(), destino))
          continue;
        const bool oR = q.Campo(1u).AsString() == "R", dR = q.Campo(3u).AsString() == "R";
        auto& v = cache[chave(origem, oR, destino, dR)];
        // The first row of a pair holds (as a single lookup would find it).
        if (std::none_of(v.begin(), v.end(),
                         [&](const Par& p) { return p.o == origem && p.d == destino && p.oR == oR && p.dR == dR; }))
          v.push_back({origem, destino, oR, dR, q.Campo(4u).AsDouble(), static_cast<int32_t>(q.Campo(5u).AsDouble())});
      }
    }
    for (int32_t i = 0; i < n; ++i) {
      const auto* pi = ListaReferencias->GetItems(i);
      if (!pi) continue;
      auto& r = lista->Add();
      r.Chave = pi->Chave;
      r.Codigo = pi->Codigo;
      r.Tipo = pi->Tipo;
      r.Latitude = pi->Latitude;
      r.Longitude = pi->Longitude;
      r.EnviarMapLink = false;
      auto& vizinhos = r.GetListaVizinhos();
      for (int32_t j = 0; j < n; ++j) {
        if (j == i) continue;
        const auto* pj = ListaReferencias->GetItems(j);
        if (!pj) continue;
        const bool localidade =
            pi->Tipo == sdb::TipoPontoRoterizacao_Localidade || pj->Tipo == sdb::TipoPontoRoterizacao_Localidade;
        if (!localidade && pi->Codigo == pj->Codigo && pi->Tipo == pj->Tipo) continue;
        auto& v = vizinhos.Add();
        v.Chave = pj->Chave;
        v.Codigo = pj->Codigo;
        v.Tipo = pj->Tipo;
        v.Latitude = pj->Latitude;
        v.Longitude = pj->Longitude;
        v.Distancia = 0;
        v.Tempo = 0;
        v.Origem = sdb::TipoOrigemDistancia_BancoDados;
        if (localidade) continue;
        const bool oR = pi->Tipo == sdb::TipoPontoRoterizacao_Referencia;
        const bool dR = pj->Tipo == sdb::TipoPontoRoterizacao_Referencia;
        if (auto it = cache.find(chave(pi->Codigo, oR, pj->Codigo, dR)); it != cache.end())
          for (const Par& p : it->second)
            if (p.o == pi->Codigo && p.d == pj->Codigo && p.oR == oR && p.dR == dR) {
              v.Distancia = p.distancia;
              v.Tempo = p.tempo;
              break;
            }
      }
    }
    c.Commit();
  } catch (const std::exception& e) {
    log.AdicionarErroCritico(&e, "ROTERIZAR", false);
    c.Falhou(e);
  }
  log.TerminoProcedimento(false, stDebug);
  return lista;
}

// ---- Registration ----

void RegistrarServidorMapLink(remoto::Servidor& servidor, TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado,
                              TOpcoesMapLink opcoes) {
  auto op = std::make_shared<const TOpcoesMapLink>(std::move(opcoes));
  sdb::TServidorMapLink_Invoker::Registrar(servidor, [&dm, estado, op](remoto::Chamada& c) {
    return std::make_shared<TServidorMapLink>(dm, estado, c, op);
  });
}

void RegistrarServidorMapLink(remoto::Servidor& servidor, TdmPrincipal& dm, std::shared_ptr<TEstadoServicos> estado) {
  const auto& cfg = dm.Configuracoes();
  TOpcoesMapLink o;
  o.Zenthar = cfg.GeoCodeZenthar;
  o.Gateway.Host = cfg.MapLinkHost;
  o.Gateway.Porta = cfg.MapLinkPorta;
  o.Gateway.TempoLimite = std::chrono::milliseconds(cfg.MapLinkTempoLimite);
  try {
    plataforma::config::ArquivoIni ini(plataforma::config::PastaPrograma() / "PonteCliente.dat");
    o.Gateway.TempoConexao =
        std::chrono::milliseconds(std::max<long long>(1, ini.LerInteiro("MapLink", "TempoLimiteConexao", 6000, true)));
    o.UrlAutenticacao = ini.LerTexto("MapLink", "UrlAutenticacao", "", true);
    o.NamespaceAutenticacao = ini.LerTexto("MapLink", "NamespaceAutenticacao", "", true);
    ini.SalvarSeModificado();
  } catch (const std::exception& e) {
    dm.Log().AdicionarErroCritico(&e, "RegistrarServidorMapLink [MapLink]", false);
  }
  RegistrarServidorMapLink(servidor, dm, std::move(estado), std::move(o));
}

}  // namespace dbclient
