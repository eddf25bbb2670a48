#pragma once
// TfrmRoteirizadorMapa: the itinerary being planned on the route map page. The route planner
// creates it once, fills its settings and shows it modally from its "Mapa"; here the route is
// drawn, routed leg by leg through the page (the map service behind the page bridge), given the
// rest stops of a road itinerary, summarised and written back into the planner's tables ("&OK",
// also on every close). The screen is the route's ITelaRota (page calls, settings, messages) and
// the page's owner (its callbacks); the planner is reached only through IPlanejadorRota.
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "cliente/base/unFormSkin.h"
#include "cliente/roteirizacao/uPlanejadorRota.h"
#include "cliente/roteirizacao/unRoteirizadorMapa.h"
#include "cliente/web/UMyExternal.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace ServidorDataBase_Intf {
class TServidorMapLink_AsyncProxy;
}

namespace cliente {
class IRelatorio;
class TdmPrincipal;
namespace web {
class PaginaMapa;
}
}  // namespace cliente

namespace cliente::roteirizacao {

class TfrmResumoItinerario;
class TfrmNovoClienteReferenciaRota;
class TfrmRoteirizadorParadaEdita;
class TfrmRelatorioInstrucoesItinerario;

class TfrmRoteirizadorMapa : public TfrmFormSkin, public web::IDonoPagina, public ITelaRota {
  Q_OBJECT

public:
  TfrmRoteirizadorMapa(QWidget* dono, TdmPrincipal& dm, IPlanejadorRota& planejador);
  ~TfrmRoteirizadorMapa() override;

  // ---- settings the planner gives before showing
  std::unique_ptr<TRota> Rota;  // none for an itinerary never drawn here yet
  std::string RotuloDiaSemana;
  TDateTime InicioDeslocamento = 0, FimDeslocamento = 0;
  TDateTime HoraPartida = 0;
  double PermanenciaPadrao = 0;
  bool ItinerarioRodoviario = false;
  // The planner edits a saved itinerary: the first showing reads the route from its tables.
  bool ItinerarioSalvo = false;
  int NivelReferencias = 0, NivelCirculoReferencias = 0;

  // ---- vehicle (CarregarVeiculo)
  int32_t CodigoVeiculo = 0;
  int32_t Categoria = 0;
  int32_t CapacidadeTanque = 100;
  double FatorCorrecaoVeiculo = 1;
  double ConsumoMedio = 0;
  int32_t VelocidadeMedia = 0;
  int32_t VelocidadeMediaItinerario = 0;
  ServidorDataBase_Intf::TDadosVeiculo DadosVeiculo;

  // ---- working state
  int ParadaSelecionada = -1;
  int32_t CodigoSelecionado = 0;
  std::pair<double, double> PosicaoMouse{0, 0};

  // ---- the planner's calls
  void DefinirDiaSemana(const std::string& dia);
  void CarregarVeiculo(int32_t codigo);
  void DefinirTitulo(const std::string& descricao);
  void AtualizarRota();
  // The calculation window's: the first stop with that key leaves the route's list.
  void RemoverParadaCodigo(int32_t codigo);

  // ---- commands
  void FormShow();
  void btnSalvarClick();
  void btnRoteirizarClick();
  void btnCalcularDescansoClick();
  void btnCalcularClick();
  void miMarcarTrechosClick();
  void miResumoRotaClick();
  void miInstrucoesClick();
  void miExcluirClick();
  void miRetirarRotaClick();
  void miInserirRotaClick();
  void PassagemObrigatoriaClick();
  void NasCoordenadasDoMouseClick();
  void miReposicionarParaReferenciaClick();
  void miCoordenadasMouseClick();
  void miLocalizarEnderecoClick();
  void miClienteReferenciaClick();
  void miEditarClick();
  // The stop editor the commands share: the planner's one, or else this screen's own (made at first
  // use).
  TfrmRoteirizadorParadaEdita& Editor();
  void pmBrowserPopup();

  // The routing run: Roteirizar starts it; RoteirizarAguardando also waits for its end (the road
  // itinerary's way). The run's end (conclusion, failed leg, time-out) is the route's.
  void Roteirizar();
  void RoteirizarAguardando();
  bool RoteirizacaoEncerrada() const { return !Rota || Rota->RoteirizacaoEncerrada(); }
  void tmrTimeoutTimer();

  bool PaginaCarregada() const;
  // The mouse came over the page (once it is ready): it takes the focus, and so does the map in it.
  void MouseSobreMapa();
  // The summary dialog shown by "Resumo da Rota": filled, then handed to this (tests answer it);
  // true for "&Salvar". By default shown modally.
  std::function<bool(TfrmResumoItinerario&)> MostrarResumo;
  // The same for the customer or reference pick (configured, not yet shown).
  std::function<bool(TfrmNovoClienteReferenciaRota&)> MostrarEscolha;
  std::function<bool(TfrmRoteirizadorParadaEdita&)> MostrarEditor;
  std::function<bool(TfrmRelatorioInstrucoesItinerario&)> MostrarInstrucoes;
  // Where a printout goes (the preview by default).
  std::function<void(IRelatorio&)> ExibirImpressao;

