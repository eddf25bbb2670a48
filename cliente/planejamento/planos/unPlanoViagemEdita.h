#pragma once
// TfrmPlanoViagemEdita ("Edição do Plano de Viagem"): one travel plan, of a vehicle and its unit or
// a model of an operation's technology, over the travel-plan service's plan tables: the plan row
// and its fences, routes, control posts, events, scripts, general settings and partners, loaded
// together and applied in one step; the scripts' server codes are written back into the entities
// saved with them.
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "cliente/base/unFormSkinEdit.h"
#include "cliente/mapa/unLocalizarLogradouros.h"
#include "contrato/ServidorDataBase_Intf.h"
#include "plataforma/tabelas/tabela.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace cliente {

class ModeloTabela;
class TfrmBusca;

// The load-error collector: the problems of the plan's scripts, shown once at the end.
class TLogCarregarPV {
public:
  struct TItem {
    int Entidade, Script, Parametro;
  };
  explicit TLogCarregarPV(QWidget* dono) : dono_(dono) {}
  void Limpar();
  void Adicionar(const QString& mensagem, int entidade = -1, int script = 0, int parametro = 0);
  // Logs and shows the text when there is any.
  void Mostrar();
  const QString& Texto() const { return texto_; }
  const std::vector<TItem>& Itens() const { return itens_; }

private:
  QWidget* dono_;
  QString texto_;
  std::vector<TItem> itens_;
};

// An entity saved with a new script: which row of its table it is (its code may be temporary and
// change with the apply) and its entry and exit scripts, each in its own place.
struct TScriptsEntidades {
  tabelas::Marcador Linha = 0;  // the entity's row in its table
  long long Entidade = 0;       // its code when saved
  long long EntradaAntigo = 0, SaidaAntigo = 0;
  long long EntradaNovo = 0, SaidaNovo = 0;
};

class TfrmPlanoViagemEdita : public TfrmFormSkinEdit, public IDonoLocalizador {
  Q_OBJECT

public:
  // valores: [0] operation, [1] technology; with more: [2] vehicle, [3] device, [4] model flag.
  TfrmPlanoViagemEdita(QWidget* dono, int codigo, const QVariantList& valores, int modo);
  ~TfrmPlanoViagemEdita() override;

  // The peripherals of a vehicle's unit (technology, vehicle, operation, serial) or of a
  // technology (operation, technology); filled by the program with the client data module's lists.
  using TFontePerifericos = std::function<std::unique_ptr<ServidorDataBase_Intf::ListaPerifericos>(
      bool modelo, int tecnologia, int veiculo, int operacao, const std::string& serie)>;
  static TFontePerifericos& FontePerifericos();

  // Working state.
  int CodigoPlano = 0, CodigoOperacao = 0, CodigoTecnologia = 0, CodigoVeiculo = 0, CodigoDispositivo = 0;
  bool Modelo = false;

  tabelas::Tabela *qryPlanos, *qryPlanosCercas, *qryPlanosCercasPontos, *qryRotas, *qryRotasPontos, *qryPontosVirtuais,
      *qryPlanosProgramacaoHorario, *qryPlanosTurnos, *qryPlanosEventos, *qryPlanosEventosParametros, *qryScripts,
      *qryScriptsComandos, *qryScriptsComandosParametros, *qryPlanosConfiguracoesGerais, *qryPlanosParceiros,
      *qryDadosVeiculo, *qryVeiculosDispositivos;

  QTabWidget* pgcPlano;
  QWidget *tsGeral, *tsEventos, *tsMapa, *tsConfiguracoes, *tsParceiros;
  QLineEdit* edtDescricao;
  QLabel *lblVeiculo, *lblSerie;
  QTreeWidget *tvEventos, *tvComandos;
  QPushButton *btnAdicionarComando, *btnRemoverComando, *btnCancelarEnvio, *btnEventos;
  QTableView *grdConfiguracoes, *grdDisponiveis, *grdSelecionados;
  QLineEdit *EdtFiltroNome, *edtTipoParceiro;
  QPushButton *btnFiltrar, *btnSelecionar, *btnRemover;
  tabelas::Tabela* qryParceirosDisponiveis;
  QAction* actEnviar;
  QPushButton* btnEnviar;
  // The driver on "Geral" (hidden as delivered): a fixed driver or the drivers' roster.
  TfrmBusca* bscMotorista;
  QLabel* lblMotorista;
  QCheckBox *cbxUtilizarEscalas, *cbxMotoristaFixo;
  tabelas::Tabela* qryMotoristas;
  TfrmAguarde* Aguarde;
  std::unique_ptr<TLogCarregarPV> LogCarregar;
  ServidorDataBase_Intf::ListaPerifericos Perifericos;
  std::vector<std::pair<std::string, int>> NomesPerifericos;
  std::vector<TScriptsEntidades> ScriptsCercas, ScriptsEventos, ScriptsPostos, ScriptsRotas;
  int CodigoTemporarioPosto = 0;

