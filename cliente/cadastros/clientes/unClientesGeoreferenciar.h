#pragma once
// "Georeferenciamento de Clientes/ Referencias": the company's customers or references without a
// western longitude, copied into a local table, geocoded one by one through the application
// server's map service (BuscarGeocode); a single candidate's position is written, rounded, into
// the remote row. A failure of the map service (the vendor's " Error " or the server's "E:…")
// stops the run with "Falha na comunicação com o servidor MapLink". Opened from the customer list
// behind the lock [Seguranca] SenhaGeoreferenciamento (AbrirGeoreferenciamento).
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;

namespace cliente {

class ModeloTabela;

class TfrmClientesGeoreferenciar : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmClientesGeoreferenciar(QWidget* dono);
  ~TfrmClientesGeoreferenciar() override;

  QComboBox* cbxSelecao;  // "CLIENTES", "REFERENCIAS"
  QTableView* grdDados;
  QProgressBar* pbProgresso;
  QLabel* lblStatus;
  QPushButton* btnGeoreferenciar;

  void CarregarDados();
  // "&Georeferenciar": loads again, then geocodes; false when the map service failed.
  bool Georeferenciar();

  tabelas::Tabela& Local() { return *local_; }

protected:
  void showEvent(QShowEvent* e) override;

private:
  bool Clientes() const;
  tabelas::Tabela& Remota();

  std::unique_ptr<tabelas::Tabela> qryClientes_, qryReferencias_, local_;
  std::unique_ptr<ModeloTabela> modelo_;
  bool mostrado_ = false;
};

// The lock, then the window: a cancelled dialog or another password answers "Acesso Negado!".
// `pedirSenha` is the lock's password dialog; the stored hash is the client's setting.
bool AbrirGeoreferenciamento(QWidget* dono, const std::function<std::optional<QString>()>& pedirSenha);

}  // namespace cliente
