#pragma once
// TfrmGIS ("GIS"): the web GIS editor. On its map page (frmGIS) the dispatcher draws the
// company's macro-sectors and sectors as polygons, stores them with their data, shows and hides
// them, finds them under a point, edits a sector's polygons, centre and data, clones it and
// exports an outline. The page is driven only through the functions of its table with JSON
// arguments; it calls back AtivarBrowser, AreaSelecionada and RetornoBoolean, and every right
// click opens the menu of the current editing state at the cursor.
//
// Everything runs on the main thread. Calls made before the page announced itself are logged
// and dropped: the first call the page receives is iniciar().
#include <QFuture>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cliente/base/unFormSkin.h"
#include "cliente/rastreio/uQueimaCorredor.h"
#include "cliente/web/UMyExternal.h"
#include "cliente/web/modelo/unGoogle.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QMenu;
class QTimer;

namespace cliente::gis {
class TfrmExportarHistorico;
}

namespace cliente {

class TdmPrincipal;
class TfrmAlterarRaioPacman;
class TfrmBaixarHistorico;
class TfrmGISGeocode;
class TfrmGISTransversais;
class TfrmGisVisualizarRotas;
class TfrmInfoMacroSetor;
class TfrmSelecionarSetores;
class TfrmSelecionarMacroSetores;
namespace web {
class PaginaMapa;
}

// What a sector or macro-sector chooser asks of the screen it serves (the GIS editor and passage
// control): show or hide one by code.
class IDonoSelecaoSetores {
public:
  virtual ~IDonoSelecaoSetores() = default;
  virtual void AdicionarSetor(int codigo) = 0;
  virtual void EsconderSetor(int codigo) = 0;
};

// What the editor keeps of a route shown in route mode beside its map object.
struct TEstadoRota {
  bool Visivel = false;
  bool PacmanCarregado = false;
  bool TrechosTipoCarregados = false;
  bool VisualizandoPacman = false;
  bool VisualizandoTipo = false;
  web::GArrayPacman Pacman;
};

class TfrmGIS : public TfrmFormSkin, public web::IDonoPagina, public IDonoSelecaoSetores {
  Q_OBJECT

public:
  TfrmGIS(QWidget* dono, TdmPrincipal& dm);
  ~TfrmGIS() override;

  // ---- components
  web::PaginaMapa* wbGoogle = nullptr;
  QMenu *pmMacroSetor, *pmMacroSetorEdita, *pmSetor, *pmSetorEdita, *pmRotas, *pmRotasEdita, *pmEdicaoMacroSetor,
      *pmEdicaoSetor, *pmEdicaoRotas, *pmEdicaoTrechos, *pmEliminarHistorico, *pmModoPacman;
  QMenu* miLocalizarSetor = nullptr;  // the sector-type submenu of pmSetor
  QAction *Setores1, *CriarNovoMacroSetor1, *SelecionarMacroSetores1, *LocalizarMacroSetornesteponto1;
  QAction *miMacroEditaInfo, *miMacroEditaPoly, *miMacroEscondeMacro, *miApagarMacroSetor1, *miMacroExportaSetor;
  QAction *miSetorAtivaMacroSetor, *miNovoSetor, *miSelecionarSetor;
  QAction *MenuItem25, *MenuItem27, *MenuItem28, *miClonarSetor, *miVerificarCumprimento, *mnPontoCentro,
      *AdicionarNovoPolgono1, *miSetorEditaPoligono, *miEsconderPoligono, *miApagarPoligono, *miExibirPoligonos,
      *AtivarModoRotas1, *ExportarSetor1;
  QAction *miExcluirVerticeMacroSetor, *miSalvarEdicao, *miCancelarEdicao;
  QAction *miExcluirVerticeSetor, *miSalvarSetor, *miCancelaEdicaoSetor;
  QAction *MenuItem38, *miNovaRotaComGeocode, *miNovaRotaSemGeocode, *MenuItem40, *miVerificarCumprimentoPacman,
      *SairdoModoRotas1;
  QAction *MenuItem51, *MenuItem52, *MenuItem53, *miClonarRota, *miExportarRota, *miContinuarRota, *miAlterarTrechos,
      *miAlterarInfoTrecho, *miExcluirPonto, *miReposicionarPonto, *miAlterarRaio, *miVisualizarPacman,
      *miColetaDeslocamento, *SairdoModoRotas2;
  QAction *miSalvarEdicaoRotas, *miCancelarEdicaoRotas, *miExcluirTrechos, *miSalvarEdicaoTrechos, *MenuItem68;
  QAction *miReposicionarPacman, *miExcluirPacman, *miMostrarEsconderHistoricoPacman, *miSairModoPacman;
  QAction *miCancelarEliminacao, *miAplicarEliminacao;
  // The menu a polygon deletion of the history goes back to.
  QMenu* MenuAnterior = nullptr;
  QAction *actGeocode, *actExcluirPonto, *actTransversais, *actCancelarPontoMacroSetor, *actCancelarPontoSetor;
  QTimer* tmr;

