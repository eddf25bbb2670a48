#pragma once
// The company's device batches ("Lotes", menu "Lotes de Equipamentos", code 23) over
// "Lotes.Browse", behind the devices-registry lock ("Acesso ao Cadastro de Dispositivos",
// [Seguranca] SenhaCadastroDispositivos, a salted hash; an empty setting opens nothing), and on a
// second page the company's tracking units with or without a vehicle, with a search that adds
// its condition to the previous ones. Deleting a batch whose devices are installed asks again and
// takes them off their vehicles first.
#include <functional>
#include <memory>
#include <optional>

#include "cliente/base/unFormSkinBrowse.h"

class QComboBox;

namespace cliente {

class TfrmLotesBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmLotesBrowse(QWidget* dono);
  ~TfrmLotesBrowse() override;

  QWidget* tsConectados;
  QComboBox* cbxAssociados;
  QTableView* grdConectados;
  tabelas::Tabela& qryConectados() { return *qryConectados_; }

  // The lock: true when the typed password opens it; Cancel answers false, a wrong password shows
  // "Acesso Negado!".
  bool VerificarAcesso();
  // Asks the password; tests answer it.
  std::function<std::optional<QString>()> PedirSenha;
  void AbrirConectados();
  // The devices page's choice: without a vehicle, or only with one.
  void AplicarEscolha();
  // Adds the search text's condition to the page's narrowing.
  void PesquisarConectados(const QString& texto);

protected:
  void showEvent(QShowEvent* e) override;

private:
  void EsconderNumeroLote();

  std::unique_ptr<tabelas::Tabela> qryConectados_;
  std::unique_ptr<ModeloTabela> modeloConectados_;
  std::string filtroConectados_;
  bool mostrada_ = false;
};

void RegistrarLotes();
void RemoverLotes();

}  // namespace cliente
