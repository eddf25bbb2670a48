#pragma once
// "Busca Clientes": picks one customer that came from an outside system (an outside key) and has
// no position yet, so that the customer editor places that customer at a map point instead of
// making a new one. The caller sets CODIGOEMPRESA of qryClientes and opens it; after OK it reads
// Selecionado(). "Imprimir" shows the list titled "Clientes não georeferenciados".
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace cliente {

class ModeloTabela;
class TListagem;

struct TClienteSelecionado {
  int64_t Codigo = 0;
  QString Nome;
};

class TfrmClienteBusca : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmClienteBusca(QWidget* dono);
  ~TfrmClienteBusca() override;

  QLineEdit* edtFiltro;
  QPushButton* btnFiltrar;  // "Filtrar Clientes" (also Enter in the filter)
  QPushButton* btnOk;
  QPushButton* btnImprimir;
  QTableView* grdClientes;

  tabelas::Tabela& qryClientes() { return *qryClientes_; }
  // The grid over the open list (the caller opens qryClientes first).
  void Mostrar();
  // A click on the row's mark (the first column shown): it becomes the only selection.
  void Selecionar(int linha);
  // The list keeps the rows whose key equals the text or whose name or address holds it (a
  // literal); without text the filter goes. One row left is selected.
  void FiltrarClientes();
  const std::optional<TClienteSelecionado>& Selecionado() const { return selecionado_; }
  // "OK": with a selection closes with OK, else "Selecione o Cliente".
  void btnOkClick();
  // The printout of the rows shown (nullptr without rows: "Não há dados disponíveis para impressão").
  std::unique_ptr<TListagem> MontarListagem();

private:
  std::unique_ptr<tabelas::Tabela> qryClientes_;
  std::unique_ptr<ModeloTabela> modelo_;
  std::optional<TClienteSelecionado> selecionado_;
};

}  // namespace cliente
