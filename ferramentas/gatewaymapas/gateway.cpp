#include "ferramentas/gatewaymapas/gateway.h"

#include "plataforma/base/texto.h"
#include "plataforma/base/excecoes.h"

#include <asio/read.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <asio/write.hpp>

#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

#include "plataforma/base/cp1252.h"

namespace gatewaymapas {

namespace {

constexpr size_t kCabecalho = 3 + 16 + 16 + 5;
// A peer that sends nothing is let go after this.
constexpr auto kTempoLimite = std::chrono::seconds(10);
// Average speed of a collection truck in town, for the route's times.
constexpr double kMetrosPorSegundo = 25.0 / 3.6;

double Grau(const std::string& t) {
  size_t usados = 0;
  const double v = std::stod(t, &usados);
  if (usados != t.size() || !std::isfinite(v)) throw EConvertError(t);
  return v;
}

std::string Coordenada(double v) { return fmt::format("{:.6f}", v); }

std::string RespostaEndereco(const TMapaRuas& mapa, std::string_view payload, bool google) {
  const auto c = plataforma::Dividir(payload, ',');
  if (c.size() < 2) return {};
  const auto e = mapa.Endereco(Grau(c[0]), Grau(c[1]));
  if (!e) return {};
  // Members in the order the application server reads them; the values carry no comma, which the
  // reader takes as the next member.
  auto valor = [](std::string v) {
    for (char& ch : v)
      if (ch == ',' || ch == ':' || ch == '"' || ch == '}') ch = ' ';
    return v;
  };
  // The vendor's form is an object; the Google one is read as it comes, so it has no quotes.
  const char* const aspas = google ? "" : "\"";
  const char* const nomes[] = {"Endereco", "Numero", "Cep", "Cidade", "Estado", "Bairro", "Pais"};
  const std::string valores[] = {valor(e->Rua),    valor(e->Numero), valor(e->Cep), valor(e->Cidade),
                                 valor(e->Estado), valor(e->Bairro), "BRASIL"};
  std::string r = google ? "" : "{";
  for (size_t i = 0; i < (google ? 7u : 6u); ++i)
    r += fmt::format("{}{}{}{}:{}{}{}", i ? "," : "", aspas, nomes[i], aspas, aspas, valores[i], aspas);
  return google ? r : r + "}";
}

std::string RespostaGeocode(const TMapaRuas& mapa, std::string_view payload) {
  // UF, city, street, number, roads flag: the street is everything between the city and the
  // last two fields (a street name may hold a comma).
  auto c = plataforma::Dividir(payload, ',');
  if (c.size() < 5) return {};
  std::string rua = c[2];
  for (size_t i = 3; i + 2 < c.size(); ++i) rua += "," + c[i];
  const std::string& numero = c[c.size() - 2];
  std::string r;
  for (const TEnderecoPonto& e : mapa.Localizar(c[1], rua, numero)) {
    auto campo = [](std::string v) {
      for (char& ch : v)
        if (ch == ',' || ch == ';') ch = ' ';
      return v;
    };
    r += fmt::format("{},{},{},{},{},{},{};", campo(e.Rua), campo(e.Numero), Coordenada(e.Ponto.Lon),
                     Coordenada(e.Ponto.Lat), campo(e.Bairro), campo(e.Cidade), campo(e.Estado));
  }
  return r;
}

std::vector<TPonto> RotaDoPedido(const TMapaRuas& mapa, std::string_view payload) {
  std::string t(payload);
  for (char& ch : t)
    if (ch == ';') ch = ',';
  const auto c = plataforma::Dividir(t, ',');
  if (c.size() != 4) throw EConvertError("rota: quatro coordenadas esperadas");
  return mapa.Rota({Grau(c[0]), Grau(c[1])}, {Grau(c[2]), Grau(c[3])});
}

double Comprimento(const std::vector<TPonto>& rota) {
  double m = 0;
  for (size_t i = 1; i < rota.size(); ++i) m += TMapaRuas::Distancia(rota[i - 1], rota[i]);
  return m;
}

std::string RespostaRota(const TMapaRuas& mapa, std::string_view payload) {
  std::vector<TPonto> rota;
  for (const TPonto& p : RotaDoPedido(mapa, payload))
    if (rota.empty() || TMapaRuas::Distancia(rota.back(), p) > 0.5) rota.push_back(p);
  std::string r = "[";
  double metros = 0;
  for (size_t i = 0; i < rota.size(); ++i) {
    if (i) metros += TMapaRuas::Distancia(rota[i - 1], rota[i]);
    // Each point named by the street of the stretch that reaches it (its middle lies on it).
    const TPonto meio = i ? TPonto{(rota[i - 1].Lat + rota[i].Lat) / 2, (rota[i - 1].Lon + rota[i].Lon) / 2} : rota[0];
    const auto e = mapa.Endereco(meio.Lat, meio.Lon);
    std::string rua = e ? e->Rua : std::string();
    for (char& ch : rua)
      if (ch == ',' || ch == '"' || ch == '{' || ch == '}') ch = ' ';
    // ", " separates the members: the application's readers split there.
    r += fmt::format(R"({}{{"rua": "{}", "distancia": {:.3f}, "tempo": {}, "sequencia": {}, "lng": {}, "lat": {}}})",
                     i ? "," : "", rua, metros / 1000, std::lround(metros / kMetrosPorSegundo), i,
                     Coordenada(rota[i].Lon), Coordenada(rota[i].Lat));
  }
  return r + "]";
}

}  // namespace

int TGatewayMapas::Largura(std::string_view codigo) {
  if (codigo == "End" || codigo == "Goo") return 3;
  if (codigo == "Geo" || codigo == "Gcg") return 4;
  return 5;
}

std::string TGatewayMapas::Responder(const TMapaRuas& mapa, std::string_view codigo, std::string_view payload) {
  try {
    if (codigo == "End") return RespostaEndereco(mapa, payload, false);
    if (codigo == "Goo") return RespostaEndereco(mapa, payload, true);
    if (codigo == "Geo" || codigo == "Gcg") return RespostaGeocode(mapa, payload);
    if (codigo == "Rot") return RespostaRota(mapa, payload);
    if (codigo == "Dis") return fmt::format("{:.3f}", Comprimento(RotaDoPedido(mapa, payload)) / 1000);
    if (codigo == "Rod") return "0;0.00";
  } catch (const std::exception&) {
    // A request it cannot read: an empty reply, which the application server takes as nothing found.
  }
  return {};
}

class TGatewayMapas::TConexao : public std::enable_shared_from_this<TConexao> {
public:
  TConexao(TGatewayMapas& g, asio::ip::tcp::socket s) : fG(g), fSocket(std::move(s)), fPrazo(fSocket.get_executor()) {}

