#pragma once
// "Cadastro de Configurações" of one vehicle: over its configuration group's values and bands,
// the vehicle's own parameter values and bands. A value is the vehicle's own active one, else
// its group's, else the parameter's fixed value. The three band tables start as copies of the
// group's and only those that differ from the group's are stored. Saving renews the CRC of each
// device type whose parameters were touched (the tracker's "00" also for changed bands), stores
// bands, CRCs and values, and only then asks the server to send the units their configuration.
// "Voltar CG Grupo" drops on the server everything the vehicle has of its own.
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

class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace cliente {

class ModeloTabela;
class TfrmVeiculoGrupoCG;

// The parameter nodes of the vehicle's screen: unlike the group editor's, each knows the
// vehicle's own row and the group's.
namespace veiculocg {

class TInterface {
public:
  TInterface(TfrmVeiculoGrupoCG& dono, tabelas::Tabela& veiculo, tabelas::Tabela& grupo)
      : Dono(dono), QryVeiculo(veiculo), QryGrupo(grupo) {}
  virtual ~TInterface() = default;
  virtual void Ativar() = 0;
  virtual void Desativar() = 0;

  int Codigo = 0;
  // The group's value is the one in use / the vehicle's own value is active.
  bool AtivoGrupo = false;
  bool AtivoVeiculo = false;
  QString Descricao;
  bool Editando = false;

protected:
  TfrmVeiculoGrupoCG& Dono;
  tabelas::Tabela& QryVeiculo;
  tabelas::Tabela& QryGrupo;
};

class TParametrosCG_Operacao : public TInterface {
public:
  using TInterface::TInterface;
  void Ativar() override;
  void Desativar() override;
  const QString& GetDescricao() const { return Descricao; }

  int CodigoInstancia = 0;
  // The value the node shows.
  QString ValorAtual;
  QString Escala;
  QString Arredondamento;
  int TamanhoBytes = 0;
  QString TipoCampo;
  QString ValorFixo;
  QString Mascara;
  int32_t IntervaloMinimo = 0;
  int64_t IntervaloMaximo = 0;
  std::string DispositivoIdentificador;

private:
  bool LocalizarVeiculo() const;
};

}  // namespace veiculocg

class TfrmVeiculoGrupoCG : public TfrmFormSkinEdit {
  Q_OBJECT

public:
  // valores: the technology, the vehicle, an unused integer, the vehicle's configuration group.
  TfrmVeiculoGrupoCG(QWidget* dono, QVariantList valores);
  ~TfrmVeiculoGrupoCG() override;

  void FormShow();
  // Reads the group's and the vehicle's bands, values and CRCs and fills the three trees; also
  // after "Voltar CG Grupo". Pending changes are dropped.
  void CarregarCG();
  void actGravarExecute() override;
  void actEditarExecute();
  void actDesativarExecute();
  void btnVoltarCGGrupoClick();
  void chkCgVeiculoClick();
  void chkCgEquipamentoClick();
  void chkCgTelemetriaClick();
  // "Desativa" on a parameter with a value of the vehicle's own, "Editar" on any parameter.
  void AjustarMenuCG();

  // The parameter dialog: the parameter's text (a "VALOR=" line) or nothing when cancelled.
  std::function<std::optional<QString>(QWidget*, const veiculocg::TParametrosCG_Operacao&)> PedirParametro;
  // The sending request after the save; the tests watch it.
  std::function<bool(const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG&)> SolicitarAtualizacao;
  // The last save found bands of the vehicle that differ from the group's.
  bool FaixaAlterada = false;

  QTableView *grdGiroMotor, *grdHorarioMov, *grdVelocidade;
  QGroupBox* gbParam;
  QStackedWidget* pgcParametros;
  QTreeWidget *trvCG, *trvEquipamento, *trvTelemetria;
  QRadioButton *chkCgVeiculo, *chkCgEquipamento, *chkCgTelemetria;
  QMenu* mnCG;
  QAction *actEditar, *actDesativar;
  QPushButton* btnVoltarCGGrupo;

  tabelas::Tabela& qryVeiculosCG() { return *qryVeiculosCG_; }
  tabelas::Tabela& qryVeiculos_CG_CRC() { return *qryCRC_; }
  tabelas::Tabela& qryFaixaGiroMotor() { return *faixas_[0].Veiculo; }
  tabelas::Tabela& qryFaixaHorarioMov() { return *faixas_[1].Veiculo; }
  tabelas::Tabela& qryFaixaVelocidade() { return *faixas_[2].Veiculo; }
  const TItensAlterados& cdsParametrosAlterados() const { return alterados_; }
  veiculocg::TParametrosCG_Operacao* Parametro(QTreeWidgetItem* no) const;
  QTreeWidget* ArvoreVisivel() const;
  // The send list of the last save.
  const TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG& UltimoEnvio() const { return envio_; }

  int CodigoTecnologia() const { return tecnologia_; }
  int CodigoVeiculo() const { return veiculo_; }
  int CodigoGrupo() const { return grupo_; }

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  class TModeloFaixa;
  // One band kind: the vehicle's table, the group's, the group's table name for the description
  // check and the change-list type.
  struct TFaixa {
    std::unique_ptr<tabelas::Tabela> Veiculo, Grupo;
    const char* TabelaGrupo;
    bool Horario;
  };

  void SincronizarFaixas(TFaixa& f);
  void SincronizarFaixasGiroMotor() { SincronizarFaixas(faixas_[0]); }
  void SincronizarFaixasHorarioMov() { SincronizarFaixas(faixas_[1]); }
  void SincronizarFaixasVelocidade() { SincronizarFaixas(faixas_[2]); }
  void InserirFaixaVeiculo(TFaixa& f);
  bool RegrasFaixa(TFaixa& f, const std::string& campo, tabelas::Valor& valor);
  bool ValidarDescricaoFaixa(const TFaixa& f, const QString& descricao);
  // Sets FaixaAlterada when a vehicle band differs from the group's; drops the vehicle bands
  // equal to a group band.
  void CompararFaixas(TFaixa& f);
  void MontarArvores();
  QTreeWidgetItem* AdicionarParametro(QTreeWidgetItem* pai, const tabelas::Tabela& p, const std::string& identificador);
  void Pintar(QTreeWidgetItem* no);
  void RegistrarParametroAlterado(const veiculocg::TParametrosCG_Operacao& p);
  void EditarParametro(QTreeWidgetItem* no);
  void DesativarParametro(QTreeWidgetItem* no);
  void AdicionarVeiculoAtualizarCGTipo(int32_t crc, const std::string& identificador);

  TPainelCG painel_;
  int tecnologia_ = 0, veiculo_ = 0, grupo_ = 0;
  std::unique_ptr<tabelas::Tabela> qryVeiculosCG_, qryCG_, qryCRC_, qryCG_Parametros_, qryParametrosDispositivos_,
      qryAlterarVeiculosCG_;
  TFaixa faixas_[3];
  std::vector<ModeloTabela*> modelos_;
  std::map<QTreeWidgetItem*, std::unique_ptr<veiculocg::TParametrosCG_Operacao>> parametros_;
  std::vector<TTecnologia> dispositivos_;
  TItensAlterados alterados_;
  TGeradorCRC gerador_;
  TipoGeoReferenciamento_Intf::ListaVeiculosAtualizarCG envio_;
  bool carregando_ = true;
  bool mostrado_ = false;
};

}  // namespace cliente
