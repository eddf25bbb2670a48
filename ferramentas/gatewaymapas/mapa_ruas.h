#pragma once
// TMapaRuas: the streets of a city as named lines, and what the map gateway answers from them:
// the address of a point (the nearest street, its number counted in metres from the street's
// west or north end, odd on the north or west side; the neighbourhood whose outline holds the
// point; city, state and postcode of the nearest known address), the points of an address, and
// a route between two points along the streets.
//
// The streets file, one record a line, fields separated by "|" (UTF-8; "#" starts a comment):
//   R|<street>|<lat>,<lon> <lat>,<lon> ...                      a street's line (several per street)
//   B|<neighbourhood>|<lat>,<lon> <lat>,<lon> ...               a neighbourhood's outline
//   P|<street>|<number>|<neighbourhood>|<city>|<state>|<postcode>|<lat>,<lon>
//                                                               a known address (garages, customers)
//
//   std::ifstream f("ruas-demo.txt");
//   auto mapa = gatewaymapas::TMapaRuas::Ler(f);
//   if (auto e = mapa.Endereco(-23.5605, -46.675)) ... e->Rua, e->Numero ...
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gatewaymapas {

struct TPonto {
  double Lat = 0;
  double Lon = 0;
};

struct TEnderecoPonto {
  std::string Rua;
  std::string Numero;
  std::string Bairro;
  std::string Cidade;
  std::string Estado;
  std::string Cep;
  TPonto Ponto;
};

class TMapaRuas {
public:
  // Reads a streets file; a malformed line raises Exception naming the line.
  static TMapaRuas Ler(std::istream& in);

  size_t Ruas() const { return fLinhas.size(); }

  // The address of the point; none when no street or known address lies within `raio` metres.
  std::optional<TEnderecoPonto> Endereco(double lat, double lon, double raio = 300) const;
  // The points of an address: every street whose name holds `rua` (accents and case ignored), at
  // `numero` metres from its start (its nearest end when the street is shorter), and the known
  // addresses of that street; none when `cidade` is given and is not the map's.
  std::vector<TEnderecoPonto> Localizar(std::string_view cidade, std::string_view rua, std::string_view numero) const;
  // The route from `a` to `b` along the streets: `a`, the streets' points on the way, `b`. Two
  // streets whose points lie within a block of each other are taken as joined there. Two points
  // when no street lies near either end.
  std::vector<TPonto> Rota(TPonto a, TPonto b) const;

  // Metres between two points (spherical Earth).
  static double Distancia(TPonto a, TPonto b);
  // Upper case without accents, for comparing names.
  static std::string Normalizar(std::string_view texto);

private:
  struct TLinha {
    std::string Nome;
    std::vector<TPonto> Pontos;
  };
  struct TRua {
    TPonto Origem;  // the west end (north end for a street longer north-south)
    bool LesteOeste = true;
  };
  struct TBairro {
    std::string Nome;
    std::vector<TPonto> Contorno;
  };
  struct TProjecao {
    size_t Linha = 0;
    size_t Trecho = 0;  // the segment from Pontos[Trecho] to Pontos[Trecho + 1]
    TPonto Ponto;
    double Distancia = 0;
  };
  std::optional<TProjecao> MaisProxima(TPonto p) const;
  const TEnderecoPonto* EnderecoMaisProximo(TPonto p, double raio) const;
  std::string BairroDe(TPonto p) const;
  long NumeroEm(const std::string& rua, TPonto p, bool* lado) const;
  void Completar(TEnderecoPonto& e) const;

  // The street graph, made once: every line's points in order (fInicio[i] the first of line i),
  // each joined to its neighbours on its line and to the points of other lines within a block.
  void MontarGrafo();
  std::vector<TPonto> fNos;
  std::vector<size_t> fInicio;
  std::vector<std::vector<std::pair<size_t, double>>> fArestas;

  std::vector<TLinha> fLinhas;
  std::vector<TBairro> fBairros;
  std::vector<TEnderecoPonto> fEnderecos;
  std::vector<std::pair<std::string, TRua>> fRuas;  // by name, the street's numbering
};

}  // namespace gatewaymapas
