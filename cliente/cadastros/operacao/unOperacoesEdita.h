#pragma once
// One operation of the session's company and everything bound to it (TfrmOperacoesEdit,
// "Operações"): the record with its stop-point scale, its three bands, its technology rows and its
// fences (applied together); the tabs the user type holds under parent 98, each list of another
// screen made by class name inside its tab (a class not registered leaves the tab empty); the
// technologies and their alarm models, whose editors' changes make the server reload the
// operation's alarm settings and the open alarms' counters go to the alarm service in batches of
// 100; the save with its checks, the after-apply notifications and the alarm-pattern check.
//
// The operations list opens it by name with (code, mode): 0 new, 1 edit, 2 view. A new operation
// keeps CODIGO -1 until its first apply (a tab change, its first technology, or the save).
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "cliente/base/unFormSkinEdit.h"
#include "cliente/base/unFormSkinMDI.h"
#include "cliente/comum/uOperacaoDona.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableView;
class QWidget;

namespace ServidorDataBase_Intf {
class ListaAlarmesEventosAlterados;
}
namespace ServidorDataBase_Async {
class IServidorAlarme_Async;
}

namespace cliente::som {
class TReprodutorSom;
}

namespace cliente {

class ModeloTabela;
class TfrmAguarde;

class TfrmOperacoesEdit : public TfrmFormSkinEdit, public IOperacaoDona {
  Q_OBJECT

public:
  explicit TfrmOperacoesEdit(QWidget* dono);
  ~TfrmOperacoesEdit() override;

  // ---- what the registry screens opened from the tabs read
  int CodigoOperacao() const override;
  QString ModoVisualizacao() const override;
  bool SemPeriodoVisita() const override;
  bool AbaPeriodosVisitas() const override;
  void RepintarAbaAtual() override;
  void IrParaPeriodosVisitas() override;
  int CodigoTecnologia() const override;
  QString DescricaoOperacao() const override;

  // ---- the record and its lifecycle
  void FormShow();
  void pgcCentralChange(int indice);
  void actGravarExecute() override;
  void actCancelarOperacao();
  void chkVisivelClick();
  void btnCriarPadroesClick();
  // A non-empty description no other live operation of the company has.
  bool VerificarDescricao();

  // ---- technologies and alarm models
  void btnCopiarClick();
  void qryTecnologiasOperacoesAfterScroll();
  void btnNovoTecnologiaClick();
  void btnApagaTecnologiaClick();
  void btnAlarmesClick();
  void btnCustomizarClick();
  // The open alarms of each changed alarm event to the alarm service, 100 at a time, each call
  // awaited; false when a call was not answered in time.
  bool AtualizarContadores(const ServidorDataBase_Intf::ListaAlarmesEventosAlterados& lista);
  int CodigoOperacaoTecnologia() const;

  tabelas::Tabela& qryOperacoes() { return *qryOperacoes_; }
  tabelas::Tabela& qryTecnologiasOperacoes() { return *qryTecnologiasOperacoes_; }
  tabelas::Tabela& qryPontosParadas() { return *qryPontosParadas_; }
  tabelas::Tabela& qryCercasSelecionadasEdit() { return *qryCercas_; }
  tabelas::Tabela& qryTecnologias() { return *qryTecnologias_; }
  tabelas::Tabela& qryAlarmes() { return *qryAlarmes_; }
  // The list embedded in a tab (null: not made, or its class is not registered).
  TfrmFormSkin* ListaDaAba(const QString& aba) const;
  QWidget* Aba(const QString& nome) const;
  // Whether the after-apply step has run since the editor was made.
  bool Aplicou() const { return aplicou_; }

  QLineEdit* edtDescricao;
  QCheckBox* chkVisivel;
  QTabBar* tcStatus;
  QTabWidget* pgcCentral;
  QTableView *grdTecnologiasEmUso, *grdDispositivosDisponiveis, *grdLista;
  QPushButton *btnCopiar, *btnRetirar, *btnNovoTecnologia, *btnApagaTecnologia, *btnAlarmes, *btnCustomizar,
      *btnCriarPadroes;

