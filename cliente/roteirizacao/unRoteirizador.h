#pragma once
// The route planner: one itinerary of one vehicle, opened by the vehicle's itinerary list ("Editar",
// "Novo", "Clonar"). It holds the itinerary row and its stop, instruction, settings and speed rows
// in the named remote tables, shows the stops in visiting order and saves them all in one apply.
// The route map screen and its dialogs reach it only through IPlanejadorRota.
//
// Key values from the opener, in this order: operation code, vehicle code, vehicle label,
// operation name, clone flag.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/base/unFormSkinEdit.h"
#include "cliente/roteirizacao/uPlanejadorRota.h"
#include "contrato/ServidorDataBase_Intf.h"

class QComboBox;
class QKeyEvent;
class QPixmap;
class QLabel;
class QTabBar;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;

namespace cliente {

class ModeloTabela;
class TdmPrincipal;
namespace roteirizacao {
class TfrmRoteirizadorMapa;
class TfrmRoteirizadorParadaEdita;
class TfrmNovoClienteReferenciaRota;
}  // namespace roteirizacao

class TfrmRoteirizador : public TfrmFormSkinEdit, public roteirizacao::IPlanejadorRota {
  Q_OBJECT

public:
  // Without the data module the screen edits and saves, but neither calculates nor shows the map.
  explicit TfrmRoteirizador(QWidget* dono, TdmPrincipal* dm = nullptr);
  ~TfrmRoteirizador() override;

  void CarregarDados() override;
  void actGravarExecute() override;
  // A cancelled clone is deleted on the server, however the screen is left.
  void done(int resultado) override;

  // IPlanejadorRota
  tabelas::Tabela& Itinerario() override { return *qryVeiculosItinerarios_; }
  tabelas::Tabela& Paradas() override { return *qryVeiculosItinerariosClientes_; }
  tabelas::Tabela& Instrucoes() override { return *qryVeiculosItinerariosInst_; }
  tabelas::Tabela& Velocidades() override { return *qryVeiculosItinerariosTabelaRoterizacao_; }
  tabelas::Tabela& TiposClientes() override { return *qryTiposCli_; }
  tabelas::Tabela& TiposReferencias() override { return *qryTiposRef_; }
  int TipoItinerario() const override;
  int32_t CodigoOperacao() const override { return operacao_; }
  std::string DescricaoItinerario() const override;
  std::string RotuloOperacao() const override { return nomeOperacao_; }
  std::string RotuloVeiculo() const override { return rotuloVeiculo_; }
  std::string HoraInicio() const override;
  void DefinirHoraInicio(const std::string& hora) override;
  void Calcular() override { btnCalcularClick(); }

  // "Calcular": the stops ordered by the calculation window, wait points inserted, then the map.
  void btnCalcularClick();
  // "Mapa": the route map screen, modal, over the stop rows.
  void btnRoterizarClick();
  // "Editar" (and a double click on a stop between the start and the arrival): the current stop in
  // the stop editor; a customer's or reference's window that overlaps another stop's of the same
  // customer or reference is refused and the editor shown again.
  void btnEditarClick();
  // "Calibragem": the settings dialog over the settings row and the speed rows.
  void btnConfigurarClick();
  // The stop editor, made at first use and owned by this screen; none without the data module.
  roteirizacao::TfrmRoteirizadorParadaEdita* EditorParadas() override;
  // The editor shown by "Editar" (tests answer it); true for its OK. By default shown modally.
  std::function<bool(roteirizacao::TfrmRoteirizadorParadaEdita&)> MostrarEditor;
  // Asked of the long-list question (32 rows and more): false abandons the command.
  bool VerificarLimitePontos();
  // The route map screen made at loading (owned by this screen); none without the data module.
  roteirizacao::TfrmRoteirizadorMapa* frmRoteirizadorMapa = nullptr;
  // The pairs learnt by the calculations so far, handed to the next one.
  ServidorDataBase_Intf::ListaPontosRoterizado& MatrizDistancias() { return matriz_; }
  double FatorCorrecao() const { return fatorCorrecao_; }

