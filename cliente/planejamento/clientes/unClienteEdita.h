#pragma once
// The customer editor ("Edição de Clientes", "Clientes.Edita"): name, address, document (CPF or
// CNPJ by the person kind), type, radius, position and routing point, outside key and operator
// instructions of one customer of the session's company. Opened by the customer list and, to
// create a customer at a map point, by the screens that call MapaInserirCliente through the
// factory (they read CODIGO, LATITUDE, LONGITUDE, RAIO, DESCRICAO and the radius list after OK).
//
// View mode writes nothing: the postal code of eight plain digits is only shown with its dots.
// A failure of the outside-key duplicate check stops the save with its message. A customer
// created at a map point keeps the radius chosen in the list.
#include <QVariantList>

#include <memory>

#include "cliente/base/unFormSkinEdit.h"
#include "cliente/comum/uEditorCliRef.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QLabel;

namespace cliente {
class IMapaCliRef;
}

namespace cliente {

class TfrmClientesEdita : public TfrmFormSkinEdit, public IEditorCliRef {
  Q_OBJECT

public:
  explicit TfrmClientesEdita(QWidget* dono);
  // Key values (optional): longitude and latitude of a new customer in degrees, an operation
  // whose types the type list shows.
  TfrmClientesEdita(QWidget* dono, int codigo, QVariantList valores, int modo);
  ~TfrmClientesEdita() override;

  QLineEdit *edtDescricao, *edtEndereco, *edtNumero, *edtComplemento, *edtBairro, *edtCidade, *edtUF, *edtCEP;
  QLineEdit *edtContato, *edtContatoFone, *edtCNPJ, *EdtChaveEstrangeira;
  QLabel* lblCNPJ;
  QPlainTextEdit* mmObservacao;
  QComboBox *cmbTipoClientes, *cbxRaio;
  QCheckBox* ckCustomizada;
  QRadioButton *rbFisica, *rbJuridica;
  QPushButton *btnLocalizarMapa, *btnSelecionarArea, *btnPesquisar, *btnLimpar;

  tabelas::Tabela& qryClientes() { return *qryClientes_; }
  tabelas::Tabela& qryClientesTipos() { return *tipos_; }

  void CarregarDados() override;
  // ---- IEditorCliRef
  bool EhCliente() const override { return true; }
  tabelas::Tabela& RegistroCliRef() override { return *qryClientes_; }
  void PrepararNoPonto() override { CarregarTiposCliente(); }
  void OferecerPesquisa() override;
  Q_INVOKABLE void CarregarTiposCliente();
  // A new customer at the point: the address the map service gives for it, radius 50.
  Q_INVOKABLE void MapaInserirCliente(double latitude, double longitude);
  static QString ConverterNuloParaString(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
  bool ValidarCPF(const QString& texto) const;
  bool ValidarCNPJ(const QString& texto) const;
  bool ValidaChaveEstrangeiraDuplicada();
  void TipoClienteAlterado();
  std::unique_ptr<ServidorDataBase_Intf::TCliRef> PreencherCliRef() const;
  void AtualizarClientesOperacoes(const ServidorDataBase_Intf::TCliRef& cliente);
  void FormShow();
  void actGravarExecute() override;

  // "Selecionar Área": the area dialog over the customer's area rows, sent after the save.
  void SelecionarArea();
  // "Pesquisar": an existing customer without a position chosen in the search takes the
  // record's position, so saving places it instead of creating a new customer.
  void Pesquisar();
  tabelas::Tabela& qryAreaClientes() { return *qryArea_; }
  // "Mapa": the placement map on the customer; AplicarMapa takes its answer (OK: the position and
  // routing point; Cancel after an imported location: the imported values stay, nulls made
  // empty texts).
  void LocalizarMapa();
  void PrepararMapa(IMapaCliRef& mapa) const;
  void AplicarMapa(const IMapaCliRef& mapa, int resultado);

  int CodigoSetor() const { return codigoSetor_; }
  int CodigoMacroSetor() const { return codigoMacroSetor_; }

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Montar();
  void AbrirCliente();
  void AbrirTipos();
  void MostrarTipos();
  void PessoaAlterada(bool juridica);
  void MostrarCEP();

  void AbrirArea();

  std::unique_ptr<tabelas::Tabela> qryClientes_, tipos_, qryArea_;
  bool mapaInserir_ = false, mostrado_ = false, exibindo_ = false;
  double latitudeMapa_ = 0, longitudeMapa_ = 0;
  int codigoSetor_ = 0, codigoMacroSetor_ = 0;
};

// The editor in the screen factory under "TfrmClientesEdita", and as the customer editor other
// families open (comum/uEditorCliRef.h).
void RegistrarClientesEdita();

}  // namespace cliente
