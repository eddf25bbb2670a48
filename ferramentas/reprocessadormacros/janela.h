#pragma once
// The macro reprocessor's window "Reprocessamento Macros Mobile": the reader log to read, the
// terminal's serial, the log of the run and "Processar".
#include <QTimer>
#include <QWidget>

#include "ferramentas/reprocessadormacros/nucleo.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace reprocessador {

class TfrmPrincipal : public QWidget {
  Q_OBJECT
public:
  explicit TfrmPrincipal(QWidget* pai = nullptr);
  ~TfrmPrincipal() override;
  // Takes the data module and switches its start timer on.
  void DefinirDM(std::unique_ptr<TdmPrincipal> dm);
  TdmPrincipal* DM() { return dm_.get(); }

  // Checks a file the browse dialog chose; answers the message shown (empty: it is the path now).
  QString EscolherArquivo(const QString& arquivo);
  // "Processar": answers the message shown to the operator (empty: none).
  QString Processar();

  QLineEdit* edtCaminho = nullptr;
  QPushButton* btnProcurar = nullptr;
  QLineEdit* edtNumeroSerie = nullptr;
  QPlainTextEdit* memLog = nullptr;
  QPushButton* btnProcessar = nullptr;

private:
  void TickLigarServidor();
  std::unique_ptr<TdmPrincipal> dm_;
  QTimer tmrLigaServidor_;
};

}  // namespace reprocessador
