/*
 * Builds, as an ordered list of SQL texts, the rows of four sector runs; nothing is executed here,
 * the caller gets the list. One loop writes the sector, fulfilment, run and forecast of each entry
 * in a small table of cases, then run A alone receives collections, a route and pacman points, and
 * a last loop draws the areas. Rows are either upserted by code or deleted before a plain insert,
 * so the list can be applied again to the same database. The order of the texts is part of the
 * data: deletes must stay ahead of the inserts that reuse their codes.
 */
#pragma once
// The forecast screens' test data on the demo seed, runs of today: A open on vehicle 7 (partial
// delays -0.25 and 0.25 days, a total of 0, travelled beyond its plan, tolerances of 30 minutes and
// 2 hours, two collection periods, a route of eight stretches, pacman points of two kinds), B ended
// on vehicle 8, C late by 1.1 days on vehicle 6 without a planned distance, and D on vehicle 5 of a
// sector of another company.
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"
#include "tests/cliente/setores/suporte_setores_dia.h"

namespace teste_previsao {

using teste_setores::Data;
using teste_setores::Momento;

// The area loop at the end computes its sector codes as kA + k, so these four must stay
// consecutive.
inline constexpr int kA = 81001, kB = 81002, kC = 81003, kD = 81004;

inline std::vector<std::string> ComandosPrevisao(TDateTime kHoje) {
  // The sector type of the other company comes first because the sector of run D refers to code
  // 81009.
  std::vector<std::string> v = {
      "UPDATE OR INSERT INTO SETORES_TIPO (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (81009, 9998, "
      "'OUTRA', 'F') MATCHING (CODIGO)",
  };
  struct Corrida {
    int Codigo, Veiculo;
    const char* Descricao;
    bool Fechada;
    double Atrasos[4];
    int DistPrev, DistExec;
  };
  // A has travelled 800 beyond its plan of 5200. The 1.1 days of C are 26 h 24 min, a delay longer
  // than one day, and its planned distance of 0 exercises a run with nothing to divide by.
  const Corrida corridas[] = {
      {kA, 7, "PREVISAO A DE NOME BEM LONGO", false, {-0.25, 0.25, 0, 0}, 5200, 6000},
      {kB, 8, "PREVISAO B", true, {0, 0, 0, 0}, 5200, 5200},
      {kC, 6, "PREVISAO C", false, {1.1, 0, 0, 0}, 0, 300},
      {kD, 5, "PREVISAO D", false, {0, 0, 0, 0}, 5200, 100},
  };
  for (const Corrida& c : corridas) {
    const std::string k = std::to_string(c.Codigo);
    // Each text holds a table and its key column, so one concatenation serves them all. Rows that
    // refer to a fulfilment go before the fulfilment itself, which is deleted last.
    for (const char* t : {"SETORES_CUMPRIMENTO_PACMAN WHERE CODIGOCUMPRIMENTO",
                          "SETORES_COLETA WHERE CODIGOSETORREALIZADO", "SETORES_REALIZADOS WHERE CODIGO",
                          "SETORES_CUMPRIMENTO_PREVISAO WHERE CODIGO", "SETORES_CUMPRIMENTO WHERE CODIGO"})
      v.push_back(std::string("DELETE FROM ") + t + " = " + k);
    // std::to_string keeps six decimals, so the tolerances are stored as 0.020833 and 0.083333 of
    // a day, a fraction of a second under 30 minutes and 2 hours.
    v.push_back(
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, COR, "
        "TOLERANCIA_TPO_MIN, TOLERANCIA_TPO_MAX, COR_TPO_MIN, COR_TPO_MAX, APAGADO) VALUES (" +
        k + ", 20001, " + (c.Codigo == kD ? "81009" : "20001") + ", '" + c.Descricao + "', 'P', 255, " +
        std::to_string(1.0 / 48) + ", " + std::to_string(1.0 / 12) + ", 'clYellow', 'clRed', 'F') MATCHING (CODIGO)");
    // One code k serves as the fulfilment, its sector and its route, and below as the run and the
    // forecast too, so a row is easy to follow across tables.
    v.push_back(
        "INSERT INTO SETORES_CUMPRIMENTO (CODIGO, CODIGOSETOR, CODIGOROTA, DATA_CUMPRIMENTO, ATIVO, ENCERRADO) VALUES (" +
        k + ", " + k + ", " + k + ", " + Data(kHoje) + ", 'T', 'F')");
    // Momento brings its own quotes, while NULL must stay unquoted to mean a run still open. Runs
    // start at 06:00 and the closed one ends at 07:12.
    v.push_back(
        "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, DATAHORA_INICIO, "
        "DATAHORA_FIM, CODIGO_SETORES_CUMPRIMENTO) VALUES (" +
        k + ", " + k + ", " + std::to_string(c.Veiculo) + ", " + k + ", " + Data(kHoje) + ", " + Momento(kHoje + 0.25) +
        ", " + (c.Fechada ? Momento(kHoje + 0.3) : std::string("NULL")) + ", " + k + ")");
    std::string atrasos;
    // Each delay carries its leading comma, so the text fits straight after the last update time;
    // the four ATRASO_TEMPO columns must therefore stay last in the insert.
    for (double a : c.Atrasos) atrasos += ", " + std::to_string(a);
    v.push_back(
        "INSERT INTO SETORES_CUMPRIMENTO_PREVISAO (CODIGO, CODIGO_SETOR_CUMPRIMENTO, PARCIAL1_TPOPREV, "
        "PARCIAL1_DISTPREV, PARCIAL1_DISTEXEC, PARCIAL1_FECHADA, PARCIAL2_FECHADA, PARCIAL3_FECHADA, "
        "PARCIAL4_FECHADA, TPO_TOTAL_CALC, TPO_TOTAL_EXEC, DIST_TOTAL_PREV, DIST_TOTAL_EXEC, ULTIMA_ATUALIZACAO, "
        "ATRASO_TEMPO1, ATRASO_TEMPO2, ATRASO_TEMPO3, ATRASO_TEMPO4) VALUES (" +
        k + ", " + k + ", " + std::to_string(1.0 / 24) + ", 1300, 1300, 'T', 'T', 'F', 'F', " +
        std::to_string(45000 + 8.0 / 24 + 5.0 / 1440) + ", " + std::to_string(1.0 / 24) + ", " +
        std::to_string(c.DistPrev) + ", " + std::to_string(c.DistExec) + ", " + Momento(kHoje + 0.3) + atrasos + ")");
  }
  // Run A: two collection periods (the second open), eight stretches of one point each, and
  // pacman points of both kinds.
  v.push_back(
      "INSERT INTO SETORES_COLETA (CODIGO, CODIGOSETORREALIZADO, DATAHORA_INICIO, DATAHORA_FIM) VALUES (81011, " +
      std::to_string(kA) + ", " + Momento(kHoje + 0.26) + ", " + Momento(kHoje + 0.27) + ")");
  // Leaving DATAHORA_FIM out is what keeps this second period open.
  v.push_back("INSERT INTO SETORES_COLETA (CODIGO, CODIGOSETORREALIZADO, DATAHORA_INICIO) VALUES (81012, " +
              std::to_string(kA) + ", " + Momento(kHoje + 0.28) + ")");
  v.push_back("DELETE FROM SETORES_ROTAS_TRECHOS_PONTOS WHERE CODIGOROTA = " + std::to_string(kA));
  v.push_back("DELETE FROM SETORES_ROTAS_TRECHOS WHERE CODIGOROTA = " + std::to_string(kA));
  v.push_back("DELETE FROM SETORES_ROTAS_PACMAN WHERE CODIGOROTA = " + std::to_string(kA));
  v.push_back("UPDATE OR INSERT INTO SETORES_ROTAS (CODIGO, CODIGOSETOR, DESCRICAO, ATIVO, APAGADO) VALUES (" +
              std::to_string(kA) + ", " + std::to_string(kA) + ", 'ROTA A', 'T', 'F') MATCHING (CODIGO)");
  // Codes and sequence run in opposite directions: stretch 81101 has sequence 8 and 81108 has
  // sequence 1, so reading by code instead of SEQUENCIA reverses the route. Eight stretches of 650
  // add up to the 5200 planned for A.
  for (int s = 1; s <= 8; ++s) {
    const std::string t = std::to_string(81100 + s);
    v.push_back("INSERT INTO SETORES_ROTAS_TRECHOS (CODIGO, CODIGOROTA, SEQUENCIA, TIPO, DISTANCIA) VALUES (" + t +
                ", " + std::to_string(kA) + ", " + std::to_string(9 - s) + ", 'DS', 650)");
    v.push_back(
        "INSERT INTO SETORES_ROTAS_TRECHOS_PONTOS (CODIGO, CODIGOTRECHO, CODIGOROTA, SEQUENCIA, LATITUDE, "
        "LONGITUDE) VALUES (" +
        t + ", " + t + ", " + std::to_string(kA) + ", 1, -23500000, " + std::to_string(-46600000 + s * 1000) + ")");
    // Odd s gives 'DS' and even s gives 'DN', four of each; the two points fulfilled below, s = 1
    // and 2, are one of each kind.
    v.push_back(
        "INSERT INTO SETORES_ROTAS_PACMAN (CODIGO, CODIGOROTA, SEQUENCIA, TIPO, LATITUDE, LONGITUDE, RAIO) "
        "VALUES (" +
        t + ", " + std::to_string(kA) + ", " + std::to_string(s) + ", " + (s % 2 ? "'DS'" : "'DN'") +
        ", -23500000, -46600000, 20)");
    v.push_back(
        "INSERT INTO SETORES_CUMPRIMENTO_PACMAN (CODIGOCUMPRIMENTO, CODIGOPACMAN, LATITUDE, LONGITUDE, "
        "CUMPRIDO) VALUES (" +
        std::to_string(kA) + ", " + t + ", -23500000, -46600000, " + (s <= 2 ? "'T'" : "'F'") + ")");
  }
  // One square area per sector, side by side.
  for (int k = 0; k < 4; ++k) {
    const std::string area = std::to_string(kA + k);
    v.push_back("DELETE FROM SETORES_AREAS_COORDENADAS WHERE CODIGOAREA = " + area);
    v.push_back("UPDATE OR INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (" + area + ", " + area +
                ", 'AREA') MATCHING (CODIGO)");
    // Coordinates are integers in millionths of a degree. The east edge of one square is the west
    // edge of the next: k = 0 ends at -46590000, where k = 1 begins.
    const int oeste = -46600000 + k * 10000, leste = oeste + 10000;
    const int pontos[4][2] = {{-23500000, oeste}, {-23500000, leste}, {-23490000, leste}, {-23490000, oeste}};
    // Steps of 10 per area leave room for the four corners without a clash: 810000 to 810003, then
    // 810010 to 810013.
    for (int p = 0; p < 4; ++p)
      v.push_back("INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (" +
                  std::to_string(810000 + k * 10 + p) + ", " + area + ", " + std::to_string(pontos[p][0]) + ", " +
                  std::to_string(pontos[p][1]) + ")");
  }
  return v;
}

}  // namespace teste_previsao