  tabelas::Tabela& Configuracao() { return *qryVeiculosItinerariosConfig_; }
  tabelas::Tabela& Periodos() { return *qryPeriodos_; }

  QLineEdit *edtDescricao, *edtApelido, *edtPadraoCalibragem, *edtPontoPartida, *edtPontoChegada;
  QComboBox *cbxTipoItinerario, *cbxTipoPartida, *cbxTipoChegada;
  QComboBox *cbxPeriodo1Dia, *cbxDiaSemana, *cbxPeriodoSemanal;
  QDateEdit *edtData, *edtDataInicio;
  QLineEdit *edt1DiaHoraInicio, *edtSemanaHoraInicio, *edtHoraInicio;
  QWidget *pnlConfig1Dia, *pnlConfigSemanal, *pnlConfigRodoviario;
  QTableView* grdSelecionados;
  QPushButton *btnEditar, *btnRoterizar, *btnCalcular, *btnConfigurar;
  QPushButton *btnUp, *btnDown, *btnSelecionar, *btnRemover, *btnFiltrar;
  // The places that can be added: "Localidades", "Clientes", "Referencias", "Áreas", "Rotas".
  QTabBar* tcTipos;
  QLineEdit* EdtFiltroNome;
  QComboBox* cmbTipoClientes;
  QLabel* edtTipoFiltro;
  QTableView* grdDisponiveis;

