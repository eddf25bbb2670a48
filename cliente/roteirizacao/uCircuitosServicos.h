#pragma once
// The cut of one sector's balanced services into one geographic circuit per collaborator, without
// tables or Qt: each circuit starts at a service near its collaborator and grows in widening boxes
// around that start, taking services of the collaborator's types up to the number it was booked;
// every collaborator but the last leaves out a service whose deadline falls within eight minutes
// of one already placed. The screen copies its rows in and the circuits back.
//
// Units: positions degrees and millionths of a degree, distances metres (circuit totals km),
// date-times day counts.
#include <functional>
#include <string>
#include <vector>

namespace cliente::roteirizacao::distribuicao {

struct TServicoCircuito {
  int Id = 0;
  double Lat = 0, Lng = 0;
  int LatInt = 0, LngInt = 0;  // millionths of a degree
  std::string Servico;         // the service type
  double DataHoraIndicador = 0;
};

struct TTipoQtde {
  std::string Servico;
  int Qtde = 0;  // still to place of this type
};

struct TColaboradorCircuito {
  std::string Matricula;
  double Lat = 0, Lng = 0;
  int QtdeServicos = 0;
  std::vector<TTipoQtde> Tipos;
};

struct TServicoNoCircuito {
  TServicoCircuito Servico;
  double Distancia = 0;  // metres from the circuit's start
  double LatCentro = 0, LngCentro = 0;
};

struct TCircuito {
  int Id = 0;
  std::string Matricula;
  int Cliente = 0;  // the start's Id
  int NrClientes = 0;
  double Distancia = 0;  // km once closed
  int Raio = 0;          // metres the growth reached
  double Lat = 0, Lng = 0;
  int CodigoArea = 0;
  std::string Area;
  std::vector<TServicoNoCircuito> Servicos;
};

struct TResultadoCircuitos {
  std::vector<TCircuito> Circuitos;                // closed ones, in collaborator order
  std::vector<TServicoCircuito> ForaDosCircuitos;  // left out (no circuit could take them)
  std::string Mensagem;                            // "Não há clientes na área …" and the like
};

// Great-circle distance in metres.
double DistanciaMetros(double lat1, double lng1, double lat2, double lng2);

// Cuts `servicos` (in the screen's order) for the sector `codigoArea`/`area` onto `colaboradores`
// (in order; their type rows' Qtde count down). Always ends: when a restart after giving up closes
// no further circuit, the services left stay out and a trace line says so.
TResultadoCircuitos MontarCircuitos(std::vector<TServicoCircuito> servicos, int codigoArea, const std::string& area,
                                    std::vector<TColaboradorCircuito>& colaboradores,
                                    const std::function<void(const std::string&)>& rastro = {});

}  // namespace cliente::roteirizacao::distribuicao
