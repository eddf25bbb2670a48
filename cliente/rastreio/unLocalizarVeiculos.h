#pragma once
// "Localizar Veículos": finds a vehicle by a piece of text in its owner's list and steps through
// the matches. The owner's object name picks what it searches: the fleet screen's vehicle table
// and grid ("frmRastreamentoGeralWeb"), the alarm monitor's alarm table ("frmRastreamentoAlarmes");
// with any other owner the buttons do nothing. The owners hand their lists over through the
// interfaces below.
#include <QString>

#include <vector>

#include "cliente/base/unFormSkin.h"
#include "plataforma/base/datahora.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
namespace tabelas {
class Tabela;
}

namespace cliente {
class TVirtualTable;
}

namespace cliente::setores {

// The fleet screen: its vehicle table and the grid that shows it (grid row n, counted from 1,
// is table row n - 1; selecting one makes it the table's current row).
class IDonoLocalizarFrota {
public:
  virtual ~IDonoLocalizarFrota() = default;
  virtual TVirtualTable& TabelaVeiculos() = 0;
  virtual QTableWidget& GradeVeiculos() = 0;
};

// The alarm monitor: the table behind its alarm grid (PLACA, IDENTIFICADOR, DATAHORA).
class IDonoLocalizarAlarmes {
public:
  virtual ~IDonoLocalizarAlarmes() = default;
  virtual tabelas::Tabela& TabelaAlarmes() = 0;
};

class TfrmLocalizarVeiculos : public TfrmFormSkin {
  Q_OBJECT

public:
  enum class TModo { Nenhum, Frota, Alarmes };

  explicit TfrmLocalizarVeiculos(QWidget* dono);

  // The first search; whether a match was found.
  bool Localizar();
  void btnLocalizarClick();
  void btnProximoClick();
  void btnAnteriorClick();
  TModo Modo() const { return fModo; }

  QLineEdit* edtLocalizar;
  QPushButton* btnLocalizar;
  QPushButton* btnProximo;
  QPushButton* btnAnterior;
  QPushButton* btnFechar;

private:
  int LinhaGrade() const;
  void SelecionarLinhaGrade(int linha);
  bool LocalizarAlarme(TDateTime dataHora);

  TModo fModo = TModo::Nenhum;
  IDonoLocalizarFrota* fFrota = nullptr;
  IDonoLocalizarAlarmes* fAlarmes = nullptr;
  bool fPesquisado = false;
  std::vector<TDateTime> fDatas;
  int fQuantidade = 0;
  int fProximo = 1;
  int fAtual = 0;
};

// Puts the dialog in the screen factory ("TfrmLocalizarVeiculos"): a screen that opens it by name
// gets it in the mode its owner's name gives.
void RegistrarLocalizarVeiculos();

}  // namespace cliente::setores
