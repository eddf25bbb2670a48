#pragma once
// The columns of the day table "RastreamentoSetores.Setores" that the sector screen's loading
// reads, for local day tables in the tests and the benchmark.
#include <vector>

#include "plataforma/tabelas/valor.h"

namespace teste_setores {

inline std::vector<tabelas::DefCampo> CamposDia() {
  std::vector<tabelas::DefCampo> r;
  const auto campo = [&](const char* n, tabelas::TipoCampo t) {
    tabelas::DefCampo c;
    c.Nome = n;
    c.Tipo = t;
    r.push_back(c);
  };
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

}  // namespace teste_setores
