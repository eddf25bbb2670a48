#include "cliente/relatorios/operacionais/uVisitasClientes.h"

#include <algorithm>
#include <cmath>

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

std::string TextoReferencia(const TLugarVisitado& l) {
  std::string r = l.Referencia;
  if (!l.CNPJ.empty()) r += "  CNPJ : " + l.CNPJ;
  r += "  " + l.Endereco;
  if (l.Numero > 0) r += ",  " + std::to_string(l.Numero);
  if (!l.Bairro.empty()) r += " " + l.Bairro;
  if (!l.Cidade.empty()) r += " - " + l.Cidade;
  if (!l.UF.empty()) r += " - " + l.UF;
  return r;
}

TRelatorioVisitas MontarRelatorioVisitas(const std::vector<TVeiculoVisitas>& veiculos, TDateTime inicio) {
  TRelatorioVisitas r;
  const auto temCliente = [&](int32_t c) {
    return std::any_of(r.Clientes.begin(), r.Clientes.end(),
                       [c](const TLinhaCliente& x) { return x.CodigoCliente == c; });
  };
  for (const TVeiculoVisitas& v : veiculos)
    for (const TLugarVisitado& l : v.Lugares) {
      if (!temCliente(l.Codigo)) r.Clientes.push_back({l.Codigo, TextoReferencia(l)});
      for (const TVisitaCliente& x : MontarVisitas(l.Passagens, v.Motorista, v.Escalas)) {
        TLinhaVisita linha;
        linha.CodigoCliente = l.Codigo;
        linha.CodigoVeiculo = v.CodigoVeiculo;
        linha.Placa = v.Placa;
        linha.Identificador = v.Identificador;
        linha.Veiculo = v.Veiculo;
        linha.Motorista = x.Motorista;
        linha.Entrada = x.Entrada;
        linha.Saida = x.Saida;
        linha.Data = std::floor(x.Entrada != 0 ? x.Entrada : x.Saida);
        r.Visitas.push_back(std::move(linha));
      }
    }
  const auto temVisita = [&](int32_t c) {
    return std::any_of(r.Visitas.begin(), r.Visitas.end(), [c](const TLinhaVisita& x) { return x.CodigoCliente == c; });
  };
  for (const TVeiculoVisitas& v : veiculos)
    for (const TLugarVisitado& l : v.Lugares)
      if (!temVisita(l.Codigo)) {
        TLinhaVisita linha;
        linha.CodigoCliente = l.Codigo;
        linha.CodigoVeiculo = v.CodigoVeiculo;
        linha.Placa = v.Placa;
        linha.Veiculo = v.Veiculo;
        linha.Data = std::floor(inicio);
        linha.Detalhe = "Nenhum registro de passagem";
        r.Visitas.push_back(std::move(linha));
      }
  return r;
}

TTotalCliente TotalCliente(const std::vector<TLinhaVisita>& visitas, int32_t cliente) {
  TTotalCliente t;
  for (const TLinhaVisita& v : visitas)
    if (v.CodigoCliente == cliente && v.Detalhe.empty()) {
      t.Permanencia += Permanencia({v.Motorista, v.Entrada, v.Saida});
      ++t.Visitas;
    }
  return t;
}

}  // namespace cliente::visitas
