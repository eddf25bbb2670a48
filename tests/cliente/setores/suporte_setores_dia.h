/*
 * Supplies column definitions for local day tables and SQL texts that put a small group of sectors
 * on the server. The SQL builders only return texts, to be run in order by the caller; they clear
 * what they insert plainly and upsert the rest, so a second run gives the same rows. The areas
 * hang on sector codes 71001 to 71003, which the sector builder creates, so its commands belong
 * first. The day passed in decides the dates and the weekday of the agenda, and the two date
 * helpers turn such values into quoted SQL literals.
 */
#pragma once
// The sector screen's test data: the columns of the day table "RastreamentoSetores.Setores" the
// loading reads (local day tables of the tests and the benchmark), and the fixture of the tests on
// the server.
#include <cmath>
#include <string>
#include <vector>

#include "plataforma/base/datahora.h"

#include "plataforma/tabelas/valor.h"

namespace teste_setores {

inline std::vector<tabelas::DefCampo> CamposDia() {
  std::vector<tabelas::DefCampo> r;
  // Sets the name and the type and leaves the other members of the definition at their defaults.
  const auto campo = [&](const char* n, tabelas::TipoCampo t) {
    tabelas::DefCampo c;
    c.Nome = n;
    c.Tipo = t;
    r.push_back(c);
  };
  // Colours appear in both lists: COR_SETOR and COR are integers here, while COR_TURNO and the
  // alarm and periodic colours are texts. The prefix does not tell the type.
  for (const char* n : {"CODIGOGRUPO", "CODIGOSETOR", "COR_SETOR", "CODIGOMACROSETOR", "CODIGOTIPO", "CODIGOOPERACAO",
                        "TEMPO_MIN_ALARMEMACROS", "TEMPO_MAX_ALARMEMACROS", "CODIGOVEICULO", "CODIGODISPOSITIVO",
                        "CODIGOSTATUS", "COR", "LATITUDE", "LONGITUDE", "VELOCIDADE", "ALARMES_PENDENTES",
                        "ALARMES_TRATANDO", "TOTAL_PACMAN", "CUMPRIDOS_PACMAN"})
    campo(n, tabelas::TipoCampo::Inteiro);
  for (const char* n : {"GRUPO",
                        "SETOR",
                        "APELIDO_SETOR",
                        "MACROSETOR",
                        "TIPO",
                        "OPERACAO",
                        "COR_MIN_ALARMEMACROS",
                        "COR_MAX_ALARMEMACROS",
                        "AGENDA",
                        "TURNO",
                        "CONTROLE",
                        "SITUACAO",
                        "COR_TURNO",
                        "VEICULO",
                        "PLACA_VEICULO",
                        "STATUS",
                        "VERIFICA_PERIODICO_FORA",
                        "COR_PERIODICO_FORA",
                        "VERIFICA_PERIODICO_DENTRO",
                        "COR_PERIODICO_DENTRO",
                        "STATUS_IGNICAO",
                        "MANUTENCAO"})
    campo(n, tabelas::TipoCampo::Texto);
  for (const char* n : {"DATAHORA", "ULTIMO_EVENTO"}) campo(n, tabelas::TipoCampo::DataHora);
  return r;
}

// The quotes are part of the result, so callers join it into the SQL as it is; any time of day is
// dropped.
inline std::string Data(TDateTime d) { return "'" + plataforma::FormatarDataHora("yyyy-mm-dd", d) + "'"; }
// In this format nn is the minutes, since mm is the month. A value of kHoje + 0.25 ends in
// 06:00:00.
inline std::string Momento(TDateTime d) { return "'" + plataforma::FormatarDataHora("yyyy-mm-dd hh:nn:ss", d) + "'"; }

// A sector group of ADMIN's (71001) on the demo seed: S1 running on the day on vehicle 7 (control
// 7101) with 3 of its 8 pacman points burnt, S2 (type VARRICAO) waiting, S3 executed by vehicle 8,
// S4 visited only on the next day's weekday; every sector named "S<n> D'AGUA".
inline std::vector<std::string> ComandosSetoresDia(TDateTime kHoje) {
  std::vector<std::string> v;
  // The agenda of S4: tomorrow's weekday only, in the morning shift.
  std::string flags[7];
  for (int i = 0; i < 7; ++i) flags[i] = "'F'";
  // The array follows the column order DOMINGO to SABADO, hence the - 1. If kHoje is a Saturday,
  // the next day is Sunday, 1, and flags[0] becomes 'T'.
  flags[plataforma::DiaDaSemana(kHoje + 1) - 1] = "'T'";  // 1 Sunday ... 7 Saturday
  const std::vector<std::string> sql = {
      "UPDATE OR INSERT INTO PERIODOS_VISITA (CODIGO, DESCRICAO, CODIGOEMPRESA, CODIGOOPERACOES, TIPOPERIODO, "
      "EXCLUSIVO, APAGADO) VALUES (71001, 'AMANHA', 1, 1, 'V', 'F', 'F') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO PERIODOS_VISITA_AGENDA (CODIGO, CODIGOPERIODOVISITA, CODIGOPERIODO, DOMINGO, SEGUNDA, "
      "TERCA, QUARTA, QUINTA, SEXTA, SABADO, APAGADO) VALUES (71001, 71001, 20001, " +
          flags[0] + ", " + flags[1] + ", " + flags[2] + ", " + flags[3] + ", " + flags[4] + ", " + flags[5] + ", " +
          flags[6] + ", 'F') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO SETORES_GRUPOS (CODIGO, CODIGOEMPRESA, DESCRICAO, APAGADO) VALUES (71001, 1, "
      "'GRUPO S71', 'F') MATCHING (CODIGO)",
      "UPDATE OR INSERT INTO USUARIOS_GRUPOS_SETOR (CODIGO, CODIGOGRUPO, CODIGOUSUARIO) VALUES (71001, 71001, 1) "
      "MATCHING (CODIGO)",
  };
  v.insert(v.end(), sql.begin(), sql.end());
  // The code 71000 + k is shared by the sector, its operation row and its group row, which is how
  // the three inserts find each other.
  for (int k = 1; k <= 4; ++k) {
    const std::string c = std::to_string(71000 + k);
    // The doubled quote stores a single one, so the names hold an apostrophe and show whether the
    // code reading them escapes texts properly. The alias stays plain.
    v.push_back(
        "UPDATE OR INSERT INTO SETORES (CODIGO, CODIGOMACROSETOR, CODIGOTIPO, DESCRICAO, APELIDO, COR, APAGADO) "
        "VALUES (" +
        c + ", 20001, " + (k == 2 ? "20002" : "20001") + ", 'S" + std::to_string(k) + " D''AGUA', 'S" +
        std::to_string(k) + "', 255, 'F') MATCHING (CODIGO)");
    // S4 takes the agenda code 71001 set up above, valid on one weekday; the other three use
    // 20001.
    v.push_back("UPDATE OR INSERT INTO OPERACOES_SETORES (CODIGO, CODIGOOPERACAO, CODIGOSETOR, CODIGOAGENDA) VALUES (" +
                c + ", 1, " + c + ", " + (k == 4 ? "71001" : "20001") + ") MATCHING (CODIGO)");
    // The group points at the row of OPERACOES_SETORES, not at the sector directly; both happen to
    // have the code c.
    v.push_back("UPDATE OR INSERT INTO SETORES_GRUPOS_SETORES (CODIGO, CODIGOGRUPO, CODIGOSETOROPERACAO) VALUES (" + c +
                ", 71001, " + c + ") MATCHING (CODIGO)");
  }
  // These deletes cover the keys of the plain inserts that follow. The points go before the
  // fulfilment they belong to.
  v.push_back("DELETE FROM SETORES_CUMPRIMENTO_PACMAN WHERE CODIGOCUMPRIMENTO = 71001");
  v.push_back("DELETE FROM SETORES_REALIZADOS WHERE CODIGO IN (71001, 71003)");
  v.push_back("DELETE FROM SETORES_CUMPRIMENTO WHERE CODIGO = 71001");
  v.push_back(
      "INSERT INTO SETORES_CUMPRIMENTO (CODIGO, CODIGOSETOR, CODIGOROTA, DATA_CUMPRIMENTO, ATIVO, ENCERRADO) "
      "VALUES (71001, 71001, 71001, " +
      Data(kHoje) + ", 'T', 'F')");
  // Three of eight points done makes 37.5 percent, a value that is not a whole number.
  for (int p = 1; p <= 8; ++p)
    v.push_back("INSERT INTO SETORES_CUMPRIMENTO_PACMAN (CODIGOCUMPRIMENTO, CODIGOPACMAN, CUMPRIDO) VALUES (71001, " +
                std::to_string(p) + ", " + (p <= 3 ? "'T'" : "'F'") + ")");
  // Without DATAHORA_FIM the run of S1 stays open, and its last column ties it to fulfilment 71001
  // and so to the eight points.
  v.push_back(
      "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CODIGOSTATUS, CONTROLE, DATA_EXECUCAO, "
      "DATAHORA_INICIO, CODIGO_SETORES_CUMPRIMENTO) VALUES (71001, 71001, 7, 20002, 7101, " +
      Data(kHoje) + ", " + Momento(kHoje + 0.25) + ", 71001)");
  // S3 has both times, 04:48 to 07:12, which makes it executed; it names no fulfilment, so it has
  // no points to count.
  v.push_back(
      "INSERT INTO SETORES_REALIZADOS (CODIGO, CODIGOSETOR, CODIGOVEICULO, CODIGOSTATUS, CONTROLE, DATA_EXECUCAO, "
      "DATAHORA_INICIO, DATAHORA_FIM) VALUES (71003, 71003, 8, 20004, 7103, " +
      Data(kHoje) + ", " + Momento(kHoje + 0.2) + ", " + Momento(kHoje + 0.3) + ")");
  return v;
}

// One square area for each of S1, S2 and S3 of ComandosSetoresDia, side by side (0.01 degree
// each, S1 westmost).
inline std::vector<std::string> ComandosAreasSetores() {
  std::vector<std::string> v;
  // S4 is left without an area.
  for (int k = 1; k <= 3; ++k) {
    const std::string area = std::to_string(71000 + k);
    // Clears the old corners first, because their inserts below are plain and reuse the same
    // codes.
    v.push_back("DELETE FROM SETORES_AREAS_COORDENADAS WHERE CODIGOAREA = " + area);
    v.push_back("UPDATE OR INSERT INTO SETORES_AREAS (CODIGO, CODIGOSETOR, DESCRICAO) VALUES (" + area + ", " + area +
                ", 'AREA S" + std::to_string(k) + "') MATCHING (CODIGO)");
    // k starts at 1, so k - 1 puts the west edge of S1 at -46600000; S2 starts at -46590000, where
    // S1 ends.
    const int oeste = -46600000 + (k - 1) * 10000, leste = oeste + 10000;
    // The corners go round the square, southwest, southeast, northeast, northwest; another order
    // would make the outline cross itself. The first corner is not repeated to close it.
    const int pontos[4][2] = {{-23500000, oeste}, {-23500000, leste}, {-23490000, leste}, {-23490000, oeste}};
    for (int p = 0; p < 4; ++p)
      v.push_back("INSERT INTO SETORES_AREAS_COORDENADAS (CODIGO, CODIGOAREA, LATITUDE, LONGITUDE) VALUES (" +
                  std::to_string(710000 + k * 10 + p) + ", " + area + ", " + std::to_string(pontos[p][0]) + ", " +
                  std::to_string(pontos[p][1]) + ")");
  }
  return v;
}

}  // namespace teste_setores
