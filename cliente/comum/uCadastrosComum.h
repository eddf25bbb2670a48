#pragma once
// What the registry editors of this folder share: the lists' data source, the edit state of a
// table, an edit that keeps its text in upper case as it is typed, a clickable colour panel, and
// the Delphi colour value the type tables store (0x00BBGGRR) turned into a colour and back.
#include <QColor>
#include <QGuiApplication>
#include <QLabel>
#include <QValidator>

#include <memory>

#include "plataforma/tabelas/tabela.h"

class QLineEdit;

namespace cliente {

std::shared_ptr<tabelas::FonteDados> FonteCadastros();
bool EmEdicao(const tabelas::Tabela& t);
// The hourglass while the object lives.
class TCursorEspera {
public:
  TCursorEspera() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TCursorEspera() { QGuiApplication::restoreOverrideCursor(); }
  TCursorEspera(const TCursorEspera&) = delete;
  TCursorEspera& operator=(const TCursorEspera&) = delete;
};
// The row in edit state unless it is being edited or inserted.
void GarantirEdicao(tabelas::Tabela& t);
// The logged-in user's company (0 without a session).
int EmpresaAtual();

// Upper case while typing: the text reaches the bound field already upper-cased.
class TValidadorMaiusculas : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString& texto, int&) const override {
    texto = texto.toUpper();
    return Acceptable;
  }
};
void Maiusculas(QLineEdit* edit);

QColor CorDelphi(long long valor);
long long ValorCorDelphi(const QColor& cor);

// A panel that shows a colour and reports clicks.
class TPainelCor : public QLabel {
  Q_OBJECT

public:
  explicit TPainelCor(const QString& legenda, QWidget* pai);
  void DefinirCor(const QColor& cor);
  QColor Cor() const { return cor_; }

signals:
  void Clicado();

protected:
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  QColor cor_;
};

// A label (an image) that reports clicks.
class TImagemClicavel : public QLabel {
  Q_OBJECT

public:
  using QLabel::QLabel;

signals:
  void Clicado();

protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
};

// Makes this folder's type and location screens known to the main window's factory.
void RegistrarCadastrosTipos();
void RemoverCadastrosTipos();

}  // namespace cliente
