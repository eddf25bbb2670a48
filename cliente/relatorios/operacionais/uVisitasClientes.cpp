#include "cliente/relatorios/operacionais/uVisitasClientes.h"

namespace cliente::visitas {

std::string MotoristaNoMomento(const std::string& motoristaVeiculo, const std::vector<TEscala>& escalas, TDateTime t) {
  if (!motoristaVeiculo.empty()) return motoristaVeiculo;
  std::string r;
  for (const TEscala& e : escalas)
    if (e.Inicio <= t && t <= e.Fim) r = e.Motorista;
  return r;
}

std::vector<TVisitaCliente> MontarVisitas(const std::vector<TPassagem>& passagens, const std::string& motoristaVeiculo,
                                          const std::vector<TEscala>& escalas) {
  std::vector<TVisitaCliente> r;
  for (const TPassagem& p : passagens) {
    if (p.Tipo == TTipoPassagem::CheckPoint) continue;
    if (p.Tipo == TTipoPassagem::Saida && !r.empty() && r.back().Entrada != 0) {
      r.back().Saida = p.DataHora;
      continue;
    }
    TVisitaCliente v;
    v.Motorista = MotoristaNoMomento(motoristaVeiculo, escalas, p.DataHora);
    (p.Tipo == TTipoPassagem::Entrada ? v.Entrada : v.Saida) = p.DataHora;
    r.push_back(std::move(v));
  }
  return r;
}

TDateTime Permanencia(const TVisitaCliente& v) { return v.Entrada != 0 && v.Saida != 0 ? v.Saida - v.Entrada : 0; }

}  // namespace cliente::visitas
