#pragma once
// The lists of customer types (menu 5), reference types (150), partner types (21) and stored
// locations (22): the base list with its editor; the three type lists refuse to delete a type
// that customers, references or partners still use.
#include <QStyledItemDelegate>
#include "cliente/base/unFormSkinBrowse.h"

namespace cliente {

class TfrmClientesTiposBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmClientesTiposBrowse(QWidget* dono);
};

class TfrmTiposReferenciaBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmTiposReferenciaBrowse(QWidget* dono);
};

// "J" and "F" of a partner type's person kind, in words.
class TDelegadoTipoPessoa : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QString displayText(const QVariant& valor, const QLocale& local) const override;
};

class TfrmTiposParceirosBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmTiposParceirosBrowse(QWidget* dono);
};

class TfrmLocalizacaoBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmLocalizacaoBrowse(QWidget* dono);
};

}  // namespace cliente
