#pragma once
// TfrmRastreamentoItinerarios ("Itinerários"): the dispatcher follows the day's service-order
// itineraries of the field collaborators on the page "frmRastreamentoItinerarios". The grid lists
// the itineraries of the chosen date ("RastreamentoItinerarios.Itinerarios"), filtered by situation,
// operation and micro area; the active ones' vehicles are markers; every 5 s the server's fresh copy
// is taken row by row, paired by key. The details mode shows one itinerary: its service orders
// (coloured by attendance), its micro area, the collaborator's home and meeting point, the planned
// route through them and the track the vehicle drove between log-in and log-out; an order without a
// position is geocoded on the way and the position found is written back.
//
// While open the pump drains pushed positions for it (TelaItinerariosAberta); the screen reads its
// own positions from the server. One instance, in the screen factory as "TfrmRastreamentoItinerarios".
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cliente/rastreio/unRastreamentoWeb.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QTableView;
class QTimer;

namespace cliente {

class ModeloTabela;

// An operation item of cbxOperacoes.
struct TOperacaoCombo {
  int Codigo = 0;
};

class TfrmRastreamentoItinerarios : public TfrmRastreamentoWeb {
  Q_OBJECT

public:
  TfrmRastreamentoItinerarios(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRastreamentoItinerarios() override;
  static TfrmRastreamentoItinerarios* Instancia();

  // ---- components
  QDateEdit* edtFiltroData;
  QLabel *lblFiltroData, *lblSituacao, *lblOperacao, *lblMicroArea;
  QComboBox *cbxSituacao, *cbxOperacoes, *cbxMicroArea;
  QGroupBox* grbGrid;
  QTableView* grdItinerarios;
  QTimer *tmrMaximize, *tmrAtualizaTela;
  QMenu* pmItinerarios;
  QAction *miRoteirizao, *miVisualizar, *miFecharVisualizacao, *miMostrarTodos;

  // ---- tables
  tabelas::Tabela qryRastreamentoItinerarios, qryRastreamentoItinerariosTimer, qryOperacao, qryIconesVeiculos;
  tabelas::Tabela qryRastreamentoItinerariosOS, qryRastreamentoItinerariosOSTimer, qryIdentificarSetor, qryAreasSetor,
      qryCoordenadasSetor, qryColaborador, qryColaboradorPontoEncontro, qryHistoricoVeiculo, qryLigacaoTrajeto,
      qryLocalizarOS;

  // ---- state
  web::TListaVeiculosGoogle VeiculosGoogle;
  bool ModoDetalhes = false;
  bool OrdemColuna = false, OrdemLogin = false;
  int CodigoResumo = 0;
  std::string MatriculaDetalhe, SetorDetalhe;
  double DataHoraLogin = 0, DataHoraLogout = 0, DataHoraInicio = 0, DataHoraFim = 0;
  int CodigoVeiculoDetalhe = 0, CodigoDispositivoDetalhe = 0;
  web::GArrayHistorico Historicos;
  // The scripts of the current drawing (the marker list, or the details since they opened), in
  // order; the periodic moves are not kept.
  std::vector<std::pair<std::string, nlohmann::ordered_json>> Scripts;

  // The address dialog for an order the geocoder could not place: the order's state, city,
  // street and number in, the confirmed position (degrees) and address out; none: cancelled.
  struct TEnderecoEscolhido {
    double Latitude = 0, Longitude = 0;
    std::string Estado, Cidade, Endereco, Numero;
  };
  std::function<std::optional<TEnderecoEscolhido>(const std::string& estado, const std::string& cidade,
                                                  const std::string& endereco, const std::string& numero)>
      PedirEndereco;
  // The screen's messages (a box by default).
  std::function<void(const QString&)> Informar;

  // ---- list mode
  void AtivarBrowser(const QString& tipo) override;
  void AplicarFiltro();
  void CarregarMicroAreas();
  void AtualizarTitulo();
  void edtFiltroDataChange();
  void cbxSituacaoChange();
  void CriarListaVeiculosGoogle();
  void tmrAtualizaTelaTimer();
  void AtualizarPosicaoVeiculo();
  QFuture<QString> GetInfoVeiculo(int codigo) override;
  void qryRastreamentoItinerariosAfterScroll();
  void grdItinerariosTitleClick(int coluna);
  void pmMenuPopup(bool sobreMapa);
  void miMostrarTodosClick();
  void miRoteirizaoClick();
  void actLocalizarEnderecoExecute() override;

  // ---- details mode
  void miVisualizarClick();
  QFuture<QString> GetInfoCliente(int codigo) override;
  void CarregarDetalhes();
  void AdicionarOS(tabelas::Tabela& os);
  void AdicionarColaborador();
  void AdicionarPontoEncontro();
  std::unique_ptr<web::GSetor> CarregarSetor(const std::string& identificador);
  void LocalizarEndereco();
  void CarregarHistoricoVeiculo();

  // The shown table: the itineraries, or an itinerary's orders in details mode.
  tabelas::Tabela& TabelaGrade() { return ModoDetalhes ? qryRastreamentoItinerariosOS : qryRastreamentoItinerarios; }
  QString TituloGrade() const;

signals:
  // The first marker list is built and the refresh timer runs.
  void listaVeiculosCriada();
  // A periodic refresh ended.
  void telaAtualizada();

protected:
  void AoFechar() override;
  void showEvent(QShowEvent* e) override;

private:
  void Executar(const char* funcao, nlohmann::ordered_json argumentos = nlohmann::ordered_json::array());
  std::unique_ptr<web::TVeiculoGoogle> CriarVeiculo(tabelas::Tabela& t);
  void AbrirItinerarios(tabelas::Tabela& t);
  void AbrirServicos(tabelas::Tabela& t, int codigoResumo);
  void RecarregarDetalhes(bool moveu);
  // The detailed itinerary's registration, micro area, times, vehicle and unit from its row.
  void TomarDetalhe(const tabelas::Tabela& t);
  void Mostrar(tabelas::Tabela& t);
  void Log(const std::string& texto);
  void Erro(const std::exception& e, const char* rotina);

  ModeloTabela* modelo_ = nullptr;
  ModeloTabela* modeloOS_ = nullptr;
  std::string pastaPaginas_;
  bool mostrado_ = false, listaCriada_ = false, fechado_ = false, atualizando_ = false;
};

void RegistrarTelaRastreamentoItinerarios(TdmPrincipal& dm);

}  // namespace cliente
