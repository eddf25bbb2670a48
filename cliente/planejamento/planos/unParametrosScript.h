#pragma once
// TfrmParametrosScript ("Parâmetros do Comando"): the values of one device command's parameters,
// asked when the command is attached to a travel plan's script. One control per parameter, chosen
// by the parameter's mask; dates, times and numeric ranges are checked as the user types, and the
// values are written back into the command.
#include <QString>

#include <string>
#include <utility>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "contrato/ServidorDataBase_Intf.h"

class QGroupBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace cliente {

// The plan's peripherals as the parameters name them: description and code.
using TNomesPerifericos = std::vector<std::pair<std::string, int>>;

class TfrmParametrosScript : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmParametrosScript(QWidget* dono);

  void SetNomesDispositivos(const TNomesPerifericos& nomes) { nomes_ = nomes; }
  // The parameter (kept by reference: it must outlive the dialog) and its control. Callers add
  // them from the last to the first: each group goes on top, so they show in their own order.
  void AdicionarParametro(ServidorDataBase_Intf::TParametro& parametro);
  // Every parameter added so far has its value from the command's definition or is hidden from
  // the plan: the dialog need not be shown.
  bool NadaAPerguntar() const { return nadaAPerguntar_; }
  // The controls' values into the command's parameters (those with a control of their Indice); a
  // parameter that was not asked keeps its value.
  void LerValores(ServidorDataBase_Intf::TComando& comando) const;

  QPushButton *btnSalvar, *btnCancelar;
  QGroupBox* gbParametros;
  QScrollArea* sbParametros;

protected:
  void showEvent(QShowEvent* e) override;

private:
  struct TControle {
    ServidorDataBase_Intf::TParametro* Parametro;
    QGroupBox* Grupo;
    QWidget* Controle;
    int Tipo;
    bool Visivel;
  };
  void VerificarDataHora(QWidget* alterado);
  void VerificarIntervalo(QWidget* spin);
  const TControle* Controle(int indice) const;

  TNomesPerifericos nomes_;
  std::vector<TControle> controles_;
  std::vector<QWidget*> verificados_;  // the controls of the date and time check
  QVBoxLayout* layoutParametros_;
  bool nadaAPerguntar_ = true;
};

// The values of a command just attached to a script: asked in the dialog when some parameter needs
// one (false when the user cancels), written into the command; a command with nothing to ask
// passes untouched.
bool PerguntarParametros(ServidorDataBase_Intf::TComando& comando, const TNomesPerifericos& nomes, QWidget* pai);

}  // namespace cliente
