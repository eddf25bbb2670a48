#pragma once
// The map side of the report preview ("Mapas"): one page of the pages folder
// (frmRelatorioVisitas, with historicos.js) in its two map types, the vector map 'V' and the
// satellite 'S' (the first by the company's MAPA_INICIAL, "GOOGLE" choosing the satellite, and
// btMapas switching them on the same page, so everything drawn stays). It draws the event chosen in
// the grid, the vehicle's tracks with their stops, the operation's customers and references of
// the visible area, the realised sectors and the stay labels, and answers the page's balloons.
//
// Every call goes to the page as a function of its table with one JSON list of arguments (never
// script text); a visible-area update goes as batches of calls ("lote"), so thousands of objects
// cost a few round trips. The customers and references come from the server's asynchronous
// proxy, waited for with the window painting up to the request time-out; past it the layers stay
// empty (and are asked again at the next locate).
#include <QFuture>
#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/relatorios/operacionais/unRelatorioPreview.h"
#include "cliente/web/UMyExternal.h"
#include "cliente/web/modelo/unGoogle.h"

class QAction;
class QMenu;
class QStatusBar;
class QToolButton;

namespace ServidorDataBase_Async {
class IServidorDB_Async;
}
namespace ServidorDataBase_Intf {
class ListaCliRef;
class TCliRefLista;
}  // namespace ServidorDataBase_Intf

namespace cliente {

namespace web {
class PaginaMapa;
}
class TfrmFormSkinEdit;

class TMapaRelatorioPreview : public IMapaPreview, public web::IDonoPagina {
public:
  TMapaRelatorioPreview(TfrmRelatorioPreview& preview, QWidget* tsMapas, const std::filesystem::path& pasta);
  ~TMapaRelatorioPreview() override;

  web::PaginaMapa* wbGoogle;
  QStatusBar* BarraStatus;
  QToolButton* btMapas;
  QMenu* pmGoogle;
  QAction *miMostrarHistorico, *miRemoverHistorico, *miInserirCliente, *miInserirReferencia, *miMostrarSetores,
      *miPermanencia, *miImprimir, *miMostrarEsconderClientesReferencias;

  // ---- what the window tells the map
  void CarregarPagina() override;
  void VeiculoSelecionado(const TInfoVeiculo& v) override;
  void LocalizarEvento(int32_t codigo, const TInfoVeiculo& v, bool primeiro) override;
  void MapaExibido() override;
  void Parar() override { FPararAtualizacao = true; }

  // ---- handlers
  void btMapasClick();
  void MostrarEvento(int32_t codigo);
  void miMostrarHistoricoClick();
  void miRemoverHistoricoClick();
  // The vehicle's track of the period (shown again when already drawn); false without points.
  bool MostrarHistorico(int32_t veiculo, int32_t operacao, TDateTime inicio, TDateTime fim);
  void CarregarCliRef(const TInfoVeiculo& v);
  // The server's answer: the customers and references of the operation (or itineraries).
  void ReceberCliRef(ServidorDataBase_Intf::TCliRefLista& r);
  // Everything the visible-area updates drew forgotten and taken off the page (another
  // operation's vehicle does it for the customers and references).
  void EsquecerDesenhados(bool eventos);
  // Visible-area updates that ran to their end.
  int AtualizacoesFeitas() const { return FAtualizacoesFeitas; }
  // A new customer or reference at the clicked point for the shown vehicle's operation, drawn once
  // saved (the program holds the editors; without them the items stay disabled).
  void miInserirClienteClick() { InserirCliRef(true); }
  void miInserirReferenciaClick() { InserirCliRef(false); }
  void InserirCliRef(bool cliente);
  // Where the page's menu was last opened.
  double LatitudeClicada = 0, LongitudeClicada = 0;
  // Shows the editor and tells whether it was saved; unset: modal (tests answer it).
  std::function<bool(TfrmFormSkinEdit& editor)> MostrarEditorCliRef;
  void miMostrarSetoresClick();
  void miPermanenciaClick();
  void miMostrarEsconderClientesReferenciasClick();
  void pmGooglePopup();
  void miImprimirClick();
  void AplicarNivelZoom(int32_t operacao);

