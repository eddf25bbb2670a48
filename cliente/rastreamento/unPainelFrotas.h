#pragma once
// TfrmPainelFrotas ("Painel de Frotas"): the vehicles at work in the day's scheduled sectors,
// counted four ways side by side (sub-prefecture, status, control group, operation), narrowed by
// agenda, macro-sector, operation and shift. It opens on today's date; the pump hands it the
// sectors that start, change status and finish, and every one recomputes the four totals.
//
// One instance, registered in the screen factory as "TfrmPainelFrotas".
#include <memory>
#include <string>

#include "cliente/base/unFormSkin.h"
#include "cliente/nucleo/uTelasRastreamento.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;

namespace cliente {

class TdmPrincipal;
class TListaSetorStatus;
class ModeloTabela;

// A combo entry's option.
struct TOpcoesFiltro {
  int64_t Codigo = 0;
  std::string Tipo;
};

class TfrmPainelFrotas : public TfrmFormSkin, public IRecebedorPainelFrotas {
  Q_OBJECT

public:
  TfrmPainelFrotas(QWidget* dono, TdmPrincipal& dm);
  ~TfrmPainelFrotas() override;
  static TfrmPainelFrotas* Instancia();

  // ---- components
  QGroupBox *grbSubPrefeitura, *grbStatus, *grbGrupoControle, *grbOperacao;
  QTableView *grdTotalporSubPrefeitura, *grdTotalporStatus, *grdTotalporGrupoControle, *grdTotalporOperacao;
  QLabel* lblVeiculosemOperacao;
  QDateEdit* edtData;
  QComboBox *CbxAgenda, *CbxMacroSetor, *CbxOperacao, *CbxTurno;
  QPushButton* btnFiltrar;
  QTimer* tmrMaximize;

  // ---- tables
  tabelas::Tabela qrySetores, qrySetoresPermitidos;
  tabelas::Tabela cdsSetores{"cdsSetores"}, cdsOpcoesFiltro{"cdsOpcoesFiltro"};
  tabelas::Tabela cdsTotalporSubPrefeitura{"cdsTotalporSubPrefeitura"}, cdsTotalporStatus{"cdsTotalporStatus"},
      cdsTotalporOperacao{"cdsTotalporOperacao"}, cdsTotalporGrupoControle{"cdsTotalporGrupoControle"};

  // ---- routines
  void edtDataChange();
  void btnFiltrarClick();
  void AtualizarTotais();
  // The registry entry of the current cdsSetores row, made when missing.
  web::GSetor* GetSetor();
  // A title click on a totals grid: description or total, descending, then ascending.
  void OrdenarTotais(QTableView* grade, int coluna);
  // The option of a combo's current entry (nullptr for none).
  const TOpcoesFiltro* Opcao(QComboBox* combo) const;

  // ---- the pump's entries (main thread)
  void AdicionarSetor(const sdb::TSetor& Setor) override;
  void AtualizarStatusSetor(const sdb::TSetor& Setor) override;
  void RemoverSetor(const sdb::TSetor& Setor) override;

signals:
  void totaisAtualizados();

protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void AoFechar() override;

private:
  void FormShow();
  // Each totals grid's first column at 85 % of its width, the total beside it.
  void AjustarColunas();
  void Finalizar();
  void AdicionarOpcao(const std::string& tipo, int64_t codigo, const std::string& descricao, bool porCodigo);
  void PreencherCombos();
  void AbrirProgramacao();
  bool NaData(const sdb::TSetor& setor) const;
  void Log(const std::string& texto);

  TdmPrincipal& dm_;
  std::unique_ptr<TListaSetorStatus> status_;
  web::GArraySetor registro_;
  ModeloTabela *mSub_ = nullptr, *mStatus_ = nullptr, *mGrupo_ = nullptr, *mOperacao_ = nullptr;
  std::vector<std::unique_ptr<TOpcoesFiltro>> opcoes_;
  bool mostrado_ = false, finalizado_ = false;
};

void RegistrarTelaPainelFrotas(TdmPrincipal& dm);

}  // namespace cliente
