#pragma once
// "Relatório de Telemetria": the telemetry statistics the application server computes for the
// chosen vehicles, drivers or an operation's groupings over a day's hours or a period, in the
// variants "Sintético", "Sintético por Eventos", "Analítico" and "Sintético por Ranking". The
// request runs on the server while the window polls its progress and stays responsive; the
// answer is shaped by uMontagemTelemetria.h and printed by the detailed template.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cliente/base/ModeloTabela.h"
#include "cliente/base/uDesverticalizacao.h"
#include "cliente/base/unFormSkin.h"
#include "cliente/relatorios/comum/uMolduraRelatorio.h"
#include "cliente/relatorios/estatisticos/uMontagemTelemetria.h"
#include "plataforma/base/datahora.h"
#include "plataforma/tabelas/tabela.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QTimer;

namespace ServidorDataBase_Async {
class IServidorRelatorio_Async;
}
namespace ServidorDataBase_Intf {
class TTelemetria;
}

namespace cliente {

class TdmPrincipal;
class TRelatorioBandas;

// What an operation offers the report: its report types ("01" vehicles, "02" drivers, "03" and
// "04" its two groupings with their names) and how its drivers are known.
struct TOperacaoTelemetria {
  int32_t Codigo = 0;
  bool TemVeiculo = false, TemMotorista = false, TemGrupo1 = false, TemGrupo2 = false;
  std::string DescricaoGrupo1, DescricaoGrupo2;
  // 0: drivers of the local registry; 1: drivers of the integration list.
  int TipoTelemetriaMotorista = 0;
  bool UsaRFID = false;
  bool UsaChaveEstrangeira = false;
};

// A table's name as a grid label: its first letter in capitals, the others in small letters,
// accented ones too ("CAPTAÇÃO" -> "Captação").
std::string RotuloTabelaVinculo(const std::string& nome);

// A text in capitals as the descriptions put it, accented letters too ("Equipe de coleta" ->
// "EQUIPE DE COLETA", "Captação" -> "CAPTAÇÃO").
std::string MaiusculasSimples(const std::string& texto);

// One ticked linked record as the request carries it.
struct TItemVinculado {
  std::string Identificador, CodigoPai;
  // The record's own bounds inside the report's period; 0 when the period's bound applies.
  TDateTime DtIni = 0, DtFim = 0;
};

// The ticked children of the ticked and unticked parents alike, parent by parent in the parent
// table's order: a link date strictly inside the period starts the child's own period there, an
// unlink date strictly inside it ends it there. The tables' filters are left as they were.
std::vector<TItemVinculado> ItensVinculados(tabelas::Tabela& pai, tabelas::Tabela& filho, TDateTime inicio,
                                            TDateTime fim);

// A report duration: "hh:nn:ss" below a day, the whole hours from a day on (26:05:09).
std::string TextoDuracaoTelemetria(double dias);

// A one-character flag of the operation registry: true when it begins with T, t, Y or y.
bool FlagVerdadeira(const std::string& texto);

class TfrmRelatorioTelemetria : public TfrmFormSkin {
  Q_OBJECT

public:
  TfrmRelatorioTelemetria(QWidget* dono, TdmPrincipal& dm);
  ~TfrmRelatorioTelemetria() override;

  static constexpr int kMaximoEventos = 5;

  QComboBox* cbxOperacoes;
  QComboBox* cbxTipoRelatorio;
  QPushButton* btnAplicarFiltroTipoRelatorio;
  QLineEdit* edtBuscaMacros;
  QPushButton* btnFiltrarGrade;
  QTableView* grdItensTelemetria;
  QStackedWidget* pcVeiculosSeleciona;
  QTableView* grdEventos;
  QRadioButton* chkSintetico;
  QRadioButton* chkPorEventos;
  QRadioButton* chkAnalitico;
  QRadioButton* chkporRanking;
  QComboBox* CbxTipoAnalitico;
  QRadioButton* crbNoDia;
  QLineEdit* edtDiaDataIni;
  QLineEdit* edtNoDiaHoraIni;
  QLineEdit* edtNoDiaHoraFim;
  QRadioButton* crbPeriodoDatas;
  QLineEdit* edtPeriodoDataIni;
  QLineEdit* edtPeriodoDataFim;
  QLineEdit* edtPeriodoHoraIni;
  QLineEdit* edtPeriodoHoraFim;
  QComboBox* cbxOrdenacaoCombo;
  QComboBox* cbxOrdenacaoAscDesc;
  QLabel* lblDeForma;  // "de forma", shown with cbxOrdenacaoAscDesc
  QLineEdit* EdtKmAcima;
  QPushButton* btnImprimir;
  QPushButton* btnCancelar;
  QTimer* tmrAtivar;
  // "Filtro Padrão" and "Filtro por Vinculações".
  QTabWidget* pcRelatorio;
  QComboBox* cbxVinculacao;
  QPushButton* btnVinculacao;
  QLabel* lblPai;
  QLabel* lblFilho;
  QTableView* grdPai;
  QTableView* grdFilho;
  QLineEdit* edtFiltroPai;
  QLineEdit* edtFiltroFilho;
  QRadioButton* chkporRankingVinc;