  // ---- components
  web::PaginaMapa* wbGoogle = nullptr;
  QLabel *lblCarregando, *PainelLat, *PainelLon;
  QPushButton *btnSalvar, *btnRoteirizar, *btnCalcularDescanso, *btnCalcular;
  QMenu* pmBrowser;
  QAction *miCoordenadasMouse, *miLocalizarEndereco, *miClienteReferencia;
  QAction *miInserirRota, *miRetirarRota, *miExcluir, *miEditar, *miReposicionar, *miReposicionarParaEndereco,
      *miReposicionarParaReferencia, *miNasCoordenadasDoMouse, *miPassagemObrigatoria, *miResumoRota, *miMarcarTrechos,
      *miInstrucoes;
  QTimer* tmrTimeout;
  tabelas::Tabela qryParametrosVeiculo;
  tabelas::Tabela cdsReferencias;
  tabelas::Tabela qryEstados, qryCidades;

  // ---- ITelaRota
  std::optional<std::string> Chamar(const std::string& funcao, const std::string& argumentos) override;
  void Enviar(const std::string& funcao, const std::string& argumentos) override;
  std::string RotuloDia() const override { return RotuloDiaSemana; }
  double FatorCorrecao() const override { return FatorCorrecaoVeiculo; }
  bool Rodoviario() const override { return ItinerarioRodoviario; }
  tabelas::Tabela* TabelaVelocidades() override { return &planejador_.Velocidades(); }
  void RoteirizarNovamente() override;
  std::string BuscarEndereco(double latitude, double longitude, const std::string& origem) override;
  // The city table's row by the city's name (the text before " - "), else the city nearest to the
  // position; "CIDADE - UF" of the row found and its keys, none (0) when the name is not there.
  TCidadeParada CidadeDaParada(const std::string& cidadeEstado, double latitude, double longitude) override;
  void Aguarde(const std::string& texto) override;
  void Mensagem(const std::string& texto) override;
  void LogErro(const std::string& texto) override;

  // ---- the page's callbacks
  QWidget* JanelaDona() override { return this; }
  void Mensagem(const QString& texto) override { Mensagem(texto.toStdString()); }
  std::optional<int> NivelReferencia() override { return NivelReferencias == 0 ? 4 : NivelReferencias; }
  std::optional<int> NivelCirculoReferencia() override {
    return NivelCirculoReferencias == 0 ? 2 : NivelCirculoReferencias;
  }
  tabelas::Tabela* TabelaReferencias() override { return &cdsReferencias; }
  void AtivarBrowser(const QString& tipo) override;
  void ReceberRoteirizacao(int index, int indexProximo, int posicao, const QString& instrucoes) override;
  void ReceberRetornoJavaScript(const QString& resposta) override;
  void SelecionarPontoParada(int codigo) override;
  void PosicaoSegmento(int posicao) override;
  void MarcarTrechos(int pontoInicio, int segmentoInicio, int pontoFinal, int segmentoFinal, bool marcar) override;
  void AtualizaCoordenadas(const QString& latitude, const QString& longitude) override;

  // How long a page answer is awaited (the routing requests' time-out is tmrTimeout's).
  std::chrono::milliseconds EsperaPagina{10000};

protected:
  bool eventFilter(QObject* objeto, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  void CriarRota();
  // The tolls of a routed road itinerary, once per routing; the answer text, empty when none
  // were asked.
  std::string CalcularPedagios(const char* origem);
  void MostrarAguarde(int maximo);
  void FecharAguarde();
  void Encadear(TRota::TAndamento andamento);
  // A new stop row of the planner's table, posted; its key and position.
  std::pair<int32_t, int32_t> NovaLinhaParada();

  TdmPrincipal& dm_;
  IPlanejadorRota& planejador_;
  std::unique_ptr<web::ICorrecaoPagina> correcao_;
  std::unique_ptr<web::TExternalContainer> container_;
  std::unique_ptr<ServidorDataBase_Intf::TServidorMapLink_AsyncProxy> mapLink_;
  TfrmRoteirizadorParadaEdita* editor_ = nullptr;
  bool MostrarEditorModal();
  void DefaultsEditor();
  // A new out-of-route stop before the last one, of the editor's values at that position.
  void InserirParadaDoEditor(double lat, double lng, double latR, double lngR);
  QPointer<TfrmAguarde> aguarde_;
  bool paginasLigadas_ = false;
  bool seguirMouse_ = false;
  bool salvando_ = false;
  int execucaoPedida_ = 0;  // the run whose request tmrTimeout times
};

}  // namespace cliente::roteirizacao
