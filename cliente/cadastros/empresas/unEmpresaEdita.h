#pragma once
// One company ("Edição < Empresas >"): identity, address, type, country, map, alarm-level
// colours, logo, the address search's default city, the sector-tracking compression levels, the
// mail server with its test, the general tracking screen's sensor texts, and the bus module's and
// Datasul's settings. The
// save checks name, corporate name and nickname across the undeleted companies, the CNPJ and the
// country, then writes the record, gives the company its administrator permissions and tells the
// processing server to reload its mail settings. The login's own values follow only when the
// edited company is the user's own, and only once the save went through.
#include <QString>

#include <QColor>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cliente/base/unFormSkinEdit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace cliente {

class ModeloTabela;

// "Liberação de Dispositivos": a released technology's device types, those released to the company
// in bold navy; the popup releases ("Ativar") or withdraws ("Desativar") the chosen type in the
// company's table, which the company's save stores.
class TfrmEmpresasDispositivos : public TfrmFormSkin {
  Q_OBJECT

public:
  // A device type of the technology: released while the company's table has its row.
  struct TTipoDispositivo {
    int Codigo = 0;
    tabelas::Tabela* Tabela = nullptr;
    bool Ativo = false;
    int CodigoEmpresa = 0;  // 0 for a company not stored yet: its save stamps the rows
    void Ativar();
    void Desativar();
  };

  explicit TfrmEmpresasDispositivos(QWidget* dono);

  QTreeWidgetItem* AdicionarTecnologia(const QString& descricao);
  void AdicionarTipo(QTreeWidgetItem* raiz, const QString& descricao, const TTipoDispositivo& tipo);
  // The device type of a node (nullptr for the technology's).
  TTipoDispositivo* Tipo(QTreeWidgetItem* no);
  // Whether the popup opens on the current node, with the one item it offers.
  bool mnDispositivosPopup();
  void mniAtivarClick();
  void mniDesativarClick();

  QTreeWidget* trvDispositivos;
  QMenu* mnDispositivos;
  QAction *mniAtivar, *mniDesativar;
  QPushButton* btnOk;

private:
  void Desenhar(QTreeWidgetItem* no);
  std::vector<std::unique_ptr<TTipoDispositivo>> tipos_;
};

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
  // "Habilitar Google Maps" ticked asks for the Google warning (Cancel unticks it); unticked clears
  // the company's Google key.
  void chkGoogleClick();
  // "Pesquisar Endereço": a country lists its states, a state its cities while "Usar cidade
  // padrão" is ticked; the box asks for a country first.
  void cmbPaisChange();
  void cmbEstadosChange();
  void chkUsarPadraoClick();
  // The alarm-level colours (0 high, 1 medium, 2 low): the colour dialog on the level's colour,
  // the choice stored as the colour text the other screens read, the sample redrawn.
  void btnAlarmesAltosClick() { EscolherCorAlarme(0); }
  void btnAlarmesMediosClick() { EscolherCorAlarme(1); }
  void bsSkinSpeedButton1Click() { EscolherCorAlarme(2); }
  // The colour a level's sample shows: the company's, else the logged-in user's.
  QColor CorAlarme(int nivel) const;
  // The colour dialog; nothing when it is cancelled. Tests put their choice here.
  std::function<std::optional<QColor>(const QColor& atual)> EscolherCor;

  // The company's lists: technologies ("<" releases the chosen available one, ">" takes the
  // released one back), authorised companies, contracted devices.
  void AtualizarBotoesTecnologias();
  void MoverTecnologia(bool liberar);
  void actLiberarExecute();
  void actRemoverExecute() { MoverTecnologia(false); }
  // "Liberar Dispositivos": the device types of the chosen released technology in
  // TfrmEmpresasDispositivos. "Liberar Flags": its flags in the flag screen's company mode. Both
  // change the company's tables, which its save stores.
  void actCustomizarExecute();
  void btnLiberarFlagsClick();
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
  tabelas::Tabela& qryEmpresasTiposDispositivos() { return *empresasTipos_; }
  tabelas::Tabela& qryFlagsEmpresas() { return *flagsEmpresas_; }
  // The hidden stop-point scale: a new company's is a copy of the session's company's.
  tabelas::Tabela& qryEscalaPontosParada() { return *escala_; }
  tabelas::Tabela& qryEmpresasAutorizadas() { return *autorizadas_; }
  tabelas::Tabela& qryEmpresasDisponiveis() { return *disponiveis_; }
  tabelas::Tabela& qryDispositivosLiberados() { return *dispLiberados_; }
  tabelas::Tabela& qryDispositivosContratados() { return *contratados_; }
  tabelas::Tabela& qryDispositivosUtilizados() { return *utilizados_; }
  tabelas::Tabela& qryTabelas() { return *tabelas_; }
  tabelas::Tabela& qryAlias() { return *alias_; }
  tabelas::Tabela& qryPais() { return *qryPais_; }
  tabelas::Tabela& qryEstados() { return *qryEstados_; }
  tabelas::Tabela& qryCidades() { return *qryCidades_; }

  QTabWidget* pgcEmpresa;
  QLineEdit *edtNome, *edtRazaoSocial, *edtCNPJ, *edtRua, *edtNumero, *edtBairro, *edtCEP, *edtCidade, *edtComplemento,
      *edtUF, *edtApelido, *edtChaveGoogle, *edtServidorEmail, *edtPortaEmail, *edtUsuarioEmail, *edtSenhaEmail,
      *edtEmail, *edtEmailTeste;
  QComboBox *cmbTipo, *cmbPais, *cmbMapaInicial, *cmbEstados, *cmbCidades;
  QCheckBox *chkGoogle, *chkVisivel, *chkAutenticacao, *chkSSL, *chkUsarPadrao, *chkUsarDatasul, *chkUsarChrome;
  QPushButton *btnAlarmesAltos, *btnAlarmesMedios, *bsSkinSpeedButton1;
  QLabel* imgAlarme[3];  // the round samples, high to low
  // "Datasul": key, namespace, user and password of the integration.
  QLineEdit *edtChaveDatasul, *edtNamespaceDatasul, *edtUsuarioDatasul, *edtSenhaDatasul;
  // "Rastreamento Geral": per sensor, the column title and the on and off texts.
  QLineEdit* edtSensor[3][3];
  // "BUS": the time edits and the whole-number spins, by field name.
  std::vector<std::pair<std::string, QTimeEdit*>> HorasBus;
  std::vector<std::pair<std::string, QSpinBox*>> NumerosBus;
  QSpinBox* spinNivel[4];
  QLabel *imgLogo, *lblMapaInicial;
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
  void EscolherCorAlarme(int nivel);
  void DesenharCores();
  void PreencherEstados();
  void PreencherCidades();
  void MostrarLogotipo(const QByteArray& bytes);
  void AbrirListas();
  void AplicarListas();
  void AtualizarBotaoCadastrar();
  void RecarregarGrades();
  std::unique_ptr<tabelas::Tabela> qryEmpresas_, qryPais_, qryEstados_, qryCidades_, tecDisponiveis_, tecLiberadas_,
      empresasTecnologias_, autorizadas_, disponiveis_, dispLiberados_, contratados_, utilizados_, tabelas_, alias_,
      empresasTipos_, tiposTecnologia_, flagsEmpresas_, escala_, escalaPadrao_;
  std::vector<ModeloTabela*> modelos_;  // the lists' grids, owned by their views
  bool contratosAlterados_ = false;
  bool ajustando_ = false;
};

void RegistrarEmpresaEdita();

}  // namespace cliente
