#include "plataforma/http/soap.h"

#include <curl/curl.h>

#include <chrono>
#include <mutex>
#include <sstream>

#include <fmt/format.h>

#include "plataforma/base/guid.h"
#include "plataforma/http/xml_soap.h"

namespace plataforma::http {

namespace {

void IniciarCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t AoReceber(char* dados, size_t tamanho, size_t n, void* destino) {
  static_cast<std::string*>(destino)->append(dados, tamanho * n);
  return tamanho * n;
}

bool ComecaSemCaixa(std::string_view texto, std::string_view prefixo) {
  if (texto.size() < prefixo.size()) return false;
  for (size_t i = 0; i < prefixo.size(); ++i) {
    char c = texto[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != prefixo[i]) return false;
  }
  return true;
}

// Ends a transfer that moved no byte either way for the receive time-out.
struct Inatividade {
  std::chrono::milliseconds limite;
  curl_off_t enviado = -1, recebido = -1;
  std::chrono::steady_clock::time_point ultimo = std::chrono::steady_clock::now();
  bool esgotou = false;
};

int AoProgredir(void* p, curl_off_t, curl_off_t recebido, curl_off_t, curl_off_t enviado) {
  auto& i = *static_cast<Inatividade*>(p);
  auto agora = std::chrono::steady_clock::now();
  if (recebido != i.recebido || enviado != i.enviado) {
    i.recebido = recebido;
    i.enviado = enviado;
    i.ultimo = agora;
    return 0;
  }
  if (agora - i.ultimo >= i.limite) {
    i.esgotou = true;
    return 1;
  }
  return 0;
}

struct EscritorTexto : pugi::xml_writer {
  std::string texto;
  void write(const void* dados, size_t n) override { texto.append(static_cast<const char*>(dados), n); }
};

}  // namespace

bool EnderecoSemTls(std::string_view url) { return ComecaSemCaixa(url, "http://"); }

// ---- channel ----

CanalHttp::CanalHttp() {
  IniciarCurl();
  fCurl = curl_easy_init();
  if (!fCurl) throw ECanalHttp("Could not create the HTTP channel");
}

CanalHttp::~CanalHttp() { curl_easy_cleanup(static_cast<CURL*>(fCurl)); }

CanalHttp::Resposta CanalHttp::Postar(std::string_view corpo, std::string_view acao) {
  if (TargetUrl.empty()) throw ECanalHttp("No target URL set for the HTTP channel");
  CURL* c = static_cast<CURL*>(fCurl);
  curl_easy_reset(c);  // nothing of an earlier call (failed or not) carries over; the connection does
  Resposta r;
  char erro[CURL_ERROR_SIZE] = {};
  std::string cabAcao = fmt::format("SOAPAction: \"{}\"", acao);
  curl_slist* cab = nullptr;
  cab = curl_slist_append(cab, "Content-Type: text/xml; charset=\"utf-8\"");
  cab = curl_slist_append(cab, cabAcao.c_str());
  cab = curl_slist_append(cab, "Expect:");  // no 100-continue round trip before the body
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> guarda(cab, curl_slist_free_all);

  curl_easy_setopt(c, CURLOPT_URL, TargetUrl.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, corpo.data());
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo.size()));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, cab);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &AoReceber);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.Corpo);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!Autoridades.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, Autoridades.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(TempoEnvio.count()));
  // A peer that sends or takes nothing for the receive time-out ends the call.
  Inatividade inativo{TempoRecebimento};
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &AoProgredir);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &inativo);

  CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) {
    std::string texto = erro[0] ? erro : curl_easy_strerror(rc);
    if (inativo.esgotou)
      throw ECanalHttp(fmt::format("Time-out of the HTTP channel ({}): no answer within {} ms", TargetUrl,
                                   TempoRecebimento.count()));
    if (rc == CURLE_OPERATION_TIMEDOUT)
      throw ECanalHttp(fmt::format("Time-out of the HTTP channel ({}): {}", TargetUrl, texto));
    throw ECanalHttp(fmt::format("HTTP channel failure ({}): {}", TargetUrl, texto));
  }
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.Status);
  return r;
}

