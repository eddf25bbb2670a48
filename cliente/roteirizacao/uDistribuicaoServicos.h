#pragma once
// The distribution screen's rules over its rows, without tables or Qt: the balancing of accepted
// services onto the collaborators of their sector, and the capacity colour of a sector. The screen
// copies its in-memory tables into these rows, runs the rule and copies the results back.
//
// Units: working times and costs are day fractions.
#include <string>
#include <vector>

namespace cliente::roteirizacao::distribuicao {

// What one service books on its collaborator and sector: its time on site plus 8 minutes.
double CustoServico(double tempoMaxAtend);

// Colour of a sector's capacity percentage on the map: above 100 "red", above 80 "green", above 50
// "yellow", above 0 "#FFA500", otherwise "gray".
std::string CorCapacidade(double capacidade);

// The most services of one type a collaborator takes: its registered number, 99 for 0 (no limit).
int MaximoAtendimentos(int nrAtendimentos);

struct TSetorBalanco {
  int Codigo = 0;
  std::string Descricao;
  int TotalOk = 0;
  double JornadaTotal = 0, JornadaUtilizada = 0, Capacidade = 0;
};

struct TColaboradorBalanco {
  int CodigoArea = 0;
  std::string Matricula;
  int QtdeServicos = 0;
  double JornadaPeriodo = 0;  // working time left
};

// One collaborator and service type.
struct TTipoColaborador {
  int CodigoArea = 0;
  std::string Matricula;
  std::string Servico;
  int Max = 0, Qtde = 0, Total = 0;
  double TempoDisponivel = 0;
};

struct TServicoBalanco {
  int Id = 0;
  int AreaCodigo = 0;
  std::string TipoServico;
  double TempoMaxAtend = 0;
  bool Ok = false;
  bool Alocado = false;
  std::string Matricula;  // the collaborator booked, empty when none
};

// "Excesso de Serviço" of one sector and type.
struct TExcesso {
  std::string Area;
  int CodigoArea = 0;
  std::string Servico;
  std::string TipoInconformidade;
  int Qtde = 0;
};

struct TBalanceamento {
  std::vector<TSetorBalanco> Setores;
  std::vector<TColaboradorBalanco> Colaboradores;
  std::vector<TTipoColaborador> Tipos;
  std::vector<TServicoBalanco> Servicos;  // in the screen's deadline order
  std::vector<TExcesso> Excessos;
};

// Books every accepted service, in order, on the first type row of its sector and type (fewest
// allowed, then fewest booked, then fewest services in all; equal rows in their order) whose
// collaborator's time left covers the cost; charges the cost to the sector in any case; counts an
// excess when no row of that sector and type is below its most any more; then each sector's
// capacity. Sector working totals are added to, so a sector starts from its row's values.
void BalancearServicos(TBalanceamento& b);

}  // namespace cliente::roteirizacao::distribuicao