  // ---- remote tables
  tabelas::Tabela qryMacroSetores, qryMacroSetoresCoordenadas, qryMacroSetoresSetores, qryTiposSetores, qrySetores,
      qryAreas, qryAreasCoordenadas, qryTodosMacroSetores, qryVerificarMacroSetorOperacao, qryVerificarSetorOperacao;
  // The routes of the sector in route mode, with their stretches, the stretches' points and the
  // pacman points in cascade; the sector's pacman points of the sector check.
  tabelas::Tabela qryRotas, qryTrechos, qryPontos, qryPacman, qryPacmanSetor, qryHistorico;
  // ---- in-memory lists of what is shown
  tabelas::Tabela cdsMacroSetores, cdsSetores, cdsVisitados;
  // ---- the map model
  web::GArrayPolygon MacroSetores;
  web::GArraySetor Setores;
  web::GArrayHistorico Historicos;
  web::GArrayRota Rotas;
  std::map<int, TEstadoRota> EstadosRotas;
  std::map<int, std::set<int>> AreasOcultas;  // sector -> its hidden polygons (area codes)
  std::set<int> MacroSetoresVisiveis;

  // ---- state
  bool RespostaRecebida = false, RespostaPagina = false;
  QString Modo = QStringLiteral("M");
  int CodigoEmpresa = 0;
  int CodigoSelecionado = 0;
  int SetorRotas = 0;
  int PacmanSelecionado = 0;
  web::GLatLng PontoMenu;
  bool HistoricoCarregado = false, HistoricoVisivel = false, Eliminando = false, EliminarFora = false;
  bool DesenhandoSetor = false, DesenhandoArea = false, PoligonoUnico = false, IconesCentro = false;
  bool ModoPacmanSetor = false, EditandoRota = false, SetoresVisiveis = false;
  bool RotaComGeocode = false, TrechoConfirmado = false, TrechosExcluidos = false;
  int ProximaSequencia = 0;
  // The route under the mouse at the last right click in route mode (CodigoSelecionado).
  int RotaSelecionada() const { return CodigoSelecionado; }
  // The address of the last geocoded stretch.
  std::string EnderecoGeocode;
  // The menu a right click opens now.
  QMenu* MenuAtual = nullptr;
  // How long a call into the page is waited for (its answer or the page's question).
  std::chrono::milliseconds TempoLimitePagina{30000};
  bool PaginaAtiva() const { return ativa_; }

  // ---- the page
  // Calls a function of the page's table with its JSON arguments. Before the page announced
  // itself the call is only logged ("ExecJavaScript -> …") and dropped; a failure is logged
  // ("Erro ao executar Javascript -> …") and never shown.
  QFuture<QString> ExecutarJS(const QString& funcao, const nlohmann::json& argumentos = nlohmann::json::array());
  // The same, waiting (the event loop running) at most TempoLimitePagina for the answer ("" on
  // failure).
  QString ExecutarJSEsperando(const QString& funcao, const nlohmann::json& argumentos = nlohmann::json::array());
  QString LerCampoPagina(const QString& nome);
  // A write the server refused: logged and told (a lost connection or a missing right is told by
  // TratarErroConexao), so the map never shows as stored what was not.
  void FalhaGravacao(const char* rotina, const std::exception& e);
  web::GLatLng LerPontoClicado();
  // Asks the page whether the mouse is near a vertex (verificarPontoProximo or its area form):
  // the answer by RetornoBoolean, waited for at most TempoLimitePagina; no answer is false.
  bool PerguntarPagina(const QString& funcao);
  void AtualizarMenuHistorico(QMenu* menu);
  // The menu of the current mode for an object code (0: nothing under the mouse).
  void EscolherMenu(int codigo);

