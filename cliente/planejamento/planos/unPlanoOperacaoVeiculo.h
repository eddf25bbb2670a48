#pragma once
// "Edição de Plano de Viagem": where a new plan comes from. In list mode the dispatcher picks the
// company (the session's or one lending it vehicles), one of its vehicles of the operation, the
// vehicle's tracker when it has several, and a plan of the operation for that technology or a
// model; the server copies it onto that vehicle and device. In model mode a new model is blank or
// a copy of one of the operation's models. The resulting plan code goes to the plan editor.
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace cliente {

class ModeloTabela;

// A vehicle node: the vehicle and, per device row, its device, technology and serial number.
struct TNoDadosVeiculo {
  int Codigo = 0;
  std::vector<int> Dispositivos, Tecnologias;
  std::vector<QString> NomesTecnologias, NumerosSerie;
  int Quantidade() const { return static_cast<int>(Dispositivos.size()); }
  // Past the end: 0 and "".
  int Dispositivo(int i) const { return i < Quantidade() ? Dispositivos[i] : 0; }
  int Tecnologia(int i) const { return i < static_cast<int>(Tecnologias.size()) ? Tecnologias[i] : 0; }
  QString NomeTecnologia(int i) const {
    return i < static_cast<int>(NomesTecnologias.size()) ? NomesTecnologias[i] : QString();
  }
  QString NumeroSerie(int i) const { return i < static_cast<int>(NumerosSerie.size()) ? NumerosSerie[i] : QString(); }
};

// A device node.
struct TCodigoDispositivo {
  int Codigo = 0;
};

class TfrmPlanoOperacaoVeiculo : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmPlanoOperacaoVeiculo(QWidget* dono);
  ~TfrmPlanoOperacaoVeiculo() override;

  // step: 0 vehicle, 1 device, 2 source plan, 3 done; choice: 0 none, 1 blank, 2 a plan, 3 a model.
  int Passo = 0, Escolha = 0;
  bool Modelo = false, Fechando = false;
  int Operacao = 0, Tecnologia = 0, Veiculo = 0, Dispositivo = 0, PlanoResultante = 0;
  // (description, code) in code order; the first is the model status.
  QList<QPair<QString, int>> ListaStatus;

  void SetOperacao(int operacao);
  void SetModelo(bool modelo);

  QWidget* pnlEmpresa;
  QLabel* lblEmpresa;
  QComboBox* cbxEmpresaSelecionada;
  QStackedWidget* pgcPaginas;
  QWidget *tsVeiculos, *tsPlanoViagem;
  QTreeWidget* trvVeiculos;
  QTabBar* tcStatus;
  QWidget* pnlFiltro;
  QLineEdit *edtPlaca, *edtDataCriacao;
  QPushButton *btnFiltrar, *btnLimpar;
  QTableView* grdPlanos;
  QAction *actCancelar, *actOk, *actVoltar, *actEmBranco, *actCopiarPlano, *actModelo;
  QToolButton *btnCancelar, *btnVoltar, *btnProximo;

  tabelas::Tabela& qryEmpresasDisponiveis() { return *qryEmpresasDisponiveis_; }
  // The source-plan table shown (models or the operation's plans).
  tabelas::Tabela* TabelaPlanos() const { return planos_; }

  void cbxEmpresaSelecionadaChange();
  void trvVeiculosChange();
  void actOkExecute();
  void actVoltarExecute();
  void actEmBrancoExecute();
  void actCopiarPlanoExecute();
  void actModeloExecute();
  void FiltrarPlanos();
  void btnLimparClick();

protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  void AbrirListaPlanos(int tecnologia);
  void DepoisDoVeiculo();
  void MostrarTabelaPlanos(tabelas::Tabela* t);
  int CodigoEmpresaSessao() const;
  TNoDadosVeiculo* NoVeiculo(QTreeWidgetItem* no) const;

  std::unique_ptr<tabelas::Tabela> qryEmpresasDisponiveis_, qryVeiculosEmpresa_, qryVeiculosAutorizados_,
      qryPlanosOperacoes_, qryPlanosModelos_;
  tabelas::Tabela* planos_ = nullptr;
  std::unique_ptr<ModeloTabela> modeloPlanos_;
  std::vector<std::unique_ptr<TNoDadosVeiculo>> nosVeiculos_;
  std::vector<std::unique_ptr<TCodigoDispositivo>> nosDispositivos_;
};

}  // namespace cliente
