#pragma once
// The operator settings of one alarm event ("Informar Observação"): the user type that handles
// the alarm, the operator's instructions, the level and its colours, balloons, the sound and where
// it is kept, the screens that notify the operator and automatic treatment; and the minimum user
// type of a device command ("Informe o Tipo de Usuário"). Both hand their values back through
// their controls and fields; neither calls a service.
#include <QByteArray>
#include <QColor>
#include <QString>

#include <memory>

#include "cliente/base/unFormSkin.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace cliente {

namespace som {
class TReprodutorSom;
}

// "clRed", "clNavy", ... or "$00BBGGRR" as the toolkit's colour texts, and back (an unknown text
// is red).
QColor CorDeTexto(const QString& texto);
// The alarm dialogs' "Salvar" and "Cancelar" at the right of their row.
QHBoxLayout* BotoesSalvarCancelar(QWidget* dono, QPushButton*& salvar, QPushButton*& cancelar);
QString TextoDeCor(const QColor& cor);

class TfrmInformarObservacao : public TfrmFormSkin {
  Q_OBJECT

public:
  // The largest sound kept in the database.
  static constexpr qint64 kTamanhoMaximoSom = 30720;

  explicit TfrmInformarObservacao(QWidget* dono);
  ~TfrmInformarObservacao() override;

  QComboBox* cbxCodigoTipoUsuario;
  QGroupBox* grbInformacao;
  QPlainTextEdit* mmObservacao;
  QComboBox* cmbNivel;
  QLabel* pnlBola;
  QPushButton* btnCorPadrado;
  QCheckBox *ckBaloes, *ckBeep;
  QLabel *lblSom, *lblSomPadrao, *LblDestino;
  QPushButton *btnTocaSom, *btnProcuraSom, *btnExcluirSom;
  QRadioButton *chkSomLocal, *chkSomDB;
  QGroupBox* gb1;
  QCheckBox *chkGeral, *chkSetores, *chkAlarmes, *chkPrevisao;
  QCheckBox* chkTratamentoAutomatico;
  QPushButton *btnSalvar, *btnCancelar;

  QColor CorHistorico = Qt::red;
  QColor CorNivel = Qt::red;
  QByteArray Som;      // the sound kept in the database
  QString ArquivoSom;  // the sound kept on the workstation
  int AlarmesPendentes = 0;

  void SetTitulo(const QString& texto);
  // 10, 20, 30 for the level items, 0 for none; and the reverse.
  int GetNivel() const;
  void SetNivel(int nivel);
  // The user types the lookup lists (CODIGO, DESCRICAO) and the chosen code (0: none).
  void DefinirTiposUsuarios(tabelas::Tabela& tipos);
  int CodigoTipoUsuario() const;
  void DefinirCodigoTipoUsuario(int codigo);
  // The level colours of the logged user (texts as the toolkit writes them).
  QString CorNivelBaixo = "clAqua", CorNivelMedio = "clYellow", CorNivelAlto = "clRed";

  void FormShow();
  void cbxCodigoTipoUsuarioChange();
  void cmbNivelChange();
  void btnTocaSomClick();
  void btnProcuraSomClick();
  // The file chosen by the picker: kept when it is a ".wav" (and, for the database, at most
  // 30,720 bytes); false after the message otherwise.
  bool EscolherArquivoSom(const QString& caminho);
  void btnExcluirSomClick();
  void chkSomDBClick();
  void ckBeepClick();
  void btnSalvarClick();
  void DesenharBola();
  som::TReprodutorSom& Reprodutor();

private:
  int tipoAbertura_ = 0;
  std::unique_ptr<som::TReprodutorSom> reprodutor_;
};

class TfrmInformarTipoUsuario : public TfrmFormSkin {
  Q_OBJECT

public:
  explicit TfrmInformarTipoUsuario(QWidget* dono);
  QComboBox* cbxTipoUsuario;
  QLabel* lblDescricao;
  QLineEdit* EdtDescricao;
  QPushButton *btnSalvar, *btnCancelar;
  void DefinirTiposUsuarios(tabelas::Tabela& tipos);
  int CodigoTipoUsuario() const;
  void DefinirCodigoTipoUsuario(int codigo);
  void cbxTipoUsuarioChange();
};

}  // namespace cliente