  // ---- the page's callbacks
  QWidget* JanelaDona() override;
  void AtivarBrowser(const QString& tipo) override;
  QFuture<QString> GetInfoHistorico(int indexHistorico, int indexSegmento, double latIni, double lngIni, double latFim,
                                    double lngFim) override;
  QFuture<QString> GetInfoAlarme(int codigo) override;
  QFuture<QString> GetInfoCliRef(int codigo, const QString& tipo) override;
  void AtualizarCliRef(double latNE, double lngNE, double latSW, double lngSW) override;
  void CancelarAtualizarCliRef() override { FPararAtualizacao = true; }

  // ---- state
  bool PaginaPronta() const { return FMapaPronto; }
  char TipoMapa() const { return FTipo; }
  const web::GArrayHistorico& Historicos() const { return FHistoricos; }
  bool MostrandoCliRef() const { return FMostrarCliRef; }
  int Clientes() const;
  int Referencias() const;
  // How many times the customers and references were asked of the server.
  int PedidosCliRef() const { return FPedidosCliRef; }
  // Each page call as it is sent or batched, in order (the tests read it).
  std::function<void(const QString& funcao, const web::Json& argumentos)> AoChamarPagina;
  // The history period the dispatcher picks (the filter dialog; tests answer it): none when
  // cancelled.
  struct TPeriodoHistorico {
    TDateTime Inicio = 0, Fim = 0;
    bool Limpar = false;
  };
  std::function<std::optional<TPeriodoHistorico>()> PedirPeriodo;
  // How long the customers and references are waited for; unset: the proxy's request time-out.
  std::optional<std::chrono::milliseconds> TempoLimiteCliRef;
  // Reads a customer's (or reference's) area once per code: the server's look-ups unless replaced
  // (the benchmark draws without a server).
  std::function<web::Json(bool cliente, int32_t codigo)> LerArea;
  // The page call of that function, batched while a visible-area update runs.
  void ExecJS(const QString& funcao, web::Json argumentos);

private:
  void Enviar();
  web::Json ChamadaAlarme(const TEventoMapa& e) const;
  web::Json ChamadaCliRef(bool cliente, size_t indice);
  // The customer's or reference's area as a list of positions, or null.
  web::Json AreaCliRef(bool cliente, int32_t codigo);
  std::pair<int, int> TamanhoIcone(const std::string& nome);
  void AtualizarBotao();

  TfrmRelatorioPreview& preview_;
  TdmPrincipal& dm_;
  std::filesystem::path pasta_;
  std::unique_ptr<web::ICorrecaoPagina> correcao_;
  std::unique_ptr<web::TExternalContainer> container_;
  std::shared_ptr<ServidorDataBase_Async::IServidorDB_Async> servidorCliRef_;
  std::unique_ptr<ServidorDataBase_Intf::ListaCliRef> FClientes, FReferencias;
  std::vector<int32_t> FOperacoesCarregadas;
  std::vector<int32_t> FAlarmesDesenhados, FClientesDesenhados, FReferenciasDesenhadas;
  web::GArrayHistorico FHistoricos;
  std::vector<std::string> FChavesHistoricos;
  std::vector<std::pair<int32_t, std::string>> FAreas;  // code (customers positive, references negative), area
  std::map<std::string, std::pair<int, int>> FIcones;
  web::Json FLote;
  int FAtualizacoes = 0;  // visible-area updates running (a nested one may run while the loop breathes)
  int FGeracao = 0;       // the newest update; an older one still running ends at its next batch
  int FPedidosCliRef = 0;
  int FAtualizacoesFeitas = 0;
  int32_t FOperacaoAtual = 0, FVeiculoAtual = 0;
  char FTipo = 'V';
  bool FMapaPronto = false;
  // The next showing of the map fits it to the chosen vehicle's events (until one is located).
  bool FEnquadrarEventos = true;
  bool FPaginaCarregada = false;
  bool FMostrarCliRef = false;
  bool FPararAtualizacao = false;
  bool FHistoricoMostrado = false;
};

}  // namespace cliente
