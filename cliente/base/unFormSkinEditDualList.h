#pragma once
// The editor of a record that owns a set of items chosen from a list: the name on top, the
// available items on the right ("Disponíveis", with a text filter), the chosen ones on the left
// ("Selecionados"), and "<" / ">" between them. The subclass binds the name edit to its field,
// gives the two grids their tables and the buttons their handlers, and implements Filtrar.
// The filter edit's arrows walk the available grid and Enter there selects, so items are chosen
// without the mouse: type, Enter, arrows, Enter.
//
//   class TfrmAreaEdita : public TfrmFormSkinEditDualList {
//     TfrmAreaEdita(QWidget* dono, int codigo, QVariantList valores, int modo)
//         : TfrmFormSkinEditDualList(dono, "TfrmAreaEdita", codigo, std::move(valores), modo) {
//       DefinirTabela(&area_); Ligar(edtDescricao, "DESCRICAO");
//       DefinirDisponiveis(&clientes_); DefinirSelecionados(&escolhidos_);
//       connect(btnSelecionar, &QPushButton::clicked, this, [this] { Mover(); });
//     }
//     void Filtrar() override { ... EdtFiltroNome->text() as a bound value ... }
//   };
#include <memory>

#include "cliente/base/unFormSkinEdit.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace cliente {

class ModeloTabela;

class TfrmFormSkinEditDualList : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  TfrmFormSkinEditDualList(QWidget* dono, const QString& nomeClasse);
  TfrmFormSkinEditDualList(QWidget* dono, const QString& nomeClasse, int codigo, QVariantList valores, int modo);
  ~TfrmFormSkinEditDualList() override;

  QWidget* pnlDescricao;
  QLabel* lblDescricao;
  QLineEdit* edtDescricao;
  QGroupBox* grbDisponiveis;
  QTableView* grdDisponiveis;
  QWidget* pnlFiltro;
  QLabel* lblFiltro;
  QLineEdit* EdtFiltroNome;
  QPushButton* btnFiltrarDisponiveis;
  QGroupBox* grbSelecionados;
  QTableView* grdSelecionados;
  QPushButton* btnSelecionar;
  QPushButton* btnRemover;
  QPushButton* btnCustomizar;

  // The grids' tables (dsDisponiveis, dsSelecionados); null leaves a grid empty.
  void DefinirDisponiveis(tabelas::Tabela* tabela);
  void DefinirSelecionados(tabelas::Tabela* tabela);
  tabelas::Tabela* dsDisponiveis() const { return disponiveis_; }
  tabelas::Tabela* dsSelecionados() const { return selecionados_; }
  ModeloTabela* ModeloDisponiveis() const { return modeloDisponiveis_.get(); }
  ModeloTabela* ModeloSelecionados() const { return modeloSelecionados_.get(); }

  // Fills or narrows the available list by the filter edit's text (Enter there, "Filtrar").
  virtual void Filtrar() = 0;
  // With either list's table closed the screen is made again from its class by the main frame.
  void AtualizarTela() override;

protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  void MontarListas();
  void LigarGrade(QTableView* grade, tabelas::Tabela* tabela, tabelas::Tabela*& destino,
                  std::unique_ptr<ModeloTabela>& modelo);
  // The available grid's current row one up or down, kept inside the rows.
  void MoverDisponivel(int passo);

  tabelas::Tabela* disponiveis_ = nullptr;
  tabelas::Tabela* selecionados_ = nullptr;
  std::unique_ptr<ModeloTabela> modeloDisponiveis_;
  std::unique_ptr<ModeloTabela> modeloSelecionados_;
};

}  // namespace cliente
