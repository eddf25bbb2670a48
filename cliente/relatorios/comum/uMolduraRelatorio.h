#pragma once
// The frame every report window composes: the operation combo ("TODAS" and one item per
// operation the user reaches), the vehicle grid of the chosen operation with its check column,
// the literal search, the selection store, and the print flow's common steps (the wait dialog,
// the empty-answer message, the logo loaded once per template, the preview). Each window states
// its variant as data (TVarianteMoldura) and keeps only what is its own.
//
//   TVarianteMoldura v;  v.Esquema = "RelatorioChat";  v.Selecao = TModoSelecao::Multipla;
//   moldura = new TMolduraRelatorio(this, dm.RemoteAdapterRelatorios(), v, dm.CodigoEmpresa(), dm.CodigoUsuario());
//   layout->addWidget(moldura);
//   moldura->Iniciar();                    // fills the combo, runs the operation change
#include <QPixmap>
#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cliente/base/ModeloTabela.h"
#include "plataforma/tabelas/fonte.h"
#include "plataforma/tabelas/tabela.h"

class QBoxLayout;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;

namespace cliente {
class IRelatorio;
class TRelatorioBandas;
}  // namespace cliente

namespace cliente::relatorios {

enum class TModoSelecao : uint8_t { Unica, Multipla };
// A vehicle counts once (its code) or once per operation (code and operation).
enum class TChaveSelecao : uint8_t { Veiculo, VeiculoOperacao };
// What a click on the check column's title does.
enum class TSelecionarTodos : uint8_t {
  Nada,            // sorts nothing, selects nothing
  EsvaziaSeCheio,  // empties when every listed row is selected, else selects every listed row
  EsvaziaSeAlgum   // empties when anything is selected, else selects every listed row
};

struct TVeiculoSelecionado {
  int32_t CodigoVeiculo = 0;
  int32_t CodigoOperacao = 0;
  int32_t CodigoDispositivo = 0;
  std::string Descricao, Placa, Identificador, Operacao, Empresa;
};

class TSelecaoVeiculos {
public:
  TSelecaoVeiculos(TModoSelecao modo, TChaveSelecao chave) : modo_(modo), chave_(chave) {}
  bool Contem(int32_t veiculo, int32_t operacao) const;
  // Removes the vehicle when selected, else adds it (alone in a single selection).
  void Alternar(const TVeiculoSelecionado& v);
  void Adicionar(const TVeiculoSelecionado& v);
  void Limpar() { itens_.clear(); }
  const std::vector<TVeiculoSelecionado>& Itens() const { return itens_; }
  bool Vazia() const { return itens_.empty(); }
  TModoSelecao Modo() const { return modo_; }

private:
  bool Igual(const TVeiculoSelecionado& a, int32_t veiculo, int32_t operacao) const;
  TModoSelecao modo_;
  TChaveSelecao chave_;
  std::vector<TVeiculoSelecionado> itens_;
};

struct TVarianteMoldura {
  // The schema of the window's remote tables and the names of its three tables.
  std::string Esquema;
  // The all-vehicles table's schema when it is not `Esquema` ("": the same).
  std::string EsquemaVeiculos;
  std::string TabelaOperacoes = "ListarOperacoesControle";
  std::string TabelaVeiculos = "MostrarVeiculos";
  std::string TabelaVeiculosOperacao = "MostrarVeiculosOperacao";
  TModoSelecao Selecao = TModoSelecao::Multipla;
  TChaveSelecao Chave = TChaveSelecao::Veiculo;
  TSelecionarTodos TituloSelecao = TSelecionarTodos::EsvaziaSeCheio;
  // A change of operation keeps the selection (it empties it otherwise).
  bool ManterSelecaoAoTrocar = false;
  // Operation rows whose code is not above 0 are left out of the combo.
  bool SomenteOperacoesComCodigo = true;
  // While "TODAS" lists every operation's vehicles, the search also looks in the operation's name
  // (and the hints say so); with one operation chosen its name tells nothing apart.
  bool BuscaPorOperacao = false;
};

// The client's own check column of a list ("SELECIONADO", one character, title " ", width 3): the
// lists do not carry it, so it joins them as a computed field.
tabelas::DefCampo CampoSelecao();

// The check images: 0 an empty box, 1 a checked one, 16 x 16.
const QPixmap& ImagemSelecao(int indice);

// The check column (column 0) of a window's own list: image 1 on the rows `marcada` names, else
// image 0, 2 px from the cell's left and centred down; the other cells as the grid draws them.
class TDelegadoMarcacao : public QStyledItemDelegate {
public:
  TDelegadoMarcacao(QObject* pai, std::function<bool(int linha)> marcada)
      : QStyledItemDelegate(pai), marcada_(std::move(marcada)) {}
  void paint(QPainter* g, const QStyleOptionViewItem& o, const QModelIndex& i) const override;
  // The model's column of the checks when it is not the first (a computed field the list's
  // fields come before).
  void DefinirColuna(int coluna) { coluna_ = coluna; }

private:
  std::function<bool(int)> marcada_;
  int coluna_ = 0;
};

// A window's own list grid "grdResultado": read-only, whole rows selected, no row numbers, the
// check column drawn by TDelegadoMarcacao with `marcada`.
QTableView* NovaGradeMarcacao(QWidget* dono, std::function<bool(int linha)> marcada);

// An hour group's drop-down ("00" to `ultima`) and its spin edit (0 to `ultima`), at `atual`,
// made to read as one whole hour (AparenciaHora).
QComboBox* NovaListaHoras(QWidget* dono, const char* nome, int ultima, int atual);
QSpinBox* NovoCampoHora(QWidget* dono, const char* nome, int ultima, int atual);
// Side by side, the hour's spin edit and its drop-down read as "20 : 20" at 20:07, as if the
// list were the minute: the edit shows the whole hour ("20:00", the time the request uses) and
// the list only its arrow, its hours shown when it opens.
void AparenciaCampoHora(QSpinBox* campo);
void AparenciaListaHoras(QComboBox* lista);

// A window's "Imprimir" (or `imprimir`) and "Cancelar" buttons, at the right of a row added to `raiz`.
std::pair<QPushButton*, QPushButton*> NovosBotoesImpressao(QWidget* janela, QBoxLayout& raiz,
                                                           const QString& imprimir = "Imprimir");

// Enter in a window's search box runs its search, then gives the focus to the list when it shows
// rows (`linhas`).
void BuscarAoTeclarEnter(QLineEdit* caixa, std::function<void()> buscar, QWidget* lista, std::function<int()> linhas);

// A masked date or hour edit wide enough for a whole date.
QLineEdit* NovoCampoMascara(QWidget* dono, const char* nome, const QString& mascara, const QString& texto);

// A window's list in its check grid (made by NovaGradeMarcacao): the model set, the columns as the
// table describes them, and the computed check column shown first and drawn with the checks.
void MostrarGradeMarcacao(QTableView& grade, ModeloTabela& modelo, const tabelas::Tabela& tabela);

// The grid's columns at the display widths their fields give in characters (as the report
// windows' lists are designed), widened from whatever pixels they had; the check column and the
// hidden ones are left as they are.
void LargurasEmCaracteres(QTableView& grade, const tabelas::Tabela& tabela);

// A window's local table emptied for the next report: no filter, no index, its fields kept.
void EsvaziarLocal(tabelas::Tabela& tabela);

// Shows a report built by a window; the preview by default, tests replace it.
std::function<void(IRelatorio&, QWidget* pai)>& ApresentacaoRelatorio();

class TMolduraRelatorio : public QWidget {
  Q_OBJECT

public:
  TMolduraRelatorio(QWidget* pai, std::shared_ptr<tabelas::FonteDados> fonte, TVarianteMoldura variante,
                    int32_t codigoEmpresa, int32_t codigoUsuario);
  ~TMolduraRelatorio() override;

