#pragma once
// The vehicle rosters: the list "Listagem de Escalas" (menu code 17), the vehicle roster
// "Cadastro de Escalas por Veiculo" with its month rosters, and the month roster "Cadastro de
// Escalas" with its drivers and their programmed days. A roster leaves the lists by being marked
// deleted; its rows below stay.
#include <memory>

#include "cliente/base/unFormSkinBrowse.h"
#include "cliente/base/unFormSkinEdit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace cliente {

class ModeloTabela;

class TfrmEscalasMotoristasBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmEscalasMotoristasBrowse(QWidget* dono);
};

class TfrmEscalasVeiculoEdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmEscalasVeiculoEdita(QWidget* dono);
  ~TfrmEscalasVeiculoEdita() override;

  QComboBox* cbxVeiculo;
  QLabel* lblIdentificador;
  QTabWidget* pgcEscalas;
  QTableView* grdEscalas;
  QPushButton *btnNovo, *btnApagar, *btnCustomizar;

  tabelas::Tabela& qryEscalaVeiculo() { return *veiculo_; }
  tabelas::Tabela& qryVeiculosDisponiveis() { return *livres_; }
  tabelas::Tabela& qryEscalas() { return *meses_; }

  void CarregarDados() override;
  // "Novo": a new month roster of this vehicle roster.
  void Novo();
  // "&Customizar Escala": the current month roster (a new one without rows).
  void Customizar();
  // "Apagar": the current month roster marked deleted, after the question.
  void Apagar();
  void actGravarExecute() override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  // The vehicle roster saved before a month roster is edited: false when the user or a check
  // stops it.
  bool SalvarPrimeiro();
  void AbrirMeses();
  void EditarMes(int codigo, int modo);
  std::unique_ptr<tabelas::Tabela> veiculo_, livres_, meses_;
  std::unique_ptr<ModeloTabela> modeloMeses_;
  bool carregado_ = false, novo_ = false;
};

class TfrmEscalasMotoristaEdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmEscalasMotoristaEdita(QWidget* dono);
  ~TfrmEscalasMotoristaEdita() override;

  int CodigoEscalaVeiculo = 0;
  QComboBox* cbxMes;
  QLineEdit *edtDescricao, *edtAno;
  QTableView *grdSelecionados, *grdDisponiveis;
  QPushButton *btnSelecionar, *btnRemover, *btnProgramacao;

  tabelas::Tabela& qryEscala() { return *escala_; }
  tabelas::Tabela& qryMotoristas() { return *motoristas_; }
  tabelas::Tabela& qryProgramacao() { return *programacao_; }
  tabelas::Tabela& qryDisponiveis() { return *livres_; }

  void CarregarDados() override;
  // "<": the current free driver joins the month roster and his days are asked.
  void Selecionar();
  // ">": the current driver back to the free list, his programmed days with him.
  void Remover();
  // "Editar Programação de Dias" for the current driver.
  void EditarProgramacao();
  void actGravarExecute() override;

protected:
  void showEvent(QShowEvent* e) override;

private:
  void MoverMotorista();
  std::unique_ptr<tabelas::Tabela> escala_, motoristas_, programacao_, livres_;
  std::unique_ptr<ModeloTabela> modeloSelecionados_, modeloDisponiveis_;
  bool carregado_ = false, novo_ = false;
};

void RegistrarEscalas();
void RemoverEscalas();

}  // namespace cliente
