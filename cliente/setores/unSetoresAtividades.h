#pragma once
// TfrmSetoresAtividades ("Atividades » Veículo "): the activities a vehicle's driver reported by
// macros during one sector run (its control code), with the time each lasted and the distance
// driven to the next, and the time in and out of operation. The tracking screens open it by name
// through the screen factory and set CodigoVeiculo, Identificador (or Veiculo) and Controle before
// showing it. A click on an activity with a position shows it on the owner's map, a double click
// also centres the map on it, when the owner takes activities (IDonoAtividades).
#include <QPointer>
#include <QString>

#include <memory>
#include <string>

#include "cliente/base/unFormSkin.h"
#include "cliente/setores/uSetoresDia.h"
#include "plataforma/tabelas/tabela.h"

class QLabel;
class QPushButton;
class QTableView;

namespace cliente {

class TdmPrincipal;
class ModeloTabela;

namespace setores {

// A screen whose map shows a run's activity: a marker at the point (degrees) with the balloon's
// HTML (its values escaped), and the map centred on it close up.
class IDonoAtividades {
public:
  virtual ~IDonoAtividades() = default;
  virtual void PlotarAtividade(double latitude, double longitude, const std::string& balao) = 0;
  virtual void CentralizarAtividade(double latitude, double longitude) = 0;
};

}  // namespace setores

class TfrmSetoresAtividades : public TfrmFormSkin {
  Q_OBJECT
  Q_PROPERTY(int CodigoVeiculo MEMBER CodigoVeiculo)
  Q_PROPERTY(QString Veiculo MEMBER Veiculo)
  // The callers hand the vehicle's name as its identifier.
  Q_PROPERTY(QString Identificador READ Veiculo_ WRITE DefinirIdentificador)
  Q_PROPERTY(QString Controle MEMBER Controle)

public:
  TfrmSetoresAtividades(QWidget* dono, TdmPrincipal& dm);
  ~TfrmSetoresAtividades() override;

  int CodigoVeiculo = 0;
  QString Veiculo;
  QString Controle;

  QTableView* grdAtividades;
  QLabel* lblTempoOperacao;
  QLabel* lblTempoForaOperacao;
  QPushButton* btnOK;

  // The activity table in use (null until the dialog was shown), and its totals.
  tabelas::Tabela* Atividades() const { return atividades_.get(); }
  const setores::TTotaisAtividades& Totais() const { return totais_; }

  void FormShow();
  // The row's activity on the owner's map: a click plots it, a double click centres on it too.
  void grdAtividadesCellClick(int linha);
  void grdAtividadesDblClick(int linha);

  // The close: the activity table and its model go.
  void done(int resultado) override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  QString Veiculo_() const { return Veiculo; }
  void DefinirIdentificador(const QString& v) { Veiculo = v; }
  // The row's point (degrees), false without both coordinates.
  bool PontoDaLinha(int linha, double& latitude, double& longitude, std::string& balao);

  TdmPrincipal& dm_;
  QString legenda_;
  std::unique_ptr<tabelas::Tabela> atividades_;
  ModeloTabela* modelo_ = nullptr;
  setores::TTotaisAtividades totais_;
  bool mostrado_ = false;
};

// The dialog open now (one at a time: it is modal).
extern QPointer<TfrmSetoresAtividades> frmSetoresAtividades;

// The dialog in the screen factory ("TfrmSetoresAtividades"; needs the logged session).
void RegistrarSetoresAtividades(TdmPrincipal& dm);

}  // namespace cliente
