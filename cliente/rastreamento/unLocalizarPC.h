#pragma once
// TfrmLocalizarPostoControle ("Localizar Cliente ou Referência"): a stay-on-top list of the
// operation's customers and references with a text filter; the row chosen goes back to the
// owner, which centres its map on it. Closing only hides it; the owner keeps and frees it.
#include <memory>

#include "cliente/base/unFormSkin.h"
#include "contrato/ServidorDataBase_Intf.h"

class QLineEdit;
class QPushButton;
class QTableView;
namespace tabelas {
class Tabela;
}

namespace cliente {

class ModeloTabela;

// What the dialog asks of its owner.
class IDonoLocalizarCliRef {
public:
  virtual ~IDonoLocalizarCliRef() = default;
  virtual void LocalizarCliente(const ServidorDataBase_Intf::TCliRef& c) = 0;
  virtual void LocalizarReferencia(const ServidorDataBase_Intf::TCliRef& r) = 0;
};

class TfrmLocalizarPostoControle : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmLocalizarPostoControle(QWidget* dono, IDonoLocalizarCliRef& owner);
  ~TfrmLocalizarPostoControle() override;

  // Codigo, CodigoTipo, Categoria, Descricao, Longitude, Latitude, Raio, Tipo ("C"/"R"), Fk; a
  // row is (Codigo, Tipo).
  std::unique_ptr<tabelas::Tabela> cdClientesReferencias;
  QLineEdit* edpesquisa;
  QTableView* sbresult;
  QPushButton *btnCancelar, *btnSalvar;

  // A row for the item unless one of the same code and kind is there.
  void AdicionarCliRef(const ServidorDataBase_Intf::TCliRef& Item, const QString& Tipo);
  // The row's description and identifier again.
  void AlterarCliRef(const ServidorDataBase_Intf::TCliRef& Item, const QString& Tipo);
  // The current row to the owner.
  void Localizar();
  // The rows whose description, kind or identifier hold the text, case ignored.
  void Filtrar(const QString& texto);

protected:
  bool eventFilter(QObject* objeto, QEvent* e) override;

private:
  IDonoLocalizarCliRef& owner_;
  std::unique_ptr<ModeloTabela> modelo_;
};

}  // namespace cliente
