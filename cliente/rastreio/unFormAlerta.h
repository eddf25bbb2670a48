#pragma once
// TfrmAlertaAlarme: the small stay-on-top window "Alerta do Sistema" a tracking screen raises for
// a new alarm that asks for an alert. It shows the alarm's description as its caption and two
// lines about the vehicle, offers "Abrir Veiculo", and goes by itself after 15 s; several
// alerts stack upwards from the lower right corner of the screen (TdmPrincipal::AlertasVisiveis
// counts them). It neither plays sounds nor talks to the server.
//
// The caller makes the window with itself as owner and calls one entry; the window's
// TAtualizarProgresso places it, shows it and frees it after its time. Closing only hides it. An
// owner that goes first takes the window with it: the progress then touches nothing of it and
// only gives its place in the stack back.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>

#include "cliente/base/unFormSkin.h"

class QLabel;
class QPushButton;

namespace cliente {

class TdmPrincipal;

namespace alarmes {

class TfrmAlertaAlarme : public TfrmFormSkin {
  Q_OBJECT
public:
  TfrmAlertaAlarme(QWidget* dono, TdmPrincipal& dm);

  // Head: the first 9 characters of the first text; the second line starts at its 10th.
  void AdicionarAlarme(int CodigoVeiculo, const QString& Texto1, const QString& Texto2, const QString& Titulo);
  // Head: the first 10 characters; the second line starts at the 11th. The calling screen is not used.
  void AdicionarAlarmeGeral(QWidget* Tela, int CodigoVeiculo, const QString& Texto1, const QString& Texto2,
                            const QString& Titulo);

  // "Abrir Veiculo": the fleet screen opens the vehicle's screen, else the sector screen shows the
  // vehicle; the window hides either way.
  void btnAbrirVeiculoClick();

  int FCodigoVeiculo = 0;
  int FCodigoOperacao = 0;
  // How long the window stays (15 s).
  static std::chrono::milliseconds& TempoVisivel();

  QLabel* Texto() const { return Texto_; }
  QPushButton* btnAbrirVeiculo() const { return btnAbrirVeiculo_; }

private:
  void Adicionar(int CodigoVeiculo, const QString& Texto1, int cabeca, int inicioCauda, const QString& Texto2,
                 const QString& Titulo);

  TdmPrincipal& dm_;
  QLabel* Texto_;
  QPushButton* btnAbrirVeiculo_;
};

// Places, shows and, after the window's time, frees one alert; gives its place in the stack back
// at the end. Lives on the main thread on timers (the main thread never waits for it) and frees
// itself; a data module gone meanwhile (a session that ended) has no stack left to give back to.
class TAtualizarProgresso : public QObject {
  Q_OBJECT
public:
  TAtualizarProgresso(TfrmAlertaAlarme* janela, TdmPrincipal& dm);
  ~TAtualizarProgresso() override;

  void Posicionar();
  void Fechar();

private:
  QPointer<TfrmAlertaAlarme> janela_;
  QPointer<TdmPrincipal> dm_;
  QTimer relogio_;
};

}  // namespace alarmes
}  // namespace cliente