// ---- message ----

MensagemSoap::MensagemSoap() : ClientID(NovoGuid()) {}

std::string MensagemSoap::Atributo(std::string_view nome) const {
  for (auto& [n, v] : Atributos)
    if (n == nome) return v;
  return {};
}

void MensagemSoap::Inicializar(std::string_view biblioteca, std::string_view interface, std::string_view operacao) {
  fPedido.reset();
  fRequisicao = {};
  fConteudo.clear();
  std::string ns = Atributo("TargetNamespace");
  std::string nome = Atributo("SOAPInputNameOverride");
  if (nome.empty()) nome.assign(operacao);

  pugi::xml_node decl = fPedido.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  pugi::xml_node env = fPedido.append_child("SOAP-ENV:Envelope");
  env.append_attribute("xmlns:SOAP-ENV") = kNsEnvelope;
  env.append_attribute("xmlns:xsd") = kNsXsd;
  env.append_attribute("xmlns:xsi") = kNsXsi;
  env.append_attribute("xmlns:HNS") = ns.c_str();
  env.append_attribute("xmlns:SOAP-ENC") = kNsCodificacao;
  pugi::xml_node cab = env.append_child("SOAP-ENV:Header");
  std::string urn = fmt::format("urn:{}", biblioteca);
  if (CabecalhoClientID) {
    pugi::xml_node id = cab.append_child("ROClientIDHeader");
    id.append_attribute("xmlns") = urn.c_str();
    id.append_attribute("SOAP-ENV:mustUnderstand") = "0";
    id.append_child("ID").text().set(ClientID.c_str());
  }
  pugi::xml_node corpo = env.append_child("SOAP-ENV:Body");
  if (CabecalhoClientID) corpo.append_attribute("xmlns:ro") = urn.c_str();
  fRequisicao = corpo.append_child(fmt::format("{}:{}", kPrefixoServico, nome).c_str());
}

namespace {
constexpr std::string_view kMarcaConteudo = "{{conteudo-soap}}";
}

void MensagemSoap::EscreverParametro(std::string_view nome, const contrato::TROComplexType& valor) {
  EscritorXmlTexto(fConteudo, kPrefixoServico, OrdemEstrita).Escrever(nome, valor);
}

std::string MensagemSoap::Finalizar() const {
  EscritorTexto w;
  w.texto = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  if (fConteudo.empty()) {
    fPedido.save(w, "", pugi::format_raw | pugi::format_no_declaration);
    return std::move(w.texto);
  }
  // The text parameters take the place of a mark left as the request element's last child.
  pugi::xml_node requisicao = fRequisicao;
  pugi::xml_node marca = requisicao.append_child(pugi::node_pcdata);
  marca.set_value(kMarcaConteudo.data(), kMarcaConteudo.size());
  w.texto.reserve(fConteudo.size() + 1024);
  fPedido.save(w, "", pugi::format_raw | pugi::format_no_declaration);
  requisicao.remove_child(marca);
  size_t p = w.texto.rfind(kMarcaConteudo);
  w.texto.replace(p, kMarcaConteudo.size(), fConteudo);
  return std::move(w.texto);
}

