/*
 * Stands in for the map page and the screen around it, so a route can run without either. What the
 * route asks for is recorded, and what it gets back comes from fields a test sets beforehand. With
 * the defaults the page gives no answer, the correction factor is 1, road mode is off and there is
 * no speed table.
 */
#pragma once
// The route's map screen for the route tests: every page call kept (function and its one
// argument), the page's answers, the address service's answer and the stop editor's city given by
// the test.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cliente/roteirizacao/unRoteirizadorMapa.h"

namespace teste_rota {

using cliente::roteirizacao::ITelaRota;
using json = nlohmann::json;

struct TelaTeste : ITelaRota {
  struct Chamada {
    std::string Funcao;
    json Argumento;  // the first of the list
    json Lista;
  };
  std::vector<Chamada> Chamadas;
  std::function<std::optional<std::string>(const std::string&, const json&)> Responder;
  std::string Rotulo;
  double Fator = 1;
  bool EstradaLigada = false;
  // Borrowed, not owned: the table a test sets here has to outlive its use by the route.
  tabelas::Tabela* Velocidades = nullptr;
  int Reroteirizacoes = 0;
  std::string RespostaEndereco = "E:";
  std::vector<std::string> Enderecos, CidadesPedidas, Mensagens;

  std::optional<std::string> Chamar(const std::string& funcao, const std::string& argumentos) override {
    const json lista = json::parse(argumentos);
    EXPECT_TRUE(lista.is_array()) << argumentos;
    Chamadas.push_back({funcao, lista.empty() ? json() : lista[0], lista});
    // The call is recorded before this runs, so an answering function already finds it last in
    // Chamadas. It receives the whole argument list, not just the first item.
    if (Responder) return Responder(funcao, lista);
    return std::nullopt;
  }
  std::string RotuloDia() const override { return Rotulo; }
  double FatorCorrecao() const override { return Fator; }
  bool Rodoviario() const override { return EstradaLigada; }
  tabelas::Tabela* TabelaVelocidades() override { return Velocidades; }
  // Only counts the request and starts no new run.
  void RoteirizarNovamente() override { ++Reroteirizacoes; }
  std::string BuscarEndereco(double latitude, double longitude, const std::string& origem) override {
    Enderecos.push_back(origem);
    return RespostaEndereco;
  }
  TCidadeParada CidadeDaParada(const std::string& cidadeEstado, double, double) override {
    CidadesPedidas.push_back(cidadeEstado);
    // A city that is given comes back unchanged; an empty one gets a fixed name, so a test can
    // tell the two cases apart.
    return {cidadeEstado.empty() ? "PELA POSICAO - XX" : cidadeEstado, 77, 26};
  }
  void Mensagem(const std::string& texto) override { Mensagens.push_back(texto); }

  std::vector<std::string> Funcoes() const {
    std::vector<std::string> r;
    for (const auto& c : Chamadas) r.push_back(c.Funcao);
    return r;
  }
  int Quantas(const std::string& f) const {
    int n = 0;
    for (const auto& c : Chamadas) n += c.Funcao == f;
    return n;
  }
};

}  // namespace teste_rota