  // ---- the page's callbacks
  QWidget* JanelaDona() override { return this; }
  void AtivarBrowser(const QString& tipo) override;
  void AreaSelecionada(int codigo) override;
  void RetornoBoolean(bool valor) override;
  void SelecionarPonto(double lat, double lng) override;
  // Answered when the stretch dialog closes (no nested event loop): "colour;stretch text" for a
  // confirmed stretch, "false" when it was cancelled, "" without a drawn stretch.
  QFuture<QString> ConfirmarTransversais(const QString& anterior, const QString& posterior, bool final) override;

  // ---- route mode
  void AtivarModoRotas1Click();
  void SairdoModoRotas1Click();
  void MenuItem40Click();
  void AdicionarRota(int codigo);
  void EsconderRota(int codigo);
  void miNovaRotaComGeocodeClick();
  void miNovaRotaSemGeocodeClick();
  void actGeocodeExecute();
  void actTransversaisExecute();
  void actExcluirPontoExecute();
  void miSalvarEdicaoRotasClick();
  void miCancelarEdicaoRotasClick();
  void miContinuarRotaClick();
  void miAlterarTrechosClick();
  void miExcluirTrechosClick();
  void miSalvarEdicaoTrechosClick();
  void MenuItem68Click();
  void miAlterarInfoTrechoClick();
  void MenuItem51Click();
  void MenuItem52Click();
  void MenuItem53Click();
  void miClonarRotaClick();
  void miExportarRotaClick();
  void miColetaDeslocamentoClick();
  void miEsconderMostrarSetorClick();
  void pmRotasPopup();
  void pmRotasEditaPopup();
  void pmEdicaoTrechosPopup();
  // Regenerates the current route's pacman points in the local tables (the caller applies).
  void GerarPacman();
  // ---- history on the map
  void miObterHistoricoClick();
  // Rebuilds the trip items and runs mostrarViagens with the flag; no trip left clears the
  // history state.
  void AtualizarMenuViagens(int mostrar);
  void miMostrarEsconderHistoricoClick();
  void miApagarTodoHistoricoClick();
  void miApagarHistoricoDentroClick();
  void miApagarHistoricoForaClick();
  void miAplicarEliminacaoClick();
  void miCancelarEliminacaoClick();
  void RemoverViagem(int indice);
  void ExportarViagem(int indice);
  // The route check: the pacman points of the visible routes the loaded history burnt.
  void miVerificarCumprimentoPacmanClick();
  // The sector check: the pacman points of the selected sector's routes its vehicles burnt while
  // collecting on a chosen day.
  void miVerificarCumprimentoClick();
  void miSairModoPacmanClick();
  // ---- pacman points
  void miVisualizarPacmanClick();
  void miExcluirPontoClick();
  void miReposicionarPontoClick();
  void miAlterarRaioClick();
  void miReposicionarPacmanClick();
  void miExcluirPacmanClick();
  void pmModoPacmanPopup();
  // The shared route chooser of route mode (none outside it).
  TfrmGisVisualizarRotas* SelecaoRotas() const { return selecaoRotas_.get(); }
  web::GRota* Rota(int codigo) const { return Rotas.BuscarCodigo(codigo); }

  // Dialogs as the editor shows them (tests answer them instead of the modal run).
  std::function<int(TfrmGISGeocode&)> MostrarGeocode;
  std::function<int(TfrmGISTransversais&)> MostrarTransversais;
  std::function<int(TfrmAlterarRaioPacman&)> MostrarRaio;
  std::function<bool(TfrmGisVisualizarRotas&)> MostrarSelecaoRotas;
  // The history download dialog shown modally (tests fill it and answer instead).
  std::function<int(TfrmBaixarHistorico&)> MostrarBaixarHistorico;
  // The day of the sector check ("Cumprimento do Setor"; nullopt: cancelled).
  std::function<std::optional<TDateTime>()> EscolherDiaCumprimento;
  // The folder the route export writes to (empty: cancelled).
  std::function<QString()> EscolherPastaExportacao;

  // ---- operations offered to the selection dialogs
  void AdicionarMacroSetor(int codigo);
  void EsconderMacroSetor(int codigo);
  void AdicionarSetor(int codigo) override;
  void EsconderSetor(int codigo) override;
  void CarregarMacroSetor(int codigo);
  void CarregarSetor(int codigo);
  void SelecionarMacroSetorLista(int codigo);
  void SelecionarSetorLista(int codigo);
  void ApagarMacroSetor(int codigo);
  void ApagarSetor(int codigo);

