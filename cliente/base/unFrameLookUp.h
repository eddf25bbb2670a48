#pragma once
// An inline chooser of a record of a list table for a key field of the host's own record: the
// user types the beginning of the description, Enter (or the filter button) drops down the
// matching rows sorted by description, and choosing one writes its key into the host record.
// The text reaches the list's server query only as the value of a prefix condition on the
// description field, never inside the query's text. The host gives the two tables and the three
// field names, and implements actEditar ("Editar Seleção Atual") and actInserir ("Inserir Novo
// Registro").
//
//   bscMotorista->DataSource = &plano_;   bscMotorista->ListSource = &motoristas_;
//   bscMotorista->SetDataField("CODIGOMOTORISTA");
//   bscMotorista->SetKeyField("CODIGO");  bscMotorista->SetListField("DESCRICAO");
//   bscMotorista->Carregar(codigoMotorista, Modo != 2);
//
// Only a value typed since the last choice changes the host's key: choosing a row without having
// typed changes only the text shown, and typing clears the key until a row is chosen.
#include <QFrame>
#include <QString>

#include "plataforma/tabelas/tabela.h"

class QAction;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace cliente {

class TfrmBusca : public QFrame {
  Q_OBJECT

public:
  static constexpr int kAlturaRecolhido = 25;
  static constexpr int kAlturaExpandido = 165;

  explicit TfrmBusca(QWidget* pai = nullptr);
  ~TfrmBusca() override;

  // The host record and the list table (the host owns both).
  tabelas::Tabela* DataSource = nullptr;
  tabelas::Tabela* ListSource = nullptr;

  void SetDataField(const QString& campo) { dataField_ = campo.toStdString(); }
  void SetKeyField(const QString& campo) { keyField_ = campo.toStdString(); }
  void SetListField(const QString& campo) { listField_ = campo.toStdString(); }
  // The current choice: the row of `chave` shown; the frame enabled or not.
  void Carregar(int64_t chave, bool habilitado);
  // The client's style sheet on every part of the frame.
  void SetSkinData(const QString& folhaEstilo);

  // The current key: null while there is no valid choice.
  const tabelas::Valor& Chave() const { return chave_; }
  bool Digitado() const { return digitado_; }
  bool Habilitado() const { return habilitado_; }
  bool Expandido() const { return height() == kAlturaExpandido; }

  QWidget* pnlFiltro;
  QToolButton* btnFiltrar;
  QLineEdit* edtDescricao;
  QToolButton* btnEditar;
  QToolButton* btnInserir;
  QWidget* pnlResposta;
  QListWidget* lbxResultado;
  QAction* actFiltrar;
  QAction* actEditar;
  QAction* actInserir;

  void actFiltrarExecute();

protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  void edtDescricaoChange();
  void edtDescricaoExit();
  void FrameExit();
  void Escolher();
  void Recolher();
  void Expandir();
  // The key into the host's key field, its record put in edit state when it is browsing.
  void EscreverChave(const tabelas::Valor& chave);
  void AoMudarFoco(QWidget* antigo, QWidget* novo);

  std::string dataField_, keyField_, listField_;
  tabelas::Valor chave_;
  bool habilitado_ = true;
  bool digitado_ = false;
};

}  // namespace cliente