  // ---- general settings
  // The checks of the settings at save, in their order; false after the first failure's message.
  bool VerificarConfiguracoes();
  void CbxFusoOficialChange();
  void chkModoVisualizacaoClick(QCheckBox* clicado);
  // The entry messages' window from the exit messages' one and the zones.
  void CalcularHorarioEntrada();
  void chkUsarPadraoClick();
  void cmbPaisChange();
  void cmbEstadosChange();
  tabelas::Tabela& qryPais() { return *qryPais_; }
  tabelas::Tabela& qryEstados() { return *qryEstados_; }
  tabelas::Tabela& qryCidades() { return *qryCidades_; }

  QComboBox *cbxClientes, *cbxReferencias, *CbxFusoOficial, *CbxFusoVerao, *cmbPais, *cmbEstados, *cmbCidades;
  QLineEdit *edtPadraoParada, *EdtLigacaoTrajeto, *edtDistanciaLigacaoTrajeto, *edtMaxRegistros, *edtHoraMaxima,
      *edtDataEnvioDatasul, *edtHoraEnvioDatasul, *edtIPMacroDestino, *edtDtAvlHorarioVerao_Inicio,
      *EdtHrAvlHORARIOVERAO_INICIO, *edtDtAvlHORARIOVERAO_FIM, *EdtHrAvlHORARIOVERAO_FIM, *edtDtServHORARIOVERAO_INICIO,
      *EdtHrServHORARIOVERAO_INICIO, *edtDtServHORARIOVERAO_FIM, *EdtHrServHORARIOVERAO_FIM;
  QCheckBox *cbxEnviarDadosDatasul, *chkIntegraMacro, *chkUsarPadrao, *chkVisualizarRazao,
      *chkVisualizarChaveEstrangeira, *chkVisualizarAmbos;
  QRadioButton *cbxMaiorIgual, *cbxMenorIgual, *cbxUsarGoogle, *cbxUsarMapLink;

  // ---- alarm colours and times, zooms, driver identification
  void seNivelRefGoogleChange();
  void seNivelCirculoGoogleChange();
  void cbxCodigoPorIntegracaoClick();
  void cbxCodigoPorAVLClick();
  void cbxCodigoPorAVLRFIDClick();
  void cbxCodigoPorAVLChaveEstrangeiraClick();
  void btnCalibragemRoteirizadorClick();
  // The colour dialog for a colour field; on OK the field takes the colour's name.
  void SelecionarCor(const char* campo, QLabel* circulo);
  QLineEdit *edtTempAlmPerMin, *edtTempAlmPerMax;
  QSpinBox *edtAlmMacroMin, *edtAlmMacroMax, *seNivelRefGoogle, *seNivelCirculoGoogle;
  QLabel *pnlAlarmesMin, *pnlAlarmesMax, *pnlMacroMin, *pnlMacroMax;
  QPushButton *btSelecionarCorMin, *btSelecionarCorMax, *btSelecionarCorMinMacro, *btSelecionarCorMaxMacro,
      *btnCalibragemRoteirizador;
  QCheckBox *chkEnviarTelemetriaCompleta, *chkVisitasDistintas, *cbxCodigoPorAVLRFID, *cbxCodigoPorAVLChaveEstrangeira;
  QRadioButton *cbxCodigoPorIntegracao, *cbxCodigoPorAVL;