void MensagemSoap::LerResposta(std::string_view corpo) {
  fResposta = {};
  fFalha = false;
  fDocResposta.reset();
  pugi::xml_parse_result r = fDocResposta.load_buffer(corpo.data(), corpo.size());
  if (!r) throw EROException(fmt::format("Invalid SOAP Envelope. {}", r.description()));
  pugi::xml_node env = fDocResposta.document_element();
  if (!env || NomeLocal(env.name()) != "Envelope") throw EROException("SOAP Envelope node missing or not root.");
  pugi::xml_node body = LeitorXml::Procurar(env, "Body");
  if (!body) throw EROException("SOAP envelope does not contain a Body.");
  pugi::xml_node primeiro = body.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; });
  if (!primeiro) throw EROException("SOAP Body does not contain a message nor a fault");
  if (NomeLocal(primeiro.name()) == "Fault") {
    fFalha = true;
    std::string codigo = LeitorXml::Procurar(primeiro, "faultcode").child_value();
    std::string texto = LeitorXml::Procurar(primeiro, "faultstring").child_value();
    // A fault code naming a registered exception class raises that class (the code as written,
    // else its local name: "ns:ExceptionX" names ExceptionX).
    contrato::LancadorExcecao lancar = contrato::ProcurarExcecao(codigo);
    if (!lancar) lancar = contrato::ProcurarExcecao(std::string(NomeLocal(codigo.c_str())));
    if (lancar) {
      lancar(PrefixoServidor ? fmt::format("An exception was raised on the server: {}", texto) : texto);
      throw EROException(texto);  // a raiser that returned
    }
    if (!PrefixoServidor) throw EROUnregisteredServerException(texto);
    throw EROUnregisteredServerException(
        fmt::format("An exception of type {} was raised on the server: {}", codigo, texto));
  }
  fResposta = primeiro;
}

void MensagemSoap::Liberar() {
  fConteudo.clear();
  fConteudo.shrink_to_fit();
  fRequisicao = {};
  fResposta = {};
  fPedido.reset();
  fDocResposta.reset();
}

std::string EnvelopeParaLog(const pugi::xml_document& doc, const std::vector<std::string_view>& mascarados) {
  pugi::xml_document copia;
  copia.reset(doc);
  if (!mascarados.empty()) {
    struct Mascara : pugi::xml_tree_walker {
      const std::vector<std::string_view>* nomes;
      bool for_each(pugi::xml_node& n) override {
        if (n.type() != pugi::node_element) return true;
        std::string_view local = NomeLocal(n.name());
        for (auto m : *nomes)
          if (local == m) {
            while (n.first_child()) n.remove_child(n.first_child());
            n.text().set("***");
          }
        return true;
      }
    } mascara;
    mascara.nomes = &mascarados;
    copia.traverse(mascara);
  }
  EscritorTexto w;
  copia.save(w, "", pugi::format_raw | pugi::format_no_declaration);
  return w.texto;
}

// ---- call ----

ChamadaSoap::ChamadaSoap(MensagemSoap& mensagem, CanalHttp& canal,
                         std::vector<std::pair<std::string, std::string>> atributos)
    : fMensagem(mensagem), fCanal(canal) {
  fMensagem.Atributos = std::move(atributos);
  if (fCanal.TargetUrl.empty()) {
    fCanal.TargetUrl = fMensagem.Atributo("Location");
    fLocalizou = true;
  }
}

ChamadaSoap::~ChamadaSoap() {
  fMensagem.Atributos.clear();
  if (fLocalizou) fCanal.TargetUrl.clear();
  fMensagem.Liberar();
}

void ChamadaSoap::Despachar(const RegistroSoap& registro, const std::vector<std::string_view>& mascarados) {
  std::string corpo = fMensagem.Finalizar();
  if (registro) {
    pugi::xml_document d;
    d.load_buffer(corpo.data(), corpo.size());
    registro(fmt::format("SOAP request to {}: {}", fCanal.TargetUrl, EnvelopeParaLog(d, mascarados)));
  }
  CanalHttp::Resposta r = fCanal.Postar(corpo, fMensagem.Atributo("Action"));
  if (r.Status >= 300) {
    // A fault travels with status 500; any other error answer is the channel's failure.
    try {
      fMensagem.LerResposta(r.Corpo);
    } catch (const std::exception&) {
      if (fMensagem.RespostaFalha()) throw;
      throw ECanalHttp(fmt::format("HTTP error {} from {}", r.Status, fCanal.TargetUrl));
    }
    throw ECanalHttp(fmt::format("HTTP error {} from {}", r.Status, fCanal.TargetUrl));
  }
  fMensagem.LerResposta(r.Corpo);
}

}  // namespace plataforma::http
