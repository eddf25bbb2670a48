#pragma once
// The route kind of the shapefile importer without its window: the shapes' routes listed once
// (the sector of a route's first shape), each route of a found sector altered or inserted and
// rebuilt from its shapes: one stretch per shape with its vertices, a pacman point per stretch
// that is not a "DN" one, the vertices numbered across the route and the pacman points in
// stretch order.
//
// A route is rebuilt only over its cleared stretches and pacman points: when the application
// server cannot clear them (a database failure, a route of another company) the route is listed
// under the errors and left as it was, since a rebuild over stretches left in place doubles them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cliente/gis/uImportacaoSetores.h"

namespace cliente::gis {

struct TOpcoesRotas {
  // Mapped attribute names; empty: not mapped.
  std::string CampoSetor, CampoRota, CampoApelido, CampoMacro, CampoTipo, CampoSequencia, CampoRua, CampoAnterior,
      CampoPosterior;
  int64_t CodigoTipo = 0;  // the sectors' type
  bool Inserir = true, Alterar = true, CriarPacman = true;
  double Raio = 25;  // metres, held within 0..99
  // The stretch types the user may name ("DM", "DN", "DS"); anything else is "DS".
  std::vector<std::string> TiposTrecho = {"DM", "DN", "DS"};
  // The window's progress gauge (each may be empty): started with a maximum, advanced, its text
  // set, hidden.
  std::function<void(int)> IniciarProgresso, AvancarProgresso;
  std::function<void(const std::string&)> TextoProgresso;
  std::function<void()> FinalizarProgresso;
};

// The application server's clearing of a route's pacman points and stretches; each raises when
// the server reports a failure.
struct TLimpezaRota {
  std::function<void(int64_t)> ApagarPacman, ApagarTrechos;
};

TResultadoSetores ProcessarRotas(const std::shared_ptr<tabelas::FonteDados>& db, const TShapeImportacao& shape,
                                 const std::vector<size_t>& indices, const TOpcoesRotas& opcoes,
                                 const TLimpezaRota& limpeza, const std::function<void(const std::string&)>& log = {},
                                 const std::string& caminho = {});

// The radius a run uses: the typed value rounded, held within 0..99.
int RaioPacman(double digitado);

}  // namespace cliente::gis
