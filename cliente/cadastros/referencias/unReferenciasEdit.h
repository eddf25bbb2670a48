#pragma once
// The reference editor ("Edição de Referências", "Referencias.Edita"): a named place of the
// session's company with its position and radius, routing point, address, contact, type with
// its colours, outside key, RFID card, area, macro flags and, for a collaborator's type, a
// password that is never read back (an empty edit keeps the stored one).
//
// Three ways of creation: from the reference list (code, key values, mode; the load queued);
// for an operation at a position (code 0 or a reference, key values longitude, latitude and
// operation, then NovaReferencia); at a map point without an operation (the plain constructor,
// then MapaInserirReferencia). After OK the callers read Codigo, edtDescricao, cbxRaio, the type
// list's key (CodigoTipo), EdtChaveEstrangeira and the record table.
#include <QColor>
#include <QVariantList>

#include <memory>
#include <vector>

#include "cliente/base/unFormSkinEdit.h"
#include "cliente/comum/uEditorCliRef.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace cliente {

class TfrmAguarde;
class IMapaCliRef;

class TfrmReferenciasEdit : public TfrmFormSkinEdit, public IEditorCliRef {
  Q_OBJECT

public:
  explicit TfrmReferenciasEdit(QWidget* dono);
  TfrmReferenciasEdit(QWidget* dono, int codigo, QVariantList valores, int modo);
  ~TfrmReferenciasEdit() override;

  QLineEdit *edtDescricao, *edtEndereco, *edtNumero, *edtComplemento, *edtBairro, *edtCidade, *edtUF, *edtCEP;
  QLineEdit *edtContato, *edtContatoFone, *EdtChaveEstrangeira, *edtRFID, *edtSenha;
  QLabel *lblSenha, *lblLongitude, *lblLatitude, *lblCor, *shpCor;
  QPlainTextEdit* mmObservacao;
  QComboBox *cmbTipoReferencias, *cbxRaio;
  QCheckBox *ckPontoParada, *ckCheckPoint, *ckNotificacao, *ckCustomizada, *ckNavegador;
  QPushButton *btnLocalizarMapa, *btnSelecionarArea, *btnLimpar, *btnFlagsMacro;

  tabelas::Tabela& qryReferencias() { return *qryReferencias_; }
  tabelas::Tabela& qryFlags() { return *qryFlags_; }
  tabelas::Tabela& qryArea() { return *qryArea_; }

  void CarregarDados() override;
  // ---- IEditorCliRef
  bool EhCliente() const override { return false; }
  tabelas::Tabela& RegistroCliRef() override { return *qryReferencias_; }
  void PrepararNoPonto() override { NovaReferencia(); }
  // For an operation at a position (key values longitude, latitude, operation).
  Q_INVOKABLE void NovaReferencia();
  // A new reference at the point with the address the map service gives for it.
  Q_INVOKABLE void MapaInserirReferencia(double latitude, double longitude);
  bool TipoExigeSenha(long long tipo) const;
  void TipoReferenciaAlterado();
  // The group's rows ("E" entry, "S" exit) become the flags in order: rows left are
  // overwritten keeping their position, missing ones appended, extra ones deleted.
  void GravarFlagsTecnologia(const QString& tipo, const std::vector<int64_t>& flags);
  std::unique_ptr<ServidorDataBase_Intf::TCliRef> PreencherCliRef() const;
  void AtualizarReferenciaOperacoes(const ServidorDataBase_Intf::TCliRef& referencia);
  // The outside-key check on leaving the key or the RFID edit: false when another reference of
  // the company holds it.
  bool VerificarChaveEstrangeira();
  void FormShow();
  void actGravarExecute() override;
  // "Selecionar Área" and "Flags Macro" (modal dialogs).
  void SelecionarArea();
  void FlagsMacro();
  // "Mapa": the placement map on the reference; AplicarMapa takes its answer (OK: the position
  // and routing point; Cancel after an imported location: the record's values from before the
  // map opened come back).
  void LocalizarMapa();
  void PrepararMapa(IMapaCliRef& mapa);
  void AplicarMapa(const IMapaCliRef& mapa, int resultado);

  long long CodigoTipo() const;
  int CodigoOperacao() const { return codigoOperacao_; }
  int CodigoSetor() const { return codigoSetor_; }
  int CodigoMacroSetor() const { return codigoMacroSetor_; }
  bool InseridaPeloMapa() const { return inseridaPeloMapa_; }
  // The colour preview: the marker and the label.
  QColor CorPonto() const { return corPonto_; }
  QColor CorFonte() const { return corFonte_; }

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Montar();
  void AbrirReferencia();
  void AbrirTipos();
  void MostrarTipos();
  void MostrarValores();
  void MostrarCores();
  void MostrarSenha();
  bool TemLinha() const;

  std::unique_ptr<tabelas::Tabela> qryReferencias_, qryProgramacao_, qryFlags_, tiposTodos_, tiposOperacao_, qryArea_,
      qryFlagsLista_;
  tabelas::Tabela* tipos_ = nullptr;
  TfrmAguarde* aguarde_ = nullptr;
  int codigoOperacao_ = 0, codigoSetor_ = 0, codigoMacroSetor_ = 0;
  bool inseridaPeloMapa_ = false, mostrado_ = false, exibindo_ = false;
  double latitudeMapa_ = 0, longitudeMapa_ = 0;
  std::unique_ptr<ServidorDataBase_Intf::TEndereco> enderecoMapa_;
  QColor corPonto_, corFonte_;
  // What the map's imported location may overwrite, as it was when the map opened.
  std::vector<std::pair<const char*, tabelas::Valor>> antesDoMapa_;
};

// The editor in the screen factory under "TfrmReferenciasEdit", and as the reference editor other
// families open (comum/uEditorCliRef.h).
void RegistrarReferenciasEdit();

}  // namespace cliente
