#pragma once
// The stay-on-top window that follows one command sent to a unit: its description and a gauge
// with the state of its pendency (waiting for the unit, processing, executing, receiving
// packets); it closes itself once the command was executed successfully.
#include <QString>

#include <cstdint>

#include "cliente/base/unFormSkin.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class TNorvaleLogger;
namespace ServidorDataBase_Intf {
class TNovaPendencia;
}

namespace cliente::setores {

class TfrmPendenciasStatus : public TfrmFormSkin {
  Q_OBJECT

public:
  // The property a screen's expandable panel carries when it holds one of these windows: a
  // successful command hides the panel with its window.
  static constexpr const char* kPainelPendencia = "PainelPendencia";

  TfrmPendenciasStatus(QWidget* Owner, const QString& Resposta, int64_t Codigo, const QString& Descricao,
                       TNorvaleLogger* log = nullptr);

  void AtualizarPendencia(const ServidorDataBase_Intf::TNovaPendencia& Pendencia);

  int64_t CodigoPendencia = 0;
  QString RespostaComando;

  QPlainTextEdit* lblComando;
  QProgressBar* sgProgressoStatus;
  QLabel* lblResultado;

private:
  // The command text, set only when it changes: a new text lays the whole box out again, which
  // costs more than the rest of an event.
  void MostrarComando(const QString& texto);

  TNorvaleLogger* fLog;
  QString fComando;
};

}  // namespace cliente::setores
