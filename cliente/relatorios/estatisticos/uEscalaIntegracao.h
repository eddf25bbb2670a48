#pragma once
// The crew roster of the integration variant of the driver statistics (menu code 227): the roster
// the application server reads (`GetMotoristasIntegracao`) loaded into a trip table and a driver
// table, the drivers ticked with their trips, and the request list of the ticked drivers' trips
// whose vehicles the session's company has. One routine takes the roster's answer, so a prepared
// roster can stand in for one the server cannot reach.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/relatorios/comum/uPeriodoRelatorio.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

namespace ServidorDataBase_Intf {
class ListaMotoristasIntegracao;
class ListaVeiculosEstatistico;
}  // namespace ServidorDataBase_Intf

namespace cliente {

// A registered vehicle found for a trip's vehicle identifier.
struct TVeiculoEscala {
  int32_t CodigoVeiculo = 0, CodigoDispositivo = 0, CodigoOperacao = 0;
  std::string Placa;
};

class TEscalaIntegracao {
public:
  TEscalaIntegracao();

  // A row per trip, a row per driver (the grid's); "T" ticked, "F" or empty not.
  tabelas::Tabela cdsVeiculosTodos, cdsVeiculosGrupos;

  // What the roster is asked for: the start at its hour, the end at minute 59 of the hour after
  // the end hour, at most 23:59 of the end date.
  static relatorios::TPeriodo PeriodoEscala(const relatorios::THoras& h);

  // Loads the roster's answer: with an error both tables keep their rows, every tick cleared, and
  // false; otherwise the tables are the answer's (each trip's end one hour on).
  bool Carregar(const ServidorDataBase_Intf::ListaMotoristasIntegracao* roster, const std::string& erro);

  bool Selecionado(const std::string& motorista) const;
  const std::vector<std::string>& Selecao() const { return selecao_; }
  // Ticks or unticks a driver and his trips.
  void Alternar(const std::string& motorista);
  // Every listed driver, or none when every one is ticked.
  void SelecionarTodos();
  void Limpar();
  // The roster's short name of a driver ("" when not listed).
  std::string NomeMotorista(const std::string& motorista) const;

  // The ticked drivers' trips, in the tables' order, each whose vehicle `buscar` finds (the
  // session's company's vehicles only); a trip of an unknown vehicle is left out.
  std::unique_ptr<ServidorDataBase_Intf::ListaVeiculosEstatistico> Requisicao(
      const std::function<std::optional<TVeiculoEscala>(const std::string& identificador)>& buscar) const;

private:
  void Marcar(const std::string& motorista, bool marcado);
  std::vector<std::string> selecao_;
};

}  // namespace cliente