  // ---- commands
  void Setores1Click();
  void miSetorAtivaMacroSetorClick();
  void CriarNovoMacroSetor1Click();
  void miSalvarEdicaoClick();
  void miCancelarEdicaoClick();
  void miMacroEditaPolyClick();
  void miMacroEditaInfoClick();
  void LocalizarMacroSetornesteponto1Click();
  void miNovoSetorClick();
  void miSalvarSetorClick();
  void miCancelaEdicaoSetorClick();
  void MenuItem25Click();
  void mnPontoCentroClick();
  void miClonarSetorClick();
  void AdicionarNovoPolgono1Click();
  void miSetorEditaPoligonoClick();
  void miEsconderPoligonoClick();
  void miExibirPoligonosClick();
  void miApagarPoligonoClick();
  void LocalizarSetorClick(int codigoTipo);
  void pmEdicaoMacroSetorPopup();
  void pmEdicaoSetorPopup();
  void pmSetorEditaPopup();
  void btnFecharClick();

  // The macro-sector and sector dialog as the editor configures it (tests read its controls).
  std::function<void(TfrmInfoMacroSetor&)> AoPrepararDialogo;
  // The sector chooser as the editor opens it, before it shows (tests read it).
  std::function<void(TfrmSelecionarSetores&)> AoMostrarSelecao;
  // The macro-sector chooser shown modally (tests drive it instead).
  std::function<void(TfrmSelecionarMacroSetores&)> MostrarSelecaoMacroSetores;
  // The polygon export shown modally (tests drive it instead).
  std::function<void(gis::TfrmExportarHistorico&)> MostrarExportacao;
  // "Exportar Setor" (the sector's first polygon) and "Exportar Macro Setor".
  void ExportarSetor1Click();
  void miMacroExportaSetorClick();

protected:
  void AoFechar() override;

private:
  // A new route drawn on the page, its stretches geocoded or typed.
  void IniciarNovaRota(bool comGeocode);
  void ReposicionarPacman(tabelas::Tabela& t, const char* origem);
  void CriarMenus();
  void CriarMenusRotas(const std::function<void(QMenu*)>& historico);
  void AbrirRotas();
  bool IrParaRota(int codigo);
  int QuantidadeTrechos();
  void InserirTrecho(const QString& rua, const QString& inicio, const QString& fim, const QString& tipo,
                     const std::vector<std::pair<double, double>>& pontos);
  std::string TextoTrechoAtual();
  void RenumerarAfastados();
  void ArmarRota(bool geocode, bool armar);
  void DesarmarRota();
  void ConcluirTrechoFinal();
  void AplicarRotas();
  void LiberarPacman(int codigo);
  tabelas::Tabela& TabelaPacmanAtual();
  // The corridor burn's shared pieces of both checks.
  void EsvaziarVisitados();
  std::vector<const web::GArrayLatLng*> TrilhasHistorico() const;
  static setores::TOpcoesQueima OpcoesQueima(TfrmAguarde& aguarde);
  static void AdicionarPacmanColeta(tabelas::Tabela& pacman, web::GArrayPacman& lista);
  void CriarSubmenuTipos();
  void ExportarPoligono(const web::GArrayLatLng& pontos, const QString& titulo);
  std::unique_ptr<TfrmSelecionarMacroSetores> SelecaoMacroSetores();
  void MostrarMenu(double latitude, double longitude);
  void ArmarEsc(QAction* acao, bool armar);
  std::string OpcoesMacroSetor(int codigo, const std::string& cor) const;
  web::GPolygon* MacroSetor(int codigo) const;
  web::GSetor* Setor(int codigo) const;
  std::vector<std::pair<double, double>> PontosEditados();
  // Fills the sector dialog from the open sector row (none: the defaults of a new sector).
  void PrepararDialogoSetor(TfrmInfoMacroSetor& d, bool comLinha);
  // Writes the dialog's values into the sector row in edit; false (after the message) when a
  // value does not convert, and nothing is posted.
  bool GravarDialogoSetor(TfrmInfoMacroSetor& d, bool novo);
  std::vector<std::pair<int32_t, QString>> ListaDe(tabelas::Tabela& t, const char* descricao);
  QString AssociacoesOperacao(tabelas::Tabela& t, const char* parametro, int codigo);

  TdmPrincipal& dm_;
  std::unique_ptr<web::ICorrecaoPagina> correcao_;
  std::unique_ptr<web::TExternalContainer> container_;
  std::unique_ptr<TfrmGisVisualizarRotas> selecaoRotas_;
  bool ativa_ = false;
};

// The editor in the screen factory, for the menu's "Ferramenta GIS".
void RegistrarTelaGIS(TdmPrincipal& dm);

}  // namespace cliente
