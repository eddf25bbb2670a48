#pragma once
// "Roteirizador": the calculation window the route planner opens with "Calcular". It lists the
// itinerary's stops, lets the user fix stops right after the start and right before the
// destination, and on "Iniciar" deletes the derived points of an earlier calculation, asks the
// application server for the distance matrix (its distance cache), completes the missing pairs
// through the hidden route page or the map service (each learnt pair stored in the cache), fills
// the travel times from the speed table, runs the one-vehicle search on its own thread and closes
// with the route text. The window owns the search: closing or freeing it stops and joins the
// thread, and nothing the search sends arrives after that.
#include <QElapsedTimer>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "cliente/roteirizacao/uRoteirizadorCalculo.h"
#include "cliente/web/UMyExternal.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace ServidorDataBase_Async {
class IServidorMapLink_Async;
}

namespace cliente {

class TdmPrincipal;
namespace web {
class PaginaMapa;
}

class TfrmRoteirizadorCalculo : public TfrmFormSkin, public web::IDonoPagina {
  Q_OBJECT

public:
  // `paradas`: the planner's stop rows (first the start base, last the end base). `matriz`: the
  // planner's matrix of earlier calculations, given back completed.
  TfrmRoteirizadorCalculo(QWidget* dono, TdmPrincipal& dm, tabelas::Tabela& paradas, TDateTime partida,
                          TDateTime retornoMaximo, TDateTime diaItinerario, bool usarPagina, double fatorCorrecao,
                          ServidorDataBase_Intf::ListaPontosRoterizado& matriz);
  ~TfrmRoteirizadorCalculo() override;

  // Set by the planner before showing.
  bool IgnorarJanelas = false;
  tabelas::Tabela* TabelaVelocidades = nullptr;  // DISTANCIA_PERCORRIDA, VELOCIDADE_MEDIA
  double TempoMaximoEspera = 0, TempoTolerancia = 0;
  int MaxFilhosPesquisados = 3, MaxNosPesquisados = 2;
  // The map screen's removal of a derived point by its stop code, when the map is showing.
  std::function<void(int codigo)> RemoverParadaCodigo;

  // The result: the route text ("" when no route was found).
  std::string RotaCalculada;

  void btnIniciarClick();
  void btnAbortarClick();
  void btnInserirClick();
  void btnApagarClick();
  void BtnInserirFimClick();
  void BtnApagarFimClick();
  void Processar();

  // The page bridge.
  QWidget* JanelaDona() override { return this; }
  void AtivarBrowser(const QString& tipo) override;
  void ReceberResumoRoteirizacao(int codigo, int proximoCodigo, const QString& resposta) override;

  bool Abortado() const { return abortado_; }
  // The search is running on its thread.
  bool BuscaEmAndamento() const;
  // The search thread's body has ended (after a stop request, within one node's work).
  bool BuscaConcluida() const { return busca_.Busca && busca_.Busca->Concluida(); }
  const std::vector<roteirizacao::uRoteirizadorCalculo::TFixo>& Ordenados() const { return ordenados_; }
  const std::vector<roteirizacao::uRoteirizadorCalculo::TFixo>& OrdenadosFim() const { return ordenadosFim_; }
  // Page requests made so far ("roteirizarResumo" arguments), in order.
  const std::vector<std::string>& PedidosPagina() const { return pedidosPagina_; }
  int PedidosServico() const { return pedidosServico_; }

  QComboBox *cbxOrdernado, *CbxOrdernadoFim;
  QTableWidget *grdOrdenados, *grdOrdenadoFim;
  QPushButton *btnInserir, *btnApagar, *BtnInserirFim, *BtnApagarFim, *btnIniciar, *btnAbortar;
  QProgressBar* pbProgresso;
  QLabel *lblProgresso, *lblTempoCalculado;
  QTimer* tmrSupervisor;
  web::PaginaMapa* wbGoogle = nullptr;

protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

private:
  using TFixo = roteirizacao::uRoteirizadorCalculo::TFixo;
  void PreencherCombos();
  void MostrarLista(QTableWidget* grade, const std::vector<TFixo>& lista);
  void Inserir(QComboBox* combo, std::vector<TFixo>& lista, QTableWidget* grade);
  void Apagar(std::vector<TFixo>& lista, QTableWidget* grade);
  void Texto(const QString& texto);
  void Passo();
  void RoteirizarPagina();
  void PedirPagina();
  void tmrSupervisorTimer();
  void RoteirizarMapLink();
  void PedirServico();
  void GravarCache(const roteirizacao::uRoteirizadorCalculo::TParCache& par);
  void ConcluirDistancias();
  void IniciarBusca();
  void TerminarBusca(const std::string& textoRota);
  void Falhar(const QString& mensagem);
  void LiberarBusca();

  TdmPrincipal& dm_;
  tabelas::Tabela& paradas_;
  ServidorDataBase_Intf::ListaPontosRoterizado& matriz_;
  roteirizacao::uRoteirizadorCalculo::TSelecao selecao_;
  roteirizacao::uRoteirizadorCalculo::TConfiguracao cfg_;
  TDateTime diaItinerario_;
  bool usarPagina_;
  std::vector<TFixo> ordenados_, ordenadosFim_;
  roteirizacao::uRoteirizadorCalculo::TBuscaMontada busca_;
  std::shared_ptr<roteirizacao::unPathFinder::TProgresso> progresso_;
  std::unique_ptr<roteirizacao::uRoteirizadorCalculo::TFaseDistancias> fase_;
  std::unique_ptr<tabelas::Tabela> cache_;
  std::unique_ptr<web::TExternalContainer> container_;
  std::shared_ptr<ServidorDataBase_Async::IServidorMapLink_Async> servico_;
  std::optional<roteirizacao::uRoteirizadorCalculo::TPar> parServico_;
  QTimer* tmrServico_ = nullptr;
  QElapsedTimer relogio_;
  std::vector<std::string> pedidosPagina_;
  int pedidosServico_ = 0;
  int ticks_ = 0;
  bool abortado_ = false;
  bool encerrado_ = false;
  bool buscaIniciada_ = false;
};

}  // namespace cliente