  // FormCreate's part: the combo filled from the operations table (closed again whatever
  // happens), item 0 chosen and the operation change run.
  void Iniciar();

  QComboBox* cbxOperacoes;
  QLineEdit* edtBuscaVeiculo;
  QPushButton* btnFiltrarVeiculo;
  QTableView* grdVeiculos;

  // The chosen operation's code; 0 for "TODAS".
  int32_t OperacaoEscolhida() const;
  // The open vehicle table (the all-vehicles one or the operation's).
  tabelas::Tabela& Veiculos();
  ModeloTabela& ModeloVeiculos() { return *modelo_; }
  // The table's column of the check marks (-1 before the first open).
  int ColunaSelecao() const { return colunaSelecao_; }
  TSelecaoVeiculos& Selecao() { return selecao_; }
  const TVarianteMoldura& Variante() const { return variante_; }

  // The operation change (cbxOperacoesChange).
  void cbxOperacoesChange();
  // Keeps one row per vehicle (CODIGOVEICULO) of a vehicle list, its first.
  static void SemVeiculosRepetidos(tabelas::Tabela& t);
  // A click on a grid cell (the column as shown: 0 is the check column) and on a title (the
  // table's column) (grdVeiculosCellClick, grdVeiculosTitleClick).
  void grdVeiculosCellClick(int linha, int coluna);
  void grdVeiculosTitleClick(int coluna);
  // The search (btnFiltrarVeiculoClick): every text matches literally.
  void btnFiltrarVeiculoClick();
  // The filter expression of a search text ("" for an empty text); with `comOperacao` the
  // operation's name is searched too.
  static std::string FiltroBusca(const std::string& texto, bool comOperacao = false);

