#pragma once
// "Relatório de Inconformidades" (186): the day's sector runs whose opening went wrong (the
// control typed wrongly, not exported, or its sector not found) for the company's vehicles, each
// named with the sector and sector type its control belongs to as the integration service says; a
// control whose sector type is not the company's leaves the list. The kind boxes filter it
// locally, the titles sort it, "Tratar" moves the current row to the sector the dispatcher picks
// (the sector picker hands its choice back here) and the list prints as shown. Names, removals and
// sorts are this window's own; the next load brings the list as the server has it.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/rastreio/unSelecionarSetor.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QMenu;
class QPushButton;
class QTableView;

namespace cliente {

class TdmPrincipal;

namespace relatorios {
class TLogoTemplate;
}

class TfrmRelatorioInconformidadesAbertura : public TfrmFormSkin, public IDestinoSelecaoSetor {
  Q_OBJECT

public:
  TfrmRelatorioInconformidadesAbertura(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioInconformidadesAbertura() override;

  // Shows the sector picker modally (tests answer it themselves).
  static std::function<void(TfrmSelecionarSetor&)>& ExibirSelecao();

  QDateEdit* edtData;
  QCheckBox *chkNaoExportada, *chkDigitadaErrada, *chkSetorNaoEncontrado;
  QGroupBox* gbLista;
  QTableView* grdLista;
  QMenu* pmMenu;
  QAction* miTratar;
  QPushButton *btnImprimir, *btnFechar;

  void CarregarInconformidades();
  void edtDataChange();
  void chkNaoExportadaClick();
  void grdListaTitleClick(int coluna);
  void pmMenuPopup();
  void miTratarClick();
  // Moves the current nonconformity to the sector; a refusal changes nothing.
  void MoverParaSetor(int32_t CodigoSetor, const std::string& InformacaoAdicional);
  void SetorSelecionado(int32_t CodigoSetor, const std::string& InformacaoAdicional) override {
    MoverParaSetor(CodigoSetor, InformacaoAdicional);
  }
  void btnImprimirClick();

  tabelas::Tabela& Lista() { return qryInconformidadesAbertura; }
  ModeloTabela& Modelo() { return *modelo_; }
  // The wait dialog while a load runs; nullptr otherwise.
  TfrmAguarde* Aguarde() const { return aguarde_; }

protected:
  void AoFechar() override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  void AtualizarContador();

  TdmPrincipal& dm_;
  tabelas::Tabela qryInconformidadesAbertura, qryTiposSetores;
  std::unique_ptr<ModeloTabela> modelo_;
  std::unique_ptr<relatorios::TLogoTemplate> logo_;
  std::string ordem_;  // the field last sorted by a title
  TfrmAguarde* aguarde_ = nullptr;
};

void RegistrarRelatorioInconformidadesAbertura();

}  // namespace cliente
