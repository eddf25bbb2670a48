#pragma once
// "Cadastro de Configurações": one configuration group — its description, its three band tables
// (engine speed, time of day, vehicle speed) and which parameter of which device type is active
// with which value. Saving renews the CRCs the changes invalidate, stores the group and then asks
// the application server to send the new configuration to every vehicle of the group that does
// not override what changed: a unit never receives a configuration that was not stored.
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/base/uRegrasConfiguracoesCG.h"
#include "cliente/base/unFormSkinEdit.h"
#include "cliente/comum/uPainelCG.h"
#include "contrato/TipoGeoReferenciamento_Intf.h"
#include "plataforma/tabelas/tabela.h"

class QGroupBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace cliente {

class ModeloTabela;
class TfrmConfiguracoesEdita;

// What a parameter node knows of its group row: activated and deactivated through the group's
// parameter values ("CG_Geral.Grupos").
class TInterface {
public:
  TInterface(TfrmConfiguracoesEdita& dono, tabelas::Tabela& qryCG) : Dono(dono), QryCG(qryCG) {}
  virtual ~TInterface() = default;
  virtual void Ativar() = 0;
  virtual void Desativar() = 0;

  int Codigo = 0;
  bool Ativo = false;
  QString Descricao;
  bool Editando = false;

protected:
  TfrmConfiguracoesEdita& Dono;
  tabelas::Tabela& QryCG;
};

// A parameter of a device type (a tree's level 2).
class TParametrosCG_Operacao : public TInterface {
public:
  using TInterface::TInterface;
  void Ativar() override;
  void Desativar() override;

  int CodigoConfiguracao = 0;
  QString Valor;
  QString Escala;
  QString Arredondamento;
  int TamanhoBytes = 0;
  QString TipoCampo;
  QString ValorFixo;
  QString Mascara;
  double Minimo = 0;
  int64_t Maximo = 0;
  std::string IdentificadorDispositivo;

private:
  // The group's row of this parameter, when there is one (the table is left on it).
  bool LocalizarLinha();
};

class TfrmConfiguracoesEdita : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  explicit TfrmConfiguracoesEdita(QWidget* dono);
  ~TfrmConfiguracoesEdita() override;

  void FormShow();
  void actGravarExecute() override;
  void actEditarExecute();
  void actDesativarExecute();
  void chkCgVeiculoClick();
  void chkCgEquipamentoClick();
  void chkCgTelemetriaClick();
  // Shows "Desativa" on an active parameter node and "Editar" on an inactive one, neither elsewhere.
  void mnCGPopup();

  // The parameter dialog: the parameter to ask for; its text (holding a "VALOR=" line), or
  // nothing when cancelled. Tests replace it.
  std::function<std::optional<QString>(QWidget*, const TParametrosCG_Operacao&)> PedirParametro;
  // The application server's calls of the vehicle refresh. Tests watch them.
  std::function<void(int32_t veiculo, int32_t crc, const std::string& identificador)> AlterarCRCVeiculo;
  std::function<bool(const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG&)> SolicitarAtualizacao;

  QLineEdit* edtDescricao;
  QTableView* grdGiroMotor;
  QTableView* grdHorarioMov;
  QTableView* grdVelocidade;
  QGroupBox* gbParam;
  QStackedWidget* pgcParametros;
  QTreeWidget* trvCG;
  QTreeWidget* trvEquipamento;
  QTreeWidget* trvTelemetria;
  QRadioButton* chkCgVeiculo;
  QRadioButton* chkCgEquipamento;
  QRadioButton* chkCgTelemetria;
  QMenu* mnCG;
  QAction* actEditar;
  QAction* actDesativar;

  tabelas::Tabela& qryConfiguracoes() { return *qryConfiguracoes_; }
  tabelas::Tabela& qryFaixaGiroMotor() { return *qryFaixaGiroMotor_; }
  tabelas::Tabela& qryFaixaHorarioMov() { return *qryFaixaHorarioMov_; }
  tabelas::Tabela& qryFaixaVelocidade() { return *qryFaixaVelocidade_; }
  tabelas::Tabela& qryCG() { return *qryCG_; }
  tabelas::Tabela& qryGrupos_CG_CRC() { return *qryGrupos_CG_CRC_; }
  const TItensAlterados& cdsParametrosFaixasAlterados() const { return alterados_; }
  // The node's parameter (nullptr on a technology or device node).
  TParametrosCG_Operacao* Parametro(QTreeWidgetItem* no) const;
  // The tree of the visible page.
  QTreeWidget* ArvoreVisivel() const;

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  friend class TParametrosCG_Operacao;
  class TModeloFaixa;

  void CriarFaixasPadrao();
  void MontarArvores();
  QTreeWidgetItem* NoParametro(QTreeWidgetItem* pai, const tabelas::Tabela& parametros,
                               const std::string& identificador);
  void Pintar(QTreeWidgetItem* no);
  void RegistrarParametro(const TParametrosCG_Operacao& p);
  // A band's value or description as typed, after the band rules; false when the row keeps its value.
  bool RegrasFaixa(tabelas::Tabela& faixa, const std::string& campo, tabelas::Valor& valor);
  void FaixaGravada(tabelas::Tabela& faixa, const std::string& campoAlterado);
  bool DescricaoFaixaDuplicada(const tabelas::Tabela& faixa, const QString& descricao);
  void RenovarCRCs();
  void AtualizarVeiculos();

  TPainelCG painel_;
  std::unique_ptr<tabelas::Tabela> qryConfiguracoes_, qryFaixaGiroMotor_, qryFaixaHorarioMov_, qryFaixaVelocidade_,
      qryCG_, qryGrupos_CG_CRC_, qryCG_Parametros_, qryParametrosDispositivos_;
  std::vector<ModeloTabela*> modelos_;
  std::map<QTreeWidgetItem*, std::unique_ptr<TParametrosCG_Operacao>> parametros_;
  std::vector<std::pair<QTreeWidgetItem*, TTecnologia>> dispositivosEquipamento_;
  TItensAlterados alterados_;
  TGeradorCRC gerador_;
  bool inserindoPadrao_ = false;
  bool mostrado_ = false;
};

}  // namespace cliente
