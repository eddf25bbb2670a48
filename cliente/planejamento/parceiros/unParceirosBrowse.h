#pragma once
// The partners of one person type: legal persons ("J", identified by CNPJ) or natural persons
// ("F", by CPF), one tab per partner type of the session's company. The main window opens the
// list through TfrmPessoaJuridicaBrowse (menu code 19) or TfrmPessoaFisicaBrowse (code 20) and
// then calls AbrirPorTipoPessoa; new, edit and view open TfrmParceirosEdita with the key values
// [person type, current partner type].
#include <QString>

#include <memory>

#include "cliente/base/unFormSkinBrowse.h"

class QTabBar;

namespace cliente {

class TfrmParceirosBrowse : public TfrmFormSkinBrowse {
  Q_OBJECT

public:
  explicit TfrmParceirosBrowse(QWidget* dono, const QString& nomeClasse = "TfrmParceirosBrowse");
  ~TfrmParceirosBrowse() override;

  // The list for that person type: its partners, one tab per partner type, the document column.
  void AbrirPorTipoPessoa(const QString& tipoPessoa);
  // The current tab's partner type (-1 without tabs); also the session's current partner type.
  int TipoParceiroAtual();
  const QString& TipoPessoa() const { return tipoPessoa_; }
  // "CPF" for natural persons, "CNPJ" otherwise.
  QString TituloDocumento() const;

  QTabBar* tcParceiros;
  tabelas::Tabela& qryTipoParceiros() { return *qryTipoParceiros_; }

  void tcParceirosChange();

private:
  void AbrirEdicaoParceiro(int modo);
  void AjustarDocumento();

  std::unique_ptr<tabelas::Tabela> qryTipoParceiros_;
  QString tipoPessoa_;
};

class TfrmPessoaJuridicaBrowse : public TfrmParceirosBrowse {
  Q_OBJECT

public:
  explicit TfrmPessoaJuridicaBrowse(QWidget* dono);
};

class TfrmPessoaFisicaBrowse : public TfrmParceirosBrowse {
  Q_OBJECT

public:
  explicit TfrmPessoaFisicaBrowse(QWidget* dono);
};

// The session's current partner type, as the lists and the travel-plan editor leave it (-1 none).
int& TipoParceiroSessao();
// Whether the session's company has live partner types of that person type (the main window's
// guard before the lists open).
bool ExistemTiposParceiros(const QString& tipoPessoa);
// The main window's hook after a partner list opened.
void AbrirParceirosPorTipoPessoa(TfrmFormSkin* lista, const QString& tipoPessoa);

// Makes the partner screens known to the main window's factory by class name.
void RegistrarParceiros();
void RemoverParceiros();

}  // namespace cliente