  // ---- sectors and macro sectors
  void btnInserirMacroSetorClick();
  void btnInserirMacrosTodosClick();
  void btnRemoverMacroSetorClick();
  void btnRemoverMacrosTodosClick();
  void btnInserirSetorClick();
  void btnInserirTodosClick();
  void btnRemoverSetorClick();
  void btnRemoverTodosClick();
  void grdSetoresSelecionadosDblClick();
  void cbxTipoChange();
  // The save's step: the macro-sector links and then the sector links written and applied.
  void GravarSetores();
  tabelas::Tabela& qryMacroSetoresSelecionados() { return *qryMacroSetoresSelecionados_; }
  tabelas::Tabela& qryMacroSetoresDisponiveis() { return *qryMacroSetoresDisponiveis_; }
  tabelas::Tabela& qrySetoresSelecionados() { return *qrySetoresSelecionados_; }
  tabelas::Tabela& qrySetoresDisponiveis() { return *qrySetoresDisponiveis_; }

  QTableView *grdMacroSetoresSelecionados, *grdMacroSetoresDisponiveis, *grdSetoresSelecionados, *grdSetoresDisponiveis;
  QPushButton *btnInserirMacroSetor, *btnInserirMacrosTodos, *btnRemoverMacroSetor, *btnRemoverMacrosTodos,
      *btnInserirSetor, *btnInserirTodos, *btnRemoverSetor, *btnRemoverTodos;
  QComboBox* cbxTipo;

  // ---- customer types
  void btnSelecionarClick();
  void btnRemoverClick();
  void grdSelecionadosCellClick(int coluna);
  void tcTerceirosClientesChange();
  void cmbEmpresaChange();
  tabelas::Tabela& qryTipoClientesSelecionados() { return *qryTipoClientesSelecionados_; }
  tabelas::Tabela& qryTipoClientesDisponiveis() { return *qryTipoClientesDisponiveis_; }

  QTableView *grdSelecionados, *grdDisponiveis;
  QPushButton *btnSelecionar, *btnRemover;
  QTabBar* tcTerceirosClientes;
  QWidget* pnlEmpresa;
  QComboBox* cmbEmpresa;

  // ---- alarm sounds (level 0 low, 1 medium, 2 high)
  // The chosen file into the level's blob or path after its checks; false after its message.
  bool VerificaSom(int nivel, const QString& arquivo);
  void ExcluirSom(int nivel);
  void TocarSom(int nivel);
  QLabel* lblSom[3];
  QPushButton* btnExcluirSom[3];
  QRadioButton *chkSomDB, *chkSomLocal;

  // ---- fences
  void btnInserirCercaClick();
  void btnInserirCercasTodasClick();
  void btnRemoverCercaClick();
  void btnRemoverCercasTodasClick();
  // "Visualizar" of a fence grid's menu: the area view of the current row's fence.
  void miVisualizarClick(QTableView* grade);
  tabelas::Tabela& qryCercasSelecionadasBrowse() { return *qryCercasSelecionadasBrowse_; }
  tabelas::Tabela& qryCercasDisponiveis() { return *qryCercasDisponiveis_; }
  // The fence lists sorted by description and their grids refreshed.
  void RecarregarCercas();

  QTableView *grdCercasSelecionadas, *grdCercasDisponives;
  QPushButton *btnInserirCerca, *btnInserirCercasTodas, *btnRemoverCerca, *btnRemoverCercasTodas;

  // ---- reference types
  void btnInserirClick();
  void bsSkinButton3Click();
  void grdReferenciasCellClick(int coluna);
  void tcTerceirosReferenciasChange();
  void cmbTerceiroChange();
  tabelas::Tabela& qryTipoReferenciasSelecionados() { return *qryTipoReferenciasSelecionados_; }
  tabelas::Tabela& qryTipoReferenciasDisponiveis() { return *qryTipoReferenciasDisponiveis_; }

  QTableView *grdReferencias, *grdReferenciasDisponiveis;
  QPushButton *btnInserir, *bsSkinButton3;
  QTabBar* tcTerceirosReferencias;
  QWidget* pnlTerceiro;
  QComboBox* cmbTerceiro;