  // Every city ("Localidades": Codigo, CodigoEstado, Descricao, DescricaoSemAcento, Latitude,
  // Longitude, CidadeUF) and every state (Codigo -1 "TODOS" first), from the data module's lists.
  tabelas::Tabela& CidadesGrid() { return *cdsCidadesGrid_; }
  tabelas::Tabela& Estados() { return *cdsEstados_; }
  void tcTiposChange();
  // The available list filtered by the combo and the filter text.
  void FiltrarDisponiveis();
  // "<": the current place added through the stop editor, just ahead of the arrival.
  void btnSelecionarClick();
  // ">": the current stop removed (never the start or the arrival), the rows after it moved up.
  void btnRemoverClick();
  // "Subir Posição" (-1) and "Baixar Posição" (+1) of the current stop.
  void MoverParada(int direcao);
  void AtualizarBotoes();
  // The start's (false) or the arrival's (true) locality: the state combo lists its cities, a city
  // with routing shows "...", which pins the row to an address through the stop editor.
  QWidget *pnlEnderecoPartida, *pnlEnderecoChegada;
  QComboBox *cbxEstadoPartida, *cbxEstadoChegada, *cbxCidadePartida, *cbxCidadeChegada;
  QPushButton *btnLocalizarEnderecoPartida, *btnLocalizarEnderecoChegada;
  // The start's or arrival's kind: "Localidade" shows the state and city, "Cliente / Referência"
  // the pick dialog (cancelled: back to "Localidade"); the row is cleared first.
  void cbxTipoPontoChange(bool chegada);
  // "<" on "Áreas" / "Rotas": the route's or area's customers due on the itinerary's weekday in the
  // chosen period become stops (after asking to drop an earlier import); the kind and period lock.
  void ImportarRotaArea();
  // Asks `pergunta` and, when answered yes, takes the stops imported from a route or area out.
  bool ExcluirImportadas(const char* pergunta);
  // The lock indicator: the imported stops removed (asked first) and the kind and period unlocked.
  void btnTravadoClick();
  QPushButton* btnTravado;
  // The codes of the stops the last import added.
  std::vector<long long> ParadasImportadas;
  // The pick dialog shown by the kind change (tests answer it); true for its OK.
  std::function<bool(roteirizacao::TfrmNovoClienteReferenciaRota&)> MostrarEscolha;
  void cbxEstadoChange(bool chegada);
  void cbxCidadeChange(bool chegada);
  void btnLocalizarEnderecoClick(bool chegada);
  // The start (first row) or arrival (last row) made undefined, when it was defined.
  void LimparPonto(bool chegada);
  // Either period combo chose a period: the start time becomes its start (the driving start for a
  // road itinerary) and the other combo takes the same period.
  void cbxPeriodoChange(QComboBox* origem);
  // Leaving a start-time edit: a time that does not read gives "Horário de Início é inválido" and
  // "00:00"; else every start-time edit takes it.
  void edtHoraInicioExit(QLineEdit* edit);
  // The three start-time edits take the text. A routed itinerary's stored times move with it: the
  // first stop leaves at the new time on its own date and the later stops' arrivals and departures
  // move by the difference from the time the edit held when the user entered it.
  void AtualizarHoraInicio(const std::string& texto);
  // Both date edits take the date and the weekday list its weekday.
  void AtualizarDataInicio(const QDate& data);
  // The wheel anywhere over the screen while a start or arrival city or state combo has the focus:
  // that combo's next (passo 1, wheel down) or previous (-1) item, never past the ends. True when
  // the wheel was taken.
  bool FormMouseWheel(int passo);
  // Keys of the filter edit (also of the settings name and the start and arrival texts): Enter
  // filters, up and down go into the available list one row on, Ctrl+left and right change tabs.
  bool EdtFiltroNomeKeyDown(QKeyEvent& k);
  // Keys of the available list: Enter adds its current place ("<") and goes back to the filter
  // edit, Ctrl+left and right change tabs.
  bool grdDisponiveisKeyDown(QKeyEvent& k);
  // Enter in the type combo goes into the available list.
  bool cmbTipoClientesKeyDown(QKeyEvent& k);

private:
  void Montar();
  void CriarTabelas();
  void NovoItinerario();
  void CarregarSalvo();
  // The open itinerary copied, with its stops, settings and speed rows, stored at once; the screen
  // edits the copy from then on.
  void Clonar();
  void CarregarConfiguracao();
  void CarregarVelocidades();
  void PreencherPeriodos();
  void MostrarTipo(int indice);
  void PadroesParada(tabelas::Tabela& t);
  // A stop's stay and planned arrival texts.
  void CalcularParada(tabelas::LinhaCalculo& l);
  void RecalcularParadas();
  // The itinerary rules of every post of the itinerary row.
  void RegrasItinerario();
  // Whether another live itinerary of this vehicle and operation has the description.
  bool DescricaoRepetida(const std::string& descricao);
  // S: the chosen date (today for a weekly itinerary) at the kind's start time.
  double InicioItinerario() const;
  int PeriodoEscolhido() const;
  // Reads the operation's real-distance flag and the reference zoom levels.
  void CarregarConfigOperacao();
  // The map screen, made once the tables are loaded.
  void CriarMapa();
  // The start and arrival check of "Calcular" and "Mapa": the start and the arrival have their rows; a missing one is said and the focus goes where the
  // user defines it: the kind when a customer or reference, "..." when shown, else the city when a
  // state is chosen ("Calcular" reads "TODOS" as none) and it lists cities, else the state.
  bool VerificarPartidaChegada(bool calcular = false);
  QWidget* FocoPonto(bool chegada, bool calcular) const;
  // "Atualizando mapa" while a calculation's order goes to the map; freed before the map shows.
  TfrmAguarde* Aguarde = nullptr;
  void LiberarAguarde();
  // S of the chosen kind; none after the message of a time that does not read or (road) lies
  // outside the driving hours.
  std::optional<double> InicioVerificado();
  double ValorConfig(const char* campo, double padrao) const;
  void CarregarCidades();
  bool eventFilter(QObject* objeto, QEvent* e) override;
  // The customer (tab 1) or reference (tab 2) search.
  tabelas::Tabela& Busca();
  // The available list shows this table.
  void ExibirDisponiveis(tabelas::Tabela& t, const char* coluna);
  // Marks the itinerary neither routed nor calculated (any change of the stops).
  void ParadasMudaram();
  // After the stops changed: the list shown again, on the stop of that key.
  void MostrarParadaAtual(const tabelas::Valor& codigo);

