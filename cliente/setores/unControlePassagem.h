#pragma once
// TfrmControlePassagem ("Controle de Passagem"): which vehicles of the company passed through a
// place, and when. The dispatcher marks a place on the map page (frmControlePassagem) with a
// passage radius and a larger scan radius and verifies a period of up to a week: each passage is
// a row of the passages grid and a track on the map, with its entry and exit times, headings and
// stops. The page's two map types are the vector map ('V') and the satellite ('S', only with a
// satellite source); a switch keeps every drawn object and the view.
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "cliente/base/unFormSkin.h"
#include "cliente/mapa/unLocalizarLogradouros.h"
#include "cliente/setores/gis/unGIS.h"
#include "cliente/web/UMyExternal.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QGroupBox;
class QMenu;
class QTableView;
class QTimer;
class QToolButton;

namespace cliente {

class ModeloTabela;
class TdmPrincipal;
class TfrmControlePassagemPeriodo;
class TfrmGisVisualizarRotas;
class TfrmSelecionarSetores;
namespace web {
class PaginaMapa;
}

// One history point of a passage check (degrees; times in days).
struct TPontoPassagem {
  int64_t Codigo = 0;
  int32_t Veiculo = 0;
  TDateTime DataHora = 0;
  double Latitude = 0, Longitude = 0;
  bool Parado = false;
  double TempoMovimento = 0;
};

// The passage check's steps apart from the screen, for its tests and benchmarks.
namespace passagem {
// Inserts midpoints (code twice the next point's, time halfway, moving) wherever two points lie
// more than `raio` metres apart, until every step is within it; the list stays in time order.
void Preencher(std::vector<TPontoPassagem>& pontos, int raio);
// The entry and exit times of the points closer than `raio` to the centre, and the first of them.
struct TResultadoPassagem {
  TDateTime Entrada = 0, Saida = 0;
  double Latitude = 0, Longitude = 0;
};
std::optional<TResultadoPassagem> Passou(const std::vector<TPontoPassagem>& pontos, const web::GLatLng& centro,
                                         int raio);
// The stop time (days) of point i: only the last stopped point before the movement has one.
double TempoParado(const std::vector<TPontoPassagem>& pontos, size_t i);
// A heading rounded to a multiple of 3 and brought below 120.
int AnguloArredondado(int azimute);
// Whether a text is a whole number (blanks around it allowed), and which.
std::optional<int> Inteiro(const QString& texto);
}  // namespace passagem

class TfrmControlePassagem : public TfrmFormSkin,
                             public web::IDonoPagina,
                             public IDonoSelecaoSetores,
                             public IDonoLocalizador {
  Q_OBJECT

public:
  TfrmControlePassagem(QWidget* dono, TdmPrincipal& dm);
  ~TfrmControlePassagem() override;

  // ---- components
  web::PaginaMapa* wbMapa = nullptr;
  QToolButton* btTrocaMapa;
  QGroupBox* gbPassagens;
  QTableView* grdPassagens;
  QMenu* pmMapa;
  QMenu* miMostrarSetor;  // the sector-type submenu ("Mostrar Setor Neste Ponto")
  QAction *miLocalizarEndereco, *miRemoverEnderecos, *miLocalizarSetor, *miRemoverSetores, *ImprimirTela,
      *miMostrarRota, *miRemoverSetor, *miDefinirArea, *miAlterarRaio, *miAlterarRaioVarredura, *miReposicionar,
      *miRemoverArea, *miLimpar, *miVerificar;
  QTimer *tmr, *tmrDestaque;

  // ---- tables
  tabelas::Tabela cdsPassagens, cdsVeiculos, cdsSetoresSelecionados;
  tabelas::Tabela qryVeiculos, qryIdentificador, qryCidadePadrao, qryRastreamento;
  tabelas::Tabela qryTiposSetores, qryAreasSetor, qryAreasCoordenadas, qryInfoSetor;
  tabelas::Tabela qryRotas, qryTrechos, qryPontos;

  // ---- state
  web::GLatLng PontoClicado;
  bool AreaDefinida = false;
  web::GLatLng Centro;
  int RaioPassagem = 0, RaioVarredura = 0;
  bool ResultadosVisiveis = false, TodosHistoricos = false;
  int UltimaPassagem = -1;
  int EnderecosPlotados = 0;
  int SetorSelecionado = 0;
  char TipoMapa = 'V';
  bool SateliteDisponivel = false;
  std::optional<std::pair<TDateTime, TDateTime>> UltimoPeriodo;
  // One track per passage row (its Index), and each track's stops.
  struct TTrilha {
    int32_t Veiculo = 0;
    std::vector<TPontoPassagem> Pontos;
    std::string Html;
    nlohmann::json Paradas = nlohmann::json::array();
  };
  std::vector<TTrilha> Historicos;
  // The sectors listed once (drawn once, shown) and the routes drawn once; the sectors whose
  // routes are shown.
  web::GArraySetor GArraySetor;
  web::GArrayRota GArrayRota;
  std::set<int> SetoresComRotas;
  TfrmAguarde* Aguarde;
  bool PaginaAtiva() const { return ativa_; }

  // The input box (title, prompt, proposed text); nullopt when cancelled. Tests replace it.
  std::function<std::optional<QString>(const QString&, const QString&, const QString&)> PerguntarTexto;
  // The period dialog shown modally; true on OK. Tests replace it.
  std::function<bool(TfrmControlePassagemPeriodo&)> MostrarPeriodo;
  // The route chooser shown modally (true on OK) and the sector chooser shown modally. Tests
  // replace them.
  std::function<bool(TfrmGisVisualizarRotas&)> MostrarRotas;
  std::function<void(TfrmSelecionarSetores&)> MostrarSelecaoSetores;

  // ---- the page
  QFuture<QString> ExecutarScript(const QString& funcao, const nlohmann::json& argumentos = nlohmann::json::array());
  QWidget* JanelaDona() override { return this; }
  void AtivarBrowser(const QString& tipo) override;
  void AreaSelecionada(int codigo) override { SetSetorSelecionado(codigo); }
  void SetSetorSelecionado(int codigo) { SetorSelecionado = codigo; }
  // The sector chooser's add and remove.
  void AdicionarSetor(int codigo) override { MostrarSetor(codigo); }
  void EsconderSetor(int codigo) override;

  // ---- sectors and routes
  // The sector in the list (read once with its areas and data); null when the company has no
  // such live sector.
  web::GSetor* AddListaSetor(int codigo);
  void MostrarSetor(int codigo);
  // The sectors of a type under the clicked point (the submenu's items; legenda is the item's).
  void LocalizarSetor(int tipo, const QString& legenda);
  void miLocalizarSetorClick();
  void miRemoverSetorClick();
  void miRemoverSetoresClick();
  void miMostrarRotaClick();
  void ImprimirTelaClick();

  // ---- addresses: the address finder this screen owns draws its choices here
  bool ControlePassagemLocalizador() const override { return true; }
  void ZoomEndereco(double latitude, double longitude) override;
  void PlotarEndereco(double latitude, double longitude, const QString& balao, const QString& endereco) override;
  void miLocalizarEnderecoClick();
  void miRemoverEnderecosClick();
  QPointer<TfrmFormSkin> Localizador;

  // ---- commands
  void pmMapaPopup();
  void miDefinirAreaClick();
  void miAlterarRaioClick();
  void miAlterarRaioVarreduraClick();
  void miReposicionarClick();
  void miRemoverAreaClick();
  void miLimparClick();
  void miVerificarClick();
  void btTrocaMapaClick();
  void EsconderResultados();
  void Destacar();

private:
  // A radius asked until it is a whole number within its bounds, each refusal with its message
  // and the text proposed next; nullopt when the box is cancelled or left empty.
  struct TPerguntaRaio {
    QString Titulo, Pergunta, PropostaFormato;
    int Minimo;
    QString MensagemMinimo, PropostaMinimo;
    int Maximo;
    QString MensagemMaximo, PropostaMaximo;
  };
  std::optional<int> PerguntarRaio(const TPerguntaRaio& p);
  void ProcessarTrecho(std::vector<TPontoPassagem>& trecho, const std::string& identificador);
  std::string Identificador(int32_t veiculo);
  std::vector<TPontoPassagem> LerRastreamento(int32_t veiculo, TDateTime inicio, TDateTime fim);
  nlohmann::json PosicaoJSON(const web::GLatLng& p) const;
  void CriarSubmenuTipos();
  bool LerInfoSetor(int codigo);
  void AdicionarRota(int codigo);
  void TirarSetorSelecionado(int codigo);

  TdmPrincipal& dm_;
  std::unique_ptr<web::ICorrecaoPagina> correcao_;
  std::unique_ptr<web::TExternalContainer> container_;
  std::unique_ptr<ModeloTabela> modeloPassagens_;
  bool ativa_ = false;
};

// The screen in the factory, for the menu's "Controle de Passagem".
void RegistrarTelaControlePassagem(TdmPrincipal& dm);

}  // namespace cliente
