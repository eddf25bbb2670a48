#pragma once
// "Importação de Clientes" (menu 7): the customers of a fixed-column text file (Windows-1252)
// into the company's customers, by their outside key, renaming the company's stored location of
// the same key. A line that cannot be taken is logged with its number and reason and counted;
// the run then ends with that count instead of the success text. The screen yields to the
// window's messages at most every 3000 ms.
#include <QString>

#include <memory>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace cliente {

class TfrmImportaClientesEdit : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmImportaClientesEdit(QWidget* dono);
  ~TfrmImportaClientesEdit() override;

  QLineEdit* edtCaminho;
  QPushButton* btnProcurar;
  QPushButton* btnImportar;
  QProgressBar* pbProgresso;
  QLabel* lblStatus;

  // "&Importar": false when nothing was imported (a message said why).
  bool Importar();
  // The lines the last run refused.
  int LinhasRecusadas() const { return recusadas_; }

  tabelas::Tabela& qryClientes() { return *qryClientes_; }
  tabelas::Tabela& qryLocalizacao() { return *qryLocalizacao_; }

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  void Status(const QString& texto);

  std::unique_ptr<tabelas::Tabela> qryClientes_, qryLocalizacao_;
  int recusadas_ = 0;
};

void RegistrarClientes();
void RemoverClientes();

}  // namespace cliente
