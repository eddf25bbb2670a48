#pragma once
// TfrmScriptEdita ("Edição de Script"): the command scripts an entity of a travel plan triggers
// (a fence's, a route's or a control post's entry and exit, or the peripherals' events), composed
// over a copy of the entity's peripheral list: commands of the offered peripherals are attached to
// the events with their parameter values; the entity's list takes the copy only on "Confirmar".
#include <string>
#include <utility>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "cliente/planejamento/planos/unParametrosScript.h"
#include "contrato/ServidorDataBase_Intf.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace cliente {

class TfrmScriptEdita : public TfrmFormSkin {
  Q_OBJECT

public:
  // The entity kinds; each selects the visibility flag of events and commands that counts.
  enum TTipoEntidade { teCerca = 0, tePerifericos = 1, tePostoControle = 2, teRota = 3 };

  explicit TfrmScriptEdita(QWidget* dono);

  // Before Editar: the opener's peripheral names; the command source's peripherals are added.
  void SetNomesPerifericos(const TNomesPerifericos& nomes);
  // Edits a copy of lista; true, with lista taking the copy, when confirmed.
  bool Editar(int tipo, ServidorDataBase_Intf::ListaPerifericos& lista,
              const ServidorDataBase_Intf::ListaPerifericos& fonte, bool editavel);

  // Set by the opener: a model plan (no vehicle: every peripheral is shown), the vehicle and its
  // plate, the technology, and the devices installed on the vehicle (code and nickname, in order).
  bool Modelo = false;
  int CodigoVeiculo = 0, CodigoTecnologia = 0;
  std::string Placa;
  std::vector<std::pair<int, std::string>> Dispositivos;

  QTreeWidget *tvEventos, *tvComandos;
  QPushButton *btnAdicionarComando, *btnRemoverComando, *btnConfirmar, *btnCancelar;

  void btnAdicionarComandoClick();
  void btnRemoverComandoClick();
  void tvEventosChange();
  // The working list while editing (null outside Editar).
  ServidorDataBase_Intf::ListaPerifericos* ListaTrabalho() const { return trabalho_; }

private:
  bool Elegivel(const ServidorDataBase_Intf::TEvento& e) const;
  bool Elegivel(const ServidorDataBase_Intf::TComando& c) const;
  void AdicionarEventos(QTreeWidgetItem* pai, ServidorDataBase_Intf::TPeriferico& p);
  void AdicionarComandos(const ServidorDataBase_Intf::TPeriferico& p, bool todos);
  QTreeWidgetItem* NoComando(ServidorDataBase_Intf::TComando& c, const QString* apelido);
  QString TextoParametro(const ServidorDataBase_Intf::TParametro& p) const;
  void Desenhar();

  TNomesPerifericos nomes_;
  int tipo_ = 1;
  ServidorDataBase_Intf::ListaPerifericos* trabalho_ = nullptr;
  const ServidorDataBase_Intf::ListaPerifericos* fonte_ = nullptr;
  int codigoOferecido_ = 0;
  bool temOferecido_ = false;
};

}  // namespace cliente
