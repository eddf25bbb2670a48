#pragma once
// The generic list the outputs' and the preview's tests print: "GRUPO 1".. under two columns.
#include <QDateTime>

#include "cliente/relatorios/uListagem.h"

namespace teste_relatorios {

inline cliente::TDadosListagem Dados(int linhas) {
  cliente::TDadosListagem d;
  d.Titulo = "Grupos de Controle";
  d.Colunas = {"Código", "Descrição"};
  d.Larguras = {60, 250};
  d.Numericas = {true, false};
  for (int i = 1; i <= linhas; ++i) d.Linhas.push_back({QString::number(i), QString("GRUPO %1").arg(i)});
  d.DataImpressao = QDateTime(QDate(2026, 12, 17), QTime(8, 5, 9));
  return d;
}

}  // namespace teste_relatorios
