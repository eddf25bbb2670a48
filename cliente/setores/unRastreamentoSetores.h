#pragma once
// TfrmRastreamentoSetores ("Setores"): the dispatcher's sector tracking screen on the tracking base,
// page "frmRastreamentoSetores". This first part: the creation checks (sector statuses of the
// company, sectors permitted to the user), the type tabs, the start-up on the shown day (caption of
// the weekday, the day table with its weekday condition, the tabs of types without sectors gone),
// the grid loaded with its order and filtered by the type tab, the date reload, and the page's
// announcement. The map drawing, the pushed updates, the info windows, the menu and the messages
// come with later changes (cliente/setores/README.md).
//
// One instance (Instancia()), registered in the screen factory as "TfrmRastreamentoSetores".
#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "cliente/rastreamento/unRastreamentoWeb.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class QTabBar;
class QTableView;
class QTimer;

namespace cliente {

class ModeloTabela;

class TfrmRastreamentoSetores : public TfrmRastreamentoWeb {
  Q_OBJECT

public:
  TfrmRastreamentoSetores(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRastreamentoSetores() override;
  static TfrmRastreamentoSetores* Instancia();

  // ---- components
  QComboBox* cbxFiltrarPor;
  QDateEdit* edtData;
  QPushButton* btnFiltrar;
  QTabBar* tabTipos;
  QGroupBox* grbGrid;
  QTableView* grdSetores;
  QTimer* tmrMaximize;

  // ---- tables
  tabelas::Tabela cdsSetores{"cdsSetores"}, cdsOpcoesFiltro{"cdsOpcoesFiltro"}, cdsStatus{"cdsStatus"};
  std::unique_ptr<tabelas::Tabela> qrySetores;  // the day table
  int NiveisCompressao[4] = {0, 0, 0, 0};

  // ---- state
  bool MarcadoParaFechar() const { return marcadoFechar_; }
  // The page announced itself and the screen drew what it holds.
  bool MapaPronto() const { return mapaPronto_; }

  // ---- routines
  void InicializarSetores();
  void AplicarFiltro();
  void AtivarBrowser(const QString& tipo) override;
  void Log(const QString& texto);

protected:
  void showEvent(QShowEvent* e) override;

private:
  void FormCreate();
  void tmrMaximizeTimer();
  void edtDataChange();
  // The checks' refusal: the message, and the screen closes.
  void Recusar(const QString& mensagem);

  ModeloTabela* modelo_ = nullptr;
  bool marcadoFechar_ = false;
  bool mapaPronto_ = false;
  bool mostrado_ = false;
};

// The screen in the factory (needs the logged session).
void RegistrarTelaRastreamentoSetores(TdmPrincipal& dm);

}  // namespace cliente
