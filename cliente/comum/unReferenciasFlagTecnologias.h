#pragma once
// "Vincular flags de Macros": up to three entry and three exit flags of the technology linked to
// a reference point, in order, and the two "Transferir Controle" switches. The dialog edits no
// table: the reference editor fills it (SetDataSet, SetValorComponente) and reads it back
// (FlagsEntrada, FlagsSaida, the two boxes) after OK. Its save refuses a flag twice within a
// group and asks before closing a gap.
#include <QString>

#include <cstdint>
#include <vector>

#include "cliente/base/unFormSkin.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace tabelas {
class Tabela;
}

namespace cliente {

class TfrmReferenciasFlagTecnologias : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmReferenciasFlagTecnologias(QWidget* dono);

  // Slots 0..2 of each group ("1ª Flag" ..); an empty choice holds no key.
  QComboBox* cbxEntrada[3];
  QComboBox* cbxSaida[3];
  QCheckBox* cbxTransferirControleEntrada;
  QCheckBox* cbxTransferirControleSaida;
  QPushButton* btnSalvar;
  QPushButton* btnCancelar;

  // The flag list: rows with CODIGO and DESCRICAO, shown by DESCRICAO in every list.
  void SetDataSet(tabelas::Tabela& flags);
  // "cbxEntrada01" .. "cbxSaida03": that list's key; unknown names are ignored.
  void SetValorComponente(const QString& nome, int64_t codigo);
  // The keys above 0 in slot order, empty slots skipped.
  std::vector<int64_t> FlagsEntrada() const;
  std::vector<int64_t> FlagsSaida() const;

  // "&Salvar": closes with OK when the checks pass.
  void btnSalvarClick();

protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  static int64_t Chave(const QComboBox* c);
};

}  // namespace cliente
