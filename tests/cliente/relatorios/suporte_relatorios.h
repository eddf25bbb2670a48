#pragma once
// What the reports' tests share: the generic list they print ("GRUPO 1".. under two columns), the
// save dialog and file opener put back as they were however a test ends, and a way to act on the
// preview once it shows (it runs its own loop).
#include <QApplication>
#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <type_traits>

#include "cliente/impressao/uListagem.h"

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

struct TRestaurarSaidas {
  std::remove_reference_t<decltype(cliente::AbridorArquivos())> abridor = cliente::AbridorArquivos();
  std::remove_reference_t<decltype(cliente::EscolhaArquivoExportacao())> escolha = cliente::EscolhaArquivoExportacao();
  ~TRestaurarSaidas() {
    cliente::AbridorArquivos() = abridor;
    cliente::EscolhaArquivoExportacao() = escolha;
  }
};

// Calls `abrir` (which shows the preview and waits in it); `agir` runs on the preview once it is
// visible, which is then closed.
inline void NaVisualizacao(const std::function<void()>& abrir, const std::function<void(QWidget&)>& agir) {
  QTimer vigia;
  vigia.setInterval(5);
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    for (auto* w : QApplication::topLevelWidgets())
      if (w->objectName() == "frmVisualizarRelatorio" && w->isVisible()) {
        vigia.stop();
        agir(*w);
        w->close();
        return;
      }
  });
  vigia.start();
  abrir();
}

}  // namespace teste_relatorios
