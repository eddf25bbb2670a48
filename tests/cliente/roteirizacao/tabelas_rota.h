/*
 * Builds a small in-memory database that a route can be created from, saved to and loaded from
 * without a server. The constructor creates the three tables, links instructions to stops and
 * posts one itinerary row; Parada then adds the stops a test needs. The two listing methods turn
 * the rows into plain values for comparison, and they do so by moving the tables' cursors, so a
 * caller has to locate a row again before reading its fields.
 */
#pragma once
// The planner's itinerary, stop and instruction tables in memory as the route tests and the
// route benchmark use them (the instruction rows a detail of the stop rows, the stop rows in
// position order).
#include <string>
#include <utility>
#include <vector>

#include "plataforma/tabelas/tabela.h"

namespace teste_rota {

using tabelas::Tabela;
using tabelas::TipoCampo;

// One second as a fraction of a day, the unit in which dates, stays and step times are kept: 46000
// + 8.0 / 24 is 08:00 of day 46000.
constexpr double kSegundoDia = 1.0 / 86400;

inline void Criar(Tabela& t, std::vector<std::pair<std::string, TipoCampo>> campos) {
  std::vector<tabelas::DefCampo> defs;
  for (auto& [nome, tipo] : campos) {
    tabelas::DefCampo d;
    d.Nome = nome;
    d.Tipo = tipo;
    // The key is chosen by the exact name, so longer names such as CODIGOCLIENTE stay ordinary
    // fields.
    d.Chave = nome == "CODIGO";
    defs.push_back(d);
  }
  t.CriarLocal(defs);
}

// The planner's three tables, the instruction rows a detail of the stop rows.
struct Tabelas {
  Tabela itinerario{"Roteirizador.Edita"};
  Tabela paradas{"Roteirizador.Clientes"};
  Tabela instrucoes{"Roteirizador.Clientes.Instrucoes"};
  int proximaInstrucao = 1000;

  Tabelas() {
    Criar(itinerario, {{"CODIGO", TipoCampo::Inteiro},
                       {"DATAHORA_INICIO", TipoCampo::DataHora},
                       {"ROTEIRIZADO", TipoCampo::Texto},
                       {"CALCULADO", TipoCampo::Texto},
                       {"DATAHORA_TERMINO", TipoCampo::DataHora},
                       {"TEMPO_TOTAL", TipoCampo::Decimal},
                       {"TEMPO_TOTAL_SIMULADO", TipoCampo::Decimal},
                       {"TEMPO_TOTAL_CALIBRADOR", TipoCampo::Decimal},
                       {"DISTANCIA_TOTAL", TipoCampo::Decimal},
                       {"CONSUMO_COMBUSTIVEL", TipoCampo::Decimal},
                       {"NUMERO_PEDAGIOS", TipoCampo::Inteiro},
                       {"CUSTO_PEDAGIO", TipoCampo::Decimal},
                       {"CUSTO_COMBUSTIVEL", TipoCampo::Decimal},
                       {"CUSTO_TOTAL", TipoCampo::Decimal},
                       {"PRECO_COMBUSTIVEL", TipoCampo::Decimal},
                       {"VELOCIDADE_MEDIA", TipoCampo::Inteiro},
                       {"CONSUMO_MEDIO", TipoCampo::Decimal}});
    // A stop has two pairs of coordinates, its own position and the one used for routing, and a
    // test may change one without the other. All four are integers in millionths of a degree.
    Criar(paradas, {{"CODIGO", TipoCampo::Inteiro},
                    {"CODIGOVEICULOITINERARIO", TipoCampo::Inteiro},
                    {"POSICAO", TipoCampo::Inteiro},
                    {"POSICAO_ROTA", TipoCampo::Inteiro},
                    {"DESCRICAO", TipoCampo::Texto},
                    {"ENDERECO", TipoCampo::Texto},
                    {"CIDADE_ESTADO", TipoCampo::Texto},
                    {"ROTEIRIZADO", TipoCampo::Texto},
                    {"DISTANCIA_ACUMULADA", TipoCampo::Decimal},
                    {"TEMPO_ACUMULADO", TipoCampo::Decimal},
                    {"SELECIONADO", TipoCampo::Texto},
                    {"JANELA_INICIO", TipoCampo::DataHora},
                    {"JANELA_TERMINO", TipoCampo::DataHora},
                    {"DATAHORA_CHEGADA", TipoCampo::DataHora},
                    {"DATAHORA_SAIDA", TipoCampo::DataHora},
                    {"PERMANENCIA", TipoCampo::Decimal},
                    {"LATITUDE", TipoCampo::Inteiro},
                    {"LONGITUDE", TipoCampo::Inteiro},
                    {"LATITUDE_ROTEIRIZACAO", TipoCampo::Inteiro},
                    {"LONGITUDE_ROTEIRIZACAO", TipoCampo::Inteiro},
                    {"RAIO", TipoCampo::Inteiro},
                    {"COR", TipoCampo::Texto},
                    {"TIPO_PONTO", TipoCampo::Texto},
                    {"CODIGOCIDADE", TipoCampo::Inteiro},
                    {"CODIGOESTADO", TipoCampo::Inteiro},
                    {"CODIGOCLIENTE", TipoCampo::Inteiro},
                    {"CODIGOREFERENCIA", TipoCampo::Inteiro}});
    Criar(instrucoes, {{"CODIGO", TipoCampo::Inteiro},
                       {"CODIGOCLIENTEITINERARIO", TipoCampo::Inteiro},
                       {"POSICAO", TipoCampo::Inteiro},
                       {"INSTRUCAO", TipoCampo::Texto},
                       {"TIPO_PONTO", TipoCampo::Texto},
                       {"PEDAGIO_DESCRICAO", TipoCampo::Texto},
                       {"PEDAGIO_CUSTO", TipoCampo::Decimal},
                       {"SELECIONADO", TipoCampo::Texto},
                       {"LATITUDE", TipoCampo::Inteiro},
                       {"LONGITUDE", TipoCampo::Inteiro},
                       {"TEMPO_TRECHO", TipoCampo::Decimal},
                       {"DISTANCIA_TRECHO", TipoCampo::Decimal},
                       {"CIDADE_ESTADO", TipoCampo::Texto},
                       {"POLYLINE", TipoCampo::Texto},
                       {"LEVELS", TipoCampo::Texto}});
    // While the stop table stands on stop 2, the instruction table walks only the rows whose
    // CODIGOCLIENTEITINERARIO is 2. Moving the stop cursor therefore changes which instructions
    // are seen.
    instrucoes.DefinirMestre(paradas, "CODIGO", "CODIGOCLIENTEITINERARIO");
    // Numbers each new instruction row by itself: the first gets 1000, the next 1001. The handler
    // holds this object's address, so the struct has to stay where it was built; pass it by
    // reference.
    instrucoes.AoNovoRegistro = [this](Tabela& t) { t.DefinirValor("CODIGO", proximaInstrucao++); };
    // Leaves one posted itinerary for a route to fill in. Its code is the one Parada writes into
    // each stop's CODIGOVEICULOITINERARIO.
    itinerario.Acrescentar();
    itinerario.DefinirValor("CODIGO", 1);
    itinerario.DefinirValor("DATAHORA_INICIO", 46000 + 8.0 / 24);
    itinerario.Gravar();
    // With this index active, walking the stops follows POSICAO and not the order of insertion, so
    // a changed position also changes where the row appears in the listings.
    paradas.AdicionarIndice("Posicao", "POSICAO");
    paradas.DefinirIndice("Posicao");
  }

