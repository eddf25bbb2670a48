#pragma once
// The garage screens' fixture beside the demo seed: the garage category's type, a circle garage,
// an area garage (its reference far from its sector's area, so only the area can hold a point),
// another company's garage and sector, and today's runs of vehicles 41 to 45 (46 has none) with
// their start on the run and their finish from the run's last macro answer:
//   41 outside and outside, 42 inside and inside, 43 outside and inside, 44 inside and outside,
//   45 inside the area garage and outside.
#include <cstdint>
#include <functional>
#include <string>

#include <fmt/format.h>

namespace teste_garagem {

// Start and finish of the fixture's runs (millionths of a degree).
inline constexpr int32_t kCirculoLat = -23555000, kCirculoLon = -46670000;  // the circle garage's centre
inline constexpr int32_t kAreaLat = -23600000, kAreaLon = -46700000;        // inside the area garage's square
inline constexpr int32_t kForaLat = -23700000, kForaLon = -46800000;

inline void PrepararGaragens(const std::function<void(const std::string&)>& executar) {
  // The garage category's type, a circle garage, an area garage (its reference far from its
  // sector's area, so only the area can hold a point) and another company's garage.
  executar("UPDATE OR INSERT INTO EMPRESAS (CODIGO, DESCRICAO) VALUES (9004, 'OUTRA GARAGEM') MATCHING (CODIGO)");
  executar(
      "UPDATE OR INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, CATEGORIA, APAGADO) "
      "VALUES (97101, 'GARAGEM TESTE', 1, 4, 'F') MATCHING (CODIGO)");
  executar(
      "UPDATE OR INSERT INTO REFERENCIAS_TIPO (CODIGO, DESCRICAO, CODIGOEMPRESA, CATEGORIA, APAGADO) "
      "VALUES (97102, 'GARAGEM OUTRA', 9004, 4, 'F') MATCHING (CODIGO)");
  const auto referencia = [&](int codigo, int empresa, int tipo, const char* nome, int32_t lat, int32_t lon) {
    executar(fmt::format(
        "UPDATE OR INSERT INTO REFERENCIAS (CODIGO, CODIGOEMPRESA, CODIGOTIPOREFERNCIA, DESCRICAO, LATITUDE, "
        "LONGITUDE, RAIO, APAGADO) VALUES ({}, {}, {}, '{}', {}, {}, 150, 'F') MATCHING (CODIGO)",
        codigo, empresa, tipo, nome, lat, lon));
  };
  referencia(97101, 1, 97101, "GARAGEM TESTE CIRCULO", kCirculoLat, kCirculoLon);
  referencia(97102, 1, 97101, "GARAGEM TESTE AREA", kForaLat + 500000, kForaLon);
  referencia(97103, 9004, 97102, "GARAGEM DA OUTRA", kForaLat, kForaLon);
  executar(
      "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
      "VALUES (97101, 1, 'MACRO GARAGEM TESTE', 'F') MATCHING (CODIGO)");
  executar(
      "UPDATE OR INSERT INTO MACROSETORES (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) "
      "VALUES (97102, 9004, 'MACRO DA OUTRA', 'F') MATCHING (CODIGO)");
  executar(
      "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) "
      "VALUES (97101, 97101, 20001, 'SETOR GARAGEM TESTE', 'F') MATCHING (CODIGO)");
  executar(
      "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APAGADO) "
      "VALUES (97102, 97102, 20001, 'SETOR DA OUTRA', 'F') MATCHING (CODIGO)");
  executar(
      "UPDATE OR INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (97101, 97101, 'PATIO TESTE') "
      "MATCHING (CODIGO)");
  const int32_t d = 1000;
  const int32_t cantos[][2] = {{kAreaLat - d, kAreaLon - d},
                               {kAreaLat - d, kAreaLon + d},
                               {kAreaLat + d, kAreaLon + d},
                               {kAreaLat + d, kAreaLon - d}};
  for (int i = 0; i < 4; ++i)
    executar(
        fmt::format("UPDATE OR INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) "
                    "VALUES ({}, 97101, {}, {}) MATCHING (CODIGO)",
                    97101 + i, cantos[i][0], cantos[i][1]));
  executar(
      "UPDATE OR INSERT INTO REFERENCIAS_AREAS (CODIGO, CODIGOREFERENCIA, CODIGOSETOR, CODIGOMACROSETOR, APAGADO) "
      "VALUES (97101, 97102, 97101, 0, 'F') MATCHING (CODIGO)");
  // Today's runs of vehicles 41 to 45 (46 has none): start on the run, finish from the run's
  // last macro answer (an earlier answer of the run elsewhere).
  executar("DELETE FROM SETORES_REALIZADOS WHERE CODIGOVEICULO BETWEEN 41 AND 46 AND DATA_EXECUCAO >= CURRENT_DATE");
  const struct {
    int Veiculo;
    int32_t LatIni, LonIni, LatFim, LonFim;
  } corridas[] = {{41, kForaLat, kForaLon, kForaLat, kForaLon},
                  {42, kCirculoLat, kCirculoLon, kCirculoLat, kCirculoLon},
                  {43, kForaLat, kForaLon, kCirculoLat, kCirculoLon},
                  {44, kCirculoLat, kCirculoLon, kForaLat, kForaLon},
                  {45, kAreaLat, kAreaLon, kForaLat, kForaLon}};
  for (const auto& c : corridas) {
    executar(
        fmt::format("INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CONTROLE, DATA_EXECUCAO, "
                    "DATAHORA_INICIO, DATAHORA_FIM, LATITUDE, LONGITUDE) VALUES ({0}, 97101, {1}, {0}, "
                    "CAST(CURRENT_DATE AS TIMESTAMP), CAST(CURRENT_DATE AS TIMESTAMP) + 0.25, "
                    "CAST(CURRENT_DATE AS TIMESTAMP) + 0.5, {2}, {3})",
                    97000 + c.Veiculo, c.Veiculo, c.LatIni, c.LonIni));
    executar(fmt::format(
        "UPDATE OR INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, "
        "CHAVE_ESTRANGEIRA) VALUES ({0}, {1}, CAST(CURRENT_DATE AS TIMESTAMP) + 0.3, 1, 1, '{2}') MATCHING (CODIGO)",
        970000 + c.Veiculo * 10, c.Veiculo, 97000 + c.Veiculo));
    executar(
        fmt::format("UPDATE OR INSERT INTO MCR_FUNCOES (CODIGO, CODIGOVEICULO, DATAHORA, LATITUDE, LONGITUDE, "
                    "CHAVE_ESTRANGEIRA) VALUES ({0}, {1}, CAST(CURRENT_DATE AS TIMESTAMP) + 0.45, {3}, {4}, '{2}') "
                    "MATCHING (CODIGO)",
                    970001 + c.Veiculo * 10, c.Veiculo, 97000 + c.Veiculo, c.LatFim, c.LonFim));
  }
}

}  // namespace teste_garagem
