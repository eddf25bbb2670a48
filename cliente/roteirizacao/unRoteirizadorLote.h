#pragma once
// TfrmRoteirizadorLote ("Distribuidor", menu 209): one imported batch of service orders of the
// session's company on the tracking base's map page frmRoteirizadorLote. Creating it reads the
// sectors of the company's collaborator groups and its waiting batches (a message and the screen
// closes when there is none; the batch dialog when there are two or more); the page's announcement
// draws each sector's meeting point, its collaborators' bases and its polygons, then the batch's
// services on their sectors; positions not accepted are looked up and treated, then the batch is
// balanced, cut into circuits, routed and saved (rules of uRoteirizadorLote.h and its siblings).
#include <QDialog>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cliente/rastreio/unRastreamentoWeb.h"
#include "cliente/roteirizacao/uRoteirizadorLote.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

class QGroupBox;
class QListWidget;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;
class QToolButton;

namespace cliente {

// The batch choice ("Lote de Serviços"): the waiting batches, one a row (programming date, import
// time, number of services); "Ok" or a double click takes the selected one.
class TfrmDistribuidorLotes : public QDialog {
  Q_OBJECT

public:
  TfrmDistribuidorLotes(QWidget* dono, tabelas::Tabela& lotes);
  QTableWidget* grd1;
  QPushButton *btnOk, *btnCancelar;
  // The batch chosen (its row positioned in the table) when the dialog was accepted.
  void Confirmar();

private:
  tabelas::Tabela& lotes_;
};

// "Alterar Itinerário": one collaborator's itinerary changed by hand (the rules of
// TEdicaoItinerario): the set-aside services on the left, the itinerary's in visiting order on the
// right; insert, remove, "Descer Posição", "Subir Posição", "Ok".
class TfrmDistribuidorItinerario : public QDialog {
  Q_OBJECT

public:
  TfrmDistribuidorItinerario(QWidget* dono, cliente::roteirizacao::lote::TEdicaoItinerario& edicao);
  // The caption takes the registration; services inserted take it too.
  void DefinirColaborador(const std::string& matricula);
  QGroupBox *gbDisponiveis, *gbSelecionados;
  QTableWidget *grdDisponiveis, *grdSelecionados;
  QToolButton *btnInserir, *btnRemover, *btnMoverCima, *btnMoverBaixo;
  QPushButton *btnOk, *btnCancelar;
  // Both lists and captions drawn again from the edit, the itinerary's current row kept.
  void Mostrar();

private:
  cliente::roteirizacao::lote::TEdicaoItinerario& edicao_;
};

class TfrmRoteirizadorLote : public TfrmRastreamentoWeb {
  Q_OBJECT

public:
  TfrmRoteirizadorLote(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRoteirizadorLote() override;

  // ---- state
  double DataProgramacao = 0;
  int CodigoLote = 0;
  bool Balanceado = false, TratandoEnderecos = false, TratandoExcesso = false, Distribuido = false,
       ExibirManter = false;
  // The screen found nothing to do and closes.
  bool Encerrada() const { return encerrada_; }
  bool Carregado() const { return carregado_; }
  // The server answered the collaborators' refresh the loading waited for.
  bool ColaboradoresRespondidos() const { return colaboradoresRespondidos_; }

  // ---- the remote tables
  tabelas::Tabela qrySetores{"RoteirizadorLote.Setores"};
  tabelas::Tabela qryLote{"RoteirizadorLote.Lote"};
  tabelas::Tabela qryLoteOS{"RoteirizadorLote.Lote.OS"};

  // ---- status bar
  QToolButton *btnProcessar, *btnSalvar;

  // ---- the grids on the right: sectors on top, then what the stage lists of the current sector
  // (services, itineraries) and below it the candidates or the itinerary's services. Each row
  // holds its sector code, service id or itinerary id in Qt::UserRole.
  QWidget* pnlGrids;
  QGroupBox *gbTop, *gbMid, *gbBottom;
  QTableWidget *grdTop, *grdMid, *grdBottom;
  QTimer* tmrGrid;
  QMenu* pmTratamento;
  QAction *miConfirmarLocalizacao, *miConfirmarEndereco, *miIgnorarTodos, *miTratarInconformidade,
      *miConfirmarTratamento, *miIgnorarChamado, *miManterChamado, *miManterTodos, *miAlterarItinerario;
  // "Transferir Serviço": one sub-item per sector, its code in the action's data.
  QMenu* miTransferirServico;
  // Fills the three grids for the current stage (the sector row kept when still listed).
  void AtualizarGrids();
  // The current sector's lists, as tmrGrid does after the sector row changes.
  void MostrarSetor();
  // The current service: its balloon and its candidates.
  void MostrarServico();
  // The pop-up's commands shown for the grid it opens on.
  void PrepararMenu(QTableWidget* grade);
  int SetorAtual() const;
  int ServicoAtual() const;

  // ---- what was loaded
  // A collaborator of a sector: its base, its day and its time left.
  struct TColaboradorSetor {
    int CodigoArea = 0;
    std::string Matricula;
    double Lat = 0, Lng = 0;
    double JornadaInicio = 0, JornadaTermino = 0, JornadaPeriodo = 0;
    int QtdeServicos = 0;
  };
  std::vector<TColaboradorSetor> ColaboradoresSetor;
  // One itinerary built by the distribution.
  struct TItinerario {
    int Id = 0;
    int CodigoArea = 0;
    std::string Matricula;
    std::vector<int> Servicos;  // ids in visiting order
    bool Roteirizado = false;
    // The line drawn: meeting point, services, base ([lat, lng] each).
    std::vector<std::pair<double, double>> Caminho;
    // What the page measured along the line ("0.00 Km", "00h00m"); empty until it answers.
    std::string DistanciaPrevista, TempoPrevisto;
  };
  std::vector<TItinerario> Itinerarios;
  std::vector<cliente::roteirizacao::distribuicao::TExcesso> Excessos;
  std::vector<cliente::roteirizacao::lote::TServicoLote> Ignorados;
  std::vector<cliente::roteirizacao::lote::TSetorLote> Areas;
  std::vector<cliente::roteirizacao::lote::TColaboradorLote> Colaboradores;
  std::vector<cliente::roteirizacao::distribuicao::TTipoColaborador> TiposColaboradores;
  std::vector<cliente::roteirizacao::lote::TServicoLote> Servicos;
  const web::GArraySetor& Setores() const { return setores_; }
  // The candidates of the services in treatment (several addresses found for one service).
  struct TGeocode {
    int Id = 0;
    std::string Endereco;
    double Lat = 0, Lng = 0;
  };
  std::vector<TGeocode> Geocodes;
  // The page geocoder's unanswered requests: past 5 only the map service is asked.
  int FalhasPagina = 0;
  // How long the page and the map service are waited for an address.
  std::chrono::milliseconds EsperaEndereco{5000};
  // How long the sector and itinerary grids wait, disabled, for the page's distance and time of
  // an itinerary shown: the answer may never come.
  std::chrono::milliseconds EsperaItinerario{10000};
  QTimer* tmrItinerario;
  // The itinerary sent to the page and drawn again; its grids wait for its measure unless it has one.
  void MostrarItinerario(const TItinerario& itinerario);

  // The batch dialog; a test may answer it instead (true: a batch was chosen).
  std::function<bool(tabelas::Tabela&)> EscolherLote;
  // The itinerary dialog shown modally; a test may drive it instead.
  std::function<void(TfrmDistribuidorItinerario&)> EditarItinerario;
  // "Alterar Itinerário" on itinerary `id`: the set-aside services and the collaborator's, in
  // visiting order, changed in the dialog; a changed line is drawn again.
  void AlterarItinerario(int id);

  // ---- the page's callbacks
  void AtivarBrowser(const QString& tipo) override;
  void FalhouBrowser(const QString&) override {}
  QFuture<QString> GetDadosInconformidade(int id) override;
  // The page moved service `idCarga` to sector `codigoSetor`: 0, or the failure's code.
  int AtualizarServico(int idCarga, int codigoSetor) override;
  // The page measured the itinerary it drew first among those still waiting: metres and seconds,
  // or negative when its route search had no answer (the figures then stay empty).
  void AtualizarItinerario(int distancia, int tempo) override;

  // ---- the excess commands (after balancing, before the distribution)
  // "Tratar Inconformidade": only the sector listed, its neighbours' capacities on the map.
  void TratarInconformidade(int codigoArea);
  void ConfirmarTratamento();
  // "Ignorar Chamado": the service leaves the distribution (code 5 at the save); once no excess
  // is left, the distribution runs.
  void IgnorarChamado(int id);
  // "Manter Chamado" / "Manter Todos": the excess service(s) booked on the sector's first
  // collaborator of the type.
  void ManterChamado(int id);
  void ManterTodos();
  // "Transferir Serviço": the service moves to sector `codigoDestino`.
  void TransferirServico(int id, int codigoDestino);

  // ---- the stages
  // Every service whose position was not accepted is looked up (the page first, then the map
  // service): one candidate fixes it, several wait for the user, none parks it at its sector's
  // centre. What is left is treated by the commands below; when nothing is, balancing starts.
  void VerificarEnderecos();
  QString BuscarEnderecoPagina(const QString& texto);
  std::string GetEnderecosMaplink(const std::string& endereco, const std::string& estado, const std::string& cidade,
                                  const std::string& numero);
  // "Confirmar Localização": the service's current position accepted (an invalid one opens the
  // address finder instead).
  void ConfirmarLocalizacao(int id);
  // "Confirmar Endereço": the service takes its candidate `candidato` (0-based among its own).
  void ConfirmarEndereco(int id, int candidato);
  // "Ignorar Todos": the sector's services still in treatment leave the distribution (code 6).
  void IgnorarTodos(int codigoArea);
  void BalancearServicos();
  void btnProcessarClick();
  void DistribuirServicos();
  void btnSalvarClick();

  // The eight fill colours, in turn.
  static const char* CorSetor(int i);

private:
  void Criar();
  // Sectors, collaborators and services onto the page, once both the page and the batch are there.
  void CarregarLote();
  void CarregarAreas();
  void CarregarServicos();
  void Encerrar(const QString& mensagem);
  cliente::roteirizacao::lote::TServicoLote* Servico(int id);
  cliente::roteirizacao::lote::TSetorLote* Area(int codigo);
  int IndiceArea(int codigo) const;
  // The order row of the service gets the position and code; sent at once when asked.
  void GravarPosicaoOrdem(const cliente::roteirizacao::lote::TServicoLote& s, bool enviar);
  // After each treatment: balancing once no sector has anything left to treat.
  void FimTratamento();
  // The sector's capacity recomputed (only with working time) and sent to the page.
  void EnviarCapacidade(cliente::roteirizacao::lote::TSetorLote& a, const std::string& texto = {});
  // After an excess service left the list: the excess row counted down, then the next excess or
  // the distribution.
  void FimExcesso(int codigoArea, const std::string& tipo);
  // The grids the page's measure of an itinerary waits on.
  void HabilitarGrids(bool sim);
  // The itineraries sent to the page, in order, whose measure has not come back yet.
  std::deque<int> itinerariosMedindo_;
  // The excess being listed in the middle grid (sector code 0: none).
  int excessoArea_ = 0;
  std::string excessoTipo_;
  // The sector whose excess is open on the map.
  int excessoTratado_ = 0;

  web::GArraySetor setores_;
  // The batch's collaborators asked of the server at creation; the loading waits for its answer.
  std::shared_ptr<ServidorDataBase_Async::IServidorDB_Async> proxyDB_;
  bool colaboradoresRespondidos_ = false;
  bool encerrada_ = false;
  bool carregado_ = false;
};

void RegistrarTelaRoteirizadorLote(TdmPrincipal& dm);

}  // namespace cliente
