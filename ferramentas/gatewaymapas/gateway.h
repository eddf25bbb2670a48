#pragma once
// TGatewayMapas: the map gateway that the application server (PonteCliente) asks for addresses,
// geocodes, routes and distances, answered from a city's streets (TMapaRuas) instead of a map
// vendor: the demonstration's own installation of it. One request per TCP connection, in the
// gateway's wire format (servidores/dbclient/host/uClienteGateway.h): code, user and company (16
// characters each), the payload's length (5 digits) and the payload, single-byte text; the reply
// is its length (3, 4 or 5 digits, by code) and the text, then the connection closes.
//
//   "End" lat,lon          -> {"Endereco":"RUA X","Numero":"120","Cep":"...","Cidade":"...","Estado":"SP","Bairro":"..."}
//   "Goo" lat,lon,T|F      -> Endereco:RUA X,Numero:120,...,Bairro:...,Pais:BRASIL (read as it comes: no quotes)
//   "Geo"/"Gcg" UF,cidade,rua,numero,rodovias
//                          -> "RUA X,120,<lon>,<lat>,<bairro>,<cidade>,<UF>;" per candidate
//   "Rot" latO,lonO,latD,lonD
//                          -> [{"rua": "RUA X", "distancia": <km>, "tempo": <s>, "sequencia": 0, "lng": <lon>, "lat": <lat>}, ...]
//   "Dis" latO,lonO;latD,lonD -> the route's length in km ("1.234")
//   "Rod" vehicle;city,lat,lon;...  -> "0;0.00" (tolls and their cost: none inside the city)
// A point with no street near gets an empty reply; a request it cannot read, too.
//
//   gatewaymapas::TGatewayMapas g(mapa, "127.0.0.1", 0);
//   g.Porta();   // the port taken
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ferramentas/gatewaymapas/mapa_ruas.h"

namespace gatewaymapas {

class TGatewayMapas {
public:
  // Listens on host:porta (porta 0: any free port) on `threads` threads of its own. Only a
  // loopback address is accepted: the gateway answers the application server of its machine.
  TGatewayMapas(std::shared_ptr<const TMapaRuas> mapa, const std::string& host, uint16_t porta, int threads = 2);
  ~TGatewayMapas();
  TGatewayMapas(const TGatewayMapas&) = delete;
  TGatewayMapas& operator=(const TGatewayMapas&) = delete;

  uint16_t Porta() const { return fPorta; }
  uint64_t Atendidos() const { return fAtendidos.load(); }

  // The reply text to one request (UTF-8), without its length prefix.
  static std::string Responder(const TMapaRuas& mapa, std::string_view codigo, std::string_view payload);
  // Digits of the reply's length for each code.
  static int Largura(std::string_view codigo);

private:
  class TConexao;
  void Aceitar();

  std::shared_ptr<const TMapaRuas> fMapa;
  asio::io_context fIo;
  asio::ip::tcp::acceptor fAceitador;
  uint16_t fPorta = 0;
  std::atomic<uint64_t> fAtendidos{0};
  std::vector<std::thread> fThreads;
};

}  // namespace gatewaymapas
