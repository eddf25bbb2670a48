#pragma once
// The device batch editor ("Cadastro de Dispositivos") over "Lotes.Edita" with its devices
// ("Lotes.Dispositivos"): description, technology and device type (fixed once the batch has
// devices), device rows added by quantity and given serials in the grid (a serial another
// device of the system holds is refused with that device's company), status and unit, device
// delete (an installed device comes off its vehicle and its control groups at once) and the swap
// of two serials. The save stores the batch first and only then renews the configuration version
// of the vehicles whose device serial changed and sends them the CG list, so a failed store sends
// nothing.
#include <memory>

#include "cliente/base/unFormSkinEdit.h"
#include "cliente/cadastros/grupos/uEnvioAlteracoesCG.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace cliente {

class ModeloTabela;

// How many device rows to add: only whole numbers are typed.
class TfrmInformeQuantidade : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmInformeQuantidade(QWidget* dono);
  QLineEdit* edtQuantidade;
  QPushButton *btnOk, *btnCancelar;
  void SetQuantidade(int n);
  // 0 when the text is not a whole number.
  int LerQuantidade() const;
};

class TfrmLotesEdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmLotesEdita(QWidget* dono);
  ~TfrmLotesEdita() override;

  QLineEdit *edtDescricao, *edtPesquisa;
  QLabel* lblCadastro;
  QComboBox *cbxTecnologia, *cbxTipo, *cbxStatus, *cbxUnidade;
  QTableView* grdDispositivos;
  QPushButton *btnInserir, *btnApagar, *btnTrocar, *btnFiltrar;
  bool Gravando = false, Trocando = false;
  TEnvioCG Envio = TEnvioCG::DoModulo();

  tabelas::Tabela& qryLote() { return *qryLote_; }
  tabelas::Tabela& qryDispositivos() { return *qryDispositivos_; }

  void FormShow();
  void AtualizarControles();
  void btnInserirClick();
  void btnApagarClick();
  void btnTrocarClick();
  void Pesquisar();
  // The serial check of a device row: false (with its message) when another device holds it.
  bool SerieLivre(const std::string& serie, long long codigo);
  void actGravarExecute() override;
  // After the store: the vehicles whose device serial changed get a new configuration version.
  void EnviarAlteracoesCG(const std::vector<TAlteracaoSerie>& series);

  // Delete on the grid's status or unit column, or in their choice: the current device's status
  // or unit cleared.
  void LimparEscolha(bool status);

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  void Montar();
  int CodigoTecnologia() const;
  int CodigoTipo() const;
  void PreencherTipos();

  std::unique_ptr<tabelas::Tabela> qryLote_, qryDispositivos_, qryTecnologias_, qryTipos_, qryUnidades_;
  std::unique_ptr<ModeloTabela> modelo_;
  bool mostrado_ = false;
  bool apagar_ = false;  // the user type's delete right of the profile item
};

}  // namespace cliente