  int32_t operacao_ = 0, veiculo_ = 0;
  std::string rotuloVeiculo_, nomeOperacao_;
  bool clone_ = false, cloneDescartado_ = false;
  TdmPrincipal* dm_ = nullptr;
  ServidorDataBase_Intf::ListaPontosRoterizado matriz_;
  double fatorCorrecao_ = 1;
  bool distanciaReal_ = false;
  bool limiteAceito_ = false;
  bool carregando_ = false;
  struct TCidadeLocal {
    int32_t Codigo, Estado, Latitude, Longitude;
    std::string Descricao;
    bool TemRoteamento;
  };
  std::vector<TCidadeLocal> cidades_;
  // The start time when the user entered a start-time edit (the shift's base).
  std::optional<double> horaAnterior_;
  roteirizacao::TfrmRoteirizadorParadaEdita* editor_ = nullptr;
  int nivelReferencias_ = 0, nivelCirculoReferencias_ = 0;
  std::unique_ptr<tabelas::Tabela> qryVeiculosItinerarios_, qryVeiculosItinerariosClientes_,
      qryVeiculosItinerariosInst_, qryVeiculosItinerariosConfig_, qryVeiculosItinerariosTabelaRoterizacao_,
      qryOperacoesItinerariosConfiguracao_, qryOperacaoTabelaRoterizacao_, qryTiposCli_, qryTiposRef_, qryPeriodos_,
      qryVerificaDuplicidade_;
  std::unique_ptr<tabelas::Tabela> cdsEstados_, cdsCidadesGrid_, cds_, qryBuscaCliente_, qryBuscaReferencia_;
  std::string ultimaBusca_, modoVisualizacao_;
  std::unique_ptr<tabelas::Tabela> qryRotas_, qryAreas_, qryClientesRota_, qryClientesArea_, qryPadroesVisitas_;
  // The operation's delivery periods and a customer's delivery pattern, read by an import.
  std::unique_ptr<tabelas::Tabela> qryPeriodosEntrega_, qryPadroesEntrega_;
  void Travar(bool travar);
  // Ctrl+left (-1) or Ctrl+right (+1): the previous or next tab of the available list.
  void MudarAba(int passo);
  // The available list focused, its current row moved by passo (not past the ends).
  void MoverDisponiveis(int passo);
  // The stop of that code removed as ">" does.
  void RemoverParada(long long codigo);
  std::unique_ptr<ModeloTabela> mdSelecionados_, mdDisponiveis_;
};

// The stop grid's pictures of its start and arrival rows: 0 for a cell whose value is 0, 1 for the
// others.
const QPixmap& ImagemPontoExtremo(int indice);

// The planner of the factory, on the program's data module.
void RegistrarRoteirizador(TdmPrincipal* dm = nullptr);

// The calculation's route text ("15*0;22*0;31*12;16*0": stop key, "*", minutes waited before it)
// applied to the stop rows: the named stops renumbered from 0 in its order, a wait point
// ("PONTO DE ESPERA n") inserted before each stop waited for, at that stop's place. False, and
// nothing changed, for a text that does not read.
bool AplicarRotaCalculada(tabelas::Tabela& paradas, const std::string& rota);

// Whether two service windows (times of day) overlap; a window whose end is earlier than its start
// ends the next day (22:00-02:00 holds 23:00), as the calculation reads it. Touching ends do not.
bool JanelasIntercaladas(double inicio1, double termino1, double inicio2, double termino2);

}  // namespace cliente
