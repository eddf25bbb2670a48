#pragma once
// "Relacionamento de Calibragem": the screen on which an authorised user relates correction
// areas to corrections, removes relations and deletes areas and corrections that are in none,
// for the vector map ("Vetorial", "V") or the satellite imagery ("Satelital", "S"). It is the
// visible face of the session's correction object (made at login, shown modally, closing only
// hides it); every change goes to the application server first and takes effect at once.
#include <QString>

#include <memory>
#include <string>

#include "cliente/base/unFormSkin.h"
#include "cliente/web/modelo/uAreasCorrecao.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QWidget;

namespace cliente {
class ModeloTabela;
}

namespace cliente::web {

class TFrmRelacionarAreaCorrecao : public TfrmFormSkin, public TAreasCorrecaoGoogle {
  Q_OBJECT

public:
  TFrmRelacionarAreaCorrecao(QWidget* dono, const ServidorDataBase_Intf::ListaGoogle& lista,
                             TServidorAreasCorrecao servidor);
  ~TFrmRelacionarAreaCorrecao() override;

  // "V" with "Vetorial" selected, "S" otherwise.
  std::string TipoMapa() const;

  QTabWidget* pgcPrincipal;
  QWidget *tsCorrecaoArea, *tsArea, *tsCorrecoes;
  QTableView *grdAreasCorrecoes, *grdAreas, *grdCorrecoes;
  QComboBox *ComboArea, *ComboCorrecao;
  QPushButton *btnIncluirAreaCorrecao, *btnExcluirAreaCorrecao, *btnExcluirArea, *btnExcluirCorrecao;
  QRadioButton *rd_Mapa, *rd_Satelite;
  QLineEdit* edtProcurar;
  QPushButton *btProcurar, *btnCancelar;

  void btnIncluirAreaCorrecaoClick();
  void btnExcluirAreaCorrecaoClick();
  void btnExcluirAreaClick();
  void btnExcluirCorrecaoClick();
  // The rename prompt on a row of the areas or corrections grid (double click).
  void Renomear(QTableView* grade);

protected:
  void showEvent(QShowEvent* e) override;
  void Informar(const std::string& texto) override;
  // Closing only hides the screen: the object lives for the session.
  void AoFechar() override {}

private:
  void Filtrar();
  void CarregarCombos();
  void Atualizar();
  // The code of the grid's current row (0 without one).
  int32_t CodigoAtual(QTableView* grade, ModeloTabela& modelo, tabelas::Tabela& tabela);
  template <class F>
  void Executar(const char* onde, F&& f);

  std::unique_ptr<ModeloTabela> mRelacoes, mAreas, mCorrecoes;
};

}  // namespace cliente::web
