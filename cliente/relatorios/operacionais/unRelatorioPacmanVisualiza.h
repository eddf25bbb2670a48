#pragma once
// "Visualização Cumprimento de Setor": the result of one run of the sector fulfilment window.
// Its "Relatório" tab lists the unfulfilled points of the run (the caller's own table) one
// sector at a time; its "Mapas" tab draws the chosen sector's outline, its track pieces and its
// collection points coloured by burnt (yellow) or not (red) on the page
// frmRelatorioPacmanVisualiza, which announces itself through the bridge (AtivarBrowser). The
// sector is drawn when the page comes up or when the map tab is shown again with another sector.
// Without a pages folder the map tab is hidden. Every page call is logged
// ("ExecJavaScript -> f(args)") and goes to the page as a JSON list.
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/web/UMyExternal.h"
#include "cliente/web/modelo/unGoogle.h"

class QComboBox;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class QWidget;

namespace tabelas {
class Tabela;
}

namespace cliente {

class TdmPrincipal;
namespace web {
class PaginaMapa;
}

// One sector of the run with what the view draws of it (the view owns them).
class TInfoSetor {
public:
  int32_t Codigo = 0;
  std::string Apelido;
  std::unique_ptr<web::GArrayHistorico> Historico;  // the track pieces
  std::unique_ptr<web::GArrayPacman> Pacman;        // burn colours
  std::unique_ptr<web::GSetor> Setor;               // the outline
};

class TfrmRelatorioPacmanVisualiza : public TfrmFormSkin, public web::IDonoPagina {
  Q_OBJECT

public:
  // imprimir: prints the run's layout for one sector's code, or every sector with 0.
  TfrmRelatorioPacmanVisualiza(QWidget* dono, TdmPrincipal& dm, std::function<void(int32_t setor)> imprimir);
  ~TfrmRelatorioPacmanVisualiza() override;

  QComboBox* cbxSetor;
  QTabWidget* pgcControl;
  QWidget* tsRelatorio;
  QWidget* tsMapas;
  QTableView* grdRelatorio;
  QPushButton* btnImprimirTodos;
  QPushButton* btnImprimirSelecionado;
  QPushButton* btnCancelar;
  QTimer* tmrMaximize;
  web::PaginaMapa* wbGoogle = nullptr;  // none without a pages folder

  // The ten track colours, in order; the eleventh piece on is "*".
  static const std::vector<std::string>& Cores();

  void AdicionarSetor(int32_t codigo, const std::string& apelido, std::unique_ptr<web::GSetor> setor,
                      std::unique_ptr<web::GArrayPacman> pacman, std::unique_ptr<web::GArrayHistorico> historico);
  // The grid over the caller's point table (its filters and sorts act on it).
  void DefinirPontos(tabelas::Tabela& pontos);
  int Setores() const { return static_cast<int>(setores_.size()); }
  const TInfoSetor& Setor(int i) const { return *setores_.at(static_cast<size_t>(i)); }
  int32_t SetorAtual = 0;
  int32_t SetorDesenhado() const { return desenhado_; }
  bool MapaDesenhado() const { return mapaDesenhado_; }
  ModeloTabela* ModeloPontos() const { return modelo_.get(); }

  void cbxSetorChange(int indice);
  void pgcControlChange();
  void grdRelatorioCellClick(int linha, int coluna);
  void grdRelatorioTitleClick(int coluna);
  void btnImprimirTodosClick();
  void btnImprimirSelecionadoClick();
  void ImprimirTela1Click();
  void CentralizarPonto();

  // ---- the page
  QWidget* JanelaDona() override { return this; }
  void AtivarBrowser(const QString& tipo) override;
  // Logs the call and sends it when the page is up (dropped otherwise).
  void ExecJavaScript(const QString& funcao, const web::Json& argumentos);

protected:
  void showEvent(QShowEvent* e) override;

private:
  int32_t CodigoSelecionado() const;

  TdmPrincipal& dm_;
  std::function<void(int32_t)> imprimir_;
  std::vector<std::unique_ptr<TInfoSetor>> setores_;
  std::unique_ptr<ModeloTabela> modelo_;
  tabelas::Tabela* pontos_ = nullptr;
  std::unique_ptr<web::ICorrecaoPagina> correcao_;
  std::unique_ptr<web::TExternalContainer> container_;
  int32_t desenhado_ = 0;
  bool mapaDesenhado_ = false;
  bool exibida_ = false;
  std::optional<std::pair<double, double>> centroPendente_;
};

}  // namespace cliente
