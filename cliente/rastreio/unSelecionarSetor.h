#pragma once
// TfrmSelecionarSetor ("Selecionar Setor"): the dispatcher picks the right sector for a refused
// opening: a sector type, one of its sectors and the additional information (the sector's key
// to start with). "Aceitar" hands the choice to the screen that opened the dialog through
// IDestinoSelecaoSetor (the fleet release panel moves its nonconformity, the opening
// nonconformities report moves its row) and closes.
#include <cstdint>
#include <string>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace cliente {

class TdmPrincipal;

// Who takes the chosen sector.
class IDestinoSelecaoSetor {
public:
  virtual ~IDestinoSelecaoSetor() = default;
  virtual void SetorSelecionado(int32_t CodigoSetor, const std::string& InformacaoAdicional) = 0;
};

// A sector entry of the combo: its code and its key ("0" when it has none).
struct TOperacao {
  int32_t Codigo = 0;
  std::string ChaveEstrangeira;
};

class TfrmSelecionarSetor : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmSelecionarSetor(QWidget* dono, TdmPrincipal& dm, IDestinoSelecaoSetor& destino);

  QComboBox *cbxTiposSetor, *cbxSetores;
  QLineEdit* edtInfAdicional;
  QPushButton *btnAceitar, *btnCancelar;

  void cbxTiposSetorChange();
  void cbxSetoresChange();
  void btnAceitarClick();
  // The holder of the chosen sector entry; nullptr for "Selecione" or none.
  const TOperacao* SetorEscolhido() const;

private:
  TdmPrincipal& dm_;
  IDestinoSelecaoSetor& destino_;
  tabelas::Tabela qryTiposSetores, qrySetores;
  std::vector<TOperacao> operacoes_;  // the holders, in the combo's order after "Selecione"
};

}  // namespace cliente