  void Iniciar() {
    fPrazo.expires_after(kTempoLimite);
    fPrazo.async_wait([self = shared_from_this()](asio::error_code ec) {
      if (!ec) {
        asio::error_code e2;
        self->fSocket.close(e2);
      }
    });
    fCabecalho.resize(kCabecalho);
    asio::async_read(fSocket, asio::buffer(fCabecalho), [self = shared_from_this()](asio::error_code ec, size_t) {
      if (!ec) self->LerPayload();
    });
  }

private:
  void LerPayload() {
    const std::string tamanho = fCabecalho.substr(35, 5);
    if (tamanho.find_first_not_of("0123456789") != std::string::npos) return Fechar();
    fPayload.resize(static_cast<size_t>(std::stoul(tamanho)));
    asio::async_read(fSocket, asio::buffer(fPayload), [self = shared_from_this()](asio::error_code ec, size_t) {
      if (!ec) self->Responder();
    });
  }
  void Responder() {
    const std::string codigo = fCabecalho.substr(0, 3);
    std::string texto =
        plataforma::Utf8ParaCp1252(TGatewayMapas::Responder(*fG.fMapa, codigo, plataforma::Cp1252ParaUtf8(fPayload)));
    const int largura = TGatewayMapas::Largura(codigo);
    // A reply longer than its length field can say is none.
    if (texto.size() >= static_cast<size_t>(std::pow(10, largura))) texto.clear();
    fResposta = fmt::format("{:0{}}", texto.size(), largura) + texto;
    asio::async_write(fSocket, asio::buffer(fResposta), [self = shared_from_this()](asio::error_code ec, size_t) {
      if (!ec) ++self->fG.fAtendidos;
      self->Fechar();
    });
  }
  void Fechar() {
    asio::error_code ec;
    fSocket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    fSocket.close(ec);
    fPrazo.cancel();
  }

  TGatewayMapas& fG;
  asio::ip::tcp::socket fSocket;
  asio::steady_timer fPrazo;
  std::string fCabecalho, fPayload, fResposta;
};

TGatewayMapas::TGatewayMapas(std::shared_ptr<const TMapaRuas> mapa, const std::string& host, uint16_t porta,
                             int threads)
    : fMapa(std::move(mapa)), fAceitador(fIo) {
  const auto endereco = asio::ip::make_address(host);
  if (!endereco.is_loopback())
    throw Exception(fmt::format("o gateway de mapas escuta só na própria máquina (127.0.0.1), não em {}", host));
  const asio::ip::tcp::endpoint ep(endereco, porta);
  fAceitador.open(ep.protocol());
  fAceitador.set_option(asio::ip::tcp::acceptor::reuse_address(true));
  fAceitador.bind(ep);
  fAceitador.listen();
  fPorta = fAceitador.local_endpoint().port();
  Aceitar();
  for (int i = 0; i < std::max(1, threads); ++i) fThreads.emplace_back([this] { fIo.run(); });
}

TGatewayMapas::~TGatewayMapas() {
  fIo.stop();
  for (auto& t : fThreads) t.join();
}

void TGatewayMapas::Aceitar() {
  // Each connection on a strand of its own: its time-out and its reads never run at once.
  fAceitador.async_accept(asio::make_strand(fIo), [this](asio::error_code ec, asio::ip::tcp::socket s) {
    if (ec == asio::error::operation_aborted) return;
    if (!ec) std::make_shared<TConexao>(*this, std::move(s))->Iniciar();
    Aceitar();
  });
}

}  // namespace gatewaymapas
