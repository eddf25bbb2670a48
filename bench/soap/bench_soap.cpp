// SOAP benchmarks of the partner-bus history request.
//  1. Encode (message + contract types to text) and decode (text back to the types) of a
//     recebeHistoricos request of 100 vehicles x 500 points, beside pugixml building, printing
//     and walking the same element tree by hand in the same run. Goal: at most 2x the bare library.
//  2. Calls/s of recebeHistoricos (10 vehicles x 50 points) to the loopback stub, beside plain
//     libcurl posting the same bytes on a kept connection in the same run. Goal: at least 80%.
// Each figure is the median of 3 runs (the two sides of a comparison timed in turns).
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"
#include "plataforma/http/clientes/ServicoBus_dbDisp.h"
#include "plataforma/http/stub_http.h"
#include "plataforma/http/xml_soap.h"

using namespace ServidorTramix_Intf;
using namespace plataforma::http;
using Relogio = std::chrono::steady_clock;

namespace {

// Shared by both encoders, the stub's answer and the proxy. The SOAPAction header in main spells
// the same address out by hand, so the two have to change together.
const std::string kNs = "http://tempuri.org/";

// The data depends on nothing but the two sizes, so repeated runs encode the same values and the
// two sides can be compared.
std::unique_ptr<ArrayOfVeiculoTramix_dbDisp> Lista(int veiculos, int pontos) {
  auto l = std::make_unique<ArrayOfVeiculoTramix_dbDisp>();
  double base = plataforma::CodificarDataHora(2026, 12, 17, 8, 0, 0);
  for (int v = 0; v < veiculos; ++v) {
    auto& x = l->Add();
    x.Codigo = 1000 + v;
    x.CodigoDispositivoAVL = 5000 + v;
    x.CodigoEmpresa = 3;
    x.DataUltimoPeriodicoConhecido = base;
    // 0.125 of a day is 3 hours, the distance between local time and GMT used throughout this
    // data.
    x.DataUltimoPeriodicoConhecidoGMT = base + 0.125;
    x.NumeroSerieAVL = fmt::format("AVL{:05}", v);
    for (int p = 0; p < pontos; ++p) {
      auto& h = x.GetListaHistoricosBus().Add();
      h.AberturaPorta = "F";
      h.Chuva = "F";
      // Unique across the whole list: with 500 points per vehicle, point 7 of vehicle 2 gets 1007.
      h.Codigo = v * pontos + p;
      h.Consumo = "F";
      // Points lie one minute apart from 08:00, so the last of 500 falls at 16:19.
      h.DataHora = base + p / 1440.0;
      h.DataHoraGMT = h.DataHora + 0.125;
      h.DataHoraGeracao = h.DataHora;
      h.FechamentoPorta = "F";
      h.Hodometro = 12000 + p;
      h.HodometroSobra = p % 1000;
      h.Ignicao = "T";
      h.Latitude = -23550000 + p;
      h.Longitude = -46630000 - p;
      h.Parado = "F";
      h.SequencialControleVeiculo = p;
      h.Velocidade = 40;
      h.EmColeta = "T";
      h.InfoSetor = "H";
      h.ApelidoSetor = "SETOR-1";
      h.CodigoSetor = 77;
      h.Trena = -1;
      // One point in ten carries a tag, 50 of 500, so the encoders meet both tagged and untagged
      // points.
      if (p % 10 == 0) h.GetListaRFID().Add("TAG1");
      h.ControleMacro = "M1";
    }
  }
  return l;
}

struct EscritorTexto : pugi::xml_writer {
  std::string texto;
  // pugixml may hand over the output in several chunks, so they are appended, not assigned.
  void write(const void* d, size_t n) override { texto.append(static_cast<const char*>(d), n); }
};

// Ours: the message's envelope and the types through the XML serializer, printed.
std::string CodificarNosso(const ArrayOfVeiculoTramix_dbDisp& l) {
  MensagemSoap m;
  m.Atributos = {{"TargetNamespace", kNs}, {"SOAPInputNameOverride", "recebeHistoricos"}};
  m.Inicializar("ServidorTramix", "ServicoBus_dbDisp", "recebeHistoricos");
  m.EscreverParametro("ListaVeiculosTramix", l);  // as the client writes it
  return m.Finalizar();
}

// Bare pugixml: the same tree by hand, values formatted by hand, printed.
void Campo(pugi::xml_node n, const char* nome, const std::string& v) {
  auto c = n.append_child(nome);
  // An empty value leaves the element without a text child. set_value copies the characters, so
  // the temporary strings passed in may die after the call.
  if (!v.empty()) c.append_child(pugi::node_pcdata).set_value(v.c_str());
}
void Campo(pugi::xml_node n, const char* nome, int64_t v) { Campo(n, nome, std::to_string(v)); }
// Dates have a function name of their own because a double overload of Campo would leave int
// arguments ambiguous between double and int64_t.
void CampoData(pugi::xml_node n, const char* nome, double v) { Campo(n, nome, TextoDataHora(v)); }

std::string CodificarPugi(const ArrayOfVeiculoTramix_dbDisp& l) {
  pugi::xml_document d;
  auto env = d.append_child("SOAP-ENV:Envelope");
  env.append_attribute("xmlns:SOAP-ENV") = kNsEnvelope;
  env.append_attribute("xmlns:xsd") = kNsXsd;
  env.append_attribute("xmlns:xsi") = kNsXsi;
  env.append_attribute("xmlns:HNS") = kNs.c_str();
  env.append_attribute("xmlns:SOAP-ENC") = kNsCodificacao;
  env.append_child("SOAP-ENV:Header");
  // append_child returns the new node, so the chain nests Body, method and list. The decoders go
  // down the same three levels.
  auto lista =
      env.append_child("SOAP-ENV:Body").append_child("HNS:recebeHistoricos").append_child("HNS:ListaVeiculosTramix");
  for (int i = 0; i < l.GetCount(); ++i) {
    const auto& v = *l.GetItems(i);
    auto n = lista.append_child("HNS:VeiculoTramix_dbDisp");
    Campo(n, "HNS:Codigo", v.Codigo);
    Campo(n, "HNS:CodigoDispositivoAVL", v.CodigoDispositivoAVL);
    Campo(n, "HNS:CodigoEmpresa", v.CodigoEmpresa);
    CampoData(n, "HNS:DataUltimoPeriodicoConhecido", v.DataUltimoPeriodicoConhecido);
    CampoData(n, "HNS:DataUltimoPeriodicoConhecidoGMT", v.DataUltimoPeriodicoConhecidoGMT);
    // The enum travels as its name, looked up in the type's table, not as a number.
    Campo(n, "HNS:HistoricoPeriodico",
          std::string(NomeValorEnum(TipoEnum_EHistoricoPeriodicoNet_dbDisp, v.HistoricoPeriodico)));
    Campo(n, "HNS:NumeroSerieAVL", v.NumeroSerieAVL);
    auto pts = n.append_child("HNS:ListaHistoricosBus");
    const auto& hs = v.GetListaHistoricosBus();
    for (int k = 0; k < hs.GetCount(); ++k) {
      const auto& h = *hs.GetItems(k);
      auto p = pts.append_child("HNS:HistoricoTramix_dbDisp");
      Campo(p, "HNS:AberturaPorta", h.AberturaPorta);
      Campo(p, "HNS:Chuva", h.Chuva);
      Campo(p, "HNS:Codigo", h.Codigo);
      Campo(p, "HNS:Consumo", h.Consumo);
      CampoData(p, "HNS:DataHora", h.DataHora);
      // Lista leaves this field and some others, such as Horimetro and TrenaDelta, unset; they are
      // still written, with whatever value the type starts with.
      CampoData(p, "HNS:DataExecucaoSetor", h.DataExecucaoSetor);
      CampoData(p, "HNS:DataHoraGMT", h.DataHoraGMT);
      CampoData(p, "HNS:DataHoraGeracao", h.DataHoraGeracao);
      CampoData(p, "HNS:DataHoraAberturaSetorRealizado", h.DataHoraAberturaSetorRealizado);
      Campo(p, "HNS:FechamentoPorta", h.FechamentoPorta);
      Campo(p, "HNS:Hodometro", h.Hodometro);
      Campo(p, "HNS:HodometroSobra", h.HodometroSobra);
      Campo(p, "HNS:Horimetro", h.Horimetro);
      Campo(p, "HNS:Ignicao", h.Ignicao);
      Campo(p, "HNS:Latitude", h.Latitude);
      // The element is written even when the list is null, and then stays empty. The null test has
      // to come before GetCount.
      auto r = p.append_child("HNS:ListaRFID");
      if (h.ListaRFID)
        for (int j = 0; j < h.ListaRFID->GetCount(); ++j) Campo(r, "HNS:string", h.ListaRFID->GetItems(j));
      Campo(p, "HNS:Longitude", h.Longitude);
      Campo(p, "HNS:Parado", h.Parado);
      Campo(p, "HNS:Velocidade", h.Velocidade);
      CampoData(p, "HNS:TempoMovimento", h.TempoMovimento);
      Campo(p, "HNS:SequencialControleVeiculo", h.SequencialControleVeiculo);
      Campo(p, "HNS:EmColeta", h.EmColeta);
      Campo(p, "HNS:InfoSetor", h.InfoSetor);
      Campo(p, "HNS:ApelidoSetor", h.ApelidoSetor);
      Campo(p, "HNS:CodigoSetor", h.CodigoSetor);
      Campo(p, "HNS:CodigoSetorRealizado", h.CodigoSetorRealizado);
      Campo(p, "HNS:Trena", h.Trena);
      Campo(p, "HNS:TrenaDelta", h.TrenaDelta);
      Campo(p, "HNS:ConsumoAbsoluto", h.ConsumoAbsoluto);
      Campo(p, "HNS:ControleMacro", h.ControleMacro);
    }
  }
  EscritorTexto w;
  // format_raw writes no indentation or line breaks, which keeps the text small and free of
  // whitespace between elements.
  d.save(w, "", pugi::format_raw);
  return w.texto;
}

// Ours: parse and read the list back into the types (names found without regard to case).
int DecodificarNosso(const std::string& texto) {
  pugi::xml_document d;
  // load_buffer parses a private copy, so the text stays intact for the next timed run; the copy
  // is part of the measured time.
  d.load_buffer(texto.data(), texto.size());
  // The body is found by name, then the method and the list by position. In pugixml a missing node
  // yields an empty handle, so the chain itself does not crash on one.
  auto lista = d.document_element().child("SOAP-ENV:Body").first_child().first_child();
  auto obj = LeitorXml::Ler(lista, ArrayOfVeiculoTramix_dbDisp::StaticClassInfo());
  // The cast relies on the class info passed to Ler just above; the two must name the same class.
  return static_cast<ArrayOfVeiculoTramix_dbDisp&>(*obj).GetCount();
}

// Bare pugixml: parse and walk every element, converting each value by hand into plain records.
struct Ponto {
  // Texts and numbers go to separate vectors, so the order of the fields between the two is not
  // kept.
  std::vector<std::string> textos;
  std::vector<long> numeros;
};
int DecodificarPugi(const std::string& texto) {
  pugi::xml_document d;
  d.load_buffer(texto.data(), texto.size());
  auto lista = d.document_element().child("SOAP-ENV:Body").first_child().first_child();
  std::vector<std::vector<Ponto>> saida;
  for (auto v : lista.children()) {
    auto& pts = saida.emplace_back();
    for (auto p : v.child("HNS:ListaHistoricosBus").children()) {
      auto& pt = pts.emplace_back();
      for (auto c : p.children()) {
        // child_value gives an empty string, not null, when the element has no text of its own, so
        // reading the first character is valid.
        const char* t = c.child_value();
        // A text of 19 characters starting with a digit is taken as a date, the length of
        // 2026-12-17T08:00:00. This test must precede the number branch, where strtol would stop
        // at the first dash and return 2026.
        if (*t >= '0' && *t <= '9' && std::strlen(t) == 19)
          pt.numeros.push_back(static_cast<long>(LerTextoDataHora(t)));
        else if ((*t >= '0' && *t <= '9') || *t == '-')
          pt.numeros.push_back(std::strtol(t, nullptr, 10));
        else
          pt.textos.emplace_back(t);
      }
    }
  }
  return static_cast<int>(saida.size());
}

template <class F>
double Mediana(F&& f) {
  // Sorting three times and taking the middle one drops a single slow run, such as a first one
  // that also opens the connection. The index follows the count: 5 runs would need t[2].
  std::vector<double> t;
  for (int i = 0; i < 3; ++i) {
    auto a = Relogio::now();
    f();
    t.push_back(std::chrono::duration<double, std::milli>(Relogio::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[1];
}

// Our side and the bare side timed in turns after one warm-up run of each: whichever runs first
// on a fresh heap otherwise pays the page faults of its tens of megabytes alone, which on a
// virtual machine outweighs the work being compared.
template <class F, class G>
std::pair<double, double> MedianasAlternadas(F&& f, G&& g) {
  f();
  g();
  std::vector<double> a, b;
  for (int i = 0; i < 3; ++i) {
    auto t0 = Relogio::now();
    f();
    // This one reading ends our side and starts the bare side, so nothing runs untimed between
    // them.
    auto t1 = Relogio::now();
    g();
    auto t2 = Relogio::now();
    a.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    b.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  // The medians are taken separately, so the two figures may come from different rounds.
  return {a[1], b[1]};
}

// libcurl treats any result other than the bytes received as a write error and aborts the
// transfer. Without a callback it would print the answer to standard output.
size_t Descartar(char*, size_t a, size_t b, void*) { return a * b; }

}  // namespace

int main() {
  // 50,000 points, built once outside the timed parts.
  auto grande = Lista(100, 500);
  std::string nosso, bare;
  // The strings keep the text of the last run, and the decoding below reads them, each side its
  // own, so the encoding has to run first.
  auto [enc, encP] =
      MedianasAlternadas([&] { nosso = CodificarNosso(*grande); }, [&] { bare = CodificarPugi(*grande); });
  int n1 = 0, n2 = 0;
  auto [dec, decP] = MedianasAlternadas([&] { n1 = DecodificarNosso(nosso); }, [&] { n2 = DecodificarPugi(bare); });
  std::printf("request of 100 vehicles x 500 points: %.1f MB (ours) / %.1f MB (bare)\n", nosso.size() / 1e6,
              bare.size() / 1e6);
  std::printf("encode: ours %.0f ms, bare pugixml %.0f ms, ratio %.2f (goal <= 2)\n", enc, encP, enc / encP);
  // The two counts in brackets show that both decoders got through the list; 100/100 is expected.
  std::printf("decode: ours %.0f ms, bare pugixml %.0f ms, ratio %.2f (goal <= 2) [%d/%d vehicles]\n", dec, decP,
              dec / decP, n1, n2);

  StubHttp stub;
  stub.GuardarRequisicoes(false);
  // Both sides post to this stub and get the same empty answer, so its cost enters both figures.
  stub.Responder(200, EnvelopeResposta(kNs, "<t:recebeHistoricosResponse/>"));
  auto pequena = Lista(10, 50);
  const int kChamadas = 500;
  MensagemSoap m;
  CanalHttp canal;
  ConfigurarCanalServicoBus(canal, stub.Url("/servicoDbDisp"));
  TServicoBus_dbDisp_Proxy proxy(m, canal, {"127.0.0.1", kNs});
  // Here the list is encoded again at each call, while the libcurl side posts ready bytes, so the
  // final percentage includes the cost of encoding.
  double tNosso = Mediana([&] {
    for (int i = 0; i < kChamadas; ++i) proxy.recebeHistoricos(*pequena);
  });
  std::string corpo = CodificarNosso(*pequena);
  CURL* c = curl_easy_init();
  // Appending to a null list creates it, and the returned head must be kept for the next append.
  curl_slist* cab = curl_slist_append(nullptr, "Content-Type: text/xml; charset=\"utf-8\"");
  cab = curl_slist_append(cab, "SOAPAction: \"http://tempuri.org/IServicoBus_dbDisp/recebeHistoricos\"");
  // A header name with no value removes it. libcurl may otherwise send Expect: 100-continue with
  // larger bodies and wait for the server's go-ahead.
  cab = curl_slist_append(cab, "Expect:");
  std::string url = stub.Url("/servicoDbDisp");
  // One handle serves all 1,500 calls of the three runs, which lets libcurl reuse its connection.
  double tCurl = Mediana([&] {
    for (int i = 0; i < kChamadas; ++i) {
      curl_easy_setopt(c, CURLOPT_URL, url.c_str());
      // libcurl keeps the pointer without copying, so corpo has to stay alive and unchanged
      // through the calls. The explicit size below spares it from measuring the text.
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, corpo.data());
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(corpo.size()));
      curl_easy_setopt(c, CURLOPT_HTTPHEADER, cab);
      curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Descartar);
      curl_easy_perform(c);
    }
  });
  // The handle still refers to the header list during the transfers, so it is freed after the last
  // of them.
  curl_slist_free_all(cab);
  curl_easy_cleanup(c);
  // Milliseconds per run become calls per second: 500 calls in 250 ms are 2,000/s.
  double cpsN = kChamadas / (tNosso / 1000), cpsC = kChamadas / (tCurl / 1000);
  std::printf("calls of 10 vehicles x 50 points (%.0f kB): ours %.0f/s, plain libcurl %.0f/s, %.0f%% (goal >= 80%%)\n",
              corpo.size() / 1e3, cpsN, cpsC, 100 * cpsN / cpsC);
  return 0;
}