  // The map tab's loading and saving (posts, fences, routes); the plan map fills them.
  std::function<void(TfrmPlanoViagemEdita&)> CarregarMapa, SalvarCercas, SalvarRotas, SalvarPostos;
  // The address finder opened from the map tab shows its matches on the plan's map page.
  std::function<void(const std::string& funcao, const nlohmann::json& argumentos)> PaginaLocalizador;
  void ExecutarPaginaLocalizador(const std::string& funcao, const nlohmann::json& argumentos) override {
    if (PaginaLocalizador) PaginaLocalizador(funcao, argumentos);
  }

  void CarregarDados() override;
  void actGravarExecute() override;
  void actCancelarExecute();
  // "Ativar Plano": saves, cuts the plan into its sections, queues them for the unit and follows
  // them on the sending monitor; "Cancelar Envio" stops a sending still running.
  void actEnviarExecute();
  void btnCancelarEnvioClick();
  // While "Ativar Plano" runs, a close (the save's among them) takes effect when it ends: the
  // editor stays on screen under the sending's messages and its monitor.
  void done(int resultado) override;
  // The driver: the lookup and its two check boxes, its editor of drivers (partner type 7).
  void MontarMotorista(QGridLayout* grade, int linha);
  void CarregarMotorista();
  void cbxUtilizarEscalasClick(QCheckBox* caixa);
  void bscMotoristaactEditarExecute();
  void bscMotoristaactInserirExecute();
  void AposEditar(const std::string& campo) override;

  // Scripts of the plan's entities (events here; posts, fences and routes through their dialogs).
  void CarregarScriptsEntidade(int codigo, ServidorDataBase_Intf::TScript& script);
  int GravarScriptsEntidade(const ServidorDataBase_Intf::TScript& script, const std::string& descricao);
  void ListarPerifericos(ServidorDataBase_Intf::ListaPerifericos& lista) const;
  void AtualizarPerifericos(const ServidorDataBase_Intf::ListaPerifericos& lista);
  void MontarPerifericos();
  // The plan's copy of its device types' general settings follows their templates.
  void SincronizarConfiguracoesGerais();
  void MontarArvores();
  void btnAdicionarComandoClick();
  void btnRemoverComandoClick();
  // "Eventos" of a fence, route or control-post dialog (dialogo, whose class picks the entity
  // kind): the script editor over the dialog's peripheral list; true when confirmed.
  bool btnEventosClick(QWidget* dialogo, ServidorDataBase_Intf::ListaPerifericos& lista);
  // The script editor of an entity kind (0 fence, 2 control post, 3 route) over lista.
  bool EditarScripts(int tipo, ServidorDataBase_Intf::ListaPerifericos& lista);
  void SalvarEventos();
  // Partners: "Filtrar" on the available list, "<" into the plan, ">" back.
  void bsSkinButtonClick();
  void btnSelecionarClick();
  void btnRemoverClick();
  // Deletes the entry and exit scripts of the current row of a fence, route or control post.
  void ApagarScriptsDe(tabelas::Tabela& entidade);

  // After the apply: the new scripts' server codes into the entities saved with them.
  void qryPlanosAfterApplyUpdates(const std::vector<std::pair<tabelas::Marcador, long long>>& scriptsAntes);

protected:
  void showEvent(QShowEvent* e) override;

private:
  void Montar();
  void HabilitarAcoes();
  void qryPlanosAfterInsert(tabelas::Tabela& t);
  void ConfigurarTabela(tabelas::Tabela& t, const char* gerador);
  void FinalizarCarga();
  ServidorDataBase_Intf::TPeriferico* PerifericoPorIdentificador(const std::string& identificador);
  QTreeWidgetItem* NoComando(const ServidorDataBase_Intf::TComando& c);
  void tvEventosChange();
  // The first peripheral always; the others of a vehicle plan only when installed on the vehicle.
  bool PerifericoVisivel(int indice) const;
  QString TextoParametro(const ServidorDataBase_Intf::TParametro& p) const;
  bool eventFilter(QObject* alvo, QEvent* e) override;

  std::vector<std::unique_ptr<tabelas::Tabela>> tabelas_;
  std::unique_ptr<ModeloTabela> modeloConfiguracoes_, modeloDisponiveis_, modeloSelecionados_;
  QString legenda_;
  int perifericosTecnologia_ = -1, perifericosVeiculo_ = -1;
  const ServidorDataBase_Intf::TPeriferico* perifericoComandos_ = nullptr;
  bool recebendo_ = false;  // the unit is still receiving a plan
  bool adiarFechamento_ = false;
  int fechamentoAdiado_ = -1;  // the close asked for during the sending, -1 none
};

}  // namespace cliente
