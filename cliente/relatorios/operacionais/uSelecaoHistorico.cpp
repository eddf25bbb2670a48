#include "cliente/relatorios/operacionais/uSelecaoHistorico.h"

#include <algorithm>
#include <cmath>

namespace cliente::visitas {

namespace {

TDateTime Juntar(TDateTime data, TDateTime hora) { return std::floor(data) + (hora - std::floor(hora)); }

// The end on the next day when it is not after the start.
void DefinirPeriodo(TVeiculoSelecionado& e, TDateTime inicio, TDateTime fim) {
  e.DataHoraInicial = inicio;
  e.DataHoraFinal = fim > inicio ? fim : fim + 1;
}

void PeriodoDosControles(TVeiculoSelecionado& e, const TControlesPeriodo& c) {
  if (c.NoDia)
    DefinirPeriodo(e, Juntar(c.DataVisita, c.HoraInicioVisita), Juntar(c.DataVisita, c.HoraTerminoVisita));
  else
    DefinirPeriodo(e, Juntar(c.DataInicial, c.HoraInicial), Juntar(c.DataFinal, c.HoraFinal));
}

}  // namespace

TVeiculoSelecionado* TSelecaoHistorico::Entrada(int32_t veiculo) {
  auto it = std::find_if(entradas_.begin(), entradas_.end(),
                         [veiculo](const TVeiculoSelecionado& e) { return e.CodigoVeiculo == veiculo; });
  return it == entradas_.end() ? nullptr : &*it;
}

bool TSelecaoHistorico::Alternar(const TVeiculoSelecionado& linha, const TControlesPeriodo& c) {
  if (Entrada(linha.CodigoVeiculo)) {
    entradas_.erase(
        std::remove_if(entradas_.begin(), entradas_.end(),
                       [&](const TVeiculoSelecionado& e) { return e.CodigoVeiculo == linha.CodigoVeiculo; }),
        entradas_.end());
    return false;
  }
  TVeiculoSelecionado e;
  e.CodigoVeiculo = linha.CodigoVeiculo;
  e.CodigoOperacao = linha.CodigoOperacao;
  e.Descricao = linha.Descricao;
  e.Placa = linha.Placa;
  e.CodigoPeriodoVisita = c.NoDia ? c.PeriodoVisita : -1;
  PeriodoDosControles(e, c);
  entradas_.push_back(std::move(e));
  return true;
}

void TSelecaoHistorico::AplicarDatas(int32_t veiculo, const TControlesPeriodo& c) {
  auto* e = Entrada(veiculo);
  if (!e) return;
  DefinirPeriodo(*e, Juntar(c.DataInicial, c.HoraInicial), Juntar(c.DataFinal, c.HoraFinal));
  e->CodigoPeriodoVisita = -1;
  e->Regioes.clear();
  e->TipoCliente.clear();
  e->PorPeriodo = true;
}

void TSelecaoHistorico::AplicarDia(int32_t veiculo, const TControlesPeriodo& c) {
  auto* e = Entrada(veiculo);
  if (!e) return;
  DefinirPeriodo(*e, Juntar(c.DataVisita, c.HoraInicioVisita), Juntar(c.DataVisita, c.HoraTerminoVisita));
  e->PorPeriodo = c.NoDia;
  e->CodigoPeriodoVisita = c.PeriodoVisita;
  e->TipoCliente = c.Area ? "A" : "R";
}

void TSelecaoHistorico::TipoLista(int32_t veiculo, bool area) {
  auto* e = Entrada(veiculo);
  if (!e) return;
  e->TipoCliente = area ? "A" : "R";
  e->Regioes.clear();
}

void TSelecaoHistorico::AlternarRegiao(int32_t veiculo, int32_t codigo) {
  auto* e = Entrada(veiculo);
  if (!e) return;
  auto it = std::find(e->Regioes.begin(), e->Regioes.end(), codigo);
  if (it != e->Regioes.end())
    e->Regioes.erase(it);
  else
    e->Regioes.push_back(codigo);
}

void TSelecaoHistorico::AlternarTodas(int32_t veiculo, const std::vector<int32_t>& codigos, bool marcar) {
  auto* e = Entrada(veiculo);
  if (!e) return;
  for (int32_t c : codigos) {
    auto it = std::find(e->Regioes.rbegin(), e->Regioes.rend(), c);
    const bool tem = it != e->Regioes.rend();
    if (marcar && !tem) e->Regioes.push_back(c);
    if (!marcar && tem) e->Regioes.erase(std::next(it).base());
  }
}

}  // namespace cliente::visitas
