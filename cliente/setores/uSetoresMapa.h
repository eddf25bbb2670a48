#pragma once
// The sector screen's map objects apart from its widgets: a sector's object built from its grid
// row (info text, areas, colours), the four texts the page takes for its zoom levels, the vehicle
// marker of a row, and the list of objects with the ones already sent. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "cliente/setores/uSetoresDia.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

namespace cliente::setores {

// A sector as the map shows it: the model's object (code, nickname, name, areas, info, current
// colour), the operations, groups and vehicles of its rows, its colours and checks.
struct TSetorMapa {
  web::GSetor Objeto;
  std::string MacroSetor;
  int32_t CodigoTipo = 0;
  std::set<int32_t> Operacoes, Grupos, Veiculos;
  TCoresSetor Cores;     // Cor: the base colour
  bool Passa = true;     // a filtered grid row has its code
  bool Enviado = false;  // on the page already (addSetor sent)
};

// The screen's sector objects in their loading order, found by code.
class TMapaSetores {
public:
  int Count() const { return static_cast<int>(itens_.size()); }
  TSetorMapa* Item(int i) const { return itens_.at(static_cast<size_t>(i)).get(); }
  TSetorMapa* Buscar(int32_t codigo) const;
  TSetorMapa* Adicionar(std::unique_ptr<TSetorMapa> s);
  void Limpar();
  // The box of the objects that pass the filter (empty: nothing passes or no areas).
  web::GBounds LimitesPassando() const;

private:
  std::vector<std::unique_ptr<TSetorMapa>> itens_;
  std::unordered_map<int32_t, TSetorMapa*> porCodigo_;
};

// The polygons' options for a quoted HTML colour (empty: the page's own fill).
std::string OpcoesPoligono(const std::string& cor);
// The info window's lines of the row: the name, then nickname, macro-sector, agenda and operation
// each only when its caption is a permitted column (values escaped).
std::string InfoSetor(const tabelas::Tabela& linha, const std::function<bool(std::string_view)>& permitida);
// One polygon per row of the open areas table with the points of its detail table.
void LerAreas(web::GSetor& setor, tabelas::Tabela& areas, tabelas::Tabela& coordenadas, const std::string& opcoes);

// Every area of many sectors, read in one request (the screen's opening needs the areas of a few
// hundred sectors; one request each would cost one round trip per sector). Rows ordered by sector,
// area and point: CODIGOSETOR, CODIGOAREA, CODIGO, LATITUDE, LONGITUDE (micro-degrees). A sector
// missing here (made or added to the user's groups after the read) is read on its own, as before.
class TAreasSetores {
public:
  void Carregar(tabelas::Tabela& pontos);
  void Limpar() { setores_.clear(); }
  bool Contem(int32_t setor) const { return setores_.count(setor) > 0; }
  // The sector's polygons as LerAreas makes them from its own area tables; false (nothing added)
  // when the sector was not read.
  bool LerAreas(web::GSetor& setor, const std::string& opcoes) const;

private:
  struct TArea {
    int32_t Codigo = 0;
    web::GArrayLatLng Pontos;
  };
  std::unordered_map<int32_t, std::vector<TArea>> setores_;
};

// The row's colours on the object: the base colour (Cor; or a fixed grey for a waiting or an
// executed sector without one; the row's CorPadrao while it has none at all), the outside and
// inside colours and checks, the colour rule with
// the row's position, and CorAtual/CorSetor written back in the row (which must be in edition).
// With the status-colours right the polygons take the current colour; without it the row's
// CorPadrao stands for it.
void AplicarCoresLinha(TSetorMapa& s, tabelas::Tabela& linha, bool direitoCores);

// The sector as "addSetor" takes it: its texts at the four compression levels.
nlohmann::ordered_json TextosSetor(TSetorMapa& s, const int niveis[4]);

// The vehicle marker of a row: icon (the vehicle's own when given, else "gray" / "green" / "red"
// by ignition, 12 x 20), position, identifier, plate, speed, street, the row's operation.
std::unique_ptr<web::TVeiculoGoogle> MarcadorDaLinha(const tabelas::Tabela& linha, const std::string& icone = {},
                                                     int largura = 0, int altura = 0);

}  // namespace cliente::setores