  // Posts one complete stop row. Latitude and longitude, in millionths of a degree, serve as both
  // the stop's position and its routing position, and `posicao` fills both position fields, so a
  // fresh stop starts out consistent. Fields such as the times and ROTEIRIZADO are left unset.
  void Parada(int codigo, int posicao, int lat, int lng, std::string tipo = "S") {
    paradas.Acrescentar();
    paradas.DefinirValor("CODIGO", codigo);
    paradas.DefinirValor("CODIGOVEICULOITINERARIO", 1);
    paradas.DefinirValor("POSICAO", posicao);
    paradas.DefinirValor("POSICAO_ROTA", posicao);
    paradas.DefinirValor("DESCRICAO", "CLIENTE " + std::to_string(codigo));
    paradas.DefinirValor("LATITUDE", lat);
    paradas.DefinirValor("LONGITUDE", lng);
    paradas.DefinirValor("LATITUDE_ROTEIRIZACAO", lat);
    paradas.DefinirValor("LONGITUDE_ROTEIRIZACAO", lng);
    paradas.DefinirValor("TIPO_PONTO", tipo);
    paradas.DefinirValor("COR", "green");
    paradas.DefinirValor("RAIO", 100);
    // A stay of ten minutes, which the arrival times of later stops include.
    paradas.DefinirValor("PERMANENCIA", 600 * kSegundoDia);
    paradas.Gravar();
  }

  // Every instruction row as "stop:position:instruction:km", stop rows in table order.
  std::vector<std::string> Instrucoes() {
    std::vector<std::string> r;
    // The outer loop moves the master and so selects the rows the inner loop reads. A stop without
    // instructions adds nothing to the result, and the stop table ends up past its last row.
    for (paradas.Primeiro(); !paradas.Eof(); paradas.Proximo())
      for (instrucoes.Primeiro(); !instrucoes.Eof(); instrucoes.Proximo())
        r.push_back(paradas.ValorCampo("CODIGO").ComoTexto() + ":" + instrucoes.ValorCampo("POSICAO").ComoTexto() +
                    ":" + instrucoes.ValorCampo("INSTRUCAO").ComoTexto() + ":" +
                    instrucoes.ValorCampo("DISTANCIA_TRECHO").ComoTexto());
    return r;
  }
  // Pairs of code and position in index order; this too leaves the stop cursor at the end.
  std::vector<std::pair<int, int>> CodigosPosicoes() {
    std::vector<std::pair<int, int>> r;
    for (paradas.Primeiro(); !paradas.Eof(); paradas.Proximo())
      r.emplace_back(static_cast<int>(paradas.ValorCampo("CODIGO").ComoInteiro()),
                     static_cast<int>(paradas.ValorCampo("POSICAO").ComoInteiro()));
    return r;
  }
};

}  // namespace teste_rota