  // Once, a second after the window shows: no operation for the company means
  // "Estatística não disponível" and the window closes.
  void tmrAtivarTimer();
  void cbxOperacoesChange();
  void cbxTipoRelatorioChange();
  // The items of the chosen report type into the grid; the selection emptied.
  void btnAplicarFiltroTipoRelatorioClick();
  void grdItensTelemetriaCellClick(int linha, int coluna);
  void grdItensTelemetriaTitleClick(int coluna);
  void btnFiltrarGradeClick();
  void grdEventosCellClick(int linha, int coluna);
  // The check column's title: with no event chosen the first five rows are chosen, else none.
  void grdEventosTitleClick(int coluna);
  // "Sem Ordenação" hides the direction ("de forma"), any other field shows it.
  void cbxOrdenacaoComboChange();
  void btnImprimirClick();

  // The linked-data page.
  void CarregarVinculacoes();
  void cbxVinculacaoChange();
  void btnVinculacaoClick();
  void cdsPaiAfterScroll();
  void FiltrarPaiFilho(bool pai);
  void grdPaiCellClick(int linha, int coluna);
  void grdFilhoCellClick(int linha, int coluna);
  void grdPaiTitleClick(int coluna);
  void grdFilhoTitleClick(int coluna);
  void pcRelatorioChange();
  // A new day, period or hour: the loaded records no longer match it.
  void LimparVinculacao();
  tabelas::Tabela& cdsPai() { return cdsPai_; }
  tabelas::Tabela& cdsFilho() { return cdsFilho_; }
  const std::vector<TVinculacaoCombo>& Vinculacoes() const { return vinculacoes_; }

  // The chosen operation's item (none without operations).
  const TOperacaoTelemetria* Operacao() const;
  // The chosen report type's code (0 vehicles, 1 drivers, 2 group 1, 3 group 2); -1 none.
  int TipoRelatorio() const;
  TVarianteTelemetria Variante() const;
  // The key a grid row carries to the server: its RFID for drivers of an operation that knows
  // them by RFID in the local registry, its identifier otherwise.
  std::string ChaveLinha(int linha) const;
  // The chosen items, in the order chosen: (key, vehicle code or 0).
  const std::vector<std::pair<std::string, int32_t>>& Selecao() const { return selecao_; }
  tabelas::Tabela& Grade() { return cdsGrade_; }
  tabelas::Tabela& EventosVeiculos() { return cdsEventosVeiculos_; }
  tabelas::Tabela& EventosSelecionados() { return cdsEventosSelecionados_; }
  TMontagemTelemetria& Montagem() { return montagem_; }
  int ContadorLinhas() const { return contadorLinhas_; }
  // The last request sent (null before the first).
  const ServidorDataBase_Intf::TTelemetria* UltimaRequisicao() const { return requisicao_.get(); }
  // Whether a run waits for its answer; whether its wait dialog has been shown.
  bool Aguardando() const { return aguardando_; }
  bool ProgressoMostrado() const { return progressoMostrado_; }
  // The wait dialog of the run waiting (null otherwise).
  TfrmAguarde* Aguarde() const { return aguarde_; }
  // Prints the tables the last run shaped in the variant's template.
  void Imprimir(TVarianteTelemetria variante);
  // Runs after each progress poll of a waiting run (the tests act on the window meanwhile).
  std::function<void()> AposProgresso;

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  bool eventFilter(QObject* o, QEvent* e) override;
  void FormShow();
  void TrocarVariante();
  void CarregarEventosOperacao();
  bool NaSelecao(const std::string& chave) const;
  void Alternar(int linha);
  void RepintarGrade();
  bool LerPeriodo(TDateTime& inicio, TDateTime& fim);
  std::unique_ptr<ServidorDataBase_Intf::ListaEstatisticos> AguardarRelatorio(
      const ServidorDataBase_Intf::TTelemetria& requisicao);
  // What a print run's descriptions depend on, read when "Imprimir" is pressed.
  struct TContextoDescricao {
    TOperacaoTelemetria Operacao;
    int Tipo = 0;  // the request's report type
    TVarianteTelemetria Variante = TVarianteTelemetria::Sintetico;
    bool Vinculacao = false;
    int TipoAnalitico = 0;
    std::string RotuloPai;  // the linked parent table's label
  };
  // A row of a description look-up.
  struct TRegistroBusca {
    int64_t Codigo = 0;
    std::string Identificador, Descricao, Chave, Rfid, Pai;
  };
  // The run's look-ups, each read once when first needed.
  struct TBuscasDescricao {
    std::optional<std::vector<TRegistroBusca>> veiculos, veiculosOperacao, motoristasLocal, motoristasIntegracao,
        grupos1;
    void Limpar();
  };
  TDescricaoTelemetria Descrever(const ServidorDataBase_Intf::TEstatistico& e, const TContextoDescricao& c);
  template <class Preencher>
  const std::vector<TRegistroBusca>& Busca(std::optional<std::vector<TRegistroBusca>>& cache, const char* nome,
                                           Preencher&& preencher);
  // "Veículo: <identifier> - <description>" of the user's vehicles, or of the operation's.
  std::string TextoVeiculo(int32_t codigo, bool daOperacao, int32_t operacao);
  // "Motorista : <key> - <name>" of a group report's driver; soChave: the local registry by key only.
  std::string TextoMotoristaGrupo(const std::string& motorista, const TOperacaoTelemetria& op, bool soChave);
  // "<group 1 name> : <identifier> - <description>".
  std::string TextoGrupo1(const std::string& grupo, const TOperacaoTelemetria& op);
  // The loaded parent of that code (whatever the search shows); its description its code when
  // the table has none.
  bool LinhaPai(const std::string& cod, TRegistroBusca& pai);
  // The loaded child of that return value (whatever the search shows), the one under `codigoPai`
  // first; `Rfid` holds its child code and `Pai` its parent's.
  bool LinhaFilho(const std::string& retorno, const std::string& codigoPai, TRegistroBusca& filho);
  void ImprimirRanking();
  void ImprimirPorEventos();
  void ImprimirRankingVinculado();
  void RegistrarCabecalho(TRelatorioBandas& rel);
  // The current item's first statistics row (1-based); 0 when it has none.
  int LinhaEstatistica() const;

