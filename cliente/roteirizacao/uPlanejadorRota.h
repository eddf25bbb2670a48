#pragma once
// What the route map screen, its route and its dialogs reach of the route planner that owns them.
// The planner screen implements it; the map screen holds it as a reference and never the
// planner's class, so the map is built, tested and shown with any planner that offers these.
#include <cstdint>
#include <string>

namespace tabelas {
class Tabela;
}

namespace cliente::roteirizacao {

class TfrmRoteirizadorParadaEdita;

class IPlanejadorRota {
public:
  virtual ~IPlanejadorRota() = default;

  // The planner's tables as they stand (current rows, filters and pending changes): the itinerary
  // row ("Roteirizador.Edita"), its stop rows ("Roteirizador.Clientes"), the current stop's
  // instruction rows ("Roteirizador.Clientes.Instrucoes", a detail of the stop rows), the speed
  // rows ("Roteirizador.TabelaVelocidades") and the customer and reference type rows
  // ("Roteirizador.TiposClientes", "Roteirizador.TiposReferencias").
  virtual tabelas::Tabela& Itinerario() = 0;
  virtual tabelas::Tabela& Paradas() = 0;
  virtual tabelas::Tabela& Instrucoes() = 0;
  virtual tabelas::Tabela& Velocidades() = 0;
  virtual tabelas::Tabela& TiposClientes() = 0;
  virtual tabelas::Tabela& TiposReferencias() = 0;

  // 0 one day, 1 weekly, 2 road.
  virtual int TipoItinerario() const = 0;
  virtual int32_t CodigoOperacao() const = 0;
  virtual std::string DescricaoItinerario() const = 0;
  virtual std::string RotuloOperacao() const = 0;
  virtual std::string RotuloVeiculo() const = 0;

  // The start-time edit ("hh:nn"; "  :  " when empty).
  virtual std::string HoraInicio() const = 0;
  virtual void DefinirHoraInicio(const std::string& hora) = 0;

  // The planner's "Calcular": the stops ordered again from the stop table.
  virtual void Calcular() = 0;

  // The planner's one stop editor, shared by its own stop editing and the map screen's commands
  // (each configures it, shows it and resets it with `Limpar`). None: the map screen makes its own.
  virtual TfrmRoteirizadorParadaEdita* EditorParadas() { return nullptr; }
};

}  // namespace cliente::roteirizacao
