#pragma once
// TfrmAberturaSetores ("Liberação de Frota"): how the release of the fleet to today's sectors is
// going. "Agenda": the user's sectors scheduled for today and still waiting for a truck;
// "Exportação" (or "Aguardando" while the company exported nothing): the day's exported work
// orders, else a copy of the agenda; "Inconformidades": the refused openings; "Chegada" (or "Em
// Execução"): the trucks that opened a sector. The pump hands it the opened and finished sectors
// and the news of a new export; "Apoio" and "Tratar" treat a nonconformity on the server.
//
// One instance, registered in the screen factory as "TfrmAberturaSetores".
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/base/unFormSkin.h"
#include "cliente/nucleo/uTelasRastreamento.h"
#include "cliente/rastreio/unSelecionarSetor.h"
#include "plataforma/tabelas/tabela.h"

class QAction;
class QComboBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QTimer;

namespace cliente {

class TdmPrincipal;
class TfrmAguarde;
class ModeloTabela;

class TfrmAberturaSetores : public TfrmFormSkin, public IRecebedorLiberacaoFrota, public IDestinoSelecaoSetor {
  Q_OBJECT

public:
  TfrmAberturaSetores(QWidget* dono, TdmPrincipal& dm);
  ~TfrmAberturaSetores() override;
  static TfrmAberturaSetores* Instancia();

  // ---- components
  QTabWidget *spcPainel, *spcLiberacao;
  QWidget *stsLiberacao, *stsChegada, *stsAgenda, *stsExportacao;
  QGroupBox *gbAgenda, *gbExportacao, *sgbInconformidades, *gbChegada, *sgbFiltros;
  QSplitter* spcSplitter;
  QTableView *sdgAgenda, *sdgExportacao, *sdgInconformidades, *sdgChegada;
  QComboBox *cbxPeriodos, *cbxOperacoes;
  QPushButton* btnCancelarFiltro;
  QTimer *tmrMaximize, *tmrAtualizarEventos;
  QMenu* pmMenu;
  QAction *miApoio, *miAtividades, *miTratar;

  // ---- tables
  tabelas::Tabela qryAgendaPendente, qryExportadoPendente{"qryExportadoPendente"}, qryInconformidades,
      qrySetoresAbertos, qrySetoresRealizados, qryTiposSetores, qryDataHoraAbertura, qryVeiculosUsuario;

  // ---- fixed at opening
  double Hoje = 0;    // the date and time of the opening
  int DiaSemana = 0;  // 1 Sunday ... 7 Saturday
  int CodigoEmpresa = 0, CodigoUsuario = 0;

  // ---- state
  bool ModoExportacao = false;
  bool Iniciando = false;
  // How long the export list is awaited; unset: the proxy's request time-out. Set before the
  // first show.
  std::optional<std::chrono::milliseconds> TempoLimiteExportacao;

  // ---- routines
  void Iniciar();
  void Finalizar();
  // The day's exported sectors, or none (failed, refused or not answered in time); sets export
  // mode and the tab's caption.
  std::unique_ptr<ServidorDataBase_Intf::TListaSetores> CarregarListaSetoresExportados();
  void AtualizarPeriodos();
  void RemoverRealizados();
  void CarregarInconformidades();
  void InserirRegistroDataSet(const sdb::TSetor& Setor, tabelas::Tabela& Tabela, bool DesligarControles);
  void RemoverRegistro(tabelas::Tabela& Tabela, const std::string& Campos, const std::vector<tabelas::Valor>& Valor);
  void CarregarContadorPaginas();
  void Filtrar();
  void SetFiltro(const std::string& filtro);
  // A title click on a grid: its table sorted by the column, turned when already ascending on it.
  void OrdenarGrade(QTableView* grade, int coluna);

  // ---- the pump's entries (main thread)
  void ProcessarEventoAbertura(const sdb::TSetor& Setor) override;
  void ProcessarEventoFechamento(const sdb::TSetor& Setor) override;
  void RecarregarSetoresExportacao() override;

  // ---- nonconformities
  void pmMenuPopup(QTableView* grade);
  void miApoioClick();
  void miTratarClick();
  void miAtividadesClick(QTableView* grade);
  void MoverInconformidade(int32_t CodigoSetor, const std::string& InformacaoAdicional);
  void SetorSelecionado(int32_t CodigoSetor, const std::string& InformacaoAdicional) override {
    MoverInconformidade(CodigoSetor, InformacaoAdicional);
  }
  // Who "Tratar" opens, modally (tests answer it themselves).
  std::function<void(TfrmSelecionarSetor&)> ExibirSelecao;

signals:
  // The counters were written again (every change ends here).
  void contadoresAtualizados();

protected:
  void showEvent(QShowEvent* e) override;
  void AoFechar() override;

private:
  void ProcessarAberturaSucesso(const sdb::TSetor& Setor);
  void ProcessarAberturaInconformidade(const sdb::TSetor& Setor);
  void ProcessarFechamento(const sdb::TSetor& Setor);
  void CarregarExportacao();
  void PreencherFiltros();
  void AbrirAgenda();
  void PreencherHoraAbertura(tabelas::Tabela& t);
  bool VeiculoDoUsuario(int32_t codigo);
  void tmrAtualizarEventosTimer();
  void Log(const std::string& texto);
  void Recarregar();

  TdmPrincipal& dm_;
  std::unique_ptr<TfrmAguarde> aguarde_;
  ModeloTabela *mAgenda_ = nullptr, *mExportacao_ = nullptr, *mInconformidades_ = nullptr, *mChegada_ = nullptr;
  std::vector<int64_t> operacoesOferecidas_;
  std::vector<std::string> periodosOferecidos_;
  bool mostrado_ = false, finalizado_ = false, colunasOcultas_ = false;
};

void RegistrarTelaAberturaSetores(TdmPrincipal& dm);

}  // namespace cliente
