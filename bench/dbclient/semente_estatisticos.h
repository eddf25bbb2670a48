#pragma once
// The fleet the statistics and telemetry benchmarks measure: company 1's operation with events
// "16" and "40", and `veiculos` vehicles (codes 1..n, units 1000 + code) with `horas` hourly
// records each from 2026-03-01, every record with its rpm and speed band rows and an event row
// every third hour. Also the binding of a report statement's parameters for one vehicle's window.
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "plataforma/base/datahora.h"
#include "plataforma/bd/banco.h"
#include "plataforma/tabelas/servidor_catalogo.h"

namespace bancada {

inline TDateTime InicioEstatisticos() { return plataforma::CodificarDataHora(2026, 3, 1); }

inline void SemearEstatisticos(plataforma::bd::TTransacao& t, int veiculos, int horas) {
  auto exec = [&](const std::string& s) { plataforma::bd::TComando(t, s).Executar(); };
  exec("INSERT INTO TECNOLOGIAS (CODIGO, DESCRICAO, IDENTIFICADOR, APAGADO) VALUES (1, 'TEC', '10', 'F')");
  exec("INSERT INTO OPERACOES (CODIGO, DESCRICAO, CODIGOEMPRESA, APAGADO) VALUES (1, 'OPERACAO', 1, 'F')");
  exec("INSERT INTO OPERACOES_TECNOLOGIA (CODIGO, CODIGOOPERACOES, CODIGOTECNOLOGIA) VALUES (11, 1, 1)");
  exec("INSERT INTO ALARMES (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, APAGADO) VALUES (1, 'A', 1, 11, 'F')");
  for (auto [codigo, id, pos] : std::vector<std::tuple<int, const char*, int>>{{916, "16", 2}, {940, "40", 1}}) {
    exec(fmt::format(
        "INSERT INTO DISPOSITIVOS_EVENTOS (CODIGO, CODIGOTIPODISPOSITIVO, IDENTIFICADOR, DESCRICAO, POSICAO, "
        "APAGADO) VALUES ({}, 1, '{}', 'EVENTO {}', {}, 'F')",
        codigo, id, id, pos));
    exec(fmt::format(
        "INSERT INTO ALARMES_EVENTOS (CODIGO, CODIGOALARME, CODIGOEVENTO, ATIVAR_TELEMETRIA) VALUES ({}, 1, "
        "{}, 'T')",
        codigo, codigo));
  }
  // The records are made inside the server: one statement instead of 300,000 round trips. The
  // partial odometer and the telemetry flag are read by the telemetry report only.
  exec(fmt::format(
      "EXECUTE BLOCK AS DECLARE V INTEGER = 1; DECLARE H INTEGER; DECLARE C BIGINT = 0; BEGIN "
      "WHILE (V <= {0}) DO BEGIN "
      "INSERT INTO VEICULOS (CODIGO, DESCRICAO, PLACA, CODIGOEMPRESA, IDENTIFICADOR, APAGADO) VALUES (:V, 'V' || :V, "
      "'P' || :V, 1, :V, 'F'); "
      "INSERT INTO VEICULOS_FATORCALIBRAGEM (CODIGO, CODIGOVEICULO, FATORCALIBRAGEM, DATAHORA) VALUES (:V, :V, 10, "
      "TIMESTAMP '2026-01-01 00:00:00'); "
      "INSERT INTO VEICULOS_HODOMETRO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, HODOMETRO, PULSOS_ACUMULADOS) "
      "VALUES (:V, :V, 1000 + :V, TIMESTAMP '2026-02-28 00:00:00', 1000, 0); "
      "H = 1; WHILE (H <= {1}) DO BEGIN C = C + 1; "
      "INSERT INTO ESTATISTICOS_ZORO (CODIGO, CODIGOVEICULO, CODIGODISPOSITIVO, DATAHORA, INTERVALO, HODOMETRO, "
      "TEMPO_MOVIMENTO, VELOCIDADE_MAXIMA, QTDE_ACIONAMENTOSFREIO_PE, ESTATISTICO_PARCIAL, HODOMETRO_PARCIAL, NAOTELEMETRIA) "
      "VALUES (:C, :V, 1000 + :V, DATEADD(:H HOUR TO TIMESTAMP '2026-03-01 00:00:00'), 1, :H * 100, MOD(:H, 7) * 300, "
      "MOD(:H, 90), MOD(:H, 3), 'F', 100, 'F'); "
      "INSERT INTO ESTATISTICOS_ZORO_FAIXAGIRO (CODIGO_ESTATISTICO_ZORO, FAIXAGIRO1, FAIXAGIRO2, FAIXAGIRO3, FAIXAGIRO4, "
      "FAIXAGIRO5) VALUES (:C, 600, 1200, 900, 300, 0); "
      "INSERT INTO ESTATISTICOS_ZORO_FAIXAVEL (CODIGO_ESTATISTICO_ZORO, FAIXAVELOCIDADE1, FAIXAVELOCIDADE2, "
      "FAIXAVELOCIDADE3, FAIXAVELOCIDADE4, FAIXAVELOCIDADE5, FAIXAVELOCIDADE6) VALUES (:C, 900, 900, 600, 600, 300, 300); "
      "IF (MOD(:H, 3) = 0) THEN INSERT INTO ESTATISTICOS_ZORO_EVENTOS (CODIGO_ESTATISTICOS_ZORO, IDENTIFICADOR_EVENTO, "
      "QUANTIDADE, TEMPO) VALUES (:C, IIF(MOD(:H, 2) = 0, '16', '40'), 1, 30); "
      "H = H + 1; END V = V + 1; END END",
      veiculos, horas));
}

// Binds the parameters the statement `nome` of the report catalogue names for vehicle v's window
// of `dias` days in company 1, operation 1.
inline void VincularJanela(plataforma::bd::TComando& q, const tabelas::DefDataset& def, int v, int dias) {
  for (const auto& p : def.Parametros) {
    if (p.Nome == "CODIGOVEICULO") q.SetInteger("CODIGOVEICULO", v);
    if (p.Nome == "CODIGODISPOSITIVO") q.SetInteger("CODIGODISPOSITIVO", 1000 + v);
    if (p.Nome == "DATAINICIO") q.SetDateTime("DATAINICIO", InicioEstatisticos());
    if (p.Nome == "DATAFIM") q.SetDateTime("DATAFIM", InicioEstatisticos() + dias);
    if (p.Nome == "CODIGOEMPRESA") q.SetInteger("CODIGOEMPRESA", 1);
    if (p.Nome == "CODIGO_OPERACAO") q.SetInteger("CODIGO_OPERACAO", 1);
    if (p.Nome == "CODIGOOPERACAO") q.SetInteger("CODIGOOPERACAO", 1);
  }
}

}  // namespace bancada
