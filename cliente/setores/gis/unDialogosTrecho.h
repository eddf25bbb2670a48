#pragma once
// The small dialogs of the map editors: a drawn street stretch confirmed after geocoding
// (TfrmGISGeocode) or typed (TfrmGISTransversais), a stretch of the macro-sector map editor with
// its full address (TfrmAreaRotaTrechoEdita) and the radius of one pacman point
// (TfrmAlterarRaioPacman). The caller creates one, fills it, shows it modally and reads it back on
// OK.
#include <QString>

#include <optional>

#include "cliente/base/unFormSkin.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

namespace cliente {

// "DS" collection, "DN" travel, "DM" manual: the type of the checked radio box (collection first).
QString TipoDosRadios(const QRadioButton* coleta, const QRadioButton* deslocamento);

// Centred near the bottom of the owner: left = owner width / 2 - own width / 2, top = owner
// height - own height - 35, in the owner's coordinates.
void PosicionarNoRodape(QWidget* dialogo);

class TfrmGISGeocode : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmGISGeocode(QWidget* dono);

  QTabWidget* bsSkinPageControl1;
  QLabel *edtDistancia, *edtTipo;
  QRadioButton *rdColeta, *rdDeslocamento, *rdManual;
  QLineEdit *edtRua, *edtAnterior, *edtPosterior;
  QPushButton *btnCancelar, *btnSalvar;
  QAction* actCancelar;
  QTimer* tmr;

  QString GetAnterior() const;
  void SetAnterior(const QString& texto);
  QString GetPosterior() const;
  void SetPosterior(const QString& texto);
  QString GetRua() const;
  void SetRua(const QString& texto);
  void SetDistancia(int metros);
  QString GetTipo() const;
  // Checks the type's box without its click handler and shows its caption; any other code changes
  // nothing.
  void SetTipo(const QString& tipo);
  void rdColetaClick(QRadioButton* radio);

protected:
  void showEvent(QShowEvent* e) override;
};

class TfrmGISTransversais : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmGISTransversais(QWidget* dono);

  QLabel *edtTipo, *edtDistancia;
  QLineEdit *edtAnterior, *edtPosterior, *edtRua;
  QRadioButton *rdDeslocamento, *rdManual, *rdColeta;
  QPushButton *btnCancelar, *btnSalvar;
  QAction* actCancelar;

  QString GetAnterior() const;
  QString GetPosterior() const;
  QString GetRua() const;
  void SetDistancia(int metros);
  // The chosen type: "DS", "DN" or "DM".
  QString Tipo() const { return TipoDosRadios(rdColeta, rdDeslocamento); }
  void rdColetaClick(QRadioButton* radio);

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* objeto, QEvent* e) override;
};

class TfrmAreaRotaTrechoEdita : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmAreaRotaTrechoEdita(QWidget* dono);

  QLineEdit *edtRua, *edtCidade, *edtBairro, *edtDistancia, *edtCEP;
  QRadioButton *rdColeta, *rdDeslocamento;
  QPushButton *btnCancelar, *btnSalvar;
  QAction* actCancelar;
  QTimer* tmr;

  // A non-empty text is shown and remembered; an empty one shows the last remembered.
  void SetCidade(const QString& texto);
  void SetCEP(const QString& texto);
  void SetBairro(const QString& texto);
  void SetRua(const QString& texto);
  QString GetRua() const;
  void SetDistancia(int metros);
  // The distance edit as a whole number; raises when it holds none.
  int GetDistancia() const;
  // "DS" when collection is checked, else "DN".
  QString Tipo() const;

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* objeto, QEvent* e) override;

private:
  QString UltimaCidade, UltimoCEP, UltimoBairro;
};

class TfrmAlterarRaioPacman : public TfrmFormSkin {
  Q_OBJECT

public:
  static constexpr int kRaioMaximo = 50;
  explicit TfrmAlterarRaioPacman(QWidget* dono);

  QLabel* lblRaio;
  QLineEdit* edtRaio;
  QPushButton *btnSalvar, *btnCancelar;

  // The typed radius when it is a whole number from 1 to 50.
  static std::optional<int> LerRaio(const QString& texto);
  std::optional<int> Raio() const;
  // OK for a radius from 1 to 50; anything else keeps the dialog open with its message.
  void btnSalvarClick();

protected:
  bool eventFilter(QObject* objeto, QEvent* e) override;
};

}  // namespace cliente
