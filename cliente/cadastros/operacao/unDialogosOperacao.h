#pragma once
// The small dialogs of the operation editor: the bands of an operation (TfrmOperacoesFaixa,
// "Customização de Faixas"), the agenda of a sector (TfrmProgramacaoSetor) and the kind of a table
// link (TfrmFiltroTelemetria, "Filtro Telemetria"). None saves anything itself: the bands go with
// the operation's table they are given, the other two answer what was chosen.
#include <QString>
#include <memory>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace cliente {

class ModeloTabela;

class TfrmOperacoesFaixa : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmOperacoesFaixa(QWidget* dono);
  ~TfrmOperacoesFaixa() override;
  // The grid shows the given band table from its first row.
  void ExibirFaixas(tabelas::Tabela& faixas);
  void Mais();
  void Menos();
  void Gravar();

  QTableView* grdFaixas;
  QPushButton *btnMais, *btnMenos, *btnS, *btnC, *btnSalvar;

protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  tabelas::Tabela* faixas_ = nullptr;
  std::unique_ptr<ModeloTabela> modelo_;
};

class TfrmProgramacaoSetor : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmProgramacaoSetor(QWidget* dono);
  int CodigoOperacao = 0;
  int CodigoAgenda = -1;
  int CodigoSelecionado() const;
  QString DescricaoSelecionada() const;
  void Carregar();
  void btnOkClick();

  QComboBox* cbxProgramacaoAgenda;
  QPushButton *btnOk, *btnCancelar;

protected:
  void showEvent(QShowEvent* e) override;

private:
  bool carregado_ = false;
};

class TfrmFiltroTelemetria : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmFiltroTelemetria(QWidget* dono);
  // 0 "Alarme/Telemetria", 1 "Cercas"; 1..4 the telemetry field, -1 for a fence link.
  int TipoVinculacao = -1;
  int CampoTelemetria = -1;
  void btnOkClick();

  QComboBox *cmbTipo, *cmbTipoTelemetria;
  QLabel* lblTipoTelemetria;
  QPushButton *btnOk, *btnCancelar;
};

}  // namespace cliente