  // ---- telemetry links
  void btnAdcionarVincClick();
  void btnRemoverVincClick();
  // The current row of `origem` appended to `destino`, field by field, as a row the save ignores.
  static void CopiarRegistroVinculacao(tabelas::Tabela& origem, tabelas::Tabela& destino);
  tabelas::Tabela& qryVinculacaoTabelasSelecionadas() { return *qryVinculacaoTabelasSelecionadas_; }
  tabelas::Tabela& qryVinculacaoTabelasDisponiveis() { return *qryVinculacaoTabelasDisponiveis_; }
  tabelas::Tabela& qryVinculacaoTabelas() { return *qryVinculacaoTabelas_; }

  QTableView *grdVinculacoesSelecionadas, *grdVinculacoesDisponiveis;
  QPushButton *btnAdcionarVinc, *btnRemoverVinc;

  // Session-wide: customer or reference types moved in an operation editor since it was made.
  static bool TiposClientesAlterados, TiposReferenciasAlterados;

protected:
  void showEvent(QShowEvent* e) override;
  bool PodeFechar() override;
  void AoFechar() override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

private:
  void FormCreate();
  void MontarConfiguracoes(QWidget* aba);
  void MontarSetores(QWidget* aba);
  void MontarTiposClientes(QWidget* aba);
  QWidget* MontarCercas(QWidget* pai);
  QWidget* MontarSons(QWidget* pai);
  QWidget* MontarAlarmesCores(QWidget* pai);
  void CarregarAlarmesCores();
  void GravarAlarmesCores();
  // A setting written at once when it differs from the record's (not while the record loads).
  void GravarConfiguracao(const char* campo, const tabelas::Valor& valor);
  void TempoPeriodicoExit(QLineEdit* edit, const char* campo);
  // The sound labels and delete buttons as the storage mode and the record say.
  void AtualizarSons();
  void AbrirCercas();
  // The current available fence to the selected ones with its link row, and back.
  void InserirCerca();
  void RemoverCerca();
  // After an apply: the server reloads the operation's fences when their links changed.
  void AposAplicarCercas(bool alteradas);
  void AbrirTiposClientes();
  void RecarregarTiposClientes();
  // The available customer types narrowed to one company's.
  void FiltrarTiposClientes(long long empresa);
  void MontarTiposReferencias(QWidget* aba);
  void AbrirTiposReferencias();
  void RecarregarTiposReferencias();
  void FiltrarTiposReferencias(long long empresa);
  QWidget* MontarVinculacoes(QWidget* aba);
  void AbrirVinculacoes();
  void RecarregarVinculacoes();
  void AbrirSetores();
  // The lists sorted by description and their grids refreshed.
  void RecarregarSetores();
  // The available sectors narrowed to the selected macro sectors (and a sector type).
  void FiltrarSetoresDisponiveis(std::optional<long long> tipo = std::nullopt);
  // The table on the grid's current row; false when it has none.
  bool NaLinhaDaGrade(QTableView* grade, tabelas::Tabela& t);
  // The selected sectors matching `filtro` go back after the question; false when declined.
  bool RetirarSetoresDosMacros(const std::string& filtro);
  std::optional<std::pair<long long, QString>> EscolherAgenda(int atual);
  void MoverSetor(const std::pair<long long, QString>& agenda);
  // The settings into their controls as the record opens (defaults posted where empty).
  void qryOperacoesAfterOpen(bool novo = false);
  // The controls into the record before its post; false (after its message) abandons the post.
  bool qryOperacoesBeforePost();
  // The default country, state and city of the address search shown.
  void MostrarCidadePadrao();
  // The focus on the settings tab's control after a failed check's message.
  bool FalhaConfiguracao(const QString& mensagem, QWidget* foco);
  void IrParaConfiguracoes();
  void MontarTecnologias(QWidget* aba);
  void qryOperacoesAfterInsert(tabelas::Tabela& t);
  void qryOperacoesAfterEdit();
  void AposEditar(const std::string& campo) override;
  // The record into editing with its editing defaults.
  void EditarOperacao();
  void PadroesAntesDeAplicar();
  // Posts and applies the record with its details, then the after-apply step.
  void AplicarRegistro(bool houveAlteracoes);
  void AposAplicar(bool houveAlteracoes);
  void AbrirAlarmes(int codigoOperacaoTecnologia);
  void HabilitarBotoesAlarmes();
  bool TemTecnologia() const;
  // The editor's dialog of class `classe` for the current technology row, modal; after it,
  // the reload and the counters when it reports changes.
  void AbrirEditorTecnologia(const QString& classe, int modo, int codigo);
  void IrParaTecnologias();
  // The list of `classe` inside the tab (or `destino`), made by the factory when given, else by
  // class name; `topo` pixels below the tab's top.
  void EmbutirLista(const QString& aba, const QString& classe, int permissao,
                    const std::function<void(TfrmFormSkin&)>& preparar = {}, QWidget* destino = nullptr,
                    const TFabricaFormulario& fabrica = {}, int topo = 40);
  void LiberarLista(const QString& aba);
  void Logar(const std::string& texto, const std::exception* e = nullptr);