  // A window's hook: after the operation change, after a vehicle click (the row's vehicle).
  std::function<void()> AoTrocarOperacao;
  std::function<void(const TVeiculoSelecionado&)> AoClicarVeiculo;
  // Whether a click on a row's check goes on (none: always); a window may refuse and say why.
  std::function<bool(int linha)> PodeMarcar;
  // Whether a row's check is drawn on; the store by default (the macros window draws its chosen vehicle).
  std::function<bool(int32_t veiculo, int32_t operacao)> Marcado;

  // The grid row's vehicle.
  TVeiculoSelecionado VeiculoDaLinha(int linha) const;
  void Repintar();

private:
  bool eventFilter(QObject* o, QEvent* e) override;
  void SelecionarTodos();
  bool BuscaComOperacao() const;
  void AtualizarDicaBusca();

  std::shared_ptr<tabelas::FonteDados> fonte_;
  TVarianteMoldura variante_;
  int32_t empresa_, usuario_;
  TSelecaoVeiculos selecao_;
  std::unique_ptr<tabelas::Tabela> qryVeiculos_, qryVeiculosOperacao_;
  tabelas::Tabela* ativa_ = nullptr;
  std::unique_ptr<ModeloTabela> modelo_;
  int colunaSelecao_ = -1;
};

// The steps of "Imprimir" every window shares: the busy cursor and the wait dialog
// ("Abrindo informações do Veículo: %d de %d" as the window reports its progress), both undone
// however the run ends.
class TExecucaoImpressao {
public:
  TExecucaoImpressao(QWidget* janela, int passos);
  ~TExecucaoImpressao();
  TExecucaoImpressao(const TExecucaoImpressao&) = delete;
  TExecucaoImpressao& operator=(const TExecucaoImpressao&) = delete;
  // Step `n` (1-based) of `total`.
  void Veiculo(int n, int total);

private:
  struct Dados;
  std::unique_ptr<Dados> d_;
};

// Empties a window's local tables when its print ends, however it ends: the index off, no rows,
// the fields kept, so that the next print starts from empty tables.
class TLimpezaLocais {
public:
  explicit TLimpezaLocais(std::initializer_list<tabelas::Tabela*> tabelas) : tabelas_(tabelas) {}
  ~TLimpezaLocais();
  TLimpezaLocais(const TLimpezaLocais&) = delete;
  TLimpezaLocais& operator=(const TLimpezaLocais&) = delete;

private:
  std::vector<tabelas::Tabela*> tabelas_;
};

// "Não há dados disponíveis para impressão".
void SemDadosParaImpressao(QWidget* pai);

// The logo of a template: loaded on its first print in the window's life only.
class TLogoTemplate {
public:
  void Aplicar(TRelatorioBandas& relatorio, const std::function<std::optional<QByteArray>()>& carregar);

private:
  bool carregado_ = false;
  std::optional<QByteArray> logo_;
};

}  // namespace cliente::relatorios
