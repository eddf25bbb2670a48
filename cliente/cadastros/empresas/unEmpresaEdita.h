#pragma once
// One company ("Edição < Empresas >"): identity, address, type, country, map, alarm-level
// colours, logo, the sector-tracking compression levels and the mail server with its test. The
// save checks name, corporate name and nickname across the undeleted companies, the CNPJ and the
// country, then writes the record, gives the company its administrator permissions and tells the
// processing server to reload its mail settings. The login's own values follow only when the
// edited company is the user's own, and only once the save went through.
#include <QString>

#include <functional>
#include <memory>

#include "cliente/base/unFormSkinEdit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace cliente {

class TfrmEmpresaEdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  TfrmEmpresaEdita(QWidget* dono, int codigo, QVariantList valores, int modo);
  ~TfrmEmpresaEdita() override;

  void CarregarDados() override;
  void actGravarExecute() override;
  // The compression spins stay non-decreasing from level 1 to 4 (n is 1..4).
  void spinNivelChange(int n);
  // The logo from a file: false with the Part's message for a wrong extension or a file above
  // 102400 bytes.
  bool CarregarLogotipo(const QString& arquivo);
  void btnExcluirLogoClick();
  void btnTestarConexaoClick();

  // The company's lists: technologies ("<" releases the chosen available one, ">" takes the
  // released one back), authorised companies, contracted devices.
  void AtualizarBotoesTecnologias();
  void MoverTecnologia(bool liberar);
  void actLiberarExecute();
  void actRemoverExecute() { MoverTecnologia(false); }
  void MoverEmpresa(bool autorizar);
  // "<" of the authorised companies: a new company is first checked as the save checks it and
  // applied, so that the rows can refer to it.
  void btnInserirClick();
  void btnRemoverClick() { MoverEmpresa(false); }
  void btnCadastrarClick();
  // The table aliases: "<" names the chosen table through the description dialog, ">" drops
  // the chosen alias.
  void btnAdicionarAliasClick();
  void btnRemoverAliasClick();

  tabelas::Tabela& qryEmpresas() { return *qryEmpresas_; }
  tabelas::Tabela& qryTecnologiasDisponiveis() { return *tecDisponiveis_; }
  tabelas::Tabela& qryTecnologiasLiberadas() { return *tecLiberadas_; }
  tabelas::Tabela& qryEmpresasTecnologias() { return *empresasTecnologias_; }
  tabelas::Tabela& qryEmpresasAutorizadas() { return *autorizadas_; }
  tabelas::Tabela& qryEmpresasDisponiveis() { return *disponiveis_; }
  tabelas::Tabela& qryDispositivosLiberados() { return *dispLiberados_; }
  tabelas::Tabela& qryDispositivosContratados() { return *contratados_; }
  tabelas::Tabela& qryDispositivosUtilizados() { return *utilizados_; }
  tabelas::Tabela& qryTabelas() { return *tabelas_; }
  tabelas::Tabela& qryAlias() { return *alias_; }
  tabelas::Tabela& qryPais() { return *qryPais_; }

  QTabWidget* pgcEmpresa;
  QLineEdit *edtNome, *edtRazaoSocial, *edtCNPJ, *edtRua, *edtNumero, *edtBairro, *edtCEP, *edtCidade, *edtComplemento,
      *edtUF, *edtApelido, *edtChaveGoogle, *edtServidorEmail, *edtPortaEmail, *edtUsuarioEmail, *edtSenhaEmail,
      *edtEmail, *edtEmailTeste;
  QComboBox *cmbTipo, *cmbPais, *cmbMapaInicial;
  QCheckBox *chkGoogle, *chkVisivel, *chkAutenticacao, *chkSSL;
  QSpinBox* spinNivel[4];
  QLabel* imgLogo;
  QPushButton *btnExcluirLogo, *btnTestarConexao, *btnLiberar, *btnRemover, *btnLiberarDispositivos, *btnLiberarFlags,
      *btnInserirEmpresa, *btnRemoverEmpresa, *btnCadastrar, *btnAdicionarAlias, *btnRemoverAlias;
  QComboBox* cbTipoDispositivo;
  QSpinBox* spinQuantidade;
  // The certificate authorities the mail test trusts (empty: the system's); tests set theirs.
  std::string ArquivoCA;

protected:
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  bool Validar();
  void MostrarLogotipo(const QByteArray& bytes);
  void AbrirListas();
  void AplicarListas();
  void AtualizarBotaoCadastrar();
  std::unique_ptr<tabelas::Tabela> qryEmpresas_, qryPais_, tecDisponiveis_, tecLiberadas_, empresasTecnologias_,
      autorizadas_, disponiveis_, dispLiberados_, contratados_, utilizados_, tabelas_, alias_;
  bool contratosAlterados_ = false;
  bool ajustando_ = false;
};

void RegistrarEmpresaEdita();

}  // namespace cliente