  std::unique_ptr<tabelas::Tabela> qryOperacoes_, qryTecnologiasOperacoes_, qryPontosParadas_, qryFaixaGiroMotor_,
      qryFaixaHorarioMov_, qryFaixaVelocidade_, qryCercas_, qryTecnologias_, qryAlarmes_, qryPais_, qryEstados_,
      qryCidades_, qryMacroSetoresSelecionados_, qryMacroSetoresDisponiveis_, qryOperacoesMacroSetores_,
      qrySetoresSelecionados_, qrySetoresDisponiveis_, qryOperacoesSetores_, qryTiposSetores_,
      qryTipoClientesSelecionados_, qryTipoClientesDisponiveis_, qryEmpresasTerceirosClientes_,
      qryCercasSelecionadasBrowse_, qryCercasDisponiveis_, qryTipoReferenciasSelecionados_,
      qryTipoReferenciasDisponiveis_, qryEmpresasReferenciasTipoTerceiros_, qryVinculacaoTabelasSelecionadas_,
      qryVinculacaoTabelasDisponiveis_, qryVinculacaoTabelas_;
  std::unique_ptr<ModeloTabela> mdlTecnologias_, mdlDisponiveis_, mdlAlarmes_, mdlMacroSelecionados_,
      mdlMacroDisponiveis_, mdlSetoresSelecionados_, mdlSetoresDisponiveis_, mdlTiposSelecionados_,
      mdlTiposDisponiveis_, mdlCercasSelecionadas_, mdlCercasDisponiveis_, mdlReferenciasSelecionadas_,
      mdlReferenciasDisponiveis_, mdlVinculacoesSelecionadas_, mdlVinculacoesDisponiveis_;
  std::map<QString, QPointer<TfrmFormSkin>> listas_;
  std::shared_ptr<ServidorDataBase_Async::IServidorAlarme_Async> servicoAlarme_;
  QPointer<TfrmAguarde> aguarde_;
  std::unique_ptr<som::TReprodutorSom> reprodutor_;
  bool tecnologiasAlteradas_ = false;
  bool primeiraTroca_ = true;
  bool aplicou_ = false;
  bool mostrado_ = false;
  bool trocando_ = false;
  bool carregandoConfiguracoes_ = false;
  int abaAnterior_ = 0;
};

// The area view of one fence, modal, its caption extended by `titulo`; set where the area view is
// built (it needs the map page), empty otherwise ("Visualizar" then does nothing).
using TVisualizarCercaOperacao = std::function<void(QWidget* dono, int cerca, const QString& titulo)>;
TVisualizarCercaOperacao& VisualizarCercaOperacao();

void RegistrarOperacoesEdita();

}  // namespace cliente