  void EsvaziarVinculos(bool aberto);
  void MarcarLinha(tabelas::Tabela& t, const std::string& valor);
  bool PaginaVinculacao() const;

  TdmPrincipal& dm_;
  std::vector<TVinculacaoCombo> vinculacoes_;
  tabelas::Tabela cdsPai_{"cdsPai"}, cdsFilho_{"cdsFilho"};
  std::unique_ptr<ModeloTabela> modeloPai_, modeloFilho_;
  // Loaded since the last period change (closed lists print nothing).
  bool vinculosAbertos_ = false;
  bool carregandoVinculacao_ = false;
  bool todosPaisMarcados_ = false, todosFilhosMarcados_ = false;
  // The current parent's children filter, kept for the searches.
  std::string filtroFilhos_;
  std::shared_ptr<ServidorDataBase_Async::IServidorRelatorio_Async> async_;
  std::vector<TOperacaoTelemetria> operacoes_;
  tabelas::Tabela cdsGrade_, cdsEventosVeiculos_, cdsEventosSelecionados_;
  std::unique_ptr<ModeloTabela> modeloGrade_, modeloEventos_;
  std::vector<std::pair<std::string, int32_t>> selecao_;
  TMontagemTelemetria montagem_;
  std::unique_ptr<ServidorDataBase_Intf::TTelemetria> requisicao_;
  TBuscasDescricao buscas_;
  TfrmAguarde* aguarde_ = nullptr;
  bool mostrado_ = false;
  bool aguardando_ = false;
  bool progressoMostrado_ = false;
  relatorios::TLogoTemplate logoReferencia_, logoRanking_, logoPorLinha_, logoRankingVinc_;
  // The position under the current parent of the linked ranking.
  int posicaoVinc_ = 0;
  // The by-events description heading: kept from the last run that set it.
  std::string tituloEventos_ = "Veículo";
  // The ranking's description heading: kept from the last run that set it.
  std::string tituloRanking_ = "Descrição";
  // The shaded lines the window's line templates printed, never reset.
  int contadorLinhas_ = 0;
  // Print state of the detailed template: a partial event printed on the page; the last average
  // printed unknown.
  bool eventoParcial_ = false;
  bool velocidadeDesconhecida_ = false;
};

}  // namespace cliente
